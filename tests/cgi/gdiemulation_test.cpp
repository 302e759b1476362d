// The built-in device's clipping, figures and emulated shapes: drawn
// through its element handlers into a memory metafile (checked by its
// records) or onto a memory DC (checked by pixels).
#include "cgi/gdiemulation.h"
#include "gdi_dc_fixture.h"

#include <cgicurves.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

using namespace gditest;
using Record = DeviceOnDc::Record;

std::vector<Record> Polylines(DeviceOnDc& device) { return DeviceOnDc::Only(device.Records(), META_POLYLINE); }

// The points of a polyline or polygon record.
std::vector<CgiPoint16> PointsOf(const Record& r) {
  std::vector<CgiPoint16> out;
  // A polyline or polygon record holds the point count first, then x and y in turn, so point i
  // sits at words 1 + 2i and 2 + 2i. The words {2, 0, 10, 100, 10} give (0, 10) and (100, 10). A
  // polygon set has several counts in front of its points and can't be read with this.
  for (int i = 0; i < r.words[0]; ++i) out.push_back({r.words[size_t(1 + 2 * i)], r.words[size_t(2 + 2 * i)]});
  return out;
}

// Writes into the setup of the current draw state, so a DeviceOnDc has to exist first, and the
// call has to come before the packets whose drawing it is to affect.
void SetModes(int16_t lineMode, int16_t fillMode) {
  TheDrawState()->setup->lineMode = lineMode;
  TheDrawState()->setup->fillMode = fillMode;
}

// The error code on top of the frame's stack, or 0 for an empty stack. The count is tested first
// because an empty stack would otherwise be indexed at -1.
int16_t TopError() {
  DeviceFrame& f = TheDevice()->frame;
  return f.stackCount ? f.stack[f.stackCount - 1].code : int16_t(0);
}

// ---- Clipping ----------------------------------------------------------------------

TEST(GdiClip, TheClipRectangleSavesTheDcOnlyWhenItLimitsTheDrawing) {
  ASSERT_TRUE(kDcRegistered);
  struct Case {
    const char* what;
    int indicator;
    std::initializer_list<int> rect;
    // Expected number of save, restore and clip records alike. The second case has clipping on but
    // still expects 0, since a rectangle equal to the whole extent cuts nothing off.
    size_t saves;
  } cases[] = {
      {"clipping off", 0, {10, 10, 50, 50}, 0},
      {"the VDC extent itself", 1, {0, 1600, 1600, 0}, 0},
      {"a smaller rectangle", 1, {50, 50, 10, 10}, 1},
  };
  for (const Case& c : cases) {
    DeviceOnDc device(true);
    ASSERT_EQ(device.result, CGI_OK);
    DeviceOnDc::Send(Packet(OP_CLIPRECT, c.rect));
    DeviceOnDc::Send(Packet(OP_CLIPIND, {c.indicator}));
    DeviceOnDc::Send(Packet(OP_POLYLINE, {0, 0, 100, 100}));
    const int16_t* stored = TheDevice()->clipRect;
    std::vector<int16_t> ordered(stored, stored + 4);
    auto records = device.Records();
    EXPECT_EQ(DeviceOnDc::Only(records, META_SAVEDC).size(), c.saves) << c.what;
    EXPECT_EQ(DeviceOnDc::Only(records, META_RESTOREDC).size(), c.saves) << c.what;
    auto clips = DeviceOnDc::Only(records, META_INTERSECTCLIPRECT);
    ASSERT_EQ(clips.size(), c.saves) << c.what;
    if (c.saves) {
      // Stored in order; the rectangle's far edges are inside it.
      EXPECT_EQ(ordered, (std::vector<int16_t>{10, 10, 50, 50}));
      // This record keeps its arguments in reverse: bottom, right, top, left. GDI leaves the right
      // and bottom edges out of a clip rectangle, so a far edge of 50 has to be passed as 51 for
      // the pixels at 50 to be drawn.
      EXPECT_EQ(clips[0].words, (std::vector<int16_t>{51, 51, 10, 10})) << c.what;
    }
  }
}

// The result is -1 for a box wholly outside, 1 for one wholly inside, 2 for one that is cut, and 0
// with clipping off. Only a result of 2 changes the box, which is trimmed in place to the part
// within the rectangle.
TEST(GdiClip, BoxOutcodesAgainstTheEffectiveRectangle) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  DeviceOnDc::Send(Packet(OP_CLIPRECT, {20, 20, 100, 100}));
  DeviceOnDc::Send(Packet(OP_CLIPIND, {1}));
  struct Case {
    GdiBox box;
    int16_t result;
    GdiBox after;
  } cases[] = {
      {{0, 30, 10, 40}, -1, {0, 30, 10, 40}},       // wholly left
      {{10, 30, 50, 40}, 2, {20, 30, 50, 40}},      // straddles the left edge
      {{30, 30, 40, 40}, 1, {30, 30, 40, 40}},      // inside
      {{0, 0, 300, 300}, 2, {20, 20, 100, 100}},    // around it
  };
  for (const Case& c : cases) {
    // ClipBoxOutcode leaves its result in clipActive, as checked below, so the flag is put back to
    // 1 to start every case from the same state.
    TheDevice()->clipActive = 1;
    GdiBox b = c.box;
    EXPECT_EQ(ClipBoxOutcode(b), c.result) << c.box.x1;
    EXPECT_EQ(TheDevice()->clipActive, c.result);
    EXPECT_EQ(b.x1, c.after.x1);
    EXPECT_EQ(b.x2, c.after.x2);
    EXPECT_EQ(b.y2, c.after.y2);
  }
  DeviceOnDc::Send(Packet(OP_CLIPIND, {0}));
  // This box lies far outside the rectangle of 20 to 100 set above, yet with the indicator off the
  // answer is 0 and not -1.
  GdiBox far{500, 500, 600, 600};
  EXPECT_EQ(ClipBoxOutcode(far), 0);
  // The point with x 32767 must be left out of the box: counted in, it would make x2 32767, while
  // the other three points give 7.
  const CgiPoint16 points[] = {{5, 9}, {32767, 0}, {-4, 20}, {7, -3}};
  GdiBox box = PointsBoundingBox(points, 4);
  EXPECT_EQ(box.x1, -4);
  EXPECT_EQ(box.y1, -3);
  EXPECT_EQ(box.x2, 7);
  EXPECT_EQ(box.y2, 20);
}

// Random polygons clip a full black fill; away from the edges every pixel
// is black exactly when its centre is inside by the even-odd rule.
TEST(GdiClip, APolygonClipMatchesTheEvenOddRule) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  // The fixed seed makes the rings the same on every run with a given standard library, so a
  // failing round can be repeated.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(5, 195);
  for (int round = 0; round < 6; ++round) {
    RECT all{0, 0, kSize, kSize};
    HDC dc = TheDrawState()->outputDc;
    // Wipes the black left by the round before. It has to happen before the clip is set, or the
    // pixels outside the new ring would keep their old colour.
    FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    std::vector<CgiPoint16> ring;
    // The rounds use 3, 5, 7, 9, 11 and 13 corners. With random corners the longer rings usually
    // cross themselves, which is where the even-odd rule differs from a winding rule.
    for (int i = 0; i < 3 + round * 2; ++i) ring.push_back({int16_t(coordinate(random)), int16_t(coordinate(random))});
    ClipToPolygon(int16_t(ring.size()), ring.data());
    ASSERT_EQ(TheDrawState()->clipLevel, 1);
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    PopClipLevel();
    EXPECT_EQ(TheDrawState()->clipLevel, 0);
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        double px = x + 0.5, py = y + 0.5, nearest = 1e9;
        bool inside = false;
        for (size_t i = 0; i < ring.size(); ++i) {
          CgiPoint16 a = ring[i], b = ring[(i + 1) % ring.size()];
          // Counts the edges crossed by a ray from the pixel centre to the right. Centres lie at
          // half units and corners at whole ones, so the ray never meets a corner exactly, and the
          // division is reached only when a.y and b.y differ.
          if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * (b.x - a.x) / double(b.y - a.y)) inside = !inside;
          double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
          // Position of the point on the edge nearest to the pixel, from 0 at a to 1 at b. The
          // clamp keeps it on the segment; two equal neighbouring corners have length 0 and use a
          // itself, which avoids dividing by zero.
          double t = len2 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
          nearest = std::min(nearest, std::hypot(px - a.x - t * dx, py - a.y - t * dy));
        }
        // Pixels within 1.5 of an edge are not compared, since rounding may put them on either
        // side. All the others have to agree, both black inside and not black outside.
        if (nearest > 1.5 && (device.Pixel(x, y) == kBlack) != inside) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "round " << round;
  }
}

// ---- Figures -------------------------------------------------------------------------

TEST(GdiFigures, TwoOverlappingSquaresFillAsOnePolygonSet) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {1}));
  DeviceOnDc::Send(Packet(OP_BEGINFIGURE, {}));
  EXPECT_EQ(TheDevice()->frame.state, kStateFigureOpen);
  // Both start on (10, 10); the first is given open, as a polyline.
  DeviceOnDc::Send(Packet(OP_POLYLINE, {10, 10, 60, 10, 60, 60, 10, 60}));
  // Ends the first subpath, so that the square that follows becomes a second one and doesn't
  // continue the first.
  DeviceOnDc::Send(Packet(OP_NEWREGION, {}));
  DeviceOnDc::Send(Packet(OP_POLYGON, {10, 10, 90, 10, 90, 90, 10, 90}));
  DeviceOnDc::Send(Packet(OP_ENDFIGURE, {}));
  EXPECT_EQ(TheDevice()->frame.state, kStateBody);
  auto records = device.Records();
  EXPECT_TRUE(DeviceOnDc::Only(records, META_POLYGON).empty());
  auto sets = DeviceOnDc::Only(records, META_POLYPOLYGON);
  ASSERT_EQ(sets.size(), 1u);
  const std::vector<int16_t>& w = sets[0].words;
  // The words are the number of polygons, one point count for each, then all the points in a
  // single list. With two polygons the points start at word 3.
  ASSERT_EQ(w[0], 2);
  EXPECT_EQ(w[1], 5);  // each subpath closed
  EXPECT_EQ(w[2], 5);
  // The list ends on its first point: the last point and the last
  // subpath's first move one unit right and down.
  EXPECT_EQ(std::vector<int16_t>(w.begin() + 3, w.begin() + 5), (std::vector<int16_t>{10, 10}));
  // The first subpath takes 5 points of 2 words from word 3, so the second starts at 3 + 10 = 13.
  // It was sent as (10, 10) and is recorded as (11, 11).
  EXPECT_EQ(std::vector<int16_t>(w.begin() + 13, w.begin() + 15), (std::vector<int16_t>{11, 11}));
  EXPECT_EQ(std::vector<int16_t>(w.end() - 2, w.end()), (std::vector<int16_t>{11, 11}));
}

TEST(GdiFigures, TheBufferGrowsInStepsUntilItWouldReach32767Bytes) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {1}));
  std::vector<CgiPoint16> many(8190);
  // Lays the points on a grid 180 wide, so that no two of them are equal and none could drop out
  // as a repetition.
  for (size_t i = 0; i < many.size(); ++i) many[i] = {int16_t(i % 180), int16_t(i / 180)};
  BeginFigure();
  AddFigurePoints(300, many.data());
  // 300 points of 4 bytes take 1200 bytes, for which one step to 2048 is enough.
  EXPECT_EQ(TheDevice()->figurePoints.capacity, 2048);
  // Brings the figure to 6300 points or 25200 bytes. The buffer has to grow several times, but
  // stays below the limit, so no error is expected.
  AddFigurePoints(6000, many.data() + 300);
  EXPECT_EQ(TheDevice()->frame.stackCount, 0);
  EndFigure();
  EXPECT_EQ(DeviceOnDc::Only(device.Records(), META_POLYGON).size(), 1u);

  DeviceOnDc big(true);
  BeginFigure();
  // 8190 points take 32760 bytes. That is still under 32767, but the buffer grows in steps, and
  // the next multiple of 2048 is 32768.
  AddFigurePoints(int16_t(many.size()), many.data());
  EXPECT_EQ(TopError(), CGI_ERR_MEMORY);
  EXPECT_EQ(TheDevice()->figureCount, 0);
  AddFigurePoints(3, many.data());  // dropped after the overflow
  EXPECT_EQ(TheDevice()->figureCount, 0);
  // Closing the figure has to bring the frame back to the body state even after the overflow; it
  // just leaves no polygon behind.
  EndFigure();
  EXPECT_EQ(TheDevice()->frame.state, kStateBody);
  EXPECT_TRUE(DeviceOnDc::Only(big.Records(), META_POLYGON).empty());
}

// ---- Lines ----------------------------------------------------------------------------

TEST(GdiLines, DottedLinesByPenOrByDashes) {
  struct Case {
    const char* what;
    int16_t lineMode;
    int width;
    // Expected record counts. A dot is one unit long and the gap three. With the unit at 5, dots
    // start at 0, 20, 40, 60 and 80, which makes five; at width 8 the unit is 8, and they start at
    // 0, 32, 64 and 96, which makes four.
    size_t polylines, polygons;
    int firstEnd;  // x of the first dash's end
  } cases[] = {
      {"a dotted pen", kLineDevice, 1, 1, 0, 100},
      {"5-unit dots every 20 units", kLineEmulated, 3, 5, 0, 5},
      {"outlined dots with butt ends", kLineEmulated, 8, 0, 4, 8},
  };
  for (const Case& c : cases) {
    DeviceOnDc device(true);
    ASSERT_EQ(device.result, CGI_OK);
    SetModes(c.lineMode, kFillDevice);
    DeviceOnDc::Send(Packet(OP_LINETYPE, {3}));
    DeviceOnDc::Send(Packet(OP_LINEWIDTH, {c.width}));
    DeviceOnDc::Send(Packet(OP_POLYLINE, {0, 10, 100, 10}));
    auto records = device.Records();
    auto lines = DeviceOnDc::Only(records, META_POLYLINE);
    auto polygons = DeviceOnDc::Only(records, META_POLYGON);
    ASSERT_EQ(lines.size(), c.polylines) << c.what;
    ASSERT_EQ(polygons.size(), c.polygons) << c.what;
    if (c.polylines == 5) {
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[size_t(i)].words, (std::vector<int16_t>{2, int16_t(20 * i), 10, int16_t(20 * i + 5), 10}))
            << c.what;
      }
    }
    if (c.lineMode == kLineDevice) {
      auto pens = DeviceOnDc::Only(records, META_CREATEPENINDIRECT);
      ASSERT_FALSE(pens.empty());
      EXPECT_EQ(pens.back().words[0], PS_DOT);
    }
    if (c.polygons) {
      // Each dot is a band from x to x + 8, 8 units wide.
      std::vector<CgiPoint16> band = PointsOf(polygons[0]);
      // Four corners and the first one again to close the ring. Their y values are 10 less and
      // plus half the width of 8, hence 6 and 14.
      ASSERT_EQ(band.size(), 5u);
      for (CgiPoint16 p : band) {
        EXPECT_TRUE(p.x == 0 || p.x == c.firstEnd) << c.what << " " << p.x;
        EXPECT_TRUE(p.y == 6 || p.y == 14) << c.what << " " << p.y;
      }
    }
  }
}

TEST(GdiLines, TheDashPatternRunsOnThroughCorners) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  SetModes(kLineEmulated, kFillDevice);
  // Dashes of 20, gaps of 15 at the floor unit of 5; a dashed line of width
  // 1 would be the device's dashed pen.
  DeviceOnDc::Send(Packet(OP_LINETYPE, {2}));
  DeviceOnDc::Send(Packet(OP_LINEWIDTH, {3}));
  DeviceOnDc::Send(Packet(OP_POLYLINE, {0, 10, 10, 10, 10, 60}));
  auto lines = Polylines(device);
  ASSERT_EQ(lines.size(), 2u);
  // The first dash uses 10 of its 20 units up to the corner and the other 10 going down to y 20,
  // so the corner is a point inside one record. The gap of 15 then ends at y 35, and the next dash
  // runs to 55. The last 5 units fall in a gap.
  EXPECT_EQ(lines[0].words, (std::vector<int16_t>{3, 0, 10, 10, 10, 10, 20}));
  EXPECT_EQ(lines[1].words, (std::vector<int16_t>{2, 10, 35, 10, 55}));
}

TEST(GdiLines, ClippedDashesStartAtTheEdgeAndSkipOutsideSegments) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  SetModes(kLineEmulated, kFillDevice);
  DeviceOnDc::Send(Packet(OP_CLIPRECT, {50, 0, 150, 100}));
  DeviceOnDc::Send(Packet(OP_CLIPIND, {1}));
  DeviceOnDc::Send(Packet(OP_LINETYPE, {2}));
  DeviceOnDc::Send(Packet(OP_LINEWIDTH, {3}));
  // A segment wholly above the rectangle draws nothing; a horizontal run
  // that starts left of it starts its pattern at the edge.
  DeviceOnDc::Send(Packet(OP_POLYLINE, {0, -50, 40, -50}));
  DeviceOnDc::Send(Packet(OP_POLYLINE, {0, 50, 120, 50}));
  auto lines = Polylines(device);
  ASSERT_FALSE(lines.empty());
  // The dash runs from 50 to 70. Had the pattern started at x 0, its dashes would be 0 to 20 and
  // 35 to 55, and the first visible piece would end at 55. That this is record 0 also shows that
  // the polyline at y -50 left nothing.
  EXPECT_EQ(lines[0].words, (std::vector<int16_t>{2, 50, 50, 70, 50}));
  for (const Record& r : lines)
    for (CgiPoint16 p : PointsOf(r)) EXPECT_GE(p.x, 50);
}

TEST(GdiLines, TypeZeroAndPenUpMarksEndTheWalk) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  SetModes(kLineEmulated, kFillDevice);
  DeviceOnDc::Send(Packet(OP_LINETYPE, {0}));
  DeviceOnDc::Send(Packet(OP_POLYLINE, {0, 10, 100, 10}));
  // Straight to the dashes: an empty pattern is drawn solid, and a pen-up
  // mark ends the open dash.
  ResolveLineAttributes();
  CgiPoint16 line[] = {{0, 40}, {10, 40}, {32767, 32767}, {20, 40}, {30, 40}};
  // At a unit of 5 a dash of this type is 20 long and the two pieces are 10 each, so no gap falls
  // inside them: the break between the second and third record comes from the mark alone.
  DrawDashes(5, line, 2, 5.0);
  auto lines = Polylines(device);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].words, (std::vector<int16_t>{2, 0, 10, 100, 10}));
  EXPECT_EQ(lines[1].words, (std::vector<int16_t>{2, 0, 40, 10, 40}));
  EXPECT_EQ(lines[2].words, (std::vector<int16_t>{2, 20, 40, 30, 40}));
}

// An arrowhead at the start: a filled triangle in the line's colour whose
// tip is the line's first point, the line itself starting inside it.
TEST(GdiLines, AnArrowheadPullsTheLineIntoIt) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  SetModes(kLineEmulated, kFillDevice);
  TheDevice()->attributes.line.startEnd = {2, 10.0, 2.0};  // 10 units across, 20 along
  DeviceOnDc::Send(Packet(OP_POLYLINE, {20, 50, 180, 50}));
  auto polygons = DeviceOnDc::Only(device.Records(), META_POLYGON);
  ASSERT_EQ(polygons.size(), 2u);
  std::vector<CgiPoint16> arrow = PointsOf(polygons[0]);
  ASSERT_EQ(arrow.size(), 4u);
  // The base of the triangle lies 20 units along the line from its tip at x 20, and its corners
  // are 5 units, half the breadth, to either side. The absolute value leaves open which side comes
  // first.
  EXPECT_EQ(arrow[0].x, 40);
  EXPECT_EQ(std::abs(arrow[0].y - 50), 5);
  EXPECT_EQ(arrow[1].x, 20);
  EXPECT_EQ(arrow[1].y, 50);
  EXPECT_EQ(arrow[2].x, 40);
  // The body, outlined at the least width of 3, from the arrow's middle.
  GdiBox body = PointsBoundingBox(PointsOf(polygons[1]).data(), polygons[1].words[0]);
  // The body starts at 20 + 20 / 2 = 30, under the triangle, so its blunt end doesn't show beside
  // the tip.
  EXPECT_EQ(body.x1, 30);
  EXPECT_EQ(body.x2, 180);
  EXPECT_LE(body.y2 - body.y1, 4);
}

TEST(GdiLines, ARightAngleMitreIsSquare) {
  DeviceOnDc device;
  ASSERT_EQ(device.result, CGI_OK);
  SetModes(kLineEmulated, kFillDevice);
  // Join 0 is the mitre. It is written straight into the attributes, before the polyline is sent.
  TheDevice()->attributes.line.join = 0;
  DeviceOnDc::Send(Packet(OP_LINEWIDTH, {20}));
  DeviceOnDc::Send(Packet(OP_POLYLINE, {50, 150, 50, 50, 150, 50}));
  // The outer mitre point is (40, 40), w / sqrt 2 from the corner: the
  // corner pixels are drawn, nothing beyond them.
  EXPECT_EQ(device.Pixel(41, 41), kBlack);
  EXPECT_EQ(device.Pixel(42, 45), kBlack);
  EXPECT_EQ(device.Pixel(37, 37), kWhite);
  EXPECT_EQ(device.Pixel(55, 55), kBlack);  // the inner side is covered
  // Both arms are 20 wide and so cover 40 to 60 across their direction. Their inner edges meet at
  // (60, 60), which puts (55, 55) inside and (65, 65) outside.
  EXPECT_EQ(device.Pixel(65, 65), kWhite);
}

TEST(GdiLines, ASharpCornerIsBevelledAndHugeWidthsStayInRange) {
  struct Case {
    int width;
    std::initializer_list<int> line;
    // For the first case this is the corner's x of 180, half the width of 20, and one unit for
    // rounding.
    int most;  // no point of any polygon lies farther right
  } cases[] = {
      // A 2-degree corner at (180, 100): unlimited, its mitre point would
      // lie some 570 units beyond the corner.
      {20, {20, 100, 180, 100, 20, 106}, 191},
      {30000, {0, 0, 100, 0, 0, 3}, 32767},
  };
  for (const Case& c : cases) {
    DeviceOnDc device(true);
    ASSERT_EQ(device.result, CGI_OK);
    SetModes(kLineEmulated, kFillDevice);
    TheDevice()->attributes.line.join = 0;
    DeviceOnDc::Send(Packet(OP_LINEWIDTH, {c.width}));
    DeviceOnDc::Send(Packet(OP_POLYLINE, c.line));
    auto polygons = DeviceOnDc::Only(device.Records(), META_POLYGON);
    // Without this check the loop below would pass with nothing drawn at all.
    ASSERT_FALSE(polygons.empty());
    for (const Record& r : polygons)
      for (CgiPoint16 p : PointsOf(r)) EXPECT_LE(p.x, c.most) << c.width;
  }
}

// ---- Arcs, markers and curves ----------------------------------------------------------

TEST(GdiArcs, CirclesAndArcsAreTessellatedWithinTheTolerance) {
  DeviceOnDc device(true, kFillEmulated);
  ASSERT_EQ(device.result, CGI_OK);
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {1}));
  DeviceOnDc::Send(Packet(OP_CIRCLE, {100, 100, 100}));
  // Centre, start direction (1, 0), end direction (0, 1) and radius 60, so the arc has to run from
  // (160, 100) to (100, 160).
  DeviceOnDc::Send(Packet(OP_CIRCARCCTR, {100, 100, 1, 0, 0, 1, 60}));  // a quarter
  auto records = device.Records();
  auto polygons = DeviceOnDc::Only(records, META_POLYGON);
  auto lines = DeviceOnDc::Only(records, META_POLYLINE);
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_EQ(polygons[0].words[0], 45);  // 44 steps, closed
  EXPECT_TRUE(DeviceOnDc::Only(records, META_ELLIPSE).empty());
  ASSERT_EQ(lines.size(), 1u);
  std::vector<CgiPoint16> arc = PointsOf(lines[0]);
  EXPECT_EQ(arc.front().x, 160);
  EXPECT_EQ(arc.front().y, 100);
  EXPECT_EQ(arc.back().x, 100);
  EXPECT_EQ(arc.back().y, 160);
  for (const std::vector<CgiPoint16>& points : {PointsOf(polygons[0]), arc}) {
    // Tells the two lists apart by length: the full circle has 45 points, while a quarter of a
    // smaller one needs far fewer.
    double r = points.size() > 40 ? 100 : 60;
    for (size_t i = 0; i < points.size(); ++i) {
      // Rounded vertices on the circle; chords never farther in than the
      // tolerance (with the vertices' rounding).
      EXPECT_NEAR(std::hypot(points[i].x - 100, points[i].y - 100), r, 0.71);
      if (i == 0) continue;
      double mx = (points[i].x + points[i - 1].x) / 2.0, my = (points[i].y + points[i - 1].y) / 2.0;
      // The middle of a chord is its point nearest the centre. 0.25 is the tolerance, and 0.71 is
      // half the diagonal of a unit square, the farthest that rounding can move a vertex. For
      // radius 100 the middle must be at least 99.04 out.
      EXPECT_GE(std::hypot(mx - 100, my - 100), r - 0.25 - 0.71);
    }
  }
}

TEST(GdiArcs, DegenerateArcs) {
  struct Case {
    const char* what;
    Bytes packet;
    uint16_t function;
    // 0 means that no record may appear, and -1 that the points are checked by position instead of
    // by count. Closed shapes count the repeated first point, so three collinear points give 3
    // when open and 4 when closed.
    int points;  // of the one record
  } cases[] = {
      {"collinear open arc", Packet(OP_CIRCARC3PT, {0, 0, 50, 50, 100, 100}), META_POLYLINE, 3},
      {"collinear closed arc", Packet(OP_CIRCARC3PTCLOSE, {0, 0, 50, 50, 100, 100, 1}), META_POLYGON, 4},
      {"repeated points", Packet(OP_CIRCARC3PT, {9, 9, 9, 9, 9, 9}), META_POLYLINE, 0},
      {"zero radius", Packet(OP_CIRCARCCTRCLOSE, {50, 50, 1, 0, 0, 1, 0, 1}), META_POLYGON, 3},
      {"zero ellipse", Packet(OP_ELLIPSE, {50, 50, 50, 50, 50, 50}), META_POLYGON, 3},
      {"half circle through three points", Packet(OP_CIRCARC3PT, {0, 50, 50, 0, 100, 50}), META_POLYLINE, -1},
  };
  for (const Case& c : cases) {
    DeviceOnDc device(true);
    ASSERT_EQ(device.result, CGI_OK);
    DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {1}));
    DeviceOnDc::Send(c.packet);
    auto records = DeviceOnDc::Only(device.Records(), c.function);
    if (c.points == 0) {
      EXPECT_TRUE(records.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(records.size(), 1u) << c.what;
    if (c.points > 0) {
      EXPECT_EQ(records[0].words[0], c.points) << c.what;
      continue;
    }
    // The arc runs from the first point over the middle one to the last.
    std::vector<CgiPoint16> arc = PointsOf(records[0]);
    EXPECT_EQ(arc.front().x, 0);
    EXPECT_EQ(arc.back().x, 100);
    // The circle through the three points has its centre at (50, 50) and radius 50. An arc taken
    // the wrong way round would go down to y 100, so the bound of 50 shows that it passes through
    // (50, 0).
    for (CgiPoint16 p : arc) EXPECT_LE(p.y, 50) << c.what;
  }
}

TEST(GdiMarkers, TemplatesScaleToTheMarkerSize) {
  struct Case {
    int type;
    uint16_t function;
    size_t records;
    // Number of points in the first record only. Type 2 is drawn as two separate strokes of 2
    // points each.
    int points;
  } cases[] = {
      {4, META_POLYLINE, 1, 37},
      {0, META_POLYLINE, 0, 0},
      {-6, META_POLYGON, 1, 5},
      {2, META_POLYLINE, 2, 2},
  };
  for (const Case& c : cases) {
    DeviceOnDc device(true);
    ASSERT_EQ(device.result, CGI_OK);
    TheDevice()->attributes.marker.entries[0].type = int16_t(c.type);
    DeviceOnDc::Send(Packet(OP_MARKERSIZE, {20}));
    DeviceOnDc::Send(Packet(OP_POLYMARKER, {100, 100}));
    auto records = device.Records();
    auto found = DeviceOnDc::Only(records, c.function);
    ASSERT_EQ(found.size(), c.records) << c.type;
    if (!c.records) {
      // A marker of type 0 leaves neither lines nor polygons.
      EXPECT_TRUE(DeviceOnDc::Only(records, META_POLYGON).empty());
      continue;
    }
    EXPECT_EQ(found[0].words[0], c.points) << c.type;
    // The design square of 200 becomes the size of 20.
    GdiBox box = PointsBoundingBox(PointsOf(found[0]).data(), found[0].words[0]);
    // The scale is 20 / 200 = 0.1, so a design offset of 100 becomes 10, and the marker at (100,
    // 100) spans 90 to 110.
    EXPECT_GE(box.x1, 90) << c.type;
    EXPECT_LE(box.x2, 110) << c.type;
  }
  std::vector<cgicurves::MarkerPoint> design;
  for (int type = cgicurves::kMarkerTypeFirst; type <= cgicurves::kMarkerTypeLast; ++type) {
    EXPECT_EQ(cgicurves::MarkerTemplate(type, design) == cgicurves::kMarkerNothing, type == 0) << type;
    // Some designs reach a little beyond the half square of 100, up to 105 across and 114 up or
    // down, which at size 20 is 10.5 and 11.4 units.
    for (auto p : design) EXPECT_TRUE(std::abs(p.x) <= 105 && std::abs(p.y) <= 114) << type;
  }
}

TEST(GdiCurves, BezierAndSplinePointsByTable) {
  struct Case {
    const char* what;
    Bytes packet;
    size_t count;
    // Pairs of an index into the drawn polyline and the point expected there. Sixteen steps and
    // the start make 17 points. Halfway along the cubic, x is 80 and y is 160 * 3/4 = 120.
    std::vector<std::pair<size_t, CgiPoint16>> points;
  } cases[] = {
      {"cubic in sixteenths", Packet(OP_GDP, {-1, 4, 0, 0, 0, 160, 160, 160, 160, 0, 2, 3}), 17,
       {{0, {0, 0}}, {1, {1, 28}}, {8, {80, 120}}, {16, {160, 0}}}},
      // Sixteenths floor: the first step is (-0.18, 1.1) before the shift;
      // one repeated point is removed.
      {"quadratic with negative points", Packet(OP_GDP, {-1, 3, 0, 0, -1, 16, -16, 0, 2, 2}), 16,
       {{1, {-1, 1}}, {7, {-5, 8}}, {15, {-16, 0}}}},
      {"three-point spline, mode 0", Packet(OP_GDP, {-3, 3, 0, 0, 80, 160, 160, 0, 0}), 17,
       {{0, {0, 0}}, {4, {40, 120}}, {8, {80, 160}}, {16, {160, 0}}}},
      {"a group of kind 4 is its end points", Packet(OP_GDP, {-1, 5, 0, 0, 5, 9, 9, 5, 20, 20, 40, 0, 2, 4}), 2,
       {{0, {0, 0}}, {1, {40, 0}}}},
  };
  for (const Case& c : cases) {
    DeviceOnDc device(true);
    ASSERT_EQ(device.result, CGI_OK);
    DeviceOnDc::Send(c.packet);
    auto lines = Polylines(device);
    ASSERT_EQ(lines.size(), 1u) << c.what;
    std::vector<CgiPoint16> got = PointsOf(lines[0]);
    // Also guards the indexing below. In the quadratic case steps 4 and 5 both come to (-2, 6), so
    // 16 points remain and step 8 is found at index 7. Its x is -4.5, which floors to -5, where
    // truncation would give -4.
    ASSERT_EQ(got.size(), c.count) << c.what;
    for (auto [at, p] : c.points) {
      EXPECT_EQ(got[at].x, p.x) << c.what << " " << at;
      EXPECT_EQ(got[at].y, p.y) << c.what << " " << at;
    }
  }
  // Longer splines: mode 4 first, mode 2 between, mode 6 last.
  auto pieces = cgicurves::SplinePieces(7);
  ASSERT_EQ(pieces.size(), 4u);
  // The mode depends on where a piece stands in the curve, and the starts checked here, 2 and 3,
  // are one point apart.
  EXPECT_EQ(pieces[0].mode, 4);
  EXPECT_EQ(pieces[1].mode, 2);
  EXPECT_EQ(pieces[2].first, 2);
  EXPECT_EQ(pieces[3].mode, 6);
  EXPECT_EQ(pieces[3].first, 3);
}

// A figure is collected as lists of points and filled as a single polygon set, so GDI's own
// ellipse and round rectangle calls can't contribute to it. Both shapes have to arrive as rings of
// points.
TEST(GdiCurves, RoundRectanglesAndCirclesInFiguresAreEmulated) {
  DeviceOnDc device(true);
  ASSERT_EQ(device.result, CGI_OK);
  DeviceOnDc::Send(Packet(OP_FILLINTSTYLE, {1}));
  DeviceOnDc::Send(Packet(OP_BEGINFIGURE, {}));
  DeviceOnDc::Send(Packet(OP_GDP, {-4, 3, 10, 10, 90, 60, 10, 10, 0}));
  DeviceOnDc::Send(Packet(OP_CIRCLE, {150, 150, 20}));
  DeviceOnDc::Send(Packet(OP_ENDFIGURE, {}));
  auto records = device.Records();
  EXPECT_TRUE(DeviceOnDc::Only(records, META_ROUNDRECT).empty());
  EXPECT_TRUE(DeviceOnDc::Only(records, META_ELLIPSE).empty());
  auto sets = DeviceOnDc::Only(records, META_POLYPOLYGON);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].words[0], 2);
  // The round rectangle's ring stays within its box.
  std::vector<int16_t> w = sets[0].words;
  // Word 1 is the point count of the first subpath, the round rectangle, since subpaths keep the
  // order in which they were sent. Its points start at word 3, after the two counts.
  for (int i = 0; i < w[1]; ++i) {
    int16_t x = w[size_t(3 + 2 * i)], y = w[size_t(4 + 2 * i)];
    EXPECT_TRUE(x >= 10 && x <= 90 && y >= 10 && y <= 60) << x << "," << y;
  }
}

// Packets that lie about their counts or carry degenerate geometry: nothing
// is read outside the packet (the sanitizers watch) and every one ends.
TEST(GdiEmulation, BadInputEndsAndReadsNothingOutside) {
  // The curve packet with a count of 400, for example, carries the coordinates of a single point.
  // Others use the extreme 16-bit values, where differences and squares no longer fit into 16
  // bits.
  const Bytes packets[] = {
      Packet(OP_POLYMARKER, {5}),
      Packet(OP_CIRCARC3PT, {1, 2, 3}),
      Packet(OP_CIRCARCCTR, {0, 0, 0, 0, 0, 0, 32767}),
      Packet(OP_CIRCARCCTRCLOSE, {-32768, -32768, 1, 0, 1, 0, -32768, 0}),
      Packet(OP_ELLIPARC, {0, 0, 32767, 0, 0, -32768, 1, 1, 1}),
      Packet(OP_ELLIPARCCLOSE, {0, 0, 32767, 0, 0, -32768, 1, 1, -1, -1, 0}),
      Packet(OP_CIRCARC3PT, {0, 0, 1, 0, 32767, 1}),
      Packet(OP_GDP, {-1, 400, 0, 0}),
      Packet(OP_GDP, {-1, 3, 0, 0, 5, 5, 9, 9, 2, 0}),
      Packet(OP_GDP, {-2, 2, 0, 0, 5, 5, 10, 1, 0, 0, 0, 0}),
      Packet(OP_GDP, {-3, 2, 0, 0, 5, 5, 0}),
      Packet(OP_GDP, {-3, 5, 32767, 32767, -32768, -32768, 32767, -32768, -32768, 32767, 0, 0, 0}),
      Packet(OP_GDP, {-4, 3, 0, 0, 0, 0, 0, 0, 0}),
      Packet(OP_GDP, {-4, 3, 0, 0, 100, 100, 32767, -32768, 0}),
      Packet(OP_CLIPRECT, {1, 2}),
      Packet(OP_POLYLINE, {0, 0, 32767, 32767, 5, 5}),
  };
  // Two widths and four line types make eight runs, covering thin and very wide lines as well as
  // solid and patterned ones.
  for (int16_t width : {1, 30000}) {
    for (int16_t type : {0, 1, 3, -3}) {
      DeviceOnDc device(true, kFillEmulated);
      ASSERT_EQ(device.result, CGI_OK);
      SetModes(kLineEmulated, kFillEmulated);
      TheDevice()->attributes.line.join = 0;
      DeviceOnDc::Send(Packet(OP_LINEWIDTH, {width}));
      DeviceOnDc::Send(Packet(OP_LINETYPE, {type}));
      DeviceOnDc::Send(Packet(OP_EDGEVIS, {1}));
      // Clipping is switched on so that the packets also pass through the code that cuts shapes
      // and dashes at the rectangle.
      DeviceOnDc::Send(Packet(OP_CLIPRECT, {10, 10, 150, 150}));
      DeviceOnDc::Send(Packet(OP_CLIPIND, {1}));
      auto start = std::chrono::steady_clock::now();
      for (const Bytes& p : packets) DeviceOnDc::Send(p);
      DeviceOnDc::Send(Packet(OP_BEGINFIGURE, {}));
      // The same packets again with a figure open, where shapes add points to the figure's buffer
      // instead of being drawn at once.
      for (const Bytes& p : packets) DeviceOnDc::Send(p);
      DeviceOnDc::Send(Packet(OP_ENDFIGURE, {}));
      // A generous bound meant to catch a walk that goes on almost without end, not to measure
      // speed.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << width << " " << type;
    }
  }
  // A unit too small to measure has no pattern to walk.
  DeviceOnDc device(true);
  // DrawDashes is called directly here and not through a packet's handler, so the line attributes
  // have to be resolved first.
  ResolveLineAttributes();
  CgiPoint16 line[] = {{0, 0}, {30000, 0}};
  // With a unit of 0.1 a dot and its gap take 0.4, which would make 75000 dots over 30000 units.
  // One solid polyline is expected instead.
  DrawDashes(2, line, 3, 0.1);
  EXPECT_EQ(Polylines(device).size(), 1u);
}

}  // namespace
