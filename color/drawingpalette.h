// The drawing's palette: an ordered list of fill descriptions kept as
// entries in the document list 0, saved with the drawing and in palette
// files (".QWP", the drawing file's RIFF form holding list 0 alone).
//
// An entry is a type-21 atom: a 5-word header (flags, type, length, three
// reserved words), then an entry wrapper (type 4, value 3) that holds the
// entry's fill atoms as an object would: one solid colour atom, or the
// parameter atom of a gradient, radial or texture with its colour atoms, a
// whole pattern tile, or a 19-word textured-line atom. Entries are counted
// from 0 among the type-21 atoms of list 0; entries 0, 1 and 2 are always
// "none", white and black.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/currentattributes.h"

// The argument record of PaletteCommand.
constexpr int kPaletteFileNameChars = 80;
struct PaletteRequest {
  int16_t index;
  int16_t result;  // op 4: 1 line, 2 fill; ops 5 and 6: 1 on success
  ColorRecord record;
  char fileName[kPaletteFileNameChars];
};

enum PaletteOp : int16_t {
  PO_GET_ENTRY = 1,
  PO_SET_ENTRY = 2,
  PO_RESET_FIXED = 3,
  PO_APPLY_ENTRY = 4,
  PO_SAVE_FILE = 5,
  PO_LOAD_FILE = 6,
  PO_BUILD_DEFAULT = 7,
};
enum PaletteApplyTarget : int16_t { PA_LINE = 1, PA_FILL = 2 };

// The fixed entries and the size of the default palette.
constexpr int16_t kFixedPaletteEntries = 3;
constexpr int16_t kDefaultPaletteEntries = 151;

// The pattern tile buffer holds at most this many words; a pattern entry
// whose tile is longer is refused rather than copied into it.
constexpr uint16_t kPatternTileBufferWords = kPatternTileWords;

uint16_t PaletteCommand(int16_t op, PaletteRequest* request);

// 1 when the entry exists and holds a fill of a known kind (copied into
// out), else 0.
uint16_t GetPaletteEntry(int16_t index, ColorRecord* out);
// Replaces the entry; 1 when it existed and was replaced.
uint16_t SetPaletteEntry(int16_t index, const ColorRecord* in);
// Writes word 0 (the words written, itself included) and the entry after
// it; the number of words, or 0 when the record's fill cannot be built or
// would not fit a list block.
uint16_t BuildPaletteEntry(uint16_t* buffer, const ColorRecord* record);
void ClearPaletteList();
int16_t CountPaletteColors();
void RefreshPaletteColors();

// The current line as a palette record (kind 16 for a textured line), and
// back.
void GetCurrentLine(ColorRecord* record);
void SetCurrentLine(const ColorRecord* record);

// The fill words of a palette entry when the entry is well formed: every
// length nests, its wrapper holds a fill atom of a known kind with the
// colour atoms its kind needs, and a pattern tile fits the tile buffer.
// Null otherwise; *words gets the length of the fill atoms.
const uint16_t* PaletteEntryFill(const uint16_t* entry, uint16_t availableWords, uint16_t* words);

// A new drawing's palette: the palette file the settings name ([Paths]
// "Color path", [Files] "Palette name"), else the default palette; an
// opened drawing keeps its own (the default when it has none). Either way
// the fixed entries are written again and the colour bar repainted.
void StartDocumentPalette(bool newDrawing);

// The entry count the colour bar shows.
extern int16_t PaletteColorCount;

// The bar's window words (byte offsets for GetWindowWord); palette loads
// reset the first shown entry and the count of the frame's bar.
enum ColorBarWord : int {
  CBW_CELL_WIDTH = 0,
  CBW_BUTTON_SIZE = 2,
  CBW_FIRST = 4,
  CBW_COUNT = 6,
  CBW_CELLS = 8,
  CBW_OWNER = 10,
  CBW_REPEAT_X = 12,
  CBW_REPEAT_Y = 14,
  CBW_LEFTOVER = 16,
  CBW_SPREAD = 18,
  kColorBarWordBytes = 20,
};
// Tells the frame's bar (ColorBarWindow) that the palette changed: scrolled
// back to the start and the count taken again.
void ResetColorBarView();

// 1 while the Mix Colors dialog runs (its own bar is then the live one),
// and that dialog's window.
extern int16_t MixColorsOpen;
extern HWND MixColorsDialog;
