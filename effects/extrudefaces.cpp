// Side faces of an extrusion: the silhouette cuts of curves, the shaded
// pieces, and the face records with their visibility and captured colours.
#include "effects/extrudefaces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/busy.h"
#include "base/readoutcalls.h"
#include "effects/extrudeengine.h"
#include "model/atomedit.h"
#include "model/atoms.h"

namespace {

constexpr int kSilhouetteLevel = 7;
constexpr int kSilhouetteSamples = (1 << kSilhouetteLevel) + 1;
constexpr int32_t kNearDirection = 500;
constexpr int32_t kNearSignChange = 1000;
constexpr uint16_t kNoBest = 64000;
// Two silhouette points closer than this many samples give one cut.
constexpr int kMinSampleGap = 10;
constexpr int32_t kFaceGauge = kMaxExtrudeFaces;

bool IsStart(uint8_t type) { return type == AT_START_POINT || type == AT_MOVE_TO; }
bool IsPointAtom(uint8_t type) { return type >= AT_START_POINT && type <= AT_CURVE_TO; }
// The type the walks go by: a point atom too short for its points (a damaged
// drawing) counts as no point at all.
uint8_t WalkType(const uint16_t* a) {
  uint8_t type = AtomTypeByte(a);
  if (type == AT_CURVE_TO) return AtomLength(a) >= kCurveWords ? type : 0;
  if (IsPointAtom(type)) return AtomLength(a) >= kPointWords ? type : 0;
  return type;
}
bool Same(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

CoordPoint EndOf(const uint16_t* a) { return AtomPoint(a, kPointX); }
CoordPoint Control1(const uint16_t* a) { return AtomPoint(a, kCurveC1X); }
CoordPoint Control2(const uint16_t* a) { return AtomPoint(a, kCurveC2X); }

void SetFlag(uint16_t* a, uint8_t bits) { SetAtomFlagByte(a, uint8_t(AtomFlagByte(a) | bits)); }
void ClearFlag(uint16_t* a, uint8_t bits) { SetAtomFlagByte(a, uint8_t(AtomFlagByte(a) & ~bits)); }

// r(a, b) of the turn measure: the tangent in 8192ths of an eighth.
uint32_t Ratio(double a, double b) { return uint32_t(a / b * 8192.0 + 0.5); }

uint16_t TurnOfDelta(double dx, double dy) {
  uint32_t r;
  if (dx == 0 && dy == 0) return 0;
  if (dx >= 0 && dy >= 0) r = dy < dx ? Ratio(dy, dx) : 16384 - Ratio(dx, dy);
  else if (dx < 0 && dy >= 0) r = -dx <= dy ? 16384 + Ratio(-dx, dy) : 32768 - Ratio(dy, -dx);
  else if (dx < 0) r = dy > dx ? 32768 + Ratio(dy, dx) : 49152 - Ratio(dx, dy);
  else r = -dy >= dx ? 49152 + Ratio(dx, -dy) : 65536 - Ratio(-dy, dx);
  return uint16_t(r);
}

FixedPoint ToFixed(CoordPoint p) {
  FixedPoint f{};
  PointToHalfFixed(p.x, p.y, &f.x, &f.y);
  return f;
}
CoordPoint FromFixed(FixedPoint f) {
  CoordPoint p{};
  HalfFixedToPoint(&p, f.x, f.y);
  return p;
}

// Extrusion direction at a point: the angle of a parallel extrusion, toward
// the vanishing point in perspective.
uint16_t DirectionAt(const ExtrudeWork& w, FixedPoint p) {
  if (w.request.projection == kExtrudeParallel) return w.extrusionAngle;
  return TurnAngleFixed(p, ToFixed(CoordPoint{w.request.vanishX, w.request.vanishY}));
}

void Gauge(int16_t level, int32_t done) { ShowReadoutProgress(level, done, kFaceGauge); }

// ---- The silhouette search -------------------------------------------------------------

struct CandidateList {
  SilhouetteCandidate* items;
  int count = 0;
  void Add(CoordPoint p, int32_t difference, int sample) {
    if (count >= kMaxSilhouetteCandidates) return;
    items[count++] = SilhouetteCandidate{p, uint16_t(difference), uint16_t(sample)};
  }
};

// The candidates of one curve: samples whose direction (either way along
// the curve) lies near the extrusion direction, or where the difference
// changes sign near it.
int FindCandidates(ExtrudeWork& w, const FixedPoint* s) {
  CandidateList list{w.candidates};
  bool signA = false, signB = false;
  for (int k = 0; k < kSilhouetteSamples - 1; ++k) {
    int32_t e = DirectionAt(w, s[k]);
    int32_t dA = int32_t(TurnAngleFixed(s[k], s[k + 1])) - e;
    int32_t dB = int32_t(TurnAngleFixed(s[k + 1], s[k])) - e;
    bool changedA = k > 0 && (dA > 0) != signA;
    bool changedB = k > 0 && (dB > 0) != signB;
    signA = dA > 0;
    signB = dB > 0;
    CoordPoint p = FromFixed(s[k]);
    if (std::abs(dA) < kNearDirection || (changedA && std::abs(dA) < kNearSignChange)) list.Add(p, std::abs(dA), k);
    if (std::abs(dB) < kNearDirection || (changedB && std::abs(dB) < kNearSignChange)) list.Add(p, std::abs(dB), k);
  }
  return list.count;
}

// The best candidate not at the curve's ends, skipping `except` and those
// within kMinSampleGap samples of it; one on the end point makes the curve a
// band end. -1 when there is none.
int ChooseCandidate(const ExtrudeWork& w, int count, uint16_t* curve, CoordPoint start, int except) {
  uint16_t best = kNoBest;
  int chosen = -1;
  for (int c = 0; c < count; ++c) {
    const SilhouetteCandidate& k = w.candidates[c];
    if (except >= 0 && (c == except || std::abs(int(k.sample) - int(w.candidates[except].sample)) <= kMinSampleGap))
      continue;
    if (k.difference >= best) continue;
    if (Same(k.point, EndOf(curve))) {
      SetFlag(curve, kBandEnd);
    } else if (!Same(k.point, start)) {
      best = k.difference;
      chosen = c;
    }
  }
  return chosen;
}

// One pass's state of BuildSideCurves.
struct SplitState {
  bool goOn = true;
  bool restart = true;
  int splitsMade = 0;     // in this call
  int splitsInCurve = 0;  // in the curve in hand
};

// Splits the curve at the point unless it lies on one of its ends; answers
// whether the curve was cut.
bool SplitAt(uint16_t* object, uint16_t* curve, CoordPoint start, CoordPoint p, SplitState& st) {
  if (Same(p, EndOf(curve))) {
    SetFlag(curve, kBandEnd);
    return false;
  }
  if (Same(p, start)) return false;
  SetFlag(curve, kSplitMark);
  uint16_t ok = 0;
  double t = SplitCurveAt(object, p.x, p.y, kBandEnd, &ok);
  if (!ok) {
    ClearFlag(curve, kSplitMark);
    st.goOn = false;
    st.restart = true;
    return false;
  }
  if (t > 0 && t < 1) {
    ++st.splitsMade;
    ++st.splitsInCurve;
    st.restart = true;
    return true;
  }
  return false;
}

void SplitAtSilhouette(ExtrudeWork& w, uint16_t* object, uint16_t* curve, CoordPoint start, SplitState& st) {
  FixedPoint s[kSilhouetteSamples];
  FlattenToHalfFixed(start, Control1(curve), Control2(curve), EndOf(curve), kSilhouetteLevel, s);
  int count = FindCandidates(w, s);
  int first = ChooseCandidate(w, count, curve, start, -1);
  if (first < 0) return;
  int second = ChooseCandidate(w, count, curve, start, first);
  if (second < 0) {
    SplitAt(object, curve, start, w.candidates[first].point, st);
    return;
  }
  int a = first < second ? first : second, b = first < second ? second : first;
  CoordPoint pa = w.candidates[a].point, pb = w.candidates[b].point;
  if (SplitAt(object, curve, start, pa, st)) {
    // The first half went in front of the curve, which now ends the rest.
    uint16_t* rest = curve + kCurveWords;
    if (st.goOn) SplitAt(object, rest, EndOf(curve), pb, st);
  } else if (st.goOn) {
    SplitAt(object, curve, start, pb, st);
  }
}

short ShadedLevel(Coord side) {
  if (side > 6400) return 7;
  if (side > 1600) return 5;
  if (side > 400) return 4;
  if (side > 100) return 3;
  if (side > 25) return 2;
  return 1;
}

// A shaded extrusion cuts each curve into the pieces of its flattening, so
// that every piece gets a shade of its own.
void SplitIntoPieces(uint16_t* object, uint16_t* curve, CoordPoint start, SplitState& st) {
  Coord box[4];
  BezierBounds(start, Control1(curve), Control2(curve), EndOf(curve), box);
  Coord width = Coord(box[kBoxXMax] - box[kBoxXMin]), height = Coord(box[kBoxYMax] - box[kBoxYMin]);
  short level = ShadedLevel(width > height ? width : height);
  FixedPoint s[kSilhouetteSamples];
  FlattenToHalfFixed(start, Control1(curve), Control2(curve), EndOf(curve), level, s);
  const int n = (1 << level) + 1;
  uint16_t* piece = curve;
  for (int k = 1; k <= n - 2; ++k) {
    CoordPoint p = FromFixed(s[k]);
    SetFlag(piece, kSplitMark);
    uint16_t ok = 0;
    double t = SplitCurveAt(object, p.x, p.y, kBandEnd, &ok);
    if (!ok) {
      ClearFlag(piece, kSplitMark);
      st.goOn = false;
      st.restart = true;
      return;
    }
    if (t > 0 && t < 1) {
      ++st.splitsMade;
      ++st.splitsInCurve;
      st.restart = true;
      piece += kCurveWords;
    }
  }
}

// ---- Face building -----------------------------------------------------------------------

void CaptureFill(ExtrudeWork& w, const uint16_t* a) {
  uint8_t kind = AtomFlagByte(a);
  bool colour = kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258;
  if (colour && !w.fillCaptured && AtomLength(a) >= kSolidFillWords) {
    std::memcpy(w.fill.display, reinterpret_cast<const uint8_t*>(a) + kColorDisplayByte, 4);
    std::memcpy(w.fill.value, reinterpret_cast<const uint8_t*>(a) + kColorValueByte, 6);
    w.fillCaptured = 1;
  }
  w.fill.kind = kind;
}

void CaptureLine(ExtrudeWork& w, const uint16_t* a) {
  uint8_t kind = AtomFlagByte(a);
  bool colour = kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258;
  if (colour && AtomLength(a) >= kLineStyleWords) {
    std::memcpy(w.line.display, reinterpret_cast<const uint8_t*>(a) + kLineColorDisplayByte, 4);
    std::memcpy(w.line.value, reinterpret_cast<const uint8_t*>(a) + kLineColorValueByte, 6);
    w.line.width = AtomWord(a, kLineWidth);
  }
  w.line.kind = kind;
}

// The walk of BuildFaces over one subpath; i is the face in hand.
struct FaceWalk {
  ExtrudeWork& w;
  int16_t level;
  int i = 0;
  bool open = false;  // the last AddCurveEdge left its face open

  bool Full() const { return i >= kMaxExtrudeFaces; }
  ExtrudeFace& Face() { return w.faces[i]; }
  // Closes the face in hand when it has edges.
  void CloseOpenFace() {
    if (Full() || Face().edgeCount == 0) return;
    ++i;
    Gauge(level, i);
    if (!Full()) Face().edgeCount = 0;
    open = false;
  }
  void AddCurve(const uint16_t* curve, CoordPoint start, const uint16_t* subEnd) {
    if (Full()) return;
    open = AddCurveEdge(w, &i, curve, start, subEnd) != 0;
  }
  void AddLine(CoordPoint start, CoordPoint end) {
    if (Full()) return;
    ExtrudeFace& f = Face();
    f.kind = kStraightFace;
    f.edgeCount = 0;
    f.edges[0] = ExtrudeEdge{1, start, {}, {}, end};
    open = false;
    if (w.request.removeHidden && !IsSideVisible(w, start, end)) return;
    ++i;
    Gauge(level, i);
    if (!Full()) Face().edgeCount = 0;
  }
};

// The curves held back at a figure's start, from its start atom up to (not
// including) wrapEnd, added once the figure's end is known, so that a band
// of a closed figure runs on across its closing point.
void AddDeferred(FaceWalk& fw, const uint16_t* from, const uint16_t* wrapEnd, CoordPoint* current,
                 const uint16_t* subEnd) {
  for (const uint16_t* a : AtomsBetween(from, std::min(wrapEnd, subEnd))) {
    uint8_t type = WalkType(a);
    if (type == AT_START_POINT) {
      fw.CloseOpenFace();
      *current = EndOf(a);
    } else if (type == AT_CURVE_TO && AtomLength(a) >= kCurveWords) {
      fw.AddCurve(a, *current, subEnd);
      *current = EndOf(a);
    }
  }
}

// True when the walk must stop (abort).
bool FacesOfSubpath(FaceWalk& fw, const uint16_t* sub) {
  ExtrudeWork& w = fw.w;
  const uint16_t* subEnd = sub + AtomLength(sub);
  const uint16_t* wrapEnd = nullptr;
  const uint16_t* figure = nullptr;
  int firstFace = fw.i;
  bool justStarted = false;
  CoordPoint current{};
  for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
    if (CheckUserAbort()) {
      w.abort = 1;
      Gauge(fw.level, kFaceGauge);
      return true;
    }
    uint8_t type = WalkType(a);
    if (IsStart(type)) {
      justStarted = true;
      if (wrapEnd) AddDeferred(fw, figure, wrapEnd, &current, subEnd);
      current = EndOf(a);
      figure = a;
      firstFace = fw.i;
      wrapEnd = nullptr;
    } else if (type == AT_LINE_TO) {
      if (justStarted) fw.CloseOpenFace();
      justStarted = false;
      if (fw.i == firstFace) wrapEnd = a;
      fw.AddLine(current, EndOf(a));
      current = EndOf(a);
      if (fw.Full()) break;
    } else if (type == AT_CURVE_TO && AtomLength(a) >= kCurveWords) {
      if (justStarted) fw.CloseOpenFace();
      justStarted = false;
      bool fresh = fw.Full() || fw.Face().edgeCount == 0;
      if (fw.i == firstFace && fresh && !wrapEnd) {
        if (AtomFlagByte(a) & kBandEnd) wrapEnd = a + AtomLength(a);
      } else {
        fw.AddCurve(a, current, subEnd);
      }
      current = EndOf(a);
    } else if (type == AT_FILL) {
      justStarted = false;
      CaptureFill(w, a);
    } else if (type == AT_LINE_STYLE) {
      justStarted = false;
      CaptureLine(w, a);
    } else if (type == AT_BITMAP) {
      justStarted = false;
    }
  }
  if (wrapEnd && !fw.Full()) AddDeferred(fw, figure, wrapEnd, &current, subEnd);
  // A face still open at the subpath's end closes there: the next subpath's
  // outline does not continue it.
  if (fw.open) fw.CloseOpenFace();
  return false;
}

// The nearest parameter samples the curve at 65 points and answers an end
// for a point nearest to an end sample; a point inside the first or last
// sixty-fourth (the first and last pieces of a fine flattening) would then
// never cut the curve. There the nearest parameter is looked for again,
// finely, between the end and the next sample.
double NearestNearEnd(CoordPoint p, CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, double t) {
  const bool atStart = t <= 0.0;
  if ((atStart && Same(p, p0)) || (!atStart && Same(p, p3))) return t;
  const double lo = atStart ? 0.0 : 63.0 / 64.0;
  constexpr int kSteps = 64;
  double best = t, bestD = PointDistance(p, atStart ? p0 : p3);
  for (int i = 1; i < kSteps; ++i) {
    double u = lo + i / (64.0 * kSteps), v = 1.0 - u;
    double x = v * v * v * p0.x + 3 * v * v * u * p1.x + 3 * v * u * u * p2.x + u * u * u * p3.x;
    double y = v * v * v * p0.y + 3 * v * v * u * p1.y + 3 * v * u * u * p2.y + u * u * u * p3.y;
    double d = std::hypot(x - p.x, y - p.y);
    if (d < bestD) best = u, bestD = d;
  }
  return best;
}

}  // namespace

// ---- Turn angles ---------------------------------------------------------------------------

uint16_t TurnAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return TurnOfDelta(double(x2) - double(x1), double(y2) - double(y1));
}

uint16_t TurnAngleFixed(FixedPoint a, FixedPoint b) {
  return TurnOfDelta(double(b.x) - double(a.x), double(b.y) - double(a.y));
}

bool IsSideVisible(const ExtrudeWork& w, CoordPoint a, CoordPoint b) {
  uint32_t s = TurnAngle(a.x, a.y, b.x, b.y) >> 1;
  if (s < 0x4000) s += 0x8000;
  uint16_t direction = w.request.projection == kExtrudeParallel
                           ? w.extrusionAngle
                           : TurnAngle(a.x, a.y, w.request.vanishX, w.request.vanishY);
  uint32_t e = direction >> 1;
  if (s >= 0x8000 && e <= 0x4000) e += 0x8000;
  return s - 0x4000 < e && e < s;
}

// ---- Small walks -----------------------------------------------------------------------

void FlattenToHalfFixed(CoordPoint start, CoordPoint control1, CoordPoint control2, CoordPoint end, short level,
                        FixedPoint* out) {
  out[0] = ToFixed(start);
  short depth = 0, count = 0;
  SubdivideBezier(out[0], ToFixed(control1), ToFixed(control2), ToFixed(end), level, &depth, &count, out);
}

void MarkBandEnds(uint16_t* first, const uint16_t* last) {
  if (!first) return;
  for (uint16_t* a : AtomsBetween(first, last + AtomLength(last)))
    if (AtomTypeByte(a) == AT_CURVE_TO) SetFlag(a, kBandEnd);
}

bool IsLastSegment(const uint16_t* atom, const uint16_t* subpathEnd) {
  const uint16_t* next = atom + AtomLength(atom);
  if (next >= subpathEnd || subpathEnd - next < 2) return true;
  uint8_t type = AtomTypeByte(next);
  return type != AT_LINE_TO && type != AT_CURVE_TO;
}

bool NextIsLineTo(const uint16_t* atom, const uint16_t* subpathEnd) {
  const uint16_t* next = atom + AtomLength(atom);
  return subpathEnd - next >= 2 && AtomTypeByte(next) == AT_LINE_TO;
}

bool IsBandEnd(const uint16_t* atom) {
  return AtomTypeByte(atom) == AT_CURVE_TO && (AtomFlagByte(atom) & kBandEnd) != 0;
}

uint16_t InsertAtomWords(uint16_t* object, uint16_t* place, const uint16_t* newAtom, uint16_t* inserted) {
  return InsertAtom(object, place, newAtom, inserted);
}

// ---- Splitting a curve -------------------------------------------------------------------

double SplitCurveAt(uint16_t* object, Coord x, Coord y, uint8_t bandFlags, uint16_t* ok) {
  *ok = 1;
  uint16_t* curve = nullptr;
  uint16_t* before = nullptr;
  for (uint16_t* sub : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(sub) != AT_SUBPATH) continue;
    uint16_t* prev = nullptr;
    uint16_t* figure = nullptr;
    const uint16_t* subEnd = sub + AtomLength(sub);
    for (uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
      uint8_t type = WalkType(a);
      if (!IsPointAtom(type)) continue;
      if (IsStart(type)) figure = a;
      if (AtomFlagByte(a) & kSplitMark) {
        curve = a;
        before = prev;
        ClearFlag(a, kSplitMark | kPointSelected);
        if (prev) ClearFlag(prev, kPointSelected);
        if (a + AtomLength(a) >= subEnd && figure && AtomTypeByte(figure) == AT_MOVE_TO)
          ClearFlag(figure, kPointSelected);
        break;
      }
      prev = a;
    }
    if (curve) break;
  }
  if (!curve || !before || AtomTypeByte(curve) != AT_CURVE_TO || AtomLength(curve) < kCurveWords) return 0.0;
  CoordPoint start = EndOf(before), c1 = Control1(curve), c2 = Control2(curve), end = EndOf(curve);
  SetFlag(object, AF_OPEN);
  double t = BezierNearestParameter(CoordPoint{x, y}, start, c1, c2, end);
  if (t <= 0.0 || t >= 1.0) t = NearestNearEnd(CoordPoint{x, y}, start, c1, c2, end, t);
  if (t > 0 && t < 1) {
    CoordPoint q[7];
    SplitBezier(t, start, c1, c2, end, q);
    uint16_t piece[kCurveWords];
    std::memcpy(piece, curve, sizeof(piece));
    SetAtomLength(piece, kCurveWords);
    SetAtomFlagByte(piece, uint8_t(AtomFlagByte(curve) | bandFlags | kPointSelected));
    SetAtomWord(piece, kCurveC1X, uint16_t(q[1].x));
    SetAtomWord(piece, kCurveC1Y, uint16_t(q[1].y));
    SetAtomWord(piece, kCurveC2X, uint16_t(q[2].x));
    SetAtomWord(piece, kCurveC2Y, uint16_t(q[2].y));
    SetAtomWord(piece, kCurveEndX, uint16_t(q[3].x));
    SetAtomWord(piece, kCurveEndY, uint16_t(q[3].y));
    SetAtomWord(curve, kCurveC1X, uint16_t(q[4].x));
    SetAtomWord(curve, kCurveC1Y, uint16_t(q[4].y));
    SetAtomWord(curve, kCurveC2X, uint16_t(q[5].x));
    SetAtomWord(curve, kCurveC2Y, uint16_t(q[5].y));
    uint16_t inserted = 0;
    if (InsertAtomWords(object, curve, piece, &inserted) == 0) {
      // Nothing went in: the curve keeps its own control points.
      SetAtomWord(curve, kCurveC1X, uint16_t(c1.x));
      SetAtomWord(curve, kCurveC1Y, uint16_t(c1.y));
      SetAtomWord(curve, kCurveC2X, uint16_t(c2.x));
      SetAtomWord(curve, kCurveC2Y, uint16_t(c2.y));
      *ok = 0;
    }
  } else if (t <= 0) {
    if (AtomTypeByte(before) == AT_CURVE_TO) SetFlag(before, kBandEnd);
  } else {
    SetFlag(curve, kBandEnd);
  }
  return t;
}

// ---- The two builders --------------------------------------------------------------------

// The split mark is the point atoms' segment-selected bit: no curve may
// carry it when a split looks for the one it marks.
static void ClearSplitMarks(uint16_t* object) {
  for (uint16_t* sub : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(sub) != AT_SUBPATH) continue;
    for (uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords))
      if (IsPointAtom(AtomTypeByte(a))) ClearFlag(a, kSplitMark);
  }
}

void BuildSideCurves(ExtrudeWork& w, uint16_t* object) {
  ClearSplitMarks(object);
  SplitState st;
  int skipTotal = 0;
  const bool shaded = w.request.shaded != 0;
  while (st.restart && st.goOn && !w.abort) {
    st.restart = false;
    int skip = skipTotal;
    for (uint16_t* sub : ChildAtoms(object, kInstHeaderWords)) {
      if (AtomTypeByte(sub) != AT_SUBPATH) continue;
      uint16_t* figure = nullptr;
      CoordPoint current{};
      const uint16_t* subEnd = sub + AtomLength(sub);
      auto endOfFigure = [&](uint16_t* a) {
        if (IsLastSegment(a, subEnd) && st.splitsMade == 0 && !shaded) MarkBandEnds(figure, a);
      };
      for (uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
        if (CheckUserAbort()) {
          w.abort = 1;
          break;
        }
        uint8_t type = WalkType(a);
        if (IsStart(type)) {
          figure = a;
          current = EndOf(a);
        } else if (type == AT_LINE_TO || (type == AT_CURVE_TO && skip > 0)) {
          if (type == AT_CURVE_TO) --skip;
          current = EndOf(a);
          endOfFigure(a);
        } else if (type == AT_CURVE_TO && AtomLength(a) >= kCurveWords) {
          st.splitsInCurve = 0;
          if (shaded) SplitIntoPieces(object, a, current, st);
          else SplitAtSilhouette(w, object, a, current, st);
          current = EndOf(a);
          if (!shaded) endOfFigure(a);
          skipTotal += 1 + st.splitsInCurve;
          // The walk cannot go on over words that moved: a new pass starts
          // from the first atom and skips every curve done so far.
          if (st.restart) break;
        }
      }
      if (st.restart || w.abort) break;
    }
  }
}

int16_t AddCurveEdge(ExtrudeWork& w, int* index, const uint16_t* curve, CoordPoint start,
                     const uint16_t* subpathEnd) {
  ExtrudeFace& f = w.faces[*index];
  uint16_t n = f.edgeCount;
  f.kind = kCurvedFace;
  f.edges[n] = ExtrudeEdge{2, start, Control1(curve), Control2(curve), EndOf(curve)};
  f.edgeCount = uint16_t(n + 1);
  bool closes = NextIsLineTo(curve, subpathEnd) || IsBandEnd(curve) || f.edgeCount >= kMaxFaceEdges ||
                w.request.shaded;
  if (!closes) return 1;
  bool keep = !w.request.removeHidden;
  for (uint16_t e = 0; e < f.edgeCount && !keep; ++e) {
    const ExtrudeEdge& g = f.edges[e];
    keep = IsSideVisible(w, g.start, g.control1) || IsSideVisible(w, g.control1, g.control2) ||
           IsSideVisible(w, g.control2, g.end);
  }
  if (keep) {
    ++*index;
    if (*index < kMaxExtrudeFaces) w.faces[*index].edgeCount = 0;
  } else {
    f.edgeCount = 0;
  }
  return 0;
}

void BuildFaces(ExtrudeWork& w, uint16_t* object, uint16_t state) {
  FaceWalk fw{w, FaceProgressLevel(state)};
  w.fillCaptured = 0;
  w.faces[0].edgeCount = 0;
  Gauge(fw.level, 0);
  bool stopped = false;
  for (const uint16_t* sub : ChildAtoms(static_cast<const uint16_t*>(object), kInstHeaderWords)) {
    if (AtomTypeByte(sub) != AT_SUBPATH) continue;
    if (w.abort) {
      Gauge(fw.level, kFaceGauge);
      stopped = true;
      break;
    }
    if (FacesOfSubpath(fw, sub)) {
      stopped = true;
      break;
    }
  }
  if (!stopped && fw.i < kMaxExtrudeFaces) Gauge(fw.level, kFaceGauge);
  w.faceCount = uint16_t(fw.i);
}
