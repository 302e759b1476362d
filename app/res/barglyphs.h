// The glyph strips of the two button bars, bitmap resources 3101 to 3103
// (toolbox) and 3104 to 3106 (icon bar), one per size class. Each strip
// row holds a glyph, its mask and its disabled shape side by side.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <span>

enum BarStripId : UINT {
  IDB_TOOLBOX_SMALL = 3101,
  IDB_TOOLBOX_MEDIUM = 3102,
  IDB_TOOLBOX_LARGE = 3103,
  IDB_ICONBAR_SMALL = 3104,
  IDB_ICONBAR_MEDIUM = 3105,
  IDB_ICONBAR_LARGE = 3106,
};

// Registers the six strips with the kernel under AppInstance once.
void RegisterBarBitmaps();

// A button's picture, kArtHeight rows of kArtWidth characters, and the
// command (or tool) of the button that shows it.
constexpr int kArtWidth = 12;
constexpr int kArtHeight = 10;
struct BarPicture {
  uint16_t command;
  const char* rows[kArtHeight];
};

// The icon bar's pictures in strip-row order.
std::span<const BarPicture> IconBarPictures();
// Whether a picture character is painted, and in which colour.
bool BarPictureOpaque(char c);
COLORREF BarPictureColour(char c);
