/*
 * Keeps sets of named colours in document lists, each set a run of type-23 atoms, and serves
 * numbered commands on a request record that carries both input and result. Commands that alter a
 * set copy its atoms into vectors with ReadSetAtoms, change the copies, and hand them to
 * WriteSetAtoms, which deletes the list and builds it anew. An entry is known by its position
 * counted across the atoms, so reordering or removing entries changes the indices of others.
 * Binary files pass through ListMgr, while text files are parsed and printed here, one entry to a
 * line, converting between the set's colour model and the stored inks. The outcome goes into the
 * request's status, and the return value is 1 or 0.
 */
#include "color/namedcolors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "model/riff.h"

namespace {

using AtomWords = std::vector<uint16_t>;

// Set atom layout in words: header, entry wrapper, entries.
constexpr int kSetWrapper = kColorSetHeaderWords;
// Also the length of a set atom without entries, which is why ReadSetAtoms and SetAtomEntries use
// it as the smallest usable length.
constexpr int kSetEntries = kSetWrapper + kEntryHeaderWords;
constexpr int16_t kSetWrapperValue = 4;
// An atom may hold entries while its length stays below this.
constexpr uint32_t kSetAtomLimitWords = kMaxAtomWords + 1;
// Entry indices are 16-bit: a set never grows beyond this.
constexpr int32_t kMaxSetEntries = 32767;
// The key is fetched as 16-bit words, so its byte offset is halved here; that presumes an even
// offset.
constexpr int kEntryKeyWord = kEntryKeyByte / 2;

// Where a store error was met, shown with its report.
constexpr int kLocGet = 6602, kLocSet = 6603, kLocAdd = 6604, kLocFind = 6605, kLocHeader = 6607,
              kLocTitle = 6608, kLocBinaryLoad = 6610, kLocTextLoad = 6611, kLocBinarySave = 6612,
              kLocClear = 6614, kLocRebuild = 6615;

// Text files: lines are read up to this many characters.
constexpr int kLineChars = 79;
constexpr int kInfoBytes = 128;
// Inks are stored as 0 to 200 for the 0.0 to 1.0 of text files: 0.5 becomes 100.
constexpr float kInkScale = 200.0f;
// The reverse of kInkScale, 1/200: a stored 150 prints as 0.750.
constexpr double kInkToUnit = 0.005;
constexpr float kMaxHue = 360.0f;
constexpr int16_t kFullTint = 200;
constexpr uint8_t kReadMarker = 128;
constexpr int16_t kMaxRgb = 255;
// Quotation marks count as separators here, so a bare field and a quoted one read alike.
constexpr const char* kFieldSeparators = " \"\t\r\n";
// The blank is left out on purpose of this set: titles, notes and entry names may contain blanks
// and end only at a quotation mark, tab or line end.
constexpr const char* kTextEnds = "\"\t\r\n";

// A set's header in plain form, the common ground between requests, atoms and text files.
struct SetHeader {
  char title[kSetTitleChars];
  char note[kSetNoteChars];
  int16_t kind;
  int16_t model;
  int16_t rows;
};

using Entry = ColorSetEntry;


// Cuts the text to size - 1 characters and zeroes the rest, so the result is terminated and
// carries no leftover bytes into an atom. A 12-character text in a 10-byte field keeps 9. The size
// must be at least 1, as size - 1 would wrap otherwise.
void CopyText(char* out, size_t size, const char* in, size_t length) {
  if (length >= size) length = size - 1;
  std::memcpy(out, in, length);
  std::memset(out + length, 0, size - length);
}

// Title and note come out empty and kind zero, since only model and rows are set after the
// clearing.
void DefaultHeader(SetHeader* h) {
  *h = SetHeader{};
  h->model = CM_CMYK;
  h->rows = kDefaultRowsPerPage;
}

// The lengths are taken with strnlen because a request's text may fill its array without a
// terminator.
SetHeader HeaderOfRequest(const ColorSetRequest& rq) {
  SetHeader h{};
  CopyText(h.title, sizeof h.title, rq.title, strnlen(rq.title, sizeof rq.title));
  CopyText(h.note, sizeof h.note, rq.note, strnlen(rq.note, sizeof rq.note));
  h.kind = rq.kind;
  h.model = rq.model;
  h.rows = rq.rowsPerPage;
  return h;
}

// ---- Set atoms ------------------------------------------------------------------

SetHeader HeaderOfAtom(const AtomWords& atom) {
  SetHeader h{};
  // Stops one short of the array, so the last byte keeps the zero it was initialised with and
  // strnlen below finds an end.
  for (int i = 0; i < kSetTitleChars - 1; ++i) h.title[i] = char(AtomByte(atom.data(), kSetTitleByte + i));
  for (int i = 0; i < kSetNoteChars - 1; ++i) h.note[i] = char(AtomByte(atom.data(), kSetNoteByte + i));
  CopyText(h.title, sizeof h.title, h.title, strnlen(h.title, sizeof h.title));
  CopyText(h.note, sizeof h.note, h.note, strnlen(h.note, sizeof h.note));
  h.kind = AtomShort(atom.data(), kSetKind);
  h.model = AtomShort(atom.data(), kSetModel);
  h.rows = AtomShort(atom.data(), kSetRows);
  return h;
}

// An empty set atom: header and wrapper, running count `before`.
AtomWords NewSetAtom(const SetHeader& h, int16_t before) {
  AtomWords atom(kSetEntries, 0);
  uint16_t* count = nullptr;
  // Kind goes in the low word and model in the high one: kind 1 with model 2 gives 0x00020001. The
  // casts to uint16_t keep a negative kind from spreading its sign into the model's half.
  uint32_t kindAndModel = uint16_t(h.kind) | uint32_t(uint16_t(h.model)) << 16;
  MakeColorSetHeader(atom.data(), h.title, h.note, kindAndModel, h.rows, &count, nullptr);
  // MakeColorSetHeader has pointed count at the running-count word. The value is provisional, as
  // Renumber rewrites it when the set is stored.
  SetAtomWord(count, 0, uint16_t(before));
  MakeEntryHeader(atom.data() + kSetWrapper, nullptr, kSetWrapperValue);
  // The atom's length has to take in the wrapper as well as the header; AppendEntry then grows
  // both lengths from here.
  SetAtomLength(atom.data(), kSetEntries);
  return atom;
}

// The stored key runs hue, lightness, saturation, unlike the conversion functions, which give
// saturation before lightness.
void ReadEntry(const uint16_t* e, Entry* out) {
  out->color = AtomColorValue(e, kEntryColorByte);
  out->hue = AtomShort(e, kEntryKeyWord);
  out->lightness = AtomShort(e, kEntryKeyWord + 1);
  out->saturation = AtomShort(e, kEntryKeyWord + 2);
  for (int i = 0; i < kSetEntryNameChars; ++i) out->name[i] = char(AtomByte(e, kEntryNameByte + i));
  // A name from a file may fill the whole field, so the last character is forced to zero before
  // strlen runs over it.
  out->name[kSetEntryNameChars - 1] = 0;
  CopyText(out->name, sizeof out->name, out->name, std::strlen(out->name));
}

void MakeEntry(uint16_t* dst, const Entry& entry) {
  uint8_t value[sizeof(ColorValue)];
  std::memcpy(value, &entry.color, sizeof value);
  uint8_t key[6];
  // The order must match the one ReadEntry expects, or saturation and lightness would change
  // places on each rewrite.
  const int16_t keys[3] = {entry.hue, entry.lightness, entry.saturation};
  // Low byte first: hue 300, which is 0x012C, is stored as 0x2C, 0x01.
  for (int i = 0; i < 3; ++i) {
    key[2 * i] = uint8_t(uint16_t(keys[i]));
    key[2 * i + 1] = uint8_t(uint16_t(keys[i]) >> 8);
  }
  MakeColorEntryAtom(dst, value, key, entry.name);
}

// Adds one entry at the end of an atom. The lengths of the atom and of its wrapper must grow
// together, as the entry count is worked out from the atom's length. Room is not tested here, so
// callers start a new atom beforehand when the last one is full.
void AppendEntry(AtomWords* atom, const Entry& entry) {
  // Kept as an index because resize may move the words, and a pointer taken now would then dangle.
  size_t at = atom->size();
  atom->resize(at + kColorEntryWords);
  MakeEntry(atom->data() + at, entry);
  GrowAtomLength(atom->data() + 1, kColorEntryWords);
  GrowAtomLength(atom->data() + kSetWrapper + 1, kColorEntryWords);
}

// Running counts as the entries really lie, whatever a file claimed.
void Renumber(std::vector<AtomWords>* atoms) {
  // Each atom's count includes its own entries and those before it: atoms of 400, 400 and 25
  // entries get 400, 800 and 825.
  uint16_t running = 0;
  for (AtomWords& atom : *atoms) {
    running = uint16_t(running + SetAtomEntries(atom.data()));
    SetAtomWord(atom.data(), kSetCount, running);
  }
}

// Copies the type-23 atoms of a list, each cut to its header, wrapper and
// whole entries. A list not in use has none.
uint16_t ReadSetAtoms(int16_t list, std::vector<AtomWords>* atoms) {
  atoms->clear();
  const ListDescriptor* d = ListDescriptorOf(list);
  if (!d || !d->inUse) return 0;
  uint16_t st = ListWalkAtoms(list, LF_ALL, [&](const uint16_t* set) {
    // Returning true goes on with the walk, so atoms of another type or too short for a wrapper
    // are passed over without ending it.
    if (AtomTypeByte(set) != AT_COLOR_SET || AtomLength(set) < kSetEntries) return true;
    // SetAtomEntries rounds down, so an atom with two entries and a few stray words after them is
    // copied with the two entries alone. The lengths below are then made to agree with the
    // shortened copy.
    AtomWords atom(set, set + kSetEntries + kColorEntryWords * SetAtomEntries(set));
    SetAtomLength(atom.data(), uint16_t(atom.size()));
    // The wrapper's length is counted from its own first word, hence without the set header in
    // front of it.
    SetAtomLength(atom.data() + kSetWrapper, uint16_t(atom.size() - kSetWrapper));
    atoms->push_back(std::move(atom));
    return true;
  });
  // Statuses that are not errors are folded into 0, which lets callers test the result with a
  // plain if.
  return IsStatusError(st) ? st : uint16_t(0);
}

// Leaves the list in existence, empty and hidden. Its former contents are gone afterwards, so
// whatever is to be kept must have been copied out first.
uint16_t RecreateList(int16_t list) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = list;
  const ListDescriptor* d = ListDescriptorOf(list);
  if (!d) return LS_BAD_LIST;
  if (d->inUse) {
    uint16_t st = ListMgr(LM_DELETE_LIST, &rq);
    if (IsStatusError(st)) return st;
  }
  uint16_t st = ListMgr(LM_CREATE, &rq);
  if (IsStatusError(st)) return st;
  ListDescriptorOf(list)->hidden = 1;
  return 0;
}

// Replaces the list by the atoms (an empty header atom when there are none),
// their running counts made right.
uint16_t WriteSetAtoms(int16_t list, std::vector<AtomWords> atoms, const SetHeader& empty) {
  // A stored set has at least one atom, so that title, note, model and rows survive when it has no
  // entries. The header passed as empty matters only in this case.
  if (atoms.empty()) atoms.push_back(NewSetAtom(empty, 0));
  Renumber(&atoms);
  // The old list goes here, so the atoms have to be complete and numbered by now.
  if (uint16_t st = RecreateList(list)) return st;
  for (const AtomWords& atom : atoms) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = list;
    rq.data = atom.data();
    rq.count = uint16_t(atom.size());
    uint16_t st = ListMgr(LM_APPEND, &rq);
    if (IsStatusError(st)) return st;
  }
  return 0;
}

// Store errors are shown at once and passed on as 6603.
uint16_t StoreFailed(ColorSetRequest* rq, int location, uint16_t st) {
  ReportFileStatus(IDS_CAP_NAMED_COLORS, rq->fileName, location, MB_ICONEXCLAMATION, st);
  rq->status = CSS_STORE_ERROR;
  // Zero lets a command return this call's result directly as its own failure.
  return 0;
}

// Entry index's atom and word, false when the set has no such entry.
bool LocateEntry(const std::vector<AtomWords>& atoms, int16_t index, size_t* atom, int* word) {
  if (index < 0) return false;
  // Holds the entries in the atoms already passed. With atoms of 400 and 25 entries, index 410 is
  // not below 400, but is below 425, so it is entry 10 of the second atom. The outputs are left
  // alone when the search fails.
  int32_t before = 0;
  for (size_t i = 0; i < atoms.size(); ++i) {
    int16_t n = SetAtomEntries(atoms[i].data());
    if (index < before + n) {
      *atom = i;
      *word = kSetEntries + kColorEntryWords * (index - before);
      return true;
    }
    before += n;
  }
  return false;
}

// The sum is 32 bits wide because a list just read from a file may hold more entries than an index
// can reach; LoadBinary relies on this to cut it down.
int32_t CountEntries(const std::vector<AtomWords>& atoms) {
  int32_t n = 0;
  for (const AtomWords& atom : atoms) n += SetAtomEntries(atom.data());
  return n;
}

// Visits every entry in index order until visit returns false.
template <typename Visit>
void ForEachEntry(const std::vector<AtomWords>& atoms, Visit visit) {
  int16_t index = 0;
  for (const AtomWords& atom : atoms) {
    int16_t n = SetAtomEntries(atom.data());
    for (int16_t i = 0; i < n; ++i, ++index) {
      // The visitor gets a reference to this temporary and must copy the entry if it wants to keep
      // it.
      Entry e{};
      ReadEntry(atom.data() + kSetEntries + kColorEntryWords * i, &e);
      if (!visit(e, index)) return;
    }
  }
}

void EntryToRequest(const Entry& e, int16_t index, ColorSetRequest* rq) {
  rq->color = e.color;
  rq->hue = e.hue;
  rq->lightness = e.lightness;
  rq->saturation = e.saturation;
  CopyText(rq->name, sizeof rq->name, e.name, std::strlen(e.name));
  rq->index = index;
}

Entry EntryOfRequest(const ColorSetRequest& rq) {
  Entry e{};
  e.color = rq.color;
  e.hue = rq.hue;
  e.lightness = rq.lightness;
  e.saturation = rq.saturation;
  CopyText(e.name, sizeof e.name, rq.name, strnlen(rq.name, sizeof rq.name));
  return e;
}

// ---- Entry operations ---------------------------------------------------------

uint16_t GetEntry(ColorSetRequest* rq) {
  std::vector<AtomWords> atoms;
  // Reads the list the request names, whereas setting, adding, retitling and rebuilding work on
  // list 259 whatever rq->list says.
  if (uint16_t st = ReadSetAtoms(rq->list, &atoms)) return StoreFailed(rq, kLocGet, st);
  size_t atom;
  int word;
  if (!LocateEntry(atoms, rq->index, &atom, &word)) {
    rq->status = CSS_NO_ENTRY;
    return 0;
  }
  Entry e{};
  ReadEntry(atoms[atom].data() + word, &e);
  EntryToRequest(e, rq->index, rq);
  rq->status = CSS_OK;
  return 1;
}

uint16_t SetEntry(ColorSetRequest* rq) {
  std::vector<AtomWords> atoms;
  if (uint16_t st = ReadSetAtoms(LIST_COLOR_SET_259, &atoms)) return StoreFailed(rq, kLocSet, st);
  size_t atom;
  int word;
  if (!LocateEntry(atoms, rq->index, &atom, &word)) {
    rq->status = CSS_NO_ENTRY;
    return 0;
  }
  MakeEntry(atoms[atom].data() + word, EntryOfRequest(*rq));
  // Needed only to satisfy WriteSetAtoms: an entry was found, so there is at least one atom and
  // this header is not used.
  SetHeader empty;
  DefaultHeader(&empty);
  if (uint16_t st = WriteSetAtoms(LIST_COLOR_SET_259, std::move(atoms), empty)) return StoreFailed(rq, kLocSet, st);
  rq->status = CSS_OK;
  return 1;
}

// Appends to the last atom; when that atom is full a new one, with the same
// header, takes the entry.
uint16_t AddEntry(ColorSetRequest* rq) {
  std::vector<AtomWords> atoms;
  if (uint16_t st = ReadSetAtoms(LIST_COLOR_SET_259, &atoms)) return StoreFailed(rq, kLocAdd, st);
  int32_t total = CountEntries(atoms);
  // Keeps the new index within 16 bits: the last entry that can be added gets index 32766.
  if (total >= kMaxSetEntries) {
    rq->status = CSS_ATOM_FULL;
    MessageBoxById(IDS_CAP_NAMED_COLORS, IDS_TOO_MANY_POINTS, nullptr, MB_ICONEXCLAMATION);
    return 0;
  }
  SetHeader header;
  DefaultHeader(&header);
  // Gives back() an atom to work on when the set has not been created yet.
  if (atoms.empty()) atoms.push_back(NewSetAtom(header, 0));
  // Tests the size the atom would reach. The limit is one above kMaxAtomWords, so an atom may fill
  // up to exactly that maximum. Loading and rebuilding go by kEntriesPerSetAtom instead.
  if (atoms.back().size() + kColorEntryWords >= kSetAtomLimitWords)
    atoms.push_back(NewSetAtom(HeaderOfAtom(atoms.back()), int16_t(total)));
  AppendEntry(&atoms.back(), EntryOfRequest(*rq));
  if (uint16_t st = WriteSetAtoms(LIST_COLOR_SET_259, std::move(atoms), header)) return StoreFailed(rq, kLocAdd, st);
  // The total was taken before appending, so it is the new entry's index: with 25 entries present,
  // the new one is number 25.
  rq->index = int16_t(total);
  rq->status = CSS_OK;
  return 1;
}

// Tint and marker are left out of the comparison, so colours that differ in those alone count as
// the same.
bool SameInks(const ColorValue& a, const ColorValue& b) {
  return a.magenta == b.magenta && a.cyan == b.cyan && a.black == b.black && a.yellow == b.yellow;
}

// Searches for the request's colour and returns 1 only for equal inks. With nearest set, the
// closest entry is copied into the request but the result is still 0, so a caller has to look at
// rq->index, which is -1 when nothing was chosen. Status is CSS_OK in all of these cases.
uint16_t FindEntry(ColorSetRequest* rq, bool nearest) {
  std::vector<AtomWords> atoms;
  if (uint16_t st = ReadSetAtoms(rq->list, &atoms)) return StoreFailed(rq, kLocFind, st);
  int16_t hue = 0, saturation = 0, lightness = 0;
  const ColorValue& c = rq->color;
  CmykToHsl(c.cyan, c.magenta, c.yellow, c.black, kFullTint, kFullTint, &hue, &saturation, &lightness);
  bool exact = false;
  int16_t bestIndex = -1;
  Entry best{};
  // One more than the largest distances possible with hue up to 360 and the other two up to 200,
  // so the first entry compared is taken.
  int best3[3] = {361, 201, 201};
  ForEachEntry(atoms, [&](const Entry& e, int16_t index) {
    if (SameInks(e.color, c)) {
      exact = true;
      best = e;
      bestIndex = index;
      return false;
    }
    const int d[3] = {std::abs(e.hue - hue), std::abs(e.lightness - lightness), std::abs(e.saturation - saturation)};
    // Hue decides first, then lightness, then saturation: distances 4, 150, 150 beat 5, 0, 0.
    // Strict comparisons keep the earlier entry on a full tie.
    bool better = d[0] < best3[0] || (d[0] == best3[0] && (d[1] < best3[1] || (d[1] == best3[1] && d[2] < best3[2])));
    if (better) {
      std::memcpy(best3, d, sizeof best3);
      best = e;
      bestIndex = index;
    }
    return true;
  });
  rq->status = CSS_OK;
  if (exact || (nearest && bestIndex >= 0)) {
    EntryToRequest(best, bestIndex, rq);
    return exact ? 1 : 0;
  }
  rq->index = -1;
  rq->name[0] = 0;
  return 0;
}

// Fills the request from the set's header, or with defaults when there is no set, in which case
// the result is 0 although the status is CSS_OK.
uint16_t ReadHeader(ColorSetRequest* rq) {
  std::vector<AtomWords> atoms;
  uint16_t st = ReadSetAtoms(rq->list, &atoms);
  SetHeader h;
  DefaultHeader(&h);
  // The last atom speaks for the whole set, here as in AddEntry and SaveText, so the atoms of a
  // set should carry the same header.
  if (!atoms.empty()) h = HeaderOfAtom(atoms.back());
  CopyText(rq->title, sizeof rq->title, h.title, std::strlen(h.title));
  CopyText(rq->note, sizeof rq->note, h.note, std::strlen(h.note));
  rq->kind = h.kind;
  rq->model = h.model;
  rq->rowsPerPage = h.rows;
  // On this command index brings back the number of entries, not the position of one.
  rq->index = int16_t(CountEntries(atoms));
  // Tested only now, so that the request's header fields are filled even when the list could not
  // be read.
  if (st) return StoreFailed(rq, kLocHeader, st);
  rq->status = CSS_OK;
  return atoms.empty() ? 0 : 1;
}

uint16_t SetTitleAndModel(ColorSetRequest* rq) {
  std::vector<AtomWords> atoms;
  if (uint16_t st = ReadSetAtoms(LIST_COLOR_SET_259, &atoms)) return StoreFailed(rq, kLocTitle, st);
  // Every atom is changed, so that it does not matter which one a later read takes the header
  // from. Note and rows keep their stored values.
  for (AtomWords& atom : atoms) {
    SetAtomString(atom.data(), kSetTitleByte, kSetTitleBytes, rq->title);
    SetAtomWord(atom.data(), kSetModel, uint16_t(rq->model));
    SetAtomWord(atom.data(), kSetKind, CSK_ORDINARY);
  }
  // Takes effect only when the list has no atoms and WriteSetAtoms has to make one.
  SetHeader h = HeaderOfRequest(*rq);
  h.kind = CSK_ORDINARY;
  if (uint16_t st = WriteSetAtoms(LIST_COLOR_SET_259, std::move(atoms), h)) return StoreFailed(rq, kLocTitle, st);
  rq->status = CSS_OK;
  return 1;
}

void ResetRequest(ColorSetRequest* rq) {
  std::memset(rq->title, 0, sizeof rq->title);
  std::memset(rq->note, 0, sizeof rq->note);
  rq->kind = CSK_ORDINARY;
  rq->model = CM_CMYK;
  rq->rowsPerPage = kDefaultRowsPerPage;
  rq->index = 0;
  // The file name and the text flag are the caller's own storage, reached through optional
  // pointers, so this empties the caller's name as well. ClearKeepingName exists for that reason.
  if (rq->fileName) rq->fileName[0] = 0;
  if (rq->textFlag) *rq->textFlag = 0;
}

uint16_t ClearSet(ColorSetRequest* rq) {
  ResetRequest(rq);
  SetHeader h;
  DefaultHeader(&h);
  // Passing no atoms leaves the list with a single header atom and no entries.
  if (uint16_t st = WriteSetAtoms(rq->list, {}, h)) return StoreFailed(rq, kLocClear, st);
  rq->status = CSS_OK;
  return 1;
}

// Clears the set after a failed load; the file name stays for the report.
void ClearKeepingName(ColorSetRequest* rq) {
  char name[kSetFileNameChars] = {};
  // Copies the full kSetFileNameChars bytes whatever the name's length, so the caller's buffer
  // must be at least that large.
  if (rq->fileName) std::memcpy(name, rq->fileName, sizeof name);
  // This also stores a status of its own, so callers set the failure status after clearing, not
  // before.
  ClearSet(rq);
  if (rq->fileName) std::memcpy(rq->fileName, name, sizeof name);
}

// The entry indices in the list box's order, or every index in order
// when there is no list box.
std::vector<int16_t> ListBoxOrder(HWND listBox, int32_t entries) {
  std::vector<int16_t> order;
  if (!listBox) {
    for (int32_t i = 0; i < entries; ++i) order.push_back(int16_t(i));
    return order;
  }
  LRESULT count = SendMessage(listBox, LB_GETCOUNT, 0, 0);
  // Each item's data is taken as the index of its entry. The values are passed on unchecked, and
  // both callers test them against the number of entries.
  for (LRESULT i = 0; i < count && i < kMaxSetEntries; ++i)
    order.push_back(int16_t(SendMessage(listBox, LB_GETITEMDATA, WPARAM(i), 0)));
  return order;
}

// Rewrites list 259 in the list box's order, 400 entries to an atom.
uint16_t RebuildSet(ColorSetRequest* rq) {
  std::vector<AtomWords> atoms;
  if (uint16_t st = ReadSetAtoms(LIST_COLOR_SET_259, &atoms)) return StoreFailed(rq, kLocRebuild, st);
  std::vector<Entry> entries;
  ForEachEntry(atoms, [&](const Entry& e, int16_t) {
    entries.push_back(e);
    return true;
  });
  // The rebuilt atoms take title, note, kind, model and rows from the request, not from the stored
  // set, so the caller has to fill these in first.
  SetHeader h = HeaderOfRequest(*rq);
  std::vector<AtomWords> rebuilt;
  // Only entries the list box still shows are copied, which is how removed items leave the set.
  // With items pointing at 2 and 0 out of three entries, the new set is old 2, then old 0, and old
  // 1 is gone.
  for (int16_t index : ListBoxOrder(rq->listBox, int32_t(entries.size()))) {
    if (index < 0 || size_t(index) >= entries.size()) continue;
    if (rebuilt.empty() || SetAtomEntries(rebuilt.back().data()) >= kEntriesPerSetAtom)
      rebuilt.push_back(NewSetAtom(h, 0));
    AppendEntry(&rebuilt.back(), entries[size_t(index)]);
  }
  if (uint16_t st = WriteSetAtoms(LIST_COLOR_SET_259, std::move(rebuilt), h)) {
    // Clearing comes before StoreFailed, because ClearSet would overwrite the error status with
    // its own.
    ClearSet(rq);
    if (rq->listBox) SendMessage(rq->listBox, LB_RESETCONTENT, 0, 0);
    return StoreFailed(rq, kLocRebuild, st);
  }
  if (rq->listBox) {
    LRESULT count = SendMessage(rq->listBox, LB_GETCOUNT, 0, 0);
    // The entries now lie in the order of the items, so item i must point at entry i; the old
    // values would lead to the wrong colours.
    for (LRESULT i = 0; i < count; ++i) SendMessage(rq->listBox, LB_SETITEMDATA, WPARAM(i), LPARAM(i));
  }
  rq->status = CSS_OK;
  return 1;
}

// ---- Binary set files -----------------------------------------------------------

uint16_t LoadBinary(ColorSetRequest* rq) {
  if (rq->textFlag) *rq->textFlag = 0;
  uint16_t st = RecreateList(rq->list);
  if (!st) {
    ListRequest lr{};
    lr.owner = ListDocumentId;
    lr.list = rq->list;
    lr.firstList = LIST_COLOR_SET_258;
    lr.lastList = LIST_COLOR_SET_259;
    lr.fileName = rq->fileName;
    st = ListMgr(LM_READ_LISTS_FILE, &lr);
    if (!IsStatusError(st)) st = ListMgr(LM_COMPACT, &lr);
  }
  // Only the set atoms are kept, with running counts that agree with them,
  // and no more entries than a 16-bit index reaches.
  std::vector<AtomWords> atoms;
  if (!IsStatusError(st)) st = ReadSetAtoms(rq->list, &atoms);
  while (CountEntries(atoms) > kMaxSetEntries) atoms.pop_back();
  SetHeader h;
  DefaultHeader(&h);
  if (!IsStatusError(st)) st = WriteSetAtoms(rq->list, std::move(atoms), h);
  // Once a step above has failed, the later ones are skipped and st still holds its error, so one
  // report and one clearing serve them all.
  if (IsStatusError(st)) {
    ReportFileStatus(IDS_CAP_NAMED_COLORS, rq->fileName, kLocBinaryLoad, MB_ICONEXCLAMATION, st);
    ClearKeepingName(rq);
    rq->status = CSS_STORE_ERROR;
    return 0;
  }
  rq->status = CSS_OK;
  return 1;
}

uint16_t SaveBinary(ColorSetRequest* rq) {
  ListRequest lr{};
  lr.owner = ListDocumentId;
  lr.list = rq->list;
  // First and last list are the same, so the range saved is this set alone.
  lr.firstList = lr.lastList = rq->list;
  lr.filter = 0;
  lr.fileName = rq->fileName;
  uint16_t st = ListMgr(LM_SAVE_LISTS, &lr);
  if (IsStatusError(st)) return StoreFailed(rq, kLocBinarySave, st);
  rq->status = CSS_OK;
  return 1;
}

// ---- Text set files ---------------------------------------------------------------

// Lines of a file, each cut to kLineChars characters; the rest of a longer
// line is passed over, so that it never reads as a line of its own.
struct LineReader {
  HFILE file;
  char buffer[512];
  UINT have = 0, at = 0;
  bool ended = false;

  int Next() {
    // Both start at 0, so the first call fills the buffer.
    if (at == have) {
      if (ended) return -1;
      UINT n = _lread(file, buffer, sizeof buffer);
      // _lread reports failure as a value far above the buffer size, so a read error is treated as
      // the end of the file.
      if (n == 0 || n > sizeof buffer) {
        ended = true;
        return -1;
      }
      have = n;
      at = 0;
    }
    // The cast keeps a byte of 0xFF from being taken for the -1 that marks the end.
    return static_cast<unsigned char>(buffer[at++]);
  }

  bool Line(char (&out)[kLineChars + 1]) {
    int n = 0, c;
    // Tells an empty line, which returns true with no text, from the end of the file, which
    // returns false. A carriage return stays in the line; the parsers treat it as a separator.
    bool any = false;
    while ((c = Next()) != -1) {
      any = true;
      if (c == '\n') break;
      if (n < kLineChars) out[n++] = char(c);
    }
    out[n] = 0;
    return any;
  }
};

// The next field of the text at *cursor, delimited by any of seps; the
// field is terminated in place. Null when only separators are left.
char* NextField(char** cursor, const char* seps) {
  char* start = *cursor + std::strspn(*cursor, seps);
  if (!*start) {
    *cursor = start;
    return nullptr;
  }
  // The delimiter has to be looked at before it is overwritten by the terminator, or the cursor
  // would stop on that zero and lose the rest of the line. From '"Sky Blue" 0.5' with kTextEnds
  // the field is 'Sky Blue' and the cursor is left before ' 0.5'.
  char* end = start + std::strcspn(start, seps);
  *cursor = *end ? end + 1 : end;
  *end = 0;
  return start;
}

// The title after the first quotation mark, cut to fit; returns where the
// remaining fields start (the line's start when there is no title).
char* ParseTitle(char* line, char* title) {
  std::memset(title, 0, kSetTitleChars);
  char* quote = std::strchr(line, '"');
  if (!quote) return line;
  char* start = quote + 1;
  size_t length = std::strcspn(start, kTextEnds);
  // For an empty pair of quotation marks the whole line is handed back; NextField then skips both
  // marks as separators and finds the model.
  if (length == 0) return line;
  CopyText(title, kSetTitleChars, start, length);
  char* end = start + length;
  // When the closing mark is missing, the title ended at a tab or line end, which is left for the
  // next field to skip.
  return *end == '"' ? end + 1 : end;
}

struct ModelName {
  const char* name;
  int16_t model;
};
// Used for reading and for writing headers. A model added here also needs a case in ParseEntry,
// which takes every model but the first three as HSV, and in FormatEntry, which prints unknown
// ones as CMYK.
constexpr ModelName kModelNames[] = {{"RGB", CM_RGB}, {"CMYK", CM_CMYK}, {"HSL", CM_HSL}, {"HSV", CM_HSV}};

const char* ModelText(int16_t model) {
  for (const ModelName& m : kModelNames)
    if (m.model == model) return m.name;
  // Matches the default case of FormatEntry, so that the header names the model its entry lines
  // are written in.
  return "CMYK";
}

// Reads title, model, rows, note and kind in that order. Only the model is required; the rest keep
// their defaults when absent.
bool ParseHeader(char* line, SetHeader* h) {
  DefaultHeader(h);
  char* cursor = ParseTitle(line, h->title);
  const char* model = NextField(&cursor, kFieldSeparators);
  if (!model) return false;
  bool known = false;
  for (const ModelName& m : kModelNames)
    if (lstrcmpi(model, m.name) == 0) {
      h->model = m.model;
      known = true;
    }
  if (!known) return false;
  if (const char* rows = NextField(&cursor, kFieldSeparators)) {
    unsigned long n = std::strtoul(rows, nullptr, 10);
    // A field that is no number gives 0, and a negative one wraps to a huge value, so both end up
    // as the default, which is the upper limit too.
    h->rows = n == 0 || n > unsigned(kDefaultRowsPerPage) ? kDefaultRowsPerPage : int16_t(n);
  }
  cursor += std::strspn(cursor, kFieldSeparators);
  size_t noteLength = std::strcspn(cursor, kTextEnds);
  CopyText(h->note, sizeof h->note, cursor, noteLength);
  cursor += noteLength;
  if (*cursor) ++cursor;
  // SaveText does not write this field, so a file it has written loads with kind zero.
  if (const char* kind = NextField(&cursor, kFieldSeparators)) h->kind = int16_t(std::strtol(kind, nullptr, 10));
  return true;
}

// A whole field read as an integer within [low, high].
bool IntField(char** cursor, long low, long high, long* out) {
  const char* field = NextField(cursor, kFieldSeparators);
  if (!field) return false;
  char* end = nullptr;
  long v = std::strtol(field, &end, 10);
  // The number must reach the end of the field, so '12x' is refused as a whole instead of being
  // read as 12.
  if (*end || v < low || v > high) return false;
  *out = v;
  return true;
}

// A whole field read as a single-precision real within [0, high].
bool RealField(char** cursor, float high, float* out) {
  const char* field = NextField(cursor, kFieldSeparators);
  if (!field) return false;
  char* end = nullptr;
  float v = std::strtof(field, &end);
  // The isfinite test is needed for 'nan', which would pass both range comparisons.
  if (*end || !std::isfinite(v) || v < 0.0f || v > high) return false;
  *out = v;
  return true;
}

// Adding 0.5 before cutting rounds to the nearest step, which works because RealField has refused
// negative values: 0.333 gives 66.6, then 67.1, then 67.
int16_t UnitToInk(float v) { return int16_t(std::trunc(kInkScale * v + 0.5f)); }

// The initialiser follows the field order of ColorValue, magenta, cyan, black, yellow, not that of
// the parameters.
ColorValue InkValue(int16_t c, int16_t m, int16_t y, int16_t k) {
  return ColorValue{uint8_t(m), uint8_t(c), uint8_t(k), uint8_t(y), uint8_t(kFullTint), kReadMarker};
}

// Works out the sort key from the inks, so the entry's colour must be set first.
void KeyFromInks(Entry* e) {
  const ColorValue& v = e->color;
  CmykToHsl(v.cyan, v.magenta, v.yellow, v.black, v.tint, v.marker, &e->hue, &e->saturation, &e->lightness);
}

// Takes a name and then the values the model calls for: three integers up to 255 for RGB, four
// reals up to 1 for CMYK, a hue up to 360 and two reals for the others. False on the first missing
// or bad field; further fields are ignored.
bool ParseEntry(char* line, int16_t model, Entry* e) {
  *e = Entry{};
  char* cursor = line;
  const char* name = NextField(&cursor, kTextEnds);
  if (!name) return false;
  CopyText(e->name, sizeof e->name, name, std::strlen(name));
  int16_t c, m, y, k, tint, sixth;
  if (model == CM_RGB) {
    long rgb[3];
    for (long& v : rgb)
      if (!IntField(&cursor, 0, kMaxRgb, &v)) return false;
    RgbToCmyk(int16_t(rgb[0]), int16_t(rgb[1]), int16_t(rgb[2]), 0.5, &c, &m, &y, &k, &tint, &sixth);
    e->color = InkValue(c, m, y, k);
    // The key is taken from the file's own RGB values, not from the inks they were turned into.
    RgbToHsl(int16_t(rgb[0]), int16_t(rgb[1]), int16_t(rgb[2]), &e->hue, &e->saturation, &e->lightness);
    return true;
  }
  if (model == CM_CMYK) {
    float ink[4];
    for (float& v : ink)
      if (!RealField(&cursor, 1.0f, &v)) return false;
    e->color = InkValue(UnitToInk(ink[0]), UnitToInk(ink[1]), UnitToInk(ink[2]), UnitToInk(ink[3]));
    KeyFromInks(e);
    return true;
  }
  float hue, first, second;
  if (!RealField(&cursor, kMaxHue, &hue) || !RealField(&cursor, 1.0f, &first) || !RealField(&cursor, 1.0f, &second))
    return false;
  // Hue loses its fraction instead of being rounded: 210.9 becomes 210.
  int16_t h = int16_t(std::trunc(hue)), s = UnitToInk(first), third = UnitToInk(second);
  if (model == CM_HSL) {
    HslToCmyk(h, s, third, &c, &m, &y, &k, &tint, &sixth);
    e->color = InkValue(c, m, y, k);
    e->hue = h;
    e->saturation = s;
    e->lightness = third;
  } else {
    // The file's saturation and value are not the key's saturation and lightness, so the key is
    // worked out from the inks, whereas HSL values serve as the key directly.
    HsvToCmyk(h, s, third, &c, &m, &y, &k, &tint, &sixth);
    e->color = InkValue(c, m, y, k);
    KeyFromInks(e);
  }
  return true;
}

// Closes the file when its scope ends, so the early returns need no call of their own. A copy of
// it would close the same handle twice.
struct FileCloser {
  HFILE file;
  ~FileCloser() {
    if (file != HFILE_ERROR) _lclose(file);
  }
};

uint16_t TextFailed(ColorSetRequest* rq, int16_t status, UINT message) {
  rq->status = status;
  MessageBoxById(IDS_CAP_NAMED_COLORS, message, rq->fileName, MB_ICONEXCLAMATION);
  return 0;
}

uint16_t LoadText(ColorSetRequest* rq) {
  OFSTRUCT of{};
  HFILE file = rq->fileName ? OpenFile(rq->fileName, &of, OF_READ | OF_SHARE_DENY_NONE) : HFILE_ERROR;
  if (file == HFILE_ERROR) {
    // A load that fails here leaves an empty set in the list, not the one that was there before.
    ClearKeepingName(rq);
    return TextFailed(rq, CSS_OPEN_FAILED, IDS_ERROR_OPENING_FILE);
  }
  FileCloser closer{file};
  LineReader reader{};
  reader.file = file;
  char line[kLineChars + 1];
  SetHeader h;
  if (!reader.Line(line) || !ParseHeader(line, &h)) {
    ClearKeepingName(rq);
    return TextFailed(rq, CSS_BAD_HEADER, IDS_ERROR_READING_FILE);
  }
  if (rq->textFlag) *rq->textFlag = 1;
  std::vector<AtomWords> atoms{NewSetAtom(h, 0)};
  int32_t total = 0;
  // Lines after the last entry a 16-bit index allows are not taken in.
  while (reader.Line(line) && total < kMaxSetEntries) {
    Entry e;
    if (!ParseEntry(line, h.model, &e)) continue;  // a bad line is passed over
    if (SetAtomEntries(atoms.back().data()) >= kEntriesPerSetAtom) atoms.push_back(NewSetAtom(h, 0));
    AppendEntry(&atoms.back(), e);
    ++total;
  }
  if (uint16_t st = WriteSetAtoms(rq->list, std::move(atoms), h)) return StoreFailed(rq, kLocTextLoad, st);
  rq->status = CSS_OK;
  return 1;
}

// One text line of an entry in the set's model.
void FormatEntry(const Entry& e, int16_t model, char* out, size_t size) {
  const ColorValue& v = e.color;
  switch (model) {
    case CM_RGB: {
      int16_t r, g, b;
      CmykToRgb(v.cyan, v.magenta, v.yellow, v.black, v.tint, v.marker, &r, &g, &b);
      std::snprintf(out, size, "\"%s\" %3d %3d %3d\r\n", e.name, r, g, b);
      return;
    }
    case CM_HSL:
      // The stored key is printed directly, without going through the inks.
      std::snprintf(out, size, "\"%s\" %3d %4.3f %4.3f\r\n", e.name, e.hue, e.saturation * kInkToUnit,
                    e.lightness * kInkToUnit);
      return;
    case CM_HSV: {
      int16_t h, s, val;
      CmykToHsv(v.cyan, v.magenta, v.yellow, v.black, v.tint, v.marker, &h, &s, &val);
      std::snprintf(out, size, "\"%s\" %3d %4.3f %4.3f\r\n", e.name, e.hue, s * kInkToUnit, val * kInkToUnit);
      return;
    }
    default:
      // Three decimals are enough to bring an ink back unchanged, as one step is 0.005: 67 prints
      // as 0.335, which UnitToInk turns into 67 again.
      std::snprintf(out, size, "\"%s\" %4.3f %4.3f %4.3f %4.3f\r\n", e.name, v.cyan * kInkToUnit,
                    v.magenta * kInkToUnit, v.yellow * kInkToUnit, v.black * kInkToUnit);
  }
}

bool WriteLine(HFILE file, const char* text) {
  UINT length = UINT(std::strlen(text));
  // A short write, as on a full disk, counts as a failure too.
  return _lwrite(file, text, length) == length;
}

uint16_t SaveText(ColorSetRequest* rq) {
  std::vector<AtomWords> atoms;
  if (uint16_t st = ReadSetAtoms(rq->list, &atoms)) return StoreFailed(rq, kLocHeader, st);
  // Tested before the file is created, because _lcreat would empty an existing file of that name.
  if (atoms.empty()) {
    rq->status = CSS_NO_ENTRY;
    return 0;
  }
  HFILE file = rq->fileName ? _lcreat(rq->fileName, 0) : HFILE_ERROR;
  if (file == HFILE_ERROR) return TextFailed(rq, CSS_OPEN_FAILED, IDS_ERROR_OPENING_FILE);
  FileCloser closer{file};
  SetHeader h = HeaderOfAtom(atoms.back());
  std::vector<Entry> entries;
  ForEachEntry(atoms, [&](const Entry& e, int16_t) {
    entries.push_back(e);
    return true;
  });
  // Shared by the header line and the entry lines, hence room for title, note and entry name
  // together.
  char line[kSetEntryNameChars + kSetTitleChars + kSetNoteChars + 64];
  std::snprintf(line, sizeof line, "\"%s\" %s %d \"%s\"\r\n", h.title, ModelText(h.model), h.rows, h.note);
  bool ok = WriteLine(file, line);
  for (int16_t index : ListBoxOrder(rq->listBox, int32_t(entries.size()))) {
    if (!ok || index < 0 || size_t(index) >= entries.size()) break;
    FormatEntry(entries[size_t(index)], h.model, line, sizeof line);
    ok = WriteLine(file, line);
  }
  if (!ok) return TextFailed(rq, CSS_WRITE_FAILED, IDS_ERROR_WRITING_FILE);
  rq->status = CSS_OK;
  return 1;
}

// ---- File information and opening by name -----------------------------------------

const char* Extension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '\\');
  const char* other = std::strrchr(path, '/');
  // A dot in a directory name does not count: 'C:\SETS.OLD\REDS' has no extension.
  if (!dot || (slash && slash > dot) || (other && other > dot)) return "";
  return dot;
}

// The title and kind of the set in the first chunk of a binary set file.
int16_t BinaryInfo(HFILE file, ColorSetRequest* rq) {
  // The chunk belongs to this function, which has to unlock and free it before returning.
  HGLOBAL chunk = ReadFirstChunk(file);
  if (!chunk) return CSS_NO_CHUNK;
  constexpr int kChunkWords = kInfoBytes / 2;
  const uint16_t* words = static_cast<const uint16_t*>(GlobalLock(chunk));
  // Stands both when the chunk cannot be locked and when its contents do not look like a set.
  int16_t status = CSS_NOT_A_SET;
  if (words) {
    // The chunk's word count, the list's head atom, then the set's first atom.
    int head = 1;
    int headLength = AtomLength(words + head);
    int set = head + headLength;
    // The range is tested before the type, so the set's words are not touched unless they lie in
    // the first 64 (128 bytes). With a head atom of 5 words the set starts at word 6.
    if (headLength >= 2 && set + kSetRows <= kChunkWords && AtomTypeByte(words + set) == AT_COLOR_SET) {
      for (int i = 0; i < kSetTitleChars - 1; ++i) rq->title[i] = char(AtomByte(words + set, kSetTitleByte + i));
      rq->title[kSetTitleChars - 1] = 0;
      rq->kind = AtomShort(words + set, kSetKind);
      status = CSS_OK;
    }
    GlobalUnlock(chunk);
  }
  GlobalFree(chunk);
  return status;
}

// Looks into a file for title and kind without loading it, so the lists stay as they are.
uint16_t FileInfo(ColorSetRequest* rq) {
  std::memset(rq->title, 0, sizeof rq->title);
  rq->kind = -1;
  const char* name = rq->fileName ? rq->fileName : "";
  // Names without a dot and wildcard patterns such as '*.CLR' are turned away before a file is
  // opened.
  if (!std::strchr(name, '.') || std::strpbrk(name, "*?")) {
    rq->status = CSS_NOT_A_SET;
    return 0;
  }
  const char* ext = Extension(name);
  bool text = lstrcmpi(ext, ".CLR") == 0;
  if (!text && lstrcmpi(ext, ".QWC") != 0) {
    rq->status = CSS_NOT_A_SET;
    return 0;
  }
  OFSTRUCT of{};
  HFILE file = OpenFile(name, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) {
    // Hands on the error code OpenFile gave, when there is one, so status may hold a value outside
    // the CSS_ names.
    rq->status = of.nErrCode ? int16_t(of.nErrCode) : int16_t(CSS_FILE_NOT_FOUND);
    return 0;
  }
  FileCloser closer{file};
  if (!text) {
    rq->status = BinaryInfo(file, rq);
    return rq->status == CSS_OK ? 1 : 0;
  }
  char head[kInfoBytes + 1] = {};
  UINT n = _lread(file, head, kInfoBytes);
  // A failed _lread returns a value above the limit and is treated as an empty file.
  if (n > kInfoBytes) n = 0;
  head[n] = 0;
  ParseTitle(head, rq->title);
  rq->kind = CSK_ORDINARY;
  // Set for an untitled text file as well, where the result is 0; the status tells that case from
  // a failure.
  rq->status = CSS_TEXT_FILE;
  return rq->title[0] ? 1 : 0;
}

uint16_t OpenByName(ColorSetRequest* rq) {
  if (!rq->fileName) {
    rq->status = CSS_NOT_FOUND;
    return 0;
  }
  // An empty name asks for the list's usual file. The name is written into the caller's buffer,
  // which must hold kSetFileNameChars.
  if (!rq->fileName[0]) {
    UINT id = rq->list == LIST_COLOR_SET_258 ? IDS_PROSIM_SET_FILE : IDS_NAMED_COLORS_FILE;
    LoadStringInto(id, rq->fileName, kSetFileNameChars);
  }
  OFSTRUCT of{};
  // OF_EXIST only checks for the file and closes it again, so there is no handle to release. The
  // full path it finds must fit the request's buffer.
  if (OpenFile(rq->fileName, &of, OF_EXIST | OF_SHARE_DENY_NONE) == HFILE_ERROR || !of.szPathName[0] ||
      strnlen(of.szPathName, sizeof of.szPathName) >= size_t(kSetFileNameChars)) {
    ClearKeepingName(rq);
    rq->status = CSS_NOT_FOUND;
    return 0;
  }
  // The caller gets the full path back, so later commands do not depend on the current directory.
  CopyText(rq->fileName, kSetFileNameChars, of.szPathName, std::strlen(of.szPathName));
  // Any other extension, or none, is read as text.
  if (lstrcmpi(Extension(rq->fileName), ".QWC") == 0)
    LoadBinary(rq);
  else
    LoadText(rq);
  return rq->status == CSS_OK ? 1 : 0;
}

}  // namespace

// Worked out from the length, not from the count word, which includes the entries of earlier
// atoms. A partial entry at the end is not counted.
int16_t SetAtomEntries(const uint16_t* atom) {
  uint16_t length = AtomLength(atom);
  if (length < kSetEntries) return 0;
  return int16_t((length - kSetEntries) / kColorEntryWords);
}

// For callers that want the entries without a request: an error comes back as the status, with no
// message shown and the vector left empty.
uint16_t ReadColorSetEntries(int16_t list, std::vector<ColorSetEntry>* entries) {
  entries->clear();
  std::vector<AtomWords> atoms;
  if (uint16_t st = ReadSetAtoms(list, &atoms)) return st;
  ForEachEntry(atoms, [&](const Entry& e, int16_t) {
    entries->push_back(e);
    return true;
  });
  return 0;
}

// A null request or an unknown command gives 0, the latter with the request's status unchanged.
uint16_t NamedColorSetCommand(int16_t op, ColorSetRequest* rq) {
  if (!rq) return 0;
  switch (op) {
    case CSO_OPEN: return OpenByName(rq);
    case CSO_GET_ENTRY: return GetEntry(rq);
    case CSO_SET_ENTRY: return SetEntry(rq);
    case CSO_ADD_ENTRY: return AddEntry(rq);
    case CSO_FIND_VALUE: return FindEntry(rq, false);
    case CSO_FIND_NEAREST: return FindEntry(rq, true);
    case CSO_READ_HEADER: return ReadHeader(rq);
    case CSO_SET_TITLE: return SetTitleAndModel(rq);
    case CSO_FILE_INFO: return FileInfo(rq);
    case CSO_LOAD_BINARY: return LoadBinary(rq);
    case CSO_LOAD_TEXT: return LoadText(rq);
    case CSO_SAVE_BINARY: return SaveBinary(rq);
    case CSO_SAVE_TEXT: return SaveText(rq);
    case CSO_CLEAR: return ClearSet(rq);
    case CSO_REBUILD: return RebuildSet(rq);
  }
  return 0;
}
