// CF_TEXT shared with the host's clipboard, through a stand-in for the
// host: the program's text (also promised) goes out when the clipboard
// closes, text copied on the host comes in when the clipboard is next
// looked at, and the two character sets and line ends convert both ways.
#include <algorithm>
#include <cstring>

#include "session.h"

namespace usertest {
namespace {

std::string g_host;          // what the host clipboard holds
bool g_hostHasText = false;
std::vector<std::string> g_hostWrites;
std::vector<std::string> g_ownerHeard;

void HostSet(const char* text) {
  g_host = text;
  g_hostHasText = true;
  g_hostWrites.push_back(text);
}
BOOL HostGet(std::string* text) {
  if (!g_hostHasText) return FALSE;
  *text = g_host;
  return TRUE;
}
void CopyOnHost(const std::string& text) {
  g_host = text;
  g_hostHasText = true;
}

HGLOBAL Text(const char* s) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, std::strlen(s) + 1);
  std::strcpy(static_cast<char*>(GlobalLock(g)), s);
  GlobalUnlock(g);
  return g;
}

std::string ClipboardText() {
  std::string out;
  if (!OpenClipboard(HWND())) return "(busy)";
  HANDLE h = GetClipboardData(CF_TEXT);
  if (h) {
    out = static_cast<const char*>(GlobalLock(HGLOBAL(h.value)));
    GlobalUnlock(HGLOBAL(h.value));
  } else {
    out = "(none)";
  }
  CloseClipboard();
  return out;
}

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_RENDERFORMAT) {
    g_ownerHeard.push_back("render");
    SetClipboardData(CF_TEXT, HANDLE(Text("promised\r\ntext").value));
    return 0;
  }
  if (msg == WM_DESTROYCLIPBOARD) g_ownerHeard.push_back("destroy");
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class HostClipboard : public Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    g_host.clear();
    g_hostHasText = false;
    g_hostWrites.clear();
    g_ownerHeard.clear();
    UserTestSetHostClipboard(HostSet, HostGet);
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = OwnerProc;
      wc.lpszClassName = "HostClipOwner";
      registered = RegisterClass(&wc) != 0;
    }
    owner_ = CreateWindow("HostClipOwner", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
  }
  void TearDown() override {
    UserTestSetHostClipboard(nullptr, nullptr);
    Session::TearDown();
  }
  HWND owner_;
};

TEST_F(HostClipboard, ProgramTextGoesToTheHostOnClose) {
  UINT drawing = RegisterClipboardFormat("Kwz Drawing");
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  SetClipboardData(drawing, HANDLE(Text("shapes").value));
  SetClipboardData(CF_TEXT, HANDLE(Text("line 1\r\nline 2 caf\xE9 \x80").value));
  EXPECT_TRUE(g_hostWrites.empty());  // not before the clipboard closes
  CloseClipboard();
  EXPECT_EQ(g_hostWrites, (std::vector<std::string>{"line 1\nline 2 caf\xC3\xA9 \xE2\x82\xAC"}));
  // Our own text seen again on the host is no new copy: the drawing stays.
  EXPECT_EQ(CountClipboardFormats(), 2);
  EXPECT_EQ(ClipboardText(), "line 1\r\nline 2 caf\xE9 \x80");
  EXPECT_TRUE(IsClipboardFormatAvailable(drawing));
  EXPECT_TRUE(g_ownerHeard.empty());
  // A close without a change writes nothing.
  ASSERT_TRUE(OpenClipboard(owner_));
  CloseClipboard();
  EXPECT_EQ(g_hostWrites.size(), 1u);
}

TEST_F(HostClipboard, PromisedTextIsRenderedOnceForTheHost) {
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, HANDLE());
  CloseClipboard();
  EXPECT_EQ(g_ownerHeard, (std::vector<std::string>{"render"}));
  EXPECT_EQ(g_hostWrites, (std::vector<std::string>{"promised\ntext"}));
  EXPECT_EQ(ClipboardText(), "promised\r\ntext");
  EXPECT_EQ(g_ownerHeard.size(), 1u);  // the rendered text serves the program too
}

TEST_F(HostClipboard, HostCopiesReplaceTheClipboard) {
  UINT drawing = RegisterClipboardFormat("Kwz Drawing");
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  SetClipboardData(drawing, HANDLE(Text("shapes").value));
  CloseClipboard();
  EXPECT_TRUE(g_hostWrites.empty());  // no text, nothing for the host

  HWND viewer = MakeWindow("viewer", WS_POPUP, 0, 0, 10, 10);
  SetClipboardViewer(viewer);
  ClearLog();
  CopyOnHost("from\nthe host \xE2\x82\xAC");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(drawing));
  EXPECT_EQ(g_ownerHeard, (std::vector<std::string>{"destroy"}));
  EXPECT_EQ(std::count_if(Log().begin(), Log().end(),
                          [](const Logged& l) { return l.who == "viewer" && l.msg == WM_DRAWCLIPBOARD; }),
            1);
  ChangeClipboardChain(viewer, HWND());
  EXPECT_FALSE(GetClipboardOwner());
  EXPECT_EQ(ClipboardText(), "from\r\nthe host \x80");
  EXPECT_EQ(CountClipboardFormats(), 1);

  // The host's text in, then the program's own text out again.
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, HANDLE(Text("mine").value));
  CloseClipboard();
  EXPECT_EQ(g_host, "mine");
  EXPECT_EQ(ClipboardText(), "mine");
}

// Host text as CF_TEXT: line ends become CR LF, characters outside the
// ANSI set and broken UTF-8 become '?', nothing is read past the end.
TEST_F(HostClipboard, HostTextConvertsToAnsi) {
  struct Case {
    std::string host;
    std::string ansi;
  };
  const Case cases[] = {
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"\xC3\xA9\xE2\x80\x9C\xC2\xA0", "\xE9\x93\xA0"},
      {"\xE6\x97\xA5", "?"},             // outside the ANSI set
      {"\xF0\x9F\x98\x80!", "?!"},       // outside the basic plane
      {"x\xC3", "x?"},                   // cut short
      {"\xE2\x82", "??"},
      {"\x80z", "?z"},                   // a stray continuation byte
      {"\xC3(", "?("},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    CopyOnHost(c.host + std::string(static_cast<size_t>(++n), ' '));  // each copy differs
    EXPECT_EQ(ClipboardText(), c.ansi + std::string(static_cast<size_t>(n), ' '));
  }
}

}  // namespace
}  // namespace usertest
