// The Extrude dialog over the frame: its controls, what its fields read
// into the settings and show of them, its two forms and projections, and
// the messages of its tool and of the frame.
#include <gtest/gtest.h>

#include <win16/win16.h>

#include <cmath>
#include <string>

#include "app/dialogs/extrudedlg.h"
#include "base/commandids.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "base/units.h"
#include "effects/extrude.h"
#include "frame_fixture.h"
#include "tools/tools.h"

namespace {

// Positions and depths are in units of 1152 to the inch: vanishX -5184 shows as -4.5 and vanishY
// -2272 as -1.972 while the ruler's zero point is (0, 0). SetUp and TearDown of the fixture both
// assign this set, so no dialog test sees the settings another one left.
const ExtrudeDrawingSettings kStartUp{-5184, -2272, 1152.0, 45.0, 1152.0, 0, 0, 0, 45.0, -5584, -2600, 0};

class ExtrudeDialogTest : public FrameTest {
 protected:
  // The settings, the decimal character and the ruler's zero point are set before the command is
  // sent, because the opening test compares field texts that depend on them. The command must
  // leave ExtrudeDialogWindow set, or the test stops here.
  void SetUp() override {
    FrameTest::SetUp();
    savedOrigin_ = RulerOrigin;
    ExtrudeSettings = kStartUp;
    DecimalSeparator = '.';
    SetRulerOrigin(CoordPoint{0, 0});
    ASSERT_EQ(Command(CMD_EXTRUDE), 0);
    dialog_ = ExtrudeDialogWindow;
    ASSERT_TRUE(dialog_);
  }
  // A test may have closed the dialog itself, so it is cancelled only while it is still open.
  // Closing brings back an earlier tool, so the selection tool is chosen after it, not before.
  void TearDown() override {
    if (ExtrudeDialogWindow) SendMessage(ExtrudeDialogWindow, WM_COMMAND, IDCANCEL, 0);
    SetCurrentTool(kToolSelection);
    SetRulerOrigin(savedOrigin_);
    DecimalSeparator = '.';
    ExtrudeSettings = kStartUp;
    FrameTest::TearDown();
  }

  // A control that does not exist leaves the zeroed buffer empty and so reads like one with an
  // empty text; the opening test therefore asserts GetDlgItem before it compares.
  std::string Text(int id) const {
    char text[64] = {};
    GetDlgItemText(dialog_, id, text, sizeof text);
    return text;
  }
  bool Shown(int id) const { return IsWindowVisible(GetDlgItem(dialog_, id)) != 0; }
  void Type(int id, const char* text) const { SetDlgItemText(dialog_, id, text); }
  // A zero lParam carries the notification code BN_CLICKED, so the dialog takes this as a click.
  // No button is really pressed, so a check mark that moves afterwards was moved by the dialog's
  // own code.
  void Choose(int id) const { SendMessage(dialog_, WM_COMMAND, WPARAM(id), 0); }
  int Height() const {
    RECT r{};
    GetWindowRect(dialog_, &r);
    return r.bottom - r.top;
  }

  // Kept apart from ExtrudeDialogWindow, which is null once the dialog has closed: the old handle
  // is still needed then to ask IsWindow about it.
  HWND dialog_{};
  CoordPoint savedOrigin_{};
};

TEST_F(ExtrudeDialogTest, OpensOnceWithTheControlsOfItsTemplateInTheShortForm) {
  // The form is kept while the program runs: start from the short one.
  if (Text(IDC_EXTRUDE_MORE) != "Mor&e >>") {
    Choose(IDC_EXTRUDE_MORE);
    Drain();
  }
  EXPECT_EQ(Command(CMD_EXTRUDE), 0);
  EXPECT_EQ(ExtrudeDialogWindow, dialog_) << "one dialog";
  EXPECT_EQ(CurrentToolId, kToolExtrude);
  struct Control {
    int id;
    const char* text;
  };
  // Label 507, the unit of the depth, exists with an empty text in perspective; the parallel
  // projection fills it with "in.".
  for (const Control& c : {Control{401, "&Parallel"}, Control{402, "Pe&rspective"}, Control{501, "Vanishing point:"},
                           Control{502, "Hori&zontal:"}, Control{503, "in."}, Control{504, "&Vertical:"},
                           Control{505, "in."}, Control{506, "&Depth:"}, Control{507, ""}, Control{300, "Appl&y"},
                           Control{2, "Close"}, Control{303, "&Help"}, Control{304, "Mor&e >>"},
                           Control{451, "&Shaded"}, Control{452, "Re&move hidden sides"},
                           Control{508, "&Light source angle:"}, Control{509, "deg."}}) {
    ASSERT_TRUE(GetDlgItem(dialog_, c.id)) << c.id;
    EXPECT_EQ(Text(c.id), c.text) << c.id;
  }
  for (int field : {801, 802, 803, 804}) EXPECT_TRUE(GetDlgItem(dialog_, field)) << field;
  EXPECT_TRUE(IsDlgButtonChecked(dialog_, 402)) << "perspective at start-up";
  // With the ruler's zero at the origin these are -5184 / 1152 = -4.5, -2272 / 1152 = -1.9722 cut
  // to three decimals, and 1152 / 1152 = 1.
  EXPECT_EQ(Text(801), "-4.5");
  EXPECT_EQ(Text(802), "-1.972");
  EXPECT_EQ(Text(803), "1");
  for (int id : {451, 452, 508, 509, 804}) EXPECT_FALSE(Shown(id)) << id;

  // The short height is measured first and compared with later ones, so the check holds whatever
  // font or screen sets the size in pixels.
  const int shortHeight = Height();
  Choose(IDC_EXTRUDE_MORE);
  Drain();
  for (int id : {451, 452, 508, 509, 804}) EXPECT_TRUE(Shown(id)) << id;
  EXPECT_EQ(Text(304), "L&ess <<");
  EXPECT_EQ(Text(804), "45.00");
  EXPECT_GT(Height(), shortHeight);
  Choose(IDC_EXTRUDE_MORE);
  Drain();
  EXPECT_EQ(Height(), shortHeight);
}

// What the typed fields give; the ruler's zero point is (1000, -500).
TEST_F(ExtrudeDialogTest, TypedFieldsReadIntoTheSettings) {
  struct Case {
    const char* name;
    char decimal;
    int projection;  // the radio button
    const char *horizontal, *vertical, *depth;
    ExtrudeDrawingSettings expected;  // the fields read; the rest as at start-up
  };
  // Builds an expected set from the start-up values with a few fields changed. The fields left
  // alone matter too: a perspective case must not touch the angle, nor a parallel one the
  // vanishing point.
  auto with = [](auto change) {
    ExtrudeDrawingSettings s = kStartUp;
    change(s);
    return s;
  };
  // Positions count in inches from the ruler's zero point: "1,5" is 1.5 * 1152 + 1000 = 2728 and
  // "-0,25" is -288 - 500 = -788. They are held to 32767 either way, after the zero point is
  // added. Reading stops where the text no longer continues a number, so "1e400" is 1 inch, 1152
  // units. A depth of 0.0004 inch is 0.4608 units, kept in perspective and rounded to 0 in
  // parallel.
  const Case cases[] = {
      {"a comma keeps its fraction", ',', 402, "1,5", "-0,25", "0,5",
       with([](ExtrudeDrawingSettings& s) { s.vanishX = 1728 + 1000, s.vanishY = -288 - 500, s.perspectiveDepth = 576; })},
      {"a point is taken with a comma locale", ',', 402, " 1.5in", "+2", "0.0004",
       with([](ExtrudeDrawingSettings& s) {
         s.vanishX = 1728 + 1000, s.vanishY = 2304 - 500, s.perspectiveDepth = 0.0004 * 1152;
       })},
      {"a perspective depth keeps its fraction", '.', 402, "0", "0", "0.0001",
       with([](ExtrudeDrawingSettings& s) { s.vanishX = 1000, s.vanishY = -500, s.perspectiveDepth = 0.1152; })},
      {"a parallel depth rounds to whole units", '.', 401, "30.25", "ignored", "0.0004",
       with([](ExtrudeDrawingSettings& s) { s.projection = 1, s.angle = 30.25, s.parallelDepth = 0; })},
      {"no number reads as 0", '.', 402, "abc", "", "-",
       with([](ExtrudeDrawingSettings& s) { s.vanishX = 1000, s.vanishY = -500, s.perspectiveDepth = 0; })},
      {"large values are held", '.', 402, "999999999", "-999999999", "1e400",
       with([](ExtrudeDrawingSettings& s) { s.vanishX = 32767, s.vanishY = -32767, s.perspectiveDepth = 1152; })},
      {"large parallel values too", '.', 401, "-99999999999", "", "99999999",
       with([](ExtrudeDrawingSettings& s) { s.projection = 1, s.angle = -1.0e7, s.parallelDepth = 32767; })},
  };
  SetRulerOrigin(CoordPoint{1000, -500});
  for (const Case& c : cases) {
    DecimalSeparator = c.decimal;
    // This moves the check marks without sending WM_COMMAND, so the projection read below has to
    // come from the buttons themselves.
    CheckRadioButton(dialog_, 401, 402, c.projection);
    Type(801, c.horizontal);
    Type(802, c.vertical);
    Type(803, c.depth);
    ExtrudeDrawingSettings read = kStartUp;
    ReadExtrudeFields(dialog_, true, read);
    EXPECT_EQ(read.projection, c.expected.projection) << c.name;
    EXPECT_EQ(read.vanishX, c.expected.vanishX) << c.name;
    EXPECT_EQ(read.vanishY, c.expected.vanishY) << c.name;
    EXPECT_NEAR(read.perspectiveDepth, c.expected.perspectiveDepth, 1e-9) << c.name;
    EXPECT_DOUBLE_EQ(read.angle, c.expected.angle) << c.name;
    EXPECT_DOUBLE_EQ(read.parallelDepth, c.expected.parallelDepth) << c.name;
  }
}

// What the dialog shows of the live copy reads back as it was, with either
// decimal character.
TEST_F(ExtrudeDialogTest, ShownValuesReadBackUnchanged) {
  // The zero point is twelve inches off on both axes: vanishX -4321 lies 9503 units from it, about
  // 8.25 inches. Showing must take the offset away and reading must add it again.
  SetRulerOrigin(CoordPoint{-13824, -13824});
  for (char decimal : {'.', ','}) {
    DecimalSeparator = decimal;
    for (uint8_t projection : {uint8_t(0), uint8_t(1)}) {
      LiveExtrude.values = kStartUp;
      LiveExtrude.values.projection = projection;
      LiveExtrude.values.vanishX = -4321;
      LiveExtrude.values.vanishY = 1234;
      LiveExtrude.values.perspectiveDepth = 987.25;
      LiveExtrude.values.angle = 123.45;
      LiveExtrude.values.parallelDepth = 700;
      Choose(projection ? IDC_EXTRUDE_PARALLEL : IDC_EXTRUDE_PERSPECTIVE);
      SendMessage(dialog_, kExtrudeRefresh, 0, 0);
      // Starting from the live values lets the fields of the projection not chosen pass through
      // untouched, while those of the chosen one go through their text.
      ExtrudeDrawingSettings read = LiveExtrude.values;
      ReadExtrudeFields(dialog_, true, read);
      EXPECT_EQ(read.vanishX, -4321) << decimal;
      EXPECT_EQ(read.vanishY, 1234) << decimal;
      EXPECT_NEAR(read.perspectiveDepth, 987.25, 0.01) << decimal;
      EXPECT_NEAR(read.angle, 123.45, 1e-9) << decimal;
      EXPECT_DOUBLE_EQ(read.parallelDepth, 700) << decimal;
    }
    // The parallel projection came last in the inner loop, so field 801 holds the angle here.
    EXPECT_EQ(Text(801), decimal == ',' ? "123,45" : "123.45");
  }
}

TEST_F(ExtrudeDialogTest, ShortFormNeitherReadsNorShowsTheShading) {
  // The shading controls are hidden in the short form but still take text and check marks, so the
  // first read below has something to ignore.
  Type(804, "90");
  CheckDlgButton(dialog_, 451, 1);
  CheckDlgButton(dialog_, 452, 1);
  ExtrudeDrawingSettings read = kStartUp;
  ReadExtrudeFields(dialog_, true, read);
  EXPECT_EQ(read.shaded, 0);
  EXPECT_EQ(read.removeHidden, 0);
  EXPECT_DOUBLE_EQ(read.lightAngle, 45.0);
  EXPECT_EQ(read.lightX, kStartUp.lightX);

  // The light point is the centre plus the radius along the light angle: at 90 degrees from (100,
  // 200) with radius 1000 that is (100, 1200). The second argument, now false, lets the shading be
  // read.
  ExtrudeCircle = ExtrudeLightCircle{CoordPoint{100, 200}, 1000.0};
  ReadExtrudeFields(dialog_, false, read);
  EXPECT_EQ(read.shaded, 1);
  EXPECT_EQ(read.removeHidden, 1);
  EXPECT_DOUBLE_EQ(read.lightAngle, 90.0);
  EXPECT_EQ(read.lightX, 100);
  EXPECT_EQ(read.lightY, 1200) << "the light point on its circle";
}

// Field 801 serves both projections, as the horizontal position or as the angle, so its text,
// label and unit must all change with the radio button. The live copy follows at once, without
// Apply.
TEST_F(ExtrudeDialogTest, ParallelHidesTheVerticalRowAndTakesTheAngle) {
  Choose(IDC_EXTRUDE_PARALLEL);
  EXPECT_TRUE(IsDlgButtonChecked(dialog_, 401));
  EXPECT_FALSE(IsDlgButtonChecked(dialog_, 402));
  EXPECT_EQ(LiveExtrude.values.projection, 1);
  for (int id : {501, 504, 505, 802}) EXPECT_FALSE(Shown(id)) << id;
  EXPECT_EQ(Text(502), "An&gle:");
  EXPECT_EQ(Text(503), "deg");
  EXPECT_EQ(Text(801), "45.00");
  EXPECT_EQ(Text(507), "in.");
  Choose(IDC_EXTRUDE_PERSPECTIVE);
  for (int id : {501, 504, 505, 802}) EXPECT_TRUE(Shown(id)) << id;
  EXPECT_EQ(Text(502), "Hori&zontal:");
  EXPECT_EQ(Text(503), "in.");
  EXPECT_EQ(Text(507), "");
}

// A field left writes the live copy only; Close drops it and brings back
// the tool that was current before.
TEST_F(ExtrudeDialogTest, CloseWithoutApplyKeepsTheDrawingCopy) {
  Type(803, "3");
  HWND field = GetDlgItem(dialog_, 803);
  // Setting the text moves no focus, so the notice of leaving the field is sent by hand, with the
  // control's handle in the low word and the code in the high one.
  SendMessage(dialog_, WM_COMMAND, 803, MAKELPARAM(field.value, EN_KILLFOCUS));
  EXPECT_DOUBLE_EQ(LiveExtrude.values.perspectiveDepth, 3 * 1152.0);
  SendMessage(dialog_, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(ExtrudeDialogWindow);
  EXPECT_FALSE(IsWindow(dialog_));
  EXPECT_DOUBLE_EQ(ExtrudeSettings.perspectiveDepth, 1152.0);
  EXPECT_EQ(CurrentToolId, kToolSelection);
}

// Another tool rolls the dialog up with Apply offered; unrolling makes the
// on-screen tool current again; the tool's and the frame's notices offer
// Apply.
TEST_F(ExtrudeDialogTest, AnotherToolRollsItUpAndTheNoticesOfferApply) {
  HWND apply = GetDlgItem(dialog_, IDC_EXTRUDE_APPLY);
  const int full = Height();
  SetCurrentTool(kToolRectangle);
  EXPECT_LT(Height(), full);
  EXPECT_TRUE(IsWindowEnabled(apply));
  SendMessage(dialog_, kRollUpToggleMessage, 0, 0);
  EXPECT_EQ(Height(), full);
  EXPECT_EQ(CurrentToolId, kToolExtrude);
  for (UINT notice : {kExtrudeSelectionNotice, kExtrudeUndoneNotice}) {
    // Apply is disabled by hand before each notice, so finding it enabled afterwards can only come
    // from that notice.
    EnableWindow(apply, FALSE);
    SendMessage(dialog_, notice, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(apply)) << notice;
  }
  EXPECT_EQ(kExtrudeSelectionNotice, 1045u);
  EXPECT_NE(kExtrudeUndoneNotice, kExtrudeSelectionNotice);
  // The message carries a pointer to the word in lParam; starting from 7 makes the zero written
  // through it visible.
  int16_t word = 7;
  EXPECT_TRUE(SendMessage(dialog_, kClearWordMessage, 0, reinterpret_cast<LPARAM>(&word)));
  EXPECT_EQ(word, 0);
}

TEST(ExtrudeNumbers, FormattedWithTheLocalesDecimalCharacter) {
  char text[32];
  DecimalSeparator = ',';
  FormatExtrudeNumber(45.0, text, sizeof text);
  EXPECT_STREQ(text, "45,00");
  // Two decimals are written, so -0.126 is rounded and reads back as -0.13, not as the value it
  // came from.
  FormatExtrudeNumber(-0.126, text, sizeof text);
  EXPECT_STREQ(text, "-0,13");
  EXPECT_DOUBLE_EQ(ReadExtrudeNumber("-0,13"), -0.13);
  EXPECT_DOUBLE_EQ(ReadExtrudeNumber("  12,5x3"), 12.5);
  EXPECT_DOUBLE_EQ(ReadExtrudeNumber(nullptr), 0.0);
  EXPECT_DOUBLE_EQ(ReadExtrudeNumber(".5"), 0.5);
  DecimalSeparator = '.';
  // The rule is one-sided: with a comma locale a point is taken as well, but with a point locale
  // reading ends at the comma, so "1,5" gives 1.
  EXPECT_DOUBLE_EQ(ReadExtrudeNumber("1,5"), 1.0) << "a comma does not continue a number in a point locale";
}

}  // namespace
