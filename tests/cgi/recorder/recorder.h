// A driver library for the tests: it answers the device entry like a
// driver and keeps every packet it receives, whole, in arrival order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RecorderState {
  std::vector<std::vector<uint8_t>> packets;  // reassembled: header and payload
  std::vector<uint16_t> writes;               // the size of every write
  std::vector<uint8_t> pending;               // bytes of a packet not yet complete
  std::vector<uint8_t> reply;                 // bytes the next reads hand out
  uint32_t version = 0x01090002;
  int16_t openResult = 0;
  int opens = 0;
  int closes = 0;
  int16_t shortBy = 0;  // accept this many bytes fewer than written
  std::string outputName, driverSpec, driverPath, filterDirectory;
  uint16_t packetSize = 0, overflowSize = 0, cgiInstance = 0;

  void Clear() { *this = RecorderState(); }
};

// Exported by name from the recorder: its state.
using RecorderStateProc = RecorderState* (*)();
