// Shared by the selection manager's sources: the state of one SelectObjects
// call, the walk over the store, the walk over an object's containers and
// children, and the small operations on flag bits and boxes that every kind
// uses. Not for use outside the selection manager.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/coord.h"
#include "base/status.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/geometry.h"
#include "model/liststore.h"
#include "model/select.h"
#include "model/upcalls.h"

namespace selectwalk {

// One call of SelectObjects.
struct Walk {
  int16_t kind;
  SelectionQuery* q;
  uint16_t* buffer;        // the locked atom buffer
  StoreCursor cursor;      // the call's cursor, opened with the walk
  ListRequest& rq = cursor.rq;
  int16_t firstList;       // the walk range and its layer filter
  int16_t lastList;
  uint16_t filter;
  short view;              // the active view slot (-1 when none)
  bool preview;            // the active view is a Preview view
  bool special;            // the active view is the symbol or pattern window
  bool pointsTool;         // the Select Points tool is current
  int16_t pick;            // pick tolerance in drawing units
  int16_t snap;            // snap tolerance in drawing units
};

// Reports a store error met during a walk (caption "Memory manager").
void ReportWalkError(uint16_t status, int location);

// Visits the records of lists first..last that pass the filter, in drawing
// order; visit(record, list) returns true to stop the walk early (status 0).
// A walk that runs to its end gives 1; a store error is reported with the
// location of the step that met it and returned.
template <typename Visit>
uint16_t WalkLists(Walk& w, int16_t first, int16_t last, uint16_t filter, int locFirst, int locNext, Visit visit) {
  w.rq.firstList = first;
  w.rq.lastList = last;
  w.rq.filter = filter;
  uint16_t st = ListMgr(LM_FIRST, &w.rq);
  int location = locFirst;
  while (st == LS_OK) {
    if (visit(w.rq.atom, w.rq.currentList)) return st;
    st = ListMgr(LM_NEXT, &w.rq);
    location = locNext;
  }
  if (IsStatusError(st)) ReportWalkError(st, location);
  return st;
}
template <typename Visit>
uint16_t WalkRange(Walk& w, int locFirst, int locNext, Visit visit) {
  return WalkLists(w, w.firstList, w.lastList, w.filter, locFirst, locNext, visit);
}

// ---- Records -------------------------------------------------------------------------

inline bool IsPath(const uint16_t* r) { return AtomTypeByte(r) == AT_INST; }
inline bool IsText(const uint16_t* r) { return AtomTypeByte(r) == AT_INSTTEXT; }
inline bool IsFrame(const uint16_t* r) { return AtomTypeByte(r) == AT_LINK_FRAME && AtomLength(r) >= kLinkFrameWords; }
// A current path or text object whose lengths nest: the only records whose
// insides the kinds read or change.
inline bool IsObject(const uint16_t* r) { return (IsPath(r) || IsText(r)) && ObjectIsWellFormed(r); }

inline uint8_t Flags(const uint16_t* a) { return AtomFlagByte(a); }
inline void SetBits(uint16_t* a, uint8_t bits) { SetAtomFlagByte(a, uint8_t(AtomFlagByte(a) | bits)); }
inline void ClearBits(uint16_t* a, uint8_t bits) { SetAtomFlagByte(a, uint8_t(AtomFlagByte(a) & ~bits)); }
// Keeps only the bits of mask (the clearing masks 0xD8, 0xD9, 0xDC, 0xFB).
inline void MaskBits(uint16_t* a, uint8_t mask) { SetAtomFlagByte(a, uint8_t(AtomFlagByte(a) & mask)); }

constexpr uint8_t kWhole = AF_SELECTED;     // 0x20
constexpr uint8_t kOpen = AF_OPEN;          // 0x10
constexpr uint8_t kEither = 0x30;
constexpr uint8_t kPointClear = 0xD8;       // clears 0x20, 0x04, 0x02, 0x01
constexpr uint8_t kPointClearMarks = 0xD9;  // clears 0x26
constexpr uint8_t kPointClearSegment = 0xDC;  // clears 0x23
constexpr uint8_t kPointClearControl1 = 0xFB; // clears 0x04

inline bool IsEnvelope(uint8_t type) { return type == AT_WARP || type == AT_PERSPECTIVE || type == AT_TEXT_PERSPECTIVE; }
inline bool IsContainer(uint8_t type) { return type == AT_SUBPATH || type == AT_TEXT_LINE || IsEnvelope(type); }
inline bool IsPointAtom(uint8_t type) {
  return type == AT_START_POINT || type == AT_MOVE_TO || type == AT_LINE_TO || type == AT_CURVE_TO;
}
inline bool IsStart(uint8_t type) { return type == AT_START_POINT || type == AT_MOVE_TO; }

// The stored box of a container (subpath, envelope or text line).
inline Box ContainerBox(const uint16_t* c) {
  return AtomBox(c, AtomTypeByte(c) == AT_TEXT_LINE ? kLineBox : kSubpathBox);
}
// The point lies within the tolerance of (x, y) in x and in y.
inline bool Near(CoordPoint p, Coord x, Coord y, int tolerance) {
  return std::abs(p.x - x) <= tolerance && std::abs(p.y - y) <= tolerance;
}
// The placed rectangle of a bitmap atom (its words are x, x, y, y in any order).
inline Box BitmapRect(const uint16_t* a) {
  Coord x1 = AtomShort(a, kBitmapPlacement), x2 = AtomShort(a, kBitmapPlacement + 1);
  Coord y1 = AtomShort(a, kBitmapPlacement + 2), y2 = AtomShort(a, kBitmapPlacement + 3);
  return Box{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
}
inline bool Holds(const Box& b, Coord x, Coord y, int grow) {
  return x >= b.xmin - grow && x <= b.xmax + grow && y >= b.ymin - grow && y <= b.ymax + grow;
}

// Calls f(container) for each container of a well-formed object, in order;
// f returns true to stop.
template <typename F>
void ForEachContainer(uint16_t* object, F f) {
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords))
    if (IsContainer(AtomTypeByte(a)) && f(a)) return;
}
// Calls f(child) for each child of a container, in order; f returns true to stop.
template <typename F>
void ForEachChild(uint16_t* container, F f) {
  for (uint16_t* a : ChildAtoms(container, ContainerHeaderWords(AtomTypeByte(container))))
    if (f(a)) return;
}
// The object's envelope when its first container is one, else null.
uint16_t* EnvelopeOf(uint16_t* object);

// ---- Results --------------------------------------------------------------------------

// Grows a box of the service's order (xmin, ymax, xmax, ymin) by a box.
void AddBox(int16_t* box, const Box& b);
inline void AddToResult(Walk& w, const Box& b) { AddBox(w.q->box, b); }
void AddContainerBoxes(Walk& w, uint16_t* object);
inline void SetEmpty(int16_t* box) {
  box[kSelXMin] = kSelectionLimit;
  box[kSelYMax] = -kSelectionLimit;
  box[kSelXMax] = -kSelectionLimit;
  box[kSelYMin] = kSelectionLimit;
}

// ---- Marks on screen -----------------------------------------------------------------

// Erases an object's selection marks before its bits change and draws them
// after: the two exclusive-or redraws that bracket every change. With the
// "Selection marks" preference off only objects open for point editing are
// redrawn.
void RedrawMarks(const uint16_t* object);
// Invalidates the area of an object in every view: the union of its
// container boxes, or its envelope's box.
void InvalidateObject(uint16_t* object);

// Clears every point atom of a path object with the mask; returns whether a
// bit changed.
void ClearPointBits(uint16_t* object, uint8_t mask);
// An object loses 0x30 (marks redrawn around it) and its point bits; returns
// true when it had either selection bit.
bool DeselectObject(uint16_t* object);
// Sets a whole object selected (0x10 cleared), marks redrawn around it.
void SelectWhole(uint16_t* object);
// The shared steps of the kinds that replace the selection: clear both state
// flags (not in the symbol and pattern windows).
void ClearStateFlags(Walk& w);

// ---- Hit tests ----------------------------------------------------------------------

// The point mapped through the envelope of the object in hand (nothing when
// the object has none).
struct EnvelopeMap {
  bool active = false;
  void Begin(uint16_t* envelope);
  void End();
  CoordPoint Map(CoordPoint p) const;
};

// True when (x, y) hits the outline of one of the object's subpaths or its
// text within the pick tolerance, as a click tests it (kinds 3 and 17).
bool ClickHitsObject(Walk& w, uint16_t* object, Coord x, Coord y);

// ---- Kinds in the other sources ---------------------------------------------------------

uint16_t Marquee(Walk& w, bool grown);
uint16_t Click(Walk& w, bool topmost);
uint16_t HitTest(Walk& w);
uint16_t TextForEditing(Walk& w);
uint16_t SelectAll(Walk& w);
uint16_t PointsClick(Walk& w, bool topmost);
uint16_t FindPoint(Walk& w, bool openEndsOnly);
uint16_t PointsMarquee(Walk& w);
uint16_t CopySelection(Walk& w);
uint16_t Statistics(Walk& w);
uint16_t FindBitmap(Walk& w);
uint16_t SelectByColour(Walk& w);
uint16_t Bounds(Walk& w);
uint16_t FindLinkFrame(Walk& w);

}  // namespace selectwalk
