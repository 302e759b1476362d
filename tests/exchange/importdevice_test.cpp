// The import device, driven as a filter drives it: hand-built element
// streams written into the program's device entry, and the objects that
// reach the drawing (their point and curve atoms, fills, bitmaps), the
// current attributes the stream selects, the picture's place on the page,
// the escapes kept and the inquiries answered byte for byte.
#include "exchange/importdevice.h"

#include <gtest/gtest.h>

#include <cgipacket.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/coord.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "base/standins.h"
#include "base/viewtable.h"
#include "cgi/elements.h"
#include "cgi/instance.h"
#include "exchange/drawstate.h"
#include "exchange/importreceiver.h"
#include "exchange/importsink.h"
#include "exchange/programexports.h"
#include "model/bitmaps.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/textservices.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

using namespace cgi;

// ---- Streams ------------------------------------------------------------------------
std::vector<uint8_t> Bytes(uint16_t opcode, const std::vector<uint8_t>& payload) {
  // An element starts with two little-endian words, the opcode and the payload's length in bytes.
  // The length leaves out these four header bytes, so one payload word gives a length of 2 and a
  // packet of 6 bytes.
  std::vector<uint8_t> p = {uint8_t(opcode), uint8_t(opcode >> 8), uint8_t(payload.size()),
                            uint8_t(payload.size() >> 8)};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

// Low byte first, whatever the host's order. A negative word goes out in two's complement: -6 is
// 0xFFFA and becomes FA, FF.
std::vector<uint8_t> WordBytes(const std::vector<int16_t>& words) {
  std::vector<uint8_t> b;
  for (int16_t w : words) {
    b.push_back(uint8_t(w));
    b.push_back(uint8_t(uint16_t(w) >> 8));
  }
  return b;
}

// For elements whose payload is words alone. Without words it makes a bare header of 4 bytes, as
// begin metafile and end picture use.
std::vector<uint8_t> Packet(uint16_t opcode, const std::vector<int16_t>& words = {}) {
  return Bytes(opcode, WordBytes(words));
}

// Copies the double's eight bytes as the host holds them, without rounding or swapping. The tests
// compare replies with bytes made the same way.
void AppendReal(std::vector<uint8_t>& b, double v) {
  uint8_t r[8];
  std::memcpy(r, &v, 8);
  b.insert(b.end(), r, r + 8);
}

// A generalized drawing primitive: identifier, count, points, data length
// in bytes and the data words.
std::vector<uint8_t> Gdp(int16_t id, const std::vector<int16_t>& xy, const std::vector<int16_t>& data = {}) {
  // The count is in points and the data length in bytes, so the coordinates are halved and the
  // data words doubled. Four points with the one data word 3 give a count of 4, eight coordinates,
  // a length of 2 and the 3 itself: 12 words in all.
  std::vector<int16_t> w = {id, int16_t(xy.size() / 2)};
  w.insert(w.end(), xy.begin(), xy.end());
  w.push_back(int16_t(2 * data.size()));
  w.insert(w.end(), data.begin(), data.end());
  return Packet(OP_GDP, w);
}

// The word after the identifier is the number of data bytes. Tests that need a false count build
// the element by hand instead of calling this.
std::vector<uint8_t> Escape(int16_t id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> b = WordBytes({id, int16_t(data.size())});
  b.insert(b.end(), data.begin(), data.end());
  return Bytes(OP_ESCAPE, b);
}

// The answer is the number of bytes taken, header included, or a negative error code. Most tests
// ignore it and look at the drawing instead. The bytes are taken by value because the entry wants
// a pointer it may write through.
int16_t Write(std::vector<uint8_t> bytes) { return ImportDdEntry(DD_WRITE, bytes.data(), uint16_t(bytes.size())); }

// Fetches the reply left by the inquiry written before it. A negative or zero answer becomes an
// empty vector, so "no reply" can be compared like any other. A reply must fit the 256 bytes.
std::vector<uint8_t> Read() {
  uint8_t reply[256];
  int16_t n = ImportDdEntry(DD_READ, reply, sizeof reply);
  return std::vector<uint8_t>(reply, reply + std::max<int16_t>(n, 0));
}

// ---- Objects ------------------------------------------------------------------------
// The point atoms of an object: "M" closed start, "S" open start, "L"
// line-to, "C" curve-to.
std::string Kinds(const uint16_t* object) {
  // Walks the first subpath atom after the object's header, going from atom to atom by length in
  // words. Fill, line and other atoms add no letter, so the string shows the geometry alone. A
  // compound path stays in this one atom: each further contour shows as another M or S, as in
  // "MLLLMLLL".
  std::string s;
  const uint16_t* subpath = object + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end; a += AtomLength(a)) {
    switch (AtomTypeByte(a)) {
      case AT_MOVE_TO: s += 'M'; break;
      case AT_START_POINT: s += 'S'; break;
      case AT_LINE_TO: s += 'L'; break;
      case AT_CURVE_TO: s += 'C'; break;
    }
  }
  return s;
}

// The same walk, but for coordinates. Curve atoms are left out, so for a path with curves this
// list is shorter than the string from Kinds and the two must not be indexed together.
std::vector<std::pair<int16_t, int16_t>> Points(const uint16_t* object) {
  std::vector<std::pair<int16_t, int16_t>> out;
  const uint16_t* subpath = object + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end; a += AtomLength(a)) {
    uint8_t t = AtomTypeByte(a);
    if (t == AT_MOVE_TO || t == AT_START_POINT || t == AT_LINE_TO) out.push_back({AtomShort(a, kPointX), AtomShort(a, kPointY)});
  }
  return out;
}

// Points into the object itself, so the result holds as long as the object stays where it is. Null
// when the path carries no fill atom.
const uint16_t* FillAtom(const uint16_t* object) {
  const uint16_t* subpath = object + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end; a += AtomLength(a))
    if (AtomTypeByte(a) == AT_FILL) return a;
  return nullptr;
}

const uint16_t* BitmapAtom(const uint16_t* object) {
  const uint16_t* subpath = object + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end; a += AtomLength(a))
    if (AtomTypeByte(a) == AT_BITMAP) return a;
  return nullptr;
}

// The page of the tests: portrait, 612 by 792 points.
constexpr Coord kPageW = 9792, kPageH = 12672;
// With the VDC extent of the page's size, VDC x lands at x - 13824.
constexpr int16_t D(int v) { return int16_t(v - kPageBias); }

// Runs the installed device over a real drawing. A test opens the device, writes elements, and
// compares the objects that have appeared in the drawing. The device reads and writes program-wide
// settings, so SetUp saves them and TearDown puts them back, after first closing a device the test
// left open.
class ImportDeviceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    savedAttributes_ = CurrentAttributes;
    savedPrint_ = CurrentPrintSettings;
    savedRemove_ = FramePreferences.removeExcessPoints;
    savedTolerance_ = PickTolerance;
    savedRadius_ = RectangleCornerRadius;
    // With point removal on, the counts in the expected strings would depend on how close the
    // test's points lie to each other.
    FramePreferences.removeExcessPoints = 0;
    PickTolerance = 3;
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = kPageW;
    // The page is set before the device is installed and opened, because picture placement is
    // worked out from it. One point is 16 units: 612 × 16 = 9792 and 792 × 16 = 12672.
    print.pageHeight = kPageH;
    SetPrintSettings(print);
    ClearImportColorTable();
    ResetChartPictures();
    InstallImportDevice();
    MessageBoxJournalClear();
    ClearEntryCallJournal();
    // Paired with RestoreDrawingState in TearDown; the drawing state is saved once per test, not
    // once per opened device.
    SaveDrawingState();
  }
  void TearDown() override {
    // Many tests end with the device open, others have already closed it, so a close without a
    // device must be harmless. It comes before the checks below, which expect no device and no
    // half-built object to be left.
    ImportDdEntry(DD_CLOSE, nullptr, 0);
    SetImportChartTiling(false);
    SetImportInterchange(false, false);
    RestoreDrawingState();
    EXPECT_EQ(ImportDevice(), nullptr);
    EXPECT_EQ(OpenImportObject.buffer, nullptr);
    CurrentAttributes = savedAttributes_;
    SetPrintSettings(savedPrint_);
    FramePreferences.removeExcessPoints = savedRemove_;
    PickTolerance = savedTolerance_;
    SetRectangleCornerRadius(savedRadius_);
    EngineTest::TearDown();
  }

  // The open block, its driver string and the callback block are members of the fixture, so they
  // outlive the open call. A failed ASSERT in here leaves this helper alone; the test that called
  // it goes on. The small overflow size is there for the text test that needs a buffer too short.
  void Open(uint16_t packetSize = 8192, uint16_t overflowSize = 16384) {
    block_ = DeviceOpenBlock{};
    block_.packetSize = packetSize;
    block_.overflowSize = overflowSize;
    block_.driverSpec = spec_;
    block_.callback = &callback_;
    ASSERT_EQ(ImportDdEntry(DD_OPEN, &block_, sizeof block_), CGI_OK);
    ASSERT_EQ(Write(Packet(OP_BEGINMF)), 4);
  }
  // A picture whose VDC is the page in drawing units from its corner.
  void OpenPagePicture() {
    // The extent equals the page, so one VDC unit is one drawing unit and expected values can be
    // written with D. The extent goes before the viewport, whose element fits the picture to the
    // extent in force at that moment. The body must be begun before anything is drawn.
    Open();
    Write(Packet(OP_BEGINPIC));
    Write(Packet(OP_VDCEXTENT, {0, 0, kPageW, kPageH}));
    Write(Packet(OP_DEVICEVIEWPORT, {0, 0, 1, 1}));
    Write(Packet(OP_BEGINPICBODY));
  }
  static GdiDevice* Device() { return ImportDevice(); }
  // Reads the open device's frame, so it must not be called after a close, when there is no
  // device.
  static uint16_t Errors() { return ImportDevice()->frame.stackCount; }
  // The objects inserted since the drawing held `before` of them.
  static std::vector<uint16_t*> NewObjects(size_t before) {
    // Relies on new objects being listed after the older ones. The minimum keeps the start inside
    // the list should the drawing hold fewer objects than before.
    std::vector<uint16_t*> live = Live(1);
    return std::vector<uint16_t*>(live.begin() + std::min(before, live.size()), live.end());
  }
  static std::vector<std::string> ObjectKinds(size_t before) {
    std::vector<std::string> out;
    for (uint16_t* r : NewObjects(before)) out.push_back(Kinds(r));
    return out;
  }

  DeviceOpenBlock block_{};
  CgiCallbackBlock callback_{};
  char spec_[16] = "FILTER";
  AttributeState savedAttributes_{};
  PrintSettings savedPrint_{};
  int16_t savedRemove_ = 0, savedTolerance_ = 0;
  Coord savedRadius_ = 0;
};

// ---- Primitives ---------------------------------------------------------------------

TEST_F(ImportDeviceTest, PrimitivesBecomeObjects) {
  // Each row gives an element and the Kinds string of every object it should make; an empty list
  // means nothing is drawn. Repeated points fall away: the polyline's four points become three,
  // "SLL". Closed shapes repeat their start: three corners give "MLLL". A cubic takes one point
  // plus three per curve, so 7 points make two curves and 5 make one. A quadratic group becomes 16
  // lines, and 5 points are two groups sharing the middle one.
  const struct {
    const char* name;
    std::vector<uint8_t> element;
    std::vector<std::string> objects;
  } cases[] = {
      {"one-point polyline (repeats removed)", Packet(OP_POLYLINE, {10, 10, 10, 10}), {"S"}},
      {"polyline", Packet(OP_POLYLINE, {0, 0, 100, 0, 100, 0, 100, 50}), {"SLL"}},
      {"two-point polygon", Packet(OP_POLYGON, {0, 0, 100, 0}), {}},
      {"polygon", Packet(OP_POLYGON, {0, 0, 100, 0, 100, 50}), {"MLLL"}},
      {"zero-height rectangle", Packet(OP_RECT, {0, 40, 100, 40}), {"SL"}},
      {"rectangle", Packet(OP_RECT, {0, 0, 100, 50}), {"MLLLL"}},
      {"disjoint polyline of 5 points", Packet(OP_DISJLINE, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}), {}},
      {"disjoint polyline of 4 points", Packet(OP_DISJLINE, {0, 0, 10, 0, 20, 0, 30, 0}), {"SL", "SL"}},
      {"circle: four curves", Packet(OP_CIRCLE, {500, 500, 100}), {"MCCCC"}},
      {"cubic poly-Bezier keeps its curves", Gdp(GDP_POLYBEZIER, {0, 0, 10, 20, 30, 20, 40, 0, 50, 9, 60, 9, 70, 0}, {3}),
       {"SCC"}},
      {"cubic tail of fewer than 3 points left out", Gdp(GDP_POLYBEZIER, {0, 0, 10, 20, 30, 20, 40, 0, 50, 9}, {3}),
       {"SC"}},
      {"quadratic poly-Bezier: a polyline per group", Gdp(GDP_POLYBEZIER, {0, 0, 100, 200, 200, 0, 300, 200, 400, 0}, {2}),
       {"S" + std::string(16, 'L'), "S" + std::string(16, 'L')}},
      {"poly-Bezier of kind 0", Gdp(GDP_POLYBEZIER, {0, 0, 10, 20, 30, 20}, {0}), {}},
      {"poly-Bezier of kind 6", Gdp(GDP_POLYBEZIER, {0, 0, 10, 20, 30, 20}, {6}), {}},
      {"sharp poly-Bezier without its tension pair", Gdp(GDP_SHARPPOLYBEZIER, {0, 0, 10, 20, 30, 20, 40, 0}, {3}), {}},
      {"sharp poly-Bezier", Gdp(GDP_SHARPPOLYBEZIER, {0, 0, 10, 20, 30, 20, 40, 0}, {3, 0, 0, 0, 0}), {"SC"}},
      {"spline of 5 points: two pieces", Gdp(GDP_POLYSPLINE, {0, 0, 100, 100, 200, 0, 300, 100, 400, 0}), {"", ""}},
      {"spline of 2 points", Gdp(GDP_POLYSPLINE, {0, 0, 100, 100}), {}},
      {"rounded rectangle", Gdp(GDP_ROUNDRECT, {0, 0, 400, 200, 40, 40}), {"MCLCLCLCL"}},
      {"a GDP whose count runs past the element", Packet(OP_GDP, {GDP_POLYSPLINE, 50, 0, 0, 10, 10}), {}},
      {"polygon set: one compound path",
       Packet(OP_POLYGONSET, {0, 0, 1, 100, 0, 1, 100, 100, 3, 200, 200, 1, 300, 200, 1, 300, 300, 3}), {"MLLLMLLL"}},
      {"polygon set with a subpath of two points",
       Packet(OP_POLYGONSET, {0, 0, 1, 100, 0, 3, 200, 200, 1, 300, 200, 1, 300, 300, 3}), {"MLLL"}},
      {"polygon set of nothing but short subpaths", Packet(OP_POLYGONSET, {0, 0, 1, 100, 0, 3}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Objects of earlier rows stay in the drawing, so each row counts from what is there already.
    size_t before = Live(1).size();
    OpenPagePicture();
    Write(c.element);
    std::vector<std::string> kinds = ObjectKinds(before);
    // The number of lines in a spline piece is not fixed here, so the row's two empty strings are
    // placeholders. Two objects are required, and each must be open and start with a line.
    if (std::string(c.name).rfind("spline of 5", 0) == 0) {
      // Each piece is a polyline of its own.
      ASSERT_EQ(kinds.size(), 2u);
      for (const std::string& k : kinds) EXPECT_EQ(k.substr(0, 2), "SL");
    } else {
      EXPECT_EQ(kinds, c.objects);
    }
    // Ends the row's device, so that the next row's open starts with fresh attributes and a fresh
    // picture.
    ImportDdEntry(DD_CLOSE, nullptr, 0);
  }
}

TEST_F(ImportDeviceTest, PointsArePlacedOnThePage) {
  OpenPagePicture();
  Write(Packet(OP_POLYGON, {0, 0, 100, 0, 100, 50}));
  ASSERT_EQ(Live(1).size(), 1u);
  // D takes off the page offset: 100 becomes 100 - 13824 = -13724. The fourth point is the first
  // again, the closing side of the polygon.
  std::vector<std::pair<int16_t, int16_t>> want = {{D(0), D(0)}, {D(100), D(0)}, {D(100), D(50)}, {D(0), D(0)}};
  EXPECT_EQ(Points(Live(1)[0]), want);
  // Objects are tied to their picture by the group number current when they are made.
  EXPECT_EQ(AtomShort(Live(1)[0], kInstGroupId), ImportGroupId);
}

// Arcs and ellipses are flattened into polylines and polygons; a pie adds
// its centre; collinear points are themselves.
TEST_F(ImportDeviceTest, ArcsAndEllipsesAreFlattened) {
  // The exact number of points is left open and a lower bound given instead. The start letter
  // tells an open arc, S, from a closed ellipse, pie or chord, M.
  const struct {
    const char* name;
    std::vector<uint8_t> element;
    char start;
    size_t leastPoints;
  } cases[] = {
      {"ellipse", Packet(OP_ELLIPSE, {1000, 1000, 1400, 1000, 1000, 1200}), 'M', 20},
      {"three-point arc", Packet(OP_CIRCARC3PT, {0, 0, 500, 500, 1000, 0}), 'S', 10},
      {"three-point arc, pie", Packet(OP_CIRCARC3PTCLOSE, {0, 0, 500, 500, 1000, 0, 0}), 'M', 10},
      {"collinear three points", Packet(OP_CIRCARC3PT, {0, 0, 50, 0, 100, 0}), 'S', 3},
      {"centre arc", Packet(OP_CIRCARCCTR, {1000, 1000, 1, 0, 0, 1, 300}), 'S', 6},
      {"elliptical arc, chord", Packet(OP_ELLIPARCCLOSE, {1000, 1000, 1400, 1000, 1000, 1200, 1, 0, 0, 1, 1}), 'M', 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = Live(1).size();
    OpenPagePicture();
    Write(c.element);
    std::vector<uint16_t*> made = NewObjects(before);
    ASSERT_EQ(made.size(), 1u);
    std::string kinds = Kinds(made[0]);
    EXPECT_EQ(kinds[0], c.start);
    // No curve atom at all: these shapes arrive as straight lines, unlike the full circle, which
    // keeps four curves.
    EXPECT_EQ(kinds.find('C'), std::string::npos);
    EXPECT_GE(kinds.size(), c.leastPoints);
    ImportDdEntry(DD_CLOSE, nullptr, 0);
  }
  // The pie's ring passes through its centre.
  size_t before = Live(1).size();
  OpenPagePicture();
  Write(Packet(OP_CIRCARC3PTCLOSE, {0, 0, 500, 500, 1000, 0, 0}));
  std::vector<uint16_t*> made = NewObjects(before);
  ASSERT_EQ(made.size(), 1u);
  std::vector<std::pair<int16_t, int16_t>> p = Points(made[0]);
  // The circle through (0, 0), (500, 500) and (1000, 0) has its centre at (500, 0) and a radius of
  // 500. The point is looked for exactly, so the centre must come out without a rounding error.
  EXPECT_NE(std::find(p.begin(), p.end(), std::make_pair(D(500), D(0))), p.end());
}

// ---- Figures ------------------------------------------------------------------------

TEST_F(ImportDeviceTest, AFigureIsOneCompoundPathFilledAsBeforeItsBegin) {
  // The style and colour are chosen before the figure begins, and those are the ones the finished
  // object must carry.
  OpenPagePicture();
  Write(Packet(OP_FILLINTSTYLE, {1}));
  Write(Packet(OP_FILLCOLR, {0}));
  Write(Packet(OP_BEGINFIGURE));
  // A fill colour inside the figure changes nothing.
  Write(Packet(OP_FILLCOLR, {5}));
  Write(Packet(OP_POLYGON, {0, 0, 100, 0, 100, 100}));
  Write(Packet(OP_POLYGON, {200, 200, 300, 200, 300, 300}));
  // Shapes inside a figure are gathered and not inserted; the object appears at end figure.
  EXPECT_EQ(Live(1).size(), 0u);
  Write(Packet(OP_ENDFIGURE));
  ASSERT_EQ(Live(1).size(), 1u);
  // Each polygon is a closed contour with its closing side once.
  EXPECT_EQ(Kinds(Live(1)[0]), "MLLLMLLL");
  std::vector<std::pair<int16_t, int16_t>> second = {{D(200), D(200)}, {D(300), D(200)}, {D(300), D(300)}, {D(200), D(200)}};
  std::vector<std::pair<int16_t, int16_t>> points = Points(Live(1)[0]);
  // Drops the first contour's four points, three corners and the closing one, to leave the second
  // contour for the comparison.
  points.erase(points.begin(), points.begin() + 4);
  EXPECT_EQ(points, second);
  // The colour 5 written inside the figure did not reach the device's fill bundle either; it still
  // holds the 0 from before.
  EXPECT_EQ(Device()->attributes.fill.entries[0].color, 0);
  const uint16_t* fill = FillAtom(Live(1)[0]);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(AtomByte(fill, 0), FK_COLOR);
  // Entry 0 of the cleared colour table is black.
  DisplayColor shown = AtomDisplayColor(fill, kColorDisplayByte);
  EXPECT_EQ(shown.red + shown.green + shown.blue, 0);
  EXPECT_EQ(Device()->frame.state, kStateBody);
  // The flag must be back at 0, or the next shapes would go on being gathered instead of becoming
  // objects.
  EXPECT_EQ(ImportMergeFlag, 0);
}

TEST_F(ImportDeviceTest, FiguresCollectLinesCurvesAndEmptyFigures) {
  OpenPagePicture();
  // An empty figure still inserts its object.
  Write(Packet(OP_BEGINFIGURE));
  Write(Packet(OP_ENDFIGURE));
  ASSERT_EQ(Live(1).size(), 1u);
  EXPECT_EQ(Kinds(Live(1)[0]), "");
  // A quadratic poly-Bezier inside a figure: its groups continue one
  // contour of one object, closed at the end.
  Write(Packet(OP_BEGINFIGURE));
  // Outside a figure this element makes two objects, one per group. Here the second group must go
  // on from the first, which is why one S is expected below and not two.
  Write(Gdp(GDP_POLYBEZIER, {0, 0, 100, 200, 200, 0, 300, 200, 400, 0}, {2}));
  Write(Packet(OP_NEWREGION));
  Write(Packet(OP_RECT, {0, 0, 50, 50}));
  Write(Packet(OP_ENDFIGURE));
  ASSERT_EQ(Live(1).size(), 2u);
  // Index 1, because the empty figure above is object 0. The rectangle after the new region adds
  // the one M.
  std::string kinds = Kinds(Live(1)[1]);
  EXPECT_EQ(kinds[0], 'S');
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'S'), 1) << kinds;
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'M'), 1) << kinds;
  // Begin figure outside the body and end figure outside a figure are
  // ignored.
  Write(Packet(OP_ENDFIGURE));
  Write(Packet(OP_ENDPIC));
  Write(Packet(OP_BEGINFIGURE));
  // Begin figure after end picture must leave the state at ended and open nothing, so the number
  // of objects stays at two.
  EXPECT_EQ(Device()->frame.state, kStateEnded);
  EXPECT_EQ(Live(1).size(), 2u);
}

// A figure left open at end picture ends there: the next picture's shapes
// are objects of their own. One left open at close device ends too.
TEST_F(ImportDeviceTest, AFigureLeftOpenEndsWithItsPicture) {
  OpenPagePicture();
  Write(Packet(OP_BEGINFIGURE));
  Write(Packet(OP_POLYGON, {0, 0, 100, 0, 100, 100}));
  // No end figure is written: end picture has to insert the gathered polygon itself and clear the
  // merge flag. Were the flag left set, the polygon of the next picture would not become an object
  // of its own.
  Write(Packet(OP_ENDPIC));
  EXPECT_EQ(Live(1).size(), 1u);
  EXPECT_EQ(ImportMergeFlag, 0);
  Write(Packet(OP_BEGINPIC));
  Write(Packet(OP_BEGINPICBODY));
  Write(Packet(OP_POLYGON, {0, 0, 100, 0, 100, 100}));
  EXPECT_EQ(Live(1).size(), 2u);
  Write(Packet(OP_BEGINFIGURE));
  Write(Packet(OP_RECT, {0, 0, 10, 10}));
  // The second figure is open when the device closes. Its rectangle is the third object, and the
  // empty buffer shows that the half-built path was finished and not left behind.
  ImportDdEntry(DD_CLOSE, nullptr, 0);
  EXPECT_EQ(Live(1).size(), 3u);
  EXPECT_EQ(OpenImportObject.buffer, nullptr);
}

// ---- Text ---------------------------------------------------------------------------

// The text tests build text objects, so they need the font catalogue and
// the font engine's glyph cache.
class ImportTextTest : public ImportDeviceTest {
 protected:
  // Works on top of the base's SetUp. The glyph cache list is created before the engine is asked
  // to reset it, and the catalogue is built before fonts are looked up in it. The default font's
  // number is kept because tests compare with it whenever the device should fall back.
  void SetUp() override {
    ImportDeviceTest::SetUp();
    ListRequest rq{};
    rq.list = LIST_GLYPH_CACHE;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    savedFont_ = CurrentFont;
    FontCatalogEntry fallback{};
    SetDefaultCatalogFont(&fallback);
    defaultFontId_ = fallback.id;
    ASSERT_EQ(FindFontByName("Times New Roman", &times_), 0);
  }
  // The base's TearDown closes the device, so the catalogue is freed after it and is still there
  // while a pending text is being dealt with. The engine's cache and back ends go before that.
  void TearDown() override {
    CurrentFont = savedFont_;
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    ImportDeviceTest::TearDown();
    FreeFontCatalog();
  }

  // TEXT: point, final flag, count and the characters.
  static std::vector<uint8_t> Text(int16_t x, int16_t y, bool final, const std::string& s, int extraCount = 0) {
    // extraCount makes the count word promise more characters than follow, while the element's own
    // length stays true. With "AB" and 5000 the count says 5002.
    std::vector<uint8_t> b = WordBytes({x, y, int16_t(final), int16_t(s.size() + extraCount)});
    b.insert(b.end(), s.begin(), s.end());
    return Bytes(OP_TEXT, b);
  }
  static std::vector<uint8_t> AppendText(bool final, const std::string& s) {
    // Like TEXT but without a point: the piece goes on from the text that is pending.
    std::vector<uint8_t> b = WordBytes({int16_t(final), int16_t(s.size())});
    b.insert(b.end(), s.begin(), s.end());
    return Bytes(OP_APPENDTEXT, b);
  }
  static std::vector<uint8_t> FontList(const std::vector<std::string>& names) {
    std::vector<uint8_t> b;
    // Names follow one another without a separator; a length word before each tells where the next
    // begins.
    for (const std::string& n : names) {
      std::vector<uint8_t> w = WordBytes({int16_t(n.size())});
      b.insert(b.end(), w.begin(), w.end());
      b.insert(b.end(), n.begin(), n.end());
    }
    return Bytes(OP_FONTLIST, b);
  }
  static std::vector<uint8_t> Expansion(double factor) {
    std::vector<uint8_t> b;
    AppendReal(b, factor);
    return Bytes(OP_CHAREXPANFACTOR, b);
  }

  // The one text object made since the drawing held `before` objects.
  static const uint16_t* OnlyText(size_t before) {
    // Null if there is not exactly one new object or if it is no text object, so callers must
    // assert the result before reading from it.
    std::vector<uint16_t*> made = NewObjects(before);
    EXPECT_EQ(made.size(), 1u);
    if (made.size() != 1 || AtomTypeByte(made[0]) != AT_INSTTEXT) return nullptr;
    return made[0];
  }
  static const uint16_t* Line(const uint16_t* text) { return text + kInstHeaderWords; }
  // Finds the first atom of a type in the first text line. Size and FontId read the first run
  // through it without a null check, so they need a text that has a run.
  static const uint16_t* LineAtom(const uint16_t* text, uint8_t type) {
    const uint16_t* line = Line(text);
    const uint16_t* end = line + AtomLength(line);
    for (const uint16_t* a = line + kTextLineHeaderWords; a < end; a += AtomLength(a))
      if (AtomTypeByte(a) == type) return a;
    return nullptr;
  }
  // Joins the character atoms in order, keeping the low byte of each code, which is enough for the
  // plain letters used here.
  static std::string Characters(const uint16_t* text) {
    std::string out;
    const uint16_t* line = Line(text);
    const uint16_t* end = line + AtomLength(line);
    for (const uint16_t* a = line + kTextLineHeaderWords; a < end; a += AtomLength(a))
      if (AtomTypeByte(a) == AT_TEXT_CHAR) out += char(AtomWord(a, kCharCode));
    return out;
  }
  static int16_t Size(const uint16_t* text) { return AtomShort(LineAtom(text, AT_TEXT_RUN), kRunSize); }
  static uint32_t FontId(const uint16_t* text) { return AtomLong(LineAtom(text, AT_TEXT_RUN), kRunFontId); }
  static int16_t Angle(const uint16_t* text) { return AtomShort(Line(text), kLineSetting); }
  static std::pair<int16_t, int16_t> Origin(const uint16_t* text) {
    return {AtomShort(Line(text), kLineRefX), AtomShort(Line(text), kLineRefY)};
  }

  FontCatalogEntry savedFont_{};
  FontCatalogEntry times_{};
  uint32_t defaultFontId_ = 0;
};

// Pieces of one string become one text object at the first piece's point,
// with the first piece's size, font and colour; a new TEXT drops what was
// pending.
TEST_F(ImportTextTest, PiecesBecomeOneTextWithTheFirstPiecesAttributes) {
  OpenPagePicture();
  Write(FontList({"[Times New Roman]", "[Arial]"}));
  // After the start index the bytes are FF 00 00 and 00 00 FF, the triples of entries 1 and 2:
  // words go out low byte first, so 0x00FF puts the FF in front.
  Write(Packet(OP_COLRTABLE, {1, 0x00FF, 0, int16_t(0xFF00)}));  // 1 red, 2 blue
  Write(Packet(OP_TEXTCOLR, {1}));
  Write(Packet(OP_TEXTFONTIND, {1}));
  Write(Packet(OP_CHARHT, {100}));
  size_t before = Live(1).size();
  EXPECT_GE(Write(Text(100, 200, false, "AB")), 0);
  // The final flag was 0, so the device holds the text back. The drawing stays as it was until the
  // last piece comes.
  EXPECT_EQ(Device()->frame.state, kStateTextPending);
  EXPECT_EQ(NewObjects(before).size(), 0u);
  // All three attributes change between the pieces. If the second piece's values were used, the
  // font would be Arial, the colour blue and the size 300 × 1.6 = 480, not 160.
  Write(Packet(OP_TEXTCOLR, {2}));
  Write(Packet(OP_TEXTFONTIND, {2}));
  Write(Packet(OP_CHARHT, {300}));
  EXPECT_GE(Write(AppendText(true, "CD")), 0);
  EXPECT_EQ(Device()->frame.state, kStateBody);
  EXPECT_EQ(Errors(), 0);
  const uint16_t* text = OnlyText(before);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Characters(text), "ABCD");
  EXPECT_EQ(Origin(text), std::make_pair(D(100), D(200)));
  EXPECT_EQ(Size(text), 160);
  EXPECT_EQ(FontId(text), times_.id);
  EXPECT_EQ(Angle(text), 0);
  const uint16_t* fill = LineAtom(text, AT_FILL);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(AtomByte(fill, 0), FK_COLOR);
  DisplayColor shown = AtomDisplayColor(fill, kColorDisplayByte);
  // Bounds, not exact values: the shown colour is worked out again from the stored colour value
  // and may differ by a little.
  EXPECT_GT(shown.red, 250) << "red, as the colour value gives it back";
  EXPECT_LT(shown.blue, 5);
  EXPECT_EQ(AtomByte(LineAtom(text, AT_LINE_STYLE), 0), FK_NONE) << "no outline";

  before = Live(1).size();
  // Left pending on purpose. The next TEXT must throw it away, neither joining it nor making an
  // object of it.
  Write(Text(0, 0, false, "dropped"));
  Write(Text(500, 600, true, "kept"));
  text = OnlyText(before);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Characters(text), "kept");
  EXPECT_EQ(Origin(text), std::make_pair(D(500), D(600)));

  // End picture forgets a text still waiting for its last piece: a piece
  // appended later starts a text of its own.
  before = Live(1).size();
  Write(Text(0, 0, false, "never"));
  Write(Packet(OP_ENDPIC));
  EXPECT_EQ(NewObjects(before).size(), 0u);
  Write(Packet(OP_BEGINPIC));
  Write(Packet(OP_BEGINPICBODY));
  // A piece with no text pending. If end picture had kept the old one, the result would read
  // "neverlate".
  Write(AppendText(true, "late"));
  text = OnlyText(before);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Characters(text), "late");
}

// The base vector gives the angle in tenths of a degree.
TEST_F(ImportTextTest, TheBaseVectorGivesTheAngle) {
  // The four words are the up vector and then the base vector, and the angle comes from the base:
  // (0, 1) points straight up and gives 900, (1, 1) gives 450, (0, -1) gives 2700. All rows share
  // one picture, each orientation replacing the one before.
  const struct {
    int16_t orientation[4];
    int16_t angle;
  } cases[] = {
      {{0, 1, 1, 0}, 0}, {{-1, 0, 0, 1}, 900}, {{0, -1, -1, 0}, 1800}, {{1, 0, 0, -1}, 2700}, {{-1, 1, 1, 1}, 450},
  };
  OpenPagePicture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const int16_t* o = c.orientation;
    Write(Packet(OP_CHARORI, {o[0], o[1], o[2], o[3]}));
    size_t before = Live(1).size();
    Write(Text(1000, 1000, true, "Turn"));
    const uint16_t* text = OnlyText(before);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Angle(text), c.angle);
  }
}

// The size is 1.6 times the character height in drawing units, times the
// expansion factor; a restricted text's box neither cuts nor scales it;
// the horizontal alignment is kept and a continuous vertical alignment
// moves the point.
TEST_F(ImportTextTest, SizeAlignmentAndRestrictedText) {
  // The extent is twice the page both ways, so one VDC unit is half a drawing unit. A height of
  // 100 is then 50 units, and 50 × 1.6 = 80.
  Open();
  Write(Packet(OP_BEGINPIC));
  Write(Packet(OP_VDCEXTENT, {0, 0, 2 * kPageW, 2 * kPageH}));  // y scale 0.5
  Write(Packet(OP_DEVICEVIEWPORT, {0, 0, 1, 1}));
  Write(Packet(OP_BEGINPICBODY));
  Write(Packet(OP_CHARHT, {100}));
  size_t before = Live(1).size();
  Write(Text(0, 0, true, "Size"));
  const uint16_t* text = OnlyText(before);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Size(text), 80);
  EXPECT_EQ(FontId(text), defaultFontId_) << "no font list: the default font";

  Write(Expansion(2.0));
  before = Live(1).size();
  // The words are the box's width and height, the point, the final flag and the count. A box of 10
  // by 10 is far too small for the word, yet all six letters must arrive, and the size is 80 × 2 =
  // 160 from the expansion factor alone.
  std::vector<uint8_t> restricted = WordBytes({10, 10, 0, 0, 1, 6});
  for (char ch : std::string("Narrow")) restricted.push_back(uint8_t(ch));
  Write(Bytes(OP_RESTRTEXT, restricted));
  text = OnlyText(before);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Characters(text), "Narrow");
  EXPECT_EQ(Size(text), 160);

  const struct {
    int16_t horizontal, vertical;
    double continuous;
    uint8_t alignment;
    int16_t y;
  } cases[] = {
      {1, 0, 0, 0, D(0)}, {2, 0, 0, 1, D(0)}, {3, 4, 0, 2, D(0)}, {0, 6, 0.5, 0, D(40)}, {4, 6, -1.0, 0, D(80)},
  };
  // Horizontal values 1, 2 and 3 are stored as 0, 1 and 2; normal, 0, and continuous, 4, both end
  // as 0. A vertical value of 6 moves the point by the continuous amount: 0.5 gives 40 and -1.0
  // gives 80. Vertical 4 leaves it where it was.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.horizontal * 10 + c.vertical);
    std::vector<uint8_t> align = WordBytes({c.horizontal, c.vertical});
    AppendReal(align, 0);
    // The first real is the horizontal amount, kept at 0, and the second is the vertical one that
    // the table varies.
    AppendReal(align, c.continuous);
    Write(Bytes(OP_TEXTALIGN, align));
    before = Live(1).size();
    Write(Text(0, 0, true, "Align"));
    text = OnlyText(before);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(AtomByte(LineAtom(text, AT_TEXT_RUN), kRunAlignmentByte), c.alignment);
    EXPECT_EQ(Origin(text).second, c.y);
  }
}

// The font list names the faces by index; a face the catalogue lacks, an
// index past the list and a text with no list take the default font.
TEST_F(ImportTextTest, TheFontListChoosesTheFont) {
  OpenPagePicture();
  // 317 characters, far more than a font description holds. The list must still count three fonts,
  // with the long name cut to at most 63 characters.
  std::string longName = "[Times New Roman]" + std::string(300, 'x');
  Write(FontList({"[Times New Roman]", "[No Such Face]", longName}));
  EXPECT_EQ(Device()->fonts.deviceCount, 3);
  EXPECT_LE(std::strlen(Device()->fonts.device[2]->description), 63u);
  const struct {
    int16_t index;
    bool times;
  } cases[] = {{1, true}, {2, false}, {4, false}, {32, false}};
  // Indices count from 1. Index 2 names a face that is not in the catalogue, while 4 and 32 lie
  // past the three names, so all of these end at the default font.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Write(Packet(OP_TEXTFONTIND, {c.index}));
    size_t before = Live(1).size();
    Write(Text(0, 0, true, "Face"));
    const uint16_t* text = OnlyText(before);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(FontId(text), c.times ? times_.id : defaultFontId_);
  }
}

// A count past the element reads only what the element holds; a piece that
// does not fit the overflow buffer is dropped and what came before it is
// made.
TEST_F(ImportTextTest, CountsAndPiecesTooLongAreCut) {
  // An ordinary packet size, but an overflow buffer of 400 bytes, small enough for one piece to
  // exceed it.
  Open(8192, 400);
  Write(Packet(OP_BEGINPIC));
  Write(Packet(OP_VDCEXTENT, {0, 0, kPageW, kPageH}));
  Write(Packet(OP_DEVICEVIEWPORT, {0, 0, 1, 1}));
  Write(Packet(OP_BEGINPICBODY));
  size_t before = Live(1).size();
  // The count claims 5002 characters where two follow; the element's length is what limits the
  // reading.
  Write(Text(0, 0, true, "AB", 5000));
  const uint16_t* text = OnlyText(before);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Characters(text), "AB");

  before = Live(1).size();
  Write(Text(0, 0, false, "first"));
  // This piece does not fit beside "first". The text gathered so far is made at once, although
  // neither piece had its final flag set.
  Write(AppendText(false, std::string(400, 'z')));
  text = OnlyText(before);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Characters(text), "first");

  before = Live(1).size();
  // Too long on its own and with nothing before it, so no text is left to make. The empty one
  // after it adds nothing either.
  Write(Text(0, 0, true, std::string(400, 'z')));
  Write(Text(0, 0, true, ""));
  EXPECT_EQ(NewObjects(before).size(), 0u) << "nothing stored, nothing made";
}

// A filter's text through the graphics interface library: its font list,
// font index, height and a text in two pieces arrive as one text object.
TEST_F(ImportTextTest, AFiltersTextThroughTheLibrary) {
  HINSTANCE lib = LoadLibrary(KWZ_CGI_LIBRARY);
  ASSERT_GT(lib.value, 32);
  // Fetches the functions by their exported names, as a filter would. Taking each type from the
  // header's own declaration keeps the call's signature in step with it. All pointers are tested
  // together before the first call.
  auto get = [&](const char* name) { return GetProcAddress(lib, name); };
  auto open = reinterpret_cast<decltype(&_C_OPENCGI)>(get("_C_OPENCGI"));
  auto init = reinterpret_cast<decltype(&_C_INIT)>(get("_C_INIT"));
  auto beginPicture = reinterpret_cast<decltype(&_C_BEGINPIC)>(get("_C_BEGINPIC"));
  auto beginBody = reinterpret_cast<decltype(&_C_BEGINPICBODY)>(get("_C_BEGINPICBODY"));
  auto fontList = reinterpret_cast<decltype(&_CSETFONTLIST)>(get("_CSETFONTLIST"));
  auto fontIndex = reinterpret_cast<decltype(&_CSETTEXTFONTIND)>(get("_CSETTEXTFONTIND"));
  auto height = reinterpret_cast<decltype(&_CSETCHARHT)>(get("_CSETCHARHT"));
  auto text = reinterpret_cast<decltype(&_CTEXT)>(get("_CTEXT"));
  auto append = reinterpret_cast<decltype(&_CAPPENDTEXT)>(get("_CAPPENDTEXT"));
  auto term = reinterpret_cast<decltype(&_C_TERM)>(get("_C_TERM"));
  auto close = reinterpret_cast<decltype(&_C_CLOSECGI)>(get("_C_CLOSECGI"));
  ASSERT_TRUE(open && init && beginPicture && beginBody && fontList && fontIndex && height && text && append &&
              term && close);
  // The callback block is what ties the library to the program: its entry, fetched from the
  // program's module by ordinal, receives the packets the library writes. Without it, init would
  // have no program device to open.
  CgiCallbackBlock callback{};
  callback.entry =
      reinterpret_cast<DdEntryProc>(GetProcAddress(RegisterProgramModule(), MAKEINTRESOURCE(kDdEntryOrdinal)));
  ASSERT_NE(callback.entry, nullptr);

  HGLOBAL h = open();
  ASSERT_EQ(init(h, "", "FILTER.1", 0, 0, &callback), CGI_OK);
  beginPicture(h, "words");
  beginBody(h);
  const char* const faces[] = {"[Arial]", "[Times New Roman]"};
  fontList(h, 2, faces);
  // Index 2 is the second face, since the list counts from 1; the text must therefore come out in
  // Times New Roman and not Arial.
  fontIndex(h, 2);
  height(h, IntCell(1000));
  const VdcPoint at = IntPoint(0, 0);
  size_t before = Live(1).size();
  // The flag is 0 for the first piece and 1 for the second, so the object is made by the append
  // call.
  text(h, &at, 0, "Fil");
  append(h, 1, "ter");
  EXPECT_EQ(Errors(), 0);
  const uint16_t* made = OnlyText(before);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Characters(made), "Filter");
  EXPECT_EQ(FontId(made), times_.id);
  // The default picture maps VDC 0 to 32767 onto the page's width.
  EXPECT_NEAR(Size(made), 1000 * 1.6 * kPageW / 32767, 2);
  // The picture is a square as wide as the page, so it starts (12672 - 9792) / 2 = 1440 above the
  // page corner.
  int16_t bottom = int16_t(kPageCorner + (kPageH - kPageW) / 2);
  EXPECT_EQ(Origin(made), std::make_pair(kPageCorner, bottom));
  EXPECT_EQ(term(h), CGI_OK);
  close(h);
  FreeLibrary(lib);
}

// ---- Cell arrays ----------------------------------------------------------------------

// 8-bit cells, 4 columns (one 4-byte row), rows of cells valued by row.
std::vector<uint8_t> Band(int16_t px, int16_t py, int16_t qx, int16_t qy, int16_t rows, uint8_t firstValue,
                          int16_t precision = 8, int16_t columns = 4) {
  // The words are the corners P, Q and R, then columns, rows, precision and a zero. R takes its x
  // from P and its y from Q. Four bytes per row are written whatever precision or columns say, so
  // a test can give a header that does not agree with the cells.
  std::vector<uint8_t> b = WordBytes({px, py, qx, qy, px, qy, columns, rows, precision, 0});
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 4; ++c) b.push_back(uint8_t(firstValue + r));
  return Bytes(OP_CELLARRAY, b);
}

// Returns the first byte of each row, which is enough because Band fills a row with one value. It
// reads four rows of four bytes, so it fits 4 by 4 bitmaps of 8 bits and no others. A DIB is
// stored bottom up: the first value is the lowest row.
std::vector<uint8_t> DibRows(const uint16_t* object) {
  const uint16_t* bitmap = BitmapAtom(object);
  if (!bitmap) return {};
  BitmapEntry* e = GetBitmapEntry(AtomWord(bitmap, kBitmapRef));
  if (!e) return {};
  const uint8_t* bits = static_cast<const uint8_t*>(GlobalLock(e->bits));
  std::vector<uint8_t> rows;
  for (int r = 0; r < 4; ++r) rows.push_back(bits[4 * r]);
  GlobalUnlock(e->bits);
  return rows;
}

TEST_F(ImportDeviceTest, CellArrayBandsFillOneBitmap) {
  // In the first row the upper band holds 10 and 11 from the top and the lower one 20 and 21; read
  // from the bottom that is 21, 20, 11, 10. The order of arrival must not matter, since the
  // corners tell where a band belongs. A third row, 22, falls outside and is cut, and a dropped
  // band leaves its rows at 0.
  const struct {
    const char* name;
    std::vector<std::vector<uint8_t>> bands;
    std::vector<uint8_t> dibRows;  // bottom up
  } cases[] = {
      // First rows on top (P above Q): the upper band arrives first and the
      // DIB fills from the top.
      {"upper band first", {Band(0, 400, 400, 200, 2, 10), Band(0, 200, 400, 0, 2, 20)}, {21, 20, 11, 10}},
      {"lower band first", {Band(0, 200, 400, 0, 2, 20), Band(0, 400, 400, 200, 2, 10)}, {21, 20, 11, 10}},
      {"rows from the bottom (P below Q)", {Band(0, 0, 400, 200, 2, 30), Band(0, 200, 400, 400, 2, 40)}, {30, 31, 40, 41}},
      {"a band beyond the bitmap's rows is cut", {Band(0, 400, 400, 200, 2, 10), Band(0, 200, 400, 0, 3, 20)},
       {21, 20, 11, 10}},
      {"a band of another precision is dropped", {Band(0, 400, 400, 200, 2, 10), Band(0, 200, 400, 0, 2, 20, 4)},
       {0, 0, 11, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = Live(1).size();
    OpenPagePicture();
    Write(Packet(OP_COLRTABLE, {0, 0x00FF, 0}));
    // Announces the whole bitmap, 4 by 4 cells of 8 bits in a box 400 high. The bands then each
    // cover half of that height.
    Write(Gdp(GDP_BEGINCELLARRAY, {0, 400, 400, 0, 0, 0}, {4, 4, 8, 0, 0, 0, 0}));
    for (const auto& b : c.bands) Write(b);
    // The bitmap object is inserted here, not with its last band, so a missing band does not hold
    // it back.
    Write(Gdp(GDP_ENDCELLARRAY, {}));
    std::vector<uint16_t*> made = NewObjects(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(DibRows(made[0]), c.dibRows);
    ImportDdEntry(DD_CLOSE, nullptr, 0);
  }
}

TEST_F(ImportDeviceTest, CellArraysArePlacedByTheirBoxAndEndOnce) {
  OpenPagePicture();
  Write(Packet(OP_COLRTABLE, {1, 0x2211, 0x0033}));  // entry 1: 0x11, 0x22, 0x33
  Write(Gdp(GDP_BEGINCELLARRAY, {0, 400, 400, 0, 0, 0}, {4, 4, -8, 0, 0, 0, 0}));
  Write(Band(0, 400, 400, 0, 4, 1));
  // The whole element is taken: 4 bytes of header and three words for the identifier, the count
  // and the data length.
  EXPECT_EQ(Write(Gdp(GDP_ENDCELLARRAY, {})), 4 + 6);
  ASSERT_EQ(Live(1).size(), 1u);
  // The band's rows hold 1 to 4 from the top, and the DIB keeps the lowest row first.
  EXPECT_EQ(DibRows(Live(1)[0]), (std::vector<uint8_t>{4, 3, 2, 1}));
  const uint16_t* bitmap = BitmapAtom(Live(1)[0]);
  ASSERT_NE(bitmap, nullptr);
  // Left, right, bottom, top of the box.
  EXPECT_EQ(AtomShort(bitmap, kBitmapPlacement), D(0));
  // The values lie three words apart. The one at offset 6 is 400 as it stands, without the page
  // offset that D takes off the first two.
  EXPECT_EQ(AtomShort(bitmap, kBitmapPlacement + 3), D(400));
  EXPECT_EQ(AtomShort(bitmap, kBitmapPlacement + 6), 400);
  BitmapEntry* e = GetBitmapEntry(AtomWord(bitmap, kBitmapRef));
  ASSERT_NE(e, nullptr);
  const uint8_t* header = static_cast<const uint8_t*>(GlobalLock(e->header));
  // The offsets are those of a BITMAPINFOHEADER, 40 bytes long. The colours follow it, four bytes
  // each in the order blue, green, red and a zero, so entry 1 starts at byte 44.
  EXPECT_EQ(header[14], 8);             // bits per pixel
  EXPECT_EQ(header[32] | header[33] << 8, 256);  // colours used
  const uint8_t want[4] = {0x33, 0x22, 0x11, 0};  // entry 1 as blue, green, red
  EXPECT_EQ(std::memcmp(header + 40 + 4, want, 4), 0);
  GlobalUnlock(e->header);
  // A second end without a begin inserts nothing and answers 300.
  EXPECT_EQ(Write(Gdp(GDP_ENDCELLARRAY, {})), -CGI_ERR_MEMORY);
  EXPECT_EQ(Live(1).size(), 1u);
  // A cell array element on its own is a bitmap of one band; cells behind
  // an address are not taken.
  Write(Band(0, 400, 400, 0, 4, 5));
  EXPECT_EQ(Live(1).size(), 2u);
  EXPECT_EQ(Write(Band(0, 400, 400, 0, 4, 5, -8)), -CGI_ERR_MEMORY);
  EXPECT_EQ(Live(1).size(), 2u);
  // A begun bitmap that never ends is freed at close.
  Write(Gdp(GDP_BEGINCELLARRAY, {0, 400, 400, 0, 0, 0}, {4, 4, 8, 0, 0, 0, 0}));
}

// ---- Chart tiling ---------------------------------------------------------------------

TEST_F(ImportDeviceTest, ChartPicturesAreTiledFourByFive) {
  // Set before the device is opened, so that the first picture is tiled already; the fixture's
  // TearDown turns it off again.
  SetImportChartTiling(true);
  Open();
  int16_t firstGroup = ImportGroupId;
  // The pictures are empty: beginning one is enough to move on to the next tile and take a new
  // group number.
  for (int i = 0; i < 21; ++i) {
    Write(Packet(OP_BEGINPIC));
    Write(Packet(OP_BEGINPICBODY));
    Write(Packet(OP_ENDPIC));
  }
  ChartTile tile = CurrentChartTile();
  // Pictures count from 0, so the 21st is number 20. Twenty fill the first page's four by five
  // tiles; this one opens the next page to the right, at x = 4 × 2448 + 36 = 9828. Its y is the
  // same sum, the top row of five.
  EXPECT_EQ(tile.picture, 20);
  EXPECT_EQ(tile.x, 9828);
  EXPECT_EQ(tile.y, 9828);
  EXPECT_EQ(ImportGroupId, firstGroup + 21);
  // The 21st picture's points are offset by its cell.
  Write(Packet(OP_BEGINPIC));  // the 22nd: column 5, row 0
  Write(Packet(OP_VDCEXTENT, {0, 0, 2304, 2304}));
  Write(Packet(OP_DEVICEVIEWPORT, {0, 0, 1, 1}));
  Write(Packet(OP_BEGINPICBODY));
  Write(Packet(OP_POLYLINE, {0, 0, 100, 0}));
  ASSERT_EQ(Live(1).size(), 1u);
  // One tile further right than the picture before: 5 × 2448 + 36 = 12276 from the page corner,
  // with the height unchanged.
  EXPECT_EQ(Points(Live(1)[0])[0], std::make_pair(int16_t(kPageCorner + 5 * 2448 + 36), int16_t(kPageCorner + 9828)));
  EXPECT_EQ(AtomShort(Live(1)[0], kInstGroupId), ImportGroupId);
}

// ---- Attributes -----------------------------------------------------------------------

TEST_F(ImportDeviceTest, FillsTheStreamSelects) {
  const struct {
    const char* name;
    std::vector<std::vector<uint8_t>> attributes;
    int fillKind;
    int16_t angle;
  } cases[] = {
      {"solid", {Packet(OP_FILLINTSTYLE, {1})}, FK_COLOR, 0},
      {"pattern as plain colour", {Packet(OP_FILLINTSTYLE, {2})}, FK_COLOR, 0},
      {"hatch as plain colour", {Packet(OP_FILLINTSTYLE, {3})}, FK_COLOR, 0},
      {"hollow", {Packet(OP_FILLINTSTYLE, {0})}, FK_NONE, 0},
      {"empty", {Packet(OP_FILLINTSTYLE, {4})}, FK_NONE, 0},
      {"interpolated up", {Packet(OP_FILLINTSTYLE, {6}), Packet(OP_INTERPINTDEF, {0, 0, 0, 100, 1, 2, 0})},
       FK_GRADIENT, 900},
      {"interpolated left", {Packet(OP_FILLINTSTYLE, {6}), Packet(OP_INTERPINTDEF, {0, 0, -100, 0, 1, 2, 0})},
       FK_GRADIENT, 1800},
      {"interpolated, equal points", {Packet(OP_FILLINTSTYLE, {6}), Packet(OP_INTERPINTDEF, {5, 5, 5, 5, 1, 2, 0})},
       FK_GRADIENT, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = Live(1).size();
    OpenPagePicture();
    Write(Packet(OP_COLRTABLE, {1, 0x00FF, 0, int16_t(0xFF00)}));  // 1 red, 2 blue
    Write(Packet(OP_FILLCOLR, {1}));
    // The attributes go before the polygon, because a shape takes the bundles as they stand when
    // it arrives.
    for (const auto& a : c.attributes) Write(a);
    Write(Packet(OP_POLYGON, {0, 0, 100, 0, 100, 100}));
    ASSERT_EQ(NewObjects(before).size(), 1u);
    // Drawing leaves its choice in the program's current attributes, so these show the fill
    // without taking the object apart.
    EXPECT_EQ(CurrentAttributes.fillKind, c.fillKind);
    if (c.fillKind == FK_COLOR) {
      DisplayColor shown = AtomDisplayColor(CurrentAttributes.startColour, kColorDisplayByte);
      EXPECT_EQ(shown.red, 255);
      EXPECT_EQ(shown.blue, 0);
    }
    if (c.fillKind == FK_GRADIENT) {
      // The angle, in tenths of a degree, points from the first reference point to the second: (0,
      // 0) to (0, 100) is 900 and to (-100, 0) is 1800. Two equal points have no direction and
      // give 0.
      EXPECT_EQ(AtomShort(CurrentAttributes.gradient, kGradAngle), c.angle);
      EXPECT_EQ(AtomWord(CurrentAttributes.gradient, kGradColorCount), 2);
      EXPECT_EQ(AtomWord(CurrentAttributes.gradient, kGradSteps), 0);
      EXPECT_EQ(AtomWord(CurrentAttributes.gradient, kGradStartBlend), 1);
      EXPECT_EQ(AtomWord(CurrentAttributes.gradient, kGradEndBlend), 10);
      EXPECT_EQ(AtomDisplayColor(CurrentAttributes.startColour, kColorDisplayByte).red, 255);
      EXPECT_EQ(AtomDisplayColor(CurrentAttributes.endColour, kColorDisplayByte).blue, 255);
    }
    if (c.fillKind == FK_NONE) {
      // With no fill, the start colour atom is marked empty by its first byte, so no colour of an
      // earlier shape stays behind.
      EXPECT_EQ(AtomByte(CurrentAttributes.startColour, 0), 0);
    }
    ImportDdEntry(DD_CLOSE, nullptr, 0);
  }
}

TEST_F(ImportDeviceTest, GreyGeneratesHalfItsGreyAsBlack) {
  OpenPagePicture();
  // Entry 3 is the grey 128, 128, 128. That is about half of 255, and each of the four inks is
  // expected at 50.
  Write(Packet(OP_COLRTABLE, {3, int16_t(0x8080), int16_t(0x0080)}));
  Write(Packet(OP_FILLINTSTYLE, {1}));
  Write(Packet(OP_FILLCOLR, {3}));
  Write(Packet(OP_POLYGON, {0, 0, 100, 0, 100, 100}));
  ColorValue v = AtomColorValue(CurrentAttributes.startColour, kColorValueByte);
  EXPECT_EQ(v.cyan, 50);
  EXPECT_EQ(v.magenta, 50);
  EXPECT_EQ(v.yellow, 50);
  EXPECT_EQ(v.black, 50);
}

TEST_F(ImportDeviceTest, LinesAndEdgesTakeTheirBundles) {
  OpenPagePicture();
  Write(Packet(OP_COLRTABLE, {4, 0x0A14, 0x001E}));  // entry 4: 20, 10, 30
  Write(Packet(OP_LINETYPE, {2}));
  Write(Packet(OP_LINEWIDTH, {12}));
  // 260 modulo 256 is 4, so the line takes the colour of the entry set above, 20, 10, 30.
  Write(Packet(OP_LINECOLR, {260}));  // modulo 256
  Write(Escape(-17, WordBytes({1})));  // round caps
  Write(Escape(-18, WordBytes({2})));
  Write(Packet(OP_POLYLINE, {0, 0, 100, 0}));
  // A reference to the program's global, not a copy, so the checks further down see what the later
  // shapes set.
  const AttributeState& a = CurrentAttributes;
  EXPECT_EQ(a.lineKind, 10);
  EXPECT_EQ(a.lineWidth, 12);
  EXPECT_EQ(a.dash[0], 16);
  EXPECT_EQ(a.cap, 1);
  EXPECT_EQ(a.join, 2);
  DisplayColor shown = AtomDisplayColor(a.lineColour, kColorDisplayByte);
  EXPECT_EQ(shown.red, 20);
  EXPECT_EQ(shown.green, 10);
  EXPECT_EQ(shown.blue, 30);
  // An edge that is not visible: no line.
  Write(Packet(OP_EDGEVIS, {0}));
  // A rectangle is outlined by the edge bundle, not the line bundle: hidden edges mean line kind 0
  // even though a dashed line type is still selected.
  Write(Packet(OP_RECT, {0, 0, 100, 100}));
  EXPECT_EQ(a.lineKind, 0);
  Write(Packet(OP_EDGEVIS, {1}));
  Write(Packet(OP_EDGEWIDTH, {7}));
  Write(Packet(OP_RECT, {0, 0, 100, 100}));
  EXPECT_EQ(a.lineKind, 10);
  // The width is the edge's 7 and not the line's 12, and the cap is 0 although the escape set
  // round caps for lines. The two bundles do not mix.
  EXPECT_EQ(a.lineWidth, 7);
  EXPECT_EQ(a.cap, 0);
}

TEST_F(ImportDeviceTest, ColourTableAndBackground) {
  OpenPagePicture();
  // 10 triples from 250: only 250 to 255 are written.
  std::vector<uint8_t> table = WordBytes({250});
  // Triple i holds i + 1 and belongs to entry 250 + i. Entry 255 is therefore the sixth triple,
  // with the value 6, and the four after it must not be written behind the table.
  for (int i = 0; i < 10; ++i) table.insert(table.end(), {uint8_t(i + 1), uint8_t(i + 1), uint8_t(i + 1)});
  Write(Bytes(OP_COLRTABLE, table));
  // The table keeps four bytes per entry, although the stream sends three.
  EXPECT_EQ(ImportColorTable[4 * 250], 1);
  EXPECT_EQ(ImportColorTable[4 * 255], 6);
  // A negative start skips the entries below 0; a partial triple is left.
  std::vector<uint8_t> negative = WordBytes({-1, 0x0909, 0x0707});
  // With the two bytes added here, the data after the start reads 9 9 7 and 7 7 8. The first
  // triple belongs to entry -1 and is skipped, the second fills entry 0, and entry 1 keeps its 0.
  negative.push_back(7);
  negative.push_back(8);  // partial
  Write(Bytes(OP_COLRTABLE, negative));
  EXPECT_EQ(ImportColorTable[0], 7);
  EXPECT_EQ(ImportColorTable[4], 0);
  // The background colour is entry 0 of the same table, so it replaces what the colour table wrote
  // there.
  Write(Bytes(OP_BACKGCOLR, {1, 2, 3}));
  EXPECT_EQ(ImportColorTable[0], 1);
  EXPECT_EQ(ImportColorTable[2], 3);
}

// ---- Picture geometry ------------------------------------------------------------------

TEST_F(ImportDeviceTest, ThePictureIsPlacedOnThePage) {
  Open();
  Write(Packet(OP_BEGINPIC));
  // Begin picture: the largest square of the page, centred vertically.
  const int16_t* v = Device()->deviceViewport;
  // The square's side is the page width, 9792, and its lower edge lies (12672 - 9792) / 2 = 1440
  // above the page corner. The far corner is one unit less, as it belongs to the square.
  int16_t square[4] = {kPageCorner, int16_t(kPageCorner + (kPageH - kPageW) / 2), int16_t(kPageCorner + kPageW - 1),
                       int16_t(kPageCorner + (kPageH - kPageW) / 2 + kPageW - 1)};
  EXPECT_EQ(std::vector<int16_t>(v, v + 4), std::vector<int16_t>(square, square + 4));
  // A 2:1 VDC: the page's width and half of it in height, centred.
  Write(Packet(OP_VDCEXTENT, {0, 0, 2000, 1000}));
  Write(Packet(OP_DEVICEVIEWPORT, {0, 0, 100, 100}));
  // Half the page width is 4896 high, which leaves (12672 - 4896) / 2 = 3888 below and above.
  int16_t inset = int16_t((kPageH - kPageW / 2) / 2);
  std::vector<int16_t> wide = {kPageCorner, int16_t(kPageCorner + inset), int16_t(kPageW - kPageBias),
                               int16_t(kPageH - kPageBias - inset)};
  // The same pointer is read again after each element: it points at the open device's viewport,
  // which is rewritten in place.
  EXPECT_EQ(std::vector<int16_t>(v, v + 4), wide);
  EXPECT_EQ(Device()->clipRect[2], 2000);
  Write(Packet(OP_BEGINPICBODY));
  // A diagonal across the whole extent, so its two ends must fall exactly on the corners of the
  // viewport.
  Write(Packet(OP_POLYLINE, {0, 0, 2000, 1000}));
  std::vector<std::pair<int16_t, int16_t>> want = {{kPageCorner, int16_t(kPageCorner + inset)},
                                                   {int16_t(kPageW - kPageBias), int16_t(kPageH - kPageBias - inset)}};
  ASSERT_EQ(Live(1).size(), 1u);
  EXPECT_EQ(Points(Live(1)[0]), want);
  // A picture from another program's clipboard data keeps 0.768 of its
  // size from the page corner, centred vertically.
  SetImportInterchange(true, false);
  // The viewport is sent again because the new mode takes effect when the picture is next fitted.
  // 2000 by 1000 at 0.768 is 1536 by 768, with (12672 - 768) / 2 = 5952 below it.
  Write(Packet(OP_DEVICEVIEWPORT, {0, 0, 100, 100}));
  std::vector<int16_t> pasted = {kPageCorner, int16_t(kPageCorner + (kPageH - 768) / 2), int16_t(1536 - kPageBias),
                                 int16_t(768 - kPageBias + (kPageH - 768) / 2)};
  EXPECT_EQ(std::vector<int16_t>(v, v + 4), pasted);
}

// ---- Escapes --------------------------------------------------------------------------

TEST_F(ImportDeviceTest, EscapesKeepTheirModes) {
  OpenPagePicture();
  GdiDevice* d = Device();
  // The second word is a colour and is taken modulo 256, so 260 is kept as 4.
  Write(Escape(-1, WordBytes({3, 260})));
  EXPECT_EQ(d->underlineMode, 3);
  EXPECT_EQ(CurrentImportEscapeModes().underlineColor, 4);
  Write(Escape(-1, WordBytes({9, 1})));  // only modes 0 to 8
  EXPECT_EQ(d->underlineMode, 3);
  // The value 3 is not taken as a script mode, so the mode stays at 0.
  Write(Escape(-2, WordBytes({3})));
  EXPECT_EQ(d->scriptMode, 0);
  Write(Escape(-26, WordBytes({1, 0, 0, 0, 0})));
  EXPECT_EQ(CurrentImportEscapeModes().fiveWords[0], 1);
  // These five words are refused as a whole: the first word would be 0 had they been stored, but
  // the 1 from before is still there.
  Write(Escape(-26, WordBytes({0, 0, 5, 0, 0})));
  EXPECT_EQ(CurrentImportEscapeModes().fiveWords[0], 1);
  Write(Escape(-13, WordBytes({1})));
  EXPECT_EQ(d->attributes.edge.flags & 1, 1);
  // Cap attributes: the masked records are overwritten, whatever the type.
  std::vector<uint8_t> caps = WordBytes({2, 9});
  AppendReal(caps, 2.0);
  AppendReal(caps, 3.0);
  Write(Escape(-36, caps));
  EXPECT_EQ(d->attributes.line.endCap.type, 9);
  EXPECT_EQ(d->attributes.line.endCap.factor2, 3.0);
  EXPECT_EQ(d->attributes.line.startCap.type, 0);
  std::vector<uint8_t> height;
  AppendReal(height, 0.0);
  // A height of zero is not stored as it is; the text height becomes 1.0.
  Write(Escape(-32758, height));
  EXPECT_EQ(d->attributes.text.height, 1.0);
  std::vector<uint8_t> orientation;
  for (double o : {0.0, 0.0, 1.0, 0.0}) AppendReal(orientation, o);
  double before = d->attributes.text.orientation[1];
  // The first vector is (0, 0) and has no direction, so the whole orientation is refused and the
  // old one kept.
  Write(Escape(-32759, orientation));
  EXPECT_EQ(d->attributes.text.orientation[1], before);
  // A count that promises more data than the element holds reads no
  // further than the element.
  Write(Bytes(OP_ESCAPE, WordBytes({-18, 200})));
  EXPECT_EQ(d->attributes.line.join, 1);
  // The inquiries among the escapes answer nothing here.
  Write(Escape(0, WordBytes({1025, 0})));
  EXPECT_EQ(Read().size(), 0u);
}

// ---- Inquiries ------------------------------------------------------------------------

TEST_F(ImportDeviceTest, InquiriesAreAnsweredByteForByte) {
  OpenPagePicture();
  // Gives the state values that differ from one another, so a reply with swapped or wrong members
  // cannot match by chance. The clip rectangle is sent with its corners the wrong way round, and
  // the inquiry must answer them ordered.
  Write(Bytes(OP_BACKGCOLR, {9, 8, 7}));
  Write(Packet(OP_COLRTABLE, {1, 0x0201, 0x0003}));
  Write(Packet(OP_CLIPRECT, {50, 60, 10, 20}));
  Write(Packet(OP_LINEWIDTH, {33}));
  Write(Packet(OP_FILLREFPT, {5, -6}));
  const int16_t* vp = Device()->deviceViewport;
  const struct {
    const char* name;
    std::vector<uint8_t> inquiry;
    std::vector<uint8_t> reply;
  } cases[] = {
      {"VDC extent", Packet(OP_INQVDCEXTENT), WordBytes({0, 0, kPageW, kPageH})},
      {"background", Packet(OP_INQBACKGCOLR), {9, 8, 7}},
      {"viewport x1, y2, y1, x2", Packet(OP_INQDEVICEVIEWPORT), WordBytes({vp[0], vp[3], vp[1], vp[2]})},
      {"display surface", Packet(OP_INQDISPSURF),
       WordBytes({kPageCorner, kPageCorner, D(kPageW), D(kPageH), kPageW, kPageH})},
      {"colour capabilities", Packet(OP_INQCOLRCAPS), std::vector<uint8_t>(12, 0)},
      {"device class", Packet(OP_INQDEVICECLASS), {0, 0}},
      {"device string", Packet(OP_INQDEVICESPEC), {'F', 'I', 'L', 'T', 'E', 'R'}},
      {"clip rectangle ordered", Packet(901), WordBytes({10, 20, 50, 60})},
      {"clip indicator", Packet(902), WordBytes({1})},
      {"line width", Packet(1411), WordBytes({33})},
      {"marker type", Packet(1414), WordBytes({3})},
      {"edge visibility", Packet(1438), WordBytes({0})},
      {"fill reference point", Packet(1439), WordBytes({5, -6})},
      {"colour entry 1", Packet(1442, {1}), {1, 2, 3}},
      {"colour entry outside the table gives entry 1", Packet(1442, {300}), {1, 2, 3}},
      {"no attribute at 1413", Packet(1413), {}},
      {"auxiliary colour: no reply", Packet(899), {}},
      {"text extent: no reply", Packet(OP_INQTEXTEXTENT), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The read follows straight after each inquiry, so an empty result means that this inquiry
    // left no reply and not that an older one was already fetched.
    Write(c.inquiry);
    EXPECT_EQ(Read(), c.reply);
  }
  // A character expansion factor comes as a double.
  Write(Packet(1420));
  std::vector<uint8_t> one;
  AppendReal(one, 1.0);
  EXPECT_EQ(Read(), one);
}

// Untrusted elements of every kind cut short: nothing is read outside them
// and nothing is drawn.
TEST_F(ImportDeviceTest, ShortElementsDrawNothing) {
  OpenPagePicture();
  for (uint16_t op : std::initializer_list<uint16_t>{OP_POLYLINE, OP_DISJLINE, OP_POLYMARKER, OP_POLYGON, OP_POLYGONSET, OP_CELLARRAY, OP_GDP,
                      OP_RECT, OP_CIRCLE, OP_CIRCARC3PT, OP_CIRCARC3PTCLOSE, OP_CIRCARCCTR, OP_CIRCARCCTRCLOSE,
                      OP_ELLIPSE, OP_ELLIPARC, OP_ELLIPARCCLOSE, OP_ESCAPE, OP_COLRTABLE, OP_VDCEXTENT, OP_CLIPRECT,
                      OP_INTERPINTDEF, uint16_t(1442)}) {
    // One payload byte is less than a single word, so not even a first coordinate or count can be
    // read. The body is open, which means that nothing but the length check keeps these from
    // drawing.
    SCOPED_TRACE(op);
    Write(Bytes(op, {1}));
  }
  // Checked once after all elements; the drawing starts empty, so any object would show up here.
  EXPECT_EQ(Live(1).size(), 0u);
}

TEST_F(ImportDeviceTest, MarkersAreDrawnFromTheirTemplates) {
  OpenPagePicture();
  Write(Packet(OP_MARKERTYPE, {-6}));  // a filled square
  Write(Packet(OP_MARKERSIZE, {200}));
  Write(Packet(OP_POLYMARKER, {1000, 1000, 2000, 2000}));
  // One object per marker position. Each is the closed square of the template, four corners and
  // the closing side.
  ASSERT_EQ(Live(1).size(), 2u);
  EXPECT_EQ(Kinds(Live(1)[0]), "MLLLL");
  std::vector<std::pair<int16_t, int16_t>> p = Points(Live(1)[0]);
  // The size of 200 reaches 100 to each side of the marker's point, so the template's first corner
  // is at 1000 + 100 and 1000 - 100.
  EXPECT_EQ(p[0], std::make_pair(D(1100), D(900)));
  EXPECT_EQ(CurrentAttributes.fillKind, FK_COLOR);
  // A filled marker has no outline: the colour goes to the fill, and the line kind is 0.
  EXPECT_EQ(CurrentAttributes.lineKind, 0);
  Write(Packet(OP_MARKERTYPE, {2}));  // a plus: two lines
  Write(Packet(OP_POLYMARKER, {1000, 1000}));
  // The plus's two strokes are objects of their own, so one marker brings the count from 2 to 4.
  EXPECT_EQ(Live(1).size(), 4u);
}

// As a filter draws: an instance of the graphics interface library bound
// to the program's entry, taken from the program's module by ordinal.
TEST_F(ImportDeviceTest, AFilterDrawsObjectsThroughTheLibrary) {
  HINSTANCE lib = LoadLibrary(KWZ_CGI_LIBRARY);
  ASSERT_GT(lib.value, 32);
  auto get = [&](const char* name) { return GetProcAddress(lib, name); };
  auto open = reinterpret_cast<decltype(&_C_OPENCGI)>(get("_C_OPENCGI"));
  auto init = reinterpret_cast<decltype(&_C_INIT)>(get("_C_INIT"));
  auto beginPicture = reinterpret_cast<decltype(&_C_BEGINPIC)>(get("_C_BEGINPIC"));
  auto beginBody = reinterpret_cast<decltype(&_C_BEGINPICBODY)>(get("_C_BEGINPICBODY"));
  auto fillStyle = reinterpret_cast<decltype(&_CSETFILLINTSTYLE)>(get("_CSETFILLINTSTYLE"));
  auto beginFigure = reinterpret_cast<decltype(&_CBEGINFIGURE)>(get("_CBEGINFIGURE"));
  auto endFigure = reinterpret_cast<decltype(&_CENDFIGURE)>(get("_CENDFIGURE"));
  auto polygon = reinterpret_cast<decltype(&_CPOLYGON)>(get("_CPOLYGON"));
  auto rectangle = reinterpret_cast<decltype(&_CRECT)>(get("_CRECT"));
  auto bezier = reinterpret_cast<decltype(&_C_POLYBEZIER)>(get("_C_POLYBEZIER"));
  auto term = reinterpret_cast<decltype(&_C_TERM)>(get("_C_TERM"));
  auto close = reinterpret_cast<decltype(&_C_CLOSECGI)>(get("_C_CLOSECGI"));
  // All entries are checked before any is called, so an export missing from the library fails here
  // and not as a call through a null pointer.
  ASSERT_TRUE(open && init && beginPicture && beginBody && fillStyle && beginFigure && endFigure && polygon &&
              rectangle && bezier && term && close);
  CgiCallbackBlock callback{};
  callback.entry =
      reinterpret_cast<DdEntryProc>(GetProcAddress(RegisterProgramModule(), MAKEINTRESOURCE(kDdEntryOrdinal)));
  ASSERT_NE(callback.entry, nullptr);

  HGLOBAL h = open();
  // Init goes through the callback's entry and opens the program's import device, which is why the
  // device exists from here on without an open call from the test.
  ASSERT_EQ(init(h, "", "FILTER.1", 0, 0, &callback), CGI_OK);
  ASSERT_NE(ImportDevice(), nullptr);
  beginPicture(h, "chart");
  beginBody(h);
  fillStyle(h, 1);
  const VdcPoint ring[3] = {IntPoint(0, 0), IntPoint(16000, 0), IntPoint(8000, 16000)};
  polygon(h, 3, ring);
  // The figure repeats the ring drawn just before it, so the polygon appears once as an object of
  // its own and once as a contour of the compound path.
  beginFigure(h);
  const VdcPoint box[2] = {IntPoint(0, 0), IntPoint(1000, 1000)};
  rectangle(h, box);
  polygon(h, 3, ring);
  endFigure(h);
  const VdcPoint curve[4] = {IntPoint(0, 0), IntPoint(100, 900), IntPoint(900, 900), IntPoint(1000, 0)};
  bezier(h, 4, curve, 3);
  EXPECT_EQ(Errors(), 0);
  // Three objects: the ring, the figure with both its shapes, and the curve. Without the figure
  // the rectangle and the second ring would have made four.
  std::vector<uint16_t*> objects = Live(1);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(Kinds(objects[0]), "MLLL");
  // The first five letters are the rectangle, which was drawn first in the figure.
  EXPECT_EQ(Kinds(objects[1]).substr(0, 5), "MLLLL");
  EXPECT_EQ(Kinds(objects[2]), "SC");
  // The default picture maps VDC 0 to 32767 onto the largest square of the
  // page, centred vertically: VDC (0, 0) is its lower left corner.
  int16_t bottom = int16_t(kPageCorner + (kPageH - kPageW) / 2);
  EXPECT_EQ(Points(objects[0])[0], std::make_pair(kPageCorner, bottom));
  EXPECT_EQ(AtomByte(FillAtom(objects[0]), 0), FK_COLOR);
  // Term closes the program's device through the same entry, so ImportDevice is null afterwards.
  // The instance is closed next, and the library is freed last, once no call into it remains.
  EXPECT_EQ(term(h), CGI_OK);
  EXPECT_EQ(ImportDevice(), nullptr);
  close(h);
  FreeLibrary(lib);
}

}  // namespace
