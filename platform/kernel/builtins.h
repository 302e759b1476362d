// The platform's own libraries, built into libplatform and known to the
// module table by name from the start: each lends its exports and the
// start-up that runs when LoadLibrary first loads it.
//
// The table asks for them itself rather than letting each library register
// from a static initialiser: a copy of libplatform loaded as a plain file
// would otherwise leave entries pointing into the copy once it is unloaded.
#pragma once

#include <win16/kernel.h>

namespace kernel {

struct BuiltinLibrary {
  const char* name;  // module name, upper case
  const KwzExport* entries;
  UINT count;
  void (*init)(HINSTANCE module);  // may be null
  bool resident = false;           // loaded by the platform itself, found without LoadLibrary
};

}  // namespace kernel

namespace muscroll {
kernel::BuiltinLibrary Library();
}
namespace ctl3d {
kernel::BuiltinLibrary Library();
}
namespace atm {
kernel::BuiltinLibrary Library();
}
namespace print {
kernel::BuiltinLibrary PostScriptLibrary();
kernel::BuiltinLibrary RasterLibrary();
}
