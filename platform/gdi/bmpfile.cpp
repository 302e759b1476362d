// The debugging writer: any DC's surface or any bitmap as a .BMP file of
// the surface's own depth (1, 4, 8 or 24 bits) with its colour table.
#include <cstdio>
#include <vector>

#include "gdi/dib.h"
#include "gdi/gdi_internal.h"

namespace {

using namespace gdi;

// Builds the whole file image in one zeroed buffer (file header, info header, colour table, rows)
// and writes it in a single call. The two entry points below only find a surface, from a DC or a
// bitmap handle, and pass it here. A null path or an empty surface fails before any file is
// opened.
bool WriteSurface(const Surface& s, const char* path) {
  if (!path || s.width <= 0 || s.height <= 0) return false;
  int bpp = s.bpp;
  // Rows are padded to four bytes: five pixels at 24 bits are 120 bits, which round up to 16
  // bytes.
  size_t rowBytes = ((static_cast<size_t>(s.width) * bpp + 31) / 32) * 4;
  size_t colors = bpp <= 8 ? size_t(1) << bpp : 0;
  size_t offBits = 14 + 40 + 4 * colors;
  std::vector<uint8_t> f(offBits + rowBytes * s.height, 0);
  f[0] = 'B';
  f[1] = 'M';
  Wr32(&f[2], static_cast<uint32_t>(f.size()));
  Wr32(&f[10], static_cast<uint32_t>(offBits));
  uint8_t* h = &f[14];
  Wr32(h, 40);
  Wr32(h + 4, s.width);
  Wr32(h + 8, s.height);
  Wr16(h + 12, 1);
  Wr16(h + 14, bpp);
  Wr32(h + 20, static_cast<uint32_t>(rowBytes * s.height));
  Wr32(h + 24, 3780);  // 96 dpi
  Wr32(h + 28, 3780);
  Wr32(h + 32, static_cast<uint32_t>(colors));
  for (size_t i = 0; i < colors; ++i) {
    COLORREF c = PixelToColor(s, static_cast<uint32_t>(i));
    uint8_t* e = h + 40 + 4 * i;
    e[0] = GetBValue(c);
    e[1] = GetGValue(c);
    e[2] = GetRValue(c);
  }
  for (int y = 0; y < s.height; ++y) {
    // A positive height in the header means bottom-up rows, so row 0 goes last in the file.
    uint8_t* row = &f[offBits + rowBytes * static_cast<size_t>(s.height - 1 - y)];
    const uint32_t* src = s.Row(y);
    for (int x = 0; x < s.width; ++x) PutPackedPixel(row, x, bpp, src[x]);
  }
  FILE* fp = std::fopen(path, "wb");
  if (!fp) return false;
  bool ok = std::fwrite(f.data(), 1, f.size(), fp) == f.size();
  // The file is closed even after a short write, and a close that fails to flush counts as
  // failure.
  return std::fclose(fp) == 0 && ok;
}

}  // namespace

BOOL GdiWriteBmp(HDC h, const char* path) {
  Dc* dc = DrawDc(h);
  return dc && WriteSurface(*dc->surf, path);
}

BOOL GdiWriteBitmapBmp(HBITMAP bm, const char* path) {
  GdiObject* o = Obj(bm.value, OBJ_BITMAP);
  return o && WriteSurface(o->bitmap->surf, path);
}
