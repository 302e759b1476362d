// The editing engine's kinds: new objects, series, cut, callback edits and
// regrouping, link frames, the Undo and Redo texts after each kind, the
// drawing-saved flag, the changed-area invalidation and the failures.
#include "model/documentrecord.h"
#include "model/modify.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "base/viewtable.h"
#include "enginefixture.h"
#include "model/bounds.h"
#include "render/views.h"

namespace {

class Engine : public EngineTest {};

TEST_F(Engine, DrawAppendsASelectedStampedObjectAndDeselectsTheOthers) {
  ListCurrentLayer = 2;
  Draw(0, 0);
  ListCurrentLayer = 3;
  Draw(100, 0);
  std::vector<uint16_t*> first = Live(2), second = Live(3);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_FALSE(AtomFlagByte(first[0]) & AF_SELECTED);
  EXPECT_TRUE(AtomFlagByte(second[0]) & AF_SELECTED);
  EXPECT_EQ(UndoMask(second[0]), ModifyEngine.levelBit);
  EXPECT_EQ(ObjectsSelected, 1);
  EXPECT_EQ(DrawingSaved, 0);
  // Drawing resets the duplicate offset to the grid spacing.
  EXPECT_EQ(DuplicateOffset[0], Coord(GridSpacing[0]));
}

// A series: the first object starts the step, the further ones only join
// it, and one Undo takes the whole series back.
TEST_F(Engine, SeriesIsOneStep) {
  Draw(0, 0);
  Drawing before = Shown();
  Draw(10, 10, 2, MK_INSERT_FIRST);
  uint16_t undoCount = ModifyEngine.undoCount;
  Draw(20, 10, 2, MK_INSERT_NEXT);
  Draw(30, 10, 2, MK_INSERT_NEXT);
  EXPECT_EQ(ModifyEngine.undoCount, undoCount);
  EXPECT_EQ(Live(1).size(), 4u);
  Modify(MK_UNDO, nullptr);
  EXPECT_EQ(Shown(), before);
}

TEST_F(Engine, CutRemovesWholeSelectedObjectsOnly) {
  Draw(0, 0);
  Draw(100, 0);
  Draw(200, 0);
  SelectOnly(1, 0);
  SetAtomFlagByte(Live(1)[1], AF_BUILT | AF_OPEN);  // only points selected
  Modify(MK_CUT, nullptr);
  std::vector<uint16_t*> r = Records(1);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(IsOldVersion(r[0]));
  EXPECT_TRUE(UndoMask(r[0]) & ModifyEngine.levelBit);
  EXPECT_FALSE(IsOldVersion(r[1]));
  EXPECT_FALSE(IsOldVersion(r[2]));
  EXPECT_EQ(ObjectsSelected, 0);
  EXPECT_EQ(UndoText(), "&Undo cut\tCtrl+Z");
}

// An edit callback that asks to be called again: each output goes in front
// of the old version, in the order written, the old version hidden behind.
TEST_F(Engine, CallbackOutputsGoInFrontOfTheOldVersion) {
  Draw(0, 0);
  SelectOnly(1, 0);
  static int calls;
  calls = 0;
  ModifyRequest rq{};
  rq.editCallback = [](const uint16_t* old, ModifyRequest*) -> uint16_t {
    WriteMovedCopy(old, Coord(1000 * (calls + 1)), 1);
    return ++calls < 3;
  };
  EXPECT_LE(Modify(MK_EDIT, &rq), 1);
  std::vector<uint16_t*> r = Records(1);
  ASSERT_EQ(r.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(AtomTypeByte(r[i]), AT_INST);
    EXPECT_EQ(AtomShort(r[i], kInstHeaderWords + kSubpathBox), 1000 * (i + 1)) << i;
    EXPECT_EQ(UndoMask(r[i]), ModifyEngine.levelBit);
  }
  EXPECT_EQ(AtomTypeByte(r[3]), AT_INST | 0x80);
  EXPECT_EQ(UndoText(), "&Undo edit\tCtrl+Z");
}

TEST_F(Engine, RegroupKeepsTheOldVersions) {
  Draw(0, 0);
  Draw(100, 0);
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  Drawing before = Shown();
  CurrentGroupId = 1007;
  ModifyRequest rq{};
  rq.editCallback = GroupEditCallback;
  Modify(MK_REGROUP, &rq);
  for (uint16_t* r : Live(1)) EXPECT_EQ(AtomShort(r, kInstGroupId), 1007);
  EXPECT_EQ(Records(1).size(), 4u);
  Modify(MK_UNDO, nullptr);
  EXPECT_EQ(Shown(), before);
}

// A link frame selects what it covers exactly and deselects what sticks
// out, goes to list 251, and leaves the drawing-saved flag alone.
TEST_F(Engine, LinkFrameSelectsWhatItCovers) {
  Draw(0, 0);   // box (0, 20, 0, 5)
  Draw(0, 10);  // box (0, 20, 10, 15)
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  std::vector<uint16_t> frame(kLinkFrameWords);
  Coord box[4] = {0, 20, 0, 14};
  MakeLinkFrameAtom(frame.data(), "frame", box, 0);
  Buffer(frame);
  SetDrawingSaved(1);
  Modify(MK_LINK_FRAME, nullptr);
  std::vector<uint16_t*> r = Live(1);
  EXPECT_TRUE(AtomFlagByte(r[0]) & AF_SELECTED);
  EXPECT_FALSE(AtomFlagByte(r[1]) & AF_SELECTED);
  ASSERT_EQ(Live(LIST_LINK_FRAMES).size(), 1u);
  EXPECT_EQ(DrawingSaved, 1);
  EXPECT_EQ(UndoText(), "&Undo draw\tCtrl+Z");
}

// The items' texts after each kind, and after taking the step back.
TEST_F(Engine, UndoAndRedoTextsFollowTheKind) {
  struct Case {
    const char* name;
    void (*run)();
    const char* undo;
    const char* redo;
  };
  static const Case cases[] = {
      {"draw", [] { Draw(300, 0); }, "&Undo draw\tCtrl+Z", "&Redo draw\tCtrl+R"},
      {"insert", [] { Draw(300, 0, 2, MK_INSERT_FIRST); }, "&Undo draw\tCtrl+Z", "&Redo draw\tCtrl+R"},
      {"cut", [] { Modify(MK_CUT, nullptr); }, "&Undo cut\tCtrl+Z", "&Redo cut\tCtrl+R"},
      {"edit",
       [] {
         ModifyRequest rq{};
         rq.editCallback = MoveRightCallback;
         Modify(MK_EDIT, &rq);
       },
       "&Undo edit\tCtrl+Z", "&Redo edit\tCtrl+R"},
      {"regroup",
       [] {
         ModifyRequest rq{};
         rq.editCallback = UngroupEditCallback;
         Modify(MK_REGROUP, &rq);
       },
       "&Undo edit\tCtrl+Z", "&Redo edit\tCtrl+R"},
      {"compound",
       [] {
         Modify(MK_BEGIN_COMPOUND, nullptr);
         Modify(MK_CUT, nullptr);
         Modify(MK_END_COMPOUND, nullptr);
       },
       "&Undo effect\tCtrl+Z", "&Redo effect\tCtrl+R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    EXPECT_EQ(UndoText(), "&Undo\tCtrl+Z");
    EXPECT_TRUE(FrameMenuItemGrayed(CMD_UNDO));
    Draw(0, 0);
    Draw(100, 0);
    SelectOnly(1, 0);
    c.run();
    EXPECT_EQ(UndoText(), c.undo);
    EXPECT_FALSE(FrameMenuItemGrayed(CMD_UNDO));
    EXPECT_EQ(RedoText(), "&Redo\tCtrl+R");
    EXPECT_TRUE(FrameMenuItemGrayed(CMD_REDO));
    EXPECT_EQ(IconButtonState(CMD_REDO), kIconDisabled);
    Modify(MK_UNDO, nullptr);
    EXPECT_EQ(UndoText(), "&Undo draw\tCtrl+Z");
    EXPECT_EQ(RedoText(), c.redo);
    EXPECT_EQ(IconButtonState(CMD_REDO), kIconNormal);
    Modify(MK_REDO, nullptr);
    EXPECT_EQ(UndoText(), c.undo);
    EXPECT_EQ(RedoText(), "&Redo\tCtrl+R");
  }
}

// Only a change clears the drawing-saved flag: nothing to undo or redo,
// a reset and an empty compound leave it set.
TEST_F(Engine, OnlyAChangeClearsDrawingSaved) {
  struct Case {
    const char* name;
    int16_t kinds[3];
  };
  const Case cases[] = {
      {"undo with nothing to undo", {MK_UNDO, -1, -1}},
      {"redo with nothing to redo", {MK_REDO, -1, -1}},
      {"reset", {MK_RESET_UNDO, -1, -1}},
      {"empty compound", {MK_BEGIN_COMPOUND, MK_END_COMPOUND, -1}},
      {"a kind not built here", {MK_MOVE, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDrawingSaved(1);
    for (int16_t k : c.kinds)
      if (k >= 0) Modify(k, nullptr);
    EXPECT_EQ(DrawingSaved, 1);
  }
  Draw(0, 0);
  SetDrawingSaved(1);
  Modify(MK_UNDO, nullptr);
  EXPECT_EQ(DrawingSaved, 0);
}

// ---- Invalidation --------------------------------------------------------------

struct Invalidated {
  HWND window;
  RECT rect;
  BOOL erase;
};
std::vector<Invalidated> invalidated;
int updates = 0;

class EngineViews : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetViewTable();
    UseStandInViewWindows();
    ViewWindows.invalidateRect = [](HWND w, const RECT* r, BOOL erase) { invalidated.push_back({w, *r, erase}); };
    ViewWindows.updateWindow = [](HWND) { ++updates; };
    invalidated.clear();
    updates = 0;
  }
  void TearDown() override {
    ResetViewWindowServices();
    ResetViewTable();
    EngineTest::TearDown();
  }
  // A view at zoom 1:1 (index 4 is 100 % for the engine's purposes: the
  // mapping is whatever PageToDevicePoint gives) with a large drawing area.
  static void OpenView(short slot, int16_t kind) {
    ViewSlot& v = ViewSlots[slot];
    v.inUse = 1;
    v.window = HWND(0x100 + slot);
    v.viewKind = kind;
    v.zoomIndex = 4;
    v.originX = -5000;
    v.originY = 5000;
    v.drawing = WordRect{-32000, -32000, 32000, 32000};
  }
  static RECT Expected(short slot, Box b) {
    short p0[2], p1[2];
    PageToDevicePoint(slot, b.xmin, b.ymax, p0);
    PageToDevicePoint(slot, b.xmax, b.ymin, p1);
    return RECT{p0[0] - 5, p0[1] - 5, p1[0] + 5, p1[1] + 5};
  }
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(EngineViews, TheChangedAreaIsInvalidatedInEveryOpenView) {
  OpenView(0, kViewOutline);
  OpenView(3, kViewPreview);
  Draw(0, 0);
  Box b;
  ObjectBoundsWithLine(Live(1)[0], &b);
  ASSERT_EQ(invalidated.size(), 2u);
  EXPECT_EQ(invalidated[0].window, ViewSlots[0].window);
  EXPECT_TRUE(SameRect(invalidated[0].rect, Expected(0, b)));
  EXPECT_TRUE(invalidated[0].erase);
  EXPECT_EQ(invalidated[1].window, ViewSlots[3].window);
  EXPECT_EQ(updates, 2);
}

// A Preview view redraws two areas that lie apart separately; another view
// takes their union.
TEST_F(EngineViews, PreviewKeepsDisjointAreasApart) {
  Draw(0, 0);
  ModifyRequest rq{};
  rq.editCallback = [](const uint16_t* old, ModifyRequest*) -> uint16_t {
    WriteMovedCopy(old, 3000, 1);
    return 0;
  };
  OpenView(1, kViewPreview);
  SelectOnly(1, 0);
  invalidated.clear();
  Modify(MK_EDIT, &rq);
  ASSERT_EQ(invalidated.size(), 2u);
  OpenView(0, kViewOutline);
  SelectOnly(1, 0);
  invalidated.clear();
  Modify(MK_EDIT, &rq);
  // The outline view widens the after box to the union, which the preview
  // view after it then redraws as one.
  ASSERT_EQ(invalidated.size(), 2u);
  EXPECT_TRUE(SameRect(invalidated[0].rect, invalidated[1].rect));
}

TEST_F(EngineViews, ACompoundStepIsInvalidatedOnceAtItsEnd) {
  OpenView(0, kViewOutline);
  Draw(0, 0);
  Box b;
  ObjectBoundsWithLine(Live(1)[0], &b);
  SelectOnly(1, 0);
  invalidated.clear();
  Modify(MK_BEGIN_COMPOUND, nullptr);
  Draw(1000, 0);
  Modify(MK_CUT, nullptr);  // the new object, which drawing it selected
  Draw(2000, 0);
  EXPECT_TRUE(invalidated.empty());
  Modify(MK_END_COMPOUND, nullptr);
  ASSERT_EQ(invalidated.size(), 1u);
  Box all{Coord(b.xmin + 1000), Coord(b.xmax + 2000), b.ymin, b.ymax};
  EXPECT_TRUE(SameRect(invalidated[0].rect, Expected(0, all)));
}

// ---- Failures ------------------------------------------------------------------

TEST_F(Engine, WithoutTheRingNothingChanges) {
  Modify(MK_FREE, nullptr);
  MessageBoxJournalClear();
  Buffer(PathWords(0, 0));
  ModifyRequest rq{};
  EXPECT_EQ(Modify(MK_DRAW, &rq), MS_LOCK_FAILED);
  EXPECT_TRUE(Live(1).empty());
  EXPECT_EQ(DrawingSaved, 1);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Modifying");
  EXPECT_EQ(MessageBoxJournal()[0].text, "Windows resource error. 3002");

  KernelTestFailAllocation(1);
  MessageBoxJournalClear();
  EXPECT_EQ(Modify(MK_INITIALISE, nullptr), MS_NO_RING);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Out of memory. 3001");
}

// When the block for an edit's output cannot be had, the object stays as it
// was and live, the user is told, and the status is 0x8004.
TEST_F(Engine, AnEditThatDoesNotFitLeavesTheObjectLive) {
  Draw(0, 0, 3000);  // 12029 words: the output cannot share its block
  SelectOnly(1, 0);
  std::vector<uint16_t> before(Live(1)[0], Live(1)[0] + AtomLength(Live(1)[0]));
  uint16_t maskBefore = UndoMask(Live(1)[0]);
  MessageBoxJournalClear();
  KernelTestFailAllocation(1);
  ModifyRequest rq{};
  rq.editCallback = MoveRightCallback;
  EXPECT_EQ(Modify(MK_EDIT, &rq), MS_OUT_OF_SPACE);
  KernelTestFailAllocation(0);
  std::vector<uint16_t*> r = Records(1);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(IsOldVersion(r[0]));
  EXPECT_EQ(UndoMask(r[0]), maskBefore);
  ASSERT_FALSE(MessageBoxJournal().empty());
  EXPECT_EQ(MessageBoxJournal().back().caption, "Out of space on temp file drive.");
  EXPECT_EQ(MessageBoxJournal().back().text, "Save work and exit Orlavan Vexo.");
}

TEST_F(Engine, AMalformedNewObjectIsRefused) {
  std::vector<uint16_t> words = PathWords(0, 0);
  SetAtomLength(words.data(), uint16_t(words.size() + 5));  // longer than the buffer holds
  Buffer(words);
  ModifyRequest rq{};
  EXPECT_EQ(Modify(MK_DRAW, &rq), LS_NOTHING_TO_ADD);
  EXPECT_TRUE(Live(1).empty());
  EXPECT_TRUE(FrameMenuItemGrayed(CMD_UNDO));
}

}  // namespace
