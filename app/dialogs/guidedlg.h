// The Guidelines dialog (command 181, or a double click on a ruler): adds
// one guideline or a row of evenly spaced ones, or erases every horizontal
// or vertical guideline.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The dialog procedure of template IDD_GUIDELINES.
BOOL GUIDEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally, with Horizontal chosen when opened from the
// horizontal ruler (else the orientation chosen last): IDOK, IDCANCEL, or
// -1 when it could not be shown.
int RunGuidelinesDialog(HWND owner, bool fromHorizontalRuler);
// Carries out what OK chose: the erasing first, then the new guidelines,
// at most 25 of the orientation; then every view draws its guides again.
void ApplyGuidelinesDialog();
