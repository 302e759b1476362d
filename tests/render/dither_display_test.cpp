// DitherDIBToDisplay: the header and table of the new picture per colour
// mode, the source size for width and height 0, the scaled pixels, colour
// tables of 0 colours used, damaged sources and failures without leaks.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>
#include <vector>

#include "model/colormodel.h"
#include "render/dither.h"
#include "render/renderstate.h"

namespace {

uint32_t Rd32(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)) | (uint32_t(p[3]) << 24); }
uint16_t Rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// A packed 8-bit DIB in a global block: pixel (x, y) of the bottom-up rows is
// (x + y) mod `distinct`, the table holds `tableEntries` cube colours and the
// header says `clrUsed`.
HGLOBAL MakeDib(int w, int h, uint32_t clrUsed, int tableEntries, int distinct, DWORD extraBytes = 0) {
  int rowBytes = (w + 3) & ~3;
  DWORD size = DWORD(40 + 4 * tableEntries + rowBytes * h) + extraBytes;
  HGLOBAL mem = GlobalAlloc(GHND, size);
  auto* p = static_cast<uint8_t*>(GlobalLock(mem));
  BITMAPINFOHEADER hd{};
  hd.biSize = 40, hd.biWidth = w, hd.biHeight = h, hd.biPlanes = 1, hd.biBitCount = 8, hd.biClrUsed = clrUsed;
  WriteDibHeader(p, hd);
  for (int i = 0; i < tableEntries; ++i) {
    uint8_t* e = p + 40 + 4 * i;
    e[2] = uint8_t(51 * (i % 6)), e[1] = uint8_t(51 * (i / 6 % 6)), e[0] = uint8_t(51 * (i / 36 % 6));
  }
  uint8_t* bits = p + 40 + 4 * tableEntries;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bits[y * rowBytes + x] = uint8_t((x + y) % distinct);
  GlobalUnlock(mem);
  return mem;
}

// The cube index of table colour i of MakeDib.
unsigned CubeIndex(unsigned i) { return 10 + 36 * (i % 6) + 6 * (i / 6 % 6) + i / 36 % 6; }

struct Picture {
  HGLOBAL mem;
  uint8_t* p;
  explicit Picture(HGLOBAL m) : mem(m), p(m ? static_cast<uint8_t*>(GlobalLock(m)) : nullptr) {}
  ~Picture() {
    if (mem) {
      GlobalUnlock(mem);
      GlobalFree(mem);
    }
  }
};

TEST(DitherDIBToDisplay, HeaderAndTablePerMode) {
  HGLOBAL src = MakeDib(10, 6, 0, 256, 50);
  short rendererMode = Render.colorMode;
  Render.colorMode = 7;
  struct Case {
    int16_t mode;
    int bpp;
    uint32_t colours, tableBytes;
  } cases[] = {{6, 4, 16, 64}, {10, 4, 16, 64}, {8, 8, 256, 512}, {9, 8, 256, 512}, {11, 8, 256, 1024},
               {0, 8, 256, 1024}};
  for (const Case& c : cases) {
    for (int16_t w : {0, 13}) {
      int16_t h = w ? 3 : 0;
      Picture out(DitherDIBToDisplay(src, w, h, c.mode));
      ASSERT_TRUE(out.p) << c.mode;
      int32_t width = w ? w : 10, height = h ? h : 6;
      uint32_t rowBytes = ((c.bpp * width + 31) / 32) * 4;
      EXPECT_EQ(GlobalSize(out.mem), rowBytes * height + c.tableBytes + 41) << c.mode;
      const uint8_t* p = out.p;
      EXPECT_EQ(Rd32(p), 40u);
      EXPECT_EQ(int32_t(Rd32(p + 4)), width);
      EXPECT_EQ(int32_t(Rd32(p + 8)), height);
      EXPECT_EQ(Rd16(p + 12), 1);
      EXPECT_EQ(Rd16(p + 14), c.bpp);
      EXPECT_EQ(Rd32(p + 16), 0u);
      EXPECT_EQ(Rd32(p + 20), rowBytes * height);
      EXPECT_EQ(Rd32(p + 24), 0u);
      EXPECT_EQ(Rd32(p + 28), 0u);
      EXPECT_EQ(Rd32(p + 32), c.colours);
      EXPECT_EQ(Rd32(p + 36), c.colours);
      if (c.mode == 8 || c.mode == 9) {
        for (int i = 0; i < 256; ++i) ASSERT_EQ(Rd16(p + 40 + 2 * i), i) << c.mode;
      } else {
        // The 16 standard colours in the display order: entry 9 red, 12 blue.
        EXPECT_EQ(Rd32(p + 40 + 4 * 9), 0x00FF0000u) << c.mode;
        EXPECT_EQ(Rd32(p + 40 + 4 * 12), 0x000000FFu) << c.mode;
        EXPECT_EQ(Rd32(p + 40 + 4 * 7), 0x00C0C0C0u) << c.mode;
        for (uint32_t i = 64; i < c.tableBytes; ++i) ASSERT_EQ(p[40 + i], 0) << c.mode;
      }
    }
  }
  // The caller's mode is back afterwards.
  EXPECT_EQ(Render.colorMode, 7);
  Render.colorMode = rendererMode;
  GlobalFree(src);
}

// In the cube modes exact cube colours keep their index wherever they land,
// so the target shows the source pixel each target pixel took. A table of 0
// colours used is a full table: the rows start after 256 entries.
TEST(DitherDIBToDisplay, ScalesThePictureAndReadsAFullTableWhenColoursUsedIsZero) {
  struct Case {
    uint32_t clrUsed;
    int tableEntries;
  } cases[] = {{0, 256}, {40, 40}};
  for (const Case& k : cases) {
    HGLOBAL src = MakeDib(6, 4, k.clrUsed, k.tableEntries, 36);
    for (int16_t mode : {8, 9}) {
      Picture out(DitherDIBToDisplay(src, 12, 2, mode));
      ASSERT_TRUE(out.p);
      const uint8_t* bits = out.p + 40 + 512;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 12; ++x)
          EXPECT_EQ(bits[y * 12 + x], CubeIndex(unsigned(x / 2 + 2 * y) % 36))
              << "colours used " << k.clrUsed << " mode " << mode << " at " << x << "," << y;
    }
    GlobalFree(src);
  }
}

// Pixel values past a short table read as black, never outside the block.
TEST(DitherDIBToDisplay, PixelsPastAShortTableAreBlack) {
  HGLOBAL src = MakeDib(8, 2, 4, 4, 8);
  Picture out(DitherDIBToDisplay(src, 0, 0, 9));
  ASSERT_TRUE(out.p);
  const uint8_t* bits = out.p + 40 + 512;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned v = unsigned(x + y) % 8;
      EXPECT_EQ(bits[y * 8 + x], v < 4 ? CubeIndex(v) : 10u) << x << "," << y;
    }
  GlobalFree(src);
}

TEST(DitherDIBToDisplay, SixteenColourPicturesUseTheStandardColours) {
  HGLOBAL src = MakeDib(4, 2, 6, 6, 1);  // every pixel 0: black
  Picture out(DitherDIBToDisplay(src, 0, 0, 10));
  ASSERT_TRUE(out.p);
  const uint8_t* bits = out.p + 40 + 64;
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[1], 0);
  GlobalFree(src);

  // Pure red pixels (table entry 5) are standard colour 9 with no error.
  HGLOBAL red = MakeDib(4, 2, 6, 6, 1);
  auto* p = static_cast<uint8_t*>(GlobalLock(red));
  for (int i = 0; i < 8; ++i) p[40 + 24 + i] = 5;
  GlobalUnlock(red);
  Picture r(DitherDIBToDisplay(red, 0, 0, 6));
  ASSERT_TRUE(r.p);
  EXPECT_EQ(r.p[40 + 64], 0x99);
  EXPECT_EQ(r.p[40 + 64 + 1], 0x99);
  GlobalFree(red);
}

TEST(DitherDIBToDisplay, RefusesWhatItCannotReadAndFailsWithoutLeaks) {
  unsigned live = KernelTestLiveGlobalBlocks();
  // No block, a freed block.
  EXPECT_FALSE(DitherDIBToDisplay(HGLOBAL(), 0, 0, 9));
  HGLOBAL gone = MakeDib(4, 4, 0, 256, 4);
  GlobalFree(gone);
  EXPECT_FALSE(DitherDIBToDisplay(gone, 0, 0, 9));

  // A block too short for its header's rows, a zero width, a compressed one.
  HGLOBAL src = MakeDib(16, 16, 0, 256, 7);
  auto* p = static_cast<uint8_t*>(GlobalLock(src));
  BITMAPINFOHEADER hd = ReadDibHeader(p);
  hd.biHeight = 17;
  WriteDibHeader(p, hd);
  EXPECT_FALSE(DitherDIBToDisplay(src, 0, 0, 9));
  hd.biHeight = 16, hd.biWidth = 0;
  WriteDibHeader(p, hd);
  EXPECT_FALSE(DitherDIBToDisplay(src, 0, 0, 9));
  hd.biWidth = 16, hd.biCompression = BI_RLE8;
  WriteDibHeader(p, hd);
  EXPECT_FALSE(DitherDIBToDisplay(src, 0, 0, 9));
  hd.biCompression = BI_RGB;
  WriteDibHeader(p, hd);
  GlobalUnlock(src);

  // The new block's allocation, and the converter's work block.
  for (unsigned nth : {1u, 2u}) {
    KernelTestFailAllocation(nth);
    EXPECT_FALSE(DitherDIBToDisplay(src, 20, 20, 9)) << nth;
    KernelTestFailAllocation(0);
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), live + 1) << nth;
    EXPECT_EQ(GlobalFlags(src) & GMEM_LOCKCOUNT, 0u) << nth;
  }
  HGLOBAL ok = DitherDIBToDisplay(src, 20, 20, 9);
  EXPECT_TRUE(ok);
  GlobalFree(ok);
  GlobalFree(src);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), live);
}

}  // namespace
