// Arbitrary words as the glyph-outline cache (list 252) a drawing brings:
// the atoms the store accepts are laid into the list, then glyphs are
// fetched from it, missing ones built next to it, and the cache cleaned.
#include "fuzz_support.h"

#include <vector>

#include "model/atoms.h"
#include "model/liststore.h"
#include "text/fonts.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzzsupport::WindowsDir();
  FontRequest none{};
  FontEngine(FE_BUILD_CATALOG, &none);
  FontEngine(FE_PROBE, &none);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > fuzzsupport::kMaxInput) return 0;
  Setup();
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  rq.list = 1;
  ListMgr(LM_CREATE, &rq);
  FontRequest none{};
  FontEngine(FE_RESET_CACHE, &none);
  std::vector<uint16_t> words(size / 2);
  for (size_t i = 0; i < words.size(); ++i) words[i] = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
  // The atoms one by one, as the loader hands over the records of a list.
  for (size_t at = 0; at + 2 <= words.size();) {
    uint16_t length = AtomLength(&words[at]);
    if (length < 2 || length > words.size() - at) break;
    uint8_t type = AtomTypeByte(&words[at]);
    if (type != AT_HEAD && type != AT_END && type != AT_HEAD_DOCUMENT) {
      ListRequest add{};
      add.list = LIST_GLYPH_CACHE;
      add.data = &words[at];
      add.count = length;
      ListMgr(LM_APPEND, &add);
    }
    at += length;
  }
  // Fetch with the font of the first record the input names, and Arial.
  std::vector<uint16_t> glyph(kMaxAtomWords);
  FontRequest rq2{};
  FindFontByName("Arial", &rq2.font);
  if (words.size() >= 31) {
    rq2.font.id = AtomLong(words.data(), 27);
    rq2.font.weight = AtomWord(words.data(), 29);
    rq2.font.style = AtomWord(words.data(), 30);
  }
  rq2.word1 = rq2.word3 = int16_t(words[0]);
  rq2.word2 = int16_t(words[1]);
  rq2.destination = glyph.data();
  for (uint16_t ch : {uint16_t('A'), uint16_t(words[2] & 0xFF), uint16_t(words[3] & 0xFF)}) {
    rq2.character = ch;
    FontEngine(FE_GLYPH_OUTLINE, &rq2);
  }
  FontEngine(FE_CLEAN_CACHE, &none);
  FontEngine(FE_DISCARD_CACHE, &none);
  return 0;
}
