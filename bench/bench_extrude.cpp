// Shaded side faces of an extrusion. A shaded curve is cut into the pieces
// of its flattening (up to 128 for a curve whose box side passes 6400), and
// every cut ends the walk over the outline, which the next pass starts again
// from the first atom: the cost of a figure grows about with the square of
// its pieces. The circle runs measure the face builders alone for radii
// whose quarter arcs give 16, 32 and 128 pieces; the text run extrudes 20
// characters of 24-point text (the default face) through the whole command,
// glyph outlines, the path engine's simplification, the depth order and the
// face objects included.
//
// The depth order compares every pair of faces once a pass, each pair of
// curved faces edge by edge (25 edge comparisons for five edges each): the
// sort runs curved faces of five edges, up to the 550 of the face list
// (150,975 face comparisons a pass, two passes unshaded), and grows as the
// square of the faces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/atombuffer.h"
#include "effects/extrudeengine.h"
#include "effects/extrudefaces.h"
#include "effects/extrudeorder.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/liststore.h"
#include "model/textservices.h"
#include "text/fonts.h"

namespace {

constexpr int16_t kLayer = 10;

CoordPoint At(double x, double y) { return CoordPoint{Coord(std::lround(x)), Coord(std::lround(y))}; }

// A circle of four cubic quarter arcs in a buffer with room for the cuts.
std::vector<uint16_t> CirclePath(double r) {
  const double k = 0.552284749830794;
  std::vector<uint16_t> w(16384);
  uint16_t pos = MakePathInstHeader(w.data(), nullptr, 0);
  uint16_t sub = pos;
  pos += MakeSubpathAtom(w.data() + pos, nullptr, 0, 0, 0, 0, 0);
  pos += MakeLineStyleAtom(w.data() + pos, FK_COLOR);
  pos += MakeFillAtom(w.data() + pos, FK_COLOR);
  pos += MakeMoveToAtom(w.data() + pos, PackPoint(Coord(r), 0), 0x80);
  const double qx[5] = {r, 0, -r, 0, r}, qy[5] = {0, r, 0, -r, 0};
  const double tx[5] = {0, -r, 0, r, 0}, ty[5] = {r, 0, -r, 0, r};
  for (int i = 0; i < 4; ++i) {
    CoordPoint c1 = At(qx[i] + k * tx[i], qy[i] + k * ty[i]);
    CoordPoint c2 = At(qx[i + 1] - k * tx[i + 1], qy[i + 1] - k * ty[i + 1]);
    CoordPoint to = At(qx[i + 1], qy[i + 1]);
    pos += MakeCurveToAtom(w.data() + pos, PackPoint(to.x, to.y), PackPoint(c1.x, c1.y), PackPoint(c2.x, c2.y), 0,
                           0x80);
  }
  SetAtomLength(w.data() + sub, uint16_t(pos - sub));
  SetAtomLength(w.data(), pos);
  return w;
}

void BM_ShadedCircleFaces(benchmark::State& state) {
  const std::vector<uint16_t> circle = CirclePath(double(state.range(0)));
  auto work = std::make_unique<ExtrudeWork>();
  std::vector<uint16_t> copy;
  for (auto _ : state) {
    state.PauseTiming();
    *work = ExtrudeWork{};
    work->request.projection = kExtrudeParallel;
    work->request.shaded = 1;
    work->extrusionAngle = 8192;
    copy = circle;
    state.ResumeTiming();
    BuildSideCurves(*work, copy.data());
    BuildFaces(*work, copy.data(), 16);
  }
  state.counters["faces"] = work->faceCount;
  state.SetComplexityN(work->faceCount);
}
BENCHMARK(BM_ShadedCircleFaces)->Arg(288)->Arg(1152)->Arg(7000)->Unit(benchmark::kMillisecond)->Complexity();

// Curved faces of five edges scattered over the drawing, each a run of
// chords wandering from a random start (a fixed sequence).
void ScatterCurvedFaces(ExtrudeWork& w, int count) {
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % uint32_t(2 * range + 1)) - range;
  };
  for (int i = 0; i < count; ++i) {
    ExtrudeFace& f = w.faces[i];
    f.kind = kCurvedFace;
    f.edgeCount = kMaxFaceEdges;
    CoordPoint at{Coord(next(20000)), Coord(next(20000))};
    for (int e = 0; e < kMaxFaceEdges; ++e) {
      CoordPoint to{Coord(at.x + next(500)), Coord(at.y + next(500))};
      f.edges[e] = ExtrudeEdge{2, at, at, to, to};
      at = to;
    }
  }
  w.faceCount = uint16_t(count);
}

void BM_SortCurvedFaces(benchmark::State& state) {
  auto work = std::make_unique<ExtrudeWork>();
  *work = ExtrudeWork{};
  work->request.projection = kExtrudeParallel;
  work->request.angle = 45;
  work->extrusionAngle = 8192;
  work->cosAngle = work->sinAngle = std::cos(45 * 0.01745329252);
  ScatterCurvedFaces(*work, int(state.range(0)));
  for (auto _ : state) SortFaces(*work);
  const double n = double(state.range(0));
  state.counters["faces"] = n;
  state.counters["comparisons_per_pass"] = n * (n - 1) / 2;
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SortCurvedFaces)->Arg(137)->Arg(275)->Arg(550)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNSquared);

// One selected text object of 20 characters, size 384 units (24 points).
void PlaceText() {
  StartEmptyDrawingWithEngine(kLayer);
  // The font engine keeps its glyphs in the store, which was just emptied.
  FontRequest none{};
  FontEngine(FE_RESET_CACHE, &none);
  std::vector<uint16_t> w(1024);
  uint16_t* lineLength = nullptr;
  uint16_t pos = MakeTextInstHeader(w.data(), nullptr, 0);
  SetAtomFlagByte(w.data(), AF_BUILT | AF_SELECTED);
  uint16_t line = pos;
  pos += MakeTextLineAtom(w.data() + pos, &lineLength, 0, PackPoint(8000, -400), 400, 0);
  pos += MakeTextRunAtom(w.data() + pos, 384, 0, &CurrentFont, 0, 0, 0, 0, 1.0, 0, 0);
  pos += MakeFillAtom(w.data() + pos, FK_COLOR);
  const char* text = "Extruded Shade Test!";
  for (int i = 0; text[i]; ++i) pos += MakeTextCharAtom(w.data() + pos, AT_TEXT_CHAR, Coord(380 * i), 0, 380, uint8_t(text[i]));
  SetAtomLength(w.data() + line, uint16_t(pos - line));
  SetAtomLength(w.data(), pos);
  w.resize(pos);
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = kLayer;
  rq.data = w.data();
  rq.count = uint16_t(w.size());
  ListMgr(LM_APPEND, &rq);
}

void BM_ShadedTextExtrusion(benchmark::State& state) {
  BuildFontCatalog();
  FontRequest none{};
  FontEngine(FE_PROBE, &none);
  FindFontByName("Arial", &CurrentFont);
  ExtrudeRequest rq{};
  rq.projection = kExtrudeParallel;
  rq.angle = 45;
  rq.parallelDepth = 300;
  rq.shaded = 1;
  rq.lightAngle = 45;
  uint16_t result = 0;
  for (auto _ : state) {
    state.PauseTiming();
    PlaceText();
    state.ResumeTiming();
    result = ExtrudeSelection(1, &rq);
  }
  state.counters["result"] = result;
  ListRequest lq{};
  lq.owner = ListDocumentId;
  lq.cursor = ListMgr(LM_OPEN_CURSOR, &lq);
  lq.firstList = lq.lastList = kLayer;
  lq.filter = LF_ALL;
  int objects = 0, faces = 0, groups = 0;
  int16_t lastGroup = 0;
  for (uint16_t st = ListMgr(LM_FIRST, &lq); st == LS_OK; st = ListMgr(LM_NEXT, &lq)) {
    objects += AtomTypeByte(lq.atom) == AT_INSTTEXT;
    if (AtomTypeByte(lq.atom) != AT_INST) continue;
    ++faces;
    // Each character's faces form a group of their own.
    int16_t group = AtomShort(lq.atom, kInstGroupId);
    groups += group != lastGroup;
    lastGroup = group;
  }
  ListMgr(LM_CLOSE_CURSOR, &lq);
  state.counters["text_copies"] = objects;
  state.counters["faces"] = faces;
  state.counters["characters_with_faces"] = groups;
}
BENCHMARK(BM_ShadedTextExtrusion)->Unit(benchmark::kMillisecond);

}  // namespace
