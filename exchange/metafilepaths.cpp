#include "exchange/metafilepaths.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "effects/curvefit.h"
#include "exchange/importsink.h"
#include "model/atoms.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "render/views.h"

CoordPoint ContourStartPoint{0, 0};
CoordPoint ImportCurrentPoint{0, 0};

namespace {

// Location codes of the point-limit message.
constexpr int kLocPointLimit = 9107;
constexpr int kLocPolylinePointLimit = 9108;

// The lengths the limit is checked with before an atom goes in.
constexpr uint16_t kPointAtomWords = 4;
constexpr uint16_t kCurveAtomWords = 9;
constexpr uint16_t kRectangleSidesWords = 16;

bool IsUnfilled(uint16_t shape) {
  return shape == kShapeBezier || shape == kShapeLine || shape == kShapeArc || shape == kShapePolyline;
}

// The fill an unfilled shape switches off while it runs, put back after it.
class UnfilledScope {
 public:
  explicit UnfilledScope(bool unfilled) : unfilled_(unfilled), kind_(CurrentAttributes.fillKind) {
    if (unfilled_) CurrentAttributes.fillKind = FK_NONE;
  }
  ~UnfilledScope() {
    if (unfilled_) CurrentAttributes.fillKind = kind_;
  }
  UnfilledScope(const UnfilledScope&) = delete;
  UnfilledScope& operator=(const UnfilledScope&) = delete;

 private:
  bool unfilled_;
  uint16_t kind_;
};

// One shape's writing into the open object: the start atom (only when the
// shape starts a contour), then its atoms under the point limit. The first
// refusal shows the message once; later atoms of the shape are refused
// without one, while the closing atoms go in unchecked.
class ShapeWriter {
 public:
  explicit ShapeWriter(int location) : location_(location) {}

  bool Open() const { return OpenImportObject.buffer != nullptr; }
  bool Refused() const { return refused_; }

  void Start(CoordPoint p, bool closed) {
    if (ImportMergeFlag && !ImportNewContour) return;
    ImportNewContour = 0;
    ImportObject& o = OpenImportObject;
    uint32_t packed = PackPoint(p.x, p.y);
    GrowImportObject(closed ? MakeMoveToAtom(o.buffer + o.position, packed, kImportPointFlags)
                            : MakeStartPointAtom(o.buffer + o.position, packed, kImportPointFlags));
    ContourStartPoint = p;
  }

  // Room for an atom, or for several atoms checked at once.
  bool Fits(uint16_t words) {
    if (refused_) return false;
    if (((OpenImportObject.objectLength + words) & 0x7FFF) < kImportObjectLimit) return true;
    refused_ = true;
    ErrorBox(IDS_CAP_IMPORT, IDS_TOO_MANY_POINTS, nullptr, location_, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }

  bool Line(CoordPoint p) {
    if (!Fits(kPointAtomWords)) return false;
    AppendLineTo(p);
    return true;
  }

  bool Curve(const CoordPoint q[4]) {
    if (!Fits(kCurveAtomWords)) return false;
    ImportObject& o = OpenImportObject;
    GrowImportObject(MakeCurveToAtom(o.buffer + o.position, PackPoint(q[3].x, q[3].y), PackPoint(q[1].x, q[1].y),
                                     PackPoint(q[2].x, q[2].y), BezierLevel(q[0], q[1], q[2], q[3]),
                                     kImportPointFlags));
    return true;
  }

 private:
  int location_;
  bool refused_ = false;
};

// Steps 3 to 6 of every converter: open (or join the merge), write, close.
template <class Write>
uint16_t ConvertShape(int location, Write write) {
  uint16_t status = 0;
  if (!ImportMergeFlag) {
    status = BeginImportObject();
  } else if (ImportBeginPending) {
    BeginImportObject();
    ImportBeginPending = 0;
  }
  ShapeWriter writer(location);
  if (!writer.Open()) return status;
  write(writer);
  if (writer.Refused()) status = kShapePointLimit;
  if (!ImportMergeFlag) status = EndImportObject();
  return status;
}

bool SamePoint(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

// ---- Polygons and polylines ---------------------------------------------------------

// The curve fitter builds and inserts the object itself; false when it
// gave up or its blocks could not be had, and the plain road is taken.
bool FitPolygonCurves(uint16_t shape, int32_t count, const CoordPoint* points) {
  std::vector<CoordPoint> copy;
  std::vector<PointAngles> work;
  try {
    copy.assign(points, points + count);
    if (shape == kShapePolygon && !SamePoint(points[count - 1], points[0])) copy.push_back(points[0]);
    work.assign(copy.size() + 1, PointAngles{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  int16_t series = ImportFirstObject ? 0 : 1;
  if (!FitCurvesToPoints(copy.data(), work.data(), int32_t(copy.size()), series, ImportGroupId)) return false;
  // Only an object that went in opens the import's undo step.
  ImportFirstObject = 0;
  return true;
}

void WritePolygon(ShapeWriter& w, uint16_t shape, int32_t count, const CoordPoint* points) {
  w.Start(points[0], shape == kShapePolygon);
  for (int32_t i = 1; i < count; ++i)
    if (!w.Line(points[i])) break;
  if (shape == kShapePolygon && !SamePoint(points[count - 1], points[0])) AppendLineTo(points[0]);
  ImportCurrentPoint = points[count - 1];
}

// ---- Lines, Beziers, ellipses, rectangles -------------------------------------------

void WriteBezier(ShapeWriter& w, int32_t count, const CoordPoint* points) {
  w.Start(points[0], false);
  CoordPoint last = points[0];
  // Only whole curves: a start and three points for each.
  for (int32_t i = 1; i + 2 < count; i += 3) {
    const CoordPoint q[4] = {points[i - 1], points[i], points[i + 1], points[i + 2]};
    if (!w.Curve(q)) break;
    last = points[i + 2];
  }
  ImportCurrentPoint = last;
}

void WriteLine(ShapeWriter& w, const CoordPoint* points) {
  w.Start(points[0], false);
  if (w.Line(points[1])) ImportCurrentPoint = points[1];
}

void WriteEllipse(ShapeWriter& w, const CoordPoint* corners) {
  CoordPoint q[16];
  EllipseToBeziers(corners[0], corners[1], q);
  w.Start(q[0], true);
  for (int j = 0; j < 4; ++j)
    if (!w.Curve(q + 4 * j)) break;
  ImportCurrentPoint = q[0];
}

void WriteRectangle(ShapeWriter& w, const CoordPoint* corners) {
  const Coord x0 = corners[0].x, y0 = corners[0].y, x1 = corners[1].x, y1 = corners[1].y;
  w.Start(corners[0], true);
  if (!w.Fits(kRectangleSidesWords)) return;
  for (CoordPoint p : {CoordPoint{x1, y0}, CoordPoint{x1, y1}, CoordPoint{x0, y1}, CoordPoint{x0, y0}}) AppendLineTo(p);
  ImportCurrentPoint = corners[0];
}

void WriteRoundRect(ShapeWriter& w, const CoordPoint* corners) {
  CoordPoint r[kRoundRectPoints + 1];
  RoundRectOutline(corners[0], corners[1], RectangleCornerRadius, r);
  r[kRoundRectPoints] = r[0];
  w.Start(r[0], true);
  for (int j = 0; j < 4; ++j)
    if (!w.Curve(r + 4 * j) || !w.Line(r[4 * j + 4])) break;
  ImportCurrentPoint = r[0];
}

// ---- Arcs, pies and chords ----------------------------------------------------------

PointD ToD(CoordPoint p) { return PointD{double(p.x), double(p.y)}; }

CoordPoint Rounded(PointD p) {
  Coord c[2];
  RoundPointPair(p.x, p.y, c);
  return CoordPoint{c[0], c[1]};
}

// A cubic as its four points in drawing order.
struct Cubic {
  CoordPoint p[4];
};

bool Near(const Cubic& c, CoordPoint p, short tolerance) {
  return BezierNearPoint(c.p[0], c.p[3], c.p[1], c.p[2], p.x, p.y, tolerance) != 0;
}

// The curve split at the parameter nearest to the point: the part before
// it and the part after it.
void SplitAtNearest(const Cubic& c, CoordPoint p, Cubic* before, Cubic* after) {
  double u = BezierNearestParameter(p, c.p[0], c.p[1], c.p[2], c.p[3]);
  CoordPoint q[7];
  SplitBezier(u, c.p[0], c.p[1], c.p[2], c.p[3], q);
  if (before) *before = Cubic{{q[0], q[1], q[2], q[3]}};
  if (after) *after = Cubic{{q[3], q[4], q[5], q[6]}};
}

// The point where the ray from the centre through the radial point meets
// the ellipse; false when there is none (a flat box, a radial point at the
// centre).
bool PointOnEllipse(PointD centre, PointD radial, PointD b0, PointD b1, PointD* out) {
  PointD p1{}, p2{};
  if (IntersectLineEllipse(centre, radial, b0, b1, &p1, &p2) == 0) return false;
  *out = PickNearerPoint(radial, p1, p2);
  return true;
}

// The arc's pieces counter-clockwise from the start to the end, or none.
struct ArcPlan {
  CoordPoint start, end, centre;
  std::vector<Cubic> pieces;
};

bool PlanArc(const CoordPoint* points, ArcPlan* plan) {
  const PointD b0 = ToD(points[0]), b1 = ToD(points[1]);
  const PointD c = MidpointD(b0, b1);
  PointD s{}, e{};
  if (!PointOnEllipse(c, ToD(points[2]), b0, b1, &s) || !PointOnEllipse(c, ToD(points[3]), b0, b1, &e)) return false;
  CoordPoint q[16];
  EllipseToBeziers(points[0], points[1], q);
  // Each quarter reversed, so that the walk runs counter-clockwise.
  Cubic quarter[4];
  for (int j = 0; j < 4; ++j) quarter[j] = Cubic{{q[4 * j + 3], q[4 * j + 2], q[4 * j + 1], q[4 * j]}};
  const short t = DeviceToPageLength(CurrentViewSlot, PickTolerance);
  plan->start = Rounded(s);
  plan->end = Rounded(e);
  plan->centre = Rounded(c);
  int j = 3;
  while (j >= 0 && !Near(quarter[j], plan->start, t)) --j;
  if (j < 0) return false;
  Cubic lead{}, first{};
  SplitAtNearest(quarter[j], plan->start, &lead, &first);
  plan->pieces = {first};
  for (int step = 0, k = j; step < 3; ++step) {
    k = (k + 3) % 4;
    if (Near(quarter[k], plan->end, t)) {
      Cubic part{};
      SplitAtNearest(quarter[k], plan->end, &part, nullptr);
      plan->pieces.push_back(part);
      return true;
    }
    plan->pieces.push_back(quarter[k]);
  }
  Cubic part{};
  if (Near(lead, plan->end, t)) {
    // Almost all the way round: equal start and end give the whole ellipse.
    SplitAtNearest(lead, plan->end, &part, nullptr);
    plan->pieces.push_back(part);
  } else {
    // The end lies after the start in the start quarter.
    SplitAtNearest(first, plan->end, &part, nullptr);
    plan->pieces = {part};
  }
  return true;
}

void WriteArc(ShapeWriter& w, uint16_t shape, const ArcPlan& plan) {
  w.Start(plan.start, shape != kShapeArc);
  for (const Cubic& piece : plan.pieces)
    if (!w.Curve(piece.p)) break;
  if (shape == kShapePie) AppendLineTo(plan.centre);
  if (shape != kShapeArc) AppendLineTo(plan.start);
  ImportCurrentPoint = shape == kShapeArc ? plan.end : plan.start;
}

int32_t PointsOfShape(uint16_t shape) {
  switch (shape) {
    case kShapeLine:
    case kShapeEllipse:
    case kShapeRectangle:
    case kShapeRoundRect: return 2;
    case kShapeArc:
    case kShapePie:
    case kShapeChord: return 4;
    case kShapeBezier: return 1;
  }
  return -1;
}

}  // namespace

void AppendLineTo(CoordPoint point) {
  ImportObject& o = OpenImportObject;
  GrowImportObject(MakeLineToAtom(o.buffer + o.position, PackPoint(point.x, point.y), kImportPointFlags));
}

uint16_t PolyToPath(uint16_t shape, int32_t count, const CoordPoint* points) {
  if ((shape != kShapePolygon && shape != kShapePolyline) || count < 1 || !points) return 0;
  UnfilledScope unfilled(IsUnfilled(shape));
  if (count > kFitAbovePoints && FramePreferences.removeExcessPoints && !ImportMergeFlag &&
      FitPolygonCurves(shape, count, points))
    return 0;
  int location = shape == kShapePolyline ? kLocPolylinePointLimit : kLocPointLimit;
  return ConvertShape(location, [&](ShapeWriter& w) { WritePolygon(w, shape, count, points); });
}

uint16_t ShapeToPath(uint16_t shape, int32_t count, const CoordPoint* points) {
  const int32_t needed = PointsOfShape(shape);
  if (needed < 0 || count < needed || !points) return 0;
  UnfilledScope unfilled(IsUnfilled(shape));
  ArcPlan plan;
  if (shape == kShapeArc || shape == kShapePie || shape == kShapeChord) {
    if (!PlanArc(points, &plan)) return 0;
  }
  return ConvertShape(kLocPointLimit, [&](ShapeWriter& w) {
    switch (shape) {
      case kShapeBezier: WriteBezier(w, count, points); break;
      case kShapeLine: WriteLine(w, points); break;
      case kShapeEllipse: WriteEllipse(w, points); break;
      case kShapeRectangle: WriteRectangle(w, points); break;
      case kShapeRoundRect: WriteRoundRect(w, points); break;
      default: WriteArc(w, shape, plan); break;
    }
  });
}

// ---- Geometry -------------------------------------------------------------------------

PointD MidpointD(PointD p, PointD q) { return PointD{(p.x + q.x) * 0.5, (p.y + q.y) * 0.5}; }
PointD AddPointD(PointD p, PointD q) { return PointD{p.x + q.x, p.y + q.y}; }
double DistanceD(PointD p, PointD q) { return std::hypot(p.x - q.x, p.y - q.y); }
bool NearlyZero(double value, double eps) { return std::fabs(value) < eps; }
bool PointsNearlyEqual(PointD p, PointD q, double eps) { return NearlyZero(p.x - q.x, eps) && NearlyZero(p.y - q.y, eps); }
bool PairAxisAligned(PointD p, PointD q, double eps) { return NearlyZero(p.x - q.x, eps) || NearlyZero(p.y - q.y, eps); }

LineD LineCoefficients(PointD p, PointD q) { return LineD{p.y - q.y, q.x - p.x, q.x * p.y - p.x * q.y}; }

int SolveQuadratic(double a, double b, double c, double* r1, double* r2) {
  if (NearlyZero(a, kGeometryEpsilon)) {
    if (NearlyZero(b, kGeometryEpsilon)) return 0;
    *r1 = -c / b;
    return 1;
  }
  double d = b * b - 4 * a * c;
  // A discriminant that is only rounding noise counts as a double root.
  if (!NearlyZero(c, kGeometryEpsilon) && NearlyZero(b * b / (4 * a * c) - 1, kGeometryEpsilon)) d = 0;
  double s = std::sqrt(std::fabs(d));
  *r1 = (s - b) / (2 * a);
  *r2 = -(s + b) / (2 * a);
  if (d < 0) return -1;
  return d == 0 ? 1 : 2;
}

int IntersectLineEllipse(PointD p, PointD q, PointD b0, PointD b1, PointD* out1, PointD* out2) {
  if (PointsNearlyEqual(p, q, kGeometryEpsilon) || PairAxisAligned(b0, b1, kGeometryEpsilon)) return 0;
  const double rx = (b0.x - b1.x) * 0.5, ry = (b0.y - b1.y) * 0.5;
  const double rx2 = rx * rx, ry2 = ry * ry;
  const PointD m = MidpointD(b0, b1);
  const LineD l = LineCoefficients(PointD{p.x - m.x, p.y - m.y}, PointD{q.x - m.x, q.y - m.y});
  PointD a{0, 0}, b{0, 0};
  int count = 0;
  if (NearlyZero(l.a, kGeometryEpsilon)) {
    // A horizontal line.
    a.y = b.y = l.r / l.b;
    double v = rx2 - a.y * a.y * rx2 / ry2;
    if (v >= 0) {
      a.x = std::sqrt(v);
      b.x = -a.x;
      count = v == 0 ? 1 : 2;
    }
  } else {
    double y1 = 0, y2 = 0;
    int roots = SolveQuadratic(l.b * l.b * ry2 + l.a * l.a * rx2, -2 * ry2 * l.b * l.r,
                               ry2 * l.r * l.r - rx2 * ry2 * l.a * l.a, &y1, &y2);
    if (roots >= 1) {
      a = PointD{(l.r - l.b * y1) / l.a, y1};
      count = 1;
    }
    if (roots == 2) {
      b = PointD{(l.r - l.b * y2) / l.a, y2};
      count = 2;
    }
  }
  *out1 = AddPointD(a, m);
  *out2 = AddPointD(b, m);
  return count;
}

PointD PickNearerPoint(PointD reference, PointD p1, PointD p2) {
  return DistanceD(reference, p2) > DistanceD(reference, p1) ? p1 : p2;
}
