// Helpers of the raster reader and writer tests: a scratch directory, the
// judges (ImageMagick, netpbm, libtiff's tools, pillow) run as commands,
// DIBs built from pixel functions, and files read back into RGB pixels.
#pragma once

#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/res/strings.h"
#include "exchange/rasterread.h"

namespace raster_test {

using Bytes = std::vector<uint8_t>;

// The output of a shell command and its exit status.
struct ShellResult {
  int status = -1;
  std::string out;
};
inline ShellResult Shell(const std::string& command) {
  ShellResult r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}
inline bool HaveTool(const char* name) {
  return Shell(std::string("command -v ") + name + " >/dev/null 2>&1").status == 0;
}
// Debian's python with pillow (a python of its own on the path may lack it).
inline std::string Python() {
  return std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0 ? "/usr/bin/python3" : "python3";
}
inline bool HavePillow() { return Shell(Python() + " -c 'import PIL' 2>/dev/null").status == 0; }

inline Bytes ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
inline void WriteAll(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

struct ScratchDir {
  std::string path;
  ScratchDir() {
    char dir[] = "/tmp/rastertestXXXXXX";
    if (mkdtemp(dir)) path = dir;
  }
  ~ScratchDir() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// An image as RGB triples, rows top-down.
struct Pixels {
  int width = 0, height = 0;
  Bytes rgb;
  bool operator==(const Pixels& o) const { return width == o.width && height == o.height && rgb == o.rgb; }
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[3 * (size_t(y) * width + x)];
    return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
  }
};
inline std::ostream& operator<<(std::ostream& os, const Pixels& p) {
  os << p.width << "x" << p.height;
  if (p.rgb.size() != size_t(3 * p.width * p.height)) return os << " (" << p.rgb.size() << " bytes)";
  // The first differing pixel is what the reader of a failure needs; show the start.
  for (int i = 0; i < 4 && i < p.width * p.height; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, " %06X", p.At(i % p.width, i / p.width));
    os << b;
  }
  return os;
}
// Where two images first differ, for failure messages.
inline std::string FirstDifference(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height) return "sizes differ";
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "first at (%d, %d): %06X against %06X", x, y, a.At(x, y), b.At(x, y));
        return buf;
      }
  return "equal";
}

// ImageMagick's decoding of the first image of a file.
inline Pixels DecodeWithImageMagick(const std::string& path) {
  Pixels p;
  ShellResult size = Shell("convert '" + path + "[0]' -format '%w %h' info: 2>/dev/null");
  if (size.status != 0 || std::sscanf(size.out.c_str(), "%d %d", &p.width, &p.height) != 2) return Pixels{};
  ShellResult raw = Shell("convert '" + path + "[0]' -depth 8 rgb:- 2>/dev/null");
  p.rgb.assign(raw.out.begin(), raw.out.end());
  return p;
}
// Pillow's decoding.
inline Pixels DecodeWithPillow(const std::string& path) {
  Pixels p;
  std::string script = "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
                       "sys.stdout.write('%d %d\\n'%im.size)\nsys.stdout.flush()\nsys.stdout.buffer.write(im.tobytes())\n";
  ShellResult r = Shell(Python() + " -c \"" + script + "\" '" + path + "' 2>/dev/null");
  size_t eol = r.out.find('\n');
  if (r.status != 0 || eol == std::string::npos || std::sscanf(r.out.c_str(), "%d %d", &p.width, &p.height) != 2)
    return Pixels{};
  p.rgb.assign(r.out.begin() + long(eol) + 1, r.out.end());
  return p;
}

// The pixels of a packed DIB's two halves (header with colour table, rows).
inline Pixels DibPixels(const uint8_t* header, const uint8_t* rows) {
  Pixels p;
  p.width = int(Le32(header + 4));
  p.height = int(Le32(header + 8));
  uint16_t bits = Le16(header + 14);
  uint32_t colours = Le32(header + 32);
  if (!colours && bits <= 8) colours = 1u << bits;
  const uint8_t* table = header + Le32(header);
  uint32_t stride = ((uint32_t(p.width) * bits + 7) / 8 + 3) / 4 * 4;
  p.rgb.resize(3 * size_t(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = rows + size_t(p.height - 1 - y) * stride;
    for (int x = 0; x < p.width; ++x) {
      uint8_t* out = &p.rgb[3 * (size_t(y) * p.width + x)];
      if (bits == 24) {
        out[0] = row[3 * x + 2], out[1] = row[3 * x + 1], out[2] = row[3 * x];
        continue;
      }
      uint32_t index = bits == 8 ? row[x] : bits == 4 ? (x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4)
                                                     : (row[x / 8] >> (7 - x % 8)) & 1;
      const uint8_t* e = index < colours ? table + 4 * index : nullptr;
      out[0] = e ? e[2] : 0, out[1] = e ? e[1] : 0, out[2] = e ? e[0] : 0;
    }
  }
  return p;
}

// What ReadRasterFile makes of a file.
struct ReadResult {
  uint16_t status = 0xFFFF;
  Bytes header, bits;
  Pixels pixels;
  uint32_t Field32(size_t at) const { return Le32(&header[at]); }
};
inline Bytes BlockBytes(HGLOBAL h) {
  Bytes out(GlobalSize(h));
  if (const void* p = GlobalLock(h)) {
    std::memcpy(out.data(), p, out.size());
    GlobalUnlock(h);
  }
  return out;
}
inline ReadResult ReadRaster(const std::string& path) {
  ReadResult r;
  HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) return r;
  HGLOBAL header{}, bits{};
  r.status = ReadRasterFile(AppInstance, file, &header, &bits);
  _lclose(file);
  if (r.status == 0) {
    r.header = BlockBytes(header);
    r.bits = BlockBytes(bits);
    GlobalFree(header);
    GlobalFree(bits);
    r.pixels = DibPixels(r.header.data(), r.bits.data());
  } else {
    EXPECT_FALSE(header) << "no block on failure";
    EXPECT_FALSE(bits) << "no block on failure";
  }
  return r;
}

// A packed DIB of the given size and depth: palette entries (RGB) and a
// pixel function giving the index (or, for 24 bits, 0xRRGGBB) of (x, y),
// y counted from the top.
inline HGLOBAL MakeDib(int width, int height, int bits, const std::vector<uint32_t>& palette,
                       const std::function<uint32_t(int, int)>& pixel) {
  uint32_t stride = ((uint32_t(width) * bits + 7) / 8 + 3) / 4 * 4;
  size_t size = 40 + 4 * palette.size() + size_t(stride) * height;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(size));
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  PutLe32(p, 40);
  PutLe32(p + 4, uint32_t(width));
  PutLe32(p + 8, uint32_t(height));
  PutLe16(p + 12, 1);
  PutLe16(p + 14, uint16_t(bits));
  PutLe32(p + 32, uint32_t(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) {
    p[40 + 4 * i] = uint8_t(palette[i]);
    p[41 + 4 * i] = uint8_t(palette[i] >> 8);
    p[42 + 4 * i] = uint8_t(palette[i] >> 16);
  }
  uint8_t* rows = p + 40 + 4 * palette.size();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = rows + size_t(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      uint32_t v = pixel(x, y);
      if (bits == 24) row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16);
      else if (bits == 8) row[x] = uint8_t(v);
      else if (bits == 4) row[x / 2] |= uint8_t(x % 2 ? v & 15 : (v & 15) << 4);
      else if (v & 1) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  GlobalUnlock(h);
  return h;
}

inline std::vector<uint32_t> GreyRamp(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) {
    uint32_t g = uint32_t(i * 255 / (n - 1));
    p.push_back(g << 16 | g << 8 | g);
  }
  return p;
}

// Writes pixels as a binary PPM, the form every judge reads.
inline void WritePpm(const std::string& path, const Pixels& p) {
  std::string head = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  Bytes b(head.begin(), head.end());
  b.insert(b.end(), p.rgb.begin(), p.rgb.end());
  WriteAll(path, b);
}

}  // namespace raster_test
