// The call the text engine makes on the level above it, with who installs
// it.
//
//   ApplyPendingRunAttributes  the Text tool's attribute changes:
//                              InstallTextAttributeServices
//                              (text/ui/textattributes.h), run by
//                              InstallProgramServices (app/services.cpp)
#pragma once

#include <cstdint>

// The pending attribute changes (the mask) applied to a run before a typed
// character is inserted behind it; the text menu installs it. Until then
// the copied run keeps the caret run's values.
extern void (*ApplyPendingRunAttributes)(uint16_t* run, uint16_t mask);
