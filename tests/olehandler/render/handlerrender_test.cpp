// The object handler's drawing of Native data on memory DCs, metafile DCs
// and palette displays: bounds, the grey box, band heights, clip paths,
// colour modes, the cached picture and the handle table's bounds.
#include <cstdlib>

#include "native_fixture.h"
#include "olehandler/handlerrender.h"
#include "render/outputpalette.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreyBrush = RGB(128, 128, 128);

struct FreeOnExit {
  HGLOBAL h;
  ~FreeOnExit() {
    if (h) GlobalFree(h);
  }
};

void FilledRect(HDC dc, COLORREF colour, int l, int t, int r, int b) {
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old = SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, l, t, r, b);
  SelectObject(dc, old);
  DeleteObject(brush);
}

// ---- bounds

struct BoundsCase {
  int16_t xmin, xmax, ymin, ymax;
  RECT himetric;
};

TEST(NativeBounds, HimetricOfTheHeaderExtent) {
  const BoundsCase cases[] = {
      {0, 1151, 0, 575, {0, 0, 2540, -1270}},        // an inch by half an inch
      {0, 15999, 0, 7999, {0, 0, 32767, -16383}},    // too wide: the longer side is held
      {-500, 651, 100, 675, {0, 0, 2540, -1270}},    // the extent's place does not matter
      {0, 4000, 0, 31999, {0, 0, 4096, -32767}},     // too high
      {10, 5, 0, 100, {0, 0, 0, 0}},                 // reversed: no size
  };
  for (const BoundsCase& c : cases) {
    HGLOBAL native = NativeBlock({{"DRHD", HeaderBody(c.xmin, c.xmax, c.ymin, c.ymax)}});
    FreeOnExit guard{native};
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(NativeBoundsToHimetric(&r, native, ""), 0);
    EXPECT_EQ(r.left, c.himetric.left);
    EXPECT_EQ(r.top, c.himetric.top);
    EXPECT_EQ(r.right, c.himetric.right) << c.xmax;
    EXPECT_EQ(r.bottom, c.himetric.bottom) << c.ymax;
    NativeBounds b{};
    EXPECT_EQ(ReadNativeBounds("", native, b), 0);
    EXPECT_EQ(b.left, c.xmin);
    EXPECT_EQ(b.right, c.xmax);
    EXPECT_EQ(b.bottom, c.ymin);
    EXPECT_EQ(b.top, c.ymax);
  }
}

TEST(NativeBounds, UnreadableDataGivesBlankOrNothing) {
  NativeBounds b{1, 2, 3, 4};
  EXPECT_EQ(ReadNativeBounds("", HGLOBAL(), b), 7);
  EXPECT_EQ(b.left | b.top | b.right | b.bottom, 0);
  RECT r{};
  EXPECT_EQ(NativeBoundsToHimetric(&r, HGLOBAL(), ""), 7);
  // Data that is no drawing: read, but no extent found.
  HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  FreeOnExit guard{junk};
  EXPECT_EQ(ReadNativeBounds("", junk, b), 0);
  EXPECT_EQ(b.left | b.top | b.right | b.bottom, 0);
  // A header chunk that claims more than the block holds is not read.
  HGLOBAL whole = NativeBlock({{"DRHD", HeaderBody(0, 1151, 0, 1151)}});
  Bytes form = BlockBytes(whole);
  GlobalFree(whole);
  form[16] = 0xFF;
  HGLOBAL cut = GlobalAlloc(GMEM_MOVEABLE, DWORD(form.size()));
  std::memcpy(GlobalLock(cut), form.data(), form.size());
  GlobalUnlock(cut);
  FreeOnExit cutGuard{cut};
  EXPECT_EQ(ReadNativeBounds("", cut, b), 0);
  EXPECT_EQ(b.right, 0);
}

// A link item's name walks the lists, but the bounds stay the drawing's.
TEST(NativeBounds, LinkItemMeasuresTheWholeDrawing) {
  Bytes layer;
  Put16(layer, 251);
  HGLOBAL native = NativeBlock({{"DRHD", HeaderBody(0, 2303, 0, 1151)}, {"LAYR", layer}, {"CHNK", Bytes(10, 0)}});
  FreeOnExit guard{native};
  NativeBounds b{};
  EXPECT_EQ(ReadNativeBounds("Frame 1", native, b), 0);
  EXPECT_EQ(b.right, 2303);
  EXPECT_EQ(b.top, 1151);
}

// ---- drawing without a metafile, and the band height

TEST(DrawNative, WithoutMetafileAGreyBoxAndMemoryStatus) {
  MemoryCanvas canvas(100, 100);
  HGLOBAL native = NativeBlock({{"DRHD", HeaderBody(0, 1151, 0, 1151)}});
  FreeOnExit guard{native};
  RECT bounds{10, 10, 60, 60};
  EXPECT_EQ(DrawNative(canvas.dc, HDC(), &bounds, "", native), 4);
  EXPECT_EQ(canvas.At(30, 30), kGreyBrush);
  EXPECT_EQ(canvas.At(70, 70), kWhite);
  EXPECT_EQ(DrawNative(canvas.dc, HDC(), &bounds, "", HGLOBAL()), 4);
}

TEST(DrawNative, BandHeightFromTheOlderSettingsFile) {
  const struct {
    const char* value;
    int32_t units;
  } cases[] = {{nullptr, 288}, {"0", 150}, {"5", 150}, {"x", 150}, {"2.5", 720}, {"0.1", 28}, {"4", 1152}};
  for (const auto& c : cases) {
    WritePrivateProfileString("Print", "Band", c.value, "KWZ100.INI");
    EXPECT_EQ(HandlerBandHeight(), c.units) << (c.value ? c.value : "(none)");
  }
  WritePrivateProfileString("Print", "Band", nullptr, "KWZ100.INI");
}

// ---- the metafile played

// A blue square with a red diamond clipped out of a larger red square.
HGLOBAL ClippedDiamond() {
  return InchDrawing([](HDC dc) {
    FilledRect(dc, kBlue, 10, 10, 40, 40);
    Comment(dc, "sclp");
    const POINT diamond[5] = {{144, 260}, {260, 144}, {144, 28}, {28, 144}, {144, 260}};
    const int counts[1] = {5};
    PolyPolygon(dc, diamond, counts, 1);
    FilledRect(dc, kRed, 0, 0, 288, 288);
    Comment(dc, "eclp");
  });
}

// In device pixels of a 288-pixel canvas: metafile y up, device y down.
int Dy(int y) { return 287 - y; }

TEST(DrawNative, ClipPathLimitsTheFillOnAMemoryDc) {
  MemoryCanvas canvas(288, 288);
  HGLOBAL native = ClippedDiamond();
  FreeOnExit guard{native};
  RECT bounds{0, 0, 288, 288};
  ASSERT_EQ(DrawNative(canvas.dc, HDC(), &bounds, "", native), 0);
  EXPECT_EQ(canvas.At(144, Dy(144)), kRed);
  EXPECT_EQ(canvas.At(144, Dy(250)), kRed);
  EXPECT_EQ(canvas.At(40, Dy(144)), kRed);
  EXPECT_EQ(canvas.At(250, Dy(250)), kWhite);  // outside the diamond
  EXPECT_EQ(canvas.At(30, Dy(270)), kWhite);
  EXPECT_EQ(canvas.At(20, Dy(20)), kBlue);      // drawn before the clip
  // The clip ends with "eclp": the DC's clip is as before.
  RECT box{};
  GetClipBox(canvas.dc, &box);
  EXPECT_EQ(box.right - box.left, 288);
}

// A band region GDI refuses is tried again in thirds: the clip still
// covers the whole diamond.
TEST(DrawNative, RefusedBandRegionIsTriedInThirds) {
  MemoryCanvas canvas(288, 288);
  HGLOBAL native = ClippedDiamond();
  FreeOnExit guard{native};
  RECT bounds{0, 0, 288, 288};
  GdiTestFailNextCreate(OBJ_REGION);
  ASSERT_EQ(DrawNative(canvas.dc, HDC(), &bounds, "", native), 0);
  for (int y : {40, 100, 144, 200, 250}) EXPECT_EQ(canvas.At(144, Dy(y)), kRed) << y;
  EXPECT_EQ(canvas.At(250, Dy(250)), kWhite);
}

// The abort key held: nothing is drawn.
TEST(DrawNative, F12StopsTheDraw) {
  MemoryCanvas canvas(288, 288);
  HGLOBAL native = ClippedDiamond();
  FreeOnExit guard{native};
  RECT bounds{0, 0, 288, 288};
  UserTestKey(VK_F12, TRUE);
  EXPECT_EQ(DrawNative(canvas.dc, HDC(), &bounds, "", native), 0);
  UserTestKey(VK_F12, FALSE);
  GetAsyncKeyState(VK_F12);
  EXPECT_EQ(canvas.At(20, Dy(20)), kWhite);
  EXPECT_EQ(canvas.At(144, Dy(144)), kWhite);
}

// ---- the cached picture

// A packed DIB of one row: header, table, bits.
HGLOBAL PackedDib(int bits, int width, const Bytes& table, const Bytes& row, DWORD sizeImage, DWORD compression = 0) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = 1;
  h.biPlanes = 1;
  h.biBitCount = WORD(bits);
  h.biCompression = compression;
  h.biSizeImage = sizeImage;
  h.biClrUsed = DWORD(table.size() / 4);
  Bytes b(sizeof h);
  std::memcpy(b.data(), &h, sizeof h);
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), row.begin(), row.end());
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, DWORD(b.size()));
  std::memcpy(GlobalLock(g), b.data(), b.size());
  GlobalUnlock(g);
  return g;
}

TEST(CachedBitmap, SamplesEveryDepth) {
  // Table entries as blue, green, red, 0: 0 black, 1 red, 2 green, 3 blue.
  const Bytes table = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  const struct {
    int bits;
    Bytes row;
    COLORREF first, second;
  } cases[] = {
      {4, {0x12, 0, 0, 0}, kRed, RGB(0, 255, 0)},            // the even pixel in the high nibble
      {8, {3, 1, 0, 0}, kBlue, kRed},
      {1, {0x80, 0, 0, 0}, kRed, RGB(0, 0, 0)},             // the most significant bit first
      {24, {255, 0, 0, 0, 0, 255, 0, 0}, kBlue, kRed},
  };
  for (const auto& c : cases) {
    Handler = HandlerRenderState{};
    // 24 bits have no table, 1 bit two entries.
    const Bytes own = c.bits == 24 ? Bytes{} : c.bits == 1 ? Bytes(table.begin(), table.begin() + 8) : table;
    HGLOBAL dib = PackedDib(c.bits, 2, own, c.row, 0);
    // Two pixels over drawing units 0..100 across, one row over 0..100 up.
    ASSERT_EQ(SetUpCachedBitmap(dib, 0, 100, 100, 0), 1) << c.bits;
    EXPECT_EQ(CachedBitmapColorAt(10, 50), int32_t(c.first)) << c.bits;
    EXPECT_EQ(CachedBitmapColorAt(100, 50), int32_t(c.second)) << c.bits;
    EXPECT_EQ(CachedBitmapColorAt(-1, 50), -1);
    EXPECT_EQ(CachedBitmapColorAt(200, 50), -1);
    EXPECT_EQ(SetUpCachedBitmap(dib, 0, 0, 10, 10), 0) << "a second set-up is refused";
    DiscardCachedBitmap();
    EXPECT_EQ(CachedBitmapColorAt(10, 50), -1);
  }
}

TEST(CachedBitmap, CompressedOrShortPicturesAreRefused) {
  Handler = HandlerRenderState{};
  EXPECT_EQ(SetUpCachedBitmap(PackedDib(8, 2, Bytes(8, 0), {0, 0, 0, 0}, 4, BI_RLE8), 0, 10, 10, 0), 0);
  // Rows missing behind the header.
  EXPECT_EQ(SetUpCachedBitmap(PackedDib(24, 100, {}, {0, 0, 0, 0}, 0), 0, 10, 10, 0), 0);
  EXPECT_FALSE(Handler.cached.active);
}

TEST(CachedBitmap, PackedSizeComputesAZeroImageSize) {
  const Bytes table(8, 0);
  for (DWORD sizeImage : {DWORD(0), DWORD(4)}) {
    HGLOBAL dib = PackedDib(1, 2, table, {0x40, 0, 0, 0}, sizeImage);
    Bytes b = BlockBytes(dib);
    EXPECT_EQ(PackedDibBytes(b.data(), uint32_t(b.size())), 40u + 8u + 4u) << sizeImage;
    EXPECT_EQ(PackedDibBytes(b.data(), uint32_t(b.size() - 1)), 0u);
    GlobalFree(dib);
  }
}

// A cached picture announced by "cbrb" is sampled by the texture of the
// next polygon, even with an image size of 0 in its header.
TEST(DrawNative, CachedPictureColoursTheTexture) {
  MemoryCanvas canvas(288, 288);
  HGLOBAL native = InchDrawing([](HDC dc) {
    Comment(dc, "cbrb");
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 1;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 24;
    uint8_t bits[4] = {255, 0, 0, 0};  // blue
    StretchDIBits(dc, 0, 288, 288, -288, 0, 0, 1, 1, bits, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS,
                  SRCCOPY);
    const uint8_t params[8] = {10, 10, 0, 0, 0, 0, 0, 0};
    Comment(dc, "tdat", TextureData(4, 0, params, kRed, kRed));  // Gaseous, not displaced
    const POINT square[5] = {{20, 20}, {268, 20}, {268, 268}, {20, 268}, {20, 20}};
    Polygon(dc, square, 5);
    Comment(dc, "cbre");
  });
  FreeOnExit guard{native};
  RECT bounds{0, 0, 288, 288};
  ASSERT_EQ(DrawNative(canvas.dc, HDC(), &bounds, "", native), 0);
  EXPECT_EQ(canvas.At(144, 144), kBlue);
  EXPECT_EQ(canvas.At(5, 5), kWhite);
}

// ---- textures on a metafile DC

TEST(DrawNative, TexturesOnAMetafileDcBecomeGreyPlaceholders) {
  HGLOBAL native = InchDrawing([](HDC dc) {
    const uint8_t params[8] = {10, 20, 30, 40, 0, 0, 0, 0};
    Comment(dc, "tdat", TextureData(1, 0, params, kRed, kBlue));
    const POINT square[5] = {{40, 40}, {248, 40}, {248, 248}, {40, 248}, {40, 40}};
    Polygon(dc, square, 5);
  });
  FreeOnExit guard{native};
  Bytes recorded = RecordMetafile([&](HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
      RECT bounds{0, 0, 288, 288};
    EXPECT_EQ(DrawNative(dc, HDC(), &bounds, "", native), 0);
  });
  // No picture records: nothing was computed for a metafile.
  for (size_t at = 18; at + 6 <= recorded.size();) {
    const uint32_t words = recorded[at] | recorded[at + 1] << 8 | recorded[at + 2] << 16;
    const uint16_t f = uint16_t(recorded[at + 4] | recorded[at + 5] << 8);
    EXPECT_NE(f, META_STRETCHDIB);
    EXPECT_NE(f, META_SETDIBTODEV);
    if (words < 3) break;
    at += size_t(words) * 2;
  }
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE, DWORD(recorded.size()));
  std::memcpy(GlobalLock(bits), recorded.data(), recorded.size());
  GlobalUnlock(bits);
  HMETAFILE mf = SetMetaFileBits(bits);
  MemoryCanvas canvas(288, 288);
  SetMapMode(canvas.dc, MM_ANISOTROPIC);
  SetViewportExt(canvas.dc, 288, 288);
  SetWindowExt(canvas.dc, 288, 288);
  PlayMetaFile(canvas.dc, mf);
  DeleteMetaFile(mf);
  SetMapMode(canvas.dc, MM_TEXT);
  EXPECT_EQ(canvas.At(144, 144), kGreyBrush);
  EXPECT_EQ(canvas.At(10, 10), kWhite);
}

// ---- colour modes on a palette display

class PaletteDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    GdiCreateScreen(320, 240, 8);
    dc_ = GdiTestScreenDC();
  }
  void TearDown() override {
    if (palette_) {
      SelectPalette(dc_, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
      DeleteObject(palette_);
    }
    GdiCreateScreen(640, 480, 24);
  }
  void Realize(const std::function<PALETTEENTRY(int)>& entry) {
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = entry(i);
    palette_ = CreatePalette(lp);
    SelectPalette(dc_, palette_, FALSE);
    RealizePalette(dc_);
  }
  HDC dc_{};
  HPALETTE palette_{};
};

TEST_F(PaletteDisplay, PaletteDecidesTheColourMode) {
  PALETTEENTRY cube[256]{};
  BuildColorCubePalette(cube);
  const struct {
    const char* name;
    std::function<PALETTEENTRY(int)> entry;
    short mode;
  } cases[] = {
      {"red ramp", [](int i) { return PALETTEENTRY{BYTE(i), 7, 90, 0}; }, kModeRed},
      {"green ramp", [](int i) { return PALETTEENTRY{3, BYTE(i), 3, 0}; }, kModeGreen},
      {"blue ramp", [](int i) { return PALETTEENTRY{0, 50, BYTE(i), 0}; }, kModeBlue},
      {"grey ramp", [](int i) { return PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0}; }, kModeDirect},
      {"colour cube", [&cube](int i) { return cube[i]; }, kModeCube},
  };
  for (const auto& c : cases) {
    Realize(c.entry);
    Handler = HandlerRenderState{};
    Handler.deviceKind = kDeviceDisplay;
    EXPECT_EQ(ChooseOutputColorMode(dc_), c.mode) << c.name;
    EXPECT_EQ(Handler.dither, c.mode != kModeDirect) << c.name;
    SelectPalette(dc_, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(palette_);
    palette_ = HPALETTE();
  }
}

// On a red ramp every colour is drawn as the palette entry of its red byte.
TEST_F(PaletteDisplay, RedRampDrawsTheRedByteAsIndex) {
  Realize([](int i) { return PALETTEENTRY{BYTE(i), 7, 90, 0}; });
  HGLOBAL native = InchDrawing([](HDC dc) { FilledRect(dc, RGB(200, 30, 40), 0, 0, 288, 288); });
  FreeOnExit guard{native};
  RECT bounds{0, 0, 100, 100};
  ASSERT_EQ(DrawNative(dc_, HDC(), &bounds, "", native), 0);
  EXPECT_EQ(GetPixel(dc_, 50, 50) & 0xFFFFFF, RGB(200, 7, 90));
}

// With the program's colour cube realized the draw is in mode 8: a solid
// cube colour is its own entry, and a texture's pixels are dithered to cube
// entries.
TEST_F(PaletteDisplay, ColourCubeDrawsCubeEntries) {
  PALETTEENTRY cube[256]{};
  BuildColorCubePalette(cube);
  Realize([&cube](int i) { return cube[i]; });
  HGLOBAL native = InchDrawing([](HDC dc) {
    FilledRect(dc, RGB(51, 102, 153), 0, 0, 144, 288);
    const uint8_t params[8] = {30, 50, 0, 0, 0, 0, 0, 0};
    Comment(dc, "tdat", TextureData(1, 0, params, RGB(250, 10, 10), RGB(10, 10, 250)));
    const POINT square[5] = {{150, 10}, {280, 10}, {280, 280}, {150, 280}, {150, 10}};
    Polygon(dc, square, 5);
  });
  FreeOnExit guard{native};
  RECT bounds{0, 0, 200, 200};
  ASSERT_EQ(DrawNative(dc_, HDC(), &bounds, "", native), 0);
  EXPECT_EQ(GetPixel(dc_, 40, 100) & 0xFFFFFF, RGB(51, 102, 153));
  int textured = 0, offCube = 0, white = 0;
  for (int y = 20; y < 180; y += 7)
    for (int x = 115; x < 190; x += 5) {
      const COLORREF c = GetPixel(dc_, x, y) & 0xFFFFFF;
      ++textured;
      white += c == kWhite;
      bool inCube = false;
      for (int i = 10; i <= 235 && !inCube; ++i) inCube = RGB(cube[i].peRed, cube[i].peGreen, cube[i].peBlue) == c;
      offCube += !inCube;
    }
  EXPECT_GT(textured, 100);
  EXPECT_EQ(white, 0);
  EXPECT_EQ(offCube, 0);
}

// ---- bad records

// Object indices beyond the table, records that claim more than the
// metafile holds, and restores beyond the metafile's own saves.
TEST(DrawNative, BadRecordsAreBounded) {
  Bytes mf = RecordMetafile([](HDC dc) {
    FilledRect(dc, kRed, 0, 0, 100, 100);
  });
  // Append a DELETEOBJECT and SELECTOBJECT of slot 500 and a RESTOREDC of
  // -5, then a record that claims 1000 words, before the end record.
  ASSERT_GE(mf.size(), 24u);
  mf.erase(mf.end() - 6, mf.end());
  for (uint16_t f : {uint16_t(META_DELETEOBJECT), uint16_t(META_SELECTOBJECT)}) {
    Put32(mf, 4);
    Put16(mf, f);
    Put16(mf, 500);
  }
  Put32(mf, 4);
  Put16(mf, META_RESTOREDC);
  Put16(mf, uint16_t(-5));
  Put32(mf, 1000);
  Put16(mf, META_RECTANGLE);
  Put32(mf, 3);
  Put16(mf, 0);
  const uint32_t words = uint32_t(mf.size() / 2);
  mf[6] = uint8_t(words);
  mf[7] = uint8_t(words >> 8);
  mf[8] = uint8_t(words >> 16);
  HGLOBAL native = NativeBlock({{"DRHD", HeaderBody(0, 1151, 0, 1151)}, {"OWMF", mf}});
  FreeOnExit guard{native};
  MemoryCanvas canvas(288, 288);
  const int levels = SaveDC(canvas.dc);
  RECT bounds{0, 0, 288, 288};
  EXPECT_EQ(DrawNative(canvas.dc, HDC(), &bounds, "", native), 0);
  EXPECT_EQ(canvas.At(50, Dy(50)), kRed);
  // The client's saved state is still there.
  EXPECT_EQ(SaveDC(canvas.dc), levels + 1);
  RestoreDC(canvas.dc, -1);
  RestoreDC(canvas.dc, -1);
}

}  // namespace
