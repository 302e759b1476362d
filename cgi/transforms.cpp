// The transformation package. Every entry works on the record it is given
// and nothing else, so the program's receiver can compile this file too.
#include "cgi/transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kZeroTolerance = 0.0001;
constexpr double kPi = 3.141592654;
constexpr double kHalfPi = 1.570796327;
constexpr double kThreeHalfPi = 4.712388981;
constexpr double kTwoPi = 6.283185308;

bool IsZero(double v) { return NearlyEqualReal(v, 0.0, kZeroTolerance) != 0; }

// A coordinate in 64 bits kept to the 16-bit range: a point far outside the
// device stays at its edge instead of wrapping back into view.
int16_t Saturate16(int64_t v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

// A real product as an integer; values beyond 32 bits are held there (a
// double beyond the integer range has no conversion).
int64_t WholePart(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int64_t>(v);  // truncates toward zero
}

int64_t Rounded(double v) { return WholePart(std::round(v)); }  // halves away from zero

void RoundTranslation(CgiTransformState* s) {
  s->transX = Saturate16(Rounded(s->transXd));
  s->transY = Saturate16(Rounded(s->transYd));
}

// The integer procedure gives the general procedure's result only when the
// scale is a power of two from 1 to 16384 (either sign): then 16384 / scale
// is exact and the halving rounds nothing away. The divisor of such a scale.
bool ExactIntegerDivisor(double scale, int32_t* divisor) {
  double magnitude = std::fabs(scale);
  for (int k = 0; k <= 14; ++k) {
    if (magnitude == static_cast<double>(1 << k)) {
      *divisor = static_cast<int32_t>(16384.0 / scale);
      return true;
    }
  }
  return false;
}

bool Usable(int16_t n, const void* points) { return n > 0 && points != nullptr; }

}  // namespace

void SetTransform(CgiTransform* t, double a, double b, double c, double d, double e, double f, double g, double h) {
  CgiTransformState& s = t->current;
  bool shear = !IsZero(c) || !IsZero(d);
  bool fZero = IsZero(f), eZero = IsZero(e);
  if (shear || (!eZero && !fZero)) {
    double r = HypotLength(e, f);
    // A rotation vector of no length turns nothing.
    double co = r > 0 ? e / r : 1.0, si = r > 0 ? f / r : 0.0;
    s.m11 = g * a * (co - d * si);
    s.m12 = h * a * (si + d * co);
    s.m21 = g * b * (c * co - si);
    s.m22 = h * b * (c * si + co);
    t->vdcToDevice = TranGeneral;
    return;
  }
  if (fZero) {  // 0 or 180 degrees
    s.m11 = a * g;
    s.m22 = b * h;
    s.m12 = s.m21 = 0;
    if (e < 0) {
      s.m11 = -s.m11;
      s.m22 = -s.m22;
      t->vdcToDevice = TranUnrotated;
      return;
    }
    // A zero or odd scale has no exact divisor: the real procedure serves it.
    int32_t dx = 0, dy = 0;
    if (ExactIntegerDivisor(s.m11, &dx) && ExactIntegerDivisor(s.m22, &dy)) {
      s.divisorX = dx;
      s.divisorY = dy;
      t->vdcToDevice = TranInteger;
    } else {
      t->vdcToDevice = TranUnrotated;
    }
    return;
  }
  // 90 or 270 degrees
  s.m11 = s.m22 = 0;
  s.m12 = a * h;
  s.m21 = -g * b;
  if (f < 0) {
    s.m12 = -s.m12;
    s.m21 = -s.m21;
  }
  t->vdcToDevice = TranQuarterTurn;
}

void SetPreOffset(CgiTransform* t, int16_t x, int16_t y) {
  t->current.preX = x;
  t->current.preY = y;
}

void SetTranslation(CgiTransform* t, int32_t point) {
  CgiTransformState& s = t->current;
  s.transX = static_cast<int16_t>(static_cast<uint32_t>(point) & 0xFFFF);
  s.transY = static_cast<int16_t>(static_cast<uint32_t>(point) >> 16);
  s.transXd = s.transX;
  s.transYd = s.transY;
}

void MoveTranslation(CgiTransform* t, int16_t dx, int16_t dy) {
  CgiTransformState& s = t->current;
  s.transXd += dx;
  s.transYd += dy;
  RoundTranslation(&s);
}

void MoveTranslationThrough(CgiTransform* t, int16_t a, int16_t b) {
  CgiTransformState& s = t->current;
  double x = static_cast<double>(a) + s.preX, y = static_cast<double>(b) + s.preY;
  s.transXd += x * s.m11 + y * s.m21;
  s.transYd += x * s.m12 + y * s.m22;
  RoundTranslation(&s);
}

void TranGeneral(CgiTransform* t, int16_t n, CgiPoint16* points) {
  if (!Usable(n, points)) return;
  const CgiTransformState& s = t->current;
  for (int i = 0; i < n; ++i) {
    double x = static_cast<double>(points[i].x) + s.preX, y = static_cast<double>(points[i].y) + s.preY;
    points[i].x = Saturate16(WholePart(x * s.m11 + y * s.m21) + s.transX);
    points[i].y = Saturate16(WholePart(x * s.m12 + y * s.m22) + s.transY);
  }
}

void TranVectors(CgiTransform* t, int16_t n, CgiPoint16* points) {
  if (!Usable(n, points)) return;
  const CgiTransformState& s = t->current;
  for (int i = 0; i < n; ++i) {
    double x = points[i].x, y = points[i].y;
    points[i].x = Saturate16(Rounded(x * s.m11 + y * s.m21));
    points[i].y = Saturate16(Rounded(x * s.m12 + y * s.m22));
  }
}

void TranUnrotated(CgiTransform* t, int16_t n, CgiPoint16* points) {
  if (!Usable(n, points)) return;
  const CgiTransformState& s = t->current;
  for (int i = 0; i < n; ++i) {
    double x = static_cast<double>(points[i].x) + s.preX, y = static_cast<double>(points[i].y) + s.preY;
    points[i].x = Saturate16(WholePart(x * s.m11) + s.transX);
    points[i].y = Saturate16(WholePart(y * s.m22) + s.transY);
  }
}

void TranQuarterTurn(CgiTransform* t, int16_t n, CgiPoint16* points) {
  if (!Usable(n, points)) return;
  const CgiTransformState& s = t->current;
  for (int i = 0; i < n; ++i) {
    double x = static_cast<double>(points[i].x) + s.preX, y = static_cast<double>(points[i].y) + s.preY;
    points[i].x = Saturate16(WholePart(y * s.m21) + s.transX);
    points[i].y = Saturate16(WholePart(x * s.m12) + s.transY);
  }
}

void TranInteger(CgiTransform* t, int16_t n, CgiPoint16* points) {
  if (!Usable(n, points)) return;
  const CgiTransformState& s = t->current;
  // A record whose divisors were never set has nothing to divide by.
  if (s.divisorX == 0 || s.divisorY == 0) return TranUnrotated(t, n, points);
  for (int i = 0; i < n; ++i) {
    // |x + offset| stays below 65536, so the product fits 32 bits.
    int32_t x = int32_t{points[i].x} + s.preX, y = int32_t{points[i].y} + s.preY;
    int32_t qx = x * 32768 / s.divisorX, qy = y * 32768 / s.divisorY;
    points[i].x = Saturate16(int64_t{s.transX} + ((int64_t{qx} + 1) >> 1));
    points[i].y = Saturate16(int64_t{s.transY} + ((int64_t{qy} + 1) >> 1));
  }
}

void TranToReal(CgiTransform* t, int16_t n, const CgiPoint16* points, CgiRealPoint* out) {
  if (!Usable(n, points) || !out) return;
  const CgiTransformState& s = t->current;
  for (int i = 0; i < n; ++i) {
    double x = static_cast<double>(points[i].x) + s.preX, y = static_cast<double>(points[i].y) + s.preY;
    out[i].x = x * s.m11 + y * s.m21 + s.transX;
    out[i].y = x * s.m12 + y * s.m22 + s.transY;
  }
}

void TranVectorsToReal(CgiTransform* t, int16_t n, const CgiPoint16* points, CgiRealPoint* out) {
  if (!Usable(n, points) || !out) return;
  const CgiTransformState& s = t->current;
  for (int i = 0; i < n; ++i) {
    double x = points[i].x, y = points[i].y;
    out[i].x = x * s.m11 + y * s.m21;
    out[i].y = x * s.m12 + y * s.m22;
  }
}

void TranRealVectors(CgiTransform* t, int16_t n, const CgiRealPoint* points, CgiRealPoint* out) {
  if (!Usable(n, points) || !out) return;
  const CgiTransformState& s = t->current;
  for (int i = 0; i < n; ++i) {
    // Read both coordinates first: out may be the input array itself.
    double x = std::trunc(points[i].x), y = std::trunc(points[i].y);
    out[i].x = x * s.m11 + y * s.m21;
    out[i].y = x * s.m12 + y * s.m22;
  }
}

void PushTransform(CgiTransform* t) {
  if (t->depth < 0 || t->depth >= 2) return;
  t->saved[t->depth] = t->current;
  t->savedProcs[t->depth] = t->vdcToDevice;
  ++t->depth;
}

void PopTransform(CgiTransform* t) {
  if (t->depth <= 0 || t->depth > 2) return;
  --t->depth;
  t->current = t->saved[t->depth];
  t->vdcToDevice = t->savedProcs[t->depth];
}

void VdcToDevice(CgiTransform* t, int16_t n, CgiPoint16* points) {
  // A record no matrix was set in still maps through the general procedure.
  (t->vdcToDevice ? t->vdcToDevice : TranGeneral)(t, n, points);
}

double HypotLength(double a, double b) { return std::sqrt(a * a + b * b); }

int16_t NearlyEqualReal(double a, double b, double tolerance) {
  double diff = a - b;
  return (-tolerance <= diff && diff <= tolerance) ? 1 : 0;
}

int16_t NearlyEqualInt(int16_t a, int16_t b, uint16_t tolerance) {
  return std::abs(int32_t{a} - int32_t{b}) <= int32_t{tolerance} ? 1 : 0;
}

double QuadrantAngle(double y, double x) {
  if (y == 0) return x >= 0 ? 0.0 : kPi;
  if (x == 0) return y >= 0 ? kHalfPi : kThreeHalfPi;
  double angle = std::atan2(y, x);
  return y < 0 ? angle + kTwoPi : angle;
}

bool FitVdcToViewport(CgiTransform* t, const int16_t extent[4], const int16_t viewport[4]) {
  constexpr double kLargestExtent = 32767;
  constexpr int kMostFitSteps = 256;
  const int16_t* e = extent;
  const int16_t* v = viewport;
  double dx = std::abs(double(e[2]) - e[0]), dy = std::abs(double(e[3]) - e[1]);
  double DX = std::abs(double(v[2]) - v[0]), DY = std::abs(double(v[3]) - v[1]);
  double signX = ((e[2] >= e[0]) == (v[2] >= v[0])) ? 1.0 : -1.0;
  double signY = ((e[3] >= e[1]) == (v[3] >= v[1])) ? 1.0 : -1.0;
  int i = DX == kLargestExtent ? 1 : 0, j = DY == kLargestExtent ? 1 : 0;
  int16_t largerX = std::max(v[0], v[2]), largerY = std::max(v[1], v[3]);
  for (;;) {
    // An extent of no size gets scale 0 rather than a division by zero.
    double sx = i + dx > 0 ? signX * DX / (i + dx) : 0.0;
    double sy = j + dy > 0 ? signY * DY / (j + dy) : 0.0;
    SetTransform(t, sx, sy, 0, 0, 1, 0, 1, 1);
    SetPreOffset(t, int16_t(-e[0]), int16_t(-e[1]));
    SetTranslation(t, int32_t(uint16_t(v[0]) | uint32_t(uint16_t(v[1])) << 16));
    CgiPoint16 corners[2] = {{e[0], e[1]}, {e[2], e[3]}};
    VdcToDevice(t, 2, corners);
    if (std::max(corners[0].x, corners[1].x) > largerX)
      ++i;
    else if (std::max(corners[0].y, corners[1].y) > largerY)
      ++j;
    else
      return true;
    if (i > kMostFitSteps || j > kMostFitSteps) return false;
  }
}

