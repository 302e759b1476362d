/*
 * Exercises the RIFF reader and writer on memory blocks and on one temporary file. The Put helpers
 * and Form build byte vectors that serve as input, ReadStream wraps them for reading, and
 * WriteStream supplies a block whose written part is compared with expected bytes. Record is the
 * walker's callback and leaves its results in the global visited, so each walk must start with
 * that cleared.
 */
#include "model/riff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A memory stream being written, over a 2048-byte block as its users make it.
struct WriteStream {
  // Values are positional: 1 for a memory stream (the file test passes 0), no file, no read data,
  // the block, position 0, and a size that must match the allocation.
  RiffStream s{1, HFILE_ERROR, nullptr, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2048), 0, 2048};
  ~WriteStream() { GlobalFree(s.block); }
  Bytes Written() const {
    auto* p = static_cast<const uint8_t*>(GlobalLock(s.block));
    // Copies up to the stream position while the block is locked; the pointer must not be used
    // after the unlock.
    Bytes b(p, p + s.position);
    GlobalUnlock(s.block);
    return b;
  }
};

// The stream borrows the vector's bytes, so the vector must outlive it and keep its size.
RiffStream ReadStream(const Bytes& b) {
  return RiffStream{1, HFILE_ERROR, b.data(), HGLOBAL(0), 0, int32_t(b.size())};
}

void Put32(Bytes& b, uint32_t v) {
  // Least significant byte first: 5 becomes 5, 0, 0, 0.
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Takes exactly four characters, so short ids need trailing spaces, as in "ONE ".
void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
void PutChunk(Bytes& b, const char* id, const std::string& body) {
  PutId(b, id);
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  // The pad byte is not counted in the length: "abc" is stored as length 3 but takes 8 + 3 + 1 =
  // 12 bytes.
  if (body.size() & 1) b.push_back(0);
}
Bytes Form(const char* type, const std::vector<std::pair<const char*, std::string>>& chunks) {
  Bytes body;
  if (type) PutId(body, type);
  for (auto& [id, text] : chunks) PutChunk(body, id, text);
  Bytes b;
  PutId(b, "RIFF");
  // The form's length covers the type, chunks and pads but not its own 8-byte header.
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

std::vector<std::string> visited;
int Record(RiffStream* s, uint32_t id, uint32_t length) {
  std::string name(reinterpret_cast<const char*>(&id), 4);
  std::string body(length, '\0');
  RiffRead(s, body.data(), length);
  visited.push_back(name + ":" + body);
  return 0;
}

uint32_t ThreeBytes(RiffStream* s, void*) { return uint32_t(RiffMemWrite(s, "abc", 3)); }

TEST(Riff, ChunkWithOddLengthGetsAPadByte) {
  WriteStream w;
  // The result is header plus body, 8 + 5 = 13, although 14 bytes are written with the pad.
  EXPECT_EQ(RiffWriteChunk(&w.s, RiffId("ABCD"), 5, "12345", nullptr), 13u);
  Bytes expected = {'A', 'B', 'C', 'D', 5, 0, 0, 0, '1', '2', '3', '4', '5', 0};
  EXPECT_EQ(w.Written(), expected);
  EXPECT_EQ(RiffChunkStatus, 0);
}

TEST(Riff, BodyWriterLengthIsPatchedAndPadded) {
  WriteStream w;
  // Two leading bytes move the chunk off offset 0, so a length patched at the start of the block
  // would be caught.
  RiffMemWrite(&w.s, "xx", 2);
  EXPECT_EQ(RiffWriteChunk(&w.s, RiffId("BODY"), 0, nullptr, ThreeBytes), 11u);
  EXPECT_EQ(w.s.position, 2 + 12);
  Bytes expected = {'x', 'x', 'B', 'O', 'D', 'Y', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  EXPECT_EQ(w.Written(), expected);
}

TEST(Riff, MemoryStreamGrowsWhenAWriteReachesItsSize) {
  WriteStream w;
  std::vector<uint8_t> data(2048, 7);
  EXPECT_EQ(RiffMemWrite(&w.s, data.data(), 2048), 2048);
  // The write ends exactly at the old size, and that alone must trigger growth.
  EXPECT_GT(w.s.size, 2048);
  EXPECT_EQ(GlobalSize(w.s.block), DWORD(w.s.size));
  EXPECT_EQ(w.Written(), Bytes(2048, 7));
}

TEST(Riff, MemorySeekRefusesPositionsOutsideTheBlock) {
  Bytes b(100);
  RiffStream s = ReadStream(b);
  EXPECT_EQ(RiffSeek(&s, 40, 0), 40);
  // 40 + 61 = 101 lies past the end at 100, so the position stays at 40.
  EXPECT_EQ(RiffSeek(&s, 61, 1), -1);
  EXPECT_EQ(s.position, 40);
  EXPECT_EQ(RiffSeek(&s, 10, 2), 90);
  EXPECT_EQ(RiffSeek(&s, 101, 0), -1);
  EXPECT_EQ(RiffSeek(&s, -1, 0), -1);
  char buffer[20];
  EXPECT_EQ(RiffRead(&s, buffer, 20), 1);  // only 10 were left
  EXPECT_EQ(s.position, 100);
}

TEST(Riff, WalkerCases) {
  struct Case {
    const char* name;
    Bytes data;
    int32_t result;
    std::vector<std::string> chunks;
  };
  Bytes two = Form("QWRW", {{"ONE ", "a"}});
  Bytes second = Form("QWRW", {{"TWO ", "bb"}});
  two.insert(two.end(), second.begin(), second.end());
  Bytes truncated = Form("QWRW", {{"ONE ", "abcdef"}});
  truncated.pop_back();
  truncated.pop_back();
  Bytes longChunk = Form("QWRW", {{"ONE ", "abcd"}});
  // Offset 16 is the chunk length's low byte: 8 header bytes, 4 of form type and 4 of chunk id
  // come first.
  longChunk[16] = 9;  // the chunk claims more than its form holds
  Bytes trailing = Form("QWRW", {{"ONE ", "a"}});
  trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
  Case cases[] = {
      {"not riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0}, FS_NOT_RIFF, {}},
      {"empty", {}, FS_INVALID, {}},
      {"form type", Form("QWRW", {{"ONE ", "abc"}, {"TWO ", "de"}}), 1, {"ONE :abc", "TWO :de"}},
      {"no form type", Form(nullptr, {{"ONE ", "abc"}}), 1, {"ONE :abc"}},
      {"two forms", two, 1, {"ONE :a", "TWO :bb"}},
      {"nested form skipped", Form("QWRW", {{"RIFF", "zz"}, {"ONE ", "x"}}), 1, {"ONE :x"}},
      {"form cut short", truncated, FS_INVALID, {}},
      {"chunk past its form", longChunk, FS_INVALID, {}},
      {"bytes after the form", trailing, 1, {"ONE :a"}},
  };
  for (Case& c : cases) {
    visited.clear();
    RiffStream s = ReadStream(c.data);
    if (c.data.empty()) s.data = nullptr;
    EXPECT_EQ(RiffWalk(&s, Record), c.result) << c.name;
    EXPECT_EQ(visited, c.chunks) << c.name;
  }
}

TEST(Riff, FileStreamWriteAndReadBack) {
  char dir[] = "/tmp/riffXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string name = std::string(dir) + "/t.bin";
  OFSTRUCT of{};
  HFILE f = OpenFile(name.c_str(), &of, OF_CREATE | OF_READWRITE);
  ASSERT_NE(f, HFILE_ERROR);
  // Exactly 65535 bytes is a count like any other, not the failure value.
  std::vector<uint8_t> big(65535);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31);
  EXPECT_EQ(HugeWrite(f, big.data(), uint32_t(big.size())), 65535);
  RiffStream s{0, f, nullptr, HGLOBAL(0), 0, 0};
  EXPECT_EQ(RiffSeek(&s, 0, 0), 0);
  std::vector<uint8_t> back(65535);
  // HugeRead returns 0 for a full read and 1 for a short one, whereas HugeWrite returns a byte
  // count.
  EXPECT_EQ(HugeRead(f, back.data(), uint32_t(back.size())), 0);
  EXPECT_EQ(back, big);
  EXPECT_EQ(HugeRead(f, back.data(), 10), 1);  // at the end
  // A full disk: the write comes back short.
  KernelTestFailWritesAfter(40000);
  EXPECT_EQ(HugeWrite(f, big.data(), uint32_t(big.size())), 40000);
  KernelTestFailWritesAfter(0xFFFFFFFF);
  EXPECT_EQ(RiffWriteChunk(&s, RiffId("ABCD"), 5, "12345", nullptr), 13u);
  KernelTestFailWritesAfter(6);
  // A limit of 6 bytes ends inside the 8-byte chunk header.
  EXPECT_EQ(RiffWriteChunk(&s, RiffId("ABCD"), 5, "12345", nullptr), 0u);
  EXPECT_EQ(RiffChunkStatus, FS_DISK_FULL);
  // The limit is global, so it is lifted again before other tests can write.
  KernelTestFailWritesAfter(0xFFFFFFFF);
  _lclose(f);
  EXPECT_EQ(HugeWrite(f, big.data(), 10), kRiffWriteFailed);
  std::remove(name.c_str());
  rmdir(dir);
}

}  // namespace
