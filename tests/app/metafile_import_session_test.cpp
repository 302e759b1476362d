// File > Import of a placeable metafile on the headless screen: the picture
// Inkscape wrote of a red rectangle and a blue circle becomes two path
// objects of one group, centred on the page and drawn in the view, and one
// Undo takes them both away.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/atoms.h"
#include "session_fixture.h"

namespace {

using namespace session;

std::string g_path;
std::string g_title;
std::vector<std::string> g_messages;
size_t g_imported = 0, g_afterUndo = 0;
std::vector<int16_t> g_groups;
int g_red = 0, g_blue = 0;

void ImportScript(int step) {
  switch (step) {
    case 0: ChooseFromTheFileMenu('I'); break;
    case 1: {
      HWND dialog = GetActiveWindow();
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, 2, 0);  // the metafile entry
      SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(0, CBN_SELCHANGE));
      MessageBoxJournalClear();
      TypeIntoTheFileDialog(g_path.c_str(), &g_title);
      break;
    }
    case 2: {
      for (const MessageBoxRecord& m : MessageBoxJournal()) g_messages.push_back(m.text);
      Seen seen = Look();
      for (const auto& [layer, objects] : seen.objects)
        for (const std::vector<uint16_t>& o : objects) g_groups.push_back(AtomShort(o.data(), kInstGroupId));
      g_imported = g_groups.size();
      for (COLORREF c : seen.pixels) {
        if (GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60) ++g_red;
        if (GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60) ++g_blue;
      }
      PressWith(VK_CONTROL, 'Z');
      break;
    }
    case 3: {
      size_t n = 0;
      for (const auto& [layer, objects] : Look().objects) n += objects.size();
      g_afterUndo = n;
      ExitWithoutSaving();
      break;
    }
    default: break;
  }
}

TEST_F(Session, FileImportOfAMetafileMakesItsShapesAsOneUndoStep) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  g_path = scratch.path + "/shapes.wmf";
  std::filesystem::copy_file(std::filesystem::path(KWZ_TEST_DATA) / "wmf" / "shapes.wmf", g_path);
  EXPECT_EQ(Run("", ImportScript), 0);
  EXPECT_EQ(g_title, "Import");
  EXPECT_TRUE(g_messages.empty()) << g_messages[0];
  ASSERT_EQ(g_imported, 2u);
  EXPECT_EQ(g_groups[0], g_groups[1]) << "one group";
  EXPECT_GT(g_red, 100) << "the rectangle is drawn";
  EXPECT_GT(g_blue, 100) << "the circle is drawn";
  EXPECT_EQ(g_afterUndo, 0u);
}

}  // namespace
