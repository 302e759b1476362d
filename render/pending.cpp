// The drawers of Preview style and of text on the screen, in the small forms
// they have until their own code (fills, the font engine's outlines and GDI
// text) lands: the walk of the renderer reaches them already, so that
// Preview views, thumbnails and selected text show what can be shown.
//
// - DrawPathPreview strokes the lines of an object (solid and named
//   colours) and fills nothing.
// - DrawTextOutline draws the marks of a selected text object's lines.
// - DrawTextPreview draws nothing.
#include "base/preferences.h"
#include "model/atoms.h"
#include "render/renderer.h"
#include "render/strokes.h"
#include "render/views.h"

namespace {

bool StrokedKind(uint8_t kind) { return kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258; }

const uint16_t* LineOf(const uint16_t* subpath, const uint16_t* end) {
  for (const uint16_t* c = subpath + kSubpathHeaderWords; c + 2 <= end;) {
    uint16_t length = AtomLength(c);
    if (length < 2 || c + length > end) break;
    if (AtomTypeByte(c) == AT_LINE_STYLE) return length >= kLineStyleWords ? c : nullptr;
    c += length;
  }
  return nullptr;
}

bool MeetsPageClip(const uint16_t* atom, int boxWord) {
  const Coord* c = Render.pageClip;
  return !(AtomShort(atom, boxWord + kBoxXMax) < c[kClipXMin] || AtomShort(atom, boxWord + kBoxXMin) > c[kClipXMax] ||
           AtomShort(atom, boxWord + kBoxYMax) < c[kClipYMin] || AtomShort(atom, boxWord + kBoxYMin) > c[kClipYMax]);
}

POINT MarkCorner(uint32_t p) { return MapViewPoint(PointX(p), PointY(p)); }

}  // namespace

uint16_t DrawPathPreview(const uint16_t* object, short) {
  if (!object || !Render.dc) return 0;
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* c = object + kInstHeaderWords; c + 2 <= end;) {
    uint16_t length = AtomLength(c);
    if (length < 2 || c + length > end) break;
    if (AtomTypeByte(c) == AT_SUBPATH && MeetsPageClip(c, kSubpathBox)) {
      const uint16_t* line = LineOf(c, c + length);
      if (line && StrokedKind(AtomFlagByte(line))) {
        int b = kLineColorDisplayByte;
        auto less = [](int v, int k) { return v > k ? v - k : 0; };
        int black = AtomByte(line, b + 1);
        COLORREF colour = RGB(less(AtomByte(line, b + 2), black), less(AtomByte(line, b + 3), black),
                              less(AtomByte(line, b), black));
        int16_t width = AtomShort(line, kLineWidth);
        StrokePathOnScreen(Render.dc, c, Render.pointBufferB, c + kSubpathHeaderWords, colour, width, line, 0, 0, 0);
      }
    }
    c += length;
  }
  return 0;
}

void DrawTextOutline(const uint16_t* object, short) {
  if (!object || !Render.dc) return;
  uint8_t flags = AtomFlagByte(object);
  if (!(flags & kObjectSelected) || !FramePreferences.selectionMarks) return;
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* c = object + kInstHeaderWords; c + 2 <= end;) {
    uint16_t length = AtomLength(c);
    if (length < 2 || c + length > end) break;
    uint8_t type = AtomTypeByte(c);
    // Under an envelope the lines carry no marks.
    if (type == AT_WARP || type == AT_PERSPECTIVE) return;
    if (type == AT_TEXT_LINE && length >= kTextLineHeaderWords)
      DrawTextLineMarks(Render.dc, AtomLong(c, kLineCorners), AtomLong(c, kLineCorners + 2),
                        AtomLong(c, kLineCorners + 4), AtomLong(c, kLineCorners + 6));
    c += length;
  }
}

uint16_t DrawTextPreview(const uint16_t*, short) { return 0; }

void DrawTextLineMarks(HDC dc, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
  int rop = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  POINT c[4] = {MarkCorner(p1), MarkCorner(p2), MarkCorner(p3), MarkCorner(p4)};
  int h = HandleHalfSize / 2;
  for (const POINT& p : c) Rectangle(dc, p.x - h, p.y - h, p.x + h + 1, p.y + h + 1);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  POINT outline[5] = {c[0], c[1], c[3], c[2], c[0]};
  Polyline(dc, outline, 5);
  if (pen) SelectObject(dc, pen);
  if (brush) SelectObject(dc, brush);
  if (rop) SetROP2(dc, rop);
}
