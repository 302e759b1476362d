#include "cgi/devicetext.h"

#include "cgi/gdidevice.h"
#include "cgi/gdihandlers.h"
#include "cgi/instance.h"

#include <cmath>
#include <cstdlib>

namespace cgi {

LOGFONT TextFontDescription(const GdiDevice* d, const TextRunHeader* run, int16_t height, int16_t escapement,
                            int16_t orientation);
int16_t TextCellHeight(double height, const int16_t* box);

namespace {

constexpr double kPi = 3.14159265358979323846;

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

bool TextOutOk(HDC dc, CgiPoint16 at, const std::string& text) {
  return TextOut(dc, at.x, at.y, text.c_str(), int(text.size())) != FALSE;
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
  int32_t o = int32_t(std::trunc(3600 - a * 180 / kPi * 10));
  double cosine = std::cos(a), sine = std::sin(a);
  if (d->vdcExtent[2] < d->vdcExtent[0]) cosine = -cosine;
  int32_t escapement = o + (state.path == 2 ? 900 : state.path == 3 ? 2700 : 0);
  l.font = TextFontDescription(d, first, int16_t(-deviceHeight), int16_t(escapement % 3600), int16_t(o % 3600));
  l.align = state.alignHorizontal == 2 ? TA_CENTER : state.alignHorizontal == 3 ? TA_RIGHT : TA_LEFT;
  l.at = position;
  int16_t vertical = state.alignVertical;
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
  HFONT font = CreateFontIndirect(&l.font);
  if (!font) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  HGDIOBJ old = SelectObject(dc, font);
  if (!old) {
    DeleteObject(font);
    _PUSH_ER(CGI_ERR_GDI);
    return;
  }
  SetTextCharacterExtra(dc, l.extra);
  SetTextAlign(dc, l.align);
  if (d->backgroundMode) {
    SetBkMode(dc, TRANSPARENT);
  } else {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ColorIndexToRgb(d->auxColorIndex));
  }
  bool ok = true;
  if (first->shadow) {
    double h = first->height;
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
    ok = TextOutOk(dc, at, l.text);
  }
  if (!ok) _PUSH_ER(CGI_ERR_GDI);
  SelectObject(dc, old);
  DeleteObject(font);
}

void DrawPendingText(GdiDevice* d) {
  GdiDrawState* s = TheDrawState();
  if (!d || !s) return;
  // Outline text needs the outline font scaler's glyphs, which the device
  // does not draw yet: such text reports its font file unusable.
  if (s->setup && s->setup->textMode == kTextOutline)
    _PUSH_ER(CGI_ERR_FONT_FILE);
  else
    DrawDeviceText(d);
  ResetTextRuns(d);
}

}  // namespace cgi
