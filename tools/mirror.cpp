// The Mirror tool: the box of the selection with eight handles; a click on
// a handle mirrors the selection across the side or corner it marks, so
// that the mirror image lies beside the old place. With Ctrl the selection
// is mirrored about the box centre in place (a corner turns it a half
// turn); the right button mirrors a copy. There is no drag feedback.
#include <cstdlib>

#include "base/uihelp.h"
#include "base/res/cursors.h"
#include "base/viewtable.h"
#include "render/views.h"
#include "tools/handlers.h"
#include "tools/selecttools.h"
#include "tools/tools.h"
#include "tools/transformtools.h"

namespace {

// Cursors of the handles, counter-clockwise from the top-left corner.
constexpr UINT kMirrorCursors[kHandleCount] = {IDC_MIRROR_TOP_LEFT,     IDC_MIRROR_LEFT,  IDC_MIRROR_BOTTOM_LEFT,
                                                 IDC_MIRROR_BOTTOM,       IDC_MIRROR_BOTTOM_RIGHT, IDC_MIRROR_RIGHT,
                                                 IDC_MIRROR_TOP_RIGHT,    IDC_MIRROR_TOP};
constexpr int16_t kCtrlBit = 8;
constexpr uint16_t kCopyFlag = 4;
constexpr double kLeftRightAxis = 90.0;
constexpr double kTopBottomAxis = 180.0;

// The idle box is the handles (and the frame).
struct MirrorState : TransformToolCore {
  bool frame;
  Box box;
  CoordPoint handles[kHandleCount];
  bool handlesValid;  // false for a flat box, whose handles are not drawn
  int16_t handle;
};

MirrorState g{};

bool IsCorner(int16_t handle) { return handle % 2 == 0; }

void DrawMirrorHandles(HDC dc) {
  if (!dc || !g.handlesValid) return;
  SelectViewMapping(TransformToolView());
  if (g.frame) {
    POINT frame[4] = {ToDevice({g.box.xmin, g.box.ymax}), ToDevice({g.box.xmin, g.box.ymin}),
                      ToDevice({g.box.xmax, g.box.ymin}), ToDevice({g.box.xmax, g.box.ymax})};
    DrawDottedOutline(dc, frame, 4);
  }
  for (const CoordPoint& h : g.handles) {
    POINT d = ToDevice(h);
    DrawHandleSquare(dc, short(d.x), short(d.y));
  }
}

// Draws (or erases) the handles on a context of its own when none is held.
void ToggleHandles() {
  if (g.heldDC) {
    DrawMirrorHandles(g.heldDC);
  } else {
    HDC dc = GetXorDC();
    DrawMirrorHandles(dc);
    if (dc) ReleaseXorDC(dc);
  }
}

void EraseHandles() {
  if (g.boxDrawn) ToggleHandles();
}

int16_t HitHandle(CoordPoint point) {
  int16_t hit = -1;
  return g.handlesValid && HitTestHandles(TransformToolView(), point, g.handles, &hit) ? hit : int16_t(-1);
}

void PrepareIdleHandles() {
  TransformSelectionBox(&g.box);
  g.frame = true;
  // A flat box has no handles.
  g.handlesValid =
      ComputeHandleRects(TransformToolView(), {g.box.xmin, g.box.ymin}, {g.box.xmax, g.box.ymax}, g.handles) != 0;
}

// Mirror across the line through the box centre at the angle.
void ReflectAboutCentre(double axisDegrees, uint16_t copyFlag) {
  ModifyRequest rq{};
  rq.copyMode = copyFlag;
  rq.centreX = Midpoint(g.box.xmin, g.box.xmax);
  rq.centreY = Midpoint(g.box.ymin, g.box.ymax);
  SineCosineOfDegrees(axisDegrees, &rq.sine, &rq.cosine);
  SineCosineOfDegrees(-axisDegrees, &rq.sine1, &rq.cosine1);
  Modify(MK_REFLECT, &rq);
}

void ApplyMirror(int16_t handle, int16_t keys, uint16_t copyFlag) {
  if (!(keys & kCtrlBit)) {
    ModifyRequest rq{};
    rq.copyMode = copyFlag;
    rq.mirrorHandle = uint16_t(handle);
    rq.mirrorBox[0] = g.box.xmin;
    rq.mirrorBox[1] = g.box.xmax;
    rq.mirrorBox[2] = g.box.ymin;
    rq.mirrorBox[3] = g.box.ymax;
    Modify(MK_MIRROR, &rq);
    return;
  }
  if (!IsCorner(handle)) {
    bool side = handle == 1 || handle == 5;
    ReflectAboutCentre(side ? kLeftRightAxis : kTopBottomAxis, copyFlag);
    return;
  }
  // A corner with Ctrl: both mirrors, a half turn in place, as one undo
  // step. The second acts on what the first left selected: the copy when
  // the first made one.
  Modify(MK_BEGIN_COMPOUND, nullptr);
  ReflectAboutCentre(kLeftRightAxis, copyFlag);
  ReflectAboutCentre(kTopBottomAxis, 0);
  Modify(MK_END_COMPOUND, nullptr);
}

void Apply(int16_t kind, int16_t keys) { ApplyMirror(g.handle, keys, kind == TE_RIGHT_UP ? kCopyFlag : 0); }

bool Press(CoordPoint point, int16_t) {
  int16_t hit = HitHandle(point);
  if (hit < 0) return false;
  if (g.drag != TD_NONE) return true;
  g.heldDC = GetXorDC();
  g.drag = TD_HANDLE;
  g.handle = hit;
  return true;
}

void UpdateHoverCursor(int16_t kind, CoordPoint point) {
  if (kind != TE_MOVE || g.drag != TD_NONE || !g.boxShown) return;
  int16_t hit = HitHandle(point);
  if (hit >= 0)
    SetHandleCursor(kMirrorCursors[hit], IDC_SIZE);
  else
    SetSelectionCursor();
}

}  // namespace

void ResetMirrorTool() { g = MirrorState{}; }

void MirrorTool(int16_t kind, MouseEvent* e) {
  // A handle press mirrors at the release: there is no drag feedback.
  static constexpr TransformToolSteps kSteps{PrepareIdleHandles, ToggleHandles, UpdateHoverCursor, nullptr,      Press,
                                             nullptr,            EraseHandles,  Apply,             nullptr,      EraseHandles};
  RunTransformTool(g, kSteps, kind, e);
}
