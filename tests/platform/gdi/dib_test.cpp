// DIBs: drawing 1, 4, 8 and 24-bit DIBs with both header kinds and both
// colour usages, reading bitmaps back with GetDIBits, and the BMP writer
// checked with ImageMagick when it is installed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas.h"

namespace {

// A packed DIB built byte by byte in the documented layout.
struct Dib {
  // Header, colour table and pixel rows in one run, which is also the packed form that
  // CreateDIBPatternBrush takes.
  std::vector<BYTE> bytes;
  // Where the pixel rows begin, just past the colour table.
  size_t bitsOffset = 0;
  // Bytes from one row to the next, padding included.
  int rowBytes = 0;

  // The table sets the number of colours and is empty for 24 bits. With palIndices its values are
  // palette indices, not colours.
  Dib(int w, int h, int bpp, std::vector<COLORREF> table, bool core = false, bool palIndices = false) {
    if (core && bpp <= 8) table.resize(size_t(1) << bpp, 0);  // core tables are always full
    // A core header has 12 bytes and 3-byte colours, the other 40 bytes and 4-byte colours.
    // Palette indices take 2 bytes with either.
    size_t header = core ? 12 : 40, entry = palIndices ? 2 : core ? 3 : 4;
    // Rows are padded to 4 bytes: 6 pixels of 4 bits are 24 bits and take 4 bytes, 6 of 24 bits
    // are 144 bits and take 20.
    rowBytes = ((w * bpp + 31) / 32) * 4;
    bitsOffset = header + entry * table.size();
    bytes.assign(bitsOffset + static_cast<size_t>(rowBytes) * h, 0);
    // The fields are little-endian; w32 writes its low half first for the same reason.
    auto w16 = [&](size_t at, unsigned v) { bytes[at] = BYTE(v), bytes[at + 1] = BYTE(v >> 8); };
    auto w32 = [&](size_t at, unsigned v) { w16(at, v & 0xFFFF), w16(at + 2, v >> 16); };
    w32(0, static_cast<unsigned>(header));
    if (core) {
      // Core headers keep width and height in 16 bits and have no field for the number of colours,
      // which is why the table was filled up above.
      w16(4, w), w16(6, h), w16(8, 1), w16(10, bpp);
    } else {
      // Offset 32 holds the number of colours used, so a short table is allowed. The compression
      // field at 16 stays 0, meaning uncompressed.
      w32(4, w), w32(8, h), w16(12, 1), w16(14, bpp), w32(32, static_cast<unsigned>(table.size()));
    }
    for (size_t i = 0; i < table.size(); ++i) {
      size_t at = header + entry * i;
      if (palIndices) {
        w16(at, table[i]);
      } else {
        // Colours are stored blue first, the reverse of a COLORREF. In a 4-byte entry the last
        // byte stays 0.
        bytes[at] = GetBValue(table[i]), bytes[at + 1] = GetGValue(table[i]), bytes[at + 2] = GetRValue(table[i]);
      }
    }
  }
  // Sets pixel (x, y), y from the top, to a table index or a 24-bit colour.
  void Set(int x, int y, int bpp, int h, uint32_t v) {
    // Rows are stored from the bottom up: with h = 4, y = 0 is the fourth row in memory.
    BYTE* row = bytes.data() + bitsOffset + static_cast<size_t>(rowBytes) * (h - 1 - y);
    switch (bpp) {
      // The leftmost pixel is the highest bit: x = 5 sets 0x04. The 1 and 4-bit cases only add
      // bits, so each pixel is to be set once, on the zeros the constructor left.
      case 1: if (v) row[x / 8] |= BYTE(0x80 >> (x % 8)); break;
      // Even columns use the high half of the byte.
      case 4: row[x / 2] |= BYTE(v << (x % 2 ? 0 : 4)); break;
      case 8: row[x] = BYTE(v); break;
      default: row[x * 3] = GetBValue(v), row[x * 3 + 1] = GetGValue(v), row[x * 3 + 2] = GetRValue(v);
    }
  }
  // Points into bytes, so it holds only as long as the Dib lives and its vector is not resized.
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
  const BYTE* Bits() const { return bytes.data() + bitsOffset; }
};

const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 128, 0), kWhite = RGB(255, 255, 255);

TEST(Dibs, EveryDepthAndHeaderDrawsItsPixelsTopRowFirst) {
  struct Case {
    int bpp;
    bool core;
  } cases[] = {{1, false}, {4, false}, {8, false}, {24, false}, {1, true}, {4, true}, {8, true}, {24, true}};
  for (const Case& c : cases) {
    std::vector<COLORREF> table;
    if (c.bpp <= 8) table = {kWhite, kRed, kBlue, kGreen};
    // One bit can only select entries 0 and 1.
    if (c.bpp == 1) table.resize(2);
    Dib dib(6, 4, c.bpp, table, c.core);
    const COLORREF colours[4] = {kWhite, kRed, kBlue, kGreen};
    auto value = [&](int i) -> uint32_t { return c.bpp == 24 ? colours[i] : static_cast<uint32_t>(i); };
    // Zeroed bytes are index 0, white, where there is a table, but black at 24 bits, so that
    // background is painted first.
    if (c.bpp == 24)
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) dib.Set(x, y, 24, 4, kWhite);
    dib.Set(0, 0, c.bpp, 4, value(1));           // top-left
    dib.Set(5, 3, c.bpp, 4, value(c.bpp == 1 ? 1 : 2));  // bottom-right
    Canvas cv(16, 16);
    // Drawn at (2, 3), so the DIB's corners land on (2, 3) and (7, 6). The result is the number of
    // scan lines, 4.
    EXPECT_EQ(StretchDIBits(cv.dc, 2, 3, 6, 4, 0, 0, 6, 4, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 4)
        << c.bpp << c.core;
    EXPECT_EQ(cv.At(2, 3), kRed) << c.bpp << c.core;
    EXPECT_EQ(cv.At(7, 6), c.bpp == 1 ? kRed : kBlue) << c.bpp << c.core;
    EXPECT_EQ(cv.At(3, 3), kWhite);
    // Nothing but the two corners may differ from white, which would reveal rows read with the
    // wrong padding.
    EXPECT_EQ(cv.CountInk(), 2);
  }
}

TEST(Dibs, StretchAndSourceRectangleCountFromTheBottomLeft) {
  Dib dib(4, 4, 8, {kWhite, kRed});
  dib.Set(0, 3, 8, 4, 1);  // bottom-left pixel
  Canvas cv(16, 16);
  StretchDIBits(cv.dc, 0, 0, 8, 8, 0, 0, 2, 2, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
  // Source (0, 0, 2, 2) is the bottom-left quarter, enlarged four times.
  EXPECT_EQ(cv.Count([](COLORREF c) { return c == kRed; }), 16);
  // Each source pixel becomes a 4 x 4 block. The red one is at the lower left of the quarter, so
  // it covers rows 4 to 7 and leaves row 3 white.
  EXPECT_EQ(cv.At(0, 7), kRed);
  EXPECT_EQ(cv.At(0, 3), kWhite);
}

// The operation is ~(d ^ s), which undoes itself when the same source is used again. For d = 3 and
// s = 77 it gives 177, then 3.
TEST(Dibs, DsxnDrawnTwiceRestores) {
  Dib dib(8, 8, 24, {});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) dib.Set(x, y, 24, 8, RGB(x * 30, y * 30, 77));
  Canvas cv(16, 16);
  SetPixel(cv.dc, 3, 3, RGB(1, 2, 3));
  std::vector<BYTE> before = cv.Snapshot();
  StretchDIBits(cv.dc, 0, 0, 16, 16, 0, 0, 8, 8, dib.Bits(), dib.Info(), DIB_RGB_COLORS, 0x00990066);
  // Without this check, a call that drew nothing would pass the one after it.
  EXPECT_TRUE(cv.Snapshot() != before);
  StretchDIBits(cv.dc, 0, 0, 16, 16, 0, 0, 8, 8, dib.Bits(), dib.Info(), DIB_RGB_COLORS, 0x00990066);
  EXPECT_TRUE(cv.Snapshot() == before);
}

TEST(Dibs, PaletteIndicesGoThroughTheDcsPalette) {
  // LOGPALETTE has room for one entry, so a second one is added behind it.
  BYTE buf[sizeof(LOGPALETTE) + sizeof(PALETTEENTRY)];
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf);
  lp->palVersion = 0x300;
  lp->palNumEntries = 2;
  lp->palPalEntry[0] = {0, 0, 0, 0};
  lp->palPalEntry[1] = {11, 22, 33, 0};
  HPALETTE pal = CreatePalette(lp);
  // The table holds the indices 0 and 1 into the DC's palette, so pixel value 1 leads through
  // table entry 1 to palette entry 1.
  Dib dib(2, 1, 8, {0, 1}, false, true);
  dib.Set(1, 0, 8, 1, 1);
  Canvas cv(4, 4);
  SelectPalette(cv.dc, pal, FALSE);
  StretchDIBits(cv.dc, 0, 0, 2, 1, 0, 0, 2, 1, dib.Bits(), dib.Info(), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(cv.At(1, 0), RGB(11, 22, 33));
  EXPECT_EQ(cv.At(0, 0), RGB(0, 0, 0));
  // A DIB pattern brush with palette indices resolves at draw time.
  Dib pat(8, 8, 8, {0, 1}, false, true);
  for (int x = 0; x < 8; ++x) pat.Set(x, 0, 8, 8, 1);  // top row index 1
  // The brush is made from a global block holding the DIB in packed form, which Dib::bytes already
  // is.
  HGLOBAL packed = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(pat.bytes.size()));
  BYTE* p = static_cast<BYTE*>(GlobalLock(packed));
  std::memcpy(p, pat.bytes.data(), pat.bytes.size());
  GlobalUnlock(packed);
  {
    // The inner scope removes the brush from the DC before its block is freed and the palette is
    // taken out.
    Selected brush(cv.dc, CreateDIBPatternBrush(packed, DIB_PAL_COLORS));
    ASSERT_TRUE(brush.obj);
    PatBlt(cv.dc, 0, 0, 4, 4, PATCOPY);
    // The pattern starts at (0, 0), so its top row with index 1 falls on row 0, and row 1 shows
    // index 0, black.
    EXPECT_EQ(cv.At(2, 0), RGB(11, 22, 33));
    EXPECT_EQ(cv.At(2, 1), RGB(0, 0, 0));
  }
  GlobalFree(packed);
  SelectPalette(cv.dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteObject(pal);
}

TEST(Dibs, SetDIBitsToDeviceDrawsABandOfScanLines) {
  Dib dib(4, 8, 8, {kWhite, kRed});
  for (int x = 0; x < 4; ++x) dib.Set(x, 7, 8, 8, 1);  // the bottom row, scan line 0
  Canvas cv(16, 16);
  // Only scan lines 0 and 1 are in the buffer (the bottom two rows).
  const BYTE* band = dib.Bits() + dib.rowBytes * 0;
  EXPECT_EQ(SetDIBitsToDevice(cv.dc, 0, 0, 4, 8, 0, 0, 0, 2, band, dib.Info(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(cv.At(0, 7), kRed);
  EXPECT_EQ(cv.Count([](COLORREF c) { return c == kRed; }), 4);
}

// Reads the canvas's bitmap (selected out of its DC) at bpp bits with
// GetDIBits and draws the DIB back into out, a canvas of the same size;
// the lines GetDIBits gave.
int ReadBack(const Canvas& cv, int bpp, Canvas& out) {
  // Room for the header and the 256 colours of the largest table, whatever the depth.
  std::vector<BYTE> info(40 + 256 * 4, 0);
  // Only the header's size and, at offset 14, the bit count are set. The dimensions that
  // CreateDIBitmap reads below must have been written by GetDIBits.
  info[0] = 40;
  info[14] = static_cast<BYTE>(bpp);
  // Rows padded to 4 bytes, times the height: 41 pixels at 4 bits are 164 bits, so 24 bytes a row.
  std::vector<BYTE> bits(static_cast<size_t>((cv.w * bpp + 31) / 32 * 4 * cv.h), 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  const int lines = GetDIBits(cv.dc, cv.bm, 0, UINT(cv.h), bits.data(), bi, DIB_RGB_COLORS);
  HBITMAP copy = CreateDIBitmap(cv.dc, &bi->bmiHeader, CBM_INIT, bits.data(), bi, DIB_RGB_COLORS);
  HDC m = CreateCompatibleDC(HDC());
  HGDIOBJ old = SelectObject(m, copy);
  BitBlt(out.dc, 0, 0, out.w, out.h, m, 0, 0, SRCCOPY);
  SelectObject(m, old);
  DeleteDC(m);
  DeleteObject(copy);
  return lines;
}

TEST(Dibs, GetDIBitsFillsTheHeaderAndRoundTrips) {
  Canvas cv(5, 3);
  SetPixel(cv.dc, 0, 0, kRed);
  SetPixel(cv.dc, 4, 2, kBlue);
  std::vector<BYTE> info(40 + 256 * 4, 0);
  info[0] = 40;
  SelectObject(cv.dc, cv.old);  // GetDIBits wants the bitmap out of any DC
  // With no buffer for the bits, the call only fills in the header. The bit count was left 0, so
  // the 24 found below is the bitmap's own.
  ASSERT_NE(GetDIBits(cv.dc, cv.bm, 0, 3, nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS), 0);
  BITMAPINFOHEADER h;
  std::memcpy(&h, info.data(), sizeof h);
  EXPECT_EQ(h.biWidth, 5);
  EXPECT_EQ(h.biHeight, 3);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biSizeImage, 16u * 3);  // 15 bytes padded to 16
  for (int bpp : {1, 4, 8, 24}) {
    Canvas out(5, 3);
    ASSERT_EQ(ReadBack(cv, bpp, out), 3) << bpp;
    // At 1 bit, red and blue both come back as black; only white is kept.
    EXPECT_EQ(out.At(0, 0), bpp == 1 ? RGB(0, 0, 0) : kRed) << bpp;
    EXPECT_EQ(out.At(4, 2), bpp == 1 ? RGB(0, 0, 0) : kBlue) << bpp;
    EXPECT_EQ(out.At(2, 1), kWhite) << bpp;
  }
  // Puts the canvas as it was: its bitmap in the DC and the initial one in old, which the
  // destructor selects again.
  cv.old = SelectObject(cv.dc, cv.bm);
}

// Rows of long runs, single pixels and alternation come back pixel for
// pixel at every depth (1 bit keeps white and makes the rest black).
TEST(Dibs, GetDIBitsKeepsRunsOfEveryLength) {
  // Not a multiple of 8, so at 1 and 4 bits each row ends in a partly used byte.
  constexpr int kWidth = 41;
  // Row 0 is white to 2, red from 3 to 16, a single blue pixel at 17, white to 28 and blue to the
  // end. Row 1 changes colour at every pixel.
  auto expected = [](int x, int y) {
    if (y == 1) return x % 2 ? kRed : kWhite;
    if (x >= 3 && x < 17) return kRed;
    if (x == 17 || x >= 29) return kBlue;
    return kWhite;
  };
  Canvas cv(kWidth, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < kWidth; ++x) SetPixel(cv.dc, x, y, expected(x, y));
  // As above, GetDIBits needs the bitmap out of the DC; it goes back after the loop.
  SelectObject(cv.dc, cv.old);
  for (int bpp : {1, 4, 8, 24}) {
    Canvas out(kWidth, 2);
    ASSERT_EQ(ReadBack(cv, bpp, out), 2) << bpp;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < kWidth; ++x) {
        COLORREF want = expected(x, y);
        if (bpp == 1 && want != kWhite) want = RGB(0, 0, 0);
        EXPECT_EQ(out.At(x, y), want) << bpp << " bits at " << x << "," << y;
      }
  }
  cv.old = SelectObject(cv.dc, cv.bm);
}

TEST(Dibs, MalformedHeadersAreRefused) {
  Dib dib(4, 4, 8, {kWhite});
  Canvas cv(8, 8);
  // Each attempt spoils one field in a fresh copy of the header. The bits still come from the good
  // DIB, so the header alone can cause the refusal.
  std::vector<BYTE> bad = dib.bytes;
  bad[14] = 7;  // bit count 7
  EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 4, 4, 0, 0, 4, 4, dib.Bits(), reinterpret_cast<BITMAPINFO*>(bad.data()),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  bad = dib.bytes;
  // Offset 16 is the compression field.
  bad[16] = BI_RLE8;
  EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 4, 4, 0, 0, 4, 4, dib.Bits(), reinterpret_cast<BITMAPINFO*>(bad.data()),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  bad = dib.bytes;
  bad[0] = 20;  // neither header size
  EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 4, 4, 0, 0, 4, 4, dib.Bits(), reinterpret_cast<BITMAPINFO*>(bad.data()),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  // A refused call must also leave the canvas untouched, not just return 0.
  EXPECT_EQ(cv.CountInk(), 0);
}

// A global block holding bytes, locked; freed at the end of the scope.
struct Block {
  HGLOBAL handle;
  // Valid while the block is locked, which is until the destructor runs.
  BYTE* p;
  // The block has exactly the size of the data, with no spare bytes asked for, so that one byte
  // too few really is too few.
  explicit Block(const std::vector<BYTE>& bytes) : handle(GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()))) {
    p = static_cast<BYTE*>(GlobalLock(handle));
    std::memcpy(p, bytes.data(), bytes.size());
  }
  ~Block() {
    GlobalUnlock(handle);
    GlobalFree(handle);
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(p); }
};

// Every DIB call given a block reads only inside it: a header whose colour
// table or bits pass the end of its block is refused, whoever calls. Under
// the address sanitizer a read past the end would also stop the test.
TEST(Dibs, EveryCallKeepsItsReadsInsideTheBlockItWasGiven) {
  Dib good(4, 4, 8, {kWhite, kRed});
  // A header of an 8-bit DIB claiming 0x40000000 colours in a 44-byte block.
  std::vector<BYTE> hugeTable(good.bytes.begin(), good.bytes.begin() + 44);
  // The number of colours, little-endian. At 4 bytes each the table would take 0x100000000 bytes,
  // which wraps to 0 in 32 bits, so a size check done in 32 bits would let it pass.
  hugeTable[32] = 0, hugeTable[33] = 0, hugeTable[34] = 0, hugeTable[35] = 0x40;
  // The packed DIB without its last byte: 63 of 64 bytes.
  std::vector<BYTE> packedShortBits(good.bytes.begin(), good.bytes.end() - 1);
  std::vector<BYTE> bits(good.bytes.begin() + long(good.bitsOffset), good.bytes.end());
  std::vector<BYTE> shortBits(bits.begin(), bits.end() - 1);
  using Call = int (*)(const BITMAPINFO*, const void*, const std::vector<BYTE>&);
  // Each call is wrapped to answer 4 for a DIB it accepted and 0 for one it refused. Header and
  // bits come as separate pointers; only the pattern brush uses the packed bytes instead.
  struct Entry {
    const char* name;
    Call call;
  } entries[] = {
      {"StretchDIBits",
       [](const BITMAPINFO* info, const void* b, const std::vector<BYTE>&) {
         Canvas cv(8, 8);
         return StretchDIBits(cv.dc, 0, 0, 4, 4, 0, 0, 4, 4, b, info, DIB_RGB_COLORS, SRCCOPY);
       }},
      {"SetDIBitsToDevice",
       [](const BITMAPINFO* info, const void* b, const std::vector<BYTE>&) {
         Canvas cv(8, 8);
         return SetDIBitsToDevice(cv.dc, 0, 0, 4, 4, 0, 0, 0, 4, b, info, DIB_RGB_COLORS);
       }},
      {"SetDIBits",
       [](const BITMAPINFO* info, const void* b, const std::vector<BYTE>&) {
         Canvas cv(8, 8);
         HBITMAP bm = CreateCompatibleBitmap(cv.dc, 4, 4);
         int n = SetDIBits(cv.dc, bm, 0, 4, b, info, DIB_RGB_COLORS);
         DeleteObject(bm);
         return n;
       }},
      {"CreateDIBitmap",
       [](const BITMAPINFO* info, const void* b, const std::vector<BYTE>&) {
         Canvas cv(8, 8);
         HBITMAP bm = CreateDIBitmap(cv.dc, &info->bmiHeader, CBM_INIT, b, info, DIB_RGB_COLORS);
         BITMAP got{};
         GetObject(bm, sizeof got, &got);
         // Stays invalid if no bitmap was made, so that counts as a refusal. A bitmap is judged by
         // its top-left pixel, since a handle alone does not show that the bits were read.
         COLORREF corner = CLR_INVALID;
         if (bm) {
           HDC mem = CreateCompatibleDC(cv.dc);
           HGDIOBJ old = SelectObject(mem, bm);
           corner = GetPixel(mem, 0, 0);
           SelectObject(mem, old);
           DeleteDC(mem);
           DeleteObject(bm);
         }
         return corner == kRed ? 4 : 0;
       }},
      {"CreateDIBPatternBrush",
       [](const BITMAPINFO*, const void*, const std::vector<BYTE>& packed) {
         Block b(packed);
         HBRUSH brush = CreateDIBPatternBrush(b.handle, DIB_RGB_COLORS);
         DeleteObject(brush);
         return brush ? 4 : 0;
       }},
  };
  // Makes the top-left pixel red for the check in CreateDIBitmap. The bits copied earlier do not
  // have it, so they are taken again; the shortened copies can stay as they are, being refused in
  // any case.
  good.Set(0, 0, 8, 4, 1);
  bits.assign(good.bytes.begin() + long(good.bitsOffset), good.bytes.end());
  for (const Entry& e : entries) {
    // Ends right after the colour table, at 48 bytes, so the header and the bits are bounded by
    // separate blocks.
    Block header(std::vector<BYTE>(good.bytes.begin(), good.bytes.begin() + long(good.bitsOffset)));
    // The bits need 4 rows of 4 bytes: whole has all 16, cut has 15.
    Block whole(bits), cut(shortBits), huge(hugeTable);
    EXPECT_EQ(e.call(header.Info(), whole.p, good.bytes), 4) << e.name << ": a sound DIB draws";
    EXPECT_EQ(e.call(huge.Info(), whole.p, hugeTable), 0) << e.name << ": colour table past the block";
    EXPECT_EQ(e.call(header.Info(), cut.p, packedShortBits), 0) << e.name << ": bits past the block";
  }
}

// Runs cmd and returns what it wrote to standard output, joined from pieces of up to 255
// characters. The result is empty if the command could not be started; its exit status is not
// looked at.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

TEST(BmpWriter, ImageMagickReadsWhatWeWrite) {
  // Both tools are needed, so the test is skipped if either is absent.
  if (std::system("command -v identify >/dev/null 2>&1 && command -v convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick is not installed";
  std::string dir = testing::TempDir();
  struct Case {
    int bpp;
    const char* name;
  } cases[] = {{24, "rgb.bmp"}, {1, "mono.bmp"}, {8, "pal8.bmp"}, {4, "vga.bmp"}};
  for (const Case& c : cases) {
    std::string path = dir + c.name;
    // The 24 and 1-bit files are written from memory canvases, the 8 and 4-bit ones from a screen
    // created at that depth and size. The width 13 makes the rows need padding at every depth.
    if (c.bpp == 24 || c.bpp == 1) {
      Canvas cv(13, 7, c.bpp);
      SetPixel(cv.dc, 0, 0, RGB(0, 0, 0));
      SetPixel(cv.dc, 12, 6, c.bpp == 1 ? RGB(0, 0, 0) : RGB(255, 0, 0));
      ASSERT_TRUE(GdiWriteBmp(cv.dc, path.c_str()));
    } else {
      GdiCreateScreen(13, 7, c.bpp);
      HDC dc = GdiTestScreenDC();
      SetPixel(dc, 0, 0, RGB(0, 0, 0));
      SetPixel(dc, 12, 6, RGB(255, 0, 0));
      ASSERT_TRUE(GdiWriteBmp(dc, path.c_str()));
      GdiCreateScreen(640, 480, 24);
    }
    EXPECT_EQ(Shell("identify -format '%w %h' '" + path + "'"), "13 7") << c.name;
    // Reads the red channel of two opposite corners. Black gives 0 and red 255, except at 1 bit,
    // where both corners are black. White would give 255 at the first corner, so a flipped image
    // is noticed.
    std::string corner = Shell("convert '" + path + "' -format '%[fx:int(255*p{0,0}.r)],%[fx:int(255*p{12,6}.r)]' info:");
    EXPECT_EQ(corner, c.bpp == 1 ? "0,0" : "0,255") << c.name;
    // A pixel nobody drew on must still be white, here seen in its green channel.
    std::string white = Shell("convert '" + path + "' -format '%[fx:int(255*p{5,3}.g)]' info:");
    EXPECT_EQ(white, "255") << c.name;
    std::remove(path.c_str());
  }
}

}  // namespace
