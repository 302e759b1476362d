// The program started and quit on the headless screen: the order of its
// start-up and shut-down, the refusal while another program holds the
// settings file, the command line, and the message loop's routing.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "app/frame/commands.h"
#include "app/frame/msgloop.h"
#include "base/msgbox.h"
#include "base/dlghelp.h"
#include "base/res/strings.h"
#include "base/preferences.h"
#include "base/utilities.h"
#include "model/upcalls.h"
#include "startup_fixture.h"

namespace {

// The recorders below are plain functions without a context argument, so what they note goes into
// these globals. SetUp empties the lists before a run.
std::vector<std::string> steps;
std::vector<std::string> sounds;
std::vector<std::string> boxes;         // "modal" or "modeless"
std::vector<std::string> documents;     // "mode name"
int sizeMessages = 0;
bool closeRequested = false;

// Sampled when the "message loop" step is reported. After AppMain has returned the frame is
// destroyed, so neither value could be read then.
int16_t sizePendingAtLoop = -1;
bool frameVisibleAtLoop = false;

// The default step recorder: it keeps each step's name in order, and at the last start-up step,
// when the frame exists and input has not begun, also samples the layout flag and the frame's
// visibility.
void RecordStep(const char* step) {
  steps.push_back(step);
  if (std::string(step) != "message loop") return;
  sizePendingAtLoop = SizePending;
  frameVisibleAtLoop = IsWindowVisible(FrameWindow) != 0;
}

// Stands in for the player: nothing is heard, and the caller is told that the sound was played.
BOOL RecordSound(const char* name, UINT) {
  sounds.push_back(name);
  return TRUE;
}

void RecordBox(HWND, bool modal) { boxes.push_back(modal ? "modal" : "modeless"); }

// One blank joins mode and name, so mode 3 with an empty name is recorded as "3 ", with the blank
// at the end, and mode 2 with a name as "2 picture.KWZ".
uint16_t RecordDocument(int16_t mode, const char* name) {
  documents.push_back(std::to_string(mode) + " " + name);
  return 0;
}

// The user closes the frame once the program waits for input.
void CloseFrameWhenIdle() {
  // The hook may be called before the frame exists, and again while the close is being handled.
  // Either way there is nothing to post.
  if (closeRequested || !FrameWindow) return;
  // Set before the post, so that one run gets a single WM_CLOSE however often the program falls
  // idle.
  closeRequested = true;
  // Posted, not sent: the close passes through the program's own message loop like a user's. It is
  // what lets AppMain return; without it the run would wait for input for ever.
  PostMessage(FrameWindow, WM_CLOSE, 0, 0);
}

// Each test runs AppMain whole, from class registration to the last shut-down step, in one call.
// Hooks record the steps, sounds, start-up boxes and document commands on the way, and the idle
// hook ends the run.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserTestReset();
    MessageBoxJournalClear();
    // An empty text removes the file, so a test starts from the built-in settings unless it writes
    // its own file before AppMain.
    WriteSettingsFile("");
    steps.clear();
    sounds.clear();
    boxes.clear();
    documents.clear();
    sizeMessages = 0;
    closeRequested = false;
    StartupStepRecorder = RecordStep;
    saved_ = StartupServices;
    StartupServices.showStartupBox = RecordBox;
    StartupServices.documentCommand = RecordDocument;
    savedSound_ = SoundServices;
    SoundServices.playSound = RecordSound;
    UserTestSetIdleHook(CloseFrameWhenIdle);
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    StartupStepRecorder = nullptr;
    StartupServices = saved_;
    SoundServices = savedSound_;
    UserTestReset();
    WriteSettingsFile("");
  }
  // True if the step was reported at least once in this run. The name must match exactly, and the
  // place in the order does not count.
  static bool Took(const std::string& step) {
    for (const std::string& s : steps) {
      if (s == step) return true;
    }
    return false;
  }

  StartupServiceTable saved_;
  SoundServiceTable savedSound_;
};

TEST_F(StartupTest, StartsInOrderAndShutsDownInOrder) {
  // What must hold while the program runs. It has to be noted at the message loop, because
  // shut-down deletes the atom, frees the table and destroys the frame before AppMain returns.
  struct Seen {
    bool atom, messages, cordic, frameVisible, onlineBooks;
    std::string caption;
  } seen{};
  WriteSettingsFile("[Utilities]\r\nBookDir=C:\\BOOKS\r\n");
  static Seen* seenAtLoop;
  // A lambda used as a plain function pointer cannot capture, so it reaches the local record
  // through a static pointer, set anew on each run.
  seenAtLoop = &seen;
  // This replaces the recorder SetUp installed, so it has to add to the step list itself, or the
  // comparison with the expected order would fail.
  StartupStepRecorder = [](const char* step) {
    steps.push_back(step);
    if (std::string(step) != "message loop") return;
    seenAtLoop->atom = GlobalFindAtom("PLOVA200_MODULE") != 0;
    // Registering a name again gives the number it already has, so equal numbers show that the
    // program registered these very names.
    seenAtLoop->messages = CanPasteGlyphboxMessage != 0 &&
                           RegisterWindowMessage("CanPasteGlyphbox") == CanPasteGlyphboxMessage &&
                           RegisterWindowMessage("PasteGlyphbox") == PasteGlyphboxMessage;
    seenAtLoop->cordic = CordicTable() != nullptr;
    seenAtLoop->frameVisible = IsWindowVisible(FrameWindow) != 0;
    // GetMenuState answers -1 for a command the menu does not hold, so any other value means that
    // the item is there.
    seenAtLoop->onlineBooks = GetMenuState(GetMenu(FrameWindow), CMD_ONLINE_BOOKS, MF_BYCOMMAND) != UINT(-1);
    char caption[32] = {};
    GetWindowText(FrameWindow, caption, sizeof caption);
    seenAtLoop->caption = caption;
  };

  EXPECT_EQ(AppMain(AppInstance, HINSTANCE(), "", SW_SHOWNORMAL), 0);

  const std::vector<std::string> expected = {
      "register classes", "count display colours", "settings file check", "load MUSCROLL", "bind CTL3D",
      "add atom", "tool and file defaults", "register messages", "built-in settings", "read settings",
      "document record", "object store", "shared blocks", "accelerators", "pen extensions", "create frame",
      "font setting", "outside programs' menu items", "editing engine", "bitmap table", "tool pens", "cursors", "global buffers", "CORDIC table",
      "command line", "OLE server", "show frame", "new drawing", "selection tool", "start-up sound",
      "start-up box", "message loop",
      // shut-down
      "free pens and libraries", "write settings", "delete atom", "free engines and store", "free blocks",
      "end 3-D look", "shut-down sound"};
  // The whole list is compared, so a step that is added, dropped or moved fails here and the
  // expected order must be changed with it.
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(seen.atom);
  EXPECT_TRUE(seen.messages);
  EXPECT_TRUE(seen.cordic);
  EXPECT_TRUE(seen.frameVisible);
  EXPECT_TRUE(seen.onlineBooks) << "BookDir names a directory";
  EXPECT_EQ(seen.caption, std::string(LoadStringStatic(IDS_PROGRAM_TITLE)));
  EXPECT_EQ(sounds, (std::vector<std::string>{"SOUND001.WAV", "SOUND002.WAV"}));
  EXPECT_EQ(boxes, std::vector<std::string>{"modal"});
  EXPECT_EQ(documents, std::vector<std::string>{"3 "});
  // Afterwards nothing of the run is left.
  EXPECT_EQ(GlobalFindAtom("PLOVA200_MODULE"), ATOM());
  EXPECT_EQ(CordicTable(), nullptr);
  EXPECT_FALSE(IsWindow(FrameWindow));
  EXPECT_TRUE(MessageBoxJournal().empty());
  // The settings were written at shut-down.
  char value[64];
  // The file written above has only a [Utilities] section and the default asked for is empty, so a
  // value found here can only have been written during the run.
  GetPrivateProfileString("Files", "Font name", "", value, sizeof value, kSettingsFile);
  EXPECT_STRNE(value, "");
}

TEST_F(StartupTest, RefusesWhileAnotherProgramHoldsTheSettingsFile) {
  WriteSettingsFile("[Preferences]\r\nGrid=On\r\n");
  // The lock is held by a child process until the holder goes out of scope at the end of the test,
  // so it covers the whole AppMain call.
  ExclusiveHolder holder(SettingsPath());
  ASSERT_TRUE(holder.held());
  // A refused start also returns 0. It is told from a normal run by the message box and by the
  // steps that are missing.
  EXPECT_EQ(AppMain(AppInstance, HINSTANCE(), "", SW_SHOWNORMAL), 0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Program start up");
  EXPECT_NE(MessageBoxJournal()[0].text.find("KWZ110.INI"), std::string::npos);
  EXPECT_FALSE(Took("load MUSCROLL"));
  EXPECT_FALSE(Took("create frame"));
  // The shut-down sound is absent too: a refused start does not go through the normal shut-down.
  EXPECT_TRUE(sounds.empty());
}

TEST_F(StartupTest, SettingsHeldAtShutDownAreNotWritten) {
  static HFILE held;
  held = HFILE_ERROR;
  StartupStepRecorder = [](const char* step) {
    steps.push_back(step);
    // The first step of shut-down: late enough that the start-up check has found the file free,
    // and early enough to come before the settings are written. OF_CREATE is needed because SetUp
    // removed the file.
    if (std::string(step) == "free pens and libraries") {
      OFSTRUCT of;
      held = OpenFile(SettingsPath().c_str(), &of, OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE);
    }
  };
  EXPECT_EQ(AppMain(AppInstance, HINSTANCE(), "", SW_SHOWNORMAL), 0);
  ASSERT_NE(held, HFILE_ERROR);
  // Closed before the value is read back below, so that the exclusive hold cannot get in the way
  // of that read.
  _lclose(held);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Orlavan Vexo .INI file busy");
  EXPECT_FALSE(Took("write settings"));
  EXPECT_TRUE(Took("free blocks"));  // the rest of the shut-down runs
  char value[64];
  GetPrivateProfileString("Files", "Font name", "", value, sizeof value, kSettingsFile);
  // The file was created empty by the hold, so an empty value shows that shut-down left it alone.
  EXPECT_STREQ(value, "");
}

TEST_F(StartupTest, StartsPlainMinimisedNamedOrToPrint) {
  // Only the plain, normal start brings the modal box and the first sound. A minimised start, a
  // named drawing or an embedding leaves just the shut-down sound. The minimised frame still
  // counts as visible, since IsWindowVisible does not look at the iconic state.
  struct Case {
    const char* line;
    int show;
    std::vector<std::string> documents;
    std::vector<std::string> sounds;
    std::vector<std::string> boxes;
    bool print;
    int16_t sizePending;  // the next WM_SIZE lays the view out: no WM_SIZE was sent
    bool visible;
  } cases[] = {
      {"", SW_SHOWNORMAL, {"3 "}, {"SOUND001.WAV", "SOUND002.WAV"}, {"modal"}, false, 0, true},
      {"", SW_SHOWMINNOACTIVE, {"3 "}, {"SOUND002.WAV"}, {}, false, 1, true},
      {"picture", SW_SHOWNORMAL, {"2 picture.KWZ"}, {"SOUND002.WAV"}, {}, false, 0, true},
      {"-p picture", SW_SHOWNORMAL, {"2 picture.KWZ"}, {"SOUND002.WAV"}, {}, true, 0, true},
      // Started by OLE the frame stays hidden until the server shows it.
      {"-Embedding", SW_SHOWNORMAL, {"3 "}, {"SOUND002.WAV"}, {}, false, 1, false},
  };
  for (const Case& c : cases) {
    // Run again for each case: the records must be empty, and closeRequested must be false, or the
    // idle hook would post no WM_CLOSE and the second run would not end.
    SetUp();
    EXPECT_EQ(AppMain(AppInstance, HINSTANCE(), c.line, c.show), 0) << c.line;
    EXPECT_EQ(documents, c.documents) << c.line;
    EXPECT_EQ(sounds, c.sounds) << c.line;
    EXPECT_EQ(boxes, c.boxes) << c.line;
    EXPECT_EQ(Took("post print"), c.print) << c.line;
    EXPECT_EQ(sizePendingAtLoop, c.sizePending) << c.line;
    EXPECT_EQ(frameVisibleAtLoop, c.visible) << c.line;
  }
}

TEST_F(StartupTest, TheOleServerShowsTheHiddenFrame) {
  // Only the loop step matters here, so no steps are kept. The frame must be hidden before the
  // server's call and visible straight after it, while the program is still running.
  StartupStepRecorder = [](const char* step) {
    if (std::string(step) != "message loop") return;
    EXPECT_FALSE(IsWindowVisible(FrameWindow));
    ShowFrameForServer();
    frameVisibleAtLoop = IsWindowVisible(FrameWindow) != 0;
  };
  EXPECT_EQ(AppMain(AppInstance, HINSTANCE(), "/EMBEDDING", SW_SHOWNORMAL), 0);
  EXPECT_TRUE(frameVisibleAtLoop);
}

TEST_F(StartupTest, SkippedStartupBoxShowsTheModelessSplash) {
  // The command line is the same as in the plain start, which shows the modal box, so this setting
  // alone makes the difference.
  WriteSettingsFile("[Preferences]\r\nSkip Startup box=On\r\n");
  EXPECT_EQ(AppMain(AppInstance, HINSTANCE(), "", SW_SHOWNORMAL), 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"modeless"});
}

TEST(CommandLine, OptionsAndTheDrawingName) {
  // The embedding option matches by its beginning in either case, so "-Embeddingfoo" counts and
  // "-Embed" does not; "-p" must be the whole word. Other "-" words are skipped, while a "/" word
  // that is no option is a name. Options count after the name too, the first name wins, and .KWZ
  // is added only where the name has no dot of its own, so "name." stays as it is.
  struct Case {
    const char* line;
    bool embedding;
    bool print;
    std::string drawing;
  } cases[] = {
      {"", false, false, ""},
      {"-Embedding", true, false, ""},
      {"/embedding", true, false, ""},
      {"-EMBEDDING", true, false, ""},
      {"-Embeddingfoo", true, false, ""},
      {"-Embed", false, false, ""},
      {"-p", false, true, ""},
      {"/P drawing", false, true, "drawing.KWZ"},
      {"-px drawing", false, false, "drawing.KWZ"},
      {"-unknown drawing", false, false, "drawing.KWZ"},
      {"\t first.kwz  second.kwz", false, false, "first.kwz"},
      // Names are taken whole, with their case: long ones, absolute ones
      // (a "/" word that is not an option), quoted ones with blanks.
      {"dir/sub\\longfilename.txt", false, false, "dir/sub\\longfilename.txt"},
      {"gen100000", false, false, "gen100000.KWZ"},
      {"/home/me/Journey.kwz -p", false, true, "/home/me/Journey.kwz"},
      {"/embedding /tmp/a", true, false, "/tmp/a.KWZ"},
      {"/pictures/x.kwz", false, false, "/pictures/x.kwz"},
      {"\"/home/me/My Drawings/a b.kwz\" second", false, false, "/home/me/My Drawings/a b.kwz"},
      {"name.", false, false, "name."},
      {"a.toolong", false, false, "a.toolong"},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.line);
    EXPECT_EQ(line.embedding, c.embedding) << c.line;
    EXPECT_EQ(line.print, c.print) << c.line;
    EXPECT_EQ(line.drawing, c.drawing) << c.line;
  }
}

TEST(CommandLine, NamesAreTakenWholeAndABareNameThatExistsKeepsIt) {
  // The name adds 150 + 8 + 72 = 230 characters to the temporary directory, and nothing of it
  // exists on disk. It must come back uncut, with the extension.
  std::string directory = std::string(::testing::TempDir()) + std::string(150, 'd');
  std::string line = directory + "/picture" + std::string(72, 'x');
  EXPECT_EQ(ParseCommandLine(line.c_str()).drawing, line + ".KWZ");
  // A file of the bare name is the one meant: no extension is supplied.
  std::string bare = std::string(::testing::TempDir()) + "kwznotes";
  // An empty file is enough, as only its existence matters. Once it is removed, the same text gets
  // the extension again, so the parser looks at the disk on each call.
  std::FILE* f = std::fopen(bare.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fclose(f);
  EXPECT_EQ(ParseCommandLine(bare.c_str()).drawing, bare);
  std::remove(bare.c_str());
  EXPECT_EQ(ParseCommandLine(bare.c_str()).drawing, bare + ".KWZ");
}

// ---- The message loop ---------------------------------------------------------------------

std::vector<std::string> received;

// Records what arrives at the window: an accelerator shows up as a command number, a message
// passed on as the character or system key itself.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) received.push_back("command " + std::to_string(wParam));
  if (message == WM_CHAR) received.push_back("char " + std::to_string(wParam));
  if (message == WM_SYSKEYDOWN) received.push_back("syskey " + std::to_string(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserTestReset();
    received.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "MessageLoopTest";
    if (!GetClassInfo(HINSTANCE(), wc.lpszClassName, &wc)) RegisterClass(&wc);
    frame_ = CreateWindow("MessageLoopTest", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, HWND(),
                          HMENU(), HINSTANCE(), nullptr);
    // Ctrl+M (character 13) is command 162, Home (a virtual key) command 170.
    static const BYTE table[] = {0, 13, 0, 162, 0, FVIRTKEY | 0x80, VK_HOME, 0, 170, 0};
    // Static, so that the entry and the bytes it points to stay valid after SetUp returns.
    static const ResourceEntry entry{RT_ACCELERATOR, "LoopTestAccel", table, sizeof table};
    KernelRegisterResources(AppInstance, &entry, 1);
    accelerators_ = LoadAccelerators(AppInstance, "LoopTestAccel");
    ASSERT_TRUE(accelerators_);
  }
  void TearDown() override { UserTestReset(); }

  // Ctrl's state is the one of the messages retrieved so far.
  static void Drain() {
    // There is no TranslateMessage here, so drained key messages produce no WM_CHAR that would add
    // to the received list.
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }

  // Routes one hand-made message, without queueing it, and returns the route taken; the received
  // list then shows what reached the window. The tool number matters to the system-key cases, and
  // 0 stands for a tool other than text.
  MessageRoute Route(UINT message, WPARAM wParam, bool control, int16_t tool = 0) {
    if (control) {
      UserTestKey(VK_CONTROL, TRUE);
      // The press has to be retrieved before the routing, or Ctrl would still read as up and
      // character 13 would pass for Enter.
      Drain();
    }
    // System keys come with Alt held (bit 29 of lParam).
    LPARAM lParam = message == WM_SYSKEYDOWN ? LPARAM(1) << 29 : 0;
    MSG msg{frame_, message, wParam, lParam, 0, {0, 0}};
    LoopTargets targets{frame_, HWND(), accelerators_, {HWND(), HWND(), HWND()}, tool};
    MessageRoute route = RouteMessage(targets, &msg);
    // Released and drained again, so that the next call starts with Ctrl up.
    if (control) UserTestKey(VK_CONTROL, FALSE);
    Drain();
    return route;
  }

  HWND frame_;
  HACCEL accelerators_;
};

// Ctrl+M and Enter both arrive as character 13, so only the state of Ctrl tells them apart: with
// it the window gets command 162, without it the character.
TEST_F(MessageLoopTest, ControlCharactersReachTheAcceleratorsOnlyWithCtrl) {
  EXPECT_EQ(Route(WM_CHAR, 13, true), MessageRoute::Accelerated);
  EXPECT_EQ(received, std::vector<std::string>{"command 162"});
  received.clear();
  // Enter typed into a field is a character, not Match attributes.
  EXPECT_EQ(Route(WM_CHAR, 13, false), MessageRoute::Dispatched);
  EXPECT_EQ(received, std::vector<std::string>{"char 13"});
  received.clear();
  EXPECT_EQ(Route(WM_CHAR, 'a', false), MessageRoute::Dispatched);
  EXPECT_EQ(received, std::vector<std::string>{"char 97"});
}

TEST_F(MessageLoopTest, KeysGoToTheAcceleratorsAndKeypadSystemKeysAreDroppedForText) {
  EXPECT_EQ(Route(WM_KEYDOWN, VK_HOME, false), MessageRoute::Accelerated);
  EXPECT_EQ(received, std::vector<std::string>{"command 170"});
  received.clear();
  constexpr int16_t kTextTool = 2;
  // These are the keys the keypad gives for 5, 9, 3, 1 and 7 without Num Lock. Home is dropped
  // too, although it has an accelerator as a plain key.
  for (WPARAM key : {WPARAM(VK_CLEAR), WPARAM(VK_PRIOR), WPARAM(VK_NEXT), WPARAM(VK_END), WPARAM(VK_HOME)}) {
    EXPECT_EQ(Route(WM_SYSKEYDOWN, key, false, kTextTool), MessageRoute::Dropped) << key;
  }
  EXPECT_TRUE(received.empty());
  // With another tool the same kind of key is passed on as usual; VK_END is 35.
  EXPECT_EQ(Route(WM_SYSKEYDOWN, VK_END, false, 0), MessageRoute::Dispatched);
  EXPECT_EQ(received, std::vector<std::string>{"syskey 35"});
}

}  // namespace
