// The PostScript page writer: set-up, header and prolog, the object walk,
// special fills and clipping paths, text, and the end of the page.
#include "render/psdriver.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/busy.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "base/status.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/liststore.h"
#include "model/textservices.h"
#include "render/blendfills.h"
#include "render/device.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/objectparts.h"
#include "render/outputpalette.h"
#include "render/pathwalk.h"
#include "render/print.h"
#include "render/psoperators.h"
#include "render/renderstate.h"
#include "render/separation.h"
#include "render/strokes.h"
#include "render/viewmapping.h"

namespace {

// ------------------------------------------------------------ constants

constexpr double kPointsPerInch = 72.0;
constexpr int kDefaultResolution = 300;
constexpr double kDefaultScreenFrequency = 53.0;
constexpr int kMaxGradientSteps = 256;
constexpr double kPortraitSlide = 0.666666, kLandscapeSlide = 1.5;
constexpr int kSlideMargin = 576;
constexpr double kMiterLimit = 10.0;
constexpr short kNoneSent = -1;
constexpr char kEpsJob[] = "EPS";
constexpr int kLineChars = kPSLineChars + 1;
constexpr int kStringChars = 128;
constexpr int kFlatnessChars = 16;
// Both ends are accepted; a setting outside them is replaced by the default.
constexpr double kFlatnessMin = 1, kFlatnessMax = 50;
constexpr char kDefaultFlatness[] = "2";
constexpr uint8_t kFullInk = 200, kOrdinary = 128;
// These two belong together: texture outlines are built at half the device scale and mapped with a
// viewport extent of 2, so 100 device pixels become 50 logical units of 2 pixels each.
constexpr double kTextureScale = 0.5;
constexpr int kTexturePixels = 2;
// The bitmap renderer draws for printers and PostScript in its first mode,
// through the scale given.
constexpr short kBitmapPrinted = 0;
constexpr int kCountLocation = 4907, kFirstLocation = 4901, kNextLocation = 4902;
constexpr uint8_t kObjectDrawn = AF_BUILT, kObjectSelectedBit = AF_SELECTED;
constexpr uint16_t kCarriageReturn = 13, kLineFeed = 10, kSpace = 32;
constexpr uint16_t kStyleCapitals = 0x02;
constexpr int kGlyphBoxWord = 3;
constexpr int kGlyphBlockBytes = 32768;
constexpr float kHalfBlack = 0.5f;
// The special fills' outline: a whole subpath flattened into device pixels.
constexpr int kOutlinePoints = kDevicePointRoom;

// The buffer starts empty, so an id that LoadString cannot find gives an empty string. Longer
// strings are cut at 127 characters.
std::string LoadText(UINT id) {
  char text[kStringChars] = "";
  LoadString(AppInstance, id, text, sizeof text);
  return text;
}

void WriteString(UINT id) { PSWriteLine(LoadText(id).c_str()); }

// Plain kinds are painted in one colour that goes through SeparateColor; the special kinds below
// need a renderer of their own inside a clip. FK_NONE is in neither group.
bool PlainKind(uint8_t kind) { return kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258; }
bool SpecialKind(uint8_t kind) {
  return kind == FK_PATTERN || kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE;
}

// The offset counts bytes, although atoms are walked in 16-bit words. The result refers into the
// atom itself and holds only while the atom stays in place.
const ColorValue& ValueAt(const uint16_t* atom, int byteOffset) {
  return *reinterpret_cast<const ColorValue*>(reinterpret_cast<const uint8_t*>(atom) + byteOffset);
}

uint32_t DisplayAt(const uint16_t* atom, int byteOffset) {
  uint32_t packed;
  std::memcpy(&packed, reinterpret_cast<const uint8_t*>(atom) + byteOffset, sizeof packed);
  return packed;
}

// The initialiser is not in red, green, blue order: RGB(10, 20, 30) is packed from 30, 0, 10, 20.
uint32_t DisplayOfColorRef(COLORREF c) {
  return PackDisplayColor(DisplayColor{GetBValue(c), 0, GetRValue(c), GetGValue(c)});
}

ColorValue InksOf(uint32_t display) {
  ColorValue v{};
  RgbkToCmyk(display, &v, kHalfBlack);
  return v;
}

// ------------------------------------------------------------ the page

// What one page keeps beside the operator layer's state.
struct Page {
  HDC hdc{};
  double scale = 1;        // the user's print scale
  double deviceScale = 1;  // device pixels per drawing unit for GDI output
  short resolution = kDefaultResolution;
  // Set for a DT_RASCAMERA device: the page is then fitted to a slide and the printer marks are
  // left out.
  bool camera = false;
  bool envelope = false;   // the object being written is warped
  // Set at each layer head and kept for the objects that follow it, up to the next head.
  bool hideLayer = false;
  uint32_t layerDisplay = 0;  // the layer colour unseparated, for strokes
  POINT* outline = nullptr;   // the special fills' outline
  POINT* patternBuffer = nullptr;
  // Room for one glyph atom; the next character's outline overwrites it.
  uint8_t* glyphs = nullptr;
  HFONT font{};
};

// The work blocks of one page, freed at its end.
struct PageBlocks {
  HGLOBAL outline{}, pattern{}, glyphs{};
  // True only when all three blocks were allocated and locked. PSPrintPage gives up before any
  // output when it is false, as the Page pointers may then be null.
  bool locked = false;
  explicit PageBlocks(Page& page) {
    outline = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(kOutlinePoints) * sizeof(POINT));
    pattern = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(kPatternBufferPoints) * sizeof(POINT));
    glyphs = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kGlyphBlockBytes);
    if (!outline || !pattern || !glyphs) return;
    page.outline = static_cast<POINT*>(GlobalLock(outline));
    page.patternBuffer = static_cast<POINT*>(GlobalLock(pattern));
    page.glyphs = static_cast<uint8_t*>(GlobalLock(glyphs));
    locked = page.outline && page.patternBuffer && page.glyphs;
  }
  // A copy would free the same three handles a second time.
  PageBlocks(const PageBlocks&) = delete;
  PageBlocks& operator=(const PageBlocks&) = delete;
  ~PageBlocks() {
    // This also runs after a constructor that stopped half way, so handles that were not allocated
    // are skipped. The pointers in Page are only borrowed and end with the blocks.
    for (HGLOBAL h : {outline, pattern, glyphs}) {
      if (!h) continue;
      GlobalUnlock(h);
      GlobalFree(h);
    }
  }
};

// ------------------------------------------------------------- points

CoordPoint Warped(const Page& page, CoordPoint p) {
  if (page.envelope) RenderServices.envelopePoint(&p.x, &p.y);
  return p;
}

// The path operators of a container's children from first on, offset by
// (dx, dy); bitmap atoms are handed to draw.
template <typename Bitmap>
void EmitPath(const Page& page, const uint16_t* container, const uint16_t* first, short dx, short dy, Bitmap bitmap) {
  PathChildWalk w{first, container + AtomLength(container), dx, dy};
  PathChild c;
  // The end of the previous segment before warping, the start from which a warped line's thirds
  // are measured.
  CoordPoint raw{};
  for (; w.Read(&c); w.Next()) {
    if (c.type == AT_START_POINT || c.type == AT_MOVE_TO) {
      CoordPoint p = Warped(page, c.p);
      PSMoveTo(p.x, p.y);
      PostScript.pointCount = short(PostScript.pointCount + 1);
    } else if (c.type == AT_LINE_TO && !page.envelope) {
      PSLineTo(c.p.x, c.p.y);
      PostScript.pointCount = short(PostScript.pointCount + 1);
    } else if (c.type == AT_LINE_TO || c.type == AT_CURVE_TO) {
      CoordPoint c1 = c.c1, c2 = c.c2;
      if (c.type == AT_LINE_TO) {
        // A warped line bends: a curve through its thirds.
        double ddx = c.p.x - raw.x, ddy = c.p.y - raw.y;
        // From x 0 to x 300 the control points fall at 100 and 200. They and the end point are
        // then warped separately, which makes the curve follow the envelope.
        c1 = CoordPoint{RoundToShort(raw.x + ddx / 3), RoundToShort(raw.y + ddy / 3)};
        c2 = CoordPoint{RoundToShort(raw.x + 2 * ddx / 3), RoundToShort(raw.y + 2 * ddy / 3)};
      }
      c1 = Warped(page, c1);
      c2 = Warped(page, c2);
      CoordPoint to = Warped(page, c.p);
      PSCurveTo(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
      PostScript.pointCount = short(PostScript.pointCount + 3);
    } else if (c.type == AT_BITMAP) {
      bitmap(w.at);
    }
    // The unwarped end point is kept. With the warped one, the thirds of the next line would start
    // from a point already moved and be warped a second time.
    if (c.type >= AT_START_POINT && c.type <= AT_CURVE_TO) raw = c.p;
  }
}

// For clips and glyph outlines, where a bitmap atom is passed over.
void NoBitmap(const uint16_t*) {}

// --------------------------------------------------------- reference

void UnlockReference() {
  // The flag pairs each unlock with one lock, so callers may ask for the unlock without knowing
  // whether a bitmap is held.
  if (!PostScript.referenceBitmapLocked) return;
  RenderServices.unlockReferenceBitmap();
  PostScript.referenceBitmapLocked = 0;
}

// The locked reference bitmap's colour at the centre of a box (four words
// xmin, xmax, ymin, ymax at boxWord); -1 for none.
int32_t ReferenceColour(const uint16_t* atom, int boxWord) {
  if (!PostScript.referenceBitmapLocked) return -1;
  // The sum is formed as int, so two large shorts do not overflow: 30000 and 32000 give 31000.
  int cx = (AtomShort(atom, boxWord) + AtomShort(atom, boxWord + 1)) / 2;
  int cy = (AtomShort(atom, boxWord + 2) + AtomShort(atom, boxWord + 3)) / 2;
  return RenderServices.bitmapColorAt(short(cx), short(cy));
}

// --------------------------------------------------------- special fills

// The subpath flattened into device pixels at half the device scale, for
// the textured fill's spans (its GDI output is not clipped by the
// PostScript clip, so it is confined to the outline itself).
short TextureOutline(const Page& page, const uint16_t* container, const uint16_t* first, short dx, short dy,
                     double scale) {
  return BuildFillPolygon(page.hdc, container, first, dx, dy, scale, short(page.envelope), 0, page.outline, nullptr,
                          "PSCRIPT");
}

void TextureFill(const Page& page, const uint16_t* object, const uint16_t* container, const uint16_t* first,
                 const uint16_t* fill, short dx, short dy) {
  const double s = kTextureScale * page.deviceScale;
  HDC dc = page.hdc;
  // The origin and extents below replace the page's mapping for this fill only; RestoreDC brings
  // it back for the objects that follow.
  int saved = SaveDC(dc);
  SetWindowOrg(dc, int(s * PostScript.originX), int(s * PostScript.originY));
  SetWindowExt(dc, 1, -1);
  SetViewportExt(dc, kTexturePixels, kTexturePixels);
  short k = TextureOutline(page, container, first, dx, dy, s);
  // The loop below reads outline[k] too, so k serves as the last index and 2 means three points,
  // the fewest that enclose an area.
  if (k >= 2) {
    // The limits start reversed so that the first point sets all four. Right and bottom get one
    // more, as a RECT leaves out those edges: points from x 10 to 50 give left 10 and right 51.
    RECT clip{SHRT_MAX, SHRT_MAX, SHRT_MIN, SHRT_MIN};
    for (int i = 0; i <= k; ++i) {
      clip.left = std::min<LONG>(clip.left, page.outline[i].x);
      clip.right = std::max<LONG>(clip.right, page.outline[i].x + 1);
      clip.top = std::min<LONG>(clip.top, page.outline[i].y);
      clip.bottom = std::max<LONG>(clip.bottom, page.outline[i].y + 1);
    }
    RenderTextureFill(dc, object, fill, &clip, page.outline, k, s, FRM_POSTSCRIPT, -1);
  }
  RestoreDC(dc, saved);
}

// A special fill inside a clip of the outline, or (kind 0) a clipping path
// that stays in force until the next layer. object is the container the
// fill's parameter atoms belong to; (dx, dy) the offset of a character.
void SpecialFill(const Page& page, const uint16_t* object, const uint16_t* container, const uint16_t* first,
                 const uint16_t* fill, uint8_t kind, short dx, short dy, bool glyph) {
  // Kind 0 saves no graphics state, because restoring it would also bring back the old clip, and
  // this clip has to outlast the call.
  if (kind != FK_NONE) PSGSave();
  {
    PSClipPathScope clipPath;
    PSNewPath();
    PostScript.pointCount = 0;
    EmitPath(page, container, first, dx, dy, NoBitmap);
    if (kind == FK_NONE) {
      if (glyph) return;
      // PostScript's clip operator intersects with the clip in force. Without the reset, a second
      // clipping path in one layer would be cut down to its overlap with the first.
      PSInitClip();
      PSClip();
      // Tells EndClip that there is a clip to remove at the next layer head or at the end of the
      // page.
      PostScript.clipActive = 1;
      return;
    }
    PSClip();
  }
  // For a character, object is the text line, so a pattern gets the box of the whole line and not
  // that of the single glyph. The two atom types keep their boxes at different offsets.
  const Box box = AtomTypeByte(object) == AT_TEXT_LINE ? AtomBox(object, kLineBox) : AtomBox(object, kSubpathBox);
  const Coord clip[4] = {box.xmin, box.ymax, box.xmax, box.ymin};
  const double s = page.deviceScale;
  if (kind == FK_GRADIENT)
    RenderGradientFill(page.hdc, object, fill, nullptr, 0, s, FRM_POSTSCRIPT, -1, -1);
  else if (kind == FK_RADIAL)
    RenderRadialFill(page.hdc, object, fill, nullptr, 0, s, FRM_POSTSCRIPT, -1, -1);
  else if (kind == FK_PATTERN)
    RenderPatternFill(page.hdc, object, fill, box.xmin, box.xmax, box.ymin, box.ymax, nullptr, 0, s, FRM_POSTSCRIPT,
                      PostScript.layerColorMode, PostScript.layerColorDisplay, page.patternBuffer, clip, -1);
  else if (kind == FK_TEXTURE)
    TextureFill(page, object, container, first, fill, dx, dy);
  // Undoes the outline's clip together with the colours set by the fill.
  PSGRestore();
}

// ------------------------------------------------------------- strokes

void Stroke(const Page& page, const uint16_t* container, const uint16_t* first, const uint16_t* line,
            uint32_t display, short dx, short dy, bool character) {
  uint8_t kind = AtomFlagByte(line);
  short width = AtomShort(line, kLineWidth);
  // A line kind that is neither plain nor a texture draws nothing here.
  if (PlainKind(kind)) {
    PSStrokeSubpath(page.hdc, container, first, display, width, line, page.deviceScale, dx, dy,
                    short(page.envelope));
  } else if (kind == FK_TEXTURE) {
    DrawPathWithEffectPostScript(page.hdc, container, page.outline, first, display, width, line, page.deviceScale,
                                 dx, dy, short(page.envelope));
    if (character) PSSetColor(*SeparateColor(kind, InksOf(display)));
  }
}

// The line's colour as a display form, before separation.
uint32_t LineDisplay(const Page& page, const uint16_t* line, int32_t reference) {
  // The layer colour wins over the reference bitmap, and that over the line's own colour. Black is
  // a valid reference colour with the value 0, hence the test for 0 or more; -1 means none.
  if (PostScript.layerColorMode) return page.layerDisplay;
  if (reference >= 0) return DisplayOfColorRef(COLORREF(reference));
  return DisplayAt(line, kLineColorDisplayByte);
}

// -------------------------------------------------------------- paths

void DrawSubpath(Page& page, const uint16_t* sub) {
  const uint16_t* end = sub + AtomLength(sub);
  const uint16_t* fill = FindFillAtom(sub, end);
  const uint16_t* line = FindLineStyleAtom(sub, end);
  // An atom too short for its record counts as missing, so the later reads of colour and width
  // stay inside it.
  if (fill && AtomLength(fill) < kSolidFillWords) fill = nullptr;
  if (line && AtomLength(line) < kLineStyleWords) line = nullptr;
  const uint8_t fillKind = fill ? AtomFlagByte(fill) : uint8_t(FK_NONE);
  bool noFill = fillKind == FK_NONE;
  // In layer colour mode a gradient, pattern or texture is not special: noFill stays false and the
  // shape is filled flat in the layer colour.
  bool special = SpecialKind(fillKind) && !PostScript.layerColorMode;
  if (special) noFill = true;
  bool noLine = !line || AtomFlagByte(line) == FK_NONE;
  const uint16_t flags = AtomWord(sub, kSubpathFlags);
  uint8_t specialKind = fillKind;
  // Such a subpath paints neither fill nor line. It goes to SpecialFill with FK_NONE and becomes
  // the clipping path.
  if (flags & SF_FILL_OPTION) {
    special = true;
    specialKind = FK_NONE;
    noFill = noLine = true;
  }
  // This test comes last because it overrides the ones above. The path must be walked even without
  // a fill, since EmitPath is what hands over the bitmap atom.
  if (flags & SF_BITMAP) {
    noFill = special = false;
    noLine = true;
  }
  // A subpath with both fill and line set to none ends the use of the reference bitmap. This has
  // to happen before the sampling below, which then gives -1.
  if (PostScript.referenceBitmapLocked && fill && line && fillKind == FK_NONE && AtomFlagByte(line) == FK_NONE &&
      !special)
    UnlockReference();
  const int32_t reference = ReferenceColour(sub, kSubpathBox);
  const uint16_t* first = sub + kSubpathHeaderWords;
  if (!noFill) {
    if (PostScript.layerColorMode) {
      PSSetColor(PostScript.layerColor);
    } else if (fill && PlainKind(fillKind)) {
      ColorValue c = *SeparateColor(fillKind, ValueAt(fill, kColorValueByte));
      // A sampled colour replaces the fill's own and is separated in the same way, so it also
      // lands on the right plates.
      if (reference >= 0) c = *SeparateColor(0, InksOf(DisplayOfColorRef(COLORREF(reference))));
      PSSetColor(c);
    }
    PSNewPath();
    PostScript.pointCount = 0;
    EmitPath(page, sub, first, 0, 0, [&page, flags](const uint16_t* atom) {
      // A bitmap flagged as a colour reference is not drawn but locked for sampling, and the one
      // held before is released first. This subpath's own sample was taken earlier, so the new
      // bitmap counts from the next object on.
      if (flags & SF_COLOR_REFERENCE) {
        UnlockReference();
        PostScript.referenceBitmapLocked = RenderServices.lockReferenceBitmap(atom) ? 1 : 0;
      } else {
        RenderServices.drawBitmapObject(atom, page.hdc, page.deviceScale, kBitmapPrinted);
      }
    });
    PSFill();
  }
  if (special) SpecialFill(page, sub, sub, first, fill, specialKind, 0, 0, false);
  // The line is drawn after both sorts of fill, so that it lies on top of them.
  if (!noLine) Stroke(page, sub, first, line, LineDisplay(page, line, reference), 0, 0, false);
}


bool Chosen(const uint16_t* object) {
  return !RenditionSettings().selectedOnly || (AtomFlagByte(object) & kObjectSelectedBit);
}

// ---------------------------------------------------------------- text

struct TextState {
  // The state lives for all lines of one text object: a fill, line or font set in one line stays
  // in force until another replaces it. This pointer and the one for the line style refer into the
  // object's record.
  const uint16_t* fill = nullptr;
  uint8_t fillKind = FK_COLOR;
  bool special = false;
  ColorValue fillColour{};
  const uint16_t* line = nullptr;
  bool lineOn = false;
  uint16_t style = 0;
  // Filled in when a run begins and used again for each of its glyphs, with only the character and
  // the destination changed.
  FontRequest request{};
};

void ReleaseFont(Page& page) {
  if (!page.font) return;
  // The stock font takes its place first, because GDI does not properly delete a font still
  // selected in a context.
  SelectObject(page.hdc, GetStockObject(SYSTEM_FONT));
  DeleteObject(page.font);
  page.font = HFONT();
}

void BeginRun(Page& page, TextState& t, const uint16_t* run, int16_t escapement) {
  ReleaseFont(page);
  t.style = AtomWord(run, kRunStyle);
  page.font = MakeRunDeviceFont(run, escapement, page.deviceScale, page.envelope, &t.request);
  // If no device font could be made, page.font stays null and DrawCharacter writes the characters
  // as outlines.
  if (page.font) SelectObject(page.hdc, page.font);
}

// The result points into the page's glyph block and is valid until the next call. Null means that
// the font engine failed or gave a length out of range.
const uint16_t* Glyph(Page& page, TextState& t, uint16_t code) {
  t.request.character = code;
  t.request.destination = reinterpret_cast<uint16_t*>(page.glyphs);
  if (TextServices.fontEngine(FE_GLYPH_OUTLINE, &t.request) != 0) return nullptr;
  const auto* glyph = reinterpret_cast<const uint16_t*>(page.glyphs);
  uint16_t length = AtomLength(glyph);
  // Lengths count words while the block is sized in bytes, so the limit is 32768 / 2, or 16384
  // words.
  if (length < kGlyphHeaderWords || length > kGlyphBlockBytes / 2) return nullptr;
  return glyph;
}

// Both colours are needed: the PostScript one for outlines that are filled as paths, the GDI one
// for characters sent by TextOut.
void SetTextFillColour(const Page& page, const ColorValue& c) {
  PSSetColor(c);
  int16_t r, g, b;
  CmykToRgb(c.cyan, c.magenta, c.yellow, c.black, c.tint, c.marker, &r, &g, &b);
  SetTextColor(page.hdc, RGB(r, g, b));
}

void DrawCharacter(Page& page, TextState& t, const uint16_t* lineAtom, const uint16_t* ch) {
  const uint16_t code = AtomWord(ch, kCharCode);
  if (code == kCarriageReturn || code == kLineFeed || code == kSpace) return;
  const short x = AtomShort(ch, kCharX), y = AtomShort(ch, kCharY);
  // Layer colour mode has already turned special fills into FK_COLOR in TextFill, so they count as
  // plain here.
  const bool plain = t.fill && !t.special && t.fillKind != FK_NONE;
  // Sampled at the centre of the line's box, which gives the characters of one line the same
  // reference colour for their fill.
  int32_t reference = ReferenceColour(lineAtom, kLineBox);
  if (plain) {
    ColorValue c = t.fillColour;
    if (reference >= 0) c = *SeparateColor(0, InksOf(DisplayOfColorRef(COLORREF(reference))));
    SetTextFillColour(page, c);
  }
  // Only a flat fill without a line can go out as device text. A special fill, a line or a missing
  // font needs the outline, which the code below fetches from the font engine.
  if (page.font && !t.lineOn && plain && PlainKind(t.fillKind)) {
    char text[2] = {char(code), 0};
    if (t.style & kStyleCapitals) AnsiUpper(text);
    POINT p;
    ScalePoint(x, y, &p, page.deviceScale);
    TextOut(page.hdc, p.x, p.y, text, 1);
    return;
  }
  const uint16_t* glyph = Glyph(page, t, code);
  if (!glyph) return;
  const uint16_t* first = glyph + kGlyphHeaderWords;
  if (plain) {
    PSNewPath();
    PostScript.pointCount = 0;
    EmitPath(page, glyph, first, x, y, NoBitmap);
    PSFill();
  }
  // The line atom goes along as the object because the fill's parameter atoms stand in the line,
  // not in the glyph.
  if (t.special) SpecialFill(page, lineAtom, glyph, first, t.fill, t.fillKind, x, y, true);
  if (t.lineOn && t.line) {
    int32_t glyphReference = ReferenceColour(glyph, kGlyphBoxWord);
    Stroke(page, glyph, first, t.line, LineDisplay(page, t.line, glyphReference), x, y, true);
  }
}

// The parameter atoms that follow a special fill in a text line.
int ParameterAtoms(const uint16_t* fill) {
  uint8_t kind = AtomFlagByte(fill);
  // For these kinds the count of colours is also the count of atoms to pass over; a pattern has
  // none and falls through to 0.
  if (kind == FK_GRADIENT || kind == FK_RADIAL) return AtomShort(fill, kGradColorCount);
  if (kind == FK_TEXTURE) return AtomShort(fill, kTexColorCount);
  return 0;
}

void TextFill(TextState& t, const uint16_t* c, uint16_t length) {
  const uint8_t kind = AtomFlagByte(c);
  t.fill = c;
  t.fillKind = kind;
  t.special = false;
  if (kind == FK_NONE) return;
  // The layer colour replaces plain and special fills alike. FK_NONE has returned above, so text
  // without a fill stays without one in layer colour mode too.
  if (PostScript.layerColorMode && (PlainKind(kind) || SpecialKind(kind))) {
    t.fillKind = FK_COLOR;
    t.fillColour = PostScript.layerColor;
  } else if (PlainKind(kind) && length >= kSolidFillWords) {
    t.fillColour = *SeparateColor(kind, ValueAt(c, kColorValueByte));
  } else if (SpecialKind(kind)) {
    t.special = true;
  } else {
    // An unknown kind or a plain atom too short to hold a colour leaves the text unfilled; a line
    // style still applies.
    t.fill = nullptr;
  }
}

void DrawTextLine(Page& page, TextState& t, const uint16_t* lineAtom) {
  const uint16_t* end = lineAtom + AtomLength(lineAtom);
  int skip = 0;
  // Order matters in a text line: fill, line style and run atoms change the state, and each
  // character is drawn with what was set before it.
  for (const uint16_t* c : AtomsBetween(lineAtom + kTextLineHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if (skip > 0) {
      --skip;
    } else if (type == AT_FILL) {
      TextFill(t, c, length);
      // A gradient with three colours is followed by three parameter atoms. Skipping them keeps
      // them from being taken for fills or styles of the text.
      if (t.special) skip = ParameterAtoms(c);
    } else if (type == AT_LINE_STYLE && length >= kLineStyleWords) {
      uint8_t kind = AtomFlagByte(c);
      t.lineOn = PlainKind(kind) || kind == FK_TEXTURE;
      t.line = t.lineOn ? c : nullptr;
    } else if (type == AT_TEXT_RUN && length >= kTextRunWords) {
      BeginRun(page, t, c, AtomShort(lineAtom, kLineSetting));
    } else if (type == AT_TEXT_CHAR && length >= kTextCharWords) {
      DrawCharacter(page, t, lineAtom, c);
    }
  }
}

// ------------------------------------------------------------- layers

// A clipping path is in force until the next layer and the end of the page.
void EndClip() {
  if (!PostScript.clipActive) return;
  PSInitClip();
  PostScript.clipActive = 0;
}

void LayerHead(Page& page, const uint16_t* head) {
  // Both settings are cleared before the lookup, so a layer whose descriptor cannot be read prints
  // visibly and in its objects' own colours.
  PostScript.layerColorMode = 0;
  page.hideLayer = false;
  short layer = AtomShort(head, 2);
  ListDescriptor d{};
  ListRequest lr{};
  lr.list = layer;
  lr.descriptor = &d;
  bool known = ListMgr(LM_GET_DESCRIPTOR, &lr) == LS_OK;
  // The current layer keeps its own colours even when its descriptor asks for the layer colour.
  if (known && layer != ListCurrentLayer && d.drawInLayerColour) {
    PostScript.layerColorMode = 1;
    DisplayColor s = UnpackDisplayColor(SeparateDisplayColor(0, d.layerColour));
    // Takes the black part off each channel and stops at 0: with black 50, red 200 becomes 150 and
    // red 30 becomes 0.
    auto less = [&s](int v) { return v > s.black ? v - s.black : 0; };
    PostScript.layerColorDisplay = RGB(less(s.red), less(s.green), less(s.blue));
    PostScript.layerColor = *SeparateColor(0, InksOf(d.layerColour));
    page.layerDisplay = d.layerColour;
  }
  page.hideLayer = known && d.hidden && !RenditionSettings().hiddenLayers;
  // Neither the clipping path nor the reference bitmap of the last layer carries over into this
  // one.
  EndClip();
  UnlockReference();
}

// ---------------------------------------------------------------- walk

uint16_t Step(ListRequest& lr, uint16_t op, UINT caption, int location) {
  uint16_t st = ListMgr(op, &lr);
  // The walks end on any status but LS_OK, and a message appears only for those that count as
  // errors.
  if (IsStatusError(st)) ReportFileStatus(caption, nullptr, location, MB_ICONEXCLAMATION, st);
  return st;
}

// Goes through the store twice: the first pass only counts records, so that the progress readout
// has a total, and the second draws them. Layer heads come up in the same walk, and LayerHead sets
// the state that the objects after them are drawn with.
short WalkObjects(Page& page) {
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  if (!lr.cursor) return 0;
  lr.firstList = LIST_FIRST_LAYER;
  lr.lastList = LIST_LAST_LAYER;
  // Every layer: hidden ones print when the settings ask for them.
  lr.filter = LF_ALL;
  int32_t total = 0;
  uint16_t st = Step(lr, LM_FIRST, IDS_CAP_PRINT, kCountLocation);
  for (; st == LS_OK; st = Step(lr, LM_NEXT, IDS_CAP_PRINT, kCountLocation)) ++total;
  int32_t done = 0;
  const uint16_t first = Step(lr, LM_FIRST, IDS_CAP_MEMORY_MANAGER, kFirstLocation);
  for (st = first; st == LS_OK; st = Step(lr, LM_NEXT, IDS_CAP_MEMORY_MANAGER, kNextLocation)) {
    // The callback may be absent. When it returns zero the drawing stops here, but PSPrintPage
    // still runs its closing steps and restores what it saved.
    if (DeviceAbortCallback && !DeviceAbortCallback(page.hdc, 0)) break;
    const uint16_t* record = lr.atom;
    const uint8_t type = AtomTypeByte(record);
    // Cleared for each record, then set by EachObjectPart when the object is warped. Left over
    // from the last object, it would bend this one too.
    page.envelope = false;
    if (type == AT_HEAD) {
      LayerHead(page, record);
    } else if (!page.hideLayer && type == AT_INST && Chosen(record)) {
      EachObjectPart(record, AT_SUBPATH, kSubpathHeaderWords, &page.envelope,
                     [&page](const uint16_t* c) { DrawSubpath(page, c); });
    } else if (!page.hideLayer && type == AT_INSTTEXT && (AtomFlagByte(record) & kObjectDrawn) && Chosen(record)) {
      TextState t;
      EachObjectPart(record, AT_TEXT_LINE, kTextLineHeaderWords, &page.envelope,
                     [&page, &t](const uint16_t* c) { DrawTextLine(page, t, c); });
    }
    // Takes the object's envelope off again, once all its parts have been drawn.
    if (page.envelope) RenderServices.warpCommand(kEnvelopePop, nullptr);
    CheckUserAbort();
    ShowReadoutProgress(0, ++done, total);
  }
  return IsStatusError(first) ? short(first) : 0;
}

// ------------------------------------------------------------- set-up

struct Placement {
  int offX = 0, offY = 0;  // the page's centring on the paper, drawing units
  // Stays 1 unless FitSlide scales the slide to the paper.
  double fit = 1;
};

// The film recorder's slide round the page; its size goes into the
// settings.
void FitSlide(Placement* p, double paperW, double paperH) {
  // The work is done on a copy, which goes back whole through SetPrintSettings at the end.
  PrintSettings ps = CurrentPrintSettings;
  const double aspect = ps.orientation ? kPortraitSlide : kLandscapeSlide;
  // A page wider than the slide's shape sets the width, and the height follows. With the aspect
  // 1.5, a page of 1500 by 500 gets a slide of 1500 by 1000 and offY 250; a page of 900 by 1000
  // gets the same slide and offX 300.
  if (double(ps.pageWidth) / ps.pageHeight > aspect) {
    ps.slideWidth = ps.pageWidth;
    ps.slideHeight = RoundToShort(ps.pageWidth / aspect);
    p->offX = 0;
    p->offY = (ps.slideHeight - ps.pageHeight) / 2;
  } else {
    ps.slideWidth = RoundToShort(ps.pageHeight * aspect);
    ps.slideHeight = ps.pageHeight;
    p->offX = (ps.slideWidth - ps.pageWidth) / 2;
    p->offY = 0;
  }
  // The smaller ratio makes both sides fit: a slide of 1500 by 1000 on paper of 3000 by 1800 gives
  // 1.8, not 2.
  if (ps.slideWidth > 0 && ps.slideHeight > 0) p->fit = std::min(paperW / ps.slideWidth, paperH / ps.slideHeight);
  SetPrintSettings(ps);
}

void PaintSlide() {
  const PrintSettings& ps = CurrentPrintSettings;
  // The page's corner lies at -kPageBias in drawing units, so the bias is taken off to reach the
  // page's centre.
  const int cx = ps.pageWidth / 2 - kPageBias, cy = ps.pageHeight / 2 - kPageBias;
  PSSetColor(ColorValue{0, 0, kFullInk, 0, kFullInk, kOrdinary});
  PSRectPath(Coord(cx - ps.slideWidth / 2 - kSlideMargin), Coord(cy - ps.slideHeight / 2 - kSlideMargin),
             Coord(cx + ps.slideWidth / 2), Coord(cy + ps.slideHeight / 2));
  PSFill();
}

void NegativeMirror(int printOffsetX, short dpiX, const PrinterRecord& printer) {
  const PrintSettings& ps = CurrentPrintSettings;
  if (ps.negative) {
    // These strings go out before the fill below, so the rectangle over the whole page is painted
    // under whatever they define.
    for (UINT id = IDS_PS_NEGATIVE_FIRST; id <= IDS_PS_NEGATIVE_LAST; ++id) WriteString(id);
    PSSetColor(ColorValue{0, 0, 0, 0, kFullInk, kOrdinary});
    PSRectPath(Coord(-kPageBias), Coord(-kPageBias), Coord(ps.pageWidth - kPageBias), Coord(ps.pageHeight - kPageBias));
    PSFill();
  }
  if (ps.mirror) {
    char line[kLineChars];
    // The scale of -1 flips the page about x 0, so the origin is first moved to the right. With
    // 2550 physical pixels and a margin of 75 on each side the shift is 2400, and x then lands at
    // 2400 - x.
    std::snprintf(line, sizeof line, "%3.3f 0 translate",
                  double(printer.physWidth - 2 * RoundToShort(printOffsetX * dpiX / kUnitsPerInch)));
    PSWriteLine(line);
    PSWriteLine("-1 1 scale");
  }
}

}  // namespace

// The default is written first, so the caller has a usable number whichever way this returns,
// unless it passed no buffer.
void PSFlatnessText(char* out, int size) {
  if (!out || size <= 0) return;
  std::snprintf(out, size_t(size), "%s", kDefaultFlatness);
  if (IsIniFileBusy()) return;
  char text[kFlatnessChars] = "";
  GetPrivateProfileString("Print", "Flatness", "", text, sizeof text, kSettingsFile);
  // Only a plain number goes into the prolog; anything else would break it.
  char* rest = nullptr;
  double v = std::strtod(text, &rest);
  // strtod also reads hexadecimal, infinity and not-a-number: 0x10 would pass as 16 and lie within
  // the range. Each of those spellings contains an x or an n, so these letters are refused.
  bool number = *text && rest && *rest == 0 && !std::strpbrk(text, "xXnN");
  if (!number || v < kFlatnessMin || v > kFlatnessMax) {
    // Writing the default back means that the next page reads a valid setting.
    WritePrivateProfileString("Print", "Flatness", kDefaultFlatness, kSettingsFile);
    return;
  }
  std::snprintf(out, size_t(size), "%s", text);
}

void PSWriteHeader(short left, short top, short right, short bottom, short resolution) {
  WriteString(IDS_PS_SOFTWARE);
  // Device pixels into points at the device's own resolution.
  const double points = kPointsPerInch / (resolution > 0 ? resolution : kDefaultResolution);
  char line[kLineChars];
  // A doubled percent sign prints as one, so the line starts with two. At 300 dots per inch, 2550
  // pixels come out as 612.000 points.
  std::snprintf(line, sizeof line, "%%%%QWWBoundingBox: %3.3f %3.3f %3.3f %3.3f", left * points, top * points,
                right * points, bottom * points);
  PSWriteLine(line);
  char flatness[kFlatnessChars];
  PSFlatnessText(flatness, sizeof flatness);
  for (UINT id = IDS_PS_PROLOG_FIRST; id <= IDS_PS_PROLOG_LAST; ++id) {
    if (id == IDS_PS_PROLOG_FIRST + 1) {
      // The second prolog string is itself the format and takes the flatness as a string argument.
      // The others are written as they stand, so percent signs in them are not interpreted.
      std::snprintf(line, sizeof line, LoadText(id).c_str(), flatness);
      PSWriteLine(line);
    } else {
      WriteString(id);
    }
    // The grey and CMYK definitions come before the path procedures.
    if (id == IDS_PS_PROLOG_FIRST + 12)
      for (UINT c = IDS_PS_CMYK_FIRST; c <= IDS_PS_CMYK_LAST; ++c) WriteString(c);
  }
}

short PSPrintPage(HDC hdc, double scale, const char* jobName, short left, short top, short right, short bottom) {
  if (!hdc || scale <= 0) return 0;
  Page page;
  page.hdc = hdc;
  page.scale = scale;
  PageBlocks blocks(page);
  if (!blocks.locked) return 0;
  // The capabilities are read from this context into a local record, which leaves CurrentPrinter
  // untouched.
  PrinterRecord printer{};
  QueryPrinterCapsOf(hdc, &printer);
  const short dpiX = printer.caps[LOGPIXELSX] > 0 ? printer.caps[LOGPIXELSX] : short(kDefaultResolution);
  const short dpiY = printer.caps[LOGPIXELSY] > 0 ? printer.caps[LOGPIXELSY] : short(kDefaultResolution);
  page.resolution = dpiX;
  page.camera = printer.caps[TECHNOLOGY] == DT_RASCAMERA;
  const PrintSettings& ps = CurrentPrintSettings;

  // The drawing mode, colour mode and step limit are changed for the page and put back at the end.
  // A return added between here and there would leave them changed for later drawing.
  const int oldRop = SetROP2(hdc, R2_COPYPEN);
  const short savedColorMode = Render.colorMode;
  const short savedSteps = MaxFillSteps;
  Render.colorMode = kColorModeDirect;

  Placement place;
  const double paperW = kUnitsPerInch * printer.pageWidthInches, paperH = kUnitsPerInch * printer.pageHeightInches;
  // Centred only when the scaled page fits the paper in both directions; otherwise the offsets
  // stay 0. On 8.5 inch paper a page 8 inches wide moves by a quarter of an inch.
  if (ps.pageWidth * scale <= paperW && ps.pageHeight * scale <= paperH) {
    place.offX = int((paperW - ps.pageWidth * scale) * 0.5);
    place.offY = int((paperH - ps.pageHeight * scale) * 0.5);
  }
  // GDI ignores the window and viewport extents in its fixed mapping modes, so this must come
  // before the extents set below and in TextureFill.
  SetMapMode(hdc, MM_ANISOTROPIC);
  const double r = ps.resolution > 0 ? ps.resolution : dpiX;
  const HalftoneRecord* halftone = CurrentHalftoneRecord();
  const double f = halftone && halftone->frequency ? halftone->frequency : kDefaultScreenFrequency;
  PostScriptState fresh{};
  // A halftone cell is r / f dots wide, and the square of that is about the number of greys it can
  // show. At 300 dots and 53 lines per inch this gives 32 steps; 1200 and 60 would give 400, which
  // is cut to 256.
  fresh.gradientSteps = std::min<short>(RoundToShort((r / f) * (r / f)), kMaxGradientSteps);
  if (fresh.gradientSteps < 1) fresh.gradientSteps = 1;
  MaxFillSteps = fresh.gradientSteps;
  page.deviceScale = r / kUnitsPerInch * scale;
  if (page.camera) {
    // Replaces the centring offsets worked out above. It must run before PaintSlide, which reads
    // the slide's size from the settings stored here.
    FitSlide(&place, paperW, paperH);
    page.deviceScale *= place.fit;
  }
  POINT offset{};
  // An EPS job keeps a zero offset, so its coordinates are not shifted by the printer's
  // unprintable margin.
  if (!jobName || std::strcmp(jobName, kEpsJob) != 0) Escape(hdc, GETPRINTINGOFFSET, 0, nullptr, &offset);
  // From device pixels to drawing units: 75 pixels at 300 dots per inch are a quarter of an inch.
  const int offsetX = int(offset.x / double(dpiX) * kUnitsPerInch), offsetY = int(offset.y / double(dpiY) * kUnitsPerInch);
  // The offsets are measured on the paper, so they are divided by the print scale: at 0.5, a shift
  // of 100 units on paper takes 200 drawing units.
  const double originX = (offsetX - place.offX) / scale - kPageBias;
  const double originY = (place.offY - offsetY) / scale + ps.pageHeight - kPageBias;
  PSBeginPage(hdc, originX, originY, dpiX / kUnitsPerInch * place.fit * scale, dpiY / kUnitsPerInch * place.fit * scale);
  PostScript.gradientSteps = fresh.gradientSteps;
  SetWindowOrg(hdc, int(originX * page.deviceScale), int(originY * page.deviceScale));
  // The negative extent makes y grow upwards, as in PostScript; the effect target below is told
  // the same through logicalYUp.
  SetWindowExt(hdc, 1, -1);
  SetViewportExt(hdc, 1, 1);
  EffectTargetState effects = kAnyEffectTarget;
  effects.logicalYUp = 1;
  // Holds until the function ends, so it covers the object walk and the printer marks.
  EffectTargetScope effectTarget(effects);

  PSWriteHeader(left, top, right, bottom, dpiX);
  PSSetColor(ColorValue{});
  PSSetMiterLimit(kMiterLimit);
  PSSetLineCap(kNoneSent);
  PSSetLineJoin(kNoneSent);
  PSSetLineWidth(kNoneSent);
  PSNewPath();
  if (halftone) NegativeMirror(offsetX, dpiX, printer);
  // Painted before the walk, so that the objects lie on top of the slide.
  if (page.camera || ps.slideBorder) PaintSlide();
  SetTextAlign(hdc, TA_BASELINE);
  SetBkMode(hdc, TRANSPARENT);

  const short status = WalkObjects(page);
  // A clipping path of the last layer would also clip the printer marks
  // and what the driver draws for GDI output at the end of the page.
  EndClip();

  bool anyMark = false;
  for (int16_t m : ps.marks) anyMark = anyMark || m;
  // The marks print on every plate.
  PSOutputOn();
  if (anyMark && !page.camera) PSPrinterMarks(hdc, ps.pageWidth, ps.pageHeight, scale, dpiX);
  SetROP2(hdc, oldRop);
  // Stock objects take the place of the page's own pen and brush, so none of those stays selected
  // in the caller's context.
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  WriteString(IDS_PS_END);
  ShowToolReadoutText(nullptr, kToolReadoutClear);
  Render.colorMode = savedColorMode;
  MaxFillSteps = savedSteps;
  ReleaseFont(page);
  // The last layer has no head after it to release its reference bitmap, so that is done here.
  UnlockReference();
  return status;
}

short PostScriptPageService(HDC hdc, double scale, const char* jobName, const RECT& b) {
  return PSPrintPage(hdc, scale, jobName, short(b.left), short(b.top), short(b.right), short(b.bottom));
}
