// Guidelines: the two guide lists of the drawing, the commands that change
// them and the drawing of guides in the views. A guide is drawn as a line
// across the whole page and pasteboard; removing one invalidates the
// one-pixel strip it covered in every open view, so the next paint restores
// what lay under it.
#include "model/layers.h"

#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "model/viewservices.h"

GuideList VerticalGuides;
GuideList HorizontalGuides;
// Three lists serve three projection views, each list in two of them: 0 holds the verticals of
// front and top, 1 the horizontals of front and right, 2 the verticals of right and the
// horizontals of top. The guide commands below leave them alone.
GuideList ProjectionGuides[3];

namespace {

// The pasteboard starts 20 inches left of and below the page origin, and
// the page's far edges lie 4 inches short of the page extent.
constexpr Coord kPasteboardStart = -23040;
constexpr Coord kFarEdgeInset = 4608;
constexpr int kGuideLocation = 4301, kAllViewsDcLocation = 2402, kViewDcLocation = 2403;


// The views as the frame keeps them, mapped by the view mapping.
bool SlotInUse(int16_t slot) { return IsViewSlotIndex(slot) && ViewSlots[slot].inUse; }
int16_t SlotKind(int16_t slot) { return IsViewSlotIndex(slot) ? ViewSlots[slot].viewKind : kViewOutline; }
HDC SlotDC(int16_t slot) { return SlotInUse(slot) ? ViewWindows.getDC(ViewSlots[slot].window) : HDC(0); }
void ReleaseSlotDC(int16_t slot, HDC dc) {
  if (IsViewSlotIndex(slot) && dc) ViewWindows.releaseDC(ViewSlots[slot].window, dc);
}
// The slot last passed to SetupSlot. MappedPoint takes no slot and reads this one, so the mapping
// has to be set up for a view before its points are converted; otherwise they are mapped for
// another view.
int16_t mappedSlot = 0;
void SetupSlot(int16_t slot) {
  mappedSlot = slot;
  ViewServices.setupViewTransform(slot);
}
POINT MappedPoint(Coord x, Coord y) {
  short out[2];
  ViewServices.pageToDevicePoint(mappedSlot, x, y, out);
  return POINT{out[0], out[1]};
}
Coord SlotLength(int16_t slot, int16_t pixels) { return ViewServices.deviceToPageLength(slot, pixels); }
void InvalidateSlot(int16_t slot, const RECT* rect) {
  if (SlotInUse(slot)) ViewWindows.invalidateRect(ViewSlots[slot].window, rect, TRUE);
}
void DrawSlotFrame(int16_t slot) { ViewServices.drawPageArea(slot, HDC(0)); }
Coord CurrentPageWidth() { return CurrentPrintSettings.pageWidth; }
Coord CurrentPageHeight() { return CurrentPrintSettings.pageHeight; }
int16_t MarkPixels() { return PickTolerance; }

// Ops that change guides act only in views that show the drawing's own two
// lists. A request without a view (a dialog) may add guides.
bool ActsInView(int16_t slot) {
  if (slot == -1) return true;
  // Tested before the kind is asked for, because SlotKind answers kViewOutline for a slot out of
  // range, which would let the request through.
  if (!IsViewSlotIndex(slot)) return false;
  int16_t kind = GuideViews.viewKind(slot);
  return kind == kViewOutline || kind == kViewProjection2D || kind == kViewPreview;
}

GuideList& ListFor(const GuideRequest* rq) { return rq->orientation ? HorizontalGuides : VerticalGuides; }

// The two ends of a guide's line, in page units.
void GuideEnds(bool horizontal, Coord position, POINT* a, POINT* b) {
  if (horizontal) {
    *a = GuideViews.pageToDevicePoint(kPasteboardStart, position);
    *b = GuideViews.pageToDevicePoint(Coord(GuideViews.pageWidth() - kFarEdgeInset), position);
  } else {
    *a = GuideViews.pageToDevicePoint(position, Coord(GuideViews.pageHeight() - kFarEdgeInset));
    *b = GuideViews.pageToDevicePoint(position, kPasteboardStart);
  }
}

// The mapping is set for each view first because GuideEnds converts through it. The ends are
// sorted, since device and page directions may differ, and 1 is added because a RECT excludes its
// right and bottom edges: a guide on row 50 gives top 50 and bottom 51, where 50 and 50 would be
// empty.
void EraseGuideLine(bool horizontal, Coord position) {
  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) {
    if (!GuideViews.viewInUse(slot)) continue;
    GuideViews.setupViewMapping(slot);
    POINT a, b;
    GuideEnds(horizontal, position, &a, &b);
    RECT strip;
    strip.left = a.x < b.x ? a.x : b.x;
    strip.right = (a.x < b.x ? b.x : a.x) + 1;
    strip.top = a.y < b.y ? a.y : b.y;
    strip.bottom = (a.y < b.y ? b.y : a.y) + 1;
    GuideViews.invalidateViewRect(slot, &strip);
  }
}

// The strip is invalidated while the position is still in the list, as the shift then overwrites
// it. Later guides keep their order and move down one index: removing index 0 from 10, 20, 30
// leaves 20, 30.
void RemoveAt(GuideList& list, bool horizontal, int index) {
  EraseGuideLine(horizontal, list.positions[index]);
  for (int i = index; i + 1 < list.count; ++i) list.positions[i] = list.positions[i + 1];
  --list.count;
}

void ShowGuides() {
  if (GuidesShown) return;
  SetGuidesShown(1);
  DrawGuidesAllViews(1);
}

// In a view that does not show the drawing's lists nothing is added (-1).
int16_t AddGuide(GuideRequest* rq, bool withMessage) {
  if (!ActsInView(rq->viewSlot)) return -1;
  // Hidden guides are turned on before the limit and duplicate tests, so a request that ends in -1
  // there has still made them visible.
  ShowGuides();
  GuideList& list = ListFor(rq);
  Coord position = rq->orientation ? rq->y : rq->x;
  if (list.count > kMaxGuides) list.count = kMaxGuides;  // a damaged count never indexes past the list
  if (list.count == kMaxGuides) {
    if (withMessage) ErrorBox(IDS_CAP_GUIDE, IDS_TOO_MANY_GUIDES, nullptr, kGuideLocation, MB_ICONEXCLAMATION);
    return -1;
  }
  for (int i = 0; i < list.count; ++i)
    if (list.positions[i] == position) return -1;
  list.positions[list.count] = position;
  return list.count++;
}

int16_t RemoveNear(GuideRequest* rq) {
  if (!ActsInView(rq->viewSlot) || !IsViewSlotIndex(rq->viewSlot)) return 0;
  if (GuidesLocked) return 0;
  GuideList& list = ListFor(rq);
  if (list.count > kMaxGuides) list.count = kMaxGuides;
  // The pixel tolerance is converted to page units for this view, which is why a removal needs a
  // real slot while an addition may come with -1. The bound is inclusive: with tolerance 5, a
  // guide at 100 is hit from 105. The first match in list order is removed.
  int tolerance = GuideViews.deviceToPageLength(rq->viewSlot, GuideViews.selectionMarkPixels());
  int point = rq->orientation ? rq->y : rq->x;
  for (int i = 0; i < list.count; ++i) {
    int distance = list.positions[i] - point;
    if (distance < 0) distance = -distance;
    if (distance <= tolerance) {
      RemoveAt(list, rq->orientation != 0, i);
      return int16_t(i);
    }
  }
  return list.count;
}

int16_t RemoveAll(GuideRequest* rq) {
  if (!ActsInView(rq->viewSlot) || GuidesLocked || rq->viewSlot == -1) return 0;
  GuideList& list = ListFor(rq);
  if (list.count > kMaxGuides) list.count = kMaxGuides;
  int16_t result = list.count;
  // Guides are taken from the end, so RemoveAt has nothing to shift, and result finishes at 0.
  while (list.count > 0) {
    result = int16_t(list.count - 1);
    RemoveAt(list, rq->orientation != 0, result);
  }
  return result;
}

int16_t Toggle() {
  if (GuidesShown) {
    // DrawGuidesAllViews returns at once when GuidesShown is zero, so the guides are overdrawn in
    // white before the flag is cleared, and the page frames that the white lines may have crossed
    // are drawn again. The flag is down before the full redraw, so DrawGuides adds nothing to it.
    DrawGuidesAllViews(0);
    for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot)
      if (GuideViews.viewInUse(slot)) GuideViews.drawPageFrame(slot);
    SetGuidesShown(0);
    GuideViews.redrawAllViews();
  } else {
    SetGuidesShown(1);
    DrawGuidesAllViews(1);
  }
  return 0;
}

void DrawList(HDC dc, const GuideList& list, bool horizontal) {
  int count = list.count > kMaxGuides ? kMaxGuides : list.count;
  for (int i = 0; i < count; ++i) {
    POINT a, b;
    GuideEnds(horizontal, list.positions[i], &a, &b);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  }
}

}  // namespace

// Filled by position, so the entries must follow the member order of GuideViewServices. GuideViews
// starts as a copy, and ResetGuideViewServices restores the whole table from here after entries
// have been replaced.
constexpr GuideViewServices kViewDefaults{SlotInUse,      SlotKind,     SlotDC,        ReleaseSlotDC, SetupSlot,
                                          MappedPoint,    SlotLength,   InvalidateSlot, DrawSlotFrame, RepaintAllViews,
                                          CurrentPageWidth, CurrentPageHeight, MarkPixels};

GuideViewServices GuideViews = kViewDefaults;

void ResetGuideViewServices() {
  GuideViews = kViewDefaults;
}

void ResetGuides() {
  VerticalGuides = HorizontalGuides = GuideList{};
  for (GuideList& list : ProjectionGuides) list = GuideList{};
  SetGuidesShown(1);
  GuidesLocked = 0;
}

// A null request is refused even for GO_TOGGLE, which uses none of its fields. The meaning of the
// result depends on op: adding gives the new index or -1, while a toggle and an unknown op give 0.
int16_t GuideCommand(int16_t op, GuideRequest* rq) {
  if (!rq) return 0;
  switch (op) {
    case GO_ADD: return AddGuide(rq, true);
    case GO_ADD_SILENT: return AddGuide(rq, false);
    case GO_REMOVE_NEAR: return RemoveNear(rq);
    case GO_TOGGLE: return Toggle();
    case GO_REMOVE_ALL: return RemoveAll(rq);
  }
  return 0;
}

// With a null dc the view's own is fetched and released here; a dc passed in stays with the
// caller. A zero show draws the same lines in white to wipe them, which works only while
// GuidesShown is still set.
void DrawGuides(int16_t slot, int16_t show, HDC dc) {
  if (!GuidesShown || !IsViewSlotIndex(slot) || slot == kSymbolSlot || slot == kPatternSlot) return;
  if (!GuideViews.viewInUse(slot)) return;
  const GuideList* vertical = nullptr;
  const GuideList* horizontal = nullptr;
  switch (GuideViews.viewKind(slot)) {
    case kViewOutline:
    case kViewProjection2D:
    case kViewPreview: vertical = &VerticalGuides, horizontal = &HorizontalGuides; break;
    case kViewFront: vertical = &ProjectionGuides[0], horizontal = &ProjectionGuides[1]; break;
    case kViewRight: vertical = &ProjectionGuides[2], horizontal = &ProjectionGuides[1]; break;
    case kViewTop: vertical = &ProjectionGuides[0], horizontal = &ProjectionGuides[2]; break;
    default: return;
  }
  bool own = !dc;
  if (own) {
    dc = GuideViews.getViewDC(slot);
    if (!dc) {
      ErrorBox(IDS_CAP_DRAWING, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kViewDcLocation, MB_ICONEXCLAMATION);
      return;
    }
  }
  GuideViews.setupViewMapping(slot);
  HGDIOBJ pen = show ? HGDIOBJ(FrameGuidePen()) : GetStockObject(WHITE_PEN);
  HGDIOBJ old = SelectObject(dc, pen);
  DrawList(dc, *vertical, false);
  DrawList(dc, *horizontal, true);
  if (old) SelectObject(dc, old);
  if (own) GuideViews.releaseViewDC(slot, dc);
}

void DrawGuidesAllViews(int16_t show) {
  if (!GuidesShown) return;
  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) {
    if (!GuideViews.viewInUse(slot)) continue;
    HDC dc = GuideViews.getViewDC(slot);
    // The first view without a dc ends the loop, so the views after it are not drawn and the
    // message appears once.
    if (!dc) {
      ErrorBox(IDS_CAP_DRAWING, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kAllViewsDcLocation, MB_ICONEXCLAMATION);
      return;
    }
    DrawGuides(slot, show, dc);
    GuideViews.releaseViewDC(slot, dc);
  }
}
