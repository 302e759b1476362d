// The editing engine of the open text block: building it, typing with
// re-wrapping, deleting, moving the caret, selecting, and recording the
// block when editing ends.
//
// The caret and anchor are kept as character pointers into the edit
// buffer; every change that moves words re-derives them from character
// indexes, so that no pointer outlives the words it pointed at.
#include <algorithm>
#include <cstring>

#include "base/atombuffer.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/status.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "model/documentrecord.h"
#include "model/invalidatebox.h"
#include "model/modify.h"
#include "text/fonts.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textobject.h"

void (*ApplyPendingRunAttributes)(uint16_t* run, uint16_t mask) = nullptr;

namespace {

// Report locations.
constexpr int kLocBuffer = 1701, kLocInsertChar = 1702, kLocTyping = 1703;
// A position before the first character.
constexpr int kBeforeFirst = 0;
constexpr double kPercent = 0.01;
// Statuses above this are errors of the object store or the engine.

bool IsSpaceChar(const uint16_t* c) { return c && CharCode(c) == kCharSpace; }
bool IsReturnChar(const uint16_t* c) { return c && CharCode(c) == kCharReturn; }

void ShowRefusal(UINT message, int location) {
  ErrorBox(IDS_CAP_TEXT, message, nullptr, location, MB_ICONEXCLAMATION);
}

// ---- Characters by index ------------------------------------------------------------

std::vector<uint16_t*> Characters(uint16_t* line) {
  std::vector<uint16_t*> out;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) out.push_back(c);
  return out;
}

// Caret positions count the characters before the caret: 0 before the first.
int PositionAfter(const std::vector<uint16_t*>& chars, const uint16_t* c) {
  if (!c) return kBeforeFirst;
  auto it = std::find(chars.begin(), chars.end(), c);
  return it == chars.end() ? kBeforeFirst : int(it - chars.begin()) + 1;
}
uint16_t* CharacterBefore(const std::vector<uint16_t*>& chars, int position) {
  return position > 0 && position <= int(chars.size()) ? chars[size_t(position - 1)] : nullptr;
}

int CaretPosition(TextEditState* s) { return PositionAfter(Characters(s->block), s->caret); }
// The anchor names the position before the first character by the line atom.
int AnchorPosition(TextEditState* s, const std::vector<uint16_t*>& chars) {
  return s->anchor == s->block ? kBeforeFirst : PositionAfter(chars, s->anchor);
}
void SetAnchor(TextEditState* s, const std::vector<uint16_t*>& chars, int position) {
  s->anchor = position == kBeforeFirst ? s->block : CharacterBefore(chars, position);
}

void SetSelected(uint16_t* c, bool on) {
  SetAtomFlagByte(c, on ? uint8_t(AtomFlagByte(c) | kCharSelected) : uint8_t(AtomFlagByte(c) & ~kCharSelected));
}

void UpdateLineSelectionMark(TextEditState* s) {
  uint8_t flags = AtomFlagByte(s->block);
  bool any = CountSelectedCharacters(s->object) > 0;
  SetAtomFlagByte(s->block, any ? uint8_t(flags | kLineSelectionMark) : uint8_t(flags & ~kLineSelectionMark));
}

void ClearSelection(TextEditState* s) {
  MarkBlockCharacters(s->object, kCharSelected, 0);
  s->anchor = nullptr;
  s->flags &= uint8_t(~kEditWordSelection);
  UpdateLineSelectionMark(s);
}

// ---- Layout after a change ---------------------------------------------------------------

// Where the re-wrap after a change starts: the first character of the line
// above the caret's, of the caret's line, or of the block.
struct RewrapStart {
  int position = kBeforeFirst;  // of the start character
  Coord baseline = 0;
  bool blockStart = true;
};

RewrapStart StartBeforeChange(TextEditState* s) {
  RewrapStart r;
  uint16_t* start = s->prevLineFirst ? s->prevLineFirst : s->lineFirst;
  std::vector<uint16_t*> chars = Characters(s->block);
  int at = start ? PositionAfter(chars, start) - 1 : 0;
  if (at > 0) {
    r.position = at;
    r.baseline = LineKey(start);
    r.blockStart = false;
  }
  return r;
}

Coord FrameTop(const uint16_t* line) { return AtomShort(line, kP1Y); }

// Lays the block out again from the start; 1 when a line would leave the drawing.
int LayOutAfterChange(TextEditState* s, const RewrapStart& from) {
  uint16_t* line = s->block;
  std::vector<uint16_t*> chars = Characters(line);
  if (chars.empty()) return 0;
  if (s->flags & kEditPointText) {
    uint16_t* first = chars[0];
    uint16_t* run = FindRunBefore(line, first);
    int tooLow = 0;
    int32_t excess = LayOutPointText(line, first, run, AtomShort(line, kLineRefY), 0, &tooLow);
    if (tooLow) return 1;
    if (excess > 0) GrowFrameWidth(s, AtomByte(run, kRunAlignmentByte), excess);
    RecalcBlockBottom(line, 0, 0);
    return 0;
  }
  size_t at = std::min(size_t(from.position), chars.size() - 1);
  uint16_t* first = chars[at];
  RewrapRequest rq{};
  rq.limit = AtomShort(line, kP2X) - AtomShort(line, kP3X);
  rq.wholeBlock = 1;
  rq.editor = s;
  if (from.blockStart || at == 0) {
    rq.baseline = FrameTop(line);
    rq.firstLineDone = 1;
  } else {
    rq.baseline = from.baseline;
  }
  return RewrapFrom(line, first, FindRunBefore(line, first), &rq);
}

void InvalidateBlock(TextEditState* s) {
  InvalidateShownFrame(s);
  Box box{AtomShort(s->block, kP3X), AtomShort(s->block, kP2X), AtomShort(s->block, kP3Y), AtomShort(s->block, kP1Y)};
  Box ink = AtomBox(s->block, kLineBox);
  UnionBox(&box, &ink);
  InvalidateBox(&box, 1);
}

void MarkDrawingChanged() { SetDrawingSaved(0); }

// Puts the caret at a position after the block's words moved.
void PlaceCaretAt(TextEditState* s, int position) {
  std::vector<uint16_t*> chars = Characters(s->block);
  LocateCaret(s, CharacterBefore(chars, std::min(position, int(chars.size()))));
}

// ---- Building a block ------------------------------------------------------------------

uint16_t BuildNewBlock(TextEditState* s) {
  uint16_t* object = s->buffer + 1;
  uint16_t* objectLength = nullptr;
  uint16_t* lineLength = nullptr;
  uint16_t at = MakeTextInstHeader(object, &objectLength, 0);
  uint16_t* line = object + at;
  const EditFrame& f = s->frame;
  uint16_t n = MakeTextLineAtom(line, &lineLength, f.left, PackPoint(f.right, f.bottom), f.top,
                                PackPoint(s->origin.x, s->origin.y));
  auto append = [&](uint16_t words) {
    GrowAtomLength(lineLength, words);
    n = uint16_t(n + words);
  };
  append(MakeLineStyleAtom(line + n, FK_NONE));
  // Text without a fill would not show: it takes the plain default colour.
  uint16_t fillKind = CurrentAttributes.fillKind == FK_NONE ? uint16_t(FK_COLOR) : CurrentAttributes.fillKind;
  append(MakeFillAtom(line + n, int16_t(fillKind)));
  const TextDrawingSettings& t = TextSettings;
  uint16_t* run = line + n;
  append(MakeTextRunAtom(run, t.size, 0, &CurrentFont, t.words[0], t.words[1], t.words[2], t.byte1,
                         t.widthPercent * kPercent, int16_t(t.byteSetting * 2), t.byte2));
  SetAtomWord(run, kRunScaled, uint16_t(RoundToShort(t.size * t.widthPercent * kPercent)));
  SetAtomLength(object, uint16_t(at + n));
  (void)objectLength;
  SetAtomFlagByte(line, kLineOpenMark);
  s->object = object;
  s->block = line;
  UpdateEditBufferCount(s);
  LocateCaret(s, nullptr);
  return 0;
}

uint16_t StartEditing(TextEditState* s) {
  EndTextEditing(s);
  HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kEditBufferBytes);
  uint16_t* words = h ? static_cast<uint16_t*>(GlobalLock(h)) : nullptr;
  if (!words) {
    if (h) GlobalFree(h);
    ShowRefusal(IDS_OUT_OF_MEMORY, kLocBuffer);
    return 1;
  }
  *s = TextEditState{};
  s->bufferHandle = h;
  s->buffer = words;
  s->inserted = 1;
  return 0;
}

// ---- Typing --------------------------------------------------------------------------------

void PrimeGlyphCache(const uint16_t* run, uint8_t code) {
  if (!run || code == kCharReturn) return;
  FontRequest rq{};
  SetFontRequestFromRun(&rq, run);
  char text[2] = {char(code), 0};
  rq.text = text;
  FontEngine(FE_BUILD_OUTLINES, &rq);
}

// Metrics and a first position of the new character; the re-wrap that
// follows places it for good.
void MeasureNewCharacter(TextEditState* s, uint16_t* c) {
  uint16_t* line = s->block;
  std::vector<uint16_t*> chars = Characters(line);
  int at = PositionAfter(chars, c) - 1;
  uint16_t* previous = CharacterBefore(chars, at);
  uint16_t* next = at + 1 < int(chars.size()) ? chars[size_t(at + 1)] : nullptr;
  uint16_t* run = FindRunBefore(line, c);
  CharMetrics m{};
  if (GetCharacterMetrics(previous, previous ? FindRunBefore(line, previous) : nullptr, run, line, c, next,
                          next ? FindRunBefore(line, next) : nullptr, &m) != 0)
    return;
  SetAtomWord(c, kCharAdvance, uint16_t(m.advance));
  SetAtomWord(c, kCharKerning, uint16_t(m.kerningPrevious));
  if (next) SetAtomWord(next, kCharKerning, uint16_t(m.kerningNext));
  int32_t x, y;
  int16_t shift = 0;
  if (previous && !IsReturnChar(previous)) {
    x = AtomShort(previous, kCharX) + m.widthPrevious + m.spacing + m.kerningPrevious;
    shift = AtomShort(previous, kCharShift);
    y = LineKey(previous) + shift;
  } else if (next) {
    x = LineStartX(line, AtomByte(run, kRunAlignmentByte), m.advance, nullptr);
    y = LineKey(next);
  } else {
    x = LineStartX(line, AtomByte(run, kRunAlignmentByte), m.advance, nullptr);
    y = FrameTop(line) - AtomShort(run, kRunSize);
  }
  SetAtomWord(c, kCharX, uint16_t(RoundToShort(x)));
  SetAtomWord(c, kCharY, uint16_t(RoundToShort(y)));
  SetAtomWord(c, kCharShift, uint16_t(shift));
}

// The position in the line atom where a character after the caret goes.
uint16_t* InsertionPoint(TextEditState* s) {
  if (s->caret) return s->caret + AtomLength(s->caret);
  uint16_t* first = NextCharacter(s->block, nullptr, nullptr);
  return first ? first : LineAtomEnd(s->block);
}

// Op 8: the new character gets a run of its own between two copies of the
// caret's run: the first takes the pending changes, the second keeps the
// text after the caret as it was. Returns where the character goes, or
// null when the block cannot take the runs (message shown).
uint16_t* InsertRunCopies(TextEditState* s, uint16_t mask) {
  uint16_t* point = InsertionPoint(s);
  uint16_t* run = s->caret ? FindRunBefore(s->block, s->caret) : s->insertRun;
  if (!run) return point;
  TextRunValues values = RunValuesOf(run);
  size_t offset = size_t(point - s->object);
  uint16_t done = 0;
  InsertRunAtom(s->object, point, &done, values);
  if (!done) return nullptr;
  uint16_t* changed = s->object + offset;
  InsertRunAtom(s->object, changed + kTextRunWords, &done, values);
  if (!done) {
    RemoveAtomRange(s, changed, changed + kTextRunWords);
    return nullptr;
  }
  UpdateEditBufferCount(s);
  if (ApplyPendingRunAttributes) ApplyPendingRunAttributes(changed, mask);
  return changed + kTextRunWords;
}

uint16_t InsertCharacter(TextEditState* s, int16_t op, uint16_t mask) {
  uint8_t code = uint8_t(s->lastKey);
  if (!s->object || !s->inserted || code == kCharLineFeed) return 0;
  if (AtomLength(s->object) > kTypingLimitWords) {
    ShowRefusal(IDS_TEXT_TOO_MANY_CHARACTERS, kLocTyping);
    s->inserted = 0;
    return 1;
  }
  if (CountSelectedCharacters(s->object)) {
    // A word-wise selection keeps the space at its end.
    if (s->flags & kEditWordSelection) {
      uint16_t* last = nullptr;
      FindLastSelectedCharacter(s->object, &last);
      if (IsSpaceChar(last)) SetSelected(last, false);
    }
    DeleteSelectedCharacters(s);
  }
  std::vector<uint16_t> saved(s->buffer, s->buffer + AtomLength(s->object) + 1);
  int caretPosition = CaretPosition(s);
  PrimeGlyphCache(s->insertRun, code);
  RewrapStart from = StartBeforeChange(s);
  uint16_t* point = InsertionPoint(s);
  if (op == kEditInsertWithAttributes) {
    point = InsertRunCopies(s, mask);
    if (!point) {
      s->inserted = 0;
      return 1;
    }
  }
  uint16_t done = 0;
  size_t offset = size_t(point - s->object);
  InsertCharAtom(s->object, s->block, point, &done, code);
  if (!done) {
    std::copy(saved.begin(), saved.end(), s->buffer);
    PlaceCaretAt(s, caretPosition);
    s->inserted = 0;
    return 1;
  }
  UpdateEditBufferCount(s);
  uint16_t* c = s->object + offset;
  MeasureNewCharacter(s, c);
  InvalidateBlock(s);
  if (LayOutAfterChange(s, from)) {
    // The character would leave the drawing: the block as it was.
    ShowRefusal(IDS_TEXT_TOO_FAR_OFF_PAGE, -1);
    std::copy(saved.begin(), saved.end(), s->buffer);
    PlaceCaretAt(s, caretPosition);
    s->inserted = 0;
    return 1;
  }
  InvalidateBlock(s);
  s->flags &= uint8_t(~kEditCaretAtWrappedEnd);
  PlaceCaretAt(s, caretPosition + 1);
  MarkDrawingChanged();
  return 0;
}

// The pair kerning of the character at an index against its new neighbour
// before it, after the characters between them went.
void RefreshKerning(TextEditState* s, int index) {
  uint16_t* line = s->block;
  std::vector<uint16_t*> chars = Characters(line);
  if (index <= 0 || index >= int(chars.size())) return;
  uint16_t* c = chars[size_t(index)];
  uint16_t* previous = chars[size_t(index - 1)];
  uint16_t* next = index + 1 < int(chars.size()) ? chars[size_t(index + 1)] : nullptr;
  CharMetrics m{};
  if (GetCharacterMetrics(previous, FindRunBefore(line, previous), FindRunBefore(line, c), line, c, next,
                          next ? FindRunBefore(line, next) : nullptr, &m) == 0)
    SetAtomWord(c, kCharKerning, uint16_t(m.kerningPrevious));
}

// ---- Deleting --------------------------------------------------------------------------------

bool IsStyleAtom(const uint16_t* a) { return AtomTypeByte(a) == AT_FILL || AtomTypeByte(a) == AT_LINE_STYLE; }

// The words of the atom group starting at a: a fill with its parameter and
// colour atoms, or one atom.
uint16_t GroupWords(uint16_t* line, uint16_t* a) {
  int count = 1;
  if (AtomTypeByte(a) == AT_FILL && (AtomFlagByte(a) == FK_GRADIENT || AtomFlagByte(a) == FK_RADIAL))
    count += AtomShort(a, kGradColorCount);
  else if (AtomTypeByte(a) == AT_FILL && AtomFlagByte(a) == FK_TEXTURE)
    count += AtomShort(a, kTexColorCount);
  uint16_t* end = a;
  for (int i = 0; i < count && end; ++i) end = NextChild(line, end) ? NextChild(line, end) : LineAtomEnd(line);
  return uint16_t(end - a);
}

// Removes the atoms of [begin, end) except the last run, fill and line
// style among them, which stay in force for the text after the range.
void RemoveKeepingStyles(TextEditState* s, uint16_t* begin, uint16_t* end) {
  uint16_t* line = s->block;
  uint16_t *lastRun = nullptr, *lastFill = nullptr, *lastStyle = nullptr;
  for (uint16_t* a = begin; a && a < end; a = NextChild(line, a)) {
    if (IsTextRun(a)) lastRun = a;
    if (AtomTypeByte(a) == AT_FILL) lastFill = a;
    if (AtomTypeByte(a) == AT_LINE_STYLE) lastStyle = a;
    if (AtomTypeByte(a) == AT_FILL) a += GroupWords(line, a) - AtomLength(a);
  }
  std::vector<uint16_t> kept;
  for (uint16_t* a = begin; a && a < end;) {
    uint16_t words = IsStyleAtom(a) ? GroupWords(line, a) : AtomLength(a);
    if (a == lastRun || a == lastFill || a == lastStyle) kept.insert(kept.end(), a, a + words);
    a += words;
  }
  RemoveAtomRange(s, begin, end);
  if (kept.empty()) return;
  // The kept atoms stand where the range began.
  uint16_t* objectEnd = s->object + AtomLength(s->object);
  std::memmove(begin + kept.size(), begin, size_t(objectEnd - begin) * 2);
  std::copy(kept.begin(), kept.end(), begin);
  SetAtomLength(line, uint16_t(AtomLength(line) + kept.size()));
  SetAtomLength(s->object, uint16_t(AtomLength(s->object) + kept.size()));
  UpdateEditBufferCount(s);
}

// The paragraph that begins before position takes alignment and justify-last
// on every run up to its next CR.
void SpreadParagraphAlignment(uint16_t* line, uint16_t* from, uint8_t alignment, uint8_t justifyLast) {
  for (uint16_t* a = from; a; a = NextChild(line, a)) {
    if (IsTextRun(a)) {
      SetAtomByte(a, kRunAlignmentByte, alignment);
      SetAtomByte(a, kRunJustifyLastByte, justifyLast);
    }
    if (IsTextChar(a) && CharCode(a) == kCharReturn) return;
  }
}

// ---- Caret movement ------------------------------------------------------------------------------

bool IsWordDelimiter(const uint16_t* c) { return IsSpaceChar(c) || IsReturnChar(c); }
// Letters are the characters with two cases in the ANSI set; digits count too.
bool IsAnsiAlphaNumeric(uint8_t code) {
  if (code >= '0' && code <= '9') return true;
  char upper[2] = {char(code), 0}, lower[2] = {char(code), 0};
  AnsiUpper(upper);
  AnsiLower(lower);
  return upper[0] != lower[0];
}
bool IsMouseWordDelimiter(const uint16_t* c) { return IsWordDelimiter(c) || !IsAnsiAlphaNumeric(CharCode(c)); }

int NextWordStart(const std::vector<uint16_t*>& chars, int p, bool (*delimiter)(const uint16_t*)) {
  int n = int(chars.size()), start = p;
  while (p < n && !delimiter(chars[size_t(p)])) ++p;
  if (p == start && p < n && IsReturnChar(chars[size_t(p)])) ++p;
  while (p < n && IsSpaceChar(chars[size_t(p)])) ++p;
  return p;
}

int WordStart(const std::vector<uint16_t*>& chars, int p, bool (*delimiter)(const uint16_t*)) {
  int start = p;
  while (p > 0 && IsSpaceChar(chars[size_t(p - 1)])) --p;
  while (p > 0 && !delimiter(chars[size_t(p - 1)])) --p;
  if (p == start && p > 0 && IsReturnChar(chars[size_t(p - 1)])) --p;
  return p;
}

// The start of the word at p and the start of the word after it (its
// trailing spaces included), for the mouse's word selection.
int WordBegin(const std::vector<uint16_t*>& chars, int p) {
  while (p > 0 && !IsMouseWordDelimiter(chars[size_t(p - 1)])) --p;
  return p;
}
int WordEndWithSpaces(const std::vector<uint16_t*>& chars, int p) {
  int n = int(chars.size());
  while (p < n && !IsMouseWordDelimiter(chars[size_t(p)])) ++p;
  while (p < n && IsSpaceChar(chars[size_t(p)])) ++p;
  return p;
}

// Positions of the first character of each visual line, and of the block's end.
std::vector<int> LineStarts(const std::vector<uint16_t*>& chars) {
  std::vector<int> starts;
  for (size_t i = 0; i < chars.size(); ++i)
    if (i == 0 || LineKey(chars[i]) != LineKey(chars[i - 1])) starts.push_back(int(i));
  return starts;
}

// The line of the character the caret follows (the first line before the
// first character): the caret's line for the bookkeeping.
size_t CaretLine(const std::vector<int>& starts, int p) {
  int at = p > 0 ? p - 1 : 0;
  size_t line = 0;
  for (size_t i = 0; i < starts.size(); ++i)
    if (starts[i] <= at) line = i;
  return line;
}

// The line the caret is drawn on: after a CR, the line below it.
size_t VisualLine(const std::vector<uint16_t*>& chars, const std::vector<int>& starts, int p) {
  size_t line = CaretLine(starts, p);
  if (p > 0 && IsReturnChar(chars[size_t(p - 1)]) && line + 1 < starts.size()) ++line;
  return line;
}

int LineEndPosition(const std::vector<uint16_t*>& chars, const std::vector<int>& starts, size_t line) {
  int end = line + 1 < starts.size() ? starts[line + 1] : int(chars.size());
  if (end > starts[line] && IsReturnChar(chars[size_t(end - 1)])) --end;
  return end;
}

int32_t CaretX(TextEditState* s, const std::vector<uint16_t*>& chars, int p) {
  if (p > 0) return AtomShort(chars[size_t(p - 1)], kCharX) + AtomShort(chars[size_t(p - 1)], kCharAdvance);
  return chars.empty() ? AtomShort(s->block, kLineRefX) : AtomShort(chars[0], kCharX);
}

// After the character of the line whose cell centre lies nearest to x, at
// least after its first character.
int NearestOnLine(const std::vector<uint16_t*>& chars, const std::vector<int>& starts, size_t line, int32_t x) {
  int end = line + 1 < starts.size() ? starts[line + 1] : int(chars.size());
  int best = starts[line];
  int32_t bestDistance = INT32_MAX;
  for (int i = starts[line]; i < end; ++i) {
    const uint16_t* c = chars[size_t(i)];
    if (IsReturnChar(c)) continue;
    int32_t centre = AtomShort(c, kCharX) + AtomShort(c, kCharAdvance) / 2;
    int32_t d = std::abs(centre - x);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best + 1;
}

// Toggles the selection of the characters between two positions.
void ToggleBetween(const std::vector<uint16_t*>& chars, int a, int b) {
  for (int i = std::min(a, b); i < std::max(a, b); ++i)
    SetSelected(chars[size_t(i)], !(AtomFlagByte(chars[size_t(i)]) & kCharSelected));
}

// Moves the caret to position, extending the selection from the anchor or
// dropping it.
void MoveCaretTo(TextEditState* s, int position, bool extend) {
  std::vector<uint16_t*> chars = Characters(s->block);
  int old = PositionAfter(chars, s->caret);
  if (extend) {
    if (!s->anchor) SetAnchor(s, chars, old);
    ToggleBetween(chars, old, position);
    if (AnchorPosition(s, chars) == position) s->anchor = nullptr;
    UpdateLineSelectionMark(s);
  } else {
    ClearSelection(s);
  }
  LocateCaret(s, CharacterBefore(chars, position));
}

// ---- Recording ----------------------------------------------------------------------------------

// The edited object that replaces the selected old version (Modify kind 11).
const uint16_t* editedObject = nullptr;

uint16_t ReplaceByEditedObject(const uint16_t*, ModifyRequest*) {
  uint16_t* atoms = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  if (!atoms || !editedObject) {
    if (atoms) GlobalUnlock(AtomBuffer);
    return 0;
  }
  uint16_t length = AtomLength(editedObject);
  std::memcpy(atoms + 1, editedObject, size_t(length) * 2);
  SetAtomWord(atoms, 0, uint16_t(length + 1));
  GlobalUnlock(AtomBuffer);
  return 0;
}

uint16_t CommitBlock(TextEditState* s, int16_t op) {
  if (!s->object) return 0;
  bool empty = NextCharacter(s->block, nullptr, nullptr) == nullptr;
  SetAtomFlagByte(s->block, 0);
  MarkBlockCharacters(s->object, kCharSelected, 0);
  if (op == kEditCommitNew && empty) {
    InvalidateBlock(s);
    return 0;
  }
  ModifyRequest rq{};
  uint16_t status = 0;
  if (op == kEditCommitNew) {
    uint16_t* atoms = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    if (!atoms) return 1;
    std::memcpy(atoms, s->buffer, (size_t(AtomLength(s->object)) + 1) * 2);
    GlobalUnlock(AtomBuffer);
    status = Modify(MK_DRAW, &rq);
  } else if (empty) {
    // An existing block left without characters is deleted.
    status = Modify(MK_CUT, &rq);
  } else {
    SetAtomFlagByte(s->object, uint8_t(AtomFlagByte(s->object) | AF_SELECTED));
    editedObject = s->object;
    rq.editCallback = ReplaceByEditedObject;
    status = Modify(MK_EDIT, &rq);
    editedObject = nullptr;
  }
  return IsStatusError(status) ? status : 0;
}

}  // namespace

// ---- Entries --------------------------------------------------------------------------------------

void EndTextEditing(TextEditState* s) {
  if (s->bufferHandle) {
    GlobalUnlock(s->bufferHandle);
    GlobalFree(s->bufferHandle);
  }
  *s = TextEditState{};
}

void LocateCaret(TextEditState* s, uint16_t* character) {
  uint16_t* line = s->block;
  s->caret = character;
  s->caretRun = character ? FindRunBefore(line, character) : nullptr;
  std::vector<uint16_t*> chars = Characters(line);
  s->insertRun = s->caretRun ? s->caretRun
                             : chars.empty() ? LastRunBefore(line, NextChild(line, nullptr), nullptr, nullptr)
                                             : FindRunBefore(line, chars[0]);
  if (!s->caretRun) s->caretRun = s->insertRun;
  s->prevLineFirst = s->prevLineRun = s->prevLineLast = nullptr;
  s->lineFirst = s->lineRun = nullptr;
  s->lineWidth = s->prevLineWidth = 0;
  if (chars.empty()) return;
  std::vector<int> starts = LineStarts(chars);
  int p = PositionAfter(chars, character);
  size_t at = CaretLine(starts, p);
  s->lineFirst = chars[size_t(starts[at])];
  s->lineRun = FindRunBefore(line, s->lineFirst);
  // Widths: advances, kerning, letter spacing and one word spacing per space run.
  auto width = [&](int from, int to) {
    int32_t w = 0;
    const uint16_t* run = from < int(chars.size()) ? FindRunBefore(line, chars[size_t(from)]) : nullptr;
    for (int i = from; i < to; ++i) {
      const uint16_t* c = chars[size_t(i)];
      if (IsReturnChar(c)) break;
      if (i > from) run = LastRunBefore(line, chars[size_t(i - 1)], chars[size_t(i)], const_cast<uint16_t*>(run));
      w += AtomShort(c, kCharAdvance) + (i > from ? AtomShort(c, kCharKerning) : 0);
      const uint16_t* previous = i > from ? chars[size_t(i - 1)] : nullptr;
      if (previous && run) {
        if (IsSpaceChar(c) && !IsSpaceChar(previous)) w += AtomShort(run, kRunWordSpacing);
        else if (!IsSpaceChar(c) && !IsSpaceChar(previous)) w += AtomShort(run, kRunLetterSpacing);
      }
    }
    return int16_t(std::clamp<int32_t>(w, -32767, 32767));
  };
  s->lineWidth = width(starts[at], p);
  if (at > 0) {
    int prevStart = starts[at - 1], prevEnd = starts[at];
    s->prevLineFirst = chars[size_t(prevStart)];
    s->prevLineRun = FindRunBefore(line, s->prevLineFirst);
    s->prevLineLast = chars[size_t(prevEnd - 1)];
    s->prevLineWidth = width(prevStart, prevEnd);
  }
}

void DeleteSelectedCharacters(TextEditState* s) {
  uint16_t *first = nullptr, *last = nullptr;
  FindFirstSelectedCharacter(s->object, &first);
  FindLastSelectedCharacter(s->object, &last);
  if (!first || !last) return;
  std::vector<uint16_t*> chars = Characters(s->block);
  int begin = PositionAfter(chars, first) - 1, end = PositionAfter(chars, last);
  // The caret follows the character before the range; the re-wrap starts
  // from the line above that character's line.
  LocateCaret(s, CharacterBefore(chars, begin));
  RewrapStart from = StartBeforeChange(s);
  bool heldReturn = false;
  for (int i = begin; i < end; ++i) heldReturn = heldReturn || IsReturnChar(chars[size_t(i)]);
  uint16_t* paragraphRun = FindRunBefore(s->block, first);
  uint8_t alignment = paragraphRun ? AtomByte(paragraphRun, kRunAlignmentByte) : uint8_t(kAlignLeft);
  uint8_t justifyLast = paragraphRun ? AtomByte(paragraphRun, kRunJustifyLastByte) : 0;
  size_t offset = size_t(first - s->object);
  InvalidateBlock(s);
  RemoveKeepingStyles(s, first, last + AtomLength(last));
  if (heldReturn) SpreadParagraphAlignment(s->block, s->object + offset, alignment, justifyLast);
  RefreshKerning(s, begin);
  s->anchor = nullptr;
  s->flags &= uint8_t(~kEditWordSelection);
  UpdateLineSelectionMark(s);
  PlaceCaretAt(s, begin);
  LayOutAfterChange(s, from);
  InvalidateBlock(s);
  PlaceCaretAt(s, begin);
  MarkDrawingChanged();
}

void MoveCaret(TextEditState* s, int16_t direction, int extend, int wordWise) {
  if (!s->block) return;
  std::vector<uint16_t*> chars = Characters(s->block);
  int n = int(chars.size()), p = PositionAfter(chars, s->caret), target = p;
  std::vector<int> starts = LineStarts(chars);
  size_t line = starts.empty() ? 0 : VisualLine(chars, starts, p);
  bool wrappedEnd = false;
  switch (direction) {
    case kCaretRight: target = wordWise ? NextWordStart(chars, p, IsWordDelimiter) : std::min(p + 1, n); break;
    case kCaretLeft: target = wordWise ? WordStart(chars, p, IsWordDelimiter) : std::max(p - 1, 0); break;
    case kCaretHome: target = wordWise || starts.empty() ? 0 : starts[line]; break;
    case kCaretEnd:
      if (wordWise || starts.empty()) {
        target = n;
      } else {
        target = LineEndPosition(chars, starts, line);
        wrappedEnd = line + 1 < starts.size() && target == starts[line + 1];
      }
      break;
    case kCaretUp:
    case kCaretDown: {
      if (wordWise || starts.empty()) return;
      if (direction == kCaretUp && line == 0) return;
      if (direction == kCaretDown && line + 1 >= starts.size()) return;
      target = NearestOnLine(chars, starts, direction == kCaretUp ? line - 1 : line + 1, CaretX(s, chars, p));
      break;
    }
    default: return;
  }
  if (target == p && (extend || !s->anchor)) return;
  MoveCaretTo(s, target, extend != 0);
  if (wrappedEnd) s->flags |= kEditCaretAtWrappedEnd;
  else s->flags &= uint8_t(~kEditCaretAtWrappedEnd);
}

int HitTestCharacter(uint16_t* object, Coord x, Coord y, uint16_t** character) {
  *character = nullptr;
  uint16_t* line = FirstTextLineAtom(object);
  if (!line) return -1;
  int32_t best = INT32_MAX;
  int side = -1;
  uint16_t* run = nullptr;
  for (uint16_t* c = NextCharacter(line, nullptr, &run); c; c = NextCharacter(line, c, &run)) {
    int32_t cx = AtomShort(c, kCharX) + AtomShort(c, kCharAdvance) / 2;
    int32_t cy = AtomShort(c, kCharY) + (run ? AtomShort(run, kRunSize) : 0) / 2;
    int32_t d = std::abs(cx - x) + std::abs(cy - y);
    if (d < best) {
      best = d;
      *character = c;
      side = x < cx ? 0 : 1;
    }
  }
  return side;
}

void SelectByMouse(int16_t mode, const MouseSelectRequest* rq, TextEditState* s) {
  if (!s->block) return;
  auto positionAt = [&](CoordPoint p) {
    uint16_t* c = nullptr;
    int side = HitTestCharacter(s->object, p.x, p.y, &c);
    std::vector<uint16_t*> chars = Characters(s->block);
    if (side < 0) return kBeforeFirst;
    int at = PositionAfter(chars, c);
    // Before a CR that ends the line the caret stays on the line.
    if (side == 1 && IsReturnChar(c)) return at - 1;
    return side ? at : at - 1;
  };
  std::vector<uint16_t*> chars = Characters(s->block);
  switch (mode) {
    case kMousePlace:
      ClearSelection(s);
      LocateCaret(s, CharacterBefore(chars, positionAt(rq->point)));
      break;
    case kMouseExtend:
    case kMouseExtendWords: {
      int press = positionAt(rq->press), to = positionAt(rq->point);
      if (mode == kMouseExtendWords) {
        if (to >= press) {
          press = WordBegin(chars, press);
          to = WordEndWithSpaces(chars, to);
        } else {
          press = WordEndWithSpaces(chars, press);
          to = WordBegin(chars, to);
        }
      }
      MarkBlockCharacters(s->object, kCharSelected, 0);
      for (int i = std::min(press, to); i < std::max(press, to); ++i) SetSelected(chars[size_t(i)], true);
      SetAnchor(s, chars, press);
      if (press == to) s->anchor = nullptr;
      UpdateLineSelectionMark(s);
      LocateCaret(s, CharacterBefore(chars, to));
      if (mode == kMouseExtendWords && press != to) s->flags |= kEditWordSelection;
      break;
    }
    case kMouseSelectWord: {
      int from = WordBegin(chars, CaretPosition(s));
      int to = WordEndWithSpaces(chars, from);
      MarkBlockCharacters(s->object, kCharSelected, 0);
      for (int i = from; i < to; ++i) SetSelected(chars[size_t(i)], true);
      SetAnchor(s, chars, from);
      if (from == to) s->anchor = nullptr;
      UpdateLineSelectionMark(s);
      LocateCaret(s, CharacterBefore(chars, to));
      s->flags |= kEditWordSelection;
      break;
    }
    default: break;
  }
}

void GrowFrameWidth(TextEditState* s, uint8_t alignment, int32_t amount) {
  uint16_t* line = s->block;
  if (!line || amount <= 0) return;
  WidenFrame(line, alignment, amount);
  s->frame.left = AtomShort(line, kP1X);
  s->frame.right = AtomShort(line, kP2X);
  if (s->frameState == 1) s->frameState = 2;
}

uint16_t TextEditCommand(int16_t op, TextEditState* s, uint16_t mask) {
  switch (op) {
    case kEditStart: return StartEditing(s);
    case kEditNewBlock: return s->buffer ? BuildNewBlock(s) : 1;
    case kEditInsert:
    case kEditInsertWithAttributes: return InsertCharacter(s, op, mask);
    case kEditBackspace:
    case kEditDelete: {
      if (!s->object) return 0;
      if (!CountSelectedCharacters(s->object)) {
        std::vector<uint16_t*> chars = Characters(s->block);
        int p = PositionAfter(chars, s->caret);
        int at = op == kEditBackspace ? p - 1 : p;
        if (at < 0 || at >= int(chars.size())) return 0;
        SetSelected(chars[size_t(at)], true);
      }
      DeleteSelectedCharacters(s);
      return 0;
    }
    case kEditReadMarks:
      if (!s->block) return 0;
      ReadCaretMarks(s);
      LocateCaret(s, s->caret);
      return 0;
    case kEditCommitNew:
    case kEditCommitEdited: return CommitBlock(s, op);
    default: return 0;
  }
}
