// File > Import of Illustrator files on the headless screen: an .ai file
// under the Illustrator entry and an .eps one behind a DOS EPS header under
// the EPS entry become a red path and a text that the view shows; a file
// without the Illustrator procedure set is refused with a message and
// leaves the drawing empty.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "session_fixture.h"

namespace {

using namespace session;

struct AiSessionCase {
  const char* name;
  const char* file;
  int entry;        // the import list's entry: 0 Illustrator, 1 EPS
  bool dosHeader;   // the PostScript behind a DOS EPS header
  bool procSet;     // the header names the Illustrator procedure set
};

const AiSessionCase* g_case = nullptr;
std::string g_path;
std::string g_title;
std::vector<std::string> g_messages;
int g_paths = 0, g_texts = 0;
size_t g_red = 0;

std::string AiFile(bool procSet) {
  std::string header = "%!PS-Adobe-2.0\n";
  if (procSet) header += "%%DocumentProcSets: Adobe_Illustrator_1.1 0 0\n";
  return header + "%%BoundingBox: 0 0 612 792\n%%EndProlog\n0 1 1 0 k\n100 100 m\n500 100 l\n300 700 l\nf\n"
                  "0 0 0 1 k\n/_Helvetica 24 28 0 0 z\n[1 0 0 1 100 740]e\n(Imported)t\nT\n%%Trailer\n";
}

std::string WithDosHeader(const std::string& postscript) {
  std::string h = "\xC5\xD0\xD3\xC6";
  for (uint32_t v : {30u, uint32_t(postscript.size()), 0u, 0u, 0u, 0u})
    for (int i = 0; i < 4; ++i) h += char(v >> (8 * i) & 0xFF);
  return h + "\xFF\xFF" + postscript;
}

void Script(int step) {
  switch (step) {
    case 0: ChooseFromTheFileMenu('I'); break;
    case 1: {
      HWND dialog = GetActiveWindow();
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, WPARAM(g_case->entry), 0);
      SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(0, CBN_SELCHANGE));
      MessageBoxJournalClear();
      TypeIntoTheFileDialog(g_path.c_str(), &g_title);
      break;
    }
    case 2:
      if (!g_case->procSet) {
        PressKey(VK_RETURN);  // the refusal's message box
        break;
      }
      [[fallthrough]];
    default: {
      // A refused file leaves the dialog open for another choice.
      if (GetDlgItem(GetActiveWindow(), edt1) && step < 8) {
        PressKey(VK_ESCAPE);
        break;
      }
      for (const MessageBoxRecord& m : MessageBoxJournal()) g_messages.push_back(m.caption + ": " + m.text);
      const Seen seen = Look();
      g_paths = ObjectsOfType(seen, AT_INST);
      g_texts = ObjectsOfType(seen, AT_INSTTEXT);
      g_red = size_t(std::count(seen.pixels.begin(), seen.pixels.end(), RGB(255, 0, 0)));
      ExitWithoutSaving();
      break;
    }
  }
}

TEST_F(Session, FileImportReadsIllustratorAndEpsFiles) {
  const AiSessionCase cases[] = {
      {"an Illustrator file", "drawing.ai", 0, false, true},
      {"an EPS file behind a DOS EPS header", "drawing.eps", 1, true, true},
      {"a file without the Illustrator procedure set", "other.ai", 0, false, false},
  };
  for (const AiSessionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    WriteSessionSettings(scratch.path);
    g_case = &c;
    g_path = scratch.path + "/" + c.file;
    const std::string text = AiFile(c.procSet);
    std::ofstream(g_path, std::ios::binary) << (c.dosHeader ? WithDosHeader(text) : text);
    g_title.clear();
    g_messages.clear();
    g_paths = g_texts = 0;
    g_red = 0;
    EXPECT_EQ(Run("", Script), 0);
    EXPECT_EQ(g_title, "Import");
    if (c.procSet) {
      EXPECT_TRUE(g_messages.empty()) << g_messages[0];
      EXPECT_EQ(g_paths, 1);
      EXPECT_EQ(g_texts, 1);
      EXPECT_GT(g_red, 100u) << "the triangle is drawn in red";
    } else {
      EXPECT_EQ(g_messages, std::vector<std::string>{"Import: Incompatible file type."});
      EXPECT_EQ(g_paths + g_texts, 0);
    }
  }
}

}  // namespace
