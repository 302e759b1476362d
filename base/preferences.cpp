/*
 * Holds the preferences, paths, recent files, display facts and pens as globals, with the routines
 * that reset or fill them. The pens are GDI objects owned here: CreateFramePens replaces the whole
 * set, and DeleteFramePens nulls each handle, so that calling it twice does no harm.
 */
#include "base/preferences.h"

#include <cstring>

namespace {
// The values go by position and must follow the field order of the struct: the 8, in sixth place,
// is undoSteps.
constexpr FramePreferenceValues kDefaultPreferences{1, 1, 0, 0, 0, 8, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0};
}  // namespace

FramePreferenceValues FramePreferences = kDefaultPreferences;
ProgramPathValues ProgramPaths{};
RecentFileValues RecentFiles{};
int16_t DisplayColors = 32767;
int16_t LightColourThreshold = 650;
FramePenSet FramePens{};

void ResetFramePreferences() {
  FramePreferences = kDefaultPreferences;
  ProgramPaths = ProgramPathValues{};
  RecentFiles = RecentFileValues{};
}

uint16_t AddRecentFile(const char* name) {
  if (!name || !*name || RecentFiles.count >= kRecentFileCount) return 0;
  size_t length = std::strlen(name);
  // A name that does not fit is refused, not cut: the longest accepted has 259 characters, which
  // leaves room for the terminator.
  if (length >= static_cast<size_t>(kRecentFileChars)) return 0;
  std::memcpy(RecentFiles.names[RecentFiles.count++], name, length + 1);
  return 1;
}

void CountDisplayColors(int bitsPerPixel, int planes) {
  int bits = bitsPerPixel * planes;
  // 1 bit on 4 planes gives 16 colours and the threshold 384; 8 bits on 1 plane give 256 and 650.
  // Deeper displays skip the shift, whose result would outgrow 16 bits from 15 bits on.
  DisplayColors = bits > 8 ? 32767 : int16_t(1 << (bits < 1 ? 1 : bits));
  LightColourThreshold = DisplayColors <= 16 ? 384 : 650;
}

namespace {
HPEN MakeGuidePen() { return CreatePen(PS_SOLID, 1, kGuideColour); }
}  // namespace

uint16_t CreateFramePens() {
  DeleteFramePens();
  FramePens.grey = CreatePen(PS_SOLID, 1, RGB(127, 127, 127));
  FramePens.page = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  FramePens.margin = CreatePen(PS_DOT, 1, RGB(0, 63, 255));
  FramePens.guide = MakeGuidePen();
  FramePens.darkRed = CreatePen(PS_SOLID, 1, RGB(191, 0, 0));
  FramePens.dottedGrey = CreatePen(PS_DOT, 1, RGB(127, 127, 127));
  // After a failure the pens that were made stay in the set until DeleteFramePens.
  for (HPEN pen : {FramePens.grey, FramePens.page, FramePens.margin, FramePens.guide, FramePens.darkRed,
                   FramePens.dottedGrey}) {
    if (!pen) return 1;
  }
  return 0;
}

void DeleteFramePens() {
  for (HPEN* p : {&FramePens.grey, &FramePens.page, &FramePens.margin, &FramePens.guide, &FramePens.darkRed,
                  &FramePens.dottedGrey}) {
    if (*p) DeleteObject(*p);
    *p = HPEN();
  }
}

HPEN FrameGuidePen() {
  if (!FramePens.guide) FramePens.guide = MakeGuidePen();
  return FramePens.guide;
}
