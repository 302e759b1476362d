// The text effects of the Effects menu on the selected text.
// A stand-in (base/standins.h) until the effect is built: it changes
// nothing.
#pragma once

#include <cstdint>

void ApplyTextEffect(int16_t code);
