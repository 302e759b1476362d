// The Text menu's popups, the font items and lists, the fonts of the
// drawing, and the Select Size and Text Attributes dialogs run modally on
// the headless screen over the installed fonts.
#include "app/dialogs/textmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/globalblock.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "tests/support/dialog_script.h"
#include "text/catalog.h"
#include "text/fonts.h"
#include "text/textobject.h"

namespace {

using Words = std::vector<uint16_t>;

// Calls the Text menu's functions directly and checks their effect on real menus, list boxes, a
// bitmap and text objects held in a list store. The TextMenu fixture builds the global state they
// share, from the store and the atom buffer to the font catalog, and takes it down again. Tests
// build an object with TextObject, put it into layer 1 with Store and read its sizes back with
// StoredSizes. One derived fixture swaps the installed fonts for made-up faces from Face; the
// other runs the modal dialogs from scripted steps.
FontCatalogEntry Face(const char* name, char technology = kTrueTypeLetter) {
  FontCatalogEntry e{};
  e.id = FontIdOf(technology, name);
  std::snprintf(e.faceName, sizeof e.faceName, "%s", name);
  e.technology = technology;
  e.weight = 400;
  std::snprintf(e.styleName, sizeof e.styleName, "Regular");
  return e;
}

// A text object of one line: for each run its font, size and characters.
struct RunSpec {
  FontCatalogEntry font;
  // Sizes are in sixteenths of a point, so 384 is 24 points.
  int16_t size;
  const char* text;
};
// Lays the atoms one after another in a flat array of words: the object's header, its line, then
// each run followed by its characters. The position moves on by the word count that each Make
// function returns.
Words TextObject(const std::vector<RunSpec>& runs, bool selected) {
  // The array has the largest size an atom may have while it is being filled and is cut to the
  // words used at the end.
  Words w(kMaxAtomWords, 0);
  uint16_t at = MakeTextInstHeader(w.data(), nullptr, 0);
  uint16_t lineAt = at;
  at = uint16_t(at + MakeTextLineAtom(w.data() + at, nullptr, 1000, PackPoint(9000, 1000), 2000, PackPoint(1000, 2000)));
  Coord x = 1000;
  // The character position carries on from run to run: "ab" stands at 1000 and 1200, and the next
  // run starts at 1400.
  for (const RunSpec& r : runs) {
    at = uint16_t(at + MakeTextRunAtom(w.data() + at, r.size, 0, &r.font, 0, 0, 460, 0, 1.0, 0, 0));
    for (const char* c = r.text; *c; ++c, x = Coord(x + 200))
      at = uint16_t(at + MakeTextCharAtom(w.data() + at, AT_TEXT_CHAR, x, 1616, 200, uint8_t(*c)));
  }
  // The lengths of the line and of the object take in everything nested inside them, so they can
  // be set only after the last character. A walk over the line's children relies on them.
  SetAtomLength(w.data() + lineAt, uint16_t(at - lineAt));
  SetAtomLength(w.data(), at);
  if (selected) SetAtomFlagByte(w.data(), uint8_t(AtomFlagByte(w.data()) | AF_SELECTED));
  w.resize(at);
  return w;
}

class TextMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    rq.list = 1;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    ListCurrentLayer = 1;
    // This must be read before AllocAtomBuffer sets the pointer. TearDown frees the buffer only if
    // there was none before the test.
    ownBuffer = !AtomBuffer;
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    FramePreferences.undoSteps = 8;
    ResetModifyHooks();
    ASSERT_EQ(Modify(MK_INITIALISE, nullptr), 0);
    // The catalog has to be built before FindFontByName can find Arial in it.
    BuildFontCatalog();
    saved = TextSettings;
    savedFont = CurrentFont;
    ASSERT_EQ(FindFontByName("Arial", &sans), 0);
    CurrentFont = sans;
    // The font menu's tables outlive a test. Emptying them makes the first item added take
    // kFontCommandFirst again and leaves no older faces to count towards the twelve.
    FreeFontMenuTables();
    UserTestReset();
    MessageBoxJournalClear();
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    FreeFontMenuTables();
    SetTextSettings(saved);
    CurrentFont = savedFont;
    // Store raises this count, and the objects behind it are freed below, so it has to return to
    // zero for the next test.
    ObjectsSelected = 0;
    Modify(MK_FREE, nullptr);
    if (ownBuffer) FreeAtomBuffer();
    FreeFontCatalog();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
  }
  void Store(const Words& object) {
    ListRequest rq{};
    rq.list = 1;
    rq.data = object.data();
    rq.count = uint16_t(object.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0);
    // The object comes with its selected flag already set, so the global count is raised here to
    // agree with it.
    if (AtomFlagByte(object.data()) & AF_SELECTED) ++ObjectsSelected;
  }
  // The run sizes of every text object of layer 1, in order.
  std::vector<int16_t> StoredSizes() {
    // Holds one entry for each run, not for each character: an object with the single run "ab"
    // adds one size.
    std::vector<int16_t> out;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    // The cursor walks list 1 until a call returns a nonzero status, and it has to be closed
    // afterwards.
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq)) {
      if (AtomTypeByte(rq.atom) != AT_INSTTEXT) continue;
      // Reading the first line is enough, because TextObject builds objects of one line.
      uint16_t* line = FirstTextLineAtom(rq.atom);
      // A null second argument asks for the first child. Characters are children of the line as
      // well as runs, hence the test for a run.
      for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a))
        if (IsTextRun(a)) out.push_back(AtomShort(a, kRunSize));
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return out;
  }

  TextDrawingSettings saved{};
  // sans is the catalog's Arial, the current font at the start of each test; savedFont is what was
  // current before.
  FontCatalogEntry savedFont{}, sans{};
  bool ownBuffer = false;
};

// Faces the menu tests know by name alone.
class TextMenuOverNamedFaces : public TextMenu {
 protected:
  void SetUp() override {
    TextMenu::SetUp();
    // This comes after the base SetUp, which needs the installed fonts to find Arial. From here on
    // the catalog holds only what a test adds.
    ClearCatalogFonts();
  }
  void TearDown() override {
    ClearCatalogFonts();
    TextMenu::TearDown();
  }
};

TEST_F(TextMenuOverNamedFaces, AThirteenthFontDropsTheOldestAndTheMenuStaysAlphabetical) {
  // The names are out of order on purpose, so that the order of adding, which decides the face to
  // drop, differs from the alphabetical order of the menu.
  const char* names[] = {"Mango", "Birch", "Zinnia", "Aster", "Larch", "Cedar", "Yew",
                         "Holly", "Fern",  "Oak",    "Elm",   "Rowan", "Pine"};
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, kFontCommandOther, "&Other...");
  std::vector<uint16_t> commands;
  for (int i = 0; i < 12; ++i) {
    FontCatalogEntry e = Face(names[i]);
    // commands[i] keeps the id given to names[i], so later checks can name a face by when it was
    // added.
    commands.push_back(AddFontMenuItem(&e, popup, true));
  }
  FontCatalogEntry again = Face("Cedar");
  EXPECT_EQ(AddFontMenuItem(&again, popup, true), commands[5]) << "a face already there keeps its item";
  std::vector<uint16_t> sorted = commands;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted.front(), kFontCommandFirst);
  // In a sorted copy equal ids stand side by side, so adjacent_find reaches the end only if there
  // are no duplicates.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "every id once";

  FontCatalogEntry pine = Face(names[12]);
  EXPECT_EQ(AddFontMenuItem(&pine, popup, true), commands[0]) << "the oldest face's id is reused";
  TextMenuView v = TextMenuSnapshot();
  ASSERT_EQ(v.fontCount, 12);
  // Twelve faces and the Other item make 13; the thirteenth face replaced one and did not lengthen
  // the menu.
  ASSERT_EQ(GetMenuItemCount(popup), 13);
  for (int i = 0; i < v.fontCount; ++i) {
    EXPECT_EQ(GetMenuItemID(popup, i), v.fonts[i].command) << "menu in table order " << i;
    EXPECT_STRNE(v.fonts[i].entry.faceName, "Mango") << "the first face added is gone";
    if (i) {
      // The strict comparison rules out a face listed twice as well as a wrong order.
      EXPECT_LT(std::strcmp(v.fonts[i - 1].entry.faceName, v.fonts[i].entry.faceName), 0) << i;
    }
  }
  EXPECT_EQ(GetMenuItemID(popup, 12), kFontCommandOther);
  // The next to go is the second face added.
  FontCatalogEntry ivy = Face("Ivy");
  // Birch goes now, although Pine sits on the first id: the age of a face counts, not its command
  // id.
  EXPECT_EQ(AddFontMenuItem(&ivy, popup, true), commands[1]);
  DestroyMenu(popup);
}

TEST_F(TextMenuOverNamedFaces, TheDrawingsFontsAreCollectedUpToTwelve) {
  std::vector<RunSpec> runs;
  for (int i = 0; i < 15; ++i) {
    std::string name = "Face" + std::to_string(i);
    runs.push_back(RunSpec{Face(name.c_str()), 384, "ab"});
  }
  runs.push_back(RunSpec{Face("Face3"), 384, "c"});  // a font seen before
  Store(TextObject(runs, false));
  struct Case {
    uint8_t limit;
    uint16_t count;
  };
  // There are 16 runs but 15 different faces, as Face3 comes twice. With the limit on, collecting
  // stops at 12; with it off, all 15 are counted and the repeat is not.
  for (Case c : {Case{1, 12}, Case{0, 15}}) {
    UsedFontList list{0, c.limit, HGLOBAL()};
    ASSERT_EQ(CollectUsedFontIds(&list), 1);
    EXPECT_EQ(list.count, c.count) << int(c.limit);
    GlobalLockRef lock(list.ids);
    // The first id belongs to the first run, so the list starts in the order of the text.
    EXPECT_EQ(lock.As<uint32_t>()[0], runs[0].font.id);
    // The block is unlocked by hand because the lock's destructor would run only at the end of the
    // scope, after FreeUsedFontIds has freed it.
    lock.Release();
    FreeUsedFontIds(&list);
  }
}

TEST_F(TextMenuOverNamedFaces, TypingALetterInTheFaceListFindsTheNextFace) {
  const char* names[] = {"Arial", "Tahoma", "Times", "Trebuchet", "Verdana"};
  // Without LBS_SORT the list keeps the order in which the names are added, so the indices in the
  // cases match the array.
  HWND list = CreateWindow("LISTBOX", "", WS_POPUP, 0, 0, 100, 100, HWND(), HMENU(), AppInstance, nullptr);
  for (const char* n : names) {
    FontCatalogEntry e = Face(n);
    AddCatalogFont(e);
    LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
    // The item data carries the id under which the catalog knows the face, as in the dialogs' own
    // face list.
    SendMessage(list, LB_SETITEMDATA, WPARAM(at), LPARAM(e.id));
  }
  struct Case {
    char typed;
    int current, found;
  };
  // Tahoma, Times and Trebuchet are 1 to 3. A 't' typed at 2 goes on to 3, and at 3 it wraps round
  // to 1. No face starts with 'z', so the answer is the current index, 2. Case makes no
  // difference.
  const Case cases[] = {{'t', 2, 3}, {'T', 3, 1}, {'t', 0, 1}, {'v', 3, 4}, {'a', 4, 0}, {'z', 2, 2}};
  // The message is packed the 16-bit way: the character in wParam, the current index in the high
  // word of lParam.
  for (const Case& c : cases)
    EXPECT_EQ(FontListBoxProc(list, WM_CHARTOITEM, WPARAM(uint8_t(c.typed)), MAKELPARAM(0, c.current)), c.found)
        << c.typed << " from " << c.current;
  EXPECT_EQ(FontListBoxProc(list, WM_KEYDOWN, 0, 0), -1) << "other messages are not answered";
  DestroyWindow(list);
}

// Face items drawn into a bitmap: nothing for an empty item, else the
// glyph at the left and the face name after the room kept for it.
TEST_F(TextMenuOverNamedFaces, FaceItemsShowTheirGlyphAndName) {
  FontCatalogEntry times = Face("Times", kTrueTypeLetter), helvetica = Face("Helvetica", kType1Letter);
  AddCatalogFont(times);
  AddCatalogFont(helvetica);
  constexpr int kWidth = 200, kHeight = 20;
  const COLORREF marker = RGB(1, 2, 3);
  HDC screen = GetDC(HWND());
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bits = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(dc, bits);
  // Each call first fills the whole bitmap with the marker colour, so nothing of an earlier item
  // remains and an untouched pixel can be told from a painted one.
  auto paint = [&](UINT type, DWORD data, UINT state) {
    RECT all{0, 0, kWidth, kHeight};
    HBRUSH brush = CreateSolidBrush(marker);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    DRAWITEMSTRUCT item{type, 0, 0, ODA_DRAWENTIRE, state, HWND(), dc, all, data};
    return DrawFontMenuItem(&item);
  };
  // Looks for a pixel that differs from the given background in columns x0 up to but not including
  // x1. With the marker as background it finds any painting at all; with a system colour it finds
  // ink on the item's own background.
  auto inked = [&](int x0, int x1, COLORREF background) {
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < kHeight; ++y)
        if (GetPixel(dc, x, y) != background) return true;
    return false;
  };

  EXPECT_EQ(paint(ODT_LISTBOX, kEmptyFontItem, 0), 1);
  EXPECT_FALSE(inked(0, kWidth, marker)) << "an empty item draws nothing";

  const int glyphTop = (kHeight - kFontGlyphSide) / 2;
  struct Case {
    const FontCatalogEntry* face;
    UINT type, state;
    COLORREF glyph;  // at the middle of the letter's top stroke
    int glyphX, glyphY;
  };
  const int check = LOWORD(GetMenuCheckMarkDimensions());
  // TrueType faces carry a blue glyph and Type 1 faces a red one. In a menu the glyph moves right
  // by the width of the check mark; a list box keeps no room for one.
  const Case cases[] = {
      {&times, ODT_LISTBOX, 0, RGB(0, 0, 160), 1 + 6, glyphTop + 1},
      {&helvetica, ODT_LISTBOX, 0, RGB(160, 0, 0), 1 + 6, glyphTop + 1},
      {&times, ODT_MENU, ODS_CHECKED, RGB(0, 0, 160), 1 + check + 6, glyphTop + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face->faceName);
    paint(c.type, c.face->id, c.state);
    COLORREF back = GetSysColor(c.type == ODT_MENU ? COLOR_MENU : COLOR_WINDOW);
    EXPECT_EQ(GetPixel(dc, c.glyphX, c.glyphY), c.glyph) << "the technology glyph";
    const int nameX = 1 + (c.type == ODT_MENU ? check : 0) + 15;
    EXPECT_TRUE(inked(nameX, kWidth, back)) << "the face name";
    EXPECT_FALSE(inked(nameX - 2, nameX, back)) << "nothing between the glyph and the name";
    EXPECT_FALSE(inked(kWidth - 20, kWidth, back)) << "the name is short";
    if (c.type == ODT_MENU) {
      EXPECT_TRUE(inked(0, 1 + check, back)) << "the check mark";
    }
  }
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bits);
  DeleteDC(dc);
  ReleaseDC(HWND(), screen);
}

// The popups follow the selection when they open, and their items change
// the selected text.
TEST_F(TextMenu, PopupsShowTheSelectionAndTheirItemsApply) {
  FontCatalogEntry arialBold{}, serif{};
  FindNearestFontStyle(&sans, 700, false, &arialBold);
  ASSERT_EQ(FindFontByName("Times New Roman", &serif), 0);
  Store(TextObject({{arialBold, 384, "ab"}}, true));
  HMENU font = CreatePopupMenu(), style = CreatePopupMenu(), size = CreatePopupMenu();
  AppendMenu(font, MF_STRING, kFontCommandOther, "&Other...");
  // The separator is a placeholder under the first style id, which the update below replaces with
  // the styles of the selected face.
  AppendMenu(style, MF_SEPARATOR, kStyleCommandFirst, nullptr);
  for (uint16_t id = kSizeCommandFirst; id <= kSizeCommandOther; ++id) AppendMenu(size, MF_STRING, id, "n");

  TextMenuCommand(kTextMenuUpdatePopup, kFontPopupTitle, font);
  TextMenuCommand(kTextMenuUpdatePopup, kStylePopupTitle, style);
  TextMenuCommand(kTextMenuUpdatePopup, kSizePopupTitle, size);
  TextMenuView v = TextMenuSnapshot();
  ASSERT_EQ(v.fontCount, 1);
  // The text is bold Arial, yet the font menu lists the regular face: weights belong to the style
  // menu.
  EXPECT_EQ(v.fonts[0].entry.id, sans.id);
  EXPECT_EQ(v.checkedFont, v.fonts[0].command);
  EXPECT_EQ(GetMenuState(font, v.checkedFont, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
  ASSERT_GE(v.styleCount, 2);
  EXPECT_EQ(GetMenuItemCount(style), v.styleCount) << "the styles replace the separator";
  int checkedStyle = -1;
  for (int i = 0; i < v.styleCount; ++i) {
    if (i) {
      EXPECT_LE(v.styles[i - 1].entry.weight, v.styles[i].entry.weight) << "by weight";
    }
    if (v.styles[i].command == v.checkedStyle) checkedStyle = i;
  }
  ASSERT_GE(checkedStyle, 0);
  EXPECT_EQ(v.styles[checkedStyle].entry.weight, 700);
  // 384 / 16 is 24, which is the ninth size in the menu.
  EXPECT_EQ(v.checkedSize, kSizeCommandFirst + 8) << "24 points";

  // A style, a size and another face, each applied to the selection.
  int regular = 0;
  while (v.styles[regular].entry.weight != 400 || (v.styles[regular].entry.style & 1)) ++regular;
  TextMenuCommand(kTextMenuStyle, v.styles[regular].command, nullptr);
  TextMenuCommand(kTextMenuSize, kSizeCommandFirst, nullptr);
  EXPECT_EQ(StoredSizes(), std::vector<int16_t>{7 * 16});
  // The popup was filled from the drawing's fonts and so has no item for this face; adding one
  // gives the command id to choose.
  uint16_t serifItem = AddFontMenuItem(&serif, font, true);
  TextMenuCommand(kTextMenuFont, serifItem, nullptr);
  EXPECT_EQ(CurrentFont.id, serif.id);
  TextAttributeRecord now{};
  TextToolRequestBlock rq{nullptr, &now};
  TextToolRequest(kTextGetAttributes, &rq);
  EXPECT_EQ(now.fontId, serif.id);
  EXPECT_EQ(now.weight, 400) << "the style chosen before stays";
  EXPECT_EQ(now.size, 7 * 16);
  DestroyMenu(font);
  DestroyMenu(style);
  DestroyMenu(size);
}

class TextDialogs : public TextMenu {
 protected:
  void SetUp() override {
    TextMenu::SetUp();
    spinLibrary = LoadLibrary("MUSCROLL.DLL");
    // The 16-bit LoadLibrary reports failure with a value below 32, not with null.
    ASSERT_GE(spinLibrary.value, 32);
  }
  void TearDown() override {
    FreeLibrary(spinLibrary);
    TextMenu::TearDown();
  }
  // RunTextDialog is modal and returns only when the dialog ends, so the steps run while it is
  // open, and a script has to finish with a button that closes it.
  int Run(UINT templateId, std::vector<DialogStep> steps) {
    return RunScripted(std::move(steps), [&] { return RunTextDialog(templateId, HWND()); });
  }
  HINSTANCE spinLibrary{};
};

std::string FieldText(HWND dialog, int id) {
  char text[32] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

TEST_F(TextDialogs, SelectFontAppliesTheChosenFace) {
  FontCatalogEntry serif{};
  ASSERT_EQ(FindFontByName("Times New Roman", &serif), 0);
  Store(TextObject({{sans, 384, "ab"}}, true));
  auto chooseSerif = [&](HWND d) {
    HWND list = GetDlgItem(d, IDC_TEXT_FACE);
    int count = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
      if (DWORD(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0)) == serif.id) SendMessage(list, LB_SETCURSEL, WPARAM(i), 0);
    // LB_SETCURSEL sends no notification, so the dialog is told of the change here, with the code
    // in the high word of lParam.
    SendMessage(d, WM_COMMAND, IDC_TEXT_FACE, MAKELPARAM(0, LBN_SELCHANGE));
  };
  uint32_t shown = 0;
  auto readChoice = [&](HWND d) {
    HWND list = GetDlgItem(d, IDC_TEXT_FACE);
    shown = DWORD(SendMessage(list, LB_GETITEMDATA, WPARAM(SendMessage(list, LB_GETCURSEL, 0, 0)), 0));
  };
  // readChoice comes first in the script, so shown is the face the dialog opened with and not the
  // one chooseSerif picks.
  EXPECT_EQ(Run(IDD_SELECT_FONT, {readChoice, chooseSerif, Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(shown, sans.id) << "the selection's face is chosen at first";
  EXPECT_EQ(CurrentFont.id, sans.id) << "Cancel puts the font back";
  EXPECT_EQ(Run(IDD_SELECT_FONT, {chooseSerif, Press(IDOK)}), IDOK);
  TextAttributeRecord now{};
  TextToolRequestBlock rq{nullptr, &now};
  TextToolRequest(kTextGetAttributes, &rq);
  EXPECT_EQ(now.fontId, serif.id);
  EXPECT_EQ(now.weight, 400);
}

TEST_F(TextDialogs, SelectSizeClampsWhatIsTypedAndKeepsTheDialogOnANonNumber) {
  Store(TextObject({{sans, 384, "ab"}}, true));
  struct Case {
    const char* typed;
    int16_t size;
  };
  // 1200 points is held to 1000, which is 16000; 1.5 gives 2 points, 32, instead of 24; 12 is
  // within the range and becomes 192. That last size is also what the refused entry below must
  // leave in place.
  const Case cases[] = {{"1200", 16000}, {"1.5", 32}, {"12", 192}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Run(IDD_SELECT_SIZE, {TypeInto(IDC_TEXT_SIZE_EDIT, c.typed), Press(IDOK)}), IDOK);
    EXPECT_EQ(TextSettings.size, c.size);
    EXPECT_EQ(StoredSizes(), std::vector<int16_t>{c.size});
  }
  size_t beeps = MessageBeepJournal().size();
  // IDCANCEL as the result shows that the first press, OK, did not close the dialog.
  EXPECT_EQ(Run(IDD_SELECT_SIZE, {TypeInto(IDC_TEXT_SIZE_EDIT, "big"), Press(IDOK), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_GT(MessageBeepJournal().size(), beeps) << "the refused field beeps";
  EXPECT_EQ(StoredSizes(), std::vector<int16_t>{192});
}

TEST_F(TextDialogs, TextAttributesOverMixedSizesLeavesThemAlone) {
  Store(TextObject({{sans, 384, "ab"}}, true));
  Store(TextObject({{sans, 768, "cd"}}, true));
  // The starting text tells an empty field from a step that never ran. The flags below likewise
  // start as the opposite of what is expected.
  std::string size = "unread";
  bool justifyAtFirst = true, justifyWithJustify = false, justifyBack = true;
  // Makes a step that records whether the justify-last control is enabled at that point of the
  // script, so one helper serves all three readings.
  auto enabled = [](bool* out) {
    return [out](HWND d) { *out = IsWindowEnabled(GetDlgItem(d, IDC_TEXT_JUSTIFY_LAST)) != 0; };
  };
  EXPECT_EQ(Run(IDD_TEXT_ATTRIBUTES,
                {[&](HWND d) { size = FieldText(d, IDC_TEXT_SIZE); }, enabled(&justifyAtFirst),
                 Choose(IDC_TEXT_ALIGNMENT, kAlignJustify), enabled(&justifyWithJustify),
                 Choose(IDC_TEXT_ALIGNMENT, kAlignLeft), enabled(&justifyBack), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(size, "") << "no common size";
  EXPECT_FALSE(justifyAtFirst);
  EXPECT_TRUE(justifyWithJustify);
  EXPECT_FALSE(justifyBack);
  // Pressing OK with the size field empty must not write one size over both objects.
  EXPECT_EQ(StoredSizes(), (std::vector<int16_t>{384, 768}));
}

TEST_F(TextDialogs, TextAttributesTakesTypedValuesClampedAndRefusesNonNumbers) {
  Store(TextObject({{sans, 384, "ab"}}, true));
  size_t beeps = MessageBeepJournal().size();
  EXPECT_EQ(Run(IDD_TEXT_ATTRIBUTES,
                {TypeInto(IDC_TEXT_LINE_SPACING, "wide"), Press(IDOK), Press(IDCANCEL)}),
            IDCANCEL);
  EXPECT_GT(MessageBeepJournal().size(), beeps);
  EXPECT_EQ(StoredSizes(), std::vector<int16_t>{384});

  EXPECT_EQ(Run(IDD_TEXT_ATTRIBUTES, {TypeInto(IDC_TEXT_SIZE, "2000"), TypeInto(IDC_TEXT_WIDTH, "999"),
                                      TypeInto(IDC_TEXT_LINE_SPACING, "30"), Press(IDOK)}),
            IDOK);
  // 2000 points is held to 1000, stored as 16000.
  EXPECT_EQ(StoredSizes(), std::vector<int16_t>{16000});
  EXPECT_EQ(TextSettings.widthPercent, kLargestWidth);
  // The line spacing is kept in sixteenths too: 30 * 16 is 480, and it is not clamped.
  EXPECT_EQ(TextSettings.words[2], 480);
}

}  // namespace
