// Printing as a user meets it: a drawing with a by-hue gradient and a
// square after it, printed with colour separations to a file through the
// File menu, the Print dialog and the Print to File box on the headless
// screen; Ghostscript reads every plate, and the view shows the drawing's
// own colours once the job is done.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../render/object_fixture.h"
#include "../support/printjob.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "model/liststore.h"
#include "render/viewmapping.h"
#include "session_fixture.h"

namespace {

using namespace session;

constexpr int kPage = -13824;
// The square after the gradient: magenta and yellow inks, red on the screen.
constexpr Coord kSquareX0 = -11000, kSquareX1 = -9000, kSquareY0 = -4000, kSquareY1 = -2000;

void AddToTheCurrentLayer(Object& o) {
  const std::vector<uint16_t>& w = o.Words();
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = ListCurrentLayer;
  rq.data = w.data();
  rq.count = uint16_t(w.size());
  ASSERT_EQ(ListMgr(LM_APPEND, &rq), LS_OK);
}

std::vector<uint16_t> RedInks() {
  std::vector<uint16_t> a = SolidFill(RGB(255, 0, 0));
  const uint8_t value[6] = {200, 0, 0, 200, 200, 128};
  for (int i = 0; i < 6; ++i) SetAtomByte(a.data(), kColorValueByte + i, value[i]);
  return a;
}

void BuildTheDrawing() {
  std::vector<uint16_t> hue = BlendedFill(FK_GRADIENT, RGB(255, 0, 0), RGB(0, 0, 255));
  hue[kGradAngle] = 450;
  hue[kGradFlags] = FILL_BLEND_HUE;
  Object gradient;
  gradient.Subpath(-13000, -11000, -4000, -2000).Add(LineStyle(FK_NONE)).Add(hue).Rect(-13000, -4000, -11000, -2000);
  AddToTheCurrentLayer(gradient);
  Object square;
  square.Subpath(kSquareX0, kSquareX1, kSquareY0, kSquareY1)
      .Add(LineStyle(FK_NONE))
      .Add(RedInks())
      .Rect(kSquareX0, kSquareY0, kSquareX1, kSquareY1);
  AddToTheCurrentLayer(square);
}

void ClickTheControl(int id) {
  HWND control = GetDlgItem(GetActiveWindow(), id);
  if (!control) {
    ADD_FAILURE() << "no control " << id << " in the active window";
    return;
  }
  RECT r;
  GetWindowRect(control, &r);
  ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

std::string PrintFile() { return std::string(std::getenv("KWZ_WINDIR")) + "/session-plates.ps"; }

// The view's pixel at the square's middle once the job is done.
COLORREF g_squareOnScreen = CLR_INVALID;
std::string g_fileDialogTitle;

void PrintWithSeparations(int step) {
  switch (step) {
    case 0:
      BuildTheDrawing();
      RepaintAllViews();
      ChooseFromTheFileMenu('P');
      break;
    case 1:
      ClickTheControl(IDC_PRINT_SEPARATIONS);
      ClickTheControl(IDC_PRINT_TO_FILE);
      ClickTheControl(IDOK);
      break;
    case 2: TypeIntoTheFileDialog(PrintFile().c_str(), &g_fileDialogTitle); break;
    case 3: {
      short at[2];
      PageToDevicePoint(CurrentViewSlot, Coord((kSquareX0 + kSquareX1) / 2), Coord((kSquareY0 + kSquareY1) / 2), at);
      HDC dc = GetDC(ActiveViewWindow);
      g_squareOnScreen = GetPixel(dc, at[0], at[1]) & 0xFFFFFF;
      ReleaseDC(ActiveViewWindow, dc);
      ExitThroughTheFileMenu();
      break;
    }
    default: break;
  }
}

int Depth(const std::string& text) {
  std::istringstream words(text);
  std::string w;
  int depth = 0, least = 0;
  while (words >> w) {
    if (w == "gsave") ++depth;
    if (w == "grestore") least = std::min(least, --depth);
  }
  return least < 0 ? -1 : depth;
}

TEST_F(Session, APrintWithSeparationsKeepsEveryObjectOnItsPlates) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  WriteSettingsFile("");
  std::remove(PrintFile().c_str());
  g_squareOnScreen = CLR_INVALID;
  EXPECT_EQ(Run("", PrintWithSeparations), 0);
  EXPECT_TRUE(MessageBoxJournal().empty());
  // The screen shows the square's own colour, not a plate's grey.
  EXPECT_EQ(g_squareOnScreen, RGB(255, 0, 0));
  // Magenta and yellow plates; each page's gsaves have their grestores.
  const std::string text = printjob::ReadFile(PrintFile());
  ASSERT_FALSE(text.empty());
  size_t from = text.find("%%Page:");
  int pages = 0;
  while (from != std::string::npos) {
    size_t next = text.find("%%Page:", from + 1);
    EXPECT_EQ(Depth(text.substr(from, next == std::string::npos ? std::string::npos : next - from)), 0) << pages;
    ++pages;
    from = next;
  }
  EXPECT_EQ(pages, 2);
  printjob::GhostscriptRun run = printjob::RunGhostscript(PrintFile(), 72);
  EXPECT_EQ(run.messages, "");
  ASSERT_EQ(run.pages.size(), 2u);
  // The square after the gradient prints solid on both plates.
  for (const printjob::PpmImage& plate : run.pages)
    EXPECT_EQ(plate.At((-10000 - kPage) / 16, (12672 + kPage + 3000) / 16), 0x000000u);
}

}  // namespace
