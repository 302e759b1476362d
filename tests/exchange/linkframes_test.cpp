// Link frames on the drawing's list 251: the names a Copy offers, the
// frames made when a client names an item, the question before a delete,
// the layer's display, and that frames never leave memory.
#include "exchange/linkframes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "model/bounds.h"
#include "model/drawfile.h"
#include "model/layers.h"

namespace {

class LinkFrames : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    DropPendingLinkFrame();
    MessageBoxJournalClear();
    LinkFrameDisplay = 1;
  }
  void TearDown() override {
    DropPendingLinkFrame();
    LinkFrameDisplay = 0;
    EngineTest::TearDown();
  }
  // A frame record appended to list 251 as it stands (old versions have the
  // type's high bit).
  static void AppendFrame(const char* name, Box box, uint8_t flags = AF_BUILT, uint8_t type = AT_LINK_FRAME) {
    std::vector<uint16_t> f(kLinkFrameWords);
    const Coord corners[4] = {box.xmin, box.xmax, box.ymin, box.ymax};
    MakeLinkFrameAtom(f.data(), name, corners, 0);
    SetAtomFlagByte(f.data(), flags);
    SetAtomTypeByte(f.data(), type);
    ListRequest rq = StoreRequest(LIST_LINK_FRAMES);
    rq.data = f.data();
    rq.count = kLinkFrameWords;
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), LS_OK);
  }
  static std::vector<std::string> FrameNames() {
    std::vector<std::string> names;
    for (uint16_t* r : Live(LIST_LINK_FRAMES))
      if (AtomTypeByte(r) == AT_LINK_FRAME) names.push_back(LinkFrameName(r));
    return names;
  }
  static Box OnlyFrameBox() {
    std::vector<uint16_t*> frames = Live(LIST_LINK_FRAMES);
    return frames.size() == 1 ? AtomBox(frames[0], kFrameBox) : kEmptyBox;
  }
};

bool SameBox(const Box& a, const Box& b) {
  return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

// The name a Copy offers is one that no frame on the list, no old version
// of one and not the pending frame carries, whatever the case of the names.
TEST_F(LinkFrames, EveryCopyOffersANameNoFrameCarries) {
  const std::string nines = "KWZ_link" + std::string(31, '9');
  struct Case {
    const char* what;
    std::vector<std::string> frames;
    std::vector<std::string> oldVersions;
    const char* pending;
    std::string offered;
  } cases[] = {
      {"no frames", {}, {}, nullptr, "KWZ_link"},
      {"only frames of the user's names", {"Plan", "Elevation"}, {}, nullptr, "KWZ_link"},
      {"the first automatic name taken", {"KWZ_link"}, {}, nullptr, "KWZ_link1"},
      {"numbers in any letter case", {"kwz_LINK7", "KWZ_link3", "Other"}, {}, nullptr, "KWZ_link8"},
      {"a prefixed name without a number", {"KWZ_linkage"}, {}, nullptr, "KWZ_link1"},
      {"the pending frame's name", {"KWZ_link"}, {}, "KWZ_link1", "KWZ_link2"},
      {"a pending frame alone", {}, {}, "KWZ_link", "KWZ_link1"},
      {"an old version kept for undo", {}, {"KWZ_link4"}, nullptr, "KWZ_link5"},
      {"a number too long to count", {nines}, {}, nullptr, "KWZ_link1000000000"},
      {"the next number taken too", {"KWZ_link999999999", "KWZ_link1000000000"}, {}, nullptr, "KWZ_link1000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListRequest rq = StoreRequest(LIST_LINK_FRAMES);
    ListMgr(LM_DELETE_LIST, &rq);
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    for (const std::string& name : c.frames) AppendFrame(name.c_str(), Box{0, 10, 0, 10});
    for (const std::string& name : c.oldVersions)
      AppendFrame(name.c_str(), Box{0, 10, 0, 10}, AF_BUILT, uint8_t(AT_LINK_FRAME | 0x80));
    DropPendingLinkFrame();
    if (c.pending) {
      std::vector<uint16_t> pending(kLinkFrameWords);
      const Coord corners[4] = {0, 10, 0, 10};
      MakeLinkFrameAtom(pending.data(), c.pending, corners, 0);
      SetPendingLinkFrame(pending.data());
    }
    std::vector<uint16_t> prepared(kLinkFrameWords, 0xAAAA);
    PrepareLinkFrame(prepared.data());
    EXPECT_EQ(LinkFrameName(prepared.data()), c.offered);
    EXPECT_EQ(AtomTypeByte(prepared.data()), AT_LINK_FRAME);
    EXPECT_EQ(AtomLength(prepared.data()), kLinkFrameWords);
  }
}

// The prepared frame covers the selected frames; with none selected its box
// is the empty selection box, which the Copy grows by its extents.
TEST_F(LinkFrames, APreparedFrameCoversTheSelectedFrames) {
  AppendFrame("A", Box{0, 100, 0, 50}, AF_BUILT | AF_SELECTED);
  AppendFrame("B", Box{500, 700, -20, 10});
  AppendFrame("C", Box{-300, -200, 40, 80}, AF_BUILT | AF_SELECTED);
  std::vector<uint16_t> prepared(kLinkFrameWords);
  EXPECT_EQ(PrepareLinkFrame(prepared.data()), 2);
  EXPECT_TRUE(SameBox(AtomBox(prepared.data(), kFrameBox), Box{-300, 100, 0, 80}));
  for (uint16_t* r : Live(LIST_LINK_FRAMES)) SetAtomFlagByte(r, AF_BUILT);
  EXPECT_EQ(PrepareLinkFrame(prepared.data()), 0);
  EXPECT_TRUE(SameBox(AtomBox(prepared.data(), kFrameBox), kEmptySelectionBox));
}

// The pending frame is inserted once, only when a client connects to its
// name; any other request for a missing name makes a frame over the whole
// drawing, and the out record names the frame with its box in every case.
TEST_F(LinkFrames, FindingAFrameMakesTheMissingOne) {
  struct Case {
    const char* what;
    const char* asked;
    int16_t connect;
    Box made;  // the one frame on the list afterwards; the whole drawing
               // is grown by half the paths' line width
    bool stillPending;
    bool pendingAfterAgain;  // after a connect to the frame's name
  } cases[] = {
      {"a client connects to the pending name", "kwz_LINK", 1, Box{10, 20, 10, 20}, false, false},
      {"the pending name shown, not connected", "KWZ_link", 0, Box{-8, 68, -8, 23}, true, false},
      {"another name connected", "Other", 1, Box{-8, 68, -8, 23}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListRequest rq = StoreRequest(LIST_LINK_FRAMES);
    ListMgr(LM_DELETE_LIST, &rq);
    ListRequest layer = StoreRequest(1);
    ListMgr(LM_DELETE_LIST, &layer);
    ASSERT_EQ(ListMgr(LM_CREATE, &layer), 0);
    ASSERT_EQ(Draw(0, 10, 2), 0);   // (0, 20, 10, 15)
    ASSERT_EQ(Draw(40, 0, 2), 0);   // (40, 60, 0, 5)
    std::vector<uint16_t> pending(kLinkFrameWords);
    const Coord corners[4] = {10, 20, 10, 20};
    MakeLinkFrameAtom(pending.data(), "KWZ_link", corners, 0);
    SetPendingLinkFrame(pending.data());

    std::vector<uint16_t> out(kLinkFrameWords);
    EXPECT_EQ(FindLinkFrame(c.asked, out.data(), c.connect), 1);
    EXPECT_TRUE(ListInUse(LIST_LINK_FRAMES));
    ASSERT_EQ(Live(LIST_LINK_FRAMES).size(), 1u);
    EXPECT_TRUE(SameBox(OnlyFrameBox(), c.made));
    EXPECT_TRUE(SameBox(AtomBox(out.data(), kFrameBox), c.made));
    EXPECT_EQ(std::string(PendingLinkFrameName()).empty(), !c.stillPending);
    // Asked again, the same frame is found and nothing is added.
    EXPECT_EQ(FindLinkFrame(LinkFrameName(out.data()).c_str(), out.data(), 1), 1);
    // A pending frame whose name a frame took meanwhile is dropped, not
    // inserted beside it.
    EXPECT_EQ(Live(LIST_LINK_FRAMES).size(), 1u);
    EXPECT_EQ(std::string(PendingLinkFrameName()).empty(), !c.pendingAfterAgain);
    DropPendingLinkFrame();
  }
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// A frame that cannot be inserted (here list 251 cannot be made) is
// reported under "Clipboard" with its location; the lookup still names the
// frame and its box, and a later one makes it.
TEST_F(LinkFrames, AFailedInsertionIsReportedAndTriedAgainNextTime) {
  ASSERT_EQ(Draw(0, 10, 2), 0);
  ListRequest rq = StoreRequest(LIST_LINK_FRAMES);
  ASSERT_EQ(ListMgr(LM_DELETE_LIST, &rq), 0);
  std::vector<uint16_t> out(kLinkFrameWords);
  KernelTestFailAllocations(1, 1);
  EXPECT_EQ(FindLinkFrame("Sheet", out.data(), 1), 1);
  KernelTestFailAllocation(0);
  EXPECT_EQ(LinkFrameName(out.data()), "Sheet");
  EXPECT_TRUE(SameBox(AtomBox(out.data(), kFrameBox), Box{-8, 28, 2, 23}));
  EXPECT_FALSE(ListInUse(LIST_LINK_FRAMES));
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Clipboard");
  EXPECT_EQ(MessageBoxJournal()[0].text, "Out of memory. 10101");
  EXPECT_EQ(FindLinkFrame("sheet", out.data(), 0), 1);
  EXPECT_EQ(FrameNames(), std::vector<std::string>{"sheet"});
}

// A long item name is cut to the 39 characters a frame holds.
TEST_F(LinkFrames, NamesAreCutToThirtyNineCharacters) {
  ASSERT_EQ(Draw(0, 10, 2), 0);
  const std::string item(60, 'q');
  std::vector<uint16_t> out(kLinkFrameWords);
  FindLinkFrame(item.c_str(), out.data(), 1);
  EXPECT_EQ(FrameNames(), std::vector<std::string>{item.substr(0, 39)});
  FindLinkFrame(item.c_str(), out.data(), 1);
  EXPECT_EQ(FrameNames().size(), 1u);
}

// Deleting asks about links only while frames are shown and a selected
// frame is among the selection; only OK goes on.
TEST_F(LinkFrames, DeletingASelectedFrameAsksFirst) {
  struct Case {
    const char* what;
    int16_t display;
    uint8_t frameFlags;
    int answer;  // 0: no question expected
    BOOL result;
  } cases[] = {
      {"a selected frame, OK", 1, AF_BUILT | AF_SELECTED, IDOK, TRUE},
      {"a selected frame, Cancel", 1, AF_BUILT | AF_SELECTED, IDCANCEL, FALSE},
      {"no selected frame", 1, AF_BUILT, 0, TRUE},
      {"frames not shown", 0, AF_BUILT | AF_SELECTED, 0, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListRequest rq = StoreRequest(LIST_LINK_FRAMES);
    ListMgr(LM_DELETE_LIST, &rq);
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    AppendFrame("Corner", Box{0, 10, 0, 10}, c.frameFlags);
    LinkFrameDisplay = c.display;
    MessageBoxJournalClear();
    if (c.answer) MessageBoxScriptAnswers({c.answer});
    EXPECT_EQ(ConfirmDeleteLinkedPart(), c.result);
    ASSERT_EQ(MessageBoxJournal().size(), c.answer ? 1u : 0u);
    if (!c.answer) continue;
    EXPECT_EQ(MessageBoxJournal()[0].caption, "Orlavan Vexo file");
    EXPECT_EQ(MessageBoxJournal()[0].text,
              "There may be links to this part of\nyour drawing.  Deleting will break those links.  Continue?");
    EXPECT_EQ(MessageBoxJournal()[0].type & MB_TYPEMASK, UINT(MB_OKCANCEL));
  }
}

TEST_F(LinkFrames, TheLayerIsShownAndHiddenThroughTheLayerCommand) {
  for (int16_t show : {0, 1, 0, 1}) {
    EXPECT_EQ(ShowLinkFrameLayer(show), 0);
    EXPECT_EQ(ListDescriptorOf(LIST_LINK_FRAMES)->hidden, show ? 0 : 1) << show;
  }
}

// Frames live only in memory: the drawing written to memory (what Native
// data and files hold) and read back has its objects and no frame.
TEST_F(LinkFrames, FramesAreNotWrittenWithTheDrawing) {
  ASSERT_EQ(Draw(0, 10, 2), 0);
  ASSERT_EQ(InsertLinkFrame("Corner", Box{0, 20, 10, 15}), 0);
  ASSERT_EQ(FrameNames().size(), 1u);
  ListRequest save = StoreRequest(0);
  save.firstList = LIST_DOCUMENT;
  save.lastList = LIST_DOCUMENT_END;
  save.filter = DF_GUIDES;
  save.flags = DW_ALL_OBJECTS;
  ASSERT_EQ(ListMgr(LM_SAVE_MEMORY, &save), 0);
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  ListRequest load = StoreRequest(0);
  load.memory = save.memory;
  ASSERT_FALSE(IsStatusError(ListMgr(LM_READ_MEMORY, &load)));
  GlobalFree(save.memory);
  EXPECT_EQ(Live(1).size(), 1u);
  EXPECT_TRUE(FrameNames().empty());
}

}  // namespace
