/*
 * Registers static string tables and resource entries for a module, then reads them back by id or
 * name. The path is FindResource, LoadResource, LockResource, and a loaded block stays until
 * FreeResource has matched its loads. String tables and RT_STRING blocks are two forms of the same
 * data, so the last test registers each form and reads it through the other's calls. Tests use
 * different module handles to keep their registrations apart.
 */
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>

namespace {

TEST(StringTables, LoadStringCopiesWithinTheBuffer) {
  static const StringResource kStrings[] = {{4001, "Out of memory."}, {3001, "Memory manager"}};
  HINSTANCE module(0x1234);
  KernelRegisterStringTable(module, kStrings, 2);
  char buf[8];
  // Eight bytes hold seven characters and the terminator; the result leaves the terminator out.
  EXPECT_EQ(LoadString(module, 4001, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Out of ");
  EXPECT_EQ(LoadString(module, 9999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadString(HINSTANCE(0x99), 4001, buf, sizeof buf), 0);
}

}  // namespace

namespace {

const BYTE kBitmap[] = {'B', 'M', 1, 2, 3};
const BYTE kDialog[] = {0x80, 0x00, 0x01};
const char kWave[] = "RIFF....WAVE";

TEST(Resources, FoundByIdOrNameAndLoadedAsGlobalBlocks) {
  HINSTANCE module(0x2222);
  const ResourceEntry entries[] = {
      {RT_BITMAP, MAKEINTRESOURCE(100), kBitmap, sizeof kBitmap},
      {RT_DIALOG, "AboutBox", kDialog, sizeof kDialog},
      {"Wave", MAKEINTRESOURCE(5), kWave, sizeof kWave},
  };
  KernelRegisterResources(module, entries, 3);
  // Counted after registration, so the later differences show only what LoadResource allocates.
  unsigned live = KernelTestLiveGlobalBlocks();

  HRSRC bitmap = FindResource(module, MAKEINTRESOURCE(100), RT_BITMAP);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(FindResource(module, "#100", RT_BITMAP), bitmap);
  // A "#" string is read as a decimal id for the type as well as the name; RT_BITMAP is 2.
  EXPECT_EQ(FindResource(module, "#100", "#2"), bitmap);
  EXPECT_FALSE(FindResource(module, MAKEINTRESOURCE(100), RT_ICON));
  EXPECT_FALSE(FindResource(HINSTANCE(0x3333), MAKEINTRESOURCE(100), RT_BITMAP));
  EXPECT_TRUE(FindResource(module, "ABOUTBOX", RT_DIALOG));
  EXPECT_TRUE(FindResource(module, MAKEINTRESOURCE(5), "WAVE"));
  EXPECT_EQ(SizeofResource(module, bitmap), sizeof kBitmap);
  EXPECT_EQ(SizeofResource(HINSTANCE(0x3333), bitmap), 0u);

  HGLOBAL mem = LoadResource(module, bitmap);
  ASSERT_TRUE(mem);
  EXPECT_EQ(LoadResource(module, bitmap), mem);  // loaded once, used twice
  auto* p = static_cast<const BYTE*>(LockResource(mem));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, kBitmap, sizeof kBitmap), 0);
  UnlockResource(mem);
  // FALSE means success. Two loads need two frees: the first leaves the block live, the second
  // releases it.
  EXPECT_EQ(FreeResource(mem), FALSE);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), live + 1);
  EXPECT_EQ(FreeResource(mem), FALSE);
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), live);
  EXPECT_EQ(FreeResource(mem), TRUE);  // nothing left to free
}

TEST(Resources, StringTablesAsStringBlocks) {
  static const StringResource kStrings[] = {{4001, "Out of memory."}, {4002, "Disk full."}};
  HINSTANCE module(0x2223);
  KernelRegisterStringTable(module, kStrings, 2);
  // Ids 4000 to 4015 form block 251: each string a length byte and its text.
  HRSRC block = FindResource(module, MAKEINTRESOURCE(4001 / 16 + 1), RT_STRING);
  ASSERT_TRUE(block);
  HGLOBAL mem = LoadResource(module, block);
  auto* p = static_cast<const BYTE*>(LockResource(mem));
  ASSERT_NE(p, nullptr);
  // Id 4000 is absent and takes a lone zero length byte. Id 4001 has its length at 1 and text at 2
  // to 15, which puts the length of 4002 at 16.
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 14);
  EXPECT_EQ(std::memcmp(p + 2, "Out of memory.", 14), 0);
  EXPECT_EQ(p[16], 10);
  // Sixteen length bytes, one for each slot even when empty, plus the two texts: 40 in all.
  EXPECT_EQ(SizeofResource(module, block), 16u + 14 + 10);
  UnlockResource(mem);
  FreeResource(mem);

  // A block registered as bytes serves LoadString.
  const BYTE raw[] = {0, 3, 'O', 'n', 'e', 3, 'T', 'w', 'o', 40};  // the last length runs past the end
  HINSTANCE other(0x2224);
  const ResourceEntry entry = {RT_STRING, MAKEINTRESOURCE(1), raw, sizeof raw};
  KernelRegisterResources(other, &entry, 1);
  char buf[32];
  // Block 1 holds ids 0 to 15, so "One" is id 1. Id 3 claims 40 characters with none left, and id
  // 9 lies past the data.
  EXPECT_EQ(LoadString(other, 1, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "One");
  EXPECT_EQ(LoadString(other, 3, buf, sizeof buf), 0);  // cut to the block's bytes
  EXPECT_EQ(LoadString(other, 9, buf, sizeof buf), 0);
}

}  // namespace
