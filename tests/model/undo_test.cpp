// The undo ring against a model that keeps a full snapshot of the drawing
// after every step, and the ring's own rules: depth, level release,
// compaction, reset and compound steps.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "base/settings.h"
#include "enginefixture.h"
#include "model/arrange.h"
#include "model/combine.h"
#include "model/documentrecord.h"
#include "model/layers.h"

namespace {

class Undo : public EngineTest {};

// The reference: the drawing after every step, and how far Undo and Redo
// may go (a new step clears Redo; Undo goes back at most depth steps).
struct SnapshotModel {
  std::vector<Drawing> states;
  size_t at = 0;
  uint32_t undoable = 0;
  uint32_t redoable = 0;
  uint32_t depth = 8;

  void Step(const Drawing& after) {
    states.resize(at + 1);
    states.push_back(after);
    ++at;
    ++undoable;
    redoable = 0;
  }
  void UndoStep() {
    if (undoable == 0) return;
    undoable = std::min(undoable, depth) - 1;
    --at;
    ++redoable;
  }
  void RedoStep() {
    if (redoable == 0) return;
    --redoable;
    ++undoable;
    ++at;
  }
  // The engine's Undo and Redo, followed in the model.
  uint16_t Undo() {
    UndoStep();
    return Modify(MK_UNDO, nullptr);
  }
  uint16_t Redo() {
    RedoStep();
    return Modify(MK_REDO, nullptr);
  }
};

// Hides or shows, or locks or unlocks, layer 2 or 3 between steps: undo and
// redo must still reach every record of their level.
template <typename Random>
void ToggleLayer(Random& random) {
  ListDescriptor* d = ListDescriptorOf(int16_t(2 + random.Below(2)));
  if (random.Below(2)) d->hidden = !d->hidden; else d->locked = !d->locked;
}

// One random step of the drawing: a new object, a series, a cut, an edit, a
// regroup, or a compound of a few of them with the selection changing in
// between (so that the compound changes objects it did not keep at its start).
class Randomiser {
 public:
  explicit Randomiser(uint32_t seed) : rng_(seed) {}
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void RandomSelection() {
    int keep = Below(3);
    EngineTest::SelectWhere([&](int16_t, int, uint16_t*) { return Below(3) < keep; });
  }

  // Returns the status of the last Modify call.
  uint16_t SimpleStep() {
    ModifyRequest rq{};
    switch (Below(6)) {
      case 0: {
        ListCurrentLayer = int16_t(1 + Below(3));
        // Now and then a long path, so that compaction comes round.
        int points = Below(3) == 0 ? 1500 : 1 + Below(4);
        return EngineTest::Draw(Coord(Below(2000)), Coord(Below(2000)), points);
      }
      case 1: {
        ListCurrentLayer = int16_t(1 + Below(3));
        uint16_t st = EngineTest::Draw(Coord(Below(2000)), 0, 2, MK_INSERT_FIRST);
        for (int i = Below(3); i > 0 && st <= 0x4000; --i) st = EngineTest::Draw(Coord(Below(2000)), 50, 1, MK_INSERT_NEXT);
        return st;
      }
      case 2:
        RandomSelection();
        return Modify(MK_CUT, &rq);
      case 3:
        RandomSelection();
        rq.editCallback = Below(2) ? MoveRightCallback : CopyAndMoveCallback;
        return Modify(MK_EDIT, &rq);
      case 4:
        RandomSelection();
        CurrentGroupId = int16_t(1001 + Below(50));
        rq.editCallback = Below(2) ? GroupEditCallback : UngroupEditCallback;
        return Modify(MK_REGROUP, &rq);
      default: {
        RandomSelection();
        uint16_t st = Modify(MK_BEGIN_COMPOUND, &rq);
        for (int i = 1 + Below(3); i > 0 && st <= 0x4000; --i) {
          if (Below(2)) RandomSelection();
          st = SimpleStepInCompound();
        }
        uint16_t end = Modify(MK_END_COMPOUND, &rq);
        return st > 0x4000 ? st : end;
      }
    }
  }

 private:
  uint16_t SimpleStepInCompound() {
    ModifyRequest rq{};
    switch (Below(3)) {
      case 0: return EngineTest::Draw(Coord(Below(2000)), Coord(Below(2000)));
      case 1: return Modify(MK_CUT, &rq);
      default:
        rq.editCallback = Below(2) ? MoveRightCallback : CopyAndMoveCallback;
        return Modify(MK_EDIT, &rq);
    }
  }

  std::mt19937 rng_;
};

// After every step, undo and redo, the drawing equals the model's snapshot
// and the items are greyed exactly when the model says there is nothing to
// take back or forward. Layers are hidden and locked between steps: undo
// and redo must still reach every record of their level. In the end every
// step that the depth allows is undone, giving the drawing before it.
TEST_F(Undo, RandomEditsUndosAndRedosFollowTheSnapshots) {
  for (int depth : {2, 4, 8, 16}) {
    int compactions = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("depth " + std::to_string(depth) + " seed " + std::to_string(seed));
      TearDown();
      SetUp();
      FramePreferences.undoSteps = int16_t(depth);
      Modify(MK_RESET_UNDO, nullptr);
      Randomiser random(seed * 7919 + uint32_t(depth));
      SnapshotModel model;
      model.depth = uint32_t(depth);
      model.states.push_back(Shown());
      for (int step = 0; step < 160; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        int what = random.Below(10);
        uint16_t droppedBefore = ModifyEngine.droppedWords;
        if (what < 5) {
          ASSERT_LE(random.SimpleStep(), 0x4000);
          model.Step(Shown());
        } else if (what < 7) {
          ASSERT_LE(model.Undo(), 0x4000);
        } else if (what < 9) {
          ASSERT_LE(model.Redo(), 0x4000);
        } else {
          ToggleLayer(random);
          continue;
        }
        if (ModifyEngine.droppedWords < droppedBefore) ++compactions;
        ASSERT_EQ(Shown(), model.states[model.at]);
        EXPECT_EQ(FrameMenuItemGrayed(CMD_UNDO), model.undoable == 0);
        EXPECT_EQ(FrameMenuItemGrayed(CMD_REDO), model.redoable == 0);
        EXPECT_EQ(IconButtonState(CMD_UNDO), model.undoable == 0 ? kIconDisabled : kIconNormal);
        EXPECT_LT(ModifyEngine.droppedWords, kCompactionThreshold);
      }
      for (uint32_t i = model.undoable; i > 0; --i) {
        ASSERT_LE(Modify(MK_UNDO, nullptr), 0x4000);
        model.UndoStep();
        ASSERT_EQ(Shown(), model.states[model.at]);
      }
      EXPECT_EQ(ModifyEngine.undoCount, 0);
    }
    if (depth == 2) {
      EXPECT_GT(compactions, 0);
    }
  }
}

// One random step over every kind of edit the user can make: drawing,
// cut, edits, the transforms and their copy mode, Duplicate, the stacking
// moves, linear and rectangular copies, combine, break apart, grouping,
// moving the selection to a layer, and compound steps with the selection
// changing inside them. The transforms use values whose inverse is exact
// (quarter turns, factors 2 and -1, mirrors), so that every undo gives back
// the very drawing before the step.
class EveryKindRandomiser {
 public:
  explicit EveryKindRandomiser(uint32_t seed) : rng_(seed) {}
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  int Between(int low, int high) { return low + Below(high - low + 1); }

  void RandomSelection() {
    int keep = Below(3);
    EngineTest::SelectWhere([&](int16_t, int, uint16_t*) { return Below(3) < keep; });
  }

  // Returns the status of the last call.
  uint16_t Step() {
    if (Below(8) == 0) return Compound();
    RandomSelection();
    return Edit(false);
  }

 private:
  uint16_t Compound() {
    RandomSelection();
    uint16_t st = Modify(MK_BEGIN_COMPOUND, nullptr);
    for (int i = 1 + Below(3); i > 0 && st <= 0x4000; --i) {
      if (Below(2)) RandomSelection();
      st = Edit(true);
    }
    uint16_t end = Modify(MK_END_COMPOUND, nullptr);
    return st > 0x4000 ? st : end;
  }

  Coord Place() { return Coord(Between(-2000, 2000)); }
  // xmin, xmax, ymin, ymax.
  void RandomBox(Coord* box) {
    box[0] = Place();
    box[1] = Coord(box[0] + Between(0, 500));
    box[2] = Place();
    box[3] = Coord(box[2] + Between(0, 500));
  }

  uint16_t Edit(bool inCompound) {
    ModifyRequest rq{};
    // The stacking moves come up more often: they pass over the old versions
    // other steps keep.
    int kind = Below(inCompound ? 20 : 21);
    if (kind >= 17 && kind < 20) kind = 9;
    switch (kind) {
      case 0: {
        ListCurrentLayer = int16_t(1 + Below(3));
        int points = Below(4) == 0 ? 1500 : 1 + Below(4);
        return EngineTest::Draw(Place(), Place(), points);
      }
      case 1:
        rq.editCallback = Below(2) ? MoveRightCallback : CopyAndMoveCallback;
        return Modify(MK_EDIT, &rq);
      case 2:
        rq.centreX = Coord(Between(-300, 300));
        rq.centreY = Coord(Between(-300, 300));
        rq.copyMode = Below(3) == 0 ? 4 : 0;
        return Modify(MK_MOVE, &rq);
      case 3: {
        static const double sines[] = {1, 0, -1}, cosines[] = {0, -1, 0}, angles[] = {90, 180, 270};
        int a = Below(3);
        rq.centreX = Place();
        rq.centreY = Place();
        rq.sine = sines[a];
        rq.cosine = cosines[a];
        rq.angle = angles[a];
        rq.copyMode = Below(4) == 0 ? 4 : 0;
        return Modify(MK_ROTATE, &rq);
      }
      case 4: {
        static const double factors[] = {1, 2, -1};
        rq.centreX = Place();
        rq.centreY = Place();
        rq.scaleX = factors[Below(3)];
        rq.scaleY = factors[Below(3)];
        return Modify(MK_SCALE, &rq);
      }
      case 5:
        RandomBox(rq.skewBox);
        rq.skewMode = uint16_t(Below(12));
        rq.skewAmount = Coord(Between(-200, 200));
        return Modify(MK_SKEW, &rq);
      case 6:
        RandomBox(rq.mirrorBox);
        rq.mirrorHandle = uint16_t(Below(8));
        return Modify(MK_MIRROR, &rq);
      case 7:
        rq.centreX = Place();
        rq.centreY = Place();
        rq.cosine1 = rq.cosine = 1;
        return Modify(MK_REFLECT, &rq);
      case 8: {
        const Coord dx = Coord(Between(-300, 300));
        const Coord dy = Coord(Between(-300, 300));
        SetDuplicateOffset(dx, dy);
        return Modify(MK_DUPLICATE, &rq);
      }
      case 9: {
        static const int16_t kinds[] = {MK_ARRANGE, MK_ARRANGE, MK_FORWARD_ONE, MK_BACKWARD_ONE};
        int k = Below(4);
        rq.subOperation = k == 0 ? AS_TO_FRONT : AS_TO_BACK;
        return Modify(kinds[k], &rq);
      }
      case 10:
        if (Below(2)) {
          LinearCopySettings[0] = int16_t(1 + Below(3));
          LinearCopySettings[2] = int16_t(Between(-400, 400));
          LinearCopySettings[3] = int16_t(Between(-400, 400));
          rq.subOperation = AS_LINEAR_COPIES;
        } else {
          SetRectangularCopySettings({int16_t(1 + Below(2)), int16_t(1 + Below(2)), int16_t(Between(-400, 400)), int16_t(Between(-400, 400))});
          rq.subOperation = AS_RECTANGULAR_COPIES;
        }
        return Modify(MK_ARRANGE, &rq);
      case 11: return CombinePaths();
      case 12: return BreakApart();
      case 13: return Below(2) ? GroupSelection() : UngroupSelection();
      case 14: {
        LayerRequest layer{};
        layer.layer = int16_t(1 + Below(3));
        return LayerCommand(LO_MOVE_SELECTION, &layer);
      }
      case 15:
        return Modify(MK_CUT, &rq);
      case 16: {
        ListCurrentLayer = int16_t(1 + Below(3));
        uint16_t st = EngineTest::Draw(Place(), 0, 2, MK_INSERT_FIRST);
        for (int i = Below(3); i > 0 && st <= 0x4000; --i) st = EngineTest::Draw(Place(), 50, 1, MK_INSERT_NEXT);
        return st;
      }
      default:
        return Compound();
    }
  }

  std::mt19937 rng_;
};

// Random sequences of every kind of edit, with layers hidden and locked in
// between. A call that starts no step must change nothing; after every
// step, and after each undo and redo that follows, the drawing equals the
// snapshot taken when it was made. At the end everything that may be undone
// is undone and everything redone again, step by step.
class EveryKindUndo : public EngineTest {
 protected:
  void Run(int depth, uint32_t seed) {
    TearDown();
    SetUp();
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    SetPrintSettings(print);
    FramePreferences.undoSteps = int16_t(depth);
    Modify(MK_RESET_UNDO, nullptr);
    EveryKindRandomiser random(seed * 104729 + uint32_t(depth));
    SnapshotModel model;
    model.depth = uint32_t(depth);
    model.states.push_back(Shown());
    for (int step = 0; step < kSteps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      int what = random.Below(10);
      if (what < 6) {
        const uint16_t level = ModifyEngine.level, undoable = ModifyEngine.undoCount;
        ASSERT_LE(random.Step(), 0x4000);
        if (ModifyEngine.level != level || ModifyEngine.undoCount != undoable)
          model.Step(Shown());
        else
          ASSERT_EQ(Shown(), model.states[model.at]) << "a change without a step";
      } else if (what < 8) {
        ASSERT_LE(model.Undo(), 0x4000);
      } else if (what < 9) {
        ASSERT_LE(model.Redo(), 0x4000);
      } else {
        ToggleLayer(random);
        continue;
      }
      ASSERT_EQ(Shown(), model.states[model.at]);
    }
    while (model.undoable > 0) {
      ASSERT_LE(model.Undo(), 0x4000);
      ASSERT_EQ(Shown(), model.states[model.at]) << "undoing, " << model.undoable << " left";
    }
    EXPECT_EQ(ModifyEngine.undoCount, 0);
    while (model.redoable > 0) {
      ASSERT_LE(model.Redo(), 0x4000);
      ASSERT_EQ(Shown(), model.states[model.at]) << "redoing, " << model.redoable << " left";
    }
  }
  static constexpr int kSteps = 80;
};

TEST_F(EveryKindUndo, UndoAndRedoFollowTheSnapshots) {
  // Runs that once found a fault stay, whatever the range below becomes:
  // forward by one leaving the reused level on the old versions it stepped
  // over (the first five), a compound step removing on undo an object it
  // had transformed in place (the last three).
  const std::set<std::pair<int, uint32_t>> foundFaults = {{2, 47}, {8, 2}, {8, 10}, {8, 37}, {16, 4},
                                                          {2, 5},  {8, 5}, {16, 17}};
  auto run = [&](int depth, uint32_t seed) {
    SCOPED_TRACE("depth " + std::to_string(depth) + " seed " + std::to_string(seed));
    Run(depth, seed);
  };
  for (auto [depth, seed] : foundFaults) run(depth, seed);
  for (int depth : {2, 8, 16})
    for (uint32_t seed = 1; seed <= 60; ++seed)
      if (!foundFaults.count({depth, seed})) run(depth, seed);
}

TEST_F(Undo, UndoingEveryStepGivesTheDrawingBefore) {
  FramePreferences.undoSteps = 16;
  Draw(0, 0);
  Draw(100, 0);
  Modify(MK_RESET_UNDO, nullptr);
  Drawing before = Shown();
  Randomiser random(99);
  for (int i = 0; i < 16; ++i) ASSERT_LE(random.SimpleStep(), 0x4000);
  EXPECT_NE(Shown(), before);
  for (int i = 0; i < 16; ++i) Modify(MK_UNDO, nullptr);
  EXPECT_EQ(Shown(), before);
  // Nothing is left to undo; the item is greyed.
  EXPECT_TRUE(FrameMenuItemGrayed(CMD_UNDO));
  EXPECT_EQ(UndoText(), "&Undo\tCtrl+Z");
}

TEST_F(Undo, DepthLimitsHowFarUndoGoes) {
  for (int i = 0; i < 9; ++i) Draw(Coord(i * 100), 0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_FALSE(FrameMenuItemGrayed(CMD_UNDO)) << i;
    Modify(MK_UNDO, nullptr);
  }
  EXPECT_EQ(Live(1).size(), 1u);
  EXPECT_EQ(UndoText(), "&Undo\tCtrl+Z");
  EXPECT_TRUE(FrameMenuItemGrayed(CMD_UNDO));
  Modify(MK_UNDO, nullptr);
  EXPECT_EQ(Live(1).size(), 1u);
}

TEST_F(Undo, NewStepAfterUndoClearsRedo) {
  Draw(0, 0);
  Draw(100, 0);
  Modify(MK_UNDO, nullptr);
  EXPECT_EQ(RedoText(), "&Redo draw\tCtrl+R");
  EXPECT_FALSE(FrameMenuItemGrayed(CMD_REDO));
  Draw(200, 0);
  EXPECT_TRUE(FrameMenuItemGrayed(CMD_REDO));
  Drawing now = Shown();
  Modify(MK_REDO, nullptr);
  EXPECT_EQ(Shown(), now);
  EXPECT_EQ(IconButtonState(CMD_REDO), kIconDisabled);
}

// A step that reuses the oldest step's level releases that level's stamps as
// its walk meets them: the old versions kept for the oldest step become
// deleted records, counted for the compaction.
TEST_F(Undo, ReusingALevelDiscardsItsOldVersions) {
  FramePreferences.undoSteps = 2;
  Modify(MK_RESET_UNDO, nullptr);
  Draw(0, 0);
  SelectOnly(1, 0);
  ModifyRequest rq{};
  rq.editCallback = MoveRightCallback;
  Modify(MK_EDIT, &rq);  // the old version carries this level
  uint16_t oldLength = AtomLength(Records(1)[1]);
  ASSERT_TRUE(IsOldVersion(Records(1)[1]));
  Draw(500, 0);  // the other level
  EXPECT_TRUE(IsOldVersion(Records(1)[1]));
  Draw(900, 0);  // reuses the edit's level
  EXPECT_EQ(AtomTypeByte(Records(1)[1]), AT_DELETED);
  EXPECT_EQ(ModifyEngine.droppedWords, oldLength);
}

// Kind 22 forgets every step: masks go to 0, old versions become deleted
// records, both items are greyed, and compaction reclaims them once enough
// words have gathered.
TEST_F(Undo, ResetForgetsEveryStep) {
  Draw(0, 0);
  SelectOnly(1, 0);
  Modify(MK_CUT, nullptr);
  Draw(0, 100);
  SetDrawingSaved(1);
  EXPECT_EQ(Modify(MK_RESET_UNDO, nullptr), LS_END);
  std::vector<uint16_t*> r = Records(1);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(AtomTypeByte(r[0]), AT_DELETED);
  EXPECT_EQ(UndoMask(r[1]), 0);
  EXPECT_TRUE(FrameMenuItemGrayed(CMD_UNDO));
  EXPECT_TRUE(FrameMenuItemGrayed(CMD_REDO));
  EXPECT_EQ(ModifyEngine.undoCount, 0);
  // Forgetting the steps changes nothing that the drawing shows.
  EXPECT_EQ(DrawingSaved, 1);
  Modify(MK_UNDO, nullptr);
  EXPECT_EQ(Live(1).size(), 1u);
}

// Compaction runs at the end of the call that brings the discarded words to
// 16001 or more, not before, and keeps every version that undo can reach.
// With depth 2 the cut's old version is discarded two steps later, when a
// walk of the step that reuses its level meets it.
TEST_F(Undo, CompactionAtTheThresholdKeepsWhatUndoReaches) {
  struct Case {
    int points;
    uint16_t words;
    bool compacts;
  };
  const Case cases[] = {{3992, 15997, false}, {3993, 16001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    TearDown();
    SetUp();
    FramePreferences.undoSteps = 2;
    Draw(0, 0, c.points);
    ASSERT_EQ(AtomLength(Live(1)[0]), c.words);
    Draw(0, 900);
    Modify(MK_RESET_UNDO, nullptr);
    SelectOnly(1, 0);
    Modify(MK_CUT, nullptr);
    Drawing afterCut = Shown();
    Draw(0, 2000);
    Drawing afterDraw = Shown();
    EXPECT_EQ(ModifyEngine.droppedWords, 0);
    SelectWhere([](int16_t, int, uint16_t*) { return false; });
    Modify(MK_CUT, nullptr);  // nothing selected: only the level walk
    EXPECT_EQ(ModifyEngine.droppedWords, c.compacts ? 0 : c.words);
    size_t deleted = 0;
    for (uint16_t* r : Records(1)) deleted += AtomTypeByte(r) == AT_DELETED;
    EXPECT_EQ(deleted, c.compacts ? 0u : 1u);
    EXPECT_EQ(Records(1).size(), c.compacts ? 2u : 3u);
    Modify(MK_UNDO, nullptr);
    EXPECT_EQ(Shown(), afterDraw);
    Modify(MK_UNDO, nullptr);
    EXPECT_EQ(Shown(), afterCut);
    Modify(MK_REDO, nullptr);
    Modify(MK_REDO, nullptr);
    EXPECT_EQ(Shown(), afterDraw);
  }
}

// Undo and redo reach the records of a layer that was hidden or locked after
// the change; the restored records are not left selected there.
TEST_F(Undo, HiddenAndLockedLayersAreStillUndone) {
  for (const char* state : {"hidden", "locked"}) {
    SCOPED_TRACE(state);
    TearDown();
    SetUp();
    ListCurrentLayer = 2;
    Draw(0, 0);
    Draw(100, 0);
    ListCurrentLayer = 1;
    Drawing before = Shown();
    SelectWhere([](int16_t n, int, uint16_t*) { return n == 2; });
    ModifyRequest rq{};
    rq.editCallback = MoveRightCallback;
    Modify(MK_EDIT, &rq);
    Drawing edited = Shown();
    ListDescriptor* d = ListDescriptorOf(2);
    (std::string(state) == "hidden" ? d->hidden : d->locked) = 1;
    Modify(MK_UNDO, nullptr);
    EXPECT_EQ(Shown(), before);
    for (uint16_t* r : Live(2)) EXPECT_FALSE(AtomFlagByte(r) & AF_SELECTED);
    Modify(MK_REDO, nullptr);
    EXPECT_EQ(Shown(), edited);
    // A later step that reuses the level releases it there as well.
    for (int i = 0; i < 8; ++i) Draw(Coord(i * 10), 500);
    for (uint16_t* r : Records(2)) EXPECT_FALSE(IsOldVersion(r));
  }
}

// Inside a compound step an edit of a path the compound kept leaves exactly
// one hidden version behind it, the one from before the compound.
TEST_F(Undo, CompoundEditKeepsOneVersion) {
  Draw(0, 0);
  Drawing before = Shown();
  SelectOnly(1, 0);
  Modify(MK_BEGIN_COMPOUND, nullptr);
  ModifyRequest rq{};
  rq.editCallback = MoveRightCallback;
  Modify(MK_EDIT, &rq);
  Modify(MK_EDIT, &rq);
  Modify(MK_END_COMPOUND, nullptr);
  std::vector<uint16_t*> r = Records(1);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(AtomTypeByte(r[0]), AT_INST);
  EXPECT_EQ(AtomTypeByte(r[1]), AT_DELETED);
  EXPECT_EQ(AtomTypeByte(r[2]), AT_DELETED);
  EXPECT_EQ(AtomTypeByte(r[3]), AT_INST | 0x80);
  EXPECT_EQ(UndoText(), "&Undo effect\tCtrl+Z");
  Modify(MK_UNDO, nullptr);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(RedoText(), "&Redo effect\tCtrl+R");
}

// Records the compound did not keep at its start (not selected then) keep
// their version when a kind inside it changes them, so that undoing the
// compound brings them back.
TEST_F(Undo, CompoundKeepsRecordsSelectedInsideIt) {
  Draw(0, 0);
  Draw(100, 0);
  Draw(200, 0);
  Drawing before = Shown();
  SelectOnly(1, 0);
  Modify(MK_BEGIN_COMPOUND, nullptr);
  SelectOnly(1, 1);
  Modify(MK_CUT, nullptr);
  SelectOnly(1, 1);  // the third object
  ModifyRequest rq{};
  rq.editCallback = MoveRightCallback;
  Modify(MK_EDIT, &rq);
  Draw(300, 0);
  Modify(MK_END_COMPOUND, nullptr);
  EXPECT_NE(Shown(), before);
  Modify(MK_UNDO, nullptr);
  EXPECT_EQ(Shown(), before);
  Modify(MK_REDO, nullptr);
  Modify(MK_UNDO, nullptr);
  EXPECT_EQ(Shown(), before);
}

}  // namespace
