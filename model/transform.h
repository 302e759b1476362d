// The geometric transforms of the editing engine: move, scale, rotate, skew
// (with a tapering variant), mirror at a handle of a box and reflection in an
// axis.
//
// One point transform is current at a time. The engine sets it up with its
// parameters from a request (or Undo and Redo from a ring entry) and then
// runs TransformObject over every object taking part. A point transform
// rewrites the x and the y word of one point in place; every real result
// becomes a coordinate through RoundToShort (halves away from zero, clamped
// to -32767..32767). Only move adds with 16-bit wrap-around, which is why the
// engine refuses a move whose points (control points included) would leave
// the pasteboard before anything is moved.
//
// Objects are transformed in place: their lengths never change. A path
// container holding a bitmap follows only move, scale and the handle mirror;
// a text line follows move, scale, rotate and the axis reflection with its
// own rules for runs and characters.
#pragma once

#include <cstdint>

#include "base/coord.h"

// x pointer, y pointer: two words of an atom, read and written through the
// atom accessors.
using PointTransform = void (*)(uint16_t* x, uint16_t* y);

// The transform kinds are the engine's kind codes.
enum TransformKind : int16_t {
  TK_NONE = 0,
  TK_SCALE = 7,
  TK_SKEW = 8,
  TK_ROTATE = 9,
  TK_MOVE = 10,
  TK_MIRROR = 14,
  TK_REFLECT = 18,
};

// The parameters of the current transform; one set per program.
struct TransformParams {
  int16_t kind;             // TransformKind
  PointTransform point;     // the current point transform
  Coord dx, dy;             // move
  Coord cx, cy;             // centre of scale, rotate and reflection
  double sx, sy;            // scale
  uint16_t widthFlag;       // scale: line widths are scaled by sx too
  double sine, cosine;      // rotate; reflection: the second rotation
  int16_t angle;            // rotate: tenths of a degree
  Box skewBox;              // skew, in Box order
  uint16_t skewMode;        // 0 to 11
  Coord skewAmount;
  uint16_t taper;           // 1 for modes 8 to 11
  Box mirrorBox;
  uint16_t mirrorHandle;    // 0 to 7
  double cosine1, sine1;    // reflection: the first rotation
};
extern TransformParams CurrentTransform;

// ---- Setting up the current transform ----------------------------------------

void SetupMove(Coord dx, Coord dy);
// False, and nothing set up, for a factor of 0 (or one that is not a
// number): such a scale would flatten the objects beyond any undo.
bool SetupScale(Coord cx, Coord cy, double sx, double sy, uint16_t widthFlag = 0);
// angleDegrees is turned into tenths of a degree.
void SetupRotate(Coord cx, Coord cy, double sine, double cosine, double angleDegrees);
void SetupRotateTenths(Coord cx, Coord cy, double sine, double cosine, int16_t tenths);
void SetupSkew(const Box& box, uint16_t mode, Coord amount);
void SetupMirror(const Box& box, uint16_t handle);
void SetupReflect(Coord cx, Coord cy, double cosine1, double sine1, double cosine, double sine);

// The box and handle that undo a handle mirror: reflecting about the same
// lines again with handle (m + 4) mod 8.
void MirrorUndoBox(const Box& box, uint16_t handle, Box* out, uint16_t* outHandle);

// ---- Point transforms (use the current parameters) ------------------------------

void TranslatePoint(uint16_t* x, uint16_t* y);
void ScaleAboutCentre(uint16_t* x, uint16_t* y);
void RotateAboutCentre(uint16_t* x, uint16_t* y);
void SkewPointInBox(uint16_t* x, uint16_t* y);
void ReflectAtHandle(uint16_t* x, uint16_t* y);
void ReflectInAxis(uint16_t* x, uint16_t* y);

// Applies the current point transform to a point held in two Coords.
void TransformCoords(Coord* x, Coord* y);

// ---- Helpers of the taper rule ------------------------------------------------

// |p0 (x2, y2)| / |p0 p1|; 1.0 when p0 and p1 lie closer than 10 units.
double DistanceRatio(const Coord p0[2], const Coord p1[2], Coord x2, Coord y2);
// point = centre + (point - centre) * factor, each coordinate rounded.
void ScalePointAbout(Coord cx, Coord cy, double factor, Coord point[2]);
// The taper amount at (x, y) for skew modes 8 to 11: from -amount at one
// side of the skew box to +amount at the other.
Coord TaperAmount(Coord x, Coord y, Coord amount);

// ---- Objects ----------------------------------------------------------------------

// Transforms one path or text INST or link frame with the current transform
// (kind is the current kind) and grows beforeBox by the old extent and
// afterBox by the new extent of every container it changes. widthFlag 1
// scales line widths by sx as well.
void TransformObject(int16_t kind, uint16_t* object, Box* beforeBox, Box* afterBox, uint16_t widthFlag);
// Transforms one container (subpath, envelope or text line) and its
// children with T.
void TransformAtoms(uint16_t* container, PointTransform t);
// Scales the line widths of a container by factor, each within 1 to 160.
void ScaleLineWidths(uint16_t* container, double factor);
// Applies the current transform to the corners (xmin, ymin) and (xmax, ymax)
// of a link frame's box and puts the box in order again.
void TransformBoxCorners(uint16_t* frame);

// A container's box widened by half its line width (nine times that with a
// line end), or a text line's box with its corner points, joined to box.
void UnionSubpathBox(const uint16_t* container, Box* box);
void UnionTextLineBox(const uint16_t* line, Box* box);

// True when scaling the object by (sx, sy) would cap the factors of one of
// its bitmaps: the bitmap's size cannot then be restored by scaling back.
bool ScaleCapsBitmap(const uint16_t* object, double sx, double sy);

// ---- Undo and redo ----------------------------------------------------------------

// Sets up the step's transform from its ring entry (19 words: the code,
// then the parameters): the inverse for Undo, the stored one for Redo.
// Returns the kind, or TK_NONE when the entry holds no transform.
int16_t SetupTransformFromEntry(const uint16_t* entry, bool inverse);
// Writes the current transform's parameters into a ring entry (words 1 to 18).
void RecordTransformInEntry(uint16_t* entry);
// Applies the transform set up from a ring entry to one live record, as Undo
// and Redo do: paths for every kind, text for move and rotate, link frames
// for move and scale.
void TransformForUndo(int16_t kind, uint16_t* record, uint16_t widthFlag, Box* beforeBox, Box* afterBox);
// Ring entry word 12 of a scale step: the step kept old versions of its
// objects instead of scaling them in place (a bitmap's factor was capped).
constexpr int kEntryKeptVersions = 12;
