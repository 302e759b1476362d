// The program's dialog templates: ids of the templates and of the controls
// the dialog procedures address, and their registration as RT_DIALOG
// resources of the program's module.
#pragma once

#include <win16/win16.h>

enum DialogTemplateId : UINT {
  IDD_SPLASH = 2092,   // the modeless splash box
  IDD_STARTUP = 2093,  // the modal start-up box
  IDD_MEASUREMENTS = 2081,
  IDD_SCALE = 2108,
  IDD_ROTATE = 2109,
  IDD_SKEW = 2110,
  IDD_MIRROR = 2111,
  IDD_ZOOM_TOOL = 2112,
  IDD_ALIGN = 2031,
  IDD_GUIDELINES = 2083,
  IDD_FREEHAND_TOOL = 2104,
  IDD_RECTANGLE_TOOL = 2105,
  IDD_PASTE_SPECIAL = 2021,
  IDD_PREFERENCES = 2082,
  IDD_DISPLAY = 2085,
  IDD_ABOUT = 2091,
  IDD_INSERT_DRAWING = 2116,
  IDD_FILE_OPEN = 2001,    // Open, Open as a copy, Import, Get Symbols, Get Patterns
  IDD_FILE_SAVE_AS = 2002,
  IDD_FILE_EXPORT = 2008,
  IDD_FILE_NEW = 2012,     // the template chooser
  IDD_PALETTE_FILE = 2086, // Get and Save Palette
  IDD_PAGE_SETUP = 2003,
  IDD_PRINT = 2004,
  IDD_CALIBRATION = 2005,
  IDD_PRINT_SETUP = 2007,
  IDD_PRINT_CANCEL = 2011,
  IDD_PRINT_TO_FILE = 2006,  // the Save As box with the PostScript resolution
  IDD_EDIT_POINT = 2102,
  IDD_EDIT_SEGMENT = 2103,
  IDD_POLYGON_TOOL = 2106,
  IDD_LINE_WIDTH = 2052,
  IDD_BITMAP_ATTRIBUTES = 2053,
  IDD_NAMED_COLORS = 2047,
  IDD_SAVE_COLOR_SET = 2048,
  IDD_OPEN_COLOR_SET = 2049,
  IDD_ALL_ATTRIBUTES = 2041,  // the modeless Line and Fill Attributes dialog
  IDD_LINE_STYLE = 2051,
  IDD_RADIAL_FILL = 2043,
  IDD_GRADIENT_FILL = 2044,
  IDD_TEXTURED_FILL = 2045,
  IDD_TEXTURED_LINE = 2050,
  IDD_PATTERN_FILL = 2046,
  IDD_MIX_COLORS = 2042,
  IDD_BLEND = 2071,
  IDD_LINEAR_COPY = 2073,
  IDD_RECTANGULAR_COPY = 2074,
  IDD_CIRCULAR_COPY = 2075,
  IDD_QUICK_EFFECTS = 2076,  // the modeless Quick Vexo dialog
  IDD_BITMAP_OPTIONS = 2009,
  IDD_EPS_OPTIONS = 2010,
  IDD_AUTOTRACE_TOOL = 2107,
  IDD_EXTRUDE = 2072,  // the modeless Extrude dialog
  IDD_FILTER_STATUS = 2115,  // the modeless status of an import or export through a library
};

// Controls of the Quick Vexo dialog (besides Close, id 2).
enum QuickEffectsDialogControl : int {
  IDC_QUICK_LIST = 101,
  IDC_QUICK_PREVIEW = 102,  // a black frame the preview is painted in
  IDC_QUICK_APPLY = 300,
  IDC_QUICK_HELP = 303,
};

// Controls of the Bitmap Options and Encapsulated PostScript dialogs
// (besides OK, Cancel and Help).
enum ExportOptionsControl : int {
  IDC_BITOPT_MONOCHROME = 400,  // the format group, 400 to 405
  IDC_BITOPT_GREYS16 = 401,
  IDC_BITOPT_COLOURS16 = 402,
  IDC_BITOPT_GREYS256 = 403,
  IDC_BITOPT_COLOURS256 = 404,
  IDC_BITOPT_TRUE_COLOUR = 405,
  IDC_BITOPT_DPI75 = 406,       // the resolution group, 406 to 409
  IDC_BITOPT_DPI150 = 407,
  IDC_BITOPT_DPI300 = 408,
  IDC_BITOPT_DPI_CUSTOM = 409,
  IDC_BITOPT_NO_COMPRESSION = 410,  // the compression group, 410 to 412
  IDC_BITOPT_LZW = 411,
  IDC_BITOPT_PACKBITS = 412,
  IDC_BITOPT_ANTI_ALIASED = 450,
  IDC_BITOPT_MOTOROLA = 451,
  IDC_BITOPT_DPI_FIELD = 800,
  IDC_EPSOPT_NONE = 400,        // the preview group, 400 to 402
  IDC_EPSOPT_METAFILE = 401,
  IDC_EPSOPT_TIFF = 402,
};

// Controls of the Linear, Rectangular and Circular Copy dialogs (besides
// OK, Cancel and Help). The two measure fields of the linear and circular
// dialogs carry a label and a unit that change with the mode.
enum CopyDialogControl : int {
  IDC_COPY_RELATIVE = 105,   // linear: "&Relative"; circular: "At last &point"
  IDC_COPY_POLAR = 106,      // linear: "&Polar"; circular: "&At:"
  IDC_COPY_LABEL_X = 107,
  IDC_COPY_LABEL_Y = 108,
  IDC_COPY_UNIT_X = 109,
  IDC_COPY_UNIT_Y = 110,
  IDC_COPY_ROWS = 111,
  IDC_COPY_ROW_SPACING = 112,
  IDC_COPY_COUNT = 113,      // rectangular: the columns
  IDC_COPY_X = 114,          // rectangular: the column spacing
  IDC_COPY_Y = 115,
  IDC_COPY_AT_LAST_POINT = IDC_COPY_RELATIVE,
  IDC_COPY_AT = IDC_COPY_POLAR,
  IDC_COPY_COLUMNS = IDC_COPY_COUNT,
  IDC_COPY_COLUMN_SPACING = IDC_COPY_X,
  IDC_COPY_UNIT_ROWS = 116,
  IDC_COPY_UNIT_COLUMNS = 117,
};

// Controls of the Blend Two Paths dialog (besides OK, Cancel and Help).
enum BlendDialogControl : int {
  IDC_BLEND_STEPS = 101,
  IDC_BLEND_START = 102,
  IDC_BLEND_END = 103,
  IDC_BLEND_LINE = 104,
  IDC_BLEND_BY_HUE = 105,
};

// The Bitmap Attributes dialog's check box (besides OK, Cancel and Help).
enum BitmapAttributesControl : int { IDC_BITMAP_IN_OUTLINE = 450 };

// Controls the file dialogs' templates add to the common dialog's own
// (whose ids COMMDLG fixes: edt1, lst1, lst2, cmb1, cmb2, stc1 to stc5,
// pshHelp).
enum FileDialogTemplateControl : int {
  IDC_FILEDLG_OPTIONS = 101,        // "&Options..."
  IDC_FILEDLG_SELECTED_ONLY = 450,  // "&Selected objects only"
  IDC_FILEDLG_PREVIEW = 600,        // the thumbnail, drawn by the hook
  IDC_FILEDLG_OPEN_COPY = 1008,     // "Open a &copy"
};

// Controls of the Align dialog: what to align to, the vertical and the
// horizontal choice (their ids are the AlignChoice values the settings keep)
// and the black frame the preview is painted in.
enum AlignDialogControl : int {
  IDC_ALIGN_HORIZONTAL_LABEL = 103,
  IDC_ALIGN_VERTICAL_LABEL = 104,
  IDC_ALIGN_EACH_OTHER = 109,
  IDC_ALIGN_GRID = 110,
  IDC_ALIGN_LEFT = 111,
  IDC_ALIGN_HCENTRE = 112,
  IDC_ALIGN_RIGHT = 113,
  IDC_ALIGN_HNONE = 115,
  IDC_ALIGN_TOP = 116,
  IDC_ALIGN_VCENTRE = 117,
  IDC_ALIGN_BOTTOM = 118,
  IDC_ALIGN_VNONE = 119,
  IDC_ALIGN_PREVIEW = 121,
  IDC_ALIGN_MARGINS = 124,
};

// Controls of the Guidelines dialog: the orientation of new guidelines, the
// location, count and spacing with their unit names, and the erase boxes.
enum GuidelinesDialogControl : int {
  IDC_GUIDE_HORIZONTAL = 105,
  IDC_GUIDE_VERTICAL = 106,
  IDC_GUIDE_SPACING_UNIT = 110,
  IDC_GUIDE_LOCATION = 112,
  IDC_GUIDE_COUNT = 113,
  IDC_GUIDE_SPACING = 114,
  IDC_GUIDE_LOCATION_UNIT = 117,
  IDC_GUIDE_ERASE_HORIZONTAL = 133,
  IDC_GUIDE_ERASE_VERTICAL = 134,
};

// Controls of the four transform dialogs (Scale, Rotate, Skew, Mirror).
// Each has OK, Cancel and Help (IDC_DIALOG_HELP) besides these.
enum TransformDialogControl : int {
  IDC_SCALE_UNIFORM = 102,
  IDC_SCALE_NONUNIFORM = 103,
  IDC_SCALE_LINE_WIDTH = 105,
  IDC_SCALE_UNIFORM_PERCENT = 106,
  IDC_SCALE_HORIZONTAL = 109,
  IDC_SCALE_VERTICAL = 111,
  IDC_SCALE_LOWER_LEFT = 120,  // the fixed point: 120 to 122
  IDC_SCALE_CENTRE = 121,
  IDC_SCALE_LAST_POINT = 122,
  IDC_SCALE_COPY = 123,

  IDC_ROTATE_ANGLE = 101,
  IDC_ROTATE_LOWER_LEFT = 104,  // the centre of rotation: 104 to 106
  IDC_ROTATE_CENTRE = 105,
  IDC_ROTATE_LAST_POINT = 106,
  IDC_ROTATE_COPY = 108,

  IDC_SKEW_ANGLE = 101,
  IDC_SKEW_COPY = 108,
  IDC_SKEW_TOP_EDGE = 112,
  IDC_SKEW_RIGHT_EDGE = 113,

  IDC_MIRROR_ANGLE = 103,
  IDC_MIRROR_LOWER_LEFT = 120,  // the mirror point: 120 to 122
  IDC_MIRROR_CENTRE = 121,
  IDC_MIRROR_LAST_POINT = 122,
  IDC_MIRROR_COPY = 123,
};

// Controls of the Zoom Tool dialog: one radio button per zoom level (100 +
// the zoom index), "Show page (p)", and the two quick-zoom presets, each a
// percentage text with its spin control.
enum ZoomDialogControl : int {
  IDC_ZOOM_FIRST = 100,  // "25%"
  IDC_ZOOM_LAST = 110,   // "1600%"
  IDC_ZOOM_SHOW_PAGE = 111,
  IDC_ZOOM_UP_TEXT = 132,
  IDC_ZOOM_UP_SPIN = 133,
  IDC_ZOOM_DOWN_TEXT = 135,
  IDC_ZOOM_DOWN_SPIN = 136,
  IDC_DIALOG_HELP = 303,
};

// Controls of the Measurements dialog: the unit (105 + MeasurementUnit),
// the control angle, the arrow-key move and the two grid spacings, each
// an edit field with its spin control, and the unit names beside them.
enum MeasurementsDialogControl : int {
  IDC_MEAS_GRID_H_UNIT = 3,
  IDC_MEAS_GRID_V_UNIT = 4,
  IDC_MEAS_MOVE_UNIT = 7,
  IDC_MEAS_INCHES = 105,
  IDC_MEAS_POINTS = 106,
  IDC_MEAS_CENTIMETRES = 107,
  IDC_MEAS_GRID_H = 117,
  IDC_MEAS_GRID_V = 118,
  IDC_MEAS_MOVE = 122,
  IDC_MEAS_ANGLE = 136,
  IDC_MEAS_MOVE_SPIN = 151,
  IDC_MEAS_GRID_H_SPIN = 152,
  IDC_MEAS_GRID_V_SPIN = 153,
  IDC_MEAS_ANGLE_SPIN = 156,
};

// Controls of the Preferences dialog: five drop-down lists and five check
// boxes.
enum PreferencesDialogControl : int {
  IDC_PREF_FILLS = 102,
  IDC_PREF_CURVES = 106,
  IDC_PREF_REMOVE_POINTS = 145,
  IDC_PREF_UNDO = 152,
  IDC_PREF_DITHER = 450,
  IDC_PREF_NOTIFY_ON_SAVE = 451,
  IDC_PREF_SKIP_STARTUP = 452,
  IDC_PREF_TOOL_LOCK = 454,
  IDC_PREF_SENSITIVITY = 700,
  IDC_PREF_HANDLE_SIZE = 701,
};

// Controls of the Display dialog: the bars' placement radio pairs and the
// check boxes, each applied at once.
enum DisplayDialogControl : int {
  IDC_DISP_ICONBAR_FIXED = 400,
  IDC_DISP_ICONBAR_FLOATING = 401,
  IDC_DISP_TOOLBOX_FIXED = 402,
  IDC_DISP_TOOLBOX_FLOATING = 403,
  IDC_DISP_ICONBAR = 450,
  IDC_DISP_SMALL_ICONS = 451,
  IDC_DISP_DISPLAY_BAR = 452,
  IDC_DISP_RULERS = 453,
  IDC_DISP_STATUS_BAR = 454,
  IDC_DISP_GRID = 455,
  IDC_DISP_GUIDES = 456,
  IDC_DISP_MARKS = 457,
  IDC_DISP_BITMAPS_IN_OUTLINE = 459,
};

// The About box's version line and fixed notices, Paste Special's list of
// formats, and the Insert drawing box's question and buttons.
enum SmallDialogControl : int {
  IDC_ABOUT_VERSION = 500,
  IDC_ABOUT_NOTICE = 501,
  IDC_PASTE_FORMATS = 900,
  IDC_INSERT_QUESTION = 101,
  IDC_INSERT_NEW = 102,
  IDC_INSERT_EXISTING = 103,
};

// Controls of the Rectangle Tool dialog: the corner radius and its unit.
enum RectangleDialogControl : int {
  IDC_RECT_RADIUS = 100,
  IDC_RECT_UNIT = 101,
};

// Controls of the Freehand Tool dialog: a scroll bar and a number for each
// of Points and Corners (1 to 10).
enum FreehandDialogControl : int {
  IDC_FREEHAND_POINTS_BAR = 108,
  IDC_FREEHAND_CORNERS_BAR = 112,
  IDC_FREEHAND_CORNERS_TEXT = 116,
  IDC_FREEHAND_POINTS_TEXT = 117,
};

// Controls of the Polygon Tool dialog: the number of sides, the corner
// radius and its unit.
enum PolygonDialogControl : int {
  IDC_POLYGON_SIDES = 100,
  IDC_POLYGON_RADIUS = 101,
  IDC_POLYGON_UNIT = 102,
};

// The radio buttons of the Edit Point and Edit Segment dialogs, one per
// command they can run.
enum EditPointDialogControl : int {
  IDC_EDITPT_SMOOTH = 100,
  IDC_EDITPT_CORNER = 101,
  IDC_EDITPT_REMOVE = 102,
  IDC_EDITPT_SNIP = 104,
  IDC_EDITPT_JOIN = 105,
};
enum EditSegmentDialogControl : int {
  IDC_EDITSEG_LINE = 100,
  IDC_EDITSEG_CURVE = 101,
  IDC_EDITSEG_ADD_POINT = 102,
  IDC_EDITSEG_SNIP = 103,
};

// Registers every dialog template with the kernel under AppInstance once;
// whoever runs a dialog calls it first.
void RegisterProgramDialogs();


// Controls of the print dialogs: Page Setup, Print with its separation
// panel, Print Setup, Calibration and the cancel box of a print job.
enum PrintDialogControl : int {
  IDC_PAGE_LETTER = 100,  // to IDC_PAGE_CUSTOM: the page kinds in order
  IDC_PAGE_CUSTOM = 106,
  IDC_PAGE_PORTRAIT = 107,
  IDC_PAGE_LANDSCAPE = 108,
  IDC_PAGE_TOP = 109,
  IDC_PAGE_BOTTOM = 110,
  IDC_PAGE_LEFT = 111,
  IDC_PAGE_RIGHT = 112,
  IDC_PAGE_WIDTH = 113,
  IDC_PAGE_HEIGHT = 114,
  IDC_PAGE_SIZE_UNIT = 115,
  IDC_PAGE_TOP_UNIT = 116,  // to 119: the margins' unit names
  IDC_PAGE_SLIDE_BORDER = 131,
  IDC_PAGE_CROP_MARKS = 132,
  IDC_PAGE_REGISTRATION = 133,
  IDC_PAGE_COLOUR_BARS = 134,
  IDC_PAGE_SAVE_DEFAULT = 136,

  IDC_PRINT_SETUP = 102,
  IDC_PRINT_PAGE_SETUP = 103,
  IDC_PRINT_LESS = 104,
  IDC_PRINT_MORE = 105,
  IDC_PRINT_PRINTER = 106,
  IDC_PRINT_COPIES = 107,
  IDC_PRINT_SCALE = 109,
  IDC_PRINT_OPTIONS = 110,
  IDC_PRINT_OPTIONS_SHORT = 111,
  IDC_PRINT_SELECTED_ONLY = 112,
  IDC_PRINT_NEGATIVE = 114,
  IDC_PRINT_MIRROR = 115,
  IDC_PRINT_SEPARATIONS = 116,
  IDC_PRINT_PLATES_LABEL = 117,
  IDC_PRINT_PLATE_ACTIVE = 118,
  IDC_PRINT_PLATES = 119,
  IDC_PRINT_PLATE_PRINT = 120,
  IDC_PRINT_PLATE_NAME = 124,
  IDC_PRINT_SCREEN_ANGLE = 126,
  IDC_PRINT_SCREEN_FREQUENCY = 129,
  IDC_PRINT_DOT_FUNCTION = 132,
  IDC_PRINT_TRANSFER_CURVE = 133,
  IDC_PRINT_CALIBRATE = 134,
  IDC_PRINT_TO_FILE = 135,

  IDC_SETUP_PRINTERS = 101,
  IDC_SETUP_DRIVER = 104,
  IDC_SETUP_ACTIVE = 105,

  IDC_CALIBRATE_CURVE = 102,
  IDC_CALIBRATE_FIRST = 103,  // to 111: the transfer function at 10 % .. 90 %
  IDC_CALIBRATE_DOT_GAIN = 112,

  IDC_PRINT_CANCEL_TEXT = 101,

  IDC_PRINTFILE_RESOLUTION_LABEL = 100,
  IDC_PRINTFILE_RESOLUTION = 101,
  IDC_PRINTFILE_DPI = 102,
};

// Controls of the Line Width dialog: the width in points and its spin.
enum LineWidthDialogControl : int {
  IDC_LINE_WIDTH_SPIN = 101,
  IDC_LINE_WIDTH_VALUE = 102,
};

// Controls of the Gradient, Radial and Textured Fill dialogs and of the
// Textured Line dialog (each also has OK, Cancel and Help). The colour
// radios: start 102 Mix, 103 PANTONE (in no template), 104 Named; end 105,
// 106, 107; the Textured Line's line colour takes 102 and 104. The parameter
// rows of the textured dialogs are label, scroll bar and value + the row.
enum FillDialogControl : int {
  IDC_FILL_START_MIX = 102,
  IDC_FILL_START_PANTONE = 103,
  IDC_FILL_START_NAMED = 104,
  IDC_FILL_END_MIX = 105,
  IDC_FILL_END_PANTONE = 106,
  IDC_FILL_END_NAMED = 107,
  IDC_FILL_STEPS_LABEL = 112,
  IDC_FILL_STEPS = 113,
  IDC_FILL_START_BLEND_LABEL = 116,
  IDC_FILL_START_BLEND = 117,
  IDC_FILL_END_BLEND_LABEL = 120,
  IDC_FILL_END_BLEND = 121,
  IDC_FILL_OFFSET_X = 133,
  IDC_FILL_OFFSET_Y = 134,
  IDC_FILL_MORE = 177,
  IDC_FILL_APPLY = 300,
  IDC_FILL_SMOOTH = 400,      // the textured fill's "Page"
  IDC_FILL_STEPPED = 401,     // the textured fill's "Path"
  IDC_TEXTURE_PAGE = 400,
  IDC_TEXTURE_PATH = 401,
  IDC_FILL_BLEND_HUE = 450,
  IDC_FILL_FIRST_LABEL = 501, // its height sets the margin below the layout
  IDC_FILL_PARAM_LABEL = 510,
  IDC_FILL_PARAM_VALUE = 520,
  IDC_FILL_BLEND_GROUP = 551,
  IDC_FILL_CHOICE = 701,      // angle, fill shape, texture style or effect
  IDC_FILL_PARAM_BAR = 910,
};

// Controls of the Named Colors dialog and of the colour-set file dialogs'
// templates (beside the common dialog's own).
enum NamedColorsDialogControl : int {
  IDC_NAMED_APPLY = 102,
  IDC_NAMED_HELP = 103,
  IDC_NAMED_SWATCH = 104,
  IDC_NAMED_TINT_LABEL = 105,
  IDC_NAMED_TINT = 106,
  IDC_NAMED_TINT_SPIN = 107,
  IDC_NAMED_TINT_UNIT = 108,
  IDC_NAMED_SET_LABEL = 109,
  IDC_NAMED_NOTE = 110,
  IDC_NAMED_STRIP = 111,
  IDC_NAMED_LIST = 112,
  IDC_NAMED_SET_BOX = 113,
  IDC_NAMED_TITLE = 114,
  IDC_NAMED_NAME = 115,
  IDC_COLORSET_DESCRIPTION_TEXT = 100,  // Open: the chosen file's title
  IDC_COLORSET_DESCRIPTION = 101,       // Save As: the title to give the set
};

// Controls of the Line and Fill Attributes dialog: the fill and line colour
// lists with their swatches, the style, width, cap, join and arrowhead
// lists, and the buttons (with OK, Cancel and Help).
enum AttributesDialogControl : int {
  IDC_ATTR_MORE = 177,  // "Mor&e >>" / "L&ess <<"
  IDC_ATTR_FILL_SWATCH = 146,
  IDC_ATTR_LINE_SWATCH = 147,
  IDC_ATTR_APPLY = 300,
  IDC_ATTR_MATCH = 302,
  IDC_ATTR_FILL_LABEL = 500,
  IDC_ATTR_LINE_LABEL = 501,
  IDC_ATTR_ENDS_GROUP = 551,  // the full layout's group of caps, joins and arrowheads
  IDC_ATTR_LINE_COLOUR = 701,
  IDC_ATTR_STYLE = 702,
  IDC_ATTR_WIDTH = 703,
  IDC_ATTR_CAP = 704,
  IDC_ATTR_JOIN = 705,
  IDC_ATTR_START = 706,
  IDC_ATTR_END = 707,
  IDC_ATTR_FILL_COLOUR = 710,
};

// The Line Style dialog's fields: dash, gap, four times (dash byte i in
// field 800 + i).
enum LineStyleDialogControl : int {
  IDC_LINE_STYLE_FIRST = 800,
  IDC_LINE_STYLE_LAST = 807,
};

// Controls of the Pattern Fill dialog: the tile's size with its unit names
// and the proportions box, the alignment, the offsets with their unit names,
// the sample frame and the library and Apply buttons.
enum PatternFillControl : int {
  IDC_PATTERN_SAMPLE = 131,
  IDC_PATTERN_OFFSET_X = 134,
  IDC_PATTERN_OFFSET_X_UNIT = 135,
  IDC_PATTERN_OFFSET_Y = 137,
  IDC_PATTERN_OFFSET_Y_UNIT = 138,
  IDC_PATTERN_ALIGN_PATH = 140,
  IDC_PATTERN_ALIGN_PAGE = 141,
  IDC_PATTERN_LIBRARY = 143,
  IDC_PATTERN_HEIGHT = 146,
  IDC_PATTERN_HEIGHT_UNIT = 147,
  IDC_PATTERN_WIDTH = 149,
  IDC_PATTERN_WIDTH_UNIT = 150,
  IDC_PATTERN_CONSTRAIN = 151,
  IDC_PATTERN_APPLY = 300,
};

// The text dialogs: Select Font, Select Size and Text Attributes.
enum TextDialogTemplateId : UINT {
  IDD_SELECT_FONT = 2061,
  IDD_SELECT_SIZE = 2062,
  IDD_TEXT_ATTRIBUTES = 2063,
};
enum TextDialogControl : int {
  IDC_TEXT_SIZE_SPIN = 101,
  IDC_TEXT_SIZE_EDIT = 102,
  IDC_TEXT_SAMPLE_PICTURE = 104,
  IDC_TEXT_FACE = 105,           // the font list (Select Font) or combo (Text Attributes)
  IDC_TEXT_SIZE = 109,
  IDC_TEXT_AUTO_SPACING = 116,
  IDC_TEXT_LINE_SPACING = 117,
  IDC_TEXT_LETTER_SPACING = 119,
  IDC_TEXT_WORD_SPACING = 120,
  IDC_TEXT_BASELINE_SHIFT = 121,
  IDC_TEXT_JUSTIFY_LAST = 126,
  IDC_TEXT_ALIGNMENT = 127,
  IDC_TEXT_WIDTH = 129,
  IDC_TEXT_CAPITALIZATION = 131,
  IDC_TEXT_STYLE = 133,
  IDC_TEXT_SAMPLE = 140,
  IDC_TEXT_APPLY = 300,
};

// Controls of the Mix Colors dialog. Channel row i (0 to 3) has its bar
// 117 + 8i, spin 118 + 8i, field 120 + 8i and unit 122 + 8i, its label
// 160 + i, its range frame 173 + i and (rows 0 to 2) its pivot button
// 168 + i.
enum MixColorsDialogControl : int {
  IDC_MIX_APPLY = 110,
  IDC_MIX_HELP = 112,
  IDC_MIX_MODEL = 114,
  IDC_MIX_BAR1 = 117,
  IDC_MIX_SPIN1 = 118,
  IDC_MIX_FIELD1 = 120,
  IDC_MIX_UNIT1 = 122,
  IDC_MIX_TINT_LABEL = 148,
  IDC_MIX_TINT = 150,
  IDC_MIX_TINT_SPIN = 152,
  IDC_MIX_TINT_UNIT = 154,
  IDC_MIX_SWATCH = 156,
  IDC_MIX_WHEEL = 158,
  IDC_MIX_LABEL1 = 160,
  IDC_MIX_SHOW_RANGE = 164,
  IDC_MIX_NAME = 165,
  IDC_MIX_COLOR_BAR = 166,
  IDC_MIX_NAME_LABEL = 167,
  IDC_MIX_PIVOT1 = 168,
  IDC_MIX_PIVOT3 = 170,
  IDC_MIX_ADVANCED = 171,
  IDC_MIX_LIGHTNESS = 172,
  IDC_MIX_FRAME1 = 173,
  IDC_MIX_LIGHTNESS_FRAME = 179,
};
constexpr int kMixRowStep = 8;
constexpr int kMixRows = 4;

// The Autotrace Tool dialog.
enum AutotraceDialogControl : int {
  IDC_AUTOTRACE_POINTS_BAR = 108,
  IDC_AUTOTRACE_CORNERS_BAR = 112,
  IDC_AUTOTRACE_CORNERS_TEXT = 116,
  IDC_AUTOTRACE_POINTS_TEXT = 117,
  IDC_AUTOTRACE_FILTER = 123,
};

// The Extrude dialog (besides Close, id 2). In parallel projection the
// horizontal field holds the angle and the vertical row is hidden; the
// shading row is hidden in the short form.
enum ExtrudeDialogControl : int {
  IDC_EXTRUDE_PARALLEL = 401,
  IDC_EXTRUDE_PERSPECTIVE = 402,
  IDC_EXTRUDE_VANISH_LABEL = 501,
  IDC_EXTRUDE_HORIZONTAL_LABEL = 502,
  IDC_EXTRUDE_HORIZONTAL_UNIT = 503,
  IDC_EXTRUDE_HORIZONTAL = 801,
  IDC_EXTRUDE_VERTICAL_LABEL = 504,
  IDC_EXTRUDE_VERTICAL_UNIT = 505,
  IDC_EXTRUDE_VERTICAL = 802,
  IDC_EXTRUDE_DEPTH_LABEL = 506,
  IDC_EXTRUDE_DEPTH_UNIT = 507,
  IDC_EXTRUDE_DEPTH = 803,
  IDC_EXTRUDE_APPLY = 300,
  IDC_EXTRUDE_HELP = 303,
  IDC_EXTRUDE_MORE = 304,
  IDC_EXTRUDE_SHADED = 451,
  IDC_EXTRUDE_REMOVE_HIDDEN = 452,
  IDC_EXTRUDE_LIGHT_LABEL = 508,
  IDC_EXTRUDE_LIGHT_UNIT = 509,
  IDC_EXTRUDE_LIGHT = 804,
};
