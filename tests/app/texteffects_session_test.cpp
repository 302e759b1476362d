// The text effects as a user meets them: a text typed with the Text tool
// and a line drawn under it, both selected, then the Text menu's Fit above
// path chosen and taken back by Undo.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <vector>

#include "base/commandids.h"
#include "base/toolevent.h"
#include "session_fixture.h"
#include "model/bounds.h"

namespace {

using namespace session;

struct Observed {
  bool enabled = false;
  Seen selected, fitted, undone;
  std::vector<MessageBoxRecord> boxes;
};
Observed g_seen;

TEST_F(Session, FitAbovePathFromTheTextMenu) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  g_seen = Observed{};
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolText)); break;
                case 1:
                  ClickInView(180, 160);
                  TypeKeys("hi");
                  break;
                case 2: ClickAt(ToolButtonPoint(kToolLine)); break;
                case 3:
                  ClickInView(80, 260);
                  ClickInView(420, 260);
                  ClickInView(420, 260);
                  UserTestMouseMove(0, 0);
                  break;
                case 4: ClickAt(ToolButtonPoint(kToolSelection)); break;
                case 5: ChooseMenuCommand(CMD_SELECT_ALL); break;
                case 6:
                  g_seen.selected = Look();
                  g_seen.enabled = !MenuCommandGreyed(CMD_FIT_ABOVE_PATH);
                  MessageBoxJournalClear();
                  ChooseMenuCommand(CMD_FIT_ABOVE_PATH);
                  break;
                case 7:
                  g_seen.fitted = Look();
                  g_seen.boxes = MessageBoxJournal();
                  ChooseMenuCommand(CMD_UNDO);
                  break;
                case 8:
                  g_seen.undone = Look();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(g_seen.enabled);
  ASSERT_EQ(ObjectsOfType(g_seen.selected, AT_INSTTEXT), 1);
  ASSERT_EQ(ObjectsOfType(g_seen.selected, AT_INST), 1);
  for (const MessageBoxRecord& box : g_seen.boxes) ADD_FAILURE() << box.caption << ": " << box.text;
  // The text is gone; each of its two characters is a path of its own
  // beside the line, which stays.
  EXPECT_EQ(ObjectsOfType(g_seen.fitted, AT_INSTTEXT), 0);
  EXPECT_EQ(ObjectsOfType(g_seen.fitted, AT_INST), 3);
  EXPECT_NE(g_seen.fitted.pixels, g_seen.selected.pixels);
  // They stand on the line, in reading order.
  ASSERT_EQ(g_seen.fitted.objects.size(), 1u);
  const std::vector<std::vector<uint16_t>>& layer = g_seen.fitted.objects.begin()->second;
  ASSERT_EQ(layer.size(), 3u);
  Box line, h, i;
  ObjectBounds(layer[0].data(), &line);
  ObjectBounds(layer[1].data(), &h);
  ObjectBounds(layer[2].data(), &i);
  EXPECT_NEAR(h.ymin, line.ymin, 1);
  EXPECT_NEAR(i.ymin, line.ymin, 1);
  EXPECT_LT(h.xmax, i.xmin);
  EXPECT_GT(h.xmin, line.xmin);
  EXPECT_LT(i.xmax, line.xmax);
  EXPECT_EQ(g_seen.undone.objects, g_seen.selected.objects);
}

}  // namespace
