// The scroll buttons: a raised grey face with a black arrow head pointing
// left or right; the page buttons add a bar at the arrow's point.
#include "app/res/colorbarbitmaps.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/res/dibimage.h"
#include "base/res/strings.h"

namespace {

// The monochrome variants use only kLight and kBlack of these; the grey face and shadow appear in
// the colour ones.
constexpr Rgb kFace{192, 192, 192};
constexpr Rgb kLight{255, 255, 255};
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kBlack{0, 0, 0};
constexpr int kButtons = 4;
constexpr int kVariants = 4;

struct ButtonArt {
  UINT firstId;
  bool pointsLeft;
  bool page;
};
// Each firstId owns the ids up to firstId + 3, so the first ids must stay at least four apart: the
// last page-left bitmap is 3114 and step-right begins at 3115.
constexpr ButtonArt kArt[kButtons] = {
    {IDB_COLORBAR_STEP_LEFT, true, false},
    {IDB_COLORBAR_PAGE_LEFT, true, true},
    {IDB_COLORBAR_STEP_RIGHT, false, false},
    {IDB_COLORBAR_PAGE_RIGHT, false, true},
};

// Later Set calls overwrite earlier ones, so the face goes down first and the arrow last. Without
// colour the face is white and the shadow black, which leaves only those two colours in the 24-bit
// image.
std::vector<uint8_t> BuildButton(const ButtonArt& art, int side, bool colour) {
  DibImage image(side, side);
  Rgb face = colour ? kFace : kLight;
  Rgb light = kLight, shadow = colour ? kShadow : kBlack;
  image.Fill(0, 0, side, side, face);
  // The black outline, then the raised edges inside it.
  for (int i = 0; i < side; ++i) {
    image.Set(i, 0, kBlack), image.Set(i, side - 1, kBlack);
    image.Set(0, i, kBlack), image.Set(side - 1, i, kBlack);
  }
  // At the top-right and bottom-left corners the light edge wins, because the last pass writes it
  // over the shadow left there by the first.
  for (int i = 1; i < side - 1; ++i) {
    image.Set(i, 1, light), image.Set(1, i, light);
    image.Set(i, side - 2, shadow), image.Set(side - 2, i, shadow);
  }
  // The arrow head: a triangle of half the side's height, centred.
  int mid = side / 2, half = side / 4, depth = half;
  // For side 17, mid is 8 and half is 4: a left arrow has its tip at x 6 and its 9-pixel base at x
  // 10, a right arrow the reverse.
  int tipX = art.pointsLeft ? mid - depth / 2 : mid + depth / 2;
  for (int dx = 0; dx <= depth; ++dx) {
    int x = art.pointsLeft ? tipX + dx : tipX - dx;
    // std::max keeps the division defined when side is below 4 and depth is 0.
    for (int dy = -dx * half / std::max(depth, 1); dy <= dx * half / std::max(depth, 1); ++dy) image.Set(x, mid + dy, kBlack);
  }
  if (art.page) {
    int barX = art.pointsLeft ? tipX - 2 : tipX + 2;
    for (int dy = -half; dy <= half; ++dy) image.Set(barX, mid + dy, kBlack);
  }
  return image.Take();
}

}  // namespace

void RegisterColorBarBitmaps() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The entries point into these vectors, so they are static and their bytes outlive the call.
  static std::vector<uint8_t> bitmaps[kButtons * kVariants];
  ResourceEntry entries[kButtons * kVariants];
  int n = 0;
  for (const ButtonArt& art : kArt) {
    for (int variant = 0; variant < kVariants; ++variant) {
      bool large = variant >= 2, colour = variant % 2 == 1;
      bitmaps[n] = BuildButton(art, large ? kColorBarLargeBitmap : kColorBarSmallBitmap, colour);
      entries[n] = ResourceEntry{RT_BITMAP, MAKEINTRESOURCE(art.firstId + variant), bitmaps[n].data(),
                                 DWORD(bitmaps[n].size())};
      ++n;
    }
  }
  KernelRegisterResources(AppInstance, entries, std::size(entries));
}
