// A back-end's device context (of the frame window) and the font selected
// into it for one call, released in reverse order.
#pragma once

#include <win16/win16.h>

#include <cstring>

#include "base/dlghelp.h"
#include "model/textservices.h"

// The logical font of a catalogue face at the height: its weight, italic
// style bit, character set and face name; the rest 0 for the caller.
inline LOGFONT LogFontOfFace(const FontCatalogEntry& font, int16_t height) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = int16_t(font.weight);
  lf.lfItalic = (font.style & kStyleItalic) ? 1 : 0;
  lf.lfCharSet = font.charSet;
  std::memcpy(lf.lfFaceName, font.faceName, strnlen(font.faceName, LF_FACESIZE - 1));
  return lf;
}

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
