// Arbitrary bytes as a drawing file the Open dialog previews: its header
// chunk and its thumbnail are read, and the thumbnail is drawn as the
// preview draws it, stretched into a box. Nothing may read outside the
// file's bytes or the blocks made of them.
#include <cstddef>
#include <cstdint>

#include <win16/win16.h>

#include "fuzz_support.h"
#include "model/riff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = !fuzzsupport::WindowsDir().empty();
  static HDC dc = [] {
    HDC d = CreateCompatibleDC(HDC());
    SelectObject(d, CreateBitmap(96, 64, 1, 24, nullptr));
    return d;
  }();
  if (!ready || size > (1u << 20)) return 0;
  std::string path = fuzzsupport::WriteInput("PREVIEW.KWZ", data, size);
  uint8_t header[256];
  ReadDrawingHeader(path.c_str(), header);
  HGLOBAL thumbnail = ReadThumbnail(path.c_str());
  if (!thumbnail) return 0;
  if (const auto* p = static_cast<const uint8_t*>(GlobalLock(thumbnail))) {
    const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
    DWORD bytes = GlobalSize(thumbnail);
    // The bits at every offset the header might imply: the DIB calls
    // check them against the block themselves.
    for (DWORD offset : {DWORD(40), DWORD(40 + 64), DWORD(40 + 1024), bytes / 2})
      if (offset < bytes) {
        StretchDIBits(dc, 0, 0, 96, 64, 0, 0, 32, 32, p + offset, info, DIB_RGB_COLORS, SRCCOPY);
        SetDIBitsToDevice(dc, 0, 0, 32, 32, 0, 0, 0, 32, p + offset, info, DIB_RGB_COLORS);
      }
    GlobalUnlock(thumbnail);
  }
  GlobalFree(thumbnail);
  return 0;
}
