// Autotrace over pictures drawn by ImageMagick and placed at two drawing
// units a pixel: clicks and marquees trace colour areas into filled paths,
// the curve fitter's classes and limits, the reference bitmap lookup, and
// pictures whose headers do not fit their blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/settings.h"
#include "effects/autotrace.h"
#include "effects/curvefit.h"
#include "effects/pixelview.h"
#include "model/bitmaps.h"
#include "model/colormodel.h"
#include "model/curvebuild.h"
#include "tests/effects/shapes.h"
#include "tests/tools/tool_fixture.h"

namespace {

// The scale that ties picture pixels to drawing units: pixel 150 sits at unit 300, and the
// tolerances below are pixels multiplied by it.
constexpr int kUnitsPerPixel = 2;

// Asks the shell whether convert is on the path and discards what it prints; exit status 0 means
// found. Tests that draw a picture call it first and skip themselves when it fails.
bool HaveImageMagick() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// A palette picture: its colour table (0x00RRGGBB) and one index a pixel,
// rows bottom-up as a DIB keeps them.
struct Picture {
  // Both stay 0 when drawing fails, which the size assertions in some tests catch.
  int width = 0, height = 0;
  std::vector<uint32_t> table;
  std::vector<uint8_t> index;
  // Counts y from the bottom row up and checks no range, so callers keep x and y inside the
  // picture.
  uint8_t At(int x, int y) const { return index[size_t(y) * width + x]; }
};

// Reads four bytes, lowest first. The top byte is widened to unsigned before its shift, because a
// byte of 128 or more moved up by 24 would not fit a signed int. The caller must make sure that
// four bytes are there.
uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

// Draws with ImageMagick (arguments between the size and the output) and
// reads the 1- or 4-bit BMP it writes back.
Picture DrawPicture(int width, int height, const std::string& drawing) {
  // One fixed name in the temp directory, so each call overwrites the picture before it; the file
  // is read back before the function returns.
  std::string path = testing::TempDir() + "autotrace_picture.bmp";
  // Switching antialiasing off keeps blended shades off the shape edges, so the table holds just
  // the colours drawn and the indices fit a small depth.
  std::string cmd = "convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:white +antialias " +
                    drawing + " -type Palette -compress none BMP3:'" + path + "' 2>/dev/null";
  Picture p;
  // A failed command gives an empty picture with width and height 0.
  if (std::system(cmd.c_str()) != 0) return p;
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), {});
  // Offsets in a BMP file: 10 holds where the pixels start, 14 the size of the info header, 46 the
  // number of colours used. The depth is at 28, and its low byte is enough.
  uint32_t offset = Le32(d, 10), size = Le32(d, 14), colours = Le32(d, 46);
  int bits = d[28];
  p.width = int(Le32(d, 18));
  p.height = int(Le32(d, 22));
  // A stored count of 0 means the full table for the depth, 16 entries at 4 bits.
  if (!colours) colours = 1u << bits;
  for (uint32_t i = 0; i < colours; ++i) {
    // The table follows the 14-byte file header and the info header. Each entry is four bytes,
    // blue, green, red and one unused, and is turned round here into 0x00RRGGBB.
    size_t q = 14 + size + 4 * i;
    p.table.push_back(uint32_t(d[q + 2]) << 16 | d[q + 1] << 8 | d[q]);
  }
  // Rows are padded to whole 32-bit words: 300 pixels at 1 bit need 331 / 32 = 10 words, 40 bytes.
  size_t row = (size_t(p.width) * bits + 31) / 32 * 4;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      uint8_t byte = d[offset + y * row + x * bits / 8];
      // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 0 shifts by 4 and
      // x = 1 by 0, and the mask then drops the neighbour's bits.
      p.index.push_back(uint8_t(byte >> (8 - bits - (x * bits) % 8) & ((1 << bits) - 1)));
    }
  return p;
}

// The header fields a test may spoil.
struct DibForm {
  // The tables of cases fill these fields by position, so their order must stay as it is.
  int bits = 8;
  int32_t clrUsed = -1;  // -1: the table's size
  uint32_t compression = 0;
  int32_t headerSize = 40;
  int32_t width = 0, height = 0;  // 0: the picture's
  int32_t bitsBlockCut = 0;       // bytes taken off the bits block
};

// The picture as a header block (header and table) and a bits block at the
// chosen depth.
void MakeDib(const Picture& p, const DibForm& form, HGLOBAL* header, HGLOBAL* bits) {
  // Both block sizes come from the picture itself and the depth, not from the spoiled fields. A
  // false width, height or colour count therefore makes the header disagree with the memory behind
  // it.
  size_t row = (size_t(p.width) * form.bits + 31) / 32 * 4;
  size_t tableBytes = 4 * p.table.size();
  *header = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + tableBytes);
  auto* h = static_cast<uint8_t*>(GlobalLock(*header));
  // Stores a 32-bit header field lowest byte first, whatever the alignment of its offset.
  auto put = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
  };
  // The fields of a BITMAPINFOHEADER by byte offset: 0 size, 4 width, 8 height, 12 planes, 14
  // depth, 16 compression, 32 colours used. Those not written stay 0 from the zeroed allocation.
  put(0, uint32_t(form.headerSize));
  put(4, uint32_t(form.width ? form.width : p.width));
  put(8, uint32_t(form.height ? form.height : p.height));
  h[12] = 1;
  h[14] = uint8_t(form.bits);
  put(16, form.compression);
  put(32, uint32_t(form.clrUsed < 0 ? int32_t(p.table.size()) : form.clrUsed));
  // Table entries start at byte 40 even when the header claims another size, and are stored blue,
  // green, red; the fourth byte stays 0.
  for (size_t i = 0; i < p.table.size(); ++i) {
    h[40 + 4 * i] = uint8_t(p.table[i]);
    h[40 + 4 * i + 1] = uint8_t(p.table[i] >> 8);
    h[40 + 4 * i + 2] = uint8_t(p.table[i] >> 16);
  }
  GlobalUnlock(*header);
  size_t bytes = row * p.height;
  *bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(bytes - size_t(form.bitsBlockCut)));
  auto* b = static_cast<uint8_t*>(GlobalLock(*bits));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      size_t at = y * row + size_t(x) * form.bits / 8;
      // Pixels whose byte was cut off the block are left out, so the writes keep to the shortened
      // allocation.
      if (at >= bytes - size_t(form.bitsBlockCut)) continue;
      // A depth such as 3 has no packing here; its block is still allocated by the row formula and
      // stays all zero.
      if (form.bits != 1 && form.bits != 4 && form.bits != 8 && form.bits != 24) continue;
      int shift = form.bits == 24 ? 0 : 8 - form.bits - (x * form.bits) % 8;
      if (form.bits == 24) {
        uint32_t c = p.table[p.At(x, y)];
        b[at] = uint8_t(c);
        b[at + 1] = uint8_t(c >> 8);
        b[at + 2] = uint8_t(c >> 16);
      } else {
        // Pixels sharing a byte are ORed together, which relies on the zeroed block and on indices
        // that fit the depth: an index of 2 at 1 bit would spill into the neighbouring pixel.
        b[at] = uint8_t(b[at] | p.At(x, y) << shift);
      }
    }
  GlobalUnlock(*bits);
}

// A bitmap atom for a table entry, its lower left corner at (x0, y0), shown
// at `scale` drawing units a pixel.
std::vector<uint16_t> BitmapAtom(uint16_t entry, const Picture& p, int x0, int y0, int scale = kUnitsPerPixel) {
  // The object's box and the atom's placement words must agree on the shown size: 300 pixels at
  // scale 2 give 600 units in both.
  std::vector<uint16_t> object = shapes::MakeBitmapObject(x0, x0 + scale * p.width, y0, y0 + scale * p.height);
  uint16_t* atom = object.data() + kInstHeaderWords + kSubpathHeaderWords;
  SetAtomWord(atom, kBitmapRef, entry);
  SetAtomWord(atom, kBitmapPlacement + 6, uint16_t(scale * p.width));
  SetAtomWord(atom, kBitmapPlacement + 7, uint16_t(scale * p.height));
  return object;
}

// The picture's atom is the first one after the two headers. The pointer leads into the vector, so
// the object must outlive its use.
const uint16_t* AtomOf(const std::vector<uint16_t>& object) { return object.data() + kInstHeaderWords + kSubpathHeaderWords; }

class Autotrace : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    // Known settings for each test; a test that needs others sets them after this. The message
    // journal is emptied so that a test sees just its own messages.
    SetTracePoints(5);
    SetTraceCorners(5);
    TraceFilter = 8;
    MessageBoxJournalClear();
  }
  void TearDown() override {
    // The reference bitmap is let go before the table that holds its blocks is freed. The settings
    // are globals that outlast the test, so they are put back as well.
    UnlockReferenceBitmap();
    FreeBitmapTable();
    SetTracePoints(5);
    SetTraceCorners(5);
    TraceFilter = 8;
    DrawingToolTest::TearDown();
  }
  // An empty drawing and bitmap table.
  void Fresh() {
    // For tests that run several cases in one body: without it the pictures and paths of the case
    // before would still be there, and Traced would count them. It leaves the settings and the
    // message journal alone.
    UnlockReferenceBitmap();
    FreeBitmapTable();
    FreshDrawing();
  }
  // Places the picture as a bitmap object at (0, 0) and returns its object.
  std::vector<uint16_t> Place(const Picture& p, DibForm form = {}, int scale = kUnitsPerPixel) {
    // The blocks go into the bitmap table, whose entry number is written into the atom, and the
    // object is then buffered and drawn. The handles are not freed here. The returned copy carries
    // the same entry number, so AtomOf on it serves for LockReferenceBitmap and SetUpPixelView.
    HGLOBAL header, bits;
    MakeDib(p, form, &header, &bits);
    std::vector<uint16_t> object = BitmapAtom(AddBitmapEntry(header, bits), p, 0, 0, scale);
    Buffer(object);
    ModifyRequest rq{};
    Modify(MK_DRAW, &rq);
    return object;
  }
  static CoordPoint At(double px, double py) {
    // Takes pixels counted from the lower left corner. Fractions allow points inside one pixel: 50
    // and 50.5 become units 100 and 101.
    return CoordPoint{Coord(px * kUnitsPerPixel), Coord(py * kUnitsPerPixel)};
  }
  // The traced paths: every object after the bitmap.
  static std::vector<std::vector<uint16_t>> Traced() {
    // Counts on the bitmap having been placed first, so that it is the first object; with an empty
    // drawing the result is empty too.
    std::vector<std::vector<uint16_t>> all = Objects();
    if (!all.empty()) all.erase(all.begin());
    return all;
  }
  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const MessageBoxRecord& m : MessageBoxJournal()) texts.push_back(m.text);
    return texts;
  }
};

// The fill colour of a traced path as 0x00RRGGBB.
uint32_t FillColour(const std::vector<uint16_t>& object) {
  const uint16_t* sub = object.data() + kInstHeaderWords;
  // Steps from atom to atom by their lengths, up to the length of the whole subpath. Fill atoms
  // too short to hold a solid colour are passed over.
  for (uint16_t at = kSubpathHeaderWords; at < AtomLength(sub); at += AtomLength(sub + at)) {
    const uint16_t* a = sub + at;
    if (AtomTypeByte(a) != AT_FILL || AtomLength(a) < kSolidFillWords) continue;
    COLORREF c = DisplayScreenColor(AtomDisplayColor(a, kColorDisplayByte));
    // A COLORREF keeps red in its lowest byte, so the channels are swapped to match the picture
    // tables.
    return uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  }
  // No solid fill was found. NearColour looks at the lower three bytes alone and would take this
  // for white, but no test here expects a colour near white, so a missing fill still fails.
  return 0xFFFFFFFF;
}

// Colours made through the ink form come back within a step or two.
bool NearColour(uint32_t a, uint32_t b) {
  // Compares channel by channel: an expected red of 200 accepts 197 to 203.
  for (int shift : {0, 8, 16})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 3) return false;
  return true;
}

// The flag byte of the first line style atom, or -1 when the path has none, so a missing atom is
// not mistaken for kind 0, which the circle test takes as no outline.
int LineKind(const std::vector<uint16_t>& object) {
  const uint16_t* sub = object.data() + kInstHeaderWords;
  for (uint16_t at = kSubpathHeaderWords; at < AtomLength(sub); at += AtomLength(sub + at))
    if (AtomTypeByte(sub + at) == AT_LINE_STYLE) return AtomFlagByte(sub + at);
  return -1;
}

// Flattens the curves into rings of points, so that areas and distances can be measured without
// knowing which segments the fitter chose.
std::vector<shapes::Ring> Rings(const std::vector<uint16_t>& object) {
  return shapes::Flatten(shapes::ReadObject(object.data()));
}

// The picture has two colours, so the same indices can be stored at 1, 4 and 8 bits and each depth
// must give the same circle.
TEST_F(Autotrace, AClickBesideACircleTracesItAtEveryDepth) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  Picture circle = DrawPicture(300, 300, "-fill 'rgb(200,0,0)' -draw 'circle 150,150 250,150'");
  ASSERT_EQ(circle.width, 300);
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    Fresh();
    DibForm form;
    form.bits = bits;
    Place(circle, form);
    // Start and end are equal, which makes this a click. It falls 30 pixels left of the circle,
    // whose edge is at column 50.
    TraceAt(At(20, 150), At(20, 150));
    auto traced = Traced();
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_TRUE(NearColour(FillColour(traced[0]), 0xC80000)) << FillColour(traced[0]);
    EXPECT_EQ(LineKind(traced[0]), 0) << "no outline";
    auto rings = Rings(traced[0]);
    const double r = 100.0 * kUnitsPerPixel, cx = 150.0 * kUnitsPerPixel, cy = 150.0 * kUnitsPerPixel;
    // The sign of the area depends on the direction of the rings, so it is dropped. With r at 200
    // units the area is about 125,664, and 3 percent allows some 3,770 either way.
    EXPECT_NEAR(std::abs(shapes::SignedArea(rings)), M_PI * r * r, 0.03 * M_PI * r * r);
    // The area alone could hide a dent balanced by a bulge, so the point farthest from the true
    // circle is bounded too, at two pixels.
    double worst = 0;
    for (const shapes::Ring& ring : rings)
      for (const shapes::P2& q : ring) worst = std::max(worst, std::abs(std::hypot(q.x - cx, q.y - cy) - r));
    EXPECT_LE(worst, 2.0 * kUnitsPerPixel);
  }
  // The traced path has a fill and no outline, the reverse of the fixture's attributes, so a trace
  // that left its own attributes behind would show here.
  EXPECT_EQ(CurrentAttributes.fillKind, FK_NONE) << "the fixture's attributes are back";
  EXPECT_EQ(CurrentAttributes.lineKind, FK_COLOR);
}

TEST_F(Autotrace, AClickBesideASquareTracesItWithinAPixel) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  Picture square = DrawPicture(300, 300, "-fill 'rgb(0,0,255)' -draw 'rectangle 100,100 199,199'");
  Place(square);
  TraceAt(At(50, 150), At(50, 150));
  auto traced = Traced();
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_TRUE(NearColour(FillColour(traced[0]), 0x0000FF)) << FillColour(traced[0]);
  // The rectangle covers pixels 100 to 199 inclusive, so its edges lie at 100 and 200 pixels,
  // units 200 and 400.
  double lo = 100.0 * kUnitsPerPixel, hi = 200.0 * kUnitsPerPixel, worst = 0;
  for (const shapes::Ring& ring : Rings(traced[0]))
    for (const shapes::P2& q : ring) {
      double dx = std::min(std::abs(q.x - lo), std::abs(q.x - hi)), dy = std::min(std::abs(q.y - lo), std::abs(q.y - hi));
      bool inX = q.x >= lo - 2 && q.x <= hi + 2, inY = q.y >= lo - 2 && q.y <= hi + 2;
      // Within two units of the box, a point's error is its distance to the nearest edge line;
      // farther out it gets a value that is sure to fail.
      worst = std::max(worst, inX && inY ? std::min(dx, dy) : 1e9);
    }
  EXPECT_LE(worst, 1.0 * kUnitsPerPixel);
}

// A white picture with a red circle, a green square, a blue bar and a black
// speck of four pixels.
Picture ThreeShapes() {
  // ImageMagick counts y from the top, At from the bottom: in this 200-pixel-high picture the
  // circle drawn round y = 60 has its centre at At(60, 140).
  return DrawPicture(300, 200,
              "-fill 'rgb(200,0,0)' -draw 'circle 60,60 100,60' -fill 'rgb(0,150,0)' -draw 'rectangle 150,20 250,120' "
              "-fill 'rgb(0,0,220)' -draw 'rectangle 20,150 200,180' -fill black -draw 'rectangle 270,170 271,171'");
}

TEST_F(Autotrace, AMarqueeTracesEveryAreaOnceAndOneUndoRemovesThem) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  Picture shapesPicture = ThreeShapes();
  ASSERT_EQ(shapesPicture.width, 300);
  Place(shapesPicture);
  // The marquee stays five pixels inside the border. The speck's four pixels are below the filter
  // of 8 set by the fixture.
  TraceAt(At(5, 195), At(295, 5));
  auto traced = Traced();
  ASSERT_EQ(traced.size(), 3u) << "the background and the speck give no path";
  std::vector<uint32_t> colours;
  for (const auto& t : traced) colours.push_back(FillColour(t));
  // Sorting by value, blue below green below red, keeps the test independent of the order in which
  // the areas are traced.
  std::sort(colours.begin(), colours.end());
  ASSERT_EQ(colours.size(), 3u);
  EXPECT_TRUE(NearColour(colours[0], 0x0000DC)) << colours[0];
  EXPECT_TRUE(NearColour(colours[1], 0x009600)) << colours[1];
  EXPECT_TRUE(NearColour(colours[2], 0xC80000)) << colours[2];
  ModifyRequest rq{};
  // The bitmap was drawn in a step of its own before the trace, so it must survive this undo as
  // the one object left.
  Modify(MK_UNDO, &rq);
  EXPECT_TRUE(Traced().empty()) << "one Undo removes the whole trace";
  EXPECT_EQ(Objects().size(), 1u);
}

// The edge cases of a trace as a table: where the user points and what the
// picture or settings are, and how many paths come out.
TEST_F(Autotrace, EdgeCases) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  Picture shapesPicture = ThreeShapes();
  Picture blank = DrawPicture(40, 40, "");
  Picture speck = DrawPicture(40, 40, "-fill black -draw 'point 20,20'");
  // A scale of 0 marks the row that needs its own placement; the other rows use Place with its
  // default scale.
  struct Case {
    const char* name;
    const Picture* picture;
    CoordPoint start, end;
    int16_t filter;
    int scale;
    size_t paths;
  } cases[] = {
      {"a marquee one pixel wide", &shapesPicture, At(50, 10), At(50.5, 190), 8, 2, 0},
      {"a marquee one pixel high", &shapesPicture, At(10, 60), At(290, 60.5), 8, 2, 0},
      {"a marquee over the whole picture traces the background too", &shapesPicture, At(-10, 210), At(310, -10), 8,
       2, 4},
      {"a click inside a shape traces the area around it", &shapesPicture, At(60, 140), At(60, 140), 8, 2, 1},
      {"a click with no colour edge", &blank, At(20, 20), At(20, 20), 8, 2, 0},
      {"a click off the picture", &shapesPicture, At(-20, 20), At(-20, 20), 8, 2, 0},
      {"a picture shown at less than a unit a pixel", &shapesPicture, CoordPoint{5, 5}, CoordPoint{5, 5}, 8, 0, 0},
      {"a lone pixel under a filter of 2", &speck, At(1, 39), At(39, 1), 2, 2, 0},
      {"a lone pixel gives no outline even under a filter of 1", &speck, At(1, 39), At(39, 1), 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    TraceFilter = c.filter;
    if (c.scale == 0) {
      HGLOBAL header, bits;
      MakeDib(*c.picture, {}, &header, &bits);
      std::vector<uint16_t> object = BitmapAtom(AddBitmapEntry(header, bits), *c.picture, 0, 0, 1);
      // Halves the shown width after the atom is built: 300 pixels over 150 units is half a unit a
      // pixel, which a whole-number scale can't express.
      SetAtomWord(object.data() + kInstHeaderWords + kSubpathHeaderWords, kBitmapPlacement + 6, 150);
      Buffer(object);
      ModifyRequest rq{};
      Modify(MK_DRAW, &rq);
      TraceAt(c.start, c.end);
      EXPECT_EQ(LockReferenceBitmap(AtomOf(object)), 0) << "nor usable as a reference";
    } else {
      Place(*c.picture);
      TraceAt(c.start, c.end);
    }
    EXPECT_EQ(Traced().size(), c.paths);
    // Finding nothing to trace is not an error, so none of these cases may show a message.
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(Autotrace, ClickAndMarqueeThroughTheTool) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  Picture shapesPicture = ThreeShapes();
  Place(shapesPicture);
  SetCurrentTool(kToolAutotrace);
  // The threshold is three device pixels: 48 units in this view.
  Down(At(10, 139));
  // The pointer strays 8 units each way and is released 4 units from the press, well under the 48.
  // The release at pixel (12, 141) is about eight pixels left of the red circle, so that is the
  // area traced.
  Move(At(14, 143));
  Up(At(12, 141));
  ASSERT_EQ(Traced().size(), 1u) << "a release near the press is a click at the release point";
  EXPECT_TRUE(NearColour(FillColour(Traced()[0]), 0xC80000));
  // Clears the drawing and not the bitmap table; the picture placed next gets an entry of its own.
  FreshDrawing();
  Place(shapesPicture);
  SetCurrentTool(kToolAutotrace);
  Down(At(5, 195));
  Move(At(295, 5));
  Up(At(295, 5));
  EXPECT_EQ(Traced().size(), 3u) << "a release beyond it traces the marquee";
}

TEST_F(Autotrace, EscapeKeepsThePathsMadeAndLeavesTheKey) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  Place(ThreeShapes());
  // The key is held before the trace starts, yet one path is expected: the same marquee gives
  // three without it. It is let go afterwards so that it does not stay down for later tests.
  UserTestKey(VK_ESCAPE, TRUE);
  TraceAt(At(5, 195), At(295, 5));
  UserTestKey(VK_ESCAPE, FALSE);
  EXPECT_EQ(Traced().size(), 1u);
}

TEST_F(Autotrace, FitterClassesAndLimits) {
  // The fitter needs one work entry for each point; the square below uses 17 of these.
  std::vector<PointAngles> work(64);
  CoordPoint one{10, 10};
  EXPECT_EQ(FitCurvesToPoints(&one, work.data(), 1, 0, 0), 0);
  EXPECT_TRUE(Objects().empty());
  // A square of side 400 with points every 100 units, its first point
  // repeated at the end.
  std::vector<CoordPoint> square;
  // Four points a side puts the corners at indices 0, 4, 8 and 12, with the closing copy at 16. So
  // work[4] is the corner (400, 0) and work[1] the point (100, 0) along the first side.
  for (int i = 0; i < 4; ++i) square.push_back({Coord(i * 100), 0});
  for (int i = 0; i < 4; ++i) square.push_back({400, Coord(i * 100)});
  for (int i = 0; i < 4; ++i) square.push_back({Coord(400 - i * 100), 400});
  for (int i = 0; i < 4; ++i) square.push_back({0, Coord(400 - i * 100)});
  square.push_back(square[0]);
  struct Setting {
    int16_t points, corners;
    int16_t cornerClass;
  } settings[] = {{1, 1, kFitSoftCorner}, {10, 10, 0}};
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.corners);
    Fresh();
    SetTracePoints(s.points);
    SetTraceCorners(s.corners);
    ASSERT_EQ(FitCurvesToPoints(square.data(), work.data(), int32_t(square.size()), 0, 0), 1);
    // A nonzero cornerClass must match exactly. The 0 of the second setting stands for any class
    // below kFitSmooth, so such values are folded to 0 before the comparison.
    EXPECT_EQ(s.cornerClass ? work[4].in : work[4].in < kFitSmooth ? 0 : work[4].in, s.cornerClass);
    EXPECT_EQ(work[1].in, kFitRemoved) << "a point along a side adds nothing";
    // No bitmap is placed in this test, so the fitted path is the only object and Objects is used
    // in place of Traced.
    auto objects = Objects();
    ASSERT_EQ(objects.size(), 1u);
    shapes::Outline o = shapes::ReadObject(objects[0].data());
    ASSERT_EQ(o.size(), 1u);
    CoordPoint at = o[0].start;
    for (const shapes::Segment& seg : o[0].segments) {
      EXPECT_FALSE(seg.to.x == at.x && seg.to.y == at.y) << "no zero-length segment";
      at = seg.to;
    }
    EXPECT_EQ(AtomTypeByte(objects[0].data() + kInstHeaderWords + kSubpathHeaderWords + 0), AT_LINE_STYLE);
  }
}

TEST_F(Autotrace, AnOutlineTooLongForOneRecordIsCutWhereTheBuilderRefuses) {
  // A zigzag whose every point is a corner: 6000 lines, more than one
  // record holds.
  std::vector<CoordPoint> zigzag;
  // x runs from -15000 to 14995, which keeps all the points within signed 16-bit coordinates.
  for (int i = 0; i < 6000; ++i) zigzag.push_back({Coord(-15000 + 5 * i), Coord(i % 2 ? 400 : 0)});
  std::vector<PointAngles> work(zigzag.size());
  SetTracePoints(10);
  SetTraceCorners(10);
  EXPECT_EQ(FitCurvesToPoints(zigzag.data(), work.data(), int32_t(zigzag.size()), 0, 0), 1);
  auto objects = Objects();
  ASSERT_EQ(objects.size(), 1u);
  shapes::Outline o = shapes::ReadObject(objects[0].data());
  ASSERT_EQ(o.size(), 1u);
  // 6000 points would give 5999 lines. Fewer shows that the outline was cut, more than 2000 that a
  // long piece was kept, and the fitter still reports success.
  EXPECT_GT(o[0].segments.size(), 2000u);
  EXPECT_LT(o[0].segments.size(), 5999u);
  // The refused point must not leave a path half built, or the next one would start inside it.
  EXPECT_FALSE(CurveBuilder.building);
}

TEST_F(Autotrace, ReferenceColoursAtEveryDepth) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  Picture square = DrawPicture(20, 20, "-fill 'rgb(0,0,255)' -draw 'rectangle 5,5 14,14'");
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    Fresh();
    DibForm form;
    form.bits = bits;
    if (bits == 8) form.clrUsed = 0;  // 0 stands for the whole 256-entry table
    std::vector<Picture> pictures{square};
    // With a count of 0 the header promises 256 entries, so the table is filled up to that size;
    // the filler colour is not used by any pixel.
    if (bits == 8) pictures[0].table.resize(256, 0x123456);
    std::vector<uint16_t> object = Place(pictures[0], form);
    ASSERT_EQ(LockReferenceBitmap(AtomOf(object)), 1);
    EXPECT_EQ(ReferenceBitmapFlag, 1);
    // Unit 20 is pixel 10, inside the square that covers pixels 5 to 14; unit 2 below is pixel 1,
    // in the white margin.
    EXPECT_EQ(GetBitmapColorAt(Coord(20), Coord(20)), 0xFF0000) << "blue as 0x00BBGGRR, the table entry";
    EXPECT_EQ(GetBitmapColorAt(Coord(2), Coord(2)), 0xFFFFFF);
    EXPECT_EQ(GetBitmapColorAt(Coord(-1), Coord(20)), -1) << "left of the picture";
    EXPECT_EQ(GetBitmapColorAt(Coord(20), Coord(-1)), -1) << "below it";
    // Twenty pixels at two units cover units 0 to 39, so 40 is the first one outside.
    EXPECT_EQ(GetBitmapColorAt(Coord(40), Coord(20)), -1) << "right of it";
    UnlockReferenceBitmap();
    EXPECT_EQ(ReferenceBitmapFlag, 0);
    EXPECT_EQ(GetBitmapColorAt(Coord(20), Coord(20)), -1) << "nothing set up";
  }
}

TEST_F(Autotrace, AnIndexPastTheTableReadsMinusOne) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  Picture p = DrawPicture(20, 20, "-fill 'rgb(0,0,255)' -draw 'rectangle 5,5 14,14'");
  // With exactly two entries, 1 - blue is the index of white.
  ASSERT_EQ(p.table.size(), 2u);
  const uint8_t blue = p.At(10, 10);
  // Blue pixels get index 7, past the table, while white ones keep their own. The default depth of
  // 8 bits stores the 7 unchanged.
  for (uint8_t& i : p.index) i = uint8_t(i == blue ? 7 : 1 - blue);
  p.table.push_back(0);  // the block holds three entries, the header tells two
  DibForm form;
  form.clrUsed = 2;
  std::vector<uint16_t> object = Place(p, form);
  ASSERT_EQ(LockReferenceBitmap(AtomOf(object)), 1);
  EXPECT_EQ(GetBitmapColorAt(Coord(20), Coord(20)), -1);
  EXPECT_NE(GetBitmapColorAt(Coord(2), Coord(2)), -1);
}

TEST_F(Autotrace, PicturesTheTracerRefuses) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  Picture p = DrawPicture(20, 20, "-fill 'rgb(0,0,255)' -draw 'rectangle 5,5 14,14'");
  struct Case {
    const char* name;
    DibForm form;
    const char* message;  // of the trace
    // The 24-bit row is the one where the two services differ: the tracer refuses the picture, but
    // its colours can still be read as a reference.
    int16_t reference;    // LockReferenceBitmap's answer
  } cases[] = {
      {"24 bits", {24, 0}, "The Autotrace tool can't trace 24 bit images. 2202", 1},
      {"RLE", {8, -1, 1}, "The Autotrace tool can't trace compressed images. 2203", 0},
      {"a header size past its block", {8, -1, 0, 4000}, "Windows resource error. 2201", 0},
      {"a header size below 40", {8, -1, 0, 12}, "Windows resource error. 2201", 0},
      {"3 bits a pixel", {3}, "Windows resource error. 2201", 0},
      {"a colour count past the block", {8, 70000}, "Windows resource error. 2201", 0},
      {"a width past the rows", {8, -1, 0, 40, 3000}, "Windows resource error. 2201", 0},
      {"a height past the rows", {8, -1, 0, 40, 0, 21}, "Windows resource error. 2201", 0},
      {"a negative height", {8, -1, 0, 40, 0, -20}, "Windows resource error. 2201", 0},
      {"a bits block one byte short", {8, -1, 0, 40, 0, 0, 1}, "Windows resource error. 2201", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // Fresh does not empty the journal, so without this the count of one message would fail from
    // the second case on.
    MessageBoxJournalClear();
    std::vector<uint16_t> object = Place(p, c.form);
    TraceAt(At(1, 10), At(1, 10));
    EXPECT_TRUE(Traced().empty());
    std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.message);
    EXPECT_EQ(LockReferenceBitmap(AtomOf(object)), c.reference);
    UnlockReferenceBitmap();
  }
}

// The pixel services on a picture set up by hand: the nearest edge of a
// click, and a flood whose stack runs out part way.
TEST_F(Autotrace, EdgeSearchAndFloodMarking) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick missing";
  // Black teeth hanging from the top of a white picture, so that a flood of
  // the white leaves a seed under every tooth.
  std::string teeth;
  // Ten teeth, each two columns wide and eleven rows high, with gaps of two columns between them.
  // Counted from the bottom they fill rows 9 to 19.
  for (int x = 2; x < 40; x += 4) teeth += " -draw 'rectangle " + std::to_string(x) + ",0 " + std::to_string(x + 1) + ",10'";
  Picture p = DrawPicture(40, 20, "-fill black" + teeth + " -draw 'rectangle 20,14 25,17'");
  std::vector<uint16_t> object = Place(p);
  ASSERT_EQ(SetUpPixelView(AtomOf(object), true), PV_OK);
  // One bit a pixel, rows padded to 32 bits: 40 columns take 8 bytes, and 20 rows 160.
  std::vector<uint8_t> marks(size_t((40 + 31) / 32 * 4) * 20, 0);
  PixelView.marks = marks.data();
  PixelView.markRowBytes = (40 + 31) / 32 * 4;
  PixelView.marked = 0;
  // Beside the small block (pixel rows 2 to 5 from the bottom, columns 20
  // to 25): in the third ring the right column is tried from its bottom up,
  // and the block's pixel in row 2 is the first that differs from its
  // neighbour towards the click, at which it looks back (left).
  int32_t x = 17, y = 4;
  // The third ring round (17, 4) spans columns 14 to 20 and rows 1 to 7. Going up column 20, row 1
  // is still white and row 2 is the block's lowest.
  EXPECT_EQ(FindEdgeStart(&x, &y), 3);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 2);
  const int32_t white = PixelValueAt(0, 0);
  // Room for eight seeds against ten teeth, so the flood must run out. It reports this with one
  // beep and keeps the pixels marked so far.
  std::vector<PixelXY> stack(8);
  size_t beeps = MessageBeepJournal().size();
  FloodMarkRegion(0, 0, white, stack.data(), int32_t(stack.size()));
  EXPECT_EQ(MessageBeepJournal().size(), beeps + 1) << "the stack ran out";
  const int32_t partly = PixelView.marked;
  EXPECT_GT(partly, 0);
  // Pixel (39, 19) belongs to the last tooth and is black, so the flood of white should not have
  // reached it; the sum below holds either way.
  const bool wasMarked = IsPixelMarked(39, 19);
  for (int i = 0; i < 4; ++i) MarkPixel(39, 19);
  const int32_t counted = PixelView.marked;
  EXPECT_EQ(counted, partly + (wasMarked ? 0 : 1)) << "a pixel counts once";
  std::vector<PixelXY> room(8192);
  FloodMarkRegion(0, 0, white, room.data(), int32_t(room.size()));
  EXPECT_EQ(PixelView.marked, counted) << "a marked seed floods nothing";
  // Marks and count are cleared together, since the count grows only when a pixel is newly marked
  // and would otherwise include the earlier ones.
  std::fill(marks.begin(), marks.end(), 0);
  PixelView.marked = 0;
  FloodMarkRegion(0, 0, white, room.data(), int32_t(room.size()));
  int32_t whites = 0;
  for (int py = 0; py < 20; ++py)
    for (int px = 0; px < 40; ++px) whites += PixelValueAt(px, py) == white;
  // Of 800 pixels the teeth take 220 and the block 24, which leaves 556 white ones, all joined
  // through the rows below the teeth.
  EXPECT_EQ(PixelView.marked, whites) << "with room the whole white area is marked";
  EXPECT_EQ(IsPixelMarked(-1, 0), 1) << "outside the range counts as marked";
  // The marks belong to the local vector, so the global view must drop its pointer before the
  // vector is destroyed.
  PixelView.marks = nullptr;
  ReleasePixelView();
}

}  // namespace
