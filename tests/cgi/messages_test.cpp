// The library's message box over its error texts, and the host messages
// routed to the status callback.
#include "cgi_fixture.h"

#include <map>

namespace {

using namespace cgi;

// Checks which text, caption and return value the library's message boxes produce, using a journal
// of shown boxes and scripted answers in place of a user. The second half sends host messages
// through a bound recorder device and compares what the status callback receives. Both halves read
// shared state, the journal or g_calls, so it is cleared before the cases that inspect it.
std::string ShownText() { return MessageBoxJournal().empty() ? "(none)" : MessageBoxJournal().back().text; }

TEST(ResourceMessageBox, TextsOfIdsAndTheirFallbacks) {
  struct Case {
    int16_t id;
    const char* text;
  };
  // Ids without a text of their own fall back to their number: -1024 still reads "Message", while
  // -1025, one lower, reads "Error".
  for (Case c : {Case{-17, "File does not exist"}, Case{-5, "Out of memory"}, Case{1234, "Message 1234"},
                 Case{-4321, "Error -4321"}, Case{-1024, "Message -1024"}, Case{-1025, "Error -1025"}}) {
    MessageBoxJournalClear();
    MessageBoxScriptAnswers({IDOK});
    EXPECT_EQ(RESOURCEMESSAGEBOX(HINSTANCE(), c.id, nullptr, "Export", MB_OK), IDOK) << c.id;
    EXPECT_EQ(ShownText(), c.text) << c.id;
    EXPECT_EQ(MessageBoxJournal().back().caption, "Export");
  }
}

TEST(ResourceMessageBox, ZeroAndMinusOneShowNothing) {
  MessageBoxJournalClear();
  EXPECT_EQ(RESOURCEMESSAGEBOX(HINSTANCE(), 0, "x", "c", MB_OK), 0);
  EXPECT_EQ(RESOURCEMESSAGEBOX(HINSTANCE(), -1, "x", "c", MB_OK), 0);
  EXPECT_TRUE(MessageBoxJournal().empty());
}

TEST(ResourceMessageBox, ExtraTextAsTextOrAsMemoryBlockNeverPastTheLimit) {
  MessageBoxJournalClear();
  MessageBoxScriptAnswers({IDOK, IDOK, IDOK});
  RESOURCEMESSAGEBOX(HINSTANCE(), -17, "C:\\PIC.CGM", "c", MB_OK);
  EXPECT_EQ(ShownText(), "File does not exist\n\nC:\\PIC.CGM");

  // The block's own bytes only, even without a terminator.
  HGLOBAL block = GlobalAlloc(GHND, 4);
  std::memcpy(GlobalLock(block), "ABCD", 4);
  GlobalUnlock(block);
  RESOURCEMESSAGEBOXMEM(HINSTANCE(), -18, block, "c", MB_OK);
  EXPECT_EQ(ShownText(), "Disk is full\n\nABCD");
  GlobalFree(block);

  std::string longText(400, 'y');
  RESOURCEMESSAGEBOX(HINSTANCE(), -17, longText.c_str(), "c", MB_OK);
  // Uncut, the text would be 19 + 2 + 400 = 421 characters.
  EXPECT_EQ(ShownText().size(), 255u);
}

struct StatusCall {
  uint16_t host;
  int16_t operation, code, d, e, f;
  // Keeps the caller's pointer, not a copy, so it is valid only while that array lives.
  int32_t* args;
};
std::vector<StatusCall> g_calls;
int16_t RecordStatus(uint16_t host, int16_t op, int16_t code, int16_t d, int16_t e, int16_t f, void* args) {
  g_calls.push_back({host, op, code, d, e, f, static_cast<int32_t*>(args)});
  // A distinctive value, so the test can tell that __CMESSAGE hands back the callback's own
  // result.
  return 7;
}

TEST(HostMessages, CodesMapToOperationMessageAndStyle) {
  CgiCallbackBlock cb{};
  cb.hostWord = 0x55;
  cb.status = RecordStatus;
  cgitest::RecorderBinding b;
  _C_INIT(b.h, "", "CGIRECORDER.DLL", 0, 0, &cb);  // bound already: takes the host word and callback
  struct Case {
    uint16_t code;
    int16_t operation, message, style;
  };
  // Codes with no message still reach the callback: 42 arrives as operation 1 with message 0, and
  // 0xC001 as all zeros.
  for (Case c : {Case{301, 1, 23, 0}, Case{0x8001, 1, 59, 2}, Case{0xC002, 1, 60, 1}, Case{0xC003, 2, 9, 1},
                 Case{0xC004, 3, 18, 0}, Case{0xC001, 0, 0, 0}, Case{42, 1, 0, 0}}) {
    g_calls.clear();
    int32_t args[10] = {1, 2, 3};
    EXPECT_EQ(__CMESSAGE(b.h, int16_t(c.code), args), 7);
    // Must stop the test on failure, since the lines below index the first call.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].host, 0x55);
    EXPECT_EQ(g_calls[0].operation, c.operation) << c.code;
    EXPECT_EQ(g_calls[0].code, c.message) << c.code;
    EXPECT_EQ(g_calls[0].f, c.style) << c.code;
    EXPECT_EQ(g_calls[0].args, args);
  }
}

}  // namespace
