// The instance a caller of the graphics interface opens: its packet buffer
// and packers, its binding to a device, its element counters and the
// mapping of real VDC to the 16-bit integers every device receives.
//
// Callers hold only the instance's global handle; every exported function
// locks it for the length of the call (InstanceLock).
#pragma once

#include <cgipacket.h>
#include <ddentry.h>

#include <cstdint>

namespace cgi {

constexpr uint16_t kDefaultPacketSize = 8196;
constexpr uint16_t kFallbackPacketSize = 4096;
constexpr uint16_t kPacketSlack = 16;  // the packet buffer is allocated this much larger
// The overflow buffer takes the polylines and polygons that do not fit a
// packet: it must be larger than the packet buffer for that to happen, so
// it holds a packet of 16382 points.
constexpr uint16_t kDefaultOverflowSize = 0xFFFC;
constexpr uint16_t kDefaultWorkSize = 0x6000;
constexpr int kPathChars = 128;

// Element counters per class 0 to 7, indexed by element id.
constexpr int kCounterClasses = 8;
constexpr int kCountersPerClass[kCounterClasses] = {6, 16, 8, 7, 20, 36, 2, 3};
constexpr int kMaxCounters = 36;

struct CgiInstance;
using VdcPacker = void (*)(CgiInstance* in, const VdcCell& cell);
using PointPacker = void (*)(CgiInstance* in, const VdcPoint& p);

struct CgiInstance {
  uint8_t* cursor;  // where the next payload byte goes
  uint8_t* packet;  // the buffer packets are built in: the own one, or the built-in device's
  HGLOBAL packetHandle;
  uint8_t* ownPacket;
  uint16_t packetSize;
  uint16_t overflowSize;
  uint16_t workSize;
  uint8_t* work;
  HGLOBAL workHandle;
  DdEntryProc entry;  // null when unbound
  uint16_t library;   // loaded driver library; 1 for a host's entry; 0 none
  char filterDirectory[kPathChars];
  char secondDirectory[kPathChars];
  char fontDirectory[kPathChars];
  char driverPath[kPathChars];
  uint16_t counters[kCounterClasses][kMaxCounters];
  // precision record
  int16_t vdcType;  // 0 integer, 1 real
  int16_t integerPrecision;
  int16_t devVpSpecMode;
  int16_t lineWidthSpecMode;
  int16_t markerSizeSpecMode;
  int16_t edgeWidthSpecMode;
  int16_t autoScale;
  // real VDC mapping: only scales and origins are applied; the cross terms stay 0
  double xScale, xCross, xOrigin, yCross, yScale, yOrigin;
  // the switched packer slots (VDC, point; widths follow VDC)
  VdcPacker packVdc;
  PointPacker packPoint;
  int16_t external;  // 1: packets go through the bound entry; 0: the built-in device is called
  uint16_t hostWord;
  CgiStatusProc status;
  // A packet longer than the packet buffer is built in a block of the
  // largest packet size and sent in pieces; one that would exceed even that
  // is dropped whole.
  HGLOBAL spillHandle;
  uint8_t* spill;
  uint32_t length;  // payload bytes of the packet being built
  bool spilled;
  bool tooLong;
};

// Locks the instance of a handle for one exported call.
class InstanceLock {
 public:
  explicit InstanceLock(HGLOBAL h);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  CgiInstance* get() const { return in_; }
  CgiInstance* operator->() const { return in_; }
  explicit operator bool() const { return in_ != nullptr; }

 private:
  HGLOBAL h_;
  CgiInstance* in_;
};

// ---- Building and sending packets ------------------------------------------------
void BeginElement(CgiInstance* in, uint16_t opcode);
// 0 when the whole packet was accepted, minus the entry's result otherwise.
// On the built-in road a packet built in place is handed to the device's
// handler for its element; a longer one goes through the device entry.
int16_t EndElement(CgiInstance* in);
// BeginElement + EndElement for an element without payload.
int16_t SendEmpty(CgiInstance* in, uint16_t opcode);

void PackBytes(CgiInstance* in, const void* bytes, uint32_t n);
void PackInteger(CgiInstance* in, int32_t v);       // slot 0
void PackIndex(CgiInstance* in, int32_t v);         // slot 1
void PackEnum(CgiInstance* in, int16_t v);          // slot 2
void PackReal(CgiInstance* in, double v);           // slot 3
void PackVdc(CgiInstance* in, const VdcCell& v);    // slot 6, also widths (10 to 12)
void PackPoint(CgiInstance* in, const VdcPoint& p); // slot 9
void PackDeviceViewport(CgiInstance* in, const VdcCell& v);  // slot 13
void PackDirectColor(CgiInstance* in, const CgiColor& c);    // slot 14
void PackColorIndex(CgiInstance* in, int32_t v);             // slot 15
void PackColor(CgiInstance* in, const CgiColor& c);          // slot 16
void PackData(CgiInstance* in, uint16_t n, const void* bytes);  // slot 17
void PackString(CgiInstance* in, const char* text);            // slot 18
// Cell data: the caller's cells, or when the local colour precision is
// negative the address of the cells (for a device in this process).
void PackCells(CgiInstance* in, int32_t precision, const void* cells, uint32_t bytes);

void SelectVdcType(CgiInstance* in, int16_t type);
// Nearest integer, halves away from zero.
int32_t RoundToInt(double v);

// ---- Replies ------------------------------------------------------------------------
// Reads the reply to an inquiry into the own packet buffer behind a header
// (opcode, length); returns the reply's length.
uint16_t ReadReply(CgiInstance* in, uint16_t opcode);
// Raw reply bytes, item by item; reading past the reply gives zeros.
class ReplyReader {
 public:
  explicit ReplyReader(const CgiInstance* in);
  uint16_t Word();
  void Bytes(void* dest, uint32_t n);

 private:
  const uint8_t* data_;
  uint32_t left_;
};
void EndReply(CgiInstance* in);

// Counts an element of class 0 to 3 that its function counts.
void CountElement(CgiInstance* in, uint16_t opcode);
uint16_t ElementCount(const CgiInstance* in, uint16_t opcode);
// An element count given as a 32-bit argument, read at the integer precision.
int32_t CountArgument(const CgiInstance* in, int32_t n);

// ---- Control functions (exported) ----------------------------------------------------
HGLOBAL _C_OPENCGI();
int16_t __CSPATHS(HGLOBAL h, const char* filterDirectory, const char* secondDirectory, const char* fontDirectory);
int16_t _C_INIT(HGLOBAL h, const char* outputName, const char* driverSpec, int16_t ignored, uint16_t setup,
                CgiCallbackBlock* callback);
int16_t _C_OPENDEVICE(HGLOBAL h, const char* outputName);
int16_t _C_CLOSEDEVICE(HGLOBAL h);
int16_t _C_TERM(HGLOBAL h);
int16_t _C_CLOSECGI(HGLOBAL h);
uint32_t _C_INQCGIVERSION();
int16_t _C_INQCGIDEFAULT(const char* section, const char* key, const char* defaultValue, char* out, int16_t size);
int16_t _C_INTERPITEM(HGLOBAL h, const uint8_t* header, const uint8_t* data);
int16_t _C_UNKNOWN();

// Directory and file name rules of the paths (shared with the set-up code).
void NormaliseDirectory(char* dest, const char* dir);
void AppendFileName(char* dest, const char* name, const char* defaultExtension);

}  // namespace cgi
