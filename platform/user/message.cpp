// The message queue of the one task: posted messages, the quit flag, and
// GetMessage / PeekMessage, which take in order posted messages, the quit
// message, input, WM_PAINT and WM_TIMER. SendMessage calls the window
// procedure directly. TranslateMessage makes characters of keys with the
// US keyboard layout.
#include "user/user_internal.h"

#include <deque>
#include <map>
#include <strings.h>

namespace user {
namespace {

// Feeds the message loops: GetMessage, PeekMessage, WaitMessage and the modal loop all fetch
// through PeekInternal and differ in whether they wait, remove the message and call the hooks. The
// ones that wait call DisplayPresent and then DisplayWait when nothing is found, and give up when
// DisplayWait returns false. A loop passes what it fetched to TranslateMessage, which may post a
// character back into the same queue, and then to DispatchMessage. The queue, the quit flag and
// the last message's time and position are plain globals shared by these calls.
std::deque<MSG> g_posted;
bool g_quit = false;
int g_quitCode = 0;
DWORD g_msgTime = 0;
POINT g_msgPos{0, 0};
uint32_t g_activity = 0;
int g_modalDepth = 0;
std::map<std::string, UINT> g_registered;
UINT g_nextRegistered = 0xC000;

// A range of 0 to 0 means no filter; otherwise both ends are included.
bool InRange(UINT m, UINT first, UINT last) { return (first == 0 && last == 0) || (m >= first && m <= last); }

// A null filter accepts every message, thread messages without a window included; a window as
// filter also accepts messages for its children.
bool ForWindow(HWND msgWnd, HWND filter) { return !filter || msgWnd == filter || IsChild(filter, msgWnd); }

// The character a key gives with the US layout, 0 for none.
int KeyChar(int vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other: with one of them 'A' stays 65, with both or neither
    // it becomes 97, 'a'.
    return (shift != caps) ? vk : vk + 32;
  }
  if (ctrl) {
    switch (vk) {
      case VK_RETURN: return '\n';
      case VK_BACK: return 0x7F;
      case VK_ESCAPE: return 0x1B;
      case 0xDB: return 0x1B;  // Ctrl+[
      case 0xDC: return 0x1C;
      case 0xDD: return 0x1D;
      case VK_SPACE: return ' ';
      default: return 0;
    }
  }
  // The string is indexed by the digit, so Shift+2 gives '@'. Ctrl with a digit never gets here,
  // as the branch above returns 0 for it.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case 0xBA: return shift ? ':' : ';';
    case 0xBB: return shift ? '+' : '=';
    case 0xBC: return shift ? '<' : ',';
    case 0xBD: return shift ? '_' : '-';
    case 0xBE: return shift ? '>' : '.';
    case 0xBF: return shift ? '?' : '/';
    case 0xC0: return shift ? '~' : '`';
    case 0xDB: return shift ? '{' : '[';
    case 0xDC: return shift ? '|' : '\\';
    case 0xDD: return shift ? '}' : ']';
    case 0xDE: return shift ? '"' : '\'';
  }
  return 0;
}

// Finds the next message without waiting and returns false if there is none. It doesn't call the
// hooks; callers do that after a removal. A look without PM_REMOVE still updates g_msgTime and,
// for posted and input messages, g_msgPos.
bool PeekInternal(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  DisplayPoll();
  bool take = remove & PM_REMOVE;
  for (auto it = g_posted.begin(); it != g_posted.end(); ++it) {
    if (!InRange(it->message, first, last) || !ForWindow(it->hwnd, hwnd)) continue;
    *msg = *it;
    // The message was copied out first, since erasing invalidates the iterator; the loop must not
    // go on after this.
    if (take) g_posted.erase(it);
    g_msgTime = msg->time;
    g_msgPos = msg->pt;
    return true;
  }
  // The quit is a flag and not a queue entry, so messages posted after PostQuitMessage are still
  // delivered before it. Without PM_REMOVE it stays set and is found again.
  if (g_quit && InRange(WM_QUIT, first, last)) {
    *msg = MSG{HWND(), WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, GetTickCount(), CursorPos()};
    if (take) g_quit = false;
    return true;
  }
  if (NextInputMessage(hwnd, first, last, msg, take)) {
    g_msgTime = msg->time;
    g_msgPos = msg->pt;
    return true;
  }
  // PM_REMOVE has no effect here: nothing is dequeued, and the message is made afresh as long as
  // FindPaintWindow names a window.
  if (InRange(WM_PAINT, first, last))
    if (HWND p = FindPaintWindow(hwnd)) {
      *msg = MSG{p, WM_PAINT, 0, 0, GetTickCount(), CursorPos()};
      return true;
    }
  if (InRange(WM_TIMER, first, last) && NextTimerMessage(hwnd, msg, take)) {
    g_msgTime = msg->time;
    return true;
  }
  return false;
}

}  // namespace

uint32_t Activity() { return g_activity; }
void NoteActivity() { ++g_activity; }
bool InModalLoop() { return g_modalDepth > 0; }

// Fetches one message for a nested loop, waiting if need be. False means that the loop must end,
// because of a quit or because DisplayWait failed. The depth is raised only during the fetch and
// must be lowered on each way out, so it doesn't count the caller's dispatching.
bool ModalGetMessage(MSG* msg) {
  ++g_modalDepth;
  for (;;) {
    if (PeekInternal(msg, HWND(), 0, 0, PM_REMOVE)) {
      --g_modalDepth;
      if (msg->message == WM_QUIT) {
        // The quit stays for the program's own loop.
        PostQuitMessage(static_cast<int>(msg->wParam));
        return false;
      }
      CallGetMessageHooks(msg);
      return true;
    }
    DisplayPresent();
    if (!DisplayWait(MsUntilNextTimer())) {
      --g_modalDepth;
      return false;
    }
  }
}

// Registered message numbers and the activity count are kept, so a name registered earlier keeps
// its number.
void ResetQueue() {
  g_posted.clear();
  g_quit = false;
  g_quitCode = 0;
  g_msgTime = 0;
  g_msgPos = POINT{0, 0};
}

}  // namespace user

using namespace user;

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  if (!PeekInternal(msg, hwnd, first, last, remove)) return FALSE;
  if (remove & PM_REMOVE) CallGetMessageHooks(msg);
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) return FALSE;
  for (;;) {
    if (PeekInternal(msg, hwnd, first, last, PM_REMOVE)) {
      CallGetMessageHooks(msg);
      return msg->message != WM_QUIT;
    }
    DisplayPresent();
    if (!DisplayWait(MsUntilNextTimer())) {
      // Nothing can ever arrive (a headless display without a script):
      // the program ends as if it had been asked to quit.
      *msg = MSG{HWND(), WM_QUIT, 0, 0, GetTickCount(), CursorPos()};
      return FALSE;
    }
  }
}

BOOL WaitMessage() {
  MSG m;
  // PM_NOREMOVE leaves the message for the caller's next GetMessage or PeekMessage.
  while (!PeekInternal(&m, HWND(), 0, 0, PM_NOREMOVE)) {
    DisplayPresent();
    if (!DisplayWait(MsUntilNextTimer())) return FALSE;
  }
  return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND(0xFFFF)) {
    // A broadcast queues a separate message for each top-level window and returns TRUE whatever
    // the single posts return.
    for (HWND h : W(Desktop())->children) PostMessage(h, msg, wParam, lParam);
    return TRUE;
  }
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  g_posted.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), CursorPos()});
  NoteActivity();
  return TRUE;
}

BOOL PostAppMessage(HTASK, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostMessage(HWND(), msg, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND(0xFFFF)) {
    // The list is copied because a window procedure may create or destroy top-level windows while
    // the loop runs; posting above runs no procedure and needs no copy.
    std::vector<HWND> tops = W(Desktop())->children;
    for (HWND h : tops) Send(h, msg, wParam, lParam);
    return 0;
  }
  return Send(hwnd, msg, wParam, lParam);
}

// A second call before the quit is fetched replaces the exit code; still only one WM_QUIT is
// delivered.
void PostQuitMessage(int exitCode) {
  g_quit = true;
  g_quitCode = exitCode;
  NoteActivity();
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  // The sign bit of GetKeyState means the key is down, the lowest bit that it is toggled on, which
  // is what counts for Caps Lock.
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool caps = GetKeyState(VK_CAPITAL) & 1;
  int c = KeyChar(msg->wParam, shift, ctrl, caps);
  if (c) {
    MSG m = *msg;
    m.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    m.wParam = static_cast<WPARAM>(c);
    // The character comes next, before anything posted later.
    PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
  }
  return TRUE;
}

LONG DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a callback carries its address in lParam. The callback is run in place of the
  // window procedure, so this must come before the check for a null window.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  // Messages without a window, such as those from PostAppMessage, have no procedure to go to; the
  // program's loop must handle them itself.
  if (!msg->hwnd) return 0;
  return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return g_msgTime; }
DWORD GetMessagePos() {
  // x goes in the low word and y in the high word, each as a signed 16-bit value: x = -1, y = 5
  // gives 0x0005FFFF.
  return static_cast<DWORD>(MAKELONG(static_cast<int16_t>(g_msgPos.x), static_cast<int16_t>(g_msgPos.y)));
}
LONG GetMessageExtraInfo() { return 0; }
BOOL InSendMessage() { return FALSE; }
HTASK GetCurrentTask() { return HTASK(1); }

// Names are compared without regard to case: "Foo" and "FOO" share one number, the first being
// 0xC000. 0 means failure, so it is never handed out.
UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) return 0;
  std::string key(name);
  for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  auto it = g_registered.find(key);
  if (it != g_registered.end()) return it->second;
  if (g_nextRegistered == 0) return 0;
  UINT id = g_nextRegistered++;
  g_registered[key] = id;
  return id;
}

BOOL GetInputState() { return InputPending(); }

DWORD GetQueueStatus(UINT) {
  MSG m;
  return PeekInternal(&m, HWND(), 0, 0, PM_NOREMOVE) ? 1 : 0;
}
