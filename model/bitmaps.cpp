/*
 * Keeps a table of global-memory bitmaps that atoms name by index, and works out which entries are
 * still referred to. A walker descends a record through its containers and, by recursion, into the
 * tiles of pattern fills, handing the bitmap atoms it meets to a callback. The clean-up is a mark
 * and sweep over the used words: clear them, mark from three lists and the current pattern fill,
 * then free what stayed unmarked. Surviving entries keep their index, because the atoms hold that
 * number.
 */
#include "model/bitmaps.h"

#include <vector>

#include "model/atoms.h"
#include "model/currentattributes.h"
#include "model/liststore.h"

namespace {
// Entry 0 is never handed out.
std::vector<BitmapEntry> table(1);
}  // namespace

// An entry with either handle set counts as taken. Pointers from GetBitmapEntry must not be kept
// across this call, since push_back may move the entries.
uint16_t AddBitmapEntry(HGLOBAL header, HGLOBAL bits) {
  size_t index = 1;
  while (index < table.size() && (table[index].header || table[index].bits)) ++index;
  if (index == table.size()) {
    // Growth stops at 0xFFFF entries, so the highest index is 0xFFFE and BitmapTableSize still
    // fits its 16-bit result.
    if (table.size() >= 0xFFFF) return 0;
    table.push_back(BitmapEntry{});
  }
  table[index] = BitmapEntry{header, bits, 1, 0};
  return static_cast<uint16_t>(index);
}

BitmapEntry* GetBitmapEntry(uint16_t index) {
  // A free entry inside the table still gives a pointer, with both handles null.
  if (index == 0 || index >= table.size()) return nullptr;
  return &table[index];
}

void ResetBitmapTable() { table.assign(1, BitmapEntry{}); }

namespace {

// Frees an entry's blocks; the entry becomes free.
void FreeEntryBlocks(BitmapEntry& e) {
  if (e.header) GlobalFree(e.header);
  if (e.bits) GlobalFree(e.bits);
  // Zeroing the handles lets AddBitmapEntry reuse the slot and keeps a later pass from freeing the
  // same blocks twice.
  e = BitmapEntry{};
}

}  // namespace

void FreeBitmapTable() {
  for (BitmapEntry& e : table) FreeEntryBlocks(e);
  ResetBitmapTable();
}

uint16_t BitmapTableSize() { return static_cast<uint16_t>(table.size()); }

namespace {

// Patterns can hold objects that hold patterns; deeper nesting is not walked.
constexpr int kMaxPatternDepth = 8;

int16_t VisitRecord(uint16_t* record, uint16_t words, BitmapRefCallback callback, int16_t argument, int depth);

// The children of one container from its header to its end.
int16_t VisitChildren(uint16_t* record, uint16_t* container, uint16_t header, BitmapRefCallback callback,
                      int16_t argument, int depth) {
  int16_t result = 0;
  uint16_t length = AtomLength(container);
  for (uint16_t at = header; at + 2u <= length;) {
    uint16_t* child = container + at;
    uint16_t childLength = AtomLength(child);
    // A length of 0 would keep the walk on the same child for ever, and one past the container
    // would lead out of it. The sum is formed as int, so it cannot wrap at 16 bits.
    if (childLength < 2 || at + childLength > length) break;
    uint8_t type = AtomTypeByte(child);
    if (type == AT_BITMAP && childLength >= kBitmapWords) {
      if (int16_t r = callback(0, record, child, argument)) result = r;
    } else if (type == AT_FILL && AtomFlagByte(child) == FK_PATTERN && depth < kMaxPatternDepth) {
      // The tile's objects run from the pattern header to an end-of-list atom.
      for (uint16_t p = kPatternObjects; p + 2u <= childLength;) {
        uint16_t* object = child + p;
        uint16_t objectLength = AtomLength(object);
        if (AtomTypeByte(object) == AT_END_LIST || objectLength < 2 || p + objectLength > childLength) break;
        // The callback sees the tile's object as its record, not the outer one. With the outermost
        // record at depth 0, objects down to depth 8 are visited, but the tiles inside those last
        // ones are not entered.
        if (int16_t r = VisitRecord(object, objectLength, callback, 1, depth + 1)) result = r;
        p = uint16_t(p + objectLength);
      }
    }
    at = uint16_t(at + childLength);
  }
  return result;
}

int16_t VisitRecord(uint16_t* record, uint16_t words, BitmapRefCallback callback, int16_t argument, int depth) {
  uint8_t type = AtomTypeByte(record);
  uint16_t header = type == AT_PALETTE ? kPaletteHeaderWords : kInstHeaderWords;
  if (type != AT_INST && type != AT_INSTTEXT && type != AT_PALETTE) return 0;
  uint16_t length = AtomLength(record);
  if (length > words) return 0;
  int16_t result = 0;
  for (uint16_t at = header; at + 2u <= length;) {
    uint16_t* child = record + at;
    uint16_t childLength = AtomLength(child);
    if (childLength < 2 || at + childLength > length) break;
    uint8_t childType = AtomTypeByte(child);
    int16_t r = 0;
    // Each record type has one kind of container that is searched; other children are stepped over
    // by their length.
    if (type == AT_INST && childType == AT_SUBPATH)
      r = VisitChildren(record, child, kSubpathHeaderWords, callback, argument, depth);
    else if (type == AT_INSTTEXT && childType == AT_TEXT_LINE)
      r = VisitChildren(record, child, kTextLineHeaderWords, callback, argument, depth);
    else if (type == AT_PALETTE && childType == AT_ENTRY)
      r = VisitChildren(record, child, kEntryHeaderWords, callback, argument, depth);
    if (r) result = r;
    at = uint16_t(at + childLength);
  }
  return result;
}

}  // namespace

int16_t ForEachBitmapRef(uint16_t* record, BitmapRefCallback callback, int16_t argument) {
  if (!record || !callback) return 0;
  return VisitRecord(record, AtomLength(record), callback, argument, 0);
}

int16_t MarkBitmapUsed(int16_t, uint16_t*, uint16_t* bitmapAtom, int16_t) {
  // A reference of 0 or past the table's end gives null here and is ignored.
  if (BitmapEntry* e = GetBitmapEntry(AtomWord(bitmapAtom, kBitmapRef))) e->used = 1;
  return 0;
}

void MarkBitmapsInLists(int16_t first, int16_t last) {
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  if (!rq.cursor) return;
  rq.firstList = first;
  rq.lastList = last;
  rq.filter = LF_ALL;
  for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq))
    ForEachBitmapRef(rq.atom, MarkBitmapUsed, 0);
}

namespace {

// The objects of the current pattern fill, from the pattern header to the
// end-of-list atom.
void MarkCurrentPatternFill() {
  const uint16_t* fill = CurrentPatternFill;
  uint16_t length = AtomLength(fill);
  if (AtomTypeByte(fill) != AT_FILL || length > kPatternTileWords) return;
  for (uint16_t at = kPatternObjects; at + 2u <= length;) {
    uint16_t* object = CurrentPatternFill + at;
    uint16_t objectLength = AtomLength(object);
    if (AtomTypeByte(object) == AT_END_LIST || objectLength < 2 || at + objectLength > length) break;
    ForEachBitmapRef(object, MarkBitmapUsed, 1);
    at = uint16_t(at + objectLength);
  }
}

}  // namespace

void FreeUnusedBitmaps() {
  // AddBitmapEntry sets used to 1, so without this pass new entries would look marked even when
  // nothing refers to them.
  for (BitmapEntry& e : table) e.used = 0;
  for (int16_t list : {int16_t(LIST_SYMBOLS), int16_t(LIST_PATTERN), int16_t(LIST_CLIPBOARD)}) {
    const ListDescriptor* d = ListDescriptorOf(list);
    if (d && d->inUse) MarkBitmapsInLists(list, list);
  }
  MarkCurrentPatternFill();
  // Entries that were already free pass through here unchanged, as both their handles are null.
  for (size_t i = 1; i < table.size(); ++i)
    if (!table[i].used) FreeEntryBlocks(table[i]);
}
