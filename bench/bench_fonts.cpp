// The font engine: building the outlines of Liberation Sans' printable
// characters into an empty glyph cache, and fetching the glyphs of a
// 10,000-character text from a full one (the work grows linearly with the
// text).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/atoms.h"
#include "model/liststore.h"
#include "text/fonts.h"

namespace {

void FreshStore() {
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  FontRequest none{};
  FontEngine(FE_RESET_CACHE, &none);
}

FontRequest Sans() {
  static bool started = false;
  FontRequest none{};
  if (!started) {
    started = true;
    FontEngine(FE_BUILD_CATALOG, &none);
    FontEngine(FE_PROBE, &none);
  }
  FontRequest rq{};
  FindFontByName("Liberation Sans", &rq.font);
  return rq;
}

std::string Printable() {
  std::string text;
  for (int c = 33; c < 127; ++c) text += char(c);
  return text;
}

void BM_BuildPrintable(benchmark::State& state) {
  FontRequest rq = Sans();
  std::string text = Printable();
  for (auto _ : state) {
    state.PauseTiming();
    FreshStore();
    state.ResumeTiming();
    rq.text = text.data();
    FontEngine(FE_BUILD_OUTLINES, &rq);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
  // The words the cache holds afterwards, which shows the build took place.
  std::vector<uint16_t> used;
  ListBlockUsage(LIST_GLYPH_CACHE, &used);
  uint32_t words = 0;
  for (uint16_t u : used) words += u;
  state.counters["cacheWords"] = words;
}
BENCHMARK(BM_BuildPrintable)->Unit(benchmark::kMillisecond);

void BM_FetchText(benchmark::State& state) {
  FreshStore();
  FontRequest rq = Sans();
  std::string printable = Printable();
  rq.text = printable.data();
  FontEngine(FE_BUILD_OUTLINES, &rq);
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += printable[size_t(i * 7) % printable.size()];
  std::vector<uint16_t> glyph(kMaxAtomWords);
  rq.word1 = rq.word3 = 240;
  rq.word2 = 300;
  rq.destination = glyph.data();
  for (auto _ : state) {
    for (char c : text) {
      rq.character = uint8_t(c);
      benchmark::DoNotOptimize(FontEngine(FE_GLYPH_OUTLINE, &rq));
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_FetchText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
