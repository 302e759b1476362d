// Window classes: registration, lookup by name and the class words and
// longs. Class names match case-insensitively; the system classes (the
// desktop, "SCROLLBAR", the message box) are registered on first use.
#include "user/user_internal.h"

#include <cstring>
#include <strings.h>

namespace user {
namespace {

// Windows and callers hold plain Cls pointers, so each class is allocated on its own and keeps its
// address when the vector grows or another class is erased.
std::vector<std::unique_ptr<Cls>> g_classes;
ATOM g_nextAtom = 0xC100;
bool g_systemDone = false;

// An integer name becomes text, 0xC100 turning into "#49408", so that both kinds of name are
// stored and compared as strings.
std::string NameOf(LPCSTR name) {
  if (!name) return std::string();
  if (IS_INTRESOURCE(name)) {
    std::string atomName = "#";
    atomName.append(std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name))));
    return atomName;
  }
  return name;
}

Cls* ClassOfWindow(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w ? w->cls : nullptr;
}

// The extra class bytes at a non-negative index, when two fit there.
uint8_t* ExtraWord(Cls* c, int index) {
  // With 8 extra bytes, 6 is the last index that passes.
  if (index < 0 || static_cast<size_t>(index) + 2 > c->extra.size()) return nullptr;
  return c->extra.data() + index;
}

}  // namespace

// The instance is ignored, so a class is visible to every module. The pointer stays owned by
// g_classes and is good until the class is unregistered.
Cls* FindClass(LPCSTR name, HINSTANCE) {
  RegisterSystemClasses();
  std::string n = NameOf(name);
  for (auto& c : g_classes)
    if (strcasecmp(c->name.c_str(), n.c_str()) == 0) return c.get();
  return nullptr;
}

void RegisterSystemClasses() {
  if (g_systemDone) return;
  // Set before anything is registered, because RegisterClass calls FindClass, which comes back
  // here; otherwise the two would recurse without end.
  g_systemDone = true;
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ScrollBarControlProc;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.lpszClassName = "SCROLLBAR";
  RegisterClass(&wc);
  g_classes.back()->system = true;
  size_t before = g_classes.size();
  RegisterControlClasses();
  RegisterMdiClass();
  // Whatever the two calls above added is marked as system, which makes UnregisterClass pass over
  // it.
  for (size_t i = before; i < g_classes.size(); ++i) g_classes[i]->system = true;
}

}  // namespace user

using namespace user;

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40 * 1024 || wc->cbWndExtra > 40 * 1024) return 0;
  if (g_systemDone || std::strcmp(NameOf(wc->lpszClassName).c_str(), "SCROLLBAR") != 0)
    if (FindClass(wc->lpszClassName, wc->hInstance)) return 0;
  auto c = std::make_unique<Cls>();
  c->name = NameOf(wc->lpszClassName);
  c->wc = *wc;
  // The caller's string may not outlive this call, so the class relies on its own copy in name,
  // and GetClassInfo points to that. A menu name given as a string is treated the same way, while
  // an integer one stays in wc.
  c->wc.lpszClassName = nullptr;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menuName = wc->lpszMenuName;
    c->wc.lpszMenuName = nullptr;
  }
  // The size is fixed from here on and the bytes start as zero; the word and long calls check
  // their index against it.
  c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  c->atom = g_nextAtom++;
  // The counter skips 0 when it wraps, since a returned 0 means failure.
  if (g_nextAtom == 0) g_nextAtom = 0xC100;
  ATOM atom = c->atom;
  g_classes.push_back(std::move(c));
  return atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  std::string n = NameOf(className);
  for (size_t i = 0; i < g_classes.size(); ++i) {
    Cls* c = g_classes[i].get();
    if (strcasecmp(c->name.c_str(), n.c_str()) != 0 || c->system) continue;
    // A class with windows stays.
    bool used = false;
    // Each window keeps a plain pointer to its class, which erasing the class would leave
    // dangling.
    ForEachWindow(Desktop(), [&](HWND h) { used |= W(h)->cls == c; });
    if (used) return FALSE;
    if (c->classDc) DeleteDC(c->classDc);
    g_classes.erase(g_classes.begin() + static_cast<long>(i));
    return TRUE;
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out) {
  Cls* c = FindClass(className, instance);
  if (!c || !out) return FALSE;
  *out = c->wc;
  // Both strings belong to the class, so the caller may use them only while it stays registered.
  out->lpszClassName = c->name.c_str();
  if (!c->menuName.empty()) out->lpszMenuName = c->menuName.c_str();
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  Cls* c = ClassOfWindow(hwnd);
  if (!c || !buffer || size <= 0) return 0;
  int n = static_cast<int>(c->name.size());
  // Leaves room for the NUL, which the result does not count: "SCROLLBAR" in a buffer of 5 gives
  // "SCRO" and 4.
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, c->name.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

WORD GetClassWord(HWND hwnd, int index) {
  Cls* c = ClassOfWindow(hwnd);
  if (!c) return 0;
  switch (index) {
    case GCW_HBRBACKGROUND: return c->wc.hbrBackground.value;
    case GCW_HCURSOR: return c->wc.hCursor.value;
    case GCW_HICON: return c->wc.hIcon.value;
    case GCW_HMODULE: return c->wc.hInstance.value;
    case GCW_CBWNDEXTRA: return static_cast<WORD>(c->wc.cbWndExtra);
    case GCW_CBCLSEXTRA: return static_cast<WORD>(c->wc.cbClsExtra);
    case GCW_STYLE: return c->wc.style;
    case GCW_ATOM: return c->atom;
  }
  uint8_t* p = ExtraWord(c, index);
  if (!p) return 0;
  WORD v;
  // Copied rather than read through a WORD pointer, because the index may be odd.
  std::memcpy(&v, p, 2);
  return v;
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Cls* c = ClassOfWindow(hwnd);
  if (!c) return 0;
  // Read before the switch, since every case overwrites the field that it would come from.
  WORD old = GetClassWord(hwnd, index);
  switch (index) {
    case GCW_HBRBACKGROUND: c->wc.hbrBackground = HBRUSH(value); return old;
    case GCW_HCURSOR: c->wc.hCursor = HCURSOR(value); return old;
    case GCW_HICON: c->wc.hIcon = HICON(value); return old;
    case GCW_STYLE: c->wc.style = value; return old;
    case GCW_HMODULE: c->wc.hInstance = HINSTANCE(value); return old;
  }
  // The atom and the two byte counts have no case above. Their negative indexes are refused here,
  // so they cannot be changed and the answer is 0.
  uint8_t* p = ExtraWord(c, index);
  if (!p) return 0;
  std::memcpy(p, &value, 2);
  return old;
}

LONG GetClassLong(HWND hwnd, int index) {
  Cls* c = ClassOfWindow(hwnd);
  if (!c) return 0;
  // A LONG holds only the low 32 bits of the address; GetClassLongPtr gives the whole pointer.
  if (index == GCL_WNDPROC) return static_cast<LONG>(reinterpret_cast<uintptr_t>(c->wc.lpfnWndProc));
  if (index < 0 || static_cast<size_t>(index) + 4 > c->extra.size()) return 0;
  LONG v;
  std::memcpy(&v, c->extra.data() + index, 4);
  return v;
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
  Cls* c = ClassOfWindow(hwnd);
  // GCL_WNDPROC is negative and so refused here; the window procedure is changed through
  // SetClassLongPtr.
  if (!c || index < 0 || static_cast<size_t>(index) + 4 > c->extra.size()) return 0;
  LONG old;
  std::memcpy(&old, c->extra.data() + index, 4);
  std::memcpy(c->extra.data() + index, &value, 4);
  return old;
}

LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Cls* c = ClassOfWindow(hwnd);
  if (c && index == GCL_WNDPROC) return reinterpret_cast<LONG_PTR>(c->wc.lpfnWndProc);
  return GetClassLong(hwnd, index);
}

LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Cls* c = ClassOfWindow(hwnd);
  if (c && index == GCL_WNDPROC) {
    LONG_PTR old = reinterpret_cast<LONG_PTR>(c->wc.lpfnWndProc);
    // A null value leaves the procedure in place and merely answers the current one.
    if (value) c->wc.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
    return old;
  }
  // Extra class bytes are handled as four-byte values even through this call, so the upper half of
  // a wider value is dropped.
  return SetClassLong(hwnd, index, static_cast<LONG>(value));
}
