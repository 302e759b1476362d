// The state of the one text block open in the editor, and the operations on
// its edit buffer that the layout and the object operations share with it.
// The edit buffer has the atom buffer's layout: word 0 counts the words in
// use (the object's length + 1), the text object follows.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "base/coord.h"
#include "text/upcalls.h"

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
  RECT shownArea;           // the frame and its handles as last drawn, in the view's pixels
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

// ---- The editing engine --------------------------------------------------------------

// TextEditCommand operations.
enum TextEditOp : int16_t {
  kEditStart = 0,          // allocate the edit buffer, clear the state
  kEditNewBlock = 1,       // build an empty block from the frame and the current attributes
  kEditInsert = 2,         // insert lastKey at the caret
  kEditCommitNew = 3,      // record a new block (draw)
  kEditCommitEdited = 4,   // record an edited block in place of its object
  kEditBackspace = 5,
  kEditDelete = 6,
  kEditReadMarks = 7,      // read the caret and anchor marks back and place the caret
  kEditInsertWithAttributes = 8,  // insert behind a copy of the caret's run given the pending changes
};
// 0, or the status of a refusal (its message shown).
uint16_t TextEditCommand(int16_t op, TextEditState* state, uint16_t mask);
// Frees the edit buffer and clears the state.
void EndTextEditing(TextEditState* state);


// Records the caret's line and the line above it; character null puts the
// caret before the first character.
void LocateCaret(TextEditState* state, uint16_t* character);
// Removes the selected characters and the runs and style atoms among them,
// keeping those in force after the range; the paragraph is re-wrapped and
// the caret follows the character before the range.
void DeleteSelectedCharacters(TextEditState* state);

// Caret directions as the tool dispatcher gives them.
enum CaretDirection : int16_t {
  kCaretUp = 1, kCaretDown = 2, kCaretRight = 3, kCaretLeft = 4, kCaretHome = 5, kCaretEnd = 6,
};
void MoveCaret(TextEditState* state, int16_t direction, int extend, int wordWise);

// The character whose cell centre lies nearest to the point; 1 when the
// caret goes after it, 0 before it, -1 when the block has no character.
int HitTestCharacter(uint16_t* object, Coord x, Coord y, uint16_t** character);
// Mouse selection modes.
enum MouseSelectMode : int16_t {
  kMousePlace = 0,         // the caret to the point, no selection
  kMouseExtend = 1,        // the selection from the press point to the point
  kMouseExtendWords = 2,   // as 1, word by word
  kMouseSelectWord = 3,    // the word around the caret
};
struct MouseSelectRequest {
  CoordPoint press;
  CoordPoint point;
};
void SelectByMouse(int16_t mode, const MouseSelectRequest* request, TextEditState* state);

// Widens the frame of point text by amount on the side of the alignment.
void GrowFrameWidth(TextEditState* state, uint8_t alignment, int32_t amount);

// ---- Drawing over the active view ------------------------------------------------------

// The active view's DC in NOT-XOR mode, clipped to its drawing area and
// mapped for it; 0 without an active view. Released by ReleaseXorViewDC.
HDC GetXorViewDC();
void ReleaseXorViewDC(HDC dc);
// Where the caret stands (the bottom of its line) and its height.
CoordPoint CaretPlacement(TextEditState* state, int16_t* size);
enum CaretMode : int16_t { kCaretShow = 0, kCaretHide = 1, kCaretShowAndScroll = 2 };
// Draws or removes the caret; showing a shown caret does nothing.
void ShowCaret(int16_t mode, TextEditState* state);
// One rectangle per line over the characters from `from` to `to` (both
// included), exclusive-or'ed onto the view.
void XorSelectionHighlight(uint16_t* line, uint16_t* from, uint16_t* to, int16_t size, int16_t options);
enum HighlightMode : int16_t { kHighlightShow = 0, kHighlightHide = 1 };
// Removes the highlight on the screen and, to show, draws that of the
// selected characters; the Cut and Copy buttons follow the selection.
void UpdateSelectionHighlight(int16_t mode, TextEditState* state, uint16_t* oldCaret);
// Draws the frame and its eight handles (frameState 0 or 2), or erases it
// (frameState 1): the area where it was last drawn is painted white and
// repainted, so that the drawing under it comes back.
void ShowTextFrame(TextEditState* state);
// Asks for a repaint where the frame and its handles were last drawn (the
// handles stand outside the block's box), for when the block changes.
void InvalidateShownFrame(const TextEditState* state);

