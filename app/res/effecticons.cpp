// Each icon shows a square and a circle-ish second square overlapping it;
// the part the effect keeps is dark, the outline of the rest light.
#include "app/res/effecticons.h"

#include <iterator>
#include <vector>

#include "app/dialogs/ownerdraw.h"
#include "app/res/dibimage.h"
#include "base/res/strings.h"

namespace {

constexpr Rgb kBackground{192, 192, 192};
constexpr Rgb kKept{0, 0, 128};
constexpr Rgb kOutline{0, 0, 0};
constexpr int kIcons = 4;
constexpr int kSide = kPathEffectIconSide;
// The two squares: (1, 1)-(8, 8) and (5, 5)-(12, 12).
constexpr int kFirstFrom = 1, kFirstTo = 9, kSecondFrom = 5, kSecondTo = 13;

// The order is tied to the resource ids: RegisterPathEffectIcons casts its index to Effect and
// adds the same index to IDB_PATH_EFFECT_FIRST.
enum Effect { kMeld, kIntersect, kSubtract, kPunch };

// The upper bound is exclusive, so a range of 1 to 9 covers pixels 1 to 8, and OnEdge compares
// with to - 1.
bool Inside(int x, int y, int from, int to) { return x >= from && x < to && y >= from && y < to; }
bool OnEdge(int x, int y, int from, int to) {
  return Inside(x, y, from, to) && (x == from || y == from || x == to - 1 || y == to - 1);
}

// Pixel (6, 6) lies in both squares, so meld and intersect keep it; (2, 2) lies in the first only,
// so meld and subtract keep it.
bool Kept(Effect e, bool first, bool second) {
  switch (e) {
    case kMeld: return first || second;
    case kIntersect: return first && second;
    case kSubtract: return first && !second;
    case kPunch: return second && !first;
  }
  return false;
}

std::vector<uint8_t> BuildIcon(Effect e) {
  DibImage image(kSide, kSide);
  image.Fill(0, 0, kSide, kSide, kBackground);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      bool first = Inside(x, y, kFirstFrom, kFirstTo), second = Inside(x, y, kSecondFrom, kSecondTo);
      if (Kept(e, first, second)) image.Set(x, y, kKept);
      // Set after the kept colour so that the outline stays on top. Both squares are outlined
      // whole, even across the overlap: (5, 6) is black for all four effects.
      if (OnEdge(x, y, kFirstFrom, kFirstTo) || OnEdge(x, y, kSecondFrom, kSecondTo)) image.Set(x, y, kOutline);
    }
  return image.Take();
}

}  // namespace

void RegisterPathEffectIcons() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Static, so that the pointers put into entries stay good after the call.
  static std::vector<uint8_t> bitmaps[kIcons];
  ResourceEntry entries[kIcons];
  for (int i = 0; i < kIcons; ++i) {
    bitmaps[i] = BuildIcon(Effect(i));
    entries[i] = ResourceEntry{RT_BITMAP, MAKEINTRESOURCE(IDB_PATH_EFFECT_FIRST + i), bitmaps[i].data(),
                               DWORD(bitmaps[i].size())};
  }
  KernelRegisterResources(AppInstance, entries, std::size(entries));
}
