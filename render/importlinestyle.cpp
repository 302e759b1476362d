// Line attributes of imported pictures: the dash patterns of the standard
// line types, the line-end codes of imported markers, and the line and edge
// attribute bundles of the import device turned into the current line.
#include <cstdlib>
#include <cstring>

#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "render/strokes.h"

namespace {

constexpr uint16_t kLineKindColor = 10;

struct DashRow {
  short type;
  uint8_t bytes[7];
};
// Dash and gap lengths in units of 4 drawing units, 0-terminated.
constexpr DashRow kDashes[] = {
    {-3, {8, 8, 8, 48, 0}}, {-2, {32, 16, 0}}, {-1, {24, 8, 24, 8, 8, 8, 0}}, {2, {16, 16, 0}},
    {3, {8, 8, 0}},         {4, {48, 8, 8, 8, 0}}, {5, {48, 8, 8, 8, 8, 8, 0}},
};

// The selected bundle entry, or none when the selector is outside the table.
const ImportBundleEntry* Selected(const ImportBundleEntry* table, int16_t count, int16_t selector) {
  if (!table || selector < 0 || selector >= count) return nullptr;
  return &table[selector];
}

// Width and colour from the entries the selectors pick.
void SetWidthAndColour(const ImportBundleEntry* widthEntry, const ImportBundleEntry* colourEntry,
                       const ImportAttributeState* state) {
  AttributeState& a = CurrentAttributes;
  if (widthEntry) a.lineWidth = uint16_t(std::abs(RoundToShort(widthEntry->width * state->scale)));
  if (colourEntry && state->colorTable && colourEntry->colorIndex >= 0 &&
      colourEntry->colorIndex < state->colorCount) {
    const uint8_t* rgb = state->colorTable + 4 * colourEntry->colorIndex;
    // The display form is the table's colour with no black; the ColorValue
    // is derived from it.
    DisplayColor display{rgb[2], 0, rgb[0], rgb[1]};
    ColorValue value;
    RgbkToCmyk(PackDisplayColor(display), &value, 0.5f);
    SetAtomDisplayColor(a.lineColour, kColorDisplayByte, display);
    SetAtomColorValue(a.lineColour, kColorValueByte, value);
  }
}

uint8_t JoinCode(int16_t code) { return code >= 0 && code <= 2 ? uint8_t(code) : 0; }

}  // namespace

void SetDashFromLineType(short lineType) {
  uint8_t* dash = CurrentAttributes.dash;
  std::memset(dash, 0, 8);
  for (const DashRow& row : kDashes) {
    if (row.type != lineType) continue;
    std::memcpy(dash, row.bytes, 7);
    return;
  }
}

uint8_t MarkerToLineEnd(short m) {
  switch (m) {
    case 1: case 3: case 14: return 1;
    case 2: return 2;
    case 4: case 5: case 6: case 7: return 7;
    case 8: case 9: return 4;
    case 10: case 11: return 3;
    case 12: case 13: return 5;
    default: return 0;
  }
}

void ApplyImportLineBundle(const ImportLineBlock* block, const ImportAttributeState* state) {
  if (!block || !state) return;
  AttributeState& a = CurrentAttributes;
  a.lineKind = kLineKindColor;
  SetAtomFlagByte(a.lineColour, uint8_t(kLineKindColor));
  const ImportBundleEntry* type = Selected(block->bundles, block->bundleCount, block->typeSelector);
  SetDashFromLineType(type ? type->lineType : 1);
  SetWidthAndColour(Selected(block->bundles, block->bundleCount, block->widthSelector),
                    Selected(block->bundles, block->bundleCount, block->colorSelector), state);
  a.cap = block->capCode == 0 ? 0 : (block->capCode == 1 ? 1 : 2);
  a.join = JoinCode(block->joinCode);
  a.startEnd = MarkerToLineEnd(block->startMarker);
  a.endEnd = MarkerToLineEnd(block->endMarker);
}

void ApplyImportEdgeBundle(const ImportEdgeBlock* block, const ImportAttributeState* state) {
  if (!block || !state) return;
  AttributeState& a = CurrentAttributes;
  a.lineKind = block->visible ? kLineKindColor : 0;
  SetAtomFlagByte(a.lineColour, uint8_t(a.lineKind));
  const ImportBundleEntry* type = Selected(block->bundles, block->bundleCount, block->typeSelector);
  SetDashFromLineType(type ? type->lineType : 1);
  SetWidthAndColour(Selected(block->bundles, block->bundleCount, block->widthSelector),
                    Selected(block->bundles, block->bundleCount, block->colorSelector), state);
  a.startEnd = 0;
  a.endEnd = 0;
  a.cap = 0;
  a.join = JoinCode(block->joinCode);
}
