// The render services at their defaults answer from the platform: window
// state, screen size, system colours, text output and text extents.
#include <gtest/gtest.h>

#include "base/viewtable.h"
#include "render/hooks.h"
#include "render/strokes.h"
#include "render/views.h"

namespace {

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A view window hidden or iconic is not drawn; shown, it is.
TEST(RenderServiceDefaults, WindowShownFollowsTheWindow) {
  ResetViewWindowServices();
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "RenderServicesView";
  RegisterClass(&wc);
  HWND w = CreateWindow("RenderServicesView", "View", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150, HWND(), HMENU(),
                        HINSTANCE(), nullptr);
  ASSERT_TRUE(w);
  EXPECT_FALSE(ViewWindows.windowShown(w));
  ShowWindow(w, SW_SHOWNORMAL);
  EXPECT_TRUE(ViewWindows.windowShown(w));
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_FALSE(ViewWindows.windowShown(w));
  DestroyWindow(w);
}

// The desk is painted to the real screen's size, in its shadow colour.
TEST(RenderServiceDefaults, ScreenSizeAndShadowColourAreTheSystems) {
  ResetRenderHooks();
  ASSERT_TRUE(GdiCreateScreen(1600, 1200, 24));
  EXPECT_EQ(RenderServices.systemMetric(kMetricScreenWidth), 1600);
  EXPECT_EQ(RenderServices.systemMetric(kMetricScreenHeight), 1200);
  int index = kColorButtonShadow;
  COLORREF previous = COLORREF(GetSysColor(index));
  COLORREF shadow = RGB(10, 20, 30);
  SetSysColors(1, &index, &shadow);
  EXPECT_EQ(RenderServices.systemColor(kColorButtonShadow), shadow);
  SetSysColors(1, &index, &previous);
  ASSERT_TRUE(GdiCreateScreen(1024, 768, 24));
}

// The plate label is printed, and its extent measured, in the DC's font.
TEST(RenderServiceDefaults, PlateLabelIsPrintedAndMeasured) {
  ResetRenderHooks();
  RenderServices.plateLabelText = [](char* buffer, short size) -> short {
    const char text[] = "Cyan HHHH";
    short n = short(sizeof text - 1);
    if (n > size) n = size;
    for (short i = 0; i < n; ++i) buffer[i] = text[i];
    return n;
  };
  HDC screen = GdiTestScreenDC();
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 60);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 200, 60, WHITENESS);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawPlateLabel(dc, 10, 10);
  int dark = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) dark += (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
  EXPECT_GT(dark, 10);

  LONG extent = 0;
  DoGetTextExtent(dc, "Cyan", 4, &extent);
  EXPECT_GT(LOWORD(extent), 0);
  EXPECT_GT(HIWORD(extent), 0);
  LONG longer = 0;
  DoGetTextExtent(dc, "Cyan HHHH", 9, &longer);
  EXPECT_GT(LOWORD(longer), LOWORD(extent));
  // A larger font in the DC gives a larger extent of the same text.
  LOGFONT lf{};
  lf.lfHeight = -3 * HIWORD(extent);
  HFONT large = CreateFontIndirect(&lf);
  HGDIOBJ oldFont = SelectObject(dc, large);
  LONG inLarge = 0;
  DoGetTextExtent(dc, "Cyan", 4, &inLarge);
  EXPECT_GT(LOWORD(inLarge), LOWORD(extent));
  EXPECT_GT(HIWORD(inLarge), HIWORD(extent));
  SelectObject(dc, oldFont);
  DeleteObject(large);

  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ResetRenderHooks();
}

}  // namespace
