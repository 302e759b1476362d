// The import device's curves: the generalized drawing primitives (Bézier
// polylines, splines, rounded rectangles, the bracket of a banded cell
// array, the insert-file primitive) and the circular and elliptical arcs.
// Cubic Bézier polylines, circles and rounded rectangles keep their curves;
// every other curve is flattened with the library's curve routines and
// reaches the drawing as polylines and polygons.
#include "exchange/importdevice.h"

#include <cgicurves.h>
#include <cgipacket.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/settings.h"
#include "base/trace.h"
#include "exchange/importreceiver.h"
#include "exchange/importshapes.h"

namespace {

using namespace cgi;
using cgicurves::RealXY;

constexpr int kPointBytes = 4;
constexpr int16_t kErrorNotBuilt = 300;
constexpr int kBezierSteps = 10;
constexpr int kSplineSteps = 15;
constexpr int16_t kLargestCurveKind = 5;
constexpr int16_t kCubicKind = 3;
constexpr uint16_t kSharpCurveData = 10;  // the kind and the tension pair
// The flattening tolerance of arcs, in drawing units.
constexpr double kArcTolerance = 0.25;


void Push300() { PushImportError(kErrorNotBuilt); }

void LineAttributes() {
  if (!ImportFigureOpen()) ResolveImportLine();
}
void FillAndEdgeAttributes() {
  if (ImportFigureOpen()) return;
  SetImportFill();
  ResolveImportEdge();
}

// One flattened piece as a polyline of its own.
void OutputPiece(std::vector<CgiPoint16>& points) {
  int n = cgicurves::EliminateRepeated(points.data(), int(points.size()));
  ImportPolylineOut(int16_t(n), points.data());
}

// ---- Bézier polylines ------------------------------------------------------------
// t = 3 keeps the curves: a start point and three points per segment (a
// tail of fewer than three points is left out); t = 1 is the polyline of
// the points; t = 2, 4 and 5 are flattened group by group.
void OutputBezier(std::vector<CgiPoint16>& points, int16_t t) {
  int n = int(points.size());
  if (t == 1) {
    OutputPiece(points);
    return;
  }
  if (t == kCubicKind) {
    int16_t kept = int16_t(n < 4 ? 0 : 1 + 3 * ((n - 1) / 3));
    if (kept == 0) return;
    OffsetChartPicture(kept, points.data());
    CountFigurePoints(kept);
    if (ConvertShape(kShapeBezier, kept, points.data())) Push300();
    return;
  }
  std::vector<CgiPoint16> group(size_t(t) + 1), piece;
  for (const cgicurves::BezierGroup& g : cgicurves::BezierGroups(n, t)) {
    for (int j = 0; j <= t; ++j) group[size_t(j)] = points[size_t(g.first + std::min(j, g.given - 1))];
    piece.clear();
    cgicurves::FlattenBezierGroup(group.data(), t, kBezierSteps, piece);
    OutputPiece(piece);
  }
}

void OutputSpline(std::vector<CgiPoint16>& points) {
  std::vector<CgiPoint16> piece;
  for (const cgicurves::SplinePiece& s : cgicurves::SplinePieces(int(points.size()))) {
    piece.clear();
    cgicurves::FlattenSplinePiece(points.data() + s.first, s.mode, kSplineSteps, piece);
    OutputPiece(piece);
  }
}

// Two corners and a third point whose x is the corner radius in VDC.
void OutputRoundRectangle(std::vector<CgiPoint16>& points) {
  GdiDevice* d = ImportDevice();
  if (!d || points.size() < 3) return;
  FillAndEdgeAttributes();
  int16_t radiusVdc = points[2].x;
  CgiPoint16 corners[2] = {points[0], points[1]};
  ImportVdcToDrawing(2, corners);
  double radius = radiusVdc * std::fabs(d->transform.current.m22);
  SetRectangleCornerRadius(cgicurves::Hold16(int32_t(std::trunc(std::fmax(std::fmin(radius, 32767.0), -32768.0)))));
  ImportClosedShape(kShapeRoundRect, 2, corners);
}

// ---- Arcs ----------------------------------------------------------------------------
RealXY ToReal(CgiPoint16 p) {
  CgiRealPoint out{};
  TranToReal(&ImportDevice()->transform, 1, &p, &out);
  return {out.x, out.y};
}

RealXY VectorToReal(double x, double y) {
  const CgiTransformState& s = ImportDevice()->transform.current;
  return {x * s.m11 + y * s.m21, x * s.m12 + y * s.m22};
}

// Open arcs are lines; closed ones polygons with their fill and edge.
void OutputConic(std::vector<CgiPoint16>& points, int closure) {
  if (closure == cgicurves::kConicOpen) {
    LineAttributes();
    OutputPiece(points);
    return;
  }
  FillAndEdgeAttributes();
  int n = cgicurves::EliminateRepeated(points.data(), int(points.size()));
  ImportPolygonOut(int16_t(n), points.data());
}

void Conic(RealXY c, RealXY a1, RealXY a2, double t0, double sweep, int closure) {
  std::vector<CgiPoint16> points;
  cgicurves::TessellateConic(c, a1, a2, t0, sweep, closure, kArcTolerance, ImportMostCurvePoints(), points);
  OutputConic(points, closure);
}

int Closure(int16_t v) { return v == 0 ? cgicurves::kConicPie : cgicurves::kConicChord; }

void ThreePointArc(const CgiPoint16 vdc[3], int closure) {
  RealXY p[3] = {ToReal(vdc[0]), ToReal(vdc[1]), ToReal(vdc[2])};
  cgicurves::CircleArc arc;
  if (!cgicurves::CircleThroughPoints(p, &arc)) {
    // Collinear: the three points themselves.
    std::vector<CgiPoint16> line;
    for (const RealXY& q : p) line.push_back({cgicurves::RoundToCoord(q.x), cgicurves::RoundToCoord(q.y)});
    OutputConic(line, closure);
    return;
  }
  Conic(arc.centre, {arc.radius, 0}, {0, arc.radius}, arc.start, arc.sweep, closure);
}

// An elliptical arc of the centre and two conjugate diameter end points,
// from the start to the end direction (VDC vectors); the full ellipse when
// `full`.
void EllipticalArc(CgiPoint16 centre, CgiPoint16 axis1, CgiPoint16 axis2, CgiPoint16 start, CgiPoint16 end,
                   int closure, bool full) {
  RealXY c = ToReal(centre), p1 = ToReal(axis1), p2 = ToReal(axis2);
  RealXY a1{p1.x - c.x, p1.y - c.y}, a2{p2.x - c.x, p2.y - c.y};
  double t0 = 0, sweep = 2 * M_PI;
  if (!full) {
    RealXY u1{double(axis1.x) - centre.x, double(axis1.y) - centre.y};
    RealXY u2{double(axis2.x) - centre.x, double(axis2.y) - centre.y};
    t0 = cgicurves::EllipseParameter(u1, u2, {double(start.x), double(start.y)});
    sweep = cgicurves::SweepBetween(t0, cgicurves::EllipseParameter(u1, u2, {double(end.x), double(end.y)}));
  }
  Conic(c, a1, a2, t0, sweep, closure);
}

// The circle of the radius about the centre, as the elliptical arc of the
// conjugate diameter end points (centre x + |r|, centre y) and (centre x,
// centre y + r), from the start to the end vector.
void CentreArc(CgiPoint16 centre, int16_t radius, CgiPoint16 start, CgiPoint16 end, int closure) {
  int32_t r = radius;
  RealXY c = ToReal(centre);
  RealXY a1 = VectorToReal(std::abs(r), 0), a2 = VectorToReal(0, r);
  RealXY u1{double(std::abs(r)), 0}, u2{0, double(r)};
  double t0 = cgicurves::EllipseParameter(u1, u2, {double(start.x), double(start.y)});
  double sweep = cgicurves::SweepBetween(t0, cgicurves::EllipseParameter(u1, u2, {double(end.x), double(end.y)}));
  Conic(c, a1, a2, t0, sweep, closure);
}

// The payload's words, or empty when it holds fewer than wanted.
std::vector<int16_t> Words(const uint8_t* packet, int wanted) {
  if (PacketLength(packet) < 2 * wanted) return {};
  std::vector<int16_t> w(static_cast<size_t>(wanted));
  for (int i = 0; i < wanted; ++i) w[size_t(i)] = PayloadWord(PacketPayload(packet), i);
  return w;
}
CgiPoint16 At(const std::vector<int16_t>& w, int i) { return {w[size_t(i)], w[size_t(i + 1)]}; }

}  // namespace

void ImportConicElement(const uint8_t* packet) {
  if (!ImportDevice()) return;
  std::vector<int16_t> w;
  switch (PacketOpcode(packet)) {
    case OP_CIRCARC3PT:
    case OP_CIRCARC3PTCLOSE: {
      bool closed = PacketOpcode(packet) == OP_CIRCARC3PTCLOSE;
      if ((w = Words(packet, closed ? 7 : 6)).empty()) return;
      CgiPoint16 p[3] = {At(w, 0), At(w, 2), At(w, 4)};
      ThreePointArc(p, closed ? Closure(w[6]) : cgicurves::kConicOpen);
      return;
    }
    case OP_CIRCARCCTR:
    case OP_CIRCARCCTRCLOSE: {
      // Centre, start vector, end vector, radius.
      bool closed = PacketOpcode(packet) == OP_CIRCARCCTRCLOSE;
      if ((w = Words(packet, closed ? 8 : 7)).empty()) return;
      CentreArc(At(w, 0), w[6], At(w, 2), At(w, 4), closed ? Closure(w[7]) : cgicurves::kConicOpen);
      return;
    }
    case OP_ELLIPSE:
      // The full conic, closed by its chord.
      if ((w = Words(packet, 6)).empty()) return;
      EllipticalArc(At(w, 0), At(w, 2), At(w, 4), {100, 0}, {100, 0}, cgicurves::kConicChord, true);
      return;
    case OP_ELLIPARC:
    case OP_ELLIPARCCLOSE: {
      // Centre, conjugate diameter end points, start and end vectors.
      bool closed = PacketOpcode(packet) == OP_ELLIPARCCLOSE;
      if ((w = Words(packet, closed ? 11 : 10)).empty()) return;
      EllipticalArc(At(w, 0), At(w, 2), At(w, 4), At(w, 6), At(w, 8), closed ? Closure(w[10]) : cgicurves::kConicOpen,
                    false);
      return;
    }
  }
}

// Identifier, point count n, n points, the data record's length in bytes
// and its bytes. An element whose count or length promises more than it
// holds draws nothing.
void ImportGdpElement(const uint8_t* packet) {
  if (!ImportDevice() || PacketLength(packet) < 4) return;
  const uint8_t* p = PacketPayload(packet);
  int16_t id = PayloadWord(p, 0), n = PayloadWord(p, 1);
  if (n < 0) return;
  uint32_t dataAt = 4u + uint32_t(n) * kPointBytes;
  if (PacketLength(packet) < dataAt + 2) return;
  uint16_t dataLength = uint16_t(PayloadWord(p + dataAt, 0));
  if (PacketLength(packet) < dataAt + 2 + dataLength) return;
  const uint8_t* data = p + dataAt + 2;
  std::vector<CgiPoint16> points(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) points[size_t(i)] = {PayloadWord(p + 4, 2 * i), PayloadWord(p + 4, 2 * i + 1)};
  switch (id) {
    case GDP_POLYBEZIER:
    case GDP_SHARPPOLYBEZIER: {
      // A kind of 0 or less, or above 5, draws nothing; the tension pair of
      // the sharp curve does not change the result.
      if (dataLength < (id == GDP_SHARPPOLYBEZIER ? kSharpCurveData : 2)) return;
      int16_t t = PayloadWord(data, 0);
      if (t < 1 || t > kLargestCurveKind || n < 1) return;
      ImportVdcToDrawing(n, points.data());
      LineAttributes();
      OutputBezier(points, t);
      return;
    }
    case GDP_POLYSPLINE:
      ImportVdcToDrawing(n, points.data());
      LineAttributes();
      OutputSpline(points);
      return;
    case GDP_ROUNDRECT:
      OutputRoundRectangle(points);
      return;
    case GDP_BEGINCELLARRAY:
      if (n >= 3) BeginImportCellArray(points.data(), data, dataLength);
      return;
    case GDP_ENDCELLARRAY:
      EndImportCellArray();
      return;
    case GDP_INSERTFILE:
      // Inserting another file is not supported.
      Trace("GDP-V_INSERTFILE");
      Push300();
      return;
  }
}
