#include "render/textfile.h"

#include <cstring>

TextReadBuffer TextReader;

namespace {

constexpr uint16_t kNoEnd = kTextBufferBytes + 1;
constexpr uint16_t kWriteFailed = 0xF002;
constexpr uint16_t kShortWrite = 0xF007;

void EmptyBuffer() {
  TextReader.position = kTextBufferBytes;
  TextReader.end = kNoEnd;
}

}  // namespace

HFILE OpenTextFile(const char* fileName, const char* mode) {
  UINT style;
  if (mode && std::strcmp(mode, "r") == 0)
    style = OF_READ | OF_SHARE_DENY_NONE;
  else if (mode && std::strcmp(mode, "w") == 0)
    style = OF_CREATE | OF_WRITE | OF_SHARE_DENY_NONE;
  else
    return HFILE_ERROR;
  EmptyBuffer();
  TextReader.lineEndMode = 1;
  OFSTRUCT of{};
  return OpenFile(fileName, &of, style);
}

void CloseTextFile(HFILE file) {
  if (file != HFILE_ERROR) _lclose(file);
}

int ReadTextByte(HFILE file) {
  TextReadBuffer& r = TextReader;
  if (r.position == r.end) return -1;
  if (r.position >= kTextBufferBytes) {
    UINT got = _lread(file, r.data, kTextBufferBytes);
    if (got == 0 || got == UINT(HFILE_ERROR)) return -1;
    if (got < kTextBufferBytes) r.end = got;
    r.position = 0;
    // An empty read above leaves the buffer as it was, so a file of exactly
    // 512 bytes ends with -1 on the next call.
    if (r.position == r.end) return -1;
  }
  return r.data[r.position++];
}

char* ReadTextLine(char* buffer, int size, HFILE file) {
  uint8_t lineEnd = TextReader.lineEndMode ? 10 : 13;
  int stored = 0;
  while (size >= 2) {
    int c = ReadTextByte(file);
    if (c < 0) break;
    buffer[stored++] = char(c);
    --size;
    if (c == lineEnd) break;
  }
  if (size >= 1) buffer[stored] = 0;
  return stored == 0 ? nullptr : buffer;
}

// Bytes that the line reader has already taken from the file belong to the
// caller first; reading straight from the file would skip them.
UINT ReadFileBlock(void* buffer, UINT size, UINT count, HFILE file) {
  TextReadBuffer& r = TextReader;
  uint32_t want = uint32_t(size) * count;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t have = 0;
  if (r.position < kTextBufferBytes) {
    uint16_t limit = r.end <= kTextBufferBytes ? r.end : kTextBufferBytes;
    uint32_t left = r.position < limit ? uint32_t(limit - r.position) : 0;
    have = left < want ? left : want;
    std::memcpy(out, r.data + r.position, have);
    r.position = uint16_t(r.position + have);
    // A drained buffer reads the next block afresh; one that met the end of
    // the file keeps reporting it.
    if (r.position == limit && r.end == kNoEnd) r.position = kTextBufferBytes;
  }
  if (have < want) {
    LONG got = _hread(file, out + have, LONG(want - have));
    if (got < 0 || uint32_t(got) != want - have) return 0;
  }
  return size;
}

LONG SeekTextFile(HFILE file, LONG offset) {
  EmptyBuffer();
  return _llseek(file, offset, 0);
}

uint16_t WriteString(const char* text, HFILE file) {
  LONG length = LONG(std::strlen(text));
  LONG written = _hwrite(file, text, length);
  if (written < 0) return kWriteFailed;
  if (written < length) return kShortWrite;
  return 0;
}

uint16_t WriteStringFar(const char* text, HFILE file) { return WriteString(text, file); }
