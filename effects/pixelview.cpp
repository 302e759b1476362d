/*
 * Reads single pixels of an uncompressed bitmap held in global memory, addressed by drawing
 * coordinates. There is one shared view, PixelView: SetUpPixelView locks the bitmap's blocks,
 * checks them and works out origin and scale, and the row pointers stay usable until
 * ReleasePixelView unlocks the blocks. In between, a coordinate becomes a pixel index, the index a
 * stored value, and the value a colour through the table. LockReferenceBitmap and GetBitmapColorAt
 * wrap this path for colour lookups, while a trace uses the same view together with a map of one
 * mark bit per pixel.
 */
#include "effects/pixelview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/trace.h"
#include "model/atoms.h"
#include "model/bitmaps.h"

BitmapPixelView PixelView{};
int16_t ReferenceBitmapFlag = 0;

namespace {

constexpr uint32_t kInfoHeaderBytes = 40;
constexpr int32_t kLargestSide = 32767;  // pixel indices are signed 16-bit
constexpr int kReferenceLockLocation = 2201;

// The last row and column PixelValueAt and IsPixelMarked addressed, so that
// a walk along a row or a column recomputes only what changed.
struct AddressCache {
  // -1 matches no pixel, since Inside lets through only indices within the range, so the first
  // access computes its offsets.
  int32_t row = -1, rowOffset = 0;
  int32_t column = -1, columnOffset = 0, shift = 0;
};
AddressCache g_pixels, g_marks;

bool Inside(int32_t px, int32_t py) {
  // The range is inclusive at both ends. The test of rows is needed because a released view has
  // the range 0 to 0, which would still admit pixel 0,0.
  const PixelRange& r = PixelView.range;
  return PixelView.rows && px >= r.xmin && px <= r.xmax && py >= r.ymin && py <= r.ymax;
}

// The header's fields against the blocks that hold them: the header itself,
// the colour table (biClrUsed 0 stands for 2^bits entries up to 8 bits) and
// the rows, in the bits block or behind the table.
PixelViewStatus CheckAndAddress(const uint8_t* h, uint32_t headerBytes, const uint8_t* bits, uint32_t bitsBytes,
                                bool refuse24) {
  BitmapPixelView& v = PixelView;
  if (headerBytes < kInfoHeaderBytes) return PV_BAD_HEADER;
  // The header states its own size, which may exceed 40; the colour table starts after that many
  // bytes, not at a fixed offset.
  uint32_t size = Le32(h);
  if (size < kInfoHeaderBytes || size > headerBytes) return PV_BAD_HEADER;
  int32_t width = int32_t(Le32(h + 4)), height = int32_t(Le32(h + 8));
  int bitCount = Le16(h + 14);
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return PV_BAD_HEADER;
  if (bitCount == 24 && refuse24) return PV_24_BITS;
  if (Le32(h + 16) != 0) return PV_COMPRESSED;
  // Negative heights (top-down bitmaps) are refused too, so row 0 is the bottom row, in step with
  // y0 being the lower edge.
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return PV_BAD_HEADER;
  // 64-bit sums, because a colour count taken from the header could wrap 4 * colours in 32 bits
  // and slip past the check against the block size.
  uint64_t colours = Le32(h + 32);
  if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
  uint64_t tableEnd = uint64_t(size) + 4 * colours;
  if (tableEnd > headerBytes) return PV_BAD_HEADER;
  // Rows are padded to whole 32-bit units: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 = 2
  // units, so 8 bytes.
  uint64_t rowBytes = (uint64_t(width) * uint64_t(bitCount) + 31) / 32 * 4;
  if (!bits) {
    bits = h + tableEnd;
    bitsBytes = uint32_t(headerBytes - tableEnd);
  }
  if (rowBytes * uint64_t(height) > bitsBytes) return PV_BAD_HEADER;
  v.table = h + size;
  v.colours = uint32_t(colours);
  v.rows = bits;
  v.width = width;
  v.height = height;
  v.bitsPerPixel = int16_t(bitCount);
  // 0 for 24 bits, where a pixel spans three bytes; PixelValueAt handles that depth before it
  // divides by this.
  v.pixelsPerByte = int16_t(bitCount == 24 ? 0 : 8 / bitCount);
  v.mask = uint8_t(bitCount == 24 ? 0xFF : (1 << bitCount) - 1);
  v.rowBytes = int32_t(rowBytes);
  v.range = PixelRange{0, int16_t(width - 1), 0, int16_t(height - 1)};
  return PV_OK;
}

// The origin and scale from the atom's placement, offsets and shown size.
bool Place(const uint16_t* atom) {
  BitmapPixelView& v = PixelView;
  int32_t xa = AtomShort(atom, kBitmapPlacement), xb = AtomShort(atom, kBitmapPlacement + 1);
  int32_t ya = AtomShort(atom, kBitmapPlacement + 2), yb = AtomShort(atom, kBitmapPlacement + 3);
  int32_t dx = AtomShort(atom, kBitmapPlacement + 4), dy = AtomShort(atom, kBitmapPlacement + 5);
  int32_t shownWidth = AtomShort(atom, kBitmapPlacement + 6), shownHeight = AtomShort(atom, kBitmapPlacement + 7);
  // The placement's corners may come in either order, hence min and max. The picture hangs from
  // the upper edge, so its origin lies the shown height below it.
  v.x0 = std::min(xa, xb) + dx;
  v.y0 = std::max(ya, yb) - shownHeight + dy;
  v.sx = double(shownWidth) / v.width;
  v.sy = double(shownHeight) / v.height;
  // Each pixel must cover at least one drawing unit both ways: 300 units for 100 pixels gives 3.0
  // and passes, 50 units gives 0.5 and is refused.
  return v.sx >= 1.0 && v.sy >= 1.0;
}

}  // namespace

PixelViewStatus SetUpPixelView(const uint16_t* atom, bool refuse24) {
  ReleasePixelView();
  // Cached offsets depend on the row length and depth of the previous bitmap, so they must not
  // survive into a new view.
  g_pixels = AddressCache{};
  g_marks = AddressCache{};
  const BitmapEntry* e = atom ? GetBitmapEntry(AtomWord(atom, kBitmapRef)) : nullptr;
  if (!e || !e->header) return PV_NO_PICTURE;
  BitmapPixelView& v = PixelView;
  auto* h = static_cast<const uint8_t*>(GlobalLock(e->header));
  if (!h) return PV_LOCK_FAILED;
  // Each handle is stored only once its lock has succeeded, so ReleasePixelView unlocks exactly
  // what was locked, on the failure paths too.
  v.header = e->header;
  const uint8_t* bits = nullptr;
  uint32_t bitsBytes = 0;
  // Without a separate bits block, bits stays null and CheckAndAddress looks for the rows behind
  // the colour table.
  if (e->bits && e->bits != e->header) {
    bits = static_cast<const uint8_t*>(GlobalLock(e->bits));
    if (!bits) {
      ReleasePixelView();
      return PV_LOCK_FAILED;
    }
    v.bits = e->bits;
    bitsBytes = GlobalSize(e->bits);
  }
  PixelViewStatus st = CheckAndAddress(h, GlobalSize(e->header), bits, bitsBytes, refuse24);
  if (st == PV_OK && !Place(atom)) st = PV_TOO_SMALL;
  if (st != PV_OK) ReleasePixelView();
  return st;
}

void ReleasePixelView() {
  BitmapPixelView& v = PixelView;
  if (v.bits) GlobalUnlock(v.bits);
  if (v.header) GlobalUnlock(v.header);
  uint8_t* marks = v.marks;
  int32_t markRowBytes = v.markRowBytes, marked = v.marked;
  v = BitmapPixelView{};
  // The mark map belongs to the trace that set it; it outlives a release
  // only until that trace frees it.
  v.marks = marks;
  v.markRowBytes = markRowBytes;
  v.marked = marked;
}

// Floored rather than truncated, so that a point just left of or below the
// picture is outside it rather than on its first column or row.
int32_t PixelOf(int32_t d, double scale) {
  // Written as a negation so that a NaN scale is caught as well as zero, the scale of a released
  // view. -1 lies outside every picture.
  if (!(scale > 0.0)) return -1;
  // At 3 units a pixel, d = 7 gives pixel 2 and d = -1 gives -1, where truncation would give 0.
  double p = std::floor(d / scale);
  return p >= -2e9 && p <= 2e9 ? int32_t(p) : -1;
}

int32_t PixelXOf(int32_t x) { return PixelOf(x - PixelView.x0, PixelView.sx); }
int32_t PixelYOf(int32_t y) { return PixelOf(y - PixelView.y0, PixelView.sy); }

// Gives the table index for up to 8 bits, but the colour itself for 24 bits, red in the low byte
// as in a COLORREF; -1 outside the range.
int32_t PixelValueAt(int32_t px, int32_t py) {
  if (!Inside(px, py)) return -1;
  const BitmapPixelView& v = PixelView;
  AddressCache& c = g_pixels;
  if (py != c.row) {
    c.row = py;
    c.rowOffset = py * v.rowBytes;
  }
  if (v.bitsPerPixel == 24) {
    const uint8_t* p = v.rows + c.rowOffset + 3 * px;
    return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | p[2];
  }
  if (px != c.column) {
    c.column = px;
    c.columnOffset = px / v.pixelsPerByte;
    // The leftmost pixel sits in the highest bits: with 4 bits, pixel 5 is in byte 2 with shift 4
    // * (2 - 1 - 1) = 0, the low half.
    c.shift = v.bitsPerPixel * (v.pixelsPerByte - 1 - px % v.pixelsPerByte);
  }
  return (v.rows[c.rowOffset + c.columnOffset] >> c.shift) & v.mask;
}

int16_t IsPixelMarked(int32_t px, int32_t py) {
  // Pixels outside the range, or any pixel when there is no map, count as marked.
  if (!Inside(px, py) || !PixelView.marks) return 1;
  AddressCache& c = g_marks;
  if (py != c.row) {
    c.row = py;
    c.rowOffset = py * PixelView.markRowBytes;
  }
  if (px != c.column) {
    c.column = px;
    c.columnOffset = px / 8;
    c.shift = 7 - px % 8;
  }
  return (PixelView.marks[c.rowOffset + c.columnOffset] >> c.shift) & 1;
}

void MarkPixel(int32_t px, int32_t py) {
  if (!Inside(px, py) || !PixelView.marks) return;
  uint8_t& byte = PixelView.marks[py * PixelView.markRowBytes + px / 8];
  uint8_t bit = uint8_t(0x80 >> (px % 8));
  // Marking twice must not count twice: marked stays the number of distinct pixels set.
  if (byte & bit) return;
  byte |= bit;
  ++PixelView.marked;
}

int32_t TableColour(int32_t index) {
  const BitmapPixelView& v = PixelView;
  // A table may hold fewer entries than the depth allows: with 16 colours at 8 bits, a stored
  // value of 20 has no colour and gives -1.
  if (index < 0 || uint32_t(index) >= v.colours || !v.table) return -1;
  const uint8_t* q = v.table + 4 * index;  // blue, green, red, reserved
  return int32_t(q[0]) << 16 | int32_t(q[1]) << 8 | q[2];
}

int16_t LockReferenceBitmap(const uint16_t* atom) {
  UnlockReferenceBitmap();
  // A trace holds the one view until it ends (objects it inserts may be
  // drawn meanwhile).
  if (PixelView.marks) {
    Trace("bitmap in use by a trace");
    return 0;
  }
  switch (SetUpPixelView(atom, false)) {
    // The flag is raised only on success; after any other status SetUpPixelView has left nothing
    // locked.
    case PV_OK: ReferenceBitmapFlag = 1; return 1;
    case PV_NO_PICTURE: Trace("unable to find bitmap to reference"); break;
    case PV_LOCK_FAILED:
      ErrorBox(IDS_CAP_AUTOTRACE, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kReferenceLockLocation, MB_ICONEXCLAMATION);
      break;
    case PV_COMPRESSED: Trace("can't use compressed bitmaps as reference"); break;
    case PV_TOO_SMALL: Trace("bitmap too small to reference"); break;
    case PV_BAD_HEADER:
    case PV_24_BITS: Trace("bitmap header does not fit its blocks"); break;
  }
  return 0;
}

int32_t GetBitmapColorAt(short x, short y) {
  if (!ReferenceBitmapFlag || !PixelView.rows) return -1;
  int32_t value = PixelValueAt(PixelXOf(x), PixelYOf(y));
  // -1 passes through as no colour, and a 24-bit value needs no table.
  if (value < 0 || PixelView.bitsPerPixel == 24) return value;
  return TableColour(value);
}

void UnlockReferenceBitmap() {
  // Without the flag the view, if one is set up, was not taken by LockReferenceBitmap and is left
  // alone.
  if (!ReferenceBitmapFlag) return;
  ReferenceBitmapFlag = 0;
  ReleasePixelView();
}
