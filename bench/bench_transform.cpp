// Rotating a selection of 100,000 small paths through the editing engine
// (kind 9): one walk of the layer, each path turned in place and its box
// recomputed; and the rotation followed by its undo (the inverse applied in
// place). Also the bare object transform, without the engine's walk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/atombuffer.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/transform.h"

namespace {

constexpr int16_t kLayer = 10;
constexpr int kObjects = 100000;

// A closed four-point path with one curve: INST, subpath, line style, fill,
// three points and a curve-to.
std::vector<uint16_t> SmallPath(Coord x, Coord y) {
  std::vector<uint16_t> w(64);
  uint16_t *objectLength, *subpathLength;
  uint16_t n = MakePathInstHeader(w.data(), &objectLength, 0);
  uint16_t sub = n;
  n += MakeSubpathAtom(w.data() + n, &subpathLength, 0, x, Coord(x + 100), y, Coord(y + 100));
  n += MakeLineStyleAtom(w.data() + n, FK_COLOR);
  n += MakeFillAtom(w.data() + n, FK_COLOR);
  n += MakeMoveToAtom(w.data() + n, PackPoint(x, y), 0x80);
  n += MakeLineToAtom(w.data() + n, PackPoint(Coord(x + 100), y), 0x80);
  n += MakeLineToAtom(w.data() + n, PackPoint(Coord(x + 100), Coord(y + 100)), 0x80);
  n += MakeCurveToAtomXY(w.data() + n, x, y, Coord(x + 60), Coord(y + 120), x, Coord(y + 50), 0);
  GrowAtomLength(objectLength, uint16_t(n - 4));
  GrowAtomLength(subpathLength, uint16_t(n - sub - 7));
  w.resize(n);
  RecalcObjectBounds(w.data());
  return w;
}

// Every object selected, within 4000 units of the origin so that turning
// about it keeps them on the pasteboard.
void BuildDrawing(int n) {
  StartEmptyDrawingWithEngine(kLayer);
  ListRequest rq{};
  rq.list = kLayer;
  for (int i = 0; i < n; ++i) {
    std::vector<uint16_t> w = SmallPath(Coord(i % 40 * 100 - 2000), Coord(i / 40 % 40 * 100 - 2000));
    SetAtomFlagByte(w.data(), AF_BUILT | AF_SELECTED);
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ListMgr(LM_APPEND, &rq);
  }
}

ModifyRequest Rotation(double degrees) {
  ModifyRequest rq{};
  double r = degrees * 3.14159265358979323846 / 180.0;
  rq.sine = std::sin(r);
  rq.cosine = std::cos(r);
  rq.angle = degrees;
  return rq;
}

void BM_RotateSelection(benchmark::State& state) {
  BuildDrawing(kObjects);
  ModifyRequest rq = Rotation(double(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Modify(MK_ROTATE, &rq));
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RotateSelection)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond);

void BM_RotateAndUndo(benchmark::State& state) {
  BuildDrawing(kObjects);
  ModifyRequest rq = Rotation(30.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Modify(MK_ROTATE, &rq));
    benchmark::DoNotOptimize(Modify(MK_UNDO, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RotateAndUndo)->Unit(benchmark::kMillisecond);

void BM_TransformObjectOnly(benchmark::State& state) {
  std::vector<uint16_t> w = SmallPath(100, 100);
  double r = 30.0 * 3.14159265358979323846 / 180.0;
  SetupRotate(0, 0, std::sin(r), std::cos(r), 30.0);
  Box before = kEmptyBox, after = kEmptyBox;
  for (auto _ : state) {
    TransformObject(TK_ROTATE, w.data(), &before, &after, 0);
    benchmark::DoNotOptimize(w.data());
  }
}
BENCHMARK(BM_TransformObjectOnly);

}  // namespace
