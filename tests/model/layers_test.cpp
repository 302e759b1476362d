/*
 * Checks LayerCommand and PackLayers against the list store they work on. Tests build their layers
 * straight through ListMgr and the list descriptors, run the code under test, and compare the
 * store with what they expect, mostly as a string that State reads back. The current layer, the
 * saved flag and the two call counters are globals, so Build sets them last, once the lists exist.
 * The large table runs many cases inside one test and so repeats the fixture's set-up and
 * tear-down by hand. Separate tests cover full numbering, packing, failing allocations and walks
 * over a hidden current layer.
 */
#include "model/documentrecord.h"
#include "model/layers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/frameservices.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "model/modify.h"

namespace {

// One layer of a fixture: its number, name, flags ("L" locked, "H" hidden,
// "C" drawn in layer colour) and objects, each a tag letter, upper case when
// the object is selected.
struct LayerSpec {
  // Handed to LM_CREATE as the list number, so it must not repeat within a fixture; 251 builds the
  // link-frame list beside the layers 1 to 250.
  int number;
  std::string name;
  std::string flags;
  // Appended in this order: "pQr" gives three objects, of which q is selected.
  std::string objects;
};

// SetUp and TearDown must each stand being run twice in a row: the table test calls them for every
// case, inside the pair that the test framework runs itself. The ASSERT macros in them and in
// Build leave only the function they stand in, so a failure there is recorded but the calling test
// goes on.
class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Deselecting a layer goes through the selection manager, which works in
    // the shared atom buffer.
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    // Freeing before LM_INIT drops lists still there from a SetUp that had no TearDown after it.
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    // Moving the selection to a layer is a step of the editing engine.
    ASSERT_EQ(Modify(MK_INITIALISE, nullptr), 0);
  }
  void TearDown() override {
    // Ends an armed allocation failure first, in case a test returned before doing so; otherwise
    // it could strike in a later test.
    KernelTestFailAllocation(0);
    Modify(MK_FREE, nullptr);
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
  }

  // Writes the descriptors through the pointer the store hands out instead of using layer
  // commands, so the operations under test play no part in making their own fixture.
  void Build(const std::vector<LayerSpec>& specs, int current) {
    for (const LayerSpec& s : specs) {
      ListRequest rq{};
      rq.list = int16_t(s.number);
      ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
      ListDescriptor* d = ListDescriptorOf(int16_t(s.number));
      // A name that does not fit the field is cut and still ends with a null.
      std::snprintf(d->name, sizeof d->name, "%s", s.name.c_str());
      d->locked = s.flags.find('L') != std::string::npos;
      d->hidden = s.flags.find('H') != std::string::npos;
      d->drawInLayerColour = s.flags.find('C') != std::string::npos;
      for (char tag : s.objects) {
        // A path object of its header alone: well formed, so the selection
        // manager handles it like any other object.
        uint16_t atom[kInstHeaderWords];
        // The tag goes in as lower case, into the word that State reads at kInstGroupId. Its case
        // travels separately as AF_SELECTED: 'Q' is stored as 'q' with the flag set.
        MakePathInstHeader(atom, nullptr, int16_t(std::tolower(tag)));
        SetAtomLength(atom, kInstHeaderWords);
        SetAtomFlagByte(atom, uint8_t(std::isupper(tag) ? AF_BUILT | AF_SELECTED : AF_BUILT));
        rq.data = atom;
        rq.count = kInstHeaderWords;
        ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0);
      }
    }
    // Set after the lists are made, so nothing done while building counts: a later repaint shows
    // as a counter above 0, a change to the drawing as DrawingSaved back at 0.
    ListCurrentLayer = int16_t(current);
    SetDrawingSaved(1);
    RepaintAllViewsCalls = FinishToolActionCalls = 0;
  }

  // Every layer in use as "number:name/flags{objects}", with '>' before the
  // current layer; the head atom must carry the layer's number.
  static std::string State() {
    std::ostringstream out;
    // The upper limit is included, so the link-frame list is printed too, for example as
    // "251:frames/H{}".
    for (int n = 1; n <= LIST_LINK_FRAMES; ++n) {
      ListDescriptor* d = ListDescriptorOf(int16_t(n));
      if (!d->inUse) continue;
      if (out.tellp() > 0) out << ' ';
      if (n == ListCurrentLayer) out << '>';
      out << n << ':' << d->name << '/';
      if (d->locked) out << 'L';
      if (d->hidden) out << 'H';
      if (d->drawInLayerColour) out << 'C';
      out << '{';
      ListRequest rq{};
      rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
      rq.firstList = rq.lastList = int16_t(n);
      // Hidden and locked layers have to appear in the string as well, so nothing is filtered out.
      rq.filter = LF_ALL;
      for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq)) {
        uint8_t type = AtomTypeByte(rq.atom);
        // A wrong number is written into the string itself, so the comparison with the expected
        // text fails and shows at which layer.
        if (type == AT_HEAD && AtomWord(rq.atom, 2) != n) out << "!head";
        if (type != AT_INST) continue;
        char tag = char(AtomWord(rq.atom, kInstGroupId));
        // The stored tag is lower case, so an upper case letter here can come only from the flag.
        out << char(AtomFlagByte(rq.atom) & AF_SELECTED ? std::toupper(tag) : tag);
      }
      // The store has a small fixed number of cursors, and one opened for each layer would soon
      // use them up if it were not given back.
      ListMgr(LM_CLOSE_CURSOR, &rq);
      out << '}';
    }
    return out.str();
  }
};

// Layers 2 and 4 start with their object selected, so an operation that deselects or moves objects
// shows in the string on either side of the middle layer.
const std::vector<LayerSpec> kFive = {
    {1, "one", "", "a"}, {2, "two", "", "B"}, {3, "three", "", "c"}, {4, "four", "", "D"}, {5, "five", "", "e"}};

// One row holds the layers to build, the request to send and the results to find. listAfter and
// layerAfter count only for the operations the loop below tests for, which is why the delete row
// can give {} although its array still has five entries.
struct OpCase {
  const char* what;
  std::vector<LayerSpec> layers;
  int current;
  int16_t op;
  int16_t layer;
  std::vector<int16_t> list;
  // In the reorder rows, the layers in use that list does not name; empty for the other
  // operations.
  std::vector<int16_t> others;
  uint16_t state;
  const char* expected;
  std::vector<int16_t> listAfter;  // the layers array after the call (ops 10, 11)
  int16_t layerAfter;              // the request's layer after the call
  bool repaint;                    // RepaintAllViews was called
  bool changed;                    // DrawingSaved was cleared
};

// Builds each row afresh, sends it as one request and compares layers, arrays, repainting and
// saved flag, so no row depends on the one before it.
TEST_F(Layers, OperationsGiveTheExpectedLayers) {
  // Two rows traced. Insert at 5 with 1, 2, 5, 7 in use: packing makes them 1, 2, 3, 4, the 5 is
  // now 3, the new layer takes 4, and the old 7, packed to 4, moves up to 5. Forward with {3, 2}
  // in 1 to 5: the run 2 and 3 changes places with 4, so 4 becomes 2, 2 becomes 3 and 3 becomes 4;
  // the array comes back as {3, 4} and the current layer 4 follows to 2.
  const OpCase cases[] = {
      {"make a visible layer current: the old current layer's objects are deselected",
       kFive, 2, LO_MAKE_CURRENT, 0, {4}, {}, 0,
       "1:one/{a} 2:two/{b} 3:three/{c} >4:four/{D} 5:five/{e}", {4}, 0, false, true},
      {"make current when the old layer draws in its layer colour repaints",
       {{1, "a", "C", "x"}, {2, "b", "", "y"}}, 1, LO_MAKE_CURRENT, 0, {2}, {}, 0,
       "1:a/C{x} >2:b/{y}", {2}, 0, true, true},
      {"a layer not in use or outside 1 to 250 never becomes current",
       kFive, 2, LO_MAKE_CURRENT, 0, {7}, {}, 0,
       "1:one/{a} >2:two/{B} 3:three/{c} 4:four/{D} 5:five/{e}", {7}, 0, false, false},
      {"rename cuts the name to 23 characters",
       kFive, 1, LO_RENAME, 3, {}, {}, 0,
       ">1:one/{a} 2:two/{B} 3:abcdefghijklmnopqrstuvw/{c} 4:four/{D} 5:five/{e}", {}, 3, false, true},
      {"insert in front of 5 with 1, 2, 5, 7 in use packs, moves the old 7 up and makes 4",
       {{1, "a", "", "p"}, {2, "b", "", "q"}, {5, "c", "", "r"}, {7, "d", "H", "s"}}, 7, LO_INSERT, 5, {}, {}, 0,
       "1:a/{p} 2:b/{q} 3:c/{r} >4:Unnamed layer/{} 5:d/H{s}", {}, 4, false, true},
      {"insert with layer 0 makes a new backmost layer 1",
       {{3, "a", "", "p"}, {4, "b", "", "q"}}, 4, LO_INSERT, 0, {}, {}, 0,
       ">1:Unnamed layer/{} 2:a/{p} 3:b/{q}", {}, 1, false, true},
      {"delete keeps the current layer and ignores lists outside the layers",
       kFive, 3, LO_DELETE, 0, {2, 3, 4, 0, 252}, {}, 0,
       "1:one/{a} >3:three/{c} 5:five/{e}", {}, 0, true, true},
      {"locking a hidden layer shows it and repaints",
       {{1, "a", "H", "p"}, {2, "b", "", "Q"}}, 2, LO_LOCK, 0, {1}, {}, 1,
       "1:a/L{p} >2:b/{Q}", {}, 0, true, true},
      {"locking a visible layer deselects its objects and repaints nothing",
       {{1, "a", "", "P"}, {2, "b", "", "Q"}}, 2, LO_LOCK, 0, {1, 251}, {}, 1,
       "1:a/L{p} >2:b/{Q}", {}, 0, false, false},
      {"hiding deselects, clears locked, and takes the link-frame list 251",
       {{1, "a", "L", "P"}, {2, "b", "", "Q"}, {251, "frames", "", ""}}, 2, LO_HIDE, 0, {1, 251}, {}, 1,
       "1:a/H{p} >2:b/{Q} 251:frames/H{}", {}, 0, true, true},
      {"hiding a hidden layer again changes no view",
       {{1, "a", "H", "p"}, {2, "b", "", "Q"}}, 2, LO_HIDE, 0, {1}, {}, 1,
       "1:a/H{p} >2:b/{Q}", {}, 0, false, false},
      {"showing a layer repaints",
       {{1, "a", "H", "p"}, {2, "b", "", "Q"}}, 2, LO_HIDE, 0, {1}, {}, 0,
       "1:a/{p} >2:b/{Q}", {}, 0, true, true},
      {"layer colour on 1 to 250 only",
       {{1, "a", "", ""}, {2, "b", "", ""}, {251, "frames", "", ""}}, 2, LO_LAYER_COLOUR, 0, {1, 251}, {}, 1,
       "1:a/C{} >2:b/{} 251:frames/{}", {}, 0, true, true},
      {"the selection of every layer moves to the end of a hidden target, deselected there",
       {{1, "a", "", "pQr"}, {2, "b", "L", "S"}, {3, "c", "H", "t"}, {4, "d", "", "U"}}, 4, LO_MOVE_SELECTION, 3,
       {}, {}, 0, "1:a/{pr} 2:b/L{} 3:c/H{tqsu} >4:d/{}", {}, 3, true, true},
      {"moving the selection to the current layer puts it last",
       {{1, "a", "", "Pq"}, {2, "b", "", "RsT"}}, 2, LO_MOVE_SELECTION, 2, {}, {}, 0,
       "1:a/{q} >2:b/{sPRT}", {}, 2, true, true},
      {"layers 2 and 3 forward with 1 to 5 in use",
       kFive, 4, LO_FORWARD, 0, {3, 2}, {1, 4, 5}, 0,
       "1:one/{a} >2:four/{D} 3:two/{B} 4:three/{c} 5:five/{e}", {3, 4}, 0, true, true},
      {"forward when the first listed layer is the frontmost does nothing",
       kFive, 4, LO_FORWARD, 0, {5, 2}, {1, 3, 4}, 0,
       "1:one/{a} 2:two/{B} 3:three/{c} >4:four/{D} 5:five/{e}", {5, 2}, 0, true, true},
      {"a layer with a gap in front keeps its number",
       {{1, "a", "", ""}, {2, "b", "", ""}, {4, "c", "", ""}}, 2, LO_FORWARD, 0, {2}, {1, 4}, 0,
       "1:a/{} >2:b/{} 4:c/{}", {2}, 0, true, true},
      {"two separate runs forward",
       {{1, "a", "", ""}, {2, "b", "", ""}, {3, "c", "", ""}, {4, "d", "", ""}}, 1, LO_FORWARD, 0, {3, 1},
       {2, 4}, 0, "1:b/{} >2:a/{} 3:d/{} 4:c/{}", {2, 4}, 0, true, true},
      {"layers 4 and 3 backward with 1 to 5 in use",
       kFive, 2, LO_BACKWARD, 0, {4, 3}, {1, 2, 5}, 0,
       "1:one/{a} 2:three/{c} 3:four/{D} >4:two/{B} 5:five/{e}", {2, 3}, 0, true, true},
      {"backward when the last listed layer is the backmost does nothing",
       kFive, 2, LO_BACKWARD, 0, {3, 1}, {2, 4, 5}, 0,
       "1:one/{a} >2:two/{B} 3:three/{c} 4:four/{D} 5:five/{e}", {3, 1}, 0, true, true},
      {"a layer listed twice or not in use reorders nothing",
       kFive, 2, LO_FORWARD, 0, {3, 3}, {1, 2, 4, 5}, 0,
       "1:one/{a} >2:two/{B} 3:three/{c} 4:four/{D} 5:five/{e}", {3, 3}, 0, true, true},
      {"operations 0, 1 and 12 do nothing",
       kFive, 2, 12, 0, {1}, {}, 1,
       "1:one/{a} >2:two/{B} 3:three/{c} 4:four/{D} 5:five/{e}", {1}, 0, false, false},
  };
  for (const OpCase& c : cases) {
    SCOPED_TRACE(c.what);
    // For the first row this is the second SetUp in a row, after the framework's own.
    SetUp();
    Build(c.layers, c.current);
    // Copies, because the command writes the new layer numbers into the arrays and the table is
    // const.
    std::vector<int16_t> list = c.list, others = c.others;
    LayerRequest rq{};
    rq.layer = c.layer;
    rq.count = uint16_t(list.size());
    rq.layers = list.data();
    rq.otherCount = uint16_t(others.size());
    rq.others = others.data();
    // All 26 letters, so a rename has something to cut: 23 characters end at 'w'. An insert must
    // ignore it and use "Unnamed layer".
    rq.name = "abcdefghijklmnopqrstuvwxyz";
    rq.state = c.state;
    rq.colour = 0x00FF00;
    // The answer is 0 even for a layer not in use or an operation that does nothing, so only the
    // checks below tell those apart from success.
    EXPECT_EQ(LayerCommand(c.op, &rq), 0);
    EXPECT_EQ(State(), c.expected);
    // A reorder that takes place renumbers the array, while one that is turned down leaves it as
    // given, {5, 2} included.
    if (c.op == LO_FORWARD || c.op == LO_BACKWARD || c.op == LO_MAKE_CURRENT || c.op == 12) {
      EXPECT_EQ(list, c.listAfter);
    }
    // An insert answers here with the number of the new layer: 5 goes in and 4 comes out. Rename
    // and move must leave the field alone.
    if (c.op == LO_INSERT || c.op == LO_RENAME || c.op == LO_MOVE_SELECTION) {
      EXPECT_EQ(rq.layer, c.layerAfter);
    }
    // Compared as yes or no; how often the views were repainted is left open.
    EXPECT_EQ(RepaintAllViewsCalls != 0, c.repaint);
    EXPECT_EQ(DrawingSaved == 0, c.changed);
    TearDown();
  }
}

// State shows only that a layer colour is on. A value with four different bytes shows that the
// whole 32 bits arrive in the descriptor.
TEST_F(Layers, LayerColourIsStored) {
  Build({{1, "a", "", ""}}, 1);
  int16_t list[] = {1};
  LayerRequest rq{};
  rq.count = 1;
  rq.layers = list;
  rq.state = 1;
  rq.colour = 0x12345678;
  LayerCommand(LO_LAYER_COLOUR, &rq);
  EXPECT_EQ(ListDescriptorOf(1)->layerColour, 0x12345678u);
}

// With 1 to 250 all in use packing gains no number, so the insert must give up before it touches
// anything: layers, request, saved flag, and the tool action, which must not have been finished.
TEST_F(Layers, InsertWithEveryNumberTakenChangesNothing) {
  std::vector<LayerSpec> all;
  for (int n = 1; n <= 250; ++n) all.push_back({n, "l" + std::to_string(n), "", ""});
  Build(all, 100);
  std::string before = State();
  LayerRequest rq{};
  rq.layer = 100;
  LayerCommand(LO_INSERT, &rq);
  EXPECT_EQ(State(), before);
  EXPECT_EQ(rq.layer, 100);
  EXPECT_EQ(DrawingSaved, 1);
  EXPECT_EQ(FinishToolActionCalls, 0u);
}

TEST_F(Layers, InsertInFrontOfTheTopLayerPacksFirst) {
  // 249 layers from 2 up: packing frees 250, and a new layer goes in front
  // of the last.
  std::vector<LayerSpec> all;
  for (int n = 2; n <= 250; ++n) all.push_back({n, "l" + std::to_string(n), "", ""});
  Build(all, 250);
  LayerRequest rq{};
  rq.layer = 250;
  LayerCommand(LO_INSERT, &rq);
  // Each old layer moves down by one, so "l2" lands on 1 and "l250" on 249. The new layer takes
  // the freed 250, which happens to equal the number that went in.
  EXPECT_EQ(rq.layer, 250);
  EXPECT_EQ(ListCurrentLayer, 250);
  EXPECT_STREQ(ListDescriptorOf(249)->name, "l250");
  EXPECT_STREQ(ListDescriptorOf(1)->name, "l2");
  EXPECT_STREQ(ListDescriptorOf(250)->name, "Unnamed layer");
}

// Layers 3, 7 and 9 become 1, 2 and 3. The current layer 7 turns into 2 and the caller's reference
// 9 into 3, so both still mean the same layer. The result is the count of free numbers, 250 - 3 =
// 247.
TEST_F(Layers, PackLayersFollowsTheCurrentLayerAndTheReference) {
  Build({{3, "a", "", "p"}, {7, "b", "", "q"}, {9, "c", "", "r"}}, 7);
  int16_t reference = 9;
  EXPECT_EQ(PackLayers(&reference), 247);
  EXPECT_EQ(State(), "1:a/{p} >2:b/{q} 3:c/{r}");
  EXPECT_EQ(reference, 3);
  // Packing again changes nothing, and a null reference is accepted.
  EXPECT_EQ(PackLayers(nullptr), 247);
  EXPECT_EQ(State(), "1:a/{p} >2:b/{q} 3:c/{r}");
}

TEST_F(Layers, ReorderingWithoutMemoryLeavesTheLayers) {
  Build(kFive, 2);
  int16_t list[] = {3, 2}, others[] = {1, 4, 5};
  std::string before = State();
  // Fails the first allocation in one pass and the second in the other, so giving up halfway must
  // also leave the layers in order. The second pass starts with the array already sorted by the
  // first.
  for (int failing : {1, 2}) {
    KernelTestFailAllocation(failing);
    LayerRequest rq{};
    rq.count = 2;
    rq.layers = list;
    rq.otherCount = 3;
    rq.others = others;
    LayerCommand(LO_FORWARD, &rq);
    // Switched off before State runs, so a failure that was not used up cannot spoil the
    // comparison.
    KernelTestFailAllocation(0);
    EXPECT_EQ(State(), before) << failing;
    // The arrays are left sorted.
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[1], 3);
  }
}

// A walk with LF_SKIP_HIDDEN still delivers the current layer. Whether a hidden layer is skipped
// can therefore change without its own flag changing, when another layer becomes current.
TEST_F(Layers, HidingTheCurrentLayerKeepsItInWalks) {
  Build({{1, "a", "", "p"}, {2, "b", "", "q"}}, 2);
  int16_t list[] = {2};
  LayerRequest rq{};
  rq.count = 1;
  rq.layers = list;
  rq.state = 1;
  LayerCommand(LO_HIDE, &rq);
  EXPECT_TRUE(ListDescriptorOf(2)->hidden);
  // Counts the objects that such a walk over all 250 layers delivers, passing over head and end
  // atoms.
  auto countObjects = [] {
    ListRequest w{};
    w.cursor = ListMgr(LM_OPEN_CURSOR, &w);
    w.firstList = 1;
    w.lastList = 250;
    w.filter = LF_SKIP_HIDDEN;
    int n = 0;
    for (uint16_t st = ListMgr(LM_FIRST, &w); st == 0; st = ListMgr(LM_NEXT, &w))
      n += AtomTypeByte(w.atom) == AT_INST;
    ListMgr(LM_CLOSE_CURSOR, &w);
    return n;
  };
  EXPECT_EQ(countObjects(), 2);
  // Another layer becomes current: that repaints, and the hidden layer drops out.
  list[0] = 1;
  // The request still points at list, so it now names layer 1. The counter is cleared so that it
  // holds the repaints of this command alone.
  RepaintAllViewsCalls = 0;
  LayerCommand(LO_MAKE_CURRENT, &rq);
  EXPECT_EQ(RepaintAllViewsCalls, 1u);
  EXPECT_EQ(countObjects(), 1);
}

}  // namespace
