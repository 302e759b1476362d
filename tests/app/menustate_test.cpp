// The menu state on the headless screen: the recent drawings of the File
// menu, the Edit items that follow the selection, and the Color popup's
// fill checks.
#include <gtest/gtest.h>

#include <string>

#include "app/frame/commands.h"
#include "app/frame/menustate.h"
#include "app/startup.h"
#include "effects/extrude.h"
#include "base/iconbarcalls.h"
#include "base/preferences.h"
#include "base/uihelp.h"
#include "frame_fixture.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/select.h"

namespace {

// Sets the program's global state, calls the functions that update menus or the toolbox, and reads
// the result back from the frame's menu or the icon bar. MenuState supplies the reading of an
// item's text and the filling of the recent list. The update functions take much of their input
// from globals such as the selection counts, the view slot and the current tool, so these are set
// before the call. Tests put several of them back at their end, since the globals outlive a test.
class MenuState : public FrameTest {
 protected:
  std::string Item(UINT id) {
    // Large enough for the longest entry used here: a path of 79 characters plus the four of its
    // "&1  " prefix.
    char text[256] = {};
    GetMenuString(GetMenu(frame_), id, text, sizeof text, MF_BYCOMMAND);
    return text;
  }
  // Empties the list first, then adds the names so that they stand in the menu in the order given.
  void SetRecent(std::initializer_list<const char*> names) {
    RecentFiles = RecentFileValues{};
    for (const char* n : names) AddRecentFile(n);
  }
};

TEST_F(MenuState, RecentFilesMoveUpAndShowTheirNames) {
  SetRecent({"C:\\A\\ONE.KWZ", "C:\\A\\TWO.KWZ", "C:\\B\\R&D.KWZ", "C:\\A\\FOUR.KWZ"});
  // The name is already third in the list, so it moves to the front without a second entry and the
  // other three keep their order. Its '&' is doubled because a single one would mark a mnemonic.
  UpdateRecentFiles("C:\\B\\R&D.KWZ", frame_);
  EXPECT_EQ(Item(114), "&1  R&&D.KWZ");
  EXPECT_EQ(Item(115), "&2  ONE.KWZ");
  EXPECT_EQ(Item(116), "&3  TWO.KWZ");
  EXPECT_EQ(Item(117), "&4  FOUR.KWZ");
  // A new name pushes the last one out.
  UpdateRecentFiles("C:\\C\\FIVE.KWZ", frame_);
  // The list is now FIVE, R&D, ONE, TWO: the four entries are full, and FOUR has dropped out.
  EXPECT_EQ(Item(114), "&1  FIVE.KWZ");
  EXPECT_EQ(Item(117), "&4  TWO.KWZ");
}

TEST_F(MenuState, EqualFileNamesShowFullNamesWithTheStatusBarOff) {
  SetRecent({"C:\\A\\SAME.KWZ", "C:\\B\\SAME.KWZ"});
  FramePreferences.statusBar = 1;
  // A null name adds nothing and only writes the entries again, here after the preference has
  // changed.
  UpdateRecentFiles(nullptr, frame_);
  EXPECT_EQ(Item(114), "&1  SAME.KWZ");
  EXPECT_EQ(Item(115), "&2  SAME.KWZ");
  FramePreferences.statusBar = 0;
  UpdateRecentFiles(nullptr, frame_);
  EXPECT_EQ(Item(114), "&1  C:\\A\\SAME.KWZ");
  EXPECT_EQ(Item(115), "&2  C:\\B\\SAME.KWZ");
  FramePreferences.statusBar = 1;
  // A long entry shows whole.
  std::string longName = "C:\\" + std::string(70, 'D') + "\\X.KWZ";
  // Both files are called X.KWZ, so with the status bar off the entry needs its full path: 3 + 70
  // + 6 = 79 characters.
  SetRecent({longName.c_str(), "C:\\Y\\X.KWZ"});
  FramePreferences.statusBar = 0;
  UpdateRecentFiles(nullptr, frame_);
  EXPECT_EQ(Item(114), "&1  " + longName);
  FramePreferences.statusBar = 1;
}

TEST_F(MenuState, EditItemsFollowTheSelection) {
  struct Case {
    uint16_t objects, points;
    int16_t slot, tool;
    bool clear, duplicate, selectAll;
  };
  // Duplicate needs objects in a drawing view, Select All is refused only for the pattern slot,
  // and the Text tool allows Clear with nothing selected.
  const Case cases[] = {
      {0, 0, 0, kToolSelection, false, false, true},  // nothing selected
      {1, 0, 0, kToolSelection, true, true, true},    // objects in a drawing view
      {0, 1, 0, kToolSelection, true, false, true},   // points only
      {1, 0, kSymbolSlot, kToolSelection, true, false, true},
      {1, 0, kPatternSlot, kToolSelection, true, false, false},
      {0, 0, 0, kToolText, true, false, true},  // the Text tool may clear
  };
  // Cut and Copy follow Clear: what can be deleted can be put on the
  // clipboard.
  HMENU menu = GetMenu(frame_);
  for (const Case& c : cases) {
    ObjectsSelected = c.objects;
    PointsSelected = c.points;
    CurrentViewSlot = c.slot;
    CurrentToolId = c.tool;
    // Takes no arguments, so the four globals above must be set first.
    UpdateEditMenus();
    auto enabled = [&](UINT id) { return !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED); };
    EXPECT_EQ(enabled(CMD_CLEAR), c.clear) << c.objects << c.points << c.slot << c.tool;
    EXPECT_EQ(enabled(CMD_DUPLICATE), c.duplicate) << c.objects << c.points << c.slot;
    EXPECT_EQ(enabled(CMD_CUT), enabled(CMD_COPY)) << c.objects << c.points << c.slot;
    EXPECT_EQ(enabled(CMD_SELECT_ALL), c.selectAll) << c.slot;
  }
  // The selection counts, view and tool are shared with other tests and must not keep the last
  // case's values.
  ObjectsSelected = PointsSelected = 0;
  CurrentViewSlot = -1;
  CurrentToolId = kToolSelection;
}

TEST_F(MenuState, FillCheckFollowsTheInks) {
  HMENU menu = GetMenu(frame_);
  HMENU color = HMENU();
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[32] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (std::string(text) == "&Color") color = GetSubMenu(menu, i);
  }
  ASSERT_TRUE(color);
  struct Case {
    uint8_t cyan, black;
    UINT checked;
  };
  // No ink at all checks White (402), black ink alone checks Black (401), and some cyan makes it a
  // mix (403).
  for (const Case& c : {Case{0, 0, 402}, Case{0, 200, 401}, Case{10, 0, 403}}) {
    CurrentAttributes.fillKind = 10;
    // The present value is read and changed, so parts not set below, such as the tint, stay as
    // they were.
    ColorValue v = AtomColorValue(CurrentAttributes.startColour, kColorValueByte);
    v.cyan = c.cyan;
    v.magenta = v.yellow = 0;
    v.black = c.black;
    SetAtomColorValue(CurrentAttributes.startColour, kColorValueByte, v);
    UpdatePopupMenu(color);
    // Checks the two other items too, so a mark left over from the previous case is caught.
    for (UINT id : {401u, 402u, 403u})
      EXPECT_EQ((GetMenuState(color, id, MF_BYCOMMAND) & MF_CHECKED) != 0, id == c.checked) << id;
  }
}

}  // namespace

namespace {

// Stands for "no such button" in place of a state.
constexpr uint8_t kNoButton = 0xFF;

// States are asked for by button, not by command, so the button is looked up first. A result other
// than zero from that lookup means the bar has no button for the command.
uint8_t ButtonStateOf(uint16_t bar, uint16_t command) {
  IconBarRequest find{};
  find.barId = bar;
  find.command = command;
  if (IconBarCommand(IB_FIND_COMMAND, &find)) return kNoButton;
  IconBarRequest get{};
  get.barId = bar;
  get.button = find.button;
  IconBarCommand(IB_GET_STATE, &get);
  return get.state;
}

TEST_F(MenuState, SymbolAndPatternWindowsKeepOnlySelectionAndZoom) {
  if (!ToolboxIconBar) ShowButtonBars(SW_SHOW);
  ASSERT_TRUE(ToolboxIconBar);
  // Starts from a tool these windows do not offer, so that the change to the selection tool can be
  // seen.
  SetCurrentTool(kToolPen);
  for (int16_t window : {kSymbolSlot, kPatternSlot}) {
    UpdateToolboxForView(window);
    EXPECT_EQ(CurrentToolId, kToolSelection) << "the pen does not work there";
    for (uint16_t tool = 0; tool < kToolCount; ++tool) {
      bool kept = tool == kToolSelection || tool == kToolZoom;
      if (ButtonStateOf(ToolboxIconBar, tool) == kNoButton) continue;  // a tool the toolbox has no button for
      EXPECT_EQ(ButtonStateOf(ToolboxIconBar, tool) == kIconDisabled, !kept) << window << " " << tool;
    }
    UpdateToolboxForView(0);
    // In a drawing's view every tool can be chosen.
    for (uint16_t tool = 0; tool < kToolCount; ++tool)
      EXPECT_NE(ButtonStateOf(ToolboxIconBar, tool), kIconDisabled) << tool;
    // The update has forced the selection tool, so the pen is chosen again for the second window.
    SetCurrentTool(kToolPen);
  }
  SetCurrentTool(kToolSelection);
}

TEST_F(MenuState, ExtrudeIsGreyedWhileItsDialogIsOpen) {
  HMENU effects = FindSubMenu(294, GetMenu(frame_));
  ASSERT_TRUE(effects);
  ExtrudeDialogWindow = frame_;  // any window stands for the open dialog
  UpdatePopupMenu(effects);
  EXPECT_TRUE(GetMenuState(effects, CMD_EXTRUDE, MF_BYCOMMAND) & MF_GRAYED);
  // Both update paths are tried, since either one could enable the item again while the dialog is
  // open.
  UpdateEditMenus();
  EXPECT_TRUE(GetMenuState(effects, CMD_EXTRUDE, MF_BYCOMMAND) & MF_GRAYED);
  ExtrudeDialogWindow = HWND();
  UpdatePopupMenu(effects);
  EXPECT_FALSE(GetMenuState(effects, CMD_EXTRUDE, MF_BYCOMMAND) & MF_GRAYED);
  UpdateEditMenus();
  EXPECT_FALSE(GetMenuState(effects, CMD_EXTRUDE, MF_BYCOMMAND) & MF_GRAYED);
}

}  // namespace
