// The quick effects with the most work: Fancy emboss makes 138 recoloured
// copies of the selection (six rings of duplicates), so its cost is the
// copies times the size of the object, each copy duplicated, recoloured and
// marked through the editing engine, whose walks pass over every object
// already made; Standard extrude runs the whole extrusion with its side
// faces. Both run inside the compound change of the apply sequence, on a
// filled closed path of n points and on a line of 10 characters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/atombuffer.h"
#include "effects/extrudeorder.h"
#include "effects/quickeffects.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/textservices.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

constexpr int16_t kLayer = 10;

void Append(std::vector<uint16_t>& w) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = kLayer;
  rq.data = w.data();
  rq.count = uint16_t(w.size());
  ListMgr(LM_APPEND, &rq);
}

// A closed star-like path of n points around a circle of radius 2000,
// filled and outlined with plain colours.
void PlacePath(int points) {
  StartEmptyDrawingWithEngine(kLayer);
  std::vector<uint16_t> w(size_t(points) * kPointWords + 64);
  uint16_t pos = MakePathInstHeader(w.data(), nullptr, 0);
  const uint16_t sub = pos;
  pos += MakeSubpathAtom(w.data() + pos, nullptr, 0, 0, 0, 0, 0);
  pos += MakeLineStyleAtom(w.data() + pos, FK_COLOR);
  pos += MakeFillAtom(w.data() + pos, FK_COLOR);
  for (int i = 0; i < points; ++i) {
    const double a = 2 * 3.141592653589793 * i / points, r = (i % 2) ? 1800 : 2000;
    const uint32_t p = PackPoint(Coord(std::lround(r * std::cos(a))), Coord(std::lround(r * std::sin(a))));
    pos += i == 0 ? MakeMoveToAtom(w.data() + pos, p, 0x80) : MakeLineToAtom(w.data() + pos, p, 0x80);
  }
  SetAtomLength(w.data() + sub, uint16_t(pos - sub));
  SetAtomLength(w.data(), pos);
  w.resize(pos);
  RecalcObjectBounds(w.data());
  Append(w);
}

// One line of 10 characters of 24-point text in the default face, filled.
void PlaceText() {
  StartEmptyDrawingWithEngine(kLayer);
  FontRequest none{};
  FontEngine(FE_RESET_CACHE, &none);
  std::vector<uint16_t> w(1024);
  uint16_t* lineLength = nullptr;
  uint16_t pos = MakeTextInstHeader(w.data(), nullptr, 0);
  const uint16_t line = pos;
  pos += MakeTextLineAtom(w.data() + pos, &lineLength, 0, PackPoint(3800, -100), 400, 0);
  pos += MakeTextRunAtom(w.data() + pos, 384, 0, &CurrentFont, 0, 0, 0, 0, 1.0, 0, 0);
  pos += MakeFillAtom(w.data() + pos, FK_COLOR);
  pos += MakeLineStyleAtom(w.data() + pos, FK_COLOR);
  const char* text = "Quick Vexo";
  for (int i = 0; text[i]; ++i)
    pos += MakeTextCharAtom(w.data() + pos, AT_TEXT_CHAR, Coord(380 * i), 0, 380, uint8_t(text[i]));
  SetAtomLength(w.data() + line, uint16_t(pos - line));
  SetAtomLength(w.data(), pos);
  w.resize(pos);
  RecalcObjectBounds(w.data());
  Append(w);
}

void UseFonts() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  BuildFontCatalog();
  FontRequest none{};
  FontEngine(FE_PROBE, &none);
  FindFontByName("Arial", &CurrentFont);
  InitAttributeDefaults();
}

size_t CountObjects() {
  ListRequest lq{};
  lq.owner = ListDocumentId;
  lq.cursor = ListMgr(LM_OPEN_CURSOR, &lq);
  lq.firstList = lq.lastList = kLayer;
  lq.filter = LF_ALL;
  size_t objects = 0;
  for (uint16_t st = ListMgr(LM_FIRST, &lq); st == LS_OK; st = ListMgr(LM_NEXT, &lq)) {
    const uint8_t t = AtomTypeByte(lq.atom);
    objects += t == AT_INST || t == AT_INSTTEXT;
  }
  ListMgr(LM_CLOSE_CURSOR, &lq);
  return objects;
}

// The recipe inside one compound change, as the apply sequence runs it.
uint16_t Apply(QuickEffectRecipe recipe) {
  ModifyRequest bracket{};
  Modify(MK_BEGIN_COMPOUND, &bracket);
  SelectionQuery all{};
  SelectObjects(SK_SELECT_ALL, &all);
  const uint16_t status = recipe();
  Modify(MK_END_COMPOUND, &bracket);
  return status;
}

void Run(benchmark::State& state, void (*place)(), QuickEffectRecipe recipe, int64_t size) {
  uint16_t status = 0;
  for (auto _ : state) {
    state.PauseTiming();
    place();
    state.ResumeTiming();
    status = Apply(recipe);
  }
  state.counters["status"] = status;
  state.counters["objects"] = double(CountObjects());
  state.SetComplexityN(size);
}

int g_points = 200;
void PlaceSizedPath() { PlacePath(g_points); }

void BM_FancyEmbossPath(benchmark::State& state) {
  UseFonts();
  g_points = int(state.range(0));
  Run(state, PlaceSizedPath, RecipeFancyEmboss, state.range(0));
}
BENCHMARK(BM_FancyEmbossPath)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FancyEmbossText(benchmark::State& state) {
  UseFonts();
  Run(state, PlaceText, RecipeFancyEmboss, 10);
}
BENCHMARK(BM_FancyEmbossText)->Unit(benchmark::kMillisecond);

void StandardExtrude(benchmark::State& state, void (*place)()) {
  UseFonts();
  Run(state, place, RecipeStandardExtrude, 0);
}
void BM_StandardExtrudePath(benchmark::State& state) {
  g_points = 200;
  StandardExtrude(state, PlaceSizedPath);
}
BENCHMARK(BM_StandardExtrudePath)->Unit(benchmark::kMillisecond);
void BM_StandardExtrudeText(benchmark::State& state) { StandardExtrude(state, PlaceText); }
BENCHMARK(BM_StandardExtrudeText)->Unit(benchmark::kMillisecond);

}  // namespace
