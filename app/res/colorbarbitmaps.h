// The colour bar's scroll buttons, built at registration as bitmap
// resources. Each button has four: monochrome small, colour small,
// monochrome large, colour large, at consecutive ids from its first.
#pragma once

#include <win16/win16.h>

enum ColorBarBitmapId : UINT {
  IDB_COLORBAR_STEP_LEFT = 3107,
  IDB_COLORBAR_PAGE_LEFT = 3111,
  IDB_COLORBAR_STEP_RIGHT = 3115,
  IDB_COLORBAR_PAGE_RIGHT = 3119,
};
// The bitmaps' sides in pixels: the button size plus the one pixel that
// neighbouring buttons share.
constexpr int kColorBarSmallBitmap = 17;
constexpr int kColorBarLargeBitmap = 23;

// Registers the sixteen bitmaps under AppInstance once.
void RegisterColorBarBitmaps();
