// The owner-drawn items of the menus, combo boxes and buttons: dash, cap,
// join and arrowhead samples, the path-effect menu items with their icons,
// and the fill, line and colour sample buttons.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The sample codes that the attribute combo boxes keep as item data.
enum SampleCode : uint16_t {
  SC_NONE_TEXT = 0,       // "(None)"
  SC_NO_CHANGE_TEXT = 1,  // "No Change"
  SC_JOIN_MITRE = 10,
  SC_JOIN_ROUND = 11,
  SC_JOIN_BEVEL = 12,
  SC_CAP_BUTT = 13,
  SC_CAP_ROUND = 14,
  SC_CAP_SQUARE = 15,
  SC_START_ARROW_FIRST = 20,  // start arrowheads 1 to 9
  SC_START_ARROW_LAST = 28,
  SC_END_ARROW_FIRST = 30,  // end arrowheads 1 to 9
  SC_END_ARROW_LAST = 38,
  SC_DASH_FIRST = 420,  // the line-style commands' dash samples
  SC_DASH_LAST = 426,
  SC_OTHER_TEXT = 427,  // "Other..."
};

// The sample buttons.
enum SampleButton : UINT {
  SB_GRADIENT_SAMPLE = 140,
  SB_RADIAL_SAMPLE = 141,
  SB_PATTERN_SAMPLE = 142,
  SB_TEXTURE_SAMPLE = 143,
  SB_FILL_FRAMED = 144,
  SB_LINE_FRAMED = 145,
  SB_FILL_SWATCH = 146,
  SB_LINE_SWATCH = 147,
  SB_START_COLOUR = 148,
  SB_END_COLOUR = 149,
  SB_TEXTURED_LINE = 600,
  SB_LINE_COLOUR = 601,
};

// The path-effect menu items and their icons (14 by 14 pixels).
enum PathEffectItem : UINT { PE_MELD = 481, PE_PUNCH = 484 };
enum PathEffectIcon : UINT { IDB_PATH_EFFECT_FIRST = 3161 };
constexpr int kPathEffectIconSide = 14;

// Paints the item: 1 when it is one of the program's samples (a focus
// change of a button counts, and paints nothing), 0 for the caller to draw.
int DrawOwnerDrawItem(const DRAWITEMSTRUCT* item);
// The size of a path-effect menu item: its label's extent and room for the
// icon, the text height.
void MeasurePathEffectItem(MEASUREITEMSTRUCT* item, HWND window);

// The font menus' items (350 to 361) are drawn by the font menu painter
// the text subsystem installs; without one they are left to the caller.
extern int (*FontMenuItemPainter)(const DRAWITEMSTRUCT* item);

// The dash bytes (quarter points) as sample pixels: a pixel per two
// quarter points, the pattern's end kept.
void DashSamplePixels(const uint8_t* dash, uint8_t* pixels);
