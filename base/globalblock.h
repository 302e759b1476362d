// Scoped guards over global memory blocks, so that a long routine with many
// ways out cannot forget to unlock or free one.
#pragma once

#include <win16/win16.h>

// A lock held on a block for the length of one operation: unlocked on every
// way out when the lock was had.
struct GlobalLockRef {
  HGLOBAL handle{};
  void* data = nullptr;
  GlobalLockRef() = default;
  explicit GlobalLockRef(HGLOBAL h) { Lock(h); }
  GlobalLockRef(const GlobalLockRef&) = delete;
  GlobalLockRef& operator=(const GlobalLockRef&) = delete;
  ~GlobalLockRef() { Release(); }
  // Locks h in place of what was held; false when the lock was not had.
  bool Lock(HGLOBAL h) {
    Release();
    handle = h;
    data = h ? GlobalLock(h) : nullptr;
    return data != nullptr;
  }
  void Release() {
    if (data) GlobalUnlock(handle);
    data = nullptr;
  }
  template <typename T>
  T* As() const {
    return static_cast<T*>(data);
  }
};

// A block owned for the length of one operation: freed on every way out
// unless Release hands it on to the caller.
struct OwnedGlobal {
  HGLOBAL handle;
  explicit OwnedGlobal(HGLOBAL h = HGLOBAL()) : handle(h) {}
  OwnedGlobal(const OwnedGlobal&) = delete;
  OwnedGlobal& operator=(const OwnedGlobal&) = delete;
  ~OwnedGlobal() {
    if (handle) GlobalFree(handle);
  }
  HGLOBAL Release() {
    HGLOBAL h = handle;
    handle = HGLOBAL();
    return h;
  }
};
