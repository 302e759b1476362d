// The curve builder: assembles, segment by segment, the open or closed path
// that the pen, freehand, line and arc tools draw. The tools send one event
// per user action; the path under construction lives in the shared atom
// buffer, every new segment is drawn at once with not-exclusive-or in the
// drawing views (drawing it again erases it), and finishing hands the path
// to the editing engine as a drawing step or as an object of a series.
//
// A run of curves added in one event (PENADDARC) carries marks in the flag
// bytes of its curves (0x01 first, 0x02 last) so that PENBACKUP takes the
// whole run back at once; the marks are cleared before the path is handed
// over.
#pragma once

#include <cstdint>

#include "base/coord.h"

enum CurveEvent : uint16_t {
  PENINIT = 201,        // starts a new path
  PENADDBEZ = 202,      // appends a curve-to and draws it
  PENADDLINE = 203,     // appends a line-to and draws it
  PENEND = 204,         // finishes the path as a drawing step
  PENBACKUP = 205,      // takes back the last segment or run of curves and erases it
  PENDRAW = 206,        // draws the whole path so far
  FREEADDBEZ = 207,     // appends a curve-to without drawing it
  PENADDARC = 208,      // appends a run of curves and draws them
  kCurveEndNextOfSeries = 209,   // finishes the path as a further object of a series
  kCurveAddLineQuietly = 210,    // appends a line-to without drawing it
  kCurveEndFirstOfSeries = 211,  // finishes the path as the first object of a series
};

// Filled by the drawing tools (memory only). PENBACKUP writes back the new
// current point (point 0), the handle that continues the path (point 1) and
// the flags of what it removed.
struct CurveRequest {
  uint16_t unused1;
  uint8_t pointFlags;   // flag byte of the atoms added; the start point gets pointFlags | 0x80
  int16_t arcCount;     // PENADDARC: the number of curves
  uint32_t* points;     // packed points: x in the low word, y in the high word
  uint8_t unused2[8];
  int16_t groupId;      // written into the path header
};

// Returns 1 while the path holds at least one segment and stays within the
// length the tools may grow it to, else 0 (the tools stop adding when they
// see 0). Events outside 201 to 211 only answer that.
uint16_t CurveBuild(uint16_t event, CurveRequest* request);

// The buffer word past which the tools should stop adding; passing it is
// traced, not refused. The path is refused only where it would outgrow one
// record.
constexpr uint16_t kCurveWordLimit = 11136;

// Flag bits of the curves of a run.
enum CurveRunMark : uint8_t {
  CR_FIRST = 0x01,
  CR_LAST = 0x02,
};

// The builder's state, valid from PENINIT until the path is handed over or
// dropped. Positions are word offsets into the atom buffer, which is
// unlocked (and may move) between events.
struct CurveBuilderState {
  bool building;            // a path is under construction
  uint16_t nextWord;        // where the next atom goes; the buffer's count word when handed over
  uint16_t pathLength;
  uint16_t subpathLength;
  uint16_t pathAt;          // the path header
  uint16_t subpathAt;       // the SubpathAtom
  uint16_t lastAtomLength;
  uint16_t segmentCount;    // segments added since PENINIT
  uint32_t startPoint;
  uint16_t startAt;         // the start point atom
};
extern CurveBuilderState CurveBuilder;
