// Plays arbitrary bytes as a memory metafile (SetMetaFileBits of a block
// of exactly those bytes) onto a small memory DC, and enumerates them.
#include <win16/win16.h>

#include <cstdint>
#include <cstring>

namespace {

int PlayEach(HDC dc, HANDLETABLE* table, METARECORD* rec, int objects, void*) {
  PlayMetaFileRecord(dc, table, rec, static_cast<UINT>(objects));
  return 1;
}

struct Target {
  HDC dc;
  HBITMAP bm;
  Target() {
    dc = CreateCompatibleDC(HDC());
    bm = CreateBitmap(64, 64, 1, 24, nullptr);
    SelectObject(dc, bm);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Target t;
  if (size == 0 || size > (1u << 20)) return 0;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
  if (!g) return 0;
  std::memcpy(GlobalLock(g), data, size);
  GlobalUnlock(g);
  HMETAFILE mf = SetMetaFileBits(g);
  PlayMetaFile(t.dc, mf);
  // EnumMetaFile leaves what its records set in the DC, as in Windows; the
  // next input starts from a clean DC.
  int saved = SaveDC(t.dc);
  EnumMetaFile(t.dc, mf, PlayEach, nullptr);
  RestoreDC(t.dc, saved);
  DeleteMetaFile(mf);
  return 0;
}
