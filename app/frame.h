// The frame services that the drawing model calls after changing the
// drawing: the drawing-saved flag, the repaint of every view and the finish
// of the current tool's pending work. Until the frame and the tools exist
// these are their least forms: the flag is kept, and the two calls are
// counted so that callers can be checked for making them.
#pragma once

#include <cstdint>

// 1 while the drawing is unchanged since it was last saved.
extern uint16_t DrawingSaved;

// Invalidates and updates the colour bar, the readout bar and every open
// drawing view.
void RepaintAllViews();
// Makes the current tool commit its pending operation and erase its feedback.
void FinishToolAction();

// [Preferences] "Undo steps": the undo ring entries in use, 2, 4, 8 or 16
// (8 by default).
extern int16_t UndoStepsPreference;

// Calls made so far (reset by tests).
extern uint32_t RepaintAllViewsCalls;
extern uint32_t FinishToolActionCalls;
