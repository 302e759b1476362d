// The rasteriser's hot paths: block copies and pattern fills of a
// 1024x768 colour surface (against memcpy of the same bytes), a large
// polygon fill and many short lines. Where cairo is installed, the polygon
// fills are measured beside cairo's (antialiasing off) in the same run.
#include <benchmark/benchmark.h>
#include <win16/win16.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench_pair.h"

#ifdef KWZ_BENCH_CAIRO
#include <cairo.h>
#endif

namespace {

constexpr int kW = 1024, kH = 768;

struct Surface {
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
  Surface() {
    dc = CreateCompatibleDC(HDC());
    bm = CreateBitmap(kW, kH, 1, 24, nullptr);
    old = SelectObject(dc, bm);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
};

void BM_Memcpy(benchmark::State& st) {
  std::vector<uint32_t> a(kW * kH, 1), b(kW * kH);
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
  }
  st.SetBytesProcessed(st.iterations() * int64_t(a.size()) * 4);
}
BENCHMARK(BM_Memcpy);

void BM_BitBltSrcCopy(benchmark::State& st) {
  Surface src, dst;
  PatBlt(src.dc, 0, 0, kW, kH, WHITENESS);
  for (auto _ : st) BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY);
  st.SetBytesProcessed(st.iterations() * int64_t(kW) * kH * 4);
}
BENCHMARK(BM_BitBltSrcCopy);

void BM_PatBltSolid(benchmark::State& st) {
  Surface dst;
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  HGDIOBJ old = SelectObject(dst.dc, b);
  for (auto _ : st) PatBlt(dst.dc, 0, 0, kW, kH, PATCOPY);
  st.SetBytesProcessed(st.iterations() * int64_t(kW) * kH * 4);
  SelectObject(dst.dc, old);
  DeleteObject(b);
}
BENCHMARK(BM_PatBltSolid);

void BM_PatBltHatch(benchmark::State& st) {
  Surface dst;
  HBRUSH b = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 20, 30));
  HGDIOBJ old = SelectObject(dst.dc, b);
  for (auto _ : st) PatBlt(dst.dc, 0, 0, kW, kH, PATINVERT);
  st.SetBytesProcessed(st.iterations() * int64_t(kW) * kH * 4);
  SelectObject(dst.dc, old);
  DeleteObject(b);
}
BENCHMARK(BM_PatBltHatch);

// The hatch inverted over the surface beside a plain loop that xors an
// 8 x 8 pattern into a buffer of the same pixels.
void BM_PatBltHatchOverXor(benchmark::State& st) {
  Surface dst;
  HBRUSH b = CreateHatchBrush(HS_DIAGCROSS, RGB(10, 20, 30));
  HGDIOBJ old = SelectObject(dst.dc, b);
  std::vector<uint32_t> pixels(size_t(kW) * kH, 0xFFFFFF);
  // The pattern's eight rows across the width, made before the timing.
  std::vector<uint32_t> pattern(size_t(8) * kW);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < kW; ++x) pattern[size_t(y) * kW + x] = ((x & 7) == y || (x & 7) == 7 - y) ? 0x0A141E : 0xFFFFFF;
  PairedRounds rounds;
  for (auto _ : st)
    rounds.Round([&] { PatBlt(dst.dc, 0, 0, kW, kH, PATINVERT); },
                 [&] {
                   for (int y = 0; y < kH; ++y) {
                     uint32_t* row = pixels.data() + size_t(y) * kW;
                     const uint32_t* p = pattern.data() + size_t(y & 7) * kW;
                     for (int x = 0; x < kW; ++x) row[x] ^= p[x];
                   }
                   benchmark::DoNotOptimize(pixels.data());
                 });
  rounds.Report(st);
  SelectObject(dst.dc, old);
  DeleteObject(b);
}
BENCHMARK(BM_PatBltHatchOverXor);

void BM_Polygon1000(benchmark::State& st) {
  Surface dst;
  std::mt19937 rng(1);
  std::vector<POINT> pts;
  for (int i = 0; i < 1000; ++i) {
    double a = 2 * M_PI * i / 1000, r = 200 + (rng() % 180);
    pts.push_back({static_cast<int>(512 + r * std::cos(a)), static_cast<int>(384 + r * std::sin(a))});
  }
  SelectObject(dst.dc, GetStockObject(BLACK_BRUSH));
  SetPolyFillMode(dst.dc, st.range(0));
  for (auto _ : st) Polygon(dst.dc, pts.data(), 1000);
}
BENCHMARK(BM_Polygon1000)->Arg(ALTERNATE)->Arg(WINDING);

// Lines between the points of ends taken in pairs.
void DrawLines(HDC dc, const std::vector<POINT>& ends) {
  for (size_t i = 0; i + 1 < ends.size(); i += 2) {
    MoveTo(dc, ends[i].x, ends[i].y);
    LineTo(dc, ends[i + 1].x, ends[i + 1].y);
  }
}

void BM_ShortLines10000(benchmark::State& st) {
  Surface dst;
  std::mt19937 rng(2);
  std::vector<POINT> ends;
  for (int i = 0; i < 10000; ++i) {
    int x = rng() % (kW - 20) + 10, y = rng() % (kH - 20) + 10;
    ends.push_back({x, y});
    ends.push_back({x + int(rng() % 21) - 10, y + int(rng() % 21) - 10});
  }
  SetROP2(dst.dc, st.range(0));
  for (auto _ : st) DrawLines(dst.dc, ends);
}
BENCHMARK(BM_ShortLines10000)->Arg(R2_COPYPEN)->Arg(R2_NOTXORPEN);

// Full-width copies with the destination shifted by a number of pixels,
// so that rows meet at every relative position within a page; beside it
// memcpy of the same bytes between two plain buffers.
void BM_BitBltShifted(benchmark::State& st) {
  Surface src, dst;
  PatBlt(src.dc, 0, 0, kW, kH, WHITENESS);
  int shift = static_cast<int>(st.range(0));
  for (auto _ : st) BitBlt(dst.dc, shift, 0, kW - shift, kH, src.dc, 0, 0, SRCCOPY);
  st.SetBytesProcessed(st.iterations() * int64_t(kW - shift) * kH * 4);
}
BENCHMARK(BM_BitBltShifted)->Arg(0)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Arg(256)->Arg(512)->Arg(1000);

// memcpy of the rows BM_BitBltShifted copies, one call per row, between
// buffers half a page apart (where memcpy runs at full speed): the
// reference for narrow blits, whose cost is mostly per row.
void BM_MemcpyRows(benchmark::State& st) {
  constexpr size_t kHalfPage = 512;  // pixels
  int shift = static_cast<int>(st.range(0));
  std::vector<uint32_t> a(kW * kH, 1), b(kW * kH + kHalfPage);
  size_t n = static_cast<size_t>(kW - shift);
  for (auto _ : st) {
    for (int y = 0; y < kH; ++y) std::memcpy(b.data() + kHalfPage + size_t(y) * kW, a.data() + size_t(y) * kW, n * 4);
    benchmark::DoNotOptimize(b.data());
  }
  st.SetBytesProcessed(st.iterations() * int64_t(n) * kH * 4);
}
BENCHMARK(BM_MemcpyRows)->Arg(1)->Arg(256)->Arg(512)->Arg(1000);

// A star of n vertices with random radii, as a long outline filled.
std::vector<POINT> Star(int n) {
  std::mt19937 rng(1);
  std::vector<POINT> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n, r = 200 + (rng() % 180);
    pts.push_back({static_cast<int>(512 + r * std::cos(a)), static_cast<int>(384 + r * std::sin(a))});
  }
  return pts;
}

void BM_PolygonFill(benchmark::State& st) {
  Surface dst;
  std::vector<POINT> pts = Star(static_cast<int>(st.range(0)));
  SelectObject(dst.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dst.dc, GetStockObject(NULL_PEN));
  SetPolyFillMode(dst.dc, ALTERNATE);
  for (auto _ : st) Polygon(dst.dc, pts.data(), static_cast<int>(pts.size()));
}
BENCHMARK(BM_PolygonFill)->Arg(1000)->Arg(10000)->Arg(100000);

// Wide pens: 2,000 lines of 10 to 200 pixels and 200 ellipse outlines of
// 10 to 300 pixels, at the pen width given.
void BM_WideLines(benchmark::State& st) {
  Surface dst;
  std::mt19937 rng(3);
  std::vector<POINT> ends;
  for (int i = 0; i < 2000; ++i) {
    int x = rng() % (kW - 200) + 100, y = rng() % (kH - 200) + 100;
    double a = 2 * M_PI * (rng() % 360) / 360, len = 10 + rng() % 190;
    ends.push_back({x, y});
    ends.push_back({x + static_cast<int>(len * std::cos(a)), y + static_cast<int>(len * std::sin(a) / 2)});
  }
  HPEN pen = CreatePen(PS_SOLID, static_cast<int>(st.range(0)), RGB(10, 20, 30));
  HGDIOBJ old = SelectObject(dst.dc, pen);
  for (auto _ : st) DrawLines(dst.dc, ends);
  SelectObject(dst.dc, old);
  DeleteObject(pen);
}
BENCHMARK(BM_WideLines)->Arg(3)->Arg(12);

void BM_WideEllipses(benchmark::State& st) {
  Surface dst;
  std::mt19937 rng(4);
  std::vector<RECT> boxes;
  for (int i = 0; i < 200; ++i) {
    int x = rng() % (kW - 320), y = rng() % (kH - 320);
    boxes.push_back({x, y, x + 10 + int(rng() % 290), y + 10 + int(rng() % 290)});
  }
  HPEN pen = CreatePen(PS_SOLID, static_cast<int>(st.range(0)), RGB(10, 20, 30));
  HGDIOBJ old = SelectObject(dst.dc, pen);
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  for (auto _ : st)
    for (const RECT& b : boxes) Ellipse(dst.dc, b.left, b.top, b.right, b.bottom);
  SelectObject(dst.dc, old);
  DeleteObject(pen);
}
BENCHMARK(BM_WideEllipses)->Arg(3)->Arg(12);

#ifdef KWZ_BENCH_CAIRO
void BM_CairoPolygonFill(benchmark::State& st) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_source_rgb(cr, 0, 0, 0);
  std::vector<POINT> pts = Star(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_surface_flush(s);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_CairoPolygonFill)->Arg(1000)->Arg(10000)->Arg(100000);
#endif

}  // namespace
