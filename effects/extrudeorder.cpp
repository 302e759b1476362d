// The depth order of an extrusion's side faces.
#include "effects/extrudeorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/busy.h"
#include "base/readoutcalls.h"
#include "effects/extrudeengine.h"
#include "effects/extrudefaces.h"
#include "model/geometry.h"

namespace {

// Half a turn in turn units: the directions on one side of a line.
constexpr uint32_t kTurnHalf = 32768;
// The edge of the coordinate space a parallel reference point is put on.
constexpr double kSpaceEdge = 32767.0;
// A line test that found no side.
constexpr int16_t kNoAnswer = 2;

uint16_t TurnFrom(FarPoint from, CoordPoint to) { return TurnAngle(from.x, from.y, to.x, to.y); }
uint16_t TurnFrom(CoordPoint from, FarPoint to) { return TurnAngle(from.x, from.y, to.x, to.y); }
uint16_t TurnFrom(CoordPoint from, CoordPoint to) { return TurnAngle(from.x, from.y, to.x, to.y); }

double DistanceFrom(FarPoint v, CoordPoint p, bool perspective) {
  int32_t dx = int32_t(p.x) - v.x, dy = int32_t(p.y) - v.y;
  return perspective ? IntHypotWide(dx, dy) : LongHypot(dx, dy);
}

// Edges whose directions from v do not overlap: the one with both points
// farther from v lies behind.
int16_t ByDistance(CoordPoint a1, CoordPoint a2, CoordPoint b1, CoordPoint b2, FarPoint v, bool perspective) {
  const double dA1 = DistanceFrom(v, a1, perspective), dA2 = DistanceFrom(v, a2, perspective);
  const double dB1 = DistanceFrom(v, b1, perspective), dB2 = DistanceFrom(v, b2, perspective);
  const double nearA = std::min(dA1, dA2), farA = std::max(dA1, dA2);
  const double nearB = std::min(dB1, dB2), farB = std::max(dB1, dB2);
  if (nearB >= farA) return 1;
  if (farB <= nearA) return -1;
  return 0;
}

// Where the edge q1 q2 lies against the line of p1 p2 as seen from v: -1
// when it lies on v's side (nearer than the line), 1 when on the other
// side, kNoAnswer when it straddles the line or the test cannot tell. The
// directions from the line's origin between lo and hi (half a turn) are
// the side to the left of the line.
int16_t AgainstLineOf(CoordPoint p1, CoordPoint p2, CoordPoint q1, CoordPoint q2, FarPoint v) {
  const uint16_t d = TurnFrom(p1, p2);
  CoordPoint origin = p1;
  uint32_t lo = d;
  if (d > kTurnHalf) {
    origin = p2;
    lo = TurnFrom(p2, p1);
  }
  const uint32_t hi = lo + kTurnHalf;
  const uint32_t gV = TurnFrom(origin, v), g1 = TurnFrom(origin, q1), g2 = TurnFrom(origin, q2);
  auto within = [&](uint32_t g) { return lo <= g && g <= hi; };
  auto inside = [&](uint32_t g) { return lo < g && g < hi; };
  auto beyond = [&](uint32_t g) { return g <= lo || g >= hi; };
  int16_t result = kNoAnswer;
  if (within(gV)) {
    if (within(g1) && within(g2)) result = -1;
    if (beyond(g1) && beyond(g2)) result = 1;
  }
  if (inside(gV)) return result;
  // v on the line or on its right-hand side.
  if (within(g1) && within(g2)) result = 1;
  if (inside(g1)) return result;
  if (beyond(g2)) result = -1;
  return result;
}

struct FaceChord {
  CoordPoint from, to;
};

// The edges a face is compared by: a straight face's front edge, a curved
// face's chords.
int ChordsOf(const ExtrudeFace& f, FaceChord* out) {
  if (f.kind == kStraightFace) {
    out[0] = FaceChord{f.edges[0].start, f.edges[0].end};
    return 1;
  }
  if (f.kind != kCurvedFace) return 0;
  const int n = std::min<int>(f.edgeCount, kMaxFaceEdges);
  for (int i = 0; i < n; ++i) out[i] = FaceChord{f.edges[i].start, f.edges[i].end};
  return n;
}

int16_t SortGaugeLevel(const ExtrudeWork& w) { return w.textCopy ? 3 : 2; }

}  // namespace

double LongHypot(int32_t dx, int32_t dy) { return std::sqrt(double(dx) * dx + double(dy) * dy); }

FarPoint EdgePairCentre(CoordPoint a1, CoordPoint a2, CoordPoint b1, CoordPoint b2) {
  auto mid = [](int32_t p, int32_t q, int32_t r, int32_t s) { return (((p + q) >> 1) + ((r + s) >> 1)) >> 1; };
  return FarPoint{mid(a1.x, a2.x, b1.x, b2.x), mid(a1.y, a2.y, b1.y, b2.y)};
}

FarPoint FarPointAlong(FarPoint centre, double cos, double sin) {
  // The parameter at which the ray reaches the edge of the space on one
  // axis; an axis the ray does not move along never limits it.
  auto reach = [](int32_t from, double step) {
    if (IsNearZero(step)) return HUGE_VAL;
    return ((step > 0 ? kSpaceEdge : -kSpaceEdge) - from) / step;
  };
  const double k = std::min(reach(centre.x, cos), reach(centre.y, sin));
  if (!std::isfinite(k)) return centre;
  const double whole = std::trunc(k);
  return FarPoint{int32_t(std::trunc(whole * cos + centre.x)), int32_t(std::trunc(whole * sin + centre.y))};
}

FarPoint PairReference(const ExtrudeWork& w, CoordPoint a1, CoordPoint a2, CoordPoint b1, CoordPoint b2) {
  if (w.request.projection != kExtrudeParallel) return FarPoint{w.request.vanishX, w.request.vanishY};
  return FarPointAlong(EdgePairCentre(a1, a2, b1, b2), w.cosAngle, w.sinAngle);
}

int16_t CompareEdges(CoordPoint a1, CoordPoint a2, CoordPoint b1, CoordPoint b2, FarPoint v, bool perspective) {
  const uint16_t aA1 = TurnFrom(v, a1), aA2 = TurnFrom(v, a2);
  const uint16_t aB1 = TurnFrom(v, b1), aB2 = TurnFrom(v, b2);
  const uint16_t bmin = std::min(aB1, aB2), bmax = std::max(aB1, aB2);
  const bool disjoint = (bmin >= aA1 && bmin >= aA2) || (bmax <= aA1 && bmax <= aA2);
  if (disjoint) return ByDistance(a1, a2, b1, b2, v, perspective);
  if (int16_t r = AgainstLineOf(a1, a2, b1, b2, v); r != kNoAnswer) return r;
  // Seen against b's line the roles are exchanged, and so is the answer.
  if (int16_t r = AgainstLineOf(b1, b2, a1, a2, v); r != kNoAnswer) return int16_t(-r);
  return 0;
}

int16_t CompareFaces(const ExtrudeWork& w, uint16_t p, uint16_t q) {
  FaceChord cp[kMaxFaceEdges], cq[kMaxFaceEdges];
  const int np = ChordsOf(w.faces[p], cp), nq = ChordsOf(w.faces[q], cq);
  const bool perspective = w.request.projection != kExtrudeParallel;
  int votes = 0;
  for (int i = 0; i < np; ++i)
    for (int j = 0; j < nq; ++j) {
      const FaceChord& a = cp[i];
      const FaceChord& b = cq[j];
      votes += CompareEdges(a.from, a.to, b.from, b.to, PairReference(w, a.from, a.to, b.from, b.to), perspective);
    }
  return int16_t(votes > 0 ? 1 : votes < 0 ? -1 : 0);
}

void ExchangeSort(ExtrudeWork& w, uint16_t* entries, int count, FaceCompare compare) {
  if (count < 2) return;
  const int maxPasses = w.request.shaded ? 1 : 2;
  const int16_t level = SortGaugeLevel(w);
  ShowReadoutProgress(level, 0, count - 1);
  bool exchanged = true;
  for (int pass = 0; pass < maxPasses && exchanged; ++pass) {
    exchanged = false;
    for (int j = 0; j + 1 < count; ++j) {
      if (CheckUserAbort()) {
        w.abort = 1;
        return;
      }
      for (int k = j + 1; k < count; ++k) {
        if (compare(w, entries[j], entries[k]) > 0) {
          std::swap(entries[j], entries[k]);
          exchanged = true;
        }
      }
      if (pass == 0) ShowReadoutProgress(level, j + 1, count - 1);
    }
  }
}

uint16_t SortFaces(ExtrudeWork& w) {
  const int n = std::min<int>(w.faceCount, kMaxExtrudeFaces);
  for (int i = 0; i < n; ++i) w.sortIndex[i] = uint16_t(i);
  ExchangeSort(w, w.sortIndex, n, CompareFaces);
  return 0;
}
