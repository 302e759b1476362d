// The program's dialog templates: ids of the templates and of the controls
// the dialog procedures address, and their registration as RT_DIALOG
// resources of the program's module.
#pragma once

#include <win16/win16.h>

enum DialogTemplateId : UINT {
  IDD_SPLASH = 2092,   // the modeless splash box
  IDD_STARTUP = 2093,  // the modal start-up box
  IDD_MEASUREMENTS = 2081,
  IDD_ZOOM_TOOL = 2112,
  IDD_FILE_OPEN = 2001,    // Open, Open as a copy, Import, Get Symbols, Get Patterns
  IDD_FILE_SAVE_AS = 2002,
  IDD_FILE_EXPORT = 2008,
  IDD_FILE_NEW = 2012,     // the template chooser
};

// Controls the file dialogs' templates add to the common dialog's own
// (whose ids COMMDLG fixes: edt1, lst1, lst2, cmb1, cmb2, stc1 to stc5,
// pshHelp).
enum FileDialogTemplateControl : int {
  IDC_FILEDLG_OPTIONS = 101,        // "&Options..."
  IDC_FILEDLG_SELECTED_ONLY = 450,  // "&Selected objects only"
  IDC_FILEDLG_PREVIEW = 600,        // the thumbnail, drawn by the hook
  IDC_FILEDLG_OPEN_COPY = 1008,     // "Open a &copy"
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

// Registers every dialog template with the kernel under AppInstance once;
// whoever runs a dialog calls it first.
void RegisterProgramDialogs();

