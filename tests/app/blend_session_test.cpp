// Blend as a user meets it: two paths drawn with the Pen tool, both
// selected, the Effects menu's Blend command with its dialog, and Undo.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>
#include <vector>

#include "base/commandids.h"
#include "base/res/dialogs.h"
#include "base/toolevent.h"
#include "session_fixture.h"

namespace {

using namespace session;

Seen g_selected, g_blended, g_undone;
std::string g_dialogTitle;

// The pixels of the view that are not white.
size_t Inked(const Seen& seen) {
  size_t n = 0;
  for (COLORREF c : seen.pixels)
    if (c != RGB(255, 255, 255)) ++n;
  return n;
}

TEST_F(Session, BlendBuildsAGroupOfStepsBetweenTwoPaths) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolPen)); break;
                case 1: DrawClosedPenPath(0); break;
                case 2: ClickAt(ToolButtonPoint(kToolPen)); break;
                case 3: DrawClosedPenPath(250); break;
                case 4: ChooseMenuCommand(CMD_SELECT_ALL); break;
                case 5:
                  g_selected = Look();
                  ChooseMenuCommand(CMD_BLEND);
                  break;
                case 6: {
                  // Four steps, typed over the number field's text.
                  HWND dialog = GetActiveWindow();
                  g_dialogTitle = ActiveWindowTitle();
                  SetFocus(GetDlgItem(dialog, IDC_BLEND_STEPS));
                  SendDlgItemMessage(dialog, IDC_BLEND_STEPS, EM_SETSEL, 0, MAKELPARAM(0, -1));
                  TypeKeys("4");
                  PressKey(VK_RETURN);
                  break;
                }
                case 7:
                  g_blended = Look();
                  ChooseMenuCommand(CMD_UNDO);
                  break;
                case 8:
                  g_undone = Look();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_dialogTitle, "Blend Two Paths");
  ASSERT_EQ(g_selected.objects.size(), 1u);
  ASSERT_EQ(g_selected.objects.begin()->second.size(), 2u);

  // The two paths with four steps between them, the steps one group.
  ASSERT_EQ(g_blended.objects.size(), 1u);
  const std::vector<std::vector<uint16_t>>& layer = g_blended.objects.begin()->second;
  ASSERT_EQ(layer.size(), 6u);
  const int16_t group = AtomShort(layer[1].data(), kInstGroupId);
  EXPECT_NE(group, 0);
  for (size_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(AtomTypeByte(layer[i].data()), AT_INST);
    EXPECT_EQ(AtomShort(layer[i].data(), kInstGroupId), group) << i;
  }
  EXPECT_EQ(AtomShort(layer[0].data(), kInstGroupId), 0);
  EXPECT_EQ(AtomShort(layer[5].data(), kInstGroupId), 0);
  // The steps show between the two paths.
  EXPECT_GT(Inked(g_blended), Inked(g_selected) + 100);

  // One Undo takes the whole blend away.
  EXPECT_EQ(g_undone.objects, g_selected.objects);
  EXPECT_EQ(Inked(g_undone), Inked(g_selected));
}

}  // namespace
