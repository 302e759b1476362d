// The bitmap table's dispatcher and the cache of dithered copies: palette
// displays show the visible part of an image dithered once per view part,
// zoom and colour mode, kept in one of 12 discardable blocks, the least
// recently used going first.
#include <cstring>

#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "model/bitmaps.h"
#include "render/bitmapdraw.h"
#include "render/bitmapobjects.h"
#include "render/dither.h"
#include "render/hooks.h"
#include "render/renderstate.h"

namespace {

RenderCacheEntry slots[kRenderCacheSlots];
bool cacheSetUp = false;
// A new slot is older than every slot in use.
constexpr uint16_t kNewSlotAge = kRenderCacheSlots;
constexpr UINT kCacheBlockFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE;
constexpr int kLocCache = 901;

void FreeSlot(RenderCacheEntry& slot) {
  if (slot.block) GlobalFree(slot.block);
  slot.block = HGLOBAL();
}

bool SameKey(const RenderCacheEntry& a, const RenderCacheEntry& b) {
  return std::memcmp(a.key, b.key, sizeof a.key) == 0;
}

void FreeCache() {
  for (RenderCacheEntry& slot : slots) FreeSlot(slot);
  cacheSetUp = false;
}

}  // namespace

uint32_t RenderCacheDitherCount = 0;

const RenderCacheEntry& RenderCacheSlot(int slot) { return slots[slot]; }

// Resizes a slot's block; when that fails a new block is tried, and then,
// with every other slot's block freed, once more.
void ReallocCacheSlot(int index, uint32_t bytes) {
  RenderCacheEntry& slot = slots[index];
  if (slot.block) {
    HGLOBAL grown = GlobalReAlloc(slot.block, bytes, kCacheBlockFlags);
    if (grown) {
      slot.block = grown;
      return;
    }
    FreeSlot(slot);
  }
  slot.block = GlobalAlloc(kCacheBlockFlags, bytes);
  if (slot.block) return;
  for (int i = 0; i < kRenderCacheSlots; ++i)
    if (i != index) FreeSlot(slots[i]);
  slot.block = GlobalAlloc(kCacheBlockFlags, bytes);
}

namespace {

uint16_t LookUp(RenderCacheEntry* request) {
  if (!cacheSetUp) return 0;
  int freeSlot = -1, hit = -1, oldest = -1;
  for (int i = 0; i < kRenderCacheSlots; ++i) {
    const RenderCacheEntry& s = slots[i];
    if (!s.block) {
      freeSlot = i;
    } else if (SameKey(s, *request)) {
      hit = i;
    } else if (oldest < 0 || s.age > slots[oldest].age) {
      oldest = i;
    }
  }
  int chosen = hit;
  uint16_t oldAge = hit >= 0 ? slots[hit].age : kNewSlotAge;
  if (hit < 0) {
    chosen = freeSlot >= 0 ? freeSlot : oldest;
    RenderCacheEntry& s = slots[chosen];
    if (freeSlot >= 0) {
      s.block = GlobalAlloc(kCacheBlockFlags, request->size);
    } else {
      ReallocCacheSlot(chosen, request->size);
    }
    std::memcpy(s.key, request->key, sizeof s.key);
    s.size = request->size;
    s.valid = 0;
  } else {
    RenderCacheEntry& s = slots[hit];
    if (GlobalFlags(s.block) & GMEM_DISCARDED) {
      ReallocCacheSlot(hit, s.size);
      s.valid = 0;
    } else {
      s.valid = 1;
    }
  }
  RenderCacheEntry& s = slots[chosen];
  for (RenderCacheEntry& other : slots)
    if (&other != &s && other.block && other.age < oldAge) ++other.age;
  s.age = 0;
  if (s.block) GlobalLRUNewest(s.block);
  *request = s;
  return s.block ? 1 : 0;
}

}  // namespace

uint16_t RenderCache(int16_t op, RenderCacheEntry* entry) {
  switch (op) {
    case RC_SET_UP:
      FreeCache();
      for (RenderCacheEntry& slot : slots) slot = RenderCacheEntry{};
      cacheSetUp = true;
      return 1;
    case RC_FREE:
      FreeCache();
      return 1;
    case RC_LOOK_UP:
      return LookUp(entry);
    default:
      return 0;
  }
}

namespace {

// Keeps the 16-colour order of the cube corners in force while a picture is
// dithered for the palette mode, whose dither yields those indices.
struct SixteenColourLayoutScope {
  uint8_t saved;
  explicit SixteenColourLayoutScope(uint8_t layout) : saved(SixteenColourLayout) { SixteenColourLayout = layout; }
  ~SixteenColourLayoutScope() { SixteenColourLayout = saved; }
};
constexpr uint8_t kCubeCornerLayout = 1;

}  // namespace

int DrawCachedBitmap(HDC dc, const DrawableDib& dib, HGLOBAL bitsHandle, const uint8_t* bits, const VisiblePart& part,
                     short mode, DWORD rop) {
  const BITMAPINFOHEADER& src = dib.header;
  bool cube = mode == kColorModeCube;
  int depth = cube ? 8 : 4;
  uint32_t colours = cube ? 256 : 16;
  uint32_t tableBytes = cube ? 2 * colours : 4 * colours;  // palette index words, or RGB quads
  int32_t rowBytes = DibRowBytes(part.width, depth);
  uint32_t rowsOffset = kDibHeaderBytes + tableBytes;

  RenderCacheEntry rq{};
  const int32_t keyValues[8] = {bitsHandle.value, mode, part.sourceX, part.sourceY, part.sourceWidth,
                                part.sourceHeight, part.width, part.height};
  for (int i = 0; i < 8; ++i) rq.key[i] = uint16_t(keyValues[i]);
  rq.size = rowsOffset + uint32_t(rowBytes) * uint32_t(part.height);
  if (!RenderCache(RC_LOOK_UP, &rq)) {
    ErrorBox(IDS_CAP_IMPORT, IDS_OUT_OF_MEMORY, nullptr, kLocCache, MB_ICONEXCLAMATION);
    return 1;
  }
  GlobalLockRef lock(rq.block);
  auto* p = lock.As<uint8_t>();
  if (!p) return 1;
  if (!rq.valid) {
    BITMAPINFOHEADER h{};
    h.biSize = kDibHeaderBytes;
    h.biWidth = part.width;
    h.biHeight = part.height;
    h.biPlanes = 1;
    h.biBitCount = WORD(depth);
    h.biCompression = BI_RGB;
    h.biClrUsed = h.biClrImportant = colours;
    WriteDibHeader(p, h);
    uint8_t layout = mode == kColorModePalette ? kCubeCornerLayout : SixteenColourLayout;
    SixteenColourLayoutScope scope(layout);
    FillStandardColorTable(p + kDibHeaderBytes, mode);
    // Bitmaps take the 4x4 matrix also where the fills use the 2x2 one.
    short ditherMode = cube ? kColorModeCubeFine : mode;
    ++RenderCacheDitherCount;
    int16_t ok = DitherBitmapInMode(ditherMode, bits, dib.info + kDibHeaderBytes, int16_t(src.biBitCount),
                                    dib.rowBytes, int16_t(part.sourceX), int16_t(part.sourceY),
                                    int16_t(part.sourceWidth), int16_t(part.sourceHeight), p + rowsOffset,
                                    int16_t(depth), rowBytes, int16_t(part.width), int16_t(part.height));
    if (!ok) {
      // Nothing valid is kept: the next look-up dithers again.
      lock.Release();
      GlobalDiscard(rq.block);
      return 1;
    }
  }
  if (cube) RenderServices.selectRealizePalette(dc);
  StretchDIBits(dc, part.x, part.y, part.width, part.height, 0, 0, part.width, part.height, p + rowsOffset,
                reinterpret_cast<const BITMAPINFO*>(p), cube ? DIB_PAL_COLORS : DIB_RGB_COLORS, rop);
  return 1;
}

uint16_t BitmapTable(int16_t op, void* request) {
  switch (op) {
    case BT_LOAD:
      return LoadBitmapFile(static_cast<BitmapLoadRequest*>(request));
    case BT_DRAW:
      DrawBitmap(static_cast<BitmapDrawRequest*>(request));
      return 1;
    case BT_RELEASE:
      RenderCache(RC_FREE, nullptr);
      FreeUnusedBitmaps();
      return 1;
    case BT_LOCK:
      return RenderCache(RC_SET_UP, nullptr);
    default:
      return 1;
  }
}
