// Windows, classes and the queue: creation and destruction order, the
// z-order, positions, words and longs, subclassing, the message queue.
#include "session.h"

namespace usertest {
namespace {

using Window = Session;

TEST_F(Window, CreationSendsItsMessagesInOrder) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  ASSERT_TRUE(IsWindow(frame));
  EXPECT_EQ(Names(), (std::vector<std::string>{"frame:WM_GETMINMAXINFO", "frame:WM_NCCREATE", "frame:WM_NCCALCSIZE",
                                               "frame:WM_CREATE", "frame:WM_SIZE", "frame:WM_MOVE"}));
  ClearLog();
  HWND child = MakeWindow("child", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, frame, 0, 7);
  std::vector<std::string> got = Names({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, WM_SHOWWINDOW});
  EXPECT_EQ(got, (std::vector<std::string>{"child:WM_NCCREATE", "child:WM_CREATE", "child:WM_SIZE", "child:WM_MOVE",
                                           "frame:WM_PARENTNOTIFY", "child:WM_SHOWWINDOW"}));
  EXPECT_EQ(GetParent(child), frame);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  EXPECT_EQ(GetDlgItem(frame, 7), child);
  // Overlapped windows get a caption and clip their siblings.
  EXPECT_EQ(GetWindowLong(frame, GWL_STYLE) & (WS_CAPTION | WS_CLIPSIBLINGS), WS_CAPTION | WS_CLIPSIBLINGS);
  RECT r;
  GetWindowRect(child, &r);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  EXPECT_EQ(r.left, origin.x + 5);
  EXPECT_EQ(r.top, origin.y + 6);
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 40);
}

TEST_F(Window, CreateFailsWhenCreateSaysSo) {
  static int calls;
  calls = 0;
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_CREATE) return -1;
    if (m == WM_DESTROY) ++calls;
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "Refuses";
  ASSERT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0) << "a class name is registered once";
  EXPECT_FALSE(CreateWindow("refuses", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr));
  EXPECT_FALSE(CreateWindow(RecorderClass(), "", WS_CHILD, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr))
      << "a child needs a parent";
}

TEST_F(Window, DestroySendsDestroyToParentThenChildrenAndFreesChildrenFirst) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  HWND a = MakeWindow("a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, frame);
  HWND b = MakeWindow("b", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, frame);
  HWND aa = MakeWindow("aa", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a);
  HWND popup = MakeWindow("owned", WS_POPUP | WS_VISIBLE, 400, 400, 100, 50, frame);
  Pump();
  ClearLog();
  EXPECT_TRUE(DestroyWindow(frame));
  EXPECT_EQ(Names({WM_DESTROY, WM_NCDESTROY}),
            (std::vector<std::string>{"owned:WM_DESTROY", "owned:WM_NCDESTROY", "frame:WM_DESTROY", "a:WM_DESTROY",
                                      "aa:WM_DESTROY", "b:WM_DESTROY", "aa:WM_NCDESTROY", "a:WM_NCDESTROY",
                                      "b:WM_NCDESTROY", "frame:WM_NCDESTROY"}));
  for (HWND h : {frame, a, b, aa, popup}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(frame));
}

TEST_F(Window, ShowCommandsSetStatesAndSizes) {
  HWND w = MakeWindow("w", WS_OVERLAPPEDWINDOW, 50, 60, 300, 200);
  EXPECT_FALSE(IsWindowVisible(w));
  struct Case {
    int cmd;
    bool visible, iconic, zoomed, active;
    WPARAM sizeType;  // the last WM_SIZE type, or 99 for none
  } cases[] = {
      {SW_SHOWNORMAL, true, false, false, true, 99},
      {SW_SHOWMINIMIZED, true, true, false, true, SIZE_MINIMIZED},
      {SW_RESTORE, true, false, false, true, SIZE_RESTORED},
      {SW_SHOWMAXIMIZED, true, false, true, true, SIZE_MAXIMIZED},
      {SW_MINIMIZE, true, true, false, false, SIZE_MINIMIZED},
      {SW_SHOWNORMAL, true, false, false, true, SIZE_MAXIMIZED},  // a window minimised from maximised restores to it
      {SW_RESTORE, true, false, false, true, SIZE_RESTORED},
      {SW_HIDE, false, false, false, false, 99},
      {SW_SHOWNA, true, false, false, false, 99},
      {SW_SHOW, true, false, false, true, 99},
  };
  for (const Case& c : cases) {
    ClearLog();
    ShowWindow(w, c.cmd);
    EXPECT_EQ(static_cast<bool>(IsWindowVisible(w)), c.visible) << c.cmd;
    bool iconic = c.iconic, zoomed = c.zoomed;
    if (c.cmd == SW_SHOWNORMAL && c.sizeType == SIZE_MAXIMIZED) zoomed = true;
    EXPECT_EQ(static_cast<bool>(IsIconic(w)), iconic) << c.cmd;
    EXPECT_EQ(static_cast<bool>(IsZoomed(w)), zoomed) << c.cmd;
    EXPECT_EQ(GetActiveWindow() == w, c.active) << c.cmd;
    WPARAM last = 99;
    for (const Logged& l : Log())
      if (l.msg == WM_SIZE) last = l.wParam;
    EXPECT_EQ(last, c.sizeType) << c.cmd;
  }
  // Back to normal, the window has its old place.
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right - r.left, 300);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  GetWindowRect(w, &r);
  int f = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(r.left, -f);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN) + 2 * f);
  WINDOWPLACEMENT wp;
  GetWindowPlacement(w, &wp);
  EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
  EXPECT_EQ(wp.rcNormalPosition.left, 50);
  EXPECT_EQ(wp.rcNormalPosition.bottom, 260);
}

TEST_F(Window, ZOrderAndDeferredMoves) {
  HWND a = MakeWindow("a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = MakeWindow("b", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
  HWND c = MakeWindow("c", WS_POPUP | WS_VISIBLE, 80, 80, 100, 100);
  EXPECT_EQ(GetTopWindow(HWND()), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), b);
  BringWindowToTop(a);
  EXPECT_EQ(GetTopWindow(HWND()), a);
  EXPECT_EQ(GetActiveWindow(), a);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(GetTopWindow(HWND()), GW_HWNDLAST), a);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), a);
  SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);

  HDWP dwp = BeginDeferWindowPos(2);
  dwp = DeferWindowPos(dwp, a, HWND(), 300, 310, 20, 30, SWP_NOZORDER);
  dwp = DeferWindowPos(dwp, b, HWND(), 400, 410, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  RECT r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 0) << "nothing moves before the batch ends";
  EXPECT_TRUE(EndDeferWindowPos(dwp));
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.bottom, 340);
  GetWindowRect(b, &r);
  EXPECT_EQ(r.top, 410);
  EXPECT_EQ(r.right - r.left, 100);
  EXPECT_FALSE(EndDeferWindowPos(dwp)) << "a batch is used once";

  MoveWindow(c, 1, 2, 30, 40, TRUE);
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 42);
}

TEST_F(Window, EnumerationAndRelations) {
  HWND a = MakeWindow("a", WS_POPUP, 0, 0, 10, 10);
  HWND b = MakeWindow("b", WS_POPUP, 0, 0, 10, 10);
  HWND k = MakeWindow("k", WS_CHILD, 0, 0, 5, 5, a);
  static std::vector<HWND> seen;
  seen.clear();
  EXPECT_TRUE(EnumWindows([](HWND h, LPARAM) -> BOOL { seen.push_back(h); return TRUE; }, 0));
  EXPECT_EQ(seen, (std::vector<HWND>{b, a}));
  seen.clear();
  EXPECT_FALSE(EnumWindows([](HWND h, LPARAM) -> BOOL { seen.push_back(h); return FALSE; }, 0));
  EXPECT_EQ(seen.size(), 1u);
  seen.clear();
  EnumChildWindows(a, [](HWND h, LPARAM) -> BOOL { seen.push_back(h); return TRUE; }, 0);
  EXPECT_EQ(seen, (std::vector<HWND>{k}));
  EXPECT_TRUE(IsChild(a, k));
  EXPECT_FALSE(IsChild(b, k));
  EXPECT_EQ(SetParent(k, b), a);
  EXPECT_TRUE(IsChild(b, k));
  char name[32];
  EXPECT_EQ(GetClassName(k, name, sizeof name), 4);
  EXPECT_STREQ(name, "Rec0");
}

TEST_F(Window, WordsLongsTextAndSubclassing) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.cbWndExtra = 6;
  wc.cbClsExtra = 4;
  wc.lpszClassName = "Extra";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND w = CreateWindow("Extra", "Title", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
  EXPECT_EQ(SetWindowWord(w, 0, 0x1234), 0);
  EXPECT_EQ(GetWindowWord(w, 0), 0x1234);
  SetWindowLong(w, 2, 0x55667788);
  EXPECT_EQ(GetWindowLong(w, 2), 0x55667788);
  EXPECT_EQ(GetWindowWord(w, 0), 0x1234);
  EXPECT_EQ(GetWindowWord(w, 6), 0) << "beyond the extra bytes";
  EXPECT_EQ(GetWindowLong(w, 4), 0);
  SetClassWord(w, 2, 77);
  EXPECT_EQ(GetClassWord(w, 2), 77);
  EXPECT_EQ(GetClassWord(w, GCW_CBWNDEXTRA), 6);

  char text[16];
  EXPECT_EQ(GetWindowText(w, text, sizeof text), 5);
  EXPECT_STREQ(text, "Title");
  EXPECT_EQ(GetWindowText(w, text, 3), 2);
  EXPECT_STREQ(text, "Ti");
  SetWindowText(w, "New");
  EXPECT_EQ(GetWindowTextLength(w), 3);

  // Subclassing through the window procedure, both as a host pointer and as
  // the 32-bit procedure value.
  static LONG_PTR original;
  static int seen;
  seen = 0;
  WNDPROC sub = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) ++seen;
    return CallWindowProc(reinterpret_cast<WNDPROC>(original), h, m, wp, lp);
  };
  original = SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(sub));
  EXPECT_EQ(original, reinterpret_cast<LONG_PTR>(&DefWindowProc));
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(seen, 1);
  LONG handle = GetWindowLong(w, GWL_WNDPROC);
  SetWindowLongPtr(w, GWL_WNDPROC, original);
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(seen, 1);
  SetWindowLong(w, GWL_WNDPROC, handle);
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(CallWindowProc(reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(handle)), w, WM_GETTEXTLENGTH, 0, 0), 3);
}

TEST_F(Window, QueueOrderFiltersAndQuit) {
  HWND a = MakeWindow("a", WS_POPUP, 0, 0, 10, 10);
  HWND b = MakeWindow("b", WS_POPUP, 0, 0, 10, 10);
  PostMessage(a, WM_USER + 1, 1, 0);
  PostMessage(b, WM_USER + 2, 2, 0);
  PostMessage(a, WM_USER + 3, 3, 0);
  PostQuitMessage(9);
  MSG m;
  // A range and a window filter pick messages out of order; without
  // PM_REMOVE they stay.
  ASSERT_TRUE(PeekMessage(&m, HWND(), WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 2));
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 1));
  ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER + 3));
  EXPECT_TRUE(GetMessage(&m, HWND(), 0, 0));
  EXPECT_EQ(m.message, UINT(WM_USER + 2));
  // The quit comes after the posted messages.
  EXPECT_FALSE(GetMessage(&m, HWND(), 0, 0));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(m.wParam, 9);
  EXPECT_FALSE(PeekMessage(&m, HWND(), 0, 0, PM_REMOVE));
  EXPECT_FALSE(PostMessage(HWND(0x7777), WM_USER, 0, 0));
  // With nothing that can ever come, the headless display ends GetMessage.
  EXPECT_FALSE(GetMessage(&m, HWND(), 0, 0));
  EXPECT_EQ(RegisterWindowMessage("CanPasteGlyphbox"), RegisterWindowMessage("canpasteglyphbox"));
  EXPECT_GE(RegisterWindowMessage("PasteGlyphbox"), 0xC000u);
  EXPECT_NE(RegisterWindowMessage("PasteGlyphbox"), RegisterWindowMessage("CanPasteGlyphbox"));
}

}  // namespace
}  // namespace usertest
