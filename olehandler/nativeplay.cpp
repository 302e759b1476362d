// Drawing a drawing from its Native data: the metafile of chunk "OWMF"
// played record by record through the handler's own enumerator, with the
// program's comment brackets drawn for the actual device.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "model/drawfileparts.h"
#include "model/riff.h"
#include "olehandler/handlerrender.h"
#include "render/dither.h"
#include "render/noisetable.h"
#include "render/outputpalette.h"

namespace {

using drawfile::kMetafile;

constexpr WORD kStatusMemory = 4;
// The fixed part of a metafile header: nine words. A chunk or block shorter than this is not
// played.
constexpr int kMetaHeaderBytes = 18;
// A record size with this bit set ends the enumeration in EnumNativeMetafile.
constexpr uint32_t kRecordSizeStop = 0x40000000;
// The size as a 32-bit count of words, then the function word: 4 + 2 bytes.
constexpr int kRecordHeaderBytes = 6;
// Marks a handle slot as taken when no GDI object stands behind it, so that later objects still
// get the index the metafile's records use for them. It must not reach SelectObject or
// DeleteObject, so each use of a slot tests for it.
constexpr HGDIOBJ kPlaceholder = HGDIOBJ(0xFFFF);
// The band area reaches this far outside the clip polygon's box.
constexpr int32_t kBandMargin = 10;
constexpr int32_t kDefaultBandHeight = 150;
constexpr int32_t kMaxBandHeight = 1152;
constexpr int32_t kDisplayBandMax = 32767;
// The work block of clipped polygons: 32 KB of points.
constexpr size_t kWorkPoints = 32768 / sizeof(POINT);
constexpr char kBandSettingsFile[] = "KWZ100.INI";
// Four bytes of "ZMC " and four of the tag; the comment's own data starts after them.
constexpr size_t kCommentPrefixBytes = 8;  // "ZMC " and the tag
// Five words and eight single bytes make the 18, and the face name follows.
constexpr int kLogFontBytes = 18 + LF_FACESIZE;

// A record's parameter words, read within the record.
struct Params {
  const uint8_t* p;
  size_t bytes;
  size_t Words() const { return bytes / 2; }
  // A word that does not lie wholly within the record reads as 0, so a short record gives zeros
  // instead of reading past its end. With bytes = 5, U(1) is read from bytes 2 and 3, while U(2)
  // would need 6 bytes and gives 0.
  uint16_t U(size_t i) const { return 2 * i + 2 <= bytes ? Le16(p + 2 * i) : 0; }
  int16_t S(size_t i) const { return int16_t(U(i)); }
  // The low word comes first: D(1) joins word 1 with word 2 as the high half.
  uint32_t D(size_t i) const { return uint32_t(U(i)) | uint32_t(U(i + 1)) << 16; }
};

// The size counts words and includes the three of the record's header: a size of 7 gives 14 - 6 =
// 8 parameter bytes. A size below 3 would wrap around in the subtraction, so it gives no
// parameters.
Params ParamsOf(const METARECORD* record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  const uint32_t words = Le32(bytes);
  return Params{bytes + kRecordHeaderBytes, words >= 3 ? size_t(words) * 2 - kRecordHeaderBytes : 0};
}

uint16_t FunctionOf(const METARECORD* record) { return Le16(reinterpret_cast<const uint8_t*>(record) + 4); }

// Decides what goes through PlayBanded while a clip polygon is in force. Records not listed, such
// as those that set colours or modes, are played once and not repeated for each band.
bool IsDrawingRecord(uint16_t f) {
  switch (f) {
    case META_INVERTREGION: case META_PAINTREGION: case META_LINETO: case META_MOVETO: case META_FILLREGION:
    case META_POLYGON: case META_POLYLINE: case META_ELLIPSE: case META_FLOODFILL: case META_RECTANGLE:
    case META_SETPIXEL: case META_FRAMEREGION: case META_TEXTOUT: case META_POLYPOLYGON: case META_ROUNDRECT:
    case META_PATBLT: case META_DRAWTEXT: case META_ARC: case META_PIE: case META_CHORD: case META_BITBLT:
    case META_DIBBITBLT: case META_EXTTEXTOUT: case META_STRETCHBLT: case META_DIBSTRETCHBLT:
    case META_SETDIBTODEV: case META_STRETCHDIB:
      return true;
  }
  return false;
}

// ---- points of POLYGON and POLYPOLYGON records

// The polygons of a record: their point counts and all their points, within
// what the record holds.
struct RecordPolygons {
  // Kept as read, so a negative count stays in the list although it adds no points.
  std::vector<int16_t> counts;
  std::vector<POINT> points;
};

// Reads both layouts into one form. POLYGON has one count and then its points; POLYPOLYGON has the
// number of polygons, all the counts, then all the points. With the words 2, 3, 4 the points start
// at word 3 and take 6 and then 8 words.
RecordPolygons PolygonsOf(const METARECORD* record) {
  RecordPolygons out;
  const Params p = ParamsOf(record);
  size_t at = 0;
  std::vector<int16_t> counts;
  if (FunctionOf(record) == META_POLYGON) {
    counts.push_back(p.S(0));
    at = 1;
  } else {
    const size_t polygons = p.U(0);
    // The table of counts itself must fit in the record, or nothing is returned.
    if (polygons + 1 > p.Words()) return out;
    for (size_t i = 0; i < polygons; ++i) counts.push_back(p.S(1 + i));
    at = 1 + polygons;
  }
  for (int16_t c : counts) {
    const size_t n = c < 0 ? 0 : size_t(c);
    // A polygon that runs past the record is dropped together with those after it; the whole ones
    // before it are kept.
    if (at + 2 * n > p.Words()) break;
    out.counts.push_back(c);
    for (size_t i = 0; i < n; ++i) out.points.push_back(POINT{p.S(at + 2 * i), p.S(at + 2 * i + 1)});
    at += 2 * n;
  }
  return out;
}

// The list must not be empty, since the box starts from its first point; the callers test for
// that.
HandlerBox BoxOf(const std::vector<POINT>& points) {
  HandlerBox b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINT& q : points) {
    b.x1 = std::min<int32_t>(b.x1, q.x);
    b.x2 = std::max<int32_t>(b.x2, q.x);
    b.y1 = std::min<int32_t>(b.y1, q.y);
    b.y2 = std::max<int32_t>(b.y2, q.y);
  }
  return b;
}

// The rectangle may have its sides in either order, as logical rectangles here have top above
// bottom with y up. Edges that just touch count as meeting.
bool Meets(const HandlerBox& b, const RECT& r) {
  const int32_t left = std::min(r.left, r.right), right = std::max(r.left, r.right);
  const int32_t low = std::min(r.top, r.bottom), high = std::max(r.top, r.bottom);
  return b.x1 <= right && b.x2 >= left && b.y1 <= high && b.y2 >= low;
}

// ---- the handle table

int FreeSlot(HANDLETABLE* table, int objects) {
  // Metafile records name objects by slot, and a new object takes the lowest free one. With slots
  // 0 to 2 filled and 1 deleted, the next object goes into 1; any other choice would make later
  // SELECTOBJECT records pick the wrong object.
  for (int i = 0; i < objects; ++i)
    if (!table->objectHandle[i]) return i;
  return -1;
}

// Takes over the object: it ends up in the table, which EnumNativeMetafile empties at the end, or
// is deleted here when no slot is free.
void StoreObject(HANDLETABLE* table, int objects, HGDIOBJ object) {
  const int slot = FreeSlot(table, objects);
  if (slot < 0) {
    if (object && object != kPlaceholder) DeleteObject(object);
    return;
  }
  // An object that could not be created still takes its slot, or every later index would be off by
  // one.
  table->objectHandle[slot] = object ? object : kPlaceholder;
}

// An index beyond the table gives a null handle, which the callers pass over.
HGDIOBJ SlotObject(HANDLETABLE* table, int objects, uint16_t index) {
  if (int(index) >= objects) return HGDIOBJ();
  return table->objectHandle[index];
}

// Makes the object for a record's parameters, brushes and pens through the colour mode's own
// creators. The result may be null when creation fails, or the placeholder for what is not made
// here; StoreObject accepts both.
HGDIOBJ CreateRecordObject(const METARECORD* record) {
  const Params p = ParamsOf(record);
  switch (FunctionOf(record)) {
    case META_CREATEBRUSH: {
      LOGBRUSH b{BS_SOLID, p.D(0), 0};
      return CreateModeBrush(b);
    }
    case META_CREATEBRUSHINDIRECT: {
      LOGBRUSH b{p.U(0), p.D(1), p.S(3)};
      // A pattern brush's record names a handle of the program that made
      // it; nothing in this process is meant by it.
      if (b.lbStyle == BS_PATTERN || b.lbStyle == BS_DIBPATTERN) return kPlaceholder;
      return CreateModeBrush(b);
    }
    case META_CREATEPENINDIRECT: {
      // Word 0 is the style, words 1 and 2 the width as a point, words 3 and 4 the colour.
      LOGPEN pen{p.U(0), POINT{p.S(1), p.S(2)}, p.D(3)};
      return CreateModePen(pen);
    }
    case META_CREATEFONTINDIRECT: {
      // The 18 bytes before the face name must be there; the name itself may be cut short.
      if (p.bytes < size_t(kLogFontBytes) - LF_FACESIZE) return kPlaceholder;
      LOGFONT f{};
      f.lfHeight = p.S(0);
      f.lfWidth = p.S(1);
      f.lfEscapement = p.S(2);
      f.lfOrientation = p.S(3);
      f.lfWeight = p.S(4);
      const uint8_t* b = p.p + 10;
      f.lfItalic = b[0];
      f.lfUnderline = b[1];
      f.lfStrikeOut = b[2];
      f.lfCharSet = b[3];
      f.lfOutPrecision = b[4];
      f.lfClipPrecision = b[5];
      f.lfQuality = b[6];
      f.lfPitchAndFamily = b[7];
      // At most LF_FACESIZE - 1 bytes are copied into the zeroed structure, so the name keeps its
      // closing zero even when the record fills the whole field.
      const size_t faceBytes = std::min<size_t>(p.bytes - 18, LF_FACESIZE - 1);
      std::memcpy(f.lfFaceName, p.p + 18, faceBytes);
      // Set by the "ftt " comment. An escapement of 900, in tenths of a degree, becomes 2700, and
      // 0 stays 0.
      if (Handler.trueTypeEscapement) {
        // The program wrote the escapement for the other turning sense.
        f.lfEscapement = int16_t((3600 - f.lfEscapement) % 3600);
        // The comment holds for one font; the next font is taken as written unless another "ftt "
        // comes before it.
        Handler.trueTypeEscapement = false;
      }
      return CreateFontIndirect(&f);
    }
  }
  return kPlaceholder;
}

// ---- clips

void ResetClip(HDC dc) {
  HandlerRenderState& s = Handler;
  if (s.deviceKind == kDeviceMetafile) return;
  // The old region has to go first, because IntersectClipRect can only narrow the clip that is
  // selected.
  SelectClipRgn(dc, HRGN());
  const RECT& v = s.visibleLogical;
  IntersectClipRect(dc, v.left, v.top, v.right, v.bottom);
}

// Forgets the clip polygon and frees the band's region. The DC works with its own copy of a
// selected region, so deleting the handle leaves the DC's clip as it is; ResetClip is what changes
// that.
void ReleaseClip() {
  HandlerRenderState& s = Handler;
  s.clipPolygon.clear();
  s.haveClip = false;
  s.directPlay = false;
  if (s.bandRegion) DeleteObject(s.bandRegion);
  s.bandRegion = HRGN();
}

void EndClip(HDC dc) {
  // The flag is tested before it is cleared below, as it tells whether TakeClipPath emitted a
  // PostScript clip that has to be undone.
  if (IsPostScriptDevice(dc) && Handler.clipToPostScript) EmitGrestore(dc);
  ResetClip(dc);
  ReleaseClip();
  Handler.clipToPostScript = false;
}

// Turns the polygon that follows an "sclp" comment into the clip instead of drawing it. A clip
// still in force is replaced, and the comment state returns to none so that the next polygon is
// drawn.
void TakeClipPath(HDC dc, HDC referenceDc, const METARECORD* record) {
  HandlerRenderState& s = Handler;
  const RecordPolygons polygons = PolygonsOf(record);
  if (IsPostScriptDevice(dc)) {
    EmitPostScriptClip(dc, referenceDc, int(polygons.counts.size()), polygons.counts.data(),
                       polygons.points.data(), int(polygons.points.size()));
    s.clipToPostScript = true;
  } else {
    s.clipToPostScript = false;
  }
  ResetClip(dc);
  ReleaseClip();
  // The points of all the record's polygons form one list, closed by repeating the first: 4 points
  // are stored as 5. With no points haveClip stays false, and the records that follow are drawn
  // without banding.
  if (!polygons.points.empty()) {
    s.clipPolygon = polygons.points;
    s.clipPolygon.push_back(polygons.points.front());
    s.clipBox = BoxOf(s.clipPolygon);
    s.haveClip = true;
  }
  s.comment = kCommentNone;
}

// Selects the polygon clipped to the band as the clip region, limited to
// the box's sides, the band's edges and the visible area. false when the
// region cannot be made or selected; true with nothing selected when no
// polygon remains in the band (then *empty is set).
bool SelectBand(HDC dc, HDC referenceDc, const HandlerBox& band, bool* empty) {
  HandlerRenderState& s = Handler;
  *empty = false;
  // PlayNativeMetafile allots the work block before the enumeration; without it no band can be
  // clipped.
  if (s.work.size() < kWorkPoints) return false;
  const int n = ClipPolygonToBand(s.clipPolygon.data(), int(s.clipPolygon.size()), band, s.work.data(),
                                  int(s.work.size()));
  if (n < 2) {
    *empty = true;
    return true;
  }
  std::vector<POINT> device(s.work.begin(), s.work.begin() + n);
  // Regions are made in device units, so the clipped points are converted through the reference DC
  // and then divided by the printer's scaling. With a divisor of 2, a device x of 600 becomes 300.
  LPtoDP(referenceDc, device.data(), n);
  for (POINT& q : device) {
    q.x /= s.divisorX;
    q.y /= s.divisorY;
  }
  HRGN region = CreatePolygonRgn(device.data(), n, ALTERNATE);
  if (!region) return false;
  if (SelectClipRgn(dc, region) == ERROR) {
    DeleteObject(region);
    return false;
  }
  // The earlier region is deleted after the new one is selected, so a failure above leaves
  // bandRegion as it was.
  if (s.bandRegion) DeleteObject(s.bandRegion);
  s.bandRegion = region;
  const HandlerBox& box = s.clipBox;
  // With y up, the lower of the two upper edges is the top and the higher of the two lower edges
  // is the bottom. A box from 0 to 500 and a band from -10 to 140 give a top of 140 and a bottom
  // of 0.
  IntersectClipRect(dc, box.x1, std::min(band.y2, box.y2), box.x2, std::max(band.y1, box.y1));
  const RECT& v = s.visibleLogical;
  IntersectClipRect(dc, v.left, v.top, v.right, v.bottom);
  return true;
}

void PlayHandlerRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, int objects);

// A drawing record under the clip polygon, band by band.
void PlayBanded(HDC dc, HDC referenceDc, HANDLETABLE* table, const METARECORD* record, int objects) {
  HandlerRenderState& s = Handler;
  // An earlier record under this clip needed a single band, whose region is still selected, or the
  // PostScript clip does the work; the record is played straight through.
  if (s.directPlay) return PlayHandlerRecord(dc, table, record, objects);
  const HandlerBox& box = s.clipBox;
  const bool display = s.deviceKind == kDeviceDisplay;
  if (display && !Meets(box, s.visibleLogical)) return;
  // On a metafile DC (clipped to the polygon's box) and under a PostScript
  // clip (not clipped at all) every band would play the same record again
  // over itself, which an exclusive-or pen would undo: it is played once.
  if (s.deviceKind == kDeviceMetafile) {
    // This state is restored a few lines below and so is not counted in saveLevels, which belongs
    // to the metafile's own SAVEDC records.
    SaveDC(dc);
    IntersectClipRect(dc, box.x1, box.y2, box.x2, box.y1);
    PlayHandlerRecord(dc, table, record, objects);
    RestoreDC(dc, -1);
    return;
  }
  if (s.clipToPostScript) {
    PlayHandlerRecord(dc, table, record, objects);
    s.directPlay = true;
    return;
  }
  const int32_t bottom = box.y1 - kBandMargin, top = box.y2 + kBandMargin;
  // A display tries the whole height at once: a box from 0 to 100 gives -10 to 110 and a height of
  // 121, thus one band. Other devices step by bandHeight: at 150, a box from 0 to 300 is played in
  // bands starting at -10, 140 and 290.
  int32_t height = display ? std::min<int32_t>(top - bottom + 1, kDisplayBandMax) : s.bandHeight;
  int bands = 0;
  bool failed = false;
  for (int32_t y = bottom; y <= top;) {
    if (HandlerAbortPressed()) return;
    const HandlerBox band{box.x1 - kBandMargin, y, box.x2 + kBandMargin, y + height};
    bool empty = false;
    if (!SelectBand(dc, referenceDc, band, &empty)) {
      failed = true;
      // A display tries thirds of the band down to single rows; a band that
      // fails even so is passed over, so that a GDI that makes no regions
      // at all cannot hold the draw.
      if (display && height > 1) {
        // The same y is tried again with the smaller height: 121, 40, 13, 4, 1. The reduced height
        // then stays for the bands above.
        height = std::max<int32_t>(height / 3, 1);
        continue;
      }
      // Other devices reduce once, from 150 to 50 for example. After that the height differs from
      // bandHeight, so a band that fails again is passed over.
      if (height == s.bandHeight && height / 3 > 0) {
        height /= 3;
        continue;
      }
      y += height;
      continue;
    }
    // A band the polygon does not reach plays nothing, but it still counts as a band below.
    if (!empty) PlayHandlerRecord(dc, table, record, objects);
    ++bands;
    y += height;
  }
  // Played in one band, the band's clip stays for the rest of the clip.
  if (bands == 1 && !(failed && !IsPostScriptDevice(dc))) s.directPlay = true;
}

// ---- the comment state machine

void CommentRecord(HDC dc, const uint8_t* tag, const uint8_t* data, size_t dataBytes) {
  // Carries the program's comments into the handler's state. Tags such as "sclp", "tdat" and
  // "scrp" set a state that a following polygon record uses up in ENUMMETAFILEPROC, and "cbrb"
  // does the same for a STRETCHDIB record; others, such as "eclp" and "cbre", act at once.
  HandlerRenderState& s = Handler;
  // The tag points into the record and has no closing zero, so exactly four bytes are compared.
  auto is = [tag](const char* t) { return std::memcmp(tag, t, 4) == 0; };
  if (is("sclp")) {
    s.comment = kCommentClipPath;
  } else if (is("eclp")) {
    EndClip(dc);
  } else if (is("sfil")) {
    s.comment = kCommentInFill;
    // The finer cube lasts for the fill; "efil" switches back under the matching test, so other
    // colour modes are left alone.
    if (s.dither && s.colorMode == kModeCube) SetHandlerColorMode(kModeCubeFine);
  } else if (is("efil")) {
    s.comment = kCommentAfterFill;
    if (s.dither && s.colorMode == kModeCubeFine) SetHandlerColorMode(kModeCube);
  } else if (is("ftt ")) {
    if (s.deviceKind != kDeviceDisplay) s.trueTypeEscapement = true;
  } else if (is("tdat")) {
    uint8_t b[kTextureBlockBytes]{};
    // The block is zeroed and the copy is held to its size: a short comment gives zeros for the
    // missing fields, and a longer one is cut.
    std::memcpy(b, data, std::min<size_t>(dataBytes, kTextureBlockBytes));
    TextureBlock& t = s.texture;
    t.style = Le16(b);
    t.flags = Le16(b + 2);
    std::memcpy(t.params, b + 4, 8);
    std::memcpy(t.color1, b + 13, 3);
    std::memcpy(t.color2, b + 17, 3);
    s.comment = kCommentTexture;
  } else if (is("cbrb")) {
    s.comment = kCommentCachedBitmap;
  } else if (is("scrp")) {
    s.comment = kCommentPostScriptBlock;
    // Two separate states: the comment state makes the next polygon the block's rectangle, while
    // this flag stays until "ecrp" and clips the pictures in between.
    s.postScriptBlock = true;
  } else if (is("ecrp")) {
    s.postScriptBlock = false;
  } else if (is("cbre")) {
    DiscardCachedBitmap();
  }
}

// "ZMC " and a tag in an MFCOMMENT escape: the tag and the data after it.
bool ProgramComment(const METARECORD* record, const uint8_t** tag, const uint8_t** data, size_t* dataBytes) {
  // Word 0 of an escape record is its function, word 1 the byte count, and the data follows from
  // byte 4. The outputs are set when the result is true and left alone otherwise.
  const Params p = ParamsOf(record);
  if (p.U(0) != MFCOMMENT || p.bytes < 4) return false;
  // The count in the record is held to the bytes that are really there. A count of 28 leaves 20
  // bytes of data after the prefix.
  const size_t count = std::min<size_t>(p.U(1), p.bytes - 4);
  const uint8_t* bytes = p.p + 4;
  if (count < kCommentPrefixBytes || std::memcmp(bytes, "ZMC ", 4) != 0) return false;
  *tag = bytes + 4;
  *data = bytes + kCommentPrefixBytes;
  *dataBytes = count - kCommentPrefixBytes;
  return true;
}

// ---- polygons by the comment state

void TexturePolygon(HDC dc, HANDLETABLE* table, const METARECORD* record, int objects) {
  HandlerRenderState& s = Handler;
  const RecordPolygons polygons = PolygonsOf(record);
  // Cleared before the test for points, so an empty polygon uses up the texture too and does not
  // pass it on to the next polygon.
  s.comment = kCommentNone;
  if (polygons.points.empty()) return;
  const HandlerBox box = BoxOf(polygons.points);
  SaveDC(dc);
  if (s.deviceKind == kDeviceMetafile) {
    // A metafile cannot hold the texture: a grey placeholder keeps its place.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    PlayMetaFileRecord(dc, table, record, UINT(objects));
  } else if (s.deviceKind != kDeviceDisplay || Meets(box, s.visibleLogical)) {
    // The box with y up: top-left (x min, y max), bottom-right (x max, y min).
    RenderHandlerTexture(dc, polygons.points.data(), int(polygons.points.size()),
                         HandlerBox{box.x1, box.y2, box.x2, box.y1});
  }
  RestoreDC(dc, -1);
}

void PostScriptBlockRect(const METARECORD* record) {
  HandlerRenderState& s = Handler;
  const RecordPolygons polygons = PolygonsOf(record);
  // Points 1 and 3 are opposite corners of a four-cornered outline: (0,0), (0,100), (50,100),
  // (50,0) gives left 0, top 100, right 50, bottom 0. With fewer than four points the earlier
  // rectangle stays.
  if (polygons.points.size() >= 4) {
    const POINT& a = polygons.points[1];
    const POINT& b = polygons.points[3];
    s.postScriptRect = RECT{a.x, a.y, b.x, b.y};
  }
  s.comment = kCommentNone;
}

// ---- records played with changes

bool SmallPaletteDisplay() {
  const HandlerRenderState& s = Handler;
  // A colour count of 0 is kept apart and does not count as a small palette.
  return s.deviceKind == kDeviceDisplay && s.deviceColors != 0 && s.deviceColors <= 256;
}

// A STRETCHDIB record's picture: the program's DIB writer for this mode.
// Nonzero when drawn.
int DrawDibToDevice(HDC dc, const Params& p, const uint8_t* dib, uint32_t dibBytes) {
  const BITMAPINFOHEADER h = ReadDibHeader(dib);
  const UINT usage = p.U(2);
  const int bits = h.biBitCount;
  if (!((bits == 8 || bits == 24) || usage == DIB_PAL_COLORS)) return 0;
  // A biClrUsed of 0 stands for the full table, 256 entries at 8 bits; 24-bit pictures are taken
  // as having none.
  const uint32_t colours = bits == 24 ? 0 : h.biClrUsed ? h.biClrUsed : (1u << bits);
  // Palette indices take 2 bytes an entry and RGB colours 4, so 256 entries are 512 or 1024 bytes.
  // The pixels start right after the table.
  const uint32_t tableBytes = colours * (usage == DIB_PAL_COLORS ? 2 : 4);
  if (h.biSize + tableBytes > dibBytes) return 0;
  const uint8_t* pixels = dib + h.biSize + tableBytes;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib);
  // The picture is drawn in a variant of the colour mode, and the mode found here is put back
  // before returning, so nothing may return between the two.
  const short kept = Handler.colorMode;
  SetHandlerColorMode(kept == kModeCube ? kModeCubeFine : kept == kModeDirect ? kModeDirectDib : kept);
  // A metafile record holds the arguments of the call last first: the raster operation in words 0
  // and 1, the usage in 2, the source from 3 to 6 and the destination from 7 to 10.
  const int srcH = p.S(3), srcW = p.S(4), srcY = p.S(5), srcX = p.S(6);
  const int dstH = p.S(7), dstW = p.S(8), dstY = p.S(9), dstX = p.S(10);
  const DWORD rop = p.D(0);
  int drawn = 0;
  const short mode = Handler.colorMode;
  if (usage == DIB_RGB_COLORS && bits > 1 && (mode == kModeCube || mode == kModeCubeFine || mode == kModeDirectDib))
    drawn = WriteDeviceDib(dc, dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH, pixels, info, rop);
  // Used when the picture did not qualify for the program's writer and also when that writer drew
  // nothing.
  if (!drawn) drawn = StretchDIBits(dc, dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH, pixels, info, usage, rop);
  SetHandlerColorMode(kept);
  return drawn;
}

// A picture takes one of three ways: after "cbrb" it is kept as the cached bitmap and not drawn,
// on a small palette display it goes to the program's DIB writer, and otherwise GDI plays the
// record.
void StretchDibRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, int objects) {
  HandlerRenderState& s = Handler;
  if (s.bandRegion) SelectClipRgn(dc, s.bandRegion);
  DiscardCachedBitmap();
  const Params p = ParamsOf(record);
  // The DIB follows the 11 parameter words, at byte 22 of the parameters.
  constexpr size_t kDibWord = 11;
  const uint8_t* dib = p.bytes > kDibWord * 2 ? p.p + kDibWord * 2 : nullptr;
  const uint32_t available = dib ? uint32_t(p.bytes - kDibWord * 2) : 0;
  const uint32_t dibBytes = PackedDibBytes(dib, available);
  if (s.comment == kCommentCachedBitmap) {
    // Cleared before anything can fail, so that a picture that cannot be kept does not make a
    // later one the cached bitmap.
    s.comment = kCommentNone;
    if (!dibBytes) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dibBytes);
    void* copy = block ? GlobalLock(block) : nullptr;
    if (!copy) {
      if (block) GlobalFree(block);
      return;
    }
    std::memcpy(copy, dib, dibBytes);
    GlobalUnlock(block);
    const int32_t x = p.S(10), y = p.S(9), w = p.S(8), h = p.S(7);
    // The far edges are summed before scaling: x = 10 and w = 50 give 40 and 240. The block is
    // handed over with this call and is not freed here afterwards.
    SetUpCachedBitmap(block, x * 4, y * 4, (x + w) * 4, (y + h) * 4);
    return;
  }
  if (s.postScriptBlock) {
    SaveDC(dc);
    const RECT& r = s.postScriptRect;
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  bool drawn = false;
  if (dibBytes && p.D(0) == SRCCOPY && SmallPaletteDisplay()) drawn = DrawDibToDevice(dc, p, dib, dibBytes) != 0;
  // Also reached when the DIB's size could not be made out or the DIB writer declined, so the
  // record is still given to GDI.
  if (!drawn) PlayMetaFileRecord(dc, table, record, UINT(objects));
  if (s.postScriptBlock) RestoreDC(dc, -1);
}

void ColorRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, int objects) {
  const HandlerRenderState& s = Handler;
  const uint16_t f = FunctionOf(record);
  // Without dithering the record goes to GDI as it is. Otherwise the colour is mapped first: a
  // value whose high byte is not 0, such as a palette index, passes unchanged unless a component
  // mode is in force.
  if (!s.dither) return PlayMetaFileRecord(dc, table, record, UINT(objects));
  const COLORREF colour = ParamsOf(record).D(0);
  const bool component = s.colorMode == kModeRed || s.colorMode == kModeGreen || s.colorMode == kModeBlue;
  COLORREF set = colour;
  // On a component ramp every colour is its component's entry; on the
  // colour cube a plain colour is its nearest entry.
  if (component)
    set = ComponentColor(colour);
  else if ((colour >> 24) == 0)
    set = PALETTEINDEX(FindNearestPaletteEntry(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  if (f == META_SETBKCOLOR)
    SetBkColor(dc, set);
  else
    SetTextColor(dc, set);
}

void RestoreRecord(HDC dc, const METARECORD* record) {
  HandlerRenderState& s = Handler;
  // Only the metafile's own saved states are restored: a relative count
  // beyond them, or an absolute level, would reach the states of the
  // handler and of the client.
  const int16_t level = ParamsOf(record).S(0);
  if (level >= 0 || s.saveLevels == 0) return;
  // With two states saved, a record asking for -3 restores two and leaves the count at 0.
  const int k = std::min<int>(-level, s.saveLevels);
  RestoreDC(dc, -k);
  s.saveLevels -= k;
}

// The one way by which records reach the DC outside the object and texture handling. It takes over
// saved states, text and background colours and pictures, which need the handler's own state, and
// gives the rest to GDI.
void PlayHandlerRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, int objects) {
  switch (FunctionOf(record)) {
    case META_SAVEDC:
      // A save that failed is not counted, or a later restore would reach a state the metafile did
      // not make.
      if (SaveDC(dc)) ++Handler.saveLevels;
      return;
    case META_RESTOREDC: return RestoreRecord(dc, record);
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR: return ColorRecord(dc, table, record, objects);
    case META_STRETCHDIB: return StretchDibRecord(dc, table, record, objects);
  }
  PlayMetaFileRecord(dc, table, record, UINT(objects));
}

// ---- the Native data's metafile

HGLOBAL* metafileCopy = nullptr;

// Called for the chunks of the Native data and keeps the first "OWMF" chunk that can be read
// whole. The callback has no argument for a result, so the copy goes out through metafileCopy,
// which CopyMetafileOf sets for the length of the walk.
int CopyMetafileChunk(RiffStream* s, uint32_t id, uint32_t length) {
  if (id != kMetafile || *metafileCopy || length < uint32_t(kMetaHeaderBytes)) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, length);
  void* p = block ? GlobalLock(block) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    return 0;
  }
  // A chunk cut short is freed again instead of being handed on in part.
  const bool whole = RiffRead(s, p, length) == 0;
  GlobalUnlock(block);
  if (whole)
    *metafileCopy = block;
  else
    GlobalFree(block);
  return 0;
}

// The result is a separate block that the caller must free, or null when there is no usable chunk.
// The Native handle is unlocked again before the return.
HGLOBAL CopyMetafileOf(HGLOBAL native) {
  const uint8_t* data = static_cast<const uint8_t*>(GlobalLock(native));
  if (!data) return HGLOBAL();
  HGLOBAL copy{};
  metafileCopy = &copy;
  RiffStream stream{};
  stream.memory = 1;
  stream.data = data;
  stream.size = int32_t(GlobalSize(native));
  RiffWalk(&stream, CopyMetafileChunk);
  metafileCopy = nullptr;
  GlobalUnlock(native);
  return copy;
}

// IsRectEmpty and IntersectRect take a rectangle with its sides reversed as empty, so sides are
// put in order before they are used.
RECT Normalised(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// The visible area is kept in device units and turned into logical ones again before each record,
// because a record may have changed the window. For a metafile the area is set once by
// PlayNativeMetafile.
void RefreshVisibleLogical(HDC referenceDc) {
  HandlerRenderState& s = Handler;
  if (s.deviceKind == kDeviceMetafile) return;
  POINT p[2] = {{s.visible.left, s.visible.top}, {s.visible.right, s.visible.bottom}};
  DPtoLP(referenceDc, p, 2);
  s.visibleLogical = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

// Keeps a scratch block locked for its scope.
struct LockedBlock {
  HGLOBAL handle{};
  void* p = nullptr;
  explicit LockedBlock(DWORD bytes) {
    // A metafile without objects asks for 0 bytes; one byte is allotted so that p is still set and
    // the metafile is played.
    handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes ? bytes : 1);
    p = handle ? GlobalLock(handle) : nullptr;
  }
  ~LockedBlock() {
    if (p) GlobalUnlock(handle);
    if (handle) GlobalFree(handle);
  }
  // A copy would unlock and free the same handle a second time.
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
};

}  // namespace

int32_t HandlerBandHeight() {
  char text[32]{};
  GetPrivateProfileString("Print", "Band", "1.0", text, sizeof text, kBandSettingsFile);
  // The setting is in inches. Text that is no number reads as 0, and that or a height outside 1 to
  // 1152 gives the default of 150 rather than the nearest limit.
  const int32_t h = int32_t(std::atof(text) * double(kMetafileUnitsPerInch));
  return h < 1 || h > kMaxBandHeight ? kDefaultBandHeight : h;
}

// Walks the records and hands each to the callback with the handle table, as EnumMetaFile would,
// but on a copy of the record and with the visible area brought up to date. A callback result of 0
// ends the walk; the clean-up after the loop runs in either case.
void EnumNativeMetafile(HDC dc, HDC referenceDc, HGLOBAL metafile,
                        int (*callback)(HDC, HDC, HANDLETABLE*, METARECORD*, int, WORD, WORD), WORD a, WORD b) {
  HandlerRenderState& s = Handler;
  const DWORD blockBytes = GlobalSize(metafile);
  const uint8_t* bytes = blockBytes ? static_cast<const uint8_t*>(GlobalLock(metafile)) : nullptr;
  if (!bytes) return;
  if (blockBytes < DWORD(kMetaHeaderBytes)) {
    GlobalUnlock(metafile);
    return;
  }
  const size_t headerBytes = size_t(Le16(bytes + 2)) * 2;
  // Sizes in the header count words. The smaller of the stated size and the block's size is used,
  // so a header that claims too much does not lead past the block.
  const size_t total = std::min<size_t>(size_t(Le32(bytes + 6)) * 2, blockBytes);
  const int objects = Le16(bytes + 10);
  // The largest record as the header says, held to the metafile itself.
  const size_t largest = std::clamp<size_t>(size_t(Le32(bytes + 12)) * 2, kRecordHeaderBytes, total);
  // The block is zeroed, and a null entry is what marks a slot as free.
  LockedBlock table(DWORD(objects) * sizeof(HGDIOBJ));
  LockedBlock buffer(DWORD(largest + 2));
  if (table.p && buffer.p && headerBytes >= size_t(kMetaHeaderBytes)) {
    auto* handles = static_cast<HANDLETABLE*>(table.p);
    auto* record = static_cast<METARECORD*>(buffer.p);
    SaveDC(dc);
    // Counting starts above the state just saved, which keeps the metafile's RESTOREDC records
    // away from it.
    s.saveLevels = 0;
    for (size_t at = headerBytes; at + kRecordHeaderBytes <= total;) {
      const uint32_t words = Le32(bytes + at);
      // A record is at least its three header words; a smaller size would stop the walk from
      // moving on properly.
      if ((words & kRecordSizeStop) || words < 3) break;
      const size_t size = size_t(words) * 2;
      // Ends at a record that is cut off by the end of the metafile or would not fit the buffer.
      if (size > total - at || size > largest) break;
      if (Le16(bytes + at + 4) == 0) break;  // the end record
      std::memcpy(record, bytes + at, size);
      RefreshVisibleLogical(referenceDc);
      if (callback(dc, referenceDc, handles, record, objects, a, b) == 0) break;
      at += size;
    }
    // States the metafile left open are undone first, then the one saved above.
    for (; s.saveLevels > 0; --s.saveLevels) RestoreDC(dc, -1);
    RestoreDC(dc, -1);
    // Objects are deleted after the DC is restored, when the metafile's pens, brushes and fonts
    // are no longer selected in it.
    for (int i = 0; i < objects; ++i) {
      HGDIOBJ h = handles->objectHandle[i];
      if (h && h != kPlaceholder) DeleteObject(h);
      handles->objectHandle[i] = HGDIOBJ();
    }
  }
  GlobalUnlock(metafile);
}

// Handles one record. The order matters: a clip path polygon is taken before anything could draw
// it, object records go to the handle table, and texture and PostScript block polygons are used up
// before the choice between banded and plain playing. It returns 0 on an abort and 1 otherwise.
int CALLBACK ENUMMETAFILEPROC(HDC dc, HDC referenceDc, HANDLETABLE FAR* table, METARECORD FAR* record,
                              int objectCount, WORD, WORD) {
  HandlerRenderState& s = Handler;
  if (HandlerAbortPressed()) return 0;
  const uint16_t f = FunctionOf(record);
  const bool polygon = f == META_POLYGON || f == META_POLYPOLYGON;
  if (s.comment == kCommentClipPath && polygon) {
    TakeClipPath(dc, referenceDc, record);
    return 1;
  }
  switch (f) {
    case META_CREATEPALETTE:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEPATTERNBRUSH:
    case META_CREATEBITMAP:
    case META_CREATEREGION:
      // These objects are not made, but each takes a slot in the metafile's numbering.
      StoreObject(table, objectCount, kPlaceholder);
      return 1;
    case META_CREATEBRUSH:
    case META_CREATEBRUSHINDIRECT:
    case META_CREATEPENINDIRECT:
    case META_CREATEFONTINDIRECT:
      StoreObject(table, objectCount, CreateRecordObject(record));
      return 1;
    case META_SELECTOBJECT: {
      const HGDIOBJ h = SlotObject(table, objectCount, ParamsOf(record).U(0));
      // Selecting a placeholder does nothing, so the object selected before stays in use.
      if (h && h != kPlaceholder) SelectObject(dc, h);
      return 1;
    }
    case META_DELETEOBJECT: {
      const uint16_t index = ParamsOf(record).U(0);
      const HGDIOBJ h = SlotObject(table, objectCount, index);
      if (h && h != kPlaceholder) DeleteObject(h);
      // The slot is freed for a placeholder too, because the next object created is expected
      // there.
      if (int(index) < objectCount) table->objectHandle[index] = HGDIOBJ();
      return 1;
    }
    case META_ESCAPE: {
      const uint8_t *tag = nullptr, *data = nullptr;
      size_t dataBytes = 0;
      // The comment takes effect before the escape itself is passed on to the DC.
      if (ProgramComment(record, &tag, &data, &dataBytes)) CommentRecord(dc, tag, data, dataBytes);
      PlayHandlerRecord(dc, table, record, objectCount);
      return 1;
    }
    // The viewport was fitted to the client's rectangle and the clip is kept by the handler;
    // playing these records would move the drawing or replace that clip.
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_SELECTCLIPREGION:
    case META_OFFSETCLIPRGN:
    case META_CREATEBITMAPINDIRECT:
      return 1;
  }
  if (polygon && s.comment == kCommentTexture) {
    TexturePolygon(dc, table, record, objectCount);
    return 1;
  }
  if (polygon && s.comment == kCommentPostScriptBlock) {
    PostScriptBlockRect(record);
    return 1;
  }
  if (IsDrawingRecord(f) && s.haveClip)
    PlayBanded(dc, referenceDc, table, record, objectCount);
  else
    PlayHandlerRecord(dc, table, record, objectCount);
  return 1;
}

int CALLBACK PLAYMETAFILEDITHERED(WORD, WORD) { return 1; }

// Expects the handler state to be set up by DrawNative. The result is 0 once a metafile has been
// found and walked, even if an abort ended the walk early.
WORD PlayNativeMetafile(HDC dc, HDC referenceDc, const RECT* rect, HGLOBAL native, const NativeBounds& extent) {
  HandlerRenderState& s = Handler;
  if (!native || !GlobalSize(native)) return kStatusMemory;
  HGLOBAL metafile = CopyMetafileOf(native);
  if (!metafile) {
    // Native data without a usable metafile shows as a grey rectangle, and the failure is still
    // reported.
    if (rect) FillRect(dc, rect, HBRUSH(GetStockObject(GRAY_BRUSH)));
    return kStatusMemory;
  }
  // Multiplied before dividing, in 32 bits, so that the division does not lose the ratio between
  // the units.
  auto units = [](int16_t v) { return int32_t(v) * kMetafileUnitsPerInch / kDrawingUnitsPerInch; };
  const int32_t xmin = units(extent.left), xmax = units(extent.right), ymin = units(extent.bottom),
                ymax = units(extent.top);
  RECT deviceRect{};
  if (rect) {
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    // Has to come before the mapping mode and window change below, as the rectangle is in the
    // client's logical units.
    if (s.deviceKind != kDeviceMetafile) LPtoDP(referenceDc, corners, 2);
    deviceRect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  // A picture for a metafile sets its window only: the client that plays it
  // chooses the mapping mode and the viewport, and a mode set in the picture
  // would reset the client's viewport extent.
  if (s.deviceKind != kDeviceMetafile) {
    SetMapMode(dc, MM_TEXT);
    SetMapMode(dc, MM_ANISOTROPIC);
  }
  // The negative height makes y run upwards, and the origin at (xmin, ymax) puts the top left
  // corner at the viewport's origin. Bounds of 0 to 999 by 0 to 499 give extents of 1000 and -500.
  // The added 1 also keeps the extents from being 0 for empty bounds.
  SetWindowExt(dc, std::abs(xmax - xmin) + 1, -(std::abs(ymax - ymin) + 1));
  SetWindowOrg(dc, xmin, ymax);
  if (s.deviceKind != kDeviceMetafile) {
    SetViewportExt(dc, std::abs(deviceRect.right - deviceRect.left), std::abs(deviceRect.bottom - deviceRect.top));
    SetViewportOrg(dc, deviceRect.left, deviceRect.top);
    RECT visible = Normalised(s.visible), device = Normalised(deviceRect), both{};
    // An empty clip box is not taken as nothing visible: the whole target rectangle is used.
    if (IsRectEmpty(&visible))
      both = device;
    else
      IntersectRect(&both, &visible, &device);
    s.visible = both;
    // Needs the window and viewport set above, since it converts through them.
    RefreshVisibleLogical(referenceDc);
  } else {
    // The whole drawing counts as visible, with ymax as the top because y runs up.
    s.visibleLogical = RECT{xmin, ymax, xmax, ymin};
  }
  s.bandHeight = HandlerBandHeight();
  s.work.assign(kWorkPoints, POINT{});
  EnumNativeMetafile(dc, referenceDc, metafile, ENUMMETAFILEPROC, 0, 0);
  s.work.clear();
  s.work.shrink_to_fit();
  // A metafile may end without closing its clip or its cached bitmap, so both are released here
  // before the copy is freed.
  ReleaseClip();
  DiscardCachedBitmap();
  GlobalFree(metafile);
  return 0;
}

WORD DrawNative(HDC dc, HDC, const RECT FAR* bounds, LPCSTR item, HGLOBAL native, NativeBounds* measured) {
  NativeBounds extent{};
  ReadNativeBounds(item, native, extent);
  // Handed out before the drawing starts, so the caller gets the bounds even when the draw fails.
  if (measured) *measured = extent;
  HandlerRenderState& s = Handler;
  // The state is shared by the whole handler, and each draw starts from a blank one. Handles in it
  // are not freed by this assignment, so a draw must release its own before it returns.
  s = HandlerRenderState{};
  s.divisorX = s.divisorY = 1;
  if (!SaveDC(dc)) return kStatusMemory;
  s.deviceKind = IsMetafileDc(dc) ? kDeviceMetafile : short(GetDeviceCaps(dc, TECHNOLOGY));
  // The drawing starts with a black pen and no fill whatever the client had selected; the
  // RestoreDC at the end brings the client's objects back.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (s.deviceKind != kDeviceMetafile) {
    RECT clip{};
    GetClipBox(dc, &clip);
    POINT p[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
    // Device units stay valid when PlayNativeMetafile changes the mapping, which logical ones
    // would not.
    LPtoDP(dc, p, 2);
    s.visible = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
  }
  ChooseOutputColorMode(dc);
  POINT factor{};
  if (s.deviceKind != kDeviceDisplay && s.deviceKind != kDeviceMetafile &&
      Escape(dc, GETSCALINGFACTOR, 0, nullptr, &factor) > 0) {
    // The escape gives the scaling as a power of two: 2 makes a divisor of 4. Exponents outside 1
    // to 14 give 1, as 1 << 14 is the largest such value a short can hold.
    s.divisorX = short(factor.x > 0 && factor.x < 15 ? 1 << factor.x : 1);
    s.divisorY = short(factor.y > 0 && factor.y < 15 ? 1 << factor.y : 1);
  }
  AllocNoiseTable();
  // The target DC serves as its own reference DC for converting points.
  const WORD status = PlayNativeMetafile(dc, dc, bounds, native, extent);
  FreeNoiseTable();
  if (s.dither) FreePatternDib();
  RestoreDC(dc, -1);
  return status;
}
