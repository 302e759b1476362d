// Device-independent bitmaps read from the caller's bytes through the
// documented layouts: BITMAPINFOHEADER (40 bytes) or BITMAPCOREHEADER
// (12 bytes), then the colour table (RGBQUADs, RGBTRIPLEs, or 16-bit
// palette indices for DIB_PAL_COLORS), then rows padded to 4 bytes,
// bottom row first (a negative height means top row first).
#pragma once

#include "gdi/gdi_internal.h"

#include <cstddef>
#include <cstdint>

namespace gdi {

struct DibInfo {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bpp = 0;
  bool core = false;
  UINT usage = DIB_RGB_COLORS;
  int colorCount = 0;       // entries in the colour table
  const uint8_t* colors = nullptr;
  size_t headerSize = 0;
  size_t bitsOffset = 0;    // header plus colour table: where a packed DIB's bits start
  size_t rowBytes = 0;
  size_t imageBytes = 0;
  COLORREF table[256]{};    // the colour table as COLORREFs (PALETTEINDEX for DIB_PAL_COLORS)
};

inline uint16_t Rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Rd32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void Wr16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Wr32(uint8_t* p, uint32_t v) {
  Wr16(p, v);
  Wr16(p + 2, v >> 16);
}

// Reads the header and colour table; avail bounds what may be read (the
// header's own size when the caller cannot say). Fails on compressed or
// malformed headers.
bool ParseDib(const uint8_t* p, size_t avail, UINT usage, DibInfo& out);
// The bytes a caller's pointer may be read for: to the end of the memory
// block that holds it, SIZE_MAX for memory outside every block.
size_t DibBytesAt(const void* p);
// ParseDib bounded by the block that holds info.
bool ParseDibAt(const BITMAPINFO* info, UINT usage, DibInfo& out);
// True when bits holds rows top .. top + rows - 1 (counted from the top
// row) of the DIB in full.
bool DibRowsAvailable(const DibInfo& info, const void* bits, int top, int rows);
// The colour of pixel (x, y), y counted from the top row.
COLORREF DibColorAt(const DibInfo& info, const uint8_t* bits, int x, int y);
// The table index (or the packed 0x00BBGGRR for 24-bit) of pixel (x, y).
uint32_t DibRawAt(const DibInfo& info, const uint8_t* bits, int x, int y);

}  // namespace gdi
