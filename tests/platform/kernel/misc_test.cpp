/*
 * Launches real programs through WinExec and checks the files they leave, then covers the error
 * mode and the debug output journal.
 */
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <unistd.h>

#include <string>

#include "kernel_test_util.h"

namespace {

using MiscTest = kerneltest::WindowsDirTest;

TEST_F(MiscTest, WinExecRunsAProgramWithoutAShell) {
  // Shell syntax in the arguments stays literal text.
  std::string line = "TOUCH.EXE " + dir_ + "/a;touch " + dir_ + "/b \"" + dir_ + "/with blank\" " + dir_ + "/$(id)";
  // Blanks outside quotes split the arguments, so touch makes four files, among them "a;touch" and
  // "$(id)"; a shell would have made plain "a".
  UINT rc = WinExec(line.c_str(), 1);
  EXPECT_GT(rc, 31u);
  // The files can be checked only once the started program has finished.
  KernelTestWaitForPrograms();
  EXPECT_EQ(access(In("a;touch").c_str(), F_OK), 0);
  EXPECT_EQ(access(In("b").c_str(), F_OK), 0);
  EXPECT_EQ(access(In("with blank").c_str(), F_OK), 0);
  EXPECT_EQ(access(In("$(id)").c_str(), F_OK), 0);
  EXPECT_NE(access(In("a").c_str(), F_OK), 0);
  // Results below 32 are error codes: 2 for a file not found, 11 for one that is no program.
  EXPECT_EQ(WinExec("NOSUCHPROGRAM.EXE /x", 1), 2u);
  EXPECT_EQ(WinExec("", 1), 2u);
  WriteFile(In("DATA.TXT"), "not a program");
  EXPECT_EQ(WinExec(In("DATA.TXT").c_str(), 1), 11u);
}

TEST(Misc, ErrorModeAndDebugOutput) {
  UINT old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  // The previous mode is returned, so restoring it also reads back the one just set.
  EXPECT_EQ(SetErrorMode(old), static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
  KernelTestCaptureDebugOutput(TRUE);
  KernelDebugOutputJournalClear();
  OutputDebugString("fhandle still open in openList");
  ASSERT_EQ(KernelDebugOutputJournal().size(), 1u);
  EXPECT_EQ(KernelDebugOutputJournal()[0], "fhandle still open in openList");
  KernelTestCaptureDebugOutput(FALSE);
}

}  // namespace
