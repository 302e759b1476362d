// The print command: the printer from the settings and WIN.INI, the plates
// of a drawing and their halftone sections, the Print and Page Setup
// dialogs scripted on the headless screen (a print to file with plates and
// crop marks rendered by Ghostscript), and cancelling a job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../support/dialog_script.h"
#include "../support/printjob.h"
#include "base/frameservices.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "color/namedcolors.h"
#include "object_fixture.h"
#include "render/device.h"
#include "render/plates.h"
#include "render/print.h"
#include "render/ui/printdlg.h"
#include "render_fixture.h"

namespace {

constexpr int kPage = -13824;

// Text typed into a field (the text is kept by the step).
DialogStep Type(int id, const std::string& text) {
  return [id, text](HWND dlg) { SetDlgItemText(dlg, id, text.c_str()); };
}

std::string Scratch(const std::string& name) { return std::string(std::getenv("KWZ_WINDIR")) + "/" + name; }

std::string Setting(const char* section, const char* key) {
  char text[128] = "";
  GetPrivateProfileString(section, key, "", text, sizeof text, kSettingsFile);
  return text;
}

// A solid fill whose colour value holds the inks (magenta, cyan, black,
// yellow, 0..200).
std::vector<uint16_t> InkFill(uint8_t magenta, uint8_t cyan, uint8_t black, uint8_t yellow, COLORREF shown,
                              uint8_t kind = FK_COLOR) {
  std::vector<uint16_t> a = SolidFill(shown, kind);
  uint8_t value[6] = {magenta, cyan, black, yellow, 0, 128};
  for (int i = 0; i < 6; ++i) SetAtomByte(a.data(), kColorValueByte + i, value[i]);
  return a;
}

class PrintTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    KernelTestSetClock(100000);
    UserTestReset();
    MessageBoxJournalClear();
    PrintSettings ps = CurrentPrintSettings;
    ps.pageKind = PK_LETTER;
    ps.pageWidth = 9792;
    ps.pageHeight = 12672;
    ps.orientation = 1;
    ps.scale = 1.0;
    ps.copies = 1;
    ps.separations = 0;
    ps.printToFile = 0;
    ps.selectedOnly = 0;
    ps.fileName[0] = 0;
    for (int16_t& m : ps.marks) m = 0;
    SetPrintSettings(ps);
    for (SpotColorEntry& e : SpotColorTable) e = SpotColorEntry{};
    WritePrivateProfileString("Print", nullptr, nullptr, kSettingsFile);
    for (const char* plate : {"CYAN", "MAGENTA", "YELLOW", "BLACK", "SPOT 1", "Composite"})
      WritePrivateProfileString((std::string("Halftone - ") + plate).c_str(), nullptr, nullptr, kSettingsFile);
    WritePrivateProfileString("Preferences", "Default page size", nullptr, kSettingsFile);
    PrinterService(kPrinterStartUp, nullptr);
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    FreePlateList(false);
    FreeDeviceRenderBlocks();
    PrintSettings print = CurrentPrintSettings;
    print.separations = 0;
    for (int16_t& m : print.marks) m = 0;
    SetPrintSettings(print);
    KernelTestRealClock();
    RenderTest::TearDown();
  }
  void AppendObject(Object& o) { AppendToLayer(o); }
  void AddSquare(Coord x0, Coord y0, Coord x1, Coord y1, const std::vector<uint16_t>& fill) {
    Object o;
    o.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(fill).Rect(x0, y0, x1, y1);
    AppendObject(o);
  }
  int RunDialog(int (*run)(HWND), std::vector<DialogStep> steps) {
    return RunScripted(std::move(steps), [run] { return run(HWND()); });
  }
};

TEST_F(PrintTest, ThePrinterComesFromTheSettingsOrWinIni) {
  // Seeded WIN.INI: the default device is the PostScript printer on FILE:.
  EXPECT_STREQ(CurrentPrinter.device, "PostScript Printer");
  EXPECT_STREQ(CurrentPrinter.driver, "PSCRIPT");
  EXPECT_STREQ(CurrentPrinter.port, "FILE:");
  EXPECT_EQ(CurrentPrinter.caps[LOGPIXELSX], 300);
  EXPECT_DOUBLE_EQ(CurrentPrinter.pageWidthInches, 8.5);
  struct Case {
    const char* saved;
    short result;
    const char* device;
    const char* port;
  } cases[] = {
      {"Raster Printer,RASTER,FILE:", 0, "Raster Printer", "FILE:"},
      // A port the printer no longer lists: its first port.
      {"PostScript Printer,PSCRIPT,COM7:", 0, "PostScript Printer", "FILE:"},
      // A device WIN.INI does not list: the [windows] device.
      {"Gone Printer,GONE,LPT1:", 1, "PostScript Printer", "FILE:"},
  };
  for (const Case& c : cases) {
    char text[80];
    std::snprintf(text, sizeof text, "%s", c.saved);
    char device[kDeviceNameBytes] = "", driver[kDriverNameBytes] = "", port[kPortNameBytes] = "";
    SplitDeviceString(text, device, driver, port);
    EXPECT_EQ(ResolvePrinterDevice(device, driver, port), c.result) << c.saved;
    EXPECT_STREQ(device, c.device);
    EXPECT_STREQ(port, c.port);
  }
  // Choosing a printer keeps it in the settings file.
  char argument[kChosenPortOffset + kPortNameBytes] = "Raster Printer";
  std::strcpy(argument + kChosenPortOffset, "FILE:");
  PrinterService(kPrinterChoose, argument);
  EXPECT_EQ(Setting("Print", "DefPrinter"), "Raster Printer,RASTER,FILE:");
  EXPECT_EQ(CurrentPrinter.caps[LOGPIXELSX], 150);
  PrinterService(kPrinterStartUp, nullptr);
  EXPECT_STREQ(CurrentPrinter.driver, "RASTER");
}

TEST_F(PrintTest, PlatesOfADrawingInPrintOrderWithTheirHalftones) {
  AddSquare(-13000, -13000, -12000, -12000, InkFill(0, 200, 0, 0, RGB(0, 255, 255)));
  Object bitmap;
  bitmap.Subpath(-11000, -10000, -13000, -12000, SF_BITMAP).Add(LineStyle(FK_NONE)).Add(BitmapAtom());
  AppendObject(bitmap);
  AddSquare(-9000, -13000, -8000, -12000, InkFill(30, 0, 0, 90, RGB(255, 128, 0), FK_NAMED_258));
  // A named colour of the user's set: its plate takes the colour's name
  // (the one above is in no set and is named by its place).
  ColorSetRequest entry{};
  entry.list = int16_t(LIST_COLOR_SET_259);
  entry.color = ColorValue{120, 40, 0, 10, 200, 128};
  std::snprintf(entry.name, sizeof entry.name, "Harbour Violet");
  ASSERT_EQ(NamedColorSetCommand(CSO_ADD_ENTRY, &entry), 1);
  AddSquare(-7000, -13000, -6000, -12000, InkFill(120, 40, 0, 10, RGB(120, 60, 200), FK_NAMED_259));
  PrintSettings print = CurrentPrintSettings;
  print.separations = 1;
  SetPrintSettings(print);
  BuildPlateList(HWND(), 0);
  std::vector<std::string> names;
  for (int i = PlateList.first; i >= 0; i = PlateList.plates[i].next) names.push_back(PlateList.plates[i].name);
  ASSERT_EQ(names, (std::vector<std::string>{"CYAN", "MAGENTA", "YELLOW", "BLACK", "Harbour Violet", "SPOT 1"}));
  const PlateRecord& spot = PlateList.plates[PlateAtPosition(4)];
  EXPECT_EQ(spot.print, 0);
  EXPECT_EQ(spot.active, 0);
  const HalftoneRecord& cyan = PlateList.plates[PlateAtPosition(0)].halftone;
  EXPECT_EQ(cyan.angle, 105);
  EXPECT_EQ(cyan.frequency, 50);
  // The default transfer function is the identity.
  for (int i = 0; i < kTransferSteps; ++i) EXPECT_EQ(cyan.transfer[i], (i + 1) * 10);
  // Saved after a print: one section per active plate, none for the spot.
  CommitPlateSelection();
  EXPECT_EQ(PlatesToPrint(), 4);
  FreePlateList(true);
  EXPECT_EQ(Setting("Halftone - CYAN", "Screen angle"), "105");
  EXPECT_EQ(Setting("Halftone - BLACK", "Screen angle"), "45");
  EXPECT_EQ(Setting("Halftone - MAGENTA", "Screen frequency"), "50");
  EXPECT_EQ(Setting("Halftone - YELLOW", "Dot function"), "0");
  EXPECT_EQ(Setting("Halftone - YELLOW", "Transfer function"), "10 20 30 40 50 60 70 80 90");
  EXPECT_EQ(Setting("Halftone - CYAN", "Dot gain"), "0");
  EXPECT_EQ(Setting("Halftone - SPOT 1", "Screen angle"), "");
  // A section read back: bad values keep the defaults; a short transfer
  // list sets only the numbers it has.
  WritePrivateProfileString("Halftone - CYAN", "Screen frequency", "0", kSettingsFile);
  WritePrivateProfileString("Halftone - CYAN", "Transfer function", "15 25", kSettingsFile);
  BuildPlateList(HWND(), 0);
  const HalftoneRecord& again = PlateList.plates[PlateAtPosition(0)].halftone;
  EXPECT_EQ(again.frequency, 50);
  EXPECT_EQ(again.transfer[0], 15);
  EXPECT_EQ(again.transfer[1], 25);
  EXPECT_EQ(again.transfer[2], 30);
}

// An effect line (a textured stroke) in a colour of its own.
std::vector<uint16_t> EffectLineOf(uint8_t magenta, uint8_t cyan, uint8_t black, uint8_t yellow) {
  std::vector<uint16_t> a(kLineEffectWords, 0);
  SetAtomHeader(a.data(), FK_TEXTURE, AT_LINE_STYLE, kLineEffectWords);
  const uint8_t value[6] = {magenta, cyan, black, yellow, 200, 128};
  for (int i = 0; i < 6; ++i) SetAtomByte(a.data(), kLineColorValueByte + i, value[i]);
  a[kLineWidth] = 40;
  return a;
}

// A radial fill from cyan to magenta, the inks in its colour atoms.
std::vector<uint16_t> InkedRadial() {
  std::vector<uint16_t> a = BlendedFill(FK_RADIAL, RGB(0, 255, 255), RGB(255, 0, 255));
  const uint8_t inks[2][4] = {{0, 200, 0, 0}, {200, 0, 0, 0}};
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 4; ++i) SetAtomByte(a.data() + kRadialWords + c * kSolidFillWords, kColorValueByte + i, inks[c][i]);
  return a;
}

TEST_F(PrintTest, TheInksOfSpecialFillsAndLineEffectsGetTheirPlates) {
  Object tileShape;
  tileShape.Subpath(0, 100, 0, 100).Add(LineStyle(FK_NONE)).Add(InkFill(0, 0, 0, 200, RGB(255, 255, 0))).Rect(0, 0, 100, 100);
  struct Case {
    const char* what;
    std::vector<uint16_t> fill, line;
    std::vector<std::string> plates;
  } cases[] = {
      {"radial", InkedRadial(), LineStyle(FK_NONE), {"CYAN", "MAGENTA"}},
      {"pattern", PatternFillAtom({tileShape.Words()}, 200, 200), LineStyle(FK_NONE), {"YELLOW"}},
      {"line effect", SolidFill(0, FK_NONE), EffectLineOf(0, 0, 200, 0), {"BLACK"}},
  };
  for (const Case& c : cases) {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    Object o;
    o.Subpath(-13000, -12000, -13000, -12000).Add(c.line).Add(c.fill).Rect(-13000, -13000, -12000, -12000);
    AppendObject(o);
    PrintSettings print = CurrentPrintSettings;
    print.separations = 1;
    SetPrintSettings(print);
    BuildPlateList(HWND(), 0);
    std::vector<std::string> names;
    for (int i = PlateList.first; i >= 0; i = PlateList.plates[i].next) names.push_back(PlateList.plates[i].name);
    EXPECT_EQ(names, c.plates) << c.what;
    FreePlateList(false);
  }
}

TEST_F(PrintTest, TheSeventeenthPlateIsRefused) {
  PlateList = PlateListRecord{};
  PlateList.first = -1;
  for (int i = 0; i < kMaxPlates + 1; ++i) {
    uint8_t colour[6] = {uint8_t(i), 0, 0, 0, 0, 128};
    AddSpotPlate(LIST_COLOR_SET_258, colour);
  }
  EXPECT_EQ(PlateList.count, kMaxPlates);
  EXPECT_EQ(PlateList.overflow, 1);
}

TEST_F(PrintTest, PrintDialogPrintsEveryPlateToAFileWithCropMarks) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  // Magenta and yellow inks, and a cyan one: three plates.
  AddSquare(kPage + 1152, kPage + 9000, kPage + 3456, kPage + 11520, InkFill(200, 0, 0, 200, RGB(255, 0, 0)));
  AddSquare(kPage + 5000, kPage + 9000, kPage + 7000, kPage + 11520, InkFill(0, 200, 0, 0, RGB(0, 255, 255)));
  PrintSettings print = CurrentPrintSettings;
  print.marks[MARK_CROP] = 1;
  SetPrintSettings(print);
  std::string out = Scratch("plates.ps");
  std::remove(out.c_str());
  bool visible = false;
  const size_t beeps = MessageBeepJournal().size();
  int result = RunDialog(RunPrintDialog, {
                                               Type(IDC_PRINT_COPIES, "2"),
                                               Type(IDC_PRINT_SCALE, "50.0"),
                                               Click(IDC_PRINT_SEPARATIONS),
                                               Click(IDC_PRINT_TO_FILE),
                                               Click(IDOK),
                                               Type(edt1, out),
                                               // The resolution: 0 is refused, the box stays.
                                               Type(IDC_PRINTFILE_RESOLUTION, "0"),
                                               [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); },
                                               [&visible](HWND dlg) {
                                                 visible = IsWindowVisible(GetDlgItem(dlg, IDC_PRINTFILE_RESOLUTION));
                                               },
                                               Type(IDC_PRINTFILE_RESOLUTION, "600"),
                                               [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); },
                                           });
  EXPECT_TRUE(visible);
  EXPECT_GT(MessageBeepJournal().size(), beeps);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(CurrentPrintSettings.copies, 2);
  EXPECT_DOUBLE_EQ(CurrentPrintSettings.scale, 0.5);
  EXPECT_EQ(CurrentPrintSettings.resolution, 600);
  EXPECT_STREQ(CurrentPrintSettings.fileName, out.c_str());
  printjob::GhostscriptRun run = printjob::RunGhostscript(out, 36);
  EXPECT_EQ(run.messages, "");
  // The copies go to the driver, which asks for them: one page per plate
  // in the job, each rendered twice.
  std::string text = printjob::ReadFile(out);
  EXPECT_NE(text.find("/NumCopies 2"), std::string::npos);
  EXPECT_NE(text.find("%%Pages: 3\n"), std::string::npos);
  ASSERT_EQ(run.pages.size(), 6u);
  // Half size centred on the paper: the page's top-left corner is 2.125
  // inches from the left and 2.75 from the top; the crop marks lie outside,
  // one device pixel wide.
  printjob::GhostscriptRun first = printjob::RunGhostscript(out, 300, false, "-dFirstPage=1 -dLastPage=1");
  ASSERT_EQ(first.pages.size(), 2u);
  const printjob::PpmImage& p = first.pages[0];
  int x = int(2.125 * 300), y = int(2.75 * 300);
  EXPECT_NEAR(p.Count(0x000000u, x - 150, y - 1, x - 19, y + 2), 150 - 19, 2);
  EXPECT_NEAR(p.Count(0x000000u, x - 1, y - 150, x + 2, y - 19), 150 - 19, 2);
  EXPECT_EQ(p.At(x + 20, y + 20), 0xFFFFFFu);
  // The plates' halftones are kept once the job is done.
  EXPECT_EQ(Setting("Halftone - MAGENTA", "Screen angle"), "75");
  EXPECT_EQ(Setting("Halftone - CYAN", "Screen angle"), "105");
}

TEST_F(PrintTest, WithoutAPrinterThePrintCommandSaysSoAndPrintsNothing) {
  CurrentPrinter.device[0] = 0;
  PrinterService(kPrinterPrint, nullptr);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text,
            "The printer driver can't be loaded. Check that the printer is installed properly.");
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Print");
}

TEST_F(PrintTest, PrintDialogRefusesABadScaleAndMendsTheCopies) {
  int result = RunDialog(RunPrintDialog, {
                                               Type(IDC_PRINT_COPIES, "0"),
                                               Type(IDC_PRINT_SCALE, "9.9"),
                                               Click(IDOK),
                                               Click(IDCANCEL),
                                           });
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Scale percentages must be from 10% to 1000%.");
  EXPECT_EQ(CurrentPrintSettings.copies, 1);
  EXPECT_DOUBLE_EQ(CurrentPrintSettings.scale, 1.0);
}

TEST_F(PrintTest, PageSetupChecksTheCustomSizeAndSavesTheDefault) {
  MessageBoxScriptAnswers({IDOK});
  int result = RunDialog(RunPageSetupDialog, {
                                                   Click(IDC_PAGE_CUSTOM),
                                                   Type(IDC_PAGE_WIDTH, "0.249"),  // 287 units
                                                   Type(IDC_PAGE_HEIGHT, "11"),
                                                   Click(IDOK),
                                                   Type(IDC_PAGE_WIDTH, "8.5"),
                                                   Click(IDC_PAGE_SAVE_DEFAULT),
                                                   Click(IDC_PAGE_LANDSCAPE),
                                                   Type(IDC_PAGE_TOP, "9"),
                                                   Click(IDOK),
                                               });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Custom page size is invalid.");
  EXPECT_EQ(Setting("Preferences", "Default page size"), "Custom 9792 12672");
  const PrintSettings& ps = CurrentPrintSettings;
  EXPECT_EQ(ps.pageKind, PK_CUSTOM);
  EXPECT_EQ(ps.orientation, 0);
  EXPECT_EQ(ps.pageWidth, 12672);
  EXPECT_EQ(ps.pageHeight, 9792);
  // A margin larger than half the page is clamped.
  EXPECT_EQ(ps.margins[PM_TOP], 9792 / 2);
}

// The test's brush maker presses Cancel in the job's cancel dialog once the
// first object is drawn.
HBRUSH PressCancelOnFirstBrush(COLORREF colour) {
  if (PrintCancelDialog) PostMessage(PrintCancelDialog, WM_COMMAND, IDCANCEL, 0);
  return CreateSolidBrush(colour);
}

TEST_F(PrintTest, CancellingTheJobStopsItCleanly) {
  for (int i = 0; i < 5; ++i)
    AddSquare(Coord(kPage + 1152 + i * 1500), kPage + 1152, Coord(kPage + 2000 + i * 1500), kPage + 2304,
              SolidFill(RGB(255, 0, 0)));
  char argument[kChosenPortOffset + kPortNameBytes] = "Raster Printer";
  std::strcpy(argument + kChosenPortOffset, "FILE:");
  PrinterService(kPrinterChoose, argument);
  std::string out = Scratch("cancelled.ppm");
  std::remove(out.c_str());
  RenderServices.createPaletteBrush = PressCancelOnFirstBrush;
  unsigned dcs = GdiTestLiveDCs();
  short result = PrintDocument(out.c_str(), 1, 1.0, 0, CurrentPrinter);
  EXPECT_EQ(result, kPrintCancelled);
  EXPECT_TRUE(MessageBoxJournal().empty());
  EXPECT_FALSE(std::fopen(out.c_str(), "rb"));
  EXPECT_EQ(GdiTestLiveDCs(), dcs);
  EXPECT_FALSE(PrintCancelDialog);
  EXPECT_EQ(PrintingInProgress, 0);
  // Printed again without the button, the job is done.
  ResetRenderHooks();
  EXPECT_EQ(PrintDocument(out.c_str(), 1, 1.0, 0, CurrentPrinter), kPrintDone);
  EXPECT_EQ(printjob::ReadPpmImages(out).size(), 1u);
}

// The test's brush maker paints view 0 as a WM_PAINT dispatched by the
// job's abort procedure would, once, while the job prints.
bool g_paintedDuringJob = false;
HBRUSH PaintTheViewOnFirstBrush(COLORREF colour) {
  if (!g_paintedDuringJob && PrintingInProgress) {
    g_paintedDuringJob = true;
    RenderRequest rq{};
    rq.viewSlot = 0;
    rq.rect[2] = ViewSlots[0].drawing.right;
    rq.rect[3] = ViewSlots[0].drawing.bottom;
    RenderView(RM_DOCUMENT, &rq);
  }
  return CreateSolidBrush(colour);
}

// The test's brush maker notes, once while the job prints, whether the job
// draws with plates and whether the user's settings still ask for them.
int16_t g_jobSeparations = -1, g_userSeparations = -1;
HBRUSH NoteSeparationsOnFirstBrush(COLORREF colour) {
  if (g_jobSeparations < 0 && PrintingInProgress) {
    g_jobSeparations = RenditionSettings().separations;
    g_userSeparations = CurrentPrintSettings.separations;
  }
  return CreateSolidBrush(colour);
}

TEST_F(PrintTest, AnEpsJobDrawsWithoutPlatesAndLeavesTheUsersSettingsAlone) {
  AddSquare(Coord(kPage + 1152), kPage + 1152, Coord(kPage + 3456), kPage + 3456, InkFill(200, 0, 0, 200, RGB(255, 0, 0)));
  char argument[kChosenPortOffset + kPortNameBytes] = "Raster Printer";
  std::strcpy(argument + kChosenPortOffset, "FILE:");
  PrinterService(kPrinterChoose, argument);
  PrintSettings print = CurrentPrintSettings;
  print.separations = 1;
  SetPrintSettings(print);
  BuildPlateList(HWND(), 0);
  CommitPlateSelection();
  ASSERT_GT(PlatesToPrint(), 1);
  g_jobSeparations = g_userSeparations = -1;
  RenderServices.createPaletteBrush = NoteSeparationsOnFirstBrush;
  std::string out = Scratch("eps-job.ppm");
  std::remove(out.c_str());
  EXPECT_EQ(PrintDocument(out.c_str(), 1, 1.0, 1, CurrentPrinter), kPrintDone);
  ResetRenderHooks();
  EXPECT_EQ(g_jobSeparations, 0);
  EXPECT_EQ(g_userSeparations, 1);
  EXPECT_EQ(CurrentPrintSettings.separations, 1);
}

TEST_F(PrintTest, AfterASeparatedPrintTheViewsShowTheDrawingsColours) {
  ViewSlots[0].viewKind = kViewPreview;
  const Coord x0 = kPage + 1152, y0 = kPage + 1152;
  AddSquare(x0, y0, Coord(x0 + 2304), Coord(y0 + 2304), InkFill(200, 0, 0, 200, RGB(255, 0, 0)));
  // 100 %: the page's lower-left corner at pixel (36, 239); the square's
  // middle 2304 units (144 pixels) further in each way.
  const int mx = 36 + 144, my = 239 - 144;
  char argument[kChosenPortOffset + kPortNameBytes] = "Raster Printer";
  std::strcpy(argument + kChosenPortOffset, "FILE:");
  PrinterService(kPrinterChoose, argument);
  PrintSettings print = CurrentPrintSettings;
  print.separations = 1;
  SetPrintSettings(print);
  BuildPlateList(HWND(), 0);
  CommitPlateSelection();
  ASSERT_GT(PlatesToPrint(), 1);
  g_paintedDuringJob = false;
  RenderServices.createPaletteBrush = PaintTheViewOnFirstBrush;
  const uint32_t repaints = RepaintAllViewsCalls;
  std::string out = Scratch("plates-then-screen.ppm");
  std::remove(out.c_str());
  EXPECT_EQ(PrintDocument(out.c_str(), 1, 1.0, 0, CurrentPrinter), kPrintDone);
  ResetRenderHooks();
  ASSERT_TRUE(g_paintedDuringJob);
  // The paint asked for during the job drew nothing in plate greys; the
  // views are repainted once the job has ended.
  EXPECT_EQ(At(mx, my), kWhite);
  EXPECT_EQ(RepaintAllViewsCalls, repaints + 1);
  EXPECT_EQ(PrintRepaintPending, 0);
  Paint();
  EXPECT_EQ(At(mx, my), RGB(255, 0, 0));
}

}  // namespace
