// The program's picture: a blue square and a red disc overlapping on white,
// with a black baseline under them, drawn pixel by pixel.
#include "app/res/pictures.h"

#include <iterator>
#include <vector>

#include "app/res/dibimage.h"
#include "base/res/strings.h"

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0, 64, 192};
constexpr Rgb kRed{208, 32, 32};
constexpr Rgb kPurple{112, 32, 128};
constexpr Rgb kBlack{0, 0, 0};

// The square spans x 18 to 49 and the disc x 43 to 77, so they overlap in columns 43 to 49. The
// disc ends at row 39, which leaves the baseline at row 42 clear of both.
constexpr int kSquareLeft = 18, kSquareTop = 6, kSquareSide = 32;
constexpr int kDiscX = 60, kDiscY = 22, kDiscRadius = 17;
constexpr int kBaseline = 42;

bool InSquare(int x, int y) {
  return x >= kSquareLeft && x < kSquareLeft + kSquareSide && y >= kSquareTop && y < kSquareTop + kSquareSide;
}
bool InDisc(int x, int y) {
  int dx = x - kDiscX, dy = y - kDiscY;
  // Comparing squares needs no root; (43, 22) gives 289 <= 289 and still counts as inside.
  return dx * dx + dy * dy <= kDiscRadius * kDiscRadius;
}

std::vector<uint8_t> BuildPicture() {
  DibImage image(kProgramPictureWidth, kProgramPictureHeight);
  for (int y = 0; y < kProgramPictureHeight; ++y) {
    for (int x = 0; x < kProgramPictureWidth; ++x) {
      bool square = InSquare(x, y), disc = InDisc(x, y);
      // The overlap is tested first, or it would come out blue: (46, 22) is in the square and 14
      // from the disc's centre, so it is purple.
      Rgb c = square && disc ? kPurple : square ? kBlue : disc ? kRed : kWhite;
      // Half of kSquareLeft is the margin on both sides, so the line runs from x 9 to 86.
      if (y == kBaseline && x >= kSquareLeft / 2 && x < kProgramPictureWidth - kSquareLeft / 2) c = kBlack;
      image.Set(x, y, c);
    }
  }
  return image.Take();
}

}  // namespace

void RegisterProgramPictures() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Static, so the pointer in entries stays good after the call.
  static std::vector<uint8_t> picture = BuildPicture();
  ResourceEntry entries[] = {
      {RT_BITMAP, MAKEINTRESOURCE(IDB_PROGRAM_PICTURE), picture.data(), DWORD(picture.size())},
  };
  KernelRegisterResources(AppInstance, entries, std::size(entries));
}
