// Bitmap objects: BMP files of every depth loaded, placed on the page and
// drawn in a Preview view at two zoom levels; sizes from resolutions and
// pictures too large for the coordinates; the cache of dithered copies and
// its discarded blocks; a drawing saved and loaded again; the print path's
// plates, greys and bands; the crop bracket in the object handler's
// metafile; freeing the images a closed drawing used; damaged DIBs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/settings.h"
#include "model/bitmaps.h"
#include "model/modify.h"
#include "model/select.h"
#include "render/bitmapobjects.h"
#include "render/device.h"
#include "render/dither.h"
#include "render/fills.h"
#include "render/plates.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"
#include "render_fixture.h"

namespace {

constexpr COLORREF kLime = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

using Bytes = std::vector<uint8_t>;

Bytes BlockBytes(HGLOBAL h) {
  Bytes out(GlobalSize(h));
  if (const void* p = GlobalLock(h)) {
    std::memcpy(out.data(), p, out.size());
    GlobalUnlock(h);
  }
  return out;
}

BITMAPINFOHEADER HeaderOf(HGLOBAL h) {
  Bytes b = BlockBytes(h);
  return b.size() >= 40 ? ReadDibHeader(b.data()) : BITMAPINFOHEADER{};
}

// Strips of 8 pixels, 4 rows high, at 72 pixels per inch: one pixel is 16
// drawing units, so one screen pixel at 100 %.
const char* kStrips = "-size 8x4 xc:red xc:lime xc:blue +append";
const char* k72Dpi = "-density 72 -units PixelsPerInch";

class BitmapTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    Modify(MK_FREE, nullptr);
    ASSERT_LT(Modify(MK_INITIALISE, nullptr), 0x4000);
    FreeBitmapTable();
    BitmapTable(BT_LOCK, nullptr);
    MessageBoxJournalClear();
    char dir[] = "/tmp/bitmaptestXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    dir_ = dir;
  }
  void TearDown() override {
    PlateListBuilt = false;
    PlateList = PlateListRecord{};
    BitmapTable(BT_RELEASE, nullptr);
    FreeBitmapTable();
    Modify(MK_FREE, nullptr);
    std::string cmd = "rm -rf " + dir_;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    RenderTest::TearDown();
  }

  // A BMP file written by ImageMagick from the arguments.
  std::string MakeBmp(const std::string& name, const std::string& args) {
    std::string path = dir_ + "/" + name;
    std::string cmd = "convert " + args + " -compress none BMP3:" + path + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
  }
  BitmapLoadRequest Load(const std::string& path) {
    BitmapLoadRequest rq{};
    rq.path = path.c_str();
    EXPECT_EQ(LoadBitmapFile(&rq), 1) << path;
    return rq;
  }
  // A bitmap atom of a loaded image placed with its top-left corner at
  // (x, y) in drawing units, cropped by (dx, dy) when they are not 0.
  std::vector<uint16_t> Atom(const BitmapLoadRequest& rq, Coord x, Coord y, Coord dx = 0, Coord dy = 0) {
    std::vector<uint16_t> a(kBitmapWords);
    int16_t placement[8] = {x, Coord(x + rq.width), Coord(y - rq.height), y, dx, dy, rq.width, rq.height};
    MakeBitmapAtom(a.data(), rq.key, placement, rq.header, rq.bits, 0);
    return a;
  }
  // The first path object of layer 1 and its bitmap atom.
  const uint16_t* PlacedBitmap() {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    const uint16_t* found = nullptr;
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK && !found; st = ListMgr(LM_NEXT, &rq))
      if (AtomTypeByte(rq.atom) == AT_INST) found = rq.atom + kInstHeaderWords + kSubpathHeaderWords;
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return found;
  }
  void PrepareScreenPass() {
    SetupViewTransformAt(PlacementOfView(0));
    ResetRenderState(dc);
    Render.viewSlot = 0;
  }
  // A device DC mapping: logical units are pixels, y upward, logical (0, 0)
  // at pixel (20, 20).
  int DeviceMapping() {
    int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrg(dc, -20, 20);
    SetWindowExt(dc, 1, -1);
    SetViewportExt(dc, 1, 1);
    return saved;
  }

  std::string dir_;
};

// ---- Loading and placing -------------------------------------------------------------

TEST_F(BitmapTest, EveryDepthIsLoadedPlacedAndDrawnAtTwoZooms) {
  struct Case {
    const char* name;
    std::string args;
    WORD bits;
    std::vector<COLORREF> strips;
  };
  const std::string grey = "\\( -size 4x20 gradient: -rotate 90 \\)";
  const Case cases[] = {
      {"one.bmp", std::string("-size 8x4 xc:black xc:white xc:black +append -type bilevel ") + k72Dpi, 1,
       {kBlack, kGrey, kBlack}},  // white pixels let the background show
      {"four.bmp", std::string(kStrips) + " -type palette " + k72Dpi, 4, {kRed, kLime, kBlue}},
      {"eight.bmp", std::string(kStrips) + " " + grey + " +append -type palette " + k72Dpi, 8, {kRed, kLime, kBlue}},
      {"rgb.bmp", std::string(kStrips) + " -type truecolor " + k72Dpi, 24, {kRed, kLime, kBlue}},
  };
  PrintSettings print = CurrentPrintSettings;
  print.pageWidth = 4608;
  print.pageHeight = 4608;
  SetPrintSettings(print);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    std::string path = MakeBmp(c.name, c.args);
    ASSERT_EQ(ImportBitmapFile(path.c_str()), 0);
    const uint16_t* atom = PlacedBitmap();
    ASSERT_NE(atom, nullptr);
    const BitmapEntry* entry = GetBitmapEntry(AtomWord(atom, kBitmapRef));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(HeaderOf(entry->header).biBitCount, c.bits);
    EXPECT_STREQ(reinterpret_cast<const char*>(atom) + kBitmapKeyByte * 1, c.name) << "the key is the file name";
    // Centred on the page: 16 units a pixel.
    Coord width = Coord(16 * 8 * c.strips.size() + (c.bits == 8 ? 16 * 20 : 0));
    EXPECT_EQ(AtomShort(atom, kBitmapPlacement + 6), width);
    EXPECT_EQ(AtomShort(atom, kBitmapPlacement), 2304 - width / 2 - 13824);
    EXPECT_EQ(AtomShort(atom, kBitmapPlacement + 7), 64);

    Coord left = AtomShort(atom, kBitmapPlacement), top = AtomShort(atom, kBitmapPlacement + 3);
    const uint16_t* object = atom - kInstHeaderWords - kSubpathHeaderWords;
    EXPECT_TRUE(AtomFlagByte(object) & AF_SELECTED) << "the placed picture is selected";
    EXPECT_TRUE(AtomWord(object + kInstHeaderWords, kSubpathFlags) & SF_BITMAP);
    // Drawn without its selection marks.
    SelectionQuery none{};
    SelectObjects(SK_DESELECT_ALL, &none);
    for (short zoom : {short(3), short(5)}) {
      SCOPED_TRACE(zoom);
      int scale = zoom == 3 ? 1 : 2;
      OpenView(0, kViewWindow, kViewPreview, zoom, Coord(left - 320 / scale), Coord(top + 320 / scale), kW, kH);
      Clear(kGrey);
      Paint();
      Keep((std::string(c.name) + std::to_string(zoom) + ".bmp").c_str());
      for (size_t k = 0; k < c.strips.size(); ++k) {
        int x = 20 + scale * int(8 * k + 4), y = 20 + scale * 2;
        EXPECT_EQ(At(x, y), c.strips[k]) << "strip " << k << " at " << x;
      }
      // The picture's edges: grey outside, its own colour inside.
      EXPECT_EQ(At(19, 20 + scale), kGrey);
      EXPECT_EQ(At(20, 20 + scale), c.strips[0]);
      EXPECT_EQ(At(20 + scale, 20 + 4 * scale), kGrey);
      EXPECT_EQ(At(20 + scale, 20 + 4 * scale - 1), c.strips[0]);
    }
  }
}

TEST_F(BitmapTest, ResolutionsGiveTheSizeAndOversizedPicturesAreScaledToFit) {
  // 300 pixels at 300 per inch are one inch; without a resolution 75 per inch.
  EXPECT_EQ(BitmapPixelsToUnits(300, 11811), 1152);
  EXPECT_EQ(BitmapPixelsToUnits(720, 0), 11059);
  BitmapLoadRequest inch = Load(MakeBmp("inch.bmp", "-size 300x30 xc:red -type truecolor -density 300 -units PixelsPerInch"));
  EXPECT_EQ(inch.width, 1152);
  EXPECT_EQ(inch.height, 115);
  // A file without a resolution is read as 2953 pixels per metre (75.006
  // per inch).
  BitmapLoadRequest plain = Load(MakeBmp("plain.bmp", "-size 720x10 xc:red -type truecolor"));
  EXPECT_EQ(plain.width, BitmapPixelsToUnits(720, 2953));
  EXPECT_EQ(plain.width, 11058);

  // 3000 by 600 pixels at 75 per inch would be 46080 by 9216 units.
  std::string wide = MakeBmp("wide.bmp", "-size 3000x600 xc:black -type bilevel");
  BitmapLoadRequest loaded = Load(wide);
  EXPECT_EQ(loaded.width, 32767);
  EXPECT_NEAR(double(loaded.height) / loaded.width, 0.2, 0.001) << "the shape is kept";
  ASSERT_EQ(ImportBitmapFile(wide.c_str()), 0);
  const uint16_t* atom = PlacedBitmap();
  ASSERT_NE(atom, nullptr);
  int32_t x0 = AtomShort(atom, kBitmapPlacement), x1 = AtomShort(atom, kBitmapPlacement + 1);
  int32_t w = AtomShort(atom, kBitmapPlacement + 6), h = AtomShort(atom, kBitmapPlacement + 7);
  // Kept on the pasteboard, which reaches 8 inches beyond each page edge.
  EXPECT_EQ(x0, -23040);
  EXPECT_EQ(x1, CurrentPrintSettings.pageWidth - 4608);
  EXPECT_EQ(x1 - x0, w);
  EXPECT_NEAR(double(h) / w, 0.2, 0.001);
}

TEST_F(BitmapTest, UnreadableFilesAreReportedAndPlaceNothing) {
  struct Case {
    const char* name;
    std::string contents;
    const char* message;
  };
  // The headers of pictures too large to hold, with no rows behind them:
  // 48 MB and 61 MB, more than one memory block takes, and 858 MB.
  auto header = [](uint32_t width, uint32_t height, uint16_t bits) {
    std::string h(54, '\0');
    auto put = [&](size_t at, uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) h[at + i] = char(v >> (8 * i));
    };
    h[0] = 'B', h[1] = 'M';
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, bits, 2);
    return h;
  };
  const Case cases[] = {
      {"text.bmp", "not a picture at all, but long enough for a header.......", "Incompatible file type."},
      {"large24.bmp", header(4096, 4096, 24), "The picture is too large to import."},
      {"large8.bmp", header(8000, 8000, 8), "The picture is too large to import."},
      {"huge.bmp", header(30000, 30000, 8), "The picture is too large to import."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir_ + "/" + c.name;
    if (!c.contents.empty()) {
      FILE* f = std::fopen(path.c_str(), "wb");
      std::fwrite(c.contents.data(), 1, c.contents.size(), f);
      std::fclose(f);
    }
    MessageBoxJournalClear();
    EXPECT_EQ(ImportBitmapFile(path.c_str()), 1);
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(MessageBoxJournal()[0].text, c.message);
    EXPECT_EQ(MessageBoxJournal()[0].caption, "Import");
    EXPECT_EQ(PlacedBitmap(), nullptr);
  }
  {
    // A real file cut short inside its rows is placed: the rows past the
    // cut are black.
    std::string cut = MakeBmp("cut.bmp", "-size 64x64 xc:red -type truecolor");
    std::string cmd = "truncate -s 2000 " + cut;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    MessageBoxJournalClear();
    EXPECT_EQ(ImportBitmapFile(cut.c_str()), 0);
    EXPECT_TRUE(MessageBoxJournal().empty());
    EXPECT_NE(PlacedBitmap(), nullptr);
    Modify(MK_FREE, nullptr);
    ASSERT_LT(Modify(MK_INITIALISE, nullptr), 0x4000);
  }
  MessageBoxJournalClear();
  EXPECT_EQ(ImportBitmapFile((dir_ + "/missing.bmp").c_str()), 1);
  EXPECT_TRUE(MessageBoxJournal().empty()) << "a file that does not open is not reported here";
}

// ---- The render cache ---------------------------------------------------------------------

TEST_F(BitmapTest, PaletteDisplaysDitherOncePerViewPartAndAgainAfterADiscard) {
  BitmapLoadRequest rq = Load(MakeBmp("rgb.bmp", std::string(kStrips) + " -type truecolor " + k72Dpi));
  std::vector<uint16_t> atom = Atom(rq, -14080, -10320);  // 20 pixels into the view at 100 %
  for (short mode : {kColorModeSixteen, kColorModeCube, kColorModePalette}) {
    SCOPED_TRACE(mode);
    RenderCache(RC_SET_UP, nullptr);
    PrepareScreenPass();
    Render.colorMode = mode;
    Clear(kGrey);
    uint32_t before = RenderCacheDitherCount;
    EXPECT_EQ(DrawBitmapObject(atom.data(), dc, 0.0, BO_SCREEN), 1);
    std::vector<COLORREF> first = Pixels();
    EXPECT_EQ(RenderCacheDitherCount, before + 1);
    if (mode == kColorModeSixteen) {
      EXPECT_EQ(At(24, 22), kRed) << "pure colours are standard colours";
      EXPECT_EQ(At(40, 22), kBlue);
    }
    Clear(kGrey);
    DrawBitmapObject(atom.data(), dc, 0.0, BO_SCREEN);
    EXPECT_EQ(RenderCacheDitherCount, before + 1) << "the second draw comes from the cache";
    EXPECT_EQ(Pixels(), first);

    KernelTestDiscardAll();
    Clear(kGrey);
    DrawBitmapObject(atom.data(), dc, 0.0, BO_SCREEN);
    EXPECT_EQ(RenderCacheDitherCount, before + 2) << "a discarded copy is dithered again";
    EXPECT_EQ(Pixels(), first);
  }
}

TEST_F(BitmapTest, TheCacheReusesItsOldestSlotWhenFull) {
  RenderCache(RC_SET_UP, nullptr);
  auto lookUp = [](uint16_t id) {
    RenderCacheEntry e{};
    e.key[0] = id;
    e.size = 64;
    EXPECT_EQ(RenderCache(RC_LOOK_UP, &e), 1);
    return e;
  };
  for (uint16_t id = 1; id <= kRenderCacheSlots; ++id) EXPECT_EQ(lookUp(id).valid, 0);
  EXPECT_EQ(lookUp(3).valid, 1) << "a hit on a block still held";
  // Key 1 is now the oldest: a new key takes its slot.
  lookUp(100);
  int withOne = 0, withHundred = 0;
  for (int i = 0; i < kRenderCacheSlots; ++i) {
    withOne += RenderCacheSlot(i).key[0] == 1;
    withHundred += RenderCacheSlot(i).key[0] == 100;
    EXPECT_LT(RenderCacheSlot(i).age, kRenderCacheSlots);
  }
  EXPECT_EQ(withOne, 0);
  EXPECT_EQ(withHundred, 1);
  EXPECT_EQ(lookUp(3).valid, 1);
}

// ---- The drawing file ------------------------------------------------------------------------

TEST_F(BitmapTest, ABitmapSavedInADrawingAndLoadedAgainIsIdentical) {
  std::string path = MakeBmp("eight.bmp", std::string(kStrips) + " \\( -size 4x20 gradient: -rotate 90 \\) +append -type palette");
  ListRequest create{};
  create.owner = ListDocumentId;
  create.list = 0;
  ASSERT_EQ(ListMgr(LM_CREATE, &create), LS_OK);
  ASSERT_EQ(ImportBitmapFile(path.c_str()), 0);
  const uint16_t* atom = PlacedBitmap();
  ASSERT_NE(atom, nullptr);
  std::vector<uint16_t> before(atom, atom + kBitmapWords);
  const BitmapEntry* entry = GetBitmapEntry(AtomWord(atom, kBitmapRef));
  Bytes header = BlockBytes(entry->header), bits = BlockBytes(entry->bits);

  std::string drawing = dir_ + "/picture.kwz";
  ListRequest save{};
  save.owner = ListDocumentId;
  save.fileName = drawing.c_str();
  ASSERT_EQ(ListMgr(LM_SAVE, &save), 0);
  // Closing the drawing frees the images only its layers used.
  ListRequest all{};
  ListMgr(LM_FREE_ALL, &all);
  ListMgr(LM_INIT, &all);
  BitmapTable(BT_RELEASE, nullptr);
  EXPECT_FALSE(GetBitmapEntry(1)->header);
  BitmapTable(BT_LOCK, nullptr);

  ListRequest open{};
  open.owner = ListDocumentId;
  open.fileName = drawing.c_str();
  ASSERT_EQ(ListMgr(LM_READ_FILE, &open), 0);
  ListCurrentLayer = 1;
  const uint16_t* loaded = PlacedBitmap();
  ASSERT_NE(loaded, nullptr);
  for (int w = kBitmapKeyByte / 2; w < kBitmapRef; ++w) EXPECT_EQ(loaded[w], before[w]) << "word " << w;
  const BitmapEntry* again = GetBitmapEntry(AtomWord(loaded, kBitmapRef));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(BlockBytes(again->header), header);
  EXPECT_EQ(BlockBytes(again->bits), bits);
}

TEST_F(BitmapTest, ClosingKeepsTheImagesOfThePatternWindowAndTheClipboard) {
  BitmapLoadRequest a = Load(MakeBmp("a.bmp", "-size 4x4 xc:red -type truecolor"));
  BitmapLoadRequest b = Load(MakeBmp("b.bmp", "-size 4x4 xc:blue -type truecolor"));
  BitmapLoadRequest c = Load(MakeBmp("c.bmp", "-size 4x4 xc:lime -type truecolor"));
  auto object = [&](const BitmapLoadRequest& rq) {
    PathBuilder p;
    p.Subpath(0, rq.width, -rq.height, 0);
    p.Raw(Atom(rq, 0, 0));
    return p;
  };
  CreateLayer(LIST_PATTERN);
  CreateLayer(LIST_CLIPBOARD);
  PathBuilder inLayer = object(a), inPattern = object(b), onClipboard = object(c);
  Append(1, inLayer);
  Append(LIST_PATTERN, inPattern);
  Append(LIST_CLIPBOARD, onClipboard);
  BitmapTable(BT_RELEASE, nullptr);
  // Entries 1 to 3 in the order the atoms were made.
  EXPECT_FALSE(GetBitmapEntry(1)->header) << "the layer's image is freed";
  EXPECT_FALSE(GetBitmapEntry(1)->bits);
  EXPECT_TRUE(GetBitmapEntry(2)->header) << "the pattern window's image stays";
  EXPECT_TRUE(GetBitmapEntry(3)->header) << "the clipboard's image stays";
  // A freed entry is taken again first.
  EXPECT_EQ(AddBitmapEntry(GlobalAlloc(GMEM_MOVEABLE, 40), GlobalAlloc(GMEM_MOVEABLE, 4)), 1);
}

// ---- Printers and metafiles ---------------------------------------------------------------------

TEST_F(BitmapTest, MonochromeImagesPrintOnTheBlackPlateOnlyAndLetTheBackgroundShow) {
  BitmapLoadRequest rq = Load(MakeBmp("mono.bmp", std::string("-size 8x4 xc:black xc:white +append -type bilevel ") + k72Dpi));
  std::vector<uint16_t> atom = Atom(rq, 0, 0);
  struct Case {
    uint16_t plateBit;
    bool drawn;
  };
  const Case cases[] = {{0, true}, {BC_CYAN, false}, {BC_MAGENTA, false}, {BC_YELLOW, false}, {BC_SPOT, false},
                        {BC_BLACK, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plateBit);
    // The plate being printed: the list's first entry, or none.
    PlateListBuilt = c.plateBit != 0;
    PlateList.separations = 1;
    PlateList.current = 0;
    PlateList.plates[0].bit = int16_t(c.plateBit);
    Clear(kRed);
    int saved = DeviceMapping();
    EXPECT_EQ(DrawBitmapObject(atom.data(), dc, 1.0 / 16, BO_SCREEN), 1) << "done, drawn or left out";
    RestoreDC(dc, saved);
    EXPECT_EQ(At(24, 22), c.drawn ? kBlack : kRed);
    EXPECT_EQ(At(32, 22), kRed) << "white pixels leave what lies below";
  }
}

TEST_F(BitmapTest, GreyOutputModesPrintAChannelOfTheImage) {
  BitmapLoadRequest rq = Load(MakeBmp("rgb.bmp", std::string(kStrips) + " -type truecolor " + k72Dpi));
  std::vector<uint16_t> atom = Atom(rq, 0, 0);
  const std::pair<short, std::vector<COLORREF>> cases[] = {
      {kColorModeRedGrey, {kWhite, kBlack, kBlack}},
      {kColorModeGreenGrey, {kBlack, kWhite, kBlack}},
      {kColorModeBlueGrey, {kBlack, kBlack, kWhite}},
  };
  for (const auto& [mode, expected] : cases) {
    SCOPED_TRACE(mode);
    ResetRenderState(dc);
    Render.colorMode = mode;
    int saved = DeviceMapping();
    DrawBitmapObject(atom.data(), dc, 1.0 / 16, BO_SCREEN);
    RestoreDC(dc, saved);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(At(20 + 8 * k + 4, 22), expected[k]) << k;
  }
}

TEST_F(BitmapTest, LargeImagesPrintInBandsWithoutGapsOrShifts) {
  // 100 rows in stripes of 10, drawn 300 pixels wide: 900 device bytes a
  // row, so a band holds 54 rows and its edge falls inside a stripe.
  BitmapLoadRequest rq = Load(MakeBmp(
      "stripes.bmp", "-size 100x10 xc:red xc:blue xc:red xc:blue xc:red xc:blue xc:red xc:blue xc:red xc:blue "
                     "-append -type truecolor " + std::string(k72Dpi)));
  ASSERT_EQ(rq.height, 1600);
  std::vector<uint16_t> atom = Atom(rq, 0, 0);
  ResetRenderState(dc);
  Render.colorMode = kColorModeDirect;
  Clear(kWhite);
  int saved = DeviceMapping();
  // 1600 units at 3/16 are 300 device rows: 3 for each image row.
  EXPECT_EQ(DrawBitmapObject(atom.data(), dc, 3.0 / 16, BO_SCREEN), 1);
  RestoreDC(dc, saved);
  for (int y = 20; y < kH; ++y) {
    int imageRow = (y - 20) / 3;
    COLORREF want = (imageRow / 10) % 2 == 0 ? kRed : kBlue;
    ASSERT_EQ(At(100, y), want) << "device row " << y;
  }
}

// The escape records (their data) and the polygons of a memory metafile,
// in order: "P" for a polygon, the comment text for an escape.
std::vector<std::string> MetafileMarks(HMETAFILE mf) {
  std::vector<std::string> out;
  Bytes b = BlockBytes(GetMetaFileBits(mf));
  for (size_t at = 18; at + 6 <= b.size();) {
    uint32_t words = uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
    uint16_t function = uint16_t(b[at + 4] | b[at + 5] << 8);
    if (words < 3 || at + size_t(words) * 2 > b.size()) break;
    if (function == 0x0626) out.emplace_back(reinterpret_cast<const char*>(&b[at + 10]), 8);
    if (function == 0x0324) out.emplace_back("P");
    if (function == 0x0F43) out.emplace_back("image");
    at += size_t(words) * 2;
  }
  return out;
}

TEST_F(BitmapTest, CroppedBitmapsAreBracketedInTheObjectHandlersMetafile) {
  BitmapLoadRequest rq = Load(MakeBmp("rgb.bmp", std::string(kStrips) + " -type truecolor " + k72Dpi));
  const std::pair<std::vector<uint16_t>, std::vector<std::string>> cases[] = {
      {Atom(rq, 0, 0), {"image"}},
      {Atom(rq, 0, 0, -16, 16), {"ZMC scrp", "P", "image", "ZMC ecrp"}},
  };
  for (const auto& [atom, marks] : cases) {
    HDC mdc = CreateMetaFile(nullptr);
    ASSERT_TRUE(mdc);
    DrawBitmapObject(atom.data(), mdc, 0.25, BO_OBJECT_HANDLER);
    HMETAFILE mf = CloseMetaFile(mdc);
    EXPECT_EQ(MetafileMarks(mf), marks);
    DeleteMetaFile(mf);
  }
  // Not while a colour reference is in force.
  DeviceReferenceLocked = 1;
  HDC mdc = CreateMetaFile(nullptr);
  DrawBitmapObject(cases[1].first.data(), mdc, 0.25, BO_OBJECT_HANDLER);
  HMETAFILE mf = CloseMetaFile(mdc);
  DeviceReferenceLocked = 0;
  EXPECT_EQ(MetafileMarks(mf), std::vector<std::string>{"image"});
  DeleteMetaFile(mf);
}

TEST_F(BitmapTest, TheDeviceRendererDrawsPlacedBitmapsLikeTheScreen) {
  BitmapLoadRequest rq = Load(MakeBmp("rgb.bmp", std::string(kStrips) + " -type truecolor " + k72Dpi));
  PathBuilder object;
  object.Subpath(-14080, Coord(-14080 + rq.width), Coord(-10320 - rq.height), -10320);
  SetAtomWord(const_cast<uint16_t*>(object.data()) + kInstHeaderWords, kSubpathFlags, SF_BITMAP);
  object.Raw(Atom(rq, -14080, -10320));
  Append(1, object);
  // The view's rectangle: left, top, right, bottom.
  Coord area[4] = {-14400, -10000, Coord(-14400 + kW * 16 - 1), Coord(-10000 - kH * 16 + 1)};
  constexpr double kPixelsPerMetreAt72 = 72 / 0.0254 + 0.01;
  auto strips = [&] {
    std::vector<COLORREF> out;
    for (int k = 0; k < 3; ++k) out.push_back(At(20 + 8 * k + 4, 22));
    return out;
  };
  const std::vector<COLORREF> want = {kRed, kLime, kBlue};
  FramePreferences.bitmapsInOutline = 1;
  Clear(kGrey);
  Paint();
  EXPECT_EQ(strips(), want) << "screen";
  Clear(kGrey);
  int saved = SaveDC(dc);
  RenderToDC(dc, kPixelsPerMetreAt72, 0, "BITMAP11", area);
  RestoreDC(dc, saved);
  EXPECT_EQ(strips(), want) << "bitmap target";
  Clear(kGrey);
  HDC mdc = CreateMetaFile(nullptr);
  RenderToDC(mdc, 1.0, 0, "METAFILE", area);
  HMETAFILE mf = CloseMetaFile(mdc);
  saved = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportOrg(dc, 0, 0);
  SetViewportExt(dc, kW, kH);
  PlayMetaFile(dc, mf);
  RestoreDC(dc, saved);
  DeleteMetaFile(mf);
  EXPECT_EQ(strips(), want) << "metafile";
}

// ---- Damaged images ---------------------------------------------------------------------------

TEST_F(BitmapTest, ImagesWhoseRowsDoNotFitTheirBlockDrawNothing) {
  BitmapLoadRequest rq = Load(MakeBmp("rgb.bmp", std::string(kStrips) + " -type truecolor " + k72Dpi));
  std::vector<uint16_t> atom = Atom(rq, -14080, -10320);
  BITMAPINFOHEADER h = HeaderOf(rq.header);
  struct Case {
    const char* what;
    void (*damage)(BITMAPINFOHEADER&);
  };
  const Case cases[] = {
      {"taller than its rows", [](BITMAPINFOHEADER& x) { x.biHeight = 4000; }},
      {"wider than its rows", [](BITMAPINFOHEADER& x) { x.biWidth = 3000; }},
      {"compressed", [](BITMAPINFOHEADER& x) { x.biCompression = BI_RLE8; }},
      {"two planes", [](BITMAPINFOHEADER& x) { x.biPlanes = 2; }},
      {"a huge colour table", [](BITMAPINFOHEADER& x) { x.biBitCount = 8, x.biClrUsed = 200000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BITMAPINFOHEADER bad = h;
    c.damage(bad);
    void* p = GlobalLock(rq.header);
    WriteDibHeader(static_cast<uint8_t*>(p), bad);
    GlobalUnlock(rq.header);
    for (short mode : {kColorModeDirect, kColorModeSixteen}) {
      PrepareScreenPass();
      Render.colorMode = mode;
      Clear(kGrey);
      EXPECT_EQ(DrawBitmapObject(atom.data(), dc, 0.0, BO_SCREEN), 0);
      EXPECT_EQ(Count(kGrey), kW * kH);
      int saved = DeviceMapping();
      EXPECT_EQ(DrawBitmapObject(atom.data(), dc, 1.0, BO_SCREEN), 0);
      RestoreDC(dc, saved);
    }
  }
}

// ---- DIB helpers --------------------------------------------------------------------------------

TEST_F(BitmapTest, BmpFilesWrittenFromABitmapReadBackTheSame) {
  HDC screen = GdiTestScreenDC();
  HBITMAP bm = CreateCompatibleBitmap(screen, 12, 5);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bm);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r{0, 0, 12, 5};
  FillRect(mem, &r, red);
  SetPixel(mem, 3, 1, kBlue);
  SelectObject(mem, old);
  DeleteObject(red);
  DeleteDC(mem);

  HGLOBAL dib = DibFromBitmap(bm, BI_RGB, 24, HPALETTE());
  DeleteObject(bm);
  ASSERT_TRUE(dib);
  std::string path = dir_ + "/out.bmp";
  EXPECT_EQ(WriteBmpFile(path.c_str(), dib), 0);
  EXPECT_EQ(WriteBmpFile(path.c_str(), HGLOBAL()), 2);
  EXPECT_EQ(WriteBmpFile((dir_ + "/no/such/dir.bmp").c_str(), dib), 2);

  BitmapLoadRequest back = Load(path);
  EXPECT_EQ(HeaderOf(back.header).biWidth, 12);
  // Drawn 1:1 through the packed form.
  Clear(kWhite);
  EXPECT_GT(StretchDibToDC(dc, 0, 0, 12, 5, dib, 0, 0, 12, 5, SRCCOPY), 0);
  EXPECT_EQ(At(3, 1), kBlue);
  EXPECT_EQ(At(4, 1), kRed);
  GlobalFree(dib);
  GlobalFree(back.header);
  GlobalFree(back.bits);

  uint8_t core[12] = {12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 4, 0};
  EXPECT_EQ(DibColorCountOf(core), 16u);
  EXPECT_EQ(DibColorTableSize(core), 48u);
}

}  // namespace
