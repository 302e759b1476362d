// The built-in device's entry: packet reassembly over writes of any split,
// the overflow buffer for long polylines and polygons, replies read back,
// and the (element, code) error stack.
#include "cgi/gdidevice.h"
#include "cgi/gdiemulation.h"

#include <cgipacket.h>

#include <algorithm>
#include <cstring>

namespace cgi {

namespace {

// One device serves the whole module. A null g_device means there is no record; the handles are
// kept beside the pointers because unlocking and freeing go by handle.
const BuiltinDeviceOps* g_ops = nullptr;
HGLOBAL g_deviceHandle;
HGLOBAL g_drawStateHandle;
GdiDevice* g_device = nullptr;
GdiDrawState* g_drawState = nullptr;

void NoopHandler(const uint8_t*) {}

// Falls back to a handler that does nothing, so an unknown element is consumed like any other and
// the packet stream stays in step.
ElementHandler FindBuiltinHandler(uint16_t opcode) {
  if (!g_ops || !g_ops->find) return NoopHandler;
  ElementHandler h = g_ops->find(opcode);
  return h ? h : NoopHandler;
}

template <typename T>
T* AllocLocked(HGLOBAL* handle, DWORD bytes) {
  *handle = GlobalAlloc(GHND, bytes);
  // GHND memory is zeroed and movable; the block stays locked until FreeLocked, which is what
  // keeps the returned pointer valid.
  if (!*handle) return nullptr;
  return static_cast<T*>(GlobalLock(*handle));
}

void FreeLocked(HGLOBAL* handle) {
  if (!*handle) return;
  GlobalUnlock(*handle);
  GlobalFree(*handle);
  *handle = HGLOBAL();
}

// A nonzero savedCapacity means the packet sits in the overflow buffer. Replies then go to the
// saved packet buffer, which SwapBack makes current again before the reply is read; the overflow
// buffer still holds the packet being handled.
uint8_t* ReplyBuffer(DeviceFrame& f) { return f.assembly.savedCapacity ? f.assembly.savedPacket : f.packet; }
uint16_t ReplyCapacity(DeviceFrame& f) {
  return f.assembly.savedCapacity ? f.assembly.savedCapacity : f.packetCapacity;
}

void SwapBack(DeviceFrame& f) {
  PacketAssembly& a = f.assembly;
  if (!a.savedCapacity) return;
  f.packet = a.savedPacket;
  f.packetCapacity = a.savedCapacity;
  a.savedPacket = nullptr;
  a.savedCapacity = 0;
}

// Keeps the header bytes of the packet in progress as they arrive, so its
// opcode and length are known even when its bytes are dropped.
void NoteHeader(PacketAssembly& a, const uint8_t* bytes, uint16_t n) {
  // Continues where the last write stopped: with three bytes collected, bytes[0] becomes
  // header[3].
  for (uint32_t i = a.collected; i < kPacketHeaderBytes && i - a.collected < n; ++i)
    a.header[i] = bytes[i - a.collected];
}

// The packet in progress no longer fits its buffer: it may move to the
// overflow buffer when it is a polyline or polygon and fits there.
void OverflowOrRefuse(DeviceFrame& f, const uint8_t* bytes, uint16_t n) {
  PacketAssembly& a = f.assembly;
  uint16_t opcode = uint16_t(a.header[0] | a.header[1] << 8);
  f.opcodeInProgress = int16_t(opcode);
  uint32_t total = a.collected + n;
  // A nonzero savedCapacity means the packet has already moved once, and there is no second buffer
  // to move to.
  bool mayOverflow = !a.savedCapacity && !(f.state & kStateFigureOpen) && f.overflow && f.overflowCapacity >= total &&
                     (opcode == OP_POLYLINE || opcode == OP_POLYGON);
  if (!mayOverflow) {
    // A refused packet is still counted in FrameWrite, though not stored, so its end is found and
    // the next packet starts at the right byte.
    a.refused = true;
    return;
  }
  // The part collected so far has to move before f.packet is redirected; the new bytes then go in
  // behind it.
  std::memcpy(f.overflow, f.packet, a.collected);
  a.savedPacket = f.packet;
  a.savedCapacity = f.packetCapacity;
  f.packet = f.overflow;
  f.packetCapacity = f.overflowCapacity;
  std::memcpy(f.packet + a.collected, bytes, n);
}

bool Fits(const DeviceFrame& f, uint32_t total) {
  // The packet buffer keeps its last byte free; the overflow buffer may be
  // filled to the brim.
  return f.assembly.savedCapacity ? total <= f.packetCapacity : total < f.packetCapacity;
}

void CompletePacket(DeviceFrame& f) {
  PacketAssembly& a = f.assembly;
  // Cleared before the handler runs, because FrameRead uses this count as its read position and a
  // reply starts at 0.
  a.collected = 0;
  if (a.refused)
    PushError(f, f.opcodeInProgress, CGI_ERR_MEMORY);
  else
    a.handler(f.packet);
  // Cleared after the handler, since errors pushed while it runs are filed under this opcode.
  f.opcodeInProgress = -1;
  a.handler = nullptr;
  a.headerKnown = false;
  a.refused = false;
  a.expected = 0;
  // Last, because the handler may be reading the packet from the overflow buffer.
  SwapBack(f);
}

}  // namespace

// Keeps the pointer and not a copy, so the table must outlive its use here.
void InstallBuiltinDevice(const BuiltinDeviceOps* ops) { g_ops = ops; }
const BuiltinDeviceOps* InstalledBuiltinDevice() { return g_ops; }
GdiDevice* TheDevice() { return g_device; }
GdiDrawState* TheDrawState() { return g_drawState; }

int16_t CreateDeviceRecord() {
  if (g_device) return CGI_OK;
  g_device = AllocLocked<GdiDevice>(&g_deviceHandle, sizeof(GdiDevice));
  g_drawState = AllocLocked<GdiDrawState>(&g_drawStateHandle, sizeof(GdiDrawState));
  uint16_t* counts = nullptr;
  if (g_drawState) counts = AllocLocked<uint16_t>(&g_drawState->polygonSetHandle, 40 * sizeof(uint16_t));
  // Whichever allocations succeeded are given back together; ReleaseDeviceRecord copes with the
  // ones that did not.
  if (!g_device || !g_drawState || !counts) {
    ReleaseDeviceRecord();
    return CGI_ERR_RECORD_ALLOC;
  }
  g_device->firstWord = 3;
  g_device->deviceType = -1;
  g_device->deviceWord = -1;
  DeviceFrame& f = g_device->frame;
  f.state = kDeviceClosed;
  f.stackCapacity = kErrorStackCapacity;
  f.opcodeInProgress = -1;
  g_drawState->dashUnitFloor = 5;
  g_drawState->flatness = 0.25;
  g_drawState->polygonSetCounts = counts;
  g_drawState->polygonSetCapacity = 40;
  return CGI_OK;
}

void ReleaseDeviceRecord() {
  // The figure's point block goes with the record (the receiver compiled
  // into the program shares this code, without the figure unit; the
  // built-in device's close frees its font tables).
  if (g_device) {
    FreeLocked(&g_device->figurePoints.handle);
    g_device->figurePoints = {};
  }
  // The handle is stored inside the draw state, so its block must be freed before the draw state
  // itself.
  if (g_drawState) FreeLocked(&g_drawState->polygonSetHandle);
  FreeLocked(&g_drawStateHandle);
  FreeLocked(&g_deviceHandle);
  g_drawState = nullptr;
  g_device = nullptr;
}

void ResetAssembly(DeviceFrame& f) {
  // Must precede the reset: the assembly holds the saved packet pointer, and clearing it first
  // would leave the frame on the overflow buffer.
  SwapBack(f);
  f.assembly = PacketAssembly{};
  f.opcodeInProgress = -1;
  f.replyLength = 0;
}

int16_t FrameWrite(DeviceFrame& f, HandlerFinder find, const uint8_t* bytes, uint16_t n) {
  // Cleared here so that the result reports an error from this write and not from an earlier one.
  f.lastError.code = 0;
  if (int16_t(f.state) < 1) return 0;
  PacketAssembly& a = f.assembly;
  // A pending reply that was not read is discarded by the next packet.
  f.replyLength = 0;
  if (a.collected == 0) a.headerKnown = false;
  NoteHeader(a, bytes, n);
  // Wider than 16 bits because header and payload together can exceed 65535.
  uint32_t total = a.collected + n;
  if (!a.refused) {
    if (Fits(f, total))
      std::memcpy(f.packet + a.collected, bytes, n);
    else
      OverflowOrRefuse(f, bytes, n);
  }
  a.collected = total;
  if (!a.headerKnown && a.collected >= kPacketHeaderBytes) {
    a.headerKnown = true;
    f.opcodeInProgress = int16_t(a.header[0] | a.header[1] << 8);
    // The length is stored low byte first and leaves out the header: bytes 0x10 0x01 mean 272
    // payload bytes, with the header size added.
    a.expected = uint32_t(a.header[2] | a.header[3] << 8) + kPacketHeaderBytes;
    a.handler = find(uint16_t(f.opcodeInProgress));
    if (!a.handler) a.handler = NoopHandler;
  }
  // An unfinished packet is a success: the bytes are reported as taken and the handler waits for
  // the rest.
  if (!a.headerKnown || a.collected < a.expected) return int16_t(n);
  CompletePacket(f);
  return f.lastError.code ? int16_t(-f.lastError.code) : int16_t(n);
}

int16_t FrameRead(DeviceFrame& f, uint8_t* dest, uint16_t m) {
  f.lastError.code = 0;
  if (int16_t(f.state) < 1 || f.replyLength == 0 || !dest) return 0;
  // While no packet is assembled, the assembly's count is the read position.
  PacketAssembly& a = f.assembly;
  // Lets a reply be read in pieces. Of 6 bytes, a read of 4 leaves replyLength 2 and the position
  // at 4; the next read takes the last 2 and sets the position back to 0.
  uint16_t count = std::min(m, f.replyLength);
  std::memcpy(dest, ReplyBuffer(f) + a.collected, count);
  f.replyLength = uint16_t(f.replyLength - count);
  a.collected = f.replyLength ? a.collected + count : 0;
  return int16_t(count);
}

void PushError(DeviceFrame& f, int16_t opcode, int16_t code) {
  if (f.stackCount > 0) {
    const ErrorEntry& newest = f.stack[f.stackCount - 1];
    // The same pair twice in a row is held once. A negative opcode, meaning no element in
    // progress, is not treated as a repeat.
    if (opcode >= 0 && newest.opcode == opcode && newest.code == code) return;
  }
  if (f.stackCount == 0) f.firstError = {opcode, code};
  // The frame's own capacity can lower the limit but not raise it above the constant.
  uint16_t capacity = std::min<uint16_t>(f.stackCapacity, kErrorStackCapacity);
  if (capacity == 0) return;
  if (f.stackCount < capacity) {
    f.stack[f.stackCount++] = {opcode, code};
  } else {
    // When full, the newest slot is overwritten and the older errors stay; the overflow count
    // tells how many were lost this way.
    f.stack[capacity - 1] = {opcode, code};
    ++f.stackOverflow;
  }
  f.lastError = {opcode, code};
}

void FrameWriteReply(DeviceFrame& f, const void* bytes, uint16_t count) {
  uint16_t capacity = ReplyCapacity(f);
  if (f.replyLength >= capacity) return;
  // Replies append and are cut at the capacity: with 98 of 100 bytes used, a 4-byte reply keeps
  // its first 2.
  count = std::min<uint16_t>(count, uint16_t(capacity - f.replyLength));
  std::memcpy(ReplyBuffer(f) + f.replyLength, bytes, count);
  f.replyLength = uint16_t(f.replyLength + count);
}

namespace {
void ReplyWord(DeviceFrame& f, uint16_t w) {
  // Low byte first whatever the host's order, matching the packet header.
  uint8_t b[2] = {uint8_t(w), uint8_t(w >> 8)};
  FrameWriteReply(f, b, 2);
}
void ReplyEntry(DeviceFrame& f, const ErrorEntry& e) {
  ReplyWord(f, uint16_t(e.opcode));
  ReplyWord(f, uint16_t(e.code));
}
}  // namespace

void InquireErrorStack(DeviceFrame& f) {
  // The reply is four words: the count, the first error's opcode and code, and the overflow count.
  ReplyWord(f, f.stackCount);
  ReplyEntry(f, f.firstError);
  ReplyWord(f, f.stackOverflow);
}

void PopErrorStack(DeviceFrame& f, const uint8_t* packet) {
  // A packet without a whole payload word asks for none and gets a count of 0.
  uint16_t asked = PacketLength(packet) >= 2 ? uint16_t(packet[4] | packet[5] << 8) : 0;
  uint16_t n = std::min<uint16_t>(asked, f.stackCount);
  ReplyWord(f, n);
  // Newest first, each removed as it is sent. Asking for 5 with 2 held replies 2 and then two
  // pairs.
  for (uint16_t i = 0; i < n; ++i) ReplyEntry(f, f.stack[--f.stackCount]);
}

void EmptyErrorStack(DeviceFrame& f) {
  f.stackCount = 0;
  f.stackOverflow = 0;
  f.lastError = {0, 0};
}

void HandleInquireErrorStack(const uint8_t*) {
  if (g_device) InquireErrorStack(g_device->frame);
}
void HandlePopErrorStack(const uint8_t* packet) {
  if (g_device) PopErrorStack(g_device->frame, packet);
}
void HandleEmptyErrorStack(const uint8_t*) {
  if (g_device) EmptyErrorStack(g_device->frame);
}

namespace {

int16_t OpenBuiltin(DeviceOpenBlock* block) {
  // Opening an open device succeeds without calling the device again or disturbing a packet in
  // progress.
  if (g_device && g_device->frame.state != kDeviceClosed) return CGI_OK;
  if (!block) return CGI_ERR_NO_DEVICE;
  if (!g_ops || !g_ops->open) {
    OutputDebugString("ZMGDSF_2: the built-in device is not installed\n");
    return CGI_ERR_NO_DEVICE;
  }
  int16_t result = g_ops->open(block);
  // Starts the first write on a fresh packet, with no reply left over.
  if (result == CGI_OK && g_device) ResetAssembly(g_device->frame);
  return result;
}

int16_t CloseBuiltin() {
  if (!g_device) return 0;
  g_device->frame.lastError.code = 0;
  // Without a close operation the record is released here; otherwise the operation's own answer is
  // returned.
  if (!g_ops || !g_ops->close) {
    ReleaseDeviceRecord();
    return 0;
  }
  return g_ops->close();
}

}  // namespace

// Reads and writes answer with a byte count, a failed element with its negated error code; an
// unknown request gives 0.
int16_t DD_ENTRY(int16_t type, void* buffer, uint16_t length) {
  switch (type) {
    case DD_OPEN: return OpenBuiltin(static_cast<DeviceOpenBlock*>(buffer));
    case DD_WRITE:
      if (!g_device || !buffer) return 0;
      return FrameWrite(g_device->frame, FindBuiltinHandler, static_cast<const uint8_t*>(buffer), length);
    case DD_READ:
      if (!g_device) return 0;
      return FrameRead(g_device->frame, static_cast<uint8_t*>(buffer), length);
    case DD_CLOSE: return CloseBuiltin();
    case DD_VERSION:
      if (!buffer || length < 4) return 0;
      {
        uint32_t v = kDeviceVersion;
        std::memcpy(buffer, &v, 4);
      }
      return 4;
  }
  return 0;
}

// Answers with the opcode the error was filed under, which is -1 when there is no device or no
// element in progress.
int16_t _PUSH_ER(int16_t code) {
  if (!g_device) return -1;
  DeviceFrame& f = g_device->frame;
  PushError(f, f.opcodeInProgress, code);
  return f.opcodeInProgress;
}

void WriteReply(const void* bytes, uint16_t count) {
  if (g_device && bytes) FrameWriteReply(g_device->frame, bytes, count);
}

}  // namespace cgi
