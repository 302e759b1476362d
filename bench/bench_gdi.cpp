// The rasteriser's hot paths: block copies and pattern fills of a
// 1024x768 colour surface (against memcpy of the same bytes), a large
// polygon fill and many short lines.
#include <benchmark/benchmark.h>
#include <win16/win16.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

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
  for (auto _ : st)
    for (size_t i = 0; i < ends.size(); i += 2) {
      MoveTo(dst.dc, ends[i].x, ends[i].y);
      LineTo(dst.dc, ends[i + 1].x, ends[i + 1].y);
    }
}
BENCHMARK(BM_ShortLines10000)->Arg(R2_COPYPEN)->Arg(R2_NOTXORPEN);

}  // namespace
