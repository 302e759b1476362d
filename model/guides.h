// The drawing's guide lists: positions of the vertical guides (x) and of the
// horizontal guides (y), at most 25 each, kept in the order they were added.
// The drawing file saves them as they are kept.
#pragma once

#include <cstdint>

#include "base/coord.h"

constexpr int kMaxGuides = 25;
// 52 bytes when saved: the count, then all 25 positions.
constexpr int kGuideListBytes = 2 + 2 * kMaxGuides;

struct GuideList {
  uint16_t count;  // 0 to 25
  Coord positions[kMaxGuides];
};

extern GuideList VerticalGuides;    // saved as "GUDU"
extern GuideList HorizontalGuides;  // saved as "GUDV"
