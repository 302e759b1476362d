// Bitmap objects: loading a raster file into the drawing's bitmap table and
// placing it on the page, drawing a bitmap atom on the screen, on printers
// and in metafiles (cropped, converted for the plate being printed, in bands
// of limited size), the cache of dithered copies for palette displays, and
// the small DIB helpers the clipboard, raster export and thumbnails use.
// The table itself is model/bitmaps.h.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/atoms.h"

// ---- The table's dispatcher ---------------------------------------------------------------
enum BitmapTableOp : int16_t {
  BT_LOAD = 0,     // LoadBitmapFile(BitmapLoadRequest*)
  BT_DRAW = 1,     // DrawBitmap(BitmapDrawRequest*)
  BT_RELEASE = 3,  // frees the render cache and the images nothing outside the layers uses
  BT_LOCK = 4,     // sets up the render cache
};
// 1, or for BT_LOCK the render cache's set-up result.
uint16_t BitmapTable(int16_t op, void* request);

// ---- Loading and placing ------------------------------------------------------------------
struct BitmapLoadRequest {
  uint8_t key[kBitmapKeyBytes];  // the file's name without its directory
  int16_t width;                 // pixels after reading, then drawing units
  int16_t height;
  uint16_t bitmapRef;
  HGLOBAL header;                // 0 when reading failed
  HGLOBAL bits;
  uint16_t result;               // 1 loaded, 0 not
  const char* path;
};
// Opens, reads and closes the file; reading errors are shown to the user.
uint16_t LoadBitmapFile(BitmapLoadRequest* request);
// Reads an open file through the raster reader and works out the image's
// size in drawing units from its resolution (75 pixels per inch without
// one). An image larger than the coordinates can hold is scaled down, in
// proportion, to fit. 1 loaded, 0 not (then no handle is kept).
uint16_t LoadDibFile(HFILE file, BitmapLoadRequest* request);
// The size in drawing units of `pixels` at a resolution in pixels per metre
// (0: 75 pixels per inch), before any fitting.
int32_t BitmapPixelsToUnits(int32_t pixels, int32_t pelsPerMetre);
// Loads the file and inserts it as a selected bitmap object centred on the
// page, as one editing step. The load result.
uint16_t InsertBitmapObject(BitmapLoadRequest* request);
// The importers' form: 0 when the file was placed, 1 when not.
uint16_t ImportBitmapFile(const char* path);

// ---- Drawing ----------------------------------------------------------------------------
// DrawBitmapObject's output modes.
enum BitmapOutputMode : int16_t {
  BO_SCREEN = 0,         // the screen, PostScript and printers
  BO_DEVICE = 1,         // the bitmap target and the device's bitmap-mode polygons
  BO_OBJECT_HANDLER = 2, // the object-handler metafile
};
struct BitmapDrawRequest {
  uint16_t atom[kBitmapWords];
  RECT clip;             // the crop frame in logical units, ordered
  int destX, destY;      // the image's top-left corner
  int destWidth;         // logical units; the height is negative where y grows upward
  int destHeight;
  HDC dc;
  int16_t scaleFlag;     // a scale was given: the print path
  int16_t done;          // out: drawn, or not to be drawn on this plate
  int16_t deviceFlag;    // output modes 1 and 2: one band, the output mode's colours
};
// Draws a bitmap atom's image: with scale 0.0 through the view mapping of
// the view being drawn, otherwise each coordinate times the scale (the DC's
// own mapping, y upward, places it). Returns the request's done word.
uint16_t DrawBitmapObject(const uint16_t* atom, HDC dc, double scale, short mode);
void DrawBitmap(BitmapDrawRequest* request);

// The plate bit of the plate being printed in the low byte (0 when not
// separating).
constexpr uint16_t kPlateBitBase = 0x1400;
uint16_t GetCurrentPlateBit();

// Conversion codes of MapBitmapColors: the process plates, the spot plate
// and the grey channels.
enum BitmapColorCode : uint16_t {
  BC_CYAN = 1,
  BC_MAGENTA = 2,
  BC_BLUE_GREY = 3,
  BC_YELLOW = 4,
  BC_GREEN_GREY = 5,
  BC_RED_GREY = 6,
  BC_BLACK = 8,
  BC_SPOT = 16,
};
// Converts a DIB for a plate or a grey channel into new blocks: 24-bit
// images become 8-bit greys, others get their colour table converted. On
// success (1) the handles and pointers are the new blocks' (the bits stay
// the caller's when only the table changed); on failure (0) the handles are
// cleared and the pointers left alone. The process plates need a colour
// separation table resource ("COLORTBL") that the program does not carry.
int16_t MapBitmapColors(uint16_t code, HGLOBAL* header, HGLOBAL* bits, uint8_t** headerBytes, uint8_t** bitsBytes);

// ---- The render cache --------------------------------------------------------------------
constexpr int kRenderCacheSlots = 12;
struct RenderCacheEntry {
  uint16_t key[8];   // bits handle, colour mode, source x, y, width, height, destination width, height
  uint16_t valid;    // the block still holds the dithered pixels of the key
  uint16_t age;      // 0 for the most recently used
  uint32_t size;
  HGLOBAL block;     // moveable and discardable; 0 for a free slot
};
enum RenderCacheOp : int16_t { RC_SET_UP = 0, RC_FREE = 1, RC_LOOK_UP = 2 };
// RC_LOOK_UP finds or makes the slot of entry's key with entry's size and
// copies the slot back into entry; 1 when done, 0 when no block could be had.
uint16_t RenderCache(int16_t op, RenderCacheEntry* entry);
// The slot as it stands (tests).
const RenderCacheEntry& RenderCacheSlot(int slot);
// How many times the cache has dithered a picture (tests and benchmarks).
extern uint32_t RenderCacheDitherCount;

// ---- DIB helpers --------------------------------------------------------------------------
// Colour table entries and bytes of a core (12-byte) or information header.
uint32_t DibColorCountOf(const uint8_t* header);
uint32_t DibColorTableSize(const uint8_t* header);
// Writes a packed DIB as a BMP file: 0 written, 2 no DIB, or the file cannot
// be made or written, 3 a short write; a failed file is deleted.
uint16_t WriteBmpFile(const char* path, HGLOBAL packedDib);
// A packed DIB of a bitmap (bits per pixel 0: the bitmap's own) through the
// palette (the default palette when 0); 0 on failure.
HGLOBAL DibFromBitmap(HBITMAP bitmap, DWORD compression, WORD bitsPerPixel, HPALETTE palette);
// Draws a packed DIB stretched (without one, PatBlt with the raster
// operation); the scan lines drawn.
int StretchDibToDC(HDC dc, int x, int y, int width, int height, HGLOBAL packedDib, int sourceX, int sourceY,
                   int sourceWidth, int sourceHeight, DWORD rop);
// The frame calls this for a document whose update flag is set; nothing to do.
void NullBitmapUpdate(int16_t code);
