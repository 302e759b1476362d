// The program's version, as the About box and the settings file show it.
#include "app/version.h"

const char* KwzVersionText() { return "1.10"; }
