#include "effects/texteffects.h"

#include "base/standins.h"

void ApplyTextEffect(int16_t code) { RecordEntryCall("ApplyTextEffect", code); }
