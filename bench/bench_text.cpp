// Text and metafile throughput: TextOut of 1000 characters, and playback of
// a metafile of 10,000 records.
#include <benchmark/benchmark.h>
#include <win16/win16.h>

#include <string>

namespace {

// Times GDI text output and metafile playback into 24-bit memory bitmaps. Surface owns a device
// context with a bitmap selected into it and undoes this in reverse, since a bitmap must be
// deselected before it is deleted. Both benchmarks prepare their font, text or metafile ahead of
// the loop, so just the drawing calls are timed.
struct Surface {
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
  Surface(int w, int h) {
    dc = CreateCompatibleDC(HDC());
    bm = CreateBitmap(w, h, 1, 24, nullptr);
    old = SelectObject(dc, bm);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
};

void BM_TextOut1000(benchmark::State& state) {
  Surface s(2048, 256);
  int esc = static_cast<int>(state.range(0));
  // Escapement is in tenths of a degree, so the argument 300 slants the lines by 30 degrees.
  HFONT f = CreateFont(-12, 0, esc, esc, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(s.dc, f);
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>('!' + i % 94);
  for (auto _ : state) {
    // Ten lines of 100 characters.
    for (int line = 0; line < 10; ++line)
      TextOut(s.dc, 4, 4 + line * 16, text.data() + line * 100, 100);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  SelectObject(s.dc, old);
  DeleteObject(f);
}
BENCHMARK(BM_TextOut1000)->Arg(0)->Arg(300);

void BM_PlayMetaFile10000(benchmark::State& state) {
  HDC mdc = CreateMetaFile(nullptr);
  HPEN pens[4];
  HBRUSH brushes[4];
  for (int i = 0; i < 4; ++i) {
    pens[i] = CreatePen(PS_SOLID, i, RGB(60 * i, 255 - 60 * i, 100));
    brushes[i] = CreateSolidBrush(RGB(255 - 50 * i, 40 * i, 200));
  }
  int records = 0;
  // Two selections and one drawing call count as 3 and a line's extra MoveTo as 1, so four shapes
  // make 13; the count ends at 769 * 13 + 3 = 10,000.
  for (int i = 0; records < 10000; ++i) {
    SelectObject(mdc, pens[i % 4]);
    // Shape and pen both follow i % 4, while the brush moves on after four shapes, so each shape
    // meets all four brushes.
    SelectObject(mdc, brushes[(i / 4) % 4]);
    int x = (i * 37) % 480, y = (i * 53) % 320;
    switch (i % 4) {
      case 0: Rectangle(mdc, x, y, x + 40, y + 30); break;
      case 1: Ellipse(mdc, x, y, x + 30, y + 40); break;
      case 2: MoveTo(mdc, x, y); LineTo(mdc, x + 60, y + 20); ++records; break;
      case 3: {
        POINT p[4] = {{x, y}, {x + 30, y + 5}, {x + 20, y + 30}, {x - 5, y + 20}};
        Polygon(mdc, p, 4);
      } break;
    }
    records += 3;
  }
  HMETAFILE mf = CloseMetaFile(mdc);
  for (int i = 0; i < 4; ++i) {
    DeleteObject(pens[i]);
    DeleteObject(brushes[i]);
  }
  Surface s(512, 384);
  for (auto _ : state) PlayMetaFile(s.dc, mf);
  state.SetItemsProcessed(state.iterations() * records);
  DeleteMetaFile(mf);
}
BENCHMARK(BM_PlayMetaFile10000)->Unit(benchmark::kMillisecond);

}  // namespace
