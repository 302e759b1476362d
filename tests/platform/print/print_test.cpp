// The printer drivers: device modes, printer DCs and their escapes, and the
// jobs they write (raster pages read back, PostScript rendered by
// Ghostscript).
#include <win16/win16.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/printjob.h"

namespace {

constexpr const char* kPsDevice = "PostScript Printer";
constexpr const char* kRasterDevice = "Raster Printer";
// Colours as the read-back images report them, 0xRRGGBB. They can't stand in for a COLORREF, which
// keeps red in the low byte: RGB(255, 0, 0) is 0x0000FF, the same number as kBlue.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The environment must set KWZ_WINDIR, since getenv otherwise returns null and a std::string can't
// be built from that. The tests share this directory, so they use different file names.
std::string Scratch(const std::string& name) { return std::string(std::getenv("KWZ_WINDIR")) + "/" + name; }

bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// The driver's device mode for a printer, with resolution and orientation set.
std::vector<uint8_t> DevMode(const char* driver, const char* device, const char* port, int dpi,
                             int orientation = DMORIENT_PORTRAIT) {
  std::string file = std::string(driver) + ".DRV";
  HINSTANCE lib = LoadLibrary(file.c_str());
  // Win16 reports a failed load as a handle below 32, so a test for zero would not be enough.
  EXPECT_GE(lib.value, 32u);
  auto edm = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(lib, "ExtDeviceMode"));
  std::vector<uint8_t> bytes;
  if (!edm) return bytes;
  // With mode 0 the driver returns the size it needs and fills nothing. That size may include
  // private data after the DEVMODE, which is why the result is a byte vector and not a DEVMODE.
  bytes.resize(size_t(edm(HWND(), lib, nullptr, device, port, nullptr, nullptr, 0)));
  auto* dm = reinterpret_cast<DEVMODE*>(bytes.data());
  EXPECT_EQ(edm(HWND(), lib, dm, device, port, nullptr, nullptr, DM_OUT_BUFFER), IDOK);
  // The two settings go straight into the caller's buffer. Without a call using DM_UPDATE the
  // driver's stored settings stay as they are, so one test's resolution doesn't leak into the
  // next.
  dm->dmPrintQuality = int16_t(dpi);
  dm->dmOrientation = int16_t(orientation);
  FreeLibrary(lib);
  return bytes;
}

HDC Printer(const char* driver, const char* device, const char* port, std::vector<uint8_t>& dm) {
  return CreateDC(driver, device, port, dm.data());
}

// Builds the block PASSTHROUGH expects: a 16-bit byte count, low byte first, then the text. "%
// here" is sent as 6, 0 and its six characters, 8 bytes in all, and the escape must return 6, the
// count without its prefix. The count limits text to 65535 bytes.
void SendPassThrough(HDC dc, const std::string& text) {
  std::vector<uint8_t> data(2 + text.size());
  data[0] = uint8_t(text.size() & 0xFF);
  data[1] = uint8_t(text.size() >> 8);
  std::memcpy(data.data() + 2, text.data(), text.size());
  EXPECT_EQ(Escape(dc, PASSTHROUGH, int(data.size()), data.data(), nullptr), int(text.size()));
}

// Fills a box without an outline. Rectangle leaves out the right and bottom edges, and the null
// pen takes off one more pixel each way, so 700, 1000, 800, 1050 fills 99 by 49 pixels. The DC is
// left with NULL_PEN selected afterwards.
void FillBox(HDC dc, COLORREF colour, int l, int t, int r, int b) {
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old = SelectObject(dc, brush);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, l, t, r, b);
  // The brush has to leave the DC before it is deleted, because GDI objects must not be deleted
  // while selected.
  SelectObject(dc, old);
  DeleteObject(brush);
}

TEST(PrinterDrivers, LoadByNameAndKeepTheirDeviceModes) {
  // PSCRIPT keeps private data behind the DEVMODE and so has a size constant of its own, while
  // RASTER uses the bare structure. Both sizes must equal dmSize plus dmDriverExtra. The dpi
  // column holds the driver's default resolution.
  struct Case {
    const char* driver;
    const char* device;
    int size, dpi;
  } cases[] = {{"PSCRIPT", kPsDevice, PSDEVMODE_SIZE, 300}, {"RASTER", kRasterDevice, int(sizeof(DEVMODE)), 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    HINSTANCE lib = LoadLibrary((std::string(c.driver) + ".DRV").c_str());
    ASSERT_GE(lib.value, 32u);
    auto edm = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(lib, "ExtDeviceMode"));
    ASSERT_TRUE(edm);
    // Checked for presence; the test doesn't call it.
    EXPECT_TRUE(GetProcAddress(lib, "DEVICEMODE"));
    ASSERT_EQ(edm(HWND(), lib, nullptr, c.device, "FILE:", nullptr, nullptr, 0), c.size);
    std::vector<uint8_t> bytes(size_t(c.size));
    auto* dm = reinterpret_cast<DEVMODE*>(bytes.data());
    ASSERT_EQ(edm(HWND(), lib, dm, c.device, "FILE:", nullptr, nullptr, DM_OUT_BUFFER), IDOK);
    EXPECT_STREQ(dm->dmDeviceName, c.device);
    EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, c.size);
    EXPECT_EQ(dm->dmPrintQuality, c.dpi);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
    // Landscape, kept for the printer and given back the next time.
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    std::vector<uint8_t> after(bytes.size());
    auto* out = reinterpret_cast<DEVMODE*>(after.data());
    // One call does three things: it takes dm as input, writes the merged result to out, and
    // stores it for this printer. Separate buffers show that the result was really written and
    // isn't just the input seen again.
    EXPECT_EQ(edm(HWND(), lib, out, c.device, "FILE:", dm, nullptr, DM_IN_BUFFER | DM_OUT_BUFFER | DM_UPDATE), IDOK);
    EXPECT_EQ(out->dmOrientation, DMORIENT_LANDSCAPE);
    std::vector<uint8_t> again(bytes.size());
    auto* next = reinterpret_cast<DEVMODE*>(again.data());
    // No input mode is given here, so landscape can come from nothing but the settings stored by
    // the call before.
    edm(HWND(), lib, next, c.device, "FILE:", nullptr, nullptr, DM_OUT_BUFFER);
    EXPECT_EQ(next->dmOrientation, DMORIENT_LANDSCAPE);
    // Puts portrait back. The stored setting would otherwise remain, and the portrait check near
    // the top of this test would fail on a second run with the same settings.
    next->dmOrientation = DMORIENT_PORTRAIT;
    edm(HWND(), lib, nullptr, c.device, "FILE:", next, nullptr, DM_IN_BUFFER | DM_UPDATE);
    FreeLibrary(lib);
  }
}

TEST(PrinterDc, AnswersCapabilitiesAndEscapesOfItsDeviceMode) {
  for (const char* driver : {"PSCRIPT", "RASTER"}) {
    SCOPED_TRACE(driver);
    const char* device = std::strcmp(driver, "PSCRIPT") == 0 ? kPsDevice : kRasterDevice;
    std::vector<uint8_t> dm = DevMode(driver, device, "FILE:", 100, DMORIENT_LANDSCAPE);
    // An information context must give the same answers as a full printer DC, so both kinds go
    // through the same checks.
    for (bool info : {false, true}) {
      HDC dc = info ? CreateIC(driver, device, "FILE:", dm.data()) : Printer(driver, device, "FILE:", dm);
      ASSERT_TRUE(dc);
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 100);
      EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 100);
      // The sheet is 11 by 8.5 inches in landscape, 1100 by 850 pixels at 100 dpi. A margin of a
      // quarter inch, 25 pixels, on each side leaves 1050 by 800 to draw on.
      EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1050);
      EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 800);
      EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
      POINT p{};
      EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &p), 1);
      EXPECT_EQ(p.x, 1100);
      EXPECT_EQ(p.y, 850);
      EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &p), 1);
      EXPECT_EQ(p.x, 25);
      EXPECT_EQ(p.y, 25);
      // The scaling factor is an exponent of two, so 0 means a factor of 1: graphics are printed
      // at full device resolution.
      EXPECT_EQ(Escape(dc, GETSCALINGFACTOR, 0, nullptr, &p), 1);
      EXPECT_EQ(p.x, 0);
      bool ps = std::strcmp(driver, "PSCRIPT") == 0;
      int16_t asked = PASSTHROUGH;
      // The question is a 16-bit escape number, hence the length of 2. PASSTHROUGH belongs to the
      // PostScript driver, whereas SETCOPYCOUNT below must be known to both.
      EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 2, &asked, nullptr), ps ? 1 : 0);
      asked = SETCOPYCOUNT;
      EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 2, &asked, nullptr), 1);
      // Starts empty so that the raster driver, which doesn't support the escape, can be shown to
      // leave the buffer alone.
      char technology[64] = "";
      EXPECT_EQ(Escape(dc, GETTECHNOLOGY, 0, nullptr, technology), ps ? 1 : 0);
      EXPECT_STREQ(technology, ps ? "PostScript" : "");
      // An information context has no page: its jobs never start.
      DOCINFO di{sizeof(DOCINFO), "caps", Scratch("caps.out").c_str()};
      if (info) {
        EXPECT_EQ(StartDoc(dc, &di), SP_ERROR);
      }
      DeleteDC(dc);
    }
  }
  EXPECT_FALSE(CreateDC("NOSUCH", "Nothing", "FILE:", nullptr));
}

TEST(RasterPrinter, WritesEveryPageAsAnImageAtItsResolution) {
  std::vector<uint8_t> dm = DevMode("RASTER", kRasterDevice, "FILE:", 100);
  HDC dc = Printer("RASTER", kRasterDevice, "FILE:", dm);
  ASSERT_TRUE(dc);
  // DOCINFO holds just a pointer to the name, so the string has to be a named variable that lives
  // through the job.
  std::string out = Scratch("raster.ppm");
  DOCINFO di{sizeof(DOCINFO), "pages", out.c_str()};
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  FillBox(dc, RGB(255, 0, 0), 10, 10, 40, 30);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  // The second box lies against the bottom right corner of the 800 by 1050 page, which also shows
  // that the image reaches the edge of the printable area.
  FillBox(dc, RGB(0, 0, 255), 700, 1000, 800, 1050);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::vector<printjob::PpmImage> pages = printjob::ReadPpmImages(out);
  ASSERT_EQ(pages.size(), 2u);
  // Portrait at 100 dpi is 850 by 1100 pixels, less 25 on each side. The raster job holds the
  // printable area alone, so drawing coordinates and image coordinates agree without an offset.
  EXPECT_EQ(pages[0].width, 800);
  EXPECT_EQ(pages[0].height, 1050);
  EXPECT_EQ(pages[0].At(20, 20), kRed);
  EXPECT_EQ(pages[0].At(750, 1020), kWhite);
  // Each page starts white: the first page's box is gone from the second.
  EXPECT_EQ(pages[1].At(20, 20), kWhite);
  EXPECT_EQ(pages[1].At(750, 1020), kBlue);
  // Without a pen a rectangle fills its inside: one pixel less each way.
  EXPECT_EQ(pages[1].Count(kBlue, 0, 0, 800, 1050), 99 * 49);
}

TEST(PostScriptPrinter, GhostscriptRendersPassedThroughAndGdiOutput) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  // At 72 dpi a device pixel is one PostScript point, and Ghostscript renders at 72 dpi too, so
  // drawn coordinates map one to one onto the image.
  std::vector<uint8_t> dm = DevMode("PSCRIPT", kPsDevice, "FILE:", 72);
  HDC dc = Printer("PSCRIPT", kPsDevice, "FILE:", dm);
  ASSERT_TRUE(dc);
  std::string out = Scratch("job.ps");
  DOCINFO di{sizeof(DOCINFO), "two pages", out.c_str()};
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  // Device pixels, y down from the printable area's top-left corner.
  SendPassThrough(dc, "0 0 1 setrgbcolor 100 100 moveto 200 100 lineto 200 200 lineto 100 200 lineto closepath fill");
  // The passed-through text leaves blue as the current PostScript colour. A red box right after it
  // shows that GDI output sets its own colour again.
  FillBox(dc, RGB(255, 0, 0), 300, 300, 400, 350);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  FillBox(dc, RGB(255, 0, 0), 0, 0, 50, 50);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  printjob::GhostscriptRun run = printjob::RunGhostscript(out, 72);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.messages, "");
  ASSERT_EQ(run.pages.size(), 2u);
  const printjob::PpmImage& p = run.pages[0];
  // Ghostscript renders the whole sheet, 8.5 by 11 inches, and not just the printable area as the
  // raster driver does. Drawn positions therefore need the margin added.
  EXPECT_EQ(p.width, 612);
  EXPECT_EQ(p.height, 792);
  const int off = 18;  // a quarter inch at 72 dpi
  EXPECT_EQ(p.At(off + 150, off + 150), kBlue);
  EXPECT_EQ(p.At(off + 350, off + 325), kRed);
  // The two white points lie beside the shapes, right of the blue square and left of the red box,
  // and would catch a shape that is too wide or misplaced.
  EXPECT_EQ(p.At(off + 250, off + 150), kWhite);
  EXPECT_EQ(p.At(off + 150, off + 325), kWhite);
  EXPECT_EQ(run.pages[1].At(off + 25, off + 25), kRed);
  EXPECT_EQ(run.pages[1].At(off + 150, off + 150), kWhite);
}

TEST(PostScriptPrinter, WritesAnEpsFileBoundedBySetBounds) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  std::vector<uint8_t> dm = DevMode("PSCRIPT", kPsDevice, "FILE:", 72);
  std::string eps = Scratch("bounded.eps");
  // The EPS flag and file name live in the driver's private part of the device mode, so they are
  // written by byte offset, before the DC is created from it.
  dm[PSDEVMODE_EPS_FLAG] = 1;
  std::strncpy(reinterpret_cast<char*>(dm.data() + PSDEVMODE_EPS_FILE), eps.c_str(), PSDEVMODE_EPS_FILE_BYTES - 1);
  HDC dc = Printer("PSCRIPT", kPsDevice, "FILE:", dm);
  ASSERT_TRUE(dc);
  // Starts at -1 so that the 0 expected below must have been written by the driver. An EPS file
  // has no margin offset.
  POINT offset{-1, -1};
  Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
  EXPECT_EQ(offset.x, 0);
  RECT bounds{100, 100, 200, 200};
  EXPECT_EQ(Escape(dc, SET_BOUNDS, sizeof bounds, &bounds, nullptr), 1);
  // No output name is given: the file named in the device mode is the destination, though the port
  // is FILE:.
  DOCINFO di{sizeof(DOCINFO), "EPS", nullptr};
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  // Drawn to 201 because the fill loses one pixel each way. It then covers 100 to 199, exactly the
  // 100 by 100 bounds.
  FillBox(dc, RGB(0, 0, 255), 100, 100, 201, 201);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string text = printjob::ReadFile(eps);
  EXPECT_EQ(text.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
  // PostScript counts y upwards from the bottom of the 792-point sheet, so the top at 100 becomes
  // 692 and the bottom at 200 becomes 592. The x values stay, since there is no margin.
  EXPECT_NE(text.find("%%BoundingBox: 100 592 200 692\n"), std::string::npos);
  printjob::GhostscriptRun run = printjob::RunGhostscript(eps, 72, true);
  EXPECT_EQ(run.messages, "");
  ASSERT_EQ(run.pages.size(), 1u);
  EXPECT_EQ(run.pages[0].width, 100);
  EXPECT_EQ(run.pages[0].height, 100);
  EXPECT_EQ(run.pages[0].Count(kBlue, 0, 0, 100, 100), 100 * 100);
}

// An abort procedure that returns FALSE asks for the job to be cancelled.
BOOL StopAtOnce(HDC, int) { return FALSE; }

TEST(PrintJobs, AnAbortedJobNeverReachesItsDestination) {
  std::vector<uint8_t> dm = DevMode("RASTER", kRasterDevice, "FILE:", 72);
  std::string out = Scratch("aborted.ppm");
  // A file left by an earlier run would make the check at the end of the loop fail for the wrong
  // reason.
  std::remove(out.c_str());
  for (bool byProc : {false, true}) {
    HDC dc = Printer("RASTER", kRasterDevice, "FILE:", dm);
    ASSERT_TRUE(dc);
    if (byProc) {
      EXPECT_GT(SetAbortProc(dc, StopAtOnce), 0);
    }
    DOCINFO di{sizeof(DOCINFO), "stopped", out.c_str()};
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    // The abort procedure takes effect by the time the page ends, so EndPage reports the
    // cancellation. Without one the page ends normally and AbortDoc alone stops the job.
    EXPECT_EQ(EndPage(dc), byProc ? SP_APPABORT : 1);
    if (byProc) {
      EXPECT_EQ(StartPage(dc), SP_ERROR);
    }
    // AbortDoc must succeed even after the procedure has cancelled the job. After it there is no
    // job left, so EndDoc fails.
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
    EXPECT_FALSE(Exists(out));
  }
}

TEST(PrintJobs, APrinterPortHandsTheJobToTheSpoolCommand) {
  std::string out = Scratch("spooled.ps");
  std::remove(out.c_str());
  // dd without an input name copies its standard input, so the file it writes shows what the spool
  // command was fed.
  std::string command = "dd of=" + out + " status=none";
  WriteProfileString("spooler", "command", command.c_str());
  std::vector<uint8_t> dm = DevMode("PSCRIPT", kPsDevice, "LPT1:", 72);
  HDC dc = Printer("PSCRIPT", kPsDevice, "LPT1:", dm);
  ASSERT_TRUE(dc);
  DOCINFO di{sizeof(DOCINFO), "spooled", nullptr};
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  // A null value removes the entry, so later tests don't inherit this command.
  WriteProfileString("spooler", "command", nullptr);
  // The file is read without waiting, so this relies on EndDoc not returning before the command
  // has finished.
  std::string text = printjob::ReadFile(out);
  EXPECT_EQ(text.rfind("%!PS-Adobe-3.0\n", 0), 0u);
  EXPECT_NE(text.find("%%Title: spooled\n"), std::string::npos);
  EXPECT_NE(text.find("%%EOF"), std::string::npos);
}

// The job escapes of a program of the Windows 3.0 kind: STARTDOC, drawing,
// NEWFRAME, ENDDOC. Drawing while POSTSCRIPT_IGNORE is on stays off the
// page; rectangles are noted for B and CB; the page NEWFRAME began is not
// written when nothing was drawn on it.
TEST(PostScriptPrinter, JobEscapesIgnoreAndNotedRectangles) {
  std::vector<uint8_t> dm = DevMode("PSCRIPT", kPsDevice, "FILE:", 72);
  std::string out = Scratch("escapes.ps");
  // The STARTDOC escape carries a title but no output name, so the file is given as the port.
  HDC dc = Printer("PSCRIPT", kPsDevice, out.c_str(), dm);
  ASSERT_TRUE(dc);
  for (int e : {STARTDOC, NEWFRAME, ENDDOC, POSTSCRIPT_DATA, POSTSCRIPT_IGNORE, SET_BACKGROUND_COLOR}) {
    int16_t asked = int16_t(e);
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof asked, &asked, nullptr), 1) << e;
  }
  ASSERT_GT(Escape(dc, STARTDOC, 7, "escapes", nullptr), 0);
  int16_t on = 1, off = 0;
  // The escape returns the previous state: 0 when it is switched on here, 1 when it is switched
  // off below.
  EXPECT_EQ(Escape(dc, POSTSCRIPT_IGNORE, sizeof on, &on, nullptr), 0);
  FillBox(dc, RGB(255, 0, 0), 10, 10, 60, 60);  // ignored: neither drawn nor noted
  EXPECT_EQ(Escape(dc, POSTSCRIPT_IGNORE, sizeof off, &off, nullptr), 1);
  // A PostScript comment draws nothing. It marks a place in the output, so the check below can
  // require the noted clip and box to follow it directly.
  SendPassThrough(dc, "% here");
  HRGN clip = CreateRectRgn(0, 0, 300, 200);
  SelectClipRgn(dc, clip);
  // SelectClipRgn works with a copy of the region, so the handle can be deleted while the clip
  // stays in force.
  DeleteObject(clip);
  FillBox(dc, RGB(0, 0, 255), 100, 50, 140, 80);
  EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
  EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(dc);
  std::string text = printjob::ReadFile(out);
  // Rectangles are noted as width, height, left, top: the box from 100, 50 to 140, 80 becomes 40
  // 30 100 50. The ignored box would have been 50 50 10 10.
  EXPECT_NE(text.find("% here\n300 200 0 0 CB\n40 30 100 50 B\n"), std::string::npos);
  EXPECT_EQ(text.find("50 50 10 10 B"), std::string::npos);
  EXPECT_NE(text.find("%%Pages: 1\n"), std::string::npos);
  // Returns instead of skipping, because the text checks above have already tested something
  // without Ghostscript.
  if (!printjob::HaveGhostscript()) return;
  printjob::GhostscriptRun run = printjob::RunGhostscript(out, 72);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.pages.size(), 1u);
  EXPECT_EQ(run.pages[0].Count(kRed, 0, 0, run.pages[0].width, run.pages[0].height), 0);
  // The box fills 39 by 29, or 1131 pixels. The low threshold checks that it is drawn without
  // tying the test to exact edges.
  EXPECT_GT(run.pages[0].Count(kBlue, 0, 0, run.pages[0].width, run.pages[0].height), 500);
}

// A clip path: the ellipse drawn inside the path brackets limits what is
// drawn until the saved clip comes back.
TEST(PostScriptPrinter, PathEscapesClipToTheShapesDrawnInside) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  std::vector<uint8_t> dm = DevMode("PSCRIPT", kPsDevice, "FILE:", 72);
  std::string out = Scratch("path.ps");
  HDC dc = Printer("PSCRIPT", kPsDevice, out.c_str(), dm);
  ASSERT_TRUE(dc);
  ASSERT_GT(Escape(dc, STARTDOC, 4, "path", nullptr), 0);
  auto clip = [dc](int16_t mode) { return Escape(dc, CLIP_TO_PATH, sizeof mode, &mode, nullptr); };
  // The clip is saved before the path is made, which gives the first CLIP_RESTORE below something
  // to return to.
  EXPECT_EQ(clip(CLIP_SAVE), 1);
  EXPECT_EQ(Escape(dc, BEGIN_PATH, 0, nullptr, nullptr), 1);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  // A shape drawn while the driver ignores the drawing is no part of the path.
  int16_t ignoreOn = 1, ignoreOff = 0;
  Escape(dc, POSTSCRIPT_IGNORE, sizeof ignoreOn, &ignoreOn, nullptr);
  Rectangle(dc, 0, 0, 400, 400);
  Escape(dc, POSTSCRIPT_IGNORE, sizeof ignoreOff, &ignoreOff, nullptr);
  Ellipse(dc, 100, 100, 300, 300);
  EXPECT_EQ(clip(CLIP_INCLUSIVE), 1);
  PATHINFO info{};
  EXPECT_EQ(Escape(dc, END_PATH, sizeof info, &info, nullptr), 1);
  FillBox(dc, RGB(255, 0, 0), 0, 0, 400, 400);
  EXPECT_EQ(clip(CLIP_RESTORE), 1);
  EXPECT_EQ(clip(CLIP_RESTORE), -1);  // nothing saved any more
  FillBox(dc, RGB(0, 0, 255), 350, 350, 380, 380);
  EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(dc);
  printjob::GhostscriptRun run = printjob::RunGhostscript(out, 72);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.pages.size(), 1u);
  const printjob::PpmImage& p = run.pages[0];
  const int off = 18;
  // The ellipse has its centre at 200, 200 and a radius of 100. The point 110, 110 is about 127
  // pixels from the centre, so the clip must hide it. The point 20, 200 would be red if the
  // ignored rectangle had joined the path.
  EXPECT_EQ(p.At(off + 200, off + 200), kRed);
  EXPECT_EQ(p.At(off + 110, off + 110), kWhite);  // in the box, outside the ellipse
  EXPECT_EQ(p.At(off + 20, off + 200), kWhite);
  EXPECT_EQ(p.At(off + 365, off + 365), kBlue);
}

}  // namespace
