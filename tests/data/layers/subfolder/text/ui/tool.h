// The user interface may include its engine below it.
#include "text/engine.h"
#include <render/renderer.h>
