#include "app/frame/msgfilter.h"

#include "base/dlghelp.h"
#include "base/frameservices.h"

namespace {

constexpr int16_t kHintBlank = -1;
constexpr int16_t kHintWindowList = 1241;
constexpr UINT kFirstWindowListId = 1000;
constexpr UINT kLastWindowListId = 1009;
constexpr UINT kMenuClosedFlags = 0xFFFF;
constexpr UINT kFirstForwardedKey = 8;
constexpr UINT kLastForwardedKey = 127;

struct MessageFilterState {
  HHOOK hook;
  FARPROC thunk;
  TEXTMETRIC frameMetrics;  // of the frame's display context, for the hints
};
MessageFilterState filter{};

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

// The arrows and Delete belong to the control (moving the caret, editing);
// Delete with Shift and Ctrl held is a dialog's command (the Pattern Fill
// dialog places its tile with it).
bool ForwardsKey(UINT key) {
  if (key < kFirstForwardedKey || key > kLastForwardedKey) return false;
  if (key == VK_DELETE) return KeyHeld(VK_SHIFT) && KeyHeld(VK_CONTROL);
  return key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN;
}

// The dialog holding a control: its parent, or further up for a control
// inside another (the edit field of a combo box, whose parent would take
// Home and End as list keys).
HWND DialogOf(HWND control) {
  HWND parent = GetParent(control);
  while (parent && (GetWindowLong(parent, GWL_STYLE) & WS_CHILD) && GetParent(parent)) parent = GetParent(parent);
  return parent;
}

void ForwardDialogKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) return;
  if (!ForwardsKey(msg.wParam)) return;
  HWND dialog = DialogOf(msg.hwnd);
  SendMessage(dialog ? dialog : msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// WM_MENUSELECT: the item id in wParam, the flags in the low word of
// lParam and the menu in the high word.
void ShowMenuHint(const MSG& msg) {
  if (msg.message != WM_MENUSELECT) return;
  const UINT id = msg.wParam, flags = LOWORD(msg.lParam), menu = HIWORD(msg.lParam);
  int16_t n;
  if (flags == kMenuClosedFlags && menu == 0)
    n = kHintRestoreTitle;
  else if (flags & MF_POPUP)
    n = kHintBlank;
  else if (id >= kFirstWindowListId && id <= kLastWindowListId)
    n = kHintWindowList;
  else if (id == 0)
    n = kHintBlank;
  else
    n = static_cast<int16_t>(id);
  ShowStatusLine(n);
}

}  // namespace

LRESULT MessageFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && code == MSGF_DIALOGBOX) ForwardDialogKey(*msg);
  if (msg && code == MSGF_MENU) ShowMenuHint(*msg);
  return DefHookProc(code, wParam, lParam, &filter.hook);
}

BOOL InstallMessageFilter(HINSTANCE instance) {
  if (FrameWindow) {
    if (HDC dc = GetDC(FrameWindow)) {
      GetTextMetrics(dc, &filter.frameMetrics);
      ReleaseDC(FrameWindow, dc);
    }
  }
  filter.thunk = MakeProcInstance(KWZ_PROC(MessageFilterProc), instance);
  if (!filter.thunk) return FALSE;
  filter.hook = SetWindowsHook(WH_MSGFILTER, reinterpret_cast<HOOKPROC>(filter.thunk));
  if (filter.hook) return TRUE;
  FreeProcInstance(filter.thunk);
  filter.thunk = nullptr;
  return FALSE;
}

BOOL RemoveMessageFilter() {
  if (!filter.hook) return FALSE;
  BOOL result = UnhookWindowsHook(WH_MSGFILTER, reinterpret_cast<HOOKPROC>(filter.thunk));
  FreeProcInstance(filter.thunk);
  filter = MessageFilterState{};
  return result;
}
