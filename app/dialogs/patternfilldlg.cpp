// The pattern tile's command and the Pattern Fill dialog. The tile itself
// (its buffer, copying, placing and rescaling) is color/patterntile's; this
// file adds what needs the views and the frame: the centre of the current
// view, the pattern library and the dialog.
#include "app/dialogs/patternfilldlg.h"

#include <cstdio>

#include "app/frame/commands.h"
#include "app/document/filedialogs.h"
#include "app/frame/framecommands.h"
#include "base/atombuffer.h"
#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/globalblock.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "app/document/viewhelpers.h"
#include "color/attributeapply.h"
#include "color/patterntile.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/atomedit.h"
#include "model/geometry.h"
#include "render/views.h"
#include "tools/tools.h"

namespace {

constexpr int16_t kPatternHelpContext = 1218;
// Room for 31 characters and the terminator; GetDlgItemText cuts a longer entry to that length
// before it is parsed.
constexpr int kFieldChars = 32;

// ---- The command --------------------------------------------------------------------------

int16_t PlaceInCurrentView() {
  // CurrentViewSlot may name no open view, so both tests come before it is used for the centre.
  // Without a view nothing is placed and the result is 0.
  short view = CurrentViewSlot;
  if (!IsViewSlotIndex(view) || !ViewSlots[view].inUse) return 0;
  CoordPoint centre{};
  CentreOfView(view, &centre);
  return PlaceTileObjects(centre);
}

// ---- The dialog's state ------------------------------------------------------------------------

// Kept between uses.
bool g_constrain = false;

// Init fills this from the tile, the edit notifications change it, and RunPendingRescale uses it
// up. Two units are in play: the start sizes are drawing units and serve the scale factors, while
// the reference and edited sizes are measurement units and serve the text fields.
struct PatternDialogState {
  bool open;
  int focusedField;        // the size field that has the focus, 0 when none
  double startHeight;      // drawing units, when the dialog opened
  double startWidth;
  double referenceHeight;  // measurement units: proportional changes keep their ratio
  double referenceWidth;
  double editedHeight;     // measurement units, as last typed
  double editedWidth;
  double scaleX;           // pending factors
  double scaleY;
  bool rescalePending;
  bool shift;
  bool control;
};
// One instance serves the dialog procedure, so only one Pattern Fill dialog can be open at a time.
// Init and WM_DESTROY both reset it.
PatternDialogState g_state{};

// Setting the text makes the edit field send EN_CHANGE back to this dialog. SizeChanged ignores
// that echo because the field written to is not the focused one.
void ShowMeasure(HWND dialog, int id, double value) {
  char text[kMeasureTextSize];
  FormatMeasure(value, text, sizeof text);
  SetDlgItemText(dialog, id, text);
}

double FieldMeasure(HWND dialog, int id) {
  char text[kFieldChars] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return ParseMeasure(text);
}

// The tile's objects drawn into the sample frame (an owner-drawn control)
// through the sample buffer, which holds them after the tile's own 18-byte
// header, moved so that the tile's centre is the sample's.
void DrawTileSample(HWND sample) {
  // Lengths here are counted in words. A tile too short for its header and trailer, or longer than
  // the largest tile, is not drawn.
  const uint16_t* tile = CurrentPatternFill;
  uint16_t length = AtomLength(tile);
  if (length < kPatternHeaderWords + kTileTrailerWords || length > kPatternTileWords) return;
  uint16_t words = uint16_t(length - kTileTrailerWords);
  // Two bytes for each word of header and objects; the trailer is left out of the copy.
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, DWORD(words) * 2));
  {
    // The inner braces end the lock's lifetime before the handle is given to the preview. The
    // objects are shifted in this copy, so the tile itself keeps its coordinates.
    GlobalLockRef lock;
    if (!block.handle || !lock.Lock(block.handle)) return;
    uint16_t* copy = lock.As<uint16_t>();
    CopyWords(copy, tile, words);
    Coord dx = 0, dy = 0;
    uint16_t* end = copy + words;
    // dx and dy move the centre of the objects to (0, 0). When no offset can be found, the objects
    // are drawn where they are.
    if (CentreOffset(copy + kPatternObjects, end, 0, 0, &dx, &dy))
      for (uint16_t* o : AtomsBetween(copy + kPatternObjects, end)) OffsetObject(o, PackPoint(dx, dy), nullptr);
  }
  // The preview takes its objects from the global SampleBuffer, so this block is swapped in just
  // for the call. The old handle must go back before the function ends, or the global would keep a
  // handle whose owner is gone.
  HGLOBAL previous = SampleBuffer;
  SampleBuffer = block.handle;
  DrawSamplePreview(sample, nullptr);
  SampleBuffer = previous;
}

// Called for WM_DRAWITEM. The frame goes on after the preview so that the objects cannot cover it.
void PaintSample(HWND sample) {
  DrawTileSample(sample);
  HDC dc = GetDC(sample);
  if (!dc) return;
  RECT r;
  GetClientRect(sample, &r);
  FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(sample, dc);
}

// UpdateWindow makes the control paint at once instead of when the message queue is empty; the
// control then sends WM_DRAWITEM to the dialog, which leads to PaintSample.
void RepaintSample(HWND dialog) {
  HWND sample = GetDlgItem(dialog, IDC_PATTERN_SAMPLE);
  if (!sample) return;
  InvalidateRect(sample, nullptr, FALSE);
  UpdateWindow(sample);
}

void Init(HWND dialog) {
  CenterDialog(dialog);
  const uint16_t* tile = CurrentPatternFill;
  // The tile carries its own offsets and alignment, and they replace the current settings each
  // time the dialog opens.
  PatternSettings settings{AtomShort(tile, kPatternOffsetX), AtomShort(tile, kPatternOffsetY),
                           AtomShort(tile, kPatternAlign)};
  CurrentPatternSettings = settings;
  Box box = AtomBox(tile, kPatternBox);
  // The reset has to come before the fields are filled: with focusedField at 0, the EN_CHANGE
  // messages caused by ShowMeasure start no rescale.
  g_state = PatternDialogState{};
  g_state.open = true;
  g_state.startHeight = double(box.ymax) - box.ymin;
  g_state.startWidth = double(box.xmax) - box.xmin;
  // The opening size is both the first ratio to keep and the size counted as typed, so changing
  // one field leaves a valid value for the other.
  g_state.referenceHeight = g_state.editedHeight = WorldToUnitsD(g_state.startHeight);
  g_state.referenceWidth = g_state.editedWidth = WorldToUnitsD(g_state.startWidth);
  ShowMeasure(dialog, IDC_PATTERN_HEIGHT, g_state.editedHeight);
  ShowMeasure(dialog, IDC_PATTERN_WIDTH, g_state.editedWidth);
  for (int id : {IDC_PATTERN_HEIGHT_UNIT, IDC_PATTERN_WIDTH_UNIT, IDC_PATTERN_OFFSET_X_UNIT, IDC_PATTERN_OFFSET_Y_UNIT})
    SetDlgItemUnitName(dialog, id);
  SetDlgItemMeasure(dialog, settings.offsetX, IDC_PATTERN_OFFSET_X);
  SetDlgItemMeasure(dialog, settings.offsetY, IDC_PATTERN_OFFSET_Y);
  // Any nonzero alignment selects the page button; TakeSettings writes it back as 1, and the path
  // button as 0.
  CheckRadioButton(dialog, IDC_PATTERN_ALIGN_PATH, IDC_PATTERN_ALIGN_PAGE,
                   settings.alignment ? IDC_PATTERN_ALIGN_PAGE : IDC_PATTERN_ALIGN_PATH);
  CheckDlgButton(dialog, IDC_PATTERN_CONSTRAIN, g_constrain ? 1 : 0);
}

// The factor of one axis: a flat tile keeps its size along that axis.
double Factor(double newSize, double startSize) { return startSize != 0 ? newSize / startSize : 1.0; }

// A typed size in the focused field: the other one follows when proportions
// are kept, and a rescale is due when both sizes are nonzero.
void SizeChanged(HWND dialog, int id) {
  // EN_CHANGE also arrives when the program fills a field. Only the field with the focus counts as
  // typed, which keeps the two sizes from updating each other in a loop.
  if (id != g_state.focusedField) return;
  bool height = id == IDC_PATTERN_HEIGHT;
  double value = FieldMeasure(dialog, id);
  (height ? g_state.editedHeight : g_state.editedWidth) = value;
  if (g_constrain) {
    double thisReference = height ? g_state.referenceHeight : g_state.referenceWidth;
    double otherReference = height ? g_state.referenceWidth : g_state.referenceHeight;
    // A reference of zero gives no ratio, so the other field then stays as it is.
    if (thisReference != 0) {
      // With a reference height of 2 and width of 3, typing 4 as the height gives a width of 4 *
      // (3 / 2) = 6.
      double other = value * (otherReference / thisReference);
      (height ? g_state.editedWidth : g_state.editedHeight) = other;
      ShowMeasure(dialog, height ? IDC_PATTERN_WIDTH : IDC_PATTERN_HEIGHT, other);
    }
  }
  // Both sizes go back to drawing units here, because the factors are taken against the start
  // sizes, which are in those units.
  double newHeight = UnitsToWorldD(g_state.editedHeight);
  double newWidth = UnitsToWorldD(g_state.editedWidth);
  // A field that is being retyped may read as zero for a moment. The factors and the pending flag
  // are then left as they were.
  if (newHeight == 0 || newWidth == 0) return;
  g_state.scaleY = Factor(newHeight, g_state.startHeight);
  g_state.scaleX = Factor(newWidth, g_state.startWidth);
  if (g_constrain) {
    double shared = height ? g_state.scaleY : g_state.scaleX;
    g_state.scaleX = g_state.scaleY = shared;
  }
  // The tile is not scaled here. The next message that reaches USEPATTERNDLG does it through
  // RunPendingRescale.
  g_state.rescalePending = true;
}

void ConstrainClicked(HWND dialog) {
  g_constrain = IsDlgButtonChecked(dialog, IDC_PATTERN_CONSTRAIN) != 0;
  // Ticking the box makes the sizes now in the fields the ratio to keep. If either is zero the
  // earlier reference stays, since a zero would give no usable ratio.
  if (g_constrain && g_state.editedHeight != 0 && g_state.editedWidth != 0) {
    g_state.referenceHeight = g_state.editedHeight;
    g_state.referenceWidth = g_state.editedWidth;
  }
}

void RunPendingRescale(HWND dialog) {
  if (!g_state.rescalePending) return;
  // Cleared before the work starts, because RepaintSample sends messages that enter the dialog
  // procedure again and would otherwise start the same rescale.
  g_state.rescalePending = false;
  // The factors are measured from the size at opening, and the command scales the working copy,
  // not the last result. Typing 2 times and then 3 times the opening size therefore ends at 3, not
  // 6.
  PatternTileArgs args{CurrentViewSlot, g_state.scaleX, g_state.scaleY, TransformDialogs.scaleShared != 0};
  if (PatternTileCommand(PT_RESCALE, &args)) RepaintSample(dialog);
}

// OK and Apply: every number must read; the offsets and the alignment then
// go into the settings and the tile.
bool TakeSettings(HWND dialog) {
  for (int id : {IDC_PATTERN_OFFSET_X, IDC_PATTERN_OFFSET_Y, IDC_PATTERN_HEIGHT, IDC_PATTERN_WIDTH}) {
    char text[kFieldChars] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    // A nonzero result means the text could not be read. The check stops at the first such field,
    // before any setting is changed, and the dialog stays open. The sizes are only checked here,
    // as the rescale has already put them into the tile.
    if (GetDlgFieldReal(nullptr, text, dialog, id)) return false;
  }
  PatternSettings settings{GetDlgItemMeasure(dialog, IDC_PATTERN_OFFSET_X),
                           GetDlgItemMeasure(dialog, IDC_PATTERN_OFFSET_Y),
                           int16_t(IsDlgButtonChecked(dialog, IDC_PATTERN_ALIGN_PAGE) ? 1 : 0)};
  SetTileSettings(settings);
  return true;
}

// The tile must be restored before the dialog is destroyed, because WM_DESTROY frees the working
// copy it is restored from.
void Cancel(HWND dialog) {
  PatternTileCommand(PT_RESTORE);
  EndDialog(dialog, 0);
}

// The pattern library: a pattern file loaded into the pattern window, which
// opens beside the current view; the dialog ends.
void OpenLibrary(HWND dialog) {
  bool wasOpen = ViewSlots[kPatternSlot].inUse != 0;
  short view = CurrentViewSlot;
  // The view is put back in place only when this call opens the pattern window. If that window was
  // already open, the current arrangement is left alone.
  bool haveView = !wasOpen && IsViewSlotIndex(view) && ViewSlots[view].inUse;
  CoordPoint centre{};
  // The centre is read before the file dialog runs, so that the view can be centred on the same
  // point after the pattern window has appeared.
  if (haveView) CentreOfView(view, &centre);
  int16_t tool = CurrentToolId;
  if (RunOpenDialog(AppInstance, IDD_FILE_OPEN, dialog, FILEOPENHOOKPROC, FDM_GET_PATTERNS) == kFileDone) {
    if (CurrentToolId != tool) SetCurrentTool(tool);
    if (haveView) {
      CenterViewAt(centre, view);
      if (FrameWindow) SendMessage(FrameWindow, WM_COMMAND, CMD_TILE, 0);
    }
  }
  if (ViewSlots[kPatternSlot].inUse && ViewSlots[kPatternSlot].window) SetFocus(ViewSlots[kPatternSlot].window);
  // The dialog ends in the same way whether or not a library was opened: the tile goes back to the
  // working copy and the result is 0.
  Cancel(dialog);
}

BOOL Command(HWND dialog, int id, int notification) {
  switch (id) {
    case IDOK:
      // If a field cannot be read the dialog stays open. The result 1 tells the caller that the
      // fill was accepted.
      if (TakeSettings(dialog)) EndDialog(dialog, 1);
      return TRUE;
    case IDC_PATTERN_APPLY:
      // Apply takes the same settings as OK, but gives the fill to the selection itself and keeps
      // the dialog open.
      if (TakeSettings(dialog)) ApplyAttributesToSelection(AK_FILL, nullptr);
      return TRUE;
    case IDCANCEL: Cancel(dialog); return TRUE;
    case IDC_DIALOG_HELP: ShowHelp(kHelpContext, kPatternHelpContext); return TRUE;
    case IDC_PATTERN_LIBRARY: OpenLibrary(dialog); return TRUE;
    case IDC_PATTERN_CONSTRAIN: ConstrainClicked(dialog); return TRUE;
    case IDC_PATTERN_ALIGN_PATH:
    case IDC_PATTERN_ALIGN_PAGE: CheckRadioButton(dialog, IDC_PATTERN_ALIGN_PATH, IDC_PATTERN_ALIGN_PAGE, id); return TRUE;
    case IDC_PATTERN_HEIGHT:
    case IDC_PATTERN_WIDTH:
      // These two notifications keep focusedField current, and SizeChanged depends on it to tell
      // typing from text set by the program.
      if (notification == EN_SETFOCUS) g_state.focusedField = id;
      if (notification == EN_KILLFOCUS) g_state.focusedField = 0;
      if (notification == EN_CHANGE) SizeChanged(dialog, id);
      return TRUE;
  }
  return FALSE;
}

// Shift and Ctrl reach the dialog from its controls through the program's
// message filter; Delete with both held places the tile's objects.
void Key(HWND dialog, UINT message, WPARAM key) {
  bool down = message == WM_KEYDOWN;
  // The modifier states are updated on both press and release, and before the Delete test, which
  // reads them.
  if (key == VK_SHIFT) g_state.shift = down;
  if (key == VK_CONTROL) g_state.control = down;
  if (!down) return;
  if (key == VK_F1) ShowHelp(kHelpContext, kPatternHelpContext);
  // The dialog closes only when the objects were really placed. Unlike Cancel, this way out does
  // not restore the tile.
  if (key == VK_DELETE && g_state.shift && g_state.control && PatternTileCommand(PT_PLACE)) EndDialog(dialog, 0);
}

}  // namespace

// The meaning of 0 depends on the code: for PT_COPY_SELECTION it is success, for PT_PLACE and
// PT_RESCALE it means nothing was done, and codes without a result give it too. Without args, a
// copy uses the current view and a rescale is refused.
int16_t PatternTileCommand(int16_t code, const PatternTileArgs* args) {
  switch (code) {
    case PT_BUILD_DEFAULT: BuildDefaultTile(); return 0;
    case PT_COPY_SELECTION: return int16_t(CopySelectionToTile(args ? args->viewSlot : CurrentViewSlot));
    case PT_FREE: FreeTileWorkingCopy(); return 0;
    case PT_FREE_WORKING_COPY: FreeTileWorkingCopy(); return 0;
    case PT_MAKE_WORKING_COPY: return MakeTileWorkingCopy();
    case PT_RESTORE: RestoreTileFromWorkingCopy(); return 0;
    case PT_PLACE: return PlaceInCurrentView();
    case PT_RESCALE: return args ? RescaleTile(args->scaleX, args->scaleY, args->scaleLineWidths) : int16_t(0);
  }
  return 0;
}

uint16_t PatternTileForView(int16_t code, int16_t viewSlot) {
  PatternTileArgs args{viewSlot, 1.0, 1.0, false};
  return uint16_t(PatternTileCommand(code, &args));
}

int16_t TakePickedPattern(int16_t code) {
  PatternTileArgs args{CurrentViewSlot, 1.0, 1.0, false};
  // Turns the command's TC_DONE into 1, so callers can test for nonzero; PatternTileForView passes
  // the raw result on instead.
  return PatternTileCommand(code, &args) == TC_DONE ? 1 : 0;
}

BOOL USEPATTERNDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Pending work runs ahead of every message, so an OK click finds the tile already in the size
  // last typed.
  if (g_state.open) RunPendingRescale(dialog);
  switch (message) {
    case WM_INITDIALOG: Init(dialog); return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) RepaintSample(dialog);
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item || item->CtlID != IDC_PATTERN_SAMPLE) return FALSE;
      PaintSample(item->hwndItem);
      return TRUE;
    }
    // In Win16 the control's id is the whole of wParam, and the notification code is the high word
    // of lParam.
    case WM_COMMAND: return Command(dialog, int(wParam), HIWORD(lParam));
    case WM_KEYDOWN:
    case WM_KEYUP: Key(dialog, message, wParam); return TRUE;
    case WM_DESTROY:
      PatternTileCommand(PT_FREE_WORKING_COPY);
      // Clears open as well, so messages that arrive after this one no longer look for a pending
      // rescale.
      g_state = PatternDialogState{};
      return FALSE;
  }
  return FALSE;
}

int RunPatternFillDialog(HWND owner) {
  RegisterProgramDialogs();
  int result = DialogBox(AppInstance, MAKEINTRESOURCE(IDD_PATTERN_FILL), owner, USEPATTERNDLG);
  return result == 1 ? 1 : result == -1 ? -1 : 0;
}
