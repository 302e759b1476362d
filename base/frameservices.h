// The frame services that the lower folders call: the drawing-saved flag,
// the repaint of every view, the finish of the current tool's pending work,
// the frame's menu items, the command icon bar, the readout bar and the
// hints in the frame's caption.
//
// The calls go through FrameServices (base/upcalls.h), which the frame
// installs when it is created. Until then the defaults are stand-ins: the
// repaint does nothing, the hints are kept, and the menu and icon bar are the
// tables of base/menuitems.h and base/iconbarcalls.h. The repaint and the finish are counted
// whoever serves them, so that callers can be checked for making them.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/upcalls.h"


// Invalidates and updates the colour bar, the readout bar and every open
// drawing view.
void RepaintAllViews();
// Makes the current tool commit its pending operation and erase its feedback.
void FinishToolAction();
// A caption hint that the title replaces after 3000 ms, and one that stays
// until the next hint (the status line of a tool).
void ShowCaptionHint(int16_t n, int16_t autoRestore);
void ShowStatusLine(int16_t n);
constexpr int16_t kHintRestoreTitle = -3;

// Calls made so far (reset by tests).
extern uint32_t RepaintAllViewsCalls;
extern uint32_t FinishToolActionCalls;
// The stand-in of the caption hints keeps the last hint asked for and its
// restore flag (kHintRestoreTitle and 0 at first).
extern int16_t LastCaptionHint;
extern int16_t LastCaptionHintRestores;

// The Line and Fill Attributes dialog while it is open, else 0. A drawing
// tool that starts an object tells it which tool (WM_COMMAND 1035, lParam
// the tool) so that it shows what the object will get. The frame installs
// the dialog's owner; the default knows no dialog.
constexpr UINT kToolStartsObjectCommand = 1035;
void TellAttributesDialogToolStarts(int16_t tool);
