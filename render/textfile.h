// Buffered reading and plain writing of the program's text formats (the
// Illustrator/EPS reader and writer, named-colour text files, Type 1 font
// files). Reading goes through one 512-byte buffer, so only one file is read
// through it at a time; writing sends strings straight to the file and
// reports the file layer's status codes.
#pragma once

#include <cstdint>

#include <win16/win16.h>

constexpr uint16_t kTextBufferBytes = 512;

struct TextReadBuffer {
  uint8_t data[kTextBufferBytes];
  uint16_t position;     // next byte; kTextBufferBytes = empty, the next block is read
  uint16_t end;          // valid bytes after a short read; kTextBufferBytes + 1 while no end was met
  uint16_t lineEndMode;  // 1: lines end with LF, 0: lines end with CR
};

extern TextReadBuffer TextReader;

// Mode "r" opens for reading, "w" creates for writing (both allow sharing);
// any other mode opens nothing. Resets the buffer and sets LF line ends.
// Returns the handle or -1.
HFILE OpenTextFile(const char* fileName, const char* mode);
void CloseTextFile(HFILE file);

// The next byte (0..255), or -1 at the end of the file or on a read error.
int ReadTextByte(HFILE file);
// Reads up to size - 1 bytes, stopping after a line end (which is stored),
// and terminates the text. Null only when the file ended before any byte.
char* ReadTextLine(char* buffer, int size, HFILE file);
// Reads size * count bytes: first what is left in the read buffer, then
// straight from the file. Returns size when all were read, 0 otherwise.
UINT ReadFileBlock(void* buffer, UINT size, UINT count, HFILE file);
// Seeks from the start of the file and empties the buffer; returns the new
// position (-1 on failure).
LONG SeekTextFile(HFILE file, LONG offset);

// Writes the text without its terminator: 0, 0xF002 when the write fails,
// 0xF007 when fewer bytes were written.
uint16_t WriteString(const char* text, HFILE file);
uint16_t WriteStringFar(const char* text, HFILE file);
