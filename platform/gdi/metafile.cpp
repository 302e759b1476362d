// Metafile recording: CreateMetaFile gives a DC whose calls become the
// standard metafile records (the public format's record numbers and
// parameter layouts, 16-bit words, little-endian, written byte by byte),
// with the object table Windows keeps: an object gets a creation record
// and a slot the first time it is selected, the lowest free slot; its
// DeleteObject writes a DELETEOBJECT record and frees the slot.
// CloseMetaFile writes the header and the end record and gives the bytes
// as a global memory block (a memory metafile) or writes the file.
#include "gdi/dib.h"
#include "gdi/gdi_internal.h"
#include "gdi/metafile.h"

#include <cstring>
#include <map>
#include <string>

namespace gdi {
namespace {

// State of one open metafile. bytes starts with 18 zero bytes that WriteHeader fills at the end. A
// slot's index is the number that select and delete records carry, so slots are zeroed when freed
// and never removed.
struct Recorder {
  std::vector<uint8_t> bytes;     // header, then the records
  std::vector<uint16_t> objects;  // slot -> GDI handle (0 = free)
  uint32_t maxRecord = 0;         // words
  std::string path;               // empty for a memory metafile
};

std::map<uint16_t, Recorder> g_recorders;  // by DC handle

// Null for a DC that does not record, which tells the Meta* entry points to return false. The
// pointer leads into the map and ends with the entry that CloseMetaFile erases.
Recorder* Rec(HDC h) {
  Dc* dc = GetDcPtr(h);
  if (!dc || dc->kind != DC_METAFILE) return nullptr;
  auto it = g_recorders.find(h.value);
  return it == g_recorders.end() ? nullptr : &it->second;
}

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// One record: size in words (32 bits), function, parameter words, then
// extra bytes padded to an even count.
void Emit(Recorder& r, uint16_t function, const std::vector<uint16_t>& words, const uint8_t* extra = nullptr,
          size_t extraBytes = 0) {
  // Three words hold the size and the function number; an odd extra byte rounds up to a whole
  // word, matching the zero pushed below. Two parameter words and 5 extra bytes give 3 + 2 + 3 =
  // 8.
  uint32_t size = 3 + static_cast<uint32_t>(words.size()) + static_cast<uint32_t>((extraBytes + 1) / 2);
  Put16(r.bytes, size & 0xFFFF);
  Put16(r.bytes, size >> 16);
  Put16(r.bytes, function);
  for (uint16_t w : words) Put16(r.bytes, w);
  if (extraBytes) {
    r.bytes.insert(r.bytes.end(), extra, extra + extraBytes);
    if (extraBytes & 1) r.bytes.push_back(0);
  }
  if (size > r.maxRecord) r.maxRecord = size;
}

std::vector<uint16_t> Words(std::initializer_list<int> ws) {
  std::vector<uint16_t> out;
  // Keeps the low 16 bits, so negative coordinates survive as two's complement: -1 becomes 0xFFFF.
  for (int w : ws) out.push_back(static_cast<uint16_t>(w));
  return out;
}
void PushColor(std::vector<uint16_t>& w, DWORD c) {
  w.push_back(static_cast<uint16_t>(c));
  w.push_back(static_cast<uint16_t>(c >> 16));
}

// A packed DIB of a block of a surface: 1 bit per pixel (black and white)
// for monochrome surfaces, else 24 bits. Rows bottom first.
std::vector<uint8_t> SurfaceDib(const Surface& s, int x0, int y0, int w, int h) {
  std::vector<uint8_t> d;
  if (w <= 0 || h <= 0) return d;
  int bpp = s.bpp == 1 ? 1 : 24;
  // Rows are padded to 4 bytes: 8 pixels take 4 bytes at 1 bit and 24 bytes at 24 bits.
  size_t row = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  size_t colors = bpp == 1 ? 2 : 0;
  // Filling with zeros covers the header fields not set below, the row padding and black pixels;
  // the monochrome branch only sets bits.
  d.assign(40 + colors * 4 + row * h, 0);
  Wr32(&d[0], 40);
  Wr32(&d[4], static_cast<uint32_t>(w));
  Wr32(&d[8], static_cast<uint32_t>(h));
  Wr16(&d[12], 1);
  Wr16(&d[14], static_cast<uint32_t>(bpp));
  Wr32(&d[20], static_cast<uint32_t>(row * h));
  if (colors) {
    Wr32(&d[40], 0x000000);
    Wr32(&d[44], 0xFFFFFF);
  }
  uint8_t* bits = &d[40 + colors * 4];
  for (int y = 0; y < h; ++y) {
    // DIB rows run bottom up, so surface row y0 lands in the last row of the buffer.
    uint8_t* out = bits + row * static_cast<size_t>(h - 1 - y);
    int sy = y0 + y;
    for (int x = 0; x < w; ++x) {
      int sx = x0 + x;
      // A block may reach outside the surface; those pixels are recorded as black instead of being
      // read.
      COLORREF c = (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height) ? PixelToColor(s, s.Row(sy)[sx]) : 0;
      if (bpp == 1) {
        if (c == RGB(255, 255, 255)) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      } else {
        out[x * 3] = GetBValue(c);
        out[x * 3 + 1] = GetGValue(c);
        out[x * 3 + 2] = GetRValue(c);
      }
    }
  }
  return d;
}

// The bytes of a caller's DIB that a record carries: header, colour table
// and the given number of rows (all of them when rows < 0).
std::vector<uint8_t> CallerDib(const void* bits, const BITMAPINFO* info, UINT usage, int rows) {
  std::vector<uint8_t> d;
  DibInfo di;
  if (!bits || !info || !ParseDibAt(info, usage, di)) return d;
  size_t n = rows < 0 ? di.imageBytes : di.rowBytes * static_cast<size_t>(rows);
  // Checked before copying, so a row count that asks for more than DibBytesAt reports gives an
  // empty result, and the callers then write no record.
  if (n > DibBytesAt(bits)) return d;
  const uint8_t* hdr = reinterpret_cast<const uint8_t*>(info);
  // Header and colour table come from info and the rows from bits, which may lie apart; the record
  // needs them joined into one packed DIB.
  d.assign(hdr, hdr + di.bitsOffset);
  const uint8_t* b = static_cast<const uint8_t*>(bits);
  d.insert(d.end(), b, b + n);
  return d;
}

// Written field by field, numbers as 16 bits, so the record does not depend on how LOGFONT lies in
// memory. The face name keeps its full LF_FACESIZE bytes.
void LogFontWords(const LOGFONT& lf, std::vector<uint8_t>& out) {
  for (int16_t v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight})
    Put16(out, static_cast<uint16_t>(v));
  for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
                 lf.lfQuality, lf.lfPitchAndFamily})
    out.push_back(b);
  out.insert(out.end(), lf.lfFaceName, lf.lfFaceName + LF_FACESIZE);
}

// Region record: the region's bands as the format keeps them (each scan:
// count of x values, top, bottom, the left/right pairs, the count again).
std::vector<uint8_t> RegionBytes(const Region& rg) {
  std::vector<uint8_t> scans;
  int scanCount = 0, maxScan = 0;
  size_t i = 0;
  while (i < rg.rects.size()) {
    // Relies on rects being sorted by band: neighbours with the same top make one scan.
    size_t j = i;
    while (j < rg.rects.size() && rg.rects[j].top == rg.rects[i].top) ++j;
    // Counts x values, two per rectangle; maxScan below holds rectangles, hence n / 2.
    int n = static_cast<int>(j - i) * 2;
    Put16(scans, static_cast<uint16_t>(n));
    Put16(scans, static_cast<uint16_t>(rg.rects[i].top));
    Put16(scans, static_cast<uint16_t>(rg.rects[i].bottom));
    for (size_t k = i; k < j; ++k) {
      Put16(scans, static_cast<uint16_t>(rg.rects[k].left));
      Put16(scans, static_cast<uint16_t>(rg.rects[k].right));
    }
    Put16(scans, static_cast<uint16_t>(n));
    ++scanCount;
    maxScan = std::max(maxScan, n / 2);
    i = j;
  }
  std::vector<uint8_t> out;
  Put16(out, 0);  // next in chain
  Put16(out, 6);  // object type
  Put16(out, 0);  // object count, 32 bits (readers ignore it)
  Put16(out, 0);
  // The fixed part is 22 bytes: seven words and the four of the box. A one-rectangle region has a
  // 12-byte scan, so this is 34.
  Put16(out, static_cast<uint16_t>(22 + scans.size()));
  Put16(out, static_cast<uint16_t>(scanCount));
  Put16(out, static_cast<uint16_t>(maxScan));
  for (int v : {rg.box.left, rg.box.top, rg.box.right, rg.box.bottom}) Put16(out, static_cast<uint16_t>(v));
  out.insert(out.end(), scans.begin(), scans.end());
  return out;
}

// The creation record of an object, into slot `slot`.
bool EmitCreate(Recorder& r, HGDIOBJ obj) {
  // The record carries no slot number: whoever plays it gives the object the lowest free slot.
  // SlotOf must therefore choose slots by the same rule. Types without a case below, such as
  // bitmaps, give false and no record.
  GdiObject* o = AnyObj(obj.value);
  if (!o) return false;
  switch (o->type) {
    case OBJ_PEN: {
      std::vector<uint16_t> w = Words({static_cast<int>(o->pen.lp.lopnStyle), o->pen.lp.lopnWidth.x, 0});
      PushColor(w, o->pen.lp.lopnColor);
      Emit(r, META_CREATEPENINDIRECT, w);
      return true;
    }
    case OBJ_BRUSH: {
      const BrushObj& b = o->brush;
      if (b.style == BS_PATTERN || b.style == BS_DIBPATTERN) {
        // The 8x8 pattern as a packed DIB: monochrome patterns keep one
        // bit per pixel (drawn in the DC's colours), others 24 bits.
        Surface s;
        s.Resize(8, 8, b.monoPattern ? 1 : 24, 0);
        // Builds device values as a Surface holds them: 0 or 1 for monochrome, 0x00RRGGBB
        // otherwise, whereas a COLORREF has red in the low byte.
        for (int i = 0; i < 64; ++i)
          s.px[i] = b.monoPattern ? (b.pattern[i] ? 1u : 0u)
                                  : (GetRValue(b.pattern[i]) << 16) | (GetGValue(b.pattern[i]) << 8) | GetBValue(b.pattern[i]);
        std::vector<uint8_t> dib = SurfaceDib(s, 0, 0, 8, 8);
        Emit(r, META_DIBCREATEPATTERNBRUSH, Words({b.monoPattern ? BS_PATTERN : BS_DIBPATTERN, DIB_RGB_COLORS}),
             dib.data(), dib.size());
        return true;
      }
      std::vector<uint16_t> w = Words({static_cast<int>(b.style)});
      PushColor(w, b.color);
      w.push_back(static_cast<uint16_t>(b.hatch));
      Emit(r, META_CREATEBRUSHINDIRECT, w);
      return true;
    }
    case OBJ_FONT: {
      std::vector<uint8_t> lf;
      // FontLogFont also covers stock fonts, whose description is not in lf.
      LogFontWords(FontLogFont(*o), lf);
      Emit(r, META_CREATEFONTINDIRECT, {}, lf.data(), lf.size());
      return true;
    }
    case OBJ_PAL: {
      std::vector<uint8_t> p;
      Put16(p, 0x0300);
      Put16(p, static_cast<uint32_t>(o->pal->entries.size()));
      for (const PALETTEENTRY& e : o->pal->entries) {
        p.push_back(e.peRed);
        p.push_back(e.peGreen);
        p.push_back(e.peBlue);
        p.push_back(e.peFlags);
      }
      Emit(r, META_CREATEPALETTE, {}, p.data(), p.size());
      return true;
    }
    case OBJ_REGION: {
      std::vector<uint8_t> rg = RegionBytes(o->rgn);
      Emit(r, META_CREATEREGION, {}, rg.data(), rg.size());
      return true;
    }
  }
  return false;
}

// The object's slot, creating it (lowest free slot) on first use; -1 when
// the object cannot be recorded.
int SlotOf(Recorder& r, HGDIOBJ obj) {
  // Finding by handle value works because MetaObjectDeleted clears the slot of a deleted object;
  // otherwise a new object given the same handle would be taken for the old one.
  for (size_t i = 0; i < r.objects.size(); ++i)
    if (r.objects[i] == obj.value) return static_cast<int>(i);
  size_t slot = 0;
  while (slot < r.objects.size() && r.objects[slot] != 0) ++slot;
  // The creation record is written before the table changes, so an object that cannot be recorded
  // leaves no slot behind. With slots A, free, C the new object goes into slot 1.
  if (slot >= 0xFFFF || !EmitCreate(r, obj)) return -1;
  if (slot == r.objects.size()) r.objects.push_back(0);
  r.objects[slot] = obj.value;
  return static_cast<int>(slot);
}

void WriteHeader(Recorder& r, uint16_t type) {
  std::vector<uint8_t>& b = r.bytes;
  uint32_t words = static_cast<uint32_t>(b.size() / 2);
  Wr16(&b[0], type);
  Wr16(&b[2], 9);
  Wr16(&b[4], 0x0300);
  Wr32(&b[6], words);
  // Freed slots stay in the table, so its size is the highest number of slots in use at once.
  Wr16(&b[10], static_cast<uint32_t>(r.objects.size()));
  Wr32(&b[12], r.maxRecord);
  Wr16(&b[16], 0);
}

}  // namespace

bool IsMetaDc(HDC h) { return Rec(h) != nullptr; }

bool MetaRecord(HDC h, uint16_t function, std::initializer_list<int> words) {
  Recorder* r = Rec(h);
  if (!r) return false;
  Emit(*r, function, Words(words));
  return true;
}

bool MetaRecordColor(HDC h, uint16_t function, COLORREF color, std::initializer_list<int> words) {
  Recorder* r = Rec(h);
  if (!r) return false;
  std::vector<uint16_t> w;
  PushColor(w, color);
  for (int v : words) w.push_back(static_cast<uint16_t>(v));
  Emit(*r, function, w);
  return true;
}

bool MetaRecordRop(HDC h, uint16_t function, DWORD rop, std::initializer_list<int> words) {
  return MetaRecordColor(h, function, rop, words);
}

bool MetaPoly(HDC h, uint16_t function, const POINT* pts, int n) {
  Recorder* r = Rec(h);
  if (!r) return false;
  std::vector<uint16_t> w{static_cast<uint16_t>(n)};
  for (int i = 0; pts && i < n; ++i) {
    w.push_back(static_cast<uint16_t>(pts[i].x));
    w.push_back(static_cast<uint16_t>(pts[i].y));
  }
  Emit(*r, function, w);
  return true;
}

bool MetaPolyPolygon(HDC h, const POINT* pts, const int* counts, int polys) {
  Recorder* r = Rec(h);
  if (!r) return false;
  std::vector<uint16_t> w{static_cast<uint16_t>(polys)};
  int total = 0;
  for (int i = 0; counts && i < polys; ++i) {
    w.push_back(static_cast<uint16_t>(counts[i]));
    total += counts[i];
  }
  // The points of all polygons follow the counts as one list, so total is their sum: counts 3 and
  // 4 give 7 points.
  for (int i = 0; pts && i < total; ++i) {
    w.push_back(static_cast<uint16_t>(pts[i].x));
    w.push_back(static_cast<uint16_t>(pts[i].y));
  }
  Emit(*r, META_POLYPOLYGON, w);
  return true;
}

bool MetaTextOut(HDC h, int x, int y, LPCSTR text, int count) {
  Recorder* r = Rec(h);
  if (!r) return false;
  if (count < 0 || (count > 0 && !text)) count = 0;
  // count, the string padded to even, then y and x.
  std::vector<uint8_t> b;
  // The string sits between the count and the position, so the parameters go as bytes; padding it
  // keeps y and x on word boundaries. A 3-character text takes 2 + 4 + 4 = 10 bytes.
  Put16(b, static_cast<uint16_t>(count));
  b.insert(b.end(), text, text + count);
  if (count & 1) b.push_back(0);
  Put16(b, static_cast<uint16_t>(y));
  Put16(b, static_cast<uint16_t>(x));
  Emit(*r, META_TEXTOUT, {}, b.data(), b.size());
  return true;
}

bool MetaExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
  Recorder* r = Rec(h);
  if (!r) return false;
  if (count > 0 && !text) count = 0;
  // y, x, count, options, the rectangle when the options ask for one, the
  // string padded to even, the widths.
  std::vector<uint16_t> w = Words({y, x, static_cast<int>(count), static_cast<int>(options)});
  // These four words are written only under these options, so the string's position in the record
  // depends on them.
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
    for (int v : {rect->left, rect->top, rect->right, rect->bottom}) w.push_back(static_cast<uint16_t>(v));
  std::vector<uint8_t> b;
  for (uint16_t v : w) Put16(b, v);
  b.insert(b.end(), text, text + count);
  if (count & 1) b.push_back(0);
  for (UINT i = 0; dx && i < count; ++i) Put16(b, static_cast<uint16_t>(dx[i]));
  Emit(*r, META_EXTTEXTOUT, {}, b.data(), b.size());
  return true;
}

bool MetaEscape(HDC h, int escape, const uint8_t* data, int count) {
  Recorder* r = Rec(h);
  if (!r) return false;
  Emit(*r, META_ESCAPE, Words({escape, count}), data, static_cast<size_t>(count));
  return true;
}

bool MetaSelectObject(HDC h, HGDIOBJ obj) {
  Recorder* r = Rec(h);
  if (!r) return false;
  GdiObject* o = AnyObj(obj.value);
  // Returning true without a record still claims the call for the metafile DC, so the entry point
  // does not go on to paint.
  if (!o || (o->type != OBJ_PEN && o->type != OBJ_BRUSH && o->type != OBJ_FONT)) return true;
  int slot = SlotOf(*r, obj);
  if (slot >= 0) Emit(*r, META_SELECTOBJECT, Words({slot}));
  return true;
}

bool MetaSelectPalette(HDC h, HPALETTE pal) {
  Recorder* r = Rec(h);
  if (!r) return false;
  int slot = SlotOf(*r, pal);
  if (slot >= 0) Emit(*r, META_SELECTPALETTE, Words({slot}));
  return true;
}

bool MetaRegionCall(HDC h, uint16_t function, HRGN rgn, HBRUSH brush, int w, int hgt) {
  Recorder* r = Rec(h);
  if (!r) return false;
  // A null region has no object to create, so the word 0 is recorded in place of a slot.
  if (function == META_SELECTCLIPREGION && !rgn) {
    Emit(*r, function, Words({0}));
    return true;
  }
  int rs = SlotOf(*r, rgn);
  if (rs < 0) return true;
  if (function == META_FILLREGION || function == META_FRAMEREGION) {
    // Both slots are settled before the call's own record is emitted, since SlotOf may write
    // creation records that must come first.
    int bs = SlotOf(*r, brush);
    if (bs < 0) return true;
    if (function == META_FILLREGION) Emit(*r, function, Words({rs, bs}));
    else Emit(*r, function, Words({rs, bs, hgt, w}));
    return true;
  }
  Emit(*r, function, Words({rs}));
  return true;
}

bool MetaBlt(HDC h, int x, int y, int w, int hgt, HDC src, int xs, int ys, int ws, int hs, DWORD rop, bool stretch) {
  Recorder* r = Rec(h);
  if (!r) return false;
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  // The code byte is a truth table indexed by pattern (4), source (2) and destination (1). The
  // source matters when the entries with its bit set differ from those without: SRCCOPY, 0xCC,
  // gives 0x33 against 0; PATCOPY, 0xF0, gives 0x30 on both sides.
  bool usesSource = ((code >> 2) & 0x33) != (code & 0x33);
  Dc* s = usesSource ? DrawDc(src) : nullptr;
  if (!s) {
    std::vector<uint16_t> wd;
    PushColor(wd, rop);
    for (int v : {hgt, w, y, x}) wd.push_back(static_cast<uint16_t>(v));
    Emit(*r, META_PATBLT, wd);
    return true;
  }
  // The source rectangle is mapped with the source DC's own modes, and min and abs put the corners
  // in order when an axis runs backwards.
  POINT a = ToDevice(*s, xs, ys), b = ToDevice(*s, xs + ws, ys + hs);
  int sx = std::min(a.x, b.x), sy = std::min(a.y, b.y), sw = std::abs(b.x - a.x), sh = std::abs(b.y - a.y);
  std::vector<uint8_t> dib = SurfaceDib(*s->surf, sx + s->origin.x, sy + s->origin.y, sw, sh);
  std::vector<uint16_t> wd;
  PushColor(wd, rop);
  if (stretch) {
    // Source x and y are 0 because the DIB holds just the block copied; its extent is sw by sh
    // pixels, not the logical ws by hs.
    for (int v : {sh, sw, 0, 0, hgt, w, y, x}) wd.push_back(static_cast<uint16_t>(v));
    Emit(*r, META_DIBSTRETCHBLT, wd, dib.data(), dib.size());
  } else {
    for (int v : {0, 0, hgt, w, y, x}) wd.push_back(static_cast<uint16_t>(v));
    Emit(*r, META_DIBBITBLT, wd, dib.data(), dib.size());
  }
  return true;
}

bool MetaStretchDIBits(HDC h, int x, int y, int w, int hgt, int xs, int ys, int ws, int hs, const void* bits,
                       const BITMAPINFO* info, UINT usage, DWORD rop) {
  Recorder* r = Rec(h);
  if (!r) return false;
  std::vector<uint8_t> dib = CallerDib(bits, info, usage, -1);
  // A DIB that cannot be read leaves no record, yet the call still counts as handled.
  if (dib.empty()) return true;
  std::vector<uint16_t> wd;
  PushColor(wd, rop);
  for (int v : {static_cast<int>(usage), hs, ws, ys, xs, hgt, w, y, x}) wd.push_back(static_cast<uint16_t>(v));
  Emit(*r, META_STRETCHDIB, wd, dib.data(), dib.size());
  return true;
}

bool MetaSetDIBitsToDevice(HDC h, int x, int y, int w, int hgt, int xs, int ys, UINT start, UINT lines,
                           const void* bits, const BITMAPINFO* info, UINT usage) {
  Recorder* r = Rec(h);
  if (!r) return false;
  std::vector<uint8_t> dib = CallerDib(bits, info, usage, static_cast<int>(lines));
  if (dib.empty()) return true;
  Emit(*r, META_SETDIBTODEV,
       Words({static_cast<int>(usage), static_cast<int>(lines), static_cast<int>(start), ys, xs, hgt, w, y, x}),
       dib.data(), dib.size());
  return true;
}

void MetaObjectDeleted(HGDIOBJ obj) {
  for (auto& [dc, r] : g_recorders)
    for (size_t i = 0; i < r.objects.size(); ++i)
      if (r.objects[i] == obj.value) {
        // Each open metafile that holds the object gets its own record. The slot is zeroed, not
        // erased, because later slots must keep their numbers.
        Emit(r, META_DELETEOBJECT, Words({static_cast<int>(i)}));
        r.objects[i] = 0;
      }
}

// ---- Metafile bytes ---------------------------------------------------------------------

HGLOBAL MetaBlockFromBytes(const std::vector<uint8_t>& bytes) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
  if (!g) return g;
  void* p = GlobalLock(g);
  if (!p) {
    // The block is freed when it cannot be locked, so the caller gets either a filled block or a
    // null handle.
    GlobalFree(g);
    return HGLOBAL();
  }
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(g);
  return g;
}

bool WriteFileBytes(LPCSTR path, const uint8_t* data, size_t n) {
  HFILE f = _lcreat(path, 0);
  if (f == HFILE_ERROR) return false;
  // A short write counts as failure; the file is closed either way.
  bool ok = _hwrite(f, data, static_cast<LONG>(n)) == static_cast<LONG>(n);
  _lclose(f);
  return ok;
}

bool ReadFileBytes(LPCSTR path, std::vector<uint8_t>& out) {
  HFILE f = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) return false;
  // Seeking to the end gives the size; the second seek goes back so that the read starts at the
  // first byte.
  LONG size = _llseek(f, 0, 2);
  bool ok = size >= 0 && _llseek(f, 0, 0) == 0;
  if (ok) {
    out.assign(static_cast<size_t>(size), 0);
    ok = _hread(f, out.data(), size) == size;
  }
  _lclose(f);
  return ok;
}

}  // namespace gdi

using namespace gdi;

HDC CreateMetaFile(LPCSTR fileName) {
  HDC h = NewDcOfKind(DC_METAFILE);
  if (!h) return h;
  Recorder& r = g_recorders[h.value];
  // Clears whatever an earlier DC with the same handle value may have left in the map.
  r = Recorder{};
  r.bytes.assign(18, 0);
  if (fileName) {
    r.path = fileName;
    // The file is created at once, as Windows does, so a bad name fails here.
    HFILE f = _lcreat(fileName, 0);
    if (f == HFILE_ERROR) {
      g_recorders.erase(h.value);
      DeleteDC(h);
      return HDC();
    }
    _lclose(f);
  }
  return h;
}

HMETAFILE CloseMetaFile(HDC h) {
  Recorder* r = Rec(h);
  if (!r) return HMETAFILE();
  Emit(*r, 0, {});  // the end record
  // Moved out first because r points into the map entry that the next line destroys.
  Recorder done = std::move(*r);
  g_recorders.erase(h.value);
  DeleteDC(h);
  bool disk = !done.path.empty();
  // Comes after the end record so that the sizes include it. Type 2 marks a disk metafile, 1 one
  // in memory.
  WriteHeader(done, disk ? 2 : 1);
  if (disk && !WriteFileBytes(done.path.c_str(), done.bytes.data(), done.bytes.size())) return HMETAFILE();
  // A disk metafile also comes back as a memory block with the same bytes.
  return HMETAFILE(MetaBlockFromBytes(done.bytes).value);
}

namespace gdi {

int MetaRectCall(HDC h, int kind, const RECT* rc, HBRUSH brush) {
  Dc* dc = GetDcPtr(h);
  if (!dc || !rc) return 0;
  int w = rc->right - rc->left, hg = rc->bottom - rc->top;
  // DSTINVERT uses no brush, so this kind works without a valid one.
  if (kind == 2) return PatBlt(h, rc->left, rc->top, w, hg, DSTINVERT);
  if (!Obj(brush.value, OBJ_BRUSH)) return 0;
  // The brush is selected around the blits, as USER does on any DC.
  HGDIOBJ old = SelectObject(h, brush);
  if (kind == 0) {
    PatBlt(h, rc->left, rc->top, w, hg, PATCOPY);
  } else if (w > 0 && hg > 0) {
    // Four strips one logical unit thick; they overlap at the corners, which PATCOPY paints the
    // same twice.
    PatBlt(h, rc->left, rc->top, w, 1, PATCOPY);
    PatBlt(h, rc->left, rc->bottom - 1, w, 1, PATCOPY);
    PatBlt(h, rc->left, rc->top, 1, hg, PATCOPY);
    PatBlt(h, rc->right - 1, rc->top, 1, hg, PATCOPY);
  }
  if (old) SelectObject(h, old);
  return 1;
}

}  // namespace gdi
