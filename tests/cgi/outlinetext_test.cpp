// Outline text drawn by the built-in device onto a memory DC: glyphs
// filled as figures, the text box, the shadow pass and the decoration
// lines, checked by pixels.
#include "cgi/gdidevice.h"
#include "cgi/setup.h"
#include "cgi/textruns.h"
#include "gdi_dc_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace gditest;

// The device on a host's DC drawing outline text with the fixture's Speedo
// font as the fallback file: height 100 (an em of 137 units). The fixture
// keeps the font directory; each test opens its devices one after another.
class OutlinePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("cgi_outline_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::string(KWZ_TEST_DATA) + "/../../fuzz/corpus/speedo/fixture.spd",
                               dir / "BX000003.SPD", std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The open device set to draw outline text from the directory.
  void Prepare(const DeviceOnDc& device) {
    ASSERT_EQ(device.result, CGI_OK);
    GdiDevice* d = TheDevice();
    std::snprintf(d->fontDirectory, sizeof d->fontDirectory, "%s", dir.string().c_str());
    TheDrawState()->setup->textMode = kTextOutline;
    d->attributes.text.height = 100;
    const double orientation[4] = {0, 1, 1, 0};
    std::copy(orientation, orientation + 4, d->attributes.text.orientation);
  }
  static void Text(int x, int y, const std::string& text) {
    Bytes b;
    PutWord(b, OP_TEXT);
    PutWord(b, int(8 + text.size()));
    PutWord(b, x);
    PutWord(b, y);
    PutWord(b, 1);
    PutWord(b, int(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    DeviceOnDc::Send(b);
  }
  static std::string Map(const DeviceOnDc& device, int step = 4) {
    std::string out;
    for (int y = 0; y < kSize; y += step) {
      for (int x = 0; x < kSize; x += step) {
        COLORREF c = device.Pixel(x, y);
        out += c == kWhite ? '.' : c == kBlack ? '#' : c == kRed ? 'r' : c == kBlue ? 'b' : c == RGB(0, 255, 0) ? 'g' : '?';
      }
      out += '\n';
    }
    return out;
  }
  std::filesystem::path dir;
};

// Pixels of the colour inside the rectangle.
int Count(const DeviceOnDc& device, COLORREF color, RECT r = {0, 0, kSize, kSize}) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += device.Pixel(x, y) == color;
  return n;
}

// The rows where the colour covers more than the given pixels.
std::vector<int> RowsOf(const DeviceOnDc& device, COLORREF color, int least) {
  std::vector<int> rows;
  for (int y = 0; y < kSize; ++y)
    if (Count(device, color, {0, y, kSize, y + 1}) > least) rows.push_back(y);
  return rows;
}

// A point well inside the first "!" of the fixture at (20, 50), and one
// beside the glyphs inside the text box.
constexpr POINT kInGlyph{40, 60};
constexpr POINT kBesideGlyphs{100, 140};

TEST_F(OutlinePixels, GlyphsFillAsFiguresOrShowOnlyTheirEdgesWhenHollow) {
  int filled = 0;
  {
    DeviceOnDc device;
    Prepare(device);
    Text(20, 50, "!!");
    EXPECT_EQ(TheDevice()->frame.stackCount, 0);
    EXPECT_EQ(TheDevice()->frame.state, kStateBody);
    EXPECT_EQ(device.Pixel(kInGlyph.x, kInGlyph.y), kBlack) << Map(device);
    EXPECT_EQ(device.Pixel(kBesideGlyphs.x, kBesideGlyphs.y), kWhite) << Map(device);
    filled = Count(device, kBlack);
    EXPECT_GT(filled, 2000);
  }
  // Hollow characters: the edges alone, in the character colour.
  DeviceOnDc hollow;
  Prepare(hollow);
  TheDevice()->charMode = 1;
  TheDrawState()->modes.charFlag = 1;
  TheDrawState()->modes.charColor = 2;
  Text(20, 50, "!!");
  EXPECT_EQ(hollow.Pixel(kInGlyph.x, kInGlyph.y), kWhite) << Map(hollow);
  EXPECT_GT(Count(hollow, kRed), 100);
  EXPECT_LT(Count(hollow, kRed), filled / 2);
  EXPECT_EQ(Count(hollow, kBlack), 0);
}

TEST_F(OutlinePixels, AppendedTextFillsItsGlyphsToo) {
  DeviceOnDc device;
  Prepare(device);
  Bytes first = Packet(OP_TEXT, {20, 50, 0, 1});
  first.push_back('!');
  first[2] = uint8_t(first.size() - 4);
  DeviceOnDc::Send(first);
  EXPECT_EQ(TheDevice()->frame.state, kStateTextPending);
  Bytes more = Packet(OP_APPENDTEXT, {1, 1});
  more.push_back('!');
  more[2] = uint8_t(more.size() - 4);
  DeviceOnDc::Send(more);
  EXPECT_EQ(TheDevice()->frame.state, kStateBody);
  EXPECT_EQ(device.Pixel(kInGlyph.x, kInGlyph.y), kBlack) << Map(device);
  EXPECT_EQ(TheDevice()->frame.stackCount, 0);
}

TEST_F(OutlinePixels, AnOpaqueTextPaintsItsBoxInTheAuxiliaryColour) {
  for (int transparency : {1, 0}) {
    DeviceOnDc device;
    Prepare(device);
    DeviceOnDc::Send(Packet(OP_AUXCOLR, {3}));
    DeviceOnDc::Send(Packet(OP_TRAN, {transparency}));
    Text(20, 50, "!!");
    EXPECT_EQ(device.Pixel(kBesideGlyphs.x, kBesideGlyphs.y), transparency ? kWhite : RGB(0, 255, 0)) << Map(device);
    EXPECT_EQ(device.Pixel(kInGlyph.x, kInGlyph.y), kBlack);
    EXPECT_EQ(device.Pixel(5, 5), kWhite);
  }
}

TEST_F(OutlinePixels, AShadowPassComesFirstMovedByTheShadowOffset) {
  for (int hollowMode : {0, 1}) {
    DeviceOnDc device;
    Prepare(device);
    TheDevice()->shadowMode = 1;
    TheDevice()->charMode = int16_t(hollowMode);
    TheDrawState()->modes.shadowColor = 2;
    TheDrawState()->modes.shadowOffset[0] = 20;  // 0.2 of 72.7: 14 units
    TheDrawState()->modes.shadowOffset[1] = 20;
    Text(20, 50, "!!");
    if (hollowMode) {
      EXPECT_EQ(Count(device, kRed), 0) << "no shadow pass for hollow characters";
      continue;
    }
    EXPECT_GT(Count(device, kRed), 200) << Map(device);
    EXPECT_EQ(device.Pixel(kInGlyph.x, kInGlyph.y), kBlack);  // the text pass on top
    // The first glyph's lowest tip and its shadow's, 14 units right and down.
    POINT glyphTip{}, shadowTip{};
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < 90; ++x) {
        if (device.Pixel(x, y) == kBlack) glyphTip = {x, y};
        if (device.Pixel(x, y) == kRed) shadowTip = {x, y};
      }
    EXPECT_NEAR(shadowTip.y - glyphTip.y, 14, 1) << Map(device);
    EXPECT_NEAR(shadowTip.x - glyphTip.x, 14, 2);
  }
}

TEST_F(OutlinePixels, DecorationLinesRunAtTheBottomAtATenthAndAtHalfTheBoxHeight) {
  std::vector<int> centres;
  for (int bits : {1, 2, 4}) {
    DeviceOnDc decorated;
    Prepare(decorated);
    TheDevice()->underlineMode = int16_t(bits);
    TheDrawState()->modes.underlineColor = 4;
    Text(20, 50, "!!");
    std::vector<int> rows = RowsOf(decorated, kBlue, 100);
    ASSERT_FALSE(rows.empty()) << bits;
    EXPECT_LE(rows.back() - rows.front() + 1, 10) << bits;  // one line 8 units wide
    centres.push_back((rows.front() + rows.back()) / 2);
  }
  // The box is 1.5 times the height: 150 units.
  EXPECT_NEAR(std::abs(centres[1] - centres[0]), 0.102 * 150, 2);
  EXPECT_NEAR(std::abs(centres[2] - centres[0]), 0.5 * 150, 2);
  EXPECT_EQ(centres[1] > centres[0], centres[2] > centres[0]);
}

// Device text keeps within the clip rectangle.
TEST(DeviceTextPixels, EachOutputIsClipped) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  TheDevice()->attributes.text.height = 60;
  const double orientation[4] = {0, 1, 1, 0};
  std::copy(orientation, orientation + 4, TheDevice()->attributes.text.orientation);
  TheDevice()->shadowMode = 1;
  TheDrawState()->modes.shadowColor = 2;
  TheDrawState()->modes.shadowOffset[0] = TheDrawState()->modes.shadowOffset[1] = 10;
  DeviceOnDc::Send(Packet(OP_CLIPRECT, {0, 0, 60, 200}));
  DeviceOnDc::Send(Packet(OP_CLIPIND, {1}));
  Bytes b = Packet(OP_TEXT, {10, 100, 1, 8});
  for (char c : std::string("WWWWWWWW")) b.push_back(uint8_t(c));
  b[2] = uint8_t(b.size() - 4);
  DeviceOnDc::Send(b);
  EXPECT_GT(Count(device, kBlack, {0, 0, 60, kSize}), 50);
  EXPECT_GT(Count(device, kRed, {0, 0, 60, kSize}), 20);
  EXPECT_EQ(Count(device, kWhite, {61, 0, kSize, kSize}), (kSize - 61) * kSize);
}

// The device text's font is made once for its description, and the
// spacing and alignment are given to the DC only when they change.
TEST(DeviceTextRecords, TheFontIsMadeOnlyWhenItsDescriptionChanges) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  const double orientation[4] = {0, 1, 1, 0};
  std::copy(orientation, orientation + 4, TheDevice()->attributes.text.orientation);
  auto text = [](double height) {
    TheDevice()->attributes.text.height = height;
    Bytes b = Packet(OP_TEXT, {10, 100, 1, 2});
    b.push_back('a');
    b.push_back('b');
    b[2] = uint8_t(b.size() - 4);
    DeviceOnDc::Send(b);
  };
  text(40);
  text(40);
  text(60);
  auto records = device.Records();
  EXPECT_EQ(DeviceOnDc::Only(records, META_CREATEFONTINDIRECT).size(), 2u);
  EXPECT_EQ(DeviceOnDc::Only(records, META_SETTEXTALIGN).size(), 1u);
  EXPECT_EQ(DeviceOnDc::Only(records, META_TEXTOUT).size(), 3u);
}

}  // namespace
