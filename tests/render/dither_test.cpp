// Dithering: the per-pixel quantisers against the averages the matrices must
// give, the step tables, error diffusion, the bitmap converter's pixel rules
// and its mapping of target to source pixels, the standard colour tables and
// the DIB drawing routine per colour output mode.
#include "render/dither.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/renderstate.h"

namespace {

// Sets the colour output mode (and the 16-colour layout) for one test.
struct ModeScope {
  // The globals' values on entry. The destructor puts them back, also when a failed ASSERT returns
  // from the test early, so one test's mode does not reach the next.
  short mode;
  uint8_t layout;
  ModeScope(short m, uint8_t l = 2) : mode(Render.colorMode), layout(SixteenColourLayout) {
    Render.colorMode = m;
    SixteenColourLayout = l;
    // The carries live outside the row buffer that a test passes to DiffuseErrorPixel. Left over
    // from an earlier diffusion, they would change the first pixels of this one.
    ResetErrorCarries();
  }
  ~ModeScope() {
    Render.colorMode = mode;
    SixteenColourLayout = layout;
  }
};

struct Levels {
  int r, g, b;
};
// Undoes the cube index 10 + 36 * red + 6 * green + blue, with levels from 0 to 5. Index 190
// leaves 180, so red is 5 and green and blue are 0. The index must be at least 10, because the
// unsigned subtraction wraps below that.
Levels CubeLevels(unsigned index) {
  unsigned c = index - 10;
  return {int(c / 36), int(c / 6 % 6), int(c % 6)};
}
// Searches kGreyMap backwards, from a palette index to its grey level 0 to 15. The result -1 means
// the index is not on the map, which is how the grey test tells a coloured result from a grey one.
int GreyMapLevel(unsigned index) {
  for (int m = 0; m < 16; ++m)
    if (kGreyMap[m] + 10u == index) return m;
  return -1;
}

// A source or target picture in memory: rows of rowBytes, bottom row first.
struct Rows {
  int bpp, w, h, rowBytes;
  std::vector<uint8_t> bytes;
  Rows(int depth, int width, int height) : bpp(depth), w(width), h(height) {
    // Rows are padded to a multiple of 4 bytes, as DIB rows are. Nine pixels of 4 bits are 36
    // bits, (36 + 31) / 32 gives 2 double words, so the row takes 8 bytes.
    rowBytes = ((bpp * w + 31) / 32) * 4;
    // The zero fill is needed for 1-bit pictures, where Set can turn a bit on but not off again.
    // It also makes a picture without any Set call one of index 0 throughout.
    bytes.assign(size_t(rowBytes) * h, 0);
  }
  uint8_t* Row(int y) { return bytes.data() + size_t(rowBytes) * y; }
  // For 1, 4 and 8 bits v is a table index and must fit the depth, since a 4-bit value above 15
  // would spill into the neighbouring nibble. Otherwise v is a COLORREF, whose red is the low
  // byte, and it is stored in the DIB order blue, green, red.
  void Set(int x, int y, uint32_t v) {
    uint8_t* row = Row(y);
    switch (bpp) {
      case 1: if (v) row[x / 8] |= uint8_t(0x80 >> (x % 8)); break;
      case 4: row[x / 2] = uint8_t(x % 2 ? (row[x / 2] & 0xF0) | v : (row[x / 2] & 0x0F) | (v << 4)); break;
      case 8: row[x] = uint8_t(v); break;
      default: row[3 * x] = GetBValue(v), row[3 * x + 1] = GetGValue(v), row[3 * x + 2] = GetRValue(v);
    }
  }
  // Meant for 4-bit and 8-bit targets. An even x is the high nibble of its byte, an odd x the low
  // one.
  unsigned Get(int x, int y) {
    uint8_t* row = Row(y);
    return bpp == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : row[x];
  }
};

// Builds a table of four-byte entries: blue, green, red and a zero. It is padded to 256 entries,
// so a pixel value without a given colour reads as black and an 8-bit value cannot index past the
// vector.
std::vector<uint8_t> Table(const std::vector<COLORREF>& colours) {
  std::vector<uint8_t> t(256 * 4, 0);
  for (size_t i = 0; i < colours.size(); ++i) {
    t[4 * i] = GetBValue(colours[i]), t[4 * i + 1] = GetGValue(colours[i]), t[4 * i + 2] = GetRValue(colours[i]);
  }
  return t;
}

// Converts a source rectangle to the whole of dst, so the scale follows from the two sizes. A
// negative sw or sh stands for the full source width or height. Sources of 24 bits carry their
// colours in the pixels, so their callers may pass an empty table.
int16_t Dither(Rows& src, const std::vector<uint8_t>& table, Rows& dst, int sx = 0, int sy = 0, int sw = -1,
               int sh = -1) {
  return DitherBitmap(src.bytes.data(), table.data(), int16_t(src.bpp), src.rowBytes, int16_t(sx), int16_t(sy),
                      int16_t(sw < 0 ? src.w : sw), int16_t(sh < 0 ? src.h : sh), dst.bytes.data(), int16_t(dst.bpp),
                      dst.rowBytes, int16_t(dst.w), int16_t(dst.h));
}

// ---- Quantisers --------------------------------------------------------------------

TEST(DitherPixel, EdgeValuesGiveTheirFixedIndexAtEveryPosition) {
  // These channel values land exactly on a level, so no threshold can round them up. In mode 9 the
  // value 255 gives (81 * 255) >> 8 = 80, which is 5 * 16 with remainder 0: level 5 at all 16
  // positions. Mode 10 gives (65 * 255) >> 8 = 64, level 1 with remainder 0.
  struct Case {
    short mode;
    uint8_t r, g, b;
    uint16_t index;
  } cases[] = {
      {9, 255, 255, 255, 225}, {9, 0, 0, 0, 10},   {8, 255, 255, 255, 225}, {8, 0, 0, 0, 10},
      {8, 255, 0, 0, 190},     {9, 255, 0, 0, 190}, {9, 0, 255, 255, 10 + 30 + 5},
      {10, 255, 0, 255, 5},    {10, 0, 255, 0, 2},  {10, 255, 255, 255, 7}, {10, 0, 0, 0, 0},
      {0, 255, 255, 0, 6},
  };
  for (const Case& c : cases) {
    ModeScope scope(c.mode);
    // Eight by eight covers the largest matrix once, and the 4x4 and 2x2 ones several times.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(DitherPixel(int16_t(x), int16_t(y), c.r, c.g, c.b), c.index)
            << "mode " << c.mode << " colour " << int(c.r) << "," << int(c.g) << "," << int(c.b) << " at " << x
            << "," << y;
  }
}

// Over one matrix cell the levels of a channel sum to its sub-level d: the
// matrix is a permutation, so exactly d mod n^2 positions round up.
TEST(DitherPixel, EachChannelAveragesToItsSubLevelOverOneCell) {
  // With v = 100 in mode 9, d is (81 * 100) >> 8 = 31, or 1 * 16 + 15. Fifteen positions of the
  // cell give level 2 and one gives level 1, which sums to 31 again.
  struct Case {
    short mode;
    int n;           // cell size
    unsigned scale;  // d = (scale * v) >> 8
  } cases[] = {{8, 2, 21}, {9, 4, 81}, {10, 8, 65}};
  for (const Case& c : cases) {
    ModeScope scope(c.mode);
    for (int channel = 0; channel < 3; ++channel) {
      for (unsigned v = 0; v < 256; ++v) {
        // The other channels at 1 keep the colour from being a grey.
        uint8_t rgb[3] = {1, 1, 1};
        rgb[channel] = uint8_t(v);
        // At 1 the three channels would be equal, and the colour would take the grey path whose
        // indices CubeLevels cannot read as channel levels.
        if (v == 1) continue;
        int sum = 0;
        for (int y = 0; y < c.n; ++y)
          for (int x = 0; x < c.n; ++x) {
            uint16_t index = DitherPixel(int16_t(x), int16_t(y), rgb[0], rgb[1], rgb[2]);
            if (c.mode == 10) {
              // In mode 10 the index is 4 * red + 2 * green + blue, so channel 0 is bit 2 and
              // channel 2 is bit 0.
              sum += (index >> (2 - channel)) & 1;
            } else {
              Levels l = CubeLevels(index);
              sum += channel == 0 ? l.r : channel == 1 ? l.g : l.b;
            }
          }
        EXPECT_EQ(unsigned(sum), (c.scale * v) >> 8) << "mode " << c.mode << " channel " << channel << " v " << v;
      }
    }
  }
}

// Equal channels are quantised to the 16 grey levels instead of the cube. For v = 128 in mode 9
// the sub-level is (241 * 128) >> 8 = 120, or 7 * 16 + 8, so half of the cell shows level 7 and
// the other half level 8.
TEST(DitherPixel, GreysAverageToTheirLevelOnTheGreyMap) {
  struct Case {
    short mode;
    int n;
    unsigned scale;  // sub-level (scale * v) >> 8, n^2 sub-levels per grey level
  } cases[] = {{9, 4, 241}, {8, 2, 61}};
  for (const Case& c : cases) {
    ModeScope scope(c.mode);
    for (unsigned v = 0; v < 256; ++v) {
      int sum = 0;
      for (int y = 0; y < c.n; ++y)
        for (int x = 0; x < c.n; ++x) {
          int level = GreyMapLevel(DitherPixel(int16_t(x), int16_t(y), uint8_t(v), uint8_t(v), uint8_t(v)));
          // Checked before adding, because a -1 from GreyMapLevel would otherwise just lower the
          // sum and hide which colour went wrong.
          ASSERT_GE(level, 0) << "a grey gave a coloured index, v " << v;
          sum += level;
        }
      EXPECT_EQ(unsigned(sum), (c.scale * v) >> 8) << "mode " << c.mode << " v " << v;
    }
  }
  // Other modes: black, grey 128, grey 192 and white of the cube-corner order.
  ModeScope scope(10);
  // Four greys leave three steps of 64 sub-levels. For v = 128 the sum is (193 * 128) >> 8 = 96,
  // or 64 + 32: half of the positions show grey 128 (index 8), half grey 192 (index 9).
  for (unsigned v = 0; v < 256; ++v) {
    int sum = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint16_t index = DitherPixel(int16_t(x), int16_t(y), uint8_t(v), uint8_t(v), uint8_t(v));
        // The indices do not rise with brightness, since white is 7 while the two greys are 8 and
        // 9. The value -100 is far outside the levels, so a stray index pulls the sum down
        // sharply.
        int level = index == 0 ? 0 : index == 8 ? 1 : index == 9 ? 2 : index == 7 ? 3 : -100;
        sum += level;
      }
    EXPECT_EQ(unsigned(sum), (193 * v) >> 8) << "v " << v;
  }
}

// The threshold of (x, y) is entry x * n + y, and green and blue are read one
// and two positions further along the diagonal.
TEST(DitherPixel, ThresholdsAreReadWithXFirstAndShiftedPerChannel) {
  // Mode 9 has the 4x4 matrix and the scale 81. Red 10 therefore gives (81 * 10) >> 8 = 3, and
  // green or blue 4 gives (81 * 4) >> 8 = 1. The unused channels stay 0 so that the colour is not
  // a grey.
  ModeScope scope(9);
  // Red sub-level 3: the positions of thresholds 0, 1 and 2 round up.
  auto red = [](int x, int y) { return CubeLevels(DitherPixel(int16_t(x), int16_t(y), 10, 0, 0)).r; };
  EXPECT_EQ(red(0, 0), 1);
  EXPECT_EQ(red(2, 2), 1);
  // Positions (2, 0) and (0, 2) differ, which fixes the order of the coordinates: with x and y
  // exchanged these two results would swap.
  EXPECT_EQ(red(2, 0), 1);
  EXPECT_EQ(red(0, 2), 0);
  EXPECT_EQ(red(1, 0), 0);
  // Green sub-level 1 rounds up where T4(x + 1, y + 1) is 0.
  auto green = [](int x, int y) { return CubeLevels(DitherPixel(int16_t(x), int16_t(y), 0, 4, 0)).g; };
  // Green at (3, 3) reads position (4, 4), which wraps to (0, 0), where the threshold is 0.
  EXPECT_EQ(green(3, 3), 1);
  EXPECT_EQ(green(0, 0), 0);
  auto blue = [](int x, int y) { return CubeLevels(DitherPixel(int16_t(x), int16_t(y), 0, 0, 4)).b; };
  // Blue is shifted by two, so (2, 2) is the position that wraps to (0, 0).
  EXPECT_EQ(blue(2, 2), 1);
  EXPECT_EQ(blue(0, 0), 0);
}

// The pure channels give 76, 150 and 27, which add up to 253 and not to the 255 of white. Grey
// levels of separate channels therefore cannot simply be added.
TEST(Dither, GreyLevelAndStepTables) {
  EXPECT_EQ(GreyLevel(255, 255, 255), 255);
  EXPECT_EQ(GreyLevel(255, 0, 0), 76);
  EXPECT_EQ(GreyLevel(0, 255, 0), 150);
  EXPECT_EQ(GreyLevel(0, 0, 255), 27);

  int16_t out[40];
  // Seven is spread over three steps as 2, 2 and 3, followed by a closing 0. The table thus takes
  // count + 1 entries, and the caller's buffer must have room for them.
  BuildStepTable(3, 7, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 0);
  struct Case {
    int16_t count, total;
  } cases[] = {{1, 1}, {1, 30}, {7, 3}, {10, 10}, {13, 29}, {32, 1}, {5, 0}};
  for (const Case& c : cases) {
    // A fill other than 0 shows that the closing 0 was really written and was not left from the
    // case before.
    std::memset(out, 0x55, sizeof out);
    BuildStepTable(c.count, c.total, out);
    int sum = 0;
    for (int k = 0; k < c.count; ++k) {
      // A step may differ from the exact quotient by less than 1. For 29 over 13 the steps are 2
      // or 3, and ten 2s with three 3s make 29.
      EXPECT_TRUE(out[k] == c.total / c.count || out[k] == (c.total + c.count - 1) / c.count) << c.count << "/" << c.total;
      sum += out[k];
    }
    EXPECT_EQ(sum, c.total);
    EXPECT_EQ(out[c.count], 0);
  }
}

// ---- Error diffusion ---------------------------------------------------------------

TEST(DiffuseErrorPixel, UniformGreysKeepTheirMeanAndExactColoursLeaveNoError) {
  ModeScope scope(10);
  constexpr int kW = 32;
  uint8_t row[(kW + 1) * 3];
  ClearErrorRow(row, kW + 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(DiffuseErrorPixel(row, int16_t(x), 128, 128, 128), 8);
  // Grey 128 is standard colour 8 exactly, so four lines of it must leave the row as cleared. An
  // error that appears here would tint flat areas.
  for (uint8_t e : row) EXPECT_EQ(e, 0);

  // The grey value of each standard index, used to average the output. Index 15 is white and takes
  // the last branch.
  auto kStandardGrey = [](uint8_t index) { return index == 0 ? 0 : index == 8 ? 128 : index == 7 ? 192 : 255; };
  struct Case {
    uint8_t v;
    uint8_t dark, light;  // the two indices that mix
  } cases[] = {{100, 0, 8}, {160, 8, 7}, {230, 7, 15}};
  for (const Case& c : cases) {
    // The error is kept in two places, the carries and the row buffer. Both must be cleared
    // between cases, or the first pixels would inherit error from another grey.
    ResetErrorCarries();
    ClearErrorRow(row, kW + 1);
    int total = 0, n = 0, dark = 0, light = 0;
    // The same row buffer serves all 32 lines and is not cleared between them, so the error one
    // line leaves is there for the next.
    for (int y = 0; y < kW; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t index = DiffuseErrorPixel(row, int16_t(x), c.v, c.v, c.v);
        // Only greys; where the carried error piles up a pixel may reach the
        // next grey up.
        ASSERT_TRUE(index == 0 || index == 8 || index == 7 || index == 15) << int(c.v) << " gave " << int(index);
        dark += index == c.dark;
        light += index == c.light;
        total += kStandardGrey(index);
        ++n;
      }
    EXPECT_GT(dark, 0);
    EXPECT_GT(light, 0);
    // Of the 1024 pixels at most 32 may fall outside the two expected greys. For v = 100 the share
    // of grey 128 should be near 100 / 128, about 800 pixels.
    EXPECT_GE(dark + light, n - n / 32) << int(c.v);
    EXPECT_NEAR(double(total) / n, c.v, 4.0) << int(c.v);
  }
}

// ---- The bitmap converter ----------------------------------------------------------

TEST(DitherBitmap, TwentyFourBitPixelsTakeDitherPixelAtTheirTargetPosition) {
  // The odd width makes the last pixel of a 4-bit target row stand alone in its byte. The factors
  // keep the channels within a byte: 8 * 29 = 232 and 4 * 60 = 240.
  Rows src(24, 9, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) src.Set(x, y, RGB(x * 29, y * 60, 100 + x * 7));
  for (short mode : {8, 9, 10}) {
    // Layout 1 matters for the 4-bit target: with layout 2 it would diffuse the error, and its
    // pixels could not be compared with DitherPixel.
    ModeScope scope(mode, 1);
    for (int depth : {4, 8}) {
      // The cube modes give indices up to 225, which do not fit a nibble, so they run with the
      // 8-bit target alone.
      if (depth == 4 && mode != 10) continue;
      Rows dst(depth, 9, 5);
      ASSERT_EQ(Dither(src, {}, dst), 1);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
          EXPECT_EQ(dst.Get(x, y), DitherPixel(int16_t(x), int16_t(y), uint8_t(x * 29), uint8_t(y * 60),
                                               uint8_t(100 + x * 7)))
              << "mode " << mode << " depth " << depth << " at " << x << "," << y;
    }
  }
}

// Table sources look their pixels up in a block per colour, indexed by the
// target position modulo the cell (4 for 8-bit targets, 8 for 4-bit ones).
TEST(DitherBitmap, TableSourcesUseTheBlockOfTheirColourAtTheTargetPosition) {
  // The table mixes two uneven colours, a grey and an exact cube colour, so both the grey path and
  // the cube path are looked up.
  std::vector<uint8_t> table = Table({RGB(10, 20, 30), RGB(200, 100, 0), RGB(90, 90, 90), RGB(255, 0, 0)});
  for (int depth : {1, 4, 8}) {
    // At 12 by 10 the picture is larger than the 8x8 cell in both directions, so the lookup has to
    // wrap inside it.
    Rows src(depth, 12, 10);
    int colours = depth == 1 ? 2 : 4;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) src.Set(x, y, unsigned(x + 3 * y) % colours);
    struct Target {
      short mode;
      int depth, cell;
    } targets[] = {{9, 8, 4}, {8, 8, 4}, {10, 4, 8}};
    for (const Target& t : targets) {
      ModeScope scope(t.mode, 1);
      Rows dst(t.depth, 12, 10);
      ASSERT_EQ(Dither(src, table, dst), 1);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
          // The pattern repeats the one given to Set above. Entries are stored blue first, hence
          // red is e[2].
          const uint8_t* e = &table[4 * ((x + 3 * y) % colours)];
          EXPECT_EQ(dst.Get(x, y), DitherPixel(int16_t(x % t.cell), int16_t(y % t.cell), e[2], e[1], e[0]))
              << "source depth " << depth << " mode " << t.mode << " at " << x << "," << y;
        }
    }
  }
}

TEST(DitherBitmap, StandardOrderTargetsDiffuseTheError) {
  // Mode 10 with layout 2 and a 4-bit target selects error diffusion. One scope serves the four
  // depths because the exact colours used there leave no carry behind.
  ModeScope scope(10, 2);
  for (int depth : {1, 4, 8, 24}) {
    Rows src(depth, 7, 6);
    std::vector<uint8_t> table = Table({RGB(128, 128, 128), RGB(255, 255, 255)});
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x) src.Set(x, y, depth == 24 ? RGB(128, 128, 128) : 0);
    // One white pixel among grey 128 in the last column of the last row. Neither colour has an
    // error, so it must stay white and must not change its neighbours.
    src.Set(6, 5, depth == 24 ? RGB(255, 255, 255) : 1);
    Rows dst(4, 7, 6);
    ASSERT_EQ(Dither(src, table, dst), 1);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 7; ++x) EXPECT_EQ(dst.Get(x, y), x == 6 && y == 5 ? 15u : 8u) << depth;
  }
  // A mid grey mixes black and dark grey.
  Rows src(24, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) src.Set(x, y, RGB(100, 100, 100));
  Rows dst(4, 16, 16);
  ASSERT_EQ(Dither(src, {}, dst), 1);
  int black = 0, grey = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      black += dst.Get(x, y) == 0;
      grey += dst.Get(x, y) == 8;
    }
  EXPECT_GT(black, 0);
  // Grey 100 lies at 100 / 128 of the way from black to dark grey, so roughly 200 of the 256
  // pixels should be dark grey and 56 black. Up to 8 may reach the next grey.
  EXPECT_GT(grey, black);
  EXPECT_GE(black + grey, 256 - 8);
}

// With exact cube colours every position gives the same index, so the target
// shows which source pixel each target pixel took.
TEST(DitherBitmap, ScalingRepeatsOrDropsWholePixels) {
  ModeScope scope(9);
  std::vector<COLORREF> colours;
  // Channels that are multiples of 51 fall on cube levels without a remainder: (81 * 51) >> 8 = 16
  // is exactly level 1. Blue stays 0, so black is the one grey among them.
  for (int i = 0; i < 16; ++i) colours.push_back(RGB((i % 6) * 51, (i / 6) * 51, 0));
  std::vector<uint8_t> table = Table(colours);
  auto indexOf = [&](int i) { return unsigned(10 + 36 * (i % 6) + 6 * (i / 6)); };
  // Shrinking 7 to 3 takes steps of 2, 2 and 3 source pixels, hence the columns 0, 2, 4. Growing 3
  // to 7 repeats the pixels 2, 2 and 3 times by the same split. It is the split BuildStepTable
  // gives for 3 and 7.
  struct Case {
    int sw, sh, dw, dh;
    std::vector<int> columns, rows;  // source column and row of each target column and row
  } cases[] = {
      {8, 4, 4, 2, {0, 2, 4, 6}, {0, 2}},
      {4, 2, 8, 4, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 0, 1, 1}},
      {3, 3, 7, 3, {0, 0, 1, 1, 2, 2, 2}, {0, 1, 2}},
      {7, 7, 3, 3, {0, 2, 4}, {0, 2, 4}},
      {5, 2, 5, 5, {0, 1, 2, 3, 4}, {0, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Sources are at most 8 pixels wide, so the largest value is 7 + 8 = 15, the last of the 16
    // colours.
    Rows src(8, c.sw, c.sh);
    // Pixel value: column in the low bits, row above, both within the table.
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x) src.Set(x, y, unsigned(x + 8 * (y & 1)));
    Rows dst(8, c.dw, c.dh);
    ASSERT_EQ(Dither(src, table, dst), 1);
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x)
        EXPECT_EQ(dst.Get(x, y), indexOf(c.columns[x] + 8 * (c.rows[y] & 1)))
            << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << " at " << x << "," << y;
  }
}

TEST(DitherBitmap, ReadsTheSourceRectangleAndPacksNibblesHighFirst) {
  ModeScope scope(10, 1);
  // The eight cube corners in index order, so in layout 1 a pixel value and its target index are
  // the same number.
  std::vector<uint8_t> table = Table({RGB(0, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(0, 255, 255),
                                      RGB(255, 0, 0), RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)});
  Rows src(4, 9, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) src.Set(x, y, unsigned(x + y) % 8);
  Rows dst(4, 5, 2);
  std::memset(dst.bytes.data(), 0xEE, dst.bytes.size());
  // The rectangle starts at column 3, in the low nibble of a source byte, while the target starts
  // in a high nibble. The nibbles must therefore be repacked and cannot be copied as bytes.
  ASSERT_EQ(Dither(src, table, dst, 3, 1, 5, 2), 1);
  // Cube corners come out as themselves: index 4 red + 2 green + blue.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dst.Get(x, y), unsigned(x + 3 + y + 1) % 8) << x << "," << y;
  // Target pixels 0 and 1 come from source (3, 1) and (4, 1), whose values are 4 and 5, so the
  // first byte is 0x45.
  EXPECT_EQ(dst.Row(0)[0], uint8_t((4 << 4) | 5));
  // The low nibble after the last pixel of an odd row is left alone.
  EXPECT_EQ(dst.Row(0)[2] & 15, 0xE);
}

TEST(DitherBitmap, FailsWhenItsWorkMemoryCannotBeHad) {
  ModeScope scope(9);
  std::vector<uint8_t> table = Table({RGB(1, 2, 3)});
  Rows src(8, 16, 16), dst(8, 16, 16);
  // The block count before the call. It must be the same after the failed and after the successful
  // conversion, which shows that the work block is freed on both paths.
  unsigned live = KernelTestLiveGlobalBlocks();
  KernelTestFailAllocation(1);
  EXPECT_EQ(Dither(src, table, dst), 0);
  KernelTestFailAllocation(0);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), live);
  EXPECT_EQ(Dither(src, table, dst), 1);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), live);
  // Depths the converter does not read are refused.
  Rows src16(16, 4, 4);
  EXPECT_EQ(Dither(src16, table, dst), 0);
}

TEST(FillStandardColorTable, EachModeAndLayout) {
  uint8_t out[1024];
  // In the cube modes the table is 256 words with word i equal to i, 512 bytes in all. The byte
  // after it must keep the fill.
  for (int16_t mode : {8, 9}) {
    std::memset(out, 0xAB, sizeof out);
    FillStandardColorTable(out, mode);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(out[2 * i] | (out[2 * i + 1] << 8), i);
    EXPECT_EQ(out[512], 0xAB);
  }
  struct Entry {
    uint8_t r, g, b;
  };
  const Entry standard[16] = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},   {128, 128, 0},
                              {0, 0, 128},   {128, 0, 128},   {0, 128, 128}, {192, 192, 192},
                              {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                              {0, 0, 255},   {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
  // Ten entries are given and the other six are zero-initialised, so black is expected for entries
  // 10 to 15.
  const Entry corners[16] = {{0, 0, 0},     {0, 0, 255},     {0, 255, 0}, {0, 255, 255}, {255, 0, 0}, {255, 0, 255},
                             {255, 255, 0}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (uint8_t layout : {1, 2}) {
    for (int16_t mode : {10, 6, 0, 11}) {
      ModeScope scope(mode, layout);
      std::memset(out, 0xAB, sizeof out);
      FillStandardColorTable(out, mode);
      const Entry* want = layout == 1 ? corners : standard;
      for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(out[4 * i + 2], want[i].r) << "layout " << int(layout) << " entry " << i;
        EXPECT_EQ(out[4 * i + 1], want[i].g) << "layout " << int(layout) << " entry " << i;
        EXPECT_EQ(out[4 * i], want[i].b) << "layout " << int(layout) << " entry " << i;
        EXPECT_EQ(out[4 * i + 3], 0);
      }
      // Just 64 bytes are written in these modes. A caller with a 256-entry table has to clear the
      // rest itself.
      EXPECT_EQ(out[64], 0xAB);
    }
  }
}

// ---- Drawing DIBs by colour output mode --------------------------------------------

// A packed DIB built byte by byte.
struct PackedDib {
  std::vector<uint8_t> bytes;
  size_t bitsAt;
  Rows rows;
  // The pixels stay in rows and do not follow the table in bytes, because the drawing call takes
  // the header and the pixels as separate pointers.
  PackedDib(int bpp, int w, int h, const std::vector<COLORREF>& table) : rows(bpp, w, h) {
    bitsAt = 40 + 4 * table.size();
    bytes.assign(bitsAt, 0);
    BITMAPINFOHEADER hd{};
    hd.biSize = 40, hd.biWidth = w, hd.biHeight = h, hd.biPlanes = 1, hd.biBitCount = WORD(bpp);
    hd.biClrUsed = DWORD(table.size());
    WriteDibHeader(bytes.data(), hd);
    std::vector<uint8_t> t = Table(table);
    // Table returns 256 entries, but the copy is limited to the given colours, matching the count
    // in biClrUsed and the size of bytes.
    std::memcpy(bytes.data() + 40, t.data(), 4 * table.size());
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
};

struct Canvas24 {
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
  Canvas24() {
    dc = CreateCompatibleDC(HDC());
    // Created with 24 bits whatever the screen has, so that GetPixel returns the drawn colours
    // unrounded.
    bm = CreateBitmap(16, 16, 1, 24, nullptr);
    old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, 16, 16, WHITENESS);
  }
  ~Canvas24() {
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected
    // into a device context.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

int Draw(Canvas24& c, const PackedDib& d, int w, int h, UINT usage = DIB_RGB_COLORS) {
  return StretchDibForOutput(c.dc, 0, 0, w, h, 0, 0, d.rows.w, d.rows.h, d.rows.bytes.data(), d.Info(), usage,
                             SRCCOPY);
}

TEST(StretchDibForOutput, SixteenColourModeDrawsTheDitheredCopy) {
  PackedDib dib(24, 8, 8, {});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) dib.rows.Set(x, y, RGB(100, 100, 100));
  {
    // Mode 11 is the control case: the same DIB arrives with its own grey, undithered.
    ModeScope scope(11);
    Canvas24 c;
    EXPECT_NE(Draw(c, dib, 8, 8), 0);
    EXPECT_EQ(c.At(3, 3), RGB(100, 100, 100));
  }
  ModeScope scope(10, 2);
  Canvas24 c;
  EXPECT_EQ(Draw(c, dib, 16, 16), 1);
  int black = 0, grey = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      COLORREF p = c.At(x, y);
      // Grey 192 is allowed too, because piled-up error can lift a pixel to the next grey.
      ASSERT_TRUE(p == RGB(0, 0, 0) || p == RGB(128, 128, 128) || p == RGB(192, 192, 192)) << x << "," << y;
      black += p == RGB(0, 0, 0);
      grey += p == RGB(128, 128, 128);
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(grey, 0);
}

TEST(StretchDibForOutput, CubeModesDrawPaletteIndicesOfTheDitheredCopy) {
  // A palette with the cube layout in the canvas, so the drawn indices show
  // as the cube's colours.
  std::vector<uint8_t> buf(4 + 256 * 4, 0);
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  // CreatePalette expects the version 0x300. Entries outside 10 to 225 stay black.
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 216; ++i) {
    PALETTEENTRY& e = lp->palPalEntry[10 + i];
    e.peRed = BYTE(51 * (i / 36)), e.peGreen = BYTE(51 * (i / 6 % 6)), e.peBlue = BYTE(51 * (i % 6));
  }
  HPALETTE pal = CreatePalette(lp);
  PackedDib dib(8, 4, 4, {RGB(25, 0, 0)});
  for (short mode : {8, 9}) {
    ModeScope scope(mode);
    Canvas24 c;
    HPALETTE oldPal = SelectPalette(c.dc, pal, FALSE);
    RealizePalette(c.dc);
    EXPECT_EQ(Draw(c, dib, 4, 4), 1);
    // (81 * 25) >> 8 = 7 of 16 sub-levels: seven cells of the 4x4 matrix red 51.
    int red = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        COLORREF p = c.At(x, y);
        ASSERT_TRUE(p == RGB(0, 0, 0) || p == RGB(51, 0, 0)) << "mode " << mode << " at " << x << "," << y;
        red += p == RGB(51, 0, 0);
      }
    // With a 2x2 matrix the count would be (21 * 25) >> 8 = 2 of 4 cells, so 8 of these 16 pixels
    // instead of 7.
    EXPECT_EQ(red, 7) << "mode " << mode;  // mode 8 too: bitmaps take the 4x4 matrix
    EXPECT_EQ(Render.colorMode, mode);
    // The palette has to leave the device context before DeleteObject below.
    SelectPalette(c.dc, oldPal, FALSE);
  }
  DeleteObject(pal);
}

TEST(StretchDibForOutput, GreyModesShowAChannelOrTheGreyLevel) {
  // The same colour once in the pixels and once in a table, so both ways of turning a DIB grey are
  // covered. Modes 3, 4 and 5 show red, green and blue; modes 0 and 2 show GreyLevel.
  PackedDib direct(24, 4, 4, {});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) direct.rows.Set(x, y, RGB(10, 200, 30));
  PackedDib indexed(4, 4, 4, {RGB(10, 200, 30), RGB(0, 0, 0)});
  struct Case {
    short mode;
    uint8_t grey;
  } cases[] = {{3, 10}, {4, 200}, {5, 30}, {0, GreyLevel(10, 200, 30)}, {2, GreyLevel(10, 200, 30)}};
  for (const Case& k : cases) {
    ModeScope scope(k.mode);
    for (const PackedDib* d : {&direct, &indexed}) {
      Canvas24 c;
      EXPECT_EQ(Draw(c, *d, 4, 4), 1);
      EXPECT_EQ(c.At(1, 2), RGB(k.grey, k.grey, k.grey)) << "mode " << k.mode << " depth " << d->rows.bpp;
    }
  }
  // The caller's colour table is left as it was.
  EXPECT_EQ(indexed.bytes[40 + 1], 200);
}

TEST(StretchDibForOutput, FallsBackToThePlainDrawing) {
  PackedDib dib(24, 4, 4, {});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) dib.rows.Set(x, y, RGB(100, 50, 20));
  unsigned live = KernelTestLiveGlobalBlocks();
  for (short mode : {10, 4}) {
    ModeScope scope(mode);
    Canvas24 c;
    // The conversion's first allocation fails, so the source has to be drawn undithered in its own
    // colours instead of not at all.
    KernelTestFailAllocation(1);
    EXPECT_NE(Draw(c, dib, 4, 4), 0);
    KernelTestFailAllocation(0);
    EXPECT_EQ(c.At(2, 2), RGB(100, 50, 20)) << "mode " << mode;
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), live);
  }
  // One-bit bitmaps are never converted: in grey mode 3 their red would show.
  PackedDib mono(1, 8, 2, {RGB(0, 200, 0), RGB(255, 0, 0)});
  ModeScope scope(3);
  Canvas24 c;
  EXPECT_NE(Draw(c, mono, 8, 2), 0);
  // Pixel value 0 is the green entry. Its red is 0, so a conversion would have made this pixel
  // black.
  EXPECT_EQ(c.At(0, 0), RGB(0, 200, 0));
}

}  // namespace
