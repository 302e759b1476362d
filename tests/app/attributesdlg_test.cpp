// The attribute dialogs: line-style commands and their patterns both ways,
// the colour combo entries of a kind, typed widths and dash lengths, the
// width spin's steps; the Line Width and Line Style dialogs run by scripts;
// the Line and Fill Attributes dialog over a small drawing.
#include <gtest/gtest.h>
#include <win16/ctl3d.h>
#include <win16/win16.h>

#include <cstring>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "app/dialogs/attributesdlg.h"
#include "app/dialogs/coloredit.h"
#include "app/frame/commands.h"
#include "app/frame/msgloop.h"
#include "app/startup.h"
#include "base/dlghelp.h"
#include "base/threedlook.h"
#include "color/attributeapply.h"
#include "frame_fixture.h"
#include "model/attributes.h"
#include "base/res/dialogs.h"
#include "tests/support/dialog_script.h"
#include "base/units.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/linestyle.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

namespace {

// Checks the attribute dialogs at three levels: plain conversion functions, the modal Line Width
// and Line Style dialogs under scripts, and the modeless Line and Fill Attributes dialog opened by
// its command over a test frame. Much of the data passes through the global CurrentAttributes, so
// the fixtures whose tests change it put the defaults back, and the decimal separator with them.
// The modeless dialog has no loop of its own: its tests send messages, pump the queue and then
// compare controls, globals or the drawing's atoms.
class AttributeDialogs : public ::testing::Test {
 protected:
  void SetUp() override { InitAttributeDefaults(); }
  void TearDown() override {
    InitAttributeDefaults();
    DecimalSeparator = '.';
  }
};

TEST_F(AttributeDialogs, PatternsAndCommandsTranslateBothWays) {
  // A pattern is a row of lengths ended by a zero byte. {0, 9, 9} is solid because its first byte
  // is already the end, whatever follows. {48, 8, 8, 8, 1} has no command of its own, since a
  // fifth length stands where the pattern 48, 8, 8, 8 ends.
  struct Case {
    uint8_t dash[8];
    uint16_t command;
  } cases[] = {
      {{0, 9, 9}, CMD_LINE_SOLID},        {{32, 16}, CMD_LINE_32_16}, {{16, 16}, CMD_LINE_16_16},
      {{8, 8}, CMD_LINE_8_8},             {{4, 4}, CMD_LINE_4_4},     {{8, 32}, CMD_LINE_8_32},
      {{48, 8, 8, 8}, CMD_LINE_48_8_8_8}, {{8, 8, 4}, CMD_LINE_OTHER}, {{12, 12}, CMD_LINE_OTHER},
      {{48, 8, 8, 8, 1}, CMD_LINE_OTHER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DashPatternToCommand(c.dash), c.command) << int(c.dash[0]) << "," << int(c.dash[1]);
    // This command stands for many patterns, so there is none to set from it.
    if (c.command == CMD_LINE_OTHER) continue;
    // Setting the command over a pattern of all 9s: its bytes up to the
    // ending zero are written, the rest stay.
    std::memset(CurrentAttributes.dash, 9, sizeof CurrentAttributes.dash);
    SetDashPatternCommand(c.command);
    EXPECT_EQ(DashPatternToCommand(CurrentAttributes.dash), c.command);
    int end = 0;
    while (c.dash[end] != 0 && c.command != CMD_LINE_SOLID) ++end;
    // For {32, 16} the ending zero is byte 2, so bytes 3 to 7 must still be 9; for solid it is
    // byte 0, and bytes 1 to 7 stay.
    for (int i = end + 1; i < 8; ++i) EXPECT_EQ(CurrentAttributes.dash[i], 9) << c.command << " byte " << i;
  }
  uint8_t before[8];
  std::memcpy(before, CurrentAttributes.dash, 8);
  // A number that is none of the pattern commands must leave the pattern as it was, byte for byte.
  SetDashPatternCommand(419);
  EXPECT_EQ(std::memcmp(before, CurrentAttributes.dash, 8), 0);
}

TEST_F(AttributeDialogs, ColourEntriesFollowKindAndInks) {
  uint16_t atom[kSolidFillWords] = {};
  SetAtomHeader(atom, FK_COLOR, AT_FILL, kSolidFillWords);
  // An index of -1 means the list has no entry for the kind. The line list lacks the gradient,
  // radial and pattern entries, so a texture is 6 there and 9 in the fill list. Among plain
  // colours, the third ink at 200 alone gives entry 2, no ink at all gives 3, and other mixes give
  // 4.
  struct Case {
    uint16_t kind;
    ColorValue value;
    int fill, line;
  } cases[] = {
      {FK_NONE, {}, 1, 1},
      {FK_COLOR, {0, 0, 200, 0, 200, 128}, 2, 2},
      {FK_COLOR, {0, 0, 0, 0, 200, 128}, 3, 3},
      {FK_COLOR, {0, 0, 100, 0, 200, 128}, 4, 4},  // a grey is mixed
      {FK_COLOR, {10, 0, 200, 0, 200, 128}, 4, 4},
      {FK_NAMED_259, {}, 5, 5},
      {FK_GRADIENT, {}, 6, -1},
      {FK_RADIAL, {}, 7, -1},
      {FK_PATTERN, {}, 8, -1},
      {FK_TEXTURE, {}, 9, 6},
      {FK_NAMED_258, {}, -1, -1},
  };
  for (const Case& c : cases) {
    SetAtomColor(atom, kColorDisplayByte, kColorValueByte, c.value);
    EXPECT_EQ(FillComboIndex(c.kind, atom), c.fill) << c.kind;
    EXPECT_EQ(LineComboIndex(c.kind, atom), c.line) << c.kind;
  }
}

TEST_F(AttributeDialogs, TypedWidthsInRangeAreTakenOthersRefused) {
  // Widths are kept in sixteenths of a point: 0.25 becomes 4 and 72 becomes 1152. Text past the
  // limit is refused rather than clamped, even 72.01, and so is a number written with the
  // separator not in force.
  struct Case {
    const char* text;
    char decimal;
    bool taken;
    uint16_t units;
  } cases[] = {
      {"72", '.', true, 1152}, {"0", '.', true, 0},     {"0.25", '.', true, 4},  {"1,5", ',', true, 24},
      {"100", '.', false, 0},  {"-1", '.', false, 0},   {"abc", '.', false, 0},  {"1,5", '.', false, 0},
      {"1.5", ',', false, 0},  {"", '.', false, 0},     {"72.01", '.', false, 0},
  };
  for (const Case& c : cases) {
    DecimalSeparator = c.decimal;
    // An odd starting value, to show that refused text leaves the output unwritten.
    uint16_t units = 777;
    EXPECT_EQ(LineWidthFromText(c.text, &units), c.taken) << c.text;
    EXPECT_EQ(units, c.taken ? c.units : 777) << c.text;
  }
}

TEST_F(AttributeDialogs, DashLengthsPastTheirByteAreRefusedNotWrapped) {
  // A length is stored in quarter points, so 63.75 fills the byte with 255 and 0.3 becomes 1. 64
  // would need 256, which a byte would wrap to 0, and 70 would turn into 24; both must be refused.
  struct Case {
    double points;
    bool taken;
    uint8_t byte;
  } cases[] = {{63.75, true, 255}, {0, true, 0}, {2, true, 8}, {0.3, true, 1}, {70, false, 0}, {64, false, 0},
               {-0.25, false, 0}};
  for (const Case& c : cases) {
    uint8_t byte = 99;
    EXPECT_EQ(DashByteFromPoints(c.points, &byte), c.taken) << c.points;
    EXPECT_EQ(byte, c.taken ? c.byte : 99) << c.points;
  }
}

TEST_F(AttributeDialogs, TheWidthSpinStepsAndClamps) {
  // A step of one point that would leave the range is not taken: 71.5 stays going up and 0.5 stays
  // going down. A value already outside goes to the nearer limit instead, so 80 stepped down gives
  // 72 and not 79.
  struct Case {
    double value;
    bool up;
    double want;
  } cases[] = {{10, true, 11}, {10, false, 9}, {0.5, false, 0.5}, {0, false, 0}, {71.5, true, 71.5},
               {72, true, 72}, {80, false, 72}, {-3, true, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StepLineWidth(c.value, c.up, 0, 72), c.want) << c.value;
}

}  // namespace

namespace {

// The Line Width dialog on the headless screen, driven by a script.
class LineWidthDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded before any dialog is created, since the spin control's window class comes from this
    // library.
    spin_ = LoadLibrary("MUSCROLL.DLL");
    // In 16-bit Windows a failed LoadLibrary answers with an error code below 32 and not with a
    // null handle.
    ASSERT_GE(spin_.value, 32);
    RegisterProgramDialogs();
  }
  void TearDown() override {
    FreeLibrary(spin_);
    DecimalSeparator = '.';
  }
  // The dialog over the width; the width it ends with (the given one when
  // cancelled).
  double Run(double points, std::vector<DialogStep> steps) {
    double result = 0;
    RunScripted(std::move(steps), [points, &result] {
      // The width comes out through the captured variable, because the script runner passes back
      // just an int; the 0 returned is not used.
      result = RunLineWidthDialog(points);
      return 0;
    });
    return result;
  }
  static DialogStep Type(const char* text) {
    return [text](HWND d) { SetDlgItemText(d, IDC_LINE_WIDTH_VALUE, text); };
  }
  static DialogStep Spin(bool up) {
    return [up](HWND d) {
      // Sent to the dialog as the spin control would do it, with the control's handle in the high
      // word. SB_LINEUP raises the width.
      SendMessage(d, WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN,
                  MAKELPARAM(0, GetDlgItem(d, IDC_LINE_WIDTH_SPIN).value));
    };
  }
  HINSTANCE spin_;
};

TEST_F(LineWidthDialogTest, TypedAndSpunWidthsStayWithinTheRange) {
  struct Case {
    double start;
    std::vector<DialogStep> steps;
    double want;
  };
  std::string shown;
  auto Shown = [&shown](HWND d) { shown = DialogItemText(d, IDC_LINE_WIDTH_VALUE); };
  // Here a typed width out of range is clamped on OK, where LineWidthFromText above refuses it.
  // The spin stands still at the limit: two steps up from 71.5 leave 71.5, while up, up, down from
  // 10 passes 11 and 12 and ends at 11.
  Case cases[] = {
      {1, {Type("12.5"), Press(IDOK)}, 12.5},
      {1, {Type("100"), Press(IDOK)}, 72},  // clamped
      {1, {Type("-4"), Press(IDOK)}, 0},
      {3, {Type("abc"), Press(IDOK)}, 3},  // no number keeps the width
      {71.5, {Spin(true), Spin(true), Press(IDOK)}, 71.5},
      {0.5, {Spin(false), Press(IDOK)}, 0.5},
      {10, {Spin(true), Spin(true), Spin(false), Press(IDOK)}, 11},
      {7, {Type("30"), Press(IDCANCEL)}, 7},
  };
  // The steps are moved out of the case, so the loop variable is not const and a case can be run
  // once.
  for (Case& c : cases) EXPECT_DOUBLE_EQ(Run(c.start, std::move(c.steps)), c.want) << c.start;
  // Cancelled on purpose: what counts is the text after the spin, which must follow before the
  // dialog ends.
  Run(4, {Spin(true), Shown, Press(IDCANCEL)});
  EXPECT_EQ(shown, "5");
}

}  // namespace

namespace {

// The Line and Fill Attributes dialog opened by its command over a frame on
// the headless screen, with the colour dialogs replaced by a stand-in that
// notes their templates and answers as told.
struct ColourDialogCalls {
  std::vector<UINT> templates;
  int answer = 0;
};
ColourDialogCalls& ColourDialogs() {
  static ColourDialogCalls calls;
  return calls;
}
int StandInColourDialog(UINT templateId, HWND, const ColorDialogRequest*) {
  ColourDialogs().templates.push_back(templateId);
  return ColourDialogs().answer;
}

// Plays the user on the modeless dialog by messages. Selections and texts are put into the
// controls first and then announced, and the queue is emptied so that the effects are complete
// when a test looks at them.
class AllAttributesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    ResetFrameState();
    InitAttributeDefaults();
    // Kept apart from CurrentAttributes; the Cancel test expects it to come back to this value.
    CurrentLineStyleCommand = CMD_LINE_SOLID;
    // Saved before it is replaced, so that TearDown can give later tests the real runner back.
    savedRunner_ = ColorDialogRunner;
    ColorDialogRunner = StandInColourDialog;
    ColourDialogs() = ColourDialogCalls{};
    frame_ = CreateTestFrame();
    ASSERT_TRUE(frame_);
  }
  void TearDown() override {
    ColorDialogRunner = savedRunner_;
    UserTestReset();
    ResetFrameState();
    InitAttributeDefaults();
    DecimalSeparator = '.';
    EngineTest::TearDown();
  }
  void Open() {
    SendMessage(frame_, WM_COMMAND, CMD_ALL_ATTRIBUTES, 0);
    // The command is sent, not posted, so the frame has already stored the dialog's window here.
    dialog_ = Frame.attributesDialog;
    ASSERT_TRUE(dialog_);
    Pump();
  }
  static void Pump() {
    MSG m;
    // PeekMessage does not wait, so the loop ends as soon as the queue is empty.
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  void Notify(int id, WORD code) {
    // The 16-bit layout: the control's handle in the low word, the notification code in the high
    // one.
    SendMessage(dialog_, WM_COMMAND, WPARAM(id), MAKELPARAM(GetDlgItem(dialog_, id).value, code));
    Pump();
  }
  void Choose(int id, int entry) {
    // CB_SETCURSEL moves the selection without notifying the parent, so the change has to be
    // announced separately.
    SendDlgItemMessage(dialog_, id, CB_SETCURSEL, WPARAM(entry), 0);
    Notify(id, CBN_SELCHANGE);
  }
  // Within this fixture it hides the script helper of the same name: it presses at once instead of
  // returning a step.
  void Press(int id) { Notify(id, BN_CLICKED); }
  void TypeWidth(const char* text) {
    // The text goes into the combo's edit child, which reports the change as it does for typing.
    SetWindowText(GetWindow(GetDlgItem(dialog_, IDC_ATTR_WIDTH), GW_CHILD), text);
    Pump();
  }
  // Cut to a signed 16-bit value, so that the answer for no selection reads as -1.
  int Entry(int id) const { return int(int16_t(SendDlgItemMessage(dialog_, id, CB_GETCURSEL, 0, 0))); }
  int Height() const {
    RECT r;
    GetWindowRect(dialog_, &r);
    return r.bottom - r.top;
  }
  // A closed rectangle of the current attributes, drawn as one step.
  static void DrawRectangle(Coord x) {
    ObjectWriter w;
    w.Path();
    w.Subpath({x, Coord(x + 100), 0, 50});
    w.Style(FK_COLOR);
    w.Fill(FK_COLOR);
    w.Move(x, 0);
    w.LineTo(Coord(x + 100), 0);
    w.LineTo(Coord(x + 100), 50);
    w.LineTo(x, 50);
    w.CloseAll();
    Buffer(w.words());
    ModifyRequest rq{};
    // Results from 0x4000 up count as errors; a lower one means the step was done.
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
  }
  static const uint16_t* LineOf(int index) {
    const uint16_t* object = Live(1)[size_t(index)];
    // The search starts behind the object's header and stops at its end, so an atom of the next
    // object cannot be found.
    return FindLineStyleAtom(object + kInstHeaderWords, object + AtomLength(object));
  }
  static const uint16_t* FillOf(int index) {
    const uint16_t* object = Live(1)[size_t(index)];
    return FindFillAtom(object + kInstHeaderWords, object + AtomLength(object));
  }
  // The cap is in the lowest two bits of a byte it shares with the join.
  static int CapOf(int index) { return AtomByte(LineOf(index), kLineCapJoinByte) & 3; }

  HWND frame_, dialog_;
  int (*savedRunner_)(UINT, HWND, const ColorDialogRequest*) = nullptr;
};

TEST_F(AllAttributesTest, MatchShowsNoChangeWhereObjectsDifferAndApplyKeepsThoseGroups) {
  // One point, in sixteenths; the second rectangle gets two points, so the width is what the
  // selected objects do not share.
  CurrentAttributes.lineWidth = 16;
  DrawRectangle(0);
  CurrentAttributes.lineWidth = 32;
  DrawRectangle(200);
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  ObjectsSelected = 1;
  Open();
  Press(IDC_ATTR_MATCH);
  // Entry 0 is No Change, so in the cap, start and end lists an entry is the attribute's value
  // plus one.
  EXPECT_EQ(Entry(IDC_ATTR_WIDTH), 0);
  EXPECT_EQ(DialogItemText(dialog_, IDC_ATTR_WIDTH), "No Change");
  EXPECT_NE(Entry(IDC_ATTR_LINE_COLOUR), 0) << "the colour is shared";
  // A round cap and a black fill, applied: each keeps its own width.
  Choose(IDC_ATTR_CAP, 2);
  Choose(IDC_ATTR_FILL_COLOUR, 2);
  Press(IDC_ATTR_APPLY);
  ASSERT_TRUE(IsWindow(dialog_)) << "Apply leaves the dialog open";
  EXPECT_EQ(AtomWord(LineOf(0), kLineWidth), 16);
  EXPECT_EQ(AtomWord(LineOf(1), kLineWidth), 32);
  for (int i : {0, 1}) {
    // Entry 2 of the cap list stands for the value 1.
    EXPECT_EQ(CapOf(i), 1) << i;
    EXPECT_EQ(AtomColorValue(FillOf(i), kColorValueByte).black, 200) << i;
  }
  // One undo step takes both back.
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  for (int i : {0, 1}) EXPECT_EQ(CapOf(i), 0) << i;
}

TEST_F(AllAttributesTest, TypedWidthsOutsideZeroToSeventyTwoPointsAreIgnored) {
  Open();
  // Unlike the Line Width dialog, this one ignores 100 instead of clamping it: the width stays at
  // the 16 set before the text is typed.
  struct Case {
    const char* text;
    char decimal;
    uint16_t width;  // the width after it, from 16
  } cases[] = {{"100", '.', 16}, {"72", '.', 1152}, {"abc", '.', 16}, {"-2", '.', 16},
               {"1,5", ',', 24}, {"1.5", ',', 16},  {"0", '.', 0}};
  for (const Case& c : cases) {
    CurrentAttributes.lineWidth = 16;
    DecimalSeparator = c.decimal;
    TypeWidth(c.text);
    EXPECT_EQ(CurrentAttributes.lineWidth, c.width) << c.text;
  }
  // A width picked from the list.
  DecimalSeparator = '.';
  Choose(IDC_ATTR_WIDTH, 5);  // 1 point
  // The last typed case left the width at 0, so the 16 must come from the pick.
  EXPECT_EQ(CurrentAttributes.lineWidth, 16);
  Choose(IDC_ATTR_WIDTH, 0);
  // No Change takes the width out of the groups Apply writes, which is how objects keep widths of
  // their own.
  EXPECT_EQ(AttributesDialogMask().group[AG_LINE_WIDTH], 0);
}

TEST_F(AllAttributesTest, ColourEntriesSetTheKindOrEditItInItsDialog) {
  Open();
  struct Case {
    int list, entry, answer;
    uint16_t kindBefore, kindAfter;
    UINT dialog;  // 0: none opened
  } cases[] = {
      {IDC_ATTR_FILL_COLOUR, 2, 0, FK_GRADIENT, FK_COLOR, 0},  // Black: plain black at once
      {IDC_ATTR_FILL_COLOUR, 1, 0, FK_COLOR, FK_NONE, 0},
      {IDC_ATTR_FILL_COLOUR, 4, 0, FK_GRADIENT, FK_GRADIENT, 2042},  // Mix cancelled: the kind stays
      {IDC_ATTR_FILL_COLOUR, 6, 1, FK_COLOR, FK_GRADIENT, 2044},
      {IDC_ATTR_FILL_COLOUR, 9, 1, FK_COLOR, FK_TEXTURE, 2045},
      {IDC_ATTR_LINE_COLOUR, 3, 0, FK_NONE, FK_COLOR, 0},
      {IDC_ATTR_LINE_COLOUR, 1, 0, FK_COLOR, FK_NONE, 0},
      {IDC_ATTR_LINE_COLOUR, 6, 0, FK_COLOR, FK_COLOR, 2050},
      {IDC_ATTR_LINE_COLOUR, 5, 1, FK_COLOR, FK_NAMED_259, 2047},
  };
  for (const Case& c : cases) {
    const bool fill = c.list == IDC_ATTR_FILL_COLOUR;
    uint16_t& kind = fill ? CurrentAttributes.fillKind : CurrentAttributes.lineKind;
    kind = c.kindBefore;
    ColourDialogs() = ColourDialogCalls{{}, c.answer};
    Choose(c.list, c.entry);
    EXPECT_EQ(kind, c.kindAfter) << c.list << " " << c.entry;
    EXPECT_EQ(ColourDialogs().templates, c.dialog ? std::vector<UINT>{c.dialog} : std::vector<UINT>{})
        << c.list << " " << c.entry;
    // The list must agree with the kind in force, so a cancelled pick has to be taken back: after
    // entry 4 is cancelled over a gradient, the fill list shows 6 again.
    EXPECT_EQ(Entry(c.list), fill ? FillComboIndex(kind, CurrentAttributes.startColour)
                                  : LineComboIndex(kind, CurrentAttributes.lineColour));
  }
  // Black over a gradient is plain black.
  CurrentAttributes.fillKind = FK_GRADIENT;
  ColourDialogs() = ColourDialogCalls{};
  Choose(IDC_ATTR_FILL_COLOUR, 2);
  const ColorValue black = AtomColorValue(CurrentAttributes.startColour, kColorValueByte);
  EXPECT_EQ(black.black, 200);
  EXPECT_EQ(black.magenta + black.cyan + black.yellow, 0);
  EXPECT_TRUE(ColourDialogs().templates.empty());
  // A double click on the line swatch edits a black line as a mixed colour.
  ColourDialogs() = ColourDialogCalls{};
  CurrentAttributes.lineKind = FK_COLOR;
  Choose(IDC_ATTR_LINE_COLOUR, 2);
  Notify(IDC_ATTR_LINE_SWATCH, BN_DOUBLECLICKED);
  // The same template that entry 4 of the fill list opens.
  EXPECT_EQ(ColourDialogs().templates, std::vector<UINT>{2042});
}

TEST_F(AllAttributesTest, CancelRestoresTheAttributesItOpenedWith) {
  AttributeSet before;
  SaveAttributes(&before);
  Open();
  Choose(IDC_ATTR_CAP, 3);
  Choose(IDC_ATTR_START, 4);
  Choose(IDC_ATTR_STYLE, 3);
  Choose(IDC_ATTR_FILL_COLOUR, 1);
  TypeWidth("9");
  // Shows that the choices reach the globals while the dialog is open; without that, the
  // comparison after Cancel would prove nothing.
  EXPECT_EQ(CurrentAttributes.cap, 2);
  EXPECT_EQ(CurrentAttributes.startEnd, 3);
  EXPECT_EQ(CurrentLineStyleCommand, CMD_LINE_16_16);
  Press(IDCANCEL);
  EXPECT_FALSE(IsWindow(dialog_));
  EXPECT_FALSE(Frame.attributesDialog);
  AttributeSet after;
  SaveAttributes(&after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(CurrentLineStyleCommand, CMD_LINE_SOLID);
}

TEST_F(AllAttributesTest, ItOpensWhereItWasLastClosed) {
  ForgetModelessPositions();
  Open();
  SetWindowPos(dialog_, HWND(), 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Press(IDOK);
  EXPECT_FALSE(IsWindow(dialog_));
  ForgetModelessPositions();  // read back from the settings file
  Open();
  RECT r;
  GetWindowRect(dialog_, &r);
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 90);
}

TEST_F(AllAttributesTest, AChangeElsewhereIsShownAtOnce) {
  Open();
  EXPECT_EQ(Entry(IDC_ATTR_LINE_COLOUR), 2);
  // Written straight into the globals, which the dialog does not notice until the views are told.
  CurrentAttributes.lineKind = FK_NONE;
  CurrentAttributes.fillKind = FK_PATTERN;
  CurrentAttributes.endEnd = 4;
  TellAttributeViews();  // what the colour bar does after a pick
  EXPECT_EQ(Entry(IDC_ATTR_LINE_COLOUR), 1);
  EXPECT_EQ(Entry(IDC_ATTR_FILL_COLOUR), 8);
  EXPECT_EQ(Entry(IDC_ATTR_END), 5);
  EXPECT_EQ(DialogItemText(dialog_, IDC_ATTR_WIDTH), "1.00");
}

TEST_F(AllAttributesTest, MoreShowsTheLowerPartAndTheCaptionBoxesRollItUp) {
  Open();
  const int compact = Height();
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog_, IDC_ATTR_CAP)));
  EXPECT_EQ(DialogItemText(dialog_, IDC_ATTR_MORE), "Mor&e >>");
  Press(IDC_ATTR_MORE);
  EXPECT_GT(Height(), compact);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog_, IDC_ATTR_CAP)));
  EXPECT_EQ(DialogItemText(dialog_, IDC_ATTR_MORE), "L&ess <<");
  const int full = Height();
  // The part of the frame that was hit travels in wParam, so no mouse position is needed.
  SendMessage(dialog_, WM_NCLBUTTONDOWN, HTMINBUTTON, 0);
  Pump();
  // Lower than the compact form, so this is a third height and not merely the lower part being
  // hidden.
  EXPECT_LT(Height(), compact) << "rolled up to its caption";
  SendMessage(dialog_, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  Pump();
  // Unrolling returns to the height before rolling up, so the lower part opened by More is still
  // shown.
  EXPECT_EQ(Height(), full);
  Press(IDC_ATTR_MORE);
  EXPECT_EQ(Height(), compact);
}

TEST_F(AllAttributesTest, TabMovesTheFocusThroughTheMessageLoop) {
  Open();
  SetFocus(GetDlgItem(dialog_, IDC_ATTR_FILL_COLOUR));
  LoopTargets targets{frame_, Frame.mdiClient, HACCEL(), {AllAttributesDialog, HWND(), HWND()}, kToolSelection};
  // Built by hand as the loop would fetch it, addressed to the control with the focus.
  MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  // The message must be taken as dialog navigation and not reach the frame as a key for the tool.
  EXPECT_EQ(RouteMessage(targets, &tab), MessageRoute::ToDialog);
  Pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, IDC_ATTR_LINE_COLOUR));
}

TEST_F(AllAttributesTest, WithTheThreeDLookItStandsOnTheButtonFace) {
  ASSERT_TRUE(Ctl3dRegister(AppInstance));
  // Set before the dialog is opened, so that it is created with the look in force.
  Ctl3dActive = 1;
  Open();
  // The top byte is masked off on both sides, leaving the three colour bytes to compare.
  const COLORREF face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  HDC dc = GetDC(dialog_);
  SendMessage(dialog_, WM_ERASEBKGND, WPARAM(dc.value), 0);
  EXPECT_EQ(GetPixel(dc, 2, 2) & 0xFFFFFF, face);
  HWND label = GetDlgItem(dialog_, IDC_ATTR_LINE_LABEL);
  // A nonzero answer is the brush for the label's background. The handler also sets the background
  // colour in the device context, which is read next.
  EXPECT_NE(SendMessage(dialog_, WM_CTLCOLOR, WPARAM(dc.value), MAKELPARAM(label.value, CTLCOLOR_STATIC)), 0);
  EXPECT_EQ(GetBkColor(dc) & 0xFFFFFF, face);
  ReleaseDC(dialog_, dc);
  Press(IDCANCEL);
  // The fixture does not reset this, so the test undoes it after the dialog has closed.
  Ctl3dActive = 0;
  Ctl3dUnregister(AppInstance);
}

TEST_F(AllAttributesTest, OwnerDrawnItemsAreMeasuredByTheDialogFont) {
  // Item -1 is the combo's own field, the others are rows of its list. With a font height of 16 a
  // style row takes 14 but its field 16 even at font height 0; cap rows take 18 at either font
  // height.
  struct Case {
    int control, item, font, height;
  } cases[] = {{IDC_ATTR_STYLE, 0, 16, 14}, {IDC_ATTR_CAP, 0, 16, 18}, {IDC_ATTR_JOIN, 3, 16, 18},
               {IDC_ATTR_START, 0, 16, 16}, {IDC_ATTR_END, -1, 16, 16}, {IDC_ATTR_STYLE, -1, 0, 16},
               {IDC_ATTR_CAP, 2, 0, 18}};
  for (const Case& c : cases)
    EXPECT_EQ(AttributeItemHeight(c.control, c.item, c.font), c.height) << c.control << " " << c.item;
}

}  // namespace

namespace {

// The Line Style dialog, run modally under a script.
class LineStyleDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAttributeDefaults();
    RegisterProgramDialogs();
    // The journal keeps growing from test to test, so beeps are counted from this mark.
    beeps_ = MessageBeepJournal().size();
  }
  void TearDown() override {
    InitAttributeDefaults();
    DecimalSeparator = '.';
  }
  int Run(std::vector<DialogStep> steps) {
    return RunScripted(std::move(steps), [] { return RunLineStyleDialog(HWND()); });
  }
  size_t Beeps() const { return MessageBeepJournal().size() - beeps_; }
  size_t beeps_ = 0;
};

TEST_F(LineStyleDialogTest, FieldsPastTheirByteAreRefusedWithABeep) {
  // Fields are in points and stored as quarter points, so 63.75 gives 255 and 2 gives 8. 64 would
  // need 256, one more than the byte holds.
  struct Case {
    const char* text;
    char decimal;
    int byte;  // -1: refused
  } cases[] = {{"63.75", '.', 255}, {"2", '.', 8},   {"0.25", '.', 1},  {"1,5", ',', 6}, {"70", '.', -1},
               {"64", '.', -1},     {"-1", '.', -1}, {"abc", '.', -1}, {"1.5", ',', -1}};
  for (const Case& c : cases) {
    const uint8_t start[8] = {32, 16, 0, 0, 0, 0, 0, 0};
    std::memcpy(CurrentAttributes.dash, start, 8);
    DecimalSeparator = c.decimal;
    beeps_ = MessageBeepJournal().size();
    std::vector<DialogStep> steps{TypeInto(IDC_LINE_STYLE_FIRST, c.text), Press(IDOK)};
    // A refused OK leaves the dialog open, so the script needs Cancel to end it; an accepted one
    // has already closed it.
    if (c.byte < 0) steps.push_back(Press(IDCANCEL));
    const int result = Run(std::move(steps));
    EXPECT_EQ(result, c.byte < 0 ? 0 : 1) << c.text;
    EXPECT_EQ(CurrentAttributes.dash[0], c.byte < 0 ? 32 : c.byte) << c.text;
    // The second field is not typed into and must keep its 16 whether or not the first was
    // accepted.
    EXPECT_EQ(CurrentAttributes.dash[1], 16) << c.text;
    EXPECT_EQ(Beeps(), c.byte < 0 ? 1u : 0u) << c.text;
  }
}

TEST_F(LineStyleDialogTest, FieldsShowTheBytesInPointsAndOkKeepsThem) {
  // The fourth length, 2, is not among the three fields read here, yet OK must keep it: all eight
  // bytes are compared.
  const uint8_t dash[8] = {1, 3, 255, 2, 0, 0, 0, 0};
  std::memcpy(CurrentAttributes.dash, dash, 8);
  std::string shown[3];
  auto Read = [&shown](HWND d) {
    // The three fields have consecutive ids.
    for (int i = 0; i < 3; ++i) shown[i] = DialogItemText(d, IDC_LINE_STYLE_FIRST + i);
  };
  EXPECT_EQ(Run({Read, Press(IDOK)}), 1);
  EXPECT_EQ(shown[0], "0.25");
  EXPECT_EQ(shown[1], "0.75");
  EXPECT_EQ(shown[2], "63.75");
  EXPECT_EQ(std::memcmp(CurrentAttributes.dash, dash, 8), 0);
}

TEST_F(LineStyleDialogTest, ThePreviewDrawsTheFieldsAtAPixelPerTwoQuarterPoints) {
  const uint8_t dash[8] = {8, 8, 0, 0, 0, 0, 0, 0};  // 2 points on, 2 off
  std::memcpy(CurrentAttributes.dash, dash, 8);
  // The strip's middle row: where dashes are.
  std::string row;
  auto Strip = [&row](HWND d) {
    row.clear();
    HDC dc = GetDC(d);
    RECT client;
    GetClientRect(d, &client);
    for (int x = 0; x < client.right; ++x) row += (GetPixel(dc, x, 8) & 0xFFFFFF) == 0 ? '#' : '.';
    ReleaseDC(d, dc);
  };
  std::string sample, afterRefusal;
  // Copies the row aside, since the next reading of the strip overwrites it.
  auto Keep = [&](std::string* into) { return [&row, into](HWND) { *into = row; }; };
  // After the unreadable text this message makes the dialog take in its fields again, which gives
  // the one beep and the blank strip expected below.
  auto Refresh = [](HWND d) { SendMessage(d, WM_USER + 13, 0, 0); };
  Run({Strip, Keep(&sample), TypeInto(IDC_LINE_STYLE_FIRST, "x"), Refresh, Strip, Keep(&afterRefusal),
       Press(IDCANCEL)});
  // The check starts at the first dash, so it does not depend on where the strip begins in the
  // window.
  const size_t first = sample.find('#');
  ASSERT_NE(first, std::string::npos);
  // A length of 8 quarter points at two to a pixel makes 4 pixels, hence four on, four off and
  // four on again.
  EXPECT_EQ(sample.substr(first, 12), "####....####");
  EXPECT_EQ(afterRefusal.find('#'), std::string::npos) << "nothing read, nothing drawn";
  EXPECT_EQ(Beeps(), 1u);
}

}  // namespace
