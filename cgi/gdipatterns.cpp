// The device's pattern table: a chain of global blocks, one per pattern
// index, each a GdiPatternEntry followed by its rows.
#include "cgi/gdihandlers.h"

#include <cstring>

namespace cgi {

namespace {

constexpr int kOneBitStride = 2;  // rows of one bit per cell are padded to a word

}  // namespace

bool AppendOneBitPattern(int16_t index, const uint8_t rows[8]) {
  GdiDrawState* s = TheDrawState();
  if (!s) return false;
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
  s->patternTable = HGLOBAL();
}

}  // namespace cgi
