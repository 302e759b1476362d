// The PostScript operator layer: one line per operation, sent through the
// printer driver's PASSTHROUGH escape.
#include "render/psoperators.h"

#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "model/atoms.h"
#include "render/hooks.h"
#include "render/pathwalk.h"
#include "render/print.h"
#include "render/separation.h"
#include "render/strokes.h"

// Turns drawing operations into short PostScript lines and hands them to PSLineWriter, which by
// default wraps each in the printer driver's escape. PSBeginPage has to come first, since the
// mapping, the device context and the caches live in the shared PostScript state. State setters
// compare with that state before sending, while path and painting calls pass through Paint, which
// PSSetColor can shut off for a separation plate. PSStrokeSubpath sits on top: it sets colour,
// width, cap, join and dash, then feeds the path's children to PSStroker, which strokes each
// subpath and adds its line ends.
PostScriptState PostScript{};
PSLineWriterFn PSLineWriter = PSPassThroughLine;

namespace {

constexpr short kNoneSent = -1;
constexpr short kLargestJoin = 2;
// Colour bytes run 0 to 200; the operators take 0 to 1.
constexpr double kColorUnit = 0.005;
// Dash bytes are in quarters of a drawing-unit step.
constexpr double kDashUnit = 4.0;
constexpr uint8_t kKnockOutBit = 0x80;
constexpr int kDashBytes = 8;
constexpr float kHalfBlack = 0.5f;  // black share when a display form becomes inks

// With originX 200 and scaleX 0.5, drawing x 300 becomes device 50.
double DeviceX(Coord x) { return (x - PostScript.originX) * PostScript.scaleX; }
// Written as (origin - y) so that a point on the origin prints as 0.000,
// not -0.000.
double DeviceY(Coord y) { return (PostScript.originY - y) * PostScript.scaleY; }

// A line of at most kPSLineChars characters, cut there when longer.
struct Line {
  char text[kPSLineChars + 1];
};

// The -1 calls only forget the last value. The all-zero colour is the empty colour cache, but
// unless it is already the last colour it also sends a line; with separations on it counts as a
// reset and turns the output back on.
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
  // Starts as solid, PostScript's own default dash, so a page without dashed lines sends no @DS at
  // all.
  PostScript.dashSolid = 1;
  PostScript.gradientSteps = 256;
}

void PSPassThroughLine(HDC hdc, const char* line, int length) {
  uint8_t data[2 + kPSLineChars + 2];
  int n = length < kPSLineChars ? length : kPSLineChars;
  std::memcpy(data + 2, line, size_t(n));
  data[2 + n] = '\r';
  data[3 + n] = '\n';
  // The count covers the text and its CR LF but not its own two bytes, low byte first: "gsave"
  // gives 5 + 2 = 7, and Escape is told 9.
  int count = n + 2;
  data[0] = uint8_t(count);
  data[1] = uint8_t(count >> 8);
  Escape(hdc, PASSTHROUGH, count + 2, data, nullptr);
}

void PSWriteLine(const char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  // The length is limited while still a size_t, so a very long text cannot overflow the int.
  PSLineWriter(PostScript.hdc, text, int(n > size_t(kPSLineChars) ? size_t(kPSLineChars) : n));
}

namespace {

// A path-construction or painting line: dropped while the plate has no ink
// for the current colour, unless the path is a clip. Graphics-state, clip
// and cache lines always go out, so every plate keeps its gsave and
// grestore in pairs and its clips.
void Paint(const char* text) {
  if (PostScript.outputOff && !PostScript.clipPath) return;
  PSWriteLine(text);
}

void SendPath(const char* format, double a, double b) {
  Line l;
  std::snprintf(l.text, sizeof l.text, format, a, b);
  Paint(l.text);
}

}  // namespace

// The former value is saved rather than assumed to be 0, so scopes can nest: an inner one ending
// leaves the outer one in force.
PSClipPathScope::PSClipPathScope() : saved_(PostScript.clipPath) { PostScript.clipPath = 1; }
PSClipPathScope::~PSClipPathScope() { PostScript.clipPath = saved_; }

void PSNewPath() { Paint("@N"); }
void PSGSave() { PSWriteLine("gsave"); }
void PSGRestore() {
  PSWriteLine("grestore");
  EmptyCaches();
}
void PSInitClip() { PSWriteLine("@IC"); }
// PostScript's clip keeps the current path, so it is emptied before the next one is built. The @CL
// line always goes out but the newpath passes through Paint, so with the output off it needs the
// PSClipPathScope of the clip's path to be still alive.
void PSClip() {
  PSWriteLine("@CL");
  PSNewPath();
}
void PSFill() { Paint("@FL"); }
void PSStroke() { Paint("@S"); }
void PSClosePath() { Paint("@CP"); }

void PSMoveTo(Coord x, Coord y) { SendPath("%1.3f %1.3f @MT", DeviceX(x), DeviceY(y)); }
void PSLineTo(Coord x, Coord y) { SendPath("%1.3f %1.3f @LT", DeviceX(x), DeviceY(y)); }

void PSCurveTo(Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3) {
  Line l;
  // Six numbers of up to ten characters with their spaces and "@CT" take 69 characters, which fits
  // the line limit.
  std::snprintf(l.text, sizeof l.text, "%1.3f %1.3f %1.3f %1.3f %1.3f %1.3f @CT", DeviceX(x1), DeviceY(y1), DeviceX(x2),
                DeviceY(y2), DeviceX(x3), DeviceY(y3));
  Paint(l.text);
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
  // Tested before clamping, which would turn -1 into the real style 0.
  if (value == kNoneSent) {
    *last = kNoneSent;
    return;
  }
  // The cache holds the clamped value, so a 3 following a 2 sends nothing.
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
  // A pen has one width but the mapping two scales; the smaller is taken, so with scales 0.5 and
  // 0.25 a width of 8 goes out as 2.000.
  double s = PostScript.scaleX < PostScript.scaleY ? PostScript.scaleX : PostScript.scaleY;
  Line l;
  std::snprintf(l.text, sizeof l.text, "%1.3f @LW", width * s);
  PSWriteLine(l.text);
}

void PSSetDash(const uint8_t* dash) {
  // Only the solid state is cached. Dashed patterns are not compared with the last one and are
  // sent on each call.
  if (!dash || dash[0] == 0) {
    if (!PostScript.dashSolid) PSWriteLine("[] 0 @DS");
    PostScript.dashSolid = 1;
    return;
  }
  PostScript.dashSolid = 0;
  Line l;
  int n = std::snprintf(l.text, sizeof l.text, "[ ");
  // snprintf returns the length the text would have had, so n may pass the limit on a cut; the
  // test on n stops the loop before the remaining size could wrap round.
  for (int i = 0; i < kDashBytes && dash[i] && n < kPSLineChars; ++i)
    n += std::snprintf(l.text + n, sizeof l.text - size_t(n), "%3.3f ", dash[i] * kDashUnit * PostScript.scaleX);
  if (n < kPSLineChars) std::snprintf(l.text + n, sizeof l.text - size_t(n), " ] 0 @DS");
  PSWriteLine(l.text);
}

void PSSetColor(const ColorValue& c) {
  ColorValue& last = PostScript.lastColor;
  if (std::memcmp(&c, &last, sizeof c) == 0) return;
  // Stored even when the colour turns out to have no ink, so that going back to the earlier ink
  // differs from the cache, is sent again and turns the output on.
  last = c;
  Line l;
  if (!RenditionSettings().separations) {
    // Bytes of 200 mean full: cyan 200 at tint 100 gives 1.0 * 0.5 and is written as 0.500.
    double t = c.tint * kColorUnit;
    std::snprintf(l.text, sizeof l.text, "%3.3f %3.3f %3.3f %3.3f @CMYK", c.cyan * kColorUnit * t,
                  c.magenta * kColorUnit * t, c.yellow * kColorUnit * t, c.black * kColorUnit * t);
    PSWriteLine(l.text);
    return;
  }
  double k = c.black * kColorUnit * c.tint * kColorUnit;
  const ColorValue zero{};
  bool reset = std::memcmp(&c, &zero, sizeof c) == 0;
  // Three cases share a black share of 0. The all-zero reset and a colour with the knock-out bit
  // go on to be sent as white, 1.000 @SG; any other turns painting off.
  if (!reset && k == 0 && !(c.marker & kKnockOutBit)) {
    // Nothing is painted in this colour on this plate, so it is not sent.
    PostScript.outputOff = 1;
    return;
  }
  PSOutputOn();
  // @SG takes a grey where 1 is white, so ink is inverted: black 200 at tint 50 gives k = 0.25 and
  // is sent as 0.750.
  std::snprintf(l.text, sizeof l.text, "%3.3f @SG", 1 - k);
  PSWriteLine(l.text);
}

void PSOutputOn() { PostScript.outputOff = 0; }

void PSSetDisplayColor(uint32_t display) {
  ColorValue value{};
  RgbkToCmyk(display, &value, kHalfBlack);
  PSSetColor(value);
}

// The fourth side is left open. A fill closes it by itself, but a stroke needs PSClosePath first.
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
  // The usual handle length for a quarter circle drawn as one Bezier curve, cut to whole units:
  // radius 144 gives 79.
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

// The line colour, mapped onto the plate being printed.
void SendLineColour(uint8_t kind, uint32_t display) {
  ColorValue value{};
  RgbkToCmyk(display, &value, kHalfBlack);
  PSSetColor(*SeparateColor(kind, value));
}

// Collects one subpath at a time. The points it keeps are already warped; afterFirst and
// beforeLast are the neighbours that give the line ends their direction. The display colour and
// kind are kept so the colour can be restored after a line end is drawn.
struct PSStroker {
  HDC hdc;
  double scale;
  int16_t width;
  uint32_t display;
  uint8_t kind;
  uint8_t startEnd, endEnd;
  bool warp;
  bool open = false;
  CoordPoint first{}, last{}, afterFirst{}, beforeLast{};
  bool haveAfterFirst = false;

  CoordPoint Warp(CoordPoint p) const {
    if (warp) RenderServices.envelopePoint(&p.x, &p.y);
    return p;
  }

  // The start neighbour is fixed by the subpath's first segment, while the end neighbour and last
  // point move on with each segment.
  void Step(CoordPoint to, CoordPoint nearStart, CoordPoint nearEnd) {
    if (!haveAfterFirst) {
      afterFirst = nearStart;
      haveAfterFirst = true;
    }
    beforeLast = nearEnd;
    last = to;
  }

  void LineEnds() {
    if (!open) return;
    if (startEnd && haveAfterFirst) {
      RenderServices.drawLineEnd(hdc, afterFirst.x, afterFirst.y, first.x, first.y, width, scale, startEnd,
                                 kLineEndPostScript);
      // Drawing the line end may have changed the current colour. When it has not, the cache in
      // PSSetColor drops this call.
      SendLineColour(kind, display);
    }
    if (endEnd && haveAfterFirst) {
      RenderServices.drawLineEnd(hdc, beforeLast.x, beforeLast.y, last.x, last.y, width, scale, endEnd,
                                 kLineEndPostScript);
      SendLineColour(kind, display);
    }
  }

  // Ends the subpath in hand; a later one starts on a new path.
  void Finish(bool more) {
    // Nothing is in hand before the first start point, so there is nothing to stroke.
    if (PostScript.pointCount <= 0) return;
    if (last.x == first.x && last.y == first.y) PSClosePath();
    PSStroke();
    // Comes after the stroke, because a line end may build paths of its own and would disturb one
    // not yet painted.
    LineEnds();
    if (!more) return;
    PSNewPath();
    PostScript.pointCount = 0;
  }

  void Child(const PathChild& c, CoordPoint rawFrom) {
    if (c.type == AT_START_POINT || c.type == AT_MOVE_TO) {
      Finish(true);
      first = last = Warp(c.p);
      haveAfterFirst = false;
      open = c.type == AT_START_POINT;
      PSMoveTo(first.x, first.y);
      PostScript.pointCount = short(PostScript.pointCount + 1);
    } else if (c.type == AT_LINE_TO && !warp) {
      PSLineTo(c.p.x, c.p.y);
      PostScript.pointCount = short(PostScript.pointCount + 1);
      Step(c.p, c.p, last);
    } else if (c.type == AT_LINE_TO || c.type == AT_CURVE_TO) {
      CoordPoint c1 = c.c1, c2 = c.c2;
      // An envelope can bend a straight line, so it becomes a curve with handles at its thirds:
      // from (0, 0) to (300, 90) they are (100, 30) and (200, 60). They are computed from the
      // unwarped start, since last is already warped, and then warped themselves.
      if (c.type == AT_LINE_TO) {
        double dx = c.p.x - rawFrom.x, dy = c.p.y - rawFrom.y;
        c1 = CoordPoint{RoundToShort(rawFrom.x + dx / 3), RoundToShort(rawFrom.y + dy / 3)};
        c2 = CoordPoint{RoundToShort(rawFrom.x + 2 * dx / 3), RoundToShort(rawFrom.y + 2 * dy / 3)};
      }
      c1 = Warp(c1);
      c2 = Warp(c2);
      CoordPoint to = Warp(c.p), from = last;
      PSCurveTo(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
      PostScript.pointCount = short(PostScript.pointCount + 3);
      auto same = [](CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; };
      // A handle lying on its end point gives no direction, so the next distinct point is taken
      // instead, first the other handle, then the far end.
      CoordPoint nearStart = !same(c1, from) ? c1 : (!same(c2, from) ? c2 : to);
      CoordPoint nearEnd = !same(c2, to) ? c2 : (!same(c1, to) ? c1 : from);
      Step(to, nearStart, nearEnd);
    }
  }
};

}  // namespace

short PSStrokeSubpath(HDC hdc, const uint16_t* container, const uint16_t* firstChild, uint32_t display, short width,
                      const uint16_t* line, double scale, short offsetX, short offsetY, short warp) {
  if (!container || !line) return -1;
  const uint8_t kind = AtomFlagByte(line);
  // The colour goes first because it decides whether the newpath and the path lines after it are
  // sent on this plate.
  SendLineColour(kind, display);
  PSNewPath();
  PostScript.pointCount = 0;
  uint8_t capJoin = AtomByte(line, kLineCapJoinByte);
  uint8_t dash[kDashBytes];
  for (int i = 0; i < kDashBytes; ++i) dash[i] = AtomByte(line, kLineDashByte + i);
  PSSetLineWidth(width);
  // Bits 0-1 hold the cap and bits 2-3 the join: 0x09 gives cap 1 and join 2. A value of 3 is
  // clamped to 2 by the setter.
  PSSetLineCap(short(capJoin & 3));
  PSSetLineJoin(short((capJoin >> 2) & 3));
  PSSetDash(dash);
  PSStroker s{hdc, scale, width, display, kind, AtomByte(line, kLineStartEndByte), AtomByte(line, kLineEndEndByte),
              warp != 0};
  // The walk runs to the container's end, not to the end of one subpath, so later subpaths are
  // stroked too.
  PathChildWalk w{firstChild, container + AtomLength(container), offsetX, offsetY};
  PathChild c;
  CoordPoint raw{};
  for (; w.Read(&c); w.Next()) {
    s.Child(c, raw);
    // Keeps the unwarped end point for the next line's thirds. The range test relies on the path
    // atom types being numbered consecutively from start point to curve.
    if (c.type >= AT_START_POINT && c.type <= AT_CURVE_TO) raw = c.p;
  }
  // The last subpath has no successor to trigger its stroke, so it is finished here without
  // opening a new path.
  s.Finish(false);
  return -1;
}
