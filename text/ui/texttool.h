// The text tool: creates text blocks and edits them through the editing
// engine, and serves the other subsystems that reach the open block (the
// text menu, the attribute commands, the clipboard) through requests.
//
// A click on empty space starts point text, a drag draws a frame for
// paragraph text (the drag itself is the Rectangle tool's, reached through
// TextToolHooks), a click on a text object opens it. Ending the block
// records everything done while it was open as one undoable change.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "base/toolevent.h"
#include "text/ui/upcalls.h"

struct TextEditState;

// ---- Tool state ------------------------------------------------------------------------

enum TextToolStateValue : int16_t {
  kTextIdle = 0,
  kTextSelecting = 1,        // selecting characters by dragging
  kTextPressed = 2,          // pressed: a click or a drag, not known yet
  kTextEditing = 4,          // caret shown, keys accepted
  kTextDrawingFrame = 8,     // the Rectangle tool drags a new frame
  kTextDraggingHandle = 16,
  kTextSelectingWords = 32,  // extending a double-click word selection
  kTextKerning = 64,         // kerning or tracking with Alt+Left/Right
  kTextShifting = 128,       // baseline shift with Alt+Up/Down
};

// Bits of the block-open byte.
enum TextBlockOpenBits : uint8_t {
  kBlockOpen = 0x01,
  kBlockExisting = 0x02,  // an existing object: recorded in its place
};

// Kinds beyond the tool events: requests of other subsystems.
enum TextToolRequestKind : int16_t {
  kTextGetBlock = 16,        // the edit buffer while a block is open
  kTextBlockChanged = 17,    // redraw the block after another part changed it
  kTextGetAttributes = 22,   // as 16, and the attributes record
  kTextFrameChanged = 23,    // the block was laid out again: redraw the frame
  kTextEndBlock = 25,
  kTextTakeUpSelection = 26, // open the selected text object
};

// The text attributes the tool hands out (request 22).
enum TextAttributeMaskBits : uint16_t {
  kTAttrSize = 0x001,
  kTAttrFont = 0x002,
  kTAttrWeight = 0x004,        // weight and italic
  kTAttrLetterSpacing = 0x008,
  kTAttrWordSpacing = 0x010,
  kTAttrLineSpacing = 0x020,
  kTAttrAlignment = 0x040,
  kTAttrBaselineShift = 0x080,
  kTAttrCapitalization = 0x100,
  kTAttrWidthScale = 0x200,
  kTAttrJustifyLast = 0x400,
  kTAttrNothingSelected = 0x2000,  // the current text attributes: no text to apply to
};
// Every field common.
constexpr uint16_t kTAttrAllCommon = 0x07FF;

struct TextAttributeRecord {
  int16_t size;
  uint32_t fontId;
  uint16_t weight;
  uint8_t italic;
  uint16_t capitalization;  // code × 2
  int16_t letterSpacing;
  int16_t wordSpacing;
  int16_t lineSpacing;
  int16_t widthPercent;
  uint8_t alignment;
  uint8_t justifyLast;
  int16_t baselineShift;
  uint16_t mask;            // the fields common to everything examined
};

// The pointers of a request: 16 and 22 write the edit buffer (its word
// count; null while no block is open), 22 also the attributes.
struct TextToolRequestBlock {
  uint16_t** buffer;
  TextAttributeRecord* attributes;
};

// The handler of the tool events (kinds 1 to 24) and of the requests 17,
// 23, 25 and 26, which carry no pointers.
void TextToolEvent(int16_t kind, MouseEvent* event);
// Requests with pointers (16 and 22; the others as TextToolEvent).
void TextToolRequest(int16_t kind, TextToolRequestBlock* block);

// What other parts read of the open block: whether one is open, and one
// with characters selected. The tool brings the record up to date after
// every event and request.
struct TextBlockState {
  int16_t open;
  int16_t hasSelection;
};
extern TextBlockState OpenTextBlock;
bool TextBlockOpen();
bool TextBlockHasSelection();
int16_t TextToolState();
uint8_t TextToolBlockOpen();
// The editor's state of the open block (for the attribute commands).
TextEditState* OpenTextEditState();

// The text tool's readout: cut to 38 characters and padded to 40.
constexpr int kTextReadoutChars = 38;
constexpr int kTextReadoutField = 40;
void FormatTextReadout(const char* text, char out[kTextReadoutField + 1]);

// ---- Attribute collection -------------------------------------------------------------

// Clears the mask bits of the fields in which the run (and the character's
// baseline shift) differ from the record.
void CommonRunAttributes(const uint16_t* run, int16_t baselineShift, TextAttributeRecord* record);
// The record from a run and a character's shift, every field marked common.
void RunAttributes(const uint16_t* run, int16_t baselineShift, TextAttributeRecord* record);
// Over every character of every selected text object of the layers; the
// current text attributes when none is selected.
void CollectSelectedTextAttributes(TextAttributeRecord* record);
// Readies a copied text object for editing: the open flag, envelopes
// re-typed, a rotated block turned upright (its angle in degrees out), the
// bottom recomputed.
void PrepareTextForEditing(uint16_t* object, double* angle, CoordPoint* centre);

// ---- Line and fill attributes of selected characters ---------------------------------

struct AttributeMask;
// While a block is open: the fill group (and the line colour or width
// groups) of the current attributes go to its selected characters, which
// is all that applying does then; 1, or 0 when no block is open.
int16_t ApplyAttributesToSelectedCharacters(const AttributeMask* mask);
// While the open block has selected characters: the fill and line style in
// force at the first one become current; 1, or 0 when there are none.
int16_t MatchSelectedCharacters();

// ---- Services from higher folders -----------------------------------------------------

// TextToolHooks (text/ui/upcalls.h).

// The tool back to idle with no block (tests).
void ResetTextTool();

// Changes that wait for the next character typed into the open block (the
// text menu's groups without a selection); a caret move drops them.
void AddPendingTextAttributes(uint16_t mask);
