// Arbitrary bytes as a raster file read by ReadRasterFile: it may refuse
// them with a code, or give a DIB whose blocks hold what its header says;
// it must not crash, hang or read or write outside a block.
#include <win16/win16.h>

#include <cstdint>
#include <cstdlib>

#include "base/bytes.h"
#include "base/res/strings.h"
#include "exchange/rasterread.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::WindowsDir().empty() || size > (1u << 20)) return 0;
  std::string path = fuzzsupport::WriteInput("FUZZ.RAS", data, size);
  HFILE file = _lopen(path.c_str(), OF_READ);
  if (file == HFILE_ERROR) return 0;
  HGLOBAL header{}, bits{};
  uint16_t status = ReadRasterFile(AppInstance, file, &header, &bits);
  _lclose(file);
  if (status > RR_COMPRESSION) std::abort();
  if (status != RR_OK) {
    if (header || bits) std::abort();
    return 0;
  }
  const auto* h = static_cast<const uint8_t*>(GlobalLock(header));
  uint32_t width = Le32(h + 4), height = Le32(h + 8), bitCount = Le16(h + 14), colours = Le32(h + 32);
  uint64_t stride = ((uint64_t(width) * bitCount + 7) / 8 + 3) / 4 * 4;
  if (width == 0 || height == 0 || width > 32767 || height > 32767) std::abort();
  if (GlobalSize(header) < 40 + 4ull * colours || GlobalSize(bits) < stride * height) std::abort();
  GlobalUnlock(header);
  GlobalFree(header);
  GlobalFree(bits);
  return 0;
}
