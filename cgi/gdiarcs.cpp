// The built-in device's emulated shapes: markers from their templates,
// circular and elliptical arcs and ellipses tessellated within the
// device's flattening tolerance, round rectangles, and the curve GDPs
// (poly-Bézier and poly-spline) flattened with the shared curve routines.
// Each shape ends in the device's polyline or polygon procedure.
#include "cgi/gdiemulation.h"
#include "cgi/gdihandlers.h"
#include "cgi/utility.h"

#include <cgicurves.h>
#include <cgipacket.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace cgi {

namespace {

using cgicurves::RoundToCoord;
constexpr double kTwoPi = 2 * M_PI;
constexpr int kBezierSteps = 10;
// Replaces kBezierSteps in DrawCurveGdp once an open figure or region counts more than
// kLargeFigurePoints points, so that each further group adds fewer points.
constexpr int kBezierStepsInLargeFigure = 5;
constexpr uint16_t kLargeFigurePoints = 256;
constexpr int kSplineSteps = 15;
constexpr int16_t kGdpPolySpline = -3;
constexpr uint16_t kCircleBufferBytes = 800;  // an emulated circle's share of the packet buffer


// The drawing code uses the device, the draw state and the current frame without null tests of its
// own, so this has to hold before anything is drawn.
bool Ready() {
  GdiDrawState* s = TheDrawState();
  return TheDevice() && s && s->frames && s->outputDc;
}

bool InFigureOrRegion() { return (TheDevice()->frame.state & (kStateFigureOpen | kStateRegion)) != 0; }

int16_t Source(int16_t flag) { return flag >= 0 && flag <= kBundleLast ? flag : int16_t(0); }

// The most points a tessellated curve may have: the packet buffer's
// capacity in points less 4.
int MostCurvePoints(uint16_t capacity) { return std::max(capacity / 4 - 4, 2); }

// Sends the points to the polyline procedure (open) or the polygon
// procedure (closed), resolving the attributes they are drawn with.
// An ellipse's outline is joined round.
void DrawShape(std::vector<CgiPoint16>& points, bool closed, bool roundJoin = false) {
  GdiDevice* d = TheDevice();
  if (points.empty()) return;
  if (closed) {
    ResolveFillAttributes();
    ResolveEdgeAttributes();
    GdiAttributeFrame& f = CurrentFrame();
    int16_t join = f.join;
    // The round join is lent to this one polygon. It is set after the edge attributes are
    // resolved, because a visible edge writes f.join too.
    if (roundJoin) f.join = 1;
    d->procs.polygon(int16_t(points.size()), points.data());
    CurrentFrame().join = join;
  } else {
    ResolveLineAttributes();
    int16_t n = EliminateRepeatedPoints(int16_t(points.size()), points.data());
    d->procs.polyline(n, points.data());
  }
}

using DPoint = cgicurves::RealXY;

// The points of the conic c + a1 cos t + a2 sin t from t0 over the sweep,
// in as many steps as the tolerance asks and the buffer allows; a pie
// adds the centre.
std::vector<CgiPoint16> Tessellate(DPoint c, DPoint a1, DPoint a2, double t0, double sweep,
                                   int16_t closure, int most) {
  std::vector<CgiPoint16> out;
  cgicurves::TessellateConic(c, a1, a2, t0, sweep, closure, TheDrawState()->flatness, most, out);
  return out;
}

using cgicurves::SweepBetween;

DPoint ToReal(CgiPoint16 p) {
  CgiRealPoint out{};
  TranToReal(&TheDevice()->transform, 1, &p, &out);
  return {out.x, out.y};
}

// Applies the four matrix factors without an offset, because a radius has length and direction but
// no position. With m11 = 2 and m12 = 0 the vector (10, 0) becomes (20, 0).
DPoint VectorToReal(double x, double y) {
  const CgiTransformState& s = TheDevice()->transform.current;
  return {x * s.m11 + y * s.m21, x * s.m12 + y * s.m22};
}

void DrawConic(DPoint c, DPoint a1, DPoint a2, double t0, double sweep, int16_t closure, int most,
               bool roundJoin = false) {
  std::vector<CgiPoint16> points = Tessellate(c, a1, a2, t0, sweep, closure, most);
  DrawShape(points, closure != kClosureOpen, roundJoin);
}

// The capacity passes through a 16-bit parameter, so the limit is at most 65535 / 4 - 4 = 16379
// points, within the int16_t counts the procedures take.
int MostPoints() { return MostCurvePoints(TheDevice()->packetBuffer.capacity); }

// ---- Curves -------------------------------------------------------------------------
// Draws one flattened piece as a line, with the start and end decorations
// only where the whole curve starts and ends.
void DrawCurvePiece(std::vector<CgiPoint16>& points, bool first, bool last, const GdiEndRecord& startEnd,
                    const GdiEndRecord& endEnd) {
  // Overwrites the ends in the current frame and leaves them so; DrawCurveGdp puts the resolved
  // ones back after the last piece. A curve of one piece is both first and last and gets both
  // ends.
  GdiAttributeFrame& f = CurrentFrame();
  f.startEnd = first ? startEnd : GdiEndRecord{0, 1.0, 1.0};
  f.endEnd = last ? endEnd : GdiEndRecord{0, 1.0, 1.0};
  int16_t n = EliminateRepeatedPoints(int16_t(points.size()), points.data());
  TheDevice()->procs.polyline(n, points.data());
}

}  // namespace

// Holds only outside a figure or region, with fills left to the device, and with lines left to it
// too unless no edge is visible. Without a setup both modes count as the device's. It reads
// edgeVisible from the current frame, so edge attributes must be resolved before the call.
bool DeviceDrawsBoxShapes() {
  GdiDrawState* s = TheDrawState();
  if (InFigureOrRegion()) return false;
  int16_t fill = s->setup ? s->setup->fillMode : int16_t(kFillDevice);
  int16_t line = s->setup ? s->setup->lineMode : int16_t(kLineDevice);
  return fill == kFillDevice && (line == kLineDevice || !CurrentFrame().edgeVisible);
}

// ---- Markers ------------------------------------------------------------------------
void DrawMarkers(int16_t n, const CgiPoint16* vdcPoints) {
  if (n < 1 || !vdcPoints || !Ready()) return;
  GdiDevice* d = TheDevice();
  const GdiMarkerBlock& b = d->attributes.marker;
  std::vector<cgicurves::MarkerPoint> design;
  cgicurves::MarkerElement element = cgicurves::MarkerTemplate(b.entries[Source(b.sourceType)].type, design);
  if (element == cgicurves::kMarkerNothing) return;
  double size = b.entries[Source(b.sourceSize)].width;
  int16_t color = b.entries[Source(b.sourceColor)].color;
  const CgiTransformState& m = d->transform.current;
  // Markers keep the orientation of their design, whatever way the
  // mapping turns the axes.
  double sx = size * std::fabs(d->xScale) * 0.005 * (m.m11 < 0 ? -1 : 1);
  // For example, size 40 with yScale 0.5 and a negative m22 gives 40 * 0.5 * 0.005 * -1 = -0.1, so
  // a design ordinate of 100 becomes -10 device units.
  double sy = size * std::fabs(d->yScale) * 0.005 * (m.m22 < 0 ? -1 : 1);
  std::vector<CgiPoint16> shape;
  // The design is rounded once around its own origin and later shifted by whole units, so rounding
  // cannot make the markers of one call differ in shape.
  for (const cgicurves::MarkerPoint& p : design) shape.push_back({RoundToCoord(p.x * sx), RoundToCoord(p.y * sy)});
  std::vector<CgiPoint16> positions(vdcPoints, vdcPoints + n);
  VdcToDevice(&d->transform, n, positions.data());
  GdiAttributeFrame& f = CurrentFrame();
  if (element == cgicurves::kMarkerPolygon) {
    // The frame is set directly, not through the resolvers, so the fill, edge and line attributes
    // do not show in markers. Nothing is put back: DrawShape and DrawCurveGdp resolve their own
    // attributes before they draw.
    f.interiorStyle = kInteriorSolid;
    f.fillColor = color;
    f.edgeVisible = 0;
  } else {
    f.outlineType = 1;
    f.outlineWidth = 1;
    f.outlineColor = color;
    f.startEnd.type = f.endEnd.type = 0;
    f.startCap.type = f.endCap.type = 0;
  }
  std::vector<CgiPoint16> placed(shape.size());
  for (CgiPoint16 at : positions) {
    for (size_t i = 0; i < shape.size(); ++i)
      placed[i] = {cgicurves::Hold16(at.x + shape[i].x), cgicurves::Hold16(at.y + shape[i].y)};
    int16_t count = int16_t(placed.size());
    if (element == cgicurves::kMarkerPolygon) d->procs.polygon(count, placed.data());
    else if (element == cgicurves::kMarkerDisjoint) d->procs.disjointPolyline(count, placed.data());
    else d->procs.polyline(count, placed.data());
  }
}

// ---- Arcs -----------------------------------------------------------------------------
void DrawThreePointArc(const CgiPoint16 vdc[3], int16_t closure) {
  if (!Ready()) return;
  GdiDevice* d = TheDevice();
  // A VDC circle is stretched in device space when the scales differ, so x is divided by this
  // ratio to make it round before the circle is sought. With xScale 2 and yScale 1 the ratio is 2:
  // half-axes of 20 and 10 become a radius of 10. A zero scale gives 1, which avoids a division by
  // zero.
  double ratio = d->xScale != 0 && d->yScale != 0 ? std::fabs(d->xScale / d->yScale) : 1.0;
  DPoint p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = ToReal(vdc[i]);
    p[i].x /= ratio;
  }
  cgicurves::CircleArc arc;
  if (!cgicurves::CircleThroughPoints(p, &arc)) {
    // Collinear: the three points themselves.
    std::vector<CgiPoint16> line;
    for (int i = 0; i < 3; ++i) line.push_back({RoundToCoord(p[i].x * ratio), RoundToCoord(p[i].y)});
    DrawShape(line, closure != kClosureOpen);
    return;
  }
  // Stretches the circle back to device space: in the example above, radius 10 becomes half-axes
  // of 20 and 10. The angles still fit, as they are parameters along these axes.
  DrawConic({arc.centre.x * ratio, arc.centre.y}, {arc.radius * ratio, 0}, {0, arc.radius}, arc.start, arc.sweep,
            closure, MostPoints());
}

namespace {
void CentreArc(CgiPoint16 centre, int16_t radius, CgiPoint16 start, CgiPoint16 end, int16_t closure, int most) {
  if (!Ready()) return;
  double r = std::abs(int(radius));
  // The angles come from the VDC vectors while the axes are transformed, so a mirrored or turned
  // mapping carries the arc with it. A start of (0, 5) gives pi / 2, the tip of the second axis;
  // the vector's length does not matter.
  double t0 = std::atan2(double(start.y), double(start.x));
  double t1 = std::atan2(double(end.y), double(end.x));
  double sweep = SweepBetween(t0, t1);
  DrawConic(ToReal(centre), VectorToReal(r, 0), VectorToReal(0, r), t0, sweep, closure, most);
}
}  // namespace

void DrawCentreArc(CgiPoint16 centre, int16_t radius, CgiPoint16 start, CgiPoint16 end, int16_t closure) {
  CentreArc(centre, radius, start, end, closure, MostPoints());
}

void EmulateCircle(CgiPoint16 centre, int16_t radius) {
  // Equal vectors put both angles at 0, and the whole circle rests on SweepBetween taking that as
  // a full turn. The limit is 800 / 4 - 4 = 196 points.
  CentreArc(centre, radius, {100, 0}, {100, 0}, kClosureChord, MostCurvePoints(kCircleBufferBytes));
}

void DrawEllipticalArc(CgiPoint16 centre, CgiPoint16 axis1, CgiPoint16 axis2, CgiPoint16 start, CgiPoint16 end,
                       int16_t closure, bool fullEllipse) {
  if (!Ready()) return;
  DPoint c = ToReal(centre), p1 = ToReal(axis1), p2 = ToReal(axis2);
  DPoint a1{p1.x - c.x, p1.y - c.y}, a2{p2.x - c.x, p2.y - c.y};
  double t0 = 0, sweep = kTwoPi;
  if (!fullEllipse) {
    // The vectors in the ellipse's parameter space: v = alpha a1 + beta a2
    // with the VDC conjugate diameters.
    DPoint u1{double(axis1.x) - centre.x, double(axis1.y) - centre.y};
    // A linear mapping leaves the parameter of a point on the ellipse unchanged, so angles found
    // with these VDC axes also hold for the device axes a1 and a2.
    DPoint u2{double(axis2.x) - centre.x, double(axis2.y) - centre.y};
    auto parameter = [&](CgiPoint16 v) { return cgicurves::EllipseParameter(u1, u2, {double(v.x), double(v.y)}); };
    t0 = parameter(start);
    sweep = SweepBetween(t0, parameter(end));
  }
  DrawConic(c, a1, a2, t0, sweep, closure, MostPoints(), fullEllipse);
}

void EmulateRoundRectangle(CgiPoint16 corner1, CgiPoint16 corner2, int16_t rx, int16_t ry) {
  if (!Ready()) return;
  GdiDevice* d = TheDevice();
  CgiPoint16 corners[2] = {corner1, corner2};
  VdcToDevice(&d->transform, 2, corners);
  DPoint vx = VectorToReal(rx, 0), vy = VectorToReal(0, ry);
  double left = std::min(corners[0].x, corners[1].x), right = std::max(corners[0].x, corners[1].x);
  double top = std::min(corners[0].y, corners[1].y), bottom = std::max(corners[0].y, corners[1].y);
  // The mapped radius is held to half the side so that opposite corners cannot overlap. A
  // rectangle 100 wide with a mapped radius of 80 gets a = 50.
  double a = std::min(std::hypot(vx.x, vx.y), (right - left) / 2);
  double b = std::min(std::hypot(vy.x, vy.y), (bottom - top) / 2);
  // Four arcs share one polygon, so each gets a quarter of the point limit, but at least 2.
  int most = std::max(MostPoints() / 4, 2);
  std::vector<CgiPoint16> ring;
  // The order of the centres has to match the start angles below. Arc 0 runs from -pi / 2, the
  // point (right - a, top), to 0, the point (right, top + b); arc 1 goes on from (right, bottom -
  // b). The straight sides come from joining the arcs.
  const DPoint centres[4] = {{right - a, top + b}, {right - a, bottom - b}, {left + a, bottom - b}, {left + a, top + b}};
  for (int q = 0; q < 4; ++q) {
    std::vector<CgiPoint16> arc =
        Tessellate(centres[q], {a, 0}, {0, b}, -M_PI / 2 + q * M_PI / 2, M_PI / 2, kClosureOpen, most);
    ring.insert(ring.end(), arc.begin(), arc.end());
  }
  ring.push_back(ring.front());
  // Where a radius fills half a side, neighbouring arcs meet in one point. The repeats are dropped
  // and the ring is cut to match, since DrawShape takes its count from the size.
  ring.resize(size_t(EliminateRepeatedPoints(int16_t(ring.size()), ring.data())));
  DrawShape(ring, true);
}

// ---- Curve GDPs -------------------------------------------------------------------------
void DrawCurveGdp(int16_t id, int16_t n, const CgiPoint16* vdcPoints, int16_t kind) {
  if (!Ready() || n < 1 || !vdcPoints) return;
  GdiDevice* d = TheDevice();
  std::vector<CgiPoint16> control(vdcPoints, vdcPoints + n);
  VdcToDevice(&d->transform, n, control.data());
  ResolveLineAttributes();
  GdiAttributeFrame& f = CurrentFrame();
  GdiEndRecord startEnd = f.startEnd, endEnd = f.endEnd;
  bool decorated = startEnd.type != 0 || endEnd.type != 0;
  std::vector<CgiPoint16> points;
  if (id == kGdpPolySpline) {
    std::vector<cgicurves::SplinePiece> pieces = cgicurves::SplinePieces(n);
    for (size_t i = 0; i < pieces.size(); ++i) {
      points.clear();
      cgicurves::FlattenSplinePiece(control.data() + pieces[i].first, pieces[i].mode, kSplineSteps, points);
      DrawCurvePiece(points, i == 0, i + 1 == pieces.size(), startEnd, endEnd);
    }
  } else if (kind >= 1) {
    if (decorated && kind == 1) {
      // Straight segments keep their decorations on the control polygon.
      d->procs.polyline(EliminateRepeatedPoints(n, control.data()), control.data());
      // No piece has been drawn yet, so the ends in the frame are still the resolved ones and need
      // no restoring.
      return;
    }
    bool large = InFigureOrRegion() && d->figureCount > kLargeFigurePoints;
    int steps = large ? kBezierStepsInLargeFigure : kBezierSteps;
    std::vector<cgicurves::BezierGroup> groups = cgicurves::BezierGroups(n, kind);
    std::vector<CgiPoint16> group(size_t(kind) + 1);
    for (size_t i = 0; i < groups.size(); ++i) {
      // A group with too few points of its own repeats its last one. With kind 3 and given 2, the
      // four control points are first, first + 1, first + 1 and first + 1.
      for (int j = 0; j <= kind; ++j) group[size_t(j)] = control[size_t(groups[i].first + std::min(j, groups[i].given - 1))];
      points.clear();
      cgicurves::FlattenBezierGroup(group.data(), kind, steps, points);
      DrawCurvePiece(points, i == 0, i + 1 == groups.size(), startEnd, endEnd);
    }
  }
  CurrentFrame().startEnd = startEnd;
  CurrentFrame().endEnd = endEnd;
}

// ---- Elements -----------------------------------------------------------------------------
namespace {
// The payload's words, or empty when it holds fewer than wanted.
std::vector<int16_t> Words(const uint8_t* packet, int wanted) {
  if (PacketLength(packet) < 2 * wanted) return {};
  std::vector<int16_t> w(static_cast<size_t>(wanted));
  for (int i = 0; i < wanted; ++i) w[size_t(i)] = PayloadWord(PacketPayload(packet), i);
  return w;
}
// The index counts words, not points: At(w, 2) is the second point, made of words 2 and 3.
CgiPoint16 At(const std::vector<int16_t>& w, int i) { return {w[size_t(i)], w[size_t(i + 1)]}; }
int16_t Closure(int16_t v) { return v == 0 ? kClosurePie : kClosureChord; }
}  // namespace

void DrawPolymarkerElement(const uint8_t* packet) {
  if (!Ready()) return;
  // A point takes 4 bytes, and the count is capped so that it fits int16_t. Bytes after the last
  // whole point are ignored, and an empty payload ends in DrawMarkers, which returns for n below
  // 1.
  int n = std::min(PacketLength(packet) / 4, 0x7FFF);
  std::vector<int16_t> w = Words(packet, 2 * n);
  std::vector<CgiPoint16> points;
  for (int i = 0; i < n; ++i) points.push_back(At(w, 2 * i));
  DrawMarkers(int16_t(n), points.data());
}

void DrawArc3PointElement(const uint8_t* packet) {
  std::vector<int16_t> w = Words(packet, 6);
  if (w.empty()) return;
  CgiPoint16 p[3] = {At(w, 0), At(w, 2), At(w, 4)};
  DrawThreePointArc(p, kClosureOpen);
}

void DrawArc3PointCloseElement(const uint8_t* packet) {
  std::vector<int16_t> w = Words(packet, 7);
  if (w.empty()) return;
  CgiPoint16 p[3] = {At(w, 0), At(w, 2), At(w, 4)};
  DrawThreePointArc(p, Closure(w[6]));
}

// Centre, start vector, end vector, radius.
void DrawArcCentreElement(const uint8_t* packet) {
  std::vector<int16_t> w = Words(packet, 7);
  if (w.empty()) return;
  // The radius comes last in the packet, in word 6 after the three points, but is the second
  // argument here.
  DrawCentreArc(At(w, 0), w[6], At(w, 2), At(w, 4), kClosureOpen);
}

void DrawArcCentreCloseElement(const uint8_t* packet) {
  std::vector<int16_t> w = Words(packet, 8);
  if (w.empty()) return;
  DrawCentreArc(At(w, 0), w[6], At(w, 2), At(w, 4), Closure(w[7]));
}

// Centre and the two conjugate diameter end points.
void DrawEllipseElement(const uint8_t* packet) {
  std::vector<int16_t> w = Words(packet, 6);
  if (w.empty()) return;
  // The two vectors are only placeholders, as a full ellipse ignores them. The chord closure sends
  // the outline to the polygon procedure, so it is filled.
  DrawEllipticalArc(At(w, 0), At(w, 2), At(w, 4), {1, 0}, {1, 0}, kClosureChord, true);
}

// Centre, conjugate diameter end points, start and end vectors.
void DrawEllipticalArcElement(const uint8_t* packet) {
  std::vector<int16_t> w = Words(packet, 10);
  if (w.empty()) return;
  DrawEllipticalArc(At(w, 0), At(w, 2), At(w, 4), At(w, 6), At(w, 8), kClosureOpen, false);
}

void DrawEllipticalArcCloseElement(const uint8_t* packet) {
  std::vector<int16_t> w = Words(packet, 11);
  if (w.empty()) return;
  // Five points take words 0 to 9, which leaves word 10 for the closure.
  DrawEllipticalArc(At(w, 0), At(w, 2), At(w, 4), At(w, 6), At(w, 8), Closure(w[10]), false);
}

}  // namespace cgi
