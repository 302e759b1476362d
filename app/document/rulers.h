// The rulers of a drawing view: a horizontal ruler along the top, a vertical
// ruler down the left side and the origin box in the corner, three child
// windows of the view window with one window procedure. They are scaled in
// the measurement unit, follow the view's zoom and scrolling, carry a mark
// at the pointer, and start the drags of new guidelines and of the ruler
// origin, which the document window carries out.
#pragma once

#include <win16/win16.h>

#include <cstdint>

constexpr const char* kRulerHClass = "RULEH";
constexpr const char* kRulerVClass = "RULEV";
constexpr const char* kRulerOClass = "RULEO";

// GetRulerKind's answers.
enum RulerKind : int16_t { RK_NONE = 0, RK_HORIZONTAL = 101, RK_VERTICAL = 102, RK_ORIGIN = 103 };

// Ruler thickness and the inset of the drawing area when rulers are shown.
constexpr int kRulerThickness = 18;
constexpr int16_t kRulerInset = 17;

enum RulerOp : int16_t {
  RO_CREATE = 1,      // make the three windows of the view, mark the rulers shown
  RO_DESTROY = 2,     // destroy them and clear the view's marks
  RO_INVALIDATE = 3,  // invalidate (no erase) the rulers the flags name
  RO_PLACE = 5,       // put the windows in place again when shown
};
// Flags of RO_INVALIDATE.
enum RulerFlag : int16_t {
  RF_ORIGIN = 0x01,
  RF_HORIZONTAL = 0x02,
  RF_VERTICAL = 0x04,
  RF_ALL_VIEWS = 0x08,
};
constexpr int16_t kAllRulers = RF_ORIGIN | RF_HORIZONTAL | RF_VERTICAL;

struct RulerRequest {
  int16_t slot;   // the view; -1: the current one
  int16_t flags;  // RO_INVALIDATE's RulerFlag bits
};

// RO_CREATE and RO_PLACE: the ruler inset, or 0 when the rulers are not
// shown or could not be made; the others 0. Without a request: the current
// view, every ruler of every view for RO_INVALIDATE.
int16_t ManageRulers(int16_t op, const RulerRequest* request = nullptr);
// The view table's form of the call, which InstallRulerServices makes
// ViewWindows.manageRulers.
void ManageViewRulers(int16_t op, int16_t slot, int16_t flags);
void InstallRulerServices();

RulerKind GetRulerKind(HWND window);
BOOL RegisterRulerClasses(HINSTANCE instance);
LRESULT CALLBACK RULERWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The pointer marks of the current view's rulers follow the point (client
// coordinates of the view window).
void TrackRulerMarks(POINT point);

// ---- Scale tables ------------------------------------------------------------------

constexpr int kRulerZoomCount = 11;
constexpr int kTickSlots = 12;
struct RulerStep {
  double pixels;  // pixels per label step
  double value;   // label value per step
};
struct RulerTick {
  int16_t offset;  // pixels from the step's start
  int16_t length;  // 0: no tick
};
// The label step and the ticks of a unit (MeasurementUnit) at a zoom index
// 0 to 10 (other indices take the nearest).
RulerStep RulerLabelStep(int16_t unit, int16_t zoomIndex);
void RulerTicks(int16_t unit, int16_t zoomIndex, RulerTick out[kTickSlots]);
// The label of a step value: the whole part, or the fraction glyph ':'
// (a quarter), ';' (a half) or '<' (three quarters); "0" when empty.
void RulerLabel(double value, char* out, int size);
