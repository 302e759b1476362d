// KERNEL: global and local memory, and (added by the KERNEL layer) files,
// INI files, resources, atoms, modules and the clock.
#pragma once

#include <win16/types.h>

#pragma GCC visibility push(default)

// ---- Global memory -------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// GlobalFlags: the low byte is the lock count.
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL mem);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
UINT GlobalFlags(HGLOBAL mem);
HGLOBAL GlobalDiscard(HGLOBAL mem);
HGLOBAL GlobalLRUNewest(HGLOBAL mem);
HGLOBAL GlobalLRUOldest(HGLOBAL mem);
DWORD GlobalCompact(DWORD minFree);
// Win16 takes a selector; here the far pointer a GlobalLock returned (or any
// pointer into the block) stands for it. The low word of the result is the
// handle, the high word is nonzero when one was found.
DWORD GlobalHandle(const void* pointerIntoBlock);
#define GlobalPtrHandle(lp) ((HGLOBAL)LOWORD(GlobalHandle(lp)))
#define GlobalLockPtr(lp) ((BOOL)GlobalLock(GlobalPtrHandle(lp)))
#define GlobalUnlockPtr(lp) GlobalUnlock(GlobalPtrHandle(lp))
#define GlobalAllocPtr(flags, cb) (GlobalLock(GlobalAlloc((flags), (cb))))
#define GlobalFreePtr(lp) (GlobalUnlockPtr(lp), (BOOL)GlobalFree(GlobalPtrHandle(lp)))

// ---- Local memory (the data segment's heap) --------------------------------
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF

HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
HLOCAL LocalFree(HLOCAL mem);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
UINT LocalSize(HLOCAL mem);
UINT LocalFlags(HLOCAL mem);

// ---- Test hooks -------------------------------------------------------------
// Makes the n-th global or local allocation from now fail (1 = the next one);
// 0 turns the hook off.
void KernelTestFailAllocation(unsigned nth);
// Discards every discardable block that is not locked, as low memory would.
void KernelTestDiscardAll();
// Number of live global blocks, for leak checks in tests.
unsigned KernelTestLiveGlobalBlocks();

#pragma GCC visibility pop

#pragma GCC visibility push(default)

// ---- Resources compiled into a module -------------------------------------
// Each module keeps its string table (and, as the resource kinds arrive, its
// other resources) as data in one place and registers it once, before the
// first LoadString, with the instance handle its code passes around.
struct StringResource {
  UINT id;
  const char* text;
};
void KernelRegisterStringTable(HINSTANCE module, const StringResource* entries, size_t count);
// Copies the string into buffer (at most size - 1 characters and the
// terminating zero); returns the number of characters copied, 0 when the
// id is not in the module's table or the buffer has no room.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size);

#pragma GCC visibility pop
