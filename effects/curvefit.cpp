#include "effects/curvefit.h"

#include <algorithm>
#include <cmath>

#include "base/busy.h"
#include "base/settings.h"
#include "base/trace.h"
#include "model/atoms.h"
#include "model/curvebuild.h"
#include "model/geometry.h"

namespace {

constexpr FitThresholds kThresholdRows[10] = {
    {13000, 6500, 10000}, {12000, 5500, 9500}, {10000, 5000, 9000}, {9000, 4500, 8500}, {8000, 4000, 8000},
    {7500, 4000, 6800},   {7000, 4000, 5600},  {6000, 3500, 4400},  {5000, 3000, 3200}, {4000, 2500, 2000},
};
// Each refit raises the three thresholds by this much; the point threshold
// may rise this far above its start before the fit gives up.
constexpr int32_t kRefitStep = 250;
constexpr int32_t kRefitRange = 2000;
// A path estimated at this many points (one a line, three a curve) is fitted
// again more coarsely.
constexpr int32_t kMostPathPoints = 4500;
constexpr double kShortestArm = 16.0;
constexpr double kUnitsToFitLength = 0.39052429175127;
// The point kind word and the flag bytes of the points the fit emits.
constexpr uint16_t kFitPointKind = 2;
constexpr uint8_t kSmoothFlag = 0x80;
constexpr uint8_t kCornerFlag = 0x90;

const FitThresholds& Row(int16_t setting) { return kThresholdRows[setting >= 1 && setting <= 10 ? setting - 1 : 9]; }

bool Same(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

// The point at distance d from p along the direction of pseudo-angle a
// (backwards when d is negative), worked in doubles so that a point near
// the coordinate limits does not wrap.
CoordPoint Arm(CoordPoint p, int16_t a, double d) {
  short v[2];
  PseudoAngleToDirection(a, v);
  double len = std::hypot(double(v[0]), double(v[1]));
  return CoordPoint{RoundToShort(p.x + v[0] * d / len), RoundToShort(p.y + v[1] * d / len)};
}

struct Fit {
  const CoordPoint* p;
  PointAngles* w;
  int32_t n;
  bool closed;
  int16_t group;
  FitThresholds t;

  bool Smooth(int32_t i) const { return w[i].in == kFitSmooth; }
  bool Soft(int32_t i) const { return w[i].in == kFitSoftCorner; }
  bool Removed(int32_t i) const { return w[i].in == kFitRemoved; }
  bool Corner(int32_t i) const { return w[i].in < kFitSmooth; }

  void Angles() {
    w[0].in = w[0].out = PseudoAngle(p[0], p[1]);
    for (int32_t i = 1; i < n; ++i) w[i - 1].out = w[i].in = PseudoAngle(p[i - 1], p[i]);
    w[n - 1].out = PseudoAngle(p[n - 2], p[n - 1]);
    if (closed) {
      w[n - 1].out = w[0].out;
      w[0].in = w[n - 1].in;
    }
  }

  void Classify() {
    for (int32_t i = 0; i < n; ++i) {
      int32_t d = AngleDistance(w[i].in, w[i].out);
      int16_t marker = d < t.smoothness && d < t.corners ? kFitSmooth : d < t.corners ? kFitSoftCorner : 0;
      if (!marker) continue;
      w[i].out = AngleMean(w[i].in, w[i].out);
      w[i].in = marker;
    }
  }

  // Drops the smooth points that stay close to the direction from the last
  // point kept, weighted by how many points lie between.
  void Thin() {
    int32_t k = 0;
    for (int32_t i = 1; i < n - 1; ++i) {
      int16_t theta = PseudoAngle(p[k], p[i]);
      int32_t e1 = AngleDistance(theta, w[k].out), e2 = AngleDistance(theta, w[i].out);
      if (Smooth(i) && e1 * (i - k) + e2 < t.points) w[i].in = kFitRemoved;
      else k = i;
    }
  }

  double ArmLength(CoordPoint a, CoordPoint b, CoordPoint c, CoordPoint d, bool soft) const {
    double l1 = std::max(FitPointDistance(a, b), kShortestArm);
    double l2 = std::max(FitPointDistance(c, d), kShortestArm);
    if (l2 / l1 <= 0.1) l1 = l2;
    return soft ? l1 * 0.5 : l1;
  }

  static uint16_t Send(uint16_t event, uint8_t flags, int16_t group, CoordPoint a, CoordPoint b, CoordPoint c,
                       CoordPoint d) {
    uint32_t points[4] = {PackPoint(a.x, a.y), PackPoint(b.x, b.y), PackPoint(c.x, c.y), PackPoint(d.x, d.y)};
    CurveRequest rq{};
    rq.unused1 = kFitPointKind;
    rq.pointFlags = flags;
    rq.points = points;
    rq.groupId = group;
    return CurveBuild(event, &rq);
  }

  enum Outcome { kDone, kRefit };

  // Emits the path; kRefit when it came out too long or the builder refused
  // a curve. estimate counts one point a line and three a curve.
  Outcome Emit(int32_t* estimate) {
    Send(PENINIT, 0, group, p[0], p[0], p[0], p[0]);
    int32_t last = closed ? n - 1 : 0;
    bool softStart = Soft(last);
    *estimate = 0;
    for (int32_t i = closed ? 0 : 1; i < n; ++i) {
      if (Removed(i)) continue;
      if (Same(p[i], p[last])) {
        last = i;
        continue;
      }
      CoordPoint before = last == 0 ? p[n - 1] : p[last - 1];
      CoordPoint c1 = Arm(p[last], w[last].out, ArmLength(p[last], p[i], before, p[last], softStart));
      CoordPoint after = i == n - 1 ? p[0] : p[i + 1];
      bool tangentOut = !Corner(i);
      int16_t tangent = tangentOut ? w[i].out : w[i].in;
      CoordPoint c2 = Arm(p[i], tangent, -ArmLength(p[last], p[i], p[i], after, Soft(i)));
      uint8_t flags = tangentOut ? kSmoothFlag : kCornerFlag;
      softStart = Soft(i);
      bool curve = Smooth(i) || AngleDistance(PseudoAngle(p[last], c2), PseudoAngle(p[last], p[i])) >= t.corners / 3;
      if (!curve) {
        *estimate += 1;
        if (!Send(kCurveAddLineQuietly, flags, group, p[last], p[last], p[i], p[i])) {
          Send(PENBACKUP, flags, group, p[i], p[i], p[i], p[i]);
          break;
        }
      } else {
        *estimate += 3;
        if (!Send(FREEADDBEZ, flags, group, p[last], c1, c2, p[i])) return kRefit;
      }
      last = i;
    }
    return *estimate >= kMostPathPoints ? kRefit : kDone;
  }
};

}  // namespace

FitThresholds FitThresholdsFor(int16_t pointsSetting, int16_t cornersSetting) {
  return FitThresholds{Row(pointsSetting).points, Row(pointsSetting).smoothness, Row(cornersSetting).corners};
}

double FitPointDistance(CoordPoint p, CoordPoint q) {
  double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
  double r = std::sqrt(dx * dx + dy * dy);
  if (std::isnan(r)) {
    Trace("sqrt error ");
    return 0.0;
  }
  return r * kUnitsToFitLength;
}

uint16_t FitCurvesToPoints(const CoordPoint* points, PointAngles* work, int32_t count, int16_t series,
                           int16_t group) {
  if (!points || !work || count < 2) return 0;
  Fit fit{points, work, count, Same(points[count - 1], points[0]), group, FitThresholdsFor(TracePoints, TraceCorners)};
  const int32_t limit = fit.t.points + kRefitRange;
  for (;;) {
    CheckUserAbort();
    if (fit.t.points > limit) {
      // Nothing half built stays behind in the builder.
      CurveBuilder = CurveBuilderState{};
      return 0;
    }
    fit.Angles();
    fit.Classify();
    fit.Thin();
    int32_t estimate = 0;
    if (fit.Emit(&estimate) == Fit::kDone) break;
    fit.t.points += kRefitStep;
    fit.t.smoothness += kRefitStep;
    fit.t.corners += kRefitStep;
  }
  CurveRequest rq{};
  CurveBuild(series ? kCurveEndNextOfSeries : kCurveEndFirstOfSeries, &rq);
  return 1;
}
