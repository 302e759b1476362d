// The PostScript line and operator layer and the plain stroke of a subpath.
#include "render/postscript.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "model/atoms.h"
#include "render/hooks.h"
#include "render/pathwalk.h"
#include "render/strokes.h"

// Turns path children in drawing units into lines of PostScript text. Path, style and colour
// operators format a line and hand it to PSWriteLine, which drops it while output is off and
// otherwise calls the installed PSLineWriter. They share PS, which holds the page mapping and the
// last join, cap, width, dash and colour, so repeats are not sent again. PSBeginState must run
// before the first operator. PSStrokeSubpath sets the style, then PSStroker walks the children and
// strokes each subpath.
PostScriptState PS{};
PSLineWriterFn PSLineWriter = PSPassThroughLine;

namespace {

// A byte of 200 gives 1.0 and 100 gives 0.5.
constexpr double kInkUnit = 0.005;   // one step of the 0..200 ink and tint scales
constexpr double kDashUnit = 4.0;    // drawing units per dash byte
constexpr float kHalfBlack = 0.5f;   // black share when a display form becomes inks
constexpr uint8_t kPlateMarkBit = 0x80;
// Lies outside the valid styles, so that 0 still counts as a value already sent.
constexpr short kNoneSent = -1;
constexpr int kDashBytes = 8;

// Subtracts the origin before scaling: with originX 100 and scaleX 0.5, x = 300 lands on pixel
// 100. DeviceY also flips the sign, because drawing y grows upward.
double DeviceX(Coord x) { return (x - PS.originX) * PS.scaleX; }
double DeviceY(Coord y) { return -(y - PS.originY) * PS.scaleY; }

// Formats into a line of at most kPSLineChars characters (a longer one is
// cut) and writes it.
void Linef(const char* format, ...) {
  char line[kPSLineChars + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  PSWriteLine(line);
}

// The marker is compared too, since its mark bit decides on a plate whether output stays on.
bool SameColor(const ColorValue& a, const ColorValue& b) {
  return a.magenta == b.magenta && a.cyan == b.cyan && a.black == b.black && a.yellow == b.yellow &&
         a.tint == b.tint && a.marker == b.marker;
}

}  // namespace

// The count covers the text and CR LF but not its own two bytes, low byte first. "@N" gives a
// count of 4 and passes 6 bytes to Escape. Text past kPSLineChars is cut so the fixed buffer
// cannot overrun.
void PSPassThroughLine(HDC hdc, const char* line, int length) {
  uint8_t data[2 + kPSLineChars + 2];
  int n = std::min(length, kPSLineChars);
  std::memcpy(data + 2, line, size_t(n));
  data[2 + n] = '\r';
  data[3 + n] = '\n';
  int count = n + 2;
  data[0] = uint8_t(count);
  data[1] = uint8_t(count >> 8);
  Escape(hdc, PASSTHROUGH, count + 2, data, nullptr);
}

// Until this has run the scales are zero and all points fall together. PS.separations is left as
// it was, so it has to be set apart from this call.
void PSBeginState(HDC hdc, double originX, double originY, double scaleX, double scaleY) {
  PS.hdc = hdc;
  PS.originX = originX;
  PS.originY = originY;
  PS.scaleX = scaleX;
  PS.scaleY = scaleY;
  PS.outputOff = 0;
  PS.lastJoin = PS.lastCap = PS.lastWidth = kNoneSent;
  PS.lastColor = ColorValue{};
  PS.pointCount = 0;
}

void PSWriteLine(const char* text) {
  if (PS.outputOff || !text) return;
  int length = int(std::strlen(text));
  PSLineWriter(PS.hdc, text, std::min(length, kPSLineChars));
}

void PSNewPath() { PSWriteLine("@N"); }
void PSGSave() { PSWriteLine("gsave"); }
// After grestore the printer is back at its earlier graphics state, so the cached join, cap and
// width no longer describe it and are forgotten; the next setter sends its value again.
void PSGRestore() {
  PSWriteLine("grestore");
  PS.lastJoin = PS.lastCap = PS.lastWidth = kNoneSent;
  PSSetColor(ColorValue{});
}
void PSFill() { PSWriteLine("@FL"); }
void PSStroke() { PSWriteLine("@S"); }
void PSClosePath() { PSWriteLine("@CP"); }

void PSMoveTo(Coord x, Coord y) { Linef("%1.3f %1.3f @MT", DeviceX(x), DeviceY(y)); }
void PSLineTo(Coord x, Coord y) { Linef("%1.3f %1.3f @LT", DeviceX(x), DeviceY(y)); }
void PSCurveTo(Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3) {
  Linef("%1.3f %1.3f %1.3f %1.3f %1.3f %1.3f @CT", DeviceX(x1), DeviceY(y1), DeviceX(x2), DeviceY(y2),
        DeviceX(x3), DeviceY(y3));
}

namespace {

// Sends a join or cap, clamped to 0..2, when it differs from the last one
// sent; -1 only forgets the last one.
void SendCachedStyle(short value, short* last, const char* format) {
  // Tested before the clamp, which would otherwise turn -1 into 0 and send it.
  if (value == kNoneSent) {
    *last = kNoneSent;
    return;
  }
  // A two-bit field can hold 3, which becomes 2 here.
  value = std::clamp<short>(value, 0, 2);
  if (value == *last) return;
  *last = value;
  Linef(format, value);
}

}  // namespace

void PSSetLineJoin(short join) { SendCachedStyle(join, &PS.lastJoin, "%d @LJ"); }
void PSSetLineCap(short cap) { SendCachedStyle(cap, &PS.lastCap, "%d @LC"); }

// The cache compares widths in drawing units, so a change of scale alone does not resend the
// width; PSBeginState clears it when it sets new scales. The smaller of the two scales is used.
void PSSetLineWidth(short width) {
  if (width == kNoneSent) {
    PS.lastWidth = kNoneSent;
    return;
  }
  if (width == PS.lastWidth) return;
  PS.lastWidth = width;
  Linef("%1.3f @LW", width * std::min(PS.scaleX, PS.scaleY));
}

// A zero byte ends the pattern early. Bytes 2, 1, 0 at scaleX 0.5 give lengths 4.000 and 2.000.
// Only the solid form is cached; a dashed one is sent on every call.
void PSSetDash(const uint8_t dash[8]) {
  if (dash[0] == 0) {
    if (!PS.dashSolid) PSWriteLine("[] 0 @DS");
    PS.dashSolid = 1;
    return;
  }
  PS.dashSolid = 0;
  char line[kPSLineChars + 1] = "[ ";
  for (int i = 0; i < kDashBytes && dash[i]; ++i) {
    size_t used = std::strlen(line);
    std::snprintf(line + used, sizeof line - used, "%3.3f ", dash[i] * kDashUnit * PS.scaleX);
  }
  size_t used = std::strlen(line);
  std::snprintf(line + used, sizeof line - used, " ] 0 @DS");
  PSWriteLine(line);
}

void PSSetColor(const ColorValue& c) {
  if (SameColor(c, PS.lastColor)) return;
  PS.lastColor = c;
  if (!PS.separations) {
    // Tint scales all four inks: cyan 100 with tint 100 is 0.5 * 0.5 = 0.250. The operands go out
    // as cyan, magenta, yellow, black, which is not the order of ColorValue's first fields.
    double t = c.tint * kInkUnit;
    Linef("%3.3f %3.3f %3.3f %3.3f @CMYK", c.cyan * kInkUnit * t, c.magenta * kInkUnit * t,
          c.yellow * kInkUnit * t, c.black * kInkUnit * t);
    return;
  }
  // On a plate the ink is in the black byte; a colour without ink on it
  // and without the mark bit sends nothing until one with ink arrives.
  double k = c.black * kInkUnit * c.tint * kInkUnit;
  // The default colour keeps output on even when it carries no ink, so it also ends a stretch of
  // suppressed output.
  bool reset = SameColor(c, ColorValue{});
  // Must be set before the Linef below, so that an ink-free colour suppresses its own line and an
  // inked one gets through. Gray runs against ink: black 200 with tint 200 sends 0.000.
  PS.outputOff = short(!reset && k == 0 && !(c.marker & kPlateMarkBit));
  Linef("%3.3f @SG", 1.0 - k);
}

void PSSetDisplayColor(uint32_t display) {
  ColorValue value{};
  RgbkToCmyk(display, &value, kHalfBlack);
  PSSetColor(value);
}

namespace {

// Holds the subpath in hand between calls of Child. All its stored points are after the envelope,
// since line ends and the closing test work on what is really drawn.
struct PSStroker {
  HDC hdc;
  double scale;
  int16_t width;
  uint32_t display;
  uint8_t startEnd, endEnd;
  bool warp;
  // Set by AT_START_POINT and cleared by AT_MOVE_TO; LineEnds draws nothing without it.
  bool open = false;
  CoordPoint first{}, last{}, afterFirst{}, beforeLast{};
  bool haveAfterFirst = false;

  CoordPoint Warp(CoordPoint p) const {
    if (warp) RenderServices.envelopePoint(&p.x, &p.y);
    return p;
  }

  // The first segment after a move fixes afterFirst, while each segment replaces beforeLast,
  // leaving the directions at both ends of the subpath.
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
      // Puts the stroke's colour back in case the line end changed it; PSSetColor sends nothing if
      // it is still current.
      PSSetDisplayColor(display);
    }
    if (endEnd && haveAfterFirst) {
      RenderServices.drawLineEnd(hdc, beforeLast.x, beforeLast.y, last.x, last.y, width, scale, endEnd,
                                 kLineEndPostScript);
      PSSetDisplayColor(display);
    }
  }

  // Ends the subpath in hand; a later one starts on a new path.
  void Finish(bool more) {
    if (PS.pointCount <= 0) return;
    // Closing is decided by equal coordinates alone, not by the child type.
    if (last.x == first.x && last.y == first.y) PSClosePath();
    PSStroke();
    LineEnds();
    if (!more) return;
    PSNewPath();
    PS.pointCount = 0;
  }

  void Child(const PathChild& c, CoordPoint rawFrom) {
    if (c.type == AT_START_POINT || c.type == AT_MOVE_TO) {
      // Must come before first and last are overwritten, because it strokes the previous subpath
      // and draws its ends from them.
      Finish(true);
      first = last = Warp(c.p);
      haveAfterFirst = false;
      open = c.type == AT_START_POINT;
      PSMoveTo(first.x, first.y);
      PS.pointCount = short(PS.pointCount + 1);
    } else if (c.type == AT_LINE_TO && !warp) {
      PSLineTo(c.p.x, c.p.y);
      PS.pointCount = short(PS.pointCount + 1);
      // The arguments are copied, so the old last arrives as nearEnd before Step replaces it.
      Step(c.p, c.p, last);
    } else if (c.type == AT_LINE_TO || c.type == AT_CURVE_TO) {
      CoordPoint c1 = c.c1, c2 = c.c2;
      if (c.type == AT_LINE_TO) {
        double dx = c.p.x - rawFrom.x, dy = c.p.y - rawFrom.y;
        // Controls at the thirds keep the line straight until the envelope bends it: from 0 to 30
        // they are 10 and 20. They are taken from unwarped points, then warped one by one.
        c1 = CoordPoint{RoundToShort(rawFrom.x + dx / 3), RoundToShort(rawFrom.y + dy / 3)};
        c2 = CoordPoint{RoundToShort(rawFrom.x + 2 * dx / 3), RoundToShort(rawFrom.y + 2 * dy / 3)};
      }
      c1 = Warp(c1);
      c2 = Warp(c2);
      CoordPoint to = Warp(c.p), from = last;
      PSCurveTo(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
      PS.pointCount = short(PS.pointCount + 3);
      auto same = [](CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; };
      // A control lying on its end point gives no direction for a line end, so the next distinct
      // point along the curve is taken instead.
      CoordPoint nearStart = !same(c1, from) ? c1 : (!same(c2, from) ? c2 : to);
      CoordPoint nearEnd = !same(c2, to) ? c2 : (!same(c1, to) ? c1 : from);
      Step(to, nearStart, nearEnd);
    }
  }
};

}  // namespace

short PSStrokeSubpath(HDC hdc, const uint16_t* container, const uint16_t* firstChild, uint32_t display,
                      int16_t width, const uint16_t* line, double scale, int16_t offsetX, int16_t offsetY,
                      uint16_t warp) {
  if (!container || !line) return -1;
  PSSetDisplayColor(display);
  PSNewPath();
  PS.pointCount = 0;
  uint8_t capJoin = AtomByte(line, kLineCapJoinByte);
  uint8_t dash[kDashBytes];
  for (int i = 0; i < kDashBytes; ++i) dash[i] = AtomByte(line, kLineDashByte + i);
  PSSetLineWidth(width);
  // The cap is in bits 0 and 1, the join in bits 2 and 3: a byte of 6 means cap 2 and join 1.
  PSSetLineCap(short(capJoin & 3));
  PSSetLineJoin(short((capJoin >> 2) & 3));
  PSSetDash(dash);
  PSStroker s{hdc, scale, width, display, AtomByte(line, kLineStartEndByte), AtomByte(line, kLineEndEndByte),
              warp != 0};
  PathChildWalk w{firstChild, container + AtomLength(container), offsetX, offsetY};
  PathChild c;
  CoordPoint raw{};
  for (; w.Read(&c); w.Next()) {
    s.Child(c, raw);
    // Keeps the previous point before the envelope, which Child needs for the thirds of a warped
    // line; other child types leave it alone.
    if (c.type >= AT_START_POINT && c.type <= AT_CURVE_TO) raw = c.p;
  }
  // Strokes the last subpath without opening a new path, so PS.pointCount keeps its count.
  s.Finish(false);
  return -1;
}
