// Accelerator tables: RT_ACCELERATOR resources (5-byte entries: BYTE
// flags, WORD key, WORD command; 0x80 in the flags marks the last) and
// their translation into WM_COMMAND / WM_SYSCOMMAND.
#include "user/menu_internal.h"

#include <cctype>
#include <map>
#include <string>
#include <utility>

namespace user {
namespace {

struct Accel {
  BYTE flags;
  WORD key;
  WORD cmd;
};

std::map<uint16_t, std::vector<Accel>> g_tables;
std::map<std::pair<uint16_t, std::string>, uint16_t> g_loaded;  // (module, name) -> table
uint16_t g_nextTable = 0x5000;

std::string NameKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    std::string key = "#";
    key += std::to_string(reinterpret_cast<uintptr_t>(name));
    return key;
  }
  std::string s(name);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// False when the bytes end before the entry marked last.
bool ParseTable(const uint8_t* p, size_t size, std::vector<Accel>* out) {
  for (size_t at = 0; at + 5 <= size; at += 5) {
    Accel a{p[at], static_cast<WORD>(p[at + 1] | (p[at + 2] << 8)), static_cast<WORD>(p[at + 3] | (p[at + 4] << 8))};
    out->push_back(a);
    if (a.flags & 0x80) return true;
  }
  return false;
}

bool Matches(const Accel& a, const MSG& msg) {
  bool alt = (msg.lParam & (1L << 29)) != 0;
  if (a.flags & FVIRTKEY) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    if (a.key != msg.wParam) return false;
    // Alt held with Ctrl makes a plain WM_KEYDOWN, whose context bit is
    // clear; the key state tells.
    alt = alt || GetKeyState(VK_MENU) < 0;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    return shift == ((a.flags & FSHIFT) != 0) && ctrl == ((a.flags & FCONTROL) != 0) && alt == ((a.flags & FALT) != 0);
  }
  if (msg.message == WM_CHAR) return a.key == msg.wParam && !(a.flags & FALT);
  if (msg.message == WM_SYSCHAR) return a.key == msg.wParam && (a.flags & FALT) && alt;
  return false;
}

// The menu item of a command: in the bar, else in the system menu.
struct Found {
  HMENU top;      // the bar or the system menu
  Menu* owner = nullptr;
  int pos = -1;
  bool sys = false;
};
bool FindCommand(HWND hwnd, WORD cmd, Found* f) {
  HMENU bar = GetMenu(hwnd);
  if (bar && FindItem(bar, cmd, MF_BYCOMMAND, &f->owner, &f->pos)) {
    f->top = bar;
    return true;
  }
  HMENU sys = SystemMenuOf(hwnd, false);
  if (sys && FindItem(sys, cmd, MF_BYCOMMAND, &f->owner, &f->pos)) {
    f->top = sys;
    f->sys = true;
    return true;
  }
  return false;
}

// Where a popup sits in the menu tree under `top`: its parent's position.
int PopupIndex(HMENU top, HMENU popup, int depth = 0) {
  Menu* m = M(top);
  if (!m || depth > 64) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!(m->items[i].flags & MF_POPUP)) continue;
    if (m->items[i].popup == popup) return static_cast<int>(i);
    int inner = PopupIndex(m->items[i].popup, popup, depth + 1);
    if (inner >= 0) return inner;
  }
  return -1;
}

// The position on the bar of the item that is or holds the command.
int TopLevelIndex(HMENU bar, WORD cmd) {
  Menu* m = M(bar);
  if (!m) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.flags & MF_POPUP) {
      if (FindItem(it.popup, cmd, MF_BYCOMMAND)) return static_cast<int>(i);
    } else if (it.id == cmd && !IsSeparator(it)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace
}  // namespace user

using namespace user;

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
  if (!name) return HACCEL();
  auto key = std::make_pair(instance.value, NameKey(name));
  auto cached = g_loaded.find(key);
  if (cached != g_loaded.end()) return HACCEL(cached->second);
  HRSRC r = FindResource(instance, name, RT_ACCELERATOR);
  if (!r) return HACCEL();
  HGLOBAL g = LoadResource(instance, r);
  const void* p = g ? LockResource(g) : nullptr;
  std::vector<Accel> table;
  bool ok = p && ParseTable(static_cast<const uint8_t*>(p), SizeofResource(instance, r), &table);
  if (g) {
    UnlockResource(g);
    FreeResource(g);
  }
  if (!ok) return HACCEL();
  while (g_tables.count(g_nextTable) || g_nextTable == 0) ++g_nextTable;
  uint16_t h = g_nextTable++;
  g_tables[h] = std::move(table);
  g_loaded[key] = h;
  return HACCEL(h);
}

void UserTestForgetModuleResources(HINSTANCE module) {
  ForgetModuleImages(module);
  for (auto it = g_loaded.begin(); it != g_loaded.end();) {
    if (it->first.first != module.value) {
      ++it;
      continue;
    }
    g_tables.erase(it->second);
    it = g_loaded.erase(it);
  }
}

int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg) {
  auto table = g_tables.find(accel.value);
  if (!msg || table == g_tables.end() || !IsWindow(hwnd)) return 0;
  const Accel* hit = nullptr;
  for (const Accel& a : table->second)
    if (Matches(a, *msg)) {
      hit = &a;
      break;
    }
  if (!hit) return 0;
  WORD cmd = hit->cmd;
  Found f;
  bool inMenu = FindCommand(hwnd, cmd, &f);
  if (inMenu) {
    // The owner brings the menu up to date as if it were opening, unless
    // it cannot open now.
    if (IsWindowEnabled(hwnd) && !IsIconic(hwnd) && !GetCapture()) {
      Send(hwnd, WM_INITMENU, f.top.value, 0);
      if (f.owner && f.owner->self != f.top && IsWindow(hwnd))
        Send(hwnd, WM_INITMENUPOPUP, f.owner->self.value,
             MAKELPARAM(PopupIndex(f.top, f.owner->self), f.sys ? 1 : 0));
      if (!IsWindow(hwnd)) return 1;
      f = Found{};
      inMenu = FindCommand(hwnd, cmd, &f);
    }
    if (inMenu) {
      const MenuItem& it = f.owner->items[static_cast<size_t>(f.pos)];
      // A greyed or disabled item takes the key without a command; so does
      // an item of the bar while the window is iconic.
      if (it.flags & (MF_GRAYED | MF_DISABLED)) return 1;
      if (!f.sys && IsIconic(hwnd)) return 1;
    }
  }
  // The bar item holding the command shows selected while the command
  // runs, unless the entry says FNOINVERT.
  int flash = -1;
  HMENU bar = GetMenu(hwnd);
  if (inMenu && !f.sys && !(hit->flags & FNOINVERT) && !IsIconic(hwnd)) flash = TopLevelIndex(bar, cmd);
  if (flash >= 0) HiliteMenuItem(hwnd, bar, static_cast<UINT>(flash), MF_BYPOSITION | MF_HILITE);
  Send(hwnd, f.sys ? WM_SYSCOMMAND : WM_COMMAND, cmd, MAKELPARAM(0, 1));
  if (flash >= 0 && IsWindow(hwnd) && IsMenu(bar))
    HiliteMenuItem(hwnd, bar, static_cast<UINT>(flash), MF_BYPOSITION | MF_UNHILITE);
  return 1;
}
