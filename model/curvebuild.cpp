#include "model/curvebuild.h"

#include <algorithm>
#include <vector>

#include "base/atombuffer.h"
#include "base/trace.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "model/modify.h"
#include "model/viewservices.h"

CurveBuilderState CurveBuilder;

namespace {

// Flag byte of the curves of a run: first, middle, last, and a run of one.
constexpr uint8_t kRunFirst = 0x81, kRunMiddle = 0x80, kRunLast = 0x92, kRunSingle = 0x93;

CoordPoint Unpack(uint32_t p) { return CoordPoint{PointX(p), PointY(p)}; }
uint32_t Pack(CoordPoint p) { return PackPoint(p.x, p.y); }

bool IsPointOrCurve(uint8_t type) { return type >= AT_START_POINT && type <= AT_CURVE_TO; }

CoordPoint EndPoint(const uint16_t* atom) {
  if (AtomTypeByte(atom) == AT_CURVE_TO) return CoordPoint{AtomShort(atom, kCurveEndX), AtomShort(atom, kCurveEndY)};
  return CoordPoint{AtomShort(atom, kPointX), AtomShort(atom, kPointY)};
}
CoordPoint Control1(const uint16_t* curve) { return CoordPoint{AtomShort(curve, kCurveC1X), AtomShort(curve, kCurveC1Y)}; }
CoordPoint Control2(const uint16_t* curve) { return CoordPoint{AtomShort(curve, kCurveC2X), AtomShort(curve, kCurveC2Y)}; }

bool SamePoint(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

// ---- The preview ----------------------------------------------------------------------

// Draws a start point and either one line or `curves` consecutive curves
// (points 0, then control, control, end per curve) as a path of its own
// with not-exclusive-or in every drawing view. The same points give the same
// record, so a second call erases what the first drew.
void DrawPreview(const CoordPoint* p, int curves, bool line, uint8_t flags, int16_t groupId) {
  int points = line ? 2 : 3 * curves + 1;
  std::vector<uint16_t> record(kInstHeaderWords + kSubpathHeaderWords + kLineEffectWords + kPointWords +
                               (line ? kPointWords : kCurveWords * curves));
  Coord xmin = p[0].x, xmax = p[0].x, ymin = p[0].y, ymax = p[0].y;
  for (int i = 1; i < points; ++i) {
    xmin = std::min(xmin, p[i].x), xmax = std::max(xmax, p[i].x);
    ymin = std::min(ymin, p[i].y), ymax = std::max(ymax, p[i].y);
  }
  uint16_t* at = record.data();
  uint16_t n = MakePathInstHeader(at, nullptr, groupId);
  uint16_t subpath = n;
  n = uint16_t(n + MakeSubpathAtom(at + n, nullptr, 0, xmin, xmax, ymin, ymax));
  n = uint16_t(n + MakeLineStyleAtom(at + n, uint8_t(CurrentAttributes.lineKind)));
  n = uint16_t(n + MakeStartPointAtom(at + n, Pack(p[0]), 0x80));
  if (line) {
    n = uint16_t(n + MakeLineToAtom(at + n, Pack(p[1]), flags));
  } else {
    for (int j = 0; j < curves; ++j) {
      const CoordPoint* q = p + 3 * j;
      n = uint16_t(n + MakeCurveToAtom(at + n, Pack(q[3]), Pack(q[1]), Pack(q[2]), BezierLevel(q[0], q[1], q[2], q[3]),
                                       flags));
    }
  }
  SetAtomLength(at, n);
  SetAtomLength(at + subpath, uint16_t(n - subpath));
  RenderRequest rq{};
  rq.rop = R2_NOTXORPEN;
  rq.records = at;
  rq.count = 1;
  ViewServices.renderViewsAsOutline(RM_RECORDS, &rq);
}

void DrawLineXor(CoordPoint from, CoordPoint to, uint8_t flags, int16_t groupId) {
  const CoordPoint p[2] = {from, to};
  DrawPreview(p, 0, true, flags, groupId);
}

void DrawCurveXor(const CoordPoint p[4], uint8_t flags, int16_t groupId) { DrawPreview(p, 1, false, flags, groupId); }

void DrawCurvesXor(const CoordPoint* p, int count, int16_t groupId) {
  if (count > 0) DrawPreview(p, count, false, 0x80, groupId);
}

// ---- The path in the buffer -------------------------------------------------------------

struct PathInBuffer {
  uint16_t* buffer;
  CurveBuilderState& s = CurveBuilder;

  uint16_t* At(uint16_t word) { return buffer + word; }
  // Atoms stop where the path would outgrow one record; the buffer itself
  // has room for that much.
  bool Fits(uint32_t words) const { return s.nextWord + words <= 1u + kMaxAtomWords; }
  void Grow(uint16_t words, bool inSubpath = true) {
    s.nextWord = uint16_t(s.nextWord + words);
    s.pathLength = uint16_t(s.pathLength + words);
    if (inSubpath) s.subpathLength = uint16_t(s.subpathLength + words);
    s.lastAtomLength = words;
  }
  void Shrink(uint16_t words) {
    s.nextWord = uint16_t(s.nextWord - words);
    s.pathLength = uint16_t(s.pathLength - words);
    s.subpathLength = uint16_t(s.subpathLength - words);
  }
  void WriteLengths() {
    SetAtomLength(At(s.pathAt), s.pathLength);
    SetAtomLength(At(s.subpathAt), s.subpathLength);
  }
  // The point and curve atoms of the subpath, first to last.
  std::vector<uint16_t> Points() {
    std::vector<uint16_t> out;
    uint16_t end = uint16_t(s.subpathAt + s.subpathLength);
    for (uint16_t w = uint16_t(s.subpathAt + kSubpathHeaderWords); w < end;) {
      uint16_t length = AtomLength(At(w));
      if (length < 2 || length > end - w) break;
      if (IsPointOrCurve(AtomTypeByte(At(w)))) out.push_back(w);
      w = uint16_t(w + length);
    }
    return out;
  }
  // Clears the run marks of every point and curve atom.
  void ClearRunMarks() {
    for (uint16_t w : Points()) SetAtomFlagByte(At(w), uint8_t(AtomFlagByte(At(w)) & ~(CR_FIRST | CR_LAST)));
  }
  void TraceIfLong() {
    if (s.nextWord > kCurveWordLimit) Trace("Maximum number of atoms for this curve %d", s.segmentCount);
  }
};

void StartPath(PathInBuffer& b, const CurveRequest& rq) {
  CurveBuilderState& s = b.s;
  s = CurveBuilderState{};
  s.building = true;
  s.nextWord = 1;
  s.pathAt = 1;
  b.Grow(MakePathInstHeader(b.At(s.nextWord), nullptr, rq.groupId), false);
  s.subpathAt = s.nextWord;
  b.Grow(MakeSubpathAtom(b.At(s.nextWord), nullptr, 0, -kBoundsLimit, kBoundsLimit, -kBoundsLimit, kBoundsLimit));
  b.Grow(MakeLineStyleAtom(b.At(s.nextWord), uint8_t(CurrentAttributes.lineKind)));
  b.Grow(MakeFillAtom(b.At(s.nextWord), int16_t(CurrentAttributes.fillKind)));
  s.startPoint = rq.points[0];
  s.startAt = s.nextWord;
  b.Grow(MakeStartPointAtom(b.At(s.nextWord), s.startPoint, int16_t(rq.pointFlags | 0x80)));
  b.WriteLengths();
}

void AddCurve(PathInBuffer& b, const CurveRequest& rq, bool draw) {
  if (!b.Fits(kCurveWords)) return;
  CoordPoint p[4] = {Unpack(rq.points[0]), Unpack(rq.points[1]), Unpack(rq.points[2]), Unpack(rq.points[3])};
  b.Grow(MakeCurveToAtom(b.At(b.s.nextWord), rq.points[3], rq.points[1], rq.points[2],
                         BezierLevel(p[0], p[1], p[2], p[3]), rq.pointFlags));
  ++b.s.segmentCount;
  if (draw) DrawCurveXor(p, rq.pointFlags, rq.groupId);
}

void AddLine(PathInBuffer& b, const CurveRequest& rq, bool draw) {
  if (!b.Fits(kPointWords)) return;
  b.Grow(MakeLineToAtom(b.At(b.s.nextWord), rq.points[3], rq.pointFlags));
  if (draw) DrawLineXor(Unpack(rq.points[0]), Unpack(rq.points[3]), rq.pointFlags, rq.groupId);
  ++b.s.segmentCount;
  b.TraceIfLong();
}

// A run of curves; as many as the record has room for.
void AddRun(PathInBuffer& b, const CurveRequest& rq) {
  int room = int((1u + kMaxAtomWords - b.s.nextWord) / kCurveWords);
  int count = std::min<int>(rq.arcCount, room);
  if (count <= 0) return;
  std::vector<CoordPoint> p(size_t(3 * count + 1));
  for (size_t i = 0; i < p.size(); ++i) p[i] = Unpack(rq.points[i]);
  DrawCurvesXor(p.data(), count, rq.groupId);
  for (int j = 0; j < count; ++j) {
    const CoordPoint* q = p.data() + 3 * j;
    uint8_t flags = count == 1 ? kRunSingle : j == 0 ? kRunFirst : j == count - 1 ? kRunLast : kRunMiddle;
    b.Grow(MakeCurveToAtom(b.At(b.s.nextWord), Pack(q[3]), Pack(q[1]), Pack(q[2]), BezierLevel(q[0], q[1], q[2], q[3]),
                           flags));
    ++b.s.segmentCount;
    b.TraceIfLong();
  }
}

void DrawWholePath(PathInBuffer& b) {
  b.WriteLengths();
  RecalcSubpathBounds(b.At(b.s.subpathAt));
  RenderRequest rq{};
  rq.rop = R2_NOTXORPEN;
  rq.records = b.At(b.s.pathAt);
  rq.count = 1;
  ViewServices.renderViewsAsOutline(RM_RECORDS, &rq);
}

void Uncount(CurveBuilderState& s, int segments) { s.segmentCount = uint16_t(std::max(0, s.segmentCount - segments)); }

// Takes back the last line, the last single curve or the last run of curves
// and erases its preview; the request gets the new current point and the
// handle that continues the path from it.
void BackUp(PathInBuffer& b, CurveRequest& rq) {
  CurveBuilderState& s = b.s;
  b.WriteLengths();
  std::vector<uint16_t> points = b.Points();
  if (points.size() < 2) return;  // the start point alone
  const uint16_t* last = b.At(points.back());
  uint8_t type = AtomTypeByte(last), flags = AtomFlagByte(last);
  CoordPoint e = EndPoint(last);
  const uint16_t* before = b.At(points[points.size() - 2]);
  CoordPoint p = EndPoint(before);

  if (type == AT_LINE_TO) {
    // The handle mirrors the segment that now ends the path: the curve's
    // second control point, or the point before a straight one.
    CoordPoint q = p;
    if (AtomTypeByte(before) == AT_CURVE_TO)
      q = Control2(before);
    else if (points.size() >= 3)
      q = EndPoint(b.At(points[points.size() - 3]));
    b.Shrink(kPointWords);
    DrawLineXor(p, e, flags, rq.groupId);
    short handle[2];
    ReflectPoint(p, q, handle);
    rq.points[0] = Pack(p);
    rq.points[1] = PackPoint(handle[0], handle[1]);
    rq.pointFlags = flags;
    Uncount(s, 1);
    return;
  }
  if (type != AT_CURVE_TO) return;

  uint8_t marks = flags & (CR_FIRST | CR_LAST);
  if (marks == CR_FIRST) return;
  if (marks == CR_LAST) {
    // Back to the curve marked first (or to the first atom that is no curve).
    size_t first = points.size() - 1;
    while (first > 1 && !(AtomFlagByte(b.At(points[first])) & CR_FIRST) &&
           AtomTypeByte(b.At(points[first - 1])) == AT_CURVE_TO)
      --first;
    int n = int(points.size() - first);
    std::vector<CoordPoint> run;
    run.push_back(EndPoint(b.At(points[first - 1])));
    for (size_t i = first; i < points.size(); ++i) {
      const uint16_t* c = b.At(points[i]);
      run.push_back(Control1(c));
      run.push_back(Control2(c));
      run.push_back(EndPoint(c));
    }
    b.Shrink(uint16_t(kCurveWords * n));
    DrawCurvesXor(run.data(), n, rq.groupId);
    rq.points[0] = Pack(run[0]);
    Uncount(s, n);
    return;
  }
  uint8_t kept = uint8_t(flags & ~(CR_FIRST | CR_LAST));
  const CoordPoint curve[4] = {p, Control1(last), Control2(last), e};
  b.Shrink(kCurveWords);
  DrawCurveXor(curve, kept, rq.groupId);
  rq.points[0] = Pack(p);
  rq.points[1] = Pack(curve[1]);
  rq.pointFlags = kept;
  Uncount(s, 1);
}

// Makes the path ready for the engine and returns the kind to hand it over
// with, or 0 when it holds no segment and is dropped.
int16_t FinishPath(PathInBuffer& b, uint16_t event) {
  CurveBuilderState& s = b.s;
  int16_t kind = 0;
  if (s.segmentCount > 0) {
    SetAtomWord(b.buffer, 0, s.nextWord);
    b.WriteLengths();
    std::vector<uint16_t> points = b.Points();
    if (!points.empty() && SamePoint(EndPoint(b.At(points.back())), Unpack(s.startPoint)))
      SetAtomTypeByte(b.At(s.startAt), AT_MOVE_TO);
    b.ClearRunMarks();
    kind = event == PENEND ? MK_DRAW : event == kCurveEndNextOfSeries ? MK_INSERT_NEXT : MK_INSERT_FIRST;
  }
  s = CurveBuilderState{};
  return kind;
}

uint16_t Answer() {
  const CurveBuilderState& s = CurveBuilder;
  return s.building && s.segmentCount >= 1 && s.nextWord < kCurveWordLimit ? 1 : 0;
}

}  // namespace

uint16_t CurveBuild(uint16_t event, CurveRequest* rq) {
  if (event < PENINIT || event > kCurveEndFirstOfSeries) return Answer();
  auto* buffer = AtomBuffer ? static_cast<uint16_t*>(GlobalLock(AtomBuffer)) : nullptr;
  if (!buffer) return 0;
  PathInBuffer b{buffer};
  // Every event but the start works on a path under construction; the
  // drawing itself changes only when the path is handed over, and the
  // engine clears the drawing-saved flag then.
  bool ending = event == PENEND || event == kCurveEndNextOfSeries || event == kCurveEndFirstOfSeries;
  bool needsPoints = !ending && event != PENDRAW;
  bool ready = (event == PENINIT || b.s.building) && (!needsPoints || (rq && rq->points));
  int16_t handOver = 0;
  if (ready) {
    switch (event) {
      case PENINIT: StartPath(b, *rq); break;
      case PENADDBEZ: AddCurve(b, *rq, true); break;
      case FREEADDBEZ: AddCurve(b, *rq, false); break;
      case PENADDLINE: AddLine(b, *rq, true); break;
      case kCurveAddLineQuietly: AddLine(b, *rq, false); break;
      case PENADDARC: AddRun(b, *rq); break;
      case PENBACKUP: BackUp(b, *rq); break;
      case PENDRAW: DrawWholePath(b); break;
      case PENEND:
      case kCurveEndNextOfSeries:
      case kCurveEndFirstOfSeries: handOver = FinishPath(b, event); break;
    }
    if (CurveBuilder.building) b.WriteLengths();
  }
  GlobalUnlock(AtomBuffer);
  if (handOver) {
    ModifyRequest modify{};
    Modify(handOver, &modify);
  }
  return Answer();
}
