// Saving and loading a drawing of 10,000 and 100,000 small path objects to
// and from memory, beside a plain memcpy of the same bytes (the save of one
// object shows the fixed cost: the thumbnail and the header chunks). Chunks
// are packed to one list block each, the save reads each record once and the
// load checks each block's atoms as it copies them, so both should stay
// within a small factor of the copy. A drawing of 3 million such objects in
// one layer (past 8192 list blocks, about 270 MB) is saved to a file and
// opened again. A drawing of 10,000 filled and stroked outlines over the
// page, with a Preview view open, is saved with the thumbnail the view
// gives, beside the thumbnail alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/atombuffer.h"
#include "model/atoms.h"
#include "model/drawfile.h"
#include "model/liststore.h"
#include "render/device.h"
#include "bench_outline.h"
#include "bench_view.h"
#include "small_path.h"

namespace {

constexpr int kSmallObjects = 10000;
constexpr int kObjects = 100000;
constexpr int16_t kLayer = 10;

void ClearDocument() {
  for (int16_t l = 0; l <= LIST_DOCUMENT_END; ++l) {
    ListRequest rq{};
    rq.list = l;
    if (ListDescriptorOf(l)->inUse) ListMgr(LM_DELETE_LIST, &rq);
  }
}

void BuildDrawing(int objects = kObjects) {
  AllocAtomBuffer();
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  for (int16_t l : {int16_t(0), kLayer}) {
    rq.list = l;
    ListMgr(LM_CREATE, &rq);
  }
  std::vector<uint16_t> path = SmallPath();
  rq.list = kLayer;
  rq.data = path.data();
  rq.count = uint16_t(path.size());
  for (int i = 0; i < objects; ++i) ListMgr(LM_APPEND, &rq);
}

HGLOBAL Save() {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.firstList = 0;
  rq.lastList = LIST_DOCUMENT_END;
  rq.filter = DF_DOCUMENT;
  rq.flags = DW_ALL_OBJECTS;
  ListMgr(LM_SAVE_MEMORY, &rq);
  return rq.memory;
}

void BM_SaveToMemory(benchmark::State& state) {
  BuildDrawing(int(state.range(0)));
  int64_t bytes = 0;
  for (auto _ : state) {
    HGLOBAL h = Save();
    bytes = GlobalSize(h);
    GlobalFree(h);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["form_bytes"] = double(bytes);
}

void BM_LoadFromMemory(benchmark::State& state) {
  BuildDrawing(int(state.range(0)));
  HGLOBAL h = Save();
  for (auto _ : state) {
    state.PauseTiming();
    ClearDocument();
    state.ResumeTiming();
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.memory = h;
    if (ListMgr(LM_READ_MEMORY, &rq)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(GlobalSize(h)));
  GlobalFree(h);
}

// The form's bytes, and a copy of them the optimiser keeps.
std::vector<uint8_t> FormBytes(HGLOBAL h) {
  std::vector<uint8_t> bytes(GlobalSize(h));
  std::memcpy(bytes.data(), GlobalLock(h), bytes.size());
  GlobalUnlock(h);
  return bytes;
}

void CopyForm(std::vector<uint8_t>& to, const std::vector<uint8_t>& from) {
  std::memcpy(to.data(), from.data(), from.size());
  benchmark::DoNotOptimize(to.data());
  benchmark::ClobberMemory();
}

void BM_MemcpyOfTheForm(benchmark::State& state) {
  BuildDrawing(int(state.range(0)));
  HGLOBAL h = Save();
  std::vector<uint8_t> from = FormBytes(h), to(from.size());
  GlobalFree(h);
  for (auto _ : state) CopyForm(to, from);
  state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}

// Save and load, each beside a memcpy of the form timed right after it in
// the same iteration, so both see the same machine: the counters give the
// fastest save or load, the fastest copy, their ratio, and the ratio of the medians.
using Clock = std::chrono::steady_clock;

struct Pair {
  double work = 1e30, copy = 1e30;
  std::vector<double> works, copies;
  void Add(double w, double c) {
    work = std::min(work, w);
    copy = std::min(copy, c);
    works.push_back(w);
    copies.push_back(c);
  }
  static double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  void Report(benchmark::State& state) const {
    state.counters["work_us"] = work * 1e6;
    state.counters["memcpy_us"] = copy * 1e6;
    state.counters["ratio"] = work / copy;
    if (!works.empty()) state.counters["ratio_med"] = Median(works) / Median(copies);
  }
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_SaveOverMemcpy(benchmark::State& state) {
  BuildDrawing(int(state.range(0)));
  HGLOBAL first = Save();
  std::vector<uint8_t> from = FormBytes(first), to(from.size());
  GlobalFree(first);
  Pair best;
  for (auto _ : state) {
    auto t0 = Clock::now();
    HGLOBAL h = Save();
    auto t1 = Clock::now();
    GlobalFree(h);
    auto t2 = Clock::now();
    CopyForm(to, from);
    auto t3 = Clock::now();
    best.Add(Seconds(t0, t1), Seconds(t2, t3));
  }
  best.Report(state);
}

void BM_LoadOverMemcpy(benchmark::State& state) {
  BuildDrawing(int(state.range(0)));
  HGLOBAL h = Save();
  std::vector<uint8_t> from = FormBytes(h), to(from.size());
  Pair best;
  for (auto _ : state) {
    ClearDocument();
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.memory = h;
    auto t0 = Clock::now();
    if (ListMgr(LM_READ_MEMORY, &rq)) state.SkipWithError("load failed");
    auto t1 = Clock::now();
    CopyForm(to, from);
    auto t2 = Clock::now();
    best.Add(Seconds(t0, t1), Seconds(t1, t2));
  }
  GlobalFree(h);
  best.Report(state);
}

constexpr int kLargeObjects = 3000000;

std::string LargeFile() { return "/tmp/bench_drawfile_" + std::to_string(getpid()) + ".kwz"; }

uint16_t FileOp(uint16_t op, const std::string& name) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.fileName = name.c_str();
  return ListMgr(op, &rq);
}

void BM_LargeSaveToFile(benchmark::State& state) {
  BuildDrawing(kLargeObjects);
  std::string name = LargeFile();
  for (auto _ : state)
    if (FileOp(LM_SAVE, name)) state.SkipWithError("save failed");
  FILE* f = std::fopen(name.c_str(), "rb");
  long size = 0;
  if (f && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (f) std::fclose(f);
  state.SetBytesProcessed(state.iterations() * int64_t(size));
  state.counters["file_bytes"] = double(size);
  std::remove(name.c_str());
}

void BM_LargeOpenFile(benchmark::State& state) {
  BuildDrawing(kLargeObjects);
  std::string name = LargeFile();
  if (FileOp(LM_SAVE, name)) state.SkipWithError("save failed");
  for (auto _ : state) {
    state.PauseTiming();
    ClearDocument();
    state.ResumeTiming();
    if (FileOp(LM_READ_FILE, name)) state.SkipWithError("open failed");
  }
  std::vector<uint16_t> used;
  ListBlockUsage(kLayer, &used);
  state.counters["blocks"] = double(used.size());
  std::remove(name.c_str());
}

// Opening a saved file of 10,000 or 100,000 paths beside an fread of its
// bytes into memory, timed one after the other in each iteration (the file
// is in the page cache for both); the counters give the fastest of each
// and their ratio.
void BM_OpenFileOverFread(benchmark::State& state) {
  BuildDrawing(int(state.range(0)));
  std::string name = LargeFile();
  if (FileOp(LM_SAVE, name)) state.SkipWithError("save failed");
  std::vector<uint8_t> bytes;
  Pair best;
  for (auto _ : state) {
    ClearDocument();
    auto t0 = Clock::now();
    if (FileOp(LM_READ_FILE, name)) state.SkipWithError("open failed");
    auto t1 = Clock::now();
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
      state.SkipWithError("no file");
      break;
    }
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    best.Add(Seconds(t0, t1), Seconds(t1, t2));
  }
  best.Report(state);
  state.counters["file_bytes"] = double(bytes.size());
  std::remove(name.c_str());
}

// A filled and stroked outline at (x, y), its colours from a and b.
std::vector<uint16_t> OutlineAt(Coord x, Coord y, uint8_t a, uint8_t b) {
  std::vector<uint16_t> w(128);
  uint16_t *inst, *sub;
  uint16_t n = MakePathInstHeader(w.data(), &inst, 0);
  uint16_t* s = w.data() + n;
  n = uint16_t(n + MakeSubpathAtom(s, &sub, 0, x, Coord(x + 900), y, Coord(y + 600)));
  uint16_t* line = w.data() + n;
  uint16_t body = MakeLineStyleAtom(line, FK_COLOR);
  SetAtomByte(line, kLineColorDisplayByte + 2, b);
  line[kLineWidth] = 8;
  uint16_t* fill = w.data() + n + body;
  body = uint16_t(body + MakeFillAtom(fill, FK_COLOR));
  SetAtomByte(fill, kColorDisplayByte + 2, a);
  SetAtomByte(fill, kColorDisplayByte + 3, b);
  body = uint16_t(body + AppendBenchOutline(w.data() + n + body, x, y, true));
  GrowAtomLength(sub, body);
  GrowAtomLength(inst, uint16_t(AtomLength(s)));
  w.resize(AtomLength(w.data()));
  return w;
}

// The save of the drawing with its thumbnail, and the thumbnail alone,
// timed one after the other in each iteration: the fastest of each and the
// thumbnail's share of the save.
void BM_SaveWithThumbnail(benchmark::State& state) {
  BuildDrawing(0);
  BenchView view(kViewPreview, -13824, -1152);
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = kLayer;
  ListMgr(LM_DELETE_LIST, &rq);
  rq.list = 1;
  ListMgr(LM_CREATE, &rq);
  AppendScatteredObjects(int(state.range(0)), -13500, 9000, -13500, 12000, OutlineAt);
  double save = 1e30, thumbnail = 1e30;
  uint32_t digest = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    HGLOBAL h = Save();
    auto t1 = Clock::now();
    HGLOBAL t = MakeThumbnail();
    auto t2 = Clock::now();
    if (!h || !t) {
      state.SkipWithError("no save or no thumbnail");
      break;
    }
    // The thumbnail's bytes, so that a faster thumbnail can be seen to
    // write the same ones.
    digest = 2166136261u;
    for (uint8_t byte : FormBytes(t)) digest = (digest ^ byte) * 16777619u;
    GlobalFree(h);
    GlobalFree(t);
    save = std::min(save, Seconds(t0, t1));
    thumbnail = std::min(thumbnail, Seconds(t1, t2));
  }
  state.counters["save_us"] = save * 1e6;
  state.counters["thumbnail_us"] = thumbnail * 1e6;
  state.counters["share"] = thumbnail / save;
  char label[32];
  std::snprintf(label, sizeof label, "thumbnail %08x", digest);
  state.SetLabel(label);
}

// The fastest repetition beside the median: on a shared machine the
// slowest runs say more about the neighbours than about the code.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_SaveToMemory)
    ->Arg(1)->Arg(kSmallObjects)->Arg(kObjects)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_LoadFromMemory)
    ->Arg(1)->Arg(kSmallObjects)->Arg(kObjects)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_MemcpyOfTheForm)
    ->Arg(kSmallObjects)->Arg(kObjects)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_SaveOverMemcpy)->Arg(kSmallObjects)->Arg(kObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOverMemcpy)->Arg(kSmallObjects)->Arg(kObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeSaveToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LargeOpenFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenFileOverFread)->Arg(kSmallObjects)->Arg(kObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWithThumbnail)->Arg(kSmallObjects)->Unit(benchmark::kMillisecond);

}  // namespace
