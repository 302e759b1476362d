// The Type 1 manager's entries, bound by name from whichever of its module
// names is loaded, and the outline callbacks it calls back.
#include "text/atm.h"

#include "text/backends.h"

namespace {

// Finds the running Type 1 manager and forwards calls to it through function pointers kept in one
// shared binding. AtmIsUp has to run first: until it has succeeded, the forwarding calls find null
// entries and answer from AtmMissingAnswer or, for the build text, with an empty string. In the
// other direction, the outline callbacks cut the manager's fixed-point coordinates to whole units
// and pass them to the PathSink that travels through AtmGetOutline as its data argument.
const char* const kModuleNames[] = {"ATM", "ATM32", "ATM16"};

// Each entry's name and whether its failure answer is 0 (else -5 or -6).
struct EntryName {
  const char* name;
  bool zeroWhenMissing;
};
// Rows must stay in the order of AtmEntry, because the enum value indexes both this table and the
// binding's pointers. A row out of place would call a function through the wrong signature.
const EntryName kEntries[ATM_ENTRY_COUNT] = {
    {"ATMIsUp", true},
    {"ATMGetVersion", true},
    {"ATMFontSelected", true},
    {"ATMGetOutline", false},
    {"ATMForceExactWidth", true},
    {"ATMClearAllForce", true},
    {"ATMBaseFillEnd", false},
    {"ATMFillClosePath", false},
    {"ATMFillCurveTo", false},
    {"ATMFillEnd", false},
    {"ATMFillGetCharBBox", false},
    {"ATMFillLineTo", false},
    {"ATMFillMoveTo", false},
    {"ATMFillStart", false},
    {"ATMBBoxBaseXYShowText", true},
    {"ATMFontAvailable", true},
    {"ATMForceCreate", true},
    {"ATMForceDefer", true},
    {"ATMSetDeferState", true},
    {"ATMXYShowText", true},
    {"ATMGetBuildStr", true},
};

struct Binding {
  HMODULE module{};
  bool up = false;
  FARPROC entries[ATM_ENTRY_COUNT] = {};
  uint16_t version = 0;
};
Binding binding;

typedef BOOL (*IsUpProc)();
typedef WORD (*VersionProc)();
typedef BOOL (*FontSelectedProc)(HDC);
typedef int (*GetOutlineProc)(HDC, char, const ATMFIXEDMATRIX*, ATMMOVETOPROC, ATMLINETOPROC, ATMCURVETOPROC,
                              ATMCLOSEPATHPROC, void*);
typedef BOOL (*ForceProc)();
typedef int (*BuildStrProc)(char*);

template <class Proc>
Proc Bound(AtmEntry e) {
  return reinterpret_cast<Proc>(binding.entries[e]);
}

// Drops the 16 fraction bits, which rounds downward: 0x00018000 (1.5) gives 1, while -0x8000
// (-0.5) gives -1.
int16_t IntegerPart(LONG fixed) { return int16_t(fixed >> 16); }

PathSink* SinkOf(void* data) { return static_cast<PathSink*>(data); }

}  // namespace

bool AtmIsUp() {
  // Starting from an empty binding keeps pointers and the version of an earlier search from
  // surviving when the manager is no longer there.
  binding = Binding{};
  for (const char* name : kModuleNames)
    if ((binding.module = GetModuleHandle(name))) break;
  if (!binding.module) return false;
  auto isUp = reinterpret_cast<IsUpProc>(GetProcAddress(binding.module, kEntries[ATM_IS_UP].name));
  if (isUp && !isUp()) {
    // Nothing but the module has been set so far, so clearing it leaves the binding as empty as at
    // the start.
    binding.module = HMODULE();
    return false;
  }
  binding.up = true;
  for (int e = 0; e < ATM_ENTRY_COUNT; ++e) binding.entries[e] = GetProcAddress(binding.module, kEntries[e].name);
  // Has to follow the loop above, since Bound takes the pointer from the entries it fills.
  if (auto version = Bound<VersionProc>(ATM_GET_VERSION)) binding.version = version();
  return true;
}

bool AtmEntryBound(AtmEntry e) { return e < ATM_ENTRY_COUNT && binding.entries[e]; }

int AtmMissingAnswer(AtmEntry e) {
  if (e >= ATM_ENTRY_COUNT || kEntries[e].zeroWhenMissing) return 0;
  return binding.up ? kAtmEntryMissing : kAtmNotUp;
}

uint16_t AtmGetVersion() { return binding.up ? binding.version : 0; }

BOOL AtmFontSelected(HDC dc) {
  auto f = Bound<FontSelectedProc>(ATM_FONT_SELECTED);
  return f ? f(dc) : BOOL(AtmMissingAnswer(ATM_FONT_SELECTED));
}

int AtmGetOutline(HDC dc, char character, const ATMFIXEDMATRIX* matrix, ATMMOVETOPROC moveTo, ATMLINETOPROC lineTo,
                  ATMCURVETOPROC curveTo, ATMCLOSEPATHPROC closePath, void* data) {
  auto f = Bound<GetOutlineProc>(ATM_GET_OUTLINE);
  return f ? f(dc, character, matrix, moveTo, lineTo, curveTo, closePath, data) : AtmMissingAnswer(ATM_GET_OUTLINE);
}

BOOL AtmForceExactWidth() {
  auto f = Bound<ForceProc>(ATM_FORCE_EXACT_WIDTH);
  return f ? f() : BOOL(AtmMissingAnswer(ATM_FORCE_EXACT_WIDTH));
}

BOOL AtmClearAllForce() {
  auto f = Bound<ForceProc>(ATM_CLEAR_ALL_FORCE);
  return f ? f() : BOOL(AtmMissingAnswer(ATM_CLEAR_ALL_FORCE));
}

int AtmGetBuildStr(char* text) {
  if (auto f = Bound<BuildStrProc>(ATM_GET_BUILD_STR)) return f(text);
  if (text) text[0] = 0;
  return 0;
}

BOOL MYATMMOVETO(const ATMFIXEDPOINT* p, void* data) {
  return SinkMoveTo(SinkOf(data), IntegerPart(p->x), IntegerPart(p->y));
}

BOOL MYATMLINETO(const ATMFIXEDPOINT* p, void* data) {
  return SinkLineTo(SinkOf(data), IntegerPart(p->x), IntegerPart(p->y));
}

BOOL MYATMCURVETO(const ATMFIXEDPOINT* c1, const ATMFIXEDPOINT* c2, const ATMFIXEDPOINT* end, void* data) {
  return SinkCurveTo(SinkOf(data), IntegerPart(c1->x), IntegerPart(c1->y), IntegerPart(c2->x), IntegerPart(c2->y),
                     IntegerPart(end->x), IntegerPart(end->y));
}

BOOL MYATMCLOSEPATH(void* data) {
  PathSink* s = SinkOf(data);
  // An outline that already ends on its first point needs no closing line; it would have zero
  // length. Otherwise the sink's answer to the added line goes back to the manager.
  if (s->lastX == s->firstX && s->lastY == s->firstY) return TRUE;
  return SinkLineTo(s, s->firstX, s->firstY);
}
