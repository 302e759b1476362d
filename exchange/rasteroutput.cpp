/*
 * Collects output bytes in a memory block and writes them to an open file, either as they are or
 * cut into counted sub-blocks. OpenRasterOutput comes first and CloseRasterOutput last; in
 * between, StartStrip, EncodeRow and EndStrip turn rows into bytes for the Put functions. A failed
 * write leaves its code in the output's error, which later puts test, so the encoders ignore
 * single results and look at the error once when they return. Both LZW kinds share one encoder and
 * need AllocateStringTable before StartStrip.
 */
#include "exchange/rasteroutput.h"

#include <cstring>

namespace {

constexpr uint32_t kSubBlockBytes = 255;
// The table is reset a few codes before it would hold 4096: TIFF readers
// widen their codes one code early, GIF readers at the code itself.
constexpr uint16_t kTiffResetAt = 4092;
constexpr uint16_t kGifResetAt = 4094;

bool WriteAll(RasterOutput* out, const uint8_t* bytes, uint32_t count) {
  UINT written = _lwrite(out->file, bytes, UINT(count));
  if (written == UINT(HFILE_ERROR)) {
    out->error = RW_WRITE_FAILED;
    return false;
  }
  if (written < count) {
    out->error = RW_SHORT_WRITE;
    return false;
  }
  return true;
}

// Clear can mark an empty slot because no string is stored under it: new codes start at Clear + 2.
void ClearSlots(RasterOutput* out, uint16_t clear) {
  for (int i = 0; i < kLzwSlots; ++i) out->table->code[i] = clear;
}

// The slot of the string `prefix` + `byte`: its own when the table has it,
// else the empty slot where it goes.
int FindSlot(const LzwStringTable* t, uint16_t clear, uint16_t prefix, uint8_t byte) {
  // A prefix below 4096 and a byte shifted by 4 give at most 4095, inside the table. The slot
  // count is prime, so the probe visits every slot before it repeats, and the reset before 4096
  // codes leaves empty slots to stop at. Prefix 65 and byte 66 start at slot 1121 with step 3900;
  // the next try is 1121 - 3900 + 5021 = 2242.
  int slot = prefix ^ (byte << 4);
  int step = slot == 0 ? 1 : kLzwSlots - slot;
  while (t->code[slot] != clear && !(t->prefix[slot] == prefix && t->byte[slot] == byte)) {
    slot -= step;
    if (slot < 0) slot += kLzwSlots;
  }
  return slot;
}

bool EmitCode(StripEncoder* enc, RasterOutput* out, uint16_t code) {
  // Fewer than 8 bits wait between calls, so with a code of 12 bits the buffer holds at most 19.
  bool ok = true;
  if (enc->kind == SE_GIF_LZW) {
    // Least significant bit first.
    enc->bits |= uint32_t(code) << enc->bitCount;
    enc->bitCount += enc->codeSize;
    while (enc->bitCount >= 8) {
      ok = PutRasterByte(out, uint8_t(enc->bits)) && ok;
      enc->bits >>= 8;
      enc->bitCount -= 8;
    }
    return ok;
  }
  // Most significant bit first.
  enc->bits = enc->bits << enc->codeSize | code;
  enc->bitCount += enc->codeSize;
  while (enc->bitCount >= 8) {
    enc->bitCount -= 8;
    ok = PutRasterByte(out, uint8_t(enc->bits >> enc->bitCount)) && ok;
  }
  enc->bits &= (1u << enc->bitCount) - 1;
  return ok;
}

void ResetCodes(StripEncoder* enc) {
  enc->codeSize = enc->kind == SE_GIF_LZW ? enc->minCodeSize + 1 : 9;
  enc->limit = 1u << enc->codeSize;
  enc->nextFree = enc->firstFree;
  enc->firstByte = true;
}

bool StartLzw(StripEncoder* enc, RasterOutput* out) {
  // The caller has to allocate the table; without it the strip fails and the output's error stays
  // unchanged.
  if (!out->table) return false;
  if (enc->kind == SE_GIF_LZW) {
    enc->clear = uint16_t(1u << enc->minCodeSize);
    // Switching flushes first, so bytes put before the strip go out without counts.
    if (!SetSubBlockMode(out, true)) return false;
  } else {
    enc->clear = 256;
  }
  enc->end = uint16_t(enc->clear + 1);
  enc->firstFree = uint16_t(enc->clear + 2);
  ResetCodes(enc);
  ClearSlots(out, enc->clear);
  enc->bits = 0;
  enc->bitCount = 0;
  return EmitCode(enc, out, enc->clear);
}

bool EncodeLzw(StripEncoder* enc, RasterOutput* out, const uint8_t* bytes, uint32_t count) {
  LzwStringTable* t = out->table;
  const bool gif = enc->kind == SE_GIF_LZW;
  const uint16_t resetAt = gif ? kGifResetAt : kTiffResetAt;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    // After a Clear the first byte only becomes the current string; nothing is sent until a later
    // byte fails to extend it.
    if (enc->firstByte) {
      enc->current = b;
      enc->firstByte = false;
      continue;
    }
    // For bytes 7 7 7 in TIFF, the pair 7,7 is new: code 7 goes out, the pair becomes 258 and
    // current is 7 again. The third 7 then finds 258, which waits as current for the next byte or
    // for EndLzw.
    int slot = FindSlot(t, enc->clear, enc->current, b);
    if (t->code[slot] != enc->clear) {
      enc->current = t->code[slot];
      continue;
    }
    EmitCode(enc, out, enc->current);
    if (enc->nextFree >= resetAt) {
      // The byte goes out as a code of its own and the table starts again.
      EmitCode(enc, out, b);
      // Clear still goes out in the old width, because a reader returns to the first width only
      // after reading it. ResetCodes must therefore come afterwards.
      EmitCode(enc, out, enc->clear);
      ResetCodes(enc);
      ClearSlots(out, enc->clear);
      continue;
    }
    // This table is one entry ahead of a reader's, which completes an entry only when the next
    // code arrives. So GIF widens to 10 bits when 512 is assigned, TIFF when 511 is.
    if (enc->nextFree >= (gif ? enc->limit : enc->limit - 1)) {
      ++enc->codeSize;
      enc->limit = 1u << enc->codeSize;
    }
    t->code[slot] = enc->nextFree++;
    t->prefix[slot] = enc->current;
    t->byte[slot] = b;
    enc->current = b;
  }
  return out->error == RW_OK;
}

bool EndLzw(StripEncoder* enc, RasterOutput* out) {
  if (!enc->firstByte) EmitCode(enc, out, enc->current);
  EmitCode(enc, out, enc->end);
  if (enc->bitCount > 0) {
    // The leftover bits lie at the low end of the buffer. Three bits 101 go out as 0x05 in GIF and
    // as 0xA0 in TIFF.
    uint8_t last = enc->kind == SE_GIF_LZW ? uint8_t(enc->bits) : uint8_t(enc->bits << (8 - enc->bitCount));
    PutRasterByte(out, last);
  }
  enc->bits = 0;
  enc->bitCount = 0;
  if (enc->kind == SE_GIF_LZW) SetSubBlockMode(out, false);
  return out->error == RW_OK;
}

// Literal groups of at most 71 bytes, runs of at most 72; each row's output
// has an even length.
bool EncodePackBits(RasterOutput* out, const uint8_t* row, uint32_t count) {
  uint32_t i = 0, pendingStart = 0, pending = 0, written = 0;
  auto flushLiterals = [&] {
    if (!pending) return;
    PutRasterByte(out, uint8_t((pending - 1) & 0x7F));
    PutRasterBytes(out, row + pendingStart, pending);
    written += 1 + pending;
    pending = 0;
  };
  while (i < count) {
    uint32_t j = 0;
    while (i + j + 1 < count && j < 71 && row[i + j + 1] == row[i + j]) ++j;
    // At 71 pending literals the next single byte is not taken: the group is flushed and i stays,
    // so the loop meets that byte again.
    if (j == 0 && pending < 71) {
      if (!pending) pendingStart = i;
      ++pending;
      ++i;
      continue;
    }
    flushLiterals();
    if (j > 0) {
      // j counts the repeats after the first byte: five equal bytes give j = 4 and the control
      // byte 252, which reads back as 257 - 252 = 5 copies.
      PutRasterByte(out, uint8_t(-int(j)));
      PutRasterByte(out, row[i]);
      written += 2;
      i += j + 1;
    }
  }
  flushLiterals();
  // Readers skip the control byte 128, so it can serve as padding.
  if (written % 2) PutRasterByte(out, 128);
  return out->error == RW_OK;
}

}  // namespace

bool OpenRasterOutput(RasterOutput* out, HFILE file, uint16_t byteOrder) {
  *out = RasterOutput{};
  out->file = file;
  out->byteOrder = byteOrder;
  out->bufferHandle = GlobalAlloc(GMEM_FIXED, kRasterOutputBytes);
  out->buffer = out->bufferHandle ? static_cast<uint8_t*>(GlobalLock(out->bufferHandle)) : nullptr;
  if (!out->buffer) {
    if (out->bufferHandle) GlobalFree(out->bufferHandle);
    out->bufferHandle = HGLOBAL();
    out->error = RW_NO_MEMORY;
    return false;
  }
  LONG here = _llseek(file, 0, 1);
  out->start = here < 0 ? 0 : uint32_t(here);
  return true;
}

bool AllocateStringTable(RasterOutput* out) {
  out->tableHandle = GlobalAlloc(GMEM_FIXED, sizeof(LzwStringTable));
  out->table = out->tableHandle ? static_cast<LzwStringTable*>(GlobalLock(out->tableHandle)) : nullptr;
  return out->table != nullptr;
}

bool FlushRasterOutput(RasterOutput* out) {
  uint32_t n = out->fill;
  // Emptied before the write, so bytes that fail to go out are dropped and not sent again by a
  // later flush.
  out->fill = 0;
  if (out->error) return false;
  if (!n) return true;
  if (!out->subBlockMode) return WriteAll(out, out->buffer, n);
  uint8_t block[kSubBlockBytes + 1];
  // A full buffer of 4096 bytes becomes 16 blocks of 255 bytes and one of 16.
  for (uint32_t i = 0; i < n; i += kSubBlockBytes) {
    uint32_t k = n - i < kSubBlockBytes ? n - i : kSubBlockBytes;
    block[0] = uint8_t(k);
    std::memcpy(block + 1, out->buffer + i, k);
    if (!WriteAll(out, block, k + 1)) return false;
  }
  return true;
}

bool PutRasterByte(RasterOutput* out, uint8_t b) {
  if (out->error) return false;
  if (out->fill >= out->capacity && !FlushRasterOutput(out)) return false;
  out->buffer[out->fill++] = b;
  return true;
}

bool PutRasterBytes(RasterOutput* out, const uint8_t* bytes, uint32_t count) {
  while (count) {
    if (out->error) return false;
    if (out->fill >= out->capacity && !FlushRasterOutput(out)) return false;
    uint32_t k = out->capacity - out->fill < count ? out->capacity - out->fill : count;
    std::memcpy(out->buffer + out->fill, bytes, k);
    out->fill += k;
    bytes += k;
    count -= k;
  }
  return out->error == RW_OK;
}

bool PutRaster16(RasterOutput* out, uint16_t v) {
  uint8_t low = uint8_t(v), high = uint8_t(v >> 8);
  if (out->byteOrder) return PutRasterByte(out, high) && PutRasterByte(out, low);
  return PutRasterByte(out, low) && PutRasterByte(out, high);
}

bool PutRaster32(RasterOutput* out, uint32_t v) {
  uint16_t low = uint16_t(v), high = uint16_t(v >> 16);
  if (out->byteOrder) return PutRaster16(out, high) && PutRaster16(out, low);
  return PutRaster16(out, low) && PutRaster16(out, high);
}

bool SetSubBlockMode(RasterOutput* out, bool on) {
  bool ok = FlushRasterOutput(out);
  out->subBlockMode = on;
  return ok;
}

uint32_t RasterOutputPosition(const RasterOutput* out) {
  LONG here = _llseek(out->file, 0, 1);
  return uint32_t(here < 0 ? 0 : here) - out->start + out->fill;
}

bool SeekRasterOutput(RasterOutput* out, uint32_t offset) {
  // Buffered bytes belong at the old position and must be written before the file pointer moves.
  if (!FlushRasterOutput(out)) return false;
  LONG to = LONG(out->start + offset);
  if (_llseek(out->file, to, 0) != to) {
    out->error = RW_WRITE_FAILED;
    return false;
  }
  return true;
}

bool CloseRasterOutput(RasterOutput* out) {
  if (!out->error) FlushRasterOutput(out);
  if (out->bufferHandle) {
    GlobalUnlock(out->bufferHandle);
    GlobalFree(out->bufferHandle);
  }
  if (out->tableHandle) {
    GlobalUnlock(out->tableHandle);
    GlobalFree(out->tableHandle);
  }
  // With the handles cleared, a second close frees nothing. The file itself stays open for the
  // caller.
  out->bufferHandle = out->tableHandle = HGLOBAL();
  out->buffer = nullptr;
  out->table = nullptr;
  return out->error == RW_OK;
}

// A run of m equal bytes is written with the count m - 1 and its last byte
// begins the next group; a lone byte with both top bits set, which would
// read as a count, goes out as a run of one.
bool PutPcxRunLength(RasterOutput* out, const uint8_t* bytes, uint32_t count) {
  uint32_t i = 0;
  while (i < count) {
    uint32_t j = 0;
    while (i + j < count - 1 && j < 63 && bytes[i + j + 1] == bytes[i + j]) ++j;
    // Five equal bytes give j = 4: 0xC4 and the value go out, and the fifth byte starts the next
    // group. The limit of 63 is the largest count the low six bits hold.
    if (j > 0) {
      PutRasterByte(out, uint8_t(0xC0 | j));
      PutRasterByte(out, bytes[i]);
      i += j;
    } else {
      if ((bytes[i] & 0xC0) == 0xC0) PutRasterByte(out, 0xC1);
      PutRasterByte(out, bytes[i]);
      ++i;
    }
  }
  return out->error == RW_OK;
}

bool StartStrip(StripEncoder* enc, RasterOutput* out) {
  if (enc->kind == SE_TIFF_LZW || enc->kind == SE_GIF_LZW) return StartLzw(enc, out);
  return out->error == RW_OK;
}

bool EncodeRow(StripEncoder* enc, RasterOutput* out, const uint8_t* bytes, uint32_t count) {
  switch (enc->kind) {
    case SE_PACKBITS: return EncodePackBits(out, bytes, count);
    case SE_TIFF_LZW:
    case SE_GIF_LZW: return EncodeLzw(enc, out, bytes, count);
    default: return PutRasterBytes(out, bytes, count);
  }
}

bool EndStrip(StripEncoder* enc, RasterOutput* out) {
  if (enc->kind == SE_TIFF_LZW || enc->kind == SE_GIF_LZW) return EndLzw(enc, out);
  return out->error == RW_OK;
}
