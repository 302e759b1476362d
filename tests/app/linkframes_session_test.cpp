// A client links to a part of a drawing the user copied: the Copy offers
// the link, the client's connect makes the frame, and deleting the linked
// part asks first; Cancel changes nothing, OK cuts without a link.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/commandids.h"
#include "base/globalblock.h"
#include "base/toolevent.h"
#include "exchange/clipboard.h"
#include "exchange/oleserver.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/liststore.h"
#include "session_fixture.h"

namespace {

using namespace session;

int CALLBACK LinkCallBack(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) { return 1; }
OLECLIENTVTBL LinkClientTable{LinkCallBack};
OLECLIENT g_linkClient{&LinkClientTable};

// The ObjectLink data on the clipboard as its three names; empty when none.
std::vector<std::string> ObjectLinkNames() {
  std::vector<std::string> names;
  if (!OpenClipboard(HWND())) return names;
  if (HANDLE link = GetClipboardData(ClipboardFormatOfSlot(kObjectLinkFormatSlot))) {
    GlobalLockRef lock(link);
    const char* p = lock.As<char>();
    for (int i = 0; p && i < 3; ++i, p += std::strlen(p) + 1) names.emplace_back(p);
  }
  CloseClipboard();
  return names;
}

// The boxes of the frames on the link frame layer.
std::vector<Box> LinkFramesInTheDrawing() {
  std::vector<Box> boxes;
  if (!ListInUse(LIST_LINK_FRAMES)) return boxes;
  for (uint16_t* r : EngineTest::Live(LIST_LINK_FRAMES))
    if (AtomTypeByte(r) == AT_LINK_FRAME) boxes.push_back(AtomBox(r, kFrameBox));
  return boxes;
}

struct Observed {
  std::vector<std::string> offered;
  OLESTATUS linked = OLE_ERROR_GENERIC;
  std::vector<Box> framesAfterLink;
  int objectsAfterCancel = 0;
  std::vector<Box> framesAfterCancel;
  std::vector<std::string> linkAfterCancel;
  std::vector<MessageBoxRecord> asked;
  int objectsAfterCut = 0;
  std::vector<Box> framesAfterCut;
  bool nativeAfterCut = false;
  std::vector<std::string> linkAfterCut;
};
Observed g_seen;
LPOLEOBJECT g_link = nullptr;

class LinkFramesSession : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    char system[MAX_HOST_PATH];
    ASSERT_GT(GetSystemDirectory(system, sizeof system), 0u);
    installed_ = std::string(system) + "/libzmcreg.so";
    unlink(installed_.c_str());
    ASSERT_EQ(symlink(KWZ_ZMCREG_LIBRARY, installed_.c_str()), 0);
    OleTestReset();
  }
  void TearDown() override {
    if (g_link) OleRelease(g_link);
    g_link = nullptr;
    OleTestReset();
    unlink(installed_.c_str());
    RegDeleteKey(HKEY_CLASSES_ROOT, "OrlavanVexo");
    RegDeleteKey(HKEY_CLASSES_ROOT, ".KWZ");
    Session::TearDown();
  }
  std::string installed_;
};

TEST_F(LinkFramesSession, CuttingALinkedPartAsksAndCancelKeepsItAll) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  static std::string title;
  ASSERT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolPen)); break;
                case 1: DrawClosedPenPath(0); break;
                case 2: ChooseFromTheFileMenu(kMnemonicSaveAs); break;
                case 3: TypeIntoTheFileDialog("linked.kwz", &title); break;
                default: ExitThroughTheFileMenu(); break;
              }
            }),
            0);
  const std::string path = scratch.path + "/linked.kwz";
  ASSERT_EQ(access(path.c_str(), F_OK), 0);

  g_seen = Observed{};
  Run(path.c_str(), [](int step) {
    switch (step) {
      case 0: ChooseMenuCommand(CMD_SELECT_ALL); break;
      case 1: ChooseMenuCommand(CMD_COPY); break;
      case 2: {
        // Another program pastes a link to what was copied.
        g_seen.offered = ObjectLinkNames();
        if (g_seen.offered.size() == 3) {
          LHCLIENTDOC doc = 0;
          OleRegisterClientDoc("Writer", "letter.doc", 0, &doc);
          g_seen.linked = OleCreateLinkFromFile("StdFileEditing", &g_linkClient, g_seen.offered[0].c_str(),
                                                g_seen.offered[1].c_str(), g_seen.offered[2].c_str(), doc, "Link",
                                                &g_link, olerender_draw, 0);
        }
        g_seen.framesAfterLink = LinkFramesInTheDrawing();
        ChooseMenuCommand(CMD_SELECT_ALL);
        break;
      }
      case 3:
        MessageBoxJournalClear();
        MessageBoxScriptAnswers({IDCANCEL});
        ChooseMenuCommand(CMD_CUT);
        break;
      case 4: {
        Seen seen = Look();
        g_seen.objectsAfterCancel = ObjectsOfType(seen, AT_INST);
        g_seen.framesAfterCancel = LinkFramesInTheDrawing();
        g_seen.linkAfterCancel = ObjectLinkNames();
        g_seen.asked = MessageBoxJournal();
        MessageBoxScriptAnswers({IDOK});
        ChooseMenuCommand(CMD_CUT);
        break;
      }
      case 5: {
        Seen seen = Look();
        g_seen.objectsAfterCut = ObjectsOfType(seen, AT_INST);
        g_seen.framesAfterCut = LinkFramesInTheDrawing();
        g_seen.linkAfterCut = ObjectLinkNames();
        g_seen.nativeAfterCut = IsClipboardFormatAvailable(ClipboardFormatOfSlot(kNativeFormatSlot)) != FALSE;
        if (g_link) OleRelease(g_link);
        g_link = nullptr;
        // The changes are not saved, nor is the clipboard kept.
        MessageBoxScriptAnswers({IDNO, IDNO});
        ExitThroughTheFileMenu();
        break;
      }
      default: ExitThroughTheFileMenu(); break;
    }
  });
  ASSERT_EQ(g_seen.offered.size(), 3u);
  EXPECT_EQ(g_seen.offered[0], "OrlavanVexo");
  EXPECT_EQ(g_seen.offered[2], "KWZ_link");
  EXPECT_EQ(g_seen.linked, OLE_OK);
  ASSERT_EQ(g_seen.framesAfterLink.size(), 1u);
  EXPECT_FALSE(BoxIsEmpty(g_seen.framesAfterLink[0]));
  ASSERT_EQ(g_seen.asked.size(), 1u);
  EXPECT_EQ(g_seen.asked[0].caption, "Orlavan Vexo file");
  EXPECT_NE(g_seen.asked[0].text.find("Deleting will break those links."), std::string::npos);
  // Cancel: the drawing, its frame and the clipboard as they were.
  EXPECT_EQ(g_seen.objectsAfterCancel, 1);
  ASSERT_EQ(g_seen.framesAfterCancel.size(), 1u);
  EXPECT_EQ(std::memcmp(&g_seen.framesAfterCancel[0], &g_seen.framesAfterLink[0], sizeof(Box)), 0);
  EXPECT_EQ(g_seen.linkAfterCancel, g_seen.offered);
  // OK: the cut goes to the clipboard without a link to it.
  EXPECT_EQ(g_seen.objectsAfterCut, 0);
  // The cut took the frame with the objects. (A change notice to the
  // linked client looks its item up again, which makes a frame of that
  // name over the whole drawing, now empty.)
  EXPECT_LE(g_seen.framesAfterCut.size(), 1u);
  for (const Box& box : g_seen.framesAfterCut) EXPECT_TRUE(BoxIsEmpty(box));
  EXPECT_TRUE(g_seen.nativeAfterCut);
  EXPECT_TRUE(g_seen.linkAfterCut.empty());
}

}  // namespace
