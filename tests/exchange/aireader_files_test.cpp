// The reader on files made elsewhere: drawings written by the program's own
// Illustrator writer come back as the same contours, colours and texts;
// Ghostscript's ps2ai output is refused until it names the procedure set and
// then imports with the source's colours and bounds; ImageMagick's EPS, bare
// and behind a DOS EPS header, is refused and changes nothing. The font of
// a text is looked up by its PostScript name through the settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/printjob.h"
#include "aireader_fixture.h"
#include "base/settingsaccess.h"
#include "exchange/aiwriter.h"
#include "exchange/drawstate.h"
#include "exchange/importsink.h"
#include "model/bounds.h"
#include "model/colormodel.h"

namespace {

using namespace aitest;

// ---- Round trip ------------------------------------------------------------------------

// One contour of a path object with the object's paint: the start atom's
// type and every point of its atoms, in drawing units.
struct Contour {
  std::vector<uint8_t> types;
  std::vector<int> coords;
  std::string fill, line;
  uint16_t width = 0;
  uint8_t capJoin = 0;
};

// A fill or line that is off has no colour written for it: only its kind counts.
std::string Paint(const std::string& colour) { return colour.rfind("0 ", 0) == 0 ? "off" : colour; }

std::vector<Contour> ContoursOf(const uint16_t* object) {
  std::vector<Contour> out;
  const uint16_t* sub = object + kInstHeaderWords;
  const uint16_t* line = ChildOfType(object, AT_LINE_STYLE);
  for (const uint16_t* a = sub + kSubpathHeaderWords; a < sub + AtomLength(sub) && AtomLength(a); a += AtomLength(a)) {
    const uint8_t type = AtomTypeByte(a);
    if (type == AT_MOVE_TO || type == AT_START_POINT) {
      Contour c;
      c.fill = Paint(FillText(object));
      c.line = Paint(LineText(object));
      c.width = AtomWord(line, kLineWidth);
      c.capJoin = AtomByte(line, kLineCapJoinByte);
      out.push_back(c);
    }
    if (out.empty()) continue;
    Contour& c = out.back();
    if (type == AT_MOVE_TO || type == AT_START_POINT || type == AT_LINE_TO) {
      c.types.push_back(type);
      c.coords.insert(c.coords.end(), {AtomShort(a, kPointX), AtomShort(a, kPointY)});
    } else if (type == AT_CURVE_TO) {
      c.types.push_back(type);
      for (int w : {kCurveC1X, kCurveC1Y, kCurveC2X, kCurveC2Y, kCurveEndX, kCurveEndY})
        c.coords.push_back(AtomShort(a, w));
    }
  }
  return out;
}

class AiRoundTrip : public AiReaderTest {
 protected:
  void SetColours(const ColorValue& fill, const ColorValue& line, uint16_t width, uint8_t cap, uint8_t join) {
    AttributeState& a = CurrentAttributes;
    a.fillKind = a.lineKind = FK_COLOR;
    SetAtomColor(a.startColour, kColorDisplayByte, kColorValueByte, fill);
    SetAtomColor(a.lineColour, kColorDisplayByte, kColorValueByte, line);
    a.lineWidth = width;
    a.cap = cap;
    a.join = join;
    for (uint8_t& d : a.dash) d = 0;
  }
  // Draws the object the writer built through the engine.
  void DrawObject(ObjectWriter& w) {
    w.CloseAll();
    Buffer(w.words());
    auto* b = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    RecalcObjectBounds(b + 1);
    GlobalUnlock(AtomBuffer);
    ModifyRequest rq{};
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000u);
  }
};

constexpr ColorValue kRedInk{200, 0, 0, 200, 200, 128};   // magenta and yellow
constexpr ColorValue kBlueInk{200, 200, 0, 0, 200, 128};  // cyan and magenta
constexpr ColorValue kGreyInk{0, 0, 120, 0, 200, 128};
constexpr ColorValue kTealInk{30, 170, 10, 90, 200, 128};

TEST_F(AiRoundTrip, WrittenDrawingsReadBackAsTheSamePathsColoursAndTexts) {
  const Coord x0 = -12000, y0 = -9000;
  // A closed rectangle, filled and stroked, round caps and bevel joins.
  SetColours(kRedInk, kBlueInk, 16, 1, 2);
  {
    ObjectWriter w;
    w.Path();
    w.Subpath();
    w.Style(FK_COLOR);
    w.Fill(FK_COLOR);
    w.Move(x0, y0);
    w.LineTo(x0 + 1600, y0);
    w.LineTo(x0 + 1600, y0 + 800);
    w.LineTo(x0, y0 + 800);
    w.LineTo(x0, y0);
    DrawObject(w);
  }
  // An open stroke of odd coordinates and a closed filled curve.
  SetColours(kGreyInk, kTealInk, 40, 0, 0);
  {
    ObjectWriter w;
    w.Path();
    w.Subpath();
    w.Style(FK_COLOR);
    w.Fill(FK_NONE);
    w.Start(x0 - 7, y0 + 1201);
    w.LineTo(x0 + 333, y0 + 1999);
    w.LineTo(x0 + 1003, y0 + 1211);
    DrawObject(w);
  }
  SetColours(kTealInk, kGreyInk, 0, 0, 0);
  {
    ObjectWriter w;
    w.Path();
    w.Subpath();
    w.Style(FK_NONE);
    w.Fill(FK_COLOR);
    w.Move(x0 + 2000, y0);
    w.Curve(x0 + 2500, y0 + 900, x0 + 3100, y0 + 901, x0 + 3600, y0 - 1);
    w.LineTo(x0 + 2000, y0);
    DrawObject(w);
  }
  // Two contours of one object: the writer paints each, so they come back
  // as two objects of the same paint.
  SetColours(kBlueInk, kRedInk, 24, 2, 1);
  {
    ObjectWriter w;
    w.Path();
    w.Subpath();
    w.Style(FK_COLOR);
    w.Fill(FK_COLOR);
    w.Move(x0, y0 - 2000);
    w.LineTo(x0 + 500, y0 - 2000);
    w.LineTo(x0 + 500, y0 - 1500);
    w.LineTo(x0, y0 - 2000);
    w.Move(x0 + 100, y0 - 1900);
    w.LineTo(x0 + 200, y0 - 1900);
    w.LineTo(x0 + 100, y0 - 1800);
    w.LineTo(x0 + 100, y0 - 1900);
    DrawObject(w);
  }
  // The largest path the writer must write whole: 1780 curves.
  SetColours(kGreyInk, kBlueInk, 16, 0, 0);
  {
    ObjectWriter w;
    w.Path();
    w.Subpath();
    w.Style(FK_COLOR);
    w.Fill(FK_NONE);
    w.Start(x0, y0 + 3000);
    for (int i = 0; i < 1780; ++i)
      w.Curve(Coord(x0 + i), Coord(y0 + 3020), Coord(x0 + i), Coord(y0 + 3030), Coord(x0 + i + 1), Coord(y0 + 3040));
    DrawObject(w);
  }
  // Texts: two lines with characters to escape, and a turned one.
  SetColours(kRedInk, kBlueInk, 16, 0, 0);
  CurrentAttributes.lineKind = FK_NONE;
  SaveDrawingState();
  ASSERT_EQ(InsertImportedText(x0, y0 + 4000, 0, 0, 192, "Ab(c)\\\r\xE9" "1 x"), 0);
  ASSERT_EQ(InsertImportedText(x0 + 3000, y0 + 4000, 900, 0, 320, "Up"), 0);
  RestoreDrawingState();

  const std::vector<uint16_t*> originals = Live(1);
  ASSERT_EQ(originals.size(), 7u);
  ASSERT_EQ(ExportIllustratorFile(path_.c_str(), 0), 0);
  MessageBoxJournalClear();
  ASSERT_EQ(ImportIllustratorFile(path_.c_str()), 0);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  std::vector<uint16_t*> live = Live(1);
  const std::vector<uint16_t*> imported(live.begin() + long(originals.size()), live.end());

  std::vector<Contour> before, after;
  std::vector<const uint16_t*> textsBefore, textsAfter;
  for (const uint16_t* o : originals) {
    if (AtomTypeByte(o) == AT_INSTTEXT) textsBefore.push_back(o);
    for (const Contour& c : ContoursOf(o)) if (AtomTypeByte(o) == AT_INST) before.push_back(c);
  }
  for (const uint16_t* o : imported) {
    if (AtomTypeByte(o) == AT_INSTTEXT) textsAfter.push_back(o);
    for (const Contour& c : ContoursOf(o)) if (AtomTypeByte(o) == AT_INST) after.push_back(c);
  }
  ASSERT_EQ(after.size(), before.size());
  ASSERT_EQ(textsAfter.size(), textsBefore.size());
  // The import centres the drawing's box on the page: one move for all.
  const int dx = after[0].coords[0] - before[0].coords[0], dy = after[0].coords[1] - before[0].coords[1];
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "contour " << i);
    EXPECT_EQ(after[i].types, before[i].types);
    EXPECT_EQ(after[i].fill, before[i].fill);
    EXPECT_EQ(after[i].line, before[i].line);
    EXPECT_EQ(after[i].width, before[i].width);
    EXPECT_EQ(after[i].capJoin, before[i].capJoin);
    ASSERT_EQ(after[i].coords.size(), before[i].coords.size());
    int worst = 0;
    for (size_t k = 0; k < before[i].coords.size(); ++k)
      worst = std::max(worst, std::abs(after[i].coords[k] - before[i].coords[k] - (k % 2 ? dy : dx)));
    EXPECT_LE(worst, 1) << "within 1/16 point";
  }
  for (size_t i = 0; i < textsBefore.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "text " << i);
    std::string chars = Characters(textsAfter[i]);
    ASSERT_FALSE(chars.empty());
    EXPECT_EQ(chars.back(), '\r');  // every imported line ends with a return
    chars.pop_back();
    EXPECT_EQ(chars, Characters(textsBefore[i]));
    EXPECT_EQ(FillText(textsAfter[i]), FillText(textsBefore[i]));
    EXPECT_EQ(Paint(LineText(textsAfter[i])), Paint(LineText(textsBefore[i])));
    const uint16_t* a = ChildOfType(textsBefore[i], AT_TEXT_CHAR);
    const uint16_t* b = ChildOfType(textsAfter[i], AT_TEXT_CHAR);
    EXPECT_LE(std::abs(AtomShort(b, kCharX) - AtomShort(a, kCharX) - dx), 1);
    EXPECT_LE(std::abs(AtomShort(b, kCharY) - AtomShort(a, kCharY) - dy), 1);
    EXPECT_LE(std::abs(AtomShort(textsAfter[i] + kInstHeaderWords, kLineSetting) -
                       AtomShort(textsBefore[i] + kInstHeaderWords, kLineSetting)),
              1);
    EXPECT_EQ(AtomShort(ChildOfType(textsAfter[i], AT_TEXT_RUN), kRunSize),
              AtomShort(ChildOfType(textsBefore[i], AT_TEXT_RUN), kRunSize));
  }
}

// ---- Fonts -------------------------------------------------------------------------------

uint32_t DefaultFontId() {
  FontCatalogEntry e{};
  SetDefaultCatalogFont(&e);
  return e.id;
}

// A font is found by its PostScript name: as a Type 1 name, then as the
// value of a TrueType face's key in "TrueType Font Names"; unknown names
// take the default face.
TEST_F(AiReaderTest, TheFontIsFoundThroughTheTrueTypeFontNames) {
  uint16_t count = 0;
  const CatalogRecord* records = CatalogRecords(kTrueTypeLetter, &count);
  const CatalogRecord* other = nullptr;
  for (uint16_t i = 0; i < count && !other; ++i)
    if (std::strcmp(records[i].head.faceName, "Arial") != 0) other = &records[i];
  if (!other) GTEST_SKIP() << "no second TrueType face";
  const std::string key = std::string(other->head.faceName) + " " + other->head.styleName;
  WritePrivateProfileString("TrueType Font Names", key.c_str(), "Other-PS", kSettingsFile);
  const struct {
    const char* name;
    uint32_t id;
  } cases[] = {{"/_Other-PS", other->head.id}, {"/_Nothing-Known", DefaultFontId()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ImportBytes(Ai(std::string(c.name) + " 12 14 0 0 z\n[1 0 0 1 100 300]e\n(A)t\nT\n")), 0);
    const uint16_t* run = ChildOfType(Live(1).back(), AT_TEXT_RUN);
    ASSERT_TRUE(run);
    EXPECT_EQ(AtomLong(run, kRunFontId), c.id);
  }
  WritePrivateProfileString("TrueType Font Names", nullptr, nullptr, kSettingsFile);
}

// ---- Files of other programs -------------------------------------------------------------

bool Have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The box Ghostscript's bbox device finds for a page, in points.
std::vector<double> GhostscriptBox(const std::string& postscript, const std::string& dir) {
  const std::string file = dir + "/box.ps";
  std::ofstream(file) << postscript << "\nshowpage\n";
  std::istringstream in(Output("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox '" + file + "' 2>&1"));
  std::string word;
  std::vector<double> box;
  while (in >> word)
    if (word == "%%HiResBoundingBox:")
      for (int i = 0; i < 4 && in >> word; ++i) box.push_back(std::atof(word.c_str()));
  return box;
}

TEST_F(AiReaderTest, GhostscriptsPs2aiOutputImportsOnceItNamesTheProcedureSet) {
  if (!Have("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  const std::string ps2ai = Output("ls /usr/share/ghostscript/*/lib/ps2ai.ps 2>/dev/null | head -1");
  if (ps2ai.empty()) GTEST_SKIP() << "ps2ai.ps is not installed";
  const std::string dir = ::testing::TempDir();
  const std::vector<std::string> paths = {
      "0 0.5 1 0 setcmykcolor 100 100 moveto 200 100 lineto 300 200 250 300 200 200 curveto closepath fill",
      "0.5 setgray 300 300 moveto 400 300 lineto 400 400 lineto closepath fill",
      "1 0 0 0 setcmykcolor 4 setlinewidth 50 500 moveto 300 600 lineto stroke",
  };
  std::string source = "%!PS\n";
  for (const std::string& p : paths) source += p + "\n";
  source += "/Helvetica findfont 24 scalefont setfont 0 setgray 100 650 moveto (Hello) show\nshowpage\n";
  std::ofstream(dir + "/source.ps") << source;
  // The Illustrator 88 form. Its show procedure prints the font name
  // twice over and so takes the string it was to write: the name procedure
  // is given the form the show procedure expects.
  const std::string written = Output("gs -q -dNODISPLAY -dNOSAFER -c '/jtxt3 false def' -f '" + ps2ai.substr(0, ps2ai.size() - 1) +
                                  "' -c '/curftname {currentfont /FontName get} def' -f '" + dir + "/source.ps'");
  ASSERT_NE(written.find("%%EndProlog"), std::string::npos) << written;

  // As written: no procedure set is named.
  EXPECT_EQ(ImportBytes(written), 4);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Import: Incompatible file type."});
  EXPECT_TRUE(Live(1).empty());

  MessageBoxJournalClear();
  std::string named = written;
  named.insert(named.find('\n') + 1, "%%DocumentProcSets: Adobe_Illustrator_1.1 0 0\n");
  ASSERT_EQ(ImportBytes(named), 0);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 4u);
  const struct {
    const char* fill;
    const char* line;
    uint16_t width;
  } paint[] = {
      {"10 0 0 255 128", "0 0 0 255 128", 16},  // 0 0.5 1 0: half the green, no blue
      {"10 255 128 255 255", "0 255 128 255 255", 16},
      {"0 255 0 0 255", "10 255 0 0 255", 64},
  };
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    const uint16_t* o = live[i];
    ASSERT_EQ(AtomTypeByte(o), AT_INST);
    EXPECT_EQ(FillText(o), paint[i].fill);
    EXPECT_EQ(LineText(o), paint[i].line);
    EXPECT_EQ(AtomWord(ChildOfType(o, AT_LINE_STYLE), kLineWidth), paint[i].width);
    if (i == 2) continue;  // a stroke's box in Ghostscript holds its width
    const std::vector<double> box = GhostscriptBox(paths[i], dir);
    ASSERT_EQ(box.size(), 4u);
    const Box own = StoredBox(o + kInstHeaderWords, kSubpathBox);
    EXPECT_NEAR((own.xmin + kPageBias) / 16.0, box[0], 1.0);
    EXPECT_NEAR((own.ymin + kPageBias) / 16.0, box[1], 1.0);
    EXPECT_NEAR((own.xmax + kPageBias) / 16.0, box[2], 1.0);
    EXPECT_NEAR((own.ymax + kPageBias) / 16.0, box[3], 1.0);
  }
  EXPECT_EQ(AtomTypeByte(live[3]), AT_INSTTEXT);
  EXPECT_EQ(Characters(live[3]), "Hello\r");
}

TEST_F(AiReaderTest, ImageMagicksEpsIsRefusedBareAndBehindADosEpsHeader) {
  if (!Have("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string dir = ::testing::TempDir();
  // EPSF is the EPS coder under the name the host's policy leaves usable;
  // EPT2 writes a DOS EPS header with a TIFF preview.
  for (const char* form : {"epsf", "ept2"}) {
    SCOPED_TRACE(form);
    const std::string file = dir + "/logo." + form;
    std::remove(file.c_str());
    if (std::system(("convert logo: " + std::string(form) + ":'" + file + "' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "ImageMagick's policy refuses to write " << form;
    const std::string bytes = printjob::ReadFile(file);
    ASSERT_GT(bytes.size(), 1000u);
    if (std::string(form) == "ept2") {
      ASSERT_EQ(bytes.substr(0, 4), "\xC5\xD0\xD3\xC6");
    }
    const Drawing before = Shown();
    MessageBoxJournalClear();
    EXPECT_EQ(ImportIllustratorFile(file.c_str()), 4);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Import: Incompatible file type."});
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(DrawingSaved, 1);
    std::remove(file.c_str());
  }
}

}  // namespace
