// Import through a filter library that draws text, as a user does it: File
// Import with the type of a key of [Import Filters] whose module is the
// test filter, a file name typed into the dialog; the filter's picture
// arrives as a triangle and one text object of the characters it sent in
// two pieces.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "../exchange/libraries/testfilter.h"
#include "app/document/filedialogs.h"
#include "base/commandids.h"
#include "base/settingsaccess.h"
#include "model/atoms.h"
#include "session_fixture.h"

namespace {

using namespace session;

std::string g_importPath, g_title, g_characters;
int g_texts = 0, g_objects = 0;

// The objects the drawing holds after the import, and the characters of
// its texts.
void LookAtTheDrawing() {
  Seen seen = Look();
  for (const auto& [layer, objects] : seen.objects)
    for (const std::vector<uint16_t>& o : objects) {
      ++g_objects;
      if (AtomTypeByte(o.data()) != AT_INSTTEXT) continue;
      ++g_texts;
      const uint16_t* line = o.data() + kInstHeaderWords;
      for (const uint16_t* c = line + kTextLineHeaderWords; c < line + AtomLength(line); c += AtomLength(c))
        if (AtomTypeByte(c) == AT_TEXT_CHAR) g_characters += char(AtomWord(c, kCharCode));
    }
}

TEST_F(Session, AFiltersTextIsImportedAsATextObject) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  // The filter directory holds the test filter under its module name; the
  // graphics interface library is found in the system directory.
  ASSERT_EQ(symlink(KWZ_TEST_FILTER_FILE, (scratch.path + "/TESTFILT.DLL").c_str()), 0);
  char system[MAX_HOST_PATH];
  ASSERT_GT(GetSystemDirectory(system, sizeof system), 0u);
  const std::string installed = std::string(system) + "/libzmgdsf_2.so";
  unlink(installed.c_str());
  ASSERT_EQ(symlink(KWZ_CGI_LIBRARY_FILE, installed.c_str()), 0);
  WritePrivateProfileString("ZMC Filters", "DIR", scratch.path.c_str(), kSettingsFile);
  WritePrivateProfileString("Import Filters", "Test Pictures", "TST TESTFILT", kSettingsFile);
  // Held loaded, so that the steps given to it survive the import's own
  // load and free.
  HINSTANCE filterModule = LoadLibrary((scratch.path + "/TESTFILT.DLL").c_str());
  ASSERT_GE(filterModule.value, 32);
  TestFilterState* filter =
      reinterpret_cast<TestFilterStateProc>(GetProcAddress(filterModule, "TestFilterState"))();
  filter->Clear();
  filter->cgiLibrary = KWZ_CGI_LIBRARY_FILE;
  filter->steps = {{FilterStep::kDraw, 0, kDrawWithText}};
  g_importPath = scratch.path + "/words.tst";
  if (FILE* f = std::fopen(g_importPath.c_str(), "wb")) {
    std::fputs("words", f);
    std::fclose(f);
  }
  FileDialogChoices.lastImportType = kFirstImportFilter;
  g_characters.clear();
  g_texts = g_objects = 0;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseMenuCommand(CMD_IMPORT); break;
                case 1: TypeIntoTheFileDialog(g_importPath.c_str(), &g_title); break;
                case 2:
                  LookAtTheDrawing();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_title, "Import");
  for (const auto& box : MessageBoxJournal())
    if (box.caption == "Import") ADD_FAILURE() << box.text;
  EXPECT_EQ(filter->drawResult, 0);
  EXPECT_EQ(g_objects, 2) << "the triangle and the text";
  EXPECT_EQ(g_texts, 1);
  EXPECT_EQ(g_characters, "Filter");
  FreeLibrary(filterModule);
  unlink(installed.c_str());
  WritePrivateProfileString("ZMC Filters", nullptr, nullptr, kSettingsFile);
  WritePrivateProfileString("Import Filters", nullptr, nullptr, kSettingsFile);
}

}  // namespace
