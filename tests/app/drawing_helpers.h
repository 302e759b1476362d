// Drawing content for the document and file dialog tests: a rectangle drawn
// as the tool would, and the live records of the layers as the user sees
// them (flags and undo masks cleared).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../model/enginefixture.h"
#include "model/shapebuild.h"

inline void DrawRectangleAt(Coord x) {
  ShapeRequest rq{};
  rq.shapeKind = SK_RECTANGLE;
  rq.x1 = x;
  rq.x2 = Coord(x + 500);
  rq.y1 = -1000;
  rq.y2 = -500;
  ASSERT_LT(ShapeBuild(kShapeBuildEvent, &rq), 0x4000);
}

inline Drawing ShownDrawing() {
  Drawing d;
  for (int16_t n = LIST_FIRST_LAYER; n <= LIST_LAST_LAYER; ++n) {
    if (!ListDescriptorOf(n)->inUse) continue;
    for (uint16_t* r : EngineTest::Live(n)) {
      std::vector<uint16_t> w(r, r + AtomLength(r));
      SetAtomFlagByte(w.data(), 0);
      SetUndoMask(w.data(), 0);
      d[n].push_back(w);
    }
  }
  return d;
}
