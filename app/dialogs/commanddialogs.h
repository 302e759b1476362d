// The dialogs the frame's commands open by template: the fill dialogs and
// the text dialogs are run; a template without its dialog yet is a stand-in
// (base/standins.h) that answers as cancelled.
#pragma once

#include <win16/win16.h>

// Runs the modal dialog of the template for its command; IDOK or IDCANCEL.
int RunCommandDialog(UINT templateId);
// Creates the modeless dialog of the template; 0 when it was not created.
HWND CreateCommandDialog(UINT templateId);
