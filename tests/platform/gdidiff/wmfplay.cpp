// Metafile player for the reference comparison (see wmfplay.h).
#include "wmfplay.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace wmfplay {
namespace {

// A placeable header: key, handle, bounding box, units per inch, reserved
// and checksum before the metafile header proper.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr size_t kPlaceableBytes = 22;
constexpr size_t kMetaHeaderBytes = 18;

// The top byte is cast before its shift because a byte of 0x80 or more, such as the 0x9A of the
// placeable key, would not fit a signed int once shifted by 24.
uint32_t Rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
// The cast to int16_t keeps the sign, so bytes FF FF give -1 and a frame may start left of or
// above the origin.
int Rd16s(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// These defaults serve a file without a placeable header: window and viewport are then the same
// size, one unit to a pixel.
struct Frame {
  int left = 0, top = 0, right = kWidth, bottom = kHeight;
};

HMETAFILE Load(const uint8_t* p, size_t n) {
#ifdef _WIN32
  return SetMetaFileBitsEx(static_cast<UINT>(n), p);
#else
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(n));
  void* dst = g ? GlobalLock(g) : nullptr;
  if (!dst) {
    if (g) GlobalFree(g);
    return HMETAFILE();
  }
  // The block must be unlocked before SetMetaFileBits takes it. On success the block belongs to
  // the metafile, so it is freed here only when the call fails.
  std::memcpy(dst, p, n);
  GlobalUnlock(g);
  HMETAFILE mf = SetMetaFileBits(g);
  if (!mf) GlobalFree(g);
  return mf;
#endif
}

std::vector<uint32_t> ReadPixels(HDC dc, HBITMAP bm) {
  std::vector<BYTE> bits = gdidiff::ReadBits24(dc, bm, kWidth, kHeight);
  const int stride = gdidiff::Stride24(kWidth);
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    // The rows in bits run bottom up, so y = 0 reads row 199. Each pixel is stored blue, green,
    // red: bytes 10 20 30 become 0x302010.
    const BYTE* row = bits.data() + static_cast<size_t>(kHeight - 1 - y) * stride;
    for (int x = 0; x < kWidth; ++x)
      pixels[static_cast<size_t>(y) * kWidth + x] = row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
  }
  return pixels;
}

}  // namespace

// False leaves out untouched. Once the metafile loads the result is true even if playback fails;
// out.played tells the two apart.
bool Play(const std::vector<uint8_t>& file, Picture& out) {
  const uint8_t* p = file.data();
  size_t n = file.size();
  Frame frame;
  if (n >= kPlaceableBytes && Rd32(p) == kPlaceableKey) {
    frame.left = Rd16s(p + 6);
    frame.top = Rd16s(p + 8);
    frame.right = Rd16s(p + 10);
    frame.bottom = Rd16s(p + 12);
    p += kPlaceableBytes;
    n -= kPlaceableBytes;
  }
  // An empty frame would give a zero window extent. A reversed one is let through and mirrors the
  // picture.
  if (n < kMetaHeaderBytes || frame.right == frame.left || frame.bottom == frame.top) return false;
  HMETAFILE mf = Load(p, n);
  if (!mf) return false;

  HDC screen = GetDC(HWND());
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
  // one compatible with that would lose the colours.
  HBITMAP bm = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(HWND(), screen);
  HGDIOBJ oldBm = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  // The picture's frame fills the bitmap; the metafile may set its own
  // window, which then maps onto the same viewport.
  SetMapMode(dc, MM_ANISOTROPIC);
  // The extents take effect only in a mapping mode such as the one set above. With left 100 and
  // right 1100, x = 600 lands on pixel (600 - 100) * 200 / 1000 = 100.
  SetWindowOrgEx(dc, frame.left, frame.top, nullptr);
  SetWindowExtEx(dc, frame.right - frame.left, frame.bottom - frame.top, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetViewportExtEx(dc, kWidth, kHeight, nullptr);
  out.played = PlayMetaFile(dc, mf) != FALSE;
  DeleteMetaFile(mf);
  // The bitmap leaves the DC before its bits are read and before it is deleted.
  SelectObject(dc, oldBm);
  out.width = kWidth;
  out.height = kHeight;
  out.pixels = ReadPixels(dc, bm);
  DeleteDC(dc);
  DeleteObject(bm);
  return true;
}

void Write(FILE* out, const Picture& pic) {
  std::fprintf(out, "wmfplay %d %d %d\n", pic.played ? 1 : 0, pic.width, pic.height);
  for (int y = 0; y < pic.height; ++y) {
    const uint32_t* row = pic.pixels.data() + static_cast<size_t>(y) * pic.width;
    // The first row has none above it, so it is always written as runs.
    if (y > 0 && std::memcmp(row, row - pic.width, sizeof(uint32_t) * pic.width) == 0) {
      std::fprintf(out, "=\n");
      continue;
    }
    for (int x = 0; x < pic.width;) {
      int run = 1;
      while (x + run < pic.width && row[x + run] == row[x]) ++run;
      std::fprintf(out, "%s%06x*%d", x ? " " : "", static_cast<unsigned>(row[x]), run);
      x += run;
    }
    std::fprintf(out, "\n");
  }
}

// On failure pic may be left partly filled, so callers must use it only after true.
bool Read(const std::string& text, Picture& pic) {
  std::istringstream in(text);
  std::string tag;
  int played = 0;
  if (!(in >> tag >> played >> pic.width >> pic.height) || tag != "wmfplay") return false;
  if (pic.width <= 0 || pic.height <= 0 || pic.width > 4096 || pic.height > 4096) return false;
  pic.played = played != 0;
  pic.pixels.clear();
  std::string line;
  // Extraction stopped before the header's line end; this consumes it so that the loop starts at
  // the first row.
  std::getline(in, line);
  for (int y = 0; y < pic.height; ++y) {
    if (!std::getline(in, line)) return false;
    if (line == "=") {
      if (y == 0) return false;
      pic.pixels.insert(pic.pixels.end(), pic.pixels.end() - pic.width, pic.pixels.end());
      continue;
    }
    std::istringstream runs(line);
    std::string run;
    size_t start = pic.pixels.size();
    while (runs >> run) {
      size_t star = run.find('*');
      if (star == std::string::npos) return false;
      char* end = nullptr;
      uint32_t color = static_cast<uint32_t>(std::strtoul(run.c_str(), &end, 16));
      // The hex digits must end exactly at the star, so "ff ff" or "12g*3" fails.
      if (end != run.c_str() + star) return false;
      long count = std::strtol(run.c_str() + star + 1, &end, 10);
      // The width is checked before the run is added: with 150 of 200 pixels filled, a count of 51
      // is refused.
      if (*end != '\0' || count <= 0 || pic.pixels.size() - start + static_cast<size_t>(count) > static_cast<size_t>(pic.width))
        return false;
      pic.pixels.insert(pic.pixels.end(), static_cast<size_t>(count), color);
    }
    // A short or blank row fails here.
    if (pic.pixels.size() - start != static_cast<size_t>(pic.width)) return false;
  }
  return true;
}

}  // namespace wmfplay

#ifdef WMFPLAY_STANDALONE
// wmfplay FILE.wmf: plays the file and prints the picture (see wmfplay.h).
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wmfplay FILE.wmf\n");
    return 2;
  }
  FILE* f = std::fopen(argv[1], "rb");
  if (!f) {
    std::fprintf(stderr, "wmfplay: cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> bytes;
  // An int keeps a 0xFF byte distinct from EOF.
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  wmfplay::Picture pic;
  if (!wmfplay::Play(bytes, pic)) {
    std::fprintf(stderr, "wmfplay: %s is no metafile\n", argv[1]);
    return 1;
  }
  wmfplay::Write(stdout, pic);
  return 0;
}
#endif
