// The path effect commands as a user meets them: a rectangle and an oval
// drawn over each other, then Simplify, Meld, Intersect, Subtract and Punch
// chosen from the menus, each taken back by Undo.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>
#include <vector>

#include "base/commandids.h"
#include "base/toolevent.h"
#include "session_fixture.h"

namespace {

using namespace session;

// Plays a user's session step by step and checks afterwards what was seen. Steps 0 to 5 draw the
// two shapes, try Meld with one selected and then select both; from step 6 on, ChooseAndCheck
// spends two steps on a row of kChosen, one to choose the command and one to look and undo. The
// step function records into the global g_seen, and the test body compares that with the table
// once Run has returned.
size_t ObjectCount(const Seen& seen) {
  size_t n = 0;
  for (const auto& layer : seen.objects) n += layer.second.size();
  return n;
}

struct Chosen {
  UINT command;
  size_t objects;  // what the command leaves of the two
};
// The row order counts: left, redrawn and undone are filled in the same order, and the last check
// reads redrawn[1] as Meld's.
constexpr Chosen kChosen[] = {
    {CMD_SIMPLIFY, 2}, {CMD_MELD, 1}, {CMD_INTERSECT, 1}, {CMD_SUBTRACT, 2}, {CMD_PUNCH, 3},
};
constexpr int kFirstCommandStep = 6;

struct Observed {
  bool greyedWithNothing = false;
  bool enabledWithOne = false;
  std::vector<MessageBoxRecord> refusal;
  Seen before;
  std::vector<size_t> left;
  std::vector<bool> redrawn;
  std::vector<bool> undone;
};
Observed g_seen;

void ChooseAndCheck(int step) {
  // Step 6 gives k 0 and chooses row 0; step 7 gives k 1 and looks at row 0's result. Step 16
  // gives k 10 and index 5, past the table, so it checks the last undo and leaves the program.
  int k = step - kFirstCommandStep;
  size_t index = size_t(k / 2);
  if (k % 2 == 0) {
    // An Undo chosen in one step is looked at in the next, so this entry belongs to the row
    // before; row 0 has none before it.
    if (index > 0) {
      Seen back = Look();
      g_seen.undone.push_back(back.objects == g_seen.before.objects);
    }
    if (index < std::size(kChosen)) {
      ChooseMenuCommand(kChosen[index].command);
    } else {
      // The answer is queued before the exit, so that a message box raised on the way out gets No.
      MessageBoxScriptAnswers({IDNO});
      ExitThroughTheFileMenu();
    }
    return;
  }
  Seen after = Look();
  g_seen.left.push_back(ObjectCount(after));
  g_seen.redrawn.push_back(after.pixels != g_seen.before.pixels);
  ChooseMenuCommand(CMD_UNDO);
}

TEST_F(Session, PathEffectsFromTheMenus) {
  WriteSettingsFile("");
  g_seen = Observed{};
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0:
                  g_seen.greyedWithNothing = MenuCommandGreyed(CMD_MELD) && MenuCommandGreyed(CMD_SIMPLIFY);
                  ClickAt(ToolButtonPoint(kToolRectangle));
                  break;
                case 1: DragInView(60, 60, 200, 160); break;
                case 2: ClickAt(ToolButtonPoint(kToolOval)); break;
                case 3: DragInView(140, 100, 300, 220); break;
                case 4:
                  // Only the oval is selected: one path is too few to meld.
                  g_seen.enabledWithOne = !MenuCommandGreyed(CMD_MELD) && !MenuCommandGreyed(CMD_PUNCH);
                  // Cleared so that the journal read in the next step holds the refusal alone.
                  MessageBoxJournalClear();
                  MessageBoxScriptAnswers({IDOK});
                  ChooseMenuCommand(CMD_MELD);
                  break;
                case 5:
                  g_seen.refusal = MessageBoxJournal();
                  ChooseMenuCommand(CMD_SELECT_ALL);
                  break;
                case kFirstCommandStep:
                  // Taken after Select All and before the first command: the picture that every
                  // undo must bring back.
                  g_seen.before = Look();
                  ChooseAndCheck(step);
                  break;
                default: ChooseAndCheck(step); break;
              }
            }),
            0);
  EXPECT_TRUE(g_seen.greyedWithNothing);
  EXPECT_TRUE(g_seen.enabledWithOne);
  ASSERT_EQ(g_seen.refusal.size(), 1u);
  EXPECT_EQ(g_seen.refusal[0].caption, "Path Effect");
  EXPECT_EQ(g_seen.refusal[0].text, "Select two or more paths.");
  EXPECT_EQ(ObjectCount(g_seen.before), 2u);
  // The sizes are asserted first, since the loop below indexes both vectors by table row.
  ASSERT_EQ(g_seen.left.size(), std::size(kChosen));
  ASSERT_EQ(g_seen.undone.size(), std::size(kChosen));
  for (size_t i = 0; i < std::size(kChosen); ++i) {
    SCOPED_TRACE(kChosen[i].command);
    EXPECT_EQ(g_seen.left[i], kChosen[i].objects);
    EXPECT_TRUE(g_seen.undone[i]);
  }
  // Meld takes the outlines inside the union away.
  EXPECT_TRUE(g_seen.redrawn[1]);
}

}  // namespace
