// The drawing of the editing engine's tests with one Outline view in slot 0
// whose window draws into a striped memory DC, for the transform tools and
// dialogs: a square path from (1000, 1000) to (2000, 2000) on layer 1,
// selected, and what the drawing showed before the test acted.
#pragma once

#include <gtest/gtest.h>

#include <win16/win16.h>

#include "../model/enginefixture.h"
#include "../render/view_fixture.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/geometry.h"
#include "render/views.h"
#include "tools/tools.h"
#include "tools/transformtools.h"

inline HDC g_surfaceDC;
inline const TransformDialogSettings kDefaultTransformSettings{{0, 0}, {1.0, 1.0}, 0, 1, 0.0, 0, 0.0, 1, 1, 0.0};

// The handle reach g of the view in drawing units (3 pixels).
constexpr Coord kReach = 48;

class TransformTest : public EngineTest {
 protected:
  static constexpr int kSurfaceWidth = 800;
  static constexpr int kSurfaceHeight = 600;
  // The view shows x from 0 and y up to 9600 at 16 units a pixel.
  static constexpr short kViewOriginY = 9600;

  void SetUp() override {
    EngineTest::SetUp();
    ResetViewTable();
    UseStandInViewWindows();
    CurrentPrintSettings.pageWidth = 9792;
    CurrentPrintSettings.pageHeight = 12672;
    ASSERT_EQ(InitViewMapping(0), 0);
    DrawingOpen = 1;
    StartingUp = 0;
    SensitivityChoice = 1;
    HandleSizeChoice = 1;
    UpdateHandleSizes();
    OpenView(0, kViewWindow, kViewOutline, 3, 0, kViewOriginY, kSurfaceWidth, kSurfaceHeight);
    ActiveViewSlot = 0;
    CurrentViewSlot = 0;
    ActiveViewWindow = kViewWindow;
    surface_ = new MemorySurface(kSurfaceWidth, kSurfaceHeight);
    g_surfaceDC = surface_->dc();
    ViewWindows.getDC = [](HWND) { return g_surfaceDC; };
    ViewWindows.releaseDC = [](HWND, HDC) {};
    ResetToolDispatcher();
    ResetCurrentTool();
    ResetRotateTool();
    ResetSkewTool();
    ResetMirrorTool();
    ResetTransformToolHooks();
    // A release sets the last point, whose marker would be drawn on the
    // surface among the tools' feedback.
    LastPointLock = 1;
    SetConstrainAngle(0.0);
    TransformDialogs = kDefaultTransformSettings;
    DecimalSeparator = '.';
    DrawSquare(1000, 1000, 1000);
    SelectAll();
    original_ = Shown();
    pixels_ = surface_->Pixels();
  }
  void TearDown() override {
    ResetRotateTool();
    ResetSkewTool();
    ResetMirrorTool();
    ResetCurrentTool();
    delete surface_;
    g_surfaceDC = HDC();
    FreeViewPens();
    ResetViewWindowServices();
    SetActivePointMapper(nullptr);
    TransformDialogs = kDefaultTransformSettings;
    DecimalSeparator = '.';
    LastPointLock = 0;
    EngineTest::TearDown();
  }

  // A closed square path of the side with its lower left corner at (x, y).
  static void DrawSquare(Coord x, Coord y, Coord side) {
    ObjectWriter w;
    w.Path();
    w.Subpath({x, Coord(x + side), y, Coord(y + side)});
    w.Style(FK_COLOR);
    w.Move(x, y);
    w.LineTo(Coord(x + side), y);
    w.LineTo(Coord(x + side), Coord(y + side));
    w.LineTo(x, Coord(y + side));
    w.LineTo(x, y);
    w.CloseAll();
    Buffer(w.words());
    ModifyRequest rq{};
    ASSERT_LE(Modify(MK_DRAW, &rq), 1);
  }
  static void SelectAll() {
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
  }

  static void Use(int16_t tool) { SetCurrentTool(tool); }
  static void Send(int16_t kind, int16_t keys, Coord x, Coord y) {
    MouseEvent e{keys, x, y, 0};
    DispatchToolEvent(kind, &e);
  }
  // A press at from, moves to the point and a release there, all with the
  // same keys, by the left or the right button.
  static void Drag(CoordPoint from, CoordPoint to, int16_t keys = 0, bool right = false) {
    Send(TE_MOVE, keys, from.x, from.y);
    Send(right ? TE_RIGHT_DOWN : TE_LEFT_DOWN, keys, from.x, from.y);
    Send(TE_MOVE, keys, Coord((from.x + to.x) / 2), Coord((from.y + to.y) / 2));
    Send(TE_MOVE, keys, to.x, to.y);
    Send(right ? TE_RIGHT_UP : TE_LEFT_UP, keys, to.x, to.y);
  }

  // The tool changed the drawing as the request made directly does, and one
  // undo gives the drawing back.
  void ExpectSameAsRequest(int16_t kind, ModifyRequest expected) {
    Drawing byTool = Shown();
    EXPECT_NE(byTool, original_) << "the tool changed nothing";
    ModifyRequest undo{};
    Modify(MK_UNDO, &undo);
    EXPECT_EQ(Shown(), original_) << "one undo does not restore the drawing";
    SelectAll();
    Modify(kind, &expected);
    EXPECT_EQ(Shown(), byTool);
  }
  void ExpectUnchanged() { EXPECT_EQ(Shown(), original_); }
  void ExpectPixelsAsBefore() { EXPECT_TRUE(surface_->Changed(pixels_).empty()) << "feedback left on screen"; }

  Drawing original_;
  std::vector<COLORREF> pixels_;
  MemorySurface* surface_ = nullptr;
};
