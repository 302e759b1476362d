// Metafile playback and enumeration: PlayMetaFile, EnumMetaFile,
// PlayMetaFileRecord, and the handle calls (GetMetaFile, CopyMetaFile,
// Get/SetMetaFileBits, DeleteMetaFile).
//
// Metafile bytes come from outside: every record's size is checked against
// the bytes that are there, every parameter read is bounded by its record,
// every object index by the handle table. A bad record is skipped (or, when
// its size cannot be trusted, ends the play) and the play reports failure;
// what came before it stays drawn.
#include "gdi/dib.h"
#include "gdi/gdi_internal.h"
#include "gdi/metafile.h"

#include <cstring>
#include <string>

namespace gdi {
namespace {

constexpr size_t kHeaderBytes = 18;

// A record's parameters, read as words within the record.
struct Params {
  const uint8_t* p;
  size_t bytes;  // parameter bytes (after size and function)
  size_t Words() const { return bytes / 2; }
  bool Has(size_t n) const { return n <= Words(); }
  int S(size_t i) const { return static_cast<int16_t>(Rd16(p + 2 * i)); }
  uint32_t U(size_t i) const { return Rd16(p + 2 * i); }
  DWORD D(size_t i) const { return Rd16(p + 2 * i) | (static_cast<DWORD>(Rd16(p + 2 * i + 2)) << 16); }
};

struct Table {
  HGDIOBJ* h;
  UINT n;
  // The lowest free slot, as GDI numbers the objects a metafile creates.
  int Free() const {
    for (UINT i = 0; i < n; ++i)
      if (!h[i]) return static_cast<int>(i);
    return -1;
  }
  HGDIOBJ At(int i) const { return i >= 0 && static_cast<UINT>(i) < n ? h[i] : HGDIOBJ(); }
};

bool Keep(Table& t, HGDIOBJ obj) {
  if (!obj) return false;
  int slot = t.Free();
  if (slot < 0) {
    DeleteObject(obj);
    return false;
  }
  t.h[slot] = obj;
  return true;
}

// Points of a polygon record: count words at index `at`, pairs after.
std::vector<POINT> ReadPoints(const Params& q, size_t at, size_t count) {
  std::vector<POINT> pts(count);
  for (size_t i = 0; i < count; ++i) pts[i] = POINT{q.S(at + 2 * i), q.S(at + 2 * i + 1)};
  return pts;
}

// A packed DIB inside a record, checked to hold its header, colour table
// and `rows` rows of bits (all rows when rows < 0).
bool RecordDib(const Params& q, size_t at, UINT usage, int rows, DibInfo& di, const uint8_t*& bits) {
  if (at * 2 > q.bytes) return false;
  const uint8_t* p = q.p + at * 2;
  size_t avail = q.bytes - at * 2;
  if (!ParseDib(p, avail, usage, di)) return false;
  size_t need = rows < 0 ? di.imageBytes : di.rowBytes * static_cast<size_t>(rows);
  if (di.bitsOffset > avail || need > avail - di.bitsOffset) return false;
  bits = p + di.bitsOffset;
  return true;
}

HRGN ReadRegion(const Params& q) {
  if (q.bytes < 22) return HRGN();
  const uint8_t* p = q.p;
  int scans = static_cast<int16_t>(Rd16(p + 10));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  if (!rgn) return rgn;
  size_t at = 22;
  for (int s = 0; s < scans; ++s) {
    if (at + 6 > q.bytes) break;
    int count = Rd16(p + at);
    int top = static_cast<int16_t>(Rd16(p + at + 2)), bottom = static_cast<int16_t>(Rd16(p + at + 4));
    at += 6;
    if (count & 1 || at + static_cast<size_t>(count) * 2 + 2 > q.bytes) {
      DeleteObject(rgn);
      return HRGN();
    }
    for (int i = 0; i + 1 < count; i += 2) {
      int l = static_cast<int16_t>(Rd16(p + at + 2 * i)), r = static_cast<int16_t>(Rd16(p + at + 2 * i + 2));
      HRGN band = CreateRectRgn(l, top, r, bottom);
      CombineRgn(rgn, rgn, band, RGN_OR);
      DeleteObject(band);
    }
    at += static_cast<size_t>(count) * 2 + 2;
  }
  return rgn;
}

bool PlayText(HDC dc, const Params& q) {
  if (!q.Has(1)) return false;
  int count = q.S(0);
  size_t strWords = (static_cast<size_t>(count < 0 ? 0 : count) + 1) / 2;
  if (count < 0 || !q.Has(1 + strWords + 2)) return false;
  const char* s = reinterpret_cast<const char*>(q.p + 2);
  return TextOut(dc, q.S(1 + strWords + 1), q.S(1 + strWords), s, count);
}

bool PlayExtText(HDC dc, const Params& q) {
  if (!q.Has(4)) return false;
  int y = q.S(0), x = q.S(1), count = q.S(2);
  UINT options = static_cast<UINT>(q.U(3));
  size_t at = 4;
  RECT rc{};
  bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
  if (hasRect) {
    if (!q.Has(8)) return false;
    rc = RECT{q.S(4), q.S(5), q.S(6), q.S(7)};
    at = 8;
  }
  if (count < 0) return false;
  size_t strWords = (static_cast<size_t>(count) + 1) / 2;
  if (!q.Has(at + strWords)) return false;
  const char* s = reinterpret_cast<const char*>(q.p + at * 2);
  std::vector<int> dx;
  if (count > 0 && q.Has(at + strWords + static_cast<size_t>(count))) {
    for (int i = 0; i < count; ++i) dx.push_back(q.S(at + strWords + static_cast<size_t>(i)));
  }
  return ExtTextOut(dc, x, y, options, hasRect ? &rc : nullptr, s, static_cast<UINT>(count),
                    dx.empty() ? nullptr : dx.data());
}

bool PlayPolyPolygon(HDC dc, const Params& q) {
  if (!q.Has(1)) return false;
  int polys = q.S(0);
  if (polys < 0 || !q.Has(1 + static_cast<size_t>(polys))) return false;
  std::vector<int> counts;
  size_t total = 0;
  for (int i = 0; i < polys; ++i) {
    int c = q.S(1 + static_cast<size_t>(i));
    if (c < 0) return false;
    counts.push_back(c);
    total += static_cast<size_t>(c);
  }
  if (!q.Has(1 + static_cast<size_t>(polys) + 2 * total)) return false;
  std::vector<POINT> pts = ReadPoints(q, 1 + static_cast<size_t>(polys), total);
  // A well-formed record plays even where the call draws nothing and fails:
  // exported text carries polygons of no points among a glyph's outlines.
  PolyPolygon(dc, pts.data(), counts.data(), polys);
  return true;
}

bool PlayDibBlt(HDC dc, const Params& q, bool stretch) {
  // DIBBITBLT: rop, ySrc, xSrc, height, width, yDest, xDest, DIB.
  // DIBSTRETCHBLT: rop, srcHeight, srcWidth, ySrc, xSrc, height, width, yDest, xDest, DIB.
  size_t fixed = stretch ? 10 : 8;
  if (!q.Has(fixed)) return false;
  DWORD rop = q.D(0);
  int xs, ys, ws, hs, w, h, x, y;
  if (stretch) {
    hs = q.S(2), ws = q.S(3), ys = q.S(4), xs = q.S(5), h = q.S(6), w = q.S(7), y = q.S(8), x = q.S(9);
  } else {
    ys = q.S(2), xs = q.S(3), h = q.S(4), w = q.S(5), y = q.S(6), x = q.S(7);
    ws = w, hs = h;
  }
  // Without bits (no source in the raster operation) it is a pattern blit;
  // the bitless form carries one more reserved word.
  if (q.bytes - fixed * 2 < 40) return PatBlt(dc, x, y, w, h, rop);
  DibInfo di;
  const uint8_t* bits;
  if (!RecordDib(q, fixed, DIB_RGB_COLORS, -1, di, bits)) return false;
  // The source y counts from the top of the picture here; StretchDIBits
  // counts from its lower left.
  int ysDib = di.topDown ? ys : di.height - ys - hs;
  return StretchDIBits(dc, x, y, w, h, xs, ysDib, ws, hs, bits, reinterpret_cast<const BITMAPINFO*>(q.p + fixed * 2),
                       DIB_RGB_COLORS, rop) != 0 || w == 0 || h == 0;
}

bool PlayStretchDib(HDC dc, const Params& q) {
  if (!q.Has(11)) return false;
  DWORD rop = q.D(0);
  UINT usage = static_cast<UINT>(q.U(2));
  int hs = q.S(3), ws = q.S(4), ys = q.S(5), xs = q.S(6), h = q.S(7), w = q.S(8), y = q.S(9), x = q.S(10);
  DibInfo di;
  const uint8_t* bits;
  if (!RecordDib(q, 11, usage, -1, di, bits)) return false;
  StretchDIBits(dc, x, y, w, h, xs, ys, ws, hs, bits, reinterpret_cast<const BITMAPINFO*>(q.p + 22), usage, rop);
  return true;
}

bool PlaySetDib(HDC dc, const Params& q) {
  if (!q.Has(9)) return false;
  UINT usage = static_cast<UINT>(q.U(0)), lines = static_cast<UINT>(q.U(1)), start = static_cast<UINT>(q.U(2));
  int ys = q.S(3), xs = q.S(4), h = q.S(5), w = q.S(6), y = q.S(7), x = q.S(8);
  DibInfo di;
  const uint8_t* bits;
  if (!RecordDib(q, 9, usage, static_cast<int>(lines), di, bits)) return false;
  if (lines > static_cast<UINT>(di.height < 0 ? -di.height : di.height)) return false;
  SetDIBitsToDevice(dc, x, y, w, h, xs, ys, start, lines, bits, reinterpret_cast<const BITMAPINFO*>(q.p + 18), usage);
  return true;
}

bool CreateFontRecord(Table& t, const Params& q) {
  if (q.bytes < 18) return false;
  LOGFONT lf{};
  const uint8_t* p = q.p;
  lf.lfHeight = static_cast<int16_t>(Rd16(p));
  lf.lfWidth = static_cast<int16_t>(Rd16(p + 2));
  lf.lfEscapement = static_cast<int16_t>(Rd16(p + 4));
  lf.lfOrientation = static_cast<int16_t>(Rd16(p + 6));
  lf.lfWeight = static_cast<int16_t>(Rd16(p + 8));
  lf.lfItalic = p[10];
  lf.lfUnderline = p[11];
  lf.lfStrikeOut = p[12];
  lf.lfCharSet = p[13];
  lf.lfOutPrecision = p[14];
  lf.lfClipPrecision = p[15];
  lf.lfQuality = p[16];
  lf.lfPitchAndFamily = p[17];
  size_t name = std::min<size_t>(q.bytes - 18, LF_FACESIZE - 1);
  std::memcpy(lf.lfFaceName, p + 18, name);
  return Keep(t, CreateFontIndirect(&lf));
}

bool CreatePatternRecord(Table& t, const Params& q) {
  if (!q.Has(2)) return false;
  UINT style = static_cast<UINT>(q.U(0)), usage = static_cast<UINT>(q.U(1));
  DibInfo di;
  const uint8_t* bits;
  if (!RecordDib(q, 2, usage, -1, di, bits)) return false;
  size_t n = di.bitsOffset + di.imageBytes;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(n));
  void* p = g ? GlobalLock(g) : nullptr;
  if (!p) {
    if (g) GlobalFree(g);
    return false;
  }
  std::memcpy(p, q.p + 4, n);
  GlobalUnlock(g);
  HBRUSH b = CreateDIBPatternBrush(g, style == BS_PATTERN ? DIB_RGB_COLORS : usage);
  GlobalFree(g);
  return Keep(t, b);
}

bool CreatePaletteRecord(Table& t, const Params& q) {
  if (!q.Has(2)) return false;
  UINT count = static_cast<UINT>(q.U(1));
  if (count == 0 || !q.Has(2 + 2 * static_cast<size_t>(count))) return false;
  std::vector<uint8_t> buf(4 + 4 * static_cast<size_t>(count));
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x0300;
  lp->palNumEntries = static_cast<WORD>(count);
  for (UINT i = 0; i < count; ++i) {
    const uint8_t* e = q.p + 4 + 4 * i;
    std::memcpy(buf.data() + 4 + 4 * i, e, 4);  // red, green, blue, flags
  }
  return Keep(t, CreatePalette(lp));
}

// Plays one record; false when it is malformed or refers to a missing object.
bool PlayRecord(HDC dc, Table& t, const uint8_t* rec, size_t bytes) {
  if (bytes < 6) return false;
  uint16_t fn = Rd16(rec + 4);
  Params q{rec + 6, bytes - 6};
  auto need = [&](size_t n) { return q.Has(n); };
  switch (fn) {
    case META_SETBKCOLOR: return need(2) && SetBkColor(dc, q.D(0)) != CLR_INVALID;
    case META_SETTEXTCOLOR: return need(2) && SetTextColor(dc, q.D(0)) != CLR_INVALID;
    case META_SETBKMODE: return need(1) && SetBkMode(dc, q.S(0));
    case META_SETMAPMODE: return need(1) && SetMapMode(dc, q.S(0));
    case META_SETROP2: return need(1) && SetROP2(dc, q.S(0));
    case META_SETRELABS: return need(1) && SetRelAbs(dc, q.S(0));
    case META_SETPOLYFILLMODE: return need(1) && SetPolyFillMode(dc, q.S(0));
    case META_SETSTRETCHBLTMODE: return need(1) && SetStretchBltMode(dc, q.S(0));
    case META_SETTEXTCHAREXTRA: return need(1) && (SetTextCharacterExtra(dc, q.S(0)), true);
    case META_SETTEXTALIGN: return need(1) && (SetTextAlign(dc, static_cast<UINT>(q.U(0))), true);
    case META_SETMAPPERFLAGS: return need(2) && (SetMapperFlags(dc, q.D(0)), true);
    case META_SETTEXTJUSTIFICATION: return need(2);
    case META_SETWINDOWORG: return need(2) && (SetWindowOrg(dc, q.S(1), q.S(0)), true);
    case META_SETWINDOWEXT: return need(2) && (SetWindowExt(dc, q.S(1), q.S(0)), true);
    case META_SETVIEWPORTORG: return need(2) && (SetViewportOrg(dc, q.S(1), q.S(0)), true);
    case META_SETVIEWPORTEXT: return need(2) && (SetViewportExt(dc, q.S(1), q.S(0)), true);
    case META_OFFSETWINDOWORG: return need(2) && (OffsetWindowOrg(dc, q.S(1), q.S(0)), true);
    case META_OFFSETVIEWPORTORG: return need(2) && (OffsetViewportOrg(dc, q.S(1), q.S(0)), true);
    case META_SCALEWINDOWEXT:
      return need(4) && q.S(0) != 0 && q.S(2) != 0 && (ScaleWindowExt(dc, q.S(3), q.S(2), q.S(1), q.S(0)), true);
    case META_SCALEVIEWPORTEXT:
      return need(4) && q.S(0) != 0 && q.S(2) != 0 && (ScaleViewportExt(dc, q.S(3), q.S(2), q.S(1), q.S(0)), true);
    case META_MOVETO: return need(2) && (MoveTo(dc, q.S(1), q.S(0)), true);
    case META_LINETO: return need(2) && LineTo(dc, q.S(1), q.S(0));
    case META_EXCLUDECLIPRECT: return need(4) && (ExcludeClipRect(dc, q.S(3), q.S(2), q.S(1), q.S(0)), true);
    case META_INTERSECTCLIPRECT: return need(4) && (IntersectClipRect(dc, q.S(3), q.S(2), q.S(1), q.S(0)), true);
    case META_OFFSETCLIPRGN: return need(2) && (OffsetClipRgn(dc, q.S(1), q.S(0)), true);
    case META_RECTANGLE: return need(4) && Rectangle(dc, q.S(3), q.S(2), q.S(1), q.S(0));
    case META_ELLIPSE: return need(4) && Ellipse(dc, q.S(3), q.S(2), q.S(1), q.S(0));
    case META_ROUNDRECT: return need(6) && RoundRect(dc, q.S(5), q.S(4), q.S(3), q.S(2), q.S(1), q.S(0));
    case META_ARC:
      return need(8) && Arc(dc, q.S(7), q.S(6), q.S(5), q.S(4), q.S(3), q.S(2), q.S(1), q.S(0));
    case META_PIE:
      return need(8) && Pie(dc, q.S(7), q.S(6), q.S(5), q.S(4), q.S(3), q.S(2), q.S(1), q.S(0));
    case META_CHORD:
      return need(8) && Chord(dc, q.S(7), q.S(6), q.S(5), q.S(4), q.S(3), q.S(2), q.S(1), q.S(0));
    case META_PATBLT: return need(6) && PatBlt(dc, q.S(5), q.S(4), q.S(3), q.S(2), q.D(0));
    case META_SETPIXEL: return need(4) && (SetPixel(dc, q.S(3), q.S(2), q.D(0)), true);
    case META_FLOODFILL: return need(4) && (FloodFill(dc, q.S(3), q.S(2), q.D(0)), true);
    case META_EXTFLOODFILL:
      return need(5) && (ExtFloodFill(dc, q.S(4), q.S(3), q.D(1), static_cast<UINT>(q.U(0))), true);
    case META_SAVEDC: return SaveDC(dc) != 0;
    case META_RESTOREDC: return need(1) && RestoreDC(dc, q.S(0));
    case META_TEXTOUT: return PlayText(dc, q);
    case META_EXTTEXTOUT: return PlayExtText(dc, q);
    case META_POLYGON:
    case META_POLYLINE: {
      if (!need(1) || q.S(0) < 0 || !need(1 + 2 * static_cast<size_t>(q.S(0)))) return false;
      std::vector<POINT> pts = ReadPoints(q, 1, static_cast<size_t>(q.S(0)));
      // Fewer than two points draw nothing; the record still plays.
      if (fn == META_POLYGON)
        Polygon(dc, pts.data(), q.S(0));
      else
        Polyline(dc, pts.data(), q.S(0));
      return true;
    }
    case META_POLYPOLYGON: return PlayPolyPolygon(dc, q);
    case META_ESCAPE: {
      if (!need(2) || q.S(1) < 0 || q.bytes - 4 < static_cast<size_t>(q.S(1))) return false;
      Escape(dc, q.S(0), q.S(1), q.p + 4, nullptr);
      return true;
    }
    case META_DIBBITBLT: return PlayDibBlt(dc, q, false);
    case META_DIBSTRETCHBLT: return PlayDibBlt(dc, q, true);
    case META_STRETCHDIB: return PlayStretchDib(dc, q);
    case META_SETDIBTODEV: return PlaySetDib(dc, q);
    case META_SELECTOBJECT: {
      if (!need(1)) return false;
      HGDIOBJ o = t.At(q.S(0));
      if (!o) return false;
      if (GetObjectType(o) == OBJ_PAL) return SelectPalette(dc, HPALETTE(o), FALSE) != 0;
      return SelectObject(dc, o) != 0 || GetObjectType(o) == OBJ_REGION;
    }
    case META_SELECTPALETTE: {
      if (!need(1)) return false;
      HGDIOBJ o = t.At(q.S(0));
      return GetObjectType(o) == OBJ_PAL && SelectPalette(dc, HPALETTE(o), FALSE) != 0;
    }
    case META_REALIZEPALETTE: RealizePalette(dc); return true;
    case META_SELECTCLIPREGION: {
      if (!need(1)) return false;
      HGDIOBJ o = t.At(q.S(0));
      SelectClipRgn(dc, GetObjectType(o) == OBJ_REGION ? HRGN(o) : HRGN());
      return true;
    }
    case META_FILLREGION:
    case META_FRAMEREGION: {
      size_t n = fn == META_FILLREGION ? 2 : 4;
      if (!need(n)) return false;
      HGDIOBJ r = t.At(q.S(0)), b = t.At(q.S(1));
      if (GetObjectType(r) != OBJ_REGION || GetObjectType(b) != OBJ_BRUSH) return false;
      return fn == META_FILLREGION ? FillRgn(dc, HRGN(r), HBRUSH(b))
                                   : FrameRgn(dc, HRGN(r), HBRUSH(b), q.S(3), q.S(2));
    }
    case META_INVERTREGION:
    case META_PAINTREGION: {
      if (!need(1)) return false;
      HGDIOBJ r = t.At(q.S(0));
      if (GetObjectType(r) != OBJ_REGION) return false;
      return fn == META_INVERTREGION ? InvertRgn(dc, HRGN(r)) : PaintRgn(dc, HRGN(r));
    }
    case META_DELETEOBJECT: {
      if (!need(1)) return false;
      int i = q.S(0);
      HGDIOBJ o = t.At(i);
      if (!o) return false;
      DeleteObject(o);
      t.h[i] = HGDIOBJ();
      return true;
    }
    case META_CREATEPENINDIRECT: {
      if (!need(5)) return false;
      LOGPEN lp{static_cast<UINT>(q.U(0)), POINT{q.S(1), q.S(2)}, q.D(3)};
      return Keep(t, CreatePenIndirect(&lp));
    }
    case META_CREATEBRUSHINDIRECT: {
      if (!need(4)) return false;
      LOGBRUSH lb{static_cast<UINT>(q.U(0)), q.D(1), q.S(3)};
      if (lb.lbStyle == BS_PATTERN || lb.lbStyle == BS_DIBPATTERN) lb.lbStyle = BS_SOLID;
      return Keep(t, CreateBrushIndirect(&lb));
    }
    case META_CREATEFONTINDIRECT: return CreateFontRecord(t, q);
    case META_DIBCREATEPATTERNBRUSH: return CreatePatternRecord(t, q);
    case META_CREATEPALETTE: return CreatePaletteRecord(t, q);
    case META_CREATEREGION: return Keep(t, ReadRegion(q));
    case META_ANIMATEPALETTE:
    case META_SETPALENTRIES:
    case META_RESIZEPALETTE:
      return true;  // palette changes apply to the selected palette object, which playback leaves alone
    case META_CREATEBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEBITMAPINDIRECT:
    case META_CREATEBITMAP:
      // Old device-dependent objects: a placeholder keeps the slots of the
      // later objects in step.
    {
      LOGBRUSH none{BS_NULL, 0, 0};
      Keep(t, CreateBrushIndirect(&none));
      return false;
    }
  }
  return false;  // BITBLT and STRETCHBLT of device bitmaps, and unknown records
}

// A metafile's bytes as a view, from its handle's global block.
struct Bytes {
  HGLOBAL g;
  const uint8_t* p = nullptr;
  size_t n = 0;     // bytes in the block
  bool ok = false;  // a valid header
  UINT objects = 0;
};

Bytes Open(HMETAFILE mf) {
  Bytes b{HGLOBAL(mf.value)};
  DWORD size = GlobalSize(b.g);
  if (size < kHeaderBytes) return b;
  b.p = static_cast<const uint8_t*>(GlobalLock(b.g));
  if (!b.p) return b;
  uint16_t type = Rd16(b.p), hdr = Rd16(b.p + 2), ver = Rd16(b.p + 4);
  if ((type != 1 && type != 2) || hdr != 9 || (ver != 0x0100 && ver != 0x0300)) return b;
  // The records are walked within the block up to the end record; the
  // header's size is not trusted: other programs write it counting bytes
  // before the header, and such files play.
  b.n = size;
  b.objects = Rd16(b.p + 10);
  b.ok = true;
  return b;
}

void Close(Bytes& b) {
  if (b.p) GlobalUnlock(b.g);
}

// Walks the records; visit(record, bytes) returns false to stop. The
// result is true when the walk reached the end record and every record
// was sound.
template <class Visit>
bool Walk(const Bytes& b, Visit visit) {
  bool sound = true;
  size_t at = kHeaderBytes;
  while (true) {
    if (at + 6 > b.n) return false;  // no end record
    uint32_t words = Rd32(b.p + at);
    uint16_t fn = Rd16(b.p + at + 4);
    if (words < 3 || words > (b.n - at) / 2) return false;  // a size that runs past the end
    size_t bytes = static_cast<size_t>(words) * 2;
    if (fn == 0) return sound;
    int r = visit(b.p + at, bytes);
    if (r < 0) return false;  // stopped by the caller
    if (r == 0) sound = false;
    at += bytes;
  }
}

}  // namespace
}  // namespace gdi

using namespace gdi;

BOOL PlayMetaFile(HDC dc, HMETAFILE mf) {
  if (!GetDcPtr(dc)) return FALSE;
  Bytes b = Open(mf);
  if (!b.ok) {
    Close(b);
    return FALSE;
  }
  std::vector<HGDIOBJ> handles(b.objects ? b.objects : 1);
  Table t{handles.data(), b.objects};
  int saved = SaveDC(dc);
  bool ok = Walk(b, [&](const uint8_t* rec, size_t bytes) { return PlayRecord(dc, t, rec, bytes) ? 1 : 0; });
  Close(b);
  // Back to the DC's own objects before the metafile's are deleted.
  RestoreDC(dc, saved);
  for (HGDIOBJ h : handles)
    if (h) DeleteObject(h);
  return ok;
}

BOOL EnumMetaFile(HDC dc, HMETAFILE mf, MFENUMPROC proc, void* data) {
  if (!proc) return FALSE;
  Bytes b = Open(mf);
  if (!b.ok) {
    Close(b);
    return FALSE;
  }
  std::vector<HGDIOBJ> handles(b.objects ? b.objects : 1);
  // Records are only 2-byte aligned in the metafile; each is handed to the
  // callback in an aligned copy.
  std::vector<uint32_t> copy;
  bool stopped = false;
  bool ok = Walk(b, [&](const uint8_t* rec, size_t bytes) {
    copy.assign((bytes + 3) / 4 + 1, 0);
    std::memcpy(copy.data(), rec, bytes);
    int r = proc(dc, reinterpret_cast<HANDLETABLE*>(handles.data()), reinterpret_cast<METARECORD*>(copy.data()),
                 static_cast<int>(b.objects), data);
    if (r == 0) {
      stopped = true;
      return -1;
    }
    return 1;
  });
  Close(b);
  for (HGDIOBJ h : handles)
    if (h) DeleteObject(h);
  return ok && !stopped;
}

void PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT objects) {
  if (!record || !GetDcPtr(dc)) return;
  const uint8_t* rec = reinterpret_cast<const uint8_t*>(record);
  uint32_t words = Rd32(rec);
  // The caller's record: its own size is all we can go by, so it must at
  // least cover the size and function fields.
  if (words < 3 || words > 0x00FFFFFF) return;
  std::vector<HGDIOBJ> none(1);
  Table t{table ? table->objectHandle : none.data(), static_cast<UINT>(table ? objects : 0)};
  PlayRecord(dc, t, rec, static_cast<size_t>(words) * 2);
}

HGLOBAL GetMetaFileBits(HMETAFILE mf) {
  if (!GlobalSize(HGLOBAL(mf.value))) return HGLOBAL();
  return HGLOBAL(mf.value);
}

HMETAFILE SetMetaFileBits(HGLOBAL bits) {
  if (!GlobalSize(bits)) return HMETAFILE();
  return HMETAFILE(bits.value);
}

BOOL DeleteMetaFile(HMETAFILE mf) {
  HGLOBAL g(mf.value);
  if (!GlobalSize(g)) return FALSE;
  return !GlobalFree(g);
}

HMETAFILE GetMetaFile(LPCSTR fileName) {
  std::vector<uint8_t> bytes;
  if (!fileName || !ReadFileBytes(fileName, bytes) || bytes.size() < kHeaderBytes) return HMETAFILE();
  uint16_t type = Rd16(bytes.data()), hdr = Rd16(bytes.data() + 2);
  if ((type != 1 && type != 2) || hdr != 9) return HMETAFILE();  // a placeable file's key is no header
  return HMETAFILE(MetaBlockFromBytes(bytes).value);
}

HMETAFILE CopyMetaFile(HMETAFILE mf, LPCSTR fileName) {
  HGLOBAL g(mf.value);
  DWORD size = GlobalSize(g);
  const uint8_t* p = size ? static_cast<const uint8_t*>(GlobalLock(g)) : nullptr;
  if (!p) return HMETAFILE();
  std::vector<uint8_t> bytes(p, p + size);
  GlobalUnlock(g);
  if (size >= kHeaderBytes) {
    // The copy holds exactly the metafile, and its type says where it lives.
    uint64_t claimed = uint64_t(Rd32(bytes.data() + 6)) * 2;
    if (claimed >= kHeaderBytes && claimed < bytes.size()) bytes.resize(static_cast<size_t>(claimed));
    Wr16(bytes.data(), fileName ? 2 : 1);
  }
  if (fileName && !WriteFileBytes(fileName, bytes.data(), bytes.size())) return HMETAFILE();
  return HMETAFILE(MetaBlockFromBytes(bytes).value);
}
