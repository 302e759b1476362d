/*
 * Joins a device's pending text runs into one string, works out a font, alignment and reference
 * point for it, and writes it to the output DC. DrawPendingText is the way in: it picks outline or
 * device text by the set-up, then resets the runs. DrawDeviceText takes the layout from
 * LayOutDeviceText, brings the DC's font, spacing, alignment and background into line with the
 * current attribute frame, and draws the shadow before the text. Positions stay in VDC through the
 * layout and are converted just before output.
 */
#include "cgi/devicetext.h"

#include "cgi/gdidevice.h"
#include "cgi/gdiemulation.h"
#include "cgi/gdihandlers.h"
#include "cgi/instance.h"
#include "cgi/outlinetext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace cgi {

LOGFONT TextFontDescription(const GdiDevice* d, const TextRunHeader* run, int16_t height, int16_t escapement,
                            int16_t orientation);
int16_t TextCellHeight(double height, const int16_t* box);

namespace {

constexpr double kPi = 3.14159265358979323846;
// 11 bytes of "ATM Matrix" with its terminating null, plus six 8-byte doubles: 11 + 48 = 59.
constexpr int kMatrixCommentBytes = 59;

// How far a vertical alignment moves the top-aligned reference point, in
// cell heights; 0 for top.
double AlignmentFactor(int16_t vertical) {
  switch (vertical) {
    case 2: return 1.0 / 6;
    case 3: return 0.53;
    case 4:
    case 0: return 0.92;
    case 5: return 1.12;
    default: return 0;
  }
}

// Each output is clipped to the clip rectangle.
bool TextOutOk(HDC dc, CgiPoint16 at, const std::string& text) {
  ClipScope clip;
  return TextOut(dc, at.x, at.y, text.c_str(), int(text.size())) != FALSE;
}

// An expansion factor, or a restricted box narrower than the text, sets
// the font's character width and scales the extra spacing, from the text
// measured without restriction.
void FitWidth(GdiDevice* d, const TextState& state, TextRunHeader* first, CgiPoint16 position, const int16_t* box,
              DeviceTextLayout* l) {
  double factor = first->expansion;
  bool expanded = factor != 0 && factor != 1;
  // Both sides of the box must be nonzero; a zero in either means no restriction.
  bool restricted = box && box[0] && box[1];
  if (!expanded && !restricted) return;
  int16_t extent[10];
  // If the text can't be measured, the font and spacing stay as laid out.
  if (_EQ_WTXX(d, nullptr, &position, &state, first, extent) != 0) return;
  int width = extent[4] - extent[2];
  int average = d->textRuns.metrics[kMetricAverageWidth];
  if (expanded) {
    l->font.lfWidth = int16_t(RoundToInt(std::trunc(average * d->xScale) * factor));
    l->extra = int16_t(RoundToInt(factor * l->extra));
  }
  // A negative box width skips the comparison, so the text is fitted to its magnitude even when
  // that is wider. Box 50 against width 100 gives v = 0.5. The font width is computed afresh from
  // the average and replaces the one set for the expansion.
  if (restricted && width > 0 && (box[0] < 0 || std::abs(int(box[0])) < width)) {
    double v = std::abs(int(box[0])) / double(width);
    l->font.lfWidth = int16_t(std::trunc(d->xScale * std::trunc(average * v)));
    l->extra = int16_t(RoundToInt(v * l->extra));
  }
}

// The comment a Type 1 manager reads before each text output: the
// character transformation from the orientation vectors, then the sine and
// cosine of the base angle.
void WriteMatrixComment(HDC dc, const TextState& state, double angle) {
  double m[6];
  // For perpendicular vectors the two products are equal and opposite, so the ratio is 1 and a
  // plain rotation is written. Unrotated upright text has both products 0, gets ratio 0 and takes
  // the slant branch.
  double up = state.up[1] * state.base[1], across = state.up[0] * state.base[0];
  double ratio = across != 0 ? std::fabs(up / across) : 0;
  double o = 2 * kPi - angle;
  if (ratio > 0.9 && ratio < 1.1) {
    m[0] = std::cos(o), m[1] = std::sin(o), m[2] = -std::sin(o), m[3] = std::cos(o);
  } else {
    double slant = state.up[1] != 0 ? state.up[0] / state.up[1] : 0;
    m[0] = 1, m[1] = -std::tan(o), m[2] = slant, m[3] = -1;
  }
  m[4] = std::sin(angle), m[5] = std::cos(angle);
  uint8_t comment[kMatrixCommentBytes];
  // The count of 11 includes the null, so the doubles start at an odd offset and have to be copied
  // bytewise.
  std::memcpy(comment, "ATM Matrix", 11);
  std::memcpy(comment + 11, m, sizeof m);
  Escape(dc, MFCOMMENT, sizeof comment, comment, nullptr);
}

// The frame's font for the description: made and selected only when the
// description changed (creation failure pushes 300, selection 303).
bool UseTextFont(HDC dc, const LOGFONT& description) {
  GdiAttributeFrame& f = CurrentFrame();
  if (f.font && std::memcmp(&f.fontDescription, &description, sizeof description) == 0) return true;
  HFONT font = CreateFontIndirect(&description);
  if (!font) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return false;
  }
  if (!SelectObject(dc, font)) {
    DeleteObject(font);
    _PUSH_ER(CGI_ERR_GDI);
    return false;
  }
  // The old font is deleted after the new one has replaced it in the DC, since GDI must not delete
  // a selected font.
  if (f.font) DeleteObject(f.font);
  f.font = font;
  f.fontDescription = description;
  return true;
}

}  // namespace

DeviceTextLayout LayOutDeviceText(GdiDevice* d, const TextState& state, TextRunHeader* first, CgiPoint16 position,
                                  const int16_t* box) {
  DeviceTextLayout l{};
  for (TextRunHeader* r = first; r; r = NextTextRun(d, r)) l.text.append(RunCharacters(d, r), size_t(r->count));
  if (state.path == 1) l.text.assign(l.text.rbegin(), l.text.rend());
  double h = first ? first->height : 0;
  l.cellHeight = TextCellHeight(h, box);
  int32_t deviceHeight = RoundToInt(l.cellHeight * std::fabs(d->yScale));
  double a = std::atan2(state.base[1], state.base[0]);
  if (a < 0) a += 2 * kPi;
  l.angle = a;
  // Tenths of a degree, counted the other way round: a base vector at 90 degrees gives 2700, and a
  // level one gives 3600, which the later % 3600 turns into 0.
  int32_t o = int32_t(std::trunc(3600 - a * 180 / kPi * 10));
  double cosine = std::cos(a), sine = std::sin(a);
  if (d->vdcExtent[2] < d->vdcExtent[0]) cosine = -cosine;
  // Paths 2 and 3 turn the line of text but not its characters, so the orientation below uses o
  // alone. Level text on path 2 gets 4500 % 3600 = 900.
  int32_t escapement = o + (state.path == 2 ? 900 : state.path == 3 ? 2700 : 0);
  l.font = TextFontDescription(d, first, int16_t(-deviceHeight), int16_t(escapement % 3600), int16_t(o % 3600));
  l.align = state.alignHorizontal == 2 ? TA_CENTER : state.alignHorizontal == 3 ? TA_RIGHT : TA_LEFT;
  l.at = position;
  int16_t vertical = state.alignVertical;
  // GDI's baseline and bottom flags are used for unrotated text; rotated text gets the same
  // alignments by moving the point.
  bool level = o % 3600 == 0;
  if (level && (vertical == 4 || vertical == 0)) {
    l.align |= TA_BASELINE;
  } else if (level && vertical == 5) {
    l.align |= TA_BOTTOM;
  } else if (vertical == 6) {
    l.at.y = int16_t(l.at.y + std::abs(int32_t(std::trunc(state.alignContinuous[1] * l.cellHeight))));
  } else if (double f = AlignmentFactor(vertical)) {
    l.at.x = int16_t(l.at.x + int32_t(std::trunc(f * l.cellHeight * sine)));
    l.at.y = int16_t(l.at.y + int32_t(std::trunc(f * l.cellHeight * cosine)));
  }
  if (first) l.extra = int16_t(std::trunc(first->spacing * d->xScale * deviceHeight * 0.65));
  // Must come last, because it scales the spacing computed above and overwrites the font's width.
  if (first) FitWidth(d, state, first, position, box, &l);
  return l;
}

void DrawDeviceText(GdiDevice* d) {
  GdiDrawState* s = TheDrawState();
  TextRunHeader* first = FirstTextRun(d);
  if (!s || !first || !s->outputDc) return;
  TextState state = CurrentTextState(d);
  DeviceTextLayout l = LayOutDeviceText(d, state, first, d->textRuns.position, d->textRuns.box);
  if (l.text.empty()) return;
  HDC dc = s->outputDc;
  if (!UseTextFont(dc, l.font)) return;
  GdiAttributeFrame& f = CurrentFrame();
  // The frame remembers what the DC holds, so the GDI call is skipped when nothing changed. Code
  // that sets these DC attributes elsewhere must update the frame too.
  if (f.dcTextExtra != l.extra) {
    SetTextCharacterExtra(dc, l.extra);
    f.dcTextExtra = l.extra;
  }
  if (f.dcTextAlign != int16_t(l.align)) {
    SetTextAlign(dc, l.align);
    f.dcTextAlign = int16_t(l.align);
  }
  SetBkMode(dc, f.backgroundMode == 1 ? TRANSPARENT : OPAQUE);
  if (f.backgroundMode == 0) {
    SetDcBackgroundColor(d->auxColorIndex);
    if (f.dcBackColor != d->auxColorIndex) return;  // 303 pushed
  }
  bool matrix = s->atmUsable && !l.font.lfUnderline && !l.font.lfStrikeOut;
  bool ok = true;
  if (first->shadow) {
    if (matrix) WriteMatrixComment(dc, state, l.angle);
    double h = first->height;
    // Shadow offsets are hundredths of the character height: an offset of 5 at height 200 moves
    // the shadow by 10 VDC units.
    CgiPoint16 shadow{int16_t(l.at.x + int32_t(std::trunc(first->shadowX * 0.01 * h))),
                      int16_t(l.at.y + int32_t(std::trunc(first->shadowY * 0.01 * h)))};
    VdcToDevice(&d->transform, 1, &shadow);
    SetTextColor(dc, ColorIndexToRgb(first->shadowColor));
    ok = TextOutOk(dc, shadow, l.text);
  }
  if (ok) {
    CgiPoint16 at = l.at;
    VdcToDevice(&d->transform, 1, &at);
    SetTextColor(dc, ColorIndexToRgb(first->color));
    // Written again because the comment applies to one text output, and the shadow has used up the
    // first.
    if (matrix) WriteMatrixComment(dc, state, l.angle);
    ok = TextOutOk(dc, at, l.text);
  }
  if (!ok) _PUSH_ER(CGI_ERR_GDI);
}

void DrawPendingText(GdiDevice* d) {
  GdiDrawState* s = TheDrawState();
  if (!d || !s) return;
  if (s->setup && s->setup->textMode == kTextOutline) {
    TextState state = CurrentTextState(d);
    if (TextRunHeader* first = FirstTextRun(d))
      if (int16_t result = _E_TX(d, d->textRuns.box, &d->textRuns.position, &state, first)) _PUSH_ER(result);
  } else {
    DrawDeviceText(d);
  }
  // Reset even after a failed draw, so the same runs are not drawn again with the next text.
  ResetTextRuns(d);
}

}  // namespace cgi
