// Lines and polygons: the pixel rules figures drawn by the renderers and
// the XOR feedback rely on.
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

TEST(Lines, LastPixelIsLeftOut) {
  struct Case {
    POINT a, b;
    int pixels;
  } cases[] = {{{5, 5}, {15, 5}, 10}, {{15, 5}, {5, 5}, 10}, {{5, 5}, {5, 20}, 15},
               {{5, 5}, {25, 15}, 20}, {{30, 30}, {10, 20}, 20}, {{5, 5}, {5, 5}, 0}};
  for (const Case& c : cases) {
    Canvas cv;
    MoveTo(cv.dc, c.a.x, c.a.y);
    LineTo(cv.dc, c.b.x, c.b.y);
    EXPECT_EQ(cv.CountInk(), c.pixels) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
    EXPECT_FALSE(cv.Ink(c.b.x, c.b.y));
    if (c.pixels) {
      EXPECT_TRUE(cv.Ink(c.a.x, c.a.y));
    }
    EXPECT_EQ(GetCurrentPosition(cv.dc), static_cast<DWORD>(MAKELONG(c.b.x, c.b.y)));
  }
}

// Random lines in every direction, many reaching far past the surface,
// against the rule: one pixel a step along the major axis, the last left
// out, the minor coordinate the nearest to the true line with halves
// going to the smaller coordinate.
TEST(Lines, RandomLinesMatchTheRoundingRule) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> near(-20, 84), far(-3000, 3000);
  auto nearest = [](int64_t num, int64_t den) {  // round(num / den), halves down; den > 0
    int64_t twice = 2 * num - den;  // ceil((2 num - den) / (2 den))
    return twice >= 0 ? (twice + 2 * den - 1) / (2 * den) : -((-twice) / (2 * den));
  };
  int wrong = 0, lines = 0;
  for (int k = 0; k < 400; ++k) {
    auto pick = [&] { return k % 4 == 3 ? far(rng) : near(rng); };
    POINT a{pick(), pick()}, b{pick(), pick()};
    Canvas cv;
    MoveTo(cv.dc, a.x, a.y);
    LineTo(cv.dc, b.x, b.y);
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    std::vector<bool> model(size_t(cv.w * cv.h), false);
    for (int64_t i = 0; i < n; ++i) {
      const int64_t major = i * (xMajor ? (dx < 0 ? -1 : 1) : (dy < 0 ? -1 : 1));
      const int64_t minor = nearest(i * (xMajor ? dy : dx), n);
      const int64_t x = a.x + (xMajor ? major : minor), y = a.y + (xMajor ? minor : major);
      if (x >= 0 && x < cv.w && y >= 0 && y < cv.h) model[size_t(y * cv.w + x)] = true;
    }
    for (int y = 0; y < cv.h; ++y)
      for (int x = 0; x < cv.w; ++x) wrong += cv.Ink(x, y) != model[size_t(y * cv.w + x)];
    ++lines;
  }
  EXPECT_EQ(wrong, 0) << "over " << lines << " lines";
}

TEST(Lines, MoveToReturnsTheOldPosition) {
  Canvas cv;
  MoveTo(cv.dc, 3, 4);
  EXPECT_EQ(MoveTo(cv.dc, 7, 9), static_cast<DWORD>(MAKELONG(3, 4)));
  POINT old;
  MoveToEx(cv.dc, 1, 2, &old);
  EXPECT_EQ(old.x, 7);
  EXPECT_EQ(old.y, 9);
}

TEST(Lines, ClosedPolylineDrawsEveryVertexOnce) {
  Canvas cv;
  Selected pen(cv.dc, CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
  SetROP2(cv.dc, R2_XORPEN);  // a pixel drawn twice would turn white again
  POINT box[5] = {{10, 10}, {30, 10}, {30, 25}, {10, 25}, {10, 10}};
  Polyline(cv.dc, box, 5);
  EXPECT_EQ(cv.CountInk(), 2 * 20 + 2 * 15);
  EXPECT_TRUE(cv.Ink(10, 10) && cv.Ink(30, 10) && cv.Ink(30, 25) && cv.Ink(10, 25));
}

// Drawing a figure a second time with R2_XORPEN or R2_NOTXORPEN restores
// every pixel: the feedback of every tool depends on it.
TEST(Xor, EveryFigureDrawnTwiceRestoresTheSurface) {
  using Draw = std::function<void(HDC)>;
  POINT star[5] = {{32, 4}, {50, 58}, {4, 22}, {60, 22}, {14, 58}};
  std::vector<std::pair<const char*, Draw>> figures = {
      {"line", [](HDC d) { MoveTo(d, 3, 7); LineTo(d, 57, 41); }},
      {"polyline", [&](HDC d) { Polyline(d, star, 5); }},
      {"polygon", [&](HDC d) { Polygon(d, star, 5); }},
      {"rectangle", [](HDC d) { Rectangle(d, 5, 6, 40, 30); }},
      {"ellipse", [](HDC d) { Ellipse(d, 5, 6, 50, 37); }},
      {"roundrect", [](HDC d) { RoundRect(d, 5, 6, 50, 37, 12, 9); }},
      {"arc", [](HDC d) { Arc(d, 5, 6, 50, 37, 50, 6, 5, 37); }},
      {"pie", [](HDC d) { Pie(d, 5, 6, 50, 37, 50, 20, 20, 6); }},
      {"chord", [](HDC d) { Chord(d, 5, 6, 50, 37, 50, 20, 5, 30); }},
  };
  struct PenCase {
    int style, width;
  } pens[] = {{PS_SOLID, 0}, {PS_DOT, 1}, {PS_DASH, 1}, {PS_SOLID, 5}, {PS_NULL, 0}};
  for (auto& [name, draw] : figures)
    for (int rop : {R2_XORPEN, R2_NOTXORPEN})
      for (const PenCase& pc : pens) {
        Canvas cv;
        HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 30, 90));
        RECT all{0, 0, 64, 64};
        FillRect(cv.dc, &all, hatch);
        DeleteObject(hatch);
        std::vector<BYTE> before = cv.Snapshot();
        Selected pen(cv.dc, CreatePen(pc.style, pc.width, RGB(20, 140, 220)));
        Selected brush(cv.dc, CreateSolidBrush(RGB(90, 10, 30)));
        SetROP2(cv.dc, rop);
        draw(cv.dc);
        std::string n = name;
        bool outlineOnly = n == "line" || n == "polyline" || n == "arc";
        if (pc.style != PS_NULL || !outlineOnly) {
          EXPECT_TRUE(cv.Snapshot() != before) << name;
        }
        draw(cv.dc);
        EXPECT_TRUE(cv.Snapshot() == before) << name << " rop " << rop << " style " << pc.style << " width " << pc.width;
      }
}

TEST(Styles, DotPhaseStartsOnContinuesAlongAPolylineAndRestartsAtEachLineTo) {
  Canvas cv;
  Selected pen(cv.dc, CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
  SetBkMode(cv.dc, TRANSPARENT);
  POINT pts[3] = {{10, 10}, {15, 10}, {15, 20}};
  Polyline(cv.dc, pts, 3);
  // Three pixels on, three off, from the first pixel: x = 10..12 on the
  // first segment; the pattern carries on into the second one, whose first
  // pixel (15,10) is the sixth of the pattern.
  for (int x = 10; x < 15; ++x) EXPECT_EQ(cv.Ink(x, 10), (x - 10) / 3 % 2 == 0) << x;
  for (int y = 10; y < 20; ++y) EXPECT_EQ(cv.Ink(15, y), (5 + y - 10) / 3 % 2 == 0) << y;
  // Each LineTo starts the pattern afresh: the second one's pixels 13..15
  // are on again, where a pattern run on from the first would leave them off.
  MoveTo(cv.dc, 10, 30);
  LineTo(cv.dc, 13, 30);
  LineTo(cv.dc, 16, 30);
  for (int x = 10; x < 16; ++x) EXPECT_TRUE(cv.Ink(x, 30)) << x;
  EXPECT_FALSE(cv.Ink(16, 30));
}

// The pixels at pts as letters: x the pen (black), - the background
// colour (red), . untouched (white), ? anything else.
std::string Along(const Canvas& cv, int x0, int y0, int dx, int dy, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    COLORREF c = cv.At(x0 + i * dx, y0 + i * dy);
    out += c == RGB(0, 0, 0) ? 'x' : c == RGB(255, 0, 0) ? '-' : c == RGB(255, 255, 255) ? '.' : '?';
  }
  return out;
}

// Where a styled pen's pattern starts and how it runs on along each figure:
// a polyline carries it across its vertices, each LineTo restarts it, a
// closed figure walks its outline counter-clockwise (an ellipse from the
// middle of its right edge, a frame from its top right corner, a pie from
// its arc's start and back through the centre). The rows are as the
// reference draws them, the gaps painted in the background colour.
TEST(Styles, PatternPhaseAlongEachFigure) {
  struct Case {
    const char* name;
    int style;
    std::function<void(HDC)> draw;
    int x0, y0, dx, dy, n;
    const char* want;
  } cases[] = {
      {"line", PS_DASHDOT, [](HDC d) { MoveTo(d, 2, 5); LineTo(d, 32, 5); }, 2, 5, 1, 0, 31,
       "xxxxxxxxx------xxx------xxxxxx."},
      {"polyline turns", PS_DOT, [](HDC d) { POINT p[3] = {{2, 5}, {6, 5}, {6, 20}}; Polyline(d, p, 3); }, 6, 5, 0, 1, 10,
       "--xxx---xx"},
      {"linetos restart", PS_DOT, [](HDC d) { MoveTo(d, 2, 5); LineTo(d, 6, 5); LineTo(d, 14, 5); }, 2, 5, 1, 0, 13,
       "xxx-xxx---xx."},
      {"frame", PS_DOT, [](HDC d) { Rectangle(d, 10, 10, 30, 20); }, 10, 10, 1, 0, 20, "xx---xxx---xxx---xxx"},
      {"frame one pixel wide", PS_DOT, [](HDC d) { Rectangle(d, 20, 10, 21, 22); }, 20, 10, 0, 1, 12,
       "x-xxx---xxx-"},
      {"ellipse top row", PS_DOT, [](HDC d) { Ellipse(d, 83, 37, 148, 70); }, 108, 37, 1, 0, 15,
       "xx---xxx---xxx-"},
      {"ellipse bottom row", PS_DOT, [](HDC d) { Ellipse(d, 83, 37, 148, 70); }, 108, 69, 1, 0, 15,
       "-xxx---xxx---xx"},
      {"ellipse right edge", PS_DASH, [](HDC d) { Ellipse(d, 10, 10, 41, 31); }, 40, 14, 0, 1, 13, "....xxx--...."},
      {"arc", PS_DOT, [](HDC d) { Arc(d, 10, 10, 41, 41, 60, 25, 25, 0); }, 40, 14, 0, 1, 13, "........-xxx."},
      {"pie", PS_DOT, [](HDC d) { Pie(d, 10, 10, 41, 41, 60, 25, 25, 0); }, 25, 25, 1, 0, 16, "-xxx---xxx---xxx"},
  };
  for (const Case& c : cases) {
    Canvas cv(160, 80);
    Selected pen(cv.dc, CreatePen(c.style, 1, RGB(0, 0, 0)));
    Selected brush(cv.dc, GetStockObject(NULL_BRUSH));
    SetBkMode(cv.dc, OPAQUE);
    SetBkColor(cv.dc, RGB(255, 0, 0));
    c.draw(cv.dc);
    EXPECT_EQ(Along(cv, c.x0, c.y0, c.dx, c.dy, c.n), c.want) << c.name;
  }
}

// The gaps of a styled pen combine with the destination through the ROP2
// like the dashes, in the background colour in OPAQUE mode; in TRANSPARENT
// mode they are left alone.
TEST(Styles, GapsGoThroughTheRasterOperation) {
  const COLORREF pen = RGB(255, 0, 0), bk = RGB(0, 255, 0), white = RGB(255, 255, 255);
  struct Case {
    int mode, rop2;
    COLORREF dash, gap;
  } cases[] = {
      {OPAQUE, R2_XORPEN, RGB(0, 255, 255), RGB(255, 0, 255)},
      {OPAQUE, R2_MASKPEN, pen, bk},
      {OPAQUE, R2_NOT, RGB(0, 0, 0), RGB(0, 0, 0)},
      {TRANSPARENT, R2_XORPEN, RGB(0, 255, 255), white},
      {TRANSPARENT, R2_NOT, RGB(0, 0, 0), white},
  };
  for (const Case& c : cases) {
    Canvas cv;
    Selected sel(cv.dc, CreatePen(PS_DASH, 0, pen));
    Selected brush(cv.dc, GetStockObject(NULL_BRUSH));
    SetBkMode(cv.dc, c.mode);
    SetBkColor(cv.dc, bk);
    SetROP2(cv.dc, c.rop2);
    Ellipse(cv.dc, 4, 4, 60, 60);
    MoveTo(cv.dc, 2, 62);
    LineTo(cv.dc, 40, 62);
    EXPECT_EQ(cv.At(2, 62), c.dash) << c.rop2;
    EXPECT_EQ(cv.At(20, 62), c.gap) << c.rop2;
    EXPECT_EQ(cv.At(59, 31), c.dash) << c.rop2;  // the ellipse's walk starts here, on
  }
}

TEST(Styles, OpaqueModePaintsTheGapsInTheBackgroundColour) {
  Canvas cv;
  Selected pen(cv.dc, CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
  SetBkMode(cv.dc, OPAQUE);
  SetBkColor(cv.dc, RGB(255, 0, 0));
  MoveTo(cv.dc, 10, 10);
  LineTo(cv.dc, 20, 10);
  EXPECT_EQ(cv.At(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(cv.At(13, 10), RGB(255, 0, 0));
}

TEST(Lines, WidePenHasRoundEndsAndIsNotStyled) {
  Canvas cv;
  Selected pen(cv.dc, CreatePen(PS_DOT, 7, RGB(0, 0, 0)));
  MoveTo(cv.dc, 20, 30);
  LineTo(cv.dc, 40, 30);
  // Solid from end to end, round beyond the ends, 7 pixels thick.
  for (int x = 20; x <= 40; ++x) EXPECT_TRUE(cv.Ink(x, 30)) << x;
  EXPECT_TRUE(cv.Ink(17, 30) && cv.Ink(43, 30));
  EXPECT_FALSE(cv.Ink(17, 27));  // a square end would cover this corner
  int column = 0;
  for (int y = 0; y < 64; ++y) column += cv.Ink(30, y);
  EXPECT_EQ(column, 7);
}

// Random polygons against the point model, on a small canvas, on a tall one
// whose edges spread over far more rows than they are many, and through a
// clip of two rectangles.
TEST(Polygons, FillMatchesThePointModelForRandomPolygons) {
  struct Setup {
    const char* what;
    int w, h;
    bool clip;
  };
  const Setup setups[] = {{"small canvas", 64, 64, false}, {"tall canvas", 48, 480, false}, {"two clip rectangles", 64, 64, true}};
  auto inClip = [](int x, int y) { return (x >= 5 && x < 30 && y >= 3 && y < 40) || (x >= 40 && x < 60 && y >= 20); };
  for (const Setup& su : setups) {
    SCOPED_TRACE(su.what);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> xs(-4, su.w + 3), ys(-4, su.h + 3);
    for (int trial = 0; trial < 40; ++trial) {
      int mode = trial % 2 ? WINDING : ALTERNATE;
      std::vector<int> counts = {3 + trial % 7, trial % 3 ? 4 : 0};
      if (!counts[1]) counts.pop_back();
      std::vector<POINT> pts;
      for (int n : counts)
        for (int i = 0; i < n; ++i) {
          int x = xs(rng);
          pts.push_back({x, ys(rng)});
        }
      Canvas cv(su.w, su.h);
      if (su.clip) {
        HRGN a = CreateRectRgn(5, 3, 30, 40), b = CreateRectRgn(40, 20, 60, 64);
        CombineRgn(a, a, b, RGN_OR);
        SelectClipRgn(cv.dc, a);
        DeleteObject(a);
        DeleteObject(b);
      }
      SelectObject(cv.dc, GetStockObject(NULL_PEN));
      SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
      SetPolyFillMode(cv.dc, mode);
      PolyPolygon(cv.dc, pts.data(), counts.data(), static_cast<int>(counts.size()));
      SelectClipRgn(cv.dc, HRGN());  // GetPixel reads inside the clip only
      int wrong = 0;
      for (int y = 0; y < su.h; ++y)
        for (int x = 0; x < su.w; ++x)
          wrong += cv.Ink(x, y) != (ModelInside(pts, counts, mode, x, y) && (!su.clip || inClip(x, y)));
      EXPECT_EQ(wrong, 0) << "trial " << trial;
    }
  }
}

// Four-point upright rectangles take a path of their own: every corner
// order, both fill modes, empty and inverted ones, partly off the canvas,
// under one and two clip rectangles, against the point model.
TEST(Polygons, UprightRectanglesMatchThePointModel) {
  auto inClip = [](int x, int y) { return (x >= 5 && x < 30 && y >= 3 && y < 40) || (x >= 40 && x < 60 && y >= 20); };
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> cs(-6, 70);
  for (bool clip : {false, true})
    for (int trial = 0; trial < 60; ++trial) {
      int l = cs(rng), t = cs(rng), r = trial % 10 == 0 ? l : cs(rng), b = cs(rng);
      const POINT corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
      // Start at any corner, and walk either way round.
      std::vector<POINT> pts;
      for (int i = 0; i < 4; ++i) {
        int k = trial % 2 ? (trial / 2 + i) % 4 : (trial / 2 + 4 - i) % 4;
        pts.push_back(corners[k]);
      }
      int mode = trial % 3 ? ALTERNATE : WINDING;
      Canvas cv(64, 64);
      if (clip) {
        HRGN a = CreateRectRgn(5, 3, 30, 40), c = CreateRectRgn(40, 20, 60, 64);
        CombineRgn(a, a, c, RGN_OR);
        SelectClipRgn(cv.dc, a);
        DeleteObject(a);
        DeleteObject(c);
      }
      SelectObject(cv.dc, GetStockObject(NULL_PEN));
      SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
      SetPolyFillMode(cv.dc, mode);
      Polygon(cv.dc, pts.data(), 4);
      SelectClipRgn(cv.dc, HRGN());
      const std::vector<int> counts = {4};
      int wrong = 0;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          wrong += cv.Ink(x, y) != (ModelInside(pts, counts, mode, x, y) && (!clip || inClip(x, y)));
      EXPECT_EQ(wrong, 0) << "trial " << trial << (clip ? " clipped" : "");
    }
}

TEST(Polygons, AlternateLeavesHolesAndBridgesCancel) {
  // A square with a square hole as one point list joined by a bridge to the
  // first point, as the renderer builds subpaths.
  POINT pts[] = {{4, 4}, {44, 4}, {44, 44}, {4, 44}, {4, 4}, {14, 14}, {14, 34}, {34, 34}, {34, 14}, {14, 14}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas cv;
    SelectObject(cv.dc, GetStockObject(NULL_PEN));
    SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(cv.dc, mode);
    Polygon(cv.dc, pts, 10);
    EXPECT_TRUE(cv.Ink(8, 24));
    EXPECT_TRUE(cv.Ink(9, 9));  // along the bridge's path: no seam
    // The inner square runs the other way: a hole under both rules.
    EXPECT_FALSE(cv.Ink(24, 24)) << mode;
  }
  // A pentagram: the centre is a hole under ALTERNATE, filled under WINDING.
  POINT star[5] = {{32, 4}, {50, 58}, {4, 22}, {60, 22}, {14, 58}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas cv;
    SelectObject(cv.dc, GetStockObject(NULL_PEN));
    SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(cv.dc, mode);
    Polygon(cv.dc, star, 5);
    EXPECT_EQ(cv.Ink(32, 32), mode == WINDING);
    EXPECT_TRUE(cv.Ink(32, 10));
  }
}

TEST(Polygons, TheOutlineCoversAllVerticesAndTheFillExcludesRightAndBottom) {
  POINT box[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  Canvas cv;
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  Polygon(cv.dc, box, 4);
  RECT r = cv.InkBox();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.bottom, 20);
  Canvas cv2;
  Polygon(cv2.dc, box, 4);  // black pen, white brush
  r = cv2.InkBox();
  EXPECT_EQ(r.right, 21);
  EXPECT_EQ(r.bottom, 21);
  EXPECT_EQ(cv2.CountInk(), 40);
}

TEST(Polygons, ClippedAndFarOffFiguresStayInside) {
  Canvas cv;
  POINT far[3] = {{-30000, -30000}, {30000, -20000}, {0, 30000}};
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(Polygon(cv.dc, far, 3));
  EXPECT_EQ(cv.CountInk(), 64 * 64);
  Canvas cv2;
  MoveTo(cv2.dc, -100000, 32);
  LineTo(cv2.dc, 100000, 32);
  EXPECT_EQ(cv2.CountInk(), 64);
  // Wild coordinates from a bad file finish quickly and draw only what shows.
  Canvas cv3;
  SelectObject(cv3.dc, GetStockObject(BLACK_BRUSH));
  const int big = 1000000000;
  Pie(cv3.dc, -big, -big, big, big, big, 0, 0, -big);
  Chord(cv3.dc, -big, -big, big, big, big, 0, 0, -big);
  Ellipse(cv3.dc, -big, -big, big, big);
  RoundRect(cv3.dc, -big, -big, big, big, big, big);
  HPEN wide = CreatePen(PS_SOLID, big, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(cv3.dc, wide);
  MoveTo(cv3.dc, -big, -big);
  LineTo(cv3.dc, big, big);
  Pie(cv3.dc, -big, -big, big, big, big, 0, 0, -big);
  Ellipse(cv3.dc, -big, -3, big, 3);
  RoundRect(cv3.dc, -big, -big, big, big, big, big);
  SelectObject(cv3.dc, old);
  DeleteObject(wide);
  EXPECT_EQ(cv3.CountInk(), 64 * 64);
  EXPECT_TRUE(BitBlt(cv3.dc, -big, -big, 2 * big, 2 * big, cv3.dc, 0, 0, SRCCOPY));
}

}  // namespace
