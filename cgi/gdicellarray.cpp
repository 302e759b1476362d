// The built-in device's cell arrays: one element per image, or a begun
// cell array whose bands are gathered into one image; drawn with
// StretchDIBits, optionally with one colour index transparent. The colours
// a picture uses are kept so that its end can hand the host a palette of
// at most 256 colours, reduced by median cut when there were more.
//
// A packet's counts, precision and size are checked against its payload
// before a cell is read: an element that promises more cells than it
// carries draws nothing. Cells given by pointer are taken only on the
// direct road, where the caller shares this address space.
#include "cgi/gdiemulation.h"
#include "cgi/gdihandlers.h"
#include "cgi/gdipicture.h"

#include <cgipacket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cgi {

namespace {

constexpr uint32_t kDibHeaderBytes = 40;
constexpr uint32_t kCellsAt = 20;  // P, Q, R, nx, ny, precision, representation mode
constexpr int16_t kDefaultRopIndex = 3;
constexpr int kPaletteWanted = 255;
constexpr uint32_t kMaxImageBuffer = 256u << 20;  // a larger image is drawn band by band

constexpr DWORD kCellRops[16] = {0x00000042, 0x008800C6, 0x00440328, 0x00CC0020, 0x00220326, 0x00AA0029,
                                 0x00660046, 0x00EE0086, 0x00DD0228, 0x00AA0029, 0x00550009, 0x00DD0228,
                                 0x00330008, 0x00BB0226, 0x007700E6, 0x00FF0062};


// Bits per cell of a precision word; 0 when it is none of 1, 4, 8, 24.
int BitsOf(int16_t precision, bool* byPointer) {
  *byPointer = precision < 0;
  int bits = precision == int16_t(0x8001) ? 1 : std::abs(int(precision));
  return bits == 1 || bits == 4 || bits == 8 || bits == 24 ? bits : 0;
}

uint32_t RowStride(int nx, int bits) { return ((uint32_t(nx) * uint32_t(bits) + 7) / 8 + 3) & ~3u; }

// One image of cells: rows of nx cells, each row padded to 4 bytes.
struct Cells {
  int nx, ny, bits;
  uint32_t stride;
  std::vector<uint8_t> bytes;

  uint32_t Get(int x, int y) const {
    const uint8_t* row = bytes.data() + size_t(y) * stride;
    switch (bits) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
      case 4: return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 0xF;
      case 8: return row[x];
    }
    const uint8_t* c = row + 3 * x;
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
  }
  void Set(int x, int y, uint32_t v) {
    uint8_t* row = bytes.data() + size_t(y) * stride;
    switch (bits) {
      case 1: {
        uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = v ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
        return;
      }
      case 4: {
        int shift = x & 1 ? 0 : 4;
        row[x >> 1] = uint8_t((row[x >> 1] & ~(0xF << shift)) | (v & 0xF) << shift);
        return;
      }
      case 8: row[x] = uint8_t(v); return;
    }
    uint8_t* c = row + 3 * x;
    c[0] = uint8_t(v);
    c[1] = uint8_t(v >> 8);
    c[2] = uint8_t(v >> 16);
  }
};

Cells Transposed(const Cells& in) {
  Cells out{in.ny, in.nx, in.bits, RowStride(in.ny, in.bits), {}};
  out.bytes.assign(size_t(out.stride) * out.ny, 0);
  for (int y = 0; y < in.ny; ++y)
    for (int x = 0; x < in.nx; ++x) out.Set(y, x, in.Get(x, y));
  return out;
}

void ReverseRows(Cells& c) {
  std::vector<uint8_t> row(c.stride);
  for (int top = 0, bottom = c.ny - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = c.bytes.data() + size_t(top) * c.stride;
    uint8_t* b = c.bytes.data() + size_t(bottom) * c.stride;
    std::memcpy(row.data(), a, c.stride);
    std::memcpy(a, b, c.stride);
    std::memcpy(b, row.data(), c.stride);
  }
}

void SwapRedBlue(Cells& c) {
  for (int y = 0; y < c.ny; ++y) {
    uint8_t* p = c.bytes.data() + size_t(y) * c.stride;
    for (int x = 0; x < c.nx; ++x) std::swap(p[3 * x], p[3 * x + 2]);
  }
}

// The histogram block, made on first use; null when out of memory.
uint16_t* LockHistogram(GdiDrawState* s) {
  if (!s->histogramHandle) s->histogramHandle = GlobalAlloc(GHND, kHistogramCells * sizeof(uint16_t));
  return s->histogramHandle ? static_cast<uint16_t*>(GlobalLock(s->histogramHandle)) : nullptr;
}

void CountColor(uint16_t* histogram, uint8_t r, uint8_t g, uint8_t b) {
  uint16_t& cell = histogram[HistogramCell(r, g, b)];
  if (cell < 0xFFFF) ++cell;
}

bool CountTrueColorCells(GdiDrawState* s, const Cells& c) {
  uint16_t* h = LockHistogram(s);
  if (!h) return false;
  for (int y = 0; y < c.ny; ++y) {
    const uint8_t* p = c.bytes.data() + size_t(y) * c.stride;
    for (int x = 0; x < c.nx; ++x) CountColor(h, p[3 * x], p[3 * x + 1], p[3 * x + 2]);
  }
  GlobalUnlock(s->histogramHandle);
  s->trueColorSeen = 1;
  return true;
}

// A packed DIB header and colour table for cells of the bits; the table's
// entries from the palette table, the transparent index (when not -1)
// given `transparent` and the others `others` when that is not -1.
std::vector<uint8_t> DibHeader(const Cells& c, int16_t transparentIndex, int64_t transparent, int64_t others) {
  GdiDrawState* s = TheDrawState();
  uint32_t colors = c.bits < 24 ? 1u << c.bits : 0;
  std::vector<uint8_t> h(kDibHeaderBytes + 4 * colors, 0);
  BITMAPINFOHEADER header{};
  header.biSize = kDibHeaderBytes;
  header.biWidth = c.nx;
  header.biHeight = c.ny;
  header.biPlanes = 1;
  header.biBitCount = WORD(c.bits);
  header.biClrUsed = colors;
  std::memcpy(h.data(), &header, kDibHeaderBytes);
  for (uint32_t i = 0; i < colors; ++i) {
    uint8_t* e = h.data() + kDibHeaderBytes + 4 * i;
    int64_t fixed = int16_t(i) == transparentIndex ? transparent : others;
    if (fixed >= 0) {
      e[0] = e[1] = e[2] = uint8_t(fixed);
    } else if (s->colorTable) {
      const uint8_t* rgb = s->colorTable + 3 * i;
      e[0] = rgb[2];
      e[1] = rgb[1];
      e[2] = rgb[0];
    }
  }
  return h;
}

struct Destination {
  int x, y, width, height;
};

bool Blit(const Destination& at, const Cells& c, const std::vector<uint8_t>& header, DWORD rop) {
  const auto* info = reinterpret_cast<const BITMAPINFO*>(header.data());
  return StretchDIBits(TheDrawState()->outputDc, at.x, at.y, at.width, at.height, 0, 0, c.nx, c.ny, c.bytes.data(),
                       info, DIB_RGB_COLORS, rop) != 0;
}

// Draws the cells (rows bottom-up, 24-bit cells blue first) into the
// destination: transparent ones in two passes so that cells of the
// transparent index leave the destination as it was.
void DrawCellImage(const Destination& at, const Cells& c, bool transparent, int16_t ropIndex) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!s->outputDc || c.nx <= 0 || c.ny <= 0) return;
  bool twoPass = transparent && c.bits < 24;
  int wanted = twoPass ? TRANSPARENT : OPAQUE;
  int deviceMode = d->backgroundMode == 1 ? TRANSPARENT : OPAQUE;
  if (wanted != deviceMode) SetBkMode(s->outputDc, wanted);
  ClipScope clip;
  bool ok;
  if (twoPass) {
    int16_t index = CurrentFrame().auxColor;
    ok = Blit(at, c, DibHeader(c, index, 0x00, 0xFF), SRCPAINT) && Blit(at, c, DibHeader(c, index, 0xFF, -1), SRCAND);
  } else {
    DWORD rop = kCellRops[ropIndex >= 0 && ropIndex < 16 ? ropIndex : kDefaultRopIndex];
    ok = Blit(at, c, DibHeader(c, -1, -1, -1), rop);
  }
  if (wanted != deviceMode) SetBkMode(s->outputDc, deviceMode);
  if (!ok) _PUSH_ER(CGI_ERR_GDI);
}

// The cells of a cell array packet, or false when its counts, precision
// or size do not match what it carries.
bool ReadCells(const uint8_t* packet, bool pointerAllowed, Cells* out) {
  uint32_t length = PacketLength(packet);
  if (length < kCellsAt) return false;
  const uint8_t* p = PacketPayload(packet);
  int nx = PayloadWord(p, 6), ny = PayloadWord(p, 7);
  bool byPointer = false;
  int bits = BitsOf(PayloadWord(p, 8), &byPointer);
  if (nx <= 0 || ny <= 0 || !bits) return false;
  uint32_t stride = RowStride(nx, bits);
  uint64_t size = uint64_t(stride) * uint64_t(ny);
  const uint8_t* cells = p + kCellsAt;
  if (byPointer) {
    if (!pointerAllowed || length < kCellsAt + sizeof(void*)) return false;
    std::memcpy(&cells, p + kCellsAt, sizeof cells);
    if (!cells) return false;
  } else if (length < kCellsAt + size) {
    return false;
  }
  *out = Cells{nx, ny, bits, stride, std::vector<uint8_t>(cells, cells + size)};
  return true;
}

void DrawCellArray(const uint8_t* packet, bool pointerAllowed) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s || !s->frames || !s->outputDc) return;
  Cells c;
  if (!ReadCells(packet, pointerAllowed, &c)) return;
  const uint8_t* p = PacketPayload(packet);
  CgiPoint16 corner[3] = {{PayloadWord(p, 0), PayloadWord(p, 1)}, {PayloadWord(p, 2), PayloadWord(p, 3)}, {PayloadWord(p, 4), PayloadWord(p, 5)}};
  if (c.bits == 24 && !CountTrueColorCells(s, c)) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  // Rows that run vertically are turned into the usual row order.
  if (corner[2].x == corner[0].x) c = Transposed(c);
  if (c.bits == 24) SwapRedBlue(c);
  VdcToDevice(&d->transform, 3, corner);
  const CgiPoint16 P = corner[0], Q = corner[1];
  bool mirrored = Q.x < P.x;
  int width = std::abs(int(Q.x) - P.x);
  // A mirrored image runs leftwards from the larger x, so that it covers
  // the same cells as the unmirrored one.
  Destination at{mirrored ? std::max(P.x, Q.x) : std::min(P.x, Q.x), std::min(P.y, Q.y), mirrored ? -width : width,
                 std::abs(int(P.y) - Q.y)};
  // DIB rows run bottom-up: an image whose first row is on top is turned.
  bool topFirst = P.y < Q.y;
  if (topFirst) ReverseRows(c);
  GdiCellBuffer& buffer = s->cellBuffer;
  if (!buffer.present) {
    DrawCellImage(at, c, s->cellImage.transparent == 1, s->cellImage.ropIndex);
    return;
  }
  // A band of the begun image: its rows go where they belong in the
  // bottom-up whole, bands arriving top first filling it from its end.
  if (c.bits != s->cellImage.bits || c.nx != s->cellImage.nx) return;
  uint32_t bytes = std::min<uint32_t>(uint32_t(c.bytes.size()), buffer.size - buffer.writeOffset);
  uint32_t to = topFirst ? buffer.size - buffer.writeOffset - bytes : buffer.writeOffset;
  std::memcpy(buffer.data + to, c.bytes.data() + (topFirst ? c.bytes.size() - bytes : 0), bytes);
  buffer.writeOffset += bytes;
}

void FreeCellBuffer(GdiDrawState* s) {
  GdiCellBuffer& b = s->cellBuffer;
  if (b.handle) {
    GlobalUnlock(b.handle);
    GlobalFree(b.handle);
  }
  b = GdiCellBuffer{};
}

}  // namespace

// From the device entry: the cells are in the packet.
void DrawCellArrayElement(const uint8_t* packet) { DrawCellArray(packet, false); }
// From an element function of this process: the cells may be its pointer.
void DrawCellArrayDirect(const uint8_t* packet) { DrawCellArray(packet, true); }

// Data: nx, ny, bits, two words, raster operation index, transparency
// flag; the GDP's three points P, Q, R.
void BeginCellArray(const CgiPoint16* pqr, const uint8_t* data, uint32_t bytes) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s || bytes < 14) return;
  bool byPointer = false;
  GdiCellImage image{};
  image.nx = PayloadWord(data, 0);
  image.ny = PayloadWord(data, 1);
  image.bits = int16_t(BitsOf(PayloadWord(data, 2), &byPointer));
  image.spare[0] = PayloadWord(data, 3);
  image.spare[1] = PayloadWord(data, 4);
  image.ropIndex = PayloadWord(data, 5);
  image.transparent = PayloadWord(data, 6);
  if (image.nx <= 0 || image.ny <= 0 || !image.bits) return;
  std::copy(pqr, pqr + 3, image.corners);
  VdcToDevice(&d->transform, 3, image.corners);
  FreeCellBuffer(s);
  s->cellImage = image;
  uint64_t size = uint64_t(RowStride(image.nx, image.bits)) * uint64_t(image.ny);
  if (s->bandRaster || size > kMaxImageBuffer) return;
  GdiCellBuffer& b = s->cellBuffer;
  b.handle = GlobalAlloc(GHND, DWORD(size));
  b.data = b.handle ? static_cast<uint8_t*>(GlobalLock(b.handle)) : nullptr;
  if (!b.data) {
    FreeCellBuffer(s);
    return;
  }
  b.size = uint32_t(size);
  b.present = 1;
}

void EndCellArray() {
  GdiDrawState* s = TheDrawState();
  if (!s) return;
  GdiCellBuffer& b = s->cellBuffer;
  if (b.present) {
    const GdiCellImage& image = s->cellImage;
    Cells c{image.nx, image.ny, image.bits, RowStride(image.nx, image.bits), std::vector<uint8_t>(b.data, b.data + b.size)};
    const CgiPoint16* k = image.corners;
    int left = std::min(k[0].x, k[1].x), top = std::min(k[0].y, k[1].y);
    Destination at{left, top, std::max(k[0].x, k[1].x) - left, std::max(k[0].y, k[1].y) - top};
    DrawCellImage(at, c, image.transparent == 1, image.ropIndex);
  }
  FreeCellBuffer(s);
  s->cellImage = GdiCellImage{};
  s->cellImage.ropIndex = kDefaultRopIndex;
}

void ResetCellArrays() {
  GdiDrawState* s = TheDrawState();
  if (!s) return;
  FreeCellBuffer(s);
  s->cellImage = GdiCellImage{};
  s->cellImage.ropIndex = kDefaultRopIndex;
}

void FreeCellArrayState() {
  GdiDrawState* s = TheDrawState();
  if (!s) return;
  FreeCellBuffer(s);
  if (s->histogramHandle) GlobalFree(s->histogramHandle);
  s->histogramHandle = HGLOBAL();
}

// ---- Palette reduction -----------------------------------------------------------
namespace {

struct CutCell {
  uint8_t c[3];  // five-bit red, green, blue
  uint16_t count;
};

struct CutBox {
  int first, last;
  uint32_t total;
  int minimum[3], maximum[3];
  int widest;
  int mean[3];
};

void Measure(const std::vector<CutCell>& cells, CutBox& box) {
  box.total = 0;
  double sum[3] = {};
  for (int k = 0; k < 3; ++k) box.minimum[k] = 31, box.maximum[k] = 0;
  for (int i = box.first; i <= box.last; ++i) {
    const CutCell& cell = cells[size_t(i)];
    box.total += cell.count;
    for (int k = 0; k < 3; ++k) {
      box.minimum[k] = std::min<int>(box.minimum[k], cell.c[k]);
      box.maximum[k] = std::max<int>(box.maximum[k], cell.c[k]);
      sum[k] += double(cell.c[k]) * cell.count;
    }
  }
  box.widest = 0;
  for (int k = 1; k < 3; ++k)
    if (box.maximum[k] - box.minimum[k] > box.maximum[box.widest] - box.minimum[box.widest]) box.widest = k;
  for (int k = 0; k < 3; ++k) box.mean[k] = box.total ? int(sum[k] / box.total + 0.5) : 0;
}

// Splits the box at the boundary between different values of its widest
// component nearest to where the running count reaches half its total.
// Returns the last position of the first half.
int SplitPosition(std::vector<CutCell>& cells, const CutBox& box) {
  int k = box.widest;
  auto begin = cells.begin() + box.first, end = cells.begin() + box.last + 1;
  std::make_heap(begin, end, [k](const CutCell& a, const CutCell& b) { return a.c[k] < b.c[k]; });
  std::sort_heap(begin, end, [k](const CutCell& a, const CutCell& b) { return a.c[k] < b.c[k]; });
  std::vector<uint64_t> running(size_t(box.last - box.first + 1));
  uint64_t sum = 0;
  for (int i = box.first; i <= box.last; ++i) running[size_t(i - box.first)] = sum += cells[size_t(i)].count;
  double half = box.total / 2.0;
  int median = box.first;
  while (median < box.last && double(running[size_t(median - box.first)]) < half) ++median;
  auto boundary = [&](int i) { return i < box.last && cells[size_t(i)].c[k] != cells[size_t(i + 1)].c[k]; };
  int below = median, above = median;
  while (below >= box.first && !boundary(below)) --below;
  while (above < box.last && !boundary(above)) ++above;
  bool hasBelow = below >= box.first, hasAbove = above < box.last;
  if (!hasAbove) return below;
  if (!hasBelow) return above;
  double offBelow = std::abs(double(running[size_t(below - box.first)]) - half);
  double offAbove = std::abs(double(running[size_t(above - box.first)]) - half);
  return offBelow <= offAbove ? below : above;
}

uint8_t Expand(int m) { return uint8_t(m * 8 + (m ? 7 : 0)); }

}  // namespace

std::vector<RgbColor> MedianCut(const uint16_t* histogram, int wanted) {
  if (wanted <= 0) return {};
  std::vector<CutCell> cells;
  for (int i = 0; i < kHistogramCells; ++i)
    if (histogram[i]) cells.push_back({{uint8_t(i >> 10), uint8_t(i >> 5 & 31), uint8_t(i & 31)}, histogram[i]});
  std::vector<RgbColor> colors;
  if (int(cells.size()) < wanted) {
    for (const CutCell& c : cells) colors.push_back({uint8_t(c.c[0] * 8), uint8_t(c.c[1] * 8), uint8_t(c.c[2] * 8)});
    return colors;
  }
  std::vector<CutBox> boxes(size_t(wanted), CutBox{});
  int count = 1;
  boxes[0].first = 0;
  boxes[0].last = int(cells.size()) - 1;
  Measure(cells, boxes[0]);
  while (count < wanted - 1) {
    int pick = -1;
    for (int b = 0; b < count; ++b)
      if (boxes[size_t(b)].last > boxes[size_t(b)].first && (pick < 0 || boxes[size_t(b)].total > boxes[size_t(pick)].total))
        pick = b;
    if (pick < 0) break;
    CutBox& box = boxes[size_t(pick)];
    int split = SplitPosition(cells, box);
    CutBox& added = boxes[size_t(count++)];
    added.first = split + 1;
    added.last = box.last;
    box.last = split;
    Measure(cells, box);
    Measure(cells, added);
  }
  for (const CutBox& b : boxes) colors.push_back({Expand(b.mean[0]), Expand(b.mean[1]), Expand(b.mean[2])});
  return colors;
}

void ReducePalette() {
  GdiDrawState* s = TheDrawState();
  if (!s || !s->setup) return;
  uint16_t listed = std::min<uint16_t>(s->colorListCount, kPaletteEntries);
  std::vector<RgbColor> colors;
  if (s->colorListCount > kPaletteEntries || s->trueColorSeen) {
    uint16_t* h = LockHistogram(s);
    if (!h) {
      _PUSH_ER(CGI_ERR_MEMORY);
      return;
    }
    // The gradient ramps may have grown the list past 256 colours.
    for (uint16_t i = 0; s->colorList && i < s->colorListCount; ++i) {
      const uint8_t* rgb = s->colorList + 3 * i;
      CountColor(h, rgb[0], rgb[1], rgb[2]);
    }
    colors = MedianCut(h, kPaletteWanted);
    std::memset(h, 0, kHistogramCells * sizeof(uint16_t));
    GlobalUnlock(s->histogramHandle);
    s->trueColorSeen = 0;
  } else {
    for (uint16_t i = 0; s->colorList && i < listed; ++i) {
      const uint8_t* rgb = s->colorList + 3 * i;
      colors.push_back({rgb[0], rgb[1], rgb[2]});
    }
  }
  size_t n = std::min<size_t>(colors.size(), kPaletteEntries);
  s->setup->paletteCount = uint16_t(n);
  for (size_t i = 0; i < n; ++i) s->setup->palette[i] = {colors[i].r, colors[i].g, colors[i].b, 0};
}

}  // namespace cgi
