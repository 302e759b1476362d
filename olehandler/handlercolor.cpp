// The colour side of a draw: which output colour mode the device gets,
// the pens and brushes of the metafile made for that mode, the DIBs
// dithered for a palette display, and the F12 abort.
#include <win16/ole1.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "olehandler/handlerrender.h"
#include "render/dither.h"
#include "render/outputpalette.h"
#include "render/renderstate.h"

// Decides how colours reach one output device and holds the draw state that the texture code also
// reads. ChooseOutputColorMode inspects the DC and its palette and stores a mode; pens, brushes
// and DIBs are converted by that stored mode, so the choice has to come first. Component modes
// turn a colour into a palette index, cube modes dither it or pick a near palette entry, and the
// other modes pass pens and brushes through unchanged. The abort flag latches: once F12 is seen,
// later checks answer true without asking the keyboard.
HandlerRenderState Handler{};

namespace {

constexpr int kPaletteEntries = 256;
// The colour-cube entries compared with the device palette.
constexpr int kCubeCompareFirst = 10, kCubeCompareLast = 235;
constexpr int kStandardColors = 16;

bool ComponentMode(short mode) { return mode == kModeRed || mode == kModeGreen || mode == kModeBlue; }
bool CubeMode(short mode) { return mode == kModeCube || mode == kModeCubeFine; }

uint8_t ComponentByte(COLORREF c) {
  switch (Handler.colorMode) {
    case kModeRed: return GetRValue(c);
    case kModeGreen: return GetGValue(c);
    default: return GetBValue(c);
  }
}

// DIB rows are padded to whole 32-bit units: 10 pixels at 4 bits are 40 bits and take 8 bytes.
int32_t RowBytes(int32_t width, int bits) { return ((int32_t(bits) * width + 31) / 32) * 4; }

}  // namespace

void SetHandlerColorMode(short mode) {
  Handler.colorMode = mode;
  // The program's pen, brush and dither units read the renderer's mode word.
  Render.colorMode = mode;
}

bool IsMetafileDc(HDC dc) { return OleIsDcMeta(dc) != FALSE; }

bool HandlerAbortPressed() {
  if (Handler.abort) return true;
  if (GetAsyncKeyState(VK_F12) & 0x8000) Handler.abort = true;
  return Handler.abort;
}

// True only when entries 10 to 235 equal the colour cube. When they differ it also records a
// single-component ramp in Handler; the early returns leave those flags alone, so the caller
// clears them first.
bool IsProgramPaletteRealized(HDC dc) {
  HandlerRenderState& s = Handler;
  // The DC's palette is what selecting the stock one hands back.
  HPALETTE current = SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  if (!current) return false;
  SelectPalette(dc, current, FALSE);
  if (GetPaletteEntries(current, 0, 0, nullptr) < UINT(kPaletteEntries)) return false;
  PALETTEENTRY device[kPaletteEntries]{};
  GetPaletteEntries(current, 0, kPaletteEntries, device);
  PALETTEENTRY cube[kPaletteEntries]{};
  BuildColorCubePalette(cube);
  bool same = true;
  for (int i = kCubeCompareFirst; i <= kCubeCompareLast && same; ++i)
    same = device[i].peRed == cube[i].peRed && device[i].peGreen == cube[i].peGreen &&
           device[i].peBlue == cube[i].peBlue;
  if (same) return true;
  bool red = true, green = true, blue = true;
  for (int i = 0; i < kPaletteEntries; ++i) {
    // A component ramp holds the value i at index i, so entry 200 has red 200; one deviating entry
    // rules the component out.
    red = red && device[i].peRed == i;
    green = green && device[i].peGreen == i;
    blue = blue && device[i].peBlue == i;
  }
  // A ramp in two components or more is a grey ramp: no single component.
  if (int(red) + int(green) + int(blue) >= 2) red = green = blue = false;
  s.componentRed = red;
  s.componentGreen = green;
  s.componentBlue = blue;
  return false;
}

short ChooseOutputColorMode(HDC dc) {
  HandlerRenderState& s = Handler;
  const int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
  // The count is two to the power of the pixel depth, so 8 bits give 256. From 32 bits on the
  // shift would not fit, and 0 stands for that case.
  s.deviceColors = bits >= 32 ? 0 : int32_t(1) << bits;
  s.componentRed = s.componentGreen = s.componentBlue = false;
  bool passed = false;
  if (s.deviceKind != kDeviceMetafile) {
    const bool realized = IsProgramPaletteRealized(dc);
    passed = realized && s.deviceKind == kDeviceDisplay && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) &&
             GetDeviceCaps(dc, SIZEPALETTE) >= kPaletteEntries;
  }
  const bool component = s.componentRed || s.componentGreen || s.componentBlue;
  // A component ramp qualifies without the display and palette tests that the colour cube has to
  // pass.
  if (component) passed = true;
  // The pattern DIB is requested only once a palette mode has qualified; without it the draw falls
  // back to direct colour.
  s.dither = passed && AllocPatternDib() != 0;
  if (!s.dither)
    SetHandlerColorMode(kModeDirect);
  else if (s.componentRed)
    SetHandlerColorMode(kModeRed);
  else if (s.componentGreen)
    SetHandlerColorMode(kModeGreen);
  else if (s.componentBlue)
    SetHandlerColorMode(kModeBlue);
  else
    SetHandlerColorMode(kModeCube);
  return s.colorMode;
}

COLORREF ComponentColor(COLORREF colour) {
  if (!ComponentMode(Handler.colorMode)) return colour;
  // On a ramp palette the component byte is itself the index: RGB(200, 10, 10) in red mode becomes
  // index 200.
  return PALETTEINDEX(ComponentByte(colour));
}

// In the cube modes only solid pens with a plain RGB colour are matched to the palette. A nonzero
// top byte marks a colour that is already a palette reference, so it is kept.
HPEN CreateModePen(const LOGPEN& pen) {
  LOGPEN p = pen;
  if (ComponentMode(Handler.colorMode))
    p.lopnColor = ComponentColor(p.lopnColor);
  else if (CubeMode(Handler.colorMode) && p.lopnStyle == PS_SOLID && (p.lopnColor >> 24) == 0)
    p.lopnColor = PALETTEINDEX(FindNearestPaletteEntry(GetRValue(p.lopnColor), GetGValue(p.lopnColor),
                                                       GetBValue(p.lopnColor)));
  return CreatePenIndirect(&p);
}

HBRUSH CreateModeBrush(const LOGBRUSH& brush) {
  LOGBRUSH b = brush;
  if (ComponentMode(Handler.colorMode)) {
    b.lbColor = ComponentColor(b.lbColor);
  } else if (CubeMode(Handler.colorMode) && b.lbStyle == BS_SOLID && (b.lbColor >> 24) == 0) {
    return CreateDitherBrush(b.lbColor, Handler.colorMode == kModeCubeFine ? 4 : 2);
  }
  return CreateBrushIndirect(&b);
}

int WriteDeviceDib(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                   int sourceHeight, const uint8_t* bits, const BITMAPINFO* info, DWORD rop) {
  if (!bits || !info) return 0;
  const BITMAPINFOHEADER& source = info->bmiHeader;
  // Size and position are worked out in device pixels while the DC's own mapping still applies;
  // the absolute differences allow for axes that run backwards.
  POINT corners[2] = {{x, y}, {x + width, y + height}};
  LPtoDP(dc, corners, 2);
  const int32_t w = std::abs(corners[1].x - corners[0].x), h = std::abs(corners[1].y - corners[0].y);
  // The dither routine takes 16-bit sizes, so larger targets are refused before the casts could
  // cut them off.
  if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) return 0;
  const bool cube = CubeMode(Handler.colorMode);
  const int depth = cube ? 8 : 4;
  const int colours = cube ? kPaletteEntries : kStandardColors;
  // With DIB_PAL_COLORS the table holds 256 two-byte palette indices, 512 bytes; otherwise it
  // holds 16 four-byte colours, 64 bytes.
  const int tableBytes = cube ? colours * 2 : colours * 4;
  const int32_t rowBytes = RowBytes(w, depth);
  std::vector<uint8_t> target;
  try {
    target.assign(sizeof(BITMAPINFOHEADER) + size_t(tableBytes) + size_t(rowBytes) * size_t(h), 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = WORD(depth);
  header.biCompression = BI_RGB;
  header.biSizeImage = DWORD(rowBytes * h);
  header.biClrUsed = DWORD(colours);
  std::memcpy(target.data(), &header, sizeof header);
  uint8_t* table = target.data() + sizeof header;
  FillStandardColorTable(table, Handler.colorMode);
  uint8_t* targetBits = table + tableBytes;
  // The source's full colour table, so every pixel value has an entry.
  uint8_t sourceTable[kPaletteEntries * 4]{};
  if (source.biBitCount <= 8)
    CopyFullColorTable(reinterpret_cast<const uint8_t*>(info) + source.biSize, source, sourceTable);
  const int32_t sourceRowBytes = RowBytes(source.biWidth, source.biBitCount);
  // A failed conversion returns before SaveDC, so there is no DC state to restore.
  if (!DitherBitmapInMode(Handler.colorMode, bits, sourceTable, int16_t(source.biBitCount), sourceRowBytes,
                          int16_t(sourceX), int16_t(sourceY), int16_t(sourceWidth), int16_t(sourceHeight),
                          targetBits, int16_t(depth), rowBytes, int16_t(w), int16_t(h)))
    return 0;
  // The copy is drawn 1:1 in device pixels.
  SaveDC(dc);
  // With MM_TEXT and both origins at zero, logical and device coordinates coincide, so the corners
  // converted earlier can be used directly.
  SetMapMode(dc, MM_TEXT);
  SetWindowOrg(dc, 0, 0);
  SetViewportOrg(dc, 0, 0);
  const int left = std::min(corners[0].x, corners[1].x), top = std::min(corners[0].y, corners[1].y);
  const int drawn = StretchDIBits(dc, left, top, w, h, 0, 0, w, h, targetBits,
                                  reinterpret_cast<const BITMAPINFO*>(target.data()),
                                  cube ? DIB_PAL_COLORS : DIB_RGB_COLORS, rop);
  RestoreDC(dc, -1);
  return drawn;
}
