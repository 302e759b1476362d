// The native drawing file's readers: loading a drawing from a file or from
// memory, appending lists, and checking everything loaded before it becomes
// part of the drawing.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/trace.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/bitmaps.h"
#include "model/documentrecord.h"
#include "model/drawfileparts.h"
#include "model/drawsettings.h"
#include "model/exchangeservices.h"
#include "model/guides.h"
#include "model/rebuild.h"
#include "model/textservices.h"

namespace drawfile {
namespace {

// ---- Loading ------------------------------------------------------------------------------

struct LoadedBitmap {
  uint16_t fileNumber;
  uint16_t index;
  bool taken;
};

// The positions and heads (type and length words) of the atoms of an
// object the walk found sound. The walk reads nothing of an object but the
// heads of its atoms, each found from the lengths before it, so an object
// of the same length holding the same heads at the same positions is sound
// as well: it is checked by comparing them, none of the reads waiting for
// another's length. Drawings hold many objects of one build (a shape, a
// path of so many points), and those are checked this way.
struct ObjectSkeleton {
  static constexpr int kMaxAtoms = 64;
  uint16_t length = 0;  // the object's words; 0 when there is none to match
  uint16_t type = 0;
  int count = 0;
  bool usable = true;
  bool refersBitmap = false;
  // Each atom's place in the object and its head (flags, type, length).
  struct Place {
    uint32_t at;
    uint32_t head;
  };
  Place places[kMaxAtoms];

  void Start() {
    length = 0;
    count = 0;
    usable = true;
    refersBitmap = false;
  }
  static uint32_t Head(const uint16_t* atom) {
    uint32_t h;
    std::memcpy(&h, atom, sizeof h);
    return h;
  }
  void Note(const uint16_t* object, const uint16_t* atom) {
    if (count == kMaxAtoms) {
      usable = false;
      return;
    }
    places[count++] = Place{uint32_t(atom - object), Head(atom)};
  }
  bool Matches(const uint16_t* object, uint16_t words) const {
    if (words != length || AtomTypeByte(object) != type) return false;
    // A plain compare and branch a head: objects of one build match at
    // every head, so the branches are foretold, and the loop stays a few
    // instructions a head (gathering the differences into one word made
    // the compiler's vector form of it twice as long).
    for (int i = 0; i < count; ++i)
      if (Head(object + places[i].at) != places[i].head) return false;
    return true;
  }
};

struct LoadState {
  bool append;
  int16_t target, first, last;          // append: the target list and the source range
  uint8_t version;
  uint8_t headerByte;
  int16_t list;                         // the list being read; -1 before the first "LAYR"
  bool skipping;                        // its chunks are passed over
  bool inRange;                         // append: the source list is appended
  uint16_t chunksOfList;
  bool settingsSeen, noLayerSeen;
  bool rebuildAppended;                 // append of an older file: rebuild what it brought
  uint16_t error;
  std::vector<int16_t> created;
  int16_t currentLayer;                 // -1: none named
  GuideList guides[2];
  bool guidesSeen[2];
  std::vector<LoadedBitmap> bitmaps;
  bool mayReferBitmaps;                 // a bitmap atom or a palette record was read: bind after the load
  uint16_t originalLast;                // append: the target's last block before the load
  uint16_t turnedBlock, turnedOffset;   // append: the end atom turned into a deleted atom
  // Where each loaded block holds head and end atoms (BlockShape bits),
  // noted as the block is checked so that the lists are checked without
  // walking their atoms again.
  // A block's shape holds while its used count is the one it was read with.
  struct ReadShape {
    uint16_t used;
    uint8_t shape;
  };
  std::unordered_map<uint16_t, ReadShape> shapes;
  ObjectSkeleton skeleton;  // the last object record walked
};
LoadState load;

void ResetLoad(bool append) {
  load = LoadState{};
  load.append = append;
  load.version = kDrawingVersion;
  load.list = -1;
  load.noLayerSeen = true;
  load.currentLayer = -1;
}

// A RiffRead result as the load's status: the stream's own error, a read
// that came short as FS_READ_ERROR, 0 when everything was read.
uint16_t ReadStatus(uint16_t st) {
  return IsStatusError(st) ? st : st ? uint16_t(FS_READ_ERROR) : uint16_t(0);
}

// Reads up to size bytes of the body into a zero-filled buffer.
uint16_t ReadBody(RiffStream* s, uint32_t length, uint8_t* buffer, uint32_t size) {
  std::memset(buffer, 0, size);
  return ReadStatus(RiffRead(s, buffer, std::min(length, size)));
}

uint16_t ReadHeader(RiffStream* s, uint32_t length) {
  uint8_t b[kDrawingHeaderBytes];
  if (uint16_t st = ReadBody(s, length, b, sizeof b)) return st;
  load.version = b[4];
  load.headerByte = b[5];
  return 0;
}

uint16_t ReadGuides(RiffStream* s, uint32_t length, int which) {
  uint8_t b[kGuideListBytes];
  if (uint16_t st = ReadBody(s, length, b, sizeof b)) return st;
  GuideList& g = load.guides[which];
  g.count = Le16(b);
  // Guide code keeps 25 places; a count beyond them or beyond the positions
  // the chunk holds is a damaged file.
  if (g.count > kMaxGuides || (length < kGuideListBytes && 2u + 2u * g.count > length)) return FS_INVALID;
  for (int i = 0; i < kMaxGuides; ++i) g.positions[i] = Coord(Le16(b + 2 + 2 * i));
  load.guidesSeen[which] = true;
  return 0;
}

uint16_t ReadLayer(RiffStream* s, uint32_t length) {
  if (length < 2) return FS_INVALID;
  uint8_t b[kLayerChunkBytes];
  if (uint16_t st = ReadBody(s, length, b, sizeof b)) return st;
  int16_t list = int16_t(Le16(b));
  load.chunksOfList = 0;
  load.skipping = false;
  if (load.append) {
    load.list = list;
    load.inRange = (list >= load.first && list <= load.last) ||
                   (list == LIST_COLOR_SET_258 && load.target == LIST_COLOR_SET_259);
    return 0;
  }
  // Older files kept their working lists above 99; they are not read.
  if (load.version == 1 && list > 99) {
    load.skipping = true;
    load.list = list;
    return 0;
  }
  // A drawing holds the document range only: never the scratch list, the
  // clipboard copy or the window and colour set lists.
  if (list < kDocumentFirst || list > kDocumentLast) return FS_INVALID;
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = list;
  if (uint16_t st = ListMgr(LM_CREATE, &rq)) return st;
  load.created.push_back(list);
  load.list = list;
  ListDescriptor& d = *ListDescriptorOf(list);
  std::memset(d.name, 0, sizeof d.name);
  std::memcpy(d.name, b + 2, strnlen(reinterpret_cast<const char*>(b + 2), sizeof d.name - 1));
  uint16_t flags = Le16(b + 34);
  d.drawInLayerColour = (flags & LAYR_LAYER_COLOUR) ? 1 : 0;
  d.locked = (flags & LAYR_LOCKED) ? 1 : 0;
  d.hidden = (flags & LAYR_HIDDEN) ? 1 : 0;
  if ((flags & LAYR_CURRENT) && IsLayer(list)) load.currentLayer = list;
  d.layerColour = Le32(b + 36);
  return 0;
}

// ---- Checking loaded atoms -----------------------------------------------------------------
// Walkers everywhere step through atoms by their length words and into
// containers by their header sizes; every such length in a loaded block is
// checked to lie inside its container, so no walk leaves its block.

constexpr int kMaxNesting = 24;

bool CheckRecord(const uint16_t* atom, uint16_t length, bool top, int depth);

// The entries of a record of list 0 or a colour set, from header to the
// record's end, filling it exactly. Walked by hand: a short or overlong
// entry fails the check, where the shared walk would stop quietly.
bool CheckEntries(const uint16_t* atom, uint16_t length, uint16_t header, int depth) {
  if (length < header) return false;
  for (uint16_t at = header; at < length;) {
    if (length - at < 2) return false;
    const uint16_t* child = atom + at;
    uint16_t childLength = AtomLength(child);
    if (childLength < 2 || childLength > length - at) return false;
    if (!CheckRecord(child, childLength, false, depth + 1)) return false;
    at = uint16_t(at + childLength);
  }
  return true;
}

// A pattern fill's objects run to an end-of-list atom, which must be there;
// walked by hand, as the end atom is the walk's stop and a broken length
// fails the check.
bool CheckPattern(const uint16_t* atom, uint16_t length, int depth) {
  for (uint16_t at = kPatternObjects; at + 2u <= length;) {
    const uint16_t* object = atom + at;
    uint16_t objectLength = AtomLength(object);
    if (objectLength < 2 || objectLength > length - at) return false;
    if (AtomTypeByte(object) == AT_END_LIST) return true;
    if (!CheckRecord(object, objectLength, true, depth + 1)) return false;
    at = uint16_t(at + objectLength);
  }
  return false;
}

// The words a fill atom of the kind in its flag byte holds at least.
constexpr uint16_t FillWords(uint8_t kind) {
  switch (kind) {
    case FK_NONE:
    case FK_COLOR:
    case FK_NAMED_259:
    case FK_NAMED_258: return kSolidFillWords;
    case FK_PATTERN: return kPatternHeaderWords;
    case FK_GRADIENT: return kGradientWords;
    case FK_RADIAL: return kRadialWords;
    case FK_TEXTURE: return kTextureWords;
    case FK_LINE_EFFECT: return kLineEffectWords;
    default: return 2;
  }
}

// The words of the header of an atom inside an object that holds children,
// 0 for one that holds none: the containers the editing code knows, and the
// glyph subpaths of the glyph-outline cache.
constexpr uint16_t ObjectContainerHeader(uint8_t type) {
  return type == AT_GLYPH_SUBPATH ? uint16_t(kGlyphHeaderWords) : uint16_t(ContainerHeaderWords(type));
}

// How the walk over an object checks an atom of one type inside it.
struct ObjectAtomRule {
  // The fewest words: the fields that walkers and editors read at fixed
  // places (a container's header; a fill's depend on its kind). A file
  // whose atom is shorter than its type (a line-to retyped as a curve-to)
  // is damaged.
  uint8_t minimum;
  // The deepest nesting of the container the atom may lie in. Points have
  // no children and lie in a subpath at any depth; every other atom counts
  // as one level.
  uint8_t deepest;
  // A container, a fill, a bitmap or an object: more to check than the size.
  bool special;
};

constexpr uint8_t kAnyDepth = 0xFF;

constexpr ObjectAtomRule RuleOf(uint8_t type) {
  switch (type) {
    case AT_START_POINT:
    case AT_MOVE_TO:
    case AT_LINE_TO: return {kPointWords, kAnyDepth, false};
    case AT_CURVE_TO: return {kCurveWords, kAnyDepth, false};
    case AT_LINE_STYLE: return {kLineStyleWords, kMaxNesting - 1, false};
    case AT_TEXT_RUN: return {kTextRunWords, kMaxNesting - 1, false};
    case AT_TEXT_CHAR: return {kTextCharWords, kMaxNesting - 1, false};
    case AT_WARP_MESH: return {kMeshWords, kMaxNesting - 1, false};
    case AT_BITMAP: return {kBitmapWords, kMaxNesting - 1, true};
    case AT_FILL:
    case AT_INST:
    case AT_INSTTEXT: return {2, kMaxNesting - 1, true};
    default: break;
  }
  if (uint16_t header = ObjectContainerHeader(type)) return {uint8_t(header), kMaxNesting - 1, true};
  return {2, kMaxNesting - 1, false};
}

constexpr auto kObjectAtomRules = [] {
  std::array<ObjectAtomRule, 256> rules{};
  for (int type = 0; type < 256; ++type) rules[type] = RuleOf(uint8_t(type));
  return rules;
}();

// A line point atom of exactly its fields' words.
inline bool IsLinePoint(const uint16_t* atom) {
  const uint8_t type = AtomTypeByte(atom);
  return AtomLength(atom) == kPointWords && (type == AT_START_POINT || type == AT_MOVE_TO || type == AT_LINE_TO);
}

// The atoms of a path or text object from header to its end: each lies
// inside its container and holds its type's fields, and the children of
// every container fill it exactly. The objects are most of what a drawing
// holds, so they are checked in one walk over their words, the ends of the
// open containers kept on a stack, instead of a call for each atom; depth
// is the nesting of the container being walked, each one deeper than the
// container it lies in.
template <bool kRecord = false>
bool CheckObjectAtoms(const uint16_t* object, uint16_t length, uint16_t header, int depth,
                      ObjectSkeleton* record = nullptr) {
  if (length < header) return false;
  const uint16_t* ends[kMaxNesting + 1];
  int open = 0;
  const uint16_t* end = object + length;
  for (const uint16_t* child = object + header;;) {
    ptrdiff_t room = end - child;
    // Runs of line points, four words each, are the bulk of most paths:
    // four of them are checked at once, without waiting for each length.
    while (room >= 4 * kPointWords && IsLinePoint(child) && IsLinePoint(child + kPointWords) &&
           IsLinePoint(child + 2 * kPointWords) && IsLinePoint(child + 3 * kPointWords)) {
      if constexpr (kRecord) {
        for (int i = 0; i < 4; ++i) record->Note(object, child + i * kPointWords);
      }
      child += 4 * kPointWords;
      room -= 4 * kPointWords;
    }
    if (room == 0) {
      if (open == 0) return true;
      end = ends[--open];
      --depth;
      continue;
    }
    if (room < 2) return false;
    const uint16_t childLength = AtomLength(child);
    const uint8_t type = AtomTypeByte(child);
    const ObjectAtomRule& rule = kObjectAtomRules[type];
    if (childLength < rule.minimum || childLength > room || depth > rule.deepest) return false;
    if constexpr (kRecord) record->Note(object, child);
    if (rule.special) {
      if (uint16_t inner = ObjectContainerHeader(type)) {
        ends[open++] = end;
        end = child + childLength;
        child += inner;
        ++depth;
        continue;
      }
      if (type == AT_INST || type == AT_INSTTEXT) return false;  // objects do not nest
      // The check sees every atom the binding would visit, so a load with
      // no bitmap atom needs no binding pass.
      if (type == AT_BITMAP) {
        load.mayReferBitmaps = true;
        if constexpr (kRecord) record->refersBitmap = true;
      }
      if (type == AT_FILL) {
        const uint8_t kind = AtomFlagByte(child);
        if (childLength < FillWords(kind)) return false;
        if (kind == FK_PATTERN) {
          // The pattern's objects are checked by their own walk, which reads
          // more than the atoms' heads: such an object is no skeleton.
          if constexpr (kRecord) record->usable = false;
          if (!CheckPattern(child, childLength, depth + 1)) return false;
        }
      }
    }
    child += childLength;
  }
}

// An object record at the top of a block: matched against the skeleton of
// the last object walked, or walked and taken as the new skeleton.
bool CheckObject(const uint16_t* object, uint16_t length) {
  ObjectSkeleton& last = load.skeleton;
  if (last.Matches(object, length)) {
    if (last.refersBitmap) load.mayReferBitmaps = true;
    return true;
  }
  last.Start();
  bool sound = CheckObjectAtoms<true>(object, length, kInstHeaderWords, 0, &last);
  if (sound && last.usable) {
    last.length = length;
    last.type = AtomTypeByte(object);
  } else {
    last.length = 0;
  }
  return sound;
}

// A record of a list (top), or an entry inside a record of list 0 or a
// colour set, whose entries are of another kind than an object's atoms.
bool CheckRecord(const uint16_t* atom, uint16_t length, bool top, int depth) {
  if (depth > kMaxNesting) return false;
  uint8_t type = AtomTypeByte(atom);
  if (top) type &= 0x7F;  // an old version kept for undo has the layout of its type
  // Palette records are bound to bitmaps after the load as well.
  if ((!top && type == AT_BITMAP) || (top && type == AT_PALETTE)) load.mayReferBitmaps = true;
  switch (type) {
    case AT_INST:
    case AT_INSTTEXT:
      return top && CheckObjectAtoms(atom, length, kInstHeaderWords, depth);
    case AT_SUBPATH:
    case AT_WARP:
    case AT_PERSPECTIVE:
    case AT_TEXT_PERSPECTIVE:
      return top ? true : CheckEntries(atom, length, kSubpathHeaderWords, depth);
    case AT_TEXT_LINE:
      return top ? true : CheckEntries(atom, length, kTextLineHeaderWords, depth);
    case AT_GLYPH_SUBPATH:
      return top ? true : CheckEntries(atom, length, kGlyphHeaderWords, depth);
    case AT_SETTINGS:  // AT_FILL inside records
      if (top) return CheckEntries(atom, length, kSettingsHeaderWords, depth);
      return AtomFlagByte(atom) != FK_PATTERN || CheckPattern(atom, length, depth);
    case AT_PALETTE:  // AT_LINE_STYLE inside records
      return top ? CheckEntries(atom, length, kPaletteHeaderWords, depth) : true;
    case AT_ENTRY:  // an entry wrapper inside a record
      return length >= kEntryHeaderWords;
    case AT_LINK_FRAME:
      return !top || length >= kLinkFrameWords;
    case AT_COLOR_SET:
      return !top || length >= kColorSetHeaderWords;
    default:
      return true;
  }
}

// Where a block holds head and end atoms: its first atom a head, its last
// an end, or either kind anywhere else.
enum BlockShape : uint8_t { kHeadFirst = 1, kEndLast = 2, kHeadOrEndInside = 4 };

// The shape bit of an atom of a block: a head first, an end last, either
// kind anywhere else, or none.
uint8_t ShapeBitOf(uint8_t type, bool first, bool last) {
  const bool head = IsHead(type), end = type == AT_END;
  if (head && first) return kHeadFirst;
  if (end && last) return kEndLast;
  return head || end ? uint8_t(kHeadOrEndInside) : uint8_t(0);
}

// The shape of a block the store made itself (an empty list's block, or
// one that records were appended to during the load). Walked by hand: a
// broken length is a shape of its own, not the end of the walk.
uint8_t ShapeOfStoreBlock(const uint16_t* atoms, uint16_t used) {
  uint8_t shape = 0;
  for (uint16_t at = 0; at < used;) {
    uint16_t length = AtomLength(atoms + at);
    if (length < 2 || length > used - at) return kHeadOrEndInside;
    shape |= ShapeBitOf(AtomTypeByte(atoms + at), at == 0, at + length == used);
    at = uint16_t(at + length);
  }
  return shape;
}

// A chunk's atoms, read into its block as the check reaches them. From a
// memory stream they come a slice at a time, so that the check finds each
// slice still in the cache the copy brought it to: the chunk is copied and
// checked in one pass over it. A file stream's chunk is read whole.
struct ChunkAtoms {
  static constexpr uint32_t kSliceWords = 2048;
  RiffStream* s;
  uint16_t* words;  // the block's atoms
  uint32_t total;   // words of atoms the chunk holds
  uint32_t have = 0;
  uint16_t status = 0;  // the read's status once one failed

  // Makes sure the first n words (at most the chunk's) are in the block.
  bool Reach(uint32_t n) { return n <= have || ReadUpTo(n); }
  bool ReadUpTo(uint32_t n) {
    uint32_t upTo = s->memory ? std::min(total, std::max(n, have + kSliceWords)) : total;
    if ((status = ReadStatus(RiffRead(s, words + have, 2 * (upTo - have))))) return false;
    have = upTo;
    return true;
  }
};

// The atoms of a loaded block fill its used words exactly; *shape tells
// where its head and end atoms lie. Walked by hand: each atom's words are
// read in before its length is trusted, and a broken length fails the load.
bool CheckBlockAtoms(ChunkAtoms& chunk, uint8_t* shape) {
  *shape = 0;
  const uint16_t* atoms = chunk.words;
  const uint32_t used = chunk.total;
  for (uint16_t at = 0; at < used;) {
    if (used - at < 2 || !chunk.Reach(at + 2u)) return false;
    const uint16_t length = AtomLength(atoms + at);
    if (length < 2 || length > used - at || !chunk.Reach(uint32_t(at) + length)) return false;
    const uint8_t type = AtomTypeByte(atoms + at);
    // Objects, most of the records, go to their walk at once (an old
    // version kept for undo has the layout of its type); they are neither
    // heads nor ends and leave the shape as it is.
    const uint8_t kind = type & 0x7F;
    if (kind == AT_INST || kind == AT_INSTTEXT) {
      if (!CheckObject(atoms + at, length)) return false;
    } else {
      if ((IsHead(type) || type == AT_END) && length != kHeadEndWords) return false;
      if (!CheckRecord(atoms + at, length, true, 0)) return false;
      *shape |= ShapeBitOf(type, at == 0, at + length == used);
    }
    at = uint16_t(at + length);
  }
  return true;
}

void FreeChain(uint16_t first) {
  while (first) {
    auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(first)));
    uint16_t next = b ? AtomWord(b, kBlockNext) : 0;
    if (b) GlobalUnlock(HGLOBAL(first));
    GlobalFree(HGLOBAL(first));
    first = next;
  }
}

// Reads a "CHNK" body into a new list block so that its count lands on the
// block's used word; returns the block in *out (0 with the status on failure).
uint16_t ReadChunkBlock(RiffStream* s, uint32_t length, uint16_t* out) {
  *out = 0;
  // The count word, then whole atoms: at most one block of them.
  if (length < 2 * 3 || (length & 1) || length > 2u * (1u + kChunkLimit)) return FS_INVALID;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, kListBlockBytes);
  if (!h) return LS_NO_MEMORY;
  auto* b = static_cast<uint16_t*>(GlobalLock(h));
  if (!b) {
    GlobalFree(h);
    return LS_LOCK_FAILED;
  }
  // The count word lands on the block's used word and the atoms after it.
  // From memory the count comes first and the atoms are copied as they are
  // checked; from a file the whole body is one read (the length is checked
  // to fit the block above), the atoms checked after it.
  const bool whole = !s->memory;
  uint16_t st = ReadStatus(RiffRead(s, b + kBlockUsed, whole ? length : 2));
  uint16_t count = AtomWord(b, kBlockUsed);
  if (!st && 2u * count != length) st = FS_INVALID;
  if (!st) {
    uint16_t used = uint16_t(count - 1);
    SetAtomWord(b, kBlockNext, 0);
    SetAtomWord(b, kBlockPrev, 0);
    SetAtomWord(b, kBlockUsed, used);
    ChunkAtoms chunk{s, b + kBlockHeaderWords, used};
    if (whole) chunk.have = used;
    uint8_t shape = 0;
    if (!CheckBlockAtoms(chunk, &shape))
      st = chunk.status ? chunk.status : uint16_t(FS_INVALID);
    else
      load.shapes[uint16_t(h)] = LoadState::ReadShape{used, shape};
  }
  GlobalUnlock(h);
  if (st) {
    GlobalFree(h);
    return st;
  }
  *out = uint16_t(h);
  return 0;
}

// Links a block after the list's last block.
uint16_t LinkLast(ListDescriptor& d, uint16_t block) {
  uint16_t lastBlock = d.lastBlock;
  auto* last = static_cast<uint16_t*>(GlobalLock(HGLOBAL(lastBlock)));
  auto* fresh = static_cast<uint16_t*>(GlobalLock(HGLOBAL(block)));
  uint16_t st = LS_LOCK_FAILED;
  if (last && fresh) {
    SetAtomWord(last, kBlockNext, block);
    SetAtomWord(fresh, kBlockPrev, lastBlock);
    d.lastBlock = block;
    st = LS_OK;
  }
  if (last) GlobalUnlock(HGLOBAL(lastBlock));
  if (fresh) GlobalUnlock(HGLOBAL(block));
  return st;
}

uint16_t ReadDrawingChunk(RiffStream* s, uint32_t length) {
  if (load.skipping) return 0;
  if (load.list < 0) return FS_INVALID;  // atoms before any list
  uint16_t block;
  if (uint16_t st = ReadChunkBlock(s, length, &block)) return st;
  ListDescriptor& d = *ListDescriptorOf(load.list);
  uint16_t st = 0;
  if (load.chunksOfList == 0) {
    // The first chunk starts with the list's own head atom and replaces the
    // empty block the list was created with.
    FreeChain(d.firstBlock);
    d.firstBlock = d.lastBlock = block;
  } else if ((st = LinkLast(d, block))) {
    GlobalFree(HGLOBAL(block));
    return st;
  }
  ++load.chunksOfList;
  if (load.list == LIST_DOCUMENT) load.settingsSeen = true;
  if (IsLayer(load.list)) load.noLayerSeen = false;
  return 0;
}

// The last atom of a block, or null. Walked by hand: a block with a broken
// atom has no last atom, where the shared walk would give the last whole one.
uint16_t* LastAtom(uint16_t* b, uint16_t* offset) {
  uint16_t used = AtomWord(b, kBlockUsed);
  uint16_t* atoms = b + kBlockHeaderWords;
  uint16_t at = 0, last = 0xFFFF;
  while (at < used) {
    uint16_t length = AtomLength(atoms + at);
    if (length < 2) return nullptr;
    last = at;
    at = uint16_t(at + length);
  }
  if (last == 0xFFFF) return nullptr;
  *offset = last;
  return atoms + last;
}

uint16_t ReadAppendChunk(RiffStream* s, uint32_t length) {
  if (load.list < 0) return FS_INVALID;
  if (!load.inRange) return 0;
  uint16_t block;
  if (uint16_t st = ReadChunkBlock(s, length, &block)) return st;
  auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(block)));
  if (!b) {
    GlobalFree(HGLOBAL(block));
    return LS_LOCK_FAILED;
  }
  uint16_t used = AtomWord(b, kBlockUsed);
  uint16_t* atoms = b + kBlockHeaderWords;
  // The source list's head atom is dropped: the target keeps its own.
  if (used && IsHead(AtomTypeByte(atoms))) {
    std::memmove(atoms, atoms + kHeadEndWords, (used - kHeadEndWords) * 2u);
    used = uint16_t(used - kHeadEndWords);
    SetAtomWord(b, kBlockUsed, used);
  }
  GlobalUnlock(HGLOBAL(block));
  if (!used) {
    GlobalFree(HGLOBAL(block));
    return 0;
  }
  ListDescriptor& d = *ListDescriptorOf(load.target);
  if (load.chunksOfList == 0) {
    // The atoms go behind the target's last atom: its end atom, when it is
    // one, becomes a deleted atom.
    auto* last = static_cast<uint16_t*>(GlobalLock(HGLOBAL(d.lastBlock)));
    uint16_t offset;
    if (last) {
      uint16_t* end = LastAtom(last, &offset);
      if (end && AtomTypeByte(end) == AT_END) {
        SetAtomTypeByte(end, AT_DELETED);
        if (d.lastBlock == load.originalLast) {
          load.turnedBlock = d.lastBlock;
          load.turnedOffset = offset;
        }
      }
      GlobalUnlock(HGLOBAL(d.lastBlock));
    }
  }
  if (uint16_t st = LinkLast(d, block)) {
    GlobalFree(HGLOBAL(block));
    return st;
  }
  ++load.chunksOfList;
  return 0;
}

// Checks a bitmap's header block against its bits: a DIB header and colour
// table that fit the header block, and every pixel row inside the bits.
bool ValidDib(const uint8_t* h, uint32_t headerBytes, uint32_t bitsBytes) {
  if (headerBytes < 40) return false;
  uint32_t size = Le32(h);
  int32_t width = int32_t(Le32(h + 4)), height = int32_t(Le32(h + 8));
  uint16_t planes = Le16(h + 12), bitCount = Le16(h + 14);
  uint32_t compression = Le32(h + 16), sizeImage = Le32(h + 20), colorsUsed = Le32(h + 32);
  if (size < 40 || size > headerBytes || planes != 1) return false;
  if (width <= 0 || width > 32767 || height == 0 || height < -32767 || height > 32767) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return false;
  uint64_t colors = bitCount <= 8 ? (colorsUsed ? colorsUsed : 1u << bitCount) : colorsUsed;
  if (bitCount <= 8 && colors > (1u << bitCount)) return false;
  if (uint64_t(size) + colors * 4 > headerBytes) return false;
  uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
  uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
  switch (compression) {
    case 0: return stride * rows <= bitsBytes;
    case 1: return bitCount == 8 && sizeImage && sizeImage <= bitsBytes;
    case 2: return bitCount == 4 && sizeImage && sizeImage <= bitsBytes;
    default: return false;
  }
}

void ForgetBitmap(uint16_t index) {
  BitmapEntry* e = GetBitmapEntry(index);
  if (!e) return;
  if (e->header) GlobalFree(e->header);
  if (e->bits) GlobalFree(e->bits);
  *e = BitmapEntry{};
}

uint16_t ReadBitmap(RiffStream* s, uint32_t length) {
  int32_t start = RiffSeek(s, 0, 1);
  if (start < 0) return FS_READ_ERROR;
  int64_t end = int64_t(start) + length;
  uint8_t id[kBitmapIdBytes];
  bool haveId = false;
  HGLOBAL blocks[2] = {HGLOBAL(0), HGLOBAL(0)};
  uint32_t sizes[2] = {0, 0};
  uint16_t st = 0;
  for (int64_t at = start; !st && end - at >= 8;) {
    uint8_t head[8];
    if ((st = ReadBody(s, 8, head, 8))) break;
    uint32_t tag = Le32(head), bytes = Le32(head + 4);
    if ((tag == 0 && bytes == 0) || bytes > end - at - 8) {
      st = FS_INVALID;
      break;
    }
    if (tag == kBitmapId) {
      if (bytes < kBitmapIdBytes) st = FS_INVALID;
      else st = ReadBody(s, bytes, id, sizeof id);
      haveId = !st;
    } else if (tag == kBitmapHeader || tag == kBitmapBits) {
      int which = tag == kBitmapBits;
      if (blocks[which]) {
        st = FS_INVALID;
        break;
      }
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<uint32_t>(bytes, 1));
      void* p = h ? GlobalLock(h) : nullptr;
      if (!p) {
        if (h) GlobalFree(h);
        ErrorBox(IDS_CAP_MEMORY_MANAGER, IDS_OUT_OF_MEMORY, nullptr, 701, MB_ICONEXCLAMATION);
        st = LS_NO_MEMORY;
        break;
      }
      blocks[which] = h;
      sizes[which] = bytes;
      st = ReadStatus(RiffRead(s, p, bytes));
      GlobalUnlock(h);
    }
    at += 8 + bytes + (bytes & 1);
    if (!st && at <= end && RiffSeek(s, int32_t(at), 0) < 0) st = FS_READ_ERROR;
  }
  if (!st && (!haveId || !blocks[0] || !blocks[1])) st = FS_INVALID;
  if (!st) {
    auto* h = static_cast<const uint8_t*>(GlobalLock(blocks[0]));
    if (!h || !ValidDib(h, sizes[0], sizes[1])) st = FS_INVALID;
    if (h) GlobalUnlock(blocks[0]);
  }
  uint16_t index = 0;
  if (!st && !(index = AddBitmapEntry(blocks[0], blocks[1]))) st = LS_NO_MEMORY;
  if (st) {
    for (HGLOBAL b : blocks)
      if (b) GlobalFree(b);
    return st;
  }
  load.bitmaps.push_back(LoadedBitmap{Le16(id + 38), index, false});
  return 0;
}

// ---- Binding and checking the loaded lists ---------------------------------------------------

// Points each loaded bitmap atom at the table entry of its file number; an
// atom whose number no "BTMP" brought refers to no bitmap.
int16_t BindBitmap(int16_t, uint16_t*, uint16_t* bitmap, int16_t) {
  uint16_t number = AtomWord(bitmap, kBitmapFinal);
  uint16_t index = 0;
  for (LoadedBitmap& b : load.bitmaps)
    if (number && b.fileNumber == number) {
      index = b.index;
      b.taken = true;
      break;
    }
  SetAtomWord(bitmap, kBitmapRef, index);
  SetAtomWord(bitmap, kBitmapSpare, 0);
  SetAtomWord(bitmap, kBitmapFinal, 0);
  return 0;
}

// Binds the bitmaps of the records of a chain of blocks.
void BindChain(uint16_t block) {
  while (block) {
    auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(block)));
    if (!b) return;
    uint16_t used = AtomWord(b, kBlockUsed);
    uint16_t* atoms = b + kBlockHeaderWords;
    for (uint16_t* atom : AtomsBetween(atoms, atoms + used)) ForEachBitmapRef(atom, BindBitmap, 0);
    uint16_t next = AtomWord(b, kBlockNext);
    GlobalUnlock(HGLOBAL(block));
    block = next;
  }
}

// Frees the table entries of loaded bitmaps that no atom took.
void DropUntakenBitmaps() {
  for (const LoadedBitmap& b : load.bitmaps)
    if (!b.taken) ForgetBitmap(b.index);
}

// No chain of blocks is longer than the block table: one that seems to be
// has a loop.
constexpr int kMaxChainBlocks = 0xFFFF;

// A loaded list holds its head atom first, its end atom last and neither in
// between; every block but the first holds atoms. The blocks' atoms were
// checked as they were read: here only their shapes are compared.
bool CheckLoadedList(int16_t list) {
  const ListDescriptor& d = *ListDescriptorOf(list);
  uint16_t block = d.firstBlock, prev = 0;
  bool first = true;
  int blocks = 0;
  while (block) {
    auto shape = load.shapes.find(block);
    auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(block)));
    if (!b) return false;
    uint16_t used = AtomWord(b, kBlockUsed), next = AtomWord(b, kBlockNext);
    bool ok = used > 0 && AtomWord(b, kBlockPrev) == prev && ++blocks <= kMaxChainBlocks;
    if (ok) {
      const bool read = shape != load.shapes.end() && shape->second.used == used;
      const uint8_t have = read ? shape->second.shape : ShapeOfStoreBlock(b + kBlockHeaderWords, used);
      const uint8_t want = uint8_t((first ? kHeadFirst : 0) | (next ? 0 : kEndLast));
      ok = have == want;
    }
    // The head carries its list's number.
    if (ok && first) SetAtomWord(b + kBlockHeaderWords, 2, uint16_t(list));
    GlobalUnlock(HGLOBAL(block));
    if (!ok) return false;
    first = false;
    prev = block;
    block = next;
  }
  return prev == d.lastBlock && !first;
}

bool CheckLoadedLists() {
  for (int16_t list : load.created)
    if (!CheckLoadedList(list)) return false;
  return true;
}

// The appended atoms end with one end atom, which takes the target's number;
// the end atoms of the source lists before it were turned into deleted atoms.
bool FinishAppend() {
  ListDescriptor& d = *ListDescriptorOf(load.target);
  if (d.lastBlock == load.originalLast) return true;
  uint16_t block = 0;
  {
    auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(load.originalLast)));
    if (!b) return false;
    block = AtomWord(b, kBlockNext);
    GlobalUnlock(HGLOBAL(load.originalLast));
  }
  while (block) {
    auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(block)));
    if (!b) return false;
    uint16_t used = AtomWord(b, kBlockUsed), next = AtomWord(b, kBlockNext);
    uint16_t* atoms = b + kBlockHeaderWords;
    bool ok = true;
    for (uint16_t* atom : AtomsBetween(atoms, atoms + used)) {
      uint8_t type = AtomTypeByte(atom);
      bool isLast = !next && atom + AtomLength(atom) == atoms + used;
      if (IsHead(type))
        ok = false;
      else if (isLast)
        ok = type == AT_END;
      else if (type == AT_END)
        SetAtomTypeByte(atom, AT_DELETED);
      if (ok && isLast) SetAtomWord(atom, 2, uint16_t(load.target));
      if (!ok) break;
    }
    GlobalUnlock(HGLOBAL(block));
    if (!ok) return false;
    block = next;
  }
  return true;
}

// Puts the store back as it was before the load.
void UndoLoad() {
  for (const LoadedBitmap& b : load.bitmaps) ForgetBitmap(b.index);
  load.bitmaps.clear();
  if (load.append) {
    ListDescriptor* d = ListDescriptorOf(load.target);
    if (d && d->inUse && load.originalLast && d->lastBlock != load.originalLast) {
      auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(load.originalLast)));
      if (b) {
        FreeChain(AtomWord(b, kBlockNext));
        SetAtomWord(b, kBlockNext, 0);
        GlobalUnlock(HGLOBAL(load.originalLast));
        d->lastBlock = load.originalLast;
      }
    }
    if (load.turnedBlock) {
      auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(load.turnedBlock)));
      if (b) {
        SetAtomTypeByte(b + kBlockHeaderWords + load.turnedOffset, AT_END);
        GlobalUnlock(HGLOBAL(load.turnedBlock));
      }
    }
    return;
  }
  for (int16_t list : load.created) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = list;
    ListMgr(LM_DELETE_LIST, &rq);
  }
  load.created.clear();
}

// A chain of fresh list blocks filled one record after another, as the
// store packs an append; freed unless it is taken.
struct ChainBuilder {
  uint16_t first = 0, last = 0;
  uint16_t used = 0;  // words in the last block
  ~ChainBuilder() { FreeChain(first); }
  uint16_t Add(const uint16_t* atom, uint16_t length) {
    if (!last || used + length > kBlockAtomWords) {
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, kListBlockBytes);
      auto* b = h ? static_cast<uint16_t*>(GlobalLock(h)) : nullptr;
      if (!b) {
        if (h) GlobalFree(h);
        return LS_NO_MEMORY;
      }
      SetAtomWord(b, kBlockNext, 0);
      SetAtomWord(b, kBlockPrev, last);
      SetAtomWord(b, kBlockUsed, 0);
      GlobalUnlock(h);
      uint16_t fresh = uint16_t(h);
      if (last) {
        auto* previous = static_cast<uint16_t*>(GlobalLock(HGLOBAL(last)));
        if (!previous) {
          GlobalFree(h);
          return LS_LOCK_FAILED;
        }
        SetAtomWord(previous, kBlockNext, fresh);
        GlobalUnlock(HGLOBAL(last));
      } else {
        first = fresh;
      }
      last = fresh;
      used = 0;
    }
    auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(last)));
    if (!b) return LS_LOCK_FAILED;
    std::memcpy(b + kBlockHeaderWords + used, atom, length * 2u);
    used = uint16_t(used + length);
    SetAtomWord(b, kBlockUsed, used);
    GlobalUnlock(HGLOBAL(last));
    return 0;
  }
};

// Rebuilds every record of the chain from block into its current form,
// leaving out deleted atoms and old versions, into a new chain (out).
uint16_t RebuildChain(uint16_t block, ChainBuilder* out) {
  auto* buffer = static_cast<uint16_t*>(AtomBuffer ? GlobalLock(AtomBuffer) : nullptr);
  if (!buffer) return LS_LOCK_FAILED;
  AttributeSet saved;
  SaveAttributes(&saved);  // rebuilding makes each record's attributes current
  uint16_t st = 0;
  while (block && !st) {
    auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(block)));
    if (!b) {
      st = LS_LOCK_FAILED;
      break;
    }
    uint16_t used = AtomWord(b, kBlockUsed), next = AtomWord(b, kBlockNext);
    const uint16_t* atoms = b + kBlockHeaderWords;
    for (const uint16_t* atom : AtomsBetween(atoms, atoms + used)) {
      if (st) break;
      uint8_t type = AtomTypeByte(atom);
      if (type == AT_DELETED || IsOldVersion(atom)) continue;
      if (type == AT_END) {
        st = out->Add(atom, AtomLength(atom));
      } else if (uint16_t rebuilt = AtomRebuild(buffer, atom)) {
        st = IsStatusError(rebuilt) ? rebuilt : out->Add(buffer, AtomLength(buffer));
      }
      CheckUserAbort();
    }
    GlobalUnlock(HGLOBAL(block));
    block = next;
  }
  RestoreAttributes(&saved);
  GlobalUnlock(AtomBuffer);
  return st;
}

// The first block appended behind the target's original last block, or 0.
uint16_t AppendedChain() {
  auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(load.originalLast)));
  uint16_t next = b ? AtomWord(b, kBlockNext) : 0;
  if (b) GlobalUnlock(HGLOBAL(load.originalLast));
  return next;
}

// The atoms an older file appended are rebuilt once the whole file was
// read and checked, apart from the target's own records: the target keeps
// its blocks, and a failure leaves it as it was.
uint16_t RebuildAppended() {
  uint16_t appended = AppendedChain();
  if (!appended) return 0;
  KeptDrawingState kept;
  bool madeCache = false;
  if (!InUse(LIST_GLYPH_CACHE)) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = LIST_GLYPH_CACHE;
    madeCache = ListMgr(LM_CREATE, &rq) == LS_OK;
  }
  ChainBuilder fresh;
  uint16_t st = RebuildChain(appended, &fresh);
  uint16_t head = fresh.first;
  if (!st && !head) st = FS_INVALID;
  if (!st) {
    auto* last = static_cast<uint16_t*>(GlobalLock(HGLOBAL(load.originalLast)));
    auto* first = static_cast<uint16_t*>(GlobalLock(HGLOBAL(head)));
    if (last && first) {
      SetAtomWord(last, kBlockNext, head);
      SetAtomWord(first, kBlockPrev, load.originalLast);
      ListDescriptorOf(load.target)->lastBlock = fresh.last;
      fresh.first = fresh.last = 0;  // the target has them now
    } else {
      st = LS_LOCK_FAILED;
    }
    if (first) GlobalUnlock(HGLOBAL(head));
    if (last) GlobalUnlock(HGLOBAL(load.originalLast));
  }
  if (!st) {
    FreeChain(appended);
  } else {
    Trace("Cleanuplayer failed");
    if (madeCache) {
      ListRequest rq{};
      rq.owner = ListDocumentId;
      rq.list = LIST_GLYPH_CACHE;
      ListMgr(LM_DELETE_LIST, &rq);
    }
  }
  return st;
}

// At the end marker of an older file every record is rebuilt into its
// current form: a drawing's lists by compaction now, an append's atoms
// once the whole file has been read (RebuildAppended).
uint16_t RebuildOlderDrawing() {
  if (load.version != 1) return 0;
  if (load.append) {
    load.rebuildAppended = true;
    return 0;
  }
  if (!CheckLoadedLists()) return FS_INVALID;
  // The rebuild rewrites the blocks: later checks walk them afresh.
  load.shapes.clear();
  KeptDrawingState kept;
  ListRequest rq{};
  rq.owner = ListDocumentId;
  if (!InUse(LIST_GLYPH_CACHE)) {
    rq.list = LIST_GLYPH_CACHE;
    if (ListMgr(LM_CREATE, &rq) == LS_OK) load.created.push_back(LIST_GLYPH_CACHE);
  }
  // Only the lists this file brought are rebuilt: the lists that were there
  // before (colour sets, the clipboard copy, the window lists) already hold
  // current records, and a damaged file must not reach them. A list that
  // cannot be rebuilt (a damaged old record) fails the load: its old
  // records must not stay in the drawing.
  rq.filter = LC_DROP_OLD_VERSIONS | LC_REBUILD;
  uint16_t st = 0;
  for (int16_t list : load.created) {
    rq.firstList = rq.lastList = list;
    if (IsStatusError(st = ListMgr(LM_COMPACT, &rq))) {
      Trace("Cleanuplayer failed");
      break;
    }
    st = 0;
  }
  return st;
}

int LoadVisitor(RiffStream* s, uint32_t id, uint32_t length) {
  uint16_t st = 0;
  if (id == kHeader) st = ReadHeader(s, length);
  else if (id == kGuidesU) st = ReadGuides(s, length, 0);
  else if (id == kGuidesV) st = ReadGuides(s, length, 1);
  else if (id == kLayer) st = ReadLayer(s, length);
  else if (id == kChunk) st = load.append ? ReadAppendChunk(s, length) : ReadDrawingChunk(s, length);
  else if (id == kBitmap) st = ReadBitmap(s, length);
  else if (id == kEnd) st = RebuildOlderDrawing();
  if (IsStatusError(st)) {
    load.error = st;
    return -1;
  }
  return 0;
}

// Walks the stream with the load visitor and, when the whole form was
// sound, makes the result part of the drawing; otherwise undoes it.
uint16_t LoadForm(RiffStream* s, uint16_t noLayerStatus) {
  int32_t walked = RiffWalk(s, LoadVisitor);
  uint16_t st = load.error;
  if (!st && walked > 1) st = uint16_t(walked);
  if (!st && !load.append && !CheckLoadedLists()) st = FS_INVALID;
  if (!st && load.append && !FinishAppend()) st = FS_INVALID;
  if (!st && !load.append && load.noLayerSeen) st = noLayerStatus;
  if (!st && load.rebuildAppended) st = RebuildAppended();
  if (st) {
    UndoLoad();
    return st;
  }
  // Binding walks every record again; it is left out when nothing read can
  // refer to a bitmap.
  bool bind = load.mayReferBitmaps || load.rebuildAppended;
  if (bind && load.append) {
    BindChain(AppendedChain());
  } else if (bind) {
    for (int16_t list : load.created) BindChain(ListDescriptorOf(list)->firstBlock);
  }
  DropUntakenBitmaps();
  if (!load.append) {
    if (load.guidesSeen[0]) VerticalGuides = load.guides[0];
    if (load.guidesSeen[1]) HorizontalGuides = load.guides[1];
    if (load.currentLayer >= 0) ListCurrentLayer = load.currentLayer;
  }
  return 0;
}

void CloseDocumentFile() {
  if (DocumentFile == HFILE_ERROR) return;
  Trace("fhandle still open in openList");
  ReleaseDocumentFile();
}

// After a drawing was read: its settings, and the glyph-outline cache.
void AfterDrawingRead(bool makeCache) {
  if (load.settingsSeen) ExtractSettings();
  if (makeCache && !InUse(LIST_GLYPH_CACHE)) {
    FontRequest font{};
    TextServices.fontEngine(FE_RESET_CACHE, &font);
  }
}
// A memory block locked for reading as a stream.
struct MemoryReader {
  HGLOBAL block;
  const uint8_t* data;
  explicit MemoryReader(HGLOBAL h) : block(h), data(h ? static_cast<const uint8_t*>(GlobalLock(h)) : nullptr) {}
  ~MemoryReader() {
    if (data) GlobalUnlock(block);
  }
  RiffStream Stream() const { return RiffStream{1, HFILE_ERROR, data, HGLOBAL(0), 0, int32_t(GlobalSize(block))}; }
};
// The drawing in the open file, read from its start. Read whole it costs
// one read, where chunk by chunk it costs a read of each chunk's head, one
// of its body and a seek; the stream walk is the same for both. A file
// that cannot be read whole (or is too large) is read chunk by chunk.
uint16_t LoadFile(HFILE file, uint16_t noLayerStatus, int32_t wholeFileBytes) {
  LONG size = _llseek(file, 0, 2);
  if (_llseek(file, 0, 0) == 0 && size > 0 && size <= wholeFileBytes) {
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size_t(size)]);
    if (bytes && _hread(file, bytes.get(), size) == size) {
      RiffStream s{1, HFILE_ERROR, bytes.get(), HGLOBAL(0), 0, int32_t(size)};
      return LoadForm(&s, noLayerStatus);
    }
    _llseek(file, 0, 0);
  }
  RiffStream s{0, file, nullptr, HGLOBAL(0), 0, 0};
  return LoadForm(&s, noLayerStatus);
}

uint16_t BeginAppend(ListRequest* rq) {
  ResetLoad(true);
  auto valid = [](int l) { return l >= 0 && l < LIST_COUNT; };
  if (!valid(rq->list) || !valid(rq->firstList) || !valid(rq->lastList) || !InUse(rq->list)) return LS_BAD_LIST;
  if (ListHasCursor(rq->list)) return LS_BUSY;
  load.target = rq->list;
  load.first = rq->firstList;
  load.last = rq->lastList;
  load.originalLast = ListDescriptorOf(rq->list)->lastBlock;
  return load.originalLast ? uint16_t(0) : uint16_t(LS_BAD_LIST);
}
}  // namespace

uint16_t OpenDrawingFile(ListRequest* rq, bool keepOpen, int32_t wholeFileBytes) {
  ResetLoad(false);
  CloseDocumentFile();
  if (!rq->fileName || !*rq->fileName) return FS_INVALID;
  OFSTRUCT of{};
  HFILE file;
  if (keepOpen) {
    file = OpenFile(rq->fileName, &of, OF_READWRITE | OF_SHARE_DENY_WRITE);
    if (file == HFILE_ERROR) {
      OFSTRUCT probe{};
      HFILE readable = OpenFile(rq->fileName, &probe, OF_READ | OF_SHARE_DENY_NONE);
      if (readable == HFILE_ERROR) return FS_INVALID;
      _lclose(readable);
      unsigned attrib = 0;
      if (_dos_getfileattr(rq->fileName, &attrib) == 0 && (attrib & _A_RDONLY)) return FS_READ_ONLY;
      return FS_IN_USE;
    }
  } else {
    file = OpenFile(rq->fileName, &of, OF_READ | OF_SHARE_DENY_NONE);
    if (file == HFILE_ERROR) return FS_INVALID;
  }
  uint16_t st = LoadFile(file, FS_NOT_RIFF, wholeFileBytes);
  if (st) {
    _lclose(file);
    return st;
  }
  if (keepOpen) {
    KeepDocumentFile(file, OpenedName(of, rq->fileName));
  } else if (_lclose(file) != 0) {
    st = FS_CLOSE_FAILED;
  }
  AfterDrawingRead(true);
  return st;
}
uint16_t ReadDrawingFromMemory(ListRequest* rq) {
  ResetLoad(false);
  if (!rq->memory) return LS_NOTHING_TO_ADD;
  MemoryReader m(rq->memory);
  if (!m.data) return LS_LOCK_FAILED;
  RiffStream s = m.Stream();
  if (uint16_t st = LoadForm(&s, FS_READ_ERROR)) return st;
  AfterDrawingRead(false);
  return 0;
}
uint16_t ReadListsFromFile(ListRequest* rq, int32_t wholeFileBytes) {
  if (uint16_t st = BeginAppend(rq)) return st;
  if (!rq->fileName || !*rq->fileName) return FS_INVALID;
  OFSTRUCT of{};
  HFILE file = OpenFile(rq->fileName, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return FS_INVALID;
  uint16_t st = LoadFile(file, 0, wholeFileBytes);
  _lclose(file);
  return st;
}

uint16_t ReadListsFromMemory(ListRequest* rq) {
  if (uint16_t st = BeginAppend(rq)) return st;
  if (!rq->memory) return LS_NOTHING_TO_ADD;
  MemoryReader m(rq->memory);
  if (!m.data) return LS_LOCK_FAILED;
  RiffStream s = m.Stream();
  return LoadForm(&s, 0);
}

}  // namespace drawfile
