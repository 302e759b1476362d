/*
 * Translates between the current drawing attributes and the controls of three dialogs: a modal
 * line width, a modal dash pattern and a modeless roll-up for fill, line, caps and arrowheads. In
 * the roll-up, a choice writes straight into CurrentAttributes and marks its group in g_attr.mask;
 * Apply and OK then hand that mask to the frame, while Cancel puts back the snapshot taken at
 * opening. After most changes a posted refresh redraws the controls from CurrentAttributes, so the
 * lists follow the state and not the last click. g_attr lives from WM_INITDIALOG to WM_DESTROY,
 * and whatever needs the mask or snapshot must run before the window is destroyed.
 */
#include "app/dialogs/attributesdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <win16/ctl3d.h>

#include <iterator>

#include "app/dialogs/coloredit.h"
#include "app/frame/framewindow.h"
#include "app/dialogs/ownerdraw.h"
#include "app/startup.h"
#include "app/dialogs/swatches.h"
#include "app/document/viewhelpers.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/threedlook.h"
#include "base/toolevent.h"
#include "base/trace.h"
#include "base/uihelp.h"
#include "base/utilities.h"
#include "color/attributeapply.h"
#include "color/currentfill.h"
#include "model/atomedit.h"
#include "text/ui/texttool.h"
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
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "base/coord.h"

namespace {

// Positions in the two colour lists, where entry 0 is "No Change". The lists agree up to "Named"
// and part at 6, which is Gradient for fills and Textured for lines, hence the two names with one
// value. These numbers must follow the order of kFillEntries and kLineEntries.
enum ComboEntry : int {
  CE_NONE_SELECTED = -1,
  CE_NONE = 1,
  CE_BLACK = 2,
  CE_WHITE = 3,
  CE_MIX = 4,
  CE_NAMED = 5,
  CE_GRADIENT = 6,
  CE_LINE_TEXTURED = 6,
  CE_RADIAL = 7,
  CE_PATTERN = 8,
  CE_FILL_TEXTURED = 9,
};

// The black component that SolidIndex takes as pure black; an ink byte here does not run to 255.
constexpr uint8_t kFullInk = 200;
// A dash byte counts quarter points, so 2.5 points is stored as 10 and the largest byte, 255, is
// 63.75 points.
constexpr double kQuartersPerPoint = 4.0;
constexpr double kSpinStep = 1.0;

// The entry a solid colour or a kind every list shares selects.
int SolidIndex(uint16_t kind, const uint16_t* solidAtom) {
  if (kind == FK_NONE) return CE_NONE;
  if (kind == FK_NAMED_259) return CE_NAMED;
  if (kind != FK_COLOR) return CE_NONE_SELECTED;
  // Black and White are recognised from the ink amounts, so a mixed colour that happens to be
  // exactly one of them is listed under that name.
  ColorValue v = AtomColorValue(solidAtom, kColorValueByte);
  const bool noColourInk = v.magenta == 0 && v.cyan == 0 && v.yellow == 0;
  if (noColourInk && v.black == kFullInk) return CE_BLACK;
  if (noColourInk && v.black == 0) return CE_WHITE;
  return CE_MIX;
}

}  // namespace

// The four kinds particular to fills are taken first; the rest goes through SolidIndex. A kind in
// neither place gives -1, which clears the list's selection.
int FillComboIndex(uint16_t kind, const uint16_t* solidAtom) {
  switch (kind) {
    case FK_GRADIENT: return CE_GRADIENT;
    case FK_RADIAL: return CE_RADIAL;
    case FK_PATTERN: return CE_PATTERN;
    case FK_TEXTURE: return CE_FILL_TEXTURED;
  }
  return SolidIndex(kind, solidAtom);
}

// Texture is tested here because its line entry differs from its fill entry. A gradient, radial or
// pattern kind has no line entry and yields -1.
int LineComboIndex(uint16_t kind, const uint16_t* solidAtom) {
  if (kind == FK_TEXTURE) return CE_LINE_TEXTURED;
  return SolidIndex(kind, solidAtom);
}

// Makes a line style command current. "Other" leaves the work to the dialog, which writes the dash
// itself on OK; a command without a pattern changes nothing.
void SetDashPatternCommand(uint16_t command) {
  if (command == CMD_LINE_OTHER) {
    RunLineStyleDialog(Frame.frame);
    return;
  }
  const uint8_t* dash = DashPatternOfCommand(command);
  if (!dash) return;
  // The pattern's bytes up to and including the zero that ends it.
  for (int i = 0; i < kDashPatternBytes; ++i) {
    // Bytes after the ending zero keep their old values, so readers of the dash must stop at the
    // first zero. A pattern without a zero fills the whole array.
    CurrentAttributes.dash[i] = dash[i];
    if (dash[i] == 0) break;
  }
}

// Converts typed points to stored width units. The output is written only on success, so a
// caller's old value survives bad or out-of-range text.
bool LineWidthFromText(const char* text, uint16_t* units) {
  double points = 0;
  // No dialog is named: a bad text is refused without the beep.
  if (GetDlgFieldReal(&points, text, HWND(), 0) != 0) return false;
  if (points < 0.0 || points > kMaxLineWidthPoints) return false;
  *units = uint16_t(RoundToShort(points * kUnitsPerPoint));
  return true;
}

// Writing the test as a negated range also refuses a NaN. The conversion cuts off rather than
// rounds: 1.3 points is 5.2 quarters, is stored as 5 and comes back as 1.25.
bool DashByteFromPoints(double points, uint8_t* byte) {
  if (!(points >= 0.0 && points <= kMaxDashPoints)) return false;
  *byte = uint8_t(points * kQuartersPerPoint);
  return true;
}

// Prints with a fixed number of decimals, drops the zeros that say nothing, then puts in the
// locale's separator. With two decimals, 1.5 goes from "1.50" to "1.5" and 2 from "2.00" to "2".
void FormatPoints(double points, int decimals, char* out, size_t size) {
  if (!out || size == 0) return;
  std::snprintf(out, size, "%.*f", decimals, points);
  size_t n = std::strlen(out);
  // Without this test a whole number printed with no decimals, such as "10", would lose its own
  // zero and become "1".
  if (std::strchr(out, '.')) {
    while (n > 0 && out[n - 1] == '0') out[--n] = 0;
    if (n > 0 && out[n - 1] == '.') out[--n] = 0;
  }
  // The separator is exchanged last because the trimming above looks for a full stop.
  for (char* c = out; *c; ++c)
    if (*c == '.') *c = DecimalSeparator;
}

// Stores plain black or white in the atom at the value offset that SolidIndex reads back, so the
// colour list shows the matching entry afterwards.
void SetSolidColour(uint16_t* solidAtom, bool black) {
  ColorValue value;
  if (black)
    InitBlackColor(&value);
  else
    InitWhiteColor(&value);
  SetAtomColor(solidAtom, kColorDisplayByte, kColorValueByte, value);
}

// Opens the fill editor for the given kind, which need not be the current one. Returns true only
// when the editor was accepted.
bool EditCurrentFillAs(HWND owner, uint16_t kind) {
  const uint16_t previous = CurrentAttributes.fillKind;
  // The kind is switched before the record is fetched because GetCurrentFill is passed no kind. If
  // the editor is not accepted, the old kind must therefore be put back below.
  CurrentAttributes.fillKind = kind;
  ColorRecord record{};
  GetCurrentFill(&record);
  if (EditFillColor(owner, &record) == 1) {
    SetCurrentFill(&record);
    return true;
  }
  CurrentAttributes.fillKind = previous;
  return false;
}

// Unlike the fill, the line is edited in a local atom, so leaving the editor without accepting
// needs no rollback: CurrentAttributes is first touched by SetLineAttributesFromAtom.
bool EditCurrentLineAs(HWND owner, uint16_t kind) {
  uint16_t atom[kLineEffectWords] = {};
  MakeLineStyleAtom(atom, uint8_t(kind));
  if (EditLineColor(owner, atom) != 1) return false;
  SetLineAttributesFromAtom(atom);
  return true;
}

// Edits under the kind already current and applies the result to the selection at once, without
// the attributes dialog's mask.
void EditFillFromSwatch() {
  if (EditCurrentFillAs(FrameWindow, CurrentAttributes.fillKind)) ApplyAttributesToSelection(AK_FILL, nullptr);
}

void EditLineFromSwatch() {
  if (!EditCurrentLineAs(FrameWindow, CurrentAttributes.lineKind)) return;
  ApplyAttributesToSelection(AK_LINE, nullptr);
  TellAttributeViews();
}

double StepLineWidth(double value, bool up, double minimum, double maximum) {
  if (up && value <= maximum - kSpinStep) value += kSpinStep;
  if (!up && value >= minimum + kSpinStep) value -= kSpinStep;
  return std::clamp(value, minimum, maximum);
}

namespace {

constexpr int16_t kHelpContextKind = 1;
constexpr int16_t kLineWidthHelp = 439;

// The modal dialogs' Cancel (ending with 0) and Help buttons; FALSE for
// other controls.
BOOL CancelOrHelp(HWND dialog, int id, int16_t helpContext) {
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (id != IDC_DIALOG_HELP) return FALSE;
  ShowHelp(kHelpContextKind, helpContext);
  return TRUE;
}
constexpr int kWidthFieldChars = 6;

// The dialog's three doubles: the value, the minimum and the maximum.
struct WidthRange {
  double value, minimum, maximum;
};
// Points at the WidthRange on RunLineWidthDialog's stack. It is set in WM_INITDIALOG and valid
// only while that modal call runs, so the helpers below must not be used outside it.
WidthRange* g_width = nullptr;

// A width is kept in sixteenths of a point: four decimals show it whole.
constexpr int kWidthDecimals = 4;

void ShowWidth(HWND dialog, double value) {
  char text[kMeasureTextSize];
  FormatPoints(value, kWidthDecimals, text, sizeof text);
  SetDlgItemText(dialog, IDC_LINE_WIDTH_VALUE, text);
}

// The field's value clamped to the range; the current value when the field
// holds no number.
double ReadWidth(HWND dialog) {
  char text[kMeasureTextSize] = {};
  GetDlgItemText(dialog, IDC_LINE_WIDTH_VALUE, text, sizeof text);
  double value = g_width->value;
  // The fallback is assigned again on failure, so the result does not depend on what the parser
  // left in the variable.
  if (GetDlgFieldReal(&value, text, HWND(), 0) != 0) value = g_width->value;
  return std::clamp(value, g_width->minimum, g_width->maximum);
}

// The arrows send SB_LINEUP and SB_LINEDOWN; other scroll codes, such as the end of scrolling,
// must not count as a step.
void SpinWidth(HWND dialog, WPARAM code) {
  if (code != SB_LINEUP && code != SB_LINEDOWN) return;
  const double before = ReadWidth(dialog);
  const double after = StepLineWidth(before, code == SB_LINEUP, g_width->minimum, g_width->maximum);
  g_width->value = after;
  // An accepted step changes the whole part by one, for example 0.5 to 1.5. An equal whole part
  // means the step was refused, and the text then stays as the user typed it.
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
          // In Win16 the notification code is in the high word of lParam. On leaving the field the
          // accepted value is written back, so a clamped or unreadable entry is replaced before
          // the user's eyes.
          if (HIWORD(lParam) == EN_KILLFOCUS) {
            g_width->value = ReadWidth(dialog);
            ShowWidth(dialog, g_width->value);
          }
          return TRUE;
        case IDOK:
          // Read again here because Enter can press OK while the field still has the focus, with
          // no EN_KILLFOCUS before it.
          g_width->value = ReadWidth(dialog);
          EndDialog(dialog, 1);
          return TRUE;
      }
      return CancelOrHelp(dialog, LOWORD(wParam), kLineWidthHelp);
  }
  return FALSE;
}

// Runs the width dialog on a local copy and returns the new width. Cancel (0) and a dialog that
// could not be shown (-1) both return the points passed in, whatever was typed or spun meanwhile.
double RunLineWidthDialog(double points) {
  WidthRange range{points, 0.0, kMaxLineWidthPoints};
  RegisterProgramDialogs();
  int result = DialogBoxParam(AppInstance, MAKEINTRESOURCE(IDD_LINE_WIDTH), Frame.frame, LINEWIDTHDLG,
                              reinterpret_cast<LPARAM>(&range));
  // Cleared before the local range it points to goes out of scope.
  g_width = nullptr;
  return result == 1 ? range.value : points;
}

// ---- Line Style dialog ---------------------------------------------------------------------

namespace {

constexpr int16_t kLineStyleHelp = 427;
constexpr int kDashFieldChars = 6;
constexpr int kDashDecimals = 2;  // a dash byte is a quarter point
constexpr int kPreviewHeight = 16;
constexpr UINT kPreviewMessage = WM_USER + 13;  // read the fields and draw the sample again

// The sample's pixels from the fields read, and how many were read before
// one was refused (none: an empty strip).
struct LineStylePreview {
  uint8_t pixels[kDashPatternBytes];
  int fieldsRead;
};
// Kept between messages so that WM_PAINT can draw without reading the fields, which could beep and
// move the focus.
LineStylePreview g_preview;

// Relies on the fields having consecutive control ids in the order of the dash bytes.
int DashFieldId(int i) { return IDC_LINE_STYLE_FIRST + i; }

// Field i as a dash byte; a field that holds no number, or one outside 0 to
// 63.75 points, is refused (beep, focus, selection) and false returned.
bool ReadDashField(HWND dialog, int i, uint8_t* byte) {
  char text[kMeasureTextSize] = {};
  GetDlgItemText(dialog, DashFieldId(i), text, sizeof text);
  double points = 0;
  // Here the dialog is named, so the parser itself reports a bad number; the range check below has
  // to call RefuseField on its own.
  if (GetDlgFieldReal(&points, text, dialog, DashFieldId(i)) != 0) return false;
  if (DashByteFromPoints(points, byte)) return true;
  RefuseField(dialog, DashFieldId(i));
  return false;
}

// The fields in order up to the first refused one; how many were taken.
int ReadDashFields(HWND dialog, uint8_t* dash) {
  // Clearing first means that the bytes from a refused field on are zero, so a partly read pattern
  // is still properly ended for the sample.
  std::memset(dash, 0, kDashPatternBytes);
  for (int i = 0; i < kDashPatternBytes; ++i)
    if (!ReadDashField(dialog, i, &dash[i])) return i;
  return kDashPatternBytes;
}

// The sample has no control of its own: it is the top 16 pixels of the dialog's client area.
RECT PreviewStrip(HWND dialog) {
  RECT r;
  GetClientRect(dialog, &r);
  r.bottom = r.top + kPreviewHeight;
  return r;
}

void DrawPreview(HWND dialog, HDC dc) {
  RECT strip = PreviewStrip(dialog);
  FillRect(dc, &strip, HBRUSH(GetStockObject(WHITE_BRUSH)));
  if (g_preview.fieldsRead == 0) return;
  DrawDashSample(dc, strip.left, strip.top, strip.right, strip.bottom, g_preview.pixels);
}

// Reads the fields, keeps the resulting pixels and repaints. Reading can refuse a field and move
// the focus, so this is run from the posted message and not from painting.
void UpdatePreview(HWND dialog) {
  uint8_t dash[kDashPatternBytes];
  g_preview.fieldsRead = ReadDashFields(dialog, dash);
  DashSamplePixels(dash, g_preview.pixels);
  RECT strip = PreviewStrip(dialog);
  // No erase is asked for because DrawPreview fills the whole strip white first, which avoids
  // flicker.
  InvalidateRect(dialog, &strip, FALSE);
  UpdateWindow(dialog);
}

void ShowDashFields(HWND dialog) {
  for (int i = 0; i < kDashPatternBytes; ++i) {
    char text[kMeasureTextSize];
    // Turns quarter points back into points: byte 10 is shown as 2.5 and byte 4 as 1.
    FormatPoints(CurrentAttributes.dash[i] / kQuartersPerPoint, kDashDecimals, text, sizeof text);
    SetDlgItemText(dialog, DashFieldId(i), text);
    SendDlgItemMessage(dialog, DashFieldId(i), EM_LIMITTEXT, kDashFieldChars, 0);
  }
}

void PaintLineStyle(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  if (dc) DrawPreview(dialog, dc);
  // EndPaint is called even when no device context was obtained.
  EndPaint(dialog, &ps);
}

}  // namespace

// Edits the dash as one field per byte. CurrentAttributes.dash is written only by OK, so Cancel
// has nothing to undo.
BOOL CALLBACK STYLEOTHERDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      ShowDashFields(dialog);
      // An empty preview makes a paint that comes before the first reading show a blank strip
      // instead of the last run's sample.
      g_preview = LineStylePreview{};
      // Posted, so that the fields are read after initialisation has finished and the focus has
      // been placed; the handler depends on where the focus is.
      PostMessage(dialog, kPreviewMessage, 0, 0);
      return TRUE;
    case kPreviewMessage:
      // A field left for Cancel, or for another window as the dialog
      // ends, is not read: no beep takes the focus back.
      if (IsChild(dialog, GetFocus()) && GetFocus() != GetDlgItem(dialog, IDCANCEL)) UpdatePreview(dialog);
      return TRUE;
    case WM_PAINT:
      PaintLineStyle(dialog);
      return TRUE;
    case WM_KEYUP:
      if (wParam == VK_F1) ShowHelp(kHelpContextKind, kLineStyleHelp);
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= IDC_LINE_STYLE_FIRST && id <= IDC_LINE_STYLE_LAST) {
        // While EN_KILLFOCUS is being handled the focus is still moving. Posting lets the handler
        // see where it ended up and skip the reading when that is Cancel.
        if (HIWORD(lParam) == EN_KILLFOCUS) PostMessage(dialog, kPreviewMessage, 0, 0);
        return TRUE;
      }
      switch (id) {
        case IDOK: {
          uint8_t dash[kDashPatternBytes];
          // The refused field already has the focus and has beeped, so the dialog just stays open.
          // The local array keeps a half-read pattern out of CurrentAttributes.
          if (ReadDashFields(dialog, dash) < kDashPatternBytes) return TRUE;
          std::memcpy(CurrentAttributes.dash, dash, kDashPatternBytes);
          EndDialog(dialog, 1);
          return TRUE;
        }
      }
      return CancelOrHelp(dialog, id, kLineStyleHelp);
    }
  }
  return FALSE;
}

// Folds a dialog that could not be shown into 0, the same answer as Cancel.
int RunLineStyleDialog(HWND owner) {
  RegisterProgramDialogs();
  return RunDialog(AppInstance, IDD_LINE_STYLE, owner, STYLEOTHERDLG) == 1 ? 1 : 0;
}

// ---- Line and Fill Attributes dialog -------------------------------------------------------

namespace {

constexpr int kAttributesSlot = 2;
constexpr int16_t kAllAttributesHelp = 161;
// The dialog's own messages: 1037 shows the current attributes again; 1042
// unrolls and 1043 rolls up (beside the roll-up toggle and the clear-word
// queries every roll-up dialog answers, base/dlghelp.h).
constexpr UINT kRefreshMessage = kAttributesRefreshMessage;
constexpr UINT kUnrollMessage = FM_ATTRIBUTES_ROLL;
constexpr UINT kRollUpMessage = 1043;

constexpr int kNoChange = 0;  // the first entry of every list
constexpr int kNoSelection = -1;
constexpr int kArrowheadStyles = 9;
constexpr int kEndStyles = 3;  // caps and joins
constexpr int kCommandBeforeStyles = 419;  // the style list's entry n is command 419 + n
// These go into the list as text and come back through LineWidthFromText when chosen, so each must
// lie within the accepted width range.
constexpr double kListWidthPoints[] = {0, 0.25, 0.5, 0.75, 1, 1.5, 2, 4, 8};
constexpr int kWidthTextSize = 32;
constexpr int kFieldHeightWithoutDc = 16, kItemHeightWithoutDc = 18;
constexpr char kCtl3dLibrary[] = "CTL3D.DLL";
// Win16's LoadLibrary reports failure with a value below 32, not just with zero.
constexpr UINT kFirstLibraryHandle = 32;

// The colour lists' entries, by string.
constexpr UINT kFillEntries[] = {IDS_SAMPLE_NO_CHANGE, IDS_SAMPLE_NONE,     IDS_COLOUR_BLACK,  IDS_COLOUR_WHITE,
                                 IDS_COLOUR_MIX,       IDS_COLOUR_NAMED,    IDS_COLOUR_GRADIENT, IDS_COLOUR_RADIAL,
                                 IDS_COLOUR_PATTERN,   IDS_COLOUR_TEXTURED};
constexpr UINT kLineEntries[] = {IDS_SAMPLE_NO_CHANGE, IDS_SAMPLE_NONE,  IDS_COLOUR_BLACK,   IDS_COLOUR_WHITE,
                                 IDS_COLOUR_MIX,       IDS_COLOUR_NAMED, IDS_COLOUR_TEXTURED};
// The kind an entry from "Mix..." on edits.
constexpr uint16_t kFillEntryKinds[] = {0, 0, 0, 0, FK_COLOR, FK_NAMED_259, FK_GRADIENT, FK_RADIAL, FK_PATTERN,
                                        FK_TEXTURE};
// Indexed by list entry, so it must keep the order of kLineEntries. The first four places are
// fillers, since ChooseColour handles those entries before it consults the table.
constexpr uint16_t kLineEntryKinds[] = {0, 0, 0, 0, FK_COLOR, FK_NAMED_259, FK_TEXTURE};

// The lists that open: closed when the user presses outside the client area.
constexpr int kDropDownLists[] = {IDC_ATTR_LINE_COLOUR, IDC_ATTR_STYLE, IDC_ATTR_WIDTH, IDC_ATTR_CAP,
                                  IDC_ATTR_JOIN,        IDC_ATTR_START, IDC_ATTR_END,   IDC_ATTR_FILL_COLOUR};

// Everything belonging to the one open attributes dialog. Forget resets it as a whole, and an
// empty window handle is what tells CreateAttributesDialog that a new dialog may be made.
struct AttributesDialogState {
  HWND window;
  FARPROC procInstance;
  // Which attribute groups Apply and OK pass on; a group at 0 is shown as "No Change".
  AttributeMask mask;
  // The attributes as they were when the dialog opened, for Cancel.
  AttributeSet snapshot;
  uint16_t snapshotCommand;
  RollUpState rollUp;
  int16_t compact;  // the "More" flag: 1 while only the upper part shows
  HINSTANCE ctl3d;
  // Stays null when the 3-D look is off or the library lacks the function; the dialog procedure
  // passes it on as it is.
  CTL3DCTLCOLOREXPROC ctlColor;
};
AttributesDialogState g_attr;

HWND Control(HWND dialog, int id) { return GetDlgItem(dialog, id); }
// The cast makes a 16-bit 0xFFFF, the answer for no selection, into -1 so that it compares with
// kNoSelection.
int Selected(HWND dialog, int id) { return int16_t(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0)); }
void Select(HWND dialog, int id, int index) { SendDlgItemMessage(dialog, id, CB_SETCURSEL, WPARAM(index), 0); }
// Passes a sample code where CB_ADDSTRING normally takes a string pointer.
void AddSample(HWND dialog, int id, int code) { SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, LPARAM(code)); }


// Widths in the list and its field have two decimals, in the locale's
// decimal character.
void FormatWidthEntry(double points, char* text, size_t size) {
  // Unlike FormatPoints this keeps trailing zeros, so 1 reads "1.00" both in the list and in the
  // field.
  std::snprintf(text, size, "%.2f", points);
  for (char* c = text; *c; ++c)
    if (*c == '.') *c = DecimalSeparator;
}

// Fills the lists in the order the rest of the code counts on: "No Change" is entry 0 everywhere,
// and caps, joins and arrowheads follow so that entry n stands for value n - 1.
void FillLists(HWND dialog) {
  for (UINT id : kFillEntries) AddComboStringById(AppInstance, Control(dialog, IDC_ATTR_FILL_COLOUR), id);
  for (UINT id : kLineEntries) AddComboStringById(AppInstance, Control(dialog, IDC_ATTR_LINE_COLOUR), id);
  AddSample(dialog, IDC_ATTR_STYLE, SC_NO_CHANGE_TEXT);
  for (int code = SC_DASH_FIRST; code <= SC_OTHER_TEXT; ++code) AddSample(dialog, IDC_ATTR_STYLE, code);
  AddComboStringById(AppInstance, Control(dialog, IDC_ATTR_WIDTH), IDS_SAMPLE_NO_CHANGE);
  for (double points : kListWidthPoints) {
    char text[kWidthTextSize];
    FormatWidthEntry(points, text, sizeof text);
    SendDlgItemMessage(dialog, IDC_ATTR_WIDTH, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  for (int id : {int(IDC_ATTR_CAP), int(IDC_ATTR_JOIN), int(IDC_ATTR_START), int(IDC_ATTR_END)})
    AddSample(dialog, id, SC_NO_CHANGE_TEXT);
  for (int i = 0; i < kEndStyles; ++i) {
    AddSample(dialog, IDC_ATTR_CAP, SC_CAP_BUTT + i);
    AddSample(dialog, IDC_ATTR_JOIN, SC_JOIN_MITRE + i);
  }
  AddSample(dialog, IDC_ATTR_START, SC_NONE_TEXT);
  AddSample(dialog, IDC_ATTR_END, SC_NONE_TEXT);
  for (int i = 0; i < kArrowheadStyles; ++i) {
    AddSample(dialog, IDC_ATTR_START, SC_START_ARROW_FIRST + i);
    AddSample(dialog, IDC_ATTR_END, SC_END_ARROW_FIRST + i);
  }
  // The first child of the width combo box is its edit field.
  SetupPenEdit(GetWindow(Control(dialog, IDC_ATTR_WIDTH), GW_CHILD), 0);
}

// ---- Layout ----------------------------------------------------------------------------------

int BottomInClient(HWND dialog, int id) {
  RECT r;
  GetWindowRect(Control(dialog, id), &r);
  POINT corner{r.left, r.bottom};
  ScreenToClient(dialog, &corner);
  return corner.y;
}

// The controls below the compact layout's end are hidden with it, so that
// Tab does not reach them.
void ShowLowerPart(HWND dialog, int compactBottom, bool show) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    POINT top{r.left, r.top};
    ScreenToClient(dialog, &top);
    // Chosen by position, not by id: a control starting at or below the bottom of the "More"
    // button belongs to the lower part. The button starts above its own bottom and so stays
    // visible. SW_SHOWNA shows without activating.
    if (top.y >= compactBottom) ShowWindow(child, show ? SW_SHOWNA : SW_HIDE);
  }
}

// Compact, the dialog ends below "Mor&e >>", full below the group box; both
// leave three quarters of a label's height under it.
void LayOut(HWND dialog) {
  const bool compact = g_attr.compact != 0;
  SetDlgItemText(dialog, IDC_ATTR_MORE, LoadStringStatic(compact ? IDS_MORE_BUTTON : IDS_LESS_BUTTON));
  const int compactBottom = BottomInClient(dialog, IDC_ATTR_MORE);
  ShowLowerPart(dialog, compactBottom, !compact);
  RECT label;
  GetWindowRect(Control(dialog, IDC_ATTR_LINE_LABEL), &label);
  const int bottom = (compact ? compactBottom : BottomInClient(dialog, IDC_ATTR_ENDS_GROUP)) +
                     3 * (label.bottom - label.top) / 4;
  RECT window, client;
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // Adds the frame and caption to the wanted client height. With a window of 300, a client area of
  // 270 and a bottom of 200, the new height is 230.
  const int height = (window.bottom - window.top) - (client.bottom - client.top) + bottom;
  SetWindowPos(dialog, HWND(), 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Measured again because the window's size has just changed.
  MeasureRollUp(dialog, &g_attr.rollUp);
}

// ---- Showing the current attributes ------------------------------------------------------------

// Entry n of a list, or "No Change" where the group is not set.
void ShowEntry(HWND dialog, int id, AttributeGroup group, int entry) {
  // The value may be perfectly well defined while its group is unset; the mask decides what the
  // list shows.
  Select(dialog, id, g_attr.mask.group[group] ? entry : kNoChange);
}

int StyleEntry() {
  uint16_t command = CurrentLineStyleCommand;
  // A remembered command outside the line style range says nothing about the list, so the command
  // is worked out from the dash itself. Command 420 then becomes entry 1.
  if (command < CMD_LINE_SOLID || command > CMD_LINE_OTHER) command = DashPatternToCommand(CurrentAttributes.dash);
  return command - kCommandBeforeStyles;
}

void ShowWidthEntry(HWND dialog) {
  if (!g_attr.mask.group[AG_LINE_WIDTH]) {
    Select(dialog, IDC_ATTR_WIDTH, kNoChange);
    return;
  }
  char text[kWidthTextSize];
  FormatWidthEntry(CurrentAttributes.lineWidth / kUnitsPerPoint, text, sizeof text);
  // The width is set as text instead of a list position, so a width that is not among the listed
  // ones can be shown too.
  SetDlgItemText(dialog, IDC_ATTR_WIDTH, text);
}

void ShowAttributes(HWND dialog) {
  const AttributeState& a = CurrentAttributes;
  ShowEntry(dialog, IDC_ATTR_LINE_COLOUR, AG_LINE_COLOUR, LineComboIndex(a.lineKind, a.lineColour));
  ShowEntry(dialog, IDC_ATTR_STYLE, AG_DASH, StyleEntry());
  ShowWidthEntry(dialog);
  // One is added to caps, joins and arrowheads because entry 0 is "No Change"; ChooseEnd takes it
  // off again.
  ShowEntry(dialog, IDC_ATTR_CAP, AG_CAP, a.cap + 1);
  ShowEntry(dialog, IDC_ATTR_JOIN, AG_JOIN, a.join + 1);
  ShowEntry(dialog, IDC_ATTR_START, AG_START_END, a.startEnd + 1);
  ShowEntry(dialog, IDC_ATTR_END, AG_END_END, a.endEnd + 1);
  ShowEntry(dialog, IDC_ATTR_FILL_COLOUR, AG_FILL, FillComboIndex(a.fillKind, a.startColour));
  InvalidateRect(Control(dialog, IDC_ATTR_FILL_SWATCH), nullptr, TRUE);
  InvalidateRect(Control(dialog, IDC_ATTR_LINE_SWATCH), nullptr, TRUE);
}

void Refresh(HWND dialog) {
  // Laying out while rolled up would give the window its unrolled height again, so only the
  // controls are brought up to date.
  if (!g_attr.rollUp.rolledUp) LayOut(dialog);
  ShowAttributes(dialog);
  RefreshReadout();
}

// ---- Choices --------------------------------------------------------------------------------

// The fill's or the line's colour list: its two mask groups, the kind and
// colour it sets, the kinds its entries from "Mix..." on edit, and the
// editor of those.
struct ColourList {
  AttributeGroup group, also;
  uint16_t* kind;
  uint16_t* colour;
  const uint16_t* entryKinds;
  int entries;
  bool (*edit)(HWND owner, uint16_t kind);
};
ColourList FillList() {
  AttributeState& a = CurrentAttributes;
  return {AG_FILL, AG_FILL_WHOLE, &a.fillKind, a.startColour,
          kFillEntryKinds, int(std::size(kFillEntryKinds)), EditCurrentFillAs};
}
ColourList LineList() {
  AttributeState& a = CurrentAttributes;
  return {AG_LINE_COLOUR, AG_LINE_SPARE, &a.lineKind, a.lineColour,
          kLineEntryKinds, int(std::size(kLineEntryKinds)), EditCurrentLineAs};
}

// Carries out a choice in either colour list. "No Change" merely clears the two mask groups and
// leaves the colour alone; any other entry sets both groups, even if the editor it opens is then
// cancelled.
void ChooseColour(HWND dialog, const ColourList& list, int entry) {
  const uint8_t set = entry == kNoChange ? 0 : 1;
  g_attr.mask.group[list.group] = set;
  g_attr.mask.group[list.also] = set;
  if (!set) return;
  if (entry == CE_NONE) {
    *list.kind = FK_NONE;
    // None also stores white, so no earlier colour is left behind in the atom.
    SetSolidColour(list.colour, false);
  } else if (entry == CE_BLACK || entry == CE_WHITE) {
    *list.kind = FK_COLOR;
    SetSolidColour(list.colour, entry == CE_BLACK);
  } else if (entry > 0 && entry < list.entries) {
    list.edit(dialog, list.entryKinds[entry]);
  }
  // Posted so that the list finishes its own notification first. If an editor was cancelled, the
  // refresh also moves the selection back to the kind really in force.
  PostMessage(dialog, kRefreshMessage, 0, 0);
}

// A double click on a swatch edits it as its entry would, with Black and
// White edited as mixed colours.
int SwatchEntry(int entry) { return entry == CE_BLACK || entry == CE_WHITE ? int(CE_MIX) : entry; }

void ChooseStyle(HWND dialog, int entry) {
  if (entry == kNoChange) {
    g_attr.mask.group[AG_DASH] = 0;
    return;
  }
  g_attr.mask.group[AG_DASH] = 1;
  const uint16_t command = uint16_t(entry + kCommandBeforeStyles);
  SetDashPatternCommand(command);
  // "Other..." shows the pattern the Line Style dialog left.
  CurrentLineStyleCommand = command == CMD_LINE_OTHER ? DashPatternToCommand(CurrentAttributes.dash) : command;
  // The other entries already show what was chosen; "Other..." may end on a listed pattern, or on
  // the old one after Cancel, and has to be shown again.
  if (command == CMD_LINE_OTHER) PostMessage(dialog, kRefreshMessage, 0, 0);
}

void TakeWidthText(const char* text) {
  uint16_t units = 0;
  // Text that is not yet a valid width, as can happen in mid-typing, leaves both the last good
  // width and the mask as they were.
  if (!LineWidthFromText(text, &units)) return;
  CurrentAttributes.lineWidth = units;
  g_attr.mask.group[AG_LINE_WIDTH] = 1;
}

void ChooseWidth(HWND dialog, WORD code) {
  char text[kWidthTextSize] = {};
  if (code == CBN_SELCHANGE) {
    const int entry = Selected(dialog, IDC_ATTR_WIDTH);
    if (entry == kNoChange) {
      g_attr.mask.group[AG_LINE_WIDTH] = 0;
      return;
    }
    if (entry < 0) return;
    // At CBN_SELCHANGE the edit field still holds the old text, so the new one is taken from the
    // list. For typing, CBN_EDITCHANGE comes after the change and the field itself can be read.
    SendDlgItemMessage(dialog, IDC_ATTR_WIDTH, CB_GETLBTEXT, WPARAM(entry), reinterpret_cast<LPARAM>(text));
  } else if (code == CBN_EDITCHANGE) {
    GetDlgItemText(dialog, IDC_ATTR_WIDTH, text, sizeof text);
  } else {
    return;
  }
  TakeWidthText(text);
}

// A cap, join or arrowhead: entry n is the value n - 1 below the limit.
void ChooseEnd(int entry, AttributeGroup group, uint8_t* value, int values) {
  if (entry == kNoChange) {
    g_attr.mask.group[group] = 0;
    return;
  }
  g_attr.mask.group[group] = 1;
  // With three caps, entries 1 to 3 give values 0 to 2. Arrowheads are called with a limit of 10,
  // nine styles and "None", so "None" is value 0.
  if (entry >= 1 && entry <= values) *value = uint8_t(entry - 1);
}

// ---- Applying and closing ---------------------------------------------------------------------

bool TextBeingEdited() { return CurrentToolId == kToolText && TextBlockOpen(); }

// An open text block is left open while the text tool is current; any other tool action is
// finished.
void FinishToolUnlessEditingText() {
  if (!TextBeingEdited()) FinishToolAction();
}

void Apply() {
  FinishToolUnlessEditingText();
  FrameHelperServices.applyAttributes(AK_MASK, &g_attr.mask);
}

// Releases what the dialog held, called on WM_DESTROY. The check against g_attr.window keeps
// another window's destruction from clearing the state, and each shared handle is emptied only if
// it names this dialog.
void Forget(HWND dialog) {
  if (g_attr.window != dialog) return;
  if (g_attr.procInstance) FreeProcInstance(g_attr.procInstance);
  // A failed load leaves a value below 32 in the handle, which must not be freed.
  if (g_attr.ctl3d.value >= kFirstLibraryHandle) FreeLibrary(g_attr.ctl3d);
  g_attr = AttributesDialogState{};
  if (Frame.attributesDialog == dialog) Frame.attributesDialog = HWND();
  if (AllAttributesDialog == dialog) AllAttributesDialog = HWND();
}

// The position has to be saved while the window exists. DestroyWindow sends WM_DESTROY before it
// returns, so after it g_attr is already empty.
void Close(HWND dialog) {
  SaveModelessDialogPos(dialog, kAttributesSlot);
  DestroyWindow(dialog);
  RefreshReadout();
}

void Ok(HWND dialog) {
  ShowWindow(dialog, SW_HIDE);
  // Applied before Close, because closing clears the mask.
  FrameHelperServices.applyAttributes(AK_MASK, &g_attr.mask);
  FinishToolUnlessEditingText();
  Close(dialog);
}

void Cancel(HWND dialog) {
  ShowWindow(dialog, SW_HIDE);
  // The snapshot is part of g_attr, so it must be restored before Close. The style command is kept
  // apart from it and needs its own restoring.
  RestoreAttributes(&g_attr.snapshot);
  CurrentLineStyleCommand = g_attr.snapshotCommand;
  Close(dialog);
}

void Match(HWND dialog) {
  // Collecting writes straight into the dialog's mask groups, so the refresh that follows can show
  // "No Change" for those left at zero.
  FrameHelperServices.collectAttributes(kCollectAttributes, g_attr.mask.group);
  CurrentLineStyleCommand = DashPatternToCommand(CurrentAttributes.dash);
  PostMessage(dialog, kRefreshMessage, 0, 0);
  RefreshReadout();
}

BOOL OnCommand(HWND dialog, int id, WORD code) {
  // Asked for every control, including buttons; the answer is used only in the cases for combo
  // boxes.
  const int entry = Selected(dialog, id);
  const AttributeState& a = CurrentAttributes;
  switch (id) {
    case IDC_ATTR_FILL_COLOUR:
      if (code == CBN_SELCHANGE) ChooseColour(dialog, FillList(), entry);
      return TRUE;
    case IDC_ATTR_LINE_COLOUR:
      if (code == CBN_SELCHANGE) ChooseColour(dialog, LineList(), entry);
      return TRUE;
    case IDC_ATTR_FILL_SWATCH:
      if (code == BN_DOUBLECLICKED) {
        const int current = FillComboIndex(a.fillKind, a.startColour);
        // A kind with no entry in the list cannot be edited from its swatch.
        if (current != kNoSelection) ChooseColour(dialog, FillList(), SwatchEntry(current));
      }
      return TRUE;
    case IDC_ATTR_LINE_SWATCH:
      if (code == BN_DOUBLECLICKED) {
        const int current = LineComboIndex(a.lineKind, a.lineColour);
        if (current != kNoSelection) ChooseColour(dialog, LineList(), SwatchEntry(current));
      }
      return TRUE;
    case IDC_ATTR_STYLE:
      if (code == CBN_SELCHANGE) ChooseStyle(dialog, entry);
      return TRUE;
    case IDC_ATTR_WIDTH:
      ChooseWidth(dialog, code);
      return TRUE;
    case IDC_ATTR_CAP:
      if (code == CBN_SELCHANGE) ChooseEnd(entry, AG_CAP, &CurrentAttributes.cap, kEndStyles);
      return TRUE;
    case IDC_ATTR_JOIN:
      if (code == CBN_SELCHANGE) ChooseEnd(entry, AG_JOIN, &CurrentAttributes.join, kEndStyles);
      return TRUE;
    case IDC_ATTR_START:
      if (code == CBN_SELCHANGE) ChooseEnd(entry, AG_START_END, &CurrentAttributes.startEnd, kArrowheadStyles + 1);
      return TRUE;
    case IDC_ATTR_END:
      if (code == CBN_SELCHANGE) ChooseEnd(entry, AG_END_END, &CurrentAttributes.endEnd, kArrowheadStyles + 1);
      return TRUE;
    case IDC_ATTR_APPLY: Apply(); return TRUE;
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL: Cancel(dialog); return TRUE;
    case IDC_ATTR_MATCH: Match(dialog); return TRUE;
    case IDC_ATTR_MORE:
      // Only the flag changes here; the posted refresh does the resizing, and while the dialog is
      // rolled up it skips that.
      g_attr.compact = g_attr.compact ? 0 : 1;
      PostMessage(dialog, kRefreshMessage, 0, 0);
      return TRUE;
    case IDC_DIALOG_HELP: ShowHelp(kHelpContextKind, kAllAttributesHelp); return TRUE;
  }
  return FALSE;
}

// ---- Window messages ---------------------------------------------------------------------------

void InitThreeDLook(HWND dialog) {
  if (!ThreeDLookOn()) return;
  g_attr.ctl3d = LoadLibrary(kCtl3dLibrary);
  if (g_attr.ctl3d.value < kFirstLibraryHandle) return;
  auto subclass = reinterpret_cast<CTL3DSUBCLASSDLGPROC>(GetProcAddress(g_attr.ctl3d, "Ctl3dSubclassDlg"));
  g_attr.ctlColor = reinterpret_cast<CTL3DCTLCOLOREXPROC>(GetProcAddress(g_attr.ctl3d, "Ctl3dCtlColorEx"));
  if (subclass) subclass(dialog, CTL3D_ALL);
  // Sized again to its window rectangle, the frame is measured with the look.
  RECT r;
  GetWindowRect(dialog, &r);
  SetWindowPos(dialog, HWND(), 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Prepares the state in an order that matters: the snapshot is taken before the user can change
// anything, the lists are filled before the refresh selects entries in them, and the compact flag
// is set before that refresh lays the dialog out.
BOOL OnInitDialog(HWND dialog) {
  g_attr.window = dialog;
  InitThreeDLook(dialog);
  InitRollUp(dialog, &g_attr.rollUp);
  SetAttributeMaskAll(&g_attr.mask);
  SaveAttributes(&g_attr.snapshot);
  g_attr.snapshotCommand = CurrentLineStyleCommand;
  g_attr.compact = 1;
  FillLists(dialog);
  PlaceModelessDialog(dialog, kAttributesSlot);
  // Sent and not posted, so that size and contents are right before the window appears.
  SendMessage(dialog, kRefreshMessage, 0, 0);
  ShowWindow(dialog, SW_SHOW);
  return TRUE;
}

BOOL OnNonClientPress(HWND dialog, UINT message, WPARAM hit) {
  // A press on the caption or frame would otherwise leave an opened list hanging while the dialog
  // moves or rolls up.
  for (int id : kDropDownLists) SendDlgItemMessage(dialog, id, CB_SHOWDROPDOWN, FALSE, 0);
  return PostRollUpForCaptionPress(dialog, message, hit);
}

BOOL OnMeasureItem(HWND dialog, MEASUREITEMSTRUCT* item) {
  if (!item) return FALSE;
  int fontHeight = 0;
  if (HDC dc = GetDC(dialog)) {
    HGDIOBJ old = SelectObject(dc, HFONT(uint16_t(SendMessage(dialog, WM_GETFONT, 0, 0))));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    fontHeight = tm.tmHeight;
    // The dialog's font must be deselected before the device context is released.
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
  }
  // The item number is narrowed to 16 bits and signed, so that 0xFFFF, which stands for the combo
  // box's own field, arrives as -1.
  item->itemHeight = UINT(AttributeItemHeight(int(item->CtlID), int(int16_t(item->itemID)), fontHeight));
  return TRUE;
}

}  // namespace

// Gives the row height for an owner-drawn list. For a font 16 high, style rows are 14, cap, join
// and width rows 18, and other rows and the field 16. Without a font height, fixed sizes are used.
int AttributeItemHeight(int controlId, int itemId, int fontHeight) {
  if (fontHeight <= 0) return itemId == kNoSelection ? kFieldHeightWithoutDc : kItemHeightWithoutDc;
  if (itemId == kNoSelection) return fontHeight;
  switch (controlId) {
    case IDC_ATTR_STYLE: return fontHeight - fontHeight / 8;
    case IDC_ATTR_CAP:
    case IDC_ATTR_JOIN:
    case IDC_ATTR_WIDTH: return fontHeight + fontHeight / 8;
  }
  return fontHeight;
}

BOOL CALLBACK CLRMOREDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL answer;
  // The 3-D handling sees each message first and may answer it, in which case nothing below runs.
  if (ThreeDDialogMessage(dialog, message, wParam, lParam, &answer, g_attr.ctlColor)) return answer;
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case kRefreshMessage:
      Refresh(dialog);
      return TRUE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(lParam));
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Changes of focus alone are not drawn. Item -1 is a list's empty field and is skipped,
      // except for buttons, whose item number means nothing; the swatches are drawn through that
      // case.
      if (item && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) &&
          (item->CtlType == ODT_BUTTON || item->itemID != UINT(kNoSelection)))
        DrawOwnerDrawItem(item);
      return TRUE;
    }
    case WM_MEASUREITEM: return OnMeasureItem(dialog, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return OnNonClientPress(dialog, message, wParam);
    case kRollUpToggleMessage:
      ToggleRollUp(dialog, &g_attr.rollUp);
      return TRUE;
    case kUnrollMessage:
      // Unlike the toggle message, this one and the next name the state wanted, so repeating them
      // does no harm.
      if (g_attr.rollUp.rolledUp) ToggleRollUp(dialog, &g_attr.rollUp);
      return TRUE;
    case kRollUpMessage:
      if (!g_attr.rollUp.rolledUp) ToggleRollUp(dialog, &g_attr.rollUp);
      return TRUE;
    case kClearWordMessage:
    case kClearWordMessage2: return AnswerClearWord(dialog, lParam);
    case WM_KEYUP:
      if (wParam == VK_F1) ShowHelp(kHelpContextKind, kAllAttributesHelp);
      return FALSE;
    case WM_DESTROY:
      Forget(dialog);
      return FALSE;
  }
  return FALSE;
}

// Creates the roll-up, or returns the window already open, so there is one at most. Returns an
// empty handle when the thunk or the window could not be made.
HWND CreateAttributesDialog() {
  if (g_attr.window) return g_attr.window;
  RegisterProgramDialogs();
  FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(CLRMOREDLG), AppInstance);
  if (!thunk) {
    Trace("could not makeProcInstance");
    return HWND();
  }
  HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_ALL_ATTRIBUTES), Frame.frame,
                             reinterpret_cast<DLGPROC>(thunk));
  if (!dialog) {
    // Until it is stored in g_attr the thunk belongs to this function, so a failed creation frees
    // it here; afterwards Forget does.
    FreeProcInstance(thunk);
    return HWND();
  }
  g_attr.procInstance = thunk;
  AllAttributesDialog = dialog;
  return dialog;
}

HWND AttributesDialogWindow() { return g_attr.window; }
// The reference stays valid for the program's life, but while no dialog is open the mask it refers
// to is all zero.
const AttributeMask& AttributesDialogMask() { return g_attr.mask; }
