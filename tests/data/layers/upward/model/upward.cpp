// A model file that reaches up into the frame: the layer check refuses it.
#include "app/services.h"
