// The stream package. A file stream keeps one 12288-byte page of the file;
// the page holds the file's bytes from `base` to `base + lastValid`, and
// `position` is the next byte's index in it. A memory stream works on the
// caller's block directly: its data runs from 0 to lastValid, and the block
// holds capacity + 1 bytes.
#include "cgi/streams.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds a stream's block locked for one call; `s` is null for a handle that
// names no stream.
struct StreamRef {
  HGLOBAL handle;
  VksStream* s = nullptr;
  explicit StreamRef(WORD value) : handle(value) {
    if (handle && GlobalSize(handle) == sizeof(VksStream)) s = static_cast<VksStream*>(GlobalLock(handle));
  }
  StreamRef(const StreamRef&) = delete;
  StreamRef& operator=(const StreamRef&) = delete;
  ~StreamRef() {
    if (s) GlobalUnlock(handle);
  }
};

// Holds a file stream's page locked for one call.
struct PageRef {
  HGLOBAL handle;
  uint8_t* bytes;
  explicit PageRef(HGLOBAL h) : handle(h), bytes(static_cast<uint8_t*>(GlobalLock(h))) {}
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  ~PageRef() {
    if (bytes) GlobalUnlock(handle);
  }
};

bool IsMemory(const VksStream& s) { return s.nextOffset == -1; }
bool IsWritable(const VksStream& s) { return (s.flags & (kVksReadWrite | kVksCreate)) != 0; }
uint8_t* MemoryData(const VksStream& s) { return static_cast<uint8_t*>(*s.blockPointer); }

int32_t Fail(VksStream* s) {
  s->error = -1;
  return -1;
}

// ---- Memory streams ----

// Grows the caller's block so that it holds at least `needed` bytes, by
// whole growth increments. The block is the caller's and locked by it; it is
// unlocked for the move and locked again as often as it was, and the
// caller's pointer follows it.
bool GrowBlock(VksStream* s, int64_t needed) {
  int64_t size = int64_t{s->capacity} + 1;
  if (needed <= size) return true;
  if (!s->buffer || s->growth <= 0) return false;
  int64_t steps = (needed - size + s->growth - 1) / s->growth;
  int64_t grown = size + steps * s->growth;
  if (grown > INT32_MAX) return false;
  UINT locks = GlobalFlags(s->buffer) & GMEM_LOCKCOUNT;
  for (UINT i = 0; i < locks; ++i) GlobalUnlock(s->buffer);
  HGLOBAL moved = GlobalReAlloc(s->buffer, static_cast<DWORD>(grown), GMEM_MOVEABLE | GMEM_ZEROINIT);
  void* p = nullptr;
  for (UINT i = 0; i < locks; ++i) p = GlobalLock(s->buffer);
  if (locks == 0) {
    p = GlobalLock(s->buffer);
    GlobalUnlock(s->buffer);
  }
  *s->blockPointer = p;
  if (!moved || !p) return false;
  // The block stays zero-filled beyond the data.
  std::memset(static_cast<uint8_t*>(p) + size, 0, static_cast<size_t>(grown - size));
  s->capacity = static_cast<int32_t>(grown - 1);
  return true;
}

int32_t ReadFromMemory(VksStream* s, uint8_t* out, int32_t count) {
  if (s->position > s->lastValid) return 0;
  int32_t take = std::min(count, s->lastValid + 1 - s->position);
  std::memcpy(out, MemoryData(*s) + s->position, static_cast<size_t>(take));
  s->position += take;
  return take;
}

int32_t WriteToMemory(VksStream* s, const uint8_t* data, int32_t count) {
  if (count == 0) return 0;
  if (int64_t{s->position} + count - 1 > s->capacity && !GrowBlock(s, int64_t{s->position} + count)) return Fail(s);
  std::memcpy(MemoryData(*s) + s->position, data, static_cast<size_t>(count));
  s->position += count;
  s->lastValid = std::max(s->lastValid, s->position - 1);
  s->dirty = 1;
  s->written = 1;
  return count;
}

int32_t SeekMemory(VksStream* s, int64_t target, int16_t origin) {
  if (origin == 2) target += int64_t{s->lastValid} + 1;
  if (target < 0 || target > INT32_MAX) return Fail(s);
  // The end of the block is the last place a stream that may not write it
  // can go; a writing stream grows the block when the place lies beyond it.
  if (target > int64_t{s->capacity} + 1) {
    if (!IsWritable(*s)) return Fail(s);
    if (origin == 0) {
      if (!GrowBlock(s, target + s->growth)) return Fail(s);
      s->dirty = 0;
    }
  }
  s->position = static_cast<int32_t>(target);
  return s->position;
}

// Leaves the block exactly as long as the data written into it, so its size
// tells the data's length; nothing is trimmed from or added to the data.
int16_t CloseMemory(VksStream* s) {
  int32_t length = s->lastValid + 1;
  if (s->written && s->buffer && length > 0 && static_cast<DWORD>(length) < GlobalSize(s->buffer))
    GlobalReAlloc(s->buffer, static_cast<DWORD>(length), 0);  // shrinking in place never moves it
  return 0;
}

// ---- File streams ----

// Writes the page's bytes when they are not in the file yet.
bool WritePage(VksStream* s, const uint8_t* page) {
  if (!s->dirty) return true;
  int32_t n = s->lastValid + 1;
  if (_llseek(s->file, s->base, 0) != s->base) return false;
  if (n > 0 && _hwrite(s->file, page, n) != n) return false;
  s->dirty = 0;
  return true;
}

// Writes the page when dirty and moves the page on to the bytes after it.
bool FlushPage(VksStream* s, const uint8_t* page) {
  if (!WritePage(s, page)) return false;
  s->base += s->lastValid + 1;
  s->nextOffset = s->base;
  s->position = 0;
  s->lastValid = -1;
  return true;
}

// Reads the page at `offset`; the bytes read, -1 on failure.
int32_t LoadPage(VksStream* s, uint8_t* page, int32_t offset) {
  if (_llseek(s->file, offset, 0) != offset) return -1;
  LONG n = _hread(s->file, page, kVksPageSize);
  if (n < 0) return -1;
  s->position = 0;
  s->lastValid = n - 1;
  s->base = offset;
  s->nextOffset = offset + n;
  return n;
}

int32_t ReadFromFile(VksStream* s, uint8_t* out, int32_t count) {
  PageRef page(s->buffer);
  if (!page.bytes) return Fail(s);
  int32_t done = 0;
  while (done < count) {
    if (s->position > s->lastValid) {
      // Bytes written into the page go to the file before the next page
      // replaces them.
      if (!WritePage(s, page.bytes)) return Fail(s);
      int32_t got = LoadPage(s, page.bytes, s->base + s->lastValid + 1);
      if (got < 0) return Fail(s);
      if (got == 0) break;
    }
    int32_t take = std::min(count - done, s->lastValid + 1 - s->position);
    std::memcpy(out + done, page.bytes + s->position, static_cast<size_t>(take));
    s->position += take;
    done += take;
  }
  return done;
}

int32_t WriteToFile(VksStream* s, const uint8_t* data, int32_t count) {
  PageRef page(s->buffer);
  if (!page.bytes) return Fail(s);
  int32_t done = 0;
  while (done < count) {
    if (s->position > s->capacity && !FlushPage(s, page.bytes)) return Fail(s);
    int32_t take = std::min(count - done, s->capacity + 1 - s->position);
    std::memcpy(page.bytes + s->position, data + done, static_cast<size_t>(take));
    s->position += take;
    done += take;
    s->lastValid = std::max(s->lastValid, s->position - 1);
    s->dirty = 1;
  }
  return done;
}

int32_t SeekFile(VksStream* s, int64_t target, int16_t origin) {
  // Inside the page only the position moves; the file is not touched.
  if (origin != 2 && target >= s->base && target <= int64_t{s->base} + s->lastValid + 1 &&
      target - s->base <= int64_t{s->capacity} + 1) {
    s->position = static_cast<int32_t>(target - s->base);
    return static_cast<int32_t>(target);
  }
  PageRef page(s->buffer);
  if (!page.bytes || !WritePage(s, page.bytes)) return Fail(s);
  if (origin != 2 && (target < 0 || target > INT32_MAX)) return Fail(s);
  LONG at = _llseek(s->file, static_cast<LONG>(target), origin);
  if (at < 0 || LoadPage(s, page.bytes, at) < 0) return Fail(s);
  return at;
}

int16_t CloseFile(VksStream* s) {
  int16_t result = 0;
  {
    PageRef page(s->buffer);
    if (!page.bytes || !WritePage(s, page.bytes)) result = -1;
  }
  if (!s->notOwned && _lclose(s->file) == HFILE_ERROR) result = -1;
  GlobalFree(s->buffer);
  return result;
}

// Every drive letter names the host's one file system, so a name composed
// with one ("c:\\dir\\file") is opened without it.
LPCSTR WithoutDrive(LPCSTR name) {
  bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
  return letter && name[1] == ':' ? name + 2 : name;
}

HFILE OpenNamedFile(LPCSTR name, DWORD flags) {
  name = WithoutDrive(name);
  OFSTRUCT of{};
  UINT style = (flags & kVksCreate) ? OF_CREATE | OF_READWRITE : (flags & kVksReadWrite) ? OF_READWRITE : OF_READ;
  return OpenFile(name, &of, style);
}

// The stream over the caller's block. A size beyond the block is held to
// the block, and a pointer into the middle of a block cannot grow it.
bool SetUpMemory(VksStream* s, const VksOpenDescriptor* d) {
  if (!d || !d->block || !*d->block) return false;
  int64_t bytes = KernelBlockBytesFrom(*d->block);
  int64_t size = d->size;
  if (bytes >= 0) size = std::min(size, bytes);
  if (size > INT32_MAX) size = INT32_MAX;
  HGLOBAL block = GlobalPtrHandle(*d->block);
  if (block && static_cast<int64_t>(GlobalSize(block)) != bytes) block = HGLOBAL();
  s->buffer = block;
  s->blockPointer = d->block;
  s->lastValid = (s->flags & kVksCreate) ? -1 : static_cast<int32_t>(size - 1);
  s->capacity = static_cast<int32_t>(size - 1);
  s->growth = d->growth > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d->growth);
  s->nextOffset = -1;
  return true;
}

bool SetUpFile(VksStream* s) {
  s->buffer = GlobalAlloc(GHND, kVksPageSize);
  if (!s->buffer) return false;
  s->lastValid = -1;
  s->capacity = kVksPageSize - 1;
  return true;
}

// Opens the stream record; false when nothing could be made (the caller
// frees the record).
bool OpenStream(VksStream* s, LPCSTR name, const VksOpenDescriptor* d, DWORD flags) {
  s->flags = flags;
  if (flags == kVksUseHandle) {
    if (!d || d->file == HFILE_ERROR) return false;
    s->file = d->file;
    s->notOwned = 1;
    return SetUpFile(s);
  }
  if (d && d->callback) {
    s->callback = d->callback;
    if (s->callback(s, kVksOpOpen, const_cast<char*>(name), 0, 0) != 0) return true;
    s->callback = nullptr;
  }
  if (!name) return SetUpMemory(s, d);
  s->file = OpenNamedFile(name, flags);
  if (s->file == HFILE_ERROR) return false;
  if (SetUpFile(s)) return true;
  _lclose(s->file);
  return false;
}

}  // namespace

WORD VksOpen(LPCSTR name, const VksOpenDescriptor* descriptor, DWORD flags) {
  if (flags == kVksDelete) {
    OFSTRUCT of{};
    return name && OpenFile(WithoutDrive(name), &of, OF_DELETE) != HFILE_ERROR ? 0 : 0xFFFF;
  }
  HGLOBAL handle = GlobalAlloc(GHND, sizeof(VksStream));
  if (!handle) return 0;
  bool opened = false;
  {
    StreamRef ref(static_cast<WORD>(handle));
    opened = ref.s && OpenStream(ref.s, name, descriptor, flags);
  }
  if (!opened) {
    GlobalFree(handle);
    return 0;
  }
  return static_cast<WORD>(handle);
}

WORD OpenVksBuffer(HFILE file) {
  VksOpenDescriptor d{};
  d.file = file;
  return VksOpen(nullptr, &d, kVksUseHandle);
}

int32_t VksRead(WORD stream, void* buffer, int32_t count) {
  StreamRef ref(stream);
  VksStream* s = ref.s;
  if (!s) return -1;
  if (s->callback) return s->callback(s, kVksOpRead, buffer, count, 0);
  if (!buffer || count < 0) return Fail(s);
  auto* out = static_cast<uint8_t*>(buffer);
  return IsMemory(*s) ? ReadFromMemory(s, out, count) : ReadFromFile(s, out, count);
}

int32_t VksWrite(WORD stream, const void* data, int32_t count) {
  StreamRef ref(stream);
  VksStream* s = ref.s;
  if (!s) return -1;
  if (s->callback) return s->callback(s, kVksOpWrite, const_cast<void*>(data), count, 0);
  if (s->error) return 0;
  if (!data || count < 0 || !IsWritable(*s)) return Fail(s);
  auto* in = static_cast<const uint8_t*>(data);
  return IsMemory(*s) ? WriteToMemory(s, in, count) : WriteToFile(s, in, count);
}

int32_t VksSeek(WORD stream, int32_t offset, int16_t origin) {
  StreamRef ref(stream);
  VksStream* s = ref.s;
  if (!s) return -1;
  if (s->callback) return s->callback(s, kVksOpSeek, nullptr, offset, origin);
  int64_t here = int64_t{s->base} + s->position;
  if (origin == 1 && offset == 0) return static_cast<int32_t>(here);
  if (origin < 0 || origin > 2) return Fail(s);
  int64_t target = origin == 1 ? here + offset : offset;
  if (origin == 1) origin = 0;
  return IsMemory(*s) ? SeekMemory(s, target, origin) : SeekFile(s, target, origin);
}

int16_t VksClose(WORD stream) {
  int16_t result = -1;
  {
    StreamRef ref(stream);
    VksStream* s = ref.s;
    if (!s) return -1;
    if (s->callback)
      result = static_cast<int16_t>(s->callback(s, kVksOpClose, nullptr, 0, 0));
    else
      result = IsMemory(*s) ? CloseMemory(s) : CloseFile(s);
  }
  GlobalFree(HGLOBAL(stream));
  return result;
}

int16_t VksError(WORD stream) {
  StreamRef ref(stream);
  if (!ref.s) return -1;
  int16_t error = ref.s->error;
  ref.s->error = 0;
  return error;
}

HFILE GetNativeFileHandle(WORD stream) {
  StreamRef ref(stream);
  return ref.s ? ref.s->file : HFILE_ERROR;
}
