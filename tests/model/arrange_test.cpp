#include "model/arrange.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "enginefixture.h"
#include "model/bounds.h"

namespace {

// Five paths across two layers: a, b, c in layer 1 and d, e in layer 2,
// each tagged by its start point's x (a = 0, b = 100, ...); layer 2 is the
// current layer.
class Arrange : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetArrangeHooks();
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    SetPrintSettings(print);
    ListCurrentLayer = 1;
    for (int i = 0; i < 3; ++i) ASSERT_LT(Draw(Coord(100 * i), 0), 0x4000);
    ListCurrentLayer = 2;
    for (int i = 3; i < 5; ++i) ASSERT_LT(Draw(Coord(100 * i), 0), 0x4000);
    MessageBoxJournalClear();
  }
  void Fresh() {
    TearDown();
    SetUp();
  }

 public:
  static const uint16_t* FirstPoint(const uint16_t* r) {
    const uint16_t* sub = r + kInstHeaderWords;
    for (uint16_t c = kSubpathHeaderWords; c < AtomLength(sub); c = uint16_t(c + AtomLength(sub + c)))
      if (AtomTypeByte(sub + c) == AT_MOVE_TO) return sub + c;
    return nullptr;
  }
  static Coord X(const uint16_t* r) { return AtomShort(FirstPoint(r), kPointX); }
  static Coord Y(const uint16_t* r) { return AtomShort(FirstPoint(r), kPointY); }
  static char Tag(const uint16_t* r) {
    char t = char('a' + X(r) / 100);
    return AtomFlagByte(r) & AF_SELECTED ? char(t - 'a' + 'A') : t;
  }
  // The live objects of layers 1 to 3 as "abc|de|", upper case when selected.
  static std::string Order() {
    std::string s;
    for (int16_t n : {int16_t(1), int16_t(2), int16_t(3)}) {
      for (uint16_t* r : Live(n)) s += Tag(r);
      s += '|';
    }
    return s;
  }
  static void Select(const std::string& tags) {
    SelectWhere([&](int16_t, int, uint16_t* r) { return tags.find(char('a' + X(r) / 100)) != std::string::npos; });
  }
  static uint16_t Run(int16_t kind, uint16_t sub = 0) {
    ModifyRequest rq{};
    rq.subOperation = sub;
    return Modify(kind, &rq);
  }
};

// Each operation gives its stacking order, keeps the moved objects' old
// versions (hidden) and undoes and redoes in one step.
TEST_F(Arrange, StackingOrderAfterEachOperation) {
  struct Case {
    const char* what;
    int16_t kind;
    uint16_t sub;
    std::string selected;
    std::string expected;
    size_t oldVersions;  // the moved objects' old versions left in place
  };
  const std::vector<Case> cases = {
      {"to front moves each to the end of its own layer", MK_ARRANGE, AS_TO_FRONT, "ad", "bcA|eD||", 2},
      {"to front keeps the order of a run", MK_ARRANGE, AS_TO_FRONT, "ab", "cAB|de||", 2},
      {"to back moves each to the start of its own layer", MK_ARRANGE, AS_TO_BACK, "ce", "Cab|Ed||", 2},
      {"to back keeps the order of a run", MK_ARRANGE, AS_TO_BACK, "bc", "BCa|de||", 2},
      {"to back of a first object keeps it first", MK_ARRANGE, AS_TO_BACK, "a", "Abc|de||", 1},
      {"move to the current layer puts them last there", MK_ARRANGE, AS_TO_CURRENT_LAYER, "ae", "bc|dAE||", 2},
      {"forward by one passes one object", MK_FORWARD_ONE, 0, "a", "bAc|de||", 1},
      {"forward by one moves a run past one object", MK_FORWARD_ONE, 0, "ab", "cAB|de||", 2},
      {"forward by one: two runs, the last stays last", MK_FORWARD_ONE, 0, "ac", "bAC|de||", 2},
      {"forward by one in both layers", MK_FORWARD_ONE, 0, "ad", "bAc|eD||", 2},
      {"forward by one of the last object keeps it", MK_FORWARD_ONE, 0, "c", "abC|de||", 1},
      {"backward by one passes one object", MK_BACKWARD_ONE, 0, "c", "aCb|de||", 1},
      {"backward by one moves a run below one object", MK_BACKWARD_ONE, 0, "bc", "BCa|de||", 2},
      {"backward by one of the first object keeps it", MK_BACKWARD_ONE, 0, "a", "Abc|de||", 0},
      {"backward by one in both layers", MK_BACKWARD_ONE, 0, "ce", "aCb|Ed||", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Select(c.selected);
    const Drawing before = Shown();
    EXPECT_LT(Run(c.kind, c.sub), 0x4000);
    EXPECT_EQ(Order(), c.expected);
    EXPECT_EQ(UndoText(), "&Undo edit\tCtrl+Z");
    const Drawing after = Shown();
    // Every moved object left its old version where it stood.
    size_t all = 0, live = 0;
    for (int16_t n : {int16_t(1), int16_t(2)}) {
      all += Records(n).size();
      live += Live(n).size();
    }
    EXPECT_EQ(all - live, c.oldVersions);
    EXPECT_EQ(live, 5u);
    for (int16_t n : {int16_t(1), int16_t(2)})
      for (uint16_t* r : Records(n)) EXPECT_EQ(AtomFlagByte(r) & 0x08, 0) << "a moved mark stayed";
    ASSERT_LT(Run(MK_UNDO), 0x4000);
    EXPECT_EQ(Shown(), before);
    ASSERT_LT(Run(MK_REDO), 0x4000);
    EXPECT_EQ(Shown(), after);
  }
}

// Moving to the current layer takes hidden and locked layers too; the other
// arrangements leave them alone.
TEST_F(Arrange, HiddenAndLockedLayers) {
  ListCurrentLayer = 3;
  ASSERT_LT(Draw(500, 0), 0x4000);
  ListCurrentLayer = 2;
  ListDescriptorOf(3)->locked = 1;
  ListDescriptorOf(1)->hidden = 1;
  Select("acf");
  EXPECT_LT(Run(MK_ARRANGE, AS_TO_FRONT), 0x4000);
  EXPECT_EQ(Order(), "AbC|de|F|");
  EXPECT_LT(Run(MK_ARRANGE, AS_TO_CURRENT_LAYER), 0x4000);
  EXPECT_EQ(Order(), "b|deACF||");
  ASSERT_LT(Run(MK_UNDO), 0x4000);
  EXPECT_EQ(Order(), "abc|de|f|") << "undo takes every layer; hidden and locked ones stay unselected";
}

TEST_F(Arrange, DuplicateMovesCopiesByTheOffsetIntoTheCurrentLayer) {
  SetDuplicateOffset(144, 144);
  Select("be");
  const Drawing before = Shown();
  EXPECT_LT(Run(MK_DUPLICATE), 0x4000);
  EXPECT_EQ(Order(), "abc|deCF||") << "copies selected at the end of the current layer";
  std::vector<uint16_t*> l2 = Live(2);
  EXPECT_EQ(X(l2[2]), 244);
  EXPECT_EQ(Y(l2[2]), 144);
  EXPECT_EQ(StoredBox(l2[2] + kInstHeaderWords, kSubpathBox), (Box{244, 264, 144, 149}));
  EXPECT_EQ(Records(1).size(), 3u) << "the originals keep no old version";
  // Moving the copy changes nothing here; a second Duplicate goes on by the offset.
  EXPECT_LT(Run(MK_DUPLICATE), 0x4000);
  l2 = Live(2);
  ASSERT_EQ(l2.size(), 6u);
  EXPECT_EQ(X(l2[4]), 388);
  EXPECT_EQ(Y(l2[5]), 288);
  ASSERT_LT(Run(MK_UNDO), 0x4000);
  ASSERT_LT(Run(MK_UNDO), 0x4000);
  EXPECT_EQ(Shown(), before);
}

TEST_F(Arrange, DuplicateTooFarOffThePageChangesNothing) {
  SetDuplicateOffset(-30000, 0);
  Select("b");
  const Drawing before = Shown();
  const std::string undo = UndoText();
  EXPECT_LT(Run(MK_DUPLICATE), 0x4000);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(UndoText(), undo);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "This action would put object too far off page.");
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Modifying");
}

// Grouped copies form new groups, one per copy, apart from the originals'.
TEST_F(Arrange, LinearCopiesPositionsCountsAndGroups) {
  for (uint16_t* r : Live(1)) SetAtomWord(r, kInstGroupId, 1001);
  LinearCopySettings[0] = 3;
  LinearCopySettings[2] = 100;
  LinearCopySettings[3] = 50;
  Select("ab");
  const Drawing before = Shown();
  EXPECT_LT(Run(MK_ARRANGE, AS_LINEAR_COPIES), 0x4000);
  std::vector<uint16_t*> l2 = Live(2);
  ASSERT_EQ(l2.size(), 2u + 6u);
  EXPECT_EQ(Order(), "c|deABBCCD||");
  const Coord xs[] = {0, 100, 100, 200, 200, 300}, ys[] = {0, 0, 50, 50, 100, 100};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(X(l2[2 + i]), xs[i]) << i;
    EXPECT_EQ(Y(l2[2 + i]), ys[i]) << i;
  }
  // Selection statistics count the originals' 1001: the next free id is 1002.
  const int16_t groups[] = {1003, 1003, 1004, 1004, 1005, 1005};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(AtomShort(l2[2 + i], kInstGroupId), groups[i]) << i;
  ASSERT_LT(Run(MK_UNDO), 0x4000);
  EXPECT_EQ(Shown(), before);
}

TEST_F(Arrange, RectangularCopiesLayOutRowsAndColumns) {
  SetRectangularCopySettings({2, 3, 200, 1000});  // rows, columns, row and column spacing
  Select("a");
  EXPECT_LT(Run(MK_ARRANGE, AS_RECTANGULAR_COPIES), 0x4000);
  std::vector<uint16_t*> l2 = Live(2);
  ASSERT_EQ(l2.size(), 2u + 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(X(l2[2 + i]), (i % 3) * 1000) << i;
    EXPECT_EQ(Y(l2[2 + i]), (i / 3) * 200) << i;
  }
  EXPECT_EQ(Live(1).size(), 2u);
}

TEST_F(Arrange, LinearCopiesOfOneReplaceTheSelectionInPlace) {
  LinearCopySettings[0] = 1;
  Select("d");
  EXPECT_LT(Run(MK_ARRANGE, AS_LINEAR_COPIES), 0x4000);
  EXPECT_EQ(Order(), "abc|eD||");
  EXPECT_EQ(Records(2).size(), 3u);
  ASSERT_LT(Run(MK_UNDO), 0x4000);
  EXPECT_EQ(Order(), "abc|De||");
}

std::vector<std::vector<uint16_t>> blendCalls;
void RecordBlend(const uint16_t* first, const uint16_t* second) {
  blendCalls.push_back(std::vector<uint16_t>(first, first + AtomLength(first)));
  blendCalls.push_back(std::vector<uint16_t>(second, second + AtomLength(second)));
}
int circularCalls;
void RecordCircular(Box* after) {
  ++circularCalls;
  *after = kEmptySelectionBox;
}

TEST_F(Arrange, BlendGathersTheFirstTwoPathsOnly) {
  blendCalls.clear();
  ArrangeServices.blendPaths = RecordBlend;
  Select("acd");
  EXPECT_LT(Run(MK_ARRANGE, AS_BLEND), 0x4000);
  ASSERT_EQ(blendCalls.size(), 2u);
  EXPECT_EQ(Tag(blendCalls[0].data()), 'a') << "the copy of the first path, deselected";
  EXPECT_EQ(Tag(blendCalls[1].data()), 'c');
  EXPECT_EQ(Order(), "b|Deac||");
  ResetArrangeHooks();
}

TEST_F(Arrange, CircularCopiesGoToTheEffect) {
  circularCalls = 0;
  ArrangeServices.circularCopy = RecordCircular;
  Select("b");
  EXPECT_LT(Run(MK_ARRANGE, AS_CIRCULAR_COPIES), 0x4000);
  EXPECT_EQ(circularCalls, 1);
  EXPECT_EQ(Order(), "ac|de||") << "the gathered objects stay hidden";
  ResetArrangeHooks();
  EXPECT_FALSE(ListDescriptorOf(LIST_SCRATCH)->inUse);
}

// Forward by one in a step that reuses the oldest level: the old versions
// behind the unselected object it passes still lose that level, so that
// undoing the move does not bring an old version back beside its object.
TEST_F(Arrange, ForwardByOneReusingALevelUndoesExactly) {
  Select("b");
  ModifyRequest edit{};
  edit.editCallback = MoveRightCallback;
  ASSERT_LT(Modify(MK_EDIT, &edit), 0x4000);  // b keeps its old version behind it
  ListCurrentLayer = 3;
  for (int i = 0; i < 7; ++i) ASSERT_LT(Draw(Coord(1000 + 10 * i), 500), 0x4000);
  Select("a");
  const Drawing before = Shown();
  ASSERT_LT(Run(MK_FORWARD_ONE), 0x4000);  // the ninth step: the edit's level again
  EXPECT_EQ(Order(), "bAc|de|kkkkkkk|");
  ASSERT_LT(Run(MK_UNDO), 0x4000);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(Live(1).size(), 3u);
}

// Copies that would land beyond the pasteboard, where the coordinates
// would wrap round, are refused before anything changes, as a move is:
// a control point far out, and offsets that add up past 16 bits.
TEST_F(Arrange, CopiesBeyondThePasteboardAreRefused) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    int16_t kind;
    uint16_t sub;
  };
  auto farHandle = [] {
    ObjectWriter w;
    w.Path();
    w.Subpath({0, 100, 0, 100});
    w.Style(FK_COLOR);
    w.Move(0, 0);
    w.Curve(-22900, 50, 50, 50, 100, 0);
    w.CloseAll();
    Buffer(w.words());
    ModifyRequest rq{};
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
  };
  const std::vector<Case> cases = {
      {"duplicate of a far control point", [&] { farHandle(); SetDuplicateOffset(-1000, 0); },
       MK_DUPLICATE, 0},
      {"duplicate of a handle at -32000", [&] {
         farHandle();
         SetAtomWord(Live(2)[2] + kInstHeaderWords + kSubpathHeaderWords + kLineStyleWords + kPointWords, kCurveC1X,
                     uint16_t(-32000));
         SetDuplicateOffset(-1000, 0);
       }, MK_DUPLICATE, 0},
      {"five linear copies 9000 apart", [] {
         Select("a");
         LinearCopySettings[0] = 5;
         LinearCopySettings[2] = 9000;
         LinearCopySettings[3] = 0;
       }, MK_ARRANGE, AS_LINEAR_COPIES},
      {"linear copies going down", [] {
         Select("a");
         LinearCopySettings[0] = 3;
         LinearCopySettings[2] = 0;
         LinearCopySettings[3] = -12000;
       }, MK_ARRANGE, AS_LINEAR_COPIES},
      {"rectangular copies with wide columns", [] {
         Select("a");
         SetRectangularCopySettings({1, 6, 0, 8000});
       }, MK_ARRANGE, AS_RECTANGULAR_COPIES},
      {"rectangular copies with tall rows", [] {
         Select("a");
         SetRectangularCopySettings({5, 1, 9000, 0});
       }, MK_ARRANGE, AS_RECTANGULAR_COPIES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    c.setUp();
    MessageBoxJournalClear();
    const Drawing before = Shown();
    const std::string undo = UndoText();
    EXPECT_LT(Run(c.kind, c.sub), 0x4000);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(UndoText(), undo) << "no step";
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(MessageBoxJournal()[0].text, "This action would put object too far off page.");
  }
  // Within the pasteboard the same copies go ahead.
  Fresh();
  Select("a");
  LinearCopySettings[0] = 3;
  LinearCopySettings[2] = 2500;
  LinearCopySettings[3] = -11000;
  MessageBoxJournalClear();
  EXPECT_LT(Run(MK_ARRANGE, AS_LINEAR_COPIES), 0x4000);
  EXPECT_TRUE(MessageBoxJournal().empty());
  EXPECT_EQ(Live(2).size(), 5u);
  EXPECT_EQ(X(Live(2)[4]), 5000);
  EXPECT_EQ(Y(Live(2)[4]), -22000);
}

// Until the circular copy effect is there, the command leaves the drawing
// as it was instead of hiding the selection.
TEST_F(Arrange, CircularCopiesWithoutTheEffectChangeNothing) {
  ResetArrangeHooks();
  Select("b");
  const Drawing before = Shown();
  const std::string undo = UndoText();
  EXPECT_LT(Run(MK_ARRANGE, AS_CIRCULAR_COPIES), 0x4000);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(Order(), "aBc|de||");
  EXPECT_EQ(UndoText(), undo);
}

// A run that does not fit the buffer in one piece is placed in parts, in
// its order.
TEST_F(Arrange, ForwardByOneWithALongRun) {
  ListCurrentLayer = 3;
  // Four paths of about 5000 words each: no more than three fit at once.
  for (int i = 0; i < 4; ++i) ASSERT_LT(Draw(Coord(1000 + 100 * i), 0, 1240), 0x4000);
  ASSERT_LT(Draw(1400, 0), 0x4000);
  SelectWhere([](int16_t n, int i, uint16_t*) { return n == 3 && i < 4; });
  EXPECT_LT(Run(MK_FORWARD_ONE), 0x4000);
  EXPECT_EQ(Order(), "abc|de|oKLMN|");
  ASSERT_LT(Run(MK_UNDO), 0x4000);
  EXPECT_EQ(Order(), "abc|de|KLMNo|");
}

}  // namespace
