// The words every drawing tool shares: which tool is current (ToolId), what
// happened (ToolEventKind) and the event record handed with it (MouseEvent).
//
// The senders (document windows, the frame's accelerators and commands)
// fill the record and call DispatchToolEvent (tools/tools.h), which hands it
// to the handler of the current tool. The handlers live in several folders
// (the drawing tools, the text tool, the effects), so the types live here.
#pragma once

#include <cstdint>

// ---- ToolId ----------------------------------------------------------------------------

constexpr int16_t kToolSelection = 0;
constexpr int16_t kToolSelectPoints = 1;
constexpr int16_t kToolText = 2;
constexpr int16_t kToolFreehand = 3;
constexpr int16_t kToolPen = 4;
constexpr int16_t kToolLine = 5;
constexpr int16_t kToolArc = 6;
constexpr int16_t kToolRectangle = 7;
constexpr int16_t kToolOval = 8;
constexpr int16_t kToolPolygon = 9;
constexpr int16_t kToolAutotrace = 10;
constexpr int16_t kToolScale = 11;
constexpr int16_t kToolRotate = 12;
constexpr int16_t kToolSkew = 13;
constexpr int16_t kToolMirror = 14;
constexpr int16_t kToolZoom = 15;
constexpr int16_t kToolMeasure = 16;
constexpr int16_t kToolExtrude = 17;  // the extrude dialog's gizmo; no toolbox button
constexpr int16_t kToolCount = 18;
inline bool IsToolId(int tool) { return tool >= 0 && tool < kToolCount; }

// The current tool. Written only by SetCurrentTool (tools/currenttool.cpp);
// the selection manager and the windows read it.
extern int16_t CurrentToolId;

// ---- ToolEventKind ---------------------------------------------------------------------

enum ToolEventKind : int16_t {
  TE_LEFT_DOWN = 1,        // point converted and snapped
  TE_MOVE = 2,             // also while the mouse is captured
  TE_LEFT_UP = 3,
  TE_RIGHT_DOWN = 4,       // also a right double click
  TE_RIGHT_UP = 5,
  TE_CHARACTER = 6,        // key word: the character
  TE_LEFT_DOUBLE = 7,
  TE_MODIFIERS = 8,        // key word: kKeyShiftBit | kKeyCtrlBit now held
  TE_FINISH = 9,           // end or cancel the pending operation, erase feedback
  TE_OTHER_VIEW_CLICK = 10,   // Zoom tool: a click in a view that is not active
  TE_OTHER_VIEW_DOUBLE = 11,
  TE_OUTSIDE = 12,         // captured pointer outside the drawing area; key word: side
  TE_BEFORE_PAINT = 13,    // remove XOR feedback
  TE_AFTER_PAINT = 14,     // draw it again
  TE_NUDGE = 15,           // key word: direction; x word: step
  TE_UNUSED_16 = 16,
  TE_UNUSED_17 = 17,
  TE_DISABLE = 18,
  TE_ENABLE = 19,
  TE_SHIFT_NUDGE = 20,
  TE_ALT_NUDGE = 21,
  TE_UNUSED_22 = 22,
  TE_UNUSED_23 = 23,
  TE_CTRL_SPACE = 24,
};
constexpr int16_t kFirstToolEventKind = TE_LEFT_DOWN;
constexpr int16_t kLastToolEventKind = TE_CTRL_SPACE;

// ---- MouseEvent ------------------------------------------------------------------------

// Four signed words filled by the sender. Words a kind does not mention carry
// nothing; a handler (and the dispatcher, when it clamps) may rewrite x and y.
struct MouseEvent {
  int16_t keys;  // mouse: button and key bits below; kind 6: the character;
                 // kind 8: modifiers; nudges: direction; kind 12: side
  int16_t x;     // the point in page units; nudges: the step
  int16_t y;     // page y grows upward
  int16_t view;  // the sending window's view slot; kind 6: kCharacterTyped or kKeyPressed
};

// Bits of the key word of mouse events, as the Windows mouse messages give
// them; the tools test only Shift and Ctrl.
constexpr int16_t kKeyLeftBit = 0x01;
constexpr int16_t kKeyRightBit = 0x02;
constexpr int16_t kKeyShiftBit = 0x04;
constexpr int16_t kKeyCtrlBit = 0x08;
constexpr int16_t kKeyMiddleBit = 0x10;
// The modifier keys the tools look at.
constexpr int16_t kModifierBits = kKeyShiftBit | kKeyCtrlBit;

// Nudge directions (kinds 15, 20, 21) and sides (kind 12).
enum NudgeDirection : int16_t {
  kNudgeUp = 1,
  kNudgeDown = 2,
  kNudgeRight = 3,
  kNudgeLeft = 4,
  kNudgeHome = 5,
  kNudgeEnd = 6,
};
enum OutsideSide : int16_t { kSideTop = 1, kSideBottom = 2, kSideRight = 3, kSideLeft = 4 };
// The step word of a nudge: plain, or with Ctrl held.
constexpr int16_t kNudgeStepPlain = 0;
constexpr int16_t kNudgeStepCtrl = 17;

// The view word of kind 6 tells a typed character from a key: the Delete key
// and the typed '.' share the code 46, so a Delete is sent with kKeyPressed.
constexpr int16_t kCharacterTyped = 0;
constexpr int16_t kKeyPressed = 1;
constexpr int16_t kDeleteKeyCode = 0x2E;
constexpr int16_t kBackspaceCode = 8;

// The kind 6 event of the Delete key (the document window's Del and the
// frame's Clear send it; the text tool deletes the character after the caret).
inline MouseEvent DeleteKeyEvent() { return MouseEvent{kDeleteKeyCode, 0, 0, kKeyPressed}; }
// The kind 6 event of a typed character.
inline MouseEvent CharacterEvent(int16_t character) { return MouseEvent{character, 0, 0, kCharacterTyped}; }

// 1 while the user drags a guide or the zero point out of a ruler; the
// document window sets it, the tool dispatcher drops events meanwhile.
extern int16_t RulerDragActive;
