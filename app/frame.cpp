#include "app/frame.h"

uint16_t DrawingSaved = 1;
int16_t UndoStepsPreference = 8;
uint32_t RepaintAllViewsCalls = 0;
uint32_t FinishToolActionCalls = 0;

// No views and no tools exist yet, so there is nothing to repaint or finish.
void RepaintAllViews() { ++RepaintAllViewsCalls; }
void FinishToolAction() { ++FinishToolActionCalls; }
