// String-table ids of the program: captions from 3001, messages from 4001.
#pragma once

#include <win16/win16.h>

enum StringId : UINT {
  IDS_UNDO_EFFECT = 501,
  IDS_REDO_EFFECT = 502,
  IDS_UNDO = 503,
  IDS_REDO = 504,
  IDS_UNDO_CUT = 505,
  IDS_REDO_CUT = 506,
  IDS_UNDO_MOVE = 507,
  IDS_REDO_MOVE = 508,
  IDS_UNDO_SCALE = 509,
  IDS_REDO_SCALE = 510,
  IDS_UNDO_ROTATE = 511,
  IDS_REDO_ROTATE = 512,
  IDS_UNDO_SKEW = 513,
  IDS_REDO_SKEW = 514,
  IDS_UNDO_MIRROR = 515,
  IDS_REDO_MIRROR = 516,
  IDS_UNDO_EDIT = 517,
  IDS_REDO_EDIT = 518,
  IDS_UNDO_DRAW = 519,
  IDS_REDO_DRAW = 520,

  IDS_EMBEDDED_IN = 529,

  // The Preferences dialog's choices of curve quality (59 to 61) and of
  // fill steps (62 to 65, for the divisors 1, 2, 4 and 10).
  IDS_CURVES_FASTER = 59,
  IDS_FILLS_ALL_STEPS = 62,
  // The clipboard formats Paste Special offers.
  IDS_FORMAT_TEXT = 1023,
  IDS_FORMAT_PICTURE = 1024,
  IDS_FORMAT_DIB = 1025,
  IDS_FORMAT_BITMAP = 1027,
  IDS_FORMAT_INTERCHANGE = 1028,
  // The Insert drawing box's question, with the client document's name.
  IDS_INSERT_QUESTION = 1053,
  IDS_PROGRAM_TITLE = 1026,
  // The names of the view kinds, 2000 + the kind.
  IDS_VIEW_KIND_FIRST = 2000,

  IDS_CAP_MEMORY_MANAGER = 3001,
  IDS_CAP_DRAWING_FILE = 3002,
  IDS_CAP_TEXT = 3005,
  IDS_CAP_GUIDE = 3007,
  IDS_CAP_LAYER = 3008,
  IDS_CAP_FONT = 3010,
  IDS_CAP_DRAWING = 3013,
  IDS_CAP_COPY_SELECTED = 3015,
  IDS_CAP_ALIGN = 3018,
  IDS_CAP_EDIT_POINT = 3019,
  IDS_CAP_MOVE = 3016,
  IDS_CAP_MODIFYING = 3020,
  IDS_CAP_PROGRAM_START_UP = 3030,
  IDS_CAP_SCALE = 3036,
  IDS_CAP_SKEW = 3040,
  IDS_CAP_SETTINGS_FILE_BUSY = 3041,
  IDS_CAP_LINK_FRAME_INFO = 3048,
  IDS_CAP_IMPORT = 3027,
  IDS_CAP_BITMAP = 3037,

  IDS_OUT_OF_MEMORY = 4001,
  IDS_ERROR_OPENING_FILE = 4005,
  IDS_FILE_NOT_FOUND = 4006,
  IDS_ERROR_READING_FILE = 4007,
  IDS_INCOMPATIBLE_FILE = 4008,
  IDS_ERROR_WRITING_FILE = 4009,
  IDS_ERROR_CLOSING_FILE = 4010,
  IDS_ERROR_CREATING_FILE = 4026,
  IDS_TOO_MANY_GUIDES = 4025,
  IDS_DISK_FILE_ERROR = 4029,
  IDS_INTERNAL_MEMORY_ERROR = 4030,
  IDS_WINDOWS_RESOURCE_ERROR = 4033,
  IDS_TOO_MANY_POINTS = 4040,
  IDS_TOO_FAR_OFF_PAGE = 4041,
  IDS_TOO_MANY_VIEWS = 4042,
  IDS_UNTITLED = 4043,
  IDS_SYMBOLS_TITLE = 4044,
  IDS_PATTERN_TITLE = 4045,
  IDS_SAVE_CHANGES = 4046,
  IDS_SCALE_PERCENT_RANGE = 4061,
  IDS_FILE_PROTECTED = 4052,
  IDS_TEMP_DRIVE_FULL = 4053,
  IDS_SAVE_AND_EXIT = 4054,
  IDS_FILE_READ_ONLY = 4064,
  IDS_DISK_FULL = 4070,
  IDS_SETTINGS_HELD_AT_START = 4073,
  IDS_CANT_WRITE_FONT_INDEX = 4077,
  IDS_SKEW_ANGLE_RANGE = 4078,
  IDS_SETTINGS_NOT_SAVED = 4085,
  IDS_SETTINGS_NOT_SAVED_AT_EXIT = 4086,
  IDS_DLL_NOT_FOUND = 4091,
  IDS_LINK_FRAME_INFO = 4092,
  IDS_UNNAMED_LAYER = 4106,

  // Unit names beside dialog fields, the words of the tools' readouts and
  // the readout bar's labels.
  IDS_UNIT_INCHES = 5008,
  IDS_UNIT_DEGREES = 5009,
  IDS_UNIT_CENTIMETRES = 5010,
  IDS_UNIT_POINTS = 5011,
  IDS_READOUT_MOVE = 5014,
  IDS_READOUT_DISTANCE = 5015,
  IDS_READOUT_ANGLE = 5016,
  IDS_READOUT_RECTANGLE = 5017,
  IDS_READOUT_OVAL = 5018,
  IDS_READOUT_RADIUS = 5019,
  IDS_READOUT_ROTATE = 5020,
  IDS_READOUT_SCALE = 5021,
  IDS_READOUT_SKEW = 5022,
  // The About box's version line: "@v" takes the version number, "@d" the
  // date when the table holds one (it does not).
  IDS_VERSION_LINE = 5030,
  IDS_VERSION_NUMBER = 5031,
  IDS_VERSION_DATE = 5032,
  IDS_READOUT_ZOOM = 5036,
  IDS_READOUT_X = 5037,
  IDS_READOUT_Y = 5038,

  // Caption hints: 7000 + the tool, command or button number. In the hint
  // texts a backslash, "ch" and a letter stand for that letter's picture in
  // the tool font (mouse buttons and keys).
  IDS_HINT_BASE = 7000,
  IDS_HINT_SELECTION_TOOL = 7000,
  IDS_HINT_MEASURE_TOOL = 7016,
  IDS_HINT_PATTERN_WINDOW = 7030,
  IDS_HINT_SYMBOL_WINDOW = 7031,
  IDS_HINT_RECENT_FILE = 7114,  // followed by the recent file's name
  IDS_HINT_FILL_SWATCH = 7500,
  IDS_HINT_LINE_SWATCH = 7501,
};

// The program's module handle, under which its resources are registered.
extern HINSTANCE AppInstance;

// Registers the program's string table with the kernel once; every string
// loader calls it first, so the table is there whoever asks first.
void RegisterProgramStrings();
