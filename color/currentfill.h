// The current fill moved in and out of a ColorRecord, the form in which the
// palette and the attribute dialogs exchange fills.
#pragma once

#include "model/currentattributes.h"

// Kinds whose fill is one colour atom: none, mixed and the named colours.
bool IsSolidFillKind(uint16_t kind);

// Copies the fields of the current fill's kind: the solid colour, or the
// parameter atom with both colour atoms, or the current pattern header.
void GetCurrentFill(ColorRecord* out);
// The inverse; the readout is told to show the new fill.
void SetCurrentFill(const ColorRecord* in);
