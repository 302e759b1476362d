// Every repaint of a view leaves exactly what a full redraw draws: after a
// table of everyday edits made through the whole program (drawing, moving
// and scaling by a handle, deleting an object that overlaps another, undo,
// a fill applied from the menu, a dialog opened and closed over the view),
// the view's pixels are compared with a full redraw of it.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>
#include <vector>

#include "app/frame/commands.h"
#include "base/commandids.h"
#include "base/toolevent.h"
#include "model/currentattributes.h"
#include "session_fixture.h"

namespace {

using namespace session;

using Action = void (*)();

void PickRectangleTool() { ClickAt(ToolButtonPoint(kToolRectangle)); }
void PickOvalTool() { ClickAt(ToolButtonPoint(kToolOval)); }
void PickSelectionTool() { ClickAt(ToolButtonPoint(kToolSelection)); }
void DrawRectangle() { DragInView(60, 60, 200, 160); }
void DrawOverlappingOval() { DragInView(120, 100, 260, 220); }
void MoveTheRectangle() { DragInView(130, 60, 250, 150); }  // by its top edge
void ScaleByTheCorner() { DragInView(200, 160, 260, 230); }
void SelectTheRectangle() { ClickInView(130, 60); }
void DeleteTheSelection() { PressKey(VK_DELETE); }
void Undo() { PressWith(VK_CONTROL, 'Z'); }
void FillBlack() { ChooseMenuCommand(CMD_FILL_BLACK); }
void OpenThePreferences() { ChooseMenuCommand(CMD_PREFERENCES); }
void CloseTheDialog() { PressKey(VK_ESCAPE); }

struct Case {
  const char* name;
  std::vector<Action> actions;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"a rectangle drawn", {PickRectangleTool, DrawRectangle}},
      {"moved by its edge", {PickRectangleTool, DrawRectangle, PickSelectionTool, MoveTheRectangle}},
      {"scaled by its corner handle", {PickRectangleTool, DrawRectangle, PickSelectionTool, ScaleByTheCorner}},
      {"filled from the menu", {PickRectangleTool, DrawRectangle, FillBlack}},
      {"an overlapping oval deleted",
       {PickRectangleTool, DrawRectangle, FillBlack, PickOvalTool, DrawOverlappingOval, DeleteTheSelection}},
      {"a move undone", {PickRectangleTool, DrawRectangle, PickSelectionTool, MoveTheRectangle, Undo}},
      {"a dialog closed over the view",
       {PickRectangleTool, DrawRectangle, FillBlack, OpenThePreferences, CloseTheDialog}},
      {"selected again after a deselect",
       {PickRectangleTool, DrawRectangle, PickSelectionTool, SelectTheRectangle, SelectTheRectangle}},
  };
  return cases;
}

const Case* g_case = nullptr;
std::vector<COLORREF> g_shown, g_redrawn;
size_t g_objects = 0;

void RunTheCase(int step) {
  const std::vector<Action>& actions = g_case->actions;
  if (step < int(actions.size())) {
    actions[size_t(step)]();
    return;
  }
  if (step == int(actions.size())) {
    // The pointer moves on over an empty part of the view, as a user's
    // does: the tools show their idle handles again at the next event, and
    // every repaint the last action posted has happened before the view is
    // read.
    POINT p = PointInView(420, 330);
    UserTestMouseMove(p.x, p.y);
    return;
  }
  if (step == int(actions.size()) + 1) {
    Seen seen = Look();
    g_objects = 0;
    for (const auto& layer : seen.objects) g_objects += layer.second.size();
    g_shown = seen.pixels;
    g_redrawn = RedrawnViewPixels();
    ExitWithoutSaving();
  }
}

TEST_F(Session, EveryRepaintLeavesWhatAFullRedrawDraws) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    WriteSettingsFile("");
    g_case = &c;
    g_shown.clear();
    g_redrawn.clear();
    ASSERT_EQ(Run("", RunTheCase), 0);
    // The fill chosen from the menu stays the program's current one; the
    // other sessions of this program start from the defaults.
    InitAttributeDefaults();
    EXPECT_GE(g_objects, 1u) << "the edit left something to look at";
    ASSERT_FALSE(g_shown.empty());
    ASSERT_EQ(g_shown.size(), g_redrawn.size());
    size_t differing = 0;
    for (size_t i = 0; i < g_shown.size(); ++i) differing += g_shown[i] != g_redrawn[i];
    EXPECT_EQ(differing, 0u) << "pixels left behind that a full redraw does not draw";
  }
}

}  // namespace
