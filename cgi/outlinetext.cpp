/*
 * Measures text set in Speedo outline fonts and draws its glyphs as figures on the device. _EQ_TXX
 * and _E_TX both open the font with OpenOutlineFont and pass the chain of runs to OutlineExtent,
 * which fits the runs to a restriction box, aligns the whole and returns its corners. _E_TX then
 * sends the glyphs through the scaler's callbacks into a GlyphSink, which hands finished contours
 * to the device's procedures. Measuring writes heights, scales and reversed characters back into
 * the shared runs, so drawing has to come after it.
 */
#include "cgi/outlinetext.h"

#include "cgi/fonttables.h"
#include "cgi/gdidevice.h"
#include "cgi/gdiemulation.h"
#include "cgi/gdihandlers.h"
#include "cgi/instance.h"
#include "cgi/transforms.h"
#include "cgi/utility.h"

#include <win16/speedo.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cgi {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEmRatio = 0.727;  // character height over em
constexpr uint32_t kLargestFontFile = 1u << 24;
constexpr const char* kFallbackFontFile = "BX000003.SPD";

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Takes the size from a seek to the end, then rewinds. Empty files, files above 16 MB and short
// reads count as failure, after which out may hold partial data; OpenOutlineFont clears it before
// trying the next file.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
  HFILE f = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR) return false;
  LONG size = _llseek(f, 0, 2);
  bool ok = size > 0 && uint32_t(size) <= kLargestFontFile && _llseek(f, 0, 0) == 0;
  if (ok) {
    out->resize(size_t(size));
    ok = _hread(f, out->data(), size) == size;
  }
  _lclose(f);
  return ok;
}

// What every scaler callback gets: the font whose data it reads and the
// box the measured glyph's points widen.
struct GlyphBox {
  bool any = false;
  LONG yMin = 0, yMax = 0;
};
struct GlyphSink;
struct ScalerUser {
  OutlineFont* font;
  GlyphBox box;
  GlyphSink* sink;  // while glyphs are drawn
};

const BYTE* LoadCharData(DWORD fileOffset, DWORD count, DWORD bufferOffset, DWORD* got, void* user) {
  OutlineFont* font = static_cast<ScalerUser*>(user)->font;
  *got = 0;
  // The sums are made in 64 bits so that large offsets cannot wrap past the test. A request
  // outside the file or the character buffer returns null with a count of 0.
  if (uint64_t(fileOffset) + count > font->bytes.size() || uint64_t(bufferOffset) + count > font->characters.size())
    return nullptr;
  std::memcpy(font->characters.data() + bufferOffset, font->bytes.data() + fileOffset, count);
  *got = count;
  return font->characters.data() + bufferOffset;
}

void IgnoreError(int, void*) {}

// The system font entry the run's font index chose; the first entry
// without a choice.
const SystemFontEntry* RunSystemFont(const GdiDevice* d, const TextRunHeader* run) {
  const GdiFontTables& t = d->fonts;
  int16_t index = 0;
  if (run->font >= 1 && run->font <= t.choiceCount) index = t.choices[run->font - 1].systemIndex;
  return index >= 0 && index < t.systemCount ? t.system[index] : nullptr;
}

// Sets the font up from the big-endian header in bytes: the length given to the scaler, the
// character buffer size and the range of glyph indices. loaded is set last, so the destructor
// releases only what the scaler accepted.
int16_t LoadFont(OutlineFont* font) {
  const std::vector<uint8_t>& b = font->bytes;
  if (b.size() < SPEEDO_HEADER_BYTES) return CGI_ERR_FONT_FILE;
  uint32_t leading = Be32(b.data() + 12);
  uint16_t buffer = Be16(b.data() + 16);
  if (leading > b.size()) return CGI_ERR_FONT_FILE;
  font->firstIndex = Be16(b.data() + 256);
  font->indexCount = std::max(Be16(b.data() + 252), Be16(b.data() + 254));
  font->work.assign(SPEEDO_WORK_BYTES, 0);
  font->characters.assign(std::max<size_t>(buffer, 1), 0);
  if (!SpeedoLoadFont(font->work.data(), b.data(), leading)) return CGI_ERR_FONT_FILE;
  font->loaded = true;
  return 0;
}

// ---- Glyph boxes --------------------------------------------------------------------
void BoxPoint(LONG, LONG y, void* user) {
  GlyphBox* box = &static_cast<ScalerUser*>(user)->box;
  if (!box->any) box->yMin = box->yMax = y;
  box->yMin = std::min(box->yMin, y), box->yMax = std::max(box->yMax, y);
  box->any = true;
}
// A curve lies within the hull of its control points, so the box can come out too tall but not too
// short.
void BoxCurve(LONG, LONG y1, LONG, LONG y2, LONG, LONG y3, void* user) {
  BoxPoint(0, y1, user), BoxPoint(0, y2, user), BoxPoint(0, y3, user);
}
void Nothing(void*) {}
void NoWidth(LONG, void*) {}

// The glyph of a character code, or -1.
int32_t GlyphIndex(OutlineFont* font, unsigned char code) {
  int32_t index = int32_t(code) - font->firstIndex;
  if (index < 0 || index >= font->indexCount) return -1;
  return SpeedoHasChar(font->work.data(), UINT(index)) ? index : -1;
}

// ---- The extent ------------------------------------------------------------------------
struct Orientation {
  double ratio, sine, skew;
  double base[2];
  int direction;
};

// Turns the up and base vectors into a length ratio, the sine and skew of the angle between them,
// and a direction. Up (0, 1) with base (1, 0) is a right angle: ratio 1, sine 1, skew 0, direction
// 1.
Orientation OrientationOf(const TextState& s) {
  Orientation o{};
  double up[2] = {s.up[0], s.up[1]};
  o.base[0] = s.base[0], o.base[1] = s.base[1];
  double upLength = HypotLength(up[0], up[1]);
  o.ratio = upLength > 0 ? HypotLength(o.base[0], o.base[1]) / upLength : 1;
  double diff = QuadrantAngle(up[1], up[0]) - QuadrantAngle(o.base[1], o.base[0]);
  if (diff < 0) diff += 2 * kPi;
  o.direction = diff > 0 && diff <= kPi ? 1 : -1;
  // A pair more than 180 degrees apart is mirrored in x so that the sine becomes positive. Up (0,
  // -1) and base (1, 0) are 270 degrees apart; base turns into (-1, 0), which leaves 90 degrees.
  if (o.direction < 0) up[0] = -up[0], o.base[0] = -o.base[0];
  double between = QuadrantAngle(up[1], up[0]) - QuadrantAngle(o.base[1], o.base[0]);
  if (between < 0) between += 2 * kPi;
  o.sine = std::sin(between);
  if (o.sine > 0.99999 && o.sine < 1.00001) {
    o.sine = 1;
    o.skew = 0;
  } else {
    // Parallel vectors have no finite skew; DBL_MAX marks them and GlyphMatrix takes it as 0.
    o.skew = o.sine == 0 ? DBL_MAX : std::cos(between) / o.sine;
  }
  return o;
}

// Index 0 is the top, 1 the cap line, 2 the half line and 6 the bottom, as AlignOutlineBox reads
// them. A height of 100 gives 112, 100, 50 and -37, so a line is 149 high.
void SetMetricWords(GdiDevice* d, double h) {
  int16_t descent = int16_t(std::trunc(-0.273 * h)), bottom = int16_t(std::trunc(-0.375 * h));
  int16_t words[11] = {int16_t(std::trunc(1.125 * h)), int16_t(std::trunc(h)), int16_t(std::trunc(0.5 * h)), 0,
                       descent, descent, bottom, bottom, 0, int16_t(std::trunc(h)), 0};
  std::memcpy(d->textRuns.metrics, words, sizeof words);
}

bool Horizontal(int16_t path) { return path == 0 || path == 1; }

struct Measure {
  int32_t width, height;
};

// Measures the characters of the first run only, but sets the scales of all runs. Horizontal text
// adds up the escapements and is one line high; vertical text takes the widest glyph and stacks
// the heights of the glyph boxes.
Measure MeasureRuns(GdiDevice* d, OutlineFont* font, const TextState& state, const Orientation& o,
                    TextRunHeader* first, bool reverse) {
  double h = first->height;
  SetMetricWords(d, h);
  for (TextRunHeader* r = first; r; r = NextTextRun(d, r)) {
    // Paths 1 and 2 run against the drawing order, so their characters are reversed in place. A
    // second measurement has to pass false or it would turn them back.
    if (reverse && (state.path == 1 || state.path == 2)) {
      char* text = const_cast<char*>(RunCharacters(d, r));
      std::reverse(text, text + r->count);
    }
    double s = kEmRatio * r->height;
    if (r->script && Horizontal(state.path)) s /= 2;
    r->widthScale = s * r->expansion * o.ratio;
    r->heightScale = s * o.sine;
  }
  // A height of 100 at expansion 1 gives 100 / 0.727 = 137.55, truncated to 137 across and rounded
  // to 138 in height.
  LONG emX = LONG(std::trunc(h / kEmRatio * first->expansion)), emY = LONG(std::trunc(h / kEmRatio + 0.5));
  const int16_t* m = d->textRuns.metrics;
  int32_t top = m[0], bottom = m[6];
  Measure out{0, 0};
  ScalerUser user{font, GlyphBox(), nullptr};
  SPEEDOSPECS specs{};
  specs.xx = emX << 16, specs.yy = emY << 16;
  specs.callbacks = {LoadCharData, IgnoreError, NoWidth, Nothing, BoxPoint, BoxPoint, BoxCurve, Nothing, Nothing, &user};
  bool vertical = !Horizontal(state.path);
  // The scaler gives widths only once it has its output settings.
  SpeedoSetSpecs(font->work.data(), &specs);
  const char* text = RunCharacters(d, first);
  for (int16_t i = 0; i < first->count; ++i) {
    int32_t index = GlyphIndex(font, uint8_t(text[i]));
    if (index < 0) continue;
    // The scaler's width is a 16.16 fraction of the em: half an em, 32768, times 137 gives 68
    // after the shift. A wide glyph in a large em needs the 64-bit product.
    int32_t escapement = int32_t((int64_t(SpeedoCharWidth(font->work.data(), UINT(index))) * emX) >> 16);
    if (!vertical) {
      out.width += escapement;
      continue;
    }
    out.width = std::max(out.width, escapement);
    // A glyph whose data fails to load adds nothing.
    user.box = GlyphBox();
    if (SpeedoMakeChar(font->work.data(), UINT(index)) && user.box.any)
      out.height += (user.box.yMax - user.box.yMin) >> 16;
  }
  // Adds a gap of 0.122 line heights for each character, found in the font or not: ten characters
  // at a line height of 149 add 181.
  if (vertical)
    out.height += int32_t(std::trunc(first->count * 0.122 * (top - bottom)));
  else
    out.height = int32_t(std::trunc(top - bottom + 0.5));
  return out;
}

// A positive limit is exceeded only by a larger size, a negative one by any size other than its
// absolute value, and kind 1 forces the scaling. Size 60 passes limit 80, but not limit -80. Limit
// 0 means no restriction.
bool Exceeds(int16_t limit, int32_t size, int16_t kind) {
  if (limit == 0) return false;
  return std::abs(int32_t(limit)) < size || (limit < 0 && -limit != size) || kind == 1;
}

}  // namespace

OutlineFont::~OutlineFont() {
  if (loaded) SpeedoReleaseFont(work.data());
}

int16_t OpenOutlineFont(const GdiDevice* d, const TextRunHeader* run, OutlineFont* font) {
  std::string directory = d->fontDirectory;
  if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') directory += '/';
  const SystemFontEntry* entry = RunSystemFont(d, run);
  bool read = entry && entry->file[0] && ReadWholeFile(directory + entry->file, &font->bytes);
  if (!read || LoadFont(font) != 0) {
    font->bytes.clear();
    if (!ReadWholeFile(directory + kFallbackFontFile, &font->bytes)) return CGI_ERR_FONT_FILE;
    return LoadFont(font);
  }
  return 0;
}

// Places the box relative to the text position at 0, 0, with y growing upward. Width and height
// are kept exactly; only the edges move.
OutlineBox AlignOutlineBox(const TextState& state, int32_t width, int32_t height, const int16_t m[11]) {
  OutlineBox b{};
  int16_t horizontal = state.alignHorizontal;
  if (horizontal == 0) horizontal = state.path == 0 ? 1 : state.path == 1 ? 3 : 2;
  switch (horizontal) {
    // The odd unit goes to the left: a width of 101 gives -51 and 50.
    case 2: b.left = (width >> 1) - width, b.right = width >> 1; break;
    case 3: b.left = -width, b.right = 0; break;
    case 4: {
      int32_t shift = RoundToInt(width * state.alignContinuous[0]);
      b.left = -shift, b.right = width - shift;
      break;
    }
    default: b.left = 0, b.right = width; break;
  }
  int16_t vertical = state.alignVertical;
  // Path 3 hangs from its top edge by default, the other paths stand on the base line.
  if (vertical == 0) vertical = state.path == 3 ? 1 : 4;
  bool across = Horizontal(state.path);
  int32_t top = m[0], cap = m[1], half = m[2], bottom = m[6];
  switch (vertical) {
    case 1: b.top = 0; break;
    case 2: b.top = top - cap; break;
    // Vertical text of height 300 at character height 100 gives 112 + 151 / 2 - 50 = 137 in
    // integer arithmetic, the half line of a cell centred in the stack.
    case 3: b.top = across ? top - half : top + (height + bottom - top) / 2 - half; break;
    case 5: b.top = height; break;
    case 6: {
      int32_t shift = RoundToInt(height * state.alignContinuous[1]);
      b.top = height - shift;
      break;
    }
    default: b.top = across ? top : bottom + height; break;
  }
  b.bottom = b.top - height;
  return b;
}

namespace {

// The outline extent on an open font; the orientation it was taken with.
Orientation OutlineExtent(GdiDevice* d, OutlineFont& font, const int16_t* box, const CgiPoint16* position,
                          const TextState* state, TextRunHeader* first, int16_t* out) {
  // Height is fitted first and the runs are measured again, because new heights change the widths;
  // then the character spacing is added, the width fitted and the box aligned.
  Orientation o = OrientationOf(*state);
  Measure size = MeasureRuns(d, &font, *state, o, first, true);
  const int16_t* m = d->textRuns.metrics;
  int16_t w = box ? box[0] : 0, k = box ? box[1] : 0;
  if (Exceeds(k, size.height, state->restrictedKind[1]) && m[0] - m[6] != 0) {
    // A limit of 298 against a line height of 149 doubles the height of every run. The heights are
    // changed in the runs themselves, so later code sees the fitted size.
    double factor = std::abs(int32_t(k)) / double(m[0] - m[6]);
    for (TextRunHeader* r = first; r; r = NextTextRun(d, r)) r->height = r->height * factor;
    size = MeasureRuns(d, &font, *state, o, first, false);
  }
  double h = first->height;
  size.width = int32_t(std::trunc(size.width + h / kEmRatio * first->spacing * first->count * first->expansion));
  if (size.width > 0 && Exceeds(w, size.width, state->restrictedKind[0])) {
    double factor = std::abs(int32_t(w)) / double(size.width);
    for (TextRunHeader* r = first; r; r = NextTextRun(d, r)) r->widthScale = r->widthScale * factor;
    size.width = std::abs(int32_t(w));
  }
  OutlineBox b = AlignOutlineBox(*state, size.width, size.height, m);
  TextRunHeader* last = first;
  for (TextRunHeader* r = NextTextRun(d, first); r; r = NextTextRun(d, r)) last = r;
  double advance = Horizontal(state->path) ? RoundToInt(std::trunc(h) * last->spacing) * last->widthScale
                                           : std::trunc(h) * last->spacing * last->heightScale;
  CgiPoint16 points[5] = {};
  // Point 0 lies one spacing of the last run beyond the box, on the side the path runs to.
  switch (state->path) {
    case 1: points[0] = {int16_t(std::trunc(b.left - advance)), 0}; break;
    case 2: points[0] = {0, int16_t(std::trunc(advance + b.top))}; break;
    case 3: points[0] = {0, int16_t(std::trunc(b.bottom - advance))}; break;
    default: points[0] = {int16_t(std::trunc(advance + b.right)), 0}; break;
  }
  // _E_TX, PaintTextBox and DrawDecorations rely on this order: bottom left, bottom right, top
  // right, top left.
  points[1] = {int16_t(b.left), int16_t(b.bottom)};
  points[2] = {int16_t(b.right), int16_t(b.bottom)};
  points[3] = {int16_t(b.right), int16_t(b.top)};
  points[4] = {int16_t(b.left), int16_t(b.top)};
  int vdcSign = int32_t(d->vdcExtent[2] - d->vdcExtent[0]) * (d->vdcExtent[3] - d->vdcExtent[1]) <= 0 ? -1 : 1;
  // The text transform is pushed for these five points only; out holds what it yields, and _E_TX
  // puts the corners it uses through the restored transform afterwards.
  PushTransform(&d->transform);
  SetTransform(&d->transform, 1, o.sine, o.skew, 0, o.base[0], o.base[1], o.direction, vdcSign);
  SetPreOffset(&d->transform, 0, 0);
  // x goes in the low word and y in the high word. The unsigned casts keep a negative x from
  // spilling into y: -1 and 2 give 0x0002FFFF.
  SetTranslation(&d->transform, int32_t(uint16_t(position->x)) | int32_t(uint32_t(uint16_t(position->y)) << 16));
  VdcToDevice(&d->transform, 5, points);
  PopTransform(&d->transform);
  for (int i = 0; i < 5; ++i) out[2 * i] = points[i].x, out[2 * i + 1] = points[i].y;
  return o;
}

// ---- Drawing the glyphs --------------------------------------------------------------
constexpr size_t kMostContourPoints = 32000;

// Takes the scaler's outline of one glyph into the device's figure: each
// contour a polyline without repeated points, the glyph one figure.
struct GlyphSink {
  OutlineFont* font;
  GdiDevice* device;
  std::vector<CgiPoint16> points;
  int64_t runX = 0, runY = 0;  // 16.16 running position
  int64_t escX = 0, escY = 0;
  int64_t shiftX = 0, shiftY = 0;  // 16.16: the shadow pass's offset
  LONG xx = 0, xy = 0;
  LONG lastX = 0, lastY = 0;
  bool advances = true;  // horizontal paths: each glyph moves on by its escapement
};

GlyphSink& SinkOf(void* user) { return *static_cast<ScalerUser*>(user)->sink; }

void AddPoint(GlyphSink& g, LONG x, LONG y) {
  // Kept even when the point below is dropped, since SinkCurve starts from it.
  g.lastX = x, g.lastY = y;
  if (g.points.size() >= kMostContourPoints) return;
  // The fractions are added before the shift: 1.5 at a running position of 10.75 lands on 12, not
  // 11.
  g.points.push_back({int16_t((x + g.runX + g.shiftX) >> 16), int16_t((y + g.runY + g.shiftY) >> 16)});
}

// Closing a contour and closing the outline both come here; the points are cleared, so the second
// call finds nothing to draw. A contour reduced to one point is dropped.
void DrawContour(GlyphSink& g) {
  if (g.points.empty()) return;
  int16_t n = EliminateRepeatedPoints(int16_t(g.points.size()), g.points.data());
  if (n > 1 && g.device->procs.polyline) g.device->procs.polyline(n, g.points.data());
  g.points.clear();
}

void SinkOpen(LONG setWidth, void* user) {
  GlyphSink& g = SinkOf(user);
  if (g.device->figureProcs.beginFigure) g.device->figureProcs.beginFigure();
  // The escapement is only computed here; SinkCloseOutline adds it at the end, so that all
  // contours of the glyph are placed from the same position.
  g.escX = g.advances ? (int64_t(setWidth) * g.xx) >> 16 : 0;
  g.escY = g.advances ? (int64_t(setWidth) * g.xy) >> 16 : 0;
  g.points.clear();
}
void SinkStart(void* user) { SinkOf(user).points.clear(); }
void SinkMove(LONG x, LONG y, void* user) {
  GlyphSink& g = SinkOf(user);
  g.points.clear();
  AddPoint(g, x, y);
}
void SinkLine(LONG x, LONG y, void* user) { AddPoint(SinkOf(user), x, y); }
// Curves become eight straight pieces.
void SinkCurve(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3, void* user) {
  GlyphSink& g = SinkOf(user);
  // Copied before the loop because AddPoint overwrites the last point. At i = 8 the factors of the
  // other points are 0, so the last piece ends exactly on x3, y3.
  double x0 = g.lastX, y0 = g.lastY;
  for (int i = 1; i <= 8; ++i) {
    double t = i / 8.0, u = 1 - t;
    double x = u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3;
    double y = u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3;
    AddPoint(g, LONG(x), LONG(y));
  }
}
void SinkCloseContour(void* user) {
  GlyphSink& g = SinkOf(user);
  DrawContour(g);
  if (g.device->figureProcs.newRegion) g.device->figureProcs.newRegion();
}
void SinkCloseOutline(void* user) {
  GlyphSink& g = SinkOf(user);
  DrawContour(g);
  if (g.device->figureProcs.endFigure) g.device->figureProcs.endFigure();
  g.runX += g.escX;
  g.runY += g.escY;
}

// The glyph matrix of the em on the device: the text's scales, skew and
// base direction, then the device's own scales.
void GlyphMatrix(const GdiDevice* d, const Orientation& o, LONG emX, LONG emY, SPEEDOSPECS* specs) {
  CgiTransform t{};
  double baseX = o.base[0], gx = d->xScale;
  SetTransform(&t, emX, emY, o.skew == DBL_MAX ? 0 : o.skew, 0, baseX, o.base[1], gx, d->yScale);
  specs->xx = LONG(int32_t(std::trunc(t.current.m11)) * 65536);
  specs->xy = LONG(int32_t(std::trunc(t.current.m12)) * 65536);
  specs->yx = LONG(int32_t(std::trunc(t.current.m21)) * 65536);
  specs->yy = LONG(int32_t(std::trunc(t.current.m22)) * 65536);
}

// The fill and edge blocks one pass of a run draws with, resolved into
// the frame (a figure of the outline text does not resolve them itself),
// and put back after. The text pass: solid interiors in the text colour,
// or none for hollow characters, with visible solid edges in the
// character or text colour. The shadow pass: solid interiors in the
// shadow colour, no edge. The text box: solid in the auxiliary colour, no
// edge.
enum class Paint { kText, kShadow, kBox };
class GlyphAttributes {
 public:
  GlyphAttributes(GdiDevice* d, const TextRunHeader* run, Paint paint)
      : d_(d), fill_(d->attributes.fill), edge_(d->attributes.edge) {
    GdiFillBlock& f = d->attributes.fill;
    // Source 0 goes with entries[0], which is filled in below; the two calls at the end resolve
    // the blocks, so they must come after the switch.
    f.sourceStyle = f.sourceColor = 0;
    GdiEdgeBlock& e = d->attributes.edge;
    e.sourceType = e.sourceColor = 0;
    e.entries[0].type = 1;
    switch (paint) {
      case Paint::kText:
        f.entries[0].style = run->hollow ? kInteriorHollow : kInteriorSolid;
        f.entries[0].color = run->color;
        e.visibility = 1;
        e.entries[0].color = run->characterColorSwitch == 1 ? run->characterColor : run->color;
        break;
      case Paint::kShadow:
        f.entries[0].style = kInteriorSolid;
        f.entries[0].color = run->shadowColor;
        e.visibility = 0;
        break;
      case Paint::kBox:
        f.entries[0].style = kInteriorSolid;
        f.entries[0].color = d->auxColorIndex;
        e.visibility = 0;
        break;
    }
    ResolveFillAttributes();
    ResolveEdgeAttributes();
  }
  ~GlyphAttributes() {
    d_->attributes.fill = fill_;
    d_->attributes.edge = edge_;
  }
  GlyphAttributes(const GlyphAttributes&) = delete;
  GlyphAttributes& operator=(const GlyphAttributes&) = delete;

 private:
  GdiDevice* d_;
  GdiFillBlock fill_;
  GdiEdgeBlock edge_;
};

// The line block set to solid lines of a colour and width (VDC), resolved
// into the frame; put back after.
class DecorationLine {
 public:
  DecorationLine(GdiDevice* d, int16_t color, int16_t width) : d_(d), line_(d->attributes.line) {
    GdiLineBlock& l = d->attributes.line;
    l.sourceType = l.sourceWidth = l.sourceColor = 0;
    l.entries[0] = {1, width, color};
    ResolveLineAttributes();
  }
  ~DecorationLine() { d_->attributes.line = line_; }
  DecorationLine(const DecorationLine&) = delete;
  DecorationLine& operator=(const DecorationLine&) = delete;

 private:
  GdiDevice* d_;
  GdiLineBlock line_;
};

// The outline-collection flag for the scope of the glyph passes.
class OutlineCollection {
 public:
  explicit OutlineCollection(GdiDevice* d) : d_(d) { d_->outlineCollection = 1; }
  // Cleared to 0, not to its former value, so these scopes must not be nested.
  ~OutlineCollection() { d_->outlineCollection = 0; }
  OutlineCollection(const OutlineCollection&) = delete;
  OutlineCollection& operator=(const OutlineCollection&) = delete;

 private:
  GdiDevice* d_;
};

// The overflow buffer, which is also the figure buffer, narrowed to the
// part after the pending runs while the glyphs go into figures.
class NarrowedFigureBuffer {
 public:
  explicit NarrowedFigureBuffer(GdiDevice* d) : d_(d), start_(d->frame.overflow), capacity_(d->frame.overflowCapacity) {
    // The runs lie at the start of the buffer and must survive the glyph figures. Clamping keeps
    // the subtraction from going below 0; 1000 used bytes of 65532 leave 64532.
    uint32_t used = std::min<uint32_t>(d->textRuns.used, capacity_);
    d->frame.overflow += used;
    d->frame.overflowCapacity = uint16_t(capacity_ - used);
  }
  ~NarrowedFigureBuffer() {
    d_->frame.overflow = start_;
    d_->frame.overflowCapacity = capacity_;
  }

 private:
  GdiDevice* d_;
  uint8_t* start_;
  uint16_t capacity_;
};

}  // namespace

int16_t _EQ_TXX(GdiDevice* d, const int16_t* box, const CgiPoint16* position, const TextState* state,
                TextRunHeader* first, int16_t* out) {
  if (!_ALTFONTSAVAILABLE()) return _EQ_WTXX(d, box, position, state, first, out);
  if (!d || !position || !state || !first || !out) return CGI_ERR_MEMORY;
  OutlineFont font;
  if (int16_t result = OpenOutlineFont(d, first, &font)) return result;
  OutlineExtent(d, font, box, position, state, first, out);
  return 0;
}

namespace {

// A run's shadow offset on the device: hundredths of 0.727 times the
// character height, through the device's y scale.
CgiPoint16 ShadowOffset(const GdiDevice* d, const TextRunHeader* r, double h) {
  double m = kEmRatio * h * d->yScale;
  return {int16_t(std::trunc(r->shadowX / 100.0 * m)), int16_t(std::trunc(r->shadowY / 100.0 * m))};
}

// The text box (its four corners of the extent, closed) painted in the
// auxiliary colour, and once more moved by the shadow offset.
void PaintTextBox(GdiDevice* d, const int16_t extent[10], const TextRunHeader* first) {
  if (!d->procs.polygon) return;
  // Starts at index 2, because the first pair of extent is the point beyond the box, not a corner.
  CgiPoint16 ring[5] = {{extent[2], extent[3]}, {extent[4], extent[5]}, {extent[6], extent[7]},
                        {extent[8], extent[9]}, {extent[2], extent[3]}};
  VdcToDevice(&d->transform, 5, ring);
  GlyphAttributes attributes(d, first, Paint::kBox);
  CgiPoint16 copy[5];
  std::copy(ring, ring + 5, copy);
  d->procs.polygon(5, copy);
  if (first->shadow != 1) return;
  CgiPoint16 by = ShadowOffset(d, first, first->height);
  for (CgiPoint16& p : ring) p = {int16_t(p.x + by.x), int16_t(p.y + by.y)};
  d->procs.polygon(5, ring);
}

// The decoration lines of the last run across the box: its bottom edge
// (1), and lines at 0.102 (2) and at half (4) of the box height above it.
void DrawDecorations(GdiDevice* d, const int16_t extent[10], const TextRunHeader* last, double h) {
  if (!last->decoration || !d->procs.polyline) return;
  CgiPoint16 c[4] = {{extent[2], extent[3]}, {extent[4], extent[5]}, {extent[6], extent[7]}, {extent[8], extent[9]}};
  VdcToDevice(&d->transform, 4, c);
  DecorationLine line(d, last->decorationColor, int16_t(std::trunc(0.083 * h)));
  GdiAttributeFrame& f = CurrentFrame();
  f.fillColor = f.outlineColor = last->decorationColor;
  int height = std::abs(c[3].y - c[0].y);
  // y may grow in either direction on the device. With the bottom edge at 400, the top at 300 and
  // a factor of 0.5, up is -1 and the line lies at 350.
  int up = c[3].y < c[0].y ? -1 : 1;  // towards the box's top on the device
  auto across = [&](double at) {
    int16_t y = int16_t(std::trunc(c[0].y + at * height * up));
    CgiPoint16 p[2] = {{c[0].x, y}, {c[1].x, y}};
    d->procs.polyline(2, p);
  };
  if (last->decoration & 1) {
    CgiPoint16 p[2] = {c[0], c[1]};
    d->procs.polyline(2, p);
  }
  if (last->decoration & 2) across(0.102);
  if (last->decoration & 4) across(0.5);
}

}  // namespace

// Draws in layers: the text box, the shadow glyphs, the text glyphs and the decoration lines, each
// painted over the one before.
int16_t _E_TX(GdiDevice* d, const int16_t* box, const CgiPoint16* position, const TextState* state,
              TextRunHeader* first) {
  if (!d || !position || !state || !first) return CGI_ERR_MEMORY;
  OutlineFont font;
  if (int16_t result = OpenOutlineFont(d, first, &font)) return result;
  int16_t extent[10] = {};
  Orientation o = OrientationOf(*state);
  if (first->height != 0) o = OutlineExtent(d, font, box, position, state, first, extent);
  if (d->backgroundMode == 0) PaintTextBox(d, extent, first);
  // Read only now, as OutlineExtent may have changed the height to fit the box.
  double h = first->height;
  bool across = Horizontal(state->path);
  CgiPoint16 start{};
  if (across) {
    int32_t height = std::abs(extent[9] - extent[3]);
    // About a quarter of the box lies below the base line. For upright text of height 100 the box
    // is 149 high, and 149 / 4 = 37 makes up for the bottom at -37.
    int32_t y = extent[3] + height / 4;
    if (first->script == 1) y += int32_t(std::trunc(0.5 * h));
    if (first->script == 2) y += int32_t(std::trunc(-0.273 * h));
    start = {extent[2], int16_t(y)};
  } else {
    start = {int16_t((extent[6] + extent[8]) / 2), int16_t((extent[7] + extent[9]) / 2)};
  }
  VdcToDevice(&d->transform, 1, &start);
  // The runs are found through the buffer's start, which moves below.
  std::vector<std::pair<TextRunHeader*, const char*>> runs;
  for (TextRunHeader* r = first; r; r = NextTextRun(d, r)) runs.emplace_back(r, RunCharacters(d, r));
  bool shadowPass = false;
  for (auto [r, text] : runs) shadowPass = shadowPass || (r->shadow == 1 && r->hollow == 0);
  {
    NarrowedFigureBuffer narrowed(d);
    // Must follow the narrowing, so that the figure is reserved behind the runs. On failure the
    // destructor widens the buffer again.
    if (!ReserveFigure(d->frame.overflowCapacity)) return CGI_ERR_MEMORY;
    OutlineCollection collecting(d);
    GlyphSink sink;
    sink.font = &font;
    sink.device = d;
    ScalerUser user{&font, GlyphBox(), &sink};
    SPEEDOSPECS specs{};
    specs.callbacks = {LoadCharData, IgnoreError, SinkOpen, SinkStart, SinkMove, SinkLine,
                       SinkCurve, SinkCloseContour, SinkCloseOutline, &user};
    auto drawRuns = [&](Paint paint) {
      bool matrixSet = false;
      for (auto [r, text] : runs) {
        if (r->count <= 0) continue;
        GlyphAttributes attributes(d, r, paint);
        CgiPoint16 shift = paint == Paint::kShadow ? ShadowOffset(d, r, h) : CgiPoint16{0, 0};
        sink.shiftX = int64_t(shift.x) << 16, sink.shiftY = int64_t(shift.y) << 16;
        LONG emX = LONG(std::trunc(h / kEmRatio * r->expansion)), emY = LONG(std::trunc(h / kEmRatio));
        if (r->script && across) emY /= 2;
        if (emX <= 0 || emY <= 0) continue;
        for (int16_t i = 0; i < r->count; ++i) {
          int32_t index = GlyphIndex(&font, uint8_t(text[i]));
          if (index < 0) continue;
          // Horizontal text sets matrix and start once per pass and lets the running position move
          // the glyphs. Vertical text sets the matrix again for every glyph and keeps the start in
          // runX and runY instead.
          if (!across || !matrixSet) {
            GlyphMatrix(d, o, emX, emY, &specs);
            if (across) {
              specs.xOffset = LONG(start.x) * 65536, specs.yOffset = LONG(start.y) * 65536;
            } else {
              specs.xOffset = specs.yOffset = 0;
              specs.yy = -specs.yy;
            }
            sink.xx = specs.xx, sink.xy = specs.xy;
            SpeedoSetSpecs(font.work.data(), &specs);
            matrixSet = true;
          }
          int64_t glyphHeight = 0;
          if (!across) {
            // Centred on the start, stacked downward by the glyph boxes.
            ScalerUser measuring{&font, GlyphBox(), nullptr};
            // The glyph is run once with the box callbacks to learn its height, then the drawing
            // settings are put back. Both use the same scaler, so without the second
            // SpeedoSetSpecs the glyph would be measured again and not drawn.
            SPEEDOSPECS boxSpecs = specs;
            boxSpecs.callbacks = {LoadCharData, IgnoreError, NoWidth, Nothing, BoxPoint,
                                  BoxPoint,     BoxCurve,    Nothing, Nothing, &measuring};
            SpeedoSetSpecs(font.work.data(), &boxSpecs);
            SpeedoMakeChar(font.work.data(), UINT(index));
            SpeedoSetSpecs(font.work.data(), &specs);
            if (measuring.box.any) glyphHeight = int64_t(measuring.box.yMax) - measuring.box.yMin;
            int64_t width = (int64_t(SpeedoCharWidth(font.work.data(), UINT(index))) * specs.xx) >> 16;
            // A width of 68 at start 200 places the glyph at 166. With advances off, closing the
            // glyph does not move this position.
            sink.runX = LONG(start.x) * 65536 - width / 2;
            sink.advances = false;
          }
          // 0 marks the first glyph of the pass, as runY is reset at the end of each pass; later
          // glyphs keep the stacked position.
          if (!across && sink.runY == 0) sink.runY = LONG(start.y) * 65536;
          SpeedoMakeChar(font.work.data(), UINT(index));
          // Only the extra spacing is added here, since the escapement was added when the outline
          // closed. Height 100 and spacing 0.1 give 13 whole units. Vertical text moves by the
          // glyph's box height plus 0.122 em instead.
          if (across)
            sink.runX += int64_t(std::trunc(h / kEmRatio * r->spacing * r->expansion)) << 16;
          else
            sink.runY += glyphHeight + (int64_t(std::trunc(0.122 * emY)) << 16);
        }
      }
      // The next pass starts at the text start again.
      sink.runX = sink.runY = 0;
      sink.shiftX = sink.shiftY = 0;
    };
    if (shadowPass) drawRuns(Paint::kShadow);
    drawRuns(Paint::kText);
  }
  DrawDecorations(d, extent, runs.back().first, h);
  return 0;
}

}  // namespace cgi
