// The built-in device's gradient fill: the colour ramps, the records a
// gradient shape leaves in a memory metafile, and the pixels it leaves on
// a memory DC (bands inside the shape, the background outside it).
#include "cgi/gdigradient.h"
#include "gdi_dc_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace gditest;
using Record = DeviceOnDc::Record;

// Interior style 6 from colour index 2 (red) to 4 (blue), with the
// gradient comments on.
void UseGradient(int type, std::initializer_list<int> axis, bool comments = true) {
  TheDrawState()->setup->gradientComment = comments ? 1 : 0;
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {6}));
  Bytes b;
  PutWord(b, OP_INTERPINTDEF);
  PutWord(b, 14);
  for (int w : axis) PutWord(b, w);
  for (int w : {2, 4, type}) PutWord(b, w);
  DeviceOnDc::Send(b);
}

// The data of an escape record.
std::string EscapeData(const Record& r) {
  std::string out;
  for (size_t i = 2; i < r.words.size(); ++i) {
    out.push_back(char(r.words[i] & 0xFF));
    out.push_back(char(uint16_t(r.words[i]) >> 8));
  }
  return out.substr(0, size_t(r.words[1]));
}

TEST(GdiGradient, RampsOfThirtyTwoAndOfThirtyOneColoursThereAndBack) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  const CgiPoint16 square[4] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
  struct Case {
    int type;
    int bands;
  } cases[] = {{1, 32}, {3, 31}, {0, 32}, {2, 32}};
  for (const Case& c : cases) {
    UseGradient(c.type, {10, 50, 90, 50});
    ResolveFillAttributes();
    uint16_t listed = TheDrawState()->colorListCount;
    PrepareGradient(square, 4);
    const GdiGradient& g = TheDrawState()->gradient;
    ASSERT_EQ(g.bands, c.bands) << c.type;
    EXPECT_EQ(TheDrawState()->colorListCount, listed + c.bands);
    // From red towards blue, truncated steps of 255/32 (255/16 there and back).
    EXPECT_EQ(std::vector<int>(g.colors, g.colors + 3), (std::vector<int>{255, 0, 0})) << c.type;
    int n = c.type == 3 ? 16 : 32;
    int top = c.type == 3 ? 15 : 31;
    EXPECT_EQ(g.colors[3 * top], int(255 + top * (-255.0 / n))) << c.type;
    EXPECT_EQ(g.colors[3 * top + 2], int(top * (255.0 / n))) << c.type;
    if (c.type == 3) {
      EXPECT_EQ(std::memcmp(g.colors + 3 * 16, g.colors + 3 * 14, 3), 0);
      EXPECT_EQ(std::memcmp(g.colors + 3 * 30, g.colors, 3), 0);
    }
  }
  // The colours collected for the palette grow past 256 entries.
  for (int i = 0; i < 9; ++i) PrepareGradient(square, 4);
  EXPECT_GT(TheDrawState()->colorListCount, 256);
  EXPECT_EQ(TheDevice()->frame.stackCount, 0);
}

TEST(GdiGradient, APolygonsRecordsComeInTheSandwichOrder) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  UseGradient(1, {10, 50, 90, 50});
  DeviceOnDc::Send(Packet(OP_POLYGON, {10, 10, 90, 10, 90, 90, 10, 90}));
  auto records = device.Records();
  // The comments and polygons, in order: G(INFO), B(egin Skip), E(nd
  // Skip), P(olygon), R(aster operation NOTXOR).
  std::string order;
  std::vector<std::string> comments;
  for (const Record& r : records) {
    if (r.function == META_ESCAPE && r.words[0] == MFCOMMENT) {
      std::string data = EscapeData(r);
      comments.push_back(data);
      order += data == "Begin Skip" ? 'B' : data == "End Skip" ? 'E' : data.substr(0, 5) == "GINFO" ? 'G' : '?';
    } else if (r.function == META_POLYGON) {
      order += 'P';
    } else if (r.function == META_SETROP2 && r.words[0] == R2_NOTXORPEN) {
      order += 'R';
    }
  }
  // Bands: the box before the start point, 31 strips up to the end
  // point, and the last colour's band from there to the box's far side.
  std::string bands = "R" + std::string(1 + 31 + 1, 'P');
  EXPECT_EQ(order, "GB" + bands + "E" + "BE" + "P" + "B" + bands + "E");
  ASSERT_FALSE(comments.empty());
  const std::string& info = comments[0];
  ASSERT_EQ(info.size(), size_t(kGradientInfoBytes));
  auto word = [&](int at) { return int16_t(uint8_t(info[at]) | uint8_t(info[at + 1]) << 8); };
  auto color = [&](int at) { return (uint32_t(word(at)) & 0xFFFF) | uint32_t(uint16_t(word(at + 2))) << 16; };
  CgiPoint16 ends[2] = {{10, 50}, {90, 50}};
  EXPECT_EQ((std::vector<int>{word(5), word(7), word(9), word(11)}),
            (std::vector<int>{ends[0].x, ends[0].y, ends[1].x, ends[1].y}));
  EXPECT_EQ(color(13), uint32_t(PALETTERGB(255, 0, 0)));
  EXPECT_EQ(color(17), uint32_t(PALETTERGB(0, 0, 255)));
  EXPECT_EQ(word(21), 1);
}

TEST(GdiGradient, WithoutTheCommentFlagTheShapeIsFilledInTheStartColour) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  UseGradient(1, {10, 50, 90, 50}, false);
  DeviceOnDc::Send(Packet(OP_POLYGON, {10, 10, 90, 10, 90, 90, 10, 90}));
  EXPECT_EQ(device.Pixel(50, 50), kRed);
  EXPECT_EQ(device.Pixel(80, 30), kRed);
}

// Near the start of a red-to-blue gradient.
bool Reddish(COLORREF c) { return GetRValue(c) > 200 && GetBValue(c) < 60 && GetGValue(c) == 0; }

TEST(GdiGradient, BandsAndRingsStayInsideTheirShapes) {
  struct Case {
    const char* what;
    Bytes shape;
    int type;
    std::initializer_list<int> axis;
    POINT nearStart, nearEnd, outsideInBox;
  } cases[] = {
      {"polygon, bands", Packet(OP_POLYGON, {20, 20, 180, 20, 100, 180}), 1, {20, 20, 180, 20}, {30, 24}, {170, 24},
       {30, 150}},
      {"polygon set, bands", Packet(OP_POLYGONSET, {20, 20, 1, 180, 20, 1, 180, 180, 1, 20, 180, 3,  //
                                                    80, 80, 1, 120, 80, 1, 120, 120, 1, 80, 120, 3}),
       1, {20, 100, 180, 100}, {25, 100}, {175, 100}, {100, 100}},
      {"circle, bands", Packet(OP_CIRCLE, {100, 100, 80}), 1, {100, 20, 100, 180}, {100, 25}, {100, 175}, {25, 25}},
      {"circle, rings", Packet(OP_CIRCLE, {100, 100, 80}), 0, {100, 100, 180, 100}, {100, 100}, {100, 178},
       {24, 24}},
      {"polygon, box rings", Packet(OP_POLYGON, {20, 60, 180, 60, 180, 140, 20, 140}), 2, {100, 100, 0, 0},
       {100, 100}, {22, 62}, {100, 40}},
  };
  for (const Case& c : cases) {
    DeviceOnDc device;
    ASSERT_EQ(device.result, CGI_OK);
    UseGradient(c.type, c.axis);
    DeviceOnDc::Send(c.shape);
    EXPECT_EQ(TheDevice()->frame.stackCount, 0) << c.what;
    COLORREF start = device.Pixel(c.nearStart.x, c.nearStart.y), end = device.Pixel(c.nearEnd.x, c.nearEnd.y);
    EXPECT_TRUE(Reddish(start)) << c.what << std::hex << " " << start;
    EXPECT_GT(GetBValue(end), GetBValue(start) + 150) << c.what << std::hex << " " << end;
    EXPECT_GT(GetRValue(start), GetRValue(end) + 150) << c.what << std::hex << " " << end;
    EXPECT_EQ(device.Pixel(c.outsideInBox.x, c.outsideInBox.y), kWhite) << c.what;
    // Outside the shape's box nothing changed; inside the shape no pixel
    // is left white or turned a colour off the red-to-blue ramp.
    EXPECT_EQ(device.Pixel(5, 5), kWhite) << c.what;
    EXPECT_EQ(device.Pixel(195, 195), kWhite) << c.what;
    int offRamp = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) offRamp += GetGValue(device.Pixel(x, y)) != 0 && device.Pixel(x, y) != kWhite;
    EXPECT_EQ(offRamp, 0) << c.what;
  }
}

TEST(GdiGradient, TheDcIsLeftWithTheFramesObjectsAndRasterOperation) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  UseGradient(1, {20, 100, 180, 100});
  DeviceOnDc::Send(Packet(OP_EDGEVIS, {1}));
  DeviceOnDc::Send(Packet(OP_POLYGON, {20, 20, 180, 20, 180, 180, 20, 180}));
  EXPECT_EQ(GetROP2(HDC(TheDrawState()->outputDc)), R2_COPYPEN);
  // The edge is drawn after the fill, in black.
  EXPECT_EQ(device.Pixel(100, 20), kBlack);
  EXPECT_TRUE(Reddish(device.Pixel(24, 100)));
  // A solid polygon drawn next gets its own brush.
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {1}));
  DeviceOnDc::Send(Packet(OP_FILLCOLR, {3}));
  DeviceOnDc::Send(Packet(OP_EDGEVIS, {0}));
  DeviceOnDc::Send(Packet(OP_POLYGON, {0, 190, 10, 190, 10, 199, 0, 199}));
  EXPECT_EQ(device.Pixel(5, 195), RGB(0, 255, 0));
}

}  // namespace
