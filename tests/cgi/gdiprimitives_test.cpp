// The built-in device's primitives, attributes, pens, brushes and private
// hatches, drawn onto a host's memory DC (checked by pixels) or into a
// memory metafile (checked by its records).
#include "cgi/gdihandlers.h"
#include "gdi_dc_fixture.h"

#include <cgipacket.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <string>

namespace {

using namespace gditest;

// ---- Primitives into a metafile -----------------------------------------------------

TEST(GdiPrimitives, PolygonsAndLinesGiveTheirRecords) {
  ASSERT_TRUE(kDcRegistered);
  // The count word shows how each shape was closed: 3 open points give 4, and a ring that already
  // returns to its start also gives 4, not 5. The circle's 70 is its centre y 50 plus radius 20,
  // and the round rectangle's 14 is twice the corner radius 7. Five disjoint points leave one
  // without a partner, and the whole packet then gives no record.
  struct Case {
    const char* what;
    Bytes packet;
    uint16_t function;
    size_t records;
    int pointsInFirst;  // the record's point count word
  } cases[] = {
      {"open triangle", Packet(OP_POLYGON, {10, 10, 100, 10, 50, 80}), META_POLYGON, 1, 4},
      {"closed triangle", Packet(OP_POLYGON, {10, 10, 100, 10, 50, 80, 10, 10}), META_POLYGON, 1, 4},
      {"two points are no polygon", Packet(OP_POLYGON, {10, 10, 100, 10}), META_POLYGON, 0, 0},
      {"equal-x rectangle is a line", Packet(OP_RECT, {30, 10, 30, 90}), META_POLYLINE, 1, 2},
      {"rectangle is a ring", Packet(OP_RECT, {10, 10, 90, 60}), META_POLYGON, 1, 5},
      {"polyline drops repeated points", Packet(OP_POLYLINE, {0, 0, 0, 0, 50, 50, 90, 0}), META_POLYLINE, 1, 3},
      {"one-point polyline", Packet(OP_POLYLINE, {5, 5}), META_POLYLINE, 0, 0},
      {"disjoint of 4 points", Packet(OP_DISJLINE, {0, 0, 10, 10, 20, 20, 30, 30}), META_POLYLINE, 2, 2},
      {"disjoint of 5 points", Packet(OP_DISJLINE, {0, 0, 10, 10, 20, 20, 30, 30, 40, 40}), META_POLYLINE, 0, 0},
      // Ellipse and round rectangle records start with the box's bottom
      // and the corner ellipse's height.
      {"circle", Packet(OP_CIRCLE, {50, 50, 20}), META_ELLIPSE, 1, 70},
      {"round rectangle", Packet(OP_GDP, {-4, 3, 10, 10, 90, 60, 5, 7, 0}), META_ROUNDRECT, 1, 14},
      {"a Bézier of one point per segment", Packet(OP_GDP, {-1, 2, 0, 0, 9, 9, 2, 1}), META_POLYLINE, 1, 2},
  };
  for (const Case& c : cases) {
    // A new device for each case keeps the records of one packet out of the next one's count.
    DeviceOnDc device(true);
    ASSERT_EQ(device.result, CGI_OK);
    DeviceOnDc::Send(Packet(OP_EDGEVIS, {1}));
    DeviceOnDc::Send(c.packet);
    auto records = DeviceOnDc::Only(device.Records(), c.function);
    // This has to be an ASSERT because records[0] is read next. Cases that expect no record skip
    // that read, so their pointsInFirst of 0 is never compared.
    ASSERT_EQ(records.size(), c.records) << c.what;
    if (c.records) {
      EXPECT_EQ(records[0].words[0], c.pointsInFirst) << c.what;
    }
  }
}

// With both x at 30 the rectangle collapses to a vertical line from y 10 to y 90. Giving edges and
// lines different colours tells which attribute set drew it: red at the midpoint means the edge
// set, and a single blue pixel would mean the line set.
TEST(GdiPrimitives, ARectangleWithEqualXIsDrawnWithTheEdgeAttributes) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  DeviceOnDc::Send(Packet(OP_EDGEVIS, {1}));
  DeviceOnDc::Send(Packet(OP_EDGECOLR, {2}));  // red edge
  DeviceOnDc::Send(Packet(OP_LINECOLR, {4}));  // blue lines do not take part
  DeviceOnDc::Send(Packet(OP_RECT, {30, 10, 30, 90}));
  EXPECT_EQ(device.Pixel(30, 50), kRed);
  EXPECT_EQ(device.CountPixels(kBlue), 0);
}

// The packet is a list of x, y, flag triples in which flag 3 ends a subpath, so the seven points
// split into subpaths of 3 and 4.
TEST(GdiPrimitives, APolygonSetEndingOnItsFirstPointMovesTheEndsOneUnit) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {1}));
  // Two squares; the list ends on the very first vertex.
  DeviceOnDc::Send(Packet(OP_POLYGONSET, {10, 10, 1, 50, 10, 1, 50, 50, 3,  //
                                          60, 60, 1, 90, 60, 1, 90, 90, 1, 10, 10, 3}));
  auto sets = DeviceOnDc::Only(device.Records(), META_POLYPOLYGON);
  ASSERT_EQ(sets.size(), 1u);
  const std::vector<int16_t>& w = sets[0].words;
  // The record holds the number of polygons, then one count per polygon, then the points. With two
  // polygons the points start at word 3, so point i has its x at 3 + 2i and its y at 4 + 2i. Point
  // 3 opens the second subpath and point 6 is the last of the list.
  ASSERT_EQ(w[0], 2);
  EXPECT_EQ(w[1], 3);
  EXPECT_EQ(w[2], 4);
  // Points follow the counts: the last subpath's first point and the last point.
  EXPECT_EQ(w[3 + 2 * 3], 11);
  EXPECT_EQ(w[4 + 2 * 3], 11);
  EXPECT_EQ(w[3 + 2 * 6], 11);
  EXPECT_EQ(w[4 + 2 * 6], 11);
}

// ---- Attributes ------------------------------------------------------------------------

TEST(GdiAttributes, BundleIndicesAndSourceFlagsChooseTheEntry) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  GdiDevice* d = TheDevice();
  // An index outside the bundle table falls back to bundle 1 instead of being stored.
  DeviceOnDc::Send(Packet(OP_LINEIND, {20}));
  EXPECT_EQ(d->attributes.line.bundleIndex, 1);
  // Bundle 3 gets a colour that differs from the individual one, so the outline colour below tells
  // which source was used: 7 from the bundle, 1 from the individual setting.
  d->attributes.line.entries[3].color = 7;
  DeviceOnDc::Send(Packet(OP_ASFS, {2, 1}));  // line colour from the bundle
  DeviceOnDc::Send(Packet(OP_LINEIND, {3}));
  // Resolving copies the chosen entry into the current frame, so it has to run after the flags and
  // the index are set and before the frame is read.
  ResolveLineAttributes();
  EXPECT_EQ(CurrentFrame().outlineColor, 7);
  DeviceOnDc::Send(Packet(OP_ASFS, {2, 0}));  // individual again
  ResolveLineAttributes();
  EXPECT_EQ(CurrentFrame().outlineColor, 1);
  // Each row sends one attribute value and reads back what was stored. The setters write
  // entries[0], the individual values, even though bundle 3 is still selected. Values out of range
  // become a default (line type 9 gives 1, width -4 gives 0), supported negative types stay as
  // sent (-3, hatch -37), and a colour keeps its low byte, 260 - 256 = 4.
  struct Case {
    uint16_t opcode;
    int value;
    int expected;
    // The lambdas capture nothing, so they convert to plain function pointers, and they call
    // TheDevice() only when the row is checked, after its packet was handled.
    int16_t (*read)();
  } cases[] = {
      {OP_LINETYPE, 9, 1, [] { return TheDevice()->attributes.line.entries[0].type; }},
      {OP_LINETYPE, -3, -3, [] { return TheDevice()->attributes.line.entries[0].type; }},
      {OP_LINEWIDTH, -4, 0, [] { return TheDevice()->attributes.line.entries[0].width; }},
      {OP_LINECOLR, 260, 4, [] { return TheDevice()->attributes.line.entries[0].color; }},
      {OP_MARKERTYPE, -22, 3, [] { return TheDevice()->attributes.marker.entries[0].type; }},
      {OP_TEXTFONTIND, 33, 1, [] { return TheDevice()->attributes.text.entries[0].font; }},
      {OP_FILLHATCHIND, 0, 1, [] { return TheDevice()->attributes.fill.entries[0].hatch; }},
      {OP_FILLHATCHIND, -37, -37, [] { return TheDevice()->attributes.fill.entries[0].hatch; }},
      {OP_FILLHATCHIND, 7, 1, [] { return TheDevice()->attributes.fill.entries[0].hatch; }},
      {OP_FILLINTSTYLE, 7, 0, [] { return TheDevice()->attributes.fill.entries[0].style; }},
      {OP_FILLPATIND, -1, 1, [] { return TheDevice()->attributes.fill.entries[0].pattern; }},
      {OP_EDGEVIS, 5, 1, [] { return TheDevice()->attributes.edge.visibility; }},
  };
  for (const Case& c : cases) {
    DeviceOnDc::Send(Packet(c.opcode, {c.value}));
    EXPECT_EQ(c.read(), c.expected) << c.opcode << " " << c.value;
  }
}

// Words five and six of the definition are the start and end colour indices. A start index other
// than 0 is used as it is (3 gives 3), while a start of 0 gives way to the end index, so 0 and 4
// give 4.
TEST(GdiAttributes, AnInterpolatedInteriorWithoutGradientsIsSolidInItsStartColour) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {6}));
  for (auto [start, end, expected] : {std::tuple{3, 4, 3}, std::tuple{0, 4, 4}}) {
    DeviceOnDc::Send(Packet(OP_INTERPINTDEF, {0, 0, 10, 10, start, end, 0}));
    ResolveFillAttributes();
    EXPECT_EQ(CurrentFrame().interiorStyle, kInteriorSolid);
    EXPECT_EQ(CurrentFrame().fillColor, expected);
  }
}

// Translation 1 inverts each channel, 255 - 200 = 55. Translation 2 inverts only colours close to
// grey: channels 195 to 205 are inverted, while 200, 100, 0 stays as it is. Translation 3 gives
// the luminance, 0.299 * 255 = 76 for pure red, and translation 4 its inverse, 255 - 76 = 179.
TEST(GdiAttributes, ColourTranslations) {
  struct Case {
    int16_t translation;
    uint8_t in[3], out[3];
  } cases[] = {
      {0, {200, 100, 0}, {200, 100, 0}},   {1, {200, 100, 0}, {55, 155, 255}},
      {2, {200, 205, 195}, {55, 50, 60}},  {2, {200, 100, 0}, {200, 100, 0}},
      {3, {255, 0, 0}, {76, 76, 76}},      {4, {255, 0, 0}, {179, 179, 179}},
  };
  for (const Case& c : cases) {
    // TranslateColor changes the bytes in place, so it gets a copy and the table row stays intact.
    uint8_t rgb[3] = {c.in[0], c.in[1], c.in[2]};
    TranslateColor(c.translation, rgb);
    EXPECT_EQ(rgb[0], c.out[0]) << c.translation;
    EXPECT_EQ(rgb[1], c.out[1]) << c.translation;
    EXPECT_EQ(rgb[2], c.out[2]) << c.translation;
  }
}

TEST(GdiAttributes, ARedefinedIndexChangesThePaletteTableOnly) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  DeviceOnDc::Send(ColorTablePacket(5, {RGB(10, 20, 30)}));
  DeviceOnDc::Send(ColorTablePacket(5, {RGB(40, 50, 60)}));
  // The colour used for drawing still comes from the first definition of index 5. The second one
  // shows only in the byte table read below.
  EXPECT_EQ(ColorIndexToRgb(5), PALETTERGB(10, 20, 30));
  // The table holds three bytes per index, so index 5 starts at byte 15, with red at offset 0 and
  // blue at offset 2.
  const uint8_t* palette = TheDrawState()->colorTable + 15;
  EXPECT_EQ(palette[0], 40);
  EXPECT_EQ(palette[2], 60);
  EXPECT_EQ(TheDrawState()->drawnMark, 6);
}

// Each drawing mode against the boolean function of its raster operation
// (the operation's code less 1 is the truth table over pen and destination).
TEST(GdiAttributes, DrawingModesCombinePenAndDestination) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  // These values make every pairing of a pen bit with a destination bit occur. Green alone covers
  // all four, since 0xCC is 11001100 and 0xAA is 10101010, so a wrong entry in any truth table
  // changes the pixel.
  const COLORREF pen = RGB(0xF0, 0xCC, 0xAA), dest = RGB(0xFF, 0xAA, 0x0F);
  DeviceOnDc::Send(ColorTablePacket(6, {pen, dest}));
  DeviceOnDc::Send(Packet(OP_LINECOLR, {6}));
  for (int mode = 0; mode < 16; ++mode) {
    // Each mode has its own row, from y 5 to y 155, so no line falls on the result of another
    // mode.
    int y = 5 + 10 * mode;
    // Mode 3 copies the pen, which lays down the exact destination colour first. The line colour
    // and then the mode under test are set afterwards, and the second line covers the same pixels.
    DeviceOnDc::Send(Packet(OP_DRAWMODE, {3}));
    DeviceOnDc::Send(Packet(OP_LINECOLR, {7}));
    DeviceOnDc::Send(Packet(OP_POLYLINE, {0, y, 100, y}));
    DeviceOnDc::Send(Packet(OP_LINECOLR, {6}));
    DeviceOnDc::Send(Packet(OP_DRAWMODE, {mode}));
    DeviceOnDc::Send(Packet(OP_POLYLINE, {0, y, 100, y}));
    // Bit 2p + d of the table is the result for pen bit p and destination bit d. R2_XORPEN is 7,
    // so its table is 6, binary 0110: the result is 1 exactly when p and d differ.
    int table = DrawingModeRop2(int16_t(mode)) - 1;
    COLORREF expected = 0;
    for (int bit = 0; bit < 24; ++bit) {
      int p = (pen >> bit) & 1, d = (dest >> bit) & 1;
      expected |= COLORREF((table >> (2 * p + d)) & 1) << bit;
    }
    EXPECT_EQ(device.Pixel(50, y), expected) << "mode " << mode;
  }
  // The valid modes are 0 to 15, and a mode beyond them gives 0, which is no raster operation.
  EXPECT_EQ(DrawingModeRop2(16), 0);
}

// The rule that decides whether the device draws a line itself.
TEST(GdiAttributes, LinesAreDrawnByTheDeviceOrEmulated) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  // The rows come in pairs around a limit. With emulation 0 a solid line passes at width 5 but not
  // at 6, and type 2 passes at width 1 but not at 2. End type 2 is refused with emulation 0 and
  // accepted with 1. With emulation 2 width 9 passes, but not with join 2 or line type 3.
  struct Case {
    int16_t lineMode, emulation, type, width, join, endType, capType;
    double capFactor;
    bool device;
  } cases[] = {
      {kLineDevice, 0, -2, 9, 0, 3, 1, 3.0, true},     {kLineEmulated, 0, 1, 5, 1, 0, 0, 1.0, true},
      {kLineEmulated, 0, 1, 6, 1, 0, 0, 1.0, false},   {kLineEmulated, 0, 2, 1, 1, 0, 0, 1.0, true},
      {kLineEmulated, 0, 2, 2, 1, 0, 0, 1.0, false},   {kLineEmulated, 0, -1, 0, 1, 0, 0, 1.0, false},
      {kLineEmulated, 0, 1, 1, 1, 2, 0, 1.0, false},   {kLineEmulated, 1, 1, 1, 1, 2, 0, 1.0, true},
      {kLineEmulated, 0, 1, 1, 1, 0, 4, 1.5, false},   {kLineEmulated, 0, 1, 1, 1, 0, 2, 1.5, true},
      {kLineEmulated, 2, 1, 9, 1, 0, 0, 1.0, true},    {kLineEmulated, 2, 1, 9, 2, 0, 0, 1.0, false},
      {kLineEmulated, 2, 3, 1, 1, 0, 0, 1.0, false},
  };
  // The rule's inputs are written straight into the current frame and the draw state. Calling
  // ResolveLineAttributes() in the loop would overwrite them from the attribute entries.
  GdiAttributeFrame& f = CurrentFrame();
  GdiDrawState* s = TheDrawState();
  for (const Case& c : cases) {
    s->setup->lineMode = c.lineMode;
    s->lineEmulation = c.emulation;
    f.outlineType = c.type;
    f.outlineWidth = c.width;
    f.join = c.join;
    f.endEnd.type = c.endType;
    f.startCap = {c.capType, c.capFactor, 1.0};
    EXPECT_EQ(LineDrawnByDevice(), c.device) << c.lineMode << " " << c.emulation << " type " << c.type << " width "
                                             << c.width << " join " << c.join;
  }
  s->lineEmulation = 0;
}

// ---- Brushes ---------------------------------------------------------------------------

TEST(GdiBrushes, OneBitPatternCellsShowFillAndAuxiliaryColours) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  Bytes pattern;
  PutWord(pattern, OP_PATTABLE);
  // The length counts four header words, 8 bytes, and then eight rows of one byte each. The header
  // gives index 9, a size of 8 by 8, and 0 for cells of one bit.
  PutWord(pattern, 8 + 8);
  for (int w : {9, 8, 8, 0}) PutWord(pattern, w);
  for (int r = 0; r < 8; ++r) pattern.push_back(0xF0);  // left half set
  DeviceOnDc::Send(pattern);
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {2}));
  DeviceOnDc::Send(Packet(OP_FILLPATIND, {9}));
  DeviceOnDc::Send(Packet(OP_FILLCOLR, {2}));
  DeviceOnDc::Send(Packet(OP_AUXCOLR, {4}));
  DeviceOnDc::Send(Packet(OP_RECT, {0, 0, 64, 64}));
  // The pattern repeats every 8 pixels: 17 mod 8 is 1, in the half with set bits, which take the
  // fill colour, and 21 mod 8 is 5, in the clear half, which takes the auxiliary colour.
  EXPECT_EQ(device.Pixel(17, 20), kRed);
  EXPECT_EQ(device.Pixel(21, 20), kBlue);
}

TEST(GdiBrushes, PatternsOfMoreBitsTakeThePaletteTable) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  Bytes pattern;
  PutWord(pattern, OP_PATTABLE);
  // The same 8 header bytes are followed by 64 cells of one byte. Each cell is itself a colour
  // index, so no fill or auxiliary colour is set here.
  PutWord(pattern, 8 + 64);
  for (int w : {10, 8, 8, 8}) PutWord(pattern, w);
  for (int i = 0; i < 64; ++i) pattern.push_back(i % 8 < 4 ? 2 : 4);  // red, then blue
  DeviceOnDc::Send(pattern);
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {2}));
  DeviceOnDc::Send(Packet(OP_FILLPATIND, {10}));
  DeviceOnDc::Send(Packet(OP_RECT, {0, 0, 64, 64}));
  EXPECT_EQ(device.Pixel(17, 20), kRed);
  EXPECT_EQ(device.Pixel(21, 20), kBlue);
}

TEST(GdiBrushes, HatchIndicesGiveTheirGdiStyles) {
  struct Case {
    int16_t index;
    int style;
  } cases[] = {{1, HS_HORIZONTAL},  {-37, HS_HORIZONTAL}, {2, HS_VERTICAL},   {-32, HS_VERTICAL},
               {3, HS_BDIAGONAL},   {-23, HS_BDIAGONAL},  {5, HS_CROSS},      {-20, HS_CROSS},
               {6, HS_DIAGCROSS},   {-8, HS_DIAGCROSS},   {-36, HS_DIAGCROSS}, {4, HS_FDIAGONAL},
               {-14, HS_FDIAGONAL}, {-27, HS_FDIAGONAL},  {9, HS_HORIZONTAL},  {-40, HS_HORIZONTAL}};
  // The function is called directly rather than through OP_FILLHATCHIND, which would replace an
  // index such as 7 by 1 before it got here. The indices 9 and -40 show the fallback, the same
  // horizontal style as index 1.
  for (const Case& c : cases) EXPECT_EQ(HatchStyleOfIndex(c.index), c.style) << c.index;
}

// ---- Private hatches (emulated fills) ------------------------------------------------

class PrivateHatch : public ::testing::Test {
 protected:
  // The polygon is drawn as soon as its packet is handled, so the hatched style and the hatch
  // index have to be sent before it. Other attributes a test needs, such as the background, must
  // be set before calling Fill.
  void Fill(int hatch, std::initializer_list<int> polygon) {
    DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {3}));
    DeviceOnDc::Send(Packet(OP_FILLHATCHIND, {hatch}));
    DeviceOnDc::Send(Packet(OP_POLYGON, polygon));
  }
  // With emulated fills on a memory DC the hatch lines are drawn by the device's own code, and
  // their exact pixels can be read back. Each test gets a new fixture object and so a blank
  // surface.
  DeviceOnDc device{false, kFillEmulated};
};

TEST_F(PrivateHatch, HatchOneDrawsLinesAtTheBaseSpacing) {
  ASSERT_EQ(device.result, CGI_OK);
  Fill(1, {20, 20, 180, 20, 180, 180, 20, 180});
  // The lines fall on multiples of 10 in y. The loop starts one spacing below the top edge at 20
  // and stops before the bottom edge at 180, so the outline is never taken for a hatch line.
  for (int y = 30; y < 180; ++y) EXPECT_EQ(device.Pixel(100, y), y % 10 == 0 ? kBlack : kWhite) << y;
  EXPECT_EQ(device.Pixel(100, 10), kWhite);
}

TEST_F(PrivateHatch, AnOpaqueBackgroundLiesUnderTheLinesInTheAuxiliaryColour) {
  ASSERT_EQ(device.result, CGI_OK);
  // The value 0 turns transparency off, so the gaps between the lines are filled too: y 25 lies
  // midway between the lines at 20 and 30.
  DeviceOnDc::Send(Packet(OP_TRAN, {0}));
  DeviceOnDc::Send(Packet(OP_AUXCOLR, {4}));
  Fill(1, {20, 20, 180, 20, 180, 180, 20, 180});
  EXPECT_EQ(device.Pixel(100, 25), kBlue);
  EXPECT_EQ(device.Pixel(100, 30), kBlack);
  EXPECT_EQ(device.Pixel(10, 10), kWhite);
}

TEST_F(PrivateHatch, TheHostMayStopAHatch) {
  ASSERT_EQ(device.result, CGI_OK);
  // A status result of 1 asks the device to stop. The callback is taken away again after the fill
  // so that nothing later, closing included, is stopped by it.
  TheDevice()->frame.callback->status = [](uint16_t, int16_t, int16_t, int16_t, int16_t, int16_t, void*) {
    return int16_t(1);
  };
  Fill(1, {20, 20, 180, 20, 180, 180, 20, 180});
  TheDevice()->frame.callback->status = nullptr;
  EXPECT_EQ(device.Pixel(100, 30), kWhite);
  EXPECT_EQ(device.Pixel(100, 20), kBlack) << "the outline is drawn";
}

TEST_F(PrivateHatch, HatchMinusOneDrawsPairsAQuarterApart) {
  ASSERT_EQ(device.result, CGI_OK);
  Fill(-1, {20, 20, 180, 20, 180, 180, 20, 180});
  // Lines every 2.5 units from y = 20: numbers 0 and 1 of every 4 drawn.
  for (auto [y, drawn] : {std::pair{30, true}, {33, true}, {35, false}, {38, false}, {40, true}, {43, true},
                          {31, false}, {32, false}, {45, false}})
    EXPECT_EQ(device.Pixel(100, y), drawn ? kBlack : kWhite) << y;
}

TEST_F(PrivateHatch, MotifMinusSeventeenKeepsItsColumns) {
  ASSERT_EQ(device.result, CGI_OK);
  // Starting the polygon at (5, 5) moves the cells with it, so the first stroke runs from (5, 5)
  // to (25, 25) through (15, 15). The whole-cell shift of odd rows leaves the columns aligned,
  // which is why (15, 95) is drawn just like (15, 15).
  Fill(-17, {5, 5, 155, 5, 155, 155, 5, 155});
  // Strokes (0,0)-(20,20), (40,0)-(60,20), (0,40)-(20,60), (40,40)-(60,60)
  // in 80-unit cells from (5, 5); odd rows shift a whole cell.
  for (auto [x, y, drawn] : {std::tuple{15, 15, true}, {55, 15, true}, {15, 55, true}, {55, 55, true},
                             {95, 15, true}, {15, 95, true}, {95, 95, true}, {35, 15, false}, {15, 35, false}})
    EXPECT_EQ(device.Pixel(x, y), drawn ? kBlack : kWhite) << x << "," << y;
  // Nothing outside the polygon.
  for (int i = 156; i < 199; ++i) {
    // Strokes of the next cell would start at (165, 165), on this diagonal, and would cross y 100
    // at x 180. Both scans would therefore meet black pixels if the motif were not clipped to the
    // polygon.
    EXPECT_EQ(device.Pixel(i, i), kWhite) << i;
    EXPECT_EQ(device.Pixel(i, 100), kWhite) << i;
  }
}

TEST_F(PrivateHatch, MotifMinusThirtySevenShiftsOddRowsByHalfACell) {
  ASSERT_EQ(device.result, CGI_OK);
  // The sample at (5, 50) needs the cell to the left of the polygon: its shifted run covers x -30
  // to 10, so the drawing has to begin before the left edge.
  Fill(-37, {0, 0, 199, 0, 199, 199, 0, 199});
  // (0,0) (10,10) (50,10) (60,20) in 80 by 40 cells: the run at y 10 covers
  // x 10 to 50 in row 0, and x 50 to 90 (shifted by 40) in row 1 at y 50.
  for (auto [x, y, drawn] : {std::tuple{30, 10, true}, {110, 10, true}, {70, 10, false}, {70, 50, true},
                             {30, 50, false}, {5, 50, true}, {30, 90, true}})
    EXPECT_EQ(device.Pixel(x, y), drawn ? kBlack : kWhite) << x << "," << y;
}

// ---- Outside readers -------------------------------------------------------------------

std::string Output(const std::string& command) {
  std::string out;
  // The output may be binary, so it is appended by byte count and zero bytes survive. If the
  // command cannot be started the result is empty, which the callers' ASSERTs on the content
  // catch.
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// A placeable metafile of primitives and fills, drawn by ImageMagick
// (through libwmf) and by the platform's playback, agrees at points well
// inside and outside the shapes.
TEST(GdiPrimitives, OutsideAndOwnPlaybackOfAPictureAgree) {
  if (std::system("command -v convert >/dev/null") != 0) GTEST_SKIP() << "ImageMagick is not installed";
  std::string dir = ::testing::TempDir();
  std::string wmf = dir + "/cgiprims_scene.wmf", ppm = dir + "/cgiprims_scene.ppm";
  {
    // The inner block ends the device's life before anything reads the file, since the metafile
    // must be complete by then.
    DeviceOnDc device(true, kFillDevice, "cgi_gdi.2", wmf);
    ASSERT_EQ(device.result, CGI_OK);
    DeviceOnDc::SetViewport({0, 199, 200, -1});  // a 200 by 200 box
    // A frame round the picture: readers that size the picture by what it
    // draws see the whole box.
    DeviceOnDc::Send(Packet(OP_POLYLINE, {0, 0, 199, 0, 199, 199, 0, 199, 0, 0}));
    DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {1}));
    DeviceOnDc::Send(Packet(OP_FILLCOLR, {2}));
    DeviceOnDc::Send(Packet(OP_RECT, {20, 20, 90, 90}));
    DeviceOnDc::Send(Packet(OP_FILLCOLR, {4}));
    DeviceOnDc::Send(Packet(OP_POLYGON, {110, 20, 190, 20, 150, 90}));
    DeviceOnDc::Send(Packet(OP_FILLCOLR, {3}));
    DeviceOnDc::Send(Packet(OP_CIRCLE, {60, 150, 30}));
    DeviceOnDc::Send(Packet(OP_FILLCOLR, {1}));
    DeviceOnDc::Send(Packet(OP_POLYGONSET, {110, 110, 1, 140, 110, 1, 140, 140, 1, 110, 140, 3,  //
                                            160, 160, 1, 190, 160, 1, 190, 190, 1, 160, 190, 3}));
  }
  // The exit status is not looked at here; a failed conversion shows up as a missing P6 header in
  // the scan below.
  std::system(("convert -density 1440 " + wmf + " -background white -flatten -depth 8 " + ppm + " 2>/dev/null").c_str());
  std::string image = Output("cat " + ppm);
  int w = 0, h = 0, max = 0, used = 0;
  // The %n is not counted among the conversions, so 3 means that width, height and maximum were
  // all read. It leaves the offset just after the maximum, and a single whitespace byte separates
  // that from the pixels, hence used + 1.
  ASSERT_EQ(std::sscanf(image.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used), 3) << image.substr(0, 40);
  ASSERT_EQ(max, 255);
  const uint8_t* pixels = reinterpret_cast<const uint8_t*>(image.data()) + used + 1;
  // The samples index the buffer directly at three bytes per pixel, so the whole image has to be
  // there first.
  ASSERT_GE(image.size(), size_t(used + 1 + 3 * w * h));
  auto outside = [&](int x, int y) {
    const uint8_t* p = pixels + 3 * (size_t(y) * size_t(w) + size_t(x));
    return RGB(p[0], p[1], p[2]);
  };
  HDC dc = CreateCompatibleDC(HDC());
  HBITMAP bitmap = CreateBitmap(kSize, kSize, 1, 24, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, kSize, kSize};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // The platform plays the metafile after its placeable header.
  std::string file = Output("cat " + wmf);
  // The 22-byte placeable header and the 18-byte metafile header make 40 bytes, so anything longer
  // holds at least part of a record. Only the placeable header is cut off, because SetMetaFileBits
  // expects the plain metafile.
  ASSERT_GT(file.size(), 40u);
  HGLOBAL bits = GlobalAlloc(GHND, DWORD(file.size() - 22));
  std::memcpy(GlobalLock(bits), file.data() + 22, file.size() - 22);
  GlobalUnlock(bits);
  HMETAFILE mf = SetMetaFileBits(bits);
  ASSERT_TRUE(mf);
  PlayMetaFile(dc, mf);
  DeleteMetaFile(mf);
  // The points keep away from the edges, where two renderers may round differently. (150, 150)
  // lies between the two squares of the polygon set and shows that the subpaths are not joined by
  // a filled bridge.
  struct Sample {
    int x, y;
    COLORREF color;
  } samples[] = {{55, 55, kRed},   {150, 35, kBlue},  {60, 150, RGB(0, 255, 0)}, {125, 125, kBlack},
                 {175, 175, kBlack}, {150, 150, kWhite}, {10, 10, kWhite},         {100, 185, kWhite}};
  for (const Sample& s : samples) {
    EXPECT_EQ(GetPixel(dc, s.x, s.y) & 0xFFFFFF, s.color) << "own playback at " << s.x << "," << s.y;
    // The converted image may have another size than the picture, so each point is scaled by the
    // image's width and height before it is looked up.
    int x = s.x * w / kSize, y = s.y * h / kSize;
    EXPECT_EQ(outside(x, y), s.color) << "ImageMagick at " << s.x << "," << s.y << " of " << w << "x" << h;
  }
  // The old bitmap goes back into the DC first, because a bitmap that is still selected cannot be
  // deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  // After a failure both files stay on disk so that the two renderings can be compared.
  if (!::testing::Test::HasFailure()) {
    std::remove(wmf.c_str());
    std::remove(ppm.c_str());
  }
}

// ---- Bad input ---------------------------------------------------------------------------

TEST(GdiPrimitives, ShortAndLyingPacketsDrawNothing) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  // Only the length word is rewritten, low byte first, and the data stays. A polygon cut to 10
  // bytes has two points and half of a third by its length, although the buffer holds three, so a
  // handler that ignored the length would draw it.
  auto withLength = [](Bytes b, int length) {
    b[2] = uint8_t(length);
    b[3] = uint8_t(length >> 8);
    return b;
  };
  // A solid interior and visible edges make sure that any shape which does get through leaves
  // pixels that are not white.
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {1}));
  DeviceOnDc::Send(Packet(OP_EDGEVIS, {1}));
  const Bytes cases[] = {
      withLength(Packet(OP_POLYGON, {10, 10, 100, 10, 50, 80}), 10),
      withLength(Packet(OP_RECT, {10, 10, 100, 100}), 6),
      withLength(Packet(OP_CIRCLE, {50, 50, 20}), 4),
      Packet(OP_GDP, {-4, 3, 10, 10}),                        // points promised, not given
      Packet(OP_GDP, {-4, 200, 10, 10, 50, 50, 5, 5, 0}),     // count beyond the packet
      Packet(OP_GDP, {-1, 2, 10, 10, 50, 50, 2, 6}),          // Bezier kind above 5
      Packet(OP_GDP, {-9, 2, 10, 10, 50, 50, 0}),             // unknown identifier
      Packet(OP_GDP, {-7, 2, 10, 10, 50, 50, 0}),             // insert file
      Packet(OP_GDP, {-4, 3, 10, 10, 50, 50, 5, 5, 40}),      // data length beyond the packet
      withLength(Packet(OP_POLYGONSET, {10, 10, 1, 50, 10, 1, 50, 50, 3}), 16),
      withLength(Packet(OP_COLRTABLE, {0}), 1),
      Packet(OP_PATTABLE, {30, 8, 8, 0, 0}),                   // rows promised, not given
      Packet(OP_PATTABLE, {30, -8, 8, 0}),
      Packet(OP_PATTABLE, {30, 8, 8, -1, 0, 0}),               // cells behind an address
      withLength(Packet(OP_CHAREXPANFACTOR, {0}), 2),
      withLength(Packet(OP_LINECOLR, {2}), 0),
      withLength(Packet(OP_ASFS, {2, 1, 3}), 6),
  };
  for (const Bytes& packet : cases) DeviceOnDc::Send(packet);
  // The packets share one surface that is checked once at the end, so a case added to the list
  // must leave every pixel white. Packets that draw nothing by nature, such as the attribute ones,
  // are only shown to be handled.
  EXPECT_EQ(device.CountPixels(kWhite), kSize * kSize);
  bool missing = false;
  // The refused pattern tables leave no pixels to look for, so the lookup itself has to report
  // that index 30 was never stored.
  FindPattern(30, &missing);
  EXPECT_TRUE(missing);
}

TEST(GdiPrimitives, TextNotFinalWaitsForAFinalAppend) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  // The third word is the final flag, 0 here, and the string is empty because only the state
  // matters. Each append carries its own flag: 0 keeps the text pending, and 1 returns the device
  // to the picture body.
  Bytes text = Packet(OP_TEXT, {10, 10, 0, 0});
  DeviceOnDc::Send(text);
  EXPECT_EQ(TheDevice()->frame.state, kStateTextPending);
  DeviceOnDc::Send(Packet(OP_APPENDTEXT, {0, 0}));
  EXPECT_EQ(TheDevice()->frame.state, kStateTextPending);
  DeviceOnDc::Send(Packet(OP_APPENDTEXT, {1, 0}));
  EXPECT_EQ(TheDevice()->frame.state, kStateBody);
}

}  // namespace
