// Captures the PostScript operator layer's lines and renders them with
// Ghostscript into a grey image, for the tests of the PostScript output of
// strokes, line ends and textured strokes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "render/psoperators.h"

inline std::vector<std::string>& CapturedPSLines() {
  static std::vector<std::string> lines;
  return lines;
}

inline void CapturePSLine(HDC, const char* line, int length) { CapturedPSLines().emplace_back(line, size_t(length)); }

// Sends every PostScript line into CapturedPSLines with a page of kPSPage
// drawing units mapped one unit to one device pixel (device y downward
// from page y = kPSPage); puts the writer back at the end.
constexpr int kPSPage = 400;
class PSCapture {
 public:
  PSCapture() {
    CapturedPSLines().clear();
    saved_ = PSLineWriter;
    PSLineWriter = CapturePSLine;
    PSBeginPage(HDC(), 0.0, kPSPage, 1.0, 1.0);
  }
  ~PSCapture() {
    PSLineWriter = saved_;
    PSBeginPage(HDC(), 0.0, 0.0, 1.0, 1.0);
  }
  PSCapture(const PSCapture&) = delete;
  PSCapture& operator=(const PSCapture&) = delete;

 private:
  PSLineWriterFn saved_;
};

inline bool GhostscriptAvailable() { return std::system("gs --version >/dev/null 2>&1") == 0; }

// A grey image of kPSPage x kPSPage pixels, row 0 at the top.
struct GreyImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
  }
};

// Renders the captured lines with short definitions of the operators on a
// white page; the image is empty when Ghostscript reports an error.
inline GreyImage RenderCapturedPS(std::string* messages = nullptr) {
  char dir[] = "/tmp/kwz-ps-XXXXXX";
  GreyImage image;
  if (!mkdtemp(dir)) return image;
  std::string base(dir);
  {
    std::ofstream ps(base + "/page.ps");
    ps << "%!PS\n"
          "/@N {newpath} def /@CP {closepath} def /@MT {moveto} def /@LT {lineto} def\n"
          "/@CT {curveto} def /@FL {eofill} def /@S {stroke} def /@LW {setlinewidth} def\n"
          "/@LC {setlinecap} def /@LJ {setlinejoin} def /@DS {setdash} def /@ML {setmiterlimit} def\n"
          "/@CMYK {setcmykcolor} def /@SG {setgray} def\n"
       << "0 " << kPSPage << " translate 1 -1 scale\n";
    for (const std::string& line : CapturedPSLines()) ps << line << "\n";
    ps << "showpage\n";
  }
  std::string cmd = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pgmraw -r72 -g" + std::to_string(kPSPage) + "x" +
                    std::to_string(kPSPage) + " -sOutputFile=" + base + "/page.pgm " + base + "/page.ps > " +
                    base + "/gs.txt 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream log(base + "/gs.txt");
  std::stringstream text;
  text << log.rdbuf();
  if (messages) *messages = text.str();
  std::ifstream pgm(base + "/page.pgm", std::ios::binary);
  // The header's fields, skipping the comment lines Ghostscript writes.
  auto field = [&pgm](std::string* out) {
    while (pgm >> *out && (*out)[0] == '#') std::getline(pgm, *out);
    return bool(pgm);
  };
  std::string magic, width, height, maxValue;
  if (status == 0 && field(&magic) && magic == "P5" && field(&width) && field(&height) && field(&maxValue)) {
    pgm.get();
    image.width = std::stoi(width);
    image.height = std::stoi(height);
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    pgm.read(reinterpret_cast<char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
  }
  std::system(("rm -rf " + base).c_str());
  return image;
}
