// The button bars' glyphs, drawn as 12 x 10 character pictures and turned
// into packed 24-bit DIBs at registration: each strip row holds the glyph
// (on black), its mask (black where the glyph is opaque, white elsewhere)
// and the disabled shape (black where the glyph has a dark pixel). The
// larger size classes draw every picture pixel as a 2 x 2 block.
#include "app/res/barglyphs.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

#include "app/bars/iconbar.h"
#include "app/res/dibimage.h"
#include "base/res/strings.h"

namespace {

// '.' transparent, 'k' black, 'w' white, 'g' grey, 'r' red, 'b' blue,
// 'y' yellow, 'n' green. Each picture names the command (or tool) its
// button sends; the rows stand in the strip in the order of the table.
const BarPicture kToolArt[] = {
    {0, {"...k........", "...kk.......", "...kwk......", "...kwwk.....", "...kwwwk....", "...kwwwwk...",
     "...kwwkkk...", "...kkwk.....", "...k..kk....", "......kk...."}},  // 0 Selection
    {1, {"k...........", "kk..........", "kwk.........", "kwwk....kkk.", "kwwwk...kwk.", "kwwkk...kkk.",
     "kkwk........", "k..kk..kkk..", "....kk.kwk..", "........kkk."}},  // 1 Select Points
    {2, {"............", "..kkkkkkkk..", "..kk.kk.kk..", "..k..kk..k..", ".....kk.....", ".....kk.....",
     ".....kk.....", ".....kk.....", "....kkkk....", "............"}},  // 2 Text
    {3, {"............", ".kk.........", "k..k........", "k...k....kk.", ".....k..k..k", "......kk...k",
     "...........k", "..........k.", ".........k..", "............"}},  // 3 Freehand
    {4, {"........kk..", ".......kgk..", "......kgk...", ".....kgk....", "....kgk.....", "...kgk......",
     "..kkk.......", "..kk........", ".k..........", "k..........."}},  // 4 Pen
    {5, {"...........k", "..........k.", ".........k..", "........k...", ".......k....", "......k.....",
     ".....k......", "....k.......", "...k........", "..k........."}},  // 5 Line
    {6, {"............", "kkkk........", "....kk......", "......k.....", ".......k....", "........k...",
     "........k...", ".........k..", ".........k..", ".........k.."}},  // 6 Arc
    {7, {"............", "kkkkkkkkkkk.", "k.........k.", "k.........k.", "k.........k.", "k.........k.",
     "k.........k.", "k.........k.", "kkkkkkkkkkk.", "............"}},  // 7 Rectangle
    {8, {"............", "...kkkkk....", "..k.....k...", ".k.......k..", "k.........k.", "k.........k.",
     ".k.......k..", "..k.....k...", "...kkkkk....", "............"}},  // 8 Oval
    {9, {".....k......", "....k.k.....", "...k...k....", "..k.....k...", ".k.......k..", ".k.......k..",
     "..k.....k...", "..k.....k...", "..kkkkkkk...", "............"}},  // 9 Polygon
    {10, {"............", ".gggggggggg.", ".g..kkkk..g.", ".g.kk..kk.g.", ".g.k....k.g.", ".g.k....k.g.",
     ".g.kk..kk.g.", ".g..kkkk..g.", ".gggggggggg.", "............"}},  // 10 Autotrace
    {11, {"kkkkkk......", "k....k......", "k....k......", "k....kkkkkk.", "kkkkkk....k.", ".....k....k.",
     ".....k....k.", ".....k....k.", ".....kkkkkk.", "............"}},  // 11 Scale
    {12, {"....kkkk....", "..kk....kk..", ".k........k.", ".k.........k", "k.........kkk", "k..........k",
     ".k..........", ".k..........", "..kk........", "....kkkk...."}},  // 12 Rotate
    {13, {"....kkkkkkk.", "...k.....k..", "...k.....k..", "..k.....k...", "..k.....k...", ".k.....k....",
     ".k.....k....", "k.....k.....", "kkkkkkk.....", "............"}},  // 13 Skew
    {14, {".....g......", "kk...g...kk.", "kkk..g..kkk.", "kkkk.g.kkkk.", "kkkkkgkkkkk.", "kkkk.g.kkkk.",
     "kkk..g..kkk.", "kk...g...kk.", ".....g......", "............"}},  // 14 Mirror
    {15, {"...kkkk.....", "..k....k....", ".k......k...", ".k......k...", ".k......k...", "..k....k....",
     "...kkkkkk...", ".......kkk..", "........kkk.", ".........kk."}},  // 15 Zoom
};

// Positions matter: kIconButtons in framebars.cpp names its images by them, so Open with image 1
// shows the second picture. A picture put in the middle would shift the glyphs of the buttons
// after it.
const BarPicture kCommandArt[] = {
    {477, {"............", "...rrrrrr...", "..r......r..", ".r..rrrr..r.", ".r.r....r.r.", ".r.r....r.r.",
     ".r..rrrr..r.", "..r......r..", "...rrrrrr...", "............"}},  // 0 Quick Vexo
    {101, {"............", ".kkk........", "kyyyk.......", "kyyyykkkkkk.", "kyyyyyyyyyk.", "kyykkkkkkkkk",
     "kyk.yyyyyyk.", "kkyyyyyyyk..", "kkkkkkkkk...", "............"}},  // 1 Open
    {490, {"............", "..bbbbbbbb..", "..byyyyyyb..", "..byyyyyyb..", "..bbbbbbbb..", "....bbbb....",
     "....byyb....", "..bbbbbbbb..", "............", "............"}},  // 2 Presentation
    {103, {"............", "kkkkkkkkkk..", "kbkwwwwkbk..", "kbkwwwwkbk..", "kbkkkkkkbk..", "kbbbbbbbbk..",
     "kbkkkkkkbk..", "kbkgggkkbk..", "kkkkkkkkkk..", "............"}},  // 3 Save
    {106, {"............", "...kkkkkk...", "...kwwwwk...", ".kkkkkkkkkk.", ".kggggggggk.", ".kgggggggnk.",
     ".kkkkkkkkkk.", "..kwwwwwwk..", "..kkkkkkkk..", "............"}},  // 4 Print
    {260, {"............", "..kk........", ".kk.........", "kkkkkkkk....", ".kk.....k...", "..kk.....k..",
     ".........k..", "........k...", "......kk....", "............"}},  // 5 Undo
    {261, {"............", "........kk..", ".........kk.", "....kkkkkkkk", "...k.....kk.", "..k.....kk..",
     "..k.........", "...k........", "....kk......", "............"}},  // 6 Redo
    {262, {"..k.....k...", "..k.....k...", "...k...k....", "....k.k.....", ".....k......", "....k.k.....",
     ".kkk...kkk..", "k..k...k..k.", "k..k...k..k.", ".kk.....kk.."}},  // 7 Cut
    {263, {"kkkkkk......", "kwwwwk......", "kwkkkkkkk...", "kwkwwwwwk...", "kwkwwwwwk...", "kkkwwwwwk...",
     "..kwwwwwk...", "..kwwwwwk...", "..kkkkkkk...", "............"}},  // 8 Copy
    {264, {"...kkkk.....", ".kkyyyykk...", ".kywkkkwk...", ".kykwwwwkk..", ".kykwwwwwk..", ".kykwwwwwk..",
     ".kykwwwwwk..", ".kkkwwwwwk..", "...kkkkkkk..", "............"}},  // 9 Paste
    {126, {"kkkkkkkkkkk.", "k.........k.", "k.rrr.bbb.k.", "k.rrr.bbb.k.", "k.........k.", "k.yyy.nnn.k.",
     "k.yyy.nnn.k.", "k.........k.", "kkkkkkkkkkk.", "............"}},  // 10 Group
    {127, {"k.k.k.k.k.k.", "............", "k.rrr.bbb.k.", "..rrr.bbb...", "k.........k.", "..yyy.nnn...",
     "k.yyy.nnn.k.", "............", "k.k.k.k.k.k.", "............"}},  // 11 Ungroup
    {135, {"k...........", "k.rrrrrr....", "k.rrrrrr....", "k...........", "k.bbbb......", "k.bbbb......",
     "k...........", "k.yyyyyyyy..", "k.yyyyyyyy..", "k..........."}},  // 12 Align
    {128, {"kkkkkkk.....", "kgggggk.....", "kggkkkkkkk..", "kggkrrrrrk..", "kkkkrrrrrk..", "...krrrrrk..",
     "...krrrrrk..", "...kkkkkkk..", "............", "............"}},  // 13 To front
    {129, {"kkkkkkk.....", "krrrrrk.....", "krrrrrk.....", "krrrkkkkkk..", "kkkkgggggk..", "...kgggggk..",
     "...kgggggk..", "...kkkkkkk..", "............", "............"}},  // 14 To back
    {136, {"kkkkk.......", "kgggk.......", "kgkkkkk.....", "kgkrrrk.....", "kkkrkkkkk...", "...kkbbbk...",
     "....kbbbk...", "....kkkkk...", "............", "............"}},  // 15 Forward by one
    {137, {"kkkkk.......", "krrrk.......", "krkkkkk.....", "krkgggk.....", "kkkgkkkkk...", "...kkbbbk...",
     "....kbbbk...", "....kkkkk...", "............", "............"}},  // 16 Backward by one
    {113, {"............", "....kkkk....", "...kyyyyk...", "..kyyyyyyk..", ".kyyykkyyyk.", ".kyyykkyyyk.",
     "..kyyyyyyk..", "...kyyyyk...", "....kkkk....", "............"}},  // 17 Symbol library
    {111, {"......k.....", "......kk....", "kkkkkkkkk...", "......kk....", "......k.....", "..kkkkkkk...",
     "..kwwwwwk...", "..kwwwwwk...", "..kkkkkkk...", "............"}},  // 18 Import
};

// The disabled look keeps the dark lines of a glyph and drops light fills.
bool Dark(char c) { return c != '.' && c != 'w' && c != 'y'; }

// Goes through the GetRValue family because a COLORREF keeps red in its low byte.
Rgb ColourOf(char c) {
  COLORREF rgb = BarPictureColour(c);
  return {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
}

// One strip to build: its resource id, the size class that decides the cell, and how many strip
// pixels a picture pixel takes each way. The cell sides start as 0 and are filled in by
// RegisterBarBitmaps before BuildStrip reads them.
struct StripSize {
  UINT id;
  int sizeClass;
  int cellWidth;
  int cellHeight;
  int scale;
};


constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// Builds the strip as three columns side by side, with one row of cells for each picture and the
// picture centred in its cell. The button cell must exceed the scaled picture by at least one
// pixel each way for it to fit.
std::vector<uint8_t> BuildStrip(const BarPicture* art, size_t rows, const StripSize& size) {
  // A strip cell is one pixel narrower and lower than the button cell: a 30 x 22 button gives 29 x
  // 21, and a strip 87 pixels wide.
  const int iw = size.cellWidth - 1, ih = size.cellHeight - 1;
  DibImage image(3 * iw, int(rows) * ih);
  const int artW = kArtWidth * size.scale, artH = kArtHeight * size.scale;
  // With 29 x 21 and a 12 x 10 picture doubled to 24 x 20, left is 5 / 2 = 2 and top is 1 / 2 = 0;
  // the odd pixel falls to the right and the bottom.
  const int left = (iw - artW) / 2, top = (ih - artH) / 2;
  for (size_t row = 0; row < rows; ++row) {
    const int y0 = int(row) * ih;
    // The glyph column gets no fill of its own: it counts on a new DibImage being black.
    image.Fill(iw, y0, iw, ih, kWhite);      // mask: transparent everywhere first
    image.Fill(2 * iw, y0, iw, ih, kWhite);  // shape: nothing set
    for (int ay = 0; ay < kArtHeight; ++ay) {
      const char* line = art[row].rows[ay];
      // A row string that ends early leaves the rest of its line transparent.
      for (int ax = 0; ax < kArtWidth && line[ax]; ++ax) {
        char c = line[ax];
        // A transparent pixel needs no drawing, since the three columns already hold its values:
        // black, white and white.
        if (!BarPictureOpaque(c)) continue;
        // Picture pixel (3, 1), doubled in the 29 x 21 cell, lands at x = 2 + 6 = 8, two lines
        // below y0; the mask gets it at 29 + 8 = 37 and the shape at 58 + 8 = 66.
        int x = left + ax * size.scale, y = y0 + top + ay * size.scale;
        image.Fill(x, y, size.scale, size.scale, ColourOf(c));
        // A black glyph pixel looks like the black ground in the first column, so only the mask
        // marks it as part of the picture.
        image.Fill(iw + x, y, size.scale, size.scale, kBlack);
        // In Open the yellow folder body drops out here and only its black outline is left in the
        // shape.
        if (Dark(c)) image.Fill(2 * iw + x, y, size.scale, size.scale, kBlack);
      }
    }
  }
  return image.Take();
}

}  // namespace

// Any character but the dot counts as opaque, even one BarPictureColour has no case for, which
// then shows as black.
bool BarPictureOpaque(char c) { return c != '.'; }

// 'k' has no case and takes the black at the end. The dot yields black as well, so a caller has to
// ask BarPictureOpaque first, the way BuildStrip does.
COLORREF BarPictureColour(char c) {
  switch (c) {
    case 'w': return RGB(255, 255, 255);
    case 'g': return RGB(128, 128, 128);
    case 'r': return RGB(192, 0, 0);
    case 'b': return RGB(0, 0, 192);
    case 'y': return RGB(255, 255, 0);
    case 'n': return RGB(0, 128, 0);
  }
  return RGB(0, 0, 0);
}

// A view of the constant table, not a copy, and valid for the whole run. Its index is the image
// number of a button, not the command.
std::span<const BarPicture> IconBarPictures() { return kCommandArt; }

// Builds three sizes for each bar and registers them together under AppInstance, which must be
// valid by then. It has to run before anything loads these bitmaps by id.
void RegisterBarBitmaps() {
  static bool registered = false;
  if (registered) return;
  // Set before the work: a later call must not rebuild the strips, because the entries made below
  // point into their bytes.
  registered = true;
  // The pictures are doubled from the second size class on.
  StripSize sizes[] = {
      {IDB_TOOLBOX_SMALL, 1, 0, 0, 1}, {IDB_TOOLBOX_MEDIUM, 2, 0, 0, 2}, {IDB_TOOLBOX_LARGE, 3, 0, 0, 2},
      {IDB_ICONBAR_SMALL, 1, 0, 0, 1}, {IDB_ICONBAR_MEDIUM, 2, 0, 0, 2}, {IDB_ICONBAR_LARGE, 3, 0, 0, 2},
  };
  // Static, as the entries carry bare pointers to these bytes and the bytes have to outlive this
  // function.
  static std::vector<uint8_t> strips[std::size(sizes)];
  ResourceEntry entries[std::size(sizes)];
  for (size_t i = 0; i < std::size(sizes); ++i) {
    BarCell cell = BarCellOfClass(sizes[i].sizeClass);
    sizes[i].cellWidth = cell.width;
    sizes[i].cellHeight = cell.height;
    // Tells the two bars apart by number, which holds only while the toolbox ids lie below those
    // of the icon bar.
    bool toolbox = sizes[i].id <= IDB_TOOLBOX_LARGE;
    strips[i] = toolbox ? BuildStrip(kToolArt, std::size(kToolArt), sizes[i])
                        : BuildStrip(kCommandArt, std::size(kCommandArt), sizes[i]);
    // The pointer is taken only once strips[i] has its final contents, since assigning the vector
    // can replace its buffer.
    entries[i] = ResourceEntry{RT_BITMAP, MAKEINTRESOURCE(sizes[i].id), strips[i].data(), DWORD(strips[i].size())};
  }
  KernelRegisterResources(AppInstance, entries, std::size(entries));
}
