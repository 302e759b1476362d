// The Gradient, Radial and Textured Fill dialogs and the Textured Line
// dialog, run through EditFillColor and EditLineColor on the headless
// screen and driven by scripted steps: the atoms they leave, their previews
// by pixels, and what Apply and Cancel do to a selected rectangle.
#include "app/dialogs/filldlgs.h"

#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "drawing_helpers.h"
#include "app/dialogs/coloredit.h"
#include "app/dialogs/ownerdraw.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "color/attributeapply.h"
#include "model/atomedit.h"
#include "model/attributes.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "tests/support/dialog_script.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

namespace {

// The fake clock starts from this fixed value, so the timer test can step to just before a
// deadline and then onto it without waiting in real time.
constexpr DWORD kStartClock = 100000;

// Gives the tests default attributes, a fresh headless screen, a stopped clock and an empty
// message box journal. The helpers below script a dialog, and the tests then look at the record,
// at CurrentAttributes or at the drawn object.
class FillDialogTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InitAttributeDefaults();
    UserTestReset();
    KernelTestSetClock(kStartClock);
    MessageBoxJournalClear();
    // This state is global and outlives a dialog, so it is set by hand. Otherwise a test would
    // open its dialogs in whatever state the test before it left them.
    FillDialogs = FillDialogState{{1, 1, 1, 1}, -1, -1, 0, 0, 0, 0, {}, {}};
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    KernelTestRealClock();
    ColorDialogRunner = RunColorDialogByTemplate;
    InitAttributeDefaults();
    EngineTest::TearDown();
  }

  // The current fill of the kind as a record, as the attribute dialogs hand it over.
  static ColorRecord Record(uint16_t kind) {
    // The braces zero the whole record. The texturedLine words are not filled below, so tests that
    // edit a line effect through a record copy them in themselves.
    ColorRecord r{};
    r.kind = kind;
    CopyWords(r.start, CurrentAttributes.startColour, kSolidFillWords);
    CopyWords(r.end, CurrentAttributes.endColour, kSolidFillWords);
    CopyWords(r.gradient, CurrentAttributes.gradient, kGradientWords);
    CopyWords(r.radial, CurrentAttributes.radial, kRadialWords);
    CopyWords(r.texture, CurrentAttributes.texture, kTextureWords);
    return r;
  }
  static int EditFill(ColorRecord* record, std::vector<DialogStep> steps) {
    // The result is the dialog's own: the tests expect 1 after OK and 0 after Cancel. The record
    // is passed by pointer, so the caller can compare it before and after.
    return RunScripted(std::move(steps), [&] { return int(EditFillColor(HWND(), record)); },
                       ScriptedWindows::kFirstOnly);
  }
  static int EditLine(uint16_t* atom, std::vector<DialogStep> steps) {
    return RunScripted(std::move(steps), [&] { return int(EditLineColor(HWND(), atom)); },
                       ScriptedWindows::kFirstOnly);
  }

  // A rectangle drawn as the tool draws it, with the current line and fill, selected.
  static void DrawSelectedRectangle() {
    DrawRectangleAt(0);
    SelectOnly(1, 0);
  }
  // Points into the live model. The tests call this again after an edit or an undo rather than
  // hold on to an earlier pointer.
  static uint16_t* Object() { return Live(1)[0]; }
  static const uint16_t* FillOf(const uint16_t* object) {
    // The search starts behind the instance header and ends at the object's length. Both offsets
    // count 16-bit words, because object is a uint16_t pointer.
    return FindFillAtom(object + kInstHeaderWords, object + AtomLength(object));
  }
  static const uint16_t* LineOf(const uint16_t* object) {
    return FindLineStyleAtom(object + kInstHeaderWords, object + AtomLength(object));
  }
  static bool Journalled(UINT textId) {
    char text[128] = "";
    // Loading the text from the resources keeps the check independent of its wording. The
    // comparison is for the whole text, so a string that does not fit into 128 bytes would be cut
    // and never match.
    LoadString(AppInstance, textId, text, sizeof text);
    for (const MessageBoxRecord& m : MessageBoxJournal())
      if (m.text == text) return true;
    return false;
  }
};

// The screen point of a preview's client point, and a drag from its centre
// to the client point (x, y).
POINT OnScreen(HWND control, int x, int y) {
  POINT p{x, y};
  ClientToScreen(control, &p);
  return p;
}
// The target is given as two functions of the client rectangle because the preview's size is known
// only once the dialog is open.
DialogStep DragInPreview(int id, int (*toX)(const RECT&), int (*toY)(const RECT&)) {
  // Captures by value, since the step runs after DragInPreview has returned.
  return [=](HWND dlg) {
    HWND preview = GetDlgItem(dlg, id);
    RECT r;
    GetClientRect(preview, &r);
    POINT from = OnScreen(preview, r.right / 2, r.bottom / 2);
    POINT to = OnScreen(preview, toX(r), toY(r));
    UserTestMouseMove(from.x, from.y);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    // A stop halfway makes this a drag with movement under the held button, not a jump from press
    // to release.
    UserTestMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    UserTestMouseMove(to.x, to.y);
    UserTestMouseButton(VK_LBUTTON, FALSE);
  };
}

// The colours of a control's client pixels along a row or a column.
std::set<COLORREF> ColoursAlong(HWND control, bool row, int at, int inset) {
  HDC dc = GetDC(control);
  RECT r;
  GetClientRect(control, &r);
  std::set<COLORREF> colours;
  const int length = row ? r.right : r.bottom;
  // The inset leaves out pixels at both ends of the line, so a frame there adds no colours of its
  // own. The mask keeps the three colour bytes of the COLORREF.
  for (int i = inset; i < length - inset; ++i) colours.insert(GetPixel(dc, row ? i : at, row ? at : i) & 0xFFFFFF);
  ReleaseDC(control, dc);
  return colours;
}
// Reduces a control's picture to one number for telling whether it was redrawn. Position counts:
// pixels 1, 2 give 1 * 31 + 2 = 33, while 2, 1 give 63. The sum may wrap around, which does no
// harm to a comparison.
uint64_t PixelSum(HWND control) {
  HDC dc = GetDC(control);
  RECT r;
  GetClientRect(control, &r);
  uint64_t sum = 0;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x) sum = sum * 31 + (GetPixel(dc, x, y) & 0xFFFFFF);
  ReleaseDC(control, dc);
  return sum;
}

// Used with ClientTopOf: a control whose top lies at or below this height is cut off by the
// dialog's edge, even if its window is marked visible.
int ClientHeight(HWND dlg) {
  RECT r;
  GetClientRect(dlg, &r);
  return r.bottom;
}
// GetWindowRect answers in screen coordinates, so the corner is turned back into the dialog's
// client coordinates to be comparable with ClientHeight.
int ClientTopOf(HWND dlg, int id) {
  RECT r;
  GetWindowRect(GetDlgItem(dlg, id), &r);
  POINT p{r.left, r.top};
  ScreenToClient(dlg, &p);
  return p.y;
}

TEST_F(FillDialogTest, StepsAndBlendsFollowEachOther) {
  ColorRecord record = Record(FK_GRADIENT);
  // Builds a step that checks the three numbers in CurrentAttributes, which hold the dialog's
  // working values while it is open. The record can be checked only after OK.
  auto expect = [](int steps, int start, int end) {
    return [=](HWND) {
      const uint16_t* g = CurrentAttributes.gradient;
      EXPECT_EQ(AtomWord(g, kGradSteps), steps);
      EXPECT_EQ(AtomWord(g, kGradStartBlend), start);
      EXPECT_EQ(AtomWord(g, kGradEndBlend), end);
    };
  };
  // The steps build on each other, so their order matters. For instance, typing 16 steps leaves
  // the end blend alone only because 12 was typed before; with both at 20 it would have moved
  // along.
  int result = EditFill(&record, {
      [](HWND dlg) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDC_FILL_STEPS))) << "smooth at start-up";
        EXPECT_TRUE(IsDlgButtonChecked(dlg, IDC_FILL_SMOOTH));
      },
      Press(IDC_FILL_STEPPED),
      [](HWND dlg) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, IDC_FILL_STEPS)));
        EXPECT_EQ(DialogItemText(dlg, IDC_FILL_STEPS), "10") << "stepped takes the end blend as its steps";
      },
      expect(10, 1, 10),
      TypeInto(IDC_FILL_STEPS, "20"),  // the end blend equals the steps: both change
      [](HWND dlg) { EXPECT_EQ(DialogItemText(dlg, IDC_FILL_END_BLEND), "20"); },
      expect(20, 1, 20),
      TypeInto(IDC_FILL_END_BLEND, "30"),  // cut to the steps
      expect(20, 1, 20),
      TypeInto(IDC_FILL_END_BLEND, "12"),
      TypeInto(IDC_FILL_STEPS, "16"),  // the end blend is not the steps: it stays
      expect(16, 1, 12),
      TypeInto(IDC_FILL_START_BLEND, "9"),
      TypeInto(IDC_FILL_END_BLEND, "1"),  // below the start: the start follows, at least 1
      expect(16, 1, 1),
      TypeInto(IDC_FILL_STEPS, "1001"),  // outside 1 to 1000: ignored
      TypeInto(IDC_FILL_STEPS, "0"),
      expect(16, 1, 1),
      Press(IDOK),
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(AtomWord(record.gradient, kGradSteps), 16);
  EXPECT_EQ(AtomWord(record.gradient, kGradEndBlend), 1);
  // Zero steps stands for a smooth fill, the state before the dialog opened. Even after OK the
  // result travels in the record alone.
  EXPECT_EQ(AtomWord(CurrentAttributes.gradient, kGradSteps), 0) << "the caller's attributes come back";
}

TEST_F(FillDialogTest, ANumberFieldThatIsNoNumberIsRefusedAtOk) {
  ColorRecord record = Record(FK_GRADIENT);
  const ColorRecord before = record;
  // Counting from here keeps beeps journalled earlier out of the check below.
  const size_t beeps = MessageBeepJournal().size();
  // The refused OK leaves the dialog open, so the script needs the closing Cancel to end it. That
  // is also why the result is 0.
  int result = EditFill(&record, {Press(IDC_FILL_STEPPED), TypeInto(IDC_FILL_START_BLEND, "two"), Press(IDOK),
                                  [](HWND dlg) {
                                    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_FILL_START_BLEND));
                                    EXPECT_TRUE(IsWindowVisible(dlg)) << "the dialog stays open";
                                  },
                                  Press(IDCANCEL)});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(MessageBeepJournal().size(), beeps + 1);
  EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << "a cancelled dialog leaves the record";
}

TEST_F(FillDialogTest, DraggingTheGradientMarkerSetsTheAngle) {
  struct Case {
    const char* name;
    int (*x)(const RECT&);
    int (*y)(const RECT&);
    uint16_t angle;
  };
  // Angles are in tenths of a degree and run counterclockwise from the right: up is 900, left
  // 1800, down 2700. The targets stay two pixels inside the preview's edge.
  const Case cases[] = {
      {"up", [](const RECT& r) { return int(r.right / 2); }, [](const RECT&) { return 2; }, 900},
      {"down", [](const RECT& r) { return int(r.right / 2); }, [](const RECT& r) { return int(r.bottom - 2); }, 2700},
      {"left", [](const RECT&) { return 2; }, [](const RECT& r) { return int(r.bottom / 2); }, 1800},
      {"right", [](const RECT& r) { return int(r.right - 2); }, [](const RECT& r) { return int(r.bottom / 2); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 45 degrees is none of the expected results, so a drag that changed nothing would fail in all
    // four cases.
    SetAtomWord(CurrentAttributes.gradient, kGradAngle, 450);
    ColorRecord record = Record(FK_GRADIENT);
    std::string shown;
    int result = EditFill(&record, {DragInPreview(SB_GRADIENT_SAMPLE, c.x, c.y),
                                    [&](HWND dlg) { shown = DialogItemText(dlg, IDC_FILL_CHOICE); }, Press(IDOK)});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(AtomWord(record.gradient, kGradAngle), c.angle);
    // The field shows whole degrees: 2700 in the atom reads as "270".
    EXPECT_EQ(shown, std::to_string(c.angle / 10));
  }
}

TEST_F(FillDialogTest, TypedAnglesWithinAFullTurnAreTaken) {
  struct Case {
    const char* typed;
    int16_t angle;
  };
  // Typed degrees become tenths, so -90.5 gives -905. 361 is beyond a full turn and "east" is no
  // number; both leave the default of 900 standing.
  const Case cases[] = {{"135", 1350}, {"-90.5", -905}, {"361", 900}, {"east", 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    InitAttributeDefaults();
    ColorRecord record = Record(FK_GRADIENT);
    int16_t held = 0;
    EditFill(&record, {[&](HWND dlg) {
                         HWND combo = GetDlgItem(dlg, IDC_FILL_CHOICE);
                         // A combo box with an edit field keeps its text in a child window. If
                         // there is no child, the text goes to the combo box itself.
                         HWND edit = GetWindow(combo, GW_CHILD);
                         SetWindowText(edit ? edit : combo, c.typed);
                         // The notification is sent by hand so that the dialog reads the new text.
                         // In the 16-bit layout the control id is in wParam and the notification
                         // code in the high word of lParam.
                         SendMessage(dlg, WM_COMMAND, IDC_FILL_CHOICE, MAKELPARAM(0, CBN_EDITCHANGE));
                         // Read while the dialog is open, because Cancel puts the old angle back
                         // before EditFill returns.
                         held = AtomShort(CurrentAttributes.gradient, kGradAngle);
                       },
                       Press(IDCANCEL)});
    EXPECT_EQ(held, c.angle);
    EXPECT_EQ(AtomShort(CurrentAttributes.gradient, kGradAngle), 900) << "Cancel puts the angle back";
  }
}

TEST_F(FillDialogTest, AStepPreviewShowsItsBands) {
  // At angle 0 the blend runs from left to right, so a row of pixels crosses all the bands.
  SetAtomWord(CurrentAttributes.gradient, kGradAngle, 0);
  ColorValue black;
  InitBlackColor(&black);
  SetAtomColor(CurrentAttributes.endColour, kColorDisplayByte, kColorValueByte, black);
  ColorRecord record = Record(FK_GRADIENT);
  size_t smooth = 0, stepped = 0;
  EditFill(&record, {[&](HWND dlg) {
                       HWND p = GetDlgItem(dlg, SB_GRADIENT_SAMPLE);
                       RECT r;
                       GetClientRect(p, &r);
                       smooth = ColoursAlong(p, true, r.bottom / 4, 2).size();
                     },
                     Press(IDC_FILL_STEPPED), TypeInto(IDC_FILL_STEPS, "4"), TypeInto(IDC_FILL_END_BLEND, "4"),
                     [&](HWND dlg) {
                       HWND p = GetDlgItem(dlg, SB_GRADIENT_SAMPLE);
                       RECT r;
                       GetClientRect(p, &r);
                       stepped = ColoursAlong(p, true, r.bottom / 4, 2).size();
                     },
                     Press(IDCANCEL)});
  EXPECT_GT(smooth, 8u);
  // Exactly one colour for each of the four steps. The smooth blend needs only a loose lower
  // bound, as its number of shades depends on the preview's width.
  EXPECT_EQ(stepped, 4u);
}

TEST_F(FillDialogTest, TheRadialMarkerAndTheTypedOffsets) {
  ColorRecord record = Record(FK_RADIAL);
  // The offset is a percentage of the preview's size measured from its centre. The right edge is
  // half a width away, hence 50, and staying at half height gives 0.
  int result = EditFill(&record, {DragInPreview(
                                      SB_RADIAL_SAMPLE, [](const RECT& r) { return int(r.right); },
                                      [](const RECT& r) { return int(r.bottom / 2); }),
                                  [](HWND dlg) {
                                    EXPECT_EQ(DialogItemText(dlg, IDC_FILL_OFFSET_X), "50");
                                    EXPECT_EQ(DialogItemText(dlg, IDC_FILL_OFFSET_Y), "0");
                                  },
                                  Press(IDOK)});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(AtomShort(record.radial, kRadCentreX), 50);
  EXPECT_EQ(AtomShort(record.radial, kRadCentreY), 0);

  struct Case {
    const char* x;
    const char* y;
    bool refused;
    int16_t keptX, keptY;
  };
  // 100 and -100 are the last values taken. The third case shows that the offsets are judged as a
  // pair: with -101 as y, the valid x of 20 is not taken either, and both stay 0.
  const Case cases[] = {{"101", "0", true, 0, 0}, {"-100", "100", false, -100, 100}, {"20", "-101", true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + "," + c.y);
    InitAttributeDefaults();
    // Without an empty journal, the message from a refused case would still be found in the
    // accepted case after it.
    MessageBoxJournalClear();
    record = Record(FK_RADIAL);
    std::vector<DialogStep> steps = {TypeInto(IDC_FILL_OFFSET_Y, c.y), TypeInto(IDC_FILL_OFFSET_X, c.x),
                                     [&](HWND) {
                                       EXPECT_EQ(AtomShort(CurrentAttributes.radial, kRadCentreX), c.keptX);
                                       EXPECT_EQ(AtomShort(CurrentAttributes.radial, kRadCentreY), c.keptY);
                                     },
                                     Press(IDOK)};
    // A refused OK keeps the dialog open, so these cases need Cancel to end, which makes their
    // result 0.
    if (c.refused) steps.push_back(Press(IDCANCEL));
    result = EditFill(&record, steps);
    EXPECT_EQ(Journalled(IDS_CENTRE_OFFSET_RANGE), c.refused);
    EXPECT_EQ(result, c.refused ? 0 : 1) << "OK checks the offsets too";
  }
}

TEST_F(FillDialogTest, ParameterRowsFollowTheStyleAndTheEffect) {
  struct Case {
    FillKind kind;
    int index;
    std::vector<int> rows;
  };
  // The rows need not be adjacent: line effect 2 shows rows 0, 2 and 3 but not 1. Line effect 0
  // has no parameters at all.
  const Case cases[] = {
      {FK_LINE_EFFECT, 0, {}},  {FK_LINE_EFFECT, 2, {0, 2, 3}}, {FK_LINE_EFFECT, 1, {0, 1, 2, 3}},
      {FK_TEXTURE, 0, {0, 1}},  {FK_TEXTURE, 1, {0, 1, 2}},      {FK_TEXTURE, 3, {0, 1, 2, 3}},
      {FK_TEXTURE, 8, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.index));
    ColorRecord record = Record(c.kind);
    // Record leaves texturedLine zeroed, and the line effect cases edit exactly these words.
    CopyWords(record.texturedLine, CurrentAttributes.lineEffect, kLineEffectWords);
    std::vector<int> rows;
    std::string firstLabel;
    EditFill(&record, {Choose(IDC_FILL_CHOICE, c.index),
                       [&](HWND dlg) {
                         // The label ids are consecutive, so adding the row number finds the
                         // label. The loop goes past row 3 to make sure that the further rows are
                         // hidden.
                         for (int i = 0; i < 8; ++i)
                           if (IsWindowVisible(GetDlgItem(dlg, IDC_FILL_PARAM_LABEL + i))) rows.push_back(i);
                         firstLabel = DialogItemText(dlg, IDC_FILL_PARAM_LABEL);
                       },
                       Press(IDOK)});
    EXPECT_EQ(rows, c.rows);
    // The list position comes back translated into a code, in texturedLine for a line effect and
    // in texture for a fill.
    if (c.kind == FK_LINE_EFFECT)
      EXPECT_EQ(AtomWord(record.texturedLine, kLineEffectCode), EffectIndexToCode(c.index));
    else
      EXPECT_EQ(AtomWord(record.texture, kTexStyle), TextureIndexToCode(c.index));
  }
}

TEST_F(FillDialogTest, TheSampleIsRedrawnOnceTheBarsRest) {
  ColorRecord record = Record(FK_TEXTURE);
  uint64_t first = 0, whileMoving = 0, rested = 0;
  // Starts as TRUE so that the final check fails if the step that sets it never runs.
  BOOL timerLeft = TRUE;
  auto sample = [](HWND dlg) { return GetDlgItem(dlg, SB_TEXTURE_SAMPLE); };
  auto scroll = [](HWND dlg) {
    HWND bar = GetDlgItem(dlg, IDC_FILL_PARAM_BAR);
    // The 16-bit layout of a scroll message: the code in wParam, the position in the low word of
    // lParam and the bar's handle in the high word.
    SendMessage(dlg, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(20, bar.value));
  };
  EditFill(&record, {[&](HWND dlg) { first = PixelSum(sample(dlg)); }, scroll,
                     [&](HWND dlg) {
                       // The number follows the bar at once, while the sample waits for the timer.
                       // 20 out of 255 is about 7.8 percent.
                       EXPECT_EQ(DialogItemText(dlg, IDC_FILL_PARAM_VALUE), "7.8%");
                       // Stops one tick before the timer is due. The next step must still see the
                       // old sample, and its own single tick then makes the timer fire.
                       KernelTestAdvanceClock(kSampleTimerDelay - 1);
                     },
                     [&](HWND dlg) {
                       whileMoving = PixelSum(sample(dlg));
                       KernelTestAdvanceClock(1);
                     },
                     [&](HWND dlg) {
                       rested = PixelSum(sample(dlg));
                       // KillTimer returns FALSE when there is no such timer, which shows that the
                       // dialog removed it after the redraw.
                       timerLeft = KillTimer(dlg, kSampleTimerId);
                     },
                     Press(IDOK)});
  EXPECT_EQ(AtomByte(record.texture, kTexParamsByte), 20);
  EXPECT_EQ(whileMoving, first);
  EXPECT_NE(rested, first);
  EXPECT_FALSE(timerLeft) << "the timer is gone once it has fired";
  EXPECT_EQ(FillDialogs.timer, 0u);
}

TEST_F(FillDialogTest, ApplyChangesTheSelectionInOneStepAndCancelRestores) {
  DrawSelectedRectangle();
  const Drawing drawn = Shown();
  // Taken before the dialog opens, to show that neither Apply nor Cancel leaves a change in the
  // current attributes.
  const AttributeSet attributes = CurrentAttributes;
  const uint16_t steps = ModifyEngine.undoCount;

  ColorRecord record = Record(FK_TEXTURE);
  // List entry 4 is applied and entry 5 is only chosen, so after Cancel the object must hold the
  // code of entry 4, which is 5, and not that of entry 5, which is 6.
  EXPECT_EQ(EditFill(&record, {Choose(IDC_FILL_CHOICE, 4), Press(IDC_FILL_APPLY), Choose(IDC_FILL_CHOICE, 5),
                               Press(IDCANCEL)}),
            0);
  const uint16_t* fill = FillOf(Object());
  ASSERT_TRUE(fill);
  EXPECT_EQ(AtomFlagByte(fill), FK_TEXTURE);
  EXPECT_EQ(AtomWord(fill, kTexStyle), 5) << "Marble, as applied";
  EXPECT_EQ(AtomWord(record.texture, kTexStyle), 2) << "the record is left";
  EXPECT_EQ(std::memcmp(&CurrentAttributes, &attributes, sizeof attributes), 0);
  // One more undo entry means that a single undo takes the whole Apply back, as the comparison
  // with the first drawing confirms.
  EXPECT_EQ(ModifyEngine.undoCount, steps + 1);
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(Shown(), drawn);

  // The textured line: Spray applied with round ends and joins, no arrowheads.
  SelectOnly(1, 0);
  // An arrowhead is set on purpose, so that the zero expected in the applied line shows it was
  // dropped. The copy for the later comparison is taken after this change and includes it.
  CurrentAttributes.startEnd = 3;
  const AttributeSet lineAttributes = CurrentAttributes;
  uint16_t atom[kLineEffectWords];
  CopyWords(atom, CurrentAttributes.lineEffect, kLineEffectWords);
  const std::vector<uint16_t> atomBefore(atom, atom + kLineEffectWords);
  EXPECT_EQ(EditLine(atom, {Choose(IDC_FILL_CHOICE, 2), Press(IDC_FILL_APPLY), Choose(IDC_FILL_CHOICE, 3),
                            Press(IDCANCEL)}),
            0);
  const uint16_t* line = LineOf(Object());
  ASSERT_TRUE(line);
  EXPECT_EQ(AtomFlagByte(line), FK_TEXTURE);
  EXPECT_EQ(AtomWord(line, kLineEffectCode), LE_SPRAY);
  // The shift binds first, so this is 1 | 4 = 5: two fields packed into one byte, each holding 1,
  // for the round ends and the round joins.
  EXPECT_EQ(AtomByte(line, kLineCapJoinByte), 1 | 1 << 2);
  EXPECT_EQ(AtomByte(line, kLineStartEndByte), 0);
  EXPECT_EQ(std::vector<uint16_t>(atom, atom + kLineEffectWords), atomBefore);
  EXPECT_EQ(std::memcmp(&CurrentAttributes, &lineAttributes, sizeof lineAttributes), 0)
      << "Cancel also puts back the line effect";
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(Shown(), drawn);
}

// A Mix Colors dialog that confirms red, a Named Colors dialog that is
// cancelled; the fill dialogs go through as they are.
int RedMixCancelledNamed(UINT templateId, HWND parent, const ColorDialogRequest* request) {
  if (templateId == CDT_MIX_COLORS) {
    // Leaves the colour where a real colour dialog would hand it over; returning 1 then reports it
    // as confirmed.
    DialogColor = ColorValue{200, 0, 0, 200, 200, 128};
    return 1;
  }
  if (templateId == CDT_NAMED_COLORS) return 0;
  // The fill dialogs are opened through this same runner, so without passing other templates on no
  // dialog would appear for the script.
  return RunColorDialog(templateId, parent, request);
}
bool IsRed(const uint16_t* atom, int valueByte) {
  const ColorValue v = AtomColorValue(atom, valueByte);
  // Red here is equal magenta and yellow without cyan or black, matching the values that
  // RedMixCancelledNamed sets.
  return v.magenta == 200 && v.yellow == 200 && v.cyan == 0 && v.black == 0;
}

TEST_F(FillDialogTest, OkGivesTheTexturedLineItsEndsItsColourAndTheChosenEffect) {
  ColorDialogRunner = RedMixCancelledNamed;
  uint16_t atom[kLineEffectWords];
  CopyWords(atom, CurrentAttributes.lineEffect, kLineEffectWords);
  // Gives the atom an arrowhead that OK must remove; the check for 0 below would otherwise prove
  // nothing.
  SetAtomByte(atom, kLineEndEndByte, 4);
  EXPECT_EQ(EditLine(atom, {Choose(IDC_FILL_CHOICE, 5), Press(IDC_FILL_START_MIX), Press(IDOK)}), 1);
  EXPECT_EQ(AtomWord(atom, kLineEffectCode), LE_CONFETTI);
  EXPECT_EQ(AtomByte(atom, kLineCapJoinByte), 1 | 1 << 2);
  EXPECT_EQ(AtomByte(atom, kLineEndEndByte), 0);
  EXPECT_TRUE(IsRed(atom, kLineColorValueByte));
}

TEST_F(FillDialogTest, EachDialogAsksForItsOwnHelp) {
  struct Case {
    uint16_t kind;
    int16_t context;
  };
  const Case cases[] = {{FK_GRADIENT, 1224}, {FK_RADIAL, 1225}, {FK_TEXTURE, 409}, {FK_LINE_EFFECT, 417}};
  for (const Case& c : cases) {
    ColorRecord record = Record(c.kind);
    CopyWords(record.texturedLine, CurrentAttributes.lineEffect, kLineEffectWords);
    // Cleared so that the request of the case before cannot pass for this one.
    LastHelpRequest = HelpRequest{};
    EditFill(&record, {Press(IDC_DIALOG_HELP), Press(IDCANCEL)});
    EXPECT_EQ(LastHelpRequest.kind, kHelpContext);
    EXPECT_EQ(LastHelpRequest.context, c.context) << c.kind;
  }
}

TEST_F(FillDialogTest, ColourButtonsEditTheColoursAndFallBackWhenCancelled) {
  ColorDialogRunner = RedMixCancelledNamed;
  ColorRecord record = Record(FK_RADIAL);
  // With no start colour at all, the dialog still opens with the Mix radio checked, which is the
  // first 1 in the expected list.
  SetAtomFlagByte(record.start, FK_NONE);
  std::vector<int> checked;
  // The confirmed Mix changes the end colour, the cancelled Named Colors concerns the start
  // colour. The radios are read before and after, so the list holds Mix, then Mix and Named.
  int result = EditFill(&record, {[&](HWND dlg) { checked.push_back(IsDlgButtonChecked(dlg, IDC_FILL_START_MIX)); },
                                  Press(IDC_FILL_END_MIX), Press(IDC_FILL_START_NAMED),
                                  [&](HWND dlg) {
                                    checked.push_back(IsDlgButtonChecked(dlg, IDC_FILL_START_MIX));
                                    checked.push_back(IsDlgButtonChecked(dlg, IDC_FILL_START_NAMED));
                                  },
                                  Press(IDOK)});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(checked, (std::vector<int>{1, 1, 0})) << "a cancelled Named Colors puts the Mix radio back";
  EXPECT_EQ(AtomFlagByte(record.start), FK_COLOR) << "a start colour of none becomes a mixed one";
  EXPECT_TRUE(IsRed(record.end, kColorValueByte));
}

TEST_F(FillDialogTest, MoreSwitchesBetweenTheCompactAndTheFullLayout) {
  ColorRecord record = Record(FK_GRADIENT);
  std::vector<bool> blendsShown;
  std::vector<std::string> texts;
  auto look = [&](HWND dlg) {
    // Whether the blend controls show is judged by the dialog's height: in the compact layout they
    // lie below its client area.
    blendsShown.push_back(ClientHeight(dlg) > ClientTopOf(dlg, IDC_FILL_BLEND_HUE));
    texts.push_back(DialogItemText(dlg, IDC_FILL_MORE));
  };
  EditFill(&record, {look, Press(IDC_FILL_MORE), look, Press(IDCANCEL)});
  // The second run starts in the full layout, so the same button now leads back to the compact
  // one. Cancel discards the fill but not the layout choice.
  EditFill(&record, {look, Press(IDC_FILL_MORE), look, Press(IDCANCEL)});
  EXPECT_EQ(blendsShown, (std::vector<bool>{false, true, true, false})) << "the choice lasts for the next opening";
  EXPECT_EQ(texts, (std::vector<std::string>{"Mor&e >>", "L&ess <<", "L&ess <<", "Mor&e >>"}));
}

TEST(FillDialogHelpers, ScrollBarStepsStayInTheirRange) {
  // These tests do without the fixture, so the screen is reset by hand before the windows are made
  // and again at the end.
  UserTestReset();
  HWND owner = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr);
  HWND bar = CreateWindow("SCROLLBAR", "", WS_CHILD | SBS_HORZ, 0, 0, 100, 10, owner, HMENU(), HINSTANCE(), nullptr);
  SetScrollRange(bar, SB_CTL, 0, 255, FALSE);
  struct Case {
    UINT code;
    int thumb, value, expected;
  };
  // Steps that would leave the range stop at its ends: a page up from 5 gives 0, a page down from
  // 250 gives 255 and a thumb at 300 gives 255. The end of scrolling keeps the value.
  const Case cases[] = {{SB_LINEUP, 0, 5, 4},       {SB_LINEDOWN, 0, 5, 6},    {SB_PAGEUP, 0, 5, 0},
                        {SB_PAGEDOWN, 0, 250, 255}, {SB_THUMBTRACK, 77, 5, 77}, {SB_THUMBPOSITION, 300, 5, 255},
                        {SB_ENDSCROLL, 0, 42, 42}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScrollBarStep(bar, c.code, c.thumb, c.value, 0, 255), c.expected) << c.code;
    // ScrollBarStep moves the bar as well as returning the value. In the last case the bar stands
    // at 255 and must go to 42, although the value itself does not change.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.expected);
  }
  EXPECT_EQ(ScrollBarStep(HWND(), SB_LINEDOWN, 0, 9, 0, 255), 9) << "no bar, no step";
  UserTestReset();
}

TEST(FillDialogHelpers, EffectsAndStylesMapBothWays) {
  // The place in this array is the list position. The codes are not in ascending order, so the
  // mapping cannot be worked out from the number and is checked entry by entry.
  const uint16_t effects[] = {250, 110, 100, 102, 103, 101, 108, 104, 105, 106, 107};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(EffectIndexToCode(i), effects[i]);
    EXPECT_EQ(EffectCodeToIndex(effects[i]), i);
  }
  const uint16_t styles[] = {1, 2, 3, 4, 5, 6, 65, 66, 67};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(TextureIndexToCode(i), styles[i]);
    EXPECT_EQ(TextureCodeToIndex(styles[i]), i);
  }
  // Values that belong to neither list, among them neighbours of valid codes: 7 and 64 border the
  // gap between styles 6 and 65, and 109 lies between effects 108 and 110.
  for (uint16_t outside : {0, 7, 64, 109, 251}) {
    EXPECT_EQ(EffectCodeToIndex(outside), -1) << outside;
    EXPECT_EQ(TextureCodeToIndex(outside), -1) << outside;
  }
  // The two directions fail differently: an unknown code gives -1, because 0 is a valid position,
  // while a position outside the list gives 0, which is no valid code.
  EXPECT_EQ(EffectIndexToCode(11), 0);
  EXPECT_EQ(TextureIndexToCode(-1), 0);
}

}  // namespace
