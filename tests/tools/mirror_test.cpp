// The Mirror tool driven through the dispatcher: a click on each kind of
// handle, Ctrl about the centre (a corner a half turn in one undo step,
// its second mirror on the copy), the right button, Esc.
#include "transform_fixture.h"

namespace {

constexpr int16_t kCtrl = 8;

class MirrorToolTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    // A second drawing: one square from (0, 1000) to (100, 1100).
    ModifyRequest all{};
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
    Modify(MK_CUT, &all);
    DrawSquare(0, 1000, 100);
    SelectAll();
    original_ = Shown();
    Use(kToolMirror);
  }
  static void Click(CoordPoint p, int16_t keys = 0, bool right = false) {
    Send(TE_MOVE, keys, p.x, p.y);
    Send(right ? TE_RIGHT_DOWN : TE_LEFT_DOWN, keys, p.x, p.y);
    Send(right ? TE_RIGHT_UP : TE_LEFT_UP, keys, p.x, p.y);
  }
  static Box SquareBox(size_t index = 0) {
    const uint16_t* square = Live(1).at(index);
    const uint16_t* subpath = square + kInstHeaderWords;
    return Box{AtomShort(subpath, kSubpathBox), AtomShort(subpath, kSubpathBox + 1),
               AtomShort(subpath, kSubpathBox + 2), AtomShort(subpath, kSubpathBox + 3)};
  }
  static ModifyRequest Reflect(double degrees, uint16_t copy = 0) {
    ModifyRequest rq{};
    rq.copyMode = copy;
    rq.centreX = 50;
    rq.centreY = 1050;
    SineCosineOfDegrees(degrees, &rq.sine, &rq.cosine);
    SineCosineOfDegrees(-degrees, &rq.sine1, &rq.cosine1);
    return rq;
  }
};

// Handle centres of the box (0, 100, 1000, 1100), outside it by g.
constexpr CoordPoint kHandles[8] = {{-kReach, 1100 + kReach}, {-kReach, 1050}, {-kReach, 1000 - kReach},
                                    {50, 1000 - kReach},      {100 + kReach, 1000 - kReach},
                                    {100 + kReach, 1050},     {100 + kReach, 1100 + kReach},
                                    {50, 1100 + kReach}};

TEST_F(MirrorToolTest, AClickOnAHandleMirrorsBesideTheOldPlace) {
  struct Case {
    int16_t handle;
    Box after;
  };
  const Case cases[] = {
      {5, {100, 200, 1000, 1100}},   // right side
      {0, {-100, 0, 1100, 1200}},    // top-left corner: both ways
      {3, {0, 100, 900, 1000}},      // bottom side
      {4, {100, 200, 900, 1000}},    // bottom-right corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    Use(kToolMirror);
    Click(kHandles[c.handle]);
    Box b = SquareBox();
    EXPECT_EQ(b.xmin, c.after.xmin);
    EXPECT_EQ(b.xmax, c.after.xmax);
    EXPECT_EQ(b.ymin, c.after.ymin);
    EXPECT_EQ(b.ymax, c.after.ymax);
    ExpectPixelsAsBefore();
    ModifyRequest rq{};
    rq.mirrorHandle = uint16_t(c.handle);
    rq.mirrorBox[0] = 0;
    rq.mirrorBox[1] = 100;
    rq.mirrorBox[2] = 1000;
    rq.mirrorBox[3] = 1100;
    ExpectSameAsRequest(MK_MIRROR, rq);
    RestoreOriginal();
  }
}

TEST_F(MirrorToolTest, CtrlOnASideFlipsInPlace) {
  Click(kHandles[7], kCtrl);
  Box b = SquareBox();
  EXPECT_EQ(b.ymin, 1000);
  EXPECT_EQ(b.ymax, 1100);
  ExpectSameAsRequest(MK_REFLECT, Reflect(180.0));
}

TEST_F(MirrorToolTest, CtrlOnACornerTurnsAHalfTurnInOneUndoStep) {
  Click(kHandles[2], kCtrl);
  Drawing byTool = Shown();
  EXPECT_NE(byTool, original_);
  ModifyRequest undo{};
  Modify(MK_UNDO, &undo);
  ExpectUnchanged();
  // The same as a half turn about the centre.
  SelectAll();
  ModifyRequest turn{};
  turn.centreX = 50;
  turn.centreY = 1050;
  turn.sine = 0.0;
  turn.cosine = -1.0;
  turn.angle = 180.0;
  Modify(MK_ROTATE, &turn);
  EXPECT_EQ(Shown(), byTool);
}

TEST_F(MirrorToolTest, CtrlRightOnACornerTurnsTheCopyAndLeavesTheOriginal) {
  Click(kHandles[6], kCtrl, true);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  Drawing byTool = Shown();
  EXPECT_EQ(byTool.at(1).at(0), original_.at(1).at(0)) << "the original stays where it was";
  ModifyRequest undo{};
  Modify(MK_UNDO, &undo);
  ExpectUnchanged();
  // The copy, turned a half turn (each mirror is exact on this square).
  SelectAll();
  Modify(MK_BEGIN_COMPOUND, nullptr);
  ModifyRequest first = Reflect(90.0, 4), second = Reflect(180.0);
  Modify(MK_REFLECT, &first);
  Modify(MK_REFLECT, &second);
  Modify(MK_END_COMPOUND, nullptr);
  EXPECT_EQ(Shown(), byTool);
}

TEST_F(MirrorToolTest, TheRightButtonMirrorsACopy) {
  Click(kHandles[1], 0, true);
  EXPECT_EQ(Live(1).size(), 2u);
  ModifyRequest rq{};
  rq.copyMode = 4;
  rq.mirrorHandle = 1;
  rq.mirrorBox[0] = 0;
  rq.mirrorBox[1] = 100;
  rq.mirrorBox[2] = 1000;
  rq.mirrorBox[3] = 1100;
  ExpectSameAsRequest(MK_MIRROR, rq);
}

TEST_F(MirrorToolTest, EscBeforeTheReleaseDoesNothing) {
  CoordPoint h = kHandles[5];
  Send(TE_MOVE, 0, h.x, h.y);
  Send(TE_LEFT_DOWN, 0, h.x, h.y);
  Send(TE_FINISH, 0, 0, 0);
  Send(TE_LEFT_UP, 0, h.x, h.y);
  ExpectUnchanged();
  ExpectPixelsAsBefore();
}

}  // namespace
