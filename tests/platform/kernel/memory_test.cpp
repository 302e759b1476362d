/*
 * Exercises the Win16 global and local heaps through their handles: lock counts, flags, resizing,
 * discarding and the answers for bad handles. Blocks are allocated and freed within one test, so
 * the tests need no order among themselves. KernelTestFailAllocation and KernelTestDiscardAll
 * bring about on demand the failures and discards that low memory would cause.
 */
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>

namespace {

TEST(GlobalMemory, LockCountsAndFlags) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 100);
  ASSERT_TRUE(h);
  EXPECT_EQ(GlobalSize(h), 100u);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);
  void* p1 = GlobalLock(h);
  void* p2 = GlobalLock(h);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1, p2);
  // The lock count sits in the low bits of the flags word, so two locks read as 2 while
  // GMEM_DISCARDABLE stays set beside it.
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDABLE);
  EXPECT_TRUE(GlobalUnlock(h));   // still locked once
  EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
  EXPECT_EQ(GlobalFree(h), HGLOBAL());
}

TEST(GlobalMemory, LockedBlockNeverMovesUnlockedOneKeepsItsBytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  std::memcpy(p, "0123456789abcdef", 16);
  // Growing past the block's size while locked must fail and leave it intact.
  EXPECT_FALSE(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE));
  // This second lock only checks the address, but it raises the count to two; both unlocks must
  // follow before the block may move.
  EXPECT_EQ(GlobalLock(h), p);
  GlobalUnlock(h);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  auto* q = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(q, "0123456789abcdef", 16), 0);
  // Growth clears just the new bytes: offset 16 is the first of them, 1048575 the last.
  EXPECT_EQ(q[16], 0);
  EXPECT_EQ(q[(1 << 20) - 1], 0);
  GlobalUnlock(h);
  // Shrinking keeps the address.
  q = static_cast<unsigned char*>(GlobalLock(h));
  // The block is locked here, yet shrinking succeeds because its address does not change.
  EXPECT_EQ(GlobalReAlloc(h, 8, 0), h);
  EXPECT_EQ(GlobalLock(h), q);
  EXPECT_EQ(GlobalSize(h), 8u);
  GlobalUnlock(h);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(GlobalMemory, ModifyChangesFlagsOnly) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 40);
  // GMEM_MODIFY makes the size argument irrelevant, so 0 does not shrink the block.
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE), h);
  EXPECT_EQ(GlobalSize(h), 40u);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDABLE);
  GlobalFree(h);
}

TEST(GlobalMemory, FailureInjectionHitsTheNthAllocation) {
  // The injected failure strikes once, counted from this call: the third allocation succeeds
  // again.
  KernelTestFailAllocation(2);
  HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 10);
  HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 10);
  HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, 10);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
  GlobalFree(a);
  GlobalFree(c);
}

TEST(GlobalMemory, DiscardSparesLockedAndNonDiscardableBlocks) {
  HGLOBAL discardable = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
  HGLOBAL locked = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
  HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE, 64);
  GlobalLock(locked);
  KernelTestDiscardAll();
  EXPECT_TRUE(GlobalFlags(discardable) & GMEM_DISCARDED);
  // The handle outlives its discarded memory, which is why it can be reallocated below.
  EXPECT_EQ(GlobalLock(discardable), nullptr);
  EXPECT_EQ(GlobalSize(discardable), 0u);
  EXPECT_FALSE(GlobalFlags(locked) & GMEM_DISCARDED);
  EXPECT_FALSE(GlobalFlags(plain) & GMEM_DISCARDED);
  // Reallocating a discarded block brings it back.
  EXPECT_EQ(GlobalReAlloc(discardable, 32, GMEM_MOVEABLE), discardable);
  EXPECT_NE(GlobalLock(discardable), nullptr);
  GlobalUnlock(discardable);
  GlobalUnlock(locked);
  for (HGLOBAL h : {discardable, locked, plain}) GlobalFree(h);
}

TEST(GlobalMemory, HandleFromPointerAndBadHandles) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 256);
  auto* p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(GlobalPtrHandle(p + 100), h);
  GlobalUnlock(h);
  GlobalFree(h);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(HGLOBAL(0xFFFF)), 0u);
  // GlobalFree hands back the handle on failure and a null one on success.
  EXPECT_EQ(GlobalFree(HGLOBAL(0xFFFF)), HGLOBAL(0xFFFF));
  EXPECT_FALSE(GlobalAlloc(GMEM_MOVEABLE, 0x7FFFFFFF));
}

TEST(LocalMemory, BehavesLikeGlobalWithinItsSegment) {
  HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 10);
  ASSERT_TRUE(h);
  EXPECT_EQ(LocalSize(h), 10u);
  EXPECT_NE(LocalLock(h), nullptr);
  LocalUnlock(h);
  EXPECT_FALSE(LocalAlloc(LMEM_MOVEABLE, 0xFFFF));
  LocalFree(h);
}

}  // namespace
