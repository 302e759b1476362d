// Input sessions on the headless screen: clicks, drags under capture,
// typing, double clicks by class style, focus and activation, timers on
// the test clock and the cursor.
#include "session.h"

namespace usertest {
namespace {

using Input = Session;

// Injected mouse events take screen positions while the tests think in client ones. Going through
// ClientToScreen accounts for captions and borders, so the result holds only while the window
// stays where it is.
POINT ClientPoint(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

TEST_F(Input, ClickInAChildActivatesTheFrameAndReachesTheChild) {
  HWND other = MakeWindow("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 400, 200, 150);
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  HWND child = MakeWindow("child", WS_CHILD | WS_VISIBLE, 20, 20, 100, 80, frame);
  // Another top-level window has to be active first, or the click would change no activation and
  // the deactivation half of the sequence would be missing.
  SetActiveWindow(other);
  Pump();
  ClearLog();
  POINT p = ClientPoint(child, 5, 6);
  Click(p.x, p.y);
  Pump();
  // Names keeps just the listed messages, in the order they were heard, so this checks the order
  // across all three windows as well as who hears what.
  EXPECT_EQ(Names({WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_SETCURSOR,
                   WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE}),
            (std::vector<std::string>{
                "child:WM_SETCURSOR", "frame:WM_SETCURSOR", "child:WM_MOUSEMOVE",  // the move to the point
                "child:WM_MOUSEACTIVATE", "frame:WM_MOUSEACTIVATE",                  // the child asks its parent
                "other:WM_NCACTIVATE", "other:WM_ACTIVATE", "frame:WM_NCACTIVATE", "frame:WM_ACTIVATE",
                "other:WM_KILLFOCUS", "frame:WM_SETFOCUS",  // the frame's activation takes the focus
                "child:WM_SETCURSOR", "frame:WM_SETCURSOR",
                "child:WM_LBUTTONDOWN", "child:WM_SETCURSOR", "frame:WM_SETCURSOR", "child:WM_LBUTTONUP"}));
  EXPECT_EQ(GetActiveWindow(), frame);
  EXPECT_EQ(GetFocus(), frame);
  // The position comes back in the child's client coordinates, undoing ClientPoint. The button
  // flags describe the state after the event, so the release carries 0.
  for (const Logged& l : Log())
    if (l.msg == WM_LBUTTONDOWN) {
      EXPECT_EQ(l.lParam, MAKELPARAM(5, 6));
      EXPECT_EQ(l.wParam, MK_LBUTTON);
    } else if (l.msg == WM_LBUTTONUP) {
      EXPECT_EQ(l.wParam, 0);
    }
  // Unlike lParam, GetMessagePos packs screen coordinates, hence p itself and not (5, 6).
  EXPECT_EQ(GetMessagePos(), DWORD(MAKELONG(p.x, p.y)));
}

TEST_F(Input, DragOutsideTheWindowStaysWithTheCapture) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  HWND child = MakeWindow("child", WS_CHILD | WS_VISIBLE, 20, 20, 100, 80, frame);
  HWND other = MakeWindow("other", WS_POPUP | WS_VISIBLE, 600, 500, 100, 100);
  SetActiveWindow(frame);
  Pump();
  POINT p = ClientPoint(child, 10, 10);
  // The press goes in and is read before the capture is set, so the log cleared below starts with
  // the button already down.
  UserTestMouseMove(p.x, p.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  Pump();
  SetCapture(child);
  ClearLog();
  // Over the other window, and with a key held.
  UserTestKey(VK_SHIFT, TRUE);
  // The point lies inside the other window, which covers 600 to 700 by 500 to 600, so only the
  // capture can send the move to the child.
  UserTestMouseMove(650, 550);
  Pump();
  UserTestMouseMove(-20, 700);
  Pump();
  // The button goes up before Shift does, which is why the release is expected to carry MK_SHIFT
  // alone.
  UserTestMouseButton(VK_LBUTTON, FALSE);
  UserTestKey(VK_SHIFT, FALSE);
  Pump();
  ReleaseCapture();
  UserTestMouseMove(650, 550);
  Pump();
  std::vector<Logged> mouse;
  for (const Logged& l : Log())
    if (l.msg >= WM_MOUSEFIRST && l.msg <= WM_MOUSELAST) mouse.push_back(l);
  // Two captured moves, the release and the move after ReleaseCapture. The range filter leaves out
  // the Shift key messages.
  ASSERT_EQ(mouse.size(), 4u);
  POINT c0 = ClientPoint(child, 0, 0);
  EXPECT_EQ(mouse[0].who, "child");
  EXPECT_EQ(mouse[0].msg, UINT(WM_MOUSEMOVE));
  EXPECT_EQ(mouse[0].wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(mouse[0].lParam, MAKELPARAM(650 - c0.x, 550 - c0.y));
  EXPECT_EQ(mouse[1].lParam, MAKELPARAM(-20 - c0.x, 700 - c0.y)) << "negative client coordinates";
  EXPECT_EQ(mouse[2].who, "child");
  EXPECT_EQ(mouse[2].msg, UINT(WM_LBUTTONUP));
  EXPECT_EQ(mouse[2].wParam, MK_SHIFT);
  EXPECT_EQ(mouse[3].who, "other") << "without the capture the pointer's window hears it";
  (void)other;
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskAndWithinTimeAndDistance) {
  HWND plain = MakeWindow("plain", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND dbl = MakeWindow("dbl", WS_POPUP | WS_VISIBLE, 300, 0, 200, 200, HWND(), CS_DBLCLKS);
  // x0 is where the first click lands, dx how far right the second one is, gap the clock time
  // between them, and second the message the second press must give.
  struct Case {
    HWND w;
    int x0, dx;
    DWORD gap;
    UINT second;
  } cases[] = {
      {dbl, 350, 0, 100, WM_LBUTTONDBLCLK},
      {dbl, 350, 2, 500, WM_LBUTTONDBLCLK},  // at the limits
      {dbl, 350, 0, 501, WM_LBUTTONDOWN},    // too late
      {dbl, 350, 3, 100, WM_LBUTTONDOWN},    // too far
      {plain, 50, 0, 100, WM_LBUTTONDOWN},   // the class has no CS_DBLCLKS
  };
  for (const Case& c : cases) {
    // Several cases start at the same point, so a long pause keeps a case's first click from
    // pairing with the last click of the case before.
    KernelTestAdvanceClock(5000);
    Click(c.x0, 50);
    KernelTestAdvanceClock(c.gap);
    // Both clicks are queued before anything is read. The gap must therefore be measured between
    // the times of the events: by reading time the case of 501 would look like no gap at all.
    Click(c.x0 + c.dx, 50);
    ClearLog();
    Pump();
    std::vector<UINT> downs;
    for (const Logged& l : Log())
      if (l.msg == WM_LBUTTONDOWN || l.msg == WM_LBUTTONDBLCLK) downs.push_back(l.msg);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0], UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(downs[1], c.second) << c.x0 << " +" << c.dx << " after " << c.gap;
  }
  // A third click is a plain press again.
  KernelTestAdvanceClock(5000);
  // The clock stands still over the three clicks, so time and distance would allow a second pair.
  // The double click uses up the press before it, and the third starts afresh.
  Click(350, 50);
  Click(350, 50);
  Click(350, 50);
  ClearLog();
  Pump();
  EXPECT_EQ(Names({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (std::vector<std::string>{"dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONDBLCLK", "dbl:WM_LBUTTONDOWN"}));
  (void)plain;
}

TEST_F(Input, TypingGivesKeysAndCharactersToTheFocus) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  HWND child = MakeWindow("child", WS_CHILD | WS_VISIBLE, 20, 20, 100, 80, frame);
  // Focusing a child also activates its top-level window, which the next line checks.
  SetFocus(child);
  EXPECT_EQ(GetActiveWindow(), frame);
  Pump();
  ClearLog();
  Key('A');
  UserTestKey(VK_SHIFT, TRUE);
  Key('2');
  UserTestKey(VK_SHIFT, FALSE);
  UserTestKey(VK_CONTROL, TRUE);
  Key('C');
  UserTestKey(VK_CONTROL, FALSE);
  Key(VK_RETURN);
  UserTestKey(VK_MENU, TRUE);
  Key('F');
  UserTestKey(VK_MENU, FALSE);
  Pump();
  std::vector<std::string> got;
  for (const Logged& l : Log()) {
    if (l.msg == WM_CHAR || l.msg == WM_SYSCHAR) got.push_back(l.who + ":" + MessageName(l.msg) + ":" + std::to_string(l.wParam));
    if (l.msg == WM_KEYDOWN && l.wParam == 'A') {
      EXPECT_EQ(l.who, "child");
      // Bit 30 tells whether the key was already down, so it is clear on a first press. Bit 31
      // marks a release and bit 29 that Alt is held.
      EXPECT_EQ(l.lParam & (1 << 30), 0);
    }
    if (l.msg == WM_KEYUP && l.wParam == 'A') {
      EXPECT_NE(l.lParam & (1u << 31), 0u);
    }
    if (l.msg == WM_SYSKEYDOWN && l.wParam == 'F') {
      EXPECT_NE(l.lParam & (1 << 29), 0) << "Alt is down";
    }
  }
  // Plain A gives 'a' (97), Shift+2 gives '@' (64), Ctrl+C gives control code 3 and Return gives
  // 13. Alt+F arrives as a system character, 'f' (102).
  EXPECT_EQ(got, (std::vector<std::string>{"child:WM_CHAR:97", "child:WM_CHAR:64", "child:WM_CHAR:3", "child:WM_CHAR:13",
                                           "child:WM_SYSCHAR:102"}));
  EXPECT_EQ(Names({WM_KEYDOWN, WM_CHAR, WM_KEYUP}).front(), "child:WM_KEYDOWN");
  // Without a focus the active window hears system keys.
  SetFocus(HWND());
  ClearLog();
  Key('B');
  Pump();
  EXPECT_EQ(Names({WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR}),
            (std::vector<std::string>{"frame:WM_SYSKEYDOWN", "frame:WM_SYSCHAR"}));
}

TEST_F(Input, KeyStateFollowsTheQueueAndAsyncStateTheHardware) {
  MakeWindow("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  UserTestKey(VK_SHIFT, TRUE);
  // The down state is the top bit of a signed 16-bit result, so a negative value means the key is
  // held.
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "not yet read from the queue";
  Pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  UserTestKey(VK_SHIFT, FALSE);
  Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // Only the top bit is compared, because the low bit of GetAsyncKeyState can report an earlier
  // press.
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  Key(VK_CAPITAL);
  Pump();
  // The low bit is the toggle state. It flips on each press and stays after the release, so a
  // second press is needed to turn it off.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1) << "toggled";
  Key(VK_CAPITAL);
  Pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  // Esc queued but not yet read is seen without removing it.
  Key(VK_ESCAPE);
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, HWND(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, VK_ESCAPE);
  EXPECT_TRUE(PeekMessage(&m, HWND(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
}

TEST_F(Input, DisabledWindowsTakeNoInput) {
  HWND a = MakeWindow("a", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND child = MakeWindow("c", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, a);
  EnableWindow(child, FALSE);
  Pump();
  ClearLog();
  // The point is inside the disabled child, which covers 10 to 60 both ways.
  Click(20, 20);
  Pump();
  EXPECT_EQ(Names({WM_LBUTTONDOWN}), (std::vector<std::string>{"a:WM_LBUTTONDOWN"})) << "the parent gets it";
  // EnableWindow returns whether the window was disabled before the call, not whether the call
  // worked: zero the first time, nonzero the second.
  EXPECT_FALSE(EnableWindow(a, FALSE));
  EXPECT_TRUE(EnableWindow(a, FALSE) == TRUE) << "reports it was disabled";
  ClearLog();
  Click(100, 100);
  Pump();
  EXPECT_TRUE(Names({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
  // The journal is not cleared between the clicks, so one beep covers both: the click passed to
  // the parent adds none, and the one on the disabled top-level window adds a single beep for
  // press and release together.
  EXPECT_EQ(MessageBeepJournal().size(), 1u);
}

TEST_F(Input, TimersOnTheTestClock) {
  HWND w = MakeWindow("w", WS_POPUP, 0, 0, 10, 10);
  // The timer callback is a lambda without captures, as a plain function pointer requires, so it
  // can reach this list only if it is static. Being static, it must be emptied at the start of
  // each run.
  static std::vector<UINT> procIds;
  procIds.clear();
  EXPECT_EQ(SetTimer(w, 100, 6000, nullptr), 100u);
  EXPECT_EQ(SetTimer(w, 7, 1000, nullptr), 7u);
  // With no window the id passed in is not used. The returned one identifies the timer, both in
  // the callback and for KillTimer.
  UINT free = SetTimer(HWND(), 0, 2500, [](HWND, UINT, UINT id, DWORD) { procIds.push_back(id); });
  EXPECT_NE(free, 0u);
  auto timers = [] {
    std::vector<std::string> out;
    for (const Logged& l : Log())
      if (l.msg == WM_TIMER) out.push_back(std::to_string(l.wParam));
    return out;
  };
  Pump();
  EXPECT_TRUE(timers().empty());
  KernelTestAdvanceClock(999);
  Pump();
  EXPECT_TRUE(timers().empty());
  KernelTestAdvanceClock(1);
  Pump();
  EXPECT_EQ(timers(), (std::vector<std::string>{"7"}));
  // A late program gets one message per timer, not one per period.
  KernelTestAdvanceClock(5000);
  ClearLog();
  Pump();
  EXPECT_EQ(timers(), (std::vector<std::string>{"7", "100"}));
  EXPECT_EQ(procIds, (std::vector<UINT>{free}));
  EXPECT_TRUE(KillTimer(w, 100));
  EXPECT_FALSE(KillTimer(w, 100));
  KernelTestAdvanceClock(6000);
  ClearLog();
  Pump();
  EXPECT_EQ(timers(), (std::vector<std::string>{"7"}));
  DestroyWindow(w);
  EXPECT_FALSE(KillTimer(w, 7)) << "a window's timers die with it";
  // This timer belongs to no window, so destroying w leaves it running and it has to be killed by
  // its id.
  KillTimer(HWND(), free);
}

TEST_F(Input, CursorsFromTheSystemAndFromResources) {
  HCURSOR arrow = LoadCursor(HINSTANCE(), IDC_ARROW);
  EXPECT_TRUE(arrow);
  EXPECT_EQ(LoadCursor(HINSTANCE(), IDC_ARROW), arrow);
  EXPECT_TRUE(LoadCursor(HINSTANCE(), IDC_SIZEWE));
  EXPECT_FALSE(LoadCursor(HINSTANCE(), MAKEINTRESOURCE(3001)));

  // A 32x32 cursor resource of the Windows 3.x kind, hot spot (3, 4), in a
  // group directory.
  static std::vector<uint8_t> image, group;
  // Hot spot (4 bytes), bitmap header (40), two palette entries (8), then the XOR and AND masks.
  // Each mask has 32 rows of 32 bits, 4 bytes a row, so 128 bytes; the total is 308.
  image.assign(4 + 40 + 8 + 128 + 128, 0);
  // Stores a little-endian 16-bit value. There is no bounds check, so the vector must already have
  // its full size.
  auto w16 = [](std::vector<uint8_t>& v, size_t at, unsigned x) {
    v[at] = x & 255;
    v[at + 1] = (x >> 8) & 255;
  };
  auto w32 = [&](std::vector<uint8_t>& v, size_t at, unsigned x) {
    w16(v, at, x & 0xFFFF);
    w16(v, at + 2, x >> 16);
  };
  w16(image, 0, 3);
  w16(image, 2, 4);
  w32(image, 4, 40);
  w32(image, 8, 32);
  // The height counts both masks stacked on each other, so a cursor 32 pixels high says 64.
  w32(image, 12, 64);
  w16(image, 16, 1);
  w16(image, 18, 1);
  image[4 + 40 + 4] = image[4 + 40 + 5] = image[4 + 40 + 6] = 255;  // colour 1 white
  for (size_t i = 4 + 40 + 8 + 128; i < image.size(); ++i) image[i] = 0xFF;  // AND: all transparent
  // Rows are stored bottom up, so the top row is the 31st after the mask's first. 0x7F clears only
  // the leftmost bit; with AND 0 and XOR 0 that pixel turns black, while the others keep the
  // screen.
  image[4 + 40 + 8 + 128 + 31 * 4] = 0x7F;  // top row (last stored), pixel 0 drawn black
  group.assign(6 + 14, 0);
  w16(group, 2, 2);
  w16(group, 4, 1);
  w16(group, 6, 32);
  w16(group, 8, 64);
  // The 14-byte entry starts at 6 and ends with the image's id at 18. It must match the RT_CURSOR
  // id below, since LoadCursor is given the group's id.
  w16(group, 18, 77);
  ResourceEntry res[] = {{RT_CURSOR, MAKEINTRESOURCE(77), image.data(), static_cast<DWORD>(image.size())},
                         {RT_GROUP_CURSOR, MAKEINTRESOURCE(3001), group.data(), static_cast<DWORD>(group.size())}};
  HINSTANCE inst(0x0055);
  KernelRegisterResources(inst, res, 2);
  HCURSOR c = LoadCursor(inst, MAKEINTRESOURCE(3001));
  ASSERT_TRUE(c);
  EXPECT_EQ(LoadCursor(inst, MAKEINTRESOURCE(3001)), c);
  HCURSOR old = SetCursor(c);
  EXPECT_EQ(GetCursor(), c);
  SetCursor(old);

  // The icon form draws through DrawIcon: a black pixel at the top left.
  HDC dc = GetDC(HWND());
  RECT r{100, 100, 140, 140};
  FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // Drawing is offset by the hot spot: asked for (103, 104), the image's corner lands at (100,
  // 100).
  EXPECT_TRUE(DrawIcon(dc, 100 + 3, 100 + 4, HICON(c.value)));
  EXPECT_EQ(GetPixel(dc, 100, 100), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 101, 100), RGB(255, 255, 255));
  ReleaseDC(HWND(), dc);

  // A damaged image does not load.
  static std::vector<uint8_t> bad(image.begin(), image.begin() + 60);
  ResourceEntry badRes[] = {{RT_CURSOR, MAKEINTRESOURCE(3002), bad.data(), static_cast<DWORD>(bad.size())}};
  KernelRegisterResources(inst, badRes, 1);
  EXPECT_FALSE(LoadCursor(inst, MAKEINTRESOURCE(3002)));

  // ShowCursor returns a display count, not a flag. The pair of calls brings it back to 0.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  SetCursorPos(12, 34);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 34);
}

TEST_F(Input, SetCursorFromTheClassAndTheBorders) {
  HCURSOR cross = LoadCursor(HINSTANCE(), IDC_CROSS);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hCursor = cross;
  wc.lpszClassName = "CrossCursor";
  RegisterClass(&wc);
  HWND w = CreateWindow("CrossCursor", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, HWND(), HMENU(),
                        HINSTANCE(), nullptr);
  POINT in{50, 50};
  ClientToScreen(w, &in);
  UserTestMouseMove(in.x, in.y);
  Pump();
  EXPECT_EQ(GetCursor(), cross);
  // The window's left edge is at 100, so x = 101 is on the border, and y = 200 is far from both
  // corners. At (101, 101) both borders meet and the diagonal cursor is due.
  UserTestMouseMove(101, 200);  // the left sizing border
  Pump();
  EXPECT_EQ(GetCursor(), LoadCursor(HINSTANCE(), IDC_SIZEWE));
  UserTestMouseMove(101, 101);
  Pump();
  EXPECT_EQ(GetCursor(), LoadCursor(HINSTANCE(), IDC_SIZENWSE));
}

}  // namespace
}  // namespace usertest
