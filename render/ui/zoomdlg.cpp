// The Zoom Tool dialog: one radio button per zoom level and "Show page (p)",
// and the two quick-zoom presets of the zoom tool ("Up" for Shift with the
// left button, "Down" for Shift with the right one), each stepped with its
// spin control. The caller applies the chosen zoom; the presets are stored
// in the drawing settings when the dialog ends with OK.
#include <cstdio>

#include "base/busy.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "render/ui/zoomdlg.h"
#include "render/views.h"

int16_t ZoomDialogResult = 0;

namespace {

constexpr int16_t kZoomHelpContext = 1205;

struct ZoomDialogState {
  int remembered;   // the button of the view's zoom when the dialog opened
  bool showPage;    // "Show page (p)" was the last choice
  int16_t quick[2]; // working copies of the "Up" and "Down" presets
};
ZoomDialogState g_dlg{};

short CurrentZoom() {
  short zoom = IsViewSlotIndex(CurrentViewSlot) ? ViewSlots[CurrentViewSlot].zoomIndex : 3;
  return zoom < 0 ? 0 : zoom > kLargestZoom ? kLargestZoom : zoom;
}

void ShowPreset(HWND dlg, int which) {
  int16_t zoom = g_dlg.quick[which];
  char text[16] = "";
  if (zoom >= 0 && zoom <= kLargestZoom) std::snprintf(text, sizeof text, "%d%%", ZoomPercentTable[zoom]);
  SetDlgItemText(dlg, which == 0 ? IDC_ZOOM_UP_TEXT : IDC_ZOOM_DOWN_TEXT, text);
}

BOOL InitZoomDialog(HWND dlg) {
  CenterDialog(dlg);
  g_dlg.remembered = IDC_ZOOM_FIRST + CurrentZoom();
  g_dlg.showPage = false;
  CheckRadioButton(dlg, IDC_ZOOM_FIRST, IDC_ZOOM_SHOW_PAGE, g_dlg.remembered);
  g_dlg.quick[0] = QuickZoom[0];
  g_dlg.quick[1] = QuickZoom[1];
  ShowPreset(dlg, 0);
  ShowPreset(dlg, 1);
  return TRUE;
}

// A spin control's arrows step its preset one zoom level, within 0 to 10.
void StepPreset(HWND dlg, WPARAM code, LPARAM lParam) {
  HWND spin{HIWORD(lParam)};
  int id = static_cast<int16_t>(GetWindowWord(spin, GWW_ID));
  int which = id == IDC_ZOOM_UP_SPIN ? 0 : id == IDC_ZOOM_DOWN_SPIN ? 1 : -1;
  if (which < 0) return;
  int16_t& zoom = g_dlg.quick[which];
  if (code == SB_LINEUP && zoom < kLargestZoom) ++zoom;
  if (code == SB_LINEDOWN && zoom > 0) --zoom;
  ShowPreset(dlg, which);
}

BOOL ZoomDialogCommand(HWND dlg, int id) {
  if (id >= IDC_ZOOM_FIRST && id <= IDC_ZOOM_SHOW_PAGE) {
    CheckRadioButton(dlg, IDC_ZOOM_FIRST, IDC_ZOOM_SHOW_PAGE, id);
    g_dlg.showPage = id == IDC_ZOOM_SHOW_PAGE;
    return TRUE;
  }
  switch (id) {
    case IDOK:
      ZoomDialogResult = static_cast<int16_t>(
          g_dlg.showPage ? IDC_ZOOM_SHOW_PAGE : FirstCheckedButton(dlg, IDC_ZOOM_FIRST, IDC_ZOOM_LAST));
      QuickZoom[0] = g_dlg.quick[0];
      QuickZoom[1] = g_dlg.quick[1];
      EndDialog(dlg, 1);
      return TRUE;
    case IDCANCEL:
      // After a redraw that a click cut short the caller still has to
      // redraw the view: it gets the zoom the view already has.
      ZoomDialogResult = static_cast<int16_t>(UserAbortRequested() ? g_dlg.remembered : 0);
      EndDialog(dlg, 0);
      return TRUE;
    case IDC_DIALOG_HELP:
      ShowHelp(kHelpContext, kZoomHelpContext);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL ZOOMDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return InitZoomDialog(dlg);
    case WM_COMMAND:
      return ZoomDialogCommand(dlg, static_cast<int>(wParam));
    case WM_VSCROLL:
      StepPreset(dlg, wParam, lParam);
      return TRUE;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, kZoomHelpContext);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

int16_t RunZoomDialog(HWND owner) {
  RegisterProgramDialogs();
  ZoomDialogResult = 0;
  if (DialogBox(AppInstance, MAKEINTRESOURCE(IDD_ZOOM_TOOL), owner, ZOOMDLG) < 0) return 0;
  return ZoomDialogResult;
}
