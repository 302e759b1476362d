// Plays metafiles another program exported (tests/data/gdi/wmf) with our
// GDI and compares PlayMetaFile's result and the pixels with the pictures a
// reference Windows GDI played from the same files (scripts/gdi-reference
// writes them).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "wmfplay.h"

namespace {

// The least share of identical pixels every file must reach.
constexpr double kGoal = 0.995;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GdiDifferential, MetafilesPlayAsTheReferencePlaysThem) {
  const std::filesystem::path dir = std::filesystem::path(KWZ_TEST_DATA) / "gdi" / "wmf";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".wmf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no metafiles in " << dir;
  const char* dump = std::getenv("WMFPLAY_DUMP");  // a folder for our pictures
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    SCOPED_TRACE(name);
    std::string bytes = ReadAll(file);
    wmfplay::Picture want, got;
    std::filesystem::path ref = file;
    ASSERT_TRUE(wmfplay::Read(ReadAll(ref.replace_extension(".ref")), want)) << "missing or bad picture";
    ASSERT_TRUE(wmfplay::Play(std::vector<uint8_t>(bytes.begin(), bytes.end()), got));
    if (dump) {
      FILE* out = std::fopen((std::filesystem::path(dump) / (name + ".ref")).string().c_str(), "w");
      if (out) {
        wmfplay::Write(out, got);
        std::fclose(out);
      }
    }
    EXPECT_EQ(got.played, want.played);
    ASSERT_EQ(got.pixels.size(), want.pixels.size());
    size_t same = 0;
    for (size_t i = 0; i < got.pixels.size(); ++i) same += got.pixels[i] == want.pixels[i];
    double share = double(same) / double(got.pixels.size());
    std::printf("%-12s %6.2f %% of %zu pixels\n", name.c_str(), 100 * share, got.pixels.size());
    EXPECT_GE(share, kGoal) << name;
  }
}

}  // namespace
