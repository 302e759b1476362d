// The object store. Lists are chains of global memory blocks; a block holds
// at most 16256 words of atoms, so a block never fills its 32 KB and no atom
// is ever split across blocks. Cursors stand in for iterators: a positioned
// cursor keeps its block locked between calls (walking costs one lock per
// block), and every move of words inside the store carries the cursors that
// stand on the moved atoms along, so they keep standing on the same atoms.
#include "model/liststore.h"

#include <cstring>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/trace.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/rebuild.h"
#include "model/textservices.h"

uint16_t ListDocumentId = 1;
int16_t ListCurrentLayer = LIST_NEW_DRAWING_LAYER;

namespace {

constexpr uint16_t kMax = kBlockAtomWords;
// Balanced inserts split full blocks at half their capacity.
constexpr uint16_t kHalf = kBlockAtomWords / 2;
constexpr uint16_t kHeadEndWords = 3;

struct ListCursor {
  uint16_t owner;
  bool taken;
  int16_t list;       // -1 = none
  uint16_t block;     // 0 = not positioned
  uint16_t* pointer;  // the block while pinned
  uint16_t offset;    // words from the start of the block's atoms
  uint16_t pinned;
};

ListDescriptor lists[LIST_COUNT];
ListCursor cursors[kCursorSlots];

// ---- Blocks ---------------------------------------------------------------------

uint16_t* LockBlock(uint16_t handle) {
  return handle ? static_cast<uint16_t*>(GlobalLock(HGLOBAL(handle))) : nullptr;
}
void UnlockBlock(uint16_t handle) { GlobalUnlock(HGLOBAL(handle)); }

uint16_t NextOf(const uint16_t* b) { return AtomWord(b, kBlockNext); }
uint16_t PrevOf(const uint16_t* b) { return AtomWord(b, kBlockPrev); }
uint16_t UsedOf(const uint16_t* b) { return AtomWord(b, kBlockUsed); }
void SetNext(uint16_t* b, uint16_t h) { SetAtomWord(b, kBlockNext, h); }
void SetPrev(uint16_t* b, uint16_t h) { SetAtomWord(b, kBlockPrev, h); }
void SetUsed(uint16_t* b, uint16_t n) { SetAtomWord(b, kBlockUsed, n); }

// A lock held on one block for the length of one operation.
struct BlockRef {
  uint16_t handle = 0;
  uint16_t* words = nullptr;
  BlockRef() = default;
  explicit BlockRef(uint16_t h) : handle(h), words(LockBlock(h)) {}
  BlockRef(const BlockRef&) = delete;
  BlockRef& operator=(const BlockRef&) = delete;
  ~BlockRef() { Release(); }
  void Reset(uint16_t h) {
    Release();
    handle = h;
    words = LockBlock(h);
  }
  void Release() {
    if (words) UnlockBlock(handle);
    words = nullptr;
  }
  uint16_t* At(uint16_t offset) const { return words + kBlockHeaderWords + offset; }
  uint16_t Used() const { return UsedOf(words); }
};

// A fresh, empty, unlinked block; 0 when memory fails.
uint16_t NewBlock() {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, kListBlockBytes);
  if (!h) return 0;
  uint16_t* b = static_cast<uint16_t*>(GlobalLock(h));
  if (!b) {
    GlobalFree(h);
    return 0;
  }
  SetNext(b, 0);
  SetPrev(b, 0);
  SetUsed(b, 0);
  GlobalUnlock(h);
  return static_cast<uint16_t>(h);
}

void FreeBlock(uint16_t h) { GlobalFree(HGLOBAL(h)); }

// Blocks an operation needs, allocated before anything changes so that a
// lack of memory leaves the list as it was; the ones not taken are freed.
struct SpareBlocks {
  uint16_t handles[2] = {0, 0};
  int count = 0;
  bool Get(int n) {
    for (count = 0; count < n; ++count)
      if (!(handles[count] = NewBlock())) return false;
    return true;
  }
  uint16_t Take() {
    for (uint16_t& h : handles)
      if (h) {
        uint16_t t = h;
        h = 0;
        return t;
      }
    return 0;
  }
  ~SpareBlocks() {
    for (uint16_t h : handles)
      if (h) FreeBlock(h);
  }
};

void WriteHeadOrEnd(uint16_t* atom, uint8_t type, int16_t list) {
  SetAtomHeader(atom, 0, type, kHeadEndWords);
  SetAtomWord(atom, 2, uint16_t(list));
}

uint8_t HeadType(int16_t list) { return list == LIST_DOCUMENT ? AT_HEAD_DOCUMENT : AT_HEAD; }

bool IsHeadOrEnd(uint8_t type) {
  return type == AT_HEAD_DOCUMENT || type == AT_HEAD || type == AT_HEAD_OLD || type == AT_END;
}

// The length of the atom at offset, or 0 when its length word does not fit
// it inside the block's used words (a damaged block is never walked past).
uint16_t StoredLength(const BlockRef& b, uint16_t offset) {
  uint16_t used = b.Used();
  if (used > kMax || offset + 2u > used) return 0;
  uint16_t length = AtomLength(b.At(offset));
  if (length < 2 || offset + length > used) return 0;
  return length;
}

// Links the fresh block after the given one (which is locked): the
// following block's prev, or the descriptor's lastBlock, points at it.
uint16_t LinkAfter(int16_t list, BlockRef& given, BlockRef& fresh) {
  uint16_t following = NextOf(given.words);
  if (following) {
    BlockRef f(following);
    if (!f.words) return LS_LOCK_FAILED;
    SetPrev(f.words, fresh.handle);
  } else {
    lists[list].lastBlock = fresh.handle;
  }
  SetNext(fresh.words, following);
  SetPrev(fresh.words, given.handle);
  SetNext(given.words, fresh.handle);
  return LS_OK;
}

// ---- Lists ----------------------------------------------------------------------

bool InRange(int list) { return list >= 0 && list < LIST_COUNT; }
bool InUse(int list) { return InRange(list) && lists[list].inUse; }

bool PassesFilter(int list, uint16_t filter) {
  if (!InUse(list)) return false;
  if (list == ListCurrentLayer) return true;
  uint8_t high = uint8_t(filter >> 8);
  const ListDescriptor& d = lists[list];
  if ((high & 0xB0) == 0xB0 && d.locked) return false;
  if ((high & 0xA0) == 0xA0 && d.hidden) return false;
  return true;
}

// The first list from 'from' to 'to' that passes the filter, or -1.
int FindList(int from, int to, uint16_t filter) {
  if (from < 0) from = 0;
  if (to >= LIST_COUNT) to = LIST_COUNT - 1;
  for (int l = from; l <= to; ++l)
    if (PassesFilter(l, filter)) return l;
  return -1;
}

bool AnyCursorNames(int list) {
  for (int i = 1; i < kCursorSlots; ++i)
    if (cursors[i].taken && cursors[i].list == list) return true;
  return false;
}

void SwitchCursors(int from, int to) {
  for (int i = 1; i < kCursorSlots; ++i)
    if (cursors[i].taken && cursors[i].list == from) cursors[i].list = int16_t(to);
}

void ClearDescriptor(ListDescriptor& d) {
  d.firstBlock = d.lastBlock = 0;
  d.drawInLayerColour = d.locked = d.hidden = d.inUse = 0;
  std::memset(d.name, 0, sizeof d.name);
}

// Frees a chain of blocks from its last block backwards.
uint16_t FreeChain(uint16_t last) {
  while (last) {
    uint16_t* b = LockBlock(last);
    if (!b) return LS_LOCK_FAILED;
    uint16_t prev = PrevOf(b);
    UnlockBlock(last);
    FreeBlock(last);
    last = prev;
  }
  return LS_OK;
}

// ---- Cursors --------------------------------------------------------------------

bool ValidCursor(uint16_t id) {
  if (id < 1 || id >= kCursorSlots) return false;
  const ListCursor& c = cursors[id];
  return c.taken && c.block != 0 && InUse(c.list);
}

uint16_t Pin(ListCursor& c) {
  if (c.pinned) return LS_OK;
  uint16_t* p = LockBlock(c.block);
  if (!p) return LS_LOCK_FAILED;
  c.pointer = p;
  c.pinned = 1;
  return LS_OK;
}

void Unpin(ListCursor& c) {
  if (c.pinned) UnlockBlock(c.block);
  c.pinned = 0;
  c.pointer = nullptr;
}

// Stands the cursor at offset of block, pinned; on a lock failure it stays
// where it stood.
uint16_t PlaceCursor(ListCursor& c, uint16_t block, uint16_t offset) {
  if (c.block != block || !c.pinned) {
    uint16_t* p = LockBlock(block);
    if (!p) return LS_LOCK_FAILED;
    Unpin(c);
    c.block = block;
    c.pointer = p;
    c.pinned = 1;
  }
  c.offset = offset;
  return LS_OK;
}

void FreeSlot(ListCursor& c) {
  Unpin(c);
  c = ListCursor{0xFFFF, false, -1, 0, nullptr, 0, 0};
}

uint16_t* CursorAtom(const ListCursor& c) { return c.pointer + kBlockHeaderWords + c.offset; }

// Another positioned cursor in the same block at or after offset (strictly
// after it when 'strictly' is set), which an edit at offset would overrun.
bool CursorInTheWay(uint16_t self, uint16_t block, uint16_t offset, bool strictly) {
  for (int i = 1; i < kCursorSlots; ++i) {
    const ListCursor& c = cursors[i];
    if (i == self || !c.taken || c.block != block) continue;
    if (strictly ? c.offset > offset : c.offset >= offset) return true;
  }
  return false;
}

// Moves count words from src at srcOffset to dst at dstOffset (the blocks
// may be the same; the copy is safe for overlapping runs). Between two
// blocks the used counts follow. Every cursor standing inside the run moves
// with its atom, re-pinned in the destination when it was pinned.
void MoveWords(BlockRef& src, uint16_t srcOffset, BlockRef& dst, uint16_t dstOffset, uint16_t count) {
  if (count) std::memmove(dst.At(dstOffset), src.At(srcOffset), count * 2u);
  bool sameBlock = src.handle == dst.handle;
  if (!sameBlock) {
    SetUsed(dst.words, uint16_t(dst.Used() + count));
    SetUsed(src.words, uint16_t(src.Used() - count));
  }
  for (int i = 1; i < kCursorSlots; ++i) {
    ListCursor& c = cursors[i];
    if (!c.taken || c.block != src.handle || c.offset < srcOffset || c.offset >= srcOffset + count) continue;
    c.offset = uint16_t(c.offset - srcOffset + dstOffset);
    if (!sameBlock) {
      if (c.pinned) {
        UnlockBlock(src.handle);
        c.pointer = LockBlock(dst.handle);  // dst is locked, so this cannot fail
      }
      c.block = dst.handle;
    }
  }
}

// Copies the data into a block at offset (the room is already there).
void PutData(BlockRef& b, uint16_t offset, const uint16_t* data, uint16_t count) {
  if (count) std::memcpy(b.At(offset), data, count * 2u);
}

// Opens the gap of n words at offset and copies the data into it.
void InsertInPlace(BlockRef& b, uint16_t offset, const uint16_t* data, uint16_t n) {
  uint16_t used = b.Used();
  MoveWords(b, offset, b, uint16_t(offset + n), uint16_t(used - offset));
  PutData(b, offset, data, n);
  SetUsed(b.words, uint16_t(used + n));
}

// Words to add must be whole atoms: each length word at least 2 and none
// running past the data given.
uint16_t CheckData(const uint16_t* data, uint16_t count) {
  if (!data || count > kMax) return LS_NOTHING_TO_ADD;
  uint16_t i = 0;
  while (i < count) {
    if (count - i < 2) return LS_NOTHING_TO_ADD;
    uint16_t length = AtomLength(data + i);
    if (length < 2 || length > count - i) return LS_NOTHING_TO_ADD;
    i = uint16_t(i + length);
  }
  return LS_OK;
}

// The checks shared by the edits at a cursor: a valid cursor on a readable
// atom of its pinned block.
uint16_t EditCursor(uint16_t id, BlockRef& b, uint16_t* length) {
  if (!ValidCursor(id)) return LS_BAD_CURSOR;
  ListCursor& c = cursors[id];
  if (uint16_t st = Pin(c)) return st;
  b.Reset(c.block);
  if (!b.words) return LS_LOCK_FAILED;
  *length = StoredLength(b, c.offset);
  if (!*length) return LS_LOCK_FAILED;
  return LS_OK;
}

bool StandsOnHead(const BlockRef& b, uint16_t offset) {
  uint8_t type = AtomTypeByte(b.At(offset));
  return type == AT_HEAD_DOCUMENT || type == AT_HEAD || type == AT_HEAD_OLD;
}

// ---- Operations -----------------------------------------------------------------

// The font engine keeps a cursor on the glyph cache between calls; it lets
// go of it before the store hands out its cursor slots afresh.
void ReleaseFontEngineCursor() {
  FontRequest release{};
  TextServices.fontEngine(FE_RELEASE_CACHE, &release);
}

uint16_t InitStore() {
  ReleaseFontEngineCursor();
  for (ListCursor& c : cursors) c = ListCursor{0xFFFF, false, -1, 0, nullptr, 0, 0};
  for (ListDescriptor& d : lists) ClearDescriptor(d);
  return LS_OK;
}

uint16_t DeleteList(int16_t list);

uint16_t FreeAll() {
  ReleaseFontEngineCursor();
  for (int i = 1; i < kCursorSlots; ++i) FreeSlot(cursors[i]);
  for (int l = 0; l < LIST_COUNT; ++l)
    if (lists[l].inUse) DeleteList(int16_t(l));
  return LS_OK;
}

uint16_t CreateList(int16_t list) {
  if (!InRange(list)) return LS_BAD_LIST;
  if (lists[list].inUse) return LS_BUSY;
  uint16_t h = NewBlock();
  if (!h) return LS_NO_MEMORY;
  BlockRef b(h);
  if (!b.words) {
    FreeBlock(h);
    return LS_NO_MEMORY;
  }
  WriteHeadOrEnd(b.At(0), HeadType(list), list);
  WriteHeadOrEnd(b.At(kHeadEndWords), AT_END, list);
  SetUsed(b.words, 2 * kHeadEndWords);
  ListDescriptor& d = lists[list];
  d.firstBlock = d.lastBlock = h;
  d.drawInLayerColour = d.locked = d.hidden = 0;
  d.inUse = 1;
  LoadStringInto(IDS_UNNAMED_LAYER, d.name, sizeof d.name);
  return LS_OK;
}

uint16_t DeleteList(int16_t list) {
  if (!InUse(list)) return LS_BAD_LIST;
  if (AnyCursorNames(list)) return LS_BUSY;
  ListDescriptor& d = lists[list];
  if (uint16_t st = FreeChain(d.lastBlock)) return st;
  d.inUse = 0;
  d.firstBlock = d.lastBlock = 0;
  return LS_OK;
}

uint16_t AppendAtoms(int16_t list, const uint16_t* data, uint16_t count) {
  if (!InUse(list) || !lists[list].lastBlock) return LS_BAD_LIST;
  if (uint16_t st = CheckData(data, count)) return st;
  BlockRef last(lists[list].lastBlock);
  if (!last.words) return LS_LOCK_FAILED;
  uint16_t used = last.Used();
  if (used < kHeadEndWords || used > kMax || AtomTypeByte(last.At(used - kHeadEndWords)) != AT_END)
    return LS_LOCK_FAILED;
  uint16_t endAt = uint16_t(used - kHeadEndWords);

  if (used + count <= kMax) {
    // The data takes the end atom's place and a new end atom follows it.
    PutData(last, endAt, data, count);
    WriteHeadOrEnd(last.At(uint16_t(endAt + count)), AT_END, list);
    SetUsed(last.words, uint16_t(used + count));
    return LS_OK;
  }

  // A new block takes the data and the end atom. A record that fills a
  // block by itself leaves no room for the end atom, which then gets a
  // block of its own, so that no block ever holds more than 16256 words.
  bool endApart = count + kHeadEndWords > kMax;
  SpareBlocks spare;
  if (!spare.Get(endApart ? 2 : 1)) return LS_NO_MEMORY;
  BlockRef fresh(spare.handles[0]);
  BlockRef endBlock(endApart ? spare.handles[1] : 0);
  if (!fresh.words || (endApart && !endBlock.words)) return LS_NO_MEMORY;
  if (uint16_t st = LinkAfter(list, last, fresh)) return st;
  spare.Take();
  if (endApart) {
    LinkAfter(list, fresh, endBlock);  // fresh has no follower, nothing to lock
    spare.Take();
  }
  SetUsed(last.words, endAt);
  PutData(fresh, 0, data, count);
  if (endApart) {
    SetUsed(fresh.words, count);
    WriteHeadOrEnd(endBlock.At(0), AT_END, list);
    SetUsed(endBlock.words, kHeadEndWords);
  } else {
    WriteHeadOrEnd(fresh.At(count), AT_END, list);
    SetUsed(fresh.words, uint16_t(count + kHeadEndWords));
  }
  // Cursors that stood on the old end atom stand, as after an append within
  // the block, on the first appended atom.
  for (int i = 1; i < kCursorSlots; ++i) {
    ListCursor& c = cursors[i];
    if (!c.taken || c.block != last.handle || c.offset < endAt) continue;
    if (c.pinned) {
      UnlockBlock(last.handle);
      c.pointer = LockBlock(fresh.handle);
    }
    c.block = fresh.handle;
    c.offset = 0;
  }
  return LS_OK;
}

uint16_t InsertBefore(ListRequest* rq) {
  BlockRef b;
  uint16_t length;
  if (uint16_t st = EditCursor(rq->cursor, b, &length)) return st;
  if (uint16_t st = CheckData(rq->data, rq->count)) return st;
  ListCursor& c = cursors[rq->cursor];
  uint16_t off = c.offset, used = b.Used(), n = rq->count;
  // Nothing may come before a list's head atom.
  if (StandsOnHead(b, off)) return LS_BAD_LIST;
  if (CursorInTheWay(rq->cursor, c.block, off, false)) return LS_CURSOR_IN_THE_WAY;

  if (used + n <= kMax) {
    InsertInPlace(b, off, rq->data, n);
  } else {
    uint16_t tail = uint16_t(used - off);
    bool dataAlone = off + n > kMax && n + tail > kMax;
    SpareBlocks spare;
    if (!spare.Get(dataAlone ? 2 : 1)) return LS_NO_MEMORY;
    BlockRef second(spare.handles[0]);
    BlockRef third(dataAlone ? spare.handles[1] : 0);
    if (!second.words || (dataAlone && !third.words)) return LS_NO_MEMORY;
    if (uint16_t st = LinkAfter(c.list, b, second)) return st;
    spare.Take();
    MoveWords(b, off, second, 0, tail);  // the cursor goes with its atom
    if (off + n <= kMax) {
      PutData(b, off, rq->data, n);
      SetUsed(b.words, uint16_t(off + n));
    } else if (n + tail <= kMax) {
      InsertInPlace(second, 0, rq->data, n);
    } else {
      LinkAfter(c.list, b, third);  // between the cursor's block and the tail
      spare.Take();
      PutData(third, 0, rq->data, n);
      SetUsed(third.words, n);
    }
  }
  rq->atom = CursorAtom(c);
  rq->currentList = c.list;
  return LS_OK;
}

uint16_t InsertAfter(ListRequest* rq) {
  BlockRef b;
  uint16_t length;
  if (uint16_t st = EditCursor(rq->cursor, b, &length)) return st;
  if (uint16_t st = CheckData(rq->data, rq->count)) return st;
  ListCursor& c = cursors[rq->cursor];
  if (AtomTypeByte(b.At(c.offset)) == AT_END) {
    // After an end atom the insertion goes behind the head atom of the next
    // list of the range.
    int next = FindList(c.list + 1, rq->lastList, rq->filter);
    if (next < 0) return LS_BAD_LIST;
    uint16_t first = lists[next].firstBlock;
    if (CursorInTheWay(rq->cursor, first, 0, true)) return LS_CURSOR_IN_THE_WAY;
    if (uint16_t st = PlaceCursor(c, first, 0)) return st;
    c.list = int16_t(next);
    b.Reset(first);
    if (!b.words) return LS_LOCK_FAILED;
    length = StoredLength(b, 0);
    if (!length) return LS_LOCK_FAILED;
  } else if (CursorInTheWay(rq->cursor, c.block, c.offset, true)) {
    return LS_CURSOR_IN_THE_WAY;
  }
  uint16_t used = b.Used(), n = rq->count;
  uint16_t at = uint16_t(c.offset + length);

  if (used + n <= kMax) {
    InsertInPlace(b, at, rq->data, n);
    c.offset = at;
  } else {
    uint16_t tail = uint16_t(used - at);
    bool dataAlone = at + n > kMax;
    SpareBlocks spare;
    if (!spare.Get((tail ? 1 : 0) + (dataAlone ? 1 : 0))) return LS_NO_MEMORY;
    BlockRef second(tail ? spare.handles[0] : 0);
    BlockRef third(dataAlone ? spare.handles[tail ? 1 : 0] : 0);
    if ((tail && !second.words) || (dataAlone && !third.words)) return LS_NO_MEMORY;
    if (tail) {
      if (uint16_t st = LinkAfter(c.list, b, second)) return st;
      spare.Take();
      MoveWords(b, at, second, 0, tail);
    }
    if (dataAlone) {
      if (uint16_t st = LinkAfter(c.list, b, third)) return st;
      spare.Take();
      PutData(third, 0, rq->data, n);
      SetUsed(third.words, n);
      if (uint16_t st = PlaceCursor(c, third.handle, 0)) return st;
    } else {
      PutData(b, at, rq->data, n);
      SetUsed(b.words, uint16_t(at + n));
      c.offset = at;
    }
  }
  rq->atom = CursorAtom(c);
  rq->currentList = c.list;
  return LS_OK;
}

// Steps of the balanced insert when the block cannot simply take the data
// and the tail does not fit in front of the next block.
uint16_t InsertBalancedSplit(ListRequest* rq, BlockRef& b, uint16_t following) {
  ListCursor& c = cursors[rq->cursor];
  uint16_t off = c.offset, used = b.Used(), n = rq->count;
  uint16_t tail = uint16_t(used - off);
  if (off >= kHalf && n < kHalf && following) {
    // The tail goes into a new block, topped up from the front of the next
    // block to about half, and the data goes in front of the tail.
    BlockRef next(following);
    if (!next.words) return LS_LOCK_FAILED;
    uint16_t nextUsed = next.Used(), taken = 0;
    for (;;) {
      uint16_t len = StoredLength(next, taken);
      if (!len || taken + len >= nextUsed) break;      // the next block keeps its last atom
      if (tail + taken >= kHalf) break;                // one atom may cross the half
      if (tail + taken + len + n > kMax) break;        // but the block must still take the data
      taken = uint16_t(taken + len);
    }
    SpareBlocks spare;
    if (!spare.Get(1)) return LS_NO_MEMORY;
    BlockRef second(spare.handles[0]);
    if (!second.words) return LS_NO_MEMORY;
    if (uint16_t st = LinkAfter(c.list, b, second)) return st;
    spare.Take();
    MoveWords(b, off, second, 0, tail);
    MoveWords(next, 0, second, tail, taken);
    MoveWords(next, taken, next, 0, next.Used());
    InsertInPlace(second, 0, rq->data, n);
  } else {
    bool dataAlone = off + n > kMax;
    SpareBlocks spare;
    if (!spare.Get(dataAlone ? 2 : 1)) return LS_NO_MEMORY;
    BlockRef second(spare.handles[0]);
    BlockRef third(dataAlone ? spare.handles[1] : 0);
    if (!second.words || (dataAlone && !third.words)) return LS_NO_MEMORY;
    if (uint16_t st = LinkAfter(c.list, b, second)) return st;
    spare.Take();
    MoveWords(b, off, second, 0, tail);
    if (dataAlone) {
      LinkAfter(c.list, b, third);
      spare.Take();
      PutData(third, 0, rq->data, n);
      SetUsed(third.words, n);
    } else {
      PutData(b, off, rq->data, n);
      SetUsed(b.words, uint16_t(off + n));
    }
  }
  rq->atom = CursorAtom(c);
  rq->currentList = c.list;
  return LS_OK;
}

// Insert before the cursor's atom, splitting a full block so that both parts
// keep room (used when an edited object goes in front of its old version).
// Other cursors are never refused; every move keeps them in step.
uint16_t InsertBalanced(ListRequest* rq) {
  BlockRef b;
  uint16_t length;
  if (uint16_t st = EditCursor(rq->cursor, b, &length)) return st;
  if (uint16_t st = CheckData(rq->data, rq->count)) return st;
  ListCursor& c = cursors[rq->cursor];
  uint16_t off = c.offset, used = b.Used(), n = rq->count;
  if (StandsOnHead(b, off)) return LS_BAD_LIST;
  uint16_t following = NextOf(b.words);

  if (used + n <= kMax) {
    InsertInPlace(b, off, rq->data, n);
  } else if (n < kHalf && off < kHalf) {
    // Keep the atoms that end below the half in this block, move the rest
    // into a new one.
    uint16_t keep = off;
    for (;;) {
      uint16_t len = StoredLength(b, keep);
      if (!len) return LS_LOCK_FAILED;
      if (keep + len < kHalf && keep + len < used)
        keep = uint16_t(keep + len);
      else
        break;
    }
    SpareBlocks spare;
    if (!spare.Get(1)) return LS_NO_MEMORY;
    BlockRef second(spare.handles[0]);
    if (!second.words) return LS_NO_MEMORY;
    if (uint16_t st = LinkAfter(c.list, b, second)) return st;
    spare.Take();
    MoveWords(b, keep, second, 0, uint16_t(used - keep));
    if (keep == off) {
      PutData(b, off, rq->data, n);
      SetUsed(b.words, uint16_t(off + n));
    } else {
      InsertInPlace(b, off, rq->data, n);
    }
  } else if (off + n < kMax && following) {
    BlockRef next(following);
    if (!next.words) return LS_LOCK_FAILED;
    uint16_t tail = uint16_t(used - off);
    if (tail + next.Used() < kMax) {
      // The tail fits in front of the next block's atoms.
      MoveWords(next, 0, next, tail, next.Used());
      MoveWords(b, off, next, 0, tail);
      PutData(b, off, rq->data, n);
      SetUsed(b.words, uint16_t(off + n));
      rq->atom = CursorAtom(c);
      rq->currentList = c.list;
      return LS_OK;
    }
    next.Release();
    return InsertBalancedSplit(rq, b, following);
  } else {
    return InsertBalancedSplit(rq, b, following);
  }
  rq->atom = CursorAtom(c);
  rq->currentList = c.list;
  return LS_OK;
}
uint16_t DeleteAtCursor(ListRequest* rq) {
  BlockRef b;
  uint16_t length;
  if (uint16_t st = EditCursor(rq->cursor, b, &length)) return st;
  ListCursor& c = cursors[rq->cursor];
  uint16_t off = c.offset, used = b.Used();
  // Head and end atoms hold the list together; they are never deleted.
  if (IsHeadOrEnd(AtomTypeByte(b.At(off)))) return LS_LOCK_FAILED;
  if (CursorInTheWay(rq->cursor, c.block, off, false)) return LS_CURSOR_IN_THE_WAY;

  if (off + length < used) {
    MoveWords(b, uint16_t(off + length), b, off, uint16_t(used - off - length));
    SetUsed(b.words, uint16_t(used - length));
  } else {
    // The last atom of its block: the cursor goes on to the next block, and
    // a middle block left empty is unlinked and freed.
    uint16_t following = NextOf(b.words), previous = PrevOf(b.words);
    if (!following) return LS_LOCK_FAILED;
    BlockRef next(following);
    if (!next.words) return LS_LOCK_FAILED;
    bool unlink = off == 0 && previous;
    BlockRef prev(unlink ? previous : 0);
    if (unlink && !prev.words) return LS_LOCK_FAILED;
    if (uint16_t st = PlaceCursor(c, following, 0)) return st;
    SetUsed(b.words, off);
    if (unlink) {
      SetNext(prev.words, following);
      SetPrev(next.words, previous);
      uint16_t freed = b.handle;
      b.Release();
      FreeBlock(freed);
    }
  }
  rq->atom = CursorAtom(c);
  rq->currentList = c.list;
  return LS_OK;
}

uint16_t First(ListRequest* rq) {
  if (!InRange(rq->firstList) || !InRange(rq->lastList) || rq->firstList > rq->lastList) return LS_BAD_LIST;
  if (rq->cursor < 1 || rq->cursor >= kCursorSlots || !cursors[rq->cursor].taken) return LS_BAD_CURSOR;
  int list = FindList(rq->firstList, rq->lastList, rq->filter);
  if (list < 0) return LS_END;
  ListCursor& c = cursors[rq->cursor];
  if (uint16_t st = PlaceCursor(c, lists[list].firstBlock, 0)) return st;
  c.list = int16_t(list);
  rq->atom = CursorAtom(c);
  rq->currentList = c.list;
  return LS_OK;
}

uint16_t Current(ListRequest* rq) {
  if (!ValidCursor(rq->cursor)) return LS_BAD_CURSOR;
  ListCursor& c = cursors[rq->cursor];
  if (uint16_t st = Pin(c)) return st;
  if (c.offset >= UsedOf(c.pointer)) return LS_LOCK_FAILED;
  rq->atom = CursorAtom(c);
  rq->currentList = c.list;
  return LS_OK;
}

uint16_t Next(ListRequest* rq) {
  if (!ValidCursor(rq->cursor)) return LS_BAD_CURSOR;
  ListCursor& c = cursors[rq->cursor];
  if (uint16_t st = Pin(c)) return st;
  uint16_t following;
  {
    BlockRef b(c.block);
    if (!b.words) return LS_LOCK_FAILED;
    uint16_t length = StoredLength(b, c.offset);
    if (!length) return LS_LOCK_FAILED;
    uint16_t next = uint16_t(c.offset + length);
    if (next < b.Used()) {
      c.offset = next;
      rq->atom = CursorAtom(c);
      rq->currentList = c.list;
      return LS_OK;
    }
    following = NextOf(b.words);
  }
  // On to the next block of the list that holds atoms.
  while (following) {
    BlockRef f(following);
    if (!f.words) return LS_LOCK_FAILED;
    if (f.Used() > 0) {
      if (uint16_t st = PlaceCursor(c, following, 0)) return st;
      rq->atom = CursorAtom(c);
      rq->currentList = c.list;
      return LS_OK;
    }
    following = NextOf(f.words);
  }
  // On to the next list of the range that passes the filter.
  int list = FindList(c.list + 1, rq->lastList, rq->filter);
  if (list < 0) {
    Unpin(c);
    return LS_END;
  }
  if (uint16_t st = PlaceCursor(c, lists[list].firstBlock, 0)) return st;
  c.list = int16_t(list);
  rq->atom = CursorAtom(c);
  rq->currentList = c.list;
  return LS_OK;
}

uint16_t OpenCursor(uint16_t owner) {
  for (uint16_t i = 1; i < kCursorSlots; ++i) {
    if (cursors[i].taken) continue;
    cursors[i] = ListCursor{owner, true, -1, 0, nullptr, 0, 0};
    return i;
  }
  return 0;
}

uint16_t CloneCursor(uint16_t id) {
  if (!ValidCursor(id)) return 0;
  uint16_t clone = OpenCursor(cursors[id].owner);
  if (!clone) return 0;
  const ListCursor& c = cursors[id];
  cursors[clone].list = c.list;
  cursors[clone].block = c.block;
  cursors[clone].offset = c.offset;
  return clone;
}

uint16_t CloseCursor(uint16_t id) {
  if (id < 1 || id >= kCursorSlots) return LS_BAD_CURSOR;
  FreeSlot(cursors[id]);
  return LS_OK;
}

// Rewrites the list number (and type) of the head atom of a block.
uint16_t RetagHead(uint16_t block, int16_t list, bool setType) {
  BlockRef b(block);
  if (!b.words) return LS_LOCK_FAILED;
  if (b.Used() < kHeadEndWords) return LS_LOCK_FAILED;
  if (setType) SetAtomTypeByte(b.At(0), HeadType(list));
  SetAtomWord(b.At(0), 2, uint16_t(list));
  return LS_OK;
}

uint16_t MoveList(int16_t from, int16_t to) {
  if (!InUse(from) || !InRange(to) || lists[to].inUse) return LS_BAD_LIST;
  SwitchCursors(from, to);
  if (uint16_t st = RetagHead(lists[from].firstBlock, to, false)) {
    SwitchCursors(to, from);
    return st;
  }
  // The end atom keeps the old number; compaction sets it again.
  lists[to] = lists[from];
  uint32_t colour = lists[from].layerColour;
  ClearDescriptor(lists[from]);
  lists[from].layerColour = colour;
  return LS_OK;
}

bool IsLayer(int list) { return list >= LIST_FIRST_LAYER && list <= LIST_LAST_LAYER; }

uint16_t GetDescriptor(ListRequest* rq) {
  if (!IsLayer(rq->list) || !rq->descriptor) return LS_BAD_LIST;
  *rq->descriptor = lists[rq->list];
  return LS_OK;
}

uint16_t SetDescriptor(ListRequest* rq) {
  if (!IsLayer(rq->lastList) || !rq->descriptor) return LS_BAD_LIST;
  bool switched = IsLayer(rq->firstList);
  if (switched) SwitchCursors(rq->firstList, rq->lastList);
  // A descriptor of a list not in use has no blocks, so no head to retag.
  const ListDescriptor& d = *rq->descriptor;
  if (d.inUse || d.firstBlock) {
    if (uint16_t st = RetagHead(d.firstBlock, rq->lastList, true)) {
      if (switched) SwitchCursors(rq->lastList, rq->firstList);
      return st;
    }
  }
  lists[rq->lastList] = d;
  return LS_OK;
}

// Rebuilds list L in the scratch list 256 without its deleted atoms (and,
// by the flags, without old versions, or with every record rebuilt), then
// gives L the new blocks. L is never replaced by a partial copy.
uint16_t CompactList(int16_t list, uint16_t flags) {
  if (!InUse(list)) return LS_BAD_LIST;
  if (list == LIST_GLYPH_CACHE) ReleaseFontEngineCursor();
  if (AnyCursorNames(list)) return LS_BUSY;
  if (uint16_t st = CreateList(LIST_SCRATCH)) return st;

  ListRequest walk{};
  walk.owner = ListDocumentId;
  walk.cursor = OpenCursor(ListDocumentId);
  walk.firstList = walk.lastList = list;
  walk.filter = LF_ALL;
  uint16_t st = walk.cursor ? First(&walk) : uint16_t(LS_BAD_CURSOR);

  bool rebuild = flags & LC_REBUILD;
  uint16_t* buffer = nullptr;
  AttributeSet saved;
  if (st == LS_OK && rebuild) {
    buffer = static_cast<uint16_t*>(AtomBuffer ? GlobalLock(AtomBuffer) : nullptr);
    if (buffer)
      SaveAttributes(&saved);  // rebuilding makes each record's attributes current
    else
      st = LS_LOCK_FAILED;
  }
  while (st == LS_OK) {
    const uint16_t* atom = walk.atom;
    uint8_t type = AtomTypeByte(atom);
    bool keep = type != AT_DELETED && !IsHeadOrEnd(type) && !((flags & LC_DROP_OLD_VERSIONS) && IsOldVersion(atom));
    if (keep) {
      if (!rebuild)
        st = AppendAtoms(LIST_SCRATCH, atom, AtomLength(atom));
      else if (uint16_t rebuilt = AtomRebuild(buffer, atom))
        // A record refused as damaged fails the compaction, and the list stays as it was.
        st = IsStatusError(rebuilt) ? rebuilt : AppendAtoms(LIST_SCRATCH, buffer, AtomLength(buffer));
      if (IsStatusError(st)) break;
    }
    CheckUserAbort();  // keeps the busy cursor moving; compaction does not stop
    st = Next(&walk);
  }
  if (st == LS_END) st = LS_OK;
  if (buffer) {
    RestoreAttributes(&saved);
    GlobalUnlock(AtomBuffer);
  }
  if (walk.cursor) CloseCursor(walk.cursor);
  if (st != LS_OK) {
    DeleteList(LIST_SCRATCH);
    return st;
  }

  ListDescriptor& d = lists[list];
  ListDescriptor& scratch = lists[LIST_SCRATCH];
  FreeChain(d.lastBlock);
  d.firstBlock = scratch.firstBlock;
  d.lastBlock = scratch.lastBlock;
  ClearDescriptor(scratch);
  if (uint16_t rst = RetagHead(d.firstBlock, list, true)) return rst;
  BlockRef last(d.lastBlock);
  if (!last.words) return LS_LOCK_FAILED;
  uint16_t used = last.Used();
  if (used >= kHeadEndWords && AtomTypeByte(last.At(uint16_t(used - kHeadEndWords))) == AT_END)
    SetAtomWord(last.At(uint16_t(used - kHeadEndWords)), 2, uint16_t(list));
  return LS_OK;
}

uint16_t Compact(ListRequest* rq) {
  if (!InRange(rq->firstList) || !InRange(rq->lastList) || rq->firstList > rq->lastList) return LS_BAD_LIST;
  for (int l = rq->firstList; l <= rq->lastList; ++l) {
    if (!lists[l].inUse) continue;
    if (uint16_t st = CompactList(int16_t(l), rq->filter)) return st;
  }
  return LS_OK;
}

uint16_t Dispatch(uint16_t op, ListRequest* rq) {
  switch (op) {
    case LM_INIT: return InitStore();
    case LM_FREE_ALL: return FreeAll();
    case LM_CREATE: return CreateList(rq->list);
    case LM_DELETE_LIST: return DeleteList(rq->list);
    case LM_COMPACT: return Compact(rq);
    case LM_MOVE_LIST: return MoveList(rq->firstList, rq->lastList);
    case LM_APPEND: return AppendAtoms(rq->list, rq->data, rq->count);
    case LM_INSERT_BEFORE: return InsertBefore(rq);
    case LM_INSERT_AFTER: return InsertAfter(rq);
    case LM_DELETE: return DeleteAtCursor(rq);
    case LM_FIRST: return First(rq);
    case LM_CURRENT: return Current(rq);
    case LM_NEXT: return Next(rq);
    case LM_SAVE_KEEP_OPEN:
    case LM_SAVE_LISTS:
    case LM_SAVE_MEMORY:
    case LM_OPEN_KEEP_OPEN:
    case LM_READ_FILE:
    case LM_READ_MEMORY:
    case LM_READ_LISTS_FILE:
    case LM_READ_LISTS_MEMORY:
    case LM_SAVE:
      return ListFileOperation(op, rq);
    case LM_OPEN_CURSOR: return rq->cursor = OpenCursor(rq->owner);
    case LM_CLONE_CURSOR: return CloneCursor(rq->cursor);
    case LM_CLOSE_CURSOR: return CloseCursor(rq->cursor);
    case LM_GET_DESCRIPTOR: return GetDescriptor(rq);
    case LM_SET_DESCRIPTOR: return SetDescriptor(rq);
    case LM_INSERT_BALANCED: return InsertBalanced(rq);
  }
  return LS_BAD_LIST;
}

}  // namespace

uint16_t ListMgr(uint16_t op, ListRequest* rq) {
  ListRequest none{};
  if (!rq) rq = &none;
  uint16_t st = Dispatch(op, rq);
  if (IsStatusError(st)) Trace("ListMgr error = %x", st);
  return st;
}

ListDescriptor* ListDescriptorOf(int16_t list) { return InRange(list) ? &lists[list] : nullptr; }

bool ListBlockUsage(int16_t list, std::vector<uint16_t>* used) {
  used->clear();
  if (!InUse(list)) return false;
  uint16_t h = lists[list].firstBlock, prev = 0;
  while (h) {
    BlockRef b(h);
    if (!b.words || PrevOf(b.words) != prev || used->size() > 0xFFFF) return false;  // a loop
    used->push_back(b.Used());
    prev = h;
    h = NextOf(b.words);
  }
  return prev == lists[list].lastBlock;
}

bool ListHasCursor(int16_t list) { return AnyCursorNames(list); }

uint16_t ListWalkBlocks(int16_t list, uint16_t filter, ListBlockVisitor visitor, void* argument) {
  if (!InRange(list)) return LS_BAD_LIST;
  if (!PassesFilter(list, filter)) return LS_OK;
  for (uint16_t h = lists[list].firstBlock; h;) {
    BlockRef b(h);
    if (!b.words || b.Used() > kMax) return LS_LOCK_FAILED;
    if (b.Used())
      if (uint16_t st = visitor(b.At(0), b.Used(), argument)) return st;
    h = NextOf(b.words);
  }
  return LS_OK;
}
