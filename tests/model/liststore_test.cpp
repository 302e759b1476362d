/*
 * Exercises ListMgr, which keeps lists of variable-length atoms in memory blocks and moves over
 * them with cursors. The fixture's helpers wrap its requests; Walk and Records copy a list out so
 * that a test can compare it with the vector of atoms it expects. A list must be created before
 * anything is appended, and a cursor positioned before it can edit. Hand-made cases pin down block
 * splits, filters, cursor conflicts, compaction, errors and failed allocations, and a seeded
 * random run checks edits against a model step by step. A count of live blocks at the end of each
 * test shows leaks.
 */
#include "model/liststore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "model/atoms.h"
#include "model/riff.h"

namespace {

using Atom = std::vector<uint16_t>;
using Atoms = std::vector<Atom>;

// A record of the given size and type whose third word is a serial number,
// so that every atom in a test can be told from every other.
Atom Record(uint16_t serial, uint16_t words, uint8_t type = AT_INST) {
  Atom a(words);
  SetAtomHeader(a.data(), AF_BUILT, type, words);
  // The contents depend on the position too, so a record copied one word off compares unequal.
  // With serial 5 and 5 words, words 3 and 4 are 26 and 33, and word 2 is then set back from 19 to
  // the bare 5.
  for (uint16_t i = 2; i < words; ++i) SetAtomWord(a.data(), i, uint16_t(serial + i * 7));
  if (words > 2) SetAtomWord(a.data(), 2, serial);
  return a;
}

// Works for records. In head and end atoms the same word holds the list number, so callers check
// the type first where the cursor may stand on one of those.
uint16_t Serial(const uint16_t* atom) { return AtomWord(atom, 2); }

// Most helpers return the raw status instead of asserting it, so the same call serves the tests
// that expect an error. Close, Walk and Records check for themselves, as a failure there is never
// the point of a test.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    // A global that the walk filters depend on; the filter test changes it, so each test starts by
    // setting it again.
    ListCurrentLayer = LIST_NEW_DRAWING_LAYER;
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    // Taken after the atom buffer is allocated, because TearDown frees the lists but not the
    // buffer. A test that frees the buffer has to allocate it again or the counts will differ.
    baseline_ = KernelTestLiveGlobalBlocks();
  }
  void TearDown() override {
    KernelTestFailAllocation(0);
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), baseline_) << "blocks leaked";
  }

  uint16_t Create(int16_t list) {
    ListRequest rq{};
    rq.list = list;
    return ListMgr(LM_CREATE, &rq);
  }
  uint16_t Append(int16_t list, const Atom& a) {
    ListRequest rq{};
    rq.list = list;
    rq.data = a.data();
    rq.count = uint16_t(a.size());
    return ListMgr(LM_APPEND, &rq);
  }
  // Returns the cursor's number, or 0 when none is free. The new cursor stands nowhere until
  // LM_FIRST places it.
  uint16_t Open() {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    return ListMgr(LM_OPEN_CURSOR, &rq);
  }
  void Close(uint16_t cursor) {
    ListRequest rq{};
    rq.cursor = cursor;
    EXPECT_EQ(ListMgr(LM_CLOSE_CURSOR, &rq), LS_OK);
  }
  // Stands the cursor on atom index of the list: -1 the head atom, the
  // record count the end atom.
  uint16_t Position(uint16_t cursor, int16_t list, int index) {
    ListRequest rq{};
    rq.cursor = cursor;
    rq.firstList = rq.lastList = list;
    rq.filter = LF_ALL;
    if (uint16_t st = ListMgr(LM_FIRST, &rq)) return st;
    // LM_FIRST stands on the head atom, index -1, so index + 1 steps follow: for index 1, two
    // steps, past record 0 to record 1. The same request carries the list range and the filter
    // through each step.
    for (int i = -1; i < index; ++i)
      if (uint16_t st = ListMgr(LM_NEXT, &rq)) return st;
    return LS_OK;
  }
  // The pointer leads into the store's own block, not to a copy; the damaged-record test relies on
  // that to change a stored atom.
  const uint16_t* CurrentAtom(uint16_t cursor) {
    ListRequest rq{};
    rq.cursor = cursor;
    return ListMgr(LM_CURRENT, &rq) == LS_OK ? rq.atom : nullptr;
  }
  // For the insert operations. lastList limits how far an insert behind an end atom may look for
  // the next list; its default, 259, is the highest list number there is.
  uint16_t AtCursor(uint16_t op, uint16_t cursor, const Atom& a, int16_t lastList = 259) {
    ListRequest rq{};
    rq.cursor = cursor;
    rq.data = a.data();
    rq.count = uint16_t(a.size());
    rq.lastList = lastList;
    rq.filter = LF_ALL;
    return ListMgr(op, &rq);
  }
  // After a successful delete the cursor stands on the atom that followed the deleted one.
  uint16_t Delete(uint16_t cursor) {
    ListRequest rq{};
    rq.cursor = cursor;
    return ListMgr(LM_DELETE, &rq);
  }
  // The compaction flags travel in the request's filter field.
  uint16_t Compact(int16_t first, int16_t last, uint16_t flags) {
    ListRequest rq{};
    rq.firstList = first;
    rq.lastList = last;
    rq.filter = flags;
    return ListMgr(LM_COMPACT, &rq);
  }
  // Every atom of the list range a walk delivers, head and end atoms included.
  Atoms Walk(int16_t first, int16_t last, uint16_t filter = LF_ALL, std::vector<int16_t>* listsSeen = nullptr) {
    // Copies each atom by its own length, so the result can be compared after the cursor is closed
    // or the list changed.
    Atoms out;
    uint16_t cursor = Open();
    EXPECT_NE(cursor, 0);
    ListRequest rq{};
    rq.cursor = cursor;
    rq.firstList = first;
    rq.lastList = last;
    rq.filter = filter;
    uint16_t st = ListMgr(LM_FIRST, &rq);
    while (st == LS_OK) {
      out.emplace_back(rq.atom, rq.atom + AtomLength(rq.atom));
      // Notes a list when the walk enters it. Empty lists are noted too, since they still deliver
      // a head and an end atom.
      if (listsSeen && (listsSeen->empty() || listsSeen->back() != rq.currentList))
        listsSeen->push_back(rq.currentList);
      st = ListMgr(LM_NEXT, &rq);
    }
    // The loop stops at any status but LS_OK, so a walk cut short by an error is caught here.
    EXPECT_EQ(st, LS_END);
    Close(cursor);
    return out;
  }
  Atoms Records(int16_t list) {
    Atoms all = Walk(list, list);
    EXPECT_GE(all.size(), 2u);
    // EXPECT does not leave the function, and with fewer than two atoms the iterators below would
    // cross.
    if (all.size() < 2) return {};
    EXPECT_EQ(AtomTypeByte(all.front().data()), list == 0 ? AT_HEAD_DOCUMENT : AT_HEAD);
    EXPECT_EQ(AtomWord(all.front().data(), 2), uint16_t(list));
    EXPECT_EQ(AtomTypeByte(all.back().data()), AT_END);
    // The head and end atoms, checked above, are left off, so callers compare records alone.
    return Atoms(all.begin() + 1, all.end() - 1);
  }
  // The block invariants: no block above 16256 words, none empty, the head
  // alone at the start and the end atom alone at the end.
  void CheckBlocks(int16_t list, const Atoms& records) {
    std::vector<uint16_t> used;
    // Gives the words used in each block, in order, and answers false for a list that holds
    // nothing.
    ASSERT_TRUE(ListBlockUsage(list, &used)) << "list " << list;
    size_t total = 0;
    for (uint16_t u : used) {
      EXPECT_LE(u, kBlockAtomWords);
      EXPECT_GT(u, 0);
      total += u;
    }
    // The head and the end atom take three words each.
    size_t expected = 6;
    for (const Atom& a : records) expected += a.size();
    EXPECT_EQ(total, expected) << "list " << list;
  }

  // Live memory blocks before the test made its first list.
  unsigned baseline_ = 0;
};

// Tries the document list 0, which has a head type of its own, a layer, and the highest number.
// Only the layer is asked for its descriptor, as list 0 has none to give.
TEST_F(Store, NewListHoldsHeadAndEnd) {
  for (int16_t list : {int16_t(0), int16_t(5), int16_t(259)}) {
    ASSERT_EQ(Create(list), LS_OK);
    Atoms all = Walk(list, list);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(AtomTypeByte(all[0].data()), list == 0 ? AT_HEAD_DOCUMENT : AT_HEAD);
    EXPECT_EQ(AtomTypeByte(all[1].data()), AT_END);
    EXPECT_EQ(AtomWord(all[1].data(), 2), uint16_t(list));
    ListDescriptor d{};
    ListRequest rq{};
    rq.list = 5;
    rq.descriptor = &d;
    if (list == 5) {
      ASSERT_EQ(ListMgr(LM_GET_DESCRIPTOR, &rq), LS_OK);
      EXPECT_STREQ(d.name, "Unnamed layer");
      EXPECT_EQ(d.inUse, 1);
    }
  }
}

TEST_F(Store, RecordFillingABlockKeepsTheEndAtomApart) {
  ASSERT_EQ(Create(4), LS_OK);
  Atom big = Record(1, kBlockAtomWords);
  ASSERT_EQ(Append(4, big), LS_OK);
  std::vector<uint16_t> used;
  ASSERT_TRUE(ListBlockUsage(4, &used));
  // 16256 words fill a block completely, so not even the three words of the head or the end atom
  // fit beside the record and each gets its own block.
  EXPECT_EQ(used, (std::vector<uint16_t>{3, kBlockAtomWords, 3}));
  EXPECT_EQ(Records(4), Atoms{big});

  // One word more is refused and changes nothing.
  Atom tooBig(kBlockAtomWords + 1);
  // Its stated length matches its size, so the size limit alone must turn it down.
  SetAtomHeader(tooBig.data(), 0, AT_INST, uint16_t(tooBig.size()));
  EXPECT_EQ(Append(4, tooBig), LS_NOTHING_TO_ADD);
  EXPECT_EQ(Records(4), Atoms{big});
}

TEST_F(Store, AppendSplitsWhenTheLastBlockIsFull) {
  ASSERT_EQ(Create(4), LS_OK);
  Atoms model;
  for (uint16_t i = 0; i < 5; ++i) {
    model.push_back(Record(i, 5000));
    ASSERT_EQ(Append(4, model.back()), LS_OK);
  }
  EXPECT_EQ(Records(4), model);
  std::vector<uint16_t> used;
  ASSERT_TRUE(ListBlockUsage(4, &used));
  // The first block takes the head and three records, 3 + 15000. A fourth would need 20003 words,
  // over the limit of 16256, so it starts a second block, which ends up with two records and the
  // end atom, 10000 + 3.
  EXPECT_EQ(used, (std::vector<uint16_t>{15003, 10003}));
}

TEST_F(Store, WalkFiltersSkipHiddenAndLockedLayersButNotTheCurrentOne) {
  for (int16_t l = 1; l <= 4; ++l) ASSERT_EQ(Create(l), LS_OK);
  // Reads the descriptor, changes the two flags and puts it back. LM_SET_DESCRIPTOR takes the list
  // it came from in firstList and the number to install it under in lastList; equal numbers leave
  // it in place.
  auto setFlags = [&](int16_t list, uint8_t hidden, uint8_t locked) {
    ListDescriptor d{};
    ListRequest rq{};
    rq.list = list;
    rq.descriptor = &d;
    ASSERT_EQ(ListMgr(LM_GET_DESCRIPTOR, &rq), LS_OK);
    d.hidden = hidden;
    d.locked = locked;
    rq.firstList = rq.lastList = list;
    ASSERT_EQ(ListMgr(LM_SET_DESCRIPTOR, &rq), LS_OK);
  };
  setFlags(2, 1, 0);
  setFlags(4, 0, 1);
  // Layer 2 is hidden and layer 4 locked. The current layer is visited whatever its flags: with
  // both filters on and 2 current, only 4 drops out.
  struct Case {
    uint16_t filter;
    int16_t current;
    std::vector<int16_t> visited;
  } cases[] = {
      {LF_SKIP_HIDDEN_LOCKED, 2, {1, 2, 3}},
      {LF_SKIP_HIDDEN_LOCKED, 3, {1, 3}},
      {LF_SKIP_HIDDEN_LOCKED, 4, {1, 3, 4}},
      {LF_SKIP_HIDDEN, 3, {1, 3, 4}},
      {LF_ALL, 3, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    ListCurrentLayer = c.current;
    std::vector<int16_t> seen;
    Walk(1, 4, c.filter, &seen);
    EXPECT_EQ(seen, c.visited) << "filter " << std::hex << c.filter << " current " << c.current;
  }
  // The current layer now lies outside the range, and the one list in it is hidden, so LM_FIRST
  // itself must answer LS_END instead of standing on a skipped list.
  ListCurrentLayer = 10;
  ListRequest rq{};
  rq.cursor = Open();
  rq.firstList = 2;
  rq.lastList = 2;
  rq.filter = LF_SKIP_HIDDEN;
  EXPECT_EQ(ListMgr(LM_FIRST, &rq), LS_END);
  Close(rq.cursor);
}

// Both cursors stand on record 2. Inserting before it is refused because the other cursor would
// lose its atom, while the balanced insert moves every cursor along with the atom it stands on.
TEST_F(Store, InsertBeforeRefusesACursorOnTheSameAtomButTheBalancedInsertCarriesIt) {
  ASSERT_EQ(Create(3), LS_OK);
  Atoms model = {Record(1, 10), Record(2, 10), Record(3, 10)};
  for (const Atom& a : model) ASSERT_EQ(Append(3, a), LS_OK);
  uint16_t a = Open(), b = Open();
  ASSERT_EQ(Position(a, 3, 1), LS_OK);
  ASSERT_EQ(Position(b, 3, 1), LS_OK);
  EXPECT_EQ(AtCursor(LM_INSERT_BEFORE, a, Record(9, 6)), LS_CURSOR_IN_THE_WAY);
  EXPECT_EQ(AtCursor(LM_INSERT_AFTER, a, Record(9, 6)), LS_OK);  // b is not after a
  model.insert(model.begin() + 2, Record(9, 6));
  // The insert left this cursor on the new record 9, so it has to go back to record 2.
  ASSERT_EQ(Position(a, 3, 1), LS_OK);
  EXPECT_EQ(AtCursor(LM_INSERT_BALANCED, a, Record(8, 6)), LS_OK);
  model.insert(model.begin() + 1, Record(8, 6));
  // The atom has moved one place on, and both cursors still stand on it. That is also why the
  // delete below is refused.
  EXPECT_EQ(Serial(CurrentAtom(b)), 2);
  EXPECT_EQ(Serial(CurrentAtom(a)), 2);
  EXPECT_EQ(Delete(a), LS_CURSOR_IN_THE_WAY);
  Close(a);
  Close(b);
  EXPECT_EQ(Records(3), model);
}

// Two records of 10000 words cannot share a block of 16256, so each gets its own, the outer two
// with the head or the end atom. Deleting the middle record empties its block, and an empty block
// may not stay.
TEST_F(Store, DeletingTheLastAtomOfAMiddleBlockFreesIt) {
  ASSERT_EQ(Create(3), LS_OK);
  Atoms model = {Record(1, 10000), Record(2, 10000), Record(3, 10000)};
  for (const Atom& a : model) ASSERT_EQ(Append(3, a), LS_OK);
  std::vector<uint16_t> used;
  ASSERT_TRUE(ListBlockUsage(3, &used));
  ASSERT_EQ(used, (std::vector<uint16_t>{10003, 10000, 10003}));
  unsigned blocks = KernelTestLiveGlobalBlocks();
  uint16_t c = Open();
  ASSERT_EQ(Position(c, 3, 1), LS_OK);
  EXPECT_EQ(Delete(c), LS_OK);
  // The cursor has crossed into the next block, since its own is gone.
  EXPECT_EQ(Serial(CurrentAtom(c)), 3);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), blocks - 1);
  Close(c);
  model.erase(model.begin() + 1);
  EXPECT_EQ(Records(3), model);
  CheckBlocks(3, model);
}

TEST_F(Store, ListsNamedByACursorCannotBeDeletedOrCompacted) {
  ASSERT_EQ(Create(7), LS_OK);
  ASSERT_EQ(Append(7, Record(1, 5)), LS_OK);
  uint16_t c = Open();
  ASSERT_EQ(Position(c, 7, 0), LS_OK);
  // LM_NEXT goes on from where the cursor stands, so firstList can stay 0; lastList alone tells it
  // where to end.
  ListRequest walk{};
  walk.cursor = c;
  walk.lastList = 7;
  walk.filter = LF_ALL;
  EXPECT_EQ(ListMgr(LM_NEXT, &walk), LS_OK);   // end atom
  EXPECT_EQ(ListMgr(LM_NEXT, &walk), LS_END);  // finished, but still names list 7
  EXPECT_EQ(AtomTypeByte(CurrentAtom(c)), AT_END);  // pinned again where it stopped
  // A clone takes over the position, here the end atom where the walk stopped, without a LM_FIRST
  // of its own.
  ListRequest clone{};
  clone.cursor = c;
  uint16_t copy = ListMgr(LM_CLONE_CURSOR, &clone);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(AtomTypeByte(CurrentAtom(copy)), AT_END);
  Close(copy);
  ListRequest rq{};
  rq.list = 7;
  // A finished walk does not release the list; only closing the cursor does, after which both
  // operations below succeed.
  EXPECT_EQ(ListMgr(LM_DELETE_LIST, &rq), LS_BUSY);
  EXPECT_EQ(Compact(7, 7, 0), LS_BUSY);
  Close(c);
  EXPECT_EQ(Compact(7, 7, 0), LS_OK);
  EXPECT_EQ(ListMgr(LM_DELETE_LIST, &rq), LS_OK);
}

TEST_F(Store, CompactionDropsDeletedAtomsAndOldVersions) {
  ASSERT_EQ(Create(2), LS_OK);
  ASSERT_EQ(Create(5), LS_OK);
  Atoms all, kept, keptWithoutOld;
  for (uint16_t i = 0; i < 60; ++i) {
    // Of the 60 records, 12 are deleted ones, every fifth. Another 7 are old versions, marked by
    // 0x80 in the type: 7, 14, 21, 28, 42, 49 and 56. The first compaction must keep 48 records,
    // the second 41. With sizes from 500 to 1267 words they need several blocks.
    uint8_t type = i % 5 == 0 ? uint8_t(AT_DELETED) : i % 7 == 0 ? uint8_t(AT_INST | 0x80) : uint8_t(AT_INSTTEXT);
    all.push_back(Record(i, uint16_t(500 + i * 13), type));
    ASSERT_EQ(Append(5, all.back()), LS_OK);
    if (type != AT_DELETED) kept.push_back(all.back());
    if (type == AT_INSTTEXT) keptWithoutOld.push_back(all.back());
  }
  // The only record of list 2 is a deleted one, so compaction must leave it with just its head and
  // end atoms. Lists 3 and 4, inside the range but not in use, are passed over.
  ASSERT_EQ(Append(2, Record(99, 9, AT_DELETED)), LS_OK);
  EXPECT_EQ(Compact(2, 5, 0), LS_OK);
  EXPECT_EQ(Records(5), kept);
  EXPECT_TRUE(Records(2).empty());
  CheckBlocks(5, kept);
  // Without this flag old versions survive, as the comparison above shows.
  EXPECT_EQ(Compact(5, 5, LC_DROP_OLD_VERSIONS), LS_OK);
  EXPECT_EQ(Records(5), keptWithoutOld);
  CheckBlocks(5, keptWithoutOld);
  std::vector<uint16_t> used;
  EXPECT_FALSE(ListBlockUsage(LIST_SCRATCH, &used));  // the scratch list holds nothing afterwards
}

TEST_F(Store, CompactionWithRebuildingKeepsCurrentRecordsAndUnlocksTheBuffer) {
  ASSERT_EQ(Create(0), LS_OK);
  Atoms model = {Record(1, 30, AT_SETTINGS), Record(2, 40, AT_PALETTE)};
  for (const Atom& a : model) ASSERT_EQ(Append(0, a), LS_OK);
  ASSERT_EQ(Append(0, Record(3, 20, AT_TEXT_LINE)), LS_OK);  // not a top-level record: dropped
  EXPECT_EQ(Compact(0, 0, LC_DROP_OLD_VERSIONS | LC_REBUILD), LS_OK);
  EXPECT_EQ(Records(0), model);
  // The low bits of GlobalFlags hold the lock count, so a lock that the rebuild left on the atom
  // buffer would show here.
  EXPECT_EQ(GlobalFlags(AtomBuffer) & GMEM_LOCKCOUNT, 0);

  // Without the atom buffer the rebuild cannot run and the list stays.
  FreeAtomBuffer();
  ASSERT_EQ(Append(0, Record(4, 20, AT_FILL)), LS_OK);
  model.push_back(Record(4, 20, AT_FILL));
  EXPECT_EQ(Compact(0, 0, LC_REBUILD), LS_LOCK_FAILED);
  EXPECT_EQ(Records(0), model);
  // The buffer was part of the baseline count, so it must be back before TearDown compares.
  ASSERT_EQ(AllocAtomBuffer(), 0u);
}

TEST_F(Store, InsertAfterAnEndAtomGoesBehindTheNextListsHead) {
  ASSERT_EQ(Create(3), LS_OK);
  ASSERT_EQ(Create(6), LS_OK);
  ASSERT_EQ(Append(6, Record(1, 8)), LS_OK);
  uint16_t c = Open();
  ASSERT_EQ(Position(c, 3, 0), LS_OK);  // the end atom of the empty list 3
  // Behind the end atom of list 3 comes list 6, the next one in use up to 10, so the record lands
  // there in front of record 1. List 3 stays empty and the cursor goes along to list 6.
  EXPECT_EQ(AtCursor(LM_INSERT_AFTER, c, Record(2, 5), 10), LS_OK);
  EXPECT_EQ(Serial(CurrentAtom(c)), 2);
  ASSERT_EQ(Position(c, 6, 2), LS_OK);  // end atom of list 6, no list after it up to 10
  EXPECT_EQ(AtCursor(LM_INSERT_AFTER, c, Record(3, 5), 10), LS_BAD_LIST);
  Close(c);
  EXPECT_TRUE(Records(3).empty());
  EXPECT_EQ(Records(6), (Atoms{Record(2, 5), Record(1, 8)}));
}

TEST_F(Store, MovingAListTakesItsCursorsAlong) {
  ASSERT_EQ(Create(3), LS_OK);
  ASSERT_EQ(Create(4), LS_OK);
  ASSERT_EQ(Append(3, Record(1, 8)), LS_OK);
  uint16_t c = Open();
  ASSERT_EQ(Position(c, 3, 0), LS_OK);
  ListRequest rq{};
  // For a move, firstList is the old number and lastList the new one, which must be free.
  rq.firstList = 3;
  rq.lastList = 4;
  EXPECT_EQ(ListMgr(LM_MOVE_LIST, &rq), LS_BAD_LIST);  // 4 is in use
  rq.lastList = 9;
  EXPECT_EQ(ListMgr(LM_MOVE_LIST, &rq), LS_OK);
  ListRequest cur{};
  cur.cursor = c;
  ASSERT_EQ(ListMgr(LM_CURRENT, &cur), LS_OK);
  // The cursor was not told of the move; the store has changed the list number it carries.
  EXPECT_EQ(cur.currentList, 9);
  Close(c);
  EXPECT_EQ(Records(9), Atoms{Record(1, 8)});
  rq.list = 3;
  EXPECT_EQ(ListMgr(LM_DELETE_LIST, &rq), LS_BAD_LIST);

  // Rotating two descriptors, as layer reordering does.
  ListDescriptor d4{}, d9{};
  // Both descriptors are copied out before either is installed, because installing list 9's under
  // 4 overwrites what 4 had.
  rq.list = 4;
  rq.descriptor = &d4;
  ASSERT_EQ(ListMgr(LM_GET_DESCRIPTOR, &rq), LS_OK);
  rq.list = 9;
  rq.descriptor = &d9;
  ASSERT_EQ(ListMgr(LM_GET_DESCRIPTOR, &rq), LS_OK);
  rq.firstList = 9;
  rq.lastList = 4;
  rq.descriptor = &d9;
  ASSERT_EQ(ListMgr(LM_SET_DESCRIPTOR, &rq), LS_OK);
  rq.firstList = 4;
  rq.lastList = 9;
  rq.descriptor = &d4;
  ASSERT_EQ(ListMgr(LM_SET_DESCRIPTOR, &rq), LS_OK);
  // Records also compares the number in the head atom, so installing a descriptor has to renumber
  // the head along with the list.
  EXPECT_EQ(Records(4), Atoms{Record(1, 8)});
  EXPECT_TRUE(Records(9).empty());
}

// Every error path returns its status and leaves the lists as they were.
TEST_F(Store, ErrorsChangeNothing) {
  ASSERT_EQ(Create(1), LS_OK);
  ASSERT_EQ(Create(2), LS_OK);
  for (uint16_t i = 0; i < 4; ++i) ASSERT_EQ(Append(1, Record(i, 12)), LS_OK);
  // The two cursors stand on neighbouring records, 1 and 2, so each can get in the way of an edit
  // at the other. The third names no list at all.
  uint16_t cursor = Open();
  ASSERT_EQ(Position(cursor, 1, 1), LS_OK);
  uint16_t second = Open();
  ASSERT_EQ(Position(second, 1, 2), LS_OK);
  uint16_t unpositioned = Open();

  Atom good = Record(50, 6);
  // Six words are passed but the atom claims seven, so its stated length reaches past the data.
  Atom runsPast = Record(51, 6);
  SetAtomLength(runsPast.data(), 7);
  Atom zeroLength = Record(52, 6);
  SetAtomLength(zeroLength.data(), 0);
  std::vector<uint16_t> oversized(kBlockAtomWords + 1);
  SetAtomHeader(oversized.data(), 0, AT_INST, uint16_t(oversized.size()));

  // Starts from a request with a valid cursor, record and lists, so that each case spells out only
  // what it changes and its status can be traced to that.
  auto request = [&](auto fill) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.cursor = cursor;
    rq.data = good.data();
    rq.count = uint16_t(good.size());
    rq.firstList = 1;
    rq.lastList = 2;
    rq.list = 1;
    rq.filter = LF_ALL;
    fill(rq);
    return rq;
  };
  // Some rows need no change: the second cursor, just behind the first, is enough to refuse the
  // insert and the delete there. The row for an insert that runs past its data uses the second
  // cursor instead, as nothing stands on or behind that atom and the data alone must cause the
  // refusal. Cursor numbers go from 1 to 7, so 0, 8 and 9 are all bad.
  struct Case {
    const char* what;
    uint16_t op;
    ListRequest rq;
    uint16_t status;
  } cases[] = {
      {"cursor 0", LM_INSERT_BEFORE, request([](ListRequest& r) { r.cursor = 0; }), LS_BAD_CURSOR},
      {"cursor 8", LM_NEXT, request([](ListRequest& r) { r.cursor = 8; }), LS_BAD_CURSOR},
      {"unpositioned cursor", LM_DELETE, request([&](ListRequest& r) { r.cursor = unpositioned; }), LS_BAD_CURSOR},
      {"close cursor 9", LM_CLOSE_CURSOR, request([](ListRequest& r) { r.cursor = 9; }), LS_BAD_CURSOR},
      {"first cursor 0", LM_FIRST, request([](ListRequest& r) { r.cursor = 0; }), LS_BAD_CURSOR},
      {"first list -1", LM_FIRST, request([](ListRequest& r) { r.firstList = -1; }), LS_BAD_LIST},
      {"first list 260", LM_FIRST, request([](ListRequest& r) { r.lastList = 260; }), LS_BAD_LIST},
      {"first above last", LM_FIRST, request([](ListRequest& r) { r.firstList = 3; }), LS_BAD_LIST},
      {"append to 260", LM_APPEND, request([](ListRequest& r) { r.list = 260; }), LS_BAD_LIST},
      {"append to unused", LM_APPEND, request([](ListRequest& r) { r.list = 3; }), LS_BAD_LIST},
      {"append null", LM_APPEND, request([](ListRequest& r) { r.data = nullptr; }), LS_NOTHING_TO_ADD},
      {"append huge", LM_APPEND, request([&](ListRequest& r) { r.data = oversized.data(); r.count = uint16_t(oversized.size()); }), LS_NOTHING_TO_ADD},
      {"append runs past", LM_APPEND, request([&](ListRequest& r) { r.data = runsPast.data(); }), LS_NOTHING_TO_ADD},
      {"append zero length", LM_APPEND, request([&](ListRequest& r) { r.data = zeroLength.data(); }), LS_NOTHING_TO_ADD},
      {"insert huge", LM_INSERT_AFTER, request([&](ListRequest& r) { r.data = oversized.data(); r.count = uint16_t(oversized.size()); }), LS_NOTHING_TO_ADD},
      {"insert null", LM_INSERT_BALANCED, request([](ListRequest& r) { r.data = nullptr; }), LS_NOTHING_TO_ADD},
      {"insert runs past", LM_INSERT_BEFORE, request([&](ListRequest& r) { r.cursor = second; r.data = runsPast.data(); }), LS_NOTHING_TO_ADD},
      {"insert over a cursor", LM_INSERT_BEFORE, request([](ListRequest&) {}), LS_CURSOR_IN_THE_WAY},
      {"delete under a cursor", LM_DELETE, request([](ListRequest&) {}), LS_CURSOR_IN_THE_WAY},
      {"insert after, cursor behind", LM_INSERT_AFTER, request([](ListRequest&) {}), LS_CURSOR_IN_THE_WAY},
      {"create in use", LM_CREATE, request([](ListRequest&) {}), LS_BUSY},
      {"create 260", LM_CREATE, request([](ListRequest& r) { r.list = 260; }), LS_BAD_LIST},
      {"delete unused", LM_DELETE_LIST, request([](ListRequest& r) { r.list = 3; }), LS_BAD_LIST},
      {"delete named", LM_DELETE_LIST, request([](ListRequest&) {}), LS_BUSY},
      {"compact named", LM_COMPACT, request([](ListRequest& r) { r.firstList = r.lastList = 1; }), LS_BUSY},
      {"compact range", LM_COMPACT, request([](ListRequest& r) { r.firstList = 4; r.lastList = 3; }), LS_BAD_LIST},
      {"move onto used", LM_MOVE_LIST, request([](ListRequest&) {}), LS_BAD_LIST},
      {"move unused", LM_MOVE_LIST, request([](ListRequest& r) { r.firstList = 3; r.lastList = 4; }), LS_BAD_LIST},
      {"descriptor of 0", LM_GET_DESCRIPTOR, request([](ListRequest& r) { r.list = 0; }), LS_BAD_LIST},
      {"install as 251", LM_SET_DESCRIPTOR, request([](ListRequest& r) { r.lastList = 251; }), LS_BAD_LIST},
      {"save without a name", LM_SAVE, request([](ListRequest&) {}), FS_OPEN_FAILED},
      {"read without memory", LM_READ_MEMORY, request([](ListRequest&) {}), LS_NOTHING_TO_ADD},
  };
  // Taken once, so a case that changed something also fails the cases after it; the first one
  // reported is the one to look at.
  Atoms before1 = Records(1), before2 = Records(2);
  for (Case& c : cases) {
    EXPECT_EQ(ListMgr(c.op, &c.rq), c.status) << c.what;
    EXPECT_EQ(Records(1), before1) << c.what;
    EXPECT_EQ(Records(2), before2) << c.what;
    // A refused operation must not move a cursor either.
    EXPECT_EQ(Serial(CurrentAtom(cursor)), 1) << c.what;
    EXPECT_EQ(Serial(CurrentAtom(second)), 2) << c.what;
  }

  // Head and end atoms are never deleted.
  Close(second);
  // The second cursor had to be closed first, or it could be what refuses the delete. Index -1 is
  // the head atom, and index 4, behind four records, the end atom.
  ASSERT_EQ(Position(cursor, 1, -1), LS_OK);
  EXPECT_EQ(Delete(cursor), LS_LOCK_FAILED);
  EXPECT_EQ(AtCursor(LM_INSERT_BEFORE, cursor, good), LS_BAD_LIST);  // nothing goes before a head
  ASSERT_EQ(Position(cursor, 1, 4), LS_OK);
  EXPECT_EQ(Delete(cursor), LS_LOCK_FAILED);
  EXPECT_EQ(Records(1), before1);

  // All seven cursors taken: open and clone answer 0.
  std::vector<uint16_t> open;
  for (uint16_t id; (id = Open()) != 0;) open.push_back(id);
  // Two of the seven are still open here, the positioned and the unpositioned one, which leaves
  // five.
  EXPECT_EQ(open.size(), 5u);
  ListRequest rq{};
  rq.cursor = cursor;
  EXPECT_EQ(ListMgr(LM_CLONE_CURSOR, &rq), 0);
  for (uint16_t id : open) Close(id);
  Close(cursor);
  Close(unpositioned);
}

TEST_F(Store, AStoredAtomRunningPastItsBlockStopsWalksAndEdits) {
  ASSERT_EQ(Create(1), LS_OK);
  Atoms model = {Record(1, 10), Record(2, 10)};
  for (const Atom& a : model) ASSERT_EQ(Append(1, a), LS_OK);
  uint16_t c = Open();
  ASSERT_EQ(Position(c, 1, 0), LS_OK);
  // Writes into the stored record itself, since no ListMgr operation would accept such a length.
  uint16_t* atom = const_cast<uint16_t*>(CurrentAtom(c));
  SetAtomLength(atom, 60000);  // as a damaged record would
  ListRequest rq{};
  rq.cursor = c;
  rq.lastList = 1;
  rq.filter = LF_ALL;
  EXPECT_EQ(ListMgr(LM_NEXT, &rq), LS_LOCK_FAILED);
  EXPECT_EQ(CurrentAtom(c), atom);  // the cursor stays where it stood
  EXPECT_EQ(Delete(c), LS_LOCK_FAILED);
  EXPECT_EQ(AtCursor(LM_INSERT_AFTER, c, Record(3, 5)), LS_LOCK_FAILED);
  Close(c);
  EXPECT_EQ(Compact(1, 1, 0), LS_NOTHING_TO_ADD);  // the copy refuses the record
  // A copy that fails partway must clear the scratch list, or the next compaction would find it in
  // use.
  std::vector<uint16_t> used;
  EXPECT_FALSE(ListBlockUsage(LIST_SCRATCH, &used));
  // The pointer is still good because every edit since then was refused. With the old length back,
  // the list must read as before.
  SetAtomLength(atom, 10);  // the list was not touched
  EXPECT_EQ(Records(1), model);
}

TEST_F(Store, OutOfMemoryLeavesTheListAsItWas) {
  ASSERT_EQ(Create(1), LS_OK);
  // With head and end atoms the block holds 16006 words, so adding 9000 more needs a new block,
  // and that allocation is the one made to fail.
  Atoms model = {Record(1, 16000)};
  ASSERT_EQ(Append(1, model[0]), LS_OK);
  KernelTestFailAllocation(1);
  EXPECT_EQ(Append(1, Record(2, 9000)), LS_NO_MEMORY);
  EXPECT_EQ(Records(1), model);
  uint16_t c = Open();
  ASSERT_EQ(Position(c, 1, 0), LS_OK);
  for (uint16_t op : {LM_INSERT_BEFORE, LM_INSERT_AFTER, LM_INSERT_BALANCED}) {
    // Armed anew for each operation, so that each one meets a failure of its own.
    KernelTestFailAllocation(1);
    EXPECT_EQ(AtCursor(op, c, Record(3, 9000)), LS_NO_MEMORY) << op;
    EXPECT_EQ(Serial(CurrentAtom(c)), 1);
  }
  Close(c);
  EXPECT_EQ(Records(1), model);
  CheckBlocks(1, model);
  model.push_back(Record(2, 9000));
  ASSERT_EQ(Append(1, model.back()), LS_OK);
  KernelTestFailAllocation(2);  // list 256 is made, the copy's second block fails
  EXPECT_EQ(Compact(1, 1, 0), LS_NO_MEMORY);
  EXPECT_EQ(Records(1), model);
  std::vector<uint16_t> used;
  EXPECT_FALSE(ListBlockUsage(LIST_SCRATCH, &used));
}

TEST_F(Store, ErrorsGoToTheTrace) {
  std::string path = ::testing::TempDir() + "store_trace.txt";
  // While this variable names a file, ListMgr writes each error status there in hexadecimal: 8001
  // for the bad list number, 8000 for the bad cursor.
  setenv("WOLPEX", path.c_str(), 1);
  ListRequest rq{};
  rq.list = 300;
  EXPECT_EQ(ListMgr(LM_CREATE, &rq), LS_BAD_LIST);
  rq.cursor = 0;
  EXPECT_EQ(ListMgr(LM_DELETE, &rq), LS_BAD_CURSOR);
  // Unset before the checks, so that later tests write no trace.
  unsetenv("WOLPEX");
  // Binary mode keeps the carriage returns, which are part of the expected text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Searched for instead of compared whole, so other text in the file does no harm, but the two
  // lines must follow each other directly.
  EXPECT_NE(text.str().find("ListMgr error = 8001\r\nListMgr error = 8000\r\n"), std::string::npos) << text.str();
  std::remove(path.c_str());
}

// A random sequence of edits checked after each step against a vector of
// atoms per list, with a second cursor standing somewhere that every move
// must carry along (or that refuses the edit with 0x8005).
class StoreModel : public Store, public ::testing::WithParamInterface<unsigned> {};

// Each step applies one operation to the store and to the vectors, then compares all lists. The
// model changes only where the store answered LS_OK, and a refusal is accepted only where the
// second cursor could be the reason.
TEST_P(StoreModel, RandomEditsMatchTheModel) {
  // The seed is the test parameter, so a failing run can be repeated.
  std::mt19937 rng(GetParam());
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::map<int16_t, Atoms> model;
  for (int16_t l : {int16_t(1), int16_t(2), int16_t(3)}) {
    ASSERT_EQ(Create(l), LS_OK);
    // Naming the key is enough to make an empty list in the model.
    model[l];
  }
  // Starts at 1, because a bystander serial of 0 stands for the end atom.
  uint16_t serial = 1;
  auto newRecord = [&]() {
    int r = pick(0, 99);
    // Seventy in a hundred are small, twenty middling, and ten take from 6000 words up to a whole
    // block, so that blocks split and empty often. One type in twenty is a deleted record and one
    // an old version.
    uint16_t words = r < 70 ? uint16_t(pick(4, 40)) : r < 90 ? uint16_t(pick(200, 3000)) : uint16_t(pick(6000, kBlockAtomWords));
    int t = pick(0, 19);
    uint8_t type = t == 0 ? uint8_t(AT_DELETED) : t == 1 ? uint8_t(AT_INST | 0x80) : uint8_t(t & 1 ? AT_INST : AT_INSTTEXT);
    return Record(serial++, words, type);
  };
  // Picks from the model's keys, since moves change which list numbers are in use.
  auto someList = [&]() {
    auto it = model.begin();
    std::advance(it, pick(0, int(model.size()) - 1));
    return it->first;
  };
  // The first cursor does the edits; the second is the bystander.
  uint16_t a = Open(), b = Open();
  ASSERT_TRUE(a && b);

  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    int16_t list = someList();
    Atoms& m = model[list];
    // Below 20 append, below 40 insert before, below 55 insert after, below 75 delete, below 88
    // replace, below 95 compact, the rest move. Delete and replace need a record, so on an empty
    // list their numbers fall through to compaction.
    int op = pick(0, 99);
    // The bystander: on an atom of the same list or of another one.
    bool bystander = pick(0, 1) == 1;
    int16_t bList = bystander ? someList() : 0;
    int bIndex = 0;
    uint16_t bSerial = 0;
    if (!bystander) {
      Close(b);  // an unpositioned cursor stands nowhere
      b = Open();
    } else {
      bIndex = pick(0, int(model[bList].size()));  // may be the end atom
      ASSERT_EQ(Position(b, bList, bIndex), LS_OK);
      bSerial = bIndex < int(model[bList].size()) ? Serial(model[bList][bIndex].data()) : 0;
    }
    uint16_t st = LS_OK;

    if (op < 20) {
      Atom r = newRecord();
      ASSERT_EQ(Append(list, r), LS_OK);
      // A cursor on the end atom stands on the first appended atom.
      if (bystander && bList == list && bIndex == int(m.size())) bSerial = Serial(r.data());
      m.push_back(r);
    } else if (op < 40) {
      // May equal the record count, which puts the new record in front of the end atom.
      int at = pick(0, int(m.size()));
      Atom r = newRecord();
      uint16_t kind = pick(0, 1) ? LM_INSERT_BEFORE : LM_INSERT_BALANCED;
      ASSERT_EQ(Position(a, list, at), LS_OK);
      st = AtCursor(kind, a, r);
      bool sameAtom = bystander && bList == list && bIndex == at;
      // Only certain outcomes are demanded: refusal with the bystander on the same atom, success
      // for a balanced insert or a bystander elsewhere. When it stands further on in the same list
      // either answer may come, and the status decides what the model does.
      if (kind == LM_INSERT_BEFORE && sameAtom) { EXPECT_EQ(st, LS_CURSOR_IN_THE_WAY); }
      if (kind == LM_INSERT_BALANCED || !bystander || bList != list) { EXPECT_EQ(st, LS_OK); }
      if (st == LS_OK) {
        m.insert(m.begin() + at, r);
        // The cursor must still stand on its old atom, now one place on. With 3 records and an
        // insert at 3, the size is 4 and 3 < 3 fails, so the end atom is expected.
        int expectedSerial = at < int(m.size()) - 1 ? Serial(m[at + 1].data()) : -1;
        const uint16_t* cur = CurrentAtom(a);
        ASSERT_NE(cur, nullptr);
        if (expectedSerial >= 0) { EXPECT_EQ(Serial(cur), expectedSerial); }
        else { EXPECT_EQ(AtomTypeByte(cur), AT_END); }
      }
    } else if (op < 55) {
      // Index -1 is the head atom, so the new record can also become the first.
      int at = pick(-1, int(m.size()) - 1);
      Atom r = newRecord();
      ASSERT_EQ(Position(a, list, at), LS_OK);
      st = AtCursor(LM_INSERT_AFTER, a, r, list);
      // A bystander on the same atom or before it does not move, so it may not refuse this insert.
      if (!bystander || bList != list || bIndex <= at) { EXPECT_EQ(st, LS_OK); }
      if (st == LS_OK) {
        m.insert(m.begin() + (at + 1), r);
        // Unlike the inserts in front, this one leaves the cursor on the new record.
        EXPECT_EQ(Serial(CurrentAtom(a)), Serial(r.data()));
      }
    } else if (op < 75 && !m.empty()) {
      int at = pick(0, int(m.size()) - 1);
      ASSERT_EQ(Position(a, list, at), LS_OK);
      st = Delete(a);
      // Deleting the atom under another cursor must fail. With the bystander elsewhere in the same
      // list the outcome is left open, as for the inserts.
      if (bystander && bList == list && bIndex == at) { EXPECT_EQ(st, LS_CURSOR_IN_THE_WAY); }
      if (!bystander || bList != list) { EXPECT_EQ(st, LS_OK); }
      if (st == LS_OK) m.erase(m.begin() + at);
    } else if (op < 88 && !m.empty()) {
      // Replace: the new version goes in front of the old, which is deleted.
      int at = pick(0, int(m.size()) - 1);
      Atom r = newRecord();
      ASSERT_EQ(Position(a, list, at), LS_OK);
      // Asserted even with the bystander on this atom, because the balanced insert carries it
      // along.
      ASSERT_EQ(AtCursor(LM_INSERT_BALANCED, a, r), LS_OK);
      m.insert(m.begin() + at, r);
      EXPECT_EQ(Serial(CurrentAtom(a)), Serial(m[at + 1].data()));
      if (bystander && bList == list && bIndex == at) {
        // The old version stays in the store, and in the model too, so the list then holds both
        // records.
        EXPECT_EQ(Delete(a), LS_CURSOR_IN_THE_WAY);
      } else if (Delete(a) == LS_OK) {
        m.erase(m.begin() + at + 1);
      }
    } else if (op < 95) {
      // Compaction of one list, or of the whole range, with or without old versions.
      Close(a);
      Close(b);
      bystander = false;
      uint16_t flags = pick(0, 1) ? LC_DROP_OLD_VERSIONS : 0;
      bool all = pick(0, 1);
      ASSERT_EQ(Compact(all ? 0 : list, all ? 259 : list, flags), LS_OK);
      // Applies to the vectors the rule that compaction applies to the lists: deleted records go,
      // old versions only when the flag asks for it.
      for (auto& [l, atoms] : model) {
        if (!all && l != list) continue;
        Atoms kept;
        for (const Atom& x : atoms) {
          if (AtomTypeByte(x.data()) == AT_DELETED) continue;
          if ((flags & LC_DROP_OLD_VERSIONS) && IsOldVersion(x.data())) continue;
          kept.push_back(x);
        }
        atoms = kept;
      }
      a = Open();
      b = Open();
    } else {
      // Move a list to a free number; the cursors standing in it go along.
      int16_t to;
      // Tries again while the number is taken. There are three lists for forty numbers, so a free
      // one turns up soon.
      do to = int16_t(pick(1, 40)); while (model.count(to));
      ListRequest rq{};
      rq.firstList = list;
      rq.lastList = to;
      ASSERT_EQ(ListMgr(LM_MOVE_LIST, &rq), LS_OK);
      model[to] = model[list];
      // This ends the life of the vector that m refers to, so m must not be used from here on.
      model.erase(list);
      if (bList == list) bList = to;
      // Compaction sets the end atom's number again, which the walk checks.
      Close(a);
      Close(b);
      bystander = false;
      ASSERT_EQ(Compact(to, to, 0), LS_OK);
      // The compaction also dropped the deleted records, so the model has to lose them as well.
      Atoms kept;
      for (const Atom& x : model[to])
        if (AtomTypeByte(x.data()) != AT_DELETED) kept.push_back(x);
      model[to] = kept;
      a = Open();
      b = Open();
    }

    // Looks up the second cursor after the edit; by serial, since its index may have changed.
    // Steps that closed it have cleared the flag.
    if (bystander) {
      const uint16_t* cur = CurrentAtom(b);
      ASSERT_NE(cur, nullptr);
      if (bSerial) EXPECT_EQ(Serial(cur), bSerial) << "the bystander lost its atom";
      else { EXPECT_EQ(AtomTypeByte(cur), AT_END); }
    }
    // All lists are compared, not just the edited one, so damage done to a neighbour shows at the
    // step that caused it.
    for (auto& [l, atoms] : model) {
      ASSERT_EQ(Records(l), atoms) << "list " << l;
      CheckBlocks(l, atoms);
    }
  }
  Close(a);
  Close(b);
}

// Each seed runs as a test of its own, with a fresh fixture and leak count.
INSTANTIATE_TEST_SUITE_P(Seeds, StoreModel, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
