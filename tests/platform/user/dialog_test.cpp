// Dialogs from templates on the headless screen: layout in dialog units,
// the keyboard interface (Tab, arrows, mnemonics, Enter, Esc), the modal
// loop, the Dlg* helpers, refused templates, list boxes, edit fields, the
// clipboard and message hooks.
#include <cstdlib>
#include <cstring>

#include "session.h"
#include "templates.h"

namespace usertest {
namespace {

using Dialog = Session;

using TemplateWriter = DialogBytes;

// The ids kLeft and kRight must stay next to each other, because CheckRadioButton is given them as
// a range and clears whatever it finds between them.
enum { kName = 101, kEdit = 102, kBold = 103, kGroup = 104, kLeft = 105, kRight = 106, kList = 107, kSize = 108, kCombo = 109 };

// The order of the items is part of what the tests check: it gives the order of the child windows,
// the Tab order, and the control that a label's mnemonic leads to. Moving a label away from its
// field, or adding a tab stop, changes the expected focus steps further down.
std::vector<uint8_t> EveryControl() {
  TemplateWriter t;
  t.Head(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 20, 20, 200, 136, "Every Control");
  t.Item(8, 8, 40, 10, kName, SS_LEFT, 0x82, "&Name:");
  t.Item(50, 6, 80, 12, kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0x81, "");
  t.Item(8, 24, 60, 12, kBold, BS_AUTOCHECKBOX | WS_TABSTOP, 0x80, "&Bold");
  t.Item(8, 40, 90, 40, kGroup, BS_GROUPBOX, 0x80, "Align");
  // WS_GROUP opens the arrow-key group here, and the list's WS_GROUP closes it after kRight. Down
  // therefore moves from Left to Right inside the group, while Tab leaves it.
  t.Item(14, 52, 60, 12, kLeft, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0x80, "&Left");
  t.Item(14, 64, 60, 12, kRight, BS_AUTORADIOBUTTON, 0x80, "&Right");
  // LBS_STANDARD brings in LBS_SORT and LBS_NOTIFY: the tests rely on the first for the item order
  // and on the second for LBN_SELCHANGE.
  t.Item(110, 24, 80, 56, kList, LBS_STANDARD | WS_TABSTOP | WS_GROUP, 0x83, "");
  t.Item(8, 88, 40, 10, kSize, SS_LEFT, 0x82, "&Size:");
  t.Item(50, 86, 60, 48, kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0x85, "");
  t.Item(40, 112, 50, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0x80, "OK");
  t.Item(110, 112, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0x80, "Cancel");
  return t.b;
}

// WM_COMMAND messages in order of arrival, as (control id, lParam). The low word of lParam is the
// control's window handle and the high word the notification code.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;
LPARAM g_initParam = 0;
// The command id that ends the dialog. Zero leaves the dialog open whatever is pressed, Cancel
// included, which the modeless tests need since they call DestroyWindow themselves.
int g_endOn = 0;

// Fills the controls at WM_INITDIALOG and then logs commands. It depends on g_endOn being set
// before the dialog starts, because a modal call does not return to the test until EndDialog has
// run.
BOOL TestDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_initParam = lParam;
      SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("pear"));
      SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Apple"));
      SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("fig"));
      for (const char* size : {"Small", "Medium", "Large"})
        SendDlgItemMessage(dlg, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
      // The combo box has no CBS_SORT style, so the strings keep the order they were added in and
      // index 1 is "Medium".
      SendDlgItemMessage(dlg, kCombo, CB_SETCURSEL, 1, 0);
      CheckRadioButton(dlg, kLeft, kRight, kLeft);
      // TRUE leaves the initial focus to the dialog manager, which gives it to the first tab stop,
      // the edit field. Several tests start typing on that assumption.
      return TRUE;
    case WM_COMMAND:
      g_commands.push_back({wParam, lParam});
      // The added 1000 keeps a chosen end value apart from 0 (cancelled) and -1 (not created):
      // IDOK is 1, so the modal call returns 1001.
      if (g_endOn && static_cast<int>(wParam) == g_endOn) EndDialog(dlg, static_cast<int>(wParam) + 1000);
      if (static_cast<int>(wParam) == IDCANCEL && g_endOn) EndDialog(dlg, 0);
      return TRUE;
  }
  return FALSE;
}

// Creates the modeless dialog with g_endOn disarmed. The log is cleared before creation, so
// notifications sent while the dialog comes up may remain in it; tests that count commands clear
// it again. The caller must destroy the window.
HWND MakeEveryControl() {
  g_commands.clear();
  g_endOn = 0;
  std::vector<uint8_t> t = EveryControl();
  HWND dlg = CreateDialogIndirectParam(HINSTANCE(), t.data(), HWND(), TestDlgProc, 77);
  PumpDialog(dlg);
  return dlg;
}

TEST_F(Dialog, TemplateControlsAreLaidOutInDialogUnitsInTemplateOrder) {
  HWND dlg = MakeEveryControl();
  ASSERT_TRUE(dlg);
  EXPECT_EQ(g_initParam, 77);
  char cls[32];
  GetClassName(GetDlgItem(dlg, kList), cls, sizeof cls);
  EXPECT_STREQ(cls, "LISTBOX");
  // The edit item's template rectangle as edges: x 50 to 50 + 80 = 130, y 6 to 6 + 12 = 18.
  // MapDialogRect turns these units into the pixels expected below.
  RECT units{50, 6, 130, 18};
  MapDialogRect(dlg, &units);
  RECT r;
  GetWindowRect(GetDlgItem(dlg, kEdit), &r);
  // GetWindowRect answers in screen coordinates but template positions count from the dialog's
  // client area, so the client origin is subtracted before comparing.
  POINT o{0, 0};
  ClientToScreen(dlg, &o);
  EXPECT_EQ(r.left - o.x, units.left);
  EXPECT_EQ(r.top - o.y, units.top);
  EXPECT_EQ(r.right - r.left, units.right - units.left);
  // The first child is the first item; the list came sorted.
  EXPECT_EQ(GetWindow(dlg, GW_CHILD), GetDlgItem(dlg, kName));
  char buf[16];
  SendDlgItemMessage(dlg, kList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, "Apple");
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, kEdit));  // the first tab stop
  EXPECT_EQ(IsDlgButtonChecked(dlg, kLeft), 1u);
  DestroyWindow(dlg);
}

TEST_F(Dialog, TabArrowsAndMnemonicsMoveTheFocus) {
  HWND dlg = MakeEveryControl();
  ASSERT_TRUE(dlg);
  struct Step {
    int vk;
    bool shift, alt;
    int focus;  // the control id that has the focus afterwards
  };
  const Step steps[] = {
      {VK_TAB, false, false, kBold},   {VK_TAB, false, false, kLeft},  // the checked radio button has the tab stop
      {VK_DOWN, false, false, kRight}, {VK_TAB, false, false, kList},   {VK_TAB, false, false, kCombo},
      {VK_TAB, false, false, IDOK},
      {VK_TAB, false, false, IDCANCEL}, {VK_TAB, false, false, kEdit},  // round to the first
      {VK_TAB, true, false, IDCANCEL}, {'N', false, true, kEdit},       // a label's mnemonic: the control after it
      {'B', false, true, kBold},       {'S', false, true, kCombo},
  };
  // The steps share one dialog, so each starts from the focus the previous one left. Inserting or
  // reordering a step changes what the later ones must expect.
  for (const Step& s : steps) {
    DialogKey(dlg, s.vk, s.shift, s.alt);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), s.focus) << "after key " << s.vk;
  }
  // The arrow chose the right-hand radio button; Alt+B clicked the box.
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRight), 1u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kLeft), 0u);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kBold), 1u);
  bool clicked = false;
  // BN_CLICKED is zero, so the id has to be tested along with the code; a high word of zero alone
  // would tell nothing about who sent the command.
  for (auto& c : g_commands) clicked |= c.first == kBold && HIWORD(c.second) == BN_CLICKED;
  EXPECT_TRUE(clicked);
  DestroyWindow(dlg);
}

TEST_F(Dialog, EnterPressesTheDefaultButtonAndEscCancels) {
  HWND dlg = MakeEveryControl();
  ASSERT_TRUE(dlg);
  // Drops whatever creation logged, so that the count below covers just the keys sent from here
  // on.
  g_commands.clear();
  DialogKey(dlg, VK_RETURN);  // focus in the edit field: the default button
  DialogKey(dlg, VK_ESCAPE);
  DialogKey(dlg, VK_TAB, true);  // back round to Cancel
  ASSERT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
  DialogKey(dlg, VK_RETURN);  // a focused push button answers for itself
  // (The edit field's EN_KILLFOCUS is among them.)
  std::erase_if(g_commands, [](const auto& c) { return c.first != IDOK && c.first != IDCANCEL; });
  // Enter in the edit field gives IDOK, Esc gives IDCANCEL, and Enter on the focused Cancel button
  // gives IDCANCEL again. The dialog survives all three because g_endOn is zero.
  ASSERT_EQ(g_commands.size(), 3u);
  EXPECT_EQ(g_commands[0].first, WPARAM(IDOK));
  // The command carries the OK button's handle even though the focus was in the edit field, just
  // as if the button itself had been clicked.
  EXPECT_EQ(LOWORD(g_commands[0].second), GetDlgItem(dlg, IDOK).value);
  EXPECT_EQ(g_commands[1].first, WPARAM(IDCANCEL));
  EXPECT_EQ(g_commands[2].first, WPARAM(IDCANCEL));
  // The focused push button shows as the default one.
  EXPECT_EQ(SendDlgItemMessage(dlg, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  // The template made OK the default button, so this shows that the default state moved with the
  // focus and was not merely added to Cancel.
  EXPECT_EQ(SendDlgItemMessage(dlg, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
  DestroyWindow(dlg);
}

// Virtual keys for TypeScript to send, with g_scriptAt as the next position. Set both before
// installing the idle hook.
std::vector<int> g_script;
size_t g_scriptAt = 0;
// Sends one key per call and does nothing once the script is used up. As an idle hook it supplies
// input while a modal loop holds the test inside DialogBox.
void TypeScript() {
  if (g_scriptAt < g_script.size()) Key(g_script[g_scriptAt++]);
}

TEST_F(Dialog, DialogBoxRunsModallyFromAResourceAndReturnsTheEndValue) {
  // ResourceEntry carries a bare pointer to these bytes; static storage keeps them valid after the
  // test body has returned.
  static std::vector<uint8_t> bytes = EveryControl();
  HINSTANCE inst(0x3300);
  ResourceEntry e{RT_DIALOG, MAKEINTRESOURCE(300), bytes.data(), static_cast<DWORD>(bytes.size())};
  KernelRegisterResources(inst, &e, 1);
  HWND owner = MakeWindow("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
  g_commands.clear();
  g_endOn = IDOK;
  g_script = {'H', 'I', VK_RETURN};
  g_scriptAt = 0;
  UserTestSetIdleHook(TypeScript);
  static bool ownerDisabled = false;
  static char typed[16];
  // Looks at the owner and the edit text from inside the modal loop, before handing IDOK to
  // TestDlgProc, which ends the dialog. After DialogBoxParam returns, the owner is enabled again
  // and the field is gone. A local struct's function cannot use automatic locals, hence the static
  // results.
  struct Spy {
    static BOOL Proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
      if (msg == WM_COMMAND && wParam == IDOK) {
        ownerDisabled = !IsWindowEnabled(GetWindow(dlg, GW_OWNER));
        GetDlgItemText(dlg, kEdit, typed, sizeof typed);
      }
      return TestDlgProc(dlg, msg, wParam, lParam);
    }
  };
  int r = DialogBoxParam(inst, MAKEINTRESOURCE(300), owner, Spy::Proc, 5);
  // Removes the hook so that later tests do not get keys typed into their message loops.
  UserTestSetIdleHook(nullptr);
  EXPECT_EQ(r, IDOK + 1000);
  EXPECT_STREQ(typed, "hi");
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(DialogBox(inst, MAKEINTRESOURCE(999), owner, Spy::Proc), -1);
}

TEST_F(Dialog, ADialogWaitingForInputThatNeverComesIsCancelled) {
  static std::vector<uint8_t> bytes = EveryControl();
  HINSTANCE inst(0x3301);
  ResourceEntry e{RT_DIALOG, "EVERY", bytes.data(), static_cast<DWORD>(bytes.size())};
  KernelRegisterResources(inst, &e, 1);
  g_endOn = IDOK;
  // No idle hook types anything here, so the result has to come from the wait being given up. The
  // lower-case name also shows that resource names match without regard to case.
  EXPECT_EQ(DialogBox(inst, "every", HWND(), TestDlgProc), 0);
}

TEST_F(Dialog, CutTemplatesAreRefused) {
  static std::vector<uint8_t> bytes = EveryControl();
  HINSTANCE inst(0x3303);
  g_endOn = IDOK;
  // Tries each proper prefix, from no bytes up to one short of the whole, registering it under the
  // same id each time. A cut at whatever field of the template must yield -1 and not a partly
  // built dialog.
  for (size_t n = 0; n < bytes.size(); ++n) {
    ResourceEntry e{RT_DIALOG, MAKEINTRESOURCE(2), bytes.data(), static_cast<DWORD>(n)};
    KernelRegisterResources(inst, &e, 1);
    EXPECT_EQ(DialogBox(inst, MAKEINTRESOURCE(2), HWND(), TestDlgProc), -1) << n;
  }
  ResourceEntry whole{RT_DIALOG, MAKEINTRESOURCE(2), bytes.data(), static_cast<DWORD>(bytes.size())};
  KernelRegisterResources(inst, &whole, 1);
  // The complete template does open. With no input coming it ends as cancelled, so 0 here, against
  // -1 above, separates "ran" from "refused".
  EXPECT_EQ(DialogBox(inst, MAKEINTRESOURCE(2), HWND(), TestDlgProc), 0);
  // A template in a global block, handed over without a size, is read no
  // further than the block's end: a cut one is refused, a whole one made.
  for (size_t n : {size_t(1), bytes.size() / 2, bytes.size() - 1, bytes.size()}) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(n));
    void* p = GlobalLock(g);
    std::memcpy(p, bytes.data(), n);
    HWND dlg = CreateDialogIndirect(inst, p, HWND(), TestDlgProc);
    // Checks both directions at once: a window must appear for the full size and must not for 1
    // byte, half, or one byte short.
    EXPECT_EQ(dlg != HWND(), n == bytes.size()) << n;
    if (dlg) DestroyWindow(dlg);
    GlobalUnlock(g);
    GlobalFree(g);
  }
}

TEST_F(Dialog, DlgItemIntReadsAndWritesNumbers) {
  HWND dlg = MakeEveryControl();
  ASSERT_TRUE(dlg);
  struct Case {
    const char* text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  };
  // Numbers are 16 bits wide. Signed -45 comes back as 65536 - 45 = 65491, with the surrounding
  // blanks accepted. 65535 fits unsigned but 65536 does not, and 40000 fails as signed because it
  // exceeds 32767. Failures give the value 0, so only the flag tells them from a real zero.
  const Case cases[] = {{"123", FALSE, TRUE, 123},   {" -45 ", TRUE, TRUE, static_cast<UINT>(static_cast<uint16_t>(-45))},
                        {"-45", FALSE, FALSE, 0},    {"12a", FALSE, FALSE, 0},
                        {"65535", FALSE, TRUE, 65535}, {"65536", FALSE, FALSE, 0},
                        {"40000", TRUE, FALSE, 0},   {"", FALSE, FALSE, 0}};
  for (const Case& c : cases) {
    SetDlgItemText(dlg, kEdit, c.text);
    // 7 is neither TRUE nor FALSE, so a call that left the flag untouched would fail the
    // comparison.
    BOOL ok = 7;
    EXPECT_EQ(GetDlgItemInt(dlg, kEdit, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(dlg, kEdit, static_cast<UINT>(-7), TRUE);
  char buf[8];
  GetDlgItemText(dlg, kEdit, buf, sizeof buf);
  EXPECT_STREQ(buf, "-7");
  DestroyWindow(dlg);
}

// ---- Edit fields ---------------------------------------------------------------------

TEST_F(Dialog, EditFieldKeepsItsLimitSelectionAndNotifies) {
  HWND dlg = MakeEveryControl();
  HWND edit = GetDlgItem(dlg, kEdit);
  // With a limit of four, A to D go in and E is refused.
  SendMessage(edit, EM_LIMITTEXT, 4, 0);
  g_commands.clear();
  SetFocus(edit);
  for (int vk : {'A', 'B', 'C', 'D', 'E'}) DialogKey(dlg, vk);
  char buf[16];
  GetWindowText(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "abcd");
  std::vector<int> codes;
  for (auto& c : g_commands)
    if (c.first == kEdit) codes.push_back(HIWORD(c.second));
  std::vector<int> want;  // the field had the focus already
  // Each accepted character reports EN_UPDATE and then EN_CHANGE. The refused fifth adds a single
  // EN_MAXTEXT and no change pair, making nine codes in all.
  for (int i = 0; i < 4; ++i) want.insert(want.end(), {EN_UPDATE, EN_CHANGE});
  want.push_back(EN_MAXTEXT);
  EXPECT_EQ(codes, want);
  // The selection is packed into lParam, start in the low word and end in the high word. Positions
  // 1 to 3 cover "bc", so typing X turns "abcd" into "axd" and leaves the caret after the x.
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(1, 3));
  EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELONG(1, 3));
  DialogKey(dlg, 'X');
  GetWindowText(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "axd");
  // Backspace removes the x, leaving "ad"; Home moves the caret to the front and Delete takes the
  // a, leaving "d".
  DialogKey(dlg, VK_BACK);
  DialogKey(dlg, VK_HOME);
  DialogKey(dlg, VK_DELETE);
  GetWindowText(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "d");
  // The end position 0xFFFF lies far past the text and is cut back to its length, 1.
  SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELONG(0, 1));
  DestroyWindow(dlg);
}

// ---- List boxes ------------------------------------------------------------------------

TEST_F(Dialog, ListBoxSelectsByMouseAndKeysAndNotifies) {
  HWND dlg = MakeEveryControl();
  HWND list = GetDlgItem(dlg, kList);
  // These join the three strings TestDlgProc added, which makes the six counted next.
  for (const char* s : {"kiwi", "banana", "cherry"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 6);
  std::vector<std::string> order;
  for (int i = 0; i < 6; ++i) {
    char buf[16];
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
    order.push_back(buf);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Apple", "banana", "cherry", "fig", "kiwi", "pear"}));
  g_commands.clear();
  RECT item;
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  // Item rectangles are in the list's client coordinates while Click takes screen coordinates, so
  // a point just inside item 2 is converted first.
  POINT p{item.left + 5, item.top + 2};
  ClientToScreen(list, &p);
  Click(p.x, p.y);
  PumpDialog(dlg);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), list);
  DialogKey(dlg, VK_DOWN);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
  DialogKey(dlg, 'P');
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 5);
  DialogKey(dlg, VK_HOME);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
  int changes = 0;
  for (auto& c : g_commands) changes += c.first == kList && HIWORD(c.second) == LBN_SELCHANGE;
  // One change for each of the four moves: the click to 2 (cherry), Down to 3 (fig), P to 5 (pear)
  // and Home to 0 (Apple).
  EXPECT_EQ(changes, 4);
  // Messages change the selection without a word to the parent.
  g_commands.clear();
  SendMessage(list, LB_SETCURSEL, 4, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4);
  EXPECT_TRUE(g_commands.empty());
  // A start index of -1 searches from the top. "FIG" finds "fig" at index 3, so the exact match
  // covers the whole string but ignores case.
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("FIG")), 3);
  // Index 9 is past the six items; the call must report the error without touching the null
  // buffer.
  EXPECT_EQ(SendMessage(list, LB_GETTEXT, 9, 0), LB_ERR);
  DestroyWindow(dlg);
}

struct OwnerLog {
  int measured = 0;
  int compared = 0;
  int drawn = 0;
  int deleted = 0;
};
OwnerLog g_owner;

// Plays the owner of the owner-drawn list: it supplies heights and sort order from the item data
// alone and counts each kind of request in g_owner.
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      ++g_owner.measured;
      // The last decimal digit of the data is added to 10, so 35, 12, 27 and 3 get heights 15, 12,
      // 17 and 13.
      mi->itemHeight = 10 + mi->itemData % 10;  // the data sets the height
      return TRUE;
    }
    case WM_COMPAREITEM: {
      auto* ci = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      ++g_owner.compared;
      // Compares explicitly instead of subtracting, since the data is unsigned and a difference
      // could wrap round.
      return ci->itemData1 < ci->itemData2 ? -1 : ci->itemData1 > ci->itemData2 ? 1 : 0;
    }
    case WM_DRAWITEM: ++g_owner.drawn; return TRUE;
    case WM_DELETEITEM: ++g_owner.deleted; return TRUE;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(Dialog, OwnerDrawnVariableListSortsAndMeasuresByItemData) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "OwnerTest";
  RegisterClass(&wc);
  g_owner = {};
  HWND owner = CreateWindow("OwnerTest", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, HWND(), HMENU(),
                            HINSTANCE(), nullptr);
  // Without LBS_HASSTRINGS the list stores the lParam of LB_ADDSTRING as item data, so plain
  // numbers can be added where a string pointer would normally go.
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_OWNERDRAWVARIABLE, 10, 10, 100, 200,
                           owner, HMENU(9), HINSTANCE(), nullptr);
  for (DWORD d : {35u, 12u, 27u, 3u}) SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
  std::vector<DWORD> data;
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<DWORD>(SendMessage(list, LB_GETITEMDATA, i, 0)));
  EXPECT_EQ(data, (std::vector<DWORD>{3, 12, 27, 35}));
  EXPECT_EQ(g_owner.measured, 4);
  EXPECT_GT(g_owner.compared, 0);
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 13);
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 1, 0), 12);
  RECT r;
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  // Item 2 starts below items 0 and 1: 13 + 12 = 25. Once item 0 is set to 20 the top moves to 20
  // + 12 = 32.
  EXPECT_EQ(r.top, 25);
  EXPECT_EQ(SendMessage(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(20, 0)), LB_OKAY);
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 32);
  UpdateWindow(list);
  // The heights now add up to 20 + 12 + 17 + 15 = 64, well inside the 200-pixel list, so all four
  // items are visible and must be drawn at least once.
  EXPECT_GE(g_owner.drawn, 4);
  DestroyWindow(owner);
  EXPECT_EQ(g_owner.deleted, 4);
}

TEST_F(Dialog, MultipleSelectionListTogglesItems) {
  HWND frame = MakeWindow("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
  HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_MULTIPLESEL | LBS_NOTIFY, 10, 10, 100, 200,
                           frame, HMENU(5), HINSTANCE(), nullptr);
  for (const char* s : {"a", "b", "c"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // Item 0 is clicked twice and so ends up unselected; items 1 and 2 are clicked once and stay
  // selected.
  for (int i : {0, 2, 0, 1}) {
    RECT r;
    SendMessage(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    POINT p{r.left + 3, r.top + 2};
    ClientToScreen(list, &p);
    Click(p.x, p.y);
    Pump();
  }
  int items[3] = {};
  ASSERT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
  SendMessage(list, LB_GETSELITEMS, 3, reinterpret_cast<LPARAM>(items));
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[1], 2);
  // LB_SETCURSEL belongs to single-selection lists, so a multiple-selection one answers with an
  // error.
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 0, 0), LB_ERR);
}

// ---- Clipboard -------------------------------------------------------------------------

std::vector<std::string> g_clip;
// The window after this one in the viewer chain, or null at the end. ClipProc must pass
// WM_DRAWCLIPBOARD on to it, or later viewers would miss the change.
HWND g_nextViewer;
// Serves both the owner and the viewer window, so g_clip holds the messages of the two in one
// sequence.
LRESULT ClipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_RENDERFORMAT: {
      g_clip.push_back("render " + std::to_string(wParam));
      HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 6);
      // Six bytes hold the five characters and the terminating zero.
      std::memcpy(GlobalLock(g), "late!", 6);
      GlobalUnlock(g);
      // The clipboard takes over the memory, so it is unlocked first and not freed here. The
      // clipboard is not opened either, because the window asking for the data already has it
      // open.
      SetClipboardData(static_cast<UINT>(wParam), HANDLE(g.value));
      return 0;
    }
    // Logs the request but supplies nothing, so formats still promised at this point stay
    // unrendered.
    case WM_RENDERALLFORMATS: g_clip.push_back("render all"); return 0;
    case WM_DESTROYCLIPBOARD: g_clip.push_back("destroy"); return 0;
    case WM_DRAWCLIPBOARD:
      g_clip.push_back("draw");
      if (g_nextViewer) SendMessage(g_nextViewer, msg, wParam, lParam);
      return 0;
    case WM_CHANGECBCHAIN:
      g_clip.push_back("chain");
      if (HWND(static_cast<uint16_t>(wParam)) == g_nextViewer) g_nextViewer = HWND(LOWORD(lParam));
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(Dialog, ClipboardRendersPromisedFormatsOnDemand) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ClipProc;
  wc.lpszClassName = "ClipTest";
  RegisterClass(&wc);
  g_clip.clear();
  g_nextViewer = HWND();
  HWND owner = CreateWindow("ClipTest", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
  HWND viewer = CreateWindow("ClipTest", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
  EXPECT_FALSE(SetClipboardViewer(viewer));
  UINT mine = RegisterClipboardFormat("Kwz Drawing");
  EXPECT_EQ(RegisterClipboardFormat("KWZ DRAWING"), mine);
  char name[32];
  EXPECT_EQ(GetClipboardFormatName(mine, name, sizeof name), 11);
  ASSERT_TRUE(OpenClipboard(owner));
  EXPECT_FALSE(OpenClipboard(viewer));
  // Emptying makes the window that opened the clipboard its owner. This has to come before the
  // null handles below, since it is the owner that is asked to render them.
  EmptyClipboard();
  // A null handle promises the format: it is counted and listed as available, though no data
  // exists until someone asks for it.
  SetClipboardData(mine, HANDLE());
  SetClipboardData(CF_TEXT, HANDLE());
  CloseClipboard();
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(OpenClipboard(viewer));
  // Enumeration starts from 0, follows the order in which the formats were set, and returns 0
  // after the last.
  EXPECT_EQ(EnumClipboardFormats(0), mine);
  EXPECT_EQ(EnumClipboardFormats(mine), UINT(CF_TEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
  // This first request sends WM_RENDERFORMAT to the owner, logged as "render 1" because CF_TEXT is
  // 1.
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(HGLOBAL(h.value))), "late!");
  GlobalUnlock(HGLOBAL(h.value));
  EXPECT_EQ(GetClipboardData(CF_TEXT), h);  // rendered once
  CloseClipboard();
  DestroyWindow(owner);
  EXPECT_EQ(CountClipboardFormats(), 1);  // what stayed promised went with the owner
  // No draw follows "render 1", so neither reading the data nor the owner's destruction counts as
  // new contents for the viewer. The log is compared before the viewer leaves the chain, so
  // "chain" is not expected.
  EXPECT_EQ(g_clip, (std::vector<std::string>{"draw", "draw", "render 1", "render all"}));
  EXPECT_TRUE(ChangeClipboardChain(viewer, HWND()));
  EXPECT_FALSE(GetClipboardViewer());
}

// ---- Hooks -------------------------------------------------------------------------------

std::vector<int> g_filterCodes;
HHOOK g_filter;
LRESULT FilterProc(int code, WPARAM wParam, LPARAM lParam) {
  g_filterCodes.push_back(code);
  return DefHookProc(code, wParam, lParam, &g_filter);
}
// The keys the filter heard, and whether it takes Tab for itself.
std::vector<WPARAM> g_filterKeys;
bool g_filterTakesTab = false;
// Logs key-down messages alone, so one key press makes one entry without its character or key-up
// message. Returning TRUE marks the message as taken, and the dialog code must then leave it
// alone.
LRESULT KeyFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && msg && msg->message == WM_KEYDOWN) {
    g_filterKeys.push_back(msg->wParam);
    if (g_filterTakesTab && msg->wParam == VK_TAB) return TRUE;
  }
  return DefHookProc(code, wParam, lParam, &g_filter);
}
int g_gets = 0;
HHOOK g_getHook;
// Counts calls and passes the message along by hook handle, whereas the WH_MSGFILTER procedures
// use DefHookProc with the address of g_filter.
LRESULT GetProc(int code, WPARAM wParam, LPARAM lParam) {
  ++g_gets;
  return CallNextHookEx(g_getHook, code, wParam, lParam);
}

TEST_F(Dialog, MessageFilterHooksHearTheDialogLoop) {
  static std::vector<uint8_t> bytes = EveryControl();
  HINSTANCE inst(0x3302);
  ResourceEntry e{RT_DIALOG, MAKEINTRESOURCE(1), bytes.data(), static_cast<DWORD>(bytes.size())};
  KernelRegisterResources(inst, &e, 1);
  g_filterCodes.clear();
  g_gets = 0;
  g_filter = SetWindowsHook(WH_MSGFILTER, FilterProc);
  g_getHook = SetWindowsHookEx(WH_GETMESSAGE, GetProc, HINSTANCE(), GetCurrentTask());
  g_endOn = IDOK;
  g_script = {VK_RETURN};
  g_scriptAt = 0;
  UserTestSetIdleHook(TypeScript);
  EXPECT_EQ(DialogBox(inst, MAKEINTRESOURCE(1), HWND(), TestDlgProc), IDOK + 1000);
  UserTestSetIdleHook(nullptr);
  ASSERT_FALSE(g_filterCodes.empty());
  for (int c : g_filterCodes) EXPECT_EQ(c, MSGF_DIALOGBOX);
  EXPECT_GT(g_gets, 0);
  // The older kind of hook is removed by type and procedure, the newer by handle. Removing the
  // same handle again must fail.
  EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, FilterProc));
  EXPECT_TRUE(UnhookWindowsHookEx(g_getHook));
  EXPECT_FALSE(UnhookWindowsHookEx(g_getHook));
}

// A modeless dialog's messages reach the filter through IsDialogMessage,
// once each, and a message the filter takes is not handled again; the
// modal loop shows each message to the filter once too.
TEST_F(Dialog, IsDialogMessageShowsTheFilterEachMessageOnce) {
  HWND top = MakeWindow("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  ASSERT_TRUE(top);
  HINSTANCE none = HINSTANCE();
  HWND a = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 10, 100, 20, top, HMENU(1), none, nullptr);
  HWND b = CreateWindow("BUTTON", "B", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 70, 100, 20, top, HMENU(3), none, nullptr);
  ASSERT_TRUE(a && b);
  g_filter = SetWindowsHook(WH_MSGFILTER, KeyFilterProc);
  g_filterKeys.clear();
  SetFocus(a);
  g_filterTakesTab = true;
  DialogKey(top, VK_TAB);
  EXPECT_EQ(GetFocus(), a) << "the filter took Tab";
  g_filterTakesTab = false;
  DialogKey(top, VK_TAB);
  EXPECT_EQ(GetFocus(), b);
  // The taken Tab and the one that moved the focus give one entry each; showing a message to the
  // filter twice would lengthen the list.
  EXPECT_EQ(g_filterKeys, (std::vector<WPARAM>{VK_TAB, VK_TAB}));
  DestroyWindow(top);

  static std::vector<uint8_t> bytes = EveryControl();
  HINSTANCE inst(0x3303);
  ResourceEntry e{RT_DIALOG, MAKEINTRESOURCE(1), bytes.data(), static_cast<DWORD>(bytes.size())};
  KernelRegisterResources(inst, &e, 1);
  // The filter stays installed for the modal half, so its log is cleared to leave just the
  // scripted Enter.
  g_filterKeys.clear();
  g_endOn = IDOK;
  g_script = {VK_RETURN};
  g_scriptAt = 0;
  UserTestSetIdleHook(TypeScript);
  EXPECT_EQ(DialogBox(inst, MAKEINTRESOURCE(1), HWND(), TestDlgProc), IDOK + 1000);
  UserTestSetIdleHook(nullptr);
  EXPECT_EQ(g_filterKeys, (std::vector<WPARAM>{VK_RETURN}));
  EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, KeyFilterProc));
}

}  // namespace
}  // namespace usertest

namespace usertest {
namespace {

// Writes the dialog with every control to the file KWZ_DIALOG_SHOT names,
// for looking at; the check is only that the dialog paints its own colours.
TEST_F(Dialog, EveryControlDialogPaints) {
  HWND dlg = MakeEveryControl();
  ASSERT_TRUE(dlg);
  SetDlgItemText(dlg, kEdit, "Drawing 1");
  CheckDlgButton(dlg, kBold, 1);
  UpdateWindow(dlg);
  Pump();
  RECT r;
  GetWindowRect(GetDlgItem(dlg, IDOK), &r);
  // Six pixels in from the corner is past the button's edge and clear of its centred caption, so
  // the plain face colour shows.
  EXPECT_EQ(ScreenPixel(r.left + 6, r.top + 6), GetSysColor(COLOR_BTNFACE));
  if (const char* path = std::getenv("KWZ_DIALOG_SHOT")) {
    EXPECT_TRUE(UserTestScreenshot(path));
  }
  HoldForScreenGrab();
  DestroyWindow(dlg);
}

// IsDialogMessage serves a plain overlapped window too: Tab walks its
// WS_TABSTOP children in order, skipping statics, and wraps round.
TEST_F(Dialog, TabWalksTheTabStopsOfAPlainWindow) {
  HWND top = MakeWindow("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
  ASSERT_TRUE(top);
  HINSTANCE inst = HINSTANCE();
  HWND a = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 10, 100, 20, top, HMENU(1), inst, nullptr);
  HWND label = CreateWindow("STATIC", "label", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, top, HMENU(2), inst, nullptr);
  HWND b = CreateWindow("BUTTON", "B", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 70, 100, 20, top, HMENU(3), inst, nullptr);
  HWND c = CreateWindow("BUTTON", "C", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, 10, 100, 100, 20, top, HMENU(4), inst, nullptr);
  ASSERT_TRUE(a && label && b && c);
  SetFocus(a);
  // Starting from a, Tab goes to b past the static label, then to c, wraps to a, and reaches b
  // again. Shift+Tab then steps back over the label to a.
  const HWND order[] = {b, c, a, b};
  for (HWND want : order) {
    DialogKey(top, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), GetDlgCtrlID(want));
  }
  DialogKey(top, VK_TAB, true);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), GetDlgCtrlID(a));
  DestroyWindow(top);
}

}  // namespace
}  // namespace usertest
