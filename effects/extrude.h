// The extrude dialog's gizmo as a tool (ToolId 17) and the dialog's window.
// Until the extrude dialog is built the handler is its least form, which
// takes no event, and the dialog is never open.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/toolevent.h"

// The modeless extrude dialog, 0 while it is closed.
extern HWND ExtrudeDialogWindow;
// Sent to the dialog when another tool becomes current: it drops its gizmo.
constexpr UINT kExtrudeDropGizmo = WM_USER + 20;

void ExtrudeTool(int16_t kind, MouseEvent* event);
