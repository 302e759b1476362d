// File > Export of a bitmap as a user meets it: a rectangle drawn with the
// Rectangle tool, the Export dialog's BMP entry, its Options... button and
// the Bitmap Options dialog ("16 color", 75 DPI), then the file name typed.
// ImageMagick reads the file written at the drawing's size at 75 dpi.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "app/document/filedialogs.h"
#include "base/commandids.h"
#include "base/res/dialogs.h"
#include "exchange/renderexport.h"
#include "model/select.h"
#include "session_fixture.h"

namespace {

using namespace session;

std::string g_path, g_exportTitle, g_optionsTitle;
int g_expectedWidth = 0, g_expectedHeight = 0;
int16_t g_storedType = -1;
size_t g_messages = 0;

// Clicks the centre of a control of the active dialog.
void ClickControl(int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(GetActiveWindow(), id), &r);
  ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The drawing's size in pixels at 75 dpi, from its bounds with line widths.
void ExpectedSize() {
  SelectionBounds bounds{};
  bounds.options = BO_ALL | BO_LINE_WIDTHS;
  SelectionQuery q{};
  q.data = &bounds;
  SelectObjects(SK_BOUNDS, &q);
  const double scale = 75.0 / 1152.0;
  g_expectedWidth = int((bounds.all[kSelXMax] - bounds.all[kSelXMin] + 1) * scale + 0.5);
  g_expectedHeight = int((bounds.all[kSelYMax] - bounds.all[kSelYMin] + 1) * scale + 0.5);
}

void ExportScript(int step) {
  switch (step) {
    case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
    case 1: DragInView(60, 60, 200, 160); break;
    case 2:
      ExpectedSize();
      ChooseMenuCommand(CMD_EXPORT);
      break;
    case 3: {
      // Entry 2 of the export list is type 3, BMP.
      HWND dialog = GetActiveWindow();
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, 2, 0);
      SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(0, CBN_SELCHANGE));
      ClickControl(IDC_FILEDLG_OPTIONS);
      break;
    }
    case 4:
      g_optionsTitle = ActiveWindowTitle();
      ClickControl(IDC_BITOPT_COLOURS16);
      break;
    case 5: ClickControl(IDC_BITOPT_DPI75); break;
    case 6:
      ClickControl(IDOK);
      break;
    case 7:
      g_storedType = ExportOptions.colourType;
      TypeIntoTheFileDialog(g_path.c_str(), &g_exportTitle);
      break;
    case 8:
      g_messages = MessageBoxJournal().size();
      ExitWithoutSaving();
      break;
    default: break;
  }
}

TEST_F(Session, FileExportWritesTheDrawingAsABitmapFile) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  g_path = scratch.path + "/RECT.BMP";
  MessageBoxJournalClear();
  EXPECT_EQ(Run("", ExportScript), 0);
  EXPECT_EQ(g_optionsTitle, "Bitmap Options");
  EXPECT_EQ(g_exportTitle, "Export");
  EXPECT_EQ(g_storedType, 10);
  EXPECT_EQ(g_messages, 0u);
  std::ifstream in(g_path, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(file.size(), 54u);
  EXPECT_EQ(file.compare(0, 2, "BM"), 0);
  EXPECT_EQ(uint8_t(file[28]), 4);  // 16 colours: 4 bits per pixel
  ASSERT_GT(g_expectedWidth, 0);
  if (std::system("command -v identify >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick missing";
  const std::string out = scratch.path + "/size.txt";
  ASSERT_EQ(std::system(("identify -format '%w %h' '" + g_path + "' > '" + out + "'").c_str()), 0);
  std::ifstream sizeFile(out);
  std::string size((std::istreambuf_iterator<char>(sizeFile)), std::istreambuf_iterator<char>());
  EXPECT_EQ(size, std::to_string(g_expectedWidth) + " " + std::to_string(g_expectedHeight));
}

}  // namespace
