// The drawing of the editing engine's tests with one Outline view in slot 0
// whose window draws into a striped memory DC, for the transform tools and
// dialogs: a square path from (1000, 1000) to (2000, 2000) on layer 1,
// selected, and what the drawing showed before the test acted.
#pragma once

#include <gtest/gtest.h>

#include <win16/win16.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "../render/view_fixture.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/geometry.h"
#include "render/views.h"
#include "tools/tools.h"
#include "tools/selecttools.h"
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
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    SetPrintSettings(print);
    ASSERT_EQ(InitViewMapping(0), 0);
    DrawingOpen = 1;
    StartingUp = 0;
    SensitivityChoice = 1;
    HandleSizeChoice = 1;
    UpdateHandleSizes();
    OpenView(0, kViewWindow, kViewOutline, 3, 0, kViewOriginY, kSurfaceWidth, kSurfaceHeight);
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
    SetLastPointLock(1);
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
    SetLastPointLock(0);
    EngineTest::TearDown();
  }

  // A closed rectangular path of the width and height (a square by default)
  // with its lower left corner at (x, y).
  static void DrawSquare(Coord x, Coord y, Coord side, Coord height = 0) {
    Coord w = side, h = height ? height : side;
    ObjectWriter o;
    o.Path();
    o.Subpath({x, Coord(x + w), y, Coord(y + h)});
    o.Style(FK_COLOR);
    o.Move(x, y);
    o.LineTo(Coord(x + w), y);
    o.LineTo(Coord(x + w), Coord(y + h));
    o.LineTo(x, Coord(y + h));
    o.LineTo(x, y);
    o.CloseAll();
    Buffer(o.words());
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

  // The drawing as it was when the test began (on layer 1), selected, with
  // an empty undo ring; the screen as it is then is the one feedback must
  // leave behind.
  void RestoreOriginal() {
    Modify(MK_FREE, nullptr);
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    for (int16_t n : {int16_t(1), int16_t(2), int16_t(3), int16_t(LIST_LINK_FRAMES)}) {
      rq.list = n;
      ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    }
    ASSERT_EQ(Modify(MK_INITIALISE, nullptr), 0);
    for (const std::vector<uint16_t>& record : original_.at(1)) {
      Buffer(record);
      ModifyRequest draw{};
      ASSERT_LE(Modify(MK_DRAW, &draw), 1);
    }
    SelectAll();
    ASSERT_EQ(Shown(), original_);
    pixels_ = surface_->Pixels();
  }

  // The tool changed the drawing as the request made directly on the
  // original drawing does, and one undo gives the drawing back (within the
  // unit that undoing by the inverse transform may lose).
  void ExpectSameAsRequest(int16_t kind, ModifyRequest expected) {
    Drawing byTool = Shown();
    EXPECT_NE(byTool, original_) << "the tool changed nothing";
    ModifyRequest undo{};
    Modify(MK_UNDO, &undo);
    ExpectNearOriginal();
    RestoreOriginal();
    Modify(kind, &expected);
    EXPECT_EQ(Shown(), byTool);
  }
  // Every word of every record within 1 of the original's.
  void ExpectNearOriginal() {
    Drawing now = Shown();
    ASSERT_EQ(now.size(), original_.size());
    for (const auto& [list, records] : original_) {
      ASSERT_EQ(now[list].size(), records.size()) << "list " << list;
      for (size_t r = 0; r < records.size(); ++r) {
        ASSERT_EQ(now[list][r].size(), records[r].size());
        for (size_t w = 0; w < records[r].size(); ++w)
          EXPECT_LE(std::abs(int(int16_t(now[list][r][w])) - int(int16_t(records[r][w]))), 1)
              << "list " << list << " record " << r << " word " << w;
      }
    }
  }
  void ExpectUnchanged() { EXPECT_EQ(Shown(), original_); }
  void ExpectPixelsAsBefore() { EXPECT_TRUE(surface_->Changed(pixels_).empty()) << "feedback left on screen"; }

  Drawing original_;
  std::vector<COLORREF> pixels_;
  MemorySurface* surface_ = nullptr;
};

// What the tools asked of the readout and the drag outlines.
struct ToolFeedbackLog {
  std::vector<std::string> readout;
  int outlineToggles = 0;
  int outlinesWithText = 0;
};
inline ToolFeedbackLog g_feedback;

inline void RecordFeedbackHooks() {
  g_feedback = ToolFeedbackLog{};
  TransformToolHooks.readoutShown = [] { return true; };
  TransformToolHooks.showReadoutMessage = [](const char* text, int16_t) { g_feedback.readout.push_back(text); };
  TransformToolHooks.toggleDragOutlines = [](int16_t includeText, int16_t* complete) -> int16_t {
    ++g_feedback.outlineToggles;
    if (includeText) ++g_feedback.outlinesWithText;
    if (complete) *complete = 1;
    return 1;
  };
}

// The first object of the outline copy, its flags and undo mask cleared.
inline std::vector<uint16_t> FirstOutlineObject() {
  auto* b = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  const uint16_t* object = b + kOutlineCopyWord + 1;
  std::vector<uint16_t> words(object, object + AtomLength(object));
  GlobalUnlock(AtomBuffer);
  SetAtomFlagByte(words.data(), 0);
  SetUndoMask(words.data(), 0);
  return words;
}
