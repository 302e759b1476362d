// The stream package: file streams against a byte-vector model across
// pages, memory streams that grow and keep their exact length, callback
// streams, streams over the caller's handle, and bad input.
#include "cgi/streams.h"

#include "cgi/utility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("cgi_streams_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    KernelTestFailReadsAfter(0xFFFFFFFF);
    KernelTestFailWritesAfter(0xFFFFFFFF);
    fs::remove_all(dir_);
  }
  std::string PathOf(const char* name) const { return (dir_ / name).string(); }
  static void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static std::vector<uint8_t> ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path dir_;
};

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(byte(rng));
  return v;
}

// Random reads, writes and seeks over several pages of a file, each checked
// against a vector of the bytes the file should hold.
TEST_F(Streams, FileStreamFollowsAByteModel) {
  std::mt19937 rng(8);
  const std::string path = PathOf("model.bin");
  std::vector<uint8_t> model = RandomBytes(rng, 40000);
  WriteHostFile(path, model);
  WORD s = VksOpen(path.c_str(), nullptr, 2);
  ASSERT_NE(s, 0);
  size_t pos = 0;
  std::uniform_int_distribution<int> op(0, 9), length(0, 20000), place(0, 52000);
  for (int step = 0; step < 400; ++step) {
    int what = op(rng);
    if (what < 4) {
      std::vector<uint8_t> got(length(rng));
      int32_t n = VksRead(s, got.data(), static_cast<int32_t>(got.size()));
      size_t expect = pos < model.size() ? std::min(got.size(), model.size() - pos) : 0;
      ASSERT_EQ(n, static_cast<int32_t>(expect)) << "step " << step;
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + pos)) << "step " << step;
      pos += n;
    } else if (what < 7) {
      std::vector<uint8_t> data = RandomBytes(rng, length(rng) / 2);
      ASSERT_EQ(VksWrite(s, data.data(), static_cast<int32_t>(data.size())), static_cast<int32_t>(data.size()));
      if (pos + data.size() > model.size()) model.resize(pos + data.size(), 0);
      std::copy(data.begin(), data.end(), model.begin() + pos);
      pos += data.size();
    } else {
      int origin = what - 7;
      int32_t offset = place(rng);
      size_t target = origin == 0 ? offset : origin == 1 ? pos + offset % 3000 : model.size() + offset % 100;
      if (origin == 1) offset %= 3000;
      if (origin == 2) offset %= 100;
      ASSERT_EQ(VksSeek(s, offset, static_cast<int16_t>(origin)), static_cast<int32_t>(target)) << "step " << step;
      pos = target;
    }
    ASSERT_EQ(VksSeek(s, 0, 1), static_cast<int32_t>(pos));
  }
  EXPECT_EQ(VksError(s), 0);
  EXPECT_EQ(VksClose(s), 0);
  EXPECT_EQ(ReadHostFile(path), model);
}

TEST_F(Streams, ASeekInsideThePageTouchesNoFile) {
  std::mt19937 rng(3);
  const std::string path = PathOf("page.bin");
  std::vector<uint8_t> bytes = RandomBytes(rng, 30000);
  WriteHostFile(path, bytes);
  WORD s = VksOpen(path.c_str(), nullptr, 2);
  ASSERT_NE(s, 0);
  uint8_t got[16];
  ASSERT_EQ(VksRead(s, got, 10), 10);
  // From here every read of the disk fails: only the page answers.
  KernelTestFailReadsAfter(0);
  EXPECT_EQ(VksSeek(s, 5000, 0), 5000);
  ASSERT_EQ(VksRead(s, got, 16), 16);
  EXPECT_EQ(std::memcmp(got, bytes.data() + 5000, 16), 0);
  EXPECT_EQ(VksSeek(s, 12287, 0), 12287);
  ASSERT_EQ(VksRead(s, got, 1), 1);
  EXPECT_EQ(got[0], bytes[12287]);
  // Past the page the file must be read, which now fails.
  EXPECT_EQ(VksRead(s, got, 1), -1);
  EXPECT_EQ(VksError(s), -1);
  EXPECT_EQ(VksError(s), 0);
  EXPECT_EQ(VksSeek(s, 20000, 0), -1);
  EXPECT_EQ(VksError(s), -1);
  KernelTestFailReadsAfter(0xFFFFFFFF);
  EXPECT_EQ(VksClose(s), 0);
}

TEST_F(Streams, ASeekPastThePageWritesPendingBytesFirst) {
  const std::string path = PathOf("pending.bin");
  WriteHostFile(path, std::vector<uint8_t>(30000, 7));
  WORD s = VksOpen(path.c_str(), nullptr, 1);
  ASSERT_NE(s, 0);
  uint8_t first;
  ASSERT_EQ(VksRead(s, &first, 1), 1);  // brings in the first page
  EXPECT_EQ(VksSeek(s, 0, 0), 0);
  const uint8_t mark[4] = {1, 2, 3, 4};
  ASSERT_EQ(VksWrite(s, mark, 4), 4);
  EXPECT_EQ(ReadHostFile(path)[0], 7);  // still in the page
  EXPECT_EQ(VksSeek(s, 100, 0), 100);   // inside the page
  EXPECT_EQ(ReadHostFile(path)[0], 7);
  EXPECT_EQ(VksSeek(s, 25000, 0), 25000);
  std::vector<uint8_t> now = ReadHostFile(path);
  EXPECT_EQ(std::vector<uint8_t>(now.begin(), now.begin() + 5), (std::vector<uint8_t>{1, 2, 3, 4, 7}));
  EXPECT_EQ(VksClose(s), 0);
}

TEST_F(Streams, ReadingAfterWritingKeepsTheWrittenBytes) {
  const std::string path = PathOf("mixed.bin");
  WORD s = VksOpen(path.c_str(), nullptr, kVksCreate | 2);
  ASSERT_NE(s, 0);
  std::vector<uint8_t> data(100, 9);
  ASSERT_EQ(VksWrite(s, data.data(), 100), 100);
  uint8_t got[8];
  EXPECT_EQ(VksRead(s, got, 8), 0);  // at the end
  EXPECT_EQ(VksSeek(s, 0, 2), 100);
  ASSERT_EQ(VksWrite(s, data.data(), 50), 50);
  EXPECT_EQ(VksRead(s, got, 8), 0);
  EXPECT_EQ(VksClose(s), 0);
  EXPECT_EQ(ReadHostFile(path).size(), 150u);
}

// A memory stream over a 2048-byte block written to 5000 bytes, growth 1024.
TEST_F(Streams, AMemoryStreamGrowsItsBlockAndKeepsTheExactLength) {
  HGLOBAL block = GlobalAlloc(GHND, 2048);
  void* pointer = GlobalLock(block);
  void* first = pointer;
  VksOpenDescriptor d{};
  d.block = &pointer;
  d.size = 2048;
  d.growth = 1024;
  WORD s = VksOpen(nullptr, &d, kVksCreate | 2);
  ASSERT_NE(s, 0);
  std::mt19937 rng(5);
  std::vector<uint8_t> data = RandomBytes(rng, 5000);
  for (size_t at = 0; at < data.size(); at += 700) {
    int32_t n = static_cast<int32_t>(std::min<size_t>(700, data.size() - at));
    ASSERT_EQ(VksWrite(s, data.data() + at, n), n);
  }
  EXPECT_EQ(GlobalSize(block), 5120u);  // grown a whole increment at a time
  EXPECT_NE(pointer, first);            // the block moved and the pointer followed it
  EXPECT_EQ(GlobalLock(block), pointer);
  GlobalUnlock(block);
  EXPECT_EQ(VksSeek(s, 0, 2), 5000);
  EXPECT_EQ(VksSeek(s, 0, 0), 0);
  std::vector<uint8_t> back(6000);
  EXPECT_EQ(VksRead(s, back.data(), 6000), 5000);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
  EXPECT_EQ(VksClose(s), 0);
  // The block holds the data and nothing else: no end mark, no slack.
  ASSERT_EQ(GlobalSize(block), 5000u);
  EXPECT_EQ(std::memcmp(pointer, data.data(), 5000), 0);
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(Streams, AMemoryStreamReadsItsWholeData) {
  HGLOBAL block = GlobalAlloc(GHND, 100);
  void* pointer = GlobalLock(block);
  std::memset(pointer, 0x55, 80);  // the last 20 bytes stay zero and are data too
  VksOpenDescriptor d{&pointer, 100, 1024, 0, nullptr};
  WORD s = VksOpen(nullptr, &d, 0);
  ASSERT_NE(s, 0);
  std::vector<uint8_t> got(200);
  EXPECT_EQ(VksRead(s, got.data(), 200), 100);
  EXPECT_EQ(got[99], 0);
  EXPECT_EQ(VksRead(s, got.data(), 200), 0);
  EXPECT_EQ(VksClose(s), 0);

  s = VksOpen(nullptr, &d, kVksCreate);  // create: the stream starts empty
  ASSERT_NE(s, 0);
  EXPECT_EQ(VksRead(s, got.data(), 200), 0);
  EXPECT_EQ(VksClose(s), 0);

  // Rewriting the head of the data in place leaves its length alone.
  s = VksOpen(nullptr, &d, 2);
  const uint8_t head[4] = {1, 2, 3, 4};
  ASSERT_EQ(VksWrite(s, head, 4), 4);
  EXPECT_EQ(VksClose(s), 0);
  EXPECT_EQ(GlobalSize(block), 100u);
  EXPECT_EQ(static_cast<uint8_t*>(pointer)[3], 4);
  EXPECT_EQ(static_cast<uint8_t*>(pointer)[99], 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(Streams, MemorySeeks) {
  HGLOBAL block = GlobalAlloc(GHND, 100);
  void* pointer = GlobalLock(block);
  VksOpenDescriptor d{&pointer, 100, 64, 0, nullptr};
  WORD s = VksOpen(nullptr, &d, 2);
  ASSERT_NE(s, 0);
  EXPECT_EQ(VksSeek(s, 40, 0), 40);
  EXPECT_EQ(VksSeek(s, 0, 1), 40);
  EXPECT_EQ(VksSeek(s, -10, 1), 30);
  EXPECT_EQ(VksSeek(s, -1, 2), 99);
  EXPECT_EQ(VksSeek(s, 0, 2), 100);
  // Beyond the block a writing stream grows it to the place and one increment.
  EXPECT_EQ(VksSeek(s, 300, 0), 300);
  EXPECT_GE(GlobalSize(block), 364u);
  const uint8_t b = 0xAB;
  ASSERT_EQ(VksWrite(s, &b, 1), 1);
  EXPECT_EQ(VksSeek(s, 0, 2), 301);
  EXPECT_EQ(VksClose(s), 0);
  EXPECT_EQ(GlobalSize(block), 301u);
  EXPECT_EQ(static_cast<uint8_t*>(pointer)[300], 0xAB);
  EXPECT_EQ(static_cast<uint8_t*>(pointer)[200], 0);
  GlobalUnlock(block);
  GlobalFree(block);
}

// The host callback answers every operation; the stream sees exactly those.
struct Call {
  int16_t op;
  int32_t count;
  int16_t origin;
  std::string text;
  bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;

int32_t RecordingCallback(VksStream*, int16_t op, void* data, int32_t count, int16_t origin) {
  std::string text;
  if (op == kVksOpOpen && data) text = static_cast<const char*>(data);
  if (op == kVksOpWrite && data) text.assign(static_cast<const char*>(data), count);
  if (op == kVksOpRead && data) std::memset(data, 'r', count);
  g_calls.push_back({op, count, origin, text});
  return op == kVksOpSeek ? 1000 + count : op == kVksOpClose ? 0 : op == kVksOpOpen ? 1 : count;
}

int32_t DecliningCallback(VksStream*, int16_t op, void*, int32_t, int16_t) {
  g_calls.push_back({op, 0, 0, "declined"});
  return 0;
}

TEST_F(Streams, ACallbackStreamSeesExactlyItsOperations) {
  g_calls.clear();
  VksOpenDescriptor d{};
  d.callback = RecordingCallback;
  WORD s = VksOpen("host:name", &d, 2);
  ASSERT_NE(s, 0);
  char buf[8];
  EXPECT_EQ(VksRead(s, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "rrr");
  EXPECT_EQ(VksWrite(s, "hello", 5), 5);
  EXPECT_EQ(VksSeek(s, 17, 2), 1017);
  EXPECT_EQ(VksSeek(s, 0, 1), 1000);
  EXPECT_EQ(VksClose(s), 0);
  EXPECT_EQ(g_calls, (std::vector<Call>{{kVksOpOpen, 0, 0, "host:name"},
                                        {kVksOpRead, 3, 0, ""},
                                        {kVksOpWrite, 5, 0, "hello"},
                                        {kVksOpSeek, 17, 2, ""},
                                        {kVksOpSeek, 0, 1, ""},
                                        {kVksOpClose, 0, 0, ""}}));

  // A callback that declines the open leaves an ordinary stream and is not
  // called again.
  g_calls.clear();
  const std::string path = PathOf("declined.bin");
  d.callback = DecliningCallback;
  s = VksOpen(path.c_str(), &d, kVksCreate | 2);
  ASSERT_NE(s, 0);
  EXPECT_EQ(VksWrite(s, "abc", 3), 3);
  EXPECT_EQ(VksClose(s), 0);
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(ReadHostFile(path).size(), 3u);
}

TEST_F(Streams, AStreamOverTheCallersHandleLeavesItOpen) {
  const std::string path = PathOf("handle.bin");
  WriteHostFile(path, {10, 20, 30, 40});
  HFILE h = _lopen(path.c_str(), OF_READWRITE);
  ASSERT_NE(h, HFILE_ERROR);
  WORD s = OpenVksBuffer(h);
  ASSERT_NE(s, 0);
  EXPECT_EQ(GetNativeFileHandle(s), h);
  uint8_t got[4];
  ASSERT_EQ(VksRead(s, got, 4), 4);
  EXPECT_EQ(got[3], 40);
  ASSERT_EQ(VksWrite(s, got, 2), 2);
  EXPECT_EQ(VksClose(s), 0);
  // The handle is still the caller's to use and close.
  EXPECT_EQ(_llseek(h, 0, 2), 6);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(ReadHostFile(path), (std::vector<uint8_t>{10, 20, 30, 40, 10, 20}));
}

TEST_F(Streams, ANameComposedWithADriveOpens) {
  char name[kCgiPathBuffer];
  ASSERT_EQ(ComposeFileName("Data", dir_.string().c_str(), "BIN", name, sizeof name), kNameOk);
  ASSERT_EQ(std::string(name, 3), "c:\\");
  WORD s = VksOpen(name, nullptr, kVksCreate | 2);
  ASSERT_NE(s, 0);
  EXPECT_EQ(VksWrite(s, "abc", 3), 3);
  EXPECT_EQ(VksClose(s), 0);
  EXPECT_EQ(ReadHostFile(PathOf("data.bin")).size(), 3u);
  EXPECT_EQ(VksOpen(name, nullptr, kVksDelete), 0);
  EXPECT_FALSE(fs::exists(PathOf("data.bin")));
}

TEST_F(Streams, DeletingAFile) {
  const std::string path = PathOf("gone.bin");
  WriteHostFile(path, {1});
  EXPECT_EQ(VksOpen(path.c_str(), nullptr, kVksDelete), 0);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(VksOpen(path.c_str(), nullptr, kVksDelete), 0xFFFF);
  EXPECT_EQ(VksOpen(nullptr, nullptr, kVksDelete), 0xFFFF);
}

TEST_F(Streams, BadInput) {
  unsigned live = KernelTestLiveGlobalBlocks();
  char buf[16];
  // No stream.
  EXPECT_EQ(VksClose(0), -1);
  EXPECT_EQ(VksRead(0, buf, 4), -1);
  EXPECT_EQ(VksWrite(0, buf, 4), -1);
  EXPECT_EQ(VksSeek(0, 0, 0), -1);
  EXPECT_EQ(GetNativeFileHandle(0), HFILE_ERROR);
  HGLOBAL notAStream = GlobalAlloc(GHND, 10);
  EXPECT_EQ(VksRead(static_cast<WORD>(notAStream), buf, 4), -1);
  GlobalFree(notAStream);
  // Opens that cannot be made leave nothing behind.
  EXPECT_EQ(VksOpen(PathOf("missing.bin").c_str(), nullptr, 0), 0);
  EXPECT_EQ(VksOpen(nullptr, nullptr, 0), 0);
  VksOpenDescriptor none{};
  EXPECT_EQ(VksOpen(nullptr, &none, 0), 0);
  none.file = HFILE_ERROR;
  EXPECT_EQ(VksOpen(nullptr, &none, kVksUseHandle), 0);
  KernelTestFailAllocation(2);  // the page of a file stream
  WriteHostFile(PathOf("a.bin"), {1, 2, 3});
  EXPECT_EQ(VksOpen(PathOf("a.bin").c_str(), nullptr, 0), 0);
  KernelTestFailAllocation(0);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), live);

  // A read-only memory stream: reads stop at the data, places before it or
  // beyond the block fail with the error word, writes are refused.
  HGLOBAL block = GlobalAlloc(GHND, 8);
  void* pointer = GlobalLock(block);
  std::memcpy(pointer, "abcdefgh", 8);
  VksOpenDescriptor d{&pointer, 500, 64, 0, nullptr};  // claims more than the block holds
  WORD s = VksOpen(nullptr, &d, 0);
  ASSERT_NE(s, 0);
  char big[600];
  EXPECT_EQ(VksRead(s, big, 600), 8);  // never a byte outside the block
  EXPECT_EQ(VksSeek(s, -1, 0), -1);
  EXPECT_EQ(VksError(s), -1);
  EXPECT_EQ(VksSeek(s, 9, 0), -1);
  EXPECT_EQ(VksSeek(s, 1, 2), -1);
  EXPECT_EQ(VksSeek(s, 3, 7), -1);
  EXPECT_EQ(VksSeek(s, 8, 0), 8);
  EXPECT_EQ(VksRead(s, buf, -1), -1);
  EXPECT_EQ(VksRead(s, nullptr, 4), -1);
  EXPECT_EQ(VksError(s), -1);
  EXPECT_EQ(VksWrite(s, "x", 1), -1);
  EXPECT_EQ(VksWrite(s, "x", 1), 0);  // a stream in error takes no writes
  EXPECT_EQ(VksError(s), -1);
  EXPECT_EQ(VksClose(s), 0);
  EXPECT_EQ(GlobalSize(block), 8u);

  // A memory stream that may not grow fails its write and keeps its bytes.
  VksOpenDescriptor fixed{&pointer, 8, 0, 0, nullptr};
  s = VksOpen(nullptr, &fixed, 2);
  EXPECT_EQ(VksSeek(s, 0, 2), 8);
  EXPECT_EQ(VksWrite(s, "xy", 2), -1);
  EXPECT_EQ(VksError(s), -1);
  EXPECT_EQ(VksClose(s), 0);
  EXPECT_EQ(std::memcmp(pointer, "abcdefgh", 8), 0);
  GlobalUnlock(block);
  GlobalFree(block);

  // A file stream whose disk is full fails the flush of its page.
  WORD f = VksOpen(PathOf("full.bin").c_str(), nullptr, kVksCreate | 2);
  ASSERT_NE(f, 0);
  std::vector<uint8_t> page(kVksPageSize + 10, 1);
  KernelTestFailWritesAfter(100);
  EXPECT_EQ(VksWrite(f, page.data(), static_cast<int32_t>(page.size())), -1);
  EXPECT_EQ(VksWrite(f, page.data(), 1), 0);
  EXPECT_EQ(VksClose(f), -1);
  KernelTestFailWritesAfter(0xFFFFFFFF);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), live);
}

}  // namespace
