/*
 * Turns path and colour calls into short PostScript operator lines for a printer DC. The path
 * helpers build on PSMoveTo, PSLineTo and PSCurveTo, which map coordinates through the shared page
 * state and end in PSWriteLine, the one way out. ResetPostScriptState has to come first, since the
 * zeroed state has no DC and a scale of 0. On separations PSSetColor also decides whether the
 * lines after it are sent at all.
 */
#include "render/psops.h"

#include <cstdio>
#include <cstring>

PostScriptState PostScript{};

namespace {

constexpr double kInkUnit = 0.005;  // ink and tint bytes: 200 = full
constexpr uint8_t kKnockOutBit = 0x80;
constexpr double kCircleHandle = 0.552284749830794;

double DeviceX(Coord x) { return (x - PostScript.originX) * PostScript.scaleX; }
double DeviceY(Coord y) { return (PostScript.originY - y) * PostScript.scaleY; }

}  // namespace

void ResetPostScriptState(HDC dc, double originX, double originY, double scaleX, double scaleY) {
  // The sink outlives the reset. Clearing haveLastColor means the page's first colour is handled
  // even if it equals the one before.
  auto sink = PostScript.lineSink;
  PostScript = PostScriptState{};
  PostScript.dc = dc;
  PostScript.originX = originX;
  PostScript.originY = originY;
  PostScript.scaleX = scaleX;
  PostScript.scaleY = scaleY;
  PostScript.lineSink = sink;
}

void PSWriteLine(const char* text) {
  // Tested before the sink, so a sink misses suppressed lines too; it gets the text uncut, while
  // the driver's copy stops at kPSLineLimit.
  if (PostScript.outputOff) return;
  if (PostScript.lineSink) {
    PostScript.lineSink(text);
    return;
  }
  if (!PostScript.dc) return;
  // A 16-bit byte count, then the characters and CR LF.
  char data[2 + kPSLineLimit + 2];
  size_t length = std::strlen(text);
  if (length > size_t(kPSLineLimit)) length = kPSLineLimit;
  // The count covers CR LF but not itself: "@N" gives 4, and Escape is passed 6 bytes.
  uint16_t count = uint16_t(length + 2);
  std::memcpy(data, &count, 2);
  std::memcpy(data + 2, text, length);
  data[2 + length] = '\r';
  data[3 + length] = '\n';
  Escape(PostScript.dc, PASSTHROUGH, int(2 + count), data, nullptr);
}

void PSNewPath() { PSWriteLine("@N"); }
void PSFill() { PSWriteLine("@FL"); }

void PSMoveTo(Coord x, Coord y) {
  char line[kPSLineLimit + 1];
  std::snprintf(line, sizeof line, "%1.3f %1.3f @MT", DeviceX(x), DeviceY(y));
  PSWriteLine(line);
  // Counted even when outputOff dropped the line.
  ++PostScript.pointCount;
}

void PSLineTo(Coord x, Coord y) {
  char line[kPSLineLimit + 1];
  std::snprintf(line, sizeof line, "%1.3f %1.3f @LT", DeviceX(x), DeviceY(y));
  PSWriteLine(line);
  ++PostScript.pointCount;
}

void PSCurveTo(Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3) {
  char line[kPSLineLimit + 1];
  std::snprintf(line, sizeof line, "%1.3f %1.3f %1.3f %1.3f %1.3f %1.3f @CT", DeviceX(x1), DeviceY(y1), DeviceX(x2),
                DeviceY(y2), DeviceX(x3), DeviceY(y3));
  PSWriteLine(line);
  PostScript.pointCount = int16_t(PostScript.pointCount + 3);
}

void PSSetColor(const ColorValue& c) {
  // The marker is compared too, because it alone can change outputOff; an equal colour leaves
  // outputOff as it was.
  const uint8_t bytes[6] = {c.magenta, c.cyan, c.black, c.yellow, c.tint, c.marker};
  if (PostScript.haveLastColor && std::memcmp(bytes, PostScript.lastColor, sizeof bytes) == 0) return;
  std::memcpy(PostScript.lastColor, bytes, sizeof bytes);
  PostScript.haveLastColor = true;
  char line[kPSLineLimit + 1];
  // Tint scales each ink: ink 100 at tint 100 is 0.5 * 0.5 = 0.25.
  double tint = c.tint * kInkUnit;
  if (!PostScript.separations) {
    std::snprintf(line, sizeof line, "%3.3f %3.3f %3.3f %3.3f @CMYK", c.cyan * kInkUnit * tint,
                  c.magenta * kInkUnit * tint, c.yellow * kInkUnit * tint, c.black * kInkUnit * tint);
    PSWriteLine(line);
    return;
  }
  // On a plate the ink is in the black byte. An ink-free colour that does not
  // knock out suppresses the output until a colour with ink arrives; the
  // all-zero reset colour always turns it back on.
  double k = c.black * kInkUnit * tint;
  bool reset = !c.magenta && !c.cyan && !c.black && !c.yellow && !c.tint && !c.marker;
  // Set before the write, so a suppressing colour drops its own line and a colour that ends the
  // suppression gets through.
  PostScript.outputOff = int16_t(!reset && k == 0 && !(c.marker & kKnockOutBit));
  // Ink is inverted here: k = 0.25 is written as 0.750.
  std::snprintf(line, sizeof line, "%3.3f @SG", 1.0 - k);
  PSWriteLine(line);
}

void PSRectPath(Coord x0, Coord y0, Coord x1, Coord y1) {
  PSMoveTo(x0, y0);
  PSLineTo(x1, y0);
  PSLineTo(x1, y1);
  PSLineTo(x0, y1);
}

void PSPolylinePath(const CoordPoint* points, int count) {
  // A single point yields only a move.
  if (!points || count < 1) return;
  PSMoveTo(points[0].x, points[0].y);
  for (int i = 1; i < count; ++i) PSLineTo(points[i].x, points[i].y);
}

void PSCirclePath(Coord cx, Coord cy, Coord r) {
  // 32-bit sums: a circle near the edge of the page reaches past 16 bits and
  // is clamped rather than wrapped.
  auto c = [](int v) { return Coord(v > 32767 ? 32767 : v < -32767 ? -32767 : v); };
  // Handle length, truncated: r = 100 gives 55. The last quarter ends on the starting point, so no
  // closing line is needed.
  int d = int(r * kCircleHandle);
  int x = cx, y = cy;
  PSMoveTo(cx, c(y + r));
  PSCurveTo(c(x + d), c(y + r), c(x + r), c(y + d), c(x + r), cy);
  PSCurveTo(c(x + r), c(y - d), c(x + d), c(y - r), cx, c(y - r));
  PSCurveTo(c(x - d), c(y - r), c(x - r), c(y - d), c(x - r), cy);
  PSCurveTo(c(x - r), c(y + d), c(x - d), c(y + r), cx, c(y + r));
}
