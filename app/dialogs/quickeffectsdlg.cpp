/*
 * Runs a single modeless dialog that lists the rows of QuickEffectTable, previews the selected one
 * and applies its recipe. The list index doubles as the table index, so the selection is looked up
 * afresh for the Apply button, the picture and the recipe. OpenQuickEffectsDialog registers the
 * resources, creates the window and records it in QuickEffectsDialog; from then on SPECEFFDLG
 * hands messages to the helpers. Every command except Cancel ends by refreshing Apply and the
 * preview. On WM_DESTROY Forget frees the procedure instance and clears the shared state, after
 * which the dialog can be opened again.
 */
#include "app/dialogs/quickeffectsdlg.h"

#include <algorithm>

#include "app/res/quickpreviews.h"
#include "app/startup.h"
#include "base/busy.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/threedlook.h"
#include "base/toolevent.h"
#include "base/trace.h"
#include "base/utilities.h"
#include "model/modify.h"
#include "model/select.h"
#include "tools/tools.h"

namespace {

constexpr int kQuickEffectsSlot = 0;
constexpr int16_t kQuickEffectsHelp = 477;
constexpr uint16_t kOpeningSound = 4;
constexpr int kFirstSelectedRow = 1;  // "  Chrome"
constexpr uint16_t kAllMarks = 0x46;

// Belongs to the one open dialog. WM_INITDIALOG fills preview and rollUp, OpenQuickEffectsDialog
// adds procInstance after creation, and Forget resets all three.
struct QuickEffectsDialogState {
  FARPROC procInstance{};
  HWND preview{};
  RollUpState rollUp{};
};
QuickEffectsDialogState g_quick;

// With nothing selected the list box answers a negative LB_ERR, which gives null here. The index
// is used directly on the table, so the list must keep the order in which OnInitDialog adds the
// rows.
const QuickEffectRow* SelectedRow(HWND dialog) {
  LRESULT index = SendDlgItemMessage(dialog, IDC_QUICK_LIST, LB_GETCURSEL, 0, 0);
  if (index < 0 || index >= kQuickEffectRows) return nullptr;
  return &QuickEffectTable[index];
}

void ClearAllMarks() {
  SelectionQuery query{};
  query.marks = kAllMarks;
  SelectObjects(SK_CLEAR_MARKS, &query);
}

// Apply is offered exactly for the rows with a recipe.
void EnableApply(HWND dialog) {
  const QuickEffectRow* row = SelectedRow(dialog);
  EnableWindow(GetDlgItem(dialog, IDC_QUICK_APPLY), row && row->recipe);
}

// A preview of 0 means the row has no picture. The bitmap has to leave the memory DC before either
// of them is deleted, hence the order at the end.
void DrawPicture(HDC dc, const RECT& client, uint16_t preview) {
  if (!preview) return;
  HBITMAP bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(preview));
  if (!bitmap) return;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  if (memory && info.bmWidth > 0 && info.bmHeight > 0) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    PreviewPlacement at = PlacePreview(client, info.bmWidth, info.bmHeight);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, at.x, at.y, at.width, at.height, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(memory, old);
  }
  if (memory) DeleteDC(memory);
  DeleteObject(bitmap);
}

// The control repaints its black frame first; inside it a white frame
// clears the last picture, and the selected row's picture is drawn over it.
void PaintPreview(HWND dialog) {
  HWND control = g_quick.preview;
  if (!control) return;
  InvalidateRect(control, nullptr, TRUE);
  UpdateWindow(control);
  HDC dc = GetDC(control);
  if (!dc) return;
  RECT client;
  GetClientRect(control, &client);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
  // The rectangle is filled with the DC's default white brush, which is what wipes out the last
  // picture.
  Rectangle(dc, client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
  SelectObject(dc, oldPen);
  const QuickEffectRow* row = SelectedRow(dialog);
  DrawPicture(dc, client, row ? row->preview : 0);
  ReleaseDC(control, dc);
}

void Forget(HWND dialog) {
  // QuickEffectsDialog is set only once CreateDialog has returned. A window destroyed before that
  // is ignored here, and OpenQuickEffectsDialog frees the procedure instance itself.
  if (QuickEffectsDialog != dialog) return;
  if (g_quick.procInstance) FreeProcInstance(g_quick.procInstance);
  g_quick = QuickEffectsDialogState{};
  QuickEffectsDialog = HWND();
}

void Close(HWND dialog) {
  // The position is saved while the window still exists.
  SaveModelessDialogPos(dialog, kQuickEffectsSlot);
  ShowWindow(dialog, SW_HIDE);
  DestroyWindow(dialog);
}

BOOL OnInitDialog(HWND dialog) {
  if (ThreeDLookOn()) {
    Ctl3dSubclassDlg(dialog, CTL3D_ALL);
    RECT r;
    GetWindowRect(dialog, &r);
    MoveWindow(dialog, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, FALSE);
  }
  g_quick.preview = GetDlgItem(dialog, IDC_QUICK_PREVIEW);
  InitRollUp(dialog, &g_quick.rollUp);
  for (const QuickEffectRow& row : QuickEffectTable)
    SendDlgItemMessage(dialog, IDC_QUICK_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadStringStatic(row.name)));
  SendDlgItemMessage(dialog, IDC_QUICK_LIST, LB_SETCURSEL, kFirstSelectedRow, 0);
  EnableApply(dialog);
  PlayEventSound(kOpeningSound);
  PlaceModelessDialog(dialog, kQuickEffectsSlot);
  ShowWindow(dialog, SW_SHOW);
  return TRUE;
}

BOOL OnCommand(HWND dialog, UINT id, UINT notification) {
  switch (id) {
    case IDCANCEL:
      Close(dialog);
      return TRUE;
    case IDC_QUICK_LIST:
      if (notification == LBN_DBLCLK) {
        HWND apply = GetDlgItem(dialog, IDC_QUICK_APPLY);
        // Posting the button's own command makes a double-click take the same path as Apply. It
        // arrives even when the button is disabled; for a heading ApplyQuickEffect then returns at
        // once.
        PostMessage(dialog, WM_COMMAND, IDC_QUICK_APPLY, MAKELPARAM(apply.value, 0));
      }
      break;
    case IDC_QUICK_APPLY:
      if (const QuickEffectRow* row = SelectedRow(dialog)) ApplyQuickEffect(*row);
      break;
    case IDC_QUICK_HELP:
      ShowHelp(kHelpContext, kQuickEffectsHelp);
      break;
    default:
      break;
  }
  // A new selection in the list arrives here as a command, so both the button and the picture are
  // brought up to date with it.
  EnableApply(dialog);
  PaintPreview(dialog);
  return TRUE;
}

}  // namespace

// Takes the smallest of the two fitting ratios and 1. A 200 by 100 bitmap in a 102 by 52 client
// gives 100/200 and 50/100, so it is drawn 100 by 50 at (1, 1). A client under two pixels wide or
// high would make the scale negative; it is held at 0. The centring counts on a client rectangle
// that starts at 0, 0.
PreviewPlacement PlacePreview(const RECT& client, int bitmapWidth, int bitmapHeight) {
  if (bitmapWidth <= 0 || bitmapHeight <= 0) return PreviewPlacement{client.left, client.top, 0, 0};
  const double across = double(client.right - client.left - 2) / bitmapWidth;
  const double down = double(client.bottom - client.top - 2) / bitmapHeight;
  const double scale = std::max(0.0, std::min({across, down, 1.0}));
  const int width = int(bitmapWidth * scale), height = int(bitmapHeight * scale);
  return PreviewPlacement{(client.right - width - client.left) / 2, (client.bottom - height - client.top) / 2, width,
                          height};
}

uint16_t ApplyQuickEffect(const QuickEffectRow& row) {
  if (!row.recipe) return 0;
  SetCurrentTool(kToolSelection);
  QuickEffectFailed = 0;
  uint16_t status = 0;
  {
    WaitCursor busy;
    ModifyRequest compound{};
    Modify(MK_BEGIN_COMPOUND, &compound);
    // The marks are cleared before the recipe and again after it, both inside the compound, which
    // is closed whatever status the recipe returns.
    ClearAllMarks();
    status = row.recipe();
    if (status == 0) PlayEventSound(row.sound);
    ClearAllMarks();
    Modify(MK_END_COMPOUND, &compound);
  }
  SetCurrentTool(kToolSelection);
  // QuickEffectFailed was set to 0 before the recipe ran, so a nonzero value comes from this run.
  // The message waits until the block above has ended and the busy cursor is gone.
  if (status != 0 && QuickEffectFailed == 0)
    MessageBoxById(row.name, kQuickEffectFailedMessage, nullptr, MB_ICONEXCLAMATION);
  return status;
}

BOOL CALLBACK SPECEFFDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL answer;
  if (ThreeDDialogMessage(dialog, message, wParam, lParam, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_PAINT:
      PaintPreview(dialog);
      // FALSE lets the dialog manager go on with its own handling of WM_PAINT.
      return FALSE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wParam), HIWORD(lParam));
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return PostRollUpForCaptionPress(dialog, message, wParam);
    case kRollUpToggleMessage:
      ToggleRollUp(dialog, &g_quick.rollUp);
      return TRUE;
    case kClearWordMessage:
    case kClearWordMessage2: return AnswerClearWord(dialog, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_F1) ShowHelp(kHelpContext, kQuickEffectsHelp);
      return FALSE;
    case WM_DESTROY:
      Forget(dialog);
      return FALSE;
  }
  return FALSE;
}

HWND OpenQuickEffectsDialog(HWND owner) {
  if (QuickEffectsDialog) return QuickEffectsDialog;
  RegisterProgramDialogs();
  RegisterQuickEffectStrings();
  RegisterQuickEffectPreviews();
  FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(SPECEFFDLG), AppInstance);
  if (!thunk) return HWND();
  HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_QUICK_EFFECTS), owner, reinterpret_cast<DLGPROC>(thunk));
  if (!dialog) {
    FreeProcInstance(thunk);
    return HWND();
  }
  // WM_INITDIALOG has already run inside CreateDialog and filled the other fields, so only this
  // one is set; assigning a whole new state here would lose the preview handle.
  g_quick.procInstance = thunk;
  QuickEffectsDialog = dialog;
  return dialog;
}
