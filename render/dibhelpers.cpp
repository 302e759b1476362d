// Small DIB services: colour table sizes, BMP files, DIBs of bitmaps,
// stretched drawing of packed DIBs, and the conversion of a DIB for a
// separation plate or a grey channel.
#include <algorithm>
#include <cstring>

#include "base/globalblock.h"
#include "base/res/strings.h"
#include "model/riff.h"
#include "render/bitmapdraw.h"
#include "render/bitmapobjects.h"
#include "render/dither.h"
#include "base/bytes.h"

namespace {

// Sizes, saves, creates, draws and recolours packed DIBs, that is a header, its colour table and
// then the rows in one global block. DibColorCountOf and DibColorTableSize read either header
// form, and the file writer and the stretcher use them to find where the rows start. WriteBmpFile
// and StretchDibToDC check sizes against the block before using it. DibFromBitmap and
// MapBitmapColors make new blocks that pass to the caller on success.
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

// Entries of a full table for a bit depth; other depths, such as 24, hold colours directly and
// give 0.
uint32_t CoreColorCount(uint16_t bitCount) {
  return bitCount == 8 ? 256 : bitCount == 4 ? 16 : bitCount == 1 ? 2 : 0;
}

}  // namespace

uint32_t DibColorCountOf(const uint8_t* header) {
  // The 12-byte header keeps its bit count at byte 10 and has no field for colours used, so its
  // table is always full.
  if (Le32(header) == kCoreHeaderBytes) return CoreColorCount(Le16(header + 10));
  BITMAPINFOHEADER h = ReadDibHeader(header);
  if (h.biClrUsed) return h.biClrUsed;
  return CoreColorCount(h.biBitCount);
}

// Table bytes: entries are three bytes after a core header and four after a longer one. A full
// 8-bit table takes 768 or 1024 bytes, while an 8-bit DIB with biClrUsed 20 takes 80.
uint32_t DibColorTableSize(const uint8_t* header) {
  return DibColorCountOf(header) * (Le32(header) == kCoreHeaderBytes ? 3 : 4);
}

// ---- BMP files ------------------------------------------------------------------------

uint16_t WriteBmpFile(const char* path, HGLOBAL dib) {
  constexpr uint16_t kWritten = 0, kFailed = 2, kShort = 3;
  if (!dib) return kFailed;
  GlobalLockRef lock(dib);
  const auto* p = lock.As<const uint8_t>();
  DWORD size = GlobalSize(dib);
  // The header is a core header or a full one, and the block holds it (a
  // DIB from the clipboard may be anything).
  if (!p || size < 4) return kFailed;
  const uint32_t header = Le32(p);
  if ((header != kCoreHeaderBytes && header < kInfoHeaderBytes) || header > size) return kFailed;
  OFSTRUCT of{};
  HFILE file = OpenFile(path, &of, OF_CREATE | OF_READWRITE | OF_SHARE_EXCLUSIVE);
  if (file == HFILE_ERROR) return kFailed;
  uint8_t head[kFileHeaderBytes] = {'B', 'M'};
  PutLe32(head + 2, size + kFileHeaderBytes);
  // Offset of the rows in the file: 14 + 40 + 1024 = 1078 for a 40-byte header with a full 8-bit
  // table.
  PutLe32(head + 10, kFileHeaderBytes + Le32(p) + DibColorTableSize(p));
  uint16_t result = kWritten;
  if (_lwrite(file, head, kFileHeaderBytes) != kFileHeaderBytes) {
    result = kFailed;
  } else {
    int32_t written = HugeWrite(file, p, size);
    // The failure value is tested first, because the length test below casts the count to
    // unsigned.
    if (written == kRiffWriteFailed) result = kFailed;
    else if (uint32_t(written) < size) result = kShort;
  }
  _lclose(file);
  // The partial file is deleted, but only after _lclose, as it was opened for exclusive use.
  if (result != kWritten) OpenFile(path, &of, OF_DELETE);
  return result;
}

// ---- DIBs of bitmaps ------------------------------------------------------------------------

HGLOBAL DibFromBitmap(HBITMAP bitmap, DWORD compression, WORD bitsPerPixel, HPALETTE palette) {
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return HGLOBAL();
  // A depth of 0 asks for the bitmap's own: four planes of one bit give 4.
  if (bitsPerPixel == 0) bitsPerPixel = WORD(bm.bmPlanes * bm.bmBitsPixel);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = bitsPerPixel;
  h.biCompression = compression;
  uint32_t tableBytes = 4 * CoreColorCount(bitsPerPixel);
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof h + tableBytes));
  if (!block.handle) return HGLOBAL();
  if (!palette) palette = HPALETTE(GetStockObject(DEFAULT_PALETTE));
  HDC dc = GetDC(HWND());
  if (!dc) return HGLOBAL();
  // GetDIBits takes its colours from the palette selected in the DC, so it must be realized before
  // either call. The old one is put back before the DC is released.
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  HGLOBAL result{};
  {
    GlobalLockRef lock(block.handle);
    auto* p = lock.As<uint8_t>();
    if (p) {
      WriteDibHeader(p, h);
      // With no bits pointer GetDIBits only fills in the header, including the image size needed
      // to grow the block. The second call below fetches table and rows.
      if (GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), nullptr, reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS)) {
        h = ReadDibHeader(p);
        if (h.biSizeImage == 0) {
          // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, rounded up to 256,
          // or 32 bytes a row. Compressed data gets half as much again as room.
          h.biSizeImage = DWORD(((int64_t(h.biWidth) * h.biBitCount + 31) & ~31) / 8 * h.biHeight);
          if (compression != BI_RGB) h.biSizeImage = h.biSizeImage * 3 / 2;
          WriteDibHeader(p, h);
        }
      } else {
        // A size of 0 marks the failed query and skips the second step, so the result stays null.
        h.biSizeImage = 0;
      }
    }
    if (p && h.biSizeImage) {
      // A locked block cannot be moved, so the lock goes before GlobalReAlloc and the address is
      // taken anew afterwards. If growing fails, block still owns the old handle.
      lock.Release();
      HGLOBAL grown = GlobalReAlloc(block.handle, sizeof h + tableBytes + h.biSizeImage, GMEM_MOVEABLE);
      if (grown) {
        block.handle = grown;
        if (lock.Lock(block.handle)) {
          auto* q = lock.As<uint8_t>();
          if (GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), q + sizeof h + tableBytes, reinterpret_cast<BITMAPINFO*>(q),
                        DIB_RGB_COLORS)) {
            lock.Release();
            result = block.Release();
          }
        }
      }
    }
  }
  SelectPalette(dc, old, FALSE);
  ReleaseDC(HWND(), dc);
  return result;
}

int StretchDibToDC(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int sourceX, int sourceY,
                   int sourceWidth, int sourceHeight, DWORD rop) {
  // Without a DIB the area is painted with the selected brush, so rop should be one that needs no
  // source.
  if (!dib) return PatBlt(dc, x, y, width, height, rop) ? height : 0;
  GlobalLockRef lock(dib);
  const auto* p = lock.As<const uint8_t>();
  DWORD size = GlobalSize(dib);
  if (!p || size < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER h = ReadDibHeader(p);
  // Core headers are refused here. A negative height is allowed and means rows stored from the top
  // down; the row count below uses its absolute value.
  if (h.biSize < sizeof h || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return 0;
  uint64_t offset = uint64_t(h.biSize) + DibColorTableSize(p);
  uint64_t image = uint64_t(DibRowBytes(h.biWidth, h.biBitCount)) * uint64_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  // The rows must lie inside the block (compressed rows by their stated size).
  if (h.biCompression != BI_RGB) image = h.biSizeImage;
  if (offset + image > size) return 0;
  return StretchDIBits(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, p + offset,
                       reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS, rop);
}

// ---- Plate conversion -------------------------------------------------------------------------

namespace {

// The byte of a blue, green, red entry that a grey code takes; -1 for the
// plate codes.
int GreyChannel(uint16_t code) {
  // DIB pixels and table entries both store blue, green, red in that order, so one index serves
  // both.
  switch (code) {
    case BC_BLUE_GREY: return 0;
    case BC_GREEN_GREY: return 1;
    case BC_RED_GREY: return 2;
    default: return -1;
  }
}

}  // namespace

// Replaces the caller's header, and for 24 and 32 bits a pixel the rows too, with a grey version
// of one channel. Returns 1 on success. On failure it returns 0 with both handles null and the
// byte pointers unchanged.
int16_t MapBitmapColors(uint16_t code, HGLOBAL* header, HGLOBAL* bits, uint8_t** headerBytes, uint8_t** bitsBytes) {
  const uint8_t* source = *headerBytes;
  BITMAPINFOHEADER h = ReadDibHeader(source);
  int channel = GreyChannel(code);
  // The process plates would be separated through a table of inks in the
  // program's resources, which the program does not carry: only the grey
  // channels convert, and images print with their own colours on a plate.
  OwnedGlobal newHeader(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDibHeaderBytes + 4 * kDibTableEntries));
  OwnedGlobal newBits;
  GlobalLockRef headerLock(newHeader.handle), bitsLock;
  auto* p = headerLock.As<uint8_t>();
  bool ok = channel >= 0 && p && h.biWidth > 0 && h.biHeight > 0;
  if (ok && h.biBitCount > 23) {
    int32_t width = h.biWidth, height = h.biHeight;
    // Grey rows are one byte a pixel, padded to four: width 10 gives 12.
    int32_t sourceRow = DibRowBytes(width, h.biBitCount), greyRow = (width + 3) / 4 * 4;
    newBits.handle = GlobalAlloc(GMEM_MOVEABLE, DWORD(greyRow) * DWORD(height));
    ok = newBits.handle && bitsLock.Lock(newBits.handle);
    if (ok) {
      auto* grey = bitsLock.As<uint8_t>();
      int step = h.biBitCount / 8;
      for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = *bitsBytes + size_t(sourceRow) * size_t(y);
        uint8_t* out = grey + size_t(greyRow) * size_t(y);
        for (int32_t x = 0; x < width; ++x) out[x] = in[step * x + channel];
      }
      h.biBitCount = 8;
      h.biClrUsed = h.biClrImportant = kDibTableEntries;
      h.biSizeImage = DWORD(greyRow) * DWORD(height);
      h.biSize = kDibHeaderBytes;
      WriteDibHeader(p, h);
      // Grey ramp in which entry i is i, i, i, so each pixel's byte is its own brightness; the
      // fourth byte stays 0 from the zeroed block.
      for (int i = 0; i < kDibTableEntries; ++i) p[4 * i + kDibHeaderBytes] = p[4 * i + kDibHeaderBytes + 1] =
          p[4 * i + kDibHeaderBytes + 2] = uint8_t(i);
    }
  } else if (ok) {
    // Indexed images need only a new table; their pixels stay as they are. With the green code, an
    // entry of blue 10, green 200, red 30 becomes 200, 200, 200.
    uint32_t colours = std::min<uint32_t>(DibColorCount(h), kDibTableEntries);
    h.biSize = kDibHeaderBytes;
    WriteDibHeader(p, h);
    // The source's own header size is read again because h.biSize has been overwritten, and the
    // source header may be longer than the new one.
    std::memcpy(p + kDibHeaderBytes, source + ReadDibHeader(source).biSize, 4 * size_t(colours));
    for (uint32_t i = 0; i < colours; ++i) {
      uint8_t* e = p + kDibHeaderBytes + 4 * i;
      e[0] = e[1] = e[2] = e[channel];
    }
  }
  if (!ok) {
    *header = HGLOBAL();
    *bits = HGLOBAL();
    return 0;
  }
  *headerBytes = p;
  // Clearing data keeps the lock object from unlocking the block, so the caller receives the
  // handle locked and must unlock and free it.
  headerLock.data = nullptr;  // stays locked for the caller
  *header = newHeader.Release();
  // Set only when new rows were made; for an indexed image the caller's bits handle and pointer
  // remain valid as passed in.
  if (newBits.handle) {
    *bitsBytes = bitsLock.As<uint8_t>();
    bitsLock.data = nullptr;
    *bits = newBits.Release();
  }
  return 1;
}
