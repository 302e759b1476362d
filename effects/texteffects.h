// The text effects of the Text menu: a block of text turned into path
// objects, one per visible character, either unchanged in shape (Convert
// to paths) or bent to follow one or two guide paths. The guide paths stay
// in the drawing, deselected.
//
// The guide paths are read as flattened point lists: every start and
// line-to point, and each curve-to flattened. A track describes one list
// and the range of it that the walks may use.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// The effect kinds.
enum TextEffectKind : int16_t {
  kTextToPaths = 103,         // every selected text and path made permanent
  kTextShapeToPath = 104,     // glyph points moved by the path's height at their x
  kTextBetweenPaths = 105,    // glyph heights scaled into the gap between two paths
  kTextFitAbovePath = 106,    // characters standing on the path, turned with it
  kTextFitBelowPath = 107,    // the same, hanging below it
};

// Runs the effect on the selection; withUndo 1 makes the whole change one
// undo step. Refusals are shown under "Text effects" and change nothing. A
// placement that fails part-way leaves the drawing as it was before the
// command: the text in place, no characters, no undo step of its own.
void ApplyTextEffect(int16_t kind, int16_t withUndo);

// ---- The guide paths -------------------------------------------------------------------

struct PathTrack {
  HGLOBAL points;   // the flattened list, CoordPoint each
  Box box;          // of the path
  int32_t count;    // points in the list
  int16_t mode;     // which crossing PathHeightAt keeps: 0 the topmost, 1 the lowest
  int32_t first;    // the range of points the walks may use
  int32_t last;
  bool closed;      // the range is a closed subpath: the arc-length walk wraps
};

// The points of the flattened list of a path object; -1 when the path
// holds a bitmap.
int32_t CountPathPoints(const uint16_t* path);
// Writes the flattened list (CountPathPoints points): one point per start
// and line-to; a curve-to flattened at its level + 4 (at most 7), its start
// point included and its last point the exact end point.
void FlattenPathPoints(const uint16_t* path, CoordPoint* list);
// The range of the first subpath: from 0, closed when the first start is a
// move-to, up to the point before the second start (the whole list when
// there is one subpath or the first is open).
void FirstSubpathRange(const uint16_t* path, PathTrack* track);

// The crossing of the vertical line at x with the track's segments: the
// topmost (mode 0) or lowest (mode 1), the first found on a tie. With none,
// segment is -1 and y the larger (mode 0) or smaller (mode 1) of the
// range's first and last point's y.
struct PathCrossing {
  CoordPoint point;
  int32_t segment;
};
PathCrossing PathHeightAt(const PathTrack& track, const CoordPoint* list, Coord x);

// The point at arc length |offset| from the reference point on segment
// start, forwards or (offset < 0) backwards, and the direction there (the
// angle of the segment drawn back from its end to its start). A closed
// range wraps; an open one stops at its ends, giving the end point and the
// angle unchanged. A closed range with no length stops after one turn at
// the last point reached.
void PointAlongPath(int32_t offset, int32_t start, CoordPoint reference, const PathTrack& track,
                    const CoordPoint* list, CoordPoint* point, double* angle);

// Reverses the list in place; the range follows its points.
void ReversePathTrack(PathTrack* track, CoordPoint* list);

// The placement of one character's glyph points (the kind's transform).
struct GlyphPlacement {
  int16_t kind;
  Coord dx, dy;
  int16_t height;            // of the text's extent
  const PathTrack* tracks[2];
  const CoordPoint* lists[2];
  CoordPoint q;              // kinds 106, 107: the point on the path
  double angle;              // and the angle there
};
// Moves the points of a glyph's start, line-to and curve-to atoms (each of
// a curve's three points on its own, in stored order) by the kind's rule.
// swapped carries the exchange of the two paths (kind 105) through one
// character.
void TransformGlyphPoints(const GlyphPlacement& placement, uint16_t* atom, bool* swapped);
