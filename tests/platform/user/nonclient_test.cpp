// The non-client area and scroll bars: hit codes, the caption colours,
// moving and sizing by drag, the caption boxes, scroll bar reports, and
// message boxes answered by a key or a click.
#include "session.h"

namespace usertest {
namespace {

using NonClient = Session;

// The window covers x 100 to 399 and y 100 to 299, since its right and bottom edges are exclusive.
// The points below therefore come in pairs on either side of an edge: x 99 is outside, while 100
// and 399 are the first and last columns that still hit the frame.
TEST_F(NonClient, HitCodesOverTheFrame) {
  HWND w = MakeWindow("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 100, 100, 300, 200);
  int f = GetSystemMetrics(SM_CXFRAME), cx = GetSystemMetrics(SM_CXSIZE), cap = GetSystemMetrics(SM_CYCAPTION);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 300 - 2 * f - GetSystemMetrics(SM_CXVSCROLL));
  // The caption takes one pixel less than SM_CYCAPTION, hence cap - 1. The AdjustWindowRect check
  // at the end of the test relies on the same sum.
  EXPECT_EQ(c.bottom, 200 - 2 * f - (cap - 1) - GetSystemMetrics(SM_CYHSCROLL));
  // Corners reach along the top edge for the frame plus one caption box: x = 100 + f + cx - 1 is
  // still HTTOPLEFT and the next pixel is HTTOP. The point where the two scroll bars meet belongs
  // to neither bar and answers HTGROWBOX.
  struct Case {
    int x, y, hit;
  } cases[] = {
      {99, 150, HTNOWHERE},
      {100, 150, HTLEFT},
      {399, 150, HTRIGHT},
      {250, 100, HTTOP},
      {250, 299, HTBOTTOM},
      {100, 100, HTTOPLEFT},
      {100 + f + cx - 1, 100, HTTOPLEFT},
      {100 + f + cx, 100, HTTOP},
      {399, 100, HTTOPRIGHT},
      {100, 299, HTBOTTOMLEFT},
      {399, 299, HTBOTTOMRIGHT},
      {100 + f + 2, 100 + f + 2, HTSYSMENU},
      {250, 100 + f + 5, HTCAPTION},
      {400 - f - 2, 100 + f + 5, HTMAXBUTTON},
      {400 - f - cx - 2, 100 + f + 5, HTMINBUTTON},
      {200, 180, HTCLIENT},
      {400 - f - 3, 180, HTVSCROLL},
      {200, 300 - f - 3, HTHSCROLL},
      {400 - f - 3, 300 - f - 3, HTGROWBOX},
  };
  for (const Case& k : cases)
    EXPECT_EQ(static_cast<int16_t>(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(k.x, k.y))), k.hit) << k.x << "," << k.y;
  // Without a sizing frame the left edge answers HTBORDER instead of HTLEFT.
  HWND thin = MakeWindow("thin", WS_POPUP | WS_BORDER | WS_VISIBLE, 500, 500, 100, 100);
  EXPECT_EQ(SendMessage(thin, WM_NCHITTEST, 0, MAKELPARAM(500, 550)), HTBORDER);
  RECT adj{0, 0, 100, 50};
  AdjustWindowRect(&adj, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_EQ(adj.left, -f);
  EXPECT_EQ(adj.top, -f - (cap - 1));
  EXPECT_EQ(adj.right, 100 + f);
}

TEST_F(NonClient, CaptionShowsTheActivation) {
  HWND a = MakeWindow("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  // The window made last takes the activation, so b starts active and a inactive. They don't
  // overlap, so both captions can be read from the screen at once.
  HWND b = MakeWindow("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 0, 300, 200);
  Pump();
  int f = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(ScreenPixel(550, f + 3), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(ScreenPixel(150, f + 3), GetSysColor(COLOR_INACTIVECAPTION));
  // Column 0 is the outer line of a's frame; column 2 lies inside that line, in the border, whose
  // colour follows the activation.
  EXPECT_EQ(ScreenPixel(0, 100), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(ScreenPixel(2, 100), GetSysColor(COLOR_INACTIVEBORDER));
  Click(150, f + 3);
  Pump();
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(ScreenPixel(150, f + 3), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(ScreenPixel(550, f + 3), GetSysColor(COLOR_INACTIVECAPTION));
  // A caption press sends WM_NCLBUTTONDOWN with the hit code.
  bool seen = false;
  for (const Logged& l : Log())
    if (l.msg == WM_NCLBUTTONDOWN && l.who == "a") seen = l.wParam == HTCAPTION;
  EXPECT_TRUE(seen);
}

TEST_F(NonClient, MovingAndSizingByDrag) {
  HWND w = MakeWindow("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  Pump();
  int f = GetSystemMetrics(SM_CXFRAME);
  // Drag the caption by (50, 30).
  UserTestMouseMove(250, 100 + f + 5);
  // The whole drag is fed in before Pump runs. Only the distance from press to release counts: 250
  // to 300 and 100 to 130 give (50, 30), and the stop on the way adds nothing.
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseMove(280, 120 + f + 5);
  UserTestMouseMove(300, 130 + f + 5);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 130);
  EXPECT_EQ(r.right - r.left, 300);
  // Drag the bottom-right corner: the size follows, down to the minimum.
  UserTestMouseMove(449, 329);
  // After the move the window starts at (150, 130), so its last pixel is (150 + 299, 130 + 199) =
  // (449, 329), the corner. Going on by (40, 20) makes 300 x 200 into 340 x 220.
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseMove(489, 349);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 340);
  EXPECT_EQ(r.bottom - r.top, 220);
  // The corner has moved to (489, 349) with the new size. Dragging it to (0, 0), past the window's
  // own top left, must stop at the minimum tracking size.
  UserTestMouseMove(489, 349);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseMove(0, 0);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMINTRACK));
  // Esc cancels a drag.
  UserTestMouseMove(200, 130 + f + 5);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseMove(400, 400);
  UserTestKey(VK_ESCAPE, TRUE);
  // Esc has to be handled while the button is still down, so the release waits for a second Pump.
  // Otherwise the drag could end by the release and leave the window moved; r still holds the
  // rectangle from before the press.
  Pump();
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_TRUE(EqualRect(&after, &r));
  // The sizing messages limit what a drag may do.
  bool asked = false;
  for (const Logged& l : Log()) asked |= l.msg == WM_GETMINMAXINFO;
  EXPECT_TRUE(asked);
}

TEST_F(NonClient, CaptionBoxesMinimiseMaximiseAndDoubleClicksRestore) {
  HWND w = MakeWindow("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  Pump();
  int f = GetSystemMetrics(SM_CXFRAME), cx = GetSystemMetrics(SM_CXSIZE);
  Click(400 - f - 2, 100 + f + 5);  // the maximise box
  Pump();
  EXPECT_TRUE(IsZoomed(w));
  // A double click on the caption restores.
  Click(300, 5);
  // No clock step separates the two clicks, so the second press at the same point counts as a
  // double click.
  Click(300, 5);
  Pump();
  EXPECT_FALSE(IsZoomed(w));
  // These coordinates hold only because the restore put the window back at its old place and size.
  Click(400 - f - cx - 2, 100 + f + 5);  // the minimise box
  Pump();
  EXPECT_TRUE(IsIconic(w));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXICON));
  EXPECT_GT(r.top, GetSystemMetrics(SM_CYSCREEN) / 2) << "icons sit at the bottom";
  // A double click on the icon restores it.
  KernelTestAdvanceClock(2000);
  // The clock step of 2000 keeps this click from pairing with an earlier one, while the step of
  // 100 before the next click is short enough to make a double click.
  Click(r.left + 5, r.top + 5);
  KernelTestAdvanceClock(100);
  Click(r.left + 5, r.top + 5);
  // The clicks are handled only in the Pump that follows, so clearing here drops the older
  // messages and keeps theirs.
  ClearLog();
  Pump();
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(Names({WM_NCLBUTTONDBLCLK, WM_SYSCOMMAND}),
            (std::vector<std::string>{"w:WM_SYSCOMMAND", "w:WM_NCLBUTTONDBLCLK", "w:WM_SYSCOMMAND"}));
  std::vector<WPARAM> commands;
  // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked off
  // before comparing. The first press gives SC_MOVE, the second SC_RESTORE.
  for (const Logged& l : Log())
    if (l.msg == WM_SYSCOMMAND) commands.push_back(l.wParam & 0xFFF0);
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MOVE, SC_RESTORE})) << "an icon drags by its caption";
  // Alt+F4 closes.
  SetFocus(w);
  UserTestKey(VK_MENU, TRUE);
  Key(VK_F4);
  UserTestKey(VK_MENU, FALSE);
  Pump();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(NonClient, ScrollBarsReportEveryCode) {
  HWND w = MakeWindow("w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 300, 300);
  SetScrollRange(w, SB_VERT, 0, 100, TRUE);
  SetScrollPos(w, SB_VERT, 0, TRUE);
  Pump();
  RECT wr;
  GetWindowRect(w, &wr);
  int f = GetSystemMetrics(SM_CXFRAME), sb = GetSystemMetrics(SM_CXVSCROLL), cap = GetSystemMetrics(SM_CYCAPTION);
  int x = wr.right - f - sb / 2;
  int top = wr.top + f + cap - 1, bottom = wr.bottom - f;
  // Each report becomes "code/position": the code is the whole wParam and the position the low
  // word of lParam, so "8/0" is SB_ENDSCROLL at 0.
  auto codes = [] {
    std::vector<std::string> out;
    for (const Logged& l : Log())
      if (l.msg == WM_VSCROLL) out.push_back(std::to_string(l.wParam) + "/" + std::to_string(LOWORD(l.lParam)));
    return out;
  };
  struct Case {
    int y;
    std::vector<std::string> want;
  } cases[] = {
      {top + 3, {"0/0", "8/0"}},        // the up arrow: SB_LINEUP, SB_ENDSCROLL
      {bottom - 3, {"1/0", "8/0"}},     // SB_LINEDOWN
      {bottom - sb - 20, {"3/0", "8/0"}},  // below the thumb: SB_PAGEDOWN
  };
  // The window doesn't act on the reports, so the position stays 0 and the thumb is still at the
  // top when the page down case clicks under it.
  for (const Case& c : cases) {
    ClearLog();
    Click(x, c.y);
    Pump();
    EXPECT_EQ(codes(), c.want) << c.y;
  }
  // Page up above the thumb once it is down the bar.
  SetScrollPos(w, SB_VERT, 100, TRUE);
  ClearLog();
  Click(x, top + sb + 20);
  Pump();
  EXPECT_EQ(codes(), (std::vector<std::string>{"2/0", "8/0"}));
  // Dragging the thumb to the top: SB_THUMBTRACK on the way, then
  // SB_THUMBPOSITION where it ends.
  int thumb = bottom - sb - GetSystemMetrics(SM_CYVTHUMB) / 2;
  ClearLog();
  UserTestMouseMove(x, thumb);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseMove(x, top);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  EXPECT_EQ(codes(), (std::vector<std::string>{"5/0", "4/0", "8/0"}));
  // Held on an arrow, the bar repeats.
  SetScrollPos(w, SB_VERT, 50, TRUE);
  ClearLog();
  UserTestMouseMove(x, bottom - 3);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  // The hook captures nothing, so its counter is static and must be reset before use.
  static int ticks;
  ticks = 0;
  // The hook runs when Pump finds nothing to do. Three calls move the clock on by 400 each so that
  // the repeat timer fires; the fourth releases the button, which ends the scrolling.
  UserTestSetIdleHook([] {
    if (++ticks < 4) KernelTestAdvanceClock(400);
    else UserTestMouseButton(VK_LBUTTON, FALSE);
  });
  Pump();
  UserTestSetIdleHook(nullptr);
  EXPECT_GE(codes().size(), 4u);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 50) << "the bar only reports";
  // An empty range hides a window's bar.
  RECT before, after;
  GetClientRect(w, &before);
  // Equal limits make the range empty: the style bit goes and the client area gains the bar's
  // width.
  SetScrollRange(w, SB_VERT, 0, 0, TRUE);
  GetClientRect(w, &after);
  EXPECT_EQ(after.right, before.right + sb);
  EXPECT_EQ(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL, 0);
}

TEST_F(NonClient, ScrollBarControlReportsToItsParent) {
  HWND p = MakeWindow("p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND bar = CreateWindow("scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200, 17, p, HMENU(5), HINSTANCE(),
                          nullptr);
  ASSERT_TRUE(bar);
  SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
  Pump();
  ClearLog();
  // The parent is a frameless popup at (0, 0), so client and screen coordinates agree. The bar
  // spans x 10 to 209, which puts 205 on its right arrow.
  Click(205, 18);
  Pump();
  std::vector<Logged> got;
  for (const Logged& l : Log())
    if (l.msg == WM_HSCROLL) got.push_back(l);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].who, "p");
  EXPECT_EQ(got[0].wParam, SB_LINEDOWN);
  EXPECT_EQ(HIWORD(got[0].lParam), bar.value);
  EXPECT_EQ(got[1].wParam, SB_ENDSCROLL);
  // SetScrollPos returns the previous position; 0 shows that the click above moved nothing.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 20, FALSE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10) << "kept in the range";
}

TEST_F(NonClient, MessageBoxAnsweredByAKeyOrAClick) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  Pump();
  // A user who presses N while the box waits.
  static COLORREF seenCaption;
  static bool frameEnabled;
  // MessageBox doesn't return until it is answered, so the hook must look at the box and answer it
  // from inside the wait. It stores what it saw in statics, which are checked afterwards.
  UserTestSetIdleHook([] {
    HWND box = GetActiveWindow();
    RECT r;
    GetWindowRect(box, &r);
    seenCaption = ScreenPixel(r.left + 40, r.top + GetSystemMetrics(SM_CXDLGFRAME) + 3);
    frameEnabled = IsWindowEnabled(GetWindow(box, GW_OWNER));
    Key('N');
  });
  EXPECT_EQ(MessageBox(frame, "Save changes?", "Drawing", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  UserTestSetIdleHook(nullptr);
  EXPECT_EQ(seenCaption, GetSysColor(COLOR_ACTIVECAPTION)) << "the box was up and active";
  EXPECT_FALSE(frameEnabled) << "its owner was disabled";
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(GetActiveWindow(), frame);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Save changes?");
  // Keys: Enter takes the default button, Esc the Cancel button, Tab moves.
  struct Case {
    UINT type;
    std::vector<int> keys;
    int want;
  } cases[] = {
      {MB_OKCANCEL, {VK_RETURN}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDCANCEL},
      {MB_YESNO, {VK_TAB, VK_RETURN}, IDNO},
      {MB_RETRYCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_ABORTRETRYIGNORE, {'I'}, IDIGNORE},
  };
  // Lets the hook, which captures nothing, reach the keys of the current case.
  static const std::vector<int>* keys;
  for (const Case& c : cases) {
    keys = &c.keys;
    UserTestSetIdleHook([] {
      // The hook removes itself after one round, so the keys aren't pressed again at a later idle
      // moment.
      for (int k : *keys) Key(k);
      UserTestSetIdleHook(nullptr);
    });
    EXPECT_EQ(MessageBox(frame, "t", "c", c.type), c.want) << c.type;
  }
  UserTestSetIdleHook(nullptr);
  // A scripted answer is a click on that button; with nothing to answer,
  // the default button.
  MessageBoxScriptAnswers({IDRETRY});
  // No hook is set now, so nobody presses a key. The one scripted answer is used up here, and the
  // next box falls back on its default button, made No by MB_DEFBUTTON2.
  EXPECT_EQ(MessageBox(HWND(), "t", "c", MB_RETRYCANCEL | MB_SYSTEMMODAL), IDRETRY);
  EXPECT_EQ(MessageBox(HWND(), "t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_FALSE(IsWindow(GetActiveWindow()) && GetActiveWindow() != frame);
}

}  // namespace
}  // namespace usertest
