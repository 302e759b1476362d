// DCs and objects: memory DCs and their bitmaps, saved states, device
// capabilities per screen depth, the object table and failure injection.
#include "canvas.h"

namespace {

// A new DC holds the stock black pen and white brush, so those are what the first selections
// return. The test then follows both objects through their whole life: selected, described by
// GetObject, refused for deletion, deselected and deleted.
TEST(Objects, SelectObjectReturnsThePreviousOneAndKnowsEachKind) {
  Canvas cv;
  HPEN pen = CreatePen(PS_DASH, 2, RGB(1, 2, 3));
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
  EXPECT_EQ(SelectObject(cv.dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(cv.dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetObjectType(pen), static_cast<UINT>(OBJ_PEN));
  EXPECT_EQ(GetObjectType(brush), static_cast<UINT>(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(cv.bm), static_cast<UINT>(OBJ_BITMAP));
  EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), static_cast<UINT>(OBJ_FONT));
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_PALETTE)), static_cast<UINT>(OBJ_PAL));
  // The DC handle has a type of its own, so the object handle is built from its raw value.
  EXPECT_EQ(GetObjectType(HGDIOBJ(cv.dc.value)), static_cast<UINT>(OBJ_MEMDC));
  LOGPEN lp;
  EXPECT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
  EXPECT_EQ(lp.lopnWidth.x, 2);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  LOGBRUSH lb;
  GetObject(brush, sizeof lb, &lb);
  EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, HS_CROSS);
  BITMAP bm;
  GetObject(cv.bm, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 64);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  // 64 pixels of 3 bytes make 192, which needs no padding.
  EXPECT_EQ(bm.bmWidthBytes, 192);
  // Selected objects are not deleted; once deselected they are.
  EXPECT_FALSE(DeleteObject(pen));
  // cv.bm has been selected since the canvas was made; the destructor deselects it before deleting
  // it.
  EXPECT_FALSE(DeleteObject(cv.bm));
  SelectObject(cv.dc, GetStockObject(BLACK_PEN));
  SelectObject(cv.dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  // A deleted handle no longer has a type, which is how the test sees that the pen is really gone.
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<UINT>(OBJ_PEN));
}

// The counts are taken before anything is made, so at the end they show both that a failed
// creation leaves nothing behind and that the successful ones were freed.
TEST(Objects, FailureInjectionAndLeakCount) {
  unsigned live = GdiTestLiveObjects(), dcs = GdiTestLiveDCs();
  for (UINT kind : {OBJ_PEN, OBJ_BRUSH, OBJ_BITMAP, OBJ_REGION, OBJ_DC}) {
    // Arms one failure for this kind. Where a case creates a second object, its success shows that
    // the failure was used up by the first.
    GdiTestFailNextCreate(kind);
    switch (kind) {
      case OBJ_PEN: EXPECT_FALSE(CreatePen(PS_SOLID, 1, 0)); EXPECT_TRUE(DeleteObject(CreatePen(PS_SOLID, 1, 0))); break;
      case OBJ_BRUSH: EXPECT_FALSE(CreateSolidBrush(0)); EXPECT_TRUE(DeleteObject(CreateSolidBrush(0))); break;
      case OBJ_BITMAP: EXPECT_FALSE(CreateBitmap(2, 2, 1, 1, nullptr)); break;
      case OBJ_REGION: EXPECT_FALSE(CreateRectRgn(0, 0, 1, 1)); break;
      case OBJ_DC: EXPECT_FALSE(CreateCompatibleDC(HDC())); EXPECT_TRUE(DeleteDC(CreateCompatibleDC(HDC()))); break;
    }
  }
  EXPECT_EQ(GdiTestLiveObjects(), live);
  EXPECT_EQ(GdiTestLiveDCs(), dcs);
}

TEST(Dcs, MemoryDcStartsMonochromeAndMakesCompatibleBitmaps) {
  GdiCreateScreen(320, 200, 24);
  HDC mem = CreateCompatibleDC(HDC());
  // A new memory DC holds a monochrome bitmap, so a bitmap compatible with it has 1 bit although
  // the screen has 24. The colour bitmap therefore has to be made from the screen DC.
  HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
  BITMAP bm;
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HBITMAP colour = CreateCompatibleBitmap(GdiTestScreenDC(), 8, 8);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  // A bitmap lives in one DC at a time.
  HGDIOBJ old = SelectObject(mem, colour);
  HDC other = CreateCompatibleDC(mem);
  // The bitmap is still in mem, so the second DC is refused; once mem gives it up, the same call
  // succeeds.
  EXPECT_FALSE(SelectObject(other, colour));
  SelectObject(mem, old);
  EXPECT_TRUE(SelectObject(other, colour));
  // Deleted with the bitmap still selected. The DC must let go of it, or deleting the bitmap below
  // would be refused.
  DeleteDC(other);
  DeleteDC(mem);
  EXPECT_TRUE(DeleteObject(mono));
  EXPECT_TRUE(DeleteObject(colour));
}

// Saved states form a stack. SaveDC returns the new level, -1 restores the latest, and a restored
// level is removed along with those above it.
TEST(Dcs, SaveAndRestoreStates) {
  Canvas cv;
  SetROP2(cv.dc, R2_XORPEN);
  int one = SaveDC(cv.dc);
  SetROP2(cv.dc, R2_NOT);
  SetBkColor(cv.dc, RGB(1, 1, 1));
  SetMapMode(cv.dc, MM_LOENGLISH);
  int two = SaveDC(cv.dc);
  EXPECT_EQ(two, one + 1);
  SetROP2(cv.dc, R2_BLACK);
  EXPECT_TRUE(RestoreDC(cv.dc, -1));
  // State two was saved with R2_NOT, before R2_BLACK was set.
  EXPECT_EQ(GetROP2(cv.dc), R2_NOT);
  EXPECT_EQ(GetMapMode(cv.dc), MM_LOENGLISH);
  SaveDC(cv.dc);
  SaveDC(cv.dc);
  EXPECT_TRUE(RestoreDC(cv.dc, one));  // drops every later state too
  EXPECT_EQ(GetROP2(cv.dc), R2_XORPEN);
  // The background was changed after level one was saved, so the default white returns.
  EXPECT_EQ(GetBkColor(cv.dc), RGB(255, 255, 255));
  // Restoring level one emptied the stack, so neither the latest state nor level 5 exists.
  EXPECT_FALSE(RestoreDC(cv.dc, -1));
  EXPECT_FALSE(RestoreDC(cv.dc, 5));
}

TEST(Dcs, StateSettersReturnTheOldValue) {
  Canvas cv;
  EXPECT_EQ(SetBkMode(cv.dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetPolyFillMode(cv.dc, WINDING), ALTERNATE);
  EXPECT_EQ(SetStretchBltMode(cv.dc, COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(SetTextAlign(cv.dc, TA_BASELINE), 0u);
  EXPECT_EQ(GetTextAlign(cv.dc), static_cast<UINT>(TA_BASELINE));
  EXPECT_EQ(SetTextColor(cv.dc, PALETTEINDEX(3)), RGB(0, 0, 0));
  // The drawing modes run from 1 to 16. For 0 the return value is 0, not the old mode, and the
  // mode stays R2_COPYPEN.
  EXPECT_EQ(SetROP2(cv.dc, 0), 0);  // out of range: refused
  EXPECT_EQ(GetROP2(cv.dc), R2_COPYPEN);
  SetBrushOrg(cv.dc, 11, 3);
  // The origin is kept modulo the 8-pixel pattern: 11 % 8 = 3, and 3 stays 3.
  EXPECT_EQ(GetBrushOrg(cv.dc), static_cast<DWORD>(MAKELONG(3, 3)));
}

// Only the 8-bit screen has a palette: 256 entries, yet 20 as its number of colours, the fixed
// system ones. At 24 bits the number of colours is given as -1.
TEST(Dcs, DeviceCapsFollowTheScreenDepth) {
  struct Case {
    int bpp, numColors, sizePalette;
    bool palette;
  } cases[] = {{24, -1, 0, false}, {8, 20, 256, true}, {4, 16, 0, false}, {1, 2, 0, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(GdiCreateScreen(640, 480, c.bpp));
    HDC dc = GdiTestScreenDC();
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bpp);
    // With one plane, the whole depth shows in BITSPIXEL.
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), c.numColors);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.sizePalette);
    EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.palette);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 480);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    HDC mem = CreateCompatibleDC(dc);
    // The memory DC reports the depth of its device, not that of the 1-bit bitmap it starts with.
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), c.bpp);
    DeleteDC(mem);
  }
  GdiCreateScreen(640, 480, 24);
}

TEST(Screen, CreateDcForTheDisplay) {
  HDC dc = CreateDC("display", nullptr, nullptr, nullptr);
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetObjectType(HGDIOBJ(dc.value)), static_cast<UINT>(OBJ_DC));
  EXPECT_TRUE(DeleteDC(dc));
  // An unknown driver name gives a null handle.
  EXPECT_FALSE(CreateDC("NOSUCH", nullptr, nullptr, nullptr));
}

// The origin shifts the DC's coordinates, while the visible region is given in screen coordinates.
// Here they share the corner (20, 10), as for a window of 40 x 30 pixels.
TEST(Screen, WindowDcOriginAndVisibleRegion) {
  GdiCreateScreen(100, 80, 24);
  HDC dc = GdiCreateScreenDC();
  GdiSetDCOrigin(dc, 20, 10);
  HRGN vis = CreateRectRgn(20, 10, 60, 40);
  GdiSetDCVisibleRgn(dc, vis);
  // The region is deleted before anything is drawn, so the DC must keep its own copy.
  DeleteObject(vis);
  // Far larger than the screen on every side, so only the visible region limits what turns black.
  PatBlt(dc, -50, -50, 500, 500, BLACKNESS);
  std::vector<DWORD> px(100 * 80);
  ASSERT_TRUE(GdiReadScreenRGB(px.data(), 100, 80));
  int black = 0;
  for (DWORD v : px) black += v == 0;
  EXPECT_EQ(black, 40 * 30);
  // Pixels are stored row by row from the top, 100 to a row: this is the region's first pixel, and
  // the next check looks just left of it.
  EXPECT_EQ(px[10 * 100 + 20], 0u);
  EXPECT_EQ(px[10 * 100 + 19], 0xFFFFFFu);
  RECT box;
  GetClipBox(dc, &box);
  // The clip box is in the DC's coordinates: screen columns 20 to 60 less the origin 20 give 0 to
  // 40.
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 40);
  DeleteDC(dc);
  GdiCreateScreen(640, 480, 24);
}

// The host display reads the screen as 0x00RRGGBB, whatever its depth.
TEST(Screen, ReadsAsRgbAtEveryDepth) {
  // Colours that exist exactly at 4, 8 and 24 bits, so no rounding to a palette enters the
  // comparison.
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
  for (int bpp : {24, 8, 4}) {
    SCOPED_TRACE(bpp);
    GdiCreateScreen(8, 2, bpp);
    HDC dc = GdiCreateScreenDC();
    for (int i = 0; i < 5; ++i) SetPixel(dc, i, 1, colours[i]);
    std::vector<DWORD> px(8 * 2);
    ASSERT_TRUE(GdiReadScreenRGB(px.data(), 8, 2));
    for (int i = 0; i < 5; ++i) {
      COLORREF c = colours[i];
      // The pixels were set in row 1 of a screen 8 wide, hence 8 + i. Red moves from the low byte
      // of a COLORREF to the third.
      EXPECT_EQ(px[8 + i], DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c)) << i;
    }
    // 4 x 4 is also 16 pixels, so the refusal must come from the dimensions and not from the
    // buffer's size.
    EXPECT_FALSE(GdiReadScreenRGB(px.data(), 4, 4));
    DeleteDC(dc);
  }
  GdiCreateScreen(640, 480, 24);
}

}  // namespace
