// Text layout: character metrics from the font engine, measuring lines,
// breaking them at spaces to fit a frame, placing each character on its
// baseline with the run's spacing and alignment, and keeping a block's
// frame, origin and bottom in step with its text. Everything works on the
// unrotated block; RecalcTextBlock turns a rotated one upright first.
#pragma once

#include <cstdint>
#include <vector>

#include "base/coord.h"

struct TextEditState;

// The lowest coordinate a baseline or character may take.
constexpr int32_t kLowestTextCoord = -23040;
// The distance kept from the page's far edges.
constexpr int32_t kTextFarEdgeMargin = 4608;

// What GetCharacterMetrics gives for one character between two neighbours.
struct CharMetrics {
  int16_t kerningPrevious;  // against the previous character
  int16_t widthPrevious;    // advance of the previous character
  int16_t spacing;          // letter or word spacing before the character
  int16_t advance;
  int16_t kerningNext;      // of the character against the next
  int16_t spacingNext;      // spacing before the next character
};
// previous, next and their runs may be null. Returns the font engine's
// failure unchanged (and sets nothing), else 0.
uint16_t GetCharacterMetrics(const uint16_t* previous, const uint16_t* previousRun, const uint16_t* run,
                             const uint16_t* line, const uint16_t* character, const uint16_t* next,
                             const uint16_t* nextRun, CharMetrics* out);

// GetCharacterMetrics of every character of the line atom in order, with
// its status, all from the characters as they are stored now (nothing is
// stored). The characters of one TrueType run between its first and last
// go to the font engine in a few requests instead of one each.
struct MeasuredCharacter {
  uint16_t* character = nullptr;
  uint16_t status = 0;
  CharMetrics metrics{};
};
void MeasureLineCharacters(uint16_t* line, std::vector<MeasuredCharacter>* out);

// How a line ended.
enum LineBreakKind : int16_t { kBreakBlockEnd = 1, kBreakWrapped = 2, kBreakReturn = 3 };

// A line's measure.
struct LineMeasure {
  int32_t width = 0;        // natural width, trailing spaces left out
  int16_t gaps = 0;         // space runs followed by a further character
  int16_t characters = 0;
  int paragraphEnd = 0;
  int16_t lineSpacing = 0;  // in: the start value; out: the largest of the runs touching the line
};
// From first to end (excluded), or with end null to the first character of
// another line key. run: the run in force at first (may be null).
void MeasureLine(uint16_t* line, uint16_t* first, uint16_t* end, const uint16_t* run, LineMeasure* measure);

// The greedy break of the line that starts at first within limit. *run is
// the run in force at first on entry and at the returned character on exit.
// Returns the first character of the next line (null at the block's end).
struct LineBreak {
  LineMeasure measure;
  LineBreakKind kind = kBreakBlockEnd;
  uint16_t* last = nullptr; // the line's last character
};
uint16_t* FindLineBreak(uint16_t* line, uint16_t* first, int32_t limit, uint16_t** run, LineBreak* out);

// The x where a line of width w starts for the alignment; reference: a
// character whose cell fixes centred and right-aligned lines, or null.
Coord LineStartX(const uint16_t* line, uint8_t alignment, int32_t width, const uint16_t* reference);

// Places the line from first to end (or to the first character of another
// line key) on the baseline; returns the character where it stopped.
struct LinePlacement {
  int32_t baseline;
  int32_t naturalWidth;
  int16_t gaps;
  int32_t available;
  int16_t characters;
  int lastLine;
};
uint16_t* PlaceLine(uint16_t* line, uint16_t* first, const uint16_t* run, uint16_t* end, const LinePlacement& p);
// PlaceLine after measuring the line when its run is not left-aligned.
uint16_t* LayOutLine(uint16_t* line, uint16_t* first, const uint16_t* run, uint16_t* end, LinePlacement p);

// Re-wraps from a line's first character. Returns 0, or 1 when a line would
// fall below the drawing (and on a refused frame growth with an editor).
struct RewrapRequest {
  int32_t limit;
  int32_t baseline;         // in: the first line's (see firstLineDone); out: the last line's
  int wholeBlock;           // go on past a CR
  int firstLineDone;        // lower the first line's baseline too
  TextEditState* editor;    // grows the frame to the bottom; may be null
  int32_t bottom;           // out: the last baseline less half its largest size
};
int RewrapFrom(uint16_t* line, uint16_t* first, uint16_t* run, RewrapRequest* request);

// Point text: lays out every paragraph on its own line; returns how far the
// widest line exceeds the frame (the frame grows by it with grow set). A
// line whose baseline would fall below kLowestTextCoord stops the layout
// there and sets *tooLow when given (the block is then partly laid out).
int32_t LayOutPointText(uint16_t* line, uint16_t* first, uint16_t* run, int32_t baseline, int grow,
                        int* tooLow = nullptr);
int32_t PointTextWidthLimit(const uint16_t* line, uint8_t alignment);
// Widens the frame by amount: centred text by half on each side,
// right-aligned text to the left, other text to the right.
void WidenFrame(uint16_t* line, uint8_t alignment, int32_t amount);

// Imported text: metrics for every character, then the frame fitted.
void MeasureTextBlockWidth(int16_t view, uint16_t* line);
// Frame, origin and bottom of the block from its laid-out characters.
void RecalcTextBlock(uint16_t* object, uint16_t* line);
Coord RecalcBlockBottom(uint16_t* line, int shrink, int ink);
int32_t WidestLine(uint16_t* line);
Coord LeftmostLineStart(uint16_t* line);
Coord LowestInkOfLastLine(uint16_t* line);
// Moves the characters from first to the end so that first's line lies one
// line spacing below *baseline; 1 when one would fall below the drawing.
int MoveLinesDown(uint16_t* line, uint16_t* first, int32_t* baseline, int16_t startSpacing);
