// The Preferences and Display dialogs, scripted on the headless screen: what
// OK takes and writes (in the file's order), the undo ring resized only at
// OK, the palette rebuilt only when the dither box changed and the box
// offered only on a 256-colour screen, a held settings file, help, and the
// Display dialog's immediate changes and their undoing on Cancel.
#include "app/dialogs/prefsdlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/frame/commands.h"
#include "app/bars/iconbar.h"
#include "app/frame/programsettings.h"
#include "base/atombuffer.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "exchange/oleserver.h"
#include "model/upcalls.h"
#include "tests/support/dialog_script.h"
#include "frame_fixture.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "render/outputpalette.h"
#include "render/views.h"
#include "startup_fixture.h"

namespace {

// The key=value lines of [Preferences], in the file's order.
std::vector<std::string> PreferenceLines() {
  // The file is opened anew on each call, so a test sees what has been written so far. If it
  // cannot be opened the result is empty.
  std::ifstream in(SettingsPath());
  std::vector<std::string> lines;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    // getline takes away the line feed but leaves the carriage return of a CR LF ending, which
    // would make the comparisons fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // Each heading sets the flag again, so lines of any other section are passed over, wherever
      // it stands in the file.
      inSection = line == "[Preferences]";
      continue;
    }
    if (inSection && !line.empty()) lines.push_back(line);
  }
  return lines;
}

void ResetPreferenceState() {
  SetBuiltInSettings();
  // The handle sizes are worked out again after the built-in choices are back; otherwise they
  // would still fit the last test's choice.
  UpdateHandleSizes();
  // Whether guides show is kept apart from the settings above, so it is put back with its own
  // call.
  SetGuidesShown(1);
}

// ---- Preferences ---------------------------------------------------------------------------

class PreferencesDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dither cases change the screen; the next tests get it back as it was.
    screenWidth_ = GetSystemMetrics(SM_CXSCREEN);
    screenHeight_ = GetSystemMetrics(SM_CYSCREEN);
    // Emptied before each test, so that the lines a test finds are those its own dialog wrote.
    WriteSettingsFile("");
    ResetPreferenceState();
    UserTestReset();
    MessageBoxJournalClear();
    ClearEntryCallJournal();
    // An empty drawing for the editing engine to reset the undo ring over.
    ListRequest rq{};
    // Lists an earlier test left are freed before the list store is set up again.
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    for (int16_t list : {int16_t(1), int16_t(LIST_LINK_FRAMES)}) {
      rq.list = list;
      ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    }
    // Noted before the allocation, so that TearDown frees the buffer only if there was none when
    // the test began.
    ownBuffer_ = !AtomBuffer;
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    // Comes after the lists and the atom buffer have been made.
    ASSERT_EQ(Modify(MK_INITIALISE, nullptr), 0);
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    // The palette goes before the screen it was chosen for is replaced.
    DeleteAppPalette(HDC());
    GdiCreateScreen(screenWidth_, screenHeight_, 24);
    // Brings the program's idea of the colour depth back into line with the 24-bit screen just
    // made.
    CountDisplayColors(24, 1);
    // The editing engine is freed before the atom buffer and the lists, the reverse of the order
    // in SetUp.
    Modify(MK_FREE, nullptr);
    if (ownBuffer_) FreeAtomBuffer();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    WriteSettingsFile("");
    ResetPreferenceState();
  }
  // The screen of the depth, with the palette chosen for it.
  static void UseScreen(int bitsPerPixel) {
    // The output mode is chosen after the new screen exists, so that it suits that depth.
    ASSERT_TRUE(GdiCreateScreen(640, 480, bitsPerPixel));
    ChooseOutputMode();
  }
  static int Run(std::vector<DialogStep> steps) {
    return RunScripted(std::move(steps), [] { return RunPreferencesDialog(HWND()); });
  }
  bool ownBuffer_ = false;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

// A client linked to the user's drawing while Hotlink is off: the server
// holds a change back for it.
struct HeldLinkUpdate {
  // The OLECLIENT must stay the first member: the callback gets a pointer to it and casts that
  // back to the whole Client.
  struct Client {
    OLECLIENT base;
    std::vector<int> codes;
  };
  static int CALLBACK CallBack(LPOLECLIENT client, OLE_NOTIFICATION code, LPOLEOBJECT) {
    reinterpret_cast<Client*>(client)->codes.push_back(code);
    return 1;
  }
  inline static OLECLIENTVTBL table{CallBack};
  // OLE is given the address of this member when the link is made, so the object must stay where
  // it is while the link lasts.
  Client client{{&table}, {}};
  LPOLEOBJECT object = nullptr;
  std::string installed;
  HeldLinkUpdate() {
    char system[MAX_HOST_PATH];
    GetSystemDirectory(system, sizeof system);
    installed = std::string(system) + "/libzmcreg.so";
    // A link left by an interrupted run would make symlink fail.
    unlink(installed.c_str());
    EXPECT_EQ(symlink(KWZ_ZMCREG_LIBRARY, installed.c_str()), 0);
    OleTestReset();
    // The server starts once the library link is in place and the OLE state has been reset; the
    // document is registered before a client links to it.
    EXPECT_EQ(OleServerInit(), 0);
    EXPECT_EQ(RegisterOleDocument("/tmp/held.kwz"), 0);
    LHCLIENTDOC doc = 0;
    OleRegisterClientDoc("Writer", "letter.doc", 0, &doc);
    EXPECT_EQ(OleCreateLinkFromFile("StdFileEditing", &client.base, "OrlavanVexo", "/tmp/held.kwz", "", doc, "Link",
                                    &object, olerender_draw, 0),
              OLE_OK);
    // Hotlink is off in the built-in settings, so the change is not sent but held, and the count
    // of pending objects becomes 1.
    NotifyLinkClients();
    EXPECT_EQ(PendingServerObjects(), 1);
  }
  ~HeldLinkUpdate() {
    // The server shuts down first, while the OLE state and the registry keys it was set up with
    // are still there.
    ShutDownOleServer();
    OleTestReset();
    unlink(installed.c_str());
    RegDeleteKey(HKEY_CLASSES_ROOT, "OrlavanVexo");
    RegDeleteKey(HKEY_CLASSES_ROOT, ".KWZ");
  }
};

TEST_F(PreferencesDialogTest, OkTakesEveryChoiceAndWritesTheKeysInOrder) {
  HeldLinkUpdate held;
  // Confirms that nothing has reached the client yet, so the notification found later can only
  // come from the run of the dialog.
  ASSERT_TRUE(held.client.codes.empty());
  const int result = Run({
      Choose(IDC_PREF_UNDO, 3),         // "16"
      Choose(IDC_PREF_SENSITIVITY, 2),  // High
      Choose(IDC_PREF_HANDLE_SIZE, 0),  // Small
      Choose(IDC_PREF_CURVES, 2),       // Smoother
      Choose(IDC_PREF_FILLS, 1),        // 50%
      Tick(IDC_PREF_SKIP_STARTUP, true),
      Tick(IDC_PREF_REMOVE_POINTS, false),
      Tick(IDC_PREF_NOTIFY_ON_SAVE, false),  // Hotlink on
      Tick(IDC_PREF_TOOL_LOCK, true),
      Press(IDOK),
  });
  EXPECT_EQ(result, 1);
  const FramePreferenceValues& f = FramePreferences;
  EXPECT_EQ(f.undoSteps, 16);
  // The preference is just a number; this shows that the engine's undo ring really took the new
  // depth.
  EXPECT_EQ(ModifyEngine.depth, 16);
  EXPECT_EQ(SensitivityChoice, 2);
  EXPECT_EQ(HandleSizeChoice, 0);
  // Both values follow from a choice: High, index 2, gives a movement threshold of 2, and Small,
  // index 0, a handle half size of 4.
  EXPECT_EQ(MovementThreshold, 2);
  EXPECT_EQ(HandleHalfSize, 4);
  EXPECT_EQ(f.bezierOnScreen, 2);
  // The percentage is held as a divisor, so 50% is 2.
  EXPECT_EQ(f.blendDivisor, 2);
  EXPECT_EQ(f.skipStartupBox, 1);
  EXPECT_EQ(f.removeExcessPoints, 0);
  // The box is the opposite of the setting: taking the tick away from notify on save turns Hotlink
  // on.
  EXPECT_EQ(f.hotlink, 1);
  EXPECT_EQ(f.toolLock, 1);
  // Hotlink went from Off to On: the held-back link update goes out.
  EXPECT_EQ(held.client.codes, std::vector<int>{OLE_CHANGED});
  // OK writes all ten keys, changed or not: Dither is here although the script never touched it.
  // The choice shown as Smoother is written as Slow.
  const std::vector<std::string> expected = {
      "Blend on screen=50%", "Undo steps=16",    "Bezier on screen=Slow",
      "Sensitivity=High",    "Handle size=Small", "Dither=Off",
      "Import: Remove excess points=Off", "Skip Startup box=On", "Hotlink=On",
      "Tool Lock=On",
  };
  EXPECT_EQ(PreferenceLines(), expected);
}

TEST_F(PreferencesDialogTest, CancelChangesNothing) {
  const FramePreferenceValues before = FramePreferences;
  const int result = Run({
      Choose(IDC_PREF_UNDO, 0),
      Choose(IDC_PREF_HANDLE_SIZE, 2),
      Tick(IDC_PREF_TOOL_LOCK, true),
      Tick(IDC_PREF_NOTIFY_ON_SAVE, false),
      Press(IDCANCEL),
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::memcmp(&FramePreferences, &before, sizeof before), 0);
  // The handle choice lives outside FramePreferences, so the comparison above would not notice a
  // change to it.
  EXPECT_EQ(HandleSizeChoice, 1);
  EXPECT_FALSE(EntryCalled("SendPendingLinkUpdates"));
  // SetUp emptied the file, so no lines means that Cancel wrote nothing.
  EXPECT_TRUE(PreferenceLines().empty());
}

TEST_F(PreferencesDialogTest, UndoRingIsResizedAtOkNotWhenTheListChanges) {
  FramePreferences.undoSteps = 16;
  // Makes the ring follow the preference set above, so that the dialog opens with both at 16.
  Modify(MK_RESET_UNDO, nullptr);
  ASSERT_EQ(ModifyEngine.depth, 16);
  uint16_t depthBeforeOk = 0;
  Run({
      Choose(IDC_PREF_UNDO, 0),  // "2"
      Do([&] { depthBeforeOk = ModifyEngine.depth; }),
      Press(IDOK),
  });
  // Choosing 2 in the list had left the ring at 16; it shrinks when OK is pressed.
  EXPECT_EQ(depthBeforeOk, 16);
  EXPECT_EQ(FramePreferences.undoSteps, 2);
  EXPECT_EQ(ModifyEngine.depth, 2);
}

// The dither box is offered on a 256-colour screen only; OK with nothing
// changed rebuilds no palette and repaints nothing, and a grey box keeps
// the setting as it was.
TEST_F(PreferencesDialogTest, DitherBoxOnlyOnA256ColourScreen) {
  struct Case {
    int bitsPerPixel;
    int16_t dither;
    bool enabled;
  };
  // The 16-colour case starts with dithering on, so it would show a grey box being read as
  // unticked and clearing the setting.
  for (const Case& c : {Case{24, 0, false}, Case{8, 0, true}, Case{4, 1, false}}) {
    SCOPED_TRACE(c.bitsPerPixel);
    // Set before the screen is chosen, so that the palette noted below already fits the preference
    // and OK finds nothing to change.
    FramePreferences.dither = c.dither;
    UseScreen(c.bitsPerPixel);
    const HPALETTE palette = AppPalette.palette;
    const uint32_t repaints = RepaintAllViewsCalls;
    // Starts as the wrong answer, so that the check fails if the step does not run.
    bool enabled = !c.enabled;
    Run({
        [&](HWND d) { enabled = IsWindowEnabled(GetDlgItem(d, IDC_PREF_DITHER)) != 0; },
        Press(IDOK),
    });
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(FramePreferences.dither, c.dither);
    EXPECT_EQ(AppPalette.palette, palette);
    EXPECT_EQ(RepaintAllViewsCalls, repaints);
    // Each pass chooses a palette of its own, while TearDown deletes just the one in use at the
    // end.
    DeleteAppPalette(HDC());
  }
}

TEST_F(PreferencesDialogTest, ChangingOnlyTheDitherBoxRebuildsThePalette) {
  UseScreen(8);
  // The palette starts without the cube layout, so finding it afterwards proves a rebuild.
  ASSERT_FALSE(AppPalette.cubeLayout);
  const uint32_t repaints = RepaintAllViewsCalls;
  Run({Tick(IDC_PREF_DITHER, true), Press(IDOK)});
  EXPECT_EQ(FramePreferences.dither, 1);
  EXPECT_TRUE(AppPalette.cubeLayout);
  EXPECT_TRUE(AppPalette.palette);
  // Exactly one repaint of the views, however many things the new palette touches.
  EXPECT_EQ(RepaintAllViewsCalls, repaints + 1);
  // Dither is the sixth of the ten keys written, hence index 5.
  EXPECT_EQ(PreferenceLines().at(5), "Dither=On");
}

TEST_F(PreferencesDialogTest, HeldSettingsFileStillAppliesTheChoices) {
  WriteSettingsFile("[Preferences]\nTool Lock=Off\n");
  // Holds the file until the test body ends, which is before TearDown writes to it again.
  ExclusiveHolder holder(SettingsPath());
  ASSERT_TRUE(holder.held());
  // Queued before the dialog runs, because OK raises a message when the file cannot be written.
  MessageBoxScriptAnswers({IDOK});
  EXPECT_EQ(Run({Tick(IDC_PREF_TOOL_LOCK, true), Press(IDOK)}), 1);
  EXPECT_EQ(FramePreferences.toolLock, 1);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_NE(MessageBoxJournal()[0].text.find("KWZ110.INI is in use"), std::string::npos);
}

// ---- Display --------------------------------------------------------------------------------

RECT ChildRect(HWND window) {
  // Screen coordinates, so two readings show a move as well as a change of size.
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

uint8_t BarMode(uint16_t bar) {
  IconBarRequest rq{};
  rq.barId = bar;
  IconBarCommand(IB_GET_BAR_STATE, &rq);
  return rq.mode;
}

class DisplayDialogTest : public FrameTest {
 protected:
  void SetUp() override {
    WriteSettingsFile("");
    // Comes before the frame is set up, so that its bars and views start from the built-in
    // settings.
    ResetPreferenceState();
    FrameTest::SetUp();
    ViewSlots[0].inUse = 1;  // one drawing view for the rulers
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    FrameTest::TearDown();
    WriteSettingsFile("");
    ResetPreferenceState();
  }
  int Run(std::vector<DialogStep> steps) {
    // Goes through the menu command rather than calling the dialog, so the command's own handling
    // is tested too. The lambda captures this because Command belongs to the fixture.
    return RunScripted(std::move(steps), [this] { return static_cast<int>(Command(CMD_DISPLAY)); });
  }
};

TEST_F(DisplayDialogTest, RulersAndAFloatingIconBarApplyAtOnceAndCancelPutsThemBack) {
  ASSERT_EQ(BarMode(CommandIconBar), IBM_ATTACHED);
  // The client area stands for the frame's layout: it must move while the changes apply and return
  // to the same rectangle after Cancel.
  const RECT mdiBefore = ChildRect(Frame.mdiClient);
  uint8_t modeInside = IBM_ATTACHED;
  int16_t rulersInside = 0;
  bool mdiMoved = false;
  Run({
      Tick(IDC_DISP_RULERS, true),
      Press(IDC_DISP_ICONBAR_FLOATING),
      Do([&] {
        // Read in a step before Cancel, since the same values are back to normal once the dialog
        // has closed.
        modeInside = BarMode(CommandIconBar);
        rulersInside = ViewSlots[0].rulersShown;
        mdiMoved = !SameRect(ChildRect(Frame.mdiClient), mdiBefore);
      }),
      Press(IDCANCEL),
  });
  EXPECT_EQ(modeInside, IBM_FLOATING);
  EXPECT_EQ(rulersInside, 1);
  EXPECT_TRUE(mdiMoved);
  EXPECT_EQ(BarMode(CommandIconBar), IBM_ATTACHED);
  // The preference and the view's own flag are kept apart, so Cancel has to put back both.
  EXPECT_EQ(FramePreferences.rulers, 0);
  EXPECT_EQ(ViewSlots[0].rulersShown, 0);
  EXPECT_TRUE(SameRect(ChildRect(Frame.mdiClient), mdiBefore));
  EXPECT_TRUE(PreferenceLines().empty());
}

TEST_F(DisplayDialogTest, OkWritesTheDisplayKeysInOrder) {
  const uint32_t repaints = RepaintAllViewsCalls;
  Run({
      Tick(IDC_DISP_GRID, true),
      Tick(IDC_DISP_GUIDES, false),
      Tick(IDC_DISP_STATUS_BAR, false),
      Press(IDOK),
  });
  EXPECT_EQ(FramePreferences.grid, 1);
  EXPECT_EQ(GuidesShown, 0);
  // A lower bound, not an exact count: at least two repaints must come from the changes made.
  EXPECT_GE(RepaintAllViewsCalls, repaints + 2);
  // There is no key for guides among the seven, so that choice is checked through GuidesShown
  // alone.
  const std::vector<std::string> expected = {
      "Small icons=Off", "Display bar=On",     "Rulers=Off", "Status bar=Off",
      "Grid=On",         "Selection marks=On", "Draw bitmaps in outline=Off",
  };
  EXPECT_EQ(PreferenceLines(), expected);
}

TEST_F(DisplayDialogTest, HidingTheIconBarGreysItsPlacement) {
  // Both start as the opposite of what is expected, so a step that does not run cannot pass.
  bool fixedEnabled = true;
  uint16_t visibleInside = 1;
  Run({
      Tick(IDC_DISP_ICONBAR, false),
      [&](HWND d) {
        fixedEnabled = IsWindowEnabled(GetDlgItem(d, IDC_DISP_ICONBAR_FIXED)) != 0;
        IconBarRequest rq{};
        rq.barId = CommandIconBar;
        // Asks the bar itself, which shows that it was hidden while the dialog was still open.
        IconBarCommand(IB_GET_VISIBLE, &rq);
        visibleInside = rq.flag;
      },
      Press(IDCANCEL),
  });
  EXPECT_FALSE(fixedEnabled);
  EXPECT_EQ(visibleInside, 0);
  IconBarRequest rq{};
  rq.barId = CommandIconBar;
  IconBarCommand(IB_GET_VISIBLE, &rq);
  // Asked again after Cancel, when the bar must be visible once more.
  EXPECT_EQ(rq.flag, 1);
}

// Both dialogs answer their Help button and F1 with their command's context.
TEST_F(DisplayDialogTest, HelpShowsTheCommandsContext) {
  struct Case {
    uint16_t command;
    int16_t context;
  };
  for (const Case& c : {Case{CMD_PREFERENCES, kPreferencesHelpContext}, Case{CMD_DISPLAY, kDisplayHelpContext}}) {
    for (bool key : {false, true}) {
      // The last digit tells the two ways apart in a failure: 0 for the Help button, 1 for F1.
      SCOPED_TRACE(c.command * 10 + key);
      // Cleared on each pass, so that the request left by the pass before cannot satisfy the
      // checks.
      LastHelpRequest = HelpRequest{};
      RunScripted({[key](HWND d) {
                     if (key)
                       SendMessage(d, WM_KEYDOWN, VK_F1, 0);
                     else
                       SendMessage(d, WM_COMMAND, IDC_DIALOG_HELP, MAKELPARAM(0, BN_CLICKED));
                   },
                   Press(IDCANCEL)},
                  [&] { return static_cast<int>(Command(c.command)); });
      EXPECT_EQ(LastHelpRequest.kind, kHelpContext);
      EXPECT_EQ(LastHelpRequest.context, c.context);
    }
  }
}

}  // namespace
