// The print dialogs and their helpers.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "render/plates.h"

// The dialog procedures: Page Setup (template 2003), Print (2004),
// Calibration (2005) and Print Setup (2007).
BOOL PAGEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PRINTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALIBRATE(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PRINTSETUPDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Each runs its dialog modally over owner (the frame when 0) and returns
// what it ended with. The Print dialog's OK runs the job.
int RunPageSetupDialog(HWND owner);
int RunPrintDialog(HWND owner);
int RunPrintSetupDialog(HWND owner);
int RunCalibrationDialog(HWND owner);

// One item "device on port" per port of every WIN.INI [devices] printer
// but the null port; the number of items.
int FillPrinterList(HWND dialog, int listId);
// Whether the current printer's technology text begins with "PostScript";
// with a dialog, the negative and mirror boxes follow it.
void CheckPostScriptPrinter(HWND dialog, int16_t* postScript);
// Asks for the print-to-file name (the Save As box, template 2006): 1
// chosen (written into name, 256 bytes), 0 cancelled. With a resolution the
// box shows it and takes a new one from 1 to 32000 dpi.
int AskPrintFileName(HWND owner, char* name, int16_t* resolution);
// The Print to File box's hook.
UINT PRINTFILEHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The frame, then the polyline of the nine transfer steps.
void DrawTransferCurve(HDC dc, int left, int top, int right, int bottom, const HalftoneRecord& record);
