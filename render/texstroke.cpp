// Textured strokes: the three entries that dispatch by effect code, and the
// Neon and Oil Paint strokes, each for the screen, devices and PostScript.
#include "base/busy.h"
#include "base/preferences.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "render/hooks.h"
#include "render/psoperators.h"
#include "render/random.h"
#include "render/renderstate.h"
#include "render/texstroke.h"
#include "render/viewmapping.h"
#include "render/views.h"

// Draws a line that carries a LineEffectAtom by choosing a stroke routine from its effect code,
// for a view, a device DC or PostScript. Each entry checks its pointers, gathers its arguments in
// a StrokeRequest, lets BeginState reset the shared TexStroke, then hands a Target to Dispatch.
// Neon and Oil Paint repeat whole-path strokes through StrokeCopy or StrokeCopyPS with changing
// width, colour or offset; the dab codes go on to the dab routines. TexStroke is one global, so
// BeginState must run before scatter and bitmap look-ups, and one stroke must end before the next
// begins.
TexturedStrokeState TexStroke{};
EffectTargetState EffectDeviceTarget = kAnyEffectTarget;

namespace {

constexpr RECT kWholeRange{-32767, -32767, 32767, 32767};
constexpr COLORREF kWhiteCore = RGB(255, 255, 255);
constexpr int kChannelMax = 255;
constexpr int kHueTurn = 360, kLightnessMax = 200;
constexpr int kNeonMinWidth = 2, kNeonRingStep = 2;
constexpr double kSpreadFactor = 0.707;
constexpr int kOilNumberShift = 4, kSizeDivisor = 256;
// The PostScript output flattens curves from this subdivision level.
constexpr short kPostScriptCurveLevel = 4;

// ---- colours -------------------------------------------------------------------

uint32_t DisplayOf(COLORREF c) {
  // The fields run blue, black, red, green. An RGB colour has its black already folded in, so
  // black is 0 here.
  DisplayColor d{GetBValue(c), 0, GetRValue(c), GetGValue(c)};
  return PackDisplayColor(d);
}

// The colour a look-up at the subpath's box centre (moved by dx, dy) gives,
// -1 when none.
int32_t BitmapAtBoxCentre(const StrokeRequest& rq, int dx, int dy) {
  const uint16_t* c = rq.container;
  if (AtomLength(c) < kSubpathBox + 4) return -1;
  int cx = (AtomShort(c, kSubpathBox + kBoxXMin) + AtomShort(c, kSubpathBox + kBoxXMax)) / 2;
  int cy = (AtomShort(c, kSubpathBox + kBoxYMin) + AtomShort(c, kSubpathBox + kBoxYMax)) / 2;
  // The look-up takes drawing units. The request's offset is added because a glyph's box is
  // relative to its character position.
  return RenderServices.bitmapColorAt(Coord(cx + rq.offsetX + dx), Coord(cy + rq.offsetY + dy));
}

// A null or short atom gives 0, which Dispatch treats like an unknown code: one plain stroke.
uint16_t EffectCode(const uint16_t* line) {
  if (!line || AtomLength(line) < kLineEffectWords) return 0;
  return AtomWord(line, kLineEffectCode);
}

// ---- the strokes of one ring or offset copy, by target ------------------------------

struct Target {
  EffectTarget kind;
  // Held by reference, so the request must outlive the Target; the entries keep it alive until
  // Dispatch returns.
  const StrokeRequest& rq;
  uint32_t display;  // PostScript: the line's display form
};

// Works on a copy of the request, so offsets are always added to the caller's own and do not build
// up from one copy to the next. PostScript goes through StrokeCopyPS instead.
void StrokeCopy(const Target& t, COLORREF colour, int16_t width, int16_t dx, int16_t dy) {
  StrokeRequest r = t.rq;
  r.colour = colour;
  r.width = width;
  r.offsetX = int16_t(r.offsetX + dx);
  r.offsetY = int16_t(r.offsetY + dy);
  if (t.kind == EffectTarget::Device)
    StrokePathAtoms(&r);
  else if (t.kind == EffectTarget::Screen)
    StrokePathOnScreen(r.hdc, r.container, r.points, r.firstChild, r.colour, r.width, r.line, r.offsetX, r.offsetY,
                       r.envelopeFlag);
}

void StrokeCopyPS(const Target& t, uint32_t display, int16_t width, int16_t dx, int16_t dy) {
  const StrokeRequest& r = t.rq;
  PSStrokeSubpath(r.hdc, r.container, r.firstChild, display, width, r.line, r.scale, int16_t(r.offsetX + dx),
                  int16_t(r.offsetY + dy), r.envelopeFlag);
}

// Only screen drawing can be interrupted; device and PostScript strokes run to their end.
bool Stopped(const Target& t) { return t.kind == EffectTarget::Screen && CheckUserAbort(); }

// ---- Neon ---------------------------------------------------------------------

int Step(int from, int to, int rings) {
  // At least 1, so a channel close to its goal still moves: 200 to 255 in 4 rings steps by 13, 250
  // to 255 in 10 rings by 1 instead of 0. The caller must clamp, as the minimum can overshoot, and
  // must pass at least one ring.
  int step = (to - from) / rings;
  return step < 1 ? 1 : step;
}

// The glow from the outside in: rings in the line colour, each lighter than
// the one around it, then a hairline white core.
short StrokeNeon(const Target& t) {
  const StrokeRequest& rq = t.rq;
  const bool screen = t.kind == EffectTarget::Screen;
  // A larger blend divisor gives fewer, coarser rings: divisor 4 makes the step 8 pixels instead
  // of 2.
  const int ringStep = screen ? kNeonRingStep * ScreenStepDivisor() : kNeonRingStep;
  const int mapped = screen ? MapViewLength(rq.width) : ScaleCoord(rq.scale, rq.width);
  int n = mapped < kNeonMinWidth ? kNeonMinWidth : mapped;
  // Keeps the ring count at 1 or more, so Step does not divide by zero.
  if (n < ringStep) n = ringStep;
  COLORREF colour = rq.colour;
  DisplayColor d = UnpackDisplayColor(t.display);
  if (TexStroke.referenceLocked) {
    int32_t ref = BitmapAtBoxCentre(rq, 0, 0);
    if (ref >= 0) {
      colour = COLORREF(ref);
      d = DisplayColor{GetBValue(colour), 0, GetRValue(colour), GetGValue(colour)};
    }
  }
  // For n = 10 and a step of 2 there are 5 colour steps, while the loop strokes widths 10, 8, 6
  // and 4. A channel starting at 0 then takes 0, 51, 102 and 153, leaving the last step to the
  // white core.
  const int rings = screen ? n / ringStep : n / 2;
  int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  // PostScript keeps black as a separate channel and fades it on its own, so the colour channels
  // are taken without black subtracted.
  if (t.kind == EffectTarget::PostScript) r = d.red, g = d.green, b = d.blue;
  const int sr = Step(r, kChannelMax, rings), sg = Step(g, kChannelMax, rings), sb = Step(b, kChannelMax, rings);
  int k = d.black;
  const int sk = Step(0, k, rings);
  short stop = 0;
  auto up = [](int v, int s) { return v + s > kChannelMax ? kChannelMax : v + s; };
  for (int w = n; w > kNeonMinWidth; w -= ringStep) {
    // The loop counts in device pixels, but the stroke routines expect drawing units and map them
    // again, so the width is converted back.
    int16_t width = screen ? DeviceToPageLength(Render.viewSlot, short(w)) : ScaleCoord(1.0 / rq.scale, Coord(w));
    if (width == 0) width = 1;
    if (t.kind == EffectTarget::PostScript) {
      DisplayColor ring{uint8_t(b), uint8_t(k), uint8_t(r), uint8_t(g)};
      StrokeCopyPS(t, PackDisplayColor(ring), width, 0, 0);
      // Black falls towards 0 while the other channels rise, so the inner rings lighten in all
      // four.
      k = k - sk < 0 ? 0 : k - sk;
    } else {
      StrokeCopy(t, RGB(r, g, b), width, 0, 0);
    }
    r = up(r, sr), g = up(g, sg), b = up(b, sb);
    if (Stopped(t)) {
      stop = 1;
      break;
    }
  }
  if (screen ? mapped >= kNeonMinWidth : n > kNeonMinWidth) {
    if (t.kind == EffectTarget::PostScript)
      StrokeCopyPS(t, DisplayOf(kWhiteCore), 1, 0, 0);
    else
      StrokeCopy(t, kWhiteCore, 1, 0, 0);
  }
  return stop;
}

// ---- Oil Paint ------------------------------------------------------------------

// The path stroked Number times in thinner strokes, each shifted by a
// bell-shaped offset and, with scatter, in a colour near the base.
short StrokeOilPaint(const Target& t) {
  const StrokeRequest& rq = t.rq;
  const bool screen = t.kind == EffectTarget::Screen;
  const uint16_t* e = rq.line;
  // Must come before the first random offset. Seeding once per path, not per stroke, lets the
  // strokes differ while the whole sequence repeats on redraw.
  SeedFromBox(rq.container);
  // Dropping 4 bits turns the byte into 0 to 15 strokes: 160 gives 10, and values below 16 are
  // raised to 1.
  int strokes = EffectParam(e, 1) >> kOilNumberShift;
  if (strokes < 1) strokes = 1;
  // Param 2 is a share of the line width in 256ths: 128 on a width of 40 gives 20. The product can
  // exceed 16 bits. The minimum of 1 also keeps a negative width, which means flatten only, from
  // reaching the stroke routines.
  int32_t w = int32_t(EffectParam(e, 2)) * rq.width / kSizeDivisor;
  int16_t width = int16_t(w < 1 ? 1 : w);
  int mapped = screen ? MapViewLength(rq.width) : ScaleCoord(rq.scale, rq.width);
  // The spread is in device pixels and grows with the mapped line width: 20 pixels give 14.
  int16_t spread = int16_t(mapped * kSpreadFactor);
  if (spread < 1) spread = 1;
  const COLORREF atomColour = EffectLineColor(e);
  COLORREF colour = atomColour;
  if (TexStroke.referenceLocked) {
    int32_t ref = BitmapAtBoxCentre(rq, 0, 0);
    if (ref >= 0) colour = COLORREF(ref);
  }
  SetScatterBase(colour);
  // The first PostScript stroke keeps the caller's packed colour, with its separate black, unless
  // the reference bitmap changed the colour. Later strokes use the form made from RGB.
  uint32_t display = t.kind == EffectTarget::PostScript && colour == atomColour ? t.display : DisplayOf(colour);
  for (int i = 0; i < strokes; ++i) {
    // Drawn in pixels, x before y, then converted to drawing units; swapping the two draws would
    // change how existing pictures look.
    int16_t gx = GaussianOffset(spread), gy = GaussianOffset(spread);
    int16_t dx = screen ? DeviceToPageLength(Render.viewSlot, gx) : ScaleCoord(1.0 / rq.scale, gx);
    int16_t dy = screen ? DeviceToPageLength(Render.viewSlot, gy) : ScaleCoord(1.0 / rq.scale, gy);
    if (t.kind == EffectTarget::PostScript)
      StrokeCopyPS(t, display, width, dx, dy);
    else
      StrokeCopy(t, colour, width, dx, dy);
    if (Stopped(t)) return 1;
    // Looks up the bitmap where this stroke landed, but the colour found serves the next stroke.
    // The scatter base must be renewed before ScatteredColor uses it.
    if (TexStroke.referenceLocked) {
      int32_t ref = BitmapAtBoxCentre(rq, dx, dy);
      SetScatterBase(ref >= 0 ? COLORREF(ref) : atomColour);
      colour = ref >= 0 ? COLORREF(ref) : atomColour;
    }
    // Scattered from the stored base, not from the previous stroke's colour, so the colours do not
    // drift away over many strokes.
    if (EffectScatters(e)) colour = ScatteredColor(e);
    display = DisplayOf(colour);
  }
  return 0;
}

// The result is nonzero only when the user stopped a screen stroke; the other targets give 0.
short Dispatch(const Target& t) {
  switch (EffectCode(t.rq.line)) {
    case kEffectNeon: return StrokeNeon(t);
    case kEffectOilPaint: return StrokeOilPaint(t);
    case kEffectSpray:
    case kEffectConfetti:
    case kEffectChips:
    case kEffectSpatter:
    case kEffectVerticalScratch:
    case kEffectHorizontalScratch:
    case kEffectRightDiagonalScratch:
    case kEffectLeftDiagonalScratch:
    case kEffectScratches:
      if (t.kind == EffectTarget::Screen) return StrokeDabEffectScreen(&t.rq);
      if (t.kind == EffectTarget::Device)
        StrokeDabEffect(&t.rq);
      else
        StrokeDabEffectPostScript(&t.rq);
      return 0;
    default: break;
  }
  // Any other code is an ordinary line.
  if (t.kind == EffectTarget::PostScript)
    StrokeCopyPS(t, t.display, t.rq.width, 0, 0);
  else
    StrokeCopy(t, t.rq.colour, t.rq.width, 0, 0);
  return 0;
}

void BeginState(EffectTarget target, const StrokeRequest& rq, const RECT& clip, short view, short referenceLocked) {
  // Clears everything first, so no pen, brush, counter or last colour of an earlier stroke carries
  // over.
  TexStroke = TexturedStrokeState{};
  TexStroke.target = target;
  TexStroke.dc = rq.hdc;
  TexStroke.effect = rq.line;
  TexStroke.clip = clip;
  TexStroke.view = view;
  TexStroke.scale = rq.scale;
  TexStroke.referenceLocked = referenceLocked;
  // The screen ignores the device target's y direction, even if a rendition has set it.
  TexStroke.yUp = target != EffectTarget::Screen && EffectDeviceTarget.logicalYUp;
}

}  // namespace

// ---- shared helpers ------------------------------------------------------------------

void SeedFromBox(const uint16_t* container) {
  int16_t sum = 0;
  if (AtomLength(container) >= kSubpathBox + 4)
    sum = int16_t(AtomShort(container, kSubpathBox + kBoxXMin) + AtomShort(container, kSubpathBox + kBoxYMin));
  // The sum wraps in 16 bits and is halved with its sign: 100 and 50 give 75, while a sum of -3
  // gives -2, seeded as 65534. An atom too short for a box seeds with 0.
  SeedRandom(uint16_t(int16_t(sum >> 1)));
}

int ScreenStepDivisor() {
  int d = FramePreferences.blendDivisor;
  // Unlisted preference values count as 1, so a zero cannot reach the ring step that Neon divides
  // by.
  return d == 1 || d == 2 || d == 4 || d == 10 ? d : 1;
}

uint8_t EffectParam(const uint16_t* effect, int number) {
  if (!effect || AtomLength(effect) < kLineEffectWords) return 0;
  // Parameters are numbered from 1; number must lie in 1 to 8, as it is not checked here.
  return AtomByte(effect, kLineEffectParamsByte + number - 1);
}

// Reads the atom without a length check; Oil Paint gets here only after EffectCode has checked it.
// Black is taken from each channel with a floor of 0: with black 50, red 200 becomes 150 and red
// 30 becomes 0.
COLORREF EffectLineColor(const uint16_t* effect) {
  int blue = AtomByte(effect, kLineColorDisplayByte), black = AtomByte(effect, kLineColorDisplayByte + 1);
  int red = AtomByte(effect, kLineColorDisplayByte + 2), green = AtomByte(effect, kLineColorDisplayByte + 3);
  auto less = [black](int v) { return v > black ? v - black : 0; };
  return RGB(less(red), less(green), less(blue));
}

void SetScatterBase(COLORREF colour) {
  RgbToHsl(GetRValue(colour), GetGValue(colour), GetBValue(colour), &TexStroke.hue, &TexStroke.saturation,
           &TexStroke.lightness);
}

bool EffectScatters(const uint16_t* effect) { return EffectParam(effect, 3) || EffectParam(effect, 4); }

COLORREF ScatteredColor(const uint16_t* effect) {
  // Hue is a circle, so it wraps: 350 moved by 20 becomes 10, and 5 moved by -15 becomes 350.
  int hue = TexStroke.hue + UniformOffset(EffectParam(effect, 3));
  if (hue < 0)
    hue += kHueTurn;
  else if (hue > kHueTurn)
    hue -= kHueTurn;
  // Lightness runs from 0 to 200 and is clamped, not wrapped, so a light colour cannot jump to a
  // dark one. Param 4 is halved first: 200 asks for a range of 100.
  int lightness = TexStroke.lightness + UniformOffset(int16_t(EffectParam(effect, 4) / 2));
  if (lightness < 0) lightness = 0;
  if (lightness > kLightnessMax) lightness = kLightnessMax;
  int16_t r, g, b;
  HslToRgb(int16_t(hue), TexStroke.saturation, int16_t(lightness), &r, &g, &b);
  return RGB(r, g, b);
}

int32_t EffectBitmapColorAt(int x, int y) {
  short page[2];
  // The point is turned back into drawing units by the stroke's scale or by the view. A screen
  // stroke has scale 0, so it must take the view branch.
  if (TexStroke.view == kEffectNoView) {
    POINT p;
    UnscalePoint(Coord(x), Coord(y), &p, TexStroke.scale);
    page[0] = short(p.x);
    page[1] = short(p.y);
  } else {
    DeviceToPagePoint(TexStroke.view, short(x), short(y), page);
  }
  return RenderServices.bitmapColorAt(page[0], page[1]);
}

// ---- entries ------------------------------------------------------------------------

void DrawPathWithEffect(const StrokeRequest* request) {
  if (!request || !request->line || !request->container) return;
  BeginState(EffectTarget::Device, *request, EffectDeviceTarget.deviceClip, kEffectNoView,
             EffectDeviceTarget.referenceLocked);
  Dispatch(Target{EffectTarget::Device, *request, 0});
}

short DrawPathWithEffectScreen(HDC dc, const uint16_t* container, POINT* points, const uint16_t* firstChild,
                               COLORREF colour, int16_t width, const uint16_t* line, int16_t offsetX,
                               int16_t offsetY, uint16_t envelopeFlag) {
  if (!line || !container) return 0;
  // The scale of 0.0 is a filler: the screen paths convert lengths through the view instead.
  StrokeRequest rq{dc, container, points, firstChild, colour, width, line, offsetX, offsetY, 0.0, envelopeFlag};
  BeginState(EffectTarget::Screen, rq, Render.deviceClip, Render.viewSlot, Render.referenceLocked);
  return Dispatch(Target{EffectTarget::Screen, rq, 0});
}

void DrawPathWithEffectPostScript(HDC dc, const uint16_t* container, POINT* points, const uint16_t* firstChild,
                                  uint32_t display, int16_t width, const uint16_t* line, double scale,
                                  int16_t offsetX, int16_t offsetY, uint16_t envelopeFlag) {
  if (!line || !container) return;
  DisplayColor d = UnpackDisplayColor(display);
  auto less = [&d](int v) { return v > d.black ? v - d.black : 0; };
  // The RGB form with black folded in serves code that needs a COLORREF; the packed form travels
  // in the Target, so whole strokes keep their black.
  COLORREF colour = RGB(less(d.red), less(d.green), less(d.blue));
  StrokeRequest rq{dc, container, points, firstChild, colour, width, line, offsetX, offsetY, scale, envelopeFlag};
  BeginState(EffectTarget::PostScript, rq, kWholeRange, kEffectNoView, EffectDeviceTarget.referenceLocked);
  // The flattened points of the dabs come from the device stroke at the
  // PostScript output's own subdivision level.
  short level = CurrentViewMapping.maxLevel;
  // The level belongs to the shared view mapping, so it must be put back after Dispatch; an early
  // return between would leave later drawing at this level.
  CurrentViewMapping.maxLevel = kPostScriptCurveLevel;
  Dispatch(Target{EffectTarget::PostScript, rq, display});
  CurrentViewMapping.maxLevel = level;
}
