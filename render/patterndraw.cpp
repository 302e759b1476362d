// Pattern fills: copies of the tile's objects, laid out in rows and columns
// over the filled object's box. The caller has confined the output to the
// object's outline, so a copy is drawn whole wherever it reaches the box.
#include <cstring>

#include "base/busy.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/colormodel.h"
#include "model/geometry.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/psoperators.h"
#include "render/renderstate.h"
#include "render/strokes.h"
#include "render/viewmapping.h"

short DeviceReferenceLocked = 0;

namespace {

// A tile step below a sixteenth of an inch would multiply the copies past
// any use.
constexpr int kSmallestTile = 72;
// The page's lower-left corner lies this far below and left of the origin
// of the drawing units (12 inches).
// A text line's drawing area reaches this far beyond its text.
constexpr int kTextAreaMargin = 20;
// The polygon of one tile subpath stays below this many points.
constexpr int kPointBudget = 8128;
constexpr int kLargestLevel = 7;
// The device twins flatten at the curve's own level plus this.
constexpr int kDeviceBaseLevel = 4;

constexpr short kModeScreen = 0, kModeDevice = 1, kModePostScript = 2, kModePlainMetafile = 3, kModeObjectHandler = 5;
// DrawBitmapObject's output modes.
constexpr short kBitmapScreen = 0, kBitmapDevice = 1, kBitmapObjectHandler = 2;

// Fill kinds a tile object is filled with: the solid colours.
bool IsSolidKind(uint8_t kind) { return kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258; }

// Everything one copy of the tile needs from the call.
struct PatternCall {
  HDC dc;
  short mode;
  double scale;
  short override;
  COLORREF overrideColour;
  POINT* buffer;
  Box area;  // drawing area, drawing units
  // The brush made last in this call and its colour.
  HBRUSH brush;
  COLORREF brushColour;
};

bool BoxesMeet(const Box& a, const Box& b) {
  return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

Box Intersect(const Box& a, const Box& b) {
  return Box{a.xmin > b.xmin ? a.xmin : b.xmin, a.xmax < b.xmax ? a.xmax : b.xmax, a.ymin > b.ymin ? a.ymin : b.ymin,
             a.ymax < b.ymax ? a.ymax : b.ymax};
}

// Walks the leading run of path objects of a pattern fill atom; a child
// of any other type (the end-of-list atom, a text object) ends it.
template <typename Visit>
bool ForEachTileObject(const uint16_t* fill, Visit visit) {
  uint16_t fillLength = AtomLength(fill);
  const uint16_t* end = fill + fillLength;
  for (const uint16_t* o = fill + kPatternObjects; end - o >= kInstHeaderWords;) {
    uint16_t length = AtomLength(o);
    if (AtomTypeByte(o) != AT_INST || length < kInstHeaderWords || length > end - o) break;
    if (!visit(o)) return false;
    o += length;
  }
  return true;
}

bool ReadableFill(const uint16_t* fill) {
  return fill && AtomLength(fill) >= kPatternObjects && AtomTypeByte(fill) == AT_FILL;
}

// ------------------------------------------------------------ colours

bool ReferenceLocked(short mode) { return FillReferenceLocked(mode); }

// The colour reference's colour at the centre of a translated box, -1 for
// none.
int32_t ReferenceColour(short mode, const Box& b, int x, int y) {
  if (!ReferenceLocked(mode)) return -1;
  short cx = short(int16_t(b.xmin + b.xmax) / 2 + x), cy = short(int16_t(b.ymin + b.ymax) / 2 + y);
  return RenderServices.bitmapColorAt(cx, cy);
}

// A display form (blue, black, red, green; blue in the low byte) of a
// COLORREF with black 0.
uint32_t DisplayOfColorRef(COLORREF c) {
  return PackDisplayColor(DisplayColor{GetBValue(c), 0, GetRValue(c), GetGValue(c)});
}

COLORREF ColorRefOfDisplay(uint32_t packed) {
  DisplayColor d = UnpackDisplayColor(packed);
  auto less = [&d](int v) { return v > d.black ? v - d.black : 0; };
  return RGB(less(d.red), less(d.green), less(d.blue));
}

// The fill colour of a tile container as a display form.
uint32_t TileFillDisplay(const PatternCall& call, const uint16_t* fillAtom, const Box& box, int x, int y) {
  if (call.override) return DisplayOfColorRef(call.overrideColour);
  uint32_t display = PackDisplayColor(AtomDisplayColor(fillAtom, kColorDisplayByte));
  int32_t ref = ReferenceColour(call.mode, box, x, y);
  if (ref >= 0) display = DisplayOfColorRef(COLORREF(ref));
  if (call.mode != kModeScreen) display = RenderServices.separateDisplayColor(AtomFlagByte(fillAtom), display);
  return display;
}

void SelectFillColour(PatternCall& call, COLORREF colour) {
  SelectObject(call.dc, GetStockObject(NULL_PEN));
  if (call.brush && colour == call.brushColour) {
    SelectObject(call.dc, call.brush);
    return;
  }
  HBRUSH brush = RenderServices.createPaletteBrush(colour);
  SelectObject(call.dc, brush ? HGDIOBJ(brush) : GetStockObject(BLACK_BRUSH));
  if (call.brush) DeleteObject(call.brush);
  call.brush = brush;
  call.brushColour = colour;
}

// ------------------------------------------------------------ outlines

// The children of one container, from its first child to its end.
struct Children {
  const uint16_t* first;
  const uint16_t* end;
};

template <typename Visit>
void ForEachChild(const Children& ch, Visit visit) {
  for (const uint16_t* c : AtomsBetween(ch.first, ch.end))
    if (!visit(c, AtomTypeByte(c), AtomLength(c))) break;
}

void PostScriptOutline(const Children& ch, int x, int y) {
  PSNewPath();
  auto at = [](const uint16_t* a, int word, int d) { return Coord(AtomShort(a, word) + d); };
  ForEachChild(ch, [&](const uint16_t* c, uint8_t type, uint16_t length) {
    if ((type == AT_START_POINT || type == AT_MOVE_TO) && length >= kPointWords)
      PSMoveTo(at(c, kPointX, x), at(c, kPointY, y));
    else if (type == AT_LINE_TO && length >= kPointWords)
      PSLineTo(at(c, kPointX, x), at(c, kPointY, y));
    else if (type == AT_CURVE_TO && length >= kCurveWords)
      PSCurveTo(at(c, kCurveC1X, x), at(c, kCurveC1Y, y), at(c, kCurveC2X, x), at(c, kCurveC2Y, y),
                at(c, kCurveEndX, x), at(c, kCurveEndY, y));
    return true;
  });
  PSFill();
}

// The GDI polygon of one container: every figure joined to the very first
// point, curves flattened at a level lowered step by step until the whole
// polygon keeps within the point budget.
struct PolygonBuild {
  const PatternCall& call;
  int x, y;
  int reduction = 0;
  int k = 0;  // points collected
  bool started = false;
  POINT first{};
  CoordPoint cur{};

  int BaseLevel() const { return call.mode == kModeScreen ? CurrentViewMapping.maxLevel : kDeviceBaseLevel; }

  POINT Map(CoordPoint p) const {
    if (call.mode == kModeScreen) return MapViewPoint(p.x, p.y);
    POINT out{};
    ScalePoint(p.x, p.y, &out, call.scale);
    return out;
  }
  void Append(POINT p) { call.buffer[k++] = p; }

  CoordPoint Moved(const uint16_t* a, int word) const {
    return CoordPoint{Coord(AtomShort(a, word) + x), Coord(AtomShort(a, word + 1) + y)};
  }

  int Level(const uint16_t* curve) const {
    int own = AtomShort(curve, kCurveLevel);
    int level = call.mode == kModeScreen ? own + BaseLevel() - reduction : own - reduction + kDeviceBaseLevel;
    return level < 0 ? 0 : level > kLargestLevel ? kLargestLevel : level;
  }

  void Curve(const uint16_t* c) {
    CoordPoint c1 = Moved(c, kCurveC1X), c2 = Moved(c, kCurveC2X), to = Moved(c, kCurveEndX);
    int level = Level(c);
    if (call.mode == kModeScreen) {
      CurrentViewMapping.flattenRoutine(cur.x, cur.y, c1.x, c1.y, c2.x, c2.y, to.x, to.y, short(level),
                                        call.buffer + k - 1);
      k += CurveLevelPoints[level] - 1;
    } else {
      CoordPoint pts[1 << kLargestLevel | 1];
      short n = FlattenBezierScaled(cur, c1, c2, to, short(level), pts, call.scale);
      for (short i = 1; i < n; ++i) Append(POINT{pts[i].x, pts[i].y});
    }
    cur = to;
  }

  // One pass over the children; false when the budget makes it start again
  // one level coarser.
  bool Pass(const Children& ch) {
    k = 0;
    started = false;
    bool restart = false;
    const int worst = CurveLevelPoints[kLargestLevel - (reduction > kLargestLevel ? kLargestLevel : reduction)];
    ForEachChild(ch, [&](const uint16_t* c, uint8_t type, uint16_t length) {
      // A curve's own level can lie above the coarsest one counted for the
      // budget; it is counted as it is, so the buffer never overflows.
      int need = type == AT_CURVE_TO && length >= kCurveWords ? CurveLevelPoints[Level(c)] : 0;
      if (k + (need > worst ? need : worst) >= kPointBudget) {
        ++reduction;
        restart = BaseLevel() - reduction >= 1;
        return false;
      }
      if ((type == AT_START_POINT || type == AT_MOVE_TO) && length >= kPointWords) {
        cur = Moved(c, kPointX);
        if (started) Append(first);
        POINT p = Map(cur);
        if (!started) first = p;
        started = true;
        Append(p);
      } else if (type == AT_LINE_TO && length >= kPointWords && started) {
        cur = Moved(c, kPointX);
        Append(Map(cur));
      } else if (type == AT_CURVE_TO && length >= kCurveWords && started) {
        Curve(c);
      }
      return true;
    });
    return !restart;
  }
};

void GdiOutline(const PatternCall& call, const Children& ch, int x, int y) {
  PolygonBuild b{call, x, y};
  while (!b.Pass(ch)) {
  }
  if (b.k >= 3) Polygon(call.dc, call.buffer, b.k);
}

// ------------------------------------------------------------ one copy

void DrawTileBitmap(const PatternCall& call, const Children& ch, int x, int y) {
  const uint16_t* bitmap = ch.first;
  if (ch.end - bitmap < kBitmapWords || AtomTypeByte(bitmap) != AT_BITMAP || AtomLength(bitmap) < kBitmapWords) return;
  // The tile is read only: the placed rectangle is moved in a copy.
  uint16_t moved[kBitmapWords];
  std::memcpy(moved, bitmap, sizeof moved);
  for (int i = 0; i < 2; ++i) {
    SetAtomWord(moved, kBitmapPlacement + i, uint16_t(AtomShort(moved, kBitmapPlacement + i) + x));
    SetAtomWord(moved, kBitmapPlacement + 2 + i, uint16_t(AtomShort(moved, kBitmapPlacement + 2 + i) + y));
  }
  short mode = call.mode == kModeObjectHandler   ? kBitmapObjectHandler
               : call.mode == kModePlainMetafile ? kBitmapDevice
                                                 : kBitmapScreen;
  RenderServices.drawBitmapObject(moved, call.dc, call.scale, mode);
}

void FillTileContainer(PatternCall& call, const uint16_t* fillAtom, const Children& ch, const Box& box, int x, int y) {
  uint32_t display = TileFillDisplay(call, fillAtom, box, x, y);
  if (call.mode == kModePostScript) {
    ColorValue cv{};
    RgbkToCmyk(display, &cv, 0.5f);
    PSSetColor(cv);
    PostScriptOutline(ch, x, y);
    return;
  }
  SelectFillColour(call, call.override ? call.overrideColour : ColorRefOfDisplay(display));
  GdiOutline(call, ch, x, y);
}

void StrokeTileContainer(PatternCall& call, const uint16_t* container, const uint16_t* line, const Children& ch,
                         const Box& box, int x, int y) {
  uint32_t display = PackDisplayColor(AtomDisplayColor(line, kLineColorDisplayByte));
  int32_t ref = ReferenceColour(call.mode, box, x, y);
  if (ref >= 0) display = DisplayOfColorRef(COLORREF(ref));
  COLORREF colour = ColorRefOfDisplay(display);
  int16_t width = AtomShort(line, kLineWidth);
  uint8_t kind = AtomFlagByte(line);
  if (!IsSolidKind(kind) && kind != FK_TEXTURE) return;
  const bool effect = kind == FK_TEXTURE;
  if (call.mode == kModeScreen) {
    if (effect)
      DrawPathWithEffectScreen(call.dc, container, call.buffer, ch.first, colour, width, line, int16_t(x), int16_t(y),
                               0);
    else
      StrokePathOnScreen(call.dc, container, call.buffer, ch.first, colour, width, line, int16_t(x), int16_t(y), 0);
  } else if (call.mode == kModePostScript) {
    if (effect)
      DrawPathWithEffectPostScript(call.dc, container, call.buffer, ch.first, display, width, line, call.scale,
                                   int16_t(x), int16_t(y), 0);
    else
      PSStrokeSubpath(call.dc, container, ch.first, display, width, line, call.scale, short(x), short(y), 0);
  } else {
    StrokeRequest rq{call.dc, container,  call.buffer, ch.first,   colour, width,
                     line,    int16_t(x), int16_t(y),  call.scale, 0};
    if (effect)
      DrawPathWithEffect(&rq);
    else
      StrokePathAtoms(&rq);
    // The stroke leaves its own or the stock objects selected; the next
    // fill selects its brush again.
  }
}

// One container of a tile object, translated by (x, y). On the screen a
// container wholly outside the drawing area is skipped by its box; the
// object's other containers are still looked at, since any of them may
// reach into view.
void DrawTileContainer(PatternCall& call, const uint16_t* container, int x, int y) {
  uint16_t length = AtomLength(container);
  if (AtomTypeByte(container) != AT_SUBPATH || length < kSubpathHeaderWords) return;
  Box box = AtomBox(container, kSubpathBox);
  if (call.mode == kModeScreen) {
    Box moved{Coord(box.xmin + x), Coord(box.xmax + x), Coord(box.ymin + y), Coord(box.ymax + y)};
    if (!BoxesMeet(moved, call.area)) return;
  }
  Children ch{container + kSubpathHeaderWords, container + length};
  const uint16_t* fillAtom = FindFillAtom(container, ch.end);
  const uint16_t* line = FindLineStyleAtom(container, ch.end);
  if (fillAtom && AtomLength(fillAtom) < kSolidFillWords) fillAtom = nullptr;
  if (line && AtomLength(line) < kLineStyleWords) line = nullptr;
  if (!fillAtom && !line) {
    DrawTileBitmap(call, ch, x, y);
    return;
  }
  if (fillAtom && IsSolidKind(AtomFlagByte(fillAtom))) FillTileContainer(call, fillAtom, ch, box, x, y);
  if (line && AtomFlagByte(line) != FK_NONE) StrokeTileContainer(call, container, line, ch, box, x, y);
}

void DrawCopy(PatternCall& call, const uint16_t* fill, int x, int y) {
  ForEachTileObject(fill, [&](const uint16_t* object) {
    const uint16_t* end = object + AtomLength(object);
    for (const uint16_t* c : AtomsBetween(object + kInstHeaderWords, end)) {
      DrawTileContainer(call, c, x, y);
    }
    return true;
  });
}

// The object's box and the part of it the caller shows.
bool ObjectArea(const uint16_t* container, Coord txmin, Coord txmax, Coord tymin, Coord tymax, const Coord* clip,
                Box* ob, Box* area) {
  uint8_t type = AtomTypeByte(container);
  if (type == AT_TEXT_LINE && AtomLength(container) >= kTextLineHeaderWords)
    *ob = AtomBox(container, kLineBox);
  else if (AtomLength(container) >= kSubpathHeaderWords)
    *ob = AtomBox(container, kSubpathBox);
  else
    return false;
  *area = *ob;
  if (clip) *area = Intersect(*area, Box{clip[0], clip[2], clip[3], clip[1]});
  if (type == AT_TEXT_LINE) {
    Box text{Coord(txmin - kTextAreaMargin), Coord(txmax + kTextAreaMargin), Coord(tymin - kTextAreaMargin),
             Coord(tymax + kTextAreaMargin)};
    *area = Intersect(*area, text);
  }
  return true;
}

}  // namespace

short PositiveModulo(int a, int b) {
  if (b == 0) return 0;
  int r = a % b;
  return short(r > 0 ? r : r + b);
}

void PatternContentBounds(const uint16_t* fill, Box* out) {
  *out = kEmptySelectionBox;
  if (!ReadableFill(fill)) return;
  ForEachTileObject(fill, [out](const uint16_t* object) {
    Box b;
    ObjectBounds(object, &b);
    UnionBox(out, &b);
    return true;
  });
}

uint16_t RenderPatternFill(HDC dc, const uint16_t* object, const uint16_t* fill, Coord txmin, Coord txmax, Coord tymin,
                           Coord tymax, const POINT*, short, double scale, short mode, short layerOverride,
                           COLORREF layerColor, POINT* buffer, const Coord clip[4], short) {
  if (!object || !ReadableFill(fill) || !buffer) return 0;
  if (mode != kModeScreen && mode != kModeDevice && mode != kModePostScript && mode != kModeObjectHandler) return 0;
  Box ob, area;
  if (!ObjectArea(object, txmin, txmax, tymin, tymax, clip, &ob, &area)) return 0;
  Box cb;
  PatternContentBounds(fill, &cb);
  const Box tile = AtomBox(fill, kPatternBox);
  const int w = tile.xmax - tile.xmin, h = tile.ymax - tile.ymin;
  if (w < kSmallestTile || h < kSmallestTile || BoxIsEmpty(cb)) return 0;
  const int ox = AtomShort(fill, kPatternOffsetX), oy = AtomShort(fill, kPatternOffsetY);
  const bool page = AtomWord(fill, kPatternAlign) != 0;
  const int shiftX = page ? -ob.xmin - kPageBias : 0, shiftY = page ? -ob.ymin - kPageBias : 0;
  const int x0 = (ob.xmin - cb.xmax) + PositiveModulo(ox - tile.xmax + cb.xmax + shiftX, w);
  const int y0 = (ob.ymin - cb.ymax) + PositiveModulo(oy - tile.ymax + cb.ymax + shiftY, h);

  PatternCall call{dc, mode, scale, layerOverride, layerColor, buffer, area, HBRUSH(), 0};
  uint16_t result = 0;
  for (int x = x0, y = y0;;) {
    DrawCopy(call, fill, x, y);
    if (CheckUserAbort()) {
      result = 1;
      break;
    }
    if (cb.xmin + w + x < ob.xmax) {
      x += w;
    } else if (cb.ymin + h + y >= ob.ymax) {
      break;
    } else {
      y += h;
      x = x0;
    }
  }
  if (mode != kModePostScript && dc) {
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    if (call.brush) DeleteObject(call.brush);
  }
  return result;
}
