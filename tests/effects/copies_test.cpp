// Circular copies: the number of passes and their angles for a count, the
// points of each pass, groups renewed per pass, warped objects whose
// envelope turns, texts whose lines keep their angles to each other,
// bitmaps copied once, and the whole command as one undo step.
#include "effects/copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "model/arrange.h"
#include "model/bounds.h"
#include "model/textservices.h"

namespace {

std::vector<CoordPoint> PointsOf(const uint16_t* container) {
  std::vector<CoordPoint> out;
  for (uint16_t c = kSubpathHeaderWords; c < AtomLength(container); c = uint16_t(c + AtomLength(container + c))) {
    const uint16_t* a = container + c;
    const uint8_t type = AtomTypeByte(a);
    if (type < AT_START_POINT || type > AT_CURVE_TO) continue;
    if (type == AT_CURVE_TO) {
      out.push_back({AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y)});
      out.push_back({AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y)});
    }
    out.push_back({AtomShort(a, kPointX), AtomShort(a, kPointY)});
  }
  return out;
}
std::string Text(const std::vector<CoordPoint>& points) {
  std::string s;
  for (const CoordPoint& p : points) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

// The top-level atom of the type, the n-th of its kind.
uint16_t* Child(uint16_t* object, uint8_t type, int n = 0) {
  uint16_t* end = object + AtomLength(object);
  for (uint16_t* a = object + kInstHeaderWords; a < end; a += AtomLength(a))
    if (AtomTypeByte(a) == type && n-- == 0) return a;
  return nullptr;
}

// A rectangle from (0, 0) to (w, h), its corner at the origin.
std::vector<uint16_t> Rectangle(Coord w, Coord h, int16_t group = 0) {
  ObjectWriter o;
  o.Path(group);
  o.Subpath({0, w, 0, h});
  o.Style(FK_COLOR);
  o.Move(0, 0);
  o.LineTo(w, 0);
  o.LineTo(w, h);
  o.LineTo(0, h);
  o.LineTo(0, 0);
  o.CloseAll();
  return o.words();
}

struct TextTurn {
  Coord cx, cy;
  double degrees;
};
std::vector<TextTurn> g_textTurns;
void RecordTextTurn(uint16_t*, Coord cx, Coord cy, double degrees) { g_textTurns.push_back({cx, cy, degrees}); }

class CircularCopies : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::memcpy(saved_, CircularCopySettings, sizeof saved_);
    savedRotate_ = TextServices.rotateTextObject;
    InstallCopyServices();
    MessageBoxJournalClear();
    g_textTurns.clear();
  }
  void TearDown() override {
    std::memcpy(CircularCopySettings, saved_, sizeof saved_);
    TextServices.rotateTextObject = savedRotate_;
    ResetArrangeHooks();
    EngineTest::TearDown();
  }
  // Draws the objects, selects them all and copies them count times about
  // the centre; the engine's status.
  static uint16_t CopyAround(const std::vector<std::vector<uint16_t>>& objects, int16_t count, Coord cx = 0,
                             Coord cy = 0) {
    for (const auto& words : objects) {
      Buffer(words);
      ModifyRequest draw{};
      if (Modify(MK_DRAW, &draw) >= 0x4000) return 0xFFFF;
    }
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
    const int16_t settings[4] = {count, 1, cx, cy};
    std::memcpy(CircularCopySettings, settings, sizeof settings);
    ModifyRequest rq{};
    rq.subOperation = AS_CIRCULAR_COPIES;
    return Modify(MK_ARRANGE, &rq);
  }
  int16_t saved_[4];
  void (*savedRotate_)(uint16_t*, Coord, Coord, double);
};

// A rectangle turned about its corner: the count gives the step (rounded)
// and the number of copies (stopping short of a whole turn).
TEST_F(CircularCopies, TheCountGivesTheStepAndTheNumberOfCopies) {
  struct Case {
    int16_t count, step;
    size_t copies;
  };
  const Case cases[] = {{1, 3600, 1}, {4, 900, 4}, {7, 514, 7}, {2400, 2, 1800}, {3600, 1, 3600}, {0, 3600, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(CircularCopyStep(c.count), c.step);
    EngineTest::TearDown();
    EngineTest::SetUp();
    InstallCopyServices();
    ASSERT_LT(CopyAround({Rectangle(1000, 500)}, c.count), 0x4000);
    EXPECT_EQ(Live(1).size(), c.copies);
  }
}

// Four copies are the exact quarter turns; the first lies in place; seven
// copies turn by 514 tenths each.
TEST_F(CircularCopies, EachPassTurnsAboutTheCentre) {
  ASSERT_LT(CopyAround({Rectangle(1000, 500)}, 4), 0x4000);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 4u);
  const char* expected[] = {
      "(0,0)(1000,0)(1000,500)(0,500)(0,0)",
      "(0,0)(0,1000)(-500,1000)(-500,0)(0,0)",
      "(0,0)(-1000,0)(-1000,-500)(0,-500)(0,0)",
      "(0,0)(0,-1000)(500,-1000)(500,0)(0,0)",
  };
  for (int k = 0; k < 4; ++k) {
    uint16_t* sub = Child(live[k], AT_SUBPATH);
    EXPECT_EQ(Text(PointsOf(sub)), expected[k]) << k;
    // The box follows the points.
    Box box = AtomBox(sub, kSubpathBox);
    Box want = kEmptyBox;
    for (CoordPoint p : PointsOf(sub)) {
      Box b{p.x, p.x, p.y, p.y};
      UnionBox(&want, &b);
    }
    EXPECT_EQ(box.xmin, want.xmin);
    EXPECT_EQ(box.xmax, want.xmax);
    EXPECT_EQ(box.ymin, want.ymin);
    EXPECT_EQ(box.ymax, want.ymax);
  }

  EngineTest::TearDown();
  EngineTest::SetUp();
  InstallCopyServices();
  ASSERT_LT(CopyAround({Rectangle(1000, 500)}, 7, 100, 200), 0x4000);
  live = Live(1);
  ASSERT_EQ(live.size(), 7u);
  // Copy 6 is turned by 6 x 514 = 3084 tenths about (100, 200): the corner
  // (1000, 0) goes to 100 + 900 cos - (-200) sin, 200 + (-200) cos + 900 sin.
  const double t = 3084 * 0.001745329252;
  const CoordPoint corner = PointsOf(Child(live[6], AT_SUBPATH))[1];
  EXPECT_EQ(corner.x, RoundToShort(100 + 900 * std::cos(t) + 200 * std::sin(t)));
  EXPECT_EQ(corner.y, RoundToShort(200 - 200 * std::cos(t) + 900 * std::sin(t)));
}

// Two grouped objects: each pass's copies form a group of their own, with
// an id no other pass has and none of the originals had.
TEST_F(CircularCopies, GroupsStayGroupsWithNewIdsPerPass) {
  ASSERT_LT(CopyAround({Rectangle(100, 50, 1001), Rectangle(300, 50, 1001), Rectangle(50, 50)}, 3), 0x4000);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 9u);
  std::set<int16_t> ids;
  for (int k = 0; k < 3; ++k) {
    const int16_t a = AtomShort(live[3 * k], kInstGroupId), b = AtomShort(live[3 * k + 1], kInstGroupId);
    EXPECT_EQ(a, b) << k;
    EXPECT_GT(a, 1001) << k;
    EXPECT_EQ(AtomShort(live[3 * k + 2], kInstGroupId), 0) << k;
    ids.insert(a);
  }
  EXPECT_EQ(ids.size(), 3u);
}

// A warped path keeps its points: the envelope's outline turns, its mesh
// (the undistorted source box) stays, and the subpath takes the envelope's
// new box.
TEST_F(CircularCopies, AWarpedObjectKeepsItsPointsWhileItsEnvelopeTurns) {
  ObjectWriter o;
  o.Path();
  o.Envelope(AT_WARP, {0, 400, 0, 200});
  o.Mesh({0, 400, 0, 200});
  o.Move(0, 200);
  o.Curve(100, 200, 300, 200, 400, 200);
  o.Curve(400, 100, 400, 100, 400, 0);
  o.Curve(300, 0, 100, 0, 0, 0);
  o.Curve(0, 100, 0, 100, 0, 200);
  o.Close();
  o.Subpath({0, 400, 0, 200});
  o.Style(FK_COLOR);
  o.Move(0, 0);
  o.LineTo(400, 0);
  o.LineTo(400, 200);
  o.CloseAll();
  const std::vector<uint16_t> warped = o.words();
  std::vector<uint16_t> copy = warped;
  const std::string sourcePoints = Text(PointsOf(Child(copy.data(), AT_SUBPATH)));

  ASSERT_LT(CopyAround({warped}, 4), 0x4000);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 4u);
  uint16_t* second = live[1];
  uint16_t* envelope = Child(second, AT_WARP);
  ASSERT_NE(envelope, nullptr);
  EXPECT_EQ(Text(PointsOf(envelope)),
            "(-200,0)(-200,100)(-200,300)(-200,400)(-100,400)(-100,400)(0,400)(0,300)(0,100)(0,0)(-100,0)(-100,0)"
            "(-200,0)");
  const uint16_t* mesh = envelope + kSubpathHeaderWords;
  ASSERT_EQ(AtomTypeByte(mesh), AT_WARP_MESH);
  const Box meshBox = AtomBox(mesh, kMeshBox);
  EXPECT_EQ(meshBox.xmin, 0);
  EXPECT_EQ(meshBox.xmax, 400);
  EXPECT_EQ(meshBox.ymin, 0);
  EXPECT_EQ(meshBox.ymax, 200);
  uint16_t* sub = Child(second, AT_SUBPATH);
  EXPECT_EQ(Text(PointsOf(sub)), sourcePoints);
  const Box envelopeBox = AtomBox(envelope, kSubpathBox), subBox = AtomBox(sub, kSubpathBox);
  EXPECT_EQ(envelopeBox.xmin, -200);
  EXPECT_EQ(envelopeBox.xmax, 0);
  EXPECT_EQ(envelopeBox.ymin, 0);
  EXPECT_EQ(envelopeBox.ymax, 400);
  EXPECT_EQ(subBox.xmin, envelopeBox.xmin);
  EXPECT_EQ(subBox.xmax, envelopeBox.xmax);
  EXPECT_EQ(subBox.ymin, envelopeBox.ymin);
  EXPECT_EQ(subBox.ymax, envelopeBox.ymax);
}

// A path holding a bitmap cannot turn: it is written once, in place, and
// the user is told at the end; the other objects still go round.
TEST_F(CircularCopies, ABitmapIsCopiedOnceAndTheUserIsTold) {
  ObjectWriter o;
  o.Path();
  o.Subpath({0, 100, 0, 100}, SF_BITMAP);
  o.Bitmap(0, 100, 0, 100);
  o.Move(0, 0);
  o.LineTo(100, 0);
  o.LineTo(100, 100);
  o.CloseAll();
  ASSERT_LT(CopyAround({o.words(), Rectangle(100, 50)}, 4), 0x4000);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 5u);
  int bitmaps = 0;
  for (uint16_t* r : live)
    if (AtomWord(Child(r, AT_SUBPATH), kSubpathFlags) & SF_BITMAP) ++bitmaps;
  EXPECT_EQ(bitmaps, 1);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Copy selected items");
  EXPECT_EQ(MessageBoxJournal()[0].text, "Can't perform this action on a bitmapped image.");
}

// A text turns as a whole by the pass's angle, and every line's rotation
// word follows by the same angle, so that a rotated line stays at its
// angle to the others (and the first copy stays as it was).
TEST_F(CircularCopies, TextLinesTurnByThePassAngle) {
  TextServices.rotateTextObject = RecordTextTurn;
  ObjectWriter o;
  o.Text();
  o.Line({0, 300, 0, 100});
  o.Close();
  o.Line({0, 300, -200, -100});
  o.CloseAll();
  std::vector<uint16_t> text = o.words();
  SetAtomWord(Child(text.data(), AT_TEXT_LINE, 0), kLineSetting, 0);
  SetAtomWord(Child(text.data(), AT_TEXT_LINE, 1), kLineSetting, 3150);
  ASSERT_LT(CopyAround({text}, 4, 10, 20), 0x4000);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 4u);
  ASSERT_EQ(g_textTurns.size(), 4u);
  const int16_t first[4] = {0, 900, 1800, 2700}, second[4] = {3150, 450, 1350, 2250};
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(g_textTurns[k].degrees, 90.0 * k);
    EXPECT_EQ(g_textTurns[k].cx, 10);
    EXPECT_EQ(g_textTurns[k].cy, 20);
    EXPECT_EQ(AtomShort(Child(live[k], AT_TEXT_LINE, 0), kLineSetting), first[k]) << k;
    EXPECT_EQ(AtomShort(Child(live[k], AT_TEXT_LINE, 1), kLineSetting), second[k]) << k;
  }
}

// A text behind an envelope keeps its characters: only the envelope's
// outline turns and the lines take its box.
TEST_F(CircularCopies, AWarpedTextTurnsOnlyItsEnvelope) {
  TextServices.rotateTextObject = RecordTextTurn;
  ObjectWriter o;
  o.Text();
  o.Envelope(AT_PERSPECTIVE, {0, 400, 0, 200});
  o.Mesh({0, 400, 0, 200});
  o.Move(0, 200);
  o.Curve(100, 200, 300, 200, 400, 200);
  o.Curve(400, 100, 400, 100, 400, 0);
  o.Curve(300, 0, 100, 0, 0, 0);
  o.Curve(0, 100, 0, 100, 0, 200);
  o.Close();
  o.Line({0, 300, 0, 100});
  o.Char(0, 0, 'A');
  o.CloseAll();
  ASSERT_LT(CopyAround({o.words()}, 2), 0x4000);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_TRUE(g_textTurns.empty());
  const Box envelopeBox = AtomBox(Child(live[1], AT_PERSPECTIVE), kSubpathBox);
  EXPECT_EQ(envelopeBox.xmin, -400);
  EXPECT_EQ(envelopeBox.xmax, 0);
  EXPECT_EQ(envelopeBox.ymin, -200);
  EXPECT_EQ(envelopeBox.ymax, 0);
  uint16_t* line = Child(live[1], AT_TEXT_LINE);
  const Box lineBox = AtomBox(line, kLineBox);
  EXPECT_EQ(lineBox.xmin, -400);
  EXPECT_EQ(lineBox.ymax, 0);
  const uint16_t* ch = line + kTextLineHeaderWords;
  ASSERT_EQ(AtomTypeByte(ch), AT_TEXT_CHAR);
  EXPECT_EQ(AtomShort(ch, kCharX), 0);
  EXPECT_EQ(AtomShort(ch, kCharY), 0);
}

// The command is one undo step: Undo gives back the drawing exactly, Redo
// the copies.
TEST_F(CircularCopies, TheCommandIsOneUndoStep) {
  Buffer(Rectangle(1000, 500, 1001));
  ModifyRequest draw{};
  ASSERT_LT(Modify(MK_DRAW, &draw), 0x4000);
  Buffer(Rectangle(200, 100, 1001));
  ASSERT_LT(Modify(MK_DRAW, &draw), 0x4000);
  const Drawing before = Shown();
  ASSERT_LT(CopyAround({}, 6, 50, 50), 0x4000);
  const Drawing copied = Shown();
  EXPECT_EQ(copied.at(1).size(), 12u);
  ModifyRequest none{};
  ASSERT_LT(Modify(MK_UNDO, &none), 0x4000);
  EXPECT_EQ(Shown(), before);
  ASSERT_LT(Modify(MK_REDO, &none), 0x4000);
  EXPECT_EQ(Shown(), copied);
}

// When the store can take no more, the append is reported under the copy
// caption and the command ends; the copies written so far stay, and Undo
// still gives back the drawing as it was.
TEST_F(CircularCopies, AFullStoreEndsTheCommandAndUndoStillRestores) {
  Buffer(Rectangle(1000, 500));
  ModifyRequest draw{};
  ASSERT_LT(Modify(MK_DRAW, &draw), 0x4000);
  const Drawing before = Shown();
  ArrangeServices.circularCopy = [](Box* afterBox) {
    KernelTestFailAllocations(1, 1u << 30);
    CircularCopy(afterBox);
    KernelTestFailAllocation(0);
  };
  CopyAround({}, 3600);
  const size_t written = Live(1).size();
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, 3600u);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Copy selected items");
  EXPECT_NE(MessageBoxJournal()[0].text.find("400"), std::string::npos) << MessageBoxJournal()[0].text;
  ModifyRequest none{};
  ASSERT_LT(Modify(MK_UNDO, &none), 0x4000);
  EXPECT_EQ(Shown(), before);
}

// Until the effect is installed the command leaves the drawing alone.
TEST_F(CircularCopies, WithoutTheEffectNothingChanges) {
  ResetArrangeHooks();
  Buffer(Rectangle(1000, 500));
  ModifyRequest draw{};
  ASSERT_LT(Modify(MK_DRAW, &draw), 0x4000);
  const Drawing before = Shown();
  CopyAround({}, 4);
  EXPECT_EQ(Shown(), before);
}

}  // namespace
