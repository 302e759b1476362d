// Point and segment editing: the commands of the Select Points tool's keys
// and of the Edit Point and Edit Segment dialogs. Each copies the one
// selected object into the atom buffer, edits it there in place and hands
// it to the editing engine as one step.
#include "tools/pointedit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/trace.h"
#include "base/viewtable.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/modify.h"
#include "model/select.h"
#include "render/views.h"
#include "tools/box.h"
#include "tools/feedback.h"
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
  for (uint16_t* c : ChildAtoms(object, kInstHeaderWords)) {
    const uint8_t type = AtomTypeByte(c);
    if ((type == AT_SUBPATH || type == AT_WARP) && AtomLength(c) >= kSubpathHeaderWords)
      if (fn(c)) return;
  }
}

// The point atoms of a container; stops at a bitmap (its frame is no
// subpath of points).
void ReadSubpath(uint16_t* container, Subpath* s) {
  s->container = container;
  s->count = 0;
  for (uint16_t* a : ChildAtoms(container, kSubpathHeaderWords)) {
    const uint8_t type = AtomTypeByte(a);
    if (type == AT_BITMAP) return;
    if (IsPointType(type) && AtomLength(a) >= (type == AT_CURVE_TO ? kCurveWords : kPointWords))
      s->points[s->count++] = a;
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
  if (i > 0) return AtomPoint(s.points[i - 1]);
  return s.count > 1 ? AtomPoint(s.points[s.count - 2]) : AtomPoint(s.points[0]);
}

void RecalcLevel(uint16_t* curve, CoordPoint start) {
  if (!IsCurve(curve)) return;
  SetAtomWord(curve, kCurveLevel, uint16_t(BezierLevel(start, Control1(curve), Control2(curve), AtomPoint(curve))));
}
// The start of the segment that ends at the atom.
CoordPoint StartOf(const Subpath& s, const uint16_t* segment) {
  for (int i = 1; i < s.count; ++i)
    if (s.points[i] == segment) return AtomPoint(s.points[i - 1]);
  return AtomPoint(s.points[0]);
}

// ---- Object editing --------------------------------------------------------------------

// The object's length, and its container's when the change lies inside
// one (a container of the object itself is passed as the object).
void GrowEnclosing(uint16_t* object, uint16_t* container, int words) {
  SetAtomLength(object, uint16_t(AtomLength(object) + words));
  if (container && container != object) SetAtomLength(container, uint16_t(AtomLength(container) + words));
}

uint16_t* BufferObject(uint16_t* buffer) { return buffer + 1; }

}  // namespace

int16_t InsertAtomsAt(uint16_t* object, uint16_t* container, uint16_t* position, const uint16_t* atoms,
                      uint16_t count) {
  const uint16_t length = AtomLength(object);
  if (uint32_t(length) + count > kMaxObjectWords) {
    MessageBoxById(IDS_CAP_EDIT_POINT, IDS_TOO_MANY_POINTS, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  uint16_t* end = object + length;
  std::memmove(position + count, position, size_t(end - position) * 2);
  std::memcpy(position, atoms, size_t(count) * 2);
  GrowEnclosing(object, container, count);
  return 1;
}

void RemoveAtomAt(uint16_t* object, uint16_t* container, uint16_t* atom) {
  const uint16_t n = AtomLength(atom);
  uint16_t* end = object + AtomLength(object);
  if (n < 2 || atom + n > end) return;
  GrowEnclosing(object, container, -int(n));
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

// What the buffer's edits leave: ER_CHANGED with the buffer's word count
// already set to the records it holds.
using BufferEdit = EditResult (*)(uint16_t* buffer);

// The frame every command runs in: at most maxObjects selected objects
// (with one, a path, or a text under a warp when textToo), copied into the
// buffer and edited there.
int16_t RunOnSelection(BufferEdit edit, int maxObjects) {
  WaitCursor wait;
  SelectionStats stats{};
  SelectionQuery s{};
  s.data = &stats;
  SelectObjects(SK_STATISTICS, &s);
  if (stats.selected < 1 || stats.selected > maxObjects) {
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
    if (SelectionCopyFits(buffer[0]) && buffer[0] > 1) result = edit(buffer);
    if (result == ER_EMPTIED) buffer[0] = 0;
  }
  if (result == ER_NOT_APPLICABLE) MessageBeep(0);
  if (result != ER_CHANGED && result != ER_EMPTIED) return 0;
  return IsStatusError(Commit()) ? 0 : 1;
}

ObjectEdit g_objectEdit = nullptr;
bool g_textToo = false;

EditResult EditFirstObject(uint16_t* buffer) {
  uint16_t* object = BufferObject(buffer);
  const uint8_t type = AtomTypeByte(object);
  if (type != AT_INST && !(g_textToo && type == AT_INSTTEXT && HoldsWarp(object))) return ER_NOT_APPLICABLE;
  EditResult result = g_objectEdit(object);
  if (result == ER_CHANGED) buffer[0] = uint16_t(AtomLength(object) + 1);
  return result;
}

int16_t RunOnSelectedObject(ObjectEdit edit, bool textToo = false) {
  g_objectEdit = edit;
  g_textToo = textToo;
  return RunOnSelection(EditFirstObject, 1);
}

// ---- Whole subpaths as nodes ----------------------------------------------------------------

struct PathNode {
  uint8_t type, flags;
  CoordPoint p, c1, c2;
};
using NodeList = std::vector<PathNode>;

constexpr uint8_t kNodeKeptFlags = uint8_t(AF_BUILT) | uint8_t(PF_SELECTED) | uint8_t(PF_CORNER);

NodeList NodesOf(uint16_t* container) {
  Subpath s;
  ReadSubpath(container, &s);
  NodeList out;
  for (int i = 0; i < s.count; ++i) {
    const uint16_t* a = s.points[i];
    PathNode n{AtomTypeByte(a), AtomFlagByte(a), AtomPoint(a), {}, {}};
    if (IsCurve(a)) {
      n.c1 = Control1(a);
      n.c2 = Control2(a);
    }
    out.push_back(n);
  }
  return out;
}

bool HoldsBitmapAtom(const uint16_t* container) {
  const uint16_t length = AtomLength(container);
  for (uint16_t at = kSubpathHeaderWords; at < length;) {
    const uint16_t n = AtomLength(container + at);
    if (n < 2) return false;
    if (AtomTypeByte(container + at) == AT_BITMAP) return true;
    at = uint16_t(at + n);
  }
  return false;
}

// The subpath run the other way: each curve keeps its controls on its own
// segment, the first becoming the second. Points keep their own marks.
NodeList Reversed(const NodeList& nodes, uint8_t startType) {
  NodeList out;
  if (nodes.empty()) return out;
  const size_t k = nodes.size() - 1;
  out.push_back(PathNode{startType, uint8_t(nodes[k].flags & kNodeKeptFlags), nodes[k].p, {}, {}});
  for (size_t i = k; i >= 1; --i) {
    const PathNode& seg = nodes[i];
    PathNode n{seg.type, uint8_t(nodes[i - 1].flags & kNodeKeptFlags), nodes[i - 1].p, seg.c2, seg.c1};
    out.push_back(n);
  }
  return out;
}

// The atoms of the nodes, written at dst; the words written.
uint16_t WriteNodes(const NodeList& nodes, uint16_t* dst) {
  uint16_t words = 0;
  CoordPoint previous{};
  for (const PathNode& n : nodes) {
    uint16_t* a = dst + words;
    const uint32_t p = PackPoint(n.p.x, n.p.y);
    switch (n.type) {
      case AT_START_POINT: words = uint16_t(words + MakeStartPointAtom(a, p, n.flags)); break;
      case AT_MOVE_TO: words = uint16_t(words + MakeMoveToAtom(a, p, n.flags)); break;
      case AT_LINE_TO: words = uint16_t(words + MakeLineToAtom(a, p, n.flags)); break;
      default:
        words = uint16_t(words + MakeCurveToAtom(a, p, PackPoint(n.c1.x, n.c1.y), PackPoint(n.c2.x, n.c2.y),
                                                 BezierLevel(previous, n.c1, n.c2, n.p), n.flags));
        break;
    }
    previous = n.p;
  }
  return words;
}

// A container built anew: the header and the other children of the given
// one, then the nodes.
std::vector<uint16_t> ContainerWith(const uint16_t* container, const NodeList& nodes) {
  std::vector<uint16_t> out(container, container + kSubpathHeaderWords);
  for (const uint16_t* a : ChildAtoms(container, kSubpathHeaderWords))
    if (!IsPointType(AtomTypeByte(a))) out.insert(out.end(), a, a + AtomLength(a));
  const size_t head = out.size();
  out.resize(head + nodes.size() * kCurveWords);
  out.resize(head + WriteNodes(nodes, out.data() + head));
  SetAtomLength(out.data(), uint16_t(out.size()));
  return out;
}

// Replaces the container inside the object; false (with the message) when
// the object would grow past its limit.
bool RewriteContainer(uint16_t* object, uint16_t* container, const NodeList& nodes) {
  const std::vector<uint16_t> fresh = ContainerWith(container, nodes);
  if (uint32_t(AtomLength(object)) - AtomLength(container) + fresh.size() > kMaxObjectWords) {
    MessageBoxById(IDS_CAP_EDIT_POINT, IDS_TOO_MANY_POINTS, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  RemoveAtomAt(object, object, container);
  return InsertAtomsAt(object, object, container, fresh.data(), uint16_t(fresh.size())) != 0;
}

bool NearEnough(CoordPoint a, CoordPoint b) {
  const int d = ToolPixels(3);
  return std::abs(a.x - b.x) <= d && std::abs(a.y - b.y) <= d;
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
  const CoordPoint p = AtomPoint(point);
  const CoordPoint before = PointBefore(s, i);
  const CoordPoint after = AtomPoint(out);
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
      const CoordPoint p = AtomPoint(point);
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
          start = AtomPoint(s.points[i - 1]);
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
  const CoordPoint end = AtomPoint(line);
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
          SetPoint(a, kPointX, AtomPoint(s.points[1]));
          RemoveAtomAt(object, c, s.points[1]);
        } else {
          RemoveAtomAt(object, c, a);
        }
      } else if (i == s.count - 1 && s.closed()) {
        // The closing point goes; the start moves to the point before it.
        SetPoint(s.points[0], kPointX, AtomPoint(s.points[i - 1]));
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
        start = AtomPoint(s.points[i - 1]);
        return true;
      }
    return false;
  });
  if (!segment) return 0;
  SetFlags(segment, 0, PF_SEGMENT_SELECTED);
  const CoordPoint end = AtomPoint(segment);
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

namespace {

// ---- Joining ----------------------------------------------------------------------------------

struct JoinEnd {
  int record;          // 0 or 1: the buffer's first or second object
  uint16_t offset;     // of its container within the record
  bool atEnd;          // the subpath's last point, else its start
};

// The records of the buffer, in order.
int RecordsOf(uint16_t* buffer, uint16_t* records[2]) {
  int n = 0;
  for (uint16_t at = 1; at < buffer[0] && n < 2;) {
    const uint16_t length = AtomLength(buffer + at);
    if (length < 2 || uint32_t(at) + length > buffer[0]) break;
    records[n++] = buffer + at;
    at = uint16_t(at + length);
  }
  return n;
}

// Exactly two selected points, each an end of an open subpath of points.
bool FindJoinEnds(uint16_t* records[2], int count, JoinEnd ends[2]) {
  int found = 0;
  for (int r = 0; r < count; ++r) {
    if (AtomTypeByte(records[r]) != AT_INST) return false;
    bool ok = true;
    ForEachSubpath(records[r], [&](uint16_t* c) {
      if (AtomTypeByte(c) != AT_SUBPATH) return false;
      NodeList nodes = NodesOf(c);
      for (size_t i = 0; i < nodes.size(); ++i) {
        if (!(nodes[i].flags & PF_SELECTED)) continue;
        const bool end = i + 1 == nodes.size();
        if (found == 2 || HoldsBitmapAtom(c) || nodes.size() < 2 || nodes[0].type != AT_START_POINT || (i != 0 && !end)) {
          ok = false;
          return true;
        }
        ends[found++] = JoinEnd{r, uint16_t(c - records[r]), end};
      }
      return false;
    });
    if (!ok) return false;
  }
  return found == 2;
}

void MarkCorner(PathNode& n) { n.flags = uint8_t(n.flags | PF_CORNER); }

EditResult CloseSubpath(uint16_t* object, uint16_t* container) {
  NodeList nodes = NodesOf(container);
  nodes[0].type = AT_MOVE_TO;
  MarkCorner(nodes.front());
  MarkCorner(nodes.back());
  if (NearEnough(nodes.back().p, nodes.front().p)) {
    nodes.back().p = nodes.front().p;
  } else {
    if (AtomLength(object) > kMaxObjectWords - kAddedAtomRoom) {
      MessageBoxById(IDS_CAP_EDIT_POINT, IDS_TOO_MANY_POINTS, nullptr, MB_OK | MB_ICONEXCLAMATION);
      return ER_REFUSED;
    }
    nodes.push_back(PathNode{AT_LINE_TO, uint8_t(uint8_t(AF_BUILT) | uint8_t(PF_CORNER)), nodes.front().p, {}, {}});
  }
  return RewriteContainer(object, container, nodes) ? ER_CHANGED : ER_REFUSED;
}

// The first subpath runs to its joined end, the second from its joined
// end; a gap between them becomes a straight segment, ends that meet merge.
NodeList Joined(NodeList a, bool aAtEnd, NodeList b, bool bAtEnd) {
  if (!aAtEnd) a = Reversed(a, AT_START_POINT);
  if (bAtEnd) b = Reversed(b, AT_START_POINT);
  MarkCorner(a.back());
  size_t from = 0;
  if (NearEnough(a.back().p, b.front().p)) {
    from = 1;
  } else {
    b.front().type = AT_LINE_TO;
    MarkCorner(b.front());
  }
  a.insert(a.end(), b.begin() + long(from), b.end());
  return a;
}

EditResult JoinInBuffer(uint16_t* buffer) {
  uint16_t* records[2] = {nullptr, nullptr};
  const int count = RecordsOf(buffer, records);
  JoinEnd ends[2];
  if (!FindJoinEnds(records, count, ends)) {
    Trace("Wrong set of conditions for join");
    return ER_NOT_APPLICABLE;
  }
  uint16_t* first = records[0];
  const bool sameContainer = ends[0].record == ends[1].record && ends[0].offset == ends[1].offset;
  if (sameContainer) {
    // Both ends of one subpath close it; a second object selected stays.
    if (count != 1) return ER_NOT_APPLICABLE;
    EditResult r = CloseSubpath(first, first + ends[0].offset);
    if (r == ER_CHANGED) buffer[0] = uint16_t(AtomLength(first) + 1);
    return r;
  }
  uint16_t* second = records[ends[1].record];
  uint16_t* secondContainer = second + ends[1].offset;
  const NodeList joined = Joined(NodesOf(first + ends[0].offset), ends[0].atEnd, NodesOf(secondContainer), ends[1].atEnd);
  // The second object's other subpaths join the first object, which then
  // stands for both.
  std::vector<uint16_t> rest;
  uint16_t firstOffset = ends[0].offset;
  if (second != first) {
    for (uint16_t at = kInstHeaderWords; at < AtomLength(second);) {
      const uint16_t n = AtomLength(second + at);
      if (n < 2) break;
      if (at != ends[1].offset) rest.insert(rest.end(), second + at, second + at + n);
      at = uint16_t(at + n);
    }
  } else {
    // The second subpath leaves the object; a container before the first
    // one moves it down by its length.
    const uint16_t removed = AtomLength(secondContainer);
    RemoveAtomAt(first, first, secondContainer);
    if (ends[1].offset < firstOffset) firstOffset = uint16_t(firstOffset - removed);
  }
  // Only the first object stays in the buffer.
  buffer[0] = uint16_t(AtomLength(first) + 1);
  if (!RewriteContainer(first, first + firstOffset, joined)) return ER_REFUSED;
  if (!rest.empty() &&
      !InsertAtomsAt(first, first, first + AtomLength(first), rest.data(), uint16_t(rest.size())))
    return ER_REFUSED;
  buffer[0] = uint16_t(AtomLength(first) + 1);
  return ER_CHANGED;
}

// ---- Snipping ---------------------------------------------------------------------------------

constexpr int kSnipBlockLocation = 6002;

// The first selected point: its container and index.
bool FirstSelectedNode(uint16_t* object, uint16_t** container, size_t* index) {
  bool found = false;
  ForEachSubpath(object, [&](uint16_t* c) {
    if (AtomTypeByte(c) != AT_SUBPATH || HoldsBitmapAtom(c)) return false;
    NodeList nodes = NodesOf(c);
    for (size_t i = 0; i < nodes.size() && !found; ++i)
      if (nodes[i].flags & PF_SELECTED) {
        *container = c;
        *index = i;
        found = true;
      }
    return found;
  });
  return found;
}

// A closed subpath opened at point i: it starts and ends there.
NodeList Opened(const NodeList& nodes, size_t i) {
  const size_t k = nodes.size() - 1;
  const bool implicitClose = nodes[k].p.x != nodes[0].p.x || nodes[k].p.y != nodes[0].p.y;
  if (i == k && !implicitClose) i = 0;
  NodeList out{PathNode{AT_START_POINT, uint8_t(nodes[i].flags | PF_CORNER), nodes[i].p, {}, {}}};
  for (size_t j = i + 1; j <= k; ++j) out.push_back(nodes[j]);
  if (implicitClose) out.push_back(PathNode{AT_LINE_TO, uint8_t(AF_BUILT), nodes[0].p, {}, {}});
  for (size_t j = 1; j <= i; ++j) out.push_back(nodes[j]);
  MarkCorner(out.back());
  return out;
}

EditResult SnipInBuffer(uint16_t* buffer) {
  uint16_t* object = BufferObject(buffer);
  if (AtomTypeByte(object) != AT_INST) return ER_NOT_APPLICABLE;
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, kAtomBufferBytes));
  if (!block.handle) {
    ErrorBox(IDS_CAP_EDIT_POINT, IDS_OUT_OF_MEMORY, nullptr, kSnipBlockLocation, MB_OK | MB_ICONEXCLAMATION);
    return ER_REFUSED;
  }
  SplitMarkedSegment(object, g_reference);
  uint16_t* container = nullptr;
  size_t i = 0;
  if (!FirstSelectedNode(object, &container, &i)) return ER_NOT_APPLICABLE;
  NodeList nodes = NodesOf(container);
  const size_t k = nodes.size() - 1;
  if (nodes.size() < 2) return ER_NOT_APPLICABLE;
  if (nodes[0].type == AT_MOVE_TO) {
    if (!RewriteContainer(object, container, Opened(nodes, i))) return ER_REFUSED;
    buffer[0] = uint16_t(AtomLength(object) + 1);
    return ER_CHANGED;
  }
  if (i == 0 || i == k) return ER_NOT_APPLICABLE;
  // An open subpath is cut in two: the part from the snip point on becomes
  // an object of its own behind the first.
  NodeList head(nodes.begin(), nodes.begin() + long(i) + 1), tail(nodes.begin() + long(i), nodes.end());
  MarkCorner(head.back());
  tail.front().type = AT_START_POINT;
  MarkCorner(tail.front());
  GlobalLockRef lock(block.handle);
  uint16_t* other = lock.As<uint16_t>();
  if (!other) return ER_REFUSED;
  std::copy(object, object + kInstHeaderWords, other);
  const std::vector<uint16_t> part = ContainerWith(container, tail);
  std::copy(part.begin(), part.end(), other + kInstHeaderWords);
  SetAtomLength(other, uint16_t(kInstHeaderWords + part.size()));
  if (!RewriteContainer(object, container, head)) return ER_REFUSED;
  const uint32_t total = 1u + AtomLength(object) + AtomLength(other);
  if (total > kBufferWords) {
    MessageBoxById(IDS_CAP_EDIT_POINT, IDS_TOO_MANY_POINTS, nullptr, MB_OK | MB_ICONEXCLAMATION);
    return ER_REFUSED;
  }
  std::copy(other, other + AtomLength(other), object + AtomLength(object));
  buffer[0] = uint16_t(total);
  return ER_CHANGED;
}

}  // namespace

int16_t SnipPath() {
  g_reference = LastPoint;
  return RunOnSelection(SnipInBuffer, 1);
}

int16_t JoinPaths() { return RunOnSelection(JoinInBuffer, 2); }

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

}  // namespace

BOOL EDITPTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return ChoiceDialog(dialog, message, wParam, kPointChoices, IDC_EDITPT_SMOOTH, kEditPointHelp);
}
BOOL EDITSEGDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return ChoiceDialog(dialog, message, wParam, kSegmentChoices, IDC_EDITSEG_ADD_POINT, kEditSegmentHelp);
}
int16_t RunEditPointDialog(HWND owner) { return RunToolDialog(IDD_EDIT_POINT, EDITPTDLG, owner); }
int16_t RunEditSegmentDialog(HWND owner) { return RunToolDialog(IDD_EDIT_SEGMENT, EDITSEGDLG, owner); }
