#include <cstdlib>

#include "render_fixture.h"

namespace {

class RedrawTest : public RenderTest {};

TEST(ViewMappingTable, EdgeCases) {
  // 1600 %: identity with no rounding addend.
  SetupViewMappingForZoom(10, 100, 0, 1);
  EXPECT_EQ(MapViewLength(63), 63);
  EXPECT_EQ(MapViewPoint(163, -5).x, 63);
  EXPECT_EQ(MapViewPoint(163, -5).y, 5);
  // 75 %: (0 * 3) + ((63 * 3 + 32) >> 6) = 3.
  SetupViewMappingForZoom(2, 0, 0, 1);
  EXPECT_EQ(MapViewLength(63), 3);
  EXPECT_EQ(MapViewLength(-64), -3);
  // Each zoom agrees with the zoom factor to within half a pixel.
  for (short z = 0; z < kZoomLevels; ++z) {
    SetupViewMappingForZoom(z, 0, 0, 1);
    for (int v : {-32000, -1234, -7, 0, 5, 999, 31111}) {
      double exact = v * ZoomFactorTable[z] / 16.0;
      EXPECT_LE(std::abs(MapViewLength(v) - exact), 0.5 + 1e-9) << z << " " << v;
    }
  }
  EXPECT_EQ(CurveLevelForZoom(3, 0), 2);
  EXPECT_EQ(CurveLevelForZoom(3, 2), 3);
  EXPECT_EQ(CurveLevelForZoom(10, 1), 4);
  EXPECT_EQ(CurveLevelForZoom(99, 9), 2);  // outside the tables: 100 %, Normal
  SetupViewMappingForZoom(5, 0, 0, 1);
  EXPECT_EQ(CurrentViewMapping.flattenRoutine, &FlattenCurveFast);
  SetupViewMappingForZoom(6, 0, 0, 1);
  EXPECT_EQ(CurrentViewMapping.flattenRoutine, &FlattenCurveFine);
  SetupViewMappingForZoom(3, 0, 0, 1);
}

// Both flattening routines give 2^level + 1 points from the start to the
// end; the fine one agrees with the fixed-point curve of the geometry to a
// unit, the fast one (halves taken before each sum) to a few units per level.
TEST(ViewMappingTable, FlatteningRoutines) {
  SetupViewMappingForZoom(10, 0, 0, 1);
  for (FlattenRoutine f : {&FlattenCurveFast, &FlattenCurveFine}) {
    for (short level : {0, 1, 5}) {
      POINT out[40];
      for (POINT& p : out) p = POINT{-999, -999};
      f(0, 0, 300, 900, 900, 900, 1200, 0, level, out);
      int n = (1 << level) + 1;
      EXPECT_EQ(CurveLevelPoints[level], n);
      EXPECT_EQ(out[0].x, 0);
      EXPECT_EQ(out[n - 1].x, 1200);
      EXPECT_EQ(out[n - 1].y, 0);
      EXPECT_EQ(out[n].x, -999);  // nothing past the last point
      CoordPoint ref[40];
      FlattenBezier({0, 0}, {300, 900}, {900, 900}, {1200, 0}, level, ref);
      int tolerance = f == &FlattenCurveFine ? 1 : 2 * level + 1;
      for (int i = 0; i < n; ++i) {
        EXPECT_LE(std::abs(out[i].x - ref[i].x), tolerance) << i;
        EXPECT_LE(std::abs(out[i].y + ref[i].y), tolerance) << i;
      }
    }
  }
  SetupViewMappingForZoom(3, 0, 0, 1);
}

// Feedback goes to the pattern window alone while it is active.
TEST_F(RedrawTest, FeedbackToAllViewsAndToThePatternWindow) {
  HDC other = CreateCompatibleDC(GdiTestScreenDC());
  HBITMAP bm = CreateCompatibleBitmap(GdiTestScreenDC(), kW, kH);
  HGDIOBJ old2 = SelectObject(other, bm);
  PatBlt(other, 0, 0, kW, kH, WHITENESS);
  OpenView(7, kOtherWindow, kViewOutline, 3, -14400, -10000, kW, kH);
  BindWindowDC(kOtherWindow, other);
  auto redIn = [](HDC d) {
    int n = 0;
    for (int y = 120; y < 130; ++y)
      for (int x = 0; x < kW; ++x) n += (GetPixel(d, x, y) & 0xFFFFFF) == kRed;
    return n;
  };
  PathBuilder p = HorizontalLine(-12000, -9000, -12000);
  std::vector<uint16_t> w = p.Words();
  RenderRequest rq{};
  rq.rop = R2_COPYPEN;
  rq.records = w.data();
  rq.count = 1;
  RenderAllViews(RM_RECORDS, &rq);
  EXPECT_EQ(redIn(dc), 188);
  EXPECT_EQ(redIn(other), 0);

  Clear();
  CurrentViewSlot = 7;
  RenderAllViews(RM_RECORDS, &rq);
  EXPECT_EQ(redIn(dc), 0);
  EXPECT_EQ(redIn(other), 188);
  RenderViewsAsOutline(RM_RECORDS, &rq);  // nothing while the pattern window is active
  EXPECT_EQ(redIn(dc), 0);

  // Mode 1 redraws every used view over its whole drawing area.
  PatBlt(other, 0, 0, kW, kH, WHITENESS);
  Append(1, p);
  RenderAllViews(RM_DOCUMENT, &rq);
  EXPECT_EQ(redIn(dc), 188);
  EXPECT_EQ(redIn(other), 0);  // the pattern window walks its own list
  BindWindowDC(kOtherWindow, HDC());
  SelectObject(other, old2);
  DeleteObject(bm);
  DeleteDC(other);
}

TEST_F(RedrawTest, OutlineForAPreviewViewKeepsItsKind) {
  ViewSlots[0].viewKind = kViewPreview;
  PathBuilder p = HorizontalLine(-12000, -9000, -12000, AF_BUILT, kWhite);
  std::vector<uint16_t> w = p.Words();
  RenderRequest rq{};
  rq.rop = R2_COPYPEN;
  rq.records = w.data();
  rq.count = 1;
  Clear(kBlack);
  RenderViewAsOutline(RM_RECORDS, &rq);
  EXPECT_EQ(ViewSlots[0].viewKind, kViewPreview);
  // Drawn as an outline: the white line turns grey.
  EXPECT_EQ(Count(kGrey), 188);
  Clear(kBlack);
  RenderViewsAsOutline(RM_RECORDS, &rq);
  EXPECT_EQ(Count(kGrey), 188);
  EXPECT_EQ(ViewSlots[0].viewKind, kViewPreview);
}

TEST_F(RedrawTest, InvalidateOtherViews) {
  static std::vector<HWND> invalidated;
  invalidated.clear();
  ViewWindows.invalidateRect = [](HWND w, const RECT*, BOOL erase) {
    if (erase) invalidated.push_back(w);
  };
  OpenView(2, kOtherWindow, kViewOutline, 3, 0, 0, kW, kH);
  InvalidateOtherViews();
  ASSERT_EQ(invalidated.size(), 1u);
  EXPECT_EQ(invalidated[0], kOtherWindow);
}

}  // namespace
