// The Select Points tool driven by scripted events through the dispatcher,
// and the point and segment commands over small paths: what they leave in
// the drawing, point by point, each change one undo step.
#include <cmath>
#include <string>
#include <vector>

#include "base/res/dialogs.h"
#include "base/settings.h"
#include "model/geometry.h"
#include "model/select.h"
#include "render/dragpreview.h"
#include "tests/support/dialog_script.h"
#include "tests/tools/tool_fixture.h"
#include "tools/pointedit.h"
#include "tools/selecttools.h"
#include "tools/tools.h"

namespace {

// Points pass through unchanged, so the coordinates in the tests are exactly those the tool works
// with.
int16_t NoSnap(int16_t, CoordPoint*) { return 0; }
void NoSnapActive(int16_t) {}
bool Never() { return false; }
bool Always() { return true; }
std::vector<std::string> g_readout;
void RecordReadout(const char* text, int16_t mode) { g_readout.push_back(std::to_string(mode) + text); }

// Dialogs opened during a test are noted and cancelled.
std::vector<std::string> g_dialogs;
// Runs as the idle hook. The caption is noted first, and the cancel is posted instead of sent, so
// the dialog handles it in its own message loop after this function has returned. With no active
// window there is nothing to do.
void CancelAnyDialog() {
  HWND dlg = GetActiveWindow();
  if (!dlg) return;
  char caption[64] = "";
  GetWindowText(dlg, caption, sizeof caption);
  g_dialogs.push_back(caption);
  PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
}

// One point of a path in page coordinates. The two controls are absolute positions, not offsets
// from the point, and matter for curves alone.
struct Node {
  uint8_t type;
  CoordPoint p, c1, c2;
  uint8_t flags = 0;
};
using Nodes = std::vector<Node>;

Node S(Coord x, Coord y, uint8_t f = 0) { return Node{AT_START_POINT, {x, y}, {}, {}, f}; }
// In these tests an open path begins with S and a closed one with M. A closed path also ends with
// a node on its starting point.
Node M(Coord x, Coord y, uint8_t f = 0) { return Node{AT_MOVE_TO, {x, y}, {}, {}, f}; }
Node L(Coord x, Coord y, uint8_t f = 0) { return Node{AT_LINE_TO, {x, y}, {}, {}, f}; }
// The controls come first and the end point last, in the order in which the curve meets them.
Node C(CoordPoint c1, CoordPoint c2, Coord x, Coord y, uint8_t f = 0) { return Node{AT_CURVE_TO, {x, y}, c1, c2, f}; }

constexpr int kFirstPoint = kInstHeaderWords + kSubpathHeaderWords + kLineStyleWords;

// A test draws a path with DrawPath, works on it with events or a command, and reads it back with
// Now as the same kind of node list. ExpectGeometry compares two such lists, and ExpectOneUndo
// checks that a single undo restores the path.
class SelectPointsTest : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    SelectToolHooks.snapPoint = NoSnap;
    SelectToolHooks.setSnapActive = NoSnapActive;
    SelectToolHooks.mouseMessageWaiting = Never;
    SelectToolHooks.readoutShown = Always;
    SelectToolHooks.showReadoutMessage = RecordReadout;
    g_readout.clear();
    g_dialogs.clear();
    MessageBoxJournalClear();
    // Without this hook a dialog opened by a tool or command would wait for a user and the test
    // would not end.
    UserTestSetIdleHook(CancelAnyDialog);
    ResetSelectPointsTool();
    // Chosen last, after the hooks are in place and the tool's old state has been cleared.
    SetCurrentTool(kToolSelectPoints);
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    ResetSelectPointsTool();
    ResetSelectToolHooks();
    DrawingToolTest::TearDown();
  }

  // Draws the path; with open, it is open for point editing with the
  // nodes' flags, as a Select Points click leaves it.
  static void DrawPath(const Nodes& nodes, bool open = false) {
    ObjectWriter w;
    w.Path();
    w.Subpath({-100, 3000, -100, 3000});
    w.Style(FK_COLOR);
    for (const Node& n : nodes) {
      // The writer returns the position of each node it adds, which is needed afterwards to set
      // that node's flags.
      int at = 0;
      switch (n.type) {
        case AT_START_POINT: at = w.Start(n.p.x, n.p.y); break;
        case AT_MOVE_TO: at = w.Move(n.p.x, n.p.y); break;
        case AT_LINE_TO: at = w.LineTo(n.p.x, n.p.y); break;
        default: at = w.Curve(n.c1.x, n.c1.y, n.c2.x, n.c2.y, n.p.x, n.p.y); break;
      }
      SetAtomFlagByte(w.at(at), uint8_t(0x80 | n.flags));
    }
    w.CloseAll();
    Buffer(w.words());
    ModifyRequest rq{};
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
    if (!open) {
      // The new object comes out of the draw selected; a path that is not to be open is
      // deselected, so that the test's first click starts from nothing.
      SelectionQuery q{};
      SelectObjects(SK_DESELECT_ALL, &q);
      return;
    }
    // The newest object is the last one live. Its flag byte is changed in place, with the
    // selection bits exchanged for the open one, so no undo step is added for it.
    uint16_t* r = Live(1).back();
    SetAtomFlagByte(r, uint8_t((AtomFlagByte(r) & ~AF_SELECTION) | AF_OPEN));
    // These totals are set by hand to go with the flags, which were written straight into the
    // drawing without passing through the selection code.
    ObjectsSelected = 0;
    PointsSelected = 1;
  }
  // The nodes of a live object's first subpath (the first object's).
  static Nodes Now(size_t index = 0) {
    Nodes out;
    std::vector<uint16_t*> live = Live(1);
    // An object that does not exist gives an empty list, which ExpectGeometry then reports as a
    // difference in size.
    if (live.size() <= index) return out;
    uint16_t* r = live[index];
    uint16_t* c = r + kInstHeaderWords;
    // The walk starts behind the subpath header and steps by each atom's own length. Atoms that
    // are not points, such as the line style, are passed over; the range test relies on the point
    // types having neighbouring values.
    for (uint16_t at = kSubpathHeaderWords; at < AtomLength(c); at = uint16_t(at + AtomLength(c + at))) {
      const uint16_t* a = c + at;
      uint8_t t = AtomTypeByte(a);
      if (t < AT_START_POINT || t > AT_CURVE_TO) continue;
      Node n{t, {AtomShort(a, kPointX), AtomShort(a, kPointY)}, {}, {}, AtomFlagByte(a)};
      if (t == AT_CURVE_TO) {
        n.c1 = {AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y)};
        n.c2 = {AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y)};
      }
      out.push_back(n);
    }
    return out;
  }
  static void ExpectGeometry(const Nodes& got, const Nodes& want) {
    // A difference in size ends this helper before the loop can index past the shorter list. Flags
    // are not compared here, so tests that care about them look at them separately.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "node " << i);
      EXPECT_EQ(got[i].type, want[i].type);
      EXPECT_EQ(got[i].p.x, want[i].p.x);
      EXPECT_EQ(got[i].p.y, want[i].p.y);
      if (want[i].type != AT_CURVE_TO) continue;
      EXPECT_EQ(got[i].c1.x, want[i].c1.x);
      EXPECT_EQ(got[i].c1.y, want[i].c1.y);
      EXPECT_EQ(got[i].c2.x, want[i].c2.x);
      EXPECT_EQ(got[i].c2.y, want[i].c2.y);
    }
  }
  // One undo gives the path back as it was drawn.
  void ExpectOneUndo(const Nodes& before) {
    // The undo really happens, so after this call the drawing is as it was before the change. The
    // comparison covers the first live object; where there are more, the tests count them
    // separately.
    ModifyRequest rq{};
    ASSERT_LT(Modify(MK_UNDO, &rq), 0x4000);
    ExpectGeometry(Now(), before);
  }
  // Two moves are sent, one to the middle and one to the end, so the tool has to replace its
  // feedback at least once. The release comes without the button bit.
  static void Drag(CoordPoint from, CoordPoint to, int16_t keys = 0) {
    Down(from, int16_t(keys | kLeft));
    Move(CoordPoint{Coord((from.x + to.x) / 2), Coord((from.y + to.y) / 2)}, int16_t(keys | kLeft));
    Move(to, int16_t(keys | kLeft));
    Up(to, keys);
  }
};

// Two curves through a joint at (1000, 0).
const Nodes kTwoCurves{S(0, 0), C({300, 0}, {700, -300}, 1000, 0), C({1300, 300}, {1700, 0}, 2000, 0)};

TEST_F(SelectPointsTest, AClickSelectsOnePointAndADragMovesItWithItsHandles) {
  DrawPath(kTwoCurves);
  Click({1000, 0});
  Nodes n = Now();
  EXPECT_TRUE(n[1].flags & PF_SELECTED);
  EXPECT_FALSE(n[0].flags & PF_SELECTED);
  EXPECT_FALSE(n[2].flags & PF_SELECTED);
  const std::vector<COLORREF> before = view_.surface->Pixels();
  Drag({1000, 0}, {1000, 500});
  Nodes moved = kTwoCurves;
  // The point moves by (0, 500), and so do the two handles that belong to it: (700, -300) goes to
  // (700, 200) and (1300, 300) to (1300, 800). The outer handles of both curves stay.
  moved[1].p = {1000, 500};
  moved[1].c2 = {700, 200};
  moved[2].c1 = {1300, 800};
  ExpectGeometry(Now(), moved);
  EXPECT_EQ(SelectPointsToolState(), 0);
  // With fewer than two entries the expression yields 1 and the check fails, instead of reading
  // outside the list.
  EXPECT_EQ(g_readout.size() >= 2 ? g_readout[g_readout.size() - 2].rfind("1Move:", 0) : 1u, 0u);
  ExpectOneUndo(kTwoCurves);
}

TEST_F(SelectPointsTest, AHandleDragTurnsTheSmoothJointsOtherHandle) {
  DrawPath(kTwoCurves);
  Click({1000, 0});
  Drag({700, -300}, {700, -400});  // the joint's arriving handle
  // h = (-300, -400); the leaving handle (300, 300) keeps its length.
  const double scale = std::sqrt(180000.0) / 500.0;
  Nodes turned = kTwoCurves;
  turned[1].c2 = {700, -400};
  // The old length is about 424 and the new direction (300, 400) is 500 long, so the scale is
  // about 0.8485. The offsets 254.5 and 339.4 are cut to whole units, which gives (1254, 339).
  turned[2].c1 = {Coord(1000 + std::trunc(300 * scale)), Coord(std::trunc(400 * scale))};
  ExpectGeometry(Now(), turned);
  ExpectOneUndo(kTwoCurves);
}

TEST_F(SelectPointsTest, AFinishMidDragChangesNothingAndLeavesNoTraces) {
  DrawPath(kTwoCurves);
  Click({1000, 0});
  // Taken after the click, so that the marks of the selected point belong to the baseline and only
  // the drag's own feedback counts as a change.
  const std::vector<COLORREF> before = view_.surface->Pixels();
  Down({1000, 0}, kLeft);
  Move({1000, 300}, kLeft);
  Move({1000, 600}, kLeft);
  EXPECT_FALSE(view_.surface->Changed(before).empty()) << "the drag shows the moved copy";
  Send(TE_BEFORE_PAINT, 0, 0, 0);
  EXPECT_TRUE(view_.surface->Changed(before).empty());
  Send(TE_AFTER_PAINT, 0, 0, 0);
  Send(TE_FINISH, 0, 0, 0);
  EXPECT_TRUE(view_.surface->Changed(before).empty());
  ExpectGeometry(Now(), kTwoCurves);
}

// The right press takes the mouse; its release and a finish (a command or
// another tool) give it back.
bool g_viewCaptured = false;
TEST_F(SelectPointsTest, TheRightPressHoldsTheMouseOnlyUntilItsReleaseOrAFinish) {
  DrawPath(kTwoCurves);
  ViewWindows.setCapture = [](HWND) { g_viewCaptured = true; };
  ViewWindows.releaseCapture = [] { g_viewCaptured = false; };
  for (int16_t end : {TE_RIGHT_UP, TE_FINISH}) {
    Send(TE_RIGHT_DOWN, 0, 1000, 0);
    EXPECT_TRUE(g_viewCaptured);
    Send(end, 0, 1000, 0);
    EXPECT_FALSE(g_viewCaptured) << "ended by kind " << end;
    EXPECT_EQ(SelectPointsToolState(), 0);
  }
}

TEST_F(SelectPointsTest, AShiftMarqueeAddsPoints) {
  DrawPath({S(0, 0), L(1000, 0), L(1000, 1000), L(0, 1000)});
  Click({1000, 0});
  // The marquee covers 800 to 1200 both ways and so encloses (1000, 1000) alone. Shift has to keep
  // the point clicked before it.
  Drag({800, 1200}, {1200, 800}, kKeyShiftBit);
  Nodes n = Now();
  EXPECT_FALSE(n[0].flags & PF_SELECTED);
  EXPECT_TRUE(n[1].flags & PF_SELECTED);
  EXPECT_TRUE(n[2].flags & PF_SELECTED) << "added by the marquee";
  EXPECT_FALSE(n[3].flags & PF_SELECTED);
}

TEST_F(SelectPointsTest, CtrlClicksToggleCornersAndSegments) {
  DrawPath({S(0, 0), C({300, 0}, {700, -300}, 1000, 0, PF_CORNER), C({1300, 300}, {1700, 0}, 2000, 0)});
  Click({1000, 0});
  Click({1000, 0}, kKeyCtrlBit);
  Nodes n = Now();
  EXPECT_FALSE(n[1].flags & PF_CORNER) << "a corner became smooth";
  // The joint is at (1000, 0), so handles lying opposite each other at equal distance add up to
  // twice that, (2000, 0).
  EXPECT_EQ(n[1].c2.x + n[2].c1.x, 2000) << "its handles in line";
  EXPECT_EQ(n[1].c2.y + n[2].c1.y, 0);
  Click({1000, 0}, kKeyCtrlBit);
  n = Now();
  EXPECT_TRUE(n[1].flags & PF_CORNER) << "a smooth point became a corner";
  EXPECT_EQ(n[1].c2.x, 1000) << "its handles drawn in";
  EXPECT_EQ(n[2].c1.x, 1000);

  // Now reads the first live object, so the earlier path has to go before another one is drawn.
  FreshDrawing();
  DrawPath({S(0, 0), L(900, 300)});
  // The middle of the line from (0, 0) to (900, 300), away from both of its ends, so the click
  // takes the segment and not a point.
  Click({450, 150}, kKeyCtrlBit);
  n = Now();
  ASSERT_EQ(n.size(), 2u);
  EXPECT_EQ(n[1].type, AT_CURVE_TO) << "a line became a curve";
}

TEST_F(SelectPointsTest, DoubleClicksOpenTheDialogOfWhatTheyHit) {
  DrawPath(kTwoCurves);
  Click({1000, 0});
  Send(TE_LEFT_DOUBLE, kLeft, 700, -300);  // the joint's arriving handle
  EXPECT_TRUE(g_dialogs.empty()) << "a handle opens nothing";
  // The idle hook notes the caption and cancels the dialog, which is why the path must come out
  // unchanged.
  Send(TE_LEFT_DOUBLE, kLeft, 1000, 0);
  ASSERT_EQ(g_dialogs.size(), 1u);
  EXPECT_EQ(g_dialogs[0], "Edit Point");
  ExpectGeometry(Now(), kTwoCurves);
}

TEST_F(SelectPointsTest, ANudgeMovesTheSelectedPointsByTheArrowKeyDistance) {
  DrawPath({S(0, 0), L(1000, 0), L(1000, 1000)});
  Click({1000, 0});
  // Set here so that the expected numbers hold whatever the distance was before: the first nudge
  // gives (1000, 72) and the second (1072, 72).
  NudgeDistance = 72;
  Send(TE_NUDGE, kNudgeUp, 0, 0);
  Send(TE_NUDGE, kNudgeRight, 0, 0);
  ExpectGeometry(Now(), {S(0, 0), L(1072, 72), L(1000, 1000)});
}

// ---- Commands -------------------------------------------------------------------------------

TEST_F(SelectPointsTest, CommandsOverSmallPaths) {
  struct Case {
    const char* name;
    Nodes path;
    // Each command works on the flags already in the path and returns 1 when it has changed the
    // drawing.
    int16_t (*command)();
    Nodes expected;  // empty: the object is gone
  };
  const uint8_t sel = PF_SELECTED, seg = PF_SEGMENT_SELECTED;
  // The controls at the thirds are rounded: 301 / 3 gives 100 and 602 / 3 gives 201. For the line
  // and the curve, the handle at (1000, 400) is 400 long, so it ends up at (1400, 0), on from the
  // line. Ends that merge take the start's position, (20, 20) becoming (0, 0). Snipping starts the
  // path at the snipped point and repeats that point at the end.
  const Case cases[] = {
      {"a line becomes a curve with its controls at the thirds", {S(0, 0), L(900, 301, seg)}, SegmentToCurve,
       {S(0, 0), C({300, 100}, {600, 201}, 900, 301)}},
      {"a curve becomes a line to its end", {S(0, 0), C({300, 0}, {600, 300}, 900, 300, seg)}, SegmentToLine,
       {S(0, 0), L(900, 300)}},
      {"a point is removed and its neighbours joined", {S(0, 0), L(500, 500, sel), L(1000, 0)}, RemovePoint,
       {S(0, 0), L(1000, 0)}},
      {"a removed start gives its place to the next point", {S(0, 0, sel), L(500, 500), L(1000, 0)}, RemovePoint,
       {S(500, 500), L(1000, 0)}},
      {"a curve after a removed curve takes its first control",
       {S(0, 0), C({100, 100}, {400, 100}, 500, 0, sel), C({600, -100}, {900, -100}, 1000, 0)}, RemovePoint,
       {S(0, 0), C({100, 100}, {900, -100}, 1000, 0)}},
      {"removing all but one point deletes the object", {S(0, 0), L(500, 500, sel)}, RemovePoint, {}},
      {"a smooth point between two lines only loses its corner", {S(0, 0), L(500, 500, sel | PF_CORNER), L(1000, 0)},
       MakeSmoothPoint, {S(0, 0), L(500, 500), L(1000, 0)}},
      {"a smooth point between a line and a curve turns the curve's handle along the line",
       {S(0, 0), L(1000, 0, sel), C({1000, 400}, {2000, 400}, 2000, 0)}, MakeSmoothPoint,
       {S(0, 0), L(1000, 0), C({1400, 0}, {2000, 400}, 2000, 0)}},
      {"joining an open path's ends closes it", {S(0, 0, sel), L(1000, 0), L(1000, 1000, sel)}, JoinPaths,
       {M(0, 0), L(1000, 0), L(1000, 1000), L(0, 0)}},
      {"ends within 3 pixels merge", {S(0, 0, sel), L(1000, 0), L(1000, 1000), L(20, 20, sel)}, JoinPaths,
       {M(0, 0), L(1000, 0), L(1000, 1000), L(0, 0)}},
      {"snipping a closed path opens it at the snip", {M(0, 0), L(1000, 0), L(1000, 1000, sel), L(0, 0)}, SnipPath,
       {S(1000, 1000), L(0, 0), L(1000, 0), L(1000, 1000)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDrawing();
    DrawPath(c.path, true);
    // Read back from the drawing before the command runs, so the undo is held against what was
    // really stored.
    Nodes before = Now();
    EXPECT_EQ(c.command(), 1);
    if (c.expected.empty()) {
      EXPECT_TRUE(Live(1).empty());
    } else {
      ExpectGeometry(Now(), c.expected);
    }
    ExpectOneUndo(before);
  }
}

TEST_F(SelectPointsTest, JoiningTwoPathsReversesOneAndSnippingCutsOneInTwo) {
  // The second path's end joins the first path's end: it is run backwards,
  // each curve keeping its controls, after a straight piece over the gap.
  DrawPath({S(0, 0), L(1000, 0)});
  DrawPath({S(3000, 0), C({2500, 500}, {1500, 500}, 1000, 50)});
  // Both open, each with its last point selected.
  for (uint16_t* r : Live(1)) {
    // Both paths have to be open at the same time, so they are drawn deselected and their flags
    // are then set directly, one object after the other.
    SetAtomFlagByte(r, uint8_t((AtomFlagByte(r) & ~AF_SELECTION) | AF_OPEN));
    uint16_t* c = r + kInstHeaderWords;
    uint16_t* last = nullptr;
    // Atoms other than points are skipped, so the last one kept is the path's end point even if
    // something else follows it.
    for (uint16_t at = kSubpathHeaderWords; at < AtomLength(c); at = uint16_t(at + AtomLength(c + at)))
      if (AtomTypeByte(c + at) >= AT_START_POINT && AtomTypeByte(c + at) <= AT_CURVE_TO) last = c + at;
    SetAtomFlagByte(last, uint8_t(AtomFlagByte(last) | PF_SELECTED));
  }
  const Nodes first = Now();
  ASSERT_EQ(JoinPaths(), 1);
  ASSERT_EQ(Live(1).size(), 1u) << "the joined path stands for both";
  ExpectGeometry(Now(), {S(0, 0), L(1000, 0), L(1000, 50), C({1500, 500}, {2500, 500}, 3000, 0)});
  ExpectOneUndo(first);
  // The undo has to bring the second path back too; the comparison above looked at the first
  // object alone.
  EXPECT_EQ(Live(1).size(), 2u);

  FreshDrawing();
  DrawPath({S(0, 0), L(1000, 0, PF_SELECTED), L(2000, 0)}, true);
  ASSERT_EQ(SnipPath(), 1);
  ASSERT_EQ(Live(1).size(), 2u);
  ExpectGeometry(Now(0), {S(0, 0), L(1000, 0)});
  ExpectGeometry(Now(1), {S(1000, 0), L(2000, 0)});
  // The snipped point now exists twice, as the end of the first path and the start of the second,
  // and is a corner in both.
  EXPECT_TRUE(Now(0)[1].flags & PF_CORNER);
  EXPECT_TRUE(Now(1)[0].flags & PF_CORNER);
  ExpectOneUndo({S(0, 0), L(1000, 0), L(2000, 0)});
  EXPECT_EQ(Live(1).size(), 1u);
}

TEST_F(SelectPointsTest, TheDialogsRunTheChosenCommand) {
  struct Case {
    const char* name;
    Nodes path;
    bool segment;
    int choice;
    Nodes expected;
  };
  const Case cases[] = {
      {"Edit Segment: change to curve", {S(0, 0), L(900, 301, PF_SEGMENT_SELECTED)}, true, IDC_EDITSEG_CURVE,
       {S(0, 0), C({300, 100}, {600, 201}, 900, 301)}},
      {"Edit Point: remove", {S(0, 0), L(500, 500, PF_SELECTED), L(1000, 0)}, false, IDC_EDITPT_REMOVE,
       {S(0, 0), L(1000, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshDrawing();
    DrawPath(c.path, true);
    // The script presses the choice and then OK. The results expected are those of calling the
    // same command directly.
    RunScripted({Press(c.choice), Press(IDOK)},
                [&] { return int(c.segment ? RunEditSegmentDialog(HWND()) : RunEditPointDialog(HWND())); });
    // The scripted run uses its own answers, so the cancelling hook is put back afterwards for any
    // dialog that might still open.
    UserTestSetIdleHook(CancelAnyDialog);
    ExpectGeometry(Now(), c.expected);
  }
}

TEST_F(SelectPointsTest, CornerThenSmoothGivesCollinearHandlesOfEqualLength) {
  DrawPath({S(0, 0), C({300, 0}, {800, -300}, 1000, 0, PF_SELECTED), C({1100, 500}, {1700, 0}, 2000, 0)}, true);
  ASSERT_EQ(MakeCornerPoint(kCornerKeepHandles), 1);
  EXPECT_TRUE(Now()[1].flags & PF_CORNER);
  // The new handle is half the difference of the two old ones: (100, 500) less (-200, -300) is
  // (300, 800), half of which is (150, 400). The arriving handle is its mirror image.
  ASSERT_EQ(MakeSmoothPoint(), 1);
  Nodes n = Now();
  EXPECT_FALSE(n[1].flags & PF_CORNER);
  // out = (100, 500), in = (-200, -300): the new out is (150, 400).
  EXPECT_EQ(n[2].c1.x, 1150);
  EXPECT_EQ(n[2].c1.y, 400);
  EXPECT_EQ(n[1].c2.x, 850);
  EXPECT_EQ(n[1].c2.y, -400);
  // With a retracted handle the pair runs along the chord of the neighbours.
  ASSERT_EQ(MakeCornerPoint(kCornerRetractHandles), 1);
  ASSERT_EQ(MakeSmoothPoint(), 1);
  n = Now();
  // The neighbours are at (0, 0) and (2000, 0), so the chord is 2000 long, and each handle reaches
  // a quarter of it, 500, to its side of the joint.
  EXPECT_EQ(n[2].c1.x, 1500);
  EXPECT_EQ(n[2].c1.y, 0);
  EXPECT_EQ(n[1].c2.x, 500);
}

TEST_F(SelectPointsTest, APointAddedToALineDividesItByTheDistances) {
  DrawPath({S(0, 0), L(1000, 0, PF_SEGMENT_SELECTED)}, true);
  StoreLastPoint(CoordPoint{250, 100});
  ASSERT_EQ(AddPointToSegment(), 1);
  // D0 = 250^2 + 100^2, D1 = 750^2 + 100^2: 1000 x 72500 / 645000.
  Nodes n = Now();
  ASSERT_EQ(n.size(), 3u);
  // The quotient is about 112.4. The squares of the distances divide the line, so the new point is
  // much nearer the start than 250, the place straight below the stored point.
  EXPECT_EQ(n[1].p.x, 112);
  EXPECT_EQ(n[1].p.y, 0);
  EXPECT_TRUE(n[1].flags & PF_SELECTED);
}

TEST_F(SelectPointsTest, APointAddedToACurveSplitsItNearestTheLastPoint) {
  const CoordPoint p0{0, 0}, c1{0, 900}, c2{900, 900}, p3{900, 0};
  DrawPath({S(p0.x, p0.y), C(c1, c2, p3.x, p3.y, PF_SEGMENT_SELECTED)}, true);
  StoreLastPoint(CoordPoint{450, 700});
  ASSERT_EQ(AddPointToSegment(), 1);
  CoordPoint q[7];
  // The seven points are the two halves in order, with q[3] shared as the end of the first and the
  // start of the second. The expected curve comes from the same helpers, so this checks how the
  // command picks and stores the split, not the mathematics of it.
  SplitBezier(BezierNearestParameter(LastPoint, p0, c1, c2, p3), p0, c1, c2, p3, q);
  ExpectGeometry(Now(), {S(0, 0), C(q[1], q[2], q[3].x, q[3].y), C(q[4], q[5], q[6].x, q[6].y)});
  EXPECT_TRUE(Now()[1].flags & PF_SELECTED) << "the new point is selected";
}

TEST_F(SelectPointsTest, CommandsThatDoNotApplyOrDoNotFitChangeNothing) {
  // Nothing picked: the beep, no step.
  DrawPath({S(0, 0), L(1000, 0)}, true);
  // Kept so that a command that refuses can be shown to have added no undo step.
  const uint16_t steps = ModifyEngine.undoCount;
  EXPECT_EQ(SegmentToCurve(), 0);
  EXPECT_EQ(RemovePoint(), 0);
  EXPECT_EQ(ModifyEngine.undoCount, steps);

  // A line among 4056 of them turned into a curve would pass 16256 words.
  FreshDrawing();
  Nodes many{S(0, 0)};
  // The remainder and the quotient keep the coordinates small, x below 2000 and y at most 2,
  // however many points are added.
  for (int i = 1; i <= 4056; ++i) many.push_back(L(Coord(i % 2000), Coord(i / 2000)));
  many[1].flags = PF_SEGMENT_SELECTED;
  DrawPath(many, true);
  ASSERT_EQ(Live(1).size(), 1u);
  const uint16_t length = AtomLength(Live(1)[0]);
  // Emptied here so that the single message expected further down must come from this command.
  MessageBoxJournalClear();
  UserTestSetIdleHook(nullptr);  // the box takes its default button
  EXPECT_EQ(SegmentToCurve(), 0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_NE(MessageBoxJournal()[0].text.find("maximum"), std::string::npos);
  // The refusal has to come before anything is rewritten, so the object still has its old length.
  EXPECT_EQ(AtomLength(Live(1)[0]), length);
}

}  // namespace
