// The Guidelines dialog. The fields remember what was typed for each
// orientation; OK checks them and leaves its result for
// ApplyGuidelinesDialog, which the caller runs.
#include "app/dialogs/guidedlg.h"

#include <cstring>

#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/guides.h"
#include "model/layers.h"
#include "render/views.h"

namespace {

constexpr int16_t kGuidelinesHelpContext = 181;
// Guidelines are added while the orientation holds no more than this many.
constexpr uint16_t kFullGuides = 24;
// The size counts the terminating zero, so a field keeps at most 31 characters.
constexpr int kFieldChars = 32;
// These values index GuidelinesMemory::typed and are also passed on as the orientation of a
// GuideRequest, so they must stay 0 and 1.
constexpr int kHorizontal = 1, kVertical = 0;
constexpr int kAddControls[] = {IDC_GUIDE_HORIZONTAL, IDC_GUIDE_VERTICAL, IDC_GUIDE_LOCATION, IDC_GUIDE_COUNT,
                                IDC_GUIDE_SPACING};

// What was typed last, per orientation (index kHorizontal or kVertical).
struct TypedFields {
  char location[kFieldChars];
  char count[kFieldChars];
  char spacing[kFieldChars];
};

// Kept for the run of the program, so a reopened dialog shows again what the last OK or switch of
// orientation stored.
struct GuidelinesMemory {
  TypedFields typed[2];
  int orientation;        // chosen last
  bool startHorizontal;   // opened from the horizontal ruler
};
GuidelinesMemory g_memory{{{"", "", ""}, {"", "", ""}}, kVertical, false};

// What OK decided.
struct GuidelinesResult {
  int orientation;
  // 0 adds nothing, 1 a single guideline, a higher number a row.
  int16_t count;
  CoordPoint start;
  Coord spacing;
  bool eraseHorizontal;
  bool eraseVertical;
};
// RunGuidelinesDialog clears it before the dialog and ApplyGuidelinesDialog after use, so a
// cancelled dialog leaves count 0 and both erase flags false.
GuidelinesResult g_result{};

int ShownOrientation(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_GUIDE_HORIZONTAL) ? kHorizontal : kVertical; }

void ShowTyped(HWND dialog, int orientation) {
  const TypedFields& t = g_memory.typed[orientation];
  SetDlgItemText(dialog, IDC_GUIDE_LOCATION, t.location);
  SetDlgItemText(dialog, IDC_GUIDE_COUNT, t.count);
  SetDlgItemText(dialog, IDC_GUIDE_SPACING, t.spacing);
}

void KeepTyped(HWND dialog, int orientation) {
  TypedFields& t = g_memory.typed[orientation];
  GetDlgItemText(dialog, IDC_GUIDE_LOCATION, t.location, kFieldChars);
  GetDlgItemText(dialog, IDC_GUIDE_COUNT, t.count, kFieldChars);
  GetDlgItemText(dialog, IDC_GUIDE_SPACING, t.spacing, kFieldChars);
}

// Erasing and adding exclude each other: one checked erase box is enough to grey the add controls,
// and they come back once both are clear.
void EnableAddControls(HWND dialog) {
  const bool erase =
      IsDlgButtonChecked(dialog, IDC_GUIDE_ERASE_HORIZONTAL) || IsDlgButtonChecked(dialog, IDC_GUIDE_ERASE_VERTICAL);
  for (int id : kAddControls) EnableWindow(GetDlgItem(dialog, id), !erase);
}

void Init(HWND dialog) {
  // The horizontal ruler overrides the remembered orientation for this opening only;
  // g_memory.orientation itself is written by an OK that erases nothing.
  const int orientation = g_memory.startHorizontal ? kHorizontal : g_memory.orientation;
  CheckRadioButton(dialog, IDC_GUIDE_HORIZONTAL, IDC_GUIDE_VERTICAL,
                   orientation == kHorizontal ? IDC_GUIDE_HORIZONTAL : IDC_GUIDE_VERTICAL);
  ShowTyped(dialog, orientation);
  SetDlgItemUnitName(dialog, IDC_GUIDE_LOCATION_UNIT);
  SetDlgItemUnitName(dialog, IDC_GUIDE_SPACING_UNIT);
  CenterDialog(dialog);
}

bool HasSign(const char* text) { return std::strchr(text, '+') || std::strchr(text, '-'); }

// The location typed, relative to the ruler origin, as a page point.
CoordPoint LocationOnPage(double location, int orientation) {
  // A horizontal guideline is placed by its y and a vertical one by its x; the other coordinate is
  // passed as 0.
  const Coord along = UnitsToWorld(location);
  CoordPoint out{};
  AbsoluteFromOrigin(CurrentViewSlot, orientation == kHorizontal ? Coord(0) : along,
                     orientation == kHorizontal ? along : Coord(0), &out);
  return out;
}

// Reads the add fields into the result; false when a field is refused
// (the focus is then on it).
bool ReadAddFields(HWND dialog, GuidelinesResult* r) {
  char location[kFieldChars], count[kFieldChars], spacing[kFieldChars];
  GetDlgItemText(dialog, IDC_GUIDE_LOCATION, location, kFieldChars);
  GetDlgItemText(dialog, IDC_GUIDE_COUNT, count, kFieldChars);
  GetDlgItemText(dialog, IDC_GUIDE_SPACING, spacing, kFieldChars);
  const bool noLocation = *TrimBlanks(location) == '\0';
  // An empty location counts as 0, the ruler origin, so a row with a count and a spacing but no
  // location starts there.
  double at = 0.0;
  if (!noLocation && GetDlgFieldReal(&at, TrimBlanks(location), dialog, IDC_GUIDE_LOCATION)) return false;
  int16_t number = 0;
  // The sign is refused before the number is parsed, so neither -3 nor +3 gets through as a count.
  if (HasSign(count)) return RefuseField(dialog, IDC_GUIDE_COUNT), false;
  if (GetDlgFieldInt(&number, count, 0, dialog, IDC_GUIDE_COUNT)) return false;
  const bool hasSpacing = *TrimBlanks(spacing) != '\0';
  if (number != 0 && GetDlgFieldReal(nullptr, TrimBlanks(spacing), dialog, IDC_GUIDE_SPACING)) return false;
  r->orientation = ShownOrientation(dialog);
  r->start = LocationOnPage(at, r->orientation);
  // A row needs both a count above 0 and a spacing: count 3 with a spacing makes three lines.
  // Otherwise count and spacing are ignored, and a location gives one line, an empty location
  // none.
  if (number > 0 && hasSpacing) {
    r->count = number;
    r->spacing = GetDlgItemMeasure(dialog, IDC_GUIDE_SPACING);
  } else {
    r->count = noLocation ? 0 : 1;
    r->spacing = 0;
  }
  return true;
}

void Ok(HWND dialog) {
  GuidelinesResult r{};
  r.eraseHorizontal = IsDlgButtonChecked(dialog, IDC_GUIDE_ERASE_HORIZONTAL) != 0;
  r.eraseVertical = IsDlgButtonChecked(dialog, IDC_GUIDE_ERASE_VERTICAL) != 0;
  // With an erase box checked the add fields are not read at all: count stays 0 and the remembered
  // text is left alone.
  if (!r.eraseHorizontal && !r.eraseVertical) {
    // A refused field keeps the dialog open, and nothing has been stored in g_memory or g_result
    // by then.
    if (!ReadAddFields(dialog, &r)) return;
    KeepTyped(dialog, r.orientation);
    g_memory.orientation = r.orientation;
  }
  g_result = r;
  EndDialog(dialog, IDOK);
}

BOOL Command(HWND dialog, int id) {
  switch (id) {
    case IDOK: Ok(dialog); return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    case IDC_DIALOG_HELP: ShowHelp(kHelpContext, kGuidelinesHelpContext); return TRUE;
    case IDC_GUIDE_HORIZONTAL:
    case IDC_GUIDE_VERTICAL: {
      // The text belongs to the orientation still checked, so it is stored before the radio
      // buttons change; afterwards it would land under the new orientation.
      const int from = ShownOrientation(dialog);
      KeepTyped(dialog, from);
      CheckRadioButton(dialog, IDC_GUIDE_HORIZONTAL, IDC_GUIDE_VERTICAL, id);
      ShowTyped(dialog, ShownOrientation(dialog));
      return TRUE;
    }
    case IDC_GUIDE_ERASE_HORIZONTAL:
    case IDC_GUIDE_ERASE_VERTICAL: EnableAddControls(dialog); return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL GUIDEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: Init(dialog); return TRUE;
    case WM_COMMAND: return Command(dialog, static_cast<int>(wParam));
  }
  return FALSE;
}

int RunGuidelinesDialog(HWND owner, bool fromHorizontalRuler) {
  RegisterProgramDialogs();
  g_memory.startHorizontal = fromHorizontalRuler;
  g_result = GuidelinesResult{};
  return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_GUIDELINES), owner, GUIDEDLG);
}

void ApplyGuidelinesDialog() {
  // Taking the result and clearing it means that a second call neither adds nor erases anything.
  const GuidelinesResult r = g_result;
  g_result = GuidelinesResult{};
  GuideRequest g{};
  g.viewSlot = CurrentViewSlot;
  if (r.eraseHorizontal) {
    g.orientation = kHorizontal;
    GuideCommand(GO_REMOVE_ALL, &g);
  }
  if (r.eraseVertical) {
    g.orientation = kVertical;
    GuideCommand(GO_REMOVE_ALL, &g);
  }
  const GuideList& list = r.orientation == kHorizontal ? HorizontalGuides : VerticalGuides;
  g.orientation = int16_t(r.orientation);
  // The list is held by reference, so its count is looked at afresh before each line: a row begun
  // with 23 lines present adds two and stops at 25.
  for (int16_t i = 0; i < r.count && list.count <= kFullGuides; ++i) {
    // Each position is counted from the start, so start 100 and spacing 50 give 100, 150 and 200.
    // Horizontal lines move in y, vertical ones in x.
    const int offset = i * r.spacing;
    g.x = r.orientation == kHorizontal ? r.start.x : RoundToShort(double(r.start.x + offset));
    g.y = r.orientation == kHorizontal ? RoundToShort(double(r.start.y + offset)) : r.start.y;
    GuideCommand(GO_ADD, &g);
  }
  DrawGuidesAllViews(1);
}
