/*
 * Turns character pictures into cursor images in memory and registers them as resources. For each
 * picture CursorImageBytes writes the header and colour table and has PutRow add the mask rows,
 * which PutRow packs from single pixels read through PixelAt. RegisterProgramCursors builds all
 * the images, then the entries that point into them, and does so once for the run.
 */
#include "base/res/cursors.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "base/res/strings.h"

namespace {

// A picture of the cursor's top-left 16 x 16 pixels: '#' black, 'o' white,
// '.' transparent; the rest of the 32 x 32 image is transparent.
constexpr int kPictureSize = 16;
constexpr int kCursorSize = 32;

// The hot spot counts pixels from the top-left corner. Each row needs its full 16 characters,
// since PixelAt indexes the string without looking for its end.
struct CursorPicture {
  CursorId id;
  int16_t hotX;
  int16_t hotY;
  const char* rows[kPictureSize];
};

const CursorPicture kPictures[] = {
    {IDC_ZOOM_IN, 6, 6,
     {"..#####.........", ".#ooooo#........", "#ooo#ooo#.......", "#ooo#ooo#.......", "#o#####o#.......",
      "#ooo#ooo#.......", "#ooo#ooo#.......", ".#ooooo#........", "..######........", ".......###......",
      "........###.....", ".........###....", "..........###...", "...........#....", "................",
      "................"}},
    {IDC_SELECTION_TOOL, 0, 0,
     {"#...............", "##..............", "#o#.............", "#oo#............", "#ooo#...........",
      "#oooo#..........", "#ooooo#.........", "#oooooo#........", "#ooooooo#.......", "#oooo#####......",
      "#oo#oo#.........", "#o#.#oo#........", "##..#oo#........", "#....#oo#.......", ".....#oo#.......",
      "......##........"}},
    {IDC_SELECT_POINTS_TOOL, 0, 0,
     {"#...............", "##..............", "#.#.............", "#..#............", "#...#...........",
      "#....#..........", "#.....#.........", "#......#........", "#.......#.......", "#....#####......",
      "#..#..#...####..", "#.#.#..#..#oo#..", "##..#..#..#oo#..", "#....#..#.####..", ".....#..#.......",
      "......##........"}},
    {IDC_ZOOM_LIMIT, 6, 6,
     {"..#####.........", ".#ooooo#........", "#ooooooo#.......", "#ooooooo#.......", "#ooooooo#.......",
      "#ooooooo#.......", "#ooooooo#.......", ".#ooooo#........", "..######........", ".......###......",
      "........###.....", ".........###....", "..........###...", "...........#....", "................",
      "................"}},
    {IDC_ZOOM_PAN, 7, 7,
     {"......##........", "...##.#o#.##....", "..#oo#.#o#oo#...", "..#oo#.#o#oo#.#.", "...#oo#oo#oo##o#",
      "...#oo#oo#oo#oo#", ".##.#oooooooooo#", "#oo##ooooooooo#.", "#ooo#oooooooooo#", ".#ooooooooooooo#",
      "..#oooooooooooo#", "..#ooooooooooo#.", "...#oooooooooo#.", "....#oooooooo#..", ".....#ooooooo#..",
      ".....#ooooooo#.."}},
    {IDC_TEXT_TOOL, 4, 8,
     {"###.###.........", "...#............", "...#............", "...#............", "...#............",
      "...#............", "...#............", "..###...........", "...#............", "...#............",
      "...#............", "...#............", "...#............", "...#............", "...#............",
      "###.###........."}},
    {IDC_DRAWING_TOOL, 7, 7,
     {".......#........", ".......#........", ".......#........", ".......#........", ".......#........",
      ".......#........", "................", "######.o.######.", "................", ".......#........",
      ".......#........", ".......#........", ".......#........", ".......#........", ".......#........",
      "................"}},
    {IDC_MEASURE_TOOL, 7, 7,
     {".......#........", ".......#........", ".......#........", ".......#........", ".......#........",
      ".......#........", "................", "######.o.######.", "................", ".......#........",
      ".......#........", ".......#...#.#.#", ".......#...#####", ".......#........", ".......#........",
      "................"}},
    {IDC_ZOOM_ARROW, 0, 0,
     {"#...............", "##..............", "#o#.............", "#oo#............", "#ooo#...........",
      "#oooo#..........", "#ooooo#.........", "#oooooo#........", "#ooooooo#.......", "#oooo#####......",
      "#oo#oo#.........", "#o#.#oo#........", "##..#oo#........", "#....#oo#.......", ".....#oo#.......",
      "......##........"}},
    {IDC_HELP_PICK, 0, 0,
     {"#.........####..", "##.......#oooo#.", "#o#.....#oo##oo#", "#oo#.....##..#o#", "#ooo#.......#oo#",
      "#oooo#.....#oo#.", "#ooooo#...#oo#..", "#oooooo#..#oo#..", "#ooooooo#..##...", "#oooo#####.##...",
      "#oo#oo#...#oo#..", "#o#.#oo#...##...", "##..#oo#........", "#....#oo#.......", ".....#oo#.......",
      "......##........"}},
};

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t(v >> 8));
}
// The low half goes first, and Put16 puts the low byte first, as the format is little-endian:
// 0xFFFFFF becomes the bytes FF FF FF 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, uint16_t(v & 0xFFFF));
  Put16(out, uint16_t(v >> 16));
}

// 32 pixels of one bit each make 4 bytes. Bitmap rows must fill a multiple of 4 bytes, so these
// need no padding; a cursor size that is not a multiple of 32 would.
constexpr int kRowBytes = kCursorSize / 8;
constexpr uint32_t kInfoHeaderSize = 40;

char PixelAt(const CursorPicture& p, int x, int y) {
  // The test comes before the lookup because PutRow walks all 32 columns and rows, while the
  // strings cover only 16 of each.
  if (x >= kPictureSize || y >= kPictureSize) return '.';
  return p.rows[y][x];
}

// One row of a mask, the leftmost pixel in the high bit of the first byte.
void PutRow(std::vector<uint8_t>& out, const CursorPicture& p, int y, bool andMask) {
  for (int b = 0; b < kRowBytes; ++b) {
    uint8_t bits = 0;
    for (int i = 0; i < 8; ++i) {
      char c = PixelAt(p, b * 8 + i, y);
      // Windows ANDs the screen with one mask and then XORs it with the other. A '.' gives AND 1
      // and XOR 0, which leaves the screen as it is; '#' gives 0 and 0, black; 'o' gives 0 and 1,
      // white.
      bool set = andMask ? c == '.' : c == 'o';
      // For a row that starts "#o#....." the first XOR byte is 0x40, from the 'o' in the second
      // place, and the first AND byte is 0x1F, from the five dots.
      if (set) bits = uint8_t(bits | (0x80 >> i));
    }
    out.push_back(bits);
  }
}

// The Windows 3.x cursor image: the hot spot, a BITMAPINFOHEADER of twice
// the height, a two-entry colour table, the XOR rows and the AND rows, both
// bottom-up.
std::vector<uint8_t> CursorImageBytes(const CursorPicture& p) {
  std::vector<uint8_t> out;
  Put16(out, uint16_t(p.hotX));
  Put16(out, uint16_t(p.hotY));
  Put32(out, kInfoHeaderSize);
  Put32(out, kCursorSize);
  // 64 rows, because the XOR and AND masks are stacked in one bitmap.
  Put32(out, 2 * kCursorSize);
  Put16(out, 1);  // planes
  Put16(out, 1);  // bits per pixel
  // Six fields of 4 bytes bring the header to its declared size: 16 bytes so far plus 24 make 40.
  for (int i = 0; i < 6; ++i) Put32(out, 0);  // compression, sizes, resolution, colours used and important
  Put32(out, 0x000000);                       // black
  Put32(out, 0xFFFFFF);                       // white
  // Row 31 is written first and row 0 last. Each mask takes 32 rows of 4 bytes, so a whole image
  // has 4 + 40 + 8 + 128 + 128 = 308 bytes.
  for (int y = kCursorSize - 1; y >= 0; --y) PutRow(out, p, y, false);
  for (int y = kCursorSize - 1; y >= 0; --y) PutRow(out, p, y, true);
  return out;
}

bool registered = false;

}  // namespace

void RegisterProgramCursors() {
  // A second run would append every image and entry to the static vectors again.
  if (registered) return;
  // The kernel keeps pointers to the bytes: they stay for the run.
  static std::vector<std::vector<uint8_t>> images;
  static std::vector<ResourceEntry> entries;
  for (const CursorPicture& p : kPictures) images.push_back(CursorImageBytes(p));
  // Images were added in the order of kPictures, so index i pairs an id with its own bytes. The
  // entries hold bare pointers into images, which must not be changed after this.
  for (size_t i = 0; i < images.size(); ++i)
    entries.push_back(ResourceEntry{RT_CURSOR, MAKEINTRESOURCE(kPictures[i].id), images[i].data(),
                                    DWORD(images[i].size())});
  // The cursors are registered under the value AppInstance has at this first call; a later change
  // of it is not picked up.
  KernelRegisterResources(AppInstance, entries.data(), entries.size());
  registered = true;
}
