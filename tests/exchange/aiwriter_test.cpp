// The Illustrator writer: the exact lines written for paths, texts, layers
// and the selection; far points and long paths written whole; failures
// reported and no partial file left; every written file rendered by
// Ghostscript (with a prolog that defines the dialect's operators) as the
// program renders the drawing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../render/object_fixture.h"
#include "../support/printjob.h"
#include "base/atombuffer.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "exchange/aiwriter.h"
#include "text/catalog.h"
#include "model/textservices.h"
#include "render/device.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Drawing units of a point in points from the page's corner.
constexpr Coord U(double points) { return Coord(points * 16 - 13824); }

// Only CR LF ends a line here, so a lone return or line feed stays visible inside its line. A text
// that ends with CR LF gives no empty last entry: "a\r\nb\r\n" gives two lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      if (at < text.size()) lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The lines between two marker lines (exclusive); empty when either is missing.
std::vector<std::string> Between(const std::vector<std::string>& lines, const std::string& from,
                                 const std::string& to) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    if (in && l == to) return out;
    if (in) out.push_back(l);
    if (l == from) in = true;
  }
  // Reached when the closing marker never came; the lines gathered up to then are dropped.
  return {};
}

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

std::vector<uint16_t> Line(COLORREF c, int width, uint8_t cap = 0, uint8_t join = 0) {
  std::vector<uint16_t> a = LineStyle(FK_COLOR, c, width);
  // The cap goes into the low two bits and the join above them: cap 1 and join 2 give 9.
  SetAtomByte(a.data(), kLineCapJoinByte, uint8_t(cap | join << 2));
  return a;
}

// A text object of one line: its atoms are added in order by the caller.
Object Text(Coord x, Coord y) {
  Object o(AT_INSTTEXT);
  o.TextLine(x, Coord(x + 1000), y, Coord(y + 200));
  return o;
}

// A run in the current font with another font id.
std::vector<uint16_t> RunWithFont(int16_t size, uint32_t id) {
  std::vector<uint16_t> a(kTextRunWords, 0);
  MakeTextRunAtom(a.data(), size, 0, &CurrentFont, 0, 0, 0, 0, 1.0, 0, 0);
  // The id is replaced after the atom has been made from the current font, so two such runs differ
  // in nothing but the id and are collected as two fonts.
  SetAtomLong(a.data(), kRunFontId, id);
  return a;
}

// Renders the written file with the prolog in front and a showpage after it,
// at 72 dots per inch on a letter page.
printjob::GhostscriptRun RenderWithGhostscript(const std::string& written) {
  std::string prolog = printjob::ReadFile(std::string(KWZ_TEST_DATA) + "/exchange/ai_prolog.ps");
  std::string job = written + ".job.ps";
  {
    // The inner block closes the stream, so the whole job is written out before Ghostscript opens
    // it.
    std::ofstream out(job, std::ios::binary);
    out << prolog << printjob::ReadFile(written) << "\nshowpage\n";
  }
  printjob::GhostscriptRun run = printjob::RunGhostscript(job, 72, false, "-dFIXEDMEDIA -sPAPERSIZE=letter");
  std::remove(job.c_str());
  return run;
}

bool HaveGhostscript() {
  static const bool have = printjob::HaveGhostscript();
  return have;
}

// Each export test fills the store through AppendTo, exports and checks the lines read back.
// Export leaves its result in status and the raw bytes in text, so both mean something only after
// Export or Body has run. status starts at 0xFFFF, which a check for success cannot mistake for a
// finished export.
class AiWriterTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    ViewSlots[0].viewKind = kViewPreview;
    MessageBoxJournalClear();
    PrintSettings print = CurrentPrintSettings;
    print.hiddenLayers = 0;
    SetPrintSettings(print);
    // Named for the process: test programs of several checkouts may run at once.
    path = ::testing::TempDir() + "aiwriter_test_" + std::to_string(getpid()) + ".ai";
    std::remove(path.c_str());
  }
  void TearDown() override {
    KernelTestFailWritesAfter(0xFFFFFFFF);
    // A null key removes the whole section, so a font name set by one test is not found by the
    // next. The PSCRIPT section goes the same way.
    WritePrivateProfileString("TrueType Font Names", nullptr, nullptr, kSettingsFile);
    WriteProfileString("PSCRIPT", nullptr, nullptr);
    PrintSettings print = CurrentPrintSettings;
    print.hiddenLayers = 0;
    SetPrintSettings(print);
    FreeDeviceRenderBlocks();
    std::remove(path.c_str());
    FreeAtomBuffer();
    RenderTest::TearDown();
  }
  // The list number is the layer the object goes to. The words belong to the Object, which has to
  // outlive the call. A failed ASSERT ends this helper alone, not the test that called it.
  void AppendTo(int16_t list, Object& o) {
    const std::vector<uint16_t>& w = o.Words();
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = list;
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), LS_OK);
  }
  void AppendObject(Object& o) { AppendTo(1, o); }
  std::vector<std::string> Export(int16_t selectedOnly = 0) {
    status = ExportIllustratorFile(path.c_str(), selectedOnly);
    text = printjob::ReadFile(path);
    // Every file written renders without an error.
    if (status == 0 && HaveGhostscript()) {
      printjob::GhostscriptRun run = RenderWithGhostscript(path);
      EXPECT_EQ(run.status, 0) << run.messages;
      EXPECT_EQ(run.messages.find("Error"), std::string::npos) << run.messages;
      EXPECT_EQ(run.pages.size(), 1u);
    }
    return SplitLines(text);
  }
  // What is written for the objects.
  std::vector<std::string> Body(int16_t selectedOnly = 0) {
    return Between(Export(selectedOnly), "%%Note:", "%%Trailer");
  }
  std::string path;
  std::string text;
  uint16_t status = 0xFFFF;
};

TEST(AiPaintOperatorTest, EveryCombinationOfFillStrokeAndOpen) {
  // A set argument takes something away: 4 the fill, 2 the stroke, while 1 leaves the path open.
  // Index 0 is therefore b, filled, stroked and closed, and index 5 (4 + 1) is S, stroked and open
  // without a fill.
  const char* expected = "bBfFsSnN";
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(AiPaintOperator(i & 4, i & 2, i & 1), expected[i]) << i;
}

TEST_F(AiWriterTest, ADrawingWithoutTextHasTheHeaderAndNoEncodingBlocks) {
  // Without a stroke the bounding box is the rectangle itself. As there is no text, the font list
  // is empty and %%EndSetup follows directly on %%BeginSetup.
  Object o;
  o.Subpath(U(100), U(200), U(100), U(250)).Add(LineStyle(FK_NONE)).Add(SolidFill(kRed)).Rect(U(100), U(100), U(200), U(250));
  AppendObject(o);
  std::vector<std::string> lines = Export();
  ASSERT_EQ(status, 0);
  const std::vector<std::string> head = {
      "%!PS-Adobe-2.0",
      "%%Creator: Orlavan Vexo 1.10",
      "%%Title: " + path,
      "%%CreationDate: None",
      "%%DocumentProcSets: Adobe_Illustrator_1.1 0 0",
      "%%DocumentFonts:",
      "%%BoundingBox:100.000 100.000 200.000 250.000",
      "%%EndComments",
      "%%EndProlog",
      "%%BeginSetup",
      "%%EndSetup",
      "0 g 0 G 0 J 0 j 1 w 4 M []0 d",
      "%%Note:",
  };
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(head.size())), head);
  EXPECT_EQ(lines.back(), "%%Trailer");
  // Every line ends with CR LF, the last one too.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// The builder is called once the store has been emptied for its case. body is the exact text in
// its order: colours, cap, join, width, points, painter.
struct PathCase {
  const char* name;
  Object (*build)();
  std::vector<std::string> body;
};

Object ClosedRect() {
  // Rect comes back to its first corner, so the painter is the closing b. Other tests look for its
  // first point line, 100.000 100.000 m.
  Object o;
  o.Subpath(U(100), U(200), U(100), U(200)).Add(Line(kBlue, 16)).Add(SolidFill(kRed)).Rect(U(100), U(100), U(200), U(200));
  return o;
}
Object OpenRect() {
  Object o;
  o.Subpath(U(100), U(200), U(100), U(200)).Add(Line(kBlue, 16)).Add(SolidFill(kRed));
  o.Add(PointAtom(AT_START_POINT, U(100), U(100))).Add(PointAtom(AT_LINE_TO, U(200), U(100)));
  o.Add(PointAtom(AT_LINE_TO, U(200), U(200))).Add(PointAtom(AT_LINE_TO, U(100), U(200)));
  return o;
}
// Two contours in one subpath, the stroke 2 points wide with round caps
// and bevel joins, no fill.
Object CompoundStroke() {
  Object o;
  o.Subpath(U(100), U(200), U(100), U(200)).Add(Line(kGreen, 32, 1, 2)).Add(SolidFill(kRed, FK_NONE));
  o.Rect(U(100), U(100), U(200), U(200)).Rect(U(120), U(120), U(130), U(130));
  return o;
}
Object CurveFillOnly() {
  Object o;
  o.Subpath(U(0), U(30), U(0), U(30)).Add(LineStyle(FK_NONE)).Add(SolidFill(kGreen));
  o.Add(PointAtom(AT_MOVE_TO, U(0), U(0)));
  std::vector<uint16_t> c(kCurveWords, 0);
  // The end point comes first among the arguments and the controls after it, while the file has
  // the controls first: 10 20 20 20 30 0 c.
  MakeCurveToAtomXY(c.data(), U(30), U(0), U(10), U(20), U(20), U(20), 0);
  o.Add(c).Add(PointAtom(AT_LINE_TO, U(0), U(0)));
  return o;
}
Object GradientFill() {
  Object o;
  o.Subpath(U(0), U(10), U(0), U(10)).Add(LineStyle(FK_NONE)).Add(BlendedFill(FK_GRADIENT, kBlue, kRed));
  o.Rect(U(0), U(0), U(10), U(10));
  return o;
}
Object PatternFill() {
  Object o;
  o.Subpath(U(0), U(10), U(0), U(10)).Add(LineStyle(FK_NONE)).Add(PatternFillAtom({}, 100, 100));
  o.Rect(U(0), U(0), U(10), U(10));
  return o;
}
// Far outside the page on both sides: the biased value leaves 16 bits.
Object FarFromThePage() {
  Object o;
  // -32000 gives (-32000 + 13824) / 16 = -1136, and 32000 gives 45824 / 16 = 2864. In 16 bits
  // 45824 would wrap to -19712 and be written as -1232, so the sum needs a wider type.
  o.Subpath(-32000, 32000, -32000, 32000).Add(Line(kBlue, 0)).Add(SolidFill(kRed, FK_NONE));
  o.Add(PointAtom(AT_START_POINT, -32000, -32000)).Add(PointAtom(AT_LINE_TO, 32000, 32000));
  return o;
}

TEST_F(AiWriterTest, PathsAreWrittenLineByLine) {
  // Solid colours become inks by inversion with the black ink at 0, red being 0 1 1 0. An absent
  // fill or stroke drops its k or K line, but cap, join and width are written all the same, the
  // width as 0 for a path without a stroke.
  const PathCase cases[] = {
      {"closed rectangle filled and stroked", ClosedRect,
       {"0.000 1.000 1.000 0.000 k", "1.000 1.000 0.000 0.000 K", "0 J", "0 j", "1.000 w", "100.000 100.000 m",
        "200.000 100.000 l", "200.000 200.000 l", "100.000 200.000 l", "100.000 100.000 l", "b"}},
      {"the last point not back at the first", OpenRect,
       {"0.000 1.000 1.000 0.000 k", "1.000 1.000 0.000 0.000 K", "0 J", "0 j", "1.000 w", "100.000 100.000 m",
        "200.000 100.000 l", "200.000 200.000 l", "100.000 200.000 l", "B"}},
      {"compound path, cap and join", CompoundStroke,
       {"1.000 0.000 1.000 0.000 K", "1 J", "2 j", "2.000 w", "100.000 100.000 m", "200.000 100.000 l",
        "200.000 200.000 l", "100.000 200.000 l", "100.000 100.000 l", "s", "120.000 120.000 m",
        "130.000 120.000 l", "130.000 130.000 l", "120.000 130.000 l", "120.000 120.000 l", "s"}},
      {"curve, filled only", CurveFillOnly,
       {"1.000 0.000 1.000 0.000 k", "0 J", "0 j", "0.000 w", "0.000 0.000 m",
        "10.000 20.000 20.000 20.000 30.000 0.000 c", "0.000 0.000 l", "f"}},
      {"gradient: its start colour", GradientFill,
       {"1.000 1.000 0.000 0.000 k", "0 J", "0 j", "0.000 w", "0.000 0.000 m", "10.000 0.000 l", "10.000 10.000 l",
        "0.000 10.000 l", "0.000 0.000 l", "f"}},
      {"pattern: half black", PatternFill,
       {"0.000 0.000 0.000 0.498 k", "0 J", "0 j", "0.000 w", "0.000 0.000 m", "10.000 0.000 l", "10.000 10.000 l",
        "0.000 10.000 l", "0.000 0.000 l", "f"}},
      {"far from the page, not wrapped", FarFromThePage,
       {"1.000 1.000 0.000 0.000 K", "0 J", "0 j", "0.000 w", "-1136.000 -1136.000 m", "2864.000 2864.000 l", "S"}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListRequest rq{};
    // Empties the store, sets it up anew and makes layer 1 again before anything is appended;
    // otherwise the body would also hold the objects of earlier cases.
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    Object o = c.build();
    AppendObject(o);
    EXPECT_EQ(Body(), c.body);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(AiWriterTest, BitmapObjectsAndHiddenLayersAreLeftOutUnlessHiddenLayersAreExported) {
  Object bitmap;
  bitmap.Subpath(U(0), U(10), U(0), U(10), SF_BITMAP).Add(BitmapAtom()).Rect(U(0), U(0), U(10), U(10));
  AppendObject(bitmap);
  CreateLayer(2);
  // The 1 hides layer 2. Neither the bitmap nor the hidden rectangle may leave a line in the first
  // export.
  SetLayer(2, 1, 0, 0);
  Object hidden = ClosedRect();
  AppendTo(2, hidden);
  EXPECT_TRUE(Body().empty());
  PrintSettings print = CurrentPrintSettings;
  print.hiddenLayers = 1;
  SetPrintSettings(print);
  EXPECT_EQ(CountPrefix(Body(), "100.000 100.000 m"), 1);
}

TEST_F(AiWriterTest, ALayerDrawnInItsColourGivesEveryColourOfItsObjects) {
  CreateLayer(2);
  // Display form blue 0, black 0, red 0, green 255: pure green.
  SetLayer(2, 0, 1, 0xFF000000u);
  Object path = ClosedRect();
  AppendTo(2, path);
  Object text = Text(U(100), U(300));
  text.Add(LineStyle(FK_NONE)).Add(SolidFill(kRed)).Run(192).Char(U(100), U(300), 'A');
  AppendTo(2, text);
  // Layer 2 holds two red fills and a blue stroke, all to be replaced by green. The text has no
  // stroke, so K is counted once, for the rectangle.
  std::vector<std::string> body = Body();
  EXPECT_EQ(CountPrefix(body, "1.000 0.000 1.000 0.000 k"), 2);  // the path's fill and the text's
  EXPECT_EQ(CountPrefix(body, "1.000 0.000 1.000 0.000 K"), 1);
  EXPECT_EQ(CountPrefix(body, "0.000 1.000 1.000 0.000"), 0);    // red is not written
  // The current layer keeps its objects' own colours.
  ListCurrentLayer = 2;
  EXPECT_EQ(CountPrefix(Body(), "0.000 1.000 1.000 0.000 k"), 2);
  ListCurrentLayer = 1;
}

struct TextCase {
  const char* name;
  std::vector<uint16_t> codes;  // 0 marks a change to a red fill
  std::vector<std::string> body;
};

TEST_F(AiWriterTest, TextBlocksStringsAndColourChanges) {
  // Black is written with three full colour inks and no black ink, by the same inversion as red.
  const std::string black = "1.000 1.000 1.000 0.000 k", red = "0.000 1.000 1.000 0.000 k";
  const std::string font = "/_Helvetica 12.00 0.00 0.00 0 z";
  // e paints the text with its fill alone; a text that also has a stroke gets a in its place, as
  // the next test shows.
  const std::string matrix = "[1.000 0.000 -0.000 1.000 100.000 300.000]e";
  // A return ends the string with t and is not written itself; the last string gets its t without
  // one. A colour change ends the block with T and opens another with its own matrix, but the font
  // line is not repeated. Codes 233 and 7 go out as three octal digits, 351 and 007.
  const TextCase cases[] = {
      {"two letters", {'A', 'B'}, {black, font, matrix, "(AB)t", "T"}},
      {"a carriage return between them", {'A', 13, 'B'}, {black, font, matrix, "(A)t", "(B)t", "T"}},
      {"an empty line", {'A', 13, 13, 'B'}, {black, font, matrix, "(A)t", "()t", "(B)t", "T"}},
      {"another colour after the return",
       {'A', 13, 0, 'B'},
       {black, font, matrix, "(A)t", "T", red, "[1.000 0.000 -0.000 1.000 120.000 300.000]e", "(B)t", "T"}},
      {"escapes", {'(', ')', '\\', 233, 7}, {black, font, matrix, "(\\(\\)\\\\\\351\\007)t", "T"}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    Object o = Text(U(100), U(300));
    o.Add(LineStyle(FK_NONE)).Add(SolidFill(kBlack)).Run(192);
    Coord x = U(100);
    for (uint16_t code : c.codes) {
      if (code == 0) {
        o.Add(SolidFill(kRed));
        continue;
      }
      o.Char(x, U(300), code);
      // Each character moves on by 160 units, 10 points, the return included, while the colour
      // mark does not. After A and the return, B stands at 120 points, the x in the second block's
      // matrix.
      x = Coord(x + 160);
    }
    AppendObject(o);
    std::vector<std::string> lines = Export();
    EXPECT_EQ(Between(lines, "%%Note:", "%%Trailer"), c.body);
    // One encoding block: the resource's twenty lines inside the brackets.
    std::vector<std::string> encoding =
        Between(lines, "%%BeginEncoding:_Helvetica Helvetica", "%%EndEncoding");
    ASSERT_EQ(encoding.size(), 20u);
    EXPECT_EQ(encoding.front(), "[145/quoteleft/quoteright/quotedblleft/quotedblright/bullet/endash");
    EXPECT_EQ(encoding.back(), "252/udieresis/yacute/thorn/ydieresis]/_Helvetica /Helvetica Z");
    EXPECT_EQ(CountPrefix(lines, "%%BeginEncoding:"), 1);
  }
}

TEST_F(AiWriterTest, TheColoursLastWrittenForTextLastTheWholeExport) {
  // The two texts lie 20 points apart and are otherwise alike, so the colours left out for the
  // second one must have been remembered from the first.
  for (int i = 0; i < 2; ++i) {
    Object o = Text(U(100), U(300 - 20 * i));
    o.Add(Line(kBlue, 16)).Add(SolidFill(kRed)).Run(192).Char(U(100), U(300 - 20 * i), 'A');
    AppendObject(o);
  }
  std::vector<std::string> body = Body();
  // The second text repeats its font and matrix but not its colours.
  EXPECT_EQ(CountPrefix(body, "1.000 1.000 0.000 0.000 K"), 1);
  EXPECT_EQ(CountPrefix(body, "0.000 1.000 1.000 0.000 k"), 1);
  EXPECT_EQ(CountPrefix(body, "/_Helvetica"), 2);
  EXPECT_EQ(CountPrefix(body, "[1.000 0.000 -0.000 1.000 100.000 280.000]a"), 1);
}

TEST_F(AiWriterTest, SelectedOnlySkipsTheOthersButEncodesEveryFont) {
  // The chosen text has font id 1 and the other id 2. Fonts are collected whatever is selected, so
  // both encodings are in the file while the body holds the A alone.
  Object chosen = Text(U(100), U(300));
  chosen.Flags(AF_BUILT | AF_SELECTED).Add(LineStyle(FK_NONE)).Add(SolidFill(kBlack)).Add(RunWithFont(192, 1));
  chosen.Char(U(100), U(300), 'A');
  AppendObject(chosen);
  Object other = Text(U(100), U(200));
  other.Add(LineStyle(FK_NONE)).Add(SolidFill(kBlack)).Add(RunWithFont(192, 2)).Char(U(100), U(200), 'B');
  AppendObject(other);
  Object path = ClosedRect();
  AppendObject(path);
  std::vector<std::string> lines = Export(1);
  EXPECT_EQ(CountPrefix(lines, "%%BeginEncoding:"), 2);
  std::vector<std::string> body = Between(lines, "%%Note:", "%%Trailer");
  EXPECT_EQ(CountPrefix(body, "(A)t"), 1);
  EXPECT_EQ(CountPrefix(body, "(B)t"), 0);
  EXPECT_EQ(CountPrefix(body, "100.000 100.000 m"), 0);
}

TEST_F(AiWriterTest, AFontOnlyOnAHiddenLayerIsNamedHelvetica) {
  // Every collected TrueType font takes the settings' default name.
  WritePrivateProfileString("TrueType Font Names", "Default", "Times-Roman", kSettingsFile);
  // The setting brings the hidden texts into the body, but fonts are still collected from shown
  // layers only. Id 1 is on both layers and gets the settings' name; id 2 is on the hidden one
  // alone, has no encoding block and falls back to Helvetica.
  PrintSettings print = CurrentPrintSettings;
  print.hiddenLayers = 1;
  SetPrintSettings(print);
  Object shown = Text(U(100), U(300));
  shown.Add(LineStyle(FK_NONE)).Add(SolidFill(kBlack)).Add(RunWithFont(192, 1)).Char(U(100), U(300), 'A');
  AppendObject(shown);
  CreateLayer(2);
  SetLayer(2, 1, 0, 0);
  for (uint32_t id : {1u, 2u}) {
    Object hidden = Text(U(100), U(200));
    hidden.Add(LineStyle(FK_NONE)).Add(SolidFill(kBlack)).Add(RunWithFont(192, id)).Char(U(100), U(200), 'B');
    AppendTo(2, hidden);
  }
  std::vector<std::string> lines = Export();
  EXPECT_EQ(CountPrefix(lines, "%%BeginEncoding:_Times-Roman Times-Roman"), 1);
  EXPECT_EQ(CountPrefix(lines, "%%BeginEncoding:"), 1);
  std::vector<std::string> body = Between(lines, "%%Note:", "%%Trailer");
  EXPECT_EQ(CountPrefix(body, "/_Times-Roman 12.00"), 2);
  EXPECT_EQ(CountPrefix(body, "/_Helvetica 12.00"), 1);
}

TEST_F(AiWriterTest, TrueTypeNamesComeFromThePrinterDriverTableThenTheSettings) {
  // The driver's entry for the face wins over the settings' default, and without either the name
  // is Helvetica. An entry of 0 counts as no name, so the third case goes on to the settings.
  struct Case {
    const char* driver;   // WIN.INI [PSCRIPT] for the face, null: none
    const char* setting;  // the settings' default, null: none
    const char* name;
  } cases[] = {
      {nullptr, nullptr, "Helvetica"},
      {"ArialPS", "Times-Roman", "ArialPS"},
      {"0", "Times-Roman", "Times-Roman"},
  };
  Object o = Text(U(100), U(300));
  o.Add(LineStyle(FK_NONE)).Add(SolidFill(kBlack)).Run(192).Char(U(100), U(300), 'A');
  AppendObject(o);
  FontCatalogEntry font{};
  FindFontById(CurrentFont.id, &font);
  ASSERT_EQ(font.technology, kTrueTypeLetter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null value deletes the key, which clears what the case before it wrote.
    WriteProfileString("PSCRIPT", font.faceName, c.driver);
    WritePrivateProfileString("TrueType Font Names", "Default", c.setting, kSettingsFile);
    ExportFontTable table;
    // Collecting fills the table and resolving then gives its entries their names, so the order is
    // fixed. Both are called directly, without writing a file.
    CollectExportFonts(&table);
    ResolveExportFontNames(&table);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_STREQ(table[0].name, c.name);
  }
}

// A path object lies in one block of the store (16256 words), so one of
// 9000 points cannot be held; the largest one of curves (over 5300 points,
// more than ever fitted the writer's former limit per subpath and object of
// 8064 counted points once its line points are added) is written whole.
TEST_F(AiWriterTest, TheLargestPathIsWrittenWhole) {
  constexpr int kCurves = 1780;
  Object o;
  o.Subpath(U(0), U(500), U(0), U(500)).Add(Line(kBlue, 16)).Add(SolidFill(kRed, FK_NONE));
  o.Add(PointAtom(AT_START_POINT, U(0), U(0)));
  std::vector<uint16_t> c(kCurveWords, 0);
  for (int i = 0; i < kCurves; ++i) {
    // Each curve lies one unit, a sixteenth of a point, right of the one before, so no two curve
    // lines are alike.
    MakeCurveToAtomXY(c.data(), Coord(U(200) + i), U(20), Coord(U(200) + i), U(30), Coord(U(200) + i), U(40), 0);
    o.Add(c);
  }
  AppendObject(o);
  std::vector<std::string> lines = Export();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines.back(), "%%Trailer");
  std::vector<std::string> body = Between(lines, "%%Note:", "%%Trailer");
  // Four settings lines (K, cap, join and width; no k without a fill), the m, one line per curve
  // and the painter make 1786. The last curve lies at 200 + 1779 / 16 = 311.1875 points.
  ASSERT_EQ(body.size(), size_t(4 + 1 + kCurves + 1));
  // The last curve, 1779 units right of the first.
  EXPECT_EQ(body[5 + kCurves - 1], "311.188 30.000 311.188 40.000 311.188 20.000 c");
  EXPECT_EQ(body.back(), "S");
}

TEST_F(AiWriterTest, AFileThatCannotBeCreatedIsReported) {
  // The directory does not exist, so the file cannot be created. The export is called directly
  // because the fixture's Export would go on to read the file back.
  path = ::testing::TempDir() + "no-such-directory/x.ai";
  EXPECT_EQ(ExportIllustratorFile(path.c_str(), 0), kAiCannotCreate);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Export");
  EXPECT_EQ(MessageBoxJournal()[0].text, "Error creating file.");
}

TEST_F(AiWriterTest, AFullDiskIsReportedAndThePartialFileDeleted) {
  // One rectangle takes at least 98 bytes, five point lines of 19 and a painter line of 3. Fifty
  // give 4900, and the header carries the file past the largest allowance of 5000.
  for (int i = 0; i < 50; ++i) {
    Object o = ClosedRect();
    AppendObject(o);
  }
  for (DWORD allowance : {0u, 100u, 5000u}) {
    SCOPED_TRACE(allowance);
    MessageBoxJournalClear();
    KernelTestFailWritesAfter(allowance);
    EXPECT_EQ(ExportIllustratorFile(path.c_str(), 0), kAiShortWrite);
    KernelTestFailWritesAfter(0xFFFFFFFF);
    std::ifstream left(path);
    EXPECT_FALSE(left.good());
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(MessageBoxJournal()[0].text, "Insufficient disk space.");
  }
}

// With every cursor of the store taken, neither walk can start: both report
// it, and the export fails and leaves no file instead of a file without
// objects.
TEST_F(AiWriterTest, AStoreErrorEndsTheExportAsAFailure) {
  Object o = ClosedRect();
  AppendObject(o);
  std::vector<std::unique_ptr<StoreCursor>> taken;
  // Counting from 1 takes kCursorSlots - 1 cursors. The nonzero number of the last one shows that
  // the store did hand it out, so the export below finds none free.
  for (int i = 1; i < kCursorSlots; ++i) taken.push_back(std::make_unique<StoreCursor>());
  ASSERT_NE(taken.back()->rq.cursor, 0);
  EXPECT_EQ(ExportIllustratorFile(path.c_str(), 0), LS_BAD_CURSOR);
  taken.clear();
  std::ifstream left(path);
  EXPECT_FALSE(left.good());
  // The font collection, the bounds (the selection's own report) and the
  // object walk each say so.
  std::vector<std::string> seen;
  for (const MessageBoxRecord& box : MessageBoxJournal()) seen.push_back(box.caption + ": " + box.text);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].rfind("Export: ", 0), 0u) << seen[0];
  EXPECT_NE(seen[0].find("11304"), std::string::npos) << seen[0];
  EXPECT_EQ(seen[2].rfind("Memory manager: ", 0), 0u) << seen[2];
  EXPECT_NE(seen[2].find("11301"), std::string::npos) << seen[2];
}

// ---- Ghostscript ---------------------------------------------------------------------------

bool Near(uint32_t a, COLORREF b) {
  // The page's pixels have red in bits 16 to 23, a COLORREF has it in the lowest byte, so the
  // channels are taken out separately. A difference below 40 in each passes, as the two renderers
  // need not agree on the exact shade.
  int dr = int(a >> 16 & 255) - GetRValue(b), dg = int(a >> 8 & 255) - GetGValue(b), db = int(a & 255) - GetBValue(b);
  return std::abs(dr) < 40 && std::abs(dg) < 40 && std::abs(db) < 40;
}

TEST_F(AiWriterTest, GhostscriptRendersTheFileAsTheProgramDoes) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  // A red square with a wide blue edge, a green disc of curves, an open
  // stroked line, a yellow pattern and gradient and a text (these two only
  // need to render without an error).
  Object square;
  // The edge is 96 units wide, 48 on either side of the outline. The sample at x -13390, 10 units
  // inside the left side, must therefore be blue.
  square.Subpath(-13400, -12000, -13400, -12000).Add(Line(kBlue, 96)).Add(SolidFill(kRed));
  square.Rect(-13400, -13400, -12000, -12000);
  AppendObject(square);
  Object disc;
  // k / r = 0.552 is the usual control distance with which four curves come close to a circle.
  const Coord cx = -10000, cy = -12000, r = 1000, k = 552;
  disc.Subpath(cx - r, cx + r, cy - r, cy + r).Add(LineStyle(FK_NONE)).Add(SolidFill(kGreen));
  disc.Add(PointAtom(AT_MOVE_TO, Coord(cx + r), cy));
  std::vector<uint16_t> c(kCurveWords, 0);
  // Each row has the end point, then the two controls. The arcs run counter-clockwise from the
  // rightmost point, and the last ends where the first began, which closes the disc.
  const Coord arcs[4][6] = {{cx, Coord(cy + r), Coord(cx + r), Coord(cy + k), Coord(cx + k), Coord(cy + r)},
                            {Coord(cx - r), cy, Coord(cx - k), Coord(cy + r), Coord(cx - r), Coord(cy + k)},
                            {cx, Coord(cy - r), Coord(cx - r), Coord(cy - k), Coord(cx - k), Coord(cy - r)},
                            {Coord(cx + r), cy, Coord(cx + k), Coord(cy - r), Coord(cx + r), Coord(cy - k)}};
  for (const auto& a : arcs) {
    MakeCurveToAtomXY(c.data(), a[0], a[1], a[2], a[3], a[4], a[5], 0);
    disc.Add(c);
  }
  AppendObject(disc);
  Object stroke;
  stroke.Subpath(-13400, -8500, -11000, -11000).Add(Line(kBlue, 64)).Add(SolidFill(kRed, FK_NONE));
  stroke.Add(PointAtom(AT_START_POINT, -13400, -11000)).Add(PointAtom(AT_LINE_TO, -8500, -11000));
  AppendObject(stroke);
  Object gradient = GradientFill();
  AppendObject(gradient);
  Object pattern = PatternFill();
  AppendObject(pattern);
  Object text = Text(-13000, -10600);
  text.Add(LineStyle(FK_NONE)).Add(SolidFill(kBlack)).Run(192);
  for (uint16_t code : {uint16_t('A'), uint16_t('('), uint16_t(233), uint16_t(13), uint16_t('B')})
    text.Char(-13000, -10600, code);
  AppendObject(text);

  Export();
  ASSERT_EQ(status, 0);
  printjob::GhostscriptRun run = RenderWithGhostscript(path);
  ASSERT_EQ(run.status, 0) << run.messages;
  EXPECT_EQ(run.messages.find("Error"), std::string::npos) << run.messages;
  ASSERT_EQ(run.pages.size(), 1u);
  const printjob::PpmImage& page = run.pages[0];
  ASSERT_EQ(page.height, 792);

  // The program's own rendering of the view's area at the same scale.
  Clear();
  // Left, top, right and bottom, with 16 units to a pixel as on Ghostscript's page; the -1 and +1
  // keep the last column and row inside the area.
  Coord area[4] = {-14400, -10000, Coord(-14400 + kW * 16 - 1), Coord(-10000 - kH * 16 + 1)};
  int saved = SaveDC(dc);
  RenderToDC(dc, 2835.0, 0, "BITMAP11", area);
  RestoreDC(dc, saved);
  struct Sample {
    Coord x, y;
    COLORREF colour;
  } samples[] = {
      {-12700, -12700, kRed},   {-13390, -12700, kBlue}, {-10000, -12000, kGreen}, {-10000, -11400, kGreen},
      {-9500, -11000, kBlue},   {-11500, -12700, kWhite}, {-10000, -13300, kWhite}, {-12700, -11800, kWhite},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
    // y grows upwards in the drawing and downwards in both images. The first sample, (-12700,
    // -12700), is pixel (106, 168) in the program's view and (70, 722) on the page, since 792 - 70
    // = 722. The program's colour must match exactly, Ghostscript's only nearly.
    COLORREF own = At((s.x + 14400) / 16, (-10000 - s.y) / 16);
    uint32_t gs = page.At((s.x + kPageBias) / 16, 792 - (s.y + kPageBias) / 16);
    EXPECT_EQ(own, s.colour);
    EXPECT_TRUE(Near(gs, s.colour)) << std::hex << gs;
  }
}

}  // namespace
