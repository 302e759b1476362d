// Arbitrary Native data for the object handler: the first byte chooses
// the form and the target. Bit 0 clear: the rest is a whole Native block;
// set: the rest is the drawing's metafile, put behind a header chunk whose
// extent the next eight bytes give. Bit 1 draws on a metafile DC instead of
// a small memory DC. The block is measured and drawn.
#include <win16/win16.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "olehandler/nativedraw.h"

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

void PutChunk(std::vector<uint8_t>& b, const char* id, const uint8_t* body, size_t n) {
  b.insert(b.end(), id, id + 4);
  Put32(b, uint32_t(n));
  b.insert(b.end(), body, body + n);
  if (n & 1) b.push_back(0);
}

// The metafile behind a header chunk of the extent given.
std::vector<uint8_t> DrawingOf(const uint8_t* extent, const uint8_t* metafile, size_t n) {
  uint8_t header[40]{};
  std::memcpy(header + 6, extent, 8);
  std::vector<uint8_t> body = {'Q', 'W', 'R', 'W'};
  PutChunk(body, "DRHD", header, sizeof header);
  PutChunk(body, "OWMF", metafile, n);
  std::vector<uint8_t> form;
  PutChunk(form, "RIFF", body.data(), body.size());
  return form;
}

struct Canvas {
  HDC dc;
  HBITMAP bm;
  Canvas() {
    dc = CreateCompatibleDC(HDC());
    bm = CreateBitmap(64, 64, 1, 24, nullptr);
    SelectObject(dc, bm);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Canvas canvas;
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t mode = data[0];
  std::vector<uint8_t> native;
  if (mode & 1) {
    if (size < 9) return 0;
    native = DrawingOf(data + 1, data + 9, size - 9);
  } else {
    native.assign(data + 1, data + size);
  }
  // A block of exactly the data's size, so a read past its end is caught.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(native.size() ? native.size() : 1));
  if (!block) return 0;
  void* bytes = GlobalLock(block);
  if (!native.empty()) std::memcpy(bytes, native.data(), native.size());
  GlobalUnlock(block);
  NativeBounds bounds{};
  ReadNativeBounds("", block, bounds);
  ReadNativeBounds("Item", block, bounds);
  RECT himetric{};
  NativeBoundsToHimetric(&himetric, block, "");
  const RECT area{0, 0, 64, 64};
  if (mode & 2) {
    HDC mdc = CreateMetaFile(nullptr);
    DrawNative(mdc, HDC(), &area, "", block);
    DeleteMetaFile(CloseMetaFile(mdc));
  } else {
    DrawNative(canvas.dc, HDC(), &area, "", block);
  }
  GlobalFree(block);
  return 0;
}
