// The selection manager's request record and entry. The selection is a set
// of flag bits in the records (0x20 selected, 0x10 open for point editing).
// Until the selection manager is built, SelectObjects is its least form: it
// does kind 22, deselecting the objects of a range of lists, which the layer
// commands need, and kind 0, deselecting everything, which undo and redo
// need; every other kind changes nothing and returns 0.
#pragma once

#include <cstdint>

struct SelectionQuery {
  uint16_t extend;
  uint16_t marks;
  void* data;
  uint16_t count;
  int16_t box[4];   // xmin, ymax, xmax, ymin
  int16_t firstList;
  int16_t lastList;
  void* buffer;
  uint16_t handle;
  uint16_t segment;
  uint16_t hit;
  uint16_t selectedPoint;
  uint16_t curve;
  uint16_t colourChoice;
  uint8_t options;
};

enum SelectKind : int16_t { SK_DESELECT_ALL = 0, SK_DESELECT_LISTS = 22 };

// What kind of selection exists: whole objects, or points of objects open
// for point editing. The edit commands (Cut, Copy, the point keys) read them.
extern int16_t ObjectsSelected;
extern int16_t PointsSelected;

// 0 or 1 (the last store status) on success, above 0x4000 after a store error.
uint16_t SelectObjects(int16_t kind, SelectionQuery* query);
