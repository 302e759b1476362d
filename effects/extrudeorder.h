// The depth order and output of an extrusion's side faces: SortFaces orders
// the faces of one object or character back to front, OutputNextFace writes
// one face per call into the atom buffer as a path object.
#pragma once

#include <cstdint>

struct ExtrudeWork;

// Sets the sort index and orders it.
uint16_t SortFaces(ExtrudeWork& work);
// Writes at most one face object behind the buffer's count word; the next
// state: the same while faces remain, 31 after a path's last face, the
// character state (state - 1) after a character's, whose count of
// characters done grows by one.
uint16_t OutputNextFace(ExtrudeWork& work, uint16_t* buffer, uint16_t state);

// Whether the depth order and face output are built: false while their
// stand-ins answer, so that the callers that cannot do without the side
// faces (the quick effects' extrusions) fail instead of leaving an
// extrusion without faces.
bool ExtrudeFacesBuilt();
