// Typed numbers and lengths, their texts in every unit with the locale's
// decimal character, the field readers' refusals, and the placement of
// dialogs and modeless dialogs on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/dlgfields.h"
#include "base/dlghelp.h"
#include "base/settings.h"
#include "base/units.h"

namespace {

// Sets the unit and the locale's decimal character for one test, through
// WIN.INI as the program reads it, and puts both back afterwards.
class UnitsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSettingsGlobals(false); }
  void TearDown() override {
    WriteProfileString("intl", "sDecimal", ".");
    ReadDecimalSeparator();
    InitSettingsGlobals(false);
  }
  // The order matters: ReadDecimalSeparator loads DecimalSeparator from the profile, so the text
  // has to be written first.
  static void UseDecimal(const char* separator) {
    WriteProfileString("intl", "sDecimal", separator);
    ReadDecimalSeparator();
  }
};

TEST_F(UnitsTest, DecimalCharacterComesFromWinIni) {
  UseDecimal(",");
  EXPECT_EQ(DecimalSeparator, ',');
  WriteProfileString("intl", "sDecimal", nullptr);  // no key: the point
  ReadDecimalSeparator();
  EXPECT_EQ(DecimalSeparator, '.');
}

TEST_F(UnitsTest, WholeNumberFieldsTakeAndRefuse) {
  struct Case {
    const char* text;
    int16_t allowMinus;
    uint16_t refused;
    int16_t value;
  };
  // A blank ends the number and the rest is ignored, so "12 x" gives 12, while "12x" is refused.
  // An empty field counts as 0. A minus passes only with allowMinus, and the range is symmetric:
  // -32768 is refused although 16 bits could hold it.
  const Case cases[] = {
      {"  12  ", 0, 0, 12}, {"", 0, 0, 0},          {"   ", 0, 0, 0},      {"-5", 0, 1, 0},
      {"-5", 1, 0, -5},     {"+7", 0, 0, 7},        {"12 x", 0, 0, 12},    {"12x", 0, 1, 0},
      {"1.5", 0, 1, 0},     {"32767", 0, 0, 32767}, {"-32767", 1, 0, -32767},
      // Beyond 16 bits the field is refused rather than wrapped round.
      {"32768", 0, 1, 0},   {"-32768", 1, 1, 0},    {"70000", 0, 1, 0},    {"99999999999", 0, 1, 0},
  };
  for (const Case& c : cases) {
    // 111 is a marker: a refused field must leave the caller's value as it was.
    int16_t value = 111;
    EXPECT_EQ(GetDlgFieldInt(&value, c.text, c.allowMinus, HWND(), 100), c.refused) << c.text;
    EXPECT_EQ(value, c.refused ? 111 : c.value) << c.text;
  }
  // With no destination the text is still judged, and 0 means accepted.
  EXPECT_EQ(GetDlgFieldInt(nullptr, "4", 0, HWND(), 100), 0);
}

TEST_F(UnitsTest, RealFieldsFollowTheLocaleDecimal) {
  struct Case {
    const char* separator;
    const char* text;
    uint16_t refused;
    double value;
  };
  // Stricter than the whole number fields: an empty text and anything after an inner blank are
  // refused, and so are exponents and the other locale's separator. A minus needs no permission
  // here.
  const Case cases[] = {
      {".", "1.5", 0, 1.5},    {".", " 2.25 ", 0, 2.25}, {".", "+3", 0, 3.0},   {".", "-0.125", 0, -0.125},
      {".", "7.", 0, 7.0},     {".", ".5", 0, 0.5},      {".", "", 1, 0},       {".", "  ", 1, 0},
      {".", "3 4", 1, 0},      {".", "1.5x", 1, 0},      {".", "1,5", 1, 0},    {".", "1e3", 1, 0},
      {",", "1,5", 0, 1.5},    {",", "-0,25", 0, -0.25}, {",", "1.5", 1, 0},    {",", "12", 0, 12.0},
  };
  for (const Case& c : cases) {
    UseDecimal(c.separator);
    double value = -99.0;
    EXPECT_EQ(GetDlgFieldReal(&value, c.text, HWND(), 100), c.refused) << c.separator << " " << c.text;
    EXPECT_DOUBLE_EQ(value, c.refused ? -99.0 : c.value) << c.text;
  }
  UseDecimal(".");
  // A missing text is refused like an empty one, while a missing destination does not stop a good
  // text from being accepted.
  EXPECT_EQ(GetDlgFieldReal(nullptr, nullptr, HWND(), 100), 1);
  EXPECT_EQ(GetDlgFieldReal(nullptr, "4.5", HWND(), 100), 0);
}

TEST_F(UnitsTest, TypedLengthsInEveryUnit) {
  struct Case {
    int16_t unit;
    const char* separator;
    const char* text;
    double value;
  };
  // A letter names the unit of the typed number, and the result is in the current unit. A pica is
  // 12 points and an inch 72, so "3p" read in inches is 36 / 72 = 0.5. A number without a letter
  // is already in the current unit. The sign covers both parts of "-1p6": -(12 + 6) = -18.
  const Case cases[] = {
      {MU_POINTS, ".", "1i", 72.0},          {MU_CENTIMETRES, ".", "2c", 2.0},
      {MU_INCHES, ".", "3p", 0.5},           {MU_INCHES, ".", "25", 25.0},
      {MU_POINTS, ".", "25", 25.0},          {MU_INCHES, ".", "2.54c", 1.0},
      {MU_CENTIMETRES, ".", "1i", 2.54},     {MU_POINTS, ".", "2p", 24.0},
      {MU_CENTIMETRES, ".", "6p", 2.54}, {MU_POINTS, ".", "1c", 72.0 / 2.54},
      {MU_INCHES, ".", "1 I", 1.0},          {MU_INCHES, ".", "-1.5i", -1.5},
      // Points after the pica letter add to the picas.
      {MU_POINTS, ".", "3p6", 42.0},         {MU_POINTS, ".", "-1p6", -18.0},
      {MU_INCHES, ",", "0,5i", 0.5},         {MU_POINTS, ",", "1,5", 1.5},
      // What is not a number reads as 0; no special forms.
      {MU_INCHES, ".", "abc", 0.0},          {MU_INCHES, ".", "inf", 0.0},
      {MU_POINTS, ".", "nan", 0.0},          {MU_INCHES, ".", "0x10", 0.0},
  };
  for (const Case& c : cases) {
    // Unit and separator are global state that ParseMeasure reads, so both are set before each
    // call.
    SetMeasurementUnits(c.unit);
    UseDecimal(c.separator);
    EXPECT_NEAR(ParseMeasure(c.text), c.value, 1e-6) << c.unit << " " << c.text;
  }
}

TEST_F(UnitsTest, LengthTextsInEveryUnit) {
  struct Case {
    int16_t unit;
    const char* separator;
    double value;
    const char* text;
    const char* fine;
  };
  // The short text rounds by unit, to three decimals in inches (0.03125 gives 0.031) and two in
  // centimetres (1.256 gives 1.26), and the fine text keeps more. Trailing zeros are dropped, so
  // 3.0 shows as 3.
  const Case cases[] = {
      {MU_INCHES, ".", 2.5, "2.5", "2.5"},           {MU_INCHES, ".", 3.0, "3", "3"},
      {MU_INCHES, ".", 0.03125, "0.031", "0.03125"}, {MU_POINTS, ".", 100.0, "100", "100"},
      {MU_POINTS, ".", 12.5, "12.5", "12.5"},         {MU_CENTIMETRES, ".", 1.256, "1.26", "1.256"},
      {MU_CENTIMETRES, ",", 1.256, "1,26", "1,256"}, {MU_INCHES, ",", -0.5, "-0,5", "-0,5"},
      {MU_CENTIMETRES, ".", 0.0, "0", "0"},
  };
  for (const Case& c : cases) {
    SetMeasurementUnits(c.unit);
    UseDecimal(c.separator);
    char text[kMeasureTextSize];
    FormatMeasure(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.value;
    // The fine text stays in the buffer for the read-back below; 0.031 would miss 0.03125 by more
    // than the tolerance of 1e-5.
    FormatMeasureFine(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.fine) << c.value;
    // A shown length reads back as itself.
    EXPECT_NEAR(ParseMeasure(text), c.value, 1e-5) << text;
  }
  char small[4];
  // Four bytes leave room for three characters and the terminator, so the text is cut short and
  // does not overrun.
  FormatMeasure(123456.0, small, sizeof small);
  EXPECT_EQ(std::string(small).size(), 3u);
}

TEST_F(UnitsTest, ReadoutNumberForms) {
  struct Case {
    int16_t unit;
    const char* separator;
    double value;
    const char* text;
  };
  // Numbers are padded on the left, and decimals are given up when the text grows too wide. In
  // inches 12.5 shows three decimals, but 1234.5678 would need eight characters that way and falls
  // back to 1234.57. The value 12.25 is exact in binary, and the tie goes to the even digit, 12.2.
  const Case cases[] = {
      {MU_INCHES, ".", 1234.5678, "1234.57"}, {MU_INCHES, ".", 12.5, " 12.500"},
      {MU_INCHES, ".", 123456.0, "123456.0"}, {MU_POINTS, ".", 123456.7, " 123457"},
      {MU_POINTS, ".", 12.25, "   12.2"},     {MU_CENTIMETRES, ".", 3.14159, "  3.14"},
      {MU_CENTIMETRES, ".", 12345.6, " 12346"}, {MU_INCHES, ",", -1.5, " -1,500"},
      // Too wide for every form: all digits stay.
      {MU_POINTS, ".", 123456789.0, "123456789"},
  };
  for (const Case& c : cases) {
    SetMeasurementUnits(c.unit);
    UseDecimal(c.separator);
    char text[kMeasureTextSize];
    FormatReadoutValue(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
  UseDecimal(",");
  char text[kMeasureTextSize];
  // The result is the text length with its padding: two blanks and four characters.
  EXPECT_EQ(FormatOneDecimal(45.25, text, sizeof text), 6);
  EXPECT_STREQ(text, "  45,2");
}

TEST_F(UnitsTest, ConversionsUseTheUnitScaleOnlyWhereAsked) {
  SetMeasurementUnits(MU_POINTS);
  SetMeasurementScale(2.0);
  // A point is 16 world units, so 64 is 4 points plain and 2 with the scale of 2.0. The way back
  // multiplies: 2 * 2 * 16 = 64.
  EXPECT_DOUBLE_EQ(WorldToUnits(64), 2.0);
  EXPECT_EQ(UnitsToWorld(2.0), 64);
  EXPECT_DOUBLE_EQ(WorldToUnitsPlain(64.0), 4.0);
  EXPECT_DOUBLE_EQ(UnitsToWorldPlain(4.0), 64.0);
  // A length too large for 16 bits stops at 32767 and does not wrap to a negative coordinate.
  EXPECT_EQ(UnitsToWorld(1e9), 32767);
  SetMeasurementUnits(7);  // no unit: read as inches
  // An inch is 72 points of 16 world units each, which makes 1152.
  EXPECT_DOUBLE_EQ(DrawingUnitsPerUnit(), 1152.0);
}

TEST_F(UnitsTest, NormalizeAngleBringsAnglesIntoRange) {
  struct Case {
    double angle;
    int16_t limit;
    double result;
  };
  // The limit selects the range. With 360 the sign is kept, so -370 becomes -10; with 0 a negative
  // angle gains a turn, so -10 becomes 350; with 180, -200 becomes 160. An angle as small as 0.05
  // ends as exactly 0.
  const Case cases[] = {
      {370.0, 360, 10.0}, {-370.0, 360, -10.0}, {-400.0, 360, -40.0}, {-10.0, 0, 350.0},
      {0.05, 360, 0.0},   {725.0, 360, 5.0},    {-90.0, -180, -90.0},
      {-200.0, 180, 160.0}, {-30.0, 400, -30.0},
  };
  for (const Case& c : cases) {
    double a = c.angle;
    NormalizeAngle(&a, c.limit);
    EXPECT_NEAR(a, c.result, 1e-9) << c.angle << " " << c.limit;
  }
  // At this size subtracting 360 changes nothing, so a loop of single turns would never end.
  double far = 1e300;
  NormalizeAngle(&far, 360);
  EXPECT_TRUE(far >= -360.0 && far <= 360.0) << far;
  double inf = INFINITY;
  // Infinity has no remainder to keep and must come out as 0, not as NaN.
  NormalizeAngle(&inf, 360);
  EXPECT_EQ(inf, 0.0);
}

TEST_F(UnitsTest, TrimBlanks) {
  // A writable array, since TrimBlanks takes a non-constant text; the blank between the words must
  // survive.
  char text[] = "  a b  ";
  EXPECT_STREQ(TrimBlanks(text), "a b");
  EXPECT_EQ(TrimBlanks(nullptr), nullptr);
}

}  // namespace
