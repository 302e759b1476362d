#include "model/colormodel.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Rgb {
  int16_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

struct Ink {
  int16_t c, m, y, k, tint, sixth;
  bool operator==(const Ink&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Ink& i) {
  return os << i.c << "," << i.m << "," << i.y << "," << i.k << " tint " << i.tint << " sixth " << i.sixth;
}

Ink ToCmyk(Rgb c, double factor) {
  Ink i;
  RgbToCmyk(c.r, c.g, c.b, factor, &i.c, &i.m, &i.y, &i.k, &i.tint, &i.sixth);
  return i;
}
Rgb FromCmyk(Ink i) {
  Rgb c;
  CmykToRgb(i.c, i.m, i.y, i.k, i.tint, i.sixth, &c.r, &c.g, &c.b);
  return c;
}

TEST(ColorValues, WhiteAndBlack) {
  ColorValue v;
  InitWhiteColor(&v);
  EXPECT_EQ((std::array<int, 6>{v.magenta, v.cyan, v.black, v.yellow, v.tint, v.marker}),
            (std::array<int, 6>{0, 0, 0, 0, 200, 128}));
  InitBlackColor(&v);
  EXPECT_EQ((std::array<int, 6>{v.magenta, v.cyan, v.black, v.yellow, v.tint, v.marker}),
            (std::array<int, 6>{0, 0, 200, 0, 200, 128}));
}

TEST(ColorValues, RgbToCmykByTheBook) {
  struct Case {
    Rgb rgb;
    double factor;
    Ink ink;
  } cases[] = {
      {{255, 255, 255}, 0.5, {0, 0, 0, 0, 200, 0}},
      {{0, 0, 0}, 0.5, {100, 100, 100, 100, 200, 0}},
      {{0, 0, 0}, 1.0, {0, 0, 0, 200, 200, 0}},
      {{255, 0, 0}, 0.5, {0, 200, 200, 0, 200, 0}},
      // (255 - 100) * 0.784 + 0.499 = 122.019; min 122 * 0.5 + 0.499 = 61.499.
      {{100, 100, 100}, 0.5, {61, 61, 61, 61, 200, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ToCmyk(c.rgb, c.factor), c.ink) << c.rgb;
}

TEST(ColorValues, BlackLimitCapsTheGeneratedBlack) {
  struct Case {
    Rgb rgb;
    int16_t limit;
    Ink ink;
  } cases[] = {
      {{0, 0, 0}, 200, {0, 0, 0, 200, 200, 0}},    // kk 200 = limit: factor 1
      {{0, 0, 0}, 0, {200, 200, 200, 0, 200, 0}},  // kk > 0, limit 0: factor 0
      {{0, 0, 0}, 100, {100, 100, 100, 100, 200, 0}},
      {{255, 255, 255}, 50, {0, 0, 0, 0, 200, 0}},  // kk 0 below the limit
  };
  for (const Case& c : cases) {
    Ink i;
    RgbToCmykBlackLimit(c.rgb.r, c.rgb.g, c.rgb.b, c.limit, &i.c, &i.m, &i.y, &i.k, &i.tint, &i.sixth);
    EXPECT_EQ(i, c.ink) << c.rgb << " limit " << c.limit;
  }
}

TEST(ColorValues, DisplayFormTruncatesWhereTheScreenColourRounds) {
  struct Case {
    ColorValue value;
    DisplayColor display;  // blue, black, red, green
    Rgb screen;
  } cases[] = {
      // 200 x 1.275 comes out just below 255 in double arithmetic: the display
      // form, which truncates, keeps 1 of red; the screen colour rounds it away.
      {{0, 200, 0, 0, 200, 128}, {255, 0, 1, 255}, {0, 255, 255}},
      {{0, 100, 0, 0, 200, 128}, {255, 0, 128, 255}, {128, 255, 255}},
      // Cyan 2: 2.55 truncates to 2 in the display form, rounds to 3 on screen.
      {{0, 2, 0, 0, 200, 128}, {255, 0, 253, 255}, {252, 255, 255}},
      {{0, 0, 200, 0, 200, 128}, {255, 254, 255, 255}, {0, 0, 0}},
      {{50, 50, 0, 50, 100, 0}, {224, 0, 224, 224}, {223, 223, 223}},
      // Tint 0 is white whatever the inks.
      {{200, 200, 200, 200, 0, 0}, {255, 0, 255, 255}, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    DisplayColor d;
    CmykToRgbk(&c.value, &d);
    EXPECT_EQ(PackDisplayColor(d), PackDisplayColor(c.display)) << int(c.value.cyan);
    Ink ink{c.value.cyan, c.value.magenta, c.value.yellow, c.value.black, c.value.tint, c.value.marker};
    EXPECT_EQ(FromCmyk(ink), c.screen) << int(c.value.cyan);
  }
}

TEST(ColorValues, DisplayFormBackToInks) {
  ColorValue v;
  // Red, green and blue 0 without a black byte: pure black, no coloured ink.
  RgbkToCmyk(PackDisplayColor({0, 0, 0, 0}), &v, 0.5f);
  EXPECT_EQ((std::array<int, 6>{v.magenta, v.cyan, v.black, v.yellow, v.tint, v.marker}),
            (std::array<int, 6>{0, 0, 200, 0, 200, 128}));
  // A grey without black byte: half the common ink becomes black.
  RgbkToCmyk(PackDisplayColor({100, 0, 100, 100}), &v, 0.5f);
  EXPECT_EQ((std::array<int, 4>{v.magenta, v.cyan, v.black, v.yellow}), (std::array<int, 4>{61, 61, 61, 61}));
  // With a black byte of its own nothing is generated.
  RgbkToCmyk(PackDisplayColor({255, 51, 0, 255}), &v, 0.5f);
  EXPECT_EQ((std::array<int, 4>{v.magenta, v.cyan, v.black, v.yellow}), (std::array<int, 4>{0, 200, 40, 0}));
  // Every value with a black of its own survives the display form and back
  // within one step, since both directions scale by 255/200.
  for (int c = 0; c <= 200; c += 7)
    for (int k = 5; k <= 200; k += 13) {
      ColorValue in{uint8_t(c / 2), uint8_t(c), uint8_t(k), uint8_t(200 - c), 200, 128}, out;
      DisplayColor d;
      CmykToRgbk(&in, &d);
      RgbkToCmyk(PackDisplayColor(d), &out, 0.5f);
      EXPECT_LE(std::abs(out.cyan - in.cyan), 1);
      EXPECT_LE(std::abs(out.magenta - in.magenta), 1);
      EXPECT_LE(std::abs(out.yellow - in.yellow), 1);
      EXPECT_LE(std::abs(out.black - in.black), 1);
    }
}

TEST(ColorValues, HueModels) {
  struct Case {
    Rgb rgb;
    int16_t hsvH, hsvS, hsvV, hslH, hslS, hslL;
  } cases[] = {
      {{0, 0, 0}, 0, 0, 0, 0, 0, 0},
      {{128, 128, 128}, 0, 0, 100, 0, 0, 100},
      {{255, 0, 0}, 0, 200, 200, 0, 200, 100},
      {{0, 255, 0}, 120, 200, 200, 120, 200, 100},
      {{0, 0, 255}, 240, 200, 200, 240, 200, 100},
      {{255, 0, 1}, 360, 200, 200, 360, 200, 100},  // rounding after the wrap
      {{255, 255, 0}, 60, 200, 200, 60, 200, 100},  // two maxima: the later test wins in HSV
  };
  for (const Case& c : cases) {
    int16_t h, s, v;
    RgbToHsv(c.rgb.r, c.rgb.g, c.rgb.b, &h, &s, &v);
    EXPECT_EQ((std::array<int16_t, 3>{h, s, v}), (std::array<int16_t, 3>{c.hsvH, c.hsvS, c.hsvV})) << c.rgb;
    RgbToHsl(c.rgb.r, c.rgb.g, c.rgb.b, &h, &s, &v);
    EXPECT_EQ((std::array<int16_t, 3>{h, s, v}), (std::array<int16_t, 3>{c.hslH, c.hslS, c.hslL})) << c.rgb;
  }
  Rgb a, b;
  HsvToRgb(360, 200, 200, &a.r, &a.g, &a.b);
  HsvToRgb(0, 200, 200, &b.r, &b.g, &b.b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, (Rgb{255, 0, 0}));
  HslToRgb(360, 150, 120, &a.r, &a.g, &a.b);
  HslToRgb(0, 150, 120, &b.r, &b.g, &b.b);
  EXPECT_EQ(a, b);
  HslToRgb(77, 150, 0, &a.r, &a.g, &a.b);
  EXPECT_EQ(a, (Rgb{0, 0, 0}));
  HslToRgb(240, 200, 100, &a.r, &a.g, &a.b);
  EXPECT_EQ(a, (Rgb{0, 0, 255}));
  HsvToRgb(120, 200, 200, &a.r, &a.g, &a.b);
  EXPECT_EQ(a, (Rgb{0, 255, 0}));
  HsvToRgb(200, 0, 100, &a.r, &a.g, &a.b);  // 127.5 + 0.499 truncates to 127
  EXPECT_EQ(a, (Rgb{127, 127, 127}));
  Ink ink;
  HslToCmyk(0, 200, 100, &ink.c, &ink.m, &ink.y, &ink.k, &ink.tint, &ink.sixth);
  EXPECT_EQ(ink, (Ink{0, 200, 200, 0, 200, 0}));
  HsvToCmyk(0, 0, 0, &ink.c, &ink.m, &ink.y, &ink.k, &ink.tint, &ink.sixth);
  EXPECT_EQ(ink, (Ink{100, 100, 100, 100, 200, 0}));
  CmykToHsl(0, 200, 200, 0, 200, 0, &a.r, &a.g, &a.b);
  EXPECT_EQ(a, (Rgb{0, 200, 100}));
  CmykToHsv(200, 200, 0, 0, 200, 0, &a.r, &a.g, &a.b);
  EXPECT_EQ(a, (Rgb{240, 200, 200}));
}

// The screen models are inverses up to their steps: whole degrees of hue and
// half-percent steps of saturation, lightness and value.
TEST(ColorValues, RoundTripsStayWithinTheModelsSteps) {
  int worstHsl = 0, worstHsv = 0, worstCmyk = 0;
  for (int r = 0; r <= 255; r += 15)
    for (int g = 0; g <= 255; g += 17)
      for (int b = 0; b <= 255; b += 51) {
        int16_t h, s, l;
        Rgb back;
        RgbToHsl(r, g, b, &h, &s, &l);
        HslToRgb(h, s, l, &back.r, &back.g, &back.b);
        worstHsl = std::max({worstHsl, std::abs(back.r - r), std::abs(back.g - g), std::abs(back.b - b)});
        RgbToHsv(r, g, b, &h, &s, &l);
        HsvToRgb(h, s, l, &back.r, &back.g, &back.b);
        worstHsv = std::max({worstHsv, std::abs(back.r - r), std::abs(back.g - g), std::abs(back.b - b)});
        back = FromCmyk(ToCmyk({int16_t(r), int16_t(g), int16_t(b)}, 0.5));
        worstCmyk = std::max({worstCmyk, std::abs(back.r - r), std::abs(back.g - g), std::abs(back.b - b)});
      }
  EXPECT_LE(worstHsl, 3);
  EXPECT_LE(worstHsv, 3);
  EXPECT_LE(worstCmyk, 2);
}

}  // namespace
