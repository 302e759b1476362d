/*
 * Checks the arithmetic that takes points between page units and window pixels, and the view code
 * resting on it: grid snapping, origin alignment, measuring units, reference points, exclusive-or
 * feedback and the zoom readout, with some thin wrappers at the end. Most tests write the fields
 * of ViewSlots[0] and then call functions with slot number 0. The point mappers take no slot, so
 * SelectViewMapping has to follow a change of zoom or origin. Page y grows upwards and device y
 * downwards, hence the opposite signs of x and y in the expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "view_fixture.h"

namespace {

using ViewMapTest = ViewTest;

// Points worth mapping: the page corners, the bias, the limits of tool
// input, exact device halves at the coarse zooms, and the 16-bit extremes.
std::vector<CoordPoint> MappingPoints() {
  // The page size comes from the settings that ViewTest's SetUp stores, 9792 x 12672, so this has
  // to be called from within a test. The far corner is then (-4032, -1152).
  const Coord w = CurrentPrintSettings.pageWidth, h = CurrentPrintSettings.pageHeight;
  std::vector<CoordPoint> pts = {
      {-13824, -13824}, {Coord(w - 13824), -13824}, {-13824, Coord(h - 13824)}, {Coord(w - 13824), Coord(h - 13824)},
      {0, 0},           {13824, -13824},            {-23040, -23040},           {Coord(w - 4608), Coord(h - 4608)},
      {8, -8},          {-8, 8},                    {32, -32},                  {-32, 32},
      {63, 1},          {-1, -63},                  {32767, -32767},            {-32768, 32767},
  };
  // The loop counter is an int because a 16-bit one could not pass 32767 to end the loop. The odd
  // step of 977 makes the sweep meet many different fractions of a pixel, and halving v keeps y in
  // range even for -32768.
  for (int v = -32768; v <= 32767; v += 977) pts.push_back(CoordPoint{Coord(v), Coord(-v / 2)});
  return pts;
}

// Pixels per page unit. At 100 % a pixel is 16 units, hence the 0.0625; at 75 % the result is
// 0.046875.
double Factor(short zoom) { return ZoomFactorTable[zoom] * 0.0625; }

// The range is symmetric: -32768 becomes -32767, so a clamped value can be negated without
// overflowing.
short Clamp(long v) { return static_cast<short>(v > 32767 ? 32767 : v < -32767 ? -32767 : v); }

TEST_F(ViewMapTest, PageToDeviceAgreesWithThePointMappersAtEveryZoom) {
  // With the origin aligned (as every zoom and scroll leaves it),
  // PageToDevicePoint gives R(x f) - origin x f and origin y f - R(y f),
  // halves rounded up and each product clamped to 16 bits before the
  // difference, which is clamped too; the integer mappers give
  // floor(x f + 1/2) - origin x f and floor(origin y f - y f + 1/2) exactly.
  for (short zoom = 0; zoom < kZoomLevels; ++zoom) {
    for (CoordPoint origin : {CoordPoint{0, 0}, CoordPoint{-20000, 15000}, CoordPoint{-13824, 3000}}) {
      ViewSlots[0].zoomIndex = zoom;
      ViewSlots[0].originX = origin.x;
      ViewSlots[0].originY = origin.y;
      // The alignment step depends on the zoom, so the zoom has to be set first. At 100 % the step
      // is 48 units: -20000 moves to -20016, which is exactly -1251 pixels.
      AlignViewOrigin(0);
      const double f = Factor(zoom);
      const double oxDev = ViewSlots[0].originX * f, oyDev = ViewSlots[0].originY * f;
      // The expected values below cast these to long, which would silently drop a fraction; a
      // whole number of pixels is therefore a condition of the rest of the loop.
      ASSERT_EQ(oxDev, std::floor(oxDev)) << "zoom " << zoom;
      ASSERT_EQ(oyDev, std::floor(oyDev)) << "zoom " << zoom;
      SelectViewMapping(0);
      ASSERT_EQ(ActivePointMapper(), ViewPointMappers[zoom]);
      for (CoordPoint p : MappingPoints()) {
        // Adding a half and taking the floor rounds halves upwards on both sides of zero: 0.5
        // gives 1 and -0.5 gives 0. A plain cast would round towards zero instead.
        const long rx = static_cast<long>(std::floor(p.x * f + 0.5));
        const long ry = static_cast<long>(std::floor(p.y * f + 0.5));
        short out[2];
        PageToDevicePoint(0, p.x, p.y, out);
        // At 1600 % the origin -20000 is aligned to -20001, so x 32767 lies 52768 pixels to the
        // right. The product still fits 16 bits, but the difference does not and becomes 32767.
        EXPECT_EQ(out[0], Clamp(Clamp(rx) - static_cast<long>(oxDev))) << "zoom " << zoom << " x " << p.x;
        EXPECT_EQ(out[1], Clamp(static_cast<long>(oyDev) - Clamp(ry))) << "zoom " << zoom << " y " << p.y;
        const long ex = rx - static_cast<long>(oxDev);
        // The mapper rounds -y f upwards, whereas PageToDevicePoint subtracts the rounded y f, so
        // the two differ by a pixel at exact halves. At 25 % with origin 0, y 32 gives 0 here and
        // -1 there. Neither mapper coordinate is clamped.
        const long ey = static_cast<long>(oyDev + std::floor(-p.y * f + 0.5));
        POINT m;
        ActivePointMapper()(p.x, p.y, &m);
        EXPECT_EQ(m.x, ex) << "zoom " << zoom << " x " << p.x;
        EXPECT_EQ(m.y, ey) << "zoom " << zoom << " y " << p.y;
      }
    }
  }
}

TEST_F(ViewMapTest, AViewsMappingValueMapsAsItsSelectedMapperWithoutSelectingIt) {
  // Slot 1 is selected; slot 0's mapping is taken as a value: it maps as
  // slot 0's point mapper does once selected, and leaves slot 1's selected.
  ViewSlots[1] = ViewSlots[0];
  ViewSlots[1].zoomIndex = 5;
  ViewSlots[1].originX = -700;
  ViewSlots[1].originY = 900;
  for (short zoom = 0; zoom < kZoomLevels; ++zoom) {
    // The origins are deliberately not aligned here, so the two ways of mapping have to agree for
    // origins that fall inside a pixel too.
    for (CoordPoint origin : {CoordPoint{0, 0}, CoordPoint{-20000, 15000}, CoordPoint{-13833, 3001}}) {
      ViewSlots[0].zoomIndex = zoom;
      ViewSlots[0].originX = origin.x;
      ViewSlots[0].originY = origin.y;
      SelectViewMapping(0);
      std::vector<POINT> expected;
      // The answers of slot 0's mapper are collected while slot 0 is selected, because selecting
      // slot 1 below replaces the current mapping.
      for (CoordPoint p : MappingPoints()) {
        POINT m;
        ActivePointMapper()(p.x, p.y, &m);
        expected.push_back(m);
      }
      SelectViewMapping(1);
      // A copy, not a reference, so that a change made by MappingOfView would show in the
      // comparison below.
      const SelectedMapping before = CurrentPointMapping;
      const SelectedMapping mapping = MappingOfView(0);
      size_t i = 0;
      for (CoordPoint p : MappingPoints()) {
        const POINT m = mapping.Map(p.x, p.y);
        EXPECT_EQ(m.x, expected[i].x) << "zoom " << zoom << " x " << p.x;
        EXPECT_EQ(m.y, expected[i].y) << "zoom " << zoom << " y " << p.y;
        ++i;
      }
      EXPECT_EQ(CurrentPointMapping.originXDev, before.originXDev);
      EXPECT_EQ(CurrentPointMapping.originYDev, before.originYDev);
      // Zoom 5 belongs to slot 1, so slot 0's mapper has not crept in. When the loop itself
      // reaches zoom 5 this check cannot tell the two apart, but the origins above still do.
      EXPECT_EQ(ActivePointMapper(), ViewPointMappers[5]);
    }
  }
}

TEST_F(ViewMapTest, DeviceToPageAndBackAtEveryZoom) {
  for (short zoom = 0; zoom < kZoomLevels; ++zoom) {
    ViewSlots[0].zoomIndex = zoom;
    ViewSlots[0].originX = -9000;
    ViewSlots[0].originY = 6000;
    AlignViewOrigin(0);
    const double s = ViewScale(0);
    // A pixel is at most one drawing unit, so every pixel has a page point
    // that maps back onto it.
    for (short dy = -40; dy <= 640; dy += 17)
      for (short dx = -40; dx <= 840; dx += 13) {
        short page[2], dev[2];
        DeviceToPagePoint(0, dx, dy, page);
        // A page coordinate at the limit may have been clamped, and then it no longer leads back
        // to its pixel. At 25 % a pixel is 64 units, so pixel 831 would be page x 44160.
        if (std::abs(page[0]) == 32767 || std::abs(page[1]) == 32767) continue;  // beyond the page range
        PageToDevicePoint(0, page[0], page[1], dev);
        ASSERT_EQ(dev[0], dx) << "zoom " << zoom;
        ASSERT_EQ(dev[1], dy) << "zoom " << zoom;
      }
    // Page to device and back is off by at most half a pixel plus half a unit.
    for (CoordPoint p : MappingPoints()) {
      short dev[2], back[2];
      PageToDevicePoint(0, p.x, p.y, dev);
      // Points whose pixel was clamped are left out for the same reason: the way back would start
      // from a different place.
      if (std::abs(dev[0]) >= 32767 || std::abs(dev[1]) >= 32767) continue;
      DeviceToPagePoint2(0, dev[0], dev[1], back);
      if (std::abs(back[0]) >= 32767 || std::abs(back[1]) >= 32767) continue;
      // Rounding to a pixel loses up to half a pixel, 0.5 / s units, and rounding back to whole
      // units up to 0.5 more: 32.5 units at 25 %, 1 unit at 1600 %.
      EXPECT_LE(std::abs(back[0] - p.x), 0.5 / s + 0.5) << "zoom " << zoom << " x " << p.x;
      EXPECT_LE(std::abs(back[1] - p.y), 0.5 / s + 0.5) << "zoom " << zoom << " y " << p.y;
    }
  }
}

TEST_F(ViewMapTest, RoundingOfHalvesAndSmallCases) {
  short out[2];
  PageToDevicePoint(0, 16, -16, out);  // 100 %, origin (0, 0)
  EXPECT_EQ(out[0], 1);
  // Page y -16 lies below the origin, so it comes out as a positive device y.
  EXPECT_EQ(out[1], 1);
  DeviceToPagePoint(0, 1, 1, out);
  EXPECT_EQ(out[0], 16);
  EXPECT_EQ(out[1], -16);

  ViewSlots[0].zoomIndex = 2;  // 75 %: 8 x 0.046875 = 0.375
  PageToDevicePoint(0, 8, 0, out);
  EXPECT_EQ(out[0], 0);
  ViewSlots[0].zoomIndex = 0;  // 25 %: exact halves round up on both sides of zero
  PageToDevicePoint(0, 32, 0, out);
  EXPECT_EQ(out[0], 1);
  PageToDevicePoint(0, -32, 0, out);
  EXPECT_EQ(out[0], 0);
  PageToDevicePoint(0, 0, 32, out);  // y: 0 - R(0.5)
  EXPECT_EQ(out[1], -1);
  PageToDevicePoint(0, 0, -32, out);  // 0 - R(-0.5 rounded up)
  EXPECT_EQ(out[1], 0);

  const struct {
    short zoom;
    short pageLength;
  } lengths[] = {{3, 64}, {0, 256}, {10, 4}, {2, 85}, {11, 512}};
  for (auto c : lengths) {
    ViewSlots[0].zoomIndex = c.zoom;
    // Four pixels turned into units: 4 x 16 = 64 at 100 %, 4 x 64 = 256 at 25 %, and 4 x 21.33 =
    // 85.33, rounded to 85, at 75 %.
    EXPECT_EQ(DeviceToPageLength(0, 4), c.pageLength) << "zoom " << c.zoom;
  }
  ViewSlots[0].zoomIndex = 3;
  EXPECT_EQ(WorldToDeviceLength(0, 24), 2);  // 1.5 rounds away from zero
  // Lengths round symmetrically, unlike points, where a half goes upwards on either side of zero.
  EXPECT_EQ(WorldToDeviceLength(0, -24), -2);
  // A vector ignores the origin but still has its y turned over: 32 / 16 = 2 and 48 / 16 = 3,
  // given as -3.
  PageToDeviceVector(0, 32, 48, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], -3);

  // The mappers at 100 % with a nonzero origin.
  ViewSlots[0].originX = 480;
  ViewSlots[0].originY = -960;
  SelectViewMapping(0);
  POINT m;
  CurrentPointMapping.mapper(8, 8, &m);
  // The origin is (30, -60) in pixels. Point (8, 8) is half a pixel each way: x gives 1 - 30 =
  // -29, and y gives -60.5, rounded up to -60. For (-8, -8) the half goes the other way, to -30
  // and -59.
  EXPECT_EQ(m.x, 1 - CurrentPointMapping.originXDev);
  EXPECT_EQ(m.y, CurrentPointMapping.originYDev);
  CurrentPointMapping.mapper(-8, -8, &m);
  EXPECT_EQ(m.x, -CurrentPointMapping.originXDev);
  EXPECT_EQ(m.y, CurrentPointMapping.originYDev + 1);
}

TEST_F(ViewMapTest, FarPointsClampInsteadOfWrapping) {
  ViewSlots[0].zoomIndex = 10;  // 1600 %: one unit per pixel
  ViewSlots[0].originX = -20000;
  ViewSlots[0].originY = -20000;
  short out[2];
  PageToDevicePoint(0, 32000, 32000, out);
  EXPECT_EQ(out[0], 32767);  // 52000 pixels to the right
  EXPECT_EQ(out[1], -32767); // and far above
  // The direct variant has to keep the same limits as the ordinary one.
  PageToDevicePointDirect(0, 32000, 32000, out);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32767);
  ViewSlots[0].originX = 20000;
  ViewSlots[0].originY = 20000;
  PageToDevicePoint(0, -32000, -32000, out);
  EXPECT_EQ(out[0], -32767);
  EXPECT_EQ(out[1], 32767);
  SelectViewMapping(0);
  POINT m;
  CurrentPointMapping.mapper(-32000, -32000, &m);
  // The mappers write to a POINT, whose fields are wide enough here, so they give the true
  // distance, -32000 - 20000, where PageToDevicePoint stops at the limit.
  EXPECT_EQ(m.x, -52000);
  EXPECT_EQ(m.y, 52000);
  // A slot index outside the table reads as an unzoomed view at (0, 0).
  PageToDevicePoint(12, 160, 160, out);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], -10);
}

TEST_F(ViewMapTest, SnapToGrid) {
  const struct {
    short kind;
    double gx, gy;
    CoordPoint in, out;
  } cases[] = {
      {kViewOutline, 0, 0, {-13800, 517}, {-13800, 517}},          // spacing 0: unchanged
      {kViewOutline, 72, 0, {-13800, 517}, {-13824, 517}},         // from the ruler origin
      {kViewOutline, 72, 72, {-13787, -13861}, {-13752, -13896}},  // 37 rounds up, -37 away
      {kViewOutline, 144, 144, {100, -100}, {144, -144}},         // origin -13824 is on the grid
      {kViewFront, 144, 144, {-100, 71}, {-144, 0}},              // no origin: the grid from (0, 0)
      {kViewOutline, 226.7716535, 226.7716535, {-13824 + 300, -13824 + 100}, {-13824 + 227, -13824}},
      {kViewFront, 144, 144, {32760, -32760}, {32767, -32767}},   // past the limit: clamped, not wrapped
  };
  for (const auto& c : cases) {
    ViewSlots[0].viewKind = c.kind;
    // The spacing is kept per axis, 0 for x and 1 for y, and not per view, so both are set again
    // for each case.
    SetGridSpacing(0, c.gx);
    SetGridSpacing(1, c.gy);
    CoordPoint p = c.in;
    SnapPointToGrid(0, &p);
    // In an Outline view the distance from the origin -13824 is what gets rounded: -13787 is 37
    // away, more than half of 72, and goes to -13752. In a Front view 32760 / 144 = 227.5 rounds
    // up to 228 steps, or 32832, and is clamped to 32767.
    EXPECT_EQ(p.x, c.out.x) << c.in.x << " grid " << c.gx;
    EXPECT_EQ(p.y, c.out.y) << c.in.y << " grid " << c.gy;
  }
}

TEST_F(ViewMapTest, AlignedOriginsFallOnThreePixelSteps) {
  // Three pixels in page units for each zoom: 3 x 64 = 192 at 25 %, 3 x 1 at 1600 %. Three is
  // needed because a pixel at 75 % is 21 1/3 units, so that 64 is the first whole number of units.
  const short steps[kZoomLevels] = {192, 96, 64, 48, 32, 24, 16, 12, 8, 6, 3, 384};
  for (short zoom = 0; zoom < kZoomLevels; ++zoom) {
    for (short o : {100, -100, 0, -13824, 31000}) {
      ViewSlots[0].zoomIndex = zoom;
      ViewSlots[0].originX = o;
      ViewSlots[0].originY = static_cast<short>(-o);
      AlignViewOrigin(0);
      EXPECT_EQ(ViewSlots[0].originX % steps[zoom], 0) << zoom;
      EXPECT_EQ(ViewSlots[0].originY % steps[zoom], 0) << zoom;
      // Alignment goes to the nearest step, not down to the one below, so the origin moves by half
      // a step at most.
      EXPECT_LE(std::abs(ViewSlots[0].originX - o), steps[zoom] / 2) << zoom;
    }
  }
  ViewSlots[0].zoomIndex = 3;
  ViewSlots[0].originX = 100;
  AlignViewOrigin(0);
  EXPECT_EQ(ViewSlots[0].originX, 96);
}

TEST_F(ViewMapTest, MeasurementUnits) {
  // An inch is 1152 units, which makes a point 16 units and a centimetre 453.54.
  EXPECT_DOUBLE_EQ(WorldToUnits(1152), 1.0);  // inches
  EXPECT_EQ(UnitsToWorld(2.5), 2880);
  SetMeasurementUnits(1);  // points
  EXPECT_DOUBLE_EQ(WorldToUnits(160), 10.0);
  SetMeasurementUnits(2);  // centimetres
  EXPECT_NEAR(WorldToUnitsD(453.5433071 * 3), 3.0, 1e-12);
  // The variant without D gives whole units, so 453.54 becomes 454.
  EXPECT_EQ(UnitsToWorld(1.0), 454);
  SetMeasurementScale(2.0);
  // The scale multiplies the units: at 2.0 a measured centimetre covers twice 453.5433071.
  EXPECT_NEAR(UnitsToWorldD(1.0), 907.0866142, 1e-9);
  SetMeasurementUnits(9);  // a stray value counts as inches
  // The scale of 2.0 is still in force, so 2304 units measure one inch, not two.
  EXPECT_DOUBLE_EQ(WorldToUnits(2304), 1.0);
  // Both are put back because the point checks below count in inches at scale 1.
  SetMeasurementUnits(0);
  SetMeasurementScale(1.0);

  double out[2];
  WorldPointToUnits(0, -13824 + 1152, -13824 - 576, out);  // from the ruler origin
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], -0.5);
  ViewSlots[0].viewKind = kViewTop;  // no origin: from (0, 0)
  WorldPointToUnits(0, 1152, 0, out);
  EXPECT_DOUBLE_EQ(out[0], 1.0);
  EXPECT_DOUBLE_EQ(out[1], 0.0);
}

TEST_F(ViewMapTest, ReferencePointsExistOnlyInViewsWithAnOrigin) {
  // The last point starts at the middle of the page, (-8928, -7488). GetLastPointAndOrigin does
  // not hand out this starting value; it answers the origin until a point has been stored.
  EXPECT_EQ(LastPoint.x, 9792 / 2 - 13824);
  EXPECT_EQ(LastPoint.y, 12672 / 2 - 13824);
  CoordPoint last{1, 1}, origin{2, 2};
  GetLastPointAndOrigin(0, &last, &origin);  // none stored yet: the origin
  EXPECT_EQ(last.x, -13824);
  EXPECT_EQ(origin.y, -13824);

  SetLastPoint(0, CoordPoint{500, -700});
  EXPECT_EQ(LastPointState, 2);
  GetLastPointAndOrigin(0, &last, &origin);
  EXPECT_EQ(last.x, 500);
  EXPECT_EQ(last.y, -700);

  SetLastPointLock(1);
  SetLastPoint(0, CoordPoint{9, 9});
  // While the lock is on a new point is dropped, so 500 from the earlier call remains.
  EXPECT_EQ(LastPoint.x, 500);
  SetLastPointLock(0);

  for (short kind : {kViewFront, kViewRight, kViewTop, kViewSymbol}) {
    ViewSlots[0].viewKind = kind;
    SetLastPoint(0, CoordPoint{9, 9});
    EXPECT_EQ(LastPoint.x, 500) << kind;
    // The odd starting values show whether the getters write at all: in these views they leave the
    // caller's points as they were, so a caller has to fill them in beforehand.
    CoordPoint a{7, 7}, b{8, 8};
    GetLastPointAndOrigin(0, &a, &b);
    GetViewOrigin(0, &b);
    // The setter is passed in as a function, and for these views it has no effect, which the
    // unchanged RulerOrigin shows.
    StorePagePoint(0, CoordPoint{1, 1}, SetRulerOrigin);
    EXPECT_EQ(a.x, 7) << kind;
    EXPECT_EQ(b.x, 8) << kind;
    EXPECT_EQ(RulerOrigin.x, -13824) << kind;
    // Without an origin the offset is itself the position, so the 10 and 20 come back unchanged.
    AbsoluteFromOrigin(0, 10, 20, &a);
    EXPECT_EQ(a.x, 10);
    EXPECT_EQ(a.y, 20);
  }
  ViewSlots[0].viewKind = kViewPreview;
  StorePagePoint(0, CoordPoint{100, 200}, SetRulerOrigin);
  CoordPoint a;
  AbsoluteFromOrigin(0, 10, 20, &a);
  // A Preview view does have an origin: 100 + 10 and 200 + 20.
  EXPECT_EQ(a.x, 110);
  EXPECT_EQ(a.y, 220);
}

TEST_F(ViewMapTest, ViewFromWindow) {
  EXPECT_EQ(ViewFromHwnd(kViewWindow), 0);
  EXPECT_EQ(ViewFromHwnd(kOtherWindow), -1);
  OpenView(7, kViewWindow, kViewOutline, 3, 0, 0, 100, 100);
  EXPECT_EQ(ViewFromHwnd(kViewWindow), 7);  // the higher slot wins
  // Clearing inUse is enough to take a slot out of the search, even though its window field still
  // matches.
  ViewSlots[7].inUse = 0;
  EXPECT_EQ(ViewFromHwnd(kViewWindow), 0);
  // With no drawing open there is no answer, although slot 0 is still in use and matches.
  DrawingOpen = 0;
  EXPECT_EQ(ViewFromHwnd(kViewWindow), -1);
}

// ------------------------------------------------------- exclusive-or

class XorFeedbackTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // A 120 x 90 window whose drawing area leaves 10 pixels of rulers.
    OpenView(0, kViewWindow, kViewOutline, 3, -480, 480, 120, 90);
    // This has to follow OpenView, which sets the drawing area to the whole client rectangle.
    ViewSlots[0].drawing = WordRect{10, 10, 120, 90};
    BindWindowDC(kViewWindow, surface.dc());
  }
  // As a member it is built before SetUp binds its DC and destroyed after TearDown, so the binding
  // never outlives the surface during a test.
  MemorySurface surface{120, 90};
};

TEST_F(XorFeedbackTest, FeedbackDrawnTwiceLeavesTheViewUnchanged) {
  const std::vector<COLORREF> before = surface.Pixels();
  for (int pass = 0; pass < 2; ++pass) {
    HDC dc = GetXorDC();
    ASSERT_TRUE(dc);
    // The line and the rectangle both start outside the drawing area, in the strip of rulers, so
    // the first pass really tests the clipping.
    MoveTo(dc, 0, 0);
    LineTo(dc, 119, 89);
    Rectangle(dc, 5, 20, 60, 70);
    ReleaseXorDC(dc);
    if (pass == 0) {
      std::vector<POINT> changed = surface.Changed(before);
      ASSERT_FALSE(changed.empty());
      for (POINT p : changed) {  // clipped to the drawing area
        EXPECT_GE(p.x, 10);
        EXPECT_GE(p.y, 10);
      }
    }
  }
  EXPECT_TRUE(surface.Changed(before).empty());
  EXPECT_EQ(GetROP2(surface.dc()), R2_COPYPEN);  // the DC came back as it was
}

TEST_F(XorFeedbackTest, CrossMarkIsAPlusOfSevenPixels) {
  const std::vector<COLORREF> before = surface.Pixels();
  // Sixteen units make a pixel at 100 %, and y is subtracted because page y grows upwards: the
  // point is (320, -160).
  CoordPoint at{-480 + 50 * 16, 480 - 40 * 16};  // device (50, 40) at 100 %
  XorCrossMark(at);
  std::vector<POINT> changed = surface.Changed(before);
  EXPECT_EQ(changed.size(), 13u);  // 7 across, 6 more down: the centre once
  for (POINT p : changed) {
    EXPECT_TRUE((p.y == 40 && p.x >= 47 && p.x <= 53) || (p.x == 50 && p.y >= 37 && p.y <= 43)) << p.x << "," << p.y;
  }
  XorCrossMark(at);
  EXPECT_TRUE(surface.Changed(before).empty());
}

TEST_F(XorFeedbackTest, PointMarkerFollowsTheLastPointAndHides) {
  const std::vector<COLORREF> before = surface.Pixels();
  SetLastPoint(0, CoordPoint{-480 + 40 * 16, 480 - 50 * 16});  // device (40, 50)
  std::vector<POINT> changed = surface.Changed(before);
  // Each stroke runs diagonally from 2 to 4 pixels away from the point, so the point itself stays
  // visible.
  EXPECT_EQ(changed.size(), 12u);  // four strokes of three pixels
  for (POINT p : changed) {
    int dx = std::abs(p.x - 40), dy = std::abs(p.y - 50);
    EXPECT_EQ(dx, dy);
    EXPECT_GE(dx, 2);
    EXPECT_LE(dx, 4);
  }
  EXPECT_EQ(MarkerView, 0);
  SetLastPoint(0, CoordPoint{-480 + 70 * 16, 480 - 30 * 16});  // moved: old one erased
  changed = surface.Changed(before);
  // Still 12 pixels, not 24: the old marker was drawn a second time at its old place, which
  // restored the pixels there.
  EXPECT_EQ(changed.size(), 12u);
  for (POINT p : changed) EXPECT_EQ(std::abs(p.x - 70), std::abs(p.y - 30));
  DrawPointMarker(-1);
  // A slot of -1 erases the marker without drawing a new one.
  EXPECT_TRUE(surface.Changed(before).empty());
  EXPECT_EQ(MarkerView, -1);

  // A marker in a view that stops being active is erased when the next
  // call is made for it.
  DrawPointMarker(0);
  EXPECT_FALSE(surface.Changed(before).empty());
  CurrentViewSlot = 1;
  DrawPointMarker(0);
  // Slot 0 is no longer the current view, so the call erases its marker and does not draw it
  // again.
  EXPECT_TRUE(surface.Changed(before).empty());
  EXPECT_EQ(MarkerView, -1);
}

TEST_F(XorFeedbackTest, NoDcNoDrawing) {
  BindWindowDC(kViewWindow, HDC());
  EXPECT_FALSE(GetXorDC());
  ReleaseXorDC(HDC());
  XorCrossMark(CoordPoint{0, 0});
  SetLastPoint(0, CoordPoint{0, 0});
  // With no DC nothing was drawn, so no view may be recorded as holding a marker; a later call
  // would otherwise draw one while meaning to erase it.
  EXPECT_EQ(MarkerView, -1);
}

// ------------------------------------------------------------ readout

struct ReadoutRecord {
  int calls = 0;
  RECT field{}, text{};
  std::string shown;
};
// The hook is a plain function with no context argument, so the record has to be a global, and the
// test clears it before use.
ReadoutRecord g_readout;

void RecordReadout(HDC, const RECT* field, const RECT* text, const char* shown) {
  ++g_readout.calls;
  // The rectangles and the text are copied because they are read after the drawing call has
  // returned.
  g_readout.field = *field;
  g_readout.text = *text;
  g_readout.shown = shown;
}

// Nearly every offset gets a value of its own, so that a word read from the wrong place shifts the
// sum: offset 2 gives 2, 4 gives 3, 16 gives 9. Offset 10 holds the field's width, 50.
WORD LayoutWord(int offset) { return static_cast<WORD>(offset == 14 ? 6 : offset == 10 ? 50 : offset / 2 + 1); }

TEST_F(ViewMapTest, ZoomReadout) {
  char text[8];
  FormatZoomPercent(4, text);
  // The text is padded on the left to five characters, so the percent signs line up. Index 11 is
  // no percentage and gives an empty string.
  EXPECT_STREQ(text, " 150%");
  FormatZoomPercent(10, text);
  EXPECT_STREQ(text, "1600%");
  FormatZoomPercent(11, text);
  EXPECT_STREQ(text, "");

  MemorySurface readout(8, 8);
  BindWindowDC(kReadout, readout.dc());
  ReadoutWindow = kReadout;
  ViewWindows.paintReadoutField = RecordReadout;
  ViewWindows.readoutWord = LayoutWord;
  g_readout = ReadoutRecord{};
  StartingUp = 1;
  DrawZoomReadout();
  // Nothing may be painted while the program is starting up; the same call paints once the flag is
  // cleared.
  EXPECT_EQ(g_readout.calls, 0);
  StartingUp = 0;
  ViewSlots[0].zoomIndex = 4;
  DrawZoomReadout();
  ASSERT_EQ(g_readout.calls, 1);
  EXPECT_EQ(g_readout.shown, " 150%");
  // left = 4 x (word 0 + word 14) + words 2, 4, 6, 8, 16, 18, 20.
  const int left = 4 * (1 + 6) + 2 + 3 + 4 + 5 + 9 + 10 + 11;
  // This comes to 4 x 7 + 44 = 72, so the field runs from 72 to 122 and its text, inset by 3 on
  // each side, from 75 to 119.
  EXPECT_EQ(g_readout.field.left, left);
  EXPECT_EQ(g_readout.field.right, left + 50);
  EXPECT_EQ(g_readout.field.top, 3);
  EXPECT_EQ(g_readout.field.bottom, ViewWindows.menuBarHeight() + 1);
  EXPECT_EQ(g_readout.text.left, left + 3);
  EXPECT_EQ(g_readout.text.right, left + 47);
}

// ------------------------------------------------------- thin wrappers

TEST(ViewWrappers, StringsAndViewportCalls) {
  char buf[6];
  std::memset(buf, 'x', sizeof buf);
  CopyStringN(buf, "ab", 5);
  // A short source is padded with zeros up to the count, as strncpy does; the x left in the sixth
  // byte shows that nothing is written past it.
  EXPECT_EQ(std::memcmp(buf, "ab\0\0\0x", 6), 0);
  CopyStringN(buf, "abcdefg", 5);  // no terminator when the source is long
  EXPECT_EQ(std::memcmp(buf, "abcdex", 6), 0);
  char one[2];
  CharToString('Q', one);
  EXPECT_STREQ(one, "Q");

  HDC dc = CreateCompatibleDC(GdiTestScreenDC());
  // Extents can be set freely in this mode; in MM_TEXT, the mode of a new DC, Windows ignores the
  // call.
  SetMapMode(dc, MM_ANISOTROPIC);
  LONG prev = 0;
  EXPECT_TRUE(DoSetViewportExt(dc, 3, 4, &prev));
  // The previous pair is packed in one LONG, x in the low word and y in the high word; a new DC
  // has extents of 1 by 1.
  EXPECT_EQ(prev, MAKELONG(1, 1));
  DoSetViewportOrg(dc, 7, 8, nullptr);
  EXPECT_TRUE(DoGetViewportOrg(dc, &prev));
  EXPECT_EQ(prev, MAKELONG(7, 8));
  DoSetWindowExt(dc, 10, 20, &prev);
  EXPECT_EQ(prev, MAKELONG(1, 1));
  EXPECT_EQ(GetWindowExt(dc), MAKELONG(10, 20));
  DoSetWindowOrg(dc, 1, 2, &prev);
  EXPECT_EQ(prev, MAKELONG(0, 0));
  EXPECT_EQ(GetWindowOrg(dc), MAKELONG(1, 2));
  DeleteDC(dc);
}

TEST(ViewWrappers, FindFilesAndAttributes) {
  // The directory comes from the environment if it is set there, otherwise from /tmp. mkdir -p
  // succeeds when it already exists, so the test can be run again.
  const char* windir = std::getenv("KWZ_WINDIR");
  std::string dir = std::string(windir ? windir : "/tmp") + "/findtest";
  std::string cmd = "mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::FILE* f = std::fopen((dir + "/ONE.SPD").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("twelve bytes", f);
  // The file is closed before the search, so that its twelve bytes are written out and the size is
  // right.
  std::fclose(f);

  FindRecord rec;
  // Filling the record with a non-zero byte means that the name's terminator has to come from the
  // call and not from memory that happened to be zero.
  std::memset(&rec, 0x55, sizeof rec);
  ASSERT_TRUE(DoFindFirst((dir + "/*.SPD").c_str(), 0, &rec));
  EXPECT_STREQ(rec.name, "ONE.SPD");
  EXPECT_EQ(rec.size, 12);
  // The same record is passed on, since it carries the search from one call to the next; with one
  // match the second call fails.
  EXPECT_FALSE(DoFindNext(0, &rec));
  EXPECT_FALSE(DoFindFirst((dir + "/*.XYZ").c_str(), 0, &rec));

  // All bits start set, so a clear directory bit proves that the call wrote the word.
  WORD attrib = 0xFFFF;
  EXPECT_EQ(DoGetFileAttributes((dir + "/ONE.SPD").c_str(), &attrib), 0u);
  EXPECT_EQ(attrib & _A_SUBDIR, 0);
  EXPECT_NE(DoGetFileAttributes((dir + "/NONE.SPD").c_str(), nullptr), 0u);
}

}  // namespace
