#include "session.h"

#include <chrono>
#include <cstdlib>
#include <map>

namespace usertest {
namespace {

std::vector<Logged> g_log;
std::map<uint16_t, std::string> g_names;

LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g_names.find(hwnd.value);
  std::string who = it == g_names.end() ? "?" : it->second;
  g_log.push_back({who, msg, wParam, lParam});
  if (msg == WM_NCDESTROY) g_names.erase(hwnd.value);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

std::vector<Logged>& Log() { return g_log; }
void ClearLog() { g_log.clear(); }

const char* MessageName(UINT m) {
  switch (m) {
#define N(x) \
  case x: return #x;
    N(WM_CREATE) N(WM_DESTROY) N(WM_MOVE) N(WM_SIZE) N(WM_ACTIVATE) N(WM_SETFOCUS) N(WM_KILLFOCUS) N(WM_ENABLE)
    N(WM_SETTEXT) N(WM_GETTEXT) N(WM_PAINT) N(WM_CLOSE) N(WM_ERASEBKGND) N(WM_SHOWWINDOW) N(WM_ACTIVATEAPP)
    N(WM_SETCURSOR) N(WM_MOUSEACTIVATE) N(WM_GETMINMAXINFO) N(WM_WINDOWPOSCHANGING) N(WM_WINDOWPOSCHANGED)
    N(WM_NCCREATE) N(WM_NCDESTROY) N(WM_NCCALCSIZE) N(WM_NCHITTEST) N(WM_NCPAINT) N(WM_NCACTIVATE)
    N(WM_NCMOUSEMOVE) N(WM_NCLBUTTONDOWN) N(WM_NCLBUTTONUP) N(WM_NCLBUTTONDBLCLK) N(WM_KEYDOWN) N(WM_KEYUP)
    N(WM_CHAR) N(WM_SYSKEYDOWN) N(WM_SYSKEYUP) N(WM_SYSCHAR) N(WM_COMMAND) N(WM_SYSCOMMAND) N(WM_TIMER)
    N(WM_HSCROLL) N(WM_VSCROLL) N(WM_MOUSEMOVE) N(WM_LBUTTONDOWN) N(WM_LBUTTONUP) N(WM_LBUTTONDBLCLK)
    N(WM_RBUTTONDOWN) N(WM_RBUTTONUP) N(WM_RBUTTONDBLCLK) N(WM_PARENTNOTIFY) N(WM_QUERYOPEN) N(WM_CANCELMODE)
    N(WM_CHILDACTIVATE) N(WM_MDIACTIVATE)
#undef N
  }
  return "WM_?";
}

std::vector<std::string> Names(const std::vector<UINT>& only) {
  std::vector<std::string> out;
  for (const Logged& l : g_log) {
    if (!only.empty() && std::find(only.begin(), only.end(), l.msg) == only.end()) continue;
    out.push_back(l.who + ":" + MessageName(l.msg));
  }
  return out;
}

const char* RecorderClass(UINT style) {
  static std::map<UINT, std::string> names;
  auto it = names.find(style);
  if (it != names.end()) return it->second.c_str();
  std::string name = "Rec" + std::to_string(style);
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = RecorderProc;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = name.c_str();
  RegisterClass(&wc);
  return (names[style] = name).c_str();
}

void Name(HWND hwnd, const std::string& name) { g_names[hwnd.value] = name; }

// Windows made by a test get their names before their first message: the
// name waits here for the next window the recorder hears of.
HWND MakeWindow(const char* name, DWORD style, int x, int y, int w, int h, HWND parent, UINT clsStyle, int id) {
  static std::string pending;
  pending = name;
  // The class procedure names unknown windows "?"; creation messages come
  // before the handle is known, so the names of those are patched after.
  size_t from = g_log.size();
  HWND hwnd = CreateWindow(RecorderClass(clsStyle), name, style, x, y, w, h, parent, HMENU(id), HINSTANCE(), nullptr);
  Name(hwnd, name);
  for (size_t i = from; i < g_log.size(); ++i)
    if (g_log[i].who == "?") g_log[i].who = name;
  return hwnd;
}

void Pump() {
  MSG m;
  for (int i = 0; i < 10000 && PeekMessage(&m, HWND(), 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

void Click(int x, int y, int vk) {
  UserTestMouseMove(x, y);
  UserTestMouseButton(vk, TRUE);
  UserTestMouseButton(vk, FALSE);
}

void Key(int vk) {
  UserTestKey(vk, TRUE);
  UserTestKey(vk, FALSE);
}

std::vector<std::string> PaintOrder() {
  std::vector<std::string> out;
  for (const Logged& l : g_log)
    if (l.msg == WM_PAINT) out.push_back(l.who);
  return out;
}

void PumpDialog(HWND dlg) {
  MSG m;
  for (int i = 0; i < 10000 && PeekMessage(&m, HWND(), 0, 0, PM_REMOVE); ++i)
    if (!IsDialogMessage(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
}

void DialogKey(HWND dlg, int vk, bool shift, bool alt) {
  if (shift) UserTestKey(VK_SHIFT, TRUE);
  if (alt) UserTestKey(VK_MENU, TRUE);
  Key(vk);
  if (alt) UserTestKey(VK_MENU, FALSE);
  if (shift) UserTestKey(VK_SHIFT, FALSE);
  PumpDialog(dlg);
}

void HoldForScreenGrab() {
  const char* hold = std::getenv("KWZ_DIALOG_HOLD_MS");
  if (!hold) return;
  // The host clock and a ticking timer keep the message loop presenting.
  KernelTestRealClock();
  UINT tick = SetTimer(HWND(), 1, 50, nullptr);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(hold));
  MSG m;
  while (std::chrono::steady_clock::now() < until && GetMessage(&m, HWND(), 0, 0)) DispatchMessage(&m);
  KillTimer(HWND(), tick);
}

COLORREF ScreenPixel(int x, int y) {
  HDC dc = GetDC(HWND());
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(HWND(), dc);
  return c;
}

void Session::SetUp() {
  KernelTestSetClock(100000);
  UserTestReset();
  UserTestSetIdleHook(nullptr);
  Pump();
  ClearLog();
  MessageBoxJournalClear();
  MessageBoxScriptAnswers({});
}

void Session::TearDown() {
  UserTestReset();
  Pump();
  KernelTestRealClock();
}

}  // namespace usertest
