// Text objects: an INSTTEXT record whose line atom (type 10) holds one
// block of text: line-style and fill atoms that colour what follows them,
// runs (type 33) that set font and spacing, and one atom (type 34) per
// character with its position and advance. The visual lines of a block are
// runs of characters with the same line key (y minus the baseline shift).
//
// The walkers below never read past a line atom's end: a child shorter
// than 2 words or running past its container ends the walk, and a run or
// character atom too short for its fields is passed over as a foreign atom.
// Text objects come from drawing files, so nothing here trusts them.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/atoms.h"

struct FontRequest;
struct TextEditState;

// ---- Stored layout --------------------------------------------------------------
// Flags of the line atom and of characters.
enum TextFlagBits : uint8_t {
  kCharCaretMark = 0x02,    // the character the caret follows, while the block is handed over
  kLineOpenMark = 0x08,     // the line atom is open in the editor
  kLineSelectionMark = 0x10,// some characters are selected in the editor
  kCharSelected = 0x20,
  kCharAnchorMark = 0x40,   // the other end of the selection, while handed over
  kCharRedrawMark = 0x80,   // kept out of a partial redraw; also set when built
};

// Frame corners of the line atom (word indexes): P1 (left, top), P2 (right,
// top), P3 (left, bottom), P4 (right, bottom).
constexpr int kP1X = 6, kP1Y = 7, kP2X = 8, kP2Y = 9, kP3X = 10, kP3Y = 11, kP4X = 12, kP4Y = 13;

// Run alignments (byte 22).
enum TextAlignment : uint8_t { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2, kAlignJustify = 3 };

// Character codes with a meaning of their own.
constexpr uint8_t kCharLineFeed = 10, kCharReturn = 13, kCharSpace = 32;
// The type byte of a child marked for removal by PurgeDeletedAtoms.
constexpr uint8_t kDeletedChildType = 255;

// Limits of a growing object (words); see the Insert operations.
constexpr uint16_t kTypingLimitWords = 16156;
constexpr uint16_t kCharInsertReserve = 28;
constexpr uint16_t kRunInsertReserve = 32;
constexpr uint16_t kLineStyleInsertReserve = 20;

// GetCommonLineAngle's answers besides an angle.
constexpr int16_t kNoLineAngle = 0x7FFE;
constexpr int16_t kMixedLineAngles = 0x7FFF;

// ---- Atom fields -------------------------------------------------------------------
// Inline: the layout asks these of every atom it walks.
inline bool IsTextChar(const uint16_t* a) { return AtomTypeByte(a) == AT_TEXT_CHAR && AtomLength(a) >= kTextCharWords; }
inline bool IsTextRun(const uint16_t* a) { return AtomTypeByte(a) == AT_TEXT_RUN && AtomLength(a) >= kTextRunWords; }
inline uint8_t CharCode(const uint16_t* c) { return AtomByte(c, kCharCode * 2); }
// y minus the baseline shift: the key that tells the lines of a block apart.
inline Coord LineKey(const uint16_t* c) { return Coord(AtomShort(c, kCharY) - AtomShort(c, kCharShift)); }
inline uint16_t* LineAtomEnd(uint16_t* line) { return line + AtomLength(line); }
// Whether an atom at least two words long starts at atom and ends by end.
inline bool AtomFitsIn(const uint16_t* atom, const uint16_t* end) {
  return end - atom >= 2 && AtomLength(atom) >= 2 && AtomLength(atom) <= end - atom;
}
// The child after atom inside the line atom (the first child for null);
// null at the end or at a child that does not fit its container.
inline uint16_t* NextChild(uint16_t* line, uint16_t* atom) {
  uint16_t* end = LineAtomEnd(line);
  uint16_t* next = atom ? atom + AtomLength(atom) : line + kTextLineHeaderWords;
  return next < end && AtomFitsIn(next, end) ? next : nullptr;
}

// ---- Walkers -------------------------------------------------------------------------
// The first line atom behind the header that lies inside the object; null when none.
uint16_t* FirstTextLineAtom(uint16_t* object);
// The first character after the given one (after the header for null); every
// run passed on the way is written to *run when run is given.
uint16_t* NextCharacter(uint16_t* line, uint16_t* character, uint16_t** run);
// The first character of the first line atom, or that line atom's end (null
// when the object has no line atom).
void FirstCharacterOfBlock(uint16_t* object, uint16_t** out);
// The last run from `from` (included) up to `to` (excluded); run when none.
uint16_t* LastRunBefore(uint16_t* line, uint16_t* from, uint16_t* to, uint16_t* run);
// The last run at or before atom; null when none.
uint16_t* FindRunBefore(uint16_t* line, uint16_t* atom);
// Characters flagged selected; the count restarts at every line atom.
uint16_t CountSelectedCharacters(uint16_t* object);
void FindFirstSelectedCharacter(uint16_t* object, uint16_t** out);
void FindLastSelectedCharacter(uint16_t* object, uint16_t** out);
// previous: the last character before address; next: the character that
// follows the first character at or after address.
void FindNeighbourCharacters(uint16_t* object, const uint16_t* address, uint16_t** previous, uint16_t** next);
// Sets (set 1) or clears the mask on every character of the first line atom.
void MarkBlockCharacters(uint16_t* object, uint8_t mask, int set);
int16_t GetCommonLineAngle(uint16_t* object);
// 1 when every character shares the first one's line key; *last gets the
// last character of the first line (null without characters).
int IsSingleLineBlock(uint16_t* line, uint16_t** last);
// The first character after the given one with another line key, and the
// last run passed before it (left as it is when none).
void NextLineStart(uint16_t* line, uint16_t* character, uint16_t** out, uint16_t** run);
// The largest line spacing of the runs between two atoms, at least start.
int16_t MaxLineSpacingFrom(uint16_t* line, uint16_t* from, uint16_t* to, int16_t start);
// The largest run size from the first character to end (or, with sameLine,
// to the end of its line), at least start.
int16_t MaxRunSizeOfLine(uint16_t* line, uint16_t* first, uint16_t* end, int16_t start, int sameLine);

// The run's font, size and width in a font request.
void SetFontRequestFromRun(FontRequest* request, const uint16_t* run);
// A request holding only the run's font, size and width, the rest zero;
// made in place, for the measuring that asks it for every character.
FontRequest FontRequestOfRun(const uint16_t* run);
// Widens box by every outline point of the character's glyph in the
// request's font, placed at the character; false when the engine refuses it.
bool MergeGlyphBox(FontRequest* request, const uint16_t* character, Box* box);

// ---- Object operations -----------------------------------------------------------------
// Boxes of unrotated lines from their character cells; returns the characters.
uint16_t RecalcTextCellBounds(uint16_t* object);
// Boxes of every line from the glyph outlines; returns the characters.
uint16_t RecalcTextInkBounds(uint16_t* object);
// Rotates frame corners, origins and characters counter-clockwise about the
// centre by degrees, then recomputes the ink boxes.
void RotateTextObject(uint16_t* object, Coord cx, Coord cy, double degrees);
// Fills the glyph-outline cache with every character; 1 when a request failed.
uint16_t CacheTextOutlines(uint16_t* object);
// Removes the children marked kDeletedChildType from subpaths and line atoms.
void PurgeDeletedAtoms(uint16_t* object);
// Removes fills and line styles that no character follows.
void RemoveUnusedStyleAtoms(uint16_t* object);

// The values of a run to insert.
struct TextRunValues {
  int16_t size;
  uint32_t fontId;
  uint16_t weight;
  uint16_t style;          // the catalogue's italic bit
  int16_t letterSpacing;
  int16_t wordSpacing;
  int16_t lineSpacing;
  uint8_t alignment;
  double widthFactor;      // scaled size = size × factor, rounded
  int16_t styleAddition;   // capitalization × 2
  uint8_t justifyLast;
};
// Each inserts at position (a child boundary of a container) and grows the
// container and the object; a refusal by the size limit shows its message
// and changes nothing. *done is 1 when the atom went in.
uint16_t InsertLineStyleAtom(uint16_t* object, uint16_t* position, uint16_t* done);
void InsertRunAtom(uint16_t* object, uint16_t* position, uint16_t* done, const TextRunValues& values);
void InsertCharAtom(uint16_t* object, uint16_t* line, uint16_t* position, uint16_t* done, uint16_t code);
// The run values of a stored run.
TextRunValues RunValuesOf(const uint16_t* run);

// Runs the text layout's RecalcTextBlock over every text object of the
// visible, unlocked layers.
void RecalcAllTextBlocks();
