// The Rotate tool driven through the dispatcher: whole degrees, a half
// turn, a turn back to the start, Shift along the constraint directions,
// the pointer on the centre, a copy by the right button, Esc, and the
// helpers of the turn.
#include <cmath>

#include "base/res/cursors.h"
#include "base/res/strings.h"
#include "transform_fixture.h"

namespace {

// The middle of a box that runs from 1000 to 2000 in both directions, which is where the handle
// points used in these tests put the object. RotateRequest takes it as the centre of each expected
// turn.
constexpr CoordPoint kCentre{1500, 1500};
// The right handle: the middle of the right side, outside it by g.
constexpr CoordPoint kRightHandle{2000 + kReach, 1500};
constexpr double kHandleRadius = 548;

CoordPoint AtDegrees(double degrees, double radius = kHandleRadius) {
  double r = degrees * 3.14159265358979 / 180.0;
  return CoordPoint{RoundToShort(kCentre.x + radius * std::cos(r)), RoundToShort(kCentre.y + radius * std::sin(r))};
}

// The angle is derived from the same sine and cosine, so the three fields of an expected request
// cannot disagree.
ModifyRequest RotateRequest(double sine, double cosine, uint16_t copy = 0) {
  ModifyRequest rq{};
  rq.copyMode = copy;
  rq.centreX = kCentre.x;
  rq.centreY = kCentre.y;
  rq.sine = sine;
  rq.cosine = cosine;
  rq.angle = TurnAngleDegrees(sine, cosine);
  return rq;
}

ModifyRequest RotateByDegrees(double degrees, uint16_t copy = 0) {
  double s, c;
  SineCosineOfDegrees(degrees, &s, &c);
  return RotateRequest(s, c, copy);
}

class RotateToolTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    Use(kToolRotate);
  }
};

TEST_F(RotateToolTest, TurnsInWholeDegreesAndUndoesInOneStep) {
  struct Case {
    double pointerDegrees;
    double applied;
  };
  // The turn goes to the nearest whole degree on either side of zero: -10.6 becomes -11, not -10,
  // and -135.4 becomes -135.
  const Case cases[] = {{10.4, 10}, {-10.6, -11}, {90.2, 90}, {-135.4, -135}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointerDegrees);
    // A release goes back to the Selection tool, so each case has to choose Rotate again.
    Use(kToolRotate);
    Drag(kRightHandle, AtDegrees(c.pointerDegrees));
    ExpectPixelsAsBefore();
    ExpectSameAsRequest(MK_ROTATE, RotateByDegrees(c.applied));
    RestoreOriginal();
  }
}

// 180.3 rounds to 180. The expected values are exact, whereas std::sin of a half turn in floating
// point leaves a tiny remainder instead of 0.
TEST_F(RotateToolTest, AHalfTurnSendsSineZeroAndCosineMinusOne) {
  Drag(kRightHandle, AtDegrees(180.3));
  ExpectSameAsRequest(MK_ROTATE, RotateRequest(0.0, -1.0));
  EXPECT_EQ(RotateRequest(0.0, -1.0).angle, 180.0);
}

TEST_F(RotateToolTest, BackAtTheStartOrOnTheCentreNothingIsApplied) {
  Drag(kRightHandle, AtDegrees(0.3));
  ExpectUnchanged();
  ExpectPixelsAsBefore();
  Use(kToolRotate);
  Drag(kRightHandle, kCentre);
  ExpectUnchanged();
  ExpectPixelsAsBefore();
  EXPECT_EQ(CurrentToolId, kToolSelection) << "a release returns to the Selection tool";
}

TEST_F(RotateToolTest, ShiftFollowsTheConstraintDirectionsExactly) {
  SetConstrainAngle(45.0);
  CoordPoint pointer = AtDegrees(52.0);
  // The 4 here is the Shift key; in RotateRequest the same number asks for a copy.
  Drag(kRightHandle, pointer, 4);
  short p[2] = {pointer.x, pointer.y};
  ConstrainPoint(kCentre, p);
  double s, c;
  // The expected turn is measured to the constrained pointer and is not rounded to a whole degree.
  // That point has integer coordinates, so its angle lies near 45 without having to equal it,
  // hence the tolerance of 0.2.
  ASSERT_EQ(TurnBetween(kCentre, kRightHandle, CoordPoint{p[0], p[1]}, &s, &c), 1);
  EXPECT_NEAR(TurnAngleDegrees(s, c), 45.0, 0.2);
  ExpectSameAsRequest(MK_ROTATE, RotateRequest(s, c));
}

TEST_F(RotateToolTest, TheRightButtonTurnsACopy) {
  Drag(kRightHandle, AtDegrees(30.0), 0, true);
  EXPECT_EQ(Live(1).size(), 2u);
  ExpectSameAsRequest(MK_ROTATE, RotateByDegrees(30.0, 4));
}

TEST_F(RotateToolTest, FinishBeforeTheReleaseAppliesNothingAndLeavesNoTrace) {
  Send(TE_MOVE, 0, kRightHandle.x, kRightHandle.y);
  Send(TE_LEFT_DOWN, 0, kRightHandle.x, kRightHandle.y);
  Send(TE_MOVE, 0, AtDegrees(40).x, AtDegrees(40).y);
  Send(TE_MODIFIERS, 4, 0, 0);  // Shift pressed during the drag
  Send(TE_FINISH, 0, 0, 0);
  // The release still arrives after the finish, 40 degrees away from the start; it must find no
  // drag left to apply.
  Send(TE_LEFT_UP, 0, AtDegrees(40).x, AtDegrees(40).y);
  ExpectUnchanged();
  ExpectPixelsAsBefore();
}

TEST_F(RotateToolTest, TheIdleBoxComesAndGoesWithRepaints) {
  Send(TE_MOVE, 0, 500, 500);
  EXPECT_FALSE(surface_->Changed(pixels_).empty()) << "the box is shown";
  // The repaint has to find the pixels without the box, so the box is taken off before it and put
  // back after it.
  Send(TE_BEFORE_PAINT, 0, 0, 0);
  ExpectPixelsAsBefore();
  Send(TE_AFTER_PAINT, 0, 0, 0);
  EXPECT_FALSE(surface_->Changed(pixels_).empty());
  Send(TE_FINISH, 0, 0, 0);
  ExpectPixelsAsBefore();
}

TEST(TurnBetween, MeasuresTheTurnAndRefusesTheCentre) {
  // Nine is no possible sine or cosine, so a result left unwritten would show.
  double s = 9, c = 9;
  EXPECT_EQ(TurnBetween({0, 0}, {100, 0}, {0, 100}, &s, &c), 1);
  EXPECT_NEAR(s, 1.0, 1e-9);
  EXPECT_NEAR(c, 0.0, 1e-9);
  EXPECT_EQ(TurnBetween({0, 0}, {100, 0}, {0, -100}, &s, &c), 1);
  EXPECT_NEAR(s, -1.0, 1e-9);
  // On the centre there is no direction to measure: the call returns 0 but still stores sine 0 and
  // cosine 1, the values of no turn.
  EXPECT_EQ(TurnBetween({0, 0}, {100, 0}, {0, 0}, &s, &c), 0);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(c, 1.0);
  EXPECT_EQ(TurnAngleDegrees(0.0, -1.0), 180.0);
  EXPECT_NEAR(TurnAngleDegrees(-1.0, 0.0), -90.0, 1e-6);
}

}  // namespace

namespace {

TEST_F(RotateToolTest, TheReadoutAndTheOutlinesFollowTheDrag) {
  RecordFeedbackHooks();
  Drag(kRightHandle, AtDegrees(10.4));
  EXPECT_EQ(g_feedback.outlineToggles % 2, 0) << "every outline shown is hidden again";
  EXPECT_GT(g_feedback.outlineToggles, 0);
  EXPECT_EQ(g_feedback.outlinesWithText, g_feedback.outlineToggles) << "the rotate outlines include text";
  // A shorter log must stop the test here, because the entry at size() - 2 is read next. It holds
  // the final turn, 10.4 rounded to 10.0.
  ASSERT_GE(g_feedback.readout.size(), 3u);
  EXPECT_EQ(g_feedback.readout.front(), " ");
  EXPECT_EQ(g_feedback.readout[g_feedback.readout.size() - 2], "Rotate:  10.0 deg  ");
  EXPECT_EQ(g_feedback.readout.back(), " ");
}

TEST_F(RotateToolTest, TheOutlineCopyIsTurnedAsTheEditingCoreTurnsTheObject) {
  Box box;
  ASSERT_EQ(TransformSelectionBox(&box), 1);
  double s, c;
  SineCosineOfDegrees(30, &s, &c);
  EXPECT_EQ(RotateOutlineCopy(kCentre, s, c), 1);
  std::vector<uint16_t> outline = FirstOutlineObject();
  ModifyRequest rq = RotateByDegrees(30);
  Modify(MK_ROTATE, &rq);
  EXPECT_EQ(outline, Shown().at(1).at(0));
}

}  // namespace

namespace {

TEST_F(RotateToolTest, TheHandlesShowTheirOwnCursors) {
  struct Case {
    int16_t tool;
    CoordPoint point;
    UINT cursor;
  };
  const Case cases[] = {
      {kToolRotate, kRightHandle, IDC_ROTATE_RIGHT},
      {kToolRotate, {1500, 1000 - kReach}, IDC_ROTATE_BOTTOM},
      {kToolMirror, {1000 - kReach, 2000 + kReach}, IDC_MIRROR_TOP_LEFT},
      {kToolMirror, {2000 + kReach, 1500}, IDC_MIRROR_RIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    Use(c.tool);
    // First a point away from the handles, so that the cursor checked comes from the move onto the
    // handle and not from the case before.
    Send(TE_MOVE, 0, 500, 500);
    Send(TE_MOVE, 0, c.point.x, c.point.y);
    EXPECT_EQ(GetCursor(), LoadCursor(AppInstance, MAKEINTRESOURCE(c.cursor)));
    Send(TE_FINISH, 0, 0, 0);
  }
}

}  // namespace
