// The output of an extrusion's side faces: one path object per face, in
// the depth order, coloured from the fill and line the face builder
// captured from the object; in a shaded extrusion the fill's lightness
// follows the angle between the face and the light.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/colormodel.h"

struct ExtrudeWork;
struct ExtrudeFace;

// Writes at most one face object behind the buffer's count word (the count
// is 0 when nothing is written). The first call after a sort writes
// nothing: it takes the group id a new group would get for all the faces
// and opens the gauge. Answers the next state: the same while faces
// remain, 31 after a path's last face, the character state (state - 1)
// after a character's, whose count of characters done grows by one.
uint16_t OutputNextFace(ExtrudeWork& work, uint16_t* buffer, uint16_t state);

// A face's point moved to the back: toward the vanishing point by the back
// scale, or along the parallel offset (clamped to the coordinate space).
CoordPoint BackPoint(const ExtrudeWork& work, CoordPoint p);

// Shading: lightness 190 for a face looking straight at the light, 50 at a
// right angle, 200 × cos in between; either side of the face may look at
// it. faceDirection is the turn angle along the face's first edge.
constexpr int16_t kLitLightness = 190;
constexpr int16_t kUnlitLightness = 50;
int16_t FaceLightness(uint16_t faceDirection, uint16_t light);
// The colour of a shaded face: the fill colour's hue and saturation with
// the lightness given, as a colour value and its display form.
void ShadedColor(const ColorValue& fill, int16_t lightness, ColorValue* value, DisplayColor* display);

// Sine and cosine of an angle in turn units (65536 a full turn), scaled by
// 16384: 14 rotation steps in 16-bit arithmetic over the start-up table (or
// its constant words when the table could not be allocated).
void CordicSinCos(uint16_t angle, int16_t* sine, int16_t* cosine);
