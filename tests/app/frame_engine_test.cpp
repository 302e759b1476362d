// The Edit and Arrange commands that the editing engine runs, sent to the
// frame as the menus send them, over a small drawing of three paths.
#include "../model/enginefixture.h"
#include "app/dialogs/attributesdlg.h"
#include "app/frame/commands.h"
#include "base/settings.h"
#include "frame_fixture.h"
#include "model/attributes.h"
#include "model/bounds.h"

#include <cstring>

namespace {

class FrameEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    ResetFrameState();
    frame_ = CreateTestFrame();
    ASSERT_TRUE(frame_);
    ColorDialogRunner = RecordColorDialog;
    CurrentPrintSettings.pageWidth = 9792;
    CurrentPrintSettings.pageHeight = 12672;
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

// Cut deletes only what the clipboard took: with no clipboard yet the
// selection stays. Clear deletes it without the clipboard.
TEST_F(FrameEngine, CutKeepsWhatTheClipboardDidNotTakeAndClearDeletes) {
  Select("a");
  Command(CMD_CUT);
  EXPECT_TRUE(EntryCalled("ClipboardCommand", CMD_CUT));
  EXPECT_EQ(Order(), "Abc");  // a kept, still selected
  Select("c");
  ClearEntryCallJournal();
  Command(CMD_CLEAR);
  EXPECT_FALSE(EntryCalled("ClipboardCommand"));
  EXPECT_EQ(Order(), "ab");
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
  Command(CMD_SELECT_ALL);
  EXPECT_TRUE(EntryCalled("ClipboardCommand", CMD_COPY));
  CurrentViewSlot = -1;
  ClearEntryCallJournal();
  Select("");
  Command(CMD_SELECT_ALL);
  EXPECT_FALSE(EntryCalled("ClipboardCommand"));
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

}  // namespace
