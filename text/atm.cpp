// The Type 1 manager's entries, bound by name from whichever of its module
// names is loaded. Only what the catalogue asks is bound so far.
#include "text/atm.h"

namespace {

typedef BOOL (*AtmIsUpProc)();
typedef WORD (*AtmGetVersionProc)();
typedef BOOL (*AtmFontSelectedProc)(HDC);

HINSTANCE AtmModule() {
  for (const char* name : {"ATM", "ATM32", "ATM16"})
    if (HINSTANCE m = GetModuleHandle(name)) return m;
  return HINSTANCE();
}

template <class Proc>
Proc Entry(const char* name) {
  HINSTANCE m = AtmModule();
  return m ? reinterpret_cast<Proc>(GetProcAddress(m, name)) : nullptr;
}

}  // namespace

bool AtmIsUp() {
  AtmIsUpProc up = Entry<AtmIsUpProc>("ATMIsUp");
  return up && up();
}

uint16_t AtmGetVersion() {
  AtmGetVersionProc version = Entry<AtmGetVersionProc>("ATMGetVersion");
  return AtmIsUp() && version ? version() : 0;
}

bool AtmFontSelected(HDC dc) {
  AtmFontSelectedProc selected = Entry<AtmFontSelectedProc>("ATMFontSelected");
  return selected && selected(dc);
}
