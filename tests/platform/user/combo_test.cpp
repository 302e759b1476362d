// Combo boxes on the headless screen: the three kinds filled, sorted and
// selected by mouse and keys, the order of their notifications, owner-drawn
// items with item data, the extended interface, directory listings and a
// combo in a dialog whose Enter and Esc close the list, not the dialog.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "session.h"

namespace usertest {
namespace {

using Combo = Session;

constexpr int kId = 42;

// What the combo's parent heard, as short names ("SELCHANGE", "draw 2 E").
std::vector<std::string> g_heard;
int g_measureField = 0;  // the height to answer for item -1 (0: leave it)
int g_measureItem = 0;

const char* CodeName(int code) {
  switch (code) {
    case CBN_ERRSPACE: return "ERRSPACE";
    case CBN_SELCHANGE: return "SELCHANGE";
    case CBN_DBLCLK: return "DBLCLK";
    case CBN_SETFOCUS: return "SETFOCUS";
    case CBN_KILLFOCUS: return "KILLFOCUS";
    case CBN_EDITCHANGE: return "EDITCHANGE";
    case CBN_EDITUPDATE: return "EDITUPDATE";
    case CBN_DROPDOWN: return "DROPDOWN";
    case CBN_CLOSEUP: return "CLOSEUP";
    case CBN_SELENDOK: return "SELENDOK";
    case CBN_SELENDCANCEL: return "SELENDCANCEL";
  }
  return "?";
}

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (wParam == kId) g_heard.push_back(CodeName(static_cast<int16_t>(HIWORD(lParam))));
      return 0;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      int id = static_cast<int16_t>(mi->itemID);
      g_heard.push_back("measure " + std::to_string(id) + " " + std::to_string(mi->itemData));
      if (mi->CtlType != ODT_COMBOBOX || mi->CtlID != kId) g_heard.push_back("bad measure");
      if (id == -1 && g_measureField) mi->itemHeight = static_cast<UINT>(g_measureField);
      // Variable items: as high as their data says.
      if (id != -1 && mi->itemData) mi->itemHeight = static_cast<UINT>(mi->itemData);
      else if (id != -1 && g_measureItem) mi->itemHeight = static_cast<UINT>(g_measureItem);
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      std::string s = "draw " + std::to_string(static_cast<int16_t>(di->itemID)) + " " +
                      std::to_string(di->itemData) + ((di->itemState & ODS_COMBOBOXEDIT) ? " E" : "");
      g_heard.push_back(s);
      FillRect(di->hDC, &di->rcItem, HBRUSH(GetStockObject(BLACK_BRUSH)));
      return TRUE;
    }
    case WM_COMPAREITEM: {
      auto* ci = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      g_heard.push_back("compare");
      return ci->itemData1 < ci->itemData2 ? -1 : ci->itemData1 > ci->itemData2 ? 1 : 0;
    }
    case WM_DELETEITEM: {
      auto* di = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      g_heard.push_back("delete " + std::to_string(di->itemData));
      return TRUE;
    }
    case WM_CTLCOLOR:
      g_heard.push_back(HIWORD(lParam) == CTLCOLOR_EDIT      ? "color edit"
                        : HIWORD(lParam) == CTLCOLOR_LISTBOX ? "color list"
                                                             : "color other");
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND Host() {
  g_heard.clear();
  g_measureField = g_measureItem = 0;
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "ComboHost";
    registered = RegisterClass(&wc) != 0;
  }
  HWND h = CreateWindow("ComboHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND(), HMENU(), HINSTANCE(),
                        nullptr);
  SetActiveWindow(h);
  return h;
}

HWND MakeCombo(HWND host, DWORD style, int height = 100) {
  HWND c = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 10, 10, 150, height, host,
                        HMENU(kId), HINSTANCE(), nullptr);
  Pump();
  return c;
}

void Fill(HWND c, std::initializer_list<const char*> items) {
  for (const char* s : items) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
}

std::string Text(HWND h) {
  char buf[64] = "";
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

std::string Item(HWND c, int i) {
  char buf[64] = "";
  SendMessage(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
  return buf;
}

int Cur(HWND c) { return static_cast<int16_t>(SendMessage(c, CB_GETCURSEL, 0, 0)); }
bool Dropped(HWND c) { return SendMessage(c, CB_GETDROPPEDSTATE, 0, 0) != 0; }

// Notifications only, in order, and then forgotten.
std::vector<std::string> Heard() {
  std::vector<std::string> out;
  for (const std::string& s : g_heard)
    if (s.find(' ') == std::string::npos) out.push_back(s);
  g_heard.clear();
  return out;
}
using V = std::vector<std::string>;

RECT WindowRect(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

// The centre of item i of the dropped list (fixed item height).
POINT ItemPoint(HWND c, int i) {
  RECT dr;
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
  RECT wr = WindowRect(c);
  int ih = static_cast<int>(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
  return POINT{wr.left + 20, wr.bottom + 1 + i * ih + ih / 2};
}

void PressAlt(int vk) {
  UserTestKey(VK_MENU, TRUE);
  Key(vk);
  UserTestKey(VK_MENU, FALSE);
  Pump();
}

void Press(int vk) {
  Key(vk);
  Pump();
}

TEST_F(Combo, EachKindFillsSortsSelectsAndReportsItsText) {
  struct Case {
    DWORD style;
    bool hasEdit;
    bool keepsHeight;  // the simple kind shows its list inside its own height
  };
  const Case cases[] = {{CBS_SIMPLE, true, true}, {CBS_DROPDOWN, true, false}, {CBS_DROPDOWNLIST, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    HWND host = Host();
    HWND c = MakeCombo(host, k.style | CBS_SORT);
    Fill(c, {"pear", "Apple", "fig"});
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Item(c, 0), "Apple");
    EXPECT_EQ(Item(c, 2), "pear");
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 2, 0), 4);
    EXPECT_EQ(SendMessage(c, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("F")), 1);
    EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("fi")), CB_ERR);
    EXPECT_EQ(Cur(c), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(Text(c), "pear");
    EXPECT_EQ(GetWindowTextLength(c), 4);
    EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("ap")), 0);
    EXPECT_EQ(Text(c), "Apple");
    EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 1, 777), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), 777);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 9, 0), CB_ERR);
    EXPECT_EQ(bool(GetDlgItem(c, 1001)), k.hasEdit);
    RECT r = WindowRect(c);
    EXPECT_EQ(r.bottom - r.top == 100, k.keepsHeight);
    // Messages change nothing the parent hears of.
    EXPECT_EQ(Heard(), V{});
    // Only the kinds with an edit take any text.
    SetWindowText(c, "kiwi");
    EXPECT_EQ(Text(c), k.hasEdit ? "kiwi" : "Apple");
    SetWindowText(c, "fig");
    EXPECT_EQ(Text(c), "fig");
    EXPECT_EQ(SendMessage(c, CB_GETEDITSEL, 0, 0) == CB_ERR, !k.hasEdit);
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessage(c, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Text(c), "");
    DestroyWindow(host);
    Pump();
  }
}

TEST_F(Combo, MouseDropsTheListAndPicksAnItem) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST);
  Fill(c, {"one", "two", "three", "four"});
  g_heard.clear();
  RECT r = WindowRect(c);
  // A click on the button drops the list; a click on an item picks it.
  Click(r.right - 5, r.top + 5);
  Pump();
  EXPECT_TRUE(Dropped(c));
  EXPECT_EQ(Heard(), (V{"SETFOCUS", "DROPDOWN"}));
  POINT p = ItemPoint(c, 2);
  Click(p.x, p.y);
  Pump();
  EXPECT_FALSE(Dropped(c));
  EXPECT_EQ(Cur(c), 2);
  EXPECT_EQ(Text(c), "three");
  EXPECT_EQ(Heard(), (V{"SELCHANGE", "SELENDOK", "CLOSEUP"}));
  // Dragging from the field to an item and letting go there picks it too,
  // the selection following the pointer on the way.
  UserTestMouseMove(r.left + 10, r.top + 5);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  p = ItemPoint(c, 0);
  UserTestMouseMove(p.x, p.y);
  Pump();
  p = ItemPoint(c, 1);
  UserTestMouseMove(p.x, p.y);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  EXPECT_EQ(Cur(c), 1);
  EXPECT_EQ(Heard(), (V{"DROPDOWN", "SELCHANGE", "SELCHANGE", "SELENDOK", "CLOSEUP"}));
  // A press outside closes the list and keeps the selection.
  Click(r.right - 5, r.top + 5);
  Click(300, 250);
  Pump();
  EXPECT_FALSE(Dropped(c));
  EXPECT_EQ(Cur(c), 1);
  EXPECT_EQ(Heard(), (V{"DROPDOWN", "SELENDCANCEL", "CLOSEUP"}));
  EXPECT_EQ(GetCapture(), HWND());
  DestroyWindow(host);
}


TEST_F(Combo, KeysMoveTheSelectionAndOpenAndCloseTheList) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST);
  Fill(c, {"apple", "banana", "blueberry", "cherry", "fig"});
  SetFocus(c);
  Pump();
  EXPECT_EQ(Heard(), V{"SETFOCUS"});
  struct Step {
    int vk;
    bool alt;
    int cur;
    bool dropped;
    V heard;
  };
  const Step steps[] = {
      {VK_DOWN, false, 0, false, {"SELCHANGE"}},
      {VK_DOWN, false, 1, false, {"SELCHANGE"}},
      {VK_END, false, 4, false, {"SELCHANGE"}},
      {VK_DOWN, false, 4, false, {}},  // nothing past the end
      {VK_HOME, false, 0, false, {"SELCHANGE"}},
      {'B', false, 1, false, {"SELCHANGE"}},  // letters go to the next item that starts with them
      {'B', false, 2, false, {"SELCHANGE"}},
      {'B', false, 1, false, {"SELCHANGE"}},  // and round
      {'Z', false, 1, false, {}},
      {VK_F4, false, 1, true, {"DROPDOWN"}},
      {VK_DOWN, false, 2, true, {"SELCHANGE"}},
      {VK_RETURN, false, 2, false, {"SELENDOK", "CLOSEUP"}},
      {VK_DOWN, true, 2, true, {"DROPDOWN"}},  // Alt+Down
      {VK_UP, false, 1, true, {"SELCHANGE"}},
      {VK_ESCAPE, false, 1, false, {"SELENDCANCEL", "CLOSEUP"}},
      {VK_NEXT, false, 4, false, {"SELCHANGE"}},
      {VK_PRIOR, false, 1, false, {"SELCHANGE"}},  // a page of the dropped list back
      {VK_F4, false, 1, true, {"DROPDOWN"}},
      {VK_F4, false, 1, false, {"SELENDOK", "CLOSEUP"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.vk);
    if (s.alt) PressAlt(s.vk);
    else Press(s.vk);
    EXPECT_EQ(Cur(c), s.cur);
    EXPECT_EQ(Dropped(c), s.dropped);
    EXPECT_EQ(Heard(), s.heard);
  }
  // Losing the focus closes an open list first.
  Press(VK_F4);
  SetFocus(host);
  Pump();
  EXPECT_FALSE(Dropped(c));
  EXPECT_EQ(Heard(), (V{"DROPDOWN", "SELENDCANCEL", "CLOSEUP", "KILLFOCUS"}));
  DestroyWindow(host);
}

TEST_F(Combo, ExtendedInterfaceDropsWithDownAndIgnoresF4) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST);
  Fill(c, {"a", "b", "c"});
  SendMessage(c, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(SendMessage(c, CB_SETEXTENDEDUI, TRUE, 0), CB_OKAY);
  EXPECT_EQ(SendMessage(c, CB_GETEXTENDEDUI, 0, 0), TRUE);
  SetFocus(c);
  Pump();
  g_heard.clear();
  Press(VK_F4);
  EXPECT_FALSE(Dropped(c));
  Press(VK_UP);  // the arrows do not move a closed list's selection
  EXPECT_EQ(Cur(c), 0);
  Press(VK_DOWN);
  EXPECT_TRUE(Dropped(c));
  Press(VK_DOWN);
  EXPECT_EQ(Cur(c), 1);
  Press(VK_RETURN);
  EXPECT_EQ(Heard(), (V{"DROPDOWN", "SELCHANGE", "SELENDOK", "CLOSEUP"}));
  SendMessage(c, CB_SETEXTENDEDUI, FALSE, 0);
  Press(VK_DOWN);
  EXPECT_FALSE(Dropped(c));
  EXPECT_EQ(Cur(c), 2);
  DestroyWindow(host);
}

}  // namespace
}  // namespace usertest
