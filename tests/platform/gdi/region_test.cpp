// Regions: the algebra against a brute-force pixel model, polygon and
// ellipse regions, and clipping DCs with them.
#include <algorithm>
#include <random>
#include <vector>

#include "canvas.h"

namespace {

// Side of the square grid on which regions and models are compared. A model is stored row by row,
// pixel (x, y) at y * kN + x.
constexpr int kN = 48;
using Model = std::vector<bool>;

// Asks PtInRegion about each grid pixel. Parts of a region outside 0..47 do not show up in the
// result.
Model ModelOf(HRGN r) {
  Model m(kN * kN);
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x) m[y * kN + x] = PtInRegion(r, x, y);
  return m;
}

// Joins five random rectangles into a region and marks the same pixels in model, which is cleared
// first. The corners may come back to front or coincide: l = 30 and rr = 12 mark x 12..29, equal
// ones mark nothing. A corner can be kN itself, which is fine because right and bottom are
// exclusive. The caller deletes the region.
HRGN RandomRegion(std::mt19937& rng, Model& model) {
  std::uniform_int_distribution<int> c(0, kN);
  model.assign(kN * kN, false);
  // CombineRgn needs an existing region as its destination, so the union starts from an empty one.
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  for (int k = 0; k < 5; ++k) {
    int l = c(rng), t = c(rng), rr = c(rng), b = c(rng);
    HRGN piece = CreateRectRgn(l, t, rr, b);
    CombineRgn(r, r, piece, RGN_OR);
    DeleteObject(piece);
    for (int y = std::min(t, b); y < std::max(t, b); ++y)
      for (int x = std::min(l, rr); x < std::max(l, rr); ++x) model[y * kN + x] = true;
  }
  return r;
}

TEST(Regions, CombineMatchesThePixelModel) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 30; ++trial) {
    Model ma, mb;
    HRGN a = RandomRegion(rng, ma), b = RandomRegion(rng, mb);
    // Checks the inputs first, so that a mismatch further down points at the combination and not
    // at its operands.
    ASSERT_EQ(ModelOf(a), ma);
    for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY}) {
      HRGN d = CreateRectRgn(0, 0, 0, 0);
      int type = CombineRgn(d, a, b, mode);
      Model want(kN * kN);
      int count = 0;
      for (int i = 0; i < kN * kN; ++i) {
        bool x = ma[i], y = mb[i];
        // The last arm is RGN_COPY, which takes a and ignores b.
        want[i] = mode == RGN_AND ? x && y : mode == RGN_OR ? x || y : mode == RGN_XOR ? x != y : mode == RGN_DIFF ? x && !y : x;
        count += want[i];
      }
      EXPECT_EQ(ModelOf(d), want) << "trial " << trial << " mode " << mode;
      EXPECT_EQ(type == NULLREGION, count == 0);
      // The banded form is canonical: the same pixels give an equal region
      // whatever the order of construction.
      if (mode == RGN_OR || mode == RGN_AND || mode == RGN_XOR) {
        // Only the modes that do not depend on the order of their operands can be compared with a
        // and b swapped.
        HRGN e = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(e, b, a, mode);
        EXPECT_TRUE(EqualRgn(d, e));
        DeleteObject(e);
      }
      RECT box;
      GetRgnBox(d, &box);
      // The box has to hold every pixel of the model; an empty result leaves nothing to check
      // here.
      for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x)
          if (want[y * kN + x]) {
            ASSERT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom);
          }
      DeleteObject(d);
    }
    DeleteObject(a);
    DeleteObject(b);
  }
}

// A region and a rectangle in common, either way round, are the pixels of
// both and the same banded region as the difference of the region and its
// part outside the rectangle; rectangles around, inside, across and beside.
TEST(Regions, AndWithARectangleMatchesTheModelAndTheBandedForm) {
  std::mt19937 rng(23);
  // Reaches 4 past the grid on each side, so some rectangles stick out over its edges.
  std::uniform_int_distribution<int> c(-4, kN + 4);
  for (int trial = 0; trial < 60; ++trial) {
    Model ma;
    HRGN a = RandomRegion(rng, ma);
    // The first trial surrounds the whole grid, so the common part is all of a. The others may be
    // back to front. The braces draw the four corners from left to right, which keeps the sequence
    // the same for a given seed.
    RECT q = trial == 0 ? RECT{-10, -10, kN + 10, kN + 10} : RECT{c(rng), c(rng), c(rng), c(rng)};
    HRGN r = CreateRectRgn(q.left, q.top, q.right, q.bottom);
    // The model needs the corners in order, while the region is made from them as drawn.
    RECT n{std::min(q.left, q.right), std::min(q.top, q.bottom), std::max(q.left, q.right), std::max(q.top, q.bottom)};
    Model want(kN * kN);
    for (int y = 0; y < kN; ++y)
      for (int x = 0; x < kN; ++x) want[y * kN + x] = ma[y * kN + x] && x >= n.left && x < n.right && y >= n.top && y < n.bottom;
    HRGN outside = CreateRectRgn(0, 0, 0, 0), general = CreateRectRgn(0, 0, 0, 0);
    // Taking from a what lies outside r leaves the common part, reached here without RGN_AND, so
    // the two ways can be compared band by band.
    CombineRgn(outside, a, r, RGN_DIFF);
    CombineRgn(general, a, outside, RGN_DIFF);
    for (bool rectFirst : {false, true}) {
      HRGN d = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(d, rectFirst ? r : a, rectFirst ? a : r, RGN_AND);
      EXPECT_EQ(ModelOf(d), want) << trial;
      EXPECT_TRUE(EqualRgn(d, general)) << trial;
      RECT box, expected;
      GetRgnBox(d, &box);
      GetRgnBox(general, &expected);
      EXPECT_TRUE(EqualRect(&box, &expected)) << trial;
      DeleteObject(d);
    }
    for (HRGN h : {a, r, outside, general}) DeleteObject(h);
  }
}

TEST(Regions, RandomPolygonRegionsMatchThePointModelAndCombine) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> c(-3, kN + 3);
  for (int trial = 0; trial < 20; ++trial) {
    // Both polygons of a trial use the same fill mode, and the modes take turns from trial to
    // trial.
    int mode = trial % 2 ? WINDING : ALTERNATE;
    std::vector<POINT> pa, pb;
    for (int i = 0; i < 7; ++i) pa.push_back({c(rng), c(rng)});
    for (int i = 0; i < 5; ++i) pb.push_back({c(rng), c(rng)});
    // ModelInside takes a list of point counts, one for each closed outline; here each shape is a
    // single outline.
    std::vector<int> na{7}, nb{5};
    HRGN a = CreatePolygonRgn(pa.data(), 7, mode), b = CreatePolygonRgn(pb.data(), 5, mode);
    Model ma(kN * kN), mb(kN * kN);
    for (int y = 0; y < kN; ++y)
      for (int x = 0; x < kN; ++x) {
        ma[y * kN + x] = ModelInside(pa, na, mode, x, y);
        mb[y * kN + x] = ModelInside(pb, nb, mode, x, y);
      }
    // Both polygon regions must be right by themselves before their combination says anything.
    ASSERT_EQ(ModelOf(a), ma) << trial;
    ASSERT_EQ(ModelOf(b), mb) << trial;
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(d, a, b, RGN_XOR);
    Model want(kN * kN);
    for (int i = 0; i < kN * kN; ++i) want[i] = ma[i] != mb[i];
    EXPECT_EQ(ModelOf(d), want) << trial;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
}

TEST(Regions, PolygonRegionsFollowTheFillModes) {
  POINT star[5] = {{24, 2}, {38, 44}, {2, 16}, {46, 16}, {10, 44}};
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
  // The star's outline goes round its centre twice: an even count is outside under ALTERNATE,
  // while WINDING fills whatever is not zero. The point (24, 8) further down lies in the top
  // spike, which is crossed into once.
  EXPECT_FALSE(PtInRegion(alt, 24, 24));
  EXPECT_TRUE(PtInRegion(wind, 24, 24));
  EXPECT_TRUE(PtInRegion(alt, 24, 8));
  // A polygon region covers the same pixels a null-pen Polygon fills.
  for (int mode : {ALTERNATE, WINDING}) {
    // The canvas has the size of the grid, so pixel and region coordinates match one to one.
    Canvas cv(kN, kN);
    SelectObject(cv.dc, GetStockObject(NULL_PEN));
    SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(cv.dc, mode);
    Polygon(cv.dc, star, 5);
    HRGN r = mode == ALTERNATE ? alt : wind;
    int wrong = 0;
    for (int y = 0; y < kN; ++y)
      for (int x = 0; x < kN; ++x) wrong += cv.Ink(x, y) != static_cast<bool>(PtInRegion(r, x, y));
    EXPECT_EQ(wrong, 0);
  }
  DeleteObject(alt);
  DeleteObject(wind);
}

TEST(Regions, HitTestsOffsetsAndEllipses) {
  HRGN r = CreateRectRgn(10, 10, 20, 20);
  EXPECT_TRUE(PtInRegion(r, 10, 10));
  EXPECT_FALSE(PtInRegion(r, 20, 15));
  // The first rectangle shares just the pixel (19, 19) with the region. The second starts at x =
  // 20, the region's exclusive right edge, and so only touches it.
  RECT in{19, 19, 30, 30}, out{20, 0, 30, 30};
  EXPECT_TRUE(RectInRegion(r, &in));
  EXPECT_FALSE(RectInRegion(r, &out));
  // The region is now (15, 5) to (25, 15), still one rectangle.
  EXPECT_EQ(OffsetRgn(r, 5, -5), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 15);
  EXPECT_EQ(box.top, 5);
  // An elliptic region covers what Ellipse fills without a pen: its box
  // ends a pixel inside the given right and bottom edges.
  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 19);
  EXPECT_EQ(box.bottom, 9);
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  // So does a round rectangle region, with the row its corners' curve ends
  // on without reaching (4 x 7 corners: the top row from x 4 on).
  HRGN rr = CreateRoundRectRgn(2, 2, 43, 33, 4, 7);
  EXPECT_EQ(GetRgnBox(rr, &box), COMPLEXREGION);
  EXPECT_EQ(box.right, 42);
  EXPECT_EQ(box.bottom, 32);
  // The box covers x 2..41, so the top row is cut by two pixels at each end and runs from 4 to 39.
  EXPECT_TRUE(PtInRegion(rr, 4, 2));
  EXPECT_TRUE(PtInRegion(rr, 39, 2));
  EXPECT_FALSE(PtInRegion(rr, 3, 2));
  EXPECT_FALSE(PtInRegion(rr, 40, 2));
  // Row 10 is below the corner's curve, so the leftmost column belongs to the region again.
  EXPECT_TRUE(PtInRegion(rr, 2, 10));
  DeleteObject(rr);
  SetRectRgn(e, 0, 0, 0, 0);
  EXPECT_EQ(GetRgnBox(e, &box), NULLREGION);
  // RGN_COPY does not look at the second source, so a null handle will do; RGN_OR needs both and
  // reports ERROR.
  EXPECT_EQ(CombineRgn(e, r, HRGN(), RGN_COPY), SIMPLEREGION);
  EXPECT_EQ(CombineRgn(e, r, HRGN(), RGN_OR), ERROR);
  DeleteObject(r);
  DeleteObject(e);
}

TEST(Clipping, SelectClipRgnCopiesTheRegionAndNullRemovesIt) {
  Canvas cv(32, 32);
  HRGN r = CreateRectRgn(4, 4, 12, 12);
  EXPECT_EQ(SelectClipRgn(cv.dc, r), SIMPLEREGION);
  OffsetRgn(r, 100, 100);  // the DC kept its own copy
  DeleteObject(r);
  PatBlt(cv.dc, 0, 0, 32, 32, BLACKNESS);
  EXPECT_EQ(GetPixel(cv.dc, 3, 3), CLR_INVALID);  // outside the clip
  RECT box;
  EXPECT_EQ(GetClipBox(cv.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 4);
  EXPECT_EQ(box.right, 12);
  SelectClipRgn(cv.dc, HRGN());
  // 8 x 8 pixels: the blackness covered the clip as it was selected, not as r was moved
  // afterwards.
  EXPECT_EQ(cv.CountInk(), 64);
  PatBlt(cv.dc, 0, 0, 32, 32, BLACKNESS);
  EXPECT_EQ(cv.CountInk(), 32 * 32);
}

TEST(Clipping, IntersectAndExcludeClipRectInLogicalUnits) {
  Canvas cv(32, 32);
  SetViewportOrg(cv.dc, 2, 0);
  // With the origin at 2, logical x 0..9 is device x 2..11.
  EXPECT_EQ(IntersectClipRect(cv.dc, 0, 0, 10, 10), SIMPLEREGION);
  // A 2 x 2 hole at device x 6..7, y 4..5, so the clip is no longer a single rectangle.
  EXPECT_EQ(ExcludeClipRect(cv.dc, 4, 4, 6, 6), COMPLEXREGION);
  // The point is logical too: (5, 5) is device (7, 5), inside the hole, while (3, 5) is beside it.
  EXPECT_FALSE(PtVisible(cv.dc, 5, 5));
  EXPECT_TRUE(PtVisible(cv.dc, 3, 5));
  RECT rc{4, 4, 6, 6};
  EXPECT_FALSE(RectVisible(cv.dc, &rc));
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  // Larger than the clip on all sides, so the ink is exactly the clip's shape.
  Rectangle(cv.dc, -5, -5, 40, 40);
  // SaveDC keeps the clip; RestoreDC brings it back.
  int saved = SaveDC(cv.dc);
  // Clip and origin are both reset so that the ink is read over the whole canvas in device
  // coordinates.
  SelectClipRgn(cv.dc, HRGN());
  SetViewportOrg(cv.dc, 0, 0);
  EXPECT_EQ(cv.CountInk(), 100 - 4);
  EXPECT_TRUE(cv.Ink(2, 0));
  EXPECT_FALSE(cv.Ink(1, 0));
  RestoreDC(cv.dc, saved);
  // The origin came back with the clip; without it (5, 5) would be device (5, 5), beside the hole.
  EXPECT_FALSE(PtVisible(cv.dc, 5, 5));
  // The clip now spans logical x 20..29 with its hole at 24..25, so (3, 5) has fallen out and (23,
  // 5) is in.
  EXPECT_EQ(OffsetClipRgn(cv.dc, 20, 0), COMPLEXREGION);
  EXPECT_FALSE(PtVisible(cv.dc, 3, 5));
  EXPECT_TRUE(PtVisible(cv.dc, 23, 5));
}

// IntersectClipRect one after another, under a mapping that turns y over,
// against the model: the ink of a full PatBlt is the rectangles' common
// part (and the first clip's pieces when it has two).
TEST(Clipping, IntersectClipRectNarrowsStepByStep) {
  struct Case {
    const char* what;
    bool twoPieces;        // start from a clip of two rectangles
    std::vector<RECT> by;  // logical rectangles, y upwards from the bottom
  };
  // The rectangles are applied in order, each narrowing what the earlier ones left. Once nothing
  // is left, as after x 0..4 and x 10..19, the full rectangle that follows cannot bring anything
  // back.
  const Case cases[] = {
      {"one", false, {{2, 30, 20, 10}}},
      {"two overlapping", false, {{2, 30, 20, 10}, {10, 25, 28, 4}}},
      {"given back to front", false, {{20, 10, 2, 30}}},
      {"apart: nothing is left", false, {{0, 10, 5, 0}, {10, 30, 20, 20}, {0, 32, 32, 0}}},
      {"empty first", false, {{4, 4, 4, 20}, {0, 32, 32, 0}}},
      {"from two pieces", true, {{8, 28, 26, 2}}},
      {"from two pieces, twice", true, {{8, 28, 26, 2}, {0, 20, 32, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas cv(32, 32);
    // The mode has to be set before the extents, which MM_TEXT would not let change.
    SetMapMode(cv.dc, MM_ANISOTROPIC);
    SetWindowExt(cv.dc, 1, 1);
    SetViewportExt(cv.dc, 1, -1);
    SetViewportOrg(cv.dc, 0, 32);  // device y = 32 - logical y
    // Sorts the corners itself, because the device rectangles below keep the order they were given
    // in: {20, 10, 2, 30} becomes {20, 22, 2, 2}.
    auto inside = [](const RECT& r, int x, int y) {
      return x >= std::min(r.left, r.right) && x < std::max(r.left, r.right) && y >= std::min(r.top, r.bottom) &&
             y < std::max(r.top, r.bottom);
    };
    std::vector<RECT> pieces = {{0, 0, 32, 32}};
    // The two pieces leave a gap at x 12..19. A clip region is in device units, so the flipped
    // mapping does not touch it and the model can use the same numbers.
    if (c.twoPieces) {
      HRGN a = CreateRectRgn(0, 0, 12, 32), b = CreateRectRgn(20, 0, 32, 32);
      CombineRgn(a, a, b, RGN_OR);
      SelectClipRgn(cv.dc, a);
      DeleteObject(a);
      DeleteObject(b);
      pieces = {{0, 0, 12, 32}, {20, 0, 32, 32}};
    }
    std::vector<RECT> device;
    for (const RECT& r : c.by) {
      IntersectClipRect(cv.dc, r.left, r.top, r.right, r.bottom);
      // The same flip as the mapping: {2, 30, 20, 10} becomes {2, 2, 20, 22}.
      device.push_back(RECT{r.left, 32 - r.top, r.right, 32 - r.bottom});
    }
    // Back to device units for the paint. The clip is kept in device units, so it does not move
    // with the mapping.
    SetMapMode(cv.dc, MM_TEXT);
    SetViewportOrg(cv.dc, 0, 0);
    PatBlt(cv.dc, 0, 0, 32, 32, BLACKNESS);
    SelectClipRgn(cv.dc, HRGN());
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        bool want = false;
        // First the union of the starting pieces, then the cut with each rectangle; the other
        // order would let a piece add pixels back.
        for (const RECT& p : pieces) want = want || inside(p, x, y);
        for (const RECT& d : device) want = want && inside(d, x, y);
        wrong += cv.Ink(x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Regions, FillFrameInvertAndPaint) {
  Canvas cv(32, 32);
  HRGN r = CreateRectRgn(4, 4, 14, 12);
  FrameRgn(cv.dc, r, HBRUSH(GetStockObject(BLACK_BRUSH)), 2, 1);
  // The region is 10 x 8. The frame is 2 wide at the sides and 1 high at top and bottom, which
  // leaves 6 x 6 inside and 44 pixels of ink.
  EXPECT_EQ(cv.CountInk(), 80 - 6 * 6);
  EXPECT_FALSE(cv.Ink(6, 5));
  InvertRgn(cv.dc, r);
  // Inverting swaps the two parts: the frame turns white and the 36 inner pixels black.
  EXPECT_EQ(cv.CountInk(), 36);
  FillRgn(cv.dc, r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(cv.CountInk(), 80);
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
  SetROP2(cv.dc, R2_XORPEN);
  // PaintRgn uses the selected brush and the ROP2, unlike FillRgn with its own brush. White XORed
  // onto the 80 black pixels turns them white, so the whole canvas is white again.
  PaintRgn(cv.dc, r);
  EXPECT_EQ(cv.Count([](COLORREF c) { return c == RGB(255, 255, 255); }), 32 * 32);
  DeleteObject(r);
}

}  // namespace
