// WinHelp without a help viewer: showing help fails as for a missing file,
// with one line of debug output; closing help succeeds quietly.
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
  };
  static const char kEmptyKey[] = "";
  const Case cases[] = {
      {"KWZ.HLP", HELP_CONTEXT, 182, FALSE},
      {"/nowhere/KWZ.HLP", HELP_INDEX, 0, FALSE},
      {"KWZ.HLP", HELP_HELPONHELP, 0, FALSE},
      {"KWZ.HLP", HELP_PARTIALKEY, reinterpret_cast<LONG_PTR>(kEmptyKey), FALSE},
      {nullptr, HELP_CONTEXT, 1, FALSE},
      {"KWZ.HLP", HELP_QUIT, 0, TRUE},
      {nullptr, HELP_QUIT, 0, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    KernelDebugOutputJournalClear();
    EXPECT_EQ(WinHelp(HWND(), c.file, c.command, c.data), c.result);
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
}

}  // namespace
}  // namespace usertest
