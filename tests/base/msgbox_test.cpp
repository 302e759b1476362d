/*
 * Checks the texts, captions and types of message boxes, the string loaders, the nested wait
 * cursor with its abort request, and the trace file. The box tests read what was shown from a
 * journal that grows until it is cleared, so they clear it first and then look at the newest
 * entry. The busy tests set the clock and move it by hand, and must give the real clock back at
 * their end.
 */
#include "base/msgbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/busy.h"
#include "base/viewtable.h"
#include "base/res/strings.h"
#include "base/trace.h"

namespace {

// At least one box must have been shown since the last clear, as back() needs a filled journal.
const MessageBoxRecord& LastBox() { return MessageBoxJournal().back(); }

TEST(MessageBoxes, ErrorBoxSeparatesByIcon) {
  // Type 0x30 joins the parts with spaces and 0x40 with line feeds: "A" and 5 give "A 5" or "A", a
  // new line and "5". A null extra or a location of -1 is left out together with its separator.
  struct Case {
    UINT type;
    const char* extra;
    int location;
    const char* text;
  } cases[] = {
      {0x30, "A", 5, "Out of memory. A 5"},
      {0x40, "A", 5, "Out of memory.\nA\n5"},
      {0x30, nullptr, 701, "Out of memory. 701"},
      {0x30, "B", -1, "Out of memory. B"},
      {0x10, nullptr, -1, "Out of memory."},
  };
  for (const Case& c : cases) {
    MessageBoxJournalClear();
    ErrorBox(IDS_CAP_MEMORY_MANAGER, IDS_OUT_OF_MEMORY, c.extra, c.location, c.type);
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(LastBox().text, c.text);
    EXPECT_EQ(LastBox().caption, "Memory manager");
    EXPECT_EQ(LastBox().type, c.type | MB_SYSTEMMODAL);
  }
}

TEST(MessageBoxes, ExtraTextIsCutTo70Characters) {
  std::string extra(100, 'x');
  MessageBoxJournalClear();
  // Of the 100 characters 70 remain. MessageBoxById adds them straight after the text; ErrorBox
  // below puts a space between, and its location 3 still follows the cut text.
  MessageBoxById(IDS_CAP_LAYER, IDS_OUT_OF_MEMORY, extra.c_str(), MB_OK);
  EXPECT_EQ(LastBox().text, "Out of memory." + std::string(70, 'x'));
  EXPECT_EQ(LastBox().caption, "Layer");
  ErrorBox(IDS_CAP_LAYER, IDS_OUT_OF_MEMORY, extra.c_str(), 3, 0x30);
  EXPECT_EQ(LastBox().text, "Out of memory. " + std::string(70, 'x') + " 3");
}

TEST(MessageBoxes, MissingStringsBecomeOutOfMemory) {
  MessageBoxJournalClear();
  // One missing caption changes the whole box: text, caption and type are replaced, and MB_YESNO
  // is lost. The capital M tells this fallback from the loaded "Out of memory."
  MessageBoxById(3999, IDS_OUT_OF_MEMORY, nullptr, MB_YESNO);
  EXPECT_EQ(LastBox().text, "Out of Memory.");
  EXPECT_EQ(LastBox().caption, "Orlavan Vexo");
  EXPECT_EQ(LastBox().type, UINT(MB_ICONEXCLAMATION));
  ErrorBox(IDS_CAP_LAYER, 4999, nullptr, 1, 0x30);
  EXPECT_EQ(LastBox().text, "Out of Memory.");
}

TEST(MessageBoxes, FileStatusMessages) {
  // Statuses up to 0x4000 show nothing; boxes begin at 0x4001. The name and the number 12 are
  // added to the general texts but not to specific ones such as 0xF001 or 0xF007.
  struct Case {
    uint16_t status;
    const char* text;  // null: no box
  } cases[] = {
      {0, nullptr},
      {1, nullptr},
      {0x4000, nullptr},
      {0x4001, "Internal memory error. name 12"},
      // Store errors, the bad-cursor code 0x8000 among them, are errors too.
      {0x8000, "Internal memory error. name 12"},
      {0x8001, "Internal memory error. name 12"},
      {0xF000, "Internal memory error. name 12"},
      {0xF001, "Error reading file."},
      {0xF002, "Error writing file."},
      {0xF003, "Disk file error: open or read or write. name 12"},
      {0xF005, "Error creating file."},
      {0xF007, "Insufficient disk space."},
      {0xF049, "Path or file protected or in use.\nTry later or open a copy"},
      {0xF050, "Disk file error: open or read or write. name 12"},
  };
  for (const Case& c : cases) {
    MessageBoxJournalClear();
    int result = ReportFileStatus(IDS_CAP_DRAWING_FILE, "name", 12, MB_OK, c.status);
    if (!c.text) {
      EXPECT_EQ(result, 1) << std::hex << c.status;
      EXPECT_TRUE(MessageBoxJournal().empty()) << std::hex << c.status;
      continue;
    }
    ASSERT_EQ(MessageBoxJournal().size(), 1u) << std::hex << c.status;
    EXPECT_EQ(LastBox().text, c.text) << std::hex << c.status;
    EXPECT_EQ(LastBox().caption, "Orlavan Vexo file");
    EXPECT_EQ(LastBox().type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
  }
}

TEST(Strings, LoadersShareOrClearTheirBuffers) {
  EXPECT_STREQ(LoadStringStatic(IDS_UNNAMED_LAYER), "Unnamed layer");
  char* shared = LoadStringStatic(IDS_CAP_FONT);
  EXPECT_STREQ(shared, "Font");
  // Same address for both, so the text of an earlier call is lost at the next one.
  EXPECT_EQ(shared, LoadStringStatic(IDS_CAP_LAYER));
  char buffer[8];
  std::memset(buffer, 'z', sizeof buffer);
  LoadStringInto(IDS_CAP_FONT, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Font");
  // "Font" and its zero fill five bytes; a zero in the last one shows that the rest was cleared of
  // 'z' as well.
  EXPECT_EQ(buffer[7], 0);
  LoadStringInto(4999, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
}

TEST(Busy, NestedPeriodsEndAtTheOutermost) {
  KernelTestSetClock(10000);
  StartingUp = 0;  // while starting up every cursor is the hourglass
  HCURSOR before = SetCursor(LoadCursor(HINSTANCE(), IDC_CROSS));
  HCURSOR cross = GetCursor();
  BeginWaitCursor();
  BeginWaitCursor();
  BeginWaitCursor();
  // The busy cursor shows 500 ms after the outermost begin.
  EXPECT_EQ(CheckUserAbort(), 0);
  EXPECT_EQ(GetCursor(), cross);
  KernelTestAdvanceClock(500);
  EXPECT_EQ(CheckUserAbort(), 0);
  EXPECT_NE(GetCursor(), cross);
  SetUserAbort();
  EXPECT_EQ(CheckUserAbort(), 1);
  // Three begins need three ends: the two inner ones answer 1 and keep the busy cursor, the
  // outermost answers 0.
  EXPECT_EQ(EndWaitCursor(), 1);
  EXPECT_EQ(EndWaitCursor(), 1);
  EXPECT_NE(GetCursor(), cross);
  EXPECT_EQ(EndWaitCursor(), 0);
  EXPECT_EQ(GetCursor(), cross);  // the third end restores the cursor
  EXPECT_EQ(EndWaitCursor(), 0);  // without a matching begin the count stays 0
  KernelTestAdvanceClock(1000);
  EXPECT_EQ(CheckUserAbort(), 0);  // only while busy
  BeginWaitCursor();               // the outermost begin clears the request
  KernelTestAdvanceClock(1000);
  EXPECT_EQ(CheckUserAbort(), 0);
  EXPECT_EQ(EndWaitCursor(), 0);
  SetCursor(before);
  KernelTestRealClock();
}

TEST(Busy, EscapeQueuedOrHeldStopsALongOperation) {
  KernelTestSetClock(10000);
  UserTestReset();
  BeginWaitCursorFrame(3);
  // The check at 10500 is the first look for Escape. At 10800 only 300 ms have passed, so the key
  // goes unnoticed; at 11100 the 600 ms are full and it is found.
  KernelTestAdvanceClock(500);
  EXPECT_EQ(CheckUserAbort(), 0);
  UserTestKey(VK_ESCAPE, TRUE);
  // Looked at no more often than every 600 ms.
  KernelTestAdvanceClock(300);
  EXPECT_EQ(CheckUserAbort(), 0);
  KernelTestAdvanceClock(300);
  EXPECT_EQ(CheckUserAbort(), 1);
  EXPECT_EQ(UserAbortRequested(), 1);
  EXPECT_EQ(EndWaitCursor(), 0);
  // Escape was never released, so the reset keeps it from reaching later tests.
  UserTestReset();
  KernelTestRealClock();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DebugTrace, FirstLineOfARunReplacesTheFile) {
  std::string path = ::testing::TempDir() + "wolpex_trace.txt";
  {
    std::ofstream old(path, std::ios::binary);
    old << "older run\r\n";
  }
  // Without the variable nothing is written, and the old file is not emptied either.
  unsetenv("WOLPEX");
  Trace("not written %d", 1);
  EXPECT_EQ(ReadFile(path), "older run\r\n");
  setenv("WOLPEX", path.c_str(), 1);
  Trace("ListMgr error = %x", 0x8001);
  Trace("second %s", "line");
  EXPECT_EQ(ReadFile(path), "ListMgr error = 8001\r\nsecond line\r\n");
  // A message is cut so that it and its CR LF stay within 256 bytes.
  Trace("%s", std::string(400, 'q').c_str());
  // The two earlier lines are still in the file, so the tail is compared: 253 characters plus CR
  // LF make 255 bytes.
  std::string text = ReadFile(path);
  EXPECT_EQ(text.substr(text.size() - 255), std::string(253, 'q') + "\r\n");
  unsetenv("WOLPEX");
  std::remove(path.c_str());
}

}  // namespace
