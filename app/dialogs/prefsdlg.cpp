// The Preferences and Display dialogs.
#include "app/dialogs/prefsdlg.h"

#include "app/document/rulers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "exchange/oleserver.h"
#include "app/frame/framewindow.h"
#include "app/frame/programsettings.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/uihelp.h"
#include "base/viewtable.h"
#include "model/modify.h"
#include "render/outputpalette.h"
#include "render/views.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

namespace {

constexpr int kChoiceChars = 32;
// Each list of this length takes its texts from that many consecutive string ids.
constexpr int kThreeChoices = 3;
constexpr int16_t kPaletteDisplayColors = 256;
// On screens at most this high the bars keep their small icons.
constexpr int kSmallIconsScreenHeight = 350;
// ManageRulers: make the view's rulers, take them away.
constexpr short kLastDrawingSlot = 5;

// Kept as text because the list is filled and searched by string. ChosenUndoSteps uses the list
// index as an index here, so the list must keep this order and not sort itself.
constexpr const char* kUndoChoices[] = {"2", "4", "8", "16"};
// Runs parallel to the strings that start at IDS_FILLS_ALL_STEPS: the list index chosen there
// picks the divisor here, so both must change together.
constexpr int16_t kBlendDivisors[] = {1, 2, 4, 10};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }

// The list's selection, or keep when nothing is selected.
int16_t ListChoice(HWND dialog, int id, int16_t keep) {
  LRESULT index = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? keep : static_cast<int16_t>(index);
}

void AddChoice(HWND dialog, int id, const char* text) {
  SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// The setting handed in as selected is a zero-based list position. One outside the list leaves
// nothing selected, and ListChoice then keeps the stored value when OK is pressed.
void FillStringList(HWND dialog, int id, UINT firstString, int count, int16_t selected) {
  for (int i = 0; i < count; ++i) AddChoice(dialog, id, LoadStringStatic(firstString + static_cast<UINT>(i)));
  SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// A divisor of 4 gives index 2. One that is not in the table, such as 3, gives index 0, so the
// list shows the first entry and OK stores 1.
int BlendIndex(int16_t divisor) {
  for (int i = 0; i < static_cast<int>(std::size(kBlendDivisors)); ++i)
    if (kBlendDivisors[i] == divisor) return i;
  return 0;
}

// ---- Preferences -----------------------------------------------------------------------

struct PreferencesDialogState {
  // The setting as it was when the dialog opened, needed to notice that it has been switched from
  // off to on.
  int16_t hotlinkAtOpen;
};
PreferencesDialogState g_prefs{};

// Only fills the controls from the settings. Nothing is changed until ApplyPreferences, so Cancel
// has nothing to put back.
BOOL InitPreferences(HWND dialog) {
  CenterDialog(dialog);
  const FramePreferenceValues& f = FramePreferences;
  char undo[kChoiceChars];
  std::snprintf(undo, sizeof undo, "%d", f.undoSteps);
  for (const char* choice : kUndoChoices) AddChoice(dialog, IDC_PREF_UNDO, choice);
  // The search starts at the top of the list and goes by text. A number that matches no entry,
  // such as 5, leaves the list without a selection, and ChosenUndoSteps then keeps it.
  SendDlgItemMessage(dialog, IDC_PREF_UNDO, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(undo));
  FillStringList(dialog, IDC_PREF_SENSITIVITY, IDS_SENSITIVITY_LOW, kThreeChoices, SensitivityChoice);
  FillStringList(dialog, IDC_PREF_HANDLE_SIZE, IDS_HANDLE_SMALL, kThreeChoices, HandleSizeChoice);
  FillStringList(dialog, IDC_PREF_CURVES, IDS_CURVES_FASTER, kThreeChoices, f.bezierOnScreen);
  FillStringList(dialog, IDC_PREF_FILLS, IDS_FILLS_ALL_STEPS, static_cast<int>(std::size(kBlendDivisors)),
                 static_cast<int16_t>(BlendIndex(f.blendDivisor)));
  CheckDlgButton(dialog, IDC_PREF_DITHER, f.dither ? 1 : 0);
  CheckDlgButton(dialog, IDC_PREF_SKIP_STARTUP, f.skipStartupBox ? 1 : 0);
  CheckDlgButton(dialog, IDC_PREF_REMOVE_POINTS, f.removeExcessPoints ? 1 : 0);
  // The box has the opposite sense of the setting: it is ticked when hotlink is 0.
  // ApplyPreferences turns it round again.
  CheckDlgButton(dialog, IDC_PREF_NOTIFY_ON_SAVE, f.hotlink ? 0 : 1);
  CheckDlgButton(dialog, IDC_PREF_TOOL_LOCK, f.toolLock ? 1 : 0);
  // Dithering can be chosen only on a 256-colour display. The disabled box still holds its tick,
  // so OK reads the stored value back unchanged.
  EnableWindow(GetDlgItem(dialog, IDC_PREF_DITHER), DisplayColors == kPaletteDisplayColors);
  g_prefs.hotlinkAtOpen = f.hotlink;
  return TRUE;
}

// The undo list's number, or the current one when nothing is selected.
int16_t ChosenUndoSteps(HWND dialog) {
  // -1 can never be a list position, so it marks an empty selection here.
  int16_t index = ListChoice(dialog, IDC_PREF_UNDO, -1);
  if (index < 0 || index >= static_cast<int16_t>(std::size(kUndoChoices))) return FramePreferences.undoSteps;
  return static_cast<int16_t>(std::atoi(kUndoChoices[index]));
}

// The application palette made again in the layout the dither setting asks
// for, realised on the dialog's DC, and everything drawn with it repainted.
void RebuildApplicationPalette(HWND dialog) {
  if (HDC dc = GetDC(dialog)) {
    // The old palette is deleted first, then the logical palette is laid out again, and only then
    // can the new one be created and realised from it. If no DC can be had, the palette stays and
    // only the repainting is done.
    DeleteAppPalette(dc);
    InitLogicalPalette();
    CreateAppPalette();
    SelectRealizePalette(dc);
    RestoreOldPalette(dc);
    ReleaseDC(dialog, dc);
  }
  RepaintAllViews();
  // The readout's colour samples are controls in a separate window, so they are invalidated one by
  // one. The window may not exist.
  if (ReadoutWindow && IsWindow(ReadoutWindow)) {
    for (int id : {kReadoutFillSample, kReadoutLineSample})
      if (HWND sample = GetDlgItem(ReadoutWindow, id)) InvalidateRect(sample, nullptr, TRUE);
  }
}

void ApplyPreferences(HWND dialog) {
  FramePreferenceValues& f = FramePreferences;
  SensitivityChoice = ListChoice(dialog, IDC_PREF_SENSITIVITY, SensitivityChoice);
  HandleSizeChoice = ListChoice(dialog, IDC_PREF_HANDLE_SIZE, HandleSizeChoice);
  // Must follow the new HandleSizeChoice, as the call takes no argument and works from the stored
  // choice.
  UpdateHandleSizes();
  f.bezierOnScreen = ListChoice(dialog, IDC_PREF_CURVES, f.bezierOnScreen);
  // The fallback comes from BlendIndex, which is never negative, so the table is not indexed with
  // CB_ERR when nothing is selected.
  f.blendDivisor = kBlendDivisors[ListChoice(dialog, IDC_PREF_FILLS, static_cast<int16_t>(BlendIndex(f.blendDivisor)))];
  int16_t undo = ChosenUndoSteps(dialog);
  // The undo is reset only for a real change; pressing OK with the same number leaves it alone.
  // The new number is stored first, so that it is in force when the reset runs.
  if (undo != f.undoSteps) {
    f.undoSteps = undo;
    Modify(MK_RESET_UNDO, nullptr);
  }
  int16_t dither = Checked(dialog, IDC_PREF_DITHER) ? 1 : 0;
  if (dither != f.dither) {
    // Stored before the rebuild, because the palette's layout follows this setting.
    f.dither = dither;
    RebuildApplicationPalette(dialog);
  }
  f.removeExcessPoints = Checked(dialog, IDC_PREF_REMOVE_POINTS) ? 1 : 0;
  f.skipStartupBox = Checked(dialog, IDC_PREF_SKIP_STARTUP) ? 1 : 0;
  f.toolLock = Checked(dialog, IDC_PREF_TOOL_LOCK) ? 1 : 0;
  f.hotlink = Checked(dialog, IDC_PREF_NOTIFY_ON_SAVE) ? 0 : 1;
  // Pending updates are sent only when hotlink goes from off to on. If it was already on at
  // opening, OK sends nothing.
  if (!g_prefs.hotlinkAtOpen && f.hotlink) SendPendingLinkUpdates();
  // Comes last, when all the fields above hold their new values.
  WritePreferencesSettings();
}

// ---- Display -------------------------------------------------------------------------------

struct BarState {
  uint8_t mode;
  uint16_t visible;
};

// What Cancel puts back.
struct DisplayDialogState {
  FramePreferenceValues preferences;
  int16_t guidesShown;
  BarState iconBar;
  BarState toolbox;
};
// Clicks in the Display dialog take effect at once, so InitDisplay takes this copy before the
// first click. Cancel restores from it, while OK merely writes the settings that are already in
// force.
DisplayDialogState g_display{};

BarState GetBar(uint16_t barId) {
  IconBarRequest rq{};
  rq.barId = barId;
  IconBarCommand(IB_GET_BAR_STATE, &rq);
  // The mode is saved before the same request is used for the second query, whose answer comes
  // back in flag.
  BarState state{rq.mode, 0};
  IconBarCommand(IB_GET_VISIBLE, &rq);
  state.visible = rq.flag;
  return state;
}

void SetBarMode(uint16_t barId, uint8_t mode) {
  IconBarRequest rq{};
  rq.barId = barId;
  rq.mode = mode;
  IconBarCommand(IB_SET_MODE, &rq);
}

void SetBarVisible(uint16_t barId, uint16_t visible) {
  IconBarRequest rq{};
  rq.barId = barId;
  rq.flag = visible;
  IconBarCommand(IB_SET_VISIBLE, &rq);
}

void LayOutFrameAgain() {
  if (!FrameWindow || !IsWindow(FrameWindow)) return;
  RECT client{};
  GetClientRect(FrameWindow, &client);
  // Sends the frame its present client size as if it had just been resized, which makes it arrange
  // its parts again. The client rectangle starts at 0, so right and bottom are the width and
  // height, as WM_SIZE expects them.
  SendMessage(FrameWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

// Every open drawing view gets or loses its rulers as the setting says.
void UpdateViewRulers() {
  int16_t shown = FramePreferences.rulers ? 1 : 0;
  for (short slot = 0; slot <= kLastDrawingSlot; ++slot) {
    ViewSlot& view = ViewSlots[slot];
    // Views that already match are passed over, so rulers are not created twice and the function
    // can be called at any time.
    if (!view.inUse || view.rulersShown == shown) continue;
    RulerRequest request{slot, 0};
    if (shown) {
      // The flag is set before the rulers are created and cleared after they are destroyed, so it
      // reads 1 during both calls.
      view.rulersShown = 1;
      ManageRulers(RO_CREATE, &request);
    } else {
      ManageRulers(RO_DESTROY, &request);
      view.rulersShown = 0;
    }
  }
}

void EnableIconBarPlacement(HWND dialog, bool enable) {
  EnableWindow(GetDlgItem(dialog, IDC_DISP_ICONBAR_FIXED), enable);
  EnableWindow(GetDlgItem(dialog, IDC_DISP_ICONBAR_FLOATING), enable);
}

BOOL InitDisplay(HWND dialog) {
  CenterDialog(dialog);
  // The guides and the bars are stored outside FramePreferences, so they are read separately.
  g_display = DisplayDialogState{FramePreferences, GuidesShown, GetBar(CommandIconBar), GetBar(ToolboxIconBar)};
  const FramePreferenceValues& f = FramePreferences;
  bool iconBarShown = g_display.iconBar.visible != 0;
  CheckDlgButton(dialog, IDC_DISP_ICONBAR, iconBarShown ? 1 : 0);
  CheckRadioButton(dialog, IDC_DISP_ICONBAR_FIXED, IDC_DISP_ICONBAR_FLOATING,
                   g_display.iconBar.mode == IBM_FLOATING ? IDC_DISP_ICONBAR_FLOATING : IDC_DISP_ICONBAR_FIXED);
  CheckRadioButton(dialog, IDC_DISP_TOOLBOX_FIXED, IDC_DISP_TOOLBOX_FLOATING,
                   g_display.toolbox.mode == IBM_FLOATING ? IDC_DISP_TOOLBOX_FLOATING : IDC_DISP_TOOLBOX_FIXED);
  // The placement buttons are of use only while the icon bar is shown. DisplayClick keeps them in
  // step when that box is clicked.
  EnableIconBarPlacement(dialog, iconBarShown);
  CheckDlgButton(dialog, IDC_DISP_SMALL_ICONS, f.smallIcons ? 1 : 0);
  EnableWindow(GetDlgItem(dialog, IDC_DISP_SMALL_ICONS), GetSystemMetrics(SM_CYSCREEN) > kSmallIconsScreenHeight);
  CheckDlgButton(dialog, IDC_DISP_DISPLAY_BAR, f.displayBar ? 1 : 0);
  CheckDlgButton(dialog, IDC_DISP_RULERS, f.rulers ? 1 : 0);
  CheckDlgButton(dialog, IDC_DISP_STATUS_BAR, f.statusBar ? 1 : 0);
  CheckDlgButton(dialog, IDC_DISP_GRID, f.grid ? 1 : 0);
  CheckDlgButton(dialog, IDC_DISP_GUIDES, GuidesShown ? 1 : 0);
  CheckDlgButton(dialog, IDC_DISP_MARKS, f.selectionMarks ? 1 : 0);
  CheckDlgButton(dialog, IDC_DISP_BITMAPS_IN_OUTLINE, f.bitmapsInOutline ? 1 : 0);
  return TRUE;
}

// A check box that switches a setting and then repaints the views.
struct RepaintToggle {
  int id;
  int16_t* value;
};

void DisplayClick(HWND dialog, int id) {
  FramePreferenceValues& f = FramePreferences;
  // Read after the click, so the boxes must have toggled themselves by now. The radio button cases
  // do not use it.
  int16_t on = Checked(dialog, id) ? 1 : 0;
  switch (id) {
    case IDC_DISP_ICONBAR_FIXED:
    case IDC_DISP_ICONBAR_FLOATING:
      CheckRadioButton(dialog, IDC_DISP_ICONBAR_FIXED, IDC_DISP_ICONBAR_FLOATING, id);
      SetBarMode(CommandIconBar, Checked(dialog, IDC_DISP_ICONBAR_FLOATING) ? IBM_FLOATING : IBM_ATTACHED);
      LayOutFrameAgain();
      return;
    case IDC_DISP_TOOLBOX_FIXED:
    case IDC_DISP_TOOLBOX_FLOATING:
      CheckRadioButton(dialog, IDC_DISP_TOOLBOX_FIXED, IDC_DISP_TOOLBOX_FLOATING, id);
      SetBarMode(ToolboxIconBar, Checked(dialog, IDC_DISP_TOOLBOX_FLOATING) ? IBM_FLOATING : IBM_ATTACHED);
      LayOutFrameAgain();
      return;
    case IDC_DISP_ICONBAR:
      // The placement is sent before the visibility, so a bar that is being shown appears where
      // the buttons say.
      EnableIconBarPlacement(dialog, on);
      SetBarMode(CommandIconBar, Checked(dialog, IDC_DISP_ICONBAR_FLOATING) ? IBM_FLOATING : IBM_ATTACHED);
      SetBarVisible(CommandIconBar, static_cast<uint16_t>(on));
      LayOutFrameAgain();
      return;
    case IDC_DISP_SMALL_ICONS:
      // The size goes into the setting first, since CreateButtonBars is given only the frame
      // window.
      f.smallIcons = on;
      if (FrameWindow) CreateButtonBars(FrameWindow);
      LayOutFrameAgain();
      return;
    case IDC_DISP_DISPLAY_BAR:
      f.displayBar = on;
      LayOutFrameAgain();
      return;
    case IDC_DISP_RULERS:
      f.rulers = on;
      UpdateViewRulers();
      LayOutFrameAgain();
      return;
    case IDC_DISP_STATUS_BAR:
      f.statusBar = on;
      LayOutFrameAgain();
      return;
    case IDC_DISP_GUIDES:
      SetGuidesShown(on);
      RepaintAllViews();
      return;
  }
  // These three need no new layout, only a repaint. An id that is neither handled above nor listed
  // here changes nothing.
  const RepaintToggle toggles[] = {
      {IDC_DISP_GRID, &f.grid},
      {IDC_DISP_MARKS, &f.selectionMarks},
      {IDC_DISP_BITMAPS_IN_OUTLINE, &f.bitmapsInOutline},
  };
  for (const RepaintToggle& t : toggles) {
    if (t.id != id) continue;
    *t.value = on;
    RepaintAllViews();
  }
}

void RestoreBar(uint16_t barId, const BarState& saved) {
  // The bar's present state is asked for, and only what differs is sent, so an untouched bar gets
  // no command.
  BarState now = GetBar(barId);
  if (now.mode != saved.mode) SetBarMode(barId, saved.mode);
  if (now.visible != saved.visible) SetBarVisible(barId, saved.visible);
}

void CancelDisplay() {
  // Compared before the next line overwrites the current settings; afterwards the two would always
  // be equal.
  bool iconsChanged = FramePreferences.smallIcons != g_display.preferences.smallIcons;
  FramePreferences = g_display.preferences;
  SetGuidesShown(g_display.guidesShown);
  if (iconsChanged && FrameWindow) CreateButtonBars(FrameWindow);
  RestoreBar(ToolboxIconBar, g_display.toolbox);
  RestoreBar(CommandIconBar, g_display.iconBar);
  // Reads the ruler setting from FramePreferences, so it has to run after the saved copy is back.
  // The layout and the repaint follow when everything has its old value.
  UpdateViewRulers();
  LayOutFrameAgain();
  RepaintAllViews();
}

// Both ranges depend on the order of the ids: the four placement buttons must stay consecutive,
// and so must the check boxes. A new control outside them would never reach DisplayClick.
bool IsDisplayControl(int id) {
  return (id >= IDC_DISP_ICONBAR_FIXED && id <= IDC_DISP_TOOLBOX_FLOATING) ||
         (id >= IDC_DISP_ICONBAR && id <= IDC_DISP_BITMAPS_IN_OUTLINE);
}

}  // namespace

BOOL PREFDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, kPreferencesHelpContext);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      return InitPreferences(dialog);
    case WM_COMMAND:
      // In Win16 wParam holds nothing but the control's id, so it can be compared whole.
      if (wParam == IDOK) {
        ApplyPreferences(dialog);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

BOOL DISPLAYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, kDisplayHelpContext);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      return InitDisplay(dialog);
    case WM_COMMAND:
      if (wParam == IDOK) {
        // Each click has already been applied, so OK only has to store the settings.
        WriteDisplaySettings();
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        CancelDisplay();
        EndDialog(dialog, 0);
        return TRUE;
      }
      // Other notifications from these controls are left to the default handling; acting on them
      // would apply a setting without a click.
      if (IsDisplayControl(static_cast<int>(wParam)) && HIWORD(lParam) == BN_CLICKED) {
        DisplayClick(dialog, static_cast<int>(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

int RunPreferencesDialog(HWND owner) {
  RegisterProgramDialogs();
  return RunDialog(AppInstance, IDD_PREFERENCES, owner, PREFDLG);
}

int RunDisplayDialog(HWND owner) {
  RegisterProgramDialogs();
  return RunDialog(AppInstance, IDD_DISPLAY, owner, DISPLAYDLG);
}
