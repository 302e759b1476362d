// The renditions the native file carries: the object handler's metafile
// (the "OWMF" chunk of a drawing saved with it) record by record, its
// private comments byte by byte, its area, and a reading of it by libwmf;
// the 100 x 100 thumbnail ("TBNL") by its pixels, and read back from a
// saved file as the Open dialog reads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "model/drawfile.h"
#include "model/riff.h"
#include "object_fixture.h"
#include "render/blendfills.h"
#include "render/device.h"
#include "render/hooks.h"
#include "render_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr uint16_t kMetaEscapeFunction = 0x0626;
constexpr int kMetafileHeaderBytes = 18;

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

std::vector<uint16_t> PatternFill() {
  std::vector<uint16_t> a(kPatternHeaderWords, 0);
  SetAtomHeader(a.data(), FK_PATTERN, AT_FILL, kPatternHeaderWords);
  return a;
}

// A textured fill: the texture's parameter atom, then its two colours.
std::vector<uint16_t> TextureFill(short number, const std::vector<uint16_t>& start, const std::vector<uint16_t>& end) {
  std::vector<uint16_t> a(kTextureWords, 0);
  SetAtomHeader(a.data(), FK_TEXTURE, AT_FILL, kTextureWords);
  a[kTexStyle] = uint16_t(number);
  a[kTexColorCount] = 2;
  a[kTexFlags] = TEXTURE_ALIGN;
  for (int i = 0; i < 8; ++i) SetAtomByte(a.data(), kTexParamsByte + i, uint8_t(10 + i));
  a.insert(a.end(), start.begin(), start.end());
  a.insert(a.end(), end.begin(), end.end());
  return a;
}

// A solid fill with a black byte: blue 200, black 50, red 30, green 100.
std::vector<uint16_t> FillWithBlack() {
  std::vector<uint16_t> a = SolidFill(0);
  const uint8_t form[4] = {200, 50, 30, 100};
  for (int i = 0; i < 4; ++i) SetAtomByte(a.data(), kColorDisplayByte + i, form[i]);
  return a;
}

Object FilledRect(Coord x0, Coord y0, Coord x1, Coord y1, const std::vector<uint16_t>& fill,
                  const std::vector<uint16_t>& line = LineStyle(FK_NONE), uint16_t flags = 0) {
  Object o;
  o.Subpath(x0, x1, y0, y1, flags).Add(line).Add(fill).Rect(x0, y0, x1, y1);
  return o;
}

// One record of a metafile: its function and its parameter bytes.
struct MetaRecord {
  uint16_t function;
  Bytes params;
  // "ZMC " comments: the tag; empty for every other record.
  std::string Tag() const {
    if (function != kMetaEscapeFunction || params.size() < 12 || Le16(params.data()) != MFCOMMENT) return {};
    std::string data(params.begin() + 4, params.end());
    return data.compare(0, 4, "ZMC ") == 0 ? data.substr(4, 4) : std::string();
  }
};

std::vector<MetaRecord> Records(const Bytes& mf) {
  std::vector<MetaRecord> out;
  for (size_t at = kMetafileHeaderBytes; at + 6 <= mf.size();) {
    uint32_t words = Le32(&mf[at]);
    uint16_t function = Le16(&mf[at + 4]);
    if (words < 3 || at + words * 2 > mf.size() || function == 0) break;
    out.push_back(MetaRecord{function, Bytes(mf.begin() + long(at) + 6, mf.begin() + long(at + words * 2))});
    at += size_t(words) * 2;
  }
  return out;
}

// The records as words: the comments' tags, "PolyPolygon", "Polygon" and
// "select"; other records left out.
std::vector<std::string> Trace(const std::vector<MetaRecord>& records) {
  std::vector<std::string> t;
  for (const MetaRecord& r : records) {
    if (!r.Tag().empty()) t.push_back(r.Tag());
    else if (r.function == META_POLYPOLYGON) t.push_back("PolyPolygon");
    else if (r.function == META_POLYGON) t.push_back("Polygon");
    else if (r.function == META_SELECTOBJECT) t.push_back("select");
  }
  return t;
}

std::vector<std::string> TagsOf(const std::vector<std::string>& trace) {
  std::vector<std::string> tags;
  for (const std::string& s : trace)
    if (s.size() == 4) tags.push_back(s);
  return tags;
}

// The body of the first chunk of the id in a native form, the chunk list
// walked at the top level.
Bytes ChunkBody(const Bytes& form, const char* id) {
  for (size_t at = 12; at + 8 <= form.size();) {
    uint32_t length = Le32(&form[at + 4]);
    if (at + 8 + length > form.size()) break;
    if (std::string(form.begin() + long(at), form.begin() + long(at) + 4) == id)
      return Bytes(form.begin() + long(at) + 8, form.begin() + long(at + 8 + length));
    at += 8 + length + (length & 1);
  }
  return {};
}

Bytes BlockBytes(HGLOBAL h) {
  const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  Bytes b(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return b;
}

std::string Scratch(const std::string& name) { return std::string(std::getenv("KWZ_WINDIR")) + "/" + name; }

class FileRenditionsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    print.selectedOnly = 0;
    SetPrintSettings(print);
    InstallFileRenditions();
  }
  void TearDown() override {
    FreeDeviceRenderBlocks();
    RenderTest::TearDown();
  }
  // The drawing saved to memory as the OLE native data is: the guides and
  // the object handler's metafile, every object.
  Bytes SaveWithMetafile(uint16_t flags = 0x07) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = 0;
    rq.lastList = 253;
    rq.filter = DF_GUIDES | DF_METAFILE;
    rq.flags = flags;
    EXPECT_EQ(ListMgr(LM_SAVE_MEMORY, &rq), 0);
    if (!rq.memory) return {};
    Bytes b = BlockBytes(rq.memory);
    GlobalFree(rq.memory);
    return b;
  }
};

// Every kind of bracket in one drawing, in the order the objects stand:
// a plain fill writes nothing; a gradient is clipped and marked as a fill;
// a pattern is clipped only; texture 3 is handed to the object handler
// unclipped, texture 20 clipped; a colour-reference bitmap opens a range
// that an invisible subpath closes.
TEST_F(FileRenditionsTest, ObjectHandlerMetafileCommentsInOrder) {
  static int bitmapsDrawn;
  bitmapsDrawn = 0;
  RenderServices.lockReferenceBitmap = [](const uint16_t*) -> int16_t { return 1; };
  RenderServices.unlockReferenceBitmap = [] {};
  RenderServices.bitmapColorAt = [](short, short) -> int32_t { return -1; };
  RenderServices.drawBitmapObject = [](const uint16_t*, HDC, double, short) { ++bitmapsDrawn; };
  Object plain = FilledRect(-13400, -12000, -12400, -11000, SolidFill(kRed), LineStyle(FK_COLOR, kBlue, 40));
  AppendToLayer(plain);
  Object gradient = FilledRect(-12000, -12000, -11000, -11000, GradientFill(kBlue, kRed));
  AppendToLayer(gradient);
  Object pattern = FilledRect(-10600, -12000, -9600, -11000, PatternFill());
  AppendToLayer(pattern);
  Object texture3 = FilledRect(-13400, -10600, -12400, -9600, TextureFill(3, FillWithBlack(), SolidFill(kGreen)));
  AppendToLayer(texture3);
  Object texture20 = FilledRect(-12000, -10600, -11000, -9600, TextureFill(20, SolidFill(kRed), SolidFill(kBlue)));
  AppendToLayer(texture20);
  Object reference;
  reference.Subpath(-10600, -9600, -10600, -9600, SF_COLOR_REFERENCE)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kRed))
      .Rect(-10600, -10600, -9600, -9600)
      .Add(BitmapAtom());
  AppendToLayer(reference);
  Object coloured = FilledRect(-10400, -10400, -9800, -9800, SolidFill(kGreen));
  AppendToLayer(coloured);
  Object invisible = FilledRect(-10400, -10400, -9800, -9800, SolidFill(0, FK_NONE));
  AppendToLayer(invisible);

  Bytes owmf = ChunkBody(SaveWithMetafile(), "OWMF");
  ASSERT_FALSE(owmf.empty());
  std::vector<MetaRecord> records = Records(owmf);
  std::vector<std::string> trace = Trace(records);
  EXPECT_EQ(TagsOf(trace), (std::vector<std::string>{"sclp", "sfil", "efil", "eclp",  // gradient
                                                     "sclp", "eclp",                  // pattern
                                                     "tdat",                          // texture 3
                                                     "sclp", "tdat", "eclp",          // texture 20
                                                     "cbrb", "cbre"}));
  EXPECT_EQ(bitmapsDrawn, 1) << "the reference bitmap is drawn once, inside its range";

  // What follows each comment.
  auto after = [&](size_t index, size_t n) {
    return std::vector<std::string>(trace.begin() + long(index) + 1, trace.begin() + long(index + 1 + n));
  };
  auto before = [&](size_t index, size_t n) {
    return std::vector<std::string>(trace.begin() + long(index - n), trace.begin() + long(index));
  };
  std::vector<size_t> at;
  for (size_t i = 0; i < trace.size(); ++i)
    if (trace[i].size() == 4) at.push_back(i);
  ASSERT_EQ(at.size(), 12u);
  const std::vector<std::string> clip = {"select", "select", "PolyPolygon"};
  const std::vector<std::string> nullPair = {"select", "select"};
  for (size_t sclp : {at[0], at[4], at[7]}) EXPECT_EQ(after(sclp, 3), clip) << sclp;
  EXPECT_EQ(trace[at[0] + 4], "sfil");
  EXPECT_EQ(before(at[2], 2), nullPair) << "the null pen and brush before efil";
  EXPECT_EQ(before(at[5], 2), nullPair) << "the null pen and brush close the pattern";
  EXPECT_GT(at[2] - at[1], 1u) << "the gradient's bands stand between sfil and efil";
  EXPECT_EQ(after(at[6], 1), (std::vector<std::string>{"Polygon"}));
  EXPECT_EQ(after(at[8], 1), (std::vector<std::string>{"Polygon"}));
  EXPECT_EQ(trace[at[9] - 3], "Polygon");

  // The bytes: every comment an MFCOMMENT escape of 8 bytes, "ZMC tdat" 29.
  std::vector<const MetaRecord*> comments;
  for (const MetaRecord& r : records)
    if (!r.Tag().empty()) comments.push_back(&r);
  for (const MetaRecord* r : comments) {
    uint16_t count = Le16(&r->params[2]);
    EXPECT_EQ(count, r->Tag() == "tdat" ? 29 : 8) << r->Tag();
    EXPECT_EQ(r->params.size(), 4u + count + (count & 1)) << r->Tag();
  }
  const uint8_t* tdat = comments[6]->params.data() + 4;
  const uint8_t expected[29] = {'Z', 'M', 'C', ' ', 't', 'd', 'a', 't',
                                3, 0,                                    // texture number
                                TEXTURE_ALIGN, 0,                        // flags
                                10, 11, 12, 13, 14, 15, 16, 17,          // parameters
                                2,                                       // the constant
                                0, 50, 150, 0,                           // start colour less its black
                                0, 255, 0, 0};                           // end colour
  EXPECT_EQ(Bytes(tdat, tdat + 29), Bytes(expected, expected + 29));
  // The polygon after it is the outline, closed, in quarter units: the
  // rectangle from its lower-left corner and back to it.
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    if (&records[i] != comments[6]) continue;
    const Bytes& p = records[i + 1].params;
    ASSERT_GE(p.size(), 2u + 4u * 6u);
    EXPECT_EQ(Le16(&p[0]), 6);
    EXPECT_EQ(int16_t(Le16(&p[2])), -13400 / 4);
    EXPECT_EQ(int16_t(Le16(&p[4])), -10600 / 4);
    EXPECT_EQ(int16_t(Le16(&p[2 + 4 * 2])), -12400 / 4);
    EXPECT_EQ(int16_t(Le16(&p[4 + 4 * 2])), -9600 / 4);
    EXPECT_EQ(int16_t(Le16(&p[2 + 4 * 5])), -13400 / 4);
  }
}

// No private comment in a plain drawing's metafile, nor in the plain
// metafile rendition of a drawing that has special fills.
TEST_F(FileRenditionsTest, NoCommentsForPlainFillsOrThePlainMetafile) {
  Object plain = FilledRect(-13400, -12000, -12400, -11000, SolidFill(kRed), LineStyle(FK_COLOR, kBlue, 16));
  AppendToLayer(plain);
  Bytes owmf = ChunkBody(SaveWithMetafile(), "OWMF");
  ASSERT_FALSE(owmf.empty());
  EXPECT_TRUE(TagsOf(Trace(Records(owmf))).empty());
  Object gradient = FilledRect(-12000, -12000, -11000, -11000, GradientFill(kBlue, kRed));
  AppendToLayer(gradient);
  HDC mdc = CreateMetaFile(nullptr);
  const Coord area[4] = {-14000, -10000, -10000, -13000};
  RenderToDC(mdc, 1.0, 0, "METAFILE", area);
  HMETAFILE mf = CloseMetaFile(mdc);
  ASSERT_TRUE(mf);
  EXPECT_TRUE(TagsOf(Trace(Records(BlockBytes(GetMetaFileBits(mf))))).empty());
  DeleteMetaFile(mf);
}

// The metafile covers the objects grown by half their widest line, and the
// header's extent becomes that area.
TEST_F(FileRenditionsTest, MetafileAreaIsTheStrokedBounds) {
  Object wide = FilledRect(-13400, -12000, -12400, -11000, SolidFill(kRed), LineStyle(FK_COLOR, kBlue, 40));
  AppendToLayer(wide);
  Object thin = FilledRect(-12000, -12600, -11000, -11600, SolidFill(kGreen), LineStyle(FK_COLOR, kBlue, 1));
  AppendToLayer(thin);
  Bytes form = SaveWithMetafile();
  Bytes header = ChunkBody(form, "DRHD");
  ASSERT_EQ(header.size(), 256u);
  auto word = [&](int i) { return int16_t(Le16(&header[6 + 2 * i])); };
  // xmin, xmax, ymin, ymax.
  EXPECT_EQ(word(0), -13420);
  EXPECT_EQ(word(1), -11000);
  EXPECT_EQ(word(2), -12600);
  EXPECT_EQ(word(3), -10980);
  // The window origin is the area's left and top at a quarter.
  bool found = false;
  for (const MetaRecord& r : Records(ChunkBody(form, "OWMF"))) {
    if (r.function != META_SETWINDOWORG) continue;
    found = true;
    EXPECT_EQ(int16_t(Le16(&r.params[0])), -10980 / 4);  // y
    EXPECT_EQ(int16_t(Le16(&r.params[2])), -13420 / 4);  // x
  }
  EXPECT_TRUE(found);
  // Only the selection when the writer is asked for the selected objects.
  Bytes none = ChunkBody(SaveWithMetafile(0x04), "OWMF");
  ASSERT_FALSE(none.empty());
  int polygons = 0;
  for (const MetaRecord& r : Records(none)) polygons += r.function == META_POLYPOLYGON;
  EXPECT_EQ(polygons, 0);
}

// libwmf reads the object handler's metafile and draws its shapes.
TEST_F(FileRenditionsTest, MetafileIsReadByLibwmf) {
  if (std::system("command -v wmf2svg >/dev/null 2>&1") != 0) GTEST_SKIP() << "libwmf is not installed";
  Object plain = FilledRect(-13400, -12000, -12400, -11000, SolidFill(kRed), LineStyle(FK_COLOR, kBlue, 40));
  AppendToLayer(plain);
  Object gradient = FilledRect(-12000, -12000, -11000, -11000, GradientFill(kBlue, kRed));
  AppendToLayer(gradient);
  Bytes owmf = ChunkBody(SaveWithMetafile(), "OWMF");
  ASSERT_FALSE(owmf.empty());
  const std::string in = Scratch("owmf.wmf"), out = Scratch("owmf.svg");
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(owmf.data()), long(owmf.size()));
  std::remove(out.c_str());
  ASSERT_EQ(std::system(("wmf2svg -o " + out + " " + in + " 2>/dev/null").c_str()), 0);
  std::stringstream svg;
  svg << std::ifstream(out).rdbuf();
  EXPECT_NE(svg.str().find("<svg"), std::string::npos);
  EXPECT_NE(svg.str().find("polygon"), std::string::npos);
  // The red fill and the blue line (libwmf names the colours it knows).
  EXPECT_NE(svg.str().find("fill:red"), std::string::npos);
  EXPECT_NE(svg.str().find("fill:blue"), std::string::npos);
}

// A saved drawing's thumbnail is what the Open dialog reads back.
TEST_F(FileRenditionsTest, SavedThumbnailIsReadBack) {
  Object square = FilledRect(-12000, -8000, -10000, -6000, SolidFill(kRed));
  AppendToLayer(square);
  HGLOBAL made = MakeThumbnail();
  ASSERT_TRUE(made);
  Bytes expected = BlockBytes(made);
  GlobalFree(made);
  const std::string name = Scratch("THUMB.KWZ");
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.fileName = name.c_str();
  ASSERT_EQ(ListMgr(LM_SAVE, &rq), 0);
  HGLOBAL read = ReadThumbnail(name.c_str());
  ASSERT_TRUE(read);
  EXPECT_EQ(BlockBytes(read), expected);
  GlobalFree(read);
  // The thumbnail stands after the guides, before the first list.
  std::ifstream in(name, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> ids;
  for (size_t at = 12; at + 8 <= file.size() && ids.size() < 5;) {
    ids.emplace_back(file.begin() + long(at), file.begin() + long(at) + 4);
    uint32_t length = Le32(&file[at + 4]);
    at += 8 + length + (length & 1);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"DRHD", "GUDU", "GUDV", "TBNL", "LAYR"}));
}

// The test's brush maker notes, once, the live view records as the
// thumbnail's drawing sees them.
bool g_viewsNoted = false;
ViewSlot g_viewsWhileDrawing[kViewSlotCount];
HBRUSH NoteViewsOnFirstBrush(COLORREF colour) {
  if (!g_viewsNoted) {
    g_viewsNoted = true;
    std::memcpy(g_viewsWhileDrawing, ViewSlots, sizeof ViewSlots);
  }
  return CreateSolidBrush(colour);
}

TEST_F(FileRenditionsTest, TheThumbnailDrawsThroughItsOwnViewRecord) {
  Object square = FilledRect(-12000, -8000, -10000, -6000, SolidFill(kRed));
  AppendToLayer(square);
  ViewSlot before[kViewSlotCount];
  std::memcpy(before, ViewSlots, sizeof ViewSlots);
  g_viewsNoted = false;
  RenderServices.createPaletteBrush = NoteViewsOnFirstBrush;
  HGLOBAL dib = MakeThumbnail();
  ResetRenderHooks();
  ASSERT_TRUE(dib);
  GlobalFree(dib);
  ASSERT_TRUE(g_viewsNoted);
  EXPECT_EQ(std::memcmp(g_viewsWhileDrawing, before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(ViewSlots, before, sizeof before), 0);
}

// The thumbnail: 100 x 100 at the display's depth (a colour table up to
// 8 bits), white, with the drawing at 1/128 pixel per unit, an 11-inch
// square centred on the page; the view it was drawn through is put back.
TEST_F(FileRenditionsTest, StarRadialsInTheThumbnailLieWhereTheirObjectsAre) {
  // Two star radials far from where the live view looks: each takes the
  // thumbnail's own mapping.
  struct Star {
    Coord xmin, ymin;
    COLORREF outer, inner;
  } stars[] = {{-14000, -6000, RGB(255, 255, 0), RGB(0, 0, 255)}, {-9000, -12000, RGB(0, 255, 255), RGB(255, 0, 0)}};
  for (const Star& s : stars) {
    std::vector<uint16_t> fill = BlendedFill(FK_RADIAL, s.outer, s.inner);
    SetAtomByte(fill.data(), kRadShapeByte, RS_STAR5);
    Object o = FilledRect(s.xmin, s.ymin, Coord(s.xmin + 3000), Coord(s.ymin + 3000), fill);
    AppendToLayer(o);
  }
  HGLOBAL dib = MakeThumbnail();
  ASSERT_TRUE(dib);
  Bytes b = BlockBytes(dib);
  GlobalFree(dib);
  ASSERT_EQ(Le16(&b[14]), 24);
  const size_t stride = 300;
  auto at = [&](Coord x, Coord y) {
    const uint8_t* c = &b[40 + size_t(99 - (-1152 - y) / 128) * stride + size_t((x + 15264) / 128) * 3];
    return RGB(c[2], c[1], c[0]);
  };
  auto distance = [](COLORREF a, COLORREF b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return d;
  };
  // The middle takes the inner colour; a corner, between two arms of the
  // star, lies in the outer bands.
  for (const Star& s : stars) {
    const COLORREF middle = at(Coord(s.xmin + 1500), Coord(s.ymin + 1500));
    const COLORREF corner = at(Coord(s.xmin + 150), Coord(s.ymin + 150));
    EXPECT_LE(distance(middle, s.inner), 64) << std::hex << middle;
    EXPECT_LT(distance(corner, s.outer), distance(corner, s.inner)) << std::hex << corner;
  }
}

class ThumbnailDepthTest : public FileRenditionsTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    ResetPalette();
    GdiCreateScreen(640, 480, GetParam().first);
    ChooseOutputMode();
    FileRenditionsTest::SetUp();
  }
  void TearDown() override {
    FileRenditionsTest::TearDown();
    ResetPalette();
    GdiCreateScreen(640, 480, 24);
    CountDisplayColors(24, 1);
  }
};

TEST_P(ThumbnailDepthTest, ShowsTheDrawingAtTheDisplaysDepth) {
  const int depth = GetParam().second;
  Object square = FilledRect(-12000, -8000, -10000, -6000, SolidFill(kRed));
  AppendToLayer(square);
  const WordRect drawing = ViewSlots[0].drawing;
  HGLOBAL dib = MakeThumbnail();
  ASSERT_TRUE(dib);
  Bytes b = BlockBytes(dib);
  GlobalFree(dib);
  ASSERT_GE(b.size(), 40u);
  EXPECT_EQ(int32_t(Le32(&b[4])), 100);
  EXPECT_EQ(int32_t(Le32(&b[8])), 100);
  ASSERT_EQ(Le16(&b[14]), depth);
  const size_t colours = depth <= 8 ? size_t(1) << depth : 0, stride = ((100 * size_t(depth) + 31) / 32) * 4;
  ASSERT_EQ(b.size(), 40 + 4 * colours + stride * 100);
  // Pixel (x, y) from the top; rows bottom first.
  auto at = [&](int x, int y) {
    const uint8_t* row = &b[40 + 4 * colours + size_t(99 - y) * stride];
    const uint8_t* c = row + x * 3;
    if (depth <= 8) {
      int bit = x * depth;
      int index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
      c = &b[40 + 4 * size_t(index)];
    }
    return RGB(c[2], c[1], c[0]);
  };
  // The thumbnail's top-left is page point (-15264, -1152).
  auto px = [](int x) { return (x + 15264) / 128; };
  auto py = [](int y) { return (-1152 - y) / 128; };
  const COLORREF inside = depth > 1 ? kRed : kBlack;
  EXPECT_EQ(at(px(-11000), py(-7000)), inside);
  EXPECT_EQ(at(px(-12200), py(-7000)), kWhite);
  EXPECT_EQ(at(px(-11000), py(-8200)), kWhite);
  EXPECT_EQ(at(90, 90), kWhite);
  EXPECT_EQ(ViewSlots[0].viewKind, kViewOutline);
  EXPECT_EQ(ViewSlots[0].drawing.right, drawing.right);
  EXPECT_EQ(ViewSlots[0].drawing.bottom, drawing.bottom);
}

INSTANTIATE_TEST_SUITE_P(Displays, ThumbnailDepthTest,
                         ::testing::Values(std::pair{24, 24}, std::pair{8, 8}, std::pair{4, 4}, std::pair{1, 1}));

}  // namespace
