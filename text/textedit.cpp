// The edit buffer's bookkeeping, the safety copy of the edited block and
// the vertical growth of its frame.
#include "text/textedit.h"

#include <cstring>

#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "model/atoms.h"
#include "text/textlayout.h"
#include "text/textobject.h"

void UpdateEditBufferCount(TextEditState* state) {
  if (state->buffer && state->object) SetAtomWord(state->buffer, 0, uint16_t(AtomLength(state->object) + 1));
}

// Everything behind the range slides down, so pointers to atoms at or after `from`, the caret and
// anchor included, must be found again by the caller.
void RemoveAtomRange(TextEditState* state, uint16_t* from, uint16_t* to) {
  uint16_t* object = state->object;
  uint16_t* line = state->block;
  if (!object || !line) return;
  uint16_t* lineEnd = LineAtomEnd(line);
  if (!to) to = lineEnd;
  // The line's header can't be removed, and an empty or reversed range changes nothing.
  if (from < line + kTextLineHeaderWords || to > lineEnd || from >= to) return;
  uint16_t* objectEnd = object + AtomLength(object);
  uint16_t words = uint16_t(to - from);
  // The tail reaches to the object's end, beyond this line atom. It may overlap its destination,
  // hence memmove, and its size relies on the end taken before the lengths shrink.
  std::memmove(from, to, size_t(objectEnd - to) * 2);
  SetAtomLength(line, uint16_t(AtomLength(line) - words));
  SetAtomLength(object, uint16_t(AtomLength(object) - words));
  UpdateEditBufferCount(state);
}

namespace {

void MarkCaretAndAnchor(TextEditState* state, int set) {
  for (uint16_t* c : {state->caret, state->anchor}) {
    if (!c) continue;
    uint8_t mark = c == state->caret ? kCharCaretMark : kCharAnchorMark;
    SetAtomFlagByte(c, set ? uint8_t(AtomFlagByte(c) | mark) : uint8_t(AtomFlagByte(c) & ~mark));
  }
}

}  // namespace

// On success the caller owns the handle, which RestoreBlockCopy frees. Without a block the result
// is also 0, but the handle stays null and restoring it does nothing.
int SaveBlockCopy(TextEditState* state, HGLOBAL* copy) {
  *copy = HGLOBAL();
  uint16_t* line = state->block;
  if (!line) return 0;
  DWORD bytes = (DWORD(AtomLength(line)) + 2) * 2;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  uint16_t* words = block ? static_cast<uint16_t*>(GlobalLock(block)) : nullptr;
  if (!words) {
    if (block) GlobalFree(block);
    ErrorBox(IDS_CAP_TEXT, IDS_OUT_OF_MEMORY, nullptr, -1, MB_ICONEXCLAMATION);
    return 1;
  }
  // The marks sit in the live block only while it is copied, so the copy remembers caret and
  // anchor without pointers.
  MarkCaretAndAnchor(state, 1);
  std::memcpy(words, line, size_t(AtomLength(line)) * 2);
  MarkCaretAndAnchor(state, 0);
  GlobalUnlock(block);
  *copy = block;
  return 0;
}

void RestoreBlockCopy(TextEditState* state, HGLOBAL copy) {
  if (!copy) return;
  ErrorBox(IDS_CAP_TEXT, IDS_TEXT_TOO_FAR_OFF_PAGE, nullptr, -1, MB_ICONEXCLAMATION);
  const uint16_t* saved = static_cast<const uint16_t*>(GlobalLock(copy));
  // A resize moves characters but never changes the block's length.
  if (saved && state->block && AtomLength(saved) == AtomLength(state->block)) {
    std::memcpy(state->block, saved, size_t(AtomLength(saved)) * 2);
    // The copied words bring the marks back with them; this turns them into pointers and clears
    // them from the block.
    ReadCaretMarks(state);
  }
  GlobalUnlock(copy);
  GlobalFree(copy);
}

// Both pointers start as null, so a block without marks ends with the caret before the first
// character and no selection.
void ReadCaretMarks(TextEditState* state) {
  state->caret = state->anchor = nullptr;
  uint16_t* line = state->block;
  if (!line) return;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) {
    uint8_t flags = AtomFlagByte(c);
    if (flags & kCharCaretMark) state->caret = c;
    if (flags & kCharAnchorMark) state->anchor = c;
    SetAtomFlagByte(c, uint8_t(flags & ~(kCharCaretMark | kCharAnchorMark)));
  }
}

// Y grows upwards: a bottom of 500 grown by 200 becomes 300, while a top gains the amount. Limits
// are tested in 32 bits before anything is written, so a refusal leaves the frame as it was.
// Characters are not moved.
int GrowFrameVertically(TextEditState* state, int16_t amount, int downward) {
  uint16_t* line = state->block;
  if (!line) return 0;
  if (downward) {
    int32_t bottom = int32_t(AtomShort(line, kP3Y)) - amount;
    if (bottom < kLowestTextCoord) {
      state->flags |= kEditGrowthRefused;
      return 1;
    }
    // Points 3 and 4 share the bottom edge, as 1 and 2 share the top; both change together to keep
    // the frame level.
    SetAtomWord(line, kP3Y, uint16_t(bottom));
    SetAtomWord(line, kP4Y, uint16_t(bottom));
    state->frame.bottom = Coord(bottom);
  } else {
    int32_t top = int32_t(AtomShort(line, kP1Y)) + amount;
    if (top > CurrentPrintSettings.pageHeight - kTextFarEdgeMargin) {
      state->flags |= kEditGrowthRefused;
      return 1;
    }
    SetAtomWord(line, kP1Y, uint16_t(top));
    SetAtomWord(line, kP2Y, uint16_t(top));
    state->frame.top = Coord(top);
  }
  // A frame not yet drawn stays at 0, since it will be drawn with the new edges anyway.
  if (state->frameState == 1) state->frameState = 2;
  return 0;
}
