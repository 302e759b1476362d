// Painting: update regions after moves, the order of paints, erasing,
// clipping of children and siblings, scrolling, WM_SETREDRAW and DCs.
#include "session.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace usertest {
namespace {

using Paint = Session;

// The update rectangle of a window in client coordinates, empty when valid.
RECT UpdateBox(HWND h) {
  RECT r{};
  GetUpdateRect(h, &r, FALSE);
  return r;
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

// A window class that paints its client area in one colour.
const char* SolidClass(COLORREF color, const char* name) {
  static std::vector<std::string> made;
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = CreateSolidBrush(color);
  wc.lpszClassName = name;
  RegisterClass(&wc);
  return name;
}

TEST_F(Paint, AMoveExposesWhatItUncoversOnly) {
  HWND below = MakeWindow("below", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
  HWND top = MakeWindow("top", WS_POPUP | WS_VISIBLE, 100, 100, 100, 80);
  Pump();
  EXPECT_FALSE(GetUpdateRect(below, nullptr, FALSE));
  EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
  // Moving right by 30 uncovers a 30-wide strip of the window below; the
  // moved window keeps its bits and needs no paint.
  SetWindowPos(top, HWND(), 130, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(Same(UpdateBox(below), RECT{100, 100, 130, 180}));
  EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
  Pump();
  // Partly off the screen and back: the part that was off must be painted.
  SetWindowPos(top, HWND(), 970, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  SetWindowPos(top, HWND(), 900, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(Same(UpdateBox(top), RECT{54, 0, 100, 80}));
  Pump();
  // A window raised over an overlapping one paints the part that was hidden.
  HWND other = MakeWindow("other", WS_POPUP | WS_VISIBLE, 850, 120, 100, 100);
  Pump();
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(Same(UpdateBox(top), RECT{0, 20, 50, 80}));
  EXPECT_FALSE(GetUpdateRect(other, nullptr, FALSE));
  // Hiding exposes everything it covered.
  Pump();
  ShowWindow(top, SW_HIDE);
  EXPECT_TRUE(Same(UpdateBox(other), RECT{50, 0, 100, 60}));
}

TEST_F(Paint, ParentsPaintBeforeTheirChildrenInZOrder) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300);
  MakeWindow("a", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame);
  HWND b = MakeWindow("b", WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, frame);
  MakeWindow("ba", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, b);
  ShowWindow(frame, SW_SHOW);
  ClearLog();
  Pump();
  EXPECT_EQ(PaintOrder(), (std::vector<std::string>{"frame", "a", "b", "ba"}));
  EXPECT_EQ(Names({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}).front(), "frame:WM_PAINT");
  // BeginPaint sends the frame and the background first.
  std::vector<std::string> f;
  for (const std::string& n : Names({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}))
    if (n.rfind("frame:", 0) == 0) f.push_back(n);
  EXPECT_EQ(f, (std::vector<std::string>{"frame:WM_PAINT", "frame:WM_NCPAINT", "frame:WM_ERASEBKGND"}));
  // UpdateWindow paints at once, parent first.
  InvalidateRect(frame, nullptr, TRUE);
  ClearLog();
  UpdateWindow(frame);
  EXPECT_EQ(PaintOrder(), (std::vector<std::string>{"frame", "a", "b", "ba"}));
}

TEST_F(Paint, InvalidationReachesChildrenUnlessTheParentClipsThem) {
  HWND p = MakeWindow("p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND c = MakeWindow("c", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, p);
  HWND q = MakeWindow("q", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 400, 0, 300, 300);
  HWND d = MakeWindow("d", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, q);
  Pump();
  RECT r{0, 0, 30, 30};
  InvalidateRect(p, &r, TRUE);
  InvalidateRect(q, &r, TRUE);
  EXPECT_TRUE(Same(UpdateBox(c), RECT{0, 0, 20, 20}));
  EXPECT_FALSE(GetUpdateRect(d, nullptr, FALSE));
  RedrawWindow(q, &r, HRGN(), RDW_INVALIDATE | RDW_ALLCHILDREN);
  EXPECT_TRUE(GetUpdateRect(d, nullptr, FALSE));
  Pump();
  ValidateRect(p, nullptr);
  RECT part{5, 5, 8, 8};
  InvalidateRect(p, &part, FALSE);
  ValidateRect(p, &part);
  EXPECT_FALSE(GetUpdateRect(p, nullptr, FALSE));
  HRGN rgn = CreateRectRgn(1, 2, 3, 4);
  InvalidateRgn(p, rgn, FALSE);
  EXPECT_TRUE(Same(UpdateBox(p), RECT{1, 2, 3, 4}));
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(p, got, FALSE), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(got, rgn));
  DeleteObject(rgn);
  DeleteObject(got);
}

TEST_F(Paint, EraseAndPaintPixelsWithClipping) {
  HWND back = CreateWindow(SolidClass(RGB(255, 0, 0), "Red"), "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, HWND(),
                           HMENU(), HINSTANCE(), nullptr);
  // The green child is put below the blue one made after it (a new child
  // starts below its siblings); it clips its siblings, so the overlap shows
  // blue although green paints later.
  HWND child = CreateWindow(SolidClass(RGB(0, 255, 0), "Green"), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 20, 20,
                            40, 40, back, HMENU(), HINSTANCE(), nullptr);
  HWND sib = CreateWindow(SolidClass(RGB(0, 0, 255), "Blue"), "", WS_CHILD | WS_VISIBLE, 40, 40, 40, 40, back, HMENU(),
                          HINSTANCE(), nullptr);
  EXPECT_EQ(GetWindow(back, GW_CHILD), child) << "the first child made is on top";
  SetWindowPos(sib, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Pump();
  EXPECT_EQ(ScreenPixel(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(ScreenPixel(25, 25), RGB(0, 255, 0));
  EXPECT_EQ(ScreenPixel(70, 70), RGB(0, 0, 255));
  EXPECT_EQ(ScreenPixel(45, 45), RGB(0, 0, 255)) << "the top sibling shows in the overlap";
  // Without WS_CLIPSIBLINGS the lower child paints over the upper one.
  SetWindowLong(child, GWL_STYLE, GetWindowLong(child, GWL_STYLE) & ~WS_CLIPSIBLINGS);
  InvalidateRect(child, nullptr, TRUE);
  Pump();
  EXPECT_EQ(ScreenPixel(45, 45), RGB(0, 255, 0));
  SetWindowLong(child, GWL_STYLE, GetWindowLong(child, GWL_STYLE) | WS_CLIPSIBLINGS);
  InvalidateRect(back, nullptr, TRUE);
  Pump();
  EXPECT_EQ(ScreenPixel(45, 45), RGB(0, 0, 255));
  // The desktop shows around the window in the background colour.
  EXPECT_EQ(ScreenPixel(500, 500), GetSysColor(COLOR_BACKGROUND));
  // A DC of the child cannot paint outside it, nor over the sibling above.
  HDC dc = GetDC(child);
  RECT all{-100, -100, 300, 300};
  FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(child, dc);
  EXPECT_EQ(ScreenPixel(25, 25), RGB(0, 0, 0));
  EXPECT_EQ(ScreenPixel(15, 15), RGB(255, 0, 0));
  EXPECT_EQ(ScreenPixel(45, 45), RGB(0, 0, 255));
  (void)sib;
  // The screenshot helper writes a BMP of the screen.
  char path[] = "/tmp/kwz_user_shotXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(UserTestScreenshot(path));
  std::ifstream f(path, std::ios::binary);
  char magic[2] = {};
  f.read(magic, 2);
  EXPECT_EQ(magic[0], 'B');
  EXPECT_EQ(magic[1], 'M');
  std::remove(path);
}

TEST_F(Paint, ScrollWindowMovesBitsAndInvalidatesTheRest) {
  HWND w = CreateWindow(SolidClass(RGB(255, 255, 255), "White"), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND(),
                        HMENU(), HINSTANCE(), nullptr);
  Pump();
  HDC dc = GetDC(w);
  RECT mark{10, 10, 20, 20};
  FillRect(dc, &mark, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(w, dc);
  ScrollWindow(w, 5, 30, nullptr, nullptr);
  EXPECT_EQ(ScreenPixel(16, 41), RGB(0, 0, 0));
  RECT u{};
  GetUpdateRect(w, &u, FALSE);
  EXPECT_TRUE(Same(u, RECT{0, 0, 100, 100})) << "an L-shaped strip: its box";
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(w, rgn, FALSE);
  EXPECT_TRUE(PtInRegion(rgn, 2, 50));
  EXPECT_TRUE(PtInRegion(rgn, 50, 10));
  EXPECT_FALSE(PtInRegion(rgn, 50, 50));
  DeleteObject(rgn);
  Pump();
  EXPECT_EQ(ScreenPixel(12, 12), RGB(255, 255, 255)) << "the uncovered strip was painted";
  EXPECT_EQ(ScreenPixel(16, 41), RGB(0, 0, 0)) << "the scrolled bits stay";
  // An update region already pending moves with the contents.
  RECT pending{50, 50, 60, 60};
  InvalidateRect(w, &pending, FALSE);
  ScrollWindow(w, -10, 0, nullptr, nullptr);
  rgn = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(w, rgn, FALSE);
  EXPECT_TRUE(PtInRegion(rgn, 45, 55));
  EXPECT_FALSE(PtInRegion(rgn, 55, 55));
  EXPECT_TRUE(PtInRegion(rgn, 95, 55));
  DeleteObject(rgn);
}

TEST_F(Paint, SetRedrawOffStopsPaintingAndOwnDcsKeepTheirState) {
  WNDCLASS wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "OwnDc";
  RegisterClass(&wc);
  HWND w = CreateWindow("OwnDc", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, HWND(), HMENU(), HINSTANCE(), nullptr);
  Pump();
  HDC a = GetDC(w);
  SetTextColor(a, RGB(1, 2, 3));
  ReleaseDC(w, a);
  HDC b = GetDC(w);
  EXPECT_EQ(a, b);
  EXPECT_EQ(GetTextColor(b), RGB(1, 2, 3));
  ReleaseDC(w, b);
  HWND v = MakeWindow("v", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  Pump();
  SendMessage(v, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(v, nullptr, TRUE);
  ClearLog();
  Pump();
  EXPECT_TRUE(PaintOrder().empty());
  SendMessage(v, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(v, nullptr, TRUE);
  Pump();
  EXPECT_EQ(PaintOrder(), (std::vector<std::string>{"v"}));
  // Common DCs start fresh each time.
  HDC c = GetDC(v);
  SetTextColor(c, RGB(9, 9, 9));
  ReleaseDC(v, c);
  c = GetDC(v);
  EXPECT_EQ(GetTextColor(c), RGB(0, 0, 0));
  ReleaseDC(v, c);
}

}  // namespace
}  // namespace usertest
