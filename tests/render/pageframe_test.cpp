#include <set>

#include "render_fixture.h"

namespace {

constexpr COLORREF kDesk = RGB(192, 192, 192);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kMargin = RGB(0, 63, 255);

class PageFrameTest : public RenderTest {};

// At 100 % the page's lower-left corner stands at pixel (36, 239): its
// outline red, the sheet white, the shadow 3 to 6 pixels below and to the
// right of it.
TEST_F(PageFrameTest, PageOutlineAndShadowAt100Percent) {
  DrawPageArea(0, HDC());
  Keep("page100.bmp");
  EXPECT_EQ(At(36, 200), kRed);   // the left edge
  EXPECT_EQ(At(100, 239), kRed);  // the bottom edge
  EXPECT_EQ(At(100, 200), kWhite);
  EXPECT_EQ(At(35, 200), kWhite);  // the pasteboard in the view's background colour
  // Shadow below: rows 240 to 244 from x = 39.
  for (int y = 240; y <= 244; ++y) {
    EXPECT_EQ(At(39, y), kShadow) << y;
    EXPECT_EQ(At(300, y), kShadow) << y;
    EXPECT_EQ(At(38, y), kWhite) << y;
  }
  EXPECT_EQ(At(100, 245), kWhite);
  // Margins one inch (72 pixels) inside: dotted blue at x = 108.
  int blue = 0;
  for (int y = 0; y < 167; ++y) blue += At(108, y) == kMargin;
  EXPECT_GT(blue, 20);
  EXPECT_EQ(At(108, 168), kWhite);
  // The grid is off by default.
  EXPECT_EQ(Count(kBlack), 0);
}

// At 25 % the desk, the pasteboard's edge and the page all fit: the
// pasteboard begins at (-23040 + 25000) / 64 = 30.6, the page at 174.6.
TEST_F(PageFrameTest, DeskPasteboardAndPageAt25Percent) {
  OpenView(0, kViewWindow, kViewOutline, 0, -25000, -10000, kW, kH);
  uint8_t white[4] = {255, 0, 255, 255};
  std::copy(white, white + 4, ViewSlots[0].background);
  DrawPageArea(0, HDC());
  Keep("page25.bmp");
  EXPECT_EQ(At(30, 100), kDesk);
  EXPECT_EQ(At(31, 100), kWhite);
  EXPECT_EQ(At(174, 30), kWhite);
  EXPECT_EQ(At(175, 30), kRed);
  EXPECT_EQ(At(180, 30), kWhite);
  // The page bottom: (-13824 + 10000) / 64 = 59.75 below the top, at row 60.
  EXPECT_EQ(At(200, 60), kRed);
  EXPECT_EQ(At(200, 61), kShadow);
  // The pasteboard's lower edge 9216 units (144 pixels) below the page.
  EXPECT_EQ(At(200, 203), kWhite);
  EXPECT_EQ(At(200, 204), kDesk);
}

TEST_F(PageFrameTest, SlideBorderTopViewAndKinds) {
  // A Top view draws the page as a square of the page width; no margins.
  ViewSlots[0].viewKind = kViewTop;
  DrawPageArea(0, HDC());
  int top = -1;
  for (int y = 0; y < 239 && top < 0; ++y)
    if (At(100, y) == kRed) top = y;
  // 9792 units = 612 pixels up from 239: off the view; the left edge runs to the top.
  EXPECT_EQ(top, -1);
  EXPECT_EQ(At(36, 0), kRed);
  EXPECT_EQ(Count(kMargin), 0);

  // With the slide border: no shadow, and in a Preview view a black page.
  Clear();
  ViewSlots[0].viewKind = kViewPreview;
  PrintSettings print = CurrentPrintSettings;
  print.slideBorder = 1;
  print.slideWidth = 6000;
  print.slideHeight = 4000;
  SetPrintSettings(print);
  DrawPageArea(0, HDC());
  EXPECT_EQ(Count(kShadow), 0);
  EXPECT_EQ(At(100, 200), kBlack);

  // Symbol and pattern windows have no page.
  Clear();
  OpenView(6, kViewWindow, kViewSymbol, 3, -14400, -10000, kW, kH);
  DrawPageArea(6, HDC());
  EXPECT_EQ(Count(kWhite), kW * kH);
}

// Grid dots: 1/8 inch steps in inches. At 100 % a dot every 144 units (9
// pixels) along rows and columns one inch (72 pixels) apart, from the ruler
// origin at the page corner.
TEST_F(PageFrameTest, GridDotSpacing) {
  FramePreferences.grid = 1;
  SetGridSpacing(0, 144.0);
  SetGridSpacing(1, 144.0);
  DrawPageArea(0, HDC());
  Keep("grid100.bmp");
  // The row one inch above the page bottom.
  std::vector<int> xs;
  for (int x = 37; x < kW; ++x)
    if (At(x, 167) == kBlack) xs.push_back(x);
  ASSERT_GE(xs.size(), 10u);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_EQ(xs[i] - xs[i - 1], 9) << i;
  EXPECT_EQ(xs[0], 45);
  // Between rows only the columns carry dots.
  EXPECT_EQ(At(45, 176), kWhite);
  EXPECT_EQ(At(108, 176), kBlack);
  EXPECT_EQ(At(108, 185), kBlack);

  // At 25 %: 144 units are 2 pixels, so a dot stands every second step (4.5
  // pixels), rows 18 pixels apart.
  OpenView(0, kViewWindow, kViewOutline, 0, -25000, -10000, kW, kH);
  uint8_t white[4] = {255, 0, 255, 255};
  std::copy(white, white + 4, ViewSlots[0].background);
  Clear();
  DrawPageArea(0, HDC());
  Keep("grid25.bmp");
  // Rows of dots on the page (between x = 176 and 320, above its bottom at 60).
  std::vector<int> rows;
  for (int y = 0; y < 60; ++y) {
    int n = 0;
    for (int x = 176; x < 320; ++x) n += At(x, y) == kBlack;
    if (n >= 16) rows.push_back(y);  // more than the 8 columns
  }
  ASSERT_GE(rows.size(), 2u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i] - rows[i - 1], 18);
  std::vector<int> d;
  int last = -1;
  for (int x = 176; x < 320; ++x)
    if (At(x, rows[0]) == kBlack) {
      if (last >= 0) d.push_back(x - last);
      last = x;
    }
  ASSERT_GE(d.size(), 8u);
  for (int gap : d) EXPECT_TRUE(gap == 4 || gap == 5) << gap;

  // No grid with a step of 0.
  SetGridSpacing(1, 0.0);
  Clear();
  DrawPageArea(0, HDC());
  EXPECT_EQ(Count(kBlack), 0);
}

TEST(GridArithmetic, SubdivisionAndRounding) {
  EXPECT_EQ(RoundUpToInt(3.0), 3);
  EXPECT_EQ(RoundUpToInt(3.01), 4);
  short q, r;
  FloorDivMod(-7, 4, &q, &r);
  EXPECT_EQ(q, -2);
  EXPECT_EQ(r, 1);
  FloorDivMod(7, 4, &q, &r);
  EXPECT_EQ(q, 1);
  EXPECT_EQ(r, 3);
  FloorDivMod(5, 0, &q, &r);  // no division by zero
  EXPECT_EQ(q, 0);
}

TEST_F(PageFrameTest, GridSubdivisionAt25Percent) {
  ViewSlots[0].zoomIndex = 0;
  // 72-unit steps, 16 per inch: 360 units are 6 pixels, 144 only 2.
  EXPECT_EQ(GridStepMultiple(72.0, 5, 0), 5);
  short count, divs, sub;
  GridSubdivision(16.0, 72.0, 0, &count, &divs, &sub);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(divs, 8);
  EXPECT_EQ(sub, 2);
  GridSubdivision(0.5, 2304.0, 0, &count, &divs, &sub);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(divs, 1);
  EXPECT_EQ(sub, 1);
  EXPECT_EQ(GridStepMultiple(0.0, 5, 0), 0);
}

}  // namespace
