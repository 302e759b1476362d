// Device-dependent bitmaps: monochrome (1 bit), the palette device's
// 8-bit indices, the 16-colour device's 4-bit indices, and colour (24-bit
// RGB). Get/SetBitmapBits see rows top first, each padded to an even
// number of bytes; 24-bit pixels as blue, green, red bytes.
#include "gdi/gdi_internal.h"

#include <cstring>

namespace gdi {
namespace {

// Bitmaps above this many pixels are refused: no drawing needs them and a
// bad size from a file must not exhaust memory.
constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

int DepthFor(int bits) {
  switch (bits) {
    case 1: return 1;
    case 4: return 4;
    case 8: return 8;
    default: return 24;
  }
}

int RowBytes(const Surface& s) { return ((s.width * s.bpp + 15) / 16) * 2; }

}  // namespace

HBITMAP NewBitmap(int w, int h, int bpp) {
  if (w < 0 || h < 0 || int64_t(w) * h > kMaxPixels) return HBITMAP();
  // A bitmap of no size is the 1x1 monochrome bitmap, as in Windows.
  if (w == 0 || h == 0) w = h = 1, bpp = 1;
  uint16_t handle = NewObj(OBJ_BITMAP);
  if (!handle) return HBITMAP();
  GdiObject* o = Obj(handle, OBJ_BITMAP);
  o->bitmap = std::make_unique<BitmapObj>();
  o->bitmap->surf.Resize(w, h, bpp, 0);
  return HBITMAP(handle);
}

}  // namespace gdi

using namespace gdi;

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bits, const void* data) {
  UINT total = planes * bits;
  if (total != 1 && total != 4 && total != 8 && total != 24 && total != 32) return HBITMAP();
  HBITMAP bm = NewBitmap(w, h, DepthFor(static_cast<int>(total)));
  if (bm && data && total == 32) {
    // 32-bit rows (blue, green, red, unused) become the 24-bit colour surface.
    Surface& s = Obj(bm.value, OBJ_BITMAP)->bitmap->surf;
    const auto* p = static_cast<const uint8_t*>(data);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const uint8_t* q = p + (static_cast<size_t>(y) * s.width + x) * 4;
        s.Row(y)[x] = q[0] | (q[1] << 8) | (uint32_t(q[2]) << 16);
      }
  } else if (bm && data) {
    const Surface& s = Obj(bm.value, OBJ_BITMAP)->bitmap->surf;
    SetBitmapBits(bm, static_cast<DWORD>(RowBytes(s)) * s.height, data);
  }
  return bm;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return HBITMAP();
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC h, int w, int hgt) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return HBITMAP();
  // A memory DC makes bitmaps like the one selected into it (monochrome
  // while it still has its default bitmap); other DCs like their device.
  int bpp = dc->kind == DC_MEMORY && dc->surf ? dc->surf->bpp : dc->deviceBpp;
  return NewBitmap(w, hgt, bpp);
}

HBITMAP CreateDiscardableBitmap(HDC h, int w, int hgt) { return CreateCompatibleBitmap(h, w, hgt); }

LONG GetBitmapBits(HBITMAP bm, LONG bytes, void* out) {
  GdiObject* o = Obj(bm.value, OBJ_BITMAP);
  if (!o || !out || bytes <= 0) return 0;
  const Surface& s = o->bitmap->surf;
  int rb = RowBytes(s);
  auto* p = static_cast<uint8_t*>(out);
  LONG done = 0;
  for (int y = 0; y < s.height && done + rb <= bytes; ++y, done += rb) {
    uint8_t* row = p + done;
    std::memset(row, 0, static_cast<size_t>(rb));
    const uint32_t* src = s.Row(y);
    for (int x = 0; x < s.width; ++x) PutPackedPixel(row, x, s.bpp, src[x]);
  }
  return done;
}

LONG SetBitmapBits(HBITMAP bm, DWORD bytes, const void* data) {
  GdiObject* o = Obj(bm.value, OBJ_BITMAP);
  if (!o || !data) return 0;
  Surface& s = o->bitmap->surf;
  int rb = RowBytes(s);
  const auto* p = static_cast<const uint8_t*>(data);
  DWORD done = 0;
  for (int y = 0; y < s.height && done + rb <= bytes; ++y, done += rb) {
    const uint8_t* row = p + done;
    uint32_t* dst = s.Row(y);
    for (int x = 0; x < s.width; ++x) {
      switch (s.bpp) {
        case 1: dst[x] = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
        case 4: dst[x] = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; break;
        case 8: dst[x] = row[x]; break;
        default: dst[x] = row[x * 3] | (row[x * 3 + 1] << 8) | (uint32_t(row[x * 3 + 2]) << 16);
      }
    }
  }
  return static_cast<LONG>(done);
}
