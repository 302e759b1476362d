// Hooks: one chain per hook type, the newest hook first. A hook handle
// stays valid until it is removed; removing a hook while its chain runs
// is safe because each step looks the next hook up again by handle.
#include "user/user_internal.h"

#include <algorithm>

namespace user {
namespace {

struct Hook {
  HHOOK handle;
  int type;
  HOOKPROC proc;
};
std::vector<Hook> g_hooks;  // newest first
uint16_t g_nextHook = 1;

bool KnownType(int type) { return type >= WH_MSGFILTER && type <= WH_SHELL; }

HHOOK Install(int type, HOOKPROC proc) {
  if (!KnownType(type) || !proc) return HHOOK();
  HHOOK h(g_nextHook++);
  if (g_nextHook == 0) g_nextHook = 1;
  g_hooks.insert(g_hooks.begin(), Hook{h, type, proc});
  return h;
}

// The first hook of `type` after `after` (from the start with a null handle).
const Hook* Next(int type, HHOOK after) {
  bool seen = !after;
  for (const Hook& k : g_hooks) {
    if (!seen) {
      seen = k.handle == after;
      continue;
    }
    if (k.type == type) return &k;
  }
  return nullptr;
}

int TypeOf(HHOOK h) {
  for (const Hook& k : g_hooks)
    if (k.handle == h) return k.type;
  return WH_SHELL + 1;
}

LRESULT CallChain(int type, HHOOK after, int code, WPARAM wParam, LPARAM lParam) {
  const Hook* k = Next(type, after);
  if (!k) return 0;
  HOOKPROC proc = k->proc;
  return proc(code, wParam, lParam);
}

}  // namespace

void CallGetMessageHooks(MSG* msg) {
  if (msg && Next(WH_GETMESSAGE, HHOOK())) CallChain(WH_GETMESSAGE, HHOOK(), HC_ACTION, 0, reinterpret_cast<LPARAM>(msg));
}

void ResetHooks() { g_hooks.clear(); }

}  // namespace user

using namespace user;

HHOOK SetWindowsHook(int type, HOOKPROC proc) { return Install(type, proc); }

BOOL UnhookWindowsHook(int type, HOOKPROC proc) {
  for (size_t i = 0; i < g_hooks.size(); ++i)
    if (g_hooks[i].type == type && g_hooks[i].proc == proc) {
      g_hooks.erase(g_hooks.begin() + static_cast<long>(i));
      return TRUE;
    }
  return FALSE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* hook) {
  if (!hook) return 0;
  return CallNextHookEx(*hook, code, wParam, lParam);
}

HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE, HTASK) { return Install(type, proc); }

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto it = std::find_if(g_hooks.begin(), g_hooks.end(), [&](const Hook& k) { return k.handle == hook; });
  if (it == g_hooks.end()) return FALSE;
  g_hooks.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  int type = TypeOf(hook);
  if (!KnownType(type)) return 0;
  return CallChain(type, hook, code, wParam, lParam);
}

BOOL CallMsgFilter(MSG* msg, int code) {
  if (!msg || !Next(WH_MSGFILTER, HHOOK())) return FALSE;
  return CallChain(WH_MSGFILTER, HHOOK(), code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}
