// The built-in device's emulated lines: line-end decorations, wide lines
// outlined as filled polygons with their caps and joins, and dashed lines
// walked dash by dash. Every piece goes through the device's polyline and
// polygon procedures, so emulated lines take part in figures and clipping.
#include "cgi/gdiemulation.h"
#include "cgi/gdihandlers.h"

#include <cgicurves.h>
#include <cgipacket.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace cgi {

namespace {

using cgicurves::RoundToCoord;
constexpr int16_t kPenUp = 0x7FFF;
constexpr double kTemplateOne = 32767.0;
constexpr double kTemplateHalf = 16383.0;
constexpr int kDashMostPoints = 250;
constexpr uint16_t kDashWorkBytes = 1000;
constexpr int16_t kLeastOutlineWidth = 3;

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Length(Vec a) { return std::hypot(a.x, a.y); }
Vec Of(CgiPoint16 p) { return {double(p.x), double(p.y)}; }
CgiPoint16 Rounded(Vec v) { return {RoundToCoord(v.x), RoundToCoord(v.y)}; }
bool Same(CgiPoint16 a, CgiPoint16 b) { return a.x == b.x && a.y == b.y; }

// The frame fields an emulated piece changes, put back when it is done.
class KeptFrame {
 public:
  KeptFrame() : s_(TheDrawState()), f_(CurrentFrame()), kept_(f_), emulation_(s_->lineEmulation) {}
  ~KeptFrame() {
    f_.outlineType = kept_.outlineType;
    f_.outlineWidth = kept_.outlineWidth;
    f_.outlineColor = kept_.outlineColor;
    f_.join = kept_.join;
    f_.startCap = kept_.startCap;
    f_.endCap = kept_.endCap;
    f_.startEnd = kept_.startEnd;
    f_.endEnd = kept_.endEnd;
    f_.backgroundMode = kept_.backgroundMode;
    f_.fillColor = kept_.fillColor;
    f_.interiorStyle = kept_.interiorStyle;
    f_.edgeVisible = kept_.edgeVisible;
    s_->lineEmulation = emulation_;
  }
  KeptFrame(const KeptFrame&) = delete;
  KeptFrame& operator=(const KeptFrame&) = delete;
  GdiAttributeFrame& frame() { return f_; }
  const GdiAttributeFrame& kept() const { return kept_; }

 private:
  GdiDrawState* s_;
  GdiAttributeFrame& f_;
  GdiAttributeFrame kept_;
  int16_t emulation_;
};

// Draws points as a solid line of the width through the polyline procedure.
void SolidPiece(KeptFrame& k, int16_t width, int n, CgiPoint16* points) {
  k.frame().outlineType = 1;
  k.frame().outlineWidth = width;
  TheDrawState()->lineEmulation = 1;
  TheDevice()->procs.polyline(int16_t(n), points);
}

// Fills a ring in the frame's outline colour with no edge of its own.
void FilledPiece(KeptFrame& k, std::vector<CgiPoint16>& ring) {
  if (ring.size() < 3) return;
  k.frame().interiorStyle = kInteriorSolid;
  k.frame().fillColor = k.kept().outlineColor;
  k.frame().edgeVisible = 0;
  k.frame().backgroundMode = 1;
  TheDevice()->procs.polygon(int16_t(ring.size()), ring.data());
}

// ---- Line ends ------------------------------------------------------------------
struct EndTemplate {
  std::vector<Vec> points;
  bool filled;
  bool bar;
};

EndTemplate LineEndTemplate(int16_t style) {
  const double h = kTemplateHalf, one = kTemplateOne;
  std::vector<Vec> notched = {{one, h}, {0, 0}, {one, -h}, {h, 0}};
  std::vector<Vec> plain = {{one, h}, {0, 0}, {one, -h}};
  std::vector<Vec> deep = {{one, h}, {0, 0}, {one, -h}, {4096, 0}};
  std::vector<Vec> square = {{-h, h}, {-h, -h}, {h, -h}, {h, h}, {-h, h}};
  std::vector<Vec> triangle = {{0, -h}, {-h, h}, {h, h}, {0, -h}};
  std::vector<Vec> circle;
  // Every 10 degrees from 100 to 350 and from 10 to 80, then 100 again:
  // the axis points are left out.
  for (int a = 100; a <= 350; a += 10)
    if (a % 90) circle.push_back({h * std::cos(a * M_PI / 180), h * std::sin(a * M_PI / 180)});
  for (int a = 10; a <= 100; a += 10)
    if (a % 90) circle.push_back({h * std::cos(a * M_PI / 180), h * std::sin(a * M_PI / 180)});
  switch (style) {
    case 1: return {notched, true, false};
    case 2: return {plain, true, false};
    case 3: return {deep, true, false};
    case 4: return {notched, true, true};
    case 5: return {plain, true, true};
    case 6: return {deep, true, true};
    case 7: return {{{0, h}, {0, -h}}, false, false};
    case 8: return {square, false, false};
    case 9: return {{square.begin(), square.end() - 1}, true, false};
    case 10: return {circle, false, false};
    case 11: return {{circle.begin(), circle.end() - 1}, true, false};
    case 12: return {triangle, false, false};
    case 13: return {{triangle.begin(), triangle.end() - 1}, true, false};
    case 14: return {{{h, h}, {-h, -h}}, false, false};
  }
  return {{}, false, false};
}

// Places template points at the origin with the x axis along the unit
// direction, scaled by along and across.
std::vector<CgiPoint16> Placed(const std::vector<Vec>& t, Vec origin, Vec axis, double along, double across) {
  Vec normal{-axis.y, axis.x};
  std::vector<CgiPoint16> out;
  for (Vec p : t) out.push_back(Rounded(origin + axis * (p.x * along) + normal * (p.y * across)));
  return out;
}

// Draws one decoration at end (the tip) pointing away from toward; moves
// the tip into the arrowhead for styles 1 to 6.
void DrawLineEnd(KeptFrame& k, const GdiEndRecord& end, CgiPoint16& tip, CgiPoint16 toward, bool reversedAxis) {
  if (end.type < 1 || end.type > 14 || Same(tip, toward)) return;
  GdiDevice* d = TheDevice();
  Vec origin = Of(tip), dir = Of(toward) - Of(tip);
  dir = dir * (1.0 / Length(dir));
  if (reversedAxis) dir = dir * -1.0;
  double width = std::max<double>(d->attributes.line.entries[0].width, 1.0);
  double s = width * std::fabs(d->yScale) * end.factor1 / kTemplateOne;
  EndTemplate t = LineEndTemplate(end.type);
  std::vector<CgiPoint16> points = Placed(t.points, origin, dir, s * end.factor2, s);
  if (t.filled) {
    FilledPiece(k, points);
  } else {
    bool ownWidth = end.type <= 7 || end.type == 14;
    SolidPiece(k, ownWidth ? k.kept().outlineWidth : int16_t(0), int(points.size()), points.data());
  }
  if (t.bar) {
    std::vector<CgiPoint16> bar = Placed({{0, kTemplateHalf}, {0, -kTemplateHalf}}, origin, dir, s * end.factor2, s);
    SolidPiece(k, k.kept().outlineWidth, 2, bar.data());
  }
  if (end.type <= 6) tip = Placed({{16384, -1}}, origin, dir, s * end.factor2, s)[0];
}

// ---- Wide lines -----------------------------------------------------------------
// A cap or join template in half widths (1 = w / 2), x along the segment
// away from the line's body.
std::vector<Vec> CapTemplate(const GdiEndRecord& cap, double w) {
  const double h = w / 2;
  bool factors = cap.factor1 > 0 && cap.factor2 > 0;
  switch (cap.type) {
    case 1:
      if (factors) {
        std::vector<Vec> arc = {{0, h}};
        for (int k = 0; k <= 18; ++k) {
          double a = (90 + 10 * k) * M_PI / 180;
          arc.push_back({h * cap.factor1 * std::cos(a), h * cap.factor1 * std::sin(a)});
        }
        arc.push_back({0, -h});
        return arc;
      }
      break;
    case 2: return {{0, h}, {-h, h}, {-h, -h}, {0, -h}};
    case 3: return {{0, h}, {-w * std::sqrt(3.0) / 2, 0}, {0, -h}};
    case 4:
      if (factors) return {{0, h}, {0, cap.factor1 * h}, {-cap.factor1 * cap.factor2 * w, 0}, {0, -cap.factor1 * h}, {0, -h}};
      break;
  }
  return {{0, h}, {0, -h}};
}

// The template placed at p for a segment running in direction dir (unit)
// away from the end: for the far end of a segment pass the reversed
// direction.
void AppendPlaced(std::vector<CgiPoint16>& ring, const std::vector<Vec>& t, Vec p, Vec dir) {
  Vec normal{-dir.y, dir.x};
  for (Vec v : t) ring.push_back(Rounded(p + dir * v.x + normal * v.y));
}

// The point where the line through a1, a2 meets the line through b1, b2;
// false when they are parallel.
bool Intersection(Vec a1, Vec a2, Vec b1, Vec b2, Vec* out) {
  Vec da = a2 - a1, db = b2 - b1;
  double c = Cross(da, db);
  if (std::fabs(c) <= 1e-9 * Length(da) * Length(db)) return false;
  double t = Cross(b1 - a1, db) / c;
  *out = a1 + da * t;
  return true;
}

bool Within16(Vec v) { return v.x >= -32768 && v.x <= 32767 && v.y >= -32768 && v.y <= 32767; }

// The band of the segment from a to b.
void PlainBand(KeptFrame& k, Vec a, Vec b, double h) {
  Vec u = b - a;
  u = u * (1.0 / Length(u));
  Vec nu{-u.y, u.x};
  std::vector<CgiPoint16> ring = {Rounded(a + nu * h), Rounded(a - nu * h), Rounded(b - nu * h), Rounded(b + nu * h),
                                  Rounded(a + nu * h)};
  FilledPiece(k, ring);
}

// Segment from a to b followed by the segment from b to c, mitred.
void MitreSegment(KeptFrame& k, Vec a, Vec b, Vec c, double h) {
  Vec u = b - a, v = c - b;
  u = u * (1.0 / Length(u));
  v = v * (1.0 / Length(v));
  Vec nu{-u.y, u.x}, nv{-v.y, v.x};
  Vec ap = a + nu * h, am = a - nu * h, bp = b + nu * h, bm = b - nu * h;
  Vec bp2 = b + nv * h, bm2 = b - nv * h;
  Vec xp = ap, xm = am;
  bool plus = Intersection(ap, bp, bp2, bp2 + v, &xp);
  bool minus = Intersection(am, bm, bm2, bm2 + v, &xm);
  if (!plus || !minus) {
    // Running on in the same or the opposite direction: the plain band.
    PlainBand(k, a, b, h);
    return;
  }
  bool bevel =
      Length(xp - b) > kMitreLimit * h || Length(xm - b) > kMitreLimit * h || !Within16(xp) || !Within16(xm);
  if (!bevel) {
    std::vector<CgiPoint16> ring = {Rounded(ap), Rounded(am),  Rounded(xm), Rounded(bm2),
                                    Rounded(bp2), Rounded(xp), Rounded(ap)};
    FilledPiece(k, ring);
    return;
  }
  // Past the mitre limit: the band, and the wedge on the outer side.
  PlainBand(k, a, b, h);
  bool leftTurn = Cross(u, v) > 0;
  std::vector<CgiPoint16> wedge =
      leftTurn ? std::vector<CgiPoint16>{Rounded(b), Rounded(bm), Rounded(bm2), Rounded(b)}
               : std::vector<CgiPoint16>{Rounded(b), Rounded(bp2), Rounded(bp), Rounded(b)};
  FilledPiece(k, wedge);
}

void OutlineMitred(KeptFrame& k, const std::vector<Vec>& p, double w, const GdiEndRecord& startCap,
                   const GdiEndRecord& endCap, int16_t mode) {
  size_t n = p.size();
  double h = w / 2;
  auto capAt = [&](const GdiEndRecord& cap, Vec at, Vec from) {
    if (cap.type == 0) return;  // a butt end adds nothing to the body
    std::vector<Vec> t = CapTemplate(cap, w);
    if (t.size() < 3) return;
    Vec dir = at - from;
    dir = dir * (1.0 / Length(dir));
    std::vector<CgiPoint16> ring;
    AppendPlaced(ring, t, at, dir * -1.0);
    ring.push_back(ring.front());
    FilledPiece(k, ring);
  };
  if (mode == 0 || mode == 1 || mode == 3) {
    capAt(startCap, p[0], p[1]);
    capAt(endCap, p[n - 1], p[n - 2]);
  }
  if (mode == 3) return;
  if (mode == 2) {
    // The edge of a polygon: every corner is mitred, the closing one too.
    std::vector<Vec> ring = p;
    if (Same(Rounded(ring.back()), Rounded(ring.front()))) ring.pop_back();
    size_t m = ring.size();
    if (m < 2) return;
    for (size_t i = 0; i < m; ++i) MitreSegment(k, ring[i], ring[(i + 1) % m], ring[(i + 2) % m], h);
    return;
  }
  for (size_t i = 0; i + 2 < n; ++i) MitreSegment(k, p[i], p[i + 1], p[i + 2], h);
  PlainBand(k, p[n - 2], p[n - 1], h);
}

void OutlineJoined(KeptFrame& k, const std::vector<Vec>& p, double w, const GdiEndRecord& startCap,
                   const GdiEndRecord& endCap, int16_t join, int16_t mode) {
  GdiEndRecord joint{int16_t(join == 1 ? 1 : 0), 1.0, 1.0};
  std::vector<Vec> joinT = CapTemplate(joint, w);
  std::vector<Vec> startT = mode == 2 ? joinT : CapTemplate(startCap, w);
  std::vector<Vec> endT = mode == 2 ? joinT : CapTemplate(endCap, w);
  size_t n = p.size();
  if (mode == 3) {
    // Only the line's two caps: the dashes draw its body.
    for (int e = 0; e < 2; ++e) {
      const GdiEndRecord& cap = e ? endCap : startCap;
      if (cap.type == 0) continue;
      Vec at = e ? p[n - 1] : p[0], from = e ? p[n - 2] : p[1];
      Vec dir = at - from;
      dir = dir * (1.0 / Length(dir));
      std::vector<CgiPoint16> ring;
      AppendPlaced(ring, CapTemplate(cap, w), at, dir * -1.0);
      ring.push_back(ring.front());
      FilledPiece(k, ring);
    }
    return;
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    Vec dir = p[i + 1] - p[i];
    dir = dir * (1.0 / Length(dir));
    std::vector<CgiPoint16> ring;
    AppendPlaced(ring, i == 0 ? startT : joinT, p[i], dir);
    AppendPlaced(ring, i + 2 == n ? endT : joinT, p[i + 1], dir * -1.0);
    ring.push_back(ring.front());
    FilledPiece(k, ring);
  }
}

// ---- Dashes -----------------------------------------------------------------------
constexpr int16_t kDash[] = {4, 3};
constexpr int16_t kDot[] = {0, 3};
constexpr int16_t kDashDot[] = {4, 3, 0, 3};
constexpr int16_t kDashDotDot[] = {4, 3, 0, 3, 0, 3};
constexpr int16_t kPrivate1[] = {4, 3, 4, 3, 0, 3};
constexpr int16_t kPrivate2[] = {8, 3};
constexpr int16_t kPrivate3[] = {0, 3, 0, 8};

// The walk's position in the pattern and the dash it has open.
class DashWalk {
 public:
  DashWalk(std::vector<double> lengths, KeptFrame& k) : lengths_(std::move(lengths)), k_(k) {}

  void Restart() {
    Flush();
    entry_ = 0;
    used_ = 0;
  }
  void Flush() {
    if (dash_.size() >= 2) SolidPiece(k_, k_.kept().outlineWidth, int(dash_.size()), dash_.data());
    dash_.clear();
  }
  // Walks the segment from a to b; cutAtEnd: the segment was shortened at
  // its end, so an entry running past it does not end there.
  void Walk(CgiPoint16 a, CgiPoint16 b, bool cutAtEnd, double ratio) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double length = std::sqrt((dx / ratio) * (dx / ratio) + dy * dy);
    double total = std::round(length);
    if (length <= 0) return;
    auto at = [&](double s) {
      if (s >= total) return b;
      return CgiPoint16{RoundToCoord(a.x + s * dx / length), RoundToCoord(a.y + s * dy / length)};
    };
    double d = 0;
    while (d < total) {
      double piece = lengths_[entry_] - used_;
      bool ended = true;
      if (d + piece > total) {
        piece = total - d;
        used_ += piece;
        ended = cutAtEnd;
      }
      if (entry_ % 2 == 1) {
        d += piece;
      } else {
        if (dash_.empty()) dash_.push_back(at(d));
        d += piece;
        if (int(dash_.size()) >= kDashMostPoints) ended = true;
        else dash_.push_back(at(d));
      }
      if (ended) {
        Flush();
        entry_ = (entry_ + 1) % lengths_.size();
        used_ = 0;
      }
    }
  }

 private:
  std::vector<double> lengths_;
  KeptFrame& k_;
  size_t entry_ = 0;
  double used_ = 0;
  std::vector<CgiPoint16> dash_;
};

std::vector<Vec> WithoutRepeats(int n, const CgiPoint16* points) {
  std::vector<Vec> out;
  for (int i = 0; i < n; ++i)
    if (i == 0 || !Same(points[i], points[i - 1])) out.push_back(Of(points[i]));
  return out;
}

}  // namespace

int DashPattern(int16_t type, const int16_t** entries) {
  switch (type) {
    case 0:
    case 1: *entries = nullptr; return 0;
    case 3: *entries = kDot; return 2;
    case 4: *entries = kDashDot; return 4;
    case 5: *entries = kDashDotDot; return 6;
    case -1: *entries = kPrivate1; return 6;
    case -2: *entries = kPrivate2; return 2;
    case -3: *entries = kPrivate3; return 4;
  }
  *entries = kDash;
  return 2;
}

void EmulateLineEnds(int16_t n, CgiPoint16* points) {
  if (n < 2 || !points) return;
  KeptFrame k;
  GdiEndRecord startEnd = k.kept().startEnd, endEnd = k.kept().endEnd;
  k.frame().startEnd.type = k.frame().endEnd.type = 0;
  DrawLineEnd(k, startEnd, points[0], points[1], false);
  bool reversed = endEnd.type >= 12 && endEnd.type <= 14;
  DrawLineEnd(k, endEnd, points[n - 1], points[n - 2], reversed);
}

void OutlineWideLine(int16_t width, const GdiEndRecord& startCap, const GdiEndRecord& endCap, int16_t join,
                     int16_t mode, int16_t n, const CgiPoint16* points) {
  if (n < 2 || !points) return;
  KeptFrame k;
  TheDrawState()->lineEmulation = 1;
  double w = std::max(width, kLeastOutlineWidth);
  GdiEndRecord butt{0, 1.0, 1.0};
  const GdiEndRecord& first = mode == 1 ? butt : startCap;
  const GdiEndRecord& last = mode == 1 ? butt : endCap;
  // Pieces between pen-up points are outlined one by one.
  int from = 0;
  for (int i = 0; i <= n; ++i) {
    if (i < n && !(points[i].x == kPenUp && points[i].y == kPenUp)) continue;
    std::vector<Vec> piece = WithoutRepeats(i - from, points + from);
    from = i + 1;
    if (piece.size() < 2) continue;
    if (join == 0) OutlineMitred(k, piece, w, first, last, mode);
    else OutlineJoined(k, piece, w, first, last, join, mode);
  }
}

void DrawDashes(int16_t n, const CgiPoint16* points, int16_t type, double unit) {
  GdiDevice* d = TheDevice();
  if (n < 2 || !points) return;
  if (d->workBuffer.capacity < kDashWorkBytes) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  const int16_t* entries = nullptr;
  int count = DashPattern(type, &entries);
  std::vector<double> lengths;
  double cycle = 0;
  for (int i = 0; i < count; ++i) {
    double v = entries[i] == 0 ? (unit > 1.0 ? unit : 0.0) : double(RoundToCoord(entries[i] * unit));
    lengths.push_back(v);
    cycle += v;
  }
  KeptFrame k;
  CgiPoint16* line = const_cast<CgiPoint16*>(points);
  // A pattern of no length (type 0, or a unit too small to measure) has
  // nothing to walk: the line is drawn solid.
  if (cycle <= 0) {
    SolidPiece(k, k.kept().outlineWidth, n, line);
    return;
  }
  double ratio = d->xScale != 0 && d->yScale != 0 ? std::fabs(d->xScale / d->yScale) : 1.0;
  int16_t keptActive = d->clipActive;
  DashWalk walk(std::move(lengths), k);
  const int16_t* r = d->effectiveClip;
  for (int i = 1; i < n; ++i) {
    d->clipActive = keptActive;
    CgiPoint16 a = points[i - 1], b = points[i];
    if (a.x == kPenUp || b.x == kPenUp) {
      // A pen-up mark ends the open dash; the walk goes on behind it.
      walk.Flush();
      continue;
    }
    bool cutAtEnd = false;
    if (d->clipActive > 0) {
      int ca = ClipOutcode(a.x, a.y), cb = ClipOutcode(b.x, b.y);
      if (ca & cb) {
        d->clipActive = -1;
        walk.Flush();
        continue;
      }
      d->clipActive = ca == 0 && cb == 0 ? 0 : 1;
    }
    if (d->clipActive != 0 && (a.x == b.x || a.y == b.y)) {
      int axis = a.x == b.x ? 1 : 0;  // the coordinate that varies
      int16_t& sa = axis ? a.y : a.x;
      int16_t& sb = axis ? b.y : b.x;
      int16_t lo = r[axis], hi = r[axis + 2];
      int16_t ma = std::clamp(sa, lo, hi), mb = std::clamp(sb, lo, hi);
      if (ma != sa) walk.Restart();
      if (mb != sb) cutAtEnd = true;
      sa = ma;
      sb = mb;
      d->clipActive = 0;
    }
    walk.Walk(a, b, cutAtEnd, ratio);
  }
  walk.Flush();
  d->clipActive = keptActive;
}

void EmulateLine(int16_t n, CgiPoint16* points) {
  GdiDrawState* s = TheDrawState();
  if (n < 2 || !points) return;
  std::vector<CgiPoint16> line(points, points + n);
  GdiAttributeFrame& f = CurrentFrame();
  if (s->lineEmulation == 0 && (f.startEnd.type != 0 || f.endEnd.type != 0))
    EmulateLineEnds(int16_t(line.size()), line.data());
  KeptFrame k;
  int16_t type = f.outlineType;
  if (type == 0) {
    // A line of type 0 has no pattern to walk: it is drawn solid.
    f.outlineType = 1;
    f.startEnd.type = f.endEnd.type = 0;
    if (LineDrawnByDevice()) {
      SolidPiece(k, f.outlineWidth, n, line.data());
      return;
    }
    type = 1;
  }
  int16_t word = s->lineEmulation;
  if (type == 1) {
    int16_t mode = word == 2 ? 2 : (word == 1 ? 1 : 0);
    OutlineWideLine(f.outlineWidth, f.startCap, f.endCap, f.join, mode, n, line.data());
    return;
  }
  if (word != 2) OutlineWideLine(f.outlineWidth, f.startCap, f.endCap, f.join, 3, n, line.data());
  double unit = std::max<double>(f.outlineWidth, s->dashUnitFloor);
  DrawDashes(n, line.data(), type, unit);
}

}  // namespace cgi
