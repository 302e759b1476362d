#include "base/preferences.h"

FramePreferenceValues FramePreferences{1, 1, 0, 0, 0, 8, 0, 1, 1};
int16_t DisplayColors = 32767;
int16_t LightColourThreshold = 650;
FramePenSet FramePens{};

void ResetFramePreferences() { FramePreferences = FramePreferenceValues{1, 1, 0, 0, 0, 8, 0, 1, 1}; }

void CountDisplayColors(int bitsPerPixel, int planes) {
  int bits = bitsPerPixel * planes;
  DisplayColors = bits > 8 ? 32767 : int16_t(1 << (bits < 1 ? 1 : bits));
  LightColourThreshold = DisplayColors <= 16 ? 384 : 650;
}

namespace {
HPEN MakeGuidePen() { return CreatePen(PS_SOLID, 1, RGB(0, 0, 255)); }
}  // namespace

uint16_t CreateFramePens() {
  DeleteFramePens();
  FramePens.grey = CreatePen(PS_SOLID, 1, RGB(127, 127, 127));
  FramePens.page = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  FramePens.margin = CreatePen(PS_DOT, 1, RGB(0, 63, 255));
  FramePens.guide = MakeGuidePen();
  return FramePens.grey && FramePens.page && FramePens.margin && FramePens.guide ? 0 : 1;
}

void DeleteFramePens() {
  for (HPEN* p : {&FramePens.grey, &FramePens.page, &FramePens.margin, &FramePens.guide}) {
    if (*p) DeleteObject(*p);
    *p = HPEN();
  }
}

HPEN FrameGuidePen() {
  if (!FramePens.guide) FramePens.guide = MakeGuidePen();
  return FramePens.guide;
}
