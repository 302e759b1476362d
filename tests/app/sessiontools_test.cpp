// The drawing tools as a user meets them on the headless screen: drags that
// end wherever the button is released, captures that are given back, and
// the settings and dialogs the tools follow.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>
#include <vector>

#include "app/aligndlg.h"
#include "app/frame.h"
#include "base/frame.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "model/atoms.h"
#include "session_fixture.h"
#include "tools/tools.h"

namespace {

using namespace session;

// Where a drag begun in the first view is released.
enum class Release { kInTheView, kOverTheToolbox, kInTheOtherView, kOutsideTheFrame };
// Whose drag it is.
enum class Dragger { kRectangleTool, kRotateHandle, kSelectionMove };

struct DragCase {
  Dragger dragger;
  Release release;
  const char* name;
};

// The frame is made smaller than the screen, so that a point lies outside
// it, and a second view is opened beside the first (Window > New preview,
// then Tile).
constexpr RECT kFrameRect{0, 0, 560, 420};
constexpr POINT kOutsideTheFrame{600, 450};

void ShrinkTheFrameAndOpenASecondView() {
  ShowWindow(FrameWindow, SW_RESTORE);
  SetWindowPos(FrameWindow, HWND(), kFrameRect.left, kFrameRect.top, kFrameRect.right, kFrameRect.bottom,
               SWP_NOZORDER);
  UserTestKey(VK_MENU, TRUE);
  PressKey('W');
  UserTestKey(VK_MENU, FALSE);
  PressKey('P');
}

void TileTheViews() {
  UserTestKey(VK_SHIFT, TRUE);
  PressKey(VK_F4);
  UserTestKey(VK_SHIFT, FALSE);
}

int16_t OtherViewSlot() {
  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot)
    if (ViewSlots[slot].inUse && slot != CurrentViewSlot) return slot;
  return -1;
}

// The rectangle every case starts from, drawn in the current view between
// these two pixels of its drawing area; it stays selected.
constexpr POINT kRectFrom{30, 30}, kRectTo{90, 80};

void DrawTheRectangle() {
  ClickAt(ToolButtonPoint(kToolRectangle));
  DragBetween(PointInView(kRectFrom.x, kRectFrom.y), PointInView(kRectTo.x, kRectTo.y));
}

// The press that starts the case's drag, and the tool it needs.
POINT PressPointOf(Dragger d) {
  switch (d) {
    case Dragger::kRectangleTool: return PointInView(kRectTo.x + 20, kRectFrom.y);
    case Dragger::kRotateHandle: {
      // The top handle lies above the middle of the box's top side, by the
      // handle's half size (3 pixels at the default handle size).
      return PointInView((kRectFrom.x + kRectTo.x) / 2, kRectFrom.y - 3);
    }
    case Dragger::kSelectionMove: return PointInView((kRectFrom.x + kRectTo.x) / 2, (kRectFrom.y + kRectTo.y) / 2);
  }
  return POINT{};
}

int16_t ToolOf(Dragger d) {
  switch (d) {
    case Dragger::kRectangleTool: return kToolRectangle;
    case Dragger::kRotateHandle: return kToolRotate;
    case Dragger::kSelectionMove: return kToolSelection;
  }
  return kToolSelection;
}

POINT ReleasePointOf(Release r) {
  switch (r) {
    case Release::kInTheView: return PointInView(kRectTo.x + 60, kRectTo.y + 40);
    case Release::kOverTheToolbox: return ToolButtonPoint(kToolText);
    case Release::kInTheOtherView: return ViewPoint(OtherViewSlot(), 40, 40);
    case Release::kOutsideTheFrame: return kOutsideTheFrame;
  }
  return POINT{};
}

class DragReleasedElsewhere : public Session, public ::testing::WithParamInterface<DragCase> {};

DragCase g_case;
Seen g_before, g_after, g_afterClick;
// Beside the rectangle: a click there neither ends a drag nor changes it.
constexpr POINT kEmptySpot{10, kRectTo.y + 30};
bool g_releasedOverAnotherWindow = false;
bool g_mouseFreeAfter = false;
int16_t g_toolAfterClick = -1;

// A drag from the first view released elsewhere draws, moves and turns
// nothing, gives the mouse back, and the next click (on a toolbox button)
// does what it should: in the view it ends no drag, on the toolbox it
// chooses the tool. Released in the view, the same drag draws, moves or
// turns.
TEST_P(DragReleasedElsewhere, DoesNothingAndTheNextClickWorks) {
  WriteSettingsFile("");
  g_case = GetParam();
  g_before = g_after = g_afterClick = Seen{};
  g_toolAfterClick = -1;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ShrinkTheFrameAndOpenASecondView(); break;
                case 1: TileTheViews(); break;
                case 2: DrawTheRectangle(); break;
                case 3: ClickAt(ToolButtonPoint(ToolOf(g_case.dragger))); break;
                case 4: {
                  g_before = Look();
                  POINT from = PressPointOf(g_case.dragger);
                  POINT into{from.x + 25, from.y + 20};  // past the move threshold, in the view
                  POINT to = ReleasePointOf(g_case.release);
                  g_releasedOverAnotherWindow = WindowFromPoint(to) != ActiveViewWindow;
                  KernelTestAdvanceClock(2000);
                  UserTestMouseMove(from.x, from.y);
                  UserTestMouseButton(VK_LBUTTON, TRUE);
                  KernelTestAdvanceClock(500);
                  UserTestMouseMove(into.x, into.y);
                  UserTestMouseMove(to.x, to.y);
                  UserTestMouseButton(VK_LBUTTON, FALSE);
                  break;
                }
                case 5:
                  g_after = Look();
                  g_mouseFreeAfter = !GetCapture();
                  ClickInView(kEmptySpot.x, kEmptySpot.y);
                  break;
                case 6:
                  g_afterClick = Look();
                  ClickAt(ToolButtonPoint(kToolOval));
                  break;
                case 7:
                  g_toolAfterClick = CurrentToolId;
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  const bool elsewhere = g_case.release != Release::kInTheView;
  EXPECT_EQ(g_releasedOverAnotherWindow, elsewhere);
  ASSERT_EQ(g_before.objects.size(), 1u) << "the rectangle was drawn";
  if (!elsewhere) {
    EXPECT_NE(g_after.objects, g_before.objects);
    return;
  }
  EXPECT_EQ(g_after.objects, g_before.objects);
  // The rubber band is gone (the transform tools' handles come and go
  // with their events, so only the drawing tool's screen is compared).
  if (g_case.dragger == Dragger::kRectangleTool) EXPECT_TRUE(g_after.pixels == g_before.pixels);
  EXPECT_TRUE(g_mouseFreeAfter);
  EXPECT_EQ(g_afterClick.objects, g_before.objects) << "a click in the view does not end the drag";
  EXPECT_EQ(g_toolAfterClick, kToolOval);
}

const DragCase kDragCases[] = {
    {Dragger::kRectangleTool, Release::kInTheView, "RectangleInTheView"},
    {Dragger::kRotateHandle, Release::kInTheView, "RotateInTheView"},
    {Dragger::kSelectionMove, Release::kInTheView, "MoveInTheView"},
    {Dragger::kRectangleTool, Release::kOverTheToolbox, "RectangleOverTheToolbox"},
    {Dragger::kRectangleTool, Release::kInTheOtherView, "RectangleInTheOtherView"},
    {Dragger::kRectangleTool, Release::kOutsideTheFrame, "RectangleOutsideTheFrame"},
    {Dragger::kRotateHandle, Release::kOverTheToolbox, "RotateOverTheToolbox"},
    {Dragger::kRotateHandle, Release::kInTheOtherView, "RotateInTheOtherView"},
    {Dragger::kRotateHandle, Release::kOutsideTheFrame, "RotateOutsideTheFrame"},
    {Dragger::kSelectionMove, Release::kOverTheToolbox, "MoveOverTheToolbox"},
    {Dragger::kSelectionMove, Release::kInTheOtherView, "MoveInTheOtherView"},
    {Dragger::kSelectionMove, Release::kOutsideTheFrame, "MoveOutsideTheFrame"},
};
INSTANTIATE_TEST_SUITE_P(Tools, DragReleasedElsewhere, ::testing::ValuesIn(kDragCases),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

}  // namespace
