// The editing engine on large drawings: an edit of one selected object
// through a callback (kind 11), and that edit followed by its undo. Every
// call walks all layers once, so both should grow linearly with the number
// of objects and by little else; the edit itself and the insert in front of
// the old version are constant.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/atombuffer.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "model/modify.h"

namespace {

constexpr int16_t kLayer = 10;

// A closed four-point path: INST, subpath, line style, fill, four points.
std::vector<uint16_t> SmallPath(Coord x) {
  std::vector<uint16_t> w(64);
  uint16_t *objectLength, *subpathLength;
  uint16_t n = MakePathInstHeader(w.data(), &objectLength, 0);
  uint16_t sub = n;
  n += MakeSubpathAtom(w.data() + n, &subpathLength, 0, x, Coord(x + 100), 0, 100);
  n += MakeLineStyleAtom(w.data() + n, FK_COLOR);
  n += MakeFillAtom(w.data() + n, FK_COLOR);
  n += MakeMoveToAtom(w.data() + n, PackPoint(x, 0), 0x80);
  n += MakeLineToAtom(w.data() + n, PackPoint(Coord(x + 100), 0), 0x80);
  n += MakeLineToAtom(w.data() + n, PackPoint(Coord(x + 100), 100), 0x80);
  n += MakeLineToAtom(w.data() + n, PackPoint(x, 100), 0x80);
  GrowAtomLength(objectLength, uint16_t(n - 4));
  GrowAtomLength(subpathLength, uint16_t(n - sub - 7));
  w.resize(n);
  return w;
}

// Copies the old version into the atom buffer, live again, one unit to the right.
uint16_t NudgeCallback(const uint16_t* oldVersion, ModifyRequest*) {
  auto* b = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  uint16_t length = AtomLength(oldVersion);
  for (uint16_t i = 0; i < length; ++i) b[1 + i] = oldVersion[i];
  SetAtomTypeByte(b + 1, AT_INST);
  SetAtomWord(b + 1, kInstHeaderWords + kSubpathBox, uint16_t(AtomWord(b + 1, kInstHeaderWords + kSubpathBox) + 1));
  SetAtomWord(b, 0, uint16_t(length + 1));
  GlobalUnlock(AtomBuffer);
  return 0;
}

// A drawing of n objects on one layer; the one in the middle is selected.
void BuildDrawing(int n) {
  StartEmptyDrawingWithEngine(kLayer);
  ListRequest rq{};
  rq.list = kLayer;
  for (int i = 0; i < n; ++i) {
    std::vector<uint16_t> w = SmallPath(Coord(i % 20000));
    if (i == n / 2) SetAtomFlagByte(w.data(), AF_BUILT | AF_SELECTED);
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ListMgr(LM_APPEND, &rq);
  }
}

void BM_EditOneObject(benchmark::State& state) {
  BuildDrawing(int(state.range(0)));
  ModifyRequest rq{};
  for (auto _ : state) {
    rq.editCallback = NudgeCallback;
    benchmark::DoNotOptimize(Modify(MK_EDIT, &rq));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EditOneObject)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_EditAndUndo(benchmark::State& state) {
  BuildDrawing(int(state.range(0)));
  ModifyRequest rq{};
  for (auto _ : state) {
    rq.editCallback = NudgeCallback;
    benchmark::DoNotOptimize(Modify(MK_EDIT, &rq));
    benchmark::DoNotOptimize(Modify(MK_UNDO, nullptr));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EditAndUndo)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
