/*
 * Looks up an already loaded font manager at run time and keeps its procedure addresses in one
 * shared table, so callers work with or without it. BindTypeManager fills the table and has to
 * succeed before a forward can reach the manager. The forwards then find their entry by name at
 * the time of the call and give a fallback answer when the lookup yields null.
 */
#include "cgi/atmbinding.h"

#include <cstring>
#include <iterator>

namespace cgi {

namespace {

// Tried in this order; the first one loaded wins.
const char* const kModules[] = {"ATM", "ATM32", "ATM16"};

// Runs parallel to Binding::entries, index for index. A name not listed here cannot be looked up,
// even if the module exports it.
const char* const kEntries[] = {
    "ATMBaseFillEnd",     "ATMBBoxBaseXYShowText", "ATMClearAllForce", "ATMFillClosePath", "ATMFillCurveTo",
    "ATMFillEnd",         "ATMFillGetCharBBox",    "ATMFillLineTo",    "ATMFillMoveTo",    "ATMFillStart",
    "ATMFontAvailable",   "ATMFontSelected",       "ATMForceCreate",   "ATMForceDefer",    "ATMForceExactWidth",
    "ATMGetBuildStr",     "ATMGetFontBBox",        "ATMGetOutline",    "ATMGetVersion",    "ATMSelectObject",
    "ATMSetDeferState",   "ATMXYShowText",
};

// The entries whose missing answer tells a bound manager from none.
const char* const kDrawingEntries[] = {
    "ATMBaseFillEnd", "ATMFillClosePath", "ATMFillCurveTo", "ATMFillEnd",    "ATMFillGetCharBBox", "ATMFillLineTo",
    "ATMFillMoveTo",  "ATMFillStart",     "ATMGetFontBBox", "ATMGetOutline", "ATMSelectObject",
};

// Being bound does not promise that an entry is there: one the module lacks stays null in the
// table.
struct Binding {
  bool bound = false;
  FARPROC entries[std::size(kEntries)] = {};
};

Binding& TheBinding() {
  static Binding binding;
  return binding;
}

// The cast is unchecked, so Proc must match the exported signature; a missing entry comes through
// as null.
template <typename Proc>
Proc Entry(const char* name) {
  return reinterpret_cast<Proc>(TypeManagerEntry(name));
}

}  // namespace

int16_t BindTypeManager() {
  // Dropping the old binding first means a failed attempt leaves nothing bound instead of stale
  // addresses.
  UnbindTypeManager();
  HINSTANCE module{};
  for (const char* name : kModules)
    if ((module = GetModuleHandle(name))) break;
  if (!module) return 0;
  using IsUpProc = BOOL (*)();
  auto isUp = reinterpret_cast<IsUpProc>(GetProcAddress(module, "ATMIsUp"));
  // A module without ATMIsUp is taken to be up.
  if (isUp && !isUp()) return 0;
  Binding& b = TheBinding();
  b.bound = true;
  for (size_t i = 0; i < std::size(kEntries); ++i) b.entries[i] = GetProcAddress(module, kEntries[i]);
  return 1;
}

void UnbindTypeManager() { TheBinding() = Binding(); }

bool TypeManagerBound() { return TheBinding().bound; }

FARPROC TypeManagerEntry(const char* name) {
  const Binding& b = TheBinding();
  if (!b.bound || !name) return nullptr;
  for (size_t i = 0; i < std::size(kEntries); ++i)
    if (std::strcmp(kEntries[i], name) == 0) return b.entries[i];
  return nullptr;
}

int16_t TypeManagerMissingAnswer(const char* name) {
  // With no manager bound, ATMGetOutline gives -6, and with one that lacks it -5; a name outside
  // the list, such as ATMGetVersion, gives 0.
  for (const char* drawing : kDrawingEntries)
    if (name && std::strcmp(drawing, name) == 0) return TypeManagerBound() ? kTypeManagerEntryMissing : kTypeManagerNotBound;
  return 0;
}

WORD TypeManagerVersion() {
  auto proc = Entry<WORD (*)()>("ATMGetVersion");
  return proc ? proc() : WORD(0);
}

BOOL TypeManagerFontSelected(HDC dc) {
  auto proc = Entry<BOOL (*)(HDC)>("ATMFontSelected");
  return proc ? proc(dc) : FALSE;
}

int TypeManagerGetOutline(HDC dc, char character, const ATMFIXEDMATRIX* matrix, ATMMOVETOPROC moveTo,
                          ATMLINETOPROC lineTo, ATMCURVETOPROC curveTo, ATMCLOSEPATHPROC closePath, void* data) {
  using Proc = int (*)(HDC, char, const ATMFIXEDMATRIX*, ATMMOVETOPROC, ATMLINETOPROC, ATMCURVETOPROC,
                       ATMCLOSEPATHPROC, void*);
  auto proc = Entry<Proc>("ATMGetOutline");
  if (!proc) return TypeManagerMissingAnswer("ATMGetOutline");
  return proc(dc, character, matrix, moveTo, lineTo, curveTo, closePath, data);
}

BOOL TypeManagerForceExactWidth() {
  auto proc = Entry<BOOL (*)()>("ATMForceExactWidth");
  return proc ? proc() : FALSE;
}

BOOL TypeManagerClearAllForce() {
  auto proc = Entry<BOOL (*)()>("ATMClearAllForce");
  return proc ? proc() : FALSE;
}

int TypeManagerBuildString(char* out, int size) {
  auto proc = Entry<int (*)(char*, int)>("ATMGetBuildStr");
  if (!proc) {
    // The caller can read the buffer as a string even when there is no entry to fill it.
    if (out && size > 0) out[0] = '\0';
    return 0;
  }
  return proc(out, size);
}

}  // namespace cgi
