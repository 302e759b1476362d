// Buffered byte streams for filters and for the library's own metafile
// rewriting: over a named file (12288-byte pages), over a file handle the
// caller keeps, over a caller's movable memory block that grows as it is
// written, or over a host callback that performs every operation itself.
#pragma once

#include <win16/win16.h>

#include <cstdint>

struct VksStream;

// Host callback: (stream, operation, buffer or name, count or offset,
// origin) -> result. Operations below.
typedef int32_t (*VksCallback)(VksStream* stream, int16_t operation, void* data, int32_t count, int16_t origin);
constexpr int16_t kVksOpOpen = 1;
constexpr int16_t kVksOpRead = 2;
constexpr int16_t kVksOpWrite = 3;
constexpr int16_t kVksOpSeek = 4;
constexpr int16_t kVksOpClose = 5;

// The stream record: one movable, zero-initialised global block per open
// stream; callers hold its handle. It lives only in memory, so its pointers
// are native ones.
struct VksStream {
  HFILE file;           // 0 for memory streams
  HGLOBAL buffer;       // the page buffer, or the caller's memory block
  void** blockPointer;  // memory streams: the caller's pointer to its block, kept up to date
  int32_t position;     // index of the next byte in the buffer
  int32_t lastValid;    // index of the last valid byte (-1 when empty)
  int32_t capacity;     // buffer size minus 1
  int32_t base;         // file offset of the buffer's first byte (0 for memory)
  int32_t nextOffset;   // file offset after the buffered bytes; -1 marks a memory stream
  int16_t dirty;        // 1 when the buffer holds unwritten bytes
  int32_t growth;       // memory streams: bytes added whenever the block must grow
  VksCallback callback; // when set, every operation goes to it
  uint32_t flags;       // as given at open
  int16_t notOwned;     // 1 when the file handle is the caller's
  int16_t error;        // -1 after a failed read, write or seek
  int16_t written;      // memory streams: 1 once anything was written
};

// What the caller gives _VKSOPEN (other fields 0).
struct VksOpenDescriptor {
  void** block;          // address of the caller's pointer to its locked memory block
  uint32_t size;         // bytes of data in the block
  uint32_t growth;       // growth increment in bytes
  HFILE file;            // an open file handle, used with flags kVksUseHandle
  VksCallback callback;  // or null
};

constexpr uint32_t kVksReadWrite = 0x0003;  // either bit opens for reading and writing
constexpr uint32_t kVksCreate = 0x1000;
constexpr uint32_t kVksDelete = 512;        // alone: delete the named file
constexpr uint32_t kVksUseHandle = 0xFFFFFFFF;
constexpr int32_t kVksPageSize = 12288;

// The stream handle's value, 0 on failure; for kVksDelete 0 when the file
// was deleted and 0xFFFF when not. Without a name (and no callback taking the
// open) the stream is over the descriptor's block: its data is the given size,
// held to the block, or nothing with kVksCreate. A name may carry a drive
// letter, which names the host's one file system.
WORD VksOpen(LPCSTR name, const VksOpenDescriptor* descriptor, DWORD flags);
// A stream over the caller's file handle, which close leaves open.
WORD OpenVksBuffer(HFILE file);
// Bytes read (fewer at the end of the data), -1 on error.
int32_t VksRead(WORD stream, void* buffer, int32_t count);
// Bytes written, 0 when the stream is in error, -1 on a failed flush.
int32_t VksWrite(WORD stream, const void* data, int32_t count);
// The new offset, -1 on error. Origin 0 start, 1 current, 2 end.
int32_t VksSeek(WORD stream, int32_t offset, int16_t origin);
// 0, or -1 for no stream, a failed flush or a failed close. A memory stream
// that was written leaves the caller's block exactly as long as its data.
int16_t VksClose(WORD stream);
// The error word, which is then cleared.
int16_t VksError(WORD stream);
HFILE GetNativeFileHandle(WORD stream);
