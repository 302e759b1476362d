// Arbitrary bytes as ATM.INI, read when the font catalogue is built: the
// Type 1 manager's font list and each face's value (its metrics and outline
// files, whose start is scanned for the PostScript name) may be anything.
// None may crash, hang or leave a catalogue text without its end.
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "text/catalog.h"

namespace {

template <size_t N>
bool Ends(const char (&text)[N]) {
  return std::memchr(text, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = !fuzzsupport::WindowsDir().empty();
  if (!ready || size > fuzzsupport::kMaxInput) return 0;
  fuzzsupport::WriteInput("ATM.INI", data, size);
  BuildFontCatalog();
  uint16_t count = 0;
  const CatalogRecord* records = CatalogRecords(kType1Letter, &count);
  for (uint16_t i = 0; records && i < count; ++i) {
    const CatalogRecord& r = records[i];
    if (!Ends(r.head.faceName) || !Ends(r.head.fileName) || !Ends(r.head.styleName) || !Ends(r.postScriptName))
      abort();
  }
  FreeFontCatalog();
  return 0;
}
