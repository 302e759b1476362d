// The raster reader on files made by the judges: every format and form
// decodes to the pixels ImageMagick decodes; the refusals and edge cases
// of each format; damaged files give a result code or zero pixels and never
// reach outside a block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster_fixture.h"

namespace {

using namespace raster_test;

class RasterReader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    haveJudges_ = HaveTool("convert") && HaveTool("ppmtopcx") && HaveTool("pbmtomacp") && HaveTool("tiffcp");
    if (!haveJudges_) return;
    dir_ = new ScratchDir;
    // A picture with smooth colours, a flat band along its top and a flat
    // block inside, so that runs and literals both occur.
    std::string draw = " -fill '#204060' -draw 'rectangle 0,0 36,2' -draw 'rectangle 5,8 25,14' ";
    Run("convert -size 37x23 -seed 3 plasma:fractal" + draw + "-depth 8 " + Path("src.ppm"));
    Run("convert -size 40x10 gradient:red-blue -depth 8 " + Path("rows10.ppm"));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!haveJudges_) GTEST_SKIP() << "ImageMagick, netpbm or libtiff-tools missing (scripts/deps.sh)";
  }
  // A file of the scratch directory; the name's blanks become underscores.
  static std::string Path(std::string name) {
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    return (*dir_) / name;
  }
  static void Run(const std::string& command) {
    ShellResult r = Shell("{ " + command + "; } 2>&1");
    ASSERT_EQ(r.status, 0) << command << "\n" << r.out;
  }
  // The command with $SRC, $ROWS and $OUT put in.
  static std::string Expand(std::string command, const std::string& out) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"$SRC", Path("src.ppm")},
                              {"$ROWS", Path("rows10.ppm")}, {"$OUT", out}, {"$PY", Python()}}) {
      for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
    }
    return command;
  }
  static inline bool haveJudges_ = false;
  static inline ScratchDir* dir_ = nullptr;
};

// Patches bytes of a file.
void Patch(const std::string& path, size_t at, const Bytes& bytes) {
  Bytes b = ReadAll(path);
  ASSERT_LE(at + bytes.size(), b.size());
  std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
  WriteAll(path, b);
}

// Sets the SHORT value of a tag of a little-endian TIFF's first directory.
void SetTiffShort(const std::string& path, uint16_t tag, uint16_t value) {
  Bytes b = ReadAll(path);
  ASSERT_EQ(b[0], 'I');
  uint32_t ifd = Le32(&b[4]);
  for (uint16_t k = 0, n = Le16(&b[ifd]); k < n; ++k)
    if (Le16(&b[ifd + 2 + 12 * k]) == tag) PutLe16(&b[ifd + 2 + 12 * k + 8], value);
  WriteAll(path, b);
}

// The eight colours of the reader's fixed EGA table as a PCX header palette.
const Bytes kEightColours = {0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255};

TEST_F(RasterReader, EachFormAndCompressionDecodesAsImageMagickDoes) {
  struct Case {
    const char* name;
    const char* command;
    uint16_t dibBits;
    // The picture the judge decodes, when it is not the file itself:
    // ImageMagick takes the palette of a 1-bit PCX and the bits of MacPaint
    // the other way round, so the black-and-white source is the judge.
    const char* judgeCommand = "";
    // Pillow judges where ImageMagick rounds: it keeps the high byte of a
    // TIFF colour map's 16-bit values, as the reader does.
    bool pillowJudge = false;
  };
  const char* pillowFax =
      "$PY -c \"from PIL import Image; im=Image.open('$SRC').convert('1'); im.save('$OUT', format='TIFF', compression='tiff_ccitt')\"";
  const Case cases[] = {
      {"bmp info header 24", "convert $SRC -type truecolor BMP3:$OUT", 24},
      {"bmp info header 8", "convert $SRC -colors 200 -type palette BMP3:$OUT", 8},
      {"bmp info header 4", "convert $SRC -colors 16 -type palette BMP3:$OUT", 4},
      {"bmp info header 1", "convert $SRC -monochrome BMP3:$OUT", 1},
      {"bmp core header 8", "convert $SRC -colors 200 -type palette BMP2:$OUT", 8},
      {"bmp core header 24", "convert $SRC -type truecolor BMP2:$OUT", 24},
      {"bmp run-length 8", "convert $SRC -colors 200 -compress RLE BMP3:$OUT", 8},
      {"pcx 24 bits in three planes", "convert $SRC -type truecolor PCX:$OUT", 24},
      {"pcx 256 colours and trailer", "convert $SRC -colors 200 -type palette PCX:$OUT", 8},
      {"pcx 16 colours in four planes", "convert $SRC -colors 16 ppm:- | ppmtopcx > $OUT", 4},
      {"pcx 16 colours packed", "convert $SRC -colors 16 ppm:- | ppmtopcx -packed > $OUT", 4},
      {"pcx 8 bits", "convert $SRC -colors 200 ppm:- | ppmtopcx -8bit > $OUT", 8},
      {"pcx 24 bits", "ppmtopcx -24bit $SRC > $OUT", 24},
      {"pcx monochrome", "convert $SRC -monochrome pbm:- | ppmtopcx > $OUT", 1, "convert $SRC -monochrome pbm:$OUT"},
      {"dcx", "convert $SRC -colors 200 DCX:$OUT", 8},
      {"macpaint", "convert $SRC -resize 576x720! -monochrome pbm:- | pbmtomacp > $OUT", 1,
       "convert $SRC -resize 576x720! -monochrome pbm:$OUT"},
      {"tiff none", "convert $SRC -compress none TIFF:$OUT", 24},
      {"tiff big-endian", "convert $SRC -compress none -endian MSB TIFF:$OUT", 24},
      {"tiff packbits", "convert $SRC TIFF:$OUT.in \&\& tiffcp -c packbits $OUT.in $OUT", 24},
      {"tiff lzw", "convert $SRC TIFF:$OUT.in \&\& tiffcp -c lzw $OUT.in $OUT", 24},
      {"tiff lzw strips", "convert $SRC TIFF:$OUT.in \&\& tiffcp -c lzw -r 5 $OUT.in $OUT", 24},
      {"tiff planar strips", "convert $SRC TIFF:$OUT.in \&\& tiffcp -p separate -r 5 $OUT.in $OUT", 24},
      {"tiff planar two strips a plane", "convert $ROWS TIFF:$OUT.in \&\& tiffcp -p separate -r 5 $OUT.in $OUT", 24},
      {"tiff planar lzw", "convert $SRC TIFF:$OUT.in \&\& tiffcp -p separate -c lzw $OUT.in $OUT", 24},
      {"tiff palette", "convert $SRC -colors 200 -type palette -compress lzw TIFF:$OUT", 8, "", true},
      {"tiff 4-bit grey", "convert $SRC -colorspace gray -depth 4 -compress none TIFF:$OUT", 4},
      {"tiff 1-bit", "convert $SRC -monochrome pbm:- | convert pbm:- -compress RLE TIFF:$OUT", 1},
      {"tiff modified huffman", pillowFax, 1},
      {"gif global table", "convert $SRC -colors 200 GIF87:$OUT", 8},
      {"gif 16 colours", "convert $SRC -colors 16 GIF87:$OUT", 4},
      {"gif 2 colours", "convert $SRC -monochrome GIF87:$OUT", 1},
      {"gif interlaced", "convert $SRC -colors 200 -interlace GIF GIF87:$OUT", 8},
      {"gif interlaced 10 rows", "convert $ROWS -colors 200 -interlace GIF GIF87:$OUT", 4},
  };
  const bool pillow = HavePillow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string command(c.command);
    if (command.find("$PY") != std::string::npos && !pillow) continue;
    std::string path = Path(std::string(c.name) + ".img");
    Run(Expand(command, path));
    std::string judgePath = path;
    if (*c.judgeCommand) Run(Expand(c.judgeCommand, judgePath = path + ".pbm"));
    ReadResult r = ReadRaster(path);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Le16(&r.header[14]), c.dibBits);
    if (c.pillowJudge && !pillow) continue;
    Pixels judge = c.pillowJudge ? DecodeWithPillow(judgePath) : DecodeWithImageMagick(judgePath);
    ASSERT_GT(judge.width, 0);
    EXPECT_TRUE(r.pixels == judge) << FirstDifference(r.pixels, judge);
  }
}

// Forms whose colours come from the reader's own tables: the file's header
// palette is set to those colours, so that ImageMagick shows the same.
TEST_F(RasterReader, PlanarPcxOfFourAndEightColoursUseTheFixedTable) {
  for (const char* levels : {"4", "8"}) {
    SCOPED_TRACE(levels);
    std::string path = Path(std::string("planes") + levels + ".pcx");
    // Eight colours: each channel 0 or 255; four: black, blue, green, cyan.
    std::string map = std::string(levels) == "8" ? "-posterize 2" : "-posterize 2 -channel R -evaluate set 0 +channel";
    Run("convert " + Path("src.ppm") + " " + map + " ppm:- | ppmtopcx > " + path);
    Bytes b = ReadAll(path);
    ASSERT_EQ(b[65], std::string(levels) == "8" ? 3 : 2) << "planes";
    Patch(path, 16, kEightColours);
    ReadResult r = ReadRaster(path);
    ASSERT_EQ(r.status, 0);
    Pixels judge = DecodeWithImageMagick(path);
    EXPECT_TRUE(r.pixels == judge) << FirstDifference(r.pixels, judge);
  }
}

TEST_F(RasterReader, MacPaintWithAMacBinaryHeaderReadsTheSamePicture) {
  std::string plain = Path("plain.mac"), binary = Path("binary.mac");
  Run("convert " + Path("src.ppm") + " -resize 576x720! -monochrome pbm:- | pbmtomacp > " + plain);
  Bytes header(128, 0);
  std::memcpy(&header[65], "PNTGMPNT", 8);
  Bytes b = ReadAll(plain);
  header.insert(header.end(), b.begin(), b.end());
  WriteAll(binary, header);
  ReadResult a = ReadRaster(plain), m = ReadRaster(binary);
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(m.status, 0);
  EXPECT_TRUE(a.pixels == m.pixels);
  EXPECT_EQ(a.Field32(24), 2834u) << "72 dots per inch";
}

// A GIF whose colours are in the image's own table instead of the screen's.
TEST_F(RasterReader, GifLocalColourTableIsUsed) {
  std::string global = Path("global.gif"), local = Path("local.gif");
  Run("convert " + Path("src.ppm") + " -colors 64 GIF87:" + global);
  Bytes g = ReadAll(global);
  uint32_t tableBytes = 3u << ((g[10] & 7) + 1);
  ASSERT_TRUE(g[10] & 0x80);
  Bytes l(g.begin(), g.begin() + 13);
  l[10] = uint8_t(g[10] & 0x70);  // no screen table
  size_t descriptor = 13 + tableBytes;
  l.insert(l.end(), g.begin() + long(descriptor), g.begin() + long(descriptor) + 10);
  l.back() = uint8_t(0x80 | (g[10] & 7));
  l.insert(l.end(), g.begin() + 13, g.begin() + 13 + tableBytes);
  l.insert(l.end(), g.begin() + long(descriptor) + 10, g.end());
  WriteAll(local, l);
  ReadResult a = ReadRaster(global), b = ReadRaster(local);
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_TRUE(a.pixels == b.pixels) << FirstDifference(a.pixels, b.pixels);
  EXPECT_TRUE(b.pixels == DecodeWithImageMagick(global));
}

TEST_F(RasterReader, RefusalsGiveThePartsCodes) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    uint16_t status;
  };
  auto command = [](const char* text) { return [text](const std::string& out) { Run(Expand(text, out)); }; };
  const Case cases[] = {
      {"empty file", [](const std::string& out) { WriteAll(out, {}); }, RR_READ_ERROR},
      {"text file", [](const std::string& out) { WriteAll(out, Bytes(300, 'x')); }, RR_NOT_RECOGNISED},
      {"16-bit bmp",
       [&](const std::string& out) {
         Run(Expand("convert $SRC -type truecolor BMP3:$OUT", out));
         Patch(out, 28, {16, 0});
       },
       RR_NOT_RECOGNISED},
      {"top-down bmp",
       [&](const std::string& out) {
         Run(Expand("convert $SRC -type truecolor BMP3:$OUT", out));
         Patch(out, 22, {0xE9, 0xFF, 0xFF, 0xFF});
       },
       RR_TOO_LARGE},
      {"bmp wider than 32767",
       [&](const std::string& out) {
         Run(Expand("convert $SRC -type truecolor BMP3:$OUT", out));
         Patch(out, 18, {0x40, 0x9C, 0, 0});
       },
       RR_TOO_LARGE},
      {"tiff group 3", command("convert $SRC -monochrome pbm:- | convert pbm:- TIFF:$OUT.in \&\& tiffcp -c g3 $OUT.in $OUT"), RR_COMPRESSION},
      {"tiff predictor 2", command("convert $SRC TIFF:$OUT.in \&\& tiffcp -c lzw:2 $OUT.in $OUT"), RR_UNSUPPORTED},
      {"tiff 16 bits", command("convert $SRC -depth 16 -compress none TIFF:$OUT"), RR_UNSUPPORTED},
      {"gif89a with an extension", command("convert $SRC -colors 200 -delay 10 GIF:$OUT"), RR_NOT_RECOGNISED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path(std::string(c.name) + ".bad");
    c.make(path);
    EXPECT_EQ(ReadRaster(path).status, c.status);
  }
}

// The colour tables the reader makes itself.
TEST_F(RasterReader, GreyRampsRunWithThePhotometricInterpretation) {
  std::string up = Path("up.tif"), down = Path("down.tif");
  Run("convert " + Path("src.ppm") + " -colorspace gray -depth 4 -compress none TIFF:" + up);
  Run("convert " + Path("src.ppm") + " -colorspace gray -depth 4 -compress none TIFF:" + down);
  SetTiffShort(down, 262, 0);
  ReadResult a = ReadRaster(up), b = ReadRaster(down);
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  ASSERT_EQ(a.header.size(), 40u + 64);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(a.header[40 + 4 * i], 17 * i) << i;
    EXPECT_EQ(b.header[40 + 4 * i], 255 - 17 * i) << i;
  }
  // ImageMagick reads a 4-bit min-is-white file as min-is-black; pillow
  // does not.
  if (HavePillow()) {
    Pixels judge = DecodeWithPillow(down);
    EXPECT_TRUE(b.pixels == judge) << FirstDifference(b.pixels, judge);
  }
}

// A 4-colour CGA picture: two bits a pixel, the background in the high
// nibble of the first palette byte, the palette chosen by byte 19.
TEST_F(RasterReader, CgaPcxTakesItsColoursFromTheHeaderFlags) {
  Bytes b(128, 0);
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 2;
  PutLe16(&b[8], 3);  // 4 wide, 2 high
  PutLe16(&b[10], 1);
  b[16] = 0x10;  // background 1, dark blue
  b[65] = 1;
  PutLe16(&b[66], 2);
  // Pixels 0, 1, 2, 3 and then 3, 2, 1, 0 (a byte with both top bits set
  // goes as a run of one).
  for (uint8_t v : {0x1B, 0x00, 0xC1, 0xE4, 0x00}) b.push_back(v);
  struct Case {
    uint8_t flags;
    std::vector<uint32_t> colours;
  };
  const Case cases[] = {
      {0x00, {0x000080, 0x008000, 0x800000, 0x808000}},
      {0x20, {0x000080, 0x00FF00, 0xFF0000, 0xFFFF00}},
      {0x40, {0x000080, 0x008080, 0x800080, 0x808080}},
      {0x60, {0x000080, 0x00FFFF, 0xFF00FF, 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.flags));
    b[19] = c.flags;
    std::string path = Path("cga.pcx");
    WriteAll(path, b);
    ReadResult r = ReadRaster(path);
    ASSERT_EQ(r.status, 0);
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(r.pixels.At(x, 0), c.colours[x]) << x;
      EXPECT_EQ(r.pixels.At(x, 1), c.colours[3 - x]) << x;
    }
  }
}

TEST_F(RasterReader, ResolutionsBecomePixelsPerMetre) {
  struct Case {
    const char* name;
    const char* command;
    std::vector<std::pair<size_t, Bytes>> patches;
    uint32_t x, y;
  };
  const Case cases[] = {
      {"tiff per inch", "convert $SRC -density 300 -units PixelsPerInch TIFF:$OUT", {}, 11811, 11811},
      {"tiff per centimetre", "convert $SRC -density 40 -units PixelsPerCentimeter TIFF:$OUT", {}, 4000, 4000},
      {"bmp per metre", "convert $SRC -density 100 -units PixelsPerCentimeter BMP3:$OUT", {}, 10000, 10000},
      {"bmp without", "convert $SRC -type truecolor BMP3:$OUT", {{38, Bytes(8, 0)}}, 2953, 2953},
      // A 640 x 480 picture that gives its own size as its resolution.
      {"pcx as large as its resolution",
       "convert -size 640x480 xc:white -colors 2 -type palette PCX:$OUT",
       {{12, {0x80, 2, 0xE0, 1}}},
       2952, 2952},
      {"pcx mode 640 x 200", "convert -size 50x20 xc:white -type palette PCX:$OUT", {{12, {0x80, 2, 200, 0}}}, 2952, 1220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path(std::string(c.name) + ".res");
    Run(Expand(c.command, path));
    for (const auto& [at, bytes] : c.patches) Patch(path, at, bytes);
    ReadResult r = ReadRaster(path);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.Field32(24), c.x);
    EXPECT_EQ(r.Field32(28), c.y);
  }
}

// Four-bit runs: a run alternates the high and low nibble of its byte, a
// literal holds two pixels a byte and pads to an even byte count; a delta
// moves on; the end of a row goes to the next one.
TEST_F(RasterReader, BmpFourBitRunsFillThePixels) {
  Bytes b(54 + 64, 0);
  b[0] = 'B', b[1] = 'M';
  PutLe32(&b[10], 54 + 64);
  PutLe32(&b[14], 40);
  PutLe32(&b[18], 8);
  PutLe32(&b[22], 3);
  PutLe16(&b[26], 1);
  PutLe16(&b[28], 4);
  PutLe32(&b[30], BI_RLE4);
  for (int i = 0; i < 16; ++i) b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = uint8_t(17 * i);
  // Bottom row: a run of 5 of 1,2 then a literal of 3 pixels 3,4,5 (two bytes, padded to even: none).
  // Middle row: a delta of 2 right, a run of 2 of 7,7 and the end of the line.
  // Top row: a run of 8 of 9,A; the end of the picture.
  for (uint8_t v : {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 2, 0, 2, 0x77, 0, 0, 8, 0x9A, 0, 1}) b.push_back(v);
  std::string path = Path("rle4.bmp");
  WriteAll(path, b);
  ReadResult r = ReadRaster(path);
  ASSERT_EQ(r.status, 0);
  auto grey = [](uint32_t i) { return 17 * i * 0x010101; };
  const uint32_t bottom[8] = {1, 2, 1, 2, 1, 3, 4, 5}, middle[8] = {0, 0, 7, 7, 0, 0, 0, 0},
                 top[8] = {9, 10, 9, 10, 9, 10, 9, 10};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(r.pixels.At(x, 2), grey(bottom[x])) << x;
    EXPECT_EQ(r.pixels.At(x, 1), grey(middle[x])) << x;
    EXPECT_EQ(r.pixels.At(x, 0), grey(top[x])) << x;
  }
}

// ---- Damaged files ----------------------------------------------------------------------------

// Every fixture cut short at many places: a result code, or a picture whose
// blocks match its header; the sanitizers catch any read outside a block.
TEST_F(RasterReader, TruncatedFilesGiveACodeOrAPictureNeverAFault) {
  const char* makers[] = {
      "convert $SRC -colors 200 -compress RLE BMP3:$OUT", "convert $SRC -colors 200 -type palette PCX:$OUT",
      "convert $SRC -colors 200 DCX:$OUT",               "convert $SRC TIFF:$OUT.in \&\& tiffcp -c lzw -r 3 $OUT.in $OUT",
      "convert $SRC TIFF:$OUT.in \&\& tiffcp -p separate -c packbits -r 4 $OUT.in $OUT",
      "convert $SRC -colors 200 -interlace GIF GIF87:$OUT",
      "convert $SRC -resize 576x720! -monochrome pbm:- | pbmtomacp > $OUT",
  };
  int n = 0;
  for (const char* maker : makers) {
    SCOPED_TRACE(maker);
    std::string path = Path("whole" + std::to_string(n++));
    Run(Expand(maker, path));
    Bytes whole = ReadAll(path);
    for (size_t cut : {size_t(1), size_t(9), size_t(20), size_t(60), size_t(130), whole.size() / 3, whole.size() / 2,
                       whole.size() - 1}) {
      if (cut >= whole.size()) continue;
      std::string cutPath = path + ".cut";
      WriteAll(cutPath, Bytes(whole.begin(), whole.begin() + long(cut)));
      ReadResult r = ReadRaster(cutPath);
      EXPECT_LE(r.status, RR_COMPRESSION) << cut;
      if (r.status == 0) {
        uint32_t stride = ((Le32(&r.header[4]) * Le16(&r.header[14]) + 7) / 8 + 3) / 4 * 4;
        EXPECT_GE(r.bits.size(), size_t(stride) * Le32(&r.header[8])) << cut;
      }
    }
  }
}

// Damage inside the data: the reader keeps what it decoded and leaves the
// rest zero.
TEST_F(RasterReader, DamagedDataLeavesZeroPixels) {
  struct Case {
    const char* name;
    const char* command;
    std::function<void(Bytes*)> damage;
    uint16_t status;
    bool black = false;  // every pixel zero
  };
  auto tiffEntry = [](Bytes* b, uint16_t tag) -> size_t {
    uint32_t ifd = Le32(&(*b)[4]);
    uint16_t n = Le16(&(*b)[ifd]);
    for (uint16_t k = 0; k < n; ++k)
      if (Le16(&(*b)[ifd + 2 + 12 * k]) == tag) return ifd + 2 + 12 * k;
    return 0;
  };
  const Case cases[] = {
      {"strip offset past the file", "convert $SRC -compress none TIFF:$OUT",
       [&](Bytes* b) {
         size_t e = tiffEntry(b, 273);
         uint32_t count = Le32(&(*b)[e + 4]);
         if (count == 1) PutLe32(&(*b)[e + 8], 0xFFFFFF00);
         else
           for (uint32_t k = 0; k < count; ++k) PutLe32(&(*b)[Le32(&(*b)[e + 8]) + 4 * k], 0xFFFFFF00);
       },
       0, true},
      {"image width over 32767", "convert $SRC -compress none TIFF:$OUT",
       [&](Bytes* b) {
         size_t e = tiffEntry(b, 256);
         PutLe16(&(*b)[e + 2], 4);
         PutLe32(&(*b)[e + 8], 40000);
       },
       RR_TOO_LARGE},
      {"lzw codes out of range", "convert $SRC TIFF:$OUT.in \&\& tiffcp -c lzw $OUT.in $OUT",
       [&](Bytes* b) {
         size_t e = tiffEntry(b, 273);
         uint32_t at = Le16(&(*b)[e + 2]) == 3 ? Le16(&(*b)[e + 8]) : Le32(&(*b)[e + 8]);
         if (Le32(&(*b)[e + 4]) > 1) at = Le32(&(*b)[at]);
         for (size_t i = at + 200; i < at + 260 && i < b->size(); ++i) (*b)[i] = 0xFF;
       },
       0},
      {"gif data of garbage", "convert $SRC -colors 200 GIF87:$OUT",
       [&](Bytes* b) {
         size_t at = 13 + 3 * (2u << ((*b)[10] & 7)) + 10;
         for (size_t i = at + 5; i + 1 < b->size(); ++i) (*b)[i] = uint8_t(i * 37);
       },
       0},
      {"gif wider than 32767", "convert $SRC -colors 200 GIF87:$OUT",
       [&](Bytes* b) { PutLe16(&(*b)[13 + 3 * (2u << ((*b)[10] & 7)) + 5], 40000); }, RR_TOO_LARGE},
      {"pcx runs past the row", "convert $SRC -colors 200 -type palette PCX:$OUT",
       [&](Bytes* b) {
         for (size_t i = 128; i < 400 && i < b->size(); ++i) (*b)[i] = 0xFF;
       },
       0},
      {"bmp runs past the image", "convert $SRC -colors 200 -compress RLE BMP3:$OUT",
       [&](Bytes* b) {
         size_t at = Le32(&(*b)[10]);
         b->resize(at);
         // Deltas far up and right, long runs and literals past the end.
         for (uint8_t v : {0, 2, 200, 20, 255, 7, 0, 2, 255, 255, 255, 9, 0, 255}) b->push_back(v);
         b->insert(b->end(), 300, 0x33);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path(std::string(c.name) + ".damaged");
    Run(Expand(c.command, path));
    Bytes b = ReadAll(path);
    c.damage(&b);
    WriteAll(path, b);
    ReadResult r = ReadRaster(path);
    EXPECT_EQ(r.status, c.status);
    if (c.black) EXPECT_EQ(r.pixels.rgb, Bytes(r.pixels.rgb.size(), 0));
  }
}

}  // namespace
