// The frame may include anything below it.
#include "model/atoms.h"
