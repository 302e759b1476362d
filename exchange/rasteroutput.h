// Buffered output of the raster writers and the strip encoders that feed it:
// none, PackBits, TIFF LZW and GIF LZW, and the PCX run-length rows.
#pragma once

#include <win16/win16.h>

#include <cstdint>

enum RasterWriteResult : uint16_t {
  RW_OK = 0,
  RW_NO_MEMORY = 1,   // also missing or unsuitable DIBs
  RW_WRITE_FAILED = 2,
  RW_SHORT_WRITE = 3,  // fewer bytes written than asked: the disk is full
};

constexpr uint32_t kRasterOutputBytes = 4096;
constexpr int kLzwSlots = 5021;  // a prime above the 4096 codes

// The LZW encoders' string table: open addressing over 5021 slots; a slot
// whose code is the Clear code is empty.
struct LzwStringTable {
  uint16_t code[kLzwSlots];
  uint16_t prefix[kLzwSlots];
  uint8_t byte[kLzwSlots];
};

// One file being written. Once it holds an error, further bytes are
// dropped and every put answers false.
struct RasterOutput {
  HGLOBAL bufferHandle{};
  uint8_t* buffer = nullptr;
  uint32_t capacity = kRasterOutputBytes;
  uint32_t fill = 0;
  HFILE file = HFILE_ERROR;
  uint32_t start = 0;
  uint16_t error = RW_OK;
  uint16_t byteOrder = 0;  // 0 Intel (little-endian), else Motorola
  bool subBlockMode = false;  // GIF image data: blocks of at most 255 bytes, each after its count
  HGLOBAL tableHandle{};
  LzwStringTable* table = nullptr;
};

// False with error 1 when the buffer cannot be had.
bool OpenRasterOutput(RasterOutput* out, HFILE file, uint16_t byteOrder);
// Gets the LZW string table, which the output frees when it closes.
bool AllocateStringTable(RasterOutput* out);
bool FlushRasterOutput(RasterOutput* out);
bool PutRasterByte(RasterOutput* out, uint8_t b);
bool PutRasterBytes(RasterOutput* out, const uint8_t* bytes, uint32_t count);
bool PutRaster16(RasterOutput* out, uint16_t v);
bool PutRaster32(RasterOutput* out, uint32_t v);
// Flushes what was buffered in the old mode first.
bool SetSubBlockMode(RasterOutput* out, bool on);
// Offset from where the output started.
uint32_t RasterOutputPosition(const RasterOutput* out);
bool SeekRasterOutput(RasterOutput* out, uint32_t offset);
// Flushes unless an error is held and frees the blocks; true when no error.
bool CloseRasterOutput(RasterOutput* out);

// PCX run-length encoding of one plane row of `count` bytes.
bool PutPcxRunLength(RasterOutput* out, const uint8_t* bytes, uint32_t count);

enum StripEncoderKind : uint16_t { SE_NONE, SE_PACKBITS, SE_TIFF_LZW, SE_GIF_LZW };

// A strip encoder: start, data (one row per call), end. The state of the LZW
// encoders carries from row to row inside a strip.
struct StripEncoder {
  StripEncoderKind kind = SE_NONE;
  uint32_t bits = 0;  // the bit packer
  int bitCount = 0;
  int codeSize = 9, minCodeSize = 8;
  uint32_t limit = 512;
  uint16_t clear = 256, end = 257, firstFree = 258, nextFree = 258;
  uint16_t current = 0;
  bool firstByte = true;
};

bool StartStrip(StripEncoder* enc, RasterOutput* out);
bool EncodeRow(StripEncoder* enc, RasterOutput* out, const uint8_t* bytes, uint32_t count);
bool EndStrip(StripEncoder* enc, RasterOutput* out);
