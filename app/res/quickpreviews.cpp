/*
 * Paints a small sample picture for each effect in QuickEffectTable and registers it as a bitmap
 * under that row's preview id. The table is walked in order: a row without a recipe opens a new
 * group, whose position picks the motif, and the rows after it share that motif in changing
 * colours. BuildPreview lays down a white canvas and Draw paints the motif on it pixel by pixel.
 */
#include "app/res/quickpreviews.h"

#include <cmath>
#include <vector>

#include "app/res/dibimage.h"
#include "base/res/strings.h"
#include "effects/quickeffects.h"

namespace {

constexpr int kW = kQuickPreviewWidth, kH = kQuickPreviewHeight;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kBaseColours[] = {{192, 32, 32}, {32, 96, 192}, {32, 160, 64}, {208, 144, 0},
                                {128, 48, 160}, {0, 144, 160}, {96, 96, 96}};

// Must follow the order of the heading rows in QuickEffectTable, as the running group number is
// cast to this type. A seventh heading would match no case in Draw and leave its previews white.
enum Group { kShading, kText, kShadows, kFills, kSweeps, kBitmaps };

Rgb Scaled(Rgb c, double f) {
  // The cap matters for factors above 1: 192 * 1.6 is 307.2, which would not fit a byte.
  auto part = [f](uint8_t v) { return uint8_t(std::lround(std::fmin(255.0, v * f))); };
  return Rgb{part(c.r), part(c.g), part(c.b)};
}

Rgb Mixed(Rgb a, Rgb b, double t) {
  // The bytes are promoted to int, so y - x may be negative: from 255 to 32 at t 0.5 gives 143.5,
  // rounded to 144.
  auto part = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return Rgb{part(a.r, b.r), part(a.g, b.g), part(a.b, b.b)};
}

bool InOval(int x, int y, int cx, int cy, int rx, int ry) {
  double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

void Draw(DibImage& image, Group group, Rgb colour) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      switch (group) {
        case kShading:
          if (InOval(x, y, kW / 2, kH / 2, 40, 26)) image.Set(x, y, Mixed(kWhite, colour, double(y) / kH + 0.2));
          break;
        case kText:
          // A letter T: a bar 60 wide over a stem 12 wide, both centred on the same column.
          if ((y >= 10 && y < 22 && x >= 18 && x < 78) || (x >= 42 && x < 54 && y >= 10 && y < 56))
            image.Set(x, y, colour);
          break;
        case kShadows:
          // The shadow is the same 56 by 38 block moved 8 right and 10 down. It is painted first,
          // so grey remains only where the coloured block doesn't cover it.
          if (x >= 24 && x < 80 && y >= 18 && y < 56) image.Set(x, y, kShadow);
          if (x >= 16 && x < 72 && y >= 8 && y < 46) image.Set(x, y, colour);
          break;
        case kFills:
          // Stripes follow x + y and so run diagonally: (12, 8) gives 20 / 6 = 3, odd, the plain
          // colour; (16, 8) gives 4, the lighter one.
          if (x >= 12 && x < 84 && y >= 8 && y < 56) image.Set(x, y, ((x + y) / 6) % 2 ? colour : Scaled(colour, 1.6));
          break;
        case kSweeps: {
          bool ring = InOval(x, y, 20, 58, 66, 52) && !InOval(x, y, 20, 58, 40, 30);
          if (ring) image.Set(x, y, Mixed(colour, kWhite, double(x) / kW));
          break;
        }
        // The integer division comes first, so a whole cell shares one factor: (16, 8) gives (14 +
        // 3) % 5 = 2, hence 0.9. A step right adds 2 and a step down 3, modulo 5, so cells that
        // share a side differ.
        case kBitmaps:
          // Cells of 8 pixels in five lightnesses.
          if (x >= 12 && x < 84 && y >= 8 && y < 56)
            image.Set(x, y, Scaled(colour, 0.6 + 0.15 * ((x / 8 * 7 + y / 8 * 3) % 5)));
          break;
      }
    }
}

std::vector<uint8_t> BuildPreview(Group group, int colourIndex) {
  DibImage image(kW, kH);
  image.Fill(0, 0, kW, kH, kWhite);
  // The colours repeat after seven, so a group's eighth effect looks like its first.
  Draw(image, group, kBaseColours[colourIndex % std::size(kBaseColours)]);
  return image.Take();
}

}  // namespace

void RegisterQuickEffectPreviews() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // One slot per table row; those of heading rows stay empty. The array is static because entries
  // points into its vectors.
  static std::vector<uint8_t> bitmaps[kQuickEffectRows];
  std::vector<ResourceEntry> entries;
  // Starts at -1 so that the first heading makes it 0, kShading; the table therefore has to begin
  // with a heading.
  int group = -1, inGroup = 0;
  for (int i = 0; i < kQuickEffectRows; ++i) {
    const QuickEffectRow& row = QuickEffectTable[i];
    if (!row.recipe) {
      ++group;
      inGroup = 0;
      continue;
    }
    bitmaps[i] = BuildPreview(Group(group), inGroup++);
    entries.push_back(
        ResourceEntry{RT_BITMAP, MAKEINTRESOURCE(row.preview), bitmaps[i].data(), DWORD(bitmaps[i].size())});
  }
  KernelRegisterResources(AppInstance, entries.data(), entries.size());
}
