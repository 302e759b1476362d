/*
 * Edits extrusion settings held in two copies: LiveExtrude.values, which the on-screen tool works
 * with, and ExtrudeSettings, the drawing's own. Opening loads the live copy and makes the extrude
 * tool current; leaving a field writes the live copy and has the tool redraw. Apply and OK read
 * the controls into the drawing's copy, build a request from it and extrude. The refresh message
 * redoes labels, layout and numbers from the live copy, so a change has to reach that copy first.
 * The state in g_ext serves a single window.
 */
#include "app/dialogs/extrudedlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/threedlook.h"
#include "base/units.h"
#include "base/utilities.h"
#include "base/viewtable.h"
#include "effects/extrude.h"
#include "effects/extrudeengine.h"
#include "tools/extrudetool.h"
#include "tools/selecttools.h"
#include "tools/tools.h"

namespace {

// Saving and restoring the window's place must use the same slot.
constexpr int kExtrudeSlot = 3;
constexpr int16_t kExtrudeHelp = 149;
constexpr UINT kEditLostFocus = EN_KILLFOCUS;

struct ExtrudeDialogState {
  // Owned here once OpenExtrudeDialog has stored it, until Forget frees it.
  FARPROC procInstance{};
  bool shortForm = true;  // kept while the program runs
  RollUpState rollUp{};
  // The tool Close goes back to. OnInitDialog puts the selection tool here when the extrude tool
  // was already current.
  int16_t previousTool = kToolSelection;
};
ExtrudeDialogState g_ext;

constexpr int kLongFormControls[] = {IDC_EXTRUDE_SHADED, IDC_EXTRUDE_REMOVE_HIDDEN, IDC_EXTRUDE_LIGHT_LABEL,
                                     IDC_EXTRUDE_LIGHT_UNIT, IDC_EXTRUDE_LIGHT};
constexpr int kPerspectiveOnlyControls[] = {IDC_EXTRUDE_VANISH_LABEL, IDC_EXTRUDE_VERTICAL_LABEL,
                                            IDC_EXTRUDE_VERTICAL_UNIT, IDC_EXTRUDE_VERTICAL};

// Calls the tool directly with a made-up mouse event: its place is zero and the kind alone says
// what is wanted.
void SendToolEvent(int16_t kind) {
  MouseEvent event{0, 0, 0, CurrentViewSlot};
  ExtrudeTool(kind, &event);
}

double FieldNumber(HWND dialog, int id) {
  char text[64] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return ReadExtrudeNumber(text);
}

void ShowControls(HWND dialog, const int* ids, size_t count, bool shown) {
  for (size_t i = 0; i < count; ++i) ShowWindow(GetDlgItem(dialog, ids[i]), shown ? SW_SHOW : SW_HIDE);
}

void SetControlString(HWND dialog, int id, UINT string) { SetDlgItemText(dialog, id, LoadStringStatic(string)); }

// Two decimals are shown, and a later read takes the text, so digits beyond them are lost once the
// field is read back.
void SetNumberField(HWND dialog, int id, double value) {
  char text[kMeasureTextSize] = {};
  FormatExtrudeNumber(value, text, sizeof text);
  SetDlgItemText(dialog, id, text);
}

// In screen coordinates, as FitHeightToForm subtracts the window's top from it.
int ControlBottom(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return r.bottom;
}

// The window ends half a button below the last control of the form shown.
void FitHeightToForm(HWND dialog) {
  RECT button{}, window{};
  GetWindowRect(GetDlgItem(dialog, IDC_EXTRUDE_MORE), &button);
  GetWindowRect(dialog, &window);
  const int last = g_ext.shortForm ? button.bottom : ControlBottom(dialog, IDC_EXTRUDE_LIGHT);
  // With the window's top at 100 and a More button from 300 to 324, the short form gets 324 + 12 -
  // 100 = 236.
  const int height = last + (button.bottom - button.top) / 2 - window.top;
  SetWindowPos(dialog, HWND(), 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER);
  // The height has just changed, so the roll-up is measured again after the resize.
  MeasureRollUp(dialog, &g_ext.rollUp);
}

// Writes the controls from the live copy and reads nothing back, so text typed but not yet taken
// into that copy is replaced.
void Refresh(HWND dialog) {
  const ExtrudeDrawingSettings& live = LiveExtrude.values;
  const bool parallel = live.projection == 1;
  if (parallel) ShowParallelFields(dialog);
  else ShowPerspectiveFields(dialog);
  // A rolled-up window keeps its height: fitting it to the form here would open it while the flag
  // still says rolled up.
  if (!g_ext.rollUp.rolledUp) {
    ShowControls(dialog, kLongFormControls, std::size(kLongFormControls), !g_ext.shortForm);
    SetControlString(dialog, IDC_EXTRUDE_MORE, g_ext.shortForm ? IDS_MORE_BUTTON : IDS_LESS_BUTTON);
    FitHeightToForm(dialog);
  }
  if (parallel) {
    SetControlString(dialog, IDC_EXTRUDE_HORIZONTAL_LABEL, IDS_LABEL_ANGLE);
    SetDlgItemUnitName(dialog, IDC_EXTRUDE_DEPTH_UNIT);
    SetNumberField(dialog, IDC_EXTRUDE_HORIZONTAL, live.angle);
    SetDlgItemMeasureReal(dialog, live.parallelDepth, IDC_EXTRUDE_DEPTH);
  } else {
    SetDlgItemUnitName(dialog, IDC_EXTRUDE_HORIZONTAL_UNIT);
    SetDlgItemUnitName(dialog, IDC_EXTRUDE_VERTICAL_UNIT);
    SetDlgItemText(dialog, IDC_EXTRUDE_DEPTH_UNIT, "");
    // The vanishing point is kept in drawing coordinates but shown from the ruler's zero: 500 with
    // the zero at 200 goes to the field as 300. ReadExtrudeFields adds the zero again.
    SetDlgItemMeasure(dialog, RoundToShort(double(live.vanishX) - RulerOrigin.x), IDC_EXTRUDE_HORIZONTAL);
    SetDlgItemMeasure(dialog, RoundToShort(double(live.vanishY) - RulerOrigin.y), IDC_EXTRUDE_VERTICAL);
    SetDlgItemMeasureReal(dialog, live.perspectiveDepth, IDC_EXTRUDE_DEPTH);
  }
  if (!g_ext.shortForm) SetNumberField(dialog, IDC_EXTRUDE_LIGHT, live.lightAngle);
}

// The perspective scale the gizmo shows for these settings, about the
// centre of the selection as it is now.
double BackScaleFor(const ExtrudeDrawingSettings& s) {
  Box box{};
  // Without a selection there is no centre to measure from, so the scale the tool last used
  // stands.
  if (GetSelectionBox(&box) <= 0) return LiveExtrude.backScale;
  // Halving before adding keeps the sum within 16 bits: 30000 and 32000 give 15000 + 16000 =
  // 31000. Two odd edges lose one unit, 3 and 5 giving 3.
  const CoordPoint centre{Coord((box.xmin >> 1) + (box.xmax >> 1)), Coord((box.ymax >> 1) + (box.ymin >> 1))};
  return ExtrudeBackScale(CoordPoint{s.vanishX, s.vanishY}, centre, s.perspectiveDepth);
}

// The fields go into the drawing's copy first and the request is filled from there. Values of the
// other projection stay zero in the request.
void Extrude(HWND dialog) {
  ReadExtrudeFields(dialog, g_ext.shortForm, ExtrudeSettings);
  const ExtrudeDrawingSettings& s = ExtrudeSettings;
  ExtrudeRequest request{};
  request.projection = s.projection;
  request.angle = s.angle;
  request.shaded = uint16_t(s.shaded);
  request.removeHidden = uint16_t(s.removeHidden);
  request.lightAngle = s.lightAngle;
  if (s.projection == kExtrudeParallel) {
    request.parallelDepth = s.parallelDepth;
  } else {
    // Worked out from the settings just read, not taken from the live copy, which may not have
    // seen the last typed values.
    request.backScale = BackScaleFor(s);
    request.vanishX = s.vanishX;
    request.vanishY = s.vanishY;
    request.perspectiveDepth = s.perspectiveDepth;
  }
  ExtrudeSelection(1, &request);
}

void Apply(HWND dialog) {
  Extrude(dialog);
  // Brings the applied values into the live copy before the tool redraws from it.
  LoadLiveExtrudeSettings();
  SendToolEvent(kExtrudeRedraw);
  SetControlString(dialog, IDCANCEL, IDS_CLOSE_BUTTON);
  StoreLiveExtrudeSettings();
  EnableWindow(GetDlgItem(dialog, IDC_EXTRUDE_APPLY), FALSE);
  // Apply was just disabled, and a disabled window takes no keyboard input, so the focus moves on.
  SetFocus(GetDlgItem(dialog, IDCANCEL));
}

void Forget(HWND dialog) {
  // Close calls this and the WM_DESTROY that follows calls it again; the handle is null by then,
  // so the thunk is not freed twice.
  if (ExtrudeDialogWindow != dialog) return;
  if (g_ext.procInstance) FreeProcInstance(g_ext.procInstance);
  g_ext.procInstance = FARPROC();
  ExtrudeDialogWindow = HWND();
}

// Values typed but not applied stay in the live copy only, which the
// drawing copy then overwrites.
void Close(HWND dialog) {
  ShowWindow(dialog, SW_HIDE);
  ReadExtrudeFields(dialog, g_ext.shortForm, LiveExtrude.values);
  SendToolEvent(kExtrudeEnd);
  LoadLiveExtrudeSettings();
  StoreLiveExtrudeSettings();
  // The place can be read only while the window still exists.
  SaveModelessDialogPos(dialog, kExtrudeSlot);
  const int16_t tool = g_ext.previousTool;
  Forget(dialog);
  DestroyWindow(dialog);
  // Switched last, when ExtrudeDialogWindow is already null and the change of tool finds no open
  // dialog.
  SetCurrentTool(tool);
}

// Refresh goes by the live projection, which is not set here, so the tool is told of the choice
// before the refresh is sent.
void ChooseProjection(HWND dialog, int id) {
  CheckRadioButton(dialog, IDC_EXTRUDE_PARALLEL, IDC_EXTRUDE_PERSPECTIVE, id);
  if (id == IDC_EXTRUDE_PARALLEL) {
    SendToolEvent(kExtrudeParallelChosen);
    ShowParallelFields(dialog);
  } else {
    SendToolEvent(kExtrudePerspectiveChosen);
    ShowPerspectiveFields(dialog);
  }
  SendMessage(dialog, kExtrudeRefresh, 0, 0);
}

BOOL OnCommand(HWND dialog, UINT id, UINT notification) {
  switch (id) {
    case IDC_EXTRUDE_APPLY: Apply(dialog); return TRUE;
    case IDOK:
      ShowWindow(dialog, SW_HIDE);
      Extrude(dialog);
      Close(dialog);
      return TRUE;
    case IDCANCEL: Close(dialog); return TRUE;
    case IDC_EXTRUDE_HELP: ShowHelp(kHelpContext, kExtrudeHelp); return TRUE;
    case IDC_EXTRUDE_MORE:
      g_ext.shortForm = !g_ext.shortForm;
      // Posted, so the new layout is made after the button has finished its click.
      PostMessage(dialog, kExtrudeRefresh, 0, 0);
      return TRUE;
    case IDC_EXTRUDE_PARALLEL:
    case IDC_EXTRUDE_PERSPECTIVE: ChooseProjection(dialog, int(id)); return TRUE;
    case IDC_EXTRUDE_SHADED: {
      // The box is ticked by this code, so the state read is the one before the click: a ticked
      // box means shading is being turned off.
      const bool checked = IsDlgButtonChecked(dialog, IDC_EXTRUDE_SHADED) != 0;
      SendToolEvent(checked ? kExtrudeShadingOff : kExtrudeShadingOn);
      CheckDlgButton(dialog, IDC_EXTRUDE_SHADED, checked ? 0 : 1);
      return TRUE;
    }
    case IDC_EXTRUDE_REMOVE_HIDDEN:
      CheckDlgButton(dialog, IDC_EXTRUDE_REMOVE_HIDDEN, IsDlgButtonChecked(dialog, IDC_EXTRUDE_REMOVE_HIDDEN) ? 0 : 1);
      return TRUE;
    case IDC_EXTRUDE_HORIZONTAL:
    case IDC_EXTRUDE_VERTICAL:
    case IDC_EXTRUDE_DEPTH:
    case IDC_EXTRUDE_LIGHT:
      // Numbers are taken when the field is left, not at each keystroke.
      if (notification != kEditLostFocus) return FALSE;
      ReadExtrudeFields(dialog, g_ext.shortForm, LiveExtrude.values);
      SendToolEvent(kExtrudeRedraw);
      return TRUE;
    default: return FALSE;
  }
}

BOOL OnInitDialog(HWND dialog) {
  // CreateDialog sends WM_INITDIALOG before it returns, so the handle is set here for the calls
  // below that already need it.
  ExtrudeDialogWindow = dialog;
  if (ThreeDLookOn()) {
    Ctl3dSubclassDlg(dialog, CTL3D_ALL);
    RECT r;
    GetWindowRect(dialog, &r);
    MoveWindow(dialog, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, FALSE);
  }
  InitRollUp(dialog, &g_ext.rollUp);
  // Has to be read before SetCurrentTool below replaces the current tool.
  g_ext.previousTool = CurrentToolId == kToolExtrude ? kToolSelection : CurrentToolId;
  LoadLiveExtrudeSettings();
  SetFocus(GetDlgItem(dialog, IDC_EXTRUDE_APPLY));
  SetCurrentTool(kToolExtrude);
  for (int id : {IDC_EXTRUDE_HORIZONTAL, IDC_EXTRUDE_VERTICAL, IDC_EXTRUDE_DEPTH, IDC_EXTRUDE_LIGHT})
    SetupPenEdit(GetDlgItem(dialog, id), 0);
  const ExtrudeDrawingSettings& live = LiveExtrude.values;
  CheckRadioButton(dialog, IDC_EXTRUDE_PARALLEL, IDC_EXTRUDE_PERSPECTIVE,
                   live.projection == 1 ? IDC_EXTRUDE_PARALLEL : IDC_EXTRUDE_PERSPECTIVE);
  CheckDlgButton(dialog, IDC_EXTRUDE_REMOVE_HIDDEN, live.removeHidden ? 1 : 0);
  CheckDlgButton(dialog, IDC_EXTRUDE_SHADED, live.shaded ? 1 : 0);
  PlaceModelessDialog(dialog, kExtrudeSlot);
  // Sent, not posted, so the fields and the height are in place before the window is shown.
  SendMessage(dialog, kExtrudeRefresh, 0, 0);
  ShowWindow(dialog, SW_SHOW);
  return FALSE;  // the focus stays on Apply
}

// Another tool became current: Apply is offered again and the dialog rolls
// up out of the way.
void OtherToolChosen(HWND dialog) {
  HWND apply = GetDlgItem(dialog, IDC_EXTRUDE_APPLY);
  EnableWindow(apply, TRUE);
  SetFocus(apply);
  if (!g_ext.rollUp.rolledUp) ToggleRollUp(dialog, &g_ext.rollUp);
  // Tested again because ToggleRollUp changes the flag; with the fields rolled away the keyboard
  // goes to the owner.
  if (g_ext.rollUp.rolledUp) SetFocus(GetParent(dialog));
}

// Ends the disabled state Apply left behind, since there may be something new to extrude, and
// gives the keyboard back to the owner.
void SelectionMayHaveChanged(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_EXTRUDE_APPLY), TRUE);
  SetFocus(GetParent(dialog));
}

}  // namespace

double ReadExtrudeNumber(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  double sign = 1.0;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1.0 : 1.0;
  double value = 0.0;
  // The cap keeps a very long run of digits from reaching infinity.
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) value = std::min(value * 10.0 + (*p - '0'), 1.0e300);
  if (*p == '.' || *p == DecimalSeparator) {
    double place = 0.1;
    // "-12.5x" builds 12, adds 5 * 0.1, stops at the x and gives -12.5.
    for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p, place /= 10.0) value += (*p - '0') * place;
  }
  return sign * std::min(value, kLargestExtrudeNumber);
}

void FormatExtrudeNumber(double value, char* out, size_t size) {
  if (!out || size == 0) return;
  // 1234.5 becomes "1234.50", or "1234,50" with a decimal comma; ReadExtrudeNumber takes both.
  std::snprintf(out, size, "%0.2f", value);
  for (char* c = out; *c; ++c)
    if (*c == '.') *c = DecimalSeparator;
}

void ReadExtrudeFields(HWND dialog, bool shortForm, ExtrudeDrawingSettings& target) {
  // With neither radio checked the target keeps its projection, and that decides which fields are
  // read.
  if (IsDlgButtonChecked(dialog, IDC_EXTRUDE_PARALLEL)) target.projection = 1;
  else if (IsDlgButtonChecked(dialog, IDC_EXTRUDE_PERSPECTIVE)) target.projection = 0;
  if (target.projection == 1) {
    target.angle = FieldNumber(dialog, IDC_EXTRUDE_HORIZONTAL);
    target.parallelDepth = UnitsToWorld(FieldNumber(dialog, IDC_EXTRUDE_DEPTH));
  } else {
    // The reverse of Refresh: a typed 300 with the ruler's zero at 200 is stored as 500. The sum
    // is made in double so that it cannot wrap before rounding.
    target.vanishX = RoundToShort(double(UnitsToWorld(FieldNumber(dialog, IDC_EXTRUDE_HORIZONTAL))) + RulerOrigin.x);
    target.vanishY = RoundToShort(double(UnitsToWorld(FieldNumber(dialog, IDC_EXTRUDE_VERTICAL))) + RulerOrigin.y);
    target.perspectiveDepth = UnitsToWorldD(FieldNumber(dialog, IDC_EXTRUDE_DEPTH));
  }
  // The hidden fields may be out of date, as Refresh skips the light angle in the short form; the
  // target keeps its former values.
  if (shortForm) return;
  target.shaded = IsDlgButtonChecked(dialog, IDC_EXTRUDE_SHADED) ? 1 : 0;
  target.removeHidden = IsDlgButtonChecked(dialog, IDC_EXTRUDE_REMOVE_HIDDEN) ? 1 : 0;
  target.lightAngle = FieldNumber(dialog, IDC_EXTRUDE_LIGHT);
  // The light point follows from the angle and the tool's circle, so it is renewed with the angle
  // or the two would disagree.
  const CoordPoint light = ExtrudeLightPoint(target.lightAngle, ExtrudeCircle.centre, ExtrudeCircle.radius);
  target.lightX = light.x;
  target.lightY = light.y;
}

// Changes labels and visibility only; the numbers for the new projection come from Refresh.
void ShowParallelFields(HWND dialog) {
  ShowControls(dialog, kPerspectiveOnlyControls, std::size(kPerspectiveOnlyControls), false);
  SetControlString(dialog, IDC_EXTRUDE_HORIZONTAL_LABEL, IDS_LABEL_ANGLE);
  SetControlString(dialog, IDC_EXTRUDE_HORIZONTAL_UNIT, IDS_UNIT_DEGREES);
}

void ShowPerspectiveFields(HWND dialog) {
  ShowControls(dialog, kPerspectiveOnlyControls, std::size(kPerspectiveOnlyControls), true);
  SetControlString(dialog, IDC_EXTRUDE_HORIZONTAL_LABEL, IDS_LABEL_HORIZONTAL);
  SetDlgItemUnitName(dialog, IDC_EXTRUDE_HORIZONTAL_UNIT);
}

BOOL CALLBACK EXTRUDEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL answer;
  if (ThreeDDialogMessage(dialog, message, wParam, lParam, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(lParam));
    case WM_KEYDOWN:
      if (wParam == VK_F1) ShowHelp(kHelpContext, kExtrudeHelp);
      return FALSE;
    case kExtrudeRefresh:
      Refresh(dialog);
      return DialogAnswer(dialog, 1);
    case kRollUpToggleMessage:
      ToggleRollUp(dialog, &g_ext.rollUp);
      // Unrolling takes the extrude tool back, the counterpart of OtherToolChosen, which rolls up
      // when another tool is chosen.
      if (!g_ext.rollUp.rolledUp) SetCurrentTool(kToolExtrude);
      return TRUE;
    case kExtrudeDropGizmo: OtherToolChosen(dialog); return TRUE;
    case kExtrudeSelectionNotice:
    case kExtrudeUndoneNotice: SelectionMayHaveChanged(dialog); return TRUE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return PostRollUpForCaptionPress(dialog, message, wParam);
    case kClearWordMessage:
    case kClearWordMessage2: return AnswerClearWord(dialog, lParam);
    // Also covers a window destroyed without Close, as when its owner goes away.
    case WM_DESTROY: Forget(dialog); return FALSE;
  }
  return FALSE;
}

HWND OpenExtrudeDialog(HWND owner) {
  if (ExtrudeDialogWindow) return ExtrudeDialogWindow;
  RegisterProgramDialogs();
  FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(EXTRUDEDLG), AppInstance);
  if (!thunk) return HWND();
  HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_EXTRUDE), owner, reinterpret_cast<DLGPROC>(thunk));
  if (!dialog) {
    // The thunk is not yet in g_ext, so Forget cannot free it and it has to be freed here.
    FreeProcInstance(thunk);
    ExtrudeDialogWindow = HWND();
    return HWND();
  }
  g_ext.procInstance = thunk;
  ExtrudeDialogWindow = dialog;
  return dialog;
}
