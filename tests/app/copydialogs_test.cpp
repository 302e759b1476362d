// The Linear, Rectangular and Circular Copy dialogs run modally on the
// headless screen: typed values to what is stored, what the user is told
// and whether the dialog stays; Cancel puts back the settings it opened
// with; the centre modes of the circular dialog; Help.
#include "app/dialogs/copydialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/arrange.h"
#include "render/views.h"
#include "tests/support/dialog_script.h"

namespace {

using Settings = std::vector<int16_t>;
Settings Read(const int16_t* s) { return Settings(s, s + 4); }
void Write(int16_t* s, Settings v) { std::memcpy(s, v.data(), 8); }

// The dialogs over a drawing with one selected path from (0, 0) to
// (20, 5); inches with the decimal comma.
class CopyDialogs : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::memcpy(saved_[0], LinearCopySettings, 8);
    std::memcpy(saved_[1], RectangularCopySettings, 8);
    std::memcpy(saved_[2], CircularCopySettings, 8);
    savedUnit_ = MeasurementUnits;
    savedDecimal_ = DecimalSeparator;
    savedOrigin_ = RulerOrigin;
    SetMeasurementUnits(MU_INCHES);
    DecimalSeparator = ',';
    UserTestReset();
    MessageBoxJournalClear();
    ASSERT_LT(Draw(0, 0), 0x4000);
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    std::memcpy(LinearCopySettings, saved_[0], 8);
    SetRectangularCopySettings(saved_[1]);
    std::memcpy(CircularCopySettings, saved_[2], 8);
    SetMeasurementUnits(savedUnit_);
    DecimalSeparator = savedDecimal_;
    SetRulerOrigin(savedOrigin_);
    EngineTest::TearDown();
  }
  static int Run(uint16_t sub, std::vector<DialogStep> steps) {
    return RunScripted(std::move(steps), [sub] { return RunCopyDialog(sub, HWND()); }, ScriptedWindows::kFirstOnly);
  }
  static std::string Told() {
    std::string s;
    for (const MessageBoxRecord& m : MessageBoxJournal()) s += m.caption + ": " + m.text + ";";
    return s;
  }
  static size_t Beeps() { return MessageBeepJournal().size(); }

  int16_t saved_[3][4];
  int16_t savedUnit_;
  char savedDecimal_;
  CoordPoint savedOrigin_;
};

constexpr const char* kTooMany = "Copy selected items: This action would exceed\nthe maximum number for copies.;";
constexpr const char* kNoSpacing = "Copy selected items: Specify spacing from one copy to the next.;";
constexpr const char* kOffPage = "Copy selected items: This action would put object too far off page.;";

// The step after a refused OK: the settings as stored, then Cancel.
DialogStep ReadAndCancel(const int16_t* settings, Settings* stored, bool* open) {
  return [=](HWND d) {
    *stored = Read(settings);
    *open = IsWindow(d) && GetActiveWindow() == d;
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  };
}

struct Outcome {
  Settings stored;     // the settings after OK, before the dialog ends or is cancelled
  std::string told;    // the message boxes
  bool beeped;
  bool open;           // the dialog stayed after OK
};

// Linear: the values typed, relative or polar, to the outcome of OK.
TEST_F(CopyDialogs, LinearCopyTakesItsValuesOrRefusesThem) {
  struct Case {
    bool polar;
    const char *count, *x, *y;
    Outcome want;
  };
  const Case cases[] = {
      {false, "3", "1", "0,5", {{3, 1, 1152, 576}, "", false, false}},
      {true, "2", "2", "90", {{2, 2, 0, 2304}, "", false, false}},
      {true, "5", "1", "180,0", {{5, 2, -1152, 0}, "", false, false}},
      {true, "4", "1", "-45", {{4, 2, 815, -815}, "", false, false}},
      {false, "0", "1", "0", {{1, 1, 1152, 0}, "", true, true}},
      {false, "10001", "1", "0", {{10001, 1, 1152, 0}, kTooMany, false, true}},
      {false, "4", "0", "0", {{4, 1, 0, 0}, kNoSpacing, false, true}},
      // 40 copies of 1 in. would pass the page's far edge; 40 x 1152 wraps in
      // 16 bits to a small negative step and must not slip through.
      {false, "40", "1", "0", {{40, 1, 1152, 0}, kOffPage, false, true}},
      {false, "57", "10", "0", {{57, 1, 11520, 0}, kOffPage, false, true}},
      // Not numbers: refused by the field, nothing stored.
      {false, "x", "1", "0", {{5, 1, 1152, 1152}, "", true, true}},
      {false, "3", "1.5", "0", {{5, 1, 1152, 1152}, "", true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " " + c.x + " " + c.y);
    Write(LinearCopySettings, {5, 1, 1152, 1152});
    MessageBoxJournalClear();
    const size_t beeps = Beeps();
    Settings stored;
    bool open = false;
    std::vector<DialogStep> steps = {Press(c.polar ? IDC_COPY_POLAR : IDC_COPY_RELATIVE),
                                     TypeInto(IDC_COPY_COUNT, c.count), TypeInto(IDC_COPY_X, c.x),
                                     TypeInto(IDC_COPY_Y, c.y), Press(IDOK)};
    if (c.want.open) steps.push_back(ReadAndCancel(LinearCopySettings, &stored, &open));
    const int r = Run(AS_LINEAR_COPIES, std::move(steps));
    if (!open) stored = Read(LinearCopySettings);
    EXPECT_EQ(stored, c.want.stored);
    EXPECT_EQ(Told(), c.want.told);
    EXPECT_EQ(Beeps() > beeps, c.want.beeped);
    EXPECT_EQ(open, c.want.open);
    EXPECT_EQ(r, c.want.open ? 0 : 1);
    // Cancel after a refused OK puts back what the dialog opened with.
    if (open) {
      EXPECT_EQ(Read(LinearCopySettings), (Settings{5, 1, 1152, 1152}));
    }
  }
}

// The polar labels and values shown for the stored step; the radio buttons
// relabel the fields and leave the numbers.
TEST_F(CopyDialogs, LinearCopyShowsThePolarStepAndRelabels) {
  Write(LinearCopySettings, {6, 2, 0, 2304});
  std::string shown, relabelled;
  auto look = [](HWND d) {
    return DialogItemText(d, IDC_COPY_COUNT) + "|" + DialogItemText(d, IDC_COPY_LABEL_X) + DialogItemText(d, IDC_COPY_X) +
           DialogItemText(d, IDC_COPY_UNIT_X) + "|" + DialogItemText(d, IDC_COPY_LABEL_Y) +
           DialogItemText(d, IDC_COPY_Y) + DialogItemText(d, IDC_COPY_UNIT_Y);
  };
  EXPECT_EQ(Run(AS_LINEAR_COPIES, {[&](HWND d) { shown = look(d); }, Click(IDC_COPY_RELATIVE),
                                   [&](HWND d) { relabelled = look(d); }, Press(IDC_DIALOG_HELP), Press(IDCANCEL)}),
            0);
  EXPECT_EQ(shown, "6|Dista&nce:2in.|An&gle:90,0deg");
  EXPECT_EQ(relabelled, "6|Hori&zontal:2in.|&Vertical:90,0in.");
  EXPECT_EQ(LastHelpRequest.context, 141);
}

// Rectangular: rows and columns from 1 to 2000, both spacings non-zero,
// the whole grid on the page.
TEST_F(CopyDialogs, RectangularCopyTakesItsValuesOrRefusesThem) {
  struct Case {
    const char *rows, *rowSpacing, *columns, *columnSpacing;
    Outcome want;
  };
  const Case cases[] = {
      {"2", "0,5", "3", "1", {{2, 3, 576, 1152}, "", false, false}},
      {"0", "1", "3", "1", {{1, 3, 1152, 1152}, "", true, true}},
      {"2", "1", "0", "1", {{2, 1, 1152, 1152}, "", true, true}},
      {"2001", "1", "3", "1", {{2001, 3, 1152, 1152}, kTooMany, false, true}},
      {"2", "1", "3", "0", {{2, 3, 1152, 0}, kNoSpacing, false, true}},
      {"2000", "-1", "2", "1", {{2000, 2, -1152, 1152}, kOffPage, false, true}},
      {"2", "1", "x", "1", {{5, 5, 1152, 1152}, "", true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rows) + " " + c.rowSpacing + " " + c.columns + " " + c.columnSpacing);
    SetRectangularCopySettings({5, 5, 1152, 1152});
    MessageBoxJournalClear();
    const size_t beeps = Beeps();
    Settings stored;
    bool open = false;
    std::vector<DialogStep> steps = {TypeInto(IDC_COPY_ROWS, c.rows), TypeInto(IDC_COPY_ROW_SPACING, c.rowSpacing),
                                     TypeInto(IDC_COPY_COLUMNS, c.columns),
                                     TypeInto(IDC_COPY_COLUMN_SPACING, c.columnSpacing), Press(IDOK)};
    if (c.want.open) steps.push_back(ReadAndCancel(RectangularCopySettings, &stored, &open));
    const int r = Run(AS_RECTANGULAR_COPIES, std::move(steps));
    if (!open) stored = Read(RectangularCopySettings);
    EXPECT_EQ(stored, c.want.stored);
    EXPECT_EQ(Told(), c.want.told);
    EXPECT_EQ(Beeps() > beeps, c.want.beeped);
    EXPECT_EQ(open, c.want.open);
    EXPECT_EQ(r, c.want.open ? 0 : 1);
    if (open) {
      EXPECT_EQ(Read(RectangularCopySettings), (Settings{5, 5, 1152, 1152}));
    }
  }
}

// Circular: the count from 1 to 3600; the centre is the last point or the
// ruler origin plus the typed measures; typing a centre chooses "At:".
TEST_F(CopyDialogs, CircularCopyTakesItsCountAndCentre) {
  SetRulerOrigin({1000, 2000});
  StoreLastPoint({300, 400});
  struct Case {
    bool at;
    const char *count, *x, *y;
    Outcome want;
  };
  const Case cases[] = {
      {true, "8", "1", "-0,5", {{8, 1, 2152, 1424}, "", false, false}},
      {false, "12", "x", "x", {{12, 0, 1000, 2000}, "", false, false}},
      {false, "0", "", "", {{1, 0, -13824, -13824}, "", true, true}},
      {false, "3601", "", "", {{3601, 0, -13824, -13824}, kTooMany, false, true}},
      {true, "4", "x", "1", {{10, 0, -13824, -13824}, "", true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " " + c.x + " " + c.y);
    Write(CircularCopySettings, {10, 0, -13824, -13824});
    MessageBoxJournalClear();
    const size_t beeps = Beeps();
    Settings stored;
    bool open = false;
    std::vector<DialogStep> steps = {TypeInto(IDC_COPY_COUNT, c.count)};
    if (c.at) {
      steps.push_back(TypeInto(IDC_COPY_X, c.x));
      steps.push_back(TypeInto(IDC_COPY_Y, c.y));
    }
    steps.push_back(Press(IDOK));
    if (c.want.open) steps.push_back(ReadAndCancel(CircularCopySettings, &stored, &open));
    const int r = Run(AS_CIRCULAR_COPIES, std::move(steps));
    if (!open) stored = Read(CircularCopySettings);
    EXPECT_EQ(stored, c.want.stored);
    EXPECT_EQ(Told(), c.want.told);
    EXPECT_EQ(Beeps() > beeps, c.want.beeped);
    EXPECT_EQ(open, c.want.open);
    EXPECT_EQ(r, c.want.open ? 0 : 1);
    if (open) {
      EXPECT_EQ(Read(CircularCopySettings), (Settings{10, 0, -13824, -13824}));
    }
  }
}

// The dialog opens on the stored centre relative to the ruler origin;
// "At last point" shows the last point; typing chooses "At:".
TEST_F(CopyDialogs, CircularCopyCentreModes) {
  SetRulerOrigin({1152, 0});
  StoreLastPoint({576, 1152});
  // An outline view whose last point has been set.
  const int16_t savedSlot = CurrentViewSlot, savedState = LastPointState;
  const int16_t savedKind = ViewSlots[0].viewKind;
  CurrentViewSlot = 0;
  ViewSlots[0].viewKind = kViewOutline;
  LastPointState = 2;
  Write(CircularCopySettings, {6, 1, 2304, 2304});
  std::string opened, atLast, typed;
  auto look = [](HWND d) {
    return DialogItemText(d, IDC_COPY_X) + " " + DialogItemText(d, IDC_COPY_Y) + " " +
           std::to_string(IsDlgButtonChecked(d, IDC_COPY_AT_LAST_POINT)) +
           std::to_string(IsDlgButtonChecked(d, IDC_COPY_AT));
  };
  EXPECT_EQ(Run(AS_CIRCULAR_COPIES, {[&](HWND d) { opened = look(d); }, Click(IDC_COPY_AT_LAST_POINT),
                                     [&](HWND d) { atLast = look(d); }, TypeInto(IDC_COPY_X, "3"),
                                     [&](HWND d) { typed = look(d); }, Press(IDC_DIALOG_HELP), Press(IDCANCEL)}),
            0);
  EXPECT_EQ(opened, "1 2 01");
  EXPECT_EQ(atLast, "-0,5 1 10");
  EXPECT_EQ(typed, "3 1 01");
  EXPECT_EQ(LastHelpRequest.context, 143);
  EXPECT_EQ(Read(CircularCopySettings), (Settings{6, 1, 2304, 2304}));
  CurrentViewSlot = savedSlot;
  LastPointState = savedState;
  ViewSlots[0].viewKind = savedKind;
}

}  // namespace
