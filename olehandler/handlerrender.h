// The object handler's drawing engine: the state of one DrawNative call
// and the routines that share it.
//
// A drawing's Native data carries, as chunk "OWMF", a memory metafile of the
// drawing rendered for the handler. Most of it is plain GDI records; what a
// metafile cannot carry well is bracketed by the program's "ZMC " comment
// records and drawn here for the actual device: clip paths become PostScript
// clip paths on PostScript printers and banded clip regions elsewhere,
// textures are computed pixel by pixel at device resolution, colours go
// through the program's palette and dithering rules on palette displays.
//
// Metafile units are quarter drawing units: 288 per inch. The DC drawn on
// is its own reference DC for every coordinate conversion.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <vector>

#include "olehandler/nativedraw.h"

// Device kinds: the DC's TECHNOLOGY, or 5 for a metafile DC.
constexpr short kDeviceDisplay = DT_RASDISPLAY;
constexpr short kDevicePrinter = DT_RASPRINTER;
constexpr short kDeviceMetafile = DT_METAFILE;

// The output colour modes the handler uses (the program's code set).
constexpr short kModeRed = 3, kModeGreen = 4, kModeBlue = 5;
constexpr short kModeCube = 8;      // the program's colour cube realized on a 256-colour display
constexpr short kModeCubeFine = 9;  // mode 8 while a special fill or texture is drawn
constexpr short kModeDirectDib = 10;  // mode 11 while a DIB record is drawn
constexpr short kModeDirect = 11;

// Drawing units and metafile units per inch.
constexpr int kDrawingUnitsPerInch = 1152;
constexpr int kMetafileUnitsPerInch = 288;

// The comment states: which record a "ZMC " comment announced.
enum CommentState : short {
  kCommentNone = 0,
  kCommentClipPath = 1,
  kCommentTexture = 3,
  kCommentInFill = 4,
  kCommentAfterFill = 5,
  kCommentCachedBitmap = 6,
  kCommentPostScriptBlock = 7,
};

// The 21 bytes after "ZMC tdat".
struct TextureBlock {
  uint16_t style;  // 1 Noise .. 6 Wood; any other value draws as Noise
  uint16_t flags;  // bit 1: align with the page
  uint8_t params[8];
  uint8_t color1[3], color2[3];  // red, green, blue
};
constexpr int kTextureBlockBytes = 21;
constexpr uint16_t kTextureAlignPage = 2;

// A box in metafile or device units.
struct HandlerBox {
  int32_t x1, y1, x2, y2;
};

// The picture a "cbrb" comment announced, prepared for sampling: a packed
// DIB in its own block and its placement box in drawing units.
struct CachedBitmap {
  HGLOBAL block;
  const uint8_t* dib;       // locked while set up
  const uint8_t* bits;      // the first row in memory (the bottom row)
  const uint8_t* table;     // colour table, 4 bytes an entry
  uint32_t tableEntries;
  int32_t rowBytes;
  int32_t width, height;
  int16_t bitsPerPixel;
  double kx, ky;            // pixels per drawing unit
  int32_t x1, y1, x2, y2;   // placement box, drawing units (y up)
  bool active;
};

struct HandlerRenderState {
  short deviceKind;
  RECT visible;             // device coordinates
  short colorMode;
  bool dither;
  bool componentRed, componentGreen, componentBlue;
  int32_t deviceColors;     // 0 from 32 bits on
  short divisorX, divisorY; // a raster printer's scaling divisors
  int32_t bandHeight;       // metafile units
  short comment;            // CommentState
  // The clip path: all points of its polygons, the first repeated at the end.
  std::vector<POINT> clipPolygon;
  bool haveClip;
  HandlerBox clipBox;       // metafile units
  bool clipToPostScript;
  HRGN bandRegion;
  bool directPlay;          // the single band's clip stays selected for the rest of the clip
  bool postScriptBlock;
  RECT postScriptRect;      // metafile units
  bool trueTypeEscapement;
  TextureBlock texture;
  CachedBitmap cached;
  // The work block ClipPolygonToBand writes into (32 KB of points).
  std::vector<POINT> work;
  int saveLevels;           // SaveDC records played and not restored
  bool abort;               // F12 was pressed
  RECT visibleLogical;      // the visible rectangle in metafile units, refreshed per record
};

extern HandlerRenderState Handler;

// ---- colour (handlercolor.cpp)
// Sets the draw's colour mode (and the program units' mode word with it).
void SetHandlerColorMode(short mode);
// Whether the DC records a metafile (the one place that decides it).
bool IsMetafileDc(HDC dc);
short ChooseOutputColorMode(HDC dc);
bool IsProgramPaletteRealized(HDC dc);
// Pen and brush creation from a metafile record's parameters, after the
// colour rules of the current mode; 0 when GDI refuses.
HPEN CreateModePen(const LOGPEN& pen);
HBRUSH CreateModeBrush(const LOGBRUSH& brush);
// The colour a plain RGB value becomes in a component mode (an index colour
// of its red, green or blue byte); unchanged in the other modes.
COLORREF ComponentColor(COLORREF colour);
// Draws a packed DIB dithered to the device size of the destination; 0 when
// memory or the conversion fails.
int WriteDeviceDib(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                   int sourceHeight, const uint8_t* bits, const BITMAPINFO* info, DWORD rop);
// F12 held down: sets the abort flag and answers true.
bool HandlerAbortPressed();

// ---- clips (handlerclip.cpp)
bool IsPostScriptDevice(HDC dc);
void EmitPostScriptClip(HDC dc, HDC referenceDc, int polygons, const int16_t* counts, const POINT* points,
                        int totalPoints);
void EmitGrestore(HDC dc);
// Clips the closed polygon (points[0] == points[count - 1]) against the
// rectangle; writes at most capacity points to out and returns their number.
int ClipPolygonToBand(const POINT* points, int count, const HandlerBox& band, POINT* out, int capacity);

// ---- textures and the cached bitmap (handlertexture.cpp); polygons are
// scan-converted by the program's ScanFillPolygon (render/scanfill.h)
// Renders the textured polygon (metafile units) in device pixels on dc; the
// box is the polygon's, top-left (x min, y max) to bottom-right.
void RenderHandlerTexture(HDC dc, const POINT* points, int count, const HandlerBox& polygonBox);
// The cached bitmap: prepared from a packed DIB block (1 when set up), the
// colour at a point in drawing units (-1 outside or when none), released.
int SetUpCachedBitmap(HGLOBAL block, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t CachedBitmapColorAt(int32_t x, int32_t y);
void ReleaseCachedBitmap();
// Frees the block as well.
void DiscardCachedBitmap();
// The bytes of a packed DIB: header, colour table and biSizeImage (or the
// size its header computes when that is 0); 0 when the header is not sound
// or the bytes run past available.
uint32_t PackedDibBytes(const uint8_t* dib, uint32_t available);

// ---- playback (nativeplay.cpp)
WORD PlayNativeMetafile(HDC dc, HDC referenceDc, const RECT* rect, HGLOBAL native, const NativeBounds& extent);
// The band height in metafile units from [Print] "Band" of KWZ100.INI.
int32_t HandlerBandHeight();
// Plays a memory metafile block through the callback.
void EnumNativeMetafile(HDC dc, HDC referenceDc, HGLOBAL metafile,
                        int (*callback)(HDC, HDC, HANDLETABLE*, METARECORD*, int, WORD, WORD), WORD a, WORD b);
