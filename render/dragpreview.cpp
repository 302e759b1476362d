// Drag previews: the dashed rectangle, the dotted XOR DC, drawing the
// working copy, and rewriting it from the drag's source block.
#include "render/dragpreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/atombuffer.h"
#include "base/globalblock.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/envelopeservices.h"
#include "model/geometry.h"
#include "model/bounds.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/transform.h"
#include "render/renderer.h"
#include "render/views.h"
#include "text/fonts.h"
#include "text/textobject.h"

int16_t PointDragMode = PDM_POINTS;
HGLOBAL DragRecordBlock;

namespace {

constexpr int kDashLength = 4;
constexpr int kDashPeriod = 8;
constexpr COLORREF kDashGrey = RGB(127, 127, 127);

// ---- Dashed rectangle -------------------------------------------------------------------

// Each edge returns the overshoot of its last period past the far corner,
// which the next edge starts with, so that the pattern turns the corner.
int TopEdge(HDC dc, int x1, int x2, int y) {
  int x = x1;
  for (; x < x2; x += kDashPeriod) {
    MoveTo(dc, x, y);
    LineTo(dc, std::min(x + kDashLength, x2), y);
  }
  return x - x2;
}

int RightEdge(HDC dc, int x, int y1, int y2, int overshoot) {
  if (overshoot > kDashLength) LineTo(dc, x, y1 + overshoot - kDashLength);
  int y = y1 + overshoot;
  for (; y < y2; y += kDashPeriod) {
    MoveTo(dc, x, y);
    LineTo(dc, x, std::min(y + kDashLength, y2));
  }
  return y - y2;
}

int BottomEdge(HDC dc, int x1, int x2, int y, int overshoot) {
  if (overshoot > kDashLength) LineTo(dc, x2 - overshoot + kDashLength, y);
  int x = x2 - overshoot;
  for (; x >= x1; x -= kDashPeriod) {
    MoveTo(dc, x, y);
    LineTo(dc, std::max(x - kDashLength, x1), y);
  }
  return x1 - x;
}

void LeftEdge(HDC dc, int x, int y1, int y2, int overshoot) {
  if (overshoot > kDashLength) LineTo(dc, x, y2 - overshoot + kDashLength);
  for (int y = y2 - overshoot; y >= y1; y -= kDashPeriod) {
    MoveTo(dc, x, y);
    LineTo(dc, x, std::max(y - kDashLength, y1));
  }
}

// ---- Walking the working copy -------------------------------------------------------------

// Words a block can hold, from its real size.
uint16_t BlockWords(HGLOBAL block) {
  DWORD bytes = GlobalSize(block);
  return uint16_t(std::min<DWORD>(bytes / 2, kAtomBufferBytes / 2));
}

// The same atom in the working copy and in the source.
struct AtomPair {
  uint16_t* copy;
  const uint16_t* source;
  AtomPair At(int offset) const { return AtomPair{copy + offset, source + offset}; }
  uint8_t Type() const { return AtomTypeByte(source); }
  uint8_t Flags() const { return AtomFlagByte(source); }
  uint16_t Length() const { return AtomLength(source); }
  explicit operator bool() const { return source != nullptr; }
};

// An atom of the two that agree in type and length and fit in room words.
bool Matches(AtomPair a, int room) {
  uint16_t length = a.Length();
  return length >= 2 && length <= room && AtomLength(a.copy) == length &&
         (AtomTypeByte(a.copy) & 0x7F) == (a.Type() & 0x7F);
}

bool IsPointType(uint8_t type) {
  return type == AT_START_POINT || type == AT_MOVE_TO || type == AT_LINE_TO || type == AT_CURVE_TO;
}
bool IsStartType(uint8_t type) { return type == AT_START_POINT || type == AT_MOVE_TO; }

CoordPoint SourcePoint(AtomPair a, int xIndex) {
  return CoordPoint{AtomShort(a.source, xIndex), AtomShort(a.source, xIndex + 1)};
}
CoordPoint CopyPoint(AtomPair a, int xIndex) {
  return CoordPoint{AtomShort(a.copy, xIndex), AtomShort(a.copy, xIndex + 1)};
}
void SetCopyPoint(AtomPair a, int xIndex, CoordPoint p) {
  SetAtomWord(a.copy, xIndex, uint16_t(p.x));
  SetAtomWord(a.copy, xIndex + 1, uint16_t(p.y));
}

// A real offset from a point as a coordinate, cut toward zero and kept in
// the 16-bit range instead of wrapping.
Coord Truncated(double base, double offset) {
  double v = std::trunc(base) + std::trunc(offset);
  return Coord(std::clamp(v, -32767.0, 32767.0));
}

struct DragContext {
  int16_t dx, dy;
  CoordPoint click;
  int tolerance;
  int16_t modifiers;
  int16_t frameDrag;  // FrameDragCode
  bool open;          // the object is open for point editing
};

bool NearClick(const DragContext& d, CoordPoint p) {
  return std::abs(p.x - d.click.x) <= d.tolerance && std::abs(p.y - d.click.y) <= d.tolerance;
}

// Writes source + offset for the pair at xIndex when the move keeps it on
// the usable area; true when it did.
bool MovePair(const DragContext& d, AtomPair a, int xIndex) {
  CoordPoint s = SourcePoint(a, xIndex);
  if (MoveLeavesPage(s.x, s.y, d.dx, d.dy)) return false;
  SetCopyPoint(a, xIndex, CoordPoint{Coord(s.x + d.dx), Coord(s.y + d.dy)});
  return true;
}

void SetCopyWord(AtomPair a, int index, int value) { SetAtomWord(a.copy, index, uint16_t(int16_t(value))); }

// ---- Bitmap frames -----------------------------------------------------------------------

constexpr int kFrameX0 = kBitmapPlacement, kFrameX1 = kBitmapPlacement + 1;
constexpr int kFrameY0 = kBitmapPlacement + 2, kFrameY1 = kBitmapPlacement + 3;
constexpr int kImageDx = kBitmapPlacement + 4, kImageDy = kBitmapPlacement + 5;

struct BitmapFrame {
  int x0, x1, y0, y1, imageDx, imageDy;
};

BitmapFrame SourceFrame(AtomPair a) {
  const uint16_t* s = a.source;
  return BitmapFrame{AtomShort(s, kFrameX0), AtomShort(s, kFrameX1), AtomShort(s, kFrameY0),
                     AtomShort(s, kFrameY1), AtomShort(s, kImageDx),  AtomShort(s, kImageDy)};
}

// The eight frame handles in the order they are tried: the point tested,
// the page test's point and offset mask, and what the drag changes.
struct FrameHandle {
  int px, py;          // tested point
  int tx, ty;          // page-test point
  bool useDx, useDy;   // page-test offset
  int x0, x1, y0, y1;  // multipliers of dx (x) or dy (y) added to each edge
  int imageDx, imageDy;
};

void WriteFrame(AtomPair a, const BitmapFrame& f) {
  SetCopyWord(a, kFrameX0, f.x0);
  SetCopyWord(a, kFrameX1, f.x1);
  SetCopyWord(a, kFrameY0, f.y0);
  SetCopyWord(a, kFrameY1, f.y1);
  SetCopyWord(a, kImageDx, f.imageDx);
  SetCopyWord(a, kImageDy, f.imageDy);
}

// True when a handle was near the click (whether or not it could move).
bool DragFrameHandle(const DragContext& d, AtomPair a, const BitmapFrame& s) {
  const int midX = s.x0 / 2 + s.x1 / 2, midY = s.y0 / 2 + s.y1 / 2;
  const FrameHandle handles[] = {
      {s.x0, s.y1, s.x0, s.y1, true, true, 1, 0, 0, 1, -1, -1},  // top-left
      {s.x1, s.y1, s.x1, s.y1, true, true, 0, 1, 0, 1, 0, -1},   // top-right
      {s.x1, s.y0, s.x1, s.y0, true, true, 0, 1, 1, 0, 0, 0},    // bottom-right
      {s.x0, s.y0, s.x0, s.y0, true, true, 1, 0, 1, 0, -1, 0},   // bottom-left
      {midX, s.y1, 0, s.y1, false, true, 0, 0, 0, 1, 0, -1},     // top middle
      {midX, s.y0, 0, s.y0, false, true, 0, 0, 1, 0, 0, 0},      // bottom middle
      {s.x1, midY, s.x1, 0, true, false, 0, 1, 0, 0, 0, 0},      // right middle
      {s.x0, midY, s.x0, 0, true, false, 1, 0, 0, 0, -1, 0},     // left middle
  };
  for (const FrameHandle& h : handles) {
    if (!NearClick(d, CoordPoint{Coord(h.px), Coord(h.py)})) continue;
    if (MoveLeavesPage(Coord(h.tx), Coord(h.ty), h.useDx ? d.dx : 0, h.useDy ? d.dy : 0)) return true;
    BitmapFrame f = s;
    f.x0 += h.x0 * d.dx;
    f.x1 += h.x1 * d.dx;
    f.y0 += h.y0 * d.dy;
    f.y1 += h.y1 * d.dy;
    // Moving the left or top edge moves the image the other way, so that
    // it stays where it is while the frame crops it.
    f.imageDx += h.imageDx * d.dx;
    f.imageDy += h.imageDy * d.dy;
    WriteFrame(a, f);
    return true;
  }
  return false;
}

void MoveBitmap(const DragContext& d, AtomPair a) {
  if (a.Length() < kBitmapWords) return;
  const bool shown = a.Flags() & PF_SELECTED;
  if (d.open && !shown) return;
  const BitmapFrame s = SourceFrame(a);
  const bool reframes = d.frameDrag == FD_SLIDE_IMAGE;
  if (reframes && shown && DragFrameHandle(d, a, s)) return;
  const int t = d.tolerance, cx = d.click.x, cy = d.click.y;
  BitmapFrame f = s;
  if (reframes && s.x0 + t < cx && cx < s.x1 - t && s.y0 + t < cy && cy < s.y1 - t) {
    // A drag begun inside the frame slides the image within it, never
    // further than the frame's own size.
    const int w = s.x1 - s.x0 + 1, h = s.y1 - s.y0 + 1;
    const int nx = s.imageDx + d.dx, ny = s.imageDy + d.dy;
    if (nx < -w || nx > w || ny < -h || ny > h) return;
    f.imageDx = nx;
    f.imageDy = ny;
  } else {
    if (MoveLeavesPage(Coord(s.x1), Coord(s.y1), d.dx, d.dy) || MoveLeavesPage(Coord(s.x0), Coord(s.y0), d.dx, d.dy))
      return;
    f.x0 += d.dx;
    f.x1 += d.dx;
    f.y0 += d.dy;
    f.y1 += d.dy;
  }
  WriteFrame(a, f);
}

// ---- Path containers ---------------------------------------------------------------------

// What a container's handle drag took: the curve (its offset in the
// container) and which of its handles, with the dragged handle's vector.
struct TakenHandle {
  int curve = -1;
  int handle = 0;  // 1 the first control point, 2 the second
  double hx = 0, hy = 0;
};

void RecalcLevel(AtomPair curve, CoordPoint previousEnd) {
  short level = BezierLevel(previousEnd, CopyPoint(curve, kCurveC1X), CopyPoint(curve, kCurveC2X),
                            CopyPoint(curve, kCurveEndX));
  SetAtomWord(curve.copy, kCurveLevel, uint16_t(level));
}

// The handle from an anchor, scaled by 1 + k where k is 4/3 of the drag's
// projection on the handle over its squared length (1 for a zero handle).
CoordPoint BentHandle(const DragContext& d, CoordPoint anchor, CoordPoint handle) {
  const double ux = double(handle.x) - anchor.x, uy = double(handle.y) - anchor.y;
  double length2 = ux * ux + uy * uy;
  if (length2 == 0) length2 = 1.0;
  const double k = 4.0 / 3.0 * (d.dx * ux + d.dy * uy) / length2;
  return CoordPoint{Truncated(anchor.x, (1 + k) * ux), Truncated(anchor.y, (1 + k) * uy)};
}

void TakeHandle(const DragContext& d, AtomPair curve, int offset, CoordPoint previousEnd, TakenHandle* taken) {
  const uint8_t f = curve.Flags();
  if (!(f & (PF_CONTROL1_ACTIVE | PF_CONTROL2_ACTIVE)) || taken->curve >= 0) return;
  if ((f & PF_CONTROL1_ACTIVE) && NearClick(d, SourcePoint(curve, kCurveC1X))) {
    MovePair(d, curve, kCurveC1X);
    CoordPoint c1 = CopyPoint(curve, kCurveC1X);
    *taken = TakenHandle{offset, 1, double(c1.x) - previousEnd.x, double(c1.y) - previousEnd.y};
  } else if ((f & PF_CONTROL2_ACTIVE) && NearClick(d, SourcePoint(curve, kCurveC2X))) {
    MovePair(d, curve, kCurveC2X);
    CoordPoint c2 = CopyPoint(curve, kCurveC2X), end = SourcePoint(curve, kCurveEndX);
    *taken = TakenHandle{offset, 2, double(c2.x) - end.x, double(c2.y) - end.y};
  }
}

// A curve of an open object moves only with one of these.
constexpr uint8_t kCurveMovingBits = PF_SELECTED | PF_SEGMENT_SELECTED | PF_CONTROL2_ACTIVE | PF_CONTROL1_ACTIVE;

void MoveCurve(const DragContext& d, AtomPair curve, AtomPair previous) {
  const uint8_t f = curve.Flags();
  if (!d.open) {
    MovePair(d, curve, kCurveC2X);
    MovePair(d, curve, kCurveC1X);
    MovePair(d, curve, kCurveEndX);
    return;
  }
  if (!(f & kCurveMovingBits)) return;
  if (f & PF_SELECTED) {
    MovePair(d, curve, kCurveC2X);
    MovePair(d, curve, kCurveEndX);
  }
  if ((f & PF_SEGMENT_SELECTED) && previous) {
    // A dragged segment bends: each handle grows or shrinks along itself
    // by how far the drag goes its way.
    const CoordPoint start = SourcePoint(previous, kPointX), end = SourcePoint(curve, kCurveEndX);
    SetCopyPoint(curve, kCurveC1X, BentHandle(d, start, SourcePoint(curve, kCurveC1X)));
    SetCopyPoint(curve, kCurveC2X, BentHandle(d, end, SourcePoint(curve, kCurveC2X)));
    RecalcLevel(curve, CopyPoint(previous, kPointX));
  }
  if (previous && (previous.Flags() & PF_SELECTED)) MovePair(d, curve, kCurveC1X);
}

// The children of a container, each with the point child before it and the
// start of its subpath.
struct ChildWalk {
  AtomPair container;
  int offset = kSubpathHeaderWords;
  int previous = -1;
  int start = -1;
};

// The next child (its offset) or -1; the walk stops at a child that does
// not fit the container or differs between copy and source.
int NextChild(const AtomPair& container, int offset) {
  int length = container.Length();
  if (offset >= length) return -1;
  return Matches(container.At(offset), length - offset) ? offset : -1;
}

void MoveChildren(const DragContext& d, AtomPair container, TakenHandle* taken) {
  int previous = -1;
  for (int at = NextChild(container, kSubpathHeaderWords); at >= 0;
       at = NextChild(container, at + container.At(at).Length())) {
    AtomPair child = container.At(at);
    AtomPair before = previous >= 0 ? container.At(previous) : AtomPair{};
    const uint8_t type = child.Type();
    switch (type) {
      case AT_START_POINT:
      case AT_MOVE_TO:
      case AT_LINE_TO:
        if (child.Length() >= kPointWords && (!d.open || (child.Flags() & PF_SELECTED)) && PointDragMode != PDM_HANDLE)
          MovePair(d, child, kPointX);
        break;
      case AT_CURVE_TO:
        if (child.Length() < kCurveWords) break;
        if (PointDragMode == PDM_HANDLE) {
          if (before) TakeHandle(d, child, at, SourcePoint(before, kPointX), taken);
        } else {
          MoveCurve(d, child, before);
        }
        break;
      case AT_BITMAP: MoveBitmap(d, container.At(at)); break;
      default: break;
    }
    if (IsPointType(type)) previous = at;
  }
}

// The last point child of the subpath that starts at start.
int LastPointOfSubpath(const AtomPair& container, int start) {
  int last = start;
  for (int at = NextChild(container, start + container.At(start).Length()); at >= 0;
       at = NextChild(container, at + container.At(at).Length())) {
    uint8_t type = container.At(at).Type();
    if (IsStartType(type)) break;
    if (IsPointType(type)) last = at;
  }
  return last;
}

// The point child after at, or -1 (a new subpath's start counts).
int NextPointChild(const AtomPair& container, int at) {
  for (int n = NextChild(container, at + container.At(at).Length()); n >= 0;
       n = NextChild(container, n + container.At(n).Length()))
    if (IsPointType(container.At(n).Type())) return n;
  return -1;
}

// The handle opposite the dragged one at a smooth joint: with Ctrl its
// mirror image, else turned opposite with its own length kept.
CoordPoint OppositeHandle(const DragContext& d, const TakenHandle& taken, CoordPoint joint, CoordPoint own) {
  if (d.modifiers & kKeyCtrlBit) return CoordPoint{Truncated(joint.x, -taken.hx), Truncated(joint.y, -taken.hy)};
  const double ownLength = std::hypot(double(own.x) - joint.x, double(own.y) - joint.y);
  const double dragged = std::hypot(taken.hx, taken.hy);
  if (dragged <= 0) return own;
  const double scale = ownLength / dragged;
  return CoordPoint{Truncated(joint.x, -taken.hx * scale), Truncated(joint.y, -taken.hy * scale)};
}

bool LacksCorner(AtomPair a) { return !(a.Flags() & PF_CORNER); }

void TurnOppositeHandles(const DragContext& d, AtomPair container, const TakenHandle& taken) {
  if (taken.curve < 0) return;
  int previous = -1, start = -1;
  for (int at = NextChild(container, kSubpathHeaderWords); at >= 0;
       at = NextChild(container, at + container.At(at).Length())) {
    AtomPair k = container.At(at);
    const uint8_t type = k.Type();
    if (IsStartType(type)) start = at;
    if (type == AT_CURVE_TO && k.Length() >= kCurveWords && previous >= 0) {
      const bool closed = start >= 0 && container.At(start).Type() == AT_MOVE_TO;
      // First control point: the joint with the curve before it, which
      // for a closed subpath's first curve is its last one.
      int j = previous;
      if (j == start && closed) j = LastPointOfSubpath(container, start);
      AtomPair joint = container.At(j);
      if ((k.Flags() & PF_CONTROL1_ACTIVE) && j == taken.curve && taken.handle == 2 && LacksCorner(joint)) {
        CoordPoint p = SourcePoint(joint, kPointX);
        SetCopyPoint(k, kCurveC1X, OppositeHandle(d, taken, p, SourcePoint(k, kCurveC1X)));
        RecalcLevel(k, CopyPoint(container.At(previous), kPointX));
      }
      // Second control point: the joint with the curve after it, which
      // for a closed subpath's last curve is its first one.
      int next = NextPointChild(container, at);
      bool last = next < 0 || IsStartType(container.At(next).Type());
      bool followedByTaken = next == taken.curve ||
                             (last && closed && NextPointChild(container, start) == taken.curve);
      if ((k.Flags() & PF_CONTROL2_ACTIVE) && followedByTaken && taken.handle == 1 && LacksCorner(k)) {
        CoordPoint e = SourcePoint(k, kCurveEndX);
        SetCopyPoint(k, kCurveC2X, OppositeHandle(d, taken, e, SourcePoint(k, kCurveC2X)));
        RecalcLevel(k, CopyPoint(container.At(previous), kPointX));
      }
    }
    if (IsPointType(type)) previous = at;
  }
}

void RecalcPerspective(AtomPair container) {
  WarpRequest rq{};
  rq.data = container.copy;
  EnvelopeServices.warpCommand(WC_RECALC_PERSPECTIVE, &rq);
}

bool IsContainer(uint8_t type) { return type == AT_SUBPATH || type == AT_WARP || type == AT_PERSPECTIVE; }
bool IsEnvelope(uint8_t type) { return type == AT_WARP || type == AT_PERSPECTIVE; }

void MovePathObject(const DragContext& d, AtomPair object) {
  const int length = object.Length();
  for (int at = kInstHeaderWords; at < length;) {
    AtomPair atom = object.At(at);
    if (!Matches(atom, length - at)) return;
    const uint8_t type = atom.Type();
    if (IsContainer(type) && atom.Length() >= kSubpathHeaderWords) {
      TakenHandle taken;
      MoveChildren(d, atom, &taken);
      if (type == AT_PERSPECTIVE) RecalcPerspective(atom);
      if (PointDragMode == PDM_HANDLE && d.open) TurnOppositeHandles(d, atom, taken);
      // Behind an envelope the subpaths follow its points.
      if (IsEnvelope(type)) return;
    }
    at += atom.Length();
  }
}

// Characters of a text line; the number moved.
int MoveCharacters(const DragContext& d, AtomPair line) {
  int moved = 0;
  const int length = line.Length();
  for (int at = kTextLineHeaderWords; at < length;) {
    AtomPair c = line.At(at);
    if (!Matches(c, length - at)) break;
    if (c.Type() == AT_TEXT_CHAR && c.Length() >= kTextCharWords && (!d.open || (c.Flags() & PF_SELECTED)) &&
        PointDragMode == PDM_POINTS && MovePair(d, c, kCharX))
      ++moved;
    at += c.Length();
  }
  return moved;
}

void MoveTextObject(const DragContext& d, AtomPair object) {
  int moved = 0;
  const int length = object.Length();
  for (int at = kInstHeaderWords; at < length;) {
    AtomPair atom = object.At(at);
    if (!Matches(atom, length - at)) break;
    const uint8_t type = atom.Type();
    if (IsEnvelope(type)) {
      // A text under an envelope moves by the envelope's points.
      MovePathObject(d, object);
      return;
    }
    if (type == AT_TEXT_LINE && atom.Length() >= kTextLineHeaderWords) moved += MoveCharacters(d, atom);
    at += atom.Length();
  }
  if (moved) RecalcTextInkBounds(object.copy);
}

void MoveLinkFrame(const DragContext& d, AtomPair frame) {
  if (frame.Length() < kLinkFrameWords || (frame.Flags() & AF_OPEN)) return;
  const uint16_t* s = frame.source;
  const Coord xmin = AtomShort(s, kFrameBox), xmax = AtomShort(s, kFrameBox + 1);
  const Coord ymin = AtomShort(s, kFrameBox + 2), ymax = AtomShort(s, kFrameBox + 3);
  if (MoveLeavesPage(xmin, ymin, d.dx, d.dy) || MoveLeavesPage(xmax, ymax, d.dx, d.dy)) return;
  SetCopyWord(frame, kFrameBox, xmin + d.dx);
  SetCopyWord(frame, kFrameBox + 1, xmax + d.dx);
  SetCopyWord(frame, kFrameBox + 2, ymin + d.dy);
  SetCopyWord(frame, kFrameBox + 3, ymax + d.dy);
}

bool IsPathOrTextRecord(const uint16_t* r) {
  uint8_t type = AtomTypeByte(r);
  return type == AT_INST || type == AT_INSTTEXT;
}

}  // namespace

// ---- Figures --------------------------------------------------------------------------

void DrawDashedRect(HDC dc, short x1, short y1, short x2, short y2) {
  if (!dc) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  HPEN pen = CreatePen(PS_SOLID, 0, kDashGrey);
  HGDIOBJ old = pen ? SelectObject(dc, pen) : HGDIOBJ();
  int o = TopEdge(dc, x1, x2, y1);
  o = RightEdge(dc, x2, y1, y2, o);
  o = BottomEdge(dc, x1, x2, y2, o);
  LeftEdge(dc, x1, y1, y2, o);
  if (old) SelectObject(dc, old);
  if (pen) DeleteObject(pen);
}

int16_t DrawDashedBox(HDC dc, uint32_t corner1, uint32_t corner2) {
  if (!dc || !IsViewSlotIndex(CurrentViewSlot)) return 1;
  const Coord ax = PointX(corner1), ay = PointY(corner1), bx = PointX(corner2), by = PointY(corner2);
  const int flat = ax == bx || ay == by ? 1 : 0;
  const SelectedMapping mapping = MappingOfView(CurrentViewSlot);
  const POINT a = mapping.Map(ax, ay), b = mapping.Map(bx, by);
  DrawDashedRect(dc, short(std::min(a.x, b.x) - flat), short(std::min(a.y, b.y) - flat),
                 short(std::max(a.x, b.x) + flat), short(std::max(a.y, b.y) + flat));
  return 1;
}

HDC GetXorDCDotted() {
  HDC dc = GetXorDC();
  if (dc && FramePens.dottedGrey) SelectObject(dc, FramePens.dottedGrey);
  return dc;
}

void DrawWorkBlockObjects(short rop2) {
  GlobalLockRef lock(AtomBuffer);
  const uint16_t* buffer = lock.As<uint16_t>();
  if (!buffer) return;
  const uint16_t words = AtomWord(buffer, 0);
  if (!SelectionCopyFits(words) || words > BlockWords(AtomBuffer)) return;
  for (const uint16_t* record : AtomsBetween(buffer + 1, buffer + words)) {
    if (!IsPathOrTextRecord(record)) continue;
    RenderRequest rq{};
    rq.viewSlot = CurrentViewSlot;
    rq.rop = rop2;
    rq.records = record;
    rq.count = 1;
    RenderViewsAsOutline(RM_RECORDS, &rq);
  }
}

// ---- Moving the working copy ----------------------------------------------------------

int16_t MoveLeavesPage(short x, short y, short dx, short dy) {
  const int32_t s = int32_t(x) + dx, t = int32_t(y) + dy;
  const int32_t highX = int32_t(CurrentPrintSettings.pageWidth) - kEditFarEdgeMargin;
  const int32_t highY = int32_t(CurrentPrintSettings.pageHeight) - kEditFarEdgeMargin;
  return s < kEditPasteboardLow || s > highX || t < kEditPasteboardLow || t > highY ? 1 : 0;
}

void MoveSelectedPoints(short dx, short dy, short clickX, short clickY, HGLOBAL source, short modifiers,
                        short frameDrag) {
  if (!source) return;
  GlobalLockRef copyLock(AtomBuffer), sourceLock(source);
  uint16_t* copy = copyLock.As<uint16_t>();
  const uint16_t* src = sourceLock.As<uint16_t>();
  if (!copy || !src) return;
  const uint16_t copyWords = AtomWord(copy, 0);
  if (!SelectionCopyFits(copyWords)) return;
  const uint16_t words = AtomWord(src, 0);
  if (words > BlockWords(source) || words > BlockWords(AtomBuffer)) return;

  DragContext d{};
  d.dx = dx;
  d.dy = dy;
  d.click = CoordPoint{clickX, clickY};
  d.tolerance = DeviceToPageLength(CurrentViewSlot, MovementThreshold);
  d.modifiers = modifiers;
  d.frameDrag = frameDrag;
  const AtomPair block{copy, src};
  for (int at = 1; at < words;) {
    AtomPair record = block.At(at);
    if (!Matches(record, words - at)) return;
    d.open = record.Flags() & AF_OPEN;
    switch (record.Type()) {
      case AT_INSTTEXT: MoveTextObject(d, record); break;
      case AT_INST: MovePathObject(d, record); break;
      case AT_LINK_FRAME: MoveLinkFrame(d, record); break;
      default: break;
    }
    at += record.Length();
  }
}

// ---- Handing the moved records to the editing engine ---------------------------------

namespace {

bool BitmapMovedWhole(const uint16_t* moved, const uint16_t* original, int dx, int dy) {
  auto movedBy = [&](int index, int d) { return AtomShort(moved, index) == Coord(AtomShort(original, index) + d); };
  return movedBy(kFrameX0, dx) && movedBy(kFrameX1, dx) && movedBy(kFrameY0, dy) && movedBy(kFrameY1, dy) &&
         movedBy(kImageDx, 0) && movedBy(kImageDy, 0);
}

// True when every bitmap of the original path object lies in moved at its
// frame moved by (dx, dy) with its image offset kept. Records that are not
// the same object atom for atom count as moved whole.
bool BitmapsMovedWhole(const uint16_t* moved, const uint16_t* original, int dx, int dy) {
  const uint16_t length = AtomLength(original);
  if (AtomLength(moved) != length || (AtomTypeByte(original) & 0x7F) != AT_INST) return true;
  for (const uint16_t* atom : ChildAtoms(original, kInstHeaderWords)) {
    if (!IsContainer(AtomTypeByte(atom))) continue;
    for (const uint16_t* child : ChildAtoms(atom, kSubpathHeaderWords))
      if (AtomTypeByte(child) == AT_BITMAP && AtomLength(child) >= kBitmapWords &&
          !BitmapMovedWhole(moved + (child - original), child, dx, dy))
        return false;
  }
  return true;
}

// The object as it was, for an object the block has no record for.
void KeepOldVersion(uint16_t* buffer, const uint16_t* oldVersion) {
  const uint16_t length = oldVersion ? AtomLength(oldVersion) : 0;
  if (length < kInstHeaderWords || uint32_t(length) + 1 > kAtomBufferBytes / 2) return;
  std::memcpy(buffer + 1, oldVersion, size_t(length) * 2);
  SetAtomTypeByte(buffer + 1, uint8_t(AtomTypeByte(buffer + 1) & 0x7F));
  SetAtomWord(buffer, 0, uint16_t(length + 1));
}

}  // namespace

uint16_t PopDragRecordCallback(const uint16_t* oldVersion, ModifyRequest*) {
  GlobalLockRef bufferLock(AtomBuffer), blockLock(DragRecordBlock);
  uint16_t* buffer = bufferLock.As<uint16_t>();
  uint16_t* block = blockLock.As<uint16_t>();
  if (!buffer) return 0;
  SetAtomWord(buffer, 0, 0);
  uint16_t words = block ? AtomWord(block, 0) : 0;
  if (words < 1 || words > BlockWords(DragRecordBlock)) words = 1;
  // Records the engine does not visit (link frames) are passed over, so
  // that each object gets its own record even when they were copied too; a
  // broken record before the next path or text empties the block.
  const uint16_t* next = nullptr;
  if (block)
    for (const uint16_t* record : AtomsBetween(block + 1, block + words))
      if (IsPathOrTextRecord(record)) {
        next = record;
        break;
      }
  if (!next) {
    words = 1;
  } else if (const uint16_t skipped = uint16_t(next - (block + 1))) {
    std::memmove(block + 1, next, size_t(words - 1 - skipped) * 2);
    words = uint16_t(words - skipped);
  }
  const uint16_t n = words > 1 ? AtomLength(block + 1) : 0;
  if (block) SetAtomWord(block, 0, words);
  if (words <= 1) {
    KeepOldVersion(buffer, oldVersion);
    return 0;
  }
  std::memcpy(buffer + 1, block + 1, size_t(n) * 2);
  SetAtomWord(buffer, 0, uint16_t(n + 1));
  std::memmove(block + 1, block + 1 + n, size_t(words - 1 - n) * 2);
  SetAtomWord(block, 0, uint16_t(words - n));
  return 0;
}

uint16_t PopReframedRecordCallback(const uint16_t* oldVersion, ModifyRequest* request) {
  PopDragRecordCallback(oldVersion, request);
  if (!oldVersion || !request) return 0;
  GlobalLockRef bufferLock(AtomBuffer);
  uint16_t* buffer = bufferLock.As<uint16_t>();
  if (!buffer) return 0;
  const int dx = request->centreX, dy = request->centreY;
  if (AtomWord(buffer, 0) > 1 && !BitmapsMovedWhole(buffer + 1, oldVersion, dx, dy)) return 0;
  uint16_t* object = CopyOldVersionForEdit(oldVersion, buffer);
  if (!object) return 0;
  SetupMove(Coord(dx), Coord(dy));
  Box before = kEmptyBox, after = kEmptyBox;
  TransformObject(TK_MOVE, object, &before, &after, 0);
  SetAtomWord(buffer, 0, uint16_t(AtomLength(object) + 1));
  return 0;
}

bool DragReframesBitmaps(HGLOBAL source, short dx, short dy) {
  if (!source) return false;
  GlobalLockRef copyLock(AtomBuffer), sourceLock(source);
  const uint16_t* copy = copyLock.As<uint16_t>();
  const uint16_t* src = sourceLock.As<uint16_t>();
  if (!copy || !src || !SelectionCopyFits(AtomWord(copy, 0))) return false;
  const uint16_t words = AtomWord(src, 0);
  if (words > BlockWords(source) || words > BlockWords(AtomBuffer)) return false;
  for (const uint16_t* record : AtomsBetween(src + 1, src + words))
    if (AtomTypeByte(record) == AT_INST && !BitmapsMovedWhole(copy + (record - src), record, dx, dy)) return true;
  return false;
}

uint16_t CommitWorkingCopy(HGLOBAL block, ModifyRequest* request) {
  {
    GlobalLockRef bufferLock(AtomBuffer), blockLock(block);
    const uint16_t* buffer = bufferLock.As<uint16_t>();
    uint16_t* target = blockLock.As<uint16_t>();
    if (!buffer || !target || !SelectionCopyFits(buffer[0]) || buffer[0] > BlockWords(block)) return 0;
    std::copy(buffer, buffer + buffer[0], target);
  }
  DragRecordBlock = block;
  uint16_t st = Modify(MK_EDIT, request);
  DragRecordBlock = HGLOBAL();
  return st;
}
