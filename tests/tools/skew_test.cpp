// The Skew tool driven through the dispatcher: a side drag in whole
// degrees, a corner drag that changes its code, a click on a corner, a
// drag toward 90 degrees, Shift, the right button and Esc; the angle and
// amount helpers.
#include <cmath>

#include "transform_fixture.h"

namespace {

class SkewToolTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    // One box from (1000, 1000) to (2000, 2152): 1152 units (an inch) high.
    ModifyRequest all{};
    Modify(MK_CUT, &all);
    DrawSquare(1000, 1000, 1000, 1152);
    SelectAll();
    original_ = Shown();
    pixels_ = surface_->Pixels();
    Use(kToolSkew);
  }
  static ModifyRequest Skew(int16_t code, Coord amount, uint16_t copy = 0) {
    ModifyRequest rq{};
    rq.copyMode = copy;
    rq.skewBox[0] = 1000;
    rq.skewBox[1] = 2000;
    rq.skewBox[2] = 1000;
    rq.skewBox[3] = 2152;
    rq.skewMode = uint16_t(code);
    rq.skewAmount = amount;
    return rq;
  }
};

constexpr Box kBox{1000, 2000, 1000, 2152};
constexpr CoordPoint kTopHandle{1500, 2152 + kReach};
constexpr CoordPoint kTopLeftCorner{1000 - kReach, 2152 + kReach};

TEST_F(SkewToolTest, TheTopHandleDraggedAnInchHighBoxSkewsInWholeDegrees) {
  EXPECT_NEAR(SkewAngleOf(kBox, SC_TOP, 100), -4.96, 0.01);
  EXPECT_EQ(SkewAmountFor(kBox, SC_TOP, -5.0), 101);
  Drag(kTopHandle, CoordPoint{kTopHandle.x + 100, kTopHandle.y});
  ExpectPixelsAsBefore();
  ExpectSameAsRequest(MK_SKEW, Skew(SC_TOP, 101));
}

TEST_F(SkewToolTest, ShiftTakesTheConstrainedPointUnrounded) {
  SetConstrainAngle(30.0);
  CoordPoint to{kTopHandle.x + 500, kTopHandle.y};
  Drag(kTopHandle, to, 4);
  CoordPoint constrained{to.x, kBox.ymax};
  ConstrainSkewPoint(CoordPoint{kTopHandle.x, kBox.ymin}, &constrained, false);
  Coord amount = Coord(constrained.x - kTopHandle.x);
  EXPECT_NEAR(SkewAngleOf(kBox, SC_TOP, amount), -30.0, 0.1) << "the pointer's 23.5 degrees snap to 30";
  ExpectSameAsRequest(MK_SKEW, Skew(SC_TOP, amount));
}

TEST_F(SkewToolTest, ACornerDragSwitchesFromWideningToLengtheningWithoutTraces) {
  Send(TE_MOVE, 0, kTopLeftCorner.x, kTopLeftCorner.y);
  Send(TE_LEFT_DOWN, 0, kTopLeftCorner.x, kTopLeftCorner.y);
  Send(TE_MOVE, 0, kTopLeftCorner.x - 100, kTopLeftCorner.y + 10);  // mostly horizontal: code 8
  Send(TE_MOVE, 0, kTopLeftCorner.x - 10, kTopLeftCorner.y + 150);  // mostly vertical: code 9
  Send(TE_LEFT_UP, 0, kTopLeftCorner.x - 10, kTopLeftCorner.y + 150);
  ExpectPixelsAsBefore();
  Coord amount = SkewAmountFor(kBox, SC_TAPER_LEFT, std::round(SkewAngleOf(kBox, SC_TAPER_LEFT, 150)));
  EXPECT_EQ(amount, 158);
  ExpectSameAsRequest(MK_SKEW, Skew(SC_TAPER_LEFT, amount));
}

TEST_F(SkewToolTest, AClickOnACornerAppliesNothing) {
  uint16_t steps = ModifyEngine.undoCount;
  Send(TE_MOVE, 0, kTopLeftCorner.x, kTopLeftCorner.y);
  Send(TE_LEFT_DOWN, 0, kTopLeftCorner.x, kTopLeftCorner.y);
  Send(TE_LEFT_UP, 0, kTopLeftCorner.x, kTopLeftCorner.y);
  ExpectUnchanged();
  ExpectPixelsAsBefore();
  EXPECT_EQ(ModifyEngine.undoCount, steps);
}

TEST_F(SkewToolTest, TheRightButtonSkewsACopy) {
  Drag(kTopHandle, CoordPoint{kTopHandle.x + 100, kTopHandle.y}, 0, true);
  EXPECT_EQ(Live(1).size(), 2u);
  ExpectSameAsRequest(MK_SKEW, Skew(SC_TOP, 101, 4));
}

TEST_F(SkewToolTest, EscDuringTheDragAppliesNothing) {
  Send(TE_MOVE, 0, kTopHandle.x, kTopHandle.y);
  Send(TE_LEFT_DOWN, 0, kTopHandle.x, kTopHandle.y);
  Send(TE_MOVE, 0, kTopHandle.x + 300, kTopHandle.y);
  Send(TE_MODIFIERS, 4, 0, 0);
  Send(TE_FINISH, 0, 0, 0);
  ExpectPixelsAsBefore();
  Send(TE_LEFT_UP, 0, kTopHandle.x + 300, kTopHandle.y);
  ExpectUnchanged();
}

TEST_F(SkewToolTest, ADragTowardNinetyDegreesClampsItsAmount) {
  // A flat box: 32 units high, so that the far edge of the pasteboard is
  // past 89.5 degrees.
  ModifyRequest all{};
  Modify(MK_CUT, &all);
  DrawSquare(1000, 1000, 1000, 32);
  SelectAll();
  original_ = Shown();
  const Box flat{1000, 2000, 1000, 1032};
  EXPECT_EQ(SkewAmountFor(flat, SC_TOP, -90.0), 32767);
  EXPECT_EQ(SkewAmountFor(flat, SC_BOTTOM, -90.0), -32767);
  EXPECT_EQ(SkewAmountFor(flat, SC_TOP, -89.0), 1833);
  MessageBoxJournalClear();
  Use(kToolSkew);
  Drag(CoordPoint{1500, 1032 + kReach}, CoordPoint{5184, 1032 + kReach});
  // The clamped amount would carry the top edge off the pasteboard: the
  // editing core refuses it, where a wrapped amount would have skewed the
  // other way.
  ExpectUnchanged();
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
}

TEST(ConstrainSkewPoint, SnapsAcrossTheSlidingSide) {
  SetConstrainAngle(45.0);
  // From (0, 0) toward (300, 1000): 16.7 degrees off vertical, snapped to
  // the vertical itself, which lies along no sliding side of a top drag.
  CoordPoint p{300, 1000};
  ConstrainSkewPoint({0, 0}, &p, false);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 1000);
  // Toward (900, 1000): nearer 45 degrees.
  p = CoordPoint{900, 1000};
  ConstrainSkewPoint({0, 0}, &p, false);
  EXPECT_EQ(p.x, 1000);
  EXPECT_EQ(p.y, 1000);
  // A nearly horizontal direction is refused for a top drag: the other
  // neighbour, 45 degrees, is taken.
  p = CoordPoint{1000, 100};
  ConstrainSkewPoint({0, 0}, &p, false);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 100);
  SetConstrainAngle(0.0);
}

}  // namespace

namespace {

TEST_F(SkewToolTest, TheOutlinesLeaveTextOutAndTheReadoutShowsTheAngle) {
  RecordFeedbackHooks();
  Drag(kTopHandle, CoordPoint{kTopHandle.x + 100, kTopHandle.y});
  EXPECT_EQ(g_feedback.outlineToggles % 2, 0);
  EXPECT_GT(g_feedback.outlineToggles, 0);
  EXPECT_EQ(g_feedback.outlinesWithText, 0);
  ASSERT_GE(g_feedback.readout.size(), 3u);
  EXPECT_EQ(g_feedback.readout[g_feedback.readout.size() - 2], "Skew:  -5.0 deg  ");
}

TEST_F(SkewToolTest, TheOutlineCopyIsSkewedAsTheEditingCoreSkewsTheObject) {
  Box box;
  ASSERT_EQ(TransformSelectionBox(&box), 1);
  EXPECT_EQ(SkewOutlineCopy(kBox, SC_TAPER_LEFT, 158), 1);
  std::vector<uint16_t> outline = FirstOutlineObject();
  ModifyRequest rq = Skew(SC_TAPER_LEFT, 158);
  Modify(MK_SKEW, &rq);
  EXPECT_EQ(outline, Shown().at(1).at(0));
}

}  // namespace
