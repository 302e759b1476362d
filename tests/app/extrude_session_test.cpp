// The Extrude dialog and its on-screen tool as a user meets them: a
// rectangle drawn and selected, Effects > Extrude chosen (twice), the
// vanishing point typed, the gizmo's vanishing marker, box and sun dragged
// with the mouse, Apply, a click on the drawing beside the handles, Undo,
// another tool that rolls the dialog up, and Close.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/dialogs/extrudedlg.h"
#include "base/commandids.h"
#include "base/dlgfields.h"
#include "base/res/dialogs.h"
#include "base/units.h"
#include "effects/extrude.h"
#include "render/views.h"
#include "session_fixture.h"
#include "tools/extrudetool.h"

namespace {

using namespace session;

HWND g_dialog;
std::string g_title;
int16_t g_toolWhileOpen = -1, g_toolAfterClose = -1;
int g_dialogsOpen = 0;
Seen g_drawn, g_withGizmo, g_extruded, g_undone;
bool g_gizmoShown = false, g_applyGreyedAfter = false, g_applyOfferedByClick = false, g_rolledUp = false;
bool g_closed = false, g_nothingLeftOnScreen = false;
CoordPoint g_typedVanish{}, g_liveVanish{}, g_droppedVanish{};
double g_depthPastFront = -1, g_depthOnVanish = -1, g_deepest = -2, g_sunDistance = -1, g_sunRadius = -2;
ExtrudeDrawingSettings g_readBack{}, g_shown{};
ExtrudeDrawingSettings g_drawingCopyBeforeApply{}, g_drawingCopyAfterApply{};
int g_heightOpen = 0, g_heightRolled = 0;

POINT ControlPoint(int id) {
  RECT r;
  GetWindowRect(GetDlgItem(ExtrudeDialogWindow, id), &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

int WindowHeight(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

// The screen pixel of a page point in the active view, and back.
POINT ScreenOf(CoordPoint p) {
  POINT s = MappingOfView(CurrentViewSlot).Map(p.x, p.y);
  ClientToScreen(ViewSlots[CurrentViewSlot].window, &s);
  return s;
}
CoordPoint PageOf(POINT screen) {
  ScreenToClient(ViewSlots[CurrentViewSlot].window, &screen);
  short page[2];
  DeviceToPagePoint(CurrentViewSlot, short(screen.x), short(screen.y), page);
  return CoordPoint{page[0], page[1]};
}
CoordPoint PageInView(int dx, int dy) { return PageOf(PointInView(dx, dy)); }

POINT HitBoxMiddle() {
  const Box b = ExtrudeToolState().hitBox;
  return ScreenOf(CoordPoint{Coord((b.xmin + b.xmax) / 2), Coord((b.ymin + b.ymax) / 2)});
}
POINT VanishOnScreen() { return ScreenOf(CoordPoint{LiveExtrude.values.vanishX, LiveExtrude.values.vanishY}); }

BOOL CALLBACK CountExtrudeDialogs(HWND window, LPARAM) {
  char title[32] = {};
  GetWindowText(window, title, sizeof title);
  if (std::string(title) == "Extrude" && IsWindowVisible(window)) ++g_dialogsOpen;
  return TRUE;
}

// A field's text set as typed; the field is left for the next step's click.
void TypeMeasure(int id, Coord value) { SetDlgItemMeasure(ExtrudeDialogWindow, value, id); }

TEST_F(Session, ExtrudeDialogAndItsGizmoWorkTogether) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(100, 100, 300, 200); break;
                case 2:
                  g_drawn = Look();
                  ChooseMenuCommand(CMD_EXTRUDE);
                  break;
                case 3: {
                  g_dialog = ExtrudeDialogWindow;
                  if (!g_dialog) return ExitWithoutSaving();
                  char title[32] = {};
                  GetWindowText(g_dialog, title, sizeof title);
                  g_title = title;
                  g_toolWhileOpen = CurrentToolId;
                  // Out of the way of the drawing, as the user would drag it.
                  RECT r;
                  GetWindowRect(g_dialog, &r);
                  SetWindowPos(g_dialog, HWND(), 1024 - (r.right - r.left), 768 - (r.bottom - r.top), 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER);
                  SetActiveWindow(FrameWindow);
                  ChooseMenuCommand(CMD_EXTRUDE);  // greyed while open: nothing happens
                  break;
                }
                case 4:
                  EnumWindows(CountExtrudeDialogs, 0);
                  ClickAt(ControlPoint(IDC_EXTRUDE_HORIZONTAL));  // the dialog comes forward
                  break;
                case 5: ClickAt(ControlPoint(IDC_EXTRUDE_HORIZONTAL)); break;
                case 6:
                  // The vanishing point above and to the right of the rectangle.
                  g_typedVanish = PageInView(450, 40);
                  TypeMeasure(IDC_EXTRUDE_HORIZONTAL, Coord(g_typedVanish.x - RulerOrigin.x));
                  TypeMeasure(IDC_EXTRUDE_VERTICAL, Coord(g_typedVanish.y - RulerOrigin.y));
                  ClickAt(ControlPoint(IDC_EXTRUDE_DEPTH));
                  break;
                case 7:
                  g_liveVanish = CoordPoint{LiveExtrude.values.vanishX, LiveExtrude.values.vanishY};
                  UserTestMouseMove(PointInView(600, 300).x, PointInView(600, 300).y);
                  break;
                case 8:
                  g_withGizmo = Look();
                  g_gizmoShown = ExtrudeToolState().boxDrawn && ExtrudeToolState().vanishDrawn;
                  DragBetween(VanishOnScreen(), PointInView(420, 30));
                  break;
                case 9:
                  g_droppedVanish = PageInView(420, 30);
                  g_shown = LiveExtrude.values;
                  g_readBack = LiveExtrude.values;
                  ReadExtrudeFields(ExtrudeDialogWindow, true, g_readBack);
                  // The box past the front, away from the vanishing point.
                  DragBetween(HitBoxMiddle(), PointInView(60, 250));
                  break;
                case 10:
                  g_depthPastFront = LiveExtrude.values.perspectiveDepth;
                  // Onto the vanishing point and a little past it.
                  DragBetween(HitBoxMiddle(), POINT{VanishOnScreen().x + 10, VanishOnScreen().y - 5});
                  break;
                case 11: {
                  g_depthOnVanish = LiveExtrude.values.perspectiveDepth;
                  const ExtrudeToolView s = ExtrudeToolState();
                  CoordPoint centre{Coord((s.left >> 1) + (s.right >> 1)), Coord((s.top >> 1) + (s.bottom >> 1))};
                  g_deepest = 99.0 * ExtrudeDominantDistance(CoordPoint{LiveExtrude.values.vanishX,
                                                                        LiveExtrude.values.vanishY},
                                                             centre);
                  ClickAt(ControlPoint(IDC_EXTRUDE_MORE));
                  break;
                }
                case 12: ClickAt(ControlPoint(IDC_EXTRUDE_SHADED)); break;
                case 13:
                  DragBetween(ScreenOf(CoordPoint{LiveExtrude.values.lightX, LiveExtrude.values.lightY}),
                              PointInView(30, 280));
                  break;
                case 14: {
                  const CoordPoint c = ExtrudeCircle.centre;
                  g_sunDistance = std::hypot(LiveExtrude.values.lightX - c.x, LiveExtrude.values.lightY - c.y);
                  const ExtrudeToolView s = ExtrudeToolState();
                  g_sunRadius = 0.7 * std::max(s.right - s.left, s.top - s.bottom);
                  g_drawingCopyBeforeApply = ExtrudeSettings;
                  ClickAt(ControlPoint(IDC_EXTRUDE_APPLY));
                  break;
                }
                case 15:
                  g_extruded = Look();
                  g_drawingCopyAfterApply = ExtrudeSettings;
                  g_applyGreyedAfter = !IsWindowEnabled(GetDlgItem(ExtrudeDialogWindow, IDC_EXTRUDE_APPLY));
                  ClickInView(100, 120);  // the rectangle's left side, beside the gizmo's handles
                  break;
                case 16:
                  g_applyOfferedByClick = IsWindowEnabled(GetDlgItem(ExtrudeDialogWindow, IDC_EXTRUDE_APPLY));
                  SetActiveWindow(FrameWindow);
                  ChooseMenuCommand(CMD_UNDO);
                  break;
                case 17:
                  g_undone = Look();
                  g_heightOpen = WindowHeight(ExtrudeDialogWindow);
                  ClickAt(ToolButtonPoint(kToolRectangle));
                  break;
                case 18:
                  g_heightRolled = WindowHeight(ExtrudeDialogWindow);
                  g_rolledUp = CurrentToolId == kToolRectangle;
                  ClickAt(MaximiseBoxPoint(ExtrudeDialogWindow));
                  break;
                case 19: ClickAt(ControlPoint(IDCANCEL)); break;
                case 20: {
                  g_closed = !ExtrudeDialogWindow && !IsWindow(g_dialog);
                  g_toolAfterClose = CurrentToolId;
                  const std::vector<COLORREF> now = ViewPixels();
                  g_nothingLeftOnScreen = now == RedrawnViewPixels();
                  ExitWithoutSaving();
                  break;
                }
                default: break;
              }
            }),
            0);
  ASSERT_TRUE(g_dialog);
  EXPECT_EQ(g_title, "Extrude");
  EXPECT_EQ(g_toolWhileOpen, kToolExtrude);
  EXPECT_EQ(g_dialogsOpen, 1);

  // Typed and read into the live copy when the field was left.
  // (The field shows inches to three places: within a unit.)
  EXPECT_NEAR(g_liveVanish.x, g_typedVanish.x, 1);
  EXPECT_NEAR(g_liveVanish.y, g_typedVanish.y, 1);
  EXPECT_TRUE(g_gizmoShown);
  EXPECT_NE(g_withGizmo.pixels, g_drawn.pixels) << "the wire box and the marker show";

  // The marker dragged: the live copy and the fields follow.
  EXPECT_NEAR(g_shown.vanishX, g_droppedVanish.x, 1);
  EXPECT_NEAR(g_shown.vanishY, g_droppedVanish.y, 1);
  EXPECT_NEAR(g_readBack.vanishX, g_shown.vanishX, 2) << "field 801";
  EXPECT_NEAR(g_readBack.vanishY, g_shown.vanishY, 2) << "field 802";

  // The box: past the front no depth, onto the vanishing point the deepest.
  EXPECT_DOUBLE_EQ(g_depthPastFront, 0.0);
  EXPECT_DOUBLE_EQ(g_depthOnVanish, g_deepest);
  // The sun snaps onto its circle.
  EXPECT_NEAR(g_sunDistance, g_sunRadius, 1.5);

  // Apply: the back copy, the side faces and the front copy; Apply greys.
  EXPECT_EQ(ObjectsOfType(g_drawn, AT_INST), 1);
  EXPECT_GE(ObjectsOfType(g_extruded, AT_INST), 6) << "back, four sides, front";
  EXPECT_NE(g_extruded.pixels, g_drawn.pixels);
  EXPECT_EQ(g_drawingCopyBeforeApply.shaded, 0) << "the drawing copy waited for Apply";
  EXPECT_EQ(g_drawingCopyAfterApply.shaded, 1);
  EXPECT_NEAR(g_drawingCopyAfterApply.perspectiveDepth, g_deepest, 0.05) << "as field 803 shows it";
  EXPECT_TRUE(g_applyGreyedAfter);
  EXPECT_TRUE(g_applyOfferedByClick);
  // One Undo takes the whole extrusion away.
  EXPECT_EQ(g_undone.objects, g_drawn.objects);

  EXPECT_TRUE(g_rolledUp);
  EXPECT_LT(g_heightRolled, g_heightOpen);
  EXPECT_TRUE(g_closed);
  EXPECT_EQ(g_toolAfterClose, kToolSelection) << "closing brings back the tool current when it opened";
  EXPECT_TRUE(g_nothingLeftOnScreen) << "the gizmo is erased";
}

}  // namespace
