// Packing elements: the header written first with length 0, every item
// appended at the cursor with its byte count added to the length, and the
// finished packet handed to the bound entry or to the built-in device.
#include "cgi/gdidevice.h"
#include "cgi/instance.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>

namespace cgi {

namespace {

uint8_t* Base(CgiInstance* in) { return in->spilled ? in->spill : in->packet; }

void WriteHeaderLength(CgiInstance* in) {
  uint8_t* b = Base(in);
  uint16_t len = uint16_t(std::min<uint32_t>(in->length, 0xFFFF));
  b[2] = uint8_t(len);
  b[3] = uint8_t(len >> 8);
}

// Moves the packet being built into a block that holds the largest packet,
// so that items never run past the packet buffer.
bool Spill(CgiInstance* in) {
  if (!in->spillHandle) {
    in->spillHandle = GlobalAlloc(GMEM_MOVEABLE, kMaxPacketBytes);
    if (!in->spillHandle) return false;
  }
  in->spill = static_cast<uint8_t*>(GlobalLock(in->spillHandle));
  if (!in->spill) return false;
  std::memcpy(in->spill, in->packet, kPacketHeaderBytes + in->length);
  in->spilled = true;
  in->cursor = in->spill + kPacketHeaderBytes + in->length;
  return true;
}

void ReleaseSpill(CgiInstance* in) {
  if (in->spillHandle) {
    GlobalUnlock(in->spillHandle);
    GlobalFree(in->spillHandle);
  }
  in->spillHandle = HGLOBAL();
  in->spill = nullptr;
  in->spilled = false;
}

// The header is cleared in the instance's own buffer only: the built-in
// device's buffer holds the reply its handler has just written there.
void ResetPacket(CgiInstance* in) {
  ReleaseSpill(in);
  if (in->packet == in->ownPacket) std::memset(in->packet, 0, kPacketHeaderBytes);
  in->cursor = in->packet + kPacketHeaderBytes;
  in->length = 0;
  in->tooLong = false;
}

// A mapped coordinate outside 16 bits is held at the edge of the device's
// range rather than wrapped to the other side of it.
uint16_t VdcWord(double v) { return uint16_t(int16_t(std::clamp<int32_t>(RoundToInt(v), -32768, 32767))); }

void PackWord(CgiInstance* in, uint16_t w) {
  uint8_t b[2] = {uint8_t(w), uint8_t(w >> 8)};
  PackBytes(in, b, 2);
}

// ---- The switched slots: integer and real forms ----
void VdcInteger(CgiInstance* in, const VdcCell& c) { PackWord(in, uint16_t(CellWord(c))); }
void VdcReal(CgiInstance* in, const VdcCell& c) { PackWord(in, VdcWord(CellReal(c) * in->xScale)); }
void PointInteger(CgiInstance* in, const VdcPoint& p) {
  PackWord(in, uint16_t(CellWord(p.x)));
  PackWord(in, uint16_t(CellWord(p.y)));
}
void PointReal(CgiInstance* in, const VdcPoint& p) {
  PackWord(in, VdcWord((CellReal(p.x) - in->xOrigin) * in->xScale));
  PackWord(in, VdcWord((CellReal(p.y) - in->yOrigin) * in->yScale));
}

// Writes a packet in pieces no larger than the device's packet size; the
// device reassembles it (and refuses it when it may not overflow).
int16_t WriteInPieces(DdEntryProc entry, uint8_t* bytes, uint32_t total, uint16_t piece) {
  if (piece == 0) piece = kFallbackPacketSize;
  for (uint32_t sent = 0; sent < total;) {
    uint16_t n = uint16_t(std::min<uint32_t>(piece, total - sent));
    int16_t r = entry(DD_WRITE, bytes + sent, n);
    if (r != n) return int16_t(-r);
    sent += n;
  }
  return 0;
}

int16_t RefuseTooLong(CgiInstance* in) {
  uint16_t opcode = PacketOpcode(Base(in));
  if (!in->external) {
    if (GdiDevice* d = TheDevice()) PushError(d->frame, int16_t(opcode), CGI_ERR_MEMORY);
  }
  return -CGI_ERR_MEMORY;
}

}  // namespace

int32_t RoundToInt(double v) {
  double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (!(r >= -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return int32_t(r);
}

void BeginElement(CgiInstance* in, uint16_t opcode) {
  ResetPacket(in);
  in->packet[0] = uint8_t(opcode);
  in->packet[1] = uint8_t(opcode >> 8);
}

void PackBytes(CgiInstance* in, const void* bytes, uint32_t n) {
  if (in->tooLong || n == 0) return;
  uint32_t total = kPacketHeaderBytes + in->length + n;
  if (total > kMaxPacketBytes) {
    in->tooLong = true;
    return;
  }
  if (!in->spilled && total > in->packetSize && !Spill(in)) {
    in->tooLong = true;
    return;
  }
  if (bytes)
    std::memcpy(in->cursor, bytes, n);
  else
    std::memset(in->cursor, 0, n);
  in->cursor += n;
  in->length += n;
  WriteHeaderLength(in);
}

int16_t EndElement(CgiInstance* in) {
  int16_t result = 0;
  uint8_t* base = Base(in);
  uint32_t total = kPacketHeaderBytes + in->length;
  if (in->tooLong) {
    result = RefuseTooLong(in);
  } else if (in->external) {
    if (!in->entry)
      result = -CGI_ERR_NOT_BOUND;
    else if (in->spilled)
      result = WriteInPieces(in->entry, base, total, in->packetSize);
    else {
      int16_t r = in->entry(DD_WRITE, base, uint16_t(total));
      result = r == int16_t(total) ? 0 : int16_t(-r);
    }
  } else if (!in->entry) {
    result = -CGI_ERR_NOT_BOUND;
  } else if (in->spilled) {
    // Too long to be built in the device's packet buffer: the device entry
    // takes it in pieces, into its overflow buffer when it may go there.
    result = WriteInPieces(DD_ENTRY, base, total, in->packetSize);
  } else if (const BuiltinDeviceOps* ops = InstalledBuiltinDevice(); ops && ops->direct) {
    uint16_t opcode = PacketOpcode(base);
    if (ElementHandler handler = ops->direct(opcode)) {
      // Errors the handler pushes carry its element.
      GdiDevice* d = TheDevice();
      if (d) d->frame.opcodeInProgress = int16_t(opcode);
      handler(base);
      if ((d = TheDevice())) d->frame.opcodeInProgress = -1;
    }
  }
  ResetPacket(in);
  return result;
}

int16_t SendEmpty(CgiInstance* in, uint16_t opcode) {
  BeginElement(in, opcode);
  return EndElement(in);
}

void PackInteger(CgiInstance* in, int32_t v) { PackWord(in, uint16_t(v)); }
void PackIndex(CgiInstance* in, int32_t v) { PackWord(in, uint16_t(v)); }
void PackEnum(CgiInstance* in, int16_t v) { PackWord(in, uint16_t(v)); }
void PackReal(CgiInstance* in, double v) {
  uint8_t b[8];
  std::memcpy(b, &v, 8);
  PackBytes(in, b, 8);
}
void PackVdc(CgiInstance* in, const VdcCell& v) { in->packVdc(in, v); }
void PackPoint(CgiInstance* in, const VdcPoint& p) { in->packPoint(in, p); }
void PackDeviceViewport(CgiInstance* in, const VdcCell& v) { PackWord(in, uint16_t(CellWord(v))); }
void PackDirectColor(CgiInstance* in, const CgiColor& c) {
  uint8_t b[3] = {uint8_t(c.c[0]), uint8_t(c.c[1]), uint8_t(c.c[2])};
  PackBytes(in, b, 3);
}
void PackColorIndex(CgiInstance* in, int32_t v) { PackWord(in, uint16_t(v)); }
void PackColor(CgiInstance* in, const CgiColor& c) { PackWord(in, uint16_t(c.c[0])); }
void PackData(CgiInstance* in, uint16_t n, const void* bytes) {
  if (!bytes) n = 0;
  PackWord(in, n);
  PackBytes(in, bytes, n);
}
void PackString(CgiInstance* in, const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  // The length word holds at most 16 bits; a longer text cannot be told.
  if (n > 0xFFFF) {
    in->tooLong = true;
    return;
  }
  PackWord(in, uint16_t(n));
  PackBytes(in, text, uint32_t(n));
}
void PackCells(CgiInstance* in, int32_t precision, const void* cells, uint32_t bytes) {
  if (precision < 0) {
    PackBytes(in, &cells, sizeof cells);
    return;
  }
  if (!cells && bytes) {
    in->tooLong = true;
    return;
  }
  PackBytes(in, cells, bytes);
}

void SelectVdcType(CgiInstance* in, int16_t type) {
  bool real = type == 1;
  in->vdcType = real ? 1 : 0;
  in->packVdc = real ? VdcReal : VdcInteger;
  in->packPoint = real ? PointReal : PointInteger;
}

uint16_t ReadReply(CgiInstance* in, uint16_t opcode) {
  uint8_t* dest = in->ownPacket + kPacketHeaderBytes;
  uint16_t n = 0;
  if (in->external) {
    if (in->entry) {
      int16_t r = in->entry(DD_READ, dest, in->packetSize);
      n = r > 0 ? uint16_t(std::min<int>(r, in->packetSize)) : 0;
    }
  } else if (GdiDevice* d = TheDevice(); d && in->entry) {
    // The device wrote its reply at the start of its packet buffer.
    DeviceFrame& f = d->frame;
    n = std::min<uint16_t>(f.replyLength, in->packetSize);
    if (n && f.packet) std::memmove(dest, f.packet, n);
    f.replyLength = 0;
  }
  in->ownPacket[0] = uint8_t(opcode);
  in->ownPacket[1] = uint8_t(opcode >> 8);
  in->ownPacket[2] = uint8_t(n);
  in->ownPacket[3] = uint8_t(n >> 8);
  return n;
}

ReplyReader::ReplyReader(const CgiInstance* in)
    : data_(in->ownPacket + kPacketHeaderBytes), left_(PacketLength(in->ownPacket)) {}

uint16_t ReplyReader::Word() {
  uint8_t b[2];
  Bytes(b, 2);
  return uint16_t(b[0] | b[1] << 8);
}

void ReplyReader::Bytes(void* dest, uint32_t n) {
  uint32_t take = std::min(n, left_);
  std::memcpy(dest, data_, take);
  std::memset(static_cast<uint8_t*>(dest) + take, 0, n - take);
  data_ += take;
  left_ -= take;
}

void EndReply(CgiInstance* in) {
  std::memset(in->ownPacket, 0, kPacketHeaderBytes);
  in->cursor = in->packet + kPacketHeaderBytes;
}

void CountElement(CgiInstance* in, uint16_t opcode) {
  int cls = opcode >> 8, id = opcode & 0xFF;
  if (cls < kCounterClasses && id < kCountersPerClass[cls]) ++in->counters[cls][id];
}

uint16_t ElementCount(const CgiInstance* in, uint16_t opcode) {
  int cls = opcode >> 8, id = opcode & 0xFF;
  if (cls < kCounterClasses && id < kCountersPerClass[cls]) return in->counters[cls][id];
  return 0;
}

int32_t CountArgument(const CgiInstance* in, int32_t n) {
  switch (in->integerPrecision) {
    case 8: return int8_t(n);
    case 16:
    case 24:
    case 32: return int16_t(n);
  }
  return 0;
}

}  // namespace cgi
