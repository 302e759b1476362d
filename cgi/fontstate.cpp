/*
 * Reads kerning, character and value tables from raw little-endian bytes; a lookup gives 0 when
 * its table is absent or the place lies past the table's byte count. _KERNSPACE combines metrics
 * from the state's callback with PairKerning, while the other functions work alone.
 */
#include "cgi/fontstate.h"

namespace cgi {

namespace {

constexpr uint32_t kKernEntryBytes = 12;

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Dword(const uint8_t* p) { return Word(p) | uint32_t(Word(p + 2)) << 16; }

int16_t Metric(const FontState* s, int16_t character, int16_t metric) {
  return s->metric ? s->metric(s, character, metric) : int16_t(0);
}

// The sum is made in 32 bits, so a range ending past 65535 does not wrap; a negative code is in no
// range.
bool Holds(int32_t value, uint16_t first, uint16_t length) { return value >= first && value < int32_t(first) + length; }

}  // namespace

int16_t PairKerning(const FontState* s, int16_t a, int16_t b) {
  if (!s || s->kerningFormat != 1 || !s->kernTable || s->kernTableBytes < 2) return 0;
  const uint8_t* t = s->kernTable;
  uint32_t count = Word(t);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = 2 + i * kKernEntryBytes;
    if (at + kKernEntryBytes > s->kernTableBytes) return 0;
    uint16_t first = Word(t + at), length = Word(t + at + 2);
    uint16_t secondFirst = Word(t + at + 4), secondLength = Word(t + at + 6);
    if (!Holds(a, first, length) || !Holds(b, secondFirst, secondLength)) continue;
    // Values lie row by row, one row per first character. With first 65, secondFirst 65 and
    // secondLength 10, the pair (66, 70) has index 1 * 10 + 5 = 15, which is byte 30 for 16-bit
    // values.
    uint64_t index = uint64_t(a - first) * secondLength + uint32_t(b - secondFirst);
    uint64_t offset = Dword(t + at + 8);
    if (s->kernValueWidth == 8) {
      offset += index;
      return offset < s->kernTableBytes ? int16_t(int8_t(t[offset])) : int16_t(0);
    }
    offset += index * 2;
    return offset + 2 <= s->kernTableBytes ? int16_t(Word(t + offset)) : int16_t(0);
  }
  return 0;
}

int16_t _KERNSPACE(const FontState* s, int16_t a, int16_t b, int16_t flag) {
  if (!s) return 0;
  if (b == 0) b = s->defaultCharacter;
  if (flag) return int16_t(Metric(s, a, 3) + Metric(s, b, 7) - Metric(s, a, 5) - Metric(s, b, 3));
  return int16_t(Metric(s, a, 6) + Metric(s, b, 0) + PairKerning(s, a, b) - Metric(s, a, 0) - Metric(s, b, 4));
}

int16_t _FIX_STR(FontState* s, char* text, int16_t count) {
  if (!s || !text || count <= 0 || !s->characterTable) return 0;
  int16_t kept = 0;
  for (int16_t i = 0; i < count; ++i) {
    const uint8_t* entry = s->characterTable + 3 * uint8_t(text[i]);
    if (entry[0] == 0) continue;
    text[kept] = char(entry[0]);
    if (s->values && kept < s->valueCapacity) s->values[kept] = int16_t(Word(entry + 1));
    ++kept;
  }
  // kept never passes the reading position, so the remapping can work in place; when nothing is
  // dropped, this zero lands at text[count].
  text[kept] = '\0';
  return kept;
}

int16_t _DE_TBL8(const FontState* s, int16_t row, int16_t column) {
  if (!s || !s->table || row < 0 || column < 0) return 0;
  // The column is not held to 0 to 7: column 8 of row 0 reads column 0 of row 1.
  uint32_t at = uint32_t(row) * 8 + uint32_t(column);
  return at < s->tableBytes ? int16_t(int8_t(s->table[at])) : int16_t(0);
}

int16_t _DE_TBL16(const FontState* s, int16_t row, int16_t column) {
  if (!s || !s->table || row < 0 || column < 0) return 0;
  uint32_t at = (uint32_t(row) * 8 + uint32_t(column)) * 2;
  return at + 2 <= s->tableBytes ? int16_t(Word(s->table + at)) : int16_t(0);
}

int16_t _EXT_SIGN(int16_t value) { return int16_t(int8_t(value & 0xFF)); }

}  // namespace cgi
