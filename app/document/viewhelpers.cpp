/*
 * Repaints the frame's bars and drawing views, draws the sample buffer into a dialog control, and
 * turns the selection into the current pattern fill. Calls to the tools and the pattern tile go
 * through FrameHelperServices, so replacing an entry redirects them. The sample has no view of its
 * own: it borrows the temporary preview slot, which is filled in, rendered through and given up
 * again within one call.
 */
#include "app/document/viewhelpers.h"

#include "app/startup.h"
#include "base/atombuffer.h"
#include "base/globalblock.h"
#include "base/viewtable.h"
#include "color/attributeapply.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/currentattributes.h"
#include "model/viewservices.h"
#include "render/renderer.h"
#include "tools/tools.h"

int16_t RepaintSuppressed;

namespace {

constexpr int16_t kZoom100 = 3;
constexpr int16_t kCopySelectionToTile = 3;
constexpr uint16_t kPatternFillKind = 8;
constexpr UINT kAttributesChanged = WM_USER + 13;
constexpr uint16_t kNoTile = 0xFFFF;

// The current tool hides or shows its feedback in the current view.
void CurrentToolFeedback(int16_t kind) {
  MouseEvent event{0, 0, 0, CurrentViewSlot};
  DispatchToolEvent(kind, &event);
}
// Any result but 0 counts as failure, so with this entry in place CreatePatternFromSelection stops
// before it touches the fill.
uint16_t NoPatternTile(int16_t, int16_t) { return kNoTile; }

void RepaintBar(HWND bar) {
  if (!bar) return;
  InvalidateRect(bar, nullptr, FALSE);
  UpdateWindow(bar);
}

// Each coordinate is cut to 16 bits, so the rectangle must lie within -32768 to 32767.
WordRect ToWordRect(const RECT& r) {
  return WordRect{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

RECT DrawingRect(const ViewSlot& view) {
  return RECT{view.drawing.left, view.drawing.top, view.drawing.right, view.drawing.bottom};
}

// The number of whole records in the sample buffer's bytes after its
// header, up to the first record too short to be one.
uint16_t SampleRecords(const uint16_t* first, DWORD words) {
  uint16_t count = 0;
  // Lengths are in words. With 10 words holding records of 4, 4 and 3, the third would end at 11,
  // so the count is 2. A length below 2 also stops the walk, since a length of 0 would never
  // advance it, and the limit keeps the 16-bit count from wrapping.
  for (DWORD at = 0; at + 2 <= words && count < 0xFFFF; ++count) {
    uint16_t length = AtomLength(first + at);
    if (length < 2 || at + length > words) break;
    at += length;
  }
  return count;
}

void SetUpSampleView(HWND window, const RECT& r) {
  ViewSlot& view = ViewSlots[kTemporaryPreviewSlot];
  // The reset drops whatever the previous sample left in the slot.
  view = ViewSlot{};
  view.inUse = 1;
  view.window = window;
  view.client = view.drawing = ToWordRect(r);
  view.viewKind = kViewPreview;
  view.zoomIndex = kZoom100;
  // Half the extent goes to each side of page point (0, 0): if the right edge converts to 400 page
  // units, originX is -200. originY is positive because page y grows upward.
  view.originX = static_cast<int16_t>(-ViewServices.deviceToPageLength(kTemporaryPreviewSlot, short(r.right)) / 2);
  view.originY = static_cast<int16_t>(ViewServices.deviceToPageLength(kTemporaryPreviewSlot, short(r.bottom)) / 2);
  DWORD window_colour = GetSysColor(COLOR_WINDOW);
  view.background[0] = GetBValue(window_colour);
  view.background[1] = 0;
  view.background[2] = GetRValue(window_colour);
  view.background[3] = GetGValue(window_colour);
  view.rulersShown = 0;
}

void RenderSample(HGLOBAL buffer) {
  GlobalLockRef lock;
  if (!buffer || !lock.Lock(buffer)) return;
  DWORD size = GlobalSize(buffer);
  // Stops a buffer with no records, and keeps the unsigned subtraction below from wrapping.
  if (size <= kSampleHeaderBytes) return;
  const auto* records = reinterpret_cast<const uint16_t*>(lock.As<uint8_t>() + kSampleHeaderBytes);
  RenderRequest request{};
  request.viewSlot = kTemporaryPreviewSlot;
  request.rop = R2_COPYPEN;
  request.records = records;
  // GlobalSize may report more than was asked for, so the records are counted by walking them, not
  // taken from the size.
  request.count = SampleRecords(records, (size - kSampleHeaderBytes) / 2);
  if (request.count) RenderView(RM_RECORDS, &request);
}

}  // namespace

FrameHelperServiceTable FrameHelperServices{CurrentToolFeedback, NoPatternTile, ApplyAttributesToSelection,
                                             MatchAttributes, GetSelectionAttributes};

void RepaintFrameViews() {
  // The bars are held back too, not just the views.
  if (RepaintSuppressed) return;
  RepaintBar(ColorBarWindow);
  RepaintBar(ReadoutWindow);
  for (int slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) {
    const ViewSlot& view = ViewSlots[slot];
    if (!view.inUse || !view.window) continue;
    RECT r = DrawingRect(view);
    // This only marks the area; views other than the current one paint when their own paint
    // messages arrive.
    ViewWindows.invalidateRect(view.window, &r, TRUE);
  }
  // The range is tested first, so a slot outside the drawing views is never used as an index here.
  if (CurrentViewSlot >= kFirstDrawingSlot && CurrentViewSlot <= kLastDrawingSlot &&
      ViewSlots[CurrentViewSlot].window) {
    // Feedback must be off while the view paints and come back only afterwards, hence the update
    // between the two events.
    FrameHelperServices.toolFeedbackEvent(TE_BEFORE_PAINT);
    ViewWindows.updateWindow(ViewSlots[CurrentViewSlot].window);
    FrameHelperServices.toolFeedbackEvent(TE_AFTER_PAINT);
  }
}

void DrawSamplePreview(HWND window, const RECT* rect) {
  RECT r;
  if (rect) {
    r = *rect;
  } else {
    GetClientRect(window, &r);
  }
  if (HDC dc = GetDC(window)) {
    // The left and top pixel lines are left as they are: a 100 by 60 area is filled from (1, 1) to
    // (99, 59).
    RECT inside{r.left + 1, r.top + 1, r.right, r.bottom};
    FillRect(dc, &inside, HBRUSH(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, dc);
  }
  SetUpSampleView(window, r);
  RenderSample(SampleBuffer);
  // Rendering needs the slot in use, so it is released only now.
  ViewSlots[kTemporaryPreviewSlot].inUse = 0;
}

void CreatePatternFromSelection() {
  if (CurrentViewSlot == kPatternSlot) return;
  // The fill changes only once the tile holds the selection; a failed copy leaves the current
  // attributes as they were.
  if (FrameHelperServices.patternTileCommand(kCopySelectionToTile, CurrentViewSlot) != 0) return;
  CurrentAttributes.fillKind = kPatternFillKind;
  if (AllAttributesDialog) SendMessage(AllAttributesDialog, kAttributesChanged, 0, 0);
}
