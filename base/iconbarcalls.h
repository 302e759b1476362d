// The button bars' engine: its argument block, operations and codes. The
// engine itself is the frame's (app/iconbar.h), installed in FrameServices;
// until it is, IconBarCommand reaches a stand-in that knows only finding a
// command's button and setting its state, over a table of command ids with
// one state byte each, so that the drawing model can be tested without bars.
#pragma once

#include <cstdint>

#include <win16/win16.h>

// What a bar tells its owner, callback(code, value).
enum IconBarNotify : int16_t {
  IBN_RADIO_UP = 50,      // a latched button of a radio group went up (its command id)
  IBN_CLICK = 51,         // a button was clicked (command id)
  IBN_DOUBLE_CLICK = 52,  // a button was double-clicked (command id)
  IBN_HOVER = 53,         // the mouse is over the button area (command id, or -1)
  IBN_CHAR = 54,          // a character typed while the bar had the focus
  IBN_SAVE = 55,          // save the bar's state
};

typedef void (*IconBarCallback)(int16_t code, int16_t value);

// The argument block of every engine operation, built on the caller's
// stack; each operation reads and writes the fields its description names.
struct IconBarRequest {
  HWND parent;            // op 0: the window the bar belongs to
  uint16_t flag;          // visible (ops 0, 21, 22), active (25) or focus (9)
  uint16_t barId;         // every op but 0, which writes it back
  IconBarCallback callback;
  uint8_t mode;           // 0 attached, 1 floating
  uint8_t cellWidth;      // the bar's cell size (op 0)
  uint8_t cellHeight;
  int16_t hitX;           // op 10: point in the bar's client coordinates
  int16_t hitY;
  uint8_t hitCode;        // op 10: IconBarHit
  int16_t attachedX;
  int16_t attachedY;
  int16_t attachedWidth;
  int16_t attachedHeight;
  uint8_t orientation;    // attached layout: 0 a row, 1 a column
  int16_t floatX;
  int16_t floatY;
  int16_t floatWidth;     // op 4 in floating mode and op 20: the window's size
  int16_t floatHeight;
  uint8_t columns;        // floating grid, 1 to 17
  uint16_t command;
  uint8_t kind;           // IconButtonKind
  uint8_t state;          // IconButtonState: 4 disabled, 0 normal
  uint8_t buttonWidth;    // op 1: the new button's cell
  uint8_t buttonHeight;
  uint8_t button;         // button number, 1-based
  uint8_t group;          // radio group, kNoRadioGroup for none
  uint8_t marginTop;
  uint8_t marginBottom;
  uint8_t marginLeft;
  uint8_t marginRight;
  HBITMAP strip;          // op 1: the strip bitmap and the glyph row to cut
  uint16_t glyphRow;
  uint8_t stripCellWidth;
  uint8_t stripCellHeight;
};

enum IconBarOp : uint16_t {
  IB_CREATE = 0,
  IB_ADD_BUTTON = 1,
  IB_CREATE_WINDOW = 2,
  IB_SET_POSITION = 3,
  IB_SET_SIZE = 4,
  IB_SET_MODE = 5,
  IB_DELETE = 6,
  IB_PAINT_BUTTON = 7,
  IB_PAINT = 9,
  IB_HIT_TEST = 10,
  IB_GET_STATE = 11,
  IB_SET_STATE = 12,     // the request's state for the button given by number
  IB_PRESS = 14,
  IB_RELEASE = 15,
  IB_CLOSE_MENU = 16,
  IB_CLOSE_MENU_AGAIN = 17,
  IB_ATTACHED_SIZE = 18,
  IB_DOUBLE_CLICK = 19,
  IB_GET_BAR_STATE = 20,
  IB_SET_VISIBLE = 21,
  IB_GET_VISIBLE = 22,
  IB_COMMAND_OF = 23,
  IB_FIND_COMMAND = 24,  // the number of the button whose command id is the request's
  IB_SET_ACTIVE = 25,
  IB_SELECT_COMMAND = 26,
  IB_FREE_SHARED = 27,
  IB_HOVER = 28,
  IB_PASS_CHAR = 54,
  IB_PASS_SAVE = 55,
};

enum IconBarMode : uint8_t { IBM_ATTACHED = 0, IBM_FLOATING = 1 };
enum IconButtonKind : uint8_t { IBK_PUSH = 0, IBK_TOGGLE = 1, IBK_RADIO = 2 };
enum IconButtonState : uint8_t {
  IBS_UP = 0, IBS_PRESSED = 1, IBS_LATCHED = 2, IBS_PRESSED_LATCHED = 3, IBS_DISABLED = 4,
};
enum IconBarHit : uint8_t {
  IBH_NOTHING = 0, IBH_CLOSE_BOX = 1, IBH_CAPTION = 2, IBH_BUTTONS = 3,
  IBH_TOP = 4, IBH_LEFT = 5, IBH_RIGHT = 6, IBH_BOTTOM = 7,
};
constexpr uint8_t kNoRadioGroup = 255;

constexpr uint8_t kIconDisabled = 4;
constexpr uint8_t kIconNormal = 0;

// The id of the command icon bar, 0 while it does not exist.
extern uint16_t CommandIconBar;
// The id of the toolbox (its buttons' command ids are the tools), 0 while it
// does not exist.
extern uint16_t ToolboxIconBar;

// 0 on success, 1 when there is no request, no such bar or no such button.
uint16_t IconBarCommand(uint16_t op, IconBarRequest* request);
// The stand-in (FrameServices' default): a table of command ids with one
// state byte each, below.
uint16_t StandInIconBarCommand(uint16_t op, IconBarRequest* request);

// Creates the command bar with buttons for the given command ids, all in
// the normal state (the frame does this at start-up).
void CreateCommandIconBar(const uint16_t* commands, int count);
void DestroyCommandIconBar();
// The state byte of the command's button; -1 when there is none.
int IconButtonState(uint16_t command);
