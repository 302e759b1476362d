// The handler's drawing on the platform's printers: a clip path cut into
// bands on the raster printer, and sent as a PostScript clip path to the
// PostScript printer.
#include <cstdlib>
#include <string>

#include "../../support/printjob.h"
#include "native_fixture.h"
#include "olehandler/handlerrender.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr uint32_t kRedPixel = 0xFF0000u, kWhitePixel = 0xFFFFFFu;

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

// A red square cut to a diamond by a clip path, in a one-inch drawing
// (metafile units 0..287).
HGLOBAL ClippedDiamond() {
  return InchDrawing([](HDC dc) {
    Comment(dc, "sclp");
    const POINT diamond[5] = {{144, 260}, {260, 144}, {144, 28}, {28, 144}, {144, 260}};
    const int counts[1] = {5};
    PolyPolygon(dc, diamond, counts, 1);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 288, 288);
    SelectObject(dc, old);
    DeleteObject(brush);
    Comment(dc, "eclp");
  });
}

// One page with the drawing over bounds (device pixels of the page).
void PrintDrawing(HDC printer, const std::string& out, HGLOBAL native, const RECT& bounds) {
  DOCINFO di{sizeof(DOCINFO), "handler", out.c_str()};
  ASSERT_GT(StartDoc(printer, &di), 0);
  ASSERT_GT(StartPage(printer), 0);
  EXPECT_EQ(DrawNative(printer, HDC(), &bounds, "", native), 0);
  ASSERT_GT(EndPage(printer), 0);
  ASSERT_GT(EndDoc(printer), 0);
}

// Bands of a tenth of an inch, one inch and the whole drawing: each row of
// the diamond is red exactly across its width, with no seam at a band's
// edge.
TEST(HandlerPrinters, RasterPrinterBandsJoinSeamlessly) {
  HGLOBAL native = ClippedDiamond();
  for (const char* band : {"0.1", "1.0", "0.35"}) {
    WritePrivateProfileString("Print", "Band", band, "KWZ100.INI");
    HDC printer = PrinterAt("RASTER", "Raster Printer", 72);
    ASSERT_TRUE(printer);
    const std::string out = Scratch("handler.ppm");
    PrintDrawing(printer, out, native, RECT{0, 0, 288, 288});
    DeleteDC(printer);
    std::vector<printjob::PpmImage> pages = printjob::ReadPpmImages(out);
    ASSERT_EQ(pages.size(), 1u);
    const printjob::PpmImage& p = pages[0];
    for (int y = 40; y < 248; ++y) {
      // Row y of the page is metafile row 287 - y; the diamond spans
      // |x - 144| + |my - 144| <= 116 there.
      const int half = 116 - std::abs((287 - y) - 144);
      const int red = p.Count(kRedPixel, 0, y, 288, y + 1);
      EXPECT_NEAR(red, 2 * half, 3) << "band " << band << " row " << y;
      EXPECT_EQ(p.At(144, y), kRedPixel) << "band " << band << " row " << y;
    }
    EXPECT_EQ(p.At(20, 20), kWhitePixel);
    EXPECT_EQ(p.At(270, 270), kWhitePixel);
  }
  WritePrivateProfileString("Print", "Band", nullptr, "KWZ100.INI");
  GlobalFree(native);
}

TEST(HandlerPrinters, PostScriptPrinterGetsTheClipPathLines) {
  HGLOBAL native = ClippedDiamond();
  HDC printer = PrinterAt("PSCRIPT", "PostScript Printer", 72);
  ASSERT_TRUE(printer);
  const std::string out = Scratch("handler.ps");
  PrintDrawing(printer, out, native, RECT{0, 0, 288, 288});
  DeleteDC(printer);
  GlobalFree(native);
  const std::string job = printjob::ReadFile(out);
  // The polygon's points but the closing repeat of the first, in device
  // pixels (y down): no corner is lost.
  const std::string clip =
      "gsave\r\nnewpath\r\n144 27 moveto\r\n260 143 lineto\r\n144 259 lineto\r\n28 143 lineto\r\n"
      "{eoclip} stopped pop\r\nnewpath\r\n";
  const size_t at = job.find(clip);
  ASSERT_NE(at, std::string::npos) << job.substr(0, 2000);
  const size_t end = job.find("grestore\r\n", at);
  EXPECT_NE(end, std::string::npos);
  EXPECT_EQ(job.find(clip, at + 1), std::string::npos) << "one clip, sent once";
}

// Ghostscript renders the job with the GDI drawing inside the pass-through
// clip: the square is red only within the diamond.
TEST(HandlerPrinters, PostScriptJobRendersTheClipInGhostscript) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  HGLOBAL native = ClippedDiamond();
  HDC printer = PrinterAt("PSCRIPT", "PostScript Printer", 72);
  ASSERT_TRUE(printer);
  POINT offset{};
  Escape(printer, GETPRINTINGOFFSET, 0, nullptr, &offset);
  const std::string out = Scratch("handler_gs.ps");
  PrintDrawing(printer, out, native, RECT{0, 0, 288, 288});
  DeleteDC(printer);
  GlobalFree(native);
  printjob::GhostscriptRun run = printjob::RunGhostscript(out, 72);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.messages, "");
  ASSERT_EQ(run.pages.size(), 1u);
  // Page pixel (x, y) of the printable area, metafile point (x, 287 - y).
  auto at = [&](int x, int y) { return run.pages[0].At(offset.x + x, offset.y + y); };
  const struct {
    int x, y;
    uint32_t colour;
  } samples[] = {{144, 144, kRedPixel}, {144, 40, kRedPixel}, {40, 144, kRedPixel}, {250, 144, kRedPixel},
                 {20, 20, kWhitePixel}, {270, 20, kWhitePixel}, {20, 270, kWhitePixel}, {265, 265, kWhitePixel}};
  for (const auto& s : samples) EXPECT_EQ(at(s.x, s.y), s.colour) << s.x << ", " << s.y;
}

}  // namespace
