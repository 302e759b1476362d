// The rendered exports: RenderToDib's size, depth and colour table through
// the DIB device, the placeable metafile file, the bitmap export, and the
// Bitmap Options and Encapsulated PostScript dialogs on the headless screen.
#include "exchange/renderexport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "../render/object_fixture.h"
#include "../support/libwmf.h"
#include "base/atombuffer.h"
#include "base/bytes.h"
#include "base/globalblock.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "exchange/importexport.h"
#include "exchange/rasterwrite.h"
#include "render/device.h"
#include "render/print.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);

// The path has no line style, so no stroke width adds to the object's bounds and the sizes worked
// out in the tests hold. Subpath takes both x values first, then both y values; Rect takes corner
// by corner.
Object FilledRect(Coord x0, Coord y0, Coord x1, Coord y1, COLORREF colour) {
  Object o;
  o.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(SolidFill(colour)).Rect(x0, y0, x1, y1);
  return o;
}

// The header words and pixels of a packed DIB.
struct DibView {
  // A copy of the whole block, so the view stays valid after the handle is freed.
  std::vector<uint8_t> bytes;
  int Width() const { return int(Le32(bytes.data() + 4)); }
  int Height() const { return int(Le32(bytes.data() + 8)); }
  int Bits() const { return Le16(bytes.data() + 14); }
  uint32_t PixelsPerMetre() const { return Le32(bytes.data() + 24); }
  COLORREF TableEntry(int i) const {
    // A table entry is stored blue, green, red, spare, the reverse of the order RGB takes.
    const uint8_t* e = bytes.data() + 40 + 4 * i;
    return RGB(e[2], e[1], e[0]);
  }
  // The colour of pixel (x, y), y from the top.
  COLORREF At(int x, int y) const {
    // Rows are padded to four bytes: 75 pixels of 4 bits are 300 bits, rounded up to 320, or 40
    // bytes.
    const size_t rowBytes = ((size_t(Bits()) * Width() + 31) / 32) * 4;
    // Assumes a full colour table of 2^bits entries before the pixels. Rows are stored bottom up,
    // so y 0 is the last one in the block.
    const uint8_t* row = bytes.data() + 40 + 4 * (size_t(1) << Bits()) + rowBytes * size_t(Height() - 1 - y);
    // The leftmost pixel sits in the highest bits of its byte: an even x takes the upper half at 4
    // bits, and x 0 the top bit at 1 bit. A depth other than 8 or 4 is read as 1 bit.
    int index = Bits() == 8 ? row[x] : Bits() == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                                   : (row[x / 8] >> (7 - x % 8)) & 1;
    return TableEntry(index);
  }
};

// The handle stays with the caller, which can free it as soon as the copy is made.
DibView Copy(HGLOBAL dib) {
  GlobalLockRef lock(dib);
  const uint8_t* p = static_cast<const uint8_t*>(lock.data);
  return DibView{std::vector<uint8_t>(p, p + GlobalSize(dib))};
}

// A file that can't be opened gives an empty string, so the checks on the content fail rather than
// the read.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Puts the global state these exports depend on into a known condition: empty message journal, an
// atom buffer, printing not limited to the selection, default export options and a fresh
// directory. DisplayColors is saved here and put back in TearDown, because tests change it.
class RenderExportTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    MessageBoxJournalClear();
    // An existing buffer is used as it is. The flag is set only if this fixture's own allocation
    // succeeded, so TearDown doesn't free a buffer that belongs to someone else.
    if (!AtomBuffer) ownBuffer_ = AllocAtomBuffer() == 0;
    savedColours_ = DisplayColors;
    PrintSettings print = CurrentPrintSettings;
    print.selectedOnly = 0;
    SetPrintSettings(print);
    ExportOptions = BitmapExportOptions{};
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/renderexportXXXXXX";
    dir_ = mkdtemp(dir);
  }
  void TearDown() override {
    DisplayColors = savedColours_;
    if (ownBuffer_) FreeAtomBuffer();
    FreeDeviceRenderBlocks();
    std::system(("rm -rf " + dir_).c_str());
    RenderTest::TearDown();
  }
  // A red rectangle 1152 units (one inch) wide and 576 high, a blue one
  // in its upper right quarter.
  void InchDrawing() {
    // y grows upwards here, so 432 to 576 is the top of the drawing. Blue is appended second and
    // lies over the red. It covers a quarter of the width and a quarter of the height.
    Object red = FilledRect(0, 0, 1152, 576, kRed);
    AppendToLayer(red);
    Object blue = FilledRect(864, 432, 1152, 576, kBlue);
    AppendToLayer(blue);
  }
  std::string In(const char* name) const { return dir_ + "/" + name; }
  int16_t savedColours_ = 0;
  bool ownBuffer_ = false;
  std::string dir_;
};

// ---- RenderToDib ---------------------------------------------------------------------------

TEST_F(RenderExportTest, RenderToDibSizesDepthsAndColourTables) {
  // An inch at 75 dpi should give about 75 by 38 pixels. The bounds count both end units, hence
  // 1153 and 577: 577 * 75 / 1152 + 0.5 is 38.07, cut to 38. At 150 dpi the height comes to 75.6
  // and is cut to 75, not twice 38.
  InchDrawing();
  struct Case {
    int16_t dpi, type, displayColours;
    int width, height, bits;
    // One entry is enough to tell the tables apart: the second step of a 16-grey ramp is 17, of a
    // 256-grey ramp 1, and white for monochrome.
    COLORREF entry1;  // the colour table's second entry
  };
  const Case cases[] = {
      // 1153 x 75 / 1152 + 0.5 and 577 x 75 / 1152 + 0.5, truncated.
      {75, 10, 16, 75, 38, 4, RGB(128, 128, 128)},
      {150, 10, 16, 150, 75, 4, RGB(128, 128, 128)},
      {-1, 10, 16, 75, 38, 4, RGB(128, 128, 128)},   // no resolution: 75
      {75, 1, 16, 75, 38, 4, RGB(17, 17, 17)},        // 16 greys
      {75, 2, 16, 75, 38, 8, RGB(1, 1, 1)},           // 256 greys
      {75, 0, 16, 75, 38, 1, RGB(255, 255, 255)},     // monochrome
      {75, 11, 256, 75, 38, 8, RGB(128, 0, 0)},       // the program's palette: a static colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dpi " << c.dpi << " type " << c.type);
    DisplayColors = c.displayColours;
    HGLOBAL dib = RenderToDib(c.dpi, c.type);
    ASSERT_TRUE(dib);
    DibView v = Copy(dib);
    GlobalFree(dib);
    EXPECT_EQ(v.Width(), c.width);
    EXPECT_EQ(v.Height(), c.height);
    EXPECT_EQ(v.Bits(), c.bits);
    // The product is truncated: 75 * 39.37 = 2952.75 gives 2952. A negative resolution must be
    // recorded as the 75 dpi actually used.
    EXPECT_EQ(v.PixelsPerMetre(), uint32_t((c.dpi < 0 ? 75 : c.dpi) * 39.37));
    EXPECT_EQ(v.TableEntry(1), c.entry1);
  }
  // The journal records message boxes, so an empty one shows that no case reported an error.
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// Checks the position of the colours as well as the size. The blue part starts at 864 * 75 / 1152
// = 56.25 and is 144 * 75 / 1152 = 9.4 rows high, so the sample points keep well clear of the
// edges.
TEST_F(RenderExportTest, RenderToDibDrawsTheDrawingAtItsScale) {
  InchDrawing();
  DisplayColors = 16;
  HGLOBAL dib = RenderToDib(75, RT_COLOURS16);
  ASSERT_TRUE(dib);
  DibView v = Copy(dib);
  GlobalFree(dib);
  // The blue quarter covers x from 56 and y (from the top) up to 9.
  EXPECT_EQ(v.At(10, 30), kRed);
  EXPECT_EQ(v.At(30, 5), kRed);
  EXPECT_EQ(v.At(70, 5), kBlue);
  EXPECT_EQ(v.At(70, 30), kRed);
  // Counting the blue pixels catches a wrong scale that the four samples would miss. The tolerance
  // of 30 allows about one row and one column of rounding: 20 * 10 is 29 above the expected 171.
  int blue = 0;
  for (int y = 0; y < v.Height(); ++y)
    for (int x = 0; x < v.Width(); ++x) blue += v.At(x, y) == kBlue;
  // 288 x 144 units at 75 / 1152: about 19 x 9 pixels.
  EXPECT_NEAR(blue, 19 * 9, 30);
}

// Resolution 0 must act like 75 dpi, as the width shows, and the 256-colour type must give 8 bits
// although the display is set to 16 colours.
TEST_F(RenderExportTest, ResolutionZeroAndType7OnSixteenColoursGiveTheColourCube) {
  InchDrawing();
  DisplayColors = 16;
  HGLOBAL dib = RenderToDib(0, RT_COLOURS256);
  ASSERT_TRUE(dib);
  DibView v = Copy(dib);
  GlobalFree(dib);
  EXPECT_EQ(v.Bits(), 8);
  EXPECT_EQ(v.Width(), 75);
  // Entry 10 + 36 r + 6 g + b holds the cube levels r, g, b.
  EXPECT_EQ(v.TableEntry(10), RGB(0, 0, 0));
  // Level 5 is the full intensity. Red is entry 10 + 180 = 190 and white, the cube's last, is 10 +
  // 180 + 30 + 5 = 225.
  EXPECT_EQ(v.TableEntry(10 + 36 * 5), RGB(255, 0, 0));
  EXPECT_EQ(v.TableEntry(10 + 36 * 5 + 6 * 5 + 5), RGB(255, 255, 255));
  // Pure red and pure blue are corners of the cube, so they come out exact.
  EXPECT_EQ(v.At(10, 30), kRed);
  EXPECT_EQ(v.At(70, 5), kBlue);
}

TEST_F(RenderExportTest, RenderToDibOfABoxTakesTheBoxGrownByStrokes) {
  InchDrawing();
  DisplayColors = 16;
  // Box takes its values as left, right, bottom, top, unlike FilledRect, which takes corner pairs.
  Box box{864, 1152, 432, 576};
  HGLOBAL dib = RenderToDib(75, RT_COLOURS16, &box);
  ASSERT_TRUE(dib);
  DibView v = Copy(dib);
  GlobalFree(dib);
  // The blue object alone lies inside the box: 289 x 75 / 1152 + 0.5.
  EXPECT_EQ(v.Width(), 19);
  // 145 * 75 / 1152 + 0.5 is 9.94, truncated to 9.
  EXPECT_EQ(v.Height(), 9);
  // The middle of the picture: blue here shows that the drawing was shifted to the box and not
  // just cropped in size.
  EXPECT_EQ(v.At(9, 4), kBlue);
}

TEST_F(RenderExportTest, AnEmptyDrawingGivesNoDibAndSaysSo) {
  HGLOBAL dib = RenderToDib(75, RT_COLOURS16);
  EXPECT_FALSE(dib);
  // Exactly one message, so the failure is reported but not repeated by a caller further up.
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Export");
  EXPECT_EQ(MessageBoxJournal()[0].text, "Out of memory.");
}

TEST_F(RenderExportTest, TheDibDeviceRefusesWhatIsNotAWholeDib) {
  // 2952 pixels per metre is 75 dpi. The block must be accepted once unchanged, so that the
  // refusal below can be put down to the altered height.
  HGLOBAL dib = CreateDib(8, 8, RT_COLOURS16, 2952);
  ASSERT_TRUE(dib);
  {
    GlobalLockRef lock(dib);
    // The device context works on the locked block itself, so it is deleted before the lock ends
    // and the block is freed.
    HDC dc = CreateDC("DIB", nullptr, nullptr, lock.data);
    ASSERT_TRUE(dc);
    DeleteDC(dc);
    // Offset 8 is the height. Eight 4-bit pixels take a four-byte row, so 4096 rows would need
    // 16384 bytes of pixels where the block was made for 32.
    PutLe32(static_cast<uint8_t*>(lock.data) + 8, 4096);  // more rows than the block holds
    EXPECT_FALSE(CreateDC("DIB", nullptr, nullptr, lock.data));
  }
  GlobalFree(dib);
  EXPECT_FALSE(CreateDC("DIB", nullptr, nullptr, nullptr));
}

// ---- The placeable metafile --------------------------------------------------------------

TEST_F(RenderExportTest, PlaceableMetafileFileHasTheBoxUnitsAndChecksum) {
  // The rectangle straddles the origin so that the box has negative corners, which must survive as
  // signed 16-bit words.
  Object o = FilledRect(-100, -50, 100, 50, kRed);
  AppendToLayer(o);
  const std::string path = In("DRAWING.WMF");
  ASSERT_EQ(ExportMetafileFile(path.c_str(), 0), 0);
  const std::string file = Read(path);
  // The 22-byte placeable header and the 18-byte standard header must both be there before the
  // fixed offsets below are read.
  ASSERT_GT(file.size(), 22u + 18u);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(file.data());
  EXPECT_EQ(Le32(h), kPlaceableKey);
  EXPECT_EQ(Le16(h + 4), 0);
  EXPECT_EQ(int16_t(Le16(h + 6)), -100);
  EXPECT_EQ(int16_t(Le16(h + 8)), -50);
  EXPECT_EQ(int16_t(Le16(h + 10)), 100);
  EXPECT_EQ(int16_t(Le16(h + 12)), 50);
  // Units per inch, which gives the box its real size: 200 units wide is 200 / 1152 of an inch.
  EXPECT_EQ(Le16(h + 14), 1152);
  EXPECT_EQ(Le32(h + 16), 0u);
  // The checksum is the exclusive or of the ten words before it, bytes 0 to 19, and is stored at
  // 20.
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= Le16(h + 2 * i);
  EXPECT_EQ(Le16(h + 20), sum);
  // A standard metafile follows: its header's size in words covers the rest.
  EXPECT_EQ(Le16(h + 22), 1);  // memory metafile type
  // The size field lies 6 bytes into the standard header and counts words, so it is doubled. The
  // placeable header's 22 bytes don't belong to it.
  EXPECT_EQ(Le32(h + 22 + 6) * 2, file.size() - 22);
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// libwmf renders the placeable file as the program renders the drawing: at
// sample points across the red rectangle and its blue quarter, the same
// colours.
TEST_F(RenderExportTest, LibwmfRendersThePlaceableFileAsTheProgramDoes) {
  InchDrawing();
  const std::string path = In("INCH.WMF");
  ASSERT_EQ(ExportMetafileFile(path.c_str(), 0), 0);
  libwmf::Image theirs;
  // libwmf's tools are optional, so their absence skips the test rather than failing it.
  if (!libwmf::Render(path, dir_, &theirs)) GTEST_SKIP() << "wmf2gd or convert missing";
  DisplayColors = 16;
  HGLOBAL dib = RenderToDib(75, RT_COLOURS16);
  ASSERT_TRUE(dib);
  DibView ours = Copy(dib);
  GlobalFree(dib);
  // Fractions of width and height, y from the top, so pictures of different pixel sizes can be
  // compared. The blue part covers x above 0.75 and y below 0.25: the third point lies in it, and
  // the second and fourth lie just beside and below it.
  const struct {
    double x, y;
  } kSamples[] = {{0.3, 0.5}, {0.6, 0.1}, {0.9, 0.1}, {0.9, 0.7}, {0.1, 0.9}};
  std::string seen, expected;
  for (const auto& p : kSamples) {
    const unsigned char* c = theirs.At(p.x, p.y);
    // Colours are reduced to a class letter, because two renderers needn't agree on exact values.
    seen += libwmf::ColourClass(c[0], c[1], c[2]);
    const COLORREF o = ours.At(int(p.x * ours.Width()), int(p.y * ours.Height()));
    expected += libwmf::ColourClass(GetRValue(o), GetGValue(o), GetBValue(o));
  }
  // The program's own picture is checked against fixed letters first; otherwise two equally wrong
  // pictures would pass.
  EXPECT_EQ(expected, "rrbrr");
  EXPECT_EQ(seen, expected);
}

TEST_F(RenderExportTest, MetafileIntoAMissingDirectoryReportsCreation) {
  Object o = FilledRect(-100, -50, 100, 50, kRed);
  AppendToLayer(o);
  // kExportReported tells the caller that the user has already seen a message, and the journal
  // shows that there was exactly one.
  EXPECT_EQ(ExportMetafileFile(In("NONE/DRAWING.WMF").c_str(), 0), kExportReported);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Error creating file.");
}

TEST_F(RenderExportTest, MetafilePictureHasTheExtentsInHundredthsOfMillimetres) {
  // Ends at 1151 and 575 so that, with both end units counted, the extents are exactly 1152 and
  // 576.
  Object o = FilledRect(0, 0, 1151, 575, kRed);
  AppendToLayer(o);
  HGLOBAL block{};
  ASSERT_EQ(RenderToMetafile(kMetafilePicture, nullptr, &block), 0);
  ASSERT_TRUE(block);
  {
    GlobalLockRef lock(block);
    const METAFILEPICT* p = static_cast<const METAFILEPICT*>(lock.data);
    EXPECT_EQ(p->mm, MM_ANISOTROPIC);
    // 1152 and 576 units of 2.2048611 hundredths, truncated: just under
    // an inch and half an inch.
    EXPECT_EQ(p->xExt, 2539);
    EXPECT_EQ(p->yExt, 1269);
    EXPECT_TRUE(p->hMF);
    // The metafile is an object of its own that the block merely refers to. It must be deleted
    // while the block can still be read, as freeing the block wouldn't release it.
    DeleteMetaFile(p->hMF);
  }
  GlobalFree(block);
}

// ---- The bitmap export ------------------------------------------------------------------

TEST_F(RenderExportTest, BitmapExportWritesEachFileType) {
  InchDrawing();
  DisplayColors = 16;
  struct Case {
    // antiAliased is 1 for rendering at double resolution and averaging down.
    int16_t fileType, colourType, antiAliased;
    const char* name;
    const char* magic;
    const char* size;
  };
  // The anti-aliased TIFF is 37 rows high and not 38, because halving 75 rows drops the odd one.
  // The GIF is asked for in true colour, a type WriteRasterFile refuses for GIF; the export must
  // succeed all the same.
  const Case cases[] = {
      {RF_BMP, RT_COLOURS16, 0, "A.BMP", "BM", "75 38"},
      {RF_BMP, RT_TRUE_COLOUR, 0, "B.BMP", "BM", "75 38"},
      {RF_TIFF, RT_GREYS16, 0, "C.TIF", "II", "75 38"},
      // Rendered 150 x 75 at twice the resolution, then halved.
      {RF_TIFF, RT_TRUE_COLOUR, 1, "D.TIF", "II", "75 37"},
      {RF_PCX, RT_COLOURS256, 0, "E.PCX", "\x0a", "75 38"},
      {RF_GIF, RT_TRUE_COLOUR, 0, "F.GIF", "GIF", "75 38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The exporter takes its settings from this global and not from arguments. SetUp puts the
    // defaults back for the next test.
    ExportOptions.colourType = c.colourType;
    ExportOptions.resolution = 75;
    ExportOptions.antiAliased = c.antiAliased;
    ASSERT_EQ(ExportBitmapFile(In(c.name).c_str(), c.fileType, 0), 0);
    const std::string file = Read(In(c.name));
    // Compares just the leading bytes, as long as the expected signature is.
    EXPECT_EQ(file.compare(0, std::strlen(c.magic), c.magic), 0);
    // identify is optional. Without it the signature and the return value remain as checks.
    if (std::system("command -v identify >/dev/null 2>&1") == 0) {
      std::string out = In("size.txt");
      std::system(("identify -format '%w %h' " + In(c.name) + " > " + out + " 2>/dev/null").c_str());
      EXPECT_EQ(Read(out), c.size);
    }
  }
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// ---- The dialogs on the headless screen --------------------------------------------------

using Step = std::function<void(HWND dialog)>;
// The script for a dialog. A modal dialog doesn't return until it closes, so the test can't act on
// it directly; it queues steps here, and the idle hook runs one each time the dialog waits for
// input.
std::vector<Step> g_steps;
size_t g_stepAt = 0;

// The index moves on before the step's body runs, so if a step leads to another idle call, that
// call takes the next step and doesn't repeat this one. Once the script is used up the hook does
// nothing.
void RunNextStep() {
  if (g_stepAt >= g_steps.size()) return;
  HWND dialog = GetActiveWindow();
  g_steps[g_stepAt++](dialog);
}

// Must be called before the dialog opens. It also rewinds the index, so one test can run several
// scripts in turn.
void Steps(std::vector<Step> steps) {
  g_steps = std::move(steps);
  g_stepAt = 0;
  UserTestSetIdleHook(RunNextStep);
}

// Goes through real mouse input, so a greyed or covered control reacts as it would for a user.
// GetWindowRect gives screen coordinates, and the press lands on the control's centre.
void Press(HWND dialog, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  UserTestMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
}

// The id is captured by value, because the step runs long after this function has returned.
Step Click(int id) {
  return [id](HWND d) { Press(d, id); };
}
// A check on the waiting dialog; the message posted keeps it waiting.
Step Look(std::function<void(HWND)> check) {
  return [check](HWND d) {
    check(d);
    // WM_NULL does nothing in the dialog, so the check leaves its state untouched.
    PostMessage(d, WM_NULL, 0, 0);
  };
}

// Needs no drawing, so it doesn't build on RenderExportTest. The dialogs share one thing with the
// tests, the global ExportOptions, which is reset before each test.
class ExportDialogTest : public testing::Test {
 protected:
  void SetUp() override { ExportOptions = BitmapExportOptions{}; }
  // Without this, leftover steps could fire in a window of a later test.
  void TearDown() override { UserTestSetIdleHook(nullptr); }
  int RunBitmapOptions(BOOL tiff, std::vector<Step> steps) {
    // The script has to be in place first: the next call returns only when the dialog has closed.
    Steps(std::move(steps));
    return RunBitmapOptionsDialog(IDD_BITMAP_OPTIONS, tiff);
  }
};

TEST_F(ExportDialogTest, BitmapOptionsForBmpGreyCompressionAndStoreSixteenColours) {
  // Each flag starts with the opposite of what is expected, so a check that didn't run makes the
  // test fail.
  bool compressionEnabled = true, motorolaEnabled = true, antiAliasEnabled = true, checked75 = false,
       checked256 = false;
  int result = RunBitmapOptions(FALSE, {Look([&](HWND d) {
                                          compressionEnabled = IsWindowEnabled(GetDlgItem(d, IDC_BITOPT_LZW));
                                          motorolaEnabled = IsWindowEnabled(GetDlgItem(d, IDC_BITOPT_MOTOROLA));
                                          antiAliasEnabled = IsWindowEnabled(GetDlgItem(d, IDC_BITOPT_ANTI_ALIASED));
                                          checked75 = IsDlgButtonChecked(d, IDC_BITOPT_DPI75);
                                          checked256 = IsDlgButtonChecked(d, IDC_BITOPT_COLOURS256);
                                        }),
                                        Click(IDC_BITOPT_COLOURS16), Click(IDC_BITOPT_DPI150), Click(IDOK)});
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(compressionEnabled);
  EXPECT_FALSE(motorolaEnabled);
  EXPECT_FALSE(antiAliasEnabled);
  EXPECT_TRUE(checked75);   // the defaults: 75 dpi, 256 colours
  EXPECT_TRUE(checked256);
  EXPECT_EQ(ExportOptions.colourType, RT_COLOURS16);
  EXPECT_EQ(ExportOptions.resolution, 150);
}

// True colour is chosen first and the anti-aliasing box is looked at after that, before it is
// clicked itself. In the BMP test above, with 256 colours, the same box is greyed.
TEST_F(ExportDialogTest, BitmapOptionsForTiffStoreCompressionOrderAndAntiAliasing) {
  bool antiAliasEnabled = false;
  int result = RunBitmapOptions(TRUE, {Click(IDC_BITOPT_TRUE_COLOUR), Look([&](HWND d) {
                                         antiAliasEnabled = IsWindowEnabled(GetDlgItem(d, IDC_BITOPT_ANTI_ALIASED));
                                       }),
                                       Click(IDC_BITOPT_ANTI_ALIASED), Click(IDC_BITOPT_LZW),
                                       Click(IDC_BITOPT_MOTOROLA), Click(IDOK)});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(antiAliasEnabled);
  EXPECT_EQ(ExportOptions.colourType, RT_TRUE_COLOUR);
  // The two check boxes and the byte order are stored along with the colour type by OK; a click
  // that had no effect would show here.
  EXPECT_EQ(ExportOptions.antiAliased, 1);
  EXPECT_EQ(ExportOptions.compression, kTiffLzw);
  EXPECT_EQ(ExportOptions.byteOrder, kTiffMotorola);
}

TEST_F(ExportDialogTest, ACustomResolutionMustBeAWholeNumberAboveZero) {
  struct Case {
    const char* typed;
    int16_t stored;  // -1: the dialog stays open and Cancel keeps the default
  };
  const Case cases[] = {{"0", -1}, {"abc", -1}, {"-5", -1}, {"200", 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ExportOptions = BitmapExportOptions{};
    bool stillOpen = false;
    // Lives for the whole loop pass, and so outlasts the steps that refer to it.
    std::string typed = c.typed;
    // The text goes in before the custom button is chosen, and OK then has to judge it.
    std::vector<Step> steps = {Look([&](HWND d) { SetDlgItemText(d, IDC_BITOPT_DPI_FIELD, typed.c_str()); }),
                               Click(IDC_BITOPT_DPI_CUSTOM), Click(IDOK)};
    // After a refused OK the dialog must still be there for two more steps. Had it closed, the
    // look would not run, stillOpen would stay false and the result would be IDOK.
    if (c.stored < 0) {
      steps.push_back(Look([&](HWND d) { stillOpen = GetDlgItem(d, IDC_BITOPT_DPI_FIELD) != HWND(); }));
      steps.push_back(Click(IDCANCEL));
    }
    int result = RunBitmapOptions(FALSE, steps);
    if (c.stored < 0) {
      EXPECT_TRUE(stillOpen);
      EXPECT_EQ(result, IDCANCEL);
      // The bad text must not have reached the stored options.
      EXPECT_EQ(ExportOptions.resolution, kDefaultExportResolution);
    } else {
      EXPECT_EQ(result, IDOK);
      EXPECT_EQ(ExportOptions.resolution, c.stored);
    }
  }
}

// The preview number goes in and out through the pointer: 2 is the TIFF button and 1 the metafile
// button, the same numbers ExportEpsFile takes.
TEST_F(ExportDialogTest, EpsOptionsShowAndStoreThePreview) {
  int16_t preview = 2;
  bool tiffShown = false;
  Steps({Look([&](HWND d) { tiffShown = IsDlgButtonChecked(d, IDC_EPSOPT_TIFF); }), Click(IDC_EPSOPT_METAFILE),
         Click(IDOK)});
  EXPECT_EQ(RunEpsOptionsDialog(HWND(), &preview), IDOK);
  EXPECT_TRUE(tiffShown);
  EXPECT_EQ(preview, 1);
  // Starts from the stored 1, picks no preview and cancels, so the variable must keep its 1.
  Steps({Click(IDC_EPSOPT_NONE), Click(IDCANCEL)});
  EXPECT_EQ(RunEpsOptionsDialog(HWND(), &preview), IDCANCEL);
  EXPECT_EQ(preview, 1);
}

}  // namespace

namespace {

// ---- Encapsulated PostScript ------------------------------------------------------------

class EpsExportTest : public RenderExportTest {
 protected:
  void SetUp() override {
    RenderExportTest::SetUp();
    PrintSettings print = CurrentPrintSettings;
    // 9792 by 12672 units are 8.5 by 11 inches at 1152 to the inch.
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    print.scale = 1.0;
    print.separations = 0;
    // Printer's marks and separations are off and the scale is 1, so the job holds the plain
    // drawing. The red rectangle, an inch in from the page corner, is one inch by half an inch.
    for (int16_t& m : print.marks) m = 0;
    SetPrintSettings(print);
    Object o = FilledRect(Coord(kPageCorner + 1152), Coord(kPageCorner + 1152), Coord(kPageCorner + 2304),
                          Coord(kPageCorner + 1728), kRed);
    AppendToLayer(o);
  }
  // True if the shell finds the tool. The tests use it to leave out the outside checks and still
  // run the others.
  static bool Have(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
  }
};

TEST_F(EpsExportTest, WithoutAPreviewTheFileIsThePostScriptOfThePrintJob) {
  const std::string path = In("BARE.EPS");
  ASSERT_EQ(ExportEpsFile(path.c_str(), 0), 0);
  const std::string file = Read(path);
  EXPECT_EQ(file.compare(0, 4, "%!PS"), 0);
  EXPECT_TRUE(MessageBoxJournal().empty());
  if (Have("gs")) {
    // The nullpage device interprets the file without drawing it, so the exit status tells whether
    // the PostScript runs free of errors.
    EXPECT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage '" + path + "' >/dev/null 2>&1").c_str()),
              0);
  }
}

// The 30-byte header holds a signature, then offset and length for the PostScript, the metafile
// and the TIFF, then a checksum word. An absent part has both numbers zero, and 0xFFFF means that
// no checksum is given.
TEST_F(EpsExportTest, ATiffPreviewFollowsThePostScriptBehindTheHeader) {
  const std::string path = In("TIFF.EPS");
  ASSERT_EQ(ExportEpsFile(path.c_str(), 2), 0);
  const std::string file = Read(path);
  ASSERT_GT(file.size(), 30u);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(file.data());
  // Read as a little-endian number; in the file the bytes are C5 D0 D3 C6.
  EXPECT_EQ(Le32(h), 0xC6D3D0C5u);
  const uint32_t psOffset = Le32(h + 4), psLength = Le32(h + 8);
  EXPECT_EQ(psOffset, 30u);
  EXPECT_EQ(Le32(h + 12), 0u);  // no metafile
  EXPECT_EQ(Le32(h + 16), 0u);
  const uint32_t tiffOffset = Le32(h + 20), tiffLength = Le32(h + 24);
  EXPECT_EQ(Le16(h + 28), 0xFFFF);
  EXPECT_EQ(file.compare(psOffset, 4, "%!PS"), 0);
  EXPECT_EQ(tiffOffset, psOffset + psLength);
  // The sum is made in size_t so that two large 32-bit values can't wrap round. It is an ASSERT
  // because the sections are cut out by these numbers next.
  ASSERT_EQ(size_t(tiffOffset) + tiffLength, file.size());
  EXPECT_EQ(file.compare(tiffOffset, 2, "II"), 0);
  const std::string tiff = In("PREVIEW.TIF"), ps = In("SECTION.PS");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a tool opens it.
  std::ofstream(tiff, std::ios::binary) << file.substr(tiffOffset, tiffLength);
  std::ofstream(ps, std::ios::binary) << file.substr(psOffset, psLength);
  if (Have("identify")) {
    const std::string out = In("tiff.txt");
    std::system(("identify -format '%w %h %z %x' '" + tiff + "' > '" + out + "' 2>/dev/null").c_str());
    // 1153 x 577 units at 75 dpi, 4 bits.
    EXPECT_EQ(Read(out).substr(0, 10), "75 38 4 75");
  }
  if (Have("tiffinfo")) {
    const std::string out = In("tiffinfo.txt");
    std::system(("tiffinfo '" + tiff + "' > '" + out + "' 2>&1").c_str());
    const std::string info = Read(out);
    EXPECT_NE(info.find("Bits/Sample: 4"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: None"), std::string::npos) << info;
  }
  if (Have("gs")) {
    EXPECT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage '" + ps + "' >/dev/null 2>&1").c_str()), 0);
  }
}

TEST_F(EpsExportTest, AMetafilePreviewIsAStandardMetafile) {
  const std::string path = In("WMF.EPS");
  ASSERT_EQ(ExportEpsFile(path.c_str(), 1), 0);
  const std::string file = Read(path);
  ASSERT_GT(file.size(), 30u);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(file.data());
  // The metafile's pair of numbers sits at 12 and 16, between those of the PostScript and the
  // TIFF, whose offset stays zero.
  const uint32_t mfOffset = Le32(h + 12), mfLength = Le32(h + 16);
  EXPECT_EQ(mfOffset, 30u + Le32(h + 8));
  ASSERT_EQ(size_t(mfOffset) + mfLength, file.size());
  EXPECT_EQ(Le32(h + 20), 0u);
  // The metafile's header counts its own size in words.
  EXPECT_EQ(Le32(h + mfOffset + 6) * 2, mfLength);
  // SetMetaFileBits takes a global memory handle, so the section is copied out of the string
  // first. The inner scope ends the lock before the handle is passed on.
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, mfLength);
  {
    GlobalLockRef lock(bits);
    std::memcpy(lock.data, file.data() + mfOffset, mfLength);
  }
  HMETAFILE mf = SetMetaFileBits(bits);
  ASSERT_TRUE(mf);
  // Playing it onto the fixture's device context shows that the records can be read, not just the
  // header.
  EXPECT_TRUE(PlayMetaFile(dc, mf));
  DeleteMetaFile(mf);
}

TEST_F(EpsExportTest, AnUnwritableTargetSaysSoAndLeavesNothing) {
  // A preview is asked for as well, but the missing directory must give one message, not one for
  // each part of the file.
  EXPECT_EQ(ExportEpsFile(In("NONE/X.EPS").c_str(), 2), kExportReported);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Error creating file.");
}

}  // namespace
