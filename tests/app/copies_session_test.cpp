// Copies as a user meets them: a path drawn with the Pen tool, selected,
// copied round a circle and along a line from the Arrange menu's dialogs,
// each undone in one step, and the copy settings kept with the drawing.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/commandids.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "session_fixture.h"

namespace {

using namespace session;

// The step functions capture nothing, so what they see is kept at file scope and checked after Run
// returns. Both tests overwrite g_selected.
Seen g_selected, g_circled, g_undone, g_lined, g_opened;
std::string g_circularTitle, g_linearTitle, g_saveTitle, g_openTitle;
// Copies of the four settings words. For linear copies these are count, mode, x step and y step;
// for circular ones count, centre mode, centre x and centre y.
int16_t g_circularAfterOk[4], g_linearAfterOk[4], g_circularOpened[4], g_linearOpened[4];

// Types the text over the whole of a field of the active dialog.
void TypeOver(int id, const char* text) {
  // Works on whichever window is active, so the dialog must already be up when a step calls this.
  // The selection from 0 to -1 covers the whole text, so the first key typed replaces the old
  // value instead of adding to it.
  HWND dialog = GetActiveWindow();
  SetFocus(GetDlgItem(dialog, id));
  SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(0, -1));
  TypeKeys(text);
}

// Collects one point for each point atom of the object's first subpath. The walk starts behind the
// two headers and moves on by each atom's own length until it reaches the end given by the
// subpath's length; atoms of types outside the start-to-curve range are passed over.
std::vector<CoordPoint> PathPoints(const std::vector<uint16_t>& object) {
  std::vector<CoordPoint> out;
  const uint16_t* sub = object.data() + kInstHeaderWords;
  for (const uint16_t* a = sub + kSubpathHeaderWords; a < sub + AtomLength(sub); a += AtomLength(a)) {
    // An atom of length zero would never advance the walk and so loop for ever.
    if (AtomLength(a) == 0) break;
    const uint8_t type = AtomTypeByte(a);
    if (type >= AT_START_POINT && type <= AT_CURVE_TO) out.push_back({AtomShort(a, kPointX), AtomShort(a, kPointY)});
  }
  return out;
}

// Takes the first layer without checking that there is one, so seen.objects must not be empty. The
// result refers into seen and lasts only as long as it does.
const std::vector<std::vector<uint16_t>>& OnlyLayer(const Seen& seen) { return seen.objects.begin()->second; }

TEST_F(Session, CircularAndLinearCopiesFromTheArrangeMenu) {
  ScratchDirectory scratch;
  const std::string documents = scratch.path;
  WriteSessionSettings(documents);
  // Each step looks at what the step before it set going, then starts the next action. A snapshot
  // therefore has to come before the command in the same step, and the outcome of a Return key is
  // read one step later.
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolPen)); break;
                case 1: DrawClosedPenPath(0); break;
                case 2: ChooseMenuCommand(CMD_SELECT_ALL); break;
                case 3:
                  g_selected = Look();
                  ChooseMenuCommand(CMD_CIRCULAR_COPY);
                  break;
                case 4:
                  // Four copies about the last point clicked.
                  g_circularTitle = ActiveWindowTitle();
                  TypeOver(IDC_COPY_COUNT, "4");
                  PressKey(VK_RETURN);
                  break;
                case 5:
                  g_circled = Look();
                  // Taken now, as the globals are overwritten before the second run and these
                  // values are what the reopened drawing is compared with.
                  std::memcpy(g_circularAfterOk, CircularCopySettings, sizeof g_circularAfterOk);
                  ChooseMenuCommand(CMD_UNDO);
                  break;
                case 6:
                  g_undone = Look();
                  // Starts from the single path that the undo brought back, so the linear count is
                  // not multiplied by the four circular copies.
                  ChooseMenuCommand(CMD_LINEAR_COPY);
                  break;
                case 7:
                  // Three copies, an inch apart to the right; one field a step,
                  // so that the keys reach the field they are typed for.
                  g_linearTitle = ActiveWindowTitle();
                  TypeOver(IDC_COPY_COUNT, "3");
                  break;
                case 8: TypeOver(IDC_COPY_X, "1"); break;
                case 9:
                  TypeOver(IDC_COPY_Y, "0");
                  PressKey(VK_RETURN);
                  break;
                case 10:
                  g_lined = Look();
                  std::memcpy(g_linearAfterOk, LinearCopySettings, sizeof g_linearAfterOk);
                  ChooseFromTheFileMenu(kMnemonicSaveAs);
                  break;
                case 11: TypeIntoTheFileDialog("copies", &g_saveTitle); break;
                case 12: ExitThroughTheFileMenu(); break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_circularTitle, "Circular Copy");
  EXPECT_EQ(g_linearTitle, "Linear Copy");
  // Both sizes are asserted before the path is read, since OnlyLayer and the index need something
  // to be there.
  ASSERT_EQ(g_selected.objects.size(), 1u);
  ASSERT_EQ(OnlyLayer(g_selected).size(), 1u);
  const std::vector<CoordPoint> original = PathPoints(OnlyLayer(g_selected)[0]);

  EXPECT_EQ(g_saveTitle, "Save As");
  // Four copies, the third half a turn about the centre, which is the last
  // point clicked: the pen's closing click on the first point.
  EXPECT_EQ(g_circularAfterOk[0], 4);
  // Mode 0 takes the last point as the centre; the dialog stores that point in the two words
  // behind it.
  EXPECT_EQ(g_circularAfterOk[1], 0);
  // The count includes the original: one path becomes four, not five.
  ASSERT_EQ(OnlyLayer(g_circled).size(), 4u);
  EXPECT_EQ(g_circularAfterOk[2], original[0].x);
  EXPECT_EQ(g_circularAfterOk[3], original[0].y);
  // Four copies stand a quarter turn apart, so index 2 has turned 180 degrees.
  const std::vector<CoordPoint> half = PathPoints(OnlyLayer(g_circled)[2]);
  ASSERT_EQ(half.size(), original.size());
  for (size_t i = 0; i < half.size(); ++i) {
    // A half turn sends p to 2c - p: with the centre at 100, a point at 130 lands on 70. This
    // needs no sine or cosine, so the comparison can be exact.
    EXPECT_EQ(half[i].x, 2 * g_circularAfterOk[2] - original[i].x) << i;
    EXPECT_EQ(half[i].y, 2 * g_circularAfterOk[3] - original[i].y) << i;
  }
  EXPECT_FALSE(g_circled.pixels == g_selected.pixels);
  // Undo takes all four back to the one path.
  EXPECT_EQ(g_undone.objects, g_selected.objects);
  EXPECT_TRUE(g_undone.pixels == g_selected.pixels);

  // Three copies 1152 units apart.
  EXPECT_EQ(std::vector<int16_t>(g_linearAfterOk, g_linearAfterOk + 4), (std::vector<int16_t>{3, 1, 1152, 0}));
  ASSERT_EQ(OnlyLayer(g_lined).size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const std::vector<CoordPoint> p = PathPoints(OnlyLayer(g_lined)[k]);
    // Copy 0 stays where the original was, and copy 2 lies 2304 units to its right.
    EXPECT_EQ(p[1].x, original[1].x + 1152 * k) << k;
    EXPECT_EQ(p[1].y, original[1].y) << k;
  }

  // Started again with other settings, the drawing brings its own back.
  const int16_t other[4] = {9, 1, 7, 7};
  std::memcpy(CircularCopySettings, other, sizeof other);
  std::memcpy(LinearCopySettings, other, sizeof other);
  WriteSessionSettings(documents);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ChooseFromTheFileMenu(kMnemonicOpen); break;
                case 1: TypeIntoTheFileDialog("copies.KWZ", &g_openTitle); break;
                case 2:
                  g_opened = Look();
                  // Read while the drawing is still open, before the exit is asked for.
                  std::memcpy(g_circularOpened, CircularCopySettings, sizeof g_circularOpened);
                  std::memcpy(g_linearOpened, LinearCopySettings, sizeof g_linearOpened);
                  ExitThroughTheFileMenu();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_opened.objects, g_lined.objects);
  EXPECT_EQ(std::vector<int16_t>(g_circularOpened, g_circularOpened + 4),
            std::vector<int16_t>(g_circularAfterOk, g_circularAfterOk + 4));
  EXPECT_EQ(std::vector<int16_t>(g_linearOpened, g_linearOpened + 4),
            std::vector<int16_t>(g_linearAfterOk, g_linearAfterOk + 4));
}

Seen g_grid;
std::string g_rectangularTitle;

// Only rows and columns are typed. The spacings stay as the dialog offers them, and the 1152 units
// expected below depend on that.
TEST_F(Session, RectangularCopiesFromTheArrangeMenu) {
  ScratchDirectory scratch;
  WriteSessionSettings(scratch.path);
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: ClickAt(ToolButtonPoint(kToolPen)); break;
                case 1: DrawClosedPenPath(0); break;
                case 2: ChooseMenuCommand(CMD_SELECT_ALL); break;
                case 3:
                  g_selected = Look();
                  ChooseMenuCommand(CMD_RECTANGULAR_COPY);
                  break;
                case 4:
                  g_rectangularTitle = ActiveWindowTitle();
                  // One field a step, as in the linear dialog, so that the digits for the rows are
                  // handled before the focus moves to the columns.
                  TypeOver(IDC_COPY_ROWS, "2");
                  break;
                case 5:
                  TypeOver(IDC_COPY_COLUMNS, "3");
                  PressKey(VK_RETURN);
                  break;
                case 6:
                  g_grid = Look();
                  // The drawing was changed but is not needed again, so nothing is written to the
                  // scratch directory.
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_rectangularTitle, "Rectangular Copy");
  ASSERT_EQ(g_selected.objects.size(), 1u);
  const std::vector<CoordPoint> original = PathPoints(OnlyLayer(g_selected)[0]);
  // Two rows of three, 1152 units apart each way, row by row.
  ASSERT_EQ(OnlyLayer(g_grid).size(), 6u);
  for (int k = 0; k < 6; ++k) {
    const std::vector<CoordPoint> p = PathPoints(OnlyLayer(g_grid)[k]);
    // The remainder gives the column and the quotient the row: k = 4 is column 1 of row 1, so it
    // lies 1152 units away in both x and y.
    EXPECT_EQ(p[0].x, original[0].x + 1152 * (k % 3)) << k;
    EXPECT_EQ(p[0].y, original[0].y + 1152 * (k / 3)) << k;
  }
}

}  // namespace
