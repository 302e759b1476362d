// WinHelp without a help viewer: showing help fails with one line of debug
// output, and a missing help file is reported in a message box; closing
// help succeeds quietly.
#include <cstdio>
#include <string>

#include "session.h"

namespace usertest {
namespace {

using Help = Session;

TEST_F(Help, ShowingFailsWithOneDebugLineAndQuitSucceeds) {
  KernelTestCaptureDebugOutput(TRUE);
  struct Case {
    const char* file;
    UINT command;
    LONG_PTR data;
    BOOL result;
    bool reported;  // a message box names the missing file
  };
  static const char kEmptyKey[] = "";
  const std::string existing = ::testing::TempDir() + "kwz_help_exists.hlp";
  FILE* f = std::fopen(existing.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fclose(f);
  const Case cases[] = {
      {"KWZ.HLP", HELP_CONTEXT, 182, FALSE, true},
      {"/nowhere/KWZ.HLP", HELP_INDEX, 0, FALSE, true},
      {"KWZ.HLP", HELP_HELPONHELP, 0, FALSE, true},
      {"KWZ.HLP", HELP_PARTIALKEY, reinterpret_cast<LONG_PTR>(kEmptyKey), FALSE, true},
      {nullptr, HELP_CONTEXT, 1, FALSE, true},
      {existing.c_str(), HELP_CONTEXT, 1, FALSE, false},
      {"KWZ.HLP", HELP_QUIT, 0, TRUE, false},
      {nullptr, HELP_QUIT, 0, TRUE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    KernelDebugOutputJournalClear();
    MessageBoxJournalClear();
    EXPECT_EQ(WinHelp(HWND(), c.file, c.command, c.data), c.result);
    const auto& boxes = MessageBoxJournal();
    ASSERT_EQ(boxes.size(), c.reported ? 1u : 0u);
    if (c.reported && c.file) {
      EXPECT_NE(boxes[0].text.find(c.file), std::string::npos);
    }
    const auto& lines = KernelDebugOutputJournal();
    if (c.result) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("WinHelp"), std::string::npos);
    if (c.file) {
      EXPECT_NE(lines[0].find(c.file), std::string::npos);
    }
  }
  KernelTestCaptureDebugOutput(FALSE);
  std::remove(existing.c_str());
}

}  // namespace
}  // namespace usertest
