// Colour separation: the colours of the plate being printed. A composite
// print leaves every colour as it is; with separations each colour becomes
// the ink it puts on the current plate, as a black (ColorValue: the ink in
// the black byte) or a grey (display forms and RGB). The PostScript page
// writer and the device renderers share these.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/colormodel.h"
#include "render/plates.h"

// Whether the colours are being separated: the print settings ask for it
// and a plate is being printed.
bool SeparationsOn();

// The ink a colour of the fill kind puts on the current plate, in the black
// byte (tint and last byte kept). The result lies in one static slot that
// the next call overwrites.
const ColorValue* SeparateColor(uint8_t fillKind, const ColorValue& colour);
// The same for a display form (blue, black, red, green; blue in the low
// byte): a black of the plate's ink.
uint32_t SeparateDisplayColor(uint8_t fillKind, uint32_t display);
// The same for a screen colour: a grey of the plate's ink.
COLORREF SeparateRgbColor(COLORREF colour);
// The halftone record of the current plate, else the composite one once
// the print set-up made it, else null.
const HalftoneRecord* CurrentHalftoneRecord();
// The drawing's file name and, with separations, two blanks and the plate's
// name; the length written (the text is cut to size - 1 characters).
short PlateLabelText(char* buffer, short size);
