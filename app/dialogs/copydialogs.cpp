/*
 * Runs the modal dialogs for linear, rectangular and circular copies, which fill in the settings
 * of such a copy but make no copies themselves. RunCopyDialog remembers the four current settings
 * and the function that writes them back, then opens the dialog; its procedure passes each message
 * to CopyDialog with its own show, OK and command functions. OK reads the fields, stores settings
 * and ends the dialog with 1 once its checks pass. A failed check leaves the dialog open, possibly
 * with new settings already stored, which is why Cancel writes the remembered ones back.
 */
#include "app/dialogs/copydialogs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/coord.h"
#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/utilities.h"
#include "base/viewtable.h"
#include "model/arrange.h"
#include "model/modify.h"
#include "model/select.h"
#include "render/views.h"

namespace {

constexpr int16_t kLinearHelp = 141, kRectangularHelp = 142, kCircularHelp = 143;
constexpr int16_t kMostLinearCopies = 10000, kMostRowsOrColumns = 2000, kMostCircularCopies = 3600;
constexpr double kRadiansPerDegree = 0.01745329252;
constexpr double kDegreesPerRadian = 57.295779512896175;
constexpr int kFieldChars = 32;
constexpr WORD kSelectAllEnd = 0x7FFF;

// LinearCopySettings: count, mode, step x, step y. RectangularCopySettings:
// rows, columns, row spacing (y), column spacing (x). CircularCopySettings:
// count, centre mode, centre x, centre y.
constexpr int16_t kModeRelative = 1, kModePolar = 2;
constexpr int16_t kCentreAtLastPoint = 0, kCentreAt = 1;

// The settings the open dialog started with, put back by Cancel. The copy
// dialogs are modal, so one open at a time.
using CopySettingsWriter = void (*)(const int16_t (&values)[4]);
// One buffer serves the three dialogs, since each kind of settings is four int16_t values.
int16_t g_opened[4];
CopySettingsWriter g_putBack = nullptr;
// While the dialog writes the centre fields itself, their change notices
// are not the user's typing.
bool g_fillingCentre = false;

void Remember(const int16_t (&settings)[4], CopySettingsWriter putBack) {
  g_putBack = putBack;
  std::memcpy(g_opened, settings, sizeof g_opened);
}
void PutBack() {
  if (g_putBack) g_putBack(g_opened);
}

// Cancel reaches these two through g_putBack; the rectangular settings have their writer
// elsewhere, and RectangularOk stores through that same function.
void SetLinearCopySettings(const int16_t (&values)[4]) { std::memcpy(LinearCopySettings, values, sizeof values); }
void SetCircularCopySettings(const int16_t (&values)[4]) { std::memcpy(CircularCopySettings, values, sizeof values); }

void Prepare(HWND dialog, std::initializer_list<int> fields) {
  CenterDialog(dialog);
  for (int id : fields) SetupPenEdit(GetDlgItem(dialog, id), 0);
}

void FocusAndSelect(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  SetFocus(field);
  // The low word is the start and the high word the end of the selection; an end this large takes
  // in the field's whole text.
  SendMessage(field, EM_SETSEL, 0, MAKELPARAM(0, kSelectAllEnd));
}

// Each field's text; false (the field refused: beep, focus) when it does
// not read as a whole number.
bool ReadInt(HWND dialog, int id, int16_t* out) {
  // Room for 32 characters and the terminator; GetDlgItemText cuts off a longer text.
  char text[kFieldChars + 1] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return GetDlgFieldInt(out, text, 0, dialog, id) == 0;
}
bool ReadReal(HWND dialog, int id, double* out) {
  char text[kFieldChars + 1] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return GetDlgFieldReal(out, text, dialog, id) == 0;
}

// The count as stored: a count of 0 is taken as 1.
int16_t AtLeastOne(int16_t count) { return count == 0 ? int16_t(1) : count; }

// A count of 0 becomes 1 in its field with a beep; false then and for a
// count beyond the range (told with 4036), the focus back on its field.
bool CountInRange(HWND dialog, int id, int16_t count, int16_t most) {
  // The dialog stays open so that the user sees the 1 put in the field and confirms it with
  // another OK.
  if (count == 0) {
    MessageBeep(0);
    SetDlgItemInt(dialog, id, 1, TRUE);
    FocusAndSelect(dialog, id);
    return false;
  }
  // A negative count gets the same message as one that is too large.
  if (count < 1 || count > most) {
    MessageBoxById(IDS_CAP_COPY_SELECTED, IDS_TOO_MANY_COPIES, nullptr, MB_OK);
    FocusAndSelect(dialog, id);
    return false;
  }
  return true;
}

// Whether the selection moved by the offset (worked in 32 bits, so that a
// large count times a large step cannot wrap) stays in the drawing area;
// told with 4041 when not.
bool StaysInDrawingArea(int32_t dx, int32_t dy) {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  const int32_t xmin = q.box[kSelXMin], xmax = q.box[kSelXMax], ymin = q.box[kSelYMin], ymax = q.box[kSelYMax];
  // A box whose minimum exceeds its maximum holds nothing to move, so it passes.
  if (xmin > xmax || ymin > ymax) return true;
  // The whole box is moved, not just a corner: a box from 100 to 300 moved by 500 is tested as 600
  // to 800.
  if (OnPasteboard(xmin + dx, xmax + dx, ymin + dy, ymax + dy)) return true;
  MessageBoxById(IDS_CAP_COPY_SELECTED, IDS_TOO_FAR_OFF_PAGE, nullptr, MB_OK);
  return false;
}

void SetLabel(HWND dialog, int id, UINT stringId) { SetDlgItemText(dialog, id, LoadStringStatic(stringId)); }

// ---- Linear copy -------------------------------------------------------------------------

int16_t CheckedMode(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_COPY_POLAR) ? kModePolar : kModeRelative; }

// Changes the labels and units but not the numbers typed: a horizontal step of 2 is read as a
// distance of 2 once polar is chosen.
void ShowLinearLabels(HWND dialog, int16_t mode) {
  CheckRadioButton(dialog, IDC_COPY_RELATIVE, IDC_COPY_POLAR, mode == kModePolar ? IDC_COPY_POLAR : IDC_COPY_RELATIVE);
  if (mode == kModePolar) {
    SetLabel(dialog, IDC_COPY_LABEL_X, IDS_LABEL_DISTANCE);
    SetLabel(dialog, IDC_COPY_LABEL_Y, IDS_LABEL_ANGLE);
    SetDlgItemUnitName(dialog, IDC_COPY_UNIT_X);
    SetLabel(dialog, IDC_COPY_UNIT_Y, IDS_UNIT_DEGREES);
  } else {
    SetLabel(dialog, IDC_COPY_LABEL_X, IDS_LABEL_HORIZONTAL);
    SetLabel(dialog, IDC_COPY_LABEL_Y, IDS_LABEL_VERTICAL);
    SetDlgItemUnitName(dialog, IDC_COPY_UNIT_X);
    SetDlgItemUnitName(dialog, IDC_COPY_UNIT_Y);
  }
}

// One decimal with the locale's decimal character, so that OK reads it back.
void ShowDegrees(HWND dialog, int id, double degrees) {
  char text[kFieldChars];
  std::snprintf(text, sizeof text, "%.1f", degrees);
  for (char* c = text; *c; ++c)
    if (*c == '.') *c = DecimalSeparator;
  SetDlgItemText(dialog, id, text);
}

void ShowLinear(HWND dialog) {
  // A stored mode other than polar shows as relative.
  const int16_t mode = LinearCopySettings[1] == kModePolar ? kModePolar : kModeRelative;
  SetDlgItemInt(dialog, IDC_COPY_COUNT, UINT(LinearCopySettings[0]), TRUE);
  ShowLinearLabels(dialog, mode);
  // The step is stored as x and y in both modes, so the polar view is worked out each time. Steps
  // of 300 and 400 show as a distance of 500 at 53.1 degrees.
  const double x = LinearCopySettings[2], y = LinearCopySettings[3];
  if (mode == kModePolar) {
    SetDlgItemMeasureReal(dialog, std::sqrt(x * x + y * y), IDC_COPY_X);
    ShowDegrees(dialog, IDC_COPY_Y, std::atan2(y, x) * kDegreesPerRadian);
  } else {
    SetDlgItemMeasure(dialog, LinearCopySettings[2], IDC_COPY_X);
    SetDlgItemMeasure(dialog, LinearCopySettings[3], IDC_COPY_Y);
  }
}

void LinearOk(HWND dialog) {
  int16_t count = 0;
  double first = 0, second = 0;
  // These reads make sure that the fields hold numbers, and stop at the first that does not. The
  // steps are read again below as measures; of the values read here, the second is used as the
  // angle in polar mode.
  if (!ReadInt(dialog, IDC_COPY_COUNT, &count) || !ReadReal(dialog, IDC_COPY_X, &first) ||
      !ReadReal(dialog, IDC_COPY_Y, &second))
    return;
  const int16_t mode = CheckedMode(dialog);
  Coord dx, dy;
  if (mode == kModePolar) {
    const double distance = GetDlgItemMeasure(dialog, IDC_COPY_X);
    // A distance of 100 at 30 degrees gives 86.6 across and 50 along y before RoundToShort makes
    // them coordinates.
    dx = RoundToShort(std::cos(second * kRadiansPerDegree) * distance);
    dy = RoundToShort(std::sin(second * kRadiansPerDegree) * distance);
  } else {
    dx = GetDlgItemMeasure(dialog, IDC_COPY_X);
    dy = GetDlgItemMeasure(dialog, IDC_COPY_Y);
  }
  // Stored before the checks, as typed; Cancel puts back the earlier ones.
  const int16_t values[4] = {AtLeastOne(count), mode, dx, dy};
  std::memcpy(LinearCopySettings, values, sizeof values);
  // The count is checked as typed, not as stored: a typed 0 is stored as 1 but still keeps the
  // dialog open.
  if (!CountInRange(dialog, IDC_COPY_COUNT, count, kMostLinearCopies)) return;
  // Without a step in either direction the copies would lie on top of the original. One zero step
  // is fine here.
  if (dx == 0 && dy == 0) {
    MessageBoxById(IDS_CAP_COPY_SELECTED, IDS_COPY_SPACING, nullptr, MB_OK);
    return;
  }
  // Tests the last copy, the farthest one: 5 copies at a step of 100 move the box by 500, and the
  // earlier copies lie between. The factors are widened first, as 10000 copies at 100 make
  // 1,000,000, far beyond 16 bits.
  if (!StaysInDrawingArea(int32_t(count) * dx, int32_t(count) * dy)) return;
  EndDialog(dialog, 1);
}

// ---- Rectangular copy ----------------------------------------------------------------------

void ShowRectangular(HWND dialog) {
  SetDlgItemInt(dialog, IDC_COPY_ROWS, UINT(RectangularCopySettings[0]), TRUE);
  SetDlgItemInt(dialog, IDC_COPY_COLUMNS, UINT(RectangularCopySettings[1]), TRUE);
  SetDlgItemMeasure(dialog, RectangularCopySettings[2], IDC_COPY_ROW_SPACING);
  SetDlgItemMeasure(dialog, RectangularCopySettings[3], IDC_COPY_COLUMN_SPACING);
  SetDlgItemUnitName(dialog, IDC_COPY_UNIT_ROWS);
  SetDlgItemUnitName(dialog, IDC_COPY_UNIT_COLUMNS);
}

void RectangularOk(HWND dialog) {
  int16_t rows = 0, columns = 0;
  double unused = 0;
  // The spacings are read here only to refuse text that is no number; their values come from
  // GetDlgItemMeasure below. The order of the tests decides which bad field is complained about
  // first.
  if (!ReadInt(dialog, IDC_COPY_ROWS, &rows) || !ReadReal(dialog, IDC_COPY_ROW_SPACING, &unused) ||
      !ReadInt(dialog, IDC_COPY_COLUMNS, &columns) || !ReadReal(dialog, IDC_COPY_COLUMN_SPACING, &unused))
    return;
  const Coord rowSpacing = GetDlgItemMeasure(dialog, IDC_COPY_ROW_SPACING);
  const Coord columnSpacing = GetDlgItemMeasure(dialog, IDC_COPY_COLUMN_SPACING);
  const int16_t values[4] = {AtLeastOne(rows), AtLeastOne(columns), rowSpacing, columnSpacing};
  // Stored before the checks, as in the linear dialog, with the row spacing (y) ahead of the
  // column spacing (x).
  SetRectangularCopySettings(values);
  if (!CountInRange(dialog, IDC_COPY_ROWS, rows, kMostRowsOrColumns) ||
      !CountInRange(dialog, IDC_COPY_COLUMNS, columns, kMostRowsOrColumns))
    return;
  // Either spacing being 0 is refused, whereas the linear dialog refuses only when both steps are.
  if (rowSpacing == 0 || columnSpacing == 0) {
    MessageBoxById(IDS_CAP_COPY_SELECTED, IDS_COPY_SPACING, nullptr, MB_OK);
    return;
  }
  // Columns go along x and rows along y: 3 columns at 200 and 2 rows at 100 test a move of 600 by
  // 200.
  if (!StaysInDrawingArea(int32_t(columns) * columnSpacing, int32_t(rows) * rowSpacing)) return;
  EndDialog(dialog, 1);
}

// ---- Circular copy -------------------------------------------------------------------------

struct PointAndOrigin {
  CoordPoint last, origin;
};
PointAndOrigin LastPointAndOrigin() {
  // Both points start as RulerOrigin, which is what they stay if the call does not fill them in.
  PointAndOrigin p{RulerOrigin, RulerOrigin};
  GetLastPointAndOrigin(CurrentViewSlot, &p.last, &p.origin);
  return p;
}

// Takes a 32-bit value because the sum or difference of two coordinates can leave the 16-bit
// range: 20000 less -20000 is 40000.
Coord Clamped(int32_t v) { return RoundToShort(double(v)); }

void ShowCentre(HWND dialog, CoordPoint centre) {
  // The centre is kept in drawing coordinates but shown relative to the origin: 500 with the
  // origin at 200 shows as 300. CircularOk adds the origin again.
  const CoordPoint origin = LastPointAndOrigin().origin;
  // An edit control sends EN_CHANGE while its text is being set, so the flag has to span both
  // writes. Without it, choosing the last point would at once switch the choice to the typed
  // centre.
  g_fillingCentre = true;
  SetDlgItemMeasure(dialog, Clamped(int32_t(centre.x) - origin.x), IDC_COPY_X);
  SetDlgItemMeasure(dialog, Clamped(int32_t(centre.y) - origin.y), IDC_COPY_Y);
  g_fillingCentre = false;
}

void ChooseCentreMode(HWND dialog, int16_t mode) {
  CheckRadioButton(dialog, IDC_COPY_AT_LAST_POINT, IDC_COPY_AT,
                   mode == kCentreAt ? IDC_COPY_AT : IDC_COPY_AT_LAST_POINT);
}

void ShowCircular(HWND dialog) {
  SetDlgItemInt(dialog, IDC_COPY_COUNT, UINT(CircularCopySettings[0]), TRUE);
  ShowCentre(dialog, CoordPoint{CircularCopySettings[2], CircularCopySettings[3]});
  SetDlgItemUnitName(dialog, IDC_COPY_UNIT_X);
  SetDlgItemUnitName(dialog, IDC_COPY_UNIT_Y);
  ChooseCentreMode(dialog, CircularCopySettings[1] == kCentreAt ? kCentreAt : kCentreAtLastPoint);
}

void CircularOk(HWND dialog) {
  int16_t count = 0;
  const bool at = IsDlgButtonChecked(dialog, IDC_COPY_AT) != 0;
  double unused = 0;
  if (!ReadInt(dialog, IDC_COPY_COUNT, &count)) return;
  // The centre fields matter just for a typed centre; with the last point chosen their text is not
  // checked.
  if (at && (!ReadReal(dialog, IDC_COPY_X, &unused) || !ReadReal(dialog, IDC_COPY_Y, &unused))) return;
  // The count alone is stored before its check; the centre mode and point follow once the count
  // has passed.
  CircularCopySettings[0] = AtLeastOne(count);
  if (!CountInRange(dialog, IDC_COPY_COUNT, count, kMostCircularCopies)) return;
  const PointAndOrigin p = LastPointAndOrigin();
  // The last point is asked for again at OK, so its position at that moment is what gets stored,
  // whatever the fields show.
  CoordPoint centre = p.last;
  if (at) {
    centre.x = Clamped(int32_t(p.origin.x) + GetDlgItemMeasure(dialog, IDC_COPY_X));
    centre.y = Clamped(int32_t(p.origin.y) + GetDlgItemMeasure(dialog, IDC_COPY_Y));
  }
  CircularCopySettings[1] = at ? kCentreAt : kCentreAtLastPoint;
  CircularCopySettings[2] = centre.x;
  CircularCopySettings[3] = centre.y;
  EndDialog(dialog, 1);
}

void CircularCommand(HWND dialog, int id, WORD notice) {
  switch (id) {
    case IDC_COPY_AT_LAST_POINT:
      ChooseCentreMode(dialog, kCentreAtLastPoint);
      // Puts the last point in the fields, so that they show the centre this choice stands for.
      ShowCentre(dialog, LastPointAndOrigin().last);
      break;
    case IDC_COPY_AT: ChooseCentreMode(dialog, kCentreAt); break;
    case IDC_COPY_X:
    case IDC_COPY_Y:
      // Typing in either field means a centre of the user's own, so the choice follows.
      if (notice == EN_CHANGE && !g_fillingCentre) ChooseCentreMode(dialog, kCentreAt);
      break;
  }
}

// ---- The procedures ------------------------------------------------------------------------

// What the three procedures share: help, OK and Cancel.
BOOL CopyDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, int16_t help, void (*show)(HWND),
                void (*ok)(HWND), void (*command)(HWND, int, WORD)) {
  if (IsDialogHelpRequest(message, wParam)) {
    ShowHelp(kHelpContext, help);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      // One list serves the three dialogs; GetDlgItem gives a null window for an id that a
      // template does not have.
      Prepare(dialog, {IDC_COPY_ROWS, IDC_COPY_ROW_SPACING, IDC_COPY_COUNT, IDC_COPY_X, IDC_COPY_Y});
      show(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (int(wParam)) {
        // The OK function decides whether the dialog ends; when it returns without EndDialog, the
        // dialog stays open for a correction.
        case IDOK: ok(dialog); return TRUE;
        case IDCANCEL:
          PutBack();
          EndDialog(dialog, 0);
          return TRUE;
      }
      // In a 16-bit WM_COMMAND the control's id is in wParam and its notification code in the high
      // word of lParam. The rectangular dialog passes no command function, hence the test.
      if (command) command(dialog, int(wParam), HIWORD(lParam));
      return TRUE;
  }
  return FALSE;
}

void LinearCommand(HWND dialog, int id, WORD) {
  if (id == IDC_COPY_RELATIVE) ShowLinearLabels(dialog, kModeRelative);
  if (id == IDC_COPY_POLAR) ShowLinearLabels(dialog, kModePolar);
}

}  // namespace

BOOL LINECOPYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CopyDialog(dialog, message, wParam, lParam, kLinearHelp, ShowLinear, LinearOk, LinearCommand);
}

BOOL RECTCOPYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CopyDialog(dialog, message, wParam, lParam, kRectangularHelp, ShowRectangular, RectangularOk, nullptr);
}

BOOL CIRCCOPYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CopyDialog(dialog, message, wParam, lParam, kCircularHelp, ShowCircular, CircularOk, CircularCommand);
}

int RunCopyDialog(uint16_t subOperation, HWND owner) {
  RegisterProgramDialogs();
  switch (subOperation) {
    case AS_LINEAR_COPIES:
      // Remembered before the dialog opens, because a refused OK may already have changed the
      // settings by the time Cancel is pressed.
      Remember(LinearCopySettings, SetLinearCopySettings);
      return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_LINEAR_COPY), owner, LINECOPYDLG);
    case AS_RECTANGULAR_COPIES:
      Remember(RectangularCopySettings, SetRectangularCopySettings);
      return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_RECTANGULAR_COPY), owner, RECTCOPYDLG);
    case AS_CIRCULAR_COPIES:
      Remember(CircularCopySettings, SetCircularCopySettings);
      return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_CIRCULAR_COPY), owner, CIRCCOPYDLG);
  }
  // An unknown operation answers -1, which DialogBox also returns when it cannot create the
  // dialog.
  return -1;
}
