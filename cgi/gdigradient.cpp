// The built-in device's gradient fill (see gdigradient.h).
//
// Bands (types 1, 3 and any other but 0 and 2) are strips across the axis
// from the start point to the end point: the colour ramp's first band
// starts at the start point and each following one a step further, the
// step being the axis length over (band count - 1), so the band of the
// last colour begins at the end point and runs on to the far side of the
// box; the box before the start point takes the first colour. Every strip
// is widened across the axis to cover the shape's bounding box. An axis
// shorter than one device unit has no direction of its own: the bands
// then run left to right across the box.
//
// Rings (types 0 and 2) are centred on the start point. The outermost
// reaches the box corner farthest from it (type 0 a circle; type 2 an
// ellipse of the box's proportions, scaled until it holds every corner),
// and each ring inwards is smaller by 1/band count of that radius, the
// innermost being a disc of that size. Each ring is drawn as an annulus
// (its ellipse with the next one cut out), so that every pixel is painted
// once per pass and the exclusive-or sandwich cancels outside the shape.
#include "cgi/gdigradient.h"

#include "cgi/gdiemulation.h"
#include "cgi/gdihandlers.h"

#include <cgicurves.h>
#include <ddentry.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace cgi {

namespace {

constexpr int kColorEntries = 256;
constexpr double kDegenerateAxis = 1.0;  // device units
constexpr double kLevelAxis = 4.0;       // an axis this close to horizontal is taken as horizontal
constexpr COLORREF kPaletteWhite = 0x02FFFFFF;
constexpr int kMostRingPoints = 360;
constexpr const char kBeginSkip[] = "Begin Skip";
constexpr const char kEndSkip[] = "End Skip";

bool Ready() {
  GdiDrawState* s = TheDrawState();
  return TheDevice() && s && s->frames && s->outputDc;
}

void Comment(const void* bytes, int n) { Escape(TheDrawState()->outputDc, MFCOMMENT, n, bytes, nullptr); }
void BeginSkip() { Comment(kBeginSkip, int(sizeof kBeginSkip - 1)); }
void EndSkip() { Comment(kEndSkip, int(sizeof kEndSkip - 1)); }

void PutWord(uint8_t* p, int16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(uint16_t(v) >> 8);
}
void PutLong(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool Select(HGDIOBJ object) { return object && SelectObject(TheDrawState()->outputDc, object); }

// The frame's brush, or the stock white brush when it has none.
bool ReselectFrameBrush() {
  const GdiAttributeFrame& f = CurrentFrame();
  return Select(f.brush ? HGDIOBJ(f.brush) : GetStockObject(WHITE_BRUSH));
}

const uint8_t* DrawnColor(int16_t index) {
  return TheDrawState()->drawnTable + 3 * (uint16_t(index) % kColorEntries);
}

// Adds the ramp's colours to the colours collected for the palette,
// growing the list past its 256 entries when needed.
void CollectColors(GdiDrawState* s, const uint8_t* rgb, int n) {
  if (!s->colorListHandle || !s->colorList) return;
  uint32_t wanted = 3u * (uint32_t(s->colorListCount) + uint32_t(n));
  if (wanted > 0xFFFF * 3u) return;
  if (wanted > GlobalSize(s->colorListHandle)) {
    GlobalUnlock(s->colorListHandle);
    HGLOBAL grown = GlobalReAlloc(s->colorListHandle, wanted, GMEM_MOVEABLE);
    if (grown) s->colorListHandle = grown;
    s->colorList = static_cast<uint8_t*>(GlobalLock(s->colorListHandle));
    if (!grown || !s->colorList) {
      _PUSH_ER(CGI_ERR_MEMORY);
      return;
    }
  }
  std::memcpy(s->colorList + 3u * s->colorListCount, rgb, 3u * uint32_t(n));
  s->colorListCount = uint16_t(s->colorListCount + n);
}

void PrepareColors(GdiDrawState* s, const GdiInterpolatedInterior& in) {
  GdiGradient& g = s->gradient;
  bool there = g.type == 3;
  int n = there ? kGradientBands / 2 : kGradientBands;
  uint8_t from[3], to[3];
  std::memcpy(from, DrawnColor(in.words[4]), 3);
  std::memcpy(to, DrawnColor(in.words[5]), 3);
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < 3; ++c) {
      double step = (double(to[c]) - double(from[c])) / n;
      g.colors[3 * k + c] = uint8_t(std::trunc(from[c] + k * step));
    }
  g.bands = int16_t(there ? 2 * n - 1 : n);
  for (int k = n; k < g.bands; ++k) std::memcpy(g.colors + 3 * k, g.colors + 3 * (2 * n - 2 - k), 3);
  CollectColors(s, g.colors, g.bands);
}

bool Rings(int16_t type) { return type == 0 || type == 2; }

void PrepareGeometry(GdiDevice* d, GdiGradient& g, const GdiInterpolatedInterior& in) {
  CgiPoint16 ends[2] = {{in.words[0], in.words[1]}, {in.words[2], in.words[3]}};
  VdcToDevice(&d->transform, 2, ends);
  g.start = ends[0];
  g.end = ends[1];
  g.originX = g.start.x, g.originY = g.start.y;
  double dx = double(g.end.x) - g.start.x, dy = double(g.end.y) - g.start.y;
  if (std::fabs(dy) <= kLevelAxis) dy = 0;
  g.length = std::hypot(dx, dy);
  if (g.length < kDegenerateAxis) {
    g.originX = g.box[0], g.originY = (g.box[1] + g.box[3]) / 2.0;
    dx = 1, dy = 0;
    g.length = std::max(1, g.box[2] - g.box[0]);
  } else {
    dx /= g.length, dy /= g.length;
  }
  g.dirX = dx, g.dirY = dy;
  g.step = g.bands > 1 ? g.length / (g.bands - 1) : 0;
}

// ---- Bands -------------------------------------------------------------------------
// The extent of the box along the axis (t) and across it (s), from the origin.
struct Span {
  double tMin, tMax, sMin, sMax;
};
Span BoxSpan(const GdiGradient& g) {
  Span sp{1e300, -1e300, 1e300, -1e300};
  const double xs[2] = {double(g.box[0]), double(g.box[2])}, ys[2] = {double(g.box[1]), double(g.box[3])};
  for (double x : xs)
    for (double y : ys) {
      double t = (x - g.originX) * g.dirX + (y - g.originY) * g.dirY;
      double s = -(x - g.originX) * g.dirY + (y - g.originY) * g.dirX;
      sp.tMin = std::min(sp.tMin, t), sp.tMax = std::max(sp.tMax, t);
      sp.sMin = std::min(sp.sMin, s), sp.sMax = std::max(sp.sMax, s);
    }
  // One unit more on every side, so that rounding never leaves an edge.
  return {sp.tMin - 1, sp.tMax + 1, sp.sMin - 1, sp.sMax + 1};
}

CgiPoint16 AxisPoint(const GdiGradient& g, double t, double s) {
  return {cgicurves::RoundToCoord(g.originX + t * g.dirX - s * g.dirY),
          cgicurves::RoundToCoord(g.originY + t * g.dirY + s * g.dirX)};
}

// Makes and selects a solid brush of the ramp's colour k, deleting the
// previous one after; false (303 pushed) when that fails.
bool UseBandBrush(const GdiGradient& g, int k, HBRUSH* current) {
  const uint8_t* c = g.colors + 3 * k;
  HBRUSH brush = CreateSolidBrush(PALETTERGB(c[0], c[1], c[2]));
  if (!brush || !Select(brush)) {
    if (brush) DeleteObject(brush);
    _PUSH_ER(CGI_ERR_GDI);
    return false;
  }
  if (*current) DeleteObject(*current);
  *current = brush;
  return true;
}

bool FillStrip(const GdiGradient& g, const Span& sp, double t1, double t2) {
  CgiPoint16 q[5] = {AxisPoint(g, t1, sp.sMin), AxisPoint(g, t2, sp.sMin), AxisPoint(g, t2, sp.sMax),
                     AxisPoint(g, t1, sp.sMax), {}};
  q[4] = q[0];
  POINT p[5];
  for (int i = 0; i < 5; ++i) p[i] = {q[i].x, q[i].y};
  ClipScope clip;
  return Polygon(TheDrawState()->outputDc, p, 5) != FALSE;
}

void DrawBands(const GdiGradient& g) {
  if (g.step == 0) return;
  Span sp = BoxSpan(g);
  HBRUSH current = HBRUSH();
  bool ok = true;
  if (sp.tMin < 0) ok = UseBandBrush(g, 0, &current) && FillStrip(g, sp, sp.tMin, 0);
  for (int k = 0; ok && k < g.bands; ++k) {
    double t1 = k * g.step;
    double t2 = k + 1 < g.bands ? (k + 1) * g.step : std::max(sp.tMax, t1);
    if (t1 >= sp.tMax) break;
    ok = UseBandBrush(g, k, &current) && (t2 <= t1 || FillStrip(g, sp, t1, t2));
  }
  if (!ReselectFrameBrush()) _PUSH_ER(CGI_ERR_GDI);
  if (current) DeleteObject(current);
}

// ---- Rings -------------------------------------------------------------------------
// The outermost ring's semi-axes.
void OuterRadii(const GdiGradient& g, double* rx, double* ry) {
  double w = std::max(1, g.box[2] - g.box[0]), h = std::max(1, g.box[3] - g.box[1]);
  double farthest = 0;
  const double xs[2] = {double(g.box[0]), double(g.box[2])}, ys[2] = {double(g.box[1]), double(g.box[3])};
  for (double x : xs)
    for (double y : ys) {
      double dx = x - g.originX, dy = y - g.originY;
      farthest = std::max(farthest, g.type == 2 ? std::hypot(dx / w, dy / h) : std::hypot(dx, dy));
    }
  // A little more, so that the polygon's chords still cover the corners.
  farthest *= 1.02;
  *rx = g.type == 2 ? farthest * w : farthest;
  *ry = g.type == 2 ? farthest * h : farthest;
  *rx = std::max(*rx, 1.0) + 1, *ry = std::max(*ry, 1.0) + 1;
}

void RingPoints(const GdiGradient& g, double rx, double ry, int steps, std::vector<POINT>* out) {
  for (int i = 0; i <= steps; ++i) {
    double a = 2 * M_PI * i / steps;
    out->push_back({cgicurves::RoundToCoord(g.originX + rx * std::cos(a)),
                    cgicurves::RoundToCoord(g.originY + ry * std::sin(a))});
  }
}

void DrawRings(const GdiGradient& g) {
  GdiDrawState* s = TheDrawState();
  double rx, ry;
  OuterRadii(g, &rx, &ry);
  double flatness = s->flatness > 0 ? s->flatness : 0.5;
  int steps = cgicurves::ArcStepCount(2 * M_PI, std::max(rx, ry), flatness, kMostRingPoints);
  int n = g.bands;
  HBRUSH current = HBRUSH();
  SetPolyFillMode(s->outputDc, ALTERNATE);
  for (int i = 0; i < n; ++i) {
    double outer = double(n - i) / n, inner = double(n - i - 1) / n;
    std::vector<POINT> p;
    RingPoints(g, rx * outer, ry * outer, steps, &p);
    int counts[2] = {steps + 1, 0};
    if (i + 1 < n) {
      RingPoints(g, rx * inner, ry * inner, steps, &p);
      counts[1] = steps + 1;
    }
    if (!UseBandBrush(g, n - 1 - i, &current)) break;
    ClipScope clip;
    bool ok = counts[1] ? PolyPolygon(s->outputDc, p.data(), counts, 2) : Polygon(s->outputDc, p.data(), counts[0]);
    if (!ok) {
      _PUSH_ER(CGI_ERR_GDI);
      break;
    }
  }
  if (!ReselectFrameBrush()) _PUSH_ER(CGI_ERR_GDI);
  if (current) DeleteObject(current);
}

void WriteGradientInfo(const GdiGradient& g, const GdiInterpolatedInterior& in) {
  uint8_t info[kGradientInfoBytes];
  std::memcpy(info, "GINFO", 5);
  PutWord(info + 5, g.start.x);
  PutWord(info + 7, g.start.y);
  PutWord(info + 9, g.end.x);
  PutWord(info + 11, g.end.y);
  PutLong(info + 13, ColorIndexToRgb(in.words[4]));
  PutLong(info + 17, ColorIndexToRgb(in.words[5]));
  PutWord(info + 21, g.type);
  Comment(info, kGradientInfoBytes);
}

// The PostScript steps: on a PostScript printer whose job is not passed
// through, the shape becomes a clip path and the first pass stays off the page.
bool UsesClipPath(GdiDrawState* s) {
  if (s->setup && s->setup->postscriptPassThrough) return false;
  int16_t asked = CLIP_TO_PATH;
  return Escape(s->outputDc, QUERYESCSUPPORT, sizeof asked, &asked, nullptr) > 0;
}
void ClipToPath(HDC dc, int16_t mode) { Escape(dc, CLIP_TO_PATH, sizeof mode, &mode, nullptr); }
void IgnorePostScript(HDC dc, bool on) {
  int16_t flag = on ? 1 : 0;
  Escape(dc, POSTSCRIPT_IGNORE, sizeof flag, &flag, nullptr);
}

}  // namespace

bool FrameHasGradient() {
  GdiDrawState* s = TheDrawState();
  return Ready() && CurrentFrame().interiorStyle == kInteriorInterpolated && s->setup && s->setup->gradientComment;
}

void PrepareGradient(const CgiPoint16* points, int n) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!Ready() || !points || n < 1) return;
  const GdiInterpolatedInterior& in = CurrentFrame().interpolated;
  GdiGradient& g = s->gradient;
  g.type = in.words[6];
  GdiBox box = PointsBoundingBox(points, n);
  if (box.x1 > box.x2) box = {0, 0, 0, 0};
  g.box[0] = box.x1, g.box[1] = box.y1, g.box[2] = box.x2, g.box[3] = box.y2;
  PrepareColors(s, in);
  PrepareGeometry(d, g, in);
}

void DrawGradientFill(bool firstPass) {
  if (!Ready()) return;
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  HDC dc = s->outputDc;
  const GdiGradient& g = s->gradient;
  if (firstPass) WriteGradientInfo(g, f.interpolated);
  BeginSkip();
  if (!Select(GetStockObject(NULL_PEN))) _PUSH_ER(CGI_ERR_GDI);
  SetBkMode(dc, OPAQUE);
  if (SetBkColor(dc, kPaletteWhite) == CLR_INVALID) {
    _PUSH_ER(CGI_ERR_GDI);
    EndSkip();
    return;
  }
  SetROP2(dc, R2_NOTXORPEN);
  if (Rings(g.type))
    DrawRings(g);
  else
    DrawBands(g);
  SetROP2(dc, DrawingModeRop2(s->drawingMode));
  if (!firstPass) {
    if (f.dcBackColor >= 0 && SetBkColor(dc, ColorIndexToRgb(f.dcBackColor)) == CLR_INVALID) _PUSH_ER(CGI_ERR_GDI);
    SetBkMode(dc, f.backgroundMode == 1 ? TRANSPARENT : OPAQUE);
    if (!Select(f.pen ? HGDIOBJ(f.pen) : GetStockObject(BLACK_PEN))) _PUSH_ER(CGI_ERR_GDI);
  }
  EndSkip();
}

void DrawGradientShape(const CgiPoint16* points, int n, const std::function<bool(HDC)>& shape) {
  if (!Ready()) return;
  GdiDrawState* s = TheDrawState();
  HDC dc = s->outputDc;
  bool path = UsesClipPath(s);
  if (path) {
    ClipToPath(dc, CLIP_SAVE);
    PATHINFO none{};
    Escape(dc, BEGIN_PATH, sizeof none, &none, nullptr);
  }
  PrepareGradient(points, n);
  if (path) IgnorePostScript(dc, true);
  DrawGradientFill(true);
  if (path) IgnorePostScript(dc, false);
  SelectFillBrush();
  SelectEdgePen(kInteriorInterpolated);
  BeginSkip();
  if (!Select(GetStockObject(WHITE_BRUSH))) _PUSH_ER(CGI_ERR_GDI);
  if (!Select(GetStockObject(NULL_PEN))) _PUSH_ER(CGI_ERR_GDI);
  EndSkip();
  if (!shape(dc)) _PUSH_ER(CGI_ERR_GDI);
  if (path) {
    ClipToPath(dc, CLIP_INCLUSIVE);
    PATHINFO none{};
    Escape(dc, END_PATH, sizeof none, &none, nullptr);
  }
  DrawGradientFill(false);
  if (!ReselectFrameBrush()) _PUSH_ER(CGI_ERR_GDI);
  if (path) ClipToPath(dc, CLIP_RESTORE);
}

}  // namespace cgi
