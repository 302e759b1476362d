// The Zoom Tool dialog run modally on the headless screen: the zoom chosen
// with the radio buttons, "Show page (p)", Cancel (also after a redraw that
// was cut short), the quick-zoom presets stepped with their spin controls
// and stored only on OK, and help.
#include <functional>
#include <string>
#include <vector>

#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "render/ui/zoomdlg.h"
#include "tests/support/dialog_script.h"
#include "tests/render/view_fixture.h"

namespace {

// A click on the spin control's up or down arrow; other codes (which this
// spin control never sends) are sent as a spin control would send them.
DialogStep Spin(int id, int code) {
  // The step runs later, while the dialog is open, so id and code are captured by value; Spin's
  // own parameters are gone by then.
  return [id, code](HWND dlg) {
    HWND spin = GetDlgItem(dlg, id);
    if (code != SB_LINEUP && code != SB_LINEDOWN) {
      // The scroll code travels in wParam and the control's handle in the high word of lParam,
      // which tells the two spin controls apart.
      SendMessage(dlg, WM_VSCROLL, static_cast<WPARAM>(code), MAKELPARAM(0, spin.value));
      return;
    }
    RECT r;
    GetWindowRect(spin, &r);
    int h = r.bottom - r.top;
    // The click lands in the middle of the width and a quarter of the height in from the top or
    // bottom edge. With top 100 and bottom 120, up is clicked at y 105 and down at 114; the bottom
    // edge lies just outside the window, hence the - 1.
    UserTestMouseMove((r.left + r.right) / 2, code == SB_LINEUP ? r.top + h / 4 : r.bottom - 1 - h / 4);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    UserTestMouseButton(VK_LBUTTON, FALSE);
  };
}


class ZoomDialogTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    KernelTestSetClock(100000);
    UserTestReset();
    spinLibrary_ = LoadLibrary("MUSCROLL.DLL");
    // LoadLibrary of 16-bit Windows reports failure as a value below 32, not as null.
    ASSERT_GE(spinLibrary_.value, 32);
    // The presets are indexes of zoom levels, [0] for zooming in and [1] for zooming out: 7 is
    // shown as 400% and 1 as 50%. They are globals that OK overwrites, so each test starts by
    // setting them.
    QuickZoom[0] = 7;
    QuickZoom[1] = 1;
    HelpRequestCount = 0;
    LastHelpRequest = HelpRequest{0, 0};
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    FreeLibrary(spinLibrary_);
    KernelTestRealClock();
    ViewTest::TearDown();
  }
  HINSTANCE spinLibrary_;
  // Runs the dialog with the script; returns what DialogBox returned.
  int Run(std::vector<DialogStep> steps) {
    // Several tests call Run repeatedly, so this registration has to bear being done again.
    RegisterProgramDialogs();
    // DialogBox returns when the dialog has ended: 1 after OK, 0 after Cancel. The button chosen
    // is read separately, from ZoomDialogResult.
    return RunScripted(std::move(steps),
                       [] { return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_ZOOM_TOOL), HWND(), ZOOMDLG); });
  }
};

TEST_F(ZoomDialogTest, OpensWithTheViewsZoomAndThePresetsShown) {
  struct Case {
    short zoom;
    int16_t up, down;
    // The button's id is 100 plus the zoom index, so zoom 3 checks 103.
    int checked;
    const char* upText;
    const char* downText;
  };
  const Case cases[] = {
      {3, 7, 1, 103, "400%", "50%"},
      {0, 10, 0, 100, "1600%", "25%"},
      {10, 4, 2, 110, "150%", "75%"},
  };
  for (const Case& c : cases) {
    ViewSlots[0].zoomIndex = c.zoom;
    QuickZoom[0] = c.up;
    QuickZoom[1] = c.down;
    std::vector<int> checked;
    std::string up, down, caption;
    EXPECT_EQ(Run({[&](HWND dlg) {
                     // The whole range of ids is scanned, so a second checked button, or none at
                     // all, makes the comparison of the vectors fail.
                     for (int id = 100; id <= 111; ++id)
                       if (IsDlgButtonChecked(dlg, id)) checked.push_back(id);
                     up = DialogItemText(dlg, IDC_ZOOM_UP_TEXT);
                     down = DialogItemText(dlg, IDC_ZOOM_DOWN_TEXT);
                     char text[32];
                     GetWindowText(dlg, text, sizeof text);
                     caption = text;
                   },
                   Click(IDCANCEL)}),
              0);
    EXPECT_EQ(checked, std::vector<int>{c.checked}) << c.zoom;
    EXPECT_EQ(up, c.upText);
    EXPECT_EQ(down, c.downText);
    EXPECT_EQ(caption, "Zoom Tool");
    EXPECT_EQ(ZoomDialogResult, 0);
  }
}

TEST_F(ZoomDialogTest, TheChosenButtonIsTheResult) {
  struct Case {
    std::vector<int> clicks;
    int result;
  };
  const Case cases[] = {
      {{}, 103},                 // OK at once: the view's own zoom
      {{107}, 107},              // 400 %
      {{100}, 100},              // 25 %
      {{110}, 110},              // 1600 %
      {{111}, 111},              // show page
      {{111, 105}, 105},         // a zoom after "Show page" clears it
      {{105, 111}, 111},
      {{104, 111, 111}, 111},
  };
  for (const Case& c : cases) {
    std::vector<DialogStep> steps;
    for (int id : c.clicks) steps.push_back(Click(id));
    std::vector<int> checked;
    // The buttons are read after the clicks but before OK, because the dialog's controls are gone
    // once it has closed.
    steps.push_back([&](HWND dlg) {
      for (int id = 100; id <= 111; ++id)
        if (IsDlgButtonChecked(dlg, id)) checked.push_back(id);
    });
    steps.push_back(Click(IDOK));
    EXPECT_EQ(Run(steps), 1);
    EXPECT_EQ(ZoomDialogResult, c.result) << ::testing::PrintToString(c.clicks);
    EXPECT_EQ(checked, std::vector<int>{c.result}) << "one button of the twelve is checked";
  }
}

// A plain Cancel leaves 0 in ZoomDialogResult. With the user abort set it leaves 100 + zoomIndex,
// here 105, although 108 was clicked.
TEST_F(ZoomDialogTest, CancelAnswersTheCurrentZoomOnlyAfterAnInterruptedRedraw) {
  ViewSlots[0].zoomIndex = 5;
  EXPECT_EQ(Run({Click(108), Click(IDCANCEL)}), 0);
  EXPECT_EQ(ZoomDialogResult, 0);

  SetUserAbort();
  EXPECT_EQ(Run({Click(108), Click(IDCANCEL)}), 0);
  EXPECT_EQ(ZoomDialogResult, 105) << "the button of the zoom the view had, not the one clicked";

  // Esc is Cancel too.
  EXPECT_EQ(Run({[](HWND) {
    UserTestKey(VK_ESCAPE, TRUE);
    UserTestKey(VK_ESCAPE, FALSE);
  }}),
            0);
  // Nothing here clears the abort between the runs, so Esc gives 105 just as the Cancel button
  // did. ViewTest's SetUp clears it for the next test.
  EXPECT_EQ(ZoomDialogResult, 105);
}

TEST_F(ZoomDialogTest, SpinControlsStepThePresetsWithinTheZoomLevels) {
  QuickZoom[0] = 8;
  QuickZoom[1] = 1;
  std::vector<std::string> texts;
  // One line of text is noted after each spin step, so the expected list below reads as a trace of
  // both presets.
  auto note = [&](HWND dlg) {
    texts.push_back(DialogItemText(dlg, IDC_ZOOM_UP_TEXT) + " " + DialogItemText(dlg, IDC_ZOOM_DOWN_TEXT));
  };
  EXPECT_EQ(Run({Spin(IDC_ZOOM_UP_SPIN, SB_LINEUP), note, Spin(IDC_ZOOM_UP_SPIN, SB_LINEUP), note,
                 Spin(IDC_ZOOM_UP_SPIN, SB_LINEUP), note,  // stays at 1600 %
                 Spin(IDC_ZOOM_DOWN_SPIN, SB_LINEDOWN), note, Spin(IDC_ZOOM_DOWN_SPIN, SB_LINEDOWN), note,
                 Spin(IDC_ZOOM_DOWN_SPIN, SB_PAGEUP), note,  // only the line codes step
                 Spin(IDC_ZOOM_UP_SPIN, SB_LINEDOWN), note, Click(IDOK)}),
            1);
  // The up preset goes 8, 9, 10, stays at 10, and ends at 9 after the last step down. The down
  // preset goes 1, 0 and stays at 0; the page code changes nothing.
  const std::vector<std::string> expected = {"800% 50%",  "1600% 50%", "1600% 50%", "1600% 25%",
                                             "1600% 25%", "1600% 25%", "800% 25%"};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(QuickZoom[0], 9);
  EXPECT_EQ(QuickZoom[1], 0);
  // The spin controls leave the radio buttons alone: the view's zoom 3 still gives 103.
  EXPECT_EQ(ZoomDialogResult, 103);
}

TEST_F(ZoomDialogTest, CancelKeepsThePresets) {
  EXPECT_EQ(Run({Spin(IDC_ZOOM_UP_SPIN, SB_LINEUP), Spin(IDC_ZOOM_DOWN_SPIN, SB_LINEDOWN), Click(IDCANCEL)}), 0);
  // Inside the dialog the presets had moved to 8 and 0, so finding 7 and 1 here shows that the
  // steps work on a copy until OK.
  EXPECT_EQ(QuickZoom[0], 7);
  EXPECT_EQ(QuickZoom[1], 1);
  // The next run starts again from the stored presets.
  std::string up;
  EXPECT_EQ(Run({[&](HWND dlg) { up = DialogItemText(dlg, IDC_ZOOM_UP_TEXT); }, Click(IDOK)}), 1);
  EXPECT_EQ(up, "400%");
  EXPECT_EQ(QuickZoom[0], 7);
}

TEST_F(ZoomDialogTest, HelpButtonAndF1AskForTheDialogsTopic) {
  // There is no help file here: each request is answered by WinHelp's box.
  MessageBoxScriptAnswers({IDOK, IDOK});
  EXPECT_EQ(Run({Click(IDC_DIALOG_HELP), [](HWND dlg) { SendMessage(dlg, WM_KEYDOWN, VK_F1, 0); }, Click(IDCANCEL)}),
            0);
  // The count shows that button and key each made a request; the kind and topic are checked for
  // the later one, F1.
  EXPECT_EQ(HelpRequestCount, 2u);
  EXPECT_EQ(LastHelpRequest.kind, kHelpContext);
  EXPECT_EQ(LastHelpRequest.context, 1205);
}

TEST_F(ZoomDialogTest, RunZoomDialogAnswersTheResultAndIsCentredOnTheScreen) {
  RECT placed{};
  // RunZoomDialog returns the button's id itself, not the 1 that DialogBox gives for OK. The
  // rectangle is taken in the first step, while the window exists.
  EXPECT_EQ(RunScripted({[&](HWND dlg) { GetWindowRect(dlg, &placed); }, Click(109), Click(IDOK)},
                        [] { return RunZoomDialog(HWND()); }),
            109);
  RECT screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  int w = placed.right - placed.left, h = placed.bottom - placed.top;
  ASSERT_GT(w, 0);
  EXPECT_EQ(placed.left, (screen.right - w) / 2);
  // Vertically a third of the spare height goes above the dialog, not half: 180 high on a 480 high
  // screen gives top 100.
  EXPECT_EQ(placed.top, (screen.bottom - h) / 3);
}

}  // namespace
