// Resources the application allocates at start-up and keeps for the run.
#pragma once

#include <win16/win16.h>

// The shared atom buffer: one moveable global block of 32768 bytes in which
// commands, tools, the editing engine and the store build records. It is
// locked only around each use.
extern HGLOBAL AtomBuffer;
constexpr DWORD kAtomBufferBytes = 32768;

// Allocates the atom buffer when it is missing; 0 on success, 1 when memory fails.
UINT AllocAtomBuffer();
void FreeAtomBuffer();

// The sample buffer the fill dialogs build their sample's records in: an
// 18-byte header, then the records. The dialogs allocate it; 0 while none.
extern HGLOBAL SampleBuffer;
constexpr DWORD kSampleHeaderBytes = 18;
