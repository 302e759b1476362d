// The Measurements dialog run modally on the headless screen: typed values
// committed by OK into the settings and the constraint directions, values
// out of range replaced, a refused field keeping the dialog open, the spin
// controls, a unit switch shown but not committed, and Cancel.
#include "app/dialogs/measuredlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/dlghelp.h"
#include "tests/support/dialog_script.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "base/units.h"
#include "model/geometry.h"

namespace {

using Step = DialogStep;
constexpr auto Type = TypeInto;
// A click on the spin control's upper or lower half.
Step Spin(int id, bool up) {
  // The step is built before the dialog exists, so the control is looked up only when the step
  // runs. The click lands a quarter of the height in from the edge: for a control 20 high, 5 below
  // the top or 5 above the last row.
  return [id, up](HWND dlg) {
    RECT r;
    GetWindowRect(GetDlgItem(dlg, id), &r);
    int h = r.bottom - r.top;
    UserTestMouseMove((r.left + r.right) / 2, up ? r.top + h / 4 : r.bottom - 1 - h / 4);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    UserTestMouseButton(VK_LBUTTON, FALSE);
  };
}
std::string ItemText(HWND dlg, int id) {
  char text[32] = "";
  GetDlgItemText(dlg, id, text, sizeof text);
  return text;
}
// The text is stored while the dialog is still open, so the string behind out must live until Run
// returns.
Step Read(int id, std::string* out) {
  return [id, out](HWND dlg) { *out = ItemText(dlg, id); };
}

class MeasurementsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSettingsGlobals(false);
    // The constraint directions are held apart from the setting, so they are set again from the
    // angle just reset.
    SetConstrainAngle(ConstrainAngle);
    UserTestReset();
    // The dialog's spin controls come from this library, which must be loaded before the dialog is
    // created. On 16-bit Windows a LoadLibrary result below 32 is an error code, not a handle.
    spinLibrary_ = LoadLibrary("MUSCROLL.DLL");
    ASSERT_GE(spinLibrary_.value, 32);
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    FreeLibrary(spinLibrary_);
    InitSettingsGlobals(false);
    SetConstrainAngle(ConstrainAngle);
  }
  // Returns the dialog's own result: 1 after OK, 0 after Cancel. The steps must end with a press
  // that closes the dialog.
  int Run(std::vector<Step> steps) {
    return RunScripted(std::move(steps), [] { return RunMeasurementsDialog(HWND()); });
  }
  HINSTANCE spinLibrary_;
};

TEST_F(MeasurementsDialogTest, OpensWithTheSettingsInTheCurrentUnit) {
  std::string angle, move, gridH, unit;
  bool inches = false;
  EXPECT_EQ(Run({Read(IDC_MEAS_ANGLE, &angle), Read(IDC_MEAS_MOVE, &move), Read(IDC_MEAS_GRID_H, &gridH),
                 Read(IDC_MEAS_MOVE_UNIT, &unit),
                 [&](HWND dlg) { inches = IsDlgButtonChecked(dlg, IDC_MEAS_INCHES); }, Press(IDCANCEL)}),
            0);
  EXPECT_EQ(angle, "30.00");
  // Lengths are stored at 1152 to the inch, so a stored 72 shows as 0.0625 and 144 as 0.125.
  EXPECT_EQ(move, "0.0625");
  EXPECT_EQ(gridH, "0.125");
  EXPECT_EQ(unit, "in.");
  EXPECT_TRUE(inches);
}

TEST_F(MeasurementsDialogTest, OkCommitsTheTypedValues) {
  struct Case {
    const char* angle;
    const char* move;
    const char* grid;
    double storedAngle;
    Coord storedMove;
    double storedGrid;
    int16_t table[kConstraintTableSize];
  };
  // Directions run from 0 to 32000 for a full turn, measured along the sides of a square and not
  // by arc. 60 degrees is 8000 - 4000 * tan 30 = 5691, and its mirror at 30 degrees is 2309. At 45
  // the two coincide, so 4000 appears twice; at 0 only the four axes remain. Values out of range
  // are replaced: an angle of 400 by 0, a move of 2 inches by 1 unit, a grid of 5 inches by 1152
  // and one of 0.005 by 0.
  const Case cases[] = {
      {"60", "0.125", "0.25", 60.0, 144, 288.0,
       {0, 2309, 5691, 8000, 10309, 13691, 16000, 18309, 21691, 24000, 26309, 29691, 32000}},
      {"0", "2", "0.005", 0.0, 1, 0.0, {0, 8000, 16000, 24000, 32000}},
      {"400", "0", "5", 0.0, 0, 1152.0, {0, 8000, 16000, 24000, 32000}},
      {"45", "1", "1", 45.0, 1152, 1152.0,
       {0, 4000, 4000, 8000, 12000, 12000, 16000, 20000, 20000, 24000, 28000, 28000, 32000}},
  };
  for (const Case& c : cases) {
    InitSettingsGlobals(false);
    EXPECT_EQ(Run({Type(IDC_MEAS_ANGLE, c.angle), Type(IDC_MEAS_MOVE, c.move), Type(IDC_MEAS_GRID_H, c.grid),
                   Press(IDOK)}),
              1)
        << c.angle;
    EXPECT_DOUBLE_EQ(ConstrainAngle, c.storedAngle) << c.angle;
    EXPECT_EQ(NudgeDistance, c.storedMove) << c.move;
    EXPECT_NEAR(GridSpacing[0], c.storedGrid, 1e-9) << c.grid;
    EXPECT_DOUBLE_EQ(GridSpacing[1], 144.0);  // not edited
    int16_t table[kConstraintTableSize];
    GetConstraintTable(table);
    // 32000 ends the table and is itself compared; the loop stops after it, because the words
    // behind it are not part of the expectation. A table for angle 0 has 5 words, the others here
    // 13.
    for (int i = 0; i < kConstraintTableSize && (i == 0 || c.table[i - 1] != 32000); ++i)
      EXPECT_EQ(table[i], c.table[i]) << c.angle << " word " << i;
  }
}

TEST_F(MeasurementsDialogTest, RefusedFieldKeepsTheDialogOpen) {
  bool refusedHasFocus = false;
  // The first OK is refused because of "1.5x", and the later steps can run only because the dialog
  // stayed open. The angle typed before the refusal is kept and committed by the second OK.
  EXPECT_EQ(Run({Type(IDC_MEAS_GRID_V, "1.5x"), Type(IDC_MEAS_ANGLE, "15"), Press(IDOK),
                 [&](HWND d) { refusedHasFocus = GetFocus() == GetDlgItem(d, IDC_MEAS_GRID_V); }, Type(IDC_MEAS_GRID_V, "0.5"), Press(IDOK)}),
                1);
  EXPECT_TRUE(refusedHasFocus);
  EXPECT_DOUBLE_EQ(ConstrainAngle, 15.0);
  EXPECT_DOUBLE_EQ(GridSpacing[1], 576.0);
}

TEST_F(MeasurementsDialogTest, SpinControlsStepThroughTheirTables) {
  struct Case {
    int edit, spin;
    const char* start;
    bool up;
    const char* shown;
  };
  // A click moves to the next table value beyond the typed one, so 0.2 goes up to 0.25 or down to
  // 0.125. With no value left that way the text stays as typed: "50" keeps its form, while a value
  // set by the spin control shows two decimals, as in "45.00".
  const Case cases[] = {
      {IDC_MEAS_GRID_H, IDC_MEAS_GRID_H_SPIN, "0.2", true, "0.25"},
      {IDC_MEAS_GRID_H, IDC_MEAS_GRID_H_SPIN, "0.2", false, "0.125"},
      {IDC_MEAS_GRID_H, IDC_MEAS_GRID_H_SPIN, "1", true, "1"},
      {IDC_MEAS_GRID_V, IDC_MEAS_GRID_V_SPIN, "0", false, "0"},
      {IDC_MEAS_MOVE, IDC_MEAS_MOVE_SPIN, "0.07", true, "0.125"},
      {IDC_MEAS_ANGLE, IDC_MEAS_ANGLE_SPIN, "3", false, "0.00"},
      {IDC_MEAS_ANGLE, IDC_MEAS_ANGLE_SPIN, "43", true, "45.00"},
      {IDC_MEAS_ANGLE, IDC_MEAS_ANGLE_SPIN, "50", true, "50"},
      {IDC_MEAS_ANGLE, IDC_MEAS_ANGLE_SPIN, "20", false, "15.00"},
      {IDC_MEAS_ANGLE, IDC_MEAS_ANGLE_SPIN, "-3", false, "-3"},
  };
  for (const Case& c : cases) {
    std::string shown;
    Run({Type(c.edit, c.start), Spin(c.spin, c.up), Read(c.edit, &shown), Press(IDCANCEL)});
    EXPECT_EQ(shown, c.shown) << c.start << (c.up ? " up" : " down");
  }
}

TEST_F(MeasurementsDialogTest, UnitSwitchShowsTypedValuesAndCancelRestoresTheUnit) {
  std::string grid, unit;
  EXPECT_EQ(Run({Type(IDC_MEAS_GRID_H, "0.5"), Press(IDC_MEAS_POINTS), Read(IDC_MEAS_GRID_H, &grid),
                 Read(IDC_MEAS_GRID_H_UNIT, &unit),
                 [](HWND) {
                   // The unit changes at once, while the dialog is still open, but the spacing
                   // waits for OK. Cancel therefore has to put the unit back itself.
                   EXPECT_EQ(MeasurementUnits, MU_POINTS);
                   EXPECT_DOUBLE_EQ(GridSpacing[0], 144.0);  // not committed yet
                 },
                 Press(IDCANCEL)}),
            0);
  EXPECT_EQ(grid, "36");
  EXPECT_EQ(unit, "pt");
  EXPECT_EQ(MeasurementUnits, MU_INCHES);
  EXPECT_DOUBLE_EQ(GridSpacing[0], 144.0);

  // With OK the new unit stays and the typed value is committed.
  EXPECT_EQ(Run({Type(IDC_MEAS_GRID_H, "0.5"), Press(IDC_MEAS_CENTIMETRES), Press(IDOK)}), 1);
  EXPECT_EQ(MeasurementUnits, MU_CENTIMETRES);
  EXPECT_NEAR(GridSpacing[0], 576.0, 1e-3);
  // The move field was only shown in centimetres, never typed into, so its stored value must come
  // through the unit change unaltered.
  EXPECT_EQ(NudgeDistance, 72);
}

TEST_F(MeasurementsDialogTest, CommaLocaleAndHelp) {
  WriteProfileString("intl", "sDecimal", ",");
  // Changing the profile is not enough: the separator is held in the program and has to be read
  // again, both here and when the point is restored below.
  ReadDecimalSeparator();
  HelpRequestCount = 0;
  std::string angle;
  // There is no help file here: the request is answered by WinHelp's box.
  MessageBoxScriptAnswers({IDOK});
  EXPECT_EQ(Run({Read(IDC_MEAS_ANGLE, &angle), Press(IDC_DIALOG_HELP), Type(IDC_MEAS_GRID_H, "0,25"),
                 Press(IDOK)}),
            1);
  WriteProfileString("intl", "sDecimal", ".");
  ReadDecimalSeparator();
  EXPECT_EQ(angle, "30,00");
  EXPECT_DOUBLE_EQ(GridSpacing[0], 288.0);
  EXPECT_EQ(HelpRequestCount, 1u);
  EXPECT_EQ(LastHelpRequest.context, 182);
}

}  // namespace
