// The selection manager. The selection is not a list of its own but flag
// bits in the records of the drawing: 0x20 on an object selected as a whole,
// 0x10 on one open for point editing (its point atoms then carry their own
// bits), 0x01 on a locked object, and three mark bits (0x46) that the quick
// effects and envelope commands use to remember sets of objects. Every tool,
// command and service sets, changes and queries those bits through
// SelectObjects with a query kind and a SelectionQuery; each kind walks the
// walk range list by list, keeps the selection marks on screen in step and
// returns the count and the box of what it touched.
//
// Boxes of this service have their own empty limits (32670, -32670) and their
// own word order, xmin, ymax, xmax, ymin: the order in which a rectangle's
// top-left and bottom-right corners are written.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/currentattributes.h"

// ---- Request and result record ---------------------------------------------------

// Indices of the four box words of the selection service.
constexpr int kSelXMin = 0, kSelYMax = 1, kSelXMax = 2, kSelYMin = 3;
// The empty limits every selection box starts from.
constexpr Coord kSelectionLimit = 32670;

struct SelectionQuery {
  uint16_t extend;      // 0 replaces the selection; nonzero adds to it or toggles
  uint16_t marks;       // kinds 27 to 29: the mark bits (low byte, within 0x46)
  void* data;           // the kind's own record (points, a marquee, stats, bounds)
  uint16_t count;       // out: objects (or containers, or words) counted
  int16_t box[4];       // out: xmin, ymax, xmax, ymin; kinds 5 and 11: the found point
  int16_t firstList;    // kind 22: the lists to deselect; kind 2: a one-list walk
  int16_t lastList;
  void* buffer;         // kind 14 a text copy, 16 the bitmap atom, 25 a link frame
  uint16_t handle;      // out: a control handle or a bitmap handle was hit
  uint16_t segment;     // out: a segment of an object open for point editing was hit
  uint16_t hit;         // out: the point hits the selection, or a click took something
  uint16_t selectedPoint;  // out: the hit point is a line point or a corner (0x10)
  uint16_t curve;       // out: a curve segment was hit away from its ends
  uint16_t colourChoice;   // kind 19: 0 compares fills, 1 line styles
  uint8_t options;      // SelectOption bits
};

enum SelectKind : int16_t {
  SK_DESELECT_ALL = 0,
  SK_MARQUEE = 1,
  SK_SELECT_ALL = 2,
  SK_CLICK_FIRST = 3,
  SK_POINTS_CLICK_FIRST = 4,
  SK_FIND_OPEN_ENDS = 5,
  SK_HIT_TEST = 6,
  SK_COPY_SELECTION = 7,
  SK_POINTS_MARQUEE = 8,
  SK_LOCK = 9,
  SK_NOTHING_10 = 10,
  SK_FIND_POINT = 11,
  SK_NOTHING_12 = 12,
  SK_NOTHING_13 = 13,
  SK_TEXT_FOR_EDITING = 14,
  SK_STATISTICS = 15,
  SK_FIND_BITMAP = 16,
  SK_CLICK_TOP = 17,
  SK_POINTS_CLICK_TOP = 18,
  SK_BY_COLOUR = 19,
  SK_UNLOCK = 20,
  SK_BOUNDS = 21,
  SK_DESELECT_LISTS = 22,
  SK_SWITCH_MODE = 23,
  SK_NOTHING_24 = 24,
  SK_LINK_FRAME = 25,
  SK_MARQUEE_GROWN = 26,
  SK_SET_MARKS = 27,
  SK_SELECT_BY_MARKS = 28,
  SK_CLEAR_MARKS = 29,
  SK_FIRST_TYPE = 30,
};

enum SelectOption : uint8_t {
  SO_KEEP_SELECTION = 0x01,  // kinds 27, 28
  SO_FRAME_BY_BOX = 0x02,    // kind 25
  SO_FIRST_SELECTED = 0x04,  // kind 25
  SO_EXACT_MARKS = 0x08,     // kind 28 equal marks; kind 27 replace the marks
  SO_REDRAW_MARKS = 0x10,
};

// The mark bits kinds 27 to 29 work with.
constexpr uint8_t kSelectMarkBits = 0x46;

// Kind 15.
struct SelectionStats {
  int32_t selected;          // selected objects, link frames included
  int16_t firstList;         // first list holding a selected object; 251 when none
  int32_t paths;             // selected path objects
  int32_t bitmapPaths;       // selected path objects that hold a bitmap
  int32_t texts;             // selected text objects
  int32_t spare[3];          // cleared
  int16_t highestGroup;      // highest group id met
  int16_t nextGroup;         // the next free group id, at least 1001
  int16_t collectGroupBoxes; // in: merge each group's boxes into groupBoxes
  int16_t (*groupBoxes)[4];  // in: one box per group id from 1001, xmin, ymax, xmax, ymin
};
constexpr int16_t kFirstGroupId = 1001;

// Kind 21.
enum BoundsOption : uint8_t {
  BO_ALL = 0x01,             // fill the box of every object
  BO_SELECTED = 0x02,        // fill the box of the selected objects
  BO_LINE_WIDTHS = 0x04,     // widen each object by half its widest line above 1
};
struct SelectionBounds {
  uint8_t options;
  int16_t all[4];            // xmin, ymax, xmax, ymin
  int16_t selected[4];
};

// Kind 30's two result bytes.
struct FirstSelectedType {
  uint8_t type;              // 22 when nothing is selected
  uint8_t fillKind;          // of the first fill atom of its subpaths, 0 when none
};

// ---- Kind 7's copy in the atom buffer ------------------------------------------------

// The copy's first word counts the words used including itself; the records
// follow. A selection that does not fit leaves this marker in the first word
// instead (every reader of the copy checks it with SelectionCopyFits); no
// word count can take that value, since the buffer holds 16384 words.
constexpr uint16_t kSelectionTooLarge = 0xFFFF;
// The copy stays below this many words, the limit of one record.
constexpr uint16_t kSelectionCopyLimit = 16257;
inline bool SelectionCopyFits(uint16_t firstWord) { return firstWord != kSelectionTooLarge; }

// ---- Program state -------------------------------------------------------------------

// What kind of selection exists: whole objects, or points of objects open for
// point editing. The edit commands and the menus read them.
extern uint16_t ObjectsSelected;
extern uint16_t PointsSelected;

// The fill that select-by-colour (kind 19) looks for; the colour bar copies
// the Shift-clicked palette entry here first.
extern ColorRecord SelectByColorRecord;

// Kind 15 also counts, program-wide, the selected bitmap objects and the warp
// and perspective envelopes of selected objects.
extern int16_t SelectedBitmapCount;
extern int16_t SelectedWarpCount;
extern int16_t SelectedPerspectiveCount;

// ---- Entry -----------------------------------------------------------------------------

// 0 or 1 (the last store status, 1 = end of the walk) on success, above
// 0x4000 after a store error (already reported). Kinds above 30 and the
// empty kinds do nothing and give 0; so does every kind when the atom
// buffer cannot be locked.
uint16_t SelectObjects(int16_t kind, SelectionQuery* query);

// The bounds of the whole drawing, or of the selection, grown by half the
// widest line (kind 21 with the line widths), in the selection manager's
// order: xmin, ymax, xmax, ymin. The exports and the OLE server size their
// pictures and frames by it.
void StrokedBounds(bool selectedOnly, int16_t out[4]);
// The same of the whole drawing as a Box.
Box StrokedDrawingBox();

// The extent of every object of the drawing (kind 21) as the zoom-to-fit of
// the full-screen preview wants it: 1 with the box, 0 for an empty drawing.
short SelectionDrawingExtent(Coord* xmin, Coord* ymin, Coord* xmax, Coord* ymax);
