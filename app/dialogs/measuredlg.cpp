// The Measurements dialog. The fields show the settings in the current unit;
// a unit button changes the unit at once and shows the fields, typed values
// included, in the new unit, but the values are committed only by OK.
// Cancel restores the unit the dialog opened with.
#include "app/dialogs/measuredlg.h"

#include <cmath>
#include <cstdio>

#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/units.h"
#include "model/geometry.h"

namespace {

constexpr int16_t kMeasurementsHelpContext = 182;
// Characters read from a field to check it, and to take its value.
constexpr int kCheckChars = 21;
constexpr int kValueChars = 31;
constexpr double kLargestAngle = 360.0;
constexpr Coord kLargestMove = 1152;
constexpr Coord kRefusedMove = 1;
constexpr double kLargestGrid = 1152.0;
constexpr double kSmallestGrid = 10.0;  // below it an axis has no grid
// The control angle's spin steps by 5 degrees within 0 to 45.
constexpr int kAngleStep = 5;
constexpr int kLargestSpunAngle = 45;

// The lengths the spin controls step through, per unit; -1 is an empty slot.
constexpr int kSpinSteps = 11;
constexpr double kNoStep = -1.0;
constexpr double kSpinTable[3][kSpinSteps] = {
    {-1, -1, -1, -1, 0, 0.03125, 0.0625, 0.125, 0.25, 0.5, 1.0},
    {0, 1, 2, 3, 4, 6, 8, 12, 18, 24, 36},
    {-1, -1, -1, -1, 0, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0},
};

// The four fields, in the order OK checks them.
enum Field { F_ANGLE, F_MOVE, F_GRID_H, F_GRID_V, kFieldCount };
constexpr int kFieldEdit[kFieldCount] = {IDC_MEAS_ANGLE, IDC_MEAS_MOVE, IDC_MEAS_GRID_H, IDC_MEAS_GRID_V};
constexpr int kFieldSpin[kFieldCount] = {IDC_MEAS_ANGLE_SPIN, IDC_MEAS_MOVE_SPIN, IDC_MEAS_GRID_H_SPIN,
                                         IDC_MEAS_GRID_V_SPIN};

struct MeasurementsDialogState {
  int16_t openedUnit;
  double openedScale;
  bool edited[kFieldCount];
  bool filling;  // the dialog is writing its own fields
};
MeasurementsDialogState g_dlg{};

// The settings a unit switch puts back after showing them in the new unit.
struct MeasurementValues {
  double angle;
  Coord move;
  double grid[2];
  double scale;
};

MeasurementValues KeepValues() {
  return MeasurementValues{ConstrainAngle, NudgeDistance, {GridSpacing[0], GridSpacing[1]}, MeasurementScale};
}

void PutValuesBack(const MeasurementValues& v) {
  ConstrainAngle = v.angle;
  NudgeDistance = v.move;
  SetGridSpacing(0, v.grid[0]);
  SetGridSpacing(1, v.grid[1]);
  SetMeasurementScale(v.scale);
}

void SetFieldNumber(HWND dialog, int id, const char* format, double value) {
  char text[kMeasureTextSize];
  std::snprintf(text, sizeof text, format, value);
  for (char* c = text; *c; ++c)
    if (*c == '.') *c = DecimalSeparator;
  SetDlgItemText(dialog, id, text);
}

double FieldNumber(HWND dialog, int id) {
  char text[kValueChars] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return ParseLocaleNumber(text);
}

void FillMeasurementsDialog(HWND dialog) {
  g_dlg.filling = true;
  SetFieldNumber(dialog, IDC_MEAS_ANGLE, "%0.2f", ConstrainAngle);
  SetDlgItemMeasureReal(dialog, NudgeDistance, IDC_MEAS_MOVE);
  SetDlgItemGrid(dialog, GridSpacing[0], IDC_MEAS_GRID_H);
  SetDlgItemGrid(dialog, GridSpacing[1], IDC_MEAS_GRID_V);
  SetDlgItemUnitName(dialog, IDC_MEAS_GRID_H_UNIT);
  SetDlgItemUnitName(dialog, IDC_MEAS_GRID_V_UNIT);
  SetDlgItemUnitName(dialog, IDC_MEAS_MOVE_UNIT);
  g_dlg.filling = false;
}

double GridFromField(HWND dialog, int id) {
  double world = UnitsToWorldPlain(FieldNumber(dialog, id));
  if (!(world >= 0.0)) world = 0.0;
  if (world > kLargestGrid) world = kLargestGrid;
  return world < kSmallestGrid ? 0.0 : world;
}

// Commits the edited fields; with rebuild the constraint directions follow
// the control angle.
void ApplyEditedFields(HWND dialog, bool rebuild) {
  if (g_dlg.edited[F_ANGLE]) {
    double angle = FieldNumber(dialog, IDC_MEAS_ANGLE);
    if (angle < -kLargestAngle || angle > kLargestAngle) angle = 0.0;
    ConstrainAngle = angle;
    if (rebuild) SetConstrainAngle(angle);
  }
  if (g_dlg.edited[F_MOVE]) {
    Coord move = GetDlgItemMeasure(dialog, IDC_MEAS_MOVE);
    NudgeDistance = move < 0 || move > kLargestMove ? kRefusedMove : move;
  }
  if (g_dlg.edited[F_GRID_H]) SetGridSpacing(0, GridFromField(dialog, IDC_MEAS_GRID_H));
  if (g_dlg.edited[F_GRID_V]) SetGridSpacing(1, GridFromField(dialog, IDC_MEAS_GRID_V));
}

// The next length of the unit's spin table above (up) or below the value;
// false when there is none.
bool NextSpinLength(double value, bool up, double* out) {
  const double* table = kSpinTable[CurrentMeasurementUnit()];
  if (up) {
    if (value >= table[kSpinSteps - 1]) return false;
    for (int i = 0; i < kSpinSteps; ++i)
      if (table[i] != kNoStep && table[i] > value) return (*out = table[i]), true;
    return false;
  }
  for (int i = kSpinSteps - 1; i >= 0; --i)
    if (table[i] != kNoStep && table[i] < value) return (*out = table[i]), true;
  return false;
}

// The control angle steps by whole multiples of 5 within 0 to 45.
bool NextSpinAngle(double value, bool up, double* out) {
  int n = static_cast<int>(std::trunc(std::fmax(std::fmin(value, 1e6), -1e6)));
  if (up) {
    if (n > kLargestSpunAngle) return false;
    int below = n >= 0 ? n / kAngleStep : -((-n + kAngleStep - 1) / kAngleStep);  // floor(n / 5)
    int next = below * kAngleStep + kAngleStep;
    *out = next > kLargestSpunAngle ? kLargestSpunAngle : next;
    return true;
  }
  if (n < 0) return false;
  int below = n % kAngleStep == 0 ? n - kAngleStep : n / kAngleStep * kAngleStep;
  *out = below < 0 ? 0 : below;
  return true;
}

void Spin(HWND dialog, WPARAM code, LPARAM lParam) {
  if (code != SB_LINEUP && code != SB_LINEDOWN) return;
  HWND spin{HIWORD(lParam)};
  int id = static_cast<int16_t>(GetWindowWord(spin, GWW_ID));
  int field = 0;
  while (field < kFieldCount && kFieldSpin[field] != id) ++field;
  if (field == kFieldCount) return;
  g_dlg.edited[field] = true;
  int edit = kFieldEdit[field];
  double value = FieldNumber(dialog, edit), next = 0.0;
  bool up = code == SB_LINEUP;
  if (field == F_ANGLE) {
    if (NextSpinAngle(value, up, &next)) SetFieldNumber(dialog, edit, "%-0.2f", next);
    return;
  }
  if (!NextSpinLength(value, up, &next)) return;
  char text[kMeasureTextSize];
  FormatMeasureFine(next, text, sizeof text);
  SetDlgItemText(dialog, edit, text);
}

BOOL InitMeasurementsDialog(HWND dialog) {
  g_dlg.openedUnit = MeasurementUnits;
  g_dlg.openedScale = MeasurementScale;
  CheckRadioButton(dialog, IDC_MEAS_INCHES, IDC_MEAS_CENTIMETRES, IDC_MEAS_INCHES + CurrentMeasurementUnit());
  FillMeasurementsDialog(dialog);
  for (bool& edited : g_dlg.edited) edited = false;
  CenterDialog(dialog);
  return TRUE;
}

void SwitchUnit(HWND dialog, int id) {
  MeasurementValues kept = KeepValues();
  ApplyEditedFields(dialog, false);
  CheckRadioButton(dialog, IDC_MEAS_INCHES, IDC_MEAS_CENTIMETRES, id);
  SetMeasurementUnits(static_cast<int16_t>(id - IDC_MEAS_INCHES));
  FillMeasurementsDialog(dialog);
  PutValuesBack(kept);
}

void CommitMeasurements(HWND dialog) {
  for (int field = 0; field < kFieldCount; ++field) {
    char text[kCheckChars] = "";
    GetDlgItemText(dialog, kFieldEdit[field], text, sizeof text);
    if (GetDlgFieldReal(nullptr, text, dialog, kFieldEdit[field])) return;
  }
  ApplyEditedFields(dialog, true);
  if (FramePreferences.grid) RepaintAllViews();
  EndDialog(dialog, 1);
}

BOOL MeasurementsCommand(HWND dialog, int id, int notification) {
  if (id >= IDC_MEAS_INCHES && id <= IDC_MEAS_CENTIMETRES) {
    SwitchUnit(dialog, id);
    return TRUE;
  }
  for (int field = 0; field < kFieldCount; ++field)
    if (kFieldEdit[field] == id) {
      if (notification == EN_CHANGE && !g_dlg.filling) g_dlg.edited[field] = true;
      return TRUE;
    }
  switch (id) {
    case IDOK:
      CommitMeasurements(dialog);
      return TRUE;
    case IDCANCEL:
      SetMeasurementUnits(g_dlg.openedUnit);
      SetMeasurementScale(g_dlg.openedScale);
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_DIALOG_HELP:
      ShowHelp(kHelpContext, kMeasurementsHelpContext);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL MEASUREDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return InitMeasurementsDialog(dialog);
    case WM_COMMAND:
      return MeasurementsCommand(dialog, static_cast<int>(wParam), HIWORD(lParam));
    case WM_VSCROLL:
      Spin(dialog, wParam, lParam);
      return TRUE;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        ShowHelp(kHelpContext, kMeasurementsHelpContext);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

int RunMeasurementsDialog(HWND owner) {
  RegisterProgramDialogs();
  return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_MEASUREMENTS), owner, MEASUREDLG);
}
