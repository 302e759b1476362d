// Feeds arbitrary bytes to the graphics interface library's built-in device
// through its device entry, on a memory metafile: the stream is cut into
// writes at points the input chooses, with a read after each write, so
// packets split anywhere, overflow, and replies are taken as they come.
//
// Input: byte 0 picks the packet buffer's size, byte 1 the overflow
// buffer's (bits 0 and 1), whether the stream starts in a picture body
// (bit 2), so that the drawing and attribute handlers take the elements
// whatever the picture control does, and whether lines and fills are
// emulated (bit 3, the set-up's line mode 120 and fill mode 123), and
// whether interpolated interiors are drawn as gradients (bit 4), and
// whether writes are cut across packet boundaries (bit 5); bytes 2
// and 3 seed the cut points;
// the rest is the stream.
#include "cgi/gdihandlers.h"

#include <cgipacket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace cgi;

// Sizes small enough that packets overflow often, and the library's own.
constexpr uint16_t kPacketSizes[4] = {64, 256, 1024, 8196};
constexpr uint16_t kOverflowSizes[4] = {0, 512, 4096, 65532};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 16)) return 0;
  // Linked from the static library the device is installed here, not by
  // the library's load.
  InstallBuiltinDevice(GdiDeviceOps());
  CgiCallbackBlock callback{};
  char spec[] = "ZMGDSF_2";
  DeviceOpenBlock block{};
  block.outputName = "";
  block.driverSpec = spec;
  block.packetSize = kPacketSizes[data[0] & 3];
  block.overflowSize = kOverflowSizes[data[1] & 3];
  block.callback = &callback;
  if (DD_ENTRY(DD_OPEN, &block, sizeof block) != CGI_OK) return 0;
  if (data[1] & 4) {
    // The open device element, then the state a picture body leaves.
    HandleOpenDevice(nullptr);
    TheDevice()->frame.state = kStateBody;
  }
  if ((data[1] & 8) && TheDrawState()->setup) {
    TheDrawState()->setup->lineMode = kLineEmulated;
    TheDrawState()->setup->fillMode = kFillEmulated;
  }
  if ((data[1] & 16) && TheDrawState()->setup) TheDrawState()->setup->gradientComment = 1;
  uint32_t seed = uint32_t(data[2] | data[3] << 8) | 1;
  const uint8_t* stream = data + 4;
  size_t left = size - 4;
  uint8_t reply[512];
  // Bytes of the packet being written still to come; 0 at a packet's start.
  size_t packetLeft = 0;
  bool acrossPackets = (data[1] & 32) != 0;
  while (left > 0) {
    // A cut between 1 and 300 bytes on, from a small generator. Writes
    // carry the bytes of one packet (a write's bytes past the packet are
    // not another packet) unless bit 5 of byte 1 cuts across packets.
    seed = seed * 1103515245u + 12345u;
    size_t n = std::min<size_t>(left, 1 + (seed >> 16) % 300);
    if (!acrossPackets) {
      if (packetLeft == 0) packetLeft = left >= 4 ? 4 + size_t(stream[2] | stream[3] << 8) : left;
      n = std::min(n, packetLeft);
      packetLeft -= n;
    }
    DD_ENTRY(DD_WRITE, const_cast<uint8_t*>(stream), uint16_t(n));
    DD_ENTRY(DD_READ, reply, sizeof reply);
    stream += n;
    left -= n;
  }
  DD_ENTRY(DD_CLOSE, nullptr, 0);
  if (callback.memory) DeleteMetaFile(HMETAFILE(callback.memory));
  return 0;
}
