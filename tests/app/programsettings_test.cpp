// The settings file: what shut-down writes start-up reads back the same;
// missing and malformed values take their defaults; the accessors' busy
// rule, the reverse key lookup and the frame placement.
#include "app/frame/programsettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/preferences.h"
#include "base/res/settingstrings.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "base/viewtable.h"
#include "model/liststore.h"
#include "model/textservices.h"
#include "startup_fixture.h"

namespace {

// Settings live in globals and in one file on disk, so the fixture resets both on either side of a
// test; a value one test leaves behind can't satisfy or break the next.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSettingsFile("");
    SetBuiltInSettings();
  }
  void TearDown() override {
    WriteSettingsFile("");
    SetBuiltInSettings();
  }
  // A file of the Windows directory that exists, for the recent-file list.
  static std::string Existing(const char* name) {
    // Opening with "wb" creates an empty file, or empties an old one, and closing it at once is
    // enough because the recent-file list needs only a name that exists. The caller removes the
    // file.
    std::string path = WindowsPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) std::fclose(f);
    return path;
  }
};

TEST_F(SettingsFileTest, WrittenAtShutDownReadsBackTheSame) {
  FramePreferenceValues& f = FramePreferences;
  // The values are positional and follow the member order of the struct, so a field inserted in
  // the middle shifts the ones after it.
  f = FramePreferenceValues{2, 0, 1, 1, 1, 16, 1, 4, 1, 1, 0, 0, 0, 0, 1, 1};
  // Both choices default to 1, as the next test checks, so 2 and 0 can only come back through the
  // file.
  SensitivityChoice = 2;
  HandleSizeChoice = 0;
  std::strcpy(ProgramPaths.colorPath, "/colours");
  std::strcpy(ProgramPaths.patternPath, "/patterns");
  std::strcpy(ProgramPaths.documentPath, "/drawings");
  std::strcpy(ProgramPaths.importPath, "/in");
  std::strcpy(ProgramPaths.exportPath, "/out");
  std::strcpy(ProgramPaths.paletteName, "MINE.QWP");
  std::strcpy(ProgramPaths.namedColors, "crayons.qwc");
  RecentFiles = RecentFileValues{};
  std::string first = Existing("FIRST.KWZ"), second = Existing("SECOND.KWZ");
  AddRecentFile(first.c_str());
  AddRecentFile(second.c_str());
  CurrentFont.id = 0xB3A12BCA;
  CurrentFont.weight = 700;
  CurrentFont.style = 1;
  // These have to be copies: f is a reference to FramePreferences itself, and the reset below
  // overwrites the globals they are compared with.
  const FramePreferenceValues written = f;
  const ProgramPathValues paths = ProgramPaths;
  const RecentFileValues recent = RecentFiles;

  SaveSettings();
  WritePreferencesSettings();
  WriteDisplaySettings();
  // The sound preference is edited by hand; the file gets it as a user would.
  WritePrivateProfileString("Preferences", "Sound", "Off", kSettingsFile);
  // Wiping the live values between saving and loading makes the round trip mean something; without
  // it the checks could pass on what was still in memory.
  SetBuiltInSettings();
  CurrentFont.id = 0;
  LoadSettings();
  LoadFontSetting();
  LoadNamedColorsSetting();

  EXPECT_EQ(std::memcmp(&FramePreferences, &written, sizeof written), 0);
  EXPECT_EQ(SensitivityChoice, 2);
  EXPECT_EQ(HandleSizeChoice, 0);
  // The comparison covers whole path buffers, including the bytes behind each terminator, not just
  // the strings.
  EXPECT_EQ(std::memcmp(&ProgramPaths, &paths, sizeof paths), 0);
  EXPECT_EQ(RecentFiles.count, 2);
  EXPECT_STREQ(RecentFiles.names[0], recent.names[0]);
  EXPECT_STREQ(RecentFiles.names[1], recent.names[1]);
  EXPECT_EQ(CurrentFont.id, 0xB3A12BCAu);
  EXPECT_EQ(CurrentFont.weight, 700);
  EXPECT_EQ(CurrentFont.style, 1);
  std::remove(first.c_str());
  std::remove(second.c_str());
  // The named colour set it opened goes with the test.
  ListRequest rq{};
  rq.list = LIST_COLOR_SET_259;
  ListMgr(LM_DELETE_LIST, &rq);
}

TEST_F(SettingsFileTest, MissingAndMalformedValuesTakeTheirDefaults) {
  // SetUp has just put the built-in values in place, so loading from a file with no settings must
  // leave this copy's bytes unchanged.
  const FramePreferenceValues defaults = FramePreferences;
  LoadSettings();
  EXPECT_EQ(std::memcmp(&FramePreferences, &defaults, sizeof defaults), 0);
  EXPECT_EQ(CurrentPrintSettings.pageKind, PK_LETTER);
  EXPECT_EQ(SensitivityChoice, 1);
  EXPECT_EQ(HandleSizeChoice, 1);

  std::string kept = Existing("KEPT.KWZ"), last = Existing("LAST.KWZ");
  // Each entry tries a different rule: unknown words, a number out of range, odd letter case, a
  // wildcard path, names too long, and a recent file that doesn't exist. Draw3 is 80 characters, a
  // slash and 79 x's.
  WriteSettingsFile(
      "[Preferences]\r\n"
      "Default page size=Tabloid\r\n"
      "Undo steps=32\r\n"
      "Bezier on screen=Turbo\r\n"
      "Blend on screen=33%\r\n"
      "Sensitivity=high\r\n"
      "Selection marks=Yes\r\n"
      "Small icons=No\r\n"
      "Grid=ON\r\n"
      "[Paths]\r\n"
      "Color path=A:\\*.*\r\n"
      "Import path=/imports\r\n"
      "[Files]\r\n"
      "Font name=12 x 3\r\n"
      "Palette name=WAYTOOLONGNAME.QWP\r\n"
      "Draw0=" + kept + "\r\n"
      "Draw1=" + WindowsPath("GONE.KWZ") + "\r\n"
      "Draw2=" + last + "\r\n"
      "Draw3=/" + std::string(79, 'x') + "\r\n");
  // A malformed font name leaves the current font alone rather than resetting it, so the id is
  // noted before the load.
  uint32_t font = CurrentFont.id;
  LoadSettings();
  LoadFontSetting();
  EXPECT_EQ(CurrentPrintSettings.pageKind, PK_LETTER);
  // The file asks for 32 steps and 8 are kept.
  EXPECT_EQ(FramePreferences.undoSteps, 8);
  EXPECT_EQ(FramePreferences.bezierOnScreen, 1);
  EXPECT_EQ(FramePreferences.blendDivisor, 1);
  EXPECT_EQ(SensitivityChoice, 2);  // values compare in any case
  // Yes loads as 0 here and No, on the next line, as 1; only Grid's ON reads as the plain 1.
  EXPECT_EQ(FramePreferences.selectionMarks, 0);
  EXPECT_EQ(FramePreferences.smallIcons, 1);
  EXPECT_EQ(FramePreferences.grid, 1);
  EXPECT_STREQ(ProgramPaths.colorPath, "");
  EXPECT_STREQ(ProgramPaths.importPath, "/imports");
  EXPECT_STREQ(ProgramPaths.paletteName, "");
  EXPECT_EQ(CurrentFont.id, font);
  // The deleted drawing is dropped and the list stays packed; a name too
  // long for an entry is dropped instead of overflowing it.
  ASSERT_EQ(RecentFiles.count, 2);
  EXPECT_EQ(RecentFiles.names[0], kept);
  // LAST.KWZ was Draw2 in the file and moves up to index 1, because Draw1 names a file that is
  // gone.
  EXPECT_EQ(RecentFiles.names[1], last);
  SaveSettings();
  char value[96];
  // The fallback "?" tells a missing key from an empty one. Draw1 now holds LAST.KWZ, and Draw2
  // exists but is blank, so the old entry can't list the same drawing twice at the next load.
  GetPrivateProfileString("Files", "Draw1", "?", value, sizeof value, kSettingsFile);
  EXPECT_EQ(std::string(value), last);
  GetPrivateProfileString("Files", "Draw2", "?", value, sizeof value, kSettingsFile);
  EXPECT_STREQ(value, "");
  std::remove(kept.c_str());
  std::remove(last.c_str());
}

// Width and height are limited separately: 100 rises to 288 and 99999 drops to 27648, while 5000
// by 6000 passes unchanged. 99999 doesn't fit in 16 bits, so the limit must be applied before
// narrowing; narrowed first it would turn negative and end up at the lower bound. Custom without
// numbers gives 9792 by 12672.
TEST_F(SettingsFileTest, CustomPageSizesAreClamped) {
  struct Case {
    const char* value;
    int16_t kind, width, height;
  } cases[] = {
      {"custom 100 99999", PK_CUSTOM, 288, 27648},
      {"Custom 5000 6000", PK_CUSTOM, 5000, 6000},
      {"CUSTOMx", PK_CUSTOM, 9792, 12672},
      {"a4", PK_A4, 9524, 13470},
      {"B5", PK_B5, 7982, 11339},
  };
  for (const Case& c : cases) {
    // Starting from the built-in values keeps one case's page size from carrying over into the
    // next.
    SetBuiltInSettings();
    WritePrivateProfileString("Preferences", "Default page size", c.value, kSettingsFile);
    LoadSettings();
    EXPECT_EQ(CurrentPrintSettings.pageKind, c.kind) << c.value;
    EXPECT_EQ(CurrentPrintSettings.pageWidth, c.width) << c.value;
    EXPECT_EQ(CurrentPrintSettings.pageHeight, c.height) << c.value;
    // Loading also moves the last point to the middle of the page's width: a width of 288 gives
    // 144 - 13824 = -13680.
    EXPECT_EQ(LastPoint.x, c.width / 2 - 13824) << c.value;
  }
}

TEST_F(SettingsFileTest, WritesWaitWhileAnotherProgramHoldsTheFile) {
  EXPECT_EQ(IsIniFileBusy(), 0);  // no file is free
  WriteSettingsFile("[Preferences]\r\nGrid=On\r\n");
  EXPECT_EQ(IsIniFileBusy(), 0);
  {
    ExclusiveHolder holder(SettingsPath());
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(IsIniFileBusy(), 1);
    // The call reports success although the file is held, so its result doesn't tell a caller
    // whether the value was written. The reads after the release still find Grid On and no window
    // position.
    EXPECT_TRUE(WriteSetting(IDS_SECTION_PREFERENCES, IDS_KEY_GRID, "Off"));
    FramePlacement placement{1, 2, 3, 4, 1};
    SaveFramePlacement(&placement);
  }
  // The holder went out of scope at the brace above, which frees the file.
  EXPECT_EQ(IsIniFileBusy(), 0);
  char value[16];
  ReadSetting(IDS_SECTION_PREFERENCES, IDS_KEY_GRID, "", value, sizeof value);
  EXPECT_STREQ(value, "On");
  ReadSetting(IDS_SECTION_APPWINDOW, IDS_KEY_WINDOWPOS, "", value, sizeof value);
  EXPECT_STREQ(value, "");
  // Here the value is given as a string id too, and with the file free the write goes through.
  EXPECT_TRUE(WriteSettingId(IDS_SECTION_PREFERENCES, IDS_KEY_GRID, IDS_OFF));
  ReadSetting(IDS_SECTION_PREFERENCES, IDS_KEY_GRID, "", value, sizeof value);
  EXPECT_STREQ(value, "Off");
}

TEST_F(SettingsFileTest, PathValuesWithWildcardsBecomeTheCurrentDirectory) {
  WriteSettingsFile("[Paths]\r\nFont path=/fonts\r\nBtFontDir=C:\\*.SPD\r\n");
  char path[kPathSettingChars];
  ReadPathSetting(IDS_KEY_FONT_PATH, path);
  EXPECT_STREQ(path, "/fonts");
  // A wildcard path read this way is replaced by a usable directory, unlike the colour path in
  // LoadSettings, which becomes empty.
  ReadPathSetting(IDS_KEY_BTFONTDIR, path);
  EXPECT_EQ(HasWildcard(path), 0);
  EXPECT_STRNE(path, "");
}

TEST_F(SettingsFileTest, KeysAreFoundByTheirValues) {
  WriteSettingsFile("[TrueType Font Names]\r\nFirst=arial.ttf\r\nSecond=times.ttf\r\nThird=arial.ttf\r\n");
  // The sentinel shows that looking up an empty value returns without touching the buffer, not
  // even to store the default.
  char key[32] = "untouched";
  FindProfileKeyByValue("TrueType Font Names", kSettingsFile, "Default", key, sizeof key, "");
  EXPECT_STREQ(key, "untouched");
  FindProfileKeyByValue("TrueType Font Names", kSettingsFile, "Default", key, sizeof key, "arial.ttf");
  // Two keys hold arial.ttf; the first in file order wins.
  EXPECT_STREQ(key, "First");
  FindProfileKeyByValue("TrueType Font Names", kSettingsFile, "Default", key, sizeof key, "times.ttf");
  EXPECT_STREQ(key, "Second");
  FindProfileKeyByValue("TrueType Font Names", kSettingsFile, "Default", key, sizeof key, "ARIAL.TTF");
  EXPECT_STREQ(key, "Default");  // values compare exactly
}

TEST_F(SettingsFileTest, FramePlacementRoundTrip) {
  FramePlacement none;
  LoadFramePlacement(&none);
  // OR-ing the four edges gives 0 only if each of them is 0, which is what an absent entry must
  // load as.
  EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
  EXPECT_EQ(none.flags, 0u);
  UserTestReset();
  HWND frame = CreateWindow("STATIC", "frame", WS_OVERLAPPEDWINDOW, 10, 20, 400, 300, HWND(), HMENU(), HINSTANCE(),
                            nullptr);
  ASSERT_TRUE(frame);
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  FramePlacement placement;
  ASSERT_EQ(GetFramePlacement(frame, &placement), 0);
  EXPECT_EQ(placement.flags, kPlacementMaximised);
  // The frame is maximised, yet the saved rectangle is the one it returns to when restored: left
  // 10, and bottom 20 + 300 = 320. Only the flag records the maximised state.
  EXPECT_EQ(placement.left, 10);
  EXPECT_EQ(placement.bottom, 320);
  SaveFramePlacement(&placement);
  FramePlacement loaded;
  LoadFramePlacement(&loaded);
  EXPECT_EQ(std::memcmp(&loaded, &placement, sizeof loaded), 0);
  UserTestReset();
}

}  // namespace
