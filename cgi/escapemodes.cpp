/*
 * Decodes one escape's bytes and stores the values in the device record, its attribute blocks or
 * the text modes. StoreModeEscape picks the case by id, checks the length before it reads a value
 * and the range before it stores one, and leaves the cap and line end layouts to EndAttributes.
 * Its result says whether the id was recognized, not whether anything was stored.
 */
#include "cgi/escapemodes.h"

#include <algorithm>
#include <initializer_list>

namespace cgi {

namespace {

constexpr int16_t kLargestCapType = 4;
constexpr int16_t kLargestLineEndType = 14;

// Keeps the low byte, so the result is 0 to 255 even for negative input: -1 gives 255.
int16_t ColorIndexOf(int16_t v) { return int16_t(v & 0xFF); }

bool InRange(int16_t v, int16_t lo, int16_t hi) { return v >= lo && v <= hi; }

void SetBit0(int16_t& word, bool on) { word = on ? int16_t(word | 1) : int16_t(word & ~1); }

// Mask (bit 0 the start, bit 1 the end), type, two doubles.
void EndAttributes(const EscapeData& e, GdiEndRecord& start, GdiEndRecord& end, bool checked, int16_t largestType) {
  // Two words fill bytes 0 to 3 and the doubles start at 4 and 12, so the last byte read is 19.
  if (!e.Has(20)) return;
  int16_t mask = e.Word(0), type = e.Word(1);
  if (checked && !InRange(type, 0, largestType)) return;
  const GdiEndRecord r{type, e.Real(4), e.Real(12)};
  // Mask 3 sets both ends, and mask 0 changes neither.
  if (mask & 1) start = r;
  if (mask & 2) end = r;
}

}  // namespace

bool StoreModeEscape(GdiDevice& d, GdiEscapeModes& m, int16_t id, const EscapeData& e, const ModeEscapeRules& rules) {
  GdiAttributeBlocks& a = d.attributes;
  switch (id) {
    case ESC_SETUNDERLINEMODE:
      if (!e.Has(4) || (rules.underlineUpTo8 && !InRange(e.Word(0), 0, 8))) return true;
      d.underlineMode = e.Word(0);
      m.underlineColor = ColorIndexOf(e.Word(1));
      return true;
    case ESC_SETSCRIPTMODE:
      if (e.Has(2) && InRange(e.Word(0), 0, 2)) d.scriptMode = e.Word(0);
      return true;
    case ESC_SETSHADOWMODE:
      if (!e.Has(8)) return true;
      d.shadowMode = e.Word(0);
      m.shadowColor = ColorIndexOf(e.Word(1));
      m.shadowOffset[0] = e.Word(2);
      m.shadowOffset[1] = e.Word(3);
      return true;
    case ESC_SETCHARMODE:
      if (!e.Has(6)) return true;
      // An unknown mode becomes 0 instead of being refused, so the flag and color below are still
      // taken.
      d.charMode = InRange(e.Word(0), 0, 2) ? e.Word(0) : int16_t(0);
      m.charFlag = e.Word(1);
      m.charColor = ColorIndexOf(e.Word(2));
      return true;
    case kEscapeTextReference:
      if (!e.Has(4)) return true;
      m.textReference[0] = e.Word(0);
      m.textReference[1] = e.Word(1);
      return true;
    case kEscapeTextFlag:
      if (e.Has(2)) SetBit0(m.textFlag, e.Word(0) != 0);
      return true;
    case kEscapeBlockFlags:
      if (!e.Has(2)) return true;
      // Only bit 0 changes; the other flags of the four blocks survive.
      for (int16_t* w : {&a.line.flags, &a.marker.flags, &a.fill.flags, &a.edge.flags}) SetBit0(*w, e.Word(0) != 0);
      return true;
    case ESC_SETLINECAPTYPE:
      if (e.Has(2) && InRange(e.Word(0), 0, kLargestCapType)) a.line.startCap = a.line.endCap = {e.Word(0), 1.0, 1.0};
      return true;
    case ESC_SETLINEJOINTYPE:
      if (e.Has(2) && InRange(e.Word(0), 0, 2)) a.line.join = e.Word(0);
      return true;
    case ESC_SETEDGEJOINTYPE:
      if (e.Has(2) && InRange(e.Word(0), 0, 2)) a.edge.join = e.Word(0);
      return true;
    case kEscapeFiveWords: {
      // Taken only when its first two words are 0 or 1 and the others 0.
      if (!e.Has(10)) return true;
      bool flags = InRange(e.Word(0), 0, 1) && InRange(e.Word(1), 0, 1);
      if (!flags || e.Word(2) || e.Word(3) || e.Word(4)) return true;
      for (int i = 0; i < 5; ++i) m.fiveWords[i] = e.Word(i);
      return true;
    }
    case ESC_SETLINECAPATTR:
      EndAttributes(e, a.line.startCap, a.line.endCap, rules.endTypesChecked, kLargestCapType);
      return true;
    case ESC_SETLINEENDSTYLEATTR:
      // False makes the id count as no mode escape for a keeper without line end styles.
      if (!rules.lineEndStyle) return false;
      EndAttributes(e, a.line.startEnd, a.line.endEnd, true, kLargestLineEndType);
      return true;
    case kEscapeCharOrientation: {
      if (!e.Has(32)) return true;
      double o[4] = {e.Real(0), e.Real(8), e.Real(16), e.Real(24)};
      // Both vectors are tested before the copy, so a zero second vector cannot leave a
      // half-changed orientation.
      if ((o[0] == 0 && o[1] == 0) || (o[2] == 0 && o[3] == 0)) return true;
      std::copy(o, o + 4, a.text.orientation);
      return true;
    }
    case kEscapeCharHeight:
      // A NaN also fails the comparison and becomes the plain height.
      if (e.Has(8)) a.text.height = e.Real(0) > 0 ? e.Real(0) : rules.plainCharHeight;
      return true;
  }
  return false;
}

}  // namespace cgi
