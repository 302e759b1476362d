// The Freehand Tool dialog: Points (how closely the fitted curve follows the
// trail) and Corners (how readily a turn becomes a corner), each on a
// scroll bar from 1 to 10 with its number beside it.
#include <algorithm>
#include <cstdio>

#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "tools/freehand.h"

namespace {

constexpr int16_t kFitLowest = 1;
constexpr int16_t kFitHighest = 10;
constexpr int16_t kFreehandHelpContext = 1209;

// Working copies until OK.
int16_t g_points = 5;
int16_t g_corners = 5;

void ShowValue(HWND dialog, int bar, int text, int16_t value) {
  SetScrollPos(GetDlgItem(dialog, bar), SB_CTL, value, TRUE);
  char number[8];
  std::snprintf(number, sizeof number, "%d", value);
  SetDlgItemText(dialog, text, number);
}

BOOL Init(HWND dialog) {
  g_points = std::clamp(FreehandTracePoints, kFitLowest, kFitHighest);
  g_corners = std::clamp(FreehandTraceCorners, kFitLowest, kFitHighest);
  for (int bar : {IDC_FREEHAND_POINTS_BAR, IDC_FREEHAND_CORNERS_BAR})
    SetScrollRange(GetDlgItem(dialog, bar), SB_CTL, kFitLowest, kFitHighest, FALSE);
  ShowValue(dialog, IDC_FREEHAND_POINTS_BAR, IDC_FREEHAND_POINTS_TEXT, g_points);
  ShowValue(dialog, IDC_FREEHAND_CORNERS_BAR, IDC_FREEHAND_CORNERS_TEXT, g_corners);
  CenterDialog(dialog);
  return TRUE;
}

// The new value of a bar at a scroll code; the value unchanged for codes
// that do not move it.
int16_t Scrolled(int16_t value, WPARAM code, int thumb) {
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: return int16_t(value - 1);
    case SB_LINEDOWN:
    case SB_PAGEDOWN: return int16_t(value + 1);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return int16_t(thumb);
    case SB_TOP: return int16_t(value - kFitHighest);
    case SB_BOTTOM: return int16_t(value + kFitHighest);
  }
  return value;
}

void Scroll(HWND dialog, WPARAM code, LPARAM lParam) {
  HWND bar{HIWORD(lParam)};
  int id = int16_t(GetWindowWord(bar, GWW_ID));
  bool points = id == IDC_FREEHAND_POINTS_BAR;
  if (!points && id != IDC_FREEHAND_CORNERS_BAR) return;
  int16_t& value = points ? g_points : g_corners;
  value = std::clamp(Scrolled(value, code, int16_t(LOWORD(lParam))), kFitLowest, kFitHighest);
  ShowValue(dialog, id, points ? IDC_FREEHAND_POINTS_TEXT : IDC_FREEHAND_CORNERS_TEXT, value);
}

}  // namespace

BOOL FREEHANDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return Init(dialog);
    case WM_HSCROLL: Scroll(dialog, wParam, lParam); return TRUE;
    case WM_COMMAND:
      switch (int(wParam)) {
        case IDOK:
          FreehandTracePoints = g_points;
          FreehandTraceCorners = g_corners;
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kHelpContext, kFreehandHelpContext); return TRUE;
      }
      return FALSE;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, kFreehandHelpContext);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int16_t RunFreehandDialog(HWND owner) {
  RegisterProgramDialogs();
  int result = DialogBox(AppInstance, MAKEINTRESOURCE(IDD_FREEHAND_TOOL), owner, FREEHANDDLG);
  return int16_t(result < 0 ? 0 : result);
}
