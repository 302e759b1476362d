// Arbitrary bytes as the program's settings file and as WIN.INI, read at
// start-up into the settings: every value read from them (numbers, names,
// lists, the window places) may be anything, and none may crash or leave a
// setting outside what the program can use.
#include <win16/win16.h>

#include "app/frame/programsettings.h"
#include "base/settingsaccess.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = !fuzzsupport::WindowsDir().empty();
  if (!ready || size > fuzzsupport::kMaxInput) return 0;
  fuzzsupport::WriteInput(kSettingsFile, data, size);
  fuzzsupport::WriteInput("WIN.INI", data, size);
  SetBuiltInSettings();
  LoadSettings();
  LoadNamedColorsSetting();
  return 0;
}
