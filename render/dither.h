// Dithering of bitmaps and fill colours for 16- and 256-colour displays and
// grey devices. Every pixel becomes an index of a fixed palette: ordered
// dithering with the 2x2, 4x4 and 8x8 threshold matrices, or Floyd-Steinberg
// error diffusion for targets in the standard 16-colour order.
//
// The colour output mode these routines read is the renderer's word,
// Render.colorMode (render/renderstate.h): 8 and 9 are the 256-entry
// colour-cube palette (entry 10 + 36r + 6g + b, greys 226..235), 0..5 the
// grey modes, 10 the 16-colour display; every other mode takes the 16-entry
// table in the cube-corner order.
//
// Target palettes:
//   standard order (layout 2): black, dark red, dark green, dark yellow, dark
//     blue, dark magenta, dark cyan, grey 192, grey 128, red, green, yellow,
//     blue, magenta, cyan, white;
//   cube-corner order (layout 1): index 4 red + 2 green + blue of the eight
//     corners, then grey 128 and grey 192; entries 10..15 are never produced.
#pragma once

#include <win16/win16.h>

#include <cstddef>
#include <cstdint>

// Which 16-entry order 4-bit targets use: 2 (the standard display order) by
// default; the textured fills set 1 (cube corners) while they render.
extern uint8_t SixteenColourLayout;

// Threshold matrices, stored row by row. The threshold of pixel (x, y) is
// entry (x mod n) * n + (y mod n).
extern const uint8_t kDitherMatrix8[64];
extern const uint8_t kDitherMatrix4[16];
extern const uint8_t kDitherMatrix2[4];
// Channel values of the 16 colours in the standard display order.
extern const uint8_t kStandardRed[16];
extern const uint8_t kStandardGreen[16];
extern const uint8_t kStandardBlue[16];
// The colour-cube palette index (before adding 10) of each of the 16 grey
// levels 17 * m: multiples of 3 lie on the cube's diagonal, the others on the
// extra greys.
extern const uint8_t kGreyMap[16];

// The palette index (low byte) for a pixel at target position (x, y) in the
// current colour output mode.
uint16_t DitherPixel(int16_t x, int16_t y, uint8_t red, uint8_t green, uint8_t blue);

// (77 red + 151 green + 28 blue) >> 8.
uint8_t GreyLevel(uint8_t red, uint8_t green, uint8_t blue);

// Spreads total over count steps: out[0..count-1] are each the floor or the
// ceiling of total / count and sum to total; out[count] is 0.
void BuildStepTable(int16_t count, int16_t total, int16_t* out);

// Zeroes an error row of `columns` columns of three bytes (red, green, blue).
void ClearErrorRow(uint8_t* buffer, int16_t columns);

// One Floyd-Steinberg step for target column x: quantises the colour plus the
// error stored for the column to the standard 16-colour order, spreads the
// error to the neighbours (7/16 right, 3/16 below left, 5/16 below, 1/16
// below right through the carry) and returns the palette index. The row
// needs one spare column past the last target column.
uint8_t DiffuseErrorPixel(uint8_t* errorRow, int16_t x, uint8_t red, uint8_t green, uint8_t blue);
// The per-channel carries live from bitmap to bitmap; tests reset them.
void ResetErrorCarries();

// Scales and dithers a rectangle of a DIB's rows into target rows, by
// repeating or dropping whole pixels. Sources of 1, 4, 8 or 24 bits (the
// table holds 4-byte entries blue, green, red, and must have an entry for
// every pixel value of the depth); targets of 4 or 8 bits. Rows are in the
// DIB's memory order (bottom-up), source y counts from the first row in
// memory. Returns 1 on success (also when there is nothing to convert), 0
// when the work memory cannot be had or the depths are not handled.
int16_t DitherBitmap(const uint8_t* sourceBits, const uint8_t* sourceTable, int16_t sourceBitsPerPixel,
                     int32_t sourceRowBytes, int16_t sourceX, int16_t sourceY, int16_t sourceWidth,
                     int16_t sourceHeight, uint8_t* targetBits, int16_t targetBitsPerPixel,
                     int32_t targetRowBytes, int16_t targetWidth, int16_t targetHeight);

// DitherBitmap for the colour output mode given instead of the renderer's.
int16_t DitherBitmapInMode(short mode, const uint8_t* sourceBits, const uint8_t* sourceTable,
                           int16_t sourceBitsPerPixel, int32_t sourceRowBytes, int16_t sourceX, int16_t sourceY,
                           int16_t sourceWidth, int16_t sourceHeight, uint8_t* targetBits,
                           int16_t targetBitsPerPixel, int32_t targetRowBytes, int16_t targetWidth,
                           int16_t targetHeight);

// The colour table for a dithered target: for modes 8 and 9, the 256
// palette-index words 0..255 (for DIB_PAL_COLORS); otherwise the 16 RGBQUADs
// of the standard table in the order SixteenColourLayout selects (64 bytes).
void FillStandardColorTable(uint8_t* out, int16_t mode);

// Draws a DIB the way the colour output mode wants it: dithered for modes 8,
// 9 and 10, in greys for modes 0..5, plain StretchDIBits otherwise, for
// 1-bit bitmaps, for DIB_PAL_COLORS and when the converted copy cannot be made.
int StretchDibForOutput(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                        int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Dithers the source rectangle to the destination's device size and draws the
// copy 1:1. Returns StretchDIBits' result, 0 on failure.
int StretchDibDithered(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                       int sourceHeight, const void* bits, const BITMAPINFO* info, DWORD rop);
// Draws the DIB with its colours (or, for 24 bits, its pixels) turned into
// greys. Returns StretchDIBits' result, 0 on failure.
int StretchDibGrey(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                   int sourceHeight, const void* bits, const BITMAPINFO* info, DWORD rop);

// BITMAPINFOHEADER fields from and to their 40 little-endian bytes.
BITMAPINFOHEADER ReadDibHeader(const uint8_t* bytes);
void WriteDibHeader(uint8_t* bytes, const BITMAPINFOHEADER& header);
// Copies a DIB's colour table into `out` (256 entries of 4 bytes): the
// header's colours used, or 2^bits when that is 0, at most 2^bits; the
// entries past those are black, so every pixel value has an entry.
void CopyFullColorTable(const uint8_t* table, const BITMAPINFOHEADER& header, uint8_t* out);
// The number of colour table entries a DIB header declares.
uint32_t DibColorCount(const BITMAPINFOHEADER& header);

// Makes a copy of a packed DIB (header, colour table, rows) that a 16- or
// 256-colour display shows well: dithered to `width` x `height` pixels (0
// takes the source's size) for the output colour mode `mode`. Modes 6 and 10
// give a 4-bit picture with the 16 standard colours, modes 8 and 9 an 8-bit
// picture whose table holds the palette index words 0..255 (for
// DIB_PAL_COLORS), other modes an 8-bit picture with the 16 standard colours
// in a 256-entry table. Returns the new block (the caller frees it), or 0
// when the source cannot be locked or read or memory fails.
HGLOBAL DitherDIBToDisplay(HGLOBAL dib, int16_t width, int16_t height, int16_t mode);
