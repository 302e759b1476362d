// Textured polygons computed pixel by pixel at the device's resolution,
// and the cached picture some textures take their colours from.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/bytes.h"
#include "base/coord.h"
#include "olehandler/handlerrender.h"
#include "render/dither.h"
#include "render/noisetable.h"
#include "render/outputpalette.h"
#include "render/scanfill.h"

namespace {

// Fills textured polygons one device pixel at a time and samples an optional picture for their
// colours. RenderHandlerTexture gathers frame, steps, colours and pixel format into one run,
// switches the DC to device pixels and lets the scan filler call back with spans; each is computed
// into a row buffer and sent to GDI as a one-row DIB. The callback carries no context, so the run
// is reached through a file-level pointer and one texture is drawn at a time. The picture must be
// set up before the texture and stays locked until released.
constexpr int kRowPixels = 2048;
constexpr int16_t kNoiseShift = 8;
constexpr int kPaletteEntries = 256;
constexpr int kStandardColors = 16;
// The page square textures aligned with the page are tied to, in metafile
// units round the drawing's origin.
constexpr int32_t kPageSquare = 108;
constexpr uint16_t kLastStyle = 6;
constexpr short kMarbleStyle = 5;
constexpr DWORD kBiRgb = BI_RGB;

enum SpanFormat { kSpanRgb, kSpanIndex8, kSpanIndex4 };

// The texture being written: its frame, steps, format and colours, and the
// reference mapping the cached picture is sampled through.
struct TextureRun {
  HDC dc;
  SpanFormat format;
  bool usePalette;          // DIB_PAL_COLORS
  bool display;
  short style;
  int32_t x1, y1;           // the frame's top-left corner, device pixels
  uint16_t su, sv;
  uint8_t ramp[256][3];
  uint8_t marble[kMarbleStops][3];
  // Device pixel to metafile unit: ((p - viewport org) * window ext / viewport ext + window org).
  POINT windowOrg, viewportOrg, windowExt, viewportExt;
  bool cached;
  alignas(4) uint8_t header[sizeof(BITMAPINFOHEADER) + kPaletteEntries * 4];
  uint8_t row[kRowPixels * 3];
};
TextureRun* run = nullptr;

// The DC getters pack two signed 16-bit values into a DWORD. Going through int16_t keeps the sign:
// a high word of 0xFF94 becomes -108.
POINT Unpack(DWORD packed) { return POINT{int16_t(LOWORD(packed)), int16_t(HIWORD(packed))}; }

// The program's colour map, once for every index.
void BuildRamp(TextureRun& r, const TextureBlock& t) {
  for (int i = 0; i < 256; ++i) TextureMapColour(t.color1, t.color2, i, r.ramp[i]);
  // The marble stops are copies of ramp entries, so the ramp has to be filled first.
  for (int k = 0; k < kMarbleStops; ++k) std::memcpy(r.marble[k], r.ramp[kMarbleStopValues[k]], 3);
}

void ColourOf(const TextureRun& r, int t, uint8_t* rgb) {
  if (r.style != kMarbleStyle) {
    std::memcpy(rgb, r.ramp[t & 255], 3);
    return;
  }
  MarbleBlend(r.marble, t, rgb);
}

// Gives the colour index of a pixel. Style 2 is a threshold with only the results 0 and 255. Style
// 6 adds the position to the noise and wraps: noise 100 at u 150, v 20 makes 270, then 14. Unknown
// styles get plain noise.
int PlainIndex(short style, int16_t u, int16_t v, const uint8_t* params) {
  switch (style) {
    case 2: return NoiseAt(u, v, kNoiseShift) > params[2] ? 255 : 0;
    case 3:
    case 5: return FractalNoiseAt(u, v, kNoiseShift);
    case 4: return TurbulenceAt(u, v, kNoiseShift);
    case 6: return (NoiseAt(u, v, kNoiseShift) + u + v) & 0xFF;
    default: return NoiseAt(u, v, kNoiseShift);
  }
}

// The drawing point under a device pixel through the kept reference mapping.
void DrawingPointOf(const TextureRun& r, int x, int y, int32_t* dx, int32_t* dy) {
  // A zero extent would divide by zero, so 1 replaces it. The factor 4 turns metafile units into
  // drawing units: with zero origins, window extent 288 and viewport extent 600, pixel 300 is
  // metafile unit 144 and drawing unit 576.
  const int32_t vw = r.viewportExt.x ? r.viewportExt.x : 1, vh = r.viewportExt.y ? r.viewportExt.y : 1;
  *dx = ((int32_t(x) - r.viewportOrg.x) * r.windowExt.x / vw + r.windowOrg.x) * 4;
  *dy = ((int32_t(y) - r.viewportOrg.y) * r.windowExt.y / vh + r.windowOrg.y) * 4;
}

void PixelColour(const TextureRun& r, int x, int y, const uint8_t* params, uint8_t* rgb) {
  // The distance from the frame corner times the step is wrapped to 16 bits and then read as
  // signed, so 40000 becomes -25536.
  const int16_t u = int16_t(uint16_t((x - r.x1) * r.su)), v = int16_t(uint16_t((y - r.y1) * r.sv));
  const int t = PlainIndex(r.style, u, v, params);
  if (!r.cached) return ColourOf(r, t, rgb);
  int32_t px, py;
  DrawingPointOf(r, x, y, &px, &py);
  int32_t c = -1;
  if (r.style == 4 || r.style == 5 || r.style == 6) {
    auto noise = [&r](int16_t a, int16_t b) {
      return r.style == 5 ? FractalNoiseAt(a, b, kNoiseShift) : NoiseAt(a, b, kNoiseShift);
    };
    // Styles 4 to 6 shift the sampling point instead of mixing colours. Noise is centred on 128,
    // so noise 160 with parameter 64 shifts by 32 * 64 / 16 = 128 drawing units; swapping u and v
    // gives the second axis its own shift.
    int d1 = ((noise(u, v) - 128) * params[2]) >> 4;
    int d2 = ((noise(v, u) - 128) * params[3]) >> 4;
    if (r.style == 6) {
      d1 = (d1 + u + v) & 0xFF;
      d2 = (d2 + u + v) & 0xFF;
    }
    c = CachedBitmapColorAt(px + d1, py + d2);
    if (c < 0) return ColourOf(r, t, rgb);
    rgb[0] = GetRValue(c);
    rgb[1] = GetGValue(c);
    rgb[2] = GetBValue(c);
    return;
  }
  // The remaining styles average picture and texture, 200 and 101 giving 150; where the picture
  // has no colour, the texture colour stands alone.
  c = CachedBitmapColorAt(px, py);
  ColourOf(r, t, rgb);
  if (c < 0) return;
  rgb[0] = uint8_t((GetRValue(c) + rgb[0]) / 2);
  rgb[1] = uint8_t((GetGValue(c) + rgb[1]) / 2);
  rgb[2] = uint8_t((GetBValue(c) + rgb[2]) / 2);
}

uint8_t ComponentOf(const uint8_t* rgb) {
  switch (Handler.colorMode) {
    case kModeRed: return rgb[0];
    case kModeGreen: return rgb[1];
    default: return rgb[2];
  }
}

bool ComponentMode() {
  return Handler.colorMode == kModeRed || Handler.colorMode == kModeGreen || Handler.colorMode == kModeBlue;
}

// The index i counts from the start of the span and addresses the buffer, while x and y are device
// positions and go to the dither.
void PutPixel(TextureRun& r, int i, int x, int y, const uint8_t* rgb) {
  switch (r.format) {
    case kSpanRgb:
      r.row[3 * i] = rgb[2];
      r.row[3 * i + 1] = rgb[1];
      r.row[3 * i + 2] = rgb[0];
      return;
    case kSpanIndex8:
      r.row[i] = ComponentMode() ? ComponentOf(rgb)
                                 : uint8_t(DitherPixel(int16_t(x), int16_t(y), rgb[0], rgb[1], rgb[2]));
      return;
    case kSpanIndex4: {
      const uint8_t index = uint8_t(DitherPixel(int16_t(x), int16_t(y), rgb[0], rgb[1], rgb[2]) & 0x0F);
      uint8_t& b = r.row[i / 2];
      b = (i & 1) ? uint8_t((b & 0xF0) | index) : uint8_t((b & 0x0F) | index << 4);
      return;
    }
  }
}

// Writes pixels x1..x2 of row y from the row buffer.
void WriteRow(TextureRun& r, int y, int x1, int x2) {
  const int width = x2 - x1 + 1;
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(r.header);
  const int bits = r.format == kSpanRgb ? 24 : r.format == kSpanIndex8 ? 8 : 4;
  h->biWidth = width;
  h->biSizeImage = DWORD(((bits * width + 31) / 32) * 4);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(r.header);
  const UINT usage = r.usePalette ? DIB_PAL_COLORS : DIB_RGB_COLORS;
  if (r.display)
    SetDIBitsToDevice(r.dc, x1, y, width, 1, 0, 0, 0, 1, r.row, info, usage);
  else
    StretchDIBits(r.dc, x1, y, width, 1, 0, 0, width, 1, r.row, info, usage, SRCCOPY);
}

// Pixels x1..x2 of row y; wider than the row buffer, they go in halves.
void TextureSpan(TextureRun& r, const uint8_t* params, int y, int x1, int x2) {
  const int width = x2 - x1 + 1;
  if (width <= 0) return;
  if (width > kRowPixels) {
    // A span of 3000 pixels becomes two of 1500, and each half is tested again, so the row buffer
    // is not overrun.
    const int half = x1 + width / 2;
    TextureSpan(r, params, y, x1, half - 1);
    TextureSpan(r, params, y, half, x2);
    return;
  }
  // PutPixel keeps the neighbouring nibble, so without this a span of odd width would end with a
  // leftover from an earlier row.
  if (r.format == kSpanIndex4) std::memset(r.row, 0, size_t(kRowPixels) / 2 + 1);
  for (int x = x1; x <= x2; ++x) {
    uint8_t rgb[3];
    PixelColour(r, x, y, params, rgb);
    PutPixel(r, x - x1, x, y, rgb);
  }
  WriteRow(r, y, x1, x2);
}

// The scan filler's callback. Once the abort flag is set, each further span returns at once, but
// this return cannot stop the scan itself.
void SpanOfRun(short y, short x1, short x2) {
  if (!run || Handler.abort || HandlerAbortPressed()) return;
  TextureSpan(*run, Handler.texture.params, y, x1, x2);
}

// Needs the format chosen beforehand, since it fixes the depth and the colour table. Width and
// image size are left to WriteRow because they change with each span.
void SetUpHeader(TextureRun& r) {
  std::memset(r.header, 0, sizeof r.header);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(r.header);
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biHeight = 1;
  h->biPlanes = 1;
  h->biCompression = kBiRgb;
  uint8_t* table = r.header + sizeof(BITMAPINFOHEADER);
  r.usePalette = false;
  if (r.format == kSpanRgb) {
    h->biBitCount = 24;
  } else if (r.format == kSpanIndex8) {
    h->biBitCount = 8;
    h->biClrUsed = kPaletteEntries;
    // Palette indices 0..255: the component byte or the dither index is the
    // entry of the device's palette.
    for (int i = 0; i < kPaletteEntries; ++i) PutLe16(table + 2 * i, uint16_t(i));
    r.usePalette = true;
  } else {
    h->biBitCount = 4;
    h->biClrUsed = kStandardColors;
    FillStandardColorTable(table, kModeDirect);
  }
}

// The order matters: a component mode wins on any device, cube modes need a display, and other
// displays of up to 256 colours get the 16 standard ones. A colour count of 0 means 32 bits or
// more and must not pass as a small number.
SpanFormat FormatOfDevice() {
  const HandlerRenderState& s = Handler;
  if (ComponentMode()) return kSpanIndex8;
  const bool cube = s.colorMode == kModeCube || s.colorMode == kModeCubeFine;
  if (s.deviceKind == kDeviceDisplay && cube) return kSpanIndex8;
  if (s.deviceKind == kDeviceDisplay && s.deviceColors != 0 && s.deviceColors <= kPaletteEntries) return kSpanIndex4;
  return kSpanRgb;
}

HandlerBox DeviceBox(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  POINT p[2] = {{int(x1), int(y1)}, {int(x2), int(y2)}};
  LPtoDP(dc, p, 2);
  return HandlerBox{RoundToShort(p[0].x), RoundToShort(p[0].y), RoundToShort(p[1].x), RoundToShort(p[1].y)};
}

// A larger parameter gives a smaller step and a coarser pattern. Parameter 0 on a frame of 100
// pixels gives 65280 / 100 = 652, nearly the whole 16-bit range across the frame; 255 gives 0. The
// frame must not be 0.
uint16_t Step(uint8_t param, int32_t frame) {
  return uint16_t(uint16_t((255 - param) * (256 - param)) / uint16_t(frame));
}

}  // namespace

// Leaves the DC in MM_TEXT with zero origins, so a caller that still needs its mapping has to save
// it first.
void RenderHandlerTexture(HDC dc, const POINT* points, int count, const HandlerBox& polygonBox) {
  if (!points || count < 3 || !NoiseTableReady()) return;
  HandlerRenderState& s = Handler;
  std::unique_ptr<TextureRun> owned(new (std::nothrow) TextureRun{});
  if (!owned) return;
  TextureRun& r = *owned;
  r.dc = dc;
  r.style = short(s.texture.style);
  r.display = s.deviceKind == kDeviceDisplay || IsPostScriptDevice(dc);
  // The reference mapping, kept for the cached picture's drawing points.
  r.windowOrg = Unpack(GetWindowOrg(dc));
  r.windowExt = Unpack(GetWindowExt(dc));
  r.viewportOrg = Unpack(GetViewportOrg(dc));
  r.viewportExt = Unpack(GetViewportExt(dc));
  r.cached = s.cached.active;
  const bool page = s.texture.style <= kLastStyle && (s.texture.flags & kTextureAlignPage);
  // Page alignment uses a fixed square of 216 units, three quarters of an inch, so separate
  // polygons share one pattern. Otherwise the pattern scales with the polygon's own box.
  const HandlerBox frame = page ? DeviceBox(dc, -kPageSquare, kPageSquare, kPageSquare, -kPageSquare)
                                : DeviceBox(dc, polygonBox.x1, polygonBox.y1, polygonBox.x2, polygonBox.y2);
  r.x1 = frame.x1;
  r.y1 = frame.y1;
  // The longer side serves both steps. Adding 1 keeps it above zero and the cap keeps it within 16
  // bits, because Step divides by it as a 16-bit value.
  const int32_t side = std::min<int32_t>(
      std::max(std::abs(frame.x2 - frame.x1) + 1, std::abs(frame.y2 - frame.y1) + 1), 0xFFFF);
  r.su = Step(s.texture.params[0], side);
  r.sv = Step(s.texture.params[1], side);
  BuildRamp(r, s.texture);
  r.format = FormatOfDevice();
  SetUpHeader(r);
  std::vector<POINT> device(points, points + count);
  LPtoDP(dc, device.data(), count);
  RECT clip = s.visible;
  // The texture is written in device pixels.
  SetMapMode(dc, MM_TEXT);
  SetWindowOrg(dc, 0, 0);
  SetViewportOrg(dc, 0, 0);
  const short kept = s.colorMode;
  // The finer mode lasts only for this fill. Both cube modes lead to the same pixel format, so the
  // header built above still fits.
  if (s.colorMode == kModeCube) SetHandlerColorMode(kModeCubeFine);
  run = &r;
  ScanFillPolygon(short(std::min(count, 0x7FFF)), device.data(), &clip, SpanOfRun);
  run = nullptr;
  if (s.colorMode == kModeCubeFine && kept == kModeCube) SetHandlerColorMode(kModeCube);
}

// ---- the cached picture

uint32_t PackedDibBytes(const uint8_t* dib, uint32_t available) {
  if (!dib || available < sizeof(BITMAPINFOHEADER)) return 0;
  const BITMAPINFOHEADER h = ReadDibHeader(dib);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > available || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biPlanes != 1)
    return 0;
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return 0;
  uint64_t colours = bits == 24 ? 0 : h.biClrUsed ? h.biClrUsed : (uint64_t(1) << bits);
  const uint64_t height = uint64_t(std::abs(int64_t(h.biHeight)));
  const uint64_t rowBytes = ((uint64_t(bits) * uint64_t(h.biWidth) + 31) / 32) * 4;
  // A size of 0 means "as the header says": the rows' bytes.
  uint64_t image = h.biSizeImage ? h.biSizeImage : rowBytes * height;
  // An uncompressed picture that states too small a size is measured by its rows. 10 by 10 pixels
  // at 8 bits with a full table need 40 + 1024 + 120 = 1184 bytes.
  if (h.biCompression == kBiRgb && image < rowBytes * height) image = rowBytes * height;
  const uint64_t total = uint64_t(h.biSize) + colours * 4 + image;
  return total <= available ? uint32_t(total) : 0;
}

// On success the block stays locked until ReleaseCachedBitmap. A picture that fails the header
// check is freed here, so its handle is no longer valid for the caller. The equal-coordinate tests
// protect the divisions below.
int SetUpCachedBitmap(HGLOBAL block, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  CachedBitmap& c = Handler.cached;
  if (c.active) return 0;
  const DWORD size = GlobalSize(block);
  const uint8_t* dib = size ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
  if (!dib) return 0;
  const BITMAPINFOHEADER h = ReadDibHeader(dib);
  if (h.biCompression != kBiRgb || !PackedDibBytes(dib, size) || x2 == x1 || y2 == y1) {
    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
  }
  c.block = block;
  c.dib = dib;
  c.bitsPerPixel = int16_t(h.biBitCount);
  c.tableEntries = h.biBitCount == 24 ? 0 : h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
  c.table = dib + h.biSize;
  c.bits = c.table + 4 * c.tableEntries;
  c.rowBytes = ((int32_t(h.biBitCount) * h.biWidth + 31) / 32) * 4;
  c.width = h.biWidth;
  c.height = std::abs(h.biHeight);
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x2;
  c.y2 = y2;
  // Using width - 1 puts the box edges on the first and last column: 101 pixels over 1000 units
  // give 0.1, so x2 lands on column 100.
  c.kx = double(c.width - 1) / double(x2 - x1);
  c.ky = double(c.height - 1) / double(y2 - y1);
  c.active = true;
  return 1;
}

int32_t CachedBitmapColorAt(int32_t x, int32_t y) {
  const CachedBitmap& c = Handler.cached;
  if (!c.active) return -1;
  // The vertical distance is taken from y2, so y2 reads the first row in memory and y1 the last.
  const double fx = double(x - c.x1) * c.kx, fy = double(c.y2 - y) * c.ky;
  if (fx < 0 || fy < 0 || fx >= c.width || fy >= c.height) return -1;
  const int32_t px = int32_t(fx), py = int32_t(fy);
  if (px > c.width - 1 || py > c.height - 1) return -1;
  const uint8_t* row = c.bits + size_t(py) * size_t(c.rowBytes);
  uint32_t index = 0;
  switch (c.bitsPerPixel) {
    case 24: {
      const uint8_t* p = row + 3 * px;
      return int32_t(RGB(p[2], p[1], p[0]));
    }
    case 8: index = row[px]; break;
    case 4: index = (px & 1) ? (row[px / 2] & 0x0F) : (row[px / 2] >> 4); break;
    // The leftmost pixel is the highest bit: column 10 is bit 5 of byte 1.
    default: index = (row[px / 8] >> (7 - (px & 7))) & 1; break;
  }
  // A picture may state fewer table entries than its depth allows, so an index can lie beyond the
  // table.
  if (index >= c.tableEntries) return -1;
  const uint8_t* e = c.table + 4 * index;
  return int32_t(RGB(e[2], e[1], e[0]));
}

// Unlocks the block but keeps its handle for DiscardCachedBitmap to free. Clearing active keeps a
// second call from unlocking again.
void ReleaseCachedBitmap() {
  CachedBitmap& c = Handler.cached;
  if (c.active && c.block) GlobalUnlock(c.block);
  const HGLOBAL block = c.block;
  c = CachedBitmap{};
  c.block = block;
}

// Releasing first unlocks the block before it is freed; clearing the handle afterwards keeps a
// repeated call from freeing it twice.
void DiscardCachedBitmap() {
  ReleaseCachedBitmap();
  CachedBitmap& c = Handler.cached;
  if (c.block) GlobalFree(c.block);
  c = CachedBitmap{};
}
