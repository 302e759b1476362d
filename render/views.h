// Views: how drawing units map to the pixels of a view and back, the units
// shown to the user, the ruler origin and the last point with its marker,
// grid snapping, the exclusive-or feedback DC and the zoom readout
// (viewmap.cpp); and the zoom levels, scrolling, panning, automatic
// scrolling, the per-zoom point mappers and the handle sizes (zoom.cpp).
//
// A view is a slot of the frame's view table (app/views.h). Its scale is
// s = zoom factor x 0.0625 device pixels per drawing unit; device x grows to
// the right from the client area's left edge, device y downward from its top,
// while drawing y grows upward: device x = (x - origin x) s,
// device y = (origin y - y) s.
//
// Device results are 16-bit. A point whose device position lies beyond the
// 16-bit range is clamped to the range (it lands outside every window), never
// wrapped back into view.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/geometry.h"
#include "render/viewmapping.h"

// ------------------------------------------------------------- zoom tables

// kZoomLevels and ZoomFactorTable are in render/viewmapping.h.
constexpr int16_t kLargestZoom = 10;  // 1600 %; shown views stay within 0 to 10
constexpr int16_t kThumbnailZoom = 11;
// 25 % to 1600 % for indices 0 to 10.
extern const int16_t ZoomPercentTable[kLargestZoom + 1];

// --------------------------------------------------------- program state

// The page size, the measurement units (any value other than 0, 1 or 2
// counts as inches), the grid, the ruler origin, the second saved point
// (SecondOrigin) and the last point with its lock are drawing settings
// (base/settings.h). The last point's state is 2 once a point was stored.
extern int16_t LastPointState;

// The view that shows the last-point marker (-1 for none) and where, in its
// pixels.
extern int16_t MarkerView;
extern POINT MarkerPosition;

// Solid 1-pixel pens: grey 127 for feedback, dark red 191 for the cross.
extern HPEN FeedbackPen;
extern HPEN CrossPen;

// Start-up values: ruler origin and second point at (-13824, -13824), the
// last point at the page centre (state 0, unlocked), no marker, grid 1/8
// inch with inches or 0.5 cm with centimetres when metric is nonzero,
// and the two pens. Returns 1 when a pen could not be made, else 0.
uint16_t InitViewMapping(int16_t metric);
// Deletes the pens (shut-down).
void FreeViewPens();

// ------------------------------------------------------------- view lookup

// The index of the in-use slot whose window it is (the higher one when two
// match); -1 when none matches or no drawing is open.
short ViewFromHwnd(HWND window);
// 1 in views that have a ruler origin and a last point: Outline,
// Projection, Projection+2D and Preview.
bool ViewHasOrigin(short view);
// s of the view: its zoom factor x 0.0625.
double ViewScale(short view);

// ------------------------------------------------ points, vectors, lengths

// Each product rounded on its own before the difference, with 0.0001 added
// so that halves round up on both sides of zero.
void PageToDevicePoint(short view, Coord x, Coord y, short out[2]);
void PageToDevicePointDirect(short view, Coord x, Coord y, short out[2]);
void DeviceToPagePoint(short view, short x, short y, short out[2]);
void DeviceToPagePoint2(short view, short x, short y, short out[2]);
// DeviceToPagePoint for a view looking from the given placement.
void DeviceToPagePointAt(const ViewPlacement& placement, short x, short y, short out[2]);
short DeviceToPageLength(short view, short pixels);
short WorldToDeviceLength(short view, Coord length);
void PageToDeviceVector(short view, Coord dx, Coord dy, short out[2]);
// Divides each coordinate by divisor, rounded with RoundToShort.
void UnscalePoint(Coord x, Coord y, POINT* out, double divisor);

// ------------------------------------------------------- measurement units

// The length conversions (WorldToUnits and the rest) are base/units.h's.
// The point relative to the ruler origin (to (0, 0) in views without one),
// in the measurement units.
void WorldPointToUnits(short view, Coord x, Coord y, double out[2]);

// -------------------------------------------------------- reference points

void GetViewOrigin(short view, CoordPoint* out);
void AbsoluteFromOrigin(short view, Coord x, Coord y, CoordPoint* out);
void GetLastPointAndOrigin(short view, CoordPoint* lastPoint, CoordPoint* origin);
// Stores the point through its setting's writer (SetRulerOrigin,
// SetSecondOrigin) in views that have an origin; nothing in the others.
void StorePagePoint(short view, CoordPoint point, void (*store)(CoordPoint));
void SetLastPoint(short view, CoordPoint point);
// Keeps the last-point marker shown in the active view only; -1 hides it.
void DrawPointMarker(short view);

// ------------------------------------------------------ grid and alignment

void SnapPointToGrid(short view, CoordPoint* point);
// Moves the view's origin onto a multiple of three device pixels.
void AlignViewOrigin(short view);

// ---------------------------------------------------- exclusive-or feedback

// The active view's DC with R2_NOTXORPEN, the feedback pen and the clip to
// its drawing area; 0 when no DC can be had. Pair with ReleaseXorDC.
HDC GetXorDC();
void ReleaseXorDC(HDC dc);
void ClipToViewArea(short view, HDC dc);
// A 7-pixel plus sign at the drawing point in the active view; drawing it
// twice erases it.
void XorCrossMark(CoordPoint point);

// ----------------------------------------------------------------- readout

// "%4d%%" of the zoom index's percentage into out; empty for index 11 and
// indices outside the table.
void FormatZoomPercent(short zoomIndex, char out[8]);
// Paints the active view's zoom percentage in the readout bar.
void DrawZoomReadout();

// ----------------------------------------------------------- thin wrappers

BOOL DoGetViewportOrg(HDC dc, LONG* out);
BOOL DoSetViewportExt(HDC dc, int x, int y, LONG* out);
BOOL DoSetViewportOrg(HDC dc, int x, int y, LONG* out);
BOOL DoSetWindowExt(HDC dc, int x, int y, LONG* out);
BOOL DoSetWindowOrg(HDC dc, int x, int y, LONG* out);
// The extent of count characters of text in the DC's font: width in the low
// word, height in the high word.
BOOL DoGetTextExtent(HDC dc, LPCSTR text, int count, LONG* out);

// The found name (zero-terminated) in a 132-byte area, the file size, then
// the system's find block.
struct FindRecord {
  char name[132];
  int32_t size;
  find_t find;
};
// 1 when a file was found (name and size copied), else 0.
BOOL DoFindFirst(LPCSTR pattern, unsigned attributes, FindRecord* record);
BOOL DoFindNext(WORD ignored, FindRecord* record);
// The DOS result: 0 for success.
unsigned DoGetFileAttributes(LPCSTR path, WORD* attributes);
// Copies at most n characters and zero-fills the rest of the n bytes (no
// terminator when the source has n characters or more).
void CopyStringN(char* destination, const char* source, int n);
void CharToString(char character, char out[2]);

// ============================================================ zoom and scroll

// MovementThreshold, PickTolerance and HandleHalfSize (base/viewtable.h)
// follow the preferences through UpdateHandleSizes.

// Sets the zoom and centres the view at (cx, cy), kept within the page and
// its 8-inch pasteboard; invalidates the drawing area, moves the rulers and
// repaints the zoom readout.
void SetViewZoom(short zoomIndex, Coord cx, Coord cy, short slot);
void CenterViewAt(CoordPoint point, short slot);

// The scroll bars of a view run from 0 to 10000 (0 at the left and the
// top) over the travel of its centre; when the window shows the whole
// travel they stay at 5000.
void UpdateScrollBars(short slot);
// Both thumbs to 5000 and the page centred, aligned to whole pixels.
void CenterPageInView(short slot);
// The drawing area: the client area less the rulers when they are shown.
void UpdateDrawingRect(short slot);
// The window's client area became width x height: the drawing area
// follows, a direction that now shows more than page and pasteboard is
// centred, the origin aligned and the scroll bars set.
void ViewWindowResized(short slot, int width, int height);
// The view at the zoom index, re-centred so that the point keeps its pixel
// position (the zoom tool's quick presets; ZoomInAt and ZoomOutAt).
void QuickZoomAt(short zoomIndex, CoordPoint point, short slot);
// The largest zoom at which the rectangle between the two corners fits the
// drawing area less 6 pixels (25 % when none does), centred on it.
void ZoomToMarquee(Coord x1, Coord y1, Coord x2, Coord y2, short slot);
// One zoom level up or down, keeping the point under the cursor.
void ZoomInAt(CoordPoint point, short slot);
void ZoomOutAt(CoordPoint point, short slot);
// The largest zoom at which the page (all objects in slot 9) fits.
void ZoomToFit(short slot);

// The extent of all objects for ZoomToFit in the full-screen preview:
// returns 1 with the box, 0 for a drawing without objects (then the page is
// used). It is the selection manager's SelectionDrawingExtent: a seam for
// tests, which put their own in its place, not an upward call.
extern short (*DrawingExtentSource)(Coord* xmin, Coord* ymin, Coord* xmax, Coord* ymax);

// The zoom tool's pan drag (its marquee event): kinds 1 (press), 2 (move), 3 (release) and 9
// (cancel) are taken (0 returned); any other kind is returned unchanged.
short PanDragEvent(short kind, MouseEvent* event);
// op 1 draws the pan line from the press point to the point, op 0 erases
// the line drawn last.
void DrawPanLine(short op, CoordPoint point);
void DrawPanSegment(HDC dc, CoordPoint start, CoordPoint end);
void PanViewByDrag(Coord x0, Coord y0, Coord x1, Coord y1);

// Scrolls the view for a scroll bar message: by a line (kScrollLinePixels)
// or a page (the drawing area less a line) in either direction, to either
// end, or to where the thumb was let go (SB_THUMBPOSITION, 0 to 10000). The
// centre stays within page and pasteboard; the pixels still shown move with
// the window and only the band uncovered is painted again; the scroll bars
// and rulers follow. Other codes (the thumb being dragged, the end of a
// scroll) do nothing.
constexpr int kScrollLinePixels = 24;
void ScrollViewWindow(short slot, int bar, int code, int thumb);

// Called while a drag is outside the drawing area: 1 up, 2 down, 3 right,
// 4 left; any other value only re-posts the mouse position.
void AutoScrollView(short direction);

void SetZoomToolCursor(HCURSOR cursor);
HCURSOR ZoomToolCursor();

// The point mapper of a zoom index: device x = floor(x f + 1/2) - originXDev,
// device y = floor(originYDev - y f + 1/2), exact in integers.
using ViewPointMapper = PointMapper;
extern const ViewPointMapper ViewPointMappers[kZoomLevels];

// A view's mapping of page points to its device pixels: its zoom, the
// zoomed origin and the zoom's point mapper. The point mappers read the
// origin of CurrentPointMapping (the mapping SelectViewMapping selected, for
// the curve flattening); Map maps through this mapping's own.
struct SelectedMapping {
  double f;
  short originXDev;
  short originYDev;
  ViewPointMapper mapper;
  short zoom;
  POINT Map(Coord x, Coord y) const;
};
extern SelectedMapping CurrentPointMapping;

// The slot's mapping (the unzoomed page for no slot) as a value; nothing is
// selected.
SelectedMapping MappingOfView(short slot);
// Makes the slot's mapping the current one (also its point mapper the
// active point mapper of the curve flattening).
void SelectViewMapping(short slot);

// What a piece of feedback draws with: the view, its mapping and the DC.
struct ViewContext {
  short slot;
  SelectedMapping mapping;
  HDC dc;
};
inline ViewContext ViewContextOf(short slot, HDC dc) { return ViewContext{slot, MappingOfView(slot), dc}; }
void UpdateHandleSizes();

// ================================================================ snapping

// Results of SnapPoint.
enum SnapResult : int16_t {
  SNAP_NONE = 0,
  SNAP_OBJECT_POINT = 1,
  SNAP_GRID = 2,
  SNAP_HORIZONTAL_GUIDE = 3,
  SNAP_VERTICAL_GUIDE = 4,
};
// The snap kinds of the mouse events.
enum SnapKind : int16_t {
  kSnapPress = 1,
  kSnapMove = 2,
  kSnapRelease = 3,
};
// Nonzero while the current tool's action takes snapped points (1 at
// start); a tool that must not snap clears it.
extern int16_t SnapActive;
// The snap distance in pixels of the current view (3 by default).
extern int16_t SnapTolerancePixels;
// Snaps the point for the snap kind (1 press, 2 move, 3 release, 4 and 5
// the tools' own): to a point of an object when snapping to points is on
// (kinds 1, 3, 4, 5; a point resting near the last one snapped to keeps it
// without a new look-up), otherwise to the grid when snapping to grid and
// guides is on, and then to a guide within the distance when the guides are
// shown (the page views only).
int16_t SnapPoint(int16_t kind, CoordPoint* point);
// The next SnapPoint looks the object point up again.
void ForgetLastSnap();
// The event's point from the pixels of its view to the page, snapped.
void MouseToPage(int16_t snapKind, MouseEvent* event);
// 1 when the client point lies in the current view's drawing area;
// otherwise 0 with the side it left by (kSideTop ... kSideLeft).
int16_t IsInsideDrawingArea(POINT point, int16_t* side);

