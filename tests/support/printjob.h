// Reading what the printer drivers wrote: binary PPM pages (the raster
// printer's jobs and Ghostscript's renderings of PostScript jobs), and
// running Ghostscript over a PostScript or EPS file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace printjob {

struct PpmImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // 0x00RRGGBB, or 0xFFFFFFFF outside the image.
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  // Pixels of exactly this colour in the rectangle [x0, x1) x [y0, y1).
  int Count(uint32_t colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == colour;
    return n;
  }
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every image of a file of binary PPM images one after the other.
inline std::vector<PpmImage> ReadPpmImages(const std::string& path) {
  std::string data = ReadFile(path);
  std::vector<PpmImage> images;
  size_t at = 0;
  auto token = [&]() {
    while (at < data.size() && (isspace(uint8_t(data[at])) || data[at] == '#')) {
      if (data[at] == '#')
        while (at < data.size() && data[at] != '\n') ++at;
      else
        ++at;
    }
    size_t start = at;
    while (at < data.size() && !isspace(uint8_t(data[at]))) ++at;
    return data.substr(start, at - start);
  };
  while (at < data.size()) {
    if (token() != "P6") break;
    PpmImage img;
    img.width = std::atoi(token().c_str());
    img.height = std::atoi(token().c_str());
    int maxval = std::atoi(token().c_str());
    ++at;  // the one blank after the maximum
    size_t bytes = size_t(img.width) * img.height * 3;
    if (maxval != 255 || at + bytes > data.size()) break;
    img.rgb.assign(data.begin() + long(at), data.begin() + long(at + bytes));
    at += bytes;
    images.push_back(std::move(img));
  }
  return images;
}

inline bool HaveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

struct GhostscriptRun {
  int status = -1;
  std::string messages;  // what Ghostscript printed
  std::vector<PpmImage> pages;
};

// Renders a PostScript file (EPS cropped to its bounding box) at dpi into
// PPM pages, with further Ghostscript options when given.
inline GhostscriptRun RunGhostscript(const std::string& psPath, int dpi, bool eps = false,
                                     const std::string& options = "") {
  GhostscriptRun run;
  std::string out = psPath + ".gs.ppm", log = psPath + ".gs.log";
  std::ostringstream cmd;
  cmd << "gs -q -dNOPAUSE -dBATCH -dSAFER " << (eps ? "-dEPSCrop " : "") << options << " -sDEVICE=ppmraw -r" << dpi
      << " -sOutputFile='" << out << "' '" << psPath << "' >'" << log << "' 2>&1";
  run.status = std::system(cmd.str().c_str());
  run.messages = ReadFile(log);
  run.pages = ReadPpmImages(out);
  std::remove(out.c_str());
  std::remove(log.c_str());
  return run;
}

}  // namespace printjob
