/*
 * Holds the shared atom buffer; freeing clears the handle, so a later allocation starts afresh
 * with zeroed memory.
 */
#include "base/atombuffer.h"

HGLOBAL AtomBuffer;
HGLOBAL SampleBuffer;

UINT AllocAtomBuffer() {
  if (AtomBuffer) return 0;
  AtomBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kAtomBufferBytes);
  return AtomBuffer ? 0 : 1;
}

void FreeAtomBuffer() {
  if (AtomBuffer) GlobalFree(AtomBuffer);
  AtomBuffer = HGLOBAL();
}
