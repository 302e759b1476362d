// The Polygon tool: a regular polygon dragged from its centre to a vertex
// (or, with Ctrl, to the middle of a side), or placed by two clicks; Shift
// constrains the pointer's direction. The finished outline goes to the shape
// builder, which rounds its corners by the dialog's corner radius and
// records it as one drawing step.
#include "tools/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/shapebuild.h"
#include "render/renderer.h"
#include "render/views.h"
#include "tools/box.h"
#include "tools/feedback.h"
#include "tools/handlers.h"
#include "tools/tools.h"

namespace {

constexpr double kFullTurn = 6.28318530717959;
// An outline repeats its first vertex at the end, so the largest polygon needs one entry more than
// it has sides.
constexpr int kPolygonPoints = kPolygonMaxSides + 1;
constexpr int kRadiusFieldChars = 20;
constexpr int kSidesFieldChars = 8;
constexpr int16_t kPolygonHelpContext = 1207;

// A drag runs kFirstDown, kDragging, kCompleting. Two clicks run kFirstDown, kPlaced, kCompleting,
// with kSecondDrag in between when the second press is dragged. Since 0 also stands for idle, test
// active before trusting kFirstDown.
enum PolygonState : int16_t {
  kFirstDown = 0,  // the centre pressed, no drag yet (idle while inactive)
  kDragging = 1,
  kPlaced = 2,     // the centre placed by a click
  kSecondDrag = 6, // dragging after the second press
  kCompleting = 7,
};

// What is on the screen now. Erasing repeats the same XOR drawing, so these values must stay as
// they were drawn until the figure has been erased.
struct PolygonFigure {
  bool shown;
  CoordPoint centre, pointer;
  int16_t modifiers;
};

struct PolygonToolState {
  bool active;
  int16_t state;
  bool pressed;
  // A is the centre, B the point that sets size and direction. lastPoint holds the latest pointer
  // position after any Shift constraint.
  CoordPoint A, B;
  CoordPoint lastPoint;
  int16_t modifiers;
  CrossMarker cross;
  PolygonFigure figure;
};
PolygonToolState g_polygon{};

// Clamping on every read keeps the outline arrays, sized for kPolygonMaxSides, from overflowing
// whatever the settings hold.
int16_t Sides() { return std::clamp(PolygonToolSettings.sides, kPolygonMinSides, kPolygonMaxSides); }

// ---- Feedback ----------------------------------------------------------------------

void DrawFigure(const PolygonFigure& f) {
  // Drawing is XOR, so a second call with the same figure removes it. The result also depends on
  // the side count and the view's mapping; neither may change while a figure is shown.
  HDC dc = GetXorDC();
  if (!dc) return;
  if (Sides() > kPolygonLargestOutlineShown) {
    DrawCircle(dc, f.centre.x, f.centre.y, f.pointer.x, f.pointer.y);
  } else {
    const SelectedMapping mapping = MappingOfView(CurrentViewSlot);
    CoordPoint outline[kPolygonPoints];
    PolygonOutline(f.centre, f.pointer, f.modifiers, outline);
    POINT device[kPolygonPoints];
    const int n = Sides() + 1;
    for (int i = 0; i < n; ++i) device[i] = mapping.Map(outline[i].x, outline[i].y);
    Polyline(dc, device, n);
  }
  ReleaseXorDC(dc);
}

// Modes other than the update send only a blank. The value shown is the distance from centre to
// pointer, which with Ctrl is the distance to a side's middle, not to a vertex. Halves round up:
// 10.5 shows as 11.
void ShowRadius(const PolygonFigure& f, int16_t mode) {
  if (mode != kToolReadoutUpdate) {
    ShowToolReadoutText(" ", mode);
    return;
  }
  const double radius = std::hypot(double(f.pointer.x) - f.centre.x, double(f.pointer.y) - f.centre.y);
  char value[16], text[48];
  FormatReadoutValue(WorldToUnits(RoundToShort(std::trunc(radius + 0.5))), value, sizeof value);
  std::snprintf(text, sizeof text, "%s:%s  ", LoadStringStatic(IDS_READOUT_RADIUS), value);
  ShowToolReadoutText(text, mode);
}

// Freezes the centre and modifiers into the figure; MoveFeedback changes only the pointer, so a
// modifier change has to end the feedback and begin it again.
void BeginFeedback(CoordPoint pointer) {
  PolygonToolState& s = g_polygon;
  s.figure = PolygonFigure{true, s.A, pointer, s.modifiers};
  CaptureToolMouse();
  DrawFigure(s.figure);
  ShowRadius(s.figure, kToolReadoutBegin);
  ShowRadius(s.figure, kToolReadoutUpdate);
}
void MoveFeedback(CoordPoint pointer) {
  PolygonToolState& s = g_polygon;
  if (!s.figure.shown || SameCoordPoint(pointer, s.figure.pointer)) return;
  // The old outline must be drawn over before the pointer is replaced, or it could no longer be
  // erased.
  DrawFigure(s.figure);
  s.figure.pointer = pointer;
  DrawFigure(s.figure);
  ShowRadius(s.figure, kToolReadoutUpdate);
}
void EndFeedback() {
  PolygonToolState& s = g_polygon;
  // With nothing shown this does nothing, so Cancel and a second click without a drag can call it
  // freely.
  if (!s.figure.shown) return;
  DrawFigure(s.figure);
  s.figure.shown = false;
  ShowRadius(s.figure, kToolReadoutClear);
  ReleaseToolMouse();
}

// For the outline, hiding and showing are the same toggle and shown stays set, so calls must come
// in pairs: false, then true.
void ShowFigures(bool show) {
  PolygonToolState& s = g_polygon;
  if (s.figure.shown) DrawFigure(s.figure);
  show ? ShowCross(s.cross) : HideCross(s.cross);
}

// ---- Building ----------------------------------------------------------------------

// The builder takes the centre, the vertices and the first vertex again.
void Build() {
  // A hexagon fills eight entries: the centre, six vertices and the first vertex again. The
  // modifiers used are those taken at the button release, so Ctrl counts as it stood then.
  PolygonToolState& s = g_polygon;
  CoordPoint outline[kPolygonPoints];
  PolygonOutline(s.A, s.B, s.modifiers, outline);
  uint32_t packed[kPolygonPoints + 1];
  packed[0] = PackPoint(s.A.x, s.A.y);
  const int n = Sides() + 1;
  for (int i = 0; i < n; ++i) packed[i + 1] = PackPoint(outline[i].x, outline[i].y);
  ShapeRequest rq{};
  rq.shapeKind = SK_POLYGON;
  rq.points = packed;
  ShapeBuild(kShapeBuildEvent, &rq);
}

// ---- Events ------------------------------------------------------------------------

void Press(CoordPoint p) {
  PolygonToolState& s = g_polygon;
  s.pressed = true;
  if (!s.active) {
    s.A = s.B = p;
    MarkCross(s.cross, p);
    s.active = true;
    s.state = kFirstDown;
    TellAttributesDialogToolStarts(CurrentToolId);
  } else if (s.state == kPlaced) {
    s.B = p;
  }
}

void Move(CoordPoint p) {
  PolygonToolState& s = g_polygon;
  if (!s.active) return;
  if (s.state == kFirstDown) {
    s.state = kDragging;
    BeginFeedback(p);
  } else if (s.state == kDragging || s.state == kSecondDrag) {
    MoveFeedback(p);
  } else if (s.state == kPlaced && s.pressed) {
    s.state = kSecondDrag;
    BeginFeedback(p);
  }
}

void Release(int16_t view, CoordPoint p) {
  PolygonToolState& s = g_polygon;
  s.pressed = false;
  if (!s.active) return;
  // No drag began, so this was a click: the centre stays, the cross remains and the tool waits for
  // a second press.
  if (s.state == kFirstDown) {
    s.state = kPlaced;
    return;
  }
  s.state = kCompleting;
  EraseCross(s.cross);
  s.B = p;
  EndFeedback();
  SetLastPoint(view, s.B);
  s.active = false;
  s.state = kFirstDown;
  // Too small a figure builds nothing, yet the tool has already gone back to idle and the caller
  // still sees the operation as ended.
  if (WithinPixels(s.A, s.B, kToolPointTolerancePixels)) return;
  Build();
}

// A right click or the finish event abandons the polygon.
void Cancel() {
  PolygonToolState& s = g_polygon;
  EraseCross(s.cross);
  EndFeedback();
  s.active = s.pressed = false;
  s.state = kFirstDown;
}

void ModifiersChanged() {
  PolygonToolState& s = g_polygon;
  if (s.state != kDragging && s.state != kSecondDrag) return;
  EndFeedback();
  // The stored point is reused as it is, so Ctrl reshapes the outline at once, while Shift takes
  // effect with the next pointer event.
  BeginFeedback(s.lastPoint);
}

void Outside(const MouseEvent* e) {
  if (!g_polygon.figure.shown) return;
  // The outline has to be erased before the view scrolls, because afterwards the same points map
  // to other pixels.
  ShowFigures(false);
  AutoScrollView(e->keys);
  ShowFigures(true);
}

// Shift keeps the pointer on a constraint direction from the centre, or
// from the view's last point before there is one.
CoordPoint Constrained(CoordPoint p) {
  const PolygonToolState& s = g_polygon;
  if (!(s.modifiers & kKeyShiftBit)) return p;
  short q[2] = {p.x, p.y};
  ConstrainPoint(s.cross.exists ? s.A : ViewLastPoint(), q);
  return CoordPoint{q[0], q[1]};
}

// ---- Polygon Tool dialog -----------------------------------------------------------

void ShowDerivedValues(int16_t sides) {
  const double theta = kFullTurn / sides;
  PolygonToolSettings.sides = sides;
  // These values must always match the side count, since PolygonOutline turns by them. For four
  // sides theta is a quarter turn: sine -1, cosine about 0, halfTangent 1.
  PolygonToolSettings.sine = -std::sin(theta);
  PolygonToolSettings.cosine = std::cos(theta);
  PolygonToolSettings.halfTangent = std::tan(theta / 2);
}

// Nothing is stored until both fields pass their checks. A refused field returns TRUE without
// EndDialog, so the dialog stays open for correction.
BOOL TakeSettings(HWND dialog) {
  char radius[kRadiusFieldChars + 1] = "", sides[kSidesFieldChars + 1] = "";
  GetDlgItemText(dialog, IDC_POLYGON_RADIUS, radius, sizeof radius);
  double real = 0;
  if (GetDlgFieldReal(&real, radius, dialog, IDC_POLYGON_RADIUS) != 0) return TRUE;
  GetDlgItemText(dialog, IDC_POLYGON_SIDES, sides, sizeof sides);
  // A count of sides takes no sign at all, not even a plus.
  if (std::strchr(sides, '+')) {
    RefuseField(dialog, IDC_POLYGON_SIDES);
    return TRUE;
  }
  int16_t count = 0;
  if (GetDlgFieldInt(&count, sides, 0, dialog, IDC_POLYGON_SIDES) != 0) return TRUE;
  // The sign is dropped, so -40 is stored as 40. The absolute value is taken as int because 32768,
  // from -32768, exceeds 16 bits; it is then capped at 32767.
  const int magnitude = std::abs(int(GetDlgItemMeasure(dialog, IDC_POLYGON_RADIUS)));
  PolygonToolSettings.cornerRadius = Coord(std::min(magnitude, int(INT16_MAX)));
  SetPolygonSides(count);
  EndDialog(dialog, 1);
  return TRUE;
}

}  // namespace

// Clamps before narrowing to 16 bits, so a large count cannot wrap, and keeps the divisor of the
// full turn above zero.
void SetPolygonSides(int sides) { ShowDerivedValues(int16_t(std::clamp<int>(sides, kPolygonMinSides, kPolygonMaxSides))); }

// Writes Sides() + 1 points, so out must have room for them; for a hexagon, out[0] and out[6] are
// the same vertex and the loop fills 1 to 5.
void PolygonOutline(CoordPoint centre, CoordPoint pointer, int16_t modifiers, CoordPoint* out) {
  const int n = Sides();
  CoordPoint first = pointer;
  if (modifiers & kKeyCtrlBit) {
    // The pointer is the middle of a side: the vertex lies half a side
    // along the perpendicular through it.
    const double d = std::hypot(double(pointer.x) - centre.x, double(pointer.y) - centre.y);
    // For a square with the pointer 100 from the centre, half a side is 100 * 1 = 100, which puts
    // the vertex about 141 from the centre.
    const double halfSide = d * PolygonToolSettings.halfTangent;
    short q[2], v[2];
    PerpendicularPoint(centre.x, centre.y, pointer.x, pointer.y, 0, q);
    PointAtDistance(pointer, CoordPoint{q[0], q[1]}, halfSide, v);
    first = CoordPoint{v[0], v[1]};
  }
  out[0] = out[n] = first;
  // The rotation carries on in doubles and only the copies are rounded, so rounding errors do not
  // add up around the polygon.
  double p[2] = {double(first.x), double(first.y)};
  for (int i = 1; i < n; ++i) {
    RotatePointAbout(p, centre.x, centre.y, PolygonToolSettings.sine, PolygonToolSettings.cosine);
    out[i] = CoordPoint{RoundToShort(p[0]), RoundToShort(p[1])};
  }
}

void PolygonTool(int16_t kind, MouseEvent* e) {
  if (!e) return;
  PolygonToolState& s = g_polygon;
  const int16_t keys = int16_t(e->keys & (kKeyShiftBit | kKeyCtrlBit));
  if (kind == TE_MODIFIERS) {
    if (keys == s.modifiers) return;
    s.modifiers = keys;
    ModifiersChanged();
    return;
  }
  const bool withPoint = kind >= TE_LEFT_DOWN && kind <= TE_LEFT_UP;
  CoordPoint p = withPoint ? CoordPoint{e->x, e->y} : s.lastPoint;
  // Small moves after a press are dropped before lastPoint is updated, so the distance is still
  // measured from the press and slow movement does eventually start a drag.
  if (kind == TE_MOVE && s.active && (s.state == kFirstDown || s.state == kPlaced) &&
      WithinPixels(p, s.lastPoint, kToolDragThresholdPixels))
    return;
  // This must precede Constrained, which reads the stored modifiers.
  if (kind == TE_LEFT_DOWN || kind == TE_LEFT_UP) s.modifiers = keys;
  if (withPoint) p = Constrained(p);
  switch (kind) {
    case TE_LEFT_DOWN: Press(p); break;
    case TE_MOVE: Move(p); break;
    case TE_LEFT_UP: Release(e->view, p); break;
    case TE_RIGHT_DOWN: Cancel(); break;
    case TE_FINISH: Cancel(); return;
    case TE_OUTSIDE: Outside(e); return;
    case TE_BEFORE_PAINT: ShowFigures(false); return;
    case TE_AFTER_PAINT: ShowFigures(true); return;
    default: return;
  }
  if (withPoint) s.lastPoint = p;
  const bool ends = kind == TE_LEFT_UP || kind == TE_RIGHT_DOWN;
  // After the click that places the centre, the cross is still marked, and the centre becomes the
  // view's last point.
  if (ends && s.cross.exists) SetLastPoint(e->view, s.A);
  // Covers a finished polygon and one too small to build. The first click leaves the tool active,
  // so it is kept for the second.
  if (kind == TE_LEFT_UP && !s.active) RevertToSelectionTool();
}

BOOL POLYGONDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      SetDlgItemMeasure(dialog, PolygonToolSettings.cornerRadius, IDC_POLYGON_RADIUS);
      SetDlgItemInt(dialog, IDC_POLYGON_SIDES, UINT(PolygonToolSettings.sides), FALSE);
      SetDlgItemUnitName(dialog, IDC_POLYGON_UNIT);
      return TRUE;
    case WM_COMMAND:
      // The whole wParam is compared with the control ids, as in 16-bit Windows, where WM_COMMAND
      // carries the notification code in lParam.
      switch (int(wParam)) {
        case IDOK: return TakeSettings(dialog);
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kHelpContext, kPolygonHelpContext); return TRUE;
      }
      return FALSE;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, kPolygonHelpContext);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int16_t RunPolygonDialog(HWND owner) { return RunToolDialog(IDD_POLYGON_TOOL, POLYGONDLG, owner); }
