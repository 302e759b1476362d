// The print dialogs: Page Setup, Print (with its separation panel), Print
// Setup, Calibration and the Print to File box.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "base/units.h"
#include "render/plates.h"
#include "render/print.h"
#include "render/ui/printdlg.h"

namespace {

// Calibration shares the number 106 with Print, so both boxes open the same help topic.
constexpr int kHelpPageSetup = 105, kHelpPrint = 106, kHelpPrintSetup = 107, kHelpCalibration = 106;
constexpr int kHelpPrintToFile = 1221;
constexpr int kMinCopies = 1, kMaxCopies = 1000;
constexpr double kMinScalePercent = 10.0, kMaxScalePercent = 1000.0;
constexpr int kTextChars = 256;
constexpr int kDevicesChars = 4096;
// FillPrinterList, SelectCurrentPrinter and ChosenPrinter all rely on this text. The first two
// join a device and its port with it and the third splits at it, so a change here must suit all
// three.
constexpr char kOnText[] = " on ";
constexpr int kSetupLocation = 3702;
// Limits for either side of a custom page, in drawing units. Both ends are accepted.
constexpr Coord kMinCustom = 288, kMaxCustom = 27648;
constexpr double kPortraitRatio = 0.666666, kLandscapeRatio = 1.5;
// Field i of the Calibration box edits transfer[i], which DrawTransferCurve plots at (i + 1)
// tenths of the graph's width.
constexpr int kCalibrationFields = 9;

// Page sizes in drawing units, portrait; Custom from the settings.
struct PageSize {
  Coord width, height;
};
// The page kind indexes this table directly, so the rows must stay in the order of the kind
// numbers that come before PK_CUSTOM.
constexpr PageSize kPageSizes[] = {{9792, 12672}, {9792, 16128}, {13470, 19049}, {9524, 13470},
                                   {6712, 9524},  {7982, 11339}};

// Kinds from 0 up to, but not including, PK_CUSTOM come from the table. Any other value, even a
// negative one, gets the custom size passed in, so the table is not read out of range.
PageSize SizeOfKind(int kind, Coord customWidth, Coord customHeight) {
  if (kind >= 0 && kind < PK_CUSTOM) return kPageSizes[kind];
  return PageSize{customWidth, customHeight};
}

std::string ItemText(HWND dialog, int id) {
  char text[kTextChars] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// The buffer starts out empty, so a string that cannot be loaded comes back as "". Text is cut at
// 255 characters plus the terminator.
std::string StringOf(UINT id) {
  char text[kTextChars] = "";
  LoadString(AppInstance, id, text, sizeof text);
  return text;
}

// Each dialog procedure calls this before it looks at WM_COMMAND, and returns TRUE at once when
// the message was a request for help.
bool HelpAsked(UINT message, WPARAM wParam, int context) {
  if (!IsDialogHelpRequest(message, wParam)) return false;
  ShowHelp(kHelpContext, int16_t(context));
  return true;
}

// ------------------------------------------------------------ Page Setup

struct PageSetupState {
  int kind;
};
// The kind picked while Page Setup is open. It reaches the settings only through ApplyPageSetup,
// so Cancel drops it.
PageSetupState g_page;

// For the custom kind this shows the stored custom size, so a size typed but not yet applied is
// replaced when the Custom button is clicked.
void ShowKindSize(HWND dialog, int kind) {
  const PrintSettings& ps = CurrentPrintSettings;
  PageSize s = SizeOfKind(kind, ps.customWidth, ps.customHeight);
  SetDlgItemMeasure(dialog, s.width, IDC_PAGE_WIDTH);
  SetDlgItemMeasure(dialog, s.height, IDC_PAGE_HEIGHT);
}

void InitPageSetup(HWND dialog) {
  CenterDialog(dialog);
  const PrintSettings& ps = CurrentPrintSettings;
  // The kind is added to IDC_PAGE_LETTER to find its button and to IDS_PAGE_LETTER to find its
  // name, so a stored value out of range is pulled back first.
  g_page.kind = std::clamp<int>(ps.pageKind, PK_LETTER, PK_CUSTOM);
  CheckRadioButton(dialog, IDC_PAGE_LETTER, IDC_PAGE_CUSTOM, IDC_PAGE_LETTER + g_page.kind);
  ShowKindSize(dialog, g_page.kind);
  SetDlgItemUnitName(dialog, IDC_PAGE_SIZE_UNIT);
  // The order top, bottom, left, right is that of ps.margins. The unit labels are reached by
  // adding the same index to IDC_PAGE_TOP_UNIT, so their ids must be consecutive in this order.
  const int margins[4] = {IDC_PAGE_TOP, IDC_PAGE_BOTTOM, IDC_PAGE_LEFT, IDC_PAGE_RIGHT};
  for (int i = 0; i < 4; ++i) {
    SetDlgItemMeasure(dialog, ps.margins[i], margins[i]);
    SetDlgItemUnitName(dialog, IDC_PAGE_TOP_UNIT + i);
  }
  CheckRadioButton(dialog, IDC_PAGE_PORTRAIT, IDC_PAGE_LANDSCAPE, ps.orientation ? IDC_PAGE_PORTRAIT : IDC_PAGE_LANDSCAPE);
  CheckDlgButton(dialog, IDC_PAGE_SLIDE_BORDER, ps.slideBorder ? 1 : 0);
  CheckDlgButton(dialog, IDC_PAGE_CROP_MARKS, ps.marks[MARK_CROP] ? 1 : 0);
  CheckDlgButton(dialog, IDC_PAGE_REGISTRATION, ps.marks[MARK_REGISTRATION] ? 1 : 0);
  CheckDlgButton(dialog, IDC_PAGE_COLOUR_BARS, ps.marks[MARK_COLOUR_BARS] ? 1 : 0);
}

// Writes to out only when the measure is in range. Otherwise it reports the error, puts the focus
// on the field with its whole text selected, and leaves out as it was.
bool CustomFieldValid(HWND dialog, int id, Coord* out) {
  Coord v = GetDlgItemMeasure(dialog, id);
  if (v >= kMinCustom && v <= kMaxCustom) {
    *out = v;
    return true;
  }
  ErrorBox(IDS_CAP_PAGE, IDS_CUSTOM_PAGE_INVALID, nullptr, kNoLocation, MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, id));
  SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(0, -1));
  return false;
}

// The slide of the page: 2:3 portrait, 3:2 landscape, holding the page.
void SlideSize(PrintSettings& ps) {
  // Letter in portrait is 9792 x 12672, a ratio of about 0.773. That is wider than 2:3, so the
  // width stays 9792 and the height grows to 14688. In landscape, 12672 / 9792 is about 1.294,
  // below 1.5, so the height stays 9792 and the width becomes 14688.
  double ratio = ps.orientation ? kPortraitRatio : kLandscapeRatio;
  double w = ps.pageWidth, h = ps.pageHeight;
  if (w / h > ratio) {
    ps.slideWidth = ps.pageWidth;
    ps.slideHeight = Coord(std::lround(w / ratio));
  } else {
    ps.slideWidth = Coord(std::lround(h * ratio));
    ps.slideHeight = ps.pageHeight;
  }
}

// Works on a copy of the settings and stores it once at the end, so a refused custom size changes
// nothing and the dialog stays open.
bool ApplyPageSetup(HWND dialog) {
  PrintSettings ps = CurrentPrintSettings;
  Coord customW = ps.customWidth, customH = ps.customHeight;
  if (g_page.kind == PK_CUSTOM &&
      (!CustomFieldValid(dialog, IDC_PAGE_WIDTH, &customW) || !CustomFieldValid(dialog, IDC_PAGE_HEIGHT, &customH)))
    return false;
  const int marginIds[4] = {IDC_PAGE_TOP, IDC_PAGE_BOTTOM, IDC_PAGE_LEFT, IDC_PAGE_RIGHT};
  Coord margins[4];
  for (int i = 0; i < 4; ++i) margins[i] = GetDlgItemMeasure(dialog, marginIds[i]);
  // The custom size is stored as typed. Only pageWidth and pageHeight below are turned to suit the
  // orientation.
  ps.customWidth = customW;
  ps.customHeight = customH;
  ps.pageKind = int16_t(g_page.kind);
  ps.orientation = IsDlgButtonChecked(dialog, IDC_PAGE_PORTRAIT) ? 1 : 0;
  PageSize s = SizeOfKind(g_page.kind, customW, customH);
  // The orientation decides which side is the width, whatever order the sides came in. A custom
  // size of 12000 x 9000 set to portrait gives a page of 9000 x 12000.
  Coord small = std::min(s.width, s.height), large = std::max(s.width, s.height);
  ps.pageWidth = ps.orientation ? small : large;
  ps.pageHeight = ps.orientation ? large : small;
  for (int i = 0; i < 4; ++i) {
    // Top and bottom (0 and 1) are limited to half the page height, left and right to half its
    // width, so opposite margins cannot overlap. On a portrait Letter page that is 6336 and 4896.
    // The page size must therefore be set before this loop.
    Coord half = Coord((i < 2 ? ps.pageHeight : ps.pageWidth) / 2);
    ps.margins[i] = std::clamp<Coord>(margins[i], 0, half);
  }
  ps.slideBorder = IsDlgButtonChecked(dialog, IDC_PAGE_SLIDE_BORDER) ? 1 : 0;
  // Needs the orientation and page size set above. With the border off, the slide size keeps its
  // former values.
  if (ps.slideBorder) SlideSize(ps);
  ps.marks[MARK_CROP] = IsDlgButtonChecked(dialog, IDC_PAGE_CROP_MARKS) ? 1 : 0;
  ps.marks[MARK_REGISTRATION] = IsDlgButtonChecked(dialog, IDC_PAGE_REGISTRATION) ? 1 : 0;
  ps.marks[MARK_COLOUR_BARS] = IsDlgButtonChecked(dialog, IDC_PAGE_COLOUR_BARS) ? 1 : 0;
  ps.marks[MARK_PLATE_LABEL] = 0;
  SetPrintSettings(ps);
  return true;
}

// Writes the name of the chosen kind to the settings file and leaves the current print settings
// alone. It does nothing while the file is busy.
void SaveDefaultPageSize(HWND dialog) {
  if (IsIniFileBusy()) return;
  char value[kTextChars];
  std::snprintf(value, sizeof value, "%s", StringOf(IDS_PAGE_LETTER + UINT(g_page.kind)).c_str());
  if (g_page.kind == PK_CUSTOM) {
    char sizes[kTextChars];
    // The custom kind also needs its measures, so they follow the name: fields of 9792 and 12672
    // append " 9792 12672".
    std::snprintf(sizes, sizeof sizes, " %d %d", GetDlgItemMeasure(dialog, IDC_PAGE_WIDTH),
                  GetDlgItemMeasure(dialog, IDC_PAGE_HEIGHT));
    std::strncat(value, sizes, sizeof value - std::strlen(value) - 1);
  }
  WritePrivateProfileString("Preferences", "Default page size", value, kSettingsFile);
}

// --------------------------------------------------------------- Print

void ShowPrinter(HWND dialog) {
  SetDlgItemText(dialog, IDC_PRINT_PRINTER, CurrentPrinter.device);
  int16_t postScript = 0;
  CheckPostScriptPrinter(dialog, &postScript);
}

void ShowHalftone(HWND dialog) {
  const HalftoneRecord* r = SelectedHalftoneRecord();
  // A plate is named only when the list is built, separations are on and a current plate exists.
  // In every other case the panel shows the composite name.
  const PlateRecord* plate = PlateListBuilt && CurrentPrintSettings.separations && PlateList.count > 0 &&
                                     PlateList.current >= 0
                                 ? &PlateList.plates[PlateList.current]
                                 : nullptr;
  // The temporary string from StringOf lives until the end of this statement, which is long enough
  // for the call to use its c_str().
  SetDlgItemText(dialog, IDC_PRINT_PLATE_NAME, plate ? plate->name : StringOf(IDS_COMPOSITE).c_str());
  // The angle is shown as a signed number and the frequency as an unsigned one.
  SetDlgItemInt(dialog, IDC_PRINT_SCREEN_ANGLE, UINT(r->angle), TRUE);
  SetDlgItemInt(dialog, IDC_PRINT_SCREEN_FREQUENCY, r->frequency, FALSE);
  // The dot function is the position in the combo box, so the names added in InitPrintDialog must
  // stay in the order of its values.
  SendDlgItemMessage(dialog, IDC_PRINT_DOT_FUNCTION, CB_SETCURSEL, r->dotFunction, 0);
  InvalidateRect(GetDlgItem(dialog, IDC_PRINT_TRANSFER_CURVE), nullptr, TRUE);
}

// The selected plates' print or active flags as a three-state box.
int FlagState(HWND dialog, bool active) {
  int on = 0, off = 0;
  int n = int(SendDlgItemMessage(dialog, IDC_PRINT_PLATES, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // Unselected rows are skipped. The item data holds the plate's index in PlateList, so the row
    // number need not match it.
    if (!SendDlgItemMessage(dialog, IDC_PRINT_PLATES, LB_GETSEL, WPARAM(i), 0)) continue;
    int plate = int(SendDlgItemMessage(dialog, IDC_PRINT_PLATES, LB_GETITEMDATA, WPARAM(i), 0));
    const PlateRecord& p = PlateList.plates[plate];
    ((active ? p.active : p.print) ? on : off)++;
  }
  // Selected flags of 1, 0, 1 give the indeterminate state, 1, 1 gives checked and 0, 0 unchecked.
  // With nothing selected the result is unchecked.
  return on && off ? BST_INDETERMINATE : on ? BST_CHECKED : BST_UNCHECKED;
}

int SelectedPlateCount(HWND dialog) {
  return int(SendDlgItemMessage(dialog, IDC_PRINT_PLATES, LB_GETSELCOUNT, 0, 0));
}

// Brings the separation panel into line with the settings and the list selection. The two flag
// boxes are live only with separations on and at least one plate selected; otherwise they are
// greyed and keep their last state.
void UpdatePlatePanel(HWND dialog) {
  bool on = CurrentPrintSettings.separations != 0;
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_PLATES_LABEL), on);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_PLATES), on);
  bool selected = on && SelectedPlateCount(dialog) > 0;
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_PLATE_ACTIVE), selected);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_PLATE_PRINT), selected);
  if (selected) {
    CheckDlgButton(dialog, IDC_PRINT_PLATE_PRINT, UINT(FlagState(dialog, false)));
    CheckDlgButton(dialog, IDC_PRINT_PLATE_ACTIVE, UINT(FlagState(dialog, true)));
  }
  ShowHalftone(dialog);
}

// Sets the flag of every selected plate to the opposite of the first one's.
void TogglePlateFlags(HWND dialog, bool active) {
  int n = int(SendDlgItemMessage(dialog, IDC_PRINT_PLATES, LB_GETCOUNT, 0, 0));
  // Stays -1 until the first selected plate is met, which then fixes one value for all of them.
  // Print flags of 1, 0, 0 therefore all become 0, and 0, 1, 1 all become 1.
  int value = -1;
  for (int i = 0; i < n; ++i) {
    if (!SendDlgItemMessage(dialog, IDC_PRINT_PLATES, LB_GETSEL, WPARAM(i), 0)) continue;
    PlateRecord& p = PlateList.plates[SendDlgItemMessage(dialog, IDC_PRINT_PLATES, LB_GETITEMDATA, WPARAM(i), 0)];
    if (value < 0) value = (active ? p.active : p.print) ? 0 : 1;
    if (active) {
      p.active = int16_t(value);
      // A plate that prints must be active. Clearing active therefore clears print, and setting
      // print below also sets active.
      if (!value) p.print = 0;
    } else {
      p.print = int16_t(value);
      p.active = 1;
    }
  }
  UpdatePlatePanel(dialog);
}

// Set at the first opening and not cleared here, so later openings build the plate list even with
// separations off.
bool g_printDialogOpened = false;

void InitPrintDialog(HWND dialog) {
  CenterDialog(dialog);
  const PrintSettings& ps = CurrentPrintSettings;
  LoadCompositeHalftone();
  // Added in the order of the dotFunction values, because ShowHalftone selects an entry by that
  // number.
  for (const char* name : {"Round", "Line", "Ellipse", "Square"})
    SendDlgItemMessage(dialog, IDC_PRINT_DOT_FUNCTION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  if (ps.separations || g_printDialogOpened) BuildPlateList(dialog, IDC_PRINT_PLATES);
  g_printDialogOpened = true;
  SetDlgItemInt(dialog, IDC_PRINT_COPIES, UINT(ps.copies), FALSE);
  // Four characters are enough for kMaxCopies, which is 1000.
  SendDlgItemMessage(dialog, IDC_PRINT_COPIES, EM_LIMITTEXT, 4, 0);
  char scale[kTextChars];
  std::snprintf(scale, sizeof scale, "%0.1f", ps.scale * 100.0);
  // The number is formatted with a point, which is then swapped for the user's separator. A scale
  // of 0.5 becomes "50.0" and, with a comma as separator, "50,0".
  if (char* dot = std::strchr(scale, '.')) *dot = DecimalSeparator;
  SetDlgItemText(dialog, IDC_PRINT_SCALE, scale);
  CheckDlgButton(dialog, IDC_PRINT_SELECTED_ONLY, ps.selectedOnly ? 1 : 0);
  CheckDlgButton(dialog, IDC_PRINT_NEGATIVE, ps.negative ? 1 : 0);
  CheckDlgButton(dialog, IDC_PRINT_MIRROR, ps.mirror ? 1 : 0);
  CheckDlgButton(dialog, IDC_PRINT_TO_FILE, ps.printToFile ? 1 : 0);
  CheckDlgButton(dialog, IDC_PRINT_SEPARATIONS, ps.separations ? 1 : 0);
  ShowWindow(GetDlgItem(dialog, IDC_PRINT_LESS), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDC_PRINT_MORE), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, IDC_PRINT_OPTIONS_SHORT), SW_HIDE);
  ShowPrinter(dialog);
  // Comes last, as it reads the plate list and the halftone record that the steps above have
  // prepared.
  UpdatePlatePanel(dialog);
}

// Copies and scale; false (the dialog stays) when the scale is refused.
bool ReadCopiesAndScale(HWND dialog) {
  PrintSettings ps = CurrentPrintSettings;
  BOOL ok = FALSE;
  UINT copies = GetDlgItemInt(dialog, IDC_PRINT_COPIES, &ok, FALSE);
  // An empty, unreadable or out-of-range count falls back to 1 without a message, unlike the
  // scale, which is refused.
  ps.copies = ok && int(copies) >= kMinCopies && int(copies) <= kMaxCopies ? int16_t(copies) : int16_t(kMinCopies);
  // The copies are taken even when the scale is refused.
  SetPrintSettings(ps);
  double percent = 0;
  std::string text = ItemText(dialog, IDC_PRINT_SCALE);
  // A nonzero result means the text could not be taken as a number, and the dialog stays open.
  if (GetDlgFieldReal(&percent, text.c_str(), dialog, IDC_PRINT_SCALE)) return false;
  if (percent < kMinScalePercent || percent > kMaxScalePercent) {
    ErrorBox(IDS_CAP_SCALE, IDS_SCALE_PERCENT_RANGE, nullptr, kNoLocation, MB_ICONINFORMATION);
    RefuseField(dialog, IDC_PRINT_SCALE);
    return false;
  }
  // The field holds a percentage and the settings a factor, so 150 is stored as 1.5.
  ps.scale = percent / 100.0;
  SetPrintSettings(ps);
  return true;
}

bool OkPrintDialog(HWND dialog) {
  if (!ReadCopiesAndScale(dialog)) return false;
  // Copied only after ReadCopiesAndScale has stored its values. A copy taken earlier would put the
  // old copies and scale back when it is stored below.
  PrintSettings ps = CurrentPrintSettings;
  int16_t postScript = 0;
  CheckPostScriptPrinter(dialog, &postScript);
  ps.negative = IsDlgButtonChecked(dialog, IDC_PRINT_NEGATIVE) ? 1 : 0;
  ps.mirror = IsDlgButtonChecked(dialog, IDC_PRINT_MIRROR) ? 1 : 0;
  // The printer's own resolution is the starting value. For a PostScript printer the Print to File
  // box may then replace it.
  if (CurrentPrinter.caps[LOGPIXELSX] > 0) ps.resolution = CurrentPrinter.caps[LOGPIXELSX];
  ps.printToFile = IsDlgButtonChecked(dialog, IDC_PRINT_TO_FILE) ? 1 : 0;
  SetPrintSettings(ps);
  if (!ps.printToFile) return true;
  // The file box's answer is kept whether it ends in a name or not.
  bool named = AskPrintFileName(dialog, ps.fileName, postScript ? &ps.resolution : nullptr);
  SetPrintSettings(ps);
  return named;
}

void PlateSelectionChanged(HWND dialog) {
  // The list allows several selected plates, so the one with the caret decides whose halftone is
  // shown. An error result is negative and leaves the current plate as it was.
  int caret = int(SendDlgItemMessage(dialog, IDC_PRINT_PLATES, LB_GETCARETINDEX, 0, 0));
  if (caret >= 0) {
    LRESULT plate = SendDlgItemMessage(dialog, IDC_PRINT_PLATES, LB_GETITEMDATA, WPARAM(caret), 0);
    if (plate >= 0 && plate < kMaxPlates) PlateList.current = int16_t(plate);
  }
  UpdatePlatePanel(dialog);
}

void PrintCommand(HWND dialog, WPARAM id, LPARAM lParam) {
  // This is a reference to the live settings, so it shows new values after each SetPrintSettings.
  // The copy below is taken on entry and serves for changing a single field.
  const PrintSettings& ps = CurrentPrintSettings;
  PrintSettings changed = ps;
  switch (id) {
    case IDOK:
      if (!OkPrintDialog(dialog)) return;
      // EndDialog only marks the dialog for closing. The rest of this case, printing included,
      // still runs before DialogBox returns to its caller.
      EndDialog(dialog, IDOK);
      if (ps.separations && PlateListBuilt)
        CommitPlateSelection();
      else
        FreePlateList(false);
      // The plate selection has to be committed or dropped before this call, and the list is freed
      // only after it returns.
      PrinterService(kPrinterPrint, nullptr);
      FreePlateList(true);
      return;
    case IDCANCEL:
      FreePlateList(false);
      EndDialog(dialog, IDCANCEL);
      return;
    case IDC_PRINT_SETUP:
      RunPrintSetupDialog(dialog);
      ShowPrinter(dialog);
      return;
    case IDC_PRINT_PAGE_SETUP:
      RunPageSetupDialog(dialog);
      return;
    case IDC_PRINT_SELECTED_ONLY:
      // Stored at once rather than on OK, so Cancel does not undo it. The separations box works
      // the same way.
      changed.selectedOnly = IsDlgButtonChecked(dialog, IDC_PRINT_SELECTED_ONLY) ? 1 : 0;
      SetPrintSettings(changed);
      return;
    case IDC_PRINT_SEPARATIONS:
      changed.separations = IsDlgButtonChecked(dialog, IDC_PRINT_SEPARATIONS) ? 1 : 0;
      SetPrintSettings(changed);
      // The test reads the value just stored, through the reference. The list is built the first
      // time it is needed, and its own separations flag is then matched to the box.
      if (ps.separations && !PlateListBuilt) BuildPlateList(dialog, IDC_PRINT_PLATES);
      if (PlateListBuilt) PlateList.separations = ps.separations;
      UpdatePlatePanel(dialog);
      return;
    case IDC_PRINT_PLATES:
      if (HIWORD(lParam) == LBN_SELCHANGE) PlateSelectionChanged(dialog);
      return;
    case IDC_PRINT_PLATE_PRINT:
      TogglePlateFlags(dialog, false);
      return;
    case IDC_PRINT_PLATE_ACTIVE:
      TogglePlateFlags(dialog, true);
      return;
    case IDC_PRINT_CALIBRATE:
      RunCalibrationDialog(dialog);
      // The curve is owner-drawn, so it has to be invalidated before it shows the new calibration.
      InvalidateRect(GetDlgItem(dialog, IDC_PRINT_TRANSFER_CURVE), nullptr, TRUE);
      return;
  }
}

// ---------------------------------------------------------- Print Setup

void SelectCurrentPrinter(HWND dialog) {
  std::string current = std::string(CurrentPrinter.device) + kOnText + CurrentPrinter.port;
  // The list must already be filled, with items joined the same way as here. If the current
  // printer is not among them, the search returns a negative value and nothing is selected.
  LRESULT i = SendDlgItemMessage(dialog, IDC_SETUP_PRINTERS, LB_FINDSTRINGEXACT, WPARAM(-1),
                                 reinterpret_cast<LPARAM>(current.c_str()));
  if (i >= 0) SendDlgItemMessage(dialog, IDC_SETUP_PRINTERS, LB_SETCURSEL, WPARAM(i), 0);
}

// The chosen item split at " on " into device and port; false without one.
bool ChosenPrinter(HWND dialog, std::string* device, std::string* port) {
  LRESULT i = SendDlgItemMessage(dialog, IDC_SETUP_PRINTERS, LB_GETCURSEL, 0, 0);
  if (i < 0) {
    ErrorBox(IDS_CAP_PRINT, IDS_SELECT_A_PRINTER, nullptr, kSetupLocation, MB_ICONEXCLAMATION);
    return false;
  }
  char text[kTextChars] = "";
  SendDlgItemMessage(dialog, IDC_SETUP_PRINTERS, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
  std::string item = text;
  // "Laser on LPT1:" gives the device "Laser" and the port "LPT1:". An item without the separator
  // returns false with no message.
  size_t on = item.find(kOnText);
  if (on == std::string::npos) return false;
  *device = item.substr(0, on);
  *port = item.substr(on + std::strlen(kOnText));
  return true;
}

// Opens the driver's own settings box for the chosen device. It does not make that device the
// current printer.
void SetupPrinterDriver(HWND dialog, const char* device, const char* port) {
  char entry[kTextChars] = "";
  GetProfileString("devices", device, "", entry, sizeof entry);
  // The entry begins with the driver's name, followed by its ports, so "PSCRIPT,LPT1:" leads to
  // PSCRIPT.DRV. Without a comma the whole entry is taken.
  std::string driver = std::string(entry).substr(0, std::string(entry).find(','));
  UINT oldMode = SetErrorMode(0x8000);
  HINSTANCE library = LoadLibrary((driver + ".DRV").c_str());
  SetErrorMode(oldMode);
  // In 16-bit Windows a LoadLibrary result below 32 is an error code, not a handle, so there is
  // nothing to free on this path.
  if (library.value < 32) {
    ErrorBox(IDS_CAP_PRINT, IDS_DRIVER_NOT_LOADED, nullptr, kNoLocation, MB_ICONEXCLAMATION);
    return;
  }
  // A driver that does not export DEVICEMODE is passed over silently. The library must stay loaded
  // until the call returns, as the driver's code is running during it.
  if (auto setup = reinterpret_cast<LPFNDEVICEMODE>(GetProcAddress(library, "DEVICEMODE")))
    setup(dialog, library, device, port);
  FreeLibrary(library);
}

void ChoosePrinter(HWND dialog) {
  std::string device, port;
  if (!ChosenPrinter(dialog, &device, &port)) return;
  // One buffer carries both names: the device from offset 0 and the port from kChosenPortOffset.
  // Each snprintf is limited to its own part, so a long device name is cut and cannot run into the
  // port.
  char argument[kChosenPortOffset + kPortNameBytes] = "";
  std::snprintf(argument, kChosenPortOffset, "%s", device.c_str());
  std::snprintf(argument + kChosenPortOffset, kPortNameBytes, "%s", port.c_str());
  PrinterService(kPrinterChoose, argument);
  EndDialog(dialog, IDOK);
}

// ----------------------------------------------------------- Calibration

HalftoneRecord g_calibration;

// The resolution the Print to File box edits (null: the field is hidden).
int16_t* g_printFileResolution = nullptr;
constexpr int kResolutionChars = 6;
// Kept below 32767 because the result is stored in an int16_t. The field accepts six characters,
// so larger numbers can be typed and are refused when the box is confirmed.
constexpr UINT kMaxResolution = 32000;

void DrawCurveItem(const DRAWITEMSTRUCT* item, const HalftoneRecord& r) {
  const RECT& rc = item->rcItem;
  FillRect(item->hDC, &rc, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // The item's right and bottom edges lie just outside it, while DrawTransferCurve expects the
  // last pixel inside, hence the - 1.
  DrawTransferCurve(item->hDC, rc.left, rc.top, rc.right - 1, rc.bottom - 1, r);
}

}  // namespace

// ------------------------------------------------------------ exported

void CheckPostScriptPrinter(HWND dialog, int16_t* postScript) {
  *postScript = 0;
  // With no driver name, or when the context cannot be created, the printer counts as not
  // PostScript.
  HDC ic = CurrentPrinter.driver[0] ? CreateIC(CurrentPrinter.driver, CurrentPrinter.device, CurrentPrinter.port, nullptr)
                                    : HDC();
  if (ic) {
    // Starts empty, so a driver that does not answer the escape also counts as not PostScript.
    // Only the first ten characters are compared, so longer names beginning with "PostScript"
    // match too.
    char technology[64] = "";
    Escape(ic, GETTECHNOLOGY, 0, nullptr, technology);
    *postScript = std::strncmp(technology, "PostScript", 10) == 0 ? 1 : 0;
    DeleteDC(ic);
  }
  // AskPrintFileName passes a null dialog to ask about the printer without touching the Negative
  // and Mirror boxes.
  if (!dialog) return;
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_NEGATIVE), *postScript);
  EnableWindow(GetDlgItem(dialog, IDC_PRINT_MIRROR), *postScript);
}

void DrawTransferCurve(HDC dc, int left, int top, int right, int bottom, const HalftoneRecord& r) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out its right and bottom edges, so 1 is added to put the frame on the pixels
  // given.
  Rectangle(dc, left, top, right + 1, bottom + 1);
  // The two extra points are the fixed ends of the curve, bottom left and top right. In a box from
  // 0 to 99 each way, the first transfer value lies at x = 10, and a value of 50 lies at y = 99 -
  // 98 * 50 / 100 = 50.
  POINT points[kTransferSteps + 2];
  points[0] = POINT{left, bottom};
  for (int i = 0; i < kTransferSteps; ++i)
    points[i + 1] = POINT{left + (i + 1) * (right - left + 1) / 10, bottom + (top - bottom + 1) * r.transfer[i] / 100};
  points[kTransferSteps + 1] = POINT{right, top};
  Polyline(dc, points, kTransferSteps + 2);
  SelectObject(dc, oldBrush);
}

int FillPrinterList(HWND dialog, int listId) {
  char nullPort[16] = "";
  GetProfileString("windows", "nullport", "None", nullPort, sizeof nullPort);
  std::string devices(kDevicesChars, '\0');
  // A null key asks for the names of all entries, returned one after another, each with its own
  // terminator. The loop steps over each by its length plus 1.
  int n = GetProfileString("devices", nullptr, "", devices.data(), kDevicesChars);
  int items = 0;
  for (const char* device = devices.data(); device < devices.data() + n && *device; device += std::strlen(device) + 1) {
    char entry[kTextChars] = "";
    GetProfileString("devices", device, "", entry, sizeof entry);
    char* save = nullptr;
    strtok_r(entry, ",", &save);  // the driver
    // Each port makes its own item: an entry "PSCRIPT,LPT1:,LPT2:" for the device Laser adds
    // "Laser on LPT1:" and "Laser on LPT2:". Blank ports and the system's null port are left out
    // and not counted.
    for (char* port = strtok_r(nullptr, ",", &save); port; port = strtok_r(nullptr, ",", &save)) {
      while (*port == ' ') ++port;
      if (!*port || lstrcmpi(port, nullPort) == 0) continue;
      std::string item = std::string(device) + kOnText + port;
      SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      ++items;
    }
  }
  return items;
}

UINT PRINTFILEHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The common dialog announces OK through a registered message, whose number is known only at run
  // time, so it is looked up once and kept.
  static const UINT fileNameOk = RegisterWindowMessage(FILEOKSTRING);
  if (message == WM_INITDIALOG) {
    const auto* ofn = reinterpret_cast<const OPENFILENAME*>(lParam);
    // lCustData carries the pointer AskPrintFileName was given. It is kept in a global because
    // later messages do not bring the structure with them.
    g_printFileResolution = ofn ? reinterpret_cast<int16_t*>(ofn->lCustData) : nullptr;
    const int ids[] = {IDC_PRINTFILE_RESOLUTION_LABEL, IDC_PRINTFILE_RESOLUTION, IDC_PRINTFILE_DPI};
    for (int id : ids) ShowWindow(GetDlgItem(dialog, id), g_printFileResolution ? SW_SHOW : SW_HIDE);
    SendDlgItemMessage(dialog, IDC_PRINTFILE_RESOLUTION, EM_LIMITTEXT, kResolutionChars, 0);
    if (g_printFileResolution) SetDlgItemInt(dialog, IDC_PRINTFILE_RESOLUTION, UINT(*g_printFileResolution), FALSE);
    return TRUE;
  }
  if (message == WM_COMMAND && wParam == pshHelp) {
    ShowHelp(kHelpContext, kHelpPrintToFile);
    return TRUE;
  }
  if (message == fileNameOk && g_printFileResolution) {
    BOOL ok = FALSE;
    UINT dpi = GetDlgItemInt(dialog, IDC_PRINTFILE_RESOLUTION, &ok, FALSE);
    // A resolution of 0 would make no page: refused like a number too large.
    if (!ok || dpi < 1 || dpi > kMaxResolution) {
      MessageBeep(0);
      SetFocus(GetDlgItem(dialog, IDC_PRINTFILE_RESOLUTION));
      // A nonzero answer to this message makes the common dialog reject the name and stay open; 0
      // lets it close.
      return 1;
    }
    *g_printFileResolution = int16_t(dpi);
    return 0;
  }
  return 0;
}

int AskPrintFileName(HWND owner, char* name, int16_t* resolution) {
  int16_t postScript = 0;
  CheckPostScriptPrinter(HWND(), &postScript);
  std::string extension = StringOf(postScript ? IDS_PRINT_FILE_PS : IDS_PRINT_FILE_PRN);
  std::string filter = StringOf(IDS_PRINT_FILE) + " (*." + extension + ")";
  // The filter is a list of pairs, description then pattern, each ending in a null, with one more
  // null to close the list. The nulls are pushed one by one because appending a C string would
  // stop at them.
  filter.push_back('\0');
  filter += "*." + extension;
  filter.push_back('\0');
  filter.push_back('\0');
  // The box edits this copy, so the caller's name is unchanged when the user cancels.
  char file[kTextChars];
  std::snprintf(file, sizeof file, "%s", name);
  RegisterProgramDialogs();
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = extension.c_str();
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE |
              OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
  ofn.lCustData = reinterpret_cast<LPARAM>(resolution);
  ofn.lpfnHook = PRINTFILEHOOK;
  ofn.lpTemplateName = MAKEINTRESOURCE(IDD_PRINT_TO_FILE);
  // The hook overwrites this global when the box opens, so the former value is put back as soon as
  // it closes.
  int16_t* outer = g_printFileResolution;
  BOOL chosen = GetSaveFileName(&ofn);
  g_printFileResolution = outer;
  if (!chosen) return 0;
  // The size is that of the settings' fileName field, so name must point to a buffer at least that
  // large.
  std::snprintf(name, sizeof CurrentPrintSettings.fileName, "%s", file);
  return 1;
}

// In 16-bit Windows WM_COMMAND carries the control's id in wParam and the notification code in the
// high word of lParam. The other procedures here read it the same way.
BOOL PAGEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitPageSetup(dialog);
    return TRUE;
  }
  if (HelpAsked(message, wParam, kHelpPageSetup)) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  int id = int(wParam);
  if (id >= IDC_PAGE_LETTER && id <= IDC_PAGE_CUSTOM) {
    g_page.kind = id - IDC_PAGE_LETTER;
    CheckRadioButton(dialog, IDC_PAGE_LETTER, IDC_PAGE_CUSTOM, id);
    ShowKindSize(dialog, g_page.kind);
  } else if ((id == IDC_PAGE_WIDTH || id == IDC_PAGE_HEIGHT) && HIWORD(lParam) == EN_SETFOCUS) {
    // Entering a size field switches to Custom but leaves the shown numbers, so a standard size
    // can serve as the starting point for a custom one.
    g_page.kind = PK_CUSTOM;
    CheckRadioButton(dialog, IDC_PAGE_LETTER, IDC_PAGE_CUSTOM, IDC_PAGE_CUSTOM);
  } else if (id == IDC_PAGE_PORTRAIT || id == IDC_PAGE_LANDSCAPE) {
    CheckRadioButton(dialog, IDC_PAGE_PORTRAIT, IDC_PAGE_LANDSCAPE, id);
  } else if (id == IDC_PAGE_SAVE_DEFAULT) {
    SaveDefaultPageSize(dialog);
  } else if (id == IDOK) {
    if (ApplyPageSetup(dialog)) EndDialog(dialog, IDOK);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  }
  return TRUE;
}

BOOL PRINTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitPrintDialog(dialog);
    return TRUE;
  }
  if (HelpAsked(message, wParam, kHelpPrint)) return TRUE;
  if (message == WM_DRAWITEM && wParam == IDC_PRINT_TRANSFER_CURVE) {
    // The record is looked up at every drawing, so the curve follows the current plate.
    DrawCurveItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), *SelectedHalftoneRecord());
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  PrintCommand(dialog, wParam, lParam);
  return TRUE;
}

BOOL PRINTSETUPDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    CenterDialog(dialog);
    std::string active = StringOf(IDS_ACTIVE_PRINTER) + CurrentPrinter.device;
    SetDlgItemText(dialog, IDC_SETUP_ACTIVE, active.c_str());
    // The list has to be filled before SelectCurrentPrinter can find the current printer in it.
    FillPrinterList(dialog, IDC_SETUP_PRINTERS);
    SelectCurrentPrinter(dialog);
    return TRUE;
  }
  if (HelpAsked(message, wParam, kHelpPrintSetup)) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  if (wParam == IDOK || (wParam == IDC_SETUP_PRINTERS && HIWORD(lParam) == LBN_DBLCLK)) {
    ChoosePrinter(dialog);
  } else if (wParam == IDC_SETUP_DRIVER) {
    std::string device, port;
    if (ChosenPrinter(dialog, &device, &port)) SetupPrinterDriver(dialog, device.c_str(), port.c_str());
  } else if (wParam == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  }
  return TRUE;
}

BOOL CALIBRATE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    CenterDialog(dialog);
    // Editing is done on this copy, so Cancel leaves the real record alone. It must be filled
    // before the fields, because setting their text sends EN_CHANGE and the handler below writes
    // each value back into it.
    g_calibration = *SelectedHalftoneRecord();
    for (int i = 0; i < kCalibrationFields; ++i)
      SetDlgItemInt(dialog, IDC_CALIBRATE_FIRST + i, g_calibration.transfer[i], FALSE);
    SetDlgItemInt(dialog, IDC_CALIBRATE_DOT_GAIN, g_calibration.dotGain, FALSE);
    return TRUE;
  }
  if (HelpAsked(message, wParam, kHelpCalibration)) return TRUE;
  if (message == WM_DRAWITEM && wParam == IDC_CALIBRATE_CURVE) {
    DrawCurveItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), g_calibration);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  int id = int(wParam);
  // The transfer fields' ids must run on from IDC_CALIBRATE_FIRST, as the difference is the index
  // into transfer.
  if (id >= IDC_CALIBRATE_FIRST && id <= IDC_CALIBRATE_DOT_GAIN && HIWORD(lParam) == EN_CHANGE) {
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
    // An empty field or a value above 100 is ignored while typing, so the copy keeps the last
    // valid value and OK stores that one.
    if (ok && v <= 100) {
      if (id == IDC_CALIBRATE_DOT_GAIN)
        g_calibration.dotGain = uint8_t(v);
      else
        g_calibration.transfer[id - IDC_CALIBRATE_FIRST] = uint8_t(v);
      // No background erase is needed, since DrawCurveItem paints the whole item white first.
      InvalidateRect(GetDlgItem(dialog, IDC_CALIBRATE_CURVE), nullptr, FALSE);
    }
  } else if (id == IDOK) {
    HalftoneRecord* r = SelectedHalftoneRecord();
    // Only the transfer values and the dot gain are copied back; the record's other fields are not
    // touched by this dialog.
    std::memcpy(r->transfer, g_calibration.transfer, sizeof r->transfer);
    r->dotGain = g_calibration.dotGain;
    EndDialog(dialog, IDOK);
  } else if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  }
  return TRUE;
}

namespace {
// Runs the box modally and returns the value its procedure gave to EndDialog. Without an owner the
// frame window takes that role.
int RunPrintingDialog(UINT id, HWND owner, DLGPROC proc) {
  RegisterProgramDialogs();
  return DialogBox(AppInstance, MAKEINTRESOURCE(id), owner ? owner : FrameWindow, proc);
}
}  // namespace

int RunPageSetupDialog(HWND owner) { return RunPrintingDialog(IDD_PAGE_SETUP, owner, PAGEDLG); }
int RunPrintDialog(HWND owner) { return RunPrintingDialog(IDD_PRINT, owner, PRINTDLGPROC); }
int RunPrintSetupDialog(HWND owner) { return RunPrintingDialog(IDD_PRINT_SETUP, owner, PRINTSETUPDLG); }
int RunCalibrationDialog(HWND owner) { return RunPrintingDialog(IDD_CALIBRATION, owner, CALIBRATE); }
