// The linear and radial gradient fills: a sequence of flat-coloured bands,
// each laid over the ones before it. The caller has confined the DC (or the
// PostScript path) to the object's outline, so the bands are drawn larger
// than the object and never clipped here.
#include "render/blendfills.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/busy.h"
#include "base/coord.h"
#include "base/globalblock.h"
#include "base/preferences.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/outputpalette.h"
#include "render/psoperators.h"
#include "render/separation.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"
#include "render/views.h"

namespace {

constexpr double kRadiansPerTenth = 0.001745329252;
constexpr float kBlackGeneration = 0.5f;
constexpr int kColourLevels = 256;
// The linear bands overlap the box by 2 units at each end and by N units
// at the sides.
constexpr double kGradientOverhang = 2.0;
// The fast screen path advances the bands in integers while the first band
// lies within this device range.
constexpr double kFastPathLimit = 20000.0;
// Screen bands are merged until they are wider than this many pixels (with a
// reduced "Blend on screen", the wider limit).
constexpr short kLinearMergePixels = 1, kLinearMergePixelsReduced = 4;
constexpr short kRadialMergePixels = 1, kRadialMergePixelsReduced = 2;
// The outermost radial band lies this far outside the farthest corner.
constexpr double kRadialOverhang = 4.0;
constexpr int kPercent = 100;
constexpr int kMaxBandCount = 32767;
// The last byte of an ordinary colour value.
constexpr uint8_t kOrdinaryColourMarker = 128;

Coord Clamp16(double v) { return RoundToShort(v); }

struct Vec {
  double x;
  double y;
};
Vec operator+(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y}; }
Vec operator*(double k, Vec a) { return Vec{k * a.x, k * a.y}; }

// The box word of a container the blended fills can fill; -1 for others.
int BoxWordOf(const uint16_t* container) {
  switch (AtomTypeByte(container)) {
    case AT_SUBPATH: return kSubpathBox;
    case AT_TEXT_LINE: return kLineBox;
    default: return -1;
  }
}

struct FillBox {
  Coord xmin, xmax, ymin, ymax;
};

FillBox BoxOf(const uint16_t* container, int word) {
  return FillBox{AtomShort(container, word + kBoxXMin), AtomShort(container, word + kBoxXMax),
                 AtomShort(container, word + kBoxYMin), AtomShort(container, word + kBoxYMax)};
}

// The colour atom at `at`, when a whole one lies within the container.
const uint16_t* ColourAtomAt(const uint16_t* at, const uint16_t* end) {
  if (!at || end - at < kSolidFillWords) return nullptr;
  if (AtomTypeByte(at) != AT_FILL || AtomLength(at) < kSolidFillWords || AtomLength(at) > end - at) return nullptr;
  return at;
}

uint32_t DisplayFormOf(const uint16_t* colour) {
  return PackDisplayColor(DisplayColor{AtomByte(colour, kColorDisplayByte), AtomByte(colour, kColorDisplayByte + 1),
                                       AtomByte(colour, kColorDisplayByte + 2),
                                       AtomByte(colour, kColorDisplayByte + 3)});
}

int Floored(int v) { return v > 0 ? v : 0; }

COLORREF DisplayToRgb(const int16_t d[4]) {
  int black = d[1];
  return RGB(Floored(d[2] - black), Floored(d[3] - black), Floored(d[0] - black));
}

// The reference bitmap's colour mixed half and half into a display form.
uint32_t MixReference(uint32_t display, COLORREF ref) {
  DisplayColor d = UnpackDisplayColor(display);
  d.black = uint8_t(d.black / 2);
  d.red = uint8_t((GetRValue(ref) + d.red) / 2);
  d.green = uint8_t((GetGValue(ref) + d.green) / 2);
  d.blue = uint8_t((GetBValue(ref) + d.blue) / 2);
  return PackDisplayColor(d);
}

// ------------------------------------------------------------ one fill call

// What one call of a blended fill works with, set up by BlendCall's
// constructor and restored by its destructor whatever the call did.
class BlendCall {
 public:
  BlendCall(HDC dc, const uint16_t* container, const uint16_t* params, int paramWords, short mode, double scale)
      : dc_(dc), container_(container), mode_(mode), scale_(scale) {
    if (Render.colorMode == kColorModeCube) {
      Render.colorMode = kColorModeCubeFine;
      switchedMode_ = true;
    }
    ResetBrushCache();
    // A PostScript page allows the bands its halftone screen can show.
    if (mode == FRM_POSTSCRIPT && PostScript.gradientSteps > 0) MaxFillSteps = PostScript.gradientSteps;
    ready_ = Prepare(params, paramWords);
  }
  ~BlendCall() {
    ReleaseCachedBrush(dc_);
    if (switchedMode_) {
      Render.colorMode = kColorModeCube;
      RenderServices.setMaxFillSteps(Render.colorMode);
    }
  }
  BlendCall(const BlendCall&) = delete;
  BlendCall& operator=(const BlendCall&) = delete;

  bool ready() const { return ready_; }
  HDC dc() const { return dc_; }
  short mode() const { return mode_; }
  // The screen mapping this rendition was set up with (a thumbnail's own,
  // not the live view's).
  const ViewMapping& mapping() const { return mapping_; }
  double scale() const { return scale_; }
  const uint16_t* container() const { return container_; }
  const FillBox& box() const { return box_; }
  BandPlan& plan() { return plan_; }
  short divisor() const { return divisor_; }

  // Selects the colour of step i (0 the start colour, span the end colour).
  void SelectStep(int i) { Select(BlendColourAt(ends_, i < 0 ? 0 : i, plan_.e - plan_.s)); }
  void SelectStart() { SelectStep(0); }
  void SelectEnd() { Select(BlendColourAt(ends_, 1, 1)); }

 private:
  // A blend by hue passes through colours that neither end holds, so on a
  // separation plate each band is separated by itself; a straight blend of
  // the separated ends gives the same inks.
  void Select(const BandColour& c) {
    if (mode_ == FRM_POSTSCRIPT)
      PSSetColor(separateBands_ ? *SeparateColor(FK_COLOR, c.ink) : c.ink);
    else
      SelectCachedBrush(dc_, separateBands_ ? RenderServices.separateRgbColor(c.rgb) : c.rgb);
  }

  bool Prepare(const uint16_t* params, int paramWords) {
    if (!container_ || !params) return false;
    int boxWord = BoxWordOf(container_);
    uint16_t containerLength = AtomLength(container_);
    if (boxWord < 0 || containerLength < boxWord + 4) return false;
    const uint16_t* end = container_ + containerLength;
    if (params < container_ || params >= end || AtomLength(params) < paramWords || AtomLength(params) > end - params)
      return false;
    const uint16_t* first = ColourAtomAt(params + AtomLength(params), end);
    const uint16_t* second = first ? ColourAtomAt(first + AtomLength(first), end) : nullptr;
    if (!second) return false;
    box_ = BoxOf(container_, boxWord);
    uint32_t c1 = DisplayFormOf(first), c2 = DisplayFormOf(second);
    // The reference bitmap's colour at the middle of the box (the sums in
    // 16 bits, halved toward zero, as the other fills take it).
    int32_t ref = -1;
    if (FillReferenceLocked(mode_))
      ref = RenderServices.bitmapColorAt(short(int16_t(box_.xmin + box_.xmax) / 2),
                                         short(int16_t(box_.ymin + box_.ymax) / 2));
    if (ref >= 0) {
      c1 = MixReference(c1, COLORREF(ref));
      c2 = MixReference(c2, COLORREF(ref));
    }
    // The steps, blends and flags words sit at the same places in both
    // parameter atoms but for the flags.
    bool byHue = (AtomWord(params, paramWords == kGradientWords ? kGradFlags : kRadFlags) & FILL_BLEND_HUE) != 0;
    separateBands_ = byHue && mode_ != FRM_SCREEN;
    if (mode_ != FRM_SCREEN && !byHue) {
      c1 = RenderServices.separateDisplayColor(AtomFlagByte(first), c1);
      c2 = RenderServices.separateDisplayColor(AtomFlagByte(second), c2);
    }
    plan_ = PlanBands(AtomWord(params, kGradSteps), AtomWord(params, kGradStartBlend), AtomWord(params, kGradEndBlend),
                      byHue, c1, c2);
    ends_ = MakeBlendEnds(byHue, c1, c2);
    divisor_ = FramePreferences.blendDivisor > 0 ? FramePreferences.blendDivisor : 1;
    if (mode_ == FRM_SCREEN) {
      auto reduce = [this](short v) { return short(v / divisor_ ? v / divisor_ : 1); };
      plan_ = BandPlan{reduce(plan_.n), reduce(plan_.s), reduce(plan_.e)};
    }
    return true;
  }

  HDC dc_;
  const uint16_t* container_;
  short mode_;
  ViewMapping mapping_ = CurrentViewMapping;
  double scale_;
  bool switchedMode_ = false;
  bool ready_ = false;
  bool separateBands_ = false;
  FillBox box_{};
  BandPlan plan_{1, 1, 1};
  BlendEnds ends_{};
  short divisor_ = 1;
};

void HalvePlan(BandPlan& p) { p = BandPlan{short(p.n / 2), short(p.s / 2), short(p.e / 2)}; }
void LiftPlan(BandPlan& p) {
  if (p.n == 0) p.n = 1;
  if (p.s == 0) p.s = 1;
  if (p.e == 0) p.e = 1;
}

// The device length of a drawing length held in a double (clamped to 16 bits).
short DeviceLength(const ViewMapping& mapping, double length) {
  return RoundToShort(Clamp16(std::fabs(length)) * mapping.scale);
}

// A drawing point in device units for a GDI target other than the screen.
POINT DevicePoint(const BlendCall& call, Vec p) {
  POINT out;
  ScalePoint(Clamp16(p.x), Clamp16(p.y), &out, call.scale());
  return out;
}

// ------------------------------------------------------------ linear bands

struct LinearPlan {
  Vec a0;    // the start corner of the first band
  Vec z;     // the far corner at the end of the fill
  Vec step;  // from one band's start edge to the next
  Vec side;  // along a band's start edge
};

LinearPlan PlanLinear(const FillBox& b, short angle, short n) {
  double theta = angle * kRadiansPerTenth;
  double s = std::sin(theta), c = std::cos(theta);
  double corners[3][2] = {{double(b.xmax), double(b.ymin)}, {double(b.xmin), double(b.ymax)},
                          {double(b.xmax), double(b.ymax)}};
  double xmin = b.xmin, xmax = b.xmin, ymin = b.ymin, ymax = b.ymin;
  for (auto& p : corners) {
    RotatePointAbout(p, b.xmin, b.ymin, -s, c);
    xmin = std::min(xmin, p[0]);
    xmax = std::max(xmax, p[0]);
    ymin = std::min(ymin, p[1]);
    ymax = std::max(ymax, p[1]);
  }
  double w = std::trunc((xmax - xmin + 2 * kGradientOverhang) / n + 0.5);
  if (w == 0) w = 1;
  double a0[2] = {xmin - kGradientOverhang, ymin - n};
  double z[2] = {xmax + kGradientOverhang, ymin - n};
  double h = (ymax - ymin) + 2.0 * n;
  RotatePointAbout(a0, b.xmin, b.ymin, s, c);
  RotatePointAbout(z, b.xmin, b.ymin, s, c);
  return LinearPlan{Vec{a0[0], a0[1]}, Vec{z[0], z[1]}, Vec{double(Clamp16(w * c)), double(Clamp16(w * s))},
                    Vec{double(Clamp16(h * -s)), double(Clamp16(h * c))}};
}

class LinearDrawer {
 public:
  LinearDrawer(BlendCall& call, const LinearPlan& plan) : call_(call), plan_(plan) {}

  // Decides the screen's way of mapping from the first band's corners.
  void ChooseScreenPath(Vec a, Vec bSide) {
    if (call_.mode() != FRM_SCREEN) return;
    POINT pa, pb;
    PageToDeviceDouble(call_.mapping(), a.x, a.y, &pa);
    PageToDeviceDouble(call_.mapping(), bSide.x, bSide.y, &pb);
    auto within = [](POINT p) { return std::abs(p.x) <= kFastPathLimit && std::abs(p.y) <= kFastPathLimit; };
    fast_ = within(pa) && within(pb);
  }
  bool fast() const { return fast_; }

  void Draw(Vec a, Vec b) {
    Vec side = plan_.side;
    Vec quad[4] = {a, a + side, b + side, b};
    if (call_.mode() == FRM_POSTSCRIPT) {
      PSMoveTo(Clamp16(quad[0].x), Clamp16(quad[0].y));
      for (int i = 1; i < 4; ++i) PSLineTo(Clamp16(quad[i].x), Clamp16(quad[i].y));
      PSFill();
      return;
    }
    POINT points[4];
    for (int i = 0; i < 4; ++i) points[i] = Map(quad[i]);
    Polygon(call_.dc(), points, 4);
  }

 private:
  POINT Map(Vec p) const {
    if (call_.mode() != FRM_SCREEN) return DevicePoint(call_, p);
    if (fast_) return MapViewPoint(Clamp16(p.x), Clamp16(p.y));
    POINT out;
    PageToDeviceDouble(call_.mapping(), p.x, p.y, &out);
    return out;
  }

  BlendCall& call_;
  const LinearPlan& plan_;
  bool fast_ = false;
};

// Bands narrower than a few pixels on the screen are merged in pairs.
void MergeNarrowLinearBands(BlendCall& call, LinearPlan& lp) {
  short m = call.divisor() > 1 ? kLinearMergePixelsReduced : kLinearMergePixels;
  BandPlan& p = call.plan();
  while (DeviceLength(call.mapping(), lp.step.x) <= m && DeviceLength(call.mapping(), lp.step.y) <= m) {
    lp.step = 2.0 * lp.step;
    HalvePlan(p);
  }
  LiftPlan(p);
}

Vec Rounded(Vec v) { return Vec{double(Clamp16(v.x)), double(Clamp16(v.y))}; }

uint16_t DrawLinearBands(BlendCall& call, short angle) {
  LinearPlan lp = PlanLinear(call.box(), angle, call.plan().n);
  if (call.mode() == FRM_SCREEN) MergeNarrowLinearBands(call, lp);
  const BandPlan p = call.plan();
  const bool toFarEnd = call.mode() == FRM_BITMAP_GRADIENT;
  LinearDrawer drawer(call, lp);
  Vec a = lp.a0, b = toFarEnd ? lp.z : lp.a0 + double(p.s) * lp.step;
  drawer.ChooseScreenPath(a, b + lp.side);
  if (drawer.fast()) {
    // Rounded once; the bands then advance by whole units.
    lp.a0 = Rounded(lp.a0);
    lp.z = Rounded(lp.z);
    a = lp.a0;
    b = toFarEnd ? lp.z : lp.a0 + double(p.s) * lp.step;
  }
  if (call.mode() == FRM_POSTSCRIPT) PSNewPath();
  call.SelectStart();
  drawer.Draw(a, b);
  uint16_t stopped = 0;
  for (int i = 1; i < p.e - p.s && !stopped; ++i) {
    if (toFarEnd) {
      a = a + lp.step;
    } else {
      a = b;
      b = a + lp.step;
    }
    if (call.mode() == FRM_SCREEN && CheckUserAbort()) stopped = 1;
    call.SelectStep(i);
    drawer.Draw(a, b);
  }
  a = toFarEnd ? a + lp.step : b;
  call.SelectEnd();
  drawer.Draw(a, lp.z);
  return stopped;
}

// ------------------------------------------------------------ radial bands

struct RadialGeometry {
  Vec centre;
  double r;  // the current radius (circle, square, stars)
  double w;  // band width
  double k;  // the current factor (contour)
  double dk;
};

Vec RadialCentre(const FillBox& b, int16_t offsetX, int16_t offsetY) {
  int32_t dx = (int32_t(b.xmax) - b.xmin) * offsetX / kPercent;
  int32_t dy = (int32_t(b.ymax) - b.ymin) * offsetY / kPercent;
  return Vec{double(b.xmax / 2 + b.xmin / 2 + dx), double(b.ymax / 2 + b.ymin / 2 + dy)};
}

double RadialExtent(const FillBox& b, Vec q, uint8_t shape) {
  const double xs[2] = {double(b.xmin), double(b.xmax)}, ys[2] = {double(b.ymin), double(b.ymax)};
  double r = 0;
  if (shape == RS_SQUARE) {
    for (double x : xs) r = std::max(r, std::fabs(q.x - x));
    for (double y : ys) r = std::max(r, std::fabs(q.y - y));
    return r;
  }
  for (double x : xs)
    for (double y : ys) r = std::max(r, std::hypot(q.x - x, q.y - y));
  return r;
}

class RadialDrawer {
 public:
  RadialDrawer(BlendCall& call, uint8_t shape, const POINT* outline, int count, POINT* work)
      : call_(call), shape_(shape), outline_(outline), count_(count), work_(work) {}

  void Draw(const RadialGeometry& g) {
    switch (shape_) {
      case RS_CIRCLE:
      case RS_SQUARE: DrawBox(g); break;
      case RS_CONTOUR: DrawContour(g); break;
      default:
        if (shape_ <= RS_FAT_STAR12) DrawStar(g);
        break;
    }
  }

 private:
  void DrawBox(const RadialGeometry& g) {
    Coord left = Clamp16(g.centre.x - g.r), top = Clamp16(g.centre.y + g.r);
    Coord right = Clamp16(g.centre.x + g.r), bottom = Clamp16(g.centre.y - g.r);
    if (call_.mode() == FRM_POSTSCRIPT) {
      if (shape_ == RS_CIRCLE)
        PSCirclePath(Clamp16(g.centre.x), Clamp16(g.centre.y), Clamp16(g.r));
      else
        PSRectPath(left, top, right, bottom);
      PSFill();
      return;
    }
    POINT p1 = MapUnits(left, top), p2 = MapUnits(right, bottom);
    if (shape_ == RS_CIRCLE)
      Ellipse(call_.dc(), p1.x, p1.y, p2.x, p2.y);
    else
      Rectangle(call_.dc(), p1.x, p1.y, p2.x, p2.y);
  }

  void DrawStar(const RadialGeometry& g) {
    double points[kStarMaxPoints][2];
    int n = StarBandPoints(shape_, g.centre.x, g.centre.y, g.r, points);
    if (call_.mode() == FRM_POSTSCRIPT) {
      POINT units[kStarMaxPoints];
      for (int i = 0; i < n; ++i) units[i] = POINT{Clamp16(points[i][0]), Clamp16(points[i][1])};
      PSPolylinePath(units, short(n));
      PSFill();
      return;
    }
    POINT device[kStarMaxPoints];
    for (int i = 0; i < n; ++i) {
      if (call_.mode() == FRM_SCREEN)
        PageToDeviceDouble(call_.mapping(), points[i][0], points[i][1], &device[i]);
      else
        ScaleDoublePoint(points[i][0], points[i][1], &device[i], call_.scale());
    }
    Polygon(call_.dc(), device, n);
  }

  void DrawContour(const RadialGeometry& g) {
    if (call_.mode() == FRM_POSTSCRIPT) {
      EmitContourPostScript(g);
      return;
    }
    if (!outline_ || count_ < 3 || !work_) return;
    POINT cd = MapUnits(Clamp16(g.centre.x), Clamp16(g.centre.y));
    for (int i = 0; i < count_; ++i) {
      if (g.k == 1.0) {
        work_[i] = outline_[i];
      } else {
        work_[i].x = cd.x + int(std::trunc((outline_[i].x - cd.x) * g.k));
        work_[i].y = cd.y + int(std::trunc((outline_[i].y - cd.y) * g.k));
      }
    }
    Polygon(call_.dc(), work_, count_);
  }

  // The container's own path atoms, scaled about the centre.
  void EmitContourPostScript(const RadialGeometry& g) {
    const uint16_t* c = call_.container();
    int header = AtomTypeByte(c) == AT_SUBPATH ? kSubpathHeaderWords : kTextLineHeaderWords;
    const uint16_t* end = c + AtomLength(c);
    Vec q{double(Clamp16(g.centre.x)), double(Clamp16(g.centre.y))};
    auto at = [&](const uint16_t* a, int word) {
      return Clamp16(std::trunc((AtomShort(a, word) - q.x) * g.k + q.x));
    };
    auto atY = [&](const uint16_t* a, int word) {
      return Clamp16(std::trunc((AtomShort(a, word) - q.y) * g.k + q.y));
    };
    for (const uint16_t* a : AtomsBetween(c + header, end)) {
      const uint16_t length = AtomLength(a);
      uint8_t type = AtomTypeByte(a);
      if ((type == AT_START_POINT || type == AT_MOVE_TO) && length >= kPointWords) {
        PSMoveTo(at(a, kPointX), atY(a, kPointY));
      } else if (type == AT_LINE_TO && length >= kPointWords) {
        PSLineTo(at(a, kPointX), atY(a, kPointY));
      } else if (type == AT_CURVE_TO && length >= kCurveWords) {
        PSCurveTo(at(a, kCurveC1X), atY(a, kCurveC1Y), at(a, kCurveC2X), atY(a, kCurveC2Y), at(a, kCurveEndX),
                  atY(a, kCurveEndY));
      }
    }
    PSFill();
  }

  POINT MapUnits(Coord x, Coord y) const {
    if (call_.mode() == FRM_SCREEN) return MapViewPoint(x, y);
    POINT out;
    ScalePoint(x, y, &out, call_.scale());
    return out;
  }

  BlendCall& call_;
  uint8_t shape_;
  const POINT* outline_;
  int count_;
  POINT* work_;
};

void MergeNarrowRadialBands(BlendCall& call, RadialGeometry& g) {
  short m = call.divisor() > 1 ? kRadialMergePixelsReduced : kRadialMergePixels;
  BandPlan& p = call.plan();
  while (DeviceLength(call.mapping(), g.w) <= m) {
    g.w *= 2;
    HalvePlan(p);
  }
  LiftPlan(p);
}

uint16_t DrawRadialBands(BlendCall& call, RadialDrawer& drawer, RadialGeometry g, bool contour) {
  if (!contour && call.mode() == FRM_SCREEN) MergeNarrowRadialBands(call, g);
  const BandPlan p = call.plan();
  const bool twice = call.mode() == FRM_XOR_METAFILE;
  if (call.mode() == FRM_POSTSCRIPT) PSNewPath();
  call.SelectStart();
  drawer.Draw(g);
  g.r -= p.s * g.w;
  g.k = 1.0 - p.s * g.dk;
  uint16_t stopped = 0;
  for (int i = 1; i < p.e - p.s && !stopped; ++i) {
    // Drawn with XOR, the shape in the outer band's colour first takes that
    // colour out of the inner area again.
    if (twice) drawer.Draw(g);
    call.SelectStep(i);
    drawer.Draw(g);
    g.r -= g.w;
    g.k = 1.0 - (i + p.s) * g.dk;
    if (CheckUserAbort()) stopped = 1;
  }
  if (twice) drawer.Draw(g);
  call.SelectEnd();
  drawer.Draw(g);
  return stopped;
}

// --------------------------------------------------------------- stars

// cos and sin of multiples of 15 degrees from the constants of the star
// outlines.
constexpr double kCos15[7] = {1.0, 0.96593, 0.86603, 0.70711, 0.5, 0.25882, 0.0};

Vec UnitAt15(int steps) {
  steps = ((steps % 24) + 24) % 24;
  int quadrant = steps / 6, within = steps % 6;
  double c = kCos15[within], s = kCos15[6 - within];
  switch (quadrant) {
    case 0: return Vec{c, s};
    case 1: return Vec{-s, c};
    case 2: return Vec{-c, -s};
    default: return Vec{s, -c};
  }
}

// cos and sin of multiples of 18 degrees (the five-point star).
Vec UnitAt18(int steps) {
  constexpr double kC18 = 0.95106, kS18 = 0.30902, kC54 = 0.58779, kS54 = 0.80902;
  static const Vec table[20] = {
      {1, 0},          {kC18, kS18},    {0.80902, 0.58779}, {kC54, kS54},    {0.30902, 0.95106},
      {0, 1},          {-0.30902, 0.95106}, {-kC54, kS54}, {-0.80902, 0.58779}, {-kC18, kS18},
      {-1, 0},         {-kC18, -kS18},  {-0.80902, -0.58779}, {-kC54, -kS54}, {-0.30902, -0.95106},
      {0, -1},         {0.30902, -0.95106}, {kC54, -kS54}, {0.80902, -0.58779}, {kC18, -kS18}};
  return table[((steps % 20) + 20) % 20];
}

double TipFactor(uint8_t shape) {
  switch (shape) {
    case RS_STAR4: return 4.0;
    case RS_FAT_STAR4: return 2.66667;
    case RS_STAR5: return 2.618;
    case RS_FAT_STAR5: return 2.0;
    case RS_STAR12: return 2.0;
    case RS_FAT_STAR12: return 1.33333;
    default: return 0.0;
  }
}

}  // namespace

// ------------------------------------------------------------------ engine

uint16_t GradientBandCount(uint32_t display1, uint32_t display2) {
  DisplayColor a = UnpackDisplayColor(display1), b = UnpackDisplayColor(display2);
  const int32_t m = MaxFillSteps > 0 ? MaxFillSteps : 1;
  auto level = [m](int v, int black) { return Floored(v - black) * m / kColourLevels; };
  int count = 1;
  const int ca[3] = {a.red, a.green, a.blue}, cb[3] = {b.red, b.green, b.blue};
  for (int i = 0; i < 3; ++i) count = std::max(count, std::abs(level(ca[i], a.black) - level(cb[i], b.black)) + 1);
  return uint16_t(std::min<int32_t>(count, m));
}

BandPlan PlanBands(uint16_t steps, uint16_t startBlend, uint16_t endBlend, bool byHue, uint32_t display1,
                   uint32_t display2) {
  // The words come from the drawing: a band count is at least 1 (it divides
  // the fill's length) and no count reads as negative.
  auto count = [](uint16_t v, short least) { return short(std::clamp<int>(v, least, kMaxBandCount)); };
  if (steps != 0) return BandPlan{count(steps, 1), count(startBlend, 0), count(endBlend, 0)};
  short n = byHue ? MaxFillSteps : short(GradientBandCount(display1, display2));
  return BandPlan{n, 1, n};
}

BlendEnds MakeBlendEnds(bool byHue, uint32_t display1, uint32_t display2) {
  BlendEnds e{};
  e.byHue = byHue;
  const uint32_t displays[2] = {display1, display2};
  int16_t* outs[2] = {e.from, e.to};
  for (int i = 0; i < 2; ++i) {
    DisplayColor d = UnpackDisplayColor(displays[i]);
    if (byHue) {
      RgbToHsl(int16_t(Floored(d.red - d.black)), int16_t(Floored(d.green - d.black)),
               int16_t(Floored(d.blue - d.black)), &outs[i][0], &outs[i][1], &outs[i][2]);
      outs[i][3] = 0;
    } else {
      outs[i][0] = d.blue;
      outs[i][1] = d.black;
      outs[i][2] = d.red;
      outs[i][3] = d.green;
    }
  }
  return e;
}

BandColour BlendColourAt(const BlendEnds& ends, int i, int span) {
  int16_t v[4];
  for (int c = 0; c < 4; ++c) {
    if (i <= 0 || span <= 0)
      v[c] = i > 0 && span <= 0 ? ends.to[c] : ends.from[c];
    else if (i >= span)
      v[c] = ends.to[c];
    else
      v[c] = int16_t(ends.from[c] + (int32_t(ends.to[c]) - ends.from[c]) * i / span);
  }
  BandColour out{};
  if (ends.byHue) {
    int16_t r, g, b, cyan, magenta, yellow, black, tint, sixth;
    HslToRgb(v[0], v[1], v[2], &r, &g, &b);
    out.rgb = RGB(std::clamp<int>(r, 0, 255), std::clamp<int>(g, 0, 255), std::clamp<int>(b, 0, 255));
    HslToCmyk(v[0], v[1], v[2], &cyan, &magenta, &yellow, &black, &tint, &sixth);
    // A band is opaque: on a plate without its ink it knocks out what lies
    // below, as an ordinary colour does.
    out.ink = ColorValue{uint8_t(magenta), uint8_t(cyan), uint8_t(black), uint8_t(yellow), uint8_t(tint),
                         kOrdinaryColourMarker};
    return out;
  }
  out.rgb = DisplayToRgb(v);
  RgbkToCmyk(PackDisplayColor(DisplayColor{uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]), uint8_t(v[3])}), &out.ink,
             kBlackGeneration);
  return out;
}

void PageToDeviceDouble(const ViewMapping& mapping, double x, double y, POINT* out) {
  out->x = RoundToShort(x * mapping.scale - mapping.originX);
  out->y = RoundToShort(mapping.originY - y * mapping.scale);
}

void ScaleDoublePoint(double x, double y, POINT* out, double scale) {
  out->x = RoundToShort(x * scale);
  out->y = RoundToShort(y * scale);
}

int StarBandPoints(uint8_t shape, double cx, double cy, double r, double out[kStarMaxPoints][2]) {
  double f = TipFactor(shape);
  if (f == 0.0) return 0;
  int n = 0;
  auto put = [&](Vec u, double radius) {
    out[n][0] = cx + u.x * radius;
    out[n][1] = cy + u.y * radius;
    ++n;
  };
  if (shape == RS_STAR4 || shape == RS_FAT_STAR4) {
    for (int i = 0; i < 8; ++i) put(UnitAt15(i * 3), i % 2 ? r : f * r);
  } else if (shape == RS_STAR5 || shape == RS_FAT_STAR5) {
    // From the tip at 18 degrees, every 36 degrees, back to that tip.
    for (int i = 0; i <= 10; ++i) put(UnitAt18(1 + 2 * i), i % 2 ? r : f * r);
  } else {
    for (int i = 0; i < 24; ++i) put(UnitAt15(i), i % 2 ? r : f * r);
  }
  return n;
}

// ---------------------------------------------------------------- renderers

uint16_t RenderGradientFill(HDC dc, const uint16_t* object, const uint16_t* fill, const POINT*, short, double scale,
                            short mode, short, short) {
  BlendCall call(dc, object, fill, kGradientWords, mode, scale);
  if (!call.ready()) return 0;
  return DrawLinearBands(call, AtomShort(fill, kGradAngle));
}

uint16_t RenderRadialFill(HDC dc, const uint16_t* object, const uint16_t* fill, const POINT* points, short k,
                          double scale, short mode, short, short) {
  BlendCall call(dc, object, fill, kRadialWords, mode, scale);
  if (!call.ready()) return 0;
  const uint8_t shape = AtomByte(fill, kRadShapeByte);
  const bool contour = shape == RS_CONTOUR;
  const int count = points && k >= 2 ? k + 1 : 0;
  OwnedGlobal block;
  GlobalLockRef work;
  if (contour && mode != FRM_POSTSCRIPT) {
    block.handle = GlobalAlloc(GMEM_MOVEABLE, DWORD(count + 2) * sizeof(POINT));
    if (!block.handle || !work.Lock(block.handle)) return 0;
  }
  RadialGeometry g{};
  g.centre = RadialCentre(call.box(), AtomShort(fill, kRadCentreX), AtomShort(fill, kRadCentreY));
  g.r = RadialExtent(call.box(), g.centre, shape) + kRadialOverhang;
  g.w = g.r / call.plan().n;
  if (g.w == 0) g.w = 1;
  g.k = 1.0;
  g.dk = 1.0 / call.plan().n;
  RadialDrawer drawer(call, shape, points, count, work.As<POINT>());
  return DrawRadialBands(call, drawer, g, contour);
}
