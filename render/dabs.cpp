// The dab effects: the path flattened into device points, a walk over every
// pixel of it, and at every few counted pixels a stamp of a few dabs
// scattered round the pixel, each in a colour scattered round the line's.
// Also the pen-nib stamps of the freehand tool's feedback.
#include "base/busy.h"
#include "model/atoms.h"
#include "render/hooks.h"
#include "render/linewalk.h"
#include "render/outputpalette.h"
#include "render/random.h"
#include "render/renderstate.h"
#include "render/texstroke.h"
#include "render/viewmapping.h"

PenNibState PenNib{};

namespace {

constexpr double kSpreadFactor = 0.707;
constexpr int kSizeDivisor = 256;
constexpr int kDensityShift = 4, kDensityStep = 16;
constexpr int kMaxDabsPerRadius = 2;
constexpr int kMinDabSize = 2;
constexpr int kThinPen = 1, kHairPen = 0;
constexpr int kSeparator = -1;  // the point (-1, -1) between flattened subpaths

bool UsesBrush(uint16_t code) { return code == kEffectConfetti || code == kEffectChips || code == kEffectSpatter; }
bool TurnsWithPath(uint16_t code) { return code == kEffectScratches || code == kEffectChips; }

// The pen a dab line is drawn with, remade when the colour changes.
void RemakePen(COLORREF colour, int width) {
  SelectObject(TexStroke.dc, GetStockObject(BLACK_PEN));
  if (TexStroke.pen) DeleteObject(TexStroke.pen);
  TexStroke.pen = RenderServices.createPalettePen(PS_SOLID, width, colour);
  if (TexStroke.pen) SelectObject(TexStroke.dc, TexStroke.pen);
}

void RemakeBrush(COLORREF colour) {
  SelectObject(TexStroke.dc, GetStockObject(BLACK_BRUSH));
  if (TexStroke.brush) DeleteObject(TexStroke.brush);
  TexStroke.brush = RenderServices.createPaletteBrush(colour);
  if (TexStroke.brush) SelectObject(TexStroke.dc, TexStroke.brush);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y2);
}

// One dab of the effect at (cx, cy); (ux, uy) is the walk's direction
// scaled to the dab size.
void DrawDab(int cx, int cy, int ux, int uy) {
  const int s = TexStroke.size;
  // The diagonals' slant as seen on the page, whichever way the y axis runs.
  const int sy = TexStroke.yUp ? -s : s;
  HDC dc = TexStroke.dc;
  switch (TexStroke.stampCode) {
    case kEffectVerticalScratch: Line(dc, cx, cy - s, cx, cy + s); break;
    case kEffectHorizontalScratch: Line(dc, cx - s, cy, cx + s, cy); break;
    case kEffectRightDiagonalScratch: Line(dc, cx - s, cy - sy, cx + s, cy + sy); break;
    case kEffectLeftDiagonalScratch: Line(dc, cx - s, cy + sy, cx + s, cy - sy); break;
    case kEffectScratches: Line(dc, cx - ux, cy - uy, cx + ux, cy + uy); break;
    case kEffectSpatter:
      SelectCachedBrush(dc, TexStroke.current);
      Ellipse(dc, cx - s, cy - s, cx + s - 1, cy + s - 1);
      break;
    case kEffectConfetti:
      // Without a brush (its making failed) nothing is drawn until the
      // next colour makes one.
      if (!TexStroke.brush) break;
      SelectObject(dc, TexStroke.brush);
      Rectangle(dc, cx - s, cy - s, cx + s, cy + s);
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      break;
    case kEffectChips: {
      POINT p[4] = {{cx + 2 * ux, cy + 2 * uy}, {cx - uy, cy + ux}, {cx + uy, cy - ux}, {cx + 2 * ux, cy + 2 * uy}};
      Polygon(dc, p, 4);
      break;
    }
    default: Line(dc, cx, cy, cx + 1, cy); break;
  }
}

// The colour of one dab: the reference bitmap's at the look-up point when
// it gives one, then scattered; the pen or brush follows a change.
void TakeDabColour(int lookX, int lookY) {
  if (TexStroke.referenceLocked) {
    int32_t ref = EffectBitmapColorAt(lookX, lookY);
    if (ref >= 0) {
      TexStroke.current = RenderServices.separateRgbColor(COLORREF(ref));
      SetScatterBase(TexStroke.current);
    }
  }
  if (EffectScatters(TexStroke.effect))
    TexStroke.current = RenderServices.separateRgbColor(ScatteredColor(TexStroke.effect));
  if (TexStroke.current == TexStroke.last) return;
  uint16_t code = TexStroke.stampCode;
  if (!UsesBrush(code))
    RemakePen(TexStroke.current, kThinPen);
  else if (code != kEffectSpatter)
    RemakeBrush(TexStroke.current);
  TexStroke.last = TexStroke.current;
}

struct DabSetup {
  COLORREF base;
  int radius, size;
  int dabCount, interval;
};

// Sets the state up and selects the drawing tools. A dab size below 2
// pixels draws Spray, with Spray's pen.
void BeginDabs(const StrokeRequest& rq, const DabSetup& d) {
  TexStroke.current = TexStroke.last = d.base;
  SetScatterBase(d.base);
  TexStroke.pen = HPEN();
  TexStroke.brush = HBRUSH();
  TexStroke.radius = int16_t(d.radius);
  TexStroke.size = int16_t(d.size);
  uint16_t code = AtomWord(rq.line, kLineEffectCode);
  TexStroke.stampCode = d.size < kMinDabSize ? kEffectSpray : code;
  int count = d.dabCount;
  if (d.radius <= 0)
    count = 0;
  else if (count / d.radius > kMaxDabsPerRadius)
    count = kMaxDabsPerRadius * d.radius;
  TexStroke.dabCount = int16_t(count);
  TexStroke.interval = int16_t(d.interval);
  TexStroke.counter = 0;
  HDC dc = TexStroke.dc;
  if (UsesBrush(TexStroke.stampCode)) {
    TexStroke.brush = RenderServices.createPaletteBrush(d.base);
    SelectObject(dc, TexStroke.brush ? HGDIOBJ(TexStroke.brush) : GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    return;
  }
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  // PostScript draws Spray and Scratches with the device's thinnest line.
  bool hair = TexStroke.target == EffectTarget::PostScript &&
              (TexStroke.stampCode == kEffectSpray || TexStroke.stampCode == kEffectScratches);
  TexStroke.pen = RenderServices.createPalettePen(PS_SOLID, hair ? kHairPen : kThinPen, d.base);
  SelectObject(dc, TexStroke.pen ? HGDIOBJ(TexStroke.pen) : GetStockObject(BLACK_PEN));
}

void EndDabs() {
  SelectObject(TexStroke.dc, GetStockObject(BLACK_BRUSH));
  if (TexStroke.brush) DeleteObject(TexStroke.brush);
  SelectObject(TexStroke.dc, GetStockObject(BLACK_PEN));
  if (TexStroke.pen) DeleteObject(TexStroke.pen);
  TexStroke.pen = HPEN();
  TexStroke.brush = HBRUSH();
}

// Walks every segment of the flattened points (subpaths separated by the
// separator point); on the screen a stop ends the walk after a segment.
short WalkPoints(const POINT* points, short last, bool poll) {
  for (int i = 0; i < last;) {
    if (points[i + 1].x == kSeparator && points[i + 1].y == kSeparator) {
      i += 2;
      continue;
    }
    WalkLine(points[i], points[i + 1], StampDab);
    ++i;
    if (poll && CheckUserAbort()) return 1;
  }
  return 0;
}

// Dabs per stamp minus one, and the counted points between stamps, for a
// density thinned by the divisor (1 off the screen).
int DabCount(int density, int divisor) { return density / divisor / kDensityStep; }
int StampInterval(int density, int divisor) { return kDensityStep + (-1 - density) / divisor / kDensityStep; }

// The device and PostScript forms: points scaled by the request's scale.
void ScaledDabs(const StrokeRequest* rq, COLORREF base) {
  SeedFromBox(rq->container);
  int density = EffectParam(rq->line, 1);
  DabSetup d{base, ScaleCoord(rq->scale, Coord(int(rq->width * kSpreadFactor))),
             ScaleCoord(rq->scale, Coord(int32_t(EffectParam(rq->line, 2)) * rq->width / kSizeDivisor)),
             density >> kDensityShift, StampInterval(density, 1)};
  StrokeRequest flatten = *rq;
  flatten.width = -1;
  short last = StrokePathAtoms(&flatten);
  BeginDabs(*rq, d);
  WalkPoints(rq->points, last, false);
  EndDabs();
}

}  // namespace

void StampDab(int x, int y, int ux, int uy) {
  const uint16_t code = TexStroke.stampCode;
  const int reach = TexStroke.radius + (code == kEffectSpray ? 0 : TexStroke.size);
  const RECT& clip = TexStroke.clip;
  if (x + reach < clip.left || x - reach > clip.right || y + reach < clip.top || y - reach > clip.bottom) return;
  if (TexStroke.counter++ != TexStroke.interval) return;
  TexStroke.counter = 0;
  int sx = 0, sy = 0;
  if (TurnsWithPath(code)) {
    sx = int(int32_t(ux) * TexStroke.size / kWalkDirectionLength);
    sy = int(int32_t(uy) * TexStroke.size / kWalkDirectionLength);
  }
  if (code == kEffectSpatter) ResetBrushCache();
  for (int i = 0; i <= TexStroke.dabCount; ++i) {
    int gx = GaussianOffset(TexStroke.radius);
    int gy = GaussianOffset(TexStroke.radius);
    int cx = x + gx, cy = y + gy;
    if (code == kEffectChips)
      TakeDabColour(x + sx, y + sy);
    else
      TakeDabColour(cx, cy);
    DrawDab(cx, cy, sx, sy);
  }
  if (code == kEffectSpatter) ReleaseCachedBrush(TexStroke.dc);
}

void StrokeDabEffect(const StrokeRequest* request) {
  ScaledDabs(request, RenderServices.separateRgbColor(EffectLineColor(request->line)));
}

void StrokeDabEffectPostScript(const StrokeRequest* request) {
  // The entry has folded the display form's black into the request's colour.
  ScaledDabs(request, RenderServices.separateRgbColor(request->colour));
}

short StrokeDabEffectScreen(const StrokeRequest* rq) {
  SeedFromBox(rq->container);
  int density = EffectParam(rq->line, 1), divisor = ScreenStepDivisor();
  DabSetup d{RenderServices.separateRgbColor(EffectLineColor(rq->line)), MapViewLength(int(rq->width * kSpreadFactor)),
             MapViewLength(int32_t(EffectParam(rq->line, 2)) * rq->width / kSizeDivisor), DabCount(density, divisor),
             StampInterval(density, divisor)};
  short last = StrokePathOnScreen(rq->hdc, rq->container, rq->points, rq->firstChild, rq->colour, -1, rq->line,
                                  rq->offsetX, rq->offsetY, rq->envelopeFlag);
  BeginDabs(*rq, d);
  short stop = WalkPoints(rq->points, last, true);
  EndDabs();
  // The renderer's cached pen and brush are selected again for what it
  // draws next.
  if (Render.pen) SelectObject(rq->hdc, Render.pen);
  if (Render.brush) SelectObject(rq->hdc, Render.brush);
  return stop;
}

void StampPenNib(int x, int y, int r, int, int, int) {
  HDC dc = PenNib.dc;
  switch (PenNib.nibType) {
    case kNibBackslash: Line(dc, x - r, y - r, x + r, y + r); break;
    case kNibSlash: Line(dc, x - r, y + r, x + r, y - r); break;
    case kNibHorizontal: Line(dc, x - r, y, x + r, y); break;
    case kNibVertical: Line(dc, x, y - r, x, y + r); break;
    default:
      // The round nib is drawn with the null pen, so its smallest size sets
      // its one pixel with the brush.
      if (r > 1)
        Ellipse(dc, x - r, y - r, x + r - 1, y + r - 1);
      else
        PatBlt(dc, x, y, 1, 1, PATCOPY);
      break;
  }
}
