// Drawing a bitmap atom's image: the mapping of its frame and corner, the
// raster operation, the visible part on the screen (from the cache of
// dithered copies on palette displays), the print path with its plate
// conversion, and the banded draw for printers with small buffers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/busy.h"
#include "base/globalblock.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "model/bitmaps.h"
#include "model/geometry.h"
#include "render/bitmapdraw.h"
#include "render/bitmapobjects.h"
#include "render/dither.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/plates.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"

namespace {

constexpr DWORD kRopDSxn = 0x00990066;
constexpr DWORD kBandBudgetBytes = 0xC000;
constexpr int32_t kMaxDibSide = 0x7FFF;
constexpr char kCropStart[] = "ZMC scrp";
constexpr char kCropEnd[] = "ZMC ecrp";
constexpr int kCommentBytes = 8;

}  // namespace

uint16_t GetCurrentPlateBit() {
  const PlateRecord* plate = CurrentPlate();
  return plate ? uint16_t(kPlateBitBase | uint8_t(plate->bit)) : kPlateBitBase;
}

void NullBitmapUpdate(int16_t) {}

// ---- The DIB as drawn -------------------------------------------------------------------

int32_t DibRowBytes(int32_t width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

bool ReadDrawableDib(HGLOBAL header, HGLOBAL bits, const uint8_t* headerBytes, DrawableDib* out) {
  DWORD headerSize = GlobalSize(header);
  if (headerSize < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h = ReadDibHeader(headerBytes);
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > headerSize || h.biPlanes != 1 || h.biCompression != BI_RGB)
    return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return false;
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > kMaxDibSide || h.biHeight > kMaxDibSide) return false;
  uint32_t colours = h.biBitCount > 8 ? 0 : DibColorCount(h);
  if (uint64_t(h.biSize) + 4ull * colours > headerSize) return false;
  int32_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
  if (uint64_t(rowBytes) * uint64_t(h.biHeight) > GlobalSize(bits)) return false;
  // The drawn header is a copy with a full table, so that every pixel value
  // has a colour and bands can change its height.
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biSizeImage = 0;
  h.biClrUsed = colours;
  h.biClrImportant = 0;
  std::memset(out->info, 0, sizeof out->info);
  WriteDibHeader(out->info, h);
  if (colours) CopyFullColorTable(headerBytes + ReadDibHeader(headerBytes).biSize, h, out->info + kDibHeaderBytes);
  out->header = h;
  out->rowBytes = rowBytes;
  return true;
}

const BITMAPINFO* DrawableInfo(const DrawableDib& dib) { return reinterpret_cast<const BITMAPINFO*>(dib.info); }

namespace {

// ---- The raster operation ------------------------------------------------------------------

DWORD ChooseRop(const BitmapDrawRequest& rq, const DrawableDib& dib) {
  if (!rq.deviceFlag) {
    int rop2 = GetROP2(rq.dc);
    if (rop2 == R2_NOTXORPEN) return kRopDSxn;
    if (rop2 == R2_WHITE) return WHITENESS;
  }
  if (dib.header.biBitCount == 1) {
    // Black ink on white paper; the white pixels leave what lies below.
    SetTextColor(rq.dc, RGB(0, 0, 0));
    SetBkColor(rq.dc, RGB(255, 255, 255));
    SetBkMode(rq.dc, OPAQUE);
    return SRCAND;
  }
  return SRCCOPY;
}

// ---- The screen path -----------------------------------------------------------------------

RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

int32_t FloorDiv(int64_t a, int64_t b) { return int32_t(a >= 0 ? a / b : -((-a + b - 1) / b)); }
int32_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The client area of the view being drawn; without one the clip alone.
RECT ViewClient(const RECT& clip) {
  short slot = Render.viewSlot;
  if (slot < 0 || slot >= kViewSlotCount || !ViewSlots[slot].inUse) return clip;
  const WordRect& c = ViewSlots[slot].client;
  return RECT{c.left, c.top, c.right, c.bottom};
}

// Draws the visible part of the image only: the source pixels that reach
// the visible rectangle, at the place a whole-image draw would put them.
// 1 when drawn (or nothing is visible), 0 when the draw failed.
int DrawVisiblePart(const BitmapDrawRequest& rq, const DrawableDib& dib, HGLOBAL bitsHandle, const uint8_t* bits,
                    DWORD rop) {
  const int32_t W = dib.header.biWidth, H = dib.header.biHeight;
  const int32_t Dw = rq.destWidth, Dh = rq.destHeight;
  if (Dw <= 0 || Dh <= 0) return 0;
  RECT dest{rq.destX, rq.destY, rq.destX + Dw, rq.destY + Dh};
  RECT v = Intersect(Intersect(dest, ViewClient(rq.clip)), rq.clip);
  if (IsEmpty(v)) return 1;
  VisiblePart part{};
  part.sourceX = std::max(0, FloorDiv(int64_t(v.left - rq.destX) * W, Dw));
  int32_t sx1 = std::min(W, CeilDiv(int64_t(v.right - rq.destX) * W, Dw));
  int32_t ty0 = std::max(0, FloorDiv(int64_t(v.top - rq.destY) * H, Dh));
  int32_t ty1 = std::min(H, CeilDiv(int64_t(v.bottom - rq.destY) * H, Dh));
  if (sx1 <= part.sourceX || ty1 <= ty0) return 1;
  part.sourceWidth = sx1 - part.sourceX;
  part.sourceHeight = ty1 - ty0;
  part.sourceY = H - ty1;  // DIB rows count from the bottom
  part.x = rq.destX + int32_t(int64_t(part.sourceX) * Dw / W);
  part.y = rq.destY + int32_t(int64_t(ty0) * Dh / H);
  part.width = rq.destX + int32_t(int64_t(sx1) * Dw / W) - part.x;
  part.height = rq.destY + int32_t(int64_t(ty1) * Dh / H) - part.y;
  if (part.width <= 0 || part.height <= 0) return 1;
  short mode = Render.colorMode;
  if ((mode == kColorModePalette || mode == kColorModeCube || mode == kColorModeSixteen) && dib.header.biBitCount >= 2)
    return DrawCachedBitmap(rq.dc, dib, bitsHandle, bits, part, mode, rop);
  return StretchDIBits(rq.dc, part.x, part.y, part.width, part.height, part.sourceX, part.sourceY, part.sourceWidth,
                       part.sourceHeight, bits, DrawableInfo(dib), DIB_RGB_COLORS, rop) != 0;
}

// ---- The banded draw ------------------------------------------------------------------------

// Draws the image from the top down in bands of at most the budget's device
// bytes; with deviceFlag in one piece, converted for the output mode.
void DrawBanded(BitmapDrawRequest& rq, DrawableDib& dib, const uint8_t* bits, DWORD rop) {
  const int32_t W = dib.header.biWidth, H = dib.header.biHeight;
  const int32_t Dw = rq.destWidth, Dh = rq.destHeight;
  if (rq.deviceFlag) {
    int lines = StretchDibForOutput(rq.dc, rq.destX, rq.destY, Dw, Dh, 0, 0, W, H, bits, DrawableInfo(dib),
                                    DIB_RGB_COLORS, rop);
    CheckUserAbort();
    if (lines) rq.done = 1;
    return;
  }
  const int32_t r = dib.rowBytes;
  int32_t deviceBits = std::max(1, GetDeviceCaps(rq.dc, PLANES) * GetDeviceCaps(rq.dc, BITSPIXEL));
  int32_t d = std::max(4, DibRowBytes(std::abs(Dw), deviceBits));
  int32_t budget = int32_t(kBandBudgetBytes), rows = 0;
  OwnedGlobal band;
  while (!band.handle) {
    rows = std::min(budget / d, H);
    if (rows < 1) return;
    band.handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(rows) * DWORD(r));
    if (!band.handle) budget -= r;
  }
  GlobalLockRef lock(band.handle);
  auto* bandBits = lock.As<uint8_t>();
  if (!bandBits) return;
  DrawableDib bandDib = dib;
  int64_t total = 0;
  for (int32_t doneRows = 0; doneRows < H;) {
    int32_t n = std::min(rows, H - doneRows);
    // Image rows doneRows .. doneRows + n - 1 from the top are memory rows
    // H - doneRows - n .. H - doneRows - 1 of the bottom-up DIB.
    std::memcpy(bandBits, bits + size_t(H - doneRows - n) * size_t(r), size_t(n) * size_t(r));
    bandDib.header.biHeight = n;
    bandDib.header.biSizeImage = DWORD(n) * DWORD(r);
    WriteDibHeader(bandDib.info, bandDib.header);
    // Band edges fall on whole units of the destination, so that bands
    // neither overlap nor leave gaps.
    int32_t top = int32_t(int64_t(doneRows) * Dh / H), bottom = int32_t(int64_t(doneRows + n) * Dh / H);
    if (bottom != top)
      total += StretchDIBits(rq.dc, rq.destX, rq.destY + top, Dw, bottom - top, 0, 0, W, n, bandBits,
                             DrawableInfo(bandDib), DIB_RGB_COLORS, rop);
    CheckUserAbort();
    doneRows += n;
  }
  if (total) rq.done = 1;
}

// ---- The print path ----------------------------------------------------------------------

uint16_t PrintConversionCode() {
  switch (Render.colorMode) {
    case kColorModeRedGrey: return BC_RED_GREY;
    case kColorModeGreenGrey: return BC_GREEN_GREY;
    case kColorModeBlueGrey: return BC_BLUE_GREY;
    default: return uint16_t(GetCurrentPlateBit() & 0xFF);
  }
}

bool MonochromeLeftOff(uint16_t code) {
  return code == BC_CYAN || code == BC_MAGENTA || code == BC_YELLOW || code == BC_SPOT;
}

// Blocks of a converted copy, freed when the draw ends.
struct ConvertedCopy {
  OwnedGlobal header;
  OwnedGlobal bits;
  GlobalLockRef headerLock;
  GlobalLockRef bitsLock;
};

// Converts the DIB for the plate or grey channel; false when it is left
// out. A failed conversion leaves the DIB as it is.
bool ConvertForPrint(BitmapDrawRequest& rq, const BitmapEntry& entry, DrawableDib* dib, const uint8_t** bits,
                     ConvertedCopy* copy) {
  uint16_t code = PrintConversionCode();
  if (!code) return true;
  if (dib->header.biBitCount == 1 && MonochromeLeftOff(code)) {
    rq.done = 1;
    return false;
  }
  if (code == BC_SPOT) {
    rq.done = 1;
    return false;
  }
  HGLOBAL header = entry.header, pixels = entry.bits;
  uint8_t* headerBytes = dib->info;
  auto* bitsBytes = const_cast<uint8_t*>(*bits);
  if (!MapBitmapColors(code, &header, &pixels, &headerBytes, &bitsBytes)) return true;
  copy->header.handle = header;
  copy->headerLock.handle = header;
  copy->headerLock.data = headerBytes;
  if (pixels != entry.bits) {
    copy->bits.handle = pixels;
    copy->bitsLock.handle = pixels;
    copy->bitsLock.data = bitsBytes;
  }
  DrawableDib converted{};
  if (ReadDrawableDib(header, pixels, headerBytes, &converted)) {
    *dib = converted;
    *bits = bitsBytes;
  }
  return true;
}

}  // namespace

void DrawBitmap(BitmapDrawRequest* rq) {
  rq->done = 0;
  const BitmapEntry* found = GetBitmapEntry(rq->atom[kBitmapRef]);
  if (!found || !found->header || !found->bits) return;
  const BitmapEntry entry = *found;
  if (rq->destWidth == 0 || rq->destHeight == 0) return;
  GlobalLockRef headerLock(entry.header);
  const auto* headerBytes = headerLock.As<const uint8_t>();
  if (!headerBytes) return;
  DrawableDib dib{};
  if (!ReadDrawableDib(entry.header, entry.bits, headerBytes, &dib)) return;
  DWORD rop = ChooseRop(*rq, dib);

  int saved = SaveDC(rq->dc);
  if (!saved) return;
  GlobalLockRef bitsLock;
  if (IntersectClipRect(rq->dc, rq->clip.left, rq->clip.top, rq->clip.right, rq->clip.bottom) != ERROR &&
      bitsLock.Lock(entry.bits)) {
    const uint8_t* bits = bitsLock.As<const uint8_t>();
    SetStretchBltMode(rq->dc, COLORONCOLOR);
    ConvertedCopy copy;
    bool draw = true;
    if (rq->scaleFlag) {
      draw = ConvertForPrint(*rq, entry, &dib, &bits, &copy);
    } else if (DrawVisiblePart(*rq, dib, entry.bits, bits, rop)) {
      rq->done = 1;
    }
    if (draw && !rq->done) DrawBanded(*rq, dib, bits, rop);
  }
  RestoreDC(rq->dc, saved);
}

// ---- The drawing entry ----------------------------------------------------------------

namespace {

int16_t ClampToCoord(int32_t v) { return int16_t(std::clamp(v, int32_t(-32767), int32_t(32767))); }

POINT MapPoint(int32_t x, int32_t y, double scale) {
  if (scale == 0.0) return MapViewPoint(ClampToCoord(x), ClampToCoord(y));
  POINT p;
  ScalePoint(ClampToCoord(x), ClampToCoord(y), &p, scale);
  return p;
}

int MapLength(int32_t v, double scale) {
  return scale == 0.0 ? MapViewLength(v) : ScaleCoord(scale, ClampToCoord(v));
}

void WriteComment(HDC dc, const char* tag) { Escape(dc, MFCOMMENT, kCommentBytes, tag, nullptr); }

void DrawCropFrame(HDC dc, const uint16_t* atom, double scale) {
  Coord x0 = AtomShort(atom, kBitmapPlacement), x1 = AtomShort(atom, kBitmapPlacement + 1);
  Coord y0 = AtomShort(atom, kBitmapPlacement + 2), y1 = AtomShort(atom, kBitmapPlacement + 3);
  POINT frame[5];
  const Coord corners[5][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  for (int i = 0; i < 5; ++i) ScalePoint(corners[i][0], corners[i][1], &frame[i], scale);
  Polygon(dc, frame, 5);
}

}  // namespace

uint16_t DrawBitmapObject(const uint16_t* atom, HDC dc, double scale, short mode) {
  BitmapDrawRequest rq{};
  std::memcpy(rq.atom, atom, sizeof rq.atom);
  rq.dc = dc;
  rq.deviceFlag = (mode == BO_DEVICE || mode == BO_OBJECT_HANDLER) ? 1 : 0;
  rq.scaleFlag = scale != 0.0 ? 1 : 0;
  int32_t x0 = AtomShort(atom, kBitmapPlacement), x1 = AtomShort(atom, kBitmapPlacement + 1);
  int32_t y0 = AtomShort(atom, kBitmapPlacement + 2), y1 = AtomShort(atom, kBitmapPlacement + 3);
  int32_t dx = AtomShort(atom, kBitmapPlacement + 4), dy = AtomShort(atom, kBitmapPlacement + 5);
  int32_t w = AtomShort(atom, kBitmapPlacement + 6), h = AtomShort(atom, kBitmapPlacement + 7);
  bool cropped = dx != 0 || dy != 0;

  POINT a = MapPoint(x0, y0, scale), b = MapPoint(x1, y1, scale);
  rq.clip = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  POINT corner = MapPoint(x0 + dx, y1 + dy, scale);
  rq.destX = corner.x;
  rq.destY = corner.y;
  rq.destWidth = MapLength(w, scale);
  // Rows run down the device: on the screen y grows downward, on devices
  // (scaled, y upward) the height is negative in logical units.
  rq.destHeight = scale == 0.0 ? MapLength(h, scale) : -MapLength(h, scale);

  bool bracket = mode == BO_OBJECT_HANDLER && cropped && !DeviceReferenceLocked;
  if (bracket) {
    WriteComment(dc, kCropStart);
    DrawCropFrame(dc, atom, scale == 0.0 ? 1.0 : scale);
  }
  BitmapTable(BT_DRAW, &rq);
  if (bracket) WriteComment(dc, kCropEnd);
  return uint16_t(rq.done);
}
