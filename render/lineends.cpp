// Line-end decorations. Each shape is a table of offsets in units of the
// line width: a along the line's last direction, b a quarter turn
// counterclockwise from it (page y grows upward). The offsets are made whole
// at the end point first and turned afterwards, so a decoration lands on the
// same drawing units on the screen, on devices and in PostScript.
#include <cmath>

#include "model/colormodel.h"
#include "model/geometry.h"
#include "render/psoperators.h"
#include "render/strokes.h"
#include "render/viewmapping.h"

namespace {

constexpr int32_t kDefaultSize = 4;
constexpr double kDotRadius = 2.0;

struct Offset {
  double a, b;
};
struct ShapeTable {
  const Offset* points;
  short count;
};

constexpr Offset kNotched[] = {{1, 0}, {-5, 3}, {-3, 0}, {-5, -3}, {1, 0}};
constexpr Offset kTriangle[] = {{1, 0}, {-4, 2.5}, {-4, -2.5}, {1, 0}};
constexpr Offset kSquare[] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}};
constexpr Offset kTail[] = {{-4, 0}, {-2, 2}, {2, 2}, {0, 0}, {2, -2}, {-2, -2}, {-4, 0}};
constexpr Offset kReversed[] = {{-5, 0}, {0, 2.5}, {0, -2.5}, {-5, 0}};
constexpr Offset kBar[] = {{1, 2.5}, {0, 2.5}, {0, -2.5}, {1, -2.5}, {1, 2.5}};
// The open arrowheads run the other way round their triangle.
constexpr Offset kOpenOuter[] = {{1, 0}, {-4, -2.5}, {-4, 2.5}, {1, 0}};

template <size_t N>
constexpr ShapeTable Table(const Offset (&t)[N]) {
  return ShapeTable{t, short(N)};
}

// Where offsets are made whole and turned about the end point.
struct Placement {
  Coord x2, y2;
  double s, c, n;

  // An offset already made whole (A, B) turned with the line.
  CoordPoint Turn(double a, double b) const {
    return CoordPoint{RoundToShort(x2 + double(RoundToShort(a * c - b * n))),
                      RoundToShort(y2 + double(RoundToShort(a * n + b * c)))};
  }
  double WholeA(double a) const { return std::trunc(x2 + a * s) - x2; }
  double WholeB(double b) const { return std::trunc(y2 + b * s) - y2; }
  CoordPoint At(const Offset& o) const { return Turn(WholeA(o.a), WholeB(o.b)); }
};

void AddPolygon(const Placement& p, ShapeTable table, LineEndShape* shape, short index) {
  for (short i = 0; i < table.count; ++i) shape->points[index][i] = p.At(table.points[i]);
  shape->count[index] = table.count;
}

// The white inner triangle of the open arrowheads: its tip a little behind
// the outer tip, its base on the axis half a size inside the outer base, its
// corner inside the right (8) or left (9) outer corner.
void AddInnerTriangle(const Placement& p, short style, LineEndShape* shape) {
  const double h = p.s / 2, root5 = std::sqrt(5.0);
  double tipA = std::trunc(std::trunc(p.x2 + p.s) - root5 * h) - p.x2;
  double baseA = std::trunc(std::trunc(p.x2 - 4 * p.s) + h) - p.x2;
  double cornerB = style == kLineEndOpenRight
                       ? std::trunc(h / 2 + std::trunc(p.y2 - 2.5 * p.s) + root5 / 2 * h) - p.y2
                       : std::trunc(std::trunc(p.y2 + 2.5 * p.s) - h / 2 - root5 / 2 * h) - p.y2;
  CoordPoint tip = p.Turn(tipA, 0), base = p.Turn(baseA, 0), corner = p.Turn(baseA, cornerB);
  CoordPoint* q = shape->points[1];
  q[0] = tip;
  q[1] = style == kLineEndOpenRight ? base : corner;
  q[2] = style == kLineEndOpenRight ? corner : base;
  q[3] = tip;
  shape->count[1] = 4;
}

POINT MapForMode(CoordPoint p, double scale, short mode) {
  if (mode == kLineEndScreen) return MapViewPoint(p.x, p.y);
  POINT out;
  ScalePoint(p.x, p.y, &out, scale);
  return out;
}

void GdiPolygon(HDC dc, const CoordPoint* points, short count, double scale, short mode) {
  POINT mapped[7];
  for (short i = 0; i < count; ++i) mapped[i] = MapForMode(points[i], scale, mode);
  Polygon(dc, mapped, count);
}

void PSPolygon(const CoordPoint* points, short count, bool close) {
  PSNewPath();
  PSMoveTo(points[0].x, points[0].y);
  for (short i = 1; i < count; ++i) PSLineTo(points[i].x, points[i].y);
  if (close) PSClosePath();
  PSFill();
}

void PSDot(CoordPoint a, CoordPoint b) {
  CoordPoint q[16];
  EllipseToBeziers(a, b, q);
  PSNewPath();
  PSMoveTo(q[0].x, q[0].y);
  for (int i = 1; i < 16; i += 4) PSCurveTo(q[i].x, q[i].y, q[i + 1].x, q[i + 1].y, q[i + 2].x, q[i + 2].y);
  PSFill();
}

}  // namespace

short LineEndOutline(Coord x1, Coord y1, Coord x2, Coord y2, int32_t size, short style, LineEndShape* shape) {
  *shape = LineEndShape{};
  if (style < kLineEndNotched || style > kLineEndOpenLeft) return 0;
  if (x1 == x2 && y1 == y2) return 0;
  if (size == 0) size = kDefaultSize;
  double theta = std::atan2(double(y2) - y1, double(x2) - x1);
  Placement p{x2, y2, double(size), std::cos(theta), std::sin(theta)};
  switch (style) {
    case kLineEndNotched: AddPolygon(p, Table(kNotched), shape, 0); return 1;
    case kLineEndTriangle: AddPolygon(p, Table(kTriangle), shape, 0); return 1;
    case kLineEndSquare: AddPolygon(p, Table(kSquare), shape, 0); return 1;
    case kLineEndTail: AddPolygon(p, Table(kTail), shape, 0); return 1;
    case kLineEndReversed: AddPolygon(p, Table(kReversed), shape, 0); return 1;
    case kLineEndBarred:
      AddPolygon(p, Table(kTriangle), shape, 0);
      AddPolygon(p, Table(kBar), shape, 1);
      return 2;
    case kLineEndOpenRight:
    case kLineEndOpenLeft:
      AddPolygon(p, Table(kOpenOuter), shape, 0);
      AddInnerTriangle(p, style, shape);
      return 2;
    default: break;
  }
  // The dot is a circle round the end point, not turned with the line.
  double r = kDotRadius * p.s;
  shape->dot = true;
  shape->points[0][0] = CoordPoint{RoundToShort(std::trunc(x2 + r)), RoundToShort(std::trunc(y2 + r))};
  shape->points[0][1] = CoordPoint{RoundToShort(std::trunc(x2 - r)), RoundToShort(std::trunc(y2 - r))};
  shape->count[0] = 2;
  return 1;
}

void DrawLineEnd(HDC dc, Coord x1, Coord y1, Coord x2, Coord y2, int32_t size, double scale, short style,
                 short mode) {
  if (mode < kLineEndScreen || mode > kLineEndPostScript) return;
  LineEndShape shape;
  short polygons = LineEndOutline(x1, y1, x2, y2, size, style, &shape);
  if (polygons == 0) return;
  const bool ps = mode == kLineEndPostScript;
  if (shape.dot) {
    if (ps) {
      PSDot(shape.points[0][0], shape.points[0][1]);
      return;
    }
    POINT a = MapForMode(shape.points[0][0], scale, mode), b = MapForMode(shape.points[0][1], scale, mode);
    Ellipse(dc, a.x, a.y, b.x, b.y);
    return;
  }
  const bool open = style == kLineEndOpenRight || style == kLineEndOpenLeft;
  for (short i = 0; i < polygons; ++i) {
    if (open && i == 1) {
      // The inner half is painted white over the outer triangle.
      if (ps) {
        ColorValue white;
        InitWhiteColor(&white);
        PSSetColor(white);
      } else {
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
      }
    }
    if (ps)
      PSPolygon(shape.points[i], shape.count[i], open);
    else
      GdiPolygon(dc, shape.points[i], shape.count[i], scale, mode);
  }
}
