// The device's pattern table: a chain of global blocks, one per pattern
// index, each a GdiPatternEntry followed by its rows.
#include "cgi/gdihandlers.h"

#include <cstring>

namespace cgi {

namespace {

// Eight one-bit cells fill one byte, so the second byte of each row is padding. PatternStride(8,
// 0) gives the same 2.
constexpr int kOneBitStride = 2;  // rows of one bit per cell are padded to a word

}  // namespace

// Adds without looking for the index already being in the chain. If it is, the earlier entry keeps
// winning, because FindPattern stops at the first match from the head.
bool AppendOneBitPattern(int16_t index, const uint8_t rows[8]) {
  GdiDrawState* s = TheDrawState();
  if (!s) return false;
  // GHND zero-fills the block, which is what leaves the padding byte of each row at zero.
  HGLOBAL h = GlobalAlloc(GHND, sizeof(GdiPatternEntry) + 8 * kOneBitStride);
  if (!h) return false;
  auto* block = static_cast<uint8_t*>(GlobalLock(h));
  if (!block) {
    GlobalFree(h);
    return false;
  }
  GdiPatternEntry entry{2, index, 8, 8, 0, HGLOBAL(), HGLOBAL()};
  // The new block goes at the end of the chain.
  HGLOBAL last;
  for (HGLOBAL at = s->patternTable; at;) {
    last = at;
    auto* e = static_cast<GdiPatternEntry*>(GlobalLock(at));
    // The link must be read while the block is locked. If the lock fails, the walk ends here.
    HGLOBAL next = e ? e->next : HGLOBAL();
    GlobalUnlock(at);
    at = next;
  }
  entry.previous = last;
  std::memcpy(block, &entry, sizeof entry);
  for (int r = 0; r < 8; ++r) block[sizeof entry + r * kOneBitStride] = rows[r];
  GlobalUnlock(h);
  if (!last) {
    s->patternTable = h;
  } else if (auto* e = static_cast<GdiPatternEntry*>(GlobalLock(last))) {
    e->next = h;
    GlobalUnlock(last);
  }
  return true;
}

// Bytes per row. A precision of zero or less means one bit per cell padded to 16 bits; otherwise
// cells of that many bits are padded to 32. Width 10 gives 2 bytes at precision 0, and 80 bits or
// 12 bytes at precision 8. A width of zero or less gives 0.
uint32_t PatternStride(int16_t width, int16_t precision) {
  uint32_t bits = uint32_t(width > 0 ? width : 0) * uint32_t(precision > 0 ? precision : 1);
  uint32_t pad = precision > 0 ? 32 : 16;
  return (bits + pad - 1) / pad * (pad / 8);
}

namespace {

// Returns a copy so that no caller holds a lock while it relinks or frees blocks. When the lock
// fails the copy is all zero, and its null next link ends a walk.
GdiPatternEntry ReadEntry(HGLOBAL h) {
  GdiPatternEntry e{};
  if (auto* p = static_cast<GdiPatternEntry*>(GlobalLock(h))) {
    e = *p;
    GlobalUnlock(h);
  }
  return e;
}

void SetLinks(HGLOBAL h, HGLOBAL previous, HGLOBAL next) {
  if (auto* p = static_cast<GdiPatternEntry*>(GlobalLock(h))) {
    p->previous = previous;
    p->next = next;
    GlobalUnlock(h);
  }
}

void SetNext(HGLOBAL h, HGLOBAL next) {
  if (auto* p = static_cast<GdiPatternEntry*>(GlobalLock(h))) {
    p->next = next;
    GlobalUnlock(h);
  }
}

void SetPrevious(HGLOBAL h, HGLOBAL previous) {
  if (auto* p = static_cast<GdiPatternEntry*>(GlobalLock(h))) {
    p->previous = previous;
    GlobalUnlock(h);
  }
}

}  // namespace

// Replaces the first entry with the header's index, or appends when there is none. The caller's
// format and links are ignored; rows must hold rowBytes bytes and may be null only when that is 0.
bool StorePattern(const GdiPatternEntry& header, const uint8_t* rows, uint32_t rowBytes) {
  GdiDrawState* s = TheDrawState();
  if (!s) return false;
  HGLOBAL h = GlobalAlloc(GHND, sizeof(GdiPatternEntry) + rowBytes);
  if (!h) return false;
  auto* block = static_cast<uint8_t*>(GlobalLock(h));
  if (!block) {
    GlobalFree(h);
    return false;
  }
  GdiPatternEntry entry = header;
  entry.format = 2;
  entry.next = entry.previous = HGLOBAL();
  std::memcpy(block, &entry, sizeof entry);
  if (rowBytes) std::memcpy(block + sizeof entry, rows, rowBytes);
  GlobalUnlock(h);
  HGLOBAL last;
  for (HGLOBAL at = s->patternTable; at;) {
    GdiPatternEntry e = ReadEntry(at);
    if (e.index == header.index) {
      // Replaced in place: the new block takes the old one's links.
      SetLinks(h, e.previous, e.next);
      if (e.previous) SetNext(e.previous, h);
      else s->patternTable = h;
      if (e.next) SetPrevious(e.next, h);
      // Freed last, once the neighbours or the table head already point to the new block.
      GlobalFree(at);
      return true;
    }
    last = at;
    at = e.next;
  }
  SetLinks(h, last, HGLOBAL());
  if (last) SetNext(last, h);
  else s->patternTable = h;
  return true;
}

// When the index is not in the chain, the head entry stands in for it and missing is set. The
// result is null for an empty table, and also without a draw state, where missing stays false, so
// callers need to test the handle as well as the flag.
HGLOBAL FindPattern(int16_t index, bool* missing) {
  GdiDrawState* s = TheDrawState();
  *missing = false;
  if (!s) return HGLOBAL();
  for (HGLOBAL at = s->patternTable; at;) {
    GdiPatternEntry e = ReadEntry(at);
    if (e.index == index) return at;
    at = e.next;
  }
  *missing = true;
  return s->patternTable;
}

void FreePatternTable() {
  GdiDrawState* s = TheDrawState();
  if (!s) return;
  for (HGLOBAL at = s->patternTable; at;) {
    auto* e = static_cast<GdiPatternEntry*>(GlobalLock(at));
    HGLOBAL next = e ? e->next : HGLOBAL();
    GlobalUnlock(at);
    GlobalFree(at);
    at = next;
  }
  // Clearing the head lets later lookups and stores start from an empty table, and makes a second
  // call harmless.
  s->patternTable = HGLOBAL();
}

}  // namespace cgi
