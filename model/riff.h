// The RIFF container beneath the drawing file, its memory form, palette and
// named colour set files: a stream over an open file or over a growing global
// memory block, chunk writing with the length patched in afterwards, and a
// walker that hands each chunk of a form to a visitor. It knows nothing of
// what the chunks hold.
//
// A chunk is a 4-character id, a 32-bit little-endian body length (the pad
// byte not counted), the body, and one zero pad byte after an odd body. A
// form is the chunk "RIFF" whose body starts with a 4-character form type.
#pragma once

#include <cstdint>

#include <win16/win16.h>

// Status words of the file layer; above 0x4000 like every error status.
enum FileStatus : uint16_t {
  FS_READ_ERROR = 0xF001,
  FS_WRITE_ERROR = 0xF002,
  FS_INVALID = 0xF003,        // empty or invalid stream
  FS_CLOSE_FAILED = 0xF004,
  FS_OPEN_FAILED = 0xF005,    // open or create
  FS_NOT_RIFF = 0xF006,
  FS_DISK_FULL = 0xF007,      // a short write
  FS_IN_USE = 0xF049,         // protected or held by another program; readable
  FS_READ_ONLY = 0xF050,      // the file has the read-only attribute
};

struct RiffStream {
  uint16_t memory;       // 0 file stream, 1 memory stream
  HFILE file;            // file streams
  const uint8_t* data;   // memory streams being read: the locked block
  HGLOBAL block;         // memory streams being written
  int32_t position;      // memory streams: next byte read or written
  int32_t size;          // memory streams: bytes in the block
};

// A chunk id as the 32-bit little-endian value of its four characters.
constexpr uint32_t RiffId(const char (&id)[5]) {
  return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
         uint32_t(uint8_t(id[3])) << 24;
}

// Writing a chunk in place in a memory stream's block: RiffMemoryMakeRoom
// makes sure count bytes fit from the position on (growing the block as a
// write would; false when it cannot), the caller puts the chunk's body 8
// bytes past the position, and RiffMemoryChunkWritten writes the chunk's id
// and length in front of it and moves past it. It returns the chunk's bytes
// with its header, as RiffWriteChunk does. Bodies are of even length.
bool RiffMemoryMakeRoom(RiffStream* s, uint32_t count);
uint32_t RiffMemoryChunkWritten(RiffStream* s, uint32_t id, uint32_t length);

// Status of the last chunk write: 0 after a chunk written whole, else
// FS_WRITE_ERROR or FS_DISK_FULL.
extern uint16_t RiffChunkStatus;

// Result of HugeWrite and RiffMemWrite for a write call that failed outright.
// It is a 32-bit -1, so that no count of bytes (65535 included) reads as it.
constexpr int32_t kRiffWriteFailed = -1;

// Reads count bytes in pieces of at most 32 KB: 0 all read, 1 the file ended
// first, FS_READ_ERROR when a read failed.
uint16_t HugeRead(HFILE file, void* buffer, uint32_t count);
// Writes count bytes in pieces of at most 32 KB; returns the bytes written (a
// short count when the disk filled up) or kRiffWriteFailed.
int32_t HugeWrite(HFILE file, const void* buffer, uint32_t count);

// origin 0 from the start, 1 from the position, 2 back from the end.
// Returns the new position, or -1 with the position unchanged.
int32_t RiffSeek(RiffStream* stream, int32_t offset, int origin);
// Returns the bytes written; file streams give HugeWrite's result, memory
// streams 0 when the block cannot grow and -1 when it cannot be locked.
int32_t RiffMemWrite(RiffStream* stream, const void* source, uint32_t count);
// 0 all read, 1 fewer bytes than asked (end of data), FS_READ_ERROR.
uint16_t RiffRead(RiffStream* stream, void* destination, uint32_t count);

// Writes the body of a chunk whose length is patched in afterwards; returns
// the body bytes written, 0 for none.
typedef uint32_t (*RiffBodyWriter)(RiffStream* stream, void* argument);
// Writes the chunk: with length 0 and a writer, the writer makes the body
// (data is its argument); otherwise the length bytes at data. Returns the
// length + 8 (pad byte not counted), or 0 with RiffChunkStatus set (or 0
// when the writer wrote nothing).
uint32_t RiffWriteChunk(RiffStream* stream, uint32_t id, uint32_t length, const void* data, RiffBodyWriter writer);

// Called for each chunk of a form with the stream standing at its body;
// -1 stops the walk, anything else goes on (the walker then seeks past the
// body, whatever the visitor read).
typedef int (*RiffVisitor)(RiffStream* stream, uint32_t id, uint32_t length);
// Walks every form of the stream in turn. Returns -1 when the visitor
// stopped, 1 at the end, or a FileStatus: FS_INVALID for a stream without
// data or a form or chunk that claims more bytes than the stream holds (so a
// visitor may rely on a chunk's whole body being there), FS_NOT_RIFF when
// the stream does not start with "RIFF", FS_READ_ERROR for read errors.
int32_t RiffWalk(RiffStream* stream, RiffVisitor visitor);

// Chunk readers on the walker.
// The body of the first "TBNL" chunk in a new zero-filled moveable block, or 0.
HGLOBAL ReadThumbnail(LPCSTR fileName);
// The first 128 bytes of the first "CHNK" chunk in a new zero-filled
// 128-byte block, or 0. The file stays open.
HGLOBAL ReadFirstChunk(HFILE file);
// The body of the "DRHD" chunk (at most 256 bytes) into buffer; 1 when found.
uint16_t ReadDrawingHeader(LPCSTR fileName, uint8_t* buffer);
