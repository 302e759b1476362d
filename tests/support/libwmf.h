// libwmf, another reader of metafiles, as a judge of the metafiles the
// program writes: its rendering of a file (wmf2gd, then ImageMagick to
// PPM), read back as RGB pixels.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace libwmf {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // The pixel at a fraction of the width and height from the top left.
  const unsigned char* At(double fx, double fy) const {
    int x = std::min(width - 1, int(fx * width)), y = std::min(height - 1, int(fy * height));
    return &rgb[(size_t(y) * width + x) * 3];
  }
};

// False when the tools are missing or cannot render the file.
inline bool Render(const std::string& wmf, const std::string& dir, Image* out) {
  const std::string png = dir + "/libwmf.png", ppm = dir + "/libwmf.ppm";
  if (std::system(("wmf2gd -t png -o '" + png + "' '" + wmf + "' >/dev/null 2>&1 && convert '" + png +
                   "' -depth 8 ppm:'" + ppm + "' >/dev/null 2>&1")
                      .c_str()) != 0)
    return false;
  std::FILE* f = std::fopen(ppm.c_str(), "rb");
  if (!f) return false;
  int depth = 0;
  bool ok = std::fscanf(f, "P6 %d %d %d", &out->width, &out->height, &depth) == 3 && std::fgetc(f) != EOF &&
            out->width > 0 && out->height > 0;
  if (ok) {
    out->rgb.resize(size_t(out->width) * out->height * 3);
    ok = std::fread(out->rgb.data(), 1, out->rgb.size(), f) == out->rgb.size();
  }
  std::fclose(f);
  return ok;
}

// 'r' red, 'b' blue, 'w' white or light, '?' anything else.
inline char ColourClass(unsigned char r, unsigned char g, unsigned char b) {
  if (r > 200 && g > 200 && b > 200) return 'w';
  if (r > 150 && g < 100 && b < 100) return 'r';
  if (b > 150 && r < 100 && g < 100) return 'b';
  return '?';
}

}  // namespace libwmf
