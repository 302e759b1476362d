// The working state of one textured stroke, shared by the Neon and Oil
// Paint strokes and the dab effects, and the dab stamps themselves. The
// entries (render/strokes.h) set it up for their target; it is valid until
// the stroke ends.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "render/strokes.h"

// Effect codes of a LineEffectAtom.
constexpr uint16_t kEffectSpray = 100, kEffectConfetti = 101, kEffectChips = 102, kEffectSpatter = 103,
                   kEffectVerticalScratch = 104, kEffectHorizontalScratch = 105,
                   kEffectRightDiagonalScratch = 106, kEffectLeftDiagonalScratch = 107, kEffectScratches = 108,
                   kEffectOilPaint = 110, kEffectNeon = 250;

// The view value that says bitmap look-ups unscale device points by the
// stroke's scale instead of asking a view.
constexpr short kEffectNoView = -1;

enum class EffectTarget { Screen, Device, PostScript };

struct TexturedStrokeState {
  EffectTarget target;
  HDC dc;
  const uint16_t* effect;       // the LineEffectAtom
  COLORREF current, last;       // the dab colour, and the one the pen or brush has
  int16_t hue, saturation, lightness;  // the base of the colour scatter
  int16_t radius, size;         // scatter radius and dab size, device pixels
  int16_t dabCount;             // dabs per stamp minus one
  int16_t interval;             // counted points between stamps
  int16_t counter;
  HPEN pen;
  HBRUSH brush;
  RECT clip;                    // dabs whose reach lies outside are skipped
  short view;                   // bitmap look-ups: the view, or kEffectNoView
  double scale;                 // with kEffectNoView: drawing units to device pixels
  short referenceLocked;
  uint16_t stampCode;           // the effect whose stamp is walked
  bool yUp;                     // the DC's logical y grows upward
};
extern TexturedStrokeState TexStroke;

// The parameter bytes 1 to 8 of the atom.
uint8_t EffectParam(const uint16_t* effect, int number);
// The line colour of the atom with black folded in.
COLORREF EffectLineColor(const uint16_t* effect);
// Makes the colour the base of the scatter (its hue, saturation, lightness).
void SetScatterBase(COLORREF colour);
// The base colour with its hue and lightness scattered by Param 3 and 4.
COLORREF ScatteredColor(const uint16_t* effect);
// Whether Param 3 or Param 4 scatters the colour.
bool EffectScatters(const uint16_t* effect);

// Seeds the random generator from the container's box: half the sum of
// its xmin and ymin, in 16 bits.
void SeedFromBox(const uint16_t* container);
// The "Blend on screen" divisor: 1, 2, 4 or 10 (1 for any other value).
int ScreenStepDivisor();

// The reference bitmap's colour at a device point, -1 when it gives none.
int32_t EffectBitmapColorAt(int x, int y);

// The dab effects of the three targets.
void StrokeDabEffect(const StrokeRequest* request);
short StrokeDabEffectScreen(const StrokeRequest* request);
void StrokeDabEffectPostScript(const StrokeRequest* request);

// The stamp the walk calls at every pixel of the flattened path.
void StampDab(int x, int y, int ux, int uy);

// Pen-nib stamps of the freehand tool's calligraphic feedback: a line
// across the nib's direction, or a round dot, of radius value, into the DC
// and nib type set here: the line nibs with the DC's pen, the round nib
// with its brush. The walk's direction and slope are not used.
constexpr short kNibBackslash = 1, kNibSlash = 2, kNibHorizontal = 3, kNibVertical = 4, kNibRound = 0;
struct PenNibState {
  HDC dc;
  short nibType;
};
extern PenNibState PenNib;
void StampPenNib(int x, int y, int radius, int ux, int uy, int dv);
