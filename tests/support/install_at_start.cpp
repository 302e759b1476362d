// Benchmarks and fuzz targets over the program's library start with its
// services installed, as the program does at start-up.
#include "app/services.h"

namespace {

struct InstallAtStart {
  InstallAtStart() { InstallProgramServices(); }
} installAtStart;

}  // namespace
