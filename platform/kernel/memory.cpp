// Global and local memory. Each heap is a table of blocks addressed by
// 16-bit handles. A block's bytes move only when it is reallocated while
// unlocked (then it always moves, so a stale pointer is caught by the
// sanitizers); a locked block never moves, so growing one past its
// capacity fails as it would for a fixed block in Windows.
#include <win16/kernel.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

struct Block {
  uint8_t* data = nullptr;
  DWORD size = 0;
  DWORD capacity = 0;
  UINT flags = 0;
  unsigned lockCount = 0;
  bool inUse = false;
  bool discarded = false;
  uint32_t lruStamp = 0;
};

// Allocations larger than this fail: the 386 enhanced-mode limit of one block.
constexpr DWORD kMaxGlobalBlock = 16u * 1024 * 1024 - 64 * 1024;
constexpr DWORD kMaxLocalBlock = 0xFFF0;

unsigned g_failCountdown = 0;  // allocations until the next injected failure
unsigned g_failRun = 0;        // failures still to come right after it
uint32_t g_lruClock = 0;

bool InjectedFailure() {
  if (g_failCountdown == 0) return false;
  if (--g_failCountdown > 0) return false;
  if (g_failRun > 0) {
    --g_failRun;
    g_failCountdown = 1;
  }
  return true;
}

class Heap {
 public:
  explicit Heap(DWORD maxBlock) : maxBlock_(maxBlock) { blocks_.resize(1); }

  uint16_t Alloc(UINT flags, DWORD bytes) {
    if (bytes > maxBlock_ || InjectedFailure()) return 0;
    uint16_t handle = FreeSlot();
    if (handle == 0) return 0;
    Block& b = blocks_[handle];
    b = Block{};
    b.flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE | GMEM_NOTIFY | GMEM_ZEROINIT);
    b.inUse = true;
    b.lruStamp = ++g_lruClock;
    // A moveable block of size 0 starts out discarded, as in Windows.
    if (bytes == 0 && (flags & GMEM_MOVEABLE)) {
      b.discarded = true;
      return handle;
    }
    if (!Reserve(b, bytes, (flags & GMEM_ZEROINIT) != 0)) {
      b.inUse = false;
      lowestFree_ = std::min<size_t>(lowestFree_, handle);
      return 0;
    }
    b.size = bytes;
    return handle;
  }

  uint16_t ReAlloc(uint16_t handle, DWORD bytes, UINT flags) {
    Block* b = Find(handle);
    if (!b) return 0;
    if (flags & GMEM_MODIFY) {
      b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
      if (flags & GMEM_MOVEABLE) b->flags |= GMEM_MOVEABLE;
      return handle;
    }
    if (bytes == 0) {
      // Size 0 with GMEM_MOVEABLE discards an unlocked moveable block.
      if (!(flags & GMEM_MOVEABLE) || b->lockCount > 0 || !(b->flags & GMEM_MOVEABLE)) return 0;
      Discard(*b);
      return handle;
    }
    if (bytes > maxBlock_ || InjectedFailure()) return 0;
    if (bytes <= b->capacity && !b->discarded) {
      if (bytes > b->size) std::memset(b->data + b->size, 0, b->capacity - b->size);
      b->size = bytes;
      return handle;
    }
    // A locked block never moves; nor does a fixed one unless the caller allows it.
    if (b->lockCount > 0) return 0;
    if (!(b->flags & GMEM_MOVEABLE) && !(flags & GMEM_MOVEABLE) && !b->discarded) return 0;
    uint8_t* old = b->data;
    DWORD oldSize = b->discarded ? 0 : b->size;
    b->data = nullptr;
    b->capacity = 0;
    if (!Reserve(*b, bytes, true)) {
      b->data = old;
      b->capacity = oldSize;
      return 0;
    }
    if (old) std::memcpy(b->data, old, std::min(oldSize, bytes));
    if (old) byAddress_.erase(old);
    std::free(old);
    b->size = bytes;
    b->discarded = false;
    return handle;
  }

  uint16_t Free(uint16_t handle) {
    Block* b = Find(handle);
    if (!b) return handle;
    Release(*b);
    *b = Block{};
    ++freed_;
    lowestFree_ = std::min<size_t>(lowestFree_, handle);
    return 0;
  }

  void* Lock(uint16_t handle) {
    Block* b = Find(handle);
    if (!b || b->discarded) return nullptr;
    if (b->lockCount < 0xFF) ++b->lockCount;
    b->lruStamp = ++g_lruClock;
    return b->data;
  }

  BOOL Unlock(uint16_t handle) {
    Block* b = Find(handle);
    if (!b) return FALSE;
    if (b->lockCount > 0) --b->lockCount;
    return b->lockCount > 0;
  }

  DWORD Size(uint16_t handle) {
    Block* b = Find(handle);
    return (b && !b->discarded) ? b->size : 0;
  }

  UINT Flags(uint16_t handle) {
    Block* b = Find(handle);
    if (!b) return 0;
    UINT f = static_cast<UINT>(b->lockCount & GMEM_LOCKCOUNT);
    if (b->flags & GMEM_DISCARDABLE) f |= GMEM_DISCARDABLE;
    if (b->flags & GMEM_DDESHARE) f |= GMEM_DDESHARE;
    if (b->discarded) f |= GMEM_DISCARDED;
    return f;
  }

  uint16_t Touch(uint16_t handle, bool newest) {
    Block* b = Find(handle);
    if (!b) return 0;
    b->lruStamp = newest ? ++g_lruClock : 0;
    return handle;
  }

  void DiscardAll() {
    for (Block& b : blocks_)
      if (b.inUse && !b.discarded && b.lockCount == 0 && (b.flags & GMEM_DISCARDABLE)) Discard(b);
  }

  // The block whose bytes hold p, 0 when none does.
  uint16_t HandleOf(const void* p) const {
    auto* byte = static_cast<const uint8_t*>(p);
    auto it = byAddress_.upper_bound(byte);
    if (it == byAddress_.begin()) return 0;
    --it;
    const Block& b = blocks_[it->second];
    return byte < b.data + std::max<DWORD>(b.capacity, 1) ? it->second : 0;
  }

  // Bytes from p to the end of the block holding p, -1 when none does.
  int64_t BytesFrom(const void* p) const {
    uint16_t h = HandleOf(p);
    if (!h) return -1;
    const Block& b = blocks_[h];
    auto offset = static_cast<DWORD>(static_cast<const uint8_t*>(p) - b.data);
    return offset < b.size ? int64_t(b.size - offset) : 0;
  }

  unsigned Live() const {
    unsigned n = 0;
    for (const Block& b : blocks_) n += b.inUse ? 1 : 0;
    return n;
  }

 private:
  Block* Find(uint16_t handle) {
    if (handle == 0 || handle >= blocks_.size() || !blocks_[handle].inUse) return nullptr;
    return &blocks_[handle];
  }

  uint16_t FreeSlot() {
    // Reuse freed slots only after a while, so a stale handle is unlikely to
    // name a new block at once.
    if (freed_ > 256 || blocks_.size() >= 0xFFFF) {
      // The search starts at the lowest slot that can be free, so a heap of
      // many blocks does not scan its used ones on every allocation.
      for (size_t i = lowestFree_; i < blocks_.size(); ++i)
        if (!blocks_[i].inUse) {
          freed_ = freed_ > 0 ? freed_ - 1 : 0;
          lowestFree_ = i + 1;
          return static_cast<uint16_t>(i);
        }
      lowestFree_ = blocks_.size();
      if (blocks_.size() >= 0xFFFF) return 0;
    }
    blocks_.emplace_back();
    return static_cast<uint16_t>(blocks_.size() - 1);
  }

  // Every block gets at least one byte, so a lock of a live block is never
  // null. As in Windows, only GMEM_ZEROINIT promises zeroed bytes: a large
  // block that is about to be written whole is not cleared first.
  bool Reserve(Block& b, DWORD bytes, bool zero) {
    DWORD capacity = std::max<DWORD>(bytes, 1);
    b.data = static_cast<uint8_t*>(zero ? std::calloc(capacity, 1) : std::malloc(capacity));
    if (!b.data) return false;
    b.capacity = capacity;
    byAddress_[b.data] = static_cast<uint16_t>(&b - blocks_.data());
    return true;
  }

  // Frees a block's bytes and forgets their address.
  void Release(Block& b) {
    if (b.data) byAddress_.erase(b.data);
    std::free(b.data);
    b.data = nullptr;
  }

  void Discard(Block& b) {
    Release(b);
    b.capacity = 0;
    b.size = 0;
    b.discarded = true;
  }

  std::vector<Block> blocks_;
  std::map<const uint8_t*, uint16_t> byAddress_;  // each block's bytes by their address
  DWORD maxBlock_;
  unsigned freed_ = 0;
  size_t lowestFree_ = 1;  // no slot below this one is free
};

Heap& GlobalHeap() {
  static Heap heap(kMaxGlobalBlock);
  return heap;
}

Heap& LocalHeap() {
  static Heap heap(kMaxLocalBlock);
  return heap;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return HGLOBAL(GlobalHeap().Alloc(flags, bytes)); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
  return HGLOBAL(GlobalHeap().ReAlloc(mem.value, bytes, flags));
}
HGLOBAL GlobalFree(HGLOBAL mem) { return HGLOBAL(GlobalHeap().Free(mem.value)); }
void* GlobalLock(HGLOBAL mem) { return GlobalHeap().Lock(mem.value); }
BOOL GlobalUnlock(HGLOBAL mem) { return GlobalHeap().Unlock(mem.value); }
DWORD GlobalSize(HGLOBAL mem) { return GlobalHeap().Size(mem.value); }
UINT GlobalFlags(HGLOBAL mem) { return GlobalHeap().Flags(mem.value); }
HGLOBAL GlobalDiscard(HGLOBAL mem) { return GlobalReAlloc(mem, 0, GMEM_MOVEABLE); }
HGLOBAL GlobalLRUNewest(HGLOBAL mem) { return HGLOBAL(GlobalHeap().Touch(mem.value, true)); }
HGLOBAL GlobalLRUOldest(HGLOBAL mem) { return HGLOBAL(GlobalHeap().Touch(mem.value, false)); }
DWORD GlobalCompact(DWORD) { return kMaxGlobalBlock; }
DWORD GlobalHandle(const void* pointerIntoBlock) {
  if (!pointerIntoBlock) return 0;
  uint16_t h = GlobalHeap().HandleOf(pointerIntoBlock);
  return h ? MAKELONG(h, h) : 0;
}

HLOCAL LocalAlloc(UINT flags, UINT bytes) { return HLOCAL(LocalHeap().Alloc(flags, bytes)); }
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags) { return HLOCAL(LocalHeap().ReAlloc(mem.value, bytes, flags)); }
HLOCAL LocalFree(HLOCAL mem) { return HLOCAL(LocalHeap().Free(mem.value)); }
void* LocalLock(HLOCAL mem) { return LocalHeap().Lock(mem.value); }
BOOL LocalUnlock(HLOCAL mem) { return LocalHeap().Unlock(mem.value); }
UINT LocalSize(HLOCAL mem) { return static_cast<UINT>(LocalHeap().Size(mem.value)); }
UINT LocalFlags(HLOCAL mem) { return LocalHeap().Flags(mem.value); }

void KernelTestFailAllocation(unsigned nth) {
  g_failCountdown = nth;
  g_failRun = 0;
}
void KernelTestFailAllocations(unsigned nth, unsigned count) {
  g_failCountdown = count ? nth : 0;
  g_failRun = count ? count - 1 : 0;
}
void KernelTestDiscardAll() {
  GlobalHeap().DiscardAll();
  LocalHeap().DiscardAll();
}
unsigned KernelTestLiveGlobalBlocks() { return GlobalHeap().Live(); }

int64_t KernelBlockBytesFrom(const void* p) {
  if (!p) return 0;
  int64_t n = GlobalHeap().BytesFrom(p);
  return n >= 0 ? n : LocalHeap().BytesFrom(p);
}
