// Export through the graphics interface library to a recording driver: the
// element sequences of filled and open paths, of text on one baseline and
// on two, the font list, the colour table, the group pictures, the memory
// block of a memory export and the failures.
#include "exchange/cgiexport.h"

#include "../support/libwmf.h"

#include <cgipacket.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/globalblock.h"
#include "exchange/filterimport.h"
#include "effects/pixelview.h"
#include "model/bitmaps.h"
#include "filterlibrary_fixture.h"

namespace {

using namespace cgi;

int16_t WordAt(const std::vector<uint8_t>& p, size_t byte) {
  return int16_t(p[4 + byte] | p[4 + byte + 1] << 8);
}
// The strings of a packet from the payload byte on (length word, characters).
std::vector<std::string> StringsOf(const std::vector<uint8_t>& p, size_t byte = 0) {
  std::vector<std::string> out;
  for (size_t at = 4 + byte; at + 2 <= p.size();) {
    size_t n = size_t(p[at] | p[at + 1] << 8);
    if (at + 2 + n > p.size()) break;
    out.emplace_back(p.begin() + long(at + 2), p.begin() + long(at + 2 + n));
    at += 2 + n;
  }
  return out;
}

class CgiExportTest : public FilterLibraryTest {
 protected:
  void Append(Object& o, int16_t group = 0, int16_t list = 1) {
    std::vector<uint16_t> w = o.Words();
    w[kInstGroupId] = uint16_t(group);
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = list;
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), LS_OK);
  }
  uint16_t Export(const char* filterName = "MOCGM.6", const char* output = "/tmp/export.cgm") {
    return CgiExport(filterName, "RECDRV", output, 0, nullptr, HWND());
  }
  // The opcodes of the picture bodies, without the error-stack traffic.
  std::vector<uint16_t> Opcodes(const std::vector<uint16_t>& keep) {
    std::vector<uint16_t> out;
    for (const auto& p : driver->packets) {
      uint16_t op = PacketOpcode(p.data());
      if (std::find(keep.begin(), keep.end(), op) != keep.end()) out.push_back(op);
    }
    return out;
  }
  std::vector<std::vector<uint8_t>> PacketsOf(uint16_t opcode) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& p : driver->packets)
      if (PacketOpcode(p.data()) == opcode) out.push_back(p);
    return out;
  }
};

const std::vector<uint16_t> kStructure = {OP_BEGINFIGURE, OP_ENDFIGURE, OP_NEWREGION, OP_BEGINSEG,
                                          OP_ENDSEG,      OP_POLYLINE,  OP_GDP};

TEST_F(CgiExportTest, AFilledPathWritesEachSubpathAsAFigureOfRegions) {
  Object o;
  o.Subpath(0, 100, 0, 100).Add(LineStyle(FK_COLOR, RGB(255, 0, 0), 16)).Add(SolidFill(RGB(0, 0, 255)));
  o.Rect(0, 0, 100, 100);
  o.Subpath(200, 300, 0, 100).Add(SolidFill(RGB(0, 0, 255))).Rect(200, 0, 300, 100);
  Append(o);
  ASSERT_EQ(Export(), kExportDone);
  const std::vector<uint16_t> oneSubpath = {OP_BEGINFIGURE, OP_POLYLINE, OP_POLYLINE, OP_POLYLINE, OP_POLYLINE,
                                            OP_NEWREGION,   OP_ENDFIGURE};
  std::vector<uint16_t> both = oneSubpath;
  both.insert(both.end(), oneSubpath.begin(), oneSubpath.end());
  EXPECT_EQ(Opcodes(kStructure), both);
  // The set-up the driver made reached its device; the driver's module with
  // ".DLL" is the device string.
  EXPECT_EQ(driver->setupOpened, driver->setupMade);
  EXPECT_EQ(driver->driverSpec, "RECDRV.DLL");
  EXPECT_EQ(driver->outputName, "/tmp/export.cgm");
  EXPECT_EQ(driver->destroys, 1);
  EXPECT_EQ(driver->closes, 1);
  // The colour table: white, black, grey, then the red line and blue fill.
  auto tables = PacketsOf(OP_COLRTABLE);
  ASSERT_FALSE(tables.empty());
  const std::vector<uint8_t> rgb(tables[0].begin() + 6, tables[0].end());
  EXPECT_EQ(rgb, (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 128, 128, 128, 255, 0, 0, 0, 0, 255}));
}

TEST_F(CgiExportTest, AnOpenUnfilledSubpathIsASegmentWithItsBox) {
  Object o;
  o.Subpath(10, 90, 20, 80).Add(LineStyle(FK_COLOR, RGB(0, 0, 0), 8));
  o.Add(PointAtom(AT_START_POINT, 10, 20)).Add(PointAtom(AT_LINE_TO, 90, 80));
  o.StraightCurve(90, 80, 10, 80);
  Append(o);
  ASSERT_EQ(Export(), kExportDone);
  EXPECT_EQ(Opcodes(kStructure), (std::vector<uint16_t>{OP_BEGINSEG, OP_POLYLINE, OP_GDP, OP_ENDSEG}));
  auto seg = PacketsOf(OP_BEGINSEG);
  ASSERT_EQ(seg.size(), 1u);
  EXPECT_EQ(std::vector<int16_t>({WordAt(seg[0], 2), WordAt(seg[0], 4), WordAt(seg[0], 6), WordAt(seg[0], 8)}),
            (std::vector<int16_t>{10, 20, 90, 80}));
  auto lines = PacketsOf(OP_POLYLINE);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(std::vector<int16_t>({WordAt(lines[0], 0), WordAt(lines[0], 2), WordAt(lines[0], 4), WordAt(lines[0], 6)}),
            (std::vector<int16_t>{10, 20, 90, 80}));
}

TEST_F(CgiExportTest, CharactersOnOneBaselineAreOneString) {
  struct Case {
    const char* what;
    int16_t secondShift;
    std::vector<std::string> strings;
  } cases[] = {
      {"one baseline", 0, {"AB"}},
      {"the second raised", 40, {"A", "B"}},  // raised by its y
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    driver->Clear();
    Object t(AT_INSTTEXT);
    t.TextLine(0, 1000, 0, 200).Add(SolidFill(RGB(0, 0, 0))).Run(160).Char(0, 0, 'A');
    std::vector<uint16_t> b(kTextCharWords, 0);
    MakeTextCharAtom(b.data(), AT_TEXT_CHAR, 100, Coord(c.secondShift), 0, 'B');
    t.Add(b);
    Append(t);
    ASSERT_EQ(Export(), kExportDone);
    std::vector<std::string> texts;
    for (const auto& p : PacketsOf(OP_TEXT)) texts.push_back(StringsOf(p, 6).at(0));
    EXPECT_EQ(texts, c.strings);
    auto heights = PacketsOf(OP_CHARHT);
    ASSERT_FALSE(heights.empty());
    EXPECT_EQ(WordAt(heights[0], 0), 100);  // 160 × 0.625
  }
}

TEST_F(CgiExportTest, ADrawingWithoutTextListsTheFourHelvNames) {
  Object o;
  o.Subpath(0, 100, 0, 100).Add(SolidFill(RGB(0, 0, 255))).Rect(0, 0, 100, 100);
  Append(o);
  ASSERT_EQ(Export(), kExportDone);
  auto lists = PacketsOf(OP_FONTLIST);
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(StringsOf(lists.back()), (std::vector<std::string>{"Swiss:Helv", "Swiss:Helv Bold", "Swiss:Helv Oblique",
                                                              "Swiss:Helv Bold Oblique"}));
  auto pictures = PacketsOf(OP_BEGINPIC);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(StringsOf(pictures[0]), (std::vector<std::string>{"PICTURE"}));
}

TEST_F(CgiExportTest, GroupFiltersWriteOnePicturePerGroup) {
  for (int16_t group : {int16_t(0), int16_t(1001), int16_t(1002)}) {
    Object o;
    const Coord x = Coord(group ? (group - 1000) * 200 : 0);
    o.Subpath(x, Coord(x + 100), 0, 100).Add(SolidFill(RGB(0, 0, 255))).Rect(x, 0, Coord(x + 100), 100);
    Append(o, group);
  }
  ASSERT_EQ(Export("MOJY2.3"), kExportDone);
  std::vector<std::string> names;
  for (const auto& p : PacketsOf(OP_BEGINPIC)) names.push_back(StringsOf(p).at(0));
  EXPECT_EQ(names, (std::vector<std::string>{"Symbol 0", "Symbol 1"}));
  EXPECT_EQ(PacketsOf(OP_BEGINFIGURE).size(), 2u);  // the ungrouped object is left out
  driver->Clear();
  ASSERT_EQ(Export("MOCGM.6"), kExportDone);
  EXPECT_EQ(PacketsOf(OP_BEGINPIC).size(), 1u);
  EXPECT_EQ(PacketsOf(OP_BEGINFIGURE).size(), 3u);
}

TEST_F(CgiExportTest, AMemoryExportHandsBackTheDriversBlock) {
  HGLOBAL block{};
  ASSERT_EQ(CgiExport("MOCGM.6", "RECDRV", "", 0, &block, HWND()), kExportDone);
  EXPECT_NE(block, HGLOBAL());
  EXPECT_EQ(block.value, driver->memoryGiven);
  GlobalFree(block);
  uint16_t status = 9;
  HGLOBAL interchange = RenderInterchangeThroughDriver("MOCGM.6", "RECDRV", &status);
  EXPECT_EQ(status, kExportDone);
  EXPECT_NE(interchange, HGLOBAL());
  GlobalFree(interchange);
}

TEST_F(CgiExportTest, AMissingDriverOrRefusedOpenFails) {
  HGLOBAL block = HGLOBAL(1234);
  EXPECT_EQ(CgiExport("MOCGM.6", "NOSUCH", "", 0, &block, HWND()), kExportFailed);
  EXPECT_EQ(block, HGLOBAL());
  // The test filter has no device entry, so the library cannot bind it.
  EXPECT_EQ(CgiExport("MOCGM.6", "TESTFILT", "/tmp/x", 0, nullptr, HWND()), kExportFailed);
  driver->openResult = 300;
  EXPECT_EQ(Export(), kExportFailed);
  EXPECT_EQ(driver->destroys, 1);  // the set-up made is destroyed after the failure too
  EXPECT_FALSE(FilterRunBusy());
}

// A 4-bit bitmap of 3 × 2 pixels: its whole palette of 16 colours, then
// its rows top first as cell arrays, then the picture's colours again.
TEST_F(CgiExportTest, ABitmapIsWrittenAsCellArraysWithItsWholePalette) {
  HGLOBAL header = GlobalAlloc(GHND, 40 + 16 * 4);
  HGLOBAL bits = GlobalAlloc(GHND, 2 * 4);
  {
    GlobalLockRef h(header), b(bits);
    uint8_t* p = h.As<uint8_t>();
    p[0] = 40, p[4] = 3, p[8] = 2, p[12] = 1, p[14] = 4;
    for (int i = 0; i < 16; ++i) p[40 + 4 * i + 2] = uint8_t(i * 16);  // red ramp
    uint8_t* rows = b.As<uint8_t>();
    rows[0] = 0x12, rows[1] = 0x30;  // the bottom row
    rows[4] = 0x45, rows[5] = 0x60;  // the top row
  }
  const uint16_t ref = AddBitmapEntry(header, bits);
  ASSERT_NE(ref, 0);
  std::vector<uint16_t> atom = BitmapAtom();
  atom[kBitmapRef] = ref;
  const Coord placement[8] = {0, 300, 0, 200, 0, 0, 300, 200};
  for (int i = 0; i < 8; ++i) atom[kBitmapPlacement + i] = uint16_t(placement[i]);
  Object o;
  o.Subpath(0, 300, 0, 200, SF_BITMAP).Add(atom);
  Append(o);
  ASSERT_EQ(Export(), kExportDone);
  EXPECT_EQ(Opcodes({OP_COLRTABLE, OP_CELLARRAY, OP_CLIPRECT}),
            (std::vector<uint16_t>{OP_COLRTABLE, OP_CLIPRECT, OP_COLRTABLE, OP_CELLARRAY, OP_CLIPRECT,
                                   OP_COLRTABLE}));
  auto tables = PacketsOf(OP_COLRTABLE);
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[1].size(), 4u + 2u + 16u * 3u);  // start index, then every entry
  EXPECT_EQ(tables[1][6 + 15 * 3], 240);            // the 16th entry's red
  auto cells = PacketsOf(OP_CELLARRAY);
  ASSERT_EQ(cells.size(), 1u);
  // Three points, nx, ny, precision, mode, then the rows from the top.
  EXPECT_EQ(WordAt(cells[0], 12), 3);
  EXPECT_EQ(WordAt(cells[0], 14), 2);
  EXPECT_EQ(cells[0][4 + 20], 0x45);
  GetBitmapEntry(ref)->header = HGLOBAL();
  GetBitmapEntry(ref)->bits = HGLOBAL();
  GlobalFree(header);
  GlobalFree(bits);
}

// A bitmap flagged as colour reference lends the colour under the centre
// of each later object's box to its plain fill, line and text colours, is
// not written itself, and is released at the next layer.
TEST_F(CgiExportTest, AReferenceBitmapGivesTheColoursOfTheObjectsAfterIt) {
  // 2 × 1 pixels over (0..300, 0..200): red on the left, green on the right.
  HGLOBAL header = GlobalAlloc(GHND, 40 + 16 * 4);
  HGLOBAL bits = GlobalAlloc(GHND, 4);
  {
    GlobalLockRef h(header), b(bits);
    uint8_t* p = h.As<uint8_t>();
    p[0] = 40, p[4] = 2, p[8] = 1, p[12] = 1, p[14] = 4;
    p[40 + 4 * 1 + 2] = 255;  // entry 1 red
    p[40 + 4 * 2 + 1] = 255;  // entry 2 green
    b.As<uint8_t>()[0] = 0x12;
  }
  const uint16_t ref = AddBitmapEntry(header, bits);
  ASSERT_NE(ref, 0);
  std::vector<uint16_t> atom = BitmapAtom();
  atom[kBitmapRef] = ref;
  const Coord placement[8] = {0, 300, 0, 200, 0, 0, 300, 200};
  for (int i = 0; i < 8; ++i) atom[kBitmapPlacement + i] = uint16_t(placement[i]);
  const ExportRgb red{255, 0, 0}, green{0, 255, 0};
  // Each object's own colours are its own, so that a table missing one shows.
  struct Case {
    const char* what;
    int16_t list;
    Coord xmin, xmax;  // the box spans y 50..150
    ExportRgb ownFill, ownLine;
    ExportRgb fill, line;  // with every object written
  } cases[] = {
      {"centre on the red pixel", 1, 0, 100, {0, 0, 255}, {255, 255, 0}, red, red},
      {"centre on the green pixel", 1, 200, 300, {0, 0, 128}, {128, 128, 0}, green, green},
      {"centre off the picture", 1, 1000, 1100, {0, 0, 64}, {64, 64, 0}, {0, 0, 64}, {64, 64, 0}},
      {"on the next layer", 2, 0, 100, {0, 0, 32}, {32, 32, 0}, {0, 0, 32}, {32, 32, 0}},
  };
  const ExportRgb textOwn{0, 0, 16};
  // With selected objects only and the bitmap not selected, no reference
  // is locked and every object keeps its own colours, which the colour
  // table sent must hold as well.
  for (const bool selectedOnly : {false, true}) {
    SCOPED_TRACE(selectedOnly ? "selected objects only" : "all objects");
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    CreateLayer(2);
    driver->Clear();
    const uint8_t chosen = AF_BUILT | AF_SELECTED;
    Object reference;
    reference.Subpath(0, 300, 0, 200, SF_BITMAP | SF_COLOR_REFERENCE).Add(atom);
    Append(reference);
    for (const Case& c : cases) {
      Object o;
      o.Flags(chosen).Subpath(c.xmin, c.xmax, 50, 150);
      o.Add(LineStyle(FK_COLOR, RGB(c.ownLine.r, c.ownLine.g, c.ownLine.b), 8));
      o.Add(SolidFill(RGB(c.ownFill.r, c.ownFill.g, c.ownFill.b))).Rect(c.xmin, 50, c.xmax, 150);
      Append(o, 0, c.list);
    }
    Object text(AT_INSTTEXT);
    text.Flags(chosen).TextLine(200, 300, 50, 150).Add(SolidFill(RGB(textOwn.r, textOwn.g, textOwn.b)));
    text.Run(160).Char(200, 100, 'A');
    Append(text);
    ASSERT_EQ(CgiExport("MOCGM.6", "RECDRV", "/tmp/export.cgm", selectedOnly ? 1 : 0, nullptr, HWND()),
              kExportDone);

    EXPECT_TRUE(PacketsOf(OP_CELLARRAY).empty());
    auto tables = PacketsOf(OP_COLRTABLE);
    ASSERT_FALSE(tables.empty());
    auto colourOf = [&](const std::vector<uint8_t>& packet) {
      const size_t at = 6 + 3 * size_t(WordAt(packet, 0));
      if (at + 3 > tables[0].size()) return ExportRgb{1, 2, 3};  // an index past the table sent
      return ExportRgb{tables[0][at], tables[0][at + 1], tables[0][at + 2]};
    };
    auto fills = PacketsOf(OP_FILLCOLR), lines = PacketsOf(OP_LINECOLR);
    ASSERT_EQ(fills.size(), std::size(cases));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].what);
      EXPECT_EQ(colourOf(fills[i]), selectedOnly ? cases[i].ownFill : cases[i].fill);
      EXPECT_EQ(colourOf(lines[i]), selectedOnly ? cases[i].ownLine : cases[i].line);
    }
    auto textColours = PacketsOf(OP_TEXTCOLR);
    ASSERT_EQ(textColours.size(), 1u);
    EXPECT_EQ(colourOf(textColours[0]), selectedOnly ? textOwn : green);
  }
  EXPECT_EQ(ReferenceBitmapFlag, 0);  // released at the end of the picture
  GetBitmapEntry(ref)->header = HGLOBAL();
  GetBitmapEntry(ref)->bits = HGLOBAL();
  GlobalFree(header);
  GlobalFree(bits);
}

// The library's own metafile device as the driver writes a metafile file
// of the picture.
TEST_F(CgiExportTest, TheLibraryNamedAsDriverWritesAMetafile) {
  Object o;
  o.Subpath(-2000, 2000, -1000, 1000).Add(LineStyle(FK_COLOR, RGB(255, 0, 0), 32)).Add(SolidFill(RGB(0, 0, 255)));
  o.Rect(-2000, -1000, 2000, 1000);
  Append(o);
  const std::string path = ::testing::TempDir() + "cgiexport_builtin.wmf";
  std::remove(path.c_str());
  ASSERT_EQ(CgiExport("MOCGM.6", "ZMGDSF_2", path.c_str(), 0, nullptr, HWND()), kExportDone);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  uint8_t head[22] = {};
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  ASSERT_EQ(n, sizeof head);
  const uint32_t key = uint32_t(head[0] | head[1] << 8 | head[2] << 16 | uint32_t(head[3]) << 24);
  // A placeable file, or a standard metafile (type 1 memory, 2 disk).
  EXPECT_TRUE(key == 0x9AC6CDD7u || head[0] == 1 || head[0] == 2) << std::hex << key;
  EXPECT_GT(size, 100);
  // libwmf shows the blue fill inside its red outline.
  libwmf::Image theirs;
  if (libwmf::Render(path, ::testing::TempDir(), &theirs)) {
    const unsigned char* inside = theirs.At(0.5, 0.5);
    EXPECT_EQ(libwmf::ColourClass(inside[0], inside[1], inside[2]), 'b');
  }
  std::remove(path.c_str());
}

TEST(ExportColours, The256thColourTakesTheNearest) {
  ExportColorTable table;
  for (int i = 0; i < kExportColors; ++i)
    ASSERT_EQ(AddColorToTable({uint8_t(i), 0, 0}, &table), i);
  EXPECT_EQ(AddColorToTable({10, 0, 0}, &table), 10);          // equal: its own index
  EXPECT_EQ(AddColorToTable({255, 0, 0}, &table), 254);        // the 256th: the nearest
  EXPECT_EQ(AddColorToTable({100, 3, 0}, &table), 100);
  EXPECT_EQ(table.colors.size(), size_t(kExportColors));
  // Display form blue, black, red, green: each of red, green, blue less black.
  const ExportRgb c = RgbOfDisplayForm(uint32_t(200) | 50u << 8 | 30u << 16 | 120u << 24);
  EXPECT_EQ(c, (ExportRgb{0, 70, 150}));
}

TEST(ExportFonts, DescriptionsRoundTheWeight) {
  struct Case {
    uint16_t weight, style;
    uint8_t family;
    const char* text;
  } cases[] = {
      {400, 0, 0x22, "F20:[Arial] W400"}, {350, 0, 0x20, "F20:[Arial] W400"}, {950, 0, 0x20, "F20:[Arial] W400"},
      {40, 0, 0x10, "F10:[Arial] W100"},  {700, 1, 0x20, "F20:[Arial] W700 Italic"},
  };
  for (const Case& c : cases) EXPECT_EQ(FontSpecification("Arial", c.weight, c.style, c.family), c.text);
}

}  // namespace
