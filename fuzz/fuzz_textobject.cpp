// Arbitrary words as a text object from a drawing file: the walkers, the
// bounds, the layout and the clean-ups run over it. None may loop, read
// past the object or write past the room a list block gives it.
#include "fuzz_support.h"

#include <vector>

#include "model/atoms.h"
#include "model/liststore.h"
#include "text/fonts.h"
#include "text/textlayout.h"
#include "text/textobject.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzzsupport::WindowsDir();
  FontRequest none{};
  FontEngine(FE_BUILD_CATALOG, &none);
  FontEngine(FE_PROBE, &none);
  ListRequest rq{};
  ListMgr(LM_INIT, &rq);
  FontEngine(FE_RESET_CACHE, &none);
}

void Walk(uint16_t* object, uint16_t* line) {
  CountSelectedCharacters(object);
  uint16_t *a = nullptr, *b = nullptr;
  FindFirstSelectedCharacter(object, &a);
  FindLastSelectedCharacter(object, &b);
  FirstCharacterOfBlock(object, &a);
  GetCommonLineAngle(object);
  if (!line) return;
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  FindNeighbourCharacters(object, first, &a, &b);
  IsSingleLineBlock(line, &a);
  uint16_t* run = nullptr;
  NextLineStart(line, first, &a, &run);
  MaxLineSpacingFrom(line, first, nullptr, 0);
  MaxRunSizeOfLine(line, first, nullptr, 0, 1);
  FindRunBefore(line, LineAtomEnd(line));
}

void LayOut(uint16_t* object, uint16_t* line) {
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  if (!first) return;
  uint16_t* run = FindRunBefore(line, first);
  LineMeasure m;
  MeasureLine(line, first, nullptr, run, &m);
  RewrapRequest rq{};
  rq.limit = AtomShort(line, kP2X) - AtomShort(line, kP3X);
  rq.baseline = AtomShort(line, kLineRefY);
  rq.wholeBlock = 1;
  RewrapFrom(line, first, run, &rq);
  LayOutPointText(line, first, run, AtomShort(line, kLineRefY), 1);
  MeasureTextBlockWidth(0, line);
  RecalcTextBlock(object, line);
  int32_t baseline = 0;
  MoveLinesDown(line, first, &baseline, 460);
  WidestLine(line);
  LeftmostLineStart(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > fuzzsupport::kMaxInput) return 0;
  Setup();
  // The object lies in a list block's worth of words; its length word says
  // how much of the input it takes.
  std::vector<uint16_t> words(kMaxAtomWords, 0);
  size_t n = std::min(size / 2, words.size());
  for (size_t i = 0; i < n; ++i) words[i] = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
  uint16_t* object = words.data();
  SetAtomTypeByte(object, AT_INSTTEXT);
  if (AtomLength(object) > n || AtomLength(object) < kInstHeaderWords) SetAtomLength(object, uint16_t(n));
  uint16_t* line = FirstTextLineAtom(object);
  Walk(object, line);
  RecalcTextCellBounds(object);
  RecalcTextInkBounds(object);
  CacheTextOutlines(object);
  if (line) LayOut(object, line);
  RotateTextObject(object, 0, 0, 90.0);
  RemoveUnusedStyleAtoms(object);
  RecalcTextCellBounds(object);
  return 0;
}
