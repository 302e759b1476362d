/*
 * Rewrites font, size, spacing and paragraph attributes in the style runs that stand between the
 * character atoms of a text block. ApplyTextAttributes sends a change either to the open block or,
 * through Modify, to a copy of each selected object. Changes to existing characters meet in
 * ApplyAttributesToBlock, which saves the object's words, calls ChangeBlock and puts the words
 * back when that fails. ChangeBlock finds the range, writes the runs, adjusts the characters' own
 * measures and lays the block out, in that order. Inserting or purging runs moves the atoms, so
 * character pointers are collected again after such steps while indices stay good.
 */
#include "text/ui/textattributes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/frameservices.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/modify.h"
#include "text/catalog.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textobject.h"
#include "text/ui/texttool.h"

namespace {

constexpr double kPercent = 0.01;
constexpr double kDegreesPerAngleUnit = 0.1;
constexpr int32_t kLargestScaled = 32767;
// Three bits of the style word just above the italic bit; a setting of 3 is stored as 3 * 2 = 6.
constexpr uint16_t kCapitalizationBits = 0x000E;
constexpr uint16_t kItalicBit = 0x0001;
// Report location of the off-page refusal.
constexpr int kLocOffPage = 5906;
// An empty block's frame: at least this many sizes tall.
constexpr double kEmptyFrameSizes = 1.5;

// Groups after which the affected characters are measured again, or only
// rescaled to the new scaled size.
constexpr uint16_t kMeasureGroups = kTAttrFont | kTAttrWeight | kTAttrCapitalization;
// Advances grow in proportion for these groups, so the font engine is asked only when a group of
// kMeasureGroups changed too.
constexpr uint16_t kScaleGroups = kTAttrSize | kTAttrWidthScale;
// Goes by index with kRunSpacingWords and with words 0 to 2 of TextDrawingSettings: entry i of
// each must mean the same spacing.
constexpr uint16_t kRunSpacingGroups[3] = {kTAttrLetterSpacing, kTAttrWordSpacing, kTAttrLineSpacing};
constexpr int kRunSpacingWords[3] = {kRunLetterSpacing, kRunWordSpacing, kRunLineSpacing};

// kRefused means a run could not be inserted, kOffPage that a character would leave the page. Both
// make ApplyAttributesToBlock restore the object, but only kOffPage brings up a message there.
enum ChangeResult { kChanged, kRefused, kOffPage };

// Takes 64-bit values so that products of two shorts are limited rather than wrapped: 40000
// becomes 32767.
int16_t ClampShort(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32767, 32767)); }
// The lower limit of 1 keeps a run's scaled size positive, as RescaleCharacters later divides by
// it.
int16_t ClampScaled(int64_t v) { return int16_t(std::clamp<int64_t>(v, 1, kLargestScaled)); }

// The 32-bit id takes two words, the low one first: 0x00012345 is stored as 0x2345, 0x0001.
void SetRunFontId(uint16_t* run, uint32_t id) {
  SetAtomWord(run, kRunFontId, uint16_t(id & 0xFFFF));
  SetAtomWord(run, kRunFontId + 1, uint16_t(id >> 16));
}

// The pointers lead into the atom itself and hold only until words are inserted or removed before
// them. Runs are not in the list, so an index still means the same character after a split or a
// merge.
std::vector<uint16_t*> Characters(uint16_t* line) {
  std::vector<uint16_t*> out;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) out.push_back(c);
  return out;
}

bool IsReturn(const uint16_t* c) { return CharCode(c) == kCharReturn; }

// Both limits are included, and the upper one follows the page height of the current print
// settings.
bool OnPage(int32_t y) { return y >= kLowestTextCoord && y <= CurrentPrintSettings.pageHeight - kTextFarEdgeMargin; }

// Two runs that set the same values (everything but the header).
bool SameRunValues(const uint16_t* a, const uint16_t* b) {
  for (int i = kRunSize; i < kTextRunWords; ++i)
    if (AtomWord(a, i) != AtomWord(b, i)) return false;
  return true;
}

// ---- Ranges of characters -------------------------------------------------------------

struct CharRange {
  // Both ends are included, so first = last = 2 is one character; the defaults of -1 make an empty
  // range.
  int first = -1;
  int last = -1;
  bool Empty() const { return first < 0 || last < first; }
};

// Spans from the first marked character to the last one. Unmarked characters between them are
// taken in as well: marks at 3 and 7 give 3 to 7.
CharRange SelectedRange(const std::vector<uint16_t*>& chars) {
  CharRange r;
  for (int i = 0; i < int(chars.size()); ++i)
    if (AtomFlagByte(chars[size_t(i)]) & kCharSelected) {
      if (r.first < 0) r.first = i;
      r.last = i;
    }
  return r;
}

// The character after the caret mark (the first without one); a caret that
// follows a CR stands in the next paragraph.
CharRange CaretRange(const std::vector<uint16_t*>& chars) {
  int at = 0;
  for (int i = 0; i < int(chars.size()); ++i)
    if (AtomFlagByte(chars[size_t(i)]) & kCharCaretMark) {
      // A caret mark on a CR at index 4 gives 5 if there is such a character; a CR that ends the
      // text gives its own index.
      at = IsReturn(chars[size_t(i)]) && i + 1 < int(chars.size()) ? i + 1 : i;
      break;
    }
  return chars.empty() ? CharRange{} : CharRange{at, at};
}

// From the character after the CR before first to the CR that ends the
// paragraph of last (included).
CharRange ParagraphRange(const std::vector<uint16_t*>& chars, CharRange r) {
  while (r.first > 0 && !IsReturn(chars[size_t(r.first - 1)])) --r.first;
  while (r.last + 1 < int(chars.size()) && !IsReturn(chars[size_t(r.last)])) ++r.last;
  // With A, B, CR, C, D and a range of 3 to 3, first stays at 3 because index 2 is a CR, and last
  // moves to 4, where the text ends. The caller must pass a range that is not empty.
  return r;
}

// ---- Runs over a range ------------------------------------------------------------------

// Splits the runs at both ends of the range, applies the mask to the runs
// inside it and merges; false when the object could not grow.
bool ApplyToRange(uint16_t* object, uint16_t* line, CharRange r, uint16_t mask, const TextValues& v) {
  std::vector<uint16_t*> chars = Characters(line);
  // Nothing to change counts as success, as does a first character without a run before it below.
  if (r.Empty() || r.last >= int(chars.size())) return true;
  // What follows the range keeps the values it had.
  if (r.last + 1 < int(chars.size())) {
    uint16_t* last = chars[size_t(r.last)];
    const uint16_t* run = FindRunBefore(line, last);
    // The far end is split first, with mask 0, so the inserted run is an exact copy that shields
    // the following characters from the change. Inserting it moves what comes after, hence the new
    // list.
    if (run && SplitRunAt(object, last + AtomLength(last), run, 0, v) == 0) return false;
    chars = Characters(line);
  }
  uint16_t* first = chars[size_t(r.first)];
  const uint16_t* run = FindRunBefore(line, first);
  if (!run) return true;
  // Gives the range a run of its own, still with the old values, so that the characters before it
  // keep the original run.
  if (SplitRunAt(object, first, run, 0, v) == 0) return false;
  chars = Characters(line);
  uint16_t* end = chars[size_t(r.last)];
  // Starts at the run just inserted and stops at the last character, so runs that already lay
  // inside the range change too, each keeping the values the mask leaves out.
  for (uint16_t* a = FindRunBefore(line, chars[size_t(r.first)]); a && a < end; a = NextChild(line, a))
    if (IsTextRun(a)) ApplyAttributesToRun(a, mask, v);
  // Takes out splits that proved needless, for instance where the new value equals the old one.
  // Pointers the caller holds may be stale afterwards.
  MergeRuns(object, line);
  return true;
}

// ---- Characters after their runs changed -----------------------------------------------

struct OldRunValues {
  int16_t size;
  int16_t scaled;
};

// One entry for each character, found at index i - r.first. It must be filled before ApplyToRange
// overwrites the runs, because the proportions are worked out from the old values; zeros stand for
// a character without a run.
std::vector<OldRunValues> RunValuesOfRange(uint16_t* line, const std::vector<uint16_t*>& chars, CharRange r) {
  std::vector<OldRunValues> out;
  for (int i = r.first; i <= r.last; ++i) {
    const uint16_t* run = FindRunBefore(line, chars[size_t(i)]);
    out.push_back(run ? OldRunValues{AtomShort(run, kRunSize), AtomShort(run, kRunScaled)} : OldRunValues{0, 0});
  }
  return out;
}

// The baseline shift of every character of the range: the current one, or
// with only the size changed kept in proportion to it. False when a
// character would leave the page.
bool ShiftCharacters(const std::vector<uint16_t*>& chars, CharRange r, const std::vector<OldRunValues>& old,
                     uint16_t mask, const TextValues& v) {
  for (int i = r.first; i <= r.last; ++i) {
    uint16_t* c = chars[size_t(i)];
    int32_t shift = v.settings->words[kTextBaselineShiftWord];
    if (!(mask & kTAttrBaselineShift)) {
      int16_t oldSize = old[size_t(i - r.first)].size;
      // With size going from 20 to 30, a shift of 6 becomes 9; without an old size there is no
      // ratio and the shift becomes 0.
      shift = oldSize ? int32_t(int64_t(AtomShort(c, kCharShift)) * v.settings->size / oldSize) : 0;
    }
    int32_t y = int32_t(LineKey(c)) + shift;
    // Characters before this one may already be changed; the copy held by ApplyAttributesToBlock
    // undoes them.
    if (!OnPage(y)) return false;
    SetAtomWord(c, kCharShift, uint16_t(ClampShort(shift)));
    SetAtomWord(c, kCharY, uint16_t(ClampShort(y)));
  }
  return true;
}

// Advances and kerning from the font engine for the range (and the kerning
// of the character after it).
void MeasureCharacters(uint16_t* line, const std::vector<uint16_t*>& chars, CharRange r) {
  auto runOf = [&](uint16_t* c) { return c ? FindRunBefore(line, c) : nullptr; };
  for (int i = r.first; i <= r.last; ++i) {
    uint16_t* c = chars[size_t(i)];
    uint16_t* previous = i > 0 ? chars[size_t(i - 1)] : nullptr;
    uint16_t* next = i + 1 < int(chars.size()) ? chars[size_t(i + 1)] : nullptr;
    CharMetrics m{};
    // A character the engine cannot measure keeps its former advance and kerning.
    if (GetCharacterMetrics(previous, runOf(previous), runOf(c), line, c, next, runOf(next), &m) != 0) continue;
    SetAtomWord(c, kCharAdvance, uint16_t(m.advance));
    SetAtomWord(c, kCharKerning, uint16_t(m.kerningPrevious));
    // The kerning of the character after the range depends on the last changed one, though its own
    // run is untouched.
    if (i == r.last && next) SetAtomWord(next, kCharKerning, uint16_t(m.kerningNext));
  }
}

// Advances and kerning scaled from the old scaled size to the new one.
void RescaleCharacters(uint16_t* line, const std::vector<uint16_t*>& chars, CharRange r,
                       const std::vector<OldRunValues>& old) {
  for (int i = r.first; i <= r.last; ++i) {
    uint16_t* c = chars[size_t(i)];
    const uint16_t* run = FindRunBefore(line, c);
    int16_t from = old[size_t(i - r.first)].scaled;
    // Without a positive old scaled size there is no ratio, so the stored measures stay.
    if (!run || from <= 0) continue;
    int16_t to = AtomShort(run, kRunScaled);
    // An advance of 120 goes to 180 when the scaled size goes from 20 to 30.
    for (int word : {kCharAdvance, kCharKerning})
      SetAtomWord(c, word, uint16_t(ClampShort(int64_t(AtomShort(c, word)) * to / from)));
  }
}

// ---- Layout -----------------------------------------------------------------------------

bool IsPointText(uint16_t* line, TextEditState* editor) {
  // The editor's flag decides for an open block; otherwise a block with a single line is taken as
  // point text.
  if (editor) return (editor->flags & kEditPointText) != 0;
  uint16_t* last = nullptr;
  return IsSingleLineBlock(line, &last) != 0;
}

// The block laid out again from its first character; false when a line
// would leave the page.
bool LayOutBlock(uint16_t* line, TextEditState* editor) {
  std::vector<uint16_t*> chars = Characters(line);
  if (chars.empty()) return true;
  uint16_t* first = chars[0];
  uint16_t* run = FindRunBefore(line, first);
  if (!run) return true;
  if (IsPointText(line, editor)) {
    uint8_t alignment = AtomByte(run, kRunAlignmentByte);
    // Point text is not wrapped. If the line comes out wider than its frame, the frame grows by
    // the excess, on the side that depends on the alignment.
    int32_t excess = LayOutPointText(line, first, run, AtomShort(line, kLineRefY), 0);
    if (excess > 0) {
      if (editor)
        GrowFrameWidth(editor, alignment, excess);
      else
        WidenFrame(line, alignment, excess);
    }
    RecalcBlockBottom(line, 0, 0);
  } else {
    // Frame text wraps to the width between the right and left edges: edges at 500 and 100 give a
    // limit of 400. The lines are placed anew from the top edge down.
    RewrapRequest rq{};
    rq.limit = AtomShort(line, kP2X) - AtomShort(line, kP3X);
    rq.baseline = AtomShort(line, kP1Y);
    rq.wholeBlock = 1;
    rq.firstLineDone = 1;
    rq.editor = editor;
    if (RewrapFrom(line, first, run, &rq) != 0) return false;
  }
  // Checked after the layout, since new sizes and spacings can also move lines outside the changed
  // range.
  for (uint16_t* c : Characters(line))
    if (!OnPage(AtomShort(c, kCharY))) return false;
  return true;
}

// ---- One block ------------------------------------------------------------------------------

ChangeResult ChangeBlock(uint16_t mask, uint16_t* line, uint16_t* object, int16_t scope, TextEditState* editor) {
  // The paragraph groups are written over whole paragraphs, the remaining groups over the range
  // alone; the layout runs once, after both.
  const TextValues v = CurrentTextValues();
  std::vector<uint16_t*> chars = Characters(line);
  // With kScopeParagraph the caret mark gives the range, otherwise the selection marks do. No
  // marked character means there is nothing to do, which counts as changed.
  CharRange range = scope == kScopeParagraph ? CaretRange(chars) : SelectedRange(chars);
  if (range.Empty()) return kChanged;
  if (uint16_t paragraph = mask & kParagraphGroups) {
    if (!ApplyToRange(object, line, ParagraphRange(chars, range), paragraph, v)) return kRefused;
    // Runs may have been inserted or purged, so the pointers are renewed; range holds indices and
    // stays good.
    chars = Characters(line);
  }
  const uint16_t rest = mask & uint16_t(~kParagraphGroups);
  if (rest) {
    std::vector<OldRunValues> old = RunValuesOfRange(line, chars, range);
    // A size change moves the shifts only while auto-update spacing is on; a new baseline shift is
    // written regardless of it.
    bool shift = (rest & kTAttrBaselineShift) || ((rest & kTAttrSize) && AutoUpdateSpacing());
    if (shift && !ShiftCharacters(chars, range, old, rest, v)) return kOffPage;
    // The baseline shift is kept in the characters, not in the runs, so its bit must not cause a
    // split.
    if (const uint16_t runMask = rest & uint16_t(~kTAttrBaselineShift)) {
      if (!ApplyToRange(object, line, range, runMask, v)) return kRefused;
      chars = Characters(line);
      // Measuring replaces both advance and kerning, so rescaling is left out when it has taken
      // place, even if the size changed too.
      if (runMask & kMeasureGroups)
        MeasureCharacters(line, chars, range);
      else if (runMask & kScaleGroups)
        RescaleCharacters(line, chars, range, old);
    }
  }
  return LayOutBlock(line, editor) ? kChanged : kOffPage;
}

// ---- The open block ---------------------------------------------------------------------

TextDrawingSettings g_pendingSettings{};
// Taken together with g_pendingSettings when attributes change at a bare caret. ApplyPendingValues
// reads this pair, so the run gets the values of that moment and not those current when it is
// called.
FontCatalogEntry g_pendingFont{};

// An empty block: its run takes the change; the frame grows to hold one
// line of the new size.
void ChangeEmptyBlock(TextEditState* editor, uint16_t mask) {
  uint16_t* line = editor->block;
  // The run meant for typing takes the change if there is one, else the last run before the end of
  // the line atom.
  uint16_t* run = editor->insertRun ? editor->insertRun : FindRunBefore(line, LineAtomEnd(line));
  if (!run) return;
  const TextValues v = CurrentTextValues();
  ApplyAttributesToRun(run, mask, v);
  if (!(mask & (kTAttrSize | kTAttrWordSpacing))) return;
  int32_t size = AtomShort(run, kRunSize);
  int32_t left = AtomShort(line, kP1X), top = AtomShort(line, kP1Y);
  // Y grows upward. With top 1000, bottom 980 and size 40, the height of 20 is too small and the
  // bottom moves to 1000 - 60 = 940. A frame already one size tall stays as it is.
  if (top - AtomShort(line, kP3Y) < size) {
    Coord bottom = ClampShort(top - int64_t(kEmptyFrameSizes * size));
    // Both lower corners and the editor's own frame must get the same value, or the block and the
    // editor would disagree.
    SetAtomWord(line, kP3Y, uint16_t(bottom));
    SetAtomWord(line, kP4Y, uint16_t(bottom));
    editor->frame.bottom = bottom;
  }
  if (AtomShort(line, kP2X) - left < size) {
    Coord right = ClampShort(left + size);
    SetAtomWord(line, kP2X, uint16_t(right));
    SetAtomWord(line, kP4X, uint16_t(right));
    editor->frame.right = right;
  }
}

// Three cases: a selection is changed at once; a caret among characters changes its paragraph at
// once and leaves the other groups pending; an empty block changes its run. kTextBlockChanged
// follows in each case, even after a change was undone.
void ApplyToOpenBlock(uint16_t mask) {
  TextToolEvent(TE_BEFORE_PAINT, nullptr);
  uint16_t* buffer = nullptr;
  TextToolRequestBlock rq{&buffer, nullptr};
  TextToolRequest(kTextGetBlock, &rq);
  TextEditState* editor = OpenTextEditState();
  if (!buffer || !editor || !editor->block) return;
  uint16_t* object = editor->object;
  uint16_t* line = editor->block;
  if (TextBlockHasSelection()) {
    ApplyAttributesToBlock(mask, line, object, kScopeEditor, editor);
  } else if (NextCharacter(line, nullptr, nullptr)) {
    if (uint16_t paragraph = mask & kParagraphGroups)
      ApplyAttributesToBlock(paragraph, line, object, kScopeParagraph, editor);
    // A run has no place for the baseline shift, so that group cannot be left pending.
    if (uint16_t pending = mask & uint16_t(~(kParagraphGroups | kTAttrBaselineShift))) {
      g_pendingSettings = TextSettings;
      g_pendingFont = CurrentFont;
      AddPendingTextAttributes(pending);
    }
  } else {
    ChangeEmptyBlock(editor, mask);
  }
  TextToolRequest(kTextBlockChanged, nullptr);
}

// ---- Selected text objects ----------------------------------------------------------------

uint16_t g_objectMask = 0;

// The editing engine's callback: the copy of a text object turned upright,
// changed as a whole and turned back.
uint16_t ChangeTextObjectCallback(const uint16_t* oldVersion, ModifyRequest*) {
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  uint16_t* copy = buffer ? CopyOldVersionForEdit(oldVersion, buffer) : nullptr;
  // Without a locked buffer or a copy, the callback leaves before writing anything.
  if (!copy) return 0;
  uint16_t* line = AtomTypeByte(copy) == AT_INSTTEXT ? FirstTextLineAtom(copy) : nullptr;
  if (line) {
    int16_t angle = AtomShort(line, kLineSetting);
    Box box = AtomBox(line, kLineBox);
    // The centre is taken before the change and used for both turns. Adding in 32 bits keeps large
    // coordinates from overflowing: 30000 and 32000 give 31000.
    Coord cx = Coord((int32_t(box.xmin) + box.xmax) / 2), cy = Coord((int32_t(box.ymin) + box.ymax) / 2);
    if (angle) {
      RotateTextObject(copy, cx, cy, -angle * kDegreesPerAngleUnit);
      SetAtomWord(line, kLineSetting, 0);
    }
    // Marks the whole text so that kScopeSelected covers it. The marks are cleared below, or they
    // would stay in the stored object.
    MarkBlockCharacters(copy, kCharSelected, 1);
    ApplyAttributesToBlock(g_objectMask, line, copy, kScopeSelected, nullptr);
    RecalcBlockBottom(line, 1, 1);
    MarkBlockCharacters(copy, kCharSelected, 0);
    // The turn back also happens when the change was undone, because the restored words are those
    // of the upright text.
    if (angle) {
      RotateTextObject(copy, cx, cy, angle * kDegreesPerAngleUnit);
      SetAtomWord(line, kLineSetting, uint16_t(angle));
    } else {
      RecalcTextInkBounds(copy);
    }
  }
  // The first word counts the buffer's words including itself: a copy of 50 words gives 51.
  SetAtomWord(buffer, 0, uint16_t(AtomLength(copy) + 1));
  return 0;
}

// The callback has no parameter for the mask, so it travels in g_objectMask, which must stay set
// until Modify returns.
void ApplyToSelectedObjects(uint16_t mask) {
  g_objectMask = mask;
  ModifyRequest rq{};
  rq.editCallback = ChangeTextObjectCallback;
  Modify(MK_EDIT, &rq);
  g_objectMask = 0;
  FinishToolAction();
}

}  // namespace

// ---- Entries --------------------------------------------------------------------------------

bool AutoUpdateSpacing() { return TextSettings.byte3 != 0; }
void SetAutoUpdateSpacing(bool on) {
  TextDrawingSettings t = TextSettings;
  t.byte3 = on ? 1 : 0;
  SetTextSettings(t);
}

// The font is copied, but settings points at the live TextSettings, so later changes to them show
// through.
TextValues CurrentTextValues() { return TextValues{CurrentFont, &TextSettings}; }

// Going from size 20 to 30, a spacing of 5 becomes 7 and one of -5 becomes -7. An old size of 0 or
// less leaves the spacings alone.
void RescaleSpacings(TextDrawingSettings* t, int16_t oldSize, int16_t newSize) {
  if (oldSize <= 0) return;
  for (int word : {kTextLetterSpacingWord, kTextWordSpacingWord, kTextLineSpacingWord, kTextBaselineShiftWord})
    t->words[word] = ClampShort(int64_t(t->words[word]) * newSize / oldSize);
}

void ApplyAttributesToRun(uint16_t* run, uint16_t mask, const TextValues& v) {
  const TextDrawingSettings& t = *v.settings;
  if (mask & kTAttrSize) {
    int16_t oldSize = AtomShort(run, kRunSize);
    int16_t newSize = t.size;
    // Keeps the width proportion: size 20 with scaled size 16, set to 30, gives 24. The old size
    // must be read before it is overwritten, here and for the spacings below.
    int64_t scaled = oldSize > 0 ? int64_t(newSize) * AtomShort(run, kRunScaled) / oldSize : newSize;
    SetAtomWord(run, kRunSize, uint16_t(newSize));
    SetAtomWord(run, kRunScaled, uint16_t(ClampScaled(scaled)));
    // Spacings named in the mask are skipped, as they get their new values directly further down.
    if ((t.byte3 != 0) && oldSize > 0)
      for (int i = 0; i < 3; ++i)
        if (!(mask & kRunSpacingGroups[i]))
          SetAtomWord(run, kRunSpacingWords[i],
                      uint16_t(ClampShort(int64_t(AtomShort(run, kRunSpacingWords[i])) * newSize / oldSize)));
  }
  uint16_t style = AtomWord(run, kRunStyle);
  if (mask & (kTAttrFont | kTAttrWeight)) {
    FontCatalogEntry face = v.font;
    if ((mask & kTAttrFont) && !(mask & kTAttrWeight))
      FindNearestFontStyle(&v.font, AtomWord(run, kRunWeight), (style & kItalicBit) != 0, &face);
    if (mask & kTAttrFont) SetRunFontId(run, v.font.id);
    SetAtomWord(run, kRunWeight, face.weight);
    // Only the italic bit comes from the face; the capitalization bits stay.
    style = uint16_t((style & ~kItalicBit) | (face.style & kItalicBit));
  }
  if (mask & kTAttrCapitalization)
    style = uint16_t((style & ~kCapitalizationBits) | ((t.byteSetting * 2) & kCapitalizationBits));
  SetAtomWord(run, kRunStyle, style);
  for (int i = 0; i < 3; ++i)
    if (mask & kRunSpacingGroups[i]) SetAtomWord(run, kRunSpacingWords[i], uint16_t(t.words[i]));
  if (mask & kTAttrAlignment) SetAtomByte(run, kRunAlignmentByte, t.byte1);
  // Comes after the size so that it works on the new one: size 40 at 50 percent gives 20. It
  // replaces the scaled size that the size group may just have written.
  if (mask & kTAttrWidthScale)
    SetAtomWord(run, kRunScaled,
                uint16_t(ClampScaled(int64_t(double(t.widthPercent) * kPercent * AtomShort(run, kRunSize)))));
  if (mask & kTAttrJustifyLast) SetAtomByte(run, kRunJustifyLastByte, t.byte2);
}

uint16_t SplitRunAt(uint16_t* object, uint16_t* position, const uint16_t* run, uint16_t mask, const TextValues& v) {
  // Offsets are taken before the insertion, which shifts the words behind the position.
  size_t at = size_t(position - object);
  size_t from = size_t(run - object);
  uint16_t done = 0;
  InsertRunAtom(object, position, &done, RunValuesOf(run));
  if (!done) return 0;
  // A source run at or behind the position has moved by one run length: with 12 words a run,
  // offset 52 becomes 64 after an insertion at 40.
  if (from >= at) from += kTextRunWords;
  uint16_t* copy = object + at;
  std::memcpy(copy, object + from, sizeof(uint16_t) * kTextRunWords);
  ApplyAttributesToRun(copy, mask, v);
  return kTextRunWords;
}

// Walks the atoms with the run that holds for the latest character and the run still waiting for
// one. In a sequence of run, a, equal run, b, the second run goes. A run after the last character
// is kept.
void MergeRuns(uint16_t* object, uint16_t* line) {
  uint16_t* inForce = nullptr;
  uint16_t* waiting = nullptr;  // a run no character has followed yet
  bool removed = false;
  auto remove = [&](uint16_t* run) {
    // Runs are only marked during the walk and purged after it, so that NextChild does not step
    // through shifted atoms.
    SetAtomTypeByte(run, kDeletedChildType);
    removed = true;
  };
  for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a)) {
    if (IsTextRun(a)) {
      if (waiting) remove(waiting);
      waiting = a;
    } else if (IsTextChar(a) && waiting) {
      if (inForce && SameRunValues(inForce, waiting))
        remove(waiting);
      else
        inForce = waiting;
      waiting = nullptr;
    }
  }
  if (removed) PurgeDeletedAtoms(object);
}

int ApplyAttributesToBlock(uint16_t mask, uint16_t* line, uint16_t* object, int16_t scope, TextEditState* editor) {
  // Holds the object as it was, the length in its words included, so that a failure at any stage
  // can be undone by copying it back.
  const std::vector<uint16_t> safety(object, object + AtomLength(object));
  // The highlight must go while its rectangles still match the screen, before the characters move.
  if (scope == kScopeEditor && editor) UpdateSelectionHighlight(kHighlightHide, editor, nullptr);
  ChangeResult result = ChangeBlock(mask, line, object, scope, editor);
  if (result == kChanged) return 1;
  // The object stays at its address, so line is valid again once the old words are back.
  std::copy(safety.begin(), safety.end(), object);
  if (editor) {
    // The layout may have widened the frame in the editor's state, which the copy does not cover.
    editor->frame = EditFrame{AtomShort(line, kP1X), AtomShort(line, kP1Y), AtomShort(line, kP2X),
                              AtomShort(line, kP3Y)};
    UpdateEditBufferCount(editor);
  }
  if (result == kOffPage) ErrorBox(IDS_CAP_TEXT, IDS_TEXT_TOO_FAR_OFF_PAGE, nullptr, kLocOffPage, MB_ICONEXCLAMATION);
  return 0;
}

uint16_t ApplyTextAttributes(uint16_t mask) {
  if (!mask) return 0;
  WaitCursor busy;
  if (TextBlockOpen())
    ApplyToOpenBlock(mask);
  else
    ApplyToSelectedObjects(mask);
  return 0;
}

// Leaves the choice of groups to the caller; only the values come from the snapshot.
void ApplyPendingValues(uint16_t* run, uint16_t mask) {
  ApplyAttributesToRun(run, mask, TextValues{g_pendingFont, &g_pendingSettings});
}

void InstallTextAttributeServices() { ApplyPendingRunAttributes = ApplyPendingValues; }
