// The RIFF stream, chunk writer and chunk walker.
#include "model/riff.h"
#include "base/bytes.h"
#include "base/status.h"

#include <algorithm>
#include <cstring>

uint16_t RiffChunkStatus = 0;

namespace {

// File I/O moves at most this much per call.
constexpr uint32_t kPiece = 32768;
// A memory stream never grows by less than this.
constexpr uint32_t kMinGrowth = 2048;

constexpr uint32_t kRiff = RiffId("RIFF");
constexpr uint32_t kFormType = RiffId("QWRW");

uint32_t Even(uint32_t n) { return n + (n & 1); }


// Bytes in the stream: the block's size, or the file's length (the file
// position is kept).
int64_t StreamSize(RiffStream* s) {
  if (s->memory) return s->size;
  LONG here = _llseek(s->file, 0, 1);
  LONG end = _llseek(s->file, 0, 2);
  if (here < 0 || end < 0 || _llseek(s->file, here, 0) < 0) return -1;
  return end;
}

int64_t Position(RiffStream* s) {
  if (s->memory) return s->position;
  return _llseek(s->file, 0, 1);
}

// A short write: a lock failure reports -1, anything else a full disk.
uint16_t WriteFailure(int32_t written) { return written == kRiffWriteFailed ? FS_WRITE_ERROR : FS_DISK_FULL; }

bool WriteAll(RiffStream* s, const void* data, uint32_t count) {
  int32_t n = RiffMemWrite(s, data, count);
  if (n >= 0 && uint32_t(n) == count) return true;
  RiffChunkStatus = WriteFailure(n);
  return false;
}

// Grows a memory stream's block so that count more bytes fit at the
// position. It grows by half its size once it is large, so that a big
// drawing costs few reallocations and copies; when the block cannot grow
// that far (the largest block, or memory), it grows by what the write needs
// (at least 2 KB), and at last by exactly that, so data that fits is never
// refused for the sake of the headroom.
bool GrowMemoryStream(RiffStream* s, uint32_t count) {
  int64_t needed = int64_t(s->position) + count;
  int64_t tries[] = {int64_t(s->size) + std::max({count, kMinGrowth, uint32_t(s->size) / 2}),
                     int64_t(s->size) + std::max(count, kMinGrowth), needed};
  int64_t previous = -1;
  for (int64_t wanted : tries) {
    wanted = std::max(wanted, needed);
    if (wanted == previous) continue;
    previous = wanted;
    if (wanted > INT32_MAX) continue;
    if (HGLOBAL grown = GlobalReAlloc(s->block, DWORD(wanted), GMEM_MOVEABLE | GMEM_ZEROINIT)) {
      s->block = grown;
      s->size = int32_t(wanted);
      return true;
    }
  }
  return false;
}

}  // namespace

uint16_t HugeRead(HFILE file, void* buffer, uint32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (count) {
    UINT piece = UINT(std::min(count, kPiece));
    UINT got = _lread(file, p, piece);
    if (got == UINT(HFILE_ERROR)) return FS_READ_ERROR;
    if (got < piece) return 1;
    p += piece;
    count -= piece;
  }
  return 0;
}

int32_t HugeWrite(HFILE file, const void* buffer, uint32_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  uint32_t total = 0;
  while (total < count) {
    UINT piece = UINT(std::min(count - total, kPiece));
    UINT put = _lwrite(file, p + total, piece);
    // A piece is at most 32 KB, so HFILE_ERROR (0xFFFF) can only mean failure.
    if (put == UINT(HFILE_ERROR)) return kRiffWriteFailed;
    total += put;
    if (put < piece) break;
  }
  return int32_t(total);
}

int32_t RiffSeek(RiffStream* s, int32_t offset, int origin) {
  if (!s->memory) {
    // Origin 2 counts back from the end for both kinds of stream.
    LONG pos = _llseek(s->file, origin == 2 ? -offset : offset, origin);
    return pos < 0 ? -1 : pos;
  }
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t(s->position) + offset; break;
    case 2: target = int64_t(s->size) - offset; break;
    default: return -1;
  }
  if (target < 0 || target > s->size) return -1;
  s->position = int32_t(target);
  return s->position;
}

int32_t RiffMemWrite(RiffStream* s, const void* source, uint32_t count) {
  if (!s->memory) return HugeWrite(s->file, source, count);
  if (!s->block) return -1;
  if (int64_t(s->position) + count >= s->size && !GrowMemoryStream(s, count)) return 0;
  auto* p = static_cast<uint8_t*>(GlobalLock(s->block));
  if (!p) return -1;
  if (count) std::memcpy(p + s->position, source, count);
  GlobalUnlock(s->block);
  s->position += int32_t(count);
  return int32_t(count);
}

bool RiffMemoryMakeRoom(RiffStream* s, uint32_t count) {
  if (!s->memory || !s->block) return false;
  if (int64_t(s->position) + count < s->size) return true;
  if (GrowMemoryStream(s, count)) return true;
  RiffChunkStatus = FS_DISK_FULL;
  return false;
}

uint32_t RiffMemoryChunkWritten(RiffStream* s, uint32_t id, uint32_t length) {
  auto* p = static_cast<uint8_t*>(GlobalLock(s->block));
  if (!p) return RiffChunkStatus = FS_WRITE_ERROR, 0;
  PutLe32(p + s->position, id);
  PutLe32(p + s->position + 4, length);
  GlobalUnlock(s->block);
  s->position += int32_t(8 + length);
  RiffChunkStatus = 0;
  return length + 8;
}

uint16_t RiffRead(RiffStream* s, void* destination, uint32_t count) {
  if (!s->memory) return HugeRead(s->file, destination, count);
  if (!s->data || s->position < 0 || s->position > s->size) return FS_READ_ERROR;
  uint32_t left = uint32_t(s->size - s->position);
  uint32_t n = std::min(count, left);
  if (n) std::memcpy(destination, s->data + s->position, n);
  s->position += int32_t(n);
  return n < count ? 1 : 0;
}

uint32_t RiffWriteChunk(RiffStream* s, uint32_t id, uint32_t length, const void* data, RiffBodyWriter writer) {
  uint8_t word[4];
  static const uint8_t kPad = 0;
  PutLe32(word, id);
  if (!WriteAll(s, word, 4)) return 0;
  int32_t lengthAt = RiffSeek(s, 0, 1);
  if (length == 0 && writer) {
    PutLe32(word, 0);
    if (!WriteAll(s, word, 4)) return 0;
    RiffChunkStatus = 0;
    uint32_t body = writer(s, const_cast<void*>(data));
    if (RiffChunkStatus || body == 0) return 0;
    if ((body & 1) && !WriteAll(s, &kPad, 1)) return 0;
    // Back to the length field, then forward to the end of the chunk.
    if (lengthAt < 0 || RiffSeek(s, lengthAt, 0) < 0) return RiffChunkStatus = FS_WRITE_ERROR, 0;
    PutLe32(word, body);
    if (!WriteAll(s, word, 4)) return 0;
    if (RiffSeek(s, int32_t(Even(body)), 1) < 0) return RiffChunkStatus = FS_WRITE_ERROR, 0;
    length = body;
  } else {
    PutLe32(word, length);
    if (!WriteAll(s, word, 4)) return 0;
    if (length && !WriteAll(s, data, length)) return 0;
    if ((length & 1) && !WriteAll(s, &kPad, 1)) return 0;
  }
  RiffChunkStatus = 0;
  return length + 8;
}

int32_t RiffWalk(RiffStream* s, RiffVisitor visitor) {
  if (s->memory ? (!s->data || s->size <= 0) : s->file == HFILE_ERROR) return FS_INVALID;
  int64_t size = StreamSize(s);
  if (size < 0) return FS_READ_ERROR;
  for (bool first = true;; first = false) {
    uint8_t head[8];
    uint16_t st = RiffRead(s, head, 4);
    if (IsStatusError(st)) return st;
    if (st || Le32(head) != kRiff) return first ? (st ? int32_t(FS_INVALID) : int32_t(FS_NOT_RIFF)) : 1;
    if ((st = RiffRead(s, head + 4, 4))) return IsStatusError(st) ? st : first ? int32_t(FS_INVALID) : 1;
    int64_t bodyAt = Position(s);
    int64_t end = bodyAt + Le32(head + 4);
    // A form that claims more bytes than the stream holds was cut short.
    if (bodyAt < 0 || end > size) return FS_INVALID;
    uint8_t type[4];
    if (end - bodyAt >= 4) {
      if (IsStatusError(st = RiffRead(s, type, 4))) return st;
      if (Le32(type) != kFormType && RiffSeek(s, int32_t(bodyAt), 0) < 0) return FS_READ_ERROR;
    }
    // Each chunk's start is where the seek past the one before landed.
    for (int64_t at = Position(s);;) {
      if (at < 0) return FS_READ_ERROR;
      if (at >= end) break;
      // Every chunk header and body lies inside its form.
      if (end - at < 8) return FS_INVALID;
      if ((st = RiffRead(s, head, 8))) return IsStatusError(st) ? st : int32_t(FS_INVALID);
      uint32_t id = Le32(head), length = Le32(head + 4);
      int64_t bodyStart = at + 8;
      if (bodyStart + length > end) return FS_INVALID;
      if (id != kRiff && visitor(s, id, length) == -1) return -1;
      // The pad byte may be missing after the last chunk of a form.
      int64_t next = std::min<int64_t>(bodyStart + Even(length), end);
      if ((at = RiffSeek(s, int32_t(next), 0)) < 0) break;
    }
    if (RiffSeek(s, int32_t(end), 0) < 0) return 1;
  }
}

namespace {

HGLOBAL found = HGLOBAL(0);
uint32_t wanted = 0;
uint8_t* headerBuffer = nullptr;
bool headerFound = false;

// Reads up to limit bytes of the chunk body into a new zero-filled block of
// blockBytes (the chunk's length when 0).
HGLOBAL ReadBodyIntoBlock(RiffStream* s, uint32_t length, uint32_t limit, uint32_t blockBytes) {
  uint32_t bytes = blockBytes ? blockBytes : length;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<uint32_t>(bytes, 1));
  if (!h) return HGLOBAL(0);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  if (!p) {
    GlobalFree(h);
    return HGLOBAL(0);
  }
  uint16_t st = RiffRead(s, p, std::min({length, limit, bytes}));
  GlobalUnlock(h);
  if (IsStatusError(st)) {
    GlobalFree(h);
    return HGLOBAL(0);
  }
  return h;
}

int BlockVisitor(RiffStream* s, uint32_t id, uint32_t length) {
  if (id != wanted) return 0;
  found = wanted == RiffId("CHNK") ? ReadBodyIntoBlock(s, length, 128, 128) : ReadBodyIntoBlock(s, length, length, 0);
  return -1;
}

int HeaderVisitor(RiffStream* s, uint32_t id, uint32_t length) {
  if (id != RiffId("DRHD")) return 0;
  uint16_t st = RiffRead(s, headerBuffer, std::min<uint32_t>(length, 256));
  headerFound = !IsStatusError(st);
  return -1;
}

RiffStream FileStream(HFILE file) { return RiffStream{0, file, nullptr, HGLOBAL(0), 0, 0}; }

}  // namespace

HGLOBAL ReadThumbnail(LPCSTR fileName) {
  OFSTRUCT of{};
  HFILE file = OpenFile(fileName, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return HGLOBAL(0);
  RiffStream s = FileStream(file);
  found = HGLOBAL(0);
  wanted = RiffId("TBNL");
  RiffWalk(&s, BlockVisitor);
  _lclose(file);
  return found;
}

HGLOBAL ReadFirstChunk(HFILE file) {
  RiffStream s = FileStream(file);
  found = HGLOBAL(0);
  wanted = RiffId("CHNK");
  RiffWalk(&s, BlockVisitor);
  return found;
}

uint16_t ReadDrawingHeader(LPCSTR fileName, uint8_t* buffer) {
  OFSTRUCT of{};
  HFILE file = OpenFile(fileName, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return 0;
  RiffStream s = FileStream(file);
  headerFound = false;
  headerBuffer = buffer;
  RiffWalk(&s, HeaderVisitor);
  _lclose(file);
  return headerFound ? 1 : 0;
}
