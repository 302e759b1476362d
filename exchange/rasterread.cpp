// The raster reader: recognises the format from the file's first bytes,
// reads its header into the working record, builds the DIB's header and
// colour table, and reads the rows through the format's row loop, row
// decoder and row store.
//
// The file is untrusted. Every byte comes through the read buffer, which
// reads zeros past the file's end; every offset and count from the file is
// bounded before it reaches a block; every store is bounded by the line it
// reads and the DIB row it writes.
#include "exchange/rasterread.h"

#include <cstring>

#include "base/bytes.h"
#include "base/globalblock.h"
#include "exchange/rasterreadstate.h"
#include "exchange/res/huffman.h"

namespace {

// Larger sides are refused before row sizes are worked out from them. A row of 32767 pixels at 24
// bits takes 98301 bytes, so the 32-bit row sums cannot overflow.
constexpr int32_t kMaxSide = 32767;
// 75 dots per inch, for files that give no resolution.
constexpr uint32_t kDefaultPelsPerMetre = 2953;
constexpr uint32_t kDibHeaderBytes = 40;
constexpr uint32_t kDcxSignature = 0x3ADE68B1;
// No image holds more strips than rows in each of its three planes.
constexpr uint32_t kMaxStrips = 3 * (kMaxSide + 1);
constexpr uint16_t kMaxTiffEntries = 512;

// Tells BuildPalette where the colours come from. RecognisePcx computes the CGA kinds as numbers
// and BuildPalette subtracts PK_CGA_FIRST to index kCgaColours, so 5 to 8 must stay consecutive.
enum PaletteKind : uint16_t {
  PK_NONE_GIVEN = 0,
  PK_WHITE_BLACK = 1,
  PK_BLACK_WHITE = 2,
  PK_GREYS_DOWN = 3,
  PK_GREYS_UP = 4,
  PK_CGA_FIRST = 5,  // 5 to 8
  PK_STANDARD16 = 9,
  PK_EIGHT_COLOURS = 10,
  PK_TRUE_COLOUR = 11,
  PK_RGB_TRIPLES = 12,
  PK_TIFF_COLOR_MAP = 13,
  PK_BGR_QUADS = 14,
  PK_PCX_TRAILER = 15,
  // The OS/2 bitmap's table of blue, green, red triples.
  PK_BGR_TRIPLES = 16,
};

struct Rgb {
  uint8_t r, g, b;
};
// The order matters: kCgaColours and the CGA background are indexes into this table.
const Rgb kStandardColours[16] = {
    {0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
    {128, 128, 0}, {128, 128, 128}, {192, 192, 192}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
};
// Entries 1 to 3 of the four CGA palettes.
const uint8_t kCgaColours[4][3] = {{2, 4, 6}, {10, 12, 14}, {3, 5, 7}, {11, 13, 15}};

// A work block of the read, locked while it lasts and freed at its end;
// the DIB's two blocks are handed on instead.
struct WorkBlock {
  // Declared before the lock, so that destruction, which runs in reverse order, ends the lock
  // before the block is freed.
  OwnedGlobal owned;
  GlobalLockRef lock;
  // Gives a zeroed and locked block, or null. An earlier block is freed first, so a repeated TIFF
  // tag can allocate again. The test against GlobalCompact(0), the largest block to be had, also
  // keeps the cast to DWORD from cutting a 64-bit size. Zero bytes become one, since a moveable
  // block of size 0 has no memory to lock.
  uint8_t* Allocate(uint64_t bytes, UINT flags) {
    lock.Release();
    if (owned.handle) GlobalFree(owned.Release());
    if (bytes > GlobalCompact(0)) return nullptr;
    owned.handle = GlobalAlloc(flags | GMEM_ZEROINIT, DWORD(bytes ? bytes : 1));
    if (!owned.handle || !lock.Lock(owned.handle)) return nullptr;
    return lock.As<uint8_t>();
  }
  // Unlocks before the handle leaves; from then on the receiver has to free the block.
  HGLOBAL HandOn() {
    lock.Release();
    return owned.Release();
  }
};

// A resource locked for the read.
struct LockedResource {
  HGLOBAL handle{};
  ~LockedResource() {
    if (handle) {
      UnlockResource(handle);
      FreeResource(handle);
    }
  }
};

// Owns the blocks of one read, while st holds bare pointers into them. Recognise can therefore
// copy and reset st without freeing anything, and an early return at any step releases what was
// allocated until then.
struct RasterRead {
  RasterReadState st;
  HINSTANCE instance{};
  WorkBlock buffer, strips, line, lzw, header, bits;
  LockedResource tree;
};

// ---- Reading ------------------------------------------------------------------------------

uint16_t Read16(RasterReadState* st) {
  // Braces evaluate their elements from left to right, so b[0] is the first byte in the file. As
  // arguments of a function call the reads could run in any order.
  uint8_t b[2] = {ReadByte(st), ReadByte(st)};
  return st->byteOrder ? Be16(b) : Le16(b);
}
uint32_t Read32(RasterReadState* st) {
  uint8_t b[4] = {ReadByte(st), ReadByte(st), ReadByte(st), ReadByte(st)};
  return st->byteOrder ? Be32(b) : Le32(b);
}
// Offsets summed from file values can pass 32 bits. They are clamped to the highest value, which
// RefillAndReadByte takes for the end of the file, and do not wrap round to a place near its
// start.
void SeekWide(RasterReadState* st, uint64_t offset) { SeekRaster(st, offset > 0xFFFFFFFF ? 0xFFFFFFFF : uint32_t(offset)); }
uint8_t ByteAt(RasterReadState* st, uint64_t offset) {
  SeekWide(st, offset);
  return ReadByte(st);
}
uint16_t Read16At(RasterReadState* st, uint64_t offset) {
  SeekWide(st, offset);
  return Read16(st);
}
uint32_t Read32At(RasterReadState* st, uint64_t offset) {
  SeekWide(st, offset);
  return Read32(st);
}
void Skip(RasterReadState* st, uint32_t bytes) { SeekWide(st, uint64_t(st->position) + bytes); }

// ---- BMP --------------------------------------------------------------------------------------

uint16_t RecogniseBmp(RasterRead* rd) {
  RasterReadState* st = &rd->st;
  if (ByteAt(st, 0) != 'B' || ReadByte(st) != 'M') return RR_NOT_RECOGNISED;
  st->imageOffset = Read32At(st, 10);
  st->haveImageOffset = true;
  // The size at offset 14 selects the header layout, and the reads that follow run on from offset
  // 18: 16-bit sides for 12 bytes, 32-bit sides for 40. The colour table comes directly after, at
  // 14 + 12 = 26 or 14 + 40 = 54.
  uint32_t headerBytes = Read32At(st, 14);
  uint32_t width = 0, height = 0, compression = 0, coloursUsed = 0;
  uint16_t planes = 0, bits = 0;
  if (headerBytes == 12) {
    width = Read16(st);
    height = Read16(st);
    planes = Read16(st);
    bits = Read16(st);
    st->paletteKind = PK_BGR_TRIPLES;
    st->colourTableOffset = 26;
  } else if (headerBytes == 40) {
    int32_t w = int32_t(Read32(st)), h = int32_t(Read32(st));
    planes = Read16(st);
    bits = Read16(st);
    compression = Read32(st);
    Read32(st);  // image size
    st->xResolution = Read32(st);
    st->yResolution = Read32(st);
    // Unit 4 matches no branch of PelsPerMetre, so the values pass unchanged; a BMP already gives
    // pixels per metre.
    st->resolutionUnit = 4;
    coloursUsed = Read32(st);
    // Top-down rows (a negative height) are not read.
    if (w < 0 || h < 0) return planes == 1 && bits <= 24 ? RR_TOO_LARGE : RR_NOT_RECOGNISED;
    width = uint32_t(w);
    height = uint32_t(h);
    st->paletteKind = PK_BGR_QUADS;
    st->colourTableOffset = 54;
  } else {
    return RR_NOT_RECOGNISED;
  }
  if (width > uint32_t(kMaxSide) || height > uint32_t(kMaxSide))
    return planes == 1 && bits <= 24 ? RR_TOO_LARGE : RR_NOT_RECOGNISED;
  bool valid = width && height && planes == 1 && (bits == 1 || bits == 4 || bits == 8 || bits == 24);
  // A plausible header with another compression is reported as such, which ends the search; an
  // implausible one lets the other recognisers try.
  if (compression > BI_RLE4) return valid ? RR_COMPRESSION : RR_NOT_RECOGNISED;
  if (!valid) return RR_NOT_RECOGNISED;
  // Eight-bit runs go with 8-bit pixels, four-bit runs with 4-bit pixels.
  if ((compression == BI_RLE8 && bits != 8) || (compression == BI_RLE4 && bits != 4)) return RR_COMPRESSION;
  st->width = int32_t(width);
  st->height = int32_t(height);
  st->fileBits = bits;
  st->dibBitCount = bits;
  st->kind = compression ? RL_BMP_RUN_LENGTH : RL_ROWS;
  st->compression = compression == BI_RLE8 ? RC_BMP_RLE8 : compression == BI_RLE4 ? RC_BMP_RLE4 : RC_NONE;
  // Rows are padded to whole 32-bit words: 10 pixels of 4 bits make 5 bytes, padded to 8.
  st->fileRowBytes = ((width * bits + 7) / 8 + 3) / 4 * 4;
  if (bits == 24) {
    st->paletteKind = PK_TRUE_COLOUR;
    st->colourCount = 0;
  } else {
    // A count of 0 means the full table; no more entries than pixel values.
    uint32_t full = 1u << bits;
    st->colourCount = coloursUsed && coloursUsed < full ? coloursUsed : full;
  }
  return RR_OK;
}

// ---- PCX and DCX ------------------------------------------------------------------------------

// The resolutions of the display modes map to dots per inch.
void PcxResolution(RasterReadState* st, uint16_t h, uint16_t v) {
  struct Mode {
    uint16_t h, v, x, y;
  };
  static const Mode kModes[] = {{640, 200, 75, 31}, {640, 350, 75, 55}, {640, 480, 75, 75}, {320, 200, 38, 31}};
  st->xResolution = h;
  st->yResolution = v;
  for (const Mode& m : kModes)
    if (m.h == h && m.v == v) st->xResolution = m.x, st->yResolution = m.y;
  // A pair equal to the picture's own size is not taken as a resolution, even when it matched a
  // mode above: a picture of 640 by 200 with the pair 640, 200 ends at 75 by 75, not 75 by 31.
  // Width and height must be set before the call.
  if (h == st->width && v == st->height) st->xResolution = st->yResolution = 75;
  st->resolutionUnit = 2;
}

uint16_t RecognisePcx(RasterRead* rd) {
  RasterReadState* st = &rd->st;
  // Stays 0 for a plain PCX file. Header, header palette and image are all found relative to it,
  // so both kinds of file share the code below.
  uint32_t base = 0;
  if (Read32At(st, 0) == kDcxSignature) {
    // A DCX file: the first page's offset follows the signature.
    base = Read32(st);
    if (!base) return RR_NOT_RECOGNISED;
  }
  uint8_t head[128];
  SeekRaster(st, base);
  for (uint8_t& b : head) b = ReadByte(st);
  if (head[0] != 10 || head[2] != 1) return RR_NOT_RECOGNISED;
  uint16_t xmin = Le16(head + 4), ymin = Le16(head + 6), xmax = Le16(head + 8), ymax = Le16(head + 10);
  if (xmax <= xmin || ymax <= ymin) return RR_NOT_RECOGNISED;
  // The corners are inclusive: 0 to 639 is a width of 640.
  uint32_t width = uint32_t(xmax - xmin) + 1, height = uint32_t(ymax - ymin) + 1;
  if (width > uint32_t(kMaxSide) || height > uint32_t(kMaxSide)) return RR_TOO_LARGE;
  st->width = int32_t(width);
  st->height = int32_t(height);
  st->pcxVersion = head[1];
  uint32_t bits = head[3], planes = head[65] ? head[65] : 1;
  st->fileBits = bits;
  st->planes = planes;
  st->fileRowBytes = Le16(head + 66);
  st->imageOffset = base + 128;
  st->haveImageOffset = true;
  st->compression = RC_PCX;
  st->topDown = true;
  PcxResolution(st, Le16(head + 12), Le16(head + 14));

  // The 16-colour header palette, unless the version had none.
  auto headerPalette = [&] {
    if (st->pcxVersion == 0 || st->pcxVersion == 3) return PK_STANDARD16;
    st->colourTableOffset = base + 16;
    return PK_RGB_TRIPLES;
  };
  if (bits == 8 && planes == 3) {
    st->colourCount = 0;
    st->paletteKind = PK_TRUE_COLOUR;
    st->dibBitCount = 24;
    st->kind = RL_PLANE_ROWS;
    // Red, green and blue planes fill bytes 2, 1 and 0 of each pixel.
    st->planeTable[0] = 2, st->planeTable[1] = 1, st->planeTable[2] = 0;
    return RR_OK;
  }
  // With one plane this is the bits per pixel, with 1-bit planes the number of planes: 1 bit in 4
  // planes gives 4 and so 16 colours. Planes of more than one bit are refused further down, except
  // for the 24-bit case above.
  uint32_t exponent = bits + planes - 1;
  if (bits * planes == 24 || exponent > 8) return RR_UNSUPPORTED;
  uint32_t colours = 1u << exponent;
  st->colourCount = colours;
  if (colours == 2) {
    st->paletteKind = PK_BLACK_WHITE;
    st->dibBitCount = 1;
    st->kind = RL_ROWS;
  } else if (planes > 1 && (colours == 4 || colours == 8 || colours == 16)) {
    if (bits > 1) return RR_UNSUPPORTED;
    st->paletteKind = colours == 16 ? headerPalette() : PK_EIGHT_COLOURS;
    st->dibBitCount = 4;
    st->kind = RL_PLANE_ROWS;
    // Plane k fills bit k of each pixel.
    for (uint32_t k = 0; k < 4; ++k) st->planeTable[k] = uint8_t(3 - k);
  } else if (planes == 1 && colours == 4) {
    // The background is the high half of the first palette byte. Flags 0x40 and 0x20 choose among
    // the four CGA palettes: both set give 7 + 1 = 8, the last row of kCgaColours.
    st->cgaBackground = head[16] / 16;
    uint8_t flags = head[19];
    st->paletteKind = uint16_t((flags & 0x40 ? 7 : 5) + (flags & 0x20 ? 1 : 0));
    // The DIB gets 4-bit pixels here, so StoreTwoBitsAsNibbles widens each 2-bit pixel on the way.
    st->dibBitCount = 4;
    st->kind = RL_ROWS;
  } else if (planes == 1 && colours == 16) {
    st->paletteKind = headerPalette();
    st->dibBitCount = 4;
    st->kind = RL_ROWS;
  } else if (planes == 1 && colours == 256) {
    // This table lies behind the run-length data, at a place known only once the rows are decoded,
    // so ReadRasterFile builds it after ReadRows.
    st->paletteKind = PK_PCX_TRAILER;
    st->dibBitCount = 8;
    st->kind = RL_ROWS;
  } else {
    return RR_UNSUPPORTED;
  }
  return RR_OK;
}

// ---- MacPaint ---------------------------------------------------------------------------------

uint16_t RecogniseMacPaint(RasterRead* rd) {
  RasterReadState* st = &rd->st;
  uint32_t start = 0;
  SeekRaster(st, 65);
  uint8_t type[4] = {ReadByte(st), ReadByte(st), ReadByte(st), ReadByte(st)};
  if (std::memcmp(type, "PNTG", 4) == 0) start = 128;  // a MacBinary header first
  // A header that is not all zeros begins with the version 2 or 3.
  SeekRaster(st, start);
  // A TIFF or GIF file fails this test at once: its first byte is a letter, so the count stays 0
  // and v[0] is not 0.
  uint32_t zeros = 0;
  while (zeros < 511 && ReadByte(st) == 0) ++zeros;
  if (zeros < 510) {
    uint8_t v[4] = {ByteAt(st, start), ReadByte(st), ReadByte(st), ReadByte(st)};
    if (v[0] || v[1] || v[2] || (v[3] != 2 && v[3] != 3)) return RR_NOT_RECOGNISED;
  }
  st->width = 576;
  st->height = 720;
  st->fileBits = 1;
  st->dibBitCount = 1;
  // 576 pixels of one bit are 72 bytes. The size is a constant of the format and is not read from
  // the header.
  st->fileRowBytes = 72;
  st->compression = RC_PACKBITS;
  st->imageOffset = start + 512;
  st->haveImageOffset = true;
  st->kind = RL_ROWS;
  st->paletteKind = PK_WHITE_BLACK;
  st->colourCount = 2;
  st->topDown = true;
  st->xResolution = st->yResolution = 72;
  st->resolutionUnit = 2;
  return RR_OK;
}

// ---- TIFF -------------------------------------------------------------------------------------

struct TiffEntry {
  uint64_t at;  // the entry's offset in the file
  uint16_t tag, type;
  uint32_t count;
};

uint32_t TiffTypeBytes(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                  // SHORT, SSHORT
    case 5: case 10: case 12: return 8;        // RATIONAL, SRATIONAL, DOUBLE
    default: return 4;
  }
}

// Where the entry's values are: in its value field when they fit its four
// bytes, else at the offset the field holds.
uint64_t TiffValuesAt(RasterReadState* st, const TiffEntry& e) {
  // The count comes from the file, so the product needs 64 bits: 0x40000000 values of 4 bytes
  // would wrap to 0 in 32 bits and pass for values held in the entry itself.
  uint64_t total = uint64_t(TiffTypeBytes(e.type)) * e.count;
  return total <= 4 ? e.at + 8 : Read32At(st, e.at + 8);
}

// Reads value i at its own width. A SHORT occupies the first two bytes of the value field in
// either byte order, so the width matters in Motorola files: 00 2A 00 00 gives 42, where a 32-bit
// read would give 0x2A0000.
uint32_t TiffValue(RasterReadState* st, const TiffEntry& e, uint32_t i) {
  uint32_t size = TiffTypeBytes(e.type);
  SeekWide(st, TiffValuesAt(st, e) + uint64_t(i) * size);
  if (size == 1) return ReadByte(st);
  if (size == 2) return Read16(st);
  return Read32(st);
}

// Numerator over denominator, or nothing when the denominator is 0.
void TiffRational(RasterReadState* st, const TiffEntry& e, uint32_t* out) {
  uint64_t at = TiffValuesAt(st, e);
  // The denominator follows the numerator, so it needs no seek. The division drops the fraction:
  // 720000 / 10000 gives 72, and 725 / 10 gives 72 too.
  uint32_t numerator = Read32At(st, at), denominator = Read32(st);
  if (denominator) *out = numerator / denominator;
}

// The record keeps a single depth, so samples of unequal depth such as 5, 6, 5 are refused. The
// value is still per sample here; tags 277 and 284 change it later.
uint16_t TiffBitsPerSample(RasterReadState* st, const TiffEntry& e) {
  if (e.count < 1 || e.count > 4) return RR_UNSUPPORTED;
  uint32_t bits = TiffValue(st, e, 0);
  for (uint32_t i = 1; i < e.count; ++i)
    if (TiffValue(st, e, i) != bits) return RR_UNSUPPORTED;
  st->fileBits = bits;
  return RR_OK;
}

uint16_t TiffCompression(RasterRead* rd, uint32_t value) {
  RasterReadState* st = &rd->st;
  switch (value) {
    case 1: st->compression = RC_NONE; return RR_OK;
    case 2: {
      // A second Compression entry finds the tree in place. Loading it again would overwrite the
      // one handle that LockedResource releases.
      if (st->tree) {
        st->compression = RC_CCITT_HUFFMAN;
        return RR_OK;
      }
      HRSRC found = FindResource(rd->instance, kHuffmanResourceName, RT_RCDATA);
      if (found) rd->tree.handle = LoadResource(rd->instance, found);
      st->tree = rd->tree.handle ? static_cast<const uint8_t*>(LockResource(rd->tree.handle)) : nullptr;
      if (!st->tree) return RR_NO_MEMORY;
      st->treeBytes = SizeofResource(rd->instance, found);
      st->compression = RC_CCITT_HUFFMAN;
      return RR_OK;
    }
    case 5:
      st->lzw = reinterpret_cast<LzwTable*>(rd->lzw.Allocate(sizeof(LzwTable), GMEM_FIXED));
      if (!st->lzw) return RR_NO_MEMORY;
      st->compression = RC_LZW;
      return RR_OK;
    // The data is read like uncompressed data; only the row length differs, which RecogniseTiff
    // rounds up to an even number of bytes.
    case 32771: st->compression = RC_NONE_EVEN_ROWS; return RR_OK;
    case 32773: st->compression = RC_PACKBITS; return RR_OK;
    default: return RR_COMPRESSION;
  }
}

// Looks at fileBits while it still means bits per sample, so tag 262 has to come after 258 and
// before 277, which multiplies the depth by 3.
uint16_t TiffPhotometric(RasterReadState* st, uint32_t value) {
  switch (value) {
    case 0: st->paletteKind = st->fileBits == 1 ? PK_WHITE_BLACK : PK_GREYS_DOWN; return RR_OK;
    case 1: st->paletteKind = st->fileBits == 1 ? PK_BLACK_WHITE : PK_GREYS_UP; return RR_OK;
    case 2: st->paletteKind = st->fileBits == 8 ? PK_TRUE_COLOUR : PK_EIGHT_COLOURS; return RR_OK;
    case 3: st->paletteKind = PK_TIFF_COLOR_MAP; return RR_OK;
    default: return RR_UNSUPPORTED;
  }
}

uint16_t TiffStripOffsets(RasterRead* rd, const TiffEntry& e) {
  RasterReadState* st = &rd->st;
  if (e.count == 0) return RR_OK;
  // Whatever count the file claims, the table stays within 98304 offsets, which take 393216 bytes.
  st->stripCount = e.count < kMaxStrips ? e.count : kMaxStrips;
  st->imageOffset = TiffValue(st, e, 0);
  st->haveImageOffset = true;
  st->stripOffsets = nullptr;
  // A single offset stays in imageOffset and needs no table; StripOffset answers with it for strip
  // 0.
  if (st->stripCount > 1) {
    st->stripOffsets = reinterpret_cast<uint32_t*>(rd->strips.Allocate(uint64_t(st->stripCount) * 4, GMEM_FIXED));
    if (!st->stripOffsets) return RR_NO_MEMORY;
    // One seek, then the values in a row.
    const uint32_t size = TiffTypeBytes(e.type);
    SeekWide(st, TiffValuesAt(st, e));
    for (uint32_t i = 0; i < st->stripCount; ++i)
      st->stripOffsets[i] = size == 1 ? ReadByte(st) : size == 2 ? Read16(st) : Read32(st);
  }
  return RR_OK;
}

// Applies one directory entry to the record; a result other than RR_OK ends the read, and unknown
// tags are passed over. TIFF sorts entries by tag, and the pixel depth relies on that: for 8-bit
// RGB in separate planes, 258 sets fileBits to 8, 277 makes it 24, and 284 brings it back to 8
// with planes at 3.
uint16_t TiffEntryEffect(RasterRead* rd, const TiffEntry& e) {
  RasterReadState* st = &rd->st;
  switch (e.tag) {
    case 256:
    case 257: {
      uint32_t v = TiffValue(st, e, 0);
      if (v > uint32_t(kMaxSide)) return RR_TOO_LARGE;
      (e.tag == 256 ? st->width : st->height) = int32_t(v);
      return RR_OK;
    }
    case 258: return TiffBitsPerSample(st, e);
    case 259: return TiffCompression(rd, TiffValue(st, e, 0));
    case 262: return TiffPhotometric(st, TiffValue(st, e, 0));
    case 273: return TiffStripOffsets(rd, e);
    case 277: {
      uint32_t samples = TiffValue(st, e, 0);
      if (samples == 3) st->fileBits *= 3;
      return samples <= 1 || samples == 3 ? RR_OK : RR_UNSUPPORTED;
    }
    case 278: {
      // No rows in a strip reads as one strip of every row.
      uint32_t rows = TiffValue(st, e, 0);
      st->rowsPerStrip = rows ? rows : kRowsPerStripNotGiven;
      return RR_OK;
    }
    case 282: TiffRational(st, e, &st->xResolution); return RR_OK;
    case 283: TiffRational(st, e, &st->yResolution); return RR_OK;
    case 284: {
      uint32_t config = TiffValue(st, e, 0);
      if (config == 1) {
        st->planes = 1;
      } else if (config == 2) {
        st->planes = 3;
        st->fileBits /= 3;
      } else {
        return RR_UNSUPPORTED;
      }
      return RR_OK;
    }
    case 296: st->resolutionUnit = uint8_t(TiffValue(st, e, 0)); return RR_OK;
    // Predictor 1 means none. Other values store differences between pixels, which DecodeTiffLzw
    // does not add up again.
    case 317: return TiffValue(st, e, 0) == 1 ? RR_OK : RR_UNSUPPORTED;
    // Only the place is kept, since the palette block does not exist yet; BuildPalette reads the
    // values later.
    case 320: st->colourTableOffset = uint32_t(TiffValuesAt(st, e)); return RR_OK;
    default: return RR_OK;
  }
}

uint16_t RecogniseTiff(RasterRead* rd) {
  RasterReadState* st = &rd->st;
  uint8_t a = ByteAt(st, 0), b = ReadByte(st);
  if (a != b || (a != 'I' && a != 'M')) return RR_NOT_RECOGNISED;
  // Must be set before the next read, because Read16 follows it and the 42 only comes out right in
  // the proper byte order.
  st->byteOrder = a == 'M';
  if (Read16(st) != 42) {
    st->byteOrder = 0;
    return RR_NOT_RECOGNISED;
  }
  uint32_t directory = Read32(st);
  uint16_t entries = Read16At(st, directory);
  if (entries > kMaxTiffEntries) return RR_NOT_RECOGNISED;
  // Values for tags the directory may leave out. They have to stand before the loop, which
  // overwrites them or, for the depth, multiplies them.
  st->fileBits = 1;
  st->planes = 1;
  st->compression = RC_NONE;
  st->paletteKind = PK_WHITE_BLACK;
  st->resolutionUnit = 2;
  for (uint32_t k = 0; k < entries; ++k) {
    TiffEntry e{};
    // A directory is a 16-bit count followed by 12-byte entries: with the directory at 8, entry 3
    // lies at 8 + 2 + 36 = 46. Each entry gets its own seek, because the one before may have read
    // its values elsewhere.
    e.at = uint64_t(directory) + 2 + 12ull * k;
    SeekWide(st, e.at);
    e.tag = Read16(st);
    e.type = Read16(st);
    e.count = Read32(st);
    if (uint16_t result = TiffEntryEffect(rd, e)) return result;
  }
  // A height of 0 must not go further: ReadStrips divides by the rows of a strip, which are never
  // more than the height.
  if (!st->width || !st->height || !st->haveImageOffset) return RR_UNSUPPORTED;
  st->topDown = true;
  uint64_t rowBytes = (uint64_t(st->width) * st->fileBits + 7) / 8;
  if (st->compression == RC_NONE_EVEN_ROWS) rowBytes = (rowBytes + 1) / 2 * 2;
  // With separate planes fileBits is the depth of one plane: 1 bit in 3 planes gives 3 and so 8
  // colours, 8 bits give 24 and no colour table.
  uint32_t dibBits = st->fileBits * st->planes;
  st->colourCount = dibBits == 24 ? 0 : dibBits <= 8 ? 1u << dibBits : 0;
  if (st->planes == 1) {
    // When one strip covers the whole height, only the first offset is used.
    st->kind = st->rowsPerStrip >= uint32_t(st->height) ? RL_SINGLE_STRIP : RL_STRIPS;
    if (dibBits != 1 && dibBits != 4 && dibBits != 8 && dibBits != 24) return RR_UNSUPPORTED;
    st->dibBitCount = uint16_t(dibBits);
  } else {
    st->kind = RL_PLANAR_STRIPS;
    if (st->fileBits == 1) {
      // Red, green and blue fill pixel bits 2, 1 and 0.
      st->dibBitCount = 4;
      st->paletteKind = PK_EIGHT_COLOURS;
      st->planeTable[0] = 1, st->planeTable[1] = 2, st->planeTable[2] = 3;
    } else if (st->fileBits == 8) {
      st->dibBitCount = 24;
      st->planeTable[0] = 2, st->planeTable[1] = 1, st->planeTable[2] = 0;
    } else {
      return RR_UNSUPPORTED;
    }
  }
  st->fileRowBytes = uint32_t(rowBytes);
  return RR_OK;
}

// ---- GIF --------------------------------------------------------------------------------------

uint16_t RecogniseGif(RasterRead* rd) {
  RasterReadState* st = &rd->st;
  st->byteOrder = 0;
  if (ByteAt(st, 0) != 'G' || ReadByte(st) != 'I' || ReadByte(st) != 'F') return RR_NOT_RECOGNISED;
  uint8_t screen = ByteAt(st, 10);
  // The low three bits give the table size: 7 means 2 << 7 = 256 colours, 0 means 2.
  uint32_t colours = 2u << (screen & 7);
  // Reading byte 12 leaves the position at 13, where the colour table or the image block begins.
  // The reads below depend on it.
  if (ByteAt(st, 12) != 0) return RR_NOT_RECOGNISED;
  st->paletteKind = PK_NONE_GIVEN;
  if (screen & 0x80) {
    st->colourTableOffset = 13;
    st->paletteKind = PK_RGB_TRIPLES;
    Skip(st, 3 * colours);
  }
  // Only an image may follow the screen: an extension block is not read.
  if (ReadByte(st) != 0x2C) return RR_NOT_RECOGNISED;
  Skip(st, 4);
  uint32_t width = Read16(st), height = Read16(st);
  uint8_t image = ReadByte(st);
  if (image & 0x80) {
    // A table of the image's own replaces the screen's, in both place and size.
    st->colourTableOffset = st->position;
    colours = 2u << (image & 7);
    st->paletteKind = PK_RGB_TRIPLES;
    Skip(st, 3 * colours);
  }
  if (!width || !height) return RR_NOT_RECOGNISED;
  if (width > uint32_t(kMaxSide) || height > uint32_t(kMaxSide)) return RR_TOO_LARGE;
  st->width = int32_t(width);
  st->height = int32_t(height);
  // The position now stands at the minimum code size, the byte DecodeGifLzw takes first at
  // RD_START.
  st->imageOffset = st->position;
  st->haveImageOffset = true;
  st->compression = RC_GIF_LZW;
  st->topDown = true;
  // The decoder yields one byte per pixel whatever the number of colours, and the store packs the
  // bytes into the DIB's pixels. A picture of 8 colours goes into 4-bit pixels, the next depth
  // that holds its indexes.
  st->fileBits = 8;
  st->fileRowBytes = width;
  st->kind = image & 0x40 ? RL_INTERLACED : RL_SINGLE_STRIP;
  st->colourCount = colours;
  st->dibBitCount = colours == 2 ? 1 : colours <= 16 ? 4 : 8;
  st->lzw = reinterpret_cast<LzwTable*>(rd->lzw.Allocate(sizeof(LzwTable), GMEM_FIXED));
  return st->lzw ? RR_OK : RR_NO_MEMORY;
}

// ---- Row stores -------------------------------------------------------------------------------

// The DIB row that file row `fileRow` becomes.
uint8_t* DibRow(RasterReadState* st, uint32_t fileRow) {
  if (fileRow >= uint32_t(st->height)) return nullptr;
  // DIB rows run from the bottom up: in a top-down file of 200 rows, file row 0 becomes DIB row
  // 199. The test above keeps the subtraction from wrapping below 0.
  uint32_t row = st->topDown ? uint32_t(st->height) - 1 - fileRow : fileRow;
  return st->dibBits + size_t(row) * st->dibRowBytes;
}

// The shorter of the two lengths bounds both the read and the write; padding the file row does not
// cover keeps its zeros.
void StoreCopy(RasterReadState* st, const uint8_t* source, uint32_t fileRow, uint8_t) {
  if (uint8_t* row = DibRow(st, fileRow))
    std::memcpy(row, source, st->fileRowBytes < st->dibRowBytes ? st->fileRowBytes : st->dibRowBytes);
}

void StoreRgbAsBgr(RasterReadState* st, const uint8_t* source, uint32_t fileRow, uint8_t) {
  uint8_t* row = DibRow(st, fileRow);
  if (!row) return;
  // The bounds test the last byte of each pixel, so a row that ends inside a pixel leaves that
  // pixel out.
  for (uint32_t x = 0; x < uint32_t(st->width) && 3 * x + 2 < st->fileRowBytes && 3 * x + 2 < st->dibRowBytes; ++x) {
    row[3 * x] = source[3 * x + 2];
    row[3 * x + 1] = source[3 * x + 1];
    row[3 * x + 2] = source[3 * x];
  }
}

// A 1-bit plane fills bit 3 - planeValue of each 4-bit pixel.
void StoreBitPlane(RasterReadState* st, const uint8_t* source, uint32_t fileRow, uint8_t planeValue) {
  uint8_t* row = DibRow(st, fileRow);
  if (!row) return;
  // The bit is ORed into a row that starts zeroed, so the planes add up over several calls. With
  // planeValue 1 it is 4: pixel 9, the second bit of source byte 1, sets it in the low half of DIB
  // byte 4.
  uint8_t bit = uint8_t(1u << (3 - (planeValue & 3)));
  for (uint32_t x = 0; x < uint32_t(st->width) && x / 8 < st->fileRowBytes && x / 2 < st->dibRowBytes; ++x)
    if (source[x / 8] & (0x80 >> (x % 8))) row[x / 2] |= uint8_t(x % 2 ? bit : bit << 4);
}

// An 8-bit plane fills byte planeValue of each 24-bit pixel.
void StoreBytePlane(RasterReadState* st, const uint8_t* source, uint32_t fileRow, uint8_t planeValue) {
  uint8_t* row = DibRow(st, fileRow);
  if (!row) return;
  for (uint32_t x = 0; x < uint32_t(st->width) && x < st->fileRowBytes && 3 * x + planeValue < st->dibRowBytes; ++x)
    row[3 * x + planeValue] = source[x];
}

void StoreBytesAsBits(RasterReadState* st, const uint8_t* source, uint32_t fileRow, uint8_t) {
  uint8_t* row = DibRow(st, fileRow);
  if (!row) return;
  // Any index other than 0 sets the bit, so an index above 1 cannot spill into a neighbouring
  // pixel.
  for (uint32_t x = 0; x < uint32_t(st->width) && x < st->fileRowBytes && x / 8 < st->dibRowBytes; ++x)
    if (source[x]) row[x / 8] |= uint8_t(0x80 >> (x % 8));
}

void StoreBytesAsNibbles(RasterReadState* st, const uint8_t* source, uint32_t fileRow, uint8_t) {
  uint8_t* row = DibRow(st, fileRow);
  if (!row) return;
  for (uint32_t x = 0; x < uint32_t(st->width) && x < st->fileRowBytes && x / 2 < st->dibRowBytes; ++x)
    row[x / 2] |= uint8_t(x % 2 ? source[x] & 0x0F : (source[x] & 0x0F) << 4);
}

void StoreTwoBitsAsNibbles(RasterReadState* st, const uint8_t* source, uint32_t fileRow, uint8_t) {
  uint8_t* row = DibRow(st, fileRow);
  if (!row) return;
  for (uint32_t x = 0; x < uint32_t(st->width) && x / 4 < st->fileRowBytes && x / 2 < st->dibRowBytes; ++x) {
    // The leftmost pixel sits in the top two bits: pixel 5 is in source byte 1, shifted down by 6
    // - 2 = 4, and lands in the low half of DIB byte 2.
    uint8_t pixel = (source[x / 4] >> (6 - 2 * (x % 4))) & 3;
    row[x / 2] |= uint8_t(x % 2 ? pixel : pixel << 4);
  }
}

// The plane test comes first, because 24-bit planes from a top-down file would also match the
// later test for interleaved red, green, blue. A 24-bit BMP ends at StoreCopy, as its pixels are
// already blue first. For run-length BMPs ReadRows uses neither pointer.
void ChooseDecoderAndStore(RasterReadState* st) {
  switch (st->compression) {
    case RC_PCX: st->decoder = DecodePcxRunLength; break;
    case RC_PACKBITS: st->decoder = DecodePackBits; break;
    case RC_CCITT_HUFFMAN: st->decoder = DecodeCcittHuffman; break;
    case RC_LZW: st->decoder = DecodeTiffLzw; break;
    case RC_GIF_LZW: st->decoder = DecodeGifLzw; break;
    default: st->decoder = DecodeNone; break;
  }
  if (st->kind == RL_PLANE_ROWS || st->kind == RL_PLANAR_STRIPS) {
    st->store = st->dibBitCount == 24 ? StoreBytePlane : StoreBitPlane;
  } else if (st->compression == RC_GIF_LZW) {
    st->store = st->dibBitCount == 1 ? StoreBytesAsBits : st->dibBitCount == 4 ? StoreBytesAsNibbles : StoreCopy;
  } else if (st->compression == RC_PCX && st->fileBits == 2) {
    st->store = StoreTwoBitsAsNibbles;
  } else if (st->dibBitCount == 24 && st->topDown) {
    // TIFF keeps red, green, blue; the DIB blue, green, red.
    st->store = StoreRgbAsBgr;
  } else {
    st->store = StoreCopy;
  }
}

// ---- Row loops --------------------------------------------------------------------------------

// Past the end of the file (or of a GIF's sub-blocks) every byte reads as
// 0, and every decoder makes zeros of zeros; an LZW stream that ended or
// broke gives zeros too. Once a row has met such an end (and no string of it
// waits for the next row), the rows after it stay zero without being
// decoded, so a header that claims far more data than the file holds costs
// nothing.
bool DataEnded(const RasterReadState* st) {
  return (st->readStatus != 0 || st->subBlocksEnded || st->lzwBroken) && st->lzwPending == 0;
}

void DecodeRows(RasterReadState* st, uint32_t first, uint32_t end, uint8_t planeValue) {
  // The end is tested before a row and not after its decoding, so the row in which the data gave
  // out is still stored with what it holds.
  for (uint32_t r = first; r < end && !DataEnded(st); ++r) {
    st->decoder(st, RD_ROW, st->fileRowBytes);
    st->store(st, st->line, r, planeValue);
  }
}

bool StripOffset(const RasterReadState* st, uint32_t k, uint32_t* offset) {
  if (k >= st->stripCount) return false;
  *offset = st->stripOffsets ? st->stripOffsets[k] : st->imageOffset;
  // Without a table only strip 0 has a known place; the caller skips the others, and their rows
  // stay zero.
  return st->stripOffsets || k == 0;
}

void ReadStrips(RasterReadState* st, uint32_t planes) {
  const uint32_t height = uint32_t(st->height);
  uint32_t rows = st->rowsPerStrip < height ? st->rowsPerStrip : height;
  // Rounds up: 100 rows in strips of 8 make 13 strips, the last from row 96 up to row 100. The
  // divisor is at least 1, since tag 278 never stores 0 and a height of 0 was refused.
  uint32_t strips = (height + rows - 1) / rows;
  if (strips > st->stripCount) strips = st->stripCount;
  for (uint32_t k = 0; k < strips; ++k) {
    // The last strip runs to the full height. When the file lists fewer offsets than the rows
    // need, it also takes in the rows of the strips not listed.
    uint32_t first = k * rows, end = k + 1 == strips ? height : first + rows;
    for (uint32_t g = 0; g < planes; ++g) {
      uint32_t offset = 0;
      // The offsets of one plane follow those of the plane before: with 13 strips, strip 2 of
      // plane 1 is entry 13 + 2 = 15.
      if (!StripOffset(st, g * strips + k, &offset)) continue;
      // The seek clears an end-of-file status and RD_START resets the LZW state, so a strip that
      // ended early does not stop the next one. A read error does, because it stays.
      SeekRaster(st, offset);
      st->decoder(st, RD_START, 0);
      DecodeRows(st, first, end, st->planeTable[g]);
      st->decoder(st, RD_END, 0);
    }
  }
}

void ReadRows(RasterReadState* st) {
  const uint32_t height = uint32_t(st->height);
  switch (st->kind) {
    case RL_BMP_RUN_LENGTH:
      SeekRaster(st, st->imageOffset);
      // The run-length decoders write straight into the DIB bits, which is why AllocateImage makes
      // no line buffer for this kind.
      if (st->compression == RC_BMP_RLE8) DecodeBmpRunLength8(st);
      else DecodeBmpRunLength4(st);
      return;
    case RL_ROWS:
    case RL_SINGLE_STRIP:
      SeekRaster(st, st->imageOffset);
      st->decoder(st, RD_START, 0);
      DecodeRows(st, 0, height, st->planeTable[0]);
      st->decoder(st, RD_END, 0);
      return;
    case RL_PLANE_ROWS:
      SeekRaster(st, st->imageOffset);
      st->decoder(st, RD_START, 0);
      for (uint32_t r = 0; r < height && !DataEnded(st); ++r) {
        // The planes of a row are decoded in one call, because a PCX run may pass from one plane's
        // bytes into the next. The line buffer is sized for all of them, one after another.
        st->decoder(st, RD_ROW, st->planes * st->fileRowBytes);
        for (uint32_t p = 0; p < st->planes && p < 4; ++p)
          st->store(st, st->line + p * st->fileRowBytes, r, st->planeTable[p]);
      }
      st->decoder(st, RD_END, 0);
      return;
    case RL_INTERLACED: {
      SeekRaster(st, st->imageOffset);
      st->decoder(st, RD_START, 0);
      // A picture of 10 rows arrives as rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
      static const uint32_t kPassStart[4] = {0, 4, 2, 1}, kPassStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (uint32_t r = kPassStart[pass]; r < height && !DataEnded(st); r += kPassStep[pass]) {
          st->decoder(st, RD_ROW, st->fileRowBytes);
          st->store(st, st->line, r, st->planeTable[0]);
        }
      st->decoder(st, RD_END, 0);
      return;
    }
    case RL_STRIPS: ReadStrips(st, 1); return;
    case RL_PLANAR_STRIPS: ReadStrips(st, 3); return;
    default: return;
  }
}

// ---- Header and colour table ------------------------------------------------------------------

uint32_t PelsPerMetre(uint32_t value, uint8_t unit) {
  uint64_t v = value;
  // 39.37 inches to the metre in whole numbers: 72 gives 72 * 3937 / 100 = 2834. The product is
  // formed in 64 bits, and the cap below keeps the result positive in the header's signed field.
  if (unit == 2) v = v * 3937 / 100;
  else if (unit == 3) v = v * 100;
  return v > 0x7FFFFFFF ? 0x7FFFFFFF : uint32_t(v);
}

void FillDibHeader(RasterReadState* st, uint32_t roundedColours) {
  uint8_t* h = st->dibHeader;
  uint32_t x = PelsPerMetre(st->xResolution, st->resolutionUnit);
  uint32_t y = PelsPerMetre(st->yResolution, st->resolutionUnit);
  // If either resolution is missing, both are replaced, so a lone value is not paired with an
  // unrelated default.
  if (!x || !y) x = y = kDefaultPelsPerMetre;
  PutLe32(h, kDibHeaderBytes);
  PutLe32(h + 4, uint32_t(st->width));
  PutLe32(h + 8, uint32_t(st->height));
  PutLe16(h + 12, 1);
  PutLe16(h + 14, st->dibBitCount);
  // The rows are stored decoded, whatever the file's compression. For BI_RGB the image size that
  // follows may be 0.
  PutLe32(h + 16, BI_RGB);
  PutLe32(h + 20, 0);
  PutLe32(h + 24, x);
  PutLe32(h + 28, y);
  // Colours used holds the rounded length of the table, colours important the file's own count.
  PutLe32(h + 32, roundedColours);
  PutLe32(h + 36, st->colourCount);
}

void SetEntry(RasterReadState* st, uint32_t i, uint8_t r, uint8_t g, uint8_t b) {
  // Entries past colourCount are dropped, so the callers need no bounds test. The bytes are stored
  // blue first, as the DIB's colour table expects.
  if (i >= st->colourCount) return;
  uint8_t* e = st->palette + 4 * i;
  e[0] = b, e[1] = g, e[2] = r, e[3] = 0;
}

void GreyRamp(RasterReadState* st, bool down) {
  uint32_t n = st->colourCount;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t step = down ? n - 1 - i : i;
    // Spreads the entries evenly from 0 to 255: with 16 of them the step is 17, so entry 1 is 17
    // and entry 15 is 255. A single entry would divide by 0 and is set to black.
    uint8_t grey = n > 1 ? uint8_t(step * 255 / (n - 1)) : 0;
    SetEntry(st, i, grey, grey, grey);
  }
}

void ReadTriples(RasterReadState* st, bool redFirst) {
  for (uint32_t i = 0; i < st->colourCount; ++i) {
    uint8_t a = ReadByte(st), b = ReadByte(st), c = ReadByte(st);
    if (redFirst) SetEntry(st, i, a, b, c);
    else SetEntry(st, i, c, b, a);
  }
}

void BuildPalette(RasterReadState* st) {
  const uint32_t n = st->colourCount;
  const uint16_t kind = st->paletteKind;
  if (kind == PK_WHITE_BLACK || kind == PK_BLACK_WHITE) {
    uint8_t first = kind == PK_WHITE_BLACK ? 255 : 0;
    SetEntry(st, 0, first, first, first);
    SetEntry(st, 1, uint8_t(~first), uint8_t(~first), uint8_t(~first));
  } else if (kind == PK_GREYS_DOWN || kind == PK_GREYS_UP) {
    GreyRamp(st, kind == PK_GREYS_DOWN);
  } else if (kind >= PK_CGA_FIRST && kind < PK_CGA_FIRST + 4) {
    const Rgb& bg = kStandardColours[st->cgaBackground & 15];
    SetEntry(st, 0, bg.r, bg.g, bg.b);
    for (uint32_t i = 0; i < 3; ++i) {
      const Rgb& c = kStandardColours[kCgaColours[kind - PK_CGA_FIRST][i]];
      SetEntry(st, i + 1, c.r, c.g, c.b);
    }
  } else if (kind == PK_STANDARD16) {
    for (uint32_t i = 0; i < 16; ++i) SetEntry(st, i, kStandardColours[i].r, kStandardColours[i].g, kStandardColours[i].b);
  } else if (kind == PK_EIGHT_COLOURS) {
    // Bits 2, 1 and 0 of the index stand for red, green and blue, matching the bits that planar
    // TIFF rows set: entry 5 is red plus blue.
    for (uint32_t i = 0; i < n; ++i) SetEntry(st, i, i & 4 ? 255 : 0, i & 2 ? 255 : 0, i & 1 ? 255 : 0);
  } else if (kind == PK_RGB_TRIPLES || kind == PK_BGR_TRIPLES) {
    SeekRaster(st, st->colourTableOffset);
    ReadTriples(st, kind == PK_RGB_TRIPLES);
  } else if (kind == PK_TIFF_COLOR_MAP) {
    // n red, then n green, then n blue values; the high byte of each.
    for (uint32_t i = 0; i < n; ++i) {
      // With 16 entries of two bytes, the green values start 32 bytes after the red ones and the
      // blue values 64 bytes after.
      uint64_t at = uint64_t(st->colourTableOffset) + 2 * i;
      uint8_t r = uint8_t(Read16At(st, at) >> 8), g = uint8_t(Read16At(st, at + 2 * n) >> 8);
      uint8_t b = uint8_t(Read16At(st, at + 4 * n) >> 8);
      SetEntry(st, i, r, g, b);
    }
  } else if (kind == PK_BGR_QUADS) {
    // The quads already have the DIB's layout and bypass SetEntry. They fit because AllocateImage
    // rounds the table up, never down.
    SeekRaster(st, st->colourTableOffset);
    for (uint32_t i = 0; i < 4 * n; ++i) st->palette[i] = ReadByte(st);
  } else if (kind == PK_PCX_TRAILER) {
    // After the image: the marker byte, then the triples.
    ReadByte(st);
    ReadTriples(st, true);
  }
}

// A table that is missing or all zeros becomes the grey ramp.
void GreyWhenEmpty(RasterReadState* st) {
  bool empty = st->paletteKind == PK_NONE_GIVEN;
  if (!empty) {
    empty = true;
    for (uint32_t i = 0; i < 4 * st->colourCount && empty; ++i) empty = st->palette[i] == 0;
  }
  // For 24-bit pictures colourCount is 0: the loop above makes no pass, empty stays true, and the
  // ramp writes nothing.
  if (empty) GreyRamp(st, false);
}

// ---- The whole read ---------------------------------------------------------------------------

uint16_t Recognise(RasterRead* rd) {
  using Recogniser = uint16_t (*)(RasterRead*);
  static const Recogniser kRecognisers[] = {RecogniseBmp, RecognisePcx, RecogniseMacPaint, RecogniseTiff,
                                            RecogniseGif};
  // A recogniser may change many fields before it gives up, so the record is put back each time.
  // The buffer range is carried over, because the block now holds what the last recogniser read
  // and the saved range would describe other bytes. The position needs no care, as each recogniser
  // seeks first.
  const RasterReadState fresh = rd->st;
  for (Recogniser r : kRecognisers) {
    // A format that was recognised but cannot be read ends the search with its own code, so the
    // caller learns the reason.
    if (uint16_t result = r(rd); result != RR_NOT_RECOGNISED) return result;
    // The next recogniser starts from a fresh record over the same buffer.
    RasterReadState next = fresh;
    next.bufferStart = rd->st.bufferStart;
    next.bufferEnd = rd->st.bufferEnd;
    next.readStatus = rd->st.readStatus;
    rd->st = next;
  }
  return RR_NOT_RECOGNISED;
}

uint16_t AllocateImage(RasterRead* rd) {
  RasterReadState* st = &rd->st;
  uint64_t lineBytes = st->kind == RL_BMP_RUN_LENGTH ? 0
                       : st->kind == RL_PLANE_ROWS   ? uint64_t(st->planes) * st->fileRowBytes
                                                     : st->fileRowBytes;
  // Worked out in 64 bits and compared with the largest free block below, so the later casts to 32
  // bits lose nothing.
  uint64_t rowBytes = ((uint64_t(st->width) * st->dibBitCount + 7) / 8 + 3) / 4 * 4;
  uint64_t bitsBytes = uint64_t(st->height) * rowBytes + 1;
  uint32_t n = st->colourCount;
  // Partial tables grow to the full size of the pixel: 8 colours get 16 entries, and the added
  // ones stay black.
  uint32_t rounded = n >= 3 && n <= 15 ? 16 : n >= 17 && n <= 255 ? 256 : n;
  // Rows beyond the largest block the heap gives are too large to hold.
  if (bitsBytes > GlobalCompact(0) || lineBytes > GlobalCompact(0)) return RR_TOO_LARGE;
  if (st->kind != RL_BMP_RUN_LENGTH) {
    st->line = rd->line.Allocate(lineBytes, GMEM_FIXED);
    if (!st->line) return RR_NO_MEMORY;
    st->lineBytes = uint32_t(lineBytes);
  }
  // Header and bits are moveable because they are handed to the caller. Both start zeroed, and the
  // stores that OR their pixels in, as well as rows never decoded, depend on that.
  st->dibHeader = rd->header.Allocate(kDibHeaderBytes + 4ull * rounded, GMEM_MOVEABLE);
  st->dibBits = rd->bits.Allocate(bitsBytes, GMEM_MOVEABLE);
  if (!st->dibHeader || !st->dibBits) return RR_NO_MEMORY;
  st->dibRowBytes = uint32_t(rowBytes);
  st->dibBitsBytes = uint32_t(bitsBytes);
  st->palette = st->dibHeader + kDibHeaderBytes;
  FillDibHeader(st, rounded);
  return RR_OK;
}

}  // namespace

uint8_t RefillAndReadByte(RasterReadState* st) {
  // Once a status is set, reads give 0 without touching the file until SeekRaster clears an end of
  // file.
  if (st->readStatus) return 0;
  // Offsets past what a file can hold read as its end.
  if (st->position > 0x7FFFFFFF - kReadBufferBytes) {
    st->readStatus = 1;
    return 0;
  }
  if (_llseek(st->file, LONG(st->position), 0) != LONG(st->position)) {
    st->readStatus = 2;
    return 0;
  }
  UINT n = _lread(st->file, st->buffer, UINT(kReadBufferBytes));
  if (n == UINT(HFILE_ERROR)) {
    st->readStatus = 2;
    return 0;
  }
  if (n == 0) {
    st->readStatus = 1;
    return 0;
  }
  // The range changes only after a successful read. It begins at the wanted offset, so the byte
  // returned is the first in the buffer, and the position moves past it.
  st->bufferStart = st->position;
  st->bufferEnd = st->position + n;
  return st->buffer[st->position++ - st->bufferStart];
}

// The end of the file belongs to the position, so a seek clears it; a read
// error stays.
void SeekRaster(RasterReadState* st, uint32_t offset) {
  st->position = offset;
  if (st->readStatus == 1) st->readStatus = 0;
}

uint16_t ReadRasterFile(HINSTANCE instance, HFILE file, HGLOBAL* header, HGLOBAL* bits) {
  *header = HGLOBAL();
  *bits = HGLOBAL();
  // Each early return below frees the blocks through this record and leaves both results null, as
  // they are set only after the last step that can fail.
  RasterRead rd;
  RasterReadState* st = &rd.st;
  rd.instance = instance;
  st->file = file;
  st->buffer = rd.buffer.Allocate(kReadBufferBytes, GMEM_FIXED);
  if (!st->buffer) return RR_NO_MEMORY;
  // Tries one byte before any recogniser runs. An empty file would otherwise read as zeros
  // throughout, and a header of zeros passes the MacPaint test.
  RawByte(st);
  if (st->readStatus) return RR_READ_ERROR;
  if (uint16_t result = Recognise(&rd)) return result;
  if (uint16_t result = AllocateImage(&rd)) return result;
  ChooseDecoderAndStore(st);
  // The PCX trailer's table follows the image.
  if (st->paletteKind != PK_PCX_TRAILER) BuildPalette(st);
  // Seeks to the image itself, so the palette reads before it do not disturb it. The trailer
  // palette instead relies on the position the last row leaves behind.
  ReadRows(st);
  if (st->paletteKind == PK_PCX_TRAILER) BuildPalette(st);
  GreyWhenEmpty(st);
  *header = rd.header.HandOn();
  *bits = rd.bits.HandOn();
  return RR_OK;
}
