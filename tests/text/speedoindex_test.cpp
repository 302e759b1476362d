/*
 * Checks the index file that spares the font catalogue from describing each Speedo file again at
 * every start. Each test fills a directory, calls ReadSpeedoDirectory as a program start would,
 * and then looks at both the returned table and the bytes of KWZFONT.IDX. State passes from one
 * start to the next only through that file, so a test changes its bytes or the directory between
 * two starts to see whether the index is used, rebuilt, left alone or reported as unwritable.
 */
#include "text/speedoindex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "text/catalog.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Gives each test two files with the .SPD ending, one without it, and no index. The index lies in
// the Windows directory, which tests share, so it is removed both before and after.
class SpeedoIndex : public ::testing::Test {
 protected:
  fs::path dir, index;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kwz-speedo-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The files hold a single letter and are no real fonts, yet the tests still expect a record
    // for each .SPD name.
    for (const char* name : {"DUTCH.SPD", "SWISS.SPD", "README.TXT"}) std::ofstream(dir / name) << "x";
    char windows[144];
    GetWindowsDirectory(windows, sizeof windows);
    index = fs::path(windows) / "KWZFONT.IDX";
    fs::remove(index);
    MessageBoxJournalClear();
  }
  void TearDown() override {
    fs::remove_all(dir);
    // One test leaves the index read-only, so its permissions are restored before it is removed.
    if (fs::exists(index)) fs::permissions(index, fs::perms::owner_all);
    fs::remove(index);
  }
  std::vector<CatalogRecord> Start() {
    std::vector<CatalogRecord> table;
    ReadSpeedoDirectory(dir.c_str(), &table, 744);
    return table;
  }
  Bytes IndexBytes() {
    std::ifstream in(index, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void WriteIndex(const Bytes& b) { std::ofstream(index, std::ios::binary).write((const char*)b.data(), b.size()); }
};

TEST_F(SpeedoIndex, WrittenAtTheFirstStartAndReadAtTheNext) {
  std::vector<CatalogRecord> first = Start();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_STREQ(first[0].head.fileName, "DUTCH.SPD");
  EXPECT_EQ(first[0].head.technology, 'B');
  EXPECT_EQ(first[0].head.id, FontIdOf('B', first[0].head.faceName));
  Bytes b = IndexBytes();
  // A 12-byte header is followed by 88 bytes for each font, which makes 188 bytes for two.
  ASSERT_EQ(b.size(), 12u + 2 * 88);
  EXPECT_EQ(b[8] | b[9] << 8, 0x0306);
  EXPECT_EQ(b[10] | b[11] << 8, 0x0102);
  // A face only the index knows shows that the second start read it rather
  // than describing the files again.
  CatalogRecord patched = first[1];
  std::snprintf(patched.head.faceName, sizeof patched.head.faceName, "Only In The Index");
  // The id is derived from the face name, so it has to follow the new name. A record whose id does
  // not match makes the whole index count as doubtful.
  patched.head.id = FontIdOf('B', patched.head.faceName);
  // The second record starts at byte 100. The checksum in the header needs no update, since it
  // covers the directory listing and not the records.
  WriteSpeedoRecord(patched, b.data() + 12 + 88);
  WriteIndex(b);
  std::vector<CatalogRecord> second = Start();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_STREQ(second[1].head.faceName, "Only In The Index");
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// Each case damages one thing in a good index, such as a count of 3 over two records or 32 face
// bytes without a terminator. The start must still return both fonts and write back exactly the
// good bytes.
TEST_F(SpeedoIndex, DoubtfulFilesAreRebuilt) {
  Start();
  const Bytes good = IndexBytes();
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"short", Bytes(good.begin(), good.begin() + 11)},
      {"marks", [&] { Bytes b = good; b[8] = 7; return b; }()},
      {"checksum", [&] { Bytes b = good; b[0] ^= 1; return b; }()},
      {"count beyond the bytes", [&] { Bytes b = good; b[4] = 3; return b; }()},
      {"truncated record", Bytes(good.begin(), good.end() - 1)},
      {"wrong id", [&] { Bytes b = good; b[12] ^= 1; return b; }()},
      {"unterminated face", [&] { Bytes b = good; std::fill(b.begin() + 16, b.begin() + 48, 'x'); return b; }()},
  };
  for (const Case& c : cases) {
    WriteIndex(c.bytes);
    std::vector<CatalogRecord> table = Start();
    EXPECT_EQ(table.size(), 2u) << c.what;
    EXPECT_EQ(IndexBytes(), good) << c.what;
  }
  // A renamed file changes the listing's checksum.
  fs::rename(dir / "SWISS.SPD", dir / "SWISX.SPD");
  // The last case left a valid index behind, so only the changed name can cause this rebuild.
  Start();
  EXPECT_NE(IndexBytes(), good);
}

// With just README.TXT left, even an index that is plainly invalid is neither rewritten nor
// deleted.
TEST_F(SpeedoIndex, NoSpeedoFilesLeavesTheIndexAlone) {
  WriteIndex({1, 2, 3});
  fs::remove(dir / "DUTCH.SPD");
  fs::remove(dir / "SWISS.SPD");
  EXPECT_TRUE(Start().empty());
  EXPECT_EQ(IndexBytes(), (Bytes{1, 2, 3}));
}

TEST_F(SpeedoIndex, UnwritableIndexIsReportedAndTheDescriptionsServe) {
  // Three bytes are too short for a valid index, which forces the attempt to write a new one.
  WriteIndex({1, 2, 3});
  fs::permissions(index, fs::perms::owner_read);
  EXPECT_EQ(Start().size(), 2u);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Text");
  EXPECT_NE(MessageBoxJournal()[0].text.find("Can't write font index"), std::string::npos);
}

}  // namespace
