// The font catalogue's tables, the GDI enumeration that fills the Type 1 and
// TrueType tables, and every lookup over them. The Speedo table is filled
// from its directories in speedoindex.cpp.
#include "text/catalog.h"

#include <strings.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/dlghelp.h"
#include "base/filename.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "text/atm.h"
#include "text/fonts.h"
#include "text/speedoindex.h"

namespace {

// Keeps one table of font records per technology and answers lookups by id, name, file, family and
// style. BuildFontCatalog empties the tables, lets GDI call ENUMFAM and through it ENUMFACES to
// fill the TrueType and Type 1 tables, and then has the Speedo table read and sorted. A typical
// lookup first finds a face by its id and then picks the record of that face nearest in weight and
// slant. The memos hold pointers into the tables, so code that adds, moves or frees records must
// call TablesChanged before the next lookup.
constexpr uint32_t kDefaultFontId = 0xB3A12BCA;
constexpr uint32_t kTableBytes = 65519;
constexpr uint16_t kGrowRecords = 32;
constexpr uint16_t kRegularWeight = 400;
constexpr uint16_t kDefaultEmSize = 1024;
constexpr uint8_t kFamilyMask = 0xF0;
constexpr int kItalicStyleKey = 10000;
constexpr int kStyleDistanceLimit = 32700;
constexpr BYTE kAtmOutPrecision = 3;
constexpr int kTtOnlyChars = 28;
constexpr int kAtmValueBytes = 256;
constexpr int kWinIniValueBytes = 128;
constexpr int kLocAtmBlock = 1125;
constexpr int kLocAtmLock = 1126;
constexpr size_t kType1ScanBytes = 32768;  // one _lread
constexpr size_t kType1HeaderSkip = 6;

// The last id looked up in a table and the first live record with it (null
// when none has it), good while the tables are unchanged: the text code asks
// after the same font for every character it measures.
struct IdMemo {
  // Zero marks a memo never filled: tablesVersion starts at 1, so the first lookup scans the
  // table.
  uint32_t version = 0;
  uint32_t id = 0;
  const CatalogRecord* record = nullptr;
};

// The last nearest style asked for and the record it found.
struct StyleMemo {
  uint32_t version = 0;
  uint32_t id = 0;
  int want = 0;
  const CatalogRecord* best = nullptr;
};

// A table accepts no records while its maximum is 0, which lasts until InitTable or AddCatalogFont
// sets it. Both memos point into the records vector and go stale when it reallocates.
struct FontTable {
  std::vector<CatalogRecord> records;
  uint16_t maximum = 0;
  IdMemo idMemo;
  StyleMemo styleMemo;
};

FontTable speedo, type1, trueType;

// Counts the changes to the tables' records; a memo made at another count
// is stale. Everything that adds, moves, renames or disables a record
// counts one.
uint32_t tablesVersion = 1;
void TablesChanged() { ++tablesVersion; }

FontTable* TableOf(char letter) {
  switch (letter) {
    case kType1Letter: return &type1;
    case kSpeedoLetter: return &speedo;
    case kTrueTypeLetter: return &trueType;
    default: return nullptr;
  }
}

// Copies at most size - 1 characters and always terminates.
void CopyText(char* dst, size_t size, const char* src) {
  // A null source is copied as an empty string.
  std::snprintf(dst, size, "%s", src ? src : "");
}

bool IsItalic(const FontCatalogEntry& e) { return (e.style & kStyleItalic) != 0; }
bool Live(const CatalogRecord& r) { return r.head.technology != kDisabledLetter; }

// Marks only the id; the other fields of the caller's entry keep whatever they held.
void SetNoFont(FontCatalogEntry* out) { out->id = kNoFontId; }

// A table holds no more records than its 16-bit block could.
void InitTable(FontTable& t, uint16_t recordBytes) {
  TablesChanged();
  t.records.clear();
  t.records.shrink_to_fit();
  // The division rounds down, so a last record that would fit only in part is not counted.
  t.maximum = uint16_t(kTableBytes / recordBytes);
}

// Adds a record when the table has room; the block grows 32 records at a time.
CatalogRecord* AddRecord(FontTable& t) {
  // A full table answers null, and the enumeration code then drops the face but carries on. The
  // pointer returned otherwise holds only until the next record is added, since growth may move
  // the vector.
  if (t.records.size() >= t.maximum) return nullptr;
  TablesChanged();
  if (t.records.size() == t.records.capacity()) t.records.reserve(t.records.size() + kGrowRecords);
  t.records.emplace_back();
  CatalogRecord& r = t.records.back();
  // Zeroing has to come before the default head is set, because SetDefaultCatalogFont reads the
  // character set already in the entry and keeps it.
  std::memset(&r, 0, sizeof r);
  SetDefaultCatalogFont(&r.head);
  return &r;
}

bool SameStyle(const CatalogRecord& r, const char* face, uint16_t weight, bool italic) {
  return Live(r) && std::strncmp(r.head.faceName, face, sizeof r.head.faceName) == 0 && r.head.weight == weight &&
         IsItalic(r.head) == italic;
}

bool HasStyle(const FontTable& t, const char* face, uint16_t weight, bool italic) {
  for (const CatalogRecord& r : t.records)
    if (SameStyle(r, face, weight, italic)) return true;
  return false;
}

// The head of a new record from the enumerated logical font and metrics.
void FillFromEnum(CatalogRecord& r, char letter, const LOGFONT& lf, const NEWTEXTMETRIC& tm) {
  TablesChanged();
  r.head.technology = letter;
  CopyText(r.head.faceName, sizeof r.head.faceName, lf.lfFaceName);
  // The id is made from the stored name, not from GDI's, so a name cut to fit the field still
  // gives the id that a later FontIdOf on the stored name computes.
  r.head.id = FontIdOf(letter, r.head.faceName);
  r.head.fileName[0] = 0;
  // Keeps the family half of the byte and drops the pitch bits: 0x22 (a variable-pitch swiss face)
  // becomes 0x20.
  r.familyClass = uint8_t(lf.lfPitchAndFamily & kFamilyMask);
  r.head.weight = uint16_t(tm.tmWeight);
  r.head.style = tm.tmItalic ? kStyleItalic : 0;
  r.head.charSet = tm.tmCharSet;
}

int AddTrueTypeFace(const FontEnumContext& ctx, const ENUMLOGFONT& elf, const NEWTEXTMETRIC& tm) {
  const LOGFONT& lf = elf.elfLogFont;
  // Faces are checked for duplicates of name, weight and slant only when Type 1 is being listed;
  // otherwise each TrueType face GDI reports gets a record. Every path answers 1, so even a full
  // table does not end the enumeration.
  if (ctx.listType1 && HasStyle(trueType, lf.lfFaceName, uint16_t(tm.tmWeight), tm.tmItalic != 0)) return 1;
  CatalogRecord* r = AddRecord(trueType);
  if (!r) return 1;
  FillFromEnum(*r, kTrueTypeLetter, lf, tm);
  CopyText(r->head.styleName, sizeof r->head.styleName, elf.elfStyle);
  r->emSize = uint16_t(tm.ntmSizeEM);
  return 1;
}

const char* Type1StyleName(uint16_t weight, bool italic) {
  // Any weight above 400 counts as bold, so 500 is already named "Bold". AtmKey and the fallback
  // PostScript name draw the line at the same place.
  bool bold = weight > kRegularWeight;
  return bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
}

// Type 1 faces are listed only when the Type 1 manager owns the font GDI
// gives for them.
int AddType1Face(const FontEnumContext& ctx, const ENUMLOGFONT& elf, const NEWTEXTMETRIC& tm) {
  LOGFONT lf = elf.elfLogFont;
  lf.lfOutPrecision = kAtmOutPrecision;
  HFONT font = CreateFontIndirect(&lf);
  // Answering 0 stops GDI's enumeration, and ENUMFAM passes the 0 on. ListGdiFonts then returns
  // before the shadowing and file steps, though the faces added so far stay in their tables.
  if (!font) return 0;
  HGDIOBJ old = SelectObject(ctx.dc, font);
  bool own = AtmFontSelected(ctx.dc);
  // The font must leave the device context before it is deleted, as GDI does not allow deleting a
  // selected object.
  SelectObject(ctx.dc, old);
  DeleteObject(font);
  if (!own || HasStyle(type1, lf.lfFaceName, uint16_t(tm.tmWeight), tm.tmItalic != 0)) return 1;
  CatalogRecord* r = AddRecord(type1);
  if (!r) return 1;
  FillFromEnum(*r, kType1Letter, lf, tm);
  CopyText(r->head.styleName, sizeof r->head.styleName, Type1StyleName(r->head.weight, IsItalic(r->head)));
  return 1;
}

// Type 1 faces that TrueType also has stay in the table but are never found.
void DisableShadowedType1Faces() {
  TablesChanged();
  for (CatalogRecord& a : type1.records) {
    for (const CatalogRecord& t : trueType.records) {
      if (std::strncmp(a.head.faceName, t.head.faceName, sizeof a.head.faceName) != 0) continue;
      a.head.id = kNoFontId;
      a.head.technology = kDisabledLetter;
      a.head.faceName[0] = 0;
      a.head.styleName[0] = 0;
      break;
    }
  }
}

// Reads the start of a Type 1 font file and scans it for its names.
void ReadType1File(const char* path, CatalogRecord& r) {
  HFILE f = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) return;
  std::vector<uint8_t> bytes(kType1ScanBytes);
  // One read of at most 32768 bytes; a shorter file simply gives a smaller count to scan. When
  // opening or reading fails, the PostScript name stays empty and ResolveType1File makes one up.
  UINT got = _lread(f, bytes.data(), UINT(bytes.size()));
  _lclose(f);
  if (got == UINT(HFILE_ERROR)) return;
  ScanType1Names(bytes.data(), got, r.postScriptName, &r.paintType);
}

// The ATM.INI key of a style: the face, and ",BOLD", ",ITALIC" or ",BOLDITALIC".
void AtmKey(const CatalogRecord& r, char* key, size_t size) {
  bool bold = r.head.weight > kRegularWeight, italic = IsItalic(r.head);
  std::snprintf(key, size, "%s%s%s%s", r.head.faceName, bold || italic ? "," : "", bold ? "BOLD" : "",
                italic ? "ITALIC" : "");
}

void ResolveType1File(CatalogRecord& r, char* value) {
  char key[64];
  AtmKey(r, key, sizeof key);
  // The buffer is shared by all records, so it is emptied before each query.
  value[0] = 0;
  GetPrivateProfileString("Fonts", key, "", value, kAtmValueBytes, "ATM.INI");
  if (!value[0]) return;
  const char* comma = std::strrchr(value, ',');
  // The text after the last comma is taken as the font file's path: "A.PFM,B.PFB" gives "B.PFB". A
  // value without a comma is used whole.
  const char* path = comma ? comma + 1 : value;
  ReadType1File(path, r);
  if (!r.postScriptName[0]) {
    bool bold = r.head.weight > kRegularWeight, italic = IsItalic(r.head);
    // Builds a name from the face and style when the file gave none: "Garamond" at weight 700 with
    // italic becomes "Garamond-BoldItalic", and at 400 upright it stays "Garamond".
    std::snprintf(r.postScriptName, sizeof r.postScriptName, "%s%s%s%s", r.head.faceName,
                  bold || italic ? "-" : "", bold ? "Bold" : "", italic ? "Italic" : "");
  }
  const char* base = path + PathDirectory(path).size();
  // Host file names may be longer than 8.3; the field keeps what fits.
  CopyText(r.head.fileName, sizeof r.head.fileName, base);
  for (char* p = r.head.fileName; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}

// One movable block serves as the value buffer for all live records. If it cannot be allocated or
// locked, the user sees a message and the records stay in the table without file or PostScript
// names.
void ResolveType1Files() {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kAtmValueBytes);
  if (!block) {
    ErrorBox(IDS_CAP_FONT, IDS_OUT_OF_MEMORY, nullptr, kLocAtmBlock, MB_ICONEXCLAMATION);
    return;
  }
  char* value = static_cast<char*>(GlobalLock(block));
  if (!value) {
    GlobalFree(block);
    ErrorBox(IDS_CAP_FONT, IDS_OUT_OF_MEMORY, nullptr, kLocAtmLock, MB_ICONEXCLAMATION);
    return;
  }
  for (CatalogRecord& r : type1.records)
    if (Live(r)) ResolveType1File(r, value);
  GlobalUnlock(block);
  GlobalFree(block);
}

bool Type1Listed() {
  char ttOnly[kTtOnlyChars + 1] = "";
  GetProfileString("TrueType", "TTOnly", "", ttOnly, sizeof ttOnly);
  // The order matters: AtmIsUp binds the manager, and only then does AtmGetVersion have a version
  // to give. The low byte is the major version, so 0x0002 passes and 0x0A01 does not.
  return ttOnly[0] != '1' && AtmIsUp() && (AtmGetVersion() & 0xFF) > 1;
}

void ListGdiFonts() {
  HDC dc = GetDC(FrameWindow);
  if (!dc) return;
  FontEnumContext ctx{dc, uint16_t(Type1Listed() ? 1 : 0)};
  // With no face name given, GDI calls ENUMFAM once per face, and the context carries the device
  // context and the Type 1 choice down to ENUMFACES.
  int listed = EnumFonts(dc, nullptr, ENUMFAM, &ctx);
  ReleaseDC(FrameWindow, dc);
  if (!listed) return;
  DisableShadowedType1Faces();
  ResolveType1Files();
}

// The exchange passes over the Speedo table that bring the styles of a face
// together.
void SortSpeedoTable() {
  TablesChanged();
  std::vector<CatalogRecord>& r = speedo.records;
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 0; i + 1 < r.size(); ++i)
      for (size_t j = i + 1; j < r.size(); ++j)
        if (r[j].head.id < r[i].head.id) {
          std::swap(r[i], r[j]);
          exchanged = true;
        }
  }
}

const CatalogRecord* ScanFor(const FontTable& t, uint32_t id) {
  for (const CatalogRecord& r : t.records)
    if (Live(r) && r.head.id == id) return &r;
  return nullptr;
}

const CatalogRecord* FindIn(FontTable& t, uint32_t id) {
  IdMemo& m = t.idMemo;
  // A miss is remembered as well as a hit, so asking repeatedly for an id the table lacks costs
  // one scan.
  if (m.version != tablesVersion || m.id != id) m = IdMemo{tablesVersion, id, ScanFor(t, id)};
  return m.record;
}

// Searches in the order Type 1, TrueType, Speedo. FontIdOf mixes in the technology letter, so the
// same face name hashes differently for each table.
const CatalogRecord* FindAnyTable(uint32_t id) {
  for (FontTable* t : {&type1, &trueType, &speedo})
    if (const CatalogRecord* r = FindIn(*t, id)) return r;
  return nullptr;
}

// File names compare without regard to case, and a null name finds nothing.
const CatalogRecord* FindByFile(const FontTable& t, const char* fileName) {
  if (!fileName) return nullptr;
  for (const CatalogRecord& r : t.records)
    if (Live(r) && strncasecmp(r.head.fileName, fileName, sizeof r.head.fileName) == 0) return &r;
  return nullptr;
}

const CatalogRecord* FindByFamily(const FontTable& t, uint8_t familyClass) {
  for (const CatalogRecord& r : t.records)
    if (Live(r) && r.familyClass == familyClass) return &r;
  return nullptr;
}

void CopyOut(const CatalogRecord* r, FontCatalogEntry* out) {
  if (r) *out = r->head;
  else SetNoFont(out);
}

// "ARIAL.FOT" or "C:\WINDOWS\SYSTEM\ARIAL.FOT" becomes "ARIAL   .TTF":
// eight characters, blank-padded, and the TrueType extension.
void TrueTypeFileName(const char* value, char* out) {
  const char* base = value;
  for (const char* p = value; *p; ++p)
    if (*p == ':' || *p == '\\') base = p + 1;
  size_t length = std::strlen(base);
  const char* dot = std::strchr(base, '.');
  // The stem is cut at the dot only in names of 1 to 11 characters. In a 12-character name such as
  // "ARIALBDI.FOT" the eight characters copied below already are the stem.
  size_t stem = dot && length >= 1 && length <= 11 ? size_t(dot - base) : length;
  for (size_t i = 0; i < 8; ++i) out[i] = i < stem && base[i] ? base[i] : ' ';
  std::memcpy(out + 8, ".TTF", 5);
}

void FillTrueTypeFileNames() {
  // Works once per build: enumerated records start with an empty file name, and each gets a
  // non-empty one here, so the first record tells whether the table has been done.
  if (trueType.records.empty() || trueType.records[0].head.fileName[0]) return;
  for (CatalogRecord& r : trueType.records) {
    char key[96], value[kWinIniValueBytes];
    // Asks first for the face with its style, such as "Arial Bold (TrueType)", then for the face
    // alone, and finally settles for a stock name so that the field is never left empty.
    std::snprintf(key, sizeof key, "%s%s%s (TrueType)", r.head.faceName, r.head.styleName[0] ? " " : "",
                  r.head.styleName);
    GetProfileString("Fonts", key, "", value, sizeof value);
    if (!value[0]) {
      std::snprintf(key, sizeof key, "%s (TrueType)", r.head.faceName);
      GetProfileString("Fonts", key, "", value, sizeof value);
    }
    if (!value[0]) CopyText(value, sizeof value, "TRUETYPE.TTF");
    TrueTypeFileName(value, r.head.fileName);
  }
}

}  // namespace

// A CRC-32 over the technology letter and the face name, using the usual reflected polynomial but
// starting the register at 0 instead of all ones, so a standard CRC-32 routine gives other values.
// Letter case counts, and a null name is hashed like an empty one, as the letter alone.
uint32_t FontIdOf(char technology, const char* faceName) {
  static uint32_t table[256];
  // Entry 0 of the finished table is 0 as well, so entry 1 is what shows whether the table has
  // been built.
  if (!table[1]) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  uint32_t reg = 0;
  auto feed = [&](uint8_t byte) { reg = table[(reg ^ byte) & 0xFF] ^ (reg >> 8); };
  feed(uint8_t(technology));
  for (const char* p = faceName; p && *p; ++p) feed(uint8_t(*p));
  return ~reg;
}

void SetDefaultCatalogFont(FontCatalogEntry* entry) {
  // The character set is saved first because it is the one field that survives the overwrite.
  uint8_t charSet = entry->charSet;
  *entry = FontCatalogEntry{kDefaultFontId, "Arial", kTrueTypeLetter, "ARIAL   .TTF", kRegularWeight, 0, "Regular",
                            charSet};
}

uint16_t BuildFontCatalog() {
  InitTable(speedo, kSpeedoRecordBytes);
  InitTable(type1, kType1RecordBytes);
  InitTable(trueType, kTrueTypeRecordBytes);
  ListGdiFonts();
  TablesChanged();
  if (ReadSpeedoDirectories(&speedo.records, speedo.maximum)) SortSpeedoTable();
  // The directory reader and the sort work on the vector directly, not through AddRecord, so the
  // change is counted here before any lookup can use an old pointer.
  TablesChanged();
  return 0;
}

void AddCatalogFont(const FontCatalogEntry& entry) {
  FontTable* t = TableOf(entry.technology);
  if (!t) return;
  // Lets fonts be added to a table that was never initialised. The limit then comes from the
  // TrueType record size, whichever table it is.
  if (!t->maximum) t->maximum = uint16_t(kTableBytes / kTrueTypeRecordBytes);
  // An entry that finds the table full is dropped without a report.
  if (CatalogRecord* r = AddRecord(*t)) r->head = entry;
  TablesChanged();
}

void ClearCatalogFonts() { FreeFontCatalog(); }

uint16_t FreeFontCatalog() {
  TablesChanged();
  for (FontTable* t : {&trueType, &type1, &speedo}) {
    t->records.clear();
    t->records.shrink_to_fit();
  }
  return 0;
}

// The pointer leads straight into the table, so it holds only until records are added or freed.
// The count includes disabled Type 1 records, which the caller can tell by their technology
// letter.
const CatalogRecord* CatalogRecords(char technology, uint16_t* count) {
  const FontTable* t = TableOf(technology);
  *count = t ? uint16_t(t->records.size()) : 0;
  return t && !t->records.empty() ? t->records.data() : nullptr;
}

int ENUMFAM(const LOGFONT* logFont, const TEXTMETRIC*, int, void* context) {
  auto* ctx = static_cast<FontEnumContext*>(context);
  return EnumFontFamilies(ctx->dc, logFont->lfFaceName, ENUMFACES, context) ? 1 : 0;
}

int ENUMFACES(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, void* context) {
  const auto& ctx = *static_cast<FontEnumContext*>(context);
  // GDI hands EnumFontFamilies' callback the longer records.
  const auto& elf = *reinterpret_cast<const ENUMLOGFONT*>(logFont);
  // The fields beyond the plain text metrics are read only by AddTrueTypeFace; the Type 1 path
  // uses the common ones.
  const auto& tm = *reinterpret_cast<const NEWTEXTMETRIC*>(metrics);
  // TrueType is tested first, so a face flagged as both TrueType and device is listed as TrueType.
  // Fonts of neither kind are passed over with 1, which keeps the enumeration going.
  if (fontType & TRUETYPE_FONTTYPE) return AddTrueTypeFace(ctx, elf, tm);
  if (ctx.listType1 && (fontType & DEVICE_FONTTYPE)) return AddType1Face(ctx, elf, tm);
  return 1;
}

// Fills the entry in either case: 0 means the face was found, 1 that the default stands in for it.
// FindFontByIdOrNone reports the miss through kNoFontId instead. Both give the face's first
// record, whatever its style.
uint16_t FindFontById(uint32_t id, FontCatalogEntry* out) {
  if (const CatalogRecord* r = FindAnyTable(id)) {
    *out = r->head;
    return 0;
  }
  SetDefaultCatalogFont(out);
  return 1;
}

uint16_t FindFontByIdOrNone(uint32_t id, FontCatalogEntry* out) {
  const CatalogRecord* r = FindAnyTable(id);
  CopyOut(r, out);
  return r ? 0 : 1;
}

uint16_t FindFontByName(const char* faceName, FontCatalogEntry* out) {
  for (const FontTable* t : {&type1, &trueType, &speedo})
    for (const CatalogRecord& r : t->records)
      if (Live(r) && std::strncmp(r.head.faceName, faceName, sizeof r.head.faceName) == 0) {
        *out = r.head;
        return 0;
      }
  SetNoFont(out);
  return 1;
}

namespace {

// The first record of the entry's face whose weight and italic come nearest
// the wanted key; null when the table has no record of the face.
const CatalogRecord* NearestStyle(FontTable& t, uint32_t id, int want) {
  const CatalogRecord* first = FindIn(t, id);
  if (!first) return nullptr;
  const CatalogRecord* best = nullptr;
  int bestDistance = kStyleDistanceLimit;
  // No record before the face's first has its id.
  for (const CatalogRecord* r = first; r != t.records.data() + t.records.size(); ++r) {
    if (!Live(*r) || r->head.id != id) continue;
    // Italic adds 10000 to the weight, so for ordinary weights the slant outweighs any difference
    // in weight. When 700 upright is wanted, 400 upright is 300 away and 700 italic is 10000 away,
    // so the former wins.
    int distance = std::abs(r->head.weight + (IsItalic(r->head) ? kItalicStyleKey : 0) - want);
    // The strict comparison keeps the earlier record on a tie: for a wanted 500, whichever of 400
    // and 600 comes first is taken.
    if (distance < bestDistance) {
      best = r;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

}  // namespace

// Looks only in the table of the entry's own technology. An unknown letter or a face missing from
// that table gives the default font, not a match from another table.
void FindNearestFontStyle(const FontCatalogEntry* entry, uint16_t weight, bool italic, FontCatalogEntry* out) {
  FontTable* t = TableOf(entry->technology);
  if (!t) {
    SetDefaultCatalogFont(out);
    return;
  }
  int want = weight + (italic ? kItalicStyleKey : 0);
  StyleMemo& m = t->styleMemo;
  if (m.version != tablesVersion || m.id != entry->id || m.want != want)
    m = StyleMemo{tablesVersion, entry->id, want, NearestStyle(*t, entry->id, want)};
  if (m.best) *out = m.best->head;
  else SetDefaultCatalogFont(out);
}

void FindFontStyleById(uint32_t id, uint16_t weight, bool italic, FontCatalogEntry* out) {
  // The text code asks this for every character it measures, mostly of one
  // font: the last answer is kept until the tables change.
  static struct {
    uint32_t version = 0, id = 0;
    uint16_t weight = 0;
    bool italic = false;
    FontCatalogEntry found{};
  } memo;
  if (memo.version != tablesVersion || memo.id != id || memo.weight != weight || memo.italic != italic) {
    FontCatalogEntry face;
    FindFontById(id, &face);
    FindNearestFontStyle(&face, weight, italic, &memo.found);
    memo.version = tablesVersion;
    memo.id = id;
    memo.weight = weight;
    memo.italic = italic;
  }
  *out = memo.found;
}

// Tries the style's face name in each technology by hashing it anew with each letter, so a font
// recorded under one technology can be met by another. If no table has the face, the first Type 1
// or TrueType record of the same family class stands in, and after that the default. The wanted
// weight and slant are applied last, to whichever face was chosen.
void FindFontForText(const FontCatalogEntry* style, uint8_t familyClass, FontCatalogEntry* out) {
  FontCatalogEntry found;
  bool hit = false;
  for (char letter : {kType1Letter, kTrueTypeLetter, kSpeedoLetter})
    if (!hit) hit = FindFontByIdOrNone(FontIdOf(letter, style->faceName), &found) == 0;
  if (!hit) {
    const CatalogRecord* r = FindByFamily(type1, familyClass);
    if (!r) r = FindByFamily(trueType, familyClass);
    if (r) found = r->head;
    else SetDefaultCatalogFont(&found);
  }
  FindNearestFontStyle(&found, style->weight, IsItalic(*style), out);
}

void FindSpeedoFontByFile(const char* fileName, FontCatalogEntry* out) { CopyOut(FindByFile(speedo, fileName), out); }
void FindAtmFontByFile(const char* fileName, FontCatalogEntry* out) { CopyOut(FindByFile(type1, fileName), out); }

void FindTrueTypeFontByFile(const char* fileName, FontCatalogEntry* out) {
  // File names are filled in on the first search by file, so this has to come before the
  // comparison.
  FillTrueTypeFileNames();
  CopyOut(FindByFile(trueType, fileName), out);
}

void FindAtmFontByPostScriptName(const char* name, FontCatalogEntry* out) {
  for (const CatalogRecord& r : type1.records)
    if (Live(r) && std::strncmp(r.postScriptName, name, sizeof r.postScriptName) == 0) return CopyOut(&r, out);
  SetNoFont(out);
}

// Splits the full name at the end of each record's face: "Arial Bold Italic" matches face "Arial"
// with style "Bold Italic". For "Arial Narrow Bold" the record "Arial" with "Bold" fails, because
// the remainder is "Narrow Bold", and the search goes on. A name with no style after the face
// finds nothing.
void FindTrueTypeFontByStyleName(const char* fullName, FontCatalogEntry* out) {
  for (const CatalogRecord& r : trueType.records) {
    size_t face = strnlen(r.head.faceName, sizeof r.head.faceName);
    if (Live(r) && std::strncmp(fullName, r.head.faceName, face) == 0 && fullName[face] == ' ' &&
        std::strncmp(fullName + face + 1, r.head.styleName, sizeof r.head.styleName) == 0)
      return CopyOut(&r, out);
  }
  SetNoFont(out);
}

void FindAtmFontByFamily(uint8_t familyClass, FontCatalogEntry* out) { CopyOut(FindByFamily(type1, familyClass), out); }
void FindTrueTypeFontByFamily(uint8_t familyClass, FontCatalogEntry* out) {
  CopyOut(FindByFamily(trueType, familyClass), out);
}

char GetCatalogFontFamily(char technology, const FontCatalogEntry* entry) {
  const FontTable* t = TableOf(technology);
  if (!t) return ' ';
  for (const CatalogRecord& r : t->records)
    if (Live(r) && r.head.id == entry->id && r.head.weight == entry->weight && r.head.style == entry->style)
      return char(r.familyClass);
  return ' ';
}

// Looks only at the unbroken run of records that starts with the face's first one. An exact weight
// and style wins; failing that, the last record in the run at least as heavy as wanted, and
// failing that, the first. With no such face the output is an empty string.
void GetAtmPostScriptName(const FontCatalogEntry* entry, char* out, size_t size) {
  if (size) out[0] = 0;
  const std::vector<CatalogRecord>& r = type1.records;
  size_t first = 0;
  while (first < r.size() && !(Live(r[first]) && r[first].head.id == entry->id)) ++first;
  if (first == r.size() || !size) return;
  const CatalogRecord* chosen = nullptr;
  for (size_t i = first; i < r.size() && r[i].head.id == entry->id; ++i) {
    if (r[i].head.weight == entry->weight && r[i].head.style == entry->style) {
      chosen = &r[i];
      break;
    }
    if (r[i].head.weight >= entry->weight) chosen = &r[i];
  }
  CopyText(out, size, (chosen ? chosen : &r[first])->postScriptName);
}

uint16_t GetTrueTypeEmSize(const FontCatalogEntry* entry) {
  const CatalogRecord* r = FindIn(trueType, entry->id);
  // The face's first record decides for all its styles; a missing face or a stored 0 gives 1024.
  return r && r->emSize ? r->emSize : kDefaultEmSize;
}

void SelectCurrentFont(uint32_t id, uint32_t style) {
  FontCatalogEntry found;
  FindFontById(id, &found);
  // The style word carries the weight in its low 16 bits and italic in bit 16: 0x000102BC asks for
  // weight 700 in italic.
  FindNearestFontStyle(&found, uint16_t(style & 0xFFFF), (style >> 16) & 1, &CurrentFont);
  char family = GetCatalogFontFamily(CurrentFont.technology, &CurrentFont);
  CurrentFontFamily = uint8_t(family == ' ' ? 0 : family);
}

uint16_t SelectFirstAvailableFont() {
  for (const FontTable* t : {&type1, &trueType, &speedo}) {
    if (t->records.empty()) continue;
    // A bare weight leaves bit 16 clear, so this asks for the upright regular style.
    SelectCurrentFont(t->records[0].head.id, kRegularWeight);
    return 1;
  }
  SetDefaultCatalogFont(&CurrentFont);
  return 0;
}

uint16_t EnumCatalogFaces(CatalogFaceProc callback, void* user) {
  for (const FontTable* t : {&trueType, &type1, &speedo}) {
    uint32_t last = kNoFontId;
    for (const CatalogRecord& r : t->records) {
      // Only neighbouring records are compared, so a face is reported once for each run of its
      // records. Sorting the Speedo table is what joins its styles into a single run.
      if (r.head.id == last) continue;
      last = r.head.id;
      FontCatalogEntry copy = r.head;
      // The callback gets a copy and cannot alter the record, but it must not add or free
      // catalogue fonts, which would invalidate this loop. A 0 answer ends the current table and
      // the walk goes on with the next.
      if (!callback(&copy, user)) break;
    }
  }
  return 0;
}

void EnumFaceStyles(const FontCatalogEntry* entry, CatalogFaceProc callback, void* user) {
  const FontTable* t = TableOf(entry->technology);
  if (!t) return;
  for (const CatalogRecord& r : t->records) {
    if (r.head.id != entry->id) continue;
    FontCatalogEntry copy = r.head;
    if (!callback(&copy, user)) return;
  }
}

// Looks for the values of /FontName and /PaintType in the readable start of the file. It writes at
// most 60 bytes of name including the terminator, and leaves the paint type untouched when that
// key is absent.
void ScanType1Names(const uint8_t* data, size_t size, char* postScriptName, uint16_t* paintType) {
  constexpr size_t kKeyChars = 9, kNameChars = 59;
  postScriptName[0] = 0;
  size_t at = kType1HeaderSkip;
  auto delimiter = [](uint8_t c) { return c == '\t' || c == ' ' || c == '\r' || c == '\n'; };
  int recognised = 0;
  // A byte below 9, the tab character, ends the search when met between keys, as does having
  // recognised two keys.
  while (at < size && data[at] >= 9 && recognised < 2) {
    if (data[at++] != '/' || at >= size || (data[at] != 'F' && data[at] != 'P')) continue;
    char key[kKeyChars + 2] = {};
    size_t n = 0;
    while (at < size && !delimiter(data[at])) {
      // Characters past the tenth are counted but not stored. A long key therefore cannot overrun
      // the buffer, and its length still rules it out below: "FontMatrix" has 10 characters and is
      // skipped.
      if (n <= kKeyChars) key[n] = char(data[at]);
      ++n;
      ++at;
    }
    if (n > kKeyChars) continue;
    if (std::strcmp(key, "FontName") == 0) {
      ++recognised;
      while (at < size && data[at] != '/') ++at;
      // Steps over the slash, so "/FontName /Garamond-Bold def" yields "Garamond-Bold".
      ++at;
      size_t k = 0;
      while (at < size && !delimiter(data[at]) && k < kNameChars) postScriptName[k++] = char(data[at++]);
      postScriptName[k] = 0;
    } else if (std::strcmp(key, "PaintType") == 0) {
      ++recognised;
      while (at < size && !(data[at] >= '0' && data[at] <= '9')) ++at;
      // Only the first digit is examined: 2 is stored as 2, any other digit as 0.
      if (at < size) *paintType = data[at] == '2' ? 2 : 0;
    }
  }
}
