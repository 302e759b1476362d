// Text objects on the screen. Each character is drawn in one of three ways:
// as device text in a GDI font made for its run (the cheapest: no outline
// is needed), from its glyph outline (filled and stroked like a path in
// Preview style, as polylines in outline style), or, when it would be
// smaller than kGreekBelowPixels, as a grey box. Text under an envelope is
// always drawn from outlines mapped through the envelope, and never greeked.
//
// The run's font comes from the font engine; where the engine makes none
// (it answers with an error), the run's size, weight and slant are asked of
// the platform's TrueType fonts directly, in the default catalogue face.
#include <cstdlib>

#include "base/preferences.h"
#include "model/atoms.h"
#include "model/textservices.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/objectparts.h"
#include "render/renderer.h"
#include "render/strokes.h"
#include "render/views.h"
#include "text/textobject.h"

namespace {

constexpr int kLineEscapement = kLineSetting;  // tenths of a degree
constexpr int kRunWidth = kRunScaled;          // the run's width in drawing units
constexpr uint16_t kStyleCapitals = 0x02;
constexpr uint16_t kStyleItalic = 0x01;
constexpr uint8_t kCharShown = 0x80;
constexpr uint16_t kCarriageReturn = 13, kLineFeed = 10, kSpace = 32;
constexpr int kGlyphMaxLevel = 5;
constexpr int kPolylineLastIndex = kPointBufferPoints - 1;
constexpr short kEnvelopeMarksMode = 4;
constexpr int32_t kNoReferenceColour = -1;

bool Invisible(uint16_t code) { return code == kCarriageReturn || code == kLineFeed || code == kSpace; }
bool PlainKind(uint8_t kind) { return kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258; }

// ------------------------------------------------------------ run state

// Device characters of one run that share a baseline, gathered into one
// ExtTextOut with each character's own spacing. Only where that call puts
// every glyph where a call per character would: an unrotated font, a DC
// drawing device pixels in MM_TEXT (not a metafile or a printer), left
// alignment and no current position. The gathered characters are drawn
// before anything else is, so the order of what reaches the DC is kept.
struct DeviceTextBatch {
  static constexpr int kMax = 256;
  bool enabled = false;
  int count = 0;
  POINT first{}, last{};
  char text[kMax];
  int dx[kMax];
};

struct RunState {
  FontRequest request{};
  int16_t size = 0;      // drawing units
  uint16_t style = 0;
  bool haveRun = false;
  int savedBkMode = 0;
  DeviceTextBatch batch;
};

void FlushDeviceText(RunState& run) {
  DeviceTextBatch& b = run.batch;
  if (b.count == 0) return;
  b.dx[b.count - 1] = 0;
  ExtTextOut(Render.dc, b.first.x, b.first.y, ETO_CLIPPED, &Render.deviceClip, b.text, UINT(b.count), b.dx);
  b.count = 0;
}

bool CanGatherDeviceText(int16_t escapement) {
  HDC dc = Render.dc;
  return escapement == 0 && GetMapMode(dc) == MM_TEXT && GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY &&
         (GetTextAlign(dc) & (TA_UPDATECP | TA_CENTER)) == 0;
}

void ReleaseRunFont(RunState& run) {
  FlushDeviceText(run);
  run.batch.enabled = false;
  if (!Render.font) return;
  SelectObject(Render.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(Render.font);
  Render.font = HFONT();
  if (run.savedBkMode) SetBkMode(Render.dc, run.savedBkMode);
  run.savedBkMode = 0;
}

// The request for a run's GDI font: escapement, the size and width in
// device pixels (width 0 for the font's natural width).
void FillFontRequest(FontRequest* rq, const uint16_t* run, int16_t escapement) {
  *rq = FontRequest{};
  rq->font.id = AtomLong(run, kRunFontId);
  rq->font.weight = AtomWord(run, kRunWeight);
  rq->font.style = AtomWord(run, kRunStyle);
  int16_t size = AtomShort(run, kRunSize), width = AtomShort(run, kRunWidth);
  // The engine's GDI font: escapement, device height and device width (0
  // for the face's natural width).
  rq->word1 = escapement;
  rq->word2 = int16_t(MapViewLength(size));
  rq->word3 = width == size ? int16_t(0) : int16_t(MapViewLength(width / 2));
}

// The request for glyph outlines: sizes in drawing units.
void FillGlyphRequest(FontRequest* rq, const uint16_t* run, int16_t escapement) {
  *rq = FontRequest{};
  rq->font.id = AtomLong(run, kRunFontId);
  rq->font.weight = AtomWord(run, kRunWeight);
  rq->font.style = AtomWord(run, kRunStyle);
  // The engine's glyph outline: size, escapement and width in drawing units.
  rq->word1 = AtomShort(run, kRunSize);
  rq->word2 = escapement;
  rq->word3 = AtomShort(run, kRunWidth);
  rq->destination = reinterpret_cast<uint16_t*>(Render.glyphBuffer);  // the block holds words
}

// A GDI font over the platform's TrueType fonts, for an engine that made none.
HFONT PlatformFont(const FontRequest& rq) {
  FontCatalogEntry face{};
  TextServices.setDefaultCatalogFont(&face);
  return CreateFont(-rq.word2, -rq.word3, rq.word1, rq.word1, rq.font.weight, BYTE(rq.font.style & kStyleItalic), 0, 0,
                    ANSI_CHARSET, OUT_TT_PRECIS, 0, 0, 0, face.faceName);
}

// A new run: the font of the one before is let go; a GDI font is made
// when device text may be used.
void BeginRun(RunState& run, const uint16_t* run_atom, int16_t escapement, bool deviceText) {
  ReleaseRunFont(run);
  run.haveRun = true;
  run.size = AtomShort(run_atom, kRunSize);
  run.style = AtomWord(run_atom, kRunStyle);
  if (deviceText) {
    FillFontRequest(&run.request, run_atom, escapement);
    HFONT font = HFONT();
    if (TextServices.fontEngine(FE_MAKE_GDI_FONT, &run.request) == 0)
      font = run.request.gdiFont;
    else if (run.request.word2 > 0)
      font = PlatformFont(run.request);
    if (font) {
      Render.font = font;
      SelectObject(Render.dc, font);
      run.savedBkMode = SetBkMode(Render.dc, TRANSPARENT);
      run.batch.enabled = CanGatherDeviceText(escapement);
    }
  }
  FillGlyphRequest(&run.request, run_atom, escapement);
}

// ------------------------------------------------------------ characters

bool CharOutsidePageClip(short x, short y, int16_t size) {
  const Coord* c = Render.pageClip;
  int s = std::abs(int(size));
  return x - s > c[kClipXMax] || x + s < c[kClipXMin] || y - s > c[kClipYMax] || y + s < c[kClipYMin];
}

void DrawGreekedCharacter(short x, short y, int16_t size) {
  POINT a = MapViewPoint(x, y);
  POINT b = MapViewPoint(Coord(x + size), Coord(y + size));
  HGDIOBJ pen = SelectObject(Render.dc, FramePens.grey ? HGDIOBJ(FramePens.grey) : GetStockObject(BLACK_PEN));
  HGDIOBJ brush = SelectObject(Render.dc, GetStockObject(GRAY_BRUSH));
  Rectangle(Render.dc, a.x, a.y, b.x, b.y);
  if (pen) SelectObject(Render.dc, pen);
  if (brush) SelectObject(Render.dc, brush);
}

void DrawDeviceCharacter(RunState& run, short x, short y, uint16_t code) {
  char text[2] = {char(code), 0};
  if (run.style & kStyleCapitals) AnsiUpper(text);
  POINT p = MapViewPoint(x, y);
  DeviceTextBatch& b = run.batch;
  if (!b.enabled) {
    ExtTextOut(Render.dc, p.x, p.y, ETO_CLIPPED, &Render.deviceClip, text, 1, nullptr);
    return;
  }
  if (b.count > 0 && (p.y != b.last.y || b.count == DeviceTextBatch::kMax)) FlushDeviceText(run);
  if (b.count == 0) b.first = p;
  else b.dx[b.count - 1] = p.x - b.last.x;
  b.text[b.count++] = text[0];
  b.last = p;
}

// The glyph outline of a character in the glyph buffer; null when the
// engine gives none or what it wrote does not fit the buffer.
const uint16_t* GlyphOutline(RunState& run, uint16_t code) {
  if (!Render.glyphBuffer) return nullptr;
  run.request.character = code;
  run.request.destination = reinterpret_cast<uint16_t*>(Render.glyphBuffer);  // the block holds words
  if (TextServices.fontEngine(FE_GLYPH_OUTLINE, &run.request) != 0) return nullptr;
  const auto* glyph = reinterpret_cast<const uint16_t*>(Render.glyphBuffer);
  uint16_t length = AtomLength(glyph);
  if (length < kGlyphHeaderWords || length > kGlyphBlockBytes / 2) return nullptr;
  return glyph;
}

// A glyph as polylines, as a path is drawn in outline style; long glyphs
// go out in pieces.
struct GlyphLines {
  POINT* a = Render.pointBufferA;
  int k = -1;
  bool envelope;
  CoordPoint raw{}, cur{};

  void Flush() {
    if (k > 0) Polyline(Render.dc, a, k + 1);
    if (k > 0) a[0] = a[k];
    if (k >= 0) k = 0;
  }
  CoordPoint Through(CoordPoint p) const {
    if (envelope) RenderServices.envelopePoint(&p.x, &p.y);
    return p;
  }
  void Curve(CoordPoint c1, CoordPoint c2, CoordPoint to, int ownLevel) {
    int level = CurrentViewMapping.maxLevel + (ownLevel > 0 ? ownLevel : 0);
    if (level > kGlyphMaxLevel) level = kGlyphMaxLevel;
    if (k < 0) {
      a[k = 0] = MapViewPoint(to.x, to.y);
    } else {
      if (k + CurveLevelPoints[level] >= kPolylineLastIndex) Flush();
      CurrentViewMapping.flattenRoutine(cur.x, cur.y, c1.x, c1.y, c2.x, c2.y, to.x, to.y, short(level), a + k);
      k += CurveLevelPoints[level] - 1;
    }
    cur = to;
  }
  void Point(POINT p) {
    if (k + 1 >= kPolylineLastIndex) Flush();
    a[++k] = p;
  }
};

void DrawGlyphLines(const uint16_t* glyph, short dx, short dy, bool envelope) {
  if (!Render.pointBufferA) return;
  GlyphLines g{};
  g.envelope = envelope;
  const uint16_t* end = glyph + AtomLength(glyph);
  auto at = [dx, dy](const uint16_t* c, int word) {
    return CoordPoint{Coord(AtomShort(c, word) + dx), Coord(AtomShort(c, word + 1) + dy)};
  };
  for (const uint16_t* c : AtomsBetween(glyph + kGlyphHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if ((type == AT_START_POINT || type == AT_MOVE_TO) && length >= kPointWords) {
      g.Flush();
      g.k = -1;
      g.raw = at(c, kPointX);
      g.cur = g.Through(g.raw);
      g.Point(MapViewPoint(g.cur.x, g.cur.y));
    } else if (type == AT_LINE_TO && length >= kPointWords && !envelope) {
      g.raw = g.cur = at(c, kPointX);
      g.Point(MapViewPoint(g.cur.x, g.cur.y));
    } else if (type == AT_LINE_TO && length >= kPointWords) {
      CoordPoint p = at(c, kPointX), c1, c2;
      StraightSegmentControls(g.raw, p, &c1, &c2);
      g.raw = p;
      g.Curve(g.Through(c1), g.Through(c2), g.Through(p), 0);
    } else if (type == AT_CURVE_TO && length >= kCurveWords) {
      g.raw = at(c, kCurveEndX);
      g.Curve(g.Through(at(c, kCurveC1X)), g.Through(at(c, kCurveC2X)), g.Through(g.raw), AtomShort(c, kCurveLevel));
    }
  }
  g.Flush();
}

// ---------------------------------------------------------------- colours

COLORREF ReferenceOr(COLORREF own, const uint16_t* line) {
  int32_t c = ReferenceColorAtBox(line, kLineBox);
  return c == kNoReferenceColour ? own : COLORREF(c);
}

void SetRunTextColour(COLORREF pen) {
  SetTextColor(Render.dc, Render.ropCode == R2_WHITE ? RGB(255, 255, 255) : TextColorForMode(Render.colorMode, pen));
}

// A line open in the text editor is never passed over: its box is brought
// up to date only when editing ends, and the typing may have left it.
bool LineOutsidePageClip(const uint16_t* line) {
  return !(AtomFlagByte(line) & kLineOpenMark) && BoxOutsidePageClip(line, kLineBox);
}

// ------------------------------------------------------------ outline style

struct OutlineLine {
  short mode;
  bool envelope;
  COLORREF fillColour = 0;
  uint8_t lineKind = FK_NONE;
  COLORREF penColour = 0;
};

void SetOutlinePen(OutlineLine& l, COLORREF c) {
  l.penColour = c;
  SelectRenderPenColor(c);
}

void OutlineCharacter(const OutlineLine& l, RunState& run, const uint16_t* ch) {
  uint16_t code = AtomWord(ch, kCharCode);
  if (!(AtomFlagByte(ch) & kCharShown) || Invisible(code) || !run.haveRun) return;
  short x = AtomShort(ch, kCharX), y = AtomShort(ch, kCharY);
  if (!l.envelope && CharOutsidePageClip(x, y, run.size)) return;
  bool secondPreviewPass = Render.previewFlag != 0;
  if (!l.envelope && MapViewLength(std::abs(int(run.size))) < kGreekBelowPixels) {
    FlushDeviceText(run);
    if (!secondPreviewPass) DrawGreekedCharacter(x, y, run.size);
    return;
  }
  if (Render.font) {
    DrawDeviceCharacter(run, x, y, code);
    return;
  }
  FlushDeviceText(run);
  // Where the polylines would not be drawn (the marks of a Preview view, the
  // marks-only mode) the outline is not asked for.
  if (secondPreviewPass || l.mode == RM_MARKS) return;
  const uint16_t* glyph = GlyphOutline(run, code);
  if (!glyph) {
    if (!l.envelope) DrawGreekedCharacter(x, y, run.size);
    return;
  }
  DrawGlyphLines(glyph, x, y, l.envelope);
}

void OutlineTextLine(OutlineLine l, RunState& run, const uint16_t* line, const uint16_t* end) {
  Render.requestedWidth = 0;
  SetOutlinePen(l, 0);
  for (const uint16_t* c : AtomsBetween(line + kTextLineHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if (type != AT_TEXT_CHAR) FlushDeviceText(run);
    if (type == AT_TEXT_RUN && length >= kTextRunWords) {
      bool deviceText = Render.ropCode != R2_NOTXORPEN && !Render.previewFlag && !l.envelope && l.mode != RM_MARKS;
      BeginRun(run, c, AtomShort(line, kLineEscapement), deviceText);
    } else if (type == AT_FILL && length >= 2) {
      uint8_t kind = AtomFlagByte(c);
      bool known = true;
      if (kind == FK_NONE || kind == FK_PATTERN || kind == FK_GRADIENT || kind == FK_RADIAL)
        l.fillColour = 0;
      else if (PlainKind(kind) && length >= kSolidFillWords)
        l.fillColour = DisplayFormColor(c, kColorDisplayByte);
      else
        known = false;
      if (known && l.lineKind == FK_NONE) {
        SetOutlinePen(l, l.fillColour);
        SetRunTextColour(l.penColour);
      }
    } else if (type == AT_LINE_STYLE && length >= kLineStyleWords) {
      l.lineKind = AtomFlagByte(c);
      if (l.lineKind == FK_NONE)
        SetOutlinePen(l, l.fillColour);
      else if (PlainKind(l.lineKind))
        SetOutlinePen(l, DisplayFormColor(c, kLineColorDisplayByte));
      SetRunTextColour(l.penColour);
    } else if (type == AT_TEXT_CHAR && length >= kTextCharWords) {
      OutlineCharacter(l, run, c);
    }
  }
  FlushDeviceText(run);
}

// ------------------------------------------------------------ Preview style

struct PreviewLine {
  short slot;
  bool envelope;
  bool noLine = true;
  const uint16_t* fill = nullptr;
  const uint16_t* lineAtom = nullptr;
  short fillState = FK_COLOR;
};

// Returns the fill's nonzero result (a stop by the user).
uint16_t PreviewCharacter(const PreviewLine& l, RunState& run, const uint16_t* line, const uint16_t* ch) {
  uint16_t code = AtomWord(ch, kCharCode);
  if (!(AtomFlagByte(ch) & kCharShown) || Invisible(code) || !run.haveRun) return 0;
  short x = AtomShort(ch, kCharX), y = AtomShort(ch, kCharY);
  if (!l.envelope && CharOutsidePageClip(x, y, run.size)) return 0;
  if (!l.envelope && MapViewLength(std::abs(int(run.size))) < kGreekBelowPixels) {
    FlushDeviceText(run);
    DrawGreekedCharacter(x, y, run.size);
    return 0;
  }
  if (Render.font && l.noLine && PlainKind(uint8_t(l.fillState))) {
    DrawDeviceCharacter(run, x, y, code);
    return 0;
  }
  FlushDeviceText(run);
  const uint16_t* glyph = GlyphOutline(run, code);
  if (!glyph) {
    if (!l.envelope) DrawGreekedCharacter(x, y, run.size);
    return 0;
  }
  uint16_t result = 0;
  if (l.fillState > 0)
    result = FillPathOnScreen(glyph, line, glyph + kGlyphHeaderWords, l.fill, x, y, l.slot, l.envelope ? 1 : 0);
  if (!l.noLine && l.lineAtom && Render.cachedWidth >= 0) {
    uint8_t kind = AtomFlagByte(l.lineAtom);
    if (PlainKind(kind))
      StrokePathOnScreen(Render.dc, glyph, Render.pointBufferB, glyph + kGlyphHeaderWords, Render.penColor,
                         Render.cachedWidth, l.lineAtom, x, y, uint16_t(l.envelope));
    else if (kind == FK_TEXTURE)
      DrawPathWithEffectScreen(Render.dc, glyph, Render.pointBufferB, glyph + kGlyphHeaderWords, Render.penColor,
                               Render.cachedWidth, l.lineAtom, x, y, uint16_t(l.envelope));
  }
  return result;
}

// The colour atoms behind a gradient, radial or textured fill's parameter
// atom: they are the fill's own, not fills of the line.
int ColourAtomsBehind(const uint16_t* fill, uint8_t kind) {
  uint16_t length = AtomLength(fill);
  if (kind == FK_GRADIENT || kind == FK_RADIAL) return length > kGradColorCount ? AtomShort(fill, kGradColorCount) : 0;
  if (kind == FK_TEXTURE) return length > kTexColorCount ? AtomShort(fill, kTexColorCount) : 0;
  return 0;
}

uint16_t PreviewTextLine(PreviewLine l, RunState& run, const uint16_t* line, const uint16_t* end) {
  int skipColours = 0;
  for (const uint16_t* c : AtomsBetween(line + kTextLineHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if (type != AT_TEXT_CHAR) FlushDeviceText(run);
    if (type == AT_FILL && skipColours > 0) {
      --skipColours;
    } else if (type == AT_FILL) {
      uint8_t kind = AtomFlagByte(c);
      l.fillState = kind == FK_NONE ? -1 : kind;
      if (kind == FK_PATTERN || kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE) l.fill = c;
      skipColours = ColourAtomsBehind(c, kind);
      if (PlainKind(kind) && length >= kSolidFillWords) {
        COLORREF colour = ReferenceOr(DisplayFormColor(c, kColorDisplayByte), line);
        SelectRenderBrush(colour);
        SetTextColor(Render.dc, TextColorForMode(Render.colorMode, colour));
      }
    } else if (type == AT_LINE_STYLE && length >= kLineStyleWords) {
      uint8_t kind = AtomFlagByte(c);
      Render.requestedWidth = AtomShort(c, kLineWidth);
      if (kind == FK_NONE) {
        l.noLine = true;
      } else if (PlainKind(kind) || kind == FK_TEXTURE) {
        SelectRenderPenColor(ReferenceOr(DisplayFormColor(c, kLineColorDisplayByte), line));
        l.noLine = false;
        l.lineAtom = c;
      }
    } else if (type == AT_TEXT_RUN && length >= kTextRunWords) {
      BeginRun(run, c, AtomShort(line, kLineEscapement), !l.envelope);
    } else if (type == AT_TEXT_CHAR && length >= kTextCharWords) {
      uint16_t result = PreviewCharacter(l, run, line, c);
      if (result) return result;
    }
  }
  FlushDeviceText(run);
  return 0;
}

// The font of the last run is let go when the object is done.
struct RunScope {
  RunState run;
  RunScope() = default;
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  ~RunScope() { ReleaseRunFont(run); }
};

POINT MarkCorner(uint32_t p) { return MapViewPoint(PointX(p), PointY(p)); }

}  // namespace

void DrawTextOutline(const uint16_t* object, short mode) {
  if (!object || !Render.dc) return;
  uint8_t flags = AtomFlagByte(object);
  bool marks = (flags & kObjectSelected) && FramePreferences.selectionMarks;
  bool envelope = false;
  RunScope scope;
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* c : AtomsBetween(object + kInstHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if ((type == AT_WARP || type == AT_PERSPECTIVE) && !envelope) {
      if (flags & kObjectOpen) DrawPathOutline(object, kEnvelopeMarksMode);
      ActivateEnvelopeAtom(c);
      envelope = true;
    } else if (type == AT_TEXT_LINE && length >= kTextLineHeaderWords) {
      if (marks && !envelope)
        DrawTextLineMarks(Render.dc, AtomLong(c, kLineCorners), AtomLong(c, kLineCorners + 2),
                          AtomLong(c, kLineCorners + 4), AtomLong(c, kLineCorners + 6));
      bool culled = !envelope && mode != RM_SELECTED && mode != RM_MARKS && LineOutsidePageClip(c);
      if (!culled) OutlineTextLine(OutlineLine{mode, envelope}, scope.run, c, c + length);
    }
  }
  if (envelope) RenderServices.warpCommand(kEnvelopePop, nullptr);
}

uint16_t DrawTextPreview(const uint16_t* object, short viewSlot) {
  if (!object || !Render.dc) return 0;
  bool envelope = false;
  uint16_t result = 0;
  RunScope scope;
  for (const uint16_t* c : ChildAtoms(object, kInstHeaderWords)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if ((type == AT_WARP || type == AT_PERSPECTIVE) && !envelope) {
      ActivateEnvelopeAtom(c);
      envelope = true;
    } else if (type == AT_TEXT_LINE && length >= kTextLineHeaderWords) {
      bool drawn = (envelope && !Render.referenceLocked) || !LineOutsidePageClip(c);
      if (drawn) result = PreviewTextLine(PreviewLine{viewSlot, envelope}, scope.run, c, c + length);
    }
    if (result) break;
  }
  if (envelope) {
    if (AtomFlagByte(object) & kObjectOpen) DrawEnvelopeGrid(Render.dc, object, viewSlot);
    RenderServices.warpCommand(kEnvelopePop, nullptr);
  }
  return result;
}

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
