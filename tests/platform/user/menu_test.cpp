// Menus: resources, queries and edits by command and by position, the menu
// bar in the non-client area, tracking by keyboard and mouse, popups,
// owner-drawn items and the system menu.
#include <cstring>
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
  SetMenu(w, m);
  GetClientRect(w, &cr);
  EXPECT_EQ(cr.bottom, before);

  // A narrow window wraps the items onto a second row.
  SetWindowPos(w, HWND(), 0, 0, 90, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(w, &cr);
  RECT adj2{0, 0, cr.right, cr.bottom};
  AdjustWindowRect(&adj2, WS_OVERLAPPEDWINDOW, TRUE);
  EXPECT_GE((300 - (adj2.bottom - adj2.top)), GetSystemMetrics(SM_CYMENU)) << "a second row";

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
  HWND plain = MakeWindow("plain", WS_POPUP, 0, 0, 10, 10);
  EXPECT_FALSE(GetSystemMenu(plain, FALSE)) << "no WS_SYSMENU, no system menu";
}
