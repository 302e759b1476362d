// The least forms of the tools not built yet: each takes no event, so the
// tool can be chosen and does nothing. A tool's own file replaces its line.
#include "tools/handlers.h"

