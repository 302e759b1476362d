// Procedural textures: the colour map,
// the span row in its four formats and RenderTextureFill.
#include "render/textures.h"

#include <climits>
#include <cstring>

#include "base/preferences.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "render/dither.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/outputpalette.h"
#include "render/psoperators.h"
#include "render/random.h"
#include "render/renderstate.h"
#include "render/scanfill.h"
#include "render/viewmapping.h"
#include "render/views.h"

// Fills a polygon with a computed texture, one device row at a time. RenderTextureFill copies the
// fill atom's parameters and colours into TextureFill, derives the frame, noise steps and span
// format from them, and hands DrawTextureSpan to the scan converter as its callback. For each span
// the callback works out a value per pixel, writes it into one shared row of texels and draws that
// row as a one-line bitmap. The callback receives only y, x1 and x2, so everything else travels
// through TextureFill and the locked blocks, and two fills cannot overlap. The scatter styles
// branch off to ScatterShapeFill before any span work.
TextureFillState TextureFill{};

namespace {

// The row's header: 40 bytes and a colour table of up to 256 entries.
constexpr DWORD kSpanHeaderBytes = 1064;
// Three bytes for each texel of the widest row.
constexpr DWORD kSpanBufferBytes = 3 * kTextureRowPixels;
constexpr int16_t kTextureShift = 8;

// Screen mode maps through the view and reports an interrupted scan; the other three scale the
// points and return 0 after a scan. Device mode also has its own drawing call in DrawTextureSpan.
constexpr short kModeScreen = 0, kModeDevice = 1, kModePostScript = 2, kModeObjectHandler = 3;
// Page alignment: a fixed square of 864 units round the origin of the
// drawing units.
constexpr Coord kPageFrame = 432;
constexpr uint16_t kAlignPage = TEXTURE_ALIGN;
constexpr short kLastProcedural = TS_WOOD;
constexpr int kParamCount = 8;
constexpr short kMarbleFillSteps = 256;
constexpr int kStandardColours = 16;
constexpr int kPaletteIndices = 256;
constexpr int kDisplayPaletteColours = 256;

// The two blocks stay locked from allocation until FreeTextureBuffers, so the pointers remain
// valid between fills.
struct Blocks {
  HGLOBAL header, span;
  BITMAPINFO* info;
  uint8_t* texels;
};
Blocks blocks{};

bool LockNew(HGLOBAL* block, DWORD bytes, void** out) {
  *block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  *out = *block ? GlobalLock(*block) : nullptr;
  return *out != nullptr;
}

// One unlock matches the single lock taken in LockNew. The handle is cleared afterwards, so a
// second call does nothing.
void FreeLocked(HGLOBAL* block) {
  if (!*block) return;
  GlobalUnlock(*block);
  GlobalFree(*block);
  *block = HGLOBAL();
}

// The table is addressed as bytes because its entries depend on the format: four-byte colours for
// the ramp, whatever FillStandardColorTable writes for the others.
uint8_t* ColourTable() { return reinterpret_cast<uint8_t*>(blocks.info) + sizeof(BITMAPINFOHEADER); }

// At least 2, because the ramp set-up divides by the count less one. MaxFillSteps of 256 gives 128
// entries, while 3 would give 1 and is raised to 2. The colour table has room for 256 entries, and
// a texel index is one byte.
int RampEntries() { return MaxFillSteps / 2 > 1 ? MaxFillSteps / 2 : 2; }

void MarbleColour(int t, uint8_t* rgb) { MarbleBlend(TextureFill.marble, t, rgb); }

// ------------------------------------------------------------ texels

void PutTextureRgb(short x1, short y, int i, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t* row = blocks.texels;
  switch (TextureFill.format) {
    case kSpanRgb:
      row[3 * i] = blue;
      row[3 * i + 1] = green;
      row[3 * i + 2] = red;
      return;
    case kSpanRamp:
      return;  // the ramp holds only the fill's own colours
    case kSpanPalette:
      // Dithering gets the device x, not the index in the row, so a pixel's result does not depend
      // on where its span starts.
      row[i] = uint8_t(DitherPixel(int16_t(x1 + i), y, red, green, blue));
      return;
    default: {
      uint8_t index = uint8_t(DitherPixel(int16_t(x1 + i), y, red, green, blue) & 0x0F);
      uint8_t& b = row[i / 2];
      // Two pixels share a byte, the even one in the high half. Pixel 5 goes into the low half of
      // byte 2, and the mask keeps pixel 4, which was written just before.
      b = (i & 1) ? uint8_t((b & 0xF0) | index) : uint8_t((b & 0x0F) | index << 4);
      return;
    }
  }
}

void PutTextureTexel(short x1, short y, int i, int t) {
  if (TextureFill.format == kSpanRamp) {
    // Scales t from 0..255 to an index into the ramp: with 128 entries, 255 gives 127 and 128
    // gives 63.
    blocks.texels[i] = uint8_t((RampEntries() - 1) * t / 255);
    return;
  }
  uint8_t r, g, b;
  TextureColorAt(t, &r, &g, &b);
  PutTextureRgb(x1, y, i, r, g, b);
}

// In the ramp format the marble colours are already in the colour table, so the index is found as
// for other styles; only the other formats need the blend for each pixel.
void PutMarbleTexel(short x1, short y, int i, int t) {
  if (TextureFill.format == kSpanRamp) {
    PutTextureTexel(x1, y, i, t);
    return;
  }
  uint8_t rgb[3];
  MarbleColour(t, rgb);
  PutTextureRgb(x1, y, i, rgb[0], rgb[1], rgb[2]);
}

// ------------------------------------------------------------ span callbacks

struct Pixel {
  int16_t u, v;
};

// Turns a device pixel into noise coordinates, counted from the frame's top left corner. The
// products deliberately wrap to 16 bits: with a step of 300, offset 10 gives 3000 and offset 120
// gives 36000, which becomes -29536.
Pixel TextureCoordinates(short x, short y) {
  return Pixel{int16_t(uint16_t((x - TextureFill.topLeft.x) * TextureFill.su)),
               int16_t(uint16_t((y - TextureFill.topLeft.y) * TextureFill.sv))};
}

// The drawing point under a device pixel, for the colour reference.
CoordPoint DrawingPoint(short x, short y) {
  // SetFrame sets the slot to -1 in every mode but screen, so those modes undo the scale instead
  // of the view mapping.
  if (TextureFill.viewSlot >= 0) {
    short out[2];
    DeviceToPagePoint(TextureFill.viewSlot, x, y, out);
    return CoordPoint{out[0], out[1]};
  }
  POINT p{};
  UnscalePoint(x, y, &p, TextureFill.scale);
  return CoordPoint{Coord(p.x), Coord(p.y)};
}

// A negative result means that there is no colour to use at this point; callers then fall back to
// the texture's own colour.
int32_t ReferenceAt(CoordPoint p, int dx = 0, int dy = 0) {
  return RenderServices.bitmapColorAt(short(p.x + dx), short(p.y + dy));
}

int PlainValue(short style, Pixel p) {
  switch (style) {
    case TS_ROUGH:
      // Parameter 2 is a threshold here, so only the two end values of the colour map appear.
      return NoiseAt(p.u, p.v, kTextureShift) > TextureFill.params[2] ? 255 : 0;
    case TS_ROCKY:
    case TS_MARBLE:
      return FractalNoiseAt(p.u, p.v, kTextureShift);
    case TS_GASEOUS:
      return TurbulenceAt(p.u, p.v, kTextureShift);
    case TS_WOOD:
      // The sum wraps, which makes bands running across the diagonal: 200 + 100 + 50 = 350 becomes
      // 94. The mask also brings negative sums into range, so -10 becomes 246.
      return (NoiseAt(p.u, p.v, kTextureShift) + p.u + p.v) & 0xFF;
    default:
      return NoiseAt(p.u, p.v, kTextureShift);
  }
}

void WriteValue(short style, short x1, short y, int i, int t) {
  if (style == TS_MARBLE)
    PutMarbleTexel(x1, y, i, t);
  else
    PutTextureTexel(x1, y, i, t);
}

// With a colour reference: Noise, Rough and Rocky average the bitmap's
// colour with their own; Gaseous, Marble and Wood show the bitmap's colour
// displaced by their noise.
void ReferencePixel(short style, short x, short x1, short y, int i, Pixel p) {
  int t = PlainValue(style, p);
  CoordPoint at = DrawingPoint(x, y);
  if (style == TS_NOISE || style == TS_ROUGH || style == TS_ROCKY) {
    int32_t c = ReferenceAt(at);
    if (c < 0) return WriteValue(style, x1, y, i, t);
    uint8_t r, g, b;
    TextureColorAt(t, &r, &g, &b);
    PutTextureRgb(x1, y, i, uint8_t((GetRValue(c) + r) / 2), uint8_t((GetGValue(c) + g) / 2),
                  uint8_t((GetBValue(c) + b) / 2));
    return;
  }
  auto noise = [style](int16_t a, int16_t b) {
    return style == TS_MARBLE ? FractalNoiseAt(a, b, kTextureShift) : NoiseAt(a, b, kTextureShift);
  };
  // Noise of 128 means no shift. A noise value of 192 with a parameter of 32 gives 64 * 32 >> 4 =
  // 128 drawing units. Swapping u and v for the second sample gives the vertical shift a different
  // value from the same noise.
  int du = ((noise(p.u, p.v) - 128) * TextureFill.params[2]) >> 4;
  int dv = ((noise(p.v, p.u) - 128) * TextureFill.params[3]) >> 4;
  if (style == TS_WOOD) {
    du = (du + p.u + p.v) % 256;
    dv = (dv + p.u + p.v) % 256;
    // The remainder of a negative number is negative or zero in C++, so -300 % 256 is -44 and
    // becomes 212. Wood's shifts therefore lie in 0..255.
    if (du < 0) du += 256;
    if (dv < 0) dv += 256;
  }
  int32_t c = ReferenceAt(at, du, dv);
  if (c >= 0) return PutTextureRgb(x1, y, i, GetRValue(c), GetGValue(c), GetBValue(c));
  WriteValue(style, x1, y, i, t);
}

// Both ends are included. The row is indexed from the start of the span, so the span must not be
// wider than kTextureRowPixels; DrawTextureSpan splits wider ones first.
void FillTexels(short y, short x1, short x2) {
  const short style = TextureFill.style;
  for (short x = x1; x <= x2; ++x) {
    int i = x - x1;
    Pixel p = TextureCoordinates(x, y);
    if (TextureFill.reference)
      ReferencePixel(style, x, x1, y, i, p);
    else
      WriteValue(style, x1, y, i, PlainValue(style, p));
  }
}

// ------------------------------------------------------------ set-up

void SetHeader(int bits, DWORD imageBytes, int colours) {
  BITMAPINFOHEADER& h = blocks.info->bmiHeader;
  // Cleared first, since the same header serves every fill and the format may differ from the last
  // one.
  h = BITMAPINFOHEADER{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = kTextureRowPixels;
  h.biHeight = 1;
  h.biPlanes = 1;
  h.biBitCount = WORD(bits);
  h.biCompression = BI_RGB;
  h.biSizeImage = imageBytes;
  h.biClrUsed = DWORD(colours);
  h.biClrImportant = DWORD(colours);
}

void PutRampEntry(int k, const uint8_t* rgb) {
  uint8_t* e = ColourTable() + 4 * k;
  // Colour table entries are stored blue, green, red, then a reserved zero.
  e[0] = rgb[2];
  e[1] = rgb[1];
  e[2] = rgb[0];
  e[3] = 0;
  // On a palette display the ramp's colours must be in the application
  // palette for the row to show them.
  if (Render.colorMode == kColorModePalette) AllocAnimatedEntry(RGB(rgb[0], rgb[1], rgb[2]));
}

// Reads TextureFill.reference, so that must be set first. A ramp holds only blends of the fill's
// own colours and cannot show a bitmap's, so a reference on a 256-colour display without the cube
// mode drops to sixteen colours.
short ScreenFormat() {
  if (DisplayColors > kDisplayPaletteColours) return kSpanRgb;
  if (DisplayColors == kDisplayPaletteColours) {
    if (Render.colorMode == kColorModeCube) return kSpanPalette;
    if (Render.colorMode != kColorModeDirect && !TextureFill.reference) return kSpanRamp;
  }
  return kSpanSixteen;
}

bool ReferenceInForce(short mode) { return FillReferenceLocked(mode); }

// The colour atoms behind the parameter atom: Color 1, then Color 2.
void ReadColours(const uint16_t* object, const uint16_t* fill) {
  // Both colours start as black, which is what remains when one or both colour atoms are absent.
  TextureFill.color1 = TextureFill.color2 = RGB(0, 0, 0);
  COLORREF* out[2] = {&TextureFill.color1, &TextureFill.color2};
  int taken = 0;
  for (const uint16_t* c : AtomsBetween(fill + AtomLength(fill), object + AtomLength(object))) {
    // Stops at the first atom that is not a complete fill, so later atoms are never taken as
    // colours.
    if (taken == 2 || AtomTypeByte(c) != AT_FILL || AtomLength(c) < kSolidFillWords) return;
    *out[taken++] = RenderServices.separateRgbColor(DisplayFormColor(c, kColorDisplayByte));
  }
}

bool ReadParams(const uint16_t* object, const uint16_t* fill) {
  const uint16_t* end = object + AtomLength(object);
  // The atom must start inside the object, be long enough for the texture fields and end within
  // the object. The reads below and in ReadColours rely on this.
  if (fill < object || end - fill < kTextureWords || AtomLength(fill) < kTextureWords || AtomLength(fill) > end - fill)
    return false;
  TextureFill.style = TextureNumber(fill);
  TextureFill.flags = AtomWord(fill, kTexFlags);
  // Parameters 0 and 1 set the horizontal and vertical noise steps; 2 and 3 set the reference
  // shifts, and 2 is also Rough's threshold.
  for (int i = 0; i < kParamCount; ++i) TextureFill.params[i] = AtomByte(fill, kTexParamsByte + i);
  return true;
}

// Text lines keep their box at a different word offset from other containers.
Box ContainerBox(const uint16_t* object) {
  int word = AtomTypeByte(object) == AT_TEXT_LINE ? kLineBox : kSubpathBox;
  return Box{AtomShort(object, word + kBoxXMin), AtomShort(object, word + kBoxXMax), AtomShort(object, word + kBoxYMin),
             AtomShort(object, word + kBoxYMax)};
}

// A larger parameter gives a smaller step and so a coarser texture. For 0 the product is 65280,
// which still fits 16 bits; for 128 it is 16256, and a frame of 100 pixels gives a step of 162.
// Once the product is below the frame, the step is 0 and the noise no longer changes along that
// axis. The frame must not be 0.
uint16_t Step(uint8_t param, short frame) {
  return uint16_t(uint16_t((256 - param) * (255 - param)) / uint16_t(frame));
}

// The frame in device pixels, the steps and the span format.
void SetFrame(const Box& box, short mode, double scale) {
  bool page = (TextureFill.flags & kAlignPage) && TextureFill.style <= kLastProcedural;
  // Drawing units grow upwards, so the top left corner takes the largest y.
  CoordPoint tl = page ? CoordPoint{Coord(-kPageFrame), kPageFrame} : CoordPoint{box.xmin, box.ymax};
  CoordPoint br = page ? CoordPoint{kPageFrame, Coord(-kPageFrame)} : CoordPoint{box.xmax, box.ymin};
  if (mode == kModeScreen) {
    TextureFill.topLeft = MapViewPoint(tl.x, tl.y);
    TextureFill.bottomRight = MapViewPoint(br.x, br.y);
    TextureFill.format = ScreenFormat();
  } else {
    ScalePoint(tl.x, tl.y, &TextureFill.topLeft, scale);
    ScalePoint(br.x, br.y, &TextureFill.bottomRight, scale);
    // The object handler always gets full colour, and so does a reference, whose colours a ramp
    // cannot hold.
    TextureFill.format = mode == kModeObjectHandler || TextureFill.reference ? kSpanRgb : kSpanRamp;
    TextureFill.viewSlot = -1;
  }
  int w = TextureFill.topLeft.x - TextureFill.bottomRight.x, h = TextureFill.topLeft.y - TextureFill.bottomRight.y;
  // Both corners count, so pixels 100 to 199 make 100. The added one also keeps the frame above
  // zero for the division in Step.
  w = (w < 0 ? -w : w) + 1;
  h = (h < 0 ? -h : h) + 1;
  int frame = w > h ? w : h;
  TextureFill.frame = short(frame > 32767 ? 32767 : frame);
  // Both steps divide by the longer side, so equal parameters give equally scaled noise in both
  // directions.
  TextureFill.su = Step(TextureFill.params[0], TextureFill.frame);
  TextureFill.sv = Step(TextureFill.params[1], TextureFill.frame);
}

// Needs the colours from ReadColours, and must run before the ramp is built, which reads this
// table through MarbleColour.
void BuildMarbleTable() {
  for (int k = 0; k < kMarbleStops; ++k)
    TextureColorAt(kMarbleStopValues[k], &TextureFill.marble[k][0], &TextureFill.marble[k][1],
                   &TextureFill.marble[k][2]);
}

// The blocks are allocated at the first fill that needs them and then kept for later ones.
bool HaveBlocks() { return (NoiseTableReady() && blocks.info && blocks.texels) || AllocTextureBuffers() == 0; }

// Puts the fill's changes to the shared state back on every way out.
struct TextureFillScope {
  // The member initialisers run before the constructor body, so the old layout is saved before it
  // is replaced.
  uint8_t layout = SixteenColourLayout;
  short colorMode = Render.colorMode;
  TextureFillScope() { SixteenColourLayout = 1; }
  ~TextureFillScope() {
    SixteenColourLayout = layout;
    Render.colorMode = colorMode;
  }
  TextureFillScope(const TextureFillScope&) = delete;
  TextureFillScope& operator=(const TextureFillScope&) = delete;
};

}  // namespace

// ------------------------------------------------------------ blocks

uint16_t AllocTextureBuffers() {
  void* p = nullptr;
  const bool table = AllocNoiseTable();
  // A block that already has a handle is left alone, so repeated calls do not allocate it twice.
  // The result is 0 only when the noise table and both blocks are ready.
  if (!blocks.header && LockNew(&blocks.header, kSpanHeaderBytes, &p)) blocks.info = static_cast<BITMAPINFO*>(p);
  if (!blocks.span && LockNew(&blocks.span, kSpanBufferBytes, &p)) blocks.texels = static_cast<uint8_t*>(p);
  return table && blocks.info && blocks.texels ? 0 : 1;
}

void FreeTextureBuffers() {
  FreeNoiseTable();
  FreeLocked(&blocks.header);
  FreeLocked(&blocks.span);
  // Clearing the pointers too makes HaveBlocks allocate again, and makes the span functions return
  // early until then.
  blocks = Blocks{};
}

void TextureColorAt(int t, uint8_t* red, uint8_t* green, uint8_t* blue) {
  const COLORREF a = TextureFill.color1, b = TextureFill.color2;
  const uint8_t colour1[3] = {GetRValue(a), GetGValue(a), GetBValue(a)};
  const uint8_t colour2[3] = {GetRValue(b), GetGValue(b), GetBValue(b)};
  uint8_t rgb[3];
  TextureMapColour(colour1, colour2, t, rgb);
  *red = rgb[0];
  *green = rgb[1];
  *blue = rgb[2];
}

// ------------------------------------------------------------ span row

void SetupTextureSpanFormat(short marble) {
  if (!blocks.info) return;
  switch (TextureFill.format) {
    case kSpanRgb:
      SetHeader(24, kSpanBufferBytes, 0);
      return;
    case kSpanRamp: {
      const int n = RampEntries();
      SetHeader(8, kTextureRowPixels, n);
      for (int k = 0; k < n; ++k) {
        uint8_t rgb[3];
        // The ramp entry a texel index stands for: the value PutTextureTexel
        // turns into that index, so the ramp and the other formats agree.
        int t = k * 255 / (n - 1);
        if (marble)
          MarbleColour(t, rgb);
        else
          TextureColorAt(t, &rgb[0], &rgb[1], &rgb[2]);
        PutRampEntry(k, rgb);
      }
      return;
    }
    case kSpanPalette:
      SetHeader(8, kTextureRowPixels, kPaletteIndices);
      // The table is filled under the colour mode in force now; RenderTextureFill switches to the
      // finer cube mode only after this call.
      FillStandardColorTable(ColourTable(), Render.colorMode);
      return;
    default:
      SetHeader(4, kTextureRowPixels / 2, kStandardColours);
      FillStandardColorTable(ColourTable(), Render.colorMode);
      return;
  }
}

void DrawTextureSpan(short y, short x1, short x2) {
  int width = x2 - x1 + 1;
  if (width <= 0 || !blocks.texels || !blocks.info) return;
  // Halves the span until each part fits the row. Pixels 0 to 2999 become 0 to 1499 and 1500 to
  // 2999, with no gap or overlap.
  if (width > kTextureRowPixels) {
    short half = short(x1 + width / 2);
    DrawTextureSpan(y, x1, short(half - 1));
    DrawTextureSpan(y, half, x2);
    return;
  }
  FillTexels(y, x1, x2);
  // With DIB_PAL_COLORS the colour table is read as 16-bit indices into the selected palette
  // rather than as colours.
  UINT usage = TextureFill.format == kSpanPalette ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  if (TextureFill.mode == kModeDevice)
    SetDIBitsToDevice(TextureFill.dc, x1, y, width, 1, 0, 0, 0, 1, blocks.texels, blocks.info, usage);
  else
    StretchDIBits(TextureFill.dc, x1, y, width, 1, 0, 0, width, 1, blocks.texels, blocks.info, usage, SRCCOPY);
}

// ------------------------------------------------------------ the fill

uint16_t RenderTextureFill(HDC dc, const uint16_t* object, const uint16_t* fill, const RECT* deviceClip,
                           const POINT* points, short k, double scale, short mode, short viewSlot) {
  if (!fill || !object || !dc) return 0;
  if (mode != kModeScreen && mode != kModeDevice && mode != kModePostScript && mode != kModeObjectHandler) return 0;
  if (!HaveBlocks()) return 0;
  TextureFillScope scope;
  // Starts from a cleared state so that nothing from the previous fill carries over.
  TextureFill = TextureFillState{};
  if (!ReadParams(object, fill)) return 0;
  TextureFill.dc = dc;
  TextureFill.mode = mode;
  TextureFill.scale = scale;
  TextureFill.viewSlot = viewSlot;
  // Must come before SetFrame, which chooses the span format by it.
  TextureFill.reference = ReferenceInForce(mode);
  ReadColours(object, fill);
  Box box = ContainerBox(object);
  SetFrame(box, mode, scale);
  const short style = TextureFill.style;
  // Scatter styles need only the frame corners and the box size in drawing units, so they leave
  // before the outline is checked.
  if (style >= TS_SPATTER && style <= TS_CHIPS)
    return ScatterShapeFill(dc, PackPoint(Coord(TextureFill.topLeft.x), Coord(TextureFill.topLeft.y)),
                            PackPoint(Coord(TextureFill.bottomRight.x), Coord(TextureFill.bottomRight.y)),
                            short(box.xmax - box.xmin), short(box.ymax - box.ymin));
  if (style < TS_NOISE || style > TS_WOOD) TextureFill.style = TS_NOISE;
  // k is the index of the last point, since k + 1 points are passed on; fewer than three enclose
  // no area.
  if (!points || k < 2) return 0;
  // Callers without a span clip (the banded printer fill) fill the whole
  // outline.
  const RECT wholeRange{SHRT_MIN, SHRT_MIN, SHRT_MAX, SHRT_MAX};
  if (!deviceClip) deviceClip = &wholeRange;
  if (TextureFill.style == TS_MARBLE) {
    BuildMarbleTable();
    // This must precede SetupTextureSpanFormat, which sizes the ramp from MaxFillSteps; 256 gives
    // marble 128 entries.
    if (TextureFill.format == kSpanRamp) MaxFillSteps = kMarbleFillSteps;
  }
  SetupTextureSpanFormat(TextureFill.style == TS_MARBLE);
  // Switched only now because the format choice and the colour table above depend on the plain
  // cube mode. The scope object restores it.
  if (Render.colorMode == kColorModeCube) Render.colorMode = kColorModeCubeFine;
  HPALETTE old{};
  // Sixteen-colour rows are drawn with the stock palette selected; the previous one goes back
  // after the scan.
  if (TextureFill.format == kSpanSixteen) old = SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  short stopped = ScanFillPolygon(short(k + 1), points, deviceClip, DrawTextureSpan);
  if (TextureFill.format == kSpanSixteen && old) SelectPalette(dc, old, FALSE);
  // Only the screen caller learns that the scan stopped early.
  return mode == kModeScreen ? uint16_t(stopped) : 0;
}
