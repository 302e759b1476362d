// The one current pixel view of a bitmap object's picture, shared by the
// tracer and the colour reference lookup: the picture's blocks locked, its
// rows addressed (bottom-up, 1, 4, 8 or 24 bits a pixel), the range of
// pixels the services answer for, and the mapping between drawing points
// and pixels. Only one picture is set up at a time; each set-up drops what
// the pixel services cached of the one before.
//
// Pictures come from files, so a header whose size, bits, dimensions or
// colour table do not fit the blocks that hold them is refused, and no read
// leaves those blocks.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "base/coord.h"

// The outcome of setting up the view for a bitmap atom.
enum PixelViewStatus : int16_t {
  PV_OK = 0,
  PV_NO_PICTURE,    // the bitmap table has no header for the atom's number
  PV_LOCK_FAILED,   // a block could not be locked
  PV_BAD_HEADER,    // the header does not fit its blocks
  PV_24_BITS,       // 24 bits a pixel (only refused when asked, see below)
  PV_COMPRESSED,    // a compression other than none
  PV_TOO_SMALL,     // shown at less than one drawing unit a pixel
};

struct PixelRange {
  int16_t xmin, xmax, ymin, ymax;
};

struct BitmapPixelView {
  HGLOBAL header;
  HGLOBAL bits;          // 0 when the rows follow the colour table in the header block
  const uint8_t* table;  // the colour table
  uint32_t colours;      // its entries
  const uint8_t* rows;
  int32_t width, height;
  int16_t bitsPerPixel;
  int16_t pixelsPerByte;  // 0 at 24 bits
  uint8_t mask;
  int32_t rowBytes;
  PixelRange range;
  // The drawing point of the picture's lower left corner and the drawing
  // units a pixel.
  int32_t x0, y0;
  double sx, sy;
  // The mark map of a trace (one bit a pixel of the whole picture) and the
  // count of pixels marked; none outside a trace.
  uint8_t* marks;
  int32_t markRowBytes;
  int32_t marked;
};
extern BitmapPixelView PixelView;

// Sets the view up for a copy of a bitmap atom's 20 words (the whole
// picture as its range); with refuse24 a 24-bit picture is refused. On any
// status but PV_OK nothing stays locked.
PixelViewStatus SetUpPixelView(const uint16_t* atom, bool refuse24);
// Unlocks the picture's blocks; the view answers nothing afterwards.
void ReleasePixelView();

// The pixel under a drawing point.
int32_t PixelXOf(int32_t x);
int32_t PixelYOf(int32_t y);

// The colour index of a pixel at up to 8 bits, 0x00BBGGRR at 24 bits, -1
// outside the range.
int32_t PixelValueAt(int32_t px, int32_t py);
// Whether a pixel is marked (1 outside the range or without a mark map).
int16_t IsPixelMarked(int32_t px, int32_t py);
// Marks a pixel and counts it; nothing outside the range.
void MarkPixel(int32_t px, int32_t py);
// The 0x00BBGGRR of a colour table entry, -1 past the table.
int32_t TableColour(int32_t index);

// ---- The colour reference bitmap of the renderers -----------------------------------------

// Nonzero while LockReferenceBitmap holds a picture.
extern int16_t ReferenceBitmapFlag;
// Sets the view up for a bitmap atom (a copy of its 20 words) so that
// GetBitmapColorAt reads it: 1, or 0 with a trace line (or the resource
// error box when the header cannot be locked) and nothing locked; 0 while a
// trace holds the view.
int16_t LockReferenceBitmap(const uint16_t* atom);
// The colour (0x00BBGGRR) of the picture at a drawing point, -1 outside it,
// past its colour table or when nothing is set up.
int32_t GetBitmapColorAt(short x, short y);
// Releases the picture LockReferenceBitmap set up; nothing when none is.
void UnlockReferenceBitmap();
