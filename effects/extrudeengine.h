// The extrusion of the selected paths and text: for each object a back copy
// (moved along the extrusion direction, or shrunk toward a vanishing point),
// the side faces that join its outline to the back copy, and a front copy on
// top. The whole run is one edit by callback of the editing engine (Modify
// kind 11), so one Undo takes it back; the engine inserts what the callback
// leaves in the atom buffer in front of each object and keeps the object as
// the undo version.
//
// ExtrudeCallback is a state machine over ExtrudeWork. States 3 to 18 are
// four chains for paths and 19 to 30 four for text, one per projection and
// shading, so that one number says what the object is and how it goes:
//
//   chain | perspective | perspective shaded | parallel | parallel shaded
//   path  | 3 4 5 6     | 7 8 9 10           | 11 12 13 14 | 15 16 17 18
//   text  | 19 20 21    | 22 23 24           | 25 26 27    | 28 29 30
//
// 0 runs once, 1 (back copy) and 2 (routing) start every object, 31 ends
// it with the front copy. A text is extruded character by character from
// the glyph outlines; its back and front copies stay text.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "model/textservices.h"

struct ModifyRequest;

// What the callers fill: the Extrude dialog from its settings, the quick
// effects with fixed ones. Fields a projection does not use may hold anything.
struct ExtrudeRequest {
  uint8_t projection;       // kExtrudeParallel or kExtrudePerspective
  double backScale;         // perspective: scale of the back copy about the vanishing point
  Coord vanishX, vanishY;   // perspective: the vanishing point
  double perspectiveDepth;  // perspective: carried for the callers, not read here
  double angle;             // parallel: direction of the extrusion, degrees
  double parallelDepth;     // parallel: length of the extrusion, drawing units
  uint16_t shaded;          // 1: each curve piece its own face, shaded
  uint16_t removeHidden;    // 1: no back copy and no faces that look away
  double lightAngle;        // degrees
};
constexpr uint8_t kExtrudePerspective = 0;
constexpr uint8_t kExtrudeParallel = 1;

// ---- The work block ------------------------------------------------------------------

constexpr int kMaxExtrudeFaces = 550;
constexpr int kMaxFaceEdges = 5;
constexpr int kMaxSilhouetteCandidates = 20;

enum ExtrudeFaceKind : uint16_t { kStraightFace = 1, kCurvedFace = 2 };

// A straight face uses start and end (its front edge); a curved one each
// edge as a copy of one curve with its start point.
struct ExtrudeEdge {
  uint16_t kind;  // 1 in a straight face, 2 in a curved one
  CoordPoint start, control1, control2, end;
};
struct ExtrudeFace {
  uint16_t kind;
  uint16_t edgeCount;  // curved faces, at most kMaxFaceEdges
  ExtrudeEdge edges[kMaxFaceEdges];
};

// A point where a curve's direction comes near the extrusion direction.
struct SilhouetteCandidate {
  CoordPoint point;
  uint16_t difference;
  uint16_t sample;
};

// The colours the face builder captures from the object for the faces.
struct CapturedFill {
  uint16_t kind;
  uint8_t display[4];
  uint8_t value[6];
};
struct CapturedLine {
  uint16_t kind;
  uint8_t display[4];
  uint8_t value[6];
  uint16_t width;
};

// Zero-filled for every ExtrudeSelection call, shared by all its objects.
struct ExtrudeWork {
  uint16_t state;
  ExtrudeFace faces[kMaxExtrudeFaces];
  uint16_t faceCount;
  uint16_t sortIndex[kMaxExtrudeFaces];
  int16_t faceGroupId;
  uint16_t outputSubState;
  uint16_t outputIndex;
  SilhouetteCandidate candidates[kMaxSilhouetteCandidates];
  CapturedFill fill;
  CapturedLine line;
  double cosAngle, sinAngle;
  Coord dx, dy;
  uint16_t extrusionAngle;  // turn units, 65536 a full turn
  uint16_t lightAngle;
  // The text walk: the font engine's outline block, the walk's place.
  uint16_t* outlineBuffer;
  const uint16_t* walkChild;
  const uint16_t* walkLine;
  int32_t textCharTotal, charsDone, objectsTotal, objectsDone;
  ExtrudeRequest request;
  uint16_t abort;
  uint16_t fillCaptured;
  // What the text walk holds for one text object: its copy and the outline
  // block (both locked while it runs), the font request of the current run
  // and the line's last fill and line style seen.
  HGLOBAL textCopy;
  HGLOBAL outlineBlock;
  FontRequest font;
  uint16_t haveRun;
  const uint16_t* lineFill;
  uint16_t lineFillWords;
  const uint16_t* lineStyle;
};

// The engine's own failures, cleared at the start of every call.
enum ExtrudeCode : uint16_t {
  kExtrudeLockFailed = 5601,
  kExtrudeNoBlock = 5602,
  kExtrudeModifyEnd = 5603,       // not given: the engine's 1 is the end of a whole walk
  kExtrudeModify4000 = 5604,      // Modify returned 0x4000
  kExtrudeModify8000 = 5605,      // 5605 + (status - 0x8000) up to 0x8007
  kExtrudeModifyOther = 5613,     // any other nonzero status
  kExtrudeNotPathOrText = 5614,
};
extern uint16_t ExtrudeEngineError;

// The callback's states: the fixed ones and the first of each chain.
enum ExtrudeState : uint16_t {
  kExtrudeSetUp = 0,
  kExtrudeBackCopy = 1,
  kExtrudeRoute = 2,
  kPathChainFirst = 3,   // + 4 × (2 × parallel + shaded)
  kTextChainFirst = 19,  // + 3 × (2 × parallel + shaded)
  kExtrudeObjectDone = 31,
};
// The progress level of the face work: 3 for a character (the text chains
// begin at 19 and their character states at 20), else 2.
inline int16_t FaceProgressLevel(uint16_t state) { return state >= 20 ? 3 : 2; }

// ---- Entry ---------------------------------------------------------------------------

// Extrudes the selection; 0 on success, else an ExtrudeCode. Refuses, with
// a message each and the result 0, a selection that holds bitmaps, warped
// objects or objects with perspective. No message is shown for a code.
uint16_t ExtrudeSelection(uint16_t ignored, const ExtrudeRequest* request);

// The Modify kind-11 callback over the work block of the running call.
uint16_t ExtrudeCallback(const uint16_t* object, ModifyRequest* request);

// ---- The steps (exposed for the tests) -------------------------------------------------

// Copies the object behind the atom buffer's count word (count = length + 1)
// with its old-version bit and selected bit cleared; the copy, or null (count
// 0) when the object is not whole.
uint16_t* CopyObjectToAtomBuffer(const uint16_t* object, uint16_t* buffer);
// Turns the copy into the back copy (or drops it with removeHidden); the
// next state.
uint16_t MakeBackCopy(ExtrudeWork& work, uint16_t* copy, uint16_t* buffer);
// The chain that extrudes the object; kExtrudeObjectDone for anything else.
uint16_t RouteExtrudeObject(const ExtrudeWork& work, const uint16_t* object);
// Scales every coordinate of a path or text object about the centre, and
// the sizes and spacings of its text runs.
void ScaleObjectAbout(uint16_t* object, Coord cx, Coord cy, double factor);

// The text walk. CopyTextObject keeps a copy of the text in a block of its
// own; BeginTextExtrude points the walk at its first line and counts its
// characters; NextGlyphOutline writes the next visible character's outline
// as a path object into block (blockWords words) and answers 1, or 0 at the
// end of the text, at a glyph the font engine refuses and at one too large
// for the block. EndTextExtrude frees what the walk holds.
bool CopyTextObject(ExtrudeWork& work, const uint16_t* object);
bool BeginTextExtrude(ExtrudeWork& work);
int16_t NextGlyphOutline(ExtrudeWork& work, uint16_t* block, uint16_t blockWords);
void EndTextExtrude(ExtrudeWork& work);
// The character atoms of a text that are not blanks (32).
int32_t CountTextChars(const uint16_t* text);
// Copies words and answers how many; 0 when they would pass limit.
uint16_t CopyAtomWords(uint16_t* to, const uint16_t* from, uint16_t words, uint32_t at, uint32_t limit);
// Appends the atoms of a glyph outline moved by (dx, dy) with the built flag
// set; false when they would pass limit words (*at unchanged).
bool AppendGlyphAtoms(uint16_t* object, uint32_t* at, uint32_t limit, const uint16_t* glyph, Coord dx, Coord dy);
