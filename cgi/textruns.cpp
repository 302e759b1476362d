/*
 * Collects text runs in the device's overflow buffer and measures the collected text with a GDI
 * font. Appending writes a header, the characters and a NUL, then links the previous header to the
 * new one by offset; readers follow those links from offset 0. Measuring joins the characters of
 * all runs but takes font, height, spacing and expansion from the first run alone. The inquiry
 * resets, appends, measures and resets again, so it shares the one pending list and discards
 * whatever was in it.
 */
#include "cgi/textruns.h"

#include "cgi/fonttables.h"
#include "cgi/gdidevice.h"
#include "cgi/gdihandlers.h"
#include "cgi/instance.h"

#include <cgipacket.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cgi {

namespace {

// An attribute's source flag picks the entry that supplies it; a flag outside 0 to kBundleEntries
// - 1 falls back to entry 0, so it can index the entries directly.
int16_t SourceIndex(int16_t flag) { return flag >= 0 && flag < kBundleEntries ? flag : int16_t(0); }

uint8_t* Overflow(GdiDevice* d) { return d->frame.overflow; }

// The device font list entry the run's font index chose, or null.
const DeviceFontEntry* RunDeviceFont(const GdiDevice* d, const TextRunHeader* run) {
  const GdiFontTables& t = d->fonts;
  // Run fonts count from 1, so font 1 is choice 0 and font 0 yields null.
  int index = run->font - 1;
  if (index < 0 || index >= t.choiceCount) return nullptr;
  int16_t device = t.choices[index].deviceIndex;
  return device >= 0 && device < t.deviceCount ? t.device[device] : nullptr;
}

std::string AllCharacters(GdiDevice* d, TextRunHeader* first) {
  std::string text;
  for (TextRunHeader* r = first; r; r = NextTextRun(d, r)) text.append(RunCharacters(d, r), size_t(r->count));
  return text;
}

}  // namespace

// The font of a text: the face and weight of the device font entry, the
// character set and family of its class.
LOGFONT TextFontDescription(const GdiDevice* d, const TextRunHeader* run, int16_t height, int16_t escapement,
                            int16_t orientation) {
  LOGFONT f{};
  f.lfHeight = height;
  // The remainder keeps its sign: 4500 becomes 900, and -900 stays -900.
  f.lfEscapement = int16_t(escapement % 3600);
  f.lfOrientation = int16_t(orientation % 3600);
  f.lfUnderline = (run->decoration & 3) ? 1 : 0;
  f.lfStrikeOut = (run->decoration & 12) ? 1 : 0;
  f.lfOutPrecision = 3;
  f.lfClipPrecision = 2;
  const DeviceFontEntry* e = RunDeviceFont(d, run);
  int16_t fontClass = e ? e->descriptor.fontClass : int16_t(0);
  // Weights 1 to 9 scale to GDI's 100 to 900, so 7 gives 700; any other value, or no device entry,
  // gives the normal 400.
  f.lfWeight = e && e->descriptor.weight > 0 && e->descriptor.weight <= 9 ? int16_t(100 * e->descriptor.weight) : 400;
  f.lfItalic = e && e->descriptor.posture == 2 ? 1 : 0;
  std::string face = e ? (e->mappedName[0] ? e->mappedName : e->descriptor.name) : "";
  if ((fontClass == 1 && face == "Modern") || (fontClass == 4 && face == "Roman") || fontClass == 6)
    f.lfCharSet = 255;
  else if (fontClass == 7)
    f.lfCharSet = 2;
  static const uint8_t kFamilies[10] = {0, 48, 0, 0, 16, 32, 66, 82, 0, 0};
  f.lfPitchAndFamily = fontClass >= 0 && fontClass < 10 ? kFamilies[fontClass] : 0;
  // The structure was zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminating
  // NUL even when a long face name is cut.
  std::strncpy(f.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return f;
}

void ResetTextRuns(GdiDevice* d) {
  if (!d) return;
  // Only the bookkeeping is cleared. The buffer keeps its bytes, and position and box stay until
  // the next first run overwrites them.
  d->textRuns.used = 0;
  d->textRuns.last = 0;
  d->textRuns.count = 0;
}

int16_t AppendTextRun(GdiDevice* d, const char* text, uint16_t count, CgiPoint16 position, const int16_t box[2]) {
  GdiTextRuns& runs = d->textRuns;
  // The comparison is strict, leaving at least one byte spare: 5 characters in an empty buffer
  // take 5 + 77 = 82 bytes and need a capacity of 83.
  if (!Overflow(d) || runs.used + count + kTextRunOverhead >= d->frame.overflowCapacity) return 1;
  // Later runs continue the first one, so their position and box are ignored.
  if (runs.count == 0) {
    runs.position = position;
    runs.box[0] = box ? box[0] : 0;
    runs.box[1] = box ? box[1] : 0;
  }
  const GdiTextBlock& t = d->attributes.text;
  TextRunHeader h{};
  h.font = t.entries[SourceIndex(t.sourceFont)].font;
  h.precision = t.entries[SourceIndex(t.sourcePrecision)].precision;
  h.expansion = t.entries[SourceIndex(t.sourceExpansion)].expansion;
  h.spacing = t.entries[SourceIndex(t.sourceSpacing)].spacing;
  h.color = t.entries[SourceIndex(t.sourceColor)].color;
  // The text modes the device's escapes set, in the run's order.
  h.decoration = d->underlineMode;
  h.script = d->scriptMode;
  h.shadow = d->shadowMode;
  // Without a draw state these fields keep the zeros of the initialised header, hollow included.
  if (const GdiDrawState* s = TheDrawState()) {
    h.decorationColor = s->modes.underlineColor;
    h.shadowColor = s->modes.shadowColor;
    h.shadowX = s->modes.shadowOffset[0];
    h.shadowY = s->modes.shadowOffset[1];
    h.hollow = d->charMode;
    h.characterColorSwitch = s->modes.charFlag;
    h.characterColor = s->modes.charColor;
  }
  h.height = t.height;
  h.count = int16_t(count);
  h.widthScale = h.heightScale = 1.0;
  uint32_t at = runs.used;
  // With "Hello" as the first run, the characters start at 76, the NUL is at 81 and the next run
  // begins at 82.
  h.characters = at + sizeof h;
  std::memcpy(Overflow(d) + at, &h, sizeof h);
  std::memcpy(Overflow(d) + h.characters, text, count);
  Overflow(d)[h.characters + count] = 0;
  // The link must be written while runs.last still names the previous run.
  if (runs.count > 0) {
    auto* previous = reinterpret_cast<TextRunHeader*>(Overflow(d) + runs.last);
    previous->next = at;
  }
  runs.last = at;
  runs.used += count + kTextRunOverhead;
  ++runs.count;
  return 0;
}

TextRunHeader* FirstTextRun(GdiDevice* d) {
  return d && d->textRuns.count ? reinterpret_cast<TextRunHeader*>(Overflow(d)) : nullptr;
}

TextRunHeader* NextTextRun(GdiDevice* d, const TextRunHeader* run) {
  // Offset 0 can mean "no next run" because only the first run lies there, and no run links back
  // to it.
  return run && run->next ? reinterpret_cast<TextRunHeader*>(Overflow(d) + run->next) : nullptr;
}

const char* RunCharacters(GdiDevice* d, const TextRunHeader* run) {
  return reinterpret_cast<const char*>(Overflow(d) + run->characters);
}

TextState CurrentTextState(const GdiDevice* d) {
  const GdiTextBlock& t = d->attributes.text;
  TextState s{};
  s.up[0] = t.orientation[0], s.up[1] = t.orientation[1];
  s.base[0] = t.orientation[2], s.base[1] = t.orientation[3];
  s.path = t.path;
  s.alignHorizontal = t.alignHorizontal;
  s.alignVertical = t.alignVertical;
  s.alignContinuous[0] = t.alignContinuous[0], s.alignContinuous[1] = t.alignContinuous[1];
  return s;
}

// The cell height of device text and of its GDI extent: 1.5 times the
// character height, or the restricted box's height.
int16_t TextCellHeight(double height, const int16_t* box) {
  int32_t e = std::abs(int32_t(std::trunc(1.5 * height)));
  // Both box sides must be nonzero to count. For height 100 the cell is 150; a box height of 120
  // lowers it to 120, while a negative one replaces it whatever its size, so -200 gives 200.
  if (box && box[0] && box[1]) {
    if (box[1] <= 0)
      e = std::abs(box[1]);
    else if (box[1] < e)
      e = box[1];
  }
  return int16_t(e > 32767 ? 32767 : e);
}

int16_t _EQ_WTXX(GdiDevice* d, const int16_t* box, const CgiPoint16* position, const TextState* state,
                 TextRunHeader* first, int16_t* out) {
  if (!d || !position || !state || !first || !out) return CGI_ERR_GDI;
  // From here on, a failure leaves all five points at the position.
  for (int i = 0; i < 5; ++i) out[2 * i] = position->x, out[2 * i + 1] = position->y;
  HDC dc = CreateCompatibleDC(HDC());
  if (!dc) return CGI_ERR_GDI;
  int extentX = std::abs(d->vdcExtent[2] - d->vdcExtent[0]), extentY = std::abs(d->vdcExtent[3] - d->vdcExtent[1]);
  // The mode comes first because GDI ignores extent calls in its fixed mapping modes. Equal window
  // and viewport extents then give a scale of one, and an empty extent is replaced by 1.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, extentX ? extentX : 1, extentY ? extentY : 1);
  SetViewportExt(dc, extentX ? extentX : 1, extentY ? extentY : 1);
  for (TextRunHeader* r = first; r; r = NextTextRun(d, r)) r->widthScale = r->heightScale = 1.0;
  std::string text = AllCharacters(d, first);
  int16_t e = TextCellHeight(first->height, box);
  int16_t escapement = state->path == 1 ? 1800 : state->path == 2 ? 900 : state->path == 3 ? 2700 : 0;
  // A negative height makes GDI match the character height, without internal leading, instead of
  // the cell height.
  LOGFONT description = TextFontDescription(d, first, int16_t(-e), escapement, 0);
  HFONT font = CreateFontIndirect(&description);
  HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ();
  if (!font || !old) {
    if (font) DeleteObject(font);
    DeleteDC(dc);
    return CGI_ERR_GDI;
  }
  // Must precede GetTextExtent, which includes this spacing. A height of 100 with spacing 0.5 adds
  // 32 units per character.
  SetTextCharacterExtra(dc, int(std::trunc(e * first->spacing * 0.65)));
  TEXTMETRIC m{};
  GetTextMetrics(dc, &m);
  // Heights are measured upwards from the baseline, so bottom is negative. Ascent 80, internal
  // leading 16 and descent 20 give top 80, cap 64, half 32 and bottom -20.
  int top = std::abs(m.tmAscent), cap = std::abs(m.tmAscent - m.tmInternalLeading), half = cap >> 1;
  int bottom = -m.tmDescent;
  // The order is fixed by the metrics field; the average width must stay at index
  // kMetricAverageWidth.
  int16_t words[11] = {int16_t(top), int16_t(cap), int16_t(half), 0, int16_t(std::trunc(-m.tmDescent * 0.6666)),
                       int16_t(std::trunc(-m.tmDescent * 0.666)), int16_t(bottom), int16_t(bottom),
                       int16_t(m.tmMaxCharWidth), int16_t(m.tmHeight - m.tmInternalLeading),
                       int16_t(m.tmAveCharWidth)};
  std::memcpy(d->textRuns.metrics, words, sizeof words);
  DWORD size = GetTextExtent(dc, text.c_str(), int(text.size()));
  int width = LOWORD(size), height = HIWORD(size);
  // An expansion of 0 counts as unset and leaves the width alone, as 1 does.
  if (first->expansion != 0 && first->expansion != 1) width = RoundToInt(first->expansion * width);
  if (box && box[0] != 0 && (box[0] < 0 || std::abs(box[0]) < width)) {
    width = std::min(width, std::abs(int(box[0])));
    height = std::min(height, std::abs(int(box[1])));
  }
  (void)height;
  int x = position->x, y = position->y;
  int left = x, right = x + width;
  if (state->alignHorizontal == 2)
    left = x - width / 2, right = x + width / 2;
  else if (state->alignHorizontal == 3)
    left = x - width, right = x;
  // s is the sign of "up" in VDC units, so the top edge stays above the text when the y axis is
  // inverted.
  int s = d->vdcExtent[1] < d->vdcExtent[3] ? 1 : -1;
  int yTop, yBottom;
  // Each case slides a box of the same height, top - bottom. With the metrics above, y = 100 and s
  // = 1, top and bottom are 100 and 0 for case 1, 116 and 16 for 2, 148 and 48 for 3, 200 and 100
  // for 5, and 180 and 80 on the baseline.
  switch (state->alignVertical) {
    case 1: yTop = y, yBottom = y - s * (top - bottom); break;
    case 2: yTop = y + s * (top - cap), yBottom = y - s * (cap - bottom); break;
    case 3: yTop = y + s * (top - half), yBottom = y - s * (half - bottom); break;
    case 5: yTop = y + s * (top - bottom), yBottom = y; break;
    default: yTop = y + s * top, yBottom = y + s * bottom; break;
  }
  int corners[8] = {left, yBottom, right, yBottom, right, yTop, left, yTop};
  for (int i = 0; i < 8; ++i) out[2 + i] = int16_t(corners[i]);
  // The font has to be deselected before deletion, since GDI does not delete an object still
  // selected into a device context.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return 0;
}

// The inquiry measures its one run and answers the ten words; a fault is
// pushed and nothing answered.
void InquireTextExtent(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  if (!d || !packet) return;
  uint16_t length = PacketLength(packet);
  const uint8_t* p = PacketPayload(packet);
  if (length < 6) return;
  CgiPoint16 at{int16_t(p[0] | p[1] << 8), int16_t(p[2] | p[3] << 8)};
  uint16_t count = uint16_t(p[4] | p[5] << 8);
  // A count beyond the payload is cut to the bytes present: length 10 with count 20 measures 4
  // characters.
  if (6u + count > length) count = uint16_t(length - 6);
  ResetTextRuns(d);
  if (AppendTextRun(d, reinterpret_cast<const char*>(p + 6), count, at, nullptr) != 0) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  int16_t extent[10];
  TextState state = CurrentTextState(d);
  int16_t result = _EQ_TXX(d, d->textRuns.box, &at, &state, FirstTextRun(d), extent);
  // Resetting before the result is tested keeps the measured run from staying pending on either
  // path.
  ResetTextRuns(d);
  if (result) {
    _PUSH_ER(result);
    return;
  }
  WriteReply(extent, sizeof extent);
}

}  // namespace cgi
