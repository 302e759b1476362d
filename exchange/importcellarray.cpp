// The import device's cell arrays: a bitmap arrives as begin cell array,
// one or more CELL ARRAY bands and end cell array, and becomes one bitmap
// object of the drawing. The bands fill a DIB (rows bottom up) from the
// bottom or from the top, as the first band's place in the array's box
// shows. A cell array element outside such a bracket is a bitmap of one
// band.
//
// Every size comes from the stream: a band is taken only as far as the
// pixel block has room and the element holds its cells.
#include "exchange/importdevice.h"

#include <cgicurves.h>
#include <cgipacket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "exchange/importreceiver.h"
#include "exchange/importsink.h"

namespace {

using namespace cgi;

constexpr int16_t kErrorNotBuilt = 300;
constexpr uint32_t kDibHeaderBytes = 40;
constexpr uint32_t kBandCellsAt = 20;  // P, Q, R, nx, ny, precision, mode
// The largest pixel block a stream may ask for.
constexpr uint64_t kMostPixelBytes = 32u << 20;
constexpr int kOrderUndecided = -1, kBottomFirst = 0, kTopFirst = 1;

struct CellArray {
  bool begun;  // from begin cell array to end cell array
  HGLOBAL header, pixels;
  bool colorsPending;
  int16_t left, top, right, bottom;
  int32_t width, height;  // the bitmap's placement: the last band's width, the bands' heights
  int16_t columns, rows, precision;
  uint32_t rowBytes, imageBytes;
  uint32_t offset;  // where the next band goes
  int order;
};
CellArray g_array{};


void Push300() { PushImportError(kErrorNotBuilt); }

void FreeBlock(HGLOBAL& h) {
  if (h) GlobalFree(h);
  h = HGLOBAL();
}

void Forget() {
  FreeBlock(g_array.header);
  FreeBlock(g_array.pixels);
  g_array = CellArray{};
}

// DIBs of the import have 1, 4 or 8 bits per cell with a colour table, or
// 24 bits without one.
bool UsablePrecision(int16_t p) { return p == 1 || p == 4 || p == 8 || p == 24; }
uint32_t ColorCount(int16_t p) { return p <= 8 ? 1u << p : 0u; }
uint32_t RowBytes(int32_t columns, int16_t p) { return uint32_t((int64_t(p) * columns + 31) / 32 * 4); }

void WriteColors(uint8_t* header) {
  for (uint32_t i = 0; i < ColorCount(g_array.precision); ++i) {
    const uint8_t* rgb = ImportColorTable + 4 * i;
    uint8_t* e = header + kDibHeaderBytes + 4 * i;
    e[0] = rgb[2];
    e[1] = rgb[1];
    e[2] = rgb[0];
    e[3] = 0;
  }
}

bool MakeHeader() {
  uint32_t colors = ColorCount(g_array.precision);
  g_array.header = GlobalAlloc(GHND, kDibHeaderBytes + 4 * colors);
  auto* h = g_array.header ? static_cast<uint8_t*>(GlobalLock(g_array.header)) : nullptr;
  if (!h) return false;
  PutLe32(h, kDibHeaderBytes);
  PutLe32(h + 4, uint32_t(g_array.columns));
  PutLe32(h + 8, uint32_t(g_array.rows));
  PutLe16(h + 12, 1);
  PutLe16(h + 14, uint16_t(g_array.precision));
  PutLe32(h + 16, 0);  // no compression
  PutLe32(h + 20, g_array.imageBytes);
  PutLe32(h + 24, 0);
  PutLe32(h + 28, 0);
  PutLe32(h + 32, colors);
  PutLe32(h + 36, colors);
  WriteColors(h);
  GlobalUnlock(g_array.header);
  return true;
}

// The colour table may change between begin cell array and the first band.
void RefreshColors() {
  if (!g_array.colorsPending) return;
  g_array.colorsPending = false;
  auto* h = g_array.header ? static_cast<uint8_t*>(GlobalLock(g_array.header)) : nullptr;
  if (!h) return;
  WriteColors(h);
  GlobalUnlock(g_array.header);
}

void Begin(CgiPoint16 pqr[3], int16_t columns, int16_t rows, int16_t precision) {
  Forget();
  g_array.begun = true;
  g_array.colorsPending = true;
  ImportVdcToDrawing(3, pqr);
  OffsetChartPicture(3, pqr);
  g_array.left = std::min(pqr[0].x, pqr[1].x);
  g_array.top = std::max(pqr[0].y, pqr[1].y);
  g_array.right = std::max(pqr[0].x, pqr[1].x);
  g_array.bottom = std::min(pqr[0].y, pqr[1].y);
  g_array.columns = columns;
  g_array.rows = rows;
  g_array.precision = precision;
  g_array.order = kOrderUndecided;
  uint64_t image = uint64_t(RowBytes(columns, precision)) * uint64_t(rows > 0 ? rows : 0);
  if (columns < 1 || rows < 1 || !UsablePrecision(precision) || image > kMostPixelBytes) {
    Push300();
    return;
  }
  g_array.rowBytes = RowBytes(columns, precision);
  g_array.imageBytes = uint32_t(image);
  if (!MakeHeader()) {
    Push300();
    return;
  }
  g_array.pixels = GlobalAlloc(GHND, g_array.imageBytes);
  if (!g_array.pixels) Push300();
  g_array.offset = g_array.imageBytes;
}

// Moves a band edge by one VDC unit before the mapping and back by one
// drawing unit after it, so that adjacent bands share their boundary row.
void MapBandCorners(CgiPoint16 pqr[3]) {
  GdiDevice* d = ImportDevice();
  const int16_t* e = d->vdcExtent;
  int16_t largerY = std::max(e[1], e[3]);
  int moved = -1;
  if (pqr[0].y > pqr[1].y && pqr[0].y < largerY) moved = 0;
  else if (pqr[0].y < pqr[1].y && pqr[1].y < largerY) moved = 1;
  if (moved >= 0) pqr[moved].y = int16_t(pqr[moved].y + 1);
  ImportVdcToDrawing(3, pqr);
  if (moved >= 0) {
    bool downward = d->deviceViewport[3] < d->deviceViewport[1];
    pqr[moved].y = cgicurves::Hold16(int32_t(pqr[moved].y) + (downward ? 1 : -1));
  }
  OffsetChartPicture(3, pqr);
}

// Copies the band's rows (in the element's order) into the pixel block:
// bottom first from the running offset up, top first from it down. Rows the
// block has no room for are left out.
void StoreBand(uint8_t* pixels, const uint8_t* cells, int16_t rows, bool firstRowOnTop) {
  uint32_t r = g_array.rowBytes;
  uint32_t room = g_array.order == kBottomFirst ? g_array.imageBytes - g_array.offset : g_array.offset;
  uint32_t fit = std::min<uint32_t>(uint32_t(rows), room / r);
  // The band's rows bottom up: k = 0 is its bottom row.
  auto bandRow = [&](uint32_t k) { return cells + size_t(firstRowOnTop ? rows - 1 - k : k) * r; };
  if (g_array.order == kBottomFirst) {
    for (uint32_t k = 0; k < fit; ++k) std::memcpy(pixels + g_array.offset + size_t(k) * r, bandRow(k), r);
    g_array.offset += fit * r;
  } else {
    g_array.offset -= fit * r;
    for (uint32_t j = 0; j < fit; ++j)
      std::memcpy(pixels + g_array.offset + size_t(j) * r, bandRow(uint32_t(rows) - fit + j), r);
  }
}

void Band(const uint8_t* packet) {
  const uint8_t* p = PacketPayload(packet);
  CgiPoint16 pqr[3] = {{PayloadWord(p, 0), PayloadWord(p, 1)}, {PayloadWord(p, 2), PayloadWord(p, 3)}, {PayloadWord(p, 4), PayloadWord(p, 5)}};
  int16_t columns = PayloadWord(p, 6), rows = PayloadWord(p, 7), precision = PayloadWord(p, 8);
  RefreshColors();
  // A band whose cells lie behind an address (a negative precision) is not
  // taken: a stream could name any address. A band of another column count
  // or precision than the bitmap's would misplace every row.
  if (precision < 0 || columns != g_array.columns || precision != g_array.precision || rows < 1) {
    Push300();
    return;
  }
  uint64_t bandBytes = uint64_t(g_array.rowBytes) * uint32_t(rows);
  if (PacketLength(packet) < kBandCellsAt + bandBytes) {
    Push300();
    return;
  }
  bool firstRowOnTop = pqr[0].y > pqr[1].y;
  MapBandCorners(pqr);
  auto* pixels = g_array.pixels ? static_cast<uint8_t*>(GlobalLock(g_array.pixels)) : nullptr;
  if (!pixels) {
    Push300();
    return;
  }
  int32_t h = std::abs(int32_t(pqr[0].y) - pqr[1].y);
  g_array.width = std::abs(int32_t(pqr[0].x) - pqr[1].x);
  g_array.height += h;
  if (g_array.order == kOrderUndecided) {
    int32_t boxMiddle = (int32_t(g_array.bottom) + g_array.top) / 2;
    int32_t bandMiddle = std::min(pqr[0].y, pqr[1].y) + h / 2;
    g_array.order = boxMiddle > bandMiddle ? kBottomFirst : kTopFirst;
    if (g_array.order == kBottomFirst) g_array.offset = 0;
  }
  StoreBand(pixels, p + kBandCellsAt, rows, firstRowOnTop);
  GlobalUnlock(g_array.pixels);
}

void End() {
  // An end without a begin, a repeated end among them, or a begin whose
  // blocks could not be had.
  if (!g_array.begun || !g_array.header || !g_array.pixels) {
    Push300();
    Forget();
    return;
  }
  uint16_t result = InsertImportedBitmap(g_array.header, g_array.pixels, g_array.left, g_array.top,
                                         cgicurves::Hold16(g_array.width), cgicurves::Hold16(g_array.height));
  // Once inserted the blocks are the drawing's; only when the object could
  // not be built are they still ours to free.
  if (result == 1) {
    Forget();
  } else {
    g_array = CellArray{};
  }
  if (result) Push300();
}

}  // namespace

void BeginImportCellArray(const CgiPoint16* pqr, const uint8_t* data, uint16_t bytes) {
  if (!ImportDevice() || !pqr) return;
  if (!data || bytes < 6) {
    Forget();
    Push300();
    return;
  }
  CgiPoint16 corners[3] = {pqr[0], pqr[1], pqr[2]};
  Begin(corners, PayloadWord(data, 0), PayloadWord(data, 1), int16_t(std::abs(int(PayloadWord(data, 2)))));
}

void ImportCellArrayBand(const uint8_t* packet) {
  if (!ImportDevice() || PacketLength(packet) < kBandCellsAt) return;
  if (g_array.begun) {
    if (g_array.pixels) Band(packet);
    else Push300();
    return;
  }
  // A cell array element on its own is a bitmap of one band.
  const uint8_t* p = PacketPayload(packet);
  CgiPoint16 pqr[3] = {{PayloadWord(p, 0), PayloadWord(p, 1)}, {PayloadWord(p, 2), PayloadWord(p, 3)}, {PayloadWord(p, 4), PayloadWord(p, 5)}};
  Begin(pqr, PayloadWord(p, 6), PayloadWord(p, 7), PayloadWord(p, 8));
  if (!g_array.pixels) {
    Forget();
    return;
  }
  Band(packet);
  End();
}

void EndImportCellArray() {
  if (ImportDevice()) End();
}

void DropImportCellArray() { Forget(); }
