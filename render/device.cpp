// RenderToDC: the device renderer's set-up for its target, its walk over
// the object store, paths, text and the printer marks.
#include <cmath>
#include <cstring>

#include "base/busy.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/status.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/liststore.h"
#include "model/textservices.h"
#include "render/device.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/objectparts.h"
#include "render/outputpalette.h"
#include "render/print.h"
#include "render/renderstate.h"
#include "render/strokes.h"
#include "render/viewmapping.h"
#include "text/catalog.h"

// Working state of the rendition in progress. RenderToDC clears it at the start and fills in the
// target, scale and buffers. The drawing functions then read it and keep their cached brush,
// current line width and layer colour in it. There is one such state for the whole program, so two
// renditions cannot run at the same time.
DeviceRenderState DeviceRender{};
// May be null. WalkObjects calls it with the device context and 0 before it draws each record, and
// a zero result ends the walk. The clean-up in RenderToDC still runs after that.
DeviceAbortProc DeviceAbortCallback = nullptr;

namespace {
// The settings of the rendition being made; null for the user's own.
const PrintSettings* OwnRenditionSettings = nullptr;
}  // namespace

// Callers that must honour a rendition's own settings have to come through here. In this renderer
// the hidden-layer and selected-only tests do so, while page size, slide size and printer marks
// are read from CurrentPrintSettings directly.
const PrintSettings& RenditionSettings() {
  return OwnRenditionSettings ? *OwnRenditionSettings : CurrentPrintSettings;
}

// Keeps the address of the settings, not a copy, so the object passed in must outlive the scope.
// The former pointer is remembered, so scopes can nest as long as they end in reverse order.
RenditionSettingsScope::RenditionSettingsScope(const PrintSettings& own) : previous_(OwnRenditionSettings) {
  OwnRenditionSettings = &own;
}

RenditionSettingsScope::~RenditionSettingsScope() { OwnRenditionSettings = previous_; }

namespace {

// ------------------------------------------------------------ constants

constexpr char kHandlerName[] = "OBJHANDLER";
constexpr char kMetafileName[] = "METAFILE";
constexpr char kBitmapName[] = "BITMAP";
// Lengths of the three names without their terminating zero. DeviceTargetOf compares just that
// many characters, so a target may carry more text after the name, as the colour mode after BITMAP
// does.
constexpr int kHandlerChars = 10, kMetafileChars = 8, kBitmapChars = 6;
constexpr double kMetafileScale = 0.25;
constexpr short kMetafileMaxSteps = 32;
constexpr int kPrinterMaxSteps = 256;
constexpr double kStepDpiDivisor = 45.0;
constexpr Coord kDeskMin = -23040;         // where page space starts
constexpr int kDeskMargin = 4608;          // page space ends this far inside the page's far edges
constexpr int kPrinterVisibleLeft = -14976, kPrinterVisibleRightInset = 12672;
constexpr short kDeviceCurveLevel = 4;
constexpr int kSkipWidths = 5;
constexpr int kSlideBorderGrowth = 20;
constexpr double kPortraitSlide = 2.0 / 3.0, kLandscapeSlide = 1.5;
constexpr int kFirstLocation = 11906, kNextLocation = 11907;
constexpr int kPointBlockLocation = 11903, kOtherBlockLocation = 11902;
constexpr uint8_t kObjectDrawn = AF_BUILT, kObjectSelectedBit = AF_SELECTED;
constexpr uint16_t kCarriageReturn = 13, kLineFeed = 10, kSpace = 32;
constexpr uint16_t kStyleCapitals = 0x02;
constexpr char kTrueType = 'T', kSpeedo = 'B', kTypeOne = 'A';
constexpr short kDefaultColorMode = kColorModeDirect;
constexpr int kGlyphBoxWord = 3;

// ----------------------------------------------------------- work blocks

HGLOBAL g_pointBlock;
HGLOBAL g_glyphBlock;

// The size must match the layout WorkBlocks sets up: kDevicePointRoom points for the polygon,
// three times as many for the second buffer, then the kMaxPolygons counts, which start at point 4
// * kDevicePointRoom. Change one and the other has to follow.
constexpr DWORD PointBlockBytes() {
  return DWORD((kDevicePointRoom + 3 * kDevicePointRoom) * sizeof(POINT) + kMaxPolygons * sizeof(int));
}

// The point and glyph blocks, locked for one call (made on first use);
// "Out of memory." when either cannot be had.
struct WorkBlocks {
  // Set only when both blocks are locked. The caller must test it before drawing, and the
  // destructor does nothing while it is false.
  bool locked = false;
  WorkBlocks() {
    if (!g_pointBlock) g_pointBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PointBlockBytes());
    auto* points = g_pointBlock ? static_cast<uint8_t*>(GlobalLock(g_pointBlock)) : nullptr;
    if (!points) {
      ErrorBox(IDS_CAP_PRINT, IDS_OUT_OF_MEMORY, nullptr, kPointBlockLocation, MB_ICONEXCLAMATION);
      return;
    }
    if (!g_glyphBlock) g_glyphBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDeviceGlyphBytes);
    auto* glyphs = g_glyphBlock ? static_cast<uint8_t*>(GlobalLock(g_glyphBlock)) : nullptr;
    if (!glyphs) {
      // The destructor will not unlock anything after this failure, so the point block already
      // locked above has to be released here.
      GlobalUnlock(g_pointBlock);
      ErrorBox(IDS_CAP_PRINT, IDS_OUT_OF_MEMORY, nullptr, kOtherBlockLocation, MB_ICONEXCLAMATION);
      return;
    }
    auto* p = reinterpret_cast<POINT*>(points);
    DeviceRender.buffers.polygon = p;
    DeviceRender.buffers.second = p + kDevicePointRoom;
    DeviceRender.buffers.counts = reinterpret_cast<int*>(p + 4 * kDevicePointRoom);
    DeviceRender.glyphBuffer = glyphs;
    locked = true;
  }
  WorkBlocks(const WorkBlocks&) = delete;
  WorkBlocks& operator=(const WorkBlocks&) = delete;
  // The pointers are cleared along with the unlocking because a moveable block may lie at another
  // address the next time it is locked.
  ~WorkBlocks() {
    if (!locked) return;
    GlobalUnlock(g_pointBlock);
    GlobalUnlock(g_glyphBlock);
    DeviceRender.buffers = DevicePointBuffers{};
    DeviceRender.glyphBuffer = nullptr;
  }
};

// --------------------------------------------------------------- colours

COLORREF Separated(COLORREF c) { return RenderServices.separateRgbColor(c); }

// The colour the locked reference bitmap gives at the centre of a box of
// four words (xmin, xmax, ymin, ymax) at boxWord; -1 for none.
int32_t ReferenceColour(const uint16_t* atom, int boxWord) {
  if (!DeviceRender.referenceLocked) return -1;
  int cx = (AtomShort(atom, boxWord) + AtomShort(atom, boxWord + 1)) / 2;
  int cy = (AtomShort(atom, boxWord + 2) + AtomShort(atom, boxWord + 3)) / 2;
  return RenderServices.bitmapColorAt(short(cx), short(cy));
}

// The colour of a plain fill or line: the layer colour, else the atom's
// display form for the plate, else the reference bitmap's colour.
COLORREF PlainColour(const uint16_t* atom, int displayByte, int32_t reference) {
  if (DeviceRender.layerColorOn) return DeviceRender.layerColor;
  if (reference >= 0) return Separated(COLORREF(reference));
  return Separated(DeviceDisplayColor(atom, displayByte));
}

// Keeps one brush and makes a new one only when the colour changes or no brush exists. If creation
// fails, r.brush is null, the stock black brush stays selected and the next call tries again.
void SelectBrushOf(COLORREF colour) {
  DeviceRenderState& r = DeviceRender;
  if (colour != r.brushColor || !r.brush) {
    // GDI does not delete an object that is selected into a device context, so a stock brush takes
    // its place before the old one is deleted.
    SelectObject(r.dc, GetStockObject(BLACK_BRUSH));
    if (r.brush) DeleteObject(r.brush);
    r.brush = RenderServices.createPaletteBrush(colour);
    r.brushColor = colour;
  }
  if (r.brush) SelectObject(r.dc, r.brush);
  // The stroke code keeps its own note of the brush, which must follow r.brush or it would go on
  // holding a deleted handle.
  DeviceStroke.cachedBrush = r.brush;
}

bool PlainKind(uint8_t kind) { return kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258; }

// -------------------------------------------------------------- objects

struct Walk {
  short source;
  bool drawing() const { return source == 0; }
  bool hideLayer = false;
  bool envelope = false;
};

// True when a box lies wholly beyond one side of the visible area. The box is first grown by five
// line widths, as a thick outline reaches past it: with width 10 and a right edge at 100, the
// object counts as reaching 150. The box words run xmin, xmax, ymin, ymax, but visible runs xmin,
// ymin, xmax, ymax.
bool Skipped(const uint16_t* atom, int boxWord, int width) {
  const DeviceRenderState& r = DeviceRender;
  double s = r.scale;
  int w = kSkipWidths * width;
  return ScaleCoord(s, Coord(AtomShort(atom, boxWord) - w)) > r.visible[2] ||
         ScaleCoord(s, Coord(AtomShort(atom, boxWord + 1) + w)) < r.visible[0] ||
         ScaleCoord(s, Coord(AtomShort(atom, boxWord + 2) - w)) > r.visible[3] ||
         ScaleCoord(s, Coord(AtomShort(atom, boxWord + 3) + w)) < r.visible[1];
}

void UnlockReference() {
  if (!DeviceRender.referenceLocked) return;
  RenderServices.unlockReferenceBitmap();
  DeviceRender.referenceLocked = 0;
}

// Sets the layer state for the records that follow, up to the next head. If the descriptor cannot
// be read, the layer is drawn visibly and in its objects' own colours.
void LayerHead(Walk& walk, const uint16_t* head) {
  short layer = AtomShort(head, 2);
  ListDescriptor d{};
  ListRequest lr{};
  lr.list = layer;
  lr.descriptor = &d;
  bool known = ListMgr(LM_GET_DESCRIPTOR, &lr) == LS_OK;
  DeviceRenderState& r = DeviceRender;
  // The current layer is shown in its objects' own colours even when its descriptor asks for the
  // layer colour.
  r.layerColorOn = known && layer != ListCurrentLayer && d.drawInLayerColour ? 1 : 0;
  if (r.layerColorOn) {
    uint32_t c = d.layerColour;
    // Lays the colour out as four bytes, lowest first, in a small word array, so that
    // DeviceDisplayColor can read it like the display form inside an atom, here at byte offset 0.
    uint8_t form[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
    uint16_t words[2];
    std::memcpy(words, form, sizeof form);
    r.layerColor = Separated(DeviceDisplayColor(words, 0));
  }
  // The stroke code and the shared render state hold their own copies of the layer colour. All
  // three have to change together, or fills and lines of one layer could come out in different
  // colours.
  DeviceStroke.layerColorOn = r.layerColorOn;
  DeviceStroke.layerColor = r.layerColor;
  Render.layerOverride = r.layerColorOn;
  Render.layerColor = r.layerColor;
  walk.hideLayer = known && d.hidden && !RenditionSettings().hiddenLayers;
  // A reference bitmap locked by an object of one layer must not colour the objects of the next.
  UnlockReference();
}


// Metafile and object handler targets get their own fill routine and the others the banded one. dx
// and dy shift the outline: zero for paths, the character's position for glyphs.
void FillOutline(const uint16_t* container, const uint16_t* firstChild, short dx, short dy, const uint16_t* fill,
                 bool warp) {
  DeviceRenderState& r = DeviceRender;
  if (r.kind == kTargetMetafile || r.kind == kTargetObjHandler)
    FillPathForMetafile(r.dc, container, firstChild, dx, dy, fill, &r.buffers, r.scale, warp, r.target);
  else
    FillPathBanded(r.dc, container, firstChild, dx, dy, fill, &r.buffers, r.scale, warp, r.target);
}

// A textured line goes to the effect code and a plain one to the ordinary stroker. A line of
// another kind draws nothing here.
void StrokeOutline(const uint16_t* container, const uint16_t* firstChild, short dx, short dy, const uint16_t* line,
                   COLORREF colour, bool warp) {
  DeviceRenderState& r = DeviceRender;
  uint8_t kind = AtomFlagByte(line);
  StrokeRequest rq{r.dc, container, r.buffers.second, firstChild, colour, AtomShort(line, kLineWidth), line,
                   dx, dy, r.scale, uint16_t(warp ? 1 : 0)};
  if (kind == FK_TEXTURE) {
    EffectDeviceTarget.referenceLocked = r.referenceLocked;
    DrawPathWithEffect(&rq);
    // The effect leaves pens and brushes of its own selected.
    InvalidateDeviceCaches();
  } else if (PlainKind(kind)) {
    StrokePathAtoms(&rq);
  }
  r.penColor = colour;
  r.penWidth = AtomShort(line, kLineWidth);
}

// Draws one subpath, its fill first and its line over it. A style atom too short for its fields is
// treated as absent, so the later reads stay inside the atom.
void DrawSubpath(const Walk& walk, const uint16_t* sub) {
  const uint16_t* end = sub + AtomLength(sub);
  const uint16_t* line = FindLineStyleAtom(sub, end);
  const uint16_t* fill = FindFillAtom(sub, end);
  if (line && AtomLength(line) < kLineStyleWords) line = nullptr;
  if (fill && AtomLength(fill) < kSolidFillWords) fill = nullptr;
  bool hasLine = line && AtomFlagByte(line) != FK_NONE;
  bool hasFill = fill && AtomFlagByte(fill) != FK_NONE;
  DeviceRenderState& r = DeviceRender;
  // Set before the visibility test, which grows the box by this width. Without a line the width
  // counts as 1.
  r.lineWidth = hasLine ? AtomShort(line, kLineWidth) : 1;
  uint16_t flags = AtomWord(sub, kSubpathFlags);
  if (!(flags & SF_FILL_OPTION) && Skipped(sub, kSubpathBox, r.lineWidth)) return;
  // A subpath that has both style atoms, each of kind none, ends the use of the reference bitmap.
  // This comes before ReferenceColour below, which then returns -1 for this subpath.
  if (r.referenceLocked && line && fill && !hasLine && !hasFill) {
    if (r.kind == kTargetObjHandler) WriteMetaComment(r.dc, "cbre", nullptr, 0);
    UnlockReference();
  }
  if (flags & SF_FILL_OPTION) hasLine = false;
  // A bitmap subpath goes to the fill routine whatever its fill atom says, and even without one,
  // so fill may be null from here on.
  if (flags & SF_BITMAP) {
    hasFill = true;
    hasLine = false;
  }
  int32_t reference = ReferenceColour(sub, kSubpathBox);
  uint8_t fillKind = fill ? AtomFlagByte(fill) : uint8_t(FK_NONE);
  // A null fill has kind FK_NONE and gets here only with the layer colour on, where PlainColour
  // returns before it reads the atom. Other kinds, such as gradients, get no brush here unless the
  // layer colour is on.
  if (hasFill && (PlainKind(fillKind) || r.layerColorOn)) SelectBrushOf(PlainColour(fill, kColorDisplayByte, reference));
  if (hasFill || (flags & SF_BITMAP)) FillOutline(sub, sub + kSubpathHeaderWords, 0, 0, fill, walk.envelope);
  if (hasLine) {
    COLORREF pen = r.layerColorOn ? r.layerColor
                   : reference >= 0 ? COLORREF(reference)
                                    : DeviceDisplayColor(line, kLineColorDisplayByte);
    StrokeOutline(sub, sub + kSubpathHeaderWords, 0, 0, line, pen, walk.envelope);
  }
}

// The selected-only setting applies to the drawing and not to the clipboard copy. Objects that
// refer to a bitmap are let through even when unselected.
void DrawPath(Walk& walk, const uint16_t* object) {
  uint8_t flags = AtomFlagByte(object);
  if (walk.drawing() && RenditionSettings().selectedOnly && !RefersToBitmap(object) && !(flags & kObjectSelectedBit))
    return;
  // EachObjectPart is handed walk.envelope by address. Each subpath is drawn with the value it
  // then has, and WalkObjects pops the envelope after the object if the flag is set.
  EachObjectPart(object, AT_SUBPATH, kSubpathHeaderWords, &walk.envelope,
                 [&walk](const uint16_t* c) { DrawSubpath(walk, c); });
}

// ----------------------------------------------------------------- text

struct TextState {
  HFONT font{};
  bool deviceText = true;
  bool dithered = false;
  bool coloured = false;
  bool lineOn = false;
  uint8_t fillKind = FK_COLOR;
  const uint16_t* fill = nullptr;
  const uint16_t* line = nullptr;
  COLORREF fillColour = 0, lineColour = 0;
  uint16_t style = 0;
  FontRequest request{};
};

}  // namespace

// Returns a GDI font, owned by the caller, or null under an envelope or when the font engine
// fails; text then has to be drawn from outlines. The outline request is filled in either case.
// Its words differ from those of the GDI request: word1 is the unscaled size and word2 the
// escapement, where the GDI request has the escapement first and the scaled size second.
HFONT MakeRunDeviceFont(const uint16_t* run, int16_t escapement, double scale, bool envelope,
                        FontRequest* outlineRequest) {
  FontRequest rq{};
  rq.font.id = AtomLong(run, kRunFontId);
  rq.font.weight = AtomWord(run, kRunWeight);
  rq.font.style = AtomWord(run, kRunStyle);
  const int16_t size = AtomShort(run, kRunSize), width = AtomShort(run, kRunScaled);
  HFONT font{};
  if (!envelope) {
    rq.word1 = escapement;
    rq.word2 = ScaleCoord(scale, size);
    // Zero asks for the font's normal width. Otherwise half the run's width is scaled: size 40 and
    // width 80 at scale 0.25 give a height of 10 and a width of 10.
    rq.word3 = width == size ? int16_t(0) : ScaleCoord(scale, Coord(width / 2));
    if (TextServices.fontEngine(FE_MAKE_GDI_FONT, &rq) == 0 && rq.gdiFont) font = rq.gdiFont;
  }
  *outlineRequest = FontRequest{};
  outlineRequest->font = rq.font;
  outlineRequest->word1 = size;
  outlineRequest->word2 = escapement;
  outlineRequest->word3 = width;
  return font;
}

namespace {

// The system font is selected first because a font still in use by the device context cannot be
// deleted. Calling it with no font does nothing.
void ReleaseFont(TextState& t) {
  if (!t.font) return;
  SelectObject(DeviceRender.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(t.font);
  t.font = HFONT();
}

// Switches to a run's font and decides whether its characters may be written with TextOut. Fill
// and line are left alone, so they carry over from the run before.
void BeginRun(TextState& t, const Walk& walk, const uint16_t* run, int16_t escapement) {
  DeviceRenderState& r = DeviceRender;
  ReleaseFont(t);
  t.deviceText = true;
  t.dithered = false;
  t.style = AtomWord(run, kRunStyle);
  t.font = MakeRunDeviceFont(run, escapement, r.scale, walk.envelope, &t.request);
  if (t.font) SelectObject(r.dc, t.font);
  // A printer takes device text for every font technology, so the exceptions below concern the
  // other targets only.
  if (r.kind == kTargetPrinter) return;
  FontCatalogEntry face{};
  FindFontById(t.request.font.id, &face);
  if ((face.technology == kTrueType && escapement != 0) || (face.technology == kSpeedo && r.kind == kTargetObjHandler))
    t.deviceText = false;
  // This alone does not rule out TextOut. DrawCharacter turns to outlines only when the text is
  // also coloured, so black text is still written as text.
  if (face.technology == kTypeOne && r.kind == kTargetBitmap && Render.colorMode == kColorModeCube) t.dithered = true;
}

// Fetches a glyph outline with the request BeginRun prepared. The result lies in the shared glyph
// buffer and holds only until the next call. Null means no buffer, an engine failure or an
// impossible length.
const uint16_t* Glyph(TextState& t, uint16_t code) {
  uint8_t* buffer = DeviceRender.glyphBuffer;
  if (!buffer) return nullptr;
  t.request.character = code;
  t.request.destination = reinterpret_cast<uint16_t*>(buffer);  // the block holds words
  if (TextServices.fontEngine(FE_GLYPH_OUTLINE, &t.request) != 0) return nullptr;
  const auto* glyph = reinterpret_cast<const uint16_t*>(buffer);
  uint16_t length = AtomLength(glyph);
  // The atom length counts words, hence the byte size of the buffer halved as the upper limit.
  if (length < kGlyphHeaderWords || length > kDeviceGlyphBytes / 2) return nullptr;
  return glyph;
}

// Writes a character with TextOut if it can, and otherwise fills and strokes its outline. TextOut
// needs a font, a plain fill and no line, since it can neither stroke nor paint a gradient or
// texture.
void DrawCharacter(TextState& t, const Walk& walk, const uint16_t* ch) {
  DeviceRenderState& r = DeviceRender;
  uint16_t code = AtomWord(ch, kCharCode);
  if (code == kCarriageReturn || code == kLineFeed || code == kSpace) return;
  short x = AtomShort(ch, kCharX), y = AtomShort(ch, kCharY);
  bool plainFill = t.fillKind == FK_COLOR || t.fillKind == FK_NAMED_258 || t.fillKind == FK_NAMED_259;
  if (t.deviceText && !t.lineOn && t.font && !(t.dithered && t.coloured) && plainFill) {
    char text[2] = {char(code), 0};
    if (t.style & kStyleCapitals) AnsiUpper(text);
    POINT p;
    ScalePoint(x, y, &p, r.scale);
    // The colour comes from the SetTextColor call in DrawTextLine, and the point is on the
    // baseline because SetVisibleArea set TA_BASELINE.
    TextOut(r.dc, p.x, p.y, text, 1);
    return;
  }
  const uint16_t* glyph = Glyph(t, code);
  if (!glyph) return;
  int32_t reference = ReferenceColour(glyph, kGlyphBoxWord);
  COLORREF fillColour = t.fillColour, lineColour = t.lineColour;
  // The reference colour replaces the run's colours for this character only; t keeps its own for
  // the next one.
  if (reference >= 0) {
    if (plainFill) fillColour = Separated(COLORREF(reference));
    lineColour = COLORREF(reference);
  }
  const uint16_t* first = glyph + kGlyphHeaderWords;
  if (t.fillKind != FK_NONE) {
    if (plainFill) SelectBrushOf(fillColour);
    FillOutline(glyph, first, x, y, t.fill, walk.envelope);
  }
  if (t.lineOn && t.line) StrokeOutline(glyph, first, x, y, t.line, lineColour, walk.envelope);
}

// The fill's parameter atoms that follow it in a text line.
int ParameterAtoms(const uint16_t* fill) {
  uint8_t kind = AtomFlagByte(fill);
  if (kind == FK_GRADIENT || kind == FK_RADIAL) return AtomShort(fill, kGradColorCount);
  if (kind == FK_TEXTURE) return AtomShort(fill, kTexColorCount);
  return 0;
}

// Goes through the atoms of one line in order, updating the text state and drawing the characters.
// The line style is looked up beforehand because the visibility test needs its width before the
// atoms are reached.
void DrawTextLine(TextState& t, const Walk& walk, const uint16_t* lineAtom) {
  DeviceRenderState& r = DeviceRender;
  const uint16_t* end = lineAtom + AtomLength(lineAtom);
  const uint16_t* style = FindLineStyleAtom(lineAtom, end);
  r.lineWidth = style && AtomLength(style) >= kLineStyleWords && AtomFlagByte(style) != FK_NONE
                    ? AtomShort(style, kLineWidth)
                    : 1;
  // Under an envelope the line is drawn without testing its stored box.
  if (!walk.envelope && Skipped(lineAtom, kLineBox, r.lineWidth)) return;
  int skip = 0;
  for (const uint16_t* c : AtomsBetween(lineAtom + kTextLineHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if (skip > 0) {
      --skip;
    } else if (type == AT_TEXT_RUN && length >= kTextRunWords) {
      BeginRun(t, walk, c, AtomShort(lineAtom, kLineSetting));
    } else if (type == AT_FILL && length >= 2) {
      t.fill = c;
      t.fillKind = AtomFlagByte(c);
      t.coloured = false;
      if (PlainKind(t.fillKind) && length >= kSolidFillWords) {
        // The reference colour is sampled once at the centre of the whole line. Characters drawn
        // as outlines sample again for themselves.
        t.fillColour = PlainColour(c, kColorDisplayByte, ReferenceColour(lineAtom, kLineBox));
        SetTextColor(r.dc, t.fillColour);
        // Black counts as uncoloured, which lets dithered fonts stay with TextOut.
        t.coloured = t.fillColour != 0;
      }
      skip = ParameterAtoms(c);
    } else if (type == AT_LINE_STYLE && length >= kLineStyleWords) {
      uint8_t kind = AtomFlagByte(c);
      t.lineOn = kind != FK_NONE;
      if (kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_TEXTURE || kind == FK_NAMED_258) {
        t.line = c;
        t.lineColour = r.layerColorOn ? r.layerColor : DeviceDisplayColor(c, kLineColorDisplayByte);
        r.lineWidth = AtomShort(c, kLineWidth);
      }
    } else if (type == AT_TEXT_CHAR && length >= kTextCharWords) {
      DrawCharacter(t, walk, c);
    }
  }
}

// Text without the kObjectDrawn flag is passed over, in the clipboard copy too. The font is
// released at the end because the state t, which owns it, goes away with this call.
void DrawText(Walk& walk, const uint16_t* object) {
  uint8_t flags = AtomFlagByte(object);
  if (!(flags & kObjectDrawn)) return;
  if (walk.drawing() && RenditionSettings().selectedOnly && !(flags & kObjectSelectedBit)) return;
  TextState t;
  EachObjectPart(object, AT_TEXT_LINE, kTextLineHeaderWords, &walk.envelope,
                 [&t, &walk](const uint16_t* c) { DrawTextLine(t, walk, c); });
  ReleaseFont(t);
}

// ------------------------------------------------------------- the walk

uint16_t Step(ListRequest& lr, uint16_t op, int location) {
  uint16_t st = ListMgr(op, &lr);
  if (IsStatusError(st)) ReportFileStatus(IDS_CAP_PRINT, nullptr, location, MB_ICONEXCLAMATION, st);
  return st;
}

// The records the progress gauge counts: every one of the clipboard copy,
// the drawn ones of the drawing.
bool Counted(short source, const uint16_t* record) { return source || (AtomFlagByte(record) & kObjectDrawn); }

// Uses the walk's own cursor and leaves it at the end, so the walk has to start again with
// LM_FIRST. An error here just ends the count; the walk reports its own.
int32_t CountRecords(ListRequest& lr, short source) {
  int32_t total = 0;
  for (uint16_t st = ListMgr(LM_FIRST, &lr); st == LS_OK; st = ListMgr(LM_NEXT, &lr))
    if (Counted(source, lr.atom)) ++total;
  return total;
}

// Visits the records in list order, which matters because a layer head sets the state for the
// objects behind it. Hidden layers are left out of the drawing but not out of the clipboard copy.
void WalkObjects(short source) {
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  if (!lr.cursor) return;
  lr.firstList = lr.lastList = source ? LIST_CLIPBOARD : LIST_FIRST_LAYER;
  if (!source) lr.lastList = LIST_LAST_LAYER;
  lr.filter = LF_ALL;
  Walk walk{source};
  const int32_t total = CountRecords(lr, source);
  int32_t done = 0;
  uint16_t st = Step(lr, LM_FIRST, kFirstLocation);
  while (st == LS_OK) {
    if (DeviceAbortCallback && !DeviceAbortCallback(DeviceRender.dc, 0)) break;
    const uint16_t* record = lr.atom;
    uint8_t type = AtomTypeByte(record);
    walk.envelope = false;
    if (type == AT_HEAD) {
      LayerHead(walk, record);
    } else if (!walk.hideLayer || source) {
      if (type == AT_INST)
        DrawPath(walk, record);
      else if (type == AT_INSTTEXT)
        DrawText(walk, record);
    }
    CheckUserAbort();
    if (walk.envelope) RenderServices.warpCommand(kEnvelopePop, nullptr);
    // Must use the same test as CountRecords, or done and total would drift apart. It reads the
    // record, so it has to stand before the step to the next one.
    if (Counted(source, record)) ShowReadoutProgress(0, ++done, total);
    st = Step(lr, LM_NEXT, kNextLocation);
  }
  // A walk cut short by the callback or an error still takes the gauge to its end.
  if (done < total) ShowReadoutProgress(0, total, total);
}

// -------------------------------------------------------------- set-ups

void SetUpMetafile(HDC dc, const Coord area[4]) {
  DeviceRenderState& r = DeviceRender;
  Render.colorMode = kColorModeDirect;
  RenderServices.setMaxFillSteps(Render.colorMode);
  // The cap has to follow setMaxFillSteps, which sets MaxFillSteps for the colour mode.
  if (MaxFillSteps > kMetafileMaxSteps) MaxFillSteps = kMetafileMaxSteps;
  r.scale = kMetafileScale;
  short left = ScaleCoord(r.scale, area[0]), top = ScaleCoord(r.scale, area[1]);
  short right = ScaleCoord(r.scale, area[2]), bottom = ScaleCoord(r.scale, area[3]);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, left, top);
  SetWindowExt(dc, right - left + 1, bottom - top - 1);
}

void SetUpBitmap(HDC dc, double resolution, const char* target, const Coord area[4]) {
  DeviceRenderState& r = DeviceRender;
  Render.colorMode = BitmapTargetColorMode(target);
  RenderServices.setMaxFillSteps(Render.colorMode);
  // The resolution arrives in pixels per metre and the fraction of the dpi is dropped: 3780 gives
  // 96.
  int dpi = int(resolution / kInchesPerMetre);
  double s = dpi / kUnitsPerInch;
  r.scale = s;
  const int width = area[2] - area[0] + 1, height = area[1] - area[3] + 1;
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowOrg(dc, int(s * area[0]), int(s * area[1]));
  // The negative window height against the positive viewport height makes y run upward.
  SetWindowExt(dc, int(width * s + 0.5), int(0.5 - height * s));
  SetViewportExt(dc, int(width * s + 0.5), int(height * s + 0.5));
}

// The film recorder's slide: the smallest rectangle of aspect 2:3 (portrait)
// or 3:2 (landscape) holding the page; its size goes into the settings.
void SlideOf(double* ratio, int* xoff, int* yoff) {
  PrintSettings ps = CurrentPrintSettings;
  int w = ps.pageWidth, h = ps.pageHeight;
  *ratio = w <= h ? kPortraitSlide : kLandscapeSlide;
  if (double(w) / h <= *ratio) {
    ps.slideWidth = Coord(std::lround(h * *ratio));
    ps.slideHeight = Coord(h);
    *xoff = (ps.slideWidth - w) / 2;
    *yoff = 0;
  } else {
    ps.slideWidth = Coord(w);
    ps.slideHeight = Coord(std::lround(w / *ratio));
    *xoff = 0;
    *yoff = (ps.slideHeight - h) / 2;
  }
  SetPrintSettings(ps);
}

// Blackens the slide around the page centre, grown by 20 units on every side. It needs the
// mapping, r.scale and the slide size that SlideOf stored, so it runs last in the printer set-up.
void PaintSlideBlack(HDC dc) {
  const PrintSettings& ps = CurrentPrintSettings;
  double s = DeviceRender.scale;
  int cx = ps.pageWidth / 2 - kPageBias, cy = ps.pageHeight / 2 - kPageBias;
  POINT a, b;
  ScalePoint(Coord(cx - ps.slideWidth / 2), Coord(cy + ps.slideHeight / 2), &a, s);
  ScalePoint(Coord(cx + ps.slideWidth / 2), Coord(cy - ps.slideHeight / 2), &b, s);
  RECT rc{a.x - kSlideBorderGrowth, a.y + kSlideBorderGrowth, b.x + kSlideBorderGrowth, b.y - kSlideBorderGrowth};
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
}

// Returns false for a printer without a usable resolution or a scale of zero or less, before any
// division by them. RenderToDC then draws nothing but still cleans up.
bool SetUpPrinter(HDC dc, double scale, PrinterRecord* pr) {
  DeviceRenderState& r = DeviceRender;
  QueryPrinterCapsOf(dc, pr);
  const int dpiX = pr->caps[LOGPIXELSX], dpiY = pr->caps[LOGPIXELSY];
  if (dpiX <= 0 || dpiY <= 0 || scale <= 0) return false;
  Render.colorMode = kColorModeDirect;
  RenderServices.setMaxFillSteps(Render.colorMode);
  double steps = (dpiX / kStepDpiDivisor) * (dpiX / kStepDpiDivisor);
  // The number of steps grows with the square of the resolution: 300 dpi gives 44 and 600 dpi 178,
  // while 1200 dpi would give 711 and is held at 256.
  MaxFillSteps = std::min<short>(RoundToShort(steps), kPrinterMaxSteps);
  double s = dpiX / kUnitsPerInch * scale;
  const PrintSettings& ps = CurrentPrintSettings;
  double paperW = kUnitsPerInch * pr->pageWidthInches, paperH = kUnitsPerInch * pr->pageHeightInches;
  int xoff = 0, yoff = 0;
  // A page that fits the paper both ways is centred. One that does not keeps offsets of zero.
  if (ps.pageWidth * scale <= paperW && ps.pageHeight * scale <= paperH) {
    xoff = int((paperW - ps.pageWidth * scale) * 0.5);
    yoff = int((paperH - ps.pageHeight * scale) * 0.5);
  }
  bool camera = pr->caps[TECHNOLOGY] == DT_RASCAMERA;
  if (camera) {
    double ratio;
    SlideOf(&ratio, &xoff, &yoff);
    s *= std::min(paperW / CurrentPrintSettings.slideWidth, paperH / CurrentPrintSettings.slideHeight);
  }
  r.scale = s;
  POINT offset{};
  // Gives the distance in pixels from the paper's corner to the printable area, where the device
  // origin lies. It is taken off below so that positions are measured from the paper's edge.
  Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
  int ox = int(offset.x * kUnitsPerInch / dpiX), oy = int(offset.y * kUnitsPerInch / dpiY);
  double x0 = (ox - xoff) / scale - kPageBias, y0 = (yoff - oy) / scale + (ps.pageHeight - kPageBias);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, int(x0 * s), int(y0 * s));
  // One logical unit is one device pixel, with y turned upward. All scaling therefore happens in
  // r.scale and not in the mapping.
  SetWindowExt(dc, 1, -1);
  SetViewportExt(dc, 1, 1);
  if (camera) PaintSlideBlack(dc);
  return true;
}

// Stores the area as xmin, ymin, xmax, ymax in scaled units, the order Skipped expects. It must
// follow the target's set-up, which supplies both the scale and the mapping.
void SetVisibleArea(HDC dc, short source) {
  DeviceRenderState& r = DeviceRender;
  const PrintSettings& ps = CurrentPrintSettings;
  double s = r.scale;
  bool wide = source || r.kind != kTargetPrinter;
  r.visible[0] = ScaleCoord(s, wide ? kDeskMin : Coord(kPrinterVisibleLeft));
  r.visible[2] = ScaleCoord(s, Coord(wide ? ps.pageWidth - kDeskMargin : ps.pageWidth - kPrinterVisibleRightInset));
  r.visible[1] = ScaleCoord(s, kDeskMin);
  r.visible[3] = ScaleCoord(s, Coord(ps.pageHeight - kDeskMargin));
  SetTextAlign(dc, TA_BASELINE);
  SetBkMode(dc, TRANSPARENT);
  if (r.kind != kTargetPrinter && r.kind != kTargetBitmap) return;
  POINT corners[4] = {{r.visible[0], r.visible[1]}, {r.visible[2], r.visible[1]}, {r.visible[2], r.visible[3]},
                      {r.visible[0], r.visible[3]}};
  // A clip region is measured in device units, so the corners are converted before the region is
  // made from them.
  LPtoDP(dc, corners, 4);
  r.pageClip = CreatePolygonRgn(corners, 4, ALTERNATE);
  if (r.pageClip) SelectClipRgn(dc, r.pageClip);
}

bool AnyMark() {
  for (int16_t m : CurrentPrintSettings.marks)
    if (m) return true;
  return false;
}

// Stock objects are selected first so that the renderer's own brush and pen can be deleted. The
// handles are then cleared, and DeviceStroke is reset because it may still hold the deleted brush.
void CleanUp(HDC dc) {
  DeviceRenderState& r = DeviceRender;
  UnlockReference();
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  if (r.brush) DeleteObject(r.brush);
  if (r.pen) DeleteObject(r.pen);
  if (r.pageClip) {
    SelectClipRgn(dc, HRGN());
    DeleteObject(r.pageClip);
  }
  r.brush = HBRUSH();
  r.pen = HPEN();
  r.pageClip = HRGN();
  DeviceStroke = DeviceStrokeState{};
}

}  // namespace

// Compares beginnings only, so BITMAP8 is a bitmap target. Null and unknown names count as a
// printer.
DeviceTargetKind DeviceTargetOf(const char* target) {
  if (!target) return kTargetPrinter;
  if (std::strncmp(target, kHandlerName, kHandlerChars) == 0) return kTargetObjHandler;
  if (std::strncmp(target, kMetafileName, kMetafileChars) == 0) return kTargetMetafile;
  if (std::strncmp(target, kBitmapName, kBitmapChars) == 0) return kTargetBitmap;
  return kTargetPrinter;
}

// Reads the number behind the name: BITMAP8 gives mode 8, and a bare BITMAP gives 0. Palette mode
// becomes cube mode when the user's preference asks for dithering.
short BitmapTargetColorMode(const char* target) {
  if (DeviceTargetOf(target) != kTargetBitmap) return kDefaultColorMode;
  short mode = short(std::atoi(target + kBitmapChars));
  if (mode == kColorModePalette && FramePreferences.dither) mode = kColorModeCube;
  return mode;
}

COLORREF DeviceDisplayColor(const uint16_t* atom, int byteOffset) { return DisplayFormColor(atom, byteOffset); }

// Must not be called during a rendition, which works in these blocks. The handles are cleared so
// that the next rendition allocates new ones.
void FreeDeviceRenderBlocks() {
  if (g_pointBlock) GlobalFree(g_pointBlock);
  if (g_glyphBlock) GlobalFree(g_glyphBlock);
  g_pointBlock = g_glyphBlock = HGLOBAL();
}

// Makes the next SelectBrushOf build and select a brush even for an unchanged colour. Needed
// whenever other code may have changed what is selected in the device context.
void InvalidateDeviceCaches() {
  DeviceRender.brushColor = kNoCachedColor;
  DeviceRender.penColor = kNoCachedColor;
}

// Saves the shared state, sets up the target, walks the objects and puts everything back. For a
// bitmap, scale is the resolution; for a printer it is the enlargement; metafile targets ignore
// it. target must stay valid during the call, as only its pointer is kept.
void RenderToDC(HDC dc, double scale, short source, const char* target, const Coord area[4]) {
  if (!dc || !target || !area) return;
  const RenderState savedRender = Render;
  const short savedSteps = MaxFillSteps;
  DeviceRenderState& r = DeviceRender;
  // Has to come before WorkBlocks, which writes the buffer pointers into this state.
  r = DeviceRenderState{};
  WorkBlocks blocks;
  // Render and MaxFillSteps are still untouched here, so there is nothing to restore.
  if (!blocks.locked) return;
  r.dc = dc;
  r.kind = DeviceTargetOf(target);
  r.target = target;
  r.curveLevel = kDeviceCurveLevel;
  r.penWidth = -1;
  InvalidateDeviceCaches();
  ResetRenderState(dc);
  Render.pointBufferA = r.buffers.polygon;
  Render.pointBufferB = r.buffers.second;
  DeviceStroke = DeviceStrokeState{};
  // Every target of this renderer maps with y upward.
  EffectTargetState effects = kAnyEffectTarget;
  effects.logicalYUp = 1;
  EffectTargetScope effectTarget(effects);
  int oldRop = SetROP2(dc, R2_COPYPEN);
  PrinterRecord printer{};
  bool ready = true;
  if (r.kind == kTargetMetafile || r.kind == kTargetObjHandler)
    SetUpMetafile(dc, area);
  else if (r.kind == kTargetBitmap)
    SetUpBitmap(dc, scale, target, area);
  else
    ready = SetUpPrinter(dc, scale, &printer);
  if (ready) {
    SetVisibleArea(dc, source);
    WalkObjects(source);
    // Marks are drawn after the objects and therefore lie on top. A film recorder gets none.
    if (r.kind == kTargetPrinter && printer.caps[TECHNOLOGY] != DT_RASCAMERA && AnyMark())
      DrawPrinterMarks(dc, CurrentPrintSettings.pageWidth, CurrentPrintSettings.pageHeight, r.scale,
                       printer.caps[LOGPIXELSX]);
  }
  CleanUp(dc);
  SetROP2(dc, oldRop);
  // Also drops the pointers into the work blocks, which are unlocked when this function returns.
  Render = savedRender;
  MaxFillSteps = savedSteps;
}

// d is the printer's dots per inch. As one logical unit is one pixel, d / 4 is a quarter of an
// inch whatever the page scale; only the corners depend on s.
void DrawPrinterMarks(HDC dc, short pageWidth, short pageHeight, double s, short d) {
  const int16_t* marks = CurrentPrintSettings.marks;
  POINT corner[4];
  ScalePoint(Coord(-kPageBias), Coord(-kPageBias), &corner[0], s);               // bottom-left
  ScalePoint(Coord(-kPageBias), Coord(pageHeight - kPageBias), &corner[1], s);   // top-left
  ScalePoint(Coord(pageWidth - kPageBias), Coord(pageHeight - kPageBias), &corner[2], s);  // top-right
  ScalePoint(Coord(pageWidth - kPageBias), Coord(-kPageBias), &corner[3], s);    // bottom-right
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // Outward directions of each corner: x and y (logical y grows upward).
  const int out[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  if (marks[MARK_CROP]) {
    for (int i = 0; i < 4; ++i) {
      int x = corner[i].x, y = corner[i].y, ox = out[i][0], oy = out[i][1];
      // The lines leave a gap at the corner: at 300 dpi they run from 18 to 150 pixels outside the
      // page.
      MoveTo(dc, x + ox * d / 16, y);
      LineTo(dc, x + ox * d / 2, y);
      MoveTo(dc, x, y + oy * d / 16);
      LineTo(dc, x, y + oy * d / 2);
    }
  }
  if (marks[MARK_REGISTRATION]) {
    for (int i = 0; i < 4; ++i) {
      int x = corner[i].x, y = corner[i].y, ox = out[i][0], oy = out[i][1];
      // Two marks for each corner, one beside the page's vertical edge and one beyond its
      // horizontal edge, both a quarter of an inch from the corner in x and y.
      DrawRegistrationMark(dc, short(x + ox * d / 4), short(y - oy * d / 4), d);
      DrawRegistrationMark(dc, short(x - ox * d / 4), short(y + oy * d / 4), d);
    }
  }
  if (marks[MARK_PLATE_LABEL]) DrawPlateLabel(dc, short(corner[1].x + d), short(corner[1].y + d / 4));
  if (marks[MARK_COLOUR_BARS]) {
    POINT wedge, bars;
    ScalePoint(Coord(pageWidth / 2 - kPageBias), Coord(-kPageBias), &wedge, s);
    DrawGreyWedge(dc, short(wedge.x), short(wedge.y - d / 4), d);
    ScalePoint(Coord(-kPageBias), Coord(pageHeight / 2 - kPageBias), &bars, s);
    DrawColorBars(dc, short(bars.x - d / 4), short(bars.y), d);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

// Draws six patches in a column centred on (x, y), cyan at the bottom and blue at the top. With d
// at 300 each is 75 high, and the column runs from y - 225 to y + 225.
void DrawColorBars(HDC dc, short x, short y, short d) {
  const COLORREF colours[6] = {RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0),
                               RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255)};
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  int h = d / 4;
  int bottom = y - 3 * h;
  for (int i = 0; i < 6; ++i) {
    HBRUSH brush = CreateSolidBrush(colours[i]);
    // If the brush cannot be made, the black one stays selected and the patch comes out black.
    if (brush) SelectObject(dc, brush);
    Rectangle(dc, x - d / 8, bottom + (i + 1) * h, x + d / 8, bottom + i * h);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    if (brush) DeleteObject(brush);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}
