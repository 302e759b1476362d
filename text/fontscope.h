// A back-end's device context (of the frame window) and the font selected
// into it for one call, released in reverse order.
#pragma once

#include <win16/win16.h>

#include "base/dlghelp.h"

struct FontScope {
  HDC dc{};
  HFONT font{};
  HGDIOBJ old{};
  FontScope() = default;
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;
  ~FontScope() {
    if (dc && old) SelectObject(dc, old);
    if (dc) ReleaseDC(FrameWindow, dc);
    if (font) DeleteObject(font);
  }
};
