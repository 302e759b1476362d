// The Rectangle Tool and Freehand Tool dialogs run modally on the headless
// screen with a scripted user.
#include <functional>
#include <string>
#include <vector>

#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "tests/render/view_fixture.h"
#include "tools/box.h"
#include "tools/autotracedlg.h"
#include "tools/freehand.h"

namespace {

using Step = std::function<void(HWND dlg)>;
// The script of the running dialog and the index of its next step. Both are globals because the
// idle hook is a plain function that carries no context; Run sets them before each dialog.
std::vector<Step> g_steps;
size_t g_next = 0;

// One scripted step each time the modal loop waits for input.
void NextStep() {
  HWND dlg = GetActiveWindow();
  if (!dlg || g_next >= g_steps.size()) return;
  // The index moves on before the step is called, so a step that makes the loop wait again would
  // run its successor, not itself.
  g_steps[g_next++](dlg);
  // An empty message gives the loop something to fetch, so it comes back to waiting and calls the
  // hook again even after a step that posted nothing, such as Type.
  PostMessage(dlg, WM_NULL, 0, 0);
}

// Posted, not sent: the step returns first and the dialog handles the command from its own message
// loop.
Step Command(int id) {
  return [id](HWND dlg) { PostMessage(dlg, WM_COMMAND, WPARAM(id), 0); };
}
// The lambda keeps the pointer, not a copy, so the text has to outlive the run; string literals
// do.
Step Type(int id, const char* text) {
  return [id, text](HWND dlg) { SetDlgItemText(dlg, id, text); };
}
// Sends what a scroll bar sends its parent: the code in wParam, the thumb position in the low word
// of lParam and the bar's handle in the high word. The thumb matters only for the two SB_THUMB
// codes.
Step Scroll(int bar, int code, int thumb = 0) {
  return [bar, code, thumb](HWND dlg) {
    SendMessage(dlg, WM_HSCROLL, WPARAM(code), MAKELPARAM(thumb, GetDlgItem(dlg, bar).value));
  };
}

class ToolDialogTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    UserTestReset();
    SetMeasurementUnits(MU_INCHES);
    SetRectangleCornerRadius(0);
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    SetRectangleCornerRadius(0);
    ViewTest::TearDown();
  }
  // Runs one dialog under its script and returns its result, 1 after OK and 0 after Cancel in
  // these tests. A script has to end with a step that closes the dialog, because NextStep does
  // nothing once the steps are used up.
  int Run(UINT id, DLGPROC proc, std::vector<Step> steps) {
    g_steps = std::move(steps);
    g_next = 0;
    UserTestSetIdleHook(NextStep);
    RegisterProgramDialogs();
    int r = DialogBox(AppInstance, MAKEINTRESOURCE(id), HWND(), proc);
    UserTestSetIdleHook(nullptr);
    // Steps left over would mean that their checks were skipped without a failure.
    EXPECT_EQ(g_next, g_steps.size()) << "the dialog ended before its script did";
    return r;
  }
};

TEST_F(ToolDialogTest, RectangleRadiusRefusesNonNumbersAndStoresTheMagnitude) {
  struct Case {
    const char* typed;
    Coord stored;
  };
  // An inch is 1152 units, so -0.5 gives 0.5 * 1152 = 576 and 0.25 gives 288.
  const Case cases[] = {{"-0.5", 576}, {"0.25", 288}, {"1", 1152}};
  for (const Case& c : cases) {
    // 100 is none of the expected values, so a dialog that stored nothing would fail.
    SetRectangleCornerRadius(100);
    bool openAfterBad = false, focused = false;
    DWORD selection = 0;
    int r = Run(IDD_RECTANGLE_TOOL, RECTDLG,
                {Type(IDC_RECT_RADIUS, "abc"), Command(IDOK),
                 [&](HWND dlg) {
                   openAfterBad = IsWindow(dlg);
                   focused = GetFocus() == GetDlgItem(dlg, IDC_RECT_RADIUS);
                   selection = DWORD(SendDlgItemMessage(dlg, IDC_RECT_RADIUS, EM_GETSEL, 0, 0));
                 },
                 Type(IDC_RECT_RADIUS, c.typed), Command(IDOK)});
    EXPECT_EQ(r, 1) << c.typed;
    EXPECT_TRUE(openAfterBad);
    EXPECT_TRUE(focused);
    // EM_GETSEL returns the start in the low word and the end in the high word; for "abc" they are
    // 0 and 3.
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 3) << "the whole bad text selected";
    EXPECT_EQ(RectangleCornerRadius, c.stored) << c.typed;
  }
}

TEST_F(ToolDialogTest, RectangleRadiusShownInTheUnitAndKeptOnCancel) {
  SetRectangleCornerRadius(288);
  std::string field, unit;
  EXPECT_EQ(Run(IDD_RECTANGLE_TOOL, RECTDLG,
                {[&](HWND dlg) {
                   char text[32];
                   GetDlgItemText(dlg, IDC_RECT_RADIUS, text, sizeof text);
                   field = text;
                   GetDlgItemText(dlg, IDC_RECT_UNIT, text, sizeof text);
                   unit = text;
                 },
                 Type(IDC_RECT_RADIUS, "3"), Command(IDCANCEL)}),
            0);
  // Searched for, not compared whole, so the number of decimals shown does not matter.
  EXPECT_NE(field.find("0.25"), std::string::npos) << field;
  EXPECT_EQ(unit, "in.");
  // Had Cancel stored the typed 3, this would be 3 * 1152 = 3456.
  EXPECT_EQ(RectangleCornerRadius, 288);
  // OK without a change stores the same radius.
  EXPECT_EQ(Run(IDD_RECTANGLE_TOOL, RECTDLG, {Command(IDOK)}), 1);
  EXPECT_EQ(RectangleCornerRadius, 288);
}

TEST_F(ToolDialogTest, FreehandSettingsStepWithinOneToTenAndAreStoredOnOk) {
  FreehandTracePoints = 5;
  FreehandTraceCorners = 5;
  std::string pointsText;
  // Points go from 5 to the end at 10 and one line back to 9. Corners are dragged to 2, paged to
  // 1, and stay at 1 on the second page up.
  EXPECT_EQ(Run(IDD_FREEHAND_TOOL, FREEHANDDLG,
                {Scroll(IDC_FREEHAND_POINTS_BAR, SB_BOTTOM), Scroll(IDC_FREEHAND_POINTS_BAR, SB_LINEUP),
                 Scroll(IDC_FREEHAND_CORNERS_BAR, SB_THUMBTRACK, 2), Scroll(IDC_FREEHAND_CORNERS_BAR, SB_PAGEUP),
                 Scroll(IDC_FREEHAND_CORNERS_BAR, SB_PAGEUP),
                 [&](HWND dlg) {
                   char text[8];
                   GetDlgItemText(dlg, IDC_FREEHAND_POINTS_TEXT, text, sizeof text);
                   pointsText = text;
                 },
                 Command(IDOK)}),
            1);
  EXPECT_EQ(pointsText, "9");
  EXPECT_EQ(FreehandTracePoints, 9);
  EXPECT_EQ(FreehandTraceCorners, 1);
  EXPECT_EQ(Run(IDD_FREEHAND_TOOL, FREEHANDDLG, {Scroll(IDC_FREEHAND_POINTS_BAR, SB_TOP), Command(IDCANCEL)}), 0);
  EXPECT_EQ(FreehandTracePoints, 9) << "Cancel keeps the settings";
}

// The Autotrace Tool dialog: the two bars step within 1 to 10, and OK takes
// a filter of 2 to 999; one outside becomes 8 with a beep and the dialog
// stays open, as it does for a text that is no number.
TEST_F(ToolDialogTest, AutotraceSettingsAndTheFilterRange) {
  SetTracePoints(5);
  SetTraceCorners(5);
  TraceFilter = 8;
  std::string pointsText, cornersText, filterText;
  // Overwrites the three strings at each call, so they hold what the dialog showed at the last
  // read.
  auto read = [&](HWND dlg) {
    char text[24];
    GetDlgItemText(dlg, IDC_AUTOTRACE_POINTS_TEXT, text, sizeof text);
    pointsText = text;
    GetDlgItemText(dlg, IDC_AUTOTRACE_CORNERS_TEXT, text, sizeof text);
    cornersText = text;
    GetDlgItemText(dlg, IDC_AUTOTRACE_FILTER, text, sizeof text);
    filterText = text;
  };
  // The read comes first and catches the opening values. Points end at 10 - 1 = 9, corners at 3 -
  // 1 = 2, and the end-of-scroll code changes nothing.
  EXPECT_EQ(Run(IDD_AUTOTRACE_TOOL, AUTOTRACEDLG,
                {read, Scroll(IDC_AUTOTRACE_POINTS_BAR, SB_BOTTOM), Scroll(IDC_AUTOTRACE_POINTS_BAR, SB_LINEUP),
                 Scroll(IDC_AUTOTRACE_CORNERS_BAR, SB_THUMBPOSITION, 3), Scroll(IDC_AUTOTRACE_CORNERS_BAR, SB_PAGEUP),
                 Scroll(IDC_AUTOTRACE_CORNERS_BAR, SB_ENDSCROLL), Type(IDC_AUTOTRACE_FILTER, "999"), Command(IDOK)}),
            1);
  EXPECT_EQ(filterText, "8") << "the dialog opens with the settings";
  EXPECT_EQ(TracePoints, 9);
  EXPECT_EQ(TraceCorners, 2);
  EXPECT_EQ(TraceFilter, 999);

  struct Case {
    const char* typed;
    int16_t filter;  // after the first OK
    size_t beeps;
  } cases[] = {{"2", 2, 0}, {"1", 8, 1}, {"1000", 8, 1}, {"many", 999, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Starting from 999 tells a filter reset to 8 apart from one left alone, as "many" must leave
    // it.
    TraceFilter = 999;
    size_t beeps = MessageBeepJournal().size();
    bool stayed = false;
    std::vector<Step> steps{Type(IDC_AUTOTRACE_FILTER, c.typed), Command(IDOK)};
    // A refused OK leaves the dialog open, so the script has to look at it and cancel. After an
    // accepted one these steps would be left over and fail Run's check.
    if (c.beeps) {
      steps.push_back(read);
      steps.push_back([&](HWND dlg) {
        stayed = IsWindow(dlg);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      });
    }
    int r = Run(IDD_AUTOTRACE_TOOL, AUTOTRACEDLG, steps);
    EXPECT_EQ(TraceFilter, c.filter);
    EXPECT_EQ(MessageBeepJournal().size() - beeps, c.beeps);
    if (c.beeps) {
      EXPECT_EQ(r, 0) << "Cancel closes what OK left open";
      EXPECT_TRUE(stayed);
      if (c.filter == 8) EXPECT_EQ(filterText, "8");
    } else {
      EXPECT_EQ(r, 1);
    }
  }
  uint32_t helps = HelpRequestCount;
  // Help must leave the dialog open, or the two steps after it would not run. The bar then goes to
  // 1, which Cancel drops.
  EXPECT_EQ(Run(IDD_AUTOTRACE_TOOL, AUTOTRACEDLG,
                {Command(IDC_DIALOG_HELP), Scroll(IDC_AUTOTRACE_POINTS_BAR, SB_TOP), Command(IDCANCEL)}),
            0);
  EXPECT_EQ(HelpRequestCount, helps + 1);
  EXPECT_EQ(LastHelpRequest.context, 1235);
  EXPECT_EQ(TracePoints, 9) << "Cancel keeps the settings";
}

}  // namespace
