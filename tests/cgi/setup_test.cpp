// The set-up entries, the profile file and its dialogs, and the status
// dialog with its callback, on the headless screen.
#include "cgi/dialogres.h"
#include "cgi/setup.h"
#include "cgi/setupdialogs.h"
#include "cgi/statusdialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace cgi;

// Binary mode keeps line ends as they are, so two results compare byte for byte. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The default is empty, so a key that is absent reads as "". The tests use this to show that
// nothing was written.
std::string Value(const std::string& file, const char* section, const char* key) {
  char v[256] = {};
  GetPrivateProfileString(section, key, "", v, sizeof v, file.c_str());
  return v;
}

// A set-up locked for the test, on a profile file of the test's own.
class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("cgi_setup_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    profile = (dir_ / "PROFILE.INI").string();
    // This write also creates the file, so each test starts with one file in the directory, which
    // the FilesInDirectory counts rely on.
    WritePrivateProfileString(kGdiSection, "Color Mode", "104", profile.c_str());
  }
  void TearDown() override {
    // The set-up goes first, while its profile still exists; then the directory, the idle hook and
    // the windows are cleared for the next test.
    Release();
    std::filesystem::remove_all(dir_);
    UserTestSetIdleHook(nullptr);
    UserTestReset();
  }
  // The returned pointer is good while the lock is held, that is until Release. A second call
  // without a Release between would overwrite the handle of the first set-up.
  FilterSetup* Make(const char* file) {
    handle = CREATESETUP(HINSTANCE(), file, nullptr, 0, 0);
    EXPECT_TRUE(handle);
    setup = static_cast<FilterSetup*>(GlobalLock(handle));
    return setup;
  }
  // Unlocks before destroying, and resets both members so that a repeated call does nothing.
  void Release() {
    if (setup) GlobalUnlock(handle);
    if (handle) DESTROYSETUP(handle);
    setup = nullptr;
    handle = HGLOBAL();
  }
  size_t FilesInDirectory() {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }

  std::filesystem::path dir_;
  std::string profile;
  HGLOBAL handle;
  FilterSetup* setup = nullptr;
};

TEST_F(SetupTest, FreshSetupWithoutAProfileHasTheDefaults) {
  FilterSetup* s = Make((dir_ / "MISSING.INI").string().c_str());
  EXPECT_STREQ(s->profileFile, "");
  EXPECT_EQ(s->colorMode, kColorNormal);
  EXPECT_EQ(s->retainBackground, 1);
  EXPECT_EQ(s->lineMode, kLineDevice);
  EXPECT_EQ(s->textMode, kTextDevice);
  EXPECT_EQ(s->fillMode, kFillDevice);
  EXPECT_STREQ(s->deviceSpec, "cgi_gdi.3");
  // Nothing to edit and nowhere to write.
  EXPECT_EQ(EDITSETUP(handle, nullptr, HWND()), 0);
  // The write argument is 1, but with an empty profileFile just the field changes: 104 is stored
  // as 106.
  int16_t value = 104;
  EXPECT_EQ(ESCAPESETUP(handle, kEscapeColorMode, 2, &value, nullptr, 1), 1);
  EXPECT_EQ(s->colorMode, 106);
  // The one file is the profile from SetUp; MISSING.INI was not created.
  EXPECT_EQ(FilesInDirectory(), 1u);
}

TEST_F(SetupTest, ProfileValuesOutOfRangeGiveTheDefaults) {
  WritePrivateProfileString(kGdiSection, "Color Mode", "99", profile.c_str());
  WritePrivateProfileString(kGdiSection, "Line Mode", "120", profile.c_str());
  WritePrivateProfileString(kGdiSection, "Background Rect", "7", profile.c_str());
  FilterSetup* s = Make(profile.c_str());
  EXPECT_EQ(s->profileFile, profile);
  EXPECT_EQ(s->colorMode, kColorNormal);
  // Line Mode 120 is in range and is kept, while 99 for the color and 7 for the background fall
  // back to their defaults.
  EXPECT_EQ(s->lineMode, kLineEmulated);
  EXPECT_EQ(s->retainBackground, 1);
}

TEST_F(SetupTest, EscapeSetsFieldsAndWritesTheProfile) {
  // The rows run in order on one set-up and one profile, so each builds on what the rows before it
  // left. Row two sets the field to 103 without writing, so the key still reads 106; row three is
  // refused with -1 and both stay. The escape values differ from the stored ones: 104 becomes 106
  // for color, 111 becomes 116 for text, 121 becomes 120 for lines.
  struct Case {
    int16_t type, value, size, write;
    int16_t result;
    int16_t FilterSetup::*field;
    int16_t fieldValue;
    const char* key;
    const char* written;  // null: the key keeps what it had
  } cases[] = {
      {kEscapeColorMode, 104, 2, 1, 1, &FilterSetup::colorMode, 106, "Color Mode", "106"},
      {kEscapeColorMode, 101, 2, 0, 1, &FilterSetup::colorMode, 103, "Color Mode", "106"},
      {kEscapeColorMode, 106, 2, 1, -1, &FilterSetup::colorMode, 103, "Color Mode", "106"},
      {kEscapeColorMode, 105, 4, 1, -1, &FilterSetup::colorMode, 103, "Color Mode", "106"},
      {kEscapeTextMode, 111, 2, 1, 1, &FilterSetup::textMode, 116, "Text Mode", "116"},
      {kEscapeTextMode, 112, 2, 1, -1, &FilterSetup::textMode, 116, "Text Mode", "116"},
      {kEscapeLineMode, 121, 2, 1, 1, &FilterSetup::lineMode, 120, "Line Mode", "120"},
      {kEscapeLineMode, 120, 1, 1, -1, &FilterSetup::lineMode, 120, "Line Mode", "120"},
      {kEscapeFillMode, 131, 2, 0, 1, &FilterSetup::fillMode, 123, "Fill Mode", ""},
      {kEscapeFillMode, 130, 2, 1, 1, &FilterSetup::fillMode, 122, "Fill Mode", "122"},
      {kEscapeRetainBackground, 0x100, 2, 1, 1, &FilterSetup::retainBackground, 0, "Background Rect", ""},
      {kEscapeRetainBackground, 5, 2, 1, 1, &FilterSetup::retainBackground, 1, "Background Rect", ""},
  };
  FilterSetup* s = Make(profile.c_str());
  for (const Case& c : cases) {
    int16_t value = c.value;
    EXPECT_EQ(ESCAPESETUP(handle, c.type, c.size, &value, nullptr, c.write), c.result) << c.type << " " << c.value;
    // Checked after refused calls too, where the field must still hold the value of an earlier
    // row. For the background, 0x100 gives 0 and 5 gives 1, and its key stays empty even with the
    // write argument set.
    EXPECT_EQ(s->*c.field, c.fieldValue) << c.type << " " << c.value;
    EXPECT_EQ(Value(profile, kGdiSection, c.key), c.written) << c.type << " " << c.value;
  }
  int16_t out = -1, byte = 0;
  EXPECT_EQ(ESCAPESETUP(handle, kEscapeWasCancelled, 2, nullptr, &out, 0), 1);
  EXPECT_EQ(out, 0);
  // Setting the result by hand stands for a cancelled dialog, which turns the answer from 0 to 1.
  s->dialogResult = kDialogCancel;
  EXPECT_EQ(ESCAPESETUP(handle, kEscapeWasCancelled, 2, nullptr, &out, 0), 1);
  EXPECT_EQ(out, 1);
  // The write argument is 0 here, yet the profile gets the new value.
  EXPECT_EQ(ESCAPESETUP(handle, kEscapeDisplayStatus, 2, &byte, nullptr, 0), 1);
  EXPECT_EQ(Value(profile, kGdiSection, "Display Status"), "OFF");
  // The host data is a pointer passed by address, so the size must be that of a pointer; the call
  // with size 2 below is refused.
  void* data = &out;
  void* back = nullptr;
  EXPECT_EQ(ESCAPESETUP(handle, kEscapeSetHostData, sizeof data, &data, nullptr, 0), 1);
  EXPECT_EQ(ESCAPESETUP(handle, kEscapeGetHostData, sizeof back, nullptr, &back, 0), 1);
  EXPECT_EQ(back, data);
  EXPECT_EQ(ESCAPESETUP(handle, kEscapeSetHostData, 2, &data, nullptr, 0), -1);
  // Room for a 4-byte header and three entries of 4 bytes. Without a palette the call returns 0,
  // otherwise the number of entries.
  uint8_t palette[4 + 4 * 3] = {};
  EXPECT_EQ(ESCAPESETUP(handle, kEscapePalette, 0, nullptr, palette, 0), 0);
  s->paletteCount = 3;
  s->palette[2] = PALETTEENTRY{1, 2, 3, 0};
  EXPECT_EQ(ESCAPESETUP(handle, kEscapePalette, 0, nullptr, palette, 0), 3);
  // The header is two words, low byte first: the version 0x300, then the count. Entry 2 starts at
  // 4 + 2 * 4 = 12, where its red value 1 is expected.
  EXPECT_EQ(palette[0] | palette[1] << 8, 0x300);
  EXPECT_EQ(palette[2], 3);
  EXPECT_EQ(palette[4 + 8], 1);
  // An unknown escape gives 0, a missing set-up -1.
  EXPECT_EQ(ESCAPESETUP(handle, 99, 2, &out, nullptr, 0), 0);
  EXPECT_EQ(ESCAPESETUP(HGLOBAL(), kEscapeColorMode, 2, &out, nullptr, 0), -1);
}

// The idle hook plays one step of the script each time the screen waits.
std::function<void(int)> g_script;
int g_step = 0;
// The counter moves on before the script body runs, so a wait nested inside a step plays the next
// step and not the same one again.
void PlayStep() {
  if (g_script) g_script(g_step++);
}
// Starts again from step 0, so one test can play several scripts. Waits after the last step a
// script knows do nothing.
void Script(std::function<void(int)> script) {
  g_step = 0;
  g_script = std::move(script);
  UserTestSetIdleHook(PlayStep);
}
// Climbs from the focused control to its dialog. The style test ends the climb there, because
// GetParent on a popup would go on to its owner.
HWND FocusDialog() {
  HWND w = GetFocus();
  while (w && GetParent(w) && (GetWindowLong(w, GWL_STYLE) & WS_CHILD)) w = GetParent(w);
  return w;
}
// Posted and not sent, so the dialog handles the command in its own message loop after the hook
// has returned, and the next step sees the result.
void Press(HWND dialog, int id) { PostMessage(dialog, WM_COMMAND, WPARAM(id), 0); }

TEST_F(SetupTest, ProfileDialogCancelLeavesTheFileAndOkKeepsTheChanges) {
  FilterSetup* s = Make(profile.c_str());
  ASSERT_EQ(s->colorMode, 104);
  std::string before = ReadAll(profile);
  // Cancel has to come first: it leaves the profile and the set-up as they were, which the OK
  // round needs as its starting point.
  for (int answer : {IDCANCEL, IDOK}) {
    Script([&](int step) {
      HWND d = FocusDialog();
      if (step == 0) {
        EXPECT_TRUE(IsWindowVisible(d));
        // The mode buttons use the mode values as control ids, so the 104 from the profile is the
        // checked one, and pressing 106 picks another mode.
        EXPECT_TRUE(IsDlgButtonChecked(d, 104));
        EXPECT_TRUE(IsDlgButtonChecked(d, IDC_SETUP_RETAIN_BACKGROUND));
        Press(d, 106);
      } else if (step == 1) {
        Press(d, IDC_SETUP_EMULATE_LINES);
      } else if (step == 2) {
        // The changes went to a copy beside the profile.
        EXPECT_EQ(FilesInDirectory(), 2u);
        EXPECT_EQ(ReadAll(profile), before);
        Press(d, answer);
      }
    });
    EXPECT_EQ(EDITSETUP(handle, nullptr, HWND()), answer == IDOK ? kDialogOk : kDialogCancel);
    // The set-up must name the original profile again, and the copy must be gone, whichever way
    // the dialog ended.
    EXPECT_EQ(s->profileFile, profile);
    EXPECT_EQ(FilesInDirectory(), 1u);
    if (answer == IDCANCEL) {
      EXPECT_EQ(ReadAll(profile), before);
      EXPECT_EQ(s->colorMode, 104);
      EXPECT_EQ(s->lineMode, kLineDevice);
    } else {
      EXPECT_EQ(Value(profile, kGdiSection, "Color Mode"), "106");
      EXPECT_EQ(Value(profile, kGdiSection, "Line Mode"), "120");
      EXPECT_EQ(s->colorMode, 106);
    }
  }
}

TEST_F(SetupTest, ADialogThatCannotBeMadeReturnsAtOnce) {
  FilterSetup* s = Make(profile.c_str());
  // An unknown template gives 0, while a missing set-up below gives -1.
  EXPECT_EQ(RunSetupDialog(HINSTANCE(), "NoSuchTemplate", HWND(), PROFILEDLGPROC, s), 0);
  EXPECT_EQ(EDITSETUP(HGLOBAL(), nullptr, HWND()), -1);
}

HWND g_newDialog;
// Installed as the host hook, it catches the dialog's window as it opens, so the script need not
// find it through the focus.
int16_t RecordHook(HWND dialog, UINT message, WPARAM code, LPARAM, LPARAM) {
  if (message == kHookOpened && code == 1000) g_newDialog = dialog;
  return 0;
}

TEST_F(SetupTest, NewProfileRefusesAnEmptyOrExistingName) {
  WritePrivateProfileString("*Work", "Driver", "cgi_gdi.3", profile.c_str());
  WritePrivateProfileString("Profiles", "*Work", "cgi_gdi.3", profile.c_str());
  // The list is expected to hold one entry, *Work, so a name starting with ~ is left out.
  WritePrivateProfileString("Profiles", "~Hidden", "cgi_gdi.3", profile.c_str());
  FilterSetup* s = Make(profile.c_str());
  std::snprintf(s->profileListSection, sizeof s->profileListSection, "Profiles");
  s->hostHook = reinterpret_cast<FARPROC>(RecordHook);
  // The journal is cleared first, so that the two boxes counted at the end belong to this test.
  MessageBoxJournalClear();
  Script([&](int step) {
    HWND d = g_newDialog;
    // Step 0 presses OK with no name, step 1 with the name of the existing *Work, and both must
    // leave the dialog open. Step 2 gives a free name, which ends it.
    if (step == 0) {
      EXPECT_EQ(SendDlgItemMessage(d, IDC_NEW_TEMPLATES, LB_GETCOUNT, 0, 0), 1);
      Press(d, IDOK);
    } else if (step == 1) {
      SetDlgItemText(d, IDC_NEW_NAME, "Work");
      Press(d, IDOK);
    } else if (step == 2) {
      EXPECT_TRUE(IsWindow(d));
      SetDlgItemText(d, IDC_NEW_NAME, "Home");
      Press(d, IDOK);
    }
  });
  // The library's templates must be registered before one of them can be run.
  RegisterLibraryDialogs();
  EXPECT_EQ(RunSetupDialog(LibraryDialogInstance(), kNewProfileTemplate, HWND(), NEWPROFILEDLGPROC, s), kDialogOk);
  const auto& boxes = MessageBoxJournal();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Invalid file name or directory path");
  EXPECT_EQ(boxes[1].text, "File already exists");
  // A new profile is a section named with a leading *, holding the driver, and an entry of the
  // same name in the list section.
  EXPECT_EQ(Value(profile, "*Home", "Driver"), "cgi_gdi.3");
  EXPECT_EQ(Value(profile, "Profiles", "*Home"), "cgi_gdi.3");
}

// A filter's own font-table template: the list, the combo box, the set
// button, OK and Cancel.
std::vector<uint8_t> FontTableTemplate() {
  std::vector<uint8_t> b;
  // Words go in low byte first and a dword as its low word then its high word, the order a 16-bit
  // dialog template uses. Nothing is padded in between.
  auto word = [&](int v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
  auto dword = [&](DWORD v) { word(int(v & 0xFFFF)), word(int(v >> 16)); };
  auto text = [&](const char* t) { b.insert(b.end(), t, t + std::strlen(t) + 1); };
  dword(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
  // The item count, which must match the table below.
  b.push_back(5);
  word(10), word(10), word(220), word(140);
  // Two empty fields: no menu, and the standard dialog class.
  b.push_back(0), b.push_back(0);
  text("Font Table");
  struct Item {
    int x, y, cx, cy, id;
    DWORD style;
    uint8_t cls;
  } items[] = {
      {4, 4, 150, 100, IDC_FONTTBL_LIST, WS_VSCROLL | WS_BORDER | LBS_NOTIFY | WS_TABSTOP, 0x83},
      {4, 108, 150, 60, IDC_FONTTBL_COMBO, CBS_DROPDOWN, 0x85},
      {160, 4, 50, 14, IDOK, BS_DEFPUSHBUTTON, 0x80},
      {160, 22, 50, 14, IDCANCEL, BS_PUSHBUTTON, 0x80},
      {160, 108, 50, 14, IDC_FONTTBL_SET, BS_PUSHBUTTON, 0x80},
  };
  for (const Item& i : items) {
    word(i.x), word(i.y), word(i.cx), word(i.cy), word(i.id);
    dword(i.style | WS_CHILD | WS_VISIBLE);
    // A class byte of 0x80 or above names a built-in control: 0x80 a button, 0x83 a list box, 0x85
    // a combo box.
    b.push_back(i.cls);
    text("");
    // No creation data follows the item.
    b.push_back(0);
  }
  return b;
}

std::string ListLine(HWND d, int line) {
  char text[128] = {};
  SendDlgItemMessage(d, IDC_FONTTBL_LIST, LB_GETTEXT, WPARAM(line), LPARAM(text));
  return text;
}

void ChooseLine(HWND d, int line) {
  SendDlgItemMessage(d, IDC_FONTTBL_LIST, LB_SETCURSEL, WPARAM(line), 0);
  // LB_SETCURSEL does not notify the parent, so the selection change is sent by hand; without it
  // the dialog would not learn of the choice.
  SendMessage(d, WM_COMMAND, IDC_FONTTBL_LIST, MAKELPARAM(0, LBN_SELCHANGE));
}

TEST_F(SetupTest, FontTableSetsSlotsFromTheDefaultsAndWritesThem) {
  WritePrivateProfileString("~Defaults", "Font[001]", "\"SWISS: [Helvetica] BOLD\", \"bx000003.spd\"",
                            "ZMGDSF_2.INI");
  WritePrivateProfileString("~Defaults", "Font[002]", "\"ROMAN: Dutch BOLD\", \"bx000013.spd\"", "ZMGDSF_2.INI");
  FilterSetup* s = Make(profile.c_str());
  // Slot 0 starts filled although its text is not among the defaults, so the list has to show what
  // the set-up holds.
  std::snprintf(s->fonts[0].description, sizeof s->fonts[0].description, "SWISS: Swiss");
  s->fontCount = 1;
  // Static, because the registered entry holds a pointer into these bytes and the registration is
  // not undone here.
  static std::vector<uint8_t> bytes = FontTableTemplate();
  const HINSTANCE filter(0x4242);
  ResourceEntry entry{RT_DIALOG, "FONTTBL", bytes.data(), DWORD(bytes.size())};
  KernelRegisterResources(filter, &entry, 1);
  Script([&](int step) {
    HWND d = FocusDialog();
    if (step == 0) {
      // The list shows all 32 slots, whatever fontCount is, and numbers them from 1: slot 0 reads
      // "01:" and slot 31 "32:".
      EXPECT_EQ(SendDlgItemMessage(d, IDC_FONTTBL_LIST, LB_GETCOUNT, 0, 0), 32);
      EXPECT_EQ(ListLine(d, 0), "01: SWISS: Swiss");
      EXPECT_EQ(ListLine(d, 31), "32:");
      EXPECT_EQ(SendDlgItemMessage(d, IDC_FONTTBL_COMBO, CB_GETCOUNT, 0, 0), 2);
      // The third line is chosen and the second skipped, to leave a gap in the table.
      ChooseLine(d, 2);
      SetDlgItemText(d, IDC_FONTTBL_COMBO, "ROMAN: Dutch BOLD");
      Press(d, IDC_FONTTBL_SET);
    } else if (step == 1) {
      EXPECT_EQ(ListLine(d, 2), "03: ROMAN: Dutch BOLD");
      // Choosing a filled line must bring its description into the combo box. Setting an empty
      // text then clears the slot.
      ChooseLine(d, 0);
      char text[64] = {};
      GetDlgItemText(d, IDC_FONTTBL_COMBO, text, sizeof text);
      EXPECT_STREQ(text, "SWISS: Swiss");
      SetDlgItemText(d, IDC_FONTTBL_COMBO, "");
      Press(d, IDC_FONTTBL_SET);
    } else if (step == 2) {
      EXPECT_EQ(ListLine(d, 0), "01:");
      Press(d, IDOK);
    }
  });
  EXPECT_EQ(RunSetupDialog(filter, "FONTTBL", HWND(), FONTTBLDLGPROC, s), kDialogOk);
  // The count reaches to the last used slot: slot 2 gives 3, although slot 0 was cleared and slot
  // 1 never set.
  EXPECT_EQ(s->fontCount, 3);
  EXPECT_EQ(s->fonts[2].descriptor.fontClass, 4);
  EXPECT_EQ(s->fonts[2].descriptor.weight, 7);
  EXPECT_EQ(s->fonts[0].descriptor.fontClass, 32767);
  // Reading a profile value strips one pair of outer quotes. The line in the file is "", "ROMAN:
  // Dutch BOLD", so the text starts with the second quote of the empty first part.
  EXPECT_EQ(Value(profile, kGdiSection, "Font[003]"), "\", \"ROMAN: Dutch BOLD");
  // The defaults file lies outside the test's directory, so its section is deleted here; a null
  // key removes the whole section.
  WritePrivateProfileString("~Defaults", nullptr, nullptr, "ZMGDSF_2.INI");
}

int16_t g_hostCalls;
HWND g_hostDialog;
// Sends the press instead of posting it, so that it arrives while this call is still running. Were
// it taken, the count would go beyond 1.
int16_t PreferenceHost(int16_t argument, int16_t, int16_t, HWND dialog) {
  ++g_hostCalls;
  EXPECT_EQ(argument, 7);
  g_hostDialog = dialog;
  // A second press while the host runs is not taken.
  SendMessage(dialog, WM_COMMAND, IDC_SETUP_HOST, 0);
  return 0;
}

TEST_F(SetupTest, PreferenceDialogCallsTheHostOnceAtATime) {
  Make(profile.c_str());
  g_hostCalls = 0;
  Script([&](int step) {
    HWND d = FocusDialog();
    if (step == 0) {
      char title[64] = {};
      GetWindowText(d, title, sizeof title);
      EXPECT_STREQ(title, "Import Preferences");
      EXPECT_FALSE(GetDlgItem(d, IDC_SETUP_EMULATE_LINES));
      Press(d, IDC_SETUP_HOST);
    } else if (step == 1) {
      Press(d, IDOK);
    }
  });
  EXPECT_EQ(ALDUSIMPORTPREF(handle, 7, HWND(), reinterpret_cast<FARPROC>(PreferenceHost), 1, "Import Preferences"),
            kDialogOk);
  EXPECT_EQ(g_hostCalls, 1);
  // Without a host the call must return 0 and show no dialog; the script has no step left that
  // would close one.
  EXPECT_EQ(ALDUSIMPORTPREF(handle, 7, HWND(), nullptr, 0, "Import Preferences"), 0);
  EXPECT_EQ(setup->rasterFlag, 0);
}

// ---- Status -------------------------------------------------------------------------
TEST(StatusResult, ErrorCodesMapToResults) {
  struct Case {
    int16_t error;
    bool cancelled;
    int16_t result;
  } cases[] = {{0, false, 0},     {0, true, 5355},  {61, false, 5355}, {-24, false, 5342}, {int16_t(17665), true, 5342},
               {-23, false, 5301}, {5, false, 5318}, {12, false, 5318}, {1799, false, 5310}, {63, false, 5312},
               {774, false, 5313}, {1035, false, 5311}, {2050, false, 5314}, {8, false, 5309}, {-1, false, 5309}};
  for (const Case& c : cases) EXPECT_EQ(StatusResultCode(c.error, c.cancelled), c.result) << c.error;
}

// The expected values by hand: 50 + 50 * 50 / 100 = 75 in the first mode. In mode 1 the start is
// left out, 50 * 50 / 100 = 25, and a second argument of 50 is placed in the sub-range, 10 + 40 *
// 50 / 100 = 30.
TEST(StatusResult, ProgressPercentInBothRangeModes) {
  StatusRecord r{};
  r.rangeSpan = 100, r.subStart = 100;
  EXPECT_EQ(ProgressPercent(r, 50, 0), 50);
  r.rangeStart = 50, r.rangeSpan = 50;
  EXPECT_EQ(ProgressPercent(r, 50, 0), 75);
  r.rangeMode = 1;
  EXPECT_EQ(ProgressPercent(r, 50, 0), 25);
  r.subSpan = 40, r.subStart = 10;
  EXPECT_EQ(ProgressPercent(r, 0, 50), 30);
  EXPECT_EQ(ProgressPercent(r, 0, 0), 0);
}

class StatusTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // One test turns "Display Status" off in this file; left there, it would keep later tests from
    // getting a dialog.
    WritePrivateProfileString(kGdiSection, nullptr, nullptr, "ZMGDSF_2.INI");
    UserTestReset();
  }
};

TEST_F(StatusTest, ProgressDrawsTheBarAndCancelEndsWith5355) {
  uint16_t h = CREATEALDUSDIALOG(HWND(), "KWZ", "C:\\DRAWINGS\\A&B.DRW", kStatusImporting, 0x0102, 3, nullptr);
  ASSERT_NE(h, 0);
  HLOCAL local(h);
  // The record is locked just to read it and unlocked before the next call, so the pointer is
  // fetched anew each time.
  auto* r = static_cast<StatusRecord*>(LocalLock(local));
  HWND dialog = r->dialog;
  LocalUnlock(local);
  ASSERT_TRUE(dialog);
  char text[256];
  GetDlgItemText(dialog, IDC_STATUS_VERSION, text, sizeof text);
  EXPECT_STREQ(text, "KWZ - Version 1.2.3");
  GetDlgItemText(dialog, IDC_STATUS_FILE, text, sizeof text);
  // The ampersand is doubled because a static control would otherwise take it as a mark to
  // underline the next letter.
  EXPECT_STREQ(text, "Importing C:\\DRAWINGS\\A&&B.DRW");
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 0, -1, 0, 100, 0, nullptr), 0);
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 0, 0, 50, 0, 0, nullptr), 0);
  r = static_cast<StatusRecord*>(LocalLock(local));
  EXPECT_EQ(r->lastPercent, 50);
  LocalUnlock(local);
  // One percent more is too small a step to be recorded: lastPercent stays at 50.
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 0, 0, 51, 0, 0, nullptr), 0);
  r = static_cast<StatusRecord*>(LocalLock(local));
  EXPECT_EQ(r->lastPercent, 50);
  LocalUnlock(local);
  HWND bar = GetDlgItem(dialog, IDC_STATUS_BAR);
  RECT area{};
  GetClientRect(bar, &area);
  HDC dc = GetDC(bar);
  // At 50 percent the left end of the bar is filled in blue and the right end still white. Both
  // points lie just inside the edges.
  EXPECT_EQ(GetPixel(dc, area.left + 1, area.bottom - 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, area.right - 2, area.bottom - 2), RGB(255, 255, 255));
  ReleaseDC(bar, dc);
  // The cancel is only posted, so the next status call must dispatch waiting messages to notice it
  // and return 1.
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 0, 0, 52, 0, 0, nullptr), 1);
  EXPECT_EQ(DESTROYALDUSDIALOG(h), 5355);
  EXPECT_FALSE(IsWindow(dialog));
}

int16_t g_chainedCalls;
// Adding 10 to the operation marks the answer as the callback's own: operation 1 comes back as 11.
int16_t Chained(uint16_t, int16_t operation, int16_t, int16_t, int16_t, int16_t, void*) {
  ++g_chainedCalls;
  return int16_t(10 + operation);
}

TEST_F(StatusTest, ChainedCallbackAndErrorsWithoutADialog) {
  g_chainedCalls = 0;
  uint16_t h = CREATEALDUSDIALOG(HWND(), "KWZ", "A.DRW", kStatusExporting, 0x0100, 0, Chained);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 1, 0, 0, 0, 0, nullptr), 11);
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 0, -2, 0, 50, 0, nullptr), 10);
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 0, 7, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 9, 0, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 3, 9, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 3, 61, 0, 0, 0, nullptr), 1);  // the first error stays
  // Four calls reached the callback, though only two results, 11 and 10, are its answers; it also
  // runs where its answer is not passed on.
  EXPECT_EQ(g_chainedCalls, 4);
  // Error 61 would have ended in 5355, so 5312 shows that it did not replace the earlier one.
  EXPECT_EQ(DESTROYALDUSDIALOG(h), 5312);
  // "Display Status" OFF: the wait cursor instead of a dialog.
  WritePrivateProfileString(kGdiSection, "Display Status", "off", "ZMGDSF_2.INI");
  h = CREATEALDUSDIALOG(HWND(), "KWZ", "A.DRW", kStatusExporting, 0x0100, 0, nullptr);
  HLOCAL local(h);
  auto* r = static_cast<StatusRecord*>(LocalLock(local));
  // The handle and its record exist even without a dialog, and the progress and destroy calls work
  // on them as usual.
  EXPECT_FALSE(r->dialog);
  LocalUnlock(local);
  EXPECT_EQ(GETSET_DIALOGSTATUS(h, 0, 0, 50, 0, 0, nullptr), 0);
  EXPECT_EQ(DESTROYALDUSDIALOG(h), 0);
  EXPECT_EQ(VKSGETFILTERVERSION(), 0x01090001);
}

TEST_F(StatusTest, ALongPathFitsItsField) {
  HDC dc = GetDC(HWND());
  std::string path = "C:\\ONE\\TWO\\THREE\\FOUR\\FIVE\\SIX\\SEVEN\\DRAWING.DRW";
  // The 10 is the length of "Exporting " with its space. The width is the low word of the extent.
  int full = LOWORD(GetTextExtent(dc, ("Exporting " + path).c_str(), int(path.size() + 10)));
  // Half the full width forces the path to be shortened: leading directories give way to "...",
  // and the file name stays whole.
  std::string line = StatusFileLine(dc, full / 2, kStatusExporting, path.c_str());
  EXPECT_EQ(line.rfind("Exporting ...\\", 0), 0u) << line;
  EXPECT_LE(LOWORD(GetTextExtent(dc, line.c_str(), int(line.size()))), full / 2);
  // The last 11 characters are the file name.
  EXPECT_EQ(line.substr(line.size() - 11), "DRAWING.DRW");
  // With room to spare the path is left as it is.
  EXPECT_EQ(StatusFileLine(dc, full + 10, kStatusExporting, path.c_str()), "Exporting " + path);
  ReleaseDC(HWND(), dc);
}

}  // namespace
