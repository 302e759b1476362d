// The frame every element function shares: lock the instance, build one
// packet, send it, count it where the element counts.
#pragma once

#include "cgi/instance.h"

namespace cgi {

enum class Counts { kNo, kYes };

template <typename Pack>
int16_t SendElement(HGLOBAL h, uint16_t opcode, Counts counts, Pack pack) {
  InstanceLock in(h);
  if (!in) return 0;
  BeginElement(in.get(), opcode);
  pack(in.get());
  EndElement(in.get());
  if (counts == Counts::kYes) CountElement(in.get(), opcode);
  return 0;
}

inline int16_t SendEmptyElement(HGLOBAL h, uint16_t opcode, Counts counts = Counts::kNo) {
  return SendElement(h, opcode, counts, [](CgiInstance*) {});
}

// Points given as n (16-bit) with a far array; a negative n packs none.
inline void PackPoints(CgiInstance* in, int32_t n, const VdcPoint* points) {
  if (!points) return;
  for (int32_t i = 0; i < n; ++i) PackPoint(in, points[i]);
}

// Bytes of cell data: count times precision bits, rounded down as the
// element's receiver reads it; never negative.
inline uint32_t CellBytes(int32_t nx, int32_t ny, int32_t bits) {
  if (nx <= 0 || ny <= 0 || bits <= 0) return 0;
  uint64_t b = uint64_t(nx) * uint64_t(ny) * uint64_t(bits) / 8;
  return b > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(b);
}

}  // namespace cgi
