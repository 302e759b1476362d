// Menus: resources, queries and edits by command and by position, the menu
// bar in the non-client area, tracking by keyboard and mouse, popups,
// owner-drawn items and the system menu.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session.h"

using namespace usertest;

namespace {

class Menus : public Session {};

// A menu template in the resource byte layout: items as (flags, id, text);
// popups have no id in the bytes.
struct T {
  WORD flags;
  WORD id;
  const char* text;
};
std::vector<uint8_t> Template(const std::vector<T>& items) {
  std::vector<uint8_t> b = {0, 0, 0, 0};
  for (const T& t : items) {
    b.push_back(static_cast<uint8_t>(t.flags));
    b.push_back(static_cast<uint8_t>(t.flags >> 8));
    if (!(t.flags & MF_POPUP)) {
      b.push_back(static_cast<uint8_t>(t.id));
      b.push_back(static_cast<uint8_t>(t.id >> 8));
    }
    for (const char* p = t.text; *p; ++p) b.push_back(static_cast<uint8_t>(*p));
    b.push_back(0);
  }
  return b;
}

// &File (New, Open..., separator, Recent > (One, Two), Exit), &Edit
// (Undo\tCtrl+Z greyed, Cut), &Help (help-justified, About).
std::vector<uint8_t> SampleTemplate() {
  return Template({
      {MF_POPUP, 0, "&File"},
      {0, 101, "&New"},
      {0, 102, "&Open..."},
      {0, 0, ""},
      {MF_POPUP, 0, "&Recent"},
      {0, 114, "One"},
      {MF_END, 115, "Two"},
      {MF_END, 108, "E&xit"},
      {MF_POPUP, 0, "&Edit"},
      {MF_GRAYED, 201, "&Undo\tCtrl+Z"},
      {MF_END, 202, "Cu&t"},
      {MF_POPUP | MF_HELP | MF_END, 0, "&Help"},
      {MF_END, 301, "&About..."},
  });
}

std::string Text(HMENU m, UINT item, UINT flags) {
  char buf[64];
  GetMenuString(m, item, buf, sizeof buf, flags);
  return buf;
}

}  // namespace

TEST_F(Menus, ATemplateBuildsTheTreeAndResourcesLoadByNameAndId) {
  std::vector<uint8_t> bytes = SampleTemplate();
  HMENU m = LoadMenuIndirect(bytes.data(), static_cast<DWORD>(bytes.size()));
  ASSERT_TRUE(IsMenu(m));
  EXPECT_EQ(GetMenuItemCount(m), 3);
  EXPECT_EQ(Text(m, 0, MF_BYPOSITION), "&File");
  HMENU file = GetSubMenu(m, 0);
  ASSERT_TRUE(IsMenu(file));
  EXPECT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(GetMenuItemID(file, 0), 101);
  EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFF) << "a popup item has no command id";
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 3)), 2);
  EXPECT_EQ(GetMenuItemID(file, 4), 108) << "the popup's end does not end its parent";
  EXPECT_EQ(GetMenuState(m, 201, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION) & 0xFF, static_cast<UINT>(MF_POPUP | (MF_HELP & 0xFF)));
  EXPECT_EQ(Text(m, 201, MF_BYCOMMAND), "&Undo\tCtrl+Z");
  EXPECT_EQ(Text(m, 115, MF_BYCOMMAND), "Two") << "by command searches nested popups";
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
  EXPECT_FALSE(IsMenu(file)) << "popups go with their menu";

  HINSTANCE inst(0x2345);
  static const std::vector<uint8_t> kept = SampleTemplate();  // resources stay registered
  ResourceEntry res[] = {{RT_MENU, "MAINMENU", kept.data(), static_cast<DWORD>(kept.size())},
                         {RT_MENU, MAKEINTRESOURCE(7), kept.data(), static_cast<DWORD>(kept.size())}};
  KernelRegisterResources(inst, res, 2);
  HMENU byName = LoadMenu(inst, "mainmenu");
  HMENU byId = LoadMenu(inst, MAKEINTRESOURCE(7));
  EXPECT_EQ(GetMenuItemCount(byName), 3);
  EXPECT_EQ(GetMenuItemCount(byId), 3);
  EXPECT_FALSE(LoadMenu(inst, "NOSUCH"));
}

TEST_F(Menus, BadOrCutTemplatesAreRefused) {
  std::vector<uint8_t> good = SampleTemplate();
  // Every cut of a whole template is refused, and so is a template with no end.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(LoadMenuIndirect(good.data(), static_cast<DWORD>(n))) << "cut at " << n;
  std::vector<uint8_t> noEnd = Template({{0, 1, "A"}, {0, 2, "B"}});
  EXPECT_FALSE(LoadMenuIndirect(noEnd.data(), static_cast<DWORD>(noEnd.size())));
  std::vector<uint8_t> badVersion = Template({{MF_END, 1, "A"}});
  badVersion[0] = 1;
  EXPECT_FALSE(LoadMenuIndirect(badVersion.data(), static_cast<DWORD>(badVersion.size())));
  std::vector<uint8_t> badOffset = Template({{MF_END, 1, "A"}});
  badOffset[2] = 0x40;
  EXPECT_FALSE(LoadMenuIndirect(badOffset.data(), static_cast<DWORD>(badOffset.size())));
  // A template in a global block is read no further than the block.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 20);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(cut.size()));
  void* p = GlobalLock(g);
  memcpy(p, cut.data(), cut.size());
  EXPECT_FALSE(LoadMenuIndirect(p));
  GlobalUnlock(g);
  GlobalFree(g);
  // Popups nested past any sensible depth are refused rather than recursed.
  std::vector<T> deep;
  for (int i = 0; i < 40; ++i) deep.push_back({MF_POPUP, 0, "P"});
  deep.push_back({MF_END, 1, "X"});
  std::vector<uint8_t> deepBytes = Template(deep);
  EXPECT_FALSE(LoadMenuIndirect(deepBytes.data(), static_cast<DWORD>(deepBytes.size())));
}

TEST_F(Menus, EditsByCommandAndByPosition) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  ASSERT_TRUE(AppendMenu(bar, MF_POPUP, file.value, "&File"));
  AppendMenu(file, MF_STRING, 101, "&New");
  AppendMenu(file, MF_STRING, 108, "E&xit");
  // Insert before a command (found inside the popup) and at a position.
  EXPECT_TRUE(InsertMenu(bar, 108, MF_BYCOMMAND | MF_STRING, 113, "&Library..."));
  EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_STRING, 100, "First"));
  EXPECT_TRUE(InsertMenu(file, 0xFFFF, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr)) << "-1 appends";
  EXPECT_FALSE(InsertMenu(file, 999, MF_BYCOMMAND | MF_STRING, 1, "x"));
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(file); ++i) ids.push_back(GetMenuItemID(file, i));
  EXPECT_EQ(ids, (std::vector<UINT>{100, 101, 113, 108, 0}));

  // States: the previous state comes back, -1 for a missing item.
  EXPECT_EQ(EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(file, 3, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(file, 108, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), MF_DISABLED);
  EXPECT_EQ(CheckMenuItem(bar, 113, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(file, 2, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(bar, 555, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(CheckMenuItem(file, 9, MF_BYPOSITION | MF_CHECKED), -1);
  EXPECT_EQ(GetMenuState(bar, 555, MF_BYCOMMAND), 0xFFFF);
  // A popup item found by position reports its item count in the high byte.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), static_cast<UINT>((5 << 8) | MF_POPUP));

  // Modify replaces text, id and kind; the old popup of a replaced popup
  // item is destroyed.
  EXPECT_TRUE(ModifyMenu(bar, 113, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 114, "&1  a.kwz"));
  EXPECT_EQ(Text(file, 2, MF_BYPOSITION), "&1  a.kwz");
  EXPECT_EQ(GetMenuItemID(file, 2), 114);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 1, "x");
  EXPECT_TRUE(ModifyMenu(file, 0, MF_BYPOSITION | MF_POPUP, sub.value, "Sub"));
  EXPECT_EQ(GetSubMenu(file, 0), sub);
  EXPECT_TRUE(ModifyMenu(file, 0, MF_BYPOSITION | MF_STRING, 100, "First"));
  EXPECT_FALSE(IsMenu(sub));

  // The older ChangeMenu verbs.
  EXPECT_TRUE(ChangeMenu(file, 114, "Changed", 116, MF_CHANGE | MF_GRAYED));
  EXPECT_EQ(Text(file, 116, MF_BYCOMMAND), "Changed");
  EXPECT_EQ(GetMenuState(file, 116, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_TRUE(ChangeMenu(file, 0, "Appended", 120, MF_APPEND));
  EXPECT_EQ(GetMenuItemID(file, GetMenuItemCount(file) - 1), 120);
  EXPECT_TRUE(ChangeMenu(file, 101, "Before new", 99, MF_INSERT));
  EXPECT_EQ(GetMenuItemID(file, 1), 99);
  EXPECT_TRUE(ChangeMenu(file, 99, nullptr, 0, MF_DELETE));
  EXPECT_EQ(GetMenuItemID(file, 1), 101);

  // Delete destroys a popup, Remove keeps it.
  HMENU keep = CreatePopupMenu();
  HMENU gone = CreatePopupMenu();
  AppendMenu(bar, MF_POPUP, keep.value, "Keep");
  AppendMenu(bar, MF_POPUP, gone.value, "Gone");
  EXPECT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(keep));
  EXPECT_TRUE(DeleteMenu(bar, 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(gone));
  EXPECT_FALSE(DeleteMenu(bar, 5, MF_BYPOSITION));
  EXPECT_TRUE(DeleteMenu(bar, 120, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  DestroyMenu(keep);

  // Bitmap and owner-drawn items carry their handle or data; strings
  // copy at most size - 1 characters.
  HBITMAP bm = LoadBitmap(HINSTANCE(), MAKEINTRESOURCE(OBM_CLOSE));
  ASSERT_TRUE(bm);
  AppendMenu(file, MF_BITMAP, 130, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(bm.value)));
  AppendMenu(file, MF_OWNERDRAW, 131, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0x12345678)));
  EXPECT_EQ(GetMenuState(file, 130, MF_BYCOMMAND) & MF_BITMAP, MF_BITMAP);
  EXPECT_EQ(GetMenuState(file, 131, MF_BYCOMMAND) & MF_OWNERDRAW, MF_OWNERDRAW);
  char small[4] = "zzz";
  EXPECT_EQ(GetMenuString(file, 130, small, sizeof small, MF_BYCOMMAND), 0);
  EXPECT_EQ(GetMenuString(file, 101, small, sizeof small, MF_BYCOMMAND), 3);
  EXPECT_STREQ(small, "&Ne");
  EXPECT_FALSE(AppendMenu(file, MF_POPUP, 0x1234, "not a menu"));
  // A popup may not hold a menu it lies in: no search could end.
  EXPECT_FALSE(AppendMenu(file, MF_POPUP, file.value, "itself"));
  EXPECT_FALSE(InsertMenu(file, 0, MF_BYPOSITION | MF_POPUP, bar.value, "its parent"));
  EXPECT_FALSE(ModifyMenu(file, 0, MF_BYPOSITION | MF_POPUP, bar.value, "its parent"));
  DestroyMenu(bar);
}

TEST_F(Menus, AWindowsBarTakesItsRowsFromTheClientAndGoesWithIt) {
  std::vector<uint8_t> bytes = SampleTemplate();
  HMENU m = LoadMenuIndirect(bytes.data(), static_cast<DWORD>(bytes.size()));
  HWND w = CreateWindow(RecorderClass(), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, HWND(), m,
                        HINSTANCE(), nullptr);
  Name(w, "frame");
  Pump();
  EXPECT_EQ(GetMenu(w), m);
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  // AdjustWindowRect with a menu gives back the window for this client.
  RECT adj{0, 0, cr.right, cr.bottom};
  AdjustWindowRect(&adj, WS_OVERLAPPEDWINDOW, TRUE);
  EXPECT_EQ(adj.right - adj.left, wr.right - wr.left);
  EXPECT_EQ(adj.bottom - adj.top, wr.bottom - wr.top);
  // The bar lies under the caption and answers HTMENU.
  POINT inBar{0, 0};
  ClientToScreen(w, &inBar);
  inBar.x += 5;
  inBar.y -= GetSystemMetrics(SM_CYMENU) / 2;
  EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(inBar.x, inBar.y)), HTMENU);
  EXPECT_EQ(ScreenPixel(inBar.x, inBar.y - 6), GetSysColor(COLOR_MENU));

  // Without a bar the client grows by a row and the line.
  int before = cr.bottom;
  SetMenu(w, HMENU());
  GetClientRect(w, &cr);
  EXPECT_EQ(cr.bottom - before, GetSystemMetrics(SM_CYMENU) + 1);
  EXPECT_TRUE(IsMenu(m)) << "SetMenu does not destroy the old bar";
  // The bar's text ("File") shows where the bar is, and only then.
  auto textPixels = [&] {
    int n = 0;
    for (int y = inBar.y - 6; y <= inBar.y + 6; ++y)
      for (int x = inBar.x; x < inBar.x + 30; ++x) n += ScreenPixel(x, y) == GetSysColor(COLOR_MENUTEXT);
    return n;
  };
  Pump();
  EXPECT_EQ(textPixels(), 0);
  SetMenu(w, m);
  GetClientRect(w, &cr);
  EXPECT_EQ(cr.bottom, before);
  Pump();
  EXPECT_GT(textPixels(), 0) << "the new bar is painted";

  // A narrow window wraps the items onto a second row.
  SetWindowPos(w, HWND(), 0, 0, 90, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(w, &cr);
  RECT adj2{0, 0, cr.right, cr.bottom};
  AdjustWindowRect(&adj2, WS_OVERLAPPEDWINDOW, TRUE);
  EXPECT_GE((300 - (adj2.bottom - adj2.top)), GetSystemMetrics(SM_CYMENU)) << "a second row";

  // Items added to a bar show after DrawMenuBar; a bar that needs another
  // row takes it from the client even when the layout was looked at before.
  SetWindowPos(w, HWND(), 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(w, &cr);
  int oneRow = cr.bottom;
  for (int i = 0; i < 12; ++i) AppendMenu(m, MF_STRING, 500 + i, "&Another");
  SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(inBar.x, inBar.y));
  DrawMenuBar(w);
  GetClientRect(w, &cr);
  EXPECT_LE(cr.bottom, oneRow - GetSystemMetrics(SM_CYMENU));

  // Destroying the window destroys its bar and system menu.
  HMENU sys = GetSystemMenu(w, FALSE);
  EXPECT_TRUE(IsMenu(sys));
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(m));
  EXPECT_FALSE(IsMenu(sys));
}

TEST_F(Menus, TheClassMenuIsLoadedForTopLevelWindows) {
  static const std::vector<uint8_t> kept = SampleTemplate();  // resources stay registered
  HINSTANCE inst(0x2346);
  ResourceEntry res[] = {{RT_MENU, "CLASSMENU", kept.data(), static_cast<DWORD>(kept.size())}};
  KernelRegisterResources(inst, res, 1);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = inst;
  wc.lpszMenuName = "ClassMenu";
  wc.lpszClassName = "WithMenu";
  ASSERT_TRUE(RegisterClass(&wc));
  HWND w = CreateWindow("WithMenu", "x", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, HWND(), HMENU(), inst, nullptr);
  EXPECT_EQ(GetMenuItemCount(GetMenu(w)), 3);
  HWND child = CreateWindow("WithMenu", "c", WS_CHILD, 0, 0, 30, 20, w, HMENU(5), inst, nullptr);
  EXPECT_FALSE(GetMenu(child));
  EXPECT_EQ(GetDlgCtrlID(child), 5);
  DestroyWindow(w);
  UnregisterClass("WithMenu", inst);
}

TEST_F(Menus, TheSystemMenuHasTheStandardCommands) {
  HWND w = MakeWindow("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_TRUE(IsMenu(sys));
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys) << "one copy per window";
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(sys); ++i) ids.push_back(GetMenuItemID(sys, i));
  EXPECT_EQ(ids, (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE, 0,
                                    SC_TASKLIST}));
  EXPECT_EQ(Text(sys, SC_CLOSE, MF_BYCOMMAND), "&Close\tAlt+F4");
  AppendMenu(sys, MF_STRING, 98, "Control Panel...");
  EXPECT_FALSE(GetSystemMenu(w, TRUE));
  EXPECT_FALSE(IsMenu(sys));
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(w, FALSE)), 9) << "reverted to the standard menu";
  // A child's (an MDI document's) ends with Close Ctrl+F4 and Next.
  HWND child = MakeWindow("child", WS_CHILD | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 80, w);
  HMENU childSys = GetSystemMenu(child, FALSE);
  EXPECT_EQ(Text(childSys, SC_CLOSE, MF_BYCOMMAND), "&Close\tCtrl+F4");
  EXPECT_EQ(GetMenuItemID(childSys, 8), SC_NEXTWINDOW);
  EXPECT_EQ(Text(childSys, 8, MF_BYPOSITION), "Nex&t\tCtrl+F6");
  HWND plain = MakeWindow("plain", WS_POPUP, 0, 0, 10, 10);
  EXPECT_FALSE(GetSystemMenu(plain, FALSE)) << "no WS_SYSMENU, no system menu";
}

// ---- Tracking ----------------------------------------------------------------------------
namespace {

// The owner's side of a menu loop, as readable events: "enter", "init bar",
// "popup file 0", "select 101", "select file", "select closed", "idle",
// "command 101", "syscommand F060", "menuchar q", "exit".
std::vector<std::string> g_events;
std::map<uint16_t, std::string> g_labels;  // menu handle -> name in the events
std::vector<DRAWITEMSTRUCT> g_draws;
std::vector<MEASUREITEMSTRUCT> g_measures;
std::vector<UINT> g_selectFlags;
LRESULT g_menuCharAnswer = 0;
int g_idleSeen = 0;
HWND g_idleWnd;
bool g_postEnterOnIdle = false;
bool g_destroyOnPopup = false;

std::string Label(WPARAM handle) {
  auto it = g_labels.find(static_cast<uint16_t>(handle));
  return it == g_labels.end() ? std::to_string(handle) : it->second;
}

std::string Hex(WPARAM v) {
  char b[8];
  snprintf(b, sizeof b, "%04X", static_cast<unsigned>(v));
  return b;
}

LRESULT OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ENTERMENULOOP: g_events.push_back("enter"); break;
    case WM_EXITMENULOOP: g_events.push_back("exit"); break;
    case WM_INITMENU: g_events.push_back("init " + Label(wp)); break;
    case WM_INITMENUPOPUP:
      g_events.push_back("popup " + Label(wp) + " " + std::to_string(LOWORD(lp)) + (HIWORD(lp) ? " sys" : ""));
      if (g_destroyOnPopup) DestroyWindow(h);
      break;
    case WM_MENUSELECT:
      if (LOWORD(lp) == 0xFFFF && HIWORD(lp) == 0) {
        g_events.push_back("select closed");
      } else {
        g_selectFlags.push_back(LOWORD(lp));
        g_events.push_back("select " + ((LOWORD(lp) & MF_POPUP) ? Label(wp) : std::to_string(wp)) + " in " +
                           Label(HIWORD(lp)));
      }
      break;
    case WM_ENTERIDLE:
      if (wp == MSGF_MENU) {
        ++g_idleSeen;
        g_idleWnd = HWND(static_cast<uint16_t>(lp));
        if (g_postEnterOnIdle) PostMessage(h, WM_KEYDOWN, VK_RETURN, 0);
        g_postEnterOnIdle = false;
      }
      break;
    case WM_COMMAND: g_events.push_back("command " + std::to_string(wp) + (lp ? " accel" : "")); break;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) != SC_KEYMENU && (wp & 0xFFF0) != SC_MOUSEMENU) {
        g_events.push_back("syscommand " + Hex(wp));
        if ((wp & 0xFFF0) == SC_CLOSE) return 0;  // the window stays for the test
      }
      break;
    case WM_MENUCHAR:
      g_events.push_back(std::string("menuchar ") + static_cast<char>(wp));
      return g_menuCharAnswer;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      g_measures.push_back(*mis);
      mis->itemWidth = 60;
      mis->itemHeight = 22;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      g_draws.push_back(*dis);
      FillRect(dis->hDC, &dis->rcItem, HBRUSH(GetStockObject((dis->itemState & ODS_SELECTED) ? BLACK_BRUSH : GRAY_BRUSH)));
      return TRUE;
    }
  }
  return DefWindowProc(h, msg, wp, lp);
}

// Steps run one by one whenever a modal loop waits for input.
std::vector<std::function<void()>> g_steps;
size_t g_step = 0;
void RunStep() {
  if (g_step < g_steps.size()) g_steps[g_step++]();
}

HWND PopupWindow() { return FindWindow("#32768", nullptr); }

// The middle of a popup's item `i` when all its items are of one height.
POINT PopupItemPoint(int i) {
  RECT r;
  GetWindowRect(PopupWindow(), &r);
  return POINT{r.left + 20, r.top + 1 + i * GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYMENU) / 2};
}

class Tracking : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    g_events.clear();
    g_labels.clear();
    g_draws.clear();
    g_measures.clear();
    g_selectFlags.clear();
    g_menuCharAnswer = 0;
    g_idleSeen = 0;
    g_postEnterOnIdle = false;
    g_destroyOnPopup = false;
    g_steps.clear();
    g_step = 0;
    UserTestSetIdleHook(RunStep);
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "MenuOwner";
    RegisterClass(&wc);
    std::vector<uint8_t> bytes = SampleTemplate();
    bar = LoadMenuIndirect(bytes.data(), static_cast<DWORD>(bytes.size()));
    file = GetSubMenu(bar, 0);
    edit = GetSubMenu(bar, 1);
    help = GetSubMenu(bar, 2);
    recent = GetSubMenu(file, 3);
    g_labels = {{bar.value, "bar"}, {file.value, "file"}, {edit.value, "edit"}, {help.value, "help"},
                {recent.value, "recent"}};
    frame = CreateWindow("MenuOwner", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, HWND(), bar,
                         HINSTANCE(), nullptr);
    sys = GetSystemMenu(frame, FALSE);
    g_labels[sys.value] = "sys";
    SetActiveWindow(frame);
    SetFocus(frame);
    Pump();
    g_events.clear();
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    DestroyWindow(frame);
    UnregisterClass("MenuOwner", HINSTANCE());
    Session::TearDown();
  }
  // A point on the bar over the item starting `dx` pixels into the bar.
  POINT BarPoint(int dx) {
    POINT p{0, 0};
    ClientToScreen(frame, &p);
    return POINT{p.x + dx, p.y - GetSystemMetrics(SM_CYMENU) / 2 - 1};
  }
  void AltKey(int vk) {
    UserTestKey(VK_MENU, TRUE);
    Key(vk);
    UserTestKey(VK_MENU, FALSE);
  }
  HMENU bar, file, edit, help, recent, sys;
  HWND frame;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(Tracking, AltThenArrowsAndEnterPickWithTheMessagesInOrder) {
  Key(VK_MENU);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select file in bar", "popup file 0", "select 101 in file",
                              "select 102 in file", "select closed", "exit", "command 102"}));
  EXPECT_FALSE(PopupWindow()) << "the popup is gone";

  // Right moves along the bar with the popup open; Left comes back; Esc
  // backs out one level at a time; nothing is picked.
  g_events.clear();
  Key(VK_F10);
  Key(VK_RETURN);
  Key(VK_RIGHT);
  Key(VK_LEFT);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select file in bar", "popup file 0", "select 101 in file",
                              "select edit in bar", "popup edit 1", "select 201 in edit", "select file in bar",
                              "popup file 0", "select 101 in file", "select file in bar", "select closed", "exit"}));

  // Left from the first bar item reaches the system-menu box and its popup.
  g_events.clear();
  Key(VK_MENU);
  Key(VK_DOWN);
  Key(VK_LEFT);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  Pump();
  ASSERT_GE(g_events.size(), 8u);
  EXPECT_EQ(g_events[5], "select sys in sys");
  EXPECT_EQ(g_events[6], "popup sys 0 sys");
  EXPECT_EQ(g_events.back(), "exit");
}

TEST_F(Tracking, NestedPopupsOpenWithRightAndCloseWithLeft) {
  Key(VK_MENU);
  Key(VK_DOWN);
  for (int i = 0; i < 2; ++i) Key(VK_DOWN);  // New -> Open -> Recent (the separator is skipped)
  Key(VK_RIGHT);
  Key(VK_DOWN);
  Key(VK_LEFT);
  Key(VK_RIGHT);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select file in bar", "popup file 0", "select 101 in file",
                              "select 102 in file", "select recent in file", "popup recent 3", "select 114 in recent",
                              "select 115 in recent", "popup recent 3", "select 114 in recent", "select closed",
                              "exit", "command 114"}));
  EXPECT_EQ(g_selectFlags[3] & (MF_POPUP | MF_HILITE), MF_POPUP | MF_HILITE) << "the Recent item";
}

TEST_F(Tracking, MnemonicsAndMenuChar) {
  // Alt+E opens Edit at its first item; "t" picks Cu&t.
  AltKey('E');
  Key('T');
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select edit in bar", "popup edit 1", "select 201 in edit",
                              "select 202 in edit", "select closed", "exit", "command 202"}));
  // A letter no item has goes to the owner: 0 beeps and stays, MNC_CLOSE
  // ends, MNC_EXECUTE picks the item at the position answered.
  struct Case {
    LRESULT answer;
    Events tail;
  } cases[] = {
      {0, {"menuchar q", "select file in bar", "select closed", "exit"}},
      {MAKELRESULT(0, MNC_CLOSE), {"menuchar q", "select closed", "exit"}},
      {MAKELRESULT(1, MNC_EXECUTE), {"menuchar q", "select 102 in file", "select closed", "exit", "command 102"}},
  };
  for (const Case& c : cases) {
    g_events.clear();
    g_menuCharAnswer = c.answer;
    size_t beeps = MessageBeepJournal().size();
    AltKey('F');
    Key('Q');
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    Pump();
    Events tail(g_events.begin() + std::min<size_t>(5, g_events.size()), g_events.end());
    EXPECT_EQ(tail, c.tail) << "answer " << c.answer;
    EXPECT_EQ(MessageBeepJournal().size() > beeps, c.answer == 0);
  }
  // Alt with a letter no bar item has: the owner hears WM_MENUCHAR, no popup opens.
  g_events.clear();
  g_menuCharAnswer = 0;
  AltKey('Z');
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "menuchar z", "select closed", "exit"}));
}

TEST_F(Tracking, GreyedItemsAreShownButNeverPicked) {
  // Enter on the greyed Undo does nothing; the loop goes on to Esc.
  AltKey('E');
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  Pump();
  for (const std::string& e : g_events) EXPECT_EQ(e.find("command"), std::string::npos) << e;
  // A greyed bar item opens nothing and picks nothing.
  EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED);
  g_events.clear();
  AltKey('E');
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  Pump();
  for (const std::string& e : g_events) EXPECT_EQ(e.find("popup edit"), std::string::npos) << e;
  // By mouse: a release on a greyed item closes the menu without a command.
  EnableMenuItem(bar, 1, MF_BYPOSITION | MF_ENABLED);
  g_events.clear();
  // Edit sits after File on the bar: the drag moves right a step per wait
  // until Edit's popup is open, then lets go on its first item.
  for (int dx = 30; dx < 150; dx += 4)
    g_steps.push_back([&, dx] { UserTestMouseMove(BarPoint(dx).x, BarPoint(dx).y); });
  g_steps.push_back([&] {
    POINT p = PopupItemPoint(0);
    UserTestMouseMove(p.x, p.y);
  });
  g_steps.push_back([&] { UserTestMouseButton(VK_LBUTTON, FALSE); });
  POINT start = BarPoint(10);
  UserTestMouseMove(start.x, start.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  Pump();
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "popup edit 1"), g_events.end());
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "select 201 in edit"), g_events.end());
  EXPECT_EQ(g_events.back(), "exit");
}

TEST_F(Tracking, PressOnTheBarDragAndReleasePicks) {
  g_steps = {[&] {
               EXPECT_TRUE(IsWindowVisible(PopupWindow()));
               EXPECT_EQ(GetCapture(), frame);
               POINT p = PopupItemPoint(1);
               UserTestMouseMove(p.x, p.y);
             },
             [&] {
               EXPECT_EQ(g_idleWnd, PopupWindow()) << "WM_ENTERIDLE names the popup";
               // KWZ_MENU_SHOT=<file.bmp> writes the open menu to a file for looking at.
               if (const char* shot = getenv("KWZ_MENU_SHOT")) UserTestScreenshot(shot);
               // The bar item shows selected, the picked item highlighted.
               POINT b = BarPoint(3);
               EXPECT_EQ(ScreenPixel(b.x, b.y), GetSysColor(COLOR_HIGHLIGHT));
               POINT p = PopupItemPoint(1);
               EXPECT_EQ(ScreenPixel(p.x - 15, p.y), GetSysColor(COLOR_HIGHLIGHT));
               POINT q = PopupItemPoint(0);
               EXPECT_EQ(ScreenPixel(q.x - 15, q.y), GetSysColor(COLOR_MENU));
               UserTestMouseButton(VK_LBUTTON, FALSE);
             }};
  POINT start = BarPoint(10);
  UserTestMouseMove(start.x, start.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select file in bar", "popup file 0", "select 102 in file",
                              "select closed", "exit", "command 102"}));
  EXPECT_GT(g_idleSeen, 0);
  EXPECT_EQ(g_selectFlags[0] & (MF_POPUP | MF_MOUSESELECT), MF_POPUP | MF_MOUSESELECT);
  EXPECT_FALSE(GetCapture());

  // A click opens the popup and leaves it open; a click outside closes it.
  g_events.clear();
  g_steps = {[&] {
    EXPECT_TRUE(IsWindowVisible(PopupWindow()));
    UserTestMouseMove(300, 600);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    UserTestMouseButton(VK_LBUTTON, FALSE);
  }};
  g_step = 0;
  KernelTestAdvanceClock(2000);  // not a double click
  Click(start.x, start.y);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select file in bar", "popup file 0", "select closed", "exit"}));

  // A drag from the bar released outside every menu picks nothing.
  g_events.clear();
  g_steps = {[&] { UserTestMouseMove(300, 600); }, [&] { UserTestMouseButton(VK_LBUTTON, FALSE); }};
  g_step = 0;
  KernelTestAdvanceClock(2000);
  UserTestMouseMove(start.x, start.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select file in bar", "popup file 0", "select closed", "exit"}));
}

TEST_F(Tracking, TheSystemMenuSendsSysCommands) {
  // Alt+Space opens it at Restore; Up twice reaches Close over the separator.
  AltKey(VK_SPACE);
  Key(VK_UP);
  Key(VK_UP);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select sys in sys", "popup sys 0 sys",
                              "select " + std::to_string(SC_RESTORE) + " in sys",
                              "select " + std::to_string(SC_TASKLIST) + " in sys",
                              "select " + std::to_string(SC_CLOSE) + " in sys", "select closed", "exit",
                              "syscommand F060"}));
  EXPECT_NE(g_selectFlags.back() & MF_SYSMENU, 0);
  // A click on the system-menu box opens it too; a window without a bar
  // starts from its box.
  g_events.clear();
  SetMenu(frame, HMENU());
  g_steps = {[&] { Key(VK_ESCAPE); }};
  RECT wr;
  GetWindowRect(frame, &wr);
  int b = GetSystemMetrics(SM_CXFRAME);
  UserTestMouseMove(wr.left + b + 5, wr.top + b + 5);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  Pump();
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init sys", "select sys in sys", "popup sys 0 sys", "select sys in sys",
                              "select closed", "exit"}));
  // A double click on the box closes the window.
  g_events.clear();
  KernelTestAdvanceClock(2000);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  ASSERT_FALSE(g_events.empty());
  EXPECT_EQ(g_events.back(), "syscommand F060");
  SetMenu(frame, bar);
}

TEST_F(Tracking, TheMessageFilterHearsTheLoopAndMaySwallowIt) {
  static std::vector<UINT> heard;
  static HHOOK hook;
  heard.clear();
  hook = SetWindowsHookEx(
      WH_MSGFILTER,
      [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
        auto* m = reinterpret_cast<MSG*>(lp);
        if (code == MSGF_MENU) {
          heard.push_back(m->message);
          // Swallow the first Down key.
          if (m->message == WM_KEYDOWN && m->wParam == VK_DOWN &&
              std::count(heard.begin(), heard.end(), static_cast<UINT>(WM_KEYDOWN)) == 1)
            return TRUE;
        }
        return CallNextHookEx(hook, code, wp, lp);
      },
      HINSTANCE(), GetCurrentTask());
  Key(VK_MENU);
  Key(VK_DOWN);  // swallowed
  Key(VK_DOWN);  // opens File
  Key(VK_RETURN);
  Pump();
  UnhookWindowsHookEx(hook);
  EXPECT_NE(std::find(heard.begin(), heard.end(), static_cast<UINT>(WM_MENUSELECT)), heard.end());
  EXPECT_EQ(g_events.back(), "command 101");
}

TEST_F(Tracking, TrackPopupMenuAlignsAndPicks) {
  struct Case {
    UINT flags;
    int expectLeft;  // relative to x = 300
  } cases[] = {{TPM_LEFTALIGN, 0}, {TPM_CENTERALIGN, -1}, {TPM_RIGHTALIGN, -2}};
  for (const Case& c : cases) {
    RECT seen{};
    g_steps = {[&] {
      GetWindowRect(PopupWindow(), &seen);
      Key(VK_ESCAPE);
    }};
    g_step = 0;
    EXPECT_TRUE(TrackPopupMenu(edit, c.flags, 300, 200, 0, frame, nullptr));
    int w = seen.right - seen.left;
    int expect = c.expectLeft == 0 ? 300 : c.expectLeft == -1 ? 300 - w / 2 : 300 - w;
    EXPECT_EQ(seen.left, expect) << c.flags;
    EXPECT_EQ(seen.top, 200);
  }
  // Keys pick; the command is posted after the loop.
  g_events.clear();
  g_steps.clear();
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_TRUE(TrackPopupMenu(edit, TPM_LEFTALIGN, 300, 200, 0, frame, nullptr));
  EXPECT_EQ(g_events, (Events{"enter", "init edit", "popup edit 0", "select 201 in edit", "select 202 in edit",
                              "select closed", "exit"}));
  Pump();
  EXPECT_EQ(g_events.back(), "command 202");
  // A press outside cancels, except inside the rectangle given.
  RECT keep{0, 0, 50, 50};
  g_events.clear();
  g_steps = {[&] { Click(10, 10); }, [&] { Click(600, 600); }};
  g_step = 0;
  TrackPopupMenu(edit, 0, 300, 200, 0, frame, &keep);
  Pump();  // the release of the press that ended it
  EXPECT_EQ(g_step, 2u) << "the press in the rectangle left the popup open";
  EXPECT_EQ(g_events.back(), "exit");
  // With TPM_RIGHTBUTTON the right button picks too.
  g_events.clear();
  g_steps = {[&] {
    POINT p = PopupItemPoint(1);
    UserTestMouseMove(p.x, p.y);
    UserTestMouseButton(VK_RBUTTON, TRUE);
    UserTestMouseButton(VK_RBUTTON, FALSE);
  }};
  g_step = 0;
  TrackPopupMenu(edit, TPM_RIGHTBUTTON, 300, 200, 0, frame, nullptr);
  Pump();
  EXPECT_EQ(g_events.back(), "command 202") << ::testing::PrintToString(g_events);
}

TEST_F(Tracking, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  HMENU pop = CreatePopupMenu();
  g_labels[pop.value] = "pop";
  AppendMenu(pop, MF_OWNERDRAW, 420, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0xABCD0001)));
  AppendMenu(pop, MF_OWNERDRAW | MF_CHECKED, 421, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0xABCD0002)));
  RECT seen{};
  g_steps = {[&] {
               GetWindowRect(PopupWindow(), &seen);
               Key(VK_DOWN);
             },
             [&] { Key(VK_ESCAPE); }};
  TrackPopupMenu(pop, 0, 100, 100, 0, frame, nullptr);
  ASSERT_EQ(g_measures.size(), 2u);
  EXPECT_EQ(g_measures[1].CtlType, ODT_MENU);
  EXPECT_EQ(g_measures[1].itemID, 421);
  EXPECT_EQ(g_measures[1].itemData, 0xABCD0002u);
  EXPECT_EQ(seen.right - seen.left, 60 + 2);
  EXPECT_EQ(seen.bottom - seen.top, 2 * 22 + 2);
  ASSERT_GE(g_draws.size(), 3u);
  const DRAWITEMSTRUCT& whole = g_draws[1];
  EXPECT_EQ(whole.CtlType, ODT_MENU);
  EXPECT_EQ(whole.itemID, 421);
  EXPECT_EQ(whole.itemData, 0xABCD0002u);
  EXPECT_EQ(whole.hwndItem.value, pop.value) << "hwndItem carries the menu";
  EXPECT_EQ(whole.itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(whole.itemState, ODS_CHECKED);
  EXPECT_EQ(whole.rcItem.top, 22);
  EXPECT_EQ(whole.rcItem.bottom - whole.rcItem.top, 22);
  const DRAWITEMSTRUCT& sel = g_draws.back();
  EXPECT_EQ(sel.itemID, 420);
  EXPECT_EQ(sel.itemAction, ODA_SELECT);
  EXPECT_EQ(sel.itemState, ODS_SELECTED);
  DestroyMenu(pop);
}

TEST_F(Tracking, BarDrawingShowsGreyedItemsAndHelpAtTheRight) {
  // Edit greyed on the bar: some pixel of its text is in COLOR_GRAYTEXT.
  EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED);
  DrawMenuBar(frame);
  POINT p0 = BarPoint(0);
  RECT cr;
  GetClientRect(frame, &cr);
  int gray = 0, text = 0, rightmostText = 0;
  for (int x = p0.x; x < p0.x + cr.right; ++x)
    for (int y = p0.y - 6; y <= p0.y + 6; ++y) {
      COLORREF c = ScreenPixel(x, y);
      if (c == GetSysColor(COLOR_GRAYTEXT)) ++gray;
      if (c == GetSysColor(COLOR_MENUTEXT)) {
        ++text;
        rightmostText = x - p0.x;
      }
    }
  EXPECT_GT(gray, 0);
  EXPECT_GT(text, 0);
  // "&Help" is right-justified: its text ends near the bar's right end.
  EXPECT_GT(rightmostText, cr.right - 20);
}

TEST_F(Tracking, PopupsLayOutColumnsAcceleratorsAndCheckMarks) {
  HMENU pop = CreatePopupMenu();
  AppendMenu(pop, MF_STRING | MF_CHECKED, 1, "&Plain check");
  AppendMenu(pop, MF_STRING | MF_CHECKED, 2, "&Bitmap check\tF3");
  AppendMenu(pop, MF_STRING, 3, "&Unchecked\bF4");
  AppendMenu(pop, MF_STRING | MF_MENUBARBREAK, 4, "Second column");
  // A red 14 x 14 check-mark bitmap for item 2.
  HDC screen = GetDC(HWND());
  HBITMAP red = CreateCompatibleBitmap(screen, 14, 14);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, red);
  RECT all{0, 0, 14, 14};
  HBRUSH redBrush = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(mem, &all, redBrush);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(HWND(), screen);
  EXPECT_TRUE(SetMenuItemBitmaps(pop, 2, MF_BYCOMMAND, HBITMAP(), red));
  EXPECT_EQ(GetMenuCheckMarkDimensions(), static_cast<DWORD>(MAKELONG(14, 14)));

  int row = GetSystemMetrics(SM_CYMENU);
  auto count = [](int l, int t, int r, int b, COLORREF c) {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) n += ScreenPixel(x, y) == c;
    return n;
  };
  RECT pr{};
  int plainTick = 0, redInRow2 = 0, redInRow3 = 0, accelRight = 0, secondColumn = 0;
  g_steps = {[&] {
    GetWindowRect(PopupWindow(), &pr);
    int l = pr.left + 1, t = pr.top + 1, w = pr.right - pr.left - 2;
    plainTick = count(l, t, l + 16, t + row, GetSysColor(COLOR_MENUTEXT));
    redInRow2 = count(l, t + row, l + 16, t + 2 * row, RGB(255, 0, 0));
    redInRow3 = count(l, t + 2 * row, l + 16, t + 3 * row, RGB(255, 0, 0));
    // Accelerator texts end near the column's right side, after the labels.
    for (int x = l + w / 2 - 1; x > l; --x)
      if (count(x, t + row, x + 1, t + 3 * row, GetSysColor(COLOR_MENUTEXT))) {
        accelRight = x - l;
        break;
      }
    secondColumn = count(l + w / 2 + 10, t, l + w, t + row, GetSysColor(COLOR_MENUTEXT));
    Key(VK_ESCAPE);
  }};
  TrackPopupMenu(pop, 0, 100, 100, 0, frame, nullptr);
  EXPECT_EQ(pr.bottom - pr.top, 3 * row + 2) << "the break starts a second column";
  EXPECT_GT(plainTick, 0) << "the standard check mark";
  EXPECT_EQ(redInRow2, 14 * 14) << "the checked bitmap replaces it";
  EXPECT_EQ(redInRow3, 0);
  EXPECT_GT(secondColumn, 0);
  EXPECT_GT(accelRight, (pr.right - pr.left) / 2 - 40);
  DestroyMenu(pop);
  DeleteObject(red);
  DeleteObject(redBrush);
}

TEST_F(Tracking, HiliteMenuItemShowsABarItemSelected) {
  POINT p = BarPoint(3);
  EXPECT_EQ(ScreenPixel(p.x, p.y), GetSysColor(COLOR_MENU));
  EXPECT_TRUE(HiliteMenuItem(frame, bar, 0, MF_BYPOSITION | MF_HILITE));
  EXPECT_EQ(ScreenPixel(p.x, p.y), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_HILITE, MF_HILITE);
  HiliteMenuItem(frame, bar, 0, MF_BYPOSITION | MF_UNHILITE);
  EXPECT_EQ(ScreenPixel(p.x, p.y), GetSysColor(COLOR_MENU));
}

TEST_F(Tracking, TheSystemMenuShowsWhatTheWindowCanDo) {
  struct Case {
    int show;
    std::vector<UINT> greyed, enabled;
  } cases[] = {
      {SW_RESTORE, {SC_RESTORE}, {SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}},
      {SW_SHOWMAXIMIZED, {SC_MOVE, SC_SIZE, SC_MAXIMIZE}, {SC_RESTORE, SC_MINIMIZE, SC_CLOSE}},
      {SW_MINIMIZE, {SC_SIZE, SC_MINIMIZE}, {SC_RESTORE, SC_MOVE, SC_MAXIMIZE, SC_CLOSE}},
  };
  for (const Case& c : cases) {
    ShowWindow(frame, c.show);
    Pump();
    SetFocus(HWND());
    SetActiveWindow(frame);
    AltKey(VK_SPACE);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    Pump();
    for (UINT id : c.greyed) EXPECT_EQ(GetMenuState(sys, id, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << c.show << " " << id;
    for (UINT id : c.enabled) EXPECT_EQ(GetMenuState(sys, id, MF_BYCOMMAND) & MF_GRAYED, 0) << c.show << " " << id;
  }
  ShowWindow(frame, SW_RESTORE);
}

TEST_F(Tracking, AnotherWindowsSystemMenuAndBitmapItemsInTheBar) {
  // What a maximised MDI child puts in its frame's bar.
  HWND child = CreateWindow("MenuOwner", "child", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 80,
                            frame, HMENU(1), HINSTANCE(), nullptr);
  HMENU childSys = GetSystemMenu(child, FALSE);
  g_labels[childSys.value] = "childsys";
  HBITMAP box = LoadBitmap(HINSTANCE(), MAKEINTRESOURCE(OBM_CLOSE));
  HBITMAP restore = LoadBitmap(HINSTANCE(), MAKEINTRESOURCE(OBM_RESTORE));
  ASSERT_TRUE(box && restore);
  ASSERT_TRUE(InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, childSys.value,
                         reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(box.value))));
  ASSERT_TRUE(AppendMenu(bar, MF_BITMAP | MF_HELP, SC_RESTORE,
                         reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(restore.value))));
  DrawMenuBar(frame);
  // Alt+- opens the child's system menu; its commands come to the frame as
  // WM_COMMAND with the SC_ id.
  AltKey(VK_SUBTRACT);
  Key(VK_DOWN);  // Restore (greyed: the child is not maximised) -> Move
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select childsys in bar", "popup childsys 0 sys",
                              "select " + std::to_string(SC_RESTORE) + " in childsys",
                              "select " + std::to_string(SC_MOVE) + " in childsys", "select closed", "exit",
                              "command " + std::to_string(SC_MOVE)}));
  EXPECT_NE(g_selectFlags[0] & MF_SYSMENU, 0) << "a system menu on the bar is marked";
  // The restore box at the right end of the bar is a plain command.
  g_events.clear();
  RECT cr;
  GetClientRect(frame, &cr);
  POINT p = BarPoint(cr.right - 6);
  EXPECT_EQ(ScreenPixel(p.x, p.y), GetSysColor(COLOR_BTNFACE)) << "the box picture is drawn there";
  KernelTestAdvanceClock(2000);
  Click(p.x, p.y);
  Pump();
  EXPECT_EQ(g_events, (Events{"enter", "init bar", "select " + std::to_string(SC_RESTORE) + " in bar", "select closed",
                              "exit", "command " + std::to_string(SC_RESTORE)}));
  DestroyWindow(child);
  EXPECT_FALSE(IsMenu(childSys));
}

TEST_F(Tracking, AKeyPostedWhileTheMenuIsIdleIsHandledByTheLoop) {
  // The owner answers WM_ENTERIDLE by posting Enter to itself (as a help
  // key handler does): the highlighted item is picked.
  g_postEnterOnIdle = true;
  Key(VK_MENU);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Pump();
  EXPECT_FALSE(g_postEnterOnIdle);
  EXPECT_EQ(g_events.back(), "command 102");
}

TEST_F(Tracking, TabTextsStartAColumnAndBackspaceTextsAreFlushRight) {
  HMENU pop = CreatePopupMenu();
  AppendMenu(pop, MF_STRING, 1, "&Plain\tCtrl+F9");
  AppendMenu(pop, MF_STRING, 2, "&Longer label\tF3");
  AppendMenu(pop, MF_STRING, 3, "&Snap on\bF4");
  int row = GetSystemMetrics(SM_CYMENU);
  // Per row: the leftmost and rightmost x of the last group of text pixels
  // (the accelerator text), relative to the popup.
  std::vector<std::pair<int, int>> accel;
  g_steps = {[&] {
    RECT pr;
    GetWindowRect(PopupWindow(), &pr);
    for (int r = 0; r < 3; ++r) {
      std::vector<int> xs;
      for (int x = pr.left + 1; x < pr.right - 1; ++x)
        for (int y = pr.top + 1 + r * row; y < pr.top + 1 + (r + 1) * row; ++y)
          if (ScreenPixel(x, y) == GetSysColor(COLOR_MENUTEXT)) {
            xs.push_back(x - pr.left);
            break;
          }
      int right = xs.empty() ? -1 : xs.back(), left = right;
      for (size_t i = xs.size(); i-- > 1;) {
        if (xs[i] - xs[i - 1] >= 8) break;
        left = xs[i - 1];
      }
      accel.emplace_back(left, right);
    }
    Key(VK_ESCAPE);
  }};
  TrackPopupMenu(pop, 0, 100, 100, 0, frame, nullptr);
  ASSERT_EQ(accel.size(), 3u);
  EXPECT_NEAR(accel[0].first, accel[1].first, 1) << "tab texts start together (within a glyph's bearing)";
  EXPECT_LT(accel[1].second + 10, accel[0].second) << "a short tab text ends early";
  EXPECT_NEAR(accel[2].second, accel[0].second, 2) << "a backspace text ends at the column's right";
  DestroyMenu(pop);
}

TEST_F(Tracking, AnOwnerDestroyedWhileItsMenuOpensEndsTheLoop) {
  g_destroyOnPopup = true;
  Key(VK_MENU);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_RETURN);
  Pump();
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_FALSE(PopupWindow());
  EXPECT_FALSE(GetCapture());
  EXPECT_FALSE(IsMenu(bar)) << "the bar went with its window";
  for (const std::string& e : g_events) EXPECT_EQ(e.find("command"), std::string::npos) << e;
}

namespace usertest {
namespace {

// Every pixel of a bitmap, read through a memory DC.
std::vector<COLORREF> Pixels(HBITMAP bm) {
  BITMAP info{};
  GetObject(bm, sizeof info, &info);
  HDC dc = CreateCompatibleDC(HDC());
  HGDIOBJ old = SelectObject(dc, bm);
  std::vector<COLORREF> out;
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x) out.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

// A system picture belongs to whoever loaded it: deleting one copy, and a
// new bitmap taking its handle, leave the next copy the same picture.
TEST_F(Menus, SystemBitmapsAreTheCallersOwnCopies) {
  HBITMAP first = LoadBitmap(HINSTANCE(), MAKEINTRESOURCE(OBM_RESTORE));
  ASSERT_TRUE(first);
  std::vector<COLORREF> picture = Pixels(first);
  ASSERT_FALSE(picture.empty());
  EXPECT_TRUE(DeleteObject(first));
  // New bitmaps until one is given the freed handle.
  HDC screen = GetDC(HWND());
  std::vector<HBITMAP> others;
  HBITMAP other;
  do {
    other = CreateCompatibleBitmap(screen, 3, 3);
    others.push_back(other);
  } while (other && other != first);
  ReleaseDC(HWND(), screen);
  ASSERT_EQ(other, first);
  others.pop_back();
  for (HBITMAP bm : others) DeleteObject(bm);
  HBITMAP second = LoadBitmap(HINSTANCE(), MAKEINTRESOURCE(OBM_RESTORE));
  ASSERT_TRUE(second);
  EXPECT_NE(second, other);
  EXPECT_EQ(Pixels(second), picture);
  DeleteObject(second);
  DeleteObject(other);
}

}  // namespace
}  // namespace usertest
