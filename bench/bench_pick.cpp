// The drag feedback of the selection tools: rescaling the outline copy in
// the atom buffer's second half (ScaleOutlineCopy) over copies of up to a
// full 8192 words of small paths, and one step of a move drag (the moved box
// and the object outlines erased, rebuilt at the new offset and drawn again
// in XOR) over a selection of the same paths. Both should grow linearly with
// the words of the copy.
#include <benchmark/benchmark.h>

#include <vector>

#include <win16/win16.h>

#include "base/atombuffer.h"
#include "base/preferences.h"
#include "base/viewtable.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "render/renderer.h"
#include "render/views.h"
#include "tools/selecttools.h"
#include "tools/tools.h"

namespace {

constexpr int16_t kLayer = 1;
constexpr int kW = 640, kH = 480;
const HWND kWindow{0x220};

// A small open path: INST, subpath, a start point and two line-tos.
std::vector<uint16_t> TinyPath(Coord x, Coord y) {
  std::vector<uint16_t> w(64);
  uint16_t *inst, *sub;
  uint16_t n = MakePathInstHeader(w.data(), &inst, 0);
  uint16_t* s = w.data() + n;
  n = uint16_t(n + MakeSubpathAtom(s, &sub, 0, x, Coord(x + 300), y, Coord(y + 300)));
  uint16_t body = MakeStartPointAtom(w.data() + n, PackPoint(x, y), 0x80);
  body = uint16_t(body + MakeLineToAtom(w.data() + n + body, PackPoint(Coord(x + 300), y), 0x80));
  body = uint16_t(body + MakeLineToAtom(w.data() + n + body, PackPoint(Coord(x + 300), Coord(y + 300)), 0x80));
  GrowAtomLength(sub, body);
  GrowAtomLength(inst, uint16_t(AtomLength(s)));
  w.resize(AtomLength(w.data()));
  return w;
}

// Paths spread over the view, as many as fit in words (less the count word).
std::vector<std::vector<uint16_t>> Paths(int words) {
  std::vector<std::vector<uint16_t>> out;
  int used = 1;
  for (int i = 0;; ++i) {
    std::vector<uint16_t> p = TinyPath(Coord(-9000 + (i % 20) * 400), Coord(-9000 + (i / 20) * 350));
    if (used + int(p.size()) >= words) break;
    used += int(p.size());
    out.push_back(std::move(p));
  }
  return out;
}

// The atom buffer's two halves as GetSelectionBox leaves them.
int FillOutlineCopy(int words) {
  AllocAtomBuffer();
  auto* b = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  uint16_t used = 1;
  int count = 0;
  for (const auto& p : Paths(words)) {
    for (size_t i = 0; i < p.size(); ++i) b[used + i] = p[i];
    used = uint16_t(used + p.size());
    ++count;
  }
  b[0] = used;
  for (uint16_t i = 0; i < used; ++i) b[kOutlineCopyWord + i] = b[i];
  GlobalUnlock(AtomBuffer);
  return count;
}

bool NothingWaiting() { return false; }

void BM_ScaleOutlineCopy(benchmark::State& state) {
  int paths = FillOutlineCopy(int(state.range(0)));
  SelectToolHooks.mouseMessageWaiting = NothingWaiting;
  double f = 1.0;
  for (auto _ : state) {
    f = f > 1.5 ? 1.0 : f + 0.01;
    benchmark::DoNotOptimize(ScaleOutlineCopy(CoordPoint{-5000, -5000}, f, 2.0 - f));
  }
  state.counters["paths"] = paths;
  state.SetComplexityN(state.range(0));
  ResetSelectToolHooks();
}
BENCHMARK(BM_ScaleOutlineCopy)->Arg(1024)->Arg(2048)->Arg(4096)->Arg(8191)->Complexity();

// A view over a memory DC with the paths drawn into the layer and selected.
struct DragView {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  int paths;

  explicit DragView(int words) {
    StartEmptyDrawingWithEngine(kLayer);
    ListRequest rq{};
    rq.list = kLayer;
    paths = 0;
    for (auto& p : Paths(words)) {
      SetAtomFlagByte(p.data(), AF_BUILT | AF_SELECTED);
      rq.data = p.data();
      rq.count = uint16_t(p.size());
      ListMgr(LM_APPEND, &rq);
      ++paths;
    }
    ResetViewTable();
    UseStandInViewWindows();
    InitViewMapping(0);
    CreateFramePens();
    UpdateHandleSizes();
    DrawingOpen = 1;
    StartingUp = 0;
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    SetPrintSettings(print);
    HDC screen = GdiTestScreenDC();
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kW, kH);
    old = SelectObject(dc, bitmap);
    ViewSlot& v = ViewSlots[0];
    v.inUse = 1;
    v.window = kWindow;
    v.viewKind = kViewOutline;
    v.zoomIndex = 3;
    v.originX = -10000;
    v.originY = -10000 + kH * 16;
    v.client = v.drawing = WordRect{0, 0, kW, kH};
    CurrentViewSlot = 0;
    ActiveViewWindow = kWindow;
    BindWindowDC(kWindow, dc);
  }
  ~DragView() {
    BindWindowDC(kWindow, HDC());
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteFramePens();
    FreeViewPens();
    FreeRenderBlocks();
    ResetViewWindowServices();
    ResetViewTable();
  }
};

DWORD g_clock = 0;
DWORD Clock() { return g_clock; }

void BM_MoveDragStep(benchmark::State& state) {
  DragView view(int(state.range(0)));
  ResetSelectionTool();
  ResetCurrentTool();
  SelectToolHooks.mouseMessageWaiting = NothingWaiting;
  SelectToolHooks.messageTime = Clock;
  // Press on the first path's bottom edge, and a drag begun late enough to
  // show the outlines.
  MouseEvent e{kKeyLeftBit, -8850, -9000, 0};
  DispatchToolEvent(TE_LEFT_DOWN, &e);
  g_clock += 1000;
  e.x = -8000;
  DispatchToolEvent(TE_MOVE, &e);
  if (PickToolState() != PS_MOVE) state.SkipWithError("no move drag");
  int16_t step = 0;
  for (auto _ : state) {
    step = int16_t((step + 16) % 800);
    e.x = Coord(-8000 + step);
    e.y = Coord(-9000 + step);
    DispatchToolEvent(TE_MOVE, &e);
  }
  DispatchToolEvent(TE_FINISH, &e);
  state.counters["paths"] = view.paths;
  state.SetComplexityN(state.range(0));
  ResetSelectionTool();
  ResetSelectToolHooks();
}
BENCHMARK(BM_MoveDragStep)->Arg(1024)->Arg(2048)->Arg(4096)->Arg(8191)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
