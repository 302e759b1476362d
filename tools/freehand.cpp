// The Freehand tool: the pointer's trail while the left button is held,
// rubbed away again from its end with Shift, and on release a smooth path of
// curves with corners fitted through it. The trail lives in three global
// blocks for the length of one stroke.
#include "tools/freehand.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/busy.h"
#include "base/frameservices.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/cursors.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "model/curvebuild.h"
#include "model/geometry.h"
#include "render/views.h"
#include "tools/feedback.h"
#include "tools/handlers.h"
#include "tools/tools.h"

namespace {

constexpr int kTrailCapacity = 1000;
constexpr int kCapacityStep = 100;
constexpr int kOutOfMemoryLocation = 2999;
constexpr short kTrailStepPixels = 3;
constexpr short kEraseBehindPixels = 3;
constexpr short kEraseAheadPixels = 10;
constexpr short kClosingPixels = 3;
constexpr int kMaxErasedPerMove = 3;
constexpr double kHandleFactor = 0.39052429175127;
constexpr double kTightEndFactor = 0.5;

enum FreehandState : int16_t {
  kIdleDrawing = 0,
  kIdleErasing = 1,  // Shift held, no button
  kDrawing = 2,
  kErasing = 3,
};

// One stroke's state, kept between events. While captured is set, count is at least 1 whenever an
// event begins: Press stores the first point, and Move ends the stroke as soon as erasing brings
// count to 0. Reading trail[count - 1] relies on this.
struct FreehandToolState {
  int16_t state;
  int count;
  int capacity;
  bool captured;  // a stroke is in progress and the mouse is captured
  HGLOBAL points, directions, spare;
  CoordPoint crossAt;
  CoordPoint lastPoint;
  int16_t modifiers;
  bool eraseCursorShown;
  HCURSOR savedCursor;  // the cursor before the erase cursor
  int16_t view;         // the view of the tool's event (ToolView)
};

FreehandToolState g_free{};

bool HasBuffers() { return g_free.points && g_free.directions && g_free.spare; }

void FreeBuffers() {
  for (HGLOBAL* h : {&g_free.points, &g_free.directions, &g_free.spare}) {
    if (*h) GlobalFree(*h);
    *h = HGLOBAL();
  }
}

// The three blocks for the largest capacity that can be had, from 1000
// points down by 100; false (and the message) when even 200 cannot.
bool AllocateBuffers() {
  FreehandToolState& s = g_free;
  for (s.capacity = kTrailCapacity; s.capacity > kCapacityStep; s.capacity -= kCapacityStep) {
    s.points = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(s.capacity) * sizeof(CoordPoint));
    if (s.points) s.directions = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(s.capacity) * sizeof(TrailDirections));
    if (s.directions) s.spare = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(s.capacity) * sizeof(int16_t));
    if (HasBuffers()) return true;
    // A partial set is given back before the smaller try. The cleared handles also matter to the
    // two conditions above, which would otherwise take an old block for a new one.
    FreeBuffers();
  }
  ErrorBox(IDS_CAP_DRAWING, IDS_OUT_OF_MEMORY, nullptr, kOutOfMemoryLocation, MB_ICONEXCLAMATION);
  return false;
}

// One trail segment on the exclusive-or DC with the black pen, mapped
// through the tool's view.
void FreehandLine(CoordPoint a, CoordPoint b) {
  HDC dc = GetXorDC();
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  short pa[2], pb[2];
  PageToDevicePoint(g_free.view, a.x, a.y, pa);
  PageToDevicePoint(g_free.view, b.x, b.y, pb);
  MoveTo(dc, pa[0], pa[1]);
  LineTo(dc, pb[0], pb[1]);
  SelectObject(dc, old);
  ReleaseXorDC(dc);
}

// The trail point lies in the erase window of the pointer: from 3 pixels
// behind it to 10 pixels ahead, in x and in y.
bool NearTrailEnd(CoordPoint pointer, CoordPoint p) {
  int behind = ViewPixels(g_free.view, kEraseBehindPixels), ahead = ViewPixels(g_free.view, kEraseAheadPixels);
  return p.x >= pointer.x - behind && p.x <= pointer.x + ahead && p.y >= pointer.y - behind &&
         p.y <= pointer.y + ahead;
}

// Shift during a stroke shows the eraser; the cursor it replaced is saved
// once and comes back when Shift is let go or the stroke ends.
void ShowEraseCursor(bool erase) {
  FreehandToolState& s = g_free;
  if (erase && !s.eraseCursorShown) {
    s.savedCursor = SetAppCursor(LoadToolCursor(IDC_FREEHAND_ERASE));
    s.eraseCursorShown = true;
  } else if (!erase && s.eraseCursorShown) {
    SetAppCursor(s.savedCursor);
    s.eraseCursorShown = false;
  }
}

// Every way out of a stroke comes here: release, a full trail, a trail rubbed away and TE_FINISH.
// It may also run without a stroke. The cross is drawn again, to erase it, only when captured is
// set, because Press draws it only together with the capture.
void EndStroke(bool closed) {
  FreehandToolState& s = g_free;
  ShowEraseCursor(false);
  if (s.captured) {
    ReleaseToolMouse();
    XorCrossMark(s.crossAt);
  }
  s.captured = false;
  // A closed trail needs three points: with two, Release has already moved the second onto the
  // first and no length is left to fit.
  if (HasBuffers() && s.count > 1 && !(closed && s.count <= 2)) {
    GlobalLockRef points(s.points), directions(s.directions);
    if (points.data && directions.data)
      FitTrail(points.As<CoordPoint>(), directions.As<TrailDirections>(), s.count, closed, FreehandTracePoints,
               FreehandTraceCorners);
  }
  s.count = 0;
  FreeBuffers();
}

void Press(CoordPoint p) {
  FreehandToolState& s = g_free;
  if (!HasBuffers() && !AllocateBuffers()) {
    s.state = kIdleDrawing;
    return;
  }
  // With Shift down or in kIdleErasing the press captures nothing, so Move ignores the pointer
  // until the button comes up and Release frees the blocks.
  if (s.state == kIdleDrawing && !(s.modifiers & kKeyShiftBit)) {
    GlobalLockRef points(s.points);
    if (!points.data) return;
    CaptureToolMouse();
    s.captured = true;
    s.state = kDrawing;
    points.As<CoordPoint>()[0] = p;
    s.count = 1;
    s.crossAt = p;
    SetLastPoint(g_free.view, p);
    XorCrossMark(p);
    TellAttributesDialogToolStarts(CurrentToolId);
  } else {
    s.state = kErasing;  // an erase without a stroke finds nothing
  }
}

void Move(CoordPoint p) {
  FreehandToolState& s = g_free;
  if (!s.captured) return;
  GlobalLockRef lock(s.points);
  CoordPoint* trail = lock.As<CoordPoint>();
  if (!trail) return;
  if (s.state == kDrawing) {
    CoordPoint last = trail[s.count - 1];
    int step = ViewPixels(g_free.view, kTrailStepPixels);
    // Points are stored only once the pointer is more than the step away in x or y, which keeps
    // jitter out of the directions computed later.
    if (std::abs(p.x - last.x) <= step && std::abs(p.y - last.y) <= step) return;
    trail[s.count++] = p;
    FreehandLine(last, p);
    // A full trail ends the stroke at once and is fitted as an open path. The lock must go first
    // because EndStroke locks the block again and then frees it. The idle state makes the later
    // button release merely return to the selection tool.
    if (s.count >= s.capacity) {
      lock.Release();
      s.state = kIdleDrawing;
      EndStroke(false);
    }
    return;
  }
  if (s.state != kErasing) return;
  // Takes at most three points per move off the end. The segment is drawn again before count
  // drops, while both its ends are known; the first point has no segment of its own.
  for (int n = 0; n < kMaxErasedPerMove && s.count > 0 && NearTrailEnd(p, trail[s.count - 1]); ++n) {
    if (s.count > 1) FreehandLine(trail[s.count - 2], trail[s.count - 1]);
    --s.count;
  }
  if (s.count == 0) {
    lock.Release();
    s.state = kIdleErasing;
    EndStroke(false);
  }
}

void Release(CoordPoint p) {
  FreehandToolState& s = g_free;
  // The state is set back to idle before the stroke is finished, so the old value is kept to tell
  // a real stroke from one that never began or has already ended in Move.
  int16_t before = s.state;
  if (before == kDrawing) s.state = kIdleDrawing;
  if (before == kErasing) s.state = kIdleErasing;
  if (before == kIdleDrawing || before == kIdleErasing) {
    RevertToSelectionTool();
    return;
  }
  bool closed = false;
  if (s.captured && s.count > 0) {
    GlobalLockRef lock(s.points);
    CoordPoint* trail = lock.As<CoordPoint>();
    if (trail && WithinViewPixels(g_free.view, p, trail[0], kClosingPixels)) {
      closed = true;
      if (s.count > 1) {
        // Erases the last segment with its old end, snaps that end onto the first point and draws
        // the segment anew, so that the closed path meets exactly.
        FreehandLine(trail[s.count - 2], trail[s.count - 1]);
        trail[s.count - 1] = trail[0];
        FreehandLine(trail[s.count - 2], trail[s.count - 1]);
      }
    }
  }
  EndStroke(closed);
  RevertToSelectionTool();
}

void ModifiersChanged() {
  FreehandToolState& s = g_free;
  bool shift = s.modifiers & kKeyShiftBit;
  if (s.state == kIdleDrawing || s.state == kIdleErasing)
    s.state = shift ? kIdleErasing : kIdleDrawing;
  else {
    s.state = shift ? kErasing : kDrawing;
    ShowEraseCursor(shift);
  }
}

// ---- Fit ---------------------------------------------------------------------------

bool IsCorner(int16_t a) { return a < kFullTurn; }

int16_t PointsThreshold(int16_t p) {
  static const int16_t kFewPoints[4] = {6000, 5500, 5000, 4500};
  return p >= 1 && p <= 4 ? kFewPoints[p - 1] : int16_t(4000);
}

// For each point, a becomes the direction of the segment arriving and b that of the segment
// leaving. An open trail has one segment at either end, so both fields get the same value there; a
// closed one joins its last and first segments across the seam, which can then be judged like any
// other point.
void Directions(const CoordPoint* p, TrailDirections* d, int count, bool closed) {
  for (int i = 1; i < count; ++i) {
    int16_t dir = PseudoAngle(p[i - 1], p[i]);
    d[i - 1].b = dir;
    d[i].a = dir;
  }
  d[0].a = d[0].b;
  d[count - 1].b = d[count - 1].a;
  if (closed) {
    d[count - 1].b = d[0].b;
    d[0].a = d[count - 1].a;
  }
}

// Sorts points by the turn v between arriving and leaving direction. With tp 4000 and tc 8000, a
// turn of 3000 is smooth, 5000 is tight and 9000 is a corner. Smooth and tight points get the mean
// direction in b and a mark in a; a corner keeps both directions, which is how IsCorner knows it
// later. When tc is not above tp, no point becomes tight.
void Classify(TrailDirections* d, int count, int tp, int tc) {
  for (int i = 0; i < count;) {
    int v = AngleDistance(d[i].a, d[i].b);
    if (v < tp && v < tc) {
      d[i].b = AngleMean(d[i].a, d[i].b);
      d[i].a = kTrailSmooth;
      i += 1;
      continue;
    }
    if (v < tc) {
      d[i].b = AngleMean(d[i].a, d[i].b);
      d[i].a = kTrailTight;
    }
    // The neighbours of a tight point or corner are dropped, so that they don't crowd the bend.
    // The two conditions keep the first and last points, which the path must reach.
    if (i > 1) d[i - 1].a = kTrailDropped;
    if (i < count - 2) d[i + 1].a = kTrailDropped;
    i += 2;
  }
}

// Drops smooth points that the chord from the last kept point already follows well. The error at
// that kept point is weighted by the number of steps spanned, so long gaps are harder to bridge: 3
// steps with e 1000 and 500 at the point itself give 3500, which is dropped when ts is 9000. After
// a drop, last stays put and the next chord grows.
void Thin(const CoordPoint* p, TrailDirections* d, int count, int ts) {
  int last = 0;
  for (int i = 1; i <= count - 2; ++i) {
    if (d[i].a == kTrailDropped) continue;
    int chord = PseudoAngle(p[last], p[i]);
    long e = AngleDistance(int16_t(chord), d[last].b);
    if (d[i].a == kTrailSmooth) {
      if ((i - last) * e + AngleDistance(int16_t(chord), d[i].b) < ts)
        d[i].a = kTrailDropped;
      else
        last = i;
      continue;
    }
    long bend = AngleDistance(int16_t(chord), PseudoAngle(p[i - 1], p[i]));
    // A tight point or corner is never dropped here; instead it may remove the smooth point kept
    // just before it, if that one is close and adds little. The first point always stays.
    if ((i - last) * e + bend < ts / 2 && i - last < 4 && d[last].a == kTrailSmooth && last != 0)
      d[last].a = kTrailDropped;
    last = i;
  }
  // The loop stops before the last point, so the same test is made here for the final stretch.
  if (d[last].a == kTrailSmooth && last != 0) {
    int chord = PseudoAngle(p[last], p[count - 1]);
    long sum = long(count - 1 - last) * AngleDistance(int16_t(chord), d[last].b) +
               AngleDistance(int16_t(chord), d[count - 1].b);
    if (sum < ts / 2 && count - 1 - last < 4) d[last].a = kTrailDropped;
  }
}

// The point at the length from p along direction (as a vector on the
// 4000-unit square), backwards when sign is -1.
CoordPoint Handle(CoordPoint p, int16_t direction, double length, int sign) {
  short v[2];
  PseudoAngleToDirection(direction, v);
  // The vector's length varies with the direction, so it is divided out to make the handle exactly
  // as long as asked.
  double n = std::hypot(double(v[0]), double(v[1]));
  if (n == 0) return p;
  return CoordPoint{RoundToShort(p.x + sign * v[0] * length / n), RoundToShort(p.y + sign * v[1] * length / n)};
}

// Joins the kept points with one curve each, its handles a fixed share of the chord: a chord of
// 1000 gives about 391, or 195 at a tight end. At a corner the curve arrives along a and the next
// leaves along b, which makes the break; elsewhere both use b. If the builder answers 0, adding
// stops, but PENEND is still sent.
void Build(const CoordPoint* p, const TrailDirections* d, int count) {
  CurveBuildSegment(PENINIT, kSmoothPointFlags, p[0], p[0], p[0], p[0]);
  int prev = 0;
  for (int i = 1; i < count; ++i) {
    if (d[i].a == kTrailDropped) continue;
    double l = kHandleFactor * std::hypot(double(p[i].x) - p[prev].x, double(p[i].y) - p[prev].y);
    bool prevTight = d[prev].a == kTrailTight, tight = d[i].a == kTrailTight;
    bool corner = IsCorner(d[i].a);
    CoordPoint c1 = Handle(p[prev], d[prev].b, prevTight ? kTightEndFactor * l : l, 1);
    CoordPoint c2 = Handle(p[i], corner ? d[i].a : d[i].b, tight ? kTightEndFactor * l : l, -1);
    uint16_t taken = CurveBuildSegment(FREEADDBEZ, corner ? kCornerPointFlags : kSmoothPointFlags, p[prev], c1, c2, p[i]);
    prev = i;
    if (!taken) break;
  }
  CurveBuildEvent(PENEND);
}

}  // namespace

// The passes depend on their order, since Classify replaces directions with marks that Thin and
// Build read. Higher settings lower the thresholds, keeping more points and more corners: settings
// of 5 and 5 give 4000 and 8000 to Classify and 9000 to Thin.
void FitTrail(const CoordPoint* points, TrailDirections* directions, int count, bool closed, int16_t pointsSetting,
              int16_t cornersSetting) {
  if (count < 2) return;
  int16_t p = std::clamp<int16_t>(pointsSetting, 1, 10), k = std::clamp<int16_t>(cornersSetting, 1, 10);
  Directions(points, directions, count, closed);
  Classify(directions, count, PointsThreshold(p), (13 - k) * 1000);
  Thin(points, directions, count, (14 - p) * 1000);
  Build(points, directions, count);
}

void FreehandTool(int16_t kind, MouseEvent* event) {
  FreehandToolState& s = g_free;
  s.view = ToolView(kind, *event);
  int16_t keys = int16_t(event->keys & kModifierBits);
  bool withPoint = kind >= TE_LEFT_DOWN && kind <= TE_LEFT_UP;
  CoordPoint p = withPoint ? CoordPoint{event->x, event->y} : s.lastPoint;
  switch (kind) {
    case TE_LEFT_DOWN:
      s.modifiers = keys;
      Press(p);
      break;
    case TE_MOVE: Move(p); break;
    case TE_LEFT_UP:
      s.modifiers = keys;
      Release(p);
      break;
    case TE_MODIFIERS:
      if (keys == s.modifiers) return;
      s.modifiers = keys;
      ModifiersChanged();
      return;
    case TE_FINISH: {
      // Read before EndStroke, which clears both the capture and the blocks. A stroke under way is
      // fitted as an open path, not thrown away.
      bool pending = s.captured || HasBuffers();
      s.state = kIdleDrawing;
      EndStroke(false);
      if (pending) RevertToSelectionTool();
      return;
    }
    default: return;
  }
  if (withPoint) s.lastPoint = p;
}
