// GetGlyphOutline: the native records of TrueType glyphs against
// FreeType's outline, sizes and buffers, the transform, the bitmap format.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <filesystem>
#include <set>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "canvas.h"

namespace {

const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

FIXED Fx(double v) {
  int32_t f = static_cast<int32_t>(v * 65536);
  return FIXED{static_cast<WORD>(f & 0xFFFF), static_cast<int16_t>(f >> 16)};
}
const MAT2 kIdentity{Fx(1), Fx(0), Fx(0), Fx(1)};

uint32_t Rd32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Curve {
  int type;
  std::vector<std::pair<int32_t, int32_t>> pts;
};
struct Polygon {
  uint32_t type;
  std::pair<int32_t, int32_t> start;
  std::vector<Curve> curves;
};

// Parses the native buffer the way a reader walks it, checking every size.
std::vector<Polygon> Parse(const std::vector<uint8_t>& b) {
  std::vector<Polygon> out;
  size_t at = 0;
  while (at < b.size()) {
    EXPECT_LE(at + 16, b.size());
    uint32_t cb = Rd32(&b[at]);
    EXPECT_LE(at + cb, b.size());
    Polygon p{Rd32(&b[at + 4]), {static_cast<int32_t>(Rd32(&b[at + 8])), static_cast<int32_t>(Rd32(&b[at + 12]))}, {}};
    size_t c = at + 16;
    while (c < at + cb) {
      Curve cv{Rd16(&b[c]), {}};
      int n = Rd16(&b[c + 2]);
      c += 4;
      for (int i = 0; i < n; ++i, c += 8)
        cv.pts.emplace_back(static_cast<int32_t>(Rd32(&b[c])), static_cast<int32_t>(Rd32(&b[c + 4])));
      p.curves.push_back(cv);
    }
    EXPECT_EQ(c, at + cb);
    out.push_back(p);
    at += cb;
  }
  return out;
}

struct GlyphCanvas : Canvas {
  HFONT font;
  HGDIOBJ old;
  explicit GlyphCanvas(int em, const char* face = "Arial") {
    font = CreateFont(-em, 0, 0, 0, 400, 0, 0, 0, 0, OUT_TT_PRECIS, 0, 0, 0, face);
    old = SelectObject(dc, font);
  }
  ~GlyphCanvas() {
    SelectObject(dc, old);
    DeleteObject(font);
  }
  std::vector<uint8_t> Native(UINT ch, const MAT2& m = kIdentity, GLYPHMETRICS* gm = nullptr) {
    GLYPHMETRICS tmp;
    DWORD n = GetGlyphOutline(dc, ch, GGO_NATIVE, gm ? gm : &tmp, 0, nullptr, &m);
    EXPECT_NE(n, GDI_ERROR);
    std::vector<uint8_t> b(n);
    if (n) {
      EXPECT_EQ(GetGlyphOutline(dc, ch, GGO_NATIVE, gm ? gm : &tmp, n, b.data(), &m), n);
    }
    return b;
  }
};

TEST(Glyph, OOfLiberationSansIsTwoClosedQuadraticContours) {
  if (!std::filesystem::exists(kSans)) GTEST_SKIP();
  GlyphCanvas c(2048);  // an em of design units: coordinates are the font's own
  std::vector<Polygon> polys = Parse(c.Native('O'));
  ASSERT_EQ(polys.size(), 2u);
  FT_Library lib;
  FT_Face face;
  FT_Init_FreeType(&lib);
  ASSERT_EQ(FT_New_Face(lib, kSans, 0, &face), 0);
  FT_Load_Char(face, 'O', FT_LOAD_NO_SCALE);
  const FT_Outline& ol = face->glyph->outline;
  ASSERT_EQ(ol.n_contours, 2);
  int first = 0;
  for (int k = 0; k < 2; ++k) {
    const Polygon& p = polys[k];
    EXPECT_EQ(p.type, static_cast<uint32_t>(TT_POLYGON_TYPE));
    bool quadratic = false;
    std::set<std::pair<int32_t, int32_t>> ours{p.start}, theirs;
    std::pair<int32_t, int32_t> end = p.start;
    for (const Curve& cv : p.curves) {
      EXPECT_TRUE(cv.type == TT_PRIM_LINE || cv.type == TT_PRIM_QSPLINE);
      quadratic = quadratic || cv.type == TT_PRIM_QSPLINE;
      for (auto& pt : cv.pts) ours.insert(pt);
      end = cv.pts.back();
    }
    EXPECT_TRUE(quadratic);
    // Closed: the last spline ends on the start point (a closing line
    // would be implicit).
    if (p.curves.back().type == TT_PRIM_QSPLINE) {
      EXPECT_EQ(end, p.start);
    }
    for (int i = first; i <= ol.contours[k]; ++i) theirs.emplace(ol.points[i].x * 65536, ol.points[i].y * 65536);
    EXPECT_EQ(ours, theirs) << "contour " << k;
    first = ol.contours[k] + 1;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

TEST(Glyph, LinesTransformMetricsAndBuffers) {
  if (!std::filesystem::exists(kSans)) GTEST_SKIP();
  GlyphCanvas c(2048);
  // "I" is a rectangle: one polygon of lines only.
  std::vector<Polygon> i = Parse(c.Native('I'));
  ASSERT_EQ(i.size(), 1u);
  for (const Curve& cv : i[0].curves) EXPECT_EQ(cv.type, TT_PRIM_LINE);
  // The transform doubles every coordinate.
  GLYPHMETRICS g1, g2;
  std::vector<Polygon> a = Parse(c.Native('O', kIdentity, &g1));
  std::vector<Polygon> b = Parse(c.Native('O', MAT2{Fx(2), Fx(0), Fx(0), Fx(2)}, &g2));
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(b[0].start.first, 2 * a[0].start.first);
  EXPECT_EQ(b[1].curves[0].pts[0].second, 2 * a[1].curves[0].pts[0].second);
  EXPECT_NEAR(g2.gmBlackBoxX, 2 * g1.gmBlackBoxX, 2);
  EXPECT_EQ(g2.gmCellIncX, 2 * g1.gmCellIncX);
  ABC abc;
  GetCharABCWidths(c.dc, 'O', 'O', &abc);
  EXPECT_EQ(g1.gmCellIncX, abc.abcA + static_cast<int>(abc.abcB) + abc.abcC);
  EXPECT_EQ(g1.gmptGlyphOrigin.x, abc.abcA);
  // A space has no outline; a short buffer and a missing MAT2 fail.
  GLYPHMETRICS gm;
  EXPECT_EQ(GetGlyphOutline(c.dc, ' ', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), 0u);
  DWORD n = GetGlyphOutline(c.dc, 'O', GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
  std::vector<uint8_t> buf(n);
  EXPECT_EQ(GetGlyphOutline(c.dc, 'O', GGO_NATIVE, &gm, n - 1, buf.data(), &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutline(c.dc, 'O', GGO_NATIVE, &gm, n, buf.data(), nullptr), GDI_ERROR);
}

TEST(Glyph, BitmapFormatAndType1Faces) {
  if (!std::filesystem::exists(kSans)) GTEST_SKIP();
  GlyphCanvas c(40);
  GLYPHMETRICS gm;
  DWORD n = GetGlyphOutline(c.dc, 'O', GGO_BITMAP, &gm, 0, nullptr, &kIdentity);
  ASSERT_NE(n, GDI_ERROR);
  UINT pitch = ((gm.gmBlackBoxX + 31) / 32) * 4;
  EXPECT_EQ(n, pitch * gm.gmBlackBoxY);
  std::vector<uint8_t> bits(n);
  GetGlyphOutline(c.dc, 'O', GGO_BITMAP, &gm, n, bits.data(), &kIdentity);
  // The ring: the middle row has ink at both ends and none in the centre.
  const uint8_t* mid = &bits[pitch * (gm.gmBlackBoxY / 2)];
  auto bit = [&](UINT x) { return (mid[x / 8] >> (7 - x % 8)) & 1; };
  EXPECT_EQ(bit(0) | bit(1), 1);
  EXPECT_EQ(bit(gm.gmBlackBoxX / 2), 0);
  EXPECT_EQ(bit(gm.gmBlackBoxX - 1) | bit(gm.gmBlackBoxX - 2), 1);
  // Outlines come from TrueType faces only.
  GlyphCanvas t1(40, "Nimbus Sans");
  EXPECT_EQ(GetGlyphOutline(t1.dc, 'O', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
}

}  // namespace
