/*
 * Holds the program's English texts as rows of id and string, and hands them to the kernel under
 * one module handle. RegisterProgramStrings passes over the table below, then calls
 * RegisterSettingStrings, so one call brings in both sets of text. A flag private to this file
 * turns later calls into plain returns. A loader must therefore have called RegisterProgramStrings
 * before it asks for an id, and may repeat the call at no cost.
 */
#include "base/res/strings.h"

#include <iterator>

#include "base/res/settingstrings.h"

// The string table here and the data resources in encodingdata.cpp are both registered under this
// handle. It is a writable global, so changing it between the two registrations would file them
// under different handles.
HINSTANCE AppInstance(0x0100);

namespace {

// Rows are tied to their texts by id alone and are not in number order: 4061 follows 4091, for
// example. In the menu texts & marks the underlined letter and the tab sets off the shortcut; each
// undo id is followed by its redo, as 503 and 504. Tool hints are numbered from IDS_HINT_BASE, so
// + 16 gives 7016, which is IDS_HINT_MEASURE_TOOL. The doubled backslash in them yields the single
// one of the \ch picture codes. The recent-file hint ends in a space because a name is appended.
// The settings file's name is spelled out in three messages, which must change together.
const StringResource kStrings[] = {
    {IDS_UNDO_EFFECT, "&Undo effect\tCtrl+Z"},
    {IDS_REDO_EFFECT, "&Redo effect\tCtrl+R"},
    {IDS_UNDO, "&Undo\tCtrl+Z"},
    {IDS_REDO, "&Redo\tCtrl+R"},
    {IDS_UNDO_CUT, "&Undo cut\tCtrl+Z"},
    {IDS_REDO_CUT, "&Redo cut\tCtrl+R"},
    {IDS_UNDO_MOVE, "&Undo move\tCtrl+Z"},
    {IDS_REDO_MOVE, "&Redo move\tCtrl+R"},
    {IDS_UNDO_SCALE, "&Undo scale\tCtrl+Z"},
    {IDS_REDO_SCALE, "&Redo scale\tCtrl+R"},
    {IDS_UNDO_ROTATE, "&Undo rotate\tCtrl+Z"},
    {IDS_REDO_ROTATE, "&Redo rotate\tCtrl+R"},
    {IDS_UNDO_SKEW, "&Undo skew\tCtrl+Z"},
    {IDS_REDO_SKEW, "&Redo skew\tCtrl+R"},
    {IDS_UNDO_MIRROR, "&Undo mirror\tCtrl+Z"},
    {IDS_REDO_MIRROR, "&Redo mirror\tCtrl+R"},
    {IDS_UNDO_EDIT, "&Undo edit\tCtrl+Z"},
    {IDS_REDO_EDIT, "&Redo edit\tCtrl+R"},
    {IDS_UNDO_DRAW, "&Undo draw\tCtrl+Z"},
    {IDS_REDO_DRAW, "&Redo draw\tCtrl+R"},
    {IDS_PROGRAM_TITLE, "Orlavan Vexo"},
    {IDS_CAP_MEMORY_MANAGER, "Memory manager"},
    {IDS_CAP_DRAWING_FILE, "Orlavan Vexo file"},
    {IDS_CAP_GUIDE, "Guide"},
    {IDS_CAP_LAYER, "Layer"},
    {IDS_CAP_FONT, "Font"},
    {IDS_CAP_DRAWING, "Drawing"},
    {IDS_CAP_COPY_SELECTED, "Copy selected items"},
    {IDS_CAP_EDIT_POINT, "Edit point or segment"},
    {IDS_CAP_MODIFYING, "Modifying"},
    {IDS_CAP_PROGRAM_START_UP, "Program start up"},
    {IDS_CAP_SCALE, "Scale"},
    {IDS_CAP_SKEW, "Skew"},
    {IDS_CAP_SETTINGS_FILE_BUSY, "Orlavan Vexo .INI file busy"},
    {IDS_OUT_OF_MEMORY, "Out of memory."},
    {IDS_ERROR_READING_FILE, "Error reading file."},
    {IDS_ERROR_WRITING_FILE, "Error writing file."},
    {IDS_ERROR_CREATING_FILE, "Error creating file."},
    {IDS_TOO_MANY_GUIDES, "This action would exceed the maximum number of guidelines."},
    {IDS_DISK_FILE_ERROR, "Disk file error: open or read or write."},
    {IDS_INTERNAL_MEMORY_ERROR, "Internal memory error."},
    {IDS_WINDOWS_RESOURCE_ERROR, "Windows resource error."},
    {IDS_TOO_MANY_POINTS, "This action would exceed the maximum\nnumber of points for a path."},
    {IDS_TOO_FAR_OFF_PAGE, "This action would put object too far off page."},
    {IDS_FILE_PROTECTED, "Path or file protected or in use.\nTry later or open a copy"},
    {IDS_TEMP_DRIVE_FULL, "Out of space on temp file drive."},
    {IDS_SAVE_AND_EXIT, "Save work and exit Orlavan Vexo."},
    {IDS_DISK_FULL, "Insufficient disk space."},
    {IDS_SETTINGS_HELD_AT_START, "The settings file KWZ110.INI is in use by another program.\nClose it and start again."},
    {IDS_SETTINGS_NOT_SAVED, "The settings file KWZ110.INI is in use by another program.\nThe settings were not saved."},
    {IDS_SETTINGS_NOT_SAVED_AT_EXIT, "The settings file KWZ110.INI is in use by another program.\nThe settings of this session were not saved."},
    {IDS_DLL_NOT_FOUND, "Required .DLL not found."},
    {IDS_SCALE_PERCENT_RANGE, "Scale percentages must be from 10% to 1000%."},
    {IDS_SKEW_ANGLE_RANGE, "Skew angles must be from -86 degrees to 86 degrees."},
    {IDS_UNNAMED_LAYER, "Unnamed layer"},
    {IDS_UNIT_INCHES, "in."},
    {IDS_UNIT_DEGREES, "deg"},
    {IDS_UNIT_CENTIMETRES, "cm"},
    {IDS_UNIT_POINTS, "pt"},
    {IDS_READOUT_MOVE, "Move"},
    {IDS_READOUT_DISTANCE, "distance"},
    {IDS_READOUT_ANGLE, "angle"},
    {IDS_READOUT_RECTANGLE, "Rectangle"},
    {IDS_READOUT_OVAL, "Oval"},
    {IDS_READOUT_RADIUS, "radius"},
    {IDS_READOUT_ROTATE, "Rotate"},
    {IDS_READOUT_SCALE, "Scale"},
    {IDS_READOUT_SKEW, "Skew"},
    {IDS_READOUT_ZOOM, "Zoom"},
    {IDS_READOUT_X, "X"},
    {IDS_READOUT_Y, "Y"},
    {IDS_HINT_BASE + 0, "Selection:  \\chC constrain move   \\chG scale dialog box "},
    {IDS_HINT_BASE + 1, "Select Points:  \\chC constrain move   \\chF edit   \\chE search from back   "},
    {IDS_HINT_BASE + 2, "Text:  \\chD move insertion point   \\chH select characters   \\chG set attributes"},
    {IDS_HINT_BASE + 3, "Freehand:  \\chC erase   \\chG settings"},
    {IDS_HINT_BASE + 4, "Pen:  \\chB line   \\chC constrain   \\chF corner   \\chH set handle   \\chE backstep"},
    {IDS_HINT_BASE + 5, "Line:  \\chC constrain   \\chH drag line   \\chE backstep"},
    {IDS_HINT_BASE + 6, "Arc:  \\chB line   \\chC constrain   \\chH drag end point for direction   \\chE backstep"},
    {IDS_HINT_BASE + 7, "Rectangle:  \\chB from center   \\chC square   \\chG set corner radius"},
    {IDS_HINT_BASE + 8, "Oval:  \\chB from center   \\chC circle"},
    {IDS_HINT_BASE + 9, "Polygon:  \\chB to side   \\chC constrain   \\chG settings"},
    {IDS_HINT_BASE + 10, "Autotrace:  \\chD trace single path   \\chH trace area   \\chG settings"},
    {IDS_HINT_BASE + 11, "Scale:  \\chB from center   \\chC uniformly   \\chE copy   \\chG dialog box"},
    {IDS_HINT_BASE + 12, "Rotate:  \\chC constrain   \\chE copy   \\chG dialog box"},
    {IDS_HINT_BASE + 13, "Skew:  \\chC constrain   \\chE copy    \\chG dialog box"},
    {IDS_HINT_BASE + 14, "Mirror:  \\chB about center   \\chE copy   \\chG dialog box"},
    {IDS_HINT_BASE + 15, "Zoom:  \\chD in   \\chE out   \\chH move drawing   \\chC quick   \\chC+\\chH by marquee   \\chG dialog"},
    {IDS_HINT_BASE + 16, "Measure:  \\chD measure between two points   \\chE backstep"},
    {IDS_HINT_PATTERN_WINDOW, "Selection (pattern window): Selecting a pattern makes it the active fill."},
    {IDS_HINT_SYMBOL_WINDOW, "Selection (symbol window): Selecting a symbol puts it on the clipboard."},
    {IDS_HINT_RECENT_FILE, "Opens the drawing: "},
    {IDS_HINT_FILL_SWATCH, "Current fill: click to change it and fill the selection"},
    {IDS_HINT_LINE_SWATCH, "Current line: click to change its colour and apply it to the selection"},
};

// The unnamed namespace keeps this flag apart from the one of the same name in encodingdata.cpp,
// so strings and data resources are registered independently of each other.
bool registered = false;

}  // namespace

void RegisterProgramStrings() {
  if (registered) return;
  // The row count comes from the array itself, so a new row needs no other change here. This works
  // only while kStrings is an array; std::size does not accept a pointer.
  KernelRegisterStringTable(AppInstance, kStrings, std::size(kStrings));
  // The flag is still false at this point, so RegisterSettingStrings must not call back into
  // RegisterProgramStrings: it would pass the check above and start the registration over.
  RegisterSettingStrings();
  // Set last, so that later calls are skipped only after both sets of strings have been handed
  // over.
  registered = true;
}
