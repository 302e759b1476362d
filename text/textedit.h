// The state of the one text block open in the editor, and the operations on
// its edit buffer that the layout and the object operations share with it.
// The edit buffer has the atom buffer's layout: word 0 counts the words in
// use (the object's length + 1), the text object follows.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "base/coord.h"

// Bytes of the edit buffer.
constexpr DWORD kEditBufferBytes = 0x7F00;

// Flags of TextEditState.
enum TextEditFlagBits : uint8_t {
  kEditCaretAtWrappedEnd = 0x01,  // the caret stands at the end of a wrapped line
  kEditPointText = 0x02,          // lines never wrap
  kEditGrowthRefused = 0x04,      // a frame growth was refused
  kEditWordSelection = 0x08,      // extended word-wise: its last space stays when typing replaces it
};

// A frame's edges in drawing units.
struct EditFrame {
  Coord left, top, right, bottom;
};

struct TextEditState {
  uint16_t* object;         // the text object in the edit buffer; null while none is open
  CoordPoint origin;        // for a new block
  uint16_t lastKey;
  uint16_t inserted;        // 1 when the last insertion went in
  uint16_t* buffer;         // the edit buffer: its word count
  EditFrame frame;          // the frame being shown
  uint16_t* prevLineFirst;
  uint16_t* prevLineRun;
  uint16_t* prevLineLast;
  int16_t prevLineWidth;
  uint16_t* lineFirst;
  uint16_t* lineRun;
  uint16_t* caret;          // the character the caret follows; null before the first
  uint16_t* caretRun;
  uint16_t* insertRun;
  uint16_t* block;          // the line atom being edited
  uint16_t* anchor;         // the other end of the selection; null without one
  int16_t lineWidth;
  uint8_t flags;
  uint16_t frameState;      // 0 not drawn, 1 drawn, 2 to be redrawn
  HDC xorDc;
  POINT handles[8];
  HGLOBAL bufferHandle;
};

// Rewrites the buffer's word count from the object's length.
void UpdateEditBufferCount(TextEditState* state);
// Removes the atoms from `from` up to `to` (the line atom's end for null) out
// of the edited object, shrinking the line atom, the object and the count.
void RemoveAtomRange(TextEditState* state, uint16_t* from, uint16_t* to);

// The safety copy of the edited line atom before a frame resize. Save: 0,
// or 1 when memory failed (message shown). Restore puts it back, shows the
// "too far off page" message and reads the caret marks again.
int SaveBlockCopy(TextEditState* state, HGLOBAL* copy);
void RestoreBlockCopy(TextEditState* state, HGLOBAL copy);
// Reads the caret (0x02) and anchor (0x40) marks of the block into the
// state and clears them.
void ReadCaretMarks(TextEditState* state);

// Grows the edited frame by amount downwards (or upwards) within the
// drawing; 1 and flag kEditGrowthRefused when it would leave it.
int GrowFrameVertically(TextEditState* state, int16_t amount, int downward);
