// The blitter shared by BitBlt, StretchBlt, PatBlt and the DIB calls.
#pragma once

#include "gdi/gdi_internal.h"

namespace gdi {

// How source values become destination values.
struct SrcConv {
  enum Kind { kSame, kMonoToColor, kColorToMono, kViaRgb } kind = kSame;
  uint32_t fg = 0, bg = 0;  // kMonoToColor: 0 bits -> fg (text colour), 1 bits -> bg
  uint32_t srcBk = 0;       // kColorToMono: source pixels of this value become 1
  const Surface* src = nullptr;
  int dstBpp = 24;
  uint32_t Convert(uint32_t v) const;
};
SrcConv MakeConv(const Surface& src, const Dc* srcDc, const Dc& dst);

// Blits (with stretching when the sizes differ) the source rectangle
// (surface coordinates, sw/sh may be negative to mirror) onto the device
// rectangle of dst, through the ternary raster operation.
void BlitCore(Dc& dst, int x, int y, int w, int h, const Surface* src, const SrcConv* conv, int sx, int sy, int sw,
              int sh, DWORD rop);

}  // namespace gdi
