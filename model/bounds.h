// Bounding boxes. Every container atom stores its own box (a subpath or an
// envelope after its flags word, a text line after its header); a link frame
// holds its frame's box, a bitmap atom the placed image's rectangle and a
// warp mesh atom its envelope's box. Redraws, selection, hit tests, saving
// and export all start from these boxes.
//
// Two empty boxes are in use: the object-box routines here (and the file
// writer) start from kEmptyBox, which any union with a real box replaces;
// the selection, the drawing extents and the builders' placeholder boxes
// start from kEmptySelectionBox. A box whose xmin exceeds its xmax is empty.
#pragma once

#include <cstdint>

#include "base/coord.h"

constexpr Box kEmptyBox = {32767, -32767, 32767, -32767};
constexpr Box kEmptySelectionBox = {32670, -32670, 32670, -32670};

inline bool BoxIsEmpty(const Box& b) { return b.xmin > b.xmax; }

// The box stored at word index of an atom, and writing one there.
Box AtomBox(const uint16_t* atom, int index);
void SetAtomBox(uint16_t* atom, int index, const Box& box);

// The union of the stored boxes of the object's containers; an envelope's
// box stands for the whole object. A link frame gives its frame's box; any
// other record (or an object whose lengths do not nest) the empty box.
void ObjectBounds(const uint16_t* object, Box* out);
// As ObjectBounds for an object the caller has checked with ObjectIsWellFormed
// or TopLevelIsWellFormed.
void WellFormedObjectBounds(const uint16_t* object, Box* out);
// As ObjectBounds, each container's box grown by half its line width (ten
// times that for a subpath with a line end, so that arrowheads are inside);
// a text line's corner points are merged in as well.
void ObjectBoundsWithLine(const uint16_t* object, Box* out);
// Grows the box by the object's ObjectBoundsWithLine.
void JoinObjectBounds(const uint16_t* object, Box* box);
// The union of the stored boxes of the object's containers, grown on every
// side by half the widest visible line among them (when wider than 1); an
// envelope's box stands for the whole object. *first gets the stored box
// of the first container (empty when there is none).
void ObjectBoundsWithWidestLine(const uint16_t* object, Box* out, Box* first);
// Grows box to include other.
void UnionBox(Box* box, const Box* other);
// Recomputes the stored box of a subpath or envelope from its children and
// the level word of each of its curves.
void RecalcSubpathBounds(uint16_t* container);
// Recomputes every stored box of a path object; a text object's boxes are
// measured by the text layout; other records are left alone.
void RecalcObjectBounds(uint16_t* object);
