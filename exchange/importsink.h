// The import object sink: where every import (filter libraries, metafiles,
// Illustrator and EPS files, pasted text) hands its finished objects to the
// drawing. An import is bracketed by SaveDrawingState and RestoreDrawingState
// (exchange/drawstate.h); in between, a path object is opened with
// BeginImportObject, receives its point atoms from a converter and is closed
// and inserted with EndImportObject; a text object is made in one call with
// InsertImportedText, a bitmap object with InsertImportedBitmap. Every object
// is built in the shared atom buffer and inserted through the editing engine,
// the first of an import with kind 19 and the others with kind 20, so the
// whole import is one Undo step; all of them carry the import's group id.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// The import's group id, written into every imported object; 0 outside an
// import.
extern int16_t ImportGroupId;
// 1 until the first object of the import has been inserted.
extern uint16_t ImportFirstObject;
// Set while a figure (a compound path) is built: the open object collects
// several contours and takes its line and fill when it is ended.
extern uint16_t ImportMergeFlag;
// Set at the start of a figure: its first shape opens the figure's object
// afresh, so it starts from the attributes current at that shape.
extern uint16_t ImportBeginPending;
// Set at the start of a figure and of a new region: while merging, the next
// shape starts with its own start atom only when this is set.
extern uint16_t ImportNewContour;

// The path object open between BeginImportObject and EndImportObject.
// A converter that appends an atom at buffer + position adds its length with
// GrowImportObject; it keeps the object below kImportObjectLimit words.
struct ImportObject {
  uint16_t* buffer;          // the locked atom buffer; null when no object is open
  uint16_t position;         // next free word of the buffer
  uint16_t objectLength;     // words written into the INST, its header included
  uint16_t subpathLength;    // words written into its subpath, its header included
  uint16_t* objectLengthWord;
  uint16_t* subpathLengthWord;
  uint16_t* lineStyle;       // the line style atom written at begin
  uint16_t* fill;            // the first fill atom written at begin
};
extern ImportObject OpenImportObject;

// The longest object the sink builds, in words: a text stops taking
// characters before it, and the converters check it.
constexpr uint16_t kImportObjectLimit = 11136;

// The result of InsertImportedText when the font cannot serve the text.
constexpr uint16_t kImportTextNotBuilt = 0xF001;

// Opens a path object at word 1 of the atom buffer, which stays locked until
// EndImportObject: the INST header with the import's group id, one subpath
// (flags 0, box 0), a line style of the current line kind and the fill atoms
// of the current fill kind. A begin while an object is open starts it afresh.
// 0, or 1 when the buffer cannot be locked (an error box said so).
uint16_t BeginImportObject();
// Adds the length of atoms appended at the position to the position and to
// both lengths.
void GrowImportObject(uint16_t words);
// Closes the open object and inserts it; in a figure it first takes the
// current line (for line kinds 0, 10 and 11) and always the current fill.
// The engine's result, or 0 when no object is open.
uint16_t EndImportObject();

// Builds a text object at word 1 of the locked atom buffer (word 0 its word
// count): the characters of text from the origin (x, y), turned by angle
// tenths of a degree, with the alignment byte (0 left, 1 centre, 2 right, 3
// as the metafile import passes it) and the height in drawing units, in the
// current font, line and fill. A text too long for one object keeps the
// characters that fit (a warning says so); a text with nothing visible
// becomes "_". 1, or 0 when the font cannot serve the text (a message said
// so) and nothing was built.
uint16_t BuildImportedText(uint16_t* buffer, Coord x, Coord y, int16_t angle, uint8_t alignment, int16_t height,
                           const char* text);
// Inserts the object at word 1 of the locked atom buffer (word 0 its length
// + 1): kind 19 for the first object of the import, 20 for the others. The
// engine's result.
uint16_t InsertImportedObject();
// Builds the text as above and inserts it: the engine's result, 1 when the
// buffer cannot be locked, or kImportTextNotBuilt. An open path object
// survives it (as it does InsertImportedBitmap).
uint16_t InsertImportedText(Coord x, Coord y, int16_t angle, uint8_t alignment, int16_t height, const char* text);

// Inserts a bitmap object of the DIB (header with colour table, and pixels)
// placed at left, top with the width and height, in drawing units. Once it
// was built the two blocks are the drawing's; when the buffer cannot be
// locked (result 1, an error box said so) they stay the caller's. The
// engine's result otherwise.
uint16_t InsertImportedBitmap(HGLOBAL header, HGLOBAL bits, Coord left, Coord top, Coord width, Coord height);

// Both values rounded half away from zero and clamped into one point, x first.
void RoundPointPair(double x, double y, Coord* point);
