#include "effects/booleans.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "effects/pathgraph.h"
#include "shapes.h"

using namespace shapes;

namespace {

struct Buffer {
  Buffer() { EXPECT_EQ(AllocAtomBuffer(), 0u); Clear(); }
  ~Buffer() { FreeAtomBuffer(); }
  void Clear() {
    auto* w = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    w[0] = 0;
    GlobalUnlock(AtomBuffer);
  }
  uint16_t Count() {
    auto* w = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    uint16_t c = AtomWord(w, 0);
    GlobalUnlock(AtomBuffer);
    return c;
  }
  std::vector<uint16_t> Object(int at = 1) {
    auto* w = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    std::vector<uint16_t> o(w + at, w + at + AtomLength(w + at));
    GlobalUnlock(AtomBuffer);
    return o;
  }
};

}  // namespace

TEST(Booleans, SmokeUnionOfTwoSquares) {
  Buffer buf;
  auto a = MakeObject({Rect(0, 0, 100, 100)});
  auto b = MakeObject({Rect(50, 50, 150, 150)});
  ASSERT_EQ(BooleanPaths(a.data(), b.data(), BOOL_UNION, AtomBuffer), 0u);
  ASSERT_GT(buf.Count(), 0u);
  Outline r = ReadObject(buf.Object().data());
  ASSERT_EQ(r.size(), 1u);
  for (auto& s : r[0].segments) printf("(%d,%d) ", s.to.x, s.to.y);
  printf("\n");
  EXPECT_NEAR(SignedArea(Flatten(r)), 17500, 1);
}
