// The "MicroScroll" spin control of the built-in MUSCROLL library: found by
// name, its class usable in dialog templates, its arrows reporting to the
// parent on a press, while held and on release.
#include <win16/muscroll.h>

#include "session.h"
#include "templates.h"

namespace usertest {
namespace {

using Spin = Session;

struct Report {
  UINT msg;
  WPARAM code;
  WORD pos;
  HWND from;
};

std::vector<Report> ScrollReports(const char* who) {
  std::vector<Report> out;
  for (const Logged& l : Log())
    if (l.who == who && (l.msg == WM_VSCROLL || l.msg == WM_HSCROLL))
      out.push_back({l.msg, l.wParam, LOWORD(l.lParam), HWND(HIWORD(l.lParam))});
  return out;
}

std::vector<WPARAM> Codes(const std::vector<Report>& reports) {
  std::vector<WPARAM> out;
  for (const Report& r : reports) out.push_back(r.code);
  return out;
}

HWND MakeSpin(HWND parent, DWORD style, int w, int h) {
  return CreateWindow(MUSCROLL_CLASS, "", WS_CHILD | WS_VISIBLE | style, 20, 20, w, h, parent, HMENU(151),
                      HINSTANCE(), nullptr);
}

TEST_F(Spin, LoadingTheLibraryByNameRegistersTheClass) {
  HINSTANCE lib = LoadLibrary("MUSCROLL.DLL");
  ASSERT_GE(lib.value, 32);
  EXPECT_EQ(LoadLibrary("muscroll").value, lib.value);  // the same module, found by name
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(HINSTANCE(), "microscroll", &wc));
  EXPECT_TRUE(wc.style & CS_GLOBALCLASS);

  // A dialog template names the class as a string.
  DialogBytes t;
  t.Head(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 60, "Spin");
  t.Item(50, 10, 8, 14, 156, 0, 0, "", MUSCROLL_CLASS);
  HWND dlg = CreateDialogIndirect(HINSTANCE(), t.b.data(), HWND(), nullptr);
  ASSERT_TRUE(dlg);
  HWND spin = GetDlgItem(dlg, 156);
  ASSERT_TRUE(spin);
  char cls[32];
  GetClassName(spin, cls, sizeof cls);
  EXPECT_STREQ(cls, MUSCROLL_CLASS);
  DestroyWindow(dlg);
  FreeLibrary(lib);
  FreeLibrary(lib);
}

// Each arrow in both orientations, by lines and (with Shift) by pages: the
// press reports at once, the held button repeats after 400 ms and then
// every 50 ms, only while the pointer stays on the arrow, and the release
// ends the scroll.
TEST_F(Spin, ArrowsReportPressRepeatAndEnd) {
  HINSTANCE lib = LoadLibrary("MUSCROLL.DLL");
  struct Case {
    DWORD style;
    bool second;
    bool shift;
    UINT msg;
    WPARAM code;
  };
  const Case cases[] = {
      {MSS_VERTICAL, false, false, WM_VSCROLL, SB_LINEUP},
      {MSS_VERTICAL, true, false, WM_VSCROLL, SB_LINEDOWN},
      {MSS_HORIZONTAL, false, false, WM_HSCROLL, SB_LINEUP},
      {MSS_HORIZONTAL, true, false, WM_HSCROLL, SB_LINEDOWN},
      {MSS_VERTICAL, false, true, WM_VSCROLL, SB_PAGEUP},
      {MSS_HORIZONTAL, true, true, WM_HSCROLL, SB_PAGEDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " second " << c.second << " shift " << c.shift);
    if (c.shift) UserTestKey(VK_SHIFT, TRUE);
    HWND parent = MakeWindow("parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    bool horizontal = c.style & MSS_HORIZONTAL;
    HWND spin = MakeSpin(parent, c.style, horizontal ? 24 : 12, horizontal ? 12 : 24);
    Pump();
    ClearLog();
    RECT r;
    GetWindowRect(spin, &r);
    int x = horizontal ? (c.second ? r.right - 4 : r.left + 4) : (r.left + r.right) / 2;
    int y = horizontal ? (r.top + r.bottom) / 2 : (c.second ? r.bottom - 4 : r.top + 4);
    UserTestMouseMove(x, y);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    Pump();
    std::vector<Report> got = ScrollReports("parent");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, c.msg);
    EXPECT_EQ(got[0].code, c.code);
    EXPECT_EQ(got[0].from, spin);
    EXPECT_EQ(GetWindowWord(got[0].from, GWW_ID), 151);

    KernelTestAdvanceClock(399);
    Pump();
    EXPECT_EQ(ScrollReports("parent").size(), 1u);  // not yet
    KernelTestAdvanceClock(1);
    Pump();
    KernelTestAdvanceClock(50);
    Pump();
    EXPECT_EQ(Codes(ScrollReports("parent")), (std::vector<WPARAM>{c.code, c.code, c.code}));

    // Off the arrow the repeats pause; back on, they go on.
    UserTestMouseMove(r.right + 30, r.bottom + 30);
    Pump();
    KernelTestAdvanceClock(200);
    Pump();
    EXPECT_EQ(ScrollReports("parent").size(), 3u);
    UserTestMouseMove(x, y);
    Pump();
    KernelTestAdvanceClock(50);
    Pump();
    EXPECT_EQ(ScrollReports("parent").size(), 4u);

    UserTestMouseButton(VK_LBUTTON, FALSE);
    Pump();
    KernelTestAdvanceClock(500);
    Pump();
    EXPECT_EQ(Codes(ScrollReports("parent")), (std::vector<WPARAM>{c.code, c.code, c.code, c.code, SB_ENDSCROLL}));
    EXPECT_FALSE(GetCapture());
    if (c.shift) UserTestKey(VK_SHIFT, FALSE);
    DestroyWindow(parent);
  }
  FreeLibrary(lib);
}

// When another window takes the mouse while an arrow is held, the repeats
// stop and the scroll ends.
TEST_F(Spin, LosingTheMouseEndsThePress) {
  HINSTANCE lib = LoadLibrary("MUSCROLL.DLL");
  HWND parent = MakeWindow("parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
  HWND spin = MakeSpin(parent, MSS_VERTICAL, 12, 24);
  Pump();
  RECT r;
  GetWindowRect(spin, &r);
  UserTestMouseMove(r.left + 6, r.top + 4);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  Pump();
  SetCapture(parent);
  KernelTestAdvanceClock(400);
  Pump();
  KernelTestAdvanceClock(400);
  Pump();
  EXPECT_EQ(Codes(ScrollReports("parent")), (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL}));
  ReleaseCapture();
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  EXPECT_EQ(ScrollReports("parent").size(), 2u);
  DestroyWindow(parent);
  FreeLibrary(lib);
}

// Two raised buttons in black frames; the pressed one loses its highlight.
TEST_F(Spin, ArrowsPaintAsRaisedButtonsAndPushIn) {
  HINSTANCE lib = LoadLibrary("MUSCROLL.DLL");
  HWND parent = MakeWindow("parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
  HWND spin = MakeSpin(parent, MSS_VERTICAL, 16, 24);
  UpdateWindow(parent);
  Pump();
  RECT r;
  GetWindowRect(spin, &r);
  EXPECT_EQ(ScreenPixel(r.left, r.top), RGB(0, 0, 0));
  EXPECT_EQ(ScreenPixel(r.right - 1, r.bottom - 1), RGB(0, 0, 0));
  EXPECT_EQ(ScreenPixel(r.left, r.top + 12), RGB(0, 0, 0));  // the shared middle line
  EXPECT_EQ(ScreenPixel(r.left + 1, r.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(ScreenPixel(r.left + 1, r.top + 13), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(ScreenPixel(r.right - 2, r.top + 6), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ScreenPixel(r.left + 3, r.top + 3), GetSysColor(COLOR_BTNFACE));
  // The up triangle is dark at its middle.
  EXPECT_EQ(ScreenPixel(r.left + 8, r.top + 6), GetSysColor(COLOR_BTNTEXT));

  UserTestMouseMove(r.left + 8, r.top + 4);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  Pump();
  EXPECT_EQ(ScreenPixel(r.left + 1, r.top + 1), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ScreenPixel(r.left + 1, r.top + 13), GetSysColor(COLOR_BTNHIGHLIGHT));  // the other stays up
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  EXPECT_EQ(ScreenPixel(r.left + 1, r.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  DestroyWindow(parent);
  FreeLibrary(lib);
}

}  // namespace
}  // namespace usertest
