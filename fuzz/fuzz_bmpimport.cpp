// Arbitrary bytes as a raster file imported into the bitmap table. None may
// crash or read outside its buffers, and a picture the reader accepts has a
// header block holding its colour table and a bits block holding every row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <win16/win16.h>

#include "base/globalblock.h"
#include "fuzz_support.h"
#include "render/bitmapobjects.h"
#include "render/dither.h"

namespace {

bool BlocksHoldThePicture(const BitmapLoadRequest& rq) {
  DWORD headerBytes = GlobalSize(rq.header);
  if (headerBytes < sizeof(BITMAPINFOHEADER)) return false;
  GlobalLockRef lock(rq.header);
  BITMAPINFOHEADER h = ReadDibHeader(lock.As<const uint8_t>());
  if (h.biWidth == 0 || h.biHeight == 0) return false;
  uint64_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : h.biClrUsed;
  if (uint64_t(h.biSize) + colours * 4 > headerBytes) return false;
  uint64_t width = uint64_t(std::abs(int64_t(h.biWidth))), height = uint64_t(std::abs(int64_t(h.biHeight)));
  uint64_t stride = (width * h.biBitCount + 31) / 32 * 4;
  return stride * height <= GlobalSize(rq.bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = !fuzzsupport::WindowsDir().empty();
  if (!ready || size > (1u << 20)) return 0;
  std::string path = fuzzsupport::WriteInput("FUZZ.BMP", data, size);
  BitmapLoadRequest rq{};
  rq.path = path.c_str();
  if (LoadBitmapFile(&rq) == 1) {
    if (!BlocksHoldThePicture(rq)) abort();
    GlobalFree(rq.header);
    GlobalFree(rq.bits);
  }
  return 0;
}
