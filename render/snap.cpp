// Snapping input points to object points, the grid and the guides, the
// conversion of a window's mouse point to the page, and the test whether a
// point lies inside the current view's drawing area.
#include <cstdlib>

#include "base/utilities.h"
#include "model/guides.h"
#include "model/select.h"
#include "render/views.h"

int16_t SnapActive = 1;
int16_t SnapTolerancePixels = 3;

namespace {

constexpr uint16_t kSnapSound = 3;

// The object point the previous call snapped to, while it holds.
struct LastSnap {
  bool onObjectPoint;
  CoordPoint point;
};
LastSnap g_last{};

bool WithinOnBothAxes(CoordPoint a, CoordPoint b, int distance) {
  return std::abs(a.x - b.x) <= distance && std::abs(a.y - b.y) <= distance;
}

bool SnapToObjectPoint(CoordPoint* point, int distance) {
  if (g_last.onObjectPoint && WithinOnBothAxes(*point, g_last.point, distance)) {
    *point = g_last.point;
    return true;
  }
  int16_t probe[2] = {point->x, point->y};
  SelectionQuery q{};
  q.data = probe;
  SelectObjects(SK_FIND_POINT, &q);
  if (q.count == 0) return false;
  *point = CoordPoint{q.box[0], q.box[1]};
  g_last = LastSnap{true, *point};
  PlayEventSound(kSnapSound);
  return true;
}

// The first guide of the list within the distance of the value; -1 when none.
int NearGuide(const GuideList& guides, Coord value, int distance) {
  for (int i = 0; i < guides.count && i < kMaxGuides; ++i)
    if (std::abs(guides.positions[i] - value) <= distance) return i;
  return -1;
}

}  // namespace

int16_t SnapPoint(int16_t kind, CoordPoint* point) {
  if (!SnapActive || !IsViewSlotIndex(CurrentViewSlot)) return SNAP_NONE;
  int distance = DeviceToPageLength(CurrentViewSlot, SnapTolerancePixels);
  bool pointKind = kind == 1 || kind == 3 || kind == 4 || kind == 5;
  if (SnapToPoints && pointKind && SnapToObjectPoint(point, distance)) return SNAP_OBJECT_POINT;
  g_last = LastSnap{false, *point};
  if (!SnapToGrid) return SNAP_NONE;
  CoordPoint incoming = *point;
  SnapPointToGrid(CurrentViewSlot, point);
  int16_t result = SNAP_GRID;
  if (!GuidesShown) return result;
  // The guides of the layout serve the page views; the others have none.
  int16_t kindOfView = ViewSlots[CurrentViewSlot].viewKind;
  if (kindOfView == kViewFront || kindOfView == kViewRight || kindOfView == kViewTop) return result;
  int v = NearGuide(VerticalGuides, incoming.x, distance);
  if (v >= 0) {
    point->x = VerticalGuides.positions[v];
    result = SNAP_VERTICAL_GUIDE;
  }
  int h = NearGuide(HorizontalGuides, incoming.y, distance);
  if (h >= 0) {
    point->y = HorizontalGuides.positions[h];
    result = SNAP_HORIZONTAL_GUIDE;
  }
  return result;
}

void ForgetLastSnap() { g_last = LastSnap{}; }

void MouseToPage(int16_t snapKind, MouseEvent* event) {
  short page[2];
  DeviceToPagePoint2(event->view, event->x, event->y, page);
  CoordPoint p{page[0], page[1]};
  SnapPoint(snapKind, &p);
  event->x = p.x;
  event->y = p.y;
}

int16_t IsInsideDrawingArea(POINT point, int16_t* side) {
  *side = 0;
  if (!IsViewSlotIndex(CurrentViewSlot)) return 0;
  const WordRect& d = ViewSlots[CurrentViewSlot].drawing;
  if (point.y < d.top) *side = kSideTop;
  else if (point.y >= d.bottom) *side = kSideBottom;
  else if (point.x >= d.right) *side = kSideRight;
  else if (point.x < d.left) *side = kSideLeft;
  return *side == 0 ? 1 : 0;
}
