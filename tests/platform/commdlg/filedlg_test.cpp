// The File Open and Save As dialogs on the headless screen, driven by
// steps that run whenever the modal dialog waits for input: names typed,
// directories changed, refusals with their message boxes, hooks, custom
// templates, the buffer checks and Cancel. Each test works in a fresh
// temporary directory of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win16/win16.h>

#include "../user/templates.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---- Driving the modal dialog -------------------------------------------------------------

using Step = std::function<void(HWND dlg)>;
// The script of the running test. The hook reads it together with g_stepAt, the index of the next
// step, so the two change together: Steps() replaces the one and rewinds the other.
std::vector<Step> g_steps;
size_t g_stepAt = 0;

// The file dialog is the active window while it waits (message boxes
// answer from their script without waiting).
void RunNextStep() {
  // With the script used up, the hook returns without sending any input.
  // CancelAndBadRecordsReturnFalse relies on this when it passes an empty script and expects the
  // waiting dialog to cancel.
  if (g_stepAt >= g_steps.size()) return;
  HWND dlg = GetActiveWindow();
  // The index moves on before the step's body runs, so a step that makes the dialog wait again
  // reaches the next step and does not repeat itself.
  g_steps[g_stepAt++](dlg);
}

// Call this before each dialog. The steps mostly capture a test's locals by reference, so a script
// left over from an earlier dialog could touch variables that are gone; replacing the whole vector
// drops such steps. The hook stays installed until the fixture removes it.
void Steps(std::vector<Step> steps) {
  g_steps = std::move(steps);
  g_stepAt = 0;
  UserTestSetIdleHook(RunNextStep);
}

// Goes through the mouse input and not through a WM_COMMAND sent by hand, so the control has to be
// on the screen where the click lands. GetWindowRect gives screen coordinates, which the mouse
// functions take as they are: edges at 100 and 140 give x = 120.
void ClickControl(HWND dlg, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dlg, id), &r);
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  UserTestMouseMove(x, y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
}

// Types the name into the name field and clicks OK.
Step Choose(const std::string& name) {
  // The name is captured by value because the step runs long after Choose has returned, when a
  // temporary string passed to it no longer exists.
  return [name](HWND dlg) {
    // Sets the whole text at once, so whatever the field held, such as the filter's pattern, is
    // replaced and not added to.
    SetDlgItemText(dlg, edt1, name.c_str());
    ClickControl(dlg, IDOK);
  };
}

// The buffer starts zeroed, so the result is an empty string when nothing is written into it. Text
// beyond 1023 characters would be cut.
std::string Text(HWND dlg, int id) {
  char buf[1024] = {};
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

// Returns the items in the order the list box holds them, so a position in the vector is also the
// index that LB_SETCURSEL or LB_GETITEMRECT takes. A count of zero or the negative LB_ERR skips
// the loop and gives an empty vector.
std::vector<std::string> ListItems(HWND dlg, int id) {
  std::vector<std::string> out;
  int n = static_cast<int>(SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // LB_GETTEXT is told no buffer size, so the buffer must be larger than the longest item the
    // tests can produce.
    char buf[512] = {};
    SendDlgItemMessage(dlg, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    out.push_back(buf);
  }
  return out;
}

// ---- The fixture ----------------------------------------------------------------------------

class FileDialog : public ::testing::Test {
 protected:
  // Builds the folder tree first and the record last. The record is valid as it stands, with no
  // flags, hook or template, so a test sets only the fields it is about.
  void SetUp() override {
    KernelTestSetClock(100000);
    UserTestReset();
    UserTestSetIdleHook(nullptr);
    // The journal and the scripted answers outlive a single test, so both are emptied here;
    // otherwise a count of message boxes could include those of the test before.
    MessageBoxJournalClear();
    MessageBoxScriptAnswers({});
    char cwd[PATH_MAX];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    saved_ = cwd;
    // mkdtemp writes the final name over the six X's, so this must be a writable array. The result
    // is 18 characters long and is later compared as text with what getcwd returns, so no part of
    // it may be a symbolic link.
    char tmpl[] = "/tmp/kwzfdlgXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root_ = tmpl;
    // The mixed case is deliberate test data: the filter says *.QWZ while the file is report.qwz,
    // so listing it shows that case is ignored. README has no extension and shows what *.* takes
    // in.
    for (const char* f : {"report.qwz", "NOTES.BAK", "image.bmp", "README"}) Write(f, "data");
    // A name no one can type or open through the dialog: never listed.
    Write("bad\nname.qwz", "data");
    // The folders come before the file inside them, because an ofstream does not create missing
    // directories. The folder "deep" stays empty and serves as the case of a list with nothing in
    // it.
    fs::create_directory(root_ + "/sub");
    fs::create_directory(root_ + "/sub/deep");
    Write("sub/inner.qwz", "x");
    // The record names no initial directory, so the dialog starts in the current one. Without this
    // change of directory the lists would show wherever the test program was started.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    std::memset(file_, 0, sizeof file_);
    std::memset(title_, 0, sizeof title_);
    ofn_ = OPENFILENAME{};
    ofn_.lStructSize = sizeof(OPENFILENAME);
    ofn_.lpstrFilter = kFilter;
    // The filter index counts from 1: 1 is the drawings entry and 2 is all files. The type box
    // counts the same entries from 0.
    ofn_.nFilterIndex = 1;
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = sizeof file_;
    ofn_.lpstrFileTitle = title_;
    ofn_.nMaxFileTitle = sizeof title_;
  }
  // The process leaves the temporary directory before that is deleted, so the next test can still
  // ask for its current directory. The hook goes first, so that no leftover step runs during the
  // reset.
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    KernelTestRealClock();
    (void)chdir(saved_.c_str());
    // With an error code passed in, remove_all reports a failure there and does not throw out of
    // the teardown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The name is taken relative to root_, not to the current directory. The stream is a temporary,
  // closed at the end of the statement, so the data is in the file before the next line runs.
  void Write(const std::string& name, const std::string& data) { std::ofstream(root_ + "/" + name) << data; }
  std::string Cwd() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
  }

  // Pairs of description and pattern, each ended by a NUL. The list ends at an empty string, which
  // comes from the last written \0 followed by the literal's own terminator; dropping the last \0
  // would leave the list without its end.
  static constexpr char kFilter[] = "Drawings (*.qwz)\0*.QWZ;*.BAK\0All Files (*.*)\0*.*\0";
  // root_ carries no trailing slash, so the tests add "/" themselves when they build the expected
  // paths.
  std::string saved_, root_;
  char file_[256];
  char title_[20];
  OPENFILENAME ofn_;
};

// ---- Opening ------------------------------------------------------------------------------------

TEST_F(FileDialog, OpenListsTheFilterAndReturnsTheTypedName) {
  struct Case {
    DWORD filterIndex;
    const char* typed;
    // Added to a typed name that has no extension: "report" with "qwz" becomes report.qwz. It is
    // also what the chosen extension is compared with, and with nullptr nothing is compared, so
    // the difference flag stays clear.
    const char* defExt;
    std::vector<std::string> listed;
    const char* chosen;  // relative to the directory
    bool extensionDifferent;
  };
  // The expected lists are sorted without regard to case, hence image.bmp before NOTES.BAK and
  // README before report.qwz. In the last row README exists under the typed name, so no extension
  // is added, and having none counts as different from "qwz".
  const Case cases[] = {
      {1, "report", "qwz", {"NOTES.BAK", "report.qwz"}, "report.qwz", false},
      {1, "Report.QWZ", nullptr, {"NOTES.BAK", "report.qwz"}, "report.qwz", false},  // found whatever the case
      {2, "notes.bak", "qwz", {"image.bmp", "NOTES.BAK", "README", "report.qwz"}, "NOTES.BAK", true},
      {2, "README", "qwz", {"image.bmp", "NOTES.BAK", "README", "report.qwz"}, "README", true},  // exists as typed
  };
  for (const Case& c : cases) {
    ofn_.nFilterIndex = c.filterIndex;
    ofn_.lpstrDefExt = c.defExt;
    // Flags and the file buffer are set again on each pass because the dialog writes to both. A
    // difference flag or a path left from the pass before would otherwise be input to the next
    // one.
    ofn_.Flags = OFN_HIDEREADONLY;
    file_[0] = 0;
    std::vector<std::string> listed;
    std::string shownName, shownDir;
    std::vector<std::string> dirs;
    Steps({[&](HWND dlg) {
             // The lists and texts are read before Choose, since its click on OK can close the
             // dialog and its controls with it.
             listed = ListItems(dlg, lst1);
             dirs = ListItems(dlg, lst2);
             shownName = Text(dlg, edt1);
             shownDir = Text(dlg, stc1);
             Choose(c.typed)(dlg);
           }});
    ASSERT_TRUE(GetOpenFileName(&ofn_)) << c.typed;
    EXPECT_EQ(listed, c.listed) << c.typed;
    EXPECT_EQ(shownName, c.filterIndex == 1 ? "*.QWZ;*.BAK" : "*.*");
    EXPECT_EQ(shownDir, root_);
    // The tree from the root to here, then the folders here.
    ASSERT_GE(dirs.size(), 3u);
    // For /tmp/kwzfdlg... the list holds "/", "tmp", the temporary directory and "sub". The
    // current folder is thus the last but one, and "deep" is absent because only the direct
    // subfolders follow the tree.
    EXPECT_EQ(dirs.front(), "/");
    EXPECT_EQ(dirs[dirs.size() - 2], fs::path(root_).filename().string());
    EXPECT_EQ(dirs.back(), "sub");
    std::string want = root_ + "/" + c.chosen;
    EXPECT_EQ(std::string(file_), want);
    // nFileOffset is the index at which the name starts in the full path. With 18 characters of
    // directory and the slash it is 19.
    EXPECT_EQ(std::string(file_ + ofn_.nFileOffset), c.chosen);
    const char* dot = std::strrchr(c.chosen, '.');
    // nFileExtension is the index just after the dot. For report.qwz the dot is at 6 in the name,
    // so 19 + 6 + 1 = 26. Without a dot it is the index of the terminating NUL, for README 18 + 1
    // + 6 = 25.
    EXPECT_EQ(ofn_.nFileExtension, dot ? ofn_.nFileOffset + (dot - c.chosen) + 1 : want.size());
    EXPECT_STREQ(title_, c.chosen);
    EXPECT_EQ(ofn_.nFilterIndex, c.filterIndex);
    EXPECT_EQ((ofn_.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.extensionDifferent) << c.typed;
    EXPECT_EQ(CommDlgExtendedError(), 0u);
  }
}

// Host names are UTF-8, the program's ANSI: a name ANSI can spell is listed
// and handed back in ANSI, and opens; one it cannot spell, or one that is
// not UTF-8 at all, is not offered.
TEST_F(FileDialog, HostNamesAreListedAndReturnedInAnsi) {
  fs::create_directory(root_ + "/names");
  // Five cases: two names with an ANSI spelling (C3 A9 becomes E9, E2 82 AC becomes 80), one valid
  // in UTF-8 but without an ANSI spelling, one with a lone E9 that is no UTF-8, and a plain one.
  // Some literals are split because a hex escape swallows every hex digit after it: the "da" of
  // "day" would become part of the number.
  for (const char* host : {"caf\xC3\xA9.qwz", "\xE2\x82\xAC" "uro.qwz", "\xE6\x97\xA5" "day.qwz", "bad\xE9.qwz", "plain.qwz"})
    Write(std::string("names/") + host, "data");
  fs::create_directory(root_ + "/names/\xC3\xBC" "ber");
  fs::create_directory(root_ + "/names/\xE6\x97\xA5");
  ASSERT_EQ(chdir((root_ + "/names").c_str()), 0);
  ofn_.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  std::vector<std::string> listed, dirs;
  Steps({[&](HWND dlg) {
    listed = ListItems(dlg, lst1);
    dirs = ListItems(dlg, lst2);
    // The name is typed in ANSI, as a program would see it, although the file on disk carries the
    // two-byte UTF-8 form.
    Choose("caf\xE9.qwz")(dlg);
  }});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  // The name starting with byte 80 is expected last, after the plain letters.
  EXPECT_EQ(listed, (std::vector<std::string>{"caf\xE9.qwz", "plain.qwz", "\x80uro.qwz"}));
  EXPECT_EQ(dirs.back(), "\xFC" "ber");
  EXPECT_EQ(dirs[dirs.size() - 2], "names");  // the other folder is not offered
  EXPECT_EQ(std::string(file_), root_ + "/names/caf\xE9.qwz");
  EXPECT_STREQ(title_, "caf\xE9.qwz");
  OFSTRUCT of;
  // The round trip matters to programs: the ANSI path handed back must lead OpenFile to the UTF-8
  // file, and the path OpenFile records must be the same string.
  HFILE h = OpenFile(file_, &of, OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_STREQ(of.szPathName, file_);
  _lclose(h);
}

TEST_F(FileDialog, TypedDirectoriesAndPatternsChangeWhatIsListed) {
  // "Mine" takes four characters and its NUL sits at index 4, so the pattern kept by the dialog
  // begins at custom + 5. The array is larger than its text to leave room for that.
  char custom[64] = "Mine";  // the description, then room for the pattern
  ofn_.lpstrCustomFilter = custom;
  ofn_.nMaxCustFilter = sizeof custom;
  std::vector<std::string> inSub, bmpOnly, inDeep;
  std::string nameInSub, dirInSub, dirAfterDrive;
  Steps({
      [&](HWND) {
        // Real keys: the name field has the focus; Enter is OK.
        for (int vk : {int('S'), int('U'), int('B'), int(VK_RETURN)}) {
          // A letter's virtual key code is that of its capital, and without Shift the keys type
          // "sub". They have to replace the pattern the field starts with, or the text would not
          // name the folder.
          UserTestKey(vk, TRUE);
          UserTestKey(vk, FALSE);
        }
      },
      [&](HWND dlg) {
        // Each step first reads what the action of the step before it left behind, then acts
        // itself, so a result always belongs to the preceding step.
        inSub = ListItems(dlg, lst1);
        nameInSub = Text(dlg, edt1);
        dirInSub = Text(dlg, stc1);
        // One entry does two things: ".." leads from sub back to the temporary directory, and
        // "*.bmp" becomes the pattern. It is the last pattern typed, so it is also the one
        // expected in the custom filter.
        Choose("..\\*.bmp")(dlg);
      },
      [&](HWND dlg) {
        bmpOnly = ListItems(dlg, lst1);
        // The folder "sub" chosen in the directory list, then Enter.
        std::vector<std::string> dirs = ListItems(dlg, lst2);
        // The position in the vector is the list box index; with "/", "tmp" and the temporary
        // directory before it, "sub" is at 3.
        int sub = static_cast<int>(std::find(dirs.begin(), dirs.end(), "sub") - dirs.begin());
        SetFocus(GetDlgItem(dlg, lst2));
        // LB_SETCURSEL sends no notification to the dialog, so only the Enter that follows makes
        // it change the folder. The focus is put on the list beforehand for that key.
        SendDlgItemMessage(dlg, lst2, LB_SETCURSEL, static_cast<WPARAM>(sub), 0);
        UserTestKey(VK_RETURN, TRUE);
        UserTestKey(VK_RETURN, FALSE);
      },
      Choose("deep/"),
      [&](HWND dlg) {
        inDeep = ListItems(dlg, lst1);
        // The one drive is the root.
        SendMessage(dlg, WM_COMMAND, cmb2, MAKELPARAM(GetDlgItem(dlg, cmb2).value, CBN_SELCHANGE));
        // SendMessage returns only after the dialog has handled the change of drive, so the new
        // directory can be read within the same step.
        dirAfterDrive = Text(dlg, stc1);
        Choose(root_ + "/sub/deep")(dlg);  // a whole path
      },
      [&](HWND dlg) { ClickControl(dlg, IDCANCEL); },
  });
  // Cancel returns FALSE with an extended error of 0, which is how a caller tells it from a dialog
  // that failed.
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(inSub, std::vector<std::string>{"inner.qwz"});
  EXPECT_EQ(nameInSub, "*.QWZ;*.BAK");
  EXPECT_EQ(dirInSub, root_ + "/sub");
  EXPECT_EQ(bmpOnly, std::vector<std::string>{"image.bmp"});
  EXPECT_TRUE(inDeep.empty());
  EXPECT_EQ(dirAfterDrive, "/");
  // The typed pattern was kept after the caller's description.
  EXPECT_STREQ(custom, "Mine");
  EXPECT_STREQ(custom + 5, "*.bmp");
  // Without OFN_NOCHANGEDIR the directory stays where the user went.
  EXPECT_EQ(Cwd(), root_ + "/sub/deep");

  // The first dialog left the process in sub/deep, so the second one needs the starting directory
  // put back.
  ASSERT_EQ(chdir(root_.c_str()), 0);
  ofn_.Flags = OFN_NOCHANGEDIR;
  ofn_.lpstrCustomFilter = nullptr;
  Steps({Choose("sub"), Choose("inner.qwz")});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(std::string(file_), root_ + "/sub/inner.qwz");
  EXPECT_EQ(Cwd(), root_);
}

TEST_F(FileDialog, TypedPatternsMatchLikeDosWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    std::vector<std::string> listed;
  };
  // The rows cover a single-character wildcard, a bare prefix, a literal name with ".*" and two
  // patterns with blanks around the semicolon. The last row is empty because "?" stands for
  // exactly one character and no file has a one-letter name.
  const Case cases[] = {
      {"*.qw?", {"report.qwz"}},
      {"r*", {"README", "report.qwz"}},
      {"*", {"image.bmp", "NOTES.BAK", "README", "report.qwz"}},
      {"*.*", {"image.bmp", "NOTES.BAK", "README", "report.qwz"}},  // names without an extension too
      {"readme.*", {"README"}},
      {"n?tes.bak", {"NOTES.BAK"}},
      {"*.QWZ ; *.BMP", {"image.bmp", "report.qwz"}},
      {"?", {}},
  };
  const size_t n = sizeof cases / sizeof cases[0];
  // Each step records what the pattern before it listed, then types the next.
  std::vector<std::vector<std::string>> seen;
  std::vector<Step> steps;
  // There is one step more than there are patterns: step 0 only types, and step n only reads the
  // last list and cancels. Eight patterns make nine steps.
  for (size_t i = 0; i <= n; ++i)
    steps.push_back([&, i](HWND dlg) {
      // i is captured by value, since the steps run after the loop has ended; everything else is
      // captured by reference and lives until the dialog returns.
      if (i > 0) seen.push_back(ListItems(dlg, lst1));
      if (i < n) Choose(cases[i].pattern)(dlg);
      else ClickControl(dlg, IDCANCEL);
    });
  Steps(steps);
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  ASSERT_EQ(seen.size(), n);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].listed) << cases[i].pattern;
}

TEST_F(FileDialog, InitialDirectoryAndANameWithADirectoryOpenThere) {
  struct Case {
    const char* initialDir;
    const char* file;
    const char* listedDir;
    const char* shownName;
  };
  // In the last row "..\\report.qwz" is resolved against the initial directory, so sub and ".."
  // give the temporary directory itself. Resolved against the current directory it would have led
  // to /tmp.
  const Case cases[] = {
      {"SUB", "", "/sub", "*.QWZ;*.BAK"},           // found whatever the case
      {nullptr, "sub\\*.qwz", "/sub", "*.qwz"},     // a pattern with a directory
      {"sub", "..\\report.qwz", "", "report.qwz"},  // the name's directory wins
  };
  for (const Case& c : cases) {
    // Without OFN_NOCHANGEDIR a cancelled dialog leaves the process in the folder it showed, and
    // the relative names of the next row would then start from there.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    ofn_.lpstrInitialDir = c.initialDir;
    std::strcpy(file_, c.file);
    std::string dir, name;
    Steps({[&](HWND dlg) {
      dir = Text(dlg, stc1);
      name = Text(dlg, edt1);
      ClickControl(dlg, IDCANCEL);
    }});
    EXPECT_FALSE(GetOpenFileName(&ofn_));
    EXPECT_EQ(dir, root_ + c.listedDir) << c.file;
    EXPECT_EQ(name, c.shownName) << c.file;
  }
}

TEST_F(FileDialog, CheckedNamesAreRefusedWithAMessageUntilOneIsGood) {
  ofn_.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // One answer for each expected refusal. A refusal keeps the dialog open, so it waits again and
  // the next name is tried; only the fourth ends it.
  MessageBoxScriptAnswers({IDOK, IDOK, IDOK});
  Steps({Choose("missing.qwz"), Choose("nodir/report.qwz"), Choose("bad|name.qwz"), Choose("report.qwz")});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(std::string(file_), root_ + "/report.qwz");
  const auto& boxes = MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 3u);
  // The missing file is named as it was typed, while the other two messages show the full path.
  EXPECT_EQ(boxes[0].text, "missing.qwz\nFile not found.\nPlease verify the correct filename was given.");
  EXPECT_EQ(boxes[0].caption, "Open");
  EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(boxes[1].text, root_ + "/nodir/report.qwz\nPath does not exist.\nPlease verify the correct path was given.");
  EXPECT_EQ(boxes[2].text, root_ + "/bad|name.qwz\nThis filename is not valid.");

  // OFN_NOVALIDATE leaves the name to the caller.
  MessageBoxJournalClear();
  // This assignment also drops the flags that demand an existing file and path. The name is joined
  // to the directory and returned although no such file exists.
  ofn_.Flags = OFN_NOVALIDATE;
  Steps({Choose("bad|name.qwz")});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(std::string(file_), root_ + "/bad|name.qwz");
  EXPECT_TRUE(MessageBoxJournal().empty());
}

TEST_F(FileDialog, MultipleSelectionReturnsTheDirectoryAndTheNames) {
  ofn_.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  std::string shown;
  Steps({[&](HWND dlg) {
           // Items 0 and 1 under the first filter are NOTES.BAK and report.qwz. LB_SETSEL sends no
           // notification, so the LBN_SELCHANGE is sent by hand below, with the control's handle
           // in the low word and the code in the high word of lParam.
           SendDlgItemMessage(dlg, lst1, LB_SETSEL, TRUE, 0);
           SendDlgItemMessage(dlg, lst1, LB_SETSEL, TRUE, 1);
           SendMessage(dlg, WM_COMMAND, lst1, MAKELPARAM(GetDlgItem(dlg, lst1).value, LBN_SELCHANGE));
           shown = Text(dlg, edt1);
           ClickControl(dlg, IDOK);
         }});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(shown, "NOTES.BAK report.qwz");
  // The directory and the names are separated by spaces, and nFileOffset points at the first name:
  // 18 characters and one space make 19.
  EXPECT_EQ(std::string(file_), root_ + " NOTES.BAK report.qwz");
  EXPECT_EQ(ofn_.nFileOffset, root_.size() + 1);
  // One file alone comes back as a plain path.
  file_[0] = 0;
  Steps({Choose("notes.bak")});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(std::string(file_), root_ + "/NOTES.BAK");
}

TEST_F(FileDialog, DoubleClicksOpenFoldersAndChooseFiles) {
  // Finds the item by its text, so the steps do not depend on its position. A failed ASSERT
  // returns from this lambda only; the script and the test go on.
  auto doubleClickItem = [](HWND dlg, int id, const std::string& text) {
    std::vector<std::string> items = ListItems(dlg, id);
    auto at = std::find(items.begin(), items.end(), text);
    ASSERT_NE(at, items.end()) << text;
    RECT r;
    SendDlgItemMessage(dlg, id, LB_GETITEMRECT, static_cast<WPARAM>(at - items.begin()), reinterpret_cast<LPARAM>(&r));
    // LB_GETITEMRECT gives client coordinates, so the point is converted before the mouse moves
    // there. It lies 30 pixels in from the left edge and halfway down the item.
    POINT pt{r.left + 30, (r.top + r.bottom) / 2};
    ClientToScreen(GetDlgItem(dlg, id), &pt);
    UserTestMouseMove(pt.x, pt.y);
    for (int i = 0; i < 2; ++i) {
      UserTestMouseButton(VK_LBUTTON, TRUE);
      UserTestMouseButton(VK_LBUTTON, FALSE);
    }
  };
  // The order matters: inner.qwz is in the file list only after the first double click has opened
  // sub and the list has been refilled.
  Steps({[&](HWND dlg) { doubleClickItem(dlg, lst2, "sub"); },
         [&](HWND dlg) { doubleClickItem(dlg, lst1, "inner.qwz"); }});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(std::string(file_), root_ + "/sub/inner.qwz");
}

// A hook that puts its own procedure in front of the file list sees each
// refill as LB_DIR (the folder and the patterns), and the list behind it
// is still filled the dialog's way.
WNDPROC g_listBefore = nullptr;
// What the list was sent with each LB_DIR: the attributes from wParam and a copy of the text that
// lParam points at.
std::vector<std::pair<WPARAM, std::string>> g_listDirs;
// Records and passes everything on. If LB_DIR were not handed to the former procedure, the list
// would not be filled, and the test also checks its contents.
LRESULT WatchingListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == LB_DIR) g_listDirs.emplace_back(wParam, reinterpret_cast<const char*>(lParam));
  return CallWindowProc(g_listBefore, list, msg, wParam, lParam);
}
UINT SubclassingHook(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  // SetWindowLongPtr returns the procedure it replaces. That one is kept because WatchingListProc
  // needs it for each message from here on.
  g_listBefore = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(GetDlgItem(dlg, lst1), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchingListProc)));
  return TRUE;
}

TEST_F(FileDialog, ASubclassedFileListIsRefilledThroughLbDir) {
  g_listDirs.clear();
  ofn_.Flags = OFN_ENABLEHOOK;
  ofn_.lpfnHook = SubclassingHook;
  struct Refill {
    const char* what;
    Step action;
    std::string filePattern;  // the one sent, under the temporary directory
    std::vector<std::string> listed;
  };
  // The rows build on each other. The first goes into sub with the filter's pattern, the second
  // stays there and sets *.*, and the third goes into deep, where *.* is still in force.
  const std::vector<Refill> refills = {
      {"a folder typed", Choose("sub"), "/sub/*.QWZ;*.BAK", {"inner.qwz"}},
      {"a pattern typed", Choose("*.*"), "/sub/*.*", {"inner.qwz"}},
      {"an empty folder", Choose("deep"), "/sub/deep/*.*", {}},
  };
  std::vector<std::vector<std::string>> listed;
  // Each step after an action reads the list the action left.
  std::vector<Step> script;
  for (size_t i = 0; i < refills.size(); ++i)
    script.push_back([&, i](HWND dlg) {
      // Step i reads the list made by action i - 1, so the last action needs the extra step added
      // after the loop.
      if (i > 0) listed.push_back(ListItems(dlg, lst1));
      refills[i].action(dlg);
    });
  script.push_back([&](HWND dlg) {
    listed.push_back(ListItems(dlg, lst1));
    ClickControl(dlg, IDCANCEL);
  });
  Steps(script);
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  // The first fill comes before the hook's WM_INITDIALOG.
  ASSERT_EQ(g_listDirs.size(), refills.size());
  ASSERT_EQ(listed.size(), refills.size());
  for (size_t i = 0; i < refills.size(); ++i) {
    SCOPED_TRACE(refills[i].what);
    // DDL_READWRITE asks for plain files only, without folders or drives in the file list.
    EXPECT_EQ(g_listDirs[i].first, WPARAM(DDL_READWRITE));
    EXPECT_EQ(g_listDirs[i].second, root_ + refills[i].filePattern);
    EXPECT_EQ(listed[i], refills[i].listed);
  }
}

TEST_F(FileDialog, ChoosingAFileTypeChangesTheListButKeepsATypedName) {
  ofn_.nFilterIndex = 2;
  std::vector<std::string> types, drives, before, after, afterSecond;
  int typeShown = -1;
  std::string patternShown, nameKept;
  auto press = [](int vk) {
    UserTestKey(vk, TRUE);
    UserTestKey(vk, FALSE);
  };
  Steps({[&](HWND dlg) {
           for (int id : {cmb1, cmb2}) {
             int n = static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCOUNT, 0, 0));
             for (int i = 0; i < n; ++i) {
               char buf[64] = {};
               SendDlgItemMessage(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
               (id == cmb1 ? types : drives).push_back(buf);
             }
           }
           // The type box counts from 0, so filter index 2 shows up as selection 1.
           typeShown = static_cast<int>(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0));
           before = ListItems(dlg, lst1);
           SetFocus(GetDlgItem(dlg, cmb1));
           // An arrow key in the closed box moves the selection at once: Up goes from the second
           // type to the first. The list it leads to is read in the next step.
           press(VK_UP);  // the type box: the first type
         },
         [&](HWND dlg) {
           after = ListItems(dlg, lst1);
           patternShown = Text(dlg, edt1);
           // A name typed (as a hook that gives it the type's extension
           // does) stays when the type changes.
           SetDlgItemText(dlg, edt1, "report.qwz");
           // The focus is still in the type box from the first step, so Down goes back to the
           // second type. Setting the text of the name field did not move the focus.
           press(VK_DOWN);
         },
         [&](HWND dlg) {
           afterSecond = ListItems(dlg, lst1);
           nameKept = Text(dlg, edt1);
           ClickControl(dlg, IDOK);
         }});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(types, (std::vector<std::string>{"Drawings (*.qwz)", "All Files (*.*)"}));
  EXPECT_EQ(drives, std::vector<std::string>{"/"});
  EXPECT_EQ(typeShown, 1);
  EXPECT_EQ(before.size(), 4u);
  EXPECT_EQ(after, (std::vector<std::string>{"NOTES.BAK", "report.qwz"}));
  EXPECT_EQ(patternShown, "*.QWZ;*.BAK");
  EXPECT_EQ(afterSecond.size(), 4u);
  EXPECT_EQ(nameKept, "report.qwz");
  // The index is written back to the record: the user went from 2 to 1 and back to 2.
  EXPECT_EQ(ofn_.nFilterIndex, 2u);
  EXPECT_EQ(std::string(file_), root_ + "/report.qwz");
}

// Set by the test before each dialog and returned by ShareHook as its verdict on the file in use.
UINT g_shareAnswer = 0;
std::vector<std::string> g_shareHeard;
UINT ShareHook(HWND, UINT msg, WPARAM, LPARAM lParam) {
  // A registered message has no fixed number, so it is looked up at run time; the same string
  // gives the same number to the dialog and to the hook.
  if (msg == RegisterWindowMessage(SHAREVISTRING)) {
    g_shareHeard.push_back(reinterpret_cast<const char*>(lParam));
    return g_shareAnswer;
  }
  return 0;
}

TEST_F(FileDialog, AFileHeldByAnotherIsRefusedUnlessTheHookLetsItThrough) {
  OFSTRUCT of{};
  // The handle stays open through all the cases. The exclusive share mode is what makes report.qwz
  // count as in use, so closing it early would let each case accept the file.
  HFILE held = OpenFile((root_ + "/report.qwz").c_str(), &of, OF_READ | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(held, HFILE_ERROR);
  struct Case {
    bool hook;
    UINT answer;
    DWORD extraFlags;
    bool accepted;  // at the first try
    size_t boxes;
  };
  const Case cases[] = {
      {false, 0, 0, false, 1},                     // the warning
      {true, OFN_SHAREWARN, 0, false, 1},          // the hook asks for the warning
      {true, OFN_SHARENOWARN, 0, false, 0},        // refused quietly
      {true, OFN_SHAREFALLTHROUGH, 0, true, 0},    // taken
      {false, 0, OFN_SHAREAWARE, true, 0},         // the caller deals with it
  };
  for (const Case& c : cases) {
    MessageBoxJournalClear();
    // One answer is enough, since no case expects more than one box. Where none appears the answer
    // stays unused and is replaced on the next pass.
    MessageBoxScriptAnswers({IDOK});
    g_shareHeard.clear();
    g_shareAnswer = c.answer;
    // The hook address is set in every case but counts only with OFN_ENABLEHOOK; the cases without
    // the flag expect the hook to hear nothing.
    ofn_.Flags = c.extraFlags | (c.hook ? OFN_ENABLEHOOK : 0);
    ofn_.lpfnHook = ShareHook;
    // The second name is the way out after a refusal. When report.qwz is accepted the dialog
    // closes first, and the unused step is dropped by the next call of Steps.
    Steps({Choose("report.qwz"), Choose("notes.bak")});
    ASSERT_TRUE(GetOpenFileName(&ofn_));
    EXPECT_EQ(std::string(file_), root_ + (c.accepted ? "/report.qwz" : "/NOTES.BAK")) << c.answer;
    ASSERT_EQ(MessageBoxJournal().size(), c.boxes) << c.answer;
    if (c.boxes) {
      EXPECT_EQ(MessageBoxJournal()[0].text, root_ + "/report.qwz\nThis file is in use.\nEnter a new name or close "
                                                     "the file that's open in another program.");
    }
    // The hook is asked once, about the held file. NOTES.BAK, chosen after a refusal, is free and
    // raises no question.
    EXPECT_EQ(g_shareHeard.size(), c.hook ? 1u : 0u);
    if (c.hook && !g_shareHeard.empty()) {
      EXPECT_EQ(g_shareHeard[0], root_ + "/report.qwz");
    }
  }
  _lclose(held);
}

// ---- Hooks ----------------------------------------------------------------------------------

struct HookLog {
  // What TestHook saw, and how it is to behave. The test resets the whole record and fills in
  // okMsg and selMsg before the dialog opens, because the hook recognises the two registered
  // messages by comparing with them.
  LPARAM initParam = 0;
  int fileOkCalls = 0;
  std::string fileAtOk;
  std::vector<LPARAM> selNotes;
  bool takeHelp = false;
  UINT okMsg = 0, selMsg = 0;
};
HookLog g_hook;

UINT TestHook(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // lParam is the address of the caller's own record, not of a copy; the test compares it with
    // &ofn_.
    g_hook.initParam = lParam;
    return TRUE;
  }
  if (msg == g_hook.okMsg) {
    auto* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
    // The path is already in the record when the dialog asks, so the hook can judge the final
    // name. It is copied here, and a later call overwrites it.
    g_hook.fileAtOk = ofn->lpstrFile;
    // The first name offered is refused; the dialog stays open with the
    // focus where the hook put it.
    if (++g_hook.fileOkCalls > 1) return 0;
    SetFocus(GetDlgItem(dlg, chx1));
    // A nonzero answer to this message refuses the name, zero lets it pass. The counter makes only
    // the first name fail.
    return 1;
  }
  if (msg == g_hook.selMsg) {
    EXPECT_EQ(wParam, WPARAM(lst1));
    g_hook.selNotes.push_back(lParam);
    return 0;
  }
  // Returning TRUE means the hook has dealt with the button, and the owner then gets no help
  // message.
  if (msg == WM_COMMAND && wParam == pshHelp) return g_hook.takeHelp;
  return FALSE;
}

std::vector<WPARAM> g_helpHeard;
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == RegisterWindowMessage(HELPMSGSTRING)) g_helpHeard.push_back(wParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The caller destroys the window. It exists so that the help message has somewhere to go.
HWND MakeOwner() {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "FdlgOwner";
  RegisterClass(&wc);
  return CreateWindow("FdlgOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, HWND(), HMENU(),
                      HINSTANCE(), nullptr);
}

TEST_F(FileDialog, HookRefusesANameThroughFileNameOkThenAcceptsAnother) {
  g_hook = HookLog{};
  g_hook.okMsg = RegisterWindowMessage("commdlg_FileNameOK");
  g_hook.selMsg = RegisterWindowMessage("commdlg_LBSelChangedNotify");
  g_helpHeard.clear();
  HWND owner = MakeOwner();
  ofn_.hwndOwner = owner;
  ofn_.Flags = OFN_ENABLEHOOK | OFN_SHOWHELP;
  ofn_.lpfnHook = TestHook;
  ofn_.lCustData = 42;
  bool helpShown = false;
  std::string picked;
  int focusAfterRefusal = 0;
  Steps({[&](HWND dlg) {
           helpShown = IsWindowVisible(GetDlgItem(dlg, pshHelp));
           ClickControl(dlg, pshHelp);  // to the owner: the hook lets it pass
         },
         [&](HWND dlg) {
           g_hook.takeHelp = true;
           ClickControl(dlg, pshHelp);  // the hook takes it
         },
         [&](HWND dlg) {
           // A click on the second file puts it into the name field.
           RECT item;
           // Index 1 is report.qwz, because NOTES.BAK comes first under the drawings filter.
           SendDlgItemMessage(dlg, lst1, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
           POINT pt{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
           ClientToScreen(GetDlgItem(dlg, lst1), &pt);
           UserTestMouseMove(pt.x, pt.y);
           UserTestMouseButton(VK_LBUTTON, TRUE);
           UserTestMouseButton(VK_LBUTTON, FALSE);
         },
         [&](HWND dlg) {
           picked = Text(dlg, edt1);
           ClickControl(dlg, IDOK);  // refused by the hook
         },
         [&](HWND dlg) {
           focusAfterRefusal = GetDlgCtrlID(GetFocus());
           Choose("notes.bak")(dlg);
         }});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(g_hook.initParam, reinterpret_cast<LPARAM>(&ofn_));
  EXPECT_TRUE(helpShown);
  // Help was clicked twice but reached the owner once, for the click the hook let pass.
  EXPECT_EQ(g_helpHeard.size(), 1u);
  EXPECT_EQ(picked, "report.qwz");
  ASSERT_FALSE(g_hook.selNotes.empty());
  // The low word is the index of the item and the high word the kind of change. Only the last note
  // is checked, so earlier ones do not matter.
  EXPECT_EQ(g_hook.selNotes.back(), MAKELPARAM(1, CD_LBSELCHANGE));
  EXPECT_EQ(g_hook.fileOkCalls, 2);
  EXPECT_EQ(focusAfterRefusal, chx1);
  // The hook saw the record filled in, then the dialog went on.
  EXPECT_EQ(g_hook.fileAtOk, root_ + "/NOTES.BAK");
  EXPECT_EQ(std::string(file_), root_ + "/NOTES.BAK");
  DestroyWindow(owner);
}

// ---- Custom templates -----------------------------------------------------------------------

// Dialog template bytes, as a program's resources hold them.
struct TemplateWriter : usertest::DialogBytes {
  // Hides the base class's Head and fixes the style, position and size, so the templates here
  // differ only in caption and items.
  void Head(const char* caption) { DialogBytes::Head(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 240, 140, caption); }
};

// Each item gives position, size, control ID, style, class and text. The class bytes are the
// standard ones: 0x80 button, 0x81 edit, 0x82 static, 0x83 list box and 0x85 combo box. The dialog
// finds its controls by the IDs, so these must stay the same as in the standard template.
std::vector<uint8_t> ProgramTemplate() {
  TemplateWriter t;
  t.Head("Get Things");
  t.Item(6, 6, 76, 9, stc3, SS_LEFT, 0x82, "File &Name:");
  t.Item(6, 16, 90, 12, edt1, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0x81, "");
  t.Item(6, 32, 90, 60, lst1, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0x83, "");
  t.Item(110, 18, 92, 9, stc1, SS_LEFT | SS_NOPREFIX, 0x82, "");
  // An owner-drawn list returns its text through LB_GETTEXT only with LBS_HASSTRINGS; otherwise it
  // holds bare item data.
  t.Item(110, 32, 92, 60, lst2,
         LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0x83, "");
  t.Item(6, 100, 90, 9, stc2, SS_LEFT, 0x82, "File &type:");
  t.Item(6, 110, 90, 36, cmb1, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0x85, "");
  t.Item(110, 110, 92, 36, cmb2, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0x85, "");
  t.Item(208, 6, 30, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0x80, "OK");
  t.Item(208, 24, 30, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0x80, "Cancel");
  t.Item(208, 46, 30, 14, pshHelp, BS_PUSHBUTTON | WS_TABSTOP, 0x80, "&Help");
  // 1008 is a control of the program's own, which the dialog has to show and otherwise leave
  // alone.
  t.Item(6, 124, 90, 12, 1008, BS_AUTOCHECKBOX | WS_TABSTOP, 0x80, "Open a &copy");
  return t.b;
}

// The program's way with a template: the type label and box hidden, an
// entry of its own at the top of the file list.
UINT HidingHook(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    ShowWindow(GetDlgItem(dlg, stc2), SW_HIDE);
    ShowWindow(GetDlgItem(dlg, cmb1), SW_HIDE);
    // LB_INSERTSTRING puts the entry at the given index even in a list with LBS_SORT, where
    // LB_ADDSTRING would sort it in among the file names.
    SendDlgItemMessage(dlg, lst1, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("<none>"));
    SendDlgItemMessage(dlg, lst1, LB_SETCURSEL, 0, 0);
    return TRUE;
  }
  return FALSE;
}

TEST_F(FileDialog, CustomTemplatesFromResourcesAndHandlesHideTheTypeList) {
  // The resource entry below holds a pointer into this vector, so the bytes are static and stay in
  // place after the test has returned.
  static std::vector<uint8_t> bytes = ProgramTemplate();
  HINSTANCE inst(0x3A00);
  ResourceEntry e{RT_DIALOG, MAKEINTRESOURCE(2001), bytes.data(), static_cast<DWORD>(bytes.size())};
  KernelRegisterResources(inst, &e, 1);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  for (bool byHandle : {false, true}) {
    ofn_.Flags = OFN_ENABLEHOOK | (byHandle ? OFN_ENABLETEMPLATEHANDLE : OFN_ENABLETEMPLATE);
    // With OFN_ENABLETEMPLATEHANDLE the hInstance field carries the memory handle of the template
    // and not a module, and lpTemplateName is ignored.
    ofn_.hInstance = byHandle ? HINSTANCE(block.value) : inst;
    ofn_.lpTemplateName = MAKEINTRESOURCE(2001);
    ofn_.lpfnHook = HidingHook;
    ofn_.lpstrTitle = "Get Symbols";
    std::string caption;
    // Each flag starts as the opposite of what is expected, so the checks fail if the step never
    // runs.
    bool typeShown = true, labelShown = true, copyShown = false;
    std::vector<std::string> files;
    Steps({[&](HWND dlg) {
      char buf[64];
      GetWindowText(dlg, buf, sizeof buf);
      caption = buf;
      typeShown = IsWindowVisible(GetDlgItem(dlg, cmb1));
      labelShown = IsWindowVisible(GetDlgItem(dlg, stc2));
      copyShown = IsWindowVisible(GetDlgItem(dlg, 1008));
      files = ListItems(dlg, lst1);
      Choose("report.qwz")(dlg);
    }});
    ASSERT_TRUE(GetOpenFileName(&ofn_)) << byHandle;
    EXPECT_EQ(caption, "Get Symbols");
    EXPECT_FALSE(typeShown);
    EXPECT_FALSE(labelShown);
    EXPECT_TRUE(copyShown);
    EXPECT_EQ(files, (std::vector<std::string>{"<none>", "NOTES.BAK", "report.qwz"}));
    EXPECT_EQ(std::string(file_), root_ + "/report.qwz");
  }
  GlobalFree(block);

  // A template with only a name field and the buttons still works.
  TemplateWriter bare;
  bare.Head("Bare");
  bare.Item(6, 6, 90, 12, edt1, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0x81, "");
  bare.Item(100, 6, 30, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0x80, "OK");
  bare.Item(100, 24, 30, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0x80, "Cancel");
  static std::vector<uint8_t> bareBytes = bare.b;
  ResourceEntry be{RT_DIALOG, "BARE", bareBytes.data(), static_cast<DWORD>(bareBytes.size())};
  HINSTANCE bareInst(0x3A01);
  KernelRegisterResources(bareInst, &be, 1);
  ofn_.hInstance = bareInst;
  ofn_.Flags = OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST;
  ofn_.lpTemplateName = "BARE";
  Steps({Choose("sub"), Choose("inner.qwz")});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ(std::string(file_), root_ + "/sub/inner.qwz");
  EXPECT_STREQ(title_, "inner.qwz");

  // A block that is no template: the dialog fails.
  HGLOBAL junk = GlobalAlloc(GMEM_MOVEABLE, 3);
  // Three bytes are too few for the header of a dialog template. No steps are set, since no dialog
  // is expected to wait.
  std::memset(GlobalLock(junk), 0xFF, 3);
  GlobalUnlock(junk);
  ofn_.Flags = OFN_ENABLETEMPLATEHANDLE;
  ofn_.hInstance = HINSTANCE(junk.value);
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_DIALOGFAILURE));
  GlobalFree(junk);

  // A template that is not there fails before any dialog shows.
  ofn_.Flags = OFN_ENABLETEMPLATE;
  // This module has only template 2001, so the search for 2999 fails. That gives a different error
  // from a template that is found but cannot be used.
  ofn_.hInstance = inst;
  ofn_.lpTemplateName = MAKEINTRESOURCE(2999);
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_FINDRESFAILURE));
}

// ---- Saving ---------------------------------------------------------------------------------

TEST_F(FileDialog, SaveAsAsksBeforeReplacingOrCreatingAndTouchesNoFile) {
  ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT | OFN_HIDEREADONLY;
  ofn_.lpstrDefExt = "QWZ";
  // The same name is entered twice: No returns to the dialog, where the second step enters it
  // again, and Yes then accepts it.
  MessageBoxScriptAnswers({IDNO, IDYES});
  Steps({Choose("report"), Choose("report")});
  ASSERT_TRUE(GetSaveFileName(&ofn_));
  // The default extension is "QWZ", but the path comes back with the spelling of the existing
  // file. The new name further down has no file to match and keeps the capitals: fresh.QWZ.
  EXPECT_EQ(std::string(file_), root_ + "/report.qwz");
  const auto& boxes = MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, root_ + "/report.qwz already exists.\nDo you want to replace it?");
  EXPECT_EQ(boxes[0].caption, "Save As");
  EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONEXCLAMATION));
  std::ifstream in(root_ + "/report.qwz");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  // The Yes only hands the name to the caller; the old content must still be there.
  EXPECT_EQ(content, "data");

  // A new name: the create question; No keeps the dialog, Yes takes it,
  // and the trial creation leaves no file behind.
  MessageBoxJournalClear();
  MessageBoxScriptAnswers({IDNO, IDYES});
  Steps({Choose("fresh"), Choose("fresh")});
  ASSERT_TRUE(GetSaveFileName(&ofn_));
  EXPECT_EQ(std::string(file_), root_ + "/fresh.QWZ");
  ASSERT_EQ(MessageBoxJournal().size(), 2u);
  EXPECT_EQ(MessageBoxJournal()[0].text, root_ + "/fresh.QWZ\nThis file does not exist.\nDo you want to create it?");
  EXPECT_FALSE(fs::exists(root_ + "/fresh.QWZ"));
}

TEST_F(FileDialog, SaveRefusesReadOnlyFilesAndPlacesItCannotWrite) {
  Write("frozen.qwz", "keep");
  // Replaces all the permission bits, leaving the file without any write permission.
  fs::permissions(root_ + "/frozen.qwz", fs::perms::owner_read);
  ofn_.Flags = OFN_NOREADONLYRETURN | OFN_HIDEREADONLY;
  MessageBoxScriptAnswers({IDOK, IDOK});
  Steps({Choose("frozen.qwz"), Choose("nowhere/new.qwz"), Choose("ok.qwz")});
  ASSERT_TRUE(GetSaveFileName(&ofn_));
  EXPECT_EQ(std::string(file_), root_ + "/ok.qwz");
  const auto& boxes = MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text,
            root_ + "/frozen.qwz\nThis file exists with Read Only attributes.\nPlease use a different file name.");
  // OFN_PATHMUSTEXIST is not set, so the missing folder is noticed only when the file cannot be
  // created, and the message is about that. The third name is new and passes without a question,
  // as OFN_CREATEPROMPT is not set either.
  EXPECT_EQ(boxes[1].text, root_ + "/nowhere/new.qwz\nCannot create the file.\nMake sure the path and filename are correct.");
}

// ---- Results and errors ---------------------------------------------------------------------

TEST_F(FileDialog, ATooSmallBufferGetsTheSizeNeededInItsFirstWord) {
  char small[12];
  // The buffer is also input, the starting name. Filled to the end without a NUL, it must not be
  // read beyond nMaxFile.
  std::memset(small, 'A', sizeof small);  // not even terminated
  ofn_.lpstrFile = small;
  ofn_.nMaxFile = sizeof small;
  Steps({Choose("report.qwz")});
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
  // The size includes the terminating NUL: 18 + 11 + 1 = 30. It is stored low byte first, so
  // small[0] is 30 and small[1] is 0.
  size_t need = root_.size() + std::strlen("/report.qwz") + 1;
  EXPECT_EQ(static_cast<uint8_t>(small[0]) | static_cast<uint8_t>(small[1]) << 8, static_cast<int>(need));
  EXPECT_EQ(small[2], 'A');  // nothing more written
}

TEST_F(FileDialog, CancelAndBadRecordsReturnFalse) {
  std::strcpy(file_, "untouched");
  Steps({[](HWND dlg) { ClickControl(dlg, IDCANCEL); }});
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // The old text is still there because a cancelled dialog must not write to the caller's buffer.
  EXPECT_STREQ(file_, "untouched");
  // Esc, and a dialog left waiting for input that never comes, cancel too.
  Steps({[](HWND) {
    UserTestKey(VK_ESCAPE, TRUE);
    UserTestKey(VK_ESCAPE, FALSE);
  }});
  EXPECT_FALSE(GetSaveFileName(&ofn_));
  Steps({});
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  struct Case {
    // Makes one thing wrong in a record that is otherwise valid. The flag cases work because the
    // base record has no hook, template name or instance, so setting the flag alone leaves its
    // partner missing.
    std::function<void(OPENFILENAME&)> spoil;
    DWORD error;
  };
  const Case cases[] = {
      {[](OPENFILENAME& o) { o.lStructSize = 72; }, CDERR_STRUCTSIZE},
      {[](OPENFILENAME& o) { o.lpstrFile = nullptr; }, CDERR_INITIALIZATION},
      {[](OPENFILENAME& o) { o.Flags = OFN_ENABLEHOOK; }, CDERR_NOHOOK},
      {[](OPENFILENAME& o) { o.Flags = OFN_ENABLETEMPLATE; }, CDERR_NOTEMPLATE},
      {[](OPENFILENAME& o) { o.Flags = OFN_ENABLETEMPLATEHANDLE; }, CDERR_NOHINSTANCE},
  };
  for (const Case& c : cases) {
    // Works on a copy, so the damage done by one case does not reach the next.
    OPENFILENAME o = ofn_;
    c.spoil(o);
    EXPECT_FALSE(GetOpenFileName(&o));
    EXPECT_EQ(CommDlgExtendedError(), c.error);
  }
}

TEST_F(FileDialog, GetFileTitleGivesTheNamePart) {
  struct Case {
    const char* path;
    UINT size;
    // 0 means the title was copied, a negative value that the path holds no usable file name, and
    // a positive one the buffer size needed. report.qwz has 10 characters and needs 11, more than
    // the 5 offered.
    short result;
    const char* title;
  };
  const Case cases[] = {
      {"/tmp/a/report.qwz", 20, 0, "report.qwz"}, {"C:\\DOCS\\NOTES.BAK", 20, 0, "NOTES.BAK"},
      {"plain", 20, 0, "plain"},                  {"/tmp/report.qwz", 5, 11, ""},
      {"/tmp/", 20, -1, ""},                      {"/tmp/*.qwz", 20, -1, ""},
  };
  for (const Case& c : cases) {
    char buf[32] = {};
    EXPECT_EQ(GetFileTitle(c.path, buf, c.size), c.result) << c.path;
    EXPECT_STREQ(buf, c.title) << c.path;
  }
}

// ---- The look -------------------------------------------------------------------------------

TEST_F(FileDialog, TheStandardTemplateHasTheStandardControls) {
  struct Control {
    int id;
    const char* cls;
    // A null text means that the control's text is not checked, because it depends on the
    // directory or filter; an empty string means that it must be empty.
    const char* openText;
    const char* saveText;
  };
  const Control controls[] = {
      {stc3, "STATIC", "File &Name:", "File &Name:"},
      {edt1, "EDIT", nullptr, nullptr},
      {lst1, "LISTBOX", "", ""},
      {stc5, "STATIC", "&Directories:", "&Directories:"},
      {stc1, "STATIC", nullptr, nullptr},
      {lst2, "LISTBOX", "", ""},
      {stc2, "STATIC", "List Files of &Type:", "Save File as &Type:"},
      {cmb1, "COMBOBOX", nullptr, nullptr},
      {stc4, "STATIC", "Dri&ves:", "Dri&ves:"},
      {cmb2, "COMBOBOX", nullptr, nullptr},
      {IDOK, "BUTTON", "OK", "OK"},
      {IDCANCEL, "BUTTON", "Cancel", "Cancel"},
      {pshHelp, "BUTTON", "&Help", "&Help"},
      {chx1, "BUTTON", "&Read Only", "&Read Only"},
  };
  for (bool save : {false, true}) {
    std::vector<std::string> problems;
    std::string caption;
    Steps({[&](HWND dlg) {
      char buf[64];
      GetWindowText(dlg, buf, sizeof buf);
      caption = buf;
      for (const Control& c : controls) {
        HWND h = GetDlgItem(dlg, c.id);
        char cls[32] = {};
        GetClassName(h, cls, sizeof cls);
        // Mismatches are collected here and reported after the dialog has closed, so one run shows
        // the state of all controls. A missing control leaves the class name empty and is recorded
        // by its ID.
        if (!h || std::strcmp(cls, c.cls) != 0) problems.push_back(std::to_string(c.id) + " class " + cls);
        const char* want = save ? c.saveText : c.openText;
        if (want && Text(dlg, c.id) != want) problems.push_back(std::to_string(c.id) + " text " + Text(dlg, c.id));
      }
      ClickControl(dlg, IDCANCEL);
    }});
    EXPECT_FALSE(save ? GetSaveFileName(&ofn_) : GetOpenFileName(&ofn_));
    EXPECT_EQ(caption, save ? "Save As" : "Open");
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

TEST_F(FileDialog, TheDirectoryListDrawsFolders) {
  int yellow = 0, total = 0;
  bool readOnlyShown = false, helpShown = true;
  ofn_.Flags = OFN_READONLY;
  Steps({[&](HWND dlg) {
    // Forces the pending painting now, since the pixels are read within this same step.
    UpdateWindow(dlg);
    readOnlyShown = IsWindowVisible(GetDlgItem(dlg, chx1)) && IsDlgButtonChecked(dlg, chx1);
    helpShown = IsWindowVisible(GetDlgItem(dlg, pshHelp));  // only with OFN_SHOWHELP
    RECT r;
    GetWindowRect(GetDlgItem(dlg, lst2), &r);
    // The null window gives the whole screen, whose coordinates match those of GetWindowRect
    // above.
    HDC dc = GetDC(HWND());
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x, ++total)
        if (GetPixel(dc, x, y) == RGB(255, 255, 0)) ++yellow;
    ReleaseDC(HWND(), dc);
    // Writes a picture of the screen only when the variable is set, for looking at the dialog by
    // eye; the checks do not depend on it.
    if (const char* shot = std::getenv("KWZ_FILEDLG_SHOT")) UserTestScreenshot(shot);
    ClickControl(dlg, chx1);  // the box unchecked: the file is not opened read-only
    Choose("report.qwz")(dlg);
  }});
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  // The flag went in set and must come back clear, because the record reports the final state of
  // the box.
  EXPECT_EQ(ofn_.Flags & OFN_READONLY, 0u);
  EXPECT_TRUE(readOnlyShown);
  EXPECT_FALSE(helpShown);
  // Every item has a folder (the tree here has at least four).
  EXPECT_GT(yellow, 4 * 40);
  // The upper bound rules out a list that is simply filled with yellow.
  EXPECT_LT(yellow, total / 2);
}

}  // namespace
