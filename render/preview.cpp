// Path objects in Preview style: every subpath filled with its fill and then
// stroked with its line, as it will print.
//
// The fill of a subpath is one device polygon built from all its subpaths
// with bridges back to the polygon's first point; under the even-odd rule
// each bridge is crossed twice in opposite directions, so bridges add no
// area and inner subpaths stay holes. The polygon is filled in tiles: the
// first tile is the whole extent, and a tile is halved (height first, then
// width) only when GDI cannot make or select its clip region, so a special
// fill never needs a region GDI cannot hold.
#include <vector>

#include "base/busy.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/objectparts.h"
#include "render/outputpalette.h"
#include "render/renderer.h"
#include "render/scanfill.h"
#include "render/strokes.h"
#include "render/views.h"

namespace {

// The polygon's last index may reach this; a start point then adds at most
// three points (a close, a bridge and itself) and the close one more, all
// within the point buffer's spare room.
constexpr int kPolygonLastIndex = kPointBufferPoints - 1;
constexpr int kLargestLevel = 7;
constexpr int kEnvelopeGridMaxLevel = 5;
// An extent that no point has widened yet.
constexpr int kExtentStart = 32767;
// Fill states besides the fill kinds: not filled, and the clip outline.
constexpr short kNotFilled = -1;
constexpr short kClipOutline = 0;
constexpr short kSolid = FK_COLOR;
constexpr int16_t kNoStroke = -1;
// The two envelope build codes, activation, mapping and the pop.

// ------------------------------------------------------------ fill state

struct SubpathStyle {
  const uint16_t* line;  // null without a LineStyleAtom
  const uint16_t* fill;  // null without an ATOMFILL
  short fillState;
  int16_t strokeWidth;
};

uint8_t KindOf(const uint16_t* atom) { return atom ? AtomFlagByte(atom) : uint8_t(FK_NONE); }

// The fill state and stroke width of a subpath; a later row overrides.
SubpathStyle StyleOf(const uint16_t* subpath, const uint16_t* end) {
  SubpathStyle s{};
  s.line = FindLineStyleAtom(subpath, end);
  s.fill = FindFillAtom(subpath, end);
  // Atoms too short for their colour fields are taken as absent.
  if (s.line && AtomLength(s.line) < kLineStyleWords) s.line = nullptr;
  if (s.fill && AtomLength(s.fill) < kSolidFillWords) s.fill = nullptr;
  uint8_t fillKind = KindOf(s.fill);
  s.strokeWidth = s.line && KindOf(s.line) != FK_NONE ? AtomShort(s.line, kLineWidth) : kNoStroke;
  if (fillKind == FK_NONE)
    s.fillState = kNotFilled;
  else if (fillKind == FK_PATTERN || fillKind == FK_GRADIENT || fillKind == FK_RADIAL)
    s.fillState = fillKind;
  else
    s.fillState = kSolid;
  uint16_t flags = AtomWord(subpath, kSubpathFlags);
  if (flags & SF_BITMAP) {
    s.fillState = kSolid;
    s.strokeWidth = kNoStroke;
  }
  if (flags & (SF_FILL_OPTION | SF_COLOR_REFERENCE)) {
    s.fillState = kClipOutline;
    s.strokeWidth = kNoStroke;
  }
  return s;
}


// -------------------------------------------------------------- polygon

struct FillWalk {
  POINT* poly;
  int k = -1;
  bool overflow = false;
  bool pendingClose = false;
  POINT subpathStart{};
  int xmin = kExtentStart, xmax = -kExtentStart, ymin = kExtentStart, ymax = -kExtentStart;
  CoordPoint prevRaw{};  // the previous point before the envelope
  CoordPoint cur{};      // and after it
  int reduction = 0;

  void Append(POINT p) {
    if (k + 1 >= kPointBufferRoom) {
      overflow = true;
      return;
    }
    poly[++k] = p;
  }
  void Extend(CoordPoint p) {
    if (p.x < xmin) xmin = p.x;
    if (p.x > xmax) xmax = p.x;
    if (p.y < ymin) ymin = p.y;
    if (p.y > ymax) ymax = p.y;
  }
};

CoordPoint Offset(const uint16_t* atom, int word, short dx, short dy) {
  return CoordPoint{Coord(AtomShort(atom, word) + dx), Coord(AtomShort(atom, word + 1) + dy)};
}

CoordPoint ThroughEnvelope(CoordPoint p, bool envelope) {
  if (envelope) RenderServices.envelopePoint(&p.x, &p.y);
  return p;
}

// Flattens a cubic from the current point into the polygon at index k.
// False when the polygon must be rebuilt at a coarser level.
bool AddCurve(FillWalk& w, CoordPoint c1, CoordPoint c2, CoordPoint end, int ownLevel) {
  // The view's level plus the curve's own, at most the largest, then made
  // coarser by the reduction.
  int level = CurrentViewMapping.maxLevel + ownLevel;
  if (level > kLargestLevel) level = kLargestLevel;
  level -= w.reduction;
  if (level < 0) level = 0;
  int count = CurveLevelPoints[level];
  if (w.k + count >= kPolygonLastIndex) return false;
  if (w.k < 0) {
    // A curve without a start point begins the polygon at its end.
    w.Append(MapViewPoint(end.x, end.y));
  } else {
    CurrentViewMapping.flattenRoutine(w.cur.x, w.cur.y, c1.x, c1.y, c2.x, c2.y, end.x, end.y, short(level),
                                      w.poly + w.k);
    w.k += count - 1;
  }
  w.cur = end;
  w.Extend(end);
  w.Extend(c1);
  w.Extend(c2);
  return true;
}

// A bitmap child: a colour reference is locked in place of the one before;
// any other bitmap is painted.
void BitmapChild(const uint16_t* container, const uint16_t* atom) {
  if (AtomLength(atom) < kBitmapWords) return;
  if (AtomWord(container, kSubpathFlags) & SF_COLOR_REFERENCE) {
    if (Render.referenceLocked) RenderServices.unlockReferenceBitmap();
    Render.referenceLocked = RenderServices.lockReferenceBitmap(atom) ? 1 : 0;
    return;
  }
  bool cube = ColorCubeOptionActive();
  if (!cube) RenderServices.restoreOldPalette(Render.dc);
  RenderServices.drawBitmapObject(atom, Render.dc, 0.0, 0);
  if (!cube) RenderServices.selectRealizePalette(Render.dc);
}

enum class Built { Done, Rebuild, Unfillable };

// One walk over the children into the polygon.
Built BuildPolygon(FillWalk& w, const uint16_t* container, const uint16_t* first, short dx, short dy, bool envelope,
                   bool drawBitmaps) {
  const uint16_t* end = container + AtomLength(container);
  for (const uint16_t* c : AtomsBetween(first, end)) {
    if (w.k >= kPolygonLastIndex || w.overflow) break;
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if ((type == AT_START_POINT || type == AT_MOVE_TO) && length >= kPointWords) {
      CoordPoint p = Offset(c, kPointX, dx, dy);
      w.prevRaw = p;
      w.cur = p = ThroughEnvelope(p, envelope);
      w.Extend(p);
      POINT d = MapViewPoint(p.x, p.y);
      if (w.pendingClose) w.Append(w.subpathStart);
      if (w.k > 0) w.Append(w.poly[0]);
      w.Append(d);
      w.subpathStart = d;
      w.pendingClose = type == AT_START_POINT;
    } else if (type == AT_LINE_TO && length >= kPointWords && !envelope) {
      CoordPoint p = Offset(c, kPointX, dx, dy);
      w.Append(MapViewPoint(p.x, p.y));
      w.prevRaw = w.cur = p;
      w.Extend(p);
    } else if (type == AT_LINE_TO && length >= kPointWords) {
      // Under an envelope a straight segment is a curve with its thirds as
      // controls, so that the envelope can bend it.
      CoordPoint p = Offset(c, kPointX, dx, dy), c1, c2;
      StraightSegmentControls(w.prevRaw, p, &c1, &c2);
      w.prevRaw = p;
      if (!AddCurve(w, ThroughEnvelope(c1, true), ThroughEnvelope(c2, true), ThroughEnvelope(p, true), 0))
        return Built::Rebuild;
    } else if (type == AT_CURVE_TO && length >= kCurveWords) {
      CoordPoint c1 = ThroughEnvelope(Offset(c, kCurveC1X, dx, dy), envelope);
      CoordPoint c2 = ThroughEnvelope(Offset(c, kCurveC2X, dx, dy), envelope);
      CoordPoint p = Offset(c, kCurveEndX, dx, dy);
      w.prevRaw = p;
      if (!AddCurve(w, c1, c2, ThroughEnvelope(p, envelope), AtomShort(c, kCurveLevel))) return Built::Rebuild;
    } else if (type == AT_BITMAP && drawBitmaps) {
      BitmapChild(container, c);
    }
  }
  return w.overflow ? Built::Unfillable : Built::Done;
}

// ----------------------------------------------------------------- tiles

struct Tile {
  int x, y, w, h;
};

// A drawing-unit point in device pixels, in full ints.
POINT MapWide(int x, int y) {
  return POINT{MapViewLength(x) - CurrentViewMapping.originX, CurrentViewMapping.originY - MapViewLength(y)};
}

// The tile's device rectangle, confined to the redraw rectangle (one pixel
// wider on each side) so that far points are clipped, never wrapped.
RECT TileRect(const Tile& t) {
  POINT a = MapWide(t.x, t.y + t.h), b = MapWide(t.x + t.w, t.y);
  const RECT& c = Render.deviceClip;
  RECT r{a.x, a.y, b.x, b.y};
  if (r.left < c.left - 1) r.left = c.left - 1;
  if (r.top < c.top - 1) r.top = c.top - 1;
  if (r.right > c.right + 1) r.right = c.right + 1;
  if (r.bottom > c.bottom + 1) r.bottom = c.bottom + 1;
  return r;
}

bool TileOutsidePageClip(const Tile& t) {
  const Coord* c = Render.pageClip;
  return t.x > c[kClipXMax] || t.y > c[kClipYMax] || t.x + t.w < c[kClipXMin] || t.y + t.h < c[kClipYMin];
}

void ClipBackToBase() {
  SelectClipRgn(Render.dc, Render.fillClipActive ? Render.fillClipRegion : Render.baseRegion);
}

// The clip region of a special fill's tile, with the clip outline's region
// when one is in force; false when GDI could not make or select it.
bool SelectTileRegion(const POINT* clipped, int count) {
  HRGN region = CreatePolygonRgn(clipped, count, ALTERNATE);
  if (!region) return false;
  HRGN selected = region;
  HRGN combined = HRGN();
  if (Render.fillClipActive && Render.fillClipRegion) {
    combined = CreateRectRgn(0, 0, 0, 0);
    if (!combined || CombineRgn(combined, region, Render.fillClipRegion, RGN_AND) == ERROR) {
      DeleteObject(region);
      if (combined) DeleteObject(combined);
      return false;
    }
    selected = combined;
  }
  bool ok = SelectClipRgn(Render.dc, selected) != ERROR;
  DeleteObject(region);
  if (combined) DeleteObject(combined);
  return ok;
}

// The clip outline: its clipped polygon joins the region that limits the
// special fills after it in the same layer. The region is kept in
// RenderState, not selected into the DC: solid fills and strokes do not
// consult it. False when no region could be made.
bool AddClipOutline(const POINT* clipped, int count) {
  HRGN region = CreatePolygonRgn(clipped, count, ALTERNATE);
  if (!region) return false;
  if (Render.fillClipActive && Render.fillClipRegion) {
    bool joined = CombineRgn(Render.fillClipRegion, Render.fillClipRegion, region, RGN_OR) != ERROR;
    DeleteObject(region);
    return joined;
  }
  if (Render.fillClipRegion) DeleteObject(Render.fillClipRegion);
  Render.fillClipRegion = region;
  Render.fillClipActive = 1;
  return true;
}

struct FillCall {
  const uint16_t* object;
  const uint16_t* fill;
  uint8_t kind;
  short slot;
  COLORREF brushColour;
  const FillWalk* walk;
};

enum class TileResult { Drawn, Retry };

// Whether every point of the polygon lies within the rectangle, its edges
// included: clipping it there would only drop repeated points and points
// in the middle of an upright edge, which fill the same pixels.
bool PolygonWithin(const POINT* poly, int k, const RECT& r) {
  for (int i = 0; i <= k; ++i)
    if (poly[i].x < r.left || poly[i].x > r.right || poly[i].y < r.top || poly[i].y > r.bottom) return false;
  return true;
}

bool SpecialTileKind(uint8_t kind) {
  return kind == FK_PATTERN || kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE || kind == FK_NONE;
}

// A plain fill whose polygon lies within its tile, as most do at small
// scales (a thumbnail, a zoomed-out view), is painted as it stands.
void FillWholePolygon(const FillCall& f, const RECT& r) {
  HDC dc = Render.dc;
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  ClipToViewArea(f.slot, dc);
  SelectRenderBrush(f.brushColour);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, f.walk->poly, f.walk->k + 1);
}

TileResult FillTile(const FillCall& f, const Tile& t, uint16_t* result) {
  RECT r = TileRect(t);
  if (r.left >= r.right || r.top >= r.bottom) return TileResult::Drawn;
  if (!SpecialTileKind(f.kind) && PolygonWithin(f.walk->poly, f.walk->k, r)) {
    FillWholePolygon(f, r);
    return TileResult::Drawn;
  }
  short last = 0;
  short n = ClipPolygonToRect(short(f.walk->k), f.walk->poly, Render.pointBufferA, kPointBufferRoom, short(r.left),
                              short(r.top), short(r.right), short(r.bottom), &last);
  if (n < 3 || last < 2) return TileResult::Drawn;
  const POINT* clipped = Render.pointBufferA;
  int count = last + 1;
  HDC dc = Render.dc;
  switch (f.kind) {
    case FK_PATTERN:
    case FK_GRADIENT:
    case FK_RADIAL:
    case FK_TEXTURE: {
      if (!SelectTileRegion(clipped, count)) return TileResult::Retry;
      SelectObject(dc, GetStockObject(NULL_PEN));
      IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
      ClipToViewArea(f.slot, dc);
      const POINT* poly = f.walk->poly;
      short k = short(f.walk->k);
      const FillWalk& w = *f.walk;
      if (f.kind == FK_PATTERN) {
        SelectViewMapping(f.slot);
        const Coord clip[4] = {Render.pageClip[kClipXMin], Render.pageClip[kClipYMax], Render.pageClip[kClipXMax],
                               Render.pageClip[kClipYMin]};
        // The tile subpaths' polygons may hold more points than the
        // renderer's point buffers.
        std::vector<POINT> patternPoints(kPatternBufferPoints);
        *result = RenderPatternFill(dc, f.object, f.fill, Coord(w.xmin), Coord(w.xmax), Coord(w.ymin), Coord(w.ymax),
                                    poly, k, 0.0, 0, Render.layerOverride, Render.layerColor, patternPoints.data(),
                                    clip, -1);
      } else if (f.kind == FK_GRADIENT) {
        *result = RenderGradientFill(dc, f.object, f.fill, poly, k, 0.0, 0, f.slot, -1);
      } else if (f.kind == FK_RADIAL) {
        *result = RenderRadialFill(dc, f.object, f.fill, poly, k, 0.0, 0, f.slot, -1);
      } else {
        *result = RenderTextureFill(dc, f.object, f.fill, &Render.deviceClip, clipped, short(last), 0.0, 0, f.slot);
      }
      ClipBackToBase();
      return TileResult::Drawn;
    }
    case FK_NONE:
      if (!AddClipOutline(clipped, count)) return TileResult::Retry;
      return TileResult::Drawn;
    default:
      IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
      ClipToViewArea(f.slot, dc);
      SelectRenderBrush(f.brushColour);
      SelectObject(dc, GetStockObject(NULL_PEN));
      Polygon(dc, clipped, count);
      return TileResult::Drawn;
  }
}

// The height of one device pixel in drawing units, at least 1.
int PixelHeight() {
  double s = CurrentViewMapping.scale;
  int h = s > 0 ? int(1.0 / s + 0.5) : 1;
  return h < 1 ? 1 : h;
}

uint16_t FillTiles(const FillCall& f) {
  const FillWalk& w = *f.walk;
  const int minW = 1, minH = PixelHeight();
  uint16_t result = 0;
  Tile t{w.xmin, w.ymin, w.xmax - w.xmin + 2, w.ymax - w.ymin + 2};
  HDC dc = Render.dc;
  SetPolyFillMode(dc, ALTERNATE);
  while (t.y < w.ymax) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectClipRgn(dc, HRGN());
    SaveDC(dc);
    bool advance = true;
    if (CheckUserAbort()) {
      RestoreDC(dc, -1);
      return 1;
    }
    if (t.w <= minW) {
      SelectClipRgn(dc, Render.baseRegion);
    } else if (!TileOutsidePageClip(t) && FillTile(f, t, &result) == TileResult::Retry) {
      if (t.h > minH)
        t.h = t.h / 2 > 1 ? t.h / 2 : 1;
      else
        t.w /= 2;
      advance = false;
    }
    RestoreDC(dc, -1);
    if (!advance) continue;
    t.x += t.w;
    if (t.x < w.xmax) {
      t.w = w.xmax - t.x + 1;
    } else {
      t.y += t.h;
      t.h = w.ymax - t.y + 1;
      t.w = w.xmax - w.xmin + 2;
      t.x = w.xmin;
    }
  }
  return result;
}

}  // namespace

uint16_t FillPathOnScreen(const uint16_t* container, const uint16_t* object, const uint16_t* firstChild,
                          const uint16_t* fill, short offsetX, short offsetY, short viewSlot, short envelopeFlag) {
  if (!container || !Render.dc || !Render.pointBufferA || !Render.pointBufferB) return 0;
  const COLORREF brushColour = Render.brushColor, penColour = Render.penColor;
  FillWalk w{Render.pointBufferB};
  // Curves that do not fit make the whole polygon be rebuilt one level
  // coarser; bitmaps are drawn on the first walk only.
  for (;;) {
    Built b = BuildPolygon(w, container, firstChild, offsetX, offsetY, envelopeFlag != 0, w.reduction == 0);
    if (b == Built::Done) break;
    int reduction = w.reduction + 1;
    w = FillWalk{Render.pointBufferB};
    w.reduction = reduction;
    if (b == Built::Unfillable || reduction > kLargestLevel) {
      w.k = -1;
      break;
    }
  }
  uint8_t kind = fill && !Render.layerOverride ? AtomFlagByte(fill) : uint8_t(FK_COLOR);
  uint16_t result = 0;
  if (w.k > 1) {
    POINT last = w.poly[w.k];
    if (w.pendingClose || last.x != w.poly[0].x || last.y != w.poly[0].y) w.Append(w.subpathStart);
    SelectObject(Render.dc, GetStockObject(NULL_PEN));
    FillCall f{object, fill, kind, viewSlot, brushColour, &w};
    if (kind == FK_TEXTURE && TextureNumber(fill) <= kScanTextureLast)
      result = RenderTextureFill(Render.dc, object, fill, &Render.deviceClip, w.poly, short(w.k), 0.0, 0, viewSlot);
    else
      result = FillTiles(f);
  }
  ClipToViewArea(viewSlot, Render.dc);
  if (penColour != kNoCachedColor) SelectRenderPenColor(penColour);
  if (brushColour != kNoCachedColor) SelectRenderBrush(brushColour);
  return result;
}

uint16_t DrawPathPreview(const uint16_t* object, short viewSlot) {
  if (!object || !Render.dc) return 0;
  const uint16_t* end = object + AtomLength(object);
  uint16_t result = 0;
  short envelope = 0;
  for (const uint16_t* c : AtomsBetween(object + kInstHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if (type == AT_WARP || type == AT_PERSPECTIVE) {
      if (envelope) RenderServices.warpCommand(kEnvelopePop, nullptr);  // one grid per object
      ActivateEnvelopeAtom(c);
      envelope = 1;
    } else if (type == AT_SUBPATH && length >= kSubpathHeaderWords) {
      const uint16_t* subEnd = c + length;
      uint16_t flags = AtomWord(c, kSubpathFlags);
      bool always = (flags & SF_FILL_OPTION) || (envelope && !Render.referenceLocked);
      if (always || !BoxOutsidePageClip(c, kSubpathBox)) {
        SubpathStyle s = StyleOf(c, subEnd);
        Render.requestedWidth = s.strokeWidth;
        if (Render.referenceLocked && s.line && s.fill && KindOf(s.line) == FK_NONE && KindOf(s.fill) == FK_NONE) {
          RenderServices.unlockReferenceBitmap();
          Render.referenceLocked = 0;
        }
        int32_t ref = ReferenceColorAtBox(c, kSubpathBox);
        if (s.line && KindOf(s.line) != FK_NONE)
          SelectRenderPenColor(ref >= 0 ? COLORREF(ref) : DisplayFormColor(s.line, kLineColorDisplayByte));
        else
          SelectRenderPen(0, 0, 0, 0, 0);
        if (s.fill && s.fillState == kSolid)
          SelectRenderBrush(ref >= 0 ? COLORREF(ref) : DisplayFormColor(s.fill, kColorDisplayByte));
        else
          SelectRenderBrush(0);
        if (s.fillState >= kClipOutline) {
          result = FillPathOnScreen(c, c, c + kSubpathHeaderWords, s.fill, 0, 0, viewSlot, envelope);
          if (result) break;
        }
        if (Render.cachedWidth >= 0 && s.strokeWidth >= 0 && s.line) {
          uint8_t lineKind = KindOf(s.line);
          if (lineKind == FK_COLOR || lineKind == FK_NAMED_259 || lineKind == FK_NAMED_258)
            StrokePathOnScreen(Render.dc, c, Render.pointBufferB, c + kSubpathHeaderWords, Render.penColor,
                               Render.cachedWidth, s.line, 0, 0, uint16_t(envelope));
          else if (lineKind == FK_TEXTURE)
            DrawPathWithEffectScreen(Render.dc, c, Render.pointBufferB, c + kSubpathHeaderWords, Render.penColor,
                                     Render.cachedWidth, s.line, 0, 0, uint16_t(envelope));
        }
      }
    }
  }
  if (envelope) {
    DrawEnvelopeGrid(Render.dc, object, viewSlot);
    RenderServices.warpCommand(kEnvelopePop, nullptr);
  }
  return result;
}

void DrawEnvelopeGrid(HDC dc, const uint16_t* object, short viewSlot) {
  if (!object || !dc || !Render.pointBufferA || !(AtomFlagByte(object) & kObjectOpen)) return;
  SetupViewTransform(viewSlot);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ previous = SelectObject(dc, pen ? HGDIOBJ(pen) : GetStockObject(BLACK_PEN));
  POINT* a = Render.pointBufferA;
  int k = 0;
  CoordPoint cur{};
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* e : AtomsBetween(object + kInstHeaderWords, end)) {
    const uint16_t length = AtomLength(e);
    uint8_t type = AtomTypeByte(e);
    if (type == AT_WARP || type == AT_PERSPECTIVE) {
      const uint16_t* eEnd = e + length;
      for (const uint16_t* c : AtomsBetween(e + kSubpathHeaderWords, eEnd)) {
        const uint16_t cl = AtomLength(c);
        uint8_t ct = AtomTypeByte(c);
        if ((ct == AT_START_POINT || ct == AT_MOVE_TO) && cl >= kPointWords) {
          cur = CoordPoint{AtomShort(c, kPointX), AtomShort(c, kPointY)};
          a[k] = MapViewPoint(cur.x, cur.y);
        } else if (ct == AT_CURVE_TO && cl >= kCurveWords) {
          int level = AtomShort(c, kCurveLevel) + CurrentViewMapping.maxLevel;
          if (level > kEnvelopeGridMaxLevel) level = kEnvelopeGridMaxLevel;
          if (level < 0) level = 0;
          if (k + CurveLevelPoints[level] - 1 >= kPolygonLastIndex) {
            if (k) Polyline(dc, a, k + 1);
            a[0] = a[k];
            k = 0;
            if (level > 0) --level;
          }
          CoordPoint to{AtomShort(c, kCurveEndX), AtomShort(c, kCurveEndY)};
          CurrentViewMapping.flattenRoutine(cur.x, cur.y, AtomShort(c, kCurveC1X), AtomShort(c, kCurveC1Y),
                                            AtomShort(c, kCurveC2X), AtomShort(c, kCurveC2Y), to.x, to.y,
                                            short(level), a + k);
          k += CurveLevelPoints[level] - 1;
          cur = to;
        }
      }
    }
  }
  if (k) Polyline(dc, a, k + 1);
  SelectObject(dc, previous ? previous : GetStockObject(BLACK_PEN));
  if (pen) DeleteObject(pen);
}
