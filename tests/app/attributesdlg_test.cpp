// The attribute dialogs' logic: line-style commands and their patterns both
// ways, the colour combo entries of a kind, typed widths and dash lengths,
// and the width spin's steps.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/attributesdlg.h"
#include "app/entrypoints.h"
#include "base/res/dialogs.h"
#include "tests/support/dialog_script.h"
#include "base/units.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/linestyle.h"

namespace {

class AttributeDialogs : public ::testing::Test {
 protected:
  void SetUp() override { InitAttributeDefaults(); }
  void TearDown() override {
    InitAttributeDefaults();
    DecimalSeparator = '.';
  }
};

TEST_F(AttributeDialogs, PatternsAndCommandsTranslateBothWays) {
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
    if (c.command == CMD_LINE_OTHER) continue;
    // Setting the command over a pattern of all 9s: its bytes up to the
    // ending zero are written, the rest stay.
    std::memset(CurrentAttributes.dash, 9, sizeof CurrentAttributes.dash);
    SetDashPatternCommand(c.command);
    EXPECT_EQ(DashPatternToCommand(CurrentAttributes.dash), c.command);
    int end = 0;
    while (c.dash[end] != 0 && c.command != CMD_LINE_SOLID) ++end;
    for (int i = end + 1; i < 8; ++i) EXPECT_EQ(CurrentAttributes.dash[i], 9) << c.command << " byte " << i;
  }
  uint8_t before[8];
  std::memcpy(before, CurrentAttributes.dash, 8);
  SetDashPatternCommand(419);
  EXPECT_EQ(std::memcmp(before, CurrentAttributes.dash, 8), 0);
}

TEST_F(AttributeDialogs, ColourEntriesFollowKindAndInks) {
  uint16_t atom[kSolidFillWords] = {};
  SetAtomHeader(atom, FK_COLOR, AT_FILL, kSolidFillWords);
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
    uint16_t units = 777;
    EXPECT_EQ(LineWidthFromText(c.text, &units), c.taken) << c.text;
    EXPECT_EQ(units, c.taken ? c.units : 777) << c.text;
  }
}

TEST_F(AttributeDialogs, DashLengthsPastTheirByteAreRefusedNotWrapped) {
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
    spin_ = LoadLibrary("MUSCROLL.DLL");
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
  for (Case& c : cases) EXPECT_DOUBLE_EQ(Run(c.start, std::move(c.steps)), c.want) << c.start;
  Run(4, {Spin(true), Shown, Press(IDCANCEL)});
  EXPECT_EQ(shown, "5");
}

}  // namespace
