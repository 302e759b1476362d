/*
 * Wraps small USER and GDI jobs: modal dialogs, menu lookup, control texts and off-screen
 * painting. Off-screen painting keeps its state in one file-wide record between begin and end, so
 * only one picture can be pending, and a second begin discards the first. The other helpers keep
 * nothing between calls.
 */
#include "base/uihelp.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/msgbox.h"

namespace {

constexpr int kMenuTitleChars = 32;

// What OffscreenPaint remembers between its begin and its end.
struct OffscreenState {
  HDC target;
  RECT place;
  HDC memory;
  HBITMAP bitmap;
  HGDIOBJ previousBitmap;
};
OffscreenState offscreen{};

// The font and palette selected into a DC, read by swapping a stock object
// in and back out.
HGDIOBJ CurrentFont(HDC dc) {
  HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  if (font) SelectObject(dc, font);
  return font;
}

HPALETTE CurrentPalette(HDC dc) {
  HPALETTE palette = SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  if (palette) SelectPalette(dc, palette, FALSE);
  return palette;
}

// Also cleans up after a begin that failed halfway, hence the null tests. GDI cannot delete a
// bitmap while it is selected into a DC, so the previous one goes back first. The font and palette
// came from the target DC and are only deselected.
void FreeOffscreen() {
  if (offscreen.memory) {
    if (offscreen.previousBitmap) SelectObject(offscreen.memory, offscreen.previousBitmap);
    SelectObject(offscreen.memory, GetStockObject(SYSTEM_FONT));
    SelectPalette(offscreen.memory, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteDC(offscreen.memory);
  }
  if (offscreen.bitmap) DeleteObject(offscreen.bitmap);
  offscreen = OffscreenState{};
}

// The rectangle changes only on success; after a failure the caller paints straight on dc at the
// old coordinates.
HDC BeginOffscreen(HDC dc, RECT* rect) {
  if (offscreen.memory) FreeOffscreen();
  int width = std::abs(rect->right - rect->left);
  int height = std::abs(rect->bottom - rect->top);
  offscreen.memory = CreateCompatibleDC(dc);
  offscreen.bitmap = offscreen.memory ? CreateCompatibleBitmap(dc, width, height) : HBITMAP();
  if (!offscreen.memory || !offscreen.bitmap) {
    FreeOffscreen();
    return dc;
  }
  offscreen.previousBitmap = SelectObject(offscreen.memory, offscreen.bitmap);
  if (HPALETTE palette = CurrentPalette(dc)) SelectPalette(offscreen.memory, palette, FALSE);
  if (HGDIOBJ font = CurrentFont(dc)) SelectObject(offscreen.memory, font);
  // The present picture is copied in first, so that pixels the caller leaves unpainted come back
  // unchanged.
  BitBlt(offscreen.memory, 0, 0, width, height, dc, rect->left, rect->top, SRCCOPY);
  offscreen.target = dc;
  // For example {10, 20, 110, 70} is remembered here and the caller gets {0, 0, 100, 50}.
  offscreen.place = *rect;
  *rect = RECT{0, 0, rect->right - rect->left, rect->bottom - rect->top};
  return offscreen.memory;
}

HDC EndOffscreen(HDC dc, RECT* rect) {
  if (!offscreen.memory) return dc;
  // FreeOffscreen clears the record, so the target is copied out now, and place, a reference into
  // the record, is used only before that call.
  HDC target = offscreen.target;
  const RECT& place = offscreen.place;
  BitBlt(target, place.left, place.top, std::abs(place.right - place.left), std::abs(place.bottom - place.top),
         offscreen.memory, 0, 0, SRCCOPY);
  if (rect) *rect = place;
  FreeOffscreen();
  return target;
}

}  // namespace

int RunDialog(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc) {
  return RunDialogParam(instance, templateId, owner, proc, 0);
}

int RunDialogParam(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param) {
  // The thunk must live as long as the dialog; DialogBoxParam returns only once the dialog has
  // ended, so it can be freed right after.
  FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(proc), instance);
  int result = DialogBoxParam(instance, MAKEINTRESOURCE(templateId), owner, reinterpret_cast<DLGPROC>(thunk), param);
  FreeProcInstance(thunk);
  return result;
}

HMENU FindSubMenu(UINT stringId, HMENU menu) {
  if (!menu) return HMENU();
  char wanted[kMenuTitleChars + 1];
  LoadStringInto(stringId, wanted, sizeof wanted);
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    char text[kMenuTitleChars + 1] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (std::strcmp(text, wanted) == 0) return GetSubMenu(menu, i);
  }
  return HMENU();
}

void SetDlgItemPrintf(HWND dialog, int controlId, const char* format, ...) {
  char text[258];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SetDlgItemText(dialog, controlId, text);
}

void EscapeAmpersands(char* destination, int size, const char* source) {
  if (!destination || size <= 0) return;
  int n = 0;
  for (const char* p = source ? source : ""; *p; ++p) {
    // A doubled ampersand is written whole or not at all: with size 4, "a&b" gives "a&&" and "ab&"
    // stops at "ab".
    int need = *p == '&' ? 2 : 1;
    if (n + need > size - 1) break;
    destination[n++] = *p;
    if (*p == '&') destination[n++] = '&';
  }
  destination[n] = '\0';
}

uint16_t AddComboStringById(HINSTANCE, HWND comboBox, UINT stringId) {
  char text[256];
  if (LoadStringInto(stringId, text, sizeof text)[0] == '\0') return 0xFFFF;
  return static_cast<uint16_t>(SendMessage(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

HDC OffscreenPaint(HDC dc, RECT* rect, BOOL begin) {
  if (!rect) return dc;
  return begin ? BeginOffscreen(dc, rect) : EndOffscreen(dc, rect);
}

bool MouseMessageWaiting() {
  MSG msg;
  return PeekMessage(&msg, HWND(), WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) != 0;
}
