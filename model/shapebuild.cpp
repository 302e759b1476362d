#include "model/shapebuild.h"

#include <cmath>

#include "base/atombuffer.h"
#include "base/settings.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "model/modify.h"

namespace {

// Point atoms of a built shape are all shown.
constexpr uint8_t kShapePointFlags = 0x80;

// Writes one path object from word 1 of the locked atom buffer. The object
// has a single subpath and it is the last child, so both length words are
// the words written from their own start.
struct ShapeWriter {
  uint16_t* buffer;
  uint16_t next = 1;
  uint16_t subpathAt = 0;

  void Add(uint16_t words) { next = uint16_t(next + words); }
  uint16_t* At() { return buffer + next; }

  void Begin(Coord xmin, Coord xmax, Coord ymin, Coord ymax) {
    Add(MakePathInstHeader(At(), nullptr, 0));
    SetAtomFlagByte(buffer + 1, uint8_t(AtomFlagByte(buffer + 1) | AF_SELECTED));
    subpathAt = next;
    Add(MakeSubpathAtom(At(), nullptr, 0, xmin, xmax, ymin, ymax));
    Add(MakeLineStyleAtom(At(), uint8_t(CurrentAttributes.lineKind)));
    Add(MakeFillAtom(At(), int16_t(CurrentAttributes.fillKind)));
  }
  // True when the point atoms still to come leave the object within one
  // record. The attribute atoms alone always fit in the buffer (a pattern
  // fill is at most one record long), but not always in one record.
  bool Room(uint32_t pointWords) const { return next + pointWords <= 1u + kMaxAtomWords; }

  void Start(CoordPoint p) { Add(MakeMoveToAtom(At(), PackPoint(p.x, p.y), kShapePointFlags)); }
  void Line(CoordPoint p) { Add(MakeLineToAtom(At(), PackPoint(p.x, p.y), kShapePointFlags)); }
  void Curve(CoordPoint c1, CoordPoint c2, CoordPoint end, int16_t level) {
    Add(MakeCurveToAtom(At(), PackPoint(end.x, end.y), PackPoint(c1.x, c1.y), PackPoint(c2.x, c2.y), level,
                        kShapePointFlags));
  }
  void Finish() {
    SetAtomLength(buffer + 1, uint16_t(next - 1));
    SetAtomLength(buffer + subpathAt, uint16_t(next - subpathAt));
    SetAtomWord(buffer, 0, next);
  }
  uint16_t* Subpath() { return buffer + subpathAt; }
};

CoordPoint Unpack(uint32_t p) { return CoordPoint{PointX(p), PointY(p)}; }
CoordPoint Rounded(const double p[2]) { return CoordPoint{RoundToShort(p[0]), RoundToShort(p[1])}; }

int16_t LevelOf(const uint32_t* p) { return BezierLevel(Unpack(p[0]), Unpack(p[1]), Unpack(p[2]), Unpack(p[3])); }

bool SharpRectangle(ShapeWriter& w, const ShapeRequest& rq) {
  if (!w.Room(5 * kPointWords)) return false;
  w.Start({rq.x1, rq.y1});
  w.Line({rq.x1, rq.y2});
  w.Line({rq.x2, rq.y2});
  w.Line({rq.x2, rq.y1});
  w.Line({rq.x1, rq.y1});
  return true;
}

bool RoundedRectangle(ShapeWriter& w, const uint32_t* p) {
  if (!w.Room(kPointWords + 4 * (kCurveWords + kPointWords))) return false;
  int16_t level = LevelOf(p);
  w.Start(Unpack(p[0]));
  for (int k = 1; k <= 13; k += 4) {
    w.Curve(Unpack(p[k]), Unpack(p[k + 1]), Unpack(p[k + 2]), level);
    w.Line(Unpack(p[k + 3]));
  }
  return true;
}

bool Oval(ShapeWriter& w, const uint32_t* p) {
  if (!w.Room(kPointWords + 4 * kCurveWords)) return false;
  int16_t level = LevelOf(p);
  w.Start(Unpack(p[0]));
  // Points 4, 8 and 12 repeat the end of the quarter before them.
  for (int k = 1; k <= 13; k += 4) w.Curve(Unpack(p[k]), Unpack(p[k + 1]), Unpack(p[k + 2]), level);
  return true;
}

bool SharpPolygon(ShapeWriter& w, const uint32_t* p, int n) {
  if (!w.Room(uint32_t(n + 1) * kPointWords)) return false;
  w.Start(Unpack(p[1]));
  for (int i = 2; i <= n + 1; ++i) w.Line(Unpack(p[i]));
  return true;
}

// Every corner is the first one turned about the centre by a multiple of the
// vertex step. The turning accumulates in doubles, so each corner is rounded
// once from exact values and the error does not build up around the outline.
void RoundedPolygon(ShapeWriter& w, CoordPoint centre, int n, double t0[2], double c1[2], double c2[2],
                    double t1[2]) {
  const double sine = PolygonToolSettings.sine, cosine = PolygonToolSettings.cosine;
  CoordPoint first = Rounded(t0);
  int16_t level = BezierLevel(first, Rounded(c1), Rounded(c2), Rounded(t1));
  w.Start(first);
  for (int i = 2; i <= n + 1; ++i) {
    w.Curve(Rounded(c1), Rounded(c2), Rounded(t1), level);
    if (i == n + 1) break;
    for (double* q : {t0, c1, c2, t1}) RotatePointAbout(q, centre.x, centre.y, sine, cosine);
    w.Line(Rounded(t0));
  }
  w.Line(first);
}

bool Polygon(ShapeWriter& w, const uint32_t* p) {
  int n = PolygonToolSettings.sides;
  if (n < 2) return false;
  CoordPoint centre = Unpack(p[0]);
  double dx = double(PointX(p[1])) - centre.x, dy = double(PointY(p[1])) - centre.y;
  double circumradius = std::sqrt(dx * dx + dy * dy);
  double r = PolygonToolSettings.cornerRadius;
  bool round = r != 0.0 && 6.28 * r / n >= 16.0 &&
               circumradius * std::sqrt((1.0 + PolygonToolSettings.cosine) * 0.5) > r;
  double t0[2], c1[2], c2[2], t1[2];
  // A corner that cannot be rounded after all leaves the whole outline sharp.
  if (round && RoundCorner(Unpack(p[n]), Unpack(p[1]), Unpack(p[2]), PolygonToolSettings.cornerRadius, t0, c1, c2, t1) !=
                   RC_ROUNDED)
    round = false;
  if (round) {
    if (!w.Room(uint32_t(kPointWords + n * kCurveWords + n * kPointWords))) return false;
    RoundedPolygon(w, centre, n, t0, c1, c2, t1);
  } else if (!SharpPolygon(w, p, n)) {
    return false;
  }
  return true;
}

}  // namespace

void PointTowards(const double a[2], const double b[2], double distance, double out[2]) {
  double dx = b[0] - a[0], dy = b[1] - a[1];
  if (IsNearZero(dx) && IsNearZero(dy)) {
    out[0] = a[0];
    out[1] = a[1];
    return;
  }
  double length = std::sqrt(dx * dx + dy * dy);
  out[0] = a[0] + dx * distance / length;
  out[1] = a[1] + dy * distance / length;
}

void PerpendicularOffset(const double p[2], const double q[2], int16_t side, double out[2]) {
  double dx = q[0] - p[0], dy = q[1] - p[1];
  if (side == 1) {
    out[0] = q[0] - dy;
    out[1] = q[1] + dx;
  } else {
    out[0] = q[0] + dy;
    out[1] = q[1] - dx;
  }
}

int16_t RoundCorner(CoordPoint previous, CoordPoint corner, CoordPoint next, int16_t radius, double t0[2],
                    double c1[2], double c2[2], double t1[2]) {
  if (radius <= 0) return RC_NOT_ROUNDED;
  short side = 0;
  double c = CosineBetween(corner, previous, next, &side);
  if (c == 2.0 || IsNearZero(c - 1.0) || IsNearZero(c + 1.0)) return RC_NOT_ROUNDED;
  double halfCos = std::sqrt((1.0 + c) * 0.5);
  double halfSin = std::sqrt(1.0 - halfCos * halfCos);
  double d = radius / (halfSin / halfCos);
  const double p0[2] = {double(previous.x), double(previous.y)};
  const double p1[2] = {double(corner.x), double(corner.y)};
  const double p2[2] = {double(next.x), double(next.y)};
  if (d > std::hypot(p0[0] - p1[0], p0[1] - p1[1]) || d > std::hypot(p2[0] - p1[0], p2[1] - p1[1]))
    return RC_TOO_SHORT;
  double a[2], b[2], towardsCorner[2], centre[2];
  PointTowards(p1, p0, d, a);
  PointTowards(p1, p2, d, b);
  // A step of the radius from the first tangent point back along its edge,
  // turned a quarter turn about the tangent point, lands on the centre: on
  // the inner side, counter-clockwise when the next edge lies
  // counter-clockwise of the previous one.
  PointTowards(a, p1, radius, towardsCorner);
  PerpendicularOffset(towardsCorner, a, side == 1 ? 1 : 0, centre);
  short k1[2], k2[2];
  if (!ArcControlPoints(Rounded(centre), Rounded(a), Rounded(b), k1, k2)) return RC_NO_ARC;
  t0[0] = a[0], t0[1] = a[1];
  t1[0] = b[0], t1[1] = b[1];
  c1[0] = k1[0], c1[1] = k1[1];
  c2[0] = k2[0], c2[1] = k2[1];
  return RC_ROUNDED;
}

uint16_t ShapeBuild(uint16_t event, const ShapeRequest* rq) {
  if (event != kShapeBuildEvent || !rq) return 0;
  bool rounded = rq->shapeKind == SK_RECTANGLE && RectangleCornerRadius != 0 && rq->points;
  if (rq->shapeKind > SK_POLYGON || (rq->shapeKind != SK_RECTANGLE && !rq->points)) return 0;
  auto* buffer = AtomBuffer ? static_cast<uint16_t*>(GlobalLock(AtomBuffer)) : nullptr;
  if (!buffer) return 0;

  ShapeWriter w{buffer};
  bool built = false;
  switch (rq->shapeKind) {
    case SK_RECTANGLE:
      w.Begin(rq->x1, rq->x2, rq->y1, rq->y2);
      built = rounded ? RoundedRectangle(w, rq->points) : SharpRectangle(w, *rq);
      break;
    case SK_OVAL:
      w.Begin(rq->x1, rq->x2, rq->y1, rq->y2);
      built = Oval(w, rq->points);
      break;
    case SK_POLYGON:
      // The box comes from the points once they are written.
      w.Begin(-kBoundsLimit, kBoundsLimit, -kBoundsLimit, kBoundsLimit);
      built = Polygon(w, rq->points);
      if (built) {
        w.Finish();
        RecalcSubpathBounds(w.Subpath());
      }
      break;
  }
  if (built) w.Finish();
  GlobalUnlock(AtomBuffer);
  if (!built) return 0;
  // The engine clears the drawing-saved flag once the object is in.
  ModifyRequest modify{};
  return Modify(MK_DRAW, &modify);
}
