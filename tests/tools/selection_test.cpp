// The Selection and Scale tool and the pick tool, driven by scripted tool
// events through the dispatcher on a view bound to a memory DC. What a drag
// changes is compared with what the editing engine gives for the same
// request made directly; the view's pixels must come back after every drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "../render/view_fixture.h"
#include "app/services.h"
#include "base/globalblock.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "model/attributes.h"
#include "render/renderer.h"
#include "tools/selecttools.h"
#include "tools/tools.h"

namespace {

// A square with its lower left corner at (x, y).
std::vector<uint16_t> Square(Coord x, Coord y, Coord side = 1000) {
  ObjectWriter w;
  w.Path();
  // The bounds go in as both x limits, then both y limits. The outline itself is a move and four
  // lines, the last of them back to the starting corner, which makes the path a closed one.
  w.Subpath({x, Coord(x + side), y, Coord(y + side)});
  w.Style(FK_NONE);
  w.Move(x, y);
  w.LineTo(Coord(x + side), y);
  w.LineTo(Coord(x + side), Coord(y + side));
  w.LineTo(x, Coord(y + side));
  w.LineTo(x, y);
  w.CloseAll();
  return w.words();
}

// What the hooks saw and what they answer.
struct HookLog {
  // Message time in milliseconds. It stands still unless a test advances it, so whether a drag
  // counts as quick does not depend on how fast the test runs.
  DWORD clock = 0;
  std::vector<std::string> readout;
  std::vector<int16_t> snapActive;
  Coord guideX = 0;  // 0: no guide
};
HookLog hooks;

// Pulls x onto the guide when it is at most 100 units away and leaves y alone: with a guide at
// 2000, x 1950 becomes 2000. Because guideX 0 means no guide, a guide at x 0 cannot be set up.
int16_t SnapToGuide(int16_t, CoordPoint* p) {
  constexpr int kGuideReach = 100;
  if (hooks.guideX && std::abs(p->x - hooks.guideX) <= kGuideReach) {
    p->x = hooks.guideX;
    return SNAP_VERTICAL_GUIDE;
  }
  return 0;
}
void RecordSnapActive(int16_t on) { hooks.snapActive.push_back(on); }
// The mode is put in front of the text as a digit, so one string checks both: mode 1 with a move
// reads "1Move:" and so on.
void RecordReadout(const char* text, int16_t mode) { hooks.readout.push_back(std::to_string(mode) + text); }
bool ReadoutUp() { return true; }
DWORD Clock() { return hooks.clock; }
bool NothingWaiting() { return false; }

constexpr int kViewWidth = 400, kViewHeight = 300;

// The fixture draws one square from (0, 0) to (1000, 1000) and keeps the drawing and the pixels as
// they were then. A test sends events with Send or Drag, compares the drawing with what Direct
// gets from the engine, and calls ExpectPixelsBack to see that the feedback has gone.
class SelectTool : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // 100 %: 16 units a pixel; the view shows x -1000 to 5400, y 2500 to -2300.
    view_.Open(kViewWidth, kViewHeight, -1000, 2500);
    surface_ = view_.surface;
    CurrentViewSlot = 0;
    // Direct and the tests take changes back with MK_UNDO, so undo steps have to be kept.
    FramePreferences.undoSteps = 8;
    // The selection marks change with the selection; the pixels checked are
    // those of the tools' own feedback.
    FramePreferences.selectionMarks = 0;
    SensitivityChoice = 1;
    HandleSizeChoice = 1;
    // The handle sizes are worked out from the choice just set, so this call has to follow it.
    UpdateHandleSizes();
    // The dispatcher, the current tool and the selection tool keep their state in globals, which
    // would otherwise carry over from the test before.
    ResetToolDispatcher();
    ResetCurrentTool();
    ResetSelectionTool();
    FramePreferences.toolLock = 0;
    // The log is emptied before the hooks that write to it are installed.
    hooks = HookLog{};
    SelectToolHooks.snapPoint = SnapToGuide;
    SelectToolHooks.setSnapActive = RecordSnapActive;
    SelectToolHooks.showReadoutMessage = RecordReadout;
    SelectToolHooks.readoutShown = ReadoutUp;
    SelectToolHooks.messageTime = Clock;
    SelectToolHooks.mouseMessageWaiting = NothingWaiting;
    MessageBoxJournalClear();
    Buffer(Square(0, 0));
    ModifyRequest rq{};
    ASSERT_EQ(Modify(MK_DRAW, &rq), 0);
    // Both baselines are taken after the square has been drawn; taken earlier, they would make the
    // square itself look like a change.
    initial_ = Now();
    before_ = surface_->Pixels();
  }
  void TearDown() override {
    // The order reverses SetUp: the tools are reset while the view is still open, then the view
    // closes, and the engine fixture goes last.
    ResetSelectionTool();
    ResetSelectToolHooks();
    InstallProgramServices();
    ResetCurrentTool();
    view_.Close();
    EngineTest::TearDown();
  }

  static ::Drawing Now() { return EngineTest::Shown(); }

  // The events come from the view the test made current.
  static void Send(int16_t kind, int16_t keys, Coord x, Coord y) {
    // The slot is read at the time of sending, so a test that switches CurrentViewSlot to another
    // window has its events come from there.
    MouseEvent e{keys, x, y, CurrentViewSlot};
    DispatchToolEvent(kind, &e);
  }
  // A press, moves through the points and a release at the last one.
  // Keys held from the press on; with heldAfterPress they go down after it.
  void Drag(int16_t button, int16_t keys, std::vector<CoordPoint> path, bool heldAfterPress = false) {
    bool right = button == kKeyRightBit;
    int16_t pressKeys = heldAfterPress ? 0 : keys;
    Send(right ? TE_RIGHT_DOWN : TE_LEFT_DOWN, int16_t(button | pressKeys), path[0].x, path[0].y);
    if (heldAfterPress) Send(TE_MODIFIERS, keys, 0, 0);
    // One second lies well past the 333 ms in which a drag counts as quick, so drags made here
    // show the object outlines.
    hooks.clock += 1000;
    // The press has used the first point, so moves start at the second one. A path of one point is
    // therefore a plain click; an empty path is not allowed.
    for (size_t i = 1; i < path.size(); ++i) Send(TE_MOVE, int16_t(button | keys), path[i].x, path[i].y);
    // The button's own bit is left out, since the button is up by the time of the release.
    Send(right ? TE_RIGHT_UP : TE_LEFT_UP, keys, path.back().x, path.back().y);
  }

  // What the engine makes of the request on the drawing as it was.
  ::Drawing Direct(int16_t kind, ModifyRequest rq) {
    Drawing after = Now();
    // The change under test must be exactly one undo step, or the comparison with the initial
    // drawing fails. The caller has to keep the tool's result before calling, because it is gone
    // from the drawing after this line. Results below 0x4000 count as success.
    EXPECT_LT(Modify(MK_UNDO, nullptr), 0x4000);
    EXPECT_EQ(Now(), initial_) << "one undo step takes the change back";
    // The square is selected again so that the request meets the same selection as the drag did.
    SelectOnly(1, 0);
    EXPECT_LT(Modify(kind, &rq), 0x4000);
    return Now();
  }

  static ModifyRequest ScaleRequest(Coord cx, Coord cy, double sx, double sy, uint16_t copy = 0) {
    ModifyRequest rq{};
    rq.copyMode = copy;
    rq.centreX = cx;
    rq.centreY = cy;
    rq.scaleX = sx;
    rq.scaleY = sy;
    return rq;
  }
  // A move request carries its offset in the centre fields; there is no separate field for it
  // here.
  static ModifyRequest MoveRequest(Coord dx, Coord dy, uint16_t copy = 0) {
    ModifyRequest rq{};
    rq.copyMode = copy;
    rq.centreX = dx;
    rq.centreY = dy;
    return rq;
  }

  // The release's last-point marker is taken away first: it is not feedback.
  void ExpectPixelsBack() {
    DrawPointMarker(-1);
    std::vector<POINT> c = surface_->Changed(before_);
    std::string where;
    // At most twelve pixels are listed to keep the message short; the count printed before them is
    // the full one.
    for (size_t i = 0; i < c.size() && i < 12; ++i) where += " (" + std::to_string(c[i].x) + "," + std::to_string(c[i].y) + ")";
    EXPECT_TRUE(c.empty()) << "the feedback left traces: " << c.size() << where;
  }

  StripedDrawingView view_;
  MemorySurface* surface_ = nullptr;
  ::Drawing initial_;
  std::vector<COLORREF> before_;
};

bool Selected(uint16_t* r) { return AtomFlagByte(r) & AF_SELECTED; }

// ---- Handles -------------------------------------------------------------------------------

TEST_F(SelectTool, HandleDragsScaleAsTheEngineDoes) {
  struct Case {
    const char* name;
    int16_t button;
    int16_t keys;
    std::vector<CoordPoint> path;
    // The factors follow from the distance to the fixed point. Handle 4 pulled from (1000, 0) to
    // (1100, -100) with (0, 1000) fixed makes 1000 into 1100, factor 1.1. With Ctrl the centre
    // (500, 500) is fixed, so 500 becomes 600, factor 1.2. Handle 0 pulled to (-200, 1300) gives a
    // width of 1200 and a height of 1300.
    ModifyRequest expected;
    bool heldAfterPress = false;
  };
  // The square's corners are (0, 1000) top-left and (1000, 0) bottom-right;
  // a press on a corner hits its handle, which sits just outside it.
  const Case cases[] = {
      {"handle 4 with Ctrl scales about the centre", kKeyLeftBit, kKeyCtrlBit,
       {{1000, 0}, {1050, -50}, {1100, -100}}, ScaleRequest(500, 500, 1.2, 1.2)},
      {"handle 3 alone scales y", kKeyLeftBit, 0, {{500, 0}, {500, -100}}, ScaleRequest(0, 1000, 1.0, 1.1)},
      {"handle 3 with Shift scales both ways", kKeyLeftBit, kKeyShiftBit, {{500, 0}, {500, -100}},
       ScaleRequest(0, 1000, 1.1, 1.1)},
      {"handle 0 drags the top-left corner", kKeyLeftBit, 0, {{0, 1000}, {-200, 1300}},
       ScaleRequest(1000, 0, 1.2, 1.3)},
      {"the right button scales a copy", kKeyRightBit, 0, {{1000, 0}, {1100, -100}},
       ScaleRequest(0, 1000, 1.1, 1.1, 4)},
      {"Ctrl pressed after the press takes the drag up about the centre", kKeyLeftBit, kKeyCtrlBit,
       {{1000, 0}, {1100, -100}}, ScaleRequest(500, 500, 1.2, 1.2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hooks.readout.clear();
    Drag(c.button, c.keys, c.path, c.heldAfterPress);
    ExpectPixelsBack();
    char shown[48];
    std::snprintf(shown, sizeof shown, "1Scale:%6.1f%% %6.1f%%  ", 100 * c.expected.scaleX, 100 * c.expected.scaleY);
    // The factors are looked for in the last entry but one, since the final entry comes from
    // giving the readout field back. The assertion keeps that index in range.
    ASSERT_GE(hooks.readout.size(), 3u);
    EXPECT_EQ(hooks.readout[hooks.readout.size() - 2], shown) << "the readout shows the factors";
    ::Drawing byTool = Now();
    // Direct has undone the tool's change and left its own in the drawing, so one more undo is
    // needed before the next case can start from the initial square.
    EXPECT_EQ(byTool, Direct(MK_SCALE, c.expected));
    EXPECT_LT(Modify(MK_UNDO, nullptr), 0x4000);
    SelectOnly(1, 0);
  }
}

TEST_F(SelectTool, HandleDragsThatChangeNothingApplyNothing) {
  // The count is compared as well as the drawing, because a scale by 1.0 would leave the drawing
  // equal and still use up an undo step.
  const uint16_t undoCount = ModifyEngine.undoCount;
  // Below the minimum size in both directions; back at factors 1.0.
  Drag(kKeyLeftBit, 0, {{1000, 0}, {10, 990}});
  Drag(kKeyLeftBit, 0, {{1000, 0}, {1100, -100}, {1000, 0}});
  EXPECT_EQ(Now(), initial_);
  EXPECT_EQ(ModifyEngine.undoCount, undoCount);
  ExpectPixelsBack();
}

TEST_F(SelectTool, TheScaleToolGivesWayUnlessToolLockIsOn) {
  for (int16_t lock : {int16_t(0), int16_t(1)}) {
    FramePreferences.toolLock = lock;
    SetCurrentTool(kToolScale);
    ASSERT_EQ(CurrentToolId, kToolScale);
    Drag(kKeyLeftBit, 0, {{1000, 0}, {1100, -100}});
    EXPECT_EQ(CurrentToolId, lock ? kToolScale : kToolSelection) << "tool lock " << lock;
  }
  FramePreferences.toolLock = 0;
}

TEST_F(SelectTool, FinishAndRepaintMidDragLeaveNoTraces) {
  // A handle drag and a move drag, each cancelled by kind 9, and each shown
  // again after a repaint in the middle.
  const std::vector<CoordPoint> handle{{1000, 0}, {1200, -200}}, move{{250, 0}, {850, 400}};
  // The first path presses on the bottom right corner and so takes a handle. The second presses
  // the bottom edge at x 250, midway between the handles near 0 and 500 and some 15 pixels from
  // each, and so takes the object.
  for (const auto* path : {&handle, &move}) {
    Send(TE_LEFT_DOWN, kKeyLeftBit, (*path)[0].x, (*path)[0].y);
    hooks.clock += 1000;
    Send(TE_MOVE, kKeyLeftBit, (*path)[1].x, (*path)[1].y);
    EXPECT_FALSE(surface_->Changed(before_).empty()) << "the drag shows feedback";
    Send(TE_BEFORE_PAINT, 0, 0, 0);
    ExpectPixelsBack();
    Send(TE_AFTER_PAINT, 0, 0, 0);
    // One more move after the repaint: it has to erase exactly what the repaint put back, so
    // feedback drawn once too often or too seldom leaves pixels behind.
    Send(TE_MOVE, kKeyLeftBit, Coord((*path)[1].x + 50), (*path)[1].y);
    Send(TE_FINISH, 0, 0, 0);
    ExpectPixelsBack();
    EXPECT_EQ(Now(), initial_) << "kind 9 applies nothing";
    // No release was sent, so the finish alone has to bring the tool back to idle.
    EXPECT_EQ(PickToolState(), PS_IDLE);
  }
}

// ---- Picks ---------------------------------------------------------------------------------

TEST_F(SelectTool, ClicksAndMarqueeSelect) {
  Buffer(Square(3000, 0));
  ModifyRequest rq{};
  ASSERT_EQ(Modify(MK_DRAW, &rq), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  ASSERT_FALSE(Selected(live[0]));
  // A newly drawn object takes the selection over, so the cases start with the second square
  // selected and the first not.
  ASSERT_TRUE(Selected(live[1]));

  struct Case {
    const char* name;
    int16_t keys;
    std::vector<CoordPoint> path;
    bool first, second;
  };
  const Case cases[] = {
      {"a click takes the object under the point", 0, {{0, 500}}, true, false},
      {"Shift adds to the selection", kKeyShiftBit, {{3000, 500}}, true, true},
      {"a click on a selected object keeps the selection", 0, {{3000, 500}}, true, true},
      {"Shift takes a selected object out", kKeyShiftBit, {{3000, 500}}, true, false},
      {"a marquee selects exactly what it encloses", 0, {{-200, 1200}, {600, 400}, {1200, -200}}, true, false},
      {"a marquee enclosing nothing selects nothing", 0, {{-900, 2400}, {-500, 2000}}, false, false},
      {"Shift extends a marquee", kKeyShiftBit, {{2800, 1200}, {4200, -200}}, false, true},
  };
  // The cases build on each other: each starts from the selection the one before it left, so their
  // order matters. The last Shift marquee, for example, gives the second square alone because the
  // empty marquee before it had cleared everything.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag(kKeyLeftBit, c.keys, c.path);
    // The objects are looked up afresh after each drag instead of relying on pointers taken before
    // it.
    live = Live(1);
    EXPECT_EQ(Selected(live[0]), c.first);
    EXPECT_EQ(Selected(live[1]), c.second);
    ExpectPixelsBack();
  }
}

// Recorders of the symbol and pattern windows' picks.
std::vector<std::string> picks;
uint16_t RecordClipboard(uint16_t command) {
  picks.push_back("clipboard " + std::to_string(command));
  return 0;
}
int16_t RecordPatternTile(int16_t op) {
  picks.push_back("pattern tile " + std::to_string(op));
  return 1;
}
// Notes the kind and then the number of each group that is set in the mask: "apply 4 8" stands for
// kind 4 with group 8 and no other.
void RecordApply(int16_t kind, const AttributeMask* mask) {
  std::string groups;
  for (int g = 0; g < kAttributeGroups; ++g)
    if (mask->group[g]) groups += " " + std::to_string(g);
  picks.push_back("apply " + std::to_string(kind) + groups);
}

TEST_F(SelectTool, PicksInTheSymbolAndPatternWindows) {
  SelectToolHooks.clipboardCommand = RecordClipboard;
  SelectToolHooks.patternTileCommand = RecordPatternTile;
  SelectToolHooks.applyAttributesToSelection = RecordApply;
  struct Case {
    int16_t slot;
    std::vector<std::string> expected;
  };
  // Each window gets a click and then a drag, yet one pick is expected: the drag presses an object
  // that is already selected and must not report it a second time.
  const Case cases[] = {
      {kSymbolSlot, {"clipboard 263"}},
      {kPatternSlot, {"pattern tile 3", "apply 4 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    OpenView(c.slot, kViewWindow, kViewSymbol, 3, -1000, 2500, kViewWidth, kViewHeight);
    CurrentViewSlot = c.slot;
    // The window shows its own list: the square is there as well.
    const std::vector<uint16_t> square = Square(0, 0);
    ListRequest rq{};
    rq.list = c.slot == kSymbolSlot ? LIST_SYMBOLS : LIST_PATTERN;
    ListMgr(LM_CREATE, &rq);
    // The request points into the vector instead of holding the words, so the vector has to live
    // until the append is done.
    rq.data = square.data();
    rq.count = uint16_t(square.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0u);
    picks.clear();
    ResetSelectionTool();
    // Set to a plain colour first, so that the change to a pattern fill can be put down to the
    // pick in the pattern window.
    CurrentAttributes.fillKind = FK_COLOR;
    // Nothing is selected to begin with; otherwise the click would meet an object already taken
    // and there would be no pick to record.
    SelectWhere([](int16_t, int, uint16_t*) { return false; });
    // A click takes the object; a drag on it then moves nothing there.
    Drag(kKeyLeftBit, 0, {{250, 0}});
    Drag(kKeyLeftBit, 0, {{250, 0}, {750, 200}});
    EXPECT_EQ(picks, c.expected);
    EXPECT_EQ(Now(), initial_);
    EXPECT_EQ(CurrentAttributes.fillKind, c.slot == kPatternSlot ? FK_PATTERN : FK_COLOR);
    ExpectPixelsBack();
  }
  // The slot is a global, so it is put back to the drawing's own view before TearDown.
  CurrentViewSlot = 0;
}

TEST_F(SelectTool, MoveDragsMoveAsTheEngineDoes) {
  struct Case {
    const char* name;
    int16_t button;
    int16_t keys;
    std::vector<CoordPoint> path;
    Coord guide;
    ModifyRequest expected;
    bool heldAfterPress = false;
  };
  // Most offsets are release minus press, (750, 200) less (250, 0) being (500, 200). Shift levels
  // (500, 30) to (500, 0). By the guide, the raw move of 950 brings the right edge to 1950, and
  // the snap adds 50. Past the pasteboard, 6000 is asked for, but the right edge at 1000 can go no
  // further than 5184, so 4184 is left.
  const Case cases[] = {
      {"a move", kKeyLeftBit, 0, {{250, 0}, {450, 100}, {750, 200}}, 0, MoveRequest(500, 200)},
      // Shift at the press would take the object out of the selection.
      {"Shift keeps the move on a direction", kKeyLeftBit, kKeyShiftBit, {{250, 0}, {750, 30}}, 0,
       MoveRequest(500, 0), true},
      {"a release by a vertical guide puts the nearer edge on it", kKeyLeftBit, 0,
       {{1000, 300}, {1500, 300}, {1950, 320}}, 2000, MoveRequest(1000, 20)},
      {"a drag past the pasteboard stops at its edge", kKeyLeftBit, 0, {{250, 0}, {3000, 0}, {6250, 0}}, 0,
       MoveRequest(4184, 0)},
      {"the right button moves a copy", kKeyRightBit, 0, {{250, 0}, {750, 200}}, 0, MoveRequest(500, 200, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each case, so the guide of one case does not pull at the drags of the next.
    hooks.guideX = c.guide;
    Drag(c.button, c.keys, c.path, c.heldAfterPress);
    ExpectPixelsBack();
    ::Drawing byTool = Now();
    EXPECT_EQ(byTool, Direct(MK_MOVE, c.expected));
    EXPECT_LT(Modify(MK_UNDO, nullptr), 0x4000);
    SelectOnly(1, 0);
  }
  EXPECT_EQ(hooks.snapActive.back(), 0) << "snapping ends with the drag";
}

TEST_F(SelectTool, AQuickDragShowsOnlyTheBox) {
  // A square inside the first, both selected: the box is the outer one's,
  // so the inner outline shows only when outlines are drawn. The same drag
  // begun late and begun within 333 ms of its press: both move alike.
  Buffer(Square(250, 250, 500));
  ModifyRequest rq{};
  ASSERT_EQ(Modify(MK_DRAW, &rq), 0);
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  const ::Drawing both = Now();
  size_t changed[2];
  ::Drawing moved[2];
  for (int quick = 0; quick < 2; ++quick) {
    // The events are sent one by one because Drag would always add a full second and would leave
    // no chance to look at the pixels before the release.
    Send(TE_LEFT_DOWN, kKeyLeftBit, 250, 0);
    hooks.clock += quick ? 100 : 1000;
    Send(TE_MOVE, kKeyLeftBit, 550, -200);
    // Pixels strictly inside the moved box (page 300..1300 by -200..800).
    changed[quick] = 0;
    // At 16 units a pixel the moved inner square, page 550 to 1050 by 50 to 550, lies at about x
    // 97 to 128 and y 122 to 153, inside this window. The edges of the moved box are at about x 81
    // and 144 and y 106 and 169, so they are not counted.
    for (POINT p : surface_->Changed(before_))
      if (p.x > 85 && p.x < 140 && p.y > 110 && p.y < 165) ++changed[quick];
    Send(TE_LEFT_UP, 0, 550, -200);
    ExpectPixelsBack();
    moved[quick] = Now();
    EXPECT_NE(moved[quick], both);
    EXPECT_LT(Modify(MK_UNDO, nullptr), 0x4000);
    EXPECT_EQ(Now(), both);
    // Both squares are selected again, so that the second drag starts from the same selection as
    // the first.
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
  }
  EXPECT_EQ(moved[0], moved[1]);
  EXPECT_GT(changed[0], 0u) << "the inner outline shows in the late drag";
  EXPECT_EQ(changed[1], 0u) << "no object outlines in the quick drag";
}

TEST_F(SelectTool, ARefusedWorkBlockMovesNothing) {
  Send(TE_LEFT_DOWN, kKeyLeftBit, 250, 0);
  hooks.clock += 1000;
  // The failure is armed around the first move, where the drag needs its work block, and lifted
  // before the release. The pointer is well away from the press by then, yet the release must not
  // apply the move after all.
  KernelTestFailAllocation(1);
  Send(TE_MOVE, kKeyLeftBit, 500, 700);
  KernelTestFailAllocation(0);
  Send(TE_LEFT_UP, 0, 500, 700);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Move");
  EXPECT_NE(MessageBoxJournal()[0].text.find("Out of memory."), std::string::npos);
  EXPECT_EQ(Now(), initial_);
  EXPECT_EQ(PickToolState(), PS_IDLE);
  ExpectPixelsBack();
}

TEST_F(SelectTool, NudgesMoveByTheArrowKeyDistance) {
  struct Case {
    int16_t direction;
    Coord dx, dy;
  };
  // Up is a positive y offset, because page y grows upward.
  const Case cases[] = {
      {kNudgeUp, 0, NudgeDistance},
      {kNudgeDown, 0, Coord(-NudgeDistance)},
      {kNudgeRight, NudgeDistance, 0},
      {kNudgeLeft, Coord(-NudgeDistance), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    // A nudge uses the event's fields in its own way: the direction goes where the keys would be
    // and the step where x would be.
    Send(TE_NUDGE, c.direction, kNudgeStepPlain, 0);
    ::Drawing byTool = Now();
    EXPECT_EQ(byTool, Direct(MK_MOVE, MoveRequest(c.dx, c.dy)));
    EXPECT_LT(Modify(MK_UNDO, nullptr), 0x4000);
    SelectOnly(1, 0);
  }
  for (int16_t direction : {int16_t(kNudgeHome), int16_t(kNudgeEnd)}) {
    Send(TE_NUDGE, direction, kNudgeStepCtrl, 0);
    EXPECT_EQ(Now(), initial_) << "Home and End do not move";
  }
  ExpectPixelsBack();
  // The readout shows the move between taking and freeing its field.
  ASSERT_GE(hooks.readout.size(), 3u);
  EXPECT_EQ(hooks.readout[0], "0 ");
  // Searching backwards from position 0 tests the beginning of the string, so the distances
  // printed after it are left open.
  EXPECT_EQ(hooks.readout[1].rfind("1Move:", 0), 0u);
  EXPECT_EQ(hooks.readout[2], "2 ");
}

TEST_F(SelectTool, ANudgeOffThePasteboardIsNotDone) {
  // The right edge on the pasteboard's right edge, 5184 on a letter page.
  ModifyRequest far = MoveRequest(4184, 0);
  ASSERT_LT(Modify(MK_MOVE, &far), 0x4000);
  Drawing moved = Now();
  Send(TE_NUDGE, kNudgeRight, kNudgeStepPlain, 0);
  EXPECT_EQ(Now(), moved);
}

// ---- Helpers -------------------------------------------------------------------------------

TEST_F(SelectTool, ScaleOutlineCopyRewritesTheCopyAsTheEngineScales) {
  Box box;
  ASSERT_EQ(GetSelectionBox(&box), 1);
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.xmax, 1000);
  // About (500, 500) these factors turn the square into a box from -250 to 1250 across and from
  // 250 to 750 up.
  EXPECT_EQ(ScaleOutlineCopy(CoordPoint{500, 500}, 1.5, 0.5), 1);
  std::vector<uint16_t> copy;
  {
    // The buffer is read under the lock, and the words are copied out before the lock ends with
    // this block.
    GlobalLockRef lock(AtomBuffer);
    auto* b = lock.As<uint16_t>();
    // The object begins one word after kOutlineCopyWord, and its own length says how many words to
    // take.
    copy.assign(b + kOutlineCopyWord + 1, b + kOutlineCopyWord + 1 + AtomLength(b + kOutlineCopyWord + 1));
  }
  ModifyRequest rq = ScaleRequest(500, 500, 1.5, 0.5);
  ASSERT_LT(Modify(MK_SCALE, &rq), 0x4000);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 1u);
  std::vector<uint16_t> engine(live[0], live[0] + AtomLength(live[0]));
  // The flag byte and the undo mask are cleared on both sides, so that the comparison covers the
  // geometry and the style but not the state of selection and undo.
  SetAtomFlagByte(engine.data(), 0);
  SetAtomFlagByte(copy.data(), 0);
  SetUndoMask(engine.data(), 0);
  SetUndoMask(copy.data(), 0);
  EXPECT_EQ(copy, engine);
}

TEST_F(SelectTool, HandlesAndCorners) {
  CoordPoint h[kHandleCount];
  EXPECT_EQ(ComputeHandleRects(0, {0, 1000}, {0, 0}, h), 0) << "a flat box has no handles";
  ASSERT_EQ(ComputeHandleRects(0, {0, 1000}, {1000, 0}, h), 1);
  // Handles stand off the box by this length, which is given in pixels and converted to page
  // units. Number 0 is at the top left, 3 at the bottom middle, 4 at the bottom right and 5 at the
  // right middle.
  const Coord g = DeviceToPageLength(0, short(HandleHalfSize - 2));
  EXPECT_EQ(h[0].x, -g);
  EXPECT_EQ(h[0].y, 1000 + g);
  EXPECT_EQ(h[3].x, 500);
  EXPECT_EQ(h[3].y, -g);
  EXPECT_EQ(h[5].x, 1000 + g);
  EXPECT_EQ(h[5].y, 500);
  // The middle of odd ends does not overflow.
  ASSERT_EQ(ComputeHandleRects(0, {-32767, 32767}, {32765, -32765}, h), 1);
  // In whole numbers this is -16383 + 16382 + 1, so 0: each half is taken before adding, and the 1
  // makes up for the two halves cut off.
  EXPECT_EQ(h[7].x, -32767 / 2 + 32765 / 2 + 1);
  int16_t index = -1;
  // The array still holds the handles of the huge box, so the place where the square's handle 4
  // would be hits nothing. After the handles are computed again, a point on the square's corner
  // hits number 4, although the handle's middle lies outside the corner.
  EXPECT_EQ(HitTestHandles(0, {Coord(1000 + g), Coord(-g)}, h, &index), 0);
  ComputeHandleRects(0, {0, 1000}, {1000, 0}, h);
  ASSERT_EQ(HitTestHandles(0, {1000, 0}, h, &index), 1);
  EXPECT_EQ(index, 4);

  struct Swap {
    int16_t handle;
    CoordPoint fixed, dragged;
  };
  // The first corner of the result stays fixed and the second follows the pointer. Handle 4 finds
  // the pair in that order already, 0 exchanges the two, and 2 and 6 need the other diagonal of
  // the box. The side handles 1 and 5 behave like 0 and 4.
  const Swap swaps[] = {{0, {1000, 0}, {0, 1000}}, {2, {1000, 1000}, {0, 0}}, {4, {0, 1000}, {1000, 0}},
                        {6, {0, 0}, {1000, 1000}}, {1, {1000, 0}, {0, 1000}}, {5, {0, 1000}, {1000, 0}}};
  for (const Swap& s : swaps) {
    // The pair is rewritten in place, so every case needs a fresh one.
    CoordPoint c[2] = {{0, 1000}, {1000, 0}};
    SwapCornersForHandle(c, s.handle);
    EXPECT_EQ(c[0].x, s.fixed.x) << s.handle;
    EXPECT_EQ(c[0].y, s.fixed.y) << s.handle;
    EXPECT_EQ(c[1].x, s.dragged.x) << s.handle;
    EXPECT_EQ(c[1].y, s.dragged.y) << s.handle;
  }
}

}  // namespace
