/*
 * Reduces pictures to 16 colours or a 256-entry palette range, by ordered dithering or error
 * diffusion, and draws or returns the result as a DIB. StretchDibForOutput picks dithering,
 * greying or a plain draw from Render.colorMode, while DitherDIBToDisplay converts for the mode
 * its caller names. Both dithering paths meet in DitherBitmapInMode, which chooses a pixel rule,
 * builds step tables for scaling and fills the target row by row. Its indices match the table from
 * FillStandardColorTable, so SixteenColourLayout must not change between the two calls. Diffusion
 * keeps its carry in a shared variable, so conversions must not interleave.
 */
#include "render/dither.h"

#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/globalblock.h"
#include "render/renderstate.h"

// Value 1 selects ordered dithering into cube-corner order for 4-bit targets. Other values select
// error diffusion into the order of the kStandard arrays.
uint8_t SixteenColourLayout = 2;

// Each threshold from 0 to 63 occurs once, so the test "threshold < n" lights exactly n of the 64
// cells. The 4x4 and 2x2 matrices below work the same way with 16 and 4 cells.
const uint8_t kDitherMatrix8[64] = {
    0,  32, 8,  40, 2,  34, 10, 42,  //
    48, 16, 56, 24, 50, 18, 58, 26,  //
    12, 44, 4,  36, 14, 46, 6,  38,  //
    60, 28, 52, 20, 62, 30, 54, 22,  //
    3,  35, 11, 43, 1,  33, 9,  41,  //
    51, 19, 59, 27, 49, 17, 57, 25,  //
    15, 47, 7,  39, 13, 45, 5,  37,  //
    63, 31, 55, 23, 61, 29, 53, 21,
};
const uint8_t kDitherMatrix4[16] = {0, 12, 3, 15, 8, 4, 11, 7, 2, 14, 1, 13, 10, 6, 9, 5};
const uint8_t kDitherMatrix2[4] = {0, 3, 2, 1};
// Maps a grey level 0..15 to an offset from palette index 10. Every third level lies on the
// diagonal of the 6x6x6 cube, a multiple of 43 = 36 + 6 + 1; the levels between use the ten
// entries 216..225 that follow the cube.
const uint8_t kGreyMap[16] = {0, 216, 217, 43, 218, 219, 86, 220, 221, 129, 222, 223, 172, 224, 225, 215};

// The three arrays are read in parallel: index 9 gives 255, 0, 0. DiffuseErrorPixel measures its
// error against these values, and FillStandardColorTable writes the same ones, so the two stay in
// step.
const uint8_t kStandardRed[16] = {0, 128, 0, 128, 0, 128, 0, 192, 128, 255, 0, 255, 0, 255, 0, 255};
const uint8_t kStandardGreen[16] = {0, 0, 128, 128, 0, 0, 128, 192, 128, 0, 255, 255, 0, 0, 255, 255};
const uint8_t kStandardBlue[16] = {0, 0, 0, 0, 128, 128, 128, 192, 128, 0, 0, 0, 255, 255, 255, 255};

namespace {

// The standard-order index for the Floyd-Steinberg levels of red, green and
// blue (red slowest). No entry exceeds the level value of any of its
// channels, so the error left behind is never negative.
const uint8_t kDiffuseIndex[64] = {
    0, 4, 4, 12, 2, 6, 6, 12, 2, 6, 6, 12, 10, 10, 10, 14,  //
    1, 5, 5, 12, 3, 8, 4, 12, 3, 2, 6, 12, 10, 10, 10, 14,  //
    1, 5, 5, 12, 3, 1, 5, 12, 3, 3, 7, 12, 10, 10, 10, 14,  //
    9, 9, 9, 13, 9, 9, 9, 13, 9, 9, 9, 13, 11, 11, 11, 15,
};
const uint8_t kDiffuseLevelOfSixtyFourths[4] = {0, 0, 1, 2};

// Grey levels 0..3 of the 8x8 rule as cube-corner order indices: black,
// grey 128, grey 192, white.
const uint8_t kCornerGrey[4] = {0, 8, 9, 7};

// The down-right share of the previous pixel, one per channel.
uint8_t ErrorCarry[3];

// Masking repeats the pattern over the plane and lets callers pass shifted coordinates such as x +
// 2 without a range check. x selects the matrix row and y the column.
unsigned T2(int x, int y) { return kDitherMatrix2[(x & 1) * 2 + (y & 1)]; }
unsigned T4(int x, int y) { return kDitherMatrix4[(x & 3) * 4 + (y & 3)]; }
unsigned T8(int x, int y) { return kDitherMatrix8[(x & 7) * 8 + (y & 7)]; }

// Gives a cube level 0..5. d counts quarter levels: the whole part is the base level and the
// remainder is the number of cells in four that go one higher. The factor is 5 * 4 + 1, so that
// 255 gives d = 20, exactly level 5 with no remainder.
unsigned Level2(int x, int y, unsigned v) {
  unsigned d = (21 * v) >> 8;
  return (d >> 2) + (T2(x, y) < (d & 3) ? 1 : 0);
}
// Works like Level2 in sixteenths of a level. For v = 100, d is 31: base level 1 with remainder
// 15, so 15 cells of 16 get level 2 and one gets level 1.
unsigned Level4(int x, int y, unsigned v) {
  unsigned d = (81 * v) >> 8;
  return (d >> 4) + (T4(x, y) < (d & 15) ? 1 : 0);
}
// The scaled value runs from 0 to 64, so 0 lights no cell and 255 lights all 64, whose largest
// threshold is 63.
unsigned Bit8(int x, int y, unsigned v) { return T8(x, y) < ((65 * v) >> 8) ? 1 : 0; }

// v is a channel value plus its error and may pass 255. The first test catches that; without it
// 300 >> 6 is 4, which the mask would turn into level 0. Below 255 the level is 0 up to 127, 1 up
// to 191 and 2 after that.
uint8_t DiffuseLevel(unsigned v) { return v >= 255 ? 3 : kDiffuseLevelOfSixtyFourths[(v >> 6) & 3]; }

// DitherPixel for a given colour output mode.
uint16_t DitherPixelInMode(short mode, int16_t x, int16_t y, uint8_t red, uint8_t green, uint8_t blue) {
  // Equal channels take a path of their own because the colour rules below shift the matrix per
  // channel, which would break a plain grey into coloured dots.
  if (red == green && green == blue) {
    unsigned v = red, level;
    if (mode == 9) {
      // For v = 128, t is 120: level 7 with remainder 8, so half the cells take level 7 and half
      // level 8. The result lies between 10 and 235.
      unsigned t = (241 * v) >> 8;
      level = (t >> 4) + (T4(x, y) < (t & 15) ? 1 : 0);
      return uint16_t(kGreyMap[level & 15] + 10);
    }
    if (mode == 8) {
      level = (((61 * v) >> 10) & 15) + (T2(x, y) < (((61 * v) >> 8) & 3) ? 1 : 0);
      return uint16_t(kGreyMap[level & 15] + 10);
    }
    // Here t counts 64ths of a level and reaches 192 at v = 255, which is level 3 with no
    // remainder, so white stays solid.
    unsigned t = (193 * v) >> 8;
    level = (t >> 6) + (T8(x, y) < (t & 63) ? 1 : 0);
    return kCornerGrey[level & 3];
  }
  // Green and blue read the matrix one and two cells further along the diagonal, so the three
  // channels do not all step up at the same pixels. Levels 0..5 in base 6 give indices 10 to 225.
  if (mode == 8)
    return uint16_t(10 + 36 * Level2(x, y, red) + 6 * Level2(x + 1, y + 1, green) + Level2(x + 2, y + 2, blue));
  if (mode == 9)
    return uint16_t(10 + 36 * Level4(x, y, red) + 6 * Level4(x + 1, y + 1, green) + Level4(x + 2, y + 2, blue));
  // One bit per channel gives a cube corner 0..7 with red as the highest bit, the order that
  // FillStandardColorTable writes for layout 1.
  return uint16_t(4 * Bit8(x, y, red) + 2 * Bit8(x + 1, y + 1, green) + Bit8(x + 2, y + 2, blue));
}

// The pixel rule a row converter applies.
enum PixelRule { kBlockRule, kPixelRule, kDiffuseRule };

// What the converter needs for one bitmap.
struct Conversion {
  const uint8_t* sourceBits;
  // Four-byte entries in the order blue, green, red, unused. It is not read for 24-bit sources.
  const uint8_t* sourceTable;
  int sourceDepth;
  int32_t sourceRowBytes;
  int sourceX;
  uint8_t* targetBits;
  int targetDepth;
  int32_t targetRowBytes;
  int sourceWidth, targetWidth;
  PixelRule rule;
  short mode;  // the colour output mode the pixels are dithered for
  // When widening, one entry per source column: how many target columns it fills. Otherwise one
  // entry per target column: how far to move on in the source.
  const int16_t* columnSteps;
  bool widening;
  const uint8_t* blocks;  // per colour: 64 (4-bit target) or 16 (8-bit target) indices
  // Three bytes per target column plus one spare column, because each pixel also writes to the
  // column on its right.
  uint8_t* errorRow;
};

// The value of source pixel `column` of a row: a table index, or for 24-bit
// sources the colour packed as 0xRRGGBB.
uint32_t SourcePixel(const Conversion& c, const uint8_t* row, int column) {
  int x = c.sourceX + column;
  switch (c.sourceDepth) {
    // The leftmost pixel is in the highest bit: x = 10 reads bit 5 of byte 1. In the 4-bit case
    // even columns are in the high half of the byte.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    default: {
      const uint8_t* p = row + 3 * x;  // blue, green, red
      return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
  }
}

// Two 4-bit pixels share a byte, so the write keeps the neighbour's half. Even columns go in the
// high half.
void PutTarget(const Conversion& c, uint8_t* row, int x, uint8_t index) {
  if (c.targetDepth == 8) {
    row[x] = index;
  } else if (x & 1) {
    row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (index & 15));
  } else {
    row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | (index << 4));
  }
}

// x and y are target positions, so the pattern keeps the scale of the output however the source is
// stretched. With the diffuse rule a call also moves the error on, so it must be made once per
// pixel, from left to right.
uint8_t TargetIndex(const Conversion& c, int x, int y, uint32_t pixel) {
  if (c.rule == kBlockRule) {
    // Each colour owns 64 bytes, row by row: pixel 3 at x = 10, y = 1 reads 3 * 64 + 1 * 8 + 2 =
    // 202.
    if (c.targetDepth == 4) return c.blocks[pixel * 64 + (y & 7) * 8 + (x & 7)];
    return c.blocks[pixel * 16 + (y & 3) * 4 + (x & 3)];
  }
  uint8_t red, green, blue;
  if (c.sourceDepth == 24) {
    red = uint8_t(pixel >> 16), green = uint8_t(pixel >> 8), blue = uint8_t(pixel);
  } else {
    const uint8_t* e = c.sourceTable + 4 * pixel;
    red = e[2], green = e[1], blue = e[0];
  }
  if (c.rule == kPixelRule) return uint8_t(DitherPixelInMode(c.mode, int16_t(x), int16_t(y), red, green, blue));
  return DiffuseErrorPixel(c.errorRow, int16_t(x), red, green, blue);
}

// Converts one row: widening writes each source pixel to its number of target
// columns, narrowing takes one source pixel per target column and then skips.
void ConvertRow(const Conversion& c, const uint8_t* sourceRow, uint8_t* targetRow, int y) {
  if (c.widening) {
    int x = 0;
    for (int k = 0; k < c.sourceWidth; ++k) {
      uint32_t pixel = SourcePixel(c, sourceRow, k);
      // The index is worked out again for each repeated column, since the matrix cell or the
      // diffused error differs even though the source pixel does not.
      for (int n = c.columnSteps[k]; n > 0 && x < c.targetWidth; --n, ++x)
        PutTarget(c, targetRow, x, TargetIndex(c, x, y, pixel));
    }
  } else {
    int k = 0;
    for (int x = 0; x < c.targetWidth; ++x) {
      PutTarget(c, targetRow, x, TargetIndex(c, x, y, SourcePixel(c, sourceRow, k)));
      k += c.columnSteps[x];
    }
  }
}

}  // namespace

uint16_t DitherPixel(int16_t x, int16_t y, uint8_t red, uint8_t green, uint8_t blue) {
  return DitherPixelInMode(Render.colorMode, x, y, red, green, blue);
}

// The weights add up to 256, so a grey input comes back unchanged and white stays 255. Pure red
// gives 77 * 255 >> 8 = 76.
uint8_t GreyLevel(uint8_t red, uint8_t green, uint8_t blue) {
  return uint8_t((77u * red + 151u * green + 28u * blue) >> 8);
}

// Splits total into count whole steps that differ by at most one and add up to total, by taking
// differences of floor(k * total / count). Count 3 and total 8 give floors 2, 5, 8 and so steps 2,
// 3, 3. A closing 0 is written after the last step, so out needs count + 1 entries; a count of 0
// or less writes just that 0.
void BuildStepTable(int16_t count, int16_t total, int16_t* out) {
  int32_t sum = 0, previous = 0;
  for (int k = 1; k <= count; ++k) {
    sum += total;
    int32_t floor = sum / count;
    out[k - 1] = int16_t(floor - previous);
    previous = floor;
  }
  out[count > 0 ? count : 0] = 0;
}

void ClearErrorRow(uint8_t* buffer, int16_t columns) {
  if (columns > 0) std::memset(buffer, 0, size_t(columns) * 3);
}

void ResetErrorCarries() { std::memset(ErrorCarry, 0, sizeof ErrorCarry); }

// Floyd-Steinberg diffusion with a single error row. Before the call, slot x holds the error for
// this pixel; afterwards it holds the error for the pixel below. Slots to the left already belong
// to the next row, those to the right still to this one.
uint8_t DiffuseErrorPixel(uint8_t* errorRow, int16_t x, uint8_t red, uint8_t green, uint8_t blue) {
  const uint8_t value[3] = {red, green, blue};
  uint16_t v[3];
  uint8_t level[3];
  for (int ch = 0; ch < 3; ++ch) {
    v[ch] = uint16_t(errorRow[3 * x + ch] + value[ch]);
    level[ch] = DiffuseLevel(v[ch]);
  }
  uint8_t index = kDiffuseIndex[level[0] * 16 + level[1] * 4 + level[2]];
  const uint8_t entry[3] = {kStandardRed[index], kStandardGreen[index], kStandardBlue[index]};
  for (int ch = 0; ch < 3; ++ch) {
    unsigned e = unsigned(v[ch] - entry[ch]);
    // The shares are 7/16 right, 3/16 down-left, 5/16 down and 1/16 down-right, made from shifts.
    // An error of 100 gives e1 = 6, e2 = 25, e3 = 50, and so 44, 19, 31 and 6, which add up to 100
    // again.
    unsigned e1 = e >> 4, e2 = e >> 2, e3 = e >> 1;
    errorRow[3 * (x + 1) + ch] = uint8_t(errorRow[3 * (x + 1) + ch] + e3 - e1);
    // The first column has no left neighbour, so its down-left share is dropped.
    if (x > 0) errorRow[3 * (x - 1) + ch] = uint8_t(errorRow[3 * (x - 1) + ch] + e2 - e1);
    // Overwrites instead of adding, because the old error of this slot has been used up in v. The
    // carry is the previous pixel's down-right share, which belongs to this column.
    errorRow[3 * x + ch] = uint8_t(e1 + e2 + ErrorCarry[ch]);
    // Held back until the next call because slot x + 1 still contains error that the next pixel
    // needs for the current row.
    ErrorCarry[ch] = uint8_t(e1);
  }
  return index;
}

// Scales the source rectangle to the target size and dithers it in one pass. Returns 0 for an
// unsupported depth or when no work memory is available, and 1 otherwise, including for an empty
// rectangle, where nothing is written. An indexed source needs a table entry for every value its
// depth can hold, since the block rule reads them all.
int16_t DitherBitmapInMode(short mode, const uint8_t* sourceBits, const uint8_t* sourceTable,
                           int16_t sourceBitsPerPixel, int32_t sourceRowBytes, int16_t sourceX, int16_t sourceY,
                           int16_t sourceWidth, int16_t sourceHeight, uint8_t* targetBits,
                           int16_t targetBitsPerPixel, int32_t targetRowBytes, int16_t targetWidth,
                           int16_t targetHeight) {
  int sd = sourceBitsPerPixel, td = targetBitsPerPixel;
  if ((sd != 1 && sd != 4 && sd != 8 && sd != 24) || (td != 4 && td != 8)) return 0;
  if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return 1;

  Conversion c{};
  c.sourceBits = sourceBits;
  c.sourceTable = sourceTable;
  c.sourceDepth = sd;
  c.sourceRowBytes = sourceRowBytes;
  c.sourceX = sourceX;
  c.targetBits = targetBits;
  c.targetDepth = td;
  c.targetRowBytes = targetRowBytes;
  c.sourceWidth = sourceWidth;
  c.targetWidth = targetWidth;
  c.widening = sourceWidth < targetWidth;
  c.mode = mode;
  bool rowsWidening = sourceHeight < targetHeight;
  // Diffusion is limited to 4-bit targets, and there it replaces the ordered rules for every
  // source depth, so mode then has no influence on the pixels.
  if (td == 4 && SixteenColourLayout != 1) c.rule = kDiffuseRule;
  else c.rule = sd == 24 ? kPixelRule : kBlockRule;

  // One work block: the column and row step tables, then the colour blocks
  // or the error row.
  size_t columnEntries = size_t(c.widening ? sourceWidth : targetWidth) + 1;
  size_t rowEntries = size_t(rowsWidening ? sourceHeight : targetHeight) + 1;
  size_t stepBytes = 2 * (columnEntries + rowEntries);
  size_t colours = size_t(1) << (sd == 24 ? 0 : sd);
  size_t blockBytes = td == 4 ? 64 : 16;
  size_t extra = c.rule == kBlockRule ? colours * blockBytes
                 : c.rule == kDiffuseRule ? (size_t(targetWidth) + 1) * 3
                                          : 0;
  HGLOBAL work = GlobalAlloc(GMEM_MOVEABLE, DWORD(stepBytes + extra));
  if (!work) return 0;
  auto* base = static_cast<uint8_t*>(GlobalLock(work));
  if (!base) {
    GlobalFree(work);
    return 0;
  }
  // The step tables come first because they need 2-byte alignment; the byte data behind them can
  // start anywhere.
  auto* columnSteps = reinterpret_cast<int16_t*>(base);
  int16_t* rowSteps = columnSteps + columnEntries;
  uint8_t* tail = base + stepBytes;
  if (c.widening) BuildStepTable(sourceWidth, targetWidth, columnSteps);
  else BuildStepTable(targetWidth, sourceWidth, columnSteps);
  if (rowsWidening) BuildStepTable(sourceHeight, targetHeight, rowSteps);
  else BuildStepTable(targetHeight, sourceHeight, rowSteps);
  c.columnSteps = columnSteps;

  if (c.rule == kBlockRule) {
    // One look-up per pixel: the dither result of every table colour at every
    // position of the matrix cell.
    int n = td == 4 ? 8 : 4;
    // One cell per colour is enough because the matrix look-ups mask their coordinates, so even
    // the shifted channels repeat with the cell.
    for (size_t i = 0; i < colours; ++i) {
      const uint8_t* e = sourceTable + 4 * i;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
          tail[i * blockBytes + size_t(y * n + x)] =
              uint8_t(DitherPixelInMode(mode, int16_t(x), int16_t(y), e[2], e[1], e[0]));
    }
    c.blocks = tail;
  } else if (c.rule == kDiffuseRule) {
    ClearErrorRow(tail, int16_t(targetWidth + 1));
    c.errorRow = tail;
  }

  // Rows are taken in memory order and target rows in rising order, which diffusion relies on: the
  // error left by row y is what row y + 1 starts from. A repeated source row is converted again
  // for each target row.
  auto sourceRow = [&](int j) { return sourceBits + size_t(sourceRowBytes) * size_t(sourceY + j); };
  auto targetRow = [&](int y) { return targetBits + size_t(targetRowBytes) * size_t(y); };
  if (rowsWidening) {
    int y = 0;
    for (int j = 0; j < sourceHeight; ++j)
      for (int n = rowSteps[j]; n > 0 && y < targetHeight; --n, ++y) ConvertRow(c, sourceRow(j), targetRow(y), y);
  } else {
    int j = 0;
    for (int y = 0; y < targetHeight; ++y) {
      ConvertRow(c, sourceRow(j), targetRow(y), y);
      j += rowSteps[y];
    }
  }

  GlobalUnlock(work);
  GlobalFree(work);
  return 1;
}

int16_t DitherBitmap(const uint8_t* sourceBits, const uint8_t* sourceTable, int16_t sourceBitsPerPixel,
                     int32_t sourceRowBytes, int16_t sourceX, int16_t sourceY, int16_t sourceWidth,
                     int16_t sourceHeight, uint8_t* targetBits, int16_t targetBitsPerPixel,
                     int32_t targetRowBytes, int16_t targetWidth, int16_t targetHeight) {
  return DitherBitmapInMode(Render.colorMode, sourceBits, sourceTable, sourceBitsPerPixel, sourceRowBytes, sourceX,
                            sourceY, sourceWidth, sourceHeight, targetBits, targetBitsPerPixel, targetRowBytes,
                            targetWidth, targetHeight);
}

// Writes the table that goes with the converter's indices. Modes 8 and 9 take 512 bytes of 16-bit
// palette indices, each entry naming itself, for use with DIB_PAL_COLORS. Other modes take 64
// bytes of blue, green, red, 0 entries.
void FillStandardColorTable(uint8_t* out, int16_t mode) {
  if (mode == 8 || mode == 9) {
    for (int i = 0; i < 256; ++i) PutLe16(out + 2 * i, uint16_t(i));
    return;
  }
  std::memset(out, 0, 64);
  for (int i = 0; i < 16; ++i) {
    uint8_t red, green, blue;
    if (SixteenColourLayout == 1) {
      // Skipped entries stay black from the memset above.
      if (i >= 10) continue;  // never produced in this order
      if (i < 8) {
        red = (i & 4) ? 255 : 0, green = (i & 2) ? 255 : 0, blue = (i & 1) ? 255 : 0;
      } else {
        red = green = blue = i == 8 ? 128 : 192;
      }
    } else {
      red = kStandardRed[i], green = kStandardGreen[i], blue = kStandardBlue[i];
    }
    out[4 * i] = blue;
    out[4 * i + 1] = green;
    out[4 * i + 2] = red;
  }
}

// Reads field by field from little-endian bytes, so p needs no alignment, but 40 bytes must be
// readable. The casts through int32_t keep the sign, as a negative height marks a top-down
// picture.
BITMAPINFOHEADER ReadDibHeader(const uint8_t* p) {
  BITMAPINFOHEADER h{};
  h.biSize = Le32(p);
  h.biWidth = LONG(int32_t(Le32(p + 4)));
  h.biHeight = LONG(int32_t(Le32(p + 8)));
  h.biPlanes = Le16(p + 12);
  h.biBitCount = Le16(p + 14);
  h.biCompression = Le32(p + 16);
  h.biSizeImage = Le32(p + 20);
  h.biXPelsPerMeter = LONG(int32_t(Le32(p + 24)));
  h.biYPelsPerMeter = LONG(int32_t(Le32(p + 28)));
  h.biClrUsed = Le32(p + 32);
  h.biClrImportant = Le32(p + 36);
  return h;
}

void WriteDibHeader(uint8_t* p, const BITMAPINFOHEADER& h) {
  PutLe32(p, h.biSize);
  PutLe32(p + 4, uint32_t(h.biWidth));
  PutLe32(p + 8, uint32_t(h.biHeight));
  PutLe16(p + 12, h.biPlanes);
  PutLe16(p + 14, h.biBitCount);
  PutLe32(p + 16, h.biCompression);
  PutLe32(p + 20, h.biSizeImage);
  PutLe32(p + 24, uint32_t(h.biXPelsPerMeter));
  PutLe32(p + 28, uint32_t(h.biYPelsPerMeter));
  PutLe32(p + 32, h.biClrUsed);
  PutLe32(p + 36, h.biClrImportant);
}

// Counts the entries a reader may use, at most 256. At 4 bits, a used count of 5 gives 5, while 0
// or 20 gives 16. Above 8 bits the table is optional, so 0 means that there is none.
uint32_t DibColorCount(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return h.biClrUsed < 256 ? h.biClrUsed : 256;
  uint32_t full = 1u << h.biBitCount;
  // A table of 0 colours used is a full table of the depth.
  return h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
}

// out must hold 1024 bytes. Clearing it first lets a pixel value beyond a short table find black
// instead of reading past the end. Above 8 bits it stays black, as the pixels carry their own
// colours.
void CopyFullColorTable(const uint8_t* table, const BITMAPINFOHEADER& h, uint8_t* out) {
  std::memset(out, 0, 256 * 4);
  if (h.biBitCount > 8) return;
  std::memcpy(out, table, size_t(DibColorCount(h)) * 4);
}

namespace {

// DIB rows are padded to a multiple of 4 bytes: three 24-bit pixels are 72 bits, which gives 12
// bytes.
int32_t RowBytes(int32_t width, int bitsPerPixel) { return ((bitsPerPixel * width + 31) / 32) * 4; }

// The header of a converted copy: one plane, uncompressed, every table
// entry used and important.
BITMAPINFOHEADER TargetHeader(int32_t width, int32_t height, int depth, uint32_t colours) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = WORD(depth);
  h.biCompression = BI_RGB;
  h.biClrUsed = h.biClrImportant = colours;
  return h;
}

// A DIB that the converters can read: an information header, no compression,
// a depth of 4, 8 or 24 bits and a positive size.
bool ConvertibleDib(const BITMAPINFOHEADER& h) {
  // The size limit comes from the converter's int16_t parameters, which would cut off larger
  // values. Top-down pictures have a negative height and are refused.
  return h.biSize >= 40 && h.biCompression == BI_RGB && h.biWidth > 0 && h.biHeight > 0 &&
         h.biWidth <= 0x7FFF && h.biHeight <= 0x7FFF &&
         (h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24);
}

// Modes 3, 4 and 5 show a single channel as grey; the others use the weighted brightness.
uint8_t GreyForMode(short mode, uint8_t red, uint8_t green, uint8_t blue) {
  switch (mode) {
    case 3: return red;
    case 4: return green;
    case 5: return blue;
    default: return GreyLevel(red, green, blue);
  }
}

}  // namespace

// Dithers into a temporary DIB of the exact device size and draws that. A return of 0 tells
// StretchDibForOutput to draw the original picture instead.
int StretchDibDithered(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                       int sourceHeight, const void* bits, const BITMAPINFO* info, DWORD rop) {
  const auto* infoBytes = reinterpret_cast<const uint8_t*>(info);
  BITMAPINFOHEADER src = ReadDibHeader(infoBytes);
  if (!ConvertibleDib(src)) return 0;
  // The converter reads whole pixels of the source rectangle only.
  if (sourceX < 0 || sourceY < 0 || sourceWidth <= 0 || sourceHeight <= 0 || sourceX + sourceWidth > src.biWidth ||
      sourceY + sourceHeight > src.biHeight)
    return 0;

  // The size is needed in device pixels: if the dithered copy were stretched again while drawing,
  // its dot pattern would be distorted.
  POINT corners[2] = {{x, y}, {x + width, y + height}};
  LPtoDP(dc, corners, 2);
  int32_t deviceWidth = std::abs(corners[1].x - corners[0].x);
  int32_t deviceHeight = std::abs(corners[1].y - corners[0].y);
  if (deviceWidth <= 0 || deviceHeight <= 0 || deviceWidth > 0x7FFF || deviceHeight > 0x7FFF) return 0;

  short mode = Render.colorMode;
  bool cube = mode == 8 || mode == 9;
  int depth = cube ? 8 : 4;
  uint32_t colours = cube ? 256 : 16;
  UINT usage = cube ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  int32_t rowBytes = RowBytes(deviceWidth, depth);
  // In modes 8 and 9 the 16-bit entries fill just the first half of this space. The gap does no
  // harm because StretchDIBits gets the pixels through a pointer of their own.
  size_t tableBytes = 4 * size_t(colours);
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(40 + tableBytes + size_t(rowBytes) * deviceHeight)));
  if (!block.handle) return 0;
  GlobalLockRef lock(block.handle);
  auto* p = lock.As<uint8_t>();
  if (!p) return 0;
  WriteDibHeader(p, TargetHeader(deviceWidth, deviceHeight, depth, colours));
  FillStandardColorTable(p + 40, mode);
  uint8_t* targetBits = p + 40 + tableBytes;

  uint8_t table[256 * 4];
  CopyFullColorTable(infoBytes + src.biSize, src, table);
  int32_t sourceRowBytes = RowBytes(src.biWidth, src.biBitCount);

  // Bitmaps always take the 4x4 matrix, also in the 2x2 mode of the fills.
  short bitmapMode = mode == 8 ? 9 : mode;
  int16_t ok = DitherBitmapInMode(bitmapMode, static_cast<const uint8_t*>(bits), table, int16_t(src.biBitCount),
                                  sourceRowBytes, int16_t(sourceX), int16_t(sourceY), int16_t(sourceWidth),
                                  int16_t(sourceHeight), targetBits, int16_t(depth), rowBytes, int16_t(deviceWidth),
                                  int16_t(deviceHeight));

  if (!ok) return 0;
  // width and height are passed on with their signs, so a mirrored target is still mirrored
  // although the copy was sized with absolute values.
  return StretchDIBits(dc, x, y, width, height, 0, 0, deviceWidth, deviceHeight, targetBits,
                       reinterpret_cast<const BITMAPINFO*>(p), usage, rop);
}

// Indexed pictures keep their pixels and get a grey table, so even compressed 4-bit and 8-bit data
// can be passed through. 24-bit pictures have no table to change and are rewritten as 8-bit grey,
// which needs uncompressed rows. Returns 0 if it cannot convert.
int StretchDibGrey(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                   int sourceHeight, const void* bits, const BITMAPINFO* info, DWORD rop) {
  const auto* infoBytes = reinterpret_cast<const uint8_t*>(info);
  BITMAPINFOHEADER src = ReadDibHeader(infoBytes);
  if (src.biSize < 40 || src.biWidth <= 0 || src.biHeight == 0) return 0;
  short mode = Render.colorMode;
  bool direct = src.biBitCount == 24;
  if (!direct && src.biBitCount != 1 && src.biBitCount != 4 && src.biBitCount != 8) return 0;
  if (direct && src.biCompression != BI_RGB) return 0;

  uint32_t colours = direct ? 256 : DibColorCount(src);
  OwnedGlobal headerBlock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(40 + 4 * colours)));
  if (!headerBlock.handle) return 0;
  GlobalLockRef headerLock(headerBlock.handle);
  auto* p = headerLock.As<uint8_t>();
  if (!p) return 0;
  // Copying the source header keeps the sign of the height and the compression. The size is set to
  // 40 because a longer source header is not carried over, and the table follows right after 40
  // bytes.
  BITMAPINFOHEADER h = src;
  h.biSize = 40;
  h.biClrUsed = colours;
  uint8_t* table = p + 40;
  const void* drawBits = bits;
  // Declared outside the branch because drawBits may point into this block until StretchDIBits has
  // returned.
  OwnedGlobal greyBlock;
  GlobalLockRef greyLock;
  if (direct) {
    h.biBitCount = 8;
    h.biSizeImage = 0;
    h.biClrImportant = 256;
    // In this ramp each index is its own grey value, so the pixel loop can store grey levels
    // directly.
    for (int i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
    int32_t rows = std::abs(src.biHeight);
    int32_t sourceRowBytes = RowBytes(src.biWidth, 24), greyRowBytes = RowBytes(src.biWidth, 8);
    greyBlock.handle = GlobalAlloc(GMEM_MOVEABLE, DWORD(size_t(greyRowBytes) * rows));
    if (!greyBlock.handle || !greyLock.Lock(greyBlock.handle)) return 0;
    auto* grey = greyLock.As<uint8_t>();
    for (int32_t j = 0; j < rows; ++j) {
      const uint8_t* in = static_cast<const uint8_t*>(bits) + size_t(sourceRowBytes) * j;
      uint8_t* out = grey + size_t(greyRowBytes) * j;
      for (int32_t i = 0; i < src.biWidth; ++i) out[i] = GreyForMode(mode, in[3 * i + 2], in[3 * i + 1], in[3 * i]);
    }
    drawBits = grey;
  } else {
    // The table starts after the header's stated size, which may be more than 40 bytes.
    std::memcpy(table, infoBytes + src.biSize, 4 * size_t(colours));
    for (uint32_t i = 0; i < colours; ++i) {
      uint8_t* e = table + 4 * i;
      e[0] = e[1] = e[2] = GreyForMode(mode, e[2], e[1], e[0]);
    }
  }
  WriteDibHeader(p, h);
  return StretchDIBits(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, drawBits,
                       reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS, rop);
}

// Returns 1 after a converted draw, otherwise the result of StretchDIBits. Tables of palette
// indices, 1-bit pictures and modes outside 0..5 and 8..10 go straight to the plain draw.
int StretchDibForOutput(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                        int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  // Only DIBs with an information header are converted; core headers keep
  // their bit count elsewhere and are drawn as they are.
  const auto* infoBytes = reinterpret_cast<const uint8_t*>(info);
  uint16_t bitCount = Le32(infoBytes) >= 40 ? Le16(infoBytes + 14) : 1;
  if (usage == DIB_RGB_COLORS && bitCount > 1) {
    short mode = Render.colorMode;
    int done = 0;
    if (mode == 10 || mode == 8 || mode == 9)
      done = StretchDibDithered(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, bits, info, rop);
    else if (mode >= 0 && mode <= 5)
      done = StretchDibGrey(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, bits, info, rop);
    // A result of 0 is not passed on as an error; control falls through and the picture is drawn
    // unconverted.
    if (done) return 1;
  }
  return StretchDIBits(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, bits, info, usage, rop);
}

namespace {

// Reads the header of a locked packed DIB of `size` bytes and finds its
// colour table and rows; false when the block does not hold the whole
// picture or the picture is not one the converter reads.
bool ReadSourceDib(const uint8_t* p, DWORD size, BITMAPINFOHEADER* header, const uint8_t** table,
                   const uint8_t** bits) {
  if (size < 40) return false;
  BITMAPINFOHEADER h = ReadDibHeader(p);
  if (h.biSize < 40 || h.biSize > size || h.biCompression != BI_RGB || h.biPlanes != 1) return false;
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 0x7FFF || h.biHeight > 0x7FFF) return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return false;
  // A colours-used count of 0 means a full table of the depth.
  uint64_t tableBytes = h.biBitCount > 8 ? 4ull * h.biClrUsed
                        : 4ull * (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount);
  uint64_t imageBytes = uint64_t(RowBytes(h.biWidth, h.biBitCount)) * uint64_t(h.biHeight);
  if (h.biSize + tableBytes + imageBytes > size) return false;
  *header = h;
  *table = p + h.biSize;
  *bits = p + h.biSize + tableBytes;
  return true;
}

}  // namespace

// Returns a new packed DIB (header, table, pixels) that the caller must free, or a null handle on
// failure. The source block is read but not changed. A width or height of 0 takes the source's
// size; negative ones are refused.
HGLOBAL DitherDIBToDisplay(HGLOBAL dib, int16_t width, int16_t height, int16_t mode) {
  if (!dib) return HGLOBAL();
  GlobalLockRef sourceLock(dib);
  auto* source = sourceLock.As<const uint8_t>();
  if (!source) return HGLOBAL();
  BITMAPINFOHEADER src{};
  const uint8_t* sourceTable = nullptr;
  const uint8_t* sourceBits = nullptr;
  if (!ReadSourceDib(source, GlobalSize(dib), &src, &sourceTable, &sourceBits) || width < 0 || height < 0)
    return HGLOBAL();
  if (width == 0) width = int16_t(src.biWidth);
  if (height == 0) height = int16_t(src.biHeight);

  int depth = 8;
  uint32_t colours = 256, tableBytes = 1024;
  if (mode == 6 || mode == 10) {
    depth = 4, colours = 16, tableBytes = 64;
  } else if (mode == 8 || mode == 9) {
    // This must be the exact size of the 16-bit table, since readers of a packed DIB expect the
    // pixels directly behind it.
    tableBytes = 512;
  }
  int32_t rowBytes = RowBytes(width, depth);
  DWORD imageBytes = DWORD(rowBytes) * DWORD(height);
  // Zeroed memory leaves the row padding at 0, as well as the table entries past the 16 that
  // FillStandardColorTable writes for the remaining 8-bit modes.
  OwnedGlobal result(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, imageBytes + tableBytes + 40 + 1));
  if (!result.handle) return HGLOBAL();
  GlobalLockRef targetLock(result.handle);
  auto* target = targetLock.As<uint8_t>();
  if (!target) return HGLOBAL();

  BITMAPINFOHEADER h = TargetHeader(width, height, depth, colours);
  h.biSizeImage = imageBytes;
  WriteDibHeader(target, h);
  FillStandardColorTable(target + 40, mode == 9 ? 8 : mode);

  // The converter reads an entry for every pixel value; a short table is
  // padded with black.
  uint8_t table[256 * 4];
  CopyFullColorTable(sourceTable, src, table);
  // The pixels are dithered for the mode asked for, whatever the renderer's
  // mode is at the moment.
  int16_t ok = DitherBitmapInMode(mode, sourceBits, table, int16_t(src.biBitCount),
                                  RowBytes(src.biWidth, src.biBitCount), 0, 0, int16_t(src.biWidth),
                                  int16_t(src.biHeight), target + 40 + tableBytes, int16_t(depth), rowBytes, width,
                                  height);
  if (!ok) return HGLOBAL();
  return result.Release();
}
