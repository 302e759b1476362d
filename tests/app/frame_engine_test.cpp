// The Edit and Arrange commands that the editing engine runs, sent to the
// frame as the menus send them, over a small drawing of three paths.
#include "../model/enginefixture.h"
#include "app/dialogs/attributesdlg.h"
#include "app/frame/commands.h"
#include "base/settings.h"
#include "base/bytes.h"
#include "exchange/clipboard.h"
#include "frame_fixture.h"
#include "model/attributes.h"
#include "model/bounds.h"

#include <algorithm>
#include <cstring>

namespace {

void EmptyTheClipboard() {
  OpenClipboard(HWND());
  EmptyClipboard();
  CloseClipboard();
}

class FrameEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    ResetFrameState();
    frame_ = CreateTestFrame();
    ASSERT_TRUE(frame_);
    ColorDialogRunner = RecordColorDialog;
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    SetPrintSettings(print);
    for (int i = 0; i < 3; ++i) ASSERT_LT(Draw(Coord(100 * i), 0), 0x4000);
    MessageBoxJournalClear();
  }
  void TearDown() override {
    ColorDialogRunner = RunColorDialogByTemplate;
    UserTestReset();
    ResetFrameState();
    EngineTest::TearDown();
  }
  void Command(uint16_t id) { SendMessage(frame_, WM_COMMAND, id, 0); }
  // The start x of each live path of layer 1 in stacking order, upper case
  // when selected: a = 0, b = 100, c = 200, copies of them shifted.
  static std::string Order() {
    std::string s;
    for (uint16_t* r : Live(1)) {
      const uint16_t* sub = r + kInstHeaderWords;
      Coord x = AtomShort(sub, kSubpathBox);
      char tag = char('a' + x / 100);
      s += AtomFlagByte(r) & AF_SELECTED ? char(tag - 'a' + 'A') : tag;
    }
    return s;
  }
  static void Select(const std::string& tags) {
    SelectWhere([&](int16_t, int, uint16_t* r) {
      Coord x = AtomShort(r + kInstHeaderWords, kSubpathBox);
      return tags.find(char('a' + x / 100)) != std::string::npos;
    });
    ObjectsSelected = tags.empty() ? 0 : 1;
  }
  static std::string MenuText(HWND frame, UINT id) {
    char text[64] = {};
    GetMenuString(GetMenu(frame), id, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  HWND frame_;
};

TEST_F(FrameEngine, UndoAndRedoStepThroughTheRingAndNameTheMenuItems) {
  Drawing three = Shown();
  EXPECT_EQ(MenuText(frame_, CMD_UNDO), "&Undo draw\tCtrl+Z");
  Command(CMD_UNDO);
  EXPECT_EQ(Live(1).size(), 2u);
  EXPECT_EQ(MenuText(frame_, CMD_REDO), "&Redo draw\tCtrl+R");
  Command(CMD_REDO);
  EXPECT_EQ(Shown(), three);
}

TEST_F(FrameEngine, ArrangeCommandsMoveTheSelectionInTheStack) {
  Select("a");
  Command(CMD_TO_FRONT);
  EXPECT_EQ(Order(), "bcA");
  Command(CMD_BACKWARD_ONE);
  EXPECT_EQ(Order(), "bAc");
  Command(CMD_TO_BACK);
  EXPECT_EQ(Order(), "Abc");
  Command(CMD_FORWARD_ONE);
  EXPECT_EQ(Order(), "bAc");
}

TEST_F(FrameEngine, DuplicateGroupLockAndSelectAll) {
  Select("b");
  Command(CMD_DUPLICATE);
  EXPECT_EQ(Live(1).size(), 4u);

  Select("ab");
  Command(CMD_GROUP);
  std::vector<uint16_t*> live = Live(1);
  EXPECT_NE(AtomWord(live[0], kInstGroupId), 0);
  EXPECT_EQ(AtomWord(live[0], kInstGroupId), AtomWord(live[1], kInstGroupId));
  Command(CMD_UNGROUP);
  EXPECT_EQ(AtomWord(Live(1)[0], kInstGroupId), 0);

  Select("c");
  Command(CMD_LOCK);
  for (uint16_t* r : Live(1)) {
    bool tagC = AtomShort(r + kInstHeaderWords, kSubpathBox) >= 200;
    EXPECT_EQ((AtomFlagByte(r) & AF_LOCKED) != 0, tagC);
  }
  Select("");
  Command(CMD_SELECT_ALL);
  int selected = 0;
  for (uint16_t* r : Live(1)) selected += (AtomFlagByte(r) & AF_SELECTED) != 0;
  EXPECT_EQ(selected, 2);  // the locked ones (c and the copy of b, which lies on c's tag) stay out
  Command(CMD_UNLOCK);
  for (uint16_t* r : Live(1)) {
    EXPECT_FALSE(AtomFlagByte(r) & AF_LOCKED);
  }
}

// Cut puts the selection on the clipboard and deletes it; Clear deletes
// without the clipboard.
TEST_F(FrameEngine, CutPutsTheSelectionOnTheClipboardAndClearDeletes) {
  EmptyTheClipboard();
  Select("a");
  Command(CMD_CUT);
  EXPECT_TRUE(IsPrivateFormatOnClipboard());
  EXPECT_EQ(Order(), "bc");
  EmptyTheClipboard();
  Select("c");
  Command(CMD_CLEAR);
  EXPECT_FALSE(IsPrivateFormatOnClipboard());
  EXPECT_EQ(Order(), "b");
}

TEST_F(FrameEngine, SelectAllInTheSymbolWindowCopiesTheSymbols) {
  // The symbol window shows its own list: a copy of path a is there.
  std::vector<uint16_t> symbol(Live(1)[0], Live(1)[0] + AtomLength(Live(1)[0]));
  ListRequest rq{};
  rq.list = LIST_SYMBOLS;
  ListMgr(LM_CREATE, &rq);
  rq.data = symbol.data();
  rq.count = uint16_t(symbol.size());
  ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0u);
  Select("");
  CurrentViewSlot = kSymbolSlot;
  EmptyTheClipboard();
  Command(CMD_SELECT_ALL);
  EXPECT_TRUE(IsPrivateFormatOnClipboard());
  CurrentViewSlot = -1;
  // In the drawing, Select All copies nothing.
  EmptyTheClipboard();
  Select("");
  Command(CMD_SELECT_ALL);
  EXPECT_FALSE(IsPrivateFormatOnClipboard());
}

// One filled path: its fill is edited in place of the current one, which
// comes back afterwards.
TEST_F(FrameEngine, EditingTheSelectionsAttributesByWhatIsSelected) {
  // A filled square at x = 300 ('d').
  ObjectWriter w;
  w.Path();
  w.Subpath({300, 350, 0, 50});
  w.Style(FK_COLOR);
  w.Fill(FK_COLOR);
  w.Move(300, 0);
  w.LineTo(350, 0);
  w.LineTo(350, 50);
  w.CloseAll();
  Buffer(w.words());
  ModifyRequest draw{};
  ASSERT_LT(Modify(MK_DRAW, &draw), 0x4000);
  AttributeSet before;
  SaveAttributes(&before);
  Select("d");
  Command(CMD_EDIT_SELECTION_ATTRIBUTES);
  // The path's fill, collected from it, is edited in the Mix Colors dialog.
  EXPECT_TRUE(EntryCalled("RunColorDialog", 2042));
  EXPECT_FALSE(Frame.attributesDialog);
  AttributeSet after;
  SaveAttributes(&after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // A path without a fill, or several objects: the attributes dialog,
  // which takes the selection's attributes.
  for (const char* selection : {"a", "ad"}) {
    ClearEntryCallJournal();
    Select(selection);
    CurrentAttributes.lineWidth = 999;
    Command(CMD_EDIT_SELECTION_ATTRIBUTES);
    ASSERT_TRUE(Frame.attributesDialog) << selection;
    EXPECT_EQ(CurrentAttributes.lineWidth, 16) << selection;
    SendMessage(Frame.attributesDialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(Frame.attributesDialog);
  }
  EXPECT_FALSE(EntryCalled("RunColorDialog"));
}

// Blend takes exactly two paths: a single path, three paths, or a text or
// a bitmap among them are refused after the dialog with their messages and
// leave the drawing as it was; two paths get their steps, grouped.
void ConfirmBlendDialog() {
  HWND dialog = GetActiveWindow();
  char title[64] = {};
  GetWindowText(dialog, title, sizeof title);
  if (std::string(title) == "Blend Two Paths") PostMessage(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(FrameEngine, BlendTakesTwoPathsAndNothingElse) {
  ObjectWriter bitmap;  // 'd'
  bitmap.Path();
  bitmap.Subpath({300, 350, 0, 50}, SF_BITMAP);
  bitmap.Bitmap(300, 350, 0, 50);
  bitmap.CloseAll();
  ObjectWriter text;  // 'e'
  text.Text();
  text.Line({400, 450, 0, 50});
  text.Char(400, 0, 'A');
  text.CloseAll();
  for (ObjectWriter* w : {&bitmap, &text}) {
    Buffer(w->words());
    ModifyRequest draw{};
    ASSERT_LT(Modify(MK_DRAW, &draw), 0x4000);
  }
  const int16_t settings[5] = {3, 1, 3, 0, 0};
  int16_t saved[5];
  std::memcpy(saved, BlendSettings, sizeof saved);
  std::memcpy(BlendSettings, settings, sizeof settings);
  UserTestSetIdleHook(ConfirmBlendDialog);
  struct Case {
    const char* selection;
    const char* message;  // none: blended
  };
  const Case cases[] = {
      {"a", "Select two paths to blend."},
      {"abc", "More than two paths are selected.\nSelect the two paths to blend and try again."},
      {"ad", "Can't blend text or bitmaps."},
      {"ae", "Can't blend text or bitmaps."},
      {"ac", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    // By place in the layer: a, b, c, the bitmap d, the text e.
    const std::string tags = c.selection;
    SelectWhere([&](int16_t, int i, uint16_t*) { return tags.find(char('a' + i)) != std::string::npos; });
    ObjectsSelected = 1;
    MessageBoxJournalClear();
    const size_t before = Live(1).size();
    Command(CMD_BLEND);
    if (c.message) {
      ASSERT_EQ(MessageBoxJournal().size(), 1u);
      EXPECT_EQ(MessageBoxJournal()[0].caption, "Blend paths");
      EXPECT_EQ(MessageBoxJournal()[0].text, c.message);
      EXPECT_EQ(Live(1).size(), before);
    } else {
      EXPECT_TRUE(MessageBoxJournal().empty());
      EXPECT_EQ(Live(1).size(), before + 3);
      // The steps lie between the two paths, at 50, 100 and 150, selected
      // (after b, the bitmap and the text).
      EXPECT_EQ(Order().substr(3), "aABBc");
    }
  }
  UserTestSetIdleHook(nullptr);
  std::memcpy(BlendSettings, saved, sizeof saved);
}

// ---- The clipboard ---------------------------------------------------------------------

// The x of the first point of each live path of layer 1 whose subpath
// starts right of minX, in stacking order.
std::vector<CoordPoint> FirstPointsRightOf(Coord minX) {
  std::vector<CoordPoint> out;
  for (uint16_t* r : EngineTest::Live(1)) {
    if (AtomTypeByte(r) != AT_INST) continue;
    const uint16_t* sub = r + kInstHeaderWords;
    for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
      const uint8_t t = AtomTypeByte(a);
      if (t != AT_START_POINT && t != AT_MOVE_TO) continue;
      if (AtomPoint(a).x > minX) out.push_back(AtomPoint(a));
      break;
    }
  }
  return out;
}

// The group ids of the live objects whose box starts between minX and maxX.
std::vector<int16_t> GroupsBetween(Coord minX, Coord maxX) {
  std::vector<int16_t> out;
  for (uint16_t* r : EngineTest::Live(1)) {
    const Coord x = AtomShort(r + kInstHeaderWords, kSubpathBox);
    if (x > minX && x < maxX) out.push_back(int16_t(r[kInstGroupId]));
  }
  return out;
}

void PutPrivateExtents(Box b) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  auto* p = static_cast<uint8_t*>(GlobalLock(block));
  const Coord words[4] = {b.xmin, b.xmax, b.ymin, b.ymax};
  for (int i = 0; i < 4; ++i) PutLe16(p + 2 * i, uint16_t(words[i]));
  GlobalUnlock(block);
  OpenClipboard(HWND());
  SetClipboardData(ClipboardFormatOfSlot(kPrivateFormatSlot), block);
  CloseClipboard();
}

// A copy puts the drawing and its extents at once and announces the
// pictures; with no OLE server there are no link formats. Pasting centres
// the extents on the point: (0, 100, 0, 50) at (500, 500) moves by (450, 475).
TEST_F(FrameEngine, CopyPutsTheDrawingAndPasteCentresItsExtentsOnThePoint) {
  EmptyTheClipboard();
  Select("a");
  Command(CMD_COPY);
  for (int16_t slot : {kNativeFormatSlot, kPrivateFormatSlot})
    EXPECT_TRUE(IsClipboardFormatAvailable(ClipboardFormatOfSlot(slot))) << slot;
  for (int16_t slot : {kOwnerLinkFormatSlot, kObjectLinkFormatSlot})
    EXPECT_FALSE(IsClipboardFormatAvailable(ClipboardFormatOfSlot(slot))) << slot;
  for (UINT format : {UINT(CF_METAFILEPICT), UINT(CF_DIB), UINT(CF_PALETTE)})
    EXPECT_TRUE(IsClipboardFormatAvailable(format)) << format;
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  PutPrivateExtents(Box{0, 100, 0, 50});
  ASSERT_TRUE(OpenClipboard(HWND()));  // as Paste has it open
  EXPECT_EQ(PasteDrawingAt(500, 500, 0, kFirstGroupId), 1u);
  CloseClipboard();
  const std::vector<CoordPoint> pasted = FirstPointsRightOf(300);
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(pasted[0].x, 450);
  EXPECT_EQ(pasted[0].y, 475);
  // The copy is one undo step away.
  ModifyRequest undo{};
  Modify(MK_UNDO, &undo);
  EXPECT_TRUE(FirstPointsRightOf(300).empty());
}

TEST_F(FrameEngine, AnEmptySelectionStillPutsTheDrawingFormats) {
  EmptyTheClipboard();
  Select("");
  Command(CMD_COPY);
  EXPECT_TRUE(IsClipboardFormatAvailable(ClipboardFormatOfSlot(kNativeFormatSlot)));
  EXPECT_TRUE(IsPrivateFormatOnClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(ClipboardFormatOfSlot(kOwnerLinkFormatSlot)));
}

// Paste on path puts a copy at every point of the selected path's
// subpaths, the closing point of a closed one once; the copies' groups are
// apart from each other and from the drawing's.
TEST_F(FrameEngine, PasteOnPathPastesACopyAtEveryPointWithGroupsApart) {
  struct Case {
    bool closed;
    size_t copies;
  };
  // A grouped source at x = 300.
  Buffer(PathWords(300, 0, 2, kFirstGroupId));
  ModifyRequest rq{};
  ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
  for (const Case c : {Case{true, 4}, Case{false, 5}}) {
    SCOPED_TRACE(c.closed);
    const Coord at = c.closed ? 1000 : 3000;  // where the path to paste along lies
    EmptyTheClipboard();
    ObjectWriter w;
    w.Path();
    w.Subpath({at, Coord(at + 400), 1000, 1400});
    w.Style(FK_COLOR);
    if (c.closed) w.Move(at, 1000); else w.Start(at, 1000);
    w.LineTo(Coord(at + 400), 1000);
    w.LineTo(Coord(at + 400), 1400);
    w.LineTo(at, 1400);
    w.LineTo(at, 1000);
    w.CloseAll();
    Buffer(w.words());
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
    SelectWhere([](int16_t, int, uint16_t* r) { return AtomShort(r + kInstHeaderWords, kSubpathBox) == 300; });
    ObjectsSelected = 1;
    Command(CMD_COPY);
    SelectWhere([&](int16_t, int, uint16_t* r) { return AtomShort(r + kInstHeaderWords, kSubpathBox) == at; });
    Command(CMD_PASTE_ON_PATH);
    std::vector<int16_t> pasted = GroupsBetween(Coord(at - 50), Coord(at + 450));
    pasted.erase(std::find(pasted.begin(), pasted.end(), 0));  // the path itself
    EXPECT_EQ(pasted.size(), c.copies);
    std::sort(pasted.begin(), pasted.end());
    EXPECT_EQ(std::adjacent_find(pasted.begin(), pasted.end()), pasted.end()) << "every copy its own group";
    EXPECT_GT(pasted.front(), kFirstGroupId) << "above the drawing's groups";
  }
}

// Text goes on the clipboard from selected text objects; a selection with
// a path in it copies no text.
TEST_F(FrameEngine, SelectedTextsGiveTheClipboardTheirCharactersUnlessAPathIsSelected) {
  ObjectWriter w;
  w.Text();
  w.Line({500, 700, 0, 50});
  for (char c : std::string("Hi!")) w.Char(Coord(500 + 20 * (c - 'A')), 0, uint8_t(c));
  w.CloseAll();
  Buffer(w.words());
  ModifyRequest rq{};
  ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
  struct Case {
    bool withPath;
    const char* text;
  };
  for (const Case c : {Case{false, "Hi!"}, Case{true, nullptr}}) {
    EmptyTheClipboard();
    SelectWhere([&](int16_t, int, uint16_t* r) {
      return AtomTypeByte(r) == AT_INSTTEXT || (c.withPath && AtomShort(r + kInstHeaderWords, kSubpathBox) == 0);
    });
    ObjectsSelected = 1;
    Command(CMD_COPY);
    OpenClipboard(HWND());
    HGLOBAL text = GetClipboardData(CF_TEXT);
    std::string got = text ? static_cast<const char*>(GlobalLock(text)) : "";
    if (text) GlobalUnlock(text);
    CloseClipboard();
    if (c.text)
      EXPECT_EQ(got, c.text);
    else
      EXPECT_FALSE(text) << got;
  }
}

// Another program asking for the announced pictures gets them rendered
// from the clipboard's copy of the drawing.
TEST_F(FrameEngine, AnotherProgramGetsThePicturesRenderedOnRequest) {
  EmptyTheClipboard();
  Select("abc");
  Command(CMD_COPY);
  Select("");
  Command(CMD_CLEAR);  // nothing selected: nothing cleared
  ASSERT_TRUE(OpenClipboard(HWND()));
  HGLOBAL dib = GetClipboardData(CF_DIB);
  HGLOBAL picture = GetClipboardData(CF_METAFILEPICT);
  ASSERT_TRUE(dib);
  ASSERT_TRUE(picture);
  {
    const auto* header = static_cast<const uint8_t*>(GlobalLock(dib));
    EXPECT_GT(int32_t(Le32(header + 4)), 0);
    EXPECT_GT(int32_t(Le32(header + 8)), 0);
    GlobalUnlock(dib);
  }
  {
    const auto* mfp = static_cast<const METAFILEPICT*>(GlobalLock(picture));
    EXPECT_EQ(mfp->mm, MM_ANISOTROPIC);
    EXPECT_TRUE(mfp->hMF);
    EXPECT_GT(mfp->xExt, 0);
    GlobalUnlock(picture);
  }
  CloseClipboard();
}

// Pasted text becomes text objects of at most 1023 characters: 2000
// characters without a line break give 1023 and 977.
TEST_F(FrameEngine, PastedTextBecomesTextObjectsOfAtMost1023Characters) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2001);
  std::memset(GlobalLock(block), 'x', 2000);
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(HWND()));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  Command(CMD_PASTE);
  std::vector<int> counts;
  for (uint16_t* r : Live(1)) {
    if (AtomTypeByte(r) != AT_INSTTEXT) continue;
    int n = 0;
    for (const uint16_t* line : ChildAtoms(r, kInstHeaderWords))
      if (AtomTypeByte(line) == AT_TEXT_LINE)
        for (const uint16_t* a : ChildAtoms(line, kTextLineHeaderWords)) n += AtomTypeByte(a) == AT_TEXT_CHAR;
    counts.push_back(n);
  }
  EXPECT_EQ(counts, (std::vector<int>{1023, 977})) << ::testing::PrintToString(MessageBoxJournal().size());
}

}  // namespace
