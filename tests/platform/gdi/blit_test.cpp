// Block transfers: ternary raster operations against their boolean
// definitions, monochrome/colour conversions, stretching and overlap.
#include <random>

#include "canvas.h"

namespace {

// COLORREF keeps red in its low byte, so the bytes are turned round: RGB(1, 2, 3) is 0x030201 and
// comes out as 0x010203. Col is the inverse; both carry 24 bits only.
uint32_t Px(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
COLORREF Col(uint32_t v) { return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255); }

TEST(Rop3, CodesMatchTheirBooleanDefinitions) {
  // Each f gives the expected pixel as bitwise logic on whole 24-bit values. The complements also
  // set the top byte, so the comparison below masks both that and nothing else away with 0xFFFFFF.
  struct Case {
    DWORD rop;
    uint32_t (*f)(uint32_t p, uint32_t s, uint32_t d);
  } cases[] = {
      {SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
      {SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
      {SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
      {SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
      {SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
      {NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
      {NOTSRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
      {MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
      {MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
      {PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
      {PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
      {PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
      {DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
      {BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
      {WHITENESS, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFu; }},
      {0x00990066, [](uint32_t, uint32_t s, uint32_t d) { return ~(d ^ s); }},               // DSxn
      {0x00B8074A, [](uint32_t p, uint32_t s, uint32_t d) { return ((d ^ p) & s) ^ p; }},   // PSDPxax
      {0x00E20746, [](uint32_t p, uint32_t s, uint32_t d) { return ((p ^ d) & s) ^ d; }},   // DSPDxax
      {0x00960169, [](uint32_t p, uint32_t s, uint32_t d) { return p ^ s ^ d; }},           // DPSxx
      {0x001D0AA9, [](uint32_t p, uint32_t s, uint32_t d) { return (~p & s) | (~p & ~s & ~d) | (p & ~s & ~d); }},  // minterms 0, 2, 3, 4
      {0x00A000C9, [](uint32_t p, uint32_t, uint32_t d) { return p & d; }},                 // DPa
  };
  // The fixed seed gives the same pixels on every run, so a failure can be repeated. The generator
  // runs on from case to case, so each operation gets fresh operands.
  std::mt19937 rng(3);
  for (const Case& c : cases) {
    Canvas dst(8, 8), src(8, 8);
    uint32_t p = rng() & 0xFFFFFF;
    std::vector<uint32_t> s(64), d(64);
    for (int i = 0; i < 64; ++i) {
      s[i] = rng() & 0xFFFFFF;
      d[i] = rng() & 0xFFFFFF;
      SetPixel(src.dc, i % 8, i / 8, Col(s[i]));
      SetPixel(dst.dc, i % 8, i / 8, Col(d[i]));
    }
    // Declared after dst, so it is destroyed first: the brush leaves the DC and is deleted while
    // the DC still exists.
    Selected brush(dst.dc, CreateSolidBrush(Col(p)));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 8, src.dc, 0, 0, c.rop));
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(Px(dst.At(i % 8, i / 8)), c.f(p, s[i], d[i]) & 0xFFFFFF) << std::hex << c.rop << " pixel " << i;
  }
}

// Bits 16 to 23 of a raster operation are its truth table: bit n is the result for pattern, source
// and destination bits worth 4, 2 and 1 in n. Column x is given exactly the inputs of index x. For
// code 0xCC, x = 6 has pattern 1, source 1, destination 0, and bit 6 of 0xCC is 1.
TEST(Rop3, AllCodesOnMonochromeAgainstTheTruthTable) {
  // On a 1-bit surface one blit per code covers all eight input combinations.
  for (int code = 0; code < 256; ++code) {
    Canvas dst(8, 1, 1), src(8, 1, 1);
    HBITMAP pat = CreateBitmap(8, 8, 1, 1, nullptr);
    {
      HDC m = CreateCompatibleDC(HDC());
      HGDIOBJ old = SelectObject(m, pat);
      for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) SetPixel(m, x, y, (x & 4) ? RGB(255, 255, 255) : RGB(0, 0, 0));
      // The bitmap must be out of the memory DC before the brush is made from it and before it is
      // deleted, since a selected bitmap is not deleted.
      SelectObject(m, old);
      DeleteDC(m);
    }
    for (int x = 0; x < 8; ++x) {
      SetPixel(src.dc, x, 0, (x & 2) ? RGB(255, 255, 255) : RGB(0, 0, 0));
      SetPixel(dst.dc, x, 0, (x & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    Selected brush(dst.dc, CreatePatternBrush(pat));
    // The brush is used after its bitmap is gone, so it has to hold a pattern of its own.
    DeleteObject(pat);
    // The low word stays 0, unlike in the named codes, so the result has to follow from the index
    // byte alone.
    BitBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, static_cast<DWORD>(code) << 16);
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(dst.At(x, 0) == RGB(255, 255, 255), ((code >> x) & 1) != 0) << "code " << code << " index " << x;
  }
}

// Going to colour, a 0 bit takes the destination's text colour and a 1 bit its background colour.
// Going to monochrome, the DC asked is the source: pixels equal to its background colour become 1,
// others 0.
TEST(Blit, MonochromeToColourUsesTextAndBackgroundColours) {
  Canvas mono(4, 1, 1), colour(4, 1);
  SetPixel(mono.dc, 0, 0, RGB(0, 0, 0));
  SetPixel(mono.dc, 1, 0, RGB(255, 255, 255));
  SetTextColor(colour.dc, RGB(200, 0, 0));
  SetBkColor(colour.dc, RGB(0, 0, 200));
  BitBlt(colour.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(colour.At(0, 0), RGB(200, 0, 0));
  EXPECT_EQ(colour.At(1, 0), RGB(0, 0, 200));
  // Colour to monochrome: the source's background colour becomes white.
  SetPixel(colour.dc, 2, 0, RGB(10, 20, 30));
  // The background now matches pixel 2, while pixel 0 is still RGB(200, 0, 0) from the first blit
  // and so turns black.
  SetBkColor(colour.dc, RGB(10, 20, 30));
  BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(mono.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(mono.At(2, 0), RGB(255, 255, 255));
}

TEST(Blit, StretchScalesAndMirrors) {
  Canvas src(4, 4), dst(16, 16);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 3, 3, RGB(0, 0, 255));
  // Four times in each direction: the one red source pixel becomes a 4 x 4 block, 16 pixels, whose
  // last corner is (3, 3). The blue one fills 12 to 15 both ways.
  StretchBlt(dst.dc, 0, 0, 16, 16, src.dc, 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(dst.Count([](COLORREF c) { return c == RGB(255, 0, 0); }), 16);
  EXPECT_EQ(dst.At(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(12, 12), RGB(0, 0, 255));
  // A negative width runs left from x = 15, so source column 0 lands on columns 15 to 12 and
  // column 3 on 3 to 0.
  StretchBlt(dst.dc, 15, 0, -16, 16, src.dc, 0, 0, 4, 4, SRCCOPY);  // mirrored in x
  EXPECT_EQ(dst.At(15, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(0, 15), RGB(0, 0, 255));
}

TEST(Blit, OverlappingBlitWithinOneSurfaceScrolls) {
  Canvas cv(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetPixel(cv.dc, x, y, RGB(x * 10, y * 10, 0));
  // The destination covers part of its own source, so rows must not be read after they are
  // overwritten. Pixel (4, 6) comes from (2, 3), itself a destination pixel: a plain top-down copy
  // would find RGB(0, 0, 0) there instead of RGB(20, 30, 0).
  BitBlt(cv.dc, 2, 3, 12, 12, cv.dc, 0, 0, SRCCOPY);
  for (int y = 3; y < 15; ++y)
    for (int x = 2; x < 14; ++x) ASSERT_EQ(cv.At(x, y), RGB((x - 2) * 10, (y - 3) * 10, 0));
}

TEST(PatBlt, HatchFollowsTheBrushOriginAndTransparentMode) {
  Canvas cv(16, 16);
  SetBkColor(cv.dc, RGB(0, 255, 0));
  Selected brush(cv.dc, CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 0)));
  PatBlt(cv.dc, 0, 0, 16, 16, PATCOPY);
  int black = cv.Count([](COLORREF c) { return c == RGB(0, 0, 0); });
  // A vertical hatch has one line in each 8 columns, so two lines of 16 pixels. The gaps take the
  // background colour because the mode is still opaque.
  EXPECT_EQ(black, 2 * 16);
  EXPECT_EQ(cv.Count([](COLORREF c) { return c == RGB(0, 255, 0); }), 256 - black);
  // The line's column inside the 8-pixel tile is looked up, not assumed; the check after the
  // origin moves is relative to it.
  int column = -1;
  for (int x = 0; x < 8; ++x)
    if (cv.At(x, 0) == RGB(0, 0, 0)) column = x;
  SetBrushOrg(cv.dc, 3, 0);
  // Makes GDI realise the brush again, so that the new origin takes hold. A line at column 6 would
  // then move to (6 + 3) % 8 = 1.
  UnrealizeObject(brush.obj);
  PatBlt(cv.dc, 0, 0, 16, 16, WHITENESS);
  PatBlt(cv.dc, 0, 0, 16, 16, PATCOPY);
  EXPECT_EQ(cv.At((column + 3) % 8, 0), RGB(0, 0, 0));
  // Rectangles with a hatch in TRANSPARENT mode keep the background.
  SetBkMode(cv.dc, TRANSPARENT);
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  PatBlt(cv.dc, 0, 0, 16, 16, WHITENESS);
  // Right and bottom are exclusive, and without a pen the fill stops one pixel short of that edge,
  // so 17 is what covers all 16 pixels.
  Rectangle(cv.dc, 0, 0, 17, 17);
  EXPECT_EQ(cv.Count([](COLORREF c) { return c == RGB(255, 255, 255); }), 256 - 32);
}

// Through a clip whose rows start and end at other columns, each pixel of
// a hatch takes the pattern's value at its own place, in copy and in xor.
TEST(PatBlt, HatchThroughAnEllipticClipKeepsThePatternInPlace) {
  for (DWORD rop : {PATCOPY, PATINVERT}) {
    SCOPED_TRACE(rop);
    // The unclipped canvas is the reference for pixels inside the ellipse. Both start with the
    // same gradient, because PATINVERT also depends on what was there.
    Canvas whole(40, 40), clipped(40, 40);
    for (Canvas* c : {&whole, &clipped}) {
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) SetPixel(c->dc, x, y, RGB(x * 6, y * 6, 90));
      SetBrushOrg(c->dc, 3, 5);
      SelectObject(c->dc, CreateHatchBrush(HS_DIAGCROSS, RGB(200, 30, 0)));
    }
    HRGN ellipse = CreateEllipticRgn(2, 1, 37, 38);
    SelectClipRgn(clipped.dc, ellipse);
    std::vector<COLORREF> before;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) before.push_back(clipped.At(x, y));
    // The rectangle spans 1 to 38 both ways and contains the whole ellipse, so the clip alone
    // decides which pixels of the second canvas change.
    PatBlt(whole.dc, 1, 1, 38, 38, rop);
    PatBlt(clipped.dc, 1, 1, 38, 38, rop);
    int inside = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        bool in = PtInRegion(ellipse, x, y);
        inside += in;
        ASSERT_EQ(clipped.At(x, y), in ? whole.At(x, y) : before[size_t(y) * 40 + x]) << x << "," << y;
      }
    // Guards against an empty or tiny region, with which the loop would prove little. An ellipse
    // of 35 x 37 has about 1017 pixels.
    EXPECT_GT(inside, 800);
    DeleteObject(ellipse);
    // SelectObject hands back the hatch brush as the stock one replaces it, so it can be deleted
    // at once.
    for (Canvas* c : {&whole, &clipped}) DeleteObject(SelectObject(c->dc, GetStockObject(WHITE_BRUSH)));
  }
}

TEST(PatBlt, DstInvertTwiceRestoresAndSourceCodesAreRefused) {
  Canvas cv(8, 8);
  SetPixel(cv.dc, 1, 1, RGB(12, 34, 56));
  std::vector<BYTE> before = cv.Snapshot();
  PatBlt(cv.dc, 0, 0, 8, 8, DSTINVERT);
  // Each channel is complemented: 255 - 12 = 243, 255 - 34 = 221, 255 - 56 = 199.
  EXPECT_EQ(cv.At(1, 1), RGB(243, 221, 199));
  PatBlt(cv.dc, 0, 0, 8, 8, DSTINVERT);
  EXPECT_TRUE(cv.Snapshot() == before);
  // PatBlt has no source DC, so an operation that needs a source must fail.
  EXPECT_FALSE(PatBlt(cv.dc, 0, 0, 8, 8, SRCCOPY));
}

// Single blits whose pattern or null brush meet the source: a few pixels
// each, by coordinate, as the reference GDI draws them.
TEST(Blit, PatternWithSourceCases) {
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255), black = RGB(0, 0, 0);
  // Hatch styles count up from 0, so -1 cannot be mistaken for one.
  constexpr int kNull = -1;
  constexpr DWORD kPSDPxax = 0x00B8074A;
  struct Pixel {
    int x, y;
    COLORREF want;
  };
  struct Case {
    const char* what;
    int dx, dy, sx, sy;  // a 20 x 20 blit
    DWORD rop;
    int hatch;  // black on white, or kNull for the null brush
    COLORREF src, dst;
    std::vector<Pixel> pixels;
  };
  // MERGECOPY is p & s, so a white source shows the bare pattern: row 11 is black as 11 % 8 = 3,
  // although it is row 6 of the blit. With sy = -3, rows 4 to 6 have no source and stay red. A
  // null brush makes MERGECOPY a plain copy, while PSDPxax takes p as 0 and leaves d & s, blue &
  // red, which is black. Pixel (24, 24) is the first one outside a blit from 4.
  const std::vector<Case> cases = {
      // The pattern lies on the device from the brush origin whichever
      // operands the operation takes: hatch rows 3 mod 8, columns 4 mod 8.
      {"MERGECOPY, horizontal hatch", 4, 5, 0, 0, MERGECOPY, HS_HORIZONTAL, white, white,
       {{10, 11, black}, {10, 19, black}, {10, 5, white}, {10, 13, white}}},
      {"MERGECOPY, vertical hatch", 5, 4, 3, 0, MERGECOPY, HS_VERTICAL, white, white,
       {{12, 10, black}, {20, 10, black}, {8, 10, white}, {16, 10, white}}},
      {"MERGECOPY, source above its bitmap", 4, 4, 0, -3, MERGECOPY, HS_HORIZONTAL, white, red,
       {{10, 5, red}, {10, 11, black}, {10, 9, white}}},
      {"PSDPxax", 4, 5, 0, 0, kPSDPxax, HS_HORIZONTAL, black, white,
       {{10, 11, black}, {10, 13, white}}},
      {"null brush, MERGECOPY copies the source", 4, 4, 0, 0, MERGECOPY, kNull, red, white,
       {{4, 4, red}, {23, 23, red}, {24, 24, white}}},
      {"null brush, PSDPxax reads the pattern as 0", 4, 4, 0, 0, kPSDPxax, kNull, red, blue,
       {{4, 4, black}, {23, 23, black}, {24, 24, blue}}},
      {"null brush, PATINVERT draws nothing", 4, 4, 0, 0, PATINVERT, kNull, red, blue, {{4, 4, blue}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas dst(32, 32), src(32, 32);
    RECT all{0, 0, 32, 32};
    HBRUSH fill = CreateSolidBrush(k.src);
    FillRect(src.dc, &all, fill);
    DeleteObject(fill);
    fill = CreateSolidBrush(k.dst);
    FillRect(dst.dc, &all, fill);
    DeleteObject(fill);
    HGDIOBJ brush = k.hatch == kNull ? GetStockObject(NULL_BRUSH) : CreateHatchBrush(k.hatch, black);
    HGDIOBJ old = SelectObject(dst.dc, brush);
    ASSERT_TRUE(BitBlt(dst.dc, k.dx, k.dy, 20, 20, src.dc, k.sx, k.sy, k.rop));
    for (const Pixel& p : k.pixels) EXPECT_EQ(dst.At(p.x, p.y), p.want) << p.x << "," << p.y;
    SelectObject(dst.dc, old);
    // For the null brush this is a stock object, which survives being deleted.
    DeleteObject(brush);
  }
}

}  // namespace

namespace {

// An 8-bit screen holds palette colours only, so RGB(250, 5, 5) is stored as the nearest entry,
// RGB(255, 0, 0), and RGB(0, 0, 130) as RGB(0, 0, 128). Copying back gives the stored colours, not
// the first ones.
TEST(Blit, ColourDepthsConvertThroughTheirColours) {
  GdiCreateScreen(32, 32, 8);
  HDC screen = GdiTestScreenDC();
  {
    Canvas rgb(4, 1);
    SetPixel(rgb.dc, 0, 0, RGB(250, 5, 5));
    SetPixel(rgb.dc, 1, 0, RGB(0, 0, 130));
    BitBlt(screen, 0, 0, 4, 1, rgb.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(screen, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, 1, 0), RGB(0, 0, 128));
    // Blackened first, so the values read next can only have come from the screen.
    PatBlt(rgb.dc, 0, 0, 4, 1, BLACKNESS);
    BitBlt(rgb.dc, 0, 0, 4, 1, screen, 0, 0, SRCCOPY);
    EXPECT_EQ(rgb.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(rgb.At(2, 0), RGB(255, 255, 255));
  }
  // The screen is shared state: it goes back to 640 x 480 at 24 bits for whatever runs next.
  GdiCreateScreen(640, 480, 24);
}

}  // namespace
