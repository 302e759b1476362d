// Accelerators: tables from resources, translation of virtual keys and
// characters with their shift states, the menu messages that come first,
// disabled items, iconic and captured windows, bad tables.
#include <string>
#include <vector>

#include "session.h"

using namespace usertest;

namespace {

// Log of the messages the frame receives, in order. It is global because the window procedure is a
// plain function; SetUp empties it.
std::vector<std::string> g_seen;
bool g_greyNewOnInit = false;
std::vector<int> g_barHilite;  // per WM_COMMAND: the bar item shown selected meanwhile, -1 none

LRESULT AccelOwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITMENU: g_seen.push_back("init"); break;
    case WM_INITMENUPOPUP:
      // The low word of lp is the popup's position in the bar, and the high word is set for the
      // system menu.
      g_seen.push_back("popup " + std::to_string(LOWORD(lp)) + (HIWORD(lp) ? " sys" : ""));
      // Greys New at the last moment, after the key was matched but before its command is sent.
      if (g_greyNewOnInit) EnableMenuItem(HMENU(wp), 101, MF_BYCOMMAND | MF_GRAYED);
      break;
    case WM_COMMAND:
      // A high word of 1 in lp marks a command that came from an accelerator.
      g_seen.push_back("command " + std::to_string(wp) + (lp == MAKELPARAM(0, 1) ? " accel" : " other"));
      // Looks at the bar while the command is being handled, since the highlight is gone once it
      // returns. Item 0 is File, and the next line replaces the result with 1 if Edit is
      // highlighted.
      g_barHilite.push_back(GetMenuState(GetMenu(h), 0, MF_BYPOSITION) & MF_HILITE ? 0 : -1);
      if (GetMenuState(GetMenu(h), 1, MF_BYPOSITION) & MF_HILITE) g_barHilite.back() = 1;
      return 0;
    case WM_SYSCOMMAND:
      g_seen.push_back("syscommand " + std::to_string(wp));
      // Keeps SC_CLOSE from DefWindowProc, which would close the frame in the middle of a test.
      return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

// Appends one table entry of five bytes: flags, then key and command with the low byte first.
// Ctrl+N with command 101 ends in 0x4E, 0, 0x65, 0.
void Entry(std::vector<uint8_t>& b, BYTE flags, WORD key, WORD cmd) {
  b.insert(b.end(), {flags, static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(cmd),
                     static_cast<uint8_t>(cmd >> 8)});
}

// The 0x80 in the last entry's flags marks the end of the table. The vector is static, so the
// bytes handed over as a resource stay in place.
const std::vector<uint8_t>& Table() {
  static const std::vector<uint8_t> t = [] {
    std::vector<uint8_t> b;
    Entry(b, FVIRTKEY | FCONTROL, 'N', 101);
    Entry(b, FVIRTKEY | FCONTROL | FNOINVERT, 'X', 202);
    Entry(b, FVIRTKEY | FSHIFT, VK_DELETE, 202);
    Entry(b, 0, 26, 201);  // Ctrl+Z as its control character
    Entry(b, FVIRTKEY, VK_F3, 180);
    Entry(b, FVIRTKEY | FCONTROL, VK_LEFT, 312);
    Entry(b, FVIRTKEY | FCONTROL | FALT, VK_LEFT, 328);
    Entry(b, FVIRTKEY | FALT | 0x80, VK_BACK, SC_CLOSE);
    return b;
  }();
  return t;
}

// File (New 101), Edit (Undo 201 greyed, Cut 202).
HMENU MakeBar() {
  // File is item 0 and Edit item 1, the positions the message log and g_barHilite report. The key
  // names after the tabs are display text; the accelerator table decides what keys do.
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), edit = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 101, "&New\tCtrl+N");
  AppendMenu(edit, MF_STRING | MF_GRAYED, 201, "&Undo\tCtrl+Z");
  AppendMenu(edit, MF_STRING, 202, "Cu&t\tShift+Del");
  AppendMenu(bar, MF_POPUP, file.value, "&File");
  AppendMenu(bar, MF_POPUP, edit.value, "&Edit");
  return bar;
}

class Accelerators : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    g_seen.clear();
    g_barHilite.clear();
    g_greyNewOnInit = false;
    WNDCLASS wc{};
    wc.lpfnWndProc = AccelOwnerProc;
    wc.lpszClassName = "AccelOwner";
    RegisterClass(&wc);
    frame = CreateWindow("AccelOwner", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, HWND(), MakeBar(),
                         HINSTANCE(), nullptr);
    GetSystemMenu(frame, FALSE);
    SetActiveWindow(frame);
    SetFocus(frame);
    static const HINSTANCE inst(0x2401);
    ResourceEntry res[] = {{RT_ACCELERATOR, "MelkAccel", Table().data(), static_cast<DWORD>(Table().size())}};
    KernelRegisterResources(inst, res, 1);
    // Registered as "MelkAccel" and loaded in capitals: names are matched ignoring case.
    accel = LoadAccelerators(inst, "MELKACCEL");
    // Handles the messages from creating and activating the frame, so that the log starts empty
    // for the test.
    Pump();
    g_seen.clear();
  }
  void TearDown() override {
    DestroyWindow(frame);
    UnregisterClass("AccelOwner", HINSTANCE());
    Session::TearDown();
  }
  // Runs the queue as a program's loop does: translated messages stop there.
  int Run() {
    int translated = 0;
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
      // A translated key has already had its effect and must not be dispatched as well.
      if (TranslateAccelerator(frame, accel, &m)) {
        ++translated;
        continue;
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return translated;
  }
  // Queues the whole chord before Run looks at it. The modifier is up again by then, so
  // translation has to use the key state that belongs to each message.
  void Chord(int modifier, int vk) {
    UserTestKey(modifier, TRUE);
    Key(vk);
    UserTestKey(modifier, FALSE);
  }
  HWND frame;
  HACCEL accel;
};

using Seen = std::vector<std::string>;

}  // namespace

TEST_F(Accelerators, KeysAndCharactersTranslateWithTheMenuMessagesFirst) {
  ASSERT_TRUE(accel);
  // A greyed command counts as translated although no WM_COMMAND follows, so its key isn't handed
  // on as ordinary input. Commands found in no menu skip the menu messages.
  struct Case {
    const char* what;
    int modifier;  // 0: none
    int vk;
    Seen seen;
    int translated;
  } cases[] = {
      {"Ctrl+N", VK_CONTROL, 'N', {"init", "popup 0", "command 101 accel"}, 1},
      {"N alone", 0, 'N', {}, 0},
      {"Shift+N (wrong shift state)", VK_SHIFT, 'N', {}, 0},
      {"Shift+Del", VK_SHIFT, VK_DELETE, {"init", "popup 1", "command 202 accel"}, 1},
      {"Ctrl+Z on a greyed item", VK_CONTROL, 'Z', {"init", "popup 1"}, 1},
      {"F3, in no menu", 0, VK_F3, {"command 180 accel"}, 1},
      {"Alt+Backspace, in the system menu", VK_MENU, VK_BACK, {"init", "syscommand " + std::to_string(SC_CLOSE)}, 1},
      {"Ctrl+Left, not Ctrl+Alt+Left", VK_CONTROL, VK_LEFT, {"command 312 accel"}, 1},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    if (c.modifier) Chord(c.modifier, c.vk);
    else Key(c.vk);
    EXPECT_EQ(Run(), c.translated) << c.what;
    EXPECT_EQ(g_seen, c.seen) << c.what;
  }
  // Alt held with Ctrl: the key comes as WM_KEYDOWN, and Alt still counts.
  g_seen.clear();
  UserTestKey(VK_CONTROL, TRUE);
  Chord(VK_MENU, VK_LEFT);
  UserTestKey(VK_CONTROL, FALSE);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(g_seen, Seen{"command 328 accel"});
  // The bar item holding the command shows selected while it runs, and
  // not with FNOINVERT nor for a command in no menu.
  g_seen.clear();
  g_barHilite.clear();
  Chord(VK_CONTROL, 'N');
  Chord(VK_SHIFT, VK_DELETE);
  Chord(VK_CONTROL, 'X');
  Key(VK_F3);
  Run();
  EXPECT_EQ(g_barHilite, (std::vector<int>{0, 1, -1, -1}));
  EXPECT_EQ(GetMenuState(GetMenu(frame), 0, MF_BYPOSITION) & MF_HILITE, 0) << "and is plain again after";
  // The same name loads the same table; missing tables give 0.
  EXPECT_EQ(LoadAccelerators(HINSTANCE(0x2401), "melkaccel"), accel);
  EXPECT_FALSE(LoadAccelerators(HINSTANCE(0x2401), "NONE"));
  // With no table the call must return 0 without touching the message, which is null here.
  EXPECT_EQ(TranslateAccelerator(frame, HACCEL(), nullptr), 0);
}

TEST_F(Accelerators, AnItemGreyedWhileTheMenuUpdatesIsNotSent) {
  g_greyNewOnInit = true;
  Chord(VK_CONTROL, 'N');
  // The item's state has to be read after the popup message, not before. The key is still used up.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(g_seen, (Seen{"init", "popup 0"}));
}

TEST_F(Accelerators, IconicAndCapturedWindowsSkipTheMenuMessages) {
  SetCapture(frame);
  Chord(VK_CONTROL, 'N');
  Run();
  EXPECT_EQ(g_seen, (Seen{"command 101 accel"})) << "captured: no menu messages, the command still comes";
  ReleaseCapture();
  ShowWindow(frame, SW_MINIMIZE);
  Pump();
  g_seen.clear();
  SetFocus(frame);
  Chord(VK_CONTROL, 'N');
  Key(VK_F3);
  // Both keys are translated, even though just one of them leads to a command.
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(g_seen, (Seen{"command 180 accel"})) << "iconic: a bar command is not sent, one in no menu is";
}

TEST_F(Accelerators, CutTablesAreRefused) {
  static const HINSTANCE inst(0x2402);
  static const std::vector<uint8_t> whole = Table();
  static std::vector<std::vector<uint8_t>> cuts;
  cuts.clear();
  // Entries are five bytes long. The cuts leave nothing, part of the first entry, one whole entry
  // without an end mark, two entries and two bytes, and four entries and four bytes.
  for (size_t n : {0, 3, 5, 12, 24}) cuts.emplace_back(whole.begin(), whole.begin() + n);
  std::vector<uint8_t> noLast = whole;
  // Five bytes from the end is the flags byte of the last entry. Every entry is whole here, but
  // nothing says where the table stops.
  noLast[noLast.size() - 5] &= 0x7F;  // the last entry's end mark removed
  cuts.push_back(noLast);
  for (size_t i = 0; i < cuts.size(); ++i) {
    std::string name = "CUT" + std::to_string(i);
    static std::vector<std::string> names;
    names.push_back(name);
    ResourceEntry res{RT_ACCELERATOR, names.back().c_str(), cuts[i].data(), static_cast<DWORD>(cuts[i].size())};
    KernelRegisterResources(inst, &res, 1);
    EXPECT_FALSE(LoadAccelerators(inst, name.c_str())) << name;
  }
}
