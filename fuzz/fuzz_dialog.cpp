// Arbitrary bytes as a dialog template, run as a modal dialog
// (DialogBoxIndirect, ended by a cancel it posts itself) and created as a
// modeless one (CreateDialogIndirect on the block, so the template is read
// no further than its end), painted and destroyed; and as a menu template
// (LoadMenuIndirect, sized and unsized), walked and destroyed.
#include "fuzz_support.h"

#include <vector>

namespace {

BOOL CALLBACK EndingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDCANCEL || wParam == IDOK) EndDialog(dialog, static_cast<int>(wParam));
      return TRUE;
  }
  return FALSE;
}

BOOL CALLBACK ModelessProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void WalkMenu(HMENU menu, int depth) {
  int count = GetMenuItemCount(menu);
  char text[64];
  for (int i = 0; i < count; ++i) {
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(menu, i); sub && depth < 16) WalkMenu(sub, depth + 1);
  }
}

void Menu(HMENU menu) {
  if (!menu) return;
  WalkMenu(menu, 0);
  DestroyMenu(menu);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = !fuzzsupport::WindowsDir().empty();
  if (!ready || size > fuzzsupport::kMaxInput) return 0;
  const HINSTANCE instance(0x7E02);
  HGLOBAL block = fuzzsupport::BlockOf(data, size);
  if (!block) return 0;

  DialogBoxIndirect(instance, block, HWND(), EndingProc);
  HWND modeless = CreateDialogIndirect(instance, GlobalLock(block), HWND(), ModelessProc);
  if (modeless) {
    ShowWindow(modeless, SW_SHOWNORMAL);
    UpdateWindow(modeless);
    DestroyWindow(modeless);
  }
  Menu(LoadMenuIndirect(GlobalLock(block)));
  GlobalUnlock(block);
  GlobalUnlock(block);
  Menu(LoadMenuIndirect(data, static_cast<DWORD>(size)));
  GlobalFree(block);
  return 0;
}
