// Align over a small drawing: each case draws rectangles (and a text),
// selects them, sets the choices and checks where every object's box ends
// up, exactly; then the one undo step, the group table's failure and the
// preview's shapes.
#include "tools/align.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "app/dialogs/aligndlg.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "base/viewtable.h"

namespace {

// Sides come in the order xmin, xmax, ymin, ymax, the order the expected boxes use too, so the
// brace lists in the tests depend on it. Group 0 is an ungrouped object; objects with the same
// nonzero number move as one.
struct Rect {
  Coord xmin, xmax, ymin, ymax;
  int16_t group;
};

class Align : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    InitSettingsGlobals(false);
    CurrentViewSlot = 0;
    SetRulerOrigin(CoordPoint{0, 0});  // grid points on multiples of the spacing
    // Each run starts with an empty journal, so a message found after ApplyAlign belongs to the
    // case at hand.
    MessageBoxJournalClear();
  }
  void TearDown() override {
    InitSettingsGlobals(false);
    EngineTest::TearDown();
  }
  // A closed rectangle path whose subpath box is the rectangle.
  static std::vector<uint16_t> RectWords(const Rect& r) {
    // The subpath's box is written separately from the corner points, and the tests read back only
    // the box. Both must therefore come from the same rectangle.
    ObjectWriter w;
    w.Path(r.group);
    w.Subpath({r.xmin, r.xmax, r.ymin, r.ymax});
    w.Style(FK_COLOR);
    w.Move(r.xmin, r.ymin);
    w.LineTo(r.xmax, r.ymin);
    w.LineTo(r.xmax, r.ymax);
    w.LineTo(r.xmin, r.ymax);
    w.CloseAll();
    return w.words();
  }
  // The request carries no record: MK_DRAW takes the one that Buffer has just put in place, so
  // Buffer must come first. A failed ASSERT here leaves only this helper, and the calling test
  // runs on.
  static void Add(const std::vector<uint16_t>& words) {
    Buffer(words);
    ModifyRequest rq{};
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
  }
  // The horizontal and vertical choices are stored as the dialog's control ids, not as indexes.
  // The grid choice has a word of its own outside the AlignDialog array.
  static void Choose(int16_t margins, int16_t grid, int16_t horizontal, int16_t vertical) {
    AlignDialog[kAlignMarginsWord] = margins;
    AlignDialogWord = grid;
    AlignDialog[kAlignHorizontalWord] = horizontal;
    AlignDialog[kAlignVerticalWord] = vertical;
  }
  // Valid only for an object whose first child after the header is a subpath, as RectWords builds
  // it. The text test reads its line's reference point instead.
  static Box FirstBox(const uint16_t* object) { return StoredBox(object, kInstHeaderWords + kSubpathBox); }
  static std::vector<Box> Boxes() {
    std::vector<Box> out;
    for (uint16_t* r : Live(1)) out.push_back(FirstBox(r));
    return out;
  }
};

TEST_F(Align, MovesEachObjectByItsBoxOffset) {
  constexpr int16_t L = IDC_ALIGN_LEFT, HC = IDC_ALIGN_HCENTRE, R = IDC_ALIGN_RIGHT, HN = IDC_ALIGN_HNONE;
  constexpr int16_t T = IDC_ALIGN_TOP, VC = IDC_ALIGN_VCENTRE, B = IDC_ALIGN_BOTTOM, VN = IDC_ALIGN_VNONE;
  // With these values the left margin lies at 1000 - 13824 = -12824 and the top one at 9792 - 1000
  // - 13824 = -5032.
  constexpr Coord m = 1000, corner = -13824;
  const Coord pageTop = Coord(9792 - 1000 + corner);  // a page 9792 units high
  // Expected boxes stand in drawing order, and y grows upwards, so "top" matches ymax. Group
  // example: the selection's right side is 110 and group 1001 spans 0 to 40, so both its members
  // move by 70 and keep their gap. Centring example: the selection spans -3 to 9, centre -1 + 4 =
  // 3; the first box's centre is -1 + 0 = -1, so it moves by 4, and the second's is 0 + 4 = 4, so
  // it moves by -1. Halves are cut towards zero.
  struct Case {
    const char* what;
    int16_t margins, grid, horizontal, vertical;
    std::vector<Rect> objects;
    std::vector<Box> expected;
  } cases[] = {
      {"each other, left: the selection's xmin; the one that has it stays", 0, 0, L, VN,
       {{0, 10, 0, 10, 0}, {100, 130, 50, 70, 0}},
       {{0, 10, 0, 10}, {0, 30, 50, 70}}},
      {"each other, bottom and right", 0, 0, R, B,
       {{0, 10, 0, 10, 0}, {100, 130, 50, 70, 0}},
       {{120, 130, 0, 10}, {100, 130, 0, 20}}},
      {"margins of m, left and top", 1, 0, L, T,
       {{0, 10, 0, 10, 0}, {100, 130, 50, 70, 0}},
       {{Coord(m + corner), Coord(m + corner + 10), Coord(pageTop - 10), pageTop},
        {Coord(m + corner), Coord(m + corner + 30), Coord(pageTop - 20), pageTop}}},
      {"centring a box from 1 to 4 on 0 to 7 moves it by 1", 0, 0, HC, VN,
       {{1, 4, 0, 10, 0}, {0, 7, 20, 30, 0}},
       {{2, 5, 0, 10}, {0, 7, 20, 30}}},
      {"vertical centre halves each term", 0, 0, HN, VC,
       {{0, 10, -3, 0, 0}, {0, 10, 0, 9, 0}},
       {{0, 10, 1, 4}, {0, 10, -1, 8}}},
      {"grouped objects keep their places; the other aligns to the selection", 0, 0, R, VN,
       {{0, 10, 0, 10, 1001}, {20, 40, 0, 10, 1001}, {100, 110, 0, 10, 0}, {50, 60, 0, 10, 1002}},
       {{70, 80, 0, 10}, {90, 110, 0, 10}, {100, 110, 0, 10}, {100, 110, 0, 10}}},
      {"grid: each side on the nearest grid point", 0, 1, L, T,
       {{130, 160, 0, 240, 0}, {-40, 0, 0, 10, 0}},
       {{100, 130, -40, 200}, {0, 40, -10, 0}}},
      {"none and none", 0, 0, HN, VN,
       {{0, 10, 0, 10, 0}, {100, 130, 50, 70, 1001}},
       {{0, 10, 0, 10}, {100, 130, 50, 70}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework has already run SetUp once, so the loop tears down first and each case
    // gets an empty drawing. The last SetUp is matched by the framework's own TearDown. Grid and
    // print settings follow SetUp because it initialises the settings again.
    TearDown();
    SetUp();
    SetGridSpacing(0, 100);
    SetGridSpacing(1, 100);
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = print.pageHeight = 9792;
    for (Coord& margin : print.margins) margin = m;
    SetPrintSettings(print);
    for (const Rect& r : c.objects) Add(RectWords(r));
    Choose(c.margins, c.grid, c.horizontal, c.vertical);
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
    // Read after the drawing calls, so the difference is Align's alone. The "none and none" case,
    // where nothing moves, is also expected to add one step.
    uint16_t undoBefore = ModifyEngine.undoCount;
    EXPECT_LT(ApplyAlign(), 0x4000);
    EXPECT_EQ(ModifyEngine.undoCount, undoBefore + 1) << "one undo step";
    EXPECT_EQ(Boxes(), c.expected);
    EXPECT_TRUE(MessageBoxJournal().empty());
  }
}

// In grid mode a text aligns by the start of its first baseline.
TEST_F(Align, GridPutsATextsBaselineStartOnTheGrid) {
  SetGridSpacing(0, 100);
  SetGridSpacing(1, 100);
  ObjectWriter w;
  w.Text();
  // The box's left side 100 and top 300 are already on the grid, so aligning by the box would move
  // nothing. The baseline start (130, 260) goes to the nearest grid point (100, 300), which shows
  // which of the two is used.
  w.Line({100, 400, 240, 300}, 130, 260);
  w.Char(130, 260, 'A');
  w.CloseAll();
  Add(w.words());
  Choose(0, 1, IDC_ALIGN_LEFT, IDC_ALIGN_TOP);
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  EXPECT_LT(ApplyAlign(), 0x4000);
  const uint16_t* line = Live(1).at(0) + kInstHeaderWords;
  ASSERT_EQ(AtomTypeByte(line), AT_TEXT_LINE);
  EXPECT_EQ(AtomShort(line, kLineRefX), 100);
  EXPECT_EQ(AtomShort(line, kLineRefY), 300);
}

// The group table is the one block Align allocates: without groups a refused
// allocation is never met; with a group it is reported and nothing moves.
TEST_F(Align, GroupTableIsAllocatedOnlyForGroupsAndItsFailureMovesNothing) {
  // Group 1001 has a single member here, and that alone is enough to need the table.
  for (int16_t group : {int16_t(0), int16_t(1001)}) {
    SCOPED_TRACE(group);
    TearDown();
    SetUp();
    Add(RectWords({0, 10, 0, 10, group}));
    Add(RectWords({100, 130, 50, 70, 0}));
    Choose(0, 0, IDC_ALIGN_LEFT, IDC_ALIGN_VNONE);
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
    uint16_t undoBefore = ModifyEngine.undoCount;
    // Armed just before ApplyAlign and cleared right after it. In the ungrouped run the failure is
    // never used up, so left armed it could strike a later allocation.
    KernelTestFailAllocation(1);
    ApplyAlign();
    KernelTestFailAllocation(0);
    if (group == 0) {
      EXPECT_TRUE(MessageBoxJournal().empty());
      EXPECT_EQ(Boxes(), (std::vector<Box>{{0, 10, 0, 10}, {0, 30, 50, 70}}));
    } else {
      ASSERT_EQ(MessageBoxJournal().size(), 1u);
      EXPECT_EQ(MessageBoxJournal()[0].caption, "Align");
      EXPECT_EQ(MessageBoxJournal()[0].text, "Out of memory. 4701");
      // The refusal has to come before the undo step is opened, so the count stays as it was as
      // well as the boxes.
      EXPECT_EQ(ModifyEngine.undoCount, undoBefore);
      EXPECT_EQ(Boxes(), (std::vector<Box>{{0, 10, 0, 10}, {100, 130, 50, 70}}));
    }
  }
}

// The preview's shapes for a 100 x 80 client: small square, circle, large
// square, as (left, top).
TEST(AlignPreview, ShapesSitWhereTheChoicesPutThem) {
  // With no choice the shapes span 20 to 85 across and 20 to 65 down, and "each other" aligns
  // within that span: right puts the small square at 85 - 10 = 75. With margins the limits lie 10
  // inside the client, so right gives 90 - 10 = 80. In grid mode the shapes stay where no choice
  // puts them.
  struct Case {
    int16_t margins, grid, horizontal, vertical;
    int lefts[3], tops[3];
  } cases[] = {
      {0, 0, IDC_ALIGN_HNONE, IDC_ALIGN_VNONE, {20, 25, 55}, {20, 35, 35}},
      {0, 0, IDC_ALIGN_LEFT, IDC_ALIGN_TOP, {20, 20, 20}, {20, 20, 20}},
      {1, 0, IDC_ALIGN_LEFT, IDC_ALIGN_TOP, {10, 10, 10}, {10, 10, 10}},
      {0, 0, IDC_ALIGN_HCENTRE, IDC_ALIGN_VCENTRE, {47, 42, 37}, {37, 32, 27}},
      {1, 0, IDC_ALIGN_HCENTRE, IDC_ALIGN_VCENTRE, {45, 40, 35}, {35, 30, 25}},
      {0, 0, IDC_ALIGN_RIGHT, IDC_ALIGN_BOTTOM, {75, 65, 55}, {55, 45, 35}},
      {1, 0, IDC_ALIGN_RIGHT, IDC_ALIGN_BOTTOM, {80, 70, 60}, {60, 50, 40}},
      {0, 1, IDC_ALIGN_RIGHT, IDC_ALIGN_BOTTOM, {20, 25, 55}, {20, 35, 35}},
  };
  // The circle is 21 wide but is placed as if it were 20: centred between the margins its left is
  // 50 - 10 = 40, and at the right margin 90 - 20 = 70.
  const int sizes[3] = {10, 21, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.margins << c.grid << " " << c.horizontal << " " << c.vertical);
    AlignDialog[kAlignMarginsWord] = c.margins;
    AlignDialogWord = c.grid;
    AlignDialog[kAlignHorizontalWord] = c.horizontal;
    AlignDialog[kAlignVerticalWord] = c.vertical;
    AlignPreviewShapes s = LayAlignPreview(RECT{0, 0, 100, 80});
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.shape[i].left, c.lefts[i]) << i;
      EXPECT_EQ(s.shape[i].top, c.tops[i]) << i;
      EXPECT_EQ(s.shape[i].right - s.shape[i].left, sizes[i]) << i;
    }
  }
  // This test has no fixture, so it initialises the settings itself after writing the dialog
  // words.
  InitSettingsGlobals(false);
}

}  // namespace
