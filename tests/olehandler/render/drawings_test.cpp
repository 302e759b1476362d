// Drawings the program saved, drawn by the handler from their Native data on
// a 24-bit memory DC at 72 dots per inch, against the program's own
// rendering of the same drawing (made by make_handler_fixtures).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "../../support/printjob.h"
#include "native_fixture.h"
#include "olehandler/handlerrender.h"

namespace {

struct Fixture {
  HGLOBAL native{};
  printjob::PpmImage program;
  ~Fixture() {
    if (native) GlobalFree(native);
  }
};

bool Load(const std::string& name, Fixture* f) {
  const std::string base = std::string(HANDLER_FIXTURES) + "/" + name;
  std::ifstream in(base + ".native", std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<printjob::PpmImage> images = printjob::ReadPpmImages(base + ".ppm");
  if (bytes.empty() || images.size() != 1) return false;
  f->native = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()));
  std::memcpy(GlobalLock(f->native), bytes.data(), bytes.size());
  GlobalUnlock(f->native);
  f->program = images[0];
  return true;
}

uint32_t Rgb(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

int ChannelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return d;
}

// Whether the program's pixels round (x, y) are one colour: away from edges.
bool Uniform(const printjob::PpmImage& p, int x, int y, int r) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (p.At(x + dx, y + dy) != p.At(x, y)) return false;
  return true;
}

// Draws the fixture with the handler at 16 drawing units per pixel, the
// program's scale.
void DrawWithHandler(const Fixture& f, MemoryCanvas& canvas) {
  NativeBounds b{};
  ASSERT_EQ(ReadNativeBounds("", f.native, b), 0);
  const int mfWidth = std::abs(b.right / 4 - b.left / 4) + 1, mfHeight = std::abs(b.top / 4 - b.bottom / 4) + 1;
  RECT bounds{0, 0, int(mfWidth / 4.0 + 0.5), int(mfHeight / 4.0 + 0.5)};
  ASSERT_EQ(DrawNative(canvas.dc, HDC(), &bounds, "", f.native), 0);
}

#define LOAD_OR_FAIL(name, f) \
  ASSERT_TRUE(Load(name, &f)) << "the fixture " name " is missing: run make_handler_fixtures (ctest does)"

// Clip paths with a linear and a radial gradient inside, and a plain fill:
// wherever the program's picture is one colour round a point, the
// handler's is that colour too (within a gradient's step).
TEST(HandlerDrawings, ClipsAndGradientsAgreeWithTheProgram) {
  Fixture f;
  LOAD_OR_FAIL("clips", f);
  const printjob::PpmImage& p = f.program;
  MemoryCanvas canvas(p.width, p.height);
  DrawWithHandler(f, canvas);
  int compared = 0, far = 0, inked = 0;
  for (int y = 3; y < p.height - 3; y += 3)
    for (int x = 3; x < p.width - 3; x += 3) {
      if (!Uniform(p, x, y, 2)) continue;
      ++compared;
      inked += p.At(x, y) != 0xFFFFFFu;
      const int d = ChannelDistance(Rgb(canvas.At(x, y)), p.At(x, y));
      if (d > 12) {
        ++far;
        if (far < 5) ADD_FAILURE() << "(" << x << ", " << y << "): handler " << std::hex << Rgb(canvas.At(x, y))
                                   << ", program " << p.At(x, y);
      }
    }
  EXPECT_GT(inked, 200);
  EXPECT_EQ(far, 0) << "of " << compared;
}

// A texture over a colour-reference picture takes the picture's colours
// (Gaseous without displacement), the picture changing colour both ways:
// the handler samples the picture it cached
// from the metafile where the program samples its bitmap.
TEST(HandlerDrawings, TextureOverAPictureAgreesWithTheProgram) {
  Fixture f;
  LOAD_OR_FAIL("picture", f);
  const printjob::PpmImage& p = f.program;
  MemoryCanvas canvas(p.width, p.height);
  DrawWithHandler(f, canvas);
  // The textured rectangle lies 4 pixels inside the 64-pixel picture.
  int compared = 0, far = 0;
  for (int y = 8; y < p.height - 8; y += 2)
    for (int x = 8; x < p.width - 8; x += 2) {
      ++compared;
      const uint32_t h = Rgb(canvas.At(x, y));
      if (ChannelDistance(h, p.At(x, y)) > 16) ++far;
      // The texture's black-to-white ramp does not show: the picture's
      // colour replaced it.
      EXPECT_FALSE((h >> 16) == ((h >> 8) & 255) && (h & 255) == ((h >> 8) & 255)) << x << ", " << y;
    }
  EXPECT_GT(compared, 400);
  EXPECT_EQ(far, 0) << "of " << compared;
}

// The six procedural textures (one tied to the page): the handler computes
// each pixel as the program does. The program's view and the handler's
// mapping may round a texture's frame corner to neighbouring pixels, so each
// texture is compared at the shift of at most a pixel that aligns it best.
TEST(HandlerDrawings, TexturesAgreeWithTheProgram) {
  Fixture f;
  LOAD_OR_FAIL("textures", f);
  const printjob::PpmImage& p = f.program;
  MemoryCanvas canvas(p.width, p.height);
  DrawWithHandler(f, canvas);
  std::vector<uint32_t> handler(size_t(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) handler[size_t(y) * p.width + x] = Rgb(canvas.At(x, y));
  // The squares are 1200 units wide, 1400 apart, three to a row, with the
  // drawing's top-left corner at pixel (0, 0): 75 pixels, 87.5 apart.
  for (int k = 0; k < 6; ++k) {
    const int x0 = int((k % 3) * 87.5) + 5, y0 = int((1 - k / 3) * 87.5) + 5, side = 65;
    int best = 0, compared = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int same = 0, n = 0;
        for (int y = y0; y < y0 + side; ++y)
          for (int x = x0; x < x0 + side; ++x) {
            ++n;
            same += handler[size_t(y + dy) * p.width + x + dx] == p.At(x, y);
          }
        if (same > best) best = same;
        compared = n;
      }
    EXPECT_GE(best * 100, compared * 99) << "texture " << k + 1 << ": " << best << " of " << compared;
  }
}

}  // namespace
