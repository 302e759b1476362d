// The selection manager's dispatcher, its program state and the helpers of
// every kind, with the kinds that only change bits of whole objects:
// deselect (0, 22), lock (9), unlock (20), switch mode (23), the marks
// (27 to 29) and the type of the first selected object (30).
#include "model/select.h"

#include <algorithm>

#include "base/atombuffer.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "model/envelopeservices.h"
#include "model/selectwalk.h"
#include "model/viewservices.h"

// The two state flags tell the rest of the program what is selected: ObjectsSelected for objects
// selected whole, PointsSelected for objects open to point editing. The walks in this file store 0
// or 1 in them, so they are not counts; the number of objects goes to the query's count.
uint16_t ObjectsSelected = 0;
uint16_t PointsSelected = 0;
ColorRecord SelectByColorRecord{};
int16_t SelectedBitmapCount = 0;
int16_t SelectedWarpCount = 0;
int16_t SelectedPerspectiveCount = 0;

namespace {

// The marks and handles of one object, drawn with exclusive or in every
// drawing view (or only the symbol or pattern window when that is active).
void RenderObjectMarks(const uint16_t* object) {
  // With R2_NOTXORPEN, drawing the same marks a second time restores the pixels beneath. Callers
  // therefore draw once with the old flags to erase and once with the new flags to show.
  RenderRequest rq{};
  rq.rop = R2_NOTXORPEN;
  rq.records = object;
  rq.count = 1;
  ViewServices.renderAllViews(RM_MARKS, &rq);
}
// The empty functions fill table entries that have no default action, so callers can use the table
// without testing for null.
void NoMenus() {}
void NoInvalidate(const Box*, int16_t) {}
// The hit tests of warped objects are the effects', through the envelope
// service table.
uint16_t WarpedTextHit(const uint16_t* text, Coord x, Coord y) {
  // The envelope table is read at the time of the call, so an entry replaced later takes effect
  // without touching SelectServices.
  return EnvelopeServices.pointInWarpedText(text, x, y);
}
uint16_t WarpedTextNear(const uint16_t* text, Coord x, Coord y, int16_t tolerance) {
  return EnvelopeServices.pointNearWarpedText(text, x, y, tolerance);
}
uint16_t WarpedPathNear(const uint16_t* path, Coord x, Coord y, int16_t tolerance) {
  return EnvelopeServices.pointNearWarpedPath(path, x, y, tolerance);
}

constexpr SelectServiceTable kServiceDefaults{RenderObjectMarks, NoMenus,        NoInvalidate,
                                              WarpedTextHit,     WarpedTextNear, WarpedPathNear};

// Caption of the store errors met during a walk.
constexpr UINT kMemoryManagerCaption = 3001;

}  // namespace

SelectServiceTable SelectServices = kServiceDefaults;
void ResetSelectServices() { SelectServices = kServiceDefaults; }

namespace selectwalk {

void ReportWalkError(uint16_t status, int location) {
  ReportFileStatus(kMemoryManagerCaption, nullptr, location, MB_ICONEXCLAMATION, status);
}

// The callback returns true for the first container whatever its type, which ends the iteration
// there. An object therefore counts as enveloped when its first container is an envelope, and null
// means it is not.
uint16_t* EnvelopeOf(uint16_t* object) {
  uint16_t* found = nullptr;
  ForEachContainer(object, [&](uint16_t* c) {
    if (IsEnvelope(AtomTypeByte(c))) found = c;
    return true;
  });
  return found;
}

// Widens the result in place: a box from 10 to 50 joined with one from 30 to 80 becomes 10 to 80.
// Empty boxes are skipped so that an object without extent cannot shift the result. The array is
// indexed by the kSel constants, with y max and y min kept apart.
void AddBox(int16_t* box, const Box& b) {
  if (BoxIsEmpty(b)) return;
  box[kSelXMin] = std::min(box[kSelXMin], b.xmin);
  box[kSelYMax] = std::max(box[kSelYMax], b.ymax);
  box[kSelXMax] = std::max(box[kSelXMax], b.xmax);
  box[kSelYMin] = std::min(box[kSelYMin], b.ymin);
}

// A frame has its box in its own record at kFrameBox, so its containers are not walked. Other
// objects add the box of each container in turn.
void AddContainerBoxes(Walk& w, uint16_t* object) {
  if (IsFrame(object)) {
    AddToResult(w, AtomBox(object, kFrameBox));
    return;
  }
  ForEachContainer(object, [&](uint16_t* c) {
    AddToResult(w, ContainerBox(c));
    return false;
  });
}

// Marks of whole objects obey the user's preference, but an object in point mode is drawn
// regardless. Since the flags decide this at each call, a change of flags needs one call before it
// and one after.
void RedrawMarks(const uint16_t* object) {
  if (FramePreferences.selectionMarks || (Flags(object) & kOpen)) SelectServices.renderAllViews(object);
}

// The envelope's own box stands for the whole object when there is one; otherwise the container
// boxes are united first, so that one area is invalidated instead of several. An object whose
// boxes are all empty invalidates nothing.
void InvalidateObject(uint16_t* object) {
  Box area = kEmptyBox;
  if (uint16_t* envelope = EnvelopeOf(object)) {
    area = ContainerBox(envelope);
  } else {
    ForEachContainer(object, [&](uint16_t* c) {
      Box b = ContainerBox(c);
      UnionBox(&area, &b);
      return false;
    });
  }
  if (!BoxIsEmpty(area)) SelectServices.invalidateBox(&area, HandleHalfSize);
}

// Bitmaps inside a path are treated like points because they carry a selection bit of their own,
// which SwitchMode sets. Objects other than paths are left untouched.
void ClearPointBits(uint16_t* object, uint8_t mask) {
  if (!IsPath(object)) return;
  ForEachContainer(object, [&](uint16_t* c) {
    ForEachChild(c, [&](uint16_t* a) {
      uint8_t type = AtomTypeByte(a);
      if (IsPointAtom(type) || type == AT_BITMAP) MaskBits(a, mask);
      return false;
    });
    return false;
  });
}

// The order matters: the marks are erased while the flags still describe them, then the object and
// point bits go, then the new state is drawn. Returns false, with nothing drawn or changed, when
// the object was not selected.
bool DeselectObject(uint16_t* object) {
  if (!(Flags(object) & kEither)) return false;
  RedrawMarks(object);
  ClearBits(object, kEither);
  ClearPointBits(object, kPointClear);
  RedrawMarks(object);
  return true;
}

// Dropping kOpen before setting kWhole leaves the object in one mode, even if it was in point mode
// before.
void SelectWhole(uint16_t* object) {
  RedrawMarks(object);
  ClearBits(object, kOpen);
  SetBits(object, kWhole);
  RedrawMarks(object);
}

// The symbol and pattern windows walk a list of their own, so their selections leave the flags as
// they are here.
void ClearStateFlags(Walk& w) {
  if (w.special) return;
  ObjectsSelected = 0;
  PointsSelected = 0;
}

// Builds the map for the envelope's type and then activates it with the same request, so the build
// has to come first. A null envelope leaves the map inactive, which lets callers use Begin, Map
// and End on plain objects too.
void EnvelopeMap::Begin(uint16_t* envelope) {
  if (!envelope) return;
  WarpRequest rq{0, envelope, {}};
  EnvelopeServices.warpCommand(AtomTypeByte(envelope) == AT_WARP ? WC_BUILD_WARP : WC_BUILD_PERSPECTIVE, &rq);
  EnvelopeServices.warpCommand(WC_ACTIVATE, &rq);
  active = true;
}

// The pop undoes the activation in Begin. Clearing active makes a repeated End harmless, where a
// second pop would remove a map this object did not activate.
void EnvelopeMap::End() {
  if (!active) return;
  WarpRequest none{0, nullptr, {}};
  EnvelopeServices.warpCommand(WC_POP, &none);
  active = false;
}

// The command overwrites the coordinates in xy, hence the copy of the point. Without an active
// envelope the point comes back unchanged.
CoordPoint EnvelopeMap::Map(CoordPoint p) const {
  if (!active) return p;
  int16_t xy[2] = {p.x, p.y};
  WarpRequest rq{1, xy, {}};
  EnvelopeServices.warpCommand(WC_MAP_POINTS, &rq);
  return CoordPoint{xy[0], xy[1]};
}

}  // namespace selectwalk

using namespace selectwalk;

namespace {

// ---- Kinds 0 and 22: deselect ------------------------------------------------------------

// Deselects one record; counts it and adds its boxes when it was selected.
void DeselectRecord(Walk& w, uint16_t* r) {
  // Frames lose their selection bits silently: they are neither counted nor added to the result
  // box, and no marks are drawn.
  if (IsFrame(r)) {
    ClearBits(r, kEither);
    return;
  }
  if (!IsObject(r) || !(Flags(r) & kEither)) return;
  DeselectObject(r);
  ++w.q->count;
  AddContainerBoxes(w, r);
  if (IsPath(r)) InvalidateObject(r);
}

void UpdateAllViewWindows() {
  for (const ViewSlot& v : ViewSlots)
    if (v.inUse && v.window) ViewWindows.updateWindow(v.window);
}

uint16_t DeselectAll(Walk& w) {
  ClearStateFlags(w);
  uint16_t st = WalkRange(w, 5204, 5205, [&](uint16_t* r, int16_t) {
    DeselectRecord(w, r);
    return false;
  });
  // For this kind the marks field serves as a switch: nonzero repaints the windows at once instead
  // of leaving that to the normal paint cycle.
  if (w.q->marks) UpdateAllViewWindows();
  return st;
}

// Every layer, hidden and locked ones included; only the records of
// firstList..lastList are deselected. The state flags then tell what remains
// selected elsewhere.
uint16_t DeselectLists(Walk& w) {
  int16_t first = w.q->firstList, last = w.q->lastList;
  ClearStateFlags(w);
  uint16_t st = WalkRange(w, 5204, 5205, [&](uint16_t* r, int16_t list) {
    if (list >= first && list <= last) {
      DeselectRecord(w, r);
    } else if (IsObject(r)) {
      // Both flags were cleared before the walk, so they can only be raised here. Deselecting
      // lists 3 to 5 while list 7 holds an object in point mode ends with PointsSelected at 1.
      if (Flags(r) & kWhole) ObjectsSelected = 1;
      if (Flags(r) & kOpen) PointsSelected = 1;
    }
    return false;
  });
  UpdateAllViewWindows();
  return st;
}

// ---- Kind 9: lock ------------------------------------------------------------------------

uint16_t Lock(Walk& w) {
  // Objects are deselected before the lock bit is set, so their marks are erased under the flags
  // they were drawn with.
  uint16_t st = WalkRange(w, 5243, 5244, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || !(Flags(r) & kEither)) return false;
    DeselectObject(r);
    SetBits(r, AF_LOCKED);
    ++w.q->count;
    AddContainerBoxes(w, r);
    return false;
  });
  ObjectsSelected = PointsSelected = 0;
  return st;
}

// ---- Kind 20: unlock ---------------------------------------------------------------------

uint16_t Unlock(Walk& w) {
  ClearStateFlags(w);
  return WalkRange(w, 5202, 5203, [&](uint16_t* r, int16_t) {
    if (IsFrame(r)) {
      ClearBits(r, 0x31);
      return false;
    }
    if (!IsObject(r) || !(Flags(r) & 0x31)) return false;
    RedrawMarks(r);
    if (Flags(r) & AF_LOCKED) {
      // A locked object trades its lock for a whole selection in one store. The other branch
      // deselects what was selected before, so that afterwards the selection consists of the
      // objects just unlocked.
      SetAtomFlagByte(r, uint8_t((Flags(r) & ~0x31) | kWhole));
      ObjectsSelected = 1;
    } else {
      ClearBits(r, kEither);
    }
    ClearPointBits(r, kPointClear);
    RedrawMarks(r);
    ++w.q->count;
    AddContainerBoxes(w, r);
    return false;
  });
}

// ---- Kind 23: switch between whole objects and point editing -----------------------------

uint16_t SwitchMode(Walk& w) {
  // The program flags trade places just as each object's bits do below; if the walk then finds
  // nothing selected, both are cleared at the end.
  std::swap(ObjectsSelected, PointsSelected);
  uint16_t st = WalkRange(w, 5208, 5209, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || !(Flags(r) & kEither)) return false;
    // Marks are redrawn here whatever the preference: the point marks of an
    // object leaving point mode must go.
    SelectServices.renderAllViews(r);
    uint16_t* envelope = EnvelopeOf(r);
    if (IsPath(r) || envelope) {
      uint8_t f = Flags(r);
      // Both new bits are derived from the saved byte f. Changing them one after the other in the
      // record would lose the first value: whole becomes open, open becomes whole, and the
      // remaining bits pass through.
      uint8_t swapped = uint8_t((f & ~kEither) | ((f & kWhole) ? kOpen : 0) | ((f & kOpen) ? kWhole : 0));
      SetAtomFlagByte(r, swapped);
    } else if (Flags(r) & kOpen) {
      // An object that is neither a path nor enveloped keeps its own mode; if it was open, the
      // selection of its characters is dropped.
      ForEachContainer(r, [&](uint16_t* c) {
        ForEachChild(c, [&](uint16_t* a) {
          if (AtomTypeByte(a) == AT_TEXT_CHAR) ClearBits(a, kWhole);
          return false;
        });
        return false;
      });
    }
    if (IsPath(r)) {
      if (Flags(r) & kOpen) {
        // ClearPointBits also covers bitmaps, so PF_SELECTED must be set after it or it could be
        // wiped again.
        ClearPointBits(r, kPointClearMarks);
        ForEachContainer(r, [&](uint16_t* c) {
          ForEachChild(c, [&](uint16_t* a) {
            if (AtomTypeByte(a) == AT_BITMAP) SetBits(a, PF_SELECTED);
            return false;
          });
          return false;
        });
      } else {
        ClearPointBits(r, kPointClear);
      }
    }
    if (envelope) InvalidateObject(r);
    SelectServices.renderAllViews(r);
    ++w.q->count;
    AddContainerBoxes(w, r);
    return false;
  });
  if (w.q->count == 0) ObjectsSelected = PointsSelected = 0;
  UpdateAllViewWindows();
  return st;
}

// ---- Kinds 27 to 29: marks ---------------------------------------------------------------

uint8_t QueryMarks(const Walk& w) { return uint8_t(w.q->marks & kSelectMarkBits); }

uint16_t SetMarks(Walk& w) {
  uint8_t marks = QueryMarks(w);
  bool keep = w.q->options & SO_KEEP_SELECTION;
  uint16_t st = WalkRange(w, 5233, 5234, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || !(Flags(r) & kEither)) return false;
    // With SO_EXACT_MARKS the given marks replace the object's old ones; without it they are
    // added. An object with mark A given mark B ends with B alone in the first case and with both
    // in the second.
    if (w.q->options & SO_EXACT_MARKS) ClearBits(r, kSelectMarkBits);
    SetBits(r, marks);
    ++w.q->count;
    AddContainerBoxes(w, r);
    if (!keep) DeselectObject(r);
    return false;
  });
  if (!keep) ObjectsSelected = 0;
  return st;
}

uint16_t SelectByMarks(Walk& w) {
  uint8_t marks = QueryMarks(w);
  bool exact = w.q->options & SO_EXACT_MARKS;
  bool keep = w.q->options & SO_KEEP_SELECTION;
  if (!w.q->extend) ClearStateFlags(w);
  uint16_t st = WalkRange(w, 5235, 5236, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || (Flags(r) & AF_LOCKED)) return false;
    uint8_t has = Flags(r) & kSelectMarkBits;
    // An exact query compares the whole set, so marks of 0 finds the unmarked objects. Otherwise
    // one shared mark is enough, and marks of 0 finds nothing.
    bool match = exact ? has == marks : (has & marks) != 0;
    if (match) {
      RedrawMarks(r);
      ClearBits(r, kOpen);
      SetBits(r, kWhole);
      // In this kind SO_KEEP_SELECTION decides about the marks: without it the queried marks are
      // used up by the selection, and a second identical query would no longer find them.
      if (!keep) ClearBits(r, marks);
      RedrawMarks(r);
      ++w.q->count;
      AddContainerBoxes(w, r);
      ObjectsSelected = 1;
    } else if (!w.q->extend) {
      // Without extend, the matches replace the old selection, so objects that do not match lose
      // theirs during the same walk.
      DeselectObject(r);
    }
    return false;
  });
  return st;
}

// Locked objects are included, unlike in SelectByMarks. The selection is not touched, so nothing
// is redrawn and no box is reported.
uint16_t ClearMarks(Walk& w) {
  uint8_t marks = QueryMarks(w);
  return WalkRange(w, 5237, 5238, [&](uint16_t* r, int16_t) {
    if (IsObject(r) && (Flags(r) & marks)) {
      ClearBits(r, marks);
      ++w.q->count;
    }
    return false;
  });
}

// ---- Kind 30: type and fill kind of the first selected object ----------------------------

uint16_t FirstType(Walk& w) {
  auto* out = static_cast<FirstSelectedType*>(w.q->data);
  if (!out) return 0;
  // These values stand when nothing is selected, so the caller sees AT_LINK_FRAME as the type.
  // FK_NONE also remains for objects other than paths and for paths without a fill atom.
  out->type = AT_LINK_FRAME;
  out->fillKind = FK_NONE;
  return WalkRange(w, 5247, 5248, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || !(Flags(r) & kEither)) return false;
    out->type = AtomTypeByte(r);
    if (!IsPath(r)) return true;
    // Lengths count words, as the pointer arithmetic needs; the search runs from behind the
    // instance header to the end of the record.
    if (const uint16_t* fill = FindFillAtom(r + kInstHeaderWords, r + AtomLength(r))) out->fillKind = AtomFlagByte(fill);
    return true;
  });
}

// ---- Dispatcher ----------------------------------------------------------------------------

// The kinds that leave the selection as it is and so leave the menus alone.
bool IsQuery(int16_t kind) {
  switch (kind) {
    case SK_FIND_OPEN_ENDS: case SK_HIT_TEST: case SK_COPY_SELECTION: case SK_FIND_POINT:
    case SK_STATISTICS: case SK_FIND_BITMAP: case SK_BOUNDS: case SK_NOTHING_24:
      return true;
  }
  return false;
}

// Duplicate starts again from the grid after a new selection.
bool ResetsDuplicateOffset(int16_t kind) {
  switch (kind) {
    case SK_MARQUEE: case SK_SELECT_ALL: case SK_CLICK_FIRST: case SK_POINTS_CLICK_FIRST:
    case SK_POINTS_MARQUEE: case SK_CLICK_TOP: case SK_POINTS_CLICK_TOP: case SK_BY_COLOUR:
    case SK_SWITCH_MODE: case SK_MARQUEE_GROWN:
      return true;
  }
  return false;
}

// A kind without a case, such as SK_NOTHING_24, walks nothing and returns 0, which the caller
// cannot tell from success.
uint16_t RunKind(Walk& w) {
  switch (w.kind) {
    case SK_DESELECT_ALL: return DeselectAll(w);
    case SK_MARQUEE: return Marquee(w, false);
    case SK_SELECT_ALL: return SelectAll(w);
    case SK_CLICK_FIRST: return Click(w, false);
    case SK_POINTS_CLICK_FIRST: return PointsClick(w, false);
    case SK_FIND_OPEN_ENDS: return FindPoint(w, true);
    case SK_HIT_TEST: return HitTest(w);
    case SK_COPY_SELECTION: return CopySelection(w);
    case SK_POINTS_MARQUEE: return PointsMarquee(w);
    case SK_LOCK: return Lock(w);
    case SK_FIND_POINT: return FindPoint(w, false);
    case SK_TEXT_FOR_EDITING: return TextForEditing(w);
    case SK_STATISTICS: return Statistics(w);
    case SK_FIND_BITMAP: return FindBitmap(w);
    case SK_CLICK_TOP: return Click(w, true);
    case SK_POINTS_CLICK_TOP: return PointsClick(w, true);
    case SK_BY_COLOUR: return SelectByColour(w);
    case SK_UNLOCK: return Unlock(w);
    case SK_BOUNDS: return Bounds(w);
    case SK_DESELECT_LISTS: return DeselectLists(w);
    case SK_SWITCH_MODE: return SwitchMode(w);
    case SK_LINK_FRAME: return FindLinkFrame(w);
    case SK_MARQUEE_GROWN: return Marquee(w, true);
    case SK_SET_MARKS: return SetMarks(w);
    case SK_SELECT_BY_MARKS: return SelectByMarks(w);
    case SK_CLEAR_MARKS: return ClearMarks(w);
    case SK_FIRST_TYPE: return FirstType(w);
  }
  return 0;
}

// Lists 1 to 251 without locked and hidden layers; the symbol or the pattern
// window walks its own list alone.
void SetWalkRange(Walk& w) {
  w.firstList = LIST_FIRST_LAYER;
  w.lastList = LIST_LINK_FRAMES;
  w.filter = LF_SKIP_HIDDEN_LOCKED;
  // Views 6 and 7 are the symbol and pattern windows. Setting special also keeps ClearStateFlags
  // from resetting the program flags.
  if (w.view == 6 || w.view == 7) {
    w.firstList = w.lastList = w.view == 6 ? LIST_SYMBOLS : LIST_PATTERN;
    w.special = true;
  }
  // The switch comes after the view test, so SK_LINK_FRAME searches its own list even in those
  // windows.
  switch (w.kind) {
    case SK_BOUNDS: w.filter = LF_SKIP_HIDDEN; break;
    case SK_DESELECT_LISTS: w.filter = LF_ALL; break;
    case SK_LINK_FRAME: w.firstList = w.lastList = LIST_LINK_FRAMES; break;
    case SK_SELECT_ALL:
      // A query naming one list, such as 5 and 5, selects on that layer even if it is hidden or
      // locked. Zeros or a wider range fall back to the normal walk.
      if (w.q->firstList == w.q->lastList && w.q->firstList > 0) {
        w.firstList = w.lastList = w.q->firstList;
        w.filter = LF_ALL;
      }
      break;
  }
}

}  // namespace

uint16_t SelectObjects(int16_t kind, SelectionQuery* query) {
  if (!query || !AtomBuffer) return 0;
  auto* buffer = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  if (!buffer) return 0;

  Walk w{};
  w.kind = kind;
  w.q = query;
  w.buffer = buffer;
  // The outputs are cleared before any walk, so a search that finds nothing leaves zeros and an
  // empty box instead of the previous answer. The input fields are left alone.
  query->count = 0;
  SetEmpty(query->box);
  query->handle = query->segment = query->hit = query->selectedPoint = query->curve = 0;
  w.view = CurrentViewSlot;
  w.preview = IsViewSlotIndex(w.view) && ViewSlots[w.view].viewKind == kViewPreview;
  w.pointsTool = CurrentToolId == kToolSelectPoints;
  // The tolerances are given in device units and converted for the current view, so that clicking
  // feels equally precise at each zoom.
  w.pick = ViewServices.deviceToPageLength(w.view, PickTolerance);
  w.snap = ViewServices.deviceToPageLength(w.view, MovementThreshold);
  // Needs the view and the query, so it has to follow their assignment.
  SetWalkRange(w);

  uint16_t st = 0;
  if (w.rq.cursor) {
    st = RunKind(w);
    // The cursor is closed before the menus are updated and the buffer is unlocked, while the
    // buffer stays locked as long as record pointers are in use.
    w.cursor.Close();
  } else {
    st = LS_BAD_CURSOR;
    ReportWalkError(st, 5204);
  }
  if (ResetsDuplicateOffset(kind)) SetDuplicateOffset(Coord(GridSpacing[0]), Coord(GridSpacing[1]));
  if (!IsQuery(kind)) SelectServices.updateEditMenus();
  GlobalUnlock(AtomBuffer);
  return st;
}
