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
#include "templates.h"

namespace usertest {
namespace {

using Combo = Session;

constexpr int kId = 42;

// What the combo's parent heard, as short names ("SELCHANGE", "draw 2 E").
std::vector<std::string> g_heard;
int g_measureField = 0;  // the height to answer for item -1 (0: leave it)
int g_measureItem = 0;
int g_destroyOn = 0;  // the notification on which the parent destroys the combo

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
      if (wParam == kId) {
        int code = static_cast<int16_t>(HIWORD(lParam));
        g_heard.push_back(CodeName(code));
        if (code == g_destroyOn) DestroyWindow(HWND(LOWORD(lParam)));
      }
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
  g_measureField = g_measureItem = g_destroyOn = 0;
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

// Types a string into whatever has the focus.
void Type(const char* s) {
  for (; *s; ++s) Key(toupper(static_cast<unsigned char>(*s)));
  Pump();
}

TEST_F(Combo, DropDownEditNotifiesAndTheListFollowsTheTypedText) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWN | CBS_SORT);
  Fill(c, {"banana", "apple", "blueberry"});
  HWND edit = GetDlgItem(c, 1001);
  ASSERT_TRUE(edit);
  SetFocus(c);
  Pump();
  EXPECT_EQ(GetFocus(), edit);  // the combo hands its focus to the edit
  EXPECT_EQ(Heard(), V{"SETFOCUS"});
  Type("bl");
  EXPECT_EQ(Text(c), "bl");
  EXPECT_EQ(Cur(c), 2);  // "blueberry"
  EXPECT_EQ(Heard(), (V{"EDITUPDATE", "EDITCHANGE", "EDITUPDATE", "EDITCHANGE"}));
  Type("x");
  EXPECT_EQ(Cur(c), CB_ERR);  // nothing starts with "blx"
  Heard();
  // The arrows in the edit move the list's selection; the edit shows it,
  // all selected, without an edit notification.
  Press(VK_UP);
  EXPECT_EQ(Cur(c), 0);
  EXPECT_EQ(Text(c), "apple");
  EXPECT_EQ(SendMessage(c, CB_GETEDITSEL, 0, 0), MAKELONG(0, 5));
  Press(VK_DOWN);
  EXPECT_EQ(Text(c), "banana");
  EXPECT_EQ(Heard(), (V{"SELCHANGE", "SELCHANGE"}));
  // Home and End move the edit's caret; the list's selection stays.
  SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(6, 6));
  Heard();
  Press(VK_HOME);
  Type("a");
  Press(VK_END);
  Type("s");
  EXPECT_EQ(Text(c), "abananas");
  EXPECT_EQ(Heard(), (V{"EDITUPDATE", "EDITCHANGE", "EDITUPDATE", "EDITCHANGE"}));
  Press(VK_F4);
  Press(VK_HOME);
  Type("x");
  EXPECT_EQ(Text(c), "xabananas");
  Press(VK_F4);
  Heard();
  SetWindowText(c, "banana");
  SendMessage(c, CB_SETCURSEL, 1, 0);
  // F4 and Alt+Up from the edit open and close the list.
  Press(VK_F4);
  EXPECT_TRUE(Dropped(c));
  EXPECT_EQ(GetFocus(), edit);
  PressAlt(VK_UP);
  EXPECT_FALSE(Dropped(c));
  EXPECT_EQ(Heard(), (V{"DROPDOWN", "SELENDOK", "CLOSEUP"}));
  // The edit's own messages through the combo.
  EXPECT_EQ(SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(1, 3)), TRUE);
  EXPECT_EQ(SendMessage(c, CB_GETEDITSEL, 0, 0), MAKELONG(1, 3));
  EXPECT_EQ(SendMessage(c, CB_LIMITTEXT, 6, 0), TRUE);
  SendMessage(c, CB_SETEDITSEL, 0, MAKELPARAM(6, 6));
  Type("xyz");
  EXPECT_EQ(Text(c), "banana");
  // The button drops the list with the focus kept in the edit.
  RECT r = WindowRect(c);
  Click(r.right - 5, r.top + 5);
  Pump();
  EXPECT_TRUE(Dropped(c));
  EXPECT_EQ(GetCapture(), c);
  POINT p = ItemPoint(c, 2);
  Click(p.x, p.y);
  Pump();
  EXPECT_EQ(Text(c), "blueberry");
  EXPECT_EQ(GetFocus(), edit);
  Heard();
  SetFocus(host);
  Pump();
  EXPECT_EQ(Heard(), V{"KILLFOCUS"});
  DestroyWindow(host);
}

TEST_F(Combo, SimpleComboListTakesClicksAndDoubleClicks) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_SIMPLE);
  Fill(c, {"red", "green", "blue"});
  HWND list = GetDlgItem(c, 1000);
  ASSERT_TRUE(list);
  EXPECT_TRUE(IsWindowVisible(list));
  RECT lr = WindowRect(list);
  int ih = static_cast<int>(SendMessage(c, CB_GETITEMHEIGHT, 0, 0));
  int x = lr.left + 10, y1 = lr.top + 1 + ih + ih / 2;
  Click(x, y1);
  Pump();
  EXPECT_EQ(Cur(c), 1);
  EXPECT_EQ(Text(c), "green");
  EXPECT_EQ(GetFocus(), GetDlgItem(c, 1001));  // the list leaves the focus to the edit
  Click(x, y1);  // the second click of a double click
  Pump();
  EXPECT_EQ(Heard(), (V{"SETFOCUS", "SELCHANGE", "DBLCLK"}));
  // The combo never drops a simple list.
  Press(VK_F4);
  EXPECT_FALSE(Dropped(c));
  Press(VK_DOWN);
  EXPECT_EQ(Text(c), "blue");
  DestroyWindow(host);
}

TEST_F(Combo, ParentChoosesTheColoursOfTheFieldAndTheList) {
  // The field (drawn, or the edit child) and the list, child or popup, ask
  // the combo's parent.
  for (DWORD kind : {CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST}) {
    SCOPED_TRACE(kind);
    HWND host = Host();
    HWND c = MakeCombo(host, kind);
    Fill(c, {"one"});
    SendMessage(c, CB_SETCURSEL, 0, 0);
    g_heard.clear();
    UpdateWindow(host);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    bool edit = false, list = false;
    for (const std::string& s : g_heard) {
      edit |= s == "color edit";
      list |= s == "color list";
    }
    EXPECT_TRUE(edit);
    EXPECT_TRUE(list);
    // CB_SHOWDROPDOWN tells of the drop and the close, but no selection end.
    SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(Heard(), kind == CBS_SIMPLE ? V{} : (V{"DROPDOWN", "CLOSEUP"}));
    DestroyWindow(host);
  }
}

TEST_F(Combo, OwnerDrawnFixedMeasuresDrawsComparesAndDeletes) {
  HWND host = Host();
  g_measureField = 20;
  g_measureItem = 15;
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT);
  // The selection field is measured first, then the list's items.
  std::vector<std::string> measures;
  for (const std::string& s : g_heard)
    if (s.rfind("measure", 0) == 0 || s == "bad measure") measures.push_back(s);
  EXPECT_EQ(measures, (V{"measure -1 0", "measure 0 0"}));
  EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, WPARAM(-1), 0), 20);
  EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, 0, 0), 15);
  RECT r = WindowRect(c);
  EXPECT_EQ(r.bottom - r.top, 20 + 6);
  g_heard.clear();
  // Without strings the items are their data, sorted by the parent.
  for (DWORD d : {30u, 10u, 20u}) SendMessage(c, CB_ADDSTRING, 0, static_cast<LPARAM>(d));
  EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 0, 0), 10);
  EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 2, 0), 30);
  EXPECT_EQ(SendMessage(c, CB_FINDSTRING, WPARAM(-1), 20), 1);
  EXPECT_GE(std::count(g_heard.begin(), g_heard.end(), "compare"), 2);
  g_heard.clear();
  SendMessage(c, CB_SETCURSEL, 1, 0);
  UpdateWindow(c);
  auto draws = [] {
    V out;
    for (const std::string& s : g_heard)
      if (s.rfind("draw", 0) == 0) out.push_back(s);
    g_heard.clear();
    return out;
  };
  EXPECT_EQ(draws(), V{"draw 1 20 E"});  // the field draws the selection
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  EXPECT_EQ(draws(), (V{"draw 0 10", "draw 1 20", "draw 2 30", "draw 1 20 E"}));
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  g_heard.clear();
  EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(g_heard, V{"delete 10"});
  g_heard.clear();
  DestroyWindow(c);
  EXPECT_EQ(g_heard, (V{"delete 20", "delete 30"}));
  DestroyWindow(host);
}

TEST_F(Combo, OwnerDrawnVariableMeasuresEachItemByItsData) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS, 150);
  g_heard.clear();
  // With strings the items keep their text; the data set later.
  SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("tall"));
  SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("short"));
  EXPECT_EQ(Item(c, 1), "short");
  SendMessage(c, CB_SETITEMHEIGHT, 0, 30);
  EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, 0, 0), 30);
  EXPECT_EQ(SendMessage(c, CB_SETITEMHEIGHT, WPARAM(-1), 12), CB_OKAY);
  EXPECT_EQ(SendMessage(c, CB_GETITEMHEIGHT, WPARAM(-1), 0), 12);
  RECT r = WindowRect(c);
  EXPECT_EQ(r.bottom - r.top, 12 + 6);
  EXPECT_EQ(SendMessage(c, CB_SETITEMHEIGHT, WPARAM(-1), 0), CB_ERR);
  // Items of numeric data measure as high as the data says (the host's rule).
  HWND d = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, 10, 50,
                        150, 150, host, HMENU(kId), HINSTANCE(), nullptr);
  g_heard.clear();
  SendMessage(d, CB_ADDSTRING, 0, 25);
  SendMessage(d, CB_ADDSTRING, 0, 9);
  EXPECT_EQ(g_heard, (V{"measure 0 25", "measure 1 9"}));
  EXPECT_EQ(SendMessage(d, CB_GETITEMHEIGHT, 0, 0), 25);
  EXPECT_EQ(SendMessage(d, CB_GETITEMHEIGHT, 1, 0), 9);
  DestroyWindow(host);
}

TEST_F(Combo, FullListReportsErrSpace) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST);
  SendMessage(c, WM_SETREDRAW, FALSE, 0);
  LRESULT r = 0;
  for (int i = 0; i < 0x8000 && r >= 0; ++i) r = SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
  EXPECT_EQ(r, CB_ERRSPACE);
  EXPECT_EQ(Heard(), V{"ERRSPACE"});
  DestroyWindow(host);
}

// A temporary directory with a few files and directories.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/kwzcomboXXXXXX";
    path = mkdtemp(tmpl);
    for (const char* f : {"b.txt", "A.TXT", "c.doc", ".hidden.txt", "ro.txt"}) std::ofstream(path + "/" + f) << "x";
    chmod((path + "/ro.txt").c_str(), 0444);
    mkdir((path + "/sub").c_str(), 0755);
    mkdir((path + "/more.txt").c_str(), 0755);
  }
  ~TempDir() {
    std::string cmd = "rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
  }
};

std::vector<std::string> Items(HWND c) {
  std::vector<std::string> out;
  for (int i = 0; i < SendMessage(c, CB_GETCOUNT, 0, 0); ++i) out.push_back(Item(c, i));
  return out;
}

TEST_F(Combo, DirListsFilesAndDirectoriesByPatternAndAttributes) {
  TempDir dir;
  struct Case {
    UINT attrs;
    const char* pattern;
    V items;
  };
  const Case cases[] = {
      {DDL_READWRITE, "*.txt", {"A.TXT", "b.txt"}},
      {DDL_READWRITE | DDL_READONLY, "*.txt", {"A.TXT", "b.txt", "ro.txt"}},
      {DDL_READONLY | DDL_HIDDEN, "*.TXT", {".hidden.txt", "A.TXT", "b.txt", "ro.txt"}},
      {DDL_READONLY | DDL_DIRECTORY,
       "*.*",
       {"A.TXT", "b.txt", "c.doc", "ro.txt", "[..]", "[more.txt]", "[sub]"}},
      {DDL_EXCLUSIVE | DDL_DIRECTORY, "*.*", {"[..]", "[more.txt]", "[sub]"}},
      {DDL_EXCLUSIVE | DDL_READONLY, "*.txt", {"ro.txt"}},
      {DDL_READONLY, "?.*", {"A.TXT", "b.txt", "c.doc"}},
      {DDL_READONLY, "", {"A.TXT", "b.txt", "c.doc", "ro.txt"}},  // the directory itself
  };
  HWND host = Host();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.attrs);
    SCOPED_TRACE(k.pattern);
    HWND c = MakeCombo(host, CBS_DROPDOWNLIST);
    std::string path = dir.path + (*k.pattern ? "/" : "") + k.pattern;
    LRESULT last = SendMessage(c, CB_DIR, k.attrs, reinterpret_cast<LPARAM>(path.c_str()));
    EXPECT_EQ(Items(c), k.items);
    EXPECT_EQ(last, static_cast<LRESULT>(k.items.size()) - 1);
    DestroyWindow(c);
  }
  // DOS separators and a sorted combo; a missing directory is an error.
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST | CBS_SORT);
  std::string path = dir.path + "\\*.DOC";
  EXPECT_EQ(SendMessage(c, CB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>(path.c_str())), 0);
  EXPECT_EQ(Items(c), (V{"c.doc"}));
  path = dir.path + "/nowhere/*.*";
  EXPECT_EQ(SendMessage(c, CB_DIR, 0, reinterpret_cast<LPARAM>(path.c_str())), CB_ERR);
  // A list box lists the same way.
  HWND lb = CreateWindow("LISTBOX", "", WS_CHILD | LBS_SORT, 0, 0, 100, 100, host, HMENU(7), HINSTANCE(), nullptr);
  path = dir.path + "/*.*";
  EXPECT_EQ(SendMessage(lb, LB_DIR, DDL_EXCLUSIVE | DDL_DIRECTORY, reinterpret_cast<LPARAM>(path.c_str())), 2);
  char buf[32];
  SendMessage(lb, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "[sub]");
  DestroyWindow(host);
}

TEST_F(Combo, DirPatternsWithManyStarsAgainstLongNames) {
  TempDir dir;
  std::string name = std::string(50, 'a') + ".txt";  // fits the test's item buffer
  std::ofstream(dir.path + "/" + name) << "x";
  std::string stars;
  for (int i = 0; i < 12; ++i) stars += "*a";
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST);
  std::string path = dir.path + "/" + stars + "*b";
  EXPECT_EQ(SendMessage(c, CB_DIR, 0, reinterpret_cast<LPARAM>(path.c_str())), CB_ERR);
  EXPECT_EQ(Items(c), V{});
  path = dir.path + "/" + stars + ".TXT";
  EXPECT_EQ(SendMessage(c, CB_DIR, 0, reinterpret_cast<LPARAM>(path.c_str())), 0);
  EXPECT_EQ(Items(c), V{name});
  DestroyWindow(host);
}

using TemplateWriter = DialogBytes;

constexpr int kEditCombo = 43;
std::vector<std::pair<int, int>> g_dlgCommands;  // id, code

BOOL ComboDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      for (int id : {kId, kEditCombo})
        for (const char* s : {"alpha", "beta", "gamma"})
          SendDlgItemMessage(dlg, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      return TRUE;
    case WM_COMMAND: g_dlgCommands.push_back({static_cast<int>(wParam), HIWORD(lParam)}); return TRUE;
  }
  return FALSE;
}

// The buttons the dialog heard of since the last call.
std::vector<int> Buttons() {
  std::vector<int> out;
  for (auto& [id, code] : g_dlgCommands)
    if (id == IDOK || id == IDCANCEL) out.push_back(id);
  g_dlgCommands.clear();
  return out;
}

TEST_F(Combo, InADialogEnterAndEscCloseTheListNotTheDialog) {
  TemplateWriter t;
  t.Head(WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 20, 20, 160, 100, "Combo");
  t.Item(8, 8, 80, 60, kId, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0x85, "");
  t.Item(8, 24, 80, 60, kEditCombo, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0x85, "");
  t.Item(100, 8, 50, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0x80, "OK");
  t.Item(100, 26, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0x80, "Cancel");
  g_dlgCommands.clear();
  HWND dlg = CreateDialogIndirectParam(HINSTANCE(), t.b.data(), HWND(), ComboDlgProc, 0);
  ASSERT_TRUE(dlg);
  PumpDialog(dlg);
  HWND list = GetDlgItem(dlg, kId), edit = GetDlgItem(dlg, kEditCombo);
  EXPECT_EQ(GetFocus(), list);
  Buttons();
  DialogKey(dlg, VK_F4);
  DialogKey(dlg, VK_DOWN);
  DialogKey(dlg, VK_RETURN);
  EXPECT_FALSE(Dropped(list));
  EXPECT_EQ(Cur(list), 0);
  DialogKey(dlg, VK_DOWN, false, true);
  DialogKey(dlg, VK_ESCAPE);
  EXPECT_FALSE(Dropped(list));
  EXPECT_EQ(Buttons(), std::vector<int>{});
  // Closed, the keys are the dialog's again.
  DialogKey(dlg, VK_RETURN);
  DialogKey(dlg, VK_ESCAPE);
  EXPECT_EQ(Buttons(), (std::vector<int>{IDOK, IDCANCEL}));
  // The same through the edit of a drop-down combo.
  DialogKey(dlg, VK_TAB);
  EXPECT_EQ(GetParent(GetFocus()), edit);
  DialogKey(dlg, VK_DOWN, false, true);
  EXPECT_TRUE(Dropped(edit));
  DialogKey(dlg, VK_DOWN);
  DialogKey(dlg, VK_RETURN);
  EXPECT_FALSE(Dropped(edit));
  EXPECT_EQ(Text(edit), "alpha");
  DialogKey(dlg, VK_F4);
  DialogKey(dlg, VK_ESCAPE);
  EXPECT_FALSE(Dropped(edit));
  EXPECT_EQ(Buttons(), std::vector<int>{});
  DialogKey(dlg, VK_RETURN);
  EXPECT_EQ(Buttons(), std::vector<int>{IDOK});
  // The dropped list hears the dialog's font.
  EXPECT_EQ(SendMessage(list, WM_GETFONT, 0, 0), SendMessage(dlg, WM_GETFONT, 0, 0));
  DestroyWindow(dlg);
}

TEST_F(Combo, DroppedListIsAScreenPopupDrawnInTheSystemColours) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST);
  Fill(c, {"one", "two", "three", "four", "five", "six", "seven", "eight"});
  SendMessage(c, CB_SETCURSEL, 1, 0);
  SetFocus(c);
  Pump();
  RECT r = WindowRect(c);
  RECT b{r.right - GetSystemMetrics(SM_CXVSCROLL), r.top, r.right, r.bottom};
  // The focused field shows its item highlighted; the button is raised.
  EXPECT_EQ(ScreenPixel(r.left + 4, r.top + 4), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(ScreenPixel(r.left, r.top + 5), RGB(0, 0, 0));  // the frame
  EXPECT_EQ(ScreenPixel(b.left + 3, b.bottom - 4), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ScreenPixel(b.left + 1, b.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  POINT p = ItemPoint(c, 1);
  HWND list = WindowFromPoint(p);
  char cls[16] = "";
  GetClassName(list, cls, sizeof cls);
  EXPECT_STREQ(cls, "ComboLBox");
  EXPECT_FALSE(GetWindowLong(list, GWL_STYLE) & WS_CHILD);
  // The combo's scroll bar goes to its list, shown since the items overflow
  // (the list was made empty, without a need for it).
  EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLong(c, GWL_STYLE) & WS_VSCROLL);
  RECT lr = WindowRect(list), dr{};
  SendMessage(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
  EXPECT_EQ(lr.top, r.bottom);
  EXPECT_EQ(lr.left, r.left);
  EXPECT_EQ(lr.right, r.right);
  EXPECT_EQ(dr.top, r.top);
  EXPECT_EQ(dr.bottom, lr.bottom);
  // The list shows the selection (sampled right of the item's text); the
  // field is plain while it is down.
  EXPECT_EQ(ScreenPixel(p.x + 40, p.y - 1), GetSysColor(COLOR_HIGHLIGHT));
  POINT q = ItemPoint(c, 0);
  EXPECT_EQ(ScreenPixel(q.x + 40, q.y), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(ScreenPixel(r.left + 4, r.top + 4), GetSysColor(COLOR_WINDOW));
  // Disabling closes it and grays the combo.
  EnableWindow(c, FALSE);
  Pump();
  EXPECT_FALSE(Dropped(c));
  EXPECT_FALSE(IsWindowVisible(list));
  Click(b.left + 3, b.top + 3);
  Pump();
  EXPECT_FALSE(Dropped(c));
  // CBS_DISABLENOSCROLL keeps the bar with nothing to scroll.
  HWND d = MakeCombo(host, CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL);
  Fill(d, {"only"});
  SendMessage(d, CB_SHOWDROPDOWN, TRUE, 0);
  HWND dl = WindowFromPoint(ItemPoint(d, 0));
  EXPECT_NE(dl, list);
  EXPECT_TRUE(GetWindowLong(dl, GWL_STYLE) & WS_VSCROLL);
  DestroyWindow(host);
  Pump();
  EXPECT_FALSE(IsWindow(list));
  EXPECT_FALSE(IsWindow(dl));
}

TEST_F(Combo, DroppedListScrollsByItsBarAndTheFieldFollowsTheFont) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST);
  for (int i = 0; i < 20; ++i) Fill(c, {std::to_string(i).c_str()});
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  HWND list = WindowFromPoint(ItemPoint(c, 0));
  RECT lr = WindowRect(list);
  // The bar's lower arrow, then the trough above the thumb's way down.
  Click(lr.right - 4, lr.bottom - 4);
  Pump();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
  Click(lr.right - 4, lr.bottom - GetSystemMetrics(SM_CYVSCROLL) - 2);
  Pump();
  EXPECT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_TRUE(Dropped(c));  // scrolling keeps it open
  Click(lr.right - 4, lr.top + 4);
  Pump();
  int top = static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0));
  // A press on an item of the scrolled list picks that item.
  POINT p = ItemPoint(c, 0);
  Click(p.x, p.y);
  Pump();
  EXPECT_EQ(Cur(c), top);
  EXPECT_FALSE(Dropped(c));
  // A bigger font makes a higher field; the combo keeps to it.
  HFONT big = CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Arial");
  RECT before = WindowRect(c);
  SendMessage(c, WM_SETFONT, big.value, TRUE);
  RECT after = WindowRect(c);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  EXPECT_EQ(after.bottom - after.top, SendMessage(c, CB_GETITEMHEIGHT, WPARAM(-1), 0) + 6);
  EXPECT_EQ(SendMessage(c, WM_GETFONT, 0, 0), big.value);
  DestroyWindow(host);
  DeleteObject(big);
}

TEST_F(Combo, DroppedListBarDragsItsThumbAndPagesTowardIt) {
  HWND host = Host();
  HWND c = MakeCombo(host, CBS_DROPDOWNLIST, 200);
  for (int i = 0; i < 40; ++i) Fill(c, {std::to_string(i).c_str()});
  SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
  Pump();
  HWND list = WindowFromPoint(ItemPoint(c, 0));
  RECT lr = WindowRect(list);
  int x = lr.right - 4;
  auto top = [&] { return static_cast<int>(SendMessage(list, LB_GETTOPINDEX, 0, 0)); };
  // The thumb, dragged from the top to the bottom, scrolls to the end.
  UserTestMouseMove(x, lr.top + GetSystemMetrics(SM_CYVSCROLL) + GetSystemMetrics(SM_CYVTHUMB) / 2);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseMove(x, lr.bottom - 1);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Pump();
  int dragged = top();
  EXPECT_GT(dragged, 0);
  SendMessage(list, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(top(), dragged);
  EXPECT_TRUE(Dropped(c));
  EXPECT_EQ(GetCapture(), c);
  // With the thumb at the bottom, the trough above it pages up, even in the
  // bar's lower half.
  Click(x, (lr.top + lr.bottom) / 2 + 10);
  Pump();
  EXPECT_LT(top(), dragged);
  EXPECT_TRUE(Dropped(c));
  EXPECT_EQ(GetCapture(), c);
  DestroyWindow(host);
}

TEST_F(Combo, ParentMayDestroyTheComboOnAnyNotification) {
  // The mouse pick and the keys, with the combo gone after each step's
  // notification in turn; nothing may touch it afterwards.
  for (int code : {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}) {
    SCOPED_TRACE(code);
    HWND host = Host();
    HWND c = MakeCombo(host, CBS_DROPDOWN);
    Fill(c, {"one", "two", "three"});
    g_destroyOn = code;
    RECT r = WindowRect(c);
    Click(r.right - 5, r.top + 5);
    Pump();
    if (IsWindow(c)) {
      POINT p = ItemPoint(c, 1);
      Click(p.x, p.y);
      Pump();
    }
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(GetCapture(), HWND());
    DestroyWindow(host);
    Pump();
  }
  for (int code : {CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_KILLFOCUS}) {
    SCOPED_TRACE(code);
    HWND host = Host();
    HWND c = MakeCombo(host, CBS_DROPDOWN);
    Fill(c, {"one", "two", "three"});
    SetFocus(c);
    Pump();
    g_destroyOn = code;
    for (int vk : {int(VK_DOWN), int('X'), int(VK_F4), int(VK_ESCAPE)}) Press(vk);
    SetFocus(host);
    Pump();
    EXPECT_FALSE(IsWindow(c));
    DestroyWindow(host);
    Pump();
  }
}

}  // namespace
}  // namespace usertest
