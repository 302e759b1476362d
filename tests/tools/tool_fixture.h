// A drawing with an empty undo ring and one Outline view at 100 % over a
// striped memory DC, the view's top-left corner at the page point
// (-2000, 3500) and 16 units to a pixel (so the point tolerance is 48 units
// and the drag threshold 96), Tool Lock on and the readout's stand-in
// listening: what the drawing tools' tests drive through the dispatcher.
#pragma once

#include <vector>

#include "base/readoutcalls.h"
#include "model/curvebuild.h"
#include "model/currentattributes.h"
#include "tests/model/enginefixture.h"
#include "tests/render/view_fixture.h"
#include "tools/tools.h"

class DrawingToolTest : public EngineTest {
 protected:
  using Path = std::vector<uint16_t>;
  static constexpr int16_t kLeft = kKeyLeftBit;

  void SetUp() override {
    EngineTest::SetUp();
    InitAttributeDefaults();
    CurrentAttributes.lineKind = FK_COLOR;
    CurrentAttributes.fillKind = FK_NONE;
    view_.Open(400, 300, -2000, 3500);
    CurrentViewSlot = 0;
    CurveBuilder = CurveBuilderState{};
    ReadoutMessageService = StandInReadoutMessage;
    ResetToolDispatcher();
    ResetCurrentTool();
    FramePreferences.toolLock = 1;
  }
  void TearDown() override {
    Send(TE_FINISH, 0, 0, 0);
    ResetToolDispatcher();
    ResetCurrentTool();
    FramePreferences.toolLock = 0;  // the next suites expect the default
    view_.Close();
    CurveBuilder = CurveBuilderState{};
    EngineTest::TearDown();
  }

  static void Send(int16_t kind, int16_t keys, Coord x, Coord y) {
    MouseEvent e{keys, x, y, 0};
    DispatchToolEvent(kind, &e);
  }
  static void Down(CoordPoint p, int16_t keys = kLeft) { Send(TE_LEFT_DOWN, keys, p.x, p.y); }
  static void Move(CoordPoint p, int16_t keys = kLeft) { Send(TE_MOVE, keys, p.x, p.y); }
  static void Up(CoordPoint p, int16_t keys = 0) { Send(TE_LEFT_UP, keys, p.x, p.y); }
  // keys: the modifiers held with the button.
  static void Click(CoordPoint p, int16_t keys = 0) {
    Down(p, int16_t(keys | kLeft));
    Up(p, keys);
  }

  // An empty drawing with an empty undo ring again.
  void FreshDrawing() {
    EngineTest::TearDown();
    EngineTest::SetUp();
  }
  static std::vector<Path> Objects() { return Shown()[1]; }
  // The one object the drawing holds, the drawing emptied again.
  Path OnlyObject() {
    std::vector<Path> objects = Objects();
    EXPECT_EQ(objects.size(), 1u);
    FreshDrawing();
    return objects.size() == 1 ? objects[0] : Path{};
  }
  // The one object a tool built, which must undo in one step.
  Path TakeBuiltAndUndo() {
    std::vector<Path> objects = Objects();
    ModifyRequest rq{};
    Modify(MK_UNDO, &rq);
    EXPECT_TRUE(Objects().empty()) << "one undo removes the whole object";
    EXPECT_EQ(objects.size(), 1u);
    FreshDrawing();
    return objects.size() == 1 ? objects[0] : Path{};
  }

  StripedDrawingView view_;
};
