// The Rectangle and Oval tools: a box dragged from one corner (or, with
// Ctrl, from the centre) to the other, or placed by two clicks; Shift makes
// it square. The Rectangle tool rounds its corners by the corner radius of
// its dialog; the Oval tool draws the ellipse inscribed in the box. The
// finished shape goes to the shape builder, which records it as one drawing
// step. The Text tool drags its text boxes with the Rectangle tool's
// handler: then nothing is built and the tool stays.
#include "tools/box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/readoutcalls.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/shapebuild.h"
#include "render/views.h"
#include "tools/feedback.h"
#include "tools/handlers.h"
#include "tools/tools.h"

namespace {

constexpr int16_t kMaxFeedbackLevel = 5;
// FlattenBezierTo at level n leaves 2^n + 1 points, so the highest level, 5, needs 33.
constexpr int kFeedbackPoints = (1 << kMaxFeedbackLevel) + 1;
constexpr int kRadiusFieldChars = 20;
constexpr int16_t kRectangleHelpContext = 1206;

// A drag runs from kBoxFirstDown through kBoxDragging to its release. Two clicks run from
// kBoxFirstDown to kBoxPlaced, and the second release completes the box, whether or not the
// pointer moved into kBoxSecondDrag before it.
enum BoxState : int16_t {
  kBoxFirstDown = 0,  // the first corner pressed, no drag yet (idle while inactive)
  kBoxDragging = 1,
  kBoxPlaced = 2,     // the first corner placed by a click
  kBoxSecondDrag = 6, // dragging after the second press
  kBoxCompleting = 7,
};

// The feedback as last drawn. Drawing it again erases it, so it keeps its own kind and corner even
// after the modifiers or the pointer have changed. a is the pressed corner or the centre,
// according to kind.
struct BoxFigure {
  bool shown;
  int16_t kind;
  CoordPoint a, b;
};

struct BoxToolState {
  // True from the first press until the box is completed or cancelled, including the wait between
  // two clicks.
  bool active;
  int16_t state;
  bool pressed;
  CoordPoint A, B;
  CoordPoint lastPoint;
  int16_t modifiers;
  CrossMarker cross;
  BoxFigure figure;
};

enum BoxTool { kRectangle = 0, kOval = 1 };
BoxToolState g_box[2]{};

// The longer side wins and each axis keeps its direction: from (10,10) to (40,-5) the side is 30
// and the corner becomes (40,-20). A difference of zero counts as positive, so a level drag still
// gives a square.
CoordPoint Squared(CoordPoint a, CoordPoint b) {
  int dx = b.x - a.x, dy = b.y - a.y;
  int side = std::max(std::abs(dx), std::abs(dy));
  return CoordPoint{RoundToShort(a.x + (dx < 0 ? -side : side)), RoundToShort(a.y + (dy < 0 ? -side : side))};
}
// Mirrors p through the centre: with centre (100,50), the point (130,40) gives (70,60).
CoordPoint Opposite(CoordPoint centre, CoordPoint p) {
  return CoordPoint{RoundToShort(2.0 * centre.x - p.x), RoundToShort(2.0 * centre.y - p.y)};
}

bool TextToolDrags(BoxTool tool) { return tool == kRectangle && CurrentToolId == kToolText; }

// ---- Feedback ----------------------------------------------------------------------

int16_t FeedbackLevel(const CoordPoint* p) {
  int level = BezierLevel(p[0], p[1], p[2], p[3]) + FramePreferences.bezierOnScreen;
  return int16_t(std::clamp(level, 0, int(kMaxFeedbackLevel)));
}

// Quarters of four points, each flattened and joined to the next by a line
// (which has no length between the quarters of an ellipse).
void DrawQuarters(HDC dc, const CoordPoint* p) {
  POINT points[kFeedbackPoints];
  for (int q = 0; q < 4; ++q) {
    const CoordPoint* c = p + 4 * q;
    int16_t level = FeedbackLevel(c);
    FlattenBezierTo(c[0], c[1], c[2], c[3], level, points);
    if (q == 0) MoveTo(dc, points[0].x, points[0].y);
    // Starts at point 0 even for later quarters: that first LineTo draws the straight side from
    // the end of the previous quarter.
    for (int i = 0; i <= (1 << level); ++i) LineTo(dc, points[i].x, points[i].y);
  }
  // Closes the outline with its last side. The first point is mapped again because points now
  // holds the last quarter.
  short first[2];
  PageToDevicePoint(CurrentViewSlot, p[0].x, p[0].y, first);
  LineTo(dc, first[0], first[1]);
}

void DrawBox(HDC dc, CoordPoint a, CoordPoint b) {
  short p[4][2];
  PageToDevicePoint(CurrentViewSlot, a.x, a.y, p[0]);
  PageToDevicePoint(CurrentViewSlot, a.x, b.y, p[1]);
  PageToDevicePoint(CurrentViewSlot, b.x, b.y, p[2]);
  PageToDevicePoint(CurrentViewSlot, b.x, a.y, p[3]);
  MoveTo(dc, p[0][0], p[0][1]);
  for (int i = 1; i <= 4; ++i) LineTo(dc, p[i % 4][0], p[i % 4][1]);
}

// Draws in exclusive-or, so a second call with the same figure erases the first. Callers must
// therefore pass the stored figure, not a newly computed one, when they erase.
void DrawFigure(BoxTool tool, const BoxFigure& f) {
  CoordPoint a = f.kind == kDragFigureCentred ? Opposite(f.a, f.b) : f.a, b = f.b;
  bool flat = a.x == b.x || a.y == b.y;
  // Depends on the figure alone, so a flat rectangle is skipped both when drawn and when erased.
  if (tool == kRectangle && flat) return;
  HDC dc = GetXorDC();
  if (!dc) return;
  SelectViewMapping(CurrentViewSlot);
  if (tool == kOval) {
    CoordPoint q[16];
    EllipseToBeziers(a, b, q);
    DrawQuarters(dc, q);
  } else if (RectangleCornerRadius != 0 && !TextToolDrags(tool)) {
    CoordPoint q[kRoundRectPoints];
    RoundRectOutline(a, b, RectangleCornerRadius, q);
    DrawQuarters(dc, q);
  } else {
    DrawBox(dc, a, b);
  }
  ReleaseXorDC(dc);
}

void ShowSize(BoxTool tool, const BoxFigure& f, int16_t mode) {
  if (mode != kToolReadoutUpdate) {
    ShowToolReadoutText(" ", mode);
    return;
  }
  // In a centred figure b lies half the box away from a: a centre at x 100 and a corner at x 130
  // read as a width of 60.
  double scale = f.kind == kDragFigureCentred ? 2.0 : 1.0;
  char width[16], height[16], text[80];
  FormatReadoutValue(WorldToUnits(RoundToShort(scale * std::abs(f.b.x - f.a.x))), width, sizeof width);
  FormatReadoutValue(WorldToUnits(RoundToShort(scale * std::abs(f.b.y - f.a.y))), height, sizeof height);
  std::snprintf(text, sizeof text, "%s:%s %s  ", LoadStringStatic(tool == kOval ? IDS_READOUT_OVAL : IDS_READOUT_RECTANGLE),
                width, height);
  ShowToolReadoutText(text, mode);
}

BoxFigure FigureAt(const BoxToolState& s, CoordPoint pointer) {
  BoxFigure f{true, 0, s.A, pointer};
  f.kind = DragCorner(s.A, pointer, BoxModeOf(s.modifiers), &f.b);
  return f;
}

// Captures the mouse and opens the readout; EndFeedback undoes both, so the two must come in
// pairs.
void BeginFeedback(BoxTool tool, CoordPoint pointer) {
  BoxToolState& s = g_box[tool];
  s.figure = FigureAt(s, pointer);
  CaptureToolMouse();
  DrawFigure(tool, s.figure);
  ShowSize(tool, s.figure, kToolReadoutBegin);
  ShowSize(tool, s.figure, kToolReadoutUpdate);
}
void MoveFeedback(BoxTool tool, CoordPoint pointer) {
  BoxToolState& s = g_box[tool];
  if (!s.figure.shown) return;
  BoxFigure f = FigureAt(s, pointer);
  // Skips a redraw that would change nothing, as when Shift is down and only the shorter side of
  // the drag changes.
  if (f.kind == s.figure.kind && SameCoordPoint(f.b, s.figure.b)) return;
  DrawFigure(tool, s.figure);
  s.figure = f;
  DrawFigure(tool, s.figure);
  ShowSize(tool, s.figure, kToolReadoutUpdate);
}
void EndFeedback(BoxTool tool) {
  BoxToolState& s = g_box[tool];
  // Lets Release and Cancel call this when no drag feedback was started.
  if (!s.figure.shown) return;
  DrawFigure(tool, s.figure);
  s.figure.shown = false;
  ShowSize(tool, s.figure, kToolReadoutClear);
  ReleaseToolMouse();
}

// Toggles the figure without changing its shown flag, so a call with false must be followed by one
// with true once the view has been scrolled or painted.
void ShowFigures(BoxTool tool, bool show) {
  BoxToolState& s = g_box[tool];
  if (s.figure.shown) DrawFigure(tool, s.figure);
  show ? ShowCross(s.cross) : HideCross(s.cross);
}

// ---- Building ----------------------------------------------------------------------

void Build(BoxTool tool) {
  BoxToolState& s = g_box[tool];
  DragBox box{};
  if (!BoxFromDrag(s.A, s.B, BoxModeOf(s.modifiers), &box)) return;
  ShapeRequest rq{};
  rq.x1 = box.xmin;
  rq.x2 = box.xmax;
  rq.y1 = box.ymin;
  rq.y2 = box.ymax;
  // a takes the greatest y and b the least, while the request itself keeps the plain minimum and
  // maximum.
  CoordPoint a{box.xmin, box.ymax}, b{box.xmax, box.ymin};
  // The builder takes the outline closed: the rounded rectangle's first
  // point again at its end.
  uint32_t packed[kRoundRectPoints + 1];
  // Also takes the oval's 16 points, so kRoundRectPoints must not be less than that.
  CoordPoint q[kRoundRectPoints];
  if (tool == kRectangle) {
    rq.shapeKind = SK_RECTANGLE;
    if (RectangleCornerRadius != 0) {
      RoundRectOutline(a, b, RectangleCornerRadius, q);
      for (int i = 0; i < kRoundRectPoints; ++i) packed[i] = PackPoint(q[i].x, q[i].y);
      packed[kRoundRectPoints] = packed[0];
      rq.points = packed;
    }
  } else {
    rq.shapeKind = SK_OVAL;
    EllipseToBeziers(a, b, q);
    for (int i = 0; i < 16; ++i) packed[i] = PackPoint(q[i].x, q[i].y);
    // packed is a local array, so the pointer holds only until this function returns.
    rq.points = packed;
  }
  ShapeBuild(kShapeBuildEvent, &rq);
}

// ---- Events ------------------------------------------------------------------------

void Press(BoxTool tool, CoordPoint p) {
  // The first press fixes A and starts the operation. A press after a placed corner leaves A
  // alone, and Release later sets B again to its own point.
  BoxToolState& s = g_box[tool];
  s.pressed = true;
  if (!s.active) {
    s.A = s.B = p;
    MarkCross(s.cross, p);
    s.active = true;
    s.state = kBoxFirstDown;
    TellAttributesDialogToolStarts(CurrentToolId);
  } else if (s.state == kBoxPlaced) {
    s.B = p;
  }
}

void Move(BoxTool tool, CoordPoint p) {
  BoxToolState& s = g_box[tool];
  if (!s.active) return;
  if (s.state == kBoxFirstDown) {
    s.state = kBoxDragging;
    BeginFeedback(tool, p);
  } else if (s.state == kBoxDragging || s.state == kBoxSecondDrag) {
    // After a first click, moves with the button up fall through here without effect: no figure
    // shows until the second press is dragged.
    MoveFeedback(tool, p);
  } else if (s.state == kBoxPlaced && s.pressed) {
    s.state = kBoxSecondDrag;
    BeginFeedback(tool, p);
  }
}

void Release(BoxTool tool, int16_t view, CoordPoint p) {
  BoxToolState& s = g_box[tool];
  s.pressed = false;
  if (!s.active) return;
  // A release without a drag only places the first corner; the tool stays active and waits for the
  // second press.
  if (s.state == kBoxFirstDown) {
    s.state = kBoxPlaced;
    return;
  }
  s.state = kBoxCompleting;
  EraseCross(s.cross);
  s.B = p;
  EndFeedback(tool);
  s.active = false;
  s.state = kBoxFirstDown;
  // Shift rescues a flat drag: from (0,0) to (50,0) it gives a square of side 50, while without
  // Shift there would be no area to build.
  bool flat = s.A.x == s.B.x || s.A.y == s.B.y;
  if (WithinPixels(s.A, s.B, kToolPointTolerancePixels) || (flat && !(s.modifiers & kKeyShiftBit)) ||
      TextToolDrags(tool))
    return;
  SetLastPoint(view, s.B);
  Build(tool);
}

// A right click or the finish event abandons the box.
void Cancel(BoxTool tool) {
  BoxToolState& s = g_box[tool];
  EraseCross(s.cross);
  EndFeedback(tool);
  s.active = s.pressed = false;
  s.state = kBoxFirstDown;
}

// Restarts the feedback at the last point, so pressing or letting go of Shift or Ctrl shows at
// once without a mouse move. EndFeedback still erases correctly, because the stored figure keeps
// its old kind and corner.
void ModifiersChanged(BoxTool tool) {
  BoxToolState& s = g_box[tool];
  if (s.state != kBoxDragging && s.state != kBoxSecondDrag) return;
  EndFeedback(tool);
  BeginFeedback(tool, s.lastPoint);
}

void Outside(BoxTool tool, const MouseEvent* e) {
  if (!g_box[tool].figure.shown) return;
  ShowFigures(tool, false);
  // For this event the keys field carries the scroll direction, not modifier bits.
  AutoScrollView(e->keys);
  ShowFigures(tool, true);
}

void BoxTool_(BoxTool tool, int16_t kind, MouseEvent* e) {
  BoxToolState& s = g_box[tool];
  int16_t keys = int16_t(e->keys & kModifierBits);
  if (kind == TE_MODIFIERS) {
    if (keys == s.modifiers) return;
    s.modifiers = keys;
    ModifiersChanged(tool);
    return;
  }
  bool withPoint = kind >= TE_LEFT_DOWN && kind <= TE_LEFT_UP;
  // Events outside the range from left press to left release are handled at the last known pointer
  // position.
  CoordPoint p = withPoint ? CoordPoint{e->x, e->y} : s.lastPoint;
  // Small moves before a drag are dropped without updating lastPoint, so the distance is still
  // measured from the press and a slow drag gets through in the end.
  if (kind == TE_MOVE && s.active && (s.state == kBoxFirstDown || s.state == kBoxPlaced) &&
      WithinPixels(p, s.lastPoint, kToolDragThresholdPixels))
    return;
  if (kind == TE_LEFT_DOWN || kind == TE_LEFT_UP) s.modifiers = keys;
  switch (kind) {
    case TE_LEFT_DOWN: Press(tool, p); break;
    case TE_MOVE: Move(tool, p); break;
    case TE_LEFT_UP: Release(tool, e->view, p); break;
    case TE_RIGHT_DOWN: Cancel(tool); break;
    // Returns before the revert below, since SetCurrentTool itself sends this event while it is
    // switching tools.
    case TE_FINISH: Cancel(tool); return;
    case TE_OUTSIDE: Outside(tool, e); return;
    case TE_BEFORE_PAINT: ShowFigures(tool, false); return;
    case TE_AFTER_PAINT: ShowFigures(tool, true); return;
    default: return;
  }
  if (withPoint) s.lastPoint = p;
  bool ends = kind == TE_LEFT_UP || kind == TE_RIGHT_DOWN;
  if (ends && s.cross.exists) SetLastPoint(e->view, s.A);
  // A first click leaves the tool active, so it does not revert until the second corner is set or
  // a right click cancels.
  if (ends && !s.active && CurrentToolId != kToolText) RevertToSelectionTool();
}

// ---- Rectangle Tool dialog ---------------------------------------------------------

BOOL TakeRadius(HWND dialog) {
  char text[kRadiusFieldChars + 1] = "";
  GetDlgItemText(dialog, IDC_RECT_RADIUS, text, sizeof text);
  double value = 0;
  // A field that does not read as a number leaves the dialog open. value serves this check only;
  // the radius comes from GetDlgItemMeasure.
  if (GetDlgFieldReal(&value, text, dialog, IDC_RECT_RADIUS) != 0) return TRUE;
  int radius = std::abs(int(GetDlgItemMeasure(dialog, IDC_RECT_RADIUS)));
  // A magnitude of 32768 would not fit a 16-bit coordinate, so it is stored as 32767.
  SetRectangleCornerRadius(Coord(std::min(radius, int(INT16_MAX))));
  EndDialog(dialog, 1);
  return TRUE;
}

}  // namespace

// The BoxMode values are the modifier bits themselves, so masking is the whole conversion.
int16_t BoxModeOf(int16_t keys) { return int16_t(keys & kModifierBits); }

// Gives the final box for the same mode that DragCorner uses for the feedback. From A (100,100) to
// (130,90), the centred mode gives x 70 to 130 and y 90 to 110.
bool BoxFromDrag(CoordPoint a, CoordPoint b, int16_t mode, DragBox* out) {
  CoordPoint c1 = a, c2 = b;
  switch (mode) {
    case kBoxCornerToCorner: break;
    case kBoxSquare: c2 = Squared(a, b); break;
    case kBoxCentred: c1 = Opposite(a, b); break;
    case kBoxSquareCentred:
      // Squares first and then mirrors the squared corner, so both halves are equal: (100,100) to
      // (130,90) gives 70 to 130 on both axes.
      c2 = Squared(a, b);
      c1 = Opposite(a, c2);
      break;
    default: return false;
  }
  *out = DragBox{std::min(c1.x, c2.x), std::max(c1.x, c2.x), std::min(c1.y, c2.y), std::max(c1.y, c2.y)};
  return true;
}

// Returns only the far corner and the kind; for a centred figure DrawFigure works out the opposite
// corner itself.
int16_t DragCorner(CoordPoint a, CoordPoint b, int16_t mode, CoordPoint* corner) {
  bool square = mode == kBoxSquare || mode == kBoxSquareCentred;
  *corner = square ? Squared(a, b) : b;
  return mode == kBoxCentred || mode == kBoxSquareCentred ? kDragFigureCentred : kDragFigureCorners;
}

void RectangleTool(int16_t kind, MouseEvent* event) { BoxTool_(kRectangle, kind, event); }
void OvalTool(int16_t kind, MouseEvent* event) { BoxTool_(kOval, kind, event); }

BOOL RECTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      SetDlgItemMeasure(dialog, RectangleCornerRadius, IDC_RECT_RADIUS);
      SetDlgItemUnitName(dialog, IDC_RECT_UNIT);
      return TRUE;
    case WM_COMMAND:
      switch (int(wParam)) {
        case IDOK: return TakeRadius(dialog);
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kHelpContext, kRectangleHelpContext); return TRUE;
      }
      return FALSE;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, kRectangleHelpContext);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int16_t RunRectangleDialog(HWND owner) { return RunToolDialog(IDD_RECTANGLE_TOOL, RECTDLG, owner); }

int16_t RunToolDialog(UINT templateId, DLGPROC proc, HWND owner) {
  RegisterProgramDialogs();
  int result = DialogBox(AppInstance, MAKEINTRESOURCE(templateId), owner, proc);
  // DialogBox gives a negative result on failure, which callers then see as 0, the same as Cancel.
  return int16_t(result < 0 ? 0 : result);
}
