// Rendering to devices: one fixture drawing rendered to a bitmap target
// and into a metafile played back, each compared by pixels with the
// Preview view at the same scale; the metafile fills without clip regions
// and the object handler's comments; the raster printer's page and the
// PostScript printer's job rendered by Ghostscript; the band height.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/printjob.h"
#include "base/readoutcalls.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "effects/envelope.h"
#include "object_fixture.h"
#include "render/device.h"
#include "render/print.h"
#include "render_fixture.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
// 72 dots per inch: the bitmap target's resolution that matches 100 %.
constexpr double kPixelsPerMetre72 = 2835.0;
constexpr int kPage = -13824;

std::vector<uint16_t> PatternFill() {
  std::vector<uint16_t> a(kPatternHeaderWords, 0);
  SetAtomHeader(a.data(), FK_PATTERN, AT_FILL, kPatternHeaderWords);
  return a;
}

// A filled rectangle with no line.
Object FilledRect(Coord x0, Coord y0, Coord x1, Coord y1, const std::vector<uint16_t>& fill) {
  Object o;
  o.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(fill).Rect(x0, y0, x1, y1);
  return o;
}

class DeviceTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ViewSlots[0].viewKind = kViewPreview;
    MessageBoxJournalClear();
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    print.scale = 1.0;
    print.selectedOnly = 0;
    for (int16_t& m : print.marks) m = 0;
    SetPrintSettings(print);
  }
  void TearDown() override {
    WritePrivateProfileString("Print", "Band", nullptr, kSettingsFile);
    PrintSettings print = CurrentPrintSettings;
    for (int16_t& m : print.marks) m = 0;
    SetPrintSettings(print);
    FreeDeviceRenderBlocks();
    RenderTest::TearDown();
  }
  void AppendObject(Object& o) { AppendToLayer(o); }
  // The drawing: a red square with a hole and a blue edge, a green disc of
  // curves, a tall yellow bar crossing several bands and a gradient.
  void BuildFixture() {
    Object ring;
    ring.Subpath(-13200, -11000, -12800, -10600)
        .Add(LineStyle(FK_COLOR, kBlue, 32))
        .Add(SolidFill(kRed))
        .Rect(-13200, -12800, -11000, -10600)
        .Rect(-12600, -12200, -11600, -11200);
    AppendObject(ring);
    Object disc;
    const Coord cx = -9800, cy = -11600, r = 1000, k = 552;
    disc.Subpath(cx - r, cx + r, cy - r, cy + r)
        .Add(LineStyle(FK_NONE))
        .Add(SolidFill(kGreen))
        .Add(PointAtom(AT_MOVE_TO, cx + r, cy));
    std::vector<uint16_t> c(kCurveWords, 0);
    MakeCurveToAtomXY(c.data(), cx, Coord(cy + r), Coord(cx + r), Coord(cy + k), Coord(cx + k), Coord(cy + r), 0);
    disc.Add(c);
    MakeCurveToAtomXY(c.data(), Coord(cx - r), cy, Coord(cx - k), Coord(cy + r), Coord(cx - r), Coord(cy + k), 0);
    disc.Add(c);
    MakeCurveToAtomXY(c.data(), cx, Coord(cy - r), Coord(cx - r), Coord(cy - k), Coord(cx - k), Coord(cy - r), 0);
    disc.Add(c);
    MakeCurveToAtomXY(c.data(), Coord(cx + r), cy, Coord(cx + k), Coord(cy - r), Coord(cx + r), Coord(cy - k), 0);
    disc.Add(c);
    AppendObject(disc);
    Object bar = FilledRect(-8700, -14600, -8300, -10200, SolidFill(kYellow));
    AppendObject(bar);
    Object gradient = FilledRect(-13400, -14400, -11400, -13400, GradientFill(kBlue, kRed));
    AppendObject(gradient);
  }
  // The view's rectangle in drawing units: left, top, right, bottom.
  void ViewArea(Coord area[4]) const {
    area[0] = -14400;
    area[1] = -10000;
    area[2] = Coord(-14400 + kW * 16 - 1);
    area[3] = Coord(-10000 - kH * 16 + 1);
  }
  std::vector<COLORREF> ScreenPixels() {
    Clear();
    Paint();
    Keep("device_screen.bmp");
    return Pixels();
  }
  std::vector<COLORREF> BitmapTargetPixels() {
    Clear();
    Coord area[4];
    ViewArea(area);
    int saved = SaveDC(dc);
    RenderToDC(dc, kPixelsPerMetre72, 0, "BITMAP11", area);
    RestoreDC(dc, saved);
    Keep("device_bitmap.bmp");
    return Pixels();
  }
  HMETAFILE Record(const char* target) {
    HDC mdc = CreateMetaFile(nullptr);
    Coord area[4];
    ViewArea(area);
    RenderToDC(mdc, 1.0, 0, target, area);
    return CloseMetaFile(mdc);
  }
  std::vector<COLORREF> PlayBack(HMETAFILE mf, COLORREF background = kWhite) {
    Clear(background);
    int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrg(dc, 0, 0);
    SetViewportExt(dc, kW, kH);
    PlayMetaFile(dc, mf);
    RestoreDC(dc, saved);
    Keep("device_metafile.bmp");
    return Pixels();
  }
  static int Differences(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }
  // A drawing point in the view's pixels.
  static int PixelX(int x) { return (x + 14400) / 16; }
  static int PixelY(int y) { return (-10000 - y) / 16; }
};

// A band of the blue-to-red gradient: some of each, no green.
bool BlueRedBlend(COLORREF c) { return GetRValue(c) > 0 && GetBValue(c) > 0 && GetGValue(c) == 0; }

// The outlines' edges may round one pixel apart, and the screen flattens
// the disc's curves more coarsely; nothing else differs.
constexpr int kEdgePixels = 2500;

TEST_F(DeviceTest, BitmapTargetMatchesTheScreenAtTheSameScale) {
  BuildFixture();
  // Half-inch bands for special fills and one inch for plain ones, so the
  // bar and the gradient are drawn in several bands.
  WritePrivateProfileString("Print", "Band", "0.5", kSettingsFile);
  std::vector<COLORREF> screen = ScreenPixels();
  std::vector<COLORREF> device = BitmapTargetPixels();
  EXPECT_LT(Differences(screen, device), kEdgePixels);
  // The hole of the ring stays open; the bar has no gaps between bands.
  EXPECT_EQ(At(PixelX(-12100), PixelY(-11700)), kWhite);
  EXPECT_EQ(At(PixelX(-12900), PixelY(-11700)), kRed);
  EXPECT_EQ(At(PixelX(-9800), PixelY(-11600)), kGreen);
  for (int y = -14500; y < -10300; y += 16) ASSERT_EQ(At(PixelX(-8500), PixelY(y)), kYellow) << y;
  EXPECT_TRUE(BlueRedBlend(At(PixelX(-12400), PixelY(-13900))));
  unsigned objects = GdiTestLiveObjects();
  BitmapTargetPixels();
  EXPECT_EQ(GdiTestLiveObjects(), objects);
}

// The walk counts the objects it will draw and advances the readout bar's
// gauge once for each, ending full.
TEST_F(DeviceTest, TheWalkAdvancesTheProgressGaugeOncePerObject) {
  BuildFixture();
  static std::vector<std::array<int32_t, 3>> calls;
  calls.clear();
  auto saved = ReadoutProgressService;
  ReadoutProgressService = [](int16_t level, int32_t done, int32_t total) -> uint32_t {
    calls.push_back({level, done, total});
    return 0;
  };
  BitmapTargetPixels();
  ReadoutProgressService = saved;
  const int32_t objects = 4;  // the ring, the disc, the bar and the gradient
  ASSERT_EQ(calls.size(), size_t(objects));
  for (int32_t i = 0; i < objects; ++i) EXPECT_EQ(calls[size_t(i)], (std::array<int32_t, 3>{0, i + 1, objects}));
}

TEST_F(DeviceTest, MetafilePlaysBackLikeTheScreen) {
  BuildFixture();
  std::vector<COLORREF> screen = ScreenPixels();
  HMETAFILE mf = Record("METAFILE");
  ASSERT_TRUE(mf);
  std::vector<COLORREF> played = PlayBack(mf);
  EXPECT_LT(Differences(screen, played), kEdgePixels);
  EXPECT_EQ(At(PixelX(-12100), PixelY(-11700)), kWhite);
  EXPECT_EQ(At(PixelX(-9800), PixelY(-11600)), kGreen);
  DeleteMetaFile(mf);
}

// A square under an envelope moved 2400 units right is drawn where the
// envelope lies: in the Preview and Outline views, in a bitmap rendition
// and in a metafile.
TEST_F(DeviceTest, WarpedObjectsAreDrawnWhereTheirEnvelopeLies) {
  std::vector<uint16_t> envelope(EnvelopeRecordWords(kWarpMesh));
  MakeEnvelopeRecord(envelope.data(), AT_WARP, Box{-13600, -12800, -12400, -11600}, kWarpMesh);
  for (size_t at = kSubpathHeaderWords; at < envelope.size(); at += AtomLength(&envelope[at])) {
    uint16_t* c = &envelope[at];
    if (AtomTypeByte(c) == AT_MOVE_TO) c[kPointX] = uint16_t(AtomShort(c, kPointX) + 2400);
    if (AtomTypeByte(c) == AT_CURVE_TO)
      for (int x : {kCurveC1X, kCurveC2X, kCurveEndX}) c[x] = uint16_t(AtomShort(c, x) + 2400);
  }
  Object square;
  square.Add(envelope);
  square.Subpath(-11200, -10400, -12400, -11600)
      .Add(LineStyle(FK_COLOR, kBlack, 0))
      .Add(SolidFill(kBlue))
      .Rect(-13600, -12400, -12800, -11600);
  AppendObject(square);
  auto drawnMoved = [&](const char* where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(At(PixelX(-10800), PixelY(-12000)), kBlue);
    EXPECT_EQ(At(PixelX(-13200), PixelY(-12000)), kWhite);
  };
  ScreenPixels();
  drawnMoved("preview");
  BitmapTargetPixels();
  drawnMoved("bitmap");
  HMETAFILE mf = Record("METAFILE");
  ASSERT_TRUE(mf);
  PlayBack(mf);
  DeleteMetaFile(mf);
  drawnMoved("metafile");
  ViewSlots[0].viewKind = kViewOutline;
  Clear();
  Paint();
  int left = 0, stored = 0;
  for (int y = PixelY(-11700); y <= PixelY(-12300); ++y) {
    left += At(PixelX(-11200), y) != kWhite;
    stored += At(PixelX(-13600), y) != kWhite;
  }
  EXPECT_GT(left, 20) << "the outline's left side where the envelope is";
  EXPECT_EQ(stored, 0);
}

TEST_F(DeviceTest, MetafileGradientIsMaskedAndPatternsArePlaceholders) {
  Object gradient = FilledRect(-13400, -12000, -12400, -11000, GradientFill(kBlue, kRed));
  AppendObject(gradient);
  Object pattern = FilledRect(-11400, -12000, -10400, -11000, PatternFill());
  AppendObject(pattern);
  HMETAFILE mf = Record("METAFILE");
  ASSERT_TRUE(mf);
  // Played on any background: outside the outlines nothing changes.
  for (COLORREF background : {kYellow, kGreen}) {
    PlayBack(mf, background);
    EXPECT_TRUE(BlueRedBlend(At(PixelX(-12900), PixelY(-11500))));
    EXPECT_EQ(At(PixelX(-13600), PixelY(-11500)), background);
    EXPECT_EQ(At(PixelX(-12900), PixelY(-12200)), background);
    EXPECT_EQ(At(PixelX(-10900), PixelY(-11500)), kLightGrey);
  }
  DeleteMetaFile(mf);
}

// The escape records of a metafile, in order: their four-letter tags.
std::vector<std::string> CommentTags(HMETAFILE mf, std::vector<uint16_t>* functions = nullptr) {
  HGLOBAL bits = GetMetaFileBits(mf);
  auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
  size_t size = GlobalSize(bits);
  std::vector<std::string> tags;
  for (size_t at = 18; at + 6 <= size;) {
    uint32_t words = p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24;
    uint16_t function = uint16_t(p[at + 4] | p[at + 5] << 8);
    if (words < 3 || function == 0) break;
    if (functions) functions->push_back(function);
    if (function == META_ESCAPE && at + 18 <= size && std::string(reinterpret_cast<const char*>(p + at + 10), 4) == "ZMC ")
      tags.emplace_back(reinterpret_cast<const char*>(p + at + 14), 4);
    at += size_t(words) * 2;
  }
  GlobalUnlock(bits);
  return tags;
}

TEST_F(DeviceTest, ObjectHandlerMetafileBracketsSpecialFillsOnly) {
  Object plain = FilledRect(-13400, -12000, -12400, -11000, SolidFill(kRed));
  AppendObject(plain);
  HMETAFILE mf = Record("OBJHANDLER");
  EXPECT_TRUE(CommentTags(mf).empty());
  DeleteMetaFile(mf);
  Object gradient = FilledRect(-11400, -12000, -10400, -11000, GradientFill(kBlue, kRed));
  AppendObject(gradient);
  mf = Record("METAFILE");
  EXPECT_TRUE(CommentTags(mf).empty());
  DeleteMetaFile(mf);
  mf = Record("OBJHANDLER");
  std::vector<uint16_t> functions;
  EXPECT_EQ(CommentTags(mf, &functions), (std::vector<std::string>{"sclp", "sfil", "efil", "eclp"}));
  // The clip outline follows the opening comment.
  auto sclp = std::find(functions.begin(), functions.end(), uint16_t(META_ESCAPE));
  ASSERT_NE(sclp, functions.end());
  EXPECT_NE(std::find(sclp, functions.end(), uint16_t(META_POLYPOLYGON)), functions.end());
  DeleteMetaFile(mf);
}

TEST_F(DeviceTest, BandHeightFromTheSettingsFile) {
  struct Case {
    const char* text;
    int units;
  } cases[] = {{nullptr, 1152}, {"0", 1152}, {"5", 1152}, {"0.5", 576}, {"4", 4608}, {"junk", 1152}};
  for (const Case& c : cases) {
    WritePrivateProfileString("Print", "Band", c.text, kSettingsFile);
    EXPECT_EQ(BandHeightUnits(), c.units) << (c.text ? c.text : "none");
  }
}

TEST_F(DeviceTest, CurveHeavyOutlineIsFlattenedCoarserOrReported) {
  // 1700 curves: at the rendering's level 4 they need 27200 points; two
  // levels coarser they fit. With each curve's own level 2 even level 1
  // does not fit: reported once, and what was built is still filled.
  for (short own : {short(0), short(2)}) {
    SCOPED_TRACE(own);
    MessageBoxJournalClear();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    Object heavy;
    heavy.Subpath(-13400, -10400, -13400, -10400).Add(LineStyle(FK_NONE)).Add(SolidFill(kBlue));
    heavy.Add(PointAtom(AT_MOVE_TO, -13400, -13400));
    std::vector<uint16_t> c(kCurveWords, 0);
    for (int i = 0; i < 1700; ++i) {
      Coord y = Coord(-13400 + (i % 2 ? 3000 : 0));
      Coord x = Coord(-13400 + i * 3000 / 1700);
      MakeCurveToAtomXY(c.data(), x, y, x, Coord(-13400 + 1500), x, Coord(-13400 + 1500), own);
      heavy.Add(c);
    }
    AppendObject(heavy);
    MessageBoxScriptAnswers({IDOK});
    BitmapTargetPixels();
    EXPECT_EQ(MessageBoxJournal().size(), own ? 1u : 0u);
    if (own) {
      ASSERT_EQ(MessageBoxJournal().size(), 1u);
      EXPECT_EQ(MessageBoxJournal()[0].text.rfind("The drawing contains a path that's\ntoo complex to print.", 0), 0u);
      EXPECT_EQ(MessageBoxJournal()[0].caption, "Print");
    }
    EXPECT_GT(Count(kBlue), 0);
  }
}

// ---- printers ----------------------------------------------------------------

std::string Scratch(const std::string& name) { return std::string(std::getenv("KWZ_WINDIR")) + "/" + name; }

HDC PrinterAt(const char* driver, const char* device, int dpi) {
  HINSTANCE lib = LoadLibrary((std::string(driver) + ".DRV").c_str());
  auto edm = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(lib, "ExtDeviceMode"));
  std::vector<uint8_t> bytes(size_t(edm(HWND(), lib, nullptr, device, "FILE:", nullptr, nullptr, 0)));
  auto* dm = reinterpret_cast<DEVMODE*>(bytes.data());
  edm(HWND(), lib, dm, device, "FILE:", nullptr, nullptr, DM_OUT_BUFFER);
  dm->dmPrintQuality = int16_t(dpi);
  FreeLibrary(lib);
  return CreateDC(driver, device, "FILE:", dm);
}

// One page printed by the device renderer at the print scale.
void PrintPage(HDC printer, const std::string& out, double scale) {
  DOCINFO di{sizeof(DOCINFO), "device test", out.c_str()};
  ASSERT_GT(StartDoc(printer, &di), 0);
  ASSERT_GT(StartPage(printer), 0);
  Coord area[4] = {-13824, Coord(CurrentPrintSettings.pageHeight - 13824), Coord(CurrentPrintSettings.pageWidth - 13824),
                   -13824};
  RenderToDC(printer, scale, 0, "RASTER", area);
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
}

TEST_F(DeviceTest, RasterPrinterPageHoldsTheDrawingCentredWithCropMarks) {
  // A red inch square one inch in from the page's top-left corner.
  Object square = FilledRect(kPage + 1152, kPage + 12672 - 2304, kPage + 2304, kPage + 12672 - 1152, SolidFill(kRed));
  AppendObject(square);
  PrintSettings print = CurrentPrintSettings;
  print.marks[MARK_CROP] = 1;
  SetPrintSettings(print);
  HDC printer = PrinterAt("RASTER", "Raster Printer", 72);
  ASSERT_TRUE(printer);
  std::string out = Scratch("device.ppm");
  // Half size: the page is centred on the paper, 2.125 inches from the
  // left and 2.75 from the top; the printable area starts a quarter inch in.
  PrintPage(printer, out, 0.5);
  DeleteDC(printer);
  std::vector<printjob::PpmImage> pages = printjob::ReadPpmImages(out);
  ASSERT_EQ(pages.size(), 1u);
  const printjob::PpmImage& p = pages[0];
  const int left = 153 - 18, top = 198 - 18;  // the page's corner in device pixels
  EXPECT_EQ(p.At(left + 54, top + 54), 0xFF0000u);
  EXPECT_EQ(p.At(left + 30, top + 54), 0xFFFFFFu);
  EXPECT_EQ(p.At(left + 54, top + 80), 0xFFFFFFu);
  // The top-left crop marks: outside the page, from a sixteenth to half an inch.
  EXPECT_EQ(p.At(left - 20, top), 0x000000u);
  EXPECT_EQ(p.At(left, top - 20), 0x000000u);
  EXPECT_EQ(p.At(left - 2, top), 0xFFFFFFu);
  EXPECT_EQ(p.At(left - 20, top + 3), 0xFFFFFFu);
}

TEST_F(DeviceTest, PostScriptPrinterJobRendersInGhostscript) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  BuildFixture();
  HDC printer = PrinterAt("PSCRIPT", "PostScript Printer", 72);
  ASSERT_TRUE(printer);
  std::string out = Scratch("device.ps");
  PrintPage(printer, out, 1.0);
  DeleteDC(printer);
  printjob::GhostscriptRun run = printjob::RunGhostscript(out, 72);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.messages, "");
  ASSERT_EQ(run.pages.size(), 1u);
  // Letter paper at full size: the page is the paper.
  auto at = [&](int x, int y) { return run.pages[0].At((x - kPage) / 16, (12672 + kPage - y) / 16); };
  EXPECT_EQ(at(-12900, -11700), 0xFF0000u);
  EXPECT_EQ(at(-12100, -11700), 0xFFFFFFu);
  EXPECT_EQ(at(-9800, -11600), 0x00FF00u);
}

// ------------------------------------------- textured strokes, contour radials

// A line effect of the code given, in blue, with its first four parameters.
std::vector<uint16_t> EffectLine(uint16_t code, int width) {
  std::vector<uint16_t> a(kLineEffectWords, 0);
  SetAtomHeader(a.data(), FK_TEXTURE, AT_LINE_STYLE, kLineEffectWords);
  SetDisplayForm(a.data(), kLineColorDisplayByte, kBlue);
  a[kLineWidth] = uint16_t(width);
  a[kLineEffectCode] = code;
  const uint8_t params[4] = {180, 128, 30, 30};
  for (int i = 0; i < 4; ++i) SetAtomByte(a.data(), kLineEffectParamsByte + i, params[i]);
  return a;
}

// The effect lines, one below the other, all within the raster printer's
// printable area (a quarter inch in from the page's edges, which lie at
// x = y = -13824 while the view reaches further).
constexpr Coord kFirstEffectY = -10400, kEffectSpacing = 280, kEffectDrop = 200;

class DeviceEffectsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    FramePreferences.blendDivisor = 1;
  }
  // Neon, Oil Paint and the dab effects, one slanted line each, and a
  // contour radial in a diamond taller than several bands, all on the page.
  void BuildEffects() {
    const uint16_t codes[] = {250, 110, 100, 101, 102, 103, 104, 105, 106, 107, 108};
    int row = 0;
    for (uint16_t code : codes) {
      const Coord y = Coord(kFirstEffectY - kEffectSpacing * row++);
      Object o;
      o.Subpath(-13200, -10000, Coord(y - kEffectDrop), y)
          .Add(EffectLine(code, 96))
          .Add(LineStyle(FK_NONE))
          .Add(PointAtom(AT_START_POINT, -13200, y))
          .Add(PointAtom(AT_LINE_TO, -10000, Coord(y - kEffectDrop)));
      AppendObject(o);
    }
    std::vector<uint16_t> contour = BlendedFill(FK_RADIAL, kYellow, kBlue);
    SetAtomByte(contour.data(), kRadShapeByte, 2);  // contour
    Object diamond;
    diamond.Subpath(-9600, -8200, -13600, -10200)
        .Add(LineStyle(FK_NONE))
        .Add(contour)
        .Add(PointAtom(AT_MOVE_TO, -8900, -10200))
        .Add(PointAtom(AT_LINE_TO, -8200, -11900))
        .Add(PointAtom(AT_LINE_TO, -8900, -13600))
        .Add(PointAtom(AT_LINE_TO, -9600, -11900))
        .Add(PointAtom(AT_LINE_TO, -8900, -10200));
    AppendObject(diamond);
  }
  // Pixels that are not white in the effects' part of the view (left of
  // the diamond), in the rows of the line of effect i.
  static int InkedInRowOf(const std::vector<COLORREF>& pixels, int i) {
    const int top = PixelY(kFirstEffectY - kEffectSpacing * i) - 6;
    const int bottom = PixelY(kFirstEffectY - kEffectSpacing * i - kEffectDrop) + 6;
    int n = 0;
    for (int y = std::max(0, top); y < std::min(kH, bottom); ++y)
      for (int x = 0; x < PixelX(-9700); ++x) n += pixels[size_t(y) * kW + x] != kWhite;
    return n;
  }
};

int Channel(COLORREF c, int shift) { return int((c >> shift) & 0xFF); }

// The largest difference of a column of the device's pixels from the
// screen's, each pixel matched with the nearest of the screen's nine about
// it (the rings may round a pixel apart, a seam shifts them more).
int ColumnMismatch(const std::vector<COLORREF>& screen, const std::vector<COLORREF>& device, int x, int y0, int y1,
                   int width) {
  int worst = 0;
  for (int y = y0 + 1; y < y1; ++y) {
    int best = 255;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int d = 0;
        for (int shift : {0, 8, 16})
          d = std::max(d, std::abs(Channel(device[size_t(y) * width + x], shift) -
                                   Channel(screen[size_t(y + dy) * width + x + dx], shift)));
        best = std::min(best, d);
      }
    worst = std::max(worst, best);
  }
  return worst;
}

// The top-left corner of the inked pixels of a picture.
template <typename At>
POINT InkCorner(int width, int height, At at) {
  POINT corner{width, height};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (at(x, y) != kWhite) corner = POINT{std::min<LONG>(corner.x, x), std::min<LONG>(corner.y, y)};
  return corner;
}

// The raster printer's page at 72 pixels per inch, the scale of the view,
// cut to the view's area: the page's place on the paper is another test's
// concern, so the two are laid over each other by their inked corners.
std::vector<COLORREF> RasterPrinterViewPixels(const std::vector<COLORREF>& screen, int width, int height) {
  HDC printer = PrinterAt("RASTER", "Raster Printer", 72);
  if (!printer) return {};
  std::string out = Scratch("effects.ppm");
  PrintPage(printer, out, 1.0);
  DeleteDC(printer);
  std::vector<printjob::PpmImage> pages = printjob::ReadPpmImages(out);
  if (pages.size() != 1) return {};
  const printjob::PpmImage& page = pages[0];
  const POINT inView = InkCorner(width, height, [&](int x, int y) { return screen[size_t(y) * width + x]; });
  const POINT onPage = InkCorner(page.width, page.height, [&](int x, int y) {
    uint32_t c = page.At(x, y);
    return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
  });
  const int dx = onPage.x - inView.x, dy = onPage.y - inView.y;
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = pages[0].At(x + dx, y + dy);
      pixels.push_back(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    }
  return pixels;
}

TEST_F(DeviceEffectsTest, TexturedStrokesAndContourRadialsDrawOnDevicesAsOnTheScreen) {
  BuildEffects();
  // Half-inch bands: the diamond spans several.
  WritePrivateProfileString("Print", "Band", "0.5", kSettingsFile);
  std::vector<COLORREF> screen = ScreenPixels();
  const std::pair<const char*, std::vector<COLORREF>> targets[] = {{"bitmap", BitmapTargetPixels()},
                                                                     {"raster printer", RasterPrinterViewPixels(screen, kW, kH)}};
  for (const auto& [target, device] : targets) {
    ASSERT_EQ(device.size(), screen.size()) << target;
    // Each effect puts its glow, strokes or dabs where the screen has them,
    // not a plain line: about as much ink in its rows.
    for (int i = 0; i < 11; ++i) {
      const int want = InkedInRowOf(screen, i);
      EXPECT_GT(want, 0) << i;
      EXPECT_NEAR(InkedInRowOf(device, i), want, want / 6) << target << ", effect " << i;
    }
    // The contour's rings run on across the band edges as on the screen,
    // down columns inside the diamond (its edges may round a pixel apart).
    struct Column {
      Coord x, top, bottom;
    } columns[] = {{-8900, -10400, -13400}, {-9100, -11000, -12800}, {-8700, -11000, -12800}};
    for (const Column& c : columns)
      EXPECT_LE(ColumnMismatch(screen, device, PixelX(c.x), PixelY(c.top), PixelY(c.bottom), kW), 16)
          << target << ", column " << c.x;
  }
}

}  // namespace
