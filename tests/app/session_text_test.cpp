// Text and colour in the whole program on the headless screen: a drawing
// with text discarded for a new one, a saved drawing's glyph outlines, the
// text dialogs and readouts, and the line-style menu as the user meets
// them.
#include <gtest/gtest.h>
#include <win16/win16.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/frame/commands.h"
#include "app/document/document.h"
#include "app/dialogs/ownerdraw.h"
#include "app/bars/readoutbar.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/toolevent.h"
#include "session_fixture.h"
#include "model/textservices.h"
#include "text/catalog.h"

namespace {

using namespace session;

Seen g_withText, g_afterDiscard;
std::vector<MessageBoxRecord> g_boxes;
std::string g_documents;

// Text typed, the Selection tool chosen, Ctrl+N answered No: the new
// drawing takes a rectangle and is saved as the first one would be, and no
// box complains on the way.
TEST_F(Session, ADrawingWithTextIsDiscardedForANewOne) {
  ScratchDirectory directory;
  ASSERT_FALSE(directory.path.empty());
  g_documents = directory.path;
  WriteSessionSettings(g_documents);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolText)); break;
                case 1:
                  ClickInView(100, 100);
                  TypeKeys("hi");
                  break;
                case 2: ClickAt(ToolButtonPoint(kToolSelection)); break;
                case 3:
                  g_withText = Look();
                  MessageBoxJournalClear();
                  MessageBoxScriptAnswers({IDNO});
                  PressWith(VK_CONTROL, 'N');
                  break;
                case 4: ClickAt(ToolButtonPoint(kToolRectangle)); break;
                case 5: DragInView(100, 100, 200, 180); break;
                case 6:
                  g_afterDiscard = Look();
                  ChooseFromTheFileMenu(kMnemonicSaveAs);
                  break;
                case 7: {
                  std::string title;
                  TypeIntoTheFileDialog((g_documents + "/after").c_str(), &title);
                  break;
                }
                case 8:
                  g_boxes = MessageBoxJournal();
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(ObjectsOfType(g_withText, AT_INSTTEXT), 1);
  ASSERT_GE(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, LoadStringStatic(IDS_SAVE_CHANGES));
  for (size_t i = 1; i < g_boxes.size(); ++i) ADD_FAILURE() << g_boxes[i].caption << ": " << g_boxes[i].text;
  EXPECT_EQ(ObjectsOfType(g_afterDiscard, AT_INSTTEXT), 0);
  ASSERT_EQ(g_afterDiscard.objects.size(), 1u);
  EXPECT_EQ(g_afterDiscard.objects.begin()->second.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(g_documents + "/after.KWZ"));
}


// A copy of a system face (not the default one, which stands in for a font
// that is missing) under a family name no other font has, added to
// the font table as a font resource: removing it takes the family out of
// the catalogue the next start builds.
struct FontOfItsOwn {
  static constexpr const char* kSource = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  static constexpr const char* kFace = "Kwzmissing Serif";
  std::string path;
  bool added = false;
  explicit FontOfItsOwn(const std::string& directory) : path(directory + "/own.ttf") {
    std::ifstream in(kSource, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return;
    // The family's names, in the one-byte and the two-byte encodings.
    Rename(&bytes, std::string("Liberation"), std::string("Kwzmissing"));
    Rename(&bytes, Wide("Liberation"), Wide("Kwzmissing"));
    std::ofstream(path, std::ios::binary) << bytes;
    added = AddFontResource(path.c_str()) > 0;
  }
  ~FontOfItsOwn() { Remove(); }
  void Remove() {
    if (added) RemoveFontResource(path.c_str());
    added = false;
  }
  static std::string Wide(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) out += {'\0', *p};
    return out;
  }
  static void Rename(std::string* bytes, const std::string& from, const std::string& to) {
    for (size_t at = bytes->find(from); at != std::string::npos; at = bytes->find(from, at + to.size()))
      bytes->replace(at, from.size(), to);
  }
};

// The pixels of a view in colours a drawing without text does not show.
int InkPixels(const Seen& seen, const Seen& blank) {
  std::set<COLORREF> page(blank.pixels.begin(), blank.pixels.end());
  int n = 0;
  for (COLORREF c : seen.pixels) n += page.count(c) == 0;
  return n;
}

Seen g_typed, g_blank, g_reopened;
bool g_fontListed = true;
std::vector<std::vector<uint16_t>> g_typedOutlines, g_reopenedOutlines;

// The first run atom of the first text object seen.
const uint16_t* FirstRun(const Seen& seen) {
  for (const auto& [layer, objects] : seen.objects)
    for (const std::vector<uint16_t>& o : objects) {
      if (AtomTypeByte(o.data()) != AT_INSTTEXT) continue;
      const uint16_t* line = o.data() + kInstHeaderWords;
      for (const uint16_t* a = line + kTextLineHeaderWords; a < line + AtomLength(line) && AtomLength(a);
           a += AtomLength(a))
        if (AtomTypeByte(a) == AT_TEXT_RUN) return a;
    }
  return nullptr;
}

// The outlines the font engine gives for the characters in the run's font,
// as the renderer asks for them.
std::vector<std::vector<uint16_t>> Outlines(const uint16_t* run, const char* text) {
  std::vector<std::vector<uint16_t>> out;
  FontRequest rq{};
  rq.font.id = AtomLong(run, kRunFontId);
  rq.font.weight = AtomWord(run, kRunWeight);
  rq.font.style = AtomWord(run, kRunStyle);
  std::vector<uint16_t> glyph(kBlockAtomWords);
  for (const char* p = text; *p; ++p) {
    rq.character = uint8_t(*p);
    rq.word1 = rq.word3 = AtomShort(run, kRunSize);
    rq.destination = glyph.data();
    glyph[0] = 0;
    if (TextServices.fontEngine(FE_GLYPH_OUTLINE, &rq) == 0)
      out.emplace_back(glyph.begin(), glyph.begin() + AtomLength(glyph.data()));
    else
      out.emplace_back();
  }
  return out;
}

// Text saved in a face, and the face gone from the catalogue when the
// drawing is opened again: the file carries the outlines of its
// characters, and the text draws as before.
TEST_F(Session, SavedTextDrawsWithItsFontRemovedFromTheCatalogue) {
  ScratchDirectory directory;
  ASSERT_FALSE(directory.path.empty());
  g_documents = directory.path;
  FontOfItsOwn font(g_documents);
  if (!font.added) GTEST_SKIP() << "no " << FontOfItsOwn::kSource;
  WriteSessionSettings(g_documents);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: {
                  FontCatalogEntry face;
                  ASSERT_EQ(FindFontByName(FontOfItsOwn::kFace, &face), 0);
                  SelectCurrentFont(face.id, face.weight);
                  ClickAt(ToolButtonPoint(kToolText));
                  break;
                }
                case 1:
                  ClickInView(100, 150);
                  TypeKeys("fox");
                  break;
                case 2: ClickAt(ToolButtonPoint(kToolSelection)); break;
                case 3:
                  g_typed = Look();
                  if (const uint16_t* run = FirstRun(g_typed)) g_typedOutlines = Outlines(run, "fox");
                  ChooseFromTheFileMenu(kMnemonicSaveAs);
                  break;
                case 4: {
                  std::string title;
                  TypeIntoTheFileDialog("fox", &title);
                  break;
                }
                case 5: ExitThroughTheFileMenu(); break;
                default: break;
              }
            }),
            0);
  ASSERT_EQ(ObjectsOfType(g_typed, AT_INSTTEXT), 1);
  ASSERT_TRUE(std::filesystem::exists(g_documents + "/fox.KWZ"));

  font.Remove();
  WriteSessionSettings(g_documents);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0:
                  g_blank = Look();
                  ChooseFromTheFileMenu(kMnemonicOpen);
                  break;
                case 1: {
                  std::string title;
                  TypeIntoTheFileDialog("fox.KWZ", &title);
                  break;
                }
                case 2: {
                  FontCatalogEntry face;
                  g_fontListed = FindFontByName(FontOfItsOwn::kFace, &face) == 0;
                  g_reopened = Look();
                  if (const uint16_t* run = FirstRun(g_reopened)) g_reopenedOutlines = Outlines(run, "fox");
                  ExitThroughTheFileMenu();
                  break;
                }
                default: break;
              }
            }),
            0);
  EXPECT_FALSE(g_fontListed);
  ASSERT_EQ(g_typedOutlines.size(), 3u);
  for (const std::vector<uint16_t>& glyph : g_typedOutlines) EXPECT_GT(glyph.size(), size_t(kGlyphHeaderWords));
  EXPECT_EQ(g_reopenedOutlines, g_typedOutlines);
  EXPECT_EQ(g_reopened.objects, g_typed.objects);
  // The text shows as it did when typed.
  EXPECT_GT(InkPixels(g_typed, g_blank), 0);
  EXPECT_GT(InkPixels(g_reopened, g_blank), InkPixels(g_typed, g_blank) / 2);
}


// A Text menu command from the keyboard: Alt+T opens the menu, then the
// mnemonics of the submenu and of the command.
void ChooseFromTheTextMenu(const char* mnemonics) {
  UserTestKey(VK_MENU, TRUE);
  PressKey('T');
  UserTestKey(VK_MENU, FALSE);
  for (const char* m = mnemonics; *m; ++m) PressKey(*m);
}

struct TextDialog {
  const char* name;
  const char* mnemonics;  // keys after Alt+T
};
constexpr TextDialog kTextDialogs[] = {
    {"Select Font", "FO"},
    {"Select Size", "S\rO"},  // two items share the S: Enter opens the first
    {"Text Attributes", "T"},
};
constexpr int kDialogs = int(std::size(kTextDialogs));

// Per dialog: Apply enabled with a text object selected, then with nothing.
int g_applySelected[kDialogs], g_applyNothing[kDialogs];

int ApplyEnabled() {
  HWND apply = GetDlgItem(GetActiveWindow(), IDC_TEXT_APPLY);
  return apply ? (IsWindowEnabled(apply) ? 1 : 0) : -1;
}

// The text dialogs' Apply button is there to apply to the selected text:
// it is enabled while a text object is selected and greyed when nothing is.
TEST_F(Session, TheTextDialogsApplyToSelectedText) {
  WriteSettingsFile("");
  for (int i = 0; i < kDialogs; ++i) g_applySelected[i] = g_applyNothing[i] = -2;
  EXPECT_EQ(Run("", [](int step) {
              // Steps 0-2 type the text and select it; then two steps a
              // dialog, each dialog with the text selected, a new drawing,
              // and each dialog again.
              constexpr int kFirst = 3, kDeselect = kFirst + 2 * kDialogs, kAgain = kDeselect + 1;
              if (step == 0) ClickAt(ToolButtonPoint(kToolText));
              if (step == 1) {
                ClickInView(100, 100);
                TypeKeys("hi");
              }
              if (step == 2) ClickAt(ToolButtonPoint(kToolSelection));
              if (step == kDeselect) {
                // A new drawing: nothing is selected.
                MessageBoxScriptAnswers({IDNO});
                PressWith(VK_CONTROL, 'N');
              }
              bool again = step >= kAgain;
              int at = step - (again ? kAgain : kFirst);
              if (step >= kFirst && (again || step < kDeselect) && at < 2 * kDialogs) {
                int dialog = at / 2;
                if (at % 2 == 0) {
                  ChooseFromTheTextMenu(kTextDialogs[dialog].mnemonics);
                } else {
                  int* seen = again ? g_applyNothing : g_applySelected;
                  seen[dialog] = ApplyEnabled();
                  PressKey(VK_ESCAPE);
                }
              }
              if (step == kAgain + 2 * kDialogs) ExitThroughTheFileMenu();
            }),
            0);
  for (int i = 0; i < kDialogs; ++i) {
    EXPECT_EQ(g_applySelected[i], 1) << kTextDialogs[i].name;
    EXPECT_EQ(g_applyNothing[i], 0) << kTextDialogs[i].name;
  }
}


// Alt+arrow steps each followed by the repaints they cause: the kerning
// and the baseline shift readouts add the steps up.
struct NudgeCase {
  int arrow;
  const char* readout;
};
constexpr NudgeCase kNudges[] = {
    {VK_LEFT, "Kerning:    -0.05ems"},
    {VK_UP, "Baseline shift: 5pt"},
};
constexpr int kNudgeSteps = 5;
std::string g_readouts[std::size(kNudges)];

TEST_F(Session, KerningAndBaselineReadoutsAddUpTheirSteps) {
  WriteSettingsFile("");
  EXPECT_EQ(Run("", [](int step) {
              constexpr int kFirst = 2, kPerCase = kNudgeSteps + 1;
              constexpr int kEnd = kFirst + kPerCase * int(std::size(kNudges));
              if (step == 0) ClickAt(ToolButtonPoint(kToolText));
              if (step == 1) {
                ClickInView(100, 100);
                TypeKeys("av");
                PressKey(VK_LEFT);
              }
              if (step >= kFirst && step < kEnd) {
                int nudge = (step - kFirst) / kPerCase, at = (step - kFirst) % kPerCase;
                if (at < kNudgeSteps) {
                  PressWith(VK_MENU, kNudges[nudge].arrow);
                } else {
                  g_readouts[nudge] = ReadoutShown().message;
                  PressKey(VK_LEFT);  // a caret move ends the mode
                }
              }
              if (step == kEnd) {
                MessageBoxScriptAnswers({IDNO});
                ExitThroughTheFileMenu();
              }
            }),
            0);
  for (size_t i = 0; i < std::size(kNudges); ++i)
    EXPECT_EQ(g_readouts[i].substr(0, std::strlen(kNudges[i].readout)), kNudges[i].readout);
}


// The frame's window procedure, watched: the owner-drawn menu items it
// paints, each as the pixels across its middle ('#' inked) and whether
// any ink reaches the last pixels before its right edge.
struct PaintedItem {
  std::string middle;
  bool inkAtRightEdge = false;
};
WNDPROC g_frameProcedure = nullptr;
std::map<UINT, PaintedItem> g_painted;
constexpr int kRightEdgePixels = 2;

LRESULT CALLBACK WatchFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CallWindowProc(g_frameProcedure, window, message, wParam, lParam);
  const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (message != WM_DRAWITEM || item->CtlType != ODT_MENU) return result;
  const RECT& r = item->rcItem;
  COLORREF back = GetPixel(item->hDC, r.left, r.top);
  PaintedItem& painted = g_painted[item->itemID];
  painted = PaintedItem{};
  for (int x = r.left; x < r.right; ++x) painted.middle += GetPixel(item->hDC, x, (r.top + r.bottom) / 2) != back ? '#' : '.';
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.right - kRightEdgePixels; x < r.right; ++x)
      painted.inkAtRightEdge = painted.inkAtRightEdge || GetPixel(item->hDC, x, y) != back;
  return result;
}

void WatchTheFrame(bool on) {
  if (on) {
    g_painted.clear();
    g_frameProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(FrameWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WatchFrame)));
  } else {
    SetWindowLongPtr(FrameWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProcedure));
  }
}

// The Line style popup shows each dash style as its sample: every item is
// painted with a line across it, and no two alike.
TEST_F(Session, TheLineStyleMenuShowsItsDashes) {
  WriteSettingsFile("");
  EXPECT_EQ(Run("", [](int step) {
              if (step == 0) {
                WatchTheFrame(true);
                // Color, Line style (two items share the Y: Enter opens the first).
                UserTestKey(VK_MENU, TRUE);
                PressKey('C');
                UserTestKey(VK_MENU, FALSE);
                PressKey('Y');
                PressKey(VK_RETURN);
              }
              if (step == 1) {
                PressKey(VK_ESCAPE);
                PressKey(VK_ESCAPE);
                PressKey(VK_ESCAPE);
              }
              if (step == 2) {
                WatchTheFrame(false);
                ExitThroughTheFileMenu();
              }
            }),
            0);
  std::set<std::string> distinct;
  for (UINT id = SC_DASH_FIRST; id <= SC_DASH_LAST; ++id) {
    ASSERT_TRUE(g_painted.count(id)) << id;
    EXPECT_NE(g_painted[id].middle.find('#'), std::string::npos) << id << " " << g_painted[id].middle;
    distinct.insert(g_painted[id].middle);
  }
  EXPECT_EQ(distinct.size(), size_t(SC_DASH_LAST - SC_DASH_FIRST + 1));
}

// The Font menu's items are wide enough for their names: no name runs into
// the item's right edge.
TEST_F(Session, TheFontMenuItemsHoldTheirNames) {
  WriteSettingsFile("");
  EXPECT_EQ(Run("", [](int step) {
              if (step == 0) {
                WatchTheFrame(true);
                ChooseFromTheTextMenu("F");
              }
              if (step == 1) {
                PressKey(VK_ESCAPE);
                PressKey(VK_ESCAPE);
                PressKey(VK_ESCAPE);
              }
              if (step == 2) {
                WatchTheFrame(false);
                ExitThroughTheFileMenu();
              }
            }),
            0);
  int fonts = 0;
  for (const auto& [id, painted] : g_painted) {
    if (id < CMD_FONT_FIRST || id > CMD_FONT_LAST) continue;
    ++fonts;
    EXPECT_NE(painted.middle.find('#'), std::string::npos) << id;
    EXPECT_FALSE(painted.inkAtRightEdge) << id << " " << painted.middle;
  }
  EXPECT_GT(fonts, 0);
}


std::vector<MessageBoxRecord> g_firstSave, g_secondSave;

// Save Palette into a new file creates it; saving into it again asks
// before the file is replaced, and No leaves it as it was.
TEST_F(Session, SavePaletteCreatesANewFileAndAsksBeforeReplacing) {
  ScratchDirectory directory;
  ASSERT_FALSE(directory.path.empty());
  g_documents = directory.path;
  WriteSessionSettings(g_documents);
  const std::string file = g_documents + "/mine.qwp";
  EXPECT_EQ(Run("", [](int step) {
              auto savePalette = [] {
                MessageBoxJournalClear();
                UserTestKey(VK_MENU, TRUE);
                PressKey('C');
                UserTestKey(VK_MENU, FALSE);
                PressKey('P');
                PressKey('S');
              };
              std::string title;
              switch (step) {
                case 0: savePalette(); break;
                case 1: TypeIntoTheFileDialog((g_documents + "/mine.qwp").c_str(), &title); break;
                case 2:
                  g_firstSave = MessageBoxJournal();
                  savePalette();
                  break;
                case 3:
                  MessageBoxScriptAnswers({IDNO});
                  TypeIntoTheFileDialog((g_documents + "/mine.qwp").c_str(), &title);
                  break;
                case 4:
                  // No: the dialog asks for another name; it is cancelled.
                  g_secondSave = MessageBoxJournal();
                  PressKey(VK_ESCAPE);
                  break;
                case 5: ExitThroughTheFileMenu(); break;
                default: break;
              }
            }),
            0);
  for (const MessageBoxRecord& box : g_firstSave) ADD_FAILURE() << box.caption << ": " << box.text;
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(std::filesystem::file_size(file), 0u);
  ASSERT_EQ(g_secondSave.size(), 1u);
  EXPECT_EQ(g_secondSave[0].type & MB_TYPEMASK, UINT(MB_YESNO));
}


// The pixels of a view in the colours other than greys that `ink` shows and
// `blank` does not.
int PixelsInColoursOf(const Seen& seen, const Seen& ink, const Seen& blank) {
  std::set<COLORREF> page(blank.pixels.begin(), blank.pixels.end()), colours;
  // (Greys are the marks and handles of the tools, not ink.)
  auto grey = [](COLORREF c) { return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c); };
  for (COLORREF c : ink.pixels)
    if (!page.count(c) && !grey(c)) colours.insert(c);
  int n = 0;
  for (COLORREF c : seen.pixels) n += colours.count(c) != 0;
  return n;
}

Seen g_empty, g_whileTyping, g_afterTyping;

// Frame text typed until the view scrolls along stays on the screen while
// it is typed, as it shows once editing ends.
TEST_F(Session, FrameTextStaysInViewWhileTypingPastAScroll) {
  WriteSessionSettings(::testing::TempDir());
  EXPECT_EQ(Run("", [](int step) {
              constexpr int kLines = 44, kTyped = 2 + kLines;  // the view scrolls at about 37
              if (step == 0) {
                g_empty = Look();
                ClickAt(ToolButtonPoint(kToolText));
              }
              if (step == 1) DragInView(100, 100, 300, 160);
              if (step >= 2 && step < kTyped) {
                TypeKeys("the quick brown fox");
                PressKey(VK_RETURN);
              }
              if (step == kTyped) {
                g_whileTyping = Look();
                ClickAt(ToolButtonPoint(kToolSelection));
              }
              if (step == kTyped + 1) {
                g_afterTyping = Look();
                MessageBoxScriptAnswers({IDNO});
                ExitThroughTheFileMenu();
              }
            }),
            0);
  int after = PixelsInColoursOf(g_afterTyping, g_afterTyping, g_empty);
  EXPECT_GT(after, 0);
  EXPECT_GT(PixelsInColoursOf(g_whileTyping, g_afterTyping, g_empty), after / 2);
}

Seen g_dragged, g_repainted;

// A frame handle dragged: the frame's old handles leave the screen with
// what lay under them restored, so that the view shows what a repaint of
// the whole view shows.
TEST_F(Session, AHandleDragLeavesNoOldHandles) {
  WriteSessionSettings(::testing::TempDir());
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolText)); break;
                // A frame that reaches over the page's border.
                case 1: DragInView(100, 100, 300, 160); break;
                case 2: TypeKeys("abc"); break;
                case 3: {
                  // The bottom-right handle, outside the frame's corner.
                  int h = HandleHalfSize;
                  DragInView(300 + h, 160 + h, 400, 300);
                  break;
                }
                case 4: ClickAt(ToolButtonPoint(kToolSelection)); break;
                case 5: {
                  // Over the view, the Selection tool shows the selection's box.
                  const WordRect& area = ViewSlots[CurrentViewSlot].drawing;
                  POINT p{area.left + 500, area.top + 400};
                  ClientToScreen(ActiveViewWindow, &p);
                  UserTestMouseMove(p.x, p.y);
                  break;
                }
                case 6:
                  g_dragged = Look();
                  InvalidateRect(ActiveViewWindow, nullptr, TRUE);
                  UpdateWindow(ActiveViewWindow);
                  g_repainted = Look();
                  MessageBoxScriptAnswers({IDNO});
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  ASSERT_EQ(g_dragged.pixels.size(), g_repainted.pixels.size());
  size_t differ = 0;
  for (size_t i = 0; i < g_dragged.pixels.size(); ++i) differ += g_dragged.pixels[i] != g_repainted.pixels[i];
  EXPECT_EQ(differ, 0u);
}

}  // namespace
