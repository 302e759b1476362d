// Rectangles, ellipses, rounded rectangles, arcs, pies and chords: which
// pixels a box covers, with and without a pen, and the sweep of arcs.
#include "canvas.h"

namespace {

TEST(Shapes, BoxesLeaveOutTheRightAndBottomEdges) {
  struct Case {
    const char* name;
    bool pen;
    RECT box;  // expected ink box
  } cases[] = {{"rectangle", true, {10, 12, 30, 40}}, {"rectangle", false, {10, 12, 29, 39}},
               {"ellipse", true, {10, 12, 30, 40}},   {"ellipse", false, {10, 12, 30, 40}},
               {"roundrect", true, {10, 12, 30, 40}}, {"roundrect", false, {10, 12, 30, 40}},
               // corners two pixels small fill as a rectangle does
               {"squarish", true, {10, 12, 30, 40}},  {"squarish", false, {10, 12, 29, 39}}};
  for (const Case& c : cases) {
    Canvas cv;
    SelectObject(cv.dc, GetStockObject(c.pen ? BLACK_PEN : NULL_PEN));
    SelectObject(cv.dc, GetStockObject(GRAY_BRUSH));
    std::string n = c.name;
    if (n == "rectangle") Rectangle(cv.dc, 10, 12, 30, 40);
    if (n == "ellipse") Ellipse(cv.dc, 10, 12, 30, 40);
    if (n == "roundrect") RoundRect(cv.dc, 10, 12, 30, 40, 8, 8);
    if (n == "squarish") RoundRect(cv.dc, 10, 12, 30, 40, 2, 8);
    RECT r = cv.InkBox();
    EXPECT_EQ(r.left, c.box.left) << c.name << c.pen;
    EXPECT_EQ(r.top, c.box.top) << c.name << c.pen;
    EXPECT_EQ(r.right, c.box.right) << c.name << c.pen;
    EXPECT_EQ(r.bottom, c.box.bottom) << c.name << c.pen;
  }
}

TEST(Shapes, RectangleFramesWithThePenAndFillsInside) {
  Canvas cv;
  Selected brush(cv.dc, CreateSolidBrush(RGB(255, 0, 0)));
  Rectangle(cv.dc, 10, 10, 20, 16);
  EXPECT_EQ(cv.At(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(cv.At(19, 15), RGB(0, 0, 0));
  EXPECT_EQ(cv.At(11, 11), RGB(255, 0, 0));
  EXPECT_EQ(cv.At(18, 14), RGB(255, 0, 0));
  EXPECT_EQ(cv.Count([](COLORREF c) { return c == RGB(255, 0, 0); }), 8 * 4);
  EXPECT_EQ(cv.Count([](COLORREF c) { return c == RGB(0, 0, 0); }), 10 * 6 - 8 * 4);
}

TEST(Shapes, InsideFramePenStaysInTheBox) {
  Canvas cv;
  Selected pen(cv.dc, CreatePen(PS_INSIDEFRAME, 6, RGB(0, 0, 0)));
  Rectangle(cv.dc, 10, 10, 40, 30);
  RECT r = cv.InkBox();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_TRUE(cv.Ink(15, 20));
  EXPECT_FALSE(cv.Ink(16, 20));
  Canvas wide;
  Selected pen2(wide.dc, CreatePen(PS_SOLID, 6, RGB(0, 0, 0)));
  Rectangle(wide.dc, 10, 10, 40, 30);
  EXPECT_LT(wide.InkBox().left, 10);
}

TEST(Shapes, EllipseIsSymmetricInItsBox) {
  Canvas cv;
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  Ellipse(cv.dc, 4, 6, 41, 30);  // box 37 x 24
  for (int y = 6; y < 30; ++y)
    for (int x = 4; x < 41; ++x) {
      ASSERT_EQ(cv.Ink(x, y), cv.Ink(4 + 40 - x, y)) << x << "," << y;
      ASSERT_EQ(cv.Ink(x, y), cv.Ink(x, 6 + 29 - y)) << x << "," << y;
    }
  EXPECT_FALSE(cv.Ink(4, 6));
  EXPECT_TRUE(cv.Ink(22, 6));
  EXPECT_TRUE(cv.Ink(4, 18));
}

TEST(Shapes, ArcRunsCounterClockwiseFromStartToEnd) {
  Canvas cv;
  // From the right (3 o'clock) to the top (12 o'clock): the upper right quarter.
  Arc(cv.dc, 10, 10, 51, 51, 60, 30, 30, 0);
  EXPECT_TRUE(cv.Ink(50, 30));
  EXPECT_TRUE(cv.Ink(30, 10));
  EXPECT_FALSE(cv.Ink(10, 30));
  EXPECT_FALSE(cv.Ink(30, 50));
  int upperRight = 0, elsewhere = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (cv.Ink(x, y)) (x >= 30 && y <= 30 ? upperRight : elsewhere)++;
  EXPECT_GT(upperRight, 20);
  EXPECT_EQ(elsewhere, 0);
}

TEST(Shapes, PieAndChordFillTheirPart) {
  Canvas pie;
  SelectObject(pie.dc, GetStockObject(BLACK_BRUSH));
  Pie(pie.dc, 10, 10, 51, 51, 60, 30, 30, 0);  // quarter
  EXPECT_TRUE(pie.Ink(40, 20));
  EXPECT_FALSE(pie.Ink(20, 40));
  EXPECT_FALSE(pie.Ink(20, 20));
  EXPECT_TRUE(pie.Ink(30, 30));  // the centre
  Canvas chord;
  SelectObject(chord.dc, GetStockObject(BLACK_BRUSH));
  Chord(chord.dc, 10, 10, 51, 51, 60, 30, 30, 0);
  EXPECT_TRUE(chord.Ink(44, 16));
  EXPECT_FALSE(chord.Ink(33, 27));  // beyond the chord line, inside the pie
  EXPECT_LT(chord.CountInk(), pie.CountInk());
}

TEST(Shapes, PixelsAndRectangleHelpers) {
  Canvas cv;
  EXPECT_EQ(SetPixel(cv.dc, 3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(cv.dc, 3, 4), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(cv.dc, 64, 0), CLR_INVALID);
  SetROP2(cv.dc, R2_XORPEN);  // SetPixel combines through the ROP2
  SetPixel(cv.dc, 3, 4, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(cv.dc, 3, 4), RGB(0, 0, 0));
  SetPixel(cv.dc, 3, 4, RGB(255, 255, 255));
  SetROP2(cv.dc, R2_COPYPEN);
  SetPixel(cv.dc, 3, 4, RGB(1, 2, 3));
  RECT r{10, 10, 20, 15};
  FillRect(cv.dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(cv.CountInk(), 1 + 50);
  InvertRect(cv.dc, &r);
  EXPECT_EQ(cv.CountInk(), 1);
  FrameRect(cv.dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(cv.CountInk(), 1 + 2 * 10 + 2 * 3);
  EXPECT_FALSE(cv.Ink(20, 10));
}

// A fill whose corners come reversed covers from the pixel after the second
// corner back to the first corner's pixel, on either axis.
TEST(Shapes, ReversedBoxesFillFromThePixelAfterTheSecondCorner) {
  struct Case {
    const char* what;
    std::function<void(HDC)> draw;
    RECT want;  // the ink, right and bottom exclusive
  };
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  auto fill = [black](RECT r) { return [r, black](HDC dc) { FillRect(dc, &r, black); }; };
  auto invert = [](RECT r) { return [r](HDC dc) { InvertRect(dc, &r); }; };
  auto patblt = [black](int x, int y, int w, int h) {
    return [=](HDC dc) {
      SelectObject(dc, black);
      PatBlt(dc, x, y, w, h, PATCOPY);
    };
  };
  const std::vector<Case> cases = {
      {"FillRect, both reversed", fill({20, 15, 10, 10}), {11, 11, 21, 16}},
      {"FillRect, left and right reversed", fill({20, 10, 10, 15}), {11, 10, 21, 15}},
      {"FillRect, top and bottom reversed", fill({10, 15, 20, 10}), {10, 11, 20, 16}},
      {"InvertRect, both reversed", invert({20, 15, 10, 10}), {11, 11, 21, 16}},
      {"PatBlt, negative extents", patblt(20, 15, -10, -5), {11, 11, 21, 16}},
      {"PatBlt, negative width", patblt(20, 10, -10, 5), {11, 10, 21, 15}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas cv;
    k.draw(cv.dc);
    RECT box = cv.InkBox();
    EXPECT_EQ(box.left, k.want.left);
    EXPECT_EQ(box.top, k.want.top);
    EXPECT_EQ(box.right, k.want.right);
    EXPECT_EQ(box.bottom, k.want.bottom);
    EXPECT_EQ(cv.CountInk(), (k.want.right - k.want.left) * (k.want.bottom - k.want.top));
  }
}

// A corner curve that ends on a row it does not reach leaves that row to
// the brush between the corners, with or without a pen.
TEST(Shapes, RoundRectTipRows) {
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), black = RGB(0, 0, 0);
  struct Pixel {
    int x, y;
    COLORREF want;
  };
  struct Case {
    const char* what;
    int cw, ch;  // corners of RoundRect(2, 2, 42, 32)
    bool pen;
    std::vector<Pixel> pixels;
  };
  const std::vector<Case> cases = {
      {"4 x 7 corners", 4, 7, true,
       {{4, 2, red}, {39, 2, red}, {3, 2, white}, {40, 2, white}, {3, 3, black}, {20, 31, red}, {20, 30, black}}},
      {"4 x 7 corners, no pen", 4, 7, false, {{4, 2, red}, {39, 2, red}, {3, 2, white}, {40, 2, white}, {20, 31, red}}},
      {"6 x 20 corners", 6, 20, true, {{5, 2, red}, {38, 2, red}, {4, 2, white}, {39, 2, white}, {20, 3, black}}},
      // This curve's last step moves a column only: the row stays empty.
      {"4 x 18 corners", 4, 18, true, {{20, 2, white}, {20, 3, black}, {20, 31, white}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas cv;
    Selected pen(cv.dc, k.pen ? CreatePen(PS_SOLID, 1, black) : GetStockObject(NULL_PEN));
    Selected brush(cv.dc, CreateSolidBrush(red));
    RoundRect(cv.dc, 2, 2, 42, 32, k.cw, k.ch);
    for (const Pixel& p : k.pixels) EXPECT_EQ(cv.At(p.x, p.y), p.want) << p.x << "," << p.y;
  }
  // The ellipse of the same corner box keeps its pointed tips.
  Canvas cv;
  Selected brush(cv.dc, CreateSolidBrush(red));
  Ellipse(cv.dc, 2, 2, 6, 9);
  EXPECT_EQ(cv.At(3, 2), white);
  EXPECT_EQ(cv.At(3, 3), black);
  EXPECT_EQ(cv.At(3, 8), white);
}

TEST(Shapes, FloodFillStopsAtTheBorder) {
  Canvas cv;
  Rectangle(cv.dc, 10, 10, 30, 30);
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(FloodFill(cv.dc, 20, 20, RGB(0, 0, 0)));
  EXPECT_EQ(cv.CountInk(), 400);
  EXPECT_TRUE(ExtFloodFill(cv.dc, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
  EXPECT_EQ(cv.CountInk(), 64 * 64);
}

}  // namespace
