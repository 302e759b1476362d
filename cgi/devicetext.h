// Device text: the pending runs drawn with a GDI font at the text
// position, aligned by GDI's flags or by moving the reference point along
// the up direction.
#pragma once

#include "cgi/textruns.h"

#include <win16/win16.h>

#include <string>

namespace cgi {

struct DeviceTextLayout {
  LOGFONT font;
  UINT align;          // TA_ flags
  CgiPoint16 at;       // the reference point, in VDC
  int16_t extra;       // character extra spacing
  int16_t cellHeight;  // e, in VDC
  double angle;        // of the base vector, radians in [0, 2 pi)
  std::string text;    // all runs, reversed for text path 1
};

DeviceTextLayout LayOutDeviceText(GdiDevice* d, const TextState& state, TextRunHeader* first, CgiPoint16 position,
                                  const int16_t* box);
// Draws the pending runs; faults are pushed (300 font, 303 output).
void DrawDeviceText(GdiDevice* d);
// Draws and resets the pending runs as the set-up's text mode says.
void DrawPendingText(GdiDevice* d);

}  // namespace cgi
