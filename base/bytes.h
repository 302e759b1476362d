// Little-endian fields of byte buffers: the layout of every file, chunk and
// record the program reads or writes, whatever the host's byte order.
#pragma once

#include <cstdint>

inline uint16_t Le16(const uint8_t* b) { return uint16_t(b[0] | b[1] << 8); }
inline uint32_t Le32(const uint8_t* b) { return uint32_t(Le16(b)) | uint32_t(Le16(b + 2)) << 16; }
inline void PutLe16(uint8_t* b, uint16_t v) {
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
inline void PutLe32(uint8_t* b, uint32_t v) {
  PutLe16(b, uint16_t(v));
  PutLe16(b + 2, uint16_t(v >> 16));
}

// Big-endian fields, for the file formats that keep the most significant
// byte first (Motorola-order TIFF, MacBinary).
inline uint16_t Be16(const uint8_t* b) { return uint16_t(b[0] << 8 | b[1]); }
inline uint32_t Be32(const uint8_t* b) { return uint32_t(Be16(b)) << 16 | Be16(b + 2); }
inline void PutBe16(uint8_t* b, uint16_t v) {
  b[0] = uint8_t(v >> 8);
  b[1] = uint8_t(v);
}
inline void PutBe32(uint8_t* b, uint32_t v) {
  PutBe16(b, uint16_t(v >> 16));
  PutBe16(b + 2, uint16_t(v));
}
