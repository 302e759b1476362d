// A text engine file that reaches up into the text subsystem's user
// interface, a sub-folder ranked above it: the layer check refuses it.
#include <text/ui/tool.h>
