// The Scale, Rotate, Skew and Mirror dialogs run modally on the headless
// screen and driven by scripted steps; each applied dialog is compared with
// the Modify request made directly, and undone in one step.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/frameservices.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "tests/support/dialog_script.h"
#include "transform_fixture.h"

namespace {

// The field has the focus with its whole text selected.
DialogStep ExpectFieldRefused(int id) {
  return [id](HWND dlg) {
    // The end of the selection is compared with the length of the text now in the field, so the
    // step fits whatever was typed before it.
    HWND field = GetDlgItem(dlg, id);
    EXPECT_EQ(GetFocus(), field);
    DWORD sel = DWORD(SendMessage(field, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(sel), 0);
    EXPECT_EQ(HIWORD(sel), DialogItemText(dlg, id).size());
  };
}

// Adds to the drawing fixture a clock that stands at a set time and an empty message box journal,
// so that neither real time nor an earlier test shows in a result.
class TransformDialogTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    KernelTestSetClock(100000);
    UserTestReset();
    MessageBoxJournalClear();
  }
  void TearDown() override {
    // The hook comes off before the drawing and its view are taken down, so no leftover step can
    // run against them.
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    KernelTestRealClock();
    TransformTest::TearDown();
  }
  // Runs the dialog with the script, which leaves a message box over the
  // dialog to its default button; what the dialog ended with.
  int Run(uint16_t templateId, std::vector<DialogStep> steps) {
    return RunScripted(std::move(steps), [&] { return RunTransformDialog(HWND(), templateId); },
                       ScriptedWindows::kFirstOnly);
  }
  // Looks through the whole journal, not just its last entry. A test that runs several cases has
  // to clear the journal before each one, or an earlier refusal would count for a later case.
  bool Refused(UINT textId) {
    char text[128] = "";
    LoadString(AppInstance, textId, text, sizeof text);
    for (const MessageBoxRecord& m : MessageBoxJournal())
      if (m.text == text) return true;
    return false;
  }
  // The request expected for a turn about (1500, 1500), the middle of the fixture's square from
  // 1000 to 2000. The angle is worked out again from the sine and cosine, so the three values
  // agree with each other.
  static ModifyRequest Rotation(double degrees, uint16_t copy = 0) {
    ModifyRequest rq{};
    rq.copyMode = copy;
    rq.centreX = 1500;
    rq.centreY = 1500;
    SineCosineOfDegrees(degrees, &rq.sine, &rq.cosine);
    rq.angle = TurnAngleDegrees(rq.sine, rq.cosine);
    return rq;
  }
};

TEST_F(TransformDialogTest, ScaleFiftyPercentAboutTheCentreHalvesTheSelection) {
  EXPECT_EQ(Run(IDD_SCALE, {Click(IDC_SCALE_CENTRE), TypeInto(IDC_SCALE_UNIFORM_PERCENT, "50"), Click(IDOK)}), 1);
  ModifyRequest rq{};
  rq.centreX = 1500;
  rq.centreY = 1500;
  rq.scaleX = 0.5;
  rq.scaleY = 0.5;
  // This undoes the dialog's change and rebuilds the drawing before it sends the request, so
  // anything about the changed drawing has to be checked earlier. The kept dialog settings are not
  // touched by it.
  ExpectSameAsRequest(MK_SCALE, rq);
  EXPECT_EQ(TransformDialogs.scaleWords[1], 1) << "the fixed point is kept";
  EXPECT_EQ(TransformDialogs.scaleFactors[0], 0.5);
}

TEST_F(TransformDialogTest, ScalePercentagesFromTenToAThousand) {
  struct Case {
    const char* typed;
    bool accepted;
  };
  // Both limits belong to the range: 10 and 1000 are taken, a tenth beyond either is refused.
  const Case cases[] = {{"9.9", false}, {"10", true}, {"1000", true}, {"1000.1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    MessageBoxJournalClear();
    std::vector<DialogStep> steps = {TypeInto(IDC_SCALE_UNIFORM_PERCENT, c.typed), Click(IDOK)};
    // A refused OK leaves the dialog open, so the script goes on to check the field and cancel.
    if (!c.accepted) steps.insert(steps.end(), {ExpectFieldRefused(IDC_SCALE_UNIFORM_PERCENT), Click(IDCANCEL)});
    EXPECT_EQ(Run(IDD_SCALE, steps), c.accepted ? 1 : 0);
    EXPECT_EQ(Refused(IDS_SCALE_PERCENT_RANGE), !c.accepted);
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(TransformDialogs.scaleFactors[0], std::atof(c.typed) / 100);
      // Puts the square back and empties the undo ring, so the next case starts from the same
      // drawing. For a refused value the check below looks at the drawing as the dialog left it.
      RestoreOriginal();
    }
    ExpectUnchanged();
  }
}

TEST_F(TransformDialogTest, NonUniformScalingFillsBothFields) {
  // Choosing the button copies the uniform 100 into both fields, while a click straight into a
  // field, below, leaves them empty.
  Run(IDD_SCALE, {Click(IDC_SCALE_NONUNIFORM), [](HWND dlg) {
                    EXPECT_EQ(DialogItemText(dlg, IDC_SCALE_HORIZONTAL), "100");
                    EXPECT_EQ(DialogItemText(dlg, IDC_SCALE_VERTICAL), "100");
                  },
                  Click(IDCANCEL)});
  // A click into the horizontal field chooses non-uniform scaling and
  // leaves the texts as they were.
  Run(IDD_SCALE, {Click(IDC_SCALE_HORIZONTAL), [](HWND dlg) {
                    EXPECT_TRUE(IsDlgButtonChecked(dlg, IDC_SCALE_NONUNIFORM));
                    EXPECT_EQ(DialogItemText(dlg, IDC_SCALE_HORIZONTAL), "");
                  },
                  Click(IDCANCEL)});
  ExpectUnchanged();
}

TEST_F(TransformDialogTest, KeptNumbersShowWithTheLocaleDecimalCharacter) {
  DecimalSeparator = ',';
  // A factor of 1.5 shows as 150 percent with one decimal, "150,0". The fixture sets the point and
  // the default settings again afterwards.
  TransformDialogs.scaleFactors[0] = 1.5;
  TransformDialogs.rotateAngle = -45.5;
  Run(IDD_SCALE, {[](HWND dlg) { EXPECT_EQ(DialogItemText(dlg, IDC_SCALE_UNIFORM_PERCENT), "150,0"); }, Click(IDCANCEL)});
  Run(IDD_ROTATE, {[](HWND dlg) { EXPECT_EQ(DialogItemText(dlg, IDC_ROTATE_ANGLE), "-45,5"); }, Click(IDCANCEL)});
}

TEST_F(TransformDialogTest, RotateAnglesAreBroughtIntoAFullTurn) {
  struct Case {
    const char* typed;
    double applied;
  };
  // 450 - 360 = 90 and -400 + 360 = -40, while 135 is already in range and stays. 0.05 comes out
  // as no turn.
  const Case cases[] = {{"450", 90}, {"-400", -40}, {"135", 135}, {"0.05", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Read for each case, because RestoreOriginal empties the undo ring between them.
    uint16_t stepsBefore = ModifyEngine.undoCount;
    EXPECT_EQ(Run(IDD_ROTATE, {TypeInto(IDC_ROTATE_ANGLE, c.typed), Click(IDOK)}), 1);
    EXPECT_EQ(TransformDialogs.rotateAngle, c.applied);
    EXPECT_EQ(ModifyEngine.undoCount, stepsBefore + 1) << "the request is sent, also for no turn";
    // ExpectSameAsRequest demands a changed drawing, which a turn by 0 does not give.
    if (c.applied == 0) {
      ExpectUnchanged();
      continue;
    }
    ExpectSameAsRequest(MK_ROTATE, Rotation(c.applied));
    RestoreOriginal();
  }
  // Checks the helper itself at an obtuse angle: without the sign of the cosine, 135 would come
  // back as 45.
  ModifyRequest r135 = Rotation(135);
  EXPECT_NEAR(r135.sine, 0.7071, 1e-4);
  EXPECT_NEAR(r135.cosine, -0.7071, 1e-4);
  EXPECT_NEAR(r135.angle, 135.0, 1e-6);
}

TEST_F(TransformDialogTest, CopyTransformsACopyAndKeepsTheOriginal) {
  // The Copy button takes the place of OK and closes the dialog with 1 as well.
  EXPECT_EQ(Run(IDD_ROTATE, {TypeInto(IDC_ROTATE_ANGLE, "30"), Click(IDC_ROTATE_COPY)}), 1);
  ASSERT_EQ(Live(1).size(), 2u);
  // The first record is still the square itself; the turned copy is the second object.
  EXPECT_EQ(Shown().at(1).at(0), original_.at(1).at(0));
  ExpectSameAsRequest(MK_ROTATE, Rotation(30, 4));
}

TEST_F(TransformDialogTest, SkewAnglesUpToEightySixDegrees) {
  struct Case {
    const char* typed;
    bool accepted;
  };
  // 86 is taken in both directions; the limit is on the size of the angle, not its sign.
  const Case cases[] = {{"86", true}, {"-86", true}, {"86.5", false}, {"-90", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    MessageBoxJournalClear();
    std::vector<DialogStep> steps = {TypeInto(IDC_SKEW_ANGLE, c.typed), Click(IDOK)};
    if (!c.accepted) steps.insert(steps.end(), {ExpectFieldRefused(IDC_SKEW_ANGLE), Click(IDCANCEL)});
    EXPECT_EQ(Run(IDD_SKEW, steps), c.accepted ? 1 : 0);
    EXPECT_EQ(Refused(IDS_SKEW_ANGLE_RANGE), !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(TransformDialogs.skewAngle, std::atof(c.typed));
      RestoreOriginal();
    }
    ExpectUnchanged();
  }
}

TEST_F(TransformDialogTest, SkewFortyFiveMovesTheTopEdgeOfAThousandHighSelection) {
  EXPECT_EQ(Run(IDD_SKEW, {TypeInto(IDC_SKEW_ANGLE, "45"), Click(IDOK)}), 1);
  ModifyRequest rq{};
  rq.skewBox[0] = 1000;
  rq.skewBox[1] = 2000;
  rq.skewBox[2] = 1000;
  rq.skewBox[3] = 2000;
  rq.skewMode = 0;
  // The top edge moves by the height times the tangent of 45 degrees, 1000 * 1 = 1000; the request
  // carries it with a negative sign.
  rq.skewAmount = -1000;
  ExpectSameAsRequest(MK_SKEW, rq);
}

// The square covers the same area after the mirroring, but its points do not: (1000, 1000) becomes
// (2000, 1000). That is how the comparison still sees a change.
TEST_F(TransformDialogTest, MirrorAcrossTheVerticalThroughTheCentre) {
  EXPECT_EQ(Run(IDD_MIRROR, {TypeInto(IDC_MIRROR_ANGLE, "90"), Click(IDOK)}), 1);
  ModifyRequest rq{};
  rq.centreX = 1500;
  rq.centreY = 1500;
  rq.sine = 1.0;
  rq.cosine = 0.0;
  // The second pair fits the opposite angle, -90 degrees: sine -1, cosine 0.
  rq.sine1 = -1.0;
  rq.cosine1 = 0.0;
  ExpectSameAsRequest(MK_REFLECT, rq);
}

TEST_F(TransformDialogTest, OnlyABitmapSelectedClosesWithoutAChange) {
  // A path holding a bitmap in place of the square, selected alone.
  ModifyRequest all{};
  // SetUp left the square selected, so the cut takes it away.
  Modify(MK_CUT, &all);
  ObjectWriter w;
  w.Path();
  w.Subpath({1000, 2000, 1000, 2000}, SF_BITMAP);
  w.Move(1000, 1000);
  w.LineTo(2000, 1000);
  w.CloseAll();
  Buffer(w.words());
  ModifyRequest draw{};
  ASSERT_LE(Modify(MK_DRAW, &draw), 1);
  SelectAll();
  // ExpectUnchanged compares with original_, which has to describe the bitmap path from here on.
  original_ = Shown();
  struct Case {
    uint16_t dialog;
    int field;
    const char* typed;
  };
  const Case cases[] = {{IDD_SCALE, IDC_SCALE_UNIFORM_PERCENT, "50"},
                        {IDD_ROTATE, IDC_ROTATE_ANGLE, "30"},
                        {IDD_SKEW, IDC_SKEW_ANGLE, "30"},
                        {IDD_MIRROR, IDC_MIRROR_ANGLE, "30"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    uint32_t finished = FinishToolActionCalls;
    // The cut and the draw above may have left undo steps of their own, so only the difference
    // counts.
    uint16_t steps = ModifyEngine.undoCount;
    // The number is accepted and the dialog ends with 1, as after a real change, yet no undo step
    // is added.
    EXPECT_EQ(Run(c.dialog, {TypeInto(c.field, c.typed), Click(IDOK)}), 1);
    EXPECT_EQ(FinishToolActionCalls, finished + 1);
    EXPECT_EQ(ModifyEngine.undoCount, steps);
    ExpectUnchanged();
  }
}

TEST_F(TransformDialogTest, ANonNumberBeepsAndStaysSelected) {
  struct Case {
    uint16_t dialog;
    int field;
  };
  const Case cases[] = {{IDD_SCALE, IDC_SCALE_UNIFORM_PERCENT},
                        {IDD_ROTATE, IDC_ROTATE_ANGLE},
                        {IDD_SKEW, IDC_SKEW_ANGLE},
                        {IDD_MIRROR, IDC_MIRROR_ANGLE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    size_t beeps = MessageBeepJournal().size();
    // "1x" begins with a digit, so a reader that stopped at the first bad character would take it
    // for 1.
    EXPECT_EQ(Run(c.dialog, {TypeInto(c.field, "1x"), Click(IDOK), ExpectFieldRefused(c.field), Click(IDCANCEL)}), 0);
    EXPECT_EQ(MessageBeepJournal().size(), beeps + 1);
    EXPECT_TRUE(MessageBoxJournal().empty()) << "a bad number is not reported by a box";
    ExpectUnchanged();
  }
}

TEST_F(TransformDialogTest, TheCentreOfAWideSelectionIsTakenInThirtyTwoBits) {
  // A page wide enough for a selection from -20000 to 20000, whose
  // difference does not fit 16 bits.
  PrintSettings print = CurrentPrintSettings;
  print.pageWidth = 32000;
  SetPrintSettings(print);
  ModifyRequest all{};
  SelectAll();
  Modify(MK_CUT, &all);
  // The right edge is -20000 + 39999 = 19999.
  DrawSquare(-20000, 1000, 40000 - 1, 1000);
  SelectAll();
  // ExpectSameAsRequest redraws from original_, so it must hold this path before the dialog runs.
  original_ = Shown();
  TransformDialogs.rotateWord = 1;
  EXPECT_EQ(Run(IDD_ROTATE, {TypeInto(IDC_ROTATE_ANGLE, "180"), Click(IDOK)}), 1);
  ModifyRequest rq{};
  // Cut to 16 bits, the extent 39999 would be -25537, and half of that up from -20000 would put
  // the centre at -32768.
  rq.centreX = -1;  // 39999 / 2 up from -20000
  rq.centreY = 1500;
  rq.sine = 0.0;
  rq.cosine = -1.0;
  rq.angle = 180.0;
  ExpectSameAsRequest(MK_ROTATE, rq);
}

// The centre is half the extent up from the low edge: for a box from -1000
// to -1 it is -501, where the truncated half of the sum would be -500.
TEST_F(TransformDialogTest, TheCentreOfAnOddBoxBelowZeroLiesHalfTheExtentFromItsLowEdge) {
  ModifyRequest all{};
  SelectAll();
  Modify(MK_CUT, &all);
  // The extent 999 is odd; with an even one both ways of halving would give the same centre.
  DrawSquare(-1000, -1000, 999);
  SelectAll();
  original_ = Shown();
  TransformDialogs.rotateWord = 1;
  EXPECT_EQ(Run(IDD_ROTATE, {TypeInto(IDC_ROTATE_ANGLE, "90"), Click(IDOK)}), 1);
  ModifyRequest rq{};
  rq.centreX = -501;
  rq.centreY = -501;
  SineCosineOfDegrees(90.0, &rq.sine, &rq.cosine);
  rq.angle = TurnAngleDegrees(rq.sine, rq.cosine);
  ExpectSameAsRequest(MK_ROTATE, rq);
}

}  // namespace
