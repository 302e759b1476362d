// What the drawing model asks of the views: redraws of records and marks,
// and the view mapping of a slot: the request block and its modes here, the
// table ViewServices in model/upcalls.h. The renderer installs it at
// start-up (InstallViewServices); a default reached before that names the
// table and stops the test build.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "model/upcalls.h"

// RenderView modes.
enum RenderMode : short {
  RM_DOCUMENT = 1,   // the document lists, clipped to the request rectangle
  RM_RECORDS = 2,    // the request's records with its ROP2 code
  RM_THUMBNAIL = 3,  // the document lists at 12.5 % into the request's DC, Preview style
  RM_SELECTED = 4,   // the document lists, only point-edited or selected objects
  RM_MARKS = 5,      // the request's records, only their marks and handles
};

// The caller's request block (memory only).
struct RenderRequest {
  int16_t viewSlot;          // 0 to 9
  HDC dc;                    // modes 1, 3, 4: the DC to draw into, 0 for the view window's own
  int16_t rop;               // modes 2, 5: R2_COPYPEN, R2_NOTXORPEN (feedback) or R2_WHITE (erase)
  int16_t rect[4];           // modes 1, 3, 4: left, top, right, bottom of the rectangle to redraw
  const uint16_t* records;   // modes 2, 5: the first record
  uint16_t count;            // modes 2, 5: the number of records
  uint8_t flags;             // mode 3, bit 0: stop at list 250 (no link frames)
};

