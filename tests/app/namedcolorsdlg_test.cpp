// The Named Colors dialog run on headless screens of 24 and 8 bits: the
// nearest entry taken for a colour the set lacks, the page strip, word-start
// search, deleting and the save question, the reserved names of the Save As
// dialog, the sorts and Apply.
#include "app/dialogs/namedcolorsdlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "drawing_helpers.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "color/namedcolors.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/atomedit.h"
#include "model/liststore.h"
#include "tests/support/dialog_script.h"

namespace {

// Holds two borrowed pointers and frees nothing, so the text behind them has to outlive the
// struct. String literals do, and Tones keeps its generated names in static storage for the same
// reason.
struct Colour {
  const char* name;
  const char* inks;  // cyan magenta yellow black, 0 to 1
};

// Takes the directory from KWZ_WINDIR and falls back to /tmp when the variable is unset. The same
// name gives the same path again, so a later write under that name replaces the earlier file.
std::string TempPath(const char* name) {
  const char* dir = std::getenv("KWZ_WINDIR");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

// Reads in binary mode so that carriage returns survive and two reads can be compared byte for
// byte. A file that cannot be opened yields an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A CMYK text set file; the header's fifth field is the set's kind.
std::string WriteSet(const char* file, const std::vector<Colour>& colours, int kind = 0) {
  std::string path = TempPath(file);
  // Binary mode writes the explicit "\r\n" endings as they stand. The stream closes when the
  // function returns, so the text is on disk before the caller loads the path.
  std::ofstream out(path, std::ios::binary);
  out << "\"Test set\" CMYK 9 \"a note\" " << kind << "\r\n";
  for (const Colour& c : colours) out << "\"" << c.name << "\" " << c.inks << "\r\n";
  return path;
}

// n plain colours named "Tone 0" ... with the given names put at their
// positions.
std::vector<Colour> Tones(int n, const std::vector<std::pair<int, const char*>>& named = {}) {
  // The returned colours point into this static vector, so the next call invalidates the result of
  // the one before. It is sized before the loop and not resized in it, which keeps the pointers
  // already handed out valid.
  static std::vector<std::string> names;
  names.assign(size_t(n), "");
  std::vector<Colour> colours;
  for (int i = 0; i < n; ++i) {
    names[size_t(i)] = "Tone " + std::to_string(i);
    for (const auto& [at, name] : named)
      if (at == i) names[size_t(i)] = name;
    // The pointer is taken after any override has been assigned, because assigning to the string
    // later could move its text. With {12, "Bright Red"}, entry 12 carries that name in place of
    // "Tone 12".
    colours.push_back(Colour{names[size_t(i)].c_str(), "0.1 0.2 0.3 0.0"});
  }
  return colours;
}

// Parameters come in cyan, magenta, yellow, black order, but the initialiser starts with magenta,
// cyan, black, yellow, so the swap here is deliberate. Inks run from 0 to 200: a 1.0 in a set file
// reads back as 200.
ColorValue Inks(int cyan, int magenta, int yellow, int black) {
  return ColorValue{uint8_t(magenta), uint8_t(cyan), uint8_t(black), uint8_t(yellow), 200, 128};
}

// The header command leaves the number of entries in the request's index field, which is why that
// field is returned. For the five primaries it gives 5.
int16_t SetCount(int16_t list) {
  ColorSetRequest rq{};
  rq.list = list;
  NamedColorSetCommand(CSO_READ_HEADER, &rq);
  return rq.index;
}

// Indexes count from 0. When the command returns 0 the result is an empty string, so a comparison
// with an expected name fails cleanly.
std::string EntryName(int16_t list, int16_t index) {
  ColorSetRequest rq{};
  rq.list = list;
  rq.index = index;
  return NamedColorSetCommand(CSO_GET_ENTRY, &rq) ? rq.name : "";
}

// Copies the path into a local writable buffer, because the request takes a non-const name. Both
// the buffer and the text flag live only until this function returns. Paths longer than
// kSetFileNameChars - 1 are cut off by snprintf.
uint16_t LoadInto(int16_t list, const std::string& path, int16_t op) {
  char name[kSetFileNameChars];
  std::snprintf(name, sizeof name, "%s", path.c_str());
  int16_t text = 0;
  ColorSetRequest rq{};
  rq.fileName = name;
  rq.textFlag = &text;
  rq.list = list;
  return NamedColorSetCommand(op, &rq);
}

// The list box as the user sees it: the entry index of each item.
std::vector<int> ListItems(HWND d) {
  std::vector<int> items;
  int n = int(SendDlgItemMessage(d, IDC_NAMED_LIST, LB_GETCOUNT, 0, 0));
  // The item data holds the entry's index in the set, which differs from the item's position once
  // the list is sorted or an entry is added in the middle.
  for (int i = 0; i < n; ++i) items.push_back(int(SendDlgItemMessage(d, IDC_NAMED_LIST, LB_GETITEMDATA, WPARAM(i), 0)));
  return items;
}
// The cast to int16_t makes a 16-bit 0xFFFF, the list box's answer for no selection, come out as
// -1 and not 65535.
int Selection(HWND d) { return int(int16_t(SendDlgItemMessage(d, IDC_NAMED_LIST, LB_GETCURSEL, 0, 0))); }
int TopIndex(HWND d) { return int(SendDlgItemMessage(d, IDC_NAMED_LIST, LB_GETTOPINDEX, 0, 0)); }

// LB_SETCURSEL sends no notification, so the step sends LBN_SELCHANGE itself, as a click would
// cause. The message uses the 16-bit layout, with the notification code in the high word of
// lParam. The position is captured by value because the step runs later.
DialogStep SelectItem(int position) {
  return [position](HWND d) {
    SendDlgItemMessage(d, IDC_NAMED_LIST, LB_SETCURSEL, WPARAM(position), 0);
    SendMessage(d, WM_COMMAND, IDC_NAMED_LIST, MAKELPARAM(0, LBN_SELCHANGE));
  };
}
// Moves the focus to the name field before changing its text, as happens when a user types there.
// Only the pointer is captured, so the text must still exist when the step runs.
DialogStep TypeName(const char* text) {
  return [text](HWND d) {
    SetFocus(GetDlgItem(d, IDC_NAMED_NAME));
    SetDlgItemText(d, IDC_NAMED_NAME, text);
  };
}
// Turns a checking lambda into a step. Such lambdas may capture a test's locals by reference,
// since Run finishes the script before it returns.
DialogStep Look(std::function<void(HWND)> check) { return check; }

// Matches a part of the text against the whole journal, older messages included. A test that loops
// over cases must clear the journal in each pass, or a message from an earlier pass would count.
bool SawMessage(const char* text) {
  for (const MessageBoxRecord& r : MessageBoxJournal())
    if (r.text.find(text) != std::string::npos) return true;
  return false;
}

// The parameter is the screen depth in bits per pixel. The dialog works on global state (the
// colour sets, the settings path, the mixer hook), so the fixture resets or restores it around
// each test.
class NamedColorsDialogTest : public EngineTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(GdiCreateScreen(1024, 768, GetParam()));
    UserTestReset();
    spinLibrary_ = LoadLibrary("MUSCROLL.DLL");
    // In the 16-bit convention LoadLibrary reports failure with a value below 32, so a check for
    // non-zero would not be enough.
    ASSERT_GE(spinLibrary_.value, 32);
    ResetNamedColorSets();
    ProgramPaths.namedColors[0] = 0;
    MessageBoxJournalClear();
    MessageBoxScriptAnswers({});
    InitBlackColor(&colour_);
    // Tests replace this global hook with a lambda of their own; TearDown puts the saved one back.
    savedMixer_ = NamedColorMixer;
  }
  void TearDown() override {
    NamedColorMixer = savedMixer_;
    UserTestSetIdleHook(nullptr);
    MessageBoxScriptAnswers({});
    UserTestReset();
    FreeLibrary(spinLibrary_);
    ResetNamedColorSets();
    ProgramPaths.namedColors[0] = 0;
    InitAttributeDefaults();
    // Returns to a 24-bit screen so that the 8-bit run does not leave its depth to tests that
    // follow.
    GdiCreateScreen(1024, 768, 24);
    EngineTest::TearDown();
  }
  // The user's set, named by the settings as start-up loads it.
  void UseNamedSet(const std::string& path) {
    std::snprintf(ProgramPaths.namedColors, sizeof ProgramPaths.namedColors, "%s", path.c_str());
    ASSERT_EQ(LoadInto(LIST_COLOR_SET_259, path, CSO_OPEN), 1);
  }
  // Passes the address of colour_ in the request, so the dialog reads its starting colour there
  // and leaves its result there. The return value is the dialog's own, 1 after OK. A target of 0
  // is the default; the Apply test passes 2.
  int Run(int16_t set, std::vector<DialogStep> steps, int16_t target = 0) {
    ColorDialogRequest rq{0, target, -1, &colour_, 0, set};
    return RunScripted(std::move(steps), [&] { return RunNamedColorsDialog(HWND(), &rq); });
  }
  ColorValue colour_;
  int (*savedMixer_)(HWND, ColorValue*, char*) = nullptr;
  HINSTANCE spinLibrary_;
};

// Tests refer to these entries by index, 0 for Deep Blue to 4 for Lemon, and the expected sort
// orders depend on both names and inks. Reordering or changing a row means revising those numbers.
const std::vector<Colour> kPrimaries = {
    {"Deep Blue", "1.0 1.0 0.0 0.0"},     {"Sky blue", "0.5 0.1 0.0 0.0"},  {"Grass Green", "0.8 0.0 1.0 0.0"},
    {"Bright Red", "0.0 1.0 1.0 0.0"},    {"Lemon", "0.0 0.0 1.0 0.0"},
};

TEST_P(NamedColorsDialogTest, AColourNotInTheSetTakesTheNearestEntry) {
  UseNamedSet(WriteSet("primaries.clr", kPrimaries));
  // Differs from Bright Red (0, 200, 200, 0) by 10 in magenta alone, far less than from the other
  // four entries.
  colour_ = Inks(0, 190, 200, 0);  // nearly Bright Red
  // A tint of 120 is 60 percent. The field showing 100 and the final 200 prove that the starting
  // tint is dropped when a nearest entry is taken.
  colour_.tint = 120;
  std::string name, tint, caption;
  int selection = -1;
  EXPECT_EQ(Run(NCS_NAMED, {Look([&](HWND d) {
                              name = DialogItemText(d, IDC_NAMED_NAME);
                              tint = DialogItemText(d, IDC_NAMED_TINT);
                              selection = Selection(d);
                              char text[160];
                              GetWindowText(d, text, sizeof text);
                              caption = text;
                            }),
                            Press(IDOK)}),
            1);
  EXPECT_EQ(name, "Bright Red");
  EXPECT_EQ(selection, 3);
  EXPECT_EQ(tint, "100");
  EXPECT_EQ(caption, "Named Colors - primaries.clr");
  // Magenta has gone from 190 to 200, so OK hands back the entry's inks and not the colour the
  // dialog was opened with.
  EXPECT_EQ(colour_.magenta, 200);
  EXPECT_EQ(colour_.yellow, 200);
  EXPECT_EQ(colour_.tint, 200);
  EXPECT_EQ(colour_.marker, 128);
}

// With nine rows per page the strip shows only for a tenth entry.
TEST_P(NamedColorsDialogTest, ThePageStripShowsOnlyForMoreEntriesThanRows) {
  // Nine and ten are the two sides of the limit: nine entries fill the rows exactly, the tenth is
  // the first that needs paging.
  for (int entries : {9, 10}) {
    UseNamedSet(WriteSet("tones.clr", Tones(entries)));
    bool shown = true;
    Run(NCS_NAMED, {Look([&](HWND d) { shown = IsWindowVisible(GetDlgItem(d, IDC_NAMED_STRIP)); }), Press(IDCANCEL)});
    EXPECT_EQ(shown, entries > 9) << entries << " entries";
  }
}

TEST_P(NamedColorsDialogTest, TypingScrollsToTheFirstWordStartingWithTheText) {
  // Entry 5 has "red" inside a word, entry 12 at the start of its second word, entry 20 at the
  // start of its first. With 30 entries and nine rows, item 12 can stand at the top without being
  // held back by the list's end.
  UseNamedSet(WriteSet("search.clr", Tones(30, {{12, "Bright Red"}, {20, "Reddish Brown"}, {5, "Fired clay"}})));
  int top = -1, selection = 0;
  bool tintEnabled = true;
  // An item is selected before typing so that the final -1 shows the typing cleared it; clearing
  // it also disables the tint field.
  Run(NCS_NAMED, {SelectItem(2), TypeName("RED"), Look([&](HWND d) {
                    top = TopIndex(d);
                    selection = Selection(d);
                    tintEnabled = IsWindowEnabled(GetDlgItem(d, IDC_NAMED_TINT));
                  }),
                  Press(IDCANCEL)});
  EXPECT_EQ(top, 12) << "\"Fired\" holds \"red\" but does not start with it";
  EXPECT_EQ(selection, -1);
  EXPECT_FALSE(tintEnabled);
}

TEST(NamedColorsSearch, WordStarts) {
  struct Case {
    const char* name;
    const char* typed;
    // Leaves the first word out of the search: "pan" then misses "PANTONE Red 032 CV", while "032"
    // is still found.
    bool skipFirst;
    bool matches;
  };
  // Besides word starts, the rows fix that case is ignored, that empty text matches nothing, and
  // that leading or repeated spaces do not hide a word.
  const Case cases[] = {
      {"Bright Red", "red", false, true},   {"Fired clay", "red", false, false},
      {"Reddish Brown", "RED", false, true}, {"PANTONE Red 032 CV", "pan", true, false},
      {"PANTONE Red 032 CV", "032", true, true}, {"PANTONE Red 032 CV", "pan", false, true},
      {"Blue", "", false, false},            {"  Sky   blue ", "blu", false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NameHasWordStarting(c.name, c.typed, c.skipFirst), c.matches) << c.name << " / " << c.typed;
}

TEST(NamedColorsSort, ShellGapsGrowByThreeTimesPlusOne) {
  struct Case {
    int count;
    std::vector<int> gaps;
  };
  // The gaps come largest first and end in 1, even for an empty list. The rows agree with starting
  // at the largest gap not above a ninth of the count: 36 / 9 = 4 starts at 4, 400 / 9 = 44 starts
  // at 40, 1089 / 9 = 121 starts at 121.
  const Case cases[] = {{0, {1}}, {17, {1}}, {36, {4, 1}}, {400, {40, 13, 4, 1}}, {1089, {121, 40, 13, 4, 1}}};
  for (const Case& c : cases) {
    int gaps[16];
    // The 16 is the room in the array; the return value says how many gaps were written, and only
    // those are compared.
    int n = ShellSortGaps(c.count, gaps, 16);
    EXPECT_EQ(std::vector<int>(gaps, gaps + n), c.gaps) << c.count;
  }
}

// A deleted item leaves the set only when it is saved: No reloads the file
// (undoing a mix as well), Yes writes the set without it.
TEST_P(NamedColorsDialogTest, DeleteThenTheSaveQuestion) {
  // Stands in for the mixing dialog: it fills in the colour and the name and returns 1 for
  // accepted. The lambda captures nothing, as it must to convert to a plain function pointer.
  NamedColorMixer = [](HWND, ColorValue* c, char* name) {
    *c = Inks(0, 0, 0, 200);
    std::snprintf(name, kSetEntryNameChars, "Mixed");
    return 1;
  };
  for (int answer : {IDNO, IDYES}) {
    // Written afresh in each pass so that both answers start from the same five entries.
    std::string path = WriteSet("edited.clr", kPrimaries);
    UseNamedSet(path);
    MessageBoxJournalClear();
    MessageBoxScriptAnswers({answer});
    size_t items = 0;
    // Command 301 mixes entry 0 into "Mixed" and 302 deletes Sky blue. Cancel then brings up the
    // save question, because the set has changed.
    Run(NCS_NAMED, {SelectItem(0), Press(301), SelectItem(1), Press(302),
                    Look([&](HWND d) { items = ListItems(d).size(); }), Press(IDCANCEL)});
    EXPECT_EQ(items, 4u);
    EXPECT_TRUE(SawMessage("Save current changes?"));
    if (answer == IDNO) {
      EXPECT_EQ(SetCount(LIST_COLOR_SET_259), 5);
      EXPECT_EQ(EntryName(LIST_COLOR_SET_259, 0), "Deep Blue");
      EXPECT_EQ(EntryName(LIST_COLOR_SET_259, 1), "Sky blue");
    } else {
      std::string text = ReadFile(path);
      EXPECT_EQ(text.find("Sky blue"), std::string::npos);
      // Black 200 of 200 is written as 1.000.
      EXPECT_NE(text.find("\"Mixed\" 0.000 0.000 0.000 1.000"), std::string::npos) << text;
      EXPECT_EQ(SetCount(LIST_COLOR_SET_259), 4);
    }
  }
}

// Saving under the file of a matching-system set is refused; the file stays.
TEST_P(NamedColorsDialogTest, SaveAsRefusesAReservedName) {
  std::string reserved = TempPath("prosim.qwc");
  // Loads a text set of the matching-system kind and saves it in binary form, so that the reserved
  // file really exists and has contents to compare.
  ASSERT_EQ(LoadInto(LIST_COLOR_SET_258, WriteSet("prosim.clr", kPrimaries, CSK_PROSIM), CSO_LOAD_TEXT), 1);
  {
    char name[kSetFileNameChars];
    std::snprintf(name, sizeof name, "%s", reserved.c_str());
    ColorSetRequest rq{};
    rq.fileName = name;
    rq.list = LIST_COLOR_SET_258;
    ASSERT_EQ(NamedColorSetCommand(CSO_SAVE_BINARY, &rq), 1);
  }
  std::string before = ReadFile(reserved);
  UseNamedSet(WriteSet("mine.clr", kPrimaries));
  MessageBoxScriptAnswers({IDYES, IDOK});
  // Keeps the typed path alive while the script runs, since the step is given a bare pointer.
  std::string typed = reserved;
  // Command 204 opens Save As. The refusal leaves that dialog open, so the first Cancel closes it
  // and the second closes the Named Colors dialog.
  Run(NCS_NAMED, {Press(204), TypeInto(edt1, typed.c_str()), Click(IDOK), Press(IDCANCEL), Press(IDCANCEL)});
  EXPECT_TRUE(SawMessage("Reserved file name."));
  EXPECT_EQ(ReadFile(reserved), before);
}

TEST_P(NamedColorsDialogTest, SortsByHueAndByName) {
  // Hues: Deep Blue 240, Sky blue about 203, Grass Green about 100, Bright
  // Red 0, Lemon 60.
  struct Case {
    int command;
    std::vector<int> order;
  };
  // The orders list entry indexes, not positions. By hue, 0, 60, 100, 203, 240 gives 3, 4, 2, 1,
  // 0; by name, Bright Red comes first and Sky blue last.
  const Case cases[] = {{303, {3, 4, 2, 1, 0}}, {304, {3, 0, 2, 4, 1}}};
  for (const Case& c : cases) {
    UseNamedSet(WriteSet("sorted.clr", kPrimaries));
    MessageBoxJournalClear();
    MessageBoxScriptAnswers({IDNO});
    std::vector<int> order;
    int selected = -1;
    Run(NCS_NAMED, {SelectItem(1), Press(c.command), Look([&](HWND d) {
                      order = ListItems(d);
                      // Translates the selected position into an entry index; the test for -1
                      // avoids indexing the vector with it. Sky blue, entry 1, moves to position 3
                      // by hue and 4 by name.
                      selected = Selection(d) >= 0 ? order[size_t(Selection(d))] : -1;
                    }),
                    Press(IDCANCEL)});
    EXPECT_EQ(order, c.order) << c.command;
    EXPECT_EQ(selected, 1) << "the selected entry stays selected";
    EXPECT_TRUE(SawMessage("Save current changes?")) << "a sorted set counts as changed";
  }
}

// Apply gives the selected objects' fill the named colour, kind 11, and
// leaves the current attributes as they were.
TEST_P(NamedColorsDialogTest, ApplySetsTheSelectionsFillToTheNamedColour) {
  UseNamedSet(WriteSet("apply.clr", kPrimaries));
  InitAttributeDefaults();
  DrawRectangleAt(0);
  SelectOnly(1, 0);
  uint16_t kindBefore = CurrentAttributes.fillKind;
  // Apply acts while the dialog stays open, and the Cancel after it does not take the new fill
  // back.
  Run(NCS_NAMED, {SelectItem(4), Press(IDC_NAMED_APPLY), Press(IDCANCEL)}, 2);
  EXPECT_EQ(CurrentAttributes.fillKind, kindBefore);
  ASSERT_EQ(Live(1).size(), 1u);
  const uint16_t* object = Live(1)[0];
  // The search runs from the first word after the instance header to the end of the object's atom.
  const uint16_t* fill = FindFillAtom(object + kInstHeaderWords, object + AtomLength(object));
  ASSERT_TRUE(fill);
  EXPECT_EQ(AtomFlagByte(fill), FK_NAMED_259);
  ColorValue v = AtomColorValue(fill, kColorValueByte);
  EXPECT_EQ(v.yellow, 200);
  EXPECT_EQ(v.cyan, 0);
}

// The tint field sets the caller's tint (200 for text that is no tint);
// the spin goes to the next multiple of ten.
TEST_P(NamedColorsDialogTest, TintFieldAndSpin) {
  UseNamedSet(WriteSet("tint.clr", kPrimaries));
  auto spin = [](int code) {
    return [code](HWND d) {
      // Code 0 is a line up and raises the tint, 1 is a line down and lowers it. The high word of
      // lParam carries the spin control's handle, as in 16-bit scroll messages.
      SendMessage(d, WM_VSCROLL, WPARAM(code), MAKELPARAM(0, GetDlgItem(d, IDC_NAMED_TINT_SPIN).value));
    };
  };
  struct Case {
    std::vector<DialogStep> steps;
    const char* field;
    int tint;
  };
  // The stored tint is twice the percentage: 37 gives 74. From 45 the spin goes to 50 or 40, and
  // from 30, already a multiple of ten, down to 20. The rows "x" and "101" keep their text in the
  // field but give the full 200.
  const Case cases[] = {
      {{spin(1)}, "90", 180},
      {{spin(0)}, "100", 200},
      {{TypeInto(IDC_NAMED_TINT, "45"), spin(0)}, "50", 100},
      {{TypeInto(IDC_NAMED_TINT, "45"), spin(1)}, "40", 80},
      {{TypeInto(IDC_NAMED_TINT, "30"), spin(1)}, "20", 40},
      {{TypeInto(IDC_NAMED_TINT, "37")}, "37", 74},
      {{TypeInto(IDC_NAMED_TINT, "x")}, "x", 200},
      {{TypeInto(IDC_NAMED_TINT, "101")}, "101", 200},
  };
  for (const Case& c : cases) {
    // colour_ carries over from one case to the next, so each case selects Lemon first.
    std::vector<DialogStep> steps{SelectItem(4)};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    std::string field;
    steps.push_back(Look([&](HWND d) { field = DialogItemText(d, IDC_NAMED_TINT); }));
    steps.push_back(Press(IDOK));
    EXPECT_EQ(Run(NCS_NAMED, steps), 1);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(colour_.tint, c.tint) << c.field;
    EXPECT_EQ(colour_.yellow, 200) << "Lemon";
  }
}

// Open refuses a file that is no set and stays; a set chosen replaces the
// shown one, named in the caption.
TEST_P(NamedColorsDialogTest, OpenRefusesAFileThatIsNoSet) {
  UseNamedSet(WriteSet("first.clr", kPrimaries));
  std::string junk = TempPath("junk.clr");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // dialog opens it.
  std::ofstream(junk, std::ios::binary) << "no quotation marks here\r\n";
  std::string other = WriteSet("other.clr", Tones(3));
  std::string caption;
  size_t items = 0;
  MessageBoxScriptAnswers({IDOK});
  // Command 201 is sent once: after the refusal the Open dialog is still up, and the second path
  // is typed into the same field.
  Run(NCS_NAMED, {Press(201), TypeInto(edt1, junk.c_str()), Click(IDOK), TypeInto(edt1, other.c_str()), Click(IDOK),
                  Look([&](HWND d) {
                    char text[160];
                    GetWindowText(d, text, sizeof text);
                    caption = text;
                    items = ListItems(d).size();
                  }),
                  Press(IDCANCEL)});
  EXPECT_TRUE(SawMessage("Not a Color Set."));
  EXPECT_EQ(caption, "Named Colors - other.clr");
  EXPECT_EQ(items, 3u);
  EXPECT_EQ(EntryName(LIST_COLOR_SET_259, 2), "Tone 2");
  // The settings keep the newly opened file even though the dialog was then left with Cancel.
  EXPECT_NE(std::string(ProgramPaths.namedColors).find("other.clr"), std::string::npos)
      << "the settings name the opened file";
}

// Add mixes a new colour and puts it after the selected item.
TEST_P(NamedColorsDialogTest, AddPutsTheMixedColourAfterTheSelection) {
  NamedColorMixer = [](HWND, ColorValue* c, char* name) {
    *c = Inks(200, 0, 0, 0);
    std::snprintf(name, kSetEntryNameChars, "Cyan");
    return 1;
  };
  UseNamedSet(WriteSet("add.clr", kPrimaries));
  MessageBoxScriptAnswers({IDNO});
  std::vector<int> items;
  std::string name;
  int selection = -1;
  Run(NCS_NAMED, {SelectItem(1), Press(300), Look([&](HWND d) {
                    items = ListItems(d);
                    selection = Selection(d);
                    name = DialogItemText(d, IDC_NAMED_NAME);
                  }),
                  Press(IDCANCEL)});
  // The new colour gets the next free index, 5, but is listed at position 2, right after the
  // selected item at 1. The entries already there keep their indexes.
  EXPECT_EQ(items, (std::vector<int>{0, 1, 5, 2, 3, 4}));
  EXPECT_EQ(selection, 2);
  EXPECT_EQ(name, "Cyan");
  EXPECT_EQ(SetCount(LIST_COLOR_SET_259), 5) << "No reloaded the file";
}

// File Save only for a changed set; Mix and Delete only with a selection.
TEST_P(NamedColorsDialogTest, MenuItemsFollowTheSetAndTheSelection) {
  UseNamedSet(WriteSet("menu.clr", kPrimaries));
  // Matches no entry, so the dialog opens with the nearest one selected, which the first look
  // relies on.
  colour_ = Inks(37, 11, 5, 90);
  struct State {
    bool save, add, mix, remove;
  };
  std::vector<State> seen;
  auto look = [&](HWND d) {
    HMENU bar = GetMenu(d);
    HMENU file = GetSubMenu(bar, 0), edit = GetSubMenu(bar, 1);
    // The dialog sets the item states when a popup is about to open, so this message must come
    // before the states are read. The low word of lParam is the popup's position in the bar.
    SendMessage(d, WM_INITMENUPOPUP, WPARAM(file.value), MAKELPARAM(0, 0));
    SendMessage(d, WM_INITMENUPOPUP, WPARAM(edit.value), MAKELPARAM(1, 0));
    // For an unknown command GetMenuState returns -1, which has the grayed bit set too, so a
    // missing item reads as disabled.
    auto on = [](HMENU m, UINT id) { return !(GetMenuState(m, id, MF_BYCOMMAND) & MF_GRAYED); };
    seen.push_back(State{on(file, 203), on(edit, 300), on(edit, 301), on(edit, 302)});
  };
  MessageBoxScriptAnswers({IDNO});
  // Clears the selection without a notification, so the menu has to follow the list box as it
  // stands when the popup opens.
  Run(NCS_NAMED, {Look(look), [](HWND d) { SendDlgItemMessage(d, IDC_NAMED_LIST, LB_SETCURSEL, WPARAM(-1), 0); },
                  Look(look), SelectItem(2), Press(302), Look(look), Press(IDCANCEL)});
  ASSERT_EQ(seen.size(), 3u);
  // Opened on the nearest entry (selected), unchanged.
  EXPECT_FALSE(seen[0].save);
  EXPECT_TRUE(seen[0].add && seen[0].mix && seen[0].remove);
  // Nothing selected.
  EXPECT_TRUE(seen[1].add);
  EXPECT_FALSE(seen[1].mix || seen[1].remove);
  // After a delete the set has changed and nothing is selected.
  EXPECT_TRUE(seen[2].save);
  EXPECT_FALSE(seen[2].mix);
}

// The matching-system set: no file gives an empty set with the set box
// focused; the set box loads the other default file.
TEST_P(NamedColorsDialogTest, TheMatchingSetAndItsSetBox) {
  std::string caption;
  // Starts at -1 so that a step that never ran cannot pass for an empty list.
  int itemCount = -1;
  Run(NCS_MATCHING, {Look([&](HWND d) {
                       char text[64];
                       GetWindowText(d, text, sizeof text);
                       caption = text;
                       itemCount = int(ListItems(d).size());
                     }),
                     Press(IDCANCEL)});
  // The byte AE is the registered sign in the Windows ANSI character set.
  EXPECT_EQ(caption, "PANTONE\xAE");
  EXPECT_EQ(itemCount, 0);
  // A process set beside the (missing) default files, found by its name.
  ASSERT_EQ(LoadInto(LIST_COLOR_SET_258, WriteSet("panprcss.clr", kPrimaries, CSK_PROCESS), CSO_LOAD_TEXT), 1);
  {
    char name[kSetFileNameChars];
    std::snprintf(name, sizeof name, "%s", TempPath("panprcss.qwc").c_str());
    ColorSetRequest rq{};
    rq.fileName = name;
    rq.list = LIST_COLOR_SET_258;
    ASSERT_EQ(NamedColorSetCommand(CSO_SAVE_BINARY, &rq), 1);
    // Empties the set in memory after saving it, so the five items seen later can only have come
    // from the file.
    ASSERT_EQ(NamedColorSetCommand(CSO_CLEAR, &rq), 1);
  }
  int selected = -1;
  Run(NCS_MATCHING, {Choose(IDC_NAMED_SET_BOX, 1), Look([&](HWND d) {
                       itemCount = int(ListItems(d).size());
                       selected = int(SendDlgItemMessage(d, IDC_NAMED_SET_BOX, CB_GETCURSEL, 0, 0));
                     }),
                     Press(IDCANCEL)});
  EXPECT_EQ(itemCount, 5);
  EXPECT_EQ(selected, 1);
}

// Runs each TEST_P at both depths; the plain TEST cases above use no screen and run once.
INSTANTIATE_TEST_SUITE_P(Screens, NamedColorsDialogTest, ::testing::Values(24, 8));

}  // namespace
