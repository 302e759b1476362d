// MDI: a frame with a client and three children created, activated,
// maximised, restored, cycled, tiled, cascaded, minimised and arranged,
// and destroyed, with the messages the children hear.
#include "session.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace usertest {
namespace {

HWND g_client;
std::map<uint16_t, std::string> g_who;
// What the last child's WM_CREATE found in its MDICREATESTRUCT.
bool g_sawCreateParams;
LPARAM g_createLParam;
std::string g_createTitle;
bool g_logChildren = true;

std::string Who(HWND h) {
  auto it = g_who.find(h.value);
  return it == g_who.end() ? "?" : it->second;
}

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) g_who[hwnd.value] = "frame";
  return DefFrameProc(hwnd, g_client, msg, wParam, lParam);
}

LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) g_who[hwnd.value] = reinterpret_cast<const CREATESTRUCT*>(lParam)->lpszName;
  if (msg == WM_CREATE) {
    auto* mcs = static_cast<const MDICREATESTRUCT*>(reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams);
    g_sawCreateParams = mcs != nullptr;
    if (mcs) {
      g_createLParam = mcs->lParam;
      g_createTitle = mcs->szTitle ? mcs->szTitle : "";
    }
  }
  if (g_logChildren) Log().push_back({Who(hwnd), msg, wParam, lParam});
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

void RegisterOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "TestFrame";
  RegisterClass(&wc);
  wc.lpfnWndProc = ChildProc;
  wc.lpszClassName = "TestDoc";
  RegisterClass(&wc);
}

class Mdi : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    RegisterOnce();
    g_logChildren = true;
    frame = CreateWindow("TestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480, HWND(), HMENU(),
                         HINSTANCE(), nullptr);
    CLIENTCREATESTRUCT ccs{HMENU(), 1000};
    RECT fc;
    GetClientRect(frame, &fc);
    g_client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                            0, 0, fc.right, fc.bottom, frame, HMENU(1), HINSTANCE(), &ccs);
    ShowWindow(frame, SW_SHOW);
    Pump();
  }
  void TearDown() override {
    Session::TearDown();
    g_client = HWND();
    g_who.clear();
  }

  HWND NewChild(const char* title, LONG style = 0, LPARAM param = 0, int x = CW_USEDEFAULT, int cx = CW_USEDEFAULT) {
    MDICREATESTRUCT mcs{"TestDoc", title, HINSTANCE(), x, CW_USEDEFAULT, cx, CW_USEDEFAULT, style, param};
    return HWND(static_cast<uint16_t>(SendMessage(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs))));
  }
  void ThreeChildren() {
    a = NewChild("a");
    b = NewChild("b");
    c = NewChild("c");
    Pump();
    ClearLog();
  }
  HWND Active() { return HWND(LOWORD(SendMessage(g_client, WM_MDIGETACTIVE, 0, 0))); }
  bool ActiveMaximized() { return HIWORD(SendMessage(g_client, WM_MDIGETACTIVE, 0, 0)) != 0; }
  // A window's rectangle in the client's client coordinates.
  RECT InClient(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(HWND(), g_client, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  std::string FrameText() {
    char buf[128];
    GetWindowText(frame, buf, sizeof buf);
    return buf;
  }
  // The program's loop: the MDI keys first.
  void PumpMdi() {
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, HWND(), 0, 0, PM_REMOVE); ++i) {
      if (TranslateMDISysAccel(g_client, &m)) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  void CtrlKey(int vk, bool shift = false) {
    UserTestKey(VK_CONTROL, TRUE);
    if (shift) UserTestKey(VK_SHIFT, TRUE);
    Key(vk);
    if (shift) UserTestKey(VK_SHIFT, FALSE);
    UserTestKey(VK_CONTROL, FALSE);
    PumpMdi();
  }

  HWND frame, a, b, c;
};

bool Same(const RECT& x, const RECT& y) {
  return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
}

TEST_F(Mdi, CreateGivesIdsStylesCreateParamsAndCascadedPlaces) {
  a = NewChild("a", 0, 77);
  ASSERT_TRUE(a);
  ASSERT_TRUE(g_sawCreateParams);
  EXPECT_EQ(g_createLParam, 77);
  EXPECT_EQ(g_createTitle, "a");
  b = NewChild("b");
  c = NewChild("c");
  EXPECT_EQ(GetDlgCtrlID(a), 1000);
  EXPECT_EQ(GetDlgCtrlID(b), 1001);
  EXPECT_EQ(GetDlgCtrlID(c), 1002);
  DWORD want = WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
               WS_VISIBLE;
  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(a, GWL_STYLE)) & want, want);
  EXPECT_EQ(GetParent(a), g_client);
  // Default places step down and right; the newest child is active, on
  // top and has the focus.
  RECT ra = InClient(a), rb = InClient(b), rc = InClient(c);
  EXPECT_EQ(ra.left, 0);
  EXPECT_GT(rb.left, ra.left);
  EXPECT_EQ(rb.left - ra.left, rc.left - rb.left);
  EXPECT_EQ(rb.top - ra.top, rb.left - ra.left);
  // The default also comes as the 16-bit value.
  HWND d = NewChild("d", 0, 0, static_cast<int16_t>(0x8000), static_cast<int16_t>(0x8000));
  RECT rd = InClient(d);
  EXPECT_EQ(rd.left - rc.left, rc.left - rb.left);
  EXPECT_EQ(rd.right - rd.left, rc.right - rc.left);
  SendMessage(g_client, WM_MDIDESTROY, d.value, 0);
  EXPECT_EQ(Active(), c);
  EXPECT_FALSE(ActiveMaximized());
  EXPECT_EQ(GetTopWindow(g_client), c);
  EXPECT_EQ(GetFocus(), c);
  // The client's scroll bars are not shown while every child lies inside.
  RECT cr, fr;
  GetClientRect(g_client, &cr);
  GetClientRect(frame, &fr);
  EXPECT_EQ(cr.right, fr.right);
}

TEST_F(Mdi, AllChildStylesKeepsTheGivenStyle) {
  SetWindowLong(g_client, GWL_STYLE, GetWindowLong(g_client, GWL_STYLE) | MDIS_ALLCHILDSTYLES);
  a = NewChild("a", WS_CAPTION | WS_CLIPCHILDREN);
  DWORD s = static_cast<DWORD>(GetWindowLong(a, GWL_STYLE));
  EXPECT_TRUE(s & WS_CLIPCHILDREN);
  EXPECT_FALSE(s & WS_THICKFRAME);
  EXPECT_TRUE(s & WS_CHILD);
  // Without it the frame and boxes come whatever was asked.
  SetWindowLong(g_client, GWL_STYLE, GetWindowLong(g_client, GWL_STYLE) & ~MDIS_ALLCHILDSTYLES);
  b = NewChild("b", WS_CAPTION);
  EXPECT_TRUE(GetWindowLong(b, GWL_STYLE) & WS_THICKFRAME);
}

TEST_F(Mdi, ActivationTellsTheOldChildThenTheNewOne) {
  ThreeChildren();
  SendMessage(g_client, WM_MDIACTIVATE, a.value, 0);
  EXPECT_EQ(Names({WM_NCACTIVATE, WM_MDIACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}),
            (std::vector<std::string>{"c:WM_NCACTIVATE", "c:WM_MDIACTIVATE", "a:WM_NCACTIVATE", "a:WM_MDIACTIVATE", "c:WM_KILLFOCUS",
                                      "a:WM_SETFOCUS"}));
  std::vector<Logged> mdi;
  for (const Logged& l : Log())
    if (l.msg == WM_MDIACTIVATE) mdi.push_back(l);
  ASSERT_EQ(mdi.size(), 2u);
  EXPECT_EQ(mdi[0].wParam, 0u);  // c deactivated
  EXPECT_EQ(mdi[1].wParam, 1u);  // a activated
  for (const Logged& l : mdi) {
    EXPECT_EQ(LOWORD(l.lParam), a.value);
    EXPECT_EQ(HIWORD(l.lParam), c.value);
  }
  for (const Logged& l : Log()) {
    if (l.msg == WM_NCACTIVATE) {
      EXPECT_EQ(l.wParam, l.who == "a" ? 1u : 0u) << l.who;
    }
  }
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(GetTopWindow(g_client), a);
  EXPECT_EQ(GetFocus(), a);
  // Activating the active child again says nothing.
  ClearLog();
  SendMessage(g_client, WM_MDIACTIVATE, a.value, 0);
  EXPECT_TRUE(Names({WM_MDIACTIVATE}).empty());
  // The frame's focus goes to the active child, its caption state too.
  SetFocus(frame);
  EXPECT_EQ(GetFocus(), a);
  ClearLog();
  SendMessage(frame, WM_NCACTIVATE, FALSE, 0);
  ASSERT_EQ(Names({WM_NCACTIVATE}), (std::vector<std::string>{"a:WM_NCACTIVATE"}));
  for (const Logged& l : Log()) {
    if (l.msg == WM_NCACTIVATE) {
      EXPECT_EQ(l.wParam, 0u);
    }
  }
  // The frame's size gives the client its size; minimised, it keeps it.
  MoveWindow(frame, 0, 0, 500, 400, TRUE);
  RECT fc, cw;
  GetClientRect(frame, &fc);
  GetWindowRect(g_client, &cw);
  EXPECT_EQ(cw.right - cw.left, fc.right);
  EXPECT_EQ(cw.bottom - cw.top, fc.bottom);
  ShowWindow(frame, SW_MINIMIZE);
  GetWindowRect(g_client, &cw);
  EXPECT_EQ(cw.right - cw.left, fc.right);
  // A child activated while the frame is not active shows an inactive
  // caption until the frame is activated.
  ClearLog();
  SendMessage(g_client, WM_MDIACTIVATE, b.value, 0);
  ASSERT_EQ(Names({WM_NCACTIVATE}), (std::vector<std::string>{"a:WM_NCACTIVATE", "b:WM_NCACTIVATE"}));
  for (const Logged& l : Log()) {
    if (l.msg == WM_NCACTIVATE) {
      EXPECT_EQ(l.wParam, 0u);
    }
  }
  ClearLog();
  ShowWindow(frame, SW_RESTORE);
  std::vector<std::string> nc = Names({WM_NCACTIVATE});
  ASSERT_FALSE(nc.empty());
  EXPECT_EQ(nc.back(), "b:WM_NCACTIVATE");
  for (auto it = Log().rbegin(); it != Log().rend(); ++it) {
    if (it->msg == WM_NCACTIVATE) {
      EXPECT_EQ(it->wParam, 1u);
      break;
    }
  }
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(Mdi, ScrollBarsShowWhileChildrenReachOutside) {
  a = NewChild("a", 0, 0, 0, 200);
  RECT cr;
  GetClientRect(g_client, &cr);
  auto bars = [] { return static_cast<DWORD>(GetWindowLong(g_client, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL); };
  EXPECT_EQ(bars(), 0u);
  // Half out on the right: only the horizontal bar, its range covering
  // the overhang.
  SetWindowPos(a, HWND(), cr.right - 100, 0, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(bars(), static_cast<DWORD>(WS_HSCROLL));
  int lo, hi;
  GetScrollRange(g_client, SB_HORZ, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  EXPECT_EQ(GetScrollPos(g_client, SB_HORZ), 0);
  // Scrolling moves the children; at the end the bar goes.
  RECT before = InClient(a);
  SendMessage(g_client, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(InClient(a).left, before.left - GetSystemMetrics(SM_CXHSCROLL));
  EXPECT_EQ(bars(), static_cast<DWORD>(WS_HSCROLL));
  SendMessage(g_client, WM_HSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(InClient(a).right, cr.right);
  EXPECT_EQ(bars(), 0u);
  // Above the top: the vertical bar, scrolled back by the thumb.
  SetWindowPos(a, HWND(), 10, -50, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(bars(), static_cast<DWORD>(WS_VSCROLL));
  GetScrollRange(g_client, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, -50);
  SendMessage(g_client, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(static_cast<WORD>(-50), 0));
  EXPECT_EQ(InClient(a).top, 0);
  EXPECT_EQ(bars(), 0u);
  // A maximised child never shows them.
  SetWindowPos(a, HWND(), cr.right - 100, 0, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(bars(), static_cast<DWORD>(WS_HSCROLL));
  SendMessage(g_client, WM_MDIMAXIMIZE, a.value, 0);
  EXPECT_EQ(bars(), 0u);
  SendMessage(g_client, WM_MDIRESTORE, a.value, 0);
  EXPECT_EQ(bars(), static_cast<DWORD>(WS_HSCROLL));
}

TEST_F(Mdi, ClickAndWindowListCommandActivate) {
  ThreeChildren();
  SendMessage(g_client, WM_MDICASCADE, 0, 0);
  RECT ra;
  GetWindowRect(a, &ra);
  // a's top left corner shows above the others.
  Click(ra.left + 10, ra.top + GetSystemMetrics(SM_CYCAPTION) / 2 + GetSystemMetrics(SM_CYFRAME));
  Pump();
  EXPECT_EQ(Active(), a);
  SendMessage(frame, WM_COMMAND, 1001, 0);
  EXPECT_EQ(Active(), b);
}

TEST_F(Mdi, MaximisedChildFillsTheClientAndCarriesOver) {
  ThreeChildren();
  SendMessage(g_client, WM_MDIACTIVATE, b.value, 0);
  SetWindowPos(b, HWND(), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Pump();
  POINT at{1, 1};
  ClientToScreen(g_client, &at);
  EXPECT_NE(ScreenPixel(at.x, at.y), GetSysColor(COLOR_WINDOW));  // b's frame
  RECT before = InClient(b);
  SendMessage(g_client, WM_MDIMAXIMIZE, b.value, 0);
  EXPECT_EQ(Active(), b);
  EXPECT_TRUE(ActiveMaximized());
  EXPECT_TRUE(IsZoomed(b));
  RECT bc, cc;
  GetClientRect(b, &bc);
  GetClientRect(g_client, &cc);
  POINT o{0, 0};
  MapWindowPoints(b, g_client, &o, 1);
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(o.y, 0);
  EXPECT_EQ(bc.right, cc.right);
  EXPECT_EQ(bc.bottom, cc.bottom);
  EXPECT_EQ(FrameText(), "Frame - b");
  // On the screen the client shows b's client area from its first pixel:
  // b's frame and caption lie outside.
  Pump();
  POINT corner{1, 1};
  ClientToScreen(g_client, &corner);
  EXPECT_EQ(ScreenPixel(corner.x, corner.y), GetSysColor(COLOR_WINDOW));

  // The title follows both the child's and the frame's.
  SetWindowText(b, "bee");
  EXPECT_EQ(FrameText(), "Frame - bee");
  SetWindowText(frame, "Main");
  EXPECT_EQ(FrameText(), "Main - bee");
  // The caption set again as read back keeps the child's title once.
  char caption[64];
  GetWindowText(frame, caption, sizeof caption);
  SetWindowText(frame, caption);
  EXPECT_EQ(FrameText(), "Main - bee");

  // The next child takes the maximised state; b gets its place back.
  SendMessage(g_client, WM_MDINEXT, 0, 0);
  HWND now = Active();
  EXPECT_NE(now, b);
  EXPECT_TRUE(IsZoomed(now));
  EXPECT_FALSE(IsZoomed(b));
  EXPECT_TRUE(Same(InClient(b), before));
  EXPECT_TRUE(ActiveMaximized());
  EXPECT_EQ(FrameText(), "Main - " + Who(now));

  SendMessage(g_client, WM_MDIRESTORE, now.value, 0);
  EXPECT_FALSE(IsZoomed(now));
  EXPECT_FALSE(ActiveMaximized());
  EXPECT_EQ(FrameText(), "Main");

  // Through the system command as the caption's box gives it; a new child
  // joins maximised.
  SendMessage(a, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(Active(), a);
  EXPECT_TRUE(IsZoomed(a));
  HWND d = NewChild("d");
  EXPECT_EQ(Active(), d);
  EXPECT_TRUE(IsZoomed(d));
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(FrameText(), "Main - d");
  // A maximised child follows the client's size.
  MoveWindow(g_client, 0, 0, 300, 200, TRUE);
  GetClientRect(d, &bc);
  GetClientRect(g_client, &cc);
  EXPECT_EQ(bc.right, cc.right);
  EXPECT_EQ(bc.bottom, cc.bottom);
}

TEST_F(Mdi, NextAndPreviousCycleByMessageAndKeys) {
  ThreeChildren();  // z-order c, b, a
  struct Step {
    bool keys;
    bool previous;
    const char* active;
  } steps[] = {
      {false, false, "b"}, {false, false, "a"}, {false, false, "c"}, {false, true, "a"}, {false, true, "b"},
      {true, false, "a"},  {true, false, "c"},  {true, true, "a"},   {true, true, "b"},  {true, true, "c"},
  };
  for (const Step& s : steps) {
    if (s.keys) CtrlKey(VK_F6, s.previous);
    else SendMessage(g_client, WM_MDINEXT, 0, s.previous ? 1 : 0);
    EXPECT_EQ(Who(Active()), s.active) << (s.keys ? "keys " : "message ") << (s.previous ? "previous" : "next");
  }
  // Ctrl+Tab goes on too; a disabled child is passed over.
  EnableWindow(a, FALSE);
  CtrlKey(VK_TAB);
  EXPECT_EQ(Who(Active()), "b");
  CtrlKey(VK_TAB);
  EXPECT_EQ(Who(Active()), "c");
  // The keys need the Ctrl key.
  MSG m{c, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
  EXPECT_FALSE(TranslateMDISysAccel(g_client, &m));
}

TEST_F(Mdi, CtrlF4ClosesTheActiveChildAndActivationMovesOn) {
  ThreeChildren();
  CtrlKey(VK_F4);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(GetFocus(), b);
  // Ids close up.
  SendMessage(g_client, WM_MDIDESTROY, a.value, 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(GetDlgCtrlID(b), 1000);
  EXPECT_EQ(Active(), b);
  ClearLog();
  SendMessage(b, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(LOWORD(SendMessage(g_client, WM_MDIGETACTIVE, 0, 0)), 0);
  EXPECT_EQ(GetFocus(), g_client);
  // The last child heard it lost the activation to nothing.
  bool told = false;
  for (const Logged& l : Log())
    if (l.msg == WM_MDIACTIVATE && l.wParam == 0 && LOWORD(l.lParam) == 0 && HIWORD(l.lParam) == b.value) told = true;
  EXPECT_TRUE(told);
}

TEST_F(Mdi, HidingTheActiveChildPassesTheActivationOn) {
  ThreeChildren();
  ShowWindow(c, SW_HIDE);
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(GetFocus(), b);
  // Hidden children are passed over by the next-window keys.
  CtrlKey(VK_F6);
  EXPECT_EQ(Active(), a);
  CtrlKey(VK_F6);
  EXPECT_EQ(Active(), b);
  // Shown again it waits to be activated.
  ShowWindow(c, SW_SHOW);
  EXPECT_EQ(Active(), b);
  // With no child visible, the first one shown becomes active.
  ShowWindow(a, SW_HIDE);
  ShowWindow(b, SW_HIDE);
  ShowWindow(c, SW_HIDE);
  ShowWindow(a, SW_SHOW);
  EXPECT_EQ(Active(), a);
}

TEST_F(Mdi, DestroyingTheMaximisedChildPassesTheStateOn) {
  ThreeChildren();
  SendMessage(g_client, WM_MDIMAXIMIZE, c.value, 0);
  SendMessage(g_client, WM_MDIDESTROY, c.value, 0);
  EXPECT_EQ(Active(), b);
  EXPECT_TRUE(IsZoomed(b));
  EXPECT_EQ(FrameText(), "Frame - b");
  // A child destroyed straight away leaves the list as well.
  DestroyWindow(b);
  EXPECT_EQ(Active(), a);
  EXPECT_TRUE(IsZoomed(a));
  DestroyWindow(a);
  EXPECT_FALSE(LOWORD(SendMessage(g_client, WM_MDIGETACTIVE, 0, 0)));
  EXPECT_EQ(FrameText(), "Frame");
}

TEST_F(Mdi, TileRectangles) {
  ThreeChildren();
  RECT cr;
  GetClientRect(g_client, &cr);
  int w = cr.right, h = cr.bottom;
  struct Case {
    WPARAM how;
    RECT first, second, third;  // active first, then z-order
  } cases[] = {
      {MDITILE_VERTICAL, {0, 0, w / 3, h}, {w / 3, 0, 2 * w / 3, h}, {2 * w / 3, 0, w, h}},
      {MDITILE_HORIZONTAL, {0, 0, w, h / 3}, {0, h / 3, w, 2 * h / 3}, {0, 2 * h / 3, w, h}},
  };
  for (const Case& k : cases) {
    SendMessage(g_client, WM_MDIMAXIMIZE, a.value, 0);  // tiling restores first
    EXPECT_TRUE(SendMessage(g_client, WM_MDITILE, k.how, 0));
    EXPECT_FALSE(IsZoomed(a));
    EXPECT_EQ(Active(), a);
    EXPECT_TRUE(Same(InClient(a), k.first)) << k.how;
    EXPECT_TRUE(Same(InClient(c), k.second)) << k.how;
    EXPECT_TRUE(Same(InClient(b), k.third)) << k.how;
  }
  // Four make a square; five leave the last column one short.
  HWND d = NewChild("d");
  SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  EXPECT_TRUE(Same(InClient(d), RECT{0, 0, w / 2, h / 2}));
  HWND e = NewChild("e");
  SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  EXPECT_TRUE(Same(InClient(e), RECT{0, 0, w / 3, h / 2}));
  std::vector<HWND> all{a, b, c, d, e};
  int fullHeight = 0;
  for (HWND x : all) {
    RECT r = InClient(x);
    if (r.top == 0 && r.bottom == h) ++fullHeight;
  }
  EXPECT_EQ(fullHeight, 1);
  // Disabled children stay where they are when asked.
  EnableWindow(d, FALSE);
  RECT dr = InClient(d);
  SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL | MDITILE_SKIPDISABLED, 0);
  EXPECT_TRUE(Same(InClient(d), dr));
  EXPECT_TRUE(Same(InClient(e), RECT{0, 0, w / 2, h / 2}));
}

TEST_F(Mdi, CascadeRectanglesPutTheActiveChildInFront) {
  ThreeChildren();
  SendMessage(g_client, WM_MDIACTIVATE, a.value, 0);  // z-order a, c, b
  SendMessage(g_client, WM_MDIMAXIMIZE, a.value, 0);
  EXPECT_TRUE(SendMessage(g_client, WM_MDICASCADE, 0, 0));
  EXPECT_FALSE(IsZoomed(a));
  RECT cr;
  GetClientRect(g_client, &cr);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int cx = cr.right - 2 * step, cy = cr.bottom - 2 * step;
  EXPECT_TRUE(Same(InClient(b), RECT{0, 0, cx, cy}));
  EXPECT_TRUE(Same(InClient(c), RECT{step, step, step + cx, step + cy}));
  EXPECT_TRUE(Same(InClient(a), RECT{2 * step, 2 * step, 2 * step + cx, 2 * step + cy}));
  EXPECT_EQ(GetTopWindow(g_client), a);
  EXPECT_EQ(Active(), a);
}

TEST_F(Mdi, IconsArrangeAlongTheBottomAndTilingLeavesTheirRow) {
  ThreeChildren();
  SendMessage(a, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessage(b, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(a));
  // Moved away, they come back to the bottom row.
  SetWindowPos(a, HWND(), 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(b, HWND(), 200, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessage(g_client, WM_MDIICONARRANGE, 0, 0);
  RECT cr;
  GetClientRect(g_client, &cr);
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  int ix = GetSystemMetrics(SM_CXICON), iy = GetSystemMetrics(SM_CYICON);
  RECT ra = InClient(a), rb = InClient(b);
  int rowTop = cr.bottom - sy + (sy - iy) / 2;
  EXPECT_EQ(ra.top, rowTop);
  EXPECT_EQ(rb.top, rowTop);
  EXPECT_EQ(std::min(ra.left, rb.left), (sx - ix) / 2);
  EXPECT_EQ(std::abs(ra.left - rb.left), sx);
  // Tiling gives the one open child the client above the icons.
  SendMessage(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  EXPECT_TRUE(Same(InClient(c), RECT{0, 0, cr.right, cr.bottom - sy}));
  EXPECT_TRUE(IsIconic(a));
  // A minimised child listed in the window menu is restored when chosen.
  SendMessage(frame, WM_COMMAND, 1000, 0);
  EXPECT_FALSE(IsIconic(a));
  EXPECT_EQ(Active(), a);
}


// Each item of a menu as text: "-" a separator, "[bitmap]" a bitmap, a
// "*" after a checked item, the id after a '#'.
std::vector<std::string> Items(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    UINT st = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (st & MF_POPUP) st &= 0xFF;  // a popup's item count is in the high byte
    std::string t;
    if (st & MF_SEPARATOR) {
      t = "-";
    } else if (st & MF_BITMAP) {
      t = "[bitmap]";
    } else {
      char buf[64];
      GetMenuString(menu, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
      t = buf;
    }
    if (st & MF_CHECKED) t += "*";
    if (!(st & (MF_POPUP | MF_SEPARATOR))) t += "#" + std::to_string(GetMenuItemID(menu, i));
    out.push_back(t);
  }
  return out;
}

class MdiMenus : public Mdi {
 protected:
  void SetUp() override {
    Mdi::SetUp();
    bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&New");
    AppendMenu(bar, MF_POPUP, file.value, "&File");
    window = CreatePopupMenu();
    AppendMenu(window, MF_STRING, 220, "&Cascade");
    AppendMenu(window, MF_STRING, 221, "&Tile");
    AppendMenu(bar, MF_POPUP, window.value, "&Window");
    EXPECT_EQ(SendMessage(g_client, WM_MDISETMENU, FALSE, MAKELPARAM(bar.value, window.value)), 0);
    EXPECT_EQ(GetMenu(frame), bar);
  }
  HMENU bar, window;
};

TEST_F(MdiMenus, WindowListFollowsCreationActivationTitlesAndDestruction) {
  EXPECT_EQ(Items(window), (std::vector<std::string>{"&Cascade#220", "&Tile#221"}));
  ThreeChildren();
  EXPECT_EQ(Items(window), (std::vector<std::string>{"&Cascade#220", "&Tile#221", "-", "&1 a#1000", "&2 b#1001",
                                                     "&3 c*#1002"}));
  SendMessage(g_client, WM_MDIACTIVATE, a.value, 0);
  SetWindowText(b, "bee");
  EXPECT_EQ(Items(window), (std::vector<std::string>{"&Cascade#220", "&Tile#221", "-", "&1 a*#1000", "&2 bee#1001",
                                                     "&3 c#1002"}));
  SendMessage(g_client, WM_MDIDESTROY, a.value, 0);
  EXPECT_EQ(Items(window), (std::vector<std::string>{"&Cascade#220", "&Tile#221", "-", "&1 bee#1000", "&2 c*#1001"}));
  // A hidden child is not listed; the list goes with the last child.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(Items(window), (std::vector<std::string>{"&Cascade#220", "&Tile#221", "-", "&1 c*#1001"}));
  SendMessage(g_client, WM_MDIDESTROY, c.value, 0);
  SendMessage(g_client, WM_MDIDESTROY, b.value, 0);
  EXPECT_EQ(Items(window), (std::vector<std::string>{"&Cascade#220", "&Tile#221"}));
}

TEST_F(MdiMenus, BeyondNineChildrenMoreWindowsPicksFromAList) {
  std::vector<HWND> kids;
  for (int i = 0; i < 11; ++i) kids.push_back(NewChild(("w" + std::to_string(i)).c_str()));
  std::vector<std::string> items = Items(window);
  ASSERT_EQ(items.size(), 2u + 1 + 9 + 1);
  EXPECT_EQ(items[3], "&1 w0#1000");
  EXPECT_EQ(items[11], "&9 w8#1008");
  EXPECT_EQ(items[12], "&More Windows...#1009");
  // The dialog lists every child; picking w9 activates it.
  static HWND s_picked;
  s_picked = HWND();
  UserTestSetIdleHook([] {
    HWND dlg = FindWindow(nullptr, "Select Window");
    if (!dlg) return;
    HWND list = GetDlgItem(dlg, 100);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 11);
    char buf[32];
    SendMessage(list, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(buf));
    EXPECT_STREQ(buf, "w9");
    SendMessage(list, LB_SETCURSEL, 9, 0);
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
    s_picked = dlg;
  });
  SendMessage(frame, WM_COMMAND, 1009, 0);
  UserTestSetIdleHook(nullptr);
  EXPECT_TRUE(s_picked);
  EXPECT_EQ(Active(), kids[9]);
  EXPECT_TRUE(IsWindow(kids[10]));
}

TEST_F(MdiMenus, WithHiddenChildrenTheListIsRebuiltWholeAndEveryItemActivates) {
  // With children hidden the nine listed ones reach past the first nine
  // ids; each rebuild of the list still replaces the whole of it.
  std::vector<HWND> kids;
  for (int i = 0; i < 12; ++i) kids.push_back(NewChild(("w" + std::to_string(i)).c_str()));
  ShowWindow(kids[0], SW_HIDE);
  ShowWindow(kids[1], SW_HIDE);
  std::vector<std::string> before = Items(window);
  ASSERT_EQ(before.size(), 2u + 1 + 9 + 1);
  EXPECT_EQ(before[3], "&1 w2#1002");
  EXPECT_EQ(before[11], "&9 w10#1010");
  SendMessage(frame, WM_COMMAND, 1010, 0);
  EXPECT_EQ(Active(), kids[10]);
  SendMessage(g_client, WM_MDIACTIVATE, kids[5].value, 0);
  SendMessage(g_client, WM_MDIACTIVATE, kids[6].value, 0);
  std::vector<std::string> after = Items(window);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[2], "-");
  EXPECT_EQ(after[7], "&5 w6*#1006");
  EXPECT_EQ(after[11], "&9 w10#1010");
  SendMessage(g_client, WM_MDIDESTROY, kids[11].value, 0);
  SendMessage(g_client, WM_MDIDESTROY, kids[10].value, 0);
  std::vector<std::string> fewer = Items(window);
  ASSERT_EQ(fewer.size(), 2u + 1 + 8);
  EXPECT_EQ(fewer.back(), "&8 w9#1009");
  // Without "&More Windows..." in the list its id is w9's and activates it.
  UserTestSetIdleHook([] {
    if (HWND dlg = FindWindow(nullptr, "Select Window")) PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessage(frame, WM_COMMAND, 1009, 0);
  UserTestSetIdleHook(nullptr);
  EXPECT_EQ(Active(), kids[9]);
}

TEST_F(MdiMenus, MaximisedChildPutsItsBoxesInTheFramesBar) {
  ThreeChildren();
  EXPECT_EQ(Items(bar), (std::vector<std::string>{"&File", "&Window"}));
  // A child's system menu closes it with Ctrl+F4 and moves to the next.
  std::vector<std::string> sys = Items(GetSystemMenu(b, FALSE));
  ASSERT_EQ(sys.size(), 9u);
  EXPECT_EQ(sys[6], "&Close\tCtrl+F4#" + std::to_string(SC_CLOSE));
  EXPECT_EQ(sys[8], "Nex&t\tCtrl+F6#" + std::to_string(SC_NEXTWINDOW));
  SendMessage(g_client, WM_MDIMAXIMIZE, b.value, 0);
  EXPECT_EQ(Items(bar), (std::vector<std::string>{"[bitmap]", "&File", "&Window", "[bitmap]#61728"}));
  EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(b, FALSE));
  EXPECT_TRUE(GetMenuState(bar, 3, MF_BYPOSITION) & MF_HELP);
  // With KWZ_MDI_SHOT=<file.bmp> the screen is written out for a look.
  if (const char* shot = getenv("KWZ_MDI_SHOT")) {
    Pump();
    UserTestScreenshot(shot);
  }
  // Carried to the next child, the box opens that child's system menu.
  SendMessage(g_client, WM_MDINEXT, 0, 0);
  HWND now = Active();
  ASSERT_NE(now, b);
  EXPECT_EQ(GetMenuItemCount(bar), 4);
  EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(now, FALSE));
  // The maximised child's system menu commands come through the frame.
  SendMessage(frame, WM_COMMAND, SC_NEXTWINDOW, 0);
  EXPECT_NE(Active(), now);
  EXPECT_TRUE(ActiveMaximized());
  SendMessage(frame, WM_COMMAND, SC_PREVWINDOW, 0);
  EXPECT_EQ(Active(), now);
  // The restore box's command reaches the frame and goes on to the child.
  SendMessage(frame, WM_COMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(now));
  EXPECT_EQ(Items(bar), (std::vector<std::string>{"&File", "&Window"}));
  EXPECT_TRUE(IsMenu(GetSystemMenu(now, FALSE)));

  // A new frame menu takes the boxes and the window list over; the old one
  // comes back without them.
  SendMessage(g_client, WM_MDIMAXIMIZE, a.value, 0);
  HMENU bar2 = CreateMenu();
  HMENU window2 = CreatePopupMenu();
  AppendMenu(window2, MF_STRING, 230, "&Arrange");
  AppendMenu(bar2, MF_POPUP, window2.value, "&Window");
  EXPECT_EQ(SendMessage(g_client, WM_MDISETMENU, FALSE, MAKELPARAM(bar2.value, window2.value)), bar.value);
  EXPECT_EQ(GetMenu(frame), bar2);
  EXPECT_EQ(Items(bar), (std::vector<std::string>{"&File", "&Window"}));
  EXPECT_EQ(Items(window), (std::vector<std::string>{"&Cascade#220", "&Tile#221"}));
  EXPECT_EQ(Items(bar2), (std::vector<std::string>{"[bitmap]", "&Window", "[bitmap]#61728"}));
  EXPECT_EQ(Items(window2), (std::vector<std::string>{"&Arrange#230", "-", "&1 a*#1000", "&2 b#1001", "&3 c#1002"}));
  // A refresh only rebuilds the list.
  EXPECT_EQ(SendMessage(g_client, WM_MDISETMENU, TRUE, 0), bar2.value);
  EXPECT_EQ(GetMenuItemCount(window2), 5);
  // The client going leaves the menus without its items.
  DestroyWindow(g_client);
  EXPECT_EQ(Items(bar2), (std::vector<std::string>{"&Window"}));
  EXPECT_EQ(Items(window2), (std::vector<std::string>{"&Arrange#230"}));
  SetMenu(frame, bar);  // the fixture's frame owns one menu at the end
  DestroyMenu(bar2);
}

TEST_F(MdiMenus, AltMinusOpensTheActiveChildsSystemMenu) {
  ThreeChildren();
  // Minus with Alt: the child's own system menu opens (the tracking loop
  // ends when the headless display runs dry).
  MSG m{c, WM_SYSKEYDOWN, VK_SUBTRACT, static_cast<LPARAM>(0x20000000), 0, {0, 0}};
  EXPECT_TRUE(TranslateMDISysAccel(g_client, &m));
  bool opened = false;
  for (const Logged& l : Log())
    if (l.who == "c" && l.msg == WM_INITMENU && HMENU(static_cast<uint16_t>(l.wParam)) == GetSystemMenu(c, FALSE))
      opened = true;
  EXPECT_TRUE(opened);
  // The frame's menu answers minus for the child: from the bar when the
  // child is maximised, else by opening it on the child.
  EXPECT_EQ(HIWORD(SendMessage(frame, WM_MENUCHAR, '-', MAKELPARAM(0, bar.value))), MNC_CLOSE);
  SendMessage(g_client, WM_MDIMAXIMIZE, c.value, 0);
  EXPECT_EQ(SendMessage(frame, WM_MENUCHAR, '-', MAKELPARAM(0, bar.value)), MAKELRESULT(0, MNC_EXECUTE));
}

}  // namespace
}  // namespace usertest
