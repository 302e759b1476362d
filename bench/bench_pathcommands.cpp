// Meld of many overlapping curved paths through the whole command: the
// count of the selection, the reference copy, and one edit in which the
// union grows by one ellipse per object; each step combines the union so
// far with one ellipse. On a grid the ellipses fill each other's gaps, so
// the union's outline stays short and the run grows about linearly; in a
// chain every ellipse adds to the outline, so each step costs more than the
// last and the run grows by about the square of the count. The counters
// tell that the run ended with one object and how long its outline is.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/atombuffer.h"
#include "effects/pathcommands.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/liststore.h"

namespace {

constexpr int16_t kLayer = 10;
constexpr int kColumns = 20;
constexpr double kStep = 300;

CoordPoint At(double x, double y) { return CoordPoint{Coord(std::lround(x)), Coord(std::lround(y))}; }

// An ellipse of four cubic quarter arcs, as a selected path object.
std::vector<uint16_t> EllipsePath(double cx, double cy, double rx, double ry) {
  const double k = 0.552284749830794;
  std::vector<uint16_t> w(128);
  uint16_t pos = MakePathInstHeader(w.data(), nullptr, 0);
  SetAtomFlagByte(w.data(), AF_BUILT | AF_SELECTED);
  uint16_t sub = pos;
  pos += MakeSubpathAtom(w.data() + pos, nullptr, 0, 0, 0, 0, 0);
  pos += MakeLineStyleAtom(w.data() + pos, FK_COLOR);
  pos += MakeFillAtom(w.data() + pos, FK_COLOR);
  CoordPoint start = At(cx + rx, cy);
  pos += MakeMoveToAtom(w.data() + pos, PackPoint(start.x, start.y), 0x80);
  // Quarter points counter-clockwise from the right, with their tangents.
  const double qx[5] = {cx + rx, cx, cx - rx, cx, cx + rx}, qy[5] = {cy, cy + ry, cy, cy - ry, cy};
  const double tx[5] = {0, -rx, 0, rx, 0}, ty[5] = {ry, 0, -ry, 0, ry};
  for (int i = 0; i < 4; ++i) {
    CoordPoint c1 = At(qx[i] + k * tx[i], qy[i] + k * ty[i]);
    CoordPoint c2 = At(qx[i + 1] - k * tx[i + 1], qy[i + 1] - k * ty[i + 1]);
    CoordPoint to = At(qx[i + 1], qy[i + 1]);
    pos += MakeCurveToAtom(w.data() + pos, PackPoint(to.x, to.y), PackPoint(c1.x, c1.y), PackPoint(c2.x, c2.y), 0,
                           0x80);
  }
  SetAtomLength(w.data() + sub, uint16_t(pos - sub));
  SetAtomLength(w.data(), pos);
  w.resize(pos);
  RecalcObjectBounds(w.data());
  return w;
}

enum class Layout { kGrid, kChain };

// n ellipses of slightly varied radii, every one selected: row by row on a
// grid, or in one chain from left to right.
void BuildDrawing(int n, Layout layout) {
  StartEmptyDrawingWithEngine(kLayer);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> radius(200, 260);
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = kLayer;
  for (int i = 0; i < n; ++i) {
    std::vector<uint16_t> w;
    if (layout == Layout::kGrid)
      w = EllipsePath(-3000 + kStep * (i % kColumns), -3000 + kStep * (i / kColumns), radius(random), radius(random));
    else
      w = EllipsePath(-6000 + 12000.0 * i / n, 0, 12000.0 / n * 1.6, radius(random));
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ListMgr(LM_APPEND, &rq);
  }
}

struct Left {
  int objects = 0;
  int curves = 0;
};

Left WhatIsLeft() {
  Left left;
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  rq.firstList = rq.lastList = kLayer;
  rq.filter = LF_ALL;
  for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
    if (AtomTypeByte(rq.atom) != AT_INST) continue;
    ++left.objects;
    uint16_t length = AtomLength(rq.atom);
    for (uint16_t at = kInstHeaderWords; at < length; at = uint16_t(at + AtomLength(rq.atom + at))) {
      const uint16_t* sub = rq.atom + at;
      if (AtomTypeByte(sub) != AT_SUBPATH) continue;
      for (uint16_t c = kSubpathHeaderWords; c < AtomLength(sub); c = uint16_t(c + AtomLength(sub + c)))
        left.curves += AtomTypeByte(sub + c) == AT_CURVE_TO;
    }
  }
  ListMgr(LM_CLOSE_CURSOR, &rq);
  return left;
}

void MeldOf(benchmark::State& state, Layout layout) {
  const int n = int(state.range(0));
  Left left;
  for (auto _ : state) {
    state.PauseTiming();
    BuildDrawing(n, layout);
    state.ResumeTiming();
    PathCommand(PC_MELD);
    state.PauseTiming();
    left = WhatIsLeft();
    state.ResumeTiming();
  }
  state.counters["objects_left"] = left.objects;
  state.counters["union_curves"] = left.curves;
  state.SetComplexityN(n);
}

void BM_MeldEllipseGrid(benchmark::State& state) { MeldOf(state, Layout::kGrid); }
void BM_MeldEllipseChain(benchmark::State& state) { MeldOf(state, Layout::kChain); }
BENCHMARK(BM_MeldEllipseGrid)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_MeldEllipseChain)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
