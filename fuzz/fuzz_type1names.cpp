// Arbitrary bytes as the clear text of a Type 1 font file, scanned for its
// PostScript name and paint type.
#include "fuzz_support.h"

#include <cstring>
#include <vector>

#include "text/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzsupport::kMaxInput) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  char name[60];
  std::memset(name, 'x', sizeof name);
  uint16_t paint = 7;
  ScanType1Names(bytes.data(), bytes.size(), name, &paint);
  if (!std::memchr(name, 0, sizeof name)) abort();
  if (paint != 7 && paint != 0 && paint != 2) abort();
  return 0;
}
