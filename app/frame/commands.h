// The frame's command vocabulary: every id that the menus, the accelerators
// and the icon bar send to the frame as WM_COMMAND (98 and 99 come from the
// system menu as WM_SYSCOMMAND), with the handler each one runs and whether
// the current tool's pending work is finished first.
#pragma once

#include <win16/win16.h>

#include <cstdint>

enum CommandId : uint16_t {
  CMD_CONTROL_PANEL = 98,
  CMD_PRINT_MANAGER = 99,

  CMD_NEW = 100,
  CMD_OPEN = 101,
  CMD_SAVE = 103,
  CMD_SAVE_AS = 104,
  CMD_PAGE_SETUP = 105,
  CMD_PRINT = 106,
  CMD_PRINT_SETUP = 107,
  CMD_EXIT = 108,
  CMD_EXPORT = 110,
  CMD_IMPORT = 111,
  CMD_GET_SYMBOLS = 112,
  CMD_SYMBOL_LIBRARY = 113,
  CMD_RECENT_FIRST = 114,
  CMD_RECENT_LAST = 117,

  CMD_GROUP = 126,
  CMD_UNGROUP = 127,
  CMD_TO_FRONT = 128,
  CMD_TO_BACK = 129,
  CMD_TO_CURRENT_LAYER = 130,
  CMD_COMBINE = 131,
  CMD_BREAK_APART = 132,
  CMD_LOCK = 133,
  CMD_UNLOCK = 134,
  CMD_ALIGN = 135,
  CMD_FORWARD_ONE = 136,
  CMD_BACKWARD_ONE = 137,

  CMD_BLEND = 140,
  CMD_LINEAR_COPY = 141,
  CMD_RECTANGULAR_COPY = 142,
  CMD_CIRCULAR_COPY = 143,
  CMD_CONVERT_TO_PATHS = 144,
  CMD_WARP_ADD = 146,
  CMD_WARP_REMOVE = 148,
  CMD_EXTRUDE = 149,
  CMD_SHAPE_TO_PATH = 150,
  CMD_SHAPE_BETWEEN_PATHS = 151,
  CMD_FIT_ABOVE_PATH = 152,
  CMD_FIT_BELOW_PATH = 153,

  CMD_ALL_ATTRIBUTES = 161,
  CMD_MATCH_ATTRIBUTES = 162,
  CMD_APPLY_ATTRIBUTES = 163,
  CMD_TEXT_ATTRIBUTES = 165,
  CMD_CREATE_PATTERN = 171,
  CMD_PALETTE_GET = 173,
  CMD_PALETTE_SAVE = 174,
  CMD_BITMAP_ATTRIBUTES = 176,

  CMD_SNAP_TOGGLE = 180,
  CMD_GUIDELINES = 181,
  CMD_MEASUREMENTS = 182,
  CMD_PREFERENCES = 183,
  CMD_SNAP_RESTORE = 185,  // F3
  CMD_SNAP_SUSPEND = 186,  // F4
  CMD_NEXT_WINDOW = 187,
  CMD_SNAP_TO_GRID = 189,
  CMD_SNAP_TO_POINTS = 190,
  CMD_DISPLAY = 192,

  CMD_STORE_LAST_POINT = 202,
  CMD_RECALL_LAST_POINT = 203,
  CMD_STORE_ORIGIN = 204,
  CMD_RECALL_ORIGIN = 205,

  CMD_CASCADE = 220,
  CMD_TILE = 221,
  CMD_CLOSE_ALL_VIEWS = 223,
  CMD_NEW_OUTLINE = 224,
  CMD_NEW_PREVIEW = 225,
  CMD_PREVIEW_OUTLINE = 226,
  CMD_FULL_SCREEN = 227,

  CMD_HELP_HOW_TO = 240,
  CMD_HELP_GETTING_HELP = 241,
  CMD_ABOUT = 242,
  CMD_HELP_KEYBOARD = 243,
  CMD_HELP_CONTENTS = 244,
  CMD_HELP_SEARCH = 245,
  CMD_ONLINE_BOOKS = 246,
  CMD_HELP_PICK = 247,  // Shift+F1: help-pick mode

  CMD_UNDO = 260,
  CMD_REDO = 261,
  CMD_CUT = 262,
  CMD_COPY = 263,
  CMD_PASTE = 264,
  CMD_CLEAR = 265,
  CMD_PASTE_ON_PATH = 268,
  CMD_SELECT_ALL = 270,
  CMD_DUPLICATE = 271,
  CMD_PASTE_SPECIAL = 275,
  CMD_OLE_INSERT = 276,

  CMD_NUDGE_FIRST = 300,
  CMD_NUDGE_LAST = 331,
  CMD_CTRL_SPACE = 332,

  CMD_FONT_FIRST = 350,
  CMD_FONT_LAST = 361,
  CMD_FONT_OTHER = 362,
  CMD_SIZE_FIRST = 363,
  CMD_SIZE_LAST = 374,
  CMD_SIZE_OTHER = 375,
  CMD_STYLE_FIRST = 376,
  CMD_STYLE_LAST = 391,

  CMD_FILL_NONE = 400,
  CMD_FILL_BLACK = 401,
  CMD_FILL_WHITE = 402,
  CMD_FILL_MIX = 403,
  CMD_FILL_KIND_17 = 404,
  CMD_FILL_NAMED = 405,
  CMD_FILL_GRADIENT = 406,
  CMD_FILL_RADIAL = 407,
  CMD_FILL_PATTERN = 408,
  CMD_FILL_TEXTURED = 409,

  CMD_LINE_NONE = 411,
  CMD_LINE_BLACK = 412,
  CMD_LINE_WHITE = 413,
  CMD_LINE_MIX = 414,
  CMD_LINE_KIND_17 = 415,
  CMD_LINE_NAMED = 416,
  CMD_LINE_TEXTURED = 417,

  CMD_DASH_FIRST = 420,
  CMD_DASH_LAST = 426,
  CMD_DASH_OTHER = 427,

  CMD_WIDTH_FIRST = 430,
  CMD_WIDTH_LAST = 438,
  CMD_WIDTH_OTHER = 439,

  CMD_WARP_PERMANENT = 454,
  CMD_COPY_WARP = 455,
  CMD_PASTE_WARP = 456,
  CMD_PERSPECTIVE_ADD = 460,
  CMD_PERSPECTIVE_REMOVE = 461,
  CMD_PERSPECTIVE_PERMANENT = 462,
  CMD_COPY_PERSPECTIVE = 463,
  CMD_PASTE_PERSPECTIVE = 464,

  CMD_QUICK_EFFECTS = 477,
  CMD_SIMPLIFY = 480,
  CMD_MELD = 481,
  CMD_INTERSECT = 482,
  CMD_SUBTRACT = 483,
  CMD_PUNCH = 484,

  CMD_EDIT_SELECTION_ATTRIBUTES = 502,
};

// The first and last id of the vocabulary.
constexpr uint16_t kFirstCommand = CMD_CONTROL_PANEL;
constexpr uint16_t kLastCommand = CMD_EDIT_SELECTION_ATTRIBUTES;

// WM_COMMAND's lParam from an accelerator: MAKELONG(0, 1).
constexpr WORD kFromAccelerator = 1;

// What a handler is given: the frame, the command and the message's lParam
// (0 from a menu, kFromAccelerator in the high word from a key, the
// button's window from the icon bar).
struct CommandCall {
  HWND frame;
  uint16_t id;
  LPARAM lParam;
};
using CommandHandler = void (*)(const CommandCall& call);

struct CommandEntry {
  uint16_t first;
  uint16_t last;
  CommandHandler run;
  const char* name;  // the handler's name, for the trace
};

// The entry whose range holds the id; null for an id outside the vocabulary
// (the frame passes those on to the active document window).
const CommandEntry* FindCommandEntry(uint16_t id);

// Whether the command finishes the current tool's pending work first: the
// snap, point-store, view-switch and nudge commands never do; the text,
// attribute and clipboard commands leave an open text block to the text tool.
bool CommandFinishesTool(uint16_t id, int16_t currentTool);

// The help context of a command picked in help-pick mode; 0 for the ids
// that have no help of their own and leave help-pick mode on (the nudges
// and Shift+F1 itself).
int16_t HelpContextOfCommand(uint16_t id);
