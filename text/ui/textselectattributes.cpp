// Applying and matching line and fill attributes on the selected characters
// of the block open in the text tool. The fill (and line style) in force
// after the selection is put back behind it, the current one goes in front
// of the first selected character, and the style atoms among the selected
// characters are removed, so only the selection changes.
#include <vector>

#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "text/textedit.h"
#include "text/textobject.h"
#include "text/ui/texttool.h"

namespace {

// Fill kinds followed by colour atoms, and the word that counts them.
constexpr uint8_t kGradientKind = 12, kRadialKind = 13, kTextureKind = 15;
constexpr int kBlendColourCount = 2, kTextureColourCount = 3;

bool IsFill(const uint16_t* a) { return AtomTypeByte(a) == AT_FILL; }
bool IsLineStyle(const uint16_t* a) { return AtomTypeByte(a) == AT_LINE_STYLE; }

// The atoms of a fill: the fill atom and the colour atoms its kind puts behind it.
std::vector<uint16_t*> FillGroup(uint16_t* line, uint16_t* fill) {
  std::vector<uint16_t*> out{fill};
  uint8_t kind = AtomFlagByte(fill);
  int count = 0;
  if ((kind == kGradientKind || kind == kRadialKind) && AtomLength(fill) > kBlendColourCount)
    count = AtomWord(fill, kBlendColourCount);
  if (kind == kTextureKind && AtomLength(fill) > kTextureColourCount) count = AtomWord(fill, kTextureColourCount);
  uint16_t* a = fill;
  for (int i = 0; i < count; ++i) {
    a = NextChild(line, a);
    if (!a || !IsFill(a)) break;
    out.push_back(a);
  }
  return out;
}

// The last style atom (fill or line style) before the atom.
uint16_t* StyleInForce(uint16_t* line, uint16_t* before, bool (*kind)(const uint16_t*)) {
  uint16_t* found = nullptr;
  for (uint16_t* a = NextChild(line, nullptr); a && a != before; a = NextChild(line, a))
    if (kind(a)) found = a;
  return found;
}

// Words of the atoms, copied.
std::vector<std::vector<uint16_t>> Copies(const std::vector<uint16_t*>& atoms) {
  std::vector<std::vector<uint16_t>> out;
  for (const uint16_t* a : atoms) out.emplace_back(a, a + AtomLength(a));
  return out;
}

size_t OffsetOf(TextEditState* s, const uint16_t* a) { return size_t(a - s->object); }

// The four steps for one kind of style atom.
void ApplyStyle(TextEditState* s, bool fill) {
  auto kind = fill ? IsFill : IsLineStyle;
  uint16_t *first = nullptr, *last = nullptr;
  FindFirstSelectedCharacter(s->object, &first);
  FindLastSelectedCharacter(s->object, &last);
  if (!first || !last) return;
  size_t firstAt = OffsetOf(s, first);
  // 1. The style in force after the selection is put back behind it.
  if (uint16_t* next = NextCharacter(s->block, last, nullptr)) {
    if (uint16_t* style = StyleInForce(s->block, next, kind)) {
      std::vector<uint16_t*> group = fill ? FillGroup(s->block, style) : std::vector<uint16_t*>{style};
      uint16_t* point = next;
      for (const std::vector<uint16_t>& words : Copies(group)) {
        uint16_t done = 0;
        size_t at = OffsetOf(s, point);
        InsertAtom(s->object, point, words.data(), &done);
        if (!done) return;
        point = s->object + at + words.size();
      }
    }
  }
  // 2. The current style in front of the first selected character.
  uint16_t done = 0;
  size_t before = AtomLength(s->object);
  if (fill)
    done = InstInsertAtomFill(s->object, s->object + firstAt);
  else
    InsertLineStyleAtom(s->object, s->object + firstAt, &done);
  if (!done) return;
  // 3. Style atoms among the selected characters go.
  uint16_t* from = s->object + firstAt + (AtomLength(s->object) - before);
  FindLastSelectedCharacter(s->object, &last);
  bool inside = false;
  for (uint16_t* a = NextChild(s->block, nullptr); a && a != last; a = NextChild(s->block, a)) {
    if (a == from) inside = true;
    if (!inside || !kind(a)) continue;
    std::vector<uint16_t*> group = fill ? FillGroup(s->block, a) : std::vector<uint16_t*>{a};
    for (uint16_t* g : group) SetAtomTypeByte(g, kDeletedChildType);
  }
  PurgeDeletedAtoms(s->object);
  // 4. Style atoms no character follows.
  RemoveUnusedStyleAtoms(s->object);
}

}  // namespace

int16_t ApplyAttributesToSelectedCharacters(const AttributeMask* mask) {
  uint16_t* buffer = nullptr;
  TextToolRequestBlock rq{&buffer, nullptr};
  TextToolRequest(kTextGetBlock, &rq);
  TextEditState* s = OpenTextEditState();
  if (!buffer || !s) return 0;
  if (AtomFlagByte(s->block) & kLineSelectionMark) {
    if (mask->group[AG_FILL]) ApplyStyle(s, true);
    if (mask->group[AG_LINE_COLOUR] || mask->group[AG_LINE_WIDTH]) ApplyStyle(s, false);
    UpdateEditBufferCount(s);
  }
  TextToolEvent(kTextBlockChanged, nullptr);
  return 1;
}

int16_t MatchSelectedCharacters() {
  TextEditState* s = OpenTextEditState();
  if (!s || !(AtomFlagByte(s->block) & kLineSelectionMark)) return 0;
  uint16_t* fill = nullptr;
  uint16_t* style = nullptr;
  for (uint16_t* a = NextChild(s->block, nullptr); a; a = NextChild(s->block, a)) {
    if (IsFill(a)) fill = a;
    if (IsLineStyle(a)) style = a;
    if (IsTextChar(a) && (AtomFlagByte(a) & kCharSelected)) break;
  }
  if (style) SetLineAttributesFromAtom(style);
  if (fill) SetFillAttributesFromAtom(fill, LineAtomEnd(s->block));
  return 1;
}
