/*
 * Keeps the drawing's colour palette as atoms of list 0 and moves its entries to and from
 * ColorRecords, palette files and the current fill and line. An entry is a palette atom around a
 * wrapper atom around the fill atoms; BuildPaletteEntry makes that nesting and PaletteEntryFill
 * checks and opens it. Reads and edits go through WalkEntries, which numbers the entries in list
 * order, with the fixed ones first. PaletteColorCount and the colour bar's window words are copies
 * of what the list holds, so code that changes the number of entries must set the count and then
 * call ResetColorBarView.
 */
#include "color/drawingpalette.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/atombuffer.h"
#include "base/frameservices.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "base/status.h"
#include "color/attributeapply.h"
#include "color/currentfill.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/colormodel.h"
#include "model/documentrecord.h"
#include "model/geometry.h"
#include "model/liststore.h"

// Counts the fixed entries too. It is a stored copy, brought up to date by CountPaletteColors or
// BuildDefaultPalette.
int16_t PaletteColorCount = 0;
int16_t MixColorsOpen = 0;
HWND MixColorsDialog;

namespace {

// Where a report comes from, shown with object-store errors.
constexpr int kLocWalk = 7301;
// Each location number belongs to one operation, so that a reported store error shows which one
// failed.
constexpr int kLocClear = 7302;
constexpr int kLocCount = 7303;
constexpr int kLocAppend = 7304;
constexpr int kLocReplace = 7305;
constexpr int kLocWorkBlock = 7306;

// Entry layout: header, wrapper, fill atoms.
constexpr int kEntryWrapper = kPaletteHeaderWords;
// First word of the fill atoms in an entry, behind the palette header and the wrapper's header.
constexpr int kEntryFill = kPaletteHeaderWords + kEntryHeaderWords;
constexpr uint16_t kEntryWrapperValue = 3;
// Two colour atoms follow a gradient, radial or texture parameter atom.
constexpr int kBlendColours = 2;
constexpr int kSolidColourLength = kSolidFillWords;
constexpr DWORD kWorkBlockBytes = 32768;


bool IsSolidKind(uint16_t kind) { return IsSolidFillKind(kind); }

// The words of a kind's parameter atom: 0 for kinds without one.
uint16_t ParameterWords(uint16_t kind) {
  switch (kind) {
    case FK_GRADIENT: return kGradientWords;
    case FK_RADIAL: return kRadialWords;
    case FK_TEXTURE: return kTextureWords;
  }
  return 0;
}

// The colour count a parameter atom names (its word at byte 4, or 6 for a
// texture).
uint16_t NamedColourCount(const uint16_t* parameter) {
  return AtomWord(parameter, AtomFlagByte(parameter) == FK_TEXTURE ? kTexColorCount : kGradColorCount);
}

// The room is tested first, so the atom's header is not read when fewer words than a solid colour
// are left before end.
bool IsSolidColourAtom(const uint16_t* atom, const uint16_t* end) {
  return end - atom >= kSolidColourLength && AtomTypeByte(atom) == AT_FILL && AtomLength(atom) == kSolidColourLength;
}

// The wrapper child of type 4 whose first atom is a fill atom; null when
// the entry's children do not nest or none is found.
const uint16_t* FindFillWrapper(const uint16_t* entry, uint16_t length) {
  // Wrappers that hold something other than a fill are passed over. The length test makes sure
  // that the first two words of the inner atom lie within the wrapper before its type is read.
  for (const uint16_t* c : AtomsBetween(entry + kEntryWrapper, entry + length)) {
    if (AtomTypeByte(c) == AT_ENTRY && AtomLength(c) >= kEntryHeaderWords + 2 &&
        AtomTypeByte(c + kEntryHeaderWords) == AT_FILL)
      return c;
  }
  return nullptr;
}

// Whether the fill atoms in [fill, end) hold what their kind needs.
bool FillAtomsFit(const uint16_t* fill, const uint16_t* end) {
  // At least two words must be readable at fill, which FindFillWrapper has made sure of.
  uint16_t length = AtomLength(fill);
  if (length < 2 || length > end - fill) return false;
  uint16_t kind = AtomFlagByte(fill);
  if (IsSolidKind(kind)) return length == kSolidColourLength;
  // The upper limit protects CopyFillToRecord, which copies the whole pattern atom into the tile
  // buffer.
  if (kind == FK_PATTERN) return length >= kPatternHeaderWords + 1 && length <= kPatternTileBufferWords;
  if (kind == FK_LINE_EFFECT) return length == kLineEffectWords;
  // A kind without a parameter atom gets 0 here and is refused, so unknown kinds never count as
  // fitting. Blends need their exact parameter length and two solid colours directly behind it,
  // the layout that CopyFillToRecord reads.
  uint16_t parameter = ParameterWords(kind);
  if (!parameter || length != parameter) return false;
  const uint16_t* colour = fill + length;
  for (int i = 0; i < kBlendColours; ++i, colour += kSolidColourLength)
    if (!IsSolidColourAtom(colour, end)) return false;
  return true;
}

// Runs visit(atom, request) over every atom of list 0, its head and end
// included, until it returns false; the store's error or 0.
template <typename Visit>
uint16_t WalkListZero(Visit visit) {
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  if (!rq.cursor) return LS_BAD_CURSOR;
  rq.firstList = rq.lastList = LIST_DOCUMENT;
  rq.filter = LF_ALL;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  while (st == LS_OK && visit(rq.atom, rq)) st = ListMgr(LM_NEXT, &rq);
  // A visitor that stops the walk leaves the status at LS_OK, so stopping early and reaching the
  // end both give 0.
  return IsStatusError(st) ? st : uint16_t(0);
}

// Runs visit(entry, index, request) over the type-21 atoms of list 0 until
// it returns false; the store's error (reported) or 0.
template <typename Visit>
uint16_t WalkEntries(int location, Visit visit) {
  int16_t index = 0;
  uint16_t st = WalkListZero([&](uint16_t* atom, ListRequest& rq) {
    // Other atoms of the list do not use up an index, so index 0 is the first palette atom
    // wherever it lies. Errors are reported below, and callers need not report them again.
    if (AtomTypeByte(atom) != AT_PALETTE) return true;
    return visit(atom, index++, rq);
  });
  if (st) ReportFileStatus(IDS_CAP_PALETTE, nullptr, location, MB_ICONEXCLAMATION, st);
  return st;
}

// The fill must have passed PaletteEntryFill, since lengths are not tested again here. Fields that
// the kind does not use keep what the record held before.
void CopyFillToRecord(const uint16_t* fill, ColorRecord* out) {
  uint16_t kind = AtomFlagByte(fill);
  out->kind = kind;
  if (IsSolidKind(kind)) {
    CopyWords(out->start, fill, kSolidColourLength);
  } else if (uint16_t parameter = ParameterWords(kind)) {
    uint16_t* target = kind == FK_GRADIENT ? out->gradient : kind == FK_RADIAL ? out->radial : out->texture;
    CopyWords(target, fill, parameter);
    CopyWords(out->start, fill + parameter, kSolidColourLength);
    CopyWords(out->end, fill + parameter + kSolidColourLength, kSolidColourLength);
  } else if (kind == FK_PATTERN) {
    // The record keeps the tile's header; the tile itself goes into the
    // tile buffer, which the entry is known to fit.
    std::memset(out->pattern, 0, sizeof out->pattern);
    CopyWords(out->pattern, fill, kPatternHeaderWords);
    // Reading a pattern entry therefore also changes the current pattern. ApplyEntry depends on
    // this: SetCurrentFill later copies only the box, offsets and alignment, and the tile must
    // already be in place.
    CopyWords(CurrentPatternFill, fill, AtomLength(fill));
  } else if (kind == FK_LINE_EFFECT) {
    CopyWords(out->texturedLine, fill, kLineEffectWords);
    // In the palette a textured line is stored as a fill atom of kind FK_LINE_EFFECT. The record's
    // copy gets the header of a line style atom of kind FK_TEXTURE instead.
    SetAtomHeader(out->texturedLine, FK_TEXTURE, AT_LINE_STYLE, kLineEffectWords);
  }
}

// The fixed entries' records.
ColorRecord SolidRecord(uint16_t kind, bool black) {
  ColorRecord r{};
  r.kind = kind;
  ColorValue value;
  if (black)
    InitBlackColor(&value);
  else
    InitWhiteColor(&value);
  SetAtomHeader(r.start, uint8_t(kind), AT_FILL, kSolidColourLength);
  SetAtomColor(r.start, kColorDisplayByte, kColorValueByte, value);
  return r;
}

// The entry at index replaced by the record's (1), the drawing's clean flag
// left to the caller; 0 when it could not be.
uint16_t ReplacePaletteEntry(int16_t index, const ColorRecord* in) {
  // The new entry is built in a block of its own, not in AtomBuffer. An index beyond the last
  // entry matches nothing and gives 0 without a message.
  OwnedGlobal work(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kWorkBlockBytes));
  GlobalLockRef lock(work.handle);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) {
    ErrorBox(IDS_CAP_PALETTE, IDS_OUT_OF_MEMORY, nullptr, kLocWorkBlock, MB_ICONEXCLAMATION);
    return 0;
  }
  uint16_t words = BuildPaletteEntry(buffer, in);
  if (!words) return 0;
  uint16_t replaced = 0;
  WalkEntries(kLocReplace, [&](const uint16_t*, int16_t at, ListRequest& rq) {
    if (at != index) return true;
    // The new entry goes in front of the old one first, so that a refused
    // insert leaves the old entry in place.
    rq.data = buffer + 1;
    // BuildPaletteEntry counts its leading length word, which is not part of the atom; data and
    // count both leave it out.
    rq.count = uint16_t(words - 1);
    uint16_t st = ListMgr(LM_INSERT_BEFORE, &rq);
    // The deletion uses the same request and counts on its cursor still standing on the old entry
    // after the insertion. The walk ends right after, as the list under it has changed.
    if (!IsStatusError(st)) st = ListMgr(LM_DELETE, &rq);
    if (IsStatusError(st))
      ReportFileStatus(IDS_CAP_PALETTE, nullptr, kLocReplace, MB_ICONEXCLAMATION, st);
    else
      replaced = 1;
    return false;
  });
  return replaced;
}

uint16_t ResetFixedEntries() {
  // Index 0 becomes no fill, index 1 white and index 2 black. In a shorter palette the indexes
  // without an entry are passed over.
  const ColorRecord fixed[kFixedPaletteEntries] = {SolidRecord(FK_NONE, false), SolidRecord(FK_COLOR, false),
                                                   SolidRecord(FK_COLOR, true)};
  // Putting back what the fixed entries always hold is no change the user
  // made: the drawing's saved flag stays as it is.
  for (int16_t i = 0; i < kFixedPaletteEntries; ++i) ReplacePaletteEntry(i, &fixed[i]);
  return 0;
}

// A solid entry from a display form, its colour value derived from it.
ColorRecord RecordOfDisplay(uint16_t kind, const DisplayColor& display) {
  ColorRecord r{};
  r.kind = kind;
  SetAtomHeader(r.start, uint8_t(kind), AT_FILL, kSolidColourLength);
  SetAtomDisplayColor(r.start, kColorDisplayByte, display);
  ColorValue value;
  // The display bytes are kept as given and the CMYK value is worked out from them, so the two
  // forms of the colour agree.
  RgbkToCmyk(PackDisplayColor(display), &value, 1.0f);
  SetAtomColorValue(r.start, kColorValueByte, value);
  return r;
}

// An HSL colour with full black generation: the largest component becomes
// 255 and the black byte carries the rest.
DisplayColor FullBlackDisplay(int16_t hue, int16_t saturation, int16_t lightness) {
  int16_t r, g, b;
  HslToRgb(hue, saturation, lightness, &r, &g, &b);
  // With r 200, g 100, b 50 the black byte is 55 and the components become 255, 155 and 105. No
  // sum can pass 255, because k is measured from the largest component. DisplayColor takes its
  // bytes in the order blue, black, red, green.
  int k = 255 - std::max({r, g, b});
  return DisplayColor{uint8_t(b + k), uint8_t(k), uint8_t(r + k), uint8_t(g + k)};
}

constexpr DisplayColor kWhiteDisplay{255, 0, 255, 255};
// Lightnesses are listed at half scale and doubled where they are used, so 80 is passed on as 160.
constexpr int kGreyLightnesses[] = {0, 20, 40, 60, 80};
constexpr int kHueStep = 15, kLastHue = 345;
constexpr int kFirstLightness = 30, kLastLightness = 80, kLightnessStep = 10;
constexpr int16_t kFullSaturation = 200;

uint16_t AppendEntry(uint16_t* buffer, const ColorRecord& record) {
  // A record from which no fill atom can be made is not appended.
  uint16_t words = BuildPaletteEntry(buffer, &record);
  if (!words) return LS_NOTHING_TO_ADD;
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = LIST_DOCUMENT;
  rq.data = buffer + 1;
  rq.count = uint16_t(words - 1);
  return ListMgr(LM_APPEND, &rq);
}

bool ListZeroInUse() {
  const ListDescriptor* d = ListDescriptorOf(LIST_DOCUMENT);
  return d && d->inUse;
}

// Entries are appended without clearing the list, and PaletteColorCount becomes the number
// appended here, so the list must hold no entries beforehand. The shared AtomBuffer is
// overwritten.
uint16_t BuildDefaultPalette() {
  if (!ListZeroInUse()) return 0;
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) return 0;
  std::vector<ColorRecord> records;
  records.push_back(RecordOfDisplay(FK_NONE, kWhiteDisplay));
  records.push_back(RecordOfDisplay(FK_COLOR, kWhiteDisplay));
  // The first grey has lightness 0 and is black, so it lands at index 2, where the fixed black
  // entry belongs.
  for (int l : kGreyLightnesses) records.push_back(RecordOfDisplay(FK_COLOR, FullBlackDisplay(0, 0, int16_t(l * 2))));
  // 24 hues (0 to 345 in steps of 15) with 6 lightnesses each give 144 colours; with no fill,
  // white and the 5 greys the palette has 151 entries.
  for (int hue = 0; hue <= kLastHue; hue += kHueStep)
    for (int l = kFirstLightness; l <= kLastLightness; l += kLightnessStep)
      records.push_back(RecordOfDisplay(FK_COLOR, FullBlackDisplay(int16_t(hue), kFullSaturation, int16_t(l * 2))));
  int16_t count = 0;
  for (const ColorRecord& r : records) {
    uint16_t st = AppendEntry(buffer, r);
    if (IsStatusError(st)) {
      ReportFileStatus(IDS_CAP_PALETTE, nullptr, kLocAppend, MB_ICONEXCLAMATION, st);
      // Entries already appended stay, and the count covers just those.
      break;
    }
    ++count;
  }
  PaletteColorCount = count;
  ResetColorBarView();
  return 0;
}

// Every atom of list 0 between its head and its end, one after another.
std::vector<uint16_t> HoldListZero() {
  std::vector<uint16_t> held;
  ListWalkAtoms(LIST_DOCUMENT, LF_ALL, [&](const uint16_t* atom) {
    uint8_t type = AtomTypeByte(atom);
    // Head, end and deleted atoms are left out because ClearPaletteList makes a new list before
    // the rest is put back. Atoms that are no palette entries are held as well.
    if (type != AT_HEAD_DOCUMENT && type != AT_HEAD && type != AT_END && type != AT_DELETED)
      held.insert(held.end(), atom, atom + AtomLength(atom));
    return true;
  });
  return held;
}

void PutBackListZero(const std::vector<uint16_t>& held) {
  ClearPaletteList();
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = LIST_DOCUMENT;
  // The held atoms lie end to end, and the length in each header is the only thing that leads to
  // the next.
  for (size_t at = 0; at < held.size(); at += AtomLength(&held[at])) {
    rq.data = &held[at];
    rq.count = AtomLength(&held[at]);
    uint16_t st = ListMgr(LM_APPEND, &rq);
    if (IsStatusError(st)) {
      ReportFileStatus(IDS_CAP_PALETTE, nullptr, kLocAppend, MB_ICONEXCLAMATION, st);
      return;
    }
  }
}

// Whether every entry the file brought is well formed.
bool LoadedEntriesSound() {
  bool sound = true;
  uint16_t st = WalkEntries(kLocWalk, [&](const uint16_t* entry, int16_t, ListRequest&) {
    uint16_t words;
    // The first entry that does not open stops the walk. A file without any entries counts as
    // sound; StartDocumentPalette finds the count at 0 afterwards and builds the default palette.
    sound = PaletteEntryFill(entry, AtomLength(entry), &words) != nullptr;
    return sound;
  });
  return sound && !IsStatusError(st);
}

uint16_t LoadPaletteFile(PaletteRequest* rq) {
  rq->result = 0;
  // The drawing's palette is kept until the file proved sound, so that a
  // file that fails leaves it as it was.
  std::vector<uint16_t> held = HoldListZero();
  // The list is emptied before the read, so the soundness test and the count see only what the
  // file brought.
  ClearPaletteList();
  ListRequest lr{};
  lr.owner = ListDocumentId;
  lr.list = LIST_DOCUMENT;
  lr.firstList = lr.lastList = LIST_DOCUMENT;
  lr.fileName = rq->fileName;
  uint16_t st = ListMgr(LM_READ_LISTS_FILE, &lr);
  if (IsStatusError(st) || !LoadedEntriesSound()) {
    MessageBoxById(IDS_CAP_PALETTE, IDS_INCOMPATIBLE_FILE, rq->fileName, MB_ICONEXCLAMATION);
    // A read that failed part way may have left entries behind; putting the old list back clears
    // them first.
    PutBackListZero(held);
    PaletteColorCount = CountPaletteColors();
    // A drawing without a palette (as at its creation) gets the default.
    if (PaletteColorCount == 0) BuildDefaultPalette();
    ResetColorBarView();
    return 0;
  }
  PaletteColorCount = CountPaletteColors();
  ResetColorBarView();
  rq->result = 1;
  RefreshPaletteColors();
  // Runs after the load so that the first three entries are the standard ones whatever the file
  // held there.
  ResetFixedEntries();
  return 1;
}

// Success is told both in rq->result and as the return value; no message is shown here when saving
// fails.
uint16_t SavePaletteFile(PaletteRequest* rq) {
  ListRequest lr{};
  lr.owner = ListDocumentId;
  lr.list = LIST_DOCUMENT;
  lr.firstList = lr.lastList = LIST_DOCUMENT;
  lr.filter = 0;
  lr.fileName = rq->fileName;
  uint16_t st = ListMgr(LM_SAVE_LISTS, &lr);
  rq->result = IsStatusError(st) ? 0 : 1;
  return rq->result;
}

// On entry rq->result names the target, fill or line. The return value is 0 for a missing entry, a
// refused kind or another target, and otherwise the editing engine's status.
uint16_t ApplyEntry(PaletteRequest* rq) {
  ColorRecord record{};
  if (!GetPaletteEntry(rq->index, &record)) return 0;
  AttributeMask mask;
  ClearAttributeMask(&mask);
  if (rq->result == PA_FILL) {
    if (record.kind == FK_LINE_EFFECT) {
      MessageBeep(0);
      return 0;
    }
    TellAttributeViews();
    SetCurrentFill(&record);
    mask.group[AG_FILL] = 1;
  } else if (rq->result == PA_LINE) {
    // A line takes a solid colour or a textured line; gradients, radials, textures and patterns
    // are refused with a beep.
    if (!IsSolidKind(record.kind) && record.kind != FK_LINE_EFFECT) {
      MessageBeep(0);
      return 0;
    }
    TellAttributeViews();
    SetCurrentLine(&record);
    mask.group[AG_LINE_COLOUR] = 1;
  } else {
    return 0;
  }
  return ApplyAttributeRequest(AK_MASK, &mask);
}

// Copies the line attributes that a textured-line atom carries beside its
// effect into the current line, or from it.
void TakeLineFields(const uint16_t* atom) {
  AttributeState& s = CurrentAttributes;
  // Ten bytes in one run: four display bytes and the six of the colour value. This counts on the
  // value lying directly behind the display form in both atoms.
  for (int i = 0; i < 4 + 6; ++i) SetAtomByte(s.lineColour, kColorDisplayByte + i, AtomByte(atom, kLineColorDisplayByte + i));
  s.lineWidth = AtomWord(atom, kLineWidth);
  for (int i = 0; i < 8; ++i) s.dash[i] = AtomByte(atom, kLineDashByte + i);
  uint8_t capJoin = AtomByte(atom, kLineCapJoinByte);
  // A byte of 0x09 gives cap 1 and join 2; PutLineFields packs them back as (2 << 2) | 1.
  s.cap = capJoin & 3;
  s.join = (capJoin >> 2) & 3;
  s.startEnd = AtomByte(atom, kLineStartEndByte);
  s.endEnd = AtomByte(atom, kLineEndEndByte);
}

void PutLineFields(uint16_t* atom) {
  const AttributeState& s = CurrentAttributes;
  for (int i = 0; i < 4 + 6; ++i) SetAtomByte(atom, kLineColorDisplayByte + i, AtomByte(s.lineColour, kColorDisplayByte + i));
  SetAtomWord(atom, kLineWidth, s.lineWidth);
  for (int i = 0; i < 8; ++i) SetAtomByte(atom, kLineDashByte + i, s.dash[i]);
  // The cap must lie in 0 to 3, as a larger value would spill into the join bits.
  SetAtomByte(atom, kLineCapJoinByte, uint8_t((s.join << 2) | s.cap));
  SetAtomByte(atom, kLineStartEndByte, s.startEnd);
  SetAtomByte(atom, kLineEndEndByte, s.endEnd);
}

}  // namespace

const uint16_t* PaletteEntryFill(const uint16_t* entry, uint16_t availableWords, uint16_t* words) {
  *words = 0;
  // Each length is tested before what it covers is read: first the room given by the caller, then
  // the entry's own length, then the wrapper and its fill. On success words reaches to the
  // wrapper's end, so for a blend it includes the colour atoms. On failure it is 0.
  if (!entry || availableWords < kEntryFill + 2 || AtomTypeByte(entry) != AT_PALETTE) return nullptr;
  uint16_t length = AtomLength(entry);
  if (length < kEntryFill + 2 || length > availableWords) return nullptr;
  const uint16_t* wrapper = FindFillWrapper(entry, length);
  if (!wrapper) return nullptr;
  const uint16_t* fill = wrapper + kEntryHeaderWords;
  const uint16_t* end = wrapper + AtomLength(wrapper);
  if (!FillAtomsFit(fill, end)) return nullptr;
  *words = uint16_t(end - fill);
  return fill;
}

// Returns 1 only when the record was filled. An index without an entry leaves out untouched.
uint16_t GetPaletteEntry(int16_t index, ColorRecord* out) {
  uint16_t found = 0;
  WalkEntries(kLocWalk, [&](const uint16_t* entry, int16_t at, ListRequest&) {
    if (at != index) return true;
    uint16_t words;
    if (const uint16_t* fill = PaletteEntryFill(entry, AtomLength(entry), &words)) {
      CopyFillToRecord(fill, out);
      found = 1;
    } else if (const uint16_t* wrapper = FindFillWrapper(entry, AtomLength(entry))) {
      // A fill the palette does not know: only its kind is told.
      out->kind = AtomFlagByte(wrapper + kEntryHeaderWords);
    }
    return false;
  });
  return found;
}

uint16_t SetPaletteEntry(int16_t index, const ColorRecord* in) {
  uint16_t replaced = ReplacePaletteEntry(index, in);
  // The drawing counts as changed only when the entry really was replaced.
  if (replaced) SetDrawingSaved(0);
  return replaced;
}

uint16_t BuildPaletteEntry(uint16_t* buffer, const ColorRecord* record) {
  uint16_t* entry = buffer + 1;
  uint16_t at = MakePaletteHeader(entry, nullptr);
  // The buffer may hold an earlier atom, so the header words behind the first two are cleared
  // before they go into the list.
  for (int i = 2; i < kPaletteHeaderWords; ++i) SetAtomWord(entry, i, 0);
  at = uint16_t(at + MakeEntryHeader(entry + at, nullptr, kEntryWrapperValue));
  uint16_t fill = MakeFillAtomFrom(entry + at, record);
  // The sum is taken in 32 bits so that it cannot wrap round below the limit. On failure both word
  // 0 and the result are 0.
  if (!fill || uint32_t(at) + fill > kBlockAtomWords) {
    SetAtomWord(buffer, 0, 0);
    return 0;
  }
  at = uint16_t(at + fill);
  // Lengths are set last, once the fill's size is known. A fill of 12 words gives a wrapper of
  // kEntryHeaderWords + 12, an entry of kEntryFill + 12, and one word more than the entry in word
  // 0 and as the result.
  SetAtomLength(entry, at);
  SetAtomLength(entry + kEntryWrapper, uint16_t(kEntryHeaderWords + fill));
  SetAtomWord(buffer, 0, uint16_t(at + 1));
  return uint16_t(at + 1);
}

void ClearPaletteList() {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = LIST_DOCUMENT;
  if (ListZeroInUse()) {
    uint16_t st = ListMgr(LM_DELETE_LIST, &rq);
    if (IsStatusError(st)) ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocClear, MB_ICONEXCLAMATION, st);
  }
  uint16_t st = ListMgr(LM_CREATE, &rq);
  if (IsStatusError(st)) ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, kLocClear, MB_ICONEXCLAMATION, st);
  // The list has just been created anew, so its hidden mark is set again. PaletteColorCount is not
  // changed here; callers recount after refilling.
  if (ListDescriptor* d = ListDescriptorOf(LIST_DOCUMENT)) d->hidden = 1;
}

// Counts every palette atom, whether or not its fill can be opened. After a store error the result
// covers the entries met so far.
int16_t CountPaletteColors() {
  int16_t count = 0;
  WalkEntries(kLocCount, [&](const uint16_t*, int16_t, ListRequest&) {
    ++count;
    return true;
  });
  return count;
}

void RefreshPaletteColors() {
  WalkEntries(kLocWalk, [&](uint16_t* entry, int16_t, ListRequest&) {
    uint16_t words;
    const uint16_t* fill = PaletteEntryFill(entry, AtomLength(entry), &words);
    if (!fill) return true;
    // PaletteEntryFill returns a const pointer; the same position is taken from the writable
    // entry, as the atoms are changed in place.
    uint16_t* atom = entry + (fill - entry);
    uint16_t kind = AtomFlagByte(atom);
    uint16_t colours = 0;
    if (IsSolidKind(kind)) {
      colours = 1;
    } else if (uint16_t parameter = ParameterWords(kind)) {
      // The colour atoms the parameter atom names, as far as the entry holds them.
      uint16_t present = uint16_t((words - parameter) / kSolidColourLength);
      // Whichever is smaller, the named count or the number held, limits the loop. With two colour
      // atoms behind the parameter atom and a named count of 3, two are refreshed.
      colours = std::min(NamedColourCount(atom), present);
      atom += parameter;
    }
    for (uint16_t i = 0; i < colours; ++i, atom += kSolidColourLength) {
      if (AtomTypeByte(atom) != AT_FILL || AtomLength(atom) != kSolidColourLength) break;
      ColorValue v = AtomColorValue(atom, kColorValueByte);
      int16_t r, g, b;
      CmykToRgb(v.cyan, v.magenta, v.yellow, v.black, v.tint, v.marker, &r, &g, &b);
      // The black part already went into r, g and b through CmykToRgb, so the display's black byte
      // is 0. Setting it as well would count the black twice.
      SetAtomDisplayColor(atom, kColorDisplayByte, DisplayColor{uint8_t(b), 0, uint8_t(r), uint8_t(g)});
    }
    return true;
  });
}

void GetCurrentLine(ColorRecord* record) {
  const AttributeState& s = CurrentAttributes;
  if (IsSolidKind(s.lineKind)) {
    record->kind = s.lineKind;
    CopyWords(record->start, s.lineColour, kSolidColourLength);
  } else if (s.lineKind == FK_TEXTURE) {
    // A textured line has kind FK_TEXTURE in the current attributes and FK_LINE_EFFECT in a
    // record; SetCurrentLine turns it back. The effect is copied first, then the current width,
    // dash, colour, cap, join and ends are written over its fields.
    record->kind = FK_LINE_EFFECT;
    CopyWords(record->texturedLine, s.lineEffect, kLineEffectWords);
    PutLineFields(record->texturedLine);
  } else {
    MessageBeep(0);
    record->kind = FK_NONE;
    CopyWords(record->start, s.lineColour, kSolidColourLength);
  }
}

// Any other kind leaves the current line as it was.
void SetCurrentLine(const ColorRecord* record) {
  AttributeState& s = CurrentAttributes;
  if (IsSolidKind(record->kind)) {
    s.lineKind = record->kind;
    CopyWords(s.lineColour, record->start, kSolidColourLength);
  } else if (record->kind == FK_LINE_EFFECT) {
    s.lineKind = FK_TEXTURE;
    CopyWords(s.lineEffect, record->texturedLine, kLineEffectWords);
    TakeLineFields(record->texturedLine);
  }
}

void StartDocumentPalette(bool newDrawing) {
  if (ListDescriptor* d = ListDescriptorOf(LIST_DOCUMENT)) d->hidden = 1;
  if (newDrawing && ProgramPaths.paletteName[0]) {
    PaletteRequest rq{};
    const char* path = ProgramPaths.colorPath;
    size_t n = std::strlen(path);
    bool separator = n && (path[n - 1] == '\\' || path[n - 1] == '/');
    char full[kPathChars + kPaletteNameChars + 1];
    // A backslash is added only behind a folder that is not empty and does not end in a separator:
    // "C:\PAL" and "A.PAL" give "C:\PAL\A.PAL", while an empty folder gives the name alone.
    int length = std::snprintf(full, sizeof full, "%s%s%s", path, n && !separator ? "\\" : "",
                               ProgramPaths.paletteName);
    // A name too long for a palette request, or a missing file, is no
    // failure to tell of: the default palette is used.
    OFSTRUCT of{};
    // snprintf returns the length the full text needs, so a cut name fails the size test and is
    // never looked up.
    if (length > 0 && size_t(length) < sizeof rq.fileName && OpenFile(full, &of, OF_EXIST) != HFILE_ERROR) {
      std::memcpy(rq.fileName, full, size_t(length) + 1);
      LoadPaletteFile(&rq);
    }
  }
  // Counted again on every route: no file, a failed load, a file without entries, or a drawing
  // that came with its own palette.
  PaletteColorCount = CountPaletteColors();
  if (PaletteColorCount == 0) BuildDefaultPalette();
  ResetFixedEntries();
  ResetColorBarView();
  // ResetColorBarView asks for a repaint without erasing; this call has the background erased too.
  if (ColorBarWindow) InvalidateRect(ColorBarWindow, nullptr, TRUE);
}

// PaletteColorCount must be current before the call, as it is copied into the window. The bar is
// set back to the first entry behind the fixed ones.
void ResetColorBarView() {
  if (!ColorBarWindow) return;
  SetWindowWord(ColorBarWindow, CBW_FIRST, kFixedPaletteEntries);
  SetWindowWord(ColorBarWindow, CBW_COUNT, WORD(PaletteColorCount));
  InvalidateRect(ColorBarWindow, nullptr, FALSE);
}

// The result depends on the command: get, set, save and load return 1 for success, apply returns
// the editing engine's status, where 0 is success, and the two rebuilding commands return 0. Only
// those two do without a request; the others read rq.
uint16_t PaletteCommand(int16_t op, PaletteRequest* rq) {
  switch (op) {
    case PO_GET_ENTRY: return GetPaletteEntry(rq->index, &rq->record);
    case PO_SET_ENTRY: return SetPaletteEntry(rq->index, &rq->record);
    case PO_RESET_FIXED: return ResetFixedEntries();
    case PO_APPLY_ENTRY: return ApplyEntry(rq);
    case PO_SAVE_FILE: return SavePaletteFile(rq);
    case PO_LOAD_FILE: return LoadPaletteFile(rq);
    case PO_BUILD_DEFAULT: return BuildDefaultPalette();
  }
  return 0;
}
