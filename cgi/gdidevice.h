// The built-in device's record as the device entry sees it: the framing
// fields that reassemble packets, hold replies and keep the error stack,
// followed by the device's own fields (dispatch, output, attributes).
//
// There is one built-in device per process, reached through one pointer.
// The device's dispatch and output install themselves with
// InstallBuiltinDevice; until they do, opening the device fails with 22.
#pragma once

#include <ddentry.h>

#include <cstdint>

namespace cgi {

// Every handler takes the address of the whole packet (opcode, length,
// payload); its result is ignored.
using ElementHandler = void (*)(const uint8_t* packet);

struct ErrorEntry {
  int16_t opcode;
  int16_t code;
};

constexpr uint16_t kErrorStackCapacity = 10;
constexpr uint16_t kDeviceClosed = 0xFFFF;  // state word from allocation to the end of open
constexpr uint16_t kStateFigureOpen = 0x0020;

// The reassembly of the packet in progress: which buffer holds it, how many
// of its bytes came, and whether it was refused.
struct PacketAssembly {
  uint32_t collected;     // bytes of the packet in progress so far; the read position of a reply
  uint32_t expected;      // its length word plus 4, once the header came
  uint8_t header[4];      // its header as it arrives, wherever its bytes go
  ElementHandler handler; // known once the header came
  bool headerKnown;
  bool refused;
  uint8_t* savedPacket;   // the packet buffer while the overflow buffer stands in for it
  uint16_t savedCapacity; // 0 when no swap is in force
};

// Framing fields kept by every device reached through a device entry.
struct DeviceFrame {
  uint16_t state;  // kDeviceClosed while closed; reads and writes need at least 1
  uint8_t* packet;
  uint16_t packetCapacity;
  uint8_t* overflow;  // also the built-in device's figure buffer
  uint16_t overflowCapacity;
  int16_t opcodeInProgress;  // -1 when no packet is being assembled
  uint16_t replyLength;      // reply bytes waiting at the start of the packet buffer
  ErrorEntry lastError;      // its code is cleared at the start of every write, read and close
  uint16_t stackCapacity;
  uint16_t stackCount;
  uint16_t stackOverflow;
  ErrorEntry firstError;  // recorded when a push finds the stack empty
  ErrorEntry stack[kErrorStackCapacity];
  HGLOBAL instance;             // the instance that opened the device
  CgiCallbackBlock* callback;   // the host's block, from the open
  PacketAssembly assembly;
};

// The Windows side of the built-in device; its fields arrive with the
// device's output.
struct GdiDrawState {
  int16_t dashUnitFloor;  // the least dash unit of emulated dashed lines, in device units
  HGLOBAL polygonSetHandle;
  uint16_t* polygonSetCounts;
  uint16_t polygonSetCount;
  uint16_t polygonSetCapacity;
  // The draw state of the device's output follows here.
};

struct GdiDevice {
  uint16_t firstWord;  // 3
  DeviceFrame frame;
  int16_t deviceType;  // -1 until the open parses it
  int16_t deviceWord;  // -1 at creation
  uint16_t progress;   // reported to the host by _ESCAPE
  // The device's dispatch, output, picture geometry and attribute fields
  // follow here.
};

// The built-in device's own operations: open and close, the handler a
// packet from the device entry gets (through the state masks), and the
// handler an element function calls directly with its packet in place.
struct BuiltinDeviceOps {
  int16_t (*open)(DeviceOpenBlock* block);
  int16_t (*close)();
  ElementHandler (*find)(uint16_t opcode);
  ElementHandler (*direct)(uint16_t opcode);
};
void InstallBuiltinDevice(const BuiltinDeviceOps* ops);  // null: none
const BuiltinDeviceOps* InstalledBuiltinDevice();

// The process-wide device record (null when none) and its draw state.
GdiDevice* TheDevice();
GdiDrawState* TheDrawState();
// First step of the device's open: both records with their defaults.
// Returns 0 or CGI_ERR_RECORD_ALLOC (everything taken is freed again).
int16_t CreateDeviceRecord();
void ReleaseDeviceRecord();

// ---- The entry's work on a frame (shared with other devices' entries) ---------
using HandlerFinder = ElementHandler (*)(uint16_t opcode);
void ResetAssembly(DeviceFrame& frame);
int16_t FrameWrite(DeviceFrame& frame, HandlerFinder find, const uint8_t* bytes, uint16_t n);
int16_t FrameRead(DeviceFrame& frame, uint8_t* dest, uint16_t m);
void PushError(DeviceFrame& frame, int16_t opcode, int16_t code);
void FrameWriteReply(DeviceFrame& frame, const void* bytes, uint16_t count);
void InquireErrorStack(DeviceFrame& frame);
void PopErrorStack(DeviceFrame& frame, const uint8_t* packet);
void EmptyErrorStack(DeviceFrame& frame);

// The built-in device's error-stack handlers, for its dispatch table.
void HandleInquireErrorStack(const uint8_t* packet);
void HandlePopErrorStack(const uint8_t* packet);
void HandleEmptyErrorStack(const uint8_t* packet);

// The built-in device's entry and its exported helpers.
int16_t DD_ENTRY(int16_t type, void* buffer, uint16_t length);
int16_t _PUSH_ER(int16_t code);
void WriteReply(const void* bytes, uint16_t count);
int16_t _ESCAPE();
int16_t _MESSAGE(int16_t code, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                 int32_t a8, int32_t a9, int32_t a10);
int16_t __CMESSAGE(HGLOBAL h, int16_t code, int32_t* args);
int RESOURCEMESSAGEBOX(HINSTANCE instance, int16_t id, const char* extraText, LPCSTR caption, UINT type);
int RESOURCEMESSAGEBOXMEM(HINSTANCE instance, int16_t id, HGLOBAL extraText, LPCSTR caption, UINT type);

}  // namespace cgi
