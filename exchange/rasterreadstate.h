// The raster reader's working record, shared by its recognisers, row loops
// and row decoders (rasterread.cpp, rasterdecode.cpp); nothing outside the
// reader includes it.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Compressions of the image data (the TIFF codes, and the reader's own for
// the formats that have none).
enum RasterCompression : uint32_t {
  RC_NONE = 1,
  RC_CCITT_HUFFMAN = 2,
  RC_LZW = 5,
  RC_NONE_EVEN_ROWS = 32771,
  RC_PACKBITS = 32773,
  RC_PCX = 10001,
  RC_BMP_RLE4 = 10002,
  RC_BMP_RLE8 = 10003,
  RC_GIF_LZW = 10004,
};

// How the rows are read (see the row loops in rasterread.cpp).
enum RasterRowLoop : uint16_t {
  RL_BMP_RUN_LENGTH = 1,
  RL_ROWS = 2,
  RL_PLANE_ROWS = 3,
  RL_SINGLE_STRIP = 4,
  RL_INTERLACED = 5,
  RL_STRIPS = 6,
  RL_PLANAR_STRIPS = 7,
};

// Row decoder operations.
enum RasterDecodeOp : int { RD_START = 0, RD_ROW = 1, RD_END = 2 };

constexpr uint32_t kReadBufferBytes = 20480;
constexpr uint32_t kRowsPerStripNotGiven = 0xFFFFFFFF;
constexpr int kLzwMaxCodes = 4096;

struct RasterReadState;
// Start, one row of `count` bytes into the line buffer, end.
using RowDecoder = void (*)(RasterReadState* st, int op, uint32_t count);
// Moves one decoded row (or one plane of it, at `source`) into the DIB row
// that file row `fileRow` becomes; `planeValue` is the plane's bit or byte.
using RowStore = void (*)(RasterReadState* st, const uint8_t* source, uint32_t fileRow, uint8_t planeValue);

// The string table of the LZW decoders and the bytes of a decoded string
// still to be delivered (held back when a row ended inside it).
struct LzwTable {
  uint16_t prefix[kLzwMaxCodes];
  uint8_t append[kLzwMaxCodes];
  uint8_t first[kLzwMaxCodes];
  uint8_t stack[kLzwMaxCodes];
};

struct RasterReadState {
  uint16_t byteOrder = 0;  // 0 little-endian, 1 big-endian
  HFILE file = HFILE_ERROR;
  uint16_t readStatus = 0;  // 0 good, 1 end of file reached, 2 read error
  uint8_t* buffer = nullptr;
  uint32_t bufferStart = 0, bufferEnd = 0;
  uint32_t position = 0;

  uint16_t kind = 0;
  uint32_t compression = RC_NONE;
  uint16_t paletteKind = 0;
  uint32_t imageOffset = 0;
  bool haveImageOffset = false;
  uint32_t* stripOffsets = nullptr;  // only with more than one value
  uint32_t stripCount = 0;
  uint32_t colourTableOffset = 0;
  uint8_t* line = nullptr;
  uint32_t lineBytes = 0;
  int32_t width = 0, height = 0;
  uint32_t fileBits = 1;
  uint32_t planes = 1;
  uint32_t fileRowBytes = 0;
  uint32_t rowsPerStrip = kRowsPerStripNotGiven;
  bool topDown = false;
  uint8_t planeTable[4] = {0, 0, 0, 0};
  uint8_t pcxVersion = 0;

  uint8_t* dibHeader = nullptr;
  uint8_t* dibBits = nullptr;
  uint32_t dibBitsBytes = 0;
  uint32_t colourCount = 0;
  uint8_t* palette = nullptr;  // inside the header block
  uint16_t dibBitCount = 0;
  uint32_t dibRowBytes = 0;
  RowDecoder decoder = nullptr;
  RowStore store = nullptr;

  const uint8_t* tree = nullptr;
  uint32_t treeBytes = 0;
  LzwTable* lzw = nullptr;
  bool subBlockMode = false;
  uint8_t subBlockLeft = 0;
  bool subBlocksEnded = false;
  uint32_t xResolution = 0, yResolution = 0;
  uint8_t resolutionUnit = 1;  // 1 none, 2 per inch, 3 per centimetre, 4 per metre
  uint8_t cgaBackground = 0;

  // The decoders' bit reader.
  uint32_t bitBuffer = 0;
  int bitCount = 0;
  // The LZW decoder's state.
  uint16_t lzwClear = 256, lzwEnd = 257, lzwFirstFree = 258, lzwNextFree = 258;
  int lzwWidth = 9, lzwMinWidth = 9;
  int lzwOldCode = -1;
  uint32_t lzwPending = 0;  // bytes of the last string not yet delivered
  bool lzwLeastFirst = false;
  bool lzwBroken = false;  // the data cannot be decoded further
};

// Byte reading through the read buffer (rasterread.cpp).
uint8_t RefillAndReadByte(RasterReadState* st);
inline uint8_t RawByte(RasterReadState* st) {
  if (st->readStatus == 0 && st->position >= st->bufferStart && st->position < st->bufferEnd)
    return st->buffer[st->position++ - st->bufferStart];
  return RefillAndReadByte(st);
}
// A byte of the image data: inside GIF sub-blocks their length bytes are
// skipped, and after the terminating empty sub-block every byte is 0.
inline uint8_t ReadByte(RasterReadState* st) {
  if (!st->subBlockMode) return RawByte(st);
  if (st->subBlockLeft == 0) {
    if (st->subBlocksEnded) return 0;
    st->subBlockLeft = RawByte(st);
    if (st->subBlockLeft == 0) {
      st->subBlocksEnded = true;
      return 0;
    }
  }
  --st->subBlockLeft;
  return RawByte(st);
}
void SeekRaster(RasterReadState* st, uint32_t offset);

// The row decoders (rasterdecode.cpp).
void DecodeNone(RasterReadState* st, int op, uint32_t count);
void DecodePcxRunLength(RasterReadState* st, int op, uint32_t count);
void DecodePackBits(RasterReadState* st, int op, uint32_t count);
void DecodeCcittHuffman(RasterReadState* st, int op, uint32_t count);
void DecodeTiffLzw(RasterReadState* st, int op, uint32_t count);
void DecodeGifLzw(RasterReadState* st, int op, uint32_t count);
// The BMP run-length decoders fill the whole bits block from the image data.
void DecodeBmpRunLength8(RasterReadState* st);
void DecodeBmpRunLength4(RasterReadState* st);
