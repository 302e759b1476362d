// The trace-log writer: every line lands at the end of the log, also after
// the reopen, and a failed reopen is reported once and ends the writing.
#include "base/logfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// OpenFile fills log.of, whose szPathName is the path a later reopen goes by. OF_WRITE neither
// creates nor empties a file, so the caller must have made it first.
LogFile OpenLog(const std::string& path, uint16_t options) {
  LogFile log{};
  log.options = options;
  log.file = OpenFile(path.c_str(), &log.of, OF_WRITE);
  return log;
}

TEST(LogFile, LinesAppendWithAndWithoutReopen) {
  const std::string path = ::testing::TempDir() + "kwz_log_append.txt";
  for (uint16_t options : {uint16_t(0), kLogReopen}) {
    SCOPED_TRACE(options);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // log opens. The new handle stands at offset 0: without a seek to the end, "one" would
    // overwrite "earlier".
    std::ofstream(path, std::ios::binary) << "earlier\n";
    LogFile log = OpenLog(path, options);
    ASSERT_NE(log.file, HFILE_ERROR);
    for (const char* line : {"one\n", "two\n"}) {
      log.text = line;
      EXPECT_EQ(logPutStr(&log), 4u);
    }
    _lclose(log.file);
    EXPECT_EQ(ReadAll(path), "earlier\none\ntwo\n");
  }
  std::remove(path.c_str());
}

TEST(LogFile, FailedReopenIsReportedOnceAndNothingMoreIsWritten) {
  const std::string path = ::testing::TempDir() + "kwz_log_gone.txt";
  std::ofstream(path, std::ios::binary) << "";
  LogFile log = OpenLog(path, kLogReopen);
  ASSERT_NE(log.file, HFILE_ERROR);
  // The open handle still leads to the real file, so the line is written there; the reopen goes by
  // this path and fails.
  std::snprintf(log.of.szPathName, sizeof log.of.szPathName, "%s", "/nonexistent-dir/kwz.log");
  MessageBoxJournalClear();
  MessageBoxScriptAnswers({IDOK});
  log.text = "line\n";
  EXPECT_EQ(logPutStr(&log), 5u);
  EXPECT_EQ(log.file, HFILE_ERROR);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "ASSERTION FAILURE");
  EXPECT_EQ(MessageBoxJournal()[0].caption, "logPutStr: file open failure after close");
  // The handle is HFILE_ERROR by now, so nothing is written and no second box comes up.
  EXPECT_EQ(logPutStr(&log), 0u);
  EXPECT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(ReadAll(path), "line\n");
  std::remove(path.c_str());
}

TEST(LogFile, DebuggerOutputAndNullPointer) {
  KernelTestCaptureDebugOutput(TRUE);
  KernelDebugOutputJournalClear();
  LogFile log{};
  log.file = HFILE_ERROR;
  log.output = kLogToDebugger;
  log.text = "to the debugger";
  // The answer counts bytes put in the file, hence 0 although the debugger got the text.
  EXPECT_EQ(logPutStr(&log), 0u);
  ASSERT_EQ(KernelDebugOutputJournal().size(), 1u);
  EXPECT_EQ(KernelDebugOutputJournal()[0], "to the debugger");
  KernelTestCaptureDebugOutput(FALSE);
  EXPECT_FALSE(FreeLockedBlock(nullptr));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
  void* p = GlobalLock(block);
  // A pointer 10 bytes into the block will do. Null gives FALSE too, so it is the size of 0 below
  // that shows the block was freed.
  EXPECT_FALSE(FreeLockedBlock(static_cast<char*>(p) + 10));  // GlobalFree answers 0 on success
  EXPECT_EQ(GlobalSize(block), 0u);
}

}  // namespace
