// The Speedo scaler: turns the characters of a Speedo outline font (a
// "*.SPD" file) into outlines at a 16.16 matrix, and gives advance widths
// and pair kerning. The caller holds the file: it hands the scaler the
// file's leading part (header, kerning pairs and character directory, as
// long as the header's leading-part size) and serves the character data
// the scaler asks for through a callback.
//
// File layout (numbers big-endian; offsets in bytes from the file start):
//   0   8  format mark "D4.0\r\n\0\0"
//   8   4  file size
//   12  4  leading-part size (below 65536)
//   16  2  character-data buffer size (the largest character's data)
//   18  2  header size (at least SPEEDO_HEADER_BYTES)
//   24  70 full font name
//   254 2  count of character directory entries
//   256 2  first character index
//   260 2  count of kerning pairs
//   263 1  classification flags (bit 0 italic)
//   265 1  weight class (weight in the high nibble)
//   278 1  family classification
//   298 16 face name;  314 14 style name
//   328 2  outline resolution (units per em)
//   330 4  offset of the kerning pairs: index, index (2 each), adjustment
//          (signed 2, outline units)
//   334 4  offset of the character directory: one 4-byte offset of each
//          index's data, then the offset where the last data ends; an index
//          whose data is empty is not in the font
// A character's data: its set width (signed 2, outline units), then
// records of an op byte and signed 2-byte coordinates: 1 move-to (x, y),
// 2 line-to (x, y), 3 curve-to (control, control, end), 0 the end. Every
// contour starts with a move-to.
#pragma once

#include <win16/types.h>

#pragma GCC visibility push(default)

#define SPEEDO_HEADER_BYTES 338
#define SPEEDO_DESCRIPTION_OFFSET 263
#define SPEEDO_DESCRIPTION_BYTES 65
// The scaler works in the caller's work area of this many bytes.
#define SPEEDO_WORK_BYTES 5088

// Error numbers the scaler reports.
#define SPEEDO_ERR_FORMAT 1        // not a Speedo file, or a header it cannot use
#define SPEEDO_ERR_LEADING_PART 2  // the directory or kerning pairs lie outside the leading part
#define SPEEDO_ERR_NO_SPECS 3      // a character asked for before SpeedoSetSpecs
#define SPEEDO_ERR_MATRIX 4        // a matrix that maps the em to nothing
#define SPEEDO_ERR_INDEX 5         // an index outside the directory
#define SPEEDO_ERR_CHAR_DATA 6     // character data that was not delivered or does not fit its buffer
#define SPEEDO_ERR_OUTLINE 7       // character data that ends inside a record or holds an unknown op

typedef struct {
  // Reads `count` bytes of the file at `fileOffset` into the character
  // buffer at `bufferOffset`; answers the bytes (null on failure) and sets
  // *got to the count delivered.
  const BYTE* (*loadCharData)(DWORD fileOffset, DWORD count, DWORD bufferOffset, DWORD* got, void* user);
  void (*reportError)(int number, void* user);
  // The outline of one character: points and set width in 16.16.
  void (*openOutline)(LONG setWidth, void* user);
  void (*startContour)(void* user);
  void (*moveTo)(LONG x, LONG y, void* user);
  void (*lineTo)(LONG x, LONG y, void* user);
  void (*curveTo)(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3, void* user);
  void (*closeContour)(void* user);
  void (*closeOutline)(void* user);
  void* user;
} SPEEDOCALLBACKS;

typedef struct {
  LONG xx, xy, yx, yy;     // 16.16: x' = (xx x + yx y) / em, y' = (xy x + yy y) / em
  LONG xOffset, yOffset;   // 16.16
  SPEEDOCALLBACKS callbacks;
} SPEEDOSPECS;

// Each takes the work area. The font buffer must stay put while loaded.
BOOL SpeedoLoadFont(void* work, const BYTE* leadingPart, DWORD size);
BOOL SpeedoSetSpecs(void* work, const SPEEDOSPECS* specs);
BOOL SpeedoHasChar(void* work, UINT index);
BOOL SpeedoMakeChar(void* work, UINT index);
// As 16.16 fractions of the em; 0 for what the font does not have.
LONG SpeedoCharWidth(void* work, UINT index);
LONG SpeedoPairKern(void* work, UINT first, UINT second);
void SpeedoReleaseFont(void* work);

#pragma GCC visibility pop
