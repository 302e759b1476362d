// The raster writers. Every writer but BMP writes the file's rows top to
// bottom (file row r is DIB row height - 1 - r); BMP keeps the DIB's order.
// The DIBs are the program's own, but their headers are still checked
// against their blocks before a row is read.
#include "exchange/rasterwrite.h"

#include <cstring>

#include "base/bytes.h"
#include "base/globalblock.h"

namespace {

// Both the shortest header ViewDib accepts and the length of the info header WriteBmp24 writes.
constexpr uint32_t kDibHeaderBytes = 40;
constexpr uint32_t kBmpHeadersBytes = 14 + kDibHeaderBytes;
// The raw bytes aimed at for one strip: LayOutStrips puts in as many whole rows as fit, and at
// least one.
constexpr uint32_t kTiffStripBytes = 8192;
// With no more strips than this, the array of 4-byte strip offsets stays within 65536 bytes.
constexpr uint32_t kTiffMaxStrips = 16384;
const uint8_t kBlackEntry[4] = {0, 0, 0, 0};

// A DIB read from its block.
struct Dib {
  uint8_t* block = nullptr;
  int32_t width = 0, height = 0;
  uint16_t bitCount = 0;
  // This and `bits` point into the block, so they hold only while the caller keeps it locked.
  const uint8_t* table = nullptr;
  // 0 for a 24-bit DIB, which has no table here; Entry then gives black for any index.
  uint32_t colours = 0;
  uint8_t* bits = nullptr;
  uint32_t stride = 0;

  // Rows are stored bottom-up, so file row 0 of a 10-row DIB is stored row 9. r must be below
  // height, or the unsigned subtraction wraps and the address leaves the block.
  const uint8_t* FileRow(uint32_t r) const { return bits + size_t(uint32_t(height) - 1 - r) * stride; }
  // Entry i of the colour table as blue, green, red; black past its end.
  const uint8_t* Entry(uint32_t i) const { return i < colours ? table + 4 * i : kBlackEntry; }
};

// The header, colour table and rows, each inside the block.
bool ViewDib(uint8_t* p, DWORD size, Dib* out) {
  // The size is tested before any field is read, since the fields below all lie in the first 40
  // bytes.
  if (!p || size < kDibHeaderBytes) return false;
  uint32_t headerBytes = Le32(p);
  Dib d;
  d.block = p;
  d.width = int32_t(Le32(p + 4));
  d.height = int32_t(Le32(p + 8));
  d.bitCount = Le16(p + 14);
  uint32_t used = Le32(p + 32);
  // A header longer than 40 bytes is accepted; the colour table is then taken to start after its
  // full length.
  if (headerBytes < kDibHeaderBytes || headerBytes > size || Le32(p + 16) != BI_RGB) return false;
  if (d.width <= 0 || d.height <= 0) return false;
  if (d.bitCount != 1 && d.bitCount != 4 && d.bitCount != 8 && d.bitCount != 24) return false;
  uint32_t full = d.bitCount <= 8 ? 1u << d.bitCount : 0;
  // A used count of 0, or one not below the full table, means the full table. An 8-bit DIB that
  // gives 16 has 16 entries, so its rows start 64 bytes after the header.
  d.colours = used && used < full ? used : full;
  // Whole bytes first, then up to a multiple of 4: 5 pixels of 4 bits are 20 bits, 3 bytes, so a
  // stride of 4.
  uint64_t stride = ((uint64_t(d.width) * d.bitCount + 7) / 8 + 3) / 4 * 4;
  uint64_t rowsAt = uint64_t(headerBytes) + 4ull * d.colours;
  // In 64 bits even the largest 31-bit width and height cannot overflow this sum, so it is a true
  // bound. A block larger than needed passes.
  if (rowsAt + stride * uint64_t(d.height) > size) return false;
  d.stride = uint32_t(stride);
  d.table = p + headerBytes;
  d.bits = p + rowsAt;
  *out = d;
  return true;
}

// Gives the bit count the DIB must have, 8 for true colour because each of its planes is an 8-bit
// DIB. The 0 for an unknown type matches no DIB that ViewDib accepts, so WriteLockedDibs refuses
// it.
uint16_t ColourTypeBits(int16_t colourType) {
  switch (colourType) {
    case RT_MONOCHROME: return 1;
    case RT_GREYS16:
    case RT_COLOURS16_DITHERED:
    case RT_COLOURS16: return 4;
    case RT_GREYS256:
    case RT_COLOURS256:
    case RT_TRUE_COLOUR: return 8;
    default: return 0;
  }
}

// A fixed work block, freed on every way out.
struct WorkBlock {
  OwnedGlobal owned;
  // Declared after `owned` so that it is destroyed first: the block is unlocked before it is
  // freed.
  GlobalLockRef lock;
  // The memory comes zeroed, which WriteBmp24 relies on for its row padding. Null means the block
  // could not be had.
  uint8_t* Allocate(uint64_t bytes) {
    // Compared in 64 bits, before the size is narrowed to a DWORD below.
    if (bytes > GlobalCompact(0)) return nullptr;
    owned.handle = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, DWORD(bytes ? bytes : 1));
    return owned.handle && lock.Lock(owned.handle) ? lock.As<uint8_t>() : nullptr;
  }
};

// The output's result once it is closed.
uint16_t CloseWithResult(RasterOutput* out) {
  // Taken before the close, so an error from the writing is still returned when the close itself
  // succeeds.
  uint16_t error = out->error;
  if (!CloseRasterOutput(out)) return out->error ? out->error : uint16_t(RW_WRITE_FAILED);
  return error;
}

// 32-bit pixels per metre from dots per inch, truncated.
uint32_t PelsPerMetre(int16_t dotsPerInch) { return dotsPerInch > 0 ? uint32_t(dotsPerInch) * 3937 / 100 : 0; }

// ---- 24-bit BMP ---------------------------------------------------------------------------------

uint16_t WriteAllBytes(HFILE file, const uint8_t* bytes, uint32_t count) {
  // An error and a short count are kept apart: fewer bytes than asked for, with no error, becomes
  // RW_SHORT_WRITE.
  LONG written = _hwrite(file, bytes, LONG(count));
  if (written == HFILE_ERROR) return RW_WRITE_FAILED;
  return uint32_t(written) < count ? RW_SHORT_WRITE : RW_OK;
}

// Merges three 8-bit planes of one size, red, green and blue, into 24-bit rows. The planes' bytes
// are the colour values themselves; their colour tables are not read. It writes straight to the
// file, without a RasterOutput.
uint16_t WriteBmp24(HFILE file, int16_t dotsPerInch, const Dib* planes) {
  const Dib& red = planes[0];
  const uint32_t width = uint32_t(red.width), height = uint32_t(red.height);
  // Each row is padded to 4 bytes: 5 pixels take 15 bytes and are written as 16.
  uint64_t rowBytes = (3ull * width + 3) / 4 * 4;
  uint64_t imageBytes = rowBytes * height;
  // Keeps the file size within a signed 32-bit number, so the narrowing casts into the headers
  // lose nothing.
  if (imageBytes + kBmpHeadersBytes > 0x7FFFFFFF) return RW_NO_MEMORY;
  WorkBlock work;
  // 12 bytes for every started group of 4 pixels, never less than rowBytes: 5 pixels get 24 bytes
  // for a row of 16. The loop sets only the first 3 * width bytes, so the padding stays zero.
  uint8_t* row = work.Allocate((width + 3ull) / 4 * 12);
  if (!row) return RW_NO_MEMORY;
  uint8_t head[kBmpHeadersBytes] = {'B', 'M'};
  PutLe32(head + 2, uint32_t(imageBytes + kBmpHeadersBytes));
  PutLe32(head + 10, kBmpHeadersBytes);
  uint8_t* info = head + 14;
  PutLe32(info, kDibHeaderBytes);
  PutLe32(info + 4, width);
  PutLe32(info + 8, height);
  PutLe16(info + 12, 1);
  PutLe16(info + 14, 24);
  PutLe32(info + 20, uint32_t(imageBytes));
  // 300 dots per inch become 300 * 3937 / 100 = 11811; 0 or less is written as 0.
  PutLe32(info + 24, PelsPerMetre(dotsPerInch));
  PutLe32(info + 28, PelsPerMetre(dotsPerInch));
  if (uint16_t result = WriteAllBytes(file, head, sizeof head)) return result;
  // Stored order is kept, bottom row first, which is what the positive height in the header
  // announces. That is why FileRow is not used here.
  for (uint32_t r = 0; r < height; ++r) {
    const uint8_t* reds = planes[0].bits + size_t(r) * planes[0].stride;
    const uint8_t* greens = planes[1].bits + size_t(r) * planes[1].stride;
    const uint8_t* blues = planes[2].bits + size_t(r) * planes[2].stride;
    for (uint32_t i = 0; i < width; ++i) {
      // BMP pixels are blue, green, red, the reverse of the order of the planes.
      row[3 * i] = blues[i];
      row[3 * i + 1] = greens[i];
      row[3 * i + 2] = reds[i];
    }
    if (uint16_t result = WriteAllBytes(file, row, uint32_t(rowBytes))) return result;
  }
  return RW_OK;
}

// ---- PCX ----------------------------------------------------------------------------------------

struct PcxForm {
  // Bits of one pixel in one plane: a 16-colour picture is 1 bit in 4 planes, true colour 8 bits
  // in 3.
  uint8_t bits, planes;
  uint32_t lineBytes;        // of one plane, before rounding to even
  uint32_t headerColours;    // entries of the header palette
  bool trailer;              // the 256-colour table after the image
};

PcxForm PcxFormOf(int16_t colourType, uint32_t width) {
  // The three 4-bit types share one form, four planes with the colours in the header. The default
  // takes the two 8-bit types, whose 256 colours go into the trailer.
  switch (ColourTypeBits(colourType) == 4 ? int16_t(RT_COLOURS16) : colourType) {
    case RT_MONOCHROME: return {1, 1, (width + 7) / 8, 2, false};
    case RT_COLOURS16: return {1, 4, (width + 7) / 8, 16, false};
    case RT_TRUE_COLOUR: return {8, 3, width, 0, false};
    default: return {8, 1, width, 0, true};
  }
}

// Plane k of a 4-bit row: bit k of each pixel, eight pixels a byte.
void SplitPlane(const uint8_t* row, uint32_t width, uint32_t k, uint8_t* plane, uint32_t planeBytes) {
  // The loop only sets bits, so what the previous plane left must be cleared first.
  std::memset(plane, 0, planeBytes);
  for (uint32_t p = 0; p < width; ++p) {
    // The left pixel of a byte is its high half. A pixel of value 5 (0101) sets its bit in planes
    // 0 and 2 and leaves planes 1 and 3 clear.
    uint8_t pixel = p % 2 ? row[p / 2] & 0x0F : row[p / 2] >> 4;
    if (pixel >> k & 1) plane[p / 8] |= uint8_t(0x80 >> (p % 8));
  }
}

uint16_t WritePcx(HFILE file, int16_t colourType, int16_t dotsPerInch, const Dib* planes) {
  const Dib& d = planes[0];
  const uint32_t width = uint32_t(d.width), height = uint32_t(d.height);
  // The header keeps the last column and row in 16 bits.
  if (width > 0x10000 || height > 0x10000) return RW_NO_MEMORY;
  const PcxForm form = PcxFormOf(colourType, width);
  // PCX wants an even line length: 17 monochrome pixels take 3 bytes and are written as 4. Rows
  // read straight from the DIB may thus give one padding byte, still inside their 4-byte stride.
  const uint32_t lineBytes = (form.lineBytes + 1) / 2 * 2;
  RasterOutput out;
  if (!OpenRasterOutput(&out, file, 0)) return RW_NO_MEMORY;
  WorkBlock work;
  uint8_t* plane = nullptr;
  if (form.planes == 4) {
    // One plane row; at least the rounded line, which can pass a quarter
    // of the DIB's row for the narrowest pictures.
    uint64_t bytes = (2ull * d.stride + 7) / 8;
    // One 4-bit pixel has a stride of 4, so a quarter of it is 1 byte, while the rounded line
    // needs 2; hence the larger of the two.
    plane = work.Allocate(bytes > lineBytes ? bytes : lineBytes);
    if (!plane) {
      CloseRasterOutput(&out);
      return RW_NO_MEMORY;
    }
  }
  // The header that starts here must come to 128 bytes, which is where PCX readers look for the
  // image: 16 up to the palette, 48 of palette, 10 of further fields and 54 of filler.
  PutRasterByte(&out, 10);
  PutRasterByte(&out, 5);
  PutRasterByte(&out, 1);
  PutRasterByte(&out, form.bits);
  // The window is given by its first and last column and row, so a width of 640 is stored as 639.
  for (uint32_t v : {0u, 0u, width - 1, height - 1}) PutRaster16(&out, uint16_t(v));
  PutRaster16(&out, uint16_t(dotsPerInch));
  PutRaster16(&out, uint16_t(dotsPerInch));
  // 16 entries are written whatever the form, as the field has a fixed length; those the form does
  // not use are black.
  for (uint32_t i = 0; i < 16; ++i) {
    const uint8_t* e = i < form.headerColours ? d.Entry(i) : kBlackEntry;
    PutRasterByte(&out, e[2]);
    PutRasterByte(&out, e[1]);
    PutRasterByte(&out, e[0]);
  }
  PutRasterByte(&out, 0);
  PutRasterByte(&out, form.planes);
  PutRaster16(&out, uint16_t(lineBytes));
  PutRaster16(&out, 1);
  PutRaster16(&out, 639);
  PutRaster16(&out, 479);
  for (int i = 0; i < 54; ++i) PutRasterByte(&out, 0);
  // Each plane row is encoded on its own, so no run crosses a plane or a row.
  for (uint32_t r = 0; r < height && !out.error; ++r) {
    if (form.planes == 4) {
      for (uint32_t k = 0; k < 4; ++k) {
        SplitPlane(d.FileRow(r), width, k, plane, lineBytes);
        PutPcxRunLength(&out, plane, lineBytes);
      }
    } else {
      // True colour puts out its red, green and blue rows in turn; the other forms have only plane
      // 0, the only one loaded for them.
      for (uint32_t g = 0; g < form.planes; ++g) PutPcxRunLength(&out, planes[g].FileRow(r), lineBytes);
    }
  }
  if (form.trailer) {
    // This byte marks the palette, which readers look for 769 bytes before the end of the file. So
    // all 256 entries are written, with black for those the DIB lacks.
    PutRasterByte(&out, 12);
    for (uint32_t i = 0; i < 256; ++i) {
      const uint8_t* e = d.Entry(i);
      PutRasterByte(&out, e[2]);
      PutRasterByte(&out, e[1]);
      PutRasterByte(&out, e[0]);
    }
  }
  return CloseWithResult(&out);
}

// ---- TIFF ---------------------------------------------------------------------------------------

enum TiffType : uint16_t { TT_SHORT = 3, TT_LONG = 4, TT_RATIONAL = 5 };

struct TiffForm {
  uint32_t rowBytes;
  // `photometric` is 1 for zero as black, 2 for RGB and 3 for a colour map. `mapEntries` is 0 when
  // no map is written.
  uint16_t bits, photometric, samples, mapEntries;
};

// Row lengths here leave out the DIB's padding. Monochrome and grey files carry no map, so their
// DIBs must run from black at 0 up to white.
TiffForm TiffFormOf(int16_t colourType, uint32_t width) {
  switch (colourType) {
    case RT_MONOCHROME: return {(width + 7) / 8, 1, 1, 1, 0};
    case RT_GREYS16: return {(width + 1) / 2, 4, 1, 1, 0};
    case RT_GREYS256: return {width, 8, 1, 1, 0};
    case RT_COLOURS16_DITHERED:
    case RT_COLOURS16: return {(width + 1) / 2, 4, 3, 1, 16};
    case RT_COLOURS256: return {width, 8, 3, 1, 256};
    default: return {3 * width, 8, 2, 3, 0};
  }
}

struct TiffEntryOut {
  uint16_t tag, type;
  // `value` is the value itself when it fits in 4 bytes, else the file offset of the array.
  uint32_t count, value;
};

// A value that does not fit 16 bits is written as a LONG.
TiffEntryOut ShortOrLong(uint16_t tag, uint32_t value) {
  // 65535 is still a SHORT, 65536 a LONG.
  return {tag, value > 0xFFFF ? TT_LONG : TT_SHORT, 1, value};
}

// The most bytes a strip of `rows` rows can take once encoded: PackBits
// and LZW take at most two bytes a byte, and a few for the codes and pads.
uint64_t WorstStripBytes(StripEncoderKind kind, uint32_t rows, uint32_t rowBytes) {
  // For 27 rows of 300 bytes this is 8100 uncompressed, and 16200 + 54 + 16 = 16270 for an
  // encoder.
  uint64_t raw = uint64_t(rows) * rowBytes;
  return kind == SE_NONE ? raw : 2 * raw + 2ull * rows + 16;
}

struct TiffLayout {
  uint32_t rowsPerStrip, strips;
  bool countsLong;      // byte counts as LONG: a strip may pass 65535 bytes
  uint32_t countBytes;  // 2 or 4
  bool offsetsInField, countsInField;  // arrays of at most 4 bytes sit in the entry
};

// Settles the strips before anything is encoded, because the size of the directory's arrays
// depends on their number and on the width of their counts. 1000 rows of 300 bytes give 27 rows a
// strip and 38 strips.
TiffLayout LayOutStrips(uint32_t height, uint32_t rowBytes, StripEncoderKind kind) {
  TiffLayout l{};
  l.rowsPerStrip = rowBytes < kTiffStripBytes ? kTiffStripBytes / rowBytes : 1;
  l.strips = (height + l.rowsPerStrip - 1) / l.rowsPerStrip;
  // Very tall pictures get more rows a strip: 40000 rows of 10000 bytes start at 1 row a strip,
  // pass 2 (20000 strips) and stop at 3 (13334).
  while (l.strips > kTiffMaxStrips) {
    ++l.rowsPerStrip;
    l.strips = (height + l.rowsPerStrip - 1) / l.rowsPerStrip;
  }
  l.countsLong = WorstStripBytes(kind, l.rowsPerStrip, rowBytes) > 0xFFFF;
  l.countBytes = l.countsLong ? 4 : 2;
  l.offsetsInField = l.strips == 1;
  // One LONG or two SHORT counts fit in the entry; the offsets are LONGs, so only a single one
  // does.
  l.countsInField = l.strips * l.countBytes <= 4;
  return l;
}

// Row r of the file in the form's bytes: the DIB row, or red, green and
// blue interleaved from the three planes.
const uint8_t* TiffRow(const Dib* planes, const TiffForm& form, uint32_t r, uint8_t* work) {
  // The result points into the DIB or into `work`, and in the second case the next call overwrites
  // it. `work` may be null unless there are three samples.
  if (form.samples != 3) return planes[0].FileRow(r);
  const uint8_t *red = planes[0].FileRow(r), *green = planes[1].FileRow(r), *blue = planes[2].FileRow(r);
  for (uint32_t i = 0; i < uint32_t(planes[0].width); ++i) {
    work[3 * i] = red[i];
    work[3 * i + 1] = green[i];
    work[3 * i + 2] = blue[i];
  }
  return work;
}

void PutEntry(RasterOutput* out, const TiffEntryOut& e) {
  PutRaster16(out, e.tag);
  PutRaster16(out, e.type);
  PutRaster32(out, e.count);
  // One or two SHORT values sit in the first bytes of the value field.
  if (e.type == TT_SHORT && e.count <= 2) {
    // A SHORT must fill the first two bytes of the field. Written as a 32-bit number in big-endian
    // order, 8 would be 00 00 00 08 and read back as 0. For two values, zeros hold the place until
    // the counts are known.
    PutRaster16(out, e.count == 1 ? uint16_t(e.value) : 0);
    PutRaster16(out, 0);
  } else {
    PutRaster32(out, e.value);
  }
}

// Encodes the strips one after another and notes where each starts and how long it became;
// WriteTiff puts these into the directory afterwards.
uint16_t WriteTiffStrips(RasterOutput* out, StripEncoder* enc, const Dib* planes, const TiffForm& form,
                         const TiffLayout& layout, uint32_t* offsets, uint32_t* counts, uint8_t* work) {
  const uint32_t height = uint32_t(planes[0].height);
  for (uint32_t k = 0; k < layout.strips; ++k) {
    offsets[k] = RasterOutputPosition(out);
    StartStrip(enc, out);
    uint32_t first = k * layout.rowsPerStrip;
    // The last strip takes what is left: with 1000 rows at 27 a strip, strip 37 starts at row 999
    // and holds one row.
    uint32_t end = k + 1 == layout.strips ? height : first + layout.rowsPerStrip;
    for (uint32_t r = first; r < end; ++r)
      if (!EncodeRow(enc, out, TiffRow(planes, form, r, work), form.rowBytes)) return out->error;
    if (!EndStrip(enc, out)) return out->error;
    // Measured after EndStrip, so the bytes it puts out belong to the strip's count.
    counts[k] = RasterOutputPosition(out) - offsets[k];
  }
  return RW_OK;
}

// The directory goes out first with zeros for the strip offsets and counts, then the strips, and
// last the output seeks back to fill the zeros in.
uint16_t WriteTiff(HFILE file, int16_t colourType, int16_t dotsPerInch, int16_t compression, int16_t byteOrder,
                   const Dib* planes) {
  const uint32_t width = uint32_t(planes[0].width), height = uint32_t(planes[0].height);
  const TiffForm form = TiffFormOf(colourType, width);
  RasterOutput out;
  if (!OpenRasterOutput(&out, file, byteOrder ? 1 : 0)) return RW_NO_MEMORY;
  StripEncoder enc;
  // The value of the compression entry; a code other than the two below leaves it at 1,
  // uncompressed.
  uint16_t tag = 1;
  if (compression == kTiffPackBits) {
    enc.kind = SE_PACKBITS;
    tag = 32773;
  } else if (compression == kTiffLzw) {
    enc.kind = SE_TIFF_LZW;
    tag = 5;
    if (!AllocateStringTable(&out)) {
      CloseRasterOutput(&out);
      return RW_NO_MEMORY;
    }
  }
  const TiffLayout layout = LayOutStrips(height, form.rowBytes, enc.kind);
  WorkBlock work, offsetBlock, countBlock;
  uint8_t* interleaved = form.samples == 3 ? work.Allocate(3ull * planes[0].stride) : nullptr;
  // A single strip needs no arrays, so its offset and count live in these two variables.
  uint32_t oneOffset = 0, oneCount = 0;
  uint32_t* offsets = &oneOffset;
  uint32_t* counts = &oneCount;
  if (layout.strips > 1) {
    offsets = reinterpret_cast<uint32_t*>(offsetBlock.Allocate(4ull * layout.strips));
    counts = reinterpret_cast<uint32_t*>(countBlock.Allocate(4ull * layout.strips));
  }
  if ((form.samples == 3 && !interleaved) || !offsets || !counts) {
    CloseRasterOutput(&out);
    return RW_NO_MEMORY;
  }

  // The directory, then the values that do not fit an entry.
  TiffEntryOut entries[12];
  // TIFF wants the entries in ascending tag order, so a new one must be put in its place, not at
  // the end. At most 11 of the 12 slots are used, as 277 and 320 never occur together.
  uint32_t n = 0;
  entries[n++] = ShortOrLong(256, width);
  entries[n++] = ShortOrLong(257, height);
  uint32_t bitsEntry = n;
  // Three SHORTs are too long for the entry and go after the directory. A monochrome file has no
  // such entry, since the TIFF default is 1 bit.
  if (form.samples == 3) entries[n++] = {258, TT_SHORT, 3, 0};
  else if (form.bits > 1) entries[n++] = {258, TT_SHORT, 1, form.bits};
  entries[n++] = {259, TT_SHORT, 1, tag};
  entries[n++] = {262, TT_SHORT, 1, form.photometric};
  uint32_t offsetsEntry = n;
  entries[n++] = {273, TT_LONG, layout.strips, 0};
  if (form.samples == 3) entries[n++] = {277, TT_SHORT, 1, 3};
  entries[n++] = ShortOrLong(278, layout.rowsPerStrip);
  uint32_t countsEntry = n;
  entries[n++] = {279, layout.countsLong ? TT_LONG : TT_SHORT, layout.strips, 0};
  uint32_t xEntry = n;
  entries[n++] = {282, TT_RATIONAL, 1, 0};
  entries[n++] = {283, TT_RATIONAL, 1, 0};
  uint32_t mapEntry = n;
  if (form.mapEntries) entries[n++] = {320, TT_SHORT, 3u * form.mapEntries, 0};

  // 8 bytes of file header, 2 of entry count, 12 for each entry and 4 for the next-directory
  // offset. With the 11 entries of a true-colour file the resolutions lie at 146 and 154 and the
  // bit counts at 162. The writes below must follow this same order.
  const uint32_t xAt = 14 + 12 * n, yAt = xAt + 8, mapAt = yAt + 8;
  const uint32_t bitsAt = mapAt + 6 * form.mapEntries;
  const uint32_t offsetsAt = bitsAt + (form.samples == 3 ? 6 : 0);
  const uint32_t countsAt = offsetsAt + (layout.offsetsInField ? 0 : 4 * layout.strips);
  // The place of an entry's value field in the file: for entry 5 it is 8 + 2 + 60 + 8 = 78.
  auto fieldOf = [](uint32_t entry) { return 8 + 2 + 12 * entry + 8; };
  if (form.samples == 3) entries[bitsEntry].value = bitsAt;
  if (!layout.offsetsInField) entries[offsetsEntry].value = offsetsAt;
  if (!layout.countsInField) entries[countsEntry].value = countsAt;
  entries[xEntry].value = xAt;
  entries[xEntry + 1].value = yAt;
  if (form.mapEntries) entries[mapEntry].value = mapAt;
  const uint32_t offsetsPlace = layout.offsetsInField ? fieldOf(offsetsEntry) : offsetsAt;
  const uint32_t countsPlace = layout.countsInField ? fieldOf(countsEntry) : countsAt;

  PutRasterBytes(&out, reinterpret_cast<const uint8_t*>(byteOrder ? "MM" : "II"), 2);
  PutRaster16(&out, 42);
  PutRaster32(&out, 8);
  PutRaster16(&out, uint16_t(n));
  for (uint32_t i = 0; i < n; ++i) PutEntry(&out, entries[i]);
  PutRaster32(&out, 0);
  for (int i = 0; i < 2; ++i) {
    PutRaster32(&out, uint32_t(dotsPerInch > 0 ? dotsPerInch : 0));
    PutRaster32(&out, 1);
  }
  // A colour map holds all reds, then all greens, then all blues, while Entry gives blue first,
  // hence 2 - c. Times 257 stretches 8 bits to 16: 255 becomes 65535.
  for (uint32_t c = 0; c < 3; ++c)
    for (uint32_t i = 0; i < form.mapEntries; ++i) PutRaster16(&out, uint16_t(planes[0].Entry(i)[2 - c] * 257));
  if (form.samples == 3)
    for (int i = 0; i < 3; ++i) PutRaster16(&out, 8);
  // Zeros keep the room of the arrays, so the strips start behind them and the later seek
  // overwrites nothing else.
  if (!layout.offsetsInField)
    for (uint32_t k = 0; k < layout.strips; ++k) PutRaster32(&out, 0);
  if (!layout.countsInField)
    for (uint32_t k = 0; k < layout.strips; ++k) layout.countsLong ? PutRaster32(&out, 0) : PutRaster16(&out, 0);

  if (uint16_t result = WriteTiffStrips(&out, &enc, planes, form, layout, offsets, counts, interleaved)) {
    CloseRasterOutput(&out);
    return result;
  }
  // The offsets and byte counts are known only now.
  uint32_t end = RasterOutputPosition(&out);
  SeekRasterOutput(&out, offsetsPlace);
  for (uint32_t k = 0; k < layout.strips; ++k) PutRaster32(&out, offsets[k]);
  SeekRasterOutput(&out, countsPlace);
  // The narrowing to 16 bits loses nothing: countsLong is false only when the worst strip stays
  // within 65535 bytes.
  for (uint32_t k = 0; k < layout.strips; ++k)
    layout.countsLong ? PutRaster32(&out, counts[k]) : PutRaster16(&out, uint16_t(counts[k]));
  SeekRasterOutput(&out, end);
  return CloseWithResult(&out);
}

// ---- GIF ----------------------------------------------------------------------------------------

struct GifForm {
  uint32_t colours;
  // The table has 2 to the power sizeField + 1 entries: 0 means 2, 3 means 16 and 7 means 256.
  uint8_t sizeField, minCodeSize;
};

uint16_t WriteGif(HFILE file, int16_t colourType, const Dib& d) {
  const uint32_t width = uint32_t(d.width), height = uint32_t(d.height);
  // GIF keeps its sizes in 16 bits and its pixels as indices into a single table, so three planes
  // cannot be written.
  if (colourType == RT_TRUE_COLOUR || width > 0xFFFF || height > 0xFFFF) return RW_NO_MEMORY;
  const uint16_t bits = d.bitCount;
  // GIF allows no code size below 2, even for two colours. The 4-bit form uses 8, though its
  // pixels stay within 0 to 15.
  const GifForm form = bits == 1 ? GifForm{2, 0, 2} : bits == 4 ? GifForm{16, 3, 8} : GifForm{256, 7, 8};
  RasterOutput out;
  if (!OpenRasterOutput(&out, file, 0)) return RW_NO_MEMORY;
  WorkBlock work;
  // The encoder takes one byte a pixel, so packed rows are unpacked here; 8-bit rows are passed as
  // they are.
  uint8_t* pixels = bits == 8 ? nullptr : work.Allocate((bits == 1 ? 8ull : 2ull) * d.stride);
  if (!AllocateStringTable(&out) || (bits != 8 && !pixels)) {
    CloseRasterOutput(&out);
    return RW_NO_MEMORY;
  }
  PutRasterBytes(&out, reinterpret_cast<const uint8_t*>("GIF87a"), 6);
  PutRaster16(&out, uint16_t(width));
  PutRaster16(&out, uint16_t(height));
  // A global table, 8 bits of colour resolution.
  PutRasterByte(&out, uint8_t(0xF0 | form.sizeField));
  PutRasterByte(&out, 0);
  PutRasterByte(&out, 0);
  // The number of entries must agree with sizeField, so a shorter DIB table is filled up with
  // black.
  for (uint32_t i = 0; i < form.colours; ++i) {
    const uint8_t* e = d.Entry(i);
    PutRasterByte(&out, e[2]);
    PutRasterByte(&out, e[1]);
    PutRasterByte(&out, e[0]);
  }
  PutRasterByte(&out, 0x2C);
  for (uint32_t v : {0u, 0u, width, height}) PutRaster16(&out, uint16_t(v));
  PutRasterByte(&out, 0);
  PutRasterByte(&out, form.minCodeSize);
  if (!FlushRasterOutput(&out)) return CloseWithResult(&out);

  StripEncoder enc;
  enc.kind = SE_GIF_LZW;
  enc.minCodeSize = form.minCodeSize;
  StartStrip(&enc, &out);
  // One string goes on across the rows.
  for (uint32_t r = 0; r < height && !out.error; ++r) {
    const uint8_t* row = d.FileRow(r);
    if (bits == 1) {
      for (uint32_t x = 0; x < width; ++x) pixels[x] = row[x / 8] >> (7 - x % 8) & 1;
    } else if (bits == 4) {
      for (uint32_t x = 0; x < width; ++x) pixels[x] = x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    }
    // The result is not needed: the loop condition and CloseWithResult both look at out.error.
    EncodeRow(&enc, &out, bits == 8 ? row : pixels, width);
  }
  EndStrip(&enc, &out);
  // An empty sub-block ends the image data, and 0x3B ends the file.
  PutRasterByte(&out, 0);
  PutRasterByte(&out, 0x3B);
  return CloseWithResult(&out);
}

// ---- The whole write ----------------------------------------------------------------------------

uint16_t WriteLockedDibs(HFILE file, int16_t fileType, int16_t colourType, int16_t dotsPerInch, int16_t compression,
                         int16_t byteOrder, HGLOBAL dib1, HGLOBAL dib2, HGLOBAL dib3) {
  // BMP always takes three 8-bit planes, whatever the colour type says.
  const bool threePlanes = fileType == RF_BMP || colourType == RT_TRUE_COLOUR;
  if (!dib1 || (threePlanes && (!dib2 || !dib3))) return RW_NO_MEMORY;
  uint16_t bits = fileType == RF_BMP ? 8 : ColourTypeBits(colourType);
  // The locks last until the chosen writer has returned, as the views in `planes` point into the
  // blocks.
  GlobalLockRef locks[3];
  Dib planes[3];
  HGLOBAL dibs[3] = {dib1, dib2, dib3};
  for (int i = 0; i < (threePlanes ? 3 : 1); ++i) {
    locks[i].Lock(dibs[i]);
    if (!ViewDib(locks[i].As<uint8_t>(), GlobalSize(dibs[i]), &planes[i]) || planes[i].bitCount != bits) return RW_NO_MEMORY;
    // Equal sizes let the writers use one row and column index for all the planes.
    if (planes[i].width != planes[0].width || planes[i].height != planes[0].height) return RW_NO_MEMORY;
  }
  switch (fileType) {
    case RF_BMP: return WriteBmp24(file, dotsPerInch, planes);
    case RF_TIFF: return WriteTiff(file, colourType, dotsPerInch, compression, byteOrder, planes);
    case RF_PCX: return WritePcx(file, colourType, dotsPerInch, planes);
    case RF_GIF: return WriteGif(file, colourType, planes[0]);
    default: return RW_NO_MEMORY;
  }
}

}  // namespace

uint16_t WriteRasterFile(int16_t fileType, const char* path, int16_t colourType, int16_t dotsPerInch,
                         int16_t compression, int16_t byteOrder, HGLOBAL dib1, HGLOBAL dib2, HGLOBAL dib3) {
  if (!path || !*path) return RW_WRITE_FAILED;
  // The name of the file actually written; `path` is not touched before the replacement below.
  char made[MAX_HOST_PATH];
  HFILE file = KernelCreateFileBeside(path, OF_SHARE_EXCLUSIVE, made);
  if (file == HFILE_ERROR) return RW_WRITE_FAILED;
  uint16_t result = WriteLockedDibs(file, fileType, colourType, dotsPerInch, compression, byteOrder, dib1, dib2, dib3);
  // Closed before it is renamed or deleted.
  _lclose(file);
  if (result == RW_OK && KernelReplaceFile(made, path) != 0) result = RW_WRITE_FAILED;
  // This also covers a replacement that failed, so the working file does not stay behind.
  if (result != RW_OK) {
    OFSTRUCT of;
    OpenFile(made, &of, OF_DELETE);
  }
  return result;
}

HGLOBAL HalveDibResolution(HGLOBAL handle) {
  GlobalLockRef lock(handle);
  uint8_t* p = lock.As<uint8_t>();
  if (!p) return HGLOBAL();
  Dib d;
  // A DIB of another depth, or one that fails the checks, comes back unchanged at its full size.
  if (!ViewDib(p, GlobalSize(handle), &d) || d.bitCount != 8) return handle;
  const uint32_t width = uint32_t(d.width) / 2, height = uint32_t(d.height) / 2;
  const uint32_t stride = (width + 3) / 4 * 4;
  // In place: new row y lies before the two source rows it is made of.
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* below = d.bits + size_t(2 * y) * d.stride;
    const uint8_t* above = below + d.stride;
    uint8_t* out = d.bits + size_t(y) * stride;
    // The means are of the stored bytes, not of colours, so the table must be an even ramp. New
    // row 0 shares its place with a source row; going left to right, byte x is written only after
    // pixels 2x and 2x + 1 were read.
    for (uint32_t x = 0; x < width; ++x)
      out[x] = uint8_t((below[2 * x] + below[2 * x + 1] + above[2 * x] + above[2 * x + 1]) / 4);
    std::memset(out + width, 0, stride - width);
  }
  PutLe32(p + 4, width);
  PutLe32(p + 8, height);
  // A BI_RGB header may leave the image size 0, and then it stays so.
  if (Le32(p + 20)) PutLe32(p + 20, stride * height);
  size_t bytes = size_t(d.bits - p) + size_t(stride) * height;
  // Unlocked first, so that the block is free to move when it is resized.
  lock.Release();
  HGLOBAL smaller = GlobalReAlloc(handle, DWORD(bytes), GMEM_MOVEABLE);
  // If it cannot shrink, the old block still holds the halved picture, with unused bytes at its
  // end.
  return smaller ? smaller : handle;
}
