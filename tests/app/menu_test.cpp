// The menu MELK_MENU and the accelerators MelkAccel: item texts and key
// labels, the popups other code finds by title and first item, and keys
// that give the commands their labels promise without taking typing.
#include <cstring>
#include <map>

#include "app/frame/commands.h"
#include "app/dialogs/ownerdraw.h"
#include "frame_fixture.h"

namespace {

// Compares the frame's live menu with a table of ids and exact texts, then types the key labels of
// that same table and expects the matching commands. MenuTest holds the lookups by title, position
// and id. AcceleratorTest builds on it with a recorder window that carries its own copy of the
// menu, so that commands are noted there. The typing test uses the frame itself, because there the
// current tool decides whether Shift+F is text or a command. In the key tests the recording is
// cleared first, then the keys are pressed, then the messages are pumped.
struct ItemText {
  uint16_t id;
  // Holds the raw menu string: '&' marks the mnemonic, "&&" shows one ampersand, and what follows
  // the tab is the key label that the accelerator test parses.
  const char* text;
};
// A row with a tab is also typed by EveryKeyLabelRunsItsCommand, which expects 35 such rows;
// adding or removing one means changing that count. Texts are compared exactly, the spaces before
// the tab of "&New" included.
const ItemText kItems[] = {
    {100, "&New   \tCtrl+N"},
    {101, "&Open...\tCtrl+O"},
    {103, "&Save\tCtrl+S"},
    {104, "Save &as..."},
    {105, "Pa&ge setup..."},
    {106, "&Print...\tCtrl+P"},
    {107, "P&rint setup..."},
    {108, "E&xit\tAlt+F4"},
    {110, "&Export..."},
    {111, "&Import..."},
    {126, "&Group\tCtrl+G"},
    {127, "&Ungroup\tCtrl+U"},
    {128, "To &front\tCtrl+F"},
    {129, "To &back\tCtrl+B"},
    {131, "&Combine"},
    {132, "Break &apart"},
    {133, "&Lock\tCtrl+L"},
    {134, "Unloc&k\tCtrl+K"},
    {135, "Al&ign...\tCtrl+I"},
    {136, "F&orward by one\tShift+F"},
    {137, "B&ackward by one\tShift+B"},
    {140, "&Blend two paths..."},
    {141, "&Linear copy..."},
    {142, "&Rectangular copy..."},
    {143, "&Circular copy..."},
    {144, "&Convert to paths"},
    {146, "&Add"},
    {148, "&Remove"},
    {149, "&Extrude..."},
    {150, "Shape to &path"},
    {151, "&Shape between two paths"},
    {152, "Fit &above path"},
    {153, "Fit &below path"},
    {161, "All attribut&es...\tCtrl+E"},
    {162, "&Match attributes\tCtrl+M"},
    {163, "Appl&y attributes\tCtrl+Y"},
    {165, "All a&ttributes...\tCtrl+T"},
    {171, "Create &pattern"},
    {173, "&Get..."},
    {174, "&Save..."},
    {180, "&Snap on"},
    {181, "&Guidelines..."},
    {182, "&Measurements..."},
    {183, "&Preferences..."},
    {187, "&Next window\tCtrl+F6"},
    {189, "To &grid && guides"},
    {190, "To &points"},
    {192, "&Display..."},
    {202, "Store &last pt\tF5"},
    {203, "&Recall last pt\tF6"},
    {204, "Store &origin\tF7"},
    {205, "Re&call origin\tF8"},
    {220, "&Cascade\tShift+F5"},
    {221, "&Tile\tShift+F4"},
    {224, "New &outline"},
    {225, "New &preview"},
    {226, "P&review/Outline\tF9"},
    {227, "&Full screen preview\tF2"},
    {240, "&How to..."},
    {241, "&Getting Help..."},
    {242, "&About Orlavan Vexo..."},
    {243, "&Keyboard..."},
    {244, "&Contents..."},
    {245, "&Search..."},
    {260, "&Undo\tCtrl+Z"},
    {261, "&Redo\tCtrl+R"},
    {262, "Cu&t\tCtrl+X"},
    {263, "&Copy\tCtrl+C"},
    {264, "&Paste\tCtrl+V"},
    {265, "Cl&ear\tDel"},
    {268, "Paste on pat&h"},
    {270, "Select &all\tCtrl+A"},
    {271, "&Duplicate\tCtrl+D"},
    {275, "Paste &special..."},
    {362, "&Other..."},
    {363, "7"},
    {368, "12"},
    {374, "72"},
    {375, "&Other..."},
    {400, "N&one"},
    {401, "&Black"},
    {402, "&White"},
    {403, "&Mix..."},
    {405, "&Named..."},
    {406, "&Gradient..."},
    {407, "&Radial..."},
    {408, "P&attern..."},
    {409, "&Textured..."},
    {411, "N&one"},
    {412, "&Black"},
    {413, "&White"},
    {414, "&Mix..."},
    {416, "&Named..."},
    {417, "&Textured..."},
    {427, "&Other..."},
    {430, "0.0 pt"},
    {438, "8.0 pt"},
    {439, "&Other..."},
    {454, "Per&manent"},
    {455, "&Copy warp"},
    {456, "&Paste warp"},
    {460, "&Add"},
    {461, "&Remove"},
    {462, "Per&manent"},
    {463, "&Copy perspective"},
    {464, "&Paste perspective"},
    {477, "&Quick Vexo..."},
    {480, "&Simplify"},
    {481, "&Meld"},
    {482, "&Intersect"},
    {483, "&Subtract"},
    {484, "&Punch"},
};

class MenuTest : public FrameTest {
 protected:
  HMENU Bar() { return GetMenu(frame_); }
  // The flags say whether the item is a command id or a zero-based position. The buffer starts
  // zeroed, so an item that is not found reads as an empty string; texts longer than 79 characters
  // would be cut.
  std::string Text(HMENU menu, UINT item, UINT flags) {
    char text[80] = {};
    GetMenuString(menu, item, text, sizeof text, flags);
    return text;
  }
  // The title must match exactly, '&' included, so "&File" is found and "File" is not. Without a
  // match the result is a null handle, which a caller has to check before using it.
  HMENU Popup(const char* title) {
    HMENU bar = Bar();
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      if (Text(bar, static_cast<UINT>(i), MF_BYPOSITION) == title) return GetSubMenu(bar, i);
    return HMENU();
  }
  // Every command item of the menu tree, depth first.
  void CollectIds(HMENU menu, std::vector<uint16_t>* ids) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      // A popup has no command id of its own, so it is walked instead of being recorded.
      if (HMENU sub = GetSubMenu(menu, i)) {
        CollectIds(sub, ids);
        continue;
      }
      UINT id = GetMenuItemID(menu, i);
      // Separators carry no command and would fail the handler lookup, so they are left out both
      // by a zero id and by their flag.
      if (id != 0 && !(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)) ids->push_back(id);
    }
  }
};

TEST_F(MenuTest, EveryItemHasItsTextAndKeyLabel) {
  // A lookup by command also searches the popups below the menu it is given, so the bar is enough
  // for items at any depth.
  for (const ItemText& item : kItems) EXPECT_EQ(Text(Bar(), item.id, MF_BYCOMMAND), item.text) << item.id;
  // The line styles are dash samples the frame paints.
  for (uint16_t id = SC_DASH_FIRST; id <= SC_DASH_LAST; ++id)
    EXPECT_TRUE(GetMenuState(Bar(), id, MF_BYCOMMAND) & MF_OWNERDRAW) << id;
}

TEST_F(MenuTest, PopupsAreFoundByTitleAndFirstItem) {
  struct Expected {
    const char* title;
    const char* first;
  };
  // The second string is only the beginning of the first item: "&Undo" matches "&Undo\tCtrl+Z".
  const Expected popups[] = {{"&File", "&New"},         {"&Edit", "&Undo"},    {"&Arrange", "&Lock"},
                          {"&Color", "&Fill"},       {"Effect&s", "&Quick"}, {"&Options", "&Snap"},
                          {"&Text", "&Font"},        {"&Window", "New"},    {"&Help", "&Contents"}};
  // The assertion ends the test at the first missing title, so the lookups further down can use
  // these popups without checking them again.
  for (const Expected& p : popups) {
    HMENU popup = Popup(p.title);
    ASSERT_TRUE(popup) << p.title;
    // With a start position of 0, rfind can match only at the beginning: it gives 0 for a prefix
    // and npos otherwise.
    EXPECT_EQ(Text(popup, 0, MF_BYPOSITION).rfind(p.first, 0), 0u) << p.title;
  }
  // The recent files go after Exit, which sits at position 10 or later.
  HMENU file = Popup("&File");
  int last = GetMenuItemCount(file) - 1;
  EXPECT_EQ(GetMenuItemID(file, last), CMD_EXIT);
  EXPECT_GE(last, 10);
  // The snap popup is the Options popup's second item.
  HMENU snap = GetSubMenu(Popup("&Options"), 1);
  // GetSubMenu gives null when the item is missing or is no popup, so this also proves that the
  // second item opens one.
  ASSERT_TRUE(snap);
  EXPECT_EQ(GetMenuItemID(snap, 0), CMD_SNAP_TO_GRID);
  // The Move, Path effects, Warp, Perspective, Style and Size popups.
  EXPECT_EQ(Text(Popup("&Arrange"), 3, MF_BYPOSITION), "&Move");
  // Positions count from 0, so 1 is the second item of the popup.
  EXPECT_EQ(Text(Popup("Effect&s"), 1, MF_BYPOSITION), "P&ath effects");
  EXPECT_EQ(Text(Popup("Effect&s"), 2, MF_BYPOSITION), "&Warp");
  EXPECT_EQ(Text(Popup("Effect&s"), 3, MF_BYPOSITION), "&Perspective");
  EXPECT_EQ(Text(Popup("&Text"), 1, MF_BYPOSITION), "St&yle");
  EXPECT_EQ(Text(Popup("&Text"), 2, MF_BYPOSITION), "&Size");
}

TEST_F(MenuTest, EveryItemReachesAHandlerOfTheVocabulary) {
  std::vector<uint16_t> ids;
  CollectIds(Bar(), &ids);
  // Keeps the loop below from passing on nothing if the walk finds few or no items.
  EXPECT_GT(ids.size(), 120u);
  for (uint16_t id : ids) EXPECT_NE(FindCommandEntry(id), nullptr) << id;
  // The system menu gains the two utilities.
  HMENU system = GetSystemMenu(frame_, FALSE);
  // GetSystemMenu was called with FALSE, which returns the window's present system menu; TRUE
  // would reset it to the default and drop the added items.
  EXPECT_EQ(Text(system, CMD_CONTROL_PANEL, MF_BYCOMMAND), "Control Panel...");
  EXPECT_EQ(Text(system, CMD_PRINT_MANAGER, MF_BYCOMMAND), "Print Manager...");
}

// A key label of the menu turned into the keys that type it.
std::vector<int> KeysOfLabel(const std::string& label) {
  // Parts are looked up here first. "Shift+Ctrl+Left" becomes VK_SHIFT, VK_CONTROL, VK_LEFT, in
  // the label's order, so the modifiers go down before the key they modify.
  static const std::map<std::string, int> named = {
      {"Ctrl", VK_CONTROL}, {"Shift", VK_SHIFT}, {"Alt", VK_MENU}, {"Del", VK_DELETE}, {"Ins", VK_INSERT},
      {"Backspace", VK_BACK}, {"Space", VK_SPACE}, {"Left", VK_LEFT}, {"Up", VK_UP}, {"Right", VK_RIGHT},
      {"Down", VK_DOWN}, {"Home", VK_HOME}, {"End", VK_END}};
  std::vector<int> keys;
  size_t start = 0;
  while (start <= label.size()) {
    size_t plus = label.find('+', start);
    std::string part = label.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    // The length test separates function keys from the letter F: "F6" gives VK_F1 + 5, while the
    // "F" of "Ctrl+F" falls through to its character. Capital letters and digits are their own
    // virtual key codes.
    if (named.count(part))
      keys.push_back(named.at(part));
    else if (part.size() > 1 && part[0] == 'F')
      keys.push_back(VK_F1 + std::stoi(part.substr(1)) - 1);
    else
      keys.push_back(part[0]);
    // The part after the last plus ends the loop; otherwise the next part starts just behind the
    // plus.
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return keys;
}

class AcceleratorTest : public MenuTest {
 protected:
  // The keys, typed into a window that holds the frame's menu, run exactly
  // this command.
  void ExpectKeysRun(const std::string& label, uint16_t id) {
    // Commands left from an earlier label would otherwise be counted with this one.
    RecordedMessages() = Recorded{};
    PressKeys(KeysOfLabel(label));
    PumpWithAccelerators(target_, FrameAccelerators());
    // The expected list holds one element, so a key that runs nothing, runs twice or runs a second
    // command fails as well.
    EXPECT_EQ(RecordedMessages().commands, std::vector<uint16_t>{id}) << label;
  }
  // The base set-up comes first, as it prepares the frame fixture. The recorder then gets the
  // menu, the activation and the focus, so that the typed keys go to it.
  void SetUp() override {
    MenuTest::SetUp();
    target_ = CreateRecorder();
    SetMenu(target_, LoadMenu(AppInstance, kFrameMenuName));
    SetActiveWindow(target_);
    SetFocus(target_);
  }
  HWND target_;
};

TEST_F(AcceleratorTest, EveryKeyLabelRunsItsCommand) {
  int labelled = 0;
  for (const ItemText& item : kItems) {
    const char* tab = std::strchr(item.text, '\t');
    // Items without a key label have nothing to type.
    if (!tab) continue;
    ++labelled;
    ExpectKeysRun(tab + 1, item.id);
  }
  // Guards against labels lost from the table, which the loop would skip silently.
  EXPECT_EQ(labelled, 35);
}

TEST_F(AcceleratorTest, SecondKeysAndNudgesRunTheirCommands) {
  // Bindings the item texts do not show: Undo is labelled Ctrl+Z, for example, but also answers to
  // Alt+Backspace.
  const std::pair<const char*, uint16_t> keys[] = {
      {"Alt+Backspace", CMD_UNDO}, {"Shift+Del", CMD_CUT},  {"Ctrl+Ins", CMD_COPY}, {"Shift+Ins", CMD_PASTE},
      {"F3", CMD_SNAP_RESTORE},    {"F4", CMD_SNAP_SUSPEND}, {"Ctrl+Space", CMD_CTRL_SPACE},
  };
  for (const auto& [label, id] : keys) ExpectKeysRun(label, id);
  const char* directions[] = {"Left", "Up", "Right", "Down", "Home", "End"};
  // Command ids run on from the group's first id in the order of the directions: Shift+Right is
  // 306 + 2 = 308.
  const std::pair<const char*, uint16_t> groups[] = {
      {"", 300}, {"Shift+", 306}, {"Ctrl+", 312}, {"Shift+Ctrl+", 318}, {"Alt+", 324}, {"Ctrl+Alt+", 328}};
  for (const auto& [modifiers, first] : groups) {
    // The two groups with Alt have no Home and End, so they use four ids: 324 to 327 and 328 to
    // 331.
    int count = first >= 324 ? 4 : 6;
    for (int k = 0; k < count; ++k) ExpectKeysRun(std::string(modifiers) + directions[k], uint16_t(first + k));
  }
}

// Typing into a text block: the text tool is current and a window of the
// frame has the focus. Every character arrives, the capitals F and B (which
// Shift+F and Shift+B share) and Tab, Enter and Backspace (which share
// their codes with Ctrl+I, Ctrl+M and Ctrl+H) included, and no command runs.
TEST_F(FrameTest, TypingIsNeverTakenByTheAccelerators) {
  HWND block = CreateRecorder(frame_);
  SetActiveWindow(frame_);
  SetFocus(block);
  CurrentToolId = 2;
  const char* text = "Fab Bob, Quick 42!";
  for (const char* c = text; *c; ++c) {
    bool upper = *c >= 'A' && *c <= 'Z';
    // Letters are typed by the code of their capital, so 'b' and 'B' are the same key and differ
    // only by Shift. Digits and the space are their own codes.
    int vk = *c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c;
    if (*c == ',') vk = 0xBC;  // the comma key
    // The exclamation mark is Shift with the 1 key.
    if (*c == '!') {
      upper = true;
      vk = '1';
    }
    if (upper)
      PressKeys({VK_SHIFT, vk});
    else
      PressKeys({vk});
  }
  PressKeys({VK_TAB});
  PressKeys({VK_RETURN});
  PressKeys({VK_BACK});
  PumpWithAccelerators(frame_, FrameAccelerators());
  EXPECT_EQ(RecordedMessages().characters, std::string(text) + "\t\r\b");
  // (The caption line is redrawn as the frame is activated.)
  for (const EntryCall& call : EntryCallJournal())
    if (std::strcmp(call.name, "ShowStatusLine") != 0) ADD_FAILURE() << call.name << " " << call.arg;

  // With another tool Shift+F moves the selection forward by one.
  RecordedMessages() = Recorded{};
  // The focus stays in the text block; only the tool changes, so the tool alone decides what
  // Shift+F does.
  CurrentToolId = 0;
  PressKeys({VK_SHIFT, 'F'});
  PumpWithAccelerators(frame_, FrameAccelerators());
  // The key was taken as a command, so no character may reach the block as well.
  EXPECT_EQ(RecordedMessages().characters, "");
  EXPECT_TRUE(EntryCalled("PlayEventSound", 10));
}

}  // namespace
