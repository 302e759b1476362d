// The Align dialog. Each button changes the drawing's Align settings at
// once (Cancel keeps the choices but moves nothing) and the preview is
// painted again; OK runs the alignment.
#include "app/dialogs/aligndlg.h"

#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "tools/align.h"

namespace {

constexpr int16_t kAlignHelpContext = 135;

// The preview's frame insets and the sample shapes, in pixels.
constexpr int kClearInset = 1;
constexpr int kMarginInset = 10;
constexpr int kCommonStart = 20;  // the area "each other" aligns in starts here...
constexpr int kCommonEnd = 15;    // ...and ends this far from the right and bottom
constexpr int kSizes[3] = {10, 21, 30};
constexpr int kStartLeft[3] = {20, 25, 0};
constexpr int kStartTop[3] = {20, 35, 0};
constexpr int kLargeFromEnd = 45;  // the large square starts this far from the right and bottom

struct AlignDialogState {
  HWND preview;
  WNDPROC previewProc;  // the frame control's own procedure
};
AlignDialogState g_dlg{};

// The starts along one axis: lo and hi are the client's edges; the choice
// is 0 first side, 1 centre, 2 second side, 3 none.
void PlaceAxis(AlignSide side, bool margins, int lo, int hi, int start[3]) {
  switch (side) {
    case AS_FIRST:
      for (int i = 0; i < 3; ++i) start[i] = margins ? lo + kMarginInset : lo + kCommonStart;
      return;
    case AS_CENTRE: {
      int d = margins ? (lo + hi) / 2 : ((lo + kCommonStart) + (hi - kCommonEnd)) / 2;
      for (int i = 0; i < 3; ++i) start[i] = d - kSizes[i] / 2;
      return;
    }
    case AS_SECOND: {
      int d = margins ? hi - kMarginInset : hi - kCommonEnd;
      for (int i = 0; i < 3; ++i) start[i] = d - kSizes[i] / 2 * 2;
      return;
    }
    case AS_NONE:
      return;
  }
}

HPEN PenOr(HPEN pen, int stock) { return pen ? pen : static_cast<HPEN>(GetStockObject(stock)); }

void CheckSettings(HWND dialog) {
  int to = AlignDialog[kAlignMarginsWord] == 1 ? IDC_ALIGN_MARGINS
           : AlignDialogWord == 1                ? IDC_ALIGN_GRID
                                                 : IDC_ALIGN_EACH_OTHER;
  CheckRadioButton(dialog, IDC_ALIGN_EACH_OTHER, IDC_ALIGN_MARGINS, to);
  CheckRadioButton(dialog, IDC_ALIGN_TOP, IDC_ALIGN_VNONE, AlignDialog[kAlignVerticalWord]);
  CheckRadioButton(dialog, IDC_ALIGN_LEFT, IDC_ALIGN_HNONE, AlignDialog[kAlignHorizontalWord]);
}

// The buttons but OK and Cancel; false for ids the dialog does not handle.
bool Choose(HWND dialog, int id) {
  switch (id) {
    case IDC_ALIGN_EACH_OTHER: case IDC_ALIGN_GRID: case IDC_ALIGN_MARGINS:
      AlignDialog[kAlignMarginsWord] = IsDlgButtonChecked(dialog, IDC_ALIGN_MARGINS) ? 1 : 0;
      AlignDialogWord = IsDlgButtonChecked(dialog, IDC_ALIGN_GRID) ? 1 : 0;
      return true;
    case IDC_ALIGN_LEFT: case IDC_ALIGN_HCENTRE: case IDC_ALIGN_RIGHT: case IDC_ALIGN_HNONE:
      CheckRadioButton(dialog, IDC_ALIGN_LEFT, IDC_ALIGN_HNONE, id);
      AlignDialog[kAlignHorizontalWord] = int16_t(id);
      return true;
    case IDC_ALIGN_TOP: case IDC_ALIGN_VCENTRE: case IDC_ALIGN_BOTTOM: case IDC_ALIGN_VNONE:
      CheckRadioButton(dialog, IDC_ALIGN_TOP, IDC_ALIGN_VNONE, id);
      AlignDialog[kAlignVerticalWord] = int16_t(id);
      return true;
    case IDC_DIALOG_HELP:
      ShowHelp(kHelpContext, kAlignHelpContext);
      return true;
  }
  return false;
}

BOOL OnCommand(HWND dialog, int id) {
  if (id == IDOK) {
    ApplyAlign();
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (!Choose(dialog, id)) return FALSE;
  DrawAlignPreview(g_dlg.preview);
  return TRUE;
}

}  // namespace

AlignPreviewShapes LayAlignPreview(const RECT& client) {
  int left[3], top[3];
  for (int i = 0; i < 3; ++i) {
    left[i] = kStartLeft[i] ? client.left + kStartLeft[i] : client.right - kLargeFromEnd;
    top[i] = kStartTop[i] ? client.top + kStartTop[i] : client.bottom - kLargeFromEnd;
  }
  if (AlignDialogWord != 1) {
    const bool margins = AlignDialog[kAlignMarginsWord] == 1;
    PlaceAxis(AlignSideOf(AlignDialog[kAlignVerticalWord]), margins, client.top, client.bottom, top);
    PlaceAxis(AlignSideOf(AlignDialog[kAlignHorizontalWord]), margins, client.left, client.right, left);
  }
  AlignPreviewShapes out{};
  for (int i = 0; i < 3; ++i)
    out.shape[i] = RECT{int16_t(left[i]), int16_t(top[i]), int16_t(left[i] + kSizes[i]), int16_t(top[i] + kSizes[i])};
  return out;
}

// The shapes over the frame the control has just painted.
static void DrawPreviewShapes(HWND preview) {
  HDC dc = GetDC(preview);
  if (!dc) return;
  RECT c;
  GetClientRect(preview, &c);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, c.left + kClearInset, c.top + kClearInset, c.right - kClearInset, c.bottom - kClearInset);
  SelectObject(dc, PenOr(FramePens.margin, BLACK_PEN));
  Rectangle(dc, c.left + kMarginInset, c.top + kMarginInset, c.right - kMarginInset, c.bottom - kMarginInset);

  const AlignPreviewShapes s = LayAlignPreview(c);
  const RECT& small = s.shape[0];
  const RECT& circle = s.shape[1];
  const RECT& large = s.shape[2];
  SelectObject(dc, PenOr(FramePens.page, BLACK_PEN));
  Ellipse(dc, circle.left, circle.top, circle.right, circle.bottom);
  SelectObject(dc, PenOr(FramePens.grey, BLACK_PEN));
  Rectangle(dc, small.left, small.top, small.right, small.bottom);
  SelectObject(dc, PenOr(FramePens.guide, BLACK_PEN));
  Rectangle(dc, large.left, large.top, large.right, large.bottom);

  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  ReleaseDC(preview, dc);
}

// The preview control paints its frame and then the shapes, whenever it
// is painted: at the dialog's opening and where a window that covered it
// has gone.
static LRESULT ALIGNPREVIEWPROC(HWND preview, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC original = g_dlg.previewProc ? g_dlg.previewProc : DefWindowProc;
  LRESULT r = CallWindowProc(original, preview, message, wParam, lParam);
  if (message == WM_PAINT) DrawPreviewShapes(preview);
  return r;
}

void DrawAlignPreview(HWND preview) {
  if (!preview) return;
  InvalidateRect(preview, nullptr, TRUE);
  UpdateWindow(preview);
  // A control that is not ours to paint gets the shapes drawn here.
  if (!g_dlg.previewProc || preview != g_dlg.preview) DrawPreviewShapes(preview);
}

BOOL ALIGNDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      g_dlg.preview = GetDlgItem(dialog, IDC_ALIGN_PREVIEW);
      g_dlg.previewProc =
          g_dlg.preview ? WNDPROC(SetWindowLongPtr(g_dlg.preview, GWL_WNDPROC, LONG_PTR(ALIGNPREVIEWPROC))) : WNDPROC();
      CheckSettings(dialog);
      CenterDialog(dialog);
      return FALSE;
    case WM_DESTROY:
      g_dlg = AlignDialogState{};
      return FALSE;
    case WM_COMMAND:
      return OnCommand(dialog, static_cast<int>(wParam));
    case WM_KEYDOWN:
      if (wParam == VK_F1) ShowHelp(kHelpContext, kAlignHelpContext);
      return FALSE;
  }
  return FALSE;
}

int RunAlignDialog(HWND owner) {
  RegisterProgramDialogs();
  return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_ALIGN), owner, ALIGNDLG);
}
