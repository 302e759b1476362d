// The printer marks of the PostScript page: crop and registration marks at
// the corners, the plate label, the grey-step bar below the page and the
// colour bar to its left. Every size is a physical length divided by the
// print scale, so the marks keep their size on the paper.
#include <cstdio>

#include "base/settings.h"
#include "render/psdriver.h"
#include "render/psoperators.h"
#include "render/separation.h"

namespace {

constexpr double kCropLength = 576, kCropGap = 72, kMarkDistance = 288, kLabelIndent = 1152, kPatch = 288;
constexpr double kOuterRadius = 144, kInnerRadius = 72, kCrossArm = 192;
constexpr short kMarkLineWidth = 3;
constexpr uint8_t kFullInk = 200, kOrdinary = 128;
constexpr int kGreySteps = 10, kGreyStep = 20;
constexpr int kColorPatches = 6;
constexpr double kPointsPerInch = 72.0;
constexpr int kDefaultResolution = 300;
constexpr int kLabelChars = 200;
constexpr int kLineChars = kPSLineChars + 1;

short Size(double units, double scale) { return short(units / scale); }

ColorValue Black(uint8_t ink) { return ColorValue{0, 0, ink, 0, kFullInk, kOrdinary}; }

struct Corner {
  int x, y, dx, dy;
};

}  // namespace

void PSRegistrationMark(Coord x, Coord y, double scale) {
  const short r1 = Size(kOuterRadius, scale), r2 = Size(kInnerRadius, scale), a = Size(kCrossArm, scale);
  PSCirclePath(x, y, r1);
  PSStroke();
  PSCirclePath(x, y, r2);
  PSStroke();
  PSMoveTo(Coord(x - a), y);
  PSLineTo(Coord(x + a), y);
  PSMoveTo(x, Coord(y - a));
  PSLineTo(x, Coord(y + a));
  PSStroke();
}

void PSGreyBar(Coord cx, Coord cy, double scale) {
  const short s = Size(kPatch, scale);
  PSSetLineWidth(kMarkLineWidth);
  int x = cx - kGreySteps / 2 * s;
  const int top = cy + s / 2;
  for (int i = 0; i < kGreySteps; ++i, x += s) {
    PSMoveTo(Coord(x), Coord(top));
    PSLineTo(Coord(x + s), Coord(top));
    PSLineTo(Coord(x + s), Coord(top - s));
    PSLineTo(Coord(x), Coord(top - s));
    // The same on every plate: the grey steps are not separated.
    PSSetColor(Black(uint8_t(kFullInk - kGreyStep * i)));
    PSFill();
  }
}

void PSColorBar(Coord cx, Coord cy, double scale) {
  const short s = Size(kPatch, scale);
  // Cyan, magenta, yellow, red, green, blue from the bottom (magenta, cyan,
  // black, yellow bytes).
  const ColorValue patches[kColorPatches] = {
      {0, kFullInk, 0, 0, kFullInk, kOrdinary},        {kFullInk, 0, 0, 0, kFullInk, kOrdinary},
      {0, 0, 0, kFullInk, kFullInk, kOrdinary},        {kFullInk, 0, 0, kFullInk, kFullInk, kOrdinary},
      {0, kFullInk, 0, kFullInk, kFullInk, kOrdinary}, {kFullInk, kFullInk, 0, 0, kFullInk, kOrdinary}};
  PSSetLineWidth(kMarkLineWidth);
  const int x = cx - s / 2;
  int y = cy - kColorPatches / 2 * s;
  for (const ColorValue& c : patches) {
    PSMoveTo(Coord(x), Coord(y));
    PSLineTo(Coord(x + s), Coord(y));
    PSLineTo(Coord(x + s), Coord(y + s));
    PSLineTo(Coord(x), Coord(y + s));
    PSSetColor(*SeparateColor(0, c));
    PSFill();
    y += s;
  }
}

void PSEscapeString(const char* text, char* out, int size) {
  if (!out || size <= 0) return;
  int n = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    bool special = *p == '\\' || *p == '(' || *p == ')';
    if (n + (special ? 2 : 1) > size - 1) break;
    if (special) out[n++] = '\\';
    out[n++] = *p;
  }
  out[n] = 0;
}

void PSPlateLabel(Coord x, Coord y, short resolution) {
  char text[kLabelChars];
  PlateLabelText(text, short(sizeof text));
  // What fits on one line beside "(" and ") show".
  char escaped[kPSLineChars - 7];
  PSEscapeString(text, escaped, int(sizeof escaped));
  // One unit a point, y upwards, at the device's resolution.
  const double pixelsPerPoint = (resolution > 0 ? resolution : kDefaultResolution) / kPointsPerInch;
  char line[kLineChars];
  PSMoveTo(x, y);
  PSGSave();
  std::snprintf(line, sizeof line, "%3.3f %3.3f scale", pixelsPerPoint, -pixelsPerPoint);
  PSWriteLine(line);
  PSWriteLine("/Helvetica findfont 10 scalefont setfont");
  std::snprintf(line, sizeof line, "(%s) show", escaped);
  PSWriteLine(line);
  PSGRestore();
}

void PSPrinterMarks(HDC, short pageWidth, short pageHeight, double scale, short resolution) {
  if (scale <= 0) return;
  const int16_t* marks = CurrentPrintSettings.marks;
  const short L = Size(kCropLength, scale), G = Size(kCropGap, scale), R = Size(kMarkDistance, scale);
  const short T = Size(kLabelIndent, scale);
  const int x0 = -kPageBias, y0 = -kPageBias, x1 = pageWidth - kPageBias, y1 = pageHeight - kPageBias;
  PSSetLineWidth(kMarkLineWidth);
  // On every plate: the marks are not separated.
  PSSetColor(Black(kFullInk));
  const Corner corners[4] = {{x0, y0, -1, -1}, {x0, y1, -1, 1}, {x1, y1, 1, 1}, {x1, y0, 1, -1}};
  for (int i = 0; i < 4; ++i) {
    const Corner& c = corners[i];
    if (marks[MARK_CROP]) {
      PSMoveTo(Coord(c.x + c.dx * G), Coord(c.y));
      PSLineTo(Coord(c.x + c.dx * (G + L)), Coord(c.y));
      PSMoveTo(Coord(c.x), Coord(c.y + c.dy * G));
      PSLineTo(Coord(c.x), Coord(c.y + c.dy * (G + L)));
      PSStroke();
    }
    if (marks[MARK_REGISTRATION]) {
      PSRegistrationMark(Coord(c.x + c.dx * R), Coord(c.y - c.dy * R), scale);
      PSRegistrationMark(Coord(c.x - c.dx * R), Coord(c.y + c.dy * R), scale);
    }
    if (i == 1 && marks[MARK_PLATE_LABEL]) PSPlateLabel(Coord(x0 + T), Coord(y1 + R), resolution);
  }
  if (!marks[MARK_COLOUR_BARS]) return;
  PSGreyBar(Coord(int(pageWidth * 0.5) - kPageBias), Coord(y0 - R), scale);
  PSColorBar(Coord(x0 - R), Coord(int(pageHeight * 0.5) - kPageBias), scale);
}
