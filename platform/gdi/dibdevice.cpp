// The DIB device: CreateDC("DIB", 0, 0, packed DIB) gives a DC that draws
// into a packed DIB the caller holds locked (a BITMAPINFOHEADER, its colour
// table, the rows). The DC paints a 24-bit copy of the picture, so pens,
// brushes and palette colours resolve as on any true-colour memory DC;
// deleting the DC writes the copy back into the DIB, each pixel as the
// nearest entry of the DIB's colour table (its own colour at 24 bits).
#include "gdi/dib.h"

#include <cstring>
#include <unordered_map>

namespace gdi {
namespace {

int ColourDistance(COLORREF a, COLORREF b) {
  int dr = int(GetRValue(a)) - GetRValue(b), dg = int(GetGValue(a)) - GetGValue(b),
      db = int(GetBValue(a)) - GetBValue(b);
  return dr * dr + dg * dg + db * db;
}

// The first table entry of the colour, else the nearest one.
uint32_t NearestTableEntry(const DibInfo& d, COLORREF c) {
  int best = 0, bestDistance = INT32_MAX;
  for (int i = 0; i < d.colorCount; ++i) {
    int distance = ColourDistance(d.table[i], c);
    if (distance < bestDistance) best = i, bestDistance = distance;
    if (distance == 0) break;
  }
  return uint32_t(best);
}

// The DIB's header and rows, checked against the block that holds them.
bool ParseTarget(const uint8_t* p, DibInfo& d) {
  if (!ParseDib(p, DibBytesAt(p), DIB_RGB_COLORS, d)) return false;
  if (d.core || d.topDown || d.bpp == 32) return false;
  return DibRowsAvailable(d, p + d.bitsOffset, 0, d.height);
}

void WriteBack(const Surface& s, const DibInfo& d, uint8_t* bits) {
  std::unordered_map<uint32_t, uint32_t> nearest;
  for (int y = 0; y < d.height; ++y) {
    uint8_t* row = bits + d.rowBytes * size_t(d.height - 1 - y);
    std::memset(row, 0, d.rowBytes);
    const uint32_t* from = s.Row(y);
    for (int x = 0; x < d.width; ++x) {
      uint32_t v = from[x] & 0x00FFFFFFu;
      if (d.bpp <= 8) {
        auto it = nearest.find(v);
        if (it == nearest.end())
          it = nearest.emplace(v, NearestTableEntry(d, RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF))).first;
        v = it->second;
      }
      PutPackedPixel(row, x, d.bpp, v);
    }
  }
}

}  // namespace

HDC CreateDibDeviceDc(const void* packedDib) {
  auto* p = static_cast<uint8_t*>(const_cast<void*>(packedDib));
  DibInfo d;
  if (!p || !ParseTarget(p, d)) return HDC();
  HBITMAP bitmap = NewBitmap(d.width, d.height, 24);
  if (!bitmap) return HDC();
  HDC h = NewDcOfKind(DC_MEMORY);
  Dc* dc = GetDcPtr(h);
  if (!dc) {
    DeleteObject(bitmap);
    return HDC();
  }
  Surface& s = Obj(bitmap.value, OBJ_BITMAP)->bitmap->surf;
  for (int y = 0; y < d.height; ++y) {
    uint32_t* row = s.Row(y);
    for (int x = 0; x < d.width; ++x) {
      COLORREF c = DibColorAt(d, p + d.bitsOffset, x, y);
      row[x] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
  }
  dc->deviceBpp = 24;
  dc->dibTarget = p;
  dc->dibBitmap = bitmap;
  SelectObject(h, bitmap);
  return h;
}

void ReleaseDibDeviceDc(Dc& dc) {
  DibInfo d;
  GdiObject* o = Obj(dc.dibBitmap.value, OBJ_BITMAP);
  // The caller keeps the DIB locked until the DC is deleted.
  if (o && ParseTarget(dc.dibTarget, d) && o->bitmap->surf.width == d.width && o->bitmap->surf.height == d.height)
    WriteBack(o->bitmap->surf, d, dc.dibTarget + d.bitsOffset);
  if (o) {
    o->bitmap->selectedIn = HDC();
    DeleteObject(dc.dibBitmap);
  }
  dc.dibTarget = nullptr;
  dc.dibBitmap = HBITMAP();
}

}  // namespace gdi
