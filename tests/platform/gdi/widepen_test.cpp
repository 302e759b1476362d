// Wide pens: the pixels of single wide lines and outlines, checked at the
// edges where the rounding of the segment bodies, the dots at the vertices
// and the inside-frame boxes decide.
#include <functional>
#include <vector>

#include "canvas.h"

namespace {

constexpr COLORREF kPen = RGB(0, 0, 0), kPaper = RGB(255, 255, 255), kBrush = RGB(255, 0, 0);

struct Pixel {
  int x, y;
  bool ink;  // the pen's colour, or else the paper's (or the brush's inside a filled case)
};

struct WideCase {
  const char* name;
  int style, width;
  std::function<void(HDC)> draw;
  std::vector<Pixel> pixels;
  bool filled = false;  // drawn with a brush; the pixels not inked must show it
};

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
}

TEST(WidePens, SingleFiguresCoverTheReferencePixels) {
  const std::vector<WideCase> cases = {
      // At 45 degrees a row of a width-2 body spans four pixels, up and
      // left of the centre; width 3 spans six, reaching right.
      {"diagonal width 2", PS_SOLID, 2, [](HDC dc) { Line(dc, 20, 20, 60, 60); },
       {{37, 40, false}, {38, 40, true}, {41, 40, true}, {42, 40, false}}},
      {"diagonal width 3", PS_SOLID, 3, [](HDC dc) { Line(dc, 20, 20, 60, 60); },
       {{37, 40, false}, {38, 40, true}, {43, 40, true}, {44, 40, false}}},
      // A shallow line: the side facing right rounds its offset away from
      // the line, so the column where the centre passes a whole row
      // holds three pixels.
      {"shallow width 2", PS_SOLID, 2, [](HDC dc) { Line(dc, 20, 20, 100, 23); },
       {{47, 19, false}, {47, 20, true}, {47, 22, true}, {47, 23, false}, {48, 20, false}, {48, 22, true}}},
      // An upright line of odd width keeps its exact half width.
      {"upright width 7", PS_SOLID, 7, [](HDC dc) { Line(dc, 113, 32, 113, 7); },
       {{109, 20, false}, {110, 20, true}, {116, 20, true}, {117, 20, false}}},
      // Offsets landing on whole pixels (a 3-4-5 slope) round outward.
      {"whole offsets width 10", PS_SOLID, 10, [](HDC dc) { Line(dc, 49, 44, 79, 84); },
       {{57, 64, false}, {58, 64, true}, {71, 64, true}, {72, 64, false}}},
      // A polyline joins its segments with the pen's dot.
      {"polyline join", PS_SOLID, 3, [](HDC dc) {
         POINT pts[3] = {{20, 20}, {60, 20}, {60, 50}};
         Polyline(dc, pts, 3);
       },
       {{60, 18, false}, {61, 19, false}, {61, 20, true}, {62, 20, false}, {60, 19, true}}},
      // The outline of an ellipse is stroked through its one-pixel curve;
      // the right side, facing right, reaches one pixel further.
      {"ellipse width 2", PS_SOLID, 2, [](HDC dc) { Ellipse(dc, 20, 20, 60, 60); },
       {{18, 40, false}, {19, 40, true}, {59, 40, true}, {60, 40, false}, {40, 19, true}, {40, 60, false}}},
      // A one-pixel box gets the pen's dot.
      {"one-pixel ellipse", PS_SOLID, 2, [](HDC dc) { Ellipse(dc, 40, 40, 41, 41); },
       {{39, 39, true}, {40, 40, true}, {41, 40, false}, {40, 41, false}}},
      // An inside frame narrower than the pen turns round: the figure is
      // drawn as its box and overhangs it.
      {"turned inside frame rectangle", PS_INSIDEFRAME, 5, [](HDC dc) { Rectangle(dc, 40, 40, 43, 45); },
       {{37, 42, false}, {38, 42, true}, {44, 42, true}, {45, 42, false}, {38, 40, false}, {39, 40, true}}},
      {"turned inside frame ellipse", PS_INSIDEFRAME, 3, [](HDC dc) { Ellipse(dc, 40, 40, 41, 41); },
       {{38, 38, false}, {39, 38, true}, {38, 40, true}, {42, 40, true}, {43, 40, false}}},
      // A pie on a box two pixels thin or less is the dot on its centre.
      {"thin pie", PS_SOLID, 2, [](HDC dc) { Pie(dc, 40, 40, 41, 45, 90, 30, 10, 40); },
       {{40, 40, false}, {39, 41, true}, {40, 42, true}, {40, 43, false}}},
      // The brush fills inside the one-pixel outline and outside the pen,
      // which covers rows 19 to 21 at the top.
      {"filled rectangle", PS_SOLID, 3, [](HDC dc) { Rectangle(dc, 20, 20, 40, 33); },
       {{30, 21, true}, {30, 22, false}, {21, 30, true}, {22, 30, false}, {37, 30, false}, {38, 30, true}},
       true},
  };
  for (const WideCase& c : cases) {
    Canvas cv(128, 128);
    Selected pen(cv.dc, CreatePen(c.style, c.width, kPen));
    SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
    HBRUSH fill = c.filled ? CreateSolidBrush(kBrush) : HBRUSH();
    if (c.filled) SelectObject(cv.dc, fill);
    c.draw(cv.dc);
    for (const Pixel& px : c.pixels)
      EXPECT_EQ(cv.At(px.x, px.y), px.ink ? kPen : c.filled ? kBrush : kPaper) << c.name << " at " << px.x << "," << px.y;
    SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
    if (c.filled) DeleteObject(fill);
  }
}

// Under a raster operation that does not repeat (XOR), a wide outline
// paints every pixel once per call: where segments join and overlap, and
// where a figure's brush would lie under the pen. Drawn in XOR on white,
// a pixel the pen reached twice would turn white again and one both pen
// and brush reached would mix their colours.
TEST(WidePens, EachPixelOncePerFigureUnderXor) {
  const COLORREF penXor = RGB(0, 255, 255), brushXor = RGB(255, 255, 0), both = RGB(0, 255, 0);
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    POINT join;    // a pixel two segments both cover
    POINT inside;  // a pixel of the brush's alone (x < 0: none)
  } cases[] = {
      {"polyline's sharp join", [](HDC d) { POINT p[3] = {{10, 10}, {50, 30}, {10, 50}}; Polyline(d, p, 3); }, {49, 30},
       {-1, 0}},
      {"polyline over itself", [](HDC d) { POINT p[3] = {{10, 30}, {50, 30}, {20, 30}}; Polyline(d, p, 3); }, {30, 30},
       {-1, 0}},
      {"polygon", [](HDC d) { POINT p[4] = {{10, 10}, {50, 12}, {30, 50}, {12, 40}}; Polygon(d, p, 4); }, {10, 10},
       {28, 28}},
      {"two polygons crossing", [](HDC d) {
         POINT p[8] = {{5, 20}, {58, 20}, {58, 40}, {5, 40}, {25, 5}, {40, 5}, {40, 58}, {25, 58}};
         int counts[2] = {4, 4};
         PolyPolygon(d, p, counts, 2);
       }, {25, 20}, {15, 30}},
  };
  for (const Case& c : cases) {
    Canvas cv;
    Selected pen(cv.dc, CreatePen(PS_SOLID, 5, RGB(255, 0, 0)));
    Selected brush(cv.dc, CreateSolidBrush(RGB(0, 0, 255)));
    SetROP2(cv.dc, R2_XORPEN);
    c.draw(cv.dc);
    EXPECT_EQ(cv.At(c.join.x, c.join.y), penXor) << c.name;
    EXPECT_EQ(cv.Count([&](COLORREF k) { return k == both; }), 0) << c.name;
    if (c.inside.x >= 0) {
      EXPECT_EQ(cv.At(c.inside.x, c.inside.y), brushXor) << c.name;
    }
  }
}

}  // namespace
