// The pending text runs of the built-in device and the text extent from
// GDI fonts, through the inquiry and on the runs directly.
#include "cgi/devicetext.h"
#include "cgi/elements.h"
#include "cgi/fonttables.h"
#include "cgi/gdidevice.h"
#include "cgi/instance.h"
#include "cgi/outlinetext.h"
#include "cgi/setup.h"
#include "cgi/textruns.h"

#include <gtest/gtest.h>

#include <cgipacket.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

using namespace cgi;

// The built-in device opened on a memory metafile with a VDC extent of
// 0..1000 and a character height of 100.
class TextTest : public ::testing::Test {
 protected:
  // Whatever an earlier run left in the settings section is deleted before _C_INIT opens the
  // device, because a null key removes the whole section. The wide VDC extent and the height of
  // 100 are set on the open device, so they must come after TheDevice() has answered.
  void SetUp() override {
    WritePrivateProfileString(kGdiSection, nullptr, nullptr, "ZMGDSF_2.INI");
    h = _C_OPENCGI();
    ASSERT_EQ(_C_INIT(h, "", driver, 0, 0, nullptr), 0);
    d = TheDevice();
    ASSERT_NE(d, nullptr);
    d->vdcExtent[0] = d->vdcExtent[1] = 0;
    d->vdcExtent[2] = d->vdcExtent[3] = 1000;
    d->attributes.text.height = 100;
  }
  // The device is terminated before its instance is closed. The section is deleted again because
  // several tests write "Alt Fonts Available" into it, and that setting would otherwise outlive
  // them.
  void TearDown() override {
    _C_TERM(h);
    _C_CLOSECGI(h);
    WritePrivateProfileString(kGdiSection, nullptr, nullptr, "ZMGDSF_2.INI");
  }
  // Measures one string through _EQ_WTXX as the sole pending run; the resets on both sides keep
  // runs from leaking between calls. The ten words are five x, y pairs: the concatenation point,
  // then the corners lower left, lower right, upper right and upper left. They start at -1, so a
  // word left unwritten stands out.
  std::vector<int16_t> Extent(const char* text, TextState state, CgiPoint16 at = {100, 200}) {
    ResetTextRuns(d);
    EXPECT_EQ(AppendTextRun(d, text, uint16_t(std::strlen(text)), at, nullptr), 0);
    std::vector<int16_t> out(10, -1);
    EXPECT_EQ(_EQ_WTXX(d, d->textRuns.box, &at, &state, FirstTextRun(d), out.data()), 0);
    ResetTextRuns(d);
    return out;
  }

  char driver[8] = "CGIGDI";
  HGLOBAL h;
  // Borrowed from TheDevice() and not freed here; it is used only between SetUp and the _C_TERM of
  // TearDown.
  GdiDevice* d = nullptr;
};

// The first run fixes the position and box of the whole text. The second append passes (99, 99)
// and no box, yet position.x stays 10 and box[0] stays 300.
TEST_F(TextTest, RunsFollowEachOtherUntilTheBufferIsFull) {
  ResetTextRuns(d);
  int16_t box[2] = {300, 40};
  ASSERT_EQ(AppendTextRun(d, "Hello", 5, {10, 20}, box), 0);
  // Changing the height between the two appends shows that a run header keeps the height in force
  // when its run was appended: 100 for the first, 50 for the second.
  d->attributes.text.height = 50;
  ASSERT_EQ(AppendTextRun(d, "World!", 6, {99, 99}, nullptr), 0);
  EXPECT_EQ(d->textRuns.position.x, 10);
  EXPECT_EQ(d->textRuns.box[0], 300);
  // Each run costs its characters plus one fixed overhead, so two runs of 5 and 6 characters take
  // 11 plus twice kTextRunOverhead.
  EXPECT_EQ(d->textRuns.used, 5 + 6 + 2 * kTextRunOverhead);
  TextRunHeader* first = FirstTextRun(d);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(RunCharacters(d, first), "Hello");
  EXPECT_EQ(double(first->height), 100);
  TextRunHeader* second = NextTextRun(d, first);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(RunCharacters(d, second), "World!");
  EXPECT_EQ(double(second->height), 50);
  EXPECT_EQ(NextTextRun(d, second), nullptr);
  // A run that would reach the buffer's end is refused whole.
  std::string big(d->frame.overflowCapacity, 'x');
  uint32_t used = d->textRuns.used;
  // The length is chosen so that used + length + overhead equals the capacity exactly. Even that
  // is refused with 1, so a run must end before the buffer's end, and the refusal leaves the used
  // count as it was.
  EXPECT_EQ(AppendTextRun(d, big.c_str(), uint16_t(d->frame.overflowCapacity - used - kTextRunOverhead), {0, 0},
                          nullptr),
            1);
  EXPECT_EQ(d->textRuns.used, used);
  ResetTextRuns(d);
  EXPECT_EQ(FirstTextRun(d), nullptr);
}

TEST_F(TextTest, GdiExtentIsAxisParallelAtThePositionWhateverTheOrientation) {
  TextState plain{};
  plain.up[1] = plain.base[0] = 1;
  TextState turned{};
  // A quarter turn: up points to the left and the base line runs up the page. The GDI extent is
  // expected to ignore it, unlike the outline extent tested further down.
  turned.up[0] = -1, turned.base[1] = 1;
  auto a = Extent("Extent", plain), b = Extent("Extent", turned);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[0], 100);  // the concatenation point is the position
  EXPECT_EQ(a[1], 200);
  EXPECT_EQ(a[2], 100);  // left
  EXPECT_GT(a[4], 100);  // right
  EXPECT_EQ(a[3], a[5]);  // the bottom edge is level
  EXPECT_EQ(a[7], a[9]);  // the top edge too
  // The right corners share one x and the left corners another. With the level edges above, this
  // pins the corner order to lower left, lower right, upper right, upper left.
  EXPECT_EQ(a[4], a[6]);
  EXPECT_EQ(a[2], a[8]);
  EXPECT_GT(a[7], a[3]);  // VDC y runs upward
}

// The width depends on the font GDI finds, so it is measured first with the default alignment and
// the expected edges are derived from it. A width of 60, for example, puts centred text at 70 to
// 130 and right-aligned text at 40 to 100.
TEST_F(TextTest, GdiExtentAlignment) {
  TextState s{};
  s.up[1] = s.base[0] = 1;
  auto left = Extent("Align", s);
  int width = left[4] - left[2];
  struct Case {
    int16_t horizontal, vertical;
    int left, right;
    int top;  // relative to the position's y, from the font's metrics below
  } cases[] = {{1, 1, 100, 100 + width, 0}, {2, 1, 100 - width / 2, 100 + width / 2, 0}, {3, 1, 100 - width, 100, 0}};
  for (const Case& c : cases) {
    s.alignHorizontal = c.horizontal;
    s.alignVertical = c.vertical;
    auto e = Extent("Align", s);
    EXPECT_EQ(e[2], c.left) << c.horizontal;
    EXPECT_EQ(e[4], c.right) << c.horizontal;
    EXPECT_EQ(e[7], 200) << "top alignment puts the top at the position";
  }
  s.alignHorizontal = 1;
  s.alignVertical = 5;
  auto bottom = Extent("Align", s);
  EXPECT_EQ(bottom[3], 200);
  // Base (and the default): the baseline is at the position.
  s.alignVertical = 4;
  // With the baseline at y 200 the descenders reach below it and the capitals above it, so the box
  // must straddle the position. The exact distances are the font's, so just the side is checked.
  auto base = Extent("Align", s);
  EXPECT_LT(base[3], 200);
  EXPECT_GT(base[7], 200);
}

// The string to measure goes in as an argument, and no run may stay pending afterwards. If one
// did, the next text drawn would find the inquired string in front of it.
TEST_F(TextTest, InquiryAnswersTheGdiExtentOr76WithoutAnOutlineFontFile) {
  VdcPoint at{IntCell(100), IntCell(200)};
  VdcPoint extent[5] = {};
  ASSERT_EQ(_CINQTEXTEXTENT(h, &at, "Inquired", extent), 0);
  EXPECT_EQ(CellLong(extent[0].x), 100);
  EXPECT_EQ(CellLong(extent[1].x), 100);
  EXPECT_GT(CellLong(extent[2].x), 100);
  EXPECT_EQ(d->textRuns.count, 0);
  // With the outline fonts and no font file the inquiry reports 76.
  WritePrivateProfileString(kGdiSection, "Alt Fonts Available", "TRUE", "ZMGDSF_2.INI");
  // The count before the call is also the index of the next error pushed, which is why
  // stack[errors] is read below. The setting was written after the device had been opened, so it
  // has to take effect at the time of the inquiry.
  uint16_t errors = d->frame.stackCount;
  _CINQTEXTEXTENT(h, &at, "Inquired", extent);
  ASSERT_EQ(d->frame.stackCount, errors + 1);
  EXPECT_EQ(d->frame.stack[errors].code, CGI_ERR_FONT_FILE);
}

// Follows the fields of the font description into the LOGFONT: the bracketed name becomes the
// face, BOLD gives weight 700, LIGHT 300 and neither of them 500. The text state then decides
// alignment, angles and the reference point.
TEST_F(TextTest, DeviceTextFontAndAlignment) {
  d->xScale = d->yScale = 2;
  AddDeviceFont(&d->fonts, 0, "MODERN: [Modern] BOLD", nullptr);
  AddDeviceFont(&d->fonts, 1, "ORNAMENTAL: [Dingbats] ITALIC", nullptr);
  AddDeviceFont(&d->fonts, 2, "SWISS: [Helv] LIGHT", nullptr);
  AddDeviceFont(&d->fonts, 3, "ROMAN: [Times]", nullptr);
  d->fonts.choiceCount = 4;
  // Choice i points at device font i, while the font attribute counts from one: attribute 1
  // selects choice 0, "Modern", and attribute 4 selects "Times".
  for (int i = 0; i < 4; ++i) d->fonts.choices[i] = FontChoice{0, int16_t(i)};
  struct Case {
    int16_t font;
    double base[2], up[2];
    // Zero in horizontal or vertical means the default for the path. Decoration goes into the
    // device's underlineMode, where the rows expect 1 to underline and 4 to strike out.
    int16_t path, horizontal, vertical, decoration;
    // Wanted: escapement, orientation, weight, italic, underline, strike-out, charset, pitch and family, face.
    int16_t escapement, orientation, weight;
    uint8_t italic, underline, strikeOut, charset, family;
    const char* face;
    UINT align;
    // In VDC units, before the device scale. The cell is 1.5 × 100 = 150 high, so a move of 0.92
    // cells is 138, although the scale of 2 makes the font height 300.
    int16_t dx, dy;  // the reference point's move
  } cases[] = {
      {1, {1, 0}, {0, 1}, 0, 0, 4, 0, 0, 0, 700, 0, 0, 0, 255, 48, "Modern", TA_LEFT | TA_BASELINE, 0, 0},
      {2, {1, 0}, {0, 1}, 0, 2, 5, 1, 0, 0, 500, 1, 1, 0, 2, 82, "Dingbats", TA_CENTER | TA_BOTTOM, 0, 0},
      {3, {1, 0}, {0, 1}, 2, 3, 1, 4, 900, 0, 300, 0, 0, 1, 0, 32, "Helv", TA_RIGHT | TA_TOP, 0, 0},
      {4, {1, 0}, {0, 1}, 0, 1, 2, 0, 0, 0, 500, 0, 0, 0, 0, 16, "Times", TA_LEFT | TA_TOP, 0, 25},
      // Base (0, 1): not level, so the reference point moves 0.92 cells up the text.
      {3, {0, 1}, {-1, 0}, 0, 1, 4, 0, 2700, 2700, 300, 0, 0, 0, 0, 32, "Helv", TA_LEFT | TA_TOP, 138, 0},
      {3, {0, 1}, {-1, 0}, 0, 1, 3, 0, 2700, 2700, 300, 0, 0, 0, 0, 32, "Helv", TA_LEFT | TA_TOP, 79, 0},
  };
  for (const Case& c : cases) {
    d->attributes.text.entries[0].font = c.font;
    d->underlineMode = c.decoration;
    TextState s{};
    s.base[0] = c.base[0], s.base[1] = c.base[1], s.up[0] = c.up[0], s.up[1] = c.up[1];
    s.path = c.path, s.alignHorizontal = c.horizontal, s.alignVertical = c.vertical;
    ResetTextRuns(d);
    ASSERT_EQ(AppendTextRun(d, "Abc", 3, {100, 200}, nullptr), 0);
    DeviceTextLayout l = LayOutDeviceText(d, s, FirstTextRun(d), {100, 200}, nullptr);
    std::string what = std::string(c.face) + " " + std::to_string(c.vertical);
    // A negative lfHeight asks GDI for a character height instead of a cell height, so the sign
    // matters as much as the 300.
    EXPECT_EQ(l.font.lfHeight, -300) << what;  // 1.5 times the height, twice for the device
    EXPECT_EQ(l.font.lfEscapement, c.escapement) << what;
    EXPECT_EQ(l.font.lfOrientation, c.orientation) << what;
    EXPECT_EQ(l.font.lfWeight, c.weight) << what;
    EXPECT_EQ(l.font.lfItalic, c.italic) << what;
    EXPECT_EQ(l.font.lfUnderline, c.underline) << what;
    EXPECT_EQ(l.font.lfStrikeOut, c.strikeOut) << what;
    EXPECT_EQ(l.font.lfCharSet, c.charset) << what;
    EXPECT_EQ(l.font.lfPitchAndFamily, c.family) << what;
    EXPECT_STREQ(l.font.lfFaceName, c.face) << what;
    EXPECT_EQ(l.align, c.align) << what;
    EXPECT_EQ(l.at.x - 100, c.dx) << what;
    EXPECT_EQ(l.at.y - 200, c.dy) << what;
    EXPECT_EQ(l.text, c.path == 1 ? "cbA" : "Abc") << what;
  }
  ResetTextRuns(d);
}

TEST_F(TextTest, TextElementsDrawDeviceTextAndOutlineTextWithoutAFontReports76) {
  VdcPoint at{IntCell(100), IntCell(200)};
  // Device text is drawn through this DC, so without one the checks below would prove nothing.
  ASSERT_TRUE(TheDrawState()->outputDc);
  uint16_t errors = d->frame.stackCount;
  // A final flag of 0 keeps the string pending, so the count is 1. The append with flag 1
  // completes the text, which is drawn and the runs cleared.
  EXPECT_EQ(_CTEXT(h, &at, 0, "Pending "), 0);
  EXPECT_EQ(d->textRuns.count, 1);
  EXPECT_EQ(_CAPPENDTEXT(h, 1, "and final"), 0);
  EXPECT_EQ(d->textRuns.count, 0);
  EXPECT_EQ(d->frame.stackCount, errors);
  // Outline text without a font file in the font directory.
  TheDrawState()->setup->textMode = kTextOutline;
  // The call still returns 0 when the font file is missing; the failure shows up on the error
  // stack alone.
  EXPECT_EQ(_CTEXT(h, &at, 1, "Outline"), 0);
  ASSERT_EQ(d->frame.stackCount, errors + 1);
  EXPECT_EQ(d->frame.stack[errors].code, CGI_ERR_FONT_FILE);
  TheDrawState()->setup->textMode = kTextDevice;
}

TEST_F(TextTest, ExpansionAndANarrowBoxSetTheCharacterWidth) {
  // With a scale of 1 the width in the LOGFONT can be compared with the font metrics directly.
  d->xScale = d->yScale = 1;
  TextState s{};
  s.up[1] = s.base[0] = 1;
  ResetTextRuns(d);
  ASSERT_EQ(AppendTextRun(d, "Wide text", 9, {100, 200}, nullptr), 0);
  TextRunHeader* run = FirstTextRun(d);
  DeviceTextLayout plain = LayOutDeviceText(d, s, run, {100, 200}, nullptr);
  // Zero leaves the width to GDI, which picks it from the font's own proportions. Plain text must
  // keep this value instead of naming the average width.
  EXPECT_EQ(plain.font.lfWidth, 0);
  // The expansion is read from the run header at each layout, so the same pending run can be laid
  // out again with another value.
  run->expansion = 2;
  DeviceTextLayout wide = LayOutDeviceText(d, s, run, {100, 200}, nullptr);
  int average = d->textRuns.metrics[kMetricAverageWidth];
  // Guards the next check: an average of 0 would make twice the average equal to the default width
  // of 0, and the expansion would seem to work.
  ASSERT_GT(average, 0);
  EXPECT_EQ(wide.font.lfWidth, 2 * average);
  run->expansion = 1;
  // Nine characters fit easily into 10000 units, so that box changes nothing. In 20 units they
  // have little more than 2 each, which forces a width below the average.
  int16_t roomy[2] = {10000, 150}, narrow[2] = {20, 150};
  EXPECT_EQ(LayOutDeviceText(d, s, run, {100, 200}, roomy).font.lfWidth, 0);
  DeviceTextLayout squeezed = LayOutDeviceText(d, s, run, {100, 200}, narrow);
  EXPECT_GE(squeezed.font.lfWidth, 0);
  EXPECT_LT(squeezed.font.lfWidth, average);
  ResetTextRuns(d);
}

// Draws the same text with the type manager marked usable and then not, and searches the bytes of
// the finished metafile. The comment has to precede the text record, since records are played in
// order.
TEST(DeviceTextOutput, TheTypeManagerGetsAMatrixCommentBeforeTheText) {
  for (int16_t usable : {1, 0}) {
    CgiCallbackBlock callback{};
    HGLOBAL h = _C_OPENCGI();
    char driver[] = "CGIGDI";
    ASSERT_EQ(_C_INIT(h, "", driver, 0, 0, &callback), 0);
    // Set after _C_INIT so that the test decides the value, whatever the machine offers.
    TheDrawState()->atmUsable = usable;
    TheDevice()->attributes.text.height = 100;
    VdcPoint at{IntCell(100), IntCell(200)};
    EXPECT_EQ(_CTEXT(h, &at, 1, "Matrix"), 0);
    EXPECT_EQ(_C_TERM(h), 0);
    _C_CLOSECGI(h);
    // The metafile handle is read from the callback block after _C_TERM, which completes the
    // recording; the block must therefore outlive the instance.
    ASSERT_NE(callback.memory, 0);
    HMETAFILE mf(callback.memory);
    // GetMetaFileBits turns the metafile into a global memory block and the old handle is no
    // longer valid. That is why the block is freed and no DeleteMetaFile follows.
    HGLOBAL bits = GetMetaFileBits(mf);
    auto* p = static_cast<const char*>(GlobalLock(bits));
    std::string bytes(p, GlobalSize(bits));
    GlobalUnlock(bits);
    GlobalFree(bits);
    size_t comment = bytes.find("ATM Matrix");
    // "ATM Matrix" itself contains the drawn word, so the search for the text starts past those
    // ten characters and the byte after them. Without a comment it starts at the beginning.
    size_t text = bytes.find("Matrix", comment == std::string::npos ? 0 : comment + 11);
    EXPECT_NE(text, std::string::npos);
    EXPECT_EQ(comment != std::string::npos, usable == 1);
    if (comment != std::string::npos) {
      EXPECT_LT(comment, text);
    }
  }
}

TEST(OutlineBox, AlignmentsAndTheDefaultsOfEachPath) {
  // The tops in the table come from these numbers. Vertical 2 gives 112 - 100 = 12, vertical 3
  // gives 112 - 50 = 62, and the default of path 2 gives 150 - 37 = 113.
  int16_t metrics[11] = {112, 100, 50, 0, -27, -27, -37, -37, 0, 100, 0};
  struct Case {
    int16_t path, horizontal, vertical;
    int32_t width, height;
    // Edges relative to the text position. Centring an odd width puts the extra unit on the left:
    // 1001 becomes -501 to 500. In the last row the spare height of 1 halves to 0, so the top is
    // 62.
    int32_t left, right, top;
  } cases[] = {
      {0, 2, 1, 1000, 150, -500, 500, 0},   {0, 2, 1, 1001, 150, -501, 500, 0},
      {0, 1, 2, 1000, 150, 0, 1000, 12},    {0, 3, 3, 1000, 150, -1000, 0, 62},
      {0, 0, 0, 1000, 150, 0, 1000, 112},   {1, 0, 0, 1000, 150, -1000, 0, 112},
      {2, 0, 0, 1000, 150, -500, 500, 113}, {3, 0, 0, 1000, 150, -500, 500, 0},
      {0, 1, 5, 1000, 150, 0, 1000, 150},   {2, 1, 3, 1000, 150, 0, 1000, 112 + (150 - 37 - 112) / 2 - 50},
  };
  for (const Case& c : cases) {
    TextState s{};
    s.path = c.path, s.alignHorizontal = c.horizontal, s.alignVertical = c.vertical;
    OutlineBox b = AlignOutlineBox(s, c.width, c.height, metrics);
    EXPECT_EQ(b.left, c.left) << c.path << " " << c.horizontal << " " << c.width;
    EXPECT_EQ(b.right, c.right) << c.path << " " << c.horizontal << " " << c.width;
    EXPECT_EQ(b.top, c.top) << c.path << " " << c.vertical;
    EXPECT_EQ(b.bottom, c.top - c.height);
  }
}

// The outline extent from the fixture font, put where the font directory
// has only the fallback file.
class OutlineExtentTest : public TextTest {
 protected:
  // The base SetUp goes first because it opens the device and deletes the settings section;
  // written earlier, the setting would be lost. The process id in the directory name keeps test
  // processes running side by side apart.
  void SetUp() override {
    TextTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("cgi_fonts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::snprintf(d->fontDirectory, sizeof d->fontDirectory, "%s", dir.string().c_str());
    WritePrivateProfileString(kGdiSection, "Alt Fonts Available", "TRUE", "ZMGDSF_2.INI");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    TextTest::TearDown();
  }
  // copy_file fails when the target exists, so a file already under this name must be removed
  // first.
  void PutFallback() {
    std::filesystem::copy_file(std::string(KWZ_TEST_DATA) + "/../../fuzz/corpus/speedo/fixture.spd",
                               dir / "BX000003.SPD");
  }
  // Returns the status unchecked so that callers can expect an error. The run stays pending
  // afterwards, which lets a test look at what measuring did to it. The default height of 727
  // makes the em, height / 0.727, about 1000.
  int16_t Measure(const char* text, TextState state, std::vector<int16_t>* out, double height = 727) {
    ResetTextRuns(d);
    d->attributes.text.height = height;
    EXPECT_EQ(AppendTextRun(d, text, uint16_t(std::strlen(text)), {100, 200}, nullptr), 0);
    out->assign(10, 0);
    CgiPoint16 at{100, 200};
    return _EQ_TXX(d, d->textRuns.box, &at, &state, FirstTextRun(d), out->data());
  }
  std::filesystem::path dir;
};

TEST_F(OutlineExtentTest, MissingFilesGiveTheFallbackOr76) {
  TextState s{};
  s.up[1] = s.base[0] = 1;
  std::vector<int16_t> e;
  EXPECT_EQ(Measure("!!", s, &e), CGI_ERR_FONT_FILE);
  // A file that is no font counts as missing too.
  std::filesystem::path bad = dir / "BX000003.SPD";
  { std::FILE* f = std::fopen(bad.string().c_str(), "wb"); std::fputs("not a font", f); std::fclose(f); }
  EXPECT_EQ(Measure("!!", s, &e), CGI_ERR_FONT_FILE);
  // Clears the way for PutFallback, whose copy does not overwrite.
  std::filesystem::remove(bad);
  PutFallback();
  EXPECT_EQ(Measure("!!", s, &e), 0);
}

TEST_F(OutlineExtentTest, BoxFromEscapementsAndOrientation) {
  PutFallback();
  TextState s{};
  s.up[1] = s.base[0] = 1;
  std::vector<int16_t> e;
  ASSERT_EQ(Measure("!!", s, &e), 0);
  int em = int(std::trunc(727 / 0.727));
  // The design width of 1400 in 2048 units becomes a 16.16 fraction, 44800, before it is
  // multiplied by the em. With an em of 1000 the product shifted right by 16 is 683.
  int escapement = int((int64_t(1400) * 65536 / 2048 * em) >> 16);
  // 1.125 × 727 truncates to 817 and -0.375 × 727 to -272, so the height is 1089. The box then
  // runs from y -72 to 1017 around the position's 200.
  int top = int(std::trunc(1.125 * 727)), height = int(std::trunc(top - std::trunc(-0.375 * 727) + 0.5));
  EXPECT_NEAR(e[4] - e[2], 2 * escapement, 1);  // (right - left) of the bottom edge
  EXPECT_EQ(e[2], 100);
  EXPECT_EQ(e[3], 200 + top - height);
  EXPECT_EQ(e[7], 200 + top);
  // The GDI extent reports the position itself here; the outline extent reports where following
  // text would continue.
  EXPECT_EQ(e[0], e[4]);  // the concatenation point at the right end
  EXPECT_EQ(e[1], 200);
  // A character without a glyph adds nothing.
  std::vector<int16_t> gap;
  ASSERT_EQ(Measure("!A!", s, &gap), 0);
  EXPECT_EQ(gap[4] - gap[2], e[4] - e[2]);
  // Turned a quarter: the bottom edge runs up the page.
  TextState turned{};
  turned.up[0] = -1, turned.base[1] = 1;
  std::vector<int16_t> t;
  ASSERT_EQ(Measure("!!", turned, &t), 0);
  EXPECT_EQ(t[2], t[4]);
  EXPECT_NEAR(t[5] - t[3], 2 * escapement, 1);
}

TEST_F(OutlineExtentTest, DownwardPathStacksTheGlyphs) {
  PutFallback();
  TextState s{};
  s.up[1] = s.base[0] = 1;
  s.path = 3;
  std::vector<int16_t> one, two;
  ASSERT_EQ(Measure("!", s, &one), 0);
  ASSERT_EQ(Measure("!!", s, &two), 0);
  int top = int(std::trunc(1.125 * 727)), bottom = int(std::trunc(-0.375 * 727));
  // Of the 1089 units between top and bottom, 0.122 is 132.858, cut to 132. One glyph already
  // carries this gap, so it is taken off to get the glyph's own height.
  int gap = int(std::trunc(0.122 * (top - bottom)));
  int glyph = (one[7] - one[3]) - gap;
  EXPECT_GT(glyph, 0);
  // The gaps are added up before truncation: twice 132.858 is 265, not 2 × 132 = 264.
  EXPECT_EQ(two[7] - two[3], 2 * glyph + int(std::trunc(2 * 0.122 * (top - bottom))));
  EXPECT_EQ(two[4] - two[2], one[4] - one[2]);  // the widest glyph
  EXPECT_EQ(one[7], 200);  // path 3 is top-aligned by default
}

TEST_F(OutlineExtentTest, InquiryAnswersTheOutlineExtent) {
  PutFallback();
  VdcPoint at{IntCell(100), IntCell(200)};
  VdcPoint extent[5] = {};
  d->attributes.text.height = 727;
  // Up (0, 1) followed by base (1, 0). The inquiry takes no text state, so level text has to be
  // set in the device's attributes.
  double orientation[4] = {0, 1, 1, 0};
  std::memcpy(d->attributes.text.orientation, orientation, sizeof orientation);
  uint16_t errors = d->frame.stackCount;
  ASSERT_EQ(_CINQTEXTEXTENT(h, &at, "!!", extent), 0);
  EXPECT_EQ(d->frame.stackCount, errors);
  int em = int(std::trunc(727 / 0.727));
  EXPECT_NEAR(CellLong(extent[2].x) - CellLong(extent[1].x), 2 * ((int64_t(1400) * 65536 / 2048 * em) >> 16), 1);
}

// What the outline text hands the device's procedures.
struct Drawn {
  int figures = 0, regions = 0;
  std::vector<std::vector<CgiPoint16>> polylines;
};
// The replaced procedures are plain function pointers and cannot carry a context, so they record
// into this global. It must be cleared before each drawing that is checked.
Drawn g_drawn;
// Copies the points, so the record does not depend on the caller's buffer after the call.
void RecordPolyline(int16_t n, CgiPoint16* points) { g_drawn.polylines.emplace_back(points, points + n); }

TEST_F(OutlineExtentTest, OutlineTextGivesOneFigurePerGlyphWithoutRepeatedPoints) {
  PutFallback();
  d->xScale = d->yScale = 1;
  double orientation[4] = {0, 1, 1, 0};
  std::memcpy(d->attributes.text.orientation, orientation, sizeof orientation);
  d->attributes.text.height = 727;
  // Both tables are saved whole and put back at the end, since the test overwrites entries in each
  // of them.
  GdiProcedures savedProcs = d->procs;
  GdiFigureProcedures savedFigures = d->figureProcs;
  g_drawn = Drawn();
  d->procs.polyline = RecordPolyline;
  d->figureProcs.beginFigure = [] { ++g_drawn.figures; };
  d->figureProcs.newRegion = [] { ++g_drawn.regions; };
  d->figureProcs.endFigure = [] {};
  TheDrawState()->setup->textMode = kTextOutline;
  VdcPoint at{IntCell(100), IntCell(200)};
  uint16_t errors = d->frame.stackCount;
  EXPECT_EQ(_CTEXT(h, &at, 1, "!A?"), 0);
  EXPECT_EQ(d->frame.stackCount, errors);
  EXPECT_EQ(g_drawn.figures, 2);  // "A" has no glyph
  ASSERT_EQ(g_drawn.polylines.size(), 2u);
  for (const auto& line : g_drawn.polylines)
    for (size_t i = 1; i < line.size(); ++i)
      EXPECT_FALSE(line[i].x == line[i - 1].x && line[i].y == line[i - 1].y);
  // The "!" glyph spans its design width at the em, from the text start.
  int em = int(std::trunc(727 / 0.727));
  int16_t minX = 32767, maxX = -32768;
  for (const CgiPoint16& p : g_drawn.polylines[0]) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
  // 1400 × 1000 / 2048 is about 683.6; the tolerance of 2 allows for the rounding of both outer
  // points.
  EXPECT_NEAR(maxX - minX, 1400.0 * em / 2048, 2);
  // Both files missing: nothing drawn and 76 pushed.
  std::filesystem::remove(dir / "BX000003.SPD");
  // The recording procedures are still installed, so the record is emptied to show that this call
  // draws no figure.
  g_drawn = Drawn();
  EXPECT_EQ(_CTEXT(h, &at, 1, "!"), 0);
  EXPECT_EQ(g_drawn.figures, 0);
  ASSERT_EQ(d->frame.stackCount, errors + 1);
  EXPECT_EQ(d->frame.stack[errors].code, CGI_ERR_FONT_FILE);
  TheDrawState()->setup->textMode = kTextDevice;
  d->procs = savedProcs;
  d->figureProcs = savedFigures;
}

TEST_F(OutlineExtentTest, RightToLeftPathReversesTheRun) {
  PutFallback();
  TextState s{};
  s.up[1] = s.base[0] = 1;
  s.path = 1;
  std::vector<int16_t> e;
  ASSERT_EQ(Measure("!?", s, &e), 0);
  // Measuring reverses the characters in the pending run itself, and Measure leaves that run in
  // place to be read here.
  EXPECT_STREQ(RunCharacters(d, FirstTextRun(d)), "?!");
  EXPECT_EQ(e[4], 100);  // path 1 is right-aligned by default
}

}  // namespace
