// Starts the benchmarks' drawings afresh: an empty store with one layer,
// made current, and (for the editing benchmarks) a fresh undo ring.
#pragma once

#include <cstdint>

#include "base/atombuffer.h"
#include "model/liststore.h"
#include "model/modify.h"

inline void StartEmptyDrawing(int16_t layer) {
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  rq.list = layer;
  ListMgr(LM_CREATE, &rq);
  ListCurrentLayer = layer;
}

inline void StartEmptyDrawingWithEngine(int16_t layer) {
  StartEmptyDrawing(layer);
  AllocAtomBuffer();
  Modify(MK_FREE, nullptr);
  Modify(MK_INITIALISE, nullptr);
}
