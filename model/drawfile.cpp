// The native drawing file: the form writer, the loaders and the handling of
// the document's open file.
#include "model/drawfile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/busy.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/trace.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bitmaps.h"
#include "model/bounds.h"
#include "model/drawsettings.h"
#include "model/exchangeservices.h"
#include "model/guides.h"
#include "model/textservices.h"


HFILE DocumentFile = HFILE_ERROR;
Coord DrawingExtent[4] = {32670, -32670, 32670, -32670};
ThumbnailMaker MakeThumbnailHook = nullptr;
ObjectHandlerMetafileMaker MakeObjectHandlerMetafileHook = nullptr;

namespace {

constexpr uint32_t kRiff = RiffId("RIFF"), kForm = RiffId("QWRW"), kHeader = RiffId("DRHD"),
                   kGuidesU = RiffId("GUDU"), kGuidesV = RiffId("GUDV"), kThumbnail = RiffId("TBNL"),
                   kLayer = RiffId("LAYR"), kChunk = RiffId("CHNK"), kEnd = RiffId("AEND"),
                   kBitmap = RiffId("BTMP"), kBitmapId = RiffId("BMID"), kBitmapHeader = RiffId("BMHD"),
                   kBitmapBits = RiffId("BBIT"), kMetafile = RiffId("OWMF");

constexpr Coord kSelectionEmpty[4] = {32670, -32670, 32670, -32670};
// The document range that saving and copying use.
constexpr int16_t kDocumentFirst = LIST_DOCUMENT, kDocumentLast = LIST_DOCUMENT_END;
// Objects are packed into chunks that each fit one list block.
constexpr uint16_t kChunkLimit = kBlockAtomWords;
constexpr uint16_t kHeadEndWords = 3;
constexpr uint16_t kCaptionClipboard = 3031;

// ---- Little-endian fields of chunk bodies --------------------------------------------
uint16_t Le16(const uint8_t* b) { return uint16_t(b[0] | b[1] << 8); }
uint32_t Le32(const uint8_t* b) { return uint32_t(Le16(b)) | uint32_t(Le16(b + 2)) << 16; }
void Put16(uint8_t* b, uint16_t v) {
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b + 2, uint16_t(v >> 16));
}

bool IsLayer(int list) { return list >= LIST_FIRST_LAYER && list <= LIST_LAST_LAYER; }
bool IsHead(uint8_t type) { return type == AT_HEAD_DOCUMENT || type == AT_HEAD || type == AT_HEAD_OLD; }
bool InUse(int16_t list) {
  const ListDescriptor* d = ListDescriptorOf(list);
  return d && d->inUse;
}

// ---- Boxes ------------------------------------------------------------------------------
void UnionInto(Coord* box, const Coord* other) {
  box[kBoxXMin] = std::min(box[kBoxXMin], other[kBoxXMin]);
  box[kBoxYMin] = std::min(box[kBoxYMin], other[kBoxYMin]);
  box[kBoxXMax] = std::max(box[kBoxXMax], other[kBoxXMax]);
  box[kBoxYMax] = std::max(box[kBoxYMax], other[kBoxYMax]);
}

// The object's box (model/bounds) as four words in the stored order.
void RecordBounds(const uint16_t* record, Coord* out) {
  Box b;
  ObjectBounds(record, &b);
  out[kBoxXMin] = b.xmin;
  out[kBoxXMax] = b.xmax;
  out[kBoxYMin] = b.ymin;
  out[kBoxYMax] = b.ymax;
}

// ---- Settings record ---------------------------------------------------------------------
// The drawing settings record is put into list 0 around every save and
// taken out after every load.
void InsertSettingsRecord() { InsertSettings(); }
void ExtractSettingsRecord() { ExtractSettings(); }

// ---- Writing ------------------------------------------------------------------------------

struct WriterState {
  uint32_t total;             // the "AEND" running total
  int32_t headerAt;           // where "DRHD" stands
  uint16_t status;            // a store or memory error that stopped the writing
  std::vector<uint16_t> files;  // table index of each file number (from 1)
};
WriterState writer;

// A chunk of the form, counted into the running total; false when it failed.
bool Chunk(RiffStream* s, uint32_t id, uint32_t length, const void* data, RiffBodyWriter body = nullptr) {
  uint32_t written = RiffWriteChunk(s, id, length, data, body);
  if (!written) {
    if (!RiffChunkStatus && !writer.status) writer.status = FS_WRITE_ERROR;
    return false;
  }
  writer.total += written;
  return true;
}

void HeaderBody(uint8_t* b) {
  std::memset(b, 0, kDrawingHeaderBytes);
  Put16(b, 0x1234);
  Put16(b + 2, 0xABCD);
  b[4] = kDrawingVersion;
  for (int i = 0; i < 4; ++i) Put16(b + 6 + 2 * i, uint16_t(DrawingExtent[i]));
}

void GuideBody(const GuideList& g, uint8_t* b) {
  Put16(b, g.count);
  for (int i = 0; i < kMaxGuides; ++i) Put16(b + 2 + 2 * i, uint16_t(g.positions[i]));
}

void LayerBody(int16_t list, uint8_t* b) {
  const ListDescriptor& d = *ListDescriptorOf(list);
  std::memset(b, 0, kLayerChunkBytes);
  Put16(b, uint16_t(list));
  std::memcpy(b + 2, d.name, strnlen(d.name, sizeof d.name - 1));
  uint16_t flags = 0;
  if (d.drawInLayerColour) flags |= LAYR_LAYER_COLOUR;
  if (d.locked) flags |= LAYR_LOCKED;
  if (d.hidden) flags |= LAYR_HIDDEN;
  if (list == ListCurrentLayer) flags |= LAYR_CURRENT;
  Put16(b + 34, flags);
  Put32(b + 36, d.layerColour);
}

// Gives a bitmap its file number: the first reference to a table entry
// numbers it, every reference carries the number in its reference word and
// in its last word.
int16_t NumberBitmap(int16_t, uint16_t*, uint16_t* bitmap, int16_t) {
  BitmapEntry* e = GetBitmapEntry(AtomWord(bitmap, kBitmapRef));
  uint16_t number = 0;
  if (e && (e->header || e->bits)) {
    if (!e->used) {
      writer.files.push_back(AtomWord(bitmap, kBitmapRef));
      e->used = uint16_t(writer.files.size());
    }
    number = e->used;
  }
  SetAtomWord(bitmap, kBitmapRef, number);
  SetAtomWord(bitmap, kBitmapSpare, 0);
  SetAtomWord(bitmap, kBitmapFinal, number);
  return 0;
}

// Whether the walk writes the atom at all (bitmap-referring paths are
// judged against the extent apart).
bool Written(const uint16_t* atom, const ListRequest* rq) {
  uint8_t type = AtomTypeByte(atom);
  if (type == AT_LINK_FRAME || type == AT_DELETED || IsOldVersion(atom)) return false;
  if (type == AT_INST || type == AT_INSTTEXT) {
    uint8_t flags = AtomFlagByte(atom);
    return (rq->flags & DW_ALL_OBJECTS) || ((flags & (AF_SELECTED | AF_OPEN)) && !(flags & AF_LOCKED));
  }
  return true;
}

uint16_t WalkFilter(int16_t list, const ListRequest* rq) {
  return IsLayer(list) && !(rq->flags & DW_ALL_OBJECTS) ? uint16_t(LF_SKIP_HIDDEN_LOCKED) : uint16_t(0);
}

// A walk over one list with a cursor of its own, closed on every path.
struct ListWalk {
  ListRequest rq{};
  uint16_t status = LS_END;
  ListWalk(int16_t list, uint16_t filter) {
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = list;
    rq.filter = filter;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    status = rq.cursor ? ListMgr(LM_FIRST, &rq) : uint16_t(LS_BAD_CURSOR);
  }
  ~ListWalk() {
    if (rq.cursor) ListMgr(LM_CLOSE_CURSOR, &rq);
  }
  bool More() const { return status == LS_OK; }
  void Next() { status = ListMgr(LM_NEXT, &rq); }
  uint16_t Error() const { return status == LS_END ? uint16_t(0) : status; }
};

uint32_t BitmapBody(RiffStream* s, void* argument) {
  uint16_t number = uint16_t(reinterpret_cast<uintptr_t>(argument));
  BitmapEntry* e = GetBitmapEntry(writer.files[number - 1]);
  uint8_t id[kBitmapIdBytes] = {};
  Put16(id + 38, number);
  uint32_t total = RiffWriteChunk(s, kBitmapId, kBitmapIdBytes, id, nullptr);
  if (!total) return 0;
  for (auto [tag, block] : {std::pair{kBitmapHeader, e->header}, std::pair{kBitmapBits, e->bits}}) {
    DWORD bytes = block ? GlobalSize(block) : 0;
    const void* p = bytes ? GlobalLock(block) : nullptr;
    if (bytes && !p) {
      RiffChunkStatus = FS_WRITE_ERROR;
      return 0;
    }
    uint32_t n = RiffWriteChunk(s, tag, bytes, p, nullptr);
    if (p) GlobalUnlock(block);
    if (!n) return 0;
    total += n + (bytes & 1);
  }
  return total;
}

bool WriteMetafile(RiffStream* s, ListRequest* rq) {
  if (!MakeObjectHandlerMetafileHook) return true;
  Coord area[4] = {DrawingExtent[kBoxXMin], DrawingExtent[kBoxYMax], DrawingExtent[kBoxXMax],
                   DrawingExtent[kBoxYMin]};
  HGLOBAL mf = MakeObjectHandlerMetafileHook(area, (rq->flags & DW_ALL_OBJECTS) ? 0 : 1);
  if (!mf) {
    Trace("error: failure creating obj. handler metafile");
    return true;
  }
  DWORD bytes = GlobalSize(mf);
  const void* p = GlobalLock(mf);
  bool ok = p && Chunk(s, kMetafile, bytes, p);
  if (p) GlobalUnlock(mf);
  GlobalFree(mf);
  if (!p) writer.status = LS_LOCK_FAILED;
  if (ok) {
    DrawingExtent[kBoxXMin] = area[0];
    DrawingExtent[kBoxYMax] = area[1];
    DrawingExtent[kBoxXMax] = area[2];
    DrawingExtent[kBoxYMin] = area[3];
  }
  return ok;
}

uint32_t WriteFormBody(RiffStream* s, ListRequest* rq) {
  int32_t start = RiffSeek(s, 0, 1);
  uint8_t word[4];
  Put32(word, kForm);
  int32_t n = RiffMemWrite(s, word, 4);
  if (n != 4) return RiffChunkStatus = n == -1 ? FS_WRITE_ERROR : FS_DISK_FULL, 0;
  writer.total = 4;
  writer.headerAt = RiffSeek(s, 0, 1);
  uint8_t header[kDrawingHeaderBytes];
  HeaderBody(header);
  if (!Chunk(s, kHeader, kDrawingHeaderBytes, header)) return 0;
  if (rq->filter & DF_GUIDES) {
    uint8_t g[kGuideListBytes];
    GuideBody(VerticalGuides, g);
    if (!Chunk(s, kGuidesU, kGuideListBytes, g)) return 0;
    GuideBody(HorizontalGuides, g);
    if (!Chunk(s, kGuidesV, kGuideListBytes, g)) return 0;
  }
  if ((rq->filter & DF_THUMBNAIL) && MakeThumbnailHook) {
    if (HGLOBAL thumb = MakeThumbnailHook()) {
      DWORD bytes = GlobalSize(thumb);
      const void* p = GlobalLock(thumb);
      bool ok = p && Chunk(s, kThumbnail, bytes, p);
      if (p) GlobalUnlock(thumb);
      GlobalFree(thumb);
      if (!ok) return writer.status ? 0 : (writer.status = LS_LOCK_FAILED, 0);
    }
  }
  for (int l = std::max<int>(rq->firstList, 0); l <= std::min<int>(rq->lastList, LIST_COUNT - 1); ++l) {
    int16_t list = int16_t(l);
    if (!InUse(list)) continue;
    uint8_t layer[kLayerChunkBytes];
    LayerBody(list, layer);
    if (!Chunk(s, kLayer, kLayerChunkBytes, layer)) return 0;
    WriteLayerChunks(s, list, rq);
    if (RiffChunkStatus || writer.status) return 0;
  }
  Put32(word, writer.total);
  if (!Chunk(s, kEnd, 4, word)) return 0;
  for (size_t i = 0; i < writer.files.size(); ++i)
    if (!Chunk(s, kBitmap, 0, reinterpret_cast<void*>(uintptr_t(i + 1)), BitmapBody)) return 0;
  if ((rq->filter & DF_METAFILE) && !WriteMetafile(s, rq)) return 0;
  int32_t end = RiffSeek(s, 0, 1);
  return start < 0 || end < start ? 0 : uint32_t(end - start);
}

void ClearBitmapMarks() {
  for (uint16_t i = 1; BitmapEntry* e = GetBitmapEntry(i); ++i) e->used = 0;
}

// Every entry that holds a bitmap is marked in use again.
void RestoreBitmapMarks() {
  for (uint16_t i = 1; BitmapEntry* e = GetBitmapEntry(i); ++i) e->used = (e->header || e->bits) ? 1 : 0;
}

// Rewrites "DRHD" with the final extent at the place it was written.
uint16_t RewriteHeader(RiffStream* s) {
  int32_t back = RiffSeek(s, 0, 1);
  if (back < 0 || RiffSeek(s, writer.headerAt, 0) < 0) return FS_WRITE_ERROR;
  uint8_t header[kDrawingHeaderBytes];
  HeaderBody(header);
  if (!RiffWriteChunk(s, kHeader, kDrawingHeaderBytes, header, nullptr)) return RiffChunkStatus;
  if (RiffSeek(s, back, 0) < 0) return FS_WRITE_ERROR;
  return 0;
}

// Writes the whole form; returns 0 or the status that stopped it.
uint16_t WriteForm(RiffStream* s, ListRequest* rq) {
  writer.status = 0;
  RiffChunkStatus = 0;
  uint32_t written = RiffWriteChunk(s, kRiff, 0, rq, WriteDrawingForm);
  if (!written) return RiffChunkStatus ? RiffChunkStatus : writer.status ? writer.status : uint16_t(FS_WRITE_ERROR);
  return RewriteHeader(s);
}

// The name of the new file written beside the old one: its extension
// replaced by ".$$$".
bool NameBeside(const char* name, std::string* out) {
  std::string whole = name;
  size_t cut = whole.find_last_of("/\\:");
  size_t dot = whole.rfind('.');
  bool hasExtension = dot != std::string::npos && (cut == std::string::npos || dot > cut);
  std::string n = whole.substr(0, hasExtension ? dot : whole.size()).append(".$$$");
  if (n.size() >= OFS_MAXPATHNAME) return false;
  *out = n;
  return true;
}

void DeleteFile(const char* name) {
  OFSTRUCT of{};
  OpenFile(name, &of, OF_DELETE);
}

// Writes the request's range to a new file beside the named one, then puts
// it in the named file's place. The new file is written with writers
// denied; the old file is touched only by the final replacement. With
// keepOpen the saved file becomes the document's open file.
uint16_t WriteListsToFile(ListRequest* rq, bool keepOpen) {
  if (!rq->fileName || !*rq->fileName) return FS_OPEN_FAILED;
  std::string temp;
  if (!NameBeside(rq->fileName, &temp)) return FS_OPEN_FAILED;
  OFSTRUCT of{};
  HFILE file = OpenFile(temp.c_str(), &of, OF_CREATE | OF_READWRITE | OF_SHARE_DENY_WRITE);
  if (file == HFILE_ERROR) return FS_OPEN_FAILED;
  RiffStream s{0, file, nullptr, HGLOBAL(0), 0, 0};
  uint16_t saved = rq->flags;
  rq->flags |= DW_ALL_OBJECTS;
  uint16_t st = WriteForm(&s, rq);
  rq->flags = saved;
  if (_lclose(file) != 0 && !st) st = FS_CLOSE_FAILED;
  if (st) {
    DeleteFile(temp.c_str());
    return st;
  }
  // The document's own handle would hold the old file; it is given up only
  // now that the new file is complete, and taken again if the swap fails.
  HFILE kept = DocumentFile;
  std::string keptName;
  if (kept != HFILE_ERROR) {
    _lclose(kept);
    DocumentFile = HFILE_ERROR;
  }
  if (KernelReplaceFile(temp.c_str(), rq->fileName) != 0) {
    DeleteFile(temp.c_str());
    return FS_OPEN_FAILED;
  }
  if (keepOpen) {
    OFSTRUCT again{};
    DocumentFile = OpenFile(rq->fileName, &again, OF_READWRITE | OF_SHARE_DENY_WRITE);
  }
  return 0;
}

uint16_t SaveListsToFile(ListRequest* rq) {
  if (rq->firstList < 0 || rq->lastList >= LIST_COUNT || rq->firstList > rq->lastList) return LS_BAD_LIST;
  std::memcpy(DrawingExtent, kSelectionEmpty, sizeof DrawingExtent);
  return WriteListsToFile(rq, false);
}

uint16_t SaveDocument(ListRequest* rq, bool keepOpen) {
  std::memcpy(DrawingExtent, kSelectionEmpty, sizeof DrawingExtent);
  InsertSettingsRecord();
  int16_t first = rq->firstList, last = rq->lastList;
  uint16_t filter = rq->filter;
  rq->firstList = kDocumentFirst;
  rq->lastList = kDocumentLast;
  rq->filter = DF_DOCUMENT;
  uint16_t st = WriteListsToFile(rq, keepOpen);
  rq->firstList = first;
  rq->lastList = last;
  rq->filter = filter;
  ExtractSettingsRecord();
  return st;
}

uint16_t SaveDocumentToMemory(ListRequest* rq) {
  rq->memory = HGLOBAL(0);
  if (rq->firstList < 0 || rq->lastList >= LIST_COUNT || rq->firstList > rq->lastList) return LS_BAD_LIST;
  InsertSettingsRecord();
  // The block starts with room for the lists' atoms, so that a large
  // drawing is written without growing and copying it again and again.
  DWORD expected = 2048;
  std::vector<uint16_t> used;
  for (int l = rq->firstList; l <= rq->lastList; ++l)
    if (ListBlockUsage(int16_t(l), &used))
      for (uint16_t u : used) expected += 2u * u + 16;
  expected = std::min<DWORD>(expected + 4096, 8u << 20);
  HGLOBAL block = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, expected);
  if (!block) block = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, expected = 2048);
  if (!block) {
    ExtractSettingsRecord();
    return FS_OPEN_FAILED;
  }
  RiffStream s{1, HFILE_ERROR, nullptr, block, 0, int32_t(expected)};
  std::memcpy(DrawingExtent, kSelectionEmpty, sizeof DrawingExtent);
  uint16_t st = WriteForm(&s, rq);
  ExtractSettingsRecord();
  if (st) {
    GlobalFree(s.block);
    return st;
  }
  // The block grew ahead of the data; it is cut to the form itself, so the
  // memory form is byte for byte the file form.
  HGLOBAL cut = GlobalReAlloc(s.block, DWORD(s.position), GMEM_MOVEABLE);
  rq->memory = cut ? cut : s.block;
  return 0;
}

// ---- Loading ------------------------------------------------------------------------------

struct LoadedBitmap {
  uint16_t fileNumber;
  uint16_t index;
  bool taken;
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
  bool settingsSeen, noLayerSeen, compacted;
  uint16_t error;
  std::vector<int16_t> created;
  int16_t currentLayer;                 // -1: none named
  GuideList guides[2];
  bool guidesSeen[2];
  std::vector<LoadedBitmap> bitmaps;
  uint16_t originalLast;                // append: the target's last block before the load
  uint16_t turnedBlock, turnedOffset;   // append: the end atom turned into a deleted atom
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

// Reads up to size bytes of the body into a zero-filled buffer.
uint16_t ReadBody(RiffStream* s, uint32_t length, uint8_t* buffer, uint32_t size) {
  std::memset(buffer, 0, size);
  uint16_t st = RiffRead(s, buffer, std::min(length, size));
  return st > 0x4000 ? st : st ? uint16_t(FS_READ_ERROR) : uint16_t(0);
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

bool CheckAtom(const uint16_t* atom, uint16_t length, bool top, int depth);

// Children from header to the container's end, filling it exactly.
bool CheckChildren(const uint16_t* atom, uint16_t length, uint16_t header, int depth) {
  if (length < header) return false;
  for (uint16_t at = header; at < length;) {
    if (length - at < 2) return false;
    uint16_t childLength = AtomLength(atom + at);
    if (childLength < 2 || childLength > length - at) return false;
    if (!CheckAtom(atom + at, childLength, false, depth + 1)) return false;
    at = uint16_t(at + childLength);
  }
  return true;
}

// A pattern fill's objects run to an end-of-list atom, which must be there.
bool CheckPattern(const uint16_t* atom, uint16_t length, int depth) {
  for (uint16_t at = kPatternObjects; at + 2u <= length;) {
    const uint16_t* object = atom + at;
    uint16_t objectLength = AtomLength(object);
    if (objectLength < 2 || objectLength > length - at) return false;
    if (AtomTypeByte(object) == AT_END_LIST) return true;
    if (!CheckAtom(object, objectLength, true, depth + 1)) return false;
    at = uint16_t(at + objectLength);
  }
  return false;
}

bool CheckAtom(const uint16_t* atom, uint16_t length, bool top, int depth) {
  if (depth > kMaxNesting) return false;
  uint8_t type = AtomTypeByte(atom);
  if (top) type &= 0x7F;  // an old version kept for undo has the layout of its type
  switch (type) {
    case AT_INST:
    case AT_INSTTEXT:
      return top && CheckChildren(atom, length, kInstHeaderWords, depth);
    case AT_SUBPATH:
    case AT_WARP:
    case AT_PERSPECTIVE:
    case AT_TEXT_PERSPECTIVE:
      return top ? true : CheckChildren(atom, length, kSubpathHeaderWords, depth);
    case AT_TEXT_LINE:
      return top ? true : CheckChildren(atom, length, kTextLineHeaderWords, depth);
    case AT_GLYPH_SUBPATH:
      return top ? true : CheckChildren(atom, length, kGlyphHeaderWords, depth);
    case AT_SETTINGS:  // AT_FILL inside objects
      if (top) return CheckChildren(atom, length, kSettingsHeaderWords, depth);
      return AtomFlagByte(atom) != FK_PATTERN || CheckPattern(atom, length, depth);
    case AT_PALETTE:  // AT_LINE_STYLE inside objects
      return top ? CheckChildren(atom, length, kPaletteHeaderWords, depth) : true;
    case AT_ENTRY:  // a point atom inside a subpath; an entry wrapper inside a record
      return length >= kEntryHeaderWords;
    default:
      return true;
  }
}

// The atoms of a loaded block fill its used words exactly.
bool CheckBlockAtoms(const uint16_t* atoms, uint16_t used) {
  for (uint16_t at = 0; at < used;) {
    if (used - at < 2) return false;
    uint16_t length = AtomLength(atoms + at);
    if (length < 2 || length > used - at) return false;
    uint8_t type = AtomTypeByte(atoms + at);
    if ((IsHead(type) || type == AT_END) && length != kHeadEndWords) return false;
    if (!CheckAtom(atoms + at, length, true, 0)) return false;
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
  uint16_t st = RiffRead(s, b + kBlockUsed, length);
  uint16_t count = AtomWord(b, kBlockUsed);
  if (st) {
    st = st > 0x4000 ? st : uint16_t(FS_READ_ERROR);
  } else if (2u * count != length) {
    st = FS_INVALID;
  } else {
    uint16_t used = uint16_t(count - 1);
    SetAtomWord(b, kBlockNext, 0);
    SetAtomWord(b, kBlockPrev, 0);
    SetAtomWord(b, kBlockUsed, used);
    if (!CheckBlockAtoms(b + kBlockHeaderWords, used)) st = FS_INVALID;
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

// The last atom of a block, or null.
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
      uint16_t r = RiffRead(s, p, bytes);
      GlobalUnlock(h);
      if (r) st = r > 0x4000 ? r : uint16_t(FS_READ_ERROR);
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
    for (uint16_t at = 0; at + 2u <= used;) {
      uint16_t length = AtomLength(atoms + at);
      if (length < 2) break;
      ForEachBitmapRef(atoms + at, BindBitmap, 0);
      at = uint16_t(at + length);
    }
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

// A loaded list holds its head atom first, its end atom last and neither in
// between; every block but the first holds atoms.
bool CheckLoadedList(int16_t list) {
  const ListDescriptor& d = *ListDescriptorOf(list);
  uint16_t block = d.firstBlock, prev = 0;
  bool first = true;
  int blocks = 0;
  while (block) {
    auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(block)));
    if (!b) return false;
    uint16_t used = AtomWord(b, kBlockUsed), next = AtomWord(b, kBlockNext);
    uint16_t* atoms = b + kBlockHeaderWords;
    bool ok = used > 0 && AtomWord(b, kBlockPrev) == prev && ++blocks < 8192;
    for (uint16_t at = 0; ok && at < used; at = uint16_t(at + AtomLength(atoms + at))) {
      uint8_t type = AtomTypeByte(atoms + at);
      bool isFirst = first && at == 0;
      bool isLast = !next && at + AtomLength(atoms + at) == used;
      if (isFirst) {
        ok = IsHead(type);
        if (ok) SetAtomWord(atoms, 2, uint16_t(list));  // the head carries its list's number
      } else if (isLast) {
        ok = type == AT_END;
      } else {
        ok = !IsHead(type) && type != AT_END;
      }
    }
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
    for (uint16_t at = 0; ok && at < used; at = uint16_t(at + AtomLength(atoms + at))) {
      uint16_t* atom = atoms + at;
      uint8_t type = AtomTypeByte(atom);
      bool isLast = !next && at + AtomLength(atom) == used;
      if (IsHead(type))
        ok = false;
      else if (isLast)
        ok = type == AT_END;
      else if (type == AT_END)
        SetAtomTypeByte(atom, AT_DELETED);
      if (ok && isLast) SetAtomWord(atom, 2, uint16_t(load.target));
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

// At the end marker of an older file every record is rebuilt into its
// current form.
uint16_t RebuildOlderDrawing() {
  if (load.version != 1) return 0;
  if (!load.append && !CheckLoadedLists()) return FS_INVALID;
  if (load.append && !FinishAppend()) return FS_INVALID;
  ExchangeServices.saveDrawingState();
  ListRequest rq{};
  rq.owner = ListDocumentId;
  if (!InUse(LIST_GLYPH_CACHE)) {
    rq.list = LIST_GLYPH_CACHE;
    if (ListMgr(LM_CREATE, &rq) == LS_OK && !load.append) load.created.push_back(LIST_GLYPH_CACHE);
  }
  // Only the lists this file brought are rebuilt: the lists that were there
  // before (colour sets, the clipboard copy, the window lists) already hold
  // current records, and a damaged file must not reach them.
  rq.filter = LC_DROP_OLD_VERSIONS | LC_REBUILD;
  std::vector<int16_t> rebuilt = load.append ? std::vector<int16_t>{load.target} : load.created;
  for (int16_t list : rebuilt) {
    rq.firstList = rq.lastList = list;
    if (ListMgr(LM_COMPACT, &rq) > 0x4000) {
      Trace("Cleanuplayer failed");
      break;
    }
  }
  load.compacted = true;
  ExchangeServices.restoreDrawingState();
  return 0;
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
  if (st > 0x4000) {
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
  if (st) {
    UndoLoad();
    return st;
  }
  if (load.append) {
    if (load.compacted) {
      BindChain(ListDescriptorOf(load.target)->firstBlock);
    } else {
      auto* b = static_cast<uint16_t*>(GlobalLock(HGLOBAL(load.originalLast)));
      uint16_t next = b ? AtomWord(b, kBlockNext) : 0;
      if (b) GlobalUnlock(HGLOBAL(load.originalLast));
      BindChain(next);
    }
  } else {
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
  _lclose(DocumentFile);
  DocumentFile = HFILE_ERROR;
}

// After a drawing was read: its settings, and the glyph-outline cache.
void AfterDrawingRead(bool makeCache) {
  if (load.settingsSeen) ExtractSettingsRecord();
  if (makeCache && !InUse(LIST_GLYPH_CACHE)) {
    FontRequest font{};
    TextServices.fontEngine(FE_RESET_CACHE, &font);
  }
}

uint16_t OpenDrawingFile(ListRequest* rq, bool keepOpen) {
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
  RiffStream s{0, file, nullptr, HGLOBAL(0), 0, 0};
  uint16_t st = LoadForm(&s, FS_NOT_RIFF);
  if (st) {
    _lclose(file);
    return st;
  }
  if (keepOpen) {
    DocumentFile = file;
  } else if (_lclose(file) != 0) {
    st = FS_CLOSE_FAILED;
  }
  AfterDrawingRead(true);
  return st;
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

uint16_t ReadListsFromFile(ListRequest* rq) {
  if (uint16_t st = BeginAppend(rq)) return st;
  if (!rq->fileName || !*rq->fileName) return FS_INVALID;
  OFSTRUCT of{};
  HFILE file = OpenFile(rq->fileName, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return FS_INVALID;
  RiffStream s{0, file, nullptr, HGLOBAL(0), 0, 0};
  uint16_t st = LoadForm(&s, 0);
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

}  // namespace

// ---- Entry points ---------------------------------------------------------------------------

uint32_t WriteDrawingForm(RiffStream* stream, void* request) {
  ClearBitmapMarks();
  writer.files.clear();
  uint32_t written = WriteFormBody(stream, static_cast<ListRequest*>(request));
  RestoreBitmapMarks();
  return written;
}

uint32_t WriteLayerChunks(RiffStream* s, int16_t list, ListRequest* rq) {
  HGLOBAL work = GlobalAlloc(GMEM_MOVEABLE, kListBlockBytes);
  auto* body = work ? static_cast<uint16_t*>(GlobalLock(work)) : nullptr;
  if (!body) {
    if (work) GlobalFree(work);
    ErrorBox(kCaptionClipboard, IDS_OUT_OF_MEMORY, nullptr, 803, MB_ICONEXCLAMATION);
    // Leaving the list's atoms out would save a drawing without them.
    writer.status = LS_NO_MEMORY;
    return 0;
  }
  Coord extent[4];
  bool limited = rq->filter & DF_METAFILE;
  if (limited) LayerWriteExtent(extent, s, list, rq);
  uint32_t bytes = 0;
  uint16_t count = 1;  // the count word itself
  auto flush = [&]() {
    SetAtomWord(body, 0, count);
    uint32_t n = RiffWriteChunk(s, kChunk, 2u * count, body, nullptr);
    if (!n) return false;
    writer.total += n;
    bytes += n;
    count = 1;
    return true;
  };
  bool ok = true;
  {
    ListWalk w(list, WalkFilter(list, rq));
    for (; ok && w.More(); w.Next()) {
      const uint16_t* atom = w.rq.atom;
      if (!Written(atom, rq)) continue;
      bool bitmapPath = RefersToBitmap(atom);
      Coord box[4];
      RecordBounds(atom, box);
      if (bitmapPath && limited) {
        Coord inside[4] = {box[0], box[1], box[2], box[3]};
        IntersectBox(extent, inside);
        if (inside[kBoxXMin] > inside[kBoxXMax] || inside[kBoxYMin] > inside[kBoxYMax]) continue;
      }
      uint16_t length = AtomLength(atom);
      if (count + length >= kChunkLimit && count > 1 && !(ok = flush())) break;
      uint16_t* copy = body + count;
      std::memcpy(copy, atom, length * 2u);
      uint8_t type = AtomTypeByte(copy);
      if (type == AT_INST || type == AT_INSTTEXT || type == AT_PALETTE) {
        if (length > kInstUndoMask) SetAtomWord(copy, kInstUndoMask, 0);
        SetAtomFlagByte(copy, uint8_t(AtomFlagByte(copy) & ~(AF_SELECTED | AF_OPEN)));
        ForEachBitmapRef(copy, NumberBitmap, 0);
      }
      if (!bitmapPath) UnionInto(DrawingExtent, box);
      count = uint16_t(count + length);
      CheckUserAbort();
    }
    if (ok && w.Error()) writer.status = w.Error();
  }
  if (ok && count > 1) flush();
  GlobalUnlock(work);
  GlobalFree(work);
  return bytes;
}

void LayerWriteExtent(Coord* out, RiffStream*, int16_t list, ListRequest* rq) {
  out[kBoxXMin] = out[kBoxYMin] = 32767;
  out[kBoxXMax] = out[kBoxYMax] = -32767;
  for (ListWalk w(list, WalkFilter(list, rq)); w.More(); w.Next()) {
    const uint16_t* atom = w.rq.atom;
    if (!Written(atom, rq) || RefersToBitmap(atom)) continue;
    Coord box[4];
    RecordBounds(atom, box);
    UnionInto(out, box);
  }
}

void IntersectBox(const Coord* a, Coord* b) {
  b[kBoxXMin] = std::max(a[kBoxXMin], b[kBoxXMin]);
  b[kBoxXMax] = std::min(a[kBoxXMax], b[kBoxXMax]);
  b[kBoxYMin] = std::max(a[kBoxYMin], b[kBoxYMin]);
  b[kBoxYMax] = std::min(a[kBoxYMax], b[kBoxYMax]);
  if (b[kBoxXMin] > b[kBoxXMax]) b[kBoxXMin] = 32767, b[kBoxXMax] = -32767;
  if (b[kBoxYMin] > b[kBoxYMax]) b[kBoxYMin] = 32767, b[kBoxYMax] = -32767;
}

uint16_t ListFileOperation(uint16_t op, ListRequest* rq) {
  switch (op) {
    case LM_SAVE_KEEP_OPEN: return SaveDocument(rq, true);
    case LM_SAVE_LISTS: return SaveListsToFile(rq);
    case LM_SAVE_MEMORY: return SaveDocumentToMemory(rq);
    case LM_OPEN_KEEP_OPEN: return OpenDrawingFile(rq, true);
    case LM_READ_FILE: return OpenDrawingFile(rq, false);
    case LM_READ_MEMORY: return ReadDrawingFromMemory(rq);
    case LM_READ_LISTS_FILE: return ReadListsFromFile(rq);
    case LM_READ_LISTS_MEMORY: return ReadListsFromMemory(rq);
    case LM_SAVE: return SaveDocument(rq, false);
  }
  return LS_BAD_LIST;
}
