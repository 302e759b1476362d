// Import through a filter library: the request and callback block the
// filter receives, the picture it draws arriving in the program's receiver,
// the status dialog's progress, messages and Cancel, the busy answer, the
// filter modes and the set-up mode read from the filter's INI file.
#include "exchange/filterimport.h"

#include <cgipacket.h>

#include <cstring>
#include <vector>

#include "exchange/cgiexport.h"
#include "exchange/filterstatus.h"
#include "filterlibrary_fixture.h"

namespace {

// The hooks and the filter's test callback are plain functions without a context argument, so what
// they see goes into file-level globals, this list and g_seen. A test scripts filter->steps, runs
// Import, and checks the globals once it has returned; SetUp empties both so nothing is left from
// the test before.
std::vector<uint16_t> g_opcodes;
void RecordPacket(const uint8_t* packet) { g_opcodes.push_back(cgi::PacketOpcode(packet)); }
// Gives the same recorder for any opcode, so the list holds the packets in order of arrival,
// including those no test looks for.
cgi::ElementHandler TakeEveryOpcode(uint16_t) { return RecordPacket; }
const ImportDeviceHooks kRecordingDevice = {TakeEveryOpcode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Progress is a status step of type 0, where p and q carry the percentages. Message uses the same
// step with a type of its own and leaves both at 0.
FilterStep Progress(int16_t code, int16_t p, int16_t q = 0) { return {FilterStep::kStatus, 0, code, p, q, {}}; }
FilterStep Message(int16_t type, int16_t code) { return {FilterStep::kStatus, type, code, 0, 0, {}}; }
FilterStep Draw() { return {FilterStep::kDraw}; }
FilterStep CallTest() { return {FilterStep::kCallTest}; }

// What the test's callback saw while the filter ran.
struct Seen {
  // Grows by one entry at each look, while the other members are overwritten and so describe the
  // last look.
  std::vector<int16_t> percents;
  std::vector<std::string> listed;
  bool dialogShown = false;
  bool tiled = false;
  // The trailing underscore is needed because export is a C++ keyword.
  uint16_t secondImport = 0, export_ = 0;
  COLORREF barLeft = 0, barRight = 0;
};
Seen g_seen;

std::vector<std::string> ListedMessages() {
  std::vector<std::string> out;
  // With no dialog there is no list box and the count is not positive, so the result is empty.
  // LB_GETTEXT is given no buffer size: a listed text must fit 128 bytes with its ending null.
  HWND list = GetDlgItem(FilterStatusDialog(), IDC_FSTATUS_MESSAGES);
  int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[128] = "";
    SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    out.push_back(text);
  }
  return out;
}

// Has to run as a step inside the import, because the dialog is gone by the time Import returns.
// It stores what it finds, and the test compares it afterwards.
void LookAtTheDialog(int) {
  g_seen.dialogShown = IsWindow(FilterStatusDialog()) != 0;
  g_seen.percents.push_back(LastProgressDrawn());
  g_seen.listed = ListedMessages();
  g_seen.tiled = ImportChartTiling();
  HWND bar = GetDlgItem(FilterStatusDialog(), IDC_FSTATUS_BAR);
  RECT r{};
  GetClientRect(bar, &r);
  HDC dc = GetDC(bar);
  // Samples at one tenth and nine tenths of the width: in a bar 200 wide, x = 20 and x = 180. Blue
  // at the second point means the done part has gone nearly all the way.
  g_seen.barLeft = GetPixel(dc, r.right / 10, r.bottom / 4);
  g_seen.barRight = GetPixel(dc, r.right * 9 / 10, r.bottom / 4);
  ReleaseDC(bar, dc);
}
// SendMessage returns after the dialog has handled the button, so the cancel is in force before
// the filter's next step.
void PressCancel(int) { SendMessage(FilterStatusDialog(), WM_COMMAND, IDCANCEL, 0); }
// Runs inside an import that has not finished, so both calls meet the busy state. Their answers
// are kept for the test to compare once the outer import is over.
void StartAnotherImport(int) {
  g_seen.secondImport = ImportWithFilter("MOCGM.6", "TESTFILT", "", HGLOBAL(), HWND());
  HGLOBAL block{};
  g_seen.export_ = CgiExport("MOCGM.6", "RECDRV", "", 0, &block, HWND());
}

class FilterImport : public FilterLibraryTest {
 protected:
  // The base comes first: it loads both libraries and sets the filter and driver pointers. The
  // hook table is a file-level constant, so its address holds until the base's TearDown takes the
  // hooks out.
  void SetUp() override {
    FilterLibraryTest::SetUp();
    g_opcodes.clear();
    g_seen = Seen{};
    InstallImportDeviceHooks(&kRecordingDevice);
  }
  uint16_t Import(const char* filterName = "IM_CGM.1", const char* file = "/tmp/picture.cgm",
                  HGLOBAL memory = HGLOBAL()) {
    return ImportWithFilter(filterName, "TESTFILT", file, memory, HWND());
  }
};

TEST_F(FilterImport, TheFilterGetsItsBlocksAndDrawsIntoTheProgram) {
  WritePrivateProfileString("FONT", "Font path", "/fonts", kSettingsFile);
  WritePrivateProfileString("Paths", "Font path", "/fonts", kSettingsFile);
  // The look comes before the drawing, so the dialog is proved to be up before the picture
  // arrives.
  filter->steps = {CallTest(), Draw()};
  filter->test = LookAtTheDialog;
  EXPECT_EQ(Import(), kFilterImported);
  EXPECT_EQ(filter->creates, 1);
  EXPECT_EQ(filter->destroys, 1);
  // One set-up block goes round: the filter makes it, finds it in the request and gets it back to
  // destroy. Comparing both with setupMade shows it is the same block throughout.
  EXPECT_EQ(filter->setupInRequest, filter->setupMade);
  EXPECT_EQ(filter->setupDestroyed, filter->setupMade);
  EXPECT_EQ(filter->file, "/tmp/picture.cgm");
  EXPECT_EQ(filter->filterDirectory, std::string(KWZ_TEST_FILTER_DIR) + "\\");
  EXPECT_EQ(filter->iniPath, std::string(KWZ_TEST_FILTER_DIR) + "\\TESTFILT.INI");
  EXPECT_EQ(filter->fontPath, "/fonts");
  EXPECT_EQ(filter->empty, "");
  EXPECT_NE(filter->callback.status, nullptr);
  EXPECT_NE(filter->callback.entry, nullptr);
  EXPECT_NE(filter->callback.hostWord, 0);
  EXPECT_EQ(filter->callback.memory, 0);
  EXPECT_TRUE(g_seen.dialogShown);
  // The picture came through the library into the receiver.
  EXPECT_EQ(filter->drawResult, cgi::CGI_OK);
  // A search, not a comparison of the whole list, since the library sends other elements around
  // the polygon.
  EXPECT_NE(std::find(g_opcodes.begin(), g_opcodes.end(), cgi::OP_POLYGON), g_opcodes.end());
  // Everything made for the import is gone again.
  EXPECT_EQ(FilterStatusDialog(), HWND());
  EXPECT_EQ(ImportDevice(), nullptr);
  EXPECT_FALSE(FilterRunBusy());
  // A null value deletes the key, so later tests do not find this font path.
  WritePrivateProfileString("Paths", "Font path", nullptr, kSettingsFile);
}

TEST_F(FilterImport, AMissingLibraryOrEntryFailsWithoutADialog) {
  // Two failures with one answer: the first module cannot be loaded, the second loads but lacks
  // the entry. The driver's count of creates stays 0, so it was not started as an exporter either.
  struct Case {
    const char* module;
  } cases[] = {{"NOSUCH"}, {"RECDRV"}};  // the driver has no "ImportFile"
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    EXPECT_EQ(ImportWithFilter("IM_CGM.1", c.module, "/tmp/x", HGLOBAL(), HWND()), kFilterFailed);
    EXPECT_EQ(FilterStatusDialog(), HWND());
    EXPECT_EQ(driver->creates, 0);
  }
  EXPECT_EQ(filter->imports, 0);
}

TEST_F(FilterImport, ProgressDrawsOnlyLargerPercentages) {
  // The looks give 30, then 30 again because 20 is smaller, then 100. Four progress steps make
  // four answers; the test calls add none.
  filter->steps = {Progress(0, 30), CallTest(), Progress(0, 20), CallTest(),
                   Progress(-1, 50, 50), Progress(0, 100), CallTest()};
  filter->test = LookAtTheDialog;
  EXPECT_EQ(Import(), kFilterImported);
  EXPECT_EQ(g_seen.percents, (std::vector<int16_t>{30, 30, 100}));
  EXPECT_EQ(filter->answers, (std::vector<int16_t>{0, 0, 0, 0}));
  // The done part of the bar is blue; at 100 % it reaches the right too.
  EXPECT_EQ(g_seen.barLeft, RGB(0, 0, 255));
  EXPECT_EQ(g_seen.barRight, RGB(0, 0, 255));
}

// With p given, the second range is taken by p, the start added, and both scaled by the third:
// {50, 50, 100} at p = 100 gives 50 + 50 = 100. Without p, {0, 100, 40, 60} at q = 50 gives 60 ×
// 50 / 100 + 40 = 70.
TEST_F(FilterImport, ProgressPercentUnderTheRanges) {
  struct Case {
    StatusRanges ranges;
    int16_t p, q;
    int32_t percent;
  } cases[] = {
      {{0, 100, 100, 0, 0}, 30, 0, 30},
      {{50, 50, 100, 0, 0}, 100, 0, 100},
      {{20, 0, 100, 0, 1}, 50, 0, 10},      // mode 1: scaled by the start
      {{0, 100, 40, 60, 0}, 0, 50, 70},     // no p: base span times q plus the scale
      {{0, 100, 100, 0, 0}, 0, 0, 0},
      // S × A = 90000 is kept whole (cut to 16 bits it gave 247): 3 + 900.
      {{300, 10, 300, 0, 0}, 10, 0, 903},
  };
  for (const Case& c : cases) {
    // The ranges are shared state that outlives the call; the fixture's SetUp puts back {0, 100,
    // 100, 0, 0} for the next test.
    SetStatusRanges(c.ranges);
    EXPECT_EQ(ProgressPercent(c.p, c.q), c.percent) << c.ranges.start << " " << c.p;
  }
}

TEST_F(FilterImport, CancelMakesTheNextCallAnswerOne) {
  // The first progress is answered 0, Cancel is pressed, and the second is answered 1. The filter
  // then stops, so Draw is not reached and drawResult keeps -1, yet the import does not count as
  // failed.
  filter->steps = {Progress(0, 10), CallTest(), Progress(0, 20), Draw()};
  filter->test = PressCancel;
  EXPECT_EQ(Import(), kFilterImported);
  EXPECT_EQ(filter->answers, (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(filter->drawResult, -1);  // the filter stopped
}

TEST_F(FilterImport, MessagesAreListedWithTheirTextsOrFallbacks) {
  // The code 0x7777 has no text and falls back to the wording of its type. Notices and warnings
  // are answered 0, so the filter goes on.
  filter->steps = {Message(1, 1), Message(1, 0x7777), Message(2, 0x0200), CallTest()};
  filter->test = LookAtTheDialog;
  EXPECT_EQ(Import(), kFilterImported);
  EXPECT_EQ(g_seen.listed, (std::vector<std::string>{"ZMGDSF_0.DLL not found", "NOTIFY code of 0x%04.", "CGM OK"}));
  EXPECT_EQ(filter->answers, (std::vector<int16_t>{0, 0, 0}));
}

TEST_F(FilterImport, StatusTextsAreFormattedSafely) {
  // 0x1234 is 4660 in decimal; the eight arguments not given are zero.
  const int32_t args[10] = {0x1234, 77};
  struct Case {
    int16_t type, code;
    const char* text;
  } cases[] = {
      {1, 0x0009, "Font file 4660 not found. Use default?"},  // %s takes the number
      {1, 0x0307, "Unknown record: type = 4660, length = 77"},
      {3, 0x7000, "ERROR code of 0x%04."},
      {2, 0x0000, "WARNING code of 0x%04."},
      {-1, 0x7000, "UNKNOWN code of 0x%04."},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusMessageText(c.type, c.code, args), c.text) << c.code;
}

TEST_F(FilterImport, AnErrorMessageFailsTheImportAndKeepsWhatWasDrawn) {
  // The error is answered 1 and the filter stops before the second Draw, so one polygon arrives,
  // not two.
  filter->steps = {Draw(), Message(3, 0x0013), Draw()};
  EXPECT_EQ(Import(), kFilterFailed);
  EXPECT_EQ(filter->answers, (std::vector<int16_t>{1}));
  EXPECT_EQ(std::count(g_opcodes.begin(), g_opcodes.end(), cgi::OP_POLYGON), 1);
}

TEST_F(FilterImport, AnotherImportOrExportMeanwhileIsBusy) {
  filter->steps = {CallTest()};
  filter->test = StartAnotherImport;
  EXPECT_EQ(Import(), kFilterImported);
  EXPECT_EQ(g_seen.secondImport, kFilterBusy);
  EXPECT_EQ(g_seen.export_, kExportBusy);
  // Still one import: the second was turned away before it reached the filter.
  EXPECT_EQ(filter->imports, 1);
}

TEST_F(FilterImport, FilterModesFollowTheExactNames) {
  struct Case {
    const char* filterName;
    const char* file;
    bool tiled, interchange;
  } cases[] = {
      {"IM_JY2.3", "/tmp/a", true, false},  {"IM_JY3.3", "/tmp/a", true, false},
      {"im_jy2.3", "/tmp/a", false, false}, {"MOCGM.6", "", false, true},
      {"MOCGM.6", "/tmp/a", false, false},  {"mocgm.6", "", false, false},
  };
  // Names are compared with their case, and an interchange import also needs an empty file name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filterName);
    EXPECT_EQ(IsChartTilingFilter(c.filterName), c.tiled);
    EXPECT_EQ(IsInterchangeImport(c.filterName, c.file), c.interchange);
  }
  filter->steps = {CallTest()};
  filter->test = LookAtTheDialog;
  ASSERT_EQ(Import("IM_JY2.3"), kFilterImported);
  EXPECT_TRUE(g_seen.tiled);
  // Run straight after a tiled import, to show that the mode is set anew for each one and does not
  // stick.
  ASSERT_EQ(Import("im_jy2.3"), kFilterImported);
  EXPECT_FALSE(g_seen.tiled);
  EXPECT_FALSE(ImportChartTiling());
}

TEST_F(FilterImport, AnImportFromMemoryHandsTheBlockAtOffsetSixteen) {
  // The test owns the block and frees it after the import, which therefore must leave it
  // allocated.
  HGLOBAL block = GlobalAlloc(GHND, 64);
  ASSERT_EQ(Import("MOCGM.6", "", block), kFilterImported);
  EXPECT_EQ(filter->callback.memory, block.value);
  EXPECT_EQ(filter->file, "");
  GlobalFree(block);
}

TEST_F(FilterImport, TheModeComesFromTheFiltersIniSection) {
  const std::string ini = std::string(KWZ_TEST_FILTER_DIR) + "/TESTFILT.INI";
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> keys;
    const char* mode;
  } cases[] = {
      {"a key with the filter's name", {{"~Default Mode", "Plain"}, {"Charts", "IM_CGM.1"}}, "Charts"},
      {"only the default", {{"~Default Mode", "Plain"}, {"Other", "IM_CGM.2"}}, "Plain"},
      {"neither", {{"Other", "IM_CGM.2"}}, ""},
      {"the value must match whole", {{"~Default Mode", "Plain"}, {"Near", "IM_CGM"}}, "Plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Writing a key leaves the others in the file, so without this the first case's "Charts" would
    // still match in the second.
    std::remove(ini.c_str());
    // The section is the filter name without its extension, while the values are compared with the
    // full name: IM_CGM.1 matches, IM_CGM does not.
    for (const auto& [key, value] : c.keys) WritePrivateProfileString("IM_CGM", key, value, ini.c_str());
    char mode[kFilterModeChars];
    ReadFilterDefaultMode("IM_CGM.1", ini.c_str(), mode);
    EXPECT_STREQ(mode, c.mode);
    // The same file read through a whole import, to show that the mode found also reaches the
    // filter's request.
    ASSERT_EQ(Import(), kFilterImported);
    EXPECT_EQ(filter->mode, c.mode);
  }
}

}  // namespace
