// The PostScript operator layer: one line per operation, sent through the
// printer driver's PASSTHROUGH escape.
#include "render/psoperators.h"

#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "model/atoms.h"
#include "render/hooks.h"

PostScriptState PostScript{};

namespace {

constexpr short kNoneSent = -1;
constexpr short kLargestJoin = 2;
// Colour bytes run 0 to 200; the operators take 0 to 1.
constexpr double kColorUnit = 0.005;
// Dash bytes are in quarters of a drawing-unit step.
constexpr double kDashUnit = 4.0;
constexpr uint8_t kKnockOutBit = 0x80;
constexpr int kDashBytes = 8;
constexpr short kPostScriptMode = 2;

double DeviceX(Coord x) { return (x - PostScript.originX) * PostScript.scaleX; }
// Written as (origin - y) so that a point on the origin prints as 0.000,
// not -0.000.
double DeviceY(Coord y) { return (PostScript.originY - y) * PostScript.scaleY; }

// A line of at most kPSLineChars characters, cut there when longer.
struct Line {
  char text[kPSLineChars + 1];
};

void Send(const char* format, double a, double b) {
  Line l;
  std::snprintf(l.text, sizeof l.text, format, a, b);
  PSWriteLine(l.text);
}

void EmptyCaches() {
  PSSetLineCap(kNoneSent);
  PSSetLineJoin(kNoneSent);
  PSSetLineWidth(kNoneSent);
  PSSetColor(ColorValue{});
}

short Clamped(short v) { return v < 0 ? 0 : v > kLargestJoin ? kLargestJoin : v; }

}  // namespace

void PSBeginPage(HDC hdc, double originX, double originY, double scaleX, double scaleY) {
  PostScript = PostScriptState{};
  PostScript.hdc = hdc;
  PostScript.originX = originX;
  PostScript.originY = originY;
  PostScript.scaleX = scaleX;
  PostScript.scaleY = scaleY;
  PostScript.lastJoin = PostScript.lastCap = PostScript.lastWidth = kNoneSent;
  PostScript.dashSolid = 1;
  PostScript.gradientSteps = 256;
}

void PSWriteLine(const char* text) {
  if (PostScript.outputOff || !text) return;
  // The escape's data: a 16-bit byte count, then the characters and CR LF.
  uint8_t data[2 + kPSLineChars + 2];
  size_t n = std::strlen(text);
  if (n > size_t(kPSLineChars)) n = kPSLineChars;
  size_t count = n + 2;
  data[0] = uint8_t(count);
  data[1] = uint8_t(count >> 8);
  std::memcpy(data + 2, text, n);
  data[2 + n] = '\r';
  data[3 + n] = '\n';
  Escape(PostScript.hdc, PASSTHROUGH, int(count + 2), data, nullptr);
}

void PSNewPath() { PSWriteLine("@N"); }
void PSGSave() { PSWriteLine("gsave"); }
void PSGRestore() {
  PSWriteLine("grestore");
  EmptyCaches();
}
void PSInitClip() { PSWriteLine("@IC"); }
void PSClip() {
  PSWriteLine("@CL");
  PSNewPath();
}
void PSFill() { PSWriteLine("@FL"); }
void PSStroke() { PSWriteLine("@S"); }
void PSClosePath() { PSWriteLine("@CP"); }

void PSMoveTo(Coord x, Coord y) { Send("%1.3f %1.3f @MT", DeviceX(x), DeviceY(y)); }
void PSLineTo(Coord x, Coord y) { Send("%1.3f %1.3f @LT", DeviceX(x), DeviceY(y)); }

void PSCurveTo(Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3) {
  Line l;
  std::snprintf(l.text, sizeof l.text, "%1.3f %1.3f %1.3f %1.3f %1.3f %1.3f @CT", DeviceX(x1), DeviceY(y1), DeviceX(x2),
                DeviceY(y2), DeviceX(x3), DeviceY(y3));
  PSWriteLine(l.text);
}

void PSSetMiterLimit(double limit) {
  Line l;
  std::snprintf(l.text, sizeof l.text, "%1.3f @ML", limit);
  PSWriteLine(l.text);
}

namespace {

// A join or cap: clamped to 0..2 and sent only when it differs from the
// last one sent; -1 forgets the last one.
void SendCachedStyle(short value, short* last, const char* format) {
  if (value == kNoneSent) {
    *last = kNoneSent;
    return;
  }
  value = Clamped(value);
  if (value == *last) return;
  *last = value;
  Line l;
  std::snprintf(l.text, sizeof l.text, format, value);
  PSWriteLine(l.text);
}

}  // namespace

void PSSetLineJoin(short join) { SendCachedStyle(join, &PostScript.lastJoin, "%d @LJ"); }
void PSSetLineCap(short cap) { SendCachedStyle(cap, &PostScript.lastCap, "%d @LC"); }

void PSSetLineWidth(short width) {
  if (width == kNoneSent) {
    PostScript.lastWidth = kNoneSent;
    return;
  }
  if (width == PostScript.lastWidth) return;
  PostScript.lastWidth = width;
  double s = PostScript.scaleX < PostScript.scaleY ? PostScript.scaleX : PostScript.scaleY;
  Line l;
  std::snprintf(l.text, sizeof l.text, "%1.3f @LW", width * s);
  PSWriteLine(l.text);
}

void PSSetDash(const uint8_t* dash) {
  if (!dash || dash[0] == 0) {
    if (!PostScript.dashSolid) PSWriteLine("[] 0 @DS");
    PostScript.dashSolid = 1;
    return;
  }
  PostScript.dashSolid = 0;
  Line l;
  int n = std::snprintf(l.text, sizeof l.text, "[ ");
  for (int i = 0; i < kDashBytes && dash[i] && n < kPSLineChars; ++i)
    n += std::snprintf(l.text + n, sizeof l.text - size_t(n), "%3.3f ", dash[i] * kDashUnit * PostScript.scaleX);
  if (n < kPSLineChars) std::snprintf(l.text + n, sizeof l.text - size_t(n), " ] 0 @DS");
  PSWriteLine(l.text);
}

void PSSetColor(const ColorValue& c) {
  ColorValue& last = PostScript.lastColor;
  if (std::memcmp(&c, &last, sizeof c) == 0) return;
  last = c;
  Line l;
  if (!CurrentPrintSettings.separations) {
    double t = c.tint * kColorUnit;
    std::snprintf(l.text, sizeof l.text, "%3.3f %3.3f %3.3f %3.3f @CMYK", c.cyan * kColorUnit * t,
                  c.magenta * kColorUnit * t, c.yellow * kColorUnit * t, c.black * kColorUnit * t);
    PSWriteLine(l.text);
    return;
  }
  double k = c.black * kColorUnit * c.tint * kColorUnit;
  const ColorValue zero{};
  bool reset = std::memcmp(&c, &zero, sizeof c) == 0;
  PostScript.outputOff = !reset && k == 0 && !(c.marker & kKnockOutBit);
  std::snprintf(l.text, sizeof l.text, "%3.3f @SG", 1 - k);
  PSWriteLine(l.text);
}

void PSRectPath(Coord x0, Coord y0, Coord x1, Coord y1) {
  PSMoveTo(x0, y0);
  PSLineTo(x1, y0);
  PSLineTo(x1, y1);
  PSLineTo(x0, y1);
}

void PSPolylinePath(const POINT* points, short count) {
  if (!points || count < 1) return;
  PSMoveTo(Coord(points[0].x), Coord(points[0].y));
  for (short i = 1; i < count; ++i) PSLineTo(Coord(points[i].x), Coord(points[i].y));
}

void PSCirclePath(Coord cx, Coord cy, Coord r) {
  const int d = int(r * 0.552284749830794);
  auto at = [](int v) { return Coord(v); };
  PSMoveTo(cx, at(cy + r));
  PSCurveTo(at(cx + d), at(cy + r), at(cx + r), at(cy + d), at(cx + r), cy);
  PSCurveTo(at(cx + r), at(cy - d), at(cx + d), at(cy - r), cx, at(cy - r));
  PSCurveTo(at(cx - d), at(cy - r), at(cx - r), at(cy - d), at(cx - r), cy);
  PSCurveTo(at(cx - r), at(cy + d), at(cx - d), at(cy + r), cx, at(cy + r));
}

// ------------------------------------------------------------------ strokes

namespace {

// The walk over one container's children for a stroke: where each open
// subpath starts and ends, and the neighbours its line ends point away from.
struct StrokeWalk {
  HDC hdc;
  double scale;
  short width;
  uint8_t startEnd, endEnd;
  short dx, dy;
  bool warp;
  bool open = false;
  CoordPoint first{}, second{}, last{}, beforeLast{};
  bool haveSecond = false;

  CoordPoint Point(const uint16_t* a, int word) const {
    CoordPoint p{Coord(AtomShort(a, word) + dx), Coord(AtomShort(a, word + 1) + dy)};
    if (warp) RenderServices.envelopePoint(&p.x, &p.y);
    return p;
  }
  // One segment to `to`: startSide is the neighbour of the subpath's start
  // when this is its first segment, endSide the neighbour of `to`.
  void Segment(CoordPoint startSide, CoordPoint endSide, CoordPoint to) {
    if (!haveSecond) {
      second = startSide;
      haveSecond = true;
    }
    beforeLast = endSide;
    last = to;
  }
  // Ends the subpath collected so far: closed when it returns to its start.
  void Finish(uint32_t colour) {
    if (PostScript.pointCount <= 0) return;
    bool closed = last.x == first.x && last.y == first.y;
    if (closed) PSClosePath();
    PSStroke();
    if (open && !closed && haveSecond) {
      ColorValue cv{};
      RgbkToCmyk(colour, &cv, 0.5f);
      RenderServices.drawLineEnd(hdc, second.x, second.y, first.x, first.y, width, scale, startEnd, kPostScriptMode);
      PSSetColor(cv);
      RenderServices.drawLineEnd(hdc, beforeLast.x, beforeLast.y, last.x, last.y, width, scale, endEnd,
                                 kPostScriptMode);
      PSSetColor(cv);
    }
    PSNewPath();
    PostScript.pointCount = 0;
  }
};

// A neighbour for a line end: the control point unless it lies on the end,
// then the other control, then the curve's start.
CoordPoint Neighbour(CoordPoint control, CoordPoint other, CoordPoint from, CoordPoint end) {
  if (control.x != end.x || control.y != end.y) return control;
  if (other.x != end.x || other.y != end.y) return other;
  return from;
}

CoordPoint Third(CoordPoint a, CoordPoint b, double t) {
  return CoordPoint{RoundToShort(a.x + (b.x - a.x) * t), RoundToShort(a.y + (b.y - a.y) * t)};
}

}  // namespace

short PSStrokeSubpath(HDC hdc, const uint16_t* container, const uint16_t* firstChild, uint32_t lineDisplay, short width,
                      const uint16_t* line, double scale, short offsetX, short offsetY, short warp) {
  if (!container || !firstChild || !line) return -1;
  ColorValue cv{};
  RgbkToCmyk(lineDisplay, &cv, 0.5f);
  PSSetColor(cv);
  PSNewPath();
  PostScript.pointCount = 0;
  PSSetLineWidth(width);
  uint8_t capJoin = AtomByte(line, kLineCapJoinByte);
  PSSetLineCap(short(capJoin & 3));
  PSSetLineJoin(short((capJoin >> 2) & 3));
  uint8_t dash[kDashBytes];
  for (int i = 0; i < kDashBytes; ++i) dash[i] = AtomByte(line, kLineDashByte + i);
  PSSetDash(dash);
  StrokeWalk w{hdc,     scale,   width,    AtomByte(line, kLineStartEndByte), AtomByte(line, kLineEndEndByte),
               offsetX, offsetY, warp != 0};
  const uint16_t* end = container + AtomLength(container);
  CoordPoint cur{};
  for (const uint16_t* c = firstChild; end - c >= 2;) {
    uint16_t length = AtomLength(c);
    if (length < 2 || length > end - c) break;
    uint8_t type = AtomTypeByte(c);
    if ((type == AT_START_POINT || type == AT_MOVE_TO) && length >= kPointWords) {
      w.Finish(lineDisplay);
      cur = w.Point(c, kPointX);
      w.open = type == AT_START_POINT;
      w.first = w.last = cur;
      w.haveSecond = false;
      PSMoveTo(cur.x, cur.y);
      PostScript.pointCount = short(PostScript.pointCount + 1);
    } else if (type == AT_LINE_TO && length >= kPointWords) {
      CoordPoint to = w.Point(c, kPointX);
      if (w.warp) {
        CoordPoint c1 = Third(cur, to, 1.0 / 3), c2 = Third(cur, to, 2.0 / 3);
        PSCurveTo(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
        PostScript.pointCount = short(PostScript.pointCount + 3);
      } else {
        PSLineTo(to.x, to.y);
        PostScript.pointCount = short(PostScript.pointCount + 1);
      }
      w.Segment(to, cur, to);
      cur = to;
    } else if (type == AT_CURVE_TO && length >= kCurveWords) {
      CoordPoint c1 = w.Point(c, kCurveC1X), c2 = w.Point(c, kCurveC2X), to = w.Point(c, kCurveEndX);
      PSCurveTo(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
      PostScript.pointCount = short(PostScript.pointCount + 3);
      w.Segment(Neighbour(c1, c2, to, cur), Neighbour(c2, c1, cur, to), to);
      cur = to;
    }
    c += length;
  }
  w.Finish(lineDisplay);
  return -1;
}
