// Mapping modes: origins, extents, Win16 rounding, and drawing with y
// flipped by a window extent of (1, -1).
#include "canvas.h"

namespace {

TEST(Mapping, OriginsExtentsAndRounding) {
  Canvas cv;
  EXPECT_EQ(SetMapMode(cv.dc, MM_ANISOTROPIC), MM_TEXT);
  SetWindowOrg(cv.dc, 100, 200);
  SetWindowExt(cv.dc, 3, 4);
  SetViewportOrg(cv.dc, 10, 20);
  EXPECT_EQ(SetViewportExt(cv.dc, 2, -2), static_cast<DWORD>(MAKELONG(1, 1)));
  EXPECT_EQ(GetWindowExt(cv.dc), static_cast<DWORD>(MAKELONG(3, 4)));
  struct Case {
    POINT lp, dp;
  } cases[] = {
      {{100, 200}, {10, 20}},
      {{103, 204}, {12, 18}},
      {{101, 201}, {11, 20}},   // 2/3 rounds to 1; -2/4 = -0.5: halves round up, to 0
      {{102, 202}, {11, 19}},   // 4/3 -> 1; -4/4 = -1
      {{99, 198}, {9, 21}},     // -2/3 -> -1; 4/4 = 1
  };
  for (const Case& c : cases) {
    POINT p = c.lp;
    LPtoDP(cv.dc, &p, 1);
    EXPECT_EQ(p.x, c.dp.x) << c.lp.x;
    EXPECT_EQ(p.y, c.dp.y) << c.lp.y;
  }
  POINT back{12, 18};
  DPtoLP(cv.dc, &back, 1);
  EXPECT_EQ(back.x, 103);
  EXPECT_EQ(back.y, 204);
  OffsetViewportOrg(cv.dc, 5, 5);
  EXPECT_EQ(GetViewportOrg(cv.dc), static_cast<DWORD>(MAKELONG(15, 25)));
  ScaleWindowExt(cv.dc, 2, 1, 3, 2);
  EXPECT_EQ(GetWindowExt(cv.dc), static_cast<DWORD>(MAKELONG(6, 6)));
  EXPECT_EQ(ScaleViewportExt(cv.dc, 1, 0, 1, 1), 0u);
}

// A mapped coordinate that lands on a half rounds up (towards positive
// infinity) on both axes, whichever sign the coordinate or extent has; so
// does the way back.
TEST(Mapping, HalvesRoundUpBothWays) {
  Canvas cv;
  SetMapMode(cv.dc, MM_ANISOTROPIC);
  SetWindowExtEx(cv.dc, 4, 4, nullptr);
  SetViewportExtEx(cv.dc, 2, -2, nullptr);
  struct Case {
    int in, x, y;  // logical (in, in) to device (x, y)
  } toDevice[] = {{-5, -2, 3}, {-3, -1, 2}, {-1, 0, 1}, {1, 1, 0}, {3, 2, -1}, {5, 3, -2}};
  for (const Case& c : toDevice) {
    POINT p{c.in, c.in};
    LPtoDP(cv.dc, &p, 1);
    EXPECT_EQ(p.x, c.x) << c.in;
    EXPECT_EQ(p.y, c.y) << c.in;
  }
  SetWindowExtEx(cv.dc, 2, -2, nullptr);
  SetViewportExtEx(cv.dc, 4, 4, nullptr);
  for (const Case& c : toDevice) {
    POINT p{c.in, c.in};
    DPtoLP(cv.dc, &p, 1);
    EXPECT_EQ(p.x, c.x) << c.in;
    EXPECT_EQ(p.y, c.y) << c.in;
  }
}

TEST(Mapping, FixedModesAreMetricWithYUp) {
  Canvas cv;
  struct Case {
    int mode, units;  // logical units per inch (96 pixels)
  } cases[] = {{MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440}};
  for (const Case& c : cases) {
    SetMapMode(cv.dc, c.mode);
    POINT p{c.units, c.units};
    LPtoDP(cv.dc, &p, 1);
    EXPECT_EQ(p.x, 96) << c.mode;
    EXPECT_EQ(p.y, -96) << c.mode;
    // Extents are fixed in these modes.
    SetWindowExt(cv.dc, 1, 1);
    EXPECT_EQ(GetWindowExt(cv.dc), static_cast<DWORD>(MAKELONG(c.units, c.units)));
  }
  SetMapMode(cv.dc, MM_ISOTROPIC);
  SetWindowExt(cv.dc, 100, 100);
  SetViewportExt(cv.dc, 50, -200);
  EXPECT_EQ(GetViewportExt(cv.dc), static_cast<DWORD>(MAKELONG(50, -50)));
}

TEST(Mapping, FlippedYDrawsUpwards) {
  Canvas cv;
  SetMapMode(cv.dc, MM_ANISOTROPIC);
  SetWindowExt(cv.dc, 1, -1);
  SetViewportExt(cv.dc, 1, 1);
  SetViewportOrg(cv.dc, 0, 63);  // logical (0, 0) at the bottom-left pixel
  SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(cv.dc, GetStockObject(NULL_PEN));
  Rectangle(cv.dc, 10, 10, 20, 30);  // from y = 10 up to y = 30
  SetMapMode(cv.dc, MM_TEXT);
  SetViewportOrg(cv.dc, 0, 0);
  RECT r = cv.InkBox();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 19);
  EXPECT_EQ(r.top, 63 - 30);
  EXPECT_EQ(r.bottom, 63 - 10 - 1);
  // A line upwards still leaves out its last pixel.
  SetMapMode(cv.dc, MM_ANISOTROPIC);
  SetWindowExt(cv.dc, 1, -1);
  SetViewportOrg(cv.dc, 0, 63);
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  MoveTo(cv.dc, 40, 0);
  LineTo(cv.dc, 40, 10);
  EXPECT_TRUE(cv.Ink(40, 0));
  EXPECT_TRUE(cv.Ink(40, 9));
  EXPECT_FALSE(cv.Ink(40, 10));
  RECT clip;
  GetClipBox(cv.dc, &clip);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.top, -1);  // device row 64 (just below the surface)
  EXPECT_EQ(clip.bottom, 63);
}

TEST(Mapping, PenWidthsScaleWithTheMapping) {
  Canvas cv;
  SetMapMode(cv.dc, MM_ANISOTROPIC);
  SetWindowExt(cv.dc, 10, 10);
  SetViewportExt(cv.dc, 20, 20);
  Selected pen(cv.dc, CreatePen(PS_SOLID, 3, RGB(0, 0, 0)));
  MoveTo(cv.dc, 5, 15);
  LineTo(cv.dc, 25, 15);
  SetMapMode(cv.dc, MM_TEXT);
  int column = 0;
  for (int y = 0; y < 64; ++y) column += cv.Ink(30, y);
  EXPECT_EQ(column, 6);
}

// A pen's width is the distance between the mapped points 0 and the width,
// each rounded on its own: the window origin moves it by a pixel.
TEST(Mapping, PenWidthRoundsBothEndsThroughTheOrigin) {
  struct Case {
    int extent, origin, width, rows;  // rows: the level line's thickness
  } cases[] = {
      {50, 0, 1, 3},  {50, 2, 1, 2},  {50, 6, 1, 2},  {50, -3, 1, 2}, {50, -6, 1, 3},
      {80, 2, 1, 1},  {80, 6, 1, 2},  {100, 2, 1, 2}, {100, 0, 1, 1}, {50, 1, 2, 6},
      {100, 0, 2, 3}, {100, 1, 2, 2},
  };
  for (const Case& c : cases) {
    Canvas cv(128, 128);
    SetMapMode(cv.dc, MM_ANISOTROPIC);
    SetWindowExtEx(cv.dc, c.extent, 100, nullptr);
    SetViewportExtEx(cv.dc, 128, -128, nullptr);
    SetViewportOrgEx(cv.dc, 0, 128, nullptr);
    SetWindowOrgEx(cv.dc, c.origin, 0, nullptr);
    Selected pen(cv.dc, CreatePen(PS_SOLID, c.width, RGB(0, 0, 0)));
    POINT ends[2] = {{10, 64}, {100, 64}};
    DPtoLP(cv.dc, ends, 2);
    MoveToEx(cv.dc, ends[0].x, ends[0].y, nullptr);
    LineTo(cv.dc, ends[1].x, ends[1].y);
    SetMapMode(cv.dc, MM_TEXT);
    SetWindowOrgEx(cv.dc, 0, 0, nullptr);
    SetViewportOrgEx(cv.dc, 0, 0, nullptr);
    int rows = 0;
    for (int y = 0; y < cv.h; ++y) rows += cv.Ink(50, y);
    EXPECT_EQ(rows, c.rows) << c.extent << " " << c.origin << " " << c.width;
  }
}

}  // namespace
