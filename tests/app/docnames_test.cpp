// A drawing keeps the name the user gave it, on every road the whole
// program offers: Save As, Save, the recent-file list and the command line
// take the name whole, with its case, and a save that cannot be made says
// why and leaves nothing behind.
#include <gtest/gtest.h>
#include <win16/win16.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/document.h"
#include "base/frameservices.h"
#include "base/toolevent.h"
#include "session_fixture.h"

namespace {

using namespace session;
namespace fs = std::filesystem;

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> MessageTexts() {
  std::vector<std::string> texts;
  for (const MessageBoxRecord& m : MessageBoxJournal()) texts.push_back(m.text);
  return texts;
}

// Draws a closed path with the Pen and saves it through Save As under the
// typed name in the settings' drawing directory; the program then exits.
void SaveADrawingAs(const std::string& documents, const char* typed) {
  WriteSessionSettings(documents);
  static std::string name, title;
  name = typed;
  ASSERT_EQ(Session::Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolPen)); break;
                case 1: DrawClosedPenPath(0); break;
                case 2: ChooseFromTheFileMenu(kMnemonicSaveAs); break;
                case 3: TypeIntoTheFileDialog(name.c_str(), &title); break;
                case 4: ExitThroughTheFileMenu(); break;
                default: break;
              }
            }),
            0);
}

// What a start-up with the command line shows: the drawing's name and
// objects, and the messages it gave.
struct Opened {
  std::string path;
  Seen seen;
  std::vector<std::string> messages;
};
Opened g_opened;

Opened StartWith(const std::string& commandLine) {
  g_opened = Opened{};
  Session::Run(commandLine.c_str(), [](int step) {
    if (step != 0) return;
    g_opened.path = DocumentPath();
    g_opened.seen = Look();
    g_opened.messages = MessageTexts();
    ExitThroughTheFileMenu();
  });
  return g_opened;
}

// Save As a long name in mixed case, an edit, Ctrl+S, a new drawing, and
// the recent-file list: one file on disk under the name typed, holding the
// edit, and the title shows that name.
TEST_F(Session, ALongMixedCaseNameIsSavedAndReopenedWhole) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  static Seen drawn, reopened;
  static std::string saveTitle, titleAfterSave, titleReopened;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolPen)); break;
                case 1: DrawClosedPenPath(0); break;
                case 2: ChooseFromTheFileMenu(kMnemonicSaveAs); break;
                case 3: TypeIntoTheFileDialog("LongDrawingName.kwz", &saveTitle); break;
                case 4:
                  titleAfterSave = ActiveViewTitle();
                  ClickAt(ToolButtonPoint(kToolPen));
                  break;
                case 5: DrawClosedPenPath(250); break;
                case 6:
                  drawn = Look();
                  PressWith(VK_CONTROL, 'S');
                  break;
                case 7: ChooseFromTheFileMenu('N'); break;
                case 8: ChooseFromTheFileMenu('1'); break;
                case 9:
                  reopened = Look();
                  titleReopened = ActiveViewTitle();
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(saveTitle, "Save As");
  EXPECT_EQ(Listing(scratch.path), std::vector<std::string>{"LongDrawingName.kwz"});
  EXPECT_EQ(titleAfterSave, "Preview - LongDrawingName.kwz");
  ASSERT_EQ(drawn.objects.size(), 1u);
  EXPECT_EQ(drawn.objects.begin()->second.size(), 2u) << "the edit after Save As";
  EXPECT_EQ(reopened.objects, drawn.objects);
  EXPECT_EQ(titleReopened, "Preview - LongDrawingName.kwz");
  EXPECT_TRUE(MessageBoxJournal().empty()) << MessageBoxJournal()[0].text;
}

// A name typed in ANSI is saved under its UTF-8 spelling on the host; the
// Open dialog lists it in ANSI beside the names it can spell and leaves out
// one it cannot, and opens the drawing chosen.
TEST_F(Session, HostUtf8NamesAreSavedListedAndOpenedInAnsi) {
  ScratchDirectory scratch;
  SaveADrawingAs(scratch.path, "Caf\xE9.kwz");
  ASSERT_EQ(Listing(scratch.path), std::vector<std::string>{"Caf\xC3\xA9.kwz"});
  fs::copy_file(scratch.path + "/Caf\xC3\xA9.kwz", scratch.path + "/\xE6\x97\xA5.kwz");
  WriteSessionSettings(scratch.path);
  static std::vector<std::string> listed;
  static std::string title, opened;
  static size_t objects = 0;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseFromTheFileMenu(kMnemonicOpen); break;
                case 1: {
                  HWND list = GetDlgItem(GetActiveWindow(), lst1);
                  int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
                  for (int i = 0; i < n; ++i) {
                    char text[256] = "";
                    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    listed.push_back(text);
                  }
                  TypeIntoTheFileDialog("Caf\xE9.kwz", &title);
                  break;
                }
                case 2:
                  opened = DocumentPath();
                  objects = Look().objects.size();
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(title, "Open");
  EXPECT_EQ(listed, std::vector<std::string>{"Caf\xE9.kwz"});
  EXPECT_EQ(opened, scratch.path + "/Caf\xE9.kwz");
  EXPECT_EQ(objects, 1u);
  EXPECT_TRUE(MessageBoxJournal().empty()) << MessageBoxJournal()[0].text;
}

// File > Import of a bitmap larger than the program can hold (a header
// claiming 4096 by 4096 pixels of 24 bits, 48 MB) says it is too large and
// places nothing.
TEST_F(Session, ImportingAPictureTooLargeToHoldSaysSo) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  std::string header(54, '\0');
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) header[at + i] = char(v >> (8 * i));
  };
  header[0] = 'B', header[1] = 'M';
  put(10, 54, 4), put(14, 40, 4), put(18, 4096, 4), put(22, 4096, 4), put(26, 1, 2), put(28, 24, 2);
  static std::string path;
  path = scratch.path + "/large.bmp";
  std::ofstream(path, std::ios::binary) << header;
  static std::string title;
  static std::vector<std::string> messages, captions;
  static size_t objects = 0;
  constexpr int kBmpEntry = 3;  // the import list's Windows bitmap entry
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseFromTheFileMenu('I'); break;
                case 1: {
                  HWND dialog = GetActiveWindow();
                  SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, kBmpEntry, 0);
                  SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(0, CBN_SELCHANGE));
                  MessageBoxJournalClear();
                  MessageBoxScriptAnswers({IDOK});
                  TypeIntoTheFileDialog(path.c_str(), &title);
                  break;
                }
                case 2:
                  messages = MessageTexts();
                  for (const MessageBoxRecord& m : MessageBoxJournal()) captions.push_back(m.caption);
                  objects = Look().objects.size();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(title, "Import");
  EXPECT_EQ(messages, std::vector<std::string>{"The picture is too large to import."});
  EXPECT_EQ(captions, std::vector<std::string>{"Import"});
  EXPECT_EQ(objects, 0u);
}

// The command line names the drawing whole: an absolute path, a relative
// one, a long name beside its 8.3 cut, a name in another case; a missing
// file and a file that is no drawing are told apart, each naming the file.
TEST_F(Session, TheCommandLineOpensTheNamedFileWhole) {
  ScratchDirectory scratch;
  SaveADrawingAs(scratch.path, "gen100000.kwz");
  const std::string drawing = scratch.path + "/gen100000.kwz";
  ASSERT_TRUE(fs::exists(drawing));
  std::ofstream(scratch.path + "/gen10000.kwz") << "not a drawing";
  std::ofstream(scratch.path + "/empty.kwz");
  WriteSessionSettings(scratch.path);

  Opened absolute = StartWith(drawing);
  EXPECT_EQ(absolute.path, drawing);
  EXPECT_EQ(absolute.seen.objects.size(), 1u);
  EXPECT_TRUE(absolute.messages.empty());

  char here[4096];
  ASSERT_TRUE(getcwd(here, sizeof here));
  ASSERT_EQ(chdir(scratch.path.c_str()), 0);
  Opened relative = StartWith("gen100000");
  Opened otherCase = StartWith("GEN100000.KWZ");
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(relative.path, drawing) << "the default extension is supplied";
  EXPECT_EQ(relative.seen.objects.size(), 1u);
  EXPECT_TRUE(relative.messages.empty());
  EXPECT_EQ(otherCase.path, drawing) << "the name as it is on the disk";

  const std::string missing = scratch.path + "/nowhere/Missing.kwz";
  Opened gone = StartWith(missing);
  EXPECT_EQ(gone.path, "");
  EXPECT_EQ(gone.messages, std::vector<std::string>{"File not found.\n" + missing});

  for (const char* foreign : {"gen10000.kwz", "empty.kwz"}) {
    Opened bad = StartWith(scratch.path + "/" + foreign);
    EXPECT_EQ(bad.path, "") << foreign;
    EXPECT_EQ(bad.messages, std::vector<std::string>{"Incompatible file type.\n" + scratch.path + "/" + foreign})
        << foreign;
  }
}

// Ctrl+S over a drawing made read-only meanwhile, and over one on a full
// disk (a short write, or a commit refused for want of room): the message
// says why, the old file is as it was, nothing is left
// beside it, and the drawing still counts as changed.
TEST_F(Session, AFailedSaveSaysWhyAndLeavesNothingBehind) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  static std::string path, before, saveTitle;
  static std::vector<std::string> listingReadOnly, messagesReadOnly, messagesFull, messagesCommit;
  static std::string bytesReadOnly, bytesFull, bytesCommit;
  static int16_t savedAfter = -1;
  path = scratch.path + "/Kept.kwz";
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolPen)); break;
                case 1: DrawClosedPenPath(0); break;
                case 2: ChooseFromTheFileMenu(kMnemonicSaveAs); break;
                case 3: TypeIntoTheFileDialog("Kept.kwz", &saveTitle); break;
                case 4:
                  before = Bytes(path);
                  chmod(path.c_str(), 0444);
                  ClickAt(ToolButtonPoint(kToolPen));
                  break;
                case 5: DrawClosedPenPath(250); break;
                case 6:
                  MessageBoxJournalClear();
                  MessageBoxScriptAnswers({IDOK});
                  PressWith(VK_CONTROL, 'S');
                  break;
                case 7:
                  messagesReadOnly = MessageTexts();
                  listingReadOnly = Listing(fs::path(path).parent_path().string());
                  bytesReadOnly = Bytes(path);
                  chmod(path.c_str(), 0644);
                  MessageBoxJournalClear();
                  MessageBoxScriptAnswers({IDOK});
                  KernelTestFailWritesAfter(200);
                  PressWith(VK_CONTROL, 'S');
                  break;
                case 8:
                  KernelTestFailWritesAfter(0xFFFFFFFF);
                  messagesFull = MessageTexts();
                  bytesFull = Bytes(path);
                  MessageBoxJournalClear();
                  MessageBoxScriptAnswers({IDOK});
                  KernelTestFailCommits(ENOSPC);
                  PressWith(VK_CONTROL, 'S');
                  break;
                case 9:
                  KernelTestFailCommits(0);
                  messagesCommit = MessageTexts();
                  bytesCommit = Bytes(path);
                  savedAfter = DrawingSaved;
                  MessageBoxScriptAnswers({IDNO});
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  KernelTestFailWritesAfter(0xFFFFFFFF);
  KernelTestFailCommits(0);
  EXPECT_EQ(messagesReadOnly, std::vector<std::string>{"Existing file is read-only.\nCan't overwrite.\n" + path});
  EXPECT_EQ(listingReadOnly, std::vector<std::string>{"Kept.kwz"});
  EXPECT_EQ(bytesReadOnly, before);
  EXPECT_EQ(messagesFull, std::vector<std::string>{"Insufficient disk space.\n" + path});
  EXPECT_EQ(bytesFull, before);
  EXPECT_EQ(messagesCommit, std::vector<std::string>{"Insufficient disk space.\n" + path});
  EXPECT_EQ(bytesCommit, before);
  EXPECT_EQ(Listing(scratch.path), std::vector<std::string>{"Kept.kwz"});
  EXPECT_EQ(savedAfter, 0);
}

}  // namespace
