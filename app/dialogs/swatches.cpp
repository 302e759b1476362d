/*
 * Paints the current fill, the current line, single colours, button frames and dash patterns into
 * owner-drawn items. DrawFillSample and DrawLineSample send solid kinds to DrawColorSwatch; for
 * the gradient, radial, texture and line samples they build a small temporary path of atoms in a
 * SampleBlock and give it to the renderer, clipped to the item. The values come from
 * CurrentAttributes, and the global Render.colorMode is changed only while a SampleColourMode
 * lives. DC changes are undone before each public drawing function returns, so callers can go on
 * using the item's DC.
 */
#include "app/dialogs/swatches.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/document/viewhelpers.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/threedlook.h"
#include "color/currentfill.h"
#include "model/atoms.h"
#include "model/currentattributes.h"
#include "render/blendfills.h"
#include "render/fills.h"
#include "render/outputpalette.h"
#include "render/renderstate.h"
#include "render/strokes.h"

namespace {

constexpr int kDashInset = 4;
constexpr int kDashPairs = 4;
constexpr int kButtonInset = 3;
constexpr int kPaletteDisplayColours = 256;
// The work block a sample's temporary atoms are built in.
constexpr DWORD kSampleBlockBytes = 32 * 1024;
constexpr int kLocFillSampleBlock = 6103;
constexpr int kLocLineSampleBlock = 6104;
// The texture flag that aligns a texture with the page; a sample is always
// aligned with its own box.
constexpr uint16_t kTextureAlignPage = 0x0002;
constexpr double kDeviceScale = 1.0;
constexpr short kNoView = 0;

COLORREF ScreenColour(const ColorValue *colour) {
  DisplayColor d;
  CmykToRgbk(colour, &d);
  return DisplayScreenColor(d);
}

// LineTo leaves out the end pixel, so callers pass an end one past the last pixel they want.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Each of the three paths creates a brush, so owned is always set and the caller must delete it.
// The 256-colour path needs both a palette and an index of 0 or more, and gives the entry its
// colour before making a brush that refers to the entry by index.
HBRUSH SwatchBrush(COLORREF colour, int16_t paletteIndex, bool *owned) {
  *owned = true;
  if (DisplayColors == kPaletteDisplayColours && paletteIndex >= 0 &&
      AppPalette.palette) {
    AnimatePaletteEntry(paletteIndex, colour, PC_RESERVED);
    return CreateSolidBrush(PALETTEINDEX(paletteIndex));
  }
  if (FramePreferences.dither)
    return CreatePaletteBrush(colour);
  return CreateSolidBrush(colour);
}

void DottedFrame(HDC dc, const RECT &r) {
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, dotted);
  // The null brush keeps Rectangle from filling over the swatch, so only the dotted line is drawn.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(dotted);
}

// The sample's work block, locked for the length of one drawing; reported
// when it cannot be had.
struct SampleBlock {
  OwnedGlobal block{
      GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kSampleBlockBytes)};
  // Declared after block and so destroyed before it: the lock goes first, then the memory.
  GlobalLockRef lock;
  uint16_t *words = nullptr;
  explicit SampleBlock(int location) {
    // If either the allocation or the lock fails, words stays null and the user has been told.
    // Callers only have to test words and return.
    if (block.handle && lock.Lock(block.handle))
      words = lock.As<uint16_t>();
    if (!words)
      ErrorBox(IDS_CAP_ATTRIBUTES, IDS_OUT_OF_MEMORY, nullptr, location,
               MB_ICONEXCLAMATION);
  }
};

// The renderer's palette mode draws through the logical palette, which a
// sample's own swatch entries would disturb: the sample draws as on a
// 16-colour display and the mode comes back afterwards.
struct SampleColourMode {
  short saved = Render.colorMode;
  SampleColourMode() {
    if (saved == kColorModePalette)
      Render.colorMode = kColorModeSixteen;
  }
  ~SampleColourMode() { Render.colorMode = saved; }
  SampleColourMode(const SampleColourMode &) = delete;
  SampleColourMode &operator=(const SampleColourMode &) = delete;
};

// Works on a copy, so a drawing function can pass on a smaller rectangle while the caller's item
// stays as it was.
DRAWITEMSTRUCT ItemWithRect(const DRAWITEMSTRUCT *item, const RECT &r) {
  DRAWITEMSTRUCT copy = *item;
  copy.rcItem = r;
  return copy;
}

ColorValue SolidValue(const uint16_t *atom) {
  return AtomColorValue(atom, kColorValueByte);
}

// The item's outline, sunken with the 3-D look, else in the window-frame
// colour; the rectangle comes back as the area inside it.
void OutlineSample(HDC dc, RECT *r) {
  if (ThreeDLookOn()) {
    DrawSunkenBox(dc, r);
    return;
  }
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  FrameRect(dc, r, frame);
  DeleteObject(frame);
  InflateRect(r, -1, -1);
}

// A subpath whose box is the rectangle in device pixels (the samples draw
// at a scale of 1), its fill or line atoms written after the header by the
// caller; returns the first child.
uint16_t *BeginSamplePath(uint16_t *words, const RECT &r) {
  MakeSubpathAtom(words, nullptr, 0, Coord(r.left), Coord(r.right),
                  Coord(r.top), Coord(r.bottom));
  return words + kSubpathHeaderWords;
}
// The length counts words from the start of the header to end. It can be set only when the last
// child atom has been written.
void EndSamplePath(uint16_t *words, const uint16_t *end) {
  SetAtomLength(words, uint16_t(end - words));
}

// Steps, start and end blend set so that the fill shows exactly `steps`
// bands.
void OverrideSteps(uint16_t *params, int16_t steps) {
  // For 5 steps the words become 5, 1 and 5: the blend runs from the first step to the last.
  SetAtomWord(params, kGradSteps, uint16_t(steps));
  SetAtomWord(params, kGradStartBlend, 1);
  SetAtomWord(params, kGradEndBlend, uint16_t(steps));
}

// A sample is laid out in device pixels, whose y axis points down, while a
// fill's angle and centre are stated with y pointing up, as on the page:
// mirrored here, the sample shows the fill the way the object shows it.
void ShowAsOnThePage(uint16_t *fill, int16_t kind) {
  if (kind == FK_GRADIENT) {
    const int angle = AtomShort(fill, kGradAngle);
    // An angle becomes a full turn less the angle. The outer remainder brings a full turn back to
    // 0, so an angle of 0 stays 0, and a negative angle comes out positive.
    SetAtomWord(fill, kGradAngle, uint16_t((kTenthsPerTurn - angle % kTenthsPerTurn) % kTenthsPerTurn));
  } else {
    SetAtomWord(fill, kRadCentreY, uint16_t(-AtomShort(fill, kRadCentreY)));
  }
}

// Selects a null pen and leaves it selected, so the caller must bracket the call with SaveDC and
// RestoreDC. If MakeFillAtom returns 0 nothing is drawn.
void DrawSpecialFill(HDC dc, int16_t kind, int16_t stepsOverride,
                     uint16_t *words, const RECT &inside) {
  uint16_t *fill = BeginSamplePath(words, inside);
  uint16_t length = MakeFillAtom(fill, kind);
  if (!length)
    return;
  EndSamplePath(words, fill + length);
  const POINT outline[] = {{inside.left, inside.top},
                           {inside.right, inside.top},
                           {inside.right, inside.bottom},
                           {inside.left, inside.bottom}};
  // The renderers are passed the index of the last point, here 3, not the number of points.
  const short last = short(std::size(outline) - 1);
  SampleColourMode mode;
  // The fills draw their bands with the DC's pen: none, so that no band
  // gets an outline.
  SelectObject(dc, GetStockObject(NULL_PEN));
  switch (kind) {
  case FK_GRADIENT:
  case FK_RADIAL:
    if (stepsOverride)
      OverrideSteps(fill, stepsOverride);
    ShowAsOnThePage(fill, kind);
    if (kind == FK_GRADIENT)
      RenderGradientFill(dc, words, fill, outline, last, kDeviceScale,
                         FRM_DEVICE, kNoView, -1);
    else
      RenderRadialFill(dc, words, fill, outline, last, kDeviceScale, FRM_DEVICE,
                       kNoView, -1);
    break;
  case FK_TEXTURE:
    SetAtomWord(fill, kTexFlags,
                AtomWord(fill, kTexFlags) & ~kTextureAlignPage);
    RenderTextureFill(dc, words, fill, &inside, outline, last, kDeviceScale,
                      FRM_DEVICE, kNoView);
    break;
  }
}

} // namespace

void DrawColorSwatch(const DRAWITEMSTRUCT *item, const ColorValue *colour,
                     int16_t coloured, int16_t paletteIndex) {
  // When coloured is 0 the colour is not read, since the brush is then the stock white one.
  if (!item || !item->hDC)
    return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  bool palette = AppPalette.palette != HPALETTE();
  // The palette is selected before painting because a PALETTEINDEX brush means an entry of the
  // DC's own logical palette.
  if (palette)
    SelectRealizePalette(dc);
  bool owned = false;
  HBRUSH brush = coloured
                     ? SwatchBrush(ScreenColour(colour), paletteIndex, &owned)
                     : HBRUSH(GetStockObject(WHITE_BRUSH));
  if (ThreeDLookOn()) {
    DrawSunkenBox(dc, &r);
    FillRect(dc, &r, brush);
  } else {
    // The uncoloured swatch gets no pen outline, as DottedFrame supplies its frame afterwards.
    HGDIOBJ oldPen =
        SelectObject(dc, GetStockObject(coloured ? BLACK_PEN : NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
  if (!coloured)
    DottedFrame(dc, r);
  // Only a brush made by SwatchBrush is deleted; the stock white brush is not ours. By now it is
  // no longer selected in the DC.
  if (owned)
    DeleteObject(brush);
  if (palette)
    RestoreOldPalette(dc);
}

// A rectangle of (0, 0, 30, 20) has the inner part (3, 3, 27, 17). SaveDC and RestoreDC bracket
// the drawing, so the clip set for exclude does not outlast the call.
void DrawButtonFrame(HDC dc, RECT *rect, BOOL inset, BOOL exclude) {
  SaveDC(dc);
  RECT r = *rect;
  RECT inner{r.left + kButtonInset, r.top + kButtonInset,
             r.right - kButtonInset, r.bottom - kButtonInset};
  if (exclude)
    ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  HBRUSH outline = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  FrameRect(dc, &r, outline);
  DeleteObject(outline);
  RECT face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  HBRUSH faceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &face, faceBrush);
  DeleteObject(faceBrush);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT),
           shadow = GetSysColor(COLOR_BTNSHADOW);
  Line(dc, face.left, face.top, face.right - 1, face.top, light);
  Line(dc, face.left, face.top, face.left, face.bottom - 1, light);
  // The shadow lines are drawn last and run to the full edge, so they own the bottom left and top
  // right corners.
  Line(dc, face.left, face.bottom - 1, face.right, face.bottom - 1, shadow);
  Line(dc, face.right - 1, face.top, face.right - 1, face.bottom, shadow);
  RestoreDC(dc, -1);
  if (inset)
    *rect = inner;
}

// From 0 to 50 the sample runs from 4 to 46. With a first pair of (6, 2) and a second dash of 0,
// dashes start at 4, 12, 20, 28 and 36; one at 44 would end at 50 and is left out.
void DrawDashSample(HDC dc, int left, int top, int right, int bottom,
                    const uint8_t *dash) {
  const int start = left + kDashInset, end = right - kDashInset,
            mid = (top + bottom) / 2;
  if (end <= start)
    return;
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  auto dashAt = [&](int x0, int x1) {
    RECT r{x0, mid - 1, x1, mid + 1};
    FillRect(dc, &r, black);
  };
  // This test also guarantees that the loop below ends: the first dash is at least 1 long, so
  // every pass through the pattern moves x forward.
  if (!dash || dash[0] == 0) {
    dashAt(start, end);
    return;
  }
  int x = start;
  for (int pair = 0;; pair = (pair + 1) % kDashPairs) {
    int on = dash[2 * pair], off = dash[2 * pair + 1];
    // An empty dash ends the pattern: it starts again at the first pair.
    if (on == 0) {
      // The loop's step turns -1 into 0, the first pair.
      pair = -1;
      continue;
    }
    if (x + on > end)
      break;
    dashAt(x, x + on);
    x += on + off;
  }
}

void DrawDashItem(const uint8_t *dash, HBRUSH brush, const DRAWITEMSTRUCT *item,
                  RECT rect) {
  if (!item || !item->hDC)
    return;
  if (brush)
    FillRect(item->hDC, &rect, brush);
  DrawDashSample(item->hDC, rect.left, rect.top, rect.right, rect.bottom, dash);
}

void DrawFillSample(const DRAWITEMSTRUCT *item, int16_t fillKind,
                    int16_t stepsOverride, int16_t paletteIndex, BOOL framed) {
  if (!item || !item->hDC)
    return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  if (framed)
    DrawButtonFrame(dc, &r, TRUE, TRUE);
  if (IsSolidFillKind(uint16_t(fillKind))) {
    DRAWITEMSTRUCT swatch = ItemWithRect(item, r);
    ColorValue colour = SolidValue(CurrentAttributes.startColour);
    // The kind doubles as the coloured flag, so kind 0 gives the white swatch.
    DrawColorSwatch(&swatch, &colour, fillKind, paletteIndex);
    return;
  }
  if (fillKind == FK_PATTERN) {
    // Copied before OutlineSample shrinks r: the preview's inset is counted from the item's full
    // rectangle, 2 pixels with the 3-D look and 1 without.
    RECT inside = r;
    int inset = ThreeDLookOn() ? 2 : 1;
    OutlineSample(dc, &r);
    FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    InflateRect(&inside, -inset, -inset);
    if (item->hwndItem)
      DrawSamplePreview(item->hwndItem, &inside);
    return;
  }
  SampleBlock block(kLocFillSampleBlock);
  if (!block.words)
    return;
  SaveDC(dc);
  OutlineSample(dc, &r);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  DrawSpecialFill(dc, fillKind, stepsOverride, block.words, r);
  RestoreDC(dc, -1);
}

void DrawLineSample(const DRAWITEMSTRUCT *item, int16_t lineKind,
                    int16_t paletteIndex, BOOL framed) {
  if (!item || !item->hDC)
    return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  // Measured before a frame narrows the item. For an item 30 high the stroke is 20 wide; framed,
  // the inside is 24 high and the band 16, from 7 to 23, so the clipped stroke fills the band
  // completely.
  const int strokeWidth = (r.bottom - r.top) * 2 / 3;
  if (framed) {
    // The inner part is not left out here, because the band covers only its middle and the button
    // face must show above and below.
    DrawButtonFrame(dc, &r, TRUE, FALSE);
    const int band = (r.bottom - r.top) * 2 / 3,
              middle = (r.top + r.bottom) / 2;
    r.top = middle - band / 2;
    r.bottom = r.top + band;
  }
  const AttributeState &s = CurrentAttributes;
  if (IsSolidFillKind(uint16_t(lineKind))) {
    DRAWITEMSTRUCT swatch = ItemWithRect(item, r);
    ColorValue colour = SolidValue(s.lineColour);
    DrawColorSwatch(&swatch, &colour, lineKind, paletteIndex);
    return;
  }
  SampleBlock block(kLocLineSampleBlock);
  if (!block.words)
    return;
  uint16_t *words = block.words;
  // The temporary path is a header, the line style, a start point at the left edge and one line to
  // the right edge. Each Make call returns the words it wrote, which is how far at moves on.
  uint16_t *line = BeginSamplePath(words, r);
  uint16_t *at = line + MakeLineStyleAtom(line, uint8_t(lineKind));
  const Coord middle = Coord((r.top + r.bottom) / 2);
  uint16_t *firstPoint = at;
  at += MakeStartPointAtom(at, PackPoint(Coord(r.left), middle), 0);
  at += MakeLineToAtom(at, PackPoint(Coord(r.right), middle), 0);
  EndSamplePath(words, at);
  // Working space for the stroke's points; the request only points at it, so it must live until
  // the stroke is drawn.
  std::vector<POINT> points(kDeviceStrokePoints);
  COLORREF colour =
      DisplayScreenColor(AtomDisplayColor(s.lineColour, kColorDisplayByte));
  StrokeRequest request{
      dc, words, points.data(), firstPoint, colour, int16_t(strokeWidth), line,
      0,  0,     kDeviceScale,  0};
  SampleColourMode mode;
  SaveDC(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  if (lineKind == FK_TEXTURE)
    DrawPathWithEffect(&request);
  else
    StrokePathAtoms(&request);
  RestoreDC(dc, -1);
}

void DrawSwatchFrame(HDC dc, RECT *rect) {
  if (ThreeDLookOn()) {
    DrawSunkenBox(dc, rect);
  } else {
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, rect, frame);
    DeleteObject(frame);
  }
  InflateRect(rect, -1, -1);
}
