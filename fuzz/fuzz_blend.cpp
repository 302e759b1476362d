// Arbitrary words as the two paths of a blend, as a drawing file may hold
// them: the point walks, the resampling and the steps run over them. None
// may loop, read past either object or write past the atom buffer.
#include "fuzz_support.h"

#include <algorithm>
#include <vector>

#include "base/atombuffer.h"
#include "base/settings.h"
#include "effects/blend.h"
#include "model/atoms.h"
#include "model/liststore.h"

namespace {

// A fresh drawing of one layer for every input, so that steps never pile up.
void FreshDrawing() {
  fuzzsupport::WindowsDir();
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  rq.list = LIST_FIRST_LAYER;
  ListMgr(LM_CREATE, &rq);
  ListCurrentLayer = LIST_FIRST_LAYER;
  AllocAtomBuffer();
  MessageBoxJournalClear();
}

// Words from the input into a path object whose length word is kept inside
// what the input gave.
std::vector<uint16_t> PathOf(const uint8_t* data, size_t words) {
  std::vector<uint16_t> object(std::max<size_t>(words, kInstHeaderWords), 0);
  for (size_t i = 0; i < words; ++i) object[i] = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
  SetAtomTypeByte(object.data(), AT_INST);
  if (AtomLength(object.data()) > object.size() || AtomLength(object.data()) < kInstHeaderWords)
    SetAtomLength(object.data(), uint16_t(object.size()));
  return object;
}

}  // namespace

// The input: steps (a byte), the start and end colour blends (a byte each),
// the line and hue boxes (a byte), the first object's words (a word), then
// the two objects.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > fuzzsupport::kMaxInput) return 0;
  FreshDrawing();
  BlendSettings[0] = int16_t(data[0] % 24);
  BlendSettings[1] = data[1];
  BlendSettings[2] = data[2];
  BlendSettings[3] = data[3] & 1;
  BlendSettings[4] = (data[3] >> 1) & 1;
  const size_t words = (size - 6) / 2;
  const size_t firstWords = std::min<size_t>(size_t(data[4] | data[5] << 8), words);
  const std::vector<uint16_t> first = PathOf(data + 6, std::min<size_t>(firstWords, kMaxAtomWords));
  const std::vector<uint16_t> second =
      PathOf(data + 6 + 2 * firstWords, std::min<size_t>(words - firstWords, kMaxAtomWords));
  BlendPaths(first.data(), second.data());
  return 0;
}
