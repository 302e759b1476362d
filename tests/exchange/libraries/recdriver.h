// An export driver library for the tests: the three set-up entries and a
// device entry that keeps every packet it receives, whole, in arrival
// order. For memory output it hands back a block at close, as a driver
// writing into memory does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RecDriverState {
  std::vector<std::vector<uint8_t>> packets;  // header and payload
  std::vector<uint8_t> pending;
  std::string outputName, driverSpec, iniPath, mode;
  int creates = 0, destroys = 0, opens = 0, closes = 0;
  uint16_t setupMade = 0, setupOpened = 0, memoryGiven = 0;
  int16_t openResult = 0;

  void Clear() { *this = RecDriverState(); }
};

using RecDriverStateProc = RecDriverState* (*)();
