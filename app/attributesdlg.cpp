/*
 * Turns fill and line kinds into combo box entries, sets the current dash pattern from a command
 * number, converts typed widths and dash lengths to stored units, and runs the modal line width
 * dialog. RunLineWidthDialog passes a range on its own stack to the dialog procedure, which keeps
 * it in a file-level pointer for the field and spin helpers. That pointer is valid while the
 * dialog is up, so the helpers must not run before WM_INITDIALOG or after the dialog has closed.
 */
#include "app/attributesdlg.h"

#include <algorithm>

#include "app/entrypoints.h"
#include "app/frame.h"
#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/units.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "model/linestyle.h"

namespace {

enum ComboEntry : int {
  CE_NONE_SELECTED = -1,
  CE_NONE = 1,
  CE_BLACK = 2,
  CE_WHITE = 3,
  CE_MIX = 4,
  CE_NAMED = 5,
  CE_GRADIENT = 6,
  // Shares 6 with CE_GRADIENT because the numbers index two different lists: a textured line is
  // entry 6 of the line list, a textured fill entry 9 of the fill list.
  CE_LINE_TEXTURED = 6,
  CE_RADIAL = 7,
  CE_PATTERN = 8,
  CE_FILL_TEXTURED = 9,
};

constexpr uint8_t kFullInk = 200;
constexpr double kUnitsPerPoint = 16.0;
constexpr double kQuartersPerPoint = 4.0;
constexpr double kSpinStep = 1.0;

// The entry a solid colour or a kind every list shares selects.
int SolidIndex(uint16_t kind, const uint16_t* solidAtom) {
  if (kind == FK_NONE) return CE_NONE;
  if (kind == FK_NAMED_259) return CE_NAMED;
  if (kind != FK_COLOR) return CE_NONE_SELECTED;
  ColorValue v = AtomColorValue(solidAtom, kColorValueByte);
  const bool noColourInk = v.magenta == 0 && v.cyan == 0 && v.yellow == 0;
  if (noColourInk && v.black == kFullInk) return CE_BLACK;
  if (noColourInk && v.black == 0) return CE_WHITE;
  return CE_MIX;
}

// The Line Style dialog edits the current dash pattern.
constexpr UINT kTemplateLineStyle = 2051;

}  // namespace

int FillComboIndex(uint16_t kind, const uint16_t* solidAtom) {
  switch (kind) {
    case FK_GRADIENT: return CE_GRADIENT;
    case FK_RADIAL: return CE_RADIAL;
    case FK_PATTERN: return CE_PATTERN;
    case FK_TEXTURE: return CE_FILL_TEXTURED;
  }
  return SolidIndex(kind, solidAtom);
}

int LineComboIndex(uint16_t kind, const uint16_t* solidAtom) {
  if (kind == FK_TEXTURE) return CE_LINE_TEXTURED;
  return SolidIndex(kind, solidAtom);
}

void SetDashPatternCommand(uint16_t command) {
  if (command == CMD_LINE_OTHER) {
    RunCommandDialog(kTemplateLineStyle);
    return;
  }
  const uint8_t* dash = DashPatternOfCommand(command);
  if (!dash) return;
  // The pattern's bytes up to and including the zero that ends it.
  for (int i = 0; i < kDashPatternBytes; ++i) {
    CurrentAttributes.dash[i] = dash[i];
    // Bytes after the zero keep what the previous pattern left there, so readers must stop at the
    // zero: a dash of 8, 4, 0 writes three bytes.
    if (dash[i] == 0) break;
  }
}

bool LineWidthFromText(const char* text, uint16_t* units) {
  double points = 0;
  // No dialog is named: a bad text is refused without the beep.
  if (GetDlgFieldReal(&points, text, HWND(), 0) != 0) return false;
  // Accepted points become sixteenths, so 1.5 points stores 24; a refused text leaves *units
  // untouched.
  if (points < 0.0 || points > kMaxLineWidthPoints) return false;
  *units = uint16_t(RoundToShort(points * kUnitsPerPoint));
  return true;
}

bool DashByteFromPoints(double points, uint8_t* byte) {
  // Written as a negated range test so that a value that is not a number fails too. The byte holds
  // quarter points cut down: 2.6 points gives 10.4 and stores 10.
  if (!(points >= 0.0 && points <= kMaxDashPoints)) return false;
  *byte = uint8_t(points * kQuartersPerPoint);
  return true;
}

double StepLineWidth(double value, bool up, double minimum, double maximum) {
  // A step that would pass the limit is not taken at all: with a maximum of 10, 9.5 stays 9.5
  // instead of going to 10.
  if (up && value <= maximum - kSpinStep) value += kSpinStep;
  if (!up && value >= minimum + kSpinStep) value -= kSpinStep;
  return std::clamp(value, minimum, maximum);
}

namespace {

constexpr int16_t kHelpContextKind = 1;
constexpr int16_t kLineWidthHelp = 439;
constexpr int kWidthFieldChars = 6;

// The dialog's three doubles: the value, the minimum and the maximum.
struct WidthRange {
  double value, minimum, maximum;
};
WidthRange* g_width = nullptr;

void ShowWidth(HWND dialog, double value) {
  char text[kMeasureTextSize];
  FormatMeasureFine(value, text, sizeof text);
  SetDlgItemText(dialog, IDC_LINE_WIDTH_VALUE, text);
}

// The field's value clamped to the range; the current value when the field
// holds no number.
double ReadWidth(HWND dialog) {
  char text[kMeasureTextSize] = {};
  GetDlgItemText(dialog, IDC_LINE_WIDTH_VALUE, text, sizeof text);
  double value = g_width->value;
  if (GetDlgFieldReal(&value, text, HWND(), 0) != 0) value = g_width->value;
  return std::clamp(value, g_width->minimum, g_width->maximum);
}

void SpinWidth(HWND dialog, WPARAM code) {
  if (code != SB_LINEUP && code != SB_LINEDOWN) return;
  const double before = ReadWidth(dialog);
  const double after = StepLineWidth(before, code == SB_LINEUP, g_width->minimum, g_width->maximum);
  g_width->value = after;
  // A step moves by 1, so the whole part changes, as from 2.5 to 3.5; when the limit refused the
  // step the two are equal and the text is not rewritten.
  if (int(after) != int(before)) ShowWidth(dialog, after);
}

}  // namespace

BOOL CALLBACK LINEWIDTHDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      g_width = reinterpret_cast<WidthRange*>(lParam);
      CenterDialog(dialog);
      ShowWidth(dialog, g_width->value);
      SendDlgItemMessage(dialog, IDC_LINE_WIDTH_VALUE, EM_LIMITTEXT, kWidthFieldChars, 0);
      return TRUE;
    case WM_VSCROLL:
      SpinWidth(dialog, wParam);
      return TRUE;
    case WM_KEYUP:
      if (wParam == VK_F1) ShowHelp(kHelpContextKind, kLineWidthHelp);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_LINE_WIDTH_VALUE:
          if (HIWORD(lParam) == EN_KILLFOCUS) {
            g_width->value = ReadWidth(dialog);
            ShowWidth(dialog, g_width->value);
          }
          return TRUE;
        case IDOK:
          // Enter can press OK without moving the focus, so EN_KILLFOCUS may not have come and the
          // field is read once more.
          g_width->value = ReadWidth(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_DIALOG_HELP:
          ShowHelp(kHelpContextKind, kLineWidthHelp);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

double RunLineWidthDialog(double points) {
  WidthRange range{points, 0.0, kMaxLineWidthPoints};
  RegisterProgramDialogs();
  int result = DialogBoxParam(AppInstance, MAKEINTRESOURCE(IDD_LINE_WIDTH), Frame.frame, LINEWIDTHDLG,
                              reinterpret_cast<LPARAM>(&range));
  g_width = nullptr;
  // Cancel ends with 0 and a dialog that could not be created gives -1; both return the caller's
  // points, dropping what the spin changed in range.
  return result == 1 ? range.value : points;
}
