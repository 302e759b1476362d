// Arbitrary words as the envelope record of a drawing file's object: its
// grid is built, points are mapped through it, its perspective sides are
// recomputed, and a path behind it is baked and hit-tested. None may loop,
// read past the record or leave a grid on the stack.
#include "fuzz_support.h"

#include <algorithm>
#include <vector>

#include "effects/envelope.h"
#include "effects/envelopecommands.h"
#include "model/atoms.h"
#include "model/bounds.h"

namespace {

void MapSome(const std::vector<uint16_t>& record) {
  const Box box = AtomBox(record.data(), kSubpathBox);
  int16_t points[] = {box.xmin, box.ymin, box.xmax, box.ymax, -32768, 32767, 32767, -32768, 0, 0, 1, -1};
  WarpRequest map{uint16_t(std::size(points) / 2), points, {}};
  WarpCommand(WC_MAP_POINTS, &map);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16 || size > fuzzsupport::kMaxInput) return 0;
  fuzzsupport::WindowsDir();
  // The first byte chooses warp or perspective; the rest are the record's
  // words, its length word bounded by what the input gives.
  const bool warp = data[0] & 1;
  size_t n = std::min((size - 2) / 2, size_t(kMaxAtomWords / 2));
  std::vector<uint16_t> record(n);
  for (size_t i = 0; i < n; ++i) record[i] = uint16_t(data[2 + 2 * i] | data[3 + 2 * i] << 8);
  SetAtomTypeByte(record.data(), warp ? AT_WARP : AT_PERSPECTIVE);
  if (AtomLength(record.data()) > n || AtomLength(record.data()) < kSubpathHeaderWords)
    SetAtomLength(record.data(), uint16_t(n));
  record.resize(AtomLength(record.data()));

  WarpRequest rq{0, record.data(), {}};
  WarpCommand(warp ? WC_BUILD_WARP : WC_BUILD_PERSPECTIVE, &rq);
  WarpCommand(WC_ACTIVATE, &rq);
  MapSome(record);
  WarpRequest none{};
  WarpCommand(WC_POP, &none);
  WarpCommand(WC_RECALC_PERSPECTIVE, &rq);

  // A square path behind the record, baked and hit-tested.
  std::vector<uint16_t> object(kInstHeaderWords);
  MakePathInstHeader(object.data(), nullptr, 0);
  object.insert(object.end(), record.begin(), record.end());
  uint16_t sub[kSubpathHeaderWords + 4 * 5];
  uint16_t at = MakeSubpathAtom(sub, nullptr, 0, 0, 100, 0, 100);
  at = uint16_t(at + MakeMoveToAtom(sub + at, PackPoint(0, 0), 0x80));
  at = uint16_t(at + MakeLineToAtom(sub + at, PackPoint(100, 0), 0x80));
  at = uint16_t(at + MakeLineToAtom(sub + at, PackPoint(100, 100), 0x80));
  at = uint16_t(at + MakeLineToAtom(sub + at, PackPoint(0, 0), 0x80));
  SetAtomLength(sub, at);
  object.insert(object.end(), sub, sub + at);
  if (object.size() + 1 > kMaxAtomWords) return 0;
  SetAtomLength(object.data(), uint16_t(object.size()));
  std::vector<uint16_t> buffer(kMaxAtomWords + 1);
  MakePathMeshPermanent(object.data(), buffer.data());
  const Box box = AtomBox(record.data(), kSubpathBox);
  PointNearWarpedPath(object.data(), box.xmin, box.ymax, 16);
  PointNearWarpedPath(object.data(), 50, 50, 16);
  if (WarpStackDepth() != 0) __builtin_trap();
  return 0;
}
