/*
 * Packs glyph outlines by hand into the byte form ConvertNativeOutline reads, converts them to
 * atoms through a path sink, and compares the atoms, printed as text, and the status with what is
 * expected. The byte helpers feed Polygon, and Convert prepares the sink, starts a glyph and then
 * converts, in that order. Sound, damaged and oversized outlines take this same path. Two further
 * tests look up kerning pairs and question the built-in ATM module.
 */
#include "text/truetype.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/atoms.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first; the cast to unsigned makes the shift of a negative value bring in zeros. 1.5 in
// 16.16, 0x00018000, goes out as 00 80 01 00.
void Put32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
int32_t Fx(double v) { return int32_t(v * 65536); }

struct Curve {
  uint16_t type;
  std::vector<std::pair<double, double>> points;
};

// The body is built first because the leading length counts it along with the 16 header bytes. One
// line of two points makes 16 + 4 + 16 = 36 bytes, with the first curve's type at offset 16 and
// its point count at 18; the damage cases below depend on these offsets.
Bytes Polygon(double sx, double sy, const std::vector<Curve>& curves) {
  Bytes body;
  for (const Curve& c : curves) {
    Put16(body, c.type);
    Put16(body, uint16_t(c.points.size()));
    for (auto [x, y] : c.points) {
      Put32(body, Fx(x));
      Put32(body, Fx(y));
    }
  }
  Bytes b;
  Put32(b, int32_t(16 + body.size()));
  Put32(b, TT_POLYGON_TYPE);
  Put32(b, Fx(sx));
  Put32(b, Fx(sy));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// The atoms of the converted glyph as text: "M x,y", "L x,y", "C c1 c2 end".
std::string Convert(const Bytes& outline, uint16_t* status, uint16_t room = 2000) {
  std::vector<uint16_t> words(room + 16, 0);
  PathSink sink;
  SinkBegin(&sink, words.data(), room);
  SinkStartGlyph(&sink, 'x');
  *status = ConvertNativeOutline(&sink, outline.data(), uint32_t(outline.size()));
  std::string out;
  // The glyph's own length is the end mark and an inner atom's length the step, so an atom of
  // length 0 would keep the loop from ending.
  for (int at = kGlyphHeaderWords; at < AtomLength(words.data()); at += AtomLength(words.data() + at)) {
    const uint16_t* a = words.data() + at;
    char text[64];
    if (AtomTypeByte(a) == AT_CURVE_TO)
      std::snprintf(text, sizeof text, "C %d,%d %d,%d %d,%d ", AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y),
                    AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y), AtomShort(a, kCurveEndX), AtomShort(a, kCurveEndY));
    else
      std::snprintf(text, sizeof text, "%c %d,%d ", AtomTypeByte(a) == AT_MOVE_TO ? 'M' : 'L', AtomShort(a, kPointX),
                    AtomShort(a, kPointY));
    out += text;
  }
  return out;
}

// In the first case the controls are 2/3 * 30 = 20, 2/3 * 60 = 40 and 90 - 2/3 * 60 = 50, 40. Two
// off-curve points (0,60) and (60,60) imply an on-curve point at (30,60).
TEST(NativeOutline, SplinesBecomeCubics) {
  struct Case {
    const char* what;
    Bytes outline;
    const char* atoms;
  } cases[] = {
      {"one control: controls two thirds towards it",
       Polygon(0, 0, {{TT_PRIM_QSPLINE, {{30, 60}, {90, 0}}}}), "M 0,0 C 20,40 50,40 90,0 L 0,0 "},
      {"two controls: joined at their midpoint",
       Polygon(0, 0, {{TT_PRIM_QSPLINE, {{0, 60}, {60, 60}, {60, 0}}}}),
       "M 0,0 C 0,40 10,60 30,60 C 50,60 60,40 60,0 L 0,0 "},
      {"a contour back at its start gets no closing line",
       Polygon(0, 0, {{TT_PRIM_LINE, {{10, 0}, {10, 10}, {0, 0}}}}), "M 0,0 L 10,0 L 10,10 L 0,0 "},
      {"halves round up", Polygon(0.5, -0.5, {{TT_PRIM_LINE, {{1.25, 1.75}}}}), "M 1,0 L 1,2 L 1,0 "},
  };
  for (const Case& c : cases) {
    uint16_t st;
    EXPECT_EQ(Convert(c.outline, &st), c.atoms) << c.what;
    EXPECT_EQ(st, 0) << c.what;
  }
}

TEST(NativeOutline, BadLengthsAndTypesAreRefused) {
  Bytes good = Polygon(0, 0, {{TT_PRIM_LINE, {{10, 0}, {10, 10}}}});
  auto with = [&](size_t at, uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  struct Case {
    const char* what;
    Bytes outline;
  } cases[] = {
      {"polygon longer than the buffer", with(0, 200)},
      {"polygon shorter than its header", with(0, 8)},
      {"not a polygon", with(4, 25)},
      {"curve of another type", with(16, 3)},
      {"curve with more points than bytes", with(18, 9)},
      {"cut inside the header", Bytes(good.begin(), good.begin() + 10)},
  };
  for (const Case& c : cases) {
    uint16_t st;
    Convert(c.outline, &st);
    EXPECT_EQ(st, TT_BAD_OUTLINE) << c.what;
  }
}

TEST(NativeOutline, AFullSinkOverflows) {
  Bytes many;
  for (int i = 0; i < 20; ++i) {
    // The input is sound, so room is what runs out: 20 contours of a move, three lines and a
    // closing line are 100 atoms, each with at least an x and a y word, against 120 words.
    Bytes p = Polygon(0, 0, {{TT_PRIM_LINE, {{10, 0}, {10, 10}, {0, 10}}}});
    many.insert(many.end(), p.begin(), p.end());
  }
  uint16_t st;
  Convert(many, &st, 120);
  EXPECT_EQ(st, TT_OVERFLOW);
}

TEST(KerningPairs, FirstMatchingPairWins) {
  const KERNINGPAIR pairs[] = {{'A', 'V', -80}, {'A', 'V', -10}, {'V', 'A', -70}};
  EXPECT_EQ(TrueTypeKerning(pairs, 3, 'A', 'V'), -80);
  EXPECT_EQ(TrueTypeKerning(pairs, 3, 'V', 'A'), -70);
  EXPECT_EQ(TrueTypeKerning(pairs, 3, 'V', 'V'), 0);
}

TEST(TypeOneManager, IsBuiltInAndListsTheUrwFonts) {
  HMODULE atm = GetModuleHandle("ATM");
  ASSERT_TRUE(atm);
  auto version = reinterpret_cast<WORD (*)()>(GetProcAddress(atm, "ATMGetVersion"));
  auto up = reinterpret_cast<BOOL (*)()>(GetProcAddress(atm, "ATMIsUp"));
  // Checked before the calls below, which would otherwise go through null pointers.
  ASSERT_TRUE(version && up && GetProcAddress(atm, "ATMFontSelected"));
  EXPECT_TRUE(up());
  EXPECT_EQ(version() & 0xFF, 2);
  char value[256];
  GetPrivateProfileString("Fonts", "Nimbus Roman,BOLDITALIC", "", value, sizeof value, "ATM.INI");
  std::string v = value;
  EXPECT_NE(v.find("NimbusRoman-BoldItalic"), std::string::npos) << v;
  EXPECT_NE(v.find(','), std::string::npos);
}

}  // namespace
