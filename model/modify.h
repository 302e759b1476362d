// The editing engine's request record and entry. Until the engine and its
// undo ring are built, Modify is its least form: it does kind 15 with
// subOperation 3 (move the selected objects of every layer to the end of the
// current layer), which the layer commands need, without keeping old
// versions for undo; every other kind changes nothing and returns 0.
#pragma once

#include <cstdint>

#include "model/coord.h"

// Given each selected object's old version; writes the replacement into the
// atom buffer.
using EditCallback = uint16_t (*)(const uint16_t* oldVersion);

struct ModifyRequest {
  uint16_t unused1;
  uint16_t copyMode;
  uint16_t unused2[2];
  Coord centreX;
  Coord centreY;
  double scaleX;
  double scaleY;
  double sine;
  double cosine;
  double angle;
  double sine1;
  double cosine1;
  uint16_t scaleLineWidths;
  Coord skewBox[4];
  uint16_t skewMode;
  Coord skewAmount;
  uint16_t mirrorHandle;
  uint16_t subOperation;
  Coord mirrorBox[4];
  EditCallback editCallback;
};

enum ModifyKind : int16_t { MK_ARRANGE = 15 };
enum ArrangeOperation : uint16_t { AO_TO_CURRENT_LAYER = 3 };

// 0 on success, a store status above 0x4000 on failure.
uint16_t Modify(int16_t kind, ModifyRequest* request);
