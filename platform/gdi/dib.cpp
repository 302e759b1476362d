// Device-independent bitmaps: StretchDIBits, SetDIBitsToDevice,
// GetDIBits (also the header-only form), SetDIBits and CreateDIBitmap for
// 1, 4, 8 and 24-bit DIBs, with BITMAPINFOHEADER or BITMAPCOREHEADER and
// colour tables of RGB values or of indices into the DC's palette.
#include "gdi/dib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "gdi/blit.h"

namespace gdi {

// Fills o step by step, so a false return can leave it half written. The core branch never sets
// topDown, so o must arrive freshly constructed, as the callers here pass it. Later pixel reads
// rely on the limits checked here: positive sizes, one plane, a known depth and a colour table
// that lies wholly within avail.
bool ParseDib(const uint8_t* p, size_t avail, UINT usage, DibInfo& o) {
  if (!p || avail < 12) return false;
  uint32_t size = Rd32(p);
  int planes;
  uint32_t compression = BI_RGB, clrUsed = 0;
  if (size == 12) {
    o.core = true;
    o.width = Rd16(p + 4);
    o.height = Rd16(p + 6);
    planes = Rd16(p + 8);
    o.bpp = Rd16(p + 10);
  } else if (size >= 40 && size <= 4096 && avail >= size) {
    o.core = false;
    o.width = static_cast<int32_t>(Rd32(p + 4));
    int32_t h = static_cast<int32_t>(Rd32(p + 8));
    // INT32_MIN has no positive counterpart in 32 bits, so negating it below would overflow.
    if (h == INT32_MIN) return false;
    o.topDown = h < 0;
    o.height = h < 0 ? -h : h;
    planes = Rd16(p + 12);
    o.bpp = Rd16(p + 14);
    compression = Rd32(p + 16);
    clrUsed = Rd32(p + 32);
  } else {
    return false;
  }
  if (planes != 1 || compression != BI_RGB) return false;
  if (o.bpp != 1 && o.bpp != 4 && o.bpp != 8 && o.bpp != 24 && o.bpp != 32) return false;
  // The product is taken in 64 bits because 65535 * 65535 does not fit in an int. The 64M pixel
  // cap also bounds the row and image sizes worked out below.
  if (o.width <= 0 || o.height <= 0 || o.width > 65535 || o.height > 65535 ||
      int64_t(o.width) * o.height > 64LL * 1024 * 1024)
    return false;
  o.usage = usage;
  // A used-colour count of 0, or one not below the full table, means the full table: at 4 bits, 10
  // gives 10 entries, while 0, 16 and 20 give 16. Above 8 bits the entries, at most 256, are
  // counted so that the bits are found after them, but colorCount stays 0 and they are not read.
  int entries = o.bpp <= 8 ? (clrUsed && clrUsed < (1u << o.bpp) ? int(clrUsed) : 1 << o.bpp)
                           : int(std::min<uint32_t>(clrUsed, 256));
  size_t entrySize = usage == DIB_PAL_COLORS ? 2 : o.core ? 3 : 4;
  o.headerSize = size;
  o.colorCount = o.bpp <= 8 ? entries : 0;
  o.colors = p + size;
  // An 8-bit DIB with a 40-byte header and a full RGB table has its bits at 40 + 4 * 256 = 1064; a
  // 4-bit core DIB at 12 + 3 * 16 = 60. The check that follows must come before the loop, which
  // reads the table without further tests.
  o.bitsOffset = size + entrySize * static_cast<size_t>(entries);
  if (o.bitsOffset > avail) return false;
  for (int i = 0; i < o.colorCount; ++i) {
    const uint8_t* e = o.colors + entrySize * static_cast<size_t>(i);
    o.table[i] = usage == DIB_PAL_COLORS ? PALETTEINDEX(Rd16(e)) : RGB(e[2], e[1], e[0]);
  }
  // Rounds the row up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
  // 8 words, so 32 bytes.
  o.rowBytes = ((static_cast<size_t>(o.width) * o.bpp + 31) / 32) * 4;
  o.imageBytes = o.rowBytes * static_cast<size_t>(o.height);
  return true;
}

uint32_t DibRawAt(const DibInfo& d, const uint8_t* bits, int x, int y) {
  // In a bottom-up DIB of height 10, y = 0 is memory row 9. Neither x nor y is checked, so callers
  // must first clip them to the image and confirm the rows with DibRowsAvailable.
  const uint8_t* row = bits + d.rowBytes * static_cast<size_t>(d.topDown ? y : d.height - 1 - y);
  switch (d.bpp) {
    // The leftmost pixel sits in the highest bits of its byte: at 1 bit x = 0 is bit 7, and at 4
    // bits an even x is the high half.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    case 24: return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    default: return RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
  }
}

COLORREF DibColorAt(const DibInfo& d, const uint8_t* bits, int x, int y) {
  uint32_t v = DibRawAt(d, bits, x, y);
  if (d.bpp > 8) return v;
  // With a short colour table a pixel can hold an index past its end; such a pixel reads as black,
  // not as a stale table slot.
  return static_cast<int>(v) < d.colorCount ? d.table[v] : RGB(0, 0, 0);
}

size_t DibBytesAt(const void* p) {
  int64_t n = KernelBlockBytesFrom(p);
  return n < 0 ? SIZE_MAX : static_cast<size_t>(n);
}

bool ParseDibAt(const BITMAPINFO* info, UINT usage, DibInfo& o) {
  const auto* p = reinterpret_cast<const uint8_t*>(info);
  return ParseDib(p, DibBytesAt(p), usage, o);
}

bool DibRowsAvailable(const DibInfo& d, const void* bits, int top, int rows) {
  if (rows <= 0) return true;
  // The rows' place in memory: bottom row first unless the DIB is top-down.
  int64_t last = d.topDown ? int64_t(top) + rows - 1 : int64_t(d.height) - 1 - top;
  if (last < 0) return false;
  // Counts from the start of bits through the wanted row furthest into memory, since rows before
  // it must be there too. For a bottom-up DIB of height 10 with 32-byte rows, top 6 and rows 4
  // give last = 3 and need = 128 bytes.
  uint64_t need = uint64_t(last + 1) * d.rowBytes;
  return need <= DibBytesAt(bits);
}

namespace {

// DIB colours on a palette device match the DC's palette, as PALETTERGB
// colours do; elsewhere they are plain RGB.
uint32_t DibPixel(int bpp, HPALETTE pal, COLORREF c) {
  // A high byte of 1 marks a PALETTEINDEX colour, which goes through untouched. Setting the 0x02
  // marker on it as well would turn it into another kind of colour reference.
  if ((c >> 24) == 1) return ColorToPixelFor(bpp, pal, c);
  return ColorToPixelFor(bpp, pal, bpp == 8 ? (0x02000000u | c) : c);
}

// Converts columns x0..x0+w and rows y0..y0+h (from the top) of a DIB into
// device values of the given depth.
void DibToSurface(const DibInfo& d, const uint8_t* bits, int bpp, HPALETTE pal, int x0, int y0, int w, int h,
                  Surface& out) {
  out.Resize(w, h, bpp, 0);
  uint32_t lut[256];
  // The whole lut is filled, with black past the colour table, so any 8-bit index can be looked up
  // without a test. This agrees with DibColorAt's answer for such an index.
  for (int i = 0; i < 256; ++i) lut[i] = DibPixel(bpp, pal, i < d.colorCount ? d.table[i] : 0);
  std::unordered_map<uint32_t, uint32_t> cache;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = out.Row(y);
    for (int x = 0; x < w; ++x) {
      uint32_t v = DibRawAt(d, bits, x0 + x, y0 + y);
      if (d.bpp <= 8) {
        row[x] = lut[v & 0xFF];
      } else if (bpp == 24) {
        // A COLORREF has red in the low byte, while a 24-bit surface pixel has it in the third:
        // 0x00112233 becomes 0x00332211.
        row[x] = (uint32_t(GetRValue(v)) << 16) | (uint32_t(GetGValue(v)) << 8) | GetBValue(v);
      } else {
        // Remembers each distinct colour, so DibPixel runs once per colour and not once per pixel.
        auto it = cache.find(v);
        if (it == cache.end()) it = cache.emplace(v, DibPixel(bpp, pal, v)).first;
        row[x] = it->second;
      }
    }
  }
}

// The colour table GetDIBits writes for an output depth.
std::vector<COLORREF> OutputTable(const Dc* dc, const Surface& s, int bpp, UINT usage) {
  std::vector<COLORREF> t;
  if (bpp > 8) return t;
  size_t n = size_t(1) << bpp;
  // GetDIBits writes plain indices for this usage, but the colours are still needed to match
  // pixels against. Slots beyond the palette's end count as black, which keeps the table at n
  // entries.
  if (usage == DIB_PAL_COLORS) {
    const PaletteObj* p = PalPtr(dc ? dc->st.pal : HPALETTE());
    for (size_t i = 0; i < n; ++i) {
      const PALETTEENTRY e = i < p->entries.size() ? p->entries[i] : PALETTEENTRY{0, 0, 0, 0};
      t.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
    }
    return t;
  }
  if (bpp == 1) return {RGB(0, 0, 0), RGB(255, 255, 255)};
  if (bpp == 4) {
    for (const Rgb& c : kVga16) t.push_back(RGB(c.r, c.g, c.b));
    return t;
  }
  const PaletteObj* p = dc ? PalPtr(dc->st.pal) : nullptr;
  // For 8-bit output, a palette the program selected supplies the colours unless the bitmap itself
  // is 8-bit. In the remaining cases the system palette does.
  if (s.bpp != 8 && p && dc->st.pal != DefaultPalette()) {
    for (size_t i = 0; i < n; ++i) {
      const PALETTEENTRY e = i < p->entries.size() ? p->entries[i] : PALETTEENTRY{0, 0, 0, 0};
      t.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
    }
    return t;
  }
  for (int i = 0; i < 256; ++i) {
    PALETTEENTRY e = SystemPaletteEntry(i);
    t.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
  }
  return t;
}

int Nearest(const std::vector<COLORREF>& t, COLORREF c) {
  int best = 0, bestD = 1 << 30;
  for (size_t i = 0; i < t.size(); ++i) {
    int dr = GetRValue(t[i]) - GetRValue(c), dg = GetGValue(t[i]) - GetGValue(c), db = GetBValue(t[i]) - GetBValue(c);
    int dd = dr * dr + dg * dg + db * db;
    // The strict comparison lets the first of several equally near entries win. The largest
    // possible distance, 3 * 255 * 255 = 195075, is far below the starting value, so a non-empty
    // table yields a real match.
    if (dd < bestD) bestD = dd, best = static_cast<int>(i);
    if (dd == 0) break;
  }
  return best;
}

// The end (left out) of the run of pixels like src[x] in a row of width
// pixels, comparing four at a time where the row allows.
int RunEnd(const uint32_t* src, int x, int width) {
  const uint32_t pixel = src[x];
  const uint64_t two = uint64_t(pixel) << 32 | pixel;
  int end = x + 1;
  for (; end + 4 <= width; end += 4) {
    uint64_t a, b;
    std::memcpy(&a, src + end, sizeof a);
    std::memcpy(&b, src + end + 2, sizeof b);
    // A differing block only ends the fast loop; the loop below finds the exact pixel and also
    // handles a tail shorter than four. With six equal pixels in a row of 10, end goes from 1 to
    // 5, block 5..8 differs, and the slow loop stops at 6.
    if ((a ^ two) | (b ^ two)) break;
  }
  while (end < width && src[end] == pixel) ++end;
  return end;
}

// A run of count pixels of one colour in a 24-bit DIB row (blue, green, red).
void WriteRgbRun(uint8_t* at, int count, COLORREF c) {
  const uint8_t b = GetBValue(c), g = GetGValue(c), r = GetRValue(c);
  for (int i = 0; i < count; ++i, at += 3) {
    at[0] = b;
    at[1] = g;
    at[2] = r;
  }
}

// Pixels x to end (left out) of a zeroed 1-, 4- or 8-bit DIB row set to
// table index v.
void WriteIndexRun(uint8_t* row, int x, int end, int bpp, int v) {
  if (bpp == 8) {
    std::memset(row + x, v, size_t(end - x));
    return;
  }
  // The row was zeroed beforehand, so index 0 is already in place.
  if (!v) return;
  for (; x < end; ++x) PutPackedPixel(row, x, bpp, uint32_t(v));
}

}  // namespace

}  // namespace gdi

using namespace gdi;

int StretchDIBits(HDC h, int x, int y, int w, int hgt, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (MetaStretchDIBits(h, x, y, w, hgt, xs, ys, ws, hs, bits, info, usage, rop)) return hs;
  Dc* dc = DrawDc(h);
  DibInfo d;
  if (!dc || !bits || !ParseDibAt(info, usage, d)) return 0;
  // Turns a negative source width into a positive one and mirrors the destination. With xs 20, ws
  // -10, x 5, w 30 the result is xs 10, ws 10, w -30, x 35. The order matters: w is already
  // negated when x -= w moves x to the other edge.
  if (ws < 0) xs += ws, ws = -ws, w = -w, x -= w;
  if (hs < 0) ys += hs, hs = -hs, hgt = -hgt, y -= hgt;
  if (ws == 0 || hs == 0) return 0;
  // Clamp the source rectangle (lower-left origin) to the image, and the
  // destination with it in proportion.
  int cx0 = std::max(xs, 0), cx1 = std::min(xs + ws, d.width);
  int cy0 = std::max(ys, 0), cy1 = std::min(ys + hs, d.height);
  if (cx0 >= cx1 || cy0 >= cy1 || !DibRowsAvailable(d, bits, d.height - cy1, cy1 - cy0)) return 0;
  // Keeps the scale when the source is clipped: xs -10, ws 100, w 200, x 0 on an image 50 wide
  // gives cx0 0 and cx1 50, hence dx0 20 and dx1 120. The 64-bit products avoid overflow, and ws
  // was checked to be non-zero.
  int dx0 = x + int(int64_t(cx0 - xs) * w / ws), dx1 = x + int(int64_t(cx1 - xs) * w / ws);
  // Source rows grow upwards; destination rows downwards from y.
  int dy0 = y + int(int64_t(ys + hs - cy1) * hgt / hs), dy1 = y + int(int64_t(ys + hs - cy0) * hgt / hs);
  Surface src;
  DibToSurface(d, static_cast<const uint8_t*>(bits), dc->surf->bpp, dc->st.pal, cx0, d.height - cy1, cx1 - cx0,
               cy1 - cy0, src);
  // Both corners are mapped, not a corner and a size, so the DC's mapping scales the picture. A
  // mirrored destination reaches BlitCore as a negative width or height.
  POINT a = ToDevice(*dc, dx0, dy0), b = ToDevice(*dc, dx1, dy1);
  SrcConv conv;
  conv.src = &src;
  BlitCore(*dc, a.x, a.y, b.x - a.x, b.y - a.y, &src, &conv, 0, 0, src.width, src.height, rop);
  return cy1 - cy0;
}

int SetDIBitsToDevice(HDC h, int x, int y, int w, int hgt, int xs, int ys, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  if (MetaSetDIBitsToDevice(h, x, y, w, hgt, xs, ys, start, lines, bits, info, usage)) return static_cast<int>(lines);
  Dc* dc = DrawDc(h);
  DibInfo d;
  if (!dc || !bits || !ParseDibAt(info, usage, d)) return 0;
  if (w <= 0 || hgt <= 0 || lines == 0) return 0;
  // The buffer holds rows start .. start + lines - 1, counted from the bottom.
  int64_t first = std::max<int64_t>({int64_t(start), ys, 0});
  // last is one past the highest row that is in the buffer, in the requested rectangle and in the
  // image. 64-bit sums keep a huge start + lines from wrapping.
  int64_t last = std::min<int64_t>({int64_t(start) + lines, int64_t(ys) + hgt, d.height});
  int cx0 = std::max(xs, 0), cx1 = std::min(xs + w, d.width);
  if (first >= last || cx0 >= cx1) return 0;
  // The buffer is handled as a small DIB of its own, lines rows high, so the row helpers can index
  // it from 0.
  DibInfo band = d;
  band.height = static_cast<int>(lines);
  band.topDown = false;
  Surface src;
  int rows = static_cast<int>(last - first);
  // Local row (from the top of the band) of global row r: lines - 1 - (r - start).
  int topLocal = static_cast<int>(lines - 1 - (last - 1 - start));
  if (!DibRowsAvailable(band, bits, topLocal, rows)) return 0;
  DibToSurface(band, static_cast<const uint8_t*>(bits), dc->surf->bpp, dc->st.pal, cx0, topLocal, cx1 - cx0, rows,
               src);
  POINT p = ToDevice(*dc, x, y);
  // The rectangle's top edge belongs to row ys + hgt - 1, so rows clipped off the top push the
  // picture down: ys 0, hgt 50 and last 30 start it 20 pixels lower. Only the origin passes
  // through ToDevice; the size stays in pixels, unscaled.
  int dy = p.y + static_cast<int>(int64_t(ys) + hgt - last);
  SrcConv conv;
  conv.src = &src;
  BlitCore(*dc, p.x + (cx0 - xs), dy, src.width, rows, &src, &conv, 0, 0, src.width, rows, SRCCOPY);
  return rows;
}

int GetDIBits(HDC h, HBITMAP bm, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  Dc* dc = GetDcPtr(h);
  GdiObject* o = Obj(bm.value, OBJ_BITMAP);
  if (!dc || !o || !info) return 0;
  const Surface& s = o->bitmap->surf;
  auto* p = reinterpret_cast<uint8_t*>(info);
  uint32_t size = Rd32(p);
  bool core = size == 12;
  if (!core && size < 40) return 0;
  int bpp = core ? Rd16(p + 10) : Rd16(p + 14);
  // A zero bit count with no buffer asks for the bitmap's own depth, which is written back to the
  // header. Otherwise the caller's depth selects the output format.
  if (bpp == 0 && !bits && !core) {
    bpp = s.bpp;
  } else if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
    return 0;
  }
  // Row size follows the bitmap's width, not the one in the caller's header, which is overwritten
  // below. The caller's buffer must be sized for the bitmap.
  size_t rowBytes = ((static_cast<size_t>(s.width) * bpp + 31) / 32) * 4;
  if (core) {
    Wr16(p + 4, s.width);
    Wr16(p + 6, s.height);
    Wr16(p + 8, 1);
    Wr16(p + 10, bpp);
  } else {
    Wr32(p + 4, s.width);
    Wr32(p + 8, s.height);
    Wr16(p + 12, 1);
    Wr16(p + 14, bpp);
    Wr32(p + 16, BI_RGB);
    Wr32(p + 20, static_cast<uint32_t>(rowBytes * s.height));
    Wr32(p + 32, 0);
    Wr32(p + 36, 0);
  }
  // The table is written even when bits is null, so info needs room for it in a header-only call
  // too: 40 + 4 * 256 bytes for 8-bit RGB output.
  std::vector<COLORREF> table = OutputTable(dc, s, bpp, usage);
  uint8_t* t = p + size;
  for (size_t i = 0; i < table.size(); ++i) {
    if (usage == DIB_PAL_COLORS) {
      Wr16(t + 2 * i, static_cast<uint32_t>(i));
    } else {
      uint8_t* e = t + (core ? 3 : 4) * i;
      e[0] = GetBValue(table[i]);
      e[1] = GetGValue(table[i]);
      e[2] = GetRValue(table[i]);
      if (!core) e[3] = 0;
    }
  }
  if (!bits) return s.height;
  auto* out = static_cast<uint8_t*>(bits);
  std::unordered_map<uint32_t, int> cache;
  int done = 0;
  for (int64_t r = start; r < int64_t(start) + lines && r < s.height; ++r, ++done) {
    uint8_t* row = out + rowBytes * static_cast<size_t>(r - start);
    // Clears the padding bytes and provides the zeroed row that WriteIndexRun depends on.
    std::memset(row, 0, rowBytes);
    const uint32_t* src = s.Row(static_cast<int>(s.height - 1 - r));
    // Pictures hold runs of one colour: each run's colour and table index
    // are looked up once and the run is written in one go.
    for (int x = 0; x < s.width;) {
      const uint32_t pixel = src[x];
      const int end = RunEnd(src, x, s.width);
      const COLORREF c = PixelToColor(s, pixel);
      if (bpp == 24) {
        WriteRgbRun(row + 3 * x, end - x, c);
      } else {
        auto it = cache.find(pixel);
        if (it == cache.end()) it = cache.emplace(pixel, Nearest(table, c)).first;
        WriteIndexRun(row, x, end, bpp, it->second);
      }
      x = end;
    }
  }
  return done;
}

int SetDIBits(HDC h, HBITMAP bm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  Dc* dc = GetDcPtr(h);
  GdiObject* o = Obj(bm.value, OBJ_BITMAP);
  DibInfo d;
  if (!o || !bits || !ParseDibAt(info, usage, d)) return 0;
  Surface& s = o->bitmap->surf;
  HPALETTE pal = dc ? dc->st.pal : HPALETTE();
  DibInfo band = d;
  band.height = static_cast<int>(lines);
  band.topDown = false;
  // Rows start .. start + lines - 1 that the DIB holds are read, all of
  // them from the buffer.
  int64_t held = std::min<int64_t>(lines, std::max<int64_t>(0, int64_t(d.height) - start));
  if (!DibRowsAvailable(band, bits, static_cast<int>(lines - held), static_cast<int>(held))) return 0;
  int w = std::min(d.width, s.width), done = 0;
  for (int64_t r = start; r < int64_t(start) + lines && r < d.height; ++r, ++done) {
    int by = s.height - 1 - static_cast<int>(r);  // DIB rows count up from the bottom
    // DIB rows that fall above the bitmap are skipped, yet the loop still counts them in the
    // returned total.
    if (by < 0 || by >= s.height) continue;
    int local = static_cast<int>(lines - 1 - (r - start));
    for (int x = 0; x < w; ++x) s.Row(by)[x] = DibPixel(s.bpp, pal, DibColorAt(band, static_cast<const uint8_t*>(bits), x, local));
  }
  return done;
}

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  const auto* p = reinterpret_cast<const uint8_t*>(header);
  if (!header || DibBytesAt(p) < 12) return HBITMAP();
  uint32_t size = Rd32(p);
  int w, hgt;
  if (size == 12) {
    w = Rd16(p + 4);
    hgt = Rd16(p + 6);
  } else if (size >= 40 && DibBytesAt(p) >= 40) {
    w = static_cast<int32_t>(Rd32(p + 4));
    hgt = static_cast<int32_t>(Rd32(p + 8));
    if (hgt < 0 && hgt != INT32_MIN) hgt = -hgt;
  } else {
    return HBITMAP();
  }
  Dc* dc = GetDcPtr(h);
  // The new bitmap takes the depth of the DC, or of the screen without one; the header supplies
  // just the size. SetDIBits converts the pixels to that depth, and the bitmap is returned
  // whatever SetDIBits answers.
  int bpp = dc ? dc->deviceBpp : Screen().bpp;
  HBITMAP bm = NewBitmap(w, hgt, bpp);
  if (bm && (init & CBM_INIT) && bits && info) SetDIBits(h, bm, 0, static_cast<UINT>(hgt), bits, info, usage);
  return bm;
}
