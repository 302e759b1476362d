// String-table ids of the settings file: its section and key names and the
// value texts, the file names the start-up looks for, and the pen entry
// names. They are strings of the program's table like every other text.
#pragma once

#include <win16/win16.h>

enum SettingStringId : UINT {
  IDS_ON = 360,
  IDS_OFF = 361,
  IDS_YES = 362,
  IDS_NO = 363,
  IDS_PIVOT_SUFFIX = 366,

  IDS_SECTION_FILES = 390,
  IDS_KEY_FONT_NAME = 391,
  IDS_KEY_PALETTE_NAME = 392,
  IDS_KEY_DRAW0 = 393,  // Draw0 to Draw3: 393 to 396
  IDS_KEY_NAMED_COLORS = 398,

  IDS_KEY_DEFAULT_PAGE_SIZE = 407,
  IDS_PAGE_LETTER = 408,  // Letter, Legal, A3, A4, A5, B5, Custom: 408 to 414
  IDS_PAGE_CUSTOM = 414,
  IDS_SECTION_PREFERENCES = 415,
  IDS_KEY_BLEND_ON_SCREEN = 416,
  IDS_KEY_BEZIER_ON_SCREEN = 421,
  IDS_BEZIER_FAST = 422,  // Fast, Normal, Slow: 422 to 424
  IDS_KEY_COLOR_MODEL = 425,
  IDS_KEY_RULERS = 430,
  IDS_KEY_DISPLAY_BAR = 431,
  IDS_KEY_STATUS_BAR = 433,
  IDS_KEY_DITHER = 434,
  IDS_KEY_REMOVE_EXCESS_POINTS = 435,
  IDS_KEY_UNDO_STEPS = 436,
  IDS_KEY_SOUND = 437,
  IDS_KEY_SELECTION_MARKS = 438,
  IDS_KEY_GRID = 439,
  IDS_KEY_SMALL_ICONS = 440,
  IDS_KEY_SENSITIVITY = 441,
  IDS_KEY_HANDLE_SIZE = 442,
  IDS_KEY_SKIP_STARTUP_BOX = 443,
  IDS_KEY_HOTLINK = 444,
  IDS_KEY_TOOL_LOCK = 445,
  IDS_KEY_BITMAPS_IN_OUTLINE = 446,

  IDS_SECTION_PATHS = 450,
  IDS_KEY_FONT_PATH = 451,
  IDS_KEY_BTFONTDIR = 452,
  IDS_KEY_COLOR_PATH = 453,
  IDS_KEY_PATTERN_PATH = 456,
  IDS_KEY_DOCUMENT_PATH = 457,
  IDS_KEY_IMPORT_PATH = 458,
  IDS_KEY_EXPORT_PATH = 459,

  IDS_SECTION_APPWINDOW = 480,
  IDS_SECTION_TOOLBOX = 481,
  IDS_SECTION_ICONBAR = 482,
  IDS_KEY_STATE = 483,
  IDS_STATE_ATTACHED = 484,
  IDS_STATE_FLOATING = 485,
  IDS_KEY_HIDDEN = 486,
  IDS_KEY_COLUMNS = 490,
  IDS_KEY_WINDOWPOS = 491,
  IDS_KEY_WINDOWFLAGS = 492,
  IDS_KEY_MODELESSPOS = 493,
  IDS_SECTION_UTILITIES = 495,
  IDS_KEY_BOOKDIR = 496,
  IDS_KEY_USE_OBJECT_HANDLER = 497,

  // The PostScript names of the Speedo fonts (keyed by file name) and of the
  // TrueType fonts (keyed by face and style name), each with a default.
  IDS_SECTION_FONT_NAMES = 474,
  IDS_SECTION_TRUETYPE_FONT_NAMES = 475,
  IDS_KEY_DEFAULT = 476,

  IDS_DEFAULT_EXTENSION = 556,
  IDS_PROGRAM_MODULE = 593,
  IDS_PEN_REGISTER_APP = 605,  // RegisterPenApp, ProcessWriting, InitRC, GetPenHwEventData, IsPenEvent
  IDS_HELP_FILE = 620,
  IDS_TOOL_FONT_FILE = 801,

  // Sensitivity and handle size choices.
  IDS_SENSITIVITY_LOW = 66,  // Low, Medium, High: 66 to 68
  IDS_HANDLE_SMALL = 90,     // Small, Medium, Large: 90 to 92
};

// Adds these strings to the program's string table (RegisterProgramStrings
// calls it).
void RegisterSettingStrings();
