/*
 * Runs a modal dialog with two scroll bars, each for a value from 1 to 10, and a number field for
 * a filter. Init copies the stored settings into file-level working values, Scroll changes those
 * while the user moves a bar, and Accept hands them to the settings on OK. The working values are
 * shared by every call, so the code serves one open dialog at a time. RunAutotraceDialog returns 1
 * after an accepted OK and 0 after Cancel.
 */
#include "tools/autotracedlg.h"

#include <algorithm>
#include <cstdio>

#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"

namespace {

constexpr int16_t kFitLowest = 1;
constexpr int16_t kFitHighest = 10;
constexpr int16_t kFilterLowest = 2;
constexpr int16_t kFilterHighest = 999;
constexpr int16_t kFilterDefault = 8;
constexpr int kFilterTextMost = 20;
constexpr int16_t kAutotraceHelpContext = 1235;

// Working copies until OK.
int16_t g_points = 5;
// The starting 5s are never shown, since Init overwrites both values each time the dialog opens.
int16_t g_corners = 5;

// Eight bytes hold the longest 16-bit value, "-32768", with its terminator.
void ShowNumber(HWND dialog, int id, int value) {
  char number[8];
  std::snprintf(number, sizeof number, "%d", value);
  SetDlgItemText(dialog, id, number);
}

void ShowValue(HWND dialog, int bar, int text, int16_t value) {
  SetScrollPos(GetDlgItem(dialog, bar), SB_CTL, value, TRUE);
  ShowNumber(dialog, text, value);
}

// Stored bar values are clamped first, so a setting of 0 shows as 1. The ranges must be set before
// ShowValue, because a scroll bar forces its position into its current range. The filter is shown
// as stored, unclamped.
BOOL Init(HWND dialog) {
  CenterDialog(dialog);
  g_points = std::clamp(TracePoints, kFitLowest, kFitHighest);
  g_corners = std::clamp(TraceCorners, kFitLowest, kFitHighest);
  for (int bar : {IDC_AUTOTRACE_POINTS_BAR, IDC_AUTOTRACE_CORNERS_BAR})
    SetScrollRange(GetDlgItem(dialog, bar), SB_CTL, kFitLowest, kFitHighest, FALSE);
  ShowValue(dialog, IDC_AUTOTRACE_POINTS_BAR, IDC_AUTOTRACE_POINTS_TEXT, g_points);
  ShowValue(dialog, IDC_AUTOTRACE_CORNERS_BAR, IDC_AUTOTRACE_CORNERS_TEXT, g_corners);
  ShowNumber(dialog, IDC_AUTOTRACE_FILTER, TraceFilter);
  return TRUE;
}

// The new value of a bar at a scroll code; false for codes that are not
// handled.
bool Scrolled(int16_t value, WPARAM code, int thumb, int16_t* out) {
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: *out = int16_t(value - 1); return true;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: *out = int16_t(value + 1); return true;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: *out = int16_t(thumb); return true;
    // Moving by the full 10 overshoots from any value, and the clamp in Scroll lands on the end:
    // from 5, top gives -5 and so 1, bottom gives 15 and so 10.
    case SB_TOP: *out = int16_t(value - kFitHighest); return true;
    case SB_BOTTOM: *out = int16_t(value + kFitHighest); return true;
  }
  return false;
}

BOOL Scroll(HWND dialog, WPARAM code, LPARAM lParam) {
  // In the 16-bit message layout the high word of lParam is the bar's window and the low word the
  // thumb position.
  HWND bar{HIWORD(lParam)};
  int id = int16_t(GetWindowWord(bar, GWW_ID));
  bool points = id == IDC_AUTOTRACE_POINTS_BAR;
  if (!points && id != IDC_AUTOTRACE_CORNERS_BAR) return FALSE;
  // A reference, so the clamped result goes straight into the working value that Accept reads.
  int16_t& value = points ? g_points : g_corners;
  int16_t moved = value;
  if (!Scrolled(value, code, int16_t(LOWORD(lParam)), &moved)) return FALSE;
  value = std::clamp(moved, kFitLowest, kFitHighest);
  ShowValue(dialog, id, points ? IDC_AUTOTRACE_POINTS_TEXT : IDC_AUTOTRACE_CORNERS_TEXT, value);
  return TRUE;
}

// The filter is read first; a text that is no number keeps the dialog open
// (the field refused it with a beep). A filter outside 2 to 999 becomes 8,
// shown in the field, with a beep, and the dialog stays open.
void Accept(HWND dialog) {
  char text[kFilterTextMost + 1] = "";
  GetDlgItemText(dialog, IDC_AUTOTRACE_FILTER, text, sizeof text);
  int16_t filter = 0;
  // A nonzero result means the text was refused; returning here leaves all three settings as they
  // were.
  if (GetDlgFieldInt(&filter, text, 0, dialog, IDC_AUTOTRACE_FILTER)) return;
  TraceFilter = filter;
  SetTracePoints(g_points);
  SetTraceCorners(g_corners);
  if (filter < kFilterLowest || filter > kFilterHighest) {
    TraceFilter = kFilterDefault;
    ShowNumber(dialog, IDC_AUTOTRACE_FILTER, kFilterDefault);
    MessageBeep(0);
    return;
  }
  EndDialog(dialog, 1);
}

}  // namespace

BOOL AUTOTRACEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Init(dialog);
    case WM_HSCROLL: return Scroll(dialog, wParam, lParam);
    case WM_COMMAND:
      switch (int(wParam)) {
        case IDOK: Accept(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kHelpContext, kAutotraceHelpContext); return TRUE;
      }
      return FALSE;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, kAutotraceHelpContext);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int16_t RunAutotraceDialog(HWND owner) {
  RegisterProgramDialogs();
  int result = DialogBox(AppInstance, MAKEINTRESOURCE(IDD_AUTOTRACE_TOOL), owner, AUTOTRACEDLG);
  // DialogBox gives -1 when the dialog cannot be created; callers see that as 0, the same as
  // Cancel.
  return int16_t(result < 0 ? 0 : result);
}
