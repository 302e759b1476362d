// The envelope record and its mapping: the outline the add commands make,
// exact mappings of straight outlines, a bent warp and a perspective against
// the continuous patch their grids sample, folded outlines, the grid stack,
// and a warped object's box and hit test.
#include "effects/envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/atombuffer.h"
#include "base/preferences.h"
#include "base/viewtable.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/drawsettings.h"
#include "model/liststore.h"
#include "model/select.h"
#include "model/upcalls.h"
#include "render/views.h"
#include "../model/objectwriter.h"

namespace {

std::vector<uint16_t> Record(uint8_t type, Box box, EnvelopeMesh mesh) {
  std::vector<uint16_t> r(EnvelopeRecordWords(mesh));
  EXPECT_EQ(MakeEnvelopeRecord(r.data(), type, box, mesh), r.size());
  return r;
}

// Every outline point of a record (the start, both controls and the end of
// each curve) given to f, which may move it.
void EachOutlinePoint(std::vector<uint16_t>& r, const std::function<void(int16_t*, int16_t*)>& f) {
  for (size_t at = kSubpathHeaderWords; at < r.size(); at += AtomLength(&r[at])) {
    uint16_t* c = &r[at];
    auto point = [&](int index) {
      int16_t x = AtomShort(c, index), y = AtomShort(c, index + 1);
      f(&x, &y);
      SetAtomWord(c, index, uint16_t(x));
      SetAtomWord(c, index + 1, uint16_t(y));
    };
    if (AtomTypeByte(c) == AT_MOVE_TO) point(kPointX);
    if (AtomTypeByte(c) == AT_CURVE_TO)
      for (int index : {kCurveC1X, kCurveC2X, kCurveEndX}) point(index);
  }
}

// Moves the outline points that lie exactly at (x, y).
void MoveOutlinePoint(std::vector<uint16_t>& r, CoordPoint from, int dx, int dy) {
  EachOutlinePoint(r, [&](int16_t* x, int16_t* y) {
    if (*x == from.x && *y == from.y) *x = int16_t(*x + dx), *y = int16_t(*y + dy);
  });
}

std::vector<uint16_t*> CurveAtoms(std::vector<uint16_t>& r) {
  std::vector<uint16_t*> out;
  for (size_t at = kSubpathHeaderWords; at < r.size(); at += AtomLength(&r[at]))
    if (AtomTypeByte(&r[at]) == AT_CURVE_TO) out.push_back(&r[at]);
  return out;
}

void Build(std::vector<uint16_t>& r) {
  WarpRequest rq{0, r.data(), {}};
  WarpCommand(AtomTypeByte(r.data()) == AT_WARP ? WC_BUILD_WARP : WC_BUILD_PERSPECTIVE, &rq);
  WarpCommand(WC_ACTIVATE, &rq);
}

void Pop() {
  WarpRequest rq{};
  WarpCommand(WC_POP, &rq);
}

void RecalcPerspective(std::vector<uint16_t>& r) {
  WarpRequest rq{0, r.data(), {}};
  WarpCommand(WC_RECALC_PERSPECTIVE, &rq);
}

CoordPoint Map(int x, int y) {
  int16_t xy[2] = {int16_t(x), int16_t(y)};
  WarpRequest rq{1, xy, {}};
  WarpCommand(WC_MAP_POINTS, &rq);
  return CoordPoint{xy[0], xy[1]};
}

// ---- The continuous patch a grid samples ------------------------------------------

struct P {
  double x, y;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(double s, P a) { return {s * a.x, s * a.y}; }

struct Curve {
  P p0, p1, p2, p3;
  P At(double t) const {
    double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
  }
};

// The outline's curves, read from the record as a plain list of points.
std::vector<Curve> OutlineCurves(std::vector<uint16_t>& r) {
  std::vector<Curve> out;
  P current{};
  for (size_t at = kSubpathHeaderWords; at < r.size(); at += AtomLength(&r[at])) {
    const uint16_t* c = &r[at];
    auto point = [&](int i) { return P{double(AtomShort(c, i)), double(AtomShort(c, i + 1))}; };
    if (AtomTypeByte(c) == AT_MOVE_TO) current = point(kPointX);
    if (AtomTypeByte(c) == AT_CURVE_TO) {
      out.push_back({current, point(kCurveC1X), point(kCurveC2X), point(kCurveEndX)});
      current = out.back().p3;
    }
  }
  return out;
}

// The sides as functions of a parameter running 0 to 1 left to right (top,
// bottom) or top to bottom (left, right), for an outline of m columns and n
// rows.
struct Sides {
  std::vector<Curve> c;
  int m, n;
  static P Along(const Curve* curves, int count, double s, bool reversed) {
    double at = s * count;
    int k = std::min(int(at), count - 1);
    double t = at - k;
    return reversed ? curves[count - 1 - k].At(1 - t) : curves[k].At(t);
  }
  P Top(double v) const { return Along(c.data(), m, v, false); }
  P Right(double u) const { return Along(c.data() + m, n, u, false); }
  P Bottom(double v) const { return Along(c.data() + m + n, m, v, true); }
  P Left(double u) const { return Along(c.data() + 2 * m + n, n, u, true); }
};

// The bilinearly blended patch of the four sides, u down, v across.
P Coons(const Sides& s, double u, double v) {
  P tl = s.Top(0), tr = s.Top(1), bl = s.Bottom(0), br = s.Bottom(1);
  return (1 - u) * s.Top(v) + u * s.Bottom(v) + (1 - v) * s.Left(u) + v * s.Right(u) -
         ((1 - u) * (1 - v) * tl + u * (1 - v) * bl + (1 - u) * v * tr + u * v * br);
}

// Where the line between the top and bottom points of a column crosses the
// line between the left and right points of a row.
P Crossing(P a, P b, P c, P d) {
  double den = (a.x - b.x) * (c.y - d.y) - (a.y - b.y) * (c.x - d.x);
  double p = a.x * b.y - a.y * b.x, q = c.x * d.y - c.y * d.x;
  return {(p * (c.x - d.x) - (a.x - b.x) * q) / den, (p * (c.y - d.y) - (a.y - b.y) * q) / den};
}

// The reference image of a source point of a mesh box of side `side` cut
// into `cells` cells each way: the grid node values from node(i, j), then
// bilinear interpolation in the cell.
P Interpolated(const std::function<P(int, int)>& node, int side, int cells, int x, int y) {
  double cell = double(side) / cells;
  double fx = x / cell, fy = (side - y) / cell;  // rows run down from the top
  int j = std::min(int(fx), cells - 1), i = std::min(int(fy), cells - 1);
  double a = fx - j, b = fy - i;
  return (1 - a) * (1 - b) * node(i, j) + a * (1 - b) * node(i, j + 1) + (1 - a) * b * node(i + 1, j) +
         a * b * node(i + 1, j + 1);
}

// How far a mapped point may lie from the reference: the samples are
// rounded, the grid's points and both steps of the interpolation truncated.
constexpr double kTruncation = 4.0;

class Envelope : public ::testing::Test {
 protected:
  void SetUp() override {
    WarpRequest rq{};
    WarpCommand(WC_FREE_ALL, &rq);
    liveBlocks_ = KernelTestLiveGlobalBlocks();
  }
  void TearDown() override {
    KernelTestFailAllocation(0);
    EXPECT_EQ(WarpStackDepth(), 0) << "every build is popped";
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), liveBlocks_) << "popped grids are freed";
  }
  unsigned liveBlocks_ = 0;
};

// ---- The record ----------------------------------------------------------------------

// A box one unit wider and taller than whole cells: the last cell of each
// side takes the remainder, and the first bottom and left curves measure
// their controls from the whole cells, not from the corner.
TEST_F(Envelope, RecordFollowsTheInitialOutlineTable) {
  struct CurveWords {
    Coord ex, ey, c1x, c1y, c2x, c2y;
    uint8_t flags;
  };
  struct Case {
    uint8_t type;
    EnvelopeMesh mesh;
    std::vector<CurveWords> curves;
  } cases[] = {
      {AT_WARP,
       kWarpMesh,
       {{51, 71, 17, 71, 34, 71, 0x80},
        {101, 71, 67, 71, 84, 71, 0x90},
        {101, 35, 101, 59, 101, 47, 0x80},
        {101, 0, 101, 24, 101, 12, 0x90},
        {51, 0, 85, 0, 68, 0, 0x80},
        {0, 0, 34, 0, 17, 0, 0x90},
        {0, 35, 0, 11, 0, 23, 0x80},
        {0, 71, 0, 47, 0, 59, 0x90}}},
      {AT_PERSPECTIVE,
       kPerspectiveMesh,
       {{101, 71, 33, 71, 67, 71, 0x90},
        {101, 0, 101, 48, 101, 24, 0x90},
        {0, 0, 68, 0, 34, 0, 0x90},
        {0, 71, 0, 23, 0, 47, 0x90}}},
  };
  const Box box{0, 101, 0, 71};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    std::vector<uint16_t> want(kSubpathHeaderWords + kMeshWords + kPointWords + c.curves.size() * kCurveWords);
    uint16_t at = MakeSubpathAtom(want.data(), nullptr, 0, box.xmin, box.xmax, box.ymin, box.ymax);
    SetAtomHeader(want.data(), 0x80, c.type, uint16_t(want.size()));
    const Coord meshBox[4] = {0, 101, 0, 71};
    at = uint16_t(at + MakeWarpMeshAtom(want.data() + at, meshBox, c.mesh.columns, c.mesh.rows,
                                        c.mesh.columnSubdivisions, c.mesh.rowSubdivisions, 0));
    at = uint16_t(at + MakeMoveToAtom(want.data() + at, PackPoint(0, 71), 0x80));
    for (const CurveWords& k : c.curves)
      at = uint16_t(at + MakeCurveToAtom(want.data() + at, PackPoint(k.ex, k.ey), PackPoint(k.c1x, k.c1y),
                                         PackPoint(k.c2x, k.c2y), 0, k.flags));
    EXPECT_EQ(Record(c.type, box, c.mesh), want);
  }
}

// ---- Exact mappings --------------------------------------------------------------------

// Straight outlines over a box of whole cells with their controls at exact
// thirds: the initial warp outline, and the perspective outline after its
// sides are recomputed. Their grids are regular, so mapping is the identity,
// and an outline moved or stretched moves or stretches the image exactly.
// Points outside the mesh box map as the nearest point of its border.
TEST_F(Envelope, StraightOutlinesMapExactly) {
  struct Transform {
    const char* name;
    int sx, sy, dx, dy;
  } transforms[] = {{"identity", 1, 1, 0, 0}, {"moved", 1, 1, 5000, -3000}, {"stretched", 2, 3, -100, 50}};
  const Box box{0, 2400, 0, 2400};
  const int coords[] = {-500, 0, 1, 7, 149, 150, 299, 1199, 1200, 1201, 2233, 2399, 2400, 3000};
  for (uint8_t type : {AT_WARP, AT_PERSPECTIVE}) {
    for (const Transform& t : transforms) {
      SCOPED_TRACE(testing::Message() << int(type) << " " << t.name);
      std::vector<uint16_t> r = Record(type, box, type == AT_WARP ? kWarpMesh : kPerspectiveMesh);
      if (type == AT_PERSPECTIVE) RecalcPerspective(r);
      EachOutlinePoint(r, [&](int16_t* x, int16_t* y) {
        *x = int16_t(*x * t.sx + t.dx);
        *y = int16_t(*y * t.sy + t.dy);
      });
      Build(r);
      for (int x : coords) {
        for (int y : coords) {
          int cx = std::clamp(x, 0, 2400), cy = std::clamp(y, 0, 2400);
          CoordPoint p = Map(x, y);
          ASSERT_EQ(p.x, cx * t.sx + t.dx) << x << "," << y;
          ASSERT_EQ(p.y, cy * t.sy + t.dy) << x << "," << y;
        }
      }
      Pop();
    }
  }
}

// A mesh box of 111 units has cells of 6 (111 / 16): the points past the
// sixteenth cell take the last column and row instead of staying behind.
TEST_F(Envelope, PointsPastTheLastWholeCellMoveWithTheGrid) {
  std::vector<uint16_t> r = Record(AT_WARP, Box{0, 111, 0, 111}, kWarpMesh);
  EachOutlinePoint(r, [](int16_t* x, int16_t* y) { *x = int16_t(*x + 5000), *y = int16_t(*y - 3000); });
  Build(r);
  for (int at : {97, 100, 105, 111}) {
    SCOPED_TRACE(at);
    CoordPoint p = Map(at, 50), q = Map(50, at);
    EXPECT_GE(p.x, 5000 + 96);
    EXPECT_LE(p.x, 5111);
    EXPECT_GE(q.y, -3000 + 96);
    EXPECT_LE(q.y, -3000 + 111);
  }
  EXPECT_EQ(Map(111, 111).x, 5111);
  EXPECT_EQ(Map(111, 111).y, -3000 + 111);
  Pop();
}

// ---- A bent warp and a perspective --------------------------------------------------

// The warp's grid samples the patch blended from its four bent sides; every
// point maps to within rounding of the bilinear image of the patch's nodes.
TEST_F(Envelope, BentWarpFollowsTheBlendedPatch) {
  std::vector<uint16_t> r = Record(AT_WARP, Box{0, 1600, 0, 1600}, kWarpMesh);
  // Record of box 0..1600: cells of 800, controls 266 from the joints.
  MoveOutlinePoint(r, {800, 1600}, 0, 400);   // the top middle bulges up
  MoveOutlinePoint(r, {1600, 800}, 300, 0);   // the right middle out
  MoveOutlinePoint(r, {0, 0}, -200, -300);    // the bottom left corner away
  MoveOutlinePoint(r, {1066, 0}, 0, -250);    // a bottom control down
  Sides s{OutlineCurves(r), 2, 2};
  ASSERT_EQ(s.c.size(), 8u);
  auto node = [&](int i, int j) { return Coons(s, i / 16.0, j / 16.0); };
  Build(r);
  for (int x = 0; x <= 1600; x += 37) {
    for (int y = 0; y <= 1600; y += 41) {
      P want = Interpolated(node, 1600, 16, x, y);
      CoordPoint got = Map(x, y);
      ASSERT_NEAR(got.x, want.x, kTruncation) << x << "," << y;
      ASSERT_NEAR(got.y, want.y, kTruncation) << x << "," << y;
    }
  }
  // The corners of the mesh box land on the outline's corners.
  EXPECT_EQ(Map(0, 0).x, -200);
  EXPECT_EQ(Map(0, 0).y, -300);
  EXPECT_EQ(Map(800, 1600).y, 2000);
  EXPECT_EQ(Map(1600, 800).x, 1900);
  Pop();
}

// A perspective narrower at the top: the recomputed sides bunch their
// control points towards the short top side, and the grid is where the
// lines between opposite side samples cross.
TEST_F(Envelope, PerspectiveCrossesTheLinesBetweenItsSides) {
  std::vector<uint16_t> r = Record(AT_PERSPECTIVE, Box{0, 2400, 0, 2400}, kPerspectiveMesh);
  MoveOutlinePoint(r, {0, 2400}, 600, 0);
  MoveOutlinePoint(r, {2400, 2400}, -600, 0);
  RecalcPerspective(r);
  struct Controls {
    Coord c1x, c1y, c2x, c2y;
  } want[] = {{1000, 2400, 1400, 2400}, {1900, 2000, 2000, 1600}, {1600, 0, 800, 0}, {400, 1600, 500, 2000}};
  std::vector<uint16_t*> curves = CurveAtoms(r);
  ASSERT_EQ(curves.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(AtomShort(curves[size_t(k)], kCurveC1X), want[k].c1x);
    EXPECT_EQ(AtomShort(curves[size_t(k)], kCurveC1Y), want[k].c1y);
    EXPECT_EQ(AtomShort(curves[size_t(k)], kCurveC2X), want[k].c2x);
    EXPECT_EQ(AtomShort(curves[size_t(k)], kCurveC2Y), want[k].c2y);
  }
  Sides s{OutlineCurves(r), 1, 1};
  auto node = [&](int i, int j) {
    if (i == 8) return s.Bottom(j / 8.0);
    if (j == 8) return s.Right(i / 8.0);
    return Crossing(s.Top(j / 8.0), s.Bottom(j / 8.0), s.Left(i / 8.0), s.Right(i / 8.0));
  };
  Build(r);
  for (int x = 0; x <= 2400; x += 53) {
    for (int y = 0; y <= 2400; y += 47) {
      P p = Interpolated(node, 2400, 8, x, y);
      CoordPoint got = Map(x, y);
      ASSERT_NEAR(got.x, p.x, kTruncation) << x << "," << y;
      ASSERT_NEAR(got.y, p.y, kTruncation) << x << "," << y;
    }
  }
  // Up the middle the rows close in towards the top.
  int previousGap = 1 << 30;
  for (int y = 300; y <= 2400; y += 300) {
    EXPECT_NEAR(Map(1200, y).x, 1200, 1);
    int gap = Map(1200, y).y - Map(1200, y - 300).y;
    EXPECT_LT(gap, previousGap) << y;
    previousGap = gap;
  }
  Pop();
}

// An outline folded flat over its mesh box has grid lines that do not cross:
// those points come from the blended patch, so every point maps onto the
// flat outline.
TEST_F(Envelope, FoldedPerspectiveMapsOntoItsOutline) {
  struct Case {
    const char* name;
    bool across;  // folded onto y = 100, else onto x = 100
  } cases[] = {{"flat across", true}, {"flat upright", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> r = Record(AT_PERSPECTIVE, Box{0, 800, 0, 800}, kPerspectiveMesh);
    EachOutlinePoint(r, [&](int16_t* x, int16_t* y) { *(c.across ? y : x) = 100; });
    Build(r);
    for (int x = -100; x <= 900; x += 50) {
      for (int y = -100; y <= 900; y += 50) {
        CoordPoint p = Map(x, y);
        ASSERT_EQ(c.across ? p.y : p.x, 100) << x << "," << y;
        ASSERT_GE(c.across ? p.x : p.y, 0) << x << "," << y;
        ASSERT_LE(c.across ? p.x : p.y, 800) << x << "," << y;
      }
    }
    Pop();
  }
}

// ---- The grid stack ---------------------------------------------------------------------

// Each build takes a place on the stack, also one whose grid cannot be made
// (a record without curves, a refused block, one beyond the stack's room);
// while such a one is on top nothing maps, and each pop gives back the grid
// below.
TEST_F(Envelope, EachPopGivesBackTheGridBelow) {
  EXPECT_EQ(Map(10, 20).x, 10) << "nothing maps before a grid is active";
  auto moved = [](int dx) {
    std::vector<uint16_t> r = Record(AT_WARP, Box{0, 2400, 0, 2400}, kWarpMesh);
    EachOutlinePoint(r, [&](int16_t* x, int16_t*) { *x = int16_t(*x + dx); });
    return r;
  };
  std::vector<std::vector<uint16_t>> records;
  for (int k = 1; k <= 4; ++k) records.push_back(moved(1000 * k));
  std::vector<uint16_t> noCurves = Record(AT_WARP, Box{0, 2400, 0, 2400}, kWarpMesh);
  noCurves.resize(kSubpathHeaderWords + kMeshWords + kPointWords);
  SetAtomLength(noCurves.data(), uint16_t(noCurves.size()));
  std::vector<uint16_t> refused = moved(9000);

  Build(records[0]);
  Build(noCurves);
  EXPECT_EQ(Map(100, 100).x, 100) << "a record without its curves maps nothing";
  Pop();
  EXPECT_EQ(Map(100, 100).x, 1100);
  KernelTestFailAllocation(1);
  Build(refused);
  KernelTestFailAllocation(0);
  EXPECT_EQ(Map(100, 100).x, 100) << "a grid whose block was refused maps nothing";
  Pop();
  for (int k = 1; k < 4; ++k) {
    Build(records[size_t(k)]);
    EXPECT_EQ(Map(100, 100).x, 100 + 1000 * (k + 1));
  }
  EXPECT_EQ(WarpStackDepth(), 4);
  Build(refused);
  EXPECT_EQ(WarpStackDepth(), 5);
  EXPECT_EQ(Map(100, 100).x, 100) << "a fifth grid finds no room and maps nothing";
  for (int k = 4; k >= 1; --k) {
    Pop();
    EXPECT_EQ(Map(100, 100).x, 100 + 1000 * k);
  }
  Pop();
  EXPECT_EQ(Map(100, 100).x, 100);
  Pop();  // one pop too many changes nothing
}

// ---- A warped object -------------------------------------------------------------------

class WarpedObject : public Envelope {
 protected:
  void SetUp() override {
    Envelope::SetUp();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    rq.list = 1;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0u);
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    ResetViewTable();
    UseStandInViewWindows();
    ResetSelectServices();
    InitDrawingSettings(false);
    ViewSlots[0].inUse = 1;
    ViewSlots[0].viewKind = kViewOutline;
    ViewSlots[0].zoomIndex = 3;  // 16 drawing units a pixel
    CurrentViewSlot = 0;
    DrawingOpen = 1;
    UpdateHandleSizes();
    ListCurrentLayer = 1;
    CurrentToolId = 0;
    ObjectsSelected = PointsSelected = 0;
    SelectServices.renderAllViews = [](const uint16_t*) {};
    SelectServices.updateEditMenus = [] {};
    liveBlocks_ = KernelTestLiveGlobalBlocks();
  }
  void TearDown() override {
    Envelope::TearDown();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ResetSelectServices();
    FreeAtomBuffer();
  }

  // A filled square 0..1600 behind the envelope, its top side in sixteen
  // steps so that its image follows the grid's top row closely (a long
  // straight segment bends only as one curve through its mapped thirds).
  static std::vector<uint16_t> Square(const std::vector<uint16_t>& envelope) {
    ObjectWriter w;
    w.Path();
    for (uint16_t word : envelope) w.buf[size_t(w.n++)] = word;
    w.Subpath({0, 1600, 0, 1600});
    w.Style(FK_COLOR);
    w.Fill(FK_COLOR);
    w.Move(0, 0);
    w.LineTo(1600, 0);
    w.LineTo(1600, 1600);
    for (int x = 1500; x >= 0; x -= 100) w.LineTo(Coord(x), 1600);
    w.LineTo(0, 0);
    w.CloseAll();
    std::vector<uint16_t> o = w.words();
    RecalcObjectBounds(o.data());
    return o;
  }

  static uint16_t Click(int x, int y) {
    int16_t at[8] = {int16_t(x), int16_t(y)};
    SelectionQuery q{};
    q.data = at;
    SelectObjects(SK_DESELECT_ALL, &q);
    SelectObjects(SK_CLICK_FIRST, &q);
    return q.hit;
  }
};

// The object is drawn, measured and hit where its envelope puts it, not
// where its stored points lie.
TEST_F(WarpedObject, BoxAndHitsFollowTheEnvelope) {
  std::vector<uint16_t> e = Record(AT_WARP, Box{0, 1600, 0, 1600}, kWarpMesh);
  EachOutlinePoint(e, [](int16_t* x, int16_t* y) { *x = int16_t(*x + 4000), *y = int16_t(*y + 1000); });
  // The top middle and its controls bulge up.
  for (CoordPoint p : {CoordPoint{4534, 2600}, CoordPoint{4800, 2600}, CoordPoint{5066, 2600}})
    MoveOutlinePoint(e, p, 0, 800);
  std::vector<uint16_t> o = Square(e);
  Box box;
  ObjectBounds(o.data(), &box);
  EXPECT_EQ(box.xmin, 4000);
  EXPECT_EQ(box.xmax, 5600);
  EXPECT_EQ(box.ymin, 1000);
  EXPECT_GE(box.ymax, 3000) << "the box reaches into the bulge";
  EXPECT_LE(box.ymax, 3400);

  struct Case {
    const char* name;
    int x, y;
    uint16_t inside, click;
  } cases[] = {
      {"the image's middle", 4800, 1800, 1, 0},
      {"the image's left side", 4010, 1800, 1, 1},
      {"the top of the bulge", 4800, 3400, 0, 1},
      {"under the bulge's top", 4800, 3300, 1, 0},
      {"the stored middle", 800, 800, 0, 0},
      {"the stored left side", 0, 800, 0, 0},
  };
  ListRequest rq{};
  rq.list = 1;
  rq.data = o.data();
  rq.count = uint16_t(o.size());
  ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PointInsidePathFill(o.data(), Coord(c.x), Coord(c.y)), c.inside);
    EXPECT_EQ(Click(c.x, c.y), c.click);
  }
}

}  // namespace
