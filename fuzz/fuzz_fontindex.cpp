// Arbitrary bytes as the font index file KWZFONT.IDX, checked against the
// checksum its own header names (so the records are reached) and against
// the checksum of a listing it does not match.
#include "fuzz_support.h"

#include <vector>

#include "text/catalog.h"

namespace {

constexpr uint16_t kRoom = 744;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzsupport::kMaxInput) return 0;
  std::vector<uint8_t> bytes(data, data + size);  // exactly the input, so a read past it is caught
  uint32_t own = size >= 4 ? uint32_t(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24) : 0;
  std::vector<CatalogRecord> out(kRoom);
  uint16_t count = 0;
  for (uint32_t checksum : {own, own + 1}) {
    if (ParseFontIndex(bytes.data(), bytes.size(), checksum, out.data(), kRoom, &count) && count > kRoom) abort();
    for (uint16_t i = 0; i < count; ++i)
      if (out[i].head.technology != kSpeedoLetter) abort();
  }
  return 0;
}
