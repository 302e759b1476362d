// The Quick Vexo dialog as a user meets it: a rectangle drawn, the dialog
// opened from the Effects menu with Chrome selected, a heading chosen from
// the keyboard, Drop shadow applied by a double click and by Apply, help by
// the Help button, the icon bar's button pressed while the dialog is open,
// and Close.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "base/commandids.h"
#include "base/dlghelp.h"
#include "base/iconbarcalls.h"
#include "base/res/dialogs.h"
#include "base/standins.h"
#include "session_fixture.h"

namespace {

using namespace session;

// A snapshot of the dialog taken during a step. The expectations run after the session has ended
// and the window is gone, so whatever they need must be copied out here.
struct DialogState {
  std::string title;
  LRESULT selected = -1;
  bool applyEnabled = false;
  size_t whiteInside = 0, pixelsInside = 0;  // the preview inside its frames
};

// The step callbacks capture nothing, so they hand their findings to the test body through these
// globals.
HWND g_dialog;
DialogState g_opened, g_heading, g_effect;
std::vector<MessageBoxRecord> g_afterDoubleClick, g_afterApply;
Seen g_drawn, g_shadowed, g_shadowedTwice;
bool g_sameDialog = false, g_closed = false;
int g_dialogsOpen = 0;
uint32_t g_helpBefore = 0;
bool g_helpByButton = false;

DialogState LookAtDialog() {
  DialogState s;
  char title[32] = {};
  GetWindowText(QuickEffectsDialog, title, sizeof title);
  s.title = title;
  s.selected = SendDlgItemMessage(QuickEffectsDialog, IDC_QUICK_LIST, LB_GETCURSEL, 0, 0);
  s.applyEnabled = IsWindowEnabled(GetDlgItem(QuickEffectsDialog, IDC_QUICK_APPLY));
  HWND preview = GetDlgItem(QuickEffectsDialog, IDC_QUICK_PREVIEW);
  RECT r;
  GetClientRect(preview, &r);
  // Two pixels are cut from each side to leave out the frame, so a blank preview counts as
  // entirely white.
  InflateRect(&r, -2, -2);
  for (COLORREF c : WindowPixels(preview, r)) {
    ++s.pixelsInside;
    if (c == RGB(255, 255, 255)) ++s.whiteInside;
  }
  return s;
}

// Gives the middle of the selected list item in screen coordinates. The list must have a
// selection. The item rectangle is relative to the list's client area and follows its scrolling,
// so the point is computed afresh before each click and then converted.
POINT SelectedItemPoint() {
  HWND list = GetDlgItem(QuickEffectsDialog, IDC_QUICK_LIST);
  LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
  RECT r{};
  SendMessage(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &p);
  return p;
}

POINT ControlPoint(int id) {
  RECT r;
  // GetWindowRect already answers in screen coordinates, so no conversion is needed here.
  GetWindowRect(GetDlgItem(QuickEffectsDialog, id), &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Returning TRUE keeps EnumWindows going to the last window, so a second copy of the dialog would
// be counted as well. The caller zeroes the counter first.
BOOL CALLBACK CountQuickDialogs(HWND window, LPARAM) {
  char title[32] = {};
  GetWindowText(window, title, sizeof title);
  if (std::string(title) == "Quick Vexo" && IsWindowVisible(window)) ++g_dialogsOpen;
  return TRUE;
}

// Input sent in one step is handled before the next step runs, so each result is looked at one
// step after the click or key that caused it. Moving a look into the same step as its input would
// record the old state.
TEST_F(Session, QuickVexoDialogListsEffectsPreviewsThemAndAppliesTheSelectedOne) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(100, 100, 300, 200); break;
                case 2:
                  g_drawn = Look();
                  ChooseMenuCommand(CMD_QUICK_EFFECTS);
                  break;
                case 3:
                  g_dialog = QuickEffectsDialog;
                  // Without the dialog the remaining steps have nothing to act on, so the session
                  // ends here and the null g_dialog fails the first assertion after the run.
                  if (!g_dialog) return ExitWithoutSaving();
                  g_opened = LookAtDialog();
                  // From Chrome down to the "Shadows" heading.
                  ClickAt(SelectedItemPoint());
                  // Chrome is item 1, and 15 presses lead to item 16, the heading.
                  for (int i = 1; i < 16; ++i) PressKey(VK_DOWN);
                  break;
                case 4:
                  g_heading = LookAtDialog();
                  PressKey(VK_DOWN);  // "  Drop shadow"
                  break;
                case 5:
                  g_effect = LookAtDialog();
                  // The journal is emptied before each action, so the boxes read in the next step
                  // belong to that action alone.
                  MessageBoxJournalClear();
                  DoubleClickAt(SelectedItemPoint());
                  break;
                case 6:
                  g_afterDoubleClick = MessageBoxJournal();
                  g_shadowed = Look();
                  MessageBoxJournalClear();
                  ClickAt(ControlPoint(IDC_QUICK_APPLY));
                  break;
                case 7:
                  g_afterApply = MessageBoxJournal();
                  g_shadowedTwice = Look();
                  // The counter is compared with its value just before the click, so help requests
                  // made earlier don't matter.
                  g_helpBefore = HelpRequestCount;
                  ClickAt(ControlPoint(IDC_QUICK_HELP));
                  break;
                case 8:
                  g_helpByButton = HelpRequestCount == g_helpBefore + 1 && LastHelpRequest.context == 477 &&
                                   LastHelpRequest.kind == kHelpContext;
                  PressKey(VK_RETURN);  // the headless screen's note that there is no help viewer
                  break;
                case 9: ClickBarButton(CommandIconBar, CMD_QUICK_EFFECTS); break;
                case 10:
                  // Pressing the bar button while the dialog is open must keep the existing
                  // window. The handle has to be unchanged and still valid, and the count below
                  // rules out a second dialog beside it.
                  g_sameDialog = QuickEffectsDialog == g_dialog && IsWindow(g_dialog);
                  g_dialogsOpen = 0;
                  EnumWindows(CountQuickDialogs, 0);
                  ClickAt(ControlPoint(IDCANCEL));
                  break;
                case 11:
                  // Closing must both clear the program's handle and destroy the window; checking
                  // only one would miss a stale handle or a window left behind.
                  g_closed = !QuickEffectsDialog && !IsWindow(g_dialog);
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  ASSERT_TRUE(g_dialog);
  EXPECT_EQ(g_opened.title, "Quick Vexo");
  EXPECT_EQ(g_opened.selected, 1);
  EXPECT_TRUE(g_opened.applyEnabled);
  // White pixels are a subset of those counted, so the unsigned subtraction can't wrap.
  EXPECT_GT(g_opened.pixelsInside - g_opened.whiteInside, 500u) << "Chrome's picture shows";

  EXPECT_EQ(g_heading.selected, 16);
  // A heading can be selected but is no effect, so Apply has to be disabled on it.
  EXPECT_FALSE(g_heading.applyEnabled);
  // Guards the next check, which would also hold with 0 equal to 0 if no pixels had been read.
  EXPECT_GT(g_heading.pixelsInside, 0u);
  EXPECT_EQ(g_heading.whiteInside, g_heading.pixelsInside) << "a heading shows the blank white frame";

  EXPECT_EQ(g_effect.selected, 17);
  EXPECT_TRUE(g_effect.applyEnabled);
  EXPECT_LT(g_effect.whiteInside, g_effect.pixelsInside);

  // The double click puts a shadow under the rectangle, both in one group;
  // Apply does the same again to the group that is selected.
  ASSERT_EQ(ObjectsOfType(g_drawn, AT_INST), 1);
  EXPECT_TRUE(g_afterDoubleClick.empty());
  ASSERT_EQ(ObjectsOfType(g_shadowed, AT_INST), 2);
  const std::vector<std::vector<uint16_t>>& pair = g_shadowed.objects.begin()->second;
  // A group id of 0 must be ruled out first, or two ungrouped objects would pass the equality test
  // below.
  EXPECT_NE(AtomShort(pair[0].data(), kInstGroupId), 0);
  EXPECT_EQ(AtomShort(pair[0].data(), kInstGroupId), AtomShort(pair[1].data(), kInstGroupId));
  EXPECT_NE(g_shadowed.pixels, g_drawn.pixels) << "the shadow shows";
  EXPECT_TRUE(g_afterApply.empty());
  // The rectangle and its shadow were still selected as a group, so applying again doubles them:
  // 1, then 2, then 4 objects.
  EXPECT_EQ(ObjectsOfType(g_shadowedTwice, AT_INST), 4);

  EXPECT_TRUE(g_helpByButton);
  EXPECT_TRUE(g_sameDialog);
  EXPECT_EQ(g_dialogsOpen, 1);
  EXPECT_TRUE(g_closed);
}

Seen g_typed, g_fitted;
std::vector<MessageBoxRecord> g_fitBoxes;

// Fit inside circle on typed text: the recipe draws its two guide arcs with
// the Arc tool, fits the characters between them and leaves them grouped,
// the arcs gone.
TEST_F(Session, FitInsideCircleDrawsItsArcsWithTheArcToolAndFitsTheText) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolText)); break;
                case 1:
                  ClickInView(100, 100);
                  // Four letters are typed, and the count of four paths at the end depends on
                  // that.
                  TypeKeys("Vexo");
                  break;
                case 2: ClickAt(ToolButtonPoint(kToolSelection)); break;
                case 3:
                  // Taken before the effect is applied, to prove that the session really began
                  // with one text object.
                  g_typed = Look();
                  ChooseMenuCommand(CMD_QUICK_EFFECTS);
                  break;
                case 4:
                  if (!QuickEffectsDialog) return ExitWithoutSaving();
                  ClickAt(SelectedItemPoint());
                  // The dialog opens on item 1, so 12 presses reach item 13. Adding or moving list
                  // entries above it means changing this count.
                  for (int i = 1; i < 13; ++i) PressKey(VK_DOWN);  // "  Fit inside circle"
                  break;
                case 5:
                  MessageBoxJournalClear();
                  ClickAt(ControlPoint(IDC_QUICK_APPLY));
                  break;
                case 6:
                  g_fitBoxes = MessageBoxJournal();
                  g_fitted = Look();
                  ClickAt(ControlPoint(IDCANCEL));
                  break;
                case 7: ExitWithoutSaving(); break;
                default: break;
              }
            }),
            0);
  ASSERT_EQ(ObjectsOfType(g_typed, AT_INSTTEXT), 1);
  // Any box the recipe raised is reported with its caption and text, so a failure shows what the
  // program said instead of just a count.
  for (const MessageBoxRecord& box : g_fitBoxes) ADD_FAILURE() << box.caption << ": " << box.text;
  // The text object is gone because its characters have become separate paths.
  EXPECT_EQ(ObjectsOfType(g_fitted, AT_INSTTEXT), 0);
  // An arc left behind would raise this count above four.
  ASSERT_EQ(ObjectsOfType(g_fitted, AT_INST), 4) << "one path per character, no arc left";
  const std::vector<std::vector<uint16_t>>& characters = g_fitted.objects.begin()->second;
  // Each character is compared with the first, so together they must form a single group; the
  // check after the loop makes sure that the shared id isn't 0.
  for (const std::vector<uint16_t>& c : characters)
    EXPECT_EQ(AtomShort(c.data(), kInstGroupId), AtomShort(characters[0].data(), kInstGroupId));
  EXPECT_NE(AtomShort(characters[0].data(), kInstGroupId), 0);
}

}  // namespace
