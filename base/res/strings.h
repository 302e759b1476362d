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
  IDS_CAP_PATH_EFFECT = 3055,
  IDS_CAP_BLEND_PATHS = 3022,
  IDS_CAP_EXTRUDE = 3056,

  IDS_OUT_OF_MEMORY = 4001,
  IDS_ERROR_OPENING_FILE = 4005,
  IDS_FILE_NOT_FOUND = 4006,
  IDS_ERROR_READING_FILE = 4007,
  IDS_INCOMPATIBLE_FILE = 4008,
  IDS_IMAGE_TOO_LARGE = 4190,  // a picture beyond what the program can hold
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
  IDS_SELECT_TWO_PATHS = 4101,
  IDS_UNNAMED_LAYER = 4106,
  IDS_BLEND_ENVELOPES = 4115,
  // The copy dialogs' refusals and the circular copy's bitmap notice.
  IDS_TOO_MANY_COPIES = 4036,
  IDS_COPY_SPACING = 4037,
  IDS_BITMAP_REFUSED = 4080,
  // Extrude's refusals of what it cannot extrude.
  IDS_EXTRUDE_BITMAPS = 4108,
  IDS_EXTRUDE_WARPED = 4109,
  IDS_EXTRUDE_PERSPECTIVE = 4110,
  // The limits and placement refusals of text blocks.
  IDS_TEXT_TOO_MANY_CHARACTERS = 4016,
  IDS_TEXT_TOO_COMPLEX_FONTS = 4019,
  IDS_TEXT_TOO_FAR_OFF_PAGE = 4023,
  IDS_TEXT_TOO_COMPLEX_COLORS = 4024,

  // Unit names beside dialog fields, the words of the tools' readouts and
  // the readout bar's labels.
  IDS_LABEL_DISTANCE = 5004,
  IDS_LABEL_ANGLE = 5005,
  IDS_LABEL_HORIZONTAL = 5006,
  IDS_LABEL_VERTICAL = 5007,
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

  // The palette and the colour bar.
  IDS_CAP_PALETTE = 3032,
  IDS_TITLE_GET_PALETTE = 3033,
  IDS_TITLE_SAVE_PALETTE = 3034,
  IDS_PALETTE_EXTENSION = 564,
  IDS_HINT_COLOR_BAR = 7175,
  // Printing.
  IDS_CAP_PRINT = 3003,
  IDS_PATH_TOO_COMPLEX_TO_PRINT = 4039,
  IDS_DRIVER_NOT_LOADED = 4018,
  IDS_SELECT_A_PRINTER = 4020,
  IDS_COULD_NOT_PRINT_PAGE = 4028,
  IDS_CAP_PAGE = 3038,
  IDS_CUSTOM_PAGE_INVALID = 4066,
  IDS_PRINTING_TEXT = 1100,
  IDS_ACTIVE_PRINTER = 5012,
  IDS_PRINT_JOB_NAME = 5013,
  IDS_PRINT_FILE = 165,
  IDS_PRINT_FILE_PS = 166,
  IDS_PRINT_FILE_PRN = 167,
  IDS_COMPOSITE = 168,
  IDS_CAP_MOVE_POINTS = 3017,

  // The font back-ends.
  IDS_ERROR_READING_CHARACTER = 4017,

  // Attribute samples and dialogs.
  IDS_CAP_ATTRIBUTES = 3006,
  IDS_SAMPLE_OTHER = 1029,
  IDS_SAMPLE_NO_CHANGE = 1030,
  IDS_SAMPLE_NONE = 1031,
  IDS_PATH_EFFECT_MELD = 290,  // 290 to 293: Meld, Intersect, Subtract, Punch
  IDS_PATH_EFFECT_INTERSECT = 291,
  IDS_PATH_EFFECT_SUBTRACT = 292,
  IDS_PATH_EFFECT_PUNCH = 293,
  IDS_COLOUR_BLACK = 533,
  IDS_COLOUR_WHITE = 1032,
  IDS_COLOUR_MIX = 1033,
  IDS_COLOUR_NAMED = 1035,
  IDS_COLOUR_TEXTURED = 1036,
  IDS_COLOUR_GRADIENT = 1037,
  IDS_COLOUR_RADIAL = 1038,
  IDS_COLOUR_PATTERN = 1039,
  IDS_MORE_BUTTON = 31,
  IDS_LESS_BUTTON = 32,
  // The text tool's readouts.
  IDS_READOUT_KERNING = 5052,
  IDS_READOUT_TRACKING = 5053,
  IDS_READOUT_BASELINE_SHIFT = 5054,
  IDS_READOUT_EMS = 5055,
  // The PostScript page: the closing line, the software comment, the
  // prolog lines (111 to 136, then 144 to 147), the negative transfer
  // (158 to 160).
  IDS_PS_END = 101,
  IDS_PS_SOFTWARE = 110,
  IDS_PS_PROLOG_FIRST = 111,
  IDS_PS_PROLOG_LAST = 136,
  IDS_PS_CMYK_FIRST = 144,
  IDS_PS_CMYK_LAST = 147,
  IDS_PS_NEGATIVE_FIRST = 158,
  IDS_PS_NEGATIVE_LAST = 160,
  // Named colour sets.
  IDS_CAP_NAMED_COLORS = 3046,
  IDS_SET_EXTENSION = 565,
  IDS_TEXT_SET_EXTENSION = 566,
  IDS_PROSIM_SET_FILE = 567,
  IDS_PROCESS_SET_FILE = 568,
  IDS_NAMED_COLORS_FILE = 569,
  IDS_CANT_DO_OPERATION = 4002,
  IDS_NOT_A_COLOR_SET = 4103,
  // The gradient, radial and textured fill dialogs: the radial fill shapes
  // (570 to 578), the line effects (1005 to 1015), the texture styles (1040
  // to 1045; Spatter, Confetti and Chips share the effects' 1009, 1010 and
  // 1008), the offset message.
  IDS_RADIAL_SHAPE_FIRST = 570,
  IDS_LINE_EFFECT_FIRST = 1005,
  IDS_EFFECT_CHIPS = 1008,
  IDS_EFFECT_SPATTER = 1009,
  IDS_EFFECT_CONFETTI = 1010,
  IDS_TEXTURE_STYLE_FIRST = 1040,
  IDS_CAP_RADIAL_FILL = 3039,
  IDS_CENTRE_OFFSET_RANGE = 4071,
  // The Named Colors dialog and its file dialogs.
  IDS_PROSIM_SET = 850,
  IDS_PROCESS_SET = 851,
  IDS_COLOR_SET_OPEN_FILTERS = 852,
  IDS_COLOR_SET_SAVE_FILTERS = 853,
  IDS_PANTONE_CAPTION = 854,
  IDS_NAMED_COLORS_CAPTION = 855,
  IDS_CAP_NAMED_COLORS_FILE = 3047,
  IDS_INVALID_FILE_NAME = 4048,
  IDS_RESERVED_FILE_NAME = 4104,
  // The pattern tile.
  IDS_CAP_COLOR = 3009,
  IDS_CAP_GET_PATTERNS = 3026,
  IDS_PATTERN_TOO_COMPLEX = 4069,
  IDS_PATTERN_OBJECT_NOT_VALID = 4081,
  // The text menu: the preferred faces of each technology (TrueType 43 to
  // 45, Type 1 46 and 47, Speedo 802 to 804), the alignment and
  // capitalization names of the Text Attributes dialog.
  IDS_FACE_TRUETYPE_FIRST = 43,
  IDS_FACE_TYPE1_FIRST = 46,
  IDS_FACE_SPEEDO_FIRST = 802,
  IDS_ALIGNMENT_FIRST = 48,
  IDS_CAPITALIZATION_FIRST = 52,
  // The Mix Colors dialog: its captions for a line and a fill colour, the
  // name an emptied Name field takes.
  IDS_MIX_LINE_COLORS = 597,
  IDS_MIX_FILL_COLORS = 598,
  IDS_UNNAMED_COLOUR = 4107,
  // The Warp and Perspective commands.
  IDS_CAP_WARP = 3111,
  IDS_CAP_PERSPECTIVE = 3112,
  IDS_CAP_TEXT_EFFECTS = 3021,
  IDS_NOT_FOR_BITMAPS = 4113,
  IDS_SELECT_ONE_PATH_OR_TEXT = 4114,
  // The Export command's caption (its file dialog's title and its messages).
  IDS_TITLE_EXPORT = 3053,
  // The header comments of an Illustrator file, each a line of its own; the
  // title line is a format taking the file name.
  IDS_AI_CREATOR = 105,
  IDS_AI_TITLE = 106,
  IDS_AI_END_COMMENTS = 107,
  IDS_AI_CREATION_DATE = 139,
  IDS_AI_PROC_SETS = 140,
  IDS_AI_DOCUMENT_FONTS = 141,
  IDS_AI_END_PROLOG = 142,
  IDS_AI_BEGIN_SETUP = 143,
};

// The program's module handle, under which its resources are registered.
extern HINSTANCE AppInstance;

// Registers the program's string table with the kernel once; every string
// loader calls it first, so the table is there whoever asks first.
void RegisterProgramStrings();
