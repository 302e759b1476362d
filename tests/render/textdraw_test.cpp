// Device text in Outline and Preview views: the characters of a run that
// share a baseline go to GDI together, each at its own place; the picture
// must be the one a call per character gives, across kerned and spaced
// steps, a colour change inside the line, a second baseline and glyphs cut
// by the view's edges.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "model/atoms.h"
#include "model/textservices.h"
#include "object_fixture.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"
#include "render_fixture.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr int16_t kSize = 320;  // 20 pixels at 100 %

HFONT ArialFor(const FontRequest& rq) {
  return CreateFont(-rq.word2, -rq.word3, rq.word1, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 2, 0, "Arial");
}

// Makes the run's GDI font and nothing else: every character is device text.
uint16_t ArialEngine(uint16_t code, FontRequest* rq) {
  if (code == FE_MAKE_GDI_FONT) {
    rq->gdiFont = ArialFor(*rq);
    return 0;
  }
  return code == FE_RELEASE_CACHE ? 0 : 1;
}

struct Placed {
  Coord x, y;
  char code;
  COLORREF colour;
};

// Steps as kerning and spacing leave them: tight, wide, backwards; a space
// passed over; a second baseline; one character over the view's left edge
// and one over its bottom.
const Placed kText[] = {
    {-14410, -10800, 'W', kBlue}, {-14200, -10800, 'A', kBlue}, {-14010, -10800, 'V', kBlue},
    {-13830, -10800, 'A', kBlue}, {-13700, -10800, ' ', kBlue}, {-13600, -10800, 'T', kBlue},
    {-13420, -10800, 'o', kBlue}, {-13455, -10800, 'y', kBlue}, {-13200, -10800, 'f', kGreen},
    {-13140, -10800, 'i', kGreen}, {-13000, -10800, 'g', kGreen}, {-14300, -11300, 'L', kGreen},
    {-14100, -11300, 'j', kGreen}, {-13900, -14780, 'Q', kGreen}, {-13700, -14780, 'g', kGreen},
};

class TextDrawTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    saved_ = TextServices;
    TextServices.fontEngine = ArialEngine;
  }
  void TearDown() override {
    TextServices = saved_;
    RenderTest::TearDown();
  }
  void AppendText() {
    Object text(AT_INSTTEXT);
    text.TextLine(-14600, -12600, -15000, -10400).Add(SolidFill(kBlue)).Add(LineStyle(FK_NONE)).Run(kSize);
    COLORREF colour = kBlue;
    for (const Placed& p : kText) {
      if (p.colour != colour) text.Add(SolidFill(p.colour));
      colour = p.colour;
      text.Char(p.x, p.y, uint8_t(p.code));
    }
    AppendToLayer(text);
  }
  // The same characters by one ExtTextOut each, where the view maps them.
  std::vector<COLORREF> OneCallPerCharacter() {
    HDC screen = GdiTestScreenDC();
    HDC other = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, kW, kH);
    HGDIOBJ oldBitmap = SelectObject(other, bm);
    PatBlt(other, 0, 0, kW, kH, WHITENESS);
    FontRequest rq{};
    rq.word2 = int16_t(MapViewLength(kSize));
    HFONT font = ArialFor(rq);
    HGDIOBJ oldFont = SelectObject(other, font);
    SetTextAlign(other, TA_BASELINE);
    SetBkMode(other, TRANSPARENT);
    RECT clip = Render.deviceClip;
    for (const Placed& p : kText) {
      if (p.code == ' ') continue;
      SetTextColor(other, p.colour);
      POINT at = MapViewPoint(p.x, p.y);
      ExtTextOut(other, at.x, at.y, ETO_CLIPPED, &clip, &p.code, 1, nullptr);
    }
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels.push_back(GetPixel(other, x, y) & 0xFFFFFF);
    SelectObject(other, oldFont);
    DeleteObject(font);
    SelectObject(other, oldBitmap);
    DeleteObject(bm);
    DeleteDC(other);
    return pixels;
  }
  TextServiceTable saved_;
};

TEST_F(TextDrawTest, ARunOnOneBaselineDrawsAsACallPerCharacterDoes) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf")) GTEST_SKIP();
  AppendText();
  for (short kind : {kViewOutline, kViewPreview}) {
    SCOPED_TRACE(kind);
    ViewSlots[0].viewKind = kind;
    Clear();
    Paint();
    std::vector<COLORREF> drawn = Pixels(), expected = OneCallPerCharacter();
    int differing = 0, ink = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
      differing += drawn[i] != expected[i];
      ink += expected[i] != kWhite;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 400);  // the characters were drawn at all
  }
}

}  // namespace
