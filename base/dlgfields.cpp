/*
 * Moves numbers and lengths between dialog fields and program values. The two number readers work
 * on a trimmed copy of the text, walk it with one pointer and hand a bad field to RefuseField,
 * whose result they return. Lengths take another path: the text goes through the measure parser or
 * formatter and the unit conversion, and nothing is refused here.
 */
#include "base/dlgfields.h"

#include <cctype>
#include <cstring>

#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/units.h"

namespace {

// Characters a length field is read with, its terminator included.
constexpr int kMeasureFieldChars = 31;
// Characters of a class name compared by GetFieldControlKind.
constexpr int kClassNameChars = 21;
constexpr int kUnitNameChars = 10;
// The whole text, as EM_SETSEL and CB_SETEDITSEL take it.
constexpr int kSelectionEnd = 32767;
constexpr int32_t kLargestField = 32767;

// isdigit is undefined for negative values, which characters above 127 can be, hence the cast.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool EndsField(char c) { return c == 0 || c == ' '; }

// The trimmed copy of a field text, cut at the buffer's size.
struct TrimmedText {
  char buffer[256];
  // Points into buffer, so a copied struct would still refer to the first one's text.
  const char* text;
};
void Trim(const char* text, TrimmedText* out) {
  std::strncpy(out->buffer, text, sizeof out->buffer - 1);
  // strncpy writes no terminator when the text fills the buffer.
  out->buffer[sizeof out->buffer - 1] = 0;
  out->text = TrimBlanks(out->buffer);
}

}  // namespace

// Only the space character counts as a blank; a tab stays. The result may point inside the text,
// so an allocated text must be freed by its original pointer.
char* TrimBlanks(char* text) {
  if (!text) return text;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
  while (*text == ' ') ++text;
  return text;
}

uint16_t GetFieldControlKind(HWND control) {
  char name[kClassNameChars] = "";
  if (!GetClassName(control, name, sizeof name)) return kFieldOther;
  // Lower case makes the comparison independent of how the class name is spelled, "Edit" or
  // "EDIT".
  AnsiLower(name);
  if (std::strcmp(name, "edit") == 0) return kFieldEdit;
  if (std::strcmp(name, "combobox") == 0) return kFieldComboBox;
  return kFieldOther;
}

void SelectAllFieldText(HWND control) {
  switch (GetFieldControlKind(control)) {
    case kFieldEdit:
      SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, kSelectionEnd));
      break;
    case kFieldComboBox:
      SendMessage(control, CB_SETEDITSEL, 0, MAKELPARAM(0, kSelectionEnd));
      break;
  }
}

// The result is 1 even without a dialog or control, so a reader can return it directly and can
// also parse text that has no field behind it.
uint16_t RefuseField(HWND dialog, int controlId) {
  HWND control = dialog ? GetDlgItem(dialog, controlId) : HWND();
  if (control && IsWindow(control)) {
    MessageBeep(0);
    SetFocus(control);
    SelectAllFieldText(control);
  }
  return 1;
}

// The digits are summed wide and the field is refused once the value leaves
// the 16-bit range, so that no typed number wraps round to another.
uint16_t GetDlgFieldInt(int16_t* out, const char* text, int16_t allowMinus, HWND dialog, int controlId) {
  TrimmedText t;
  Trim(text ? text : "", &t);
  const char* p = t.text;
  bool negative = false;
  if (*p == '+') {
    ++p;
  } else if (*p == '-' && allowMinus) {
    // Without allowMinus the '-' stays unread, is no digit and gets the field refused below.
    negative = true;
    ++p;
  }
  int32_t value = 0;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    // Testing after each digit also keeps the sum far inside 32 bits: 99999 is refused at its
    // fifth digit, and no sum passes 327679.
    if (value > kLargestField) return RefuseField(dialog, controlId);
  }
  // "12 pt" gives 12 because the blank ends the number; "12pt" is refused.
  if (!EndsField(*p)) return RefuseField(dialog, controlId);
  if (out) *out = static_cast<int16_t>(negative ? -value : value);
  return 0;
}

uint16_t GetDlgFieldReal(double* out, const char* text, HWND dialog, int controlId) {
  // A null text fails silently, while an empty one gets the beep and the focus.
  if (!text) return 1;
  TrimmedText t;
  Trim(text, &t);
  const char* p = t.text;
  if (!*p) return RefuseField(dialog, controlId);
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  double whole = 0.0;
  for (; IsDigit(*p); ++p) whole = whole * 10.0 + (*p - '0');
  double fraction = 0.0;
  // The test for zero keeps the pointer from stepping past the terminator should the separator
  // itself be 0.
  if (*p == DecimalSeparator && *p != 0) {
    // For "25" the fold gives 0.5 from the 5, then (0.5 + 2) * 0.1 = 0.25; without digits the
    // fraction stays 0.
    const char* first = ++p;
    while (IsDigit(*p)) ++p;
    // Folded from the last digit back, so each digit is scaled once.
    for (const char* d = p; d > first;) fraction = (fraction + (*--d - '0')) * 0.1;
    if (!EndsField(*p)) return RefuseField(dialog, controlId);
  } else if (*p != 0) {
    return RefuseField(dialog, controlId);
  }
  double value = whole + fraction;
  if (out) *out = negative ? -value : value;
  return 0;
}

Coord GetDlgItemMeasure(HWND dialog, int controlId) {
  char text[kMeasureFieldChars] = "";
  GetDlgItemText(dialog, controlId, text, sizeof text);
  return UnitsToWorld(ParseMeasure(text));
}

void SetDlgItemMeasure(HWND dialog, Coord value, int controlId) {
  char text[kMeasureTextSize];
  FormatMeasure(WorldToUnits(value), text, sizeof text);
  SetDlgItemText(dialog, controlId, text);
}

void SetDlgItemMeasureReal(HWND dialog, double value, int controlId) {
  char text[kMeasureTextSize];
  FormatMeasureFine(WorldToUnitsD(value), text, sizeof text);
  SetDlgItemText(dialog, controlId, text);
}

void SetDlgItemGrid(HWND dialog, double value, int controlId) {
  char text[kMeasureTextSize];
  FormatMeasureFine(WorldToUnitsPlain(value), text, sizeof text);
  SetDlgItemText(dialog, controlId, text);
}

void SetDlgItemUnitName(HWND dialog, int controlId) {
  // Indexed by the current unit, so the order must match its values: 0 inches, 1 points, 2
  // centimetres.
  static constexpr UINT kUnitNames[3] = {IDS_UNIT_INCHES, IDS_UNIT_POINTS, IDS_UNIT_CENTIMETRES};
  char name[kUnitNameChars] = "";
  LoadStringInto(kUnitNames[CurrentMeasurementUnit()], name, sizeof name);
  SetDlgItemText(dialog, controlId, name);
}
