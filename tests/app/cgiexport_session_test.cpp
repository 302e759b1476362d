// Export through a driver library, as a user does it: a rectangle drawn with
// the Rectangle tool, File Export with the type of a key of [Export
// Filters] whose driver is the graphics interface library's own metafile
// device, a name typed into the dialog; the file written is a metafile.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "../support/printjob.h"
#include "app/document/filedialogs.h"
#include "base/commandids.h"
#include "base/settingsaccess.h"
#include "session_fixture.h"

namespace {

using namespace session;

std::string g_exportPath, g_title;

TEST_F(Session, ARectangleIsExportedThroughADriverLibrary) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  // The filter directory holds the library under its driver name.
  ASSERT_EQ(symlink(KWZ_CGI_LIBRARY_FILE, (scratch.path + "/ZMGDSF_2.DLL").c_str()), 0);
  WritePrivateProfileString("ZMC Filters", "DIR", scratch.path.c_str(), kSettingsFile);
  WritePrivateProfileString("Export Filters", "Library Metafile", "WMF ZMGDSF_2", kSettingsFile);
  g_exportPath = scratch.path + "/drawn.wmf";
  FileDialogChoices.lastExportType = kFirstExportFilter;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2: ChooseMenuCommand(CMD_EXPORT); break;
                case 3: TypeIntoTheFileDialog(g_exportPath.c_str(), &g_title); break;
                case 4: ExitWithoutSaving(); break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_title, "Export");
  for (const auto& box : MessageBoxJournal())
    if (box.caption == "Export") ADD_FAILURE() << box.text;
  const std::string written = printjob::ReadFile(g_exportPath);
  ASSERT_GT(written.size(), 100u);
  const auto byte = [&](size_t i) { return uint32_t(uint8_t(written[i])); };
  const uint32_t key = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
  EXPECT_TRUE(key == 0x9AC6CDD7u || byte(0) == 1 || byte(0) == 2) << std::hex << key;
}

}  // namespace
