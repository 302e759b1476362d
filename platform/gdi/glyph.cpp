// GetGlyphOutline: a TrueType glyph's outline in the native format
// (TTPOLYGONHEADER and TTPOLYCURVE records with quadratic splines, as
// Windows gives them), its monochrome bitmap, or its metrics, under a MAT2
// transform. Coordinates are device pixels in 16.16, y upwards, relative
// to the glyph origin; the outline is unhinted, so at an em of the font's
// design units the values are the design coordinates.
#include "gdi/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_BITMAP_H

namespace gdi {
namespace {

double FixedToDouble(FIXED f) { return f.value + f.fract / 65536.0; }

struct FxPoint {
  int32_t x, y;  // 16.16
  bool on;
};

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutPoint(std::vector<uint8_t>& b, const FxPoint& p) {
  Put32(b, static_cast<uint32_t>(p.x));
  Put32(b, static_cast<uint32_t>(p.y));
}

// One contour as Windows lays it out: the start is an on-curve point (the
// midpoint of the first two control points when the contour has none);
// runs of on-curve points become line records, runs of control points and
// the on-curve point that ends them become spline records. A closing line
// back to the start is left implicit, a closing spline ends at the start.
void EncodeContour(const std::vector<FxPoint>& in, std::vector<uint8_t>& out) {
  size_t n = in.size();
  if (n == 0) return;
  std::vector<FxPoint> pts;
  size_t first = n;
  for (size_t i = 0; i < n; ++i)
    if (in[i].on) {
      first = i;
      break;
    }
  if (first == n) {
    FxPoint mid{static_cast<int32_t>((int64_t(in[0].x) + in[1 % n].x) / 2),
                static_cast<int32_t>((int64_t(in[0].y) + in[1 % n].y) / 2), true};
    pts.push_back(mid);
    for (size_t i = 1; i <= n; ++i) pts.push_back(in[i % n]);
    pts.push_back(mid);
  } else {
    for (size_t i = 0; i <= n; ++i) pts.push_back(in[(first + i) % n]);
  }
  size_t header = out.size();
  Put32(out, 0);
  Put32(out, TT_POLYGON_TYPE);
  PutPoint(out, pts[0]);
  size_t i = 1, last = pts.size() - 1;  // pts[last] is the start again
  while (i < last) {
    size_t j = i;
    if (pts[i].on) {
      // Lines from the current point to each on-curve point of the run.
      while (j < last && pts[j].on) ++j;
      Put16(out, TT_PRIM_LINE);
      Put16(out, static_cast<uint16_t>(j - i));
      for (size_t k = i; k < j; ++k) PutPoint(out, pts[k]);
      i = j;
    } else {
      // Control points up to the on-curve point that ends the spline.
      while (j < last && !pts[j].on) ++j;
      Put16(out, TT_PRIM_QSPLINE);
      Put16(out, static_cast<uint16_t>(j - i + 1));
      for (size_t k = i; k <= j; ++k) PutPoint(out, pts[k]);
      i = j + 1;
    }
  }
  Set32(out, header, static_cast<uint32_t>(out.size() - header));
}

}  // namespace
}  // namespace gdi

using namespace gdi;

DWORD GetGlyphOutline(HDC h, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD size, void* buffer, const MAT2* mat) {
  Dc* dc = GetDcPtr(h);
  RealFont f;
  if (!dc || !mat || !RealizeFont(*dc, f) || !f.face->trueType || !PrepareMetrics(f)) return GDI_ERROR;
  if (format != GGO_METRICS && format != GGO_BITMAP && format != GGO_NATIVE) return GDI_ERROR;
  if (FT_Load_Glyph(f.ft, GlyphIndex(f, ch & 0xFF), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return GDI_ERROR;
  FT_GlyphSlot slot = f.ft->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return GDI_ERROR;
  FT_Outline& ol = slot->outline;
  if (f.synthBold) FT_Outline_Embolden(&ol, std::max<FT_Pos>(64, std::lround(f.ppemY * 64 / 24)));
  double m11 = FixedToDouble(mat->eM11), m12 = FixedToDouble(mat->eM12);
  double m21 = FixedToDouble(mat->eM21), m22 = FixedToDouble(mat->eM22);
  double shear = f.synthItalic ? 0.2 : 0.0;
  auto xf = [&](double x, double y, double& ox, double& oy) {
    x += shear * y;
    ox = x * m11 + y * m21;
    oy = x * m12 + y * m22;
  };
  // 26.6 pixels to 16.16 under the transform.
  std::vector<std::vector<FxPoint>> contours;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int start = 0;
  for (int c = 0; c < ol.n_contours; ++c) {
    std::vector<FxPoint> pts;
    for (int i = start; i <= ol.contours[c]; ++i) {
      double x, y;
      xf(ol.points[i].x / 64.0, ol.points[i].y / 64.0, x, y);
      if (pts.empty() && contours.empty()) xmin = xmax = x, ymin = ymax = y;
      xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
      bool on = FT_CURVE_TAG(ol.tags[i]) == FT_CURVE_TAG_ON;
      pts.push_back(FxPoint{static_cast<int32_t>(std::lround(x * 65536)), static_cast<int32_t>(std::lround(y * 65536)), on});
    }
    start = ol.contours[c] + 1;
    contours.push_back(std::move(pts));
  }
  double ax, ay;
  xf(slot->linearHoriAdvance / 65536.0, 0, ax, ay);
  // A crafted outline may lie anywhere: a box beyond what the metrics'
  // integers hold is refused.
  constexpr double kMaxExtent = 1 << 24;
  if (std::max({-xmin, xmax, -ymin, ymax}) > kMaxExtent) return GDI_ERROR;
  GLYPHMETRICS m{};
  if (ol.n_points > 0) {
    int x0 = static_cast<int>(std::floor(xmin)), x1 = static_cast<int>(std::ceil(xmax));
    int y0 = static_cast<int>(std::floor(ymin)), y1 = static_cast<int>(std::ceil(ymax));
    m.gmBlackBoxX = static_cast<UINT>(std::max(1, x1 - x0));
    m.gmBlackBoxY = static_cast<UINT>(std::max(1, y1 - y0));
    m.gmptGlyphOrigin = POINT{x0, y1};
  } else {
    m.gmBlackBoxX = m.gmBlackBoxY = 1;
  }
  m.gmCellIncX = static_cast<int>(std::lround(ax));
  m.gmCellIncY = static_cast<int>(std::lround(ay));
  if (format == GGO_METRICS) {
    if (gm) *gm = m;
    return 1;
  }
  std::vector<uint8_t> bytes;
  if (format == GGO_NATIVE) {
    for (const auto& c : contours) EncodeContour(c, bytes);
  } else {
    // The bitmap: rows of 32-bit aligned bits, top row first, covering the
    // black box.
    if (ol.n_points > 0) {
      int bw = static_cast<int>(m.gmBlackBoxX), bh = static_cast<int>(m.gmBlackBoxY);
      // No larger than a glyph image is kept for drawing, whatever box the
      // outline claims.
      if (static_cast<long long>(bw) * bh > kMaxGlyphPixels) return GDI_ERROR;
      int pitch = ((bw + 31) / 32) * 4;
      bytes.assign(static_cast<size_t>(pitch) * bh, 0);
      FT_Matrix fm;
      fm.xx = static_cast<FT_Fixed>(std::lround(m11 * 65536));
      fm.xy = static_cast<FT_Fixed>(std::lround((m11 * shear + m21) * 65536));
      fm.yx = static_cast<FT_Fixed>(std::lround(m12 * 65536));
      fm.yy = static_cast<FT_Fixed>(std::lround((m12 * shear + m22) * 65536));
      FT_Outline_Transform(&ol, &fm);
      FT_Outline_Translate(&ol, -m.gmptGlyphOrigin.x * 64, -(m.gmptGlyphOrigin.y - bh) * 64);
      FT_Bitmap target;
      FT_Bitmap_Init(&target);
      std::vector<uint8_t> work(static_cast<size_t>(pitch) * bh, 0);
      target.rows = static_cast<unsigned>(bh);
      target.width = static_cast<unsigned>(bw);
      target.pitch = pitch;
      target.buffer = work.data();
      target.num_grays = 2;
      target.pixel_mode = FT_PIXEL_MODE_MONO;
      if (FT_Outline_Get_Bitmap(fonts::Library(), &ol, &target) == 0) bytes = work;
    }
  }
  if (gm) *gm = m;
  DWORD need = static_cast<DWORD>(bytes.size());
  if (!buffer || size == 0) return need;
  if (size < need) return GDI_ERROR;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return need;
}
