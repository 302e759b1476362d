// The program as a user meets it, started on the headless screen and driven
// by scripted mouse and key input while its message loop waits: the Pen
// tool picked in the toolbox by a click on its button, a closed curve drawn
// in the document window, the drawing kept and the program started again
// with it.
#include <gtest/gtest.h>
#include <win16/win16.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/document/document.h"
#include "base/dlghelp.h"
#include "base/iconbarcalls.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "session_fixture.h"

namespace {

using namespace session;

TEST_F(Session, ThePenIsPickedInTheToolbox) {
  WriteSettingsFile("");
  static int16_t toolAfterClick = -1;
  EXPECT_EQ(Run("", [](int step) {
              if (step == 0) ClickAt(ToolButtonPoint(kToolPen));
              if (step == 1) {
                toolAfterClick = CurrentToolId;
                ExitThroughTheFileMenu();
              }
            }),
            0);
  EXPECT_EQ(toolAfterClick, kToolPen);
}

constexpr const char* kTypedName = "penpath";
constexpr const char* kSavedFile = "penpath.KWZ";

Seen g_drawn, g_opened;
std::string g_saveTitle, g_openTitle;

TEST_F(Session, AClosedCurveDrawnWithThePenIsKeptAcrossARestart) {
  ScratchDirectory scratch;
  const std::string documents = scratch.path;
  WriteSessionSettings(documents);

  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolPen)); break;
                case 1: DrawClosedPenPath(0); break;
                case 2:
                  g_drawn = Look();
                  ChooseFromTheFileMenu(kMnemonicSaveAs);
                  break;
                case 3: TypeIntoTheFileDialog(kTypedName, &g_saveTitle); break;
                case 4: ExitThroughTheFileMenu(); break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_saveTitle, "Save As");
  ASSERT_TRUE(std::filesystem::exists(documents + "/" + kSavedFile));
  ASSERT_EQ(g_drawn.objects.size(), 1u);
  const std::vector<std::vector<uint16_t>>& layer = g_drawn.objects.begin()->second;
  ASSERT_EQ(layer.size(), 1u);
  // A path whose subpath starts with a move-to (it is closed) and holds
  // three curves.
  const uint16_t* path = layer[0].data();
  const uint16_t* subpath = path + kInstHeaderWords;
  int curves = 0;
  bool closed = false;
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < subpath + AtomLength(subpath); a += AtomLength(a)) {
    if (AtomLength(a) == 0) break;
    if (AtomTypeByte(a) == AT_MOVE_TO) closed = true;
    if (AtomTypeByte(a) == AT_CURVE_TO) ++curves;
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(curves, 3);

  // Started again, the drawing opened through File Open shows as it was.
  WriteSessionSettings(documents);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseFromTheFileMenu(kMnemonicOpen); break;
                case 1: TypeIntoTheFileDialog(kSavedFile, &g_openTitle); break;
                case 2:
                  g_opened = Look();
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_openTitle, "Open");
  EXPECT_EQ(g_opened.objects, g_drawn.objects);
  EXPECT_EQ(g_opened.pixels.size(), g_drawn.pixels.size());
  EXPECT_TRUE(g_opened.pixels == g_drawn.pixels);
}

// A new drawing's window shows the page: its outline is painted along the
// page's left edge, halfway down (the top may lie above the window, under
// the bars), under the drawing.
TEST_F(Session, ANewDrawingShowsItsPage) {
  WriteSettingsFile("");
  static COLORREF corner = CLR_INVALID;
  EXPECT_EQ(Run("", [](int step) {
              if (step != 0) return;
              short at[2];
              PageToDevicePoint(CurrentViewSlot, Coord(-13824), Coord(CurrentPrintSettings.pageHeight / 2 - 13824), at);
              HDC dc = GetDC(ActiveViewWindow);
              corner = GetPixel(dc, at[0], at[1]);
              ReleaseDC(ActiveViewWindow, dc);
              ExitThroughTheFileMenu();
            }),
            0);
  EXPECT_EQ(corner, RGB(255, 0, 0));
}

}  // namespace
