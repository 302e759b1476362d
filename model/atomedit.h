// Editing and inspecting single objects (INST and INSTTEXT records) wherever
// they lie: in a list block, in the atom buffer or in a caller's work block.
// Inserting and deleting child atoms keeps every enclosing length right; the
// routines never allocate, so the caller provides room behind the object (an
// object never grows past one list block of 16256 words).
//
// Every routine that is handed an object first checks that its lengths nest:
// the top-level atoms add up to the object, each container's children add up
// to the container, and every atom is long enough for the fields read from
// it. An object that fails is refused the way the routine refuses a bad
// argument (done 0, a null pointer, 0), and nothing past its length word's
// end is ever read. Routines handed a position instead of an object take the
// end of the words they may read as well.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/atoms.h"

struct ColorRecord;
struct ModifyRequest;

// ---- Shape checks ----------------------------------------------------------------
// True when the object is a path or text object whose lengths nest.
bool ObjectIsWellFormed(const uint16_t* object);
// True when the object's top-level atoms nest, each container at least as
// long as its header: enough for readers of the stored boxes and flags
// (WellFormedObjectBounds, WellFormedRefersToBitmap) and no deeper.
bool TopLevelIsWellFormed(const uint16_t* object);
// True when a container (subpath, envelope or text line) holds children whose
// lengths add up to its own, each long enough for its fields.
bool ContainerIsWellFormed(const uint16_t* container);
// Words of the container's header: 17 for a text line, 7 for a subpath and
// the envelopes, 0 for an atom that holds no children.
constexpr int ContainerHeaderWords(uint8_t type) {
  switch (type) {
    case AT_SUBPATH:
    case AT_WARP:
    case AT_PERSPECTIVE:
    case AT_TEXT_PERSPECTIVE:
      return kSubpathHeaderWords;
    case AT_TEXT_LINE:
      return kTextLineHeaderWords;
  }
  return 0;
}
// The fewest words an atom inside an object may have for its type and kind:
// the fields the drawing model reads from it.
inline int AtomMinimumWords(const uint16_t* a) {
  const uint8_t type = AtomTypeByte(a);
  if (int header = ContainerHeaderWords(type)) return header;
  switch (type) {
    case AT_START_POINT:
    case AT_MOVE_TO:
    case AT_LINE_TO:
      return kPointWords;
    case AT_CURVE_TO:
      return kCurveWords;
    case AT_FILL:
      switch (AtomFlagByte(a)) {
        case FK_NONE:
        case FK_COLOR:
        case FK_NAMED_259:
        case FK_NAMED_258:
          return kSolidFillWords;
        case FK_PATTERN:
          return kPatternHeaderWords;
        case FK_GRADIENT:
          return kGradientWords;
        case FK_RADIAL:
          return kRadialWords;
        case FK_TEXTURE:
          return kTextureWords;
      }
      return 2;
    case AT_LINE_STYLE:
      return kLineStyleWords;
    case AT_BITMAP:
      return kBitmapWords;
    case AT_TEXT_RUN:
      return kTextRunWords;
    case AT_TEXT_CHAR:
      return kTextCharWords;
    case AT_WARP_MESH:
      return kMeshWords;
  }
  return 2;
}

// ---- Inserting and deleting atoms -------------------------------------------------
// Inserts atom at point, a child boundary of one of the object's containers
// (the container's end included: the atom is then its last child). Returns
// the inserted length, or 0; *done is 1 when the atom went in. The atom must
// not lie inside the object, whose words move under it.
uint16_t InsertAtom(uint16_t* object, uint16_t* point, const uint16_t* atom, uint16_t* done);
// Removes atom, a child of one of the object's containers. Returns the removed
// length, or 0.
uint16_t DeleteAtom(uint16_t* object, uint16_t* atom, uint16_t* done);
// Inserts atom at point, the start of one of the object's top-level atoms.
// Returns the atom's length; *done tells whether it was inserted.
uint16_t InsertTopAtom(uint16_t* object, uint16_t* point, const uint16_t* atom, uint16_t* done);
// Removes one of the object's top-level atoms. Returns the removed length, or 0.
uint16_t DeleteTopAtom(uint16_t* object, uint16_t* atom, uint16_t* done);

// ---- Finding style and fill atoms ---------------------------------------------------
// From position, the first subpath or text line at or after it (an envelope
// in front of it is passed over), then its first LineStyleAtom or ATOMFILL;
// null when the container holds none. Nothing at or past end is read.
const uint16_t* FindLineStyleAtom(const uint16_t* position, const uint16_t* end);
const uint16_t* FindFillAtom(const uint16_t* position, const uint16_t* end);
uint16_t* FindLineStyleAtom(uint16_t* position, const uint16_t* end);
uint16_t* FindFillAtom(uint16_t* position, const uint16_t* end);

// ---- Current attributes from atoms ----------------------------------------------------
// Makes the style atom's values the current line attributes and brings the
// line-style menu command and the readout up to date.
void SetLineAttributesFromAtom(const uint16_t* style);
// Makes the fill that starts at atom (a fill atom and the colour atoms behind
// it, all before end) the current fill; null: nothing.
void SetFillAttributesFromAtom(const uint16_t* atom, const uint16_t* end);

// ---- Replacing fills -------------------------------------------------------------------
// Inserts the current fill's atoms at point; 1 on success.
uint16_t InstInsertAtomFill(uint16_t* object, uint16_t* point);
// Inserts up to four current colour atoms (start, end, third, fourth) one
// behind the other after the parameter atom; 1 when all went in.
uint16_t InstInsertFillColours(uint16_t* object, uint16_t* parameterAtom, uint16_t count);
// Deletes the parameter atom and up to count colour atoms behind it; the done flag.
uint16_t InstDeleteFillAtoms(uint16_t* object, uint16_t* parameterAtom, uint16_t count);
// Replaces the fill that starts at fillAtom by the current fill; 1 on success.
uint16_t InstReplaceAtomFill(uint16_t* object, uint16_t* fillAtom);
// 1 when the fill that starts at atom (colour atoms behind it before end)
// shows the fill of the palette entry.
uint16_t FillAtomMatchesColor(const uint16_t* atom, const uint16_t* end, const ColorRecord* record);

// ---- Object utilities -------------------------------------------------------------------
// 1 when (x, y) lies inside the even-odd fill of the path's first subpath.
uint16_t PointInsidePathFill(const uint16_t* object, Coord x, Coord y);
// 1 when a path object has a subpath whose bitmap is a colour reference.
uint16_t RefersToBitmap(const uint16_t* object);
// As RefersToBitmap for an object the caller has checked with ObjectIsWellFormed
// or TopLevelIsWellFormed.
uint16_t WellFormedRefersToBitmap(const uint16_t* object);
// Moves the object by the packed delta (dx low word, dy high word) and grows
// the accumulator by every moved box.
void OffsetObject(uint16_t* object, uint32_t delta, Box* accumulator);
// Writes the group id of a path or text object and returns it; other records
// are left alone and give 0.
int16_t SetGroupId(uint16_t* object, int16_t groupId);

// ---- Grouping callbacks ---------------------------------------------------------------------
// The routine the editing engine calls with each selected object's old
// version; it writes the replacement records into the atom buffer and
// returns nonzero to be called again for the same object.
using EditCallback = uint16_t (*)(const uint16_t* oldVersion, ModifyRequest* request);

// The group id the Group command has chosen for the selection (from 1001).
extern int16_t CurrentGroupId;

// Copy the old version into the atom buffer with the group id set to
// CurrentGroupId, or to 0; one output per object (they return 0).
uint16_t GroupEditCallback(const uint16_t* oldVersion, ModifyRequest* request);
uint16_t UngroupEditCallback(const uint16_t* oldVersion, ModifyRequest* request);
