// Untrusted drawings met through the Open dialog: a drawing whose
// thumbnail claims a colour table far larger than its block is named in
// File > Open, so the preview reads and draws it; the program carries on
// and exits cleanly (the address sanitizer stops the test on any read past
// the block).
#include <gtest/gtest.h>
#include <win16/win16.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/res/dialogs.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "session_fixture.h"

namespace {

using namespace session;

std::string g_title;
bool g_previewShown = false;

TEST_F(Session, APreviewOfACraftedThumbnailReadsOnlyItsBlock) {
  std::string pattern = std::string(::testing::TempDir()) + "kwzpreviewXXXXXX";
  ASSERT_TRUE(mkdtemp(pattern.data()));
  const std::string documents = pattern;
  struct RemoveDirectory {
    std::string path;
    ~RemoveDirectory() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } removeDirectory{documents};
  std::filesystem::copy_file(std::string(KWZ_TEST_DATA) + "/../../fuzz/corpus/preview/thumbnail-huge-table.kwz",
                             documents + "/CRAFTED.KWZ");
  std::string paths = LoadStringStatic(IDS_SECTION_PATHS);
  std::string documentPath = LoadStringStatic(IDS_KEY_DOCUMENT_PATH);
  WriteSettingsFile("[" + paths + "]\n" + documentPath + "=" + documents + "/\n");
  g_previewShown = false;
  EXPECT_EQ(Run("", [](int step) {
              HWND dialog = GetActiveWindow();
              switch (step) {
                case 0: ChooseFromTheFileMenu(kMnemonicOpen); break;
                case 1: {
                  char text[64] = "";
                  GetWindowText(dialog, text, sizeof text);
                  g_title = text;
                  // Typed as a user types it: the preview follows the name.
                  SetWindowText(GetDlgItem(dialog, edt1), "crafted.kwz");
                  break;
                }
                case 2:
                  if (HWND preview = GetDlgItem(dialog, IDC_FILEDLG_PREVIEW)) {
                    UpdateWindow(preview);
                    g_previewShown = true;
                  }
                  PressKey(VK_ESCAPE);
                  break;
                case 3: ExitThroughTheFileMenu(); break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_title, "Open");
  EXPECT_TRUE(g_previewShown);
}

}  // namespace
