// The file dialogs as a user meets them on the headless screen: names typed
// into the real Open and Save As dialogs and OK pressed, the thumbnail, New's
// "<none>", the type lists of Import and Export, and the checks made before
// a file is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "app/frame/commands.h"
#include "app/document/document.h"
#include "app/frame/framecommands.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "base/threedlook.h"
#include "drawing_helpers.h"
#include "frame_fixture.h"
#include "model/drawfile.h"
#include "model/shapebuild.h"
#include "render/device.h"
#include "render/renderer.h"
#include "render/views.h"

namespace {

namespace fs = std::filesystem;

// ---- Driving the modal dialogs ----------------------------------------------------------

using Step = std::function<void(HWND dialog)>;
// The script of the running test. The steps are called one at a time from the idle hook, while the
// dialog's modal loop waits for input.
std::vector<Step> g_steps;
// Index of the next step, and so also the number already started; a test can compare it with the
// length of its script to see that all of it ran.
size_t g_stepAt = 0;

// The dialog is the active window while it waits for input.
void RunNextStep() {
  // With the script used up nothing is done and nothing is posted, which lets the modal loop end
  // instead of hanging the test.
  if (g_stepAt >= g_steps.size()) return;
  HWND dialog = GetActiveWindow();
  // The index moves on before the step is called. A step may open a second dialog, whose own loop
  // then comes back here and must get the following step, not the same one again.
  g_steps[g_stepAt++](dialog);
}

// Call this before the command that opens the dialog, since that command does not return until the
// dialog is gone. A new script replaces what was left of the old one and starts at its first step.
void Steps(std::vector<Step> steps) {
  g_steps = std::move(steps);
  g_stepAt = 0;
  UserTestSetIdleHook(RunNextStep);
}

// Moves the mouse to the middle of the control, in screen coordinates, then presses and releases
// the left button. The click thus takes the path of real input through the window under the
// pointer, so the control has to be visible and enabled to react.
void Click(HWND dialog, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dialog, id), &r);
  UserTestMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
}

std::string Title(HWND window) {
  char text[128] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

// Types the name and presses OK.
Step Type(const std::string& name) {
  // The name is captured by value because the step runs long after Type has returned and its
  // argument may be gone.
  return [name](HWND dialog) {
    SetDlgItemText(dialog, edt1, name.c_str());
    Click(dialog, IDOK);
  };
}
Step Cancel() {
  return [](HWND dialog) { Click(dialog, IDCANCEL); };
}
// Runs a check on the waiting dialog; the message posted keeps it waiting
// for the next step (a step that adds nothing ends the modal loop).
Step Look(std::function<void(HWND)> check) {
  return [check](HWND dialog) {
    check(dialog);
    PostMessage(dialog, WM_NULL, 0, 0);
  };
}

// Reads the bytes without line-end translation. A file that cannot be opened gives an empty
// string, so comparing with known contents also proves that the file is there.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test a frame with one new drawing and a directory of its own that serves as the
// document path. The page is 9792 by 12672 units, 8.5 by 11 inches at 1152 to the inch. Message
// boxes are journalled, and their answers scripted, so that none waits for a user.
class FileDialogs : public EngineTest {
 protected:
  // The order matters: the simulated input, the frame state and the remembered dialog choices are
  // reset before the frame is created, and the document path is set before a test opens a dialog.
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    UserTestSetIdleHook(nullptr);
    ResetFrameState();
    ResetFileDialogChoices();
    frame_ = CreateTestFrame();
    ASSERT_TRUE(frame_);
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    SetPrintSettings(print);
    MessageBoxJournalClear();
    MessageBoxScriptAnswers({});
    // mkdtemp writes the name it chose over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kwzfiledlgXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    std::snprintf(ProgramPaths.documentPath, sizeof ProgramPaths.documentPath, "%s/", dir_.c_str());
    Command(CMD_NEW);
    ASSERT_EQ(OpenViewCount, 1);
  }
  // The idle hook goes first, so that no leftover step runs while the views close. The thumbnail
  // hook is restored here too, because a failed assertion can leave a test before its own
  // restoring line.
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    CloseAllViews();
    FreeRenderBlocks();
    UserTestReset();
    ResetFrameState();
    MakeThumbnailHook = MakeThumbnail;
    std::error_code ec;
    // A test leaves a read-only file behind, so full owner rights are given back before the
    // directory is removed. The error code passed to these calls keeps a failed clean-up from
    // throwing.
    for (const auto& entry : fs::directory_iterator(dir_, ec)) fs::permissions(entry.path(), fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
    EngineTest::TearDown();
  }
  // SendMessage returns when the command is finished, so after a command that opens a dialog the
  // whole script has been played and its results can be checked on the next line.
  void Command(uint16_t id) { SendMessage(frame_, WM_COMMAND, id, 0); }
  static void Rectangle(Coord x) { DrawRectangleAt(x); }
  static Drawing Shown() { return ShownDrawing(); }
  std::string In(const char* name) const { return dir_ + "/" + name; }
  HWND frame_;
  std::string dir_;
};

// The main road: Save As by typing a name, then Open it again.
TEST_F(FileDialogs, SaveAsATypedNameAndOpenItAgain) {
  Rectangle(0);
  Rectangle(1000);
  Drawing drawn = Shown();
  std::string seenTitle;
  // The title is noted by a step because the dialog no longer exists when the command returns.
  // Capturing the test's locals by reference is sound here, since the test is still waiting inside
  // the command.
  Steps({Look([&](HWND d) { seenTitle = Title(d); }), Type("round")});
  Command(CMD_SAVE_AS);
  EXPECT_EQ(seenTitle, "Save As");
  // The name keeps the case it was typed in; the dialog supplies the
  // drawing's extension.
  ASSERT_TRUE(fs::exists(In("round.KWZ")));
  EXPECT_EQ(DrawingSaved, 1);
  EXPECT_EQ(DocumentPath(), In("round.KWZ"));
  ASSERT_GE(RecentFiles.count, 1);
  EXPECT_STREQ(RecentFiles.names[0], In("round.KWZ").c_str());

  // A new drawing is shown in between; without it the comparison after Open would succeed even if
  // nothing had been loaded.
  Command(CMD_NEW);
  EXPECT_NE(Shown(), drawn);
  Steps({Look([&](HWND d) { seenTitle = Title(d); }), Type("round.kwz")});
  Command(CMD_OPEN);
  EXPECT_EQ(seenTitle, "Open");
  EXPECT_EQ(Shown(), drawn);
  // Typed in another case, the name is the file's as it is on the disk.
  EXPECT_EQ(DocumentPath(), In("round.KWZ"));
  // The dialog's directory change does not stay: the Windows directory is current.
  char windows[128];
  // Compares the process's current directory after both dialogs have browsed the temporary one.
  GetWindowsDirectory(windows, sizeof windows);
  EXPECT_EQ(fs::current_path(), fs::path(windows)) << windows;
}

// A name that names no file keeps the dialog open; Cancel then answers 1.
TEST_F(FileDialogs, OpenOfAMissingNameStaysOpenUntilCancelled) {
  // Three names that cannot be opened: one that is missing, one with wildcards and one of 300
  // characters. Each must leave the dialog up for the next step.
  Steps({Type("nothere.kwz"), Type("*?.kwz"), Type(std::string(300, 'a')), Cancel()});
  EXPECT_EQ(RunOpenDialog(AppInstance, kTemplateFileOpen, frame_, FILEOPENHOOKPROC, FDM_OPEN), kFileCancelled);
  // All four steps ran. Had one of the bad names closed the dialog, the steps after it would not
  // have been reached.
  EXPECT_EQ(g_stepAt, 4u);
}

// The thumbnail of the highlighted drawing fills the preview; "CON" and a
// drawing without one paint white.
HGLOBAL QuarterThumbnail() {
  constexpr int kSide = 4;
  // A header and 16 pixels of four bytes each: 40 + 64 = 104 bytes. Rows of 32-bit pixels need no
  // padding.
  DWORD bytes = sizeof(BITMAPINFOHEADER) + kSide * kSide * 4;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = kSide;
  h->biHeight = kSide;
  h->biPlanes = 1;
  h->biBitCount = 32;
  auto* px = reinterpret_cast<uint32_t*>(h + 1);
  // A DIB pixel holds red in its third byte, so this word is red, while the COLORREF that GetPixel
  // returns has red in the lowest byte and compares equal to RGB(255, 0, 0).
  for (int i = 0; i < kSide * kSide; ++i) px[i] = 0x00FF0000;  // red
  GlobalUnlock(block);
  return block;
}

COLORREF PreviewPixel(HWND dialog, bool corner) {
  HWND preview = GetDlgItem(dialog, IDC_FILEDLG_PREVIEW);
  // The preview is repainted at once, because a pixel read before the pending WM_PAINT is handled
  // would still show the earlier picture. The corner tells the surround or the box's edge, the
  // centre tells the picture.
  InvalidateRect(preview, nullptr, TRUE);
  UpdateWindow(preview);
  RECT r;
  GetClientRect(preview, &r);
  HDC dc = GetDC(preview);
  COLORREF c = corner ? GetPixel(dc, 0, 0) : GetPixel(dc, r.right / 2, r.bottom / 2);
  ReleaseDC(preview, dc);
  return c;
}
COLORREF PreviewCentre(HWND dialog) { return PreviewPixel(dialog, false); }

TEST_F(FileDialogs, PreviewShowsTheThumbnailAndWhiteForNone) {
  MakeThumbnailHook = QuarterThumbnail;
  Steps({Type("thumb")});
  Command(CMD_SAVE_AS);
  // The substitute is needed just while the drawing is written; the preview later shows what was
  // stored in the file.
  MakeThumbnailHook = MakeThumbnail;
  ASSERT_TRUE(fs::exists(In("thumb.KWZ")));
  COLORREF shown = 0, console = 0, flatCorner = 0, sunkenCorner = 0;
  uint32_t helpBefore = HelpRequestCount;
  // One step makes all the readings. Setting the name field is enough to change the preview, so OK
  // is not pressed, and the 3-D flag is put back within the step so that it does not reach other
  // tests.
  Steps({Look([&](HWND d) {
           SetDlgItemText(d, edt1, "thumb.kwz");
           shown = PreviewCentre(d);
           flatCorner = PreviewPixel(d, true);
           Ctl3dActive = 1;  // the 3-D look sets the preview in a sunken box
           sunkenCorner = PreviewPixel(d, true);
           Ctl3dActive = 0;
           SetDlgItemText(d, edt1, "CON");
           console = PreviewCentre(d);
           SendMessage(d, WM_KEYDOWN, VK_F1, 0);
         }),
         Cancel()});
  RunOpenDialog(AppInstance, kTemplateFileOpen, frame_, FILEOPENHOOKPROC, FDM_OPEN);
  EXPECT_EQ(shown, RGB(255, 0, 0));
  EXPECT_EQ(console, RGB(255, 255, 255));
  EXPECT_EQ(flatCorner, RGB(255, 255, 255));
  EXPECT_EQ(sunkenCorner, GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(HelpRequestCount, helpBefore + 1) << "F1 in the dialog";
  EXPECT_EQ(LastHelpRequest.context, FDM_OPEN);
}

// A saved drawing's own thumbnail: the outline of a rectangle drawn round
// the page's centre shows in the preview, and nothing else does.
TEST_F(FileDialogs, PreviewShowsTheSavedDrawing) {
  // A square of 2000 units centred on (-9000, -7500). On a page 9792 units wide that is 2000 /
  // 9792, about a fifth of the width.
  ShapeRequest rq{};
  rq.shapeKind = SK_RECTANGLE;
  rq.x1 = -10000;
  rq.x2 = -8000;
  rq.y1 = -8500;
  rq.y2 = -6500;
  ASSERT_LT(ShapeBuild(kShapeBuildEvent, &rq), 0x4000);
  Steps({Type("drawn")});
  Command(CMD_SAVE_AS);
  ASSERT_TRUE(fs::exists(In("drawn.KWZ")));
  int drawn = 0, drawnInside = 0;
  COLORREF centre = 0;
  Steps({Look([&](HWND d) {
           SetDlgItemText(d, edt1, "drawn.kwz");
           centre = PreviewCentre(d);
           HWND preview = GetDlgItem(d, IDC_FILEDLG_PREVIEW);
           RECT r;
           GetClientRect(preview, &r);
           HDC dc = GetDC(preview);
           // The rectangle, about a fifth of the preview wide, round its
           // centre.
           const int w = r.right, h = r.bottom;
           for (int y = 0; y < h; ++y) {
             for (int x = 0; x < w; ++x) {
               // Everything that is not white counts as drawn. The box accepted round the centre
               // reaches a fifth of the preview to each side, about twice the rectangle's size,
               // which leaves room for rounding and for the page's proportions.
               if (GetPixel(dc, x, y) == RGB(255, 255, 255)) continue;
               ++drawn;
               drawnInside += std::abs(x - w / 2) < w / 5 && std::abs(y - h / 2) < h / 5;
             }
           }
           ReleaseDC(preview, dc);
         }),
         Cancel()});
  RunOpenDialog(AppInstance, kTemplateFileOpen, frame_, FILEOPENHOOKPROC, FDM_OPEN);
  // The lower bound comes with the equality below it: a blank preview has 0 of 0 pixels inside and
  // would pass the equality alone.
  EXPECT_GT(drawn, 20);
  EXPECT_EQ(drawnInside, drawn);
  EXPECT_NE(centre, RGB(255, 255, 255)) << "the rectangle has the start-up fill";
}

TEST_F(FileDialogs, NewWithNoneGivesAnEmptyDrawing) {
  std::string first;
  Steps({Look([&](HWND d) {
           char text[32] = {};
           SendDlgItemMessage(d, lst1, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
           first = text;
           // The list gets the focus before OK, so that the answer comes from the list's selected
           // line and not from a name typed into the edit field.
           SetFocus(GetDlgItem(d, lst1));
           SendMessage(d, WM_COMMAND, IDOK, 0);
         })});
  EXPECT_EQ(RunOpenDialog(AppInstance, kTemplateFileNew, frame_, FILEOPENHOOKPROC, FDM_NEW), kFileNewEmpty);
  EXPECT_EQ(first, "<none>");
}

TEST_F(FileDialogs, NewKeepsNoneWhenTheListIsRefilledFromADirectory) {
  std::vector<std::string> listed;
  Steps({Look([&](HWND d) {
           HWND list = GetDlgItem(d, lst1);
           // Clears the list and refills it from a directory that does not exist, so LB_DIR adds
           // nothing. What is listed afterwards is what the list's own procedure put back, once
           // its posted message has been dispatched.
           SendMessage(list, LB_RESETCONTENT, 0, 0);
           SendMessage(list, LB_DIR, 0, reinterpret_cast<LPARAM>("/nonexistent-kwz/*.QWT"));
           MSG msg;
           while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
           int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
           for (int i = 0; i < n; ++i) {
             char text[64] = {};
             SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
             listed.push_back(text);
           }
         }),
         Cancel()});
  RunOpenDialog(AppInstance, kTemplateFileNew, frame_, FILEOPENHOOKPROC, FDM_NEW);
  EXPECT_EQ(listed, std::vector<std::string>{"<none>"});
}

// The user opens a folder in New's directory list: the dialog refills the
// template list from it, and "<none>" comes back with its templates.
TEST_F(FileDialogs, NewOffersNoneAgainAfterTheUserOpensAnotherFolder) {
  // Three folders for three visits: the top one holds letter.QWT, one is empty, and one holds
  // memo.QWT.
  std::ofstream(In("letter.QWT")) << "x";
  fs::create_directory(In("empty"));
  fs::create_directory(In("more"));
  std::ofstream(In("more/memo.QWT")) << "x";
  std::snprintf(FileDialogChoices.templateDirectory, sizeof FileDialogChoices.templateDirectory, "%s/",
                dir_.c_str());
  auto openFolder = [](const std::string& folder) -> Step {
    return [folder](HWND d) {
      HWND folders = GetDlgItem(d, lst2);
      // A start index of -1 searches the whole list from its first line. LB_ERR is negative, so a
      // folder that is not listed fails the assertion, which leaves this step but not the test
      // around it.
      int at = int(SendMessage(folders, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(folder.c_str())));
      ASSERT_GE(at, 0) << folder;
      RECT r;
      SendMessage(folders, LB_GETITEMRECT, WPARAM(at), reinterpret_cast<LPARAM>(&r));
      // The rectangle is in the list's client coordinates while the simulated mouse works on the
      // screen, hence the conversion. The point lies a little in from the left edge and half-way
      // down the line.
      POINT pt{r.left + 30, (r.top + r.bottom) / 2};
      ClientToScreen(folders, &pt);
      UserTestMouseMove(pt.x, pt.y);
      // Two presses at the same point make the double click that opens a folder; a single one
      // would just select it.
      for (int i = 0; i < 2; ++i) {
        UserTestMouseButton(VK_LBUTTON, TRUE);
        UserTestMouseButton(VK_LBUTTON, FALSE);
      }
    };
  };
  std::vector<std::vector<std::string>> listed;
  auto read = [&](HWND d) {
    // The "<none>" the list's procedure posts arrives with the queue.
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::vector<std::string> items;
    HWND list = GetDlgItem(d, lst1);
    for (int i = 0, n = int(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i) {
      char text[64] = {};
      SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
      items.push_back(text);
    }
    listed.push_back(items);
  };
  // The directory list also shows the folders above the current one, so the way back up from
  // "empty" is the temporary directory's own name.
  const std::string parent = fs::path(dir_).filename().string();
  struct Visit {
    const char* what;
    std::vector<std::string> folders;  // opened one after the other
    std::vector<std::string> listed;
  };
  const std::vector<Visit> visits = {
      {"the template directory", {}, {"<none>", "letter.QWT"}},
      {"a folder without templates", {"empty"}, {"<none>"}},
      {"a folder with a template, through the parent", {parent, "more"}, {"<none>", "memo.QWT"}},
  };
  std::vector<Step> steps;
  // The visits are flattened into one script: first the folders to open, then one reading of the
  // list. The first visit opens nothing and reads the list the dialog starts with.
  for (const Visit& v : visits) {
    for (const std::string& folder : v.folders) steps.push_back(openFolder(folder));
    steps.push_back(Look(read));
  }
  steps.push_back(Cancel());
  Steps(steps);
  RunOpenDialog(AppInstance, kTemplateFileNew, frame_, FILEOPENHOOKPROC, FDM_NEW);
  // The count is asserted first, because the loop below indexes both vectors and a visit that was
  // not read would leave listed shorter.
  ASSERT_EQ(listed.size(), visits.size());
  for (size_t i = 0; i < visits.size(); ++i) EXPECT_EQ(listed[i], visits[i].listed) << visits[i].what;
}

// ---- Types and filters --------------------------------------------------------------------

std::vector<std::string> Pairs(const char* list) {
  std::vector<std::string> out;
  // The list is a run of strings, each ended by a zero byte, with an empty string closing it. Each
  // step goes past one text and its zero, so descriptions land on even indexes and patterns on odd
  // ones.
  for (const char* p = list; *p; p += std::strlen(p) + 1) out.push_back(p);
  return out;
}

void WriteFilterSettings(const std::string& libraryDir, const std::vector<std::pair<const char*, const char*>>& keys,
                         const char* section) {
  WritePrivateProfileString("ZMC Filters", "DIR", libraryDir.c_str(), kSettingsFile);
  // A null key removes the whole section, so keys of an earlier test do not mix with the new ones.
  // The order of writing then decides the types: each key's place in the section counts.
  WritePrivateProfileString(section, nullptr, nullptr, kSettingsFile);
  for (const auto& k : keys) WritePrivateProfileString(section, k.first, k.second, kSettingsFile);
}

TEST_F(FileDialogs, FilterKeysWithoutTheirLibraryAreLeftOutAndTheRestKeepTheirKeys) {
  // A file named HAVE.DLL is created and none named GONE.DLL, so of the two keys the first has no
  // library to be found.
  std::ofstream(In("HAVE.DLL")) << "x";
  WriteFilterSettings(dir_, {{"Gone (*.gon)", "GON 1 GONE"}, {"Here (*.her)", " HE 1 HAVE"}}, "Export Filters");
  HGLOBAL block;
  FileTypeMap map;
  LPSTR list = BuildFileTypeFilters(kExportList, &block, &map);
  ASSERT_TRUE(list);
  std::vector<std::string> pairs = Pairs(list);
  // Seven entries of two strings each: six built in and the one key whose library exists.
  ASSERT_EQ(pairs.size(), 14u);
  EXPECT_EQ(pairs[2], "Windows Metafile (*.wmf)");  // entry 1 is type 2: EPS is not listed
  EXPECT_EQ(pairs[12], "Here (*.her)");
  EXPECT_EQ(pairs[13], "*.HE");
  ASSERT_EQ(map.count, 7);
  EXPECT_EQ(map.types[0], 0);
  EXPECT_EQ(map.types[1], 2);
  // The listed key is the second of the section: type 8, and that type
  // reads its own key back.
  EXPECT_EQ(map.types[6], 8);
  // Position in the list and type differ once an entry is left out. Built-in types run from 0 to 6
  // with 1 missing, the absent library's key keeps type 7, and the second key is type 8 although
  // it stands at index 6.
  char fileType[128], module[16];
  GetFilterEntry(map.types[6], kExportSection, fileType, module);
  EXPECT_STREQ(fileType, "Here (*.her)");
  EXPECT_STREQ(module, "HAVE");
  // The list points into this block, so it must not be used after these two calls.
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(FileDialogs, FilterListGrowsPast1024Bytes) {
  std::ofstream(In("LIB.DLL")) << "x";
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("A long file type description number " + std::to_string(i));
  std::vector<std::pair<const char*, const char*>> keys;
  // The keys hold pointers into the strings of names, which is why that vector is filled
  // completely first and not changed afterwards.
  for (const auto& n : names) keys.push_back({n.c_str(), "ABC 1 LIB"});
  WriteFilterSettings(dir_, keys, "Import Filters");
  HGLOBAL block;
  FileTypeMap map;
  LPSTR list = BuildFileTypeFilters(kImportList, &block, &map);
  ASSERT_TRUE(list);
  std::vector<std::string> pairs = Pairs(list);
  // Nine built-in import entries and forty from the section, two strings each. The forty alone
  // take 10 * 44 + 30 * 45 = 1790 bytes with their patterns and zero bytes, past 1024.
  EXPECT_EQ(pairs.size(), (9u + 40u) * 2);
  EXPECT_EQ(pairs.back(), "*.ABC");
  EXPECT_GT(GlobalSize(block), 1024u);
  GlobalUnlock(block);
  GlobalFree(block);
  // The settings file outlives the test, so the forty keys are removed again.
  WriteFilterSettings(dir_, {}, "Import Filters");
}

TEST_F(FileDialogs, ImportThroughTheMetafileEntryReachesTypeTwoWithItsExtension) {
  WriteFilterSettings(dir_, {}, "Import Filters");
  std::ofstream(In("PICTURE.WMF")) << "x";
  ClearEntryCallJournal();
  Steps({Look([](HWND d) {
           // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand as
           // the combo box would send it. The index counts from 0.
           SendDlgItemMessage(d, cmb1, CB_SETCURSEL, 2, 0);
           SendMessage(d, WM_COMMAND, cmb1, MAKELPARAM(0, CBN_SELCHANGE));
         }),
         Type("picture"), Cancel()});
  std::snprintf(ProgramPaths.importPath, sizeof ProgramPaths.importPath, "%s/", dir_.c_str());
  MessageBoxJournalClear();
  RunOpenDialog(AppInstance, kTemplateFileOpen, frame_, FILEOPENHOOKPROC, FDM_IMPORT);
  // The metafile import read the file and found no metafile in it.
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Import");
  EXPECT_EQ(MessageBoxJournal()[0].text, "Incompatible file type.");
  EXPECT_EQ(FileDialogChoices.lastImportType, kTypeMetafile);
}

TEST_F(FileDialogs, ExportTiffEntryEnablesOptionsWithTheTiffFlag) {
  WriteFilterSettings(dir_, {}, "Export Filters");
  ClearEntryCallJournal();
  // Each flag starts as the opposite of what is expected, so a step that did not run shows up as a
  // failure.
  BOOL before = TRUE, tiff = FALSE, motorola = FALSE;
  std::string options, failure;
  Steps({Look([&](HWND d) {
           before = IsWindowEnabled(GetDlgItem(d, IDC_FILEDLG_OPTIONS));
           SendDlgItemMessage(d, cmb1, CB_SETCURSEL, 3, 0);  // entry 3: type 4, TIFF
           SendMessage(d, WM_COMMAND, cmb1, MAKELPARAM(0, CBN_SELCHANGE));
         }),
         Look([&](HWND d) {
           tiff = IsWindowEnabled(GetDlgItem(d, IDC_FILEDLG_OPTIONS));
           // Opens a second modal dialog from within this step. The call returns after that dialog
           // closes, so the next two steps, the look and the Cancel, run inside it, and the typed
           // name goes to the export dialog again.
           SendMessage(d, WM_COMMAND, IDC_FILEDLG_OPTIONS, MAKELPARAM(0, BN_CLICKED));
         }),
         // The Bitmap Options dialog, opened with the TIFF flag.
         Look([&](HWND d) {
           options = Title(d);
           motorola = IsWindowEnabled(GetDlgItem(d, IDC_BITOPT_MOTOROLA));
         }),
         Cancel(), Type("picture"),
         // An empty drawing gives no picture: the export says so.
         [&](HWND d) {
           // The active window is now the message box. This step is not wrapped in Look, since its
           // own click on OK is the input that carries the loop on.
           failure = Title(d);
           Click(d, IDOK);
         },
         Cancel()});
  std::snprintf(ProgramPaths.exportPath, sizeof ProgramPaths.exportPath, "%s/", dir_.c_str());
  RunSaveDialog(AppInstance, kTemplateFileExport, frame_, FILESAVEHOOKPROC, FDM_EXPORT);
  EXPECT_FALSE(before);  // the Illustrator entry has no options
  EXPECT_TRUE(tiff);
  EXPECT_EQ(options, "Bitmap Options");
  EXPECT_TRUE(motorola);
  EXPECT_EQ(failure, "Export");
  EXPECT_EQ(FileDialogChoices.lastExportType, kTypeTiff);
}

// ---- Before writing ----------------------------------------------------------------------

TEST_F(FileDialogs, WritabilityIsTestedWithoutTouchingTheFile) {
  std::string plain = In("PLAIN.KWZ"), locked = In("LOCKED.KWZ"), readOnly = In("RO.KWZ");
  // Each stream is a temporary that closes at the end of its statement, so no handle of the test's
  // own is open when the names are checked.
  for (const std::string& p : {plain, locked, readOnly}) std::ofstream(p) << "old bytes";
  chmod(readOnly.c_str(), 0444);
  std::string out;
  EXPECT_EQ(CheckSaveFileName(&out, plain, FALSE, FALSE, FALSE, 2), 1);
  EXPECT_EQ(out, plain);
  EXPECT_EQ(Read(plain), "old bytes");
  // A name that does not exist yet may be saved to, and the check must leave no empty file behind.
  EXPECT_EQ(CheckSaveFileName(&out, In("NEW.KWZ"), FALSE, FALSE, FALSE, 2), 1);
  EXPECT_FALSE(fs::exists(In("NEW.KWZ")));

  MessageBoxJournalClear();
  EXPECT_EQ(CheckSaveFileName(&out, readOnly, FALSE, FALSE, FALSE, 2), 0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Existing file is read-only.\nCan't overwrite.");
  EXPECT_EQ(Read(readOnly), "old bytes");

  OFSTRUCT of;
  // The exclusive share mode makes a second open of the file fail while this handle is held, which
  // stands for a file in use. It is closed before the contents are read back.
  HFILE holder = OpenFile(locked.c_str(), &of, OF_READ | OF_SHARE_EXCLUSIVE);
  ASSERT_NE(holder, HFILE_ERROR);
  MessageBoxJournalClear();
  EXPECT_EQ(CheckSaveFileName(&out, locked, FALSE, FALSE, FALSE, 2), 0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "Path or file is currently protected or in use.");
  _lclose(holder);
  EXPECT_EQ(Read(locked), "old bytes");
}

TEST_F(FileDialogs, ANewerDrawingAsksBeforeItOpens) {
  Steps({Type("newer")});
  Command(CMD_SAVE_AS);
  std::string path = In("newer.KWZ");
  ASSERT_TRUE(fs::exists(path));
  CloseKeptFile();
  // The version byte of the header chunk.
  std::string bytes = Read(path);
  size_t at = bytes.find("DRHD");
  ASSERT_NE(at, std::string::npos);
  // One byte is changed, twelve past the start of the tag, and the length stays the same, so the
  // version is the sole difference from the drawing just saved.
  bytes[at + 8 + 4] = 3;
  std::ofstream(path, std::ios::binary) << bytes;
  Command(CMD_NEW);
  // The answer No is queued before the dialog opens, because the question comes up in the middle
  // of the open. The path check below then shows that the file did not become the document.
  MessageBoxScriptAnswers({IDNO});
  Steps({Type("newer.kwz"), Cancel()});
  Command(CMD_OPEN);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_NE(MessageBoxJournal()[0].text.find("newer"), std::string::npos);
  EXPECT_NE(DocumentPath(), path);
}

// The three answers, and the save that refuses to run inside another.
TEST_F(FileDialogs, SaveChangesPromptAnswers) {
  // The drawing gets a name first, so that answering Yes can save it without a Save As dialog, for
  // which no step would be left.
  Steps({Type("asked")});
  Command(CMD_SAVE_AS);
  ASSERT_EQ(DocumentPath(), In("asked.KWZ"));
  struct Case {
    int answer;
    int16_t result;
    bool saved;
  };
  // A result of 0 means stop and 1 means go on; No goes on with the drawing still unsaved, and Yes
  // after saving it. A new rectangle makes the drawing unsaved again before each question.
  for (const Case& c : {Case{IDCANCEL, 0, false}, Case{IDNO, 1, false}, Case{IDYES, 1, true}}) {
    Rectangle(0);
    ASSERT_EQ(DrawingSaved, 0);
    MessageBoxJournalClear();
    MessageBoxScriptAnswers({c.answer});
    EXPECT_EQ(SaveChangesPrompt(AppInstance, frame_), c.result) << c.answer;
    EXPECT_EQ(DrawingSaved, c.saved ? 1 : 0) << c.answer;
    EXPECT_EQ(MessageBoxJournal().size(), 1u) << c.answer;
  }
}

TEST_F(FileDialogs, ASaveAskedForDuringASaveIsNotMade) {
  // Starts at a value that is not kFileCancelled, so the last check also proves that the inner
  // call was made. It returns without a dialog of its own, which leaves the one Cancel step for
  // the outer dialog.
  int16_t inner = -1;
  Steps({Look([&](HWND) {
           inner = RunSaveDialog(AppInstance, kTemplateFileSaveAs, frame_, FILESAVEHOOKPROC, FDM_SAVE_AS);
         }),
         Cancel()});
  EXPECT_EQ(RunSaveDialog(AppInstance, kTemplateFileSaveAs, frame_, FILESAVEHOOKPROC, FDM_SAVE_AS), kFileCancelled);
  EXPECT_EQ(inner, kFileCancelled);
}

TEST(PathHelpers, SplitAndExtend) {
  char dir[64], name[64];
  // The cut is after the last backslash, which stays with the directory; a bare name gives an
  // empty directory.
  SplitPathName(dir, name, "C:\\DOCS\\ROUND.KWZ");
  EXPECT_STREQ(dir, "C:\\DOCS\\");
  EXPECT_STREQ(name, "ROUND.KWZ");
  SplitPathName(dir, name, "ROUND");
  EXPECT_STREQ(dir, "");
  char n[32] = "A.B\\ROUND";
  // The dot in "A.B" belongs to the directory and does not count as an extension, so one is added.
  // The second call finds ".KWZ" in the name and changes nothing.
  AddDefaultExtension(n, sizeof n, ".KWZ");
  EXPECT_STREQ(n, "A.B\\ROUND.KWZ");
  AddDefaultExtension(n, sizeof n, ".QWT");
  EXPECT_STREQ(n, "A.B\\ROUND.KWZ");
}

}  // namespace
