// The raster writers: the bytes of the cases worked out by hand, each
// writer's output for each colour type decoded by the judges to the source
// pixels, TIFF values too large for 16 bits, and failures that leave no file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globalblock.h"
#include "exchange/rasterwrite.h"
#include "raster_fixture.h"

namespace {

using namespace raster_test;

// Sixteen different colours, so that a wrong index in a written file shows up as a wrong pixel.
// Entry 6, for example, is 6 * 0x3F1 + 0x102030 = 0x1037D6.
std::vector<uint32_t> SixteenColours() {
  std::vector<uint32_t> p;
  for (uint32_t i = 0; i < 16; ++i) p.push_back((i * 0x3F1 + 0x102030 * (i % 5)) & 0xFFFFFF);
  return p;
}
// The multiplier is odd, so the products stay distinct modulo 2^24 and the 256 entries all differ.
// Entry 2 is 0x13C6EF2 cut to 0x3C6EF2.
std::vector<uint32_t> ManyColours() {
  std::vector<uint32_t> p;
  for (uint32_t i = 0; i < 256; ++i) p.push_back((i * 0x9E3779u) & 0xFFFFFF);
  return p;
}
const std::vector<uint32_t> kBlackWhite = {0x000000, 0xFFFFFF};

// Indices with flat runs (a band along the top, a block inside) between
// changing values, so that runs, literals and LZW resets all occur.
uint32_t Pattern(int x, int y, uint32_t colours) {
  // The remainder keeps the index inside the colour table. With two colours the band is index 1
  // and the block 2 % 2 = 0, so they still differ.
  if (y < 3) return 1 % colours;
  if (x >= 5 && x < 25 && y >= 8 && y < 14) return 2 % colours;
  // At x 10, y 5 the sum is 70 + 65 + 16 = 151: index 151 of 256 colours, 7 of 16, 1 of 2.
  return uint32_t(x * 7 + y * 13 + (x * y) / 3) % colours;
}

// Owns up to three DIB handles and frees them when it goes out of scope. The palette types fill
// planes[0] alone; true colour uses the three as red, green and blue. Copying is deleted because
// two owners would free the same handles twice.
struct Dibs {
  HGLOBAL planes[3] = {};
  Dibs() = default;
  Dibs(const Dibs&) = delete;
  ~Dibs() {
    for (HGLOBAL h : planes)
      if (h) GlobalFree(h);
  }
  // The source pixels as RGB.
  Pixels Source(bool threePlanes) const {
    // The lock has to last as long as p is read, and GlobalLockRef holds it to the end of the
    // method.
    GlobalLockRef a(planes[0]);
    const auto* p = a.As<const uint8_t>();
    // The pixels start behind the 40-byte header and the colour table of four bytes an entry,
    // whose length is read from the header at offset 32. With 256 entries that is offset 40 + 1024
    // = 1064.
    Pixels first = DibPixels(p, p + 40 + 4 * Le32(p + 32));
    if (!threePlanes) return first;
    for (int c = 1; c < 3; ++c) {
      GlobalLockRef l(planes[c]);
      const auto* q = l.As<const uint8_t>();
      Pixels other = DibPixels(q, q + 40 + 4 * Le32(q + 32));
      // A plane is a grey DIB, so its red byte already is the sample. Plane 1 replaces the green
      // bytes of the first picture and plane 2 the blue ones; red stays as plane 0 gave it.
      for (size_t i = 0; i < first.rgb.size(); i += 3) first.rgb[i + c] = other.rgb[i];
    }
    return first;
  }
};

// The DIBs of a colour type, width by height.
void MakeDibs(int16_t colourType, int width, int height, Dibs* d) {
  // The dithered and the plain 16-colour type share one source, since the writer is handed
  // finished indices either way. What has no case of its own is taken as true colour.
  switch (colourType) {
    case RT_MONOCHROME:
      d->planes[0] = MakeDib(width, height, 1, kBlackWhite, [](int x, int y) { return Pattern(x, y, 2); });
      break;
    case RT_GREYS16:
      d->planes[0] = MakeDib(width, height, 4, GreyRamp(16), [](int x, int y) { return Pattern(x, y, 16); });
      break;
    case RT_COLOURS16_DITHERED:
    case RT_COLOURS16:
      d->planes[0] = MakeDib(width, height, 4, SixteenColours(), [](int x, int y) { return Pattern(x, y, 16); });
      break;
    case RT_GREYS256:
      d->planes[0] = MakeDib(width, height, 8, GreyRamp(256), [](int x, int y) { return Pattern(x, y, 256); });
      break;
    case RT_COLOURS256:
      d->planes[0] = MakeDib(width, height, 8, ManyColours(), [](int x, int y) { return Pattern(x, y, 256); });
      break;
    default:
      // The pattern is shifted from plane to plane so that swapped planes can't pass. Pixel (0, 0)
      // gets red 1 from the band, green 77 + 65 + 18 = 160 from position (11, 5), and blue 2 from
      // the block at (22, 10).
      for (int c = 0; c < 3; ++c)
        d->planes[c] = MakeDib(width, height, 8, GreyRamp(256),
                               [c](int x, int y) { return Pattern(x + 11 * c, y + 5 * c, 256); });
  }
}

// Gives the tests a scratch directory and a short call to WriteRasterFile. The defaults are
// compression 0, Intel byte order and 75 dpi, so a test names just what it varies.
class RasterWriter : public ::testing::Test {
 protected:
  ScratchDir dir_;
  uint16_t Write(int16_t fileType, const std::string& name, int16_t colourType, const Dibs& d, int16_t compression = 0,
                 int16_t order = kTiffIntel, int16_t dpi = 75) {
    return WriteRasterFile(fileType, (dir_ / name).c_str(), colourType, dpi, compression, order, d.planes[0],
                           d.planes[1], d.planes[2]);
  }
};

// ---- Bytes of the hand-worked cases -------------------------------------------------------------

struct TiffEntryIn {
  uint16_t type;
  // The value is the last four bytes of the entry read as one number. It is the datum itself when
  // that fits in four bytes, otherwise the file offset of the array.
  uint32_t count, value;
};
// Works for Intel files whose directory starts at offset 8, as these tests write them: the entry
// count is at 8 and the 12-byte entries follow from 10. An absent tag gives type 0, which no TIFF
// entry has.
TiffEntryIn EntryOf(const Bytes& b, uint16_t tag) {
  for (uint16_t k = 0, n = Le16(&b[8]); k < n; ++k) {
    const uint8_t* e = &b[10 + 12 * k];
    if (Le16(e) == tag) return {Le16(e + 2), Le32(e + 4), Le32(e + 8)};
  }
  return {0, 0, 0};
}

// A row takes 640 / 8 = 80 bytes. The arrays follow the directory: 8 header bytes, 2 for the
// count, 9 * 12 for the entries and 4 for the next-directory link make 122. Two resolutions of 8
// bytes lead to 138, five LONG offsets to 158, five SHORT counts to 168, where the pixels begin.
TEST_F(RasterWriter, MonochromeTiffOf640By480HasFiveStripsAfterItsArrays) {
  Dibs d;
  d.planes[0] = MakeDib(640, 480, 1, kBlackWhite, [](int x, int y) { return uint32_t(x + y) % 2; });
  ASSERT_EQ(Write(RF_TIFF, "mono.tif", RT_MONOCHROME, d, kTiffNoCompression), 0);
  Bytes b = ReadAll(dir_ / "mono.tif");
  ASSERT_EQ(b.size(), 168u + 80 * 480);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), (Bytes{'I', 'I', 42, 0, 8, 0, 0, 0}));
  EXPECT_EQ(Le16(&b[8]), 9);
  EXPECT_EQ(EntryOf(b, 258).type, 0) << "no BitsPerSample for 1 bit";
  // 102 rows make 8160 bytes, the most whole 80-byte rows that fit in 8192. Four such strips hold
  // 408 rows, which leaves 72 rows or 5760 bytes for the fifth.
  EXPECT_EQ(EntryOf(b, 278).value, 102u);
  TiffEntryIn offsets = EntryOf(b, 273), counts = EntryOf(b, 279);
  EXPECT_EQ(offsets.count, 5u);
  EXPECT_EQ(offsets.value, 138u);
  // Type 3 is SHORT. Five of them take ten bytes, too many for the entry, so its value is an
  // offset.
  EXPECT_EQ(counts.type, 3);
  EXPECT_EQ(counts.value, 158u);
  for (uint32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(Le32(&b[138 + 4 * k]), 168 + 8160 * k) << k;
    EXPECT_EQ(Le16(&b[158 + 2 * k]), k < 4 ? 8160 : 5760) << k;
  }
  EXPECT_EQ(Le32(&b[122]), 75u) << "XResolution";
  EXPECT_EQ(Le32(&b[126]), 1u);
  // File row 0 is the DIB's top row: pixels 0, 1, 0, 1 ... with black 0.
  EXPECT_EQ(b[168], 0x55);
  // Row 1 starts with x + y = 1, so its bits run 1, 0, 1, 0 and each byte is 0xAA.
  EXPECT_EQ(b[168 + 80], 0xAA);
}

// With a single strip there are no arrays to place, so the pixels follow the resolutions directly.
// The ten entries give 8 + 2 + 120 + 4 + 16 = 150, and ten rows of 100 bytes end the file at 1150.
TEST_F(RasterWriter, OneStripTiffKeepsItsOffsetAndCountInTheEntries) {
  Dibs d;
  d.planes[0] = MakeDib(100, 10, 8, GreyRamp(256), [](int x, int) { return uint32_t(x); });
  ASSERT_EQ(Write(RF_TIFF, "grey.tif", RT_GREYS256, d), 0);
  Bytes b = ReadAll(dir_ / "grey.tif");
  ASSERT_EQ(b.size(), 1150u);
  EXPECT_EQ(Le16(&b[8]), 10);
  EXPECT_EQ(EntryOf(b, 273).value, 150u);
  TiffEntryIn counts = EntryOf(b, 279);
  EXPECT_EQ(counts.type, 3);
  EXPECT_EQ(counts.value, 1000u) << "1000, then a zero word";
  // The ramp makes index and grey value the same, and the index is the column, so byte 37 of the
  // first row is 37.
  EXPECT_EQ(b[150 + 37], 37);
}

// Ten pixels of three bytes are 30, padded to 32. Two rows make 64, behind 14 bytes of file header
// and 40 of picture header: 118 in all.
TEST_F(RasterWriter, TrueColourBmpOf10By2Has32ByteRows) {
  Dibs d;
  MakeDibs(RT_TRUE_COLOUR, 10, 2, &d);
  ASSERT_EQ(Write(RF_BMP, "rgb.bmp", RT_TRUE_COLOUR, d, 0, 0, 300), 0);
  Bytes b = ReadAll(dir_ / "rgb.bmp");
  ASSERT_EQ(b.size(), 118u);
  EXPECT_EQ(Le32(&b[2]), 118u);
  EXPECT_EQ(Le32(&b[10]), 54u);
  EXPECT_EQ(Le32(&b[14]), 40u);
  EXPECT_EQ(Le16(&b[28]), 24);
  EXPECT_EQ(Le32(&b[34]), 64u) << "image size";
  EXPECT_EQ(Le32(&b[38]), 11811u) << "300 dpi in pixels per metre";
  // No colours are counted at offset 46, which agrees with the pixels starting at 54, right behind
  // the two headers.
  EXPECT_EQ(Le32(&b[46]), 0u);
  // Bottom row first: blue, green, red from the planes; padding zero.
  Pixels src = d.Source(true);
  // The bottom row is y 1, which starts at 3 * 10 in the source's RGB bytes; + 2 is its first
  // pixel's blue.
  EXPECT_EQ(b[54], src.rgb[3 * 10 + 2]);
  EXPECT_EQ(b[56], src.rgb[3 * 10]);
  EXPECT_EQ(b[84], 0);
  EXPECT_EQ(b[85], 0);
}

TEST_F(RasterWriter, GifHeadersGiveTheTableSizeAndMinimumCodeSize) {
  struct Case {
    int16_t colourType;
    uint8_t packed;
    // Offset of the minimum code size: 13 bytes of header and screen descriptor, the colour table,
    // then 10 bytes of image descriptor. The test finds the descriptor's 0x2C by stepping back
    // those ten.
    size_t codeSizeAt;
    uint8_t codeSize;
  };
  // The low three bits n of the packed byte stand for a table of 2^(n+1) entries: 0 gives 2
  // colours or 6 bytes, 3 gives 16 or 48, 7 gives 256 or 768. The code size expected is 2 for
  // monochrome, the least GIF allows, and 8 for the other two, even with 16 colours.
  const Case cases[] = {{RT_MONOCHROME, 0xF0, 13 + 6 + 10, 2}, {RT_COLOURS16, 0xF3, 13 + 48 + 10, 8},
                        {RT_COLOURS256, 0xF7, 13 + 768 + 10, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colourType);
    Dibs d;
    MakeDibs(c.colourType, 37, 23, &d);
    ASSERT_EQ(Write(RF_GIF, "h.gif", c.colourType, d), 0);
    Bytes b = ReadAll(dir_ / "h.gif");
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF87a");
    EXPECT_EQ(b[10], c.packed);
    EXPECT_EQ(b[c.codeSizeAt - 10], 0x2C);
    EXPECT_EQ(b[c.codeSizeAt], c.codeSize);
    EXPECT_EQ(b.back(), 0x3B);
    EXPECT_EQ(b[b.size() - 2], 0) << "block terminator";
  }
}

// Runs through the output record into a file, read back.
class EncoderBytes : public ::testing::Test {
 protected:
  ScratchDir dir_;
  // Runs one encoder step against a real file and returns the bytes. The file handle is opened
  // before the output record and closed after it, and the file is read once both are closed.
  template <typename Step>
  Bytes Encode(Step step) {
    std::string path = dir_ / "enc.bin";
    HFILE file = _lcreat(path.c_str(), 0);
    RasterOutput out;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this method
    // returns one.
    EXPECT_TRUE(OpenRasterOutput(&out, file, 0));
    step(&out);
    EXPECT_TRUE(CloseRasterOutput(&out));
    _lclose(file);
    return ReadAll(path);
  }
};

TEST_F(EncoderBytes, PcxRunsTakeCountsOfOneLessAndEscapeHighBytes) {
  struct Case {
    Bytes in, out;
  };
  Bytes hundred(100, 0x05);
  // A byte of 0xC0 plus n announces n copies of the next byte, 63 at most. Five equal bytes come
  // out as a run of four and the last by itself; a hundred as 63 + 36 + 1. A single value from
  // 0xC0 up would read as a count, so it needs a run of one before it.
  const Case cases[] = {
      {Bytes(5, 0x11), {0xC4, 0x11, 0x11}},
      {{0xC5}, {0xC1, 0xC5}},
      {hundred, {0xFF, 0x05, 0xE4, 0x05, 0x05}},
      {{1, 2, 2, 0xC0}, {1, 0xC1, 2, 2, 0xC1, 0xC0}},
  };
  for (const Case& c : cases) {
    Bytes got = Encode([&](RasterOutput* out) { PutPcxRunLength(out, c.in.data(), uint32_t(c.in.size())); });
    EXPECT_EQ(got, c.out);
  }
}

TEST_F(EncoderBytes, PackBitsRowsHaveAnEvenLength) {
  struct Case {
    Bytes in, out;
  };
  const uint8_t A = 'A', B = 'B';
  Bytes literals(80);
  for (size_t i = 0; i < literals.size(); ++i) literals[i] = uint8_t(i);
  // Eighty different bytes split into 71 and 9. The count byte holds one less than the number of
  // literals, hence 70 and 8, and the 82 bytes are even without padding.
  Bytes longLiterals = {70};
  longLiterals.insert(longLiterals.end(), literals.begin(), literals.begin() + 71);
  longLiterals.push_back(8);
  longLiterals.insert(longLiterals.end(), literals.begin() + 71, literals.end());
  // 0xFE is -2, three copies; -71 is 72 copies, and a 73rd equal byte starts a new packet. Two
  // literals take three bytes, so the no-operation byte 0x80 fills the row up to four.
  const Case cases[] = {
      {{A, A, A, B}, {0xFE, A, 0x00, B}},
      {{A, B}, {0x01, A, B, 0x80}},
      {Bytes(72, A), {uint8_t(-71), A}},
      {Bytes(73, A), {uint8_t(-71), A, 0x00, A}},
      {literals, longLiterals},
  };
  for (const Case& c : cases) {
    // A new encoder for each case, so nothing carries over from the row before.
    StripEncoder enc;
    enc.kind = SE_PACKBITS;
    Bytes got = Encode([&](RasterOutput* out) { EncodeRow(&enc, out, c.in.data(), uint32_t(c.in.size())); });
    EXPECT_EQ(got, c.out);
  }
}

// From 5 by 3 pixels come 2 by 1: the fifth column and the top row have no partner. The averages
// are 620 / 4 = 155 and 700 / 4 = 175, and the new row is padded to four bytes.
TEST_F(RasterWriter, HalvingAveragesFourPixelsAndDropsTheOddEdge) {
  HGLOBAL dib = MakeDib(5, 3, 8, GreyRamp(256), [](int x, int y) { return uint32_t(10 * x + 100 * y); });
  HGLOBAL half = HalveDibResolution(dib);
  ASSERT_TRUE(half);
  Bytes b = BlockBytes(half);
  GlobalFree(half);
  EXPECT_EQ(Le32(&b[4]), 2u);
  EXPECT_EQ(Le32(&b[8]), 1u);
  ASSERT_EQ(b.size(), 40u + 1024 + 4);
  // The DIB's bottom two rows (y 2 and 1 from the top) make the new row.
  EXPECT_EQ(b[1064], (200 + 210 + 100 + 110) / 4);
  EXPECT_EQ(b[1065], (220 + 230 + 120 + 130) / 4);
  EXPECT_EQ(b[1066], 0);
}

// ---- The judges ---------------------------------------------------------------------------------

TEST_F(RasterWriter, EveryWriterAndColourTypeReadsBackAsTheSource) {
  if (!HaveTool("compare") || !HaveTool("tiffinfo")) GTEST_SKIP() << "ImageMagick or libtiff-tools missing";
  // Pillow is an extra judge: without it the test still runs with the other tools and the
  // program's own reader.
  const bool pillow = HavePillow();
  struct Case {
    int16_t fileType, colourType, compression, order;
  };
  // The list comes to 56 cases: this BMP, 42 TIFFs (seven colour types, three compressions, two
  // byte orders), seven PCX files and six GIFs.
  std::vector<Case> cases = {{RF_BMP, RT_TRUE_COLOUR, 0, 0}};
  for (int16_t t : {RT_MONOCHROME, RT_GREYS16, RT_GREYS256, RT_COLOURS16_DITHERED, RT_COLOURS256, RT_COLOURS16,
                    RT_TRUE_COLOUR}) {
    for (int16_t compression : {kTiffNoCompression, kTiffPackBits, kTiffLzw})
      for (int16_t order : {kTiffIntel, kTiffMotorola}) cases.push_back({RF_TIFF, t, compression, order});
    cases.push_back({RF_PCX, t, 0, 0});
    if (t != RT_TRUE_COLOUR) cases.push_back({RF_GIF, t, 0, 0});
  }
  // Wide enough for several LZW resets in one strip, odd for the padding.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "file type " << c.fileType << ", colour type " << c.colourType
                                      << ", compression " << c.compression << ", order " << c.order);
    Dibs d;
    // At 301 pixels a row ends inside a byte at 1 and 4 bits and off a four-byte boundary at 8.
    MakeDibs(c.colourType, 301, 67, &d);
    const char* ext = c.fileType == RF_BMP ? "bmp" : c.fileType == RF_TIFF ? "tif" : c.fileType == RF_PCX ? "pcx" : "gif";
    std::string name = std::string("out.") + ext;
    ASSERT_EQ(Write(c.fileType, name, c.colourType, d, c.compression, c.order), 0);
    std::string path = dir_ / name, source = dir_ / "source.ppm";
    Pixels src = d.Source(c.colourType == RT_TRUE_COLOUR || c.fileType == RF_BMP);
    WritePpm(source, src);
    // 1-bit PCX files are read as black on white whatever their palette.
    bool imageMagickJudges = !(c.fileType == RF_PCX && c.colourType == RT_MONOCHROME);
    if (imageMagickJudges) {
      // The AE metric counts the pixels that differ, so "0" means an exact match. compare prints
      // it on the error stream, hence the redirection.
      ShellResult ae = Shell("compare -metric AE '" + source + "' '" + path + "' null: 2>&1");
      EXPECT_EQ(ae.out, "0");
    }
    if (c.fileType == RF_TIFF) {
      // The order of the redirections matters: errors go to the captured output first, then the
      // normal listing is thrown away. What remains is warnings and errors.
      ShellResult info = Shell("tiffinfo -D '" + path + "' 2>&1 >/dev/null");
      EXPECT_EQ(info.status, 0);
      EXPECT_EQ(info.out, "") << "tiffinfo's complaints";
    }
    if (pillow && c.fileType != RF_BMP) {
      Pixels p = DecodeWithPillow(path);
      EXPECT_TRUE(p == src) << FirstDifference(p, src);
    }
    // The program's own reader reads back what it wrote.
    ReadResult r = ReadRaster(path);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.pixels == src) << FirstDifference(r.pixels, src);
  }
}

// Values past 16 bits: a row of more than 65535 bytes makes strips that
// large, so their byte counts are LONG; so is a width past 65535.
TEST_F(RasterWriter, TiffValuesPast16BitsAreWrittenAsLong) {
  struct Case {
    const char* name;
    int16_t colourType;
    int width, height;
    int16_t compression;
    // TIFF types: 3 is SHORT, 4 is LONG.
    uint16_t widthType, countType;
  };
  // 30000 true-colour pixels make a row of 90000 bytes, and LONG is expected with LZW as well. The
  // last case is the contrast: its 10000 bytes in two strips keep both types SHORT.
  const Case cases[] = {
      {"rows of 90000 bytes", RT_TRUE_COLOUR, 30000, 3, kTiffNoCompression, 3, 4},
      {"rows of 90000 bytes, lzw", RT_TRUE_COLOUR, 30000, 3, kTiffLzw, 3, 4},
      {"70000 wide", RT_GREYS256, 70000, 2, kTiffPackBits, 4, 4},
      {"two strips", RT_GREYS256, 100, 100, kTiffNoCompression, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dibs d;
    MakeDibs(c.colourType, c.width, c.height, &d);
    ASSERT_EQ(Write(RF_TIFF, "big.tif", c.colourType, d, c.compression), 0);
    std::string path = dir_ / "big.tif";
    Bytes b = ReadAll(path);
    EXPECT_EQ(EntryOf(b, 256).type, c.widthType);
    EXPECT_EQ(EntryOf(b, 256).value, uint32_t(c.width));
    EXPECT_EQ(EntryOf(b, 279).type, c.countType);
    // The directory checks above have run by now, so a missing tool skips just the outside opinion
    // on this case.
    if (!HaveTool("tiffinfo")) continue;
    ShellResult info = Shell("tiffinfo -D '" + path + "' 2>&1 >/dev/null");
    EXPECT_EQ(info.out, "");
    // ImageMagick's policy refuses pictures this wide; pillow judges.
    if (!HavePillow()) continue;
    Pixels src = d.Source(c.colourType == RT_TRUE_COLOUR);
    Pixels judge = DecodeWithPillow(path);
    EXPECT_TRUE(judge == src) << FirstDifference(judge, src);
  }
}

// ---- Failures -----------------------------------------------------------------------------------

TEST_F(RasterWriter, FailuresLeaveNoFileAndAnOldFileAsItWas) {
  std::string path = dir_ / "keep.tif";
  WriteAll(path, Bytes{'o', 'l', 'd'});
  struct Case {
    const char* name;
    // Arms one failure just before the write.
    std::function<void()> before;
    bool onePlane;
    uint16_t result;
  };
  const Case cases[] = {
      {"true colour with one plane", [] {}, true, RW_NO_MEMORY},
      {"a full disk", [] { KernelTestFailWritesAfter(300); }, false, RW_SHORT_WRITE},
      {"no memory for the buffer", [] { KernelTestFailAllocation(1); }, false, RW_NO_MEMORY},
      {"no memory for the string table", [] { KernelTestFailAllocation(2); }, false, RW_NO_MEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dibs d;
    MakeDibs(RT_TRUE_COLOUR, 64, 64, &d);
    // Has to come after MakeDibs, or the DIBs' own allocations would use up the count and the
    // failure would hit the wrong call.
    c.before();
    uint16_t result = WriteRasterFile(RF_TIFF, path.c_str(), RT_TRUE_COLOUR, 75, kTiffLzw, kTiffIntel, d.planes[0],
                                      c.onePlane ? HGLOBAL() : d.planes[1], c.onePlane ? HGLOBAL() : d.planes[2]);
    // Disarmed before anything else runs, since the switches are global and would reach into the
    // next case.
    KernelTestFailWritesAfter(0xFFFFFFFF);
    KernelTestFailAllocation(0);
    EXPECT_EQ(result, c.result);
    // The old content must survive even a write that breaks off after 300 bytes, and the listing
    // below shows that no partial file stays behind.
    EXPECT_EQ(ReadAll(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(Shell("ls '" + dir_.path + "'").out, "keep.tif\n") << "nothing left beside it";
  }
  Dibs d;
  MakeDibs(RT_TRUE_COLOUR, 64, 64, &d);
  // Here the target didn't exist before, so the refusal must not create it either.
  EXPECT_EQ(WriteRasterFile(RF_GIF, (dir_ / "new.gif").c_str(), RT_TRUE_COLOUR, 75, 0, 0, d.planes[0], d.planes[1],
                            d.planes[2]),
            RW_NO_MEMORY)
      << "GIF has no true-colour form";
  EXPECT_EQ(Shell("ls '" + dir_.path + "'").out, "keep.tif\n");
}

}  // namespace
