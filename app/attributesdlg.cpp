#include "app/attributesdlg.h"

#include <algorithm>

#include "app/entrypoints.h"
#include "base/dlgfields.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "model/linestyle.h"

namespace {

enum ComboEntry : int {
  CE_NONE_SELECTED = -1,
  CE_NONE = 1,
  CE_BLACK = 2,
  CE_WHITE = 3,
  CE_MIX = 4,
  CE_NAMED = 5,
  CE_GRADIENT = 6,
  CE_LINE_TEXTURED = 6,
  CE_RADIAL = 7,
  CE_PATTERN = 8,
  CE_FILL_TEXTURED = 9,
};

constexpr uint8_t kFullInk = 200;
constexpr double kUnitsPerPoint = 16.0;
constexpr double kQuartersPerPoint = 4.0;
constexpr double kSpinStep = 1.0;

// The entry a solid colour or a kind every list shares selects.
int SolidIndex(uint16_t kind, const uint16_t* solidAtom) {
  if (kind == FK_NONE) return CE_NONE;
  if (kind == FK_NAMED_259) return CE_NAMED;
  if (kind != FK_COLOR) return CE_NONE_SELECTED;
  ColorValue v = AtomColorValue(solidAtom, kColorValueByte);
  const bool noColourInk = v.magenta == 0 && v.cyan == 0 && v.yellow == 0;
  if (noColourInk && v.black == kFullInk) return CE_BLACK;
  if (noColourInk && v.black == 0) return CE_WHITE;
  return CE_MIX;
}

// The Line Style dialog edits the current dash pattern.
constexpr UINT kTemplateLineStyle = 2051;

}  // namespace

int FillComboIndex(uint16_t kind, const uint16_t* solidAtom) {
  switch (kind) {
    case FK_GRADIENT: return CE_GRADIENT;
    case FK_RADIAL: return CE_RADIAL;
    case FK_PATTERN: return CE_PATTERN;
    case FK_TEXTURE: return CE_FILL_TEXTURED;
  }
  return SolidIndex(kind, solidAtom);
}

int LineComboIndex(uint16_t kind, const uint16_t* solidAtom) {
  if (kind == FK_TEXTURE) return CE_LINE_TEXTURED;
  return SolidIndex(kind, solidAtom);
}

void SetDashPatternCommand(uint16_t command) {
  if (command == CMD_LINE_OTHER) {
    RunCommandDialog(kTemplateLineStyle);
    return;
  }
  const uint8_t* dash = DashPatternOfCommand(command);
  if (!dash) return;
  // The pattern's bytes up to and including the zero that ends it.
  for (int i = 0; i < kDashPatternBytes; ++i) {
    CurrentAttributes.dash[i] = dash[i];
    if (dash[i] == 0) break;
  }
}

bool LineWidthFromText(const char* text, uint16_t* units) {
  double points = 0;
  // No dialog is named: a bad text is refused without the beep.
  if (GetDlgFieldReal(&points, text, HWND(), 0) != 0) return false;
  if (points < 0.0 || points > kMaxLineWidthPoints) return false;
  *units = uint16_t(RoundToShort(points * kUnitsPerPoint));
  return true;
}

bool DashByteFromPoints(double points, uint8_t* byte) {
  if (!(points >= 0.0 && points <= kMaxDashPoints)) return false;
  *byte = uint8_t(points * kQuartersPerPoint);
  return true;
}

double StepLineWidth(double value, bool up, double minimum, double maximum) {
  if (up && value <= maximum - kSpinStep) value += kSpinStep;
  if (!up && value >= minimum + kSpinStep) value -= kSpinStep;
  return std::clamp(value, minimum, maximum);
}
