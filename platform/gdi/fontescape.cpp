// The font escapes a display DC answers for Type 1 faces: the extended
// text metrics, the extent table and the pair kerning table, in master
// units (the face's design units) when relative widths are enabled. The
// kerning pairs come from the metrics file FreeType attached to the face.
#include "gdi/fontescape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gdi/font.h"

namespace gdi {
namespace {

// Answers five font escapes through one gate: the escape must be known, the DC a screen or memory
// DC, and the realized face not TrueType. The two enabling escapes store flags in the DC, and the
// relative width flag then decides the units of later replies. The three queries realize the font
// anew on each call, read design units from the face entry or FreeType, and pass them through
// Scale.
constexpr int kTwipsPerPoint = 20;
constexpr int kFirstKernCharacter = 32;
constexpr int kCharacters = 256;

bool IsFontEscape(int escape) {
  return escape == GETEXTENDEDTEXTMETRICS || escape == GETEXTENTTABLE || escape == GETPAIRKERNTABLE ||
         escape == ENABLERELATIVEWIDTHS || escape == ENABLEPAIRKERNING;
}

// Fills *f as a side effect, so callers use it only after true. The unitsPerEm check also protects
// the division in Scale.
bool Type1Selected(const Dc& dc, RealFont* f) {
  return (dc.kind == DC_SCREEN || dc.kind == DC_MEMORY) && RealizeFont(dc, *f) && f->face && !f->face->trueType &&
         f->ft && f->face->unitsPerEm > 0;
}

// Low byte first; a missing or short input reads as 0, which callers take as "disable" or "no
// bytes wanted".
WORD ReadWord(const void* in, int inBytes) {
  if (!in || inBytes < 2) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(in);
  return WORD(p[0] | p[1] << 8);
}

int16_t Clamp16(double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

// Design units to what the DC's mode asks: master units as they are, else
// logical units at the realized size.
int16_t Scale(const Dc& dc, const RealFont& f, double units) {
  if (dc.relativeWidths) return Clamp16(units);
  // Rounding happens once, at the end: 500 units of a 1000-unit em at 20 ppemX and 1 logical unit
  // per pixel give 10.
  return Clamp16(units * f.ppemX / f.face->unitsPerEm * f.logPerDevX);
}

struct Pair {
  uint8_t first, second;
  long amount;  // design units
};

std::vector<Pair> KerningPairs(const RealFont& f) {
  std::vector<Pair> pairs;
  if (!FT_HAS_KERNING(f.ft)) return pairs;
  FT_UInt index[kCharacters];
  // Index 0 is FreeType's missing glyph, so it also marks the codes to skip; looking up once here
  // keeps the pair loops from repeating it.
  for (int c = 0; c < kCharacters; ++c) index[c] = c >= kFirstKernCharacter ? GlyphIndex(f, unsigned(c)) : 0;
  for (int a = kFirstKernCharacter; a < kCharacters; ++a) {
    if (!index[a]) continue;
    for (int b = kFirstKernCharacter; b < kCharacters; ++b) {
      FT_Vector v;
      // Unscaled kerning comes back in design units, as Scale expects. Pairs with no adjustment
      // are dropped.
      if (!index[b] || FT_Get_Kerning(f.ft, index[a], index[b], FT_KERNING_UNSCALED, &v) != 0 || v.x == 0) continue;
      pairs.push_back({uint8_t(a), uint8_t(b), long(v.x)});
    }
  }
  return pairs;
}

int ExtendedMetrics(const Dc& dc, RealFont& f, const void* in, int inBytes, void* out) {
  WORD wanted = ReadWord(in, inBytes);
  if (!out) return 0;
  const fonts::FaceEntry& e = *f.face;
  double em = e.unitsPerEm;
  EXTTEXTMETRIC m{};
  m.etmSize = sizeof m;
  m.etmPointSize = Clamp16(f.ppemY * f.logPerDevY * kTwipsPerPoint);
  m.etmMasterHeight = Clamp16(em);
  m.etmMinScale = 1;
  m.etmMaxScale = INT16_MAX;
  m.etmMasterUnits = Clamp16(em);
  m.etmCapHeight = Scale(dc, f, e.capHeight);
  m.etmXHeight = Scale(dc, f, e.xHeight);
  m.etmLowerCaseAscent = Scale(dc, f, e.winAscent);
  m.etmLowerCaseDescent = Scale(dc, f, e.winDescent);
  m.etmUnderlineOffset = Scale(dc, f, -e.underlinePos);
  m.etmUnderlineWidth = Scale(dc, f, e.underlineThickness);
  m.etmStrikeOutOffset = Scale(dc, f, e.strikePos);
  m.etmStrikeOutWidth = Scale(dc, f, e.strikeThickness);
  // Same list and cap as PairKernTable, so a caller can size its table from this count.
  m.etmKernPairs = WORD(std::min<size_t>(KerningPairs(f).size(), UINT16_MAX));
  // Copies no more than the caller asked for; etmSize still tells the full size.
  size_t n = std::min<size_t>(wanted, sizeof m);
  std::memcpy(out, &m, n);
  return int(n);
}

int ExtentTable(const Dc& dc, RealFont& f, const void* in, int inBytes, void* out) {
  if (!in || inBytes < 2 || !out) return 0;
  const uint8_t* range = static_cast<const uint8_t*>(in);
  if (range[0] > range[1]) return 0;
  auto* widths = static_cast<int16_t*>(out);
  // An int counter lets the loop end when the last character is 255. Both ends are included: 65 to
  // 67 fills entries 0 to 2.
  for (int c = range[0]; c <= range[1]; ++c) {
    double units = 0;
    // A glyph that fails to load gets width 0, keeping later entries in place.
    if (FT_Load_Glyph(f.ft, GlyphIndex(f, unsigned(c)), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      units = double(f.ft->glyph->metrics.horiAdvance);  // design units unscaled
    widths[c - range[0]] = Scale(dc, f, units);
  }
  return 1;
}

int PairKernTable(const Dc& dc, RealFont& f, void* out) {
  if (!out) return 0;
  std::vector<Pair> pairs = KerningPairs(f);
  size_t n = std::min<size_t>(pairs.size(), UINT16_MAX);
  auto* table = static_cast<KERNPAIR*>(out);
  // The first character goes in the low byte: 65 then 86 packs as 0x5641.
  for (size_t i = 0; i < n; ++i)
    table[i] = KERNPAIR{WORD(pairs[i].first | pairs[i].second << 8), Scale(dc, f, double(pairs[i].amount))};
  return int(n);
}

}  // namespace

bool FontEscapeSupported(const Dc& dc, int escape) {
  RealFont f;
  return IsFontEscape(escape) && Type1Selected(dc, &f);
}

// On false *result is untouched; true means the escape was handled, even if *result is 0.
bool FontEscape(Dc& dc, int escape, int inBytes, const void* in, void* out, int* result) {
  RealFont f;
  if (!IsFontEscape(escape) || !Type1Selected(dc, &f)) return false;
  switch (escape) {
    case ENABLERELATIVEWIDTHS: dc.relativeWidths = ReadWord(in, inBytes) != 0; *result = 1; break;
    case ENABLEPAIRKERNING: dc.pairKerning = ReadWord(in, inBytes) != 0; *result = 1; break;
    case GETEXTENDEDTEXTMETRICS: *result = ExtendedMetrics(dc, f, in, inBytes, out); break;
    case GETEXTENTTABLE: *result = ExtentTable(dc, f, in, inBytes, out); break;
    default: *result = PairKernTable(dc, f, out); break;
  }
  return true;
}

}  // namespace gdi
