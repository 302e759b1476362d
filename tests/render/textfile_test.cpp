/*
 * Checks the text file reader and writer against real files in the temporary directory: byte, line
 * and block reads, writes, open modes and seeking. The fixture fills and inspects the file through
 * standard streams, so the code under test is compared with bytes it did not produce itself. Byte,
 * line and block reads on one handle share a single position, and several tests mix them to show
 * that no byte is lost or given twice.
 */
#include "render/textfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  std::string path_;
  void SetUp() override {
    // The process id and test name keep test processes running side by side off each other's file.
    path_ = (std::filesystem::temp_directory_path() /
             ("kwz_textfile_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"))
                .string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  void Write(const std::string& bytes) {
    // Opening truncates, so a second Write in one test replaces the first; binary mode keeps
    // "\r\n" and "\n" as given.
    std::ofstream out(path_, std::ios::binary);
    out << bytes;
  }
  std::string Contents() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Every line the reader gives with a buffer of the given size.
  std::vector<std::string> Lines(int size) {
    HFILE f = OpenTextFile(path_.c_str(), "r");
    EXPECT_NE(f, HFILE_ERROR);
    std::vector<std::string> lines;
    // The filler holds no zero byte, so the terminator that ends each copied line must come from
    // the reader.
    std::vector<char> buffer(size_t(size), '\x7F');
    while (char* line = ReadTextLine(buffer.data(), size, f)) {
      EXPECT_EQ(line, buffer.data());
      lines.emplace_back(line);
    }
    CloseTextFile(f);
    return lines;
  }
};

TEST_F(TextFileTest, ExactlyOneBufferThenEnd) {
  std::string bytes;
  // The bytes run through all 256 values twice; i = 73 gives 255, which must come back as 255 and
  // not be taken for the end value -1.
  for (int i = 0; i < 512; ++i) bytes += char(i * 7);
  Write(bytes);
  HFILE f = OpenTextFile(path_.c_str(), "r");
  ASSERT_NE(f, HFILE_ERROR);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(ReadTextByte(f), uint8_t(i * 7)) << i;
  // Asked twice because the end must stay the end on repeated calls.
  EXPECT_EQ(ReadTextByte(f), -1);
  EXPECT_EQ(ReadTextByte(f), -1);
  CloseTextFile(f);
}

TEST_F(TextFileTest, LinesAcrossBlocksAndPieces) {
  // A 700-byte line crosses the 512-byte buffer; the last line has no
  // final newline.
  std::string longLine(700, 'x');
  // Distinct end characters show a piece that is dropped, repeated or out of order.
  longLine[0] = 'A';
  longLine[699] = 'Z';
  Write("one\n" + longLine + "\n\nlast");

  struct Case {
    int size;
    std::vector<std::string> expected;
  } cases[] = {
      {1024, {"one\n", longLine + "\n", "\n", "last"}},
      // Pieces of size - 1 bytes; the line end comes with the last piece.
      {301, {"one\n", longLine.substr(0, 300), longLine.substr(300, 300), longLine.substr(600) + "\n", "\n", "last"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.size), c.expected) << "size " << c.size;

  // The smallest buffer gives one byte per call and loses nothing.
  std::string joined;
  // Size 2 leaves room for one character and the terminator, so even a newline arrives alone.
  for (const std::string& s : Lines(2)) {
    EXPECT_EQ(s.size(), 1u);
    joined += s;
  }
  EXPECT_EQ(joined, "one\n" + longLine + "\n\nlast");
}

TEST_F(TextFileTest, EmptyFileAndCarriageReturnMode) {
  Write("");
  EXPECT_TRUE(Lines(64).empty());

  Write("ab\r\ncd\r\n");
  HFILE f = OpenTextFile(path_.c_str(), "r");
  ASSERT_NE(f, HFILE_ERROR);
  TextReader.lineEndMode = 0;
  char buffer[16];
  std::vector<std::string> lines;
  while (ReadTextLine(buffer, sizeof buffer, f)) lines.emplace_back(buffer);
  CloseTextFile(f);
  // In this mode a line ends after "\r", so each "\n" opens the next line and the last one stands
  // alone.
  EXPECT_EQ(lines, (std::vector<std::string>{"ab\r", "\ncd\r", "\n"}));
}

TEST_F(TextFileTest, OpenModes) {
  // An unsupported mode must fail without creating the file.
  EXPECT_EQ(OpenTextFile(path_.c_str(), "a"), HFILE_ERROR);
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(OpenTextFile(path_.c_str(), "r"), HFILE_ERROR);

  HFILE w = OpenTextFile(path_.c_str(), "w");
  ASSERT_NE(w, HFILE_ERROR);
  EXPECT_EQ(WriteString("%!PS\n", w), 0);
  EXPECT_EQ(WriteStringFar("", w), 0);
  EXPECT_EQ(WriteStringFar("end", w), 0);
  CloseTextFile(w);
  EXPECT_EQ(Contents(), "%!PS\nend");
  CloseTextFile(HFILE_ERROR);  // nothing to close
}

TEST_F(TextFileTest, WriteToReadOnlyHandleFails) {
  Write("x");
  HFILE r = OpenTextFile(path_.c_str(), "r");
  ASSERT_NE(r, HFILE_ERROR);
  // A failed write returns this nonzero code, where success gives 0.
  EXPECT_EQ(WriteString("more", r), 0xF002);
  CloseTextFile(r);
  EXPECT_EQ(Contents(), "x");
}

TEST_F(TextFileTest, SeekAfterEndReadsAgain) {
  Write("hello\nworld\n");
  HFILE f = OpenTextFile(path_.c_str(), "r");
  ASSERT_NE(f, HFILE_ERROR);
  char buffer[32];
  while (ReadTextLine(buffer, sizeof buffer, f)) {
  }
  EXPECT_EQ(ReadTextByte(f), -1);
  // "hello\n" is 6 bytes, so offset 6 is the "w"; the seek must also undo the end state reached
  // above.
  EXPECT_EQ(SeekTextFile(f, 6), 6);
  ASSERT_NE(ReadTextLine(buffer, sizeof buffer, f), nullptr);
  EXPECT_STREQ(buffer, "world\n");
  CloseTextFile(f);
}

TEST_F(TextFileTest, BlockReadTakesBufferedBytesFirst) {
  // A header line, then binary data: the block read must continue exactly
  // where the line reader stopped, though the reader holds the whole file.
  std::string data;
  // A period of 251 does not divide a 512-byte buffer, so a skipped or repeated block would shift
  // the pattern and show.
  for (int i = 0; i < 1000; ++i) data += char(i % 251);
  Write("%%BeginBinary: 1000\n" + data + "tail");
  HFILE f = OpenTextFile(path_.c_str(), "r");
  ASSERT_NE(f, HFILE_ERROR);
  char line[64];
  ASSERT_NE(ReadTextLine(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "%%BeginBinary: 1000\n");
  std::vector<char> block(1000);
  // 100 times 10 makes the 1000 bytes; a full read returns the first factor, not the byte total.
  EXPECT_EQ(ReadFileBlock(block.data(), 100, 10, f), 100);
  EXPECT_EQ(std::string(block.begin(), block.end()), data);
  // The line reader goes on after the block.
  ASSERT_NE(ReadTextLine(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "tail");
  // Past the end a block read fails.
  EXPECT_EQ(ReadFileBlock(block.data(), 1, 1, f), 0);
  CloseTextFile(f);
}

TEST_F(TextFileTest, BlockReadShortOfTheFileFails) {
  Write("abc\n12345");
  HFILE f = OpenTextFile(path_.c_str(), "r");
  ASSERT_NE(f, HFILE_ERROR);
  char line[8];
  ASSERT_NE(ReadTextLine(line, sizeof line, f), nullptr);
  char block[16] = {};
  EXPECT_EQ(ReadFileBlock(block, 8, 1, f), 0);  // only 5 bytes are left
  // The result is 0 for a short read, yet the bytes that were left have been stored.
  EXPECT_EQ(std::string(block, 5), "12345");
  CloseTextFile(f);
}

}  // namespace
