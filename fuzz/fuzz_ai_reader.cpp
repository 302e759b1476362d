// Arbitrary bytes as an Illustrator or EPS file imported into a drawing of
// one layer: the reader may refuse them (3 or 4) or import what it makes of
// them; it must not crash, hang, read outside a line or leave the atom
// buffer locked.
#include <win16/win16.h>

#include <cstdint>
#include <cstdlib>

#include "base/atombuffer.h"
#include "exchange/aireader.h"
#include "fuzz_support.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "text/fonts.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzzsupport::WindowsDir();
  AllocAtomBuffer();
  FontRequest none{};
  FontEngine(FE_BUILD_CATALOG, &none);
  FontEngine(FE_PROBE, &none);
}

// A fresh drawing for every input, so that no import grows the last one.
void FreshDrawing() {
  ListRequest rq{};
  Modify(MK_FREE, nullptr);
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  rq.list = 1;
  ListMgr(LM_CREATE, &rq);
  rq.list = LIST_GLYPH_CACHE;
  ListMgr(LM_CREATE, &rq);
  ListCurrentLayer = 1;
  FontRequest none{};
  FontEngine(FE_RESET_CACHE, &none);
  Modify(MK_INITIALISE, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzsupport::kMaxInput) return 0;
  Setup();
  FreshDrawing();
  const std::string path = fuzzsupport::WriteInput("FUZZ.AI", data, size);
  MessageBoxJournalClear();
  const uint16_t result = ImportIllustratorFile(path.c_str());
  if (result != kAiImported && result != kAiReadError && result != kAiIncompatible) std::abort();
  if (GlobalFlags(AtomBuffer) & GMEM_LOCKCOUNT) std::abort();
  return 0;
}
