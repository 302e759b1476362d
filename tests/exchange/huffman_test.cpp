// The "HUFFMAN" resource: its two trees where the reader looks for them,
// and codes of each table walked to their run lengths.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>

#include "base/bytes.h"
#include "base/res/strings.h"
#include "exchange/rasterread.h"
#include "exchange/res/huffman.h"

namespace {

// Walks the bits of a code down a tree: the value of the leaf reached.
int WalkCode(const uint8_t* tree, size_t bytes, uint32_t root, const std::string& bits) {
  uint32_t i = root / 2;
  for (char bit : bits) {
    uint16_t node = Le16(tree + 2 * i);
    if (node == 0) return 9999;  // a leaf before the code ended
    i += bit == '1' ? node / 2 : 1;
    if (2 * i + 3 >= bytes) return 9998;
  }
  return Le16(tree + 2 * i) == 0 ? int16_t(Le16(tree + 2 * i + 2)) : 9997;
}

TEST(HuffmanResource, TreesHoldTheFaxCodesAtTheirOffsets) {
  RegisterRasterResources();
  HRSRC found = FindResource(AppInstance, kHuffmanResourceName, RT_RCDATA);
  ASSERT_TRUE(found);
  ASSERT_EQ(SizeofResource(AppInstance, found), kHuffmanResourceBytes);
  HGLOBAL loaded = LoadResource(AppInstance, found);
  const auto* tree = static_cast<const uint8_t*>(LockResource(loaded));
  ASSERT_TRUE(tree);
  struct Case {
    bool black;
    const char* bits;
    int value;
  };
  const Case cases[] = {
      {false, "00110101", 0},        {false, "0111", 2},          {false, "00110100", 63},
      {false, "11011", 64},          {false, "010011011", 1728}, {false, "00000001000", 1792},
      {false, "000000011111", 2560}, {false, "000000000001", kHuffmanEndOfLine},
      {false, "000000000000", kHuffmanInvalid},
      {true, "0000110111", 0},       {true, "10", 3},             {true, "000001100111", 63},
      {true, "0000001111", 64},      {true, "0000001100101", 1728}, {true, "000000011111", 2560},
      {true, "00000000", kHuffmanInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(WalkCode(tree, kHuffmanResourceBytes, c.black ? kHuffmanBlackTree : 0, c.bits), c.value);
  }
  UnlockResource(loaded);
  FreeResource(loaded);
}

}  // namespace

namespace {

// A module without the trees cannot read a fax image; a reader without
// memory says so; the program's module reads it.
TEST(HuffmanResource, AFaxImageNeedsTheTreesAndMemory) {
  std::string path = std::string(KWZ_TEST_DATA) + "/../../fuzz/corpus/raster_reader/tiff-fax.tif";
  struct Case {
    const char* name;
    HINSTANCE instance;
    unsigned failAllocation;
    uint16_t status;
  };
  const Case cases[] = {
      {"the program's module", AppInstance, 0, 0},
      {"a module without resources", HINSTANCE(0x4321), 0, 1},
      {"no memory for the read buffer", AppInstance, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HFILE file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    HGLOBAL header{}, bits{};
    KernelTestFailAllocation(c.failAllocation);
    EXPECT_EQ(ReadRasterFile(c.instance, file, &header, &bits), c.status);
    KernelTestFailAllocation(0);
    _lclose(file);
    EXPECT_EQ(bool(header), c.status == 0);
    if (header) GlobalFree(header);
    if (bits) GlobalFree(bits);
  }
}

}  // namespace
