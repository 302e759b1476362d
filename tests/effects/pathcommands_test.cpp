// The path effect commands over small drawings: what each leaves, in which
// order, selected or not, in whose attributes, and with which shape (the
// fill of every object left against the operands' boolean at sample
// points); one undo step each; the layers that take part; and the failures
// that must keep the user's objects.
#include "effects/pathcommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/readoutcalls.h"
#include "model/atomedit.h"
#include "model/bounds.h"
#include "shapes.h"

using namespace shapes;

namespace {

enum class Kind { kPath, kBitmap, kText };

struct Operand {
  Kind kind;
  Outline outline;  // a path's contours, or a bitmap's placement as one rectangle
  int16_t list = 1;
};

Operand PathOf(const Contour& c) { return Operand{Kind::kPath, {c}}; }
Operand BitmapAt(int x0, int y0, int x1, int y1) { return Operand{Kind::kBitmap, {Rect(x0, y0, x1, y1)}}; }
Operand TextObject() { return Operand{Kind::kText, {}}; }

const Operand kA = PathOf(Rect(0, 0, 1000, 1000));
const Operand kB = PathOf(Rect(500, 500, 1500, 1500));
const Operand kC = PathOf(shapes::Ellipse(1000, 400, 450, 350));
const Operand kFar = PathOf(Rect(3000, 3000, 3500, 3500));
const Operand kBowTie = PathOf(shapes::Polygon({{0, 0}, {1000, 1000}, {1000, 0}, {0, 1000}}));
const Operand kBitmap = BitmapAt(200, 200, 800, 800);

// Operand i is told by its group id and line width, which every result
// built with it as template keeps.
int16_t TagOf(int i) { return int16_t(101 + i); }

std::vector<uint16_t> WordsOf(const Operand& op, int i) {
  std::vector<uint16_t> w;
  if (op.kind == Kind::kText) {
    ObjectWriter t;
    t.Text();
    t.Line({0, 100, 2000, 2020});
    t.Char(0, 2000, 'A');
    t.CloseAll();
    w = t.words();
  } else if (op.kind == Kind::kBitmap) {
    const Contour& r = op.outline[0];
    w = MakeBitmapObject(r.start.x, r.segments[1].to.x, r.start.y, r.segments[1].to.y);
  } else {
    w = MakeObject(op.outline);
    SetAtomWord(w.data() + kInstHeaderWords + kSubpathHeaderWords, kLineWidth, uint16_t(TagOf(i)));
  }
  SetAtomWord(w.data(), kInstGroupId, uint16_t(TagOf(i)));
  SetAtomFlagByte(w.data(), AF_BUILT | AF_SELECTED);
  RecalcObjectBounds(w.data());
  return w;
}

// An object left by a command: from whose template, selected or not, and
// its fill given the operands' fills at a point (null: the operand as it
// was, word for word).
using Region = bool (*)(const bool* in);
struct Expect {
  int from;
  bool selected;
  Region region;
};

class PathCommands : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MessageBoxJournalClear();
  }
  void TearDown() override {
    ReadoutProgressService = savedProgress_;
    EngineTest::TearDown();
  }
  void Reset() {
    TearDown();
    SetUp();
  }

  void Place(const std::vector<Operand>& ops) {
    ops_ = ops;
    words_.clear();
    for (size_t i = 0; i < ops.size(); ++i) {
      words_.push_back(WordsOf(ops[i], int(i)));
      ListRequest rq{};
      rq.owner = ListDocumentId;
      rq.list = ops[i].list;
      rq.data = words_.back().data();
      rq.count = uint16_t(words_.back().size());
      ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0);
    }
  }

  // Every live object with its undo mask cleared: flags, shapes and order.
  static std::vector<std::vector<uint16_t>> Snapshot() {
    std::vector<std::vector<uint16_t>> all;
    for (int16_t n : {int16_t(1), int16_t(2), int16_t(3)})
      for (uint16_t* r : Live(n)) {
        std::vector<uint16_t> w(r, r + AtomLength(r));
        SetUndoMask(w.data(), 0);
        all.push_back(w);
      }
    return all;
  }

  // The operands' fills at a point; false when the point lies too near an
  // outline for the flattened model to tell.
  bool OperandsAt(int x, int y, bool* in) const {
    for (size_t i = 0; i < ops_.size(); ++i) {
      in[i] = false;
      if (ops_[i].kind == Kind::kText) continue;
      std::vector<Ring> rings = Flatten(ops_[i].outline);
      if (DistanceToOutline(rings, x, y) < 8) return false;
      in[i] = InsideEvenOdd(rings, x, y);
    }
    return true;
  }

  void CheckLeft(const std::vector<Expect>& expected) {
    std::vector<uint16_t*> left = Live(1);
    ASSERT_EQ(left.size(), expected.size());
    for (size_t k = 0; k < left.size(); ++k) {
      const Expect& e = expected[k];
      const uint16_t* object = left[k];
      SCOPED_TRACE("object " + std::to_string(k));
      EXPECT_EQ(AtomShort(object, kInstGroupId), TagOf(e.from));
      EXPECT_EQ((AtomFlagByte(object) & AF_SELECTED) != 0, e.selected);
      EXPECT_EQ(AtomFlagByte(object) & AF_MARK_40, 0);
      if (!e.region) {
        std::vector<uint16_t> w(object, object + AtomLength(object)), was = words_[size_t(e.from)];
        SetUndoMask(w.data(), 0);
        SetAtomFlagByte(w.data(), 0);
        SetAtomFlagByte(was.data(), 0);
        EXPECT_EQ(w, was);
        continue;
      }
      EXPECT_EQ(AtomShort(object, kInstHeaderWords + kSubpathHeaderWords + kLineWidth), TagOf(e.from));
      int wrong = 0, samples = 0;
      bool in[8];
      for (int y = -250; y <= 1750; y += 53)
        for (int x = -250; x <= 1750; x += 53) {
          if (!OperandsAt(x, y, in)) continue;
          ++samples;
          if ((PointInsidePathFill(object, Coord(x), Coord(y)) != 0) != e.region(in)) ++wrong;
        }
      EXPECT_GT(samples, 1000);
      EXPECT_EQ(wrong, 0);
    }
  }

  static void CountBoxes(const char* text, size_t n) {
    size_t seen = 0;
    for (const MessageBoxRecord& m : MessageBoxJournal()) {
      if (m.text != text) continue;
      ++seen;
      EXPECT_EQ(m.caption, "Path Effect");
      EXPECT_EQ(m.type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(seen, n) << text;
  }

  std::vector<Operand> ops_;
  std::vector<std::vector<uint16_t>> words_;
  uint32_t (*savedProgress_)(int16_t, int32_t, int32_t) = ReadoutProgressService;
};

struct Case {
  const char* name;
  uint16_t command;
  std::vector<Operand> ops;
  std::vector<Expect> left;
};

const Case kCases[] = {
    {"simplify each path", PC_SIMPLIFY, {kBowTie, kC},
     {{0, true, [](const bool* in) { return in[0]; }}, {1, true, [](const bool* in) { return in[1]; }}}},
    {"meld three with a curve into the reference", PC_MELD, {kA, kC, kB},
     {{2, true, [](const bool* in) { return in[0] || in[1] || in[2]; }}}},
    {"meld passes a bitmap by", PC_MELD, {kA, kBitmap, kB},
     {{1, true, nullptr}, {2, true, [](const bool* in) { return in[0] || in[2]; }}}},
    {"meld's reference is the last path without a bitmap", PC_MELD, {kA, kB, kBitmap},
     {{1, true, [](const bool* in) { return in[0] || in[1]; }}, {2, true, nullptr}}},
    {"intersect keeps each other path's attributes and drops the reference", PC_INTERSECT, {kA, kC, kB},
     {{0, true, [](const bool* in) { return in[0] && in[2]; }},
      {1, true, [](const bool* in) { return in[1] && in[2]; }}}},
    {"intersect of disjoint paths leaves nothing", PC_INTERSECT, {kA, kFar}, {}},
    {"subtract keeps the reference", PC_SUBTRACT, {kA, kC, kB},
     {{0, true, [](const bool* in) { return in[0] && !in[2]; }},
      {1, true, [](const bool* in) { return in[1] && !in[2]; }},
      {2, true, nullptr}}},
    {"subtract passes a text through", PC_SUBTRACT, {TextObject(), kA, kB},
     {{0, true, nullptr}, {1, true, [](const bool* in) { return in[1] && !in[2]; }}, {2, true, nullptr}}},
    {"punch of two leaves three objects", PC_PUNCH, {kA, kB},
     {{0, false, [](const bool* in) { return in[0] && !in[1]; }},
      {1, false, [](const bool* in) { return in[1] && !in[0]; }},
      {1, true, [](const bool* in) { return in[0] && in[1]; }}}},
    {"punch of three splits the others and punches the reference", PC_PUNCH, {kA, kC, kB},
     {{0, false, [](const bool* in) { return in[0] && !in[2]; }},
      {0, true, [](const bool* in) { return in[0] && in[2]; }},
      {1, false, [](const bool* in) { return in[1] && !in[2]; }},
      {1, true, [](const bool* in) { return in[1] && in[2]; }},
      {2, false, [](const bool* in) { return in[2] && !in[0] && !in[1]; }}}},
};

// Each command leaves what its table says, as one undo step that Undo takes
// back to the atoms there were.
TEST_F(PathCommands, EachCommandLeavesItsObjectsAsOneUndoStep) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Reset();
    Place(c.ops);
    const std::vector<std::vector<uint16_t>> before = Snapshot();
    uint16_t steps = ModifyEngine.undoCount;
    PathCommand(c.command);
    EXPECT_TRUE(MessageBoxJournal().empty());
    CheckLeft(c.left);
    EXPECT_EQ(ModifyEngine.undoCount, steps + 1);
    EXPECT_EQ(UndoText(), "&Undo edit\tCtrl+Z");
    Modify(MK_UNDO, nullptr);
    EXPECT_EQ(Snapshot(), before);
  }
}

// Only paths on layers that can be changed take part: one path on the
// current layer and selected ones on a hidden and a locked layer are one
// path, which Simplify takes and the others refuse with 4101, changing
// nothing; with no path, Simplify does nothing either.
TEST_F(PathCommands, TooFewPathsChangeNothing) {
  std::vector<Operand> ops = {kBowTie, kB, kC};
  ops[1].list = 2;
  ops[2].list = 3;
  Place(ops);
  ListDescriptorOf(2)->hidden = 1;
  ListDescriptorOf(3)->locked = 1;
  const std::vector<std::vector<uint16_t>> before = Snapshot();
  uint16_t steps = ModifyEngine.undoCount;
  for (uint16_t command : {PC_MELD, PC_INTERSECT, PC_SUBTRACT, PC_PUNCH}) {
    PathCommand(command);
    EXPECT_EQ(Snapshot(), before) << command;
  }
  CountBoxes("Select two or more paths.", 4);
  EXPECT_EQ(ModifyEngine.undoCount, steps);

  MessageBoxJournalClear();
  PathCommand(PC_SIMPLIFY);
  EXPECT_TRUE(MessageBoxJournal().empty());
  EXPECT_EQ(ModifyEngine.undoCount, steps + 1);
  ASSERT_EQ(Live(1).size(), 1u);
  EXPECT_NE(std::vector<uint16_t>(Live(1)[0], Live(1)[0] + AtomLength(Live(1)[0])), words_[0]);
  EXPECT_EQ(Live(2).size(), 1u);
  EXPECT_EQ(Live(3).size(), 1u);

  Reset();
  Place({kA, kB});
  SelectWhere([](int16_t, int, uint16_t*) { return false; });
  const std::vector<std::vector<uint16_t>> unselected = Snapshot();
  steps = ModifyEngine.undoCount;
  PathCommand(PC_SIMPLIFY);
  EXPECT_TRUE(MessageBoxJournal().empty());
  EXPECT_EQ(Snapshot(), unselected);
  EXPECT_EQ(ModifyEngine.undoCount, steps);
}

// The engine's pool fails from the second object on: that object keeps its
// atoms, nothing reports success falsely, and Intersect keeps its
// reference, since an object it should have cut stayed whole.
TEST_F(PathCommands, AnEngineFailureKeepsTheObject) {
  for (uint16_t command : {PC_SIMPLIFY, PC_MELD, PC_INTERSECT, PC_SUBTRACT, PC_PUNCH}) {
    SCOPED_TRACE(command);
    Reset();
    Place({kA, kC, kB});
    ReadoutProgressService = [](int16_t, int32_t done, int32_t) -> uint32_t {
      if (done == 1) KernelTestFailAllocations(1, 1000000);
      return 0;
    };
    PathCommand(command);
    KernelTestFailAllocation(0);
    EXPECT_TRUE(MessageBoxJournal().empty());
    std::vector<uint16_t> c = words_[1];
    SetAtomFlagByte(c.data(), 0);
    int kept = 0;
    bool referenceLeft = false;
    for (uint16_t* r : Live(1)) {
      std::vector<uint16_t> w(r, r + AtomLength(r));
      SetUndoMask(w.data(), 0);
      SetAtomFlagByte(w.data(), 0);
      kept += w == c;
      referenceLeft |= AtomShort(r, kInstGroupId) == TagOf(2);
    }
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(referenceLeft);
  }
}

// The reference copy cannot be had: 4001 once, and every path keeps its
// atoms. Punch's punched copy cannot be had: the reference keeps its atoms
// and the others are still split by it.
TEST_F(PathCommands, AMissingCopyKeepsWhatItWouldCombine) {
  struct Missing {
    uint16_t command;
    std::vector<Operand> ops;
  } cases[] = {{PC_MELD, {kA, kC, kB}},
               {PC_INTERSECT, {kA, kC, kB}},
               {PC_SUBTRACT, {kA, kC, kB}},
               {PC_PUNCH, {kA, kC, kB}},
               {PC_PUNCH, {kA, kB}}};
  for (const Missing& m : cases) {
    SCOPED_TRACE(m.command);
    Reset();
    Place(m.ops);
    const Drawing before = Shown();
    KernelTestFailAllocation(1);
    PathCommand(m.command);
    KernelTestFailAllocation(0);
    CountBoxes("Out of memory.", 1);
    EXPECT_EQ(Shown(), before);
  }

  Reset();
  Place({kA, kC, kB});
  KernelTestFailAllocation(2);
  PathCommand(PC_PUNCH);
  KernelTestFailAllocation(0);
  CountBoxes("Out of memory.", 1);
  CheckLeft({{0, false, [](const bool* in) { return in[0] && !in[2]; }},
             {0, true, [](const bool* in) { return in[0] && in[2]; }},
             {1, false, [](const bool* in) { return in[1] && !in[2]; }},
             {1, true, [](const bool* in) { return in[1] && in[2]; }},
             {2, false, nullptr}});
}

// A record the walk cannot step past: the store's error is told under the
// command's caption with its location, and nothing changes.
TEST_F(PathCommands, AStoreErrorInTheWalkIsToldAndChangesNothing) {
  Place({kA, kB, kC});
  uint16_t* second = Live(1)[1];
  const uint16_t length = AtomLength(second);
  SetAtomLength(second, 1);
  uint16_t steps = ModifyEngine.undoCount;
  PathCommand(PC_MELD);
  SetAtomLength(second, length);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Internal memory error. 1302");
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Path Effect");
  EXPECT_EQ(ModifyEngine.undoCount, steps);
  EXPECT_EQ(Live(1).size(), 3u);
}

}  // namespace
