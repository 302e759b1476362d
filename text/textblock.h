// Text block measurements that the editing engine asks for after a
// transform. These are least forms until the text layout arrives: the cell
// boxes come from the character positions and advances alone, and the line
// metrics are left as they are.
#pragma once

#include <cstdint>

// Recomputes in place the box of every unrotated text line of a text object
// from its character cells (position and advance width), without outlines.
void RecalcTextCellBounds(uint16_t* object);
// Recomputes a line's height, ascent, descent and baseline. The least form
// keeps them: the lines built today carry no metrics of their own.
void RecalcTextBlock(uint16_t* object, uint16_t* line);
