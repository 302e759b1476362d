// Object store throughput: appending small path objects to one layer, a full
// walk, and compaction after every second object was marked deleted. Each
// should grow linearly with the number of atoms.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/atoms.h"
#include "model/liststore.h"
#include "empty_drawing.h"
#include "small_path.h"

namespace {

// Times three operations of the object store on one layer filled with copies of one small path
// object. Fill appends the copies one request at a time, after StartEmptyDrawing has given an
// empty drawing. Walk and deletion marking go through a cursor: open, LM_FIRST, then ListNext
// until the status is no longer LS_OK, then close. Insert and compact change the store, so they
// rebuild it in every iteration with the clock paused; the walk only reads and fills once.
constexpr int16_t kLayer = 10;

void Fill(int count, const std::vector<uint16_t>& path) {
  ListRequest rq{};
  rq.list = kLayer;
  rq.data = path.data();
  rq.count = uint16_t(path.size());
  for (int i = 0; i < count; ++i) ListMgr(LM_APPEND, &rq);
}

void BM_Insert(benchmark::State& state) {
  std::vector<uint16_t> path = SmallPath();
  for (auto _ : state) {
    state.PauseTiming();
    StartEmptyDrawing(kLayer);
    state.ResumeTiming();
    Fill(int(state.range(0)), path);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Walk(benchmark::State& state) {
  StartEmptyDrawing(kLayer);
  Fill(int(state.range(0)), SmallPath());
  for (auto _ : state) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    rq.firstList = rq.lastList = kLayer;
    rq.filter = LF_ALL;
    uint32_t words = 0;
    // Summing the atom lengths makes the loop read each atom it visits, and DoNotOptimize keeps
    // the compiler from dropping the sum.
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(ListNext, &rq)) words += AtomLength(rq.atom);
    benchmark::DoNotOptimize(words);
    ListMgr(LM_CLOSE_CURSOR, &rq);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Marks every second object deleted, as the editing engine does, then compacts.
void MarkEverySecondDeleted() {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  rq.firstList = rq.lastList = kLayer;
  rq.filter = LF_ALL;
  int i = 0;
  // The counter moves only on AT_INST atoms, because the type test comes first: of the objects 0
  // to 5, 1, 3 and 5 are marked.
  for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(ListNext, &rq))
    if (AtomTypeByte(rq.atom) == AT_INST && (i++ & 1)) SetAtomTypeByte(rq.atom, AT_DELETED);
  ListMgr(LM_CLOSE_CURSOR, &rq);
}

void BM_Compact(benchmark::State& state) {
  std::vector<uint16_t> path = SmallPath();
  for (auto _ : state) {
    state.PauseTiming();
    StartEmptyDrawing(kLayer);
    Fill(int(state.range(0)), path);
    MarkEverySecondDeleted();
    state.ResumeTiming();
    ListRequest rq{};
    rq.firstList = rq.lastList = kLayer;
    rq.filter = 0;
    ListMgr(LM_COMPACT, &rq);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Insert)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compact)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
