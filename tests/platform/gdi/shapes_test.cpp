// Rectangles, ellipses, rounded rectangles, arcs, pies and chords: which
// pixels a box covers, with and without a pen, and the sweep of arcs.
#include <functional>
#include <iterator>
#include <vector>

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

// A box without width or height draws nothing, whatever the pen: an
// inside frame does not turn it round into a frame of the pen's width, on
// the bitmap or partly off it.
TEST(Shapes, EmptyBoxesDrawNothing) {
  struct Box {
    int l, t, r, b;
  } boxes[] = {{10, 10, 10, 40}, {10, 20, 50, 20}, {50, 20, 10, 20}, {-5, 30, 20, 30}, {60, -4, 60, 70}};
  struct Pen {
    int style, width;
  } pens[] = {{PS_INSIDEFRAME, 2}, {PS_INSIDEFRAME, 5}, {PS_SOLID, 4}, {PS_DOT, 1}};
  const std::function<void(HDC, const Box&)> figures[] = {
      [](HDC d, const Box& b) { Rectangle(d, b.l, b.t, b.r, b.b); },
      [](HDC d, const Box& b) { Ellipse(d, b.l, b.t, b.r, b.b); },
      [](HDC d, const Box& b) { RoundRect(d, b.l, b.t, b.r, b.b, 8, 8); },
      [](HDC d, const Box& b) { Pie(d, b.l, b.t, b.r, b.b, 0, 0, 64, 64); },
  };
  for (const Box& b : boxes)
    for (const Pen& pn : pens)
      for (size_t f = 0; f < std::size(figures); ++f) {
        Canvas cv;
        Selected pen(cv.dc, CreatePen(pn.style, pn.width, RGB(0, 0, 0)));
        Selected brush(cv.dc, CreateSolidBrush(RGB(255, 0, 0)));
        SetROP2(cv.dc, R2_NOT);
        figures[f](cv.dc, b);
        EXPECT_EQ(cv.CountInk(), 0) << "figure " << f << " box " << b.l << "," << b.t << "," << b.r << "," << b.b
                                    << " style " << pn.style << " width " << pn.width;
      }
}

// A frame one pixel thin is walked from its far corner to the first and
// back: under XOR the pixels between its ends are drawn twice and restored,
// only the two ends change; a one-pixel frame is not drawn at all.
TEST(Shapes, OnePixelThinFrameIsWalkedThereAndBack) {
  struct Box {
    int l, t, r, b, ink;
    POINT ends[2];
  } boxes[] = {{10, 20, 30, 21, 2, {{10, 20}, {29, 20}}},
               {20, 10, 21, 40, 2, {{20, 10}, {20, 39}}},
               {10, 10, 11, 11, 0, {{1, 1}, {1, 1}}}};
  for (const Box& b : boxes) {
    Canvas cv;
    Selected pen(cv.dc, CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
    Selected brush(cv.dc, GetStockObject(NULL_BRUSH));
    SetROP2(cv.dc, R2_XORPEN);
    Rectangle(cv.dc, b.l, b.t, b.r, b.b);
    EXPECT_EQ(cv.CountInk(), b.ink) << b.l << "," << b.t;
    if (b.ink) {
      EXPECT_TRUE(cv.Ink(b.ends[0].x, b.ends[0].y) && cv.Ink(b.ends[1].x, b.ends[1].y)) << b.l << "," << b.t;
    }
  }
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
  EXPECT_TRUE(cv.Ink(32, 10));
  EXPECT_FALSE(cv.Ink(31, 10));  // the end pixel, last before 12 o'clock, is left out
  EXPECT_FALSE(cv.Ink(10, 30));
  EXPECT_FALSE(cv.Ink(30, 50));
  int upperRight = 0, elsewhere = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (cv.Ink(x, y)) (x >= 30 && y <= 30 ? upperRight : elsewhere)++;
  EXPECT_GT(upperRight, 20);
  EXPECT_EQ(elsewhere, 0);
}

// Where arcs, pies and chords start and end, as the reference draws them:
// the first curve pixel after the start direction up to the last one before
// the end direction, which is left out of the curve (a pie's radial line
// still reaches it).
struct ArcCase {
  const char* what;
  int kind;  // 0 arc, 1 pie, 2 chord
  bool pen;
  int l, t, r, b, xs, ys, xe, ye;
  std::vector<POINT> ink, blank;
};

TEST(Shapes, ArcEndsFollowTheSteppedCurve) {
  const ArcCase cases[] = {
      {"pie ends on the curve pixels after and before the directions", 1, true, 2, 2, 23, 23, 40, 8, 12, -20,
       {{22, 10}, {22, 9}, {13, 2}, {12, 12}}, {{22, 11}, {12, 2}}},
      {"an even box's halves mirror: straight up starts on the right middle column", 0, true, 40, 40, 58, 49, 49, 30,
       49, 770, {{49, 40}, {48, 48}}, {{50, 40}, {49, 48}}},
      {"one direction for both ends leaves out only the end pixel", 0, true, 40, 40, 58, 49, 70, 30, 70, 30,
       {{53, 41}, {55, 41}}, {{54, 41}}},
      {"even height: the upper middle row lies after angle 0", 0, true, 41, 40, 60, 50, 1026, 45, 31, 45,
       {{59, 44}, {43, 42}}, {{59, 45}, {42, 43}, {41, 44}}},
      {"without a pen the brush fills the polygon of centre and curve", 1, false, 40, 40, 58, 49, 60, 30, 30, 60,
       {{40, 44}, {48, 44}, {45, 40}}, {{48, 45}, {52, 40}}},
      {"a box one pixel narrow has only its middle rows as the curve", 0, true, 17, -12, 18, 58, 122, -36, 45, 90,
       {{17, 22}}, {{17, 23}, {17, 21}, {17, 0}, {17, 40}}},
  };
  for (const ArcCase& c : cases) {
    Canvas cv;
    if (!c.pen) SelectObject(cv.dc, GetStockObject(NULL_PEN));
    SelectObject(cv.dc, GetStockObject(c.kind == 0 ? NULL_BRUSH : GRAY_BRUSH));
    if (c.kind == 0) Arc(cv.dc, c.l, c.t, c.r, c.b, c.xs, c.ys, c.xe, c.ye);
    if (c.kind == 1) Pie(cv.dc, c.l, c.t, c.r, c.b, c.xs, c.ys, c.xe, c.ye);
    for (POINT pt : c.ink) EXPECT_TRUE(cv.Ink(pt.x, pt.y)) << c.what << " at " << pt.x << "," << pt.y;
    for (POINT pt : c.blank) EXPECT_FALSE(cv.Ink(pt.x, pt.y)) << c.what << " at " << pt.x << "," << pt.y;
  }
  // A chord whose curve is one pixel, the end one, draws nothing at all.
  Canvas chord;
  SelectObject(chord.dc, GetStockObject(GRAY_BRUSH));
  Chord(chord.dc, 7, 17, 46, 49, 83, 140, 92, 136);
  EXPECT_EQ(chord.CountInk(), 0);
}

TEST(Shapes, CurvedFiguresPaintTheirOutlineOverTheBrush) {
  // With R2_MASKPEN a grey pen over the black brush leaves black; over the
  // white page it leaves grey. Rectangles keep the brush inside the frame.
  const COLORREF grey = RGB(128, 128, 128), black = RGB(0, 0, 0);
  struct Case {
    const char* what;
    int kind;  // 0 rectangle, 1 ellipse, 2 round rectangle, 3 pie, 4 chord
    POINT outline;
    COLORREF want;
  } cases[] = {
      {"rectangle", 0, {19, 10}, grey},
      {"ellipse", 1, {19, 10}, black},
      {"round rectangle", 2, {19, 10}, black},
      {"pie curve", 3, {19, 10}, black},
      {"chord curve", 4, {19, 10}, black},
  };
  for (const Case& c : cases) {
    Canvas cv;
    HPEN pen = CreatePen(PS_SOLID, 1, grey);
    HGDIOBJ old = SelectObject(cv.dc, pen);
    SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
    SetROP2(cv.dc, R2_MASKPEN);
    if (c.kind == 0) Rectangle(cv.dc, 10, 10, 30, 20);
    if (c.kind == 1) Ellipse(cv.dc, 10, 10, 30, 20);
    if (c.kind == 2) RoundRect(cv.dc, 10, 10, 30, 20, 6, 6);
    if (c.kind == 3) Pie(cv.dc, 10, 10, 30, 20, 40, 5, 5, 30);
    if (c.kind == 4) Chord(cv.dc, 10, 10, 30, 20, 40, 5, 5, 30);
    EXPECT_EQ(cv.At(c.outline.x, c.outline.y), c.want) << c.what;
    DeleteObject(SelectObject(cv.dc, old));
  }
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
// the brush between the corners, with or without a pen; a wide pen, whose
// dots lean up and left, leaves the bottom one.
TEST(Shapes, RoundRectTipRows) {
  const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), black = RGB(0, 0, 0);
  struct Pixel {
    int x, y;
    COLORREF want;
  };
  struct Case {
    const char* what;
    int cw, ch;  // corners of RoundRect(2, 2, 42, 32)
    int pen;  // its width, 0 for none
    std::vector<Pixel> pixels;
  };
  const std::vector<Case> cases = {
      {"4 x 7 corners", 4, 7, 1,
       {{4, 2, red}, {39, 2, red}, {3, 2, white}, {40, 2, white}, {3, 3, black}, {20, 31, red}, {20, 30, black}}},
      {"4 x 7 corners, no pen", 4, 7, 0, {{4, 2, red}, {39, 2, red}, {3, 2, white}, {40, 2, white}, {20, 31, red}}},
      {"6 x 20 corners", 6, 20, 1, {{5, 2, red}, {38, 2, red}, {4, 2, white}, {39, 2, white}, {20, 3, black}}},
      // This curve's last step moves a column only: the row stays empty.
      {"4 x 18 corners", 4, 18, 1, {{20, 2, white}, {20, 3, black}, {20, 31, white}}},
      {"4 x 7 corners, pen 2", 4, 7, 2,
       {{4, 31, red}, {39, 31, red}, {3, 31, white}, {40, 31, white}, {20, 30, black}, {20, 2, black}}},
      {"4 x 16 corners, pen 2", 4, 16, 2, {{4, 31, red}, {39, 31, red}, {3, 31, white}, {20, 30, black}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas cv;
    Selected pen(cv.dc, k.pen ? CreatePen(PS_SOLID, k.pen, black) : GetStockObject(NULL_PEN));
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
