// The built-in CTL3D library: its six entries bound by name, and the grey
// 3-D look they give dialogs (face-coloured background and buttons,
// recessed edit fields), following a colour change and ending with the last
// registration.
#include <win16/ctl3d.h>
#include <win16/muscroll.h>

#include <cstring>

#include "session.h"
#include "templates.h"

namespace usertest {
namespace {

using Ctl3d = Session;

const HINSTANCE kApp(0x5550);
enum { kEdit = 101, kCheck = 102 };

std::vector<uint8_t> SmallDialog() {
  DialogBytes t;
  t.Head(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 10, 10, 140, 70, "Look");
  t.Item(10, 10, 80, 12, kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0x81, "");
  t.Item(10, 30, 60, 12, kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 0x80, "&Check");
  t.Item(80, 50, 50, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0x80, "OK");
  return t.b;
}

// The program's way: the dialog subclasses itself at WM_INITDIALOG and
// answers WM_CTLCOLOR with Ctl3dCtlColorEx.
BOOL SelfSubclassingProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    Ctl3dSubclassDlg(dlg, CTL3D_ALL);
    return TRUE;
  }
  if (msg == WM_CTLCOLOR) return static_cast<BOOL>(Ctl3dCtlColorEx(msg, wParam, lParam).value);
  return FALSE;
}

HWND MakeDialog(DLGPROC proc = nullptr) {
  std::vector<uint8_t> t = SmallDialog();
  HWND dlg = CreateDialogIndirect(HINSTANCE(), t.data(), HWND(), proc);
  UpdateWindow(dlg);
  Pump();
  return dlg;
}

// Pixels that tell the look: the dialog's background, the check box's, the
// line just outside the edit field's top left and bottom right, and the
// edit's own border at the bottom.
struct Look {
  COLORREF background, check, outsideTopLeft, outsideBottomRight, borderTop, borderBottom;
};

Look LookOf(HWND dlg) {
  RECT d, e, c;
  GetWindowRect(dlg, &d);
  GetWindowRect(GetDlgItem(dlg, kEdit), &e);
  GetWindowRect(GetDlgItem(dlg, kCheck), &c);
  return Look{ScreenPixel(d.right - 12, d.bottom - 6),   ScreenPixel(c.right - 2, c.top + 1),
              ScreenPixel(e.left - 1, e.top + 4),        ScreenPixel(e.right, e.top + 4),
              ScreenPixel(e.left + 4, e.top),            ScreenPixel(e.left + 4, e.bottom - 1)};
}

void ExpectLook(const Look& got, COLORREF background, bool recessed) {
  EXPECT_EQ(got.background, background);
  EXPECT_EQ(got.check, background);
  EXPECT_EQ(got.outsideTopLeft, recessed ? GetSysColor(COLOR_BTNSHADOW) : background);
  EXPECT_EQ(got.outsideBottomRight, recessed ? GetSysColor(COLOR_BTNHIGHLIGHT) : background);
  EXPECT_EQ(got.borderTop, RGB(0, 0, 0));
  EXPECT_EQ(got.borderBottom, recessed ? GetSysColor(COLOR_BTNFACE) : RGB(0, 0, 0));
}

TEST_F(Ctl3d, TheSixEntriesBindByName) {
  HINSTANCE lib = LoadLibrary("CTL3D.DLL");
  ASSERT_GE(lib.value, 32);
  struct Entry {
    const char* name;
    FARPROC proc;
  };
  const Entry entries[] = {
      {"Ctl3dRegister", KWZ_PROC(Ctl3dRegister)},       {"Ctl3dAutoSubclass", KWZ_PROC(Ctl3dAutoSubclass)},
      {"Ctl3dSubclassDlg", KWZ_PROC(Ctl3dSubclassDlg)}, {"Ctl3dCtlColorEx", KWZ_PROC(Ctl3dCtlColorEx)},
      {"Ctl3dColorChange", KWZ_PROC(Ctl3dColorChange)}, {"Ctl3dUnregister", KWZ_PROC(Ctl3dUnregister)},
  };
  for (const Entry& e : entries) EXPECT_EQ(GetProcAddress(lib, e.name), e.proc) << e.name;
  EXPECT_EQ(GetProcAddress(lib, "CTL3DREGISTER"), KWZ_PROC(Ctl3dRegister));
  EXPECT_EQ(GetProcAddress(lib, "Ctl3dSubclassCtl"), nullptr);
  // Bound as the program binds it: register, then automatic subclassing.
  auto reg = reinterpret_cast<CTL3DREGISTERPROC>(GetProcAddress(lib, "Ctl3dRegister"));
  auto autoSub = reinterpret_cast<CTL3DREGISTERPROC>(GetProcAddress(lib, "Ctl3dAutoSubclass"));
  auto unreg = reinterpret_cast<CTL3DREGISTERPROC>(GetProcAddress(lib, "Ctl3dUnregister"));
  EXPECT_FALSE(autoSub(kApp));  // not registered yet
  EXPECT_TRUE(reg(kApp));
  EXPECT_TRUE(autoSub(kApp));
  EXPECT_TRUE(unreg(kApp));
  EXPECT_FALSE(unreg(kApp));
  FreeLibrary(lib);
}

TEST_F(Ctl3d, ColorAnswersByControlKind) {
  ASSERT_TRUE(Ctl3dRegister(kApp));
  HDC dc = GetDC(HWND());
  struct Case {
    int type;
    bool face;
  };
  const Case cases[] = {{CTLCOLOR_DLG, true},      {CTLCOLOR_BTN, true},     {CTLCOLOR_STATIC, true},
                        {CTLCOLOR_MSGBOX, true},   {CTLCOLOR_EDIT, false},   {CTLCOLOR_LISTBOX, false},
                        {CTLCOLOR_SCROLLBAR, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetBkColor(dc, RGB(1, 2, 3));
    HBRUSH b = Ctl3dCtlColorEx(WM_CTLCOLOR, dc.value, MAKELPARAM(0, c.type));
    EXPECT_EQ(bool(b), c.face);
    if (!c.face) continue;
    LOGBRUSH lb;
    ASSERT_EQ(GetObject(b, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_BTNTEXT));
  }
  EXPECT_FALSE(Ctl3dCtlColorEx(WM_PAINT, dc.value, MAKELPARAM(0, CTLCOLOR_DLG)));
  ReleaseDC(HWND(), dc);
  Ctl3dUnregister(kApp);
  EXPECT_FALSE(Ctl3dCtlColorEx(WM_CTLCOLOR, 0, MAKELPARAM(0, CTLCOLOR_DLG)));  // the look is over
}

// Automatic subclassing gives dialogs created after it the look; the
// unregistered library leaves new dialogs in the plain white look.
TEST_F(Ctl3d, AutomaticSubclassingGivesNewDialogsTheLook) {
  SCOPED_TRACE("plain");
  HWND plain = MakeDialog();
  ExpectLook(LookOf(plain), GetSysColor(COLOR_WINDOW), false);
  DestroyWindow(plain);

  ASSERT_TRUE(Ctl3dRegister(kApp));
  ASSERT_TRUE(Ctl3dAutoSubclass(kApp));
  {
    SCOPED_TRACE("3-D");
    HWND dlg = MakeDialog();
    ExpectLook(LookOf(dlg), GetSysColor(COLOR_BTNFACE), true);
    // The look survives the controls' own repaints.
    SetDlgItemText(dlg, kEdit, "typed");
    InvalidateRect(dlg, nullptr, TRUE);
    UpdateWindow(dlg);
    Pump();
    ExpectLook(LookOf(dlg), GetSysColor(COLOR_BTNFACE), true);
    DestroyWindow(dlg);
  }
  ASSERT_TRUE(Ctl3dUnregister(kApp));
  SCOPED_TRACE("after");
  HWND after = MakeDialog();
  ExpectLook(LookOf(after), GetSysColor(COLOR_WINDOW), false);
  DestroyWindow(after);
}

HBRUSH g_own;
BOOL OwnColorProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_CTLCOLOR || HIWORD(lParam) != CTLCOLOR_STATIC) return FALSE;
  SetTextColor(HDC(static_cast<uint16_t>(wParam)), RGB(255, 0, 0));
  return static_cast<BOOL>(g_own.value);
}

// Under automatic subclassing a dialog's own WM_CTLCOLOR answer stands,
// with the colours it set; the default answers become the face brush.
TEST_F(Ctl3d, ADialogsOwnColorAnswerStands) {
  ASSERT_TRUE(Ctl3dRegister(kApp));
  ASSERT_TRUE(Ctl3dAutoSubclass(kApp));
  g_own = CreateSolidBrush(RGB(0, 128, 0));
  HWND dlg = MakeDialog(OwnColorProc);
  HDC dc = GetDC(dlg);
  HWND check = GetDlgItem(dlg, kCheck);
  LRESULT mine = SendMessage(dlg, WM_CTLCOLOR, dc.value, MAKELPARAM(check.value, CTLCOLOR_STATIC));
  EXPECT_EQ(static_cast<uint16_t>(mine), g_own.value);
  EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
  LRESULT face = SendMessage(dlg, WM_CTLCOLOR, dc.value, MAKELPARAM(check.value, CTLCOLOR_BTN));
  HBRUSH faceBrush = Ctl3dCtlColorEx(WM_CTLCOLOR, dc.value, MAKELPARAM(check.value, CTLCOLOR_BTN));
  EXPECT_EQ(static_cast<uint16_t>(face), faceBrush.value);
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_BTNTEXT));
  LRESULT edit = SendMessage(dlg, WM_CTLCOLOR, dc.value, MAKELPARAM(check.value, CTLCOLOR_EDIT));
  EXPECT_NE(static_cast<uint16_t>(edit), 0);  // the default white
  ReleaseDC(dlg, dc);
  DestroyWindow(dlg);
  DeleteObject(g_own);
  Ctl3dUnregister(kApp);
}

// A dialog that subclasses itself gets the look without automatic
// subclassing, and follows a change of the face colour.
TEST_F(Ctl3d, SubclassedDialogFollowsAColorChange) {
  ASSERT_TRUE(Ctl3dRegister(kApp));
  HWND dlg = MakeDialog(SelfSubclassingProc);
  ExpectLook(LookOf(dlg), GetSysColor(COLOR_BTNFACE), true);

  const int index = COLOR_BTNFACE;
  COLORREF old = GetSysColor(COLOR_BTNFACE);
  COLORREF tan = RGB(200, 180, 140);
  SetSysColors(1, &index, &tan);
  EXPECT_TRUE(Ctl3dColorChange());
  InvalidateRect(dlg, nullptr, TRUE);
  UpdateWindow(dlg);
  Pump();
  ExpectLook(LookOf(dlg), tan, true);
  SetSysColors(1, &index, &old);
  Ctl3dColorChange();
  DestroyWindow(dlg);
  Ctl3dUnregister(kApp);
}

// Every control kind and both spins in the 3-D look (scripts/
// dialog-screenshot grabs it): the list box is recessed like the edit field
// and the spins stand raised on the face colour.
TEST_F(Ctl3d, EveryControlDialogIn3D) {
  enum { kList = 107, kSpin = 150, kWideSpin = 151 };
  HINSTANCE muscroll = LoadLibrary("MUSCROLL.DLL");
  ASSERT_TRUE(Ctl3dRegister(kApp));
  ASSERT_TRUE(Ctl3dAutoSubclass(kApp));
  DialogBytes t;
  t.Head(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 20, 20, 200, 120, "Every Control in 3-D");
  t.Item(8, 8, 40, 10, 100, SS_LEFT, 0x82, "&Name:");
  t.Item(50, 6, 70, 12, kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0x81, "Drawing 1");
  t.Item(122, 5, 8, 14, kSpin, MSS_VERTICAL, 0, "", MUSCROLL_CLASS);
  t.Item(150, 6, 20, 10, kWideSpin, MSS_HORIZONTAL, 0, "", MUSCROLL_CLASS);
  t.Item(8, 24, 60, 12, kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 0x80, "&Bold");
  t.Item(8, 40, 90, 40, 104, BS_GROUPBOX, 0x80, "Align");
  t.Item(14, 52, 60, 12, 105, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0x80, "&Left");
  t.Item(14, 64, 60, 12, 106, BS_AUTORADIOBUTTON, 0x80, "&Right");
  t.Item(110, 24, 80, 56, kList, LBS_STANDARD | WS_TABSTOP | WS_GROUP, 0x83, "");
  t.Item(40, 96, 50, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0x80, "OK");
  t.Item(110, 96, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0x80, "Cancel");
  HWND dlg = CreateDialogIndirect(HINSTANCE(), t.b.data(), HWND(), nullptr);
  ASSERT_TRUE(dlg);
  for (const char* fruit : {"pear", "Apple", "fig"})
    SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fruit));
  CheckDlgButton(dlg, kCheck, 1);
  CheckRadioButton(dlg, 105, 106, 105);
  UpdateWindow(dlg);
  Pump();
  RECT l, s, w;
  GetWindowRect(GetDlgItem(dlg, kList), &l);
  GetWindowRect(GetDlgItem(dlg, kSpin), &s);
  GetWindowRect(GetDlgItem(dlg, kWideSpin), &w);
  EXPECT_EQ(ScreenPixel(l.left - 1, l.top + 10), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ScreenPixel(l.left + 10, l.bottom), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(ScreenPixel(l.left + 10, l.bottom - 1), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ScreenPixel(s.left - 1, s.top + 4), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ScreenPixel(s.left + 1, s.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(ScreenPixel(w.left + 1, w.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(ScreenPixel((w.left + w.right) / 2, w.top + 2), RGB(0, 0, 0));  // the shared middle line
  HoldForScreenGrab();
  DestroyWindow(dlg);
  Ctl3dUnregister(kApp);
  FreeLibrary(muscroll);
}

}  // namespace
}  // namespace usertest
