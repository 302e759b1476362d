// The layout of text blocks: metrics, line measures, greedy breaks,
// placement with alignment and justification, and the block's frame.
#include "text/textlayout.h"

#include <algorithm>
#include <vector>

#include "base/settings.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/invalidatebox.h"
#include "model/viewservices.h"
#include "text/catalog.h"
#include "text/fonts.h"
#include "text/textedit.h"
#include "text/textobject.h"

namespace {

// The x and y of a character, widened before any arithmetic.
int32_t X(const uint16_t* c) { return AtomShort(c, kCharX); }
int32_t Advance(const uint16_t* c) { return AtomShort(c, kCharAdvance); }
int32_t Kerning(const uint16_t* c) { return AtomShort(c, kCharKerning); }
int16_t Shift(const uint16_t* c) { return AtomShort(c, kCharShift); }
bool IsSpace(const uint16_t* c) { return CharCode(c) == kCharSpace; }
bool IsReturn(const uint16_t* c) { return CharCode(c) == kCharReturn; }

// A null run reads as 0, since characters may stand before any run in the block; RunAlignment
// likewise reads it as left aligned.
int16_t RunShort(const uint16_t* run, int index) { return run ? AtomShort(run, index) : 0; }
uint8_t RunAlignment(const uint16_t* run) { return run ? AtomByte(run, kRunAlignmentByte) : uint8_t(kAlignLeft); }

// The range is symmetric, so -32768 is never stored: 40000 becomes 32767 and -40000 becomes
// -32767. SetX and SetY therefore saturate at the edge instead of wrapping to the other side.
Coord ClampCoord(int32_t v) { return Coord(std::clamp<int32_t>(v, -32767, 32767)); }

void SetX(uint16_t* c, int32_t x) { SetAtomWord(c, kCharX, uint16_t(ClampCoord(x))); }
void SetY(uint16_t* c, int32_t y) { SetAtomWord(c, kCharY, uint16_t(ClampCoord(y))); }

// Size and scale are left out of the comparison, so callers that need equal advances must test
// those too. A null run matches nothing, not even another null.
bool SameFont(const uint16_t* a, const uint16_t* b) {
  return a && b && AtomLong(a, kRunFontId) == AtomLong(b, kRunFontId) &&
         AtomWord(a, kRunWeight) == AtomWord(b, kRunWeight) && AtomWord(a, kRunStyle) == AtomWord(b, kRunStyle);
}

// An engine advance at the run's size, scaled to the run's width.
int16_t ScaleAdvance(int32_t advance, const uint16_t* run) {
  // With size 12 and scaled 6 an advance of 600 becomes 600 * 6 / 12 = 300. The division truncates
  // toward zero, and a size of 0 skips it and multiplies by scaled alone.
  int32_t size = AtomShort(run, kRunSize), scaled = AtomShort(run, kRunScaled);
  if (scaled == size && size) return ClampCoord(advance);  // most runs: no division
  return ClampCoord(size ? advance * scaled / size : advance * scaled);
}

}  // namespace

// ---- Metrics ------------------------------------------------------------------------------

namespace {

// The metrics of a character from the engine's advances and kerning of the
// text (previous, character, next), where the neighbours stand in as
// spaces when they are not in the character's font.
CharMetrics MetricsFromEngine(const uint16_t* previous, const uint16_t* previousRun, const uint16_t* run,
                              uint8_t code, const uint16_t* next, const uint16_t* nextRun, const int16_t advances[3],
                              const int16_t kerning[3]) {
  // These tests must agree with the ones GetCharacterMetrics uses to choose the text: where a
  // neighbour was replaced by a space, the engine's kerning is against that space and has to be
  // dropped as 0.
  bool previousNear = previous && SameFont(previousRun, run);
  bool nextNear = next && SameFont(nextRun, run);
  CharMetrics m{};
  m.advance = ScaleAdvance(advances[1], run);
  m.kerningPrevious = previousNear ? kerning[0] : 0;
  // advances[0] was measured at this run's size, so it is valid for the previous character only
  // when both runs share size and scale. Otherwise the advance already stored in that character is
  // used.
  bool sameScale = previousNear && AtomShort(previousRun, kRunSize) == AtomShort(run, kRunSize) &&
                   AtomShort(previousRun, kRunScaled) == AtomShort(run, kRunScaled);
  int16_t storedPrevious = previous ? AtomShort(previous, kCharAdvance) : 0;
  m.widthPrevious = sameScale ? ScaleAdvance(advances[0], run) : storedPrevious;
  bool previousSpace = previous && IsSpace(previous);
  // Word spacing goes to the first space after a word and letter spacing to a letter after a
  // non-space. Further spaces, a letter after a space and a letter with no predecessor get 0.
  if (code == kCharSpace) m.spacing = previousSpace ? 0 : AtomShort(run, kRunWordSpacing);
  else if (previous && !previousSpace) m.spacing = AtomShort(run, kRunLetterSpacing);
  // The spacing ahead of the next character comes from that character's own run, not from the run
  // being measured.
  if (next && nextRun)
    m.spacingNext = IsSpace(next) ? AtomShort(nextRun, kRunWordSpacing) : AtomShort(nextRun, kRunLetterSpacing);
  m.kerningNext = nextNear ? kerning[1] : 0;
  return m;
}

// A character the engine is not asked about: its metrics are zero.
bool Unmeasured(uint8_t code, const uint16_t* run) { return code == kCharReturn || code < kCharReturn || !run; }

// The engine's advances and kerning of text (kerning[i]: of text[i]
// against text[i + 1]) in the run's font, size and the line's setting.
uint16_t EngineMetrics(const uint16_t* run, const uint16_t* line, char* text, int16_t* advances, int16_t* kerning) {
  FontRequest rq = FontRequestOfRun(run);
  rq.word2 = AtomShort(line, kLineSetting);
  rq.text = text;
  // Results come back through these pointers, so both arrays need an entry for every character of
  // text, neighbours included.
  rq.advances = advances;
  rq.kerning = kerning;
  return FontEngine(FE_METRICS, &rq);
}

}  // namespace

// Returns the engine's status; when that is not 0, *out is left as the caller passed it. A
// character that is not measured succeeds with zero metrics, except that widthPrevious still
// reports the stored advance of the one before.
uint16_t GetCharacterMetrics(const uint16_t* previous, const uint16_t* previousRun, const uint16_t* run,
                             const uint16_t* line, const uint16_t* character, const uint16_t* next,
                             const uint16_t* nextRun, CharMetrics* out) {
  uint8_t code = CharCode(character);
  if (Unmeasured(code, run)) {
    *out = CharMetrics{};
    out->widthPrevious = previous ? AtomShort(previous, kCharAdvance) : 0;
    return 0;
  }
  bool previousNear = previous && SameFont(previousRun, run);
  bool nextNear = next && SameFont(nextRun, run);
  // The character always sits at index 1, so MetricsFromEngine finds its advance in advances[1],
  // its kerning against the previous one in kerning[0] and against the next one in kerning[1].
  char text[4] = {previousNear ? char(CharCode(previous)) : ' ', char(code), nextNear ? char(CharCode(next)) : ' ', 0};
  int16_t advances[3] = {}, kerning[3] = {};
  if (uint16_t st = EngineMetrics(run, line, text, advances, kerning)) return st;
  *out = MetricsFromEngine(previous, previousRun, run, code, next, nextRun, advances, kerning);
  return 0;
}

namespace {

struct Placed {
  uint16_t* character;
  uint16_t* run;  // in force at the character
};

// Whether the run's font is a TrueType face: the one back-end whose
// advance of a character and kerning of a pair do not depend on the rest
// of the text, so that a stretch can be asked for in one request.
bool MeasuresCharacterByCharacter(const uint16_t* run) {
  // The entry starts zeroed, so technology has a defined value for the comparison even if the
  // lookup fills in nothing.
  FontCatalogEntry resolved{};
  FindFontStyleById(AtomLong(run, kRunFontId), AtomWord(run, kRunWeight), (AtomWord(run, kRunStyle) & kStyleItalic) != 0,
                    &resolved);
  return resolved.technology == kTrueTypeLetter;
}

// The characters [from, to) of one run, each with both neighbours in the
// run, from one request per piece: the text of a piece holds its neighbours
// too. A piece the engine does not answer in full is asked for one
// character at a time, as GetCharacterMetrics asks.
void MeasureStretch(const uint16_t* line, const std::vector<Placed>& chars, size_t from, size_t to,
                    std::vector<MeasuredCharacter>* out) {
  // A piece holds up to 250 measured characters; the text adds one neighbour at each end and the
  // closing zero, hence 253 chars against 252 metrics.
  constexpr size_t kPiece = 250;
  // Marks entries the engine did not fill. A real result of this value would only send the piece
  // down the slower path of single requests.
  constexpr int16_t kUnwritten = INT16_MIN;
  char text[kPiece + 3];
  int16_t advances[kPiece + 2], kerning[kPiece + 2];
  // Reads chars[a - 1] and chars[b], so from must be at least 1 and to must be a valid index. For
  // [1, 501) the pieces are [1, 251) and [251, 501), whose texts cover 0..251 and 250..501.
  for (size_t a = from; a < to; a += kPiece) {
    size_t b = std::min(to, a + kPiece), n = b - a + 2;  // a - 1 .. b
    for (size_t i = 0; i < n; ++i) text[i] = char(CharCode(chars[a - 1 + i].character));
    text[n] = 0;
    std::fill(advances, advances + n, kUnwritten);
    std::fill(kerning, kerning + n, kUnwritten);
    const uint16_t* run = chars[a].run;
    // The last kerning entry is not checked, because the last character of the text has no partner
    // after it.
    bool whole = EngineMetrics(run, line, text, advances, kerning) == 0 &&
                 std::find(advances, advances + n, kUnwritten) == advances + n &&
                 std::find(kerning, kerning + n - 1, kUnwritten) == kerning + n - 1;
    for (size_t i = a; i < b; ++i) {
      MeasuredCharacter& e = (*out)[i];
      const Placed &p = chars[i - 1], &c = chars[i], &q = chars[i + 1];
      // Control characters inside a good piece also go this way, so that they get the same zero
      // metrics as anywhere else.
      if (!whole || Unmeasured(CharCode(c.character), c.run)) {
        e.status = GetCharacterMetrics(p.character, p.run, c.run, line, c.character, q.character, q.run, &e.metrics);
        continue;
      }
      // j is the character's place in the piece's text, where index 0 is the left neighbour.
      // Starting the arrays at j - 1 gives MetricsFromEngine the same previous, character, next
      // window as a request for a single character.
      size_t j = i - a + 1;
      e.status = 0;
      e.metrics = MetricsFromEngine(p.character, p.run, c.run, CharCode(c.character), q.character, q.run,
                                    advances + j - 1, kerning + j - 1);
    }
  }
}

}  // namespace

// Fills out with one entry per character in block order and changes nothing in the block. Engine
// failures stay in each entry's status, so the caller must test it before using the metrics.
void MeasureLineCharacters(uint16_t* line, std::vector<MeasuredCharacter>* out) {
  std::vector<Placed> chars;
  uint16_t* run = FindRunBefore(line, NextCharacter(line, nullptr, nullptr));
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c;) {
    chars.push_back(Placed{c, run});
    c = NextCharacter(line, c, &run);
  }
  // The entries are sized up front because the code below writes them by index and out of order: a
  // run's last character comes before its middle.
  out->assign(chars.size(), MeasuredCharacter{});
  auto one = [&](size_t i) {
    const Placed* p = i > 0 ? &chars[i - 1] : nullptr;
    const Placed* q = i + 1 < chars.size() ? &chars[i + 1] : nullptr;
    MeasuredCharacter& e = (*out)[i];
    e.character = chars[i].character;
    e.status = GetCharacterMetrics(p ? p->character : nullptr, p ? p->run : nullptr, chars[i].run, line,
                                   chars[i].character, q ? q->character : nullptr, q ? q->run : nullptr, &e.metrics);
  };
  // Each turn handles a stretch of characters under the same run atom. Five characters at 0..4
  // give single requests for 0 and 4 and the stretch [1, 4).
  for (size_t start = 0; start < chars.size();) {
    size_t end = start + 1;
    while (end < chars.size() && chars[end].run == chars[start].run) ++end;
    // The run's first and last characters may have neighbours in other
    // runs: those are asked for one by one, the ones between in stretches.
    one(start);
    // The length test keeps a run of one character from being measured twice.
    if (end - start > 1) one(end - 1);
    if (end - start > 2) {
      // MeasureStretch writes only status and metrics, so the character pointers are set here.
      for (size_t i = start + 1; i + 1 < end; ++i) (*out)[i].character = chars[i].character;
      if (chars[start].run && MeasuresCharacterByCharacter(chars[start].run))
        MeasureStretch(line, chars, start + 1, end - 1, out);
      else
        for (size_t i = start + 1; i + 1 < end; ++i) one(i);
    }
    start = end;
  }
}

// ---- Measuring and breaking -------------------------------------------------------------

// Leading spaces of a line are neither a gap nor spaced: they stand before
// the line's first word the way PlaceLine puts them there.
void MeasureLine(uint16_t* line, uint16_t* first, uint16_t* end, const uint16_t* run, LineMeasure* m) {
  // The first character's kerning is left out, as nothing stands before it on the line.
  // FindLineBreak does the same.
  m->width = Advance(first);
  m->gaps = 0;
  m->characters = 1;
  m->paragraphEnd = IsReturn(first);
  if (m->paragraphEnd) return;
  Coord key = LineKey(first);
  // Width of the spaces since the last word, added only once another word follows, so trailing
  // spaces never count. With advances of 10 and no spacing or kerning, "ab cd " gives 20, then 10
  // pending, then 50 with one gap; the last space is dropped.
  int32_t pending = 0;
  bool previousSpace = IsSpace(first), seenWord = !previousSpace;
  uint16_t* a = NextChild(line, first);
  for (; a && a != end; a = NextChild(line, a)) {
    if (IsTextRun(a)) {
      run = a;
      m->lineSpacing = std::max(m->lineSpacing, AtomShort(a, kRunLineSpacing));
      continue;
    }
    if (!IsTextChar(a)) continue;
    // Without an end the line stops where the key changes. With an end the keys are ignored, which
    // matters while characters still carry positions from an earlier layout.
    if (!end && LineKey(a) != key) return;
    if (IsReturn(a)) {
      m->paragraphEnd = 1;
      return;
    }
    if (IsSpace(a)) {
      if (!seenWord) {
        m->width += Kerning(a) + Advance(a);
      } else {
        // Word spacing is added once per group of spaces, at its first space, to match where
        // PlaceLine adds it.
        if (!previousSpace) pending += RunShort(run, kRunWordSpacing);
        pending += Kerning(a) + Advance(a);
      }
      previousSpace = true;
      continue;
    }
    m->width += Kerning(a) + Advance(a);
    // Only a space group between two words is a gap. The letter that closes a gap is not added to
    // characters; PlaceLine spreads room by characters only when there are no gaps.
    if (previousSpace && seenWord) {
      ++m->gaps;
      m->width += pending;
      pending = 0;
    } else {
      ++m->characters;
      if (!previousSpace) m->width += RunShort(run, kRunLetterSpacing);
    }
    previousSpace = false;
    seenWord = true;
  }
  if (!a) m->paragraphEnd = 1;
}

uint16_t* FindLineBreak(uint16_t* line, uint16_t* first, int32_t limit, uint16_t** run, LineBreak* out) {
  LineMeasure& m = out->measure;
  m.width = 0;
  m.gaps = 0;
  m.characters = 0;
  m.paragraphEnd = 0;
  out->last = nullptr;
  // The break remembered at the first space of the last space run after a word.
  struct Remembered {
    int32_t width = 0;
    int16_t characters = 0;
    int16_t gaps = 0;
    bool set = false;
  } gap;
  uint16_t* wordStart = nullptr;
  uint16_t* wordStartRun = nullptr;
  uint16_t* lastBeforeWord = nullptr;
  bool afterSpace = false, seenWord = false;
  uint16_t* previous = nullptr;
  // Goes back to the measure as it stood before the last space group, which takes out the spaces,
  // their word spacing and the gap counted for them.
  auto takeBreak = [&]() {
    m.width = gap.width;
    m.characters = gap.characters;
    m.gaps = gap.gaps;
  };
  for (uint16_t* a = first; a; a = NextChild(line, a)) {
    if (IsTextRun(a)) {
      *run = a;
      m.lineSpacing = std::max(m.lineSpacing, AtomShort(a, kRunLineSpacing));
      continue;
    }
    if (!IsTextChar(a)) continue;
    int32_t kerning = previous ? Kerning(a) : 0;
    if (IsSpace(a)) {
      // Leading spaces set no gap, so a line is not broken between them and its first word.
      if (seenWord && !afterSpace) {
        gap = {m.width, m.characters, m.gaps, true};
        ++m.gaps;
        m.width += RunShort(*run, kRunWordSpacing);
      }
      // Spaces are not tested against the limit, so they may run past it; only a letter can cause
      // a wrap.
      m.width += kerning + Advance(a);
      afterSpace = true;
    } else if (IsReturn(a)) {
      // Trailing spaces stay on the line but do not count.
      if (afterSpace && seenWord) takeBreak();
      out->kind = kBreakReturn;
      out->last = a;
      m.paragraphEnd = 1;
      // The return belongs to the line it ends, and the next line starts with whatever follows it.
      return NextCharacter(line, a, run);
    } else {
      // Remembers the latest word start as the place to wrap, with its run, since *run may change
      // inside the word before the limit is hit.
      if (afterSpace && gap.set) {
        wordStart = a;
        wordStartRun = *run;
        lastBeforeWord = previous;
      }
      int32_t width = m.width + kerning + Advance(a);
      if (previous && !afterSpace) width += RunShort(*run, kRunLetterSpacing);
      // A line always takes its first character, so every break moves on.
      if (width > limit && previous) {
        // With advances of 10 and a limit of 45, "ab cd" reaches 50 at d. The line goes back to
        // width 20, last is the space, and c starts the next line. With no earlier word start, the
        // word is split before the letter that did not fit.
        out->kind = kBreakWrapped;
        if (wordStart) {
          *run = wordStartRun;
          out->last = lastBeforeWord;
          takeBreak();
          return wordStart;
        }
        out->last = previous;
        return a;
      }
      ++m.characters;
      m.width = width;
      afterSpace = false;
      seenWord = true;
    }
    previous = a;
  }
  // Trailing spaces are taken out of the measure here too, though last still names the final one.
  if (afterSpace && seenWord) takeBreak();
  out->kind = kBreakBlockEnd;
  out->last = previous;
  m.paragraphEnd = 1;
  return nullptr;
}

// ---- Placing -------------------------------------------------------------------------------

Coord LineStartX(const uint16_t* line, uint8_t alignment, int32_t w, const uint16_t* reference) {
  // With a frame from 100 to 300, a centred line of 150 starts at 125 and one of 260 at 70,
  // hanging out equally on both sides. A reference character replaces the frame: its x less its
  // kerning is the centre or the right edge.
  int32_t left = AtomShort(line, kP3X), right = AtomShort(line, kP2X);
  switch (alignment) {
    case kAlignCentre: {
      if (reference) return ClampCoord(X(reference) - Kerning(reference) - w / 2);
      int32_t frame = right - left;
      return ClampCoord(w < frame ? left + (frame - w) / 2 : left - (w - frame) / 2);
    }
    case kAlignRight:
      return ClampCoord((reference ? X(reference) - Kerning(reference) : right) - w);
    // Left and justified lines start at the line's reference x; width and reference play no part.
    default:
      return AtomShort(line, kLineRefX);
  }
}

// Each x is built from the previous character's x and advance, so the stored advances and kerning
// must be up to date. Returns end, or with no end the first character whose key differs from that
// of first.
uint16_t* PlaceLine(uint16_t* line, uint16_t* first, const uint16_t* run, uint16_t* end, const LinePlacement& p) {
  int32_t extra = 0;
  // The alignment test has to come first: a null run reads as left aligned, so AtomByte is reached
  // only with a real run.
  bool justify = RunAlignment(run) == kAlignJustify &&
                 (!p.lastLine || AtomByte(run, kRunJustifyLastByte)) && (p.gaps > 0 || p.characters > 1);
  // Room is only ever added; a line wider than the available width keeps its natural spacing.
  if (justify) extra = std::max<int32_t>(0, p.available - p.naturalWidth);
  // The leftover units go to the first gaps: 10 units over 3 gaps make 4, 3 and 3.
  int32_t perGap = p.gaps > 0 ? extra / p.gaps : 0, remainder = p.gaps > 0 ? extra % p.gaps : 0;
  // A line of a single word spreads the room between its letters, and the remainder is dropped: 10
  // units over 5 characters add 2 at each of 4 places.
  int32_t perCharacter = p.gaps == 0 && p.characters > 1 ? extra / (p.characters - 1) : 0;
  // Taken before first is moved, because the characters after it still carry the old key.
  Coord key = LineKey(first);
  SetY(first, p.baseline + Shift(first));
  SetX(first, LineStartX(line, RunAlignment(run), p.naturalWidth, nullptr));
  uint16_t* previous = first;
  int gap = 0;
  for (uint16_t* a = NextChild(line, first); a && a != end; a = NextChild(line, a)) {
    if (IsTextRun(a)) {
      run = a;
      continue;
    }
    if (!IsTextChar(a)) continue;
    if (!end && LineKey(a) != key) return a;
    int32_t x = X(previous) + Advance(previous) + Kerning(a);
    bool previousSpace = IsSpace(previous);
    if (!IsSpace(a) && !previousSpace) {
      x += RunShort(run, kRunLetterSpacing) + perCharacter;
    } else if (IsSpace(a) && !previousSpace) {
      x += RunShort(run, kRunWordSpacing);
      // The count limit keeps spaces after the last word from taking any of the extra room.
      if (gap < p.gaps) x += perGap + (gap < remainder ? 1 : 0);
      ++gap;
    }
    SetY(a, p.baseline + Shift(a));
    SetX(a, x);
    previous = a;
  }
  return end;
}

// Left alignment uses neither the natural width nor the counts, so the line is measured only for
// the other alignments, and whatever the caller put in those fields is then replaced.
uint16_t* LayOutLine(uint16_t* line, uint16_t* first, const uint16_t* run, uint16_t* end, LinePlacement p) {
  if (RunAlignment(run) != kAlignLeft) {
    LineMeasure m;
    MeasureLine(line, first, end, run, &m);
    p.naturalWidth = m.width;
    p.gaps = m.gaps;
    p.characters = m.characters;
  }
  return PlaceLine(line, first, run, end, p);
}

// ---- Re-wrapping ----------------------------------------------------------------------------

namespace {

// The first character of the block's last line and the run in force at it.
uint16_t* LastLineStart(uint16_t* line, uint16_t** run) {
  uint16_t* start = nullptr;
  uint16_t* current = nullptr;
  Coord key = 0;
  for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a)) {
    if (IsTextRun(a)) current = a;
    if (!IsTextChar(a)) continue;
    // Every change of key starts a new candidate, so the last one found is the last line. With no
    // characters the result is null and *run is left alone.
    if (!start || LineKey(a) != key) {
      start = a;
      key = LineKey(a);
      if (run) *run = current;
    }
  }
  return start;
}

int32_t BottomOfLastLine(uint16_t* line, int32_t baseline) {
  uint16_t* run = nullptr;
  uint16_t* start = LastLineStart(line, &run);
  return baseline - MaxRunSizeOfLine(line, start, nullptr, RunShort(run, kRunSize), 1) / 2;
}

}  // namespace

// Breaks and places lines from first onward, keeping rq->baseline at the last line reached.
// Returns 1 when a baseline would fall below kLowestTextCoord; the lines placed before that keep
// their new positions, so the caller must deal with a partly changed block.
int RewrapFrom(uint16_t* line, uint16_t* first, uint16_t* run, RewrapRequest* rq) {
  int32_t frameTop = AtomShort(line, kP1Y);
  int32_t baseline = rq->baseline;
  bool lower = rq->firstLineDone != 0;
  int16_t lastSize = RunShort(run, kRunSize);
  // Only the first line placed drops from the frame's top by its size;
  // every line below it follows by the line spacing.
  for (bool firstLine = true; first; firstLine = false) {
    LineBreak b;
    b.measure.lineSpacing = RunShort(run, kRunLineSpacing);
    // FindLineBreak moves run on to the start of the next line, while PlaceLine needs the run in
    // force at the start of this one.
    uint16_t* lineRun = run;
    uint16_t* next = FindLineBreak(line, first, rq->limit, &run, &b);
    int16_t size = MaxRunSizeOfLine(line, first, next, RunShort(lineRun, kRunSize), 0);
    // Y grows upward. With the frame's top and the baseline at 700, size 12 and spacing 14, the
    // first line lands at 688 and the next at 674. If firstLineDone is 0, the first line stays
    // exactly on the given baseline.
    if (lower) baseline -= firstLine && baseline == frameTop ? size : b.measure.lineSpacing;
    lower = true;
    if (baseline < kLowestTextCoord) {
      rq->baseline = baseline;
      return 1;
    }
    LinePlacement p{baseline, b.measure.width, b.measure.gaps, rq->limit, b.measure.characters,
                    b.kind != kBreakWrapped};
    // The last line runs to the block's end, whatever keys its characters had.
    PlaceLine(line, first, lineRun, next ? next : LineAtomEnd(line), p);
    lastSize = size;
    // Unless the whole block is asked for, wrapping ends with the paragraph: the lines below keep
    // their breaks and are only shifted to follow it.
    if (b.kind == kBreakReturn && !rq->wholeBlock) {
      if (next && MoveLinesDown(line, next, &baseline, RunShort(run, kRunLineSpacing))) {
        rq->baseline = baseline;
        return 1;
      }
      rq->baseline = baseline;
      rq->bottom = next ? BottomOfLastLine(line, baseline) : baseline - lastSize / 2;
      break;
    }
    first = next;
    rq->baseline = baseline;
    rq->bottom = baseline - lastSize / 2;
  }
  // Growth happens only with an editor and only when the text's bottom is below the frame's; a
  // shorter text does not shrink the frame.
  if (rq->editor && rq->bottom < AtomShort(line, kP3Y))
    return GrowFrameVertically(rq->editor, Coord(AtomShort(line, kP3Y) - rq->bottom), 1);
  return 0;
}

// Centred and right-aligned text is limited by the room to the left of the frame's right edge,
// other text by the room from its left edge to the far side of the page.
int32_t PointTextWidthLimit(const uint16_t* line, uint8_t alignment) {
  if (alignment == kAlignCentre || alignment == kAlignRight) return AtomShort(line, kP2X) - kLowestTextCoord;
  return CurrentPrintSettings.pageWidth - AtomShort(line, kP1X) - kTextFarEdgeMargin;
}

// Lines end only at returns and at the block's end. Returns how much the widest line exceeds the
// frame, negative if it fits. When a line would be too low it returns 0 with *tooLow set and the
// frame untouched; *tooLow is not cleared on success, so the caller must do that first.
int32_t LayOutPointText(uint16_t* line, uint16_t* first, uint16_t* run, int32_t baseline, int grow, int* tooLow) {
  constexpr int32_t kNoWrap = INT32_MAX / 2;
  uint8_t alignment = RunAlignment(run);
  int32_t widest = 0, bottom = baseline - RunShort(run, kRunSize) / 2;
  for (bool firstLine = true; first; firstLine = false) {
    LineBreak b;
    b.measure.lineSpacing = RunShort(run, kRunLineSpacing);
    uint16_t* lineRun = run;
    uint16_t* next = FindLineBreak(line, first, kNoWrap, &run, &b);
    if (!firstLine) baseline -= b.measure.lineSpacing;
    if (baseline < kLowestTextCoord) {
      if (tooLow) *tooLow = 1;
      return 0;
    }
    // The available width equals the natural width, so justified text gets no extra room here.
    LinePlacement p{baseline, b.measure.width, b.measure.gaps, b.measure.width, b.measure.characters, 1};
    PlaceLine(line, first, lineRun, next ? next : LineAtomEnd(line), p);
    widest = std::max(widest, b.measure.width);
    bottom = baseline - MaxRunSizeOfLine(line, first, next, RunShort(lineRun, kRunSize), 0) / 2;
    first = next;
  }
  SetAtomWord(line, kP3Y, uint16_t(ClampCoord(bottom)));
  SetAtomWord(line, kP4Y, uint16_t(ClampCoord(bottom)));
  int32_t excess = widest - (AtomShort(line, kP2X) - AtomShort(line, kP3X));
  if (grow) WidenFrame(line, alignment, excess);
  return excess;
}

// Left-aligned and justified blocks grow to the right, right-aligned ones to the left. Centred
// ones grow both ways, with the odd unit on the left: 5 gives 2 right and 3 left.
void WidenFrame(uint16_t* line, uint8_t alignment, int32_t amount) {
  if (amount <= 0) return;
  int32_t right = amount, left = 0;
  if (alignment == kAlignCentre) {
    right = amount / 2;
    left = amount - right;
  } else if (alignment == kAlignRight) {
    right = 0;
    left = amount;
  }
  for (int xi : {kP2X, kP4X}) SetAtomWord(line, xi, uint16_t(ClampCoord(AtomShort(line, xi) + right)));
  for (int xi : {kP1X, kP3X}) SetAtomWord(line, xi, uint16_t(ClampCoord(AtomShort(line, xi) - left)));
}

// Shifts first and everything after it by one common amount and leaves *baseline at the last
// line's baseline. On a return of 1 the characters before the one that failed have already moved.
int MoveLinesDown(uint16_t* line, uint16_t* first, int32_t* baseline, int16_t startSpacing) {
  if (!first) return 0;
  uint16_t* lineEnd = nullptr;
  uint16_t* run = nullptr;
  NextLineStart(line, first, &lineEnd, &run);
  int16_t spacing = MaxLineSpacingFrom(line, first, lineEnd, startSpacing);
  // With *baseline 600, spacing 14 and first at 620, the lines move by -34 to 586. The amount is
  // positive, and the lines go up, when the text above has become shorter.
  int32_t delta = *baseline - spacing - LineKey(first);
  for (uint16_t* c = first; c; c = NextCharacter(line, c, nullptr)) {
    int32_t y = AtomShort(c, kCharY) + delta;
    if (y < kLowestTextCoord) return 1;
    SetY(c, y);
    *baseline = LineKey(c);
  }
  return 0;
}

// ---- Block measures --------------------------------------------------------------------------

int32_t WidestLine(uint16_t* line) {
  // Widths are taken from the line's reference x, not from each line's own start, so kLineRefX
  // must be current before the call.
  int32_t origin = AtomShort(line, kLineRefX), widest = 0;
  // Lets the first line set the result even when its width is negative, which a start value of 0
  // would hide.
  bool any = false;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) {
    uint16_t* next = NextCharacter(line, c, nullptr);
    // Only the last character of each line is measured, so trailing spaces count here, unlike in
    // MeasureLine.
    if (next && LineKey(next) == LineKey(c)) continue;
    int32_t w = X(c) + Advance(c) - origin;
    widest = any ? std::max(widest, w) : w;
    any = true;
  }
  return widest;
}

// Not a pure query: it may also move a return up to the line before it.
Coord LeftmostLineStart(uint16_t* line) {
  int32_t least = INT32_MAX;
  uint16_t* previous = nullptr;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) {
    bool starts = !previous || LineKey(c) != LineKey(previous);
    // Only the first return after text is pulled up; one that follows another return is an empty
    // line and keeps its place.
    if (starts && IsReturn(c) && previous && !IsReturn(previous)) {
      // A CR alone at the start of a line belongs to the line before it.
      SetY(c, LineKey(previous) + Shift(c));
      starts = false;
    }
    if (starts && !IsReturn(c)) least = std::min(least, X(c) - Kerning(c));
    previous = c;
  }
  return least == INT32_MAX ? AtomShort(line, kLineRefX) : ClampCoord(least);
}

Coord LowestInkOfLastLine(uint16_t* line) {
  uint16_t* run = nullptr;
  uint16_t* start = LastLineStart(line, &run);
  if (!start) return AtomShort(line, kP3Y);
  Coord key = LineKey(start);
  Box ink = kEmptyBox;
  FontRequest rq{};
  for (uint16_t* a = start; a; a = NextChild(line, a)) {
    if (IsTextRun(a)) run = a;
    if (!IsTextChar(a)) continue;
    if (LineKey(a) != key) break;
    uint8_t code = CharCode(a);
    // Characters without ink are skipped, as are those before any run, which have no font to ask
    // for.
    if (code == kCharLineFeed || code == kCharReturn || code == kCharSpace || !run) continue;
    SetFontRequestFromRun(&rq, run);
    MergeGlyphBox(&rq, a, &ink);
  }
  // The result is never above the baseline, so a line without descenders gives the baseline
  // itself.
  return BoxIsEmpty(ink) ? key : std::min(key, ink.ymin);
}

Coord RecalcBlockBottom(uint16_t* line, int shrink, int ink) {
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  Coord oldBottom = AtomShort(line, kP3Y);
  if (!first) return oldBottom;
  // The reference point is brought back to the first line's baseline and the frame's left edge, so
  // kP1X must be right before this is called.
  SetAtomWord(line, kLineRefY, uint16_t(LineKey(first)));
  SetAtomWord(line, kLineRefX, AtomWord(line, kP1X));
  uint16_t* run = nullptr;
  LastLineStart(line, &run);
  uint16_t* start = LastLineStart(line, nullptr);
  Coord bottom = ink ? LowestInkOfLastLine(line)
                     : ClampCoord(LineKey(start) - MaxRunSizeOfLine(line, start, nullptr, RunShort(run, kRunSize), 1) / 2);
  // A greater y is higher, so this is the case of a bottom that rose: from 400 to 412, the strip
  // between the two is no longer covered and is redrawn.
  if (shrink && bottom > oldBottom) {
    Box strip{AtomShort(line, kP3X), AtomShort(line, kP4X), oldBottom, bottom};
    InvalidateBox(&strip, 0);
  }
  SetAtomWord(line, kP3Y, uint16_t(bottom));
  SetAtomWord(line, kP4Y, uint16_t(bottom));
  return bottom;
}

// The frame is worked out with the block unrotated, because line keys and widths assume horizontal
// lines; the turn is then put back.
void RecalcTextBlock(uint16_t* object, uint16_t* line) {
  constexpr double kDegreesPerAngleUnit = 0.1;
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  if (!first) return;
  // The angle is in tenths of a degree: 450 turns the block by 45 degrees.
  int16_t angle = AtomShort(line, kLineSetting);
  Box box = AtomBox(line, kLineBox);
  Coord cx = Coord((int32_t(box.xmin) + box.xmax) / 2), cy = Coord((int32_t(box.ymin) + box.ymax) / 2);
  // Both turns use one centre, so that the block comes back where it was.
  if (angle) RotateTextObject(object, cx, cy, -angle * kDegreesPerAngleUnit);
  Coord left = LeftmostLineStart(line);
  for (int xi : {kLineRefX, kP1X, kP3X}) SetAtomWord(line, xi, uint16_t(left));
  first = NextCharacter(line, nullptr, nullptr);
  Coord top = LineKey(first);
  SetAtomWord(line, kLineRefY, uint16_t(top));
  uint16_t* run = FindRunBefore(line, first);
  Coord frameTop = ClampCoord(top + MaxRunSizeOfLine(line, first, nullptr, RunShort(run, kRunSize), 1));
  SetAtomWord(line, kP1Y, uint16_t(frameTop));
  SetAtomWord(line, kP2Y, uint16_t(frameTop));
  // Must follow the loop that sets kLineRefX to left, since WidestLine measures from there.
  Coord right = ClampCoord(left + WidestLine(line));
  SetAtomWord(line, kP2X, uint16_t(right));
  SetAtomWord(line, kP4X, uint16_t(right));
  RecalcBlockBottom(line, 0, 1);
  if (angle) RotateTextObject(object, cx, cy, angle * kDegreesPerAngleUnit);
}

// Stores fresh advances and kerning, then sets the frame and lays out the whole block again. The
// order matters: PlaceLine reads the stored metrics, and LineStartX reads the reference and the
// frame's edges.
void MeasureTextBlockWidth(int16_t view, uint16_t* line) {
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  if (!first) return;
  uint16_t* firstRun = FindRunBefore(line, first);
  // Metrics of every character in order, and the widest paragraph.
  std::vector<MeasuredCharacter> measured;
  MeasureLineCharacters(line, &measured);
  int32_t widest = 0, width = 0;
  for (const MeasuredCharacter& e : measured) {
    const CharMetrics& m = e.metrics;
    // A character that could not be measured keeps its stored kerning and advance.
    if (e.status == 0) {
      SetAtomWord(e.character, kCharKerning, uint16_t(m.kerningPrevious));
      SetAtomWord(e.character, kCharAdvance, uint16_t(m.advance));
    }
    if (IsReturn(e.character)) {
      widest = std::max(widest, width);
      width = 0;
    } else {
      width += m.kerningPrevious + m.spacing + m.advance;
    }
  }
  // The last paragraph may have no return to close it.
  widest = std::max(widest, width);
  int32_t originX = AtomShort(line, kLineRefX), originY = AtomShort(line, kLineRefY);
  uint8_t alignment = RunAlignment(firstRun);
  // For centred and right-aligned text the limit is the widest paragraph itself, so none needs to
  // wrap; other text may use the page up to its margin.
  int32_t limit = widest;
  // The reference x is taken as the centre or right edge and turned into a left edge: with 300 and
  // a widest of 100, centring gives 250 and right alignment 200.
  if (alignment == kAlignCentre) originX -= widest / 2;
  else if (alignment == kAlignRight) originX -= widest;
  else {
    int32_t handle = ViewServices.deviceToPageLength ? ViewServices.deviceToPageLength(view, HandleHalfSize) : 0;
    limit = CurrentPrintSettings.pageWidth - originX - handle - kTextFarEdgeMargin;
  }
  SetAtomWord(line, kLineRefX, uint16_t(ClampCoord(originX)));
  for (int xi : {kP1X, kP3X}) SetAtomWord(line, xi, uint16_t(ClampCoord(originX)));
  // This right edge is provisional, for the layout below; the last lines of the function replace
  // it with the width really reached.
  for (int xi : {kP2X, kP4X}) SetAtomWord(line, xi, uint16_t(ClampCoord(originX + limit)));
  // The top first: a later baseline that met the old top would be lowered
  // by a size instead of a line spacing.
  Coord top = ClampCoord(originY + MaxRunSizeOfLine(line, first, nullptr, RunShort(firstRun, kRunSize), 1));
  SetAtomWord(line, kP1Y, uint16_t(top));
  SetAtomWord(line, kP2Y, uint16_t(top));
  // The zeroed request has no editor, so the frame is not grown, and firstLineDone is 0, so the
  // first line stays on originY.
  RewrapRequest rq{};
  rq.limit = limit;
  rq.baseline = originY;
  rq.wholeBlock = 1;
  RewrapFrom(line, first, firstRun, &rq);
  Coord bottom = ClampCoord(rq.bottom);
  SetAtomWord(line, kP3Y, uint16_t(bottom));
  SetAtomWord(line, kP4Y, uint16_t(bottom));
  Coord right = ClampCoord(originX + WidestLine(line));
  SetAtomWord(line, kP2X, uint16_t(right));
  SetAtomWord(line, kP4X, uint16_t(right));
}
