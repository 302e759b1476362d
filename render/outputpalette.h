// Pens, brushes and palettes for every colour output mode, and the
// program's own logical palette.
//
// Every pen and brush the renderers and fills make comes from
// CreatePalettePen and CreatePaletteBrush, which turn a plain RGB colour into
// what the current output mode (Render.colorMode, render/renderstate.h)
// wants on its device:
//   1, 2, 12  the nearest entry of the current output palette, when one is set;
//   3, 4, 5   the red, green or blue byte as a grey;
//   7         an exactly matching animated entry of the application palette;
//   8, 9      pens: the nearest colour-cube entry; brushes: ordered-dither
//             patterns over the 6x6x6 cube with 2x2 (8) or 4x4 (9) cells;
//   others    (0 monochrome, 10 sixteen colours, 11 true colour) the RGB value.
//
// The application palette has 256 entries. Plain layout: 0..9 and 246..255
// the display's static colours, 10..245 reserved black entries handed out
// one by one (from 45 on) to the colours of mode 7. Colour-cube layout (the
// "Dither" preference on a 256-colour display): entry 10 + 36r + 6g + b for
// the cube levels r, g, b of 0..5 (0, 51, .. 255), 226..235 the greys 17 m
// for the m of 1..14 not divisible by 3, 236..245 black.
#pragma once

#include <win16/win16.h>

#include <cstdint>

constexpr int kAppPaletteEntries = 256;
// The palette index a PALETTEINDEX colour carries in its low word.
constexpr COLORREF kPaletteIndexFlag = 0x01000000;
// The colour-cube layout: the first cube entry, the first extra grey and
// the entry the cube layout reports as its last allocated one.
constexpr int kCubeFirstEntry = 10;
constexpr int kCubeFirstGrey = 226;
constexpr int kCubeLastAllocated = 236;
// The plain layout: the entry the animated ones follow, and the last entry
// that can be handed out (the 194th colour).
constexpr int kPlainLastAllocated = 44;
constexpr int kLastAnimatedEntry = 238;

// The program's logical palette, kept for the whole run, and the palette
// object made from it.
struct ApplicationPaletteState {
  PALETTEENTRY entries[kAppPaletteEntries];
  HPALETTE palette;         // 0 while none exists
  HPALETTE previous;        // the palette it replaced in a DC, 0 for none
  int16_t lastAllocated;    // -1 until the logical palette is first built
  bool cubeLayout;          // built in the colour-cube layout
};
extern ApplicationPaletteState AppPalette;

// While the drawing is rendered into a device-independent bitmap, the
// palette made from the bitmap's colour table; 0 otherwise.
extern HPALETTE CurrentOutputPalette;

// The colour steps of gradient and texture fills, and the grain of the
// brush caches: 16, 256, 21 and 81 for modes 1, 2, 8 and 9, else 64.
extern short MaxFillSteps;

// The pen and brush makers of the current output mode. The colour's top
// byte is cleared first: every colour is taken as plain red, green, blue.
HPEN CreatePalettePen(int style, int width, COLORREF colour);
HBRUSH CreatePaletteBrush(COLORREF colour);
// An ordered-dither brush of cube (or, for greys, grey) entries with cells
// of cellSize 2 or 4; a solid palette-index brush when the colour falls on
// an entry exactly.
HBRUSH CreateDitherBrush(COLORREF colour, int cellSize);

// The entry of the application palette nearest to the colour, keeping
// greys on greys and breaking near ties by brightness.
uint8_t FindNearestPaletteEntry(uint8_t red, uint8_t green, uint8_t blue);
// The squared distance of two colours, plus the squared sum of the
// differences when the first is a grey.
int32_t ColorDistance(int r1, int g1, int b1, int r2, int g2, int b2);

// The PALETTEINDEX of an animated entry showing exactly this colour (found
// or newly handed out); the RGB value when there is no palette object or
// every entry is taken.
COLORREF AllocAnimatedEntry(COLORREF colour);
// Stores the colour and flags as entry `index` and animates that entry of
// the palette object; nothing when no palette object exists.
void AnimatePaletteEntry(int index, COLORREF colour, uint8_t flags);
// The number of the last entry handed out (the entries in use).
int PaletteEntriesInUse();

// MaxFillSteps for an output mode.
void SetMaxFillSteps(short colorMode);
// Whether red, green and blue of both colours fall into the same of the
// MaxFillSteps steps (and their top bytes agree).
BOOL ColorsMatchAtStep(COLORREF a, COLORREF b);

// The one-brush cache of the fills: forget the brush (and set MaxFillSteps
// for the renderer's mode), select a brush of the colour (reusing the cached
// one while the colour falls into its steps), select the stock black brush
// and delete the cached one.
void ResetBrushCache();
void SelectCachedBrush(HDC dc, COLORREF colour);
void ReleaseCachedBrush(HDC dc);

// Builds the logical palette in the layout the colour-cube option asks for
// and returns the last allocated entry. Animated entries are given up.
int16_t InitLogicalPalette();
// Writes the colour-cube layout (entries 10..237) into a 256-entry table,
// refreshing the static colours from a 256-colour display; returns 236.
int16_t BuildColorCubePalette(PALETTEENTRY* entries);
// Whether the colour-cube layout is wanted: the "Dither" preference on a
// display of exactly 256 colours, with the dither pattern block at hand.
bool ColorCubeOptionActive();

// The palette object: made (building the logical palette first when it has
// never been built); deleted (dc: the DC it may be selected in, or 0);
// selected as a foreground palette and realised; the replaced one selected
// back.
void CreateAppPalette();
void DeleteAppPalette(HDC dc);
void SelectRealizePalette(HDC dc);
void RestoreOldPalette(HDC dc);
// A new palette object of the logical palette whose first 20 all-black
// entries show the basic colours; 0 when memory fails.
HPALETTE CreatePaletteWithBasicColors();

// The 8x8 DIB of palette indices dither brushes are made from; it lives
// from start-up to shut-down. 1 on success, 0 when memory fails.
uint16_t AllocPatternDib();
void FreePatternDib();

// The palette for rendering into a DIB of a colour type: 1 sixteen greys,
// 2..5 256 greys, 6 and 10 the 16 standard colours, 7, 11 and 12 a copy of
// the application palette, 8 the colour-cube layout, any other black and
// white. The caller deletes it.
HPALETTE MakeOutputPalette(short colorType);
// For the length of a render into a DIB's DC: the output palette of the
// colour type selected and realised there and made the current output
// palette; afterwards the old palette selected back, the output palette
// deleted and the current output palette 0 again.
class OutputPaletteScope {
 public:
  OutputPaletteScope(HDC dc, short colorType);
  ~OutputPaletteScope();
  OutputPaletteScope(const OutputPaletteScope&) = delete;
  OutputPaletteScope& operator=(const OutputPaletteScope&) = delete;

 private:
  HDC dc_;
  HPALETTE palette_;
  HPALETTE old_;
};

// The output mode for the screen from DisplayColors: 11 above 256 colours,
// 8 (colour-cube option) or 7 for 17 to 256, 10 for 16 or fewer.
short DisplayOutputMode();
// Reads the display's colour count again (start-up, WM_DISPLAYCHANGE,
// WM_PALETTECHANGED, a change of the Dither preference), makes the pattern
// block, brings the application palette into the layout the display and
// the preference want (rebuilt and remade when that changed) and returns
// the screen's output mode. The caller repaints.
short ChooseOutputMode();
