// A client program embeds a new drawing: the program started with
// /Embedding shows itself when the client shows the object, asks what to
// insert, and the user's Update and Exit hand the drawing to the client.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame/framewindow.h"
#include "base/commandids.h"
#include "base/globalblock.h"
#include "base/toolevent.h"
#include "exchange/oleserver.h"
#include "session_fixture.h"

namespace {

using namespace session;

struct SessionClient {
  OLECLIENT base;
  std::vector<int> codes;
};
int CALLBACK SessionCallBack(LPOLECLIENT client, OLE_NOTIFICATION code, LPOLEOBJECT) {
  reinterpret_cast<SessionClient*>(client)->codes.push_back(code);
  return 1;
}
OLECLIENTVTBL SessionClientTable{SessionCallBack};

SessionClient g_client{{&SessionClientTable}, {}};
LPOLEOBJECT g_object = nullptr;
OLESTATUS g_created = OLE_ERROR_GENERIC;
bool g_askedToInsert = false;
std::string g_updateItem;

class OleServerSession : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    char system[MAX_HOST_PATH];
    ASSERT_GT(GetSystemDirectory(system, sizeof system), 0u);
    installed_ = std::string(system) + "/libzmcreg.so";
    unlink(installed_.c_str());
    ASSERT_EQ(symlink(KWZ_ZMCREG_LIBRARY, installed_.c_str()), 0);
    WriteSettingsFile("");
    OleTestReset();
  }
  void TearDown() override {
    if (g_object) OleRelease(g_object);
    g_object = nullptr;
    OleTestReset();
    unlink(installed_.c_str());
    RegDeleteKey(HKEY_CLASSES_ROOT, "OrlavanVexo");
    RegDeleteKey(HKEY_CLASSES_ROOT, ".KWZ");
    Session::TearDown();
  }
  std::string installed_;
};

TEST_F(OleServerSession, AClientEmbedsUpdatesAndClosesANewDrawing) {
  Run("/Embedding", [](int step) {
    switch (step) {
      case 0: {
        // The client's Insert Object: the hidden program serves it.
        LHCLIENTDOC doc = 0;
        OleRegisterClientDoc("Writer", "letter.doc", 0, &doc);
        g_created = OleCreate("StdFileEditing", &g_client.base, "OrlavanVexo", doc, "Drawing 1", &g_object,
                              olerender_draw, 0);
        PressKey(VK_SHIFT);
        break;
      }
      case 1: {
        // The Insert drawing question is up: New drawing is its default button.
        char title[64] = "";
        GetWindowText(GetActiveWindow(), title, sizeof title);
        g_askedToInsert = std::string(title) == "Insert drawing";
        PressKey(VK_RETURN);
        break;
      }
      case 2: ClickAt(ToolButtonPoint(kToolPen)); break;
      case 3: DrawClosedPenPath(0); break;
      case 4: {
        char text[96] = "";
        GetMenuString(GetMenu(FrameWindow), CMD_SAVE, text, sizeof text, MF_BYCOMMAND);
        g_updateItem = text;
        ChooseMenuCommand(CMD_SAVE);
        break;
      }
      default: ChooseMenuCommand(CMD_EXIT); break;
    }
  });
  EXPECT_EQ(g_created, OLE_OK);
  EXPECT_TRUE(g_askedToInsert);
  EXPECT_EQ(g_updateItem, "&Update letter.doc");
  // Update told the client, the exit closed the object; nothing was asked.
  EXPECT_EQ(g_client.codes, (std::vector<int>{OLE_SAVED, OLE_CLOSED}));
  EXPECT_TRUE(MessageBoxJournal().empty());
  for (const MessageBoxRecord& box : MessageBoxJournal()) ADD_FAILURE() << box.caption << ": " << box.text;
  HGLOBAL native = OleQueryNative(g_object);
  ASSERT_TRUE(native);
  GlobalLockRef lock(native);
  ASSERT_TRUE(lock.data);
  EXPECT_EQ(std::memcmp(lock.data, "RIFF", 4), 0);
}

}  // namespace
