// The font escapes of display DCs (fontescape.cpp), for Escape.
#pragma once

#include "gdi/gdi_internal.h"

namespace gdi {

// True when the escape is one of the font escapes and the DC's font is a
// Type 1 face, with the escape's answer in *result.
bool FontEscape(Dc& dc, int escape, int inBytes, const void* in, void* out, int* result);
// True when QUERYESCSUPPORT should report the escape for this DC.
bool FontEscapeSupported(const Dc& dc, int escape);

}  // namespace gdi
