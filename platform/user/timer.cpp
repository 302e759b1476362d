// Timers on the platform clock (GetTickCount, which tests can drive). A
// due timer gives one WM_TIMER at a time; taking it from the queue starts
// the next period, so a late program gets no burst of timer messages.
#include "user/user_internal.h"

#include <algorithm>

namespace user {
namespace {

struct Timer {
  HWND hwnd;
  UINT id;
  UINT elapse;
  TIMERPROC proc;
  DWORD due;
  uint32_t order;
};
std::vector<Timer> g_timers;
uint32_t g_order = 0;

bool IsDue(const Timer& t, DWORD now) { return static_cast<int32_t>(now - t.due) >= 0; }

}  // namespace

bool NextTimerMessage(HWND filter, MSG* out, bool remove) {
  DWORD now = GetTickCount();
  Timer* best = nullptr;
  for (Timer& t : g_timers) {
    if (!IsDue(t, now) || (filter && t.hwnd != filter && !IsChild(filter, t.hwnd))) continue;
    if (!best || static_cast<int32_t>(t.due - best->due) < 0 ||
        (t.due == best->due && t.order < best->order))
      best = &t;
  }
  if (!best) return false;
  *out = MSG{best->hwnd, WM_TIMER, static_cast<WPARAM>(best->id), reinterpret_cast<LPARAM>(best->proc), now,
             CursorPos()};
  if (remove) best->due = now + best->elapse;
  return true;
}

long MsUntilNextTimer() {
  if (g_timers.empty()) return -1;
  DWORD now = GetTickCount();
  long best = -1;
  for (const Timer& t : g_timers) {
    long left = IsDue(t, now) ? 0 : static_cast<long>(static_cast<int32_t>(t.due - now));
    if (best < 0 || left < best) best = left;
  }
  return best;
}

void KillWindowTimers(HWND hwnd) {
  g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 g_timers.end());
}

void ResetTimers() { g_timers.clear(); }

}  // namespace user

using namespace user;

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc) {
  if (hwnd && !IsWindow(hwnd)) return 0;
  if (elapse == 0) elapse = 1;
  if (!hwnd) {
    // Timers without a window get their ids from the system.
    UINT next = 1;
    while (std::any_of(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == next; }))
      ++next;
    id = next;
  }
  DWORD due = GetTickCount() + elapse;
  for (Timer& t : g_timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = due;
      NoteActivity();
      return hwnd ? (id ? id : 1) : id;
    }
  g_timers.push_back(Timer{hwnd, id, elapse, proc, due, g_order++});
  NoteActivity();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == g_timers.end()) return FALSE;
  g_timers.erase(it);
  return TRUE;
}
