// The native drawing file's writer: the form, its chunks, and the savers to
// a file and to memory.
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
#include "model/drawfileparts.h"
#include "model/drawsettings.h"
#include "model/guides.h"

namespace drawfile {
namespace {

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

// What the save reads of a record, gathered in one walk over an object's
// top-level atoms: whether they nest (each inside the object and at least
// as long as its fields, as TopLevelIsWellFormed checks), whether a path's
// subpath takes its colours from a bitmap, and the union of the stored
// boxes of its containers, an envelope's box standing for those behind it
// (as ObjectBounds gives it). Any other record, and an object that does not
// nest, has the empty box.
struct RecordFacts {
  bool bitmapPath = false;
  Coord box[4] = {kEmptyBox.xmin, kEmptyBox.xmax, kEmptyBox.ymin, kEmptyBox.ymax};
};

// The facts of an object whose top-level atoms are more than one subpath or
// text line filling it (see ReadRecordFacts).
RecordFacts ReadObjectFacts(const uint16_t* record, int length) {
  RecordFacts facts;
  Coord xmin = kEmptyBox.xmin, xmax = kEmptyBox.xmax, ymin = kEmptyBox.ymin, ymax = kEmptyBox.ymax;
  bool boxed = true;  // no envelope yet
  bool refers = false;
  for (int at = kInstHeaderWords; at < length;) {
    if (length - at < 2) return facts;
    const uint16_t* a = record + at;
    const int n = AtomLength(a);
    if (n < AtomMinimumWords(a) || n > length - at) return facts;
    const uint8_t t = AtomTypeByte(a);
    if (t == AT_SUBPATH && (AtomWord(a, kSubpathFlags) & SF_COLOR_REFERENCE)) refers = true;
    if (boxed && (t == AT_SUBPATH || t == AT_WARP || t == AT_PERSPECTIVE || t == AT_TEXT_LINE)) {
      const int box = t == AT_TEXT_LINE ? kLineBox : kSubpathBox;
      xmin = std::min(xmin, AtomShort(a, box + kBoxXMin));
      xmax = std::max(xmax, AtomShort(a, box + kBoxXMax));
      ymin = std::min(ymin, AtomShort(a, box + kBoxYMin));
      ymax = std::max(ymax, AtomShort(a, box + kBoxYMax));
      boxed = t != AT_WARP && t != AT_PERSPECTIVE;
    }
    at += n;
  }
  facts.bitmapPath = AtomTypeByte(record) == AT_INST && refers;
  facts.box[kBoxXMin] = xmin;
  facts.box[kBoxXMax] = xmax;
  facts.box[kBoxYMin] = ymin;
  facts.box[kBoxYMax] = ymax;
  return facts;
}

// Most objects hold one subpath (or one text line) and nothing else at the
// top level: its box is the object's, read without the general walk.
inline RecordFacts ReadRecordFacts(const uint16_t* record) {
  const uint8_t type = AtomTypeByte(record);
  if (type != AT_INST && type != AT_INSTTEXT) return RecordFacts{};
  const int length = AtomLength(record);
  if (length < kInstHeaderWords || length > kMaxAtomWords) return RecordFacts{};
  const uint16_t* a = record + kInstHeaderWords;
  const int rest = length - kInstHeaderWords;
  const uint8_t t = rest >= 2 ? AtomTypeByte(a) : 0;
  const int header = t == AT_SUBPATH ? kSubpathHeaderWords : t == AT_TEXT_LINE ? kTextLineHeaderWords : 0;
  if (!header || AtomLength(a) != rest || rest < header) return ReadObjectFacts(record, length);
  const int box = t == AT_TEXT_LINE ? kLineBox : kSubpathBox;
  RecordFacts facts;
  facts.bitmapPath = type == AT_INST && t == AT_SUBPATH && (AtomWord(a, kSubpathFlags) & SF_COLOR_REFERENCE);
  for (int i = 0; i < 4; ++i) facts.box[i] = AtomShort(a, box + i);
  return facts;
}

// ---- Writing ------------------------------------------------------------------------------

struct WriterState {
  uint32_t total;             // the "AEND" running total
  int32_t headerAt;           // where "DRHD" stands
  uint16_t status;            // a store or memory error that stopped the writing
  std::vector<uint16_t> files;  // table index of each file number (from 1)
  const uint16_t* settings;   // the settings record written before list 0's end atom, or null
};
WriterState writer;

// The body of the "CHNK" chunk being gathered: its count word, then whole
// atoms, at most one list block's worth.
uint16_t chunkBody[kChunkLimit + 1];
// The settings record a document save writes.
uint16_t settingsRecord[kSettingsRecordWords];
constexpr uint16_t kSettingsPayloadAt = kSettingsRecordWords - kDrawingSettingsWords;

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
  PutLe16(b, 0x1234);
  PutLe16(b + 2, 0xABCD);
  b[4] = kDrawingVersion;
  for (int i = 0; i < 4; ++i) PutLe16(b + 6 + 2 * i, uint16_t(DrawingExtent[i]));
}

void GuideBody(const GuideList& g, uint8_t* b) {
  PutLe16(b, g.count);
  for (int i = 0; i < kMaxGuides; ++i) PutLe16(b + 2 + 2 * i, uint16_t(g.positions[i]));
}

void LayerBody(int16_t list, uint8_t* b) {
  const ListDescriptor& d = *ListDescriptorOf(list);
  std::memset(b, 0, kLayerChunkBytes);
  PutLe16(b, uint16_t(list));
  std::memcpy(b + 2, d.name, strnlen(d.name, sizeof d.name - 1));
  uint16_t flags = 0;
  if (d.drawInLayerColour) flags |= LAYR_LAYER_COLOUR;
  if (d.locked) flags |= LAYR_LOCKED;
  if (d.hidden) flags |= LAYR_HIDDEN;
  if (list == ListCurrentLayer) flags |= LAYR_CURRENT;
  PutLe16(b + 34, flags);
  PutLe32(b + 36, d.layerColour);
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

// Whether any table entry holds an image. Without one, every bitmap
// reference a save could write is 0 (a load binds the numbers it cannot
// find to no image as well), so the atoms need not be walked for them.
bool AnyBitmapImages() {
  for (uint16_t i = 1; i < BitmapTableSize(); ++i)
    if (const BitmapEntry* e = GetBitmapEntry(i); e && (e->header || e->bits)) return true;
  return false;
}

// Whether the walk writes the atom at all (bitmap-referring paths are
// judged against the extent apart); allObjects: the request writes every
// object, not only the selection.
// bitmapPath tells whether the atom is a path using a bitmap as colour
// reference; such a path is written whether or not it is selected: other
// objects' fills may name it.
bool Written(const uint16_t* atom, bool allObjects, bool bitmapPath) {
  uint8_t type = AtomTypeByte(atom);
  if (type == AT_LINK_FRAME || type == AT_DELETED || IsOldVersion(atom)) return false;
  if (bitmapPath) return true;
  if (type == AT_INST || type == AT_INSTTEXT) {
    uint8_t flags = AtomFlagByte(atom);
    return allObjects || ((flags & (AF_SELECTED | AF_OPEN)) && !(flags & AF_LOCKED));
  }
  return true;
}

bool AllObjects(const ListRequest* rq) { return (rq->flags & DW_ALL_OBJECTS) != 0; }

uint16_t WalkFilter(int16_t list, const ListRequest* rq) {
  return IsLayer(list) && !AllObjects(rq) ? uint16_t(LF_SKIP_HIDDEN_LOCKED) : uint16_t(0);
}

// A walk over a range of lists with a cursor of its own, closed on every path.
struct ListWalk {
  StoreCursor cursor;
  ListRequest& rq = cursor.rq;
  uint16_t status = LS_END;
  ListWalk(int16_t firstList, int16_t lastList, uint16_t filter) {
    rq.firstList = firstList;
    rq.lastList = lastList;
    rq.filter = filter;
    status = rq.cursor ? ListMgr(LM_FIRST, &rq) : uint16_t(LS_BAD_CURSOR);
  }
  bool More() const { return status == LS_OK; }
  void Next() { status = ListMgr(LM_NEXT, &rq); }
  uint16_t Error() const { return status == LS_END ? uint16_t(0) : status; }
};

// Gathers a list's atoms into "CHNK" chunks: an atom that would make the
// chunk reach a block's size first sends the chunk. A memory stream's
// chunk is gathered in place in the stream's block, so each atom is copied
// once; a file stream's body lives in this module, so a save needs no
// memory block of its own, however full the block table is. A failed write
// leaves RiffChunkStatus set.
struct ChunkStream {
  RiffStream* s;
  uint16_t count = 1;  // words of the chunk, its count word included
  uint32_t bytes = 0;  // chunk bytes written, headers included
  uint8_t* block = nullptr;  // a memory stream's block, locked while a chunk is gathered in it

  ChunkStream(RiffStream* stream) : s(stream) {}
  ChunkStream(const ChunkStream&) = delete;
  ChunkStream& operator=(const ChunkStream&) = delete;
  ~ChunkStream() { Release(); }

  // Room for the next atom of length words, after the count word and the
  // atoms gathered so far; null when sending the chunk before it failed or
  // the memory block cannot grow.
  uint16_t* Room(uint16_t length) {
    if (count > 1 && count + length >= kChunkLimit && !End()) return nullptr;
    if (!s->memory) return chunkBody + count;
    const uint32_t needed = kChunkHeaderBytes + 2u * (count + length);
    if (!block || int64_t(s->position) + needed > s->size) {
      Release();
      if (!RiffMemoryMakeRoom(s, needed)) return nullptr;
      block = static_cast<uint8_t*>(GlobalLock(s->block));
      if (!block) return RiffChunkStatus = FS_WRITE_ERROR, nullptr;
    }
    return Body() + count;
  }
  void Took(uint16_t length) { count = uint16_t(count + length); }
  bool Put(const uint16_t* atom, uint16_t length) {
    uint16_t* room = Room(length);
    if (!room) return false;
    std::memcpy(room, atom, length * 2u);
    Took(length);
    return true;
  }
  // Sends the gathered atoms; nothing when there are none.
  bool End() {
    if (count == 1) return true;
    uint32_t n = 0;
    if (s->memory) {
      if (!block) return false;
      SetAtomWord(Body(), 0, count);
      n = RiffMemoryChunkWritten(s, kChunk, 2u * count);
      Release();
    } else {
      SetAtomWord(chunkBody, 0, count);
      n = RiffWriteChunk(s, kChunk, 2u * count, chunkBody, nullptr);
    }
    if (!n) return false;
    writer.total += n;
    bytes += n;
    count = 1;
    return true;
  }

 private:
  static constexpr uint32_t kChunkHeaderBytes = 8;
  uint16_t* Body() const { return reinterpret_cast<uint16_t*>(block + s->position + kChunkHeaderBytes); }
  void Release() {
    if (block) GlobalUnlock(s->block);
    block = nullptr;
  }
};

uint32_t BitmapBody(RiffStream* s, void* argument) {
  uint16_t number = uint16_t(reinterpret_cast<uintptr_t>(argument));
  BitmapEntry* e = GetBitmapEntry(writer.files[number - 1]);
  uint8_t id[kBitmapIdBytes] = {};
  PutLe16(id + 38, number);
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

// The stroked bounds of the objects whose first container lies inside
// area (xmin, ymax, xmax, ymin); see StrokeBoundsInBox.
constexpr int kStrokeBoundsFirstLocation = 847, kStrokeBoundsNextLocation = 848;
enum { kAreaXMin, kAreaYMax, kAreaXMax, kAreaYMin };

bool Inside(const Box& b, const Coord* area) {
  return !BoxIsEmpty(b) && b.xmin >= area[kAreaXMin] && b.xmax <= area[kAreaXMax] && b.ymin >= area[kAreaYMin] &&
         b.ymax <= area[kAreaYMax];
}

void StrokeBounds(Coord* area) {
  Coord out[4] = {kSelectionEmpty[0], kSelectionEmpty[1], kSelectionEmpty[1], kSelectionEmpty[0]};
  ListWalk walk(LIST_FIRST_LAYER, LIST_LINK_FRAMES, LF_SKIP_HIDDEN_LOCKED);
  bool first = true;
  for (; walk.More(); walk.Next(), first = false) {
    Box box, firstBox;
    ObjectBoundsWithWidestLine(walk.rq.atom, &box, &firstBox);
    if (!Inside(firstBox, area)) continue;
    out[kAreaXMin] = std::min(out[kAreaXMin], box.xmin);
    out[kAreaXMax] = std::max(out[kAreaXMax], box.xmax);
    out[kAreaYMin] = std::min(out[kAreaYMin], box.ymin);
    out[kAreaYMax] = std::max(out[kAreaYMax], box.ymax);
  }
  if (uint16_t error = walk.Error(); IsStatusError(error)) {
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, first ? kStrokeBoundsFirstLocation : kStrokeBoundsNextLocation,
                     MB_ICONEXCLAMATION, error);
    return;
  }
  std::memcpy(area, out, sizeof out);
}

bool WriteMetafile(RiffStream* s, ListRequest* rq) {
  if (!MakeObjectHandlerMetafileHook) return true;
  Coord area[4] = {DrawingExtent[kBoxXMin], DrawingExtent[kBoxYMax], DrawingExtent[kBoxXMax],
                   DrawingExtent[kBoxYMin]};
  StrokeBounds(area);
  HGLOBAL mf = MakeObjectHandlerMetafileHook(area, AllObjects(rq) ? 0 : 1);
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
  PutLe32(word, kForm);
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
  PutLe32(word, writer.total);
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

// The new file is removed whatever mode it took from the old one: a
// read-only copy left beside the drawing would be clutter the user never
// asked for.
void DeleteFile(const char* name) {
  _dos_setfileattr(name, _A_NORMAL);
  OFSTRUCT of{};
  OpenFile(name, &of, OF_DELETE);
}

bool IsReadOnlyFile(const char* name) {
  unsigned attributes = 0;
  return _dos_getfileattr(name, &attributes) == 0 && (attributes & _A_RDONLY) && !(attributes & _A_SUBDIR);
}

// What a refused replacement of the old file means for the user.
uint16_t ReplaceStatus(unsigned dosError) {
  constexpr unsigned kAccessDenied = 5;
  constexpr unsigned kSharingViolation = 32;
  if (dosError == kAccessDenied) return FS_READ_ONLY;
  if (dosError == kSharingViolation) return FS_IN_USE;
  return FS_OPEN_FAILED;
}

// The save's status for the DOS error of its commit: a disk with no room
// for the data is a full disk, as a short write is.
uint16_t CommitStatus(unsigned dosError) {
  if (dosError == 0) return 0;
  return dosError == DOSERR_HANDLE_DISK_FULL ? FS_DISK_FULL : FS_WRITE_ERROR;
}

// Writes the request's range to a new file beside the named one (beside
// the file a link names), then puts it in the named file's place. The new
// file is created exclusively under a name of its own, with writers denied
// and the old file's mode; it is on the disk before it replaces the old
// file, which is touched only by that replacement. The document's open file
// is given up for the replacement and taken again whatever its outcome;
// with keepOpen the saved file becomes the document's open file.
uint16_t WriteListsToFile(const ListRequest* rq, bool keepOpen) {
  if (!rq->fileName || !*rq->fileName) return FS_OPEN_FAILED;
  // A read-only drawing is not replaced: refused before anything is written.
  if (IsReadOnlyFile(rq->fileName)) return FS_READ_ONLY;
  char temp[MAX_HOST_PATH];
  HFILE file = KernelCreateFileBeside(rq->fileName, OF_SHARE_DENY_WRITE, temp);
  if (file == HFILE_ERROR) return FS_OPEN_FAILED;
  RiffStream s{0, file, nullptr, HGLOBAL(0), 0, 0};
  // A file keeps every object, whatever the caller's request says.
  ListRequest own = *rq;
  own.flags |= DW_ALL_OBJECTS;
  uint16_t st = WriteForm(&s, &own);
  // A crash just after the replacement must find the new bytes on the disk.
  if (!st) st = CommitStatus(KernelCommitFile(file));
  if (_lclose(file) != 0 && !st) st = FS_CLOSE_FAILED;
  if (st) {
    DeleteFile(temp);
    return st;
  }
  std::string kept = ReleaseDocumentFile();
  unsigned replaceError = KernelReplaceFile(temp, rq->fileName);
  bool replaced = replaceError == 0;
  if (!replaced) DeleteFile(temp);
  if (replaced && keepOpen) {
    if (!TakeDocumentFile(rq->fileName)) TakeDocumentFile(kept.c_str());
  } else if (!kept.empty()) {
    TakeDocumentFile(kept.c_str());
  }
  return replaced ? uint16_t(0) : ReplaceStatus(replaceError);
}

// The settings record goes out as the last record of list 0 and its payload
// is applied again afterwards, as if it had been put into list 0 and taken
// out again; the store itself is not touched.
void BeginSettings() {
  MakeSettingsRecord(settingsRecord);
  writer.settings = settingsRecord;
}
void EndSettings() {
  writer.settings = nullptr;
  ApplySettings(settingsRecord + kSettingsPayloadAt, kDrawingSettingsWords);
}

}  // namespace

uint16_t SaveListsToFile(ListRequest* rq) {
  if (rq->firstList < 0 || rq->lastList >= LIST_COUNT || rq->firstList > rq->lastList) return LS_BAD_LIST;
  std::memcpy(DrawingExtent, kSelectionEmpty, sizeof DrawingExtent);
  return WriteListsToFile(rq, false);
}

uint16_t SaveDocument(ListRequest* rq, bool keepOpen) {
  std::memcpy(DrawingExtent, kSelectionEmpty, sizeof DrawingExtent);
  BeginSettings();
  // The document goes out whole: every document list, every chunk but the
  // handler's metafile.
  ListRequest own = *rq;
  own.firstList = kDocumentFirst;
  own.lastList = kDocumentLast;
  own.filter = DF_DOCUMENT;
  uint16_t st = WriteListsToFile(&own, keepOpen);
  EndSettings();
  return st;
}

uint16_t SaveDocumentToMemory(ListRequest* rq) {
  rq->memory = HGLOBAL(0);
  if (rq->firstList < 0 || rq->lastList >= LIST_COUNT || rq->firstList > rq->lastList) return LS_BAD_LIST;
  BeginSettings();
  // The block starts with room for the lists' atoms, so that a large
  // drawing is written without growing and copying it again and again.
  DWORD expected = 2048;
  std::vector<uint16_t> used;
  for (int l = rq->firstList; l <= rq->lastList; ++l)
    if (ListBlockUsage(int16_t(l), &used))
      for (uint16_t u : used) expected += 2u * u + 16;
  // Up to the largest block there is, so that a form that fits is written
  // without growing (and clearing and copying) the block on the way.
  constexpr DWORD kLargestBlock = (16u << 20) - (64u << 10);
  // The headroom covers the chunks beside the atoms (header, layers,
  // guides, the settings record); as the block is not cleared, room that
  // goes unused costs nothing.
  constexpr DWORD kFormHeadroom = 64u << 10;
  expected = std::min<DWORD>(expected + kFormHeadroom, kLargestBlock);
  // Every byte of the form is written and the block is cut to the form at
  // the end, so the room ahead is not cleared first.
  HGLOBAL block = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE, expected);
  if (!block) block = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, expected = 2048);
  if (!block) {
    EndSettings();
    return FS_OPEN_FAILED;
  }
  RiffStream s{1, HFILE_ERROR, nullptr, block, 0, int32_t(expected)};
  std::memcpy(DrawingExtent, kSelectionEmpty, sizeof DrawingExtent);
  uint16_t st = WriteForm(&s, rq);
  EndSettings();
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

}  // namespace drawfile

using namespace drawfile;

// ---- Entry points ---------------------------------------------------------------------------

uint32_t WriteDrawingForm(RiffStream* stream, void* request) {
  ClearBitmapMarks();
  writer.files.clear();
  uint32_t written = WriteFormBody(stream, static_cast<ListRequest*>(request));
  RestoreBitmapMarks();
  return written;
}

namespace drawfile {
namespace {

// One layer's write, handed block by block to WriteBlockAtoms.
struct LayerWrite {
  ListRequest* rq;
  int16_t list;
  bool numberBitmaps;
  bool limited;  // bitmap paths outside the extent are left out
  Coord extent[4];
  ChunkStream* chunk;
  bool ok = true;  // false once a chunk could not be written
};

// Returned by WriteBlockAtoms to stop the walk after a failed write (whose
// status RiffChunkStatus or writer.status holds).
constexpr uint16_t kWriteStopped = LS_END;

// What the save changes in a copied record: the undo mask and the selection
// marks go, bitmap references take their file numbers.
void PrepareCopy(bool numberBitmaps, uint16_t* copy, uint16_t length) {
  const uint8_t type = AtomTypeByte(copy);
  if (type != AT_INST && type != AT_INSTTEXT && type != AT_PALETTE) return;
  if (length > kInstUndoMask) SetAtomWord(copy, kInstUndoMask, 0);
  SetAtomFlagByte(copy, uint8_t(AtomFlagByte(copy) & ~(AF_SELECTED | AF_OPEN)));
  if (numberBitmaps) ForEachBitmapRef(copy, NumberBitmap, 0);
}

// Writes one atom of the layer on its own (one left out, a bitmap path, the
// place of the settings record); false when the chunk could not take it.
bool WriteAtom(LayerWrite& w, const uint16_t* atom, uint16_t length, const RecordFacts& facts) {
  if (!Written(atom, AllObjects(w.rq), facts.bitmapPath)) return true;
  if (facts.bitmapPath && w.limited) {
    Coord inside[4] = {facts.box[0], facts.box[1], facts.box[2], facts.box[3]};
    IntersectBox(w.extent, inside);
    if (inside[kBoxXMin] > inside[kBoxXMax] || inside[kBoxYMin] > inside[kBoxYMax]) return true;
  }
  // A document save's settings record is the last record of list 0.
  if (w.list == LIST_DOCUMENT && writer.settings && AtomTypeByte(atom) == AT_END &&
      !w.chunk->Put(writer.settings, kSettingsRecordWords))
    return false;
  uint16_t* copy = w.chunk->Room(length);
  if (!copy) return false;
  std::memcpy(copy, atom, length * 2u);
  PrepareCopy(w.numberBitmaps, copy, length);
  w.chunk->Took(length);
  if (!facts.bitmapPath) UnionInto(DrawingExtent, facts.box);
  return true;
}

// What a block's walk keeps fixed: whether every object is written and
// whether list 0's end atom takes the settings record before it.
struct BlockRules {
  bool allObjects;
  bool settingsAtEnd;
};

// Whether a record is written as it stands but for PrepareCopy, so that it
// can be copied with its neighbours: written, not a bitmap path, not the
// end atom the settings record goes before.
bool CopiedInRun(const BlockRules& rules, const uint16_t* atom, const RecordFacts& facts) {
  return !facts.bitmapPath && Written(atom, rules.allObjects, false) &&
         !(rules.settingsAtEnd && AtomTypeByte(atom) == AT_END);
}

// How many words of a block are copied into the chunk at a time before their
// records are read there: a record that is left out or needs its own
// handling wastes at most this much copying.
constexpr int kPieceWords = 2048;

// Why CopyPlainRecords stopped before the end of the block.
enum class Stop { kBlockDone, kNextPiece, kChunkFull, kOwnHandling, kDamaged, kFailed };

// Why a record that does not fit the room before it stops the copying: one
// left out or needing its own handling does not send the chunk. Its words
// are read where the block holds them, whole.
Stop OverTheRoom(const BlockRules& rules, const uint16_t* record, Stop full) {
  return CopiedInRun(rules, record, ReadRecordFacts(record)) ? full : Stop::kOwnHandling;
}

// Copies a piece of the block from *at on into the chunk, then reads the
// records there: each one written as it stands is prepared in place and
// kept, until one needs its own handling, crosses the piece or would make
// the chunk reach its limit. *at moves past the records kept, their boxes
// go into box.
Stop CopyPlainRecords(LayerWrite& w, const BlockRules& rules, const uint16_t* atoms, int* at, int end,
                      Coord* box) {
  const uint16_t* source = atoms + *at;
  const int left = end - *at;  // words from the piece's start to the block's end
  const int first = left >= 2 ? AtomLength(source) : 0;
  if (first < 2 || first > left) return Stop::kDamaged;
  const int room = kChunkLimit - 1 - w.chunk->count;  // words a record may end at
  if (first > room) return OverTheRoom(rules, source, Stop::kChunkFull);
  // The piece holds at least the first record, so every call moves on.
  const int piece = std::min({left, room, std::max(kPieceWords, first)});
  uint16_t* copy = w.chunk->Room(uint16_t(piece));
  if (!copy) return Stop::kFailed;
  std::memcpy(copy, source, size_t(piece) * 2u);
  // Kept in locals: the writes into the copy could otherwise alias them.
  const bool numberBitmaps = w.numberBitmaps;
  Coord b[4] = {box[0], box[1], box[2], box[3]};
  int kept = 0;
  Stop stop = piece == left ? Stop::kBlockDone : piece == room ? Stop::kChunkFull : Stop::kNextPiece;
  while (kept < piece) {
    // The length is read from the block: a piece may end after a record's
    // first word.
    const int length = left - kept >= 2 ? AtomLength(source + kept) : 0;
    if (length < 2 || length > left - kept) {
      stop = Stop::kDamaged;
      break;
    }
    if (length > piece - kept) {
      stop = OverTheRoom(rules, source + kept, stop);
      break;
    }
    uint16_t* record = copy + kept;
    const RecordFacts facts = ReadRecordFacts(record);
    if (!CopiedInRun(rules, record, facts)) {
      stop = Stop::kOwnHandling;
      break;
    }
    PrepareCopy(numberBitmaps, record, uint16_t(length));
    UnionInto(b, facts.box);
    kept += length;
  }
  std::copy(b, b + 4, box);
  w.chunk->Took(uint16_t(kept));
  *at += kept;
  return stop;
}

// Writes a block's atoms; an atom whose length does not fit it inside the
// block's used words stops the walk as a damaged block. Records written as
// they stand are copied a piece at a time and prepared in the chunk; a
// record goes into the chunk under the same rule whichever way it is
// written (so the chunks come out as record-by-record gathering makes them).
uint16_t WriteBlockAtoms(const uint16_t* atoms, uint16_t used, void* argument) {
  LayerWrite& w = *static_cast<LayerWrite*>(argument);
  const BlockRules rules{AllObjects(w.rq), w.list == LIST_DOCUMENT && writer.settings};
  const int end = used;
  int at = 0;
  Coord box[4] = {kEmptyBox.xmin, kEmptyBox.xmax, kEmptyBox.ymin, kEmptyBox.ymax};
  while (at < end) {
    Stop stop = CopyPlainRecords(w, rules, atoms, &at, end, box);
    if (stop == Stop::kDamaged) return LS_LOCK_FAILED;
    if (stop == Stop::kFailed) return w.ok = false, kWriteStopped;
    // A record longer than an empty chunk's room goes in on its own.
    if (stop == Stop::kChunkFull && w.chunk->count == 1) stop = Stop::kOwnHandling;
    if (stop == Stop::kChunkFull && !(w.ok = w.chunk->End())) return kWriteStopped;
    if (stop != Stop::kOwnHandling) continue;
    const uint16_t* atom = atoms + at;
    const uint16_t length = AtomLength(atom);
    if (!(w.ok = WriteAtom(w, atom, length, ReadRecordFacts(atom)))) return kWriteStopped;
    at += length;
  }
  UnionInto(DrawingExtent, box);
  CheckUserAbort();
  return LS_OK;
}

}  // namespace
}  // namespace drawfile

uint32_t WriteLayerChunks(RiffStream* s, int16_t list, ListRequest* rq) {
  ChunkStream chunk{s};
  LayerWrite w{rq, list, AnyBitmapImages(), bool(rq->filter & DF_METAFILE), {}, &chunk};
  if (w.limited) LayerWriteExtent(w.extent, s, list, rq);
  uint16_t st = ListWalkBlocks(list, WalkFilter(list, rq), WriteBlockAtoms, &w);
  if (w.ok && IsStatusError(st)) writer.status = st;
  if (w.ok && !writer.status) chunk.End();
  return chunk.bytes;
}

void LayerWriteExtent(Coord* out, RiffStream*, int16_t list, ListRequest* rq) {
  out[kBoxXMin] = out[kBoxYMin] = 32767;
  out[kBoxXMax] = out[kBoxYMax] = -32767;
  ListWalkAtoms(list, WalkFilter(list, rq), [&](const uint16_t* atom) {
    bool bitmapPath = RefersToBitmap(atom);
    if (!Written(atom, AllObjects(rq), bitmapPath) || bitmapPath) return true;
    Coord box[4];
    RecordBounds(atom, box);
    UnionInto(out, box);
    return true;
  });
}

void IntersectBox(const Coord* a, Coord* b) {
  b[kBoxXMin] = std::max(a[kBoxXMin], b[kBoxXMin]);
  b[kBoxXMax] = std::min(a[kBoxXMax], b[kBoxXMax]);
  b[kBoxYMin] = std::max(a[kBoxYMin], b[kBoxYMin]);
  b[kBoxYMax] = std::min(a[kBoxYMax], b[kBoxYMax]);
  if (b[kBoxXMin] > b[kBoxXMax]) b[kBoxXMin] = 32767, b[kBoxXMax] = -32767;
  if (b[kBoxYMin] > b[kBoxYMax]) b[kBoxYMin] = 32767, b[kBoxYMax] = -32767;
}

void StrokeBoundsInBox(Coord* area) {
  if (area) drawfile::StrokeBounds(area);
}
