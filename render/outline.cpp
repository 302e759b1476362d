// Path objects in outline style: every subpath as thin polylines in the
// colour of its line (or of its fill when it has no line, grey when it has
// neither), bitmaps as frames and crosses (or their image), and, in
// exclusive-or, the marks of the object's selection state: point marks and
// curve handles of an object open for point editing, the small squares of a
// selected one.
//
// Every mark is drawn with R2_NOTXORPEN, so drawing it twice erases it;
// each saves and restores the ROP2, pen and brush it found.
#include "base/preferences.h"
#include "model/atoms.h"
#include "model/bitmaps.h"
#include "render/hooks.h"
#include "render/renderer.h"
#include "render/views.h"

namespace {

constexpr int kLastIndex = kPointBufferPoints - 1;  // 4095
// Curves on the screen are flattened at most this finely.
constexpr short kOutlineMaxLevel = 5;
constexpr uint8_t kPointShown = 0x80;
constexpr uint8_t kBitmapImageInFeedback = 0x04;

// ---- marks

// Saves the ROP2, pen and brush, sets exclusive-or and the given stock pen
// and brush; the destructor restores what it found.
class XorMarkScope {
 public:
  XorMarkScope(HDC dc, int pen, int brush) : dc_(dc) {
    rop_ = SetROP2(dc, R2_NOTXORPEN);
    pen_ = SelectObject(dc, GetStockObject(pen));
    brush_ = SelectObject(dc, GetStockObject(brush));
  }
  ~XorMarkScope() {
    if (pen_) SelectObject(dc_, pen_);
    if (brush_) SelectObject(dc_, brush_);
    if (rop_) SetROP2(dc_, rop_);
  }
  XorMarkScope(const XorMarkScope&) = delete;
  XorMarkScope& operator=(const XorMarkScope&) = delete;

 private:
  HDC dc_;
  int rop_;
  HGDIOBJ pen_;
  HGDIOBJ brush_;
};

// A point mark: a square for a corner, an octagon for a smooth point;
// filled when the point is selected, hollow otherwise.
void DrawPointMark(HDC dc, POINT p, bool corner, bool filled) {
  XorMarkScope scope(dc, filled ? NULL_PEN : BLACK_PEN, filled ? BLACK_BRUSH : NULL_BRUSH);
  int hs = HandleHalfSize, x = p.x, y = p.y;
  if (corner) {
    Rectangle(dc, x - hs + 2, y - hs + 2, x + hs - 1, y + hs - 1);
    return;
  }
  POINT octagon[8] = {{x + hs - 2, y + hs - 4}, {x + hs - 4, y + hs - 2}, {x - hs + 4, y + hs - 2},
                      {x - hs + 2, y + hs - 4}, {x - hs + 2, y - hs + 4}, {x - hs + 4, y - hs + 2},
                      {x + hs - 4, y - hs + 2}, {x + hs - 2, y - hs + 4}};
  Polygon(dc, octagon, 8);
}

// A curve handle: the line from its anchor to the control point, then a
// filled diamond at the control point.
void DrawCurveHandle(HDC dc, POINT anchor, POINT control) {
  XorMarkScope scope(dc, BLACK_PEN, BLACK_BRUSH);
  MoveTo(dc, anchor.x, anchor.y);
  LineTo(dc, control.x, control.y);
  int hs = HandleHalfSize, cx = control.x, cy = control.y;
  POINT diamond[5] = {{cx, cy + hs - 2}, {cx - hs + 2, cy}, {cx, cy - hs + 2}, {cx + hs - 2, cy}, {cx, cy + hs - 2}};
  Polygon(dc, diamond, 5);
}

// A filled point-mark-sized square (bitmap handles of an object open for
// point editing).
void DrawPointSizedSquare(HDC dc, POINT p) {
  XorMarkScope scope(dc, NULL_PEN, BLACK_BRUSH);
  int hs = HandleHalfSize;
  Rectangle(dc, p.x - hs + 2, p.y - hs + 2, p.x + hs - 1, p.y + hs - 1);
}

// ---- the walk of one object

struct OutlineWalk {
  HDC dc;
  short mode;
  bool open;        // the object is open for point editing
  bool selected;
  bool envelope;    // an envelope is active: points go through it, no own marks
  bool markMode;    // drawing the envelope itself: dotted, with point marks
  bool drawLines;   // false in the marks-only passes
  POINT* a;         // point buffer A
  int k;            // index of the last buffered point, -1 for none
  bool prevShown;
  CoordPoint cur;   // the current point in drawing units (after the envelope)
  CoordPoint raw;   // the same before the envelope, for the thirds of a line-to
};

POINT Map(CoordPoint p) { return MapViewPoint(p.x, p.y); }

CoordPoint ThroughEnvelope(const OutlineWalk& w, Coord x, Coord y) {
  if (w.envelope) RenderServices.envelopePoint(&x, &y);
  return CoordPoint{x, y};
}

// Draws the pending polyline (when there is one to show).
void DrawPending(OutlineWalk& w) {
  if (w.k > 0 && w.drawLines) Polyline(w.dc, w.a, w.k + 1);
}

// Draws the pending polyline and starts the next batch at its last point.
void FlushBatch(OutlineWalk& w) {
  DrawPending(w);
  if (w.k > 0) w.a[0] = w.a[w.k];
  if (w.k >= 0) w.k = 0;
}

void StartAt(OutlineWalk& w, POINT p) {
  w.a[0] = p;
  w.k = 0;
}

// The mark of a point: a point mark while the object is open (and its own
// points are not under an envelope), a selection mark while it is only
// selected and the preference shows them.
void MarkPoint(const OutlineWalk& w, POINT p, uint8_t flags, uint8_t cornerFlags) {
  if (w.markMode || (w.open && !w.envelope)) {
    if (flags & kPointShown) DrawPointMark(w.dc, p, (cornerFlags & PF_CORNER) != 0, (flags & PF_SELECTED) != 0);
    return;
  }
  if (w.selected && !w.open && !w.envelope && FramePreferences.selectionMarks) DrawSelectionMark(w.dc, p.x, p.y);
}

bool ShowsHandles(const OutlineWalk& w) { return w.open && !w.envelope && !w.markMode; }

// A curve from the current point; the level is the view's plus the curve's
// own, at most 5.
void AddCurve(OutlineWalk& w, CoordPoint c1, CoordPoint c2, CoordPoint end, short ownLevel, bool shown) {
  if (w.k < 0) {
    // A curve without a start point starts the polyline at its end.
    StartAt(w, Map(end));
  } else {
    int level = CurrentViewMapping.maxLevel + (ownLevel > 0 ? ownLevel : 0);
    if (level > kOutlineMaxLevel) level = kOutlineMaxLevel;
    // A curve that would not fit behind the buffered points begins a new
    // batch at the current point, so that it is drawn at its full level
    // and nothing already drawn is drawn again.
    if (w.k + CurveLevelPoints[level] >= kLastIndex) FlushBatch(w);
    if (w.prevShown || shown) {
      CurrentViewMapping.flattenRoutine(w.cur.x, w.cur.y, c1.x, c1.y, c2.x, c2.y, end.x, end.y, short(level),
                                        w.a + w.k);
      w.k += 1 << level;
    } else {
      DrawPending(w);
      StartAt(w, Map(end));
    }
  }
  w.cur = end;
}

void BitmapHandles(const OutlineWalk& w, POINT p1, POINT p2) {
  bool pointSized = w.open && !w.envelope;
  if (!pointSized && !(w.selected && FramePreferences.selectionMarks)) return;
  if (!w.open && !w.selected) return;
  int mx = (p1.x + p2.x + 1) / 2, my = (p1.y + p2.y + 1) / 2;
  POINT at[8] = {{p1.x, p1.y}, {mx, p1.y}, {p2.x, p1.y}, {p2.x, my}, {p2.x, p2.y}, {mx, p2.y}, {p1.x, p2.y}, {p1.x, my}};
  for (const POINT& p : at) {
    if (pointSized)
      DrawPointSizedSquare(w.dc, p);
    else
      DrawSelectionMark(w.dc, p.x, p.y);
  }
}

void DrawBitmapImage(HDC dc, const uint16_t* atom) {
  if (!FramePreferences.dither) RenderServices.restoreOldPalette(dc);
  RenderServices.drawBitmapObject(atom, dc, 0.0, 0);
  if (!FramePreferences.dither) RenderServices.selectRealizePalette(dc);
}

void DrawBitmapAtom(OutlineWalk& w, const uint16_t* atom) {
  DrawPending(w);
  w.k = -1;
  Coord x1 = AtomShort(atom, kBitmapPlacement), x2 = AtomShort(atom, kBitmapPlacement + 1);
  Coord y1 = AtomShort(atom, kBitmapPlacement + 2), y2 = AtomShort(atom, kBitmapPlacement + 3);
  POINT p1 = Map(ThroughEnvelope(w, x1, y1)), p2 = Map(ThroughEnvelope(w, x2, y2));
  p2.x -= 1;
  p2.y -= 1;
  uint8_t flags = AtomFlagByte(atom);
  // An entry that is missing or not marked in use has no image to show.
  const BitmapEntry* entry = GetBitmapEntry(AtomWord(atom, kBitmapRef));
  bool tagged = entry && entry->used != 0;
  bool feedback = Render.ropCode == R2_NOTXORPEN || Render.ropCode == R2_WHITE;
  auto cross = [&] {
    MoveTo(w.dc, p1.x, p1.y);
    LineTo(w.dc, p2.x, p2.y);
    MoveTo(w.dc, p1.x, p2.y);
    LineTo(w.dc, p2.x, p1.y);
  };
  if (feedback || !tagged) {
    if (flags & kBitmapImageInFeedback)
      DrawBitmapImage(w.dc, atom);
    else
      cross();
  } else if (!Render.previewFlag) {
    if (FramePreferences.bitmapsInOutline)
      DrawBitmapImage(w.dc, atom);
    else
      cross();
  }
  if ((flags & kPointShown) && !((flags & kBitmapImageInFeedback) && feedback)) {
    POINT frame[5] = {p1, {p1.x, p2.y}, p2, {p2.x, p1.y}, p1};
    Polyline(w.dc, frame, 5);
  }
  BitmapHandles(w, p1, p2);
}

bool OutsidePageClip(const uint16_t* subpath) { return BoxOutsidePageClip(subpath, kSubpathBox); }

// The pen colour of a subpath: its line's, else its fill's (solid and named
// colours only), else grey. Display forms: blue, black, red, green.
void SelectSubpathPen(const uint16_t* subpath, const uint16_t* end, bool dotted) {
  if (dotted) {
    SelectRenderPen(0, 0, 0, 0, 1);
    return;
  }
  const uint16_t* line = nullptr;
  const uint16_t* fill = nullptr;
  for (const uint16_t* c : AtomsBetween(subpath + kSubpathHeaderWords, end)) {
    uint8_t type = AtomTypeByte(c);
    if (type == AT_LINE_STYLE && !line) line = c;
    if (type == AT_FILL && !fill) fill = c;
  }
  const uint16_t* colour = nullptr;
  if (line && AtomFlagByte(line) != FK_NONE && AtomLength(line) >= 4) {
    colour = line;
  } else if (fill && AtomLength(fill) >= 4) {
    uint8_t kind = AtomFlagByte(fill);
    if (kind != FK_NONE && kind != FK_PATTERN && kind != FK_GRADIENT && kind != FK_RADIAL && kind != FK_TEXTURE)
      colour = fill;
  }
  if (!colour) {
    SelectRenderPen(0, 0x7F, 0x7F, 0x7F, 0);
    return;
  }
  SelectRenderPen(AtomByte(colour, kColorDisplayByte + 1), AtomByte(colour, kColorDisplayByte + 3),
                  AtomByte(colour, kColorDisplayByte), AtomByte(colour, kColorDisplayByte + 2), 0);
}

// The flags of the atom after child, 0 when there is none.
uint8_t FollowingFlags(const uint16_t* child, const uint16_t* end) {
  const uint16_t* next = child + AtomLength(child);
  if (next + 2 > end) return 0;
  return AtomFlagByte(next);
}

void DrawSubpath(OutlineWalk& w, const uint16_t* subpath, const uint16_t* end) {
  if ((w.open || w.selected) && !w.envelope && w.mode != RM_RECORDS && w.mode != RM_MARKS &&
      OutsidePageClip(subpath))
    return;
  SelectSubpathPen(subpath, end, w.markMode);
  w.k = -1;
  w.prevShown = false;
  for (const uint16_t* c : AtomsBetween(subpath + kSubpathHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    if (w.k >= kLastIndex) FlushBatch(w);
    uint8_t type = AtomTypeByte(c), flags = AtomFlagByte(c);
    bool shown = (flags & kPointShown) != 0;
    switch (type) {
      case AT_START_POINT:
      case AT_MOVE_TO: {
        if (length < kPointWords) break;
        DrawPending(w);
        Coord x = AtomShort(c, kPointX), y = AtomShort(c, kPointY);
        w.raw = CoordPoint{x, y};
        w.cur = ThroughEnvelope(w, x, y);
        POINT p = Map(w.cur);
        StartAt(w, p);
        // A closed subpath's last point marks its start.
        if (type == AT_START_POINT) MarkPoint(w, p, flags, FollowingFlags(c, end));
        w.prevShown = shown;
        break;
      }
      case AT_LINE_TO: {
        if (length < kPointWords) break;
        Coord x = AtomShort(c, kPointX), y = AtomShort(c, kPointY);
        if (w.envelope && w.k >= 0) {
          // Under an envelope a straight segment bends: a curve with its
          // controls at the thirds.
          int dx = (int32_t(x) - w.raw.x) / 3, dy = (int32_t(y) - w.raw.y) / 3;
          CoordPoint c1 = ThroughEnvelope(w, Coord(w.raw.x + dx), Coord(w.raw.y + dy));
          CoordPoint c2 = ThroughEnvelope(w, Coord(x - dx), Coord(y - dy));
          CoordPoint e = ThroughEnvelope(w, x, y);
          AddCurve(w, c1, c2, e, 0, shown);
          w.raw = CoordPoint{x, y};
          w.prevShown = shown;
          MarkPoint(w, Map(e), flags, flags);
          break;
        }
        w.raw = CoordPoint{x, y};
        w.cur = ThroughEnvelope(w, x, y);
        POINT p = Map(w.cur);
        if (w.k >= 0 && (w.prevShown || shown)) {
          w.a[++w.k] = p;
        } else {
          DrawPending(w);
          StartAt(w, p);
        }
        w.prevShown = shown;
        MarkPoint(w, p, flags, flags);
        break;
      }
      case AT_CURVE_TO: {
        if (length < kCurveWords) break;
        POINT from = w.k >= 0 ? w.a[w.k] : POINT{0, 0};
        CoordPoint c1 = ThroughEnvelope(w, AtomShort(c, kCurveC1X), AtomShort(c, kCurveC1Y));
        CoordPoint c2 = ThroughEnvelope(w, AtomShort(c, kCurveC2X), AtomShort(c, kCurveC2Y));
        CoordPoint e = ThroughEnvelope(w, AtomShort(c, kCurveEndX), AtomShort(c, kCurveEndY));
        if (ShowsHandles(w) && (flags & PF_CONTROL1_ACTIVE) && w.k >= 0) DrawCurveHandle(w.dc, from, Map(c1));
        AddCurve(w, c1, c2, e, AtomShort(c, kCurveLevel), shown);
        w.raw = CoordPoint{AtomShort(c, kCurveEndX), AtomShort(c, kCurveEndY)};
        w.prevShown = shown;
        POINT p = Map(e);
        if (ShowsHandles(w) && (flags & PF_CONTROL2_ACTIVE)) DrawCurveHandle(w.dc, p, Map(c2));
        MarkPoint(w, p, flags, flags);
        break;
      }
      case AT_BITMAP:
        if (length >= kBitmapWords) DrawBitmapAtom(w, c);
        break;
      default:
        // Line style, fill and mesh atoms.
        break;
    }
  }
  DrawPending(w);
  w.k = -1;
}

}  // namespace

void DrawSelectionMark(HDC dc, int x, int y) {
  XorMarkScope scope(dc, NULL_PEN, BLACK_BRUSH);
  int h = HandleHalfSize / 2;
  Rectangle(dc, x - h, y - h, x + h + 1, y + h + 1);
}

void DrawPathOutline(const uint16_t* object, short mode) {
  if (!object || !Render.dc || !Render.pointBufferA) return;
  uint8_t flags = AtomFlagByte(object);
  OutlineWalk w{};
  w.dc = Render.dc;
  w.mode = mode;
  w.open = (flags & kObjectOpen) != 0;
  w.selected = (flags & kObjectSelected) != 0;
  w.drawLines = !Render.previewFlag && mode != RM_MARKS;
  w.a = Render.pointBufferA;
  w.k = -1;
  bool text = AtomTypeByte(object) == AT_INSTTEXT;
  const uint16_t* end = object + AtomLength(object);
  bool activated = false;
  for (const uint16_t* c : AtomsBetween(object + kInstHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if ((type == AT_WARP || type == AT_PERSPECTIVE) && !activated) {
      RenderServices.warpCommand(type == AT_WARP ? 12 : 22, c);
      RenderServices.warpCommand(14, c);
      activated = true;
      if (w.open) {
        // The envelope itself: dotted black, with squares at its corners.
        w.markMode = true;
        DrawSubpath(w, c, c + length);
        w.markMode = false;
      }
      w.envelope = true;
      if (text) break;
    } else if (type == AT_SUBPATH && !text) {
      DrawSubpath(w, c, c + length);
    }
  }
  if (activated) RenderServices.warpCommand(16, nullptr);
}

short DrawCircle(HDC hdc, short cx, short cy, short px, short py) {
  if (cx == px && cy == py) return 0;
  ClipToViewArea(CurrentViewSlot, hdc);
  if (IsViewSlotIndex(CurrentViewSlot)) SelectViewMapping(CurrentViewSlot);
  CoordPoint pts[13];
  CircleBezierPoints(cx, cy, px, py, pts);
  // The first quarter's size sets the level for all four; the view's zoom
  // adds its increment.
  int level = BezierLevel(pts[0], pts[1], pts[2], pts[3]) + ViewCurveLevel(CurrentViewSlot);
  if (level > 5) level = 5;
  POINT out[33];
  for (int q = 0; q < 4; ++q) {
    FlattenBezierTo(pts[3 * q], pts[3 * q + 1], pts[3 * q + 2], pts[3 * q + 3], static_cast<short>(level), out);
    Polyline(hdc, out, (1 << level) + 1);
  }
  return 1;
}
