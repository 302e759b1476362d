// What the two drivers write into a job.
//
// PostScript: a conforming job (level 3) with its comments, the page size
// and copies in the set-up, and per page a coordinate system of device
// pixels with (0, 0) at the printable area's top-left corner and y growing
// downwards, the same one PASSTHROUGH data are written for. The page's
// PASSTHROUGH data come first; what GDI drew on the page follows as one
// image of the pixels that are not white, with white masked out, so the
// GDI output lies over the passed-through drawing and hides nothing else.
// An EPS job has no set-up and takes its bounding box from SET_BOUNDS.
//
// Raster: each page is a binary PPM image of the printable area ("P6"),
// written once per copy; the job is the images one after the other.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "print/print_internal.h"

namespace print {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr double kPointsPerInch = 72.0;
constexpr int kRunMax = 128;          // RunLengthDecode: at most 128 bytes per run
constexpr uint8_t kRunEnd = 128;
constexpr int kAscii85Line = 75;
constexpr int kLineBytes = 256;

bool Put(std::FILE* f, const std::string& s) { return std::fwrite(s.data(), 1, s.size(), f) == s.size(); }

std::string Format(const char* format, ...) {
  char line[kLineBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

double ToPoints(const Device& d, int pixels) { return pixels * kPointsPerInch / d.settings.dpi; }

// ---- encodings ------------------------------------------------------------------------

void RunLengthEncode(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < size_t(kRunMax) && data[i + run] == data[i]) ++run;
    if (run >= 2) {
      out.push_back(uint8_t(257 - run));
      out.push_back(data[i]);
      i += run;
      continue;
    }
    size_t start = i, literal = 0;
    while (i < n && literal < size_t(kRunMax) && !(i + 1 < n && data[i + 1] == data[i])) {
      ++i;
      ++literal;
    }
    if (literal == 0) {  // a pair begins here; take it as a run next time round
      continue;
    }
    out.push_back(uint8_t(literal - 1));
    out.insert(out.end(), data + start, data + start + literal);
  }
}

std::string Ascii85(const std::vector<uint8_t>& data) {
  std::string out;
  int column = 0;
  auto emit = [&](char c) {
    out += c;
    if (++column == kAscii85Line) {
      out += '\n';
      column = 0;
    }
  };
  size_t i = 0;
  for (; i + 4 <= data.size(); i += 4) {
    uint32_t v = (uint32_t(data[i]) << 24) | (uint32_t(data[i + 1]) << 16) | (uint32_t(data[i + 2]) << 8) | data[i + 3];
    if (v == 0) {
      emit('z');
      continue;
    }
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = char('!' + v % 85);
      v /= 85;
    }
    for (char c : group) emit(c);
  }
  size_t rest = data.size() - i;
  if (rest) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | (k < rest ? data[i + k] : 0);
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = char('!' + v % 85);
      v /= 85;
    }
    for (size_t k = 0; k <= rest; ++k) emit(group[k]);
  }
  out += "~>\n";
  return out;
}

// ---- PostScript --------------------------------------------------------------------

// The smallest rectangle holding every pixel that is not white; false for a
// white page.
bool DrawnBox(const gdi::Surface& s, RECT* box) {
  int l = s.width, t = s.height, r = -1, b = -1;
  for (int y = 0; y < s.height; ++y) {
    const uint32_t* row = s.Row(y);
    for (int x = 0; x < s.width; ++x) {
      if ((row[x] & kWhite) == kWhite) continue;
      l = std::min(l, x);
      r = std::max(r, x);
      t = std::min(t, y);
      b = std::max(b, y);
    }
  }
  if (r < 0) return false;
  *box = RECT{l, t, r + 1, b + 1};
  return true;
}

std::string PageImage(const Device& d) {
  RECT box;
  if (!DrawnBox(d.page, &box)) return "";
  int w = box.right - box.left, h = box.bottom - box.top;
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(w) * 3);
  std::vector<uint8_t> encoded;
  for (int y = box.top; y < box.bottom; ++y) {
    const uint32_t* row = d.page.Row(y);
    rgb.clear();
    for (int x = box.left; x < box.right; ++x) {
      rgb.push_back(uint8_t(row[x] >> 16));
      rgb.push_back(uint8_t(row[x] >> 8));
      rgb.push_back(uint8_t(row[x]));
    }
    RunLengthEncode(rgb.data(), rgb.size(), encoded);
  }
  encoded.push_back(kRunEnd);
  std::string s = Format("gsave %d %d translate /DeviceRGB setcolorspace\n", int(box.left), int(box.top));
  s += Format("<< /ImageType 4 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n", w, h);
  s += "/ImageMatrix [1 0 0 1 0 0] /MaskColor [255 255 255]\n";
  s += "/DataSource currentfile /ASCII85Decode filter /RunLengthDecode filter >> image\n";
  s += Ascii85(encoded);
  s += "grestore\n";
  return s;
}

// The bounding box in points: SET_BOUNDS's rectangle, else the sheet.
std::string BoundingBox(const Device& d) {
  const Geometry& g = d.geometry;
  double pageH = ToPoints(d, g.physHeight);
  if (!d.hasBounds) return Format("%%%%BoundingBox: 0 0 %d %d\n", int(ToPoints(d, g.physWidth) + 0.5), int(pageH + 0.5));
  const RECT& r = d.bounds;
  double l = ToPoints(d, g.offsetX + std::min(r.left, r.right)), rt = ToPoints(d, g.offsetX + std::max(r.left, r.right));
  double top = pageH - ToPoints(d, g.offsetY + std::min(r.top, r.bottom));
  double bottom = pageH - ToPoints(d, g.offsetY + std::max(r.top, r.bottom));
  return Format("%%%%BoundingBox: %d %d %d %d\n", int(l), int(bottom), int(rt + 0.999), int(top + 0.999));
}

bool IsEps(const Device& d) { return d.settings.eps; }

void PostScriptHeader(Device& d) {
  std::string s = IsEps(d) ? "%!PS-Adobe-3.0 EPSF-3.0\n" : "%!PS-Adobe-3.0\n";
  s += "%%Creator: PostScript Printer\n";
  s += "%%Title: " + d.job.docName.substr(0, kLineBytes / 2) + "\n";
  s += d.hasBounds || IsEps(d) ? BoundingBox(d) : "%%BoundingBox: (atend)\n";
  s += "%%LanguageLevel: 3\n%%Pages: (atend)\n%%EndComments\n";
  if (!IsEps(d)) {
    s += "%%BeginSetup\n";
    s += Format("<< /PageSize [%d %d] /NumCopies %d >> setpagedevice\n", int(ToPoints(d, d.geometry.physWidth) + 0.5),
                int(ToPoints(d, d.geometry.physHeight) + 0.5), d.copies);
    s += "%%EndSetup\n";
  }
  if (!Put(d.job.spool, s)) d.job.failed = true;
}

bool PostScriptPage(Device& d) {
  const Geometry& g = d.geometry;
  std::string s = Format("%%%%Page: %d %d\nsave\n", d.job.pages, d.job.pages);
  // The rectangles and clip boxes the page notes; embedded PostScript may
  // redefine them.
  s += "/B { pop pop pop pop } def /CB { pop pop pop pop } def\n";
  s += Format("%.4f %.4f translate %.6f %.6f scale\n", ToPoints(d, g.offsetX), ToPoints(d, g.physHeight - g.offsetY),
              kPointsPerInch / d.settings.dpi, -kPointsPerInch / d.settings.dpi);
  if (!Put(d.job.spool, s) || !Put(d.job.spool, d.job.pageText)) return false;
  if (!d.job.pageText.empty() && d.job.pageText.back() != '\n' && !Put(d.job.spool, "\n")) return false;
  return Put(d.job.spool, PageImage(d)) && Put(d.job.spool, "restore\nshowpage\n");
}

bool PostScriptTrailer(Device& d) {
  std::string s = "%%Trailer\n" + Format("%%%%Pages: %d\n", d.job.pages);
  if (!d.hasBounds && !IsEps(d)) s += BoundingBox(d);
  s += "%%EOF\n";
  return Put(d.job.spool, s);
}

// ---- raster ----------------------------------------------------------------------------

bool RasterPage(Device& d) {
  const gdi::Surface& s = d.page;
  std::vector<uint8_t> row(size_t(s.width) * 3);
  for (int copy = 0; copy < d.copies; ++copy) {
    if (!Put(d.job.spool, Format("P6\n%d %d\n255\n", s.width, s.height))) return false;
    for (int y = 0; y < s.height; ++y) {
      const uint32_t* px = s.Row(y);
      for (int x = 0; x < s.width; ++x) {
        row[size_t(x) * 3] = uint8_t(px[x] >> 16);
        row[size_t(x) * 3 + 1] = uint8_t(px[x] >> 8);
        row[size_t(x) * 3 + 2] = uint8_t(px[x]);
      }
      if (std::fwrite(row.data(), 1, row.size(), d.job.spool) != row.size()) return false;
    }
  }
  return true;
}

}  // namespace

bool PageBlank(const Device& d) {
  RECT box;
  return d.job.pageText.empty() && !DrawnBox(d.page, &box);
}

void WriteJobHeader(Device& d) {
  if (d.driver->kind == DriverKind::kPostScript) PostScriptHeader(d);
}

bool WritePage(Device& d) { return d.driver->kind == DriverKind::kPostScript ? PostScriptPage(d) : RasterPage(d); }

void WriteDrawingSoFar(Device& d) {
  const std::string image = PageImage(d);
  if (image.empty()) return;
  std::string& text = d.job.pageText;
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += image;
  std::fill(d.page.px.begin(), d.page.px.end(), kWhite);
}

bool WriteJobTrailer(Device& d) { return d.driver->kind == DriverKind::kPostScript ? PostScriptTrailer(d) : true; }

}  // namespace print
