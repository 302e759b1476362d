// The font engine: the one entry for glyph outlines, character metrics and
// GDI fonts. Outlines are built once per font at 4096 units per em by the
// back-end of the font's technology and kept as glyph atoms in cache
// records (type 24) of list 252, which travels with the drawing; each fetch
// copies one glyph out, scaled, rotated and stretched in integers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "text/backends.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

// Cache record layout (words, bytes where named so).
constexpr int kRecFileByte = 8, kRecFaceByte = 22, kRecId = 27, kRecWeight = 29, kRecStyle = 30;
constexpr uint16_t kRecordHeaderWords = 31;
constexpr uint8_t kRecordFlags = 0x80;
constexpr uint8_t kKeptMark = 0x08;
constexpr uint16_t kRecordLimit = kBlockAtomWords;
constexpr uint16_t kCloseRoom = 1500;
constexpr double kRadiansPerTenth = 0.001745329252;
constexpr int kSmallCapsNumerator = 8, kSmallCapsDenominator = 10;

enum Location {
  kLocCleanMark = 7101,
  kLocBuildWalk = 7104,
  kLocBuildRead = 7106,
  kLocBuildAppend = 7108,
  kLocFetch = 7109,
  kLocDiscard = 7111,
  kLocRecreate = 7112,
  kLocClean = 7113,
};

// The remembered position: a cursor on the first cache record of the font
// fetched last, held until the engine forgets it (its hold on the list).
struct Remembered {
  std::optional<StoreCursor> cursor;
  uint32_t id = kNoFontId;
  uint16_t weight = 0, style = 0;
  bool Holds(const FontCatalogEntry& f) const {
    return cursor && cursor->rq.cursor && id == f.id && weight == f.weight && style == f.style;
  }
};

// Made at its first use, after the store's memory, so that a cursor still
// held at exit is closed while that memory is there.
Remembered& TheRemembered() {
  static Remembered remembered;
  return remembered;
}

// The transform of the last fetch, recomputed when its inputs change.
struct Matrix {
  int16_t rotation = 0, height = 0, width = 0;
  int32_t m[4] = {0, 0, 0, 0};
  bool valid = false;
};
Matrix matrix;

void Forget() {
  Remembered& r = TheRemembered();
  r.cursor.reset();
  r.id = kNoFontId;
  r.weight = r.style = 0;
}

bool CacheInUse() {
  const ListDescriptor* d = ListDescriptorOf(LIST_GLYPH_CACHE);
  return d && d->inUse;
}

bool SameFont(const uint16_t* record, uint32_t id, uint16_t weight, uint16_t style) {
  return AtomTypeByte(record) == AT_GLYPH_ENTRY && AtomLength(record) >= kRecordHeaderWords &&
         AtomLong(record, kRecId) == id && AtomWord(record, kRecWeight) == weight &&
         AtomWord(record, kRecStyle) == style;
}

bool SameFont(const uint16_t* record, const FontCatalogEntry& f) { return SameFont(record, f.id, f.weight, f.style); }

// A walk over list 252 with a cursor of its own, closed at the end.
struct CacheWalk {
  StoreCursor cursor;
  ListRequest& rq = cursor.rq;
  uint16_t status = LS_END;
  // A new cursor, or a duplicate of the cursor `from`.
  explicit CacheWalk(uint16_t from = 0) : cursor(from) {
    rq.firstList = rq.lastList = LIST_GLYPH_CACHE;
    rq.filter = LF_ALL;
  }
  uint16_t First() { return status = rq.cursor ? ListMgr(LM_FIRST, &rq) : uint16_t(LS_BAD_CURSOR); }
  uint16_t Current() { return status = rq.cursor ? ListMgr(LM_CURRENT, &rq) : uint16_t(LS_BAD_CURSOR); }
  uint16_t Next() { return status = ListMgr(LM_NEXT, &rq); }
  bool AtEnd() const { return status != LS_OK || AtomTypeByte(rq.atom) == AT_END; }
};

uint16_t Report(uint16_t status, int location) {
  if (IsStatusError(status)) ReportFileStatus(IDS_CAP_FONT, nullptr, location, MB_ICONEXCLAMATION, status);
  return status;
}

// The catalogue record of the request's nearest style.
void ResolveFont(const FontCatalogEntry& wanted, FontCatalogEntry* out) {
  FindFontStyleById(wanted.id, wanted.weight, (wanted.style & kStyleItalic) != 0, out);
}

uint16_t Backend(char letter, uint16_t op, OutlineRequest* rq) {
  switch (letter) {
    case kType1Letter: return Type1Backend(op, rq);
    case kSpeedoLetter: return SpeedoBackend(op, rq);
    case kTrueTypeLetter: return TrueTypeBackend(op, rq);
    default: return 0;
  }
}

bool Capitals(uint16_t style) { return (style & (kStyleAllCaps | kStyleSmallCaps)) != 0; }

uint8_t Upper(uint8_t ch) {
  char s[2] = {char(ch), 0};
  AnsiUpper(s);
  return uint8_t(s[0]);
}

// ---- Building ----------------------------------------------------------------------

// The distinct characters above the blank, in text order, upper case with capitals.
std::string DistinctCharacters(const char* text, uint16_t style) {
  std::string out;
  for (const char* p = text; p && *p; ++p) {
    uint8_t ch = uint8_t(*p);
    if (ch <= ' ') continue;
    if (Capitals(style)) ch = Upper(ch);
    if (out.find(char(ch)) == std::string::npos) out += char(ch);
  }
  return out;
}

void RemoveCached(const uint16_t* record, std::string* wanted) {
  for (const uint16_t* g : ChildAtoms(record, kRecordHeaderWords)) {
    if (AtomTypeByte(g) == AT_GLYPH_SUBPATH && AtomLength(g) > kGlyphValue) {
      size_t pos = wanted->find(char(AtomWord(g, kGlyphValue)));
      if (pos != std::string::npos) wanted->erase(pos, 1);
    }
  }
}

void StartRecord(uint16_t* work, const FontCatalogEntry& resolved, const FontCatalogEntry& wanted) {
  std::memset(work, 0, kRecordHeaderWords * 2);
  SetAtomHeader(work, kRecordFlags, AT_GLYPH_ENTRY, kRecordHeaderWords);
  for (int i = 0; i < 13; ++i) SetAtomByte(work, kRecFileByte + i, uint8_t(resolved.fileName[i]));
  for (int i = 0; i < 32; ++i) SetAtomByte(work, kRecFaceByte + i, uint8_t(resolved.faceName[i]));
  SetAtomLong(work, kRecId, wanted.id);
  SetAtomWord(work, kRecWeight, wanted.weight);
  SetAtomWord(work, kRecStyle, wanted.style);
}

uint16_t AppendRecord(const uint16_t* work) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = LIST_GLYPH_CACHE;
  rq.data = work;
  rq.count = AtomLength(work);
  return ListMgr(LM_APPEND, &rq);
}

// Finds the characters still missing and the last record of the font, which
// is taken out of the list into the work block to be extended.
// The last cached record of the font (a cursor on it in *extend, none when
// the font has no record); the characters cached in the font's run of
// records leave the missing text. Answers the walk's error, or 0.
uint16_t FindRecordToExtend(const FontCatalogEntry& wanted, std::string* missing,
                            std::optional<StoreCursor>* extend) {
  CacheWalk walk;
  bool seen = false;
  for (walk.First(); !walk.AtEnd(); walk.Next()) {
    if (!SameFont(walk.rq.atom, wanted)) {
      if (seen) break;
      continue;
    }
    seen = true;
    RemoveCached(walk.rq.atom, missing);
    extend->emplace(walk.rq.cursor);
  }
  return IsStatusError(walk.status) ? walk.status : 0;
}

// Moves the last record of the font out of the list into the work block,
// to be extended there.
uint16_t TakeRecordToExtend(const FontCatalogEntry& wanted, std::string* missing, uint16_t* work, bool* taken) {
  std::optional<StoreCursor> record;
  uint16_t st = FindRecordToExtend(wanted, missing, &record);
  if (st || !record || !record->rq.cursor) return Report(st, kLocBuildWalk);
  ListRequest& c = record->rq;
  st = ListMgr(LM_CURRENT, &c);
  if (st == LS_OK && !missing->empty()) {
    std::memcpy(work, c.atom, AtomLength(c.atom) * 2u);
    st = ListMgr(LM_DELETE, &c);
    *taken = st == LS_OK;
  }
  return Report(st, kLocBuildRead);
}

uint16_t BuildOutlines(const FontRequest& request) {
  Forget();
  if (!CacheInUse()) return 0;
  std::string missing = DistinctCharacters(request.text, request.font.style);
  if (missing.empty()) return 0;
  std::vector<uint16_t> work(kRecordLimit + kRecordHeaderWords, 0);
  bool taken = false;
  if (uint16_t st = TakeRecordToExtend(request.font, &missing, work.data(), &taken)) return st;
  if (missing.empty()) return 0;
  FontCatalogEntry resolved;
  ResolveFont(request.font, &resolved);
  if (!taken) StartRecord(work.data(), resolved, request.font);
  size_t next = 0;
  bool closeNow = false;
  while (next < missing.size()) {
    uint16_t length = AtomLength(work.data());
    if (closeNow || kRecordLimit - length <= kCloseRoom) {
      if (uint16_t st = AppendRecord(work.data())) return Report(st, kLocBuildAppend);
      StartRecord(work.data(), resolved, request.font);
      length = kRecordHeaderWords;
      closeNow = false;
    }
    OutlineRequest rq{};
    rq.font = resolved;
    rq.size = kDesignSize;
    rq.room = uint16_t(kRecordLimit - length);
    rq.destination = work.data() + length;
    std::string rest = missing.substr(next);
    rq.text = rest.c_str();
    uint16_t st = Backend(resolved.technology, BE_OUTLINES, &rq);
    SetAtomLength(work.data(), uint16_t(length + rq.written));
    if (st) {
      // The glyphs of the rounds before stay cached.
      if (uint16_t appended = AppendRecord(work.data())) return Report(appended, kLocBuildAppend);
      return IsStatusError(st) ? st : 0;
    }
    if (rq.done) break;
    if (rq.written == 0 && rq.nextIndex == 0) {
      // Nothing fitted: a new record takes the character, and one that does
      // not fit even a new record is passed over.
      if (length == kRecordHeaderWords) ++next;
      else closeNow = true;
    } else {
      next += rq.nextIndex;
    }
  }
  return Report(AppendRecord(work.data()), kLocBuildAppend);
}

// ---- Fetching -------------------------------------------------------------------------

void UpdateMatrix(int16_t rotation, int16_t height, int16_t width) {
  if (matrix.valid && matrix.rotation == rotation && matrix.height == height && matrix.width == width) return;
  double theta = rotation * kRadiansPerTenth;
  matrix.m[0] = int32_t(width * 32.0 * std::cos(theta));
  matrix.m[1] = int32_t(width * 32.0 * std::sin(theta));
  matrix.m[2] = int32_t(-height * 32.0 * std::sin(theta));
  matrix.m[3] = int32_t(height * 32.0 * std::cos(theta));
  matrix.rotation = rotation;
  matrix.height = height;
  matrix.width = width;
  matrix.valid = true;
}

// (m · v) / 2^17 in 64 bits, so large text cannot overflow the products.
int16_t Map(int32_t a, int16_t x, int32_t b, int16_t y) {
  int64_t v = ((int64_t(a) * x) >> 17) + ((int64_t(b) * y) >> 17);
  return int16_t(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

void TransformPoint(uint16_t* atom, int xi) {
  int16_t x = AtomShort(atom, xi), y = AtomShort(atom, xi + 1);
  SetAtomWord(atom, xi, uint16_t(Map(matrix.m[0], x, matrix.m[2], y)));
  SetAtomWord(atom, xi + 1, uint16_t(Map(matrix.m[1], x, matrix.m[3], y)));
}

void TransformGlyph(uint16_t* glyph) {
  for (uint16_t* a : ChildAtoms(glyph, kGlyphHeaderWords)) {
    uint8_t type = AtomTypeByte(a);
    uint16_t n = AtomLength(a);
    if ((type == AT_START_POINT || type == AT_MOVE_TO || type == AT_LINE_TO) && n >= kPointWords) {
      TransformPoint(a, kPointX);
    } else if (type == AT_CURVE_TO && n >= kCurveWords) {
      for (int p : {kCurveEndX, kCurveC1X, kCurveC2X}) TransformPoint(a, p);
    }
  }
}

bool CopyGlyph(const uint16_t* record, uint16_t ch, uint16_t* destination) {
  for (const uint16_t* g : ChildAtoms(record, kRecordHeaderWords)) {
    uint16_t n = AtomLength(g);
    if (AtomTypeByte(g) == AT_GLYPH_SUBPATH && n > kGlyphValue && AtomWord(g, kGlyphValue) == ch) {
      std::memcpy(destination, g, n * 2u);
      return true;
    }
  }
  return false;
}

uint16_t FetchGlyph(FontRequest* request) {
  if (!CacheInUse() || !request->destination) return kGlyphNotCached;
  const FontCatalogEntry& f = request->font;
  uint8_t ch = uint8_t(request->character);
  int32_t height = request->word1;
  if ((f.style & kStyleSmallCaps) && Upper(ch) != ch)
    height = height * kSmallCapsNumerator / kSmallCapsDenominator;
  if (Capitals(f.style)) request->character = ch = Upper(ch);
  Remembered& remembered = TheRemembered();
  bool resume = remembered.Holds(f);
  if (!resume) Forget();
  CacheWalk walk(resume ? remembered.cursor->rq.cursor : uint16_t(0));
  if (resume) walk.Current();
  else walk.First();
  for (; !walk.AtEnd(); walk.Next()) {
    if (!SameFont(walk.rq.atom, f)) continue;
    if (!remembered.cursor || !remembered.cursor->rq.cursor) {
      remembered.cursor.emplace(walk.rq.cursor);
      remembered.id = f.id;
      remembered.weight = f.weight;
      remembered.style = f.style;
    }
    if (CopyGlyph(walk.rq.atom, ch, request->destination)) {
      UpdateMatrix(request->word2, int16_t(height), request->word3);
      TransformGlyph(request->destination);
      return 0;
    }
  }
  if (IsStatusError(walk.status)) return Report(walk.status, kLocFetch);
  return kGlyphNotCached;
}

uint16_t GlyphOutline(FontRequest* request) {
  // The fetch makes the character upper case for capitals; the second fetch
  // must still see the lower-case letter to scale small capitals.
  uint16_t original = request->character;
  uint16_t st = FetchGlyph(request);
  if (st != kGlyphNotCached || !CacheInUse()) return st;
  FontRequest build = *request;
  char text[2] = {char(request->character), 0};
  build.text = text;
  BuildOutlines(build);
  request->character = original;
  return FetchGlyph(request);
}

// ---- Metrics, cleaning, GDI fonts ---------------------------------------------------

uint16_t Metrics(FontRequest* request) {
  if (!request->text || !request->advances || !request->kerning) return 0;
  if (Capitals(request->font.style)) AnsiUpper(request->text);
  if (request->font.style & kStyleSmallCaps)
    request->word1 = int16_t(int32_t(request->word1) * kSmallCapsNumerator / kSmallCapsDenominator);
  // Every field is set here: this is asked for every character measured,
  // and clearing the record first costs as much as the lookup.
  OutlineRequest rq;
  ResolveFont(request->font, &rq.font);
  rq.size = request->word1;
  rq.rotation = request->word2;
  rq.room = 0;
  rq.destination = nullptr;
  rq.advances = request->advances;
  rq.kerning = request->kerning;
  rq.text = request->text;
  rq.done = rq.nextIndex = rq.written = 0;
  rq.familyClass = 0;
  uint16_t st = Backend(rq.font.technology, BE_METRICS, &rq);
  if (st) {
    // Only the entries the text has: a one-character text has one of each.
    size_t n = std::min<size_t>(2, std::strlen(request->text));
    for (size_t i = 0; i < n; ++i) {
      request->advances[i] = int16_t(int32_t(request->word1) * 3 / 4);
      request->kerning[i] = 0;
    }
  }
  return IsStatusError(st) ? st : 0;
}

uint16_t MarkRunFont(const uint16_t* run) {
  uint32_t id = AtomLong(run, kRunFontId);
  uint16_t weight = AtomWord(run, kRunWeight), style = AtomWord(run, kRunStyle);
  CacheWalk walk;
  for (walk.First(); !walk.AtEnd(); walk.Next()) {
    if (!SameFont(walk.rq.atom, id, weight, style)) continue;
    if (AtomFlagByte(walk.rq.atom) & kKeptMark) break;
    SetAtomFlagByte(walk.rq.atom, uint8_t(AtomFlagByte(walk.rq.atom) | kKeptMark));
  }
  return IsStatusError(walk.status) ? walk.status : 0;
}

uint16_t MarkFontsInUse() {
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  rq.firstList = LIST_FIRST_LAYER;
  rq.lastList = LIST_LAST_LAYER;
  rq.filter = LF_ALL;
  if (!rq.cursor) return LS_BAD_CURSOR;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  for (; st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
    const uint16_t* object = rq.atom;
    if (AtomTypeByte(object) != AT_INSTTEXT) continue;
    for (const uint16_t* line : ChildAtoms(object, kInstHeaderWords)) {
      if (AtomTypeByte(line) != AT_TEXT_LINE) continue;
      for (const uint16_t* run : ChildAtoms(line, kTextLineHeaderWords))
        if (AtomTypeByte(run) == AT_TEXT_RUN && AtomLength(run) >= kTextRunWords && (st = MarkRunFont(run))) break;
      if (st != LS_OK) break;
    }
    if (st) break;
  }
  return st == LS_END ? 0 : st;
}

uint16_t CleanCache() {
  if (!CacheInUse()) return 0;
  Forget();
  if (uint16_t st = MarkFontsInUse()) return Report(st, kLocCleanMark);
  CacheWalk walk;
  for (walk.First(); !walk.AtEnd(); walk.Next()) {
    uint16_t* r = walk.rq.atom;
    if (AtomTypeByte(r) != AT_GLYPH_ENTRY) continue;
    if (AtomFlagByte(r) & kKeptMark) SetAtomFlagByte(r, uint8_t(AtomFlagByte(r) & ~kKeptMark));
    else SetAtomTypeByte(r, AT_DELETED);
  }
  return IsStatusError(walk.status) ? Report(walk.status, kLocClean) : 0;
}

uint16_t DiscardCache() {
  Forget();
  if (!CacheInUse()) return 0;
  ListRequest rq{};
  rq.list = LIST_GLYPH_CACHE;
  return Report(ListMgr(LM_DELETE_LIST, &rq), kLocDiscard);
}

uint16_t ResetCache() {
  if (uint16_t st = DiscardCache()) return st;
  ListRequest rq{};
  rq.list = LIST_GLYPH_CACHE;
  if (uint16_t st = ListMgr(LM_CREATE, &rq)) return Report(st, kLocRecreate);
  if (ListDescriptor* d = ListDescriptorOf(LIST_GLYPH_CACHE)) d->hidden = 1;
  return 0;
}

uint16_t DescribeSpeedo(FontRequest* request) {
  OutlineRequest rq{};
  rq.font = request->font;
  uint16_t st = SpeedoBackend(BE_DESCRIBE, &rq);
  request->font = rq.font;
  request->word3 = int16_t((uint16_t(request->word3) & 0xFF00) | rq.familyClass);
  return st;
}

uint16_t AllBackends(uint16_t op) {
  OutlineRequest rq{};
  SpeedoBackend(op, &rq);
  TrueTypeBackend(op, &rq);
  return Type1Backend(op, &rq);
}

uint16_t MakeGdiFont(FontRequest* request) {
  request->gdiFont = HFONT();
  FontCatalogEntry found;
  // A font gone from the catalogue has no GDI face: its text is drawn from
  // the outlines the drawing carries, not in a stand-in face.
  if (FindFontById(request->font.id, &found) != 0) return 0;
  if (found.technology == kSpeedoLetter || (request->font.style & kStyleSmallCaps)) return 0;
  request->gdiFont = CreateFont(-request->word2, -request->word3, request->word1, 0, request->font.weight,
                                BYTE(request->font.style & kStyleItalic), 0, 0, found.charSet, 0, 0, 2, 0,
                                found.faceName);
  return 0;
}

}  // namespace

uint16_t FontEngine(uint16_t code, FontRequest* request) {
  uint16_t st = 0;
  switch (code) {
    case FE_BUILD_OUTLINES: st = request->text ? BuildOutlines(*request) : 0; break;
    case FE_GLYPH_OUTLINE: st = GlyphOutline(request); break;
    case FE_METRICS: st = Metrics(request); break;
    case FE_RESET_CACHE: st = ResetCache(); break;
    case FE_DESCRIBE_SPEEDO: st = DescribeSpeedo(request); break;
    case FE_CLEAN_CACHE: st = CleanCache(); break;
    case FE_RELEASE_BACKENDS: st = AllBackends(BE_RELEASE); break;
    case FE_DISCARD_CACHE: st = DiscardCache(); break;
    case FE_RELEASE_CACHE: Forget(); break;
    case FE_PROBE: st = AllBackends(BE_PROBE); break;
    case FE_BUILD_CATALOG: st = BuildFontCatalog(); break;
    case FE_FREE_CATALOG: st = FreeFontCatalog(); break;
    case FE_MAKE_GDI_FONT: st = MakeGdiFont(request); break;
    default: break;
  }
  if (st == kGlyphNotCached) return st;
  return IsStatusError(st) ? st : 0;
}
