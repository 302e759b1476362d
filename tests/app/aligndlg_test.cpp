// The Align dialog run modally on the headless screen: it opens on the
// drawing's choices, the buttons change them at once, Cancel keeps them.
#include "app/dialogs/aligndlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/res/dialogs.h"
#include "tests/support/dialog_script.h"
#include "base/settings.h"
#include "tools/align.h"

namespace {

using Step = DialogStep;

// Runs the Align dialog by scripted steps and checks the global words it keeps its choices in. The
// dialog writes them as buttons are clicked, so the fixture sets the settings back before and
// after a test. A click is made of two halves, first moving the mark within the radio group and
// then sending the notification, because a sent WM_COMMAND does not move the mark by itself.
Step Click(int first, int last, int id) {
  return [=](HWND dlg) {
    CheckRadioButton(dlg, first, last, id);
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
  };
}

class AlignDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSettingsGlobals(false);
    UserTestReset();
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    InitSettingsGlobals(false);
  }
  int Run(std::vector<Step> steps) {
    return RunScripted(std::move(steps), [] { return RunAlignDialog(HWND()); });
  }
};

TEST_F(AlignDialogTest, OpensOnTheChoicesAndCancelKeepsTheNewOnes) {
  AlignDialogWord = 1;
  AlignDialog[kAlignHorizontalWord] = IDC_ALIGN_RIGHT;
  std::vector<int> checked;
  auto read = [&](HWND dlg) {
    for (int id : {IDC_ALIGN_EACH_OTHER, IDC_ALIGN_MARGINS, IDC_ALIGN_GRID, IDC_ALIGN_RIGHT, IDC_ALIGN_VNONE,
                   IDC_ALIGN_LEFT})
      checked.push_back(IsDlgButtonChecked(dlg, id) ? 1 : 0);
  };
  int r = Run({read, Click(IDC_ALIGN_EACH_OTHER, IDC_ALIGN_MARGINS, IDC_ALIGN_MARGINS),
               Click(IDC_ALIGN_LEFT, IDC_ALIGN_HNONE, IDC_ALIGN_HCENTRE),
               Click(IDC_ALIGN_TOP, IDC_ALIGN_VNONE, IDC_ALIGN_BOTTOM),
               [](HWND dlg) { SendMessage(dlg, WM_COMMAND, IDCANCEL, 0); }});
  // Cancel answers 0 but takes nothing back: the clicks before it had already written the words.
  EXPECT_EQ(r, 0);
  EXPECT_EQ(checked, (std::vector<int>{0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(AlignDialog[kAlignMarginsWord], 1);
  // Choosing the margins clears the word that had the grid button checked on opening.
  EXPECT_EQ(AlignDialogWord, 0);
  EXPECT_EQ(AlignDialog[kAlignHorizontalWord], IDC_ALIGN_HCENTRE);
  EXPECT_EQ(AlignDialog[kAlignVerticalWord], IDC_ALIGN_BOTTOM);
}

}  // namespace
