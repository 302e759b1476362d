// The device renderer's outline fills: the outline builders and the fills
// of the metafile kinds (no clip regions; the object handler's brackets)
// and of printers and bitmaps (horizontal bands, each special fill clipped
// by its band's region).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/busy.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "render/device.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/print.h"
#include "render/renderstate.h"
#include "render/scanfill.h"
#include "render/viewmapping.h"

namespace {

// Turns the children of a container atom into device points and paints the result on a metafile,
// printer or bitmap DC. Build walks the children into an OutlineWalk, starting over with coarser
// curves when the buffer runs short, and yields one joined polygon or a polygon set.
// FillPathForMetafile and FillPathBanded first put the joined outline in buffers->polygon, then
// pick a renderer by the fill's kind. buffers->second is scratch for polygon sets, band polygons
// and patterns, so its contents last only until the next such step. DeviceRender supplies curve
// level, brush, layer colour and page clip and must be set up before a fill.
constexpr int kLargestLevel = 7;
constexpr int kComplexLocation = 11909;
constexpr int kDrawingUnitsPerInch = int(kUnitsPerInch);
constexpr int kMaxBandInches = 4;
constexpr int kBandMargin = 4;
constexpr int kBandRetryDivisor = 3;
constexpr int kExtentStart = 32767;
constexpr short kGlyphExtentStart = 32670;
// The object handler redraws these texture numbers itself; up to the scan
// textures they need no clip bracket either.
constexpr short kHandlerTextureLast = 64;
// Two bytes of number, two of flags, eight of parameters, one constant and two colours of four
// bytes: 2 + 2 + 8 + 1 + 4 + 4 = 21. WriteTextureComment writes to fixed offsets, so size and
// offsets must change together.
constexpr int kTextureCommentBytes = 21;
constexpr uint8_t kTextureCommentConstant = 2;
// The modes the fill renderers are asked for.
constexpr short kModeDevice = 1, kModeMetafile = 3, kModeHandler = 5, kModeBitmapGradient = 6;
constexpr short kBitmapModeHandler = 2, kBitmapModeBitmap = 1, kBitmapModeDevice = 0, kBitmapsPassedOver = -1;

uint8_t FillKindOf(const uint16_t* fill) { return fill ? AtomFlagByte(fill) : uint8_t(FK_NONE); }
bool SpecialKind(uint8_t kind) {
  return kind == FK_PATTERN || kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE;
}
// The kind a fill is drawn as: a layer drawn in its colour fills plain
// fills in that colour; special fills read the layer colour themselves.
uint8_t FillKindDrawn(const uint16_t* fill) {
  uint8_t kind = FillKindOf(fill);
  return DeviceRender.layerColorOn && !SpecialKind(kind) ? uint8_t(FK_COLOR) : kind;
}

// ------------------------------------------------------------- the walk

// One walk over an outline's children into device points: one polygon
// (subpaths joined through the first point) or a polygon set.
struct OutlineWalk {
  POINT* out;
  int capacity;
  bool polygonSet;
  short curveLevel;
  // How many levels coarser than asked this walk draws its curves; the one value Build carries
  // over from an abandoned walk.
  int reduction = 0;
  int k = -1;              // index of the last point written
  bool startOpen = false;  // the current subpath began with a type-3 move-to
  // Device point to which an open subpath is led back before the next one starts or the outline
  // ends.
  POINT subpathStart{};
  int subpathFirst = 0;    // polygon set: where the current polygon begins
  int* counts = nullptr;
  int polygons = 0;
  // Both are needed under an envelope: a straight line's controls are computed from raw, while the
  // flattened curve has to start at cur, where the last one ended.
  CoordPoint raw{}, cur{};  // the current point before and after the envelope

  // Points beyond capacity are dropped silently, so k never passes capacity - 1. WalkOnce stops at
  // kDevicePointLimit, which leaves eight places for the closing points.
  void Append(POINT p) {
    if (k + 1 < capacity) out[++k] = p;
  }
  // Records the point count of the polygon that ends at k. With subpathFirst 5 and k 8 the count
  // is 4, or 5 when close repeats the first point. Before the first move-to there is no polygon,
  // and nothing is recorded.
  void EndPolygon(bool close) {
    if (!polygonSet || polygons == 0) return;
    if (close && k >= subpathFirst) Append(out[subpathFirst]);
    counts[polygons - 1] = k - subpathFirst + 1;
  }
};

struct WalkArgs {
  HDC dc;
  const uint16_t* container;
  const uint16_t* first;
  short dx, dy;
  double scale;
  bool warp;
  short bitmapMode;  // kBitmapsPassedOver: bitmaps are not drawn
  DeviceTargetKind kind;
  bool close;        // polygon set: close every polygon
};

// Expects a point that already has its (dx, dy) offset but is not yet scaled: the envelope works
// in drawing units, so the order is offset, envelope, scale.
CoordPoint Through(CoordPoint p, bool warp) {
  if (warp) RenderServices.envelopePoint(&p.x, &p.y);
  return p;
}

POINT Scaled(CoordPoint p, double s) {
  POINT out;
  ScalePoint(p.x, p.y, &out, s);
  return out;
}

CoordPoint At(const uint16_t* atom, int word, short dx, short dy) {
  return CoordPoint{Coord(AtomShort(atom, word) + dx), Coord(AtomShort(atom, word + 1) + dy)};
}

void AddCurve(OutlineWalk& w, const WalkArgs& a, CoordPoint c1, CoordPoint c2, CoordPoint end, int ownLevel) {
  // A curve's own level shifts the common one: level 4 with reduction 1 and own level 2 gives 5.
  // The clamp keeps the sum within the level range whatever the atom holds.
  int level = std::clamp(w.curveLevel - w.reduction + ownLevel, 0, kLargestLevel);
  CoordPoint pts[129];
  short n = FlattenBezierScaled(w.cur, c1, c2, end, short(level), pts, a.scale);
  // pts[0] is the current point, which the previous step has already written. It is added only
  // when the outline starts with a curve and nothing has been written yet.
  if (w.k < 0) w.Append(POINT{pts[0].x, pts[0].y});
  for (short i = 1; i < n; ++i) w.Append(POINT{pts[i].x, pts[i].y});
  w.cur = end;
}

// A bitmap child: the colour reference of what follows, or drawn.
void BitmapChild(const WalkArgs& a, const uint16_t* atom) {
  if (a.bitmapMode == kBitmapsPassedOver || AtomLength(atom) < kBitmapWords) return;
  DeviceRenderState& r = DeviceRender;
  // In a colour reference container the bitmap is locked for the fills that follow. An earlier
  // lock is released first, so at most one is held, and referenceLocked records whether the new
  // lock succeeded. Only the object handler also gets the bitmap drawn here, after a "cbrb"
  // comment.
  if (AtomWord(a.container, kSubpathFlags) & SF_COLOR_REFERENCE) {
    if (r.referenceLocked) RenderServices.unlockReferenceBitmap();
    r.referenceLocked = RenderServices.lockReferenceBitmap(atom) ? 1 : 0;
    if (a.kind == kTargetObjHandler) {
      WriteMetaComment(a.dc, "cbrb", nullptr, 0);
      RenderServices.drawBitmapObject(atom, a.dc, a.scale, kBitmapModeHandler);
    }
    return;
  }
  short mode = a.kind == kTargetObjHandler ? kBitmapModeHandler
               : (a.bitmapMode || a.kind == kTargetBitmap) ? kBitmapModeBitmap
                                                            : kBitmapModeDevice;
  RenderServices.drawBitmapObject(atom, a.dc, a.scale, mode);
  InvalidateDeviceCaches();
}

// Done: the children were all walked. Rebuild: the buffer is nearly full and a coarser level
// remains. TooComplex: nearly full with no coarser level left.
enum class Walked { Done, Rebuild, TooComplex };

void MoveTo(OutlineWalk& w, const WalkArgs& a, const uint16_t* c, uint8_t type) {
  CoordPoint p = At(c, kPointX, a.dx, a.dy);
  w.raw = p;
  w.cur = Through(p, a.warp);
  POINT d = Scaled(w.cur, a.scale);
  // In a polygon set a move-to ends the running polygon and opens the next at k + 1; no joining
  // points are needed.
  if (w.polygonSet) {
    w.EndPolygon(a.close);
    w.subpathFirst = w.k + 1;
    if (w.polygons < kMaxPolygons) ++w.polygons;
  } else {
    // Joins subpaths through the first point P0. After a first subpath, the points run back to P0
    // and on to the new start Q0; when that subpath is finished they return from Q0 to P0. The
    // joining edge is thus run once each way and encloses no area.
    if (w.startOpen) w.Append(w.subpathStart);
    if (w.k > 0) w.Append(w.out[0]);
  }
  w.Append(d);
  w.subpathStart = d;
  w.startOpen = type == AT_START_POINT;
}

Walked WalkOnce(OutlineWalk& w, const WalkArgs& a, bool drawBitmaps) {
  const uint16_t* end = a.container + AtomLength(a.container);
  // Tested before each child, whatever its type. With curve level 4, a full buffer at reductions
  // 0, 1 and 2 asks for a rebuild, and at reduction 3 the walk is given up, since 4 - 4 is below
  // 1.
  const int headroom = kDevicePointLimit;
  for (const uint16_t* c : AtomsBetween(a.first, end)) {
    const uint16_t length = AtomLength(c);
    // Room for the finest curve that may come: else a coarser walk.
    if (w.k + CurveLevelPoints[kLargestLevel - std::min(w.reduction, kLargestLevel)] >= headroom)
      return w.curveLevel - (w.reduction + 1) < 1 ? Walked::TooComplex : Walked::Rebuild;
    uint8_t type = AtomTypeByte(c);
    if ((type == AT_START_POINT || type == AT_MOVE_TO) && length >= kPointWords) {
      MoveTo(w, a, c, type);
    } else if (type == AT_LINE_TO && length >= kPointWords && !a.warp) {
      CoordPoint p = At(c, kPointX, a.dx, a.dy);
      w.Append(Scaled(p, a.scale));
      w.raw = w.cur = p;
    } else if (type == AT_LINE_TO && length >= kPointWords) {
      CoordPoint p = At(c, kPointX, a.dx, a.dy), c1, c2;
      // An envelope bends straight lines, so the line is turned into a curve first. Its controls
      // come from the points before the envelope and are then sent through it like the end point;
      // moving only the two ends would leave the edge straight.
      StraightSegmentControls(w.raw, p, &c1, &c2);
      w.raw = p;
      AddCurve(w, a, Through(c1, true), Through(c2, true), Through(p, true), 0);
    } else if (type == AT_CURVE_TO && length >= kCurveWords) {
      CoordPoint c1 = Through(At(c, kCurveC1X, a.dx, a.dy), a.warp);
      CoordPoint c2 = Through(At(c, kCurveC2X, a.dx, a.dy), a.warp);
      // The untransformed end is kept in raw for a straight line that may follow; AddCurve sets
      // cur to the warped end.
      w.raw = At(c, kCurveEndX, a.dx, a.dy);
      AddCurve(w, a, c1, c2, Through(w.raw, a.warp), AtomShort(c, kCurveLevel));
    } else if (type == AT_BITMAP && drawBitmaps) {
      BitmapChild(a, c);
    }
  }
  return Walked::Done;
}

// Closes what was built: an open last subpath back to its start, then the
// polygon back to its first point.
void CloseOutline(OutlineWalk& w, const WalkArgs& a) {
  if (w.polygonSet) {
    w.EndPolygon(a.close);
    return;
  }
  if (w.k <= 0) return;
  // The same return path as in MoveTo: first to the start of an open last subpath, then to the
  // first point of the whole outline.
  if (w.startOpen) w.Append(w.subpathStart);
  w.Append(w.out[0]);
}

// Returns the index of the last point, so -1 means that no point was written. A walk given up as
// too complex reports an error, and the points gathered so far are still closed and returned.
short Build(OutlineWalk& w, const WalkArgs& a) {
  const OutlineWalk start = w;
  for (;;) {
    // Only the first walk draws bitmap children; a coarser walk goes over the same atoms again and
    // would draw them twice.
    Walked r = WalkOnce(w, a, w.reduction == 0);
    if (r == Walked::Done) break;
    if (r == Walked::TooComplex) {
      ErrorBox(IDS_CAP_PRINT, IDS_PATH_TOO_COMPLEX_TO_PRINT, nullptr, kComplexLocation, MB_ICONEXCLAMATION);
      break;
    }
    int reduction = w.reduction + 1;
    // The partial points, counts and current point are discarded by going back to the untouched
    // copy. The buffers themselves are simply overwritten.
    w = start;
    w.reduction = reduction;
  }
  CloseOutline(w, a);
  return short(w.k);
}

WalkArgs ArgsOf(HDC dc, const uint16_t* container, const uint16_t* first, short dx, short dy, double scale, short warp,
                short bitmapMode, const char* target) {
  return WalkArgs{dc, container, first, dx, dy, scale, warp != 0, bitmapMode, DeviceTargetOf(target), false};
}

// --------------------------------------------------------------- helpers

struct Extent {
  int xmin, xmax, ymin, ymax;
};

// A subpath's box through the scale; a glyph outline's from its points.
Extent ExtentOf(const uint16_t* container, const POINT* points, int k, double s, int start) {
  // The box words are ordered x min, x max, y min, y max, unlike the left, top, right, bottom
  // order used for clips.
  if (AtomTypeByte(container) == AT_SUBPATH) {
    return Extent{ScaleCoord(s, AtomShort(container, kSubpathBox)), ScaleCoord(s, AtomShort(container, kSubpathBox + 1)),
                  ScaleCoord(s, AtomShort(container, kSubpathBox + 2)),
                  ScaleCoord(s, AtomShort(container, kSubpathBox + 3))};
  }
  // Starts inside out, minimum high and maximum low, so that the first point sets all four sides.
  Extent e{start, -start, start, -start};
  for (int i = 0; i <= k; ++i) {
    e.xmin = std::min(e.xmin, points[i].x);
    e.xmax = std::max(e.xmax, points[i].x);
    e.ymin = std::min(e.ymin, points[i].y);
    e.ymax = std::max(e.ymax, points[i].y);
  }
  return e;
}

// Polygon with the selected brush and no pen, the background opaque for
// the call.
void PlainPolygon(HDC dc, const POINT* points, int count) {
  SelectObject(dc, GetStockObject(NULL_PEN));
  int mode = SetBkMode(dc, OPAQUE);
  Polygon(dc, points, count);
  // SetBkMode returned the mode from before the call. There are only two modes, so only
  // TRANSPARENT needs to be put back.
  if (mode == TRANSPARENT) SetBkMode(dc, TRANSPARENT);
}

void NullPenAndBrush(HDC dc) {
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
}

COLORREF ColorOfFillAtom(const uint16_t* atom) {
  // Anything but a solid fill atom of full length gives 0, which is black as a COLORREF.
  if (!atom || AtomTypeByte(atom) != AT_FILL || AtomLength(atom) < kSolidFillWords) return 0;
  return DeviceDisplayColor(atom, kColorDisplayByte);
}

// Low byte first, whatever the alignment of p: 0x00123456 is stored as 56 34 12 00.
void PutLong(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// "ZMC tdat": the texture's number, flags and parameters and its two
// colours, from the fill atom (the texture's parameters) and the two solid
// fills after it.
void WriteTextureComment(HDC dc, const uint16_t* fill) {
  // Zeroed at the start, so an atom too short for texture parameters still gives a full-length
  // record, with zeros in bytes 0 to 11.
  uint8_t data[kTextureCommentBytes]{};
  const uint16_t* params = fill;
  if (AtomLength(params) >= kTextureWords) {
    const uint16_t number = AtomWord(params, kTexStyle), flags = AtomWord(params, kTexFlags);
    data[0] = uint8_t(number);
    data[1] = uint8_t(number >> 8);
    data[2] = uint8_t(flags);
    data[3] = uint8_t(flags >> 8);
    for (int i = 0; i < 8; ++i) data[4 + i] = AtomByte(params, kTexParamsByte + i);
  }
  data[12] = kTextureCommentConstant;
  // AtomLength counts 16-bit words, so adding it to the pointer lands on the next atom. The two
  // colour atoms must follow the fill directly.
  const uint16_t* start = params + AtomLength(params);
  PutLong(data + 13, ColorOfFillAtom(start));
  PutLong(data + 17, ColorOfFillAtom(start + AtomLength(start)));
  WriteMetaComment(dc, "tdat", data, sizeof data);
}

// ------------------------------------------------------- metafile kinds

void HandlerFill(HDC dc, const uint16_t* container, const uint16_t* fill, uint8_t kind, const POINT* outline, short k,
                 const WalkArgs& a, DevicePointBuffers* b) {
  short texture = kind == FK_TEXTURE ? TextureNumber(fill) : 0;
  // The bracket is "sclp", the outline as a polygon set with no pen or brush, the fill, then
  // "eclp". Gradients and radials have "sfil" and "efil" inside it. The order matters, because the
  // reader acts on the comments as it meets them.
  bool bracket = kind == FK_PATTERN || kind == FK_GRADIENT || kind == FK_RADIAL ||
                 (kind == FK_TEXTURE && texture > kScanTextureLast);
  int polygons = 0;
  short setLast = -1;
  if (bracket) {
    WriteMetaComment(dc, "sclp", nullptr, 0);
    NullPenAndBrush(dc);
    WalkArgs set = a;
    // The caller's first walk has already dealt with the bitmap children, so this second walk over
    // the same atoms passes them over.
    set.bitmapMode = kBitmapsPassedOver;
    set.close = true;
    OutlineWalk w{b->second, kDevicePointRoom, true, DeviceRender.curveLevel};
    w.counts = b->counts;
    setLast = Build(w, set);
    polygons = w.polygons;
    if (polygons > 0) PolyPolygon(dc, b->second, b->counts, polygons);
  }
  if (kind == FK_GRADIENT || kind == FK_RADIAL) WriteMetaComment(dc, "sfil", nullptr, 0);
  if (kind == FK_PATTERN) {
    // The pattern renderer takes its clip as x min, y max, x max, y min, hence indices 0, 3, 2, 1
    // of visible. It also gets b->second as a buffer, which is free again once PolyPolygon has
    // been issued.
    const Coord clip[4] = {DeviceRender.visible[0], DeviceRender.visible[3], DeviceRender.visible[2],
                           DeviceRender.visible[1]};
    RenderPatternFill(dc, container, fill, AtomShort(container, kSubpathBox), AtomShort(container, kSubpathBox + 1),
                      AtomShort(container, kSubpathBox + 2), AtomShort(container, kSubpathBox + 3), outline, k,
                      a.scale, kModeHandler, DeviceRender.layerColorOn, DeviceRender.layerColor, b->second, clip, -1);
  } else if (kind == FK_GRADIENT) {
    RenderGradientFill(dc, container, fill, outline, k, a.scale, kModeHandler, -1, -1);
  } else if (kind == FK_RADIAL) {
    RenderRadialFill(dc, container, fill, outline, k, a.scale, kModeHandler, -1, -1);
  } else if (kind == FK_TEXTURE && texture <= kHandlerTextureLast) {
    WriteTextureComment(dc, fill);
    if (bracket && setLast >= 0)
      Polygon(dc, b->second, setLast + 1);
    else
      Polygon(dc, outline, k + 1);
  } else if (kind == FK_TEXTURE) {
    RenderTextureFill(dc, container, fill, nullptr, outline, k, a.scale, kModeMetafile, -1);
  }
  if (!bracket) return;
  NullPenAndBrush(dc);
  if (kind == FK_GRADIENT || kind == FK_RADIAL) WriteMetaComment(dc, "efil", nullptr, 0);
  WriteMetaComment(dc, "eclp", nullptr, 0);
}

// Gradients in a plain metafile, masked by two exclusive-or passes around
// a black copy of the outline: inside it the fill, outside the background
// unchanged, with no clip region.
void MaskedGradient(HDC dc, const uint16_t* container, const uint16_t* fill, uint8_t kind, const POINT* outline,
                    short k, double s) {
  Extent e = ExtentOf(container, outline, k, s, kGlyphExtentStart);
  auto draw = [&]() {
    if (kind == FK_GRADIENT)
      RenderGradientFill(dc, container, fill, outline, k, s, kModeMetafile, -1, -1);
    else
      RenderRadialFill(dc, container, fill, outline, k, s, kModeMetafile, -1, -1);
  };
  SaveDC(dc);
  // Keeps the two gradient passes within the outline's box. SaveDC before and RestoreDC after
  // bring back the former clip and the selected pen and brush.
  IntersectClipRect(dc, e.xmin, e.ymax, e.xmax, e.ymin);
  // For one pixel with background 1010 and fill 0110, the first pass gives 1100. Inside the
  // outline black makes it 0000 and the second pass 0110, the fill. Outside, the second pass turns
  // 1100 back into 1010. Both passes must draw exactly the same pixels, or the background does not
  // come back.
  SetROP2(dc, R2_XORPEN);
  draw();
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SetROP2(dc, R2_COPYPEN);
  Polygon(dc, outline, k + 1);
  SetROP2(dc, R2_XORPEN);
  draw();
  SetROP2(dc, R2_COPYPEN);
  RestoreDC(dc, -1);
}

// --------------------------------------------------------------- banded

struct Band {
  int y0, y1;
};

// One band of a special fill: the band's part of the outline (band, count)
// clips it; a contour radial shrinks the whole outline, so that its rings
// run on across the band edges.
bool SpecialBand(HDC dc, const uint16_t* container, const uint16_t* fill, uint8_t kind, const POINT* band, int count,
                 const POINT* outline, short outlineK, const RECT& rect, double s) {
  std::vector<POINT> devicePoints(band, band + count);
  // Clip regions are in device units while the renderers want logical ones, so a copy is converted
  // and band stays as it was.
  LPtoDP(dc, devicePoints.data(), count);
  int factor = CurrentPrinter.scalingFactor;
  // Printer targets only: with a factor of 2, a device x of 600 becomes 300 in the region.
  if (DeviceRender.kind == kTargetPrinter && factor > 1)
    for (POINT& p : devicePoints) p.x /= factor, p.y /= factor;
  HRGN region = CreatePolygonRgn(devicePoints.data(), count, ALTERNATE);
  // Fails before anything is drawn, so the caller can go back and try the same stretch with a
  // shorter band.
  if (!region || SelectClipRgn(dc, region) == ERROR) {
    if (region) DeleteObject(region);
    return false;
  }
  SelectObject(dc, GetStockObject(NULL_PEN));
  short k = short(count - 1);
  if (kind == FK_PATTERN) {
    // Same order as for the handler's patterns. rect.top holds the band's lower y and rect.bottom
    // its higher one, so bottom comes second.
    const Coord clip[4] = {Coord(rect.left), Coord(rect.bottom), Coord(rect.right), Coord(rect.top)};
    RenderPatternFill(dc, container, fill, AtomShort(container, kSubpathBox), AtomShort(container, kSubpathBox + 1),
                      AtomShort(container, kSubpathBox + 2), AtomShort(container, kSubpathBox + 3), band, k, s,
                      kModeDevice, DeviceRender.layerColorOn, DeviceRender.layerColor, DeviceRender.buffers.second,
                      clip, -1);
  } else if (kind == FK_GRADIENT) {
    short mode = DeviceRender.kind == kTargetBitmap ? kModeBitmapGradient : kModeDevice;
    RenderGradientFill(dc, container, fill, band, k, s, mode, -1, -1);
  } else if (kind == FK_RADIAL) {
    RenderRadialFill(dc, container, fill, outline, outlineK, s, kModeDevice, -1, -1);
  } else {
    RenderTextureFill(dc, container, fill, &rect, band, k, s, kModeDevice, -1);
  }
  InvalidateDeviceCaches();
  // The page clip has to be back before the next band or object is drawn. SelectClipRgn works on a
  // copy, so the band's region can be deleted afterwards.
  SelectClipRgn(dc, DeviceRender.pageClip);
  DeleteObject(region);
  return true;
}

}  // namespace

int BandHeightUnits() {
  char text[32];
  GetPrivateProfileString("Print", "Band", "1.0", text, sizeof text, kSettingsFile);
  // Text that is not a number reads as 0 and so falls back to one inch below, as "5" does for
  // being above the limit; "4" is still accepted.
  double inches = std::atof(text);
  int h = int(inches * kDrawingUnitsPerInch);
  if (h <= 0 || h > kMaxBandInches * kDrawingUnitsPerInch) h = kDrawingUnitsPerInch;
  return h;
}

void WriteMetaComment(HDC dc, const char* tag, const uint8_t* data, int bytes) {
  // Eight bytes of signature and tag, then the data. Neither string's terminating zero is stored,
  // and tag must have at least four characters.
  std::vector<uint8_t> record(8 + size_t(bytes));
  std::memcpy(record.data(), "ZMC ", 4);
  std::memcpy(record.data() + 4, tag, 4);
  if (bytes > 0) std::memcpy(record.data() + 8, data, size_t(bytes));
  Escape(dc, MFCOMMENT, int(record.size()), record.data(), nullptr);
}

short BuildFillPolygon(HDC dc, const uint16_t* container, const uint16_t* firstChild, short dx, short dy,
                       double scale, short warp, short bitmapMode, POINT* buffer, short* firstIndex,
                       const char* target) {
  if (firstIndex) *firstIndex = 0;
  if (!container || !buffer) return -1;
  // Falls back to level 4 when the render state holds no curve level; BuildPolyPolygon takes its
  // level from the caller instead.
  OutlineWalk w{buffer, kDevicePointRoom, false, DeviceRender.curveLevel ? DeviceRender.curveLevel : short(4)};
  return Build(w, ArgsOf(dc, container, firstChild, dx, dy, scale, warp, bitmapMode, target));
}

short BuildPolyPolygon(HDC dc, const uint16_t* container, const uint16_t* firstChild, short dx, short dy,
                       double scale, short warp, short bitmapMode, DevicePointBuffers* buffers, int* polygons,
                       short curveLevel, short close, const char* target) {
  // Set before the first return, so the caller reads 0 polygons even when there is nothing to
  // walk.
  if (polygons) *polygons = 0;
  if (!container || !buffers) return -1;
  OutlineWalk w{buffers->second, kDevicePointRoom, true, curveLevel};
  w.counts = buffers->counts;
  WalkArgs a = ArgsOf(dc, container, firstChild, dx, dy, scale, warp, bitmapMode, target);
  a.close = close != 0;
  short k = Build(w, a);
  if (polygons) *polygons = w.polygons;
  return k;
}

short FillPathForMetafile(HDC dc, const uint16_t* container, const uint16_t* firstChild, short dx, short dy,
                          const uint16_t* fill, DevicePointBuffers* buffers, double scale, short warp,
                          const char* target) {
  if (!buffers) return -1;
  // Also handles the bitmap children, so it has to run even for an outline with nothing to fill.
  short k = BuildFillPolygon(dc, container, firstChild, dx, dy, scale, warp, 1, buffers->polygon, nullptr, target);
  if (k <= 1) return k;
  const POINT* outline = buffers->polygon;
  uint8_t kind = FillKindDrawn(fill);
  // For the second walks below, which build polygon sets from the same children and must not draw
  // the bitmaps again.
  WalkArgs a = ArgsOf(dc, container, firstChild, dx, dy, scale, warp, kBitmapsPassedOver, target);
  bool handler = a.kind == kTargetObjHandler;
  if (handler && SpecialKind(kind)) {
    HandlerFill(dc, container, fill, kind, outline, k, a, buffers);
  } else if (!handler && (kind == FK_GRADIENT || kind == FK_RADIAL)) {
    MaskedGradient(dc, container, fill, kind, outline, k, scale);
  } else if (!handler && (kind == FK_PATTERN || kind == FK_TEXTURE)) {
    SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, outline, k + 1);
  } else if (kind != FK_NONE) {
    int polygons = 0;
    // Plain fills are drawn from separate polygons, not from the joined outline, so the metafile
    // holds no joining edges.
    OutlineWalk w{buffers->second, kDevicePointRoom, true, DeviceRender.curveLevel};
    w.counts = buffers->counts;
    Build(w, a);
    polygons = w.polygons;
    if (DeviceRender.brush) SelectObject(dc, DeviceRender.brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    int mode = SetBkMode(dc, OPAQUE);
    if (polygons > 0) PolyPolygon(dc, buffers->second, buffers->counts, polygons);
    if (mode == TRANSPARENT) SetBkMode(dc, TRANSPARENT);
  }
  InvalidateDeviceCaches();
  return -1;
}

short FillPathBanded(HDC dc, const uint16_t* container, const uint16_t* firstChild, short dx, short dy,
                     const uint16_t* fill, DevicePointBuffers* buffers, double scale, short warp,
                     const char* target) {
  if (!buffers) return -1;
  short k = BuildFillPolygon(dc, container, firstChild, dx, dy, scale, warp, 0, buffers->polygon, nullptr, target);
  if (k <= 1) return k;
  const POINT* outline = buffers->polygon;
  uint8_t kind = FillKindDrawn(fill);
  if (kind == FK_NONE) return -1;
  // These textures are rendered over the whole outline at once, with no bands and no clip region.
  if (kind == FK_TEXTURE && TextureNumber(fill) <= kHandlerTextureLast) {
    RenderTextureFill(dc, container, fill, nullptr, outline, k, scale, kModeDevice, -1);
    InvalidateDeviceCaches();
    return -1;
  }
  const bool special = SpecialKind(kind);
  // The band height is in drawing units and is scaled like the outline. Plain fills take bands
  // twice as high, and the minimum of 1 keeps the loop moving forward.
  int h = ScaleCoord(scale, Coord(BandHeightUnits()));
  if (!special) h *= 2;
  if (h < 1) h = 1;
  const int startHeight = h;
  Extent e = ExtentOf(container, outline, k, scale, kExtentStart);
  // With y from 100 to 250 and h 300, 151 is below 300: the first band runs from 96 to 400 and
  // holds everything, so clipping is skipped. With y from 0 to 700 the bands are -4 to 300, 300 to
  // 600 and 600 to 900.
  const bool whole = e.ymax - e.ymin + 1 < h;
  POINT* clipped = buffers->second;
  for (Band band{e.ymin - kBandMargin, e.ymin + h}; band.y0 < e.ymax;) {
    CheckUserAbort();
    RECT rect{e.xmin - kBandMargin, band.y0, e.xmax + kBandMargin, band.y1};
    const POINT* points = outline;
    int count = k + 1;
    if (!whole) {
      short last = 0;
      ClipPolygonToRect(k, outline, clipped, 3 * kDevicePointRoom, short(rect.left), short(rect.top), short(rect.right),
                        short(rect.bottom), &last);
      points = clipped;
      // last is the index of the final clipped point, and 0 means that nothing of the outline lies
      // in the band. Fewer than three points enclose no area and are passed over below.
      count = last > 0 ? last + 1 : 0;
    }
    if (count >= 3) {
      if (special) {
        if (!SpecialBand(dc, container, fill, kind, points, count, outline, k, rect, scale)) {
          // A failed clip region is answered once, by bands a third as high: 300 becomes 100,
          // starting again slightly below the failed band. From then on h differs from
          // startHeight, so the height is not cut again.
          if (h == startHeight && h > 1) {
            h = std::max(1, h / kBandRetryDivisor);
            band = Band{band.y0 - kBandMargin, band.y0 - kBandMargin + h};
            continue;
          }
        }
      } else {
        if (DeviceRender.brush) SelectObject(dc, DeviceRender.brush);
        PlainPolygon(dc, points, count);
        // PlainPolygon left the null pen selected, so the cached pen colour no longer describes
        // the DC.
        DeviceRender.penColor = kNoCachedColor;
      }
    }
    band = Band{band.y1, band.y1 + h};
  }
  return -1;
}
