/*
 * Writes the current attributes into the selected objects and, the other way, reads the
 * selection's styles back into the current attributes. Applying settles a mask in g_applyMask,
 * offers it to the text being edited, and otherwise starts the editing engine, whose callback
 * rewrites a copy of an object in the shared AtomBuffer. Reading walks the layers once with a
 * MatchRun, which remembers the first line style and the first fill so that later ones can be
 * compared with them. Atoms are stepped over by their own lengths, and FillSpan keeps the colour
 * atoms behind a blend from being taken for fills.
 */
#include "color/attributeapply.h"

#include <cstring>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/frameservices.h"
#include "base/readoutcalls.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "color/currentfill.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/textservices.h"
#include "base/toolevent.h"
#include "base/status.h"

namespace {

// The two locations only tell an error report whether the first step of the walk or a later one
// failed.
constexpr int kLocFirstObject = 4002;
constexpr int kLocNextObject = 4003;
// Cap and join share one byte: the cap in bits 0 and 1, the join in bits 2 and 3. PutLineFields in
// the palette code packs them the same way.
constexpr uint8_t kCapBits = 0x03;
constexpr uint8_t kJoinBits = 0x0C;
constexpr int kColourBytes = 5;  // magenta, cyan, black, yellow, tint
constexpr int kDashBytes = 8;
// A line style copied for comparing: its longest form.
constexpr int kLineStyleCopyWords = kLineEffectWords;

// The mask of the running apply, which the edit callback reads.
AttributeMask g_applyMask;

// Counts on the line groups being numbered without a gap from AG_LINE_COLOUR to AG_DASH, as
// NormalisedMask does too; a line group numbered outside that range would be missed by both.
bool AnyLineGroup(const AttributeMask& mask) {
  for (int g = AG_LINE_COLOUR; g <= AG_DASH; ++g)
    if (mask.group[g]) return true;
  return false;
}

bool IsBlendKind(uint8_t kind) { return kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE; }

// The words of a fill atom and of the colour atoms its kind puts behind it,
// as far as they lie before end.
uint16_t FillSpan(const uint16_t* fill, const uint16_t* end) {
  uint16_t span = AtomLength(fill);
  uint8_t kind = AtomFlagByte(fill);
  // A blend atom too short for its parameters is stepped over by its own length, without reading a
  // colour count from it.
  if (!IsBlendKind(kind) || span < kTextureWords - 1) return span;
  uint16_t count = AtomWord(fill, kind == FK_TEXTURE ? kTexColorCount : kGradColorCount);
  const uint16_t* colour = fill + span;
  // The count is only an upper limit: the span also ends at the container's end or at the first
  // atom that is no solid colour. A gradient naming 2 colours but followed by one spans its own
  // length plus one kSolidFillWords.
  for (uint16_t i = 0; i < count && end - colour >= kSolidFillWords; ++i) {
    if (AtomTypeByte(colour) != AT_FILL || AtomLength(colour) != kSolidFillWords) break;
    colour += kSolidFillWords;
    span = uint16_t(span + kSolidFillWords);
  }
  return span;
}

// ---- Rewriting --------------------------------------------------------------------

void RewritePath(uint16_t* object, const AttributeMask& mask) {
  const uint16_t* end = object + AtomLength(object);
  if (AnyLineGroup(mask))
    if (uint16_t* style = FindLineStyleAtom(object + kInstHeaderWords, end)) ApplyLineAttributes(style, &mask, object);
  if (!mask.group[AG_FILL]) return;
  // The object's length is read again because the line style step may have changed it, and the
  // search for the fill must not use the old end.
  end = object + AtomLength(object);
  if (uint16_t* fill = FindFillAtom(object + kInstHeaderWords, end)) InstReplaceAtomFill(object, fill);
  // Children are walked afresh after the fill was replaced. Only the first subpath atom takes the
  // fill option.
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(a) == AT_SUBPATH) {
      SetAtomFlags(a, CurrentAttributes.fillOption ? 1 : 0, SF_FILL_OPTION);
      break;
    }
  }
}

// One style atom of a text line at offset `at` of the object; the words to
// step on to the next child.
uint16_t RewriteTextChild(uint16_t* object, uint32_t at, uint32_t lineAt, const AttributeMask& mask) {
  uint16_t* child = object + at;
  const uint16_t* lineEnd = object + lineAt + AtomLength(object + lineAt);
  uint8_t type = AtomTypeByte(child);
  if (type == AT_FILL && mask.group[AG_FILL]) {
    InstReplaceAtomFill(object, child);
    // The replacement can lengthen or shorten the text line, so its end is computed anew. The step
    // then covers the new fill and its colour atoms; a shorter step would land on a colour atom,
    // which also has type AT_FILL, and replace it in turn.
    lineEnd = object + lineAt + AtomLength(object + lineAt);
    return FillSpan(child, lineEnd);
  }
  if (type == AT_FILL) return FillSpan(child, lineEnd);
  if (type == AT_LINE_STYLE && AnyLineGroup(mask) && ApplyLineAttributes(child, &mask, object)) {
    // Text outlines never carry line ends.
    SetAtomByte(child, kLineStartEndByte, 0);
    SetAtomByte(child, kLineEndEndByte, 0);
  }
  return AtomLength(child);
}

void RewriteText(uint16_t* object, const AttributeMask& mask) {
  // Positions are kept as word offsets and every limit is read from the atoms on each pass, since
  // a replaced fill moves all that lies behind it. A length or step below 2 ends the loop, which
  // could otherwise stay on one atom forever.
  for (uint32_t lineAt = kInstHeaderWords; lineAt + 2 <= AtomLength(object);) {
    uint16_t* line = object + lineAt;
    if (AtomLength(line) < 2) return;
    if (AtomTypeByte(line) == AT_TEXT_LINE) {
      // Lengths change under every replacement; the ends are read again.
      for (uint32_t at = lineAt + kTextLineHeaderWords; at + 2 <= lineAt + AtomLength(object + lineAt);) {
        uint16_t step = RewriteTextChild(object, at, lineAt, mask);
        if (step < 2) break;
        at += step;
      }
    }
    lineAt += AtomLength(object + lineAt);
  }
}

// The editing engine's callback: the object's copy, rewritten, becomes its
// new version.
uint16_t RewriteCallback(const uint16_t* oldVersion, ModifyRequest*) {
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  // The copy lies inside the locked buffer, so the lock has to last until the length word is
  // written. A buffer that cannot be locked, or a copy that is refused, leaves the callback
  // without a new version.
  uint16_t* copy = buffer ? CopyOldVersionForEdit(oldVersion, buffer) : nullptr;
  if (!copy) return 0;
  RewriteObjectAttributes(copy, &g_applyMask);
  // Word 0 of the buffer counts itself: an object of 40 words after rewriting is announced as 41.
  SetAtomWord(buffer, 0, uint16_t(AtomLength(copy) + 1));
  return 0;
}

// ---- Matching ---------------------------------------------------------------------

struct MatchRun {
  // State of one walk over the selection. The line and fill flags are separate because the first
  // line style and the first fill may come from different objects.
  int16_t mode;
  AttributeMask* mask;
  bool haveLine;
  bool haveFill;
  uint16_t firstLine[kLineStyleCopyWords];
  ColorRecord firstFill;
};

void MatchLineStyle(MatchRun& run, const uint16_t* style) {
  if (run.mode != kCollectAttributes) {
    SetLineAttributesFromAtom(style);
  } else if (!run.haveLine) {
    SetLineAttributesFromAtom(style);
    // Only the words the style has are copied and the rest stay zero; a longer style is cut to the
    // array.
    std::memset(run.firstLine, 0, sizeof run.firstLine);
    uint16_t words = AtomLength(style);
    CopyWords(run.firstLine, style, words < kLineStyleCopyWords ? words : kLineStyleCopyWords);
    run.haveLine = true;
  } else {
    CompareLineStyle(run.firstLine, style, run.mask);
  }
}

void MatchFill(MatchRun& run, const uint16_t* fill, const uint16_t* end) {
  if (run.mode != kCollectAttributes) {
    SetFillAttributesFromAtom(fill, end);
  } else if (!run.haveFill) {
    SetFillAttributesFromAtom(fill, end);
    // The first fill reaches the record by way of the current attributes, so it must be made
    // current before it is read back. Later fills are only compared and leave the current fill
    // alone.
    GetCurrentFill(&run.firstFill);
    run.haveFill = true;
  } else {
    CompareFill(fill, end, &run.firstFill, run.mask);
  }
}

// The style atoms among a container's children.
void MatchChildren(MatchRun& run, const uint16_t* first, const uint16_t* end) {
  for (const uint16_t* c = first; end - c >= 2;) {
    uint16_t length = AtomLength(c);
    // A child that is too short or reaches past its container ends the walk, so nothing behind it
    // is read.
    if (length < 2 || length > end - c) return;
    uint8_t type = AtomTypeByte(c);
    if (type == AT_LINE_STYLE && length >= kLineStyleWords) {
      MatchLineStyle(run, c);
    } else if (type == AT_FILL) {
      MatchFill(run, c, end);
      // Colour atoms of a blend are skipped with it; matched singly, the last of them would become
      // the current solid fill.
      length = FillSpan(c, end);
    }
    c += length;
  }
}

void MatchObject(MatchRun& run, const uint16_t* object) {
  if (!ObjectIsWellFormed(object)) return;
  bool text = AtomTypeByte(object) == AT_INSTTEXT;
  for (const uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    uint8_t type = AtomTypeByte(a);
    const uint16_t* aEnd = a + AtomLength(a);
    if (!text && type == AT_SUBPATH) {
      uint16_t flags = AtomWord(a, kSubpathFlags);
      if (flags & SF_BITMAP) continue;
      MatchChildren(run, a + kSubpathHeaderWords, aEnd);
      CurrentAttributes.fillOption = flags & SF_FILL_OPTION;
    } else if (text && type == AT_TEXT_LINE) {
      MatchChildren(run, a + kTextLineHeaderWords, aEnd);
    }
  }
}

}  // namespace

void TellAttributeViews() {
  if (HWND dialog = OpenAttributesDialog()) SendMessage(dialog, kAttributesRefreshMessage, 0, 0);
  RefreshReadout();
}

// A null mask counts as all zeros. AK_LINE and AK_FILL overwrite both ranges, so a fill group set
// by the caller does not survive AK_LINE. AK_MASK, like an unknown kind, returns the mask as
// given.
AttributeMask NormalisedMask(int16_t kind, const AttributeMask* given) {
  AttributeMask mask{};
  if (given) mask = *given;
  auto setRange = [&](int from, int to, uint8_t value) {
    for (int g = from; g <= to; ++g) mask.group[g] = value;
  };
  switch (kind) {
    case AK_LINE:
      setRange(AG_LINE_COLOUR, AG_DASH, 1);
      setRange(AG_FILL, AG_FILL_WHOLE, 0);
      break;
    case AK_FILL:
      setRange(AG_LINE_COLOUR, AG_DASH, 0);
      setRange(AG_FILL, AG_FILL_WHOLE, 1);
      break;
    case AK_ALL:
      SetAttributeMaskAll(&mask);
      break;
  }
  return mask;
}

// The mask must not be null. Atoms other than path and text objects stay unchanged.
void RewriteObjectAttributes(uint16_t* object, const AttributeMask* mask) {
  if (!ObjectIsWellFormed(object)) return;
  if (AtomTypeByte(object) == AT_INST)
    RewritePath(object, *mask);
  else if (AtomTypeByte(object) == AT_INSTTEXT)
    RewriteText(object, *mask);
}

uint16_t ApplyAttributeRequest(int16_t kind, const AttributeMask* mask) {
  // The mask is stored before either route is taken, because the text service gets its address and
  // RewriteCallback reads it during Modify. When the text service takes the request, no object is
  // edited.
  g_applyMask = NormalisedMask(kind, mask);
  // A text block being edited takes the attributes on its selected characters.
  if (CurrentToolId == kToolText && TextServices.applyToSelectedCharacters &&
      TextServices.applyToSelectedCharacters(&g_applyMask))
    return 0;
  WaitCursor busy;
  ModifyRequest rq{};
  rq.editCallback = RewriteCallback;
  return Modify(MK_EDIT, &rq);
}

void ApplyAttributesToSelection(int16_t kind, const AttributeMask* mask) { ApplyAttributeRequest(kind, mask); }

uint16_t GetSelectionAttributes(int16_t mode, uint8_t* data) {
  // If the text service answers, the function returns before data is touched, even when
  // collecting.
  if (CurrentToolId == kToolText && TextServices.matchSelectedCharacters && TextServices.matchSelectedCharacters())
    return 0;
  MatchRun run{};
  run.mode = mode;
  AttributeMask scratch;
  run.mask = mode == kCollectAttributes && data ? reinterpret_cast<AttributeMask*>(data) : &scratch;
  // All groups start as shared and are only ever cleared, so an empty selection leaves them all
  // set.
  if (mode == kCollectAttributes) SetAttributeMaskAll(run.mask);
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  if (!rq.cursor) return LS_BAD_CURSOR;
  rq.firstList = LIST_FIRST_LAYER;
  rq.lastList = LIST_LAST_LAYER;
  rq.filter = LF_SKIP_HIDDEN;
  int location = kLocFirstObject;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  while (st == LS_OK) {
    const uint16_t* object = rq.atom;
    uint8_t type = AtomTypeByte(object);
    if ((type == AT_INST || type == AT_INSTTEXT) && (AtomFlagByte(object) & AF_SELECTION)) MatchObject(run, object);
    location = kLocNextObject;
    st = ListMgr(LM_NEXT, &rq);
  }
  if (IsStatusError(st)) ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, location, MB_ICONEXCLAMATION, st);
  // The walk also ends with a status that is no error, once the layers are exhausted; that is
  // reported as 0.
  return IsStatusError(st) ? st : uint16_t(0);
}

void MatchAttributes() {
  uint8_t scratch[kAttributeGroups];
  GetSelectionAttributes(kMatchAttributes, scratch);
}

// The colour group covers the kind in the flag byte as well as the five value bytes. Cap and join
// are tested apart: bytes 0x05 and 0x09 agree in the cap (1) but not in the join (0x04 against
// 0x08), so only AG_JOIN is cleared.
void CompareLineStyle(const uint16_t* first, const uint16_t* other, AttributeMask* mask) {
  uint8_t* g = mask->group;
  if (g[AG_LINE_COLOUR]) {
    bool differ = AtomFlagByte(first) != AtomFlagByte(other);
    for (int i = 0; i < kColourBytes && !differ; ++i)
      differ = AtomByte(first, kLineColorValueByte + i) != AtomByte(other, kLineColorValueByte + i);
    if (differ) g[AG_LINE_COLOUR] = 0;
  }
  if (g[AG_LINE_WIDTH] && AtomWord(first, kLineWidth) != AtomWord(other, kLineWidth)) g[AG_LINE_WIDTH] = 0;
  if (g[AG_DASH])
    for (int i = 0; i < kDashBytes; ++i)
      if (AtomByte(first, kLineDashByte + i) != AtomByte(other, kLineDashByte + i)) g[AG_DASH] = 0;
  uint8_t a = AtomByte(first, kLineCapJoinByte), b = AtomByte(other, kLineCapJoinByte);
  if (g[AG_CAP] && (a & kCapBits) != (b & kCapBits)) g[AG_CAP] = 0;
  if (g[AG_JOIN] && (a & kJoinBits) != (b & kJoinBits)) g[AG_JOIN] = 0;
  if (g[AG_START_END] && AtomByte(first, kLineStartEndByte) != AtomByte(other, kLineStartEndByte))
    g[AG_START_END] = 0;
  if (g[AG_END_END] && AtomByte(first, kLineEndEndByte) != AtomByte(other, kLineEndEndByte)) g[AG_END_END] = 0;
}

void CompareFill(const uint16_t* fill, const uint16_t* end, const ColorRecord* first, AttributeMask* mask) {
  if (mask->group[AG_FILL] && !FillAtomMatchesColor(fill, end, first)) mask->group[AG_FILL] = 0;
}
