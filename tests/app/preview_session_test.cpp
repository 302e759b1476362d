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
  ScratchDirectory scratch;
  const std::string documents = scratch.path;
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
                  // A step must give input: a wait that gets none ends
                  // the dialog as the headless screen's end of input.
                  UserTestMouseMove(1, 1);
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
