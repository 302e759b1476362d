// The PostScript page writer: the header and prolog line by line, the
// flatness setting, the lines of a path object, the separation mapping,
// the printer marks, and whole jobs on the PostScript printer rendered by
// Ghostscript against the raster printer's own rendering of the drawing.
#include "render/psdriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../support/printjob.h"
#include "base/settings.h"
#include "base/atombuffer.h"
#include "model/bitmaps.h"
#include "model/documentrecord.h"
#include "model/modify.h"
#include "base/settingsaccess.h"
#include "model/colormodel.h"
#include "object_fixture.h"
#include "ps_capture.h"
#include "render/device.h"
#include "render/plates.h"
#include "render/print.h"
#include "render/psoperators.h"
#include "render/separation.h"
#include "render/bitmapobjects.h"
#include "render/blendfills.h"
#include "render/texstroke.h"
#include "render/textures.h"
#include "text/catalog.h"
#include "text/fonts.h"
#include "render_fixture.h"

namespace {

// Left x and bottom y of the page, in units of 1152 to the inch. The page top is kPageHeight +
// kPage = -1152, so x and y are negative all over the sheet, and y grows upward while device
// pixels count downward.
constexpr int kPage = -13824;
// The PostScript printer's printable area starts a quarter inch (288
// units) in; a point one inch further in lies at device pixel 300.
constexpr Coord kInchIn = Coord(kPage + 288 + 1152);
// 8.5 by 11 inches: 9792 / 1152 = 8.5 and 12672 / 1152 = 11. At 72 points to the inch this gives
// the 612 by 792 bounding box expected in the header.
constexpr int kPageWidth = 9792, kPageHeight = 12672;
// Ghostscript's plain conversion of CMYK to RGB (1 - min(1, c + k)), as
// the screen converts inks, not a colour-managed one.
const char kPlainColour[] = "-dUseFastColor";

// Compared line for line, so the trailing blanks count. Only the "dup 2 mul" of @CL carries the
// flatness setting that SetUp writes; the other "2 mul" lines double the flatness after a failed
// operator, until it succeeds or reaches 64. The setcmykcolor fallback keeps k - 1 at the bottom
// of the stack and turns each ink into max(0, 1 - ink - k): c = 0.3 and k = 0.2 give red 0.5.
const std::vector<std::string> kProlog = {
    "/QWW dup 100 dict def load begin",
    "/@CL { currentflat dup 2 mul setflat { {eoclip} stopped { currentflat",
    "2 mul setflat (err clip ) print currentflat (      ) cvs = flush ",
    "currentflat 64 ge {exit} if",
    "} {exit} ifelse } bind loop setflat } bind def",
    "/@S { currentflat { {stroke} stopped { currentflat",
    "2 mul setflat (err stroke ) print currentflat (      ) cvs = flush ",
    "currentflat 64 ge {exit} if",
    "} {exit} ifelse } bind loop setflat } bind def",
    "/@FL { currentflat { {eofill} stopped { currentflat",
    "2 mul setflat (err fill ) print currentflat (      ) cvs = flush ",
    "currentflat 64 ge {exit} if",
    "} {exit} ifelse } bind loop setflat } bind def",
    "/@SG {setgray} def",
    "/setcmykcolor where { pop } ",
    "{ /setcmykcolor { 1 sub 4 1 roll 3 { 3 index add neg dup 0 lt",
    "{ pop 0 } if 3 1 roll } repeat setrgbcolor pop } def } ifelse",
    "/@N {newpath} def",
    "/@IC {initclip} def",
    "/@CP {closepath} def",
    "/@MT {moveto} def",
    "/@LT {lineto} def",
    "/@CT {curveto} def",
    "/@ML {setmiterlimit} def",
    "/@LJ {setlinejoin} def",
    "/@LC {setlinecap} def",
    "/@LW {setlinewidth} def",
    "/@RGB {setrgbcolor} def",
    "/@CMYK {setcmykcolor} def",
    "/@DS {setdash} def",
};

// Inks run from 0 to 200, and the order is magenta, cyan, black, yellow, not CMYK: Ink(200, 0, 0,
// 200) is red and Ink(0, 200, 0, 0) is cyan. The last two values are a full tint and the marker of
// an ordinary colour.
ColorValue Ink(uint8_t magenta, uint8_t cyan, uint8_t black, uint8_t yellow) {
  return ColorValue{magenta, cyan, black, yellow, 200, 128};
}

// An atom holds its colour twice, as display bytes and as ink values, and both must be written
// together: the path test below shows a fill taking its colour from the ink values and a line from
// the display bytes.
void SetInk(uint16_t* atom, int displayByte, int valueByte, const ColorValue& v) {
  DisplayColor d{};
  CmykToRgbk(&v, &d);
  // The atom stores the display bytes in the order blue, black, red, green.
  const uint8_t form[4] = {d.blue, d.black, d.red, d.green};
  for (int i = 0; i < 4; ++i) SetAtomByte(atom, displayByte + i, form[i]);
  // Copies the six one-byte fields as they lie in memory, so the atom's value bytes follow the
  // field order of ColorValue.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&v);
  for (int i = 0; i < 6; ++i) SetAtomByte(atom, valueByte + i, bytes[i]);
}

// The colour 0 given to SolidFill is only a placeholder; SetInk overwrites both of its forms. The
// kind says whether the colour counts as a plain or a named one, which decides its plate in
// separations.
std::vector<uint16_t> InkFill(const ColorValue& v, uint8_t kind = FK_COLOR) {
  std::vector<uint16_t> a = SolidFill(0, kind);
  SetInk(a.data(), kColorDisplayByte, kColorValueByte, v);
  return a;
}

// Like InkFill, but a line atom keeps its colour at byte offsets of its own, so the fill offsets
// must not be used here.
std::vector<uint16_t> InkLine(const ColorValue& v, int width) {
  std::vector<uint16_t> a = LineStyle(FK_COLOR, 0, width);
  SetInk(a.data(), kLineColorDisplayByte, kLineColorValueByte, v);
  return a;
}

// Needs KWZ_WINDIR to be set to a writable directory before the tests start.
std::string Scratch(const std::string& name) { return std::string(std::getenv("KWZ_WINDIR")) + "/" + name; }

// Whether the lines hold want in this order (other lines between them).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
  // Index of the next wanted line. Each captured line can satisfy one wanted line at most, so a
  // want list with "@FL" twice needs two fills in the output.
  size_t at = 0;
  for (const std::string& l : lines)
    if (at < want.size() && l == want[at]) ++at;
  // An empty want list is met by any output.
  return at == want.size();
}

// Used as the failure message, so that a broken order shows the whole page that was sent.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Compares whole lines, so the prolog's definition "/@S { currentflat ..." does not count as a
// stroke "@S".
int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

// Runs the page writer on a PostScript device context while the line writer is swapped for the
// capture, so each test reads the output as a list of lines. Settings, plate list, halftone and
// spot table are globals, so SetUp gives them known values and TearDown clears what could leak
// into other tests.
class PSPageTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // Settings are copied, changed and handed back through SetPrintSettings, here and in the
    // tests, rather than edited in place.
    PrintSettings ps = CurrentPrintSettings;
    ps.pageWidth = kPageWidth;
    ps.pageHeight = kPageHeight;
    ps.orientation = 1;
    ps.scale = 1.0;
    ps.separations = 0;
    ps.selectedOnly = 0;
    ps.negative = ps.mirror = 0;
    ps.resolution = 300;
    for (int16_t& m : ps.marks) m = 0;
    SetPrintSettings(ps);
    // With an empty halftone record the page writer sends no negative or mirror lines; tests that
    // want those set a frequency themselves.
    CompositeHalftone = HalftoneRecord{};
    // An empty spot table makes named colours separate into the four process inks.
    for (SpotColorEntry& e : SpotColorTable) e = SpotColorEntry{};
    WritePrivateProfileString("Print", "Flatness", "2", kSettingsFile);
    // The backslash and the parentheses in this path have to be escaped inside a PostScript
    // string, which the plate label test relies on.
    SetDocumentPath("C:\\ART\\A(1).DRW");
    dc_ = CreateDC("PSCRIPT", "PostScript Printer", "FILE:", nullptr);
    ASSERT_TRUE(dc_);
    // Must be saved before the swap, since TearDown and PSJobTest::SetUp both put this writer
    // back.
    saved_ = PSLineWriter;
    PSLineWriter = CapturePSLine;
    CapturedPSLines().clear();
  }
  void TearDown() override {
    // The real writer comes back first, so nothing sent during the rest of the clean-up lands in
    // the capture.
    PSLineWriter = saved_;
    DeleteDC(dc_);
    FreePlateList(false);
    PrintSettings print = CurrentPrintSettings;
    print.separations = 0;
    print.negative = print.mirror = 0;
    for (int16_t& m : print.marks) m = 0;
    SetPrintSettings(print);
    CompositeHalftone = HalftoneRecord{};
    SetDocumentPath("");
    // A null value removes the key from the settings file, so later tests find no flatness there.
    WritePrivateProfileString("Print", "Flatness", nullptr, kSettingsFile);
    FreeDeviceRenderBlocks();
    RenderTest::TearDown();
  }
  // Returns a reference to the one shared list, which the next call clears. A test that needs a
  // page's lines after another call must copy them into a vector of its own.
  const std::vector<std::string>& Page(double scale = 1.0) {
    CapturedPSLines().clear();
    // 2550 by 3300 is the sheet in device pixels at 300 to the inch: 8.5 × 300 and 11 × 300.
    EXPECT_EQ(PSPrintPage(dc_, scale, "PSCRIPT", 0, 0, 2550, 3300), 0);
    return CapturedPSLines();
  }
  // Separations on, printing the plate of the bit given; a spot plate
  // takes the colour.
  void PrintPlate(int16_t bit, const ColorValue& spot = ColorValue{}) {
    // Any earlier list goes first. The new one is then filled by hand with a single plate and
    // marked as built, so the drawing is not scanned for its colours.
    FreePlateList(false);
    PlateListBuilt = true;
    PlateList.separations = 1;
    PlateList.count = 1;
    PlateList.current = 0;
    PlateRecord& p = PlateList.plates[0];
    p.bit = bit;
    std::memcpy(p.colour, &spot, sizeof p.colour);
    // Every plate but a spot plate is named CYAN, whatever its bit; the name matters only for the
    // printed label.
    std::snprintf(p.name, sizeof p.name, "%s", bit == kPlateSpot ? "SPOT 1" : "CYAN");
    p.halftone.frequency = 60;
    // The plate list alone is not enough: the separations setting has to be on as well for colours
    // to be mapped to the plate.
    PrintSettings print = CurrentPrintSettings;
    print.separations = 1;
    SetPrintSettings(print);
  }
  HDC dc_{};
  PSLineWriterFn saved_{};
};

TEST_F(PSPageTest, AnEmptyDrawingGivesTheHeaderThePrologAndEnd) {
  // No object and no mark is set, so the whole output can be compared, not just its order.
  std::vector<std::string> want = {"%%Software: Orlavan Vexo 1.10", "%%QWWBoundingBox: 0.000 0.000 612.000 792.000"};
  want.insert(want.end(), kProlog.begin(), kProlog.end());
  want.insert(want.end(), {"10.000 @ML", "@N", "end"});
  EXPECT_EQ(Page(), want);
  // The fixed lines must also fit the writer's limit on the length of a line.
  for (const std::string& line : want) EXPECT_LE(line.size(), size_t(kPSLineChars));

  // Negative and mirror are sent once a halftone record exists.
  PrintSettings print = CurrentPrintSettings;
  print.negative = print.mirror = 1;
  SetPrintSettings(print);
  // The halftone record is still empty, so the output equals that of a plain page although both
  // settings are on.
  EXPECT_EQ(Page(), want);
  CompositeHalftone.frequency = 53;
  const std::vector<std::string>& lines = Page();
  // The transfer function 1 - x turns the white page fill into black, which gives the negative its
  // dark ground. The fill starts at -75, a quarter inch at 300 pixels, because the origin is the
  // corner of the printable area. Mirroring maps x to 2400 - x, with 2400 = 2550 - 2 × 75, so the
  // sheet's edges at -75 and 2475 change places.
  EXPECT_TRUE(InOrder(lines, {"10.000 @ML", "@N", "{dummy exec ", "1 exch sub",
                              "} dup 0 currenttransfer put settransfer", "0.000 0.000 0.000 0.000 @CMYK",
                              "-75.000 3225.000 @MT", "@FL", "2400.000 0 translate", "-1 1 scale", "end"})) << Joined(lines);
}

TEST_F(PSPageTest, TheFlatnessSettingIsCheckedAndMended) {
  // Numbers from 1 to 50 pass unchanged. One below (0.5), one above (75), a missing or empty key
  // and text with more than a number in it ("3 mul 0") all give 2.
  struct Case {
    const char* setting;  // null: no key
    const char* used;
    const char* kept;
  } cases[] = {
      {"0.5", "2", "2"}, {"75", "2", "2"}, {"1", "1", "1"}, {"50", "50", "50"},
      {nullptr, "2", "2"}, {"3 mul 0", "2", "2"}, {"", "2", "2"},
  };
  for (const Case& c : cases) {
    // A null setting deletes the key, so that case starts without one rather than with an empty
    // value.
    WritePrivateProfileString("Print", "Flatness", c.setting, kSettingsFile);
    char text[16];
    PSFlatnessText(text, sizeof text);
    EXPECT_STREQ(text, c.used) << (c.setting ? c.setting : "(none)");
    // Reads the file again, because PSFlatnessText also writes the mended value back and not only
    // returns it.
    char kept[16] = "";
    GetPrivateProfileString("Print", "Flatness", "", kept, sizeof kept, kSettingsFile);
    EXPECT_STREQ(kept, c.kept) << (c.setting ? c.setting : "(none)");
  }
  // The setting reaches the output as the factor in the first line of @CL.
  WritePrivateProfileString("Print", "Flatness", "1", kSettingsFile);
  EXPECT_TRUE(InOrder(Page(), {"/@CL { currentflat dup 1 mul setflat { {eoclip} stopped { currentflat"}));
}

TEST_F(PSPageTest, APathIsFilledThenStrokedWithItsStyle) {
  Object o;
  // One inch below the top of the printable area: y1 = -2592 lies at device y 300 and y0 = -3744
  // at 600. Device y grows downward, so the rectangle's first corner (x0, y0) becomes 300 600.
  const Coord x0 = kInchIn, y1 = Coord(kPageHeight + kPage - 288 - 1152), x1 = Coord(x0 + 1152),
              y0 = Coord(y1 - 1152);
  // The line is 16 units wide, which is 16 × 300 / 1152 = 4.167 pixels. Subpath takes its bounds
  // as xmin, xmax, ymin, ymax, but Rect takes two corners.
  o.Subpath(x0, x1, y0, y1).Add(InkLine(Ink(0, 200, 0, 0), 16)).Add(InkFill(Ink(200, 0, 0, 200))).Rect(x0, y0, x1, y1);
  AppendToLayer(o);
  const std::vector<std::string>& lines = Page();
  // The same path goes out twice, first for the fill and then for the stroke, since filling
  // consumes the current path in PostScript. The line's cyan appears as 0.995 and not 1.000
  // because it has gone through the coarser display form.
  EXPECT_TRUE(InOrder(lines, {"10.000 @ML", "@N", "0.000 1.000 1.000 0.000 @CMYK", "@N", "300.000 600.000 @MT",
                              "600.000 600.000 @LT", "600.000 300.000 @LT", "300.000 300.000 @LT",
                              "300.000 600.000 @LT", "@FL",
                              // The line's colour comes from its display form.
                              "0.995 0.000 0.000 0.000 @CMYK", "@N", "4.167 @LW",
                              "0 @LC", "0 @LJ", "300.000 600.000 @MT", "300.000 600.000 @LT", "@CP", "@S", "end"})) << Joined(lines);
  // A closed subpath gets no line ends; nothing is sent twice.
  EXPECT_EQ(CountOf(lines, "4.167 @LW"), 1);
  // One stroke covers the whole subpath, rather than one for each side.
  EXPECT_EQ(CountOf(lines, "@S"), 1);

  // A clipping path stays in force until the next layer.
  Object clip;
  // SF_FILL_OPTION is what makes this subpath a clip instead of a painted shape.
  clip.Subpath(x0, x1, y0, y1, SF_FILL_OPTION).Add(LineStyle(FK_NONE)).Add(SolidFill(0)).Rect(x0, y0, x1, y1);
  AppendToLayer(clip);
  // The first object is still in the layer, so its fill and stroke come first. @IC follows the
  // path's construction: it resets the clip but leaves the current path alone, so @CL then clips
  // to this path only and not to its overlap with an earlier clip.
  EXPECT_TRUE(InOrder(Page(), {"@FL", "@S", "@N", "300.000 600.000 @MT", "@IC", "@CL", "@N", "end"}));
}

TEST_F(PSPageTest, SpecialFillsAreClippedToTheirOutline) {
  Object g;
  const Coord x0 = kInchIn, y1 = Coord(kPageHeight + kPage - 288 - 1152), x1 = Coord(x0 + 1152),
              y0 = Coord(y1 - 1152);
  g.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(GradientFill(RGB(255, 0, 0), RGB(0, 0, 255))).Rect(x0, y0, x1, y1);
  AppendToLayer(g);
  const std::vector<std::string>& lines = Page();
  // The clip to the outline sits between gsave and grestore, so it ends with this object and
  // cannot cut off the ones after it.
  EXPECT_TRUE(InOrder(lines, {"gsave", "@N", "300.000 600.000 @MT", "@CL", "@N", "@FL", "grestore", "end"})) << Joined(lines);
  // The steps a gradient may use follow the halftone cell, (300 / 53)^2,
  // and red to blue takes all of them: one fill a band.
  EXPECT_EQ(PostScript.gradientSteps, 32);
  // The rectangle has no line and no other object is on the page, so every fill counted here is a
  // gradient band; (300 / 53)² is 32.04, cut to 32.
  EXPECT_EQ(CountOf(lines, "@FL"), 32) << Joined(lines);
}

TEST_F(PSPageTest, SeparationMapsEachColourToThePlate) {
  const ColorValue spot = Ink(30, 40, 0, 50);
  // Registers the colour as a spot ink of set 259. The same inks under set 258 or as a plain
  // colour are no spot ink: they print nothing on the spot plate, and under set 258 the cyan plate
  // gets its 40 of cyan. Under set 259 the cyan plate gets nothing and the spot plate gets solid
  // 200.
  SpotColorTable[0] = SpotColorEntry{LIST_COLOR_SET_259, {30, 40, 0, 50}};
  struct Case {
    int16_t plate;
    uint8_t kind;
    ColorValue colour;
    uint8_t ink;
  } cases[] = {
      {kPlateCyan, FK_COLOR, Ink(10, 20, 30, 40), 20},   {kPlateMagenta, FK_COLOR, Ink(10, 20, 30, 40), 10},
      {kPlateYellow, FK_COLOR, Ink(10, 20, 30, 40), 40}, {kPlateBlack, FK_COLOR, Ink(10, 20, 30, 40), 30},
      {kPlateCyan, FK_NAMED_259, spot, 0},               {kPlateSpot, FK_NAMED_259, spot, 200},
      {kPlateSpot, FK_NAMED_258, spot, 0},               {kPlateSpot, FK_COLOR, spot, 0},
      {kPlateCyan, FK_NAMED_258, spot, 40},
  };
  for (const Case& c : cases) {
    // The plate list is rebuilt for every case, because SeparateColor reads the plate from that
    // global state.
    PrintPlate(c.plate, spot);
    const ColorValue* v = SeparateColor(c.kind, c.colour);
    // A plate prints in one ink only, so the plate's amount comes back in the black channel
    // whichever ink it stands for.
    EXPECT_EQ(v->black, c.ink) << c.plate << " " << int(c.kind);
    EXPECT_EQ(v->cyan | v->magenta | v->yellow, 0);
    // The mapping leaves the tint as it was.
    EXPECT_EQ(v->tint, 200);
  }
  // RGB: cyan 200, magenta 150, yellow 100, less half their minimum,
  // which is the black.
  const std::pair<int16_t, int> rgbCases[] = {
      {kPlateCyan, 105}, {kPlateMagenta, 155}, {kPlateYellow, 205}, {kPlateBlack, 205}};
  // RGB(55, 105, 155) lacks 200, 150 and 100 of full light. Half the minimum, 50, becomes black
  // and leaves 150, 100 and 50, so the greys are 255 - 150 = 105, 155 and 205, and 205 for black.
  for (const auto& [plate, grey] : rgbCases) {
    PrintPlate(plate, spot);
    EXPECT_EQ(SeparateRgbColor(RGB(55, 105, 155)), RGB(grey, grey, grey)) << plate;
  }
  // The spot plate knows its colour on the screen's scale.
  DisplayColor d{};
  CmykToRgbk(&spot, &d);
  PrintPlate(kPlateSpot, spot);
  // The spot colour itself is solid ink, shown as black; any other colour, even black in the next
  // check, leaves the spot plate white.
  EXPECT_EQ(SeparateRgbColor(DisplayScreenColor(d)), RGB(0, 0, 0));
  EXPECT_EQ(SeparateRgbColor(RGB(0, 0, 0)), RGB(255, 255, 255));
  EXPECT_EQ(SeparateDisplayColor(FK_NAMED_259, PackDisplayColor(d)), 0xFFFFFFFFu);
  PrintPlate(kPlateCyan, spot);
  // The named colour is in the spot table, so it leaves no ink on a process plate in its display
  // form either.
  EXPECT_EQ(UnpackDisplayColor(SeparateDisplayColor(FK_NAMED_259, PackDisplayColor(d))).black, 0);
  // The channel at 55 falls 200 short of 255, and that 200 comes back as the plate's ink.
  EXPECT_EQ(UnpackDisplayColor(SeparateDisplayColor(FK_COLOR, PackDisplayColor(DisplayColor{255, 0, 55, 255}))).black,
            200);
  // Composite: unchanged.
  FreePlateList(false);
  // Both the plate list and the setting are undone before the composite checks, the reverse of
  // what PrintPlate sets up.
  PrintSettings print = CurrentPrintSettings;
  print.separations = 0;
  SetPrintSettings(print);
  EXPECT_EQ(SeparateRgbColor(RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(SeparateColor(FK_COLOR, Ink(10, 20, 30, 40))->cyan, 20);
}

TEST_F(PSPageTest, APlateWithoutInkSendsNothingUntilInkComes) {
  Object a, b;
  const Coord x0 = kInchIn, x1 = Coord(x0 + 1152), y0 = -2000, y1 = -1000;
  ColorValue magentaOnly = Ink(200, 0, 0, 0);
  // With marker 0 an object without ink on the current plate is left out altogether, instead of
  // being painted white.
  magentaOnly.marker = 0;
  a.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(InkFill(magentaOnly)).Rect(x0, y0, x1, y1);
  b.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(InkFill(Ink(0, 200, 0, 0))).Rect(x0, y0, x1, y1);
  AppendToLayer(a);
  AppendToLayer(b);
  PrintPlate(kPlateCyan);
  // This reference sees the list as it stands now; the later call to Page refills it, so the
  // checks on it have to come before that call.
  const std::vector<std::string>& lines = Page();
  // The magenta object leaves no trace on the cyan plate, not even its
  // path; the cyan one after it prints.
  EXPECT_EQ(CountOf(lines, "@FL"), 1);
  // Both objects have the same outline, so a second match would mean that the magenta path was
  // sent too. The value is (-1152 - 288 + 2000) × 300 / 1152 = 145.833.
  EXPECT_EQ(CountOf(lines, "300.000 145.833 @MT"), 1);
  // On a plate, grey 0 is full ink and grey 1 is none.
  EXPECT_TRUE(InOrder(lines, {"0.000 @SG", "@N", "300.000 145.833 @MT", "@FL", "end"})) << Joined(lines);
  // An ordinary colour without ink knocks out what lies below.
  magentaOnly.marker = 128;
  Object c;
  c.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(InkFill(magentaOnly)).Rect(x0, y0, x1, y1);
  AppendToLayer(c);
  // The third object is painted in grey 1.000 over the cyan one, so it removes the ink beneath it.
  EXPECT_TRUE(InOrder(Page(), {"0.000 @SG", "@FL", "1.000 @SG", "@FL", "end"}));
}

TEST_F(PSPageTest, PrinterMarksKeepTheirSizeAtAnyScale) {
  PrintSettings print = CurrentPrintSettings;
  print.marks[MARK_CROP] = 1;
  SetPrintSettings(print);
  // A copy, because the capture is cleared and reused below to work out the expected crop lines.
  std::vector<std::string> lines = Page(2.0);
  // At scale 2 a crop mark is 288 units long, 36 from the corner: the
  // bottom-left one runs left from x = -13860 to -14148.
  PSBeginPage(HDC(), PostScript.originX, PostScript.originY, PostScript.scaleX, PostScript.scaleY);
  CapturedPSLines().clear();
  // Sends the expected end points through the same operators as the page, so the test compares
  // formatted device coordinates without repeating the scaling by hand.
  PSMoveTo(Coord(kPage - 36), kPage);
  PSLineTo(Coord(kPage - 36 - 288), kPage);
  const std::vector<std::string> crop = CapturedPSLines();
  EXPECT_TRUE(InOrder(lines, {crop[0], crop[1], "@S"})) << Joined(lines);
  // The drawing is empty, so all strokes come from the marks: one for each corner.
  EXPECT_EQ(CountOf(lines, "@S"), 4);

  print = CurrentPrintSettings;
  print.marks[MARK_CROP] = 0;
  print.marks[MARK_REGISTRATION] = 1;
  SetPrintSettings(print);
  lines = Page();
  // Eight marks of two circles and a cross each.
  EXPECT_EQ(CountOf(lines, "@S"), 8 * 3);
  EXPECT_EQ(CountOf(lines, "@FL"), 0);

  print = CurrentPrintSettings;
  print.marks[MARK_REGISTRATION] = 0;
  print.marks[MARK_PLATE_LABEL] = 1;
  SetPrintSettings(print);
  // The scale is 300 / 72 = 4.167 pixels to the point, which makes the font ten points high at
  // this resolution. The negative y factor turns the letters upright again, as device y runs
  // downward.
  EXPECT_TRUE(InOrder(Page(), {"gsave", "4.167 -4.167 scale", "/Helvetica findfont 10 scalefont setfont",
                               "(C:\\\\ART\\\\A\\(1\\).DRW) show", "grestore", "end"}));
  PrintPlate(kPlateCyan);
  // On a plate the label also carries the plate's name, two spaces after the path.
  EXPECT_TRUE(InOrder(Page(), {"(C:\\\\ART\\\\A\\(1\\).DRW  CYAN) show"}));
}

TEST_F(PSPageTest, TheColourBarIsSeparatedTheGreyBarIsNot) {
  PrintSettings print = CurrentPrintSettings;
  print.marks[MARK_COLOUR_BARS] = 1;
  SetPrintSettings(print);
  PrintPlate(kPlateCyan);
  std::vector<std::string> cyan = Page();
  // Ten grey steps, then the cyan patch solid and the magenta one white.
  EXPECT_TRUE(InOrder(cyan, {"0.000 @SG", "@FL", "0.100 @SG", "@FL", "0.900 @SG", "@FL", "0.000 @SG", "@FL",
                             "1.000 @SG", "@FL", "end"})) << Joined(cyan);
  PrintPlate(kPlateMagenta);
  std::vector<std::string> magenta = Page();
  // The order of the patches is fixed: cyan comes first and is white on this plate, then magenta
  // is solid.
  EXPECT_TRUE(InOrder(magenta, {"0.900 @SG", "@FL", "1.000 @SG", "@FL", "0.000 @SG", "@FL", "end"})) << Joined(magenta);
}

// ---------------------------------------------------------------- jobs

class PSJobTest : public PSPageTest {
 protected:
  // Whole jobs have to reach the output file, so the real line writer goes back in place right
  // after the base set-up has installed the capture. A fixed clock and cleared message journals
  // keep the runs repeatable.
  void SetUp() override {
    PSPageTest::SetUp();
    PSLineWriter = saved_;
    KernelTestSetClock(100000);
    UserTestReset();
    MessageBoxJournalClear();
  }
  // Undoes the job set-up before the base class takes down the page set-up it stands on.
  void TearDown() override {
    UserTestReset();
    KernelTestRealClock();
    PSPageTest::TearDown();
  }
  // The drawing printed to the PostScript printer and rendered by
  // Ghostscript (theirs), and printed to the raster printer (ours); false,
  // with the failure reported, when either gave no single page.
  bool PrintBothWays(const std::string& name, printjob::PpmImage* theirs, printjob::PpmImage* ours) {
    Choose("PostScript Printer");
    std::string ps = Scratch(name + ".ps");
    // Removes output of an earlier run, so that a job that writes nothing cannot pass on an old
    // file.
    std::remove(ps.c_str());
    EXPECT_EQ(PrintDocument(ps.c_str(), 1, 1.0, 0, CurrentPrinter), kPrintDone);
    Choose("Raster Printer");
    std::string raster = Scratch(name + ".ppm");
    std::remove(raster.c_str());
    EXPECT_EQ(PrintDocument(raster.c_str(), 1, 1.0, 0, CurrentPrinter), kPrintDone);
    std::vector<printjob::PpmImage> pages = printjob::ReadPpmImages(raster);
    // 150 pixels to the inch matches the raster printer, so the two images can be compared pixel
    // by pixel without resampling.
    printjob::GhostscriptRun run = printjob::RunGhostscript(ps, 150, false, kPlainColour);
    // Any text from Ghostscript counts as a failure, even when it still produced a page.
    EXPECT_EQ(run.messages, "");
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(run.pages.size(), 1u);
    // The expectations above do not stop the function, so this check guards the two lines that
    // take the first page.
    if (pages.size() != 1 || run.pages.size() != 1) return false;
    *ours = pages[0];
    *theirs = run.pages[0];
    return true;
  }
  void Choose(const char* device) {
    // One buffer carries two strings: the device name at the start and the port at
    // kChosenPortOffset. The name is cut to fit before the port, with its terminator, so the two
    // cannot run into each other.
    char argument[kChosenPortOffset + kPortNameBytes] = "";
    std::snprintf(argument, kChosenPortOffset, "%s", device);
    std::strcpy(argument + kChosenPortOffset, "FILE:");
    PrinterService(kPrinterChoose, argument);
  }
  // The fixture drawing: a ring with a hole and a thick edge, a disc of
  // curves with a dashed open line, a gradient, a radial fill and a
  // texture.
  void BuildDrawing() {
    Object ring;
    // Two rectangles in one subpath make the hole: the fill is even-odd, so the inner area,
    // enclosed twice, stays empty. The thick edge runs round both.
    ring.Subpath(-12000, -9000, -4000, -1000)
        .Add(InkLine(Ink(0, 200, 0, 0), 64))
        .Add(InkFill(Ink(200, 0, 0, 200)))
        .Rect(-12000, -4000, -9000, -1000)
        .Rect(-11000, -3000, -10000, -2000);
    AppendToLayer(ring);
    Object disc;
    // k is about 0.5523 × r, the control point distance with which four Bézier curves come very
    // close to a circle: 1400 × 0.5523 = 773.
    const Coord cx = -6000, cy = -2500, r = 1400, k = 773;
    disc.Subpath(Coord(cx - r), Coord(cx + r), Coord(cy - r), Coord(cy + r))
        .Add(LineStyle(FK_NONE))
        .Add(InkFill(Ink(0, 200, 0, 200)))
        .Add(PointAtom(AT_MOVE_TO, Coord(cx + r), cy));
    // Each row is a quarter turn: first control point, second control point, then the end, which
    // is where the next row starts.
    const Coord pts[4][6] = {{Coord(cx + r), Coord(cy + k), Coord(cx + k), Coord(cy + r), cx, Coord(cy + r)},
                             {Coord(cx - k), Coord(cy + r), Coord(cx - r), Coord(cy + k), Coord(cx - r), cy},
                             {Coord(cx - r), Coord(cy - k), Coord(cx - k), Coord(cy - r), cx, Coord(cy - r)},
                             {Coord(cx + k), Coord(cy - r), Coord(cx + r), Coord(cy - k), Coord(cx + r), cy}};
    for (const auto& p : pts) {
      std::vector<uint16_t> c(kCurveWords, 0);
      // The atom maker wants the end point first and the control points after it, unlike the rows
      // above.
      MakeCurveToAtomXY(c.data(), p[4], p[5], p[0], p[1], p[2], p[3], 0);
      disc.Add(c);
    }
    AppendToLayer(disc);
    Object bar;
    // An open line between two points, so it has line ends to draw and no area to fill.
    bar.Subpath(-12000, -2000, -6000, -5000)
        .Add(InkLine(Ink(0, 0, 200, 0), 48))
        .Add(LineStyle(FK_NONE))
        .Add(PointAtom(AT_START_POINT, -12000, -5500))
        .Add(PointAtom(AT_LINE_TO, -2000, -5500));
    AppendToLayer(bar);
    Object g;
    g.Subpath(-12000, -8000, -10000, -7000)
        .Add(LineStyle(FK_NONE))
        .Add(GradientFill(RGB(255, 0, 0), RGB(0, 0, 255)))
        .Rect(-12000, -10000, -8000, -7000);
    AppendToLayer(g);
  }
};

// Pixels of a box of rendering b that agree with rendering a, whose pixel
// (ax, ay) stands where b's (0, 0) does: each channel within the tolerance.
double Agreement(const printjob::PpmImage& a, int ax, int ay, const printjob::PpmImage& b, RECT box, int tolerance) {
  long same = 0, total = 0;
  // The box is clipped to image b, so a box that runs over the edge is judged by the part that is
  // there.
  for (int y = std::max(0, int(box.top)); y < std::min(b.height, int(box.bottom)); ++y)
    for (int x = std::max(0, int(box.left)); x < std::min(b.width, int(box.right)); ++x) {
      uint32_t p = a.At(x + ax, y + ay), q = b.At(x, y);
      bool close = true;
      // Looks at the red, green and blue bytes one by one; a single channel off by more than the
      // tolerance makes the pixel differ.
      for (int shift : {0, 8, 16}) close = close && std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)) <= tolerance;
      same += close;
      ++total;
    }
  // A box with no pixels scores 0, so a misplaced box fails the test instead of passing unseen.
  return total ? double(same) / double(total) : 0;
}

// The raster printer and Ghostscript both work at 150 pixels per inch, and
// the raster printer's page starts a quarter inch in.
constexpr int kJobInch = 150, kJobMargin = kJobInch / 4, kJobTolerance = 40;

TEST_F(PSJobTest, TheDrawingPrintsLikeTheRasterRendering) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  BuildDrawing();
  printjob::PpmImage theirs, ours;
  ASSERT_TRUE(PrintBothWays("fixture", &theirs, &ours));
  // The raster page's pixel (0, 0) lies at (37, 37) in Ghostscript's full page: a quarter inch is
  // 150 / 4, cut to a whole number.
  double agreement =
      Agreement(theirs, kJobMargin, kJobMargin, ours, RECT{0, 0, ours.width, ours.height}, kJobTolerance);
  std::printf("PostScript and raster renderings agree on %.2f %% of the pixels\n", agreement * 100);
  EXPECT_GT(agreement, 0.98);
  // The ring's fill is red where no edge lies; its hole white.
  auto at = [&](Coord x, Coord y) {
    // Turns drawing units into Ghostscript pixels, measured from the sheet's top left corner:
    // (-11500, -1500) gives 2324 × 150 / 1152 = 302 across and 348 × 150 / 1152 = 45 down.
    return theirs.At(int((x - kPage) / 1152.0 * kJobInch), int((kPageHeight + kPage - y) / 1152.0 * kJobInch));
  };
  // Midway between the outer side at -12000 and the hole's side at -11000, well clear of the 64
  // unit edge lines. The second point is the middle of the hole.
  EXPECT_EQ(at(-11500, -1500), 0xFF0000u);
  EXPECT_EQ(at(-10500, -2500), 0xFFFFFFu);
}

// The objects of the second fixture: the special fills, a line of text
// and a placed bitmap, each in a box of its own so that each kind gets its
// own agreement figure.
struct FixtureBox {
  // The kind is printed beside the box's result. The bounds are in the order Subpath takes; Rect
  // needs them rearranged as corners.
  const char* kind;
  Coord xmin, xmax, ymin, ymax;
};
constexpr FixtureBox kRadialBox{"radial", -12500, -10500, -4500, -2500};
constexpr FixtureBox kTextureBox{"texture", -9500, -7500, -4500, -2500};
constexpr FixtureBox kPatternBox{"pattern", -6500, -4500, -4500, -2500};
constexpr FixtureBox kTextBox{"text", -12500, -8500, -11500, -10000};

Object FilledBox(const FixtureBox& b, const std::vector<uint16_t>& fill) {
  Object o;
  o.Subpath(b.xmin, b.xmax, b.ymin, b.ymax).Add(LineStyle(FK_NONE)).Add(fill).Rect(b.xmin, b.ymin, b.xmax, b.ymax);
  return o;
}

// A tile of a red square and a blue bar.
std::vector<uint16_t> TwoShapeTile() {
  Object square, bar;
  square.Subpath(40, 240, 40, 240).Add(LineStyle(FK_NONE)).Add(SolidFill(RGB(255, 0, 0))).Rect(40, 40, 240, 240);
  bar.Subpath(280, 440, 0, 480).Add(LineStyle(FK_NONE)).Add(SolidFill(RGB(0, 0, 255))).Rect(280, 0, 440, 480);
  // The tile is 480 units square. The bar covers its full height, so bars of stacked tiles join
  // into one stripe, while the squares stay apart.
  return PatternFillAtom({square.Words(), bar.Words()}, 480, 480);
}

// Adds the parts that special fills, text and bitmaps need: texture and atom buffers, the modify
// code's state, the bitmap table and the font catalogue. TearDown has to release each of them
// before the page set-up goes.
class PSFixtureJobTest : public PSJobTest {
 protected:
  void SetUp() override {
    PSJobTest::SetUp();
    ASSERT_EQ(AllocTextureBuffers(), 0);
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    // Frees whatever an earlier test left before setting up anew. Results from 0x4000 up count as
    // errors here.
    Modify(MK_FREE, nullptr);
    ASSERT_LT(Modify(MK_INITIALISE, nullptr), 0x4000);
    FreeBitmapTable();
    // Paired with BT_RELEASE in TearDown, which must come before the table is freed.
    BitmapTable(BT_LOCK, nullptr);
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    // The catalogue has to be built by now, since the font is looked up in it. Text tests need
    // Arial to be installed or mapped.
    ASSERT_EQ(FindFontByName("Arial", &font_), 0);
    savedFont_ = CurrentFont;
    CurrentFont = font_;
  }
  void TearDown() override {
    CurrentFont = savedFont_;
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    FreeFontCatalog();
    FreeTextureBuffers();
    BitmapTable(BT_RELEASE, nullptr);
    FreeBitmapTable();
    Modify(MK_FREE, nullptr);
    FreeAtomBuffer();
    PSJobTest::TearDown();
  }
  void BuildSpecialDrawing() {
    Object radial = FilledBox(kRadialBox, BlendedFill(FK_RADIAL, RGB(255, 255, 0), RGB(0, 0, 160)));
    AppendToLayer(radial);
    Object texture = FilledBox(kTextureBox, TextureFillAtoms(TS_MARBLE, {200, 200}, RGB(255, 255, 0), RGB(0, 0, 255)));
    AppendToLayer(texture);
    Object pattern = FilledBox(kPatternBox, TwoShapeTile());
    AppendToLayer(pattern);
    Object text(AT_INSTTEXT);
    // Letters one inch high, set 300 units above the bottom of the box so that descending strokes
    // such as that of the "g" have room.
    const Coord size = 1152, baseline = Coord(kTextBox.ymin + 300);
    text.TextLine(kTextBox.xmin, kTextBox.xmax, kTextBox.ymin, kTextBox.ymax)
        .Add(InkFill(Ink(0, 200, 0, 200)))
        .Add(LineStyle(FK_NONE))
        .Run(size);
    Coord x = kTextBox.xmin;
    for (char c : std::string("Hamburg")) {
      text.Char(x, baseline, uint8_t(c));
      // A fixed step of 576 units per letter, not the font's own widths. The seventh letter starts
      // at -12500 + 6 × 576 = -9044, still inside the box that ends at -8500.
      x = Coord(x + size / 2);
    }
    AppendToLayer(text);
  }
  // A 96 × 64 picture of four coloured quarters, imported on the page's
  // centre; its box in drawing units.
  FixtureBox ImportPicture() {
    HDC screen = GdiTestScreenDC();
    HBITMAP bm = CreateCompatibleBitmap(screen, 96, 64);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bm);
    const COLORREF quarters[4] = {RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255), RGB(255, 200, 0)};
    for (int i = 0; i < 4; ++i) {
      // i % 2 picks the column and i / 2 the row: i = 3 gives the rectangle from (48, 32) to (96,
      // 64).
      RECT r{(i % 2) * 48, (i / 2) * 32, (i % 2) * 48 + 48, (i / 2) * 32 + 32};
      HBRUSH b = CreateSolidBrush(quarters[i]);
      FillRect(mem, &r, b);
      DeleteObject(b);
    }
    // The bitmap must be out of the device context before the context is deleted and before its
    // pixels are read into a DIB.
    SelectObject(mem, old);
    DeleteDC(mem);
    HGLOBAL dib = DibFromBitmap(bm, BI_RGB, 24, HPALETTE());
    DeleteObject(bm);
    std::string path = Scratch("quarters.bmp");
    EXPECT_EQ(WriteBmpFile(path.c_str(), dib), 0);
    GlobalFree(dib);
    EXPECT_EQ(ImportBitmapFile(path.c_str()), 0);
    // Stays empty when no bitmap object is found; the test then stops at its check that xmin is
    // below xmax.
    FixtureBox box{"bitmap", 0, 0, 0, 0};
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    // Walks all objects of the first list. The cursor has to be opened before and closed after the
    // walk.
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
      const uint16_t* sub = rq.atom + kInstHeaderWords;
      // Passes over objects that are not plain instances or whose first subpath is not marked as a
      // bitmap.
      if (AtomTypeByte(rq.atom) != AT_INST || !(AtomWord(sub, kSubpathFlags) & SF_BITMAP)) continue;
      const uint16_t* atom = sub + kSubpathHeaderWords;
      box = FixtureBox{"bitmap", AtomShort(atom, kBitmapPlacement), AtomShort(atom, kBitmapPlacement + 1),
                       AtomShort(atom, kBitmapPlacement + 2), AtomShort(atom, kBitmapPlacement + 3)};
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return box;
  }
  FontCatalogEntry font_{}, savedFont_{};
};

// A box of the drawing in the raster printer's pixels.
RECT PixelBox(const FixtureBox& b) {
  auto px = [](Coord x) { return int((x - kPage) / 1152.0 * kJobInch) - kJobMargin; };
  // Drawing y grows upward and pixel rows count down from the top, so ymax gives the box's top row
  // and ymin its bottom row. For kTextBox, ymax = -10000 becomes 8848 × 150 / 1152 = 1152, less
  // the margin of 37: row 1115.
  auto py = [](Coord y) { return int((kPageHeight + kPage - y) / 1152.0 * kJobInch) - kJobMargin; };
  return RECT{px(b.xmin), py(b.ymax), px(b.xmax), py(b.ymin)};
}

TEST_F(PSFixtureJobTest, SpecialFillsTextAndBitmapsPrintLikeTheRasterRendering) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  BuildSpecialDrawing();
  const FixtureBox picture = ImportPicture();
  // Without this stop an import that placed nothing would go on to be compared as an empty box.
  ASSERT_LT(picture.xmin, picture.xmax);
  printjob::PpmImage theirs, ours;
  ASSERT_TRUE(PrintBothWays("special", &theirs, &ours));
  for (const FixtureBox& b : {kRadialBox, kTextureBox, kPatternBox, kTextBox, picture}) {
    double agreement = Agreement(theirs, kJobMargin, kJobMargin, ours, PixelBox(b), kJobTolerance);
    std::printf("%s: PostScript and raster renderings agree on %.2f %% of the pixels\n", b.kind, agreement * 100);
    // Each box is judged alone, so a fill that fails cannot hide behind the blank paper that
    // dominates a whole page.
    EXPECT_GT(agreement, 0.9) << b.kind;
  }
}

TEST_F(PSJobTest, SeparationsGiveOnePlateEachWithItsInk) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  BuildDrawing();
  Choose("PostScript Printer");
  PrintSettings print = CurrentPrintSettings;
  print.separations = 1;
  SetPrintSettings(print);
  // Building the list finds the plates the drawing needs, committing takes over the selection, and
  // only then can PlatesToPrint count them.
  BuildPlateList(HWND(), 0);
  CommitPlateSelection();
  const int plates = PlatesToPrint();
  // The drawing has no spot colour, so just the four process plates come out.
  EXPECT_EQ(plates, 4);
  std::string ps = Scratch("plates.ps");
  std::remove(ps.c_str());
  ASSERT_EQ(PrintDocument(ps.c_str(), 1, 1.0, 0, CurrentPrinter), kPrintDone);
  printjob::GhostscriptRun run = printjob::RunGhostscript(ps, 150, false, kPlainColour);
  EXPECT_EQ(run.messages, "");
  // Stops here on a wrong page count, because the loop below indexes the pages by plate.
  ASSERT_EQ(run.pages.size(), size_t(plates));
  const int inch = 150;
  auto at = [&](const printjob::PpmImage& p, Coord x, Coord y) {
    return p.At(int((x - kPage) / 1152.0 * inch), int((kPageHeight + kPage - y) / 1152.0 * inch));
  };
  // Plates in order cyan, magenta, yellow, black: the ring's magenta and
  // yellow fill is black on those two plates and white on the others; the
  // disc (cyan and yellow) on cyan and yellow.
  const uint32_t black = 0x000000, white = 0xFFFFFF;
  // Rows are indexed by plate. Plates print in grey, so black means full ink there, whatever ink
  // the plate stands for.
  const uint32_t ring[4] = {white, black, black, white}, disc[4] = {black, white, black, white};
  for (int i = 0; i < plates; ++i) {
    EXPECT_EQ(at(run.pages[size_t(i)], -11500, -1500), ring[i]) << i;
    EXPECT_EQ(at(run.pages[size_t(i)], -6000, -2500), disc[i]) << i;
  }
}

// ------------------------------------------------- every object on every plate

// A sample point of the separations fixture and whether the composite page
// shows ink there.
struct Sample {
  // Names the point in the failure message.
  const char* what;
  Coord x, y;
  bool inked = true;
};

// Each "gsave" of every page of a PostScript job has its "grestore" on the
// same page, and none comes before its "gsave".
bool GSavesBalancePerPage(const std::string& text, std::string* report) {
  std::istringstream in(text);
  std::string line;
  // Depth is the number of open gsaves. Page 0 stands for everything before the first "%%Page:"
  // line, which has to balance as well.
  int depth = 0, page = 0;
  bool balanced = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // True only when the line begins with the mark.
    if (line.rfind("%%Page:", 0) == 0) {
      if (depth != 0) *report += "page " + std::to_string(page) + " ends " + std::to_string(depth) + " deep\n";
      balanced = balanced && depth == 0;
      // Starts each page afresh, so that one page left open is reported once and not again on
      // every later page.
      depth = 0;
      ++page;
      continue;
    }
    std::istringstream words(line);
    std::string word;
    // Splits at blanks and compares whole words, so several operators on one line are each counted
    // and longer names containing "gsave" are not.
    while (words >> word) {
      if (word == "gsave") {
        ++depth;
      } else if (word == "grestore" && --depth < 0) {
        *report += "grestore without gsave on page " + std::to_string(page) + "\n";
        balanced = false;
        // Back to zero, so that the next gsave on the page counts from the right level.
        depth = 0;
      }
    }
  }
  if (depth != 0) *report += "last page ends " + std::to_string(depth) + " deep\n";
  // A job without any page fails too, so an empty output file does not pass as balanced.
  return balanced && depth == 0 && page > 0;
}

// The angle is in tenths of a degree: 450 is 45 degrees. The fill comes in by value, so the
// caller's atom stays as it was.
std::vector<uint16_t> ByHue(std::vector<uint16_t> fill, short angle) {
  fill[kGradAngle] = uint16_t(angle);
  fill[kGradFlags] = FILL_BLEND_HUE;
  return fill;
}

std::vector<uint16_t> RadialShape(std::vector<uint16_t> fill, uint8_t shape) {
  SetAtomByte(fill.data(), kRadShapeByte, shape);
  return fill;
}

// A line effect atom of the code and width given in the colour given.
std::vector<uint16_t> EffectLine(uint16_t code, int width, const ColorValue& v, uint8_t p1) {
  // Starts zeroed, so the effect parameters after the first one are 0.
  std::vector<uint16_t> a(kLineEffectWords, 0);
  SetAtomHeader(a.data(), FK_TEXTURE, AT_LINE_STYLE, kLineEffectWords);
  SetInk(a.data(), kLineColorDisplayByte, kLineColorValueByte, v);
  a[kLineWidth] = uint16_t(width);
  a[kLineEffectCode] = code;
  SetAtomByte(a.data(), kLineEffectParamsByte, p1);
  return a;
}

// Every fill kind and line kind, in an order that has tripped the plates:
// objects after a by-hue gradient, a gradient after a colour without ink on
// most plates, a clipping path with an object larger than it.
class PSSeparationFixtureTest : public PSFixtureJobTest {
 protected:
  // A grid of squares of 1800 units with gaps of 500, counted from the top left. Cell(3, 2) spans
  // x from -6100 to -4300 and y from -8400 to -6600, above the lines that start near -9100.
  static FixtureBox Cell(const char* kind, int column, int row) {
    const Coord x = Coord(-13000 + 2300 * column), y = Coord(-2000 - 2300 * row);
    return FixtureBox{kind, x, Coord(x + 1800), Coord(y - 1800), y};
  }
  static Coord MidX(const FixtureBox& b) { return Coord((b.xmin + b.xmax) / 2); }
  static Coord MidY(const FixtureBox& b) { return Coord((b.ymin + b.ymax) / 2); }
  // Also records the centre of the box as a point where ink is expected, so every object added
  // this way is checked at least once.
  void Add(const FixtureBox& b, const std::vector<uint16_t>& fill, const std::vector<uint16_t>& line) {
    Object o;
    o.Subpath(b.xmin, b.xmax, b.ymin, b.ymax).Add(line).Add(fill).Rect(b.xmin, b.ymin, b.xmax, b.ymax);
    AppendToLayer(o);
    samples_.push_back(Sample{b.kind, MidX(b), MidY(b)});
  }
  void BuildEveryKind() {
    const std::vector<uint16_t> none = LineStyle(FK_NONE);
    const FixtureBox colour = Cell("colour with a cyan edge", 0, 0);
    Add(colour, InkFill(Ink(200, 0, 0, 200)), InkLine(Ink(0, 200, 0, 0), 96));
    // On the left side itself, the middle of the 96 unit edge line, where cyan replaces the red
    // fill.
    samples_.push_back(Sample{"cyan edge", colour.xmin, MidY(colour)});
    Add(Cell("named colour", 1, 0), InkFill(Ink(0, 200, 100, 0), FK_NAMED_259), none);
    const FixtureBox hue = Cell("45 degree gradient by hue", 2, 0);
    Add(hue, ByHue(GradientFill(RGB(255, 0, 0), RGB(0, 0, 255)), 450), none);
    // Near opposite corners, because a gradient at 45 degrees runs along the diagonal and the
    // centre shows only its middle colour.
    samples_.push_back(Sample{"by-hue gradient start", Coord(hue.xmin + 200), Coord(hue.ymin + 200)});
    samples_.push_back(Sample{"by-hue gradient end", Coord(hue.xmax - 200), Coord(hue.ymax - 200)});
    Add(Cell("after the by-hue gradient", 3, 0), InkFill(Ink(0, 200, 200, 0), FK_NAMED_258), none);
    ColorValue magentaOnly = Ink(200, 0, 0, 0);
    // Marker 0 makes the three plates without its ink skip this object entirely; the gradient
    // added next shows whether the skipping stops there.
    magentaOnly.marker = 0;
    Add(Cell("colour without ink on three plates", 0, 1), InkFill(magentaOnly), none);
    const FixtureBox linear = Cell("gradient after it", 1, 1);
    Add(linear, GradientFill(RGB(255, 255, 0), RGB(0, 0, 255)), none);
    samples_.push_back(Sample{"gradient start", Coord(linear.xmin + 150), MidY(linear)});
    samples_.push_back(Sample{"gradient end", Coord(linear.xmax - 150), MidY(linear)});
    Add(Cell("radial circle", 2, 1), BlendedFill(FK_RADIAL, RGB(255, 255, 0), RGB(0, 0, 160)), none);
    Add(Cell("radial star", 3, 1), RadialShape(BlendedFill(FK_RADIAL, RGB(0, 255, 255), RGB(160, 0, 0)), RS_STAR5),
        none);
    Add(Cell("radial contour", 0, 2), RadialShape(BlendedFill(FK_RADIAL, RGB(255, 0, 255), RGB(0, 160, 0)), RS_CONTOUR),
        none);
    const FixtureBox pattern = Cell("pattern", 1, 2);
    Add(pattern, TwoShapeTile(), none);
    // 140 is the middle of the tile's red square, which runs from 40 to 240. The centre recorded
    // by Add lies 900 units in, 420 into the second tile, and so on the blue bar.
    samples_.push_back(Sample{"pattern square", Coord(pattern.xmin + 140), Coord(pattern.ymin + 140)});
    Add(Cell("texture", 2, 2), TextureFillAtoms(TS_MARBLE, {200, 200}, RGB(255, 255, 0), RGB(0, 0, 255)), none);
    // Lines: a thick plain one, a named-colour one and a textured one.
    const Coord rows[3] = {-9300, -9800, -10300};
    std::vector<uint16_t> lines[3] = {InkLine(Ink(0, 0, 200, 0), 160),
                                            InkLine(Ink(200, 200, 0, 0), 160),
                                            EffectLine(kEffectNeon, 200, Ink(0, 200, 0, 200), 0)};
    // Turns the second line's colour into a named one and leaves its inks as they are. The spot
    // table is empty, so it still separates into process inks.
    SetAtomFlagByte(lines[1].data(), FK_NAMED_259);
    const char* names[3] = {"plain line", "named-colour line", "textured line"};
    for (int i = 0; i < 3; ++i) {
      Object o;
      o.Subpath(-13000, -7000, Coord(rows[i] - 200), Coord(rows[i] + 200))
          .Add(lines[i])
          .Add(LineStyle(FK_NONE))
          .Add(PointAtom(AT_START_POINT, -13000, rows[i]))
          .Add(PointAtom(AT_LINE_TO, -7000, rows[i]));
      AppendToLayer(o);
      // A neon line is white along its middle; its rings lie beside it.
      samples_.push_back(Sample{names[i], -10000, Coord(rows[i] + 60)});
    }
    // A clipping path, then an object larger than it: only the part within
    // prints, on every plate.
    const FixtureBox clip = Cell("within the clip", 3, 2);
    // The clip has to come last but one: it holds for the objects after it in the layer, so
    // anything else added later would be cut off by it.
    Object c;
    c.Subpath(clip.xmin, clip.xmax, clip.ymin, clip.ymax, SF_FILL_OPTION)
        .Add(LineStyle(FK_NONE))
        .Add(SolidFill(0))
        .Rect(clip.xmin, clip.ymin, clip.xmax, clip.ymax);
    AppendToLayer(c);
    // Reaches 400 units past the clip to the left and upward, which stays within the 500 unit gap
    // and touches no neighbouring cell.
    const FixtureBox large{"larger than the clip", Coord(clip.xmin - 400), Coord(clip.xmax), Coord(clip.ymin),
                           Coord(clip.ymax + 400)};
    Add(large, InkFill(Ink(0, 200, 0, 200)), none);
    // Replaces the point Add has just recorded, the centre of the large object, with the centre of
    // the clip.
    samples_.back() = Sample{"within the clip", MidX(clip), MidY(clip)};
    // Lies inside the large object but outside the clip, so ink here on any page would mean that
    // the clip was lost.
    samples_.push_back(Sample{"outside the clip", Coord(clip.xmin - 200), Coord(clip.ymax + 200), false});
  }
  std::vector<Sample> samples_;
};

TEST_F(PSSeparationFixtureTest, EveryObjectPrintsOnEveryPlateItsInksUse) {
  if (!printjob::HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
  BuildEveryKind();
  Choose("PostScript Printer");
  auto print = [&](const std::string& name, size_t pages) {
    std::string ps = Scratch(name);
    std::remove(ps.c_str());
    EXPECT_EQ(PrintDocument(ps.c_str(), 1, 1.0, 0, CurrentPrinter), kPrintDone);
    std::string report;
    // Checked in the PostScript text itself, since a lost grestore may still render without any
    // message from Ghostscript.
    EXPECT_TRUE(GSavesBalancePerPage(printjob::ReadFile(ps), &report)) << name << "\n" << report;
    printjob::GhostscriptRun run = printjob::RunGhostscript(ps, kJobInch, false, kPlainColour);
    EXPECT_EQ(run.messages, "") << name;
    EXPECT_EQ(run.pages.size(), pages) << name;
    return run.pages;
  };
  // The composite has to be printed before separations are switched on below.
  const std::vector<printjob::PpmImage> composite = print("every-kind.ps", 1);
  PrintSettings settings = CurrentPrintSettings;
  settings.separations = 1;
  SetPrintSettings(settings);
  BuildPlateList(HWND(), 0);
  CommitPlateSelection();
  ASSERT_EQ(PlatesToPrint(), 4);
  const std::vector<printjob::PpmImage> plates = print("every-kind-plates.ps", 4);
  ASSERT_EQ(composite.size(), 1u);
  ASSERT_EQ(plates.size(), 4u);
  auto at = [](const printjob::PpmImage& p, Coord x, Coord y) {
    return p.At(int((x - kPage) / 1152.0 * kJobInch), int((kPageHeight + kPage - y) / 1152.0 * kJobInch));
  };
  // The plates, cyan, magenta, yellow and black, laid over each other as
  // Ghostscript shows inks (each channel 1 - min(1, ink + black)) give the
  // composite page at every sample point.
  for (const Sample& s : samples_) {
    const uint32_t page = at(composite[0], s.x, s.y);
    // Only pure white counts as bare paper.
    EXPECT_EQ(page != 0xFFFFFFu, s.inked) << s.what << std::hex << " composite " << page;
    int ink[4];
    // Plates are grey, so the low byte alone gives the ink: white 255 is none and black 0 is 255.
    for (int i = 0; i < 4; ++i) ink[i] = 255 - int(at(plates[size_t(i)], s.x, s.y) & 0xFF);
    const int shift[3] = {16, 8, 0};
    for (int c = 0; c < 3; ++c) {
      // Plates 0 to 2 take light from red, green and blue in turn, and the black plate takes it
      // from all three. Cyan 255 with black 128 sums to 383, capped at 255, so red is 0; with no
      // yellow, blue is 127.
      const int recombined = 255 - std::min(255, ink[c] + ink[3]);
      EXPECT_NEAR(recombined, int((page >> shift[c]) & 0xFF), 24)
          << s.what << " channel " << c << " plates " << ink[0] << " " << ink[1] << " " << ink[2] << " " << ink[3];
    }
  }
}

}  // namespace
