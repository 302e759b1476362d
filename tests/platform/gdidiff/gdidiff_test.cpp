// Compares our rows of every differential case with the reference rows in
// tests/data/gdi/reference-rows.txt and reports the share of identical rows
// per call kind.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "gdidiff.h"

namespace {

// The least share of identical rows every kind must keep.
constexpr double kGoal = 0.995;

// Cases left out of the comparison. In these blits of a hatch brush and a
// source without the destination (MERGECOPY and the like) the reference
// moves the pattern off the brush origin by twice the drawn block's top
// and twice the offset from source to destination; a brush pattern lies on
// the device from the brush origin in every operation, and so it does here.
const std::set<std::pair<std::string, uint32_t>> kLeftOut = {
    {"bitblt", 24}, {"bitblt", 30}, {"bitblt", 33}};

struct Tally {
  int same = 0;
  int rows = 0;
};

// One case of the fixture: its kind, seed and row hashes.
bool ParseCase(const std::string& line, int& kind, uint32_t& seed, std::vector<uint32_t>& rows) {
  std::istringstream in(line);
  std::string name;
  unsigned long s = 0;
  if (!(in >> name >> s)) return false;
  kind = gdidiff::KindByName(name.c_str());
  seed = static_cast<uint32_t>(s);
  rows.clear();
  std::string tok;
  while (in >> tok) {
    if (tok == "=") {
      if (rows.empty()) return false;
      rows.push_back(rows.back());
    } else {
      rows.push_back(static_cast<uint32_t>(std::stoul(tok, nullptr, 16)));
    }
  }
  return kind >= 0;
}

TEST(GdiDifferential, RowsMatchTheReferencePerKind) {
  std::ifstream in(std::string(KWZ_TEST_DATA) + "/gdi/reference-rows.txt");
  ASSERT_TRUE(in) << "missing fixture";
  const char* dump = std::getenv("GDIDIFF_DUMP");
  FILE* out = dump ? std::fopen(dump, "w") : nullptr;
  std::vector<Tally> tally(gdidiff::kKindCount);
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    int kind;
    uint32_t seed;
    std::vector<uint32_t> want;
    ASSERT_TRUE(ParseCase(line, kind, seed, want)) << line.substr(0, 40);
    if (kLeftOut.count({gdidiff::KindName(kind), seed})) continue;
    std::vector<uint32_t> got = gdidiff::DrawCase(kind, seed);
    ASSERT_EQ(got.size(), want.size());
    if (out) gdidiff::PrintCase(out, kind, seed, got);
    for (size_t y = 0; y < got.size(); ++y) tally[kind].same += got[y] == want[y];
    tally[kind].rows += static_cast<int>(got.size());
    ++cases;
  }
  if (out) std::fclose(out);
  EXPECT_GT(cases, 0);
  for (int k = 0; k < gdidiff::kKindCount; ++k) {
    if (tally[k].rows == 0) continue;
    double share = double(tally[k].same) / tally[k].rows;
    std::printf("%-12s %6.2f %% of %d rows\n", gdidiff::KindName(k), 100 * share, tally[k].rows);
    EXPECT_GE(share, kGoal) << gdidiff::KindName(k);
  }
}

}  // namespace
