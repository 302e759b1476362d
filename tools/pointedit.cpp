// Point and segment editing: the commands of the Select Points tool's keys
// and of the Edit Point and Edit Segment dialogs. Each copies the one
// selected object into the atom buffer, edits it there in place and hands
// it to the editing engine as one step.
#include "tools/pointedit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/dlghelp.h"
#include "base/frame.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/modify.h"
#include "model/select.h"
#include "render/views.h"
#include "tools/selecttools.h"

namespace {

constexpr uint16_t kBufferWords = kAtomBufferBytes / 2;
// Room kept free for the atoms one command adds.
constexpr uint16_t kAddedAtomRoom = 20;
constexpr int16_t kSnapOnPress = 1;
constexpr int16_t kEditPointHelp = 1227;
constexpr int16_t kEditSegmentHelp = 1228;

// ---- Atom walking --------------------------------------------------------------------

bool IsPointType(uint8_t type) { return type >= AT_START_POINT && type <= AT_CURVE_TO; }

CoordPoint PointOf(const uint16_t* a) { return CoordPoint{AtomShort(a, kPointX), AtomShort(a, kPointY)}; }
void SetPoint(uint16_t* a, int xIndex, CoordPoint p) {
  SetAtomWord(a, xIndex, uint16_t(p.x));
  SetAtomWord(a, xIndex + 1, uint16_t(p.y));
}
CoordPoint Control1(const uint16_t* a) { return CoordPoint{AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y)}; }
CoordPoint Control2(const uint16_t* a) { return CoordPoint{AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y)}; }
void SetFlags(uint16_t* a, uint8_t set, uint8_t clear = 0) {
  SetAtomFlagByte(a, uint8_t((AtomFlagByte(a) & ~clear) | set));
}
bool IsCurve(const uint16_t* a) { return a && AtomTypeByte(a) == AT_CURVE_TO; }

// The point atoms of one subpath, in order, and the containers of an object.
struct Subpath {
  uint16_t* container;
  uint16_t* points[kBufferWords / kPointWords];
  int count;
  bool closed() const { return count > 0 && AtomTypeByte(points[0]) == AT_MOVE_TO; }
};

// Calls fn(container) for each subpath container of the object (directly
// in it, or in its envelope); a container that runs past the object ends
// the walk.
template <typename Fn>
void ForEachSubpath(uint16_t* object, Fn fn) {
  const uint16_t length = AtomLength(object);
  for (uint16_t at = kInstHeaderWords; at < length;) {
    uint16_t* c = object + at;
    const uint16_t n = AtomLength(c);
    if (n < 2 || uint32_t(at) + n > length) return;
    const uint8_t type = AtomTypeByte(c);
    if ((type == AT_SUBPATH || type == AT_WARP) && n >= kSubpathHeaderWords)
      if (fn(c)) return;
    at = uint16_t(at + n);
  }
}

// The point atoms of a container; stops at a bitmap (its frame is no
// subpath of points).
void ReadSubpath(uint16_t* container, Subpath* s) {
  s->container = container;
  s->count = 0;
  const uint16_t length = AtomLength(container);
  for (uint16_t at = kSubpathHeaderWords; at < length;) {
    uint16_t* a = container + at;
    const uint16_t n = AtomLength(a);
    if (n < 2 || uint32_t(at) + n > length) return;
    const uint8_t type = AtomTypeByte(a);
    if (type == AT_BITMAP) return;
    if (IsPointType(type) && n >= (type == AT_CURVE_TO ? kCurveWords : kPointWords)) s->points[s->count++] = a;
    at = uint16_t(at + n);
  }
}

// The segment that arrives at point i (the point atom itself, unless it is
// the start, whose arriving segment in a closed subpath is the last one)
// and the one that leaves it (the next atom, or for the last point of a
// closed subpath the first segment).
uint16_t* Arriving(const Subpath& s, int i) {
  if (i > 0) return s.points[i];
  return s.closed() && s.count > 1 ? s.points[s.count - 1] : nullptr;
}
uint16_t* Leaving(const Subpath& s, int i) {
  if (i + 1 < s.count) return s.points[i + 1];
  return s.closed() && s.count > 1 ? s.points[1] : nullptr;
}
CoordPoint PointBefore(const Subpath& s, int i) {
  if (i > 0) return PointOf(s.points[i - 1]);
  return s.count > 1 ? PointOf(s.points[s.count - 2]) : PointOf(s.points[0]);
}

void RecalcLevel(uint16_t* curve, CoordPoint start) {
  if (!IsCurve(curve)) return;
  SetAtomWord(curve, kCurveLevel, uint16_t(BezierLevel(start, Control1(curve), Control2(curve), PointOf(curve))));
}
// The start of the segment that ends at the atom.
CoordPoint StartOf(const Subpath& s, const uint16_t* segment) {
  for (int i = 1; i < s.count; ++i)
    if (s.points[i] == segment) return PointOf(s.points[i - 1]);
  return PointOf(s.points[0]);
}

// ---- Object editing --------------------------------------------------------------------

// The object sits at word 1 of the atom buffer; its container directly in
// it or in its envelope. Every enclosing length grows by the words added.
void GrowEnclosing(uint16_t* object, uint16_t* position, int words) {
  SetAtomLength(object, uint16_t(AtomLength(object) + words));
  const uint16_t length = AtomLength(object);
  for (uint16_t at = kInstHeaderWords; at < length;) {
    uint16_t* c = object + at;
    const uint16_t n = AtomLength(c);
    if (n < 2) return;
    if (position >= c + kSubpathHeaderWords && position <= c + n && (AtomTypeByte(c) == AT_SUBPATH || AtomTypeByte(c) == AT_WARP ||
                                                AtomTypeByte(c) == AT_PERSPECTIVE)) {
      SetAtomLength(c, uint16_t(n + words));
      return;
    }
    at = uint16_t(at + n);
  }
}

uint16_t* BufferObject(uint16_t* buffer) { return buffer + 1; }

}  // namespace

int16_t InsertAtomsAt(uint16_t* object, uint16_t*, uint16_t* position, const uint16_t* atoms, uint16_t count) {
  const uint16_t length = AtomLength(object);
  if (uint32_t(length) + count > kMaxObjectWords) {
    MessageBoxById(IDS_CAP_EDIT_POINT, IDS_TOO_MANY_POINTS, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  uint16_t* end = object + length;
  std::memmove(position + count, position, size_t(end - position) * 2);
  std::memcpy(position, atoms, size_t(count) * 2);
  GrowEnclosing(object, position, count);
  return 1;
}

void RemoveAtomAt(uint16_t* object, uint16_t*, uint16_t* atom) {
  const uint16_t n = AtomLength(atom);
  uint16_t* end = object + AtomLength(object);
  if (n < 2 || atom + n > end) return;
  GrowEnclosing(object, atom, -int(n));
  std::memmove(atom, atom + n, size_t(end - atom - n) * 2);
}

namespace {

// ---- The commands' frame ----------------------------------------------------------------

// Hands the prepared buffer to the engine for the first object it visits
// and nothing for any later one, which is removed.
int g_handOuts = 0;
uint16_t HandOutBuffer(const uint16_t*, ModifyRequest*) {
  if (g_handOuts++ > 0) {
    GlobalLockRef lock(AtomBuffer);
    if (uint16_t* b = lock.As<uint16_t>()) b[0] = 0;
  }
  return 0;
}

struct WaitCursorGuard {
  WaitCursorGuard() { BeginWaitCursor(); }
  ~WaitCursorGuard() { EndWaitCursor(); }
};

// What an edit did: nothing that applies (a beep), a change, a change that
// leaves nothing of the object (it is removed), or a refusal already told.
enum EditResult { ER_NOT_APPLICABLE = 0, ER_CHANGED = 1, ER_REFUSED = 2, ER_EMPTIED = 3 };
using ObjectEdit = EditResult (*)(uint16_t* object);

uint16_t Commit() {
  g_handOuts = 0;
  ModifyRequest rq{};
  rq.editCallback = HandOutBuffer;
  return Modify(MK_EDIT, &rq);
}

bool HoldsWarp(uint16_t* object) {
  bool warp = false;
  ForEachSubpath(object, [&](uint16_t* c) { return warp = AtomTypeByte(c) == AT_WARP; });
  return warp;
}

// The frame every command runs in: one selected object (a path, or a text
// under a warp when textToo), copied into the buffer and edited there.
int16_t RunOnSelectedObject(ObjectEdit edit, bool textToo = false) {
  WaitCursorGuard wait;
  SelectionStats stats{};
  SelectionQuery s{};
  s.data = &stats;
  SelectObjects(SK_STATISTICS, &s);
  if (stats.selected != 1) {
    MessageBeep(0);
    return 0;
  }
  SelectionQuery q{};
  SelectObjects(SK_COPY_SELECTION, &q);
  EditResult result = ER_NOT_APPLICABLE;
  {
    GlobalLockRef lock(AtomBuffer);
    uint16_t* buffer = lock.As<uint16_t>();
    if (!buffer) return 0;
    if (SelectionCopyFits(buffer[0]) && buffer[0] > 1) {
      uint16_t* object = BufferObject(buffer);
      const uint8_t type = AtomTypeByte(object);
      if (type == AT_INST || (textToo && type == AT_INSTTEXT && HoldsWarp(object))) result = edit(object);
      if (result == ER_CHANGED) buffer[0] = uint16_t(AtomLength(object) + 1);
      if (result == ER_EMPTIED) buffer[0] = 0;
    }
  }
  if (result == ER_NOT_APPLICABLE) MessageBeep(0);
  if (result != ER_CHANGED && result != ER_EMPTIED) return 0;
  return Commit() > 0x4000 ? 0 : 1;
}

// ---- Smooth and corner points ------------------------------------------------------------

CoordPoint Half(CoordPoint v) { return CoordPoint{Coord(v.x / 2), Coord(v.y / 2)}; }
CoordPoint Minus(CoordPoint a, CoordPoint b) { return CoordPoint{Coord(a.x - b.x), Coord(a.y - b.y)}; }
CoordPoint Plus(CoordPoint a, CoordPoint b) { return CoordPoint{Coord(a.x + b.x), Coord(a.y + b.y)}; }
bool IsZero(CoordPoint v) { return v.x == 0 && v.y == 0; }

// A curve's handle at a joint with a straight segment turns into the
// line's direction, away from it, keeping its length: the line itself
// has no handle to align.
CoordPoint AlongLine(CoordPoint joint, CoordPoint lineOtherEnd, CoordPoint handle) {
  const double lx = double(joint.x) - lineOtherEnd.x, ly = double(joint.y) - lineOtherEnd.y;
  const double line = std::hypot(lx, ly);
  const double length = std::hypot(double(handle.x) - joint.x, double(handle.y) - joint.y);
  if (line == 0 || length == 0) return handle;
  return CoordPoint{RoundToShort(joint.x + lx / line * length), RoundToShort(joint.y + ly / line * length)};
}

void SmoothAt(const Subpath& s, int i) {
  uint16_t* in = Arriving(s, i);
  uint16_t* out = Leaving(s, i);
  if (!in || !out) return;
  uint16_t* point = s.points[i];
  SetFlags(point, 0, PF_CORNER);
  const CoordPoint p = PointOf(point);
  const CoordPoint before = PointBefore(s, i);
  const CoordPoint after = PointOf(out);
  if (IsCurve(in) && IsCurve(out)) {
    CoordPoint inHandle = Minus(Control2(in), p), outHandle = Minus(Control1(out), p);
    if (IsZero(inHandle) || IsZero(outHandle)) {
      inHandle = Half(Minus(before, p));
      outHandle = Half(Minus(after, p));
    }
    const CoordPoint newOut = Half(Minus(outHandle, inHandle));
    SetPoint(out, kCurveC1X, Plus(p, newOut));
    SetPoint(in, kCurveC2X, Minus(p, newOut));
  } else if (IsCurve(in)) {
    SetPoint(in, kCurveC2X, AlongLine(p, after, Control2(in)));
  } else if (IsCurve(out)) {
    SetPoint(out, kCurveC1X, AlongLine(p, before, Control1(out)));
  }
  RecalcLevel(in, StartOf(s, in));
  RecalcLevel(out, StartOf(s, out));
}

EditResult SmoothSelected(uint16_t* object) {
  ForEachSubpath(object, [&](uint16_t* c) {
    Subpath s;
    ReadSubpath(c, &s);
    for (int i = 0; i < s.count; ++i) {
      CheckUserAbort();
      if (AtomFlagByte(s.points[i]) & PF_SELECTED) SmoothAt(s, i);
    }
    return false;
  });
  return ER_CHANGED;
}

int16_t g_cornerMode = kCornerKeepHandles;

EditResult CornerSelected(uint16_t* object) {
  ForEachSubpath(object, [&](uint16_t* c) {
    Subpath s;
    ReadSubpath(c, &s);
    for (int i = 0; i < s.count; ++i) {
      uint16_t* point = s.points[i];
      if (!(AtomFlagByte(point) & PF_SELECTED)) continue;
      SetFlags(point, PF_CORNER);
      if (g_cornerMode != kCornerRetractHandles) continue;
      const CoordPoint p = PointOf(point);
      uint16_t* in = Arriving(s, i);
      uint16_t* out = Leaving(s, i);
      if (IsCurve(in)) SetPoint(in, kCurveC2X, p);
      if (IsCurve(out)) SetPoint(out, kCurveC1X, p);
      RecalcLevel(in, StartOf(s, in));
      RecalcLevel(out, StartOf(s, out));
    }
    return false;
  });
  return ER_CHANGED;
}

// ---- Lines and curves ---------------------------------------------------------------------

// Replaces each picked segment of the type with its other form; the first
// refusal (no room) stops the command.
template <typename Make>
EditResult ReplacePickedSegments(uint16_t* object, uint8_t type, Make make) {
  bool changed = false, refused = false;
  for (;;) {
    uint16_t* found = nullptr;
    uint16_t* container = nullptr;
    CoordPoint start{};
    ForEachSubpath(object, [&](uint16_t* c) {
      Subpath s;
      ReadSubpath(c, &s);
      for (int i = 1; i < s.count && !found; ++i) {
        uint16_t* a = s.points[i];
        if (AtomTypeByte(a) == type && (AtomFlagByte(a) & PF_SEGMENT_SELECTED)) {
          found = a;
          container = c;
          start = PointOf(s.points[i - 1]);
          if (type == AT_LINE_TO) SetFlags(s.points[i - 1], PF_CORNER);
        }
      }
      return found != nullptr;
    });
    if (!found) break;
    uint16_t replacement[kCurveWords];
    const uint16_t words = make(found, start, replacement);
    uint16_t* position = found;
    RemoveAtomAt(object, container, found);
    if (!InsertAtomsAt(object, container, position, replacement, words)) {
      refused = true;
      break;
    }
    changed = true;
  }
  if (refused) return ER_REFUSED;
  return changed ? ER_CHANGED : ER_NOT_APPLICABLE;
}

uint16_t LineFromCurve(const uint16_t* curve, CoordPoint, uint16_t* out) {
  const uint8_t flags = uint8_t((AtomFlagByte(curve) & ~(PF_CONTROL1_ACTIVE | PF_CONTROL2_ACTIVE | PF_SEGMENT_SELECTED)) | PF_CORNER);
  return MakeLineToAtom(out, PackPoint(AtomShort(curve, kPointX), AtomShort(curve, kPointY)), flags);
}

uint16_t CurveFromLine(const uint16_t* line, CoordPoint start, uint16_t* out) {
  const CoordPoint end = PointOf(line);
  const CoordPoint third{Coord((end.x - start.x) / 3), Coord((end.y - start.y) / 3)};
  const uint8_t flags = uint8_t((AtomFlagByte(line) & (uint8_t(AF_BUILT) | uint8_t(PF_SELECTED))) | PF_CORNER | PF_CONTROL1_ACTIVE |
                                PF_CONTROL2_ACTIVE);
  return MakeCurveToAtom(out, PackPoint(end.x, end.y), PackPoint(Coord(start.x + third.x), Coord(start.y + third.y)),
                         PackPoint(Coord(end.x - third.x), Coord(end.y - third.y)), 0, flags);
}

EditResult CurvesToLines(uint16_t* object) { return ReplacePickedSegments(object, AT_CURVE_TO, LineFromCurve); }
EditResult LinesToCurves(uint16_t* object) { return ReplacePickedSegments(object, AT_LINE_TO, CurveFromLine); }

// ---- Removing points ----------------------------------------------------------------------

// Removes the first selected point of the object; false when none is left.
bool RemoveFirstSelected(uint16_t* object) {
  bool removed = false;
  ForEachSubpath(object, [&](uint16_t* c) {
    Subpath s;
    ReadSubpath(c, &s);
    for (int i = 0; i < s.count && !removed; ++i) {
      uint16_t* a = s.points[i];
      if (!(AtomFlagByte(a) & PF_SELECTED)) continue;
      SetFlags(a, 0, PF_SELECTED);
      removed = true;
      if (i == 0) {
        // The start takes the next point's place.
        if (s.count > 1) {
          SetPoint(a, kPointX, PointOf(s.points[1]));
          RemoveAtomAt(object, c, s.points[1]);
        } else {
          RemoveAtomAt(object, c, a);
        }
      } else if (i == s.count - 1 && s.closed()) {
        // The closing point goes; the start moves to the point before it.
        SetPoint(s.points[0], kPointX, PointOf(s.points[i - 1]));
        RemoveAtomAt(object, c, a);
      } else {
        uint16_t* next = i + 1 < s.count ? s.points[i + 1] : nullptr;
        if (IsCurve(a) && IsCurve(next)) SetPoint(next, kCurveC1X, Control1(a));
        RemoveAtomAt(object, c, a);
      }
    }
    return removed;
  });
  return removed;
}

// Drops the subpaths left without two points (or a closed one with two);
// false when no subpath of points is left.
bool DropDegenerateSubpaths(uint16_t* object) {
  bool any = false;
  for (bool dropped = true; dropped;) {
    dropped = false;
    ForEachSubpath(object, [&](uint16_t* c) {
      Subpath s;
      ReadSubpath(c, &s);
      if (AtomTypeByte(c) == AT_SUBPATH && (s.count < 2 || (s.count == 2 && s.closed()))) {
        RemoveAtomAt(object, object, c);
        dropped = true;
        return true;
      }
      return false;
    });
  }
  ForEachSubpath(object, [&](uint16_t* c) {
    Subpath s;
    ReadSubpath(c, &s);
    any = any || s.count >= 2;
    return false;
  });
  return any;
}

EditResult RemoveSelected(uint16_t* object) {
  bool changed = false;
  while (RemoveFirstSelected(object)) {
    CheckUserAbort();
    changed = true;
  }
  if (!changed) return ER_NOT_APPLICABLE;
  return DropDegenerateSubpaths(object) ? ER_CHANGED : ER_EMPTIED;
}

// ---- Splitting segments ---------------------------------------------------------------------

CoordPoint g_reference{};

EditResult SplitAtReference(uint16_t* object) {
  if (AtomLength(object) > kMaxObjectWords - kAddedAtomRoom) {
    MessageBoxById(IDS_CAP_EDIT_POINT, IDS_TOO_MANY_POINTS, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return ER_REFUSED;
  }
  return SplitMarkedSegment(object, g_reference) ? ER_CHANGED : ER_NOT_APPLICABLE;
}

double Squared(CoordPoint a, CoordPoint b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

int16_t SplitMarkedSegment(uint16_t* object, CoordPoint reference) {
  uint16_t* segment = nullptr;
  uint16_t* container = nullptr;
  CoordPoint start{};
  ForEachSubpath(object, [&](uint16_t* c) {
    Subpath s;
    ReadSubpath(c, &s);
    for (int i = 1; i < s.count; ++i)
      if (AtomFlagByte(s.points[i]) & PF_SEGMENT_SELECTED) {
        segment = s.points[i];
        container = c;
        start = PointOf(s.points[i - 1]);
        return true;
      }
    return false;
  });
  if (!segment) return 0;
  SetFlags(segment, 0, PF_SEGMENT_SELECTED);
  const CoordPoint end = PointOf(segment);
  const uint8_t newFlags = uint8_t(uint8_t(AF_BUILT) | uint8_t(PF_SELECTED));
  if (IsCurve(segment)) {
    CoordPoint snapped = reference;
    SelectToolHooks.setSnapActive(1);
    SelectToolHooks.snapPoint(kSnapOnPress, &snapped);
    SelectToolHooks.setSnapActive(0);
    const CoordPoint c1 = Control1(segment), c2 = Control2(segment);
    double t = BezierNearestParameter(snapped, start, c1, c2, end);
    if (!(t > 0.0 && t < 1.0)) t = 0.5;
    CoordPoint q[7];
    SplitBezier(t, start, c1, c2, end, q);
    uint16_t first[kCurveWords];
    MakeCurveToAtom(first, PackPoint(q[3].x, q[3].y), PackPoint(q[1].x, q[1].y), PackPoint(q[2].x, q[2].y),
                    BezierLevel(q[0], q[1], q[2], q[3]), newFlags);
    if (!InsertAtomsAt(object, container, segment, first, kCurveWords)) return 0;
    uint16_t* second = segment + kCurveWords;
    SetPoint(second, kCurveC1X, q[4]);
    SetPoint(second, kCurveC2X, q[5]);
    SetAtomWord(second, kCurveLevel, uint16_t(BezierLevel(q[3], q[4], q[5], q[6])));
    return 1;
  }
  const double d0 = Squared(reference, start), d1 = Squared(reference, end);
  if (d0 + d1 == 0) return 0;
  const double share = d0 / (d0 + d1);
  const CoordPoint p{RoundToShort(start.x + (double(end.x) - start.x) * share),
                     RoundToShort(start.y + (double(end.y) - start.y) * share)};
  uint16_t line[kPointWords];
  MakeLineToAtom(line, PackPoint(p.x, p.y), newFlags);
  return InsertAtomsAt(object, container, segment, line, kPointWords);
}

// ---- Commands --------------------------------------------------------------------------------

int16_t MakeSmoothPoint() { return RunOnSelectedObject(SmoothSelected, true); }

int16_t MakeCornerPoint(int16_t mode) {
  g_cornerMode = mode;
  return RunOnSelectedObject(CornerSelected, true);
}

int16_t SegmentToLine() { return RunOnSelectedObject(CurvesToLines); }
int16_t SegmentToCurve() { return RunOnSelectedObject(LinesToCurves); }

int16_t RemovePoint() { return RunOnSelectedObject(RemoveSelected); }

int16_t AddPointToSegment() {
  g_reference = LastPoint;
  return RunOnSelectedObject(SplitAtReference);
}

// Joining and snipping take the whole subpath apart; they are not built yet
// and refuse.
int16_t SnipPath() {
  MessageBeep(0);
  return 0;
}
int16_t JoinPaths() {
  MessageBeep(0);
  return 0;
}

// ---- Dialogs ---------------------------------------------------------------------------------

namespace {

struct DialogChoice {
  int control;
  int16_t (*run)();
};
int16_t CornerKeepingHandles() { return MakeCornerPoint(kCornerKeepHandles); }
constexpr DialogChoice kPointChoices[] = {{IDC_EDITPT_SMOOTH, MakeSmoothPoint}, {IDC_EDITPT_CORNER, CornerKeepingHandles},
                                          {IDC_EDITPT_REMOVE, RemovePoint},     {IDC_EDITPT_SNIP, SnipPath},
                                          {IDC_EDITPT_JOIN, JoinPaths}};
constexpr DialogChoice kSegmentChoices[] = {{IDC_EDITSEG_LINE, SegmentToLine},
                                            {IDC_EDITSEG_CURVE, SegmentToCurve},
                                            {IDC_EDITSEG_ADD_POINT, AddPointToSegment},
                                            {IDC_EDITSEG_SNIP, SnipPath}};

template <size_t N>
BOOL ChoiceDialog(HWND dialog, UINT message, WPARAM wParam, const DialogChoice (&choices)[N], int preset,
                  int16_t helpContext) {
  const int first = choices[0].control, last = choices[N - 1].control;
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      CheckRadioButton(dialog, first, last, preset);
      return TRUE;
    case WM_COMMAND: {
      const int id = int(wParam);
      for (const DialogChoice& c : choices)
        if (c.control == id) {
          CheckRadioButton(dialog, first, last, id);
          return TRUE;
        }
      switch (id) {
        case IDOK: {
          int16_t (*run)() = nullptr;
          for (const DialogChoice& c : choices)
            if (IsDlgButtonChecked(dialog, c.control)) run = c.run;
          EndDialog(dialog, 1);
          if (run) run();
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kHelpContext, helpContext); return TRUE;
      }
      return FALSE;
    }
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, helpContext);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int16_t RunDialog(UINT id, DLGPROC proc, HWND owner) {
  RegisterProgramDialogs();
  int result = DialogBox(AppInstance, MAKEINTRESOURCE(id), owner, proc);
  return int16_t(result < 0 ? 0 : result);
}

}  // namespace

BOOL EDITPTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return ChoiceDialog(dialog, message, wParam, kPointChoices, IDC_EDITPT_SMOOTH, kEditPointHelp);
}
BOOL EDITSEGDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return ChoiceDialog(dialog, message, wParam, kSegmentChoices, IDC_EDITSEG_ADD_POINT, kEditSegmentHelp);
}
int16_t RunEditPointDialog(HWND owner) { return RunDialog(IDD_EDIT_POINT, EDITPTDLG, owner); }
int16_t RunEditSegmentDialog(HWND owner) { return RunDialog(IDD_EDIT_SEGMENT, EDITSEGDLG, owner); }
