// The object store: every record of the one drawing, kept in 260 lists.
// Each list is a chain of 32 KB global memory blocks holding atoms one after
// another; the first block starts with the list's head atom and the last
// ends with its end atom. All access goes through ListMgr with an operation
// code and a ListRequest; callers hold cursor ids, never block handles.
#pragma once

#include <cstdint>
#include <vector>

#include <win16/win16.h>

#include "model/atoms.h"

// ---- Lists ----------------------------------------------------------------------
enum ListNumber : int16_t {
  LIST_DOCUMENT = 0,        // palette and settings records
  LIST_FIRST_LAYER = 1,
  LIST_NEW_DRAWING_LAYER = 10,
  LIST_LAST_LAYER = 250,
  LIST_LINK_FRAMES = 251,
  LIST_GLYPH_CACHE = 252,
  LIST_DOCUMENT_END = 253,  // holds nothing; ends the range that saving and copying use
  LIST_SYMBOLS = 254,
  LIST_PATTERN = 255,
  LIST_SCRATCH = 256,       // compaction and the editing engine; empty between operations
  LIST_CLIPBOARD = 257,
  LIST_COLOR_SET_258 = 258, // FillKind 17
  LIST_COLOR_SET_259 = 259, // FillKind 11
  LIST_COUNT = 260,
};

// One per list.
struct ListDescriptor {
  uint16_t firstBlock;
  uint16_t lastBlock;
  uint8_t drawInLayerColour;
  uint8_t locked;
  uint8_t hidden;
  uint8_t inUse;
  uint32_t layerColour;
  char name[24];
};

// A block: next and previous block, words in use, then the atoms.
constexpr DWORD kListBlockBytes = 32768;
// At most this many words of atoms in a block; an atom never spans blocks.
constexpr uint16_t kBlockAtomWords = 16256;
constexpr int kBlockNext = 0, kBlockPrev = 1, kBlockUsed = 2, kBlockHeaderWords = 3;

// Cursor slots 1 to 7 are handed out.
constexpr int kCursorSlots = 8;

// ---- Requests ---------------------------------------------------------------------
struct ListRequest {
  uint16_t owner;             // document id
  int16_t list;
  const uint16_t* data;       // atom words to add
  uint16_t count;             // words at data
  const char* fileName;
  uint16_t filter;            // walks: skip bits in the high byte; compaction: flags
  int16_t firstList;
  int16_t lastList;
  HGLOBAL memory;
  uint16_t flags;
  ListDescriptor* descriptor;
  uint16_t* atom;             // out: the current atom
  int16_t currentList;        // out: the list of the current atom
  uint16_t cursor;
};

enum ListOp : uint16_t {
  LM_INIT = 0,
  LM_FREE_ALL = 1,
  LM_CREATE = 2,
  LM_DELETE_LIST = 3,
  LM_COMPACT = 4,
  LM_MOVE_LIST = 5,
  LM_APPEND = 6,
  LM_INSERT_BEFORE = 7,
  LM_INSERT_AFTER = 8,
  LM_DELETE = 9,
  LM_FIRST = 10,
  LM_CURRENT = 11,
  LM_NEXT = 12,
  LM_SAVE_KEEP_OPEN = 13,
  LM_SAVE_LISTS = 14,
  LM_SAVE_MEMORY = 15,
  LM_OPEN_KEEP_OPEN = 16,
  LM_READ_FILE = 17,
  LM_READ_MEMORY = 18,
  LM_READ_LISTS_FILE = 19,
  LM_READ_LISTS_MEMORY = 20,
  LM_OPEN_CURSOR = 21,
  LM_CLONE_CURSOR = 22,
  LM_CLOSE_CURSOR = 23,
  LM_GET_DESCRIPTOR = 24,
  LM_SET_DESCRIPTOR = 25,
  LM_INSERT_BALANCED = 26,
  LM_SAVE = 27,
};
// ListNext is operation 12.
constexpr uint16_t ListNext = LM_NEXT;

// Walk filters (high byte of the filter word).
enum : uint16_t {
  LF_ALL = 0x8000,            // every list in use
  LF_SKIP_HIDDEN = 0xA000,
  LF_SKIP_HIDDEN_LOCKED = 0xB000,
};
// Compaction flags.
enum : uint16_t { LC_DROP_OLD_VERSIONS = 0x01, LC_REBUILD = 0x02 };

// Results: above 0x4000 is an error.
enum ListStatus : uint16_t {
  LS_OK = 0,
  LS_END = 1,
  LS_BAD_CURSOR = 0x8000,
  LS_BAD_LIST = 0x8001,
  LS_BUSY = 0x8002,
  LS_LOCK_FAILED = 0x8003,
  LS_NO_MEMORY = 0x8004,
  LS_CURSOR_IN_THE_WAY = 0x8005,
  LS_NOT_AVAILABLE = 0x8006,  // a file or memory transfer that this build does not have
  LS_NOTHING_TO_ADD = 0x8007,
};

uint16_t ListMgr(uint16_t op, ListRequest* rq);

// The file and memory transfers (operations 13 to 20 and 27), dispatched by
// ListMgr to the native drawing file.
uint16_t ListFileOperation(uint16_t op, ListRequest* rq);

// Store state: the document id that every request carries, and the current
// layer, which walk filters never skip.
extern uint16_t ListDocumentId;
extern int16_t ListCurrentLayer;

// A walk's cursor for one scope: opened when made (rq.cursor is 0 when the
// store had none to give), closed on every way out. The request is the
// walk's own: set its lists and filter and step it with ListMgr.
struct StoreCursor {
  ListRequest rq{};
  StoreCursor() : StoreCursor(uint16_t(0)) {}
  // A duplicate of the cursor `from`, at its place; a new cursor when
  // `from` is 0.
  explicit StoreCursor(uint16_t from) {
    rq.owner = ListDocumentId;
    rq.cursor = from;
    rq.cursor = ListMgr(from ? LM_CLONE_CURSOR : LM_OPEN_CURSOR, &rq);
  }
  ~StoreCursor() { Close(); }
  StoreCursor(const StoreCursor&) = delete;
  StoreCursor& operator=(const StoreCursor&) = delete;
  // Closes it now; the store's status, for the callers that report it.
  uint16_t Close() {
    uint16_t st = rq.cursor ? ListMgr(LM_CLOSE_CURSOR, &rq) : uint16_t(0);
    rq.cursor = 0;
    return st;
  }
};

// The store's own descriptor of a list (0 to 259), or null outside that
// range. The layer commands set the layer states (locked, hidden, layer
// colour, name) in place through it, and the native drawing file links the
// blocks it loads; blocks and inUse otherwise belong to the store.
ListDescriptor* ListDescriptorOf(int16_t list);
// True when a cursor names the list.
bool ListHasCursor(int16_t list);
// A request on one list of the current document.
inline ListRequest StoreRequest(int16_t list) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = list;
  return rq;
}
// True when the list is in use (its descriptor says so).
inline bool ListInUse(int16_t list) {
  const ListDescriptor* d = ListDescriptorOf(list);
  return d && d->inUse;
}

// For tests and diagnostics: the used word counts of a list's blocks, first
// to last; false when the list is not in use or its chain is broken.
bool ListBlockUsage(int16_t list, std::vector<uint16_t>* used);

// Hands each block of a list to the visitor, first to last, with the
// block's atoms and its used word count, the block locked for the call: a
// reader that goes through every atom of a list pays one lock per block
// instead of a cursor step per atom. The visitor must not change the store.
// A list that does not pass the walk filter (see LM_FIRST) is not walked.
// Returns LS_OK after the last block, the visitor's nonzero result when it
// stopped the walk, or LS_LOCK_FAILED for a block that cannot be locked or
// claims more words than a block holds.
typedef uint16_t (*ListBlockVisitor)(const uint16_t* atoms, uint16_t used, void* argument);
uint16_t ListWalkBlocks(int16_t list, uint16_t filter, ListBlockVisitor visitor, void* argument);

// Hands each atom of a list to visit(atom), first to last, through
// ListWalkBlocks, until visit returns false; the same rules hold for visit.
// Returns LS_OK after the last atom or when visit stopped the walk, else
// ListWalkBlocks' error; a block whose atoms do not fill it stops the walk
// with LS_LOCK_FAILED, as a cursor's step does.
template <typename Visit>
uint16_t ListWalkAtoms(int16_t list, uint16_t filter, Visit visit) {
  struct Walk {
    Visit& visit;
    bool stopped;
  } walk{visit, false};
  uint16_t st = ListWalkBlocks(
      list, filter,
      [](const uint16_t* atoms, uint16_t used, void* argument) -> uint16_t {
        Walk& w = *static_cast<Walk*>(argument);
        for (uint16_t at = 0; at < used;) {
          const uint16_t length = used - at >= 2 ? AtomLength(atoms + at) : 0;
          if (length < 2 || length > used - at) return LS_LOCK_FAILED;
          if (!w.visit(atoms + at)) {
            w.stopped = true;
            return LS_END;
          }
          at = uint16_t(at + length);
        }
        return LS_OK;
      },
      &walk);
  return walk.stopped ? uint16_t(LS_OK) : st;
}
