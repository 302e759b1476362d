// TextOut, ExtTextOut and DrawText on pixels: alignment, background,
// clipping, the width array, the current position, rotation; widths, ABC
// widths and kerning pairs against FreeType's own numbers.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "canvas.h"

namespace {

const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
bool HaveFonts() { return std::filesystem::exists(kSans); }

struct TextCanvas : Canvas {
  HFONT font;
  HGDIOBJ oldFont;
  TextCanvas(int em, int esc = 0, int w = 200, int h = 200) : Canvas(w, h) {
    font = CreateFont(-em, 0, esc, esc, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  ~TextCanvas() {
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
};

TEST(Text, AlignmentPlacesTheInk) {
  if (!HaveFonts()) GTEST_SKIP();
  TextCanvas c(32);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  int w = LOWORD(GetTextExtent(c.dc, "HH", 2));
  struct Case {
    UINT align;
    int xLo, xHi;  // where the ink's left edge may fall
    int yLo, yHi;  // and its top
  } cases[] = {
      {TA_LEFT | TA_TOP, 100, 104, 100, 100 + tm.tmInternalLeading + 8},
      {TA_RIGHT | TA_TOP, 100 - w, 100 - w + 4, 100, 100 + tm.tmInternalLeading + 8},
      {TA_CENTER | TA_TOP, 100 - w / 2 - 1, 100 - w / 2 + 4, 100, 100 + tm.tmInternalLeading + 8},
      {TA_LEFT | TA_BASELINE, 100, 104, 100 - tm.tmAscent, 100 - tm.tmAscent + tm.tmInternalLeading + 8},
      {TA_LEFT | TA_BOTTOM, 100, 104, 100 - tm.tmHeight, 100 - tm.tmDescent - 20},
  };
  for (const Case& k : cases) {
    PatBlt(c.dc, 0, 0, c.w, c.h, WHITENESS);
    SetTextAlign(c.dc, k.align);
    ASSERT_TRUE(TextOut(c.dc, 100, 100, "HH", 2));
    RECT box = c.InkBox();
    EXPECT_GE(box.left, k.xLo) << k.align;
    EXPECT_LE(box.left, k.xHi) << k.align;
    EXPECT_GE(box.top, k.yLo) << k.align;
    EXPECT_LE(box.top, k.yHi) << k.align;
    // "H" stands on the baseline.
    int baseline = k.align & TA_BOTTOM ? ((k.align & TA_BASELINE) == TA_BASELINE ? 100 : 100 - tm.tmDescent)
                                       : 100 + tm.tmAscent;
    EXPECT_NEAR(box.bottom, baseline, 1) << k.align;
  }
}

TEST(Text, OpaqueCellAndOpaqueRectangle) {
  if (!HaveFonts()) GTEST_SKIP();
  TextCanvas c(20);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 0, 255));
  SetTextColor(c.dc, RGB(255, 0, 0));
  TextOut(c.dc, 10, 10, "Ab", 2);
  DWORD ext = GetTextExtent(c.dc, "Ab", 2);
  int blue = c.Count([](COLORREF x) { return x == RGB(0, 0, 255); });
  int red = c.Count([](COLORREF x) { return x == RGB(255, 0, 0); });
  EXPECT_EQ(blue + red, LOWORD(ext) * HIWORD(ext));  // the whole cell, nothing else
  EXPECT_GT(red, 20);
  EXPECT_EQ(c.InkBox().left, 10);
  EXPECT_EQ(c.InkBox().top, 10);
  // ETO_OPAQUE fills the rectangle; ETO_CLIPPED keeps the glyphs inside it.
  PatBlt(c.dc, 0, 0, c.w, c.h, WHITENESS);
  SetBkMode(c.dc, TRANSPARENT);
  RECT r{20, 20, 40, 60};
  ExtTextOut(c.dc, 10, 20, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWW", 4, nullptr);
  EXPECT_EQ(c.InkBox().left, 20);
  EXPECT_EQ(c.InkBox().right, 40);
  EXPECT_EQ(c.InkBox().bottom, 60);
  EXPECT_EQ(c.At(39, 59), RGB(0, 0, 255));
}

TEST(Text, WidthArrayAndCurrentPosition) {
  if (!HaveFonts()) GTEST_SKIP();
  TextCanvas c(16);
  SetTextAlign(c.dc, TA_LEFT | TA_TOP);
  int dx[3] = {40, 40, 40};
  ExtTextOut(c.dc, 10, 10, 0, nullptr, "lll", 3, dx);
  // Three thin strokes 40 pixels apart.
  std::vector<int> cols;
  for (int x = 0; x < c.w; ++x) {
    bool ink = false;
    for (int y = 0; y < 40; ++y) ink = ink || c.Ink(x, y);
    if (ink && (cols.empty() || cols.back() != x - 1)) cols.push_back(x);
  }
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[1] - cols[0], 40);
  EXPECT_EQ(cols[2] - cols[1], 40);
  // TA_UPDATECP: the text starts at the current position and moves it on.
  SetTextAlign(c.dc, TA_UPDATECP | TA_TOP);
  MoveTo(c.dc, 5, 100);
  TextOut(c.dc, 0, 0, "abc", 3);
  DWORD cp = GetCurrentPosition(c.dc);
  EXPECT_EQ(static_cast<int>(LOWORD(cp)), 5 + LOWORD(GetTextExtent(c.dc, "abc", 3)));
  EXPECT_EQ(HIWORD(cp), 100);
  // Character extra adds to each advance.
  SetTextCharacterExtra(c.dc, 3);
  EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "abc", 3)), LOWORD(cp) - 5 + 9);
}

TEST(Text, RotatedTextFollowsTheEscapement) {
  if (!HaveFonts()) GTEST_SKIP();
  // A long run of one letter, baseline left aligned at the centre: the ink
  // runs from the centre in the direction of the escapement.
  const char* s = "HHHHHHHH";
  for (int esc : {0, 450, 900, 1350, 1800, 2700, 3150}) {
    TextCanvas c(12, esc, 240, 240);
    SetTextAlign(c.dc, TA_LEFT | TA_BASELINE);
    int len = LOWORD(GetTextExtent(c.dc, s, 8));
    TextOut(c.dc, 120, 120, s, 8);
    // The ink's centre of mass lies half the length along the direction.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (c.Ink(x, y)) sx += x, sy += y, ++n;
    ASSERT_GT(n, 0) << esc;
    double a = esc * M_PI / 1800.0;
    double ex = 120 + len / 2.0 * std::cos(a), ey = 120 - len / 2.0 * std::sin(a);
    // "H" stands above the baseline: its middle is half a cap height up.
    double up = 4.5;
    ex += -up * std::sin(a);
    ey += -up * std::cos(a);
    EXPECT_NEAR(sx / n, ex, 2.5) << esc;
    EXPECT_NEAR(sy / n, ey, 2.5) << esc;
  }
}

TEST(Text, DrawTextFormats) {
  if (!HaveFonts()) GTEST_SKIP();
  TextCanvas c(16);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  RECT r{0, 0, 60, 0};
  int h = DrawText(c.dc, "one two three four", -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GT(h, tm.tmHeight);  // more than one line
  EXPECT_EQ(h % tm.tmHeight, 0);
  EXPECT_EQ(r.bottom, h);
  EXPECT_LE(r.right, 60 + LOWORD(GetTextExtent(c.dc, "three", 5)));
  EXPECT_EQ(c.CountInk(), 0);  // DT_CALCRECT draws nothing
  RECT box{0, 0, 200, 100};
  DrawText(c.dc, "Mid", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT ink = c.InkBox();
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 6);
  // "&File": the '&' is not drawn and the F is underlined.
  PatBlt(c.dc, 0, 0, c.w, c.h, WHITENESS);
  RECT a{0, 0, 200, 40};
  DrawText(c.dc, "&File", -1, &a, DT_SINGLELINE);
  RECT withPrefix = c.InkBox();
  PatBlt(c.dc, 0, 0, c.w, c.h, WHITENESS);
  DrawText(c.dc, "File", -1, &a, DT_SINGLELINE | DT_NOPREFIX);
  RECT plain = c.InkBox();
  EXPECT_LE(withPrefix.left, plain.left);  // the underline spans the F cell
  EXPECT_GE(withPrefix.left, plain.left - 2);
  EXPECT_EQ(withPrefix.right, plain.right);
  EXPECT_GT(withPrefix.bottom, plain.bottom);  // the underline
}

// The font at an em of its design units, as the program measures.
struct FtFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  FtFace() {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, kSans, 0, &face);
  }
  ~FtFace() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
};

TEST(Text, WidthsAbcAndKerningAgreeWithFreeType) {
  if (!HaveFonts()) GTEST_SKIP();
  FtFace ft;
  ASSERT_TRUE(ft.face);
  TextCanvas c(2048);
  const char* chars = "AVTo.fi";
  for (const char* p = chars; *p; ++p) {
    ASSERT_EQ(FT_Load_Char(ft.face, static_cast<unsigned char>(*p), FT_LOAD_NO_SCALE), 0);
    const FT_Glyph_Metrics& m = ft.face->glyph->metrics;
    ABC abc;
    ASSERT_TRUE(GetCharABCWidths(c.dc, static_cast<unsigned char>(*p), static_cast<unsigned char>(*p), &abc));
    EXPECT_EQ(abc.abcA, m.horiBearingX) << *p;
    EXPECT_EQ(static_cast<long>(abc.abcB), m.width) << *p;
    EXPECT_EQ(abc.abcA + static_cast<long>(abc.abcB) + abc.abcC, m.horiAdvance) << *p;
    int w;
    GetCharWidth(c.dc, static_cast<unsigned char>(*p), static_cast<unsigned char>(*p), &w);
    EXPECT_EQ(w, m.horiAdvance) << *p;
  }
  int n = GetKerningPairs(c.dc, 0, nullptr);
  ASSERT_GT(n, 10);
  std::vector<KERNINGPAIR> pairs(static_cast<size_t>(n));
  ASSERT_EQ(GetKerningPairs(c.dc, n, pairs.data()), n);
  int found = 0;
  for (const KERNINGPAIR& kp : pairs) {
    if (kp.wFirst >= 0x80 || kp.wSecond >= 0x80) continue;  // code page 1252 above ASCII
    FT_Vector v;
    FT_Get_Kerning(ft.face, FT_Get_Char_Index(ft.face, kp.wFirst), FT_Get_Char_Index(ft.face, kp.wSecond),
                   FT_KERNING_UNSCALED, &v);
    EXPECT_EQ(kp.iKernAmount, v.x) << kp.wFirst << " " << kp.wSecond;
    if (kp.wFirst == 'A' && kp.wSecond == 'V') ++found;
  }
  EXPECT_EQ(found, 1);
  // A short buffer takes what fits.
  KERNINGPAIR few[3];
  EXPECT_EQ(GetKerningPairs(c.dc, 3, few), 3);
}


// The ink of a glyph as rows of '#' and '.', cropped to its box.
using Ink = std::vector<std::string>;
Ink Cropped(const std::vector<std::string>& rows) {
  size_t top = rows.size(), bottom = 0, left = std::string::npos, right = 0;
  for (size_t y = 0; y < rows.size(); ++y) {
    size_t first = rows[y].find('#'), last = rows[y].rfind('#');
    if (first == std::string::npos) continue;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  Ink out;
  for (size_t y = top; y <= bottom && top < rows.size(); ++y) out.push_back(rows[y].substr(left, right - left + 1));
  return out;
}

// Small device text as FreeType itself renders the glyphs at the size in
// black and white: the thin strokes (the bar of "f", of "t", of "e") are
// kept, not dropped between pixel rows.
TEST(Text, SmallTextKeepsTheStrokesFreeTypeDraws) {
  if (!HaveFonts()) GTEST_SKIP();
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, kSans, 0, &face), 0);
  for (int em : {10, 11, 12}) {
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)), 0);
    for (char ch : {'f', 't', 'e', 'H'}) {
      ASSERT_EQ(FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
      const FT_Bitmap& bm = face->glyph->bitmap;
      std::vector<std::string> rows(bm.rows, std::string(bm.width, '.'));
      for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x)
          if ((bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1) rows[y][x] = '#';
      TextCanvas c(em, 0, 40, 40);
      char text[2] = {ch, 0};
      TextOut(c.dc, 10, 10, text, 1);
      std::vector<std::string> drawn(c.h, std::string(c.w, '.'));
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          if (c.At(x, y) != RGB(255, 255, 255)) drawn[y][x] = '#';
      Ink expected = Cropped(rows), seen = Cropped(drawn);
      std::string a, b;
      for (const std::string& r : expected) a += r + "\n";
      for (const std::string& r : seen) b += r + "\n";
      EXPECT_EQ(b, a) << ch << " at " << em << " pixels";
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace

namespace {

TEST(Text, HugeTextDrawsOnlyWhatShows) {
  if (!HaveFonts()) GTEST_SKIP();
  // An em of 30000 pixels: a glyph far larger than the canvas is filled in
  // the visible rows only, and as a cached image it would be 100 MB.
  TextCanvas c(30000, 0, 64, 64);
  SetTextAlign(c.dc, TA_LEFT | TA_BASELINE);
  ASSERT_TRUE(TextOut(c.dc, -4000, 20000, "I", 1));
  EXPECT_EQ(c.CountInk(), 64 * 64);  // inside the stem of the I
  PatBlt(c.dc, 0, 0, 64, 64, WHITENESS);
  ASSERT_TRUE(TextOut(c.dc, 100, 100, "I", 1));  // off the canvas
  EXPECT_EQ(c.CountInk(), 0);
  GLYPHMETRICS gm;
  MAT2 m{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  EXPECT_EQ(GetGlyphOutline(c.dc, 'O', GGO_BITMAP, &gm, 0, nullptr, &m), GDI_ERROR);
}

}  // namespace
