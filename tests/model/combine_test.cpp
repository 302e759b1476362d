/*
 * Exercises combining paths, breaking them apart, grouping and envelope edits by running the
 * commands on small drawings and reading the stored records back. Each test draws paths through
 * the modify engine, selects them, runs a command and then compares the live records, the undo
 * text or the whole drawing. The engine's layers, selection and undo steps are global state, so a
 * command acts on whatever was drawn and selected just before it. Undoing afterwards shows that a
 * command was recorded as exactly one step.
 */
#include "model/combine.h"

#include <gtest/gtest.h>

#include <vector>

#include "enginefixture.h"
#include "model/atomedit.h"
#include "model/bounds.h"

namespace {

// A point sequence: its start point and the points after it.
using Points = std::vector<std::pair<Coord, Coord>>;

// Helpers that build path records and take them apart again. The readers walk atoms by their
// stored lengths, counted in words from the start of the enclosing record, so they need a record
// whose lengths nest properly.
class Combine : public EngineTest {
 public:
  // A path of one subpath per sequence, each subpath with its own line
  // style; the first subpath's style kind is `style`.
  static std::vector<uint16_t> Path(const std::vector<Points>& subpaths, uint8_t style = FK_COLOR,
                                    int16_t group = 0) {
    ObjectWriter w;
    w.Path(group);
    for (size_t i = 0; i < subpaths.size(); ++i) {
      // The box is left at zeros, so a box seen later with real coordinates must have been
      // computed by the engine.
      w.Subpath({0, 0, 0, 0});
      w.Style(i == 0 ? style : uint8_t(FK_COLOR));
      const Points& p = subpaths[i];
      w.Move(p[0].first, p[0].second);
      for (size_t k = 1; k < p.size(); ++k) w.LineTo(p[k].first, p[k].second);
      w.Close();
    }
    w.CloseAll();
    return w.words();
  }
  // Draws a finished record into the given layer. The draw goes to the current layer, so that is
  // switched for the call and put back afterwards.
  static void Add(int16_t layer, const std::vector<uint16_t>& words) {
    int16_t saved = ListCurrentLayer;
    ListCurrentLayer = layer;
    Buffer(words);
    ModifyRequest rq{};
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
    ListCurrentLayer = saved;
  }
  static void SelectAll() {
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
  }
  // The point sequences of a path, split at every start point.
  static std::vector<Points> Sequences(const uint16_t* r) {
    std::vector<Points> out;
    for (uint16_t at = kInstHeaderWords; at < AtomLength(r); at = uint16_t(at + AtomLength(r + at))) {
      const uint16_t* sub = r + at;
      if (AtomTypeByte(sub) != AT_SUBPATH) continue;
      // Starts behind the subpath's header and steps from child to child; style atoms and other
      // kinds fall through without adding a point.
      for (uint16_t c = kSubpathHeaderWords; c < AtomLength(sub); c = uint16_t(c + AtomLength(sub + c))) {
        uint8_t t = AtomTypeByte(sub + c);
        // A start point opens a new sequence and is also its first point. A line atom only appends
        // to the last sequence, so a start point has to come before it.
        if (t == AT_MOVE_TO || t == AT_START_POINT) out.emplace_back();
        if (t == AT_MOVE_TO || t == AT_START_POINT || t == AT_LINE_TO)
          out.back().emplace_back(AtomShort(sub + c, kPointX), AtomShort(sub + c, kPointY));
      }
    }
    return out;
  }
  // Counts subpath atoms directly under the object, not sequences: one subpath holding two start
  // points counts once here but gives two entries in Sequences.
  static int Subpaths(const uint16_t* r) {
    int n = 0;
    for (uint16_t at = kInstHeaderWords; at < AtomLength(r); at = uint16_t(at + AtomLength(r + at)))
      n += AtomTypeByte(r + at) == AT_SUBPATH;
    return n;
  }
  static uint8_t FirstStyle(const uint16_t* r) { return AtomFlagByte(FindLineStyleAtom(r + kInstHeaderWords, r + AtomLength(r))); }
  static Points Seq(std::initializer_list<std::pair<Coord, Coord>> p) { return Points(p); }
};

// Combining and breaking apart again gives back every point sequence, as
// separate paths with the first path's attributes, also when the first path
// has several subpaths (all of which the combined path keeps).
TEST_F(Combine, CombineThenBreakApartGivesBackTheSequences) {
  struct Case {
    const char* what;
    std::vector<Points> first, second;
  };
  const Points a1 = Seq({{0, 0}, {10, 0}, {10, 10}}), a2 = Seq({{100, 0}, {110, 5}}),
               b1 = Seq({{200, 0}, {210, 0}}), b2 = Seq({{300, 0}, {300, 30}, {330, 30}});
  const std::vector<Case> cases = {
      {"one subpath each", {a1}, {b1}},
      {"a first path of two subpaths", {a1, a2}, {b1}},
      {"two subpaths each", {a1, a2}, {b1, b2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is set up once per test, not per case, so it is restarted by hand to give each
    // case an empty drawing and undo ring.
    TearDown();
    SetUp();
    // Only the first path has group 1007 and no line; the second has group 0 and a coloured line.
    // The checks below can therefore tell whose attributes survived.
    Add(1, Path(c.first, FK_NONE, 1007));
    Add(2, Path(c.second, FK_COLOR));
    SelectAll();
    const Drawing before = Shown();
    std::vector<Points> all = c.first;
    all.insert(all.end(), c.second.begin(), c.second.end());

    EXPECT_LT(CombinePaths(), 0x4000);
    ASSERT_EQ(Live(1).size(), 1u);
    EXPECT_TRUE(Live(2).empty());
    const uint16_t* combined = Live(1)[0];
    EXPECT_TRUE(ObjectIsWellFormed(combined)) << "the container lengths nest";
    // The second path's points join existing subpaths instead of bringing their own: with two
    // subpaths each, four sequences end up in two subpaths.
    EXPECT_EQ(Subpaths(combined), int(c.first.size())) << "every subpath of the first path is kept";
    EXPECT_EQ(Sequences(combined), all);
    EXPECT_EQ(AtomShort(combined, kInstGroupId), 1007);
    EXPECT_EQ(FirstStyle(combined), FK_NONE);
    EXPECT_EQ(UndoText(), "&Undo edit\tCtrl+Z");
    const Drawing combinedDrawing = Shown();

    EXPECT_LT(BreakApart(), 0x4000);
    std::vector<uint16_t*> pieces = Live(1);
    ASSERT_EQ(pieces.size(), all.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_TRUE(ObjectIsWellFormed(pieces[i]));
      EXPECT_EQ(Subpaths(pieces[i]), 1);
      EXPECT_EQ(Sequences(pieces[i]), std::vector<Points>{all[i]}) << i;
      EXPECT_EQ(AtomShort(pieces[i], kInstGroupId), 1007);
      EXPECT_EQ(FirstStyle(pieces[i]), FK_NONE) << "the first subpath's attributes";
      // Comparing with the first point works because every sequence above starts at its smallest
      // x, such as 300 for b2. A new sequence must do the same.
      Box b = StoredBox(pieces[i] + kInstHeaderWords, kSubpathBox);
      EXPECT_EQ(b.xmin, all[i][0].first) << "boxes recomputed";
    }
    EXPECT_EQ(BreakApartPiece, 0);
    // Each command is one step.
    ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
    // Undo runs backwards: the first step takes back the breaking apart, the second the combining.
    EXPECT_EQ(Shown(), combinedDrawing);
    ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
    EXPECT_EQ(Shown(), before);
  }
}

TEST_F(Combine, BreakingApartOneSequenceGivesAnEqualPath) {
  Add(1, Path({Seq({{0, 0}, {10, 0}})}));
  SelectAll();
  const Drawing before = Shown();
  EXPECT_LT(BreakApart(), 0x4000);
  ASSERT_EQ(Live(1).size(), 1u);
  EXPECT_EQ(Shown(), before);
  // One record is live but the layer holds two, the replaced path staying beside its equal
  // successor so that the step can be undone.
  EXPECT_EQ(Records(1).size(), 2u) << "the step is still recorded";
}

// Refusals leave the drawing and the ring as they were.
TEST_F(Combine, RefusalsChangeNothing) {
  struct Case {
    const char* what;
    bool text, bitmap, one, huge;
    size_t beeps, boxes;
  };
  const std::vector<Case> cases = {
      {"a selected text object beeps", true, false, false, false, 1, 0},
      {"a bitmap in a later path beeps", false, true, false, false, 1, 0},
      {"fewer than two objects: silently nothing", false, false, true, false, 0, 0},
      {"too many points: message 4040", false, false, false, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    MessageBoxJournalClear();
    Add(1, Path({Seq({{0, 0}, {10, 0}})}));
    if (c.huge) {
      Points many;
      // With the short path's two points this makes 2802 points, enough to bring up the message.
      for (int i = 0; i < 2800; ++i) many.emplace_back(Coord(i), Coord(0));
      Add(1, Path({many}));
    } else if (!c.one) {
      ObjectWriter w;
      if (c.text) {
        w.Text();
        w.Line({0, 100, 0, 20});
        w.Char(0, 0, 'A');
      } else {
        w.Path();
        w.Subpath({0, 0, 0, 0});
        w.Move(0, 0);
        w.Bitmap(0, 10, 0, 10);
      }
      w.CloseAll();
      // Layer 2 puts this object behind the plain path, so the refusal comes from the second
      // object and not the first.
      Add(2, w.words());
    }
    SelectAll();
    const Drawing before = Shown();
    const std::string undo = UndoText();
    // The beep journal is not cleared between cases, so only the difference counts; the message
    // box journal was cleared above and is compared whole.
    const size_t beeps = MessageBeepJournal().size();
    // A refusal returns 0, which would also pass the below-0x4000 test used for success, so the
    // exact value is checked.
    EXPECT_EQ(CombinePaths(), 0);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(UndoText(), undo);
    EXPECT_EQ(MessageBeepJournal().size() - beeps, c.beeps);
    ASSERT_EQ(MessageBoxJournal().size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(MessageBoxJournal()[0].caption, "Modifying");
    }
  }
}

// Group and ungroup round trips, with groups inside groups: grouping puts
// every selected object into one new group, ungrouping clears the ids, and
// each undoes in one step back to the ids before it.
TEST_F(Combine, GroupAndUngroupRoundTrips) {
  for (int i = 0; i < 4; ++i) Add(1, Path({Seq({{Coord(100 * i), 0}, {Coord(100 * i + 10), 0}})}));
  auto groups = [] {
    std::vector<int16_t> g;
    for (uint16_t* r : Live(1)) g.push_back(AtomShort(r, kInstGroupId));
    return g;
  };
  auto select = [](std::vector<int> which) {
    SelectWhere([&](int16_t, int i, uint16_t*) { return std::find(which.begin(), which.end(), i) != which.end(); });
  };
  select({0, 1});
  EXPECT_LT(GroupSelection(), 0x4000);
  // Ids are read in live order, and regrouping must keep that order for the indices given to
  // select to go on meaning the same paths.
  EXPECT_EQ(groups(), (std::vector<int16_t>{1001, 1001, 0, 0}));
  EXPECT_EQ(UndoText(), "&Undo edit\tCtrl+Z");
  select({2, 3});
  EXPECT_LT(GroupSelection(), 0x4000);
  EXPECT_EQ(groups(), (std::vector<int16_t>{1001, 1001, 1002, 1002}));
  // A group of the two groups: one new id for all.
  select({0, 1, 2, 3});
  EXPECT_LT(GroupSelection(), 0x4000);
  EXPECT_EQ(groups(), (std::vector<int16_t>{1003, 1003, 1003, 1003}));
  EXPECT_LT(UngroupSelection(), 0x4000);
  // An object holds a single group id, so the outer group 1003 overwrote 1001 and 1002. Ungrouping
  // gives 0 and not the inner groups; only undo brings those back.
  EXPECT_EQ(groups(), (std::vector<int16_t>{0, 0, 0, 0}));
  // A box whose xmin lies above its xmax is empty.
  EXPECT_TRUE(ModifyEngine.beforeBox.xmin > ModifyEngine.beforeBox.xmax) << "regrouping redraws nothing";

  // The ids before each of the four commands, newest first: ungroup, group of all, second pair,
  // first pair.
  const std::vector<std::vector<int16_t>> back = {
      {1003, 1003, 1003, 1003}, {1001, 1001, 1002, 1002}, {1001, 1001, 0, 0}, {0, 0, 0, 0}};
  for (const auto& expected : back) {
    ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
    EXPECT_EQ(groups(), expected);
  }
  for (int i = 0; i < 4; ++i) ASSERT_LT(Modify(MK_REDO, nullptr), 0x4000);
  EXPECT_EQ(groups(), (std::vector<int16_t>{0, 0, 0, 0}));
}

TEST_F(Combine, EnvelopeCallbacksAddPasteAndRemove) {
  Add(1, Path({Seq({{0, 0}, {10, 0}, {10, 20}})}));
  ObjectWriter env;
  env.Envelope(AT_WARP, {-5, 15, -5, 25});
  env.Mesh({-5, 15, -5, 25});
  env.CloseAll();
  ObjectWriter persp;
  persp.Envelope(AT_PERSPECTIVE, {0, 10, 0, 20});
  persp.Mesh({0, 10, 0, 20});
  persp.CloseAll();
  auto first = [] { return AtomTypeByte(Live(1)[0] + kInstHeaderWords); };
  // Applies one callback to the whole drawing as a single edit. Each edit leaves a new live
  // record, so callers fetch Live(1) again instead of keeping a pointer.
  auto run = [](EditCallback cb) {
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
    ModifyRequest rq{};
    rq.editCallback = cb;
    ASSERT_LT(Modify(MK_EDIT, &rq), 0x4000);
    ASSERT_EQ(Live(1).size(), 1u);
    EXPECT_TRUE(ObjectIsWellFormed(Live(1)[0]));
  };

  // The callbacks take their envelope from this global pointer, so the writer that owns the words
  // must outlive the runs.
  EnvelopeRecord = env.object();
  run(AddEnvelopeCallback);
  EXPECT_EQ(first(), AT_WARP);
  // A second add replaces the envelope rather than stacking another.
  EnvelopeRecord = persp.object();
  run(AddEnvelopeCallback);
  EXPECT_EQ(first(), AT_PERSPECTIVE);
  EXPECT_EQ(Subpaths(Live(1)[0]), 1);
  // The atom right after the envelope is already the subpath, so no second envelope lies between
  // them.
  EXPECT_EQ(AtomTypeByte(Live(1)[0] + kInstHeaderWords + AtomLength(Live(1)[0] + kInstHeaderWords)), AT_SUBPATH);

  // Removing the other kind leaves it; removing its own kind takes it off.
  run(RemoveWarpCallback);
  EXPECT_EQ(first(), AT_PERSPECTIVE);
  run(RemovePerspectiveCallback);
  EXPECT_EQ(first(), AT_SUBPATH);

  // A paste fits the mesh to the recorded selection box.
  EnvelopeRecord = env.object();
  EnvelopePasteBox = Box{1, 2, 3, 4};
  run(PasteEnvelopeCallback);
  const uint16_t* e = Live(1)[0] + kInstHeaderWords;
  ASSERT_EQ(AtomTypeByte(e), AT_WARP);
  // The mesh is the envelope's first child, directly behind a header as long as a subpath's.
  EXPECT_EQ(StoredBox(e + kSubpathHeaderWords, kMeshBox), (Box{1, 2, 3, 4}));
  EXPECT_EQ(StoredBox(env.object() + kSubpathHeaderWords, kMeshBox), (Box{-5, 15, -5, 25}))
      << "the warp command's record is not changed";
  EnvelopeRecord = nullptr;

  // Five edits, five steps back to the bare path.
  for (int i = 0; i < 5; ++i) ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(first(), AT_SUBPATH);
  // The drawn path plus one record for each of the five edits, counting the removal that found
  // nothing to remove. Undo leaves them all in the layer.
  EXPECT_EQ(Records(1).size(), 6u);
}

}  // namespace
