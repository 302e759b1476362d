// The pattern tile: the small drawing a pattern fill repeats. It lives in
// the tile buffer (CurrentPatternFill, model/currentattributes.h) as one
// pattern fill atom:
//
//   word 0..1  kind 8, type 20, the length in words (the header, the
//              objects, the end-of-list atom and one spare word of 0)
//   word 2..5  the Box of the tile's objects
//   word 6..8  horizontal offset, vertical offset, alignment (0 with the
//              path, 1 with the page)
//   word 9..   the tile's path objects, then the end-of-list atom
//
// Nothing goes into the buffer unless the whole atom fits its 10244 bytes.
// The Pattern Fill dialog rescales the tile from a working copy of the
// buffer, so that Cancel can put the tile back word for word.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "model/currentattributes.h"

// The tile's objects fill the buffer but for the header, the end-of-list
// atom and the spare word.
constexpr uint16_t kTileTrailerWords = 3;
constexpr uint16_t kTileObjectWords = kPatternTileWords - kPatternHeaderWords - kTileTrailerWords;

// The current pattern settings, copied into the tile's header whenever the
// tile is made or its settings change.
struct PatternSettings {
  int16_t offsetX;
  int16_t offsetY;
  int16_t alignment;
};
extern PatternSettings CurrentPatternSettings;

// Results of taking the selection into the tile.
enum TileCopyResult : uint16_t {
  TC_DONE = 0,
  TC_NOTHING = 1,       // no selected path object could be taken
  TC_REFUSED = 2,       // a message was shown; the tile is the default one
  TC_STORE_ERROR = 3,   // the layer walk failed (reported)
};

// Builds the default tile: six slanted black lines of one point across a
// one-inch square. The current attributes are left as they were.
void BuildDefaultTile();

// Copies the selected path objects of layers 1 to 250 (hidden and locked
// layers left out), or of the pattern window's list when viewSlot is the
// pattern window's, into the tile. A selected text object refuses the copy
// ("Object type is not valid for use in a pattern fill."), and so do
// objects too many for the buffer ("The selected pattern is too complex.");
// the tile then becomes the default one. When the first selected path
// object is filled with a pattern, that pattern's objects are taken instead
// of any object. Objects with a pattern, gradient or radial fill are left
// out otherwise. The tile is replaced only when the copy succeeds.
uint16_t CopySelectionToTile(int16_t viewSlot);

// Adds copies of the tile's path objects to the current layer as one group
// and one undo step, moved so that the tile's centre lands on target, and
// invalidates them in every drawing view. 1 on success.
int16_t PlaceTileObjects(CoordPoint target);

// The working copy of the tile the Pattern Fill dialog rescales from.
// MakeTileWorkingCopy: 1 when there is one (made if missing; an allocation
// failure is reported and gives 0). RestoreTileFromWorkingCopy: the tile
// becomes the working copy again. FreeTileWorkingCopy: none any more.
int16_t MakeTileWorkingCopy();
void RestoreTileFromWorkingCopy();
void FreeTileWorkingCopy();
bool HasTileWorkingCopy();

// The tile becomes the working copy scaled by (scaleX, scaleY) about the
// drawing's origin; line widths follow when the factors are equal and
// scaleLineWidths is set. 1 on success, 0 for a factor that is not a
// positive number or without a working copy.
int16_t RescaleTile(double scaleX, double scaleY, bool scaleLineWidths);

// Writes the tile's offsets and alignment into its header and the current
// settings.
void SetTileSettings(const PatternSettings& settings);

// The union of the boxes of the path and text objects that follow one
// another from objects (before end), and the offset that moves its centre
// to (x, y). False when there is no such object.
bool CentreOffset(const uint16_t* objects, const uint16_t* end, Coord x, Coord y, Coord* dx, Coord* dy);

// True when a path object holds a pattern, gradient or radial fill in one
// of its subpaths.
bool HasSpecialFill(const uint16_t* object);

// Writes the source path object's subpath boxes and point coordinates, x
// times scaleX and y times scaleY, each rounded, into destination, which
// has the source's layout (a copy of it).
void ScaleTileObject(const uint16_t* source, uint16_t* destination, double scaleX, double scaleY);

// The object's pattern fill atom (fill kind 8), null when its first fill is
// of another kind or there is none.
uint16_t* FindPatternFill(uint16_t* object);
const uint16_t* FindPatternFill(const uint16_t* object);
