// The least form of the raster file reader: uncompressed Windows bitmap
// files (an information header of 40 bytes or one of its longer versions,
// 1, 4, 8 or 24 bits per pixel, rows bottom-up). Every other file is
// reported as one it cannot read. The full reader of all raster formats
// takes its place.
#include "exchange/leastraster.h"

#include <cstring>

#include "base/bytes.h"
#include "base/globalblock.h"
#include "model/riff.h"

namespace {

enum RasterStatus : uint16_t {
  RR_OK = 0,
  RR_NO_MEMORY = 1,
  RR_READ_ERROR = 2,
  RR_NOT_RECOGNISED = 3,
  RR_TOO_LARGE = 4,
  RR_UNSUPPORTED = 5,
  RR_COMPRESSION = 6,
};

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kLongestHeaderBytes = 124;
// Pixel rows beyond this many bytes are refused as too large.
constexpr uint64_t kMaxImageBytes = 64ull << 20;
constexpr int32_t kMaxSide = 0x7FFF;

bool ReadAt(HFILE file, uint32_t offset, void* buffer, uint32_t count) {
  if (_llseek(file, LONG(offset), 0) != LONG(offset)) return false;
  return HugeRead(file, buffer, count) == 0;
}

// A block of `bytes` filled from the file at `offset`.
uint16_t ReadBlock(HFILE file, uint32_t offset, const uint8_t* prefix, uint32_t prefixBytes, uint32_t bytes,
                   OwnedGlobal* out) {
  // A block beyond the largest the heap gives is too large, not a want of
  // memory.
  if (bytes > GlobalCompact(0)) return RR_TOO_LARGE;
  out->handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!out->handle) return RR_NO_MEMORY;
  GlobalLockRef lock(out->handle);
  auto* p = lock.As<uint8_t>();
  if (!p) return RR_NO_MEMORY;
  if (prefixBytes) std::memcpy(p, prefix, prefixBytes);
  if (bytes > prefixBytes && !ReadAt(file, offset, p + prefixBytes, bytes - prefixBytes)) return RR_READ_ERROR;
  return RR_OK;
}

}  // namespace

uint16_t ReadTiffFile(HINSTANCE, HFILE file, HGLOBAL* header, HGLOBAL* bits) {
  *header = HGLOBAL();
  *bits = HGLOBAL();
  uint8_t head[kFileHeaderBytes + kInfoHeaderBytes];
  if (!ReadAt(file, 0, head, sizeof head)) return RR_READ_ERROR;
  if (head[0] != 'B' || head[1] != 'M') return RR_NOT_RECOGNISED;
  const uint8_t* info = head + kFileHeaderBytes;
  uint32_t infoBytes = Le32(info);
  if (infoBytes < kInfoHeaderBytes || infoBytes > kLongestHeaderBytes) return RR_NOT_RECOGNISED;
  int32_t width = int32_t(Le32(info + 4)), height = int32_t(Le32(info + 8));
  uint16_t planes = Le16(info + 12), bitCount = Le16(info + 14);
  uint32_t compression = Le32(info + 16), coloursUsed = Le32(info + 32);
  if (compression != BI_RGB) return RR_COMPRESSION;
  if (planes != 1 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) return RR_UNSUPPORTED;
  // Top-down files (a negative height) are left to the full reader.
  if (width <= 0 || height <= 0) return RR_UNSUPPORTED;
  if (width > kMaxSide || height > kMaxSide) return RR_TOO_LARGE;
  uint32_t full = bitCount > 8 ? 0 : 1u << bitCount;
  uint32_t colours = bitCount > 8 ? 0 : (coloursUsed && coloursUsed < full ? coloursUsed : full);
  uint64_t rowBytes = ((uint64_t(width) * bitCount + 31) / 32) * 4;
  uint64_t imageBytes = rowBytes * uint64_t(height);
  // Rows beyond the largest block the heap gives are too large to hold;
  // refused before anything is read.
  if (imageBytes > kMaxImageBytes || imageBytes > GlobalCompact(0)) return RR_TOO_LARGE;

  // The header block: the information header cut to 40 bytes, then the
  // colour table that follows the file's own header.
  uint8_t ownHeader[kInfoHeaderBytes];
  std::memcpy(ownHeader, info, kInfoHeaderBytes);
  ownHeader[0] = uint8_t(kInfoHeaderBytes);
  std::memset(ownHeader + 16, 0, 8);  // BI_RGB, image size left to the reader of the rows
  ownHeader[32] = uint8_t(colours), ownHeader[33] = uint8_t(colours >> 8);
  ownHeader[34] = ownHeader[35] = 0;
  OwnedGlobal headerBlock, bitsBlock;
  if (uint16_t st = ReadBlock(file, kFileHeaderBytes + infoBytes, ownHeader, kInfoHeaderBytes,
                              kInfoHeaderBytes + 4 * colours, &headerBlock))
    return st;
  uint32_t bitsOffset = Le32(head + 10);
  if (uint16_t st = ReadBlock(file, bitsOffset, nullptr, 0, uint32_t(imageBytes), &bitsBlock)) return st;
  *header = headerBlock.Release();
  *bits = bitsBlock.Release();
  return RR_OK;
}
