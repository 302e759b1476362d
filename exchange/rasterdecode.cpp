// The raster reader's row decoders: each fills the line buffer with one
// decoded row, and the BMP run-length decoders fill the whole image. The
// data comes from a file that may be damaged anywhere: a code that means
// nothing, a run past the row's end or data that stops early ends the row
// or the image, and what was not decoded stays zero. Every write is bounded
// by the line buffer or the bits block.
#include <cstring>

#include "exchange/rasterreadstate.h"
#include "exchange/res/huffman.h"

namespace {

// Copies `count` bytes of the image data into `out`, taking them from the
// read buffer in runs where it can.
void ReadBytes(RasterReadState* st, uint8_t* out, uint32_t count) {
  uint32_t i = 0;
  while (i < count) {
    if (!st->subBlockMode && st->readStatus == 0 && st->position >= st->bufferStart &&
        st->position < st->bufferEnd) {
      uint32_t run = st->bufferEnd - st->position;
      if (run > count - i) run = count - i;
      std::memcpy(out + i, st->buffer + (st->position - st->bufferStart), run);
      st->position += run;
      i += run;
    } else {
      out[i++] = ReadByte(st);
    }
  }
}

void ClearRest(RasterReadState* st, uint32_t from, uint32_t count) {
  if (from < count) std::memset(st->line + from, 0, count - from);
}

// ---- Bit readers ------------------------------------------------------------------------------

void ResetBits(RasterReadState* st) {
  st->bitBuffer = 0;
  st->bitCount = 0;
}

int NextBitMostFirst(RasterReadState* st) {
  if (st->bitCount == 0) {
    st->bitBuffer = ReadByte(st);
    st->bitCount = 8;
  }
  --st->bitCount;
  return (st->bitBuffer >> st->bitCount) & 1;
}

uint16_t ReadCode(RasterReadState* st, int width) {
  uint32_t mask = (1u << width) - 1;
  if (st->lzwLeastFirst) {
    while (st->bitCount < width) {
      st->bitBuffer |= uint32_t(ReadByte(st)) << st->bitCount;
      st->bitCount += 8;
    }
    uint16_t code = uint16_t(st->bitBuffer & mask);
    st->bitBuffer >>= width;
    st->bitCount -= width;
    return code;
  }
  while (st->bitCount < width) {
    st->bitBuffer = (st->bitBuffer << 8 | ReadByte(st)) & 0xFFFFFF;
    st->bitCount += 8;
  }
  st->bitCount -= width;
  return uint16_t((st->bitBuffer >> st->bitCount) & mask);
}

// ---- Modified Huffman ---------------------------------------------------------------------------

uint16_t TreeWord(const RasterReadState* st, uint32_t index) {
  const uint8_t* p = st->tree + 2 * index;
  return uint16_t(p[0] | p[1] << 8);
}

// One code of the colour's tree: its run length, or a negative leaf.
int32_t WalkTree(RasterReadState* st, bool black) {
  const uint32_t words = st->treeBytes / 2;
  uint32_t i = black ? kHuffmanBlackTree / 2 : 0;
  for (;;) {
    if (i >= words) return kHuffmanInvalid;
    uint16_t node = TreeWord(st, i);
    uint32_t step = NextBitMostFirst(st) ? (node & ~1u) / 2 : 1;
    // A node that does not move on would hold the walk for ever.
    if (step == 0) return kHuffmanInvalid;
    i += step;
    if (i + 1 >= words) return kHuffmanInvalid;
    if (TreeWord(st, i) == 0) return int16_t(TreeWord(st, i + 1));
  }
}

// ---- LZW ----------------------------------------------------------------------------------------

void ResetLzwTable(RasterReadState* st) {
  st->lzwNextFree = st->lzwFirstFree;
  st->lzwWidth = st->lzwMinWidth;
  st->lzwOldCode = -1;
}

void StartLzw(RasterReadState* st) {
  LzwTable* t = st->lzw;
  for (uint32_t c = 0; c < st->lzwClear && c < uint32_t(kLzwMaxCodes); ++c) {
    t->prefix[c] = 0;
    t->append[c] = uint8_t(c);
    t->first[c] = uint8_t(c);
  }
  ResetBits(st);
  ResetLzwTable(st);
  st->lzwPending = 0;
}

// Puts the string of `code` on the stack, first byte on top.
void PushString(RasterReadState* st, uint16_t code) {
  LzwTable* t = st->lzw;
  uint32_t n = 0;
  // Every entry's prefix is an older code, so the walk ends at a root.
  while (code >= st->lzwClear && n + 1 < uint32_t(kLzwMaxCodes)) {
    t->stack[n++] = t->append[code];
    code = t->prefix[code];
  }
  t->stack[n++] = uint8_t(code);
  st->lzwPending = n;
}

void AddLzwEntry(RasterReadState* st, uint8_t byte) {
  LzwTable* t = st->lzw;
  uint16_t e = st->lzwNextFree;
  t->prefix[e] = uint16_t(st->lzwOldCode);
  t->append[e] = byte;
  t->first[e] = t->first[st->lzwOldCode];
  ++st->lzwNextFree;
  // TIFF widens one code early; GIF when the next code needs the bit.
  uint32_t limit = (1u << st->lzwWidth) - (st->lzwLeastFirst ? 0 : 1);
  if (st->lzwNextFree >= limit && st->lzwWidth < 12) ++st->lzwWidth;
}

// The next code's string onto the stack; false when the data ends here.
bool DecodeLzwCode(RasterReadState* st) {
  for (;;) {
    uint16_t code = ReadCode(st, st->lzwWidth);
    if (code == st->lzwClear) {
      ResetLzwTable(st);
      continue;
    }
    if (code == st->lzwEnd) return false;
    if (st->lzwOldCode < 0) {
      // The first code after a clear is a single byte.
      if (code >= st->lzwClear) return false;
    } else if (code < st->lzwNextFree) {
      if (st->lzwNextFree < kLzwMaxCodes) AddLzwEntry(st, st->lzw->first[code]);
    } else if (code == st->lzwNextFree && st->lzwNextFree < kLzwMaxCodes) {
      // A string that begins with its own prefix: the older string and its first byte.
      AddLzwEntry(st, st->lzw->first[st->lzwOldCode]);
    } else {
      return false;
    }
    st->lzwOldCode = code;
    PushString(st, code);
    return true;
  }
}

void DecodeLzwRow(RasterReadState* st, uint32_t count) {
  uint32_t out = 0;
  LzwTable* t = st->lzw;
  for (;;) {
    // A string that did not fit the last row begins this one.
    while (st->lzwPending && out < count) st->line[out++] = t->stack[--st->lzwPending];
    if (out >= count || st->lzwBroken) break;
    if (!DecodeLzwCode(st)) {
      st->lzwBroken = true;
      break;
    }
  }
  ClearRest(st, out, count);
}

// ---- BMP run-length -----------------------------------------------------------------------------

// The place of the next pixel in the whole image, rows bottom-up. A row
// holds as many pixels as its padded bytes, as writers count them, so runs
// over the padding stay in it; a run that passes the end of the padding goes
// on at the start of the next row. The move to it waits for the next pixel,
// so an end-of-line code right after a full row ends only that row.
struct RunCursor {
  RasterReadState* st;
  uint32_t rowPixels;
  bool nibbles;
  uint32_t row = 0, column = 0;

  RunCursor(RasterReadState* s, bool n) : st(s), rowPixels(s->dibRowBytes * (n ? 2 : 1)), nibbles(n) {}
  bool Done() const { return row >= uint32_t(st->height); }
  void Put(uint8_t value) {
    if (column >= rowPixels) {
      column = 0;
      ++row;
    }
    if (Done()) return;
    uint8_t* rowBytes = st->dibBits + size_t(row) * st->dibRowBytes;
    if (nibbles) {
      uint8_t& b = rowBytes[column / 2];
      b = column % 2 ? uint8_t((b & 0xF0) | (value & 0x0F)) : uint8_t((b & 0x0F) | value << 4);
    } else {
      rowBytes[column] = value;
    }
    ++column;
  }
  void EndLine() {
    column = 0;
    ++row;
  }
  void Move(uint32_t right, uint32_t up) {
    uint64_t at = uint64_t(column) + right;
    uint64_t rows = uint64_t(row) + up + at / rowPixels;
    row = rows > uint32_t(st->height) ? uint32_t(st->height) : uint32_t(rows);
    column = uint32_t(at % rowPixels);
  }
};

void DecodeBmpRunLength(RasterReadState* st, bool nibbles) {
  if (st->dibRowBytes == 0) return;
  RunCursor at(st, nibbles);
  while (!at.Done()) {
    uint8_t count = RawByte(st), value = RawByte(st);
    if (count) {
      for (uint32_t k = 0; k < count; ++k) {
        uint8_t pixel = nibbles ? uint8_t(k % 2 ? value & 0x0F : value >> 4) : value;
        at.Put(pixel);
      }
      continue;
    }
    if (value == 0) {
      at.EndLine();
      continue;
    }
    if (value == 1) break;
    if (value == 2) {
      uint8_t right = RawByte(st), up = RawByte(st);
      at.Move(right, up);
      continue;
    }
    // A literal run, padded to an even number of bytes.
    uint32_t bytes = nibbles ? (value + 1u) / 2 : value;
    uint8_t b = 0;
    for (uint32_t k = 0; k < value; ++k) {
      if (!nibbles) {
        at.Put(RawByte(st));
        continue;
      }
      if (k % 2 == 0) b = RawByte(st);
      at.Put(uint8_t(k % 2 ? b & 0x0F : b >> 4));
    }
    if (bytes % 2) RawByte(st);
  }
}

}  // namespace

void DecodeNone(RasterReadState* st, int op, uint32_t count) {
  if (op == RD_ROW) ReadBytes(st, st->line, count);
}

// A byte of 192 or more is a run of (byte & 63) copies of the next byte.
void DecodePcxRunLength(RasterReadState* st, int op, uint32_t count) {
  if (op != RD_ROW) return;
  uint32_t i = 0;
  while (i < count) {
    uint8_t b = ReadByte(st);
    if (b < 192) {
      st->line[i++] = b;
      continue;
    }
    uint32_t n = b & 63u;
    uint8_t v = ReadByte(st);
    for (; n && i < count; --n) st->line[i++] = v;
  }
}

// A control byte below 128 is followed by that many literal bytes plus one,
// 128 is nothing, above 128 repeats the next byte 257 minus it times. Literal
// bytes past the row's end are read and dropped.
void DecodePackBits(RasterReadState* st, int op, uint32_t count) {
  if (op != RD_ROW) return;
  uint32_t i = 0;
  while (i < count) {
    uint8_t n = ReadByte(st);
    if (n < 128) {
      for (uint32_t k = 0; k <= n; ++k) {
        uint8_t v = ReadByte(st);
        if (i < count) st->line[i++] = v;
      }
    } else if (n > 128) {
      uint8_t v = ReadByte(st);
      for (uint32_t k = 257u - n; k && i < count; --k) st->line[i++] = v;
    }
  }
}

// Runs alternate white and black, starting with white; black sets bits.
// Each row starts on a fresh byte.
void DecodeCcittHuffman(RasterReadState* st, int op, uint32_t count) {
  if (op == RD_START) ResetBits(st);
  if (op != RD_ROW) return;
  std::memset(st->line, 0, count);
  st->bitCount = 0;
  const uint32_t width = uint32_t(st->width);
  uint32_t x = 0;
  bool black = false;
  while (x < width) {
    uint32_t run = 0;
    for (;;) {
      int32_t value = WalkTree(st, black);
      if (value < 0) return;
      run = run + uint32_t(value) > width ? width : run + uint32_t(value);
      if (value < 64) break;
    }
    uint32_t end = x + run > width ? width : x + run;
    if (black)
      for (uint32_t p = x; p < end && p / 8 < count; ++p) st->line[p / 8] |= uint8_t(0x80 >> (p % 8));
    x = end;
    black = !black;
  }
}

// Codes most significant bit first: Clear 256, end 257, widening one code early.
void DecodeTiffLzw(RasterReadState* st, int op, uint32_t count) {
  if (op == RD_START) {
    st->lzwClear = 256;
    st->lzwEnd = 257;
    st->lzwFirstFree = 258;
    st->lzwMinWidth = 9;
    st->lzwLeastFirst = false;
    st->lzwBroken = false;
    StartLzw(st);
  } else if (op == RD_ROW) {
    DecodeLzwRow(st, count);
  }
}

// Codes least significant bit first inside the sub-blocks, after the byte
// that gives the minimum code size.
void DecodeGifLzw(RasterReadState* st, int op, uint32_t count) {
  if (op == RD_START) {
    uint8_t minimum = RawByte(st);
    st->subBlockMode = true;
    st->subBlockLeft = 0;
    st->subBlocksEnded = false;
    st->lzwLeastFirst = true;
    // Codes are at most 12 bits, so the roots and the two control codes
    // must leave room in the table.
    st->lzwBroken = minimum < 1 || minimum > 11;
    if (st->lzwBroken) minimum = 8;
    st->lzwClear = uint16_t(1u << minimum);
    st->lzwEnd = uint16_t(st->lzwClear + 1);
    st->lzwFirstFree = uint16_t(st->lzwClear + 2);
    st->lzwMinWidth = minimum + 1;
    StartLzw(st);
  } else if (op == RD_ROW) {
    DecodeLzwRow(st, count);
  } else {
    st->subBlockMode = false;
  }
}

void DecodeBmpRunLength8(RasterReadState* st) { DecodeBmpRunLength(st, false); }
void DecodeBmpRunLength4(RasterReadState* st) { DecodeBmpRunLength(st, true); }
