// Walkers and object operations over text objects.
#include "text/textobject.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "model/liststore.h"
#include "text/fonts.h"
#include "text/textlayout.h"

namespace {

// Report locations of RecalcAllTextBlocks.
constexpr int kLocRecalcOpen = 5504, kLocRecalcWalk = 5505;
// CacheTextOutlines sends its string once it holds more than this many bytes.
constexpr size_t kCacheRequestBytes = 76;
// Object-store results above this are errors.

bool IsLineAtom(const uint16_t* atom) {
  // A text-line type byte is not enough: an atom shorter than the line header is passed over, so
  // code behind this check can read header fields such as kLineSetting.
  return AtomTypeByte(atom) == AT_TEXT_LINE && AtomLength(atom) >= kTextLineHeaderWords;
}

// Calls visit(line) for every line atom of the object that lies inside it.
template <typename Visit>
void ForEachLineAtom(uint16_t* object, Visit visit) {
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords))
    if (IsLineAtom(a)) visit(a);
}

void ShowTextLimit(UINT message) { ErrorBox(IDS_CAP_TEXT, message, nullptr, -1, MB_ICONEXCLAMATION); }

// The sum is formed in 32 bits, so it cannot wrap at 16. An object that would land exactly on
// kMaxAtomWords still passes.
bool WouldExceed(const uint16_t* object, uint32_t words) { return AtomLength(object) + words > kMaxAtomWords; }

// The words a fill atom takes with the parameter and colour atoms behind it.
int FillAtomCount(const uint16_t* fill) {
  // The result is a number of atoms to step over, the fill included: a gradient holding 3 in
  // kGradColorCount gives 4, and a kind without a colour count gives 1.
  switch (AtomFlagByte(fill)) {
    case FK_GRADIENT:
    case FK_RADIAL: return 1 + AtomShort(fill, kGradColorCount);
    case FK_TEXTURE: return 1 + AtomShort(fill, kTexColorCount);
    default: return 1;
  }
}

bool IsEnvelope(uint8_t type) { return type == AT_WARP || type == AT_PERSPECTIVE; }

}  // namespace

// ---- Walkers -------------------------------------------------------------------------

uint16_t* FirstTextLineAtom(uint16_t* object) {
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords))
    if (IsLineAtom(a)) return a;
  return nullptr;
}

// A null character starts at the line's first child. *run changes only when a run atom is passed,
// so it must hold the run in force at character on entry. It may also change when null is
// returned, if runs follow the last character.
uint16_t* NextCharacter(uint16_t* line, uint16_t* character, uint16_t** run) {
  for (uint16_t* a = NextChild(line, character); a; a = NextChild(line, a)) {
    if (IsTextChar(a)) return a;
    if (run && IsTextRun(a)) *run = a;
  }
  return nullptr;
}

// Three results are possible: the first character, the end of the line atom when it holds none, or
// null without a line atom. The end is an insert position, not an atom to read.
void FirstCharacterOfBlock(uint16_t* object, uint16_t** out) {
  uint16_t* line = FirstTextLineAtom(object);
  if (!line) {
    *out = nullptr;
    return;
  }
  uint16_t* c = NextCharacter(line, nullptr, nullptr);
  *out = c ? c : LineAtomEnd(line);
}

// Scans from from (included) up to to (excluded); a null to means the line's end. The run passed
// in comes back when the stretch holds none.
uint16_t* LastRunBefore(uint16_t* line, uint16_t* from, uint16_t* to, uint16_t* run) {
  for (uint16_t* a = from; a && a != to; a = NextChild(line, a))
    if (IsTextRun(a)) run = a;
  return run;
}

// Compares addresses, relying on children being stored in ascending order. Unlike LastRunBefore it
// includes the end point: if atom is itself a run, that run is returned.
uint16_t* FindRunBefore(uint16_t* line, uint16_t* atom) {
  uint16_t* run = nullptr;
  for (uint16_t* a = NextChild(line, nullptr); a && a <= atom; a = NextChild(line, a))
    if (IsTextRun(a)) run = a;
  return run;
}

uint16_t CountSelectedCharacters(uint16_t* object) {
  uint16_t count = 0;
  ForEachLineAtom(object, [&](uint16_t* line) {
    count = 0;
    for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr))
      if (AtomFlagByte(c) & kCharSelected) ++count;
  });
  return count;
}

void FindFirstSelectedCharacter(uint16_t* object, uint16_t** out) {
  *out = nullptr;
  ForEachLineAtom(object, [&](uint16_t* line) {
    // Testing *out in the loop condition also keeps later line atoms from replacing the first hit.
    for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c && !*out; c = NextCharacter(line, c, nullptr))
      if (AtomFlagByte(c) & kCharSelected) *out = c;
  });
}

void FindLastSelectedCharacter(uint16_t* object, uint16_t** out) {
  *out = nullptr;
  ForEachLineAtom(object, [&](uint16_t* line) {
    // There is no early exit here: each further hit overwrites the one before, which leaves the
    // last.
    for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr))
      if (AtomFlagByte(c) & kCharSelected) *out = c;
  });
}

// address need not be a character's own. With characters A, B, C and address at B, the result is A
// and C: the character at or after address is skipped, and its follower is sought only within the
// same line atom.
void FindNeighbourCharacters(uint16_t* object, const uint16_t* address, uint16_t** previous, uint16_t** next) {
  *previous = *next = nullptr;
  bool atOrAfterFound = false;
  ForEachLineAtom(object, [&](uint16_t* line) {
    for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) {
      if (c < address) {
        *previous = c;
      } else if (!atOrAfterFound) {
        atOrAfterFound = true;
        *next = NextCharacter(line, c, nullptr);
      }
    }
  });
}

// Works on the first line atom only, unlike the walkers built on ForEachLineAtom. Flag bits
// outside mask keep their values.
void MarkBlockCharacters(uint16_t* object, uint8_t mask, int set) {
  uint16_t* line = FirstTextLineAtom(object);
  if (!line) return;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr))
    SetAtomFlagByte(c, set ? uint8_t(AtomFlagByte(c) | mask) : uint8_t(AtomFlagByte(c) & ~mask));
}

// Gives kNoLineAngle for an object without line atoms. Angles 0, 900, 0 go from 0 to
// kMixedLineAngles at the second line and stay there, since the third differs from the mixed value
// too.
int16_t GetCommonLineAngle(uint16_t* object) {
  int16_t angle = kNoLineAngle;
  ForEachLineAtom(object, [&](uint16_t* line) {
    int16_t a = AtomShort(line, kLineSetting);
    if (angle == kNoLineAngle) angle = a;
    else if (angle != a) angle = kMixedLineAngles;
  });
  return angle;
}

// *last ends up as the last character of the first line even when more lines follow. A block
// without characters counts as single and leaves *last null.
int IsSingleLineBlock(uint16_t* line, uint16_t** last) {
  *last = nullptr;
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  if (!first) return 1;
  Coord key = LineKey(first);
  int single = 1;
  for (uint16_t* c = first; c; c = NextCharacter(line, c, nullptr)) {
    if (LineKey(c) != key) {
      single = 0;
      break;
    }
    *last = c;
  }
  return single;
}

// A line ends where the key changes, so the characters must already be laid out. run is carried
// along and is the one in force at *out.
void NextLineStart(uint16_t* line, uint16_t* character, uint16_t** out, uint16_t** run) {
  *out = nullptr;
  if (!character) return;
  Coord key = LineKey(character);
  for (uint16_t* c = NextCharacter(line, character, run); c; c = NextCharacter(line, c, run)) {
    if (LineKey(c) != key) {
      *out = c;
      return;
    }
  }
}

// A run that began before from is not seen by the scan, so its spacing has to come in through
// start: start 120 with runs of 100 and 140 gives 140.
int16_t MaxLineSpacingFrom(uint16_t* line, uint16_t* from, uint16_t* to, int16_t start) {
  for (uint16_t* a = from; a && a != to; a = NextChild(line, a))
    if (IsTextRun(a)) start = std::max(start, AtomShort(a, kRunLineSpacing));
  return start;
}

// With sameLine set, first should be a character, because its key decides where the line ends. The
// scan stops only at the next line's first character, so runs standing just before that character
// still count.
int16_t MaxRunSizeOfLine(uint16_t* line, uint16_t* first, uint16_t* end, int16_t start, int sameLine) {
  if (!first) return start;
  Coord key = IsTextChar(first) ? LineKey(first) : 0;
  for (uint16_t* a = first; a && a != end; a = NextChild(line, a)) {
    if (sameLine && IsTextChar(a) && LineKey(a) != key) break;
    if (IsTextRun(a)) start = std::max(start, AtomShort(a, kRunSize));
  }
  return start;
}

// ---- Bounds ----------------------------------------------------------------------------

namespace {

// The range is symmetric: -32768 is left out, so a clamped value can be negated within 16 bits.
Coord ClampCoord(int32_t v) { return Coord(std::clamp<int32_t>(v, -32767, 32767)); }

// The box of a line's character cells.
void CellBoxOfLine(uint16_t* line, uint16_t* characters) {
  int32_t xmin = INT32_MAX, xmax = INT32_MIN, right = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
  int16_t size = 0;
  uint16_t count = 0;
  // The size used for the box is the largest of all runs in the line atom, whichever characters
  // they govern.
  for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a)) {
    if (IsTextRun(a)) size = std::max(size, AtomShort(a, kRunSize));
    if (!IsTextChar(a)) continue;
    ++count;
    int32_t x = AtomShort(a, kCharX), y = AtomShort(a, kCharY), advance = AtomShort(a, kCharAdvance);
    xmin = std::min(xmin, x - advance);
    // xmax belongs to the character reaching farthest right and adds its advance once more. With x
    // 100, advance 20 and x 90, advance 25, the right edges are 120 and 115, so xmax is 140, while
    // xmin is 65 from the second.
    if (x + advance > right) {
      right = x + advance;
      xmax = x + 2 * advance;
    }
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  *characters = uint16_t(*characters + count);
  // Without characters the box stays zero, and the INT32 start values never reach the arithmetic.
  // Otherwise it runs from half a size under the lowest baseline to a full size over the highest:
  // baselines 60 and 100 with size 40 give 40 to 140.
  Box box{0, 0, 0, 0};
  if (count)
    box = {ClampCoord(xmin), ClampCoord(xmax), ClampCoord(ymin - size / 2), ClampCoord(ymax + size)};
  SetAtomBox(line, kLineBox, box);
}

uint16_t CountCharacters(uint16_t* line) {
  uint16_t n = 0;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) ++n;
  return n;
}

// The outline the font engine writes for one glyph.
uint16_t glyphBuffer[kMaxAtomWords];

void MergePoint(Box* box, int32_t x, int32_t y) {
  Box point{ClampCoord(x), ClampCoord(x), ClampCoord(y), ClampCoord(y)};
  UnionBox(box, &point);
}

// Every point of the outline's move-to, line-to and curve-to atoms (control
// points included), offset by the character's position.
void MergeGlyph(Box* box, Coord x, Coord y) {
  // The length comes from what the engine wrote, so it is cut to the buffer to keep the walk
  // inside it.
  int length = std::min<int>(AtomLength(glyphBuffer), kMaxAtomWords);
  const uint16_t* first = glyphBuffer + kGlyphHeaderWords;
  for (const uint16_t* a : AtomsBetween(first, glyphBuffer + length)) {
    const int n = AtomLength(a);
    uint8_t type = AtomTypeByte(a);
    // The word counts are tested before any coordinate is read, so a truncated atom is skipped.
    if ((type == AT_START_POINT || type == AT_MOVE_TO || type == AT_LINE_TO) && n >= kPointWords) {
      MergePoint(box, x + AtomShort(a, kPointX), y + AtomShort(a, kPointY));
    } else if (type == AT_CURVE_TO && n >= kCurveWords) {
      // A Bézier curve stays within the hull of its end and control points, so the box always
      // holds the curve but can be larger than its ink.
      for (int p : {kCurveEndX, kCurveC1X, kCurveC2X}) MergePoint(box, x + AtomShort(a, p), y + AtomShort(a, p + 1));
    }
  }
}

}  // namespace

// Sets only the font, size and scaled width. word2, the line's angle, is untouched, which lets
// callers set it once per line and change runs freely.
void SetFontRequestFromRun(FontRequest* rq, const uint16_t* run) {
  rq->font.id = AtomLong(run, kRunFontId);
  rq->font.weight = AtomWord(run, kRunWeight);
  rq->font.style = AtomWord(run, kRunStyle);
  rq->word1 = AtomShort(run, kRunSize);
  rq->word3 = AtomShort(run, kRunScaled);
}

FontRequest FontRequestOfRun(const uint16_t* run) {
  FontRequest rq = kBlankFontRequest;
  SetFontRequestFromRun(&rq, run);
  return rq;
}

// The outline goes to the one shared glyphBuffer, so each call destroys the previous glyph and
// calls must not overlap. On failure box is unchanged.
bool MergeGlyphBox(FontRequest* rq, const uint16_t* character, Box* box) {
  rq->character = CharCode(character);
  rq->destination = glyphBuffer;
  SetAtomWord(glyphBuffer, 1, 0);
  if (FontEngine(FE_GLYPH_OUTLINE, rq) != 0) return false;
  MergeGlyph(box, AtomShort(character, kCharX), AtomShort(character, kCharY));
  return true;
}

namespace {

// These codes have no outline to ask for. InkBoxOfLine merges just their position and
// CacheTextOutlines leaves them out.
bool CountsByPosition(uint8_t code) { return code == kCharLineFeed || code == kCharReturn || code == kCharSpace; }

Box InkBoxOfLine(uint16_t* line) {
  Box box = kEmptySelectionBox;
  FontRequest rq{};
  rq.word2 = AtomShort(line, kLineSetting);
  for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a)) {
    if (IsTextRun(a)) SetFontRequestFromRun(&rq, a);
    if (!IsTextChar(a)) continue;
    Coord x = AtomShort(a, kCharX), y = AtomShort(a, kCharY);
    uint8_t code = CharCode(a);
    if (CountsByPosition(code)) {
      MergePoint(&box, x, y);
      continue;
    }
    // A glyph the engine refuses adds nothing.
    MergeGlyphBox(&rq, a, &box);
  }
  return box;
}

}  // namespace

uint16_t RecalcTextCellBounds(uint16_t* object) {
  if (AtomTypeByte(object) != AT_INSTTEXT || !ObjectIsWellFormed(object)) return 0;
  uint16_t characters = 0;
  uint16_t* envelope = nullptr;
  // Order of the children matters: an envelope affects only line atoms stored after it. Those take
  // its box, just recalculated; other lines get a cell box only at angle 0, and turned ones are
  // counted with their box left as it was.
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    uint8_t type = AtomTypeByte(a);
    if (IsEnvelope(type)) {
      RecalcSubpathBounds(a);
      envelope = a;
    } else if (type == AT_TEXT_LINE && envelope) {
      characters = uint16_t(characters + CountCharacters(a));
      SetAtomBox(a, kLineBox, AtomBox(envelope, kSubpathBox));
    } else if (type == AT_TEXT_LINE && AtomShort(a, kLineSetting) == 0) {
      CellBoxOfLine(a, &characters);
    } else if (type == AT_TEXT_LINE) {
      characters = uint16_t(characters + CountCharacters(a));
    }
  }
  return characters;
}

// Unlike RecalcTextCellBounds, this also renews the box of turned lines, because InkBoxOfLine
// hands the line's angle to the font engine.
uint16_t RecalcTextInkBounds(uint16_t* object) {
  if (AtomTypeByte(object) != AT_INSTTEXT || !ObjectIsWellFormed(object)) return 0;
  uint16_t characters = 0;
  bool enveloped = false;
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    uint8_t type = AtomTypeByte(a);
    if (IsEnvelope(type)) {
      RecalcSubpathBounds(a);
      enveloped = true;
    } else if (type == AT_TEXT_LINE) {
      characters = uint16_t(characters + CountCharacters(a));
      // Behind an envelope the object's box is the envelope's.
      SetAtomBox(a, kLineBox, enveloped ? kEmptySelectionBox : InkBoxOfLine(a));
    }
  }
  return characters;
}

void RotateTextObject(uint16_t* object, Coord cx, Coord cy, double degrees) {
  constexpr double kRadiansPerDegree = 0.01745329252;
  if (AtomTypeByte(object) != AT_INSTTEXT) return;
  double r = degrees * kRadiansPerDegree, c = std::cos(r), s = std::sin(r);
  auto turn = [&](uint16_t* atom, int xi) {
    // Both coordinates are read before either is written, since each result needs the old pair.
    // Turning (150, 100) by 90 degrees about (100, 100) gives offsets 50 and 0, hence (100, 150).
    double x = AtomShort(atom, xi) - cx, y = AtomShort(atom, xi + 1) - cy;
    SetAtomWord(atom, xi, uint16_t(RoundToShort(x * c - y * s) + cx));
    SetAtomWord(atom, xi + 1, uint16_t(RoundToShort(x * s + y * c) + cy));
  };
  ForEachLineAtom(object, [&](uint16_t* line) {
    // Four corners, each an x word followed by its y word.
    for (int corner = kLineCorners; corner < kLineCorners + 8; corner += 2) turn(line, corner);
    turn(line, kLineRefX);
    for (uint16_t* ch = NextCharacter(line, nullptr, nullptr); ch; ch = NextCharacter(line, ch, nullptr))
      turn(ch, kCharX);
  });
  // Must come after the characters have moved, as the boxes derive from their positions.
  // kLineSetting is not changed here, so glyphs are measured at the angle it holds at this point.
  RecalcTextInkBounds(object);
}

uint16_t CacheTextOutlines(uint16_t* object) {
  uint16_t failed = 0;
  ForEachLineAtom(object, [&](uint16_t* line) {
    FontRequest rq{};
    rq.word2 = AtomShort(line, kLineSetting);
    std::string text;
    auto send = [&]() {
      if (text.empty()) return;
      rq.text = text.data();
      // A failed request is only noted; the remaining text is still sent, and the function returns
      // 1 at the end.
      if (FontEngine(FE_BUILD_OUTLINES, &rq)) failed = 1;
      text.clear();
    };
    for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a)) {
      if (IsTextRun(a)) {
        bool sameFont = rq.font.id == AtomLong(a, kRunFontId) && rq.font.weight == AtomWord(a, kRunWeight) &&
                        rq.font.style == AtomWord(a, kRunStyle) && rq.word1 == AtomShort(a, kRunSize);
        // The collected characters belong to the old font, so they must go out before the request
        // is overwritten with the new run.
        if (!sameFont) send();
        SetFontRequestFromRun(&rq, a);
        continue;
      }
      if (!IsTextChar(a) || CountsByPosition(CharCode(a))) continue;
      // Tested before appending, so a two-byte character is never split between requests. At 76
      // bytes nothing is sent yet; two more make 78, the longest string possible, and the next
      // character sends it.
      if (text.size() > kCacheRequestBytes) send();
      text += char(CharCode(a));
      if (uint8_t second = AtomByte(a, kCharCode * 2 + 1)) text += char(second);
    }
    send();
  });
  return failed;
}

// ---- Removing atoms ------------------------------------------------------------------------

namespace {

// Removes the first child of a subpath or line atom marked deleted; false when none is left.
bool RemoveFirstDeleted(uint16_t* object) {
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    uint8_t type = AtomTypeByte(a);
    if (type != AT_SUBPATH && type != AT_TEXT_LINE) continue;
    for (uint16_t* c : ChildAtoms(a, ContainerHeaderWords(type))) {
      if (AtomTypeByte(c) != kDeletedChildType) continue;
      uint16_t done = 0;
      // Only one atom is removed per call, because deleting changes the object being walked; the
      // caller starts a fresh walk. Returning done makes a refused deletion end the loop in
      // PurgeDeletedAtoms instead of repeating forever.
      DeleteAtom(object, c, &done);
      return done != 0;
    }
  }
  return false;
}

// Marks the style atoms of one kind (fill or line style) that no character
// follows before the next atom of that kind or the line end.
void MarkUnusedStyles(uint16_t* line, uint8_t type) {
  // pending is the latest style no character has used yet. For fill A, fill B, a character, fill
  // C: B's arrival marks A, the character clears B, and the line end marks C.
  uint16_t* pending = nullptr;
  auto drop = [&]() {
    if (!pending) return;
    int count = type == AT_FILL ? FillAtomCount(pending) : 1;
    uint16_t* a = pending;
    // Only the type byte changes, so the atoms keep their place and the walk can go on. A gradient
    // is marked together with the atoms behind it, which would otherwise be left without their
    // fill.
    for (int i = 0; i < count && a; ++i, a = NextChild(line, a)) SetAtomTypeByte(a, kDeletedChildType);
    pending = nullptr;
  };
  for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a)) {
    if (AtomTypeByte(a) == type) {
      drop();
      pending = a;
      // A fill's parameter and colour atoms are not fills of their own.
      if (type == AT_FILL)
        for (int i = 1, n = FillAtomCount(a); i < n && NextChild(line, a); ++i) a = NextChild(line, a);
    } else if (IsTextChar(a)) {
      pending = nullptr;
    }
  }
  drop();
}

}  // namespace

void PurgeDeletedAtoms(uint16_t* object) {
  while (RemoveFirstDeleted(object)) {
  }
}

void RemoveUnusedStyleAtoms(uint16_t* object) {
  if (!ObjectIsWellFormed(object)) return;
  ForEachLineAtom(object, [&](uint16_t* line) {
    // In a line without characters every style would count as unused, so such a line keeps its
    // styles.
    if (!NextCharacter(line, nullptr, nullptr)) return;
    MarkUnusedStyles(line, AT_FILL);
    MarkUnusedStyles(line, AT_LINE_STYLE);
  });
  // Deletion waits until all lines are marked, so no walk runs over atoms that are being moved.
  PurgeDeletedAtoms(object);
}

// ---- Inserting atoms ------------------------------------------------------------------------

uint16_t InsertLineStyleAtom(uint16_t* object, uint16_t* position, uint16_t* done) {
  *done = 0;
  uint16_t atom[kLineEffectWords + 1] = {};
  uint16_t words = MakeLineStyleAtom(atom, uint8_t(CurrentAttributes.lineKind));
  // The reserve asks for more room than the atom itself needs. On refusal *done stays 0, which
  // tells the caller that nothing was inserted.
  if (WouldExceed(object, uint32_t(words) + kLineStyleInsertReserve)) {
    ShowTextLimit(IDS_TEXT_TOO_COMPLEX_COLORS);
    return 0;
  }
  return InsertAtom(object, position, atom, done);
}

TextRunValues RunValuesOf(const uint16_t* run) {
  TextRunValues v{};
  v.size = AtomShort(run, kRunSize);
  v.fontId = AtomLong(run, kRunFontId);
  v.weight = AtomWord(run, kRunWeight);
  // The style word is split in two: the italic bit goes to style, all other bits to styleAddition.
  // InsertRunAtom passes both on again.
  v.style = AtomWord(run, kRunStyle) & kStyleItalic;
  v.styleAddition = int16_t(AtomWord(run, kRunStyle) & ~kStyleItalic);
  v.letterSpacing = AtomShort(run, kRunLetterSpacing);
  v.wordSpacing = AtomShort(run, kRunWordSpacing);
  v.lineSpacing = AtomShort(run, kRunLineSpacing);
  // A scaled width of 90 at size 120 gives 0.75. Size 0 would divide by zero and takes 1.0
  // instead.
  v.widthFactor = v.size ? double(AtomShort(run, kRunScaled)) / v.size : 1.0;
  v.alignment = AtomByte(run, kRunAlignmentByte);
  v.justifyLast = AtomByte(run, kRunJustifyLastByte);
  return v;
}

void InsertRunAtom(uint16_t* object, uint16_t* position, uint16_t* done, const TextRunValues& v) {
  *done = 0;
  if (WouldExceed(object, kRunInsertReserve)) {
    ShowTextLimit(IDS_TEXT_TOO_COMPLEX_FONTS);
    return;
  }
  FontCatalogEntry font{};
  font.id = v.fontId;
  font.weight = v.weight;
  font.style = v.style;
  uint16_t atom[kTextRunWords];
  MakeTextRunAtom(atom, v.size, 0, &font, v.letterSpacing, v.wordSpacing, v.lineSpacing, v.alignment, 1.0,
                  v.styleAddition, v.justifyLast);
  // Has to follow MakeTextRunAtom, whose scaled width it replaces. Size 120 with factor 0.75
  // stores 90, so values read by RunValuesOf come back unchanged.
  SetAtomWord(atom, kRunScaled, uint16_t(RoundToShort(v.size * v.widthFactor)));
  InsertAtom(object, position, atom, done);
}

void InsertCharAtom(uint16_t* object, uint16_t* line, uint16_t* position, uint16_t* done, uint16_t code) {
  *done = 0;
  // Lack of room shows a message, while a position outside the line is refused silently; both
  // leave *done at 0.
  if (WouldExceed(object, kCharInsertReserve)) {
    ShowTextLimit(IDS_TEXT_TOO_MANY_CHARACTERS);
    return;
  }
  // The position must lie in the given line atom.
  if (position < line + kTextLineHeaderWords || position > LineAtomEnd(line)) return;
  uint16_t atom[kTextCharWords];
  MakeTextCharAtom(atom, AT_TEXT_CHAR, 0, 0, 0, code);
  InsertAtom(object, position, atom, done);
}

// ---- Every text block of the drawing ----------------------------------------------------------

void RecalcAllTextBlocks() {
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  rq.firstList = LIST_FIRST_LAYER;
  rq.lastList = LIST_LAST_LAYER;
  rq.filter = LF_SKIP_HIDDEN_LOCKED;
  if (!rq.cursor) {
    ReportFileStatus(IDS_CAP_TEXT, nullptr, kLocRecalcOpen, MB_OK, LS_BAD_CURSOR);
    return;
  }
  uint16_t st = ListMgr(LM_FIRST, &rq);
  for (; st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
    // continue still runs the LM_NEXT step, so other objects and malformed ones are passed over
    // without ending the walk.
    if (AtomTypeByte(rq.atom) != AT_INSTTEXT || !ObjectIsWellFormed(rq.atom)) continue;
    if (uint16_t* line = FirstTextLineAtom(rq.atom)) RecalcTextBlock(rq.atom, line);
  }
  // LS_END is the normal finish. Any other status ends the loop as well, but is reported only if
  // it counts as an error; blocks handled before it stay recalculated.
  if (st != LS_END && IsStatusError(st)) ReportFileStatus(IDS_CAP_TEXT, nullptr, kLocRecalcWalk, MB_OK, st);
}
