/*
 * Forwards the frame's services through a table of function pointers, so callers need not know who
 * serves them. Repaints and finishes are counted by the default entries themselves, so the counts
 * stop once those are replaced. Entries are called without a null test, so a replacement table
 * must fill them all.
 */
#include "base/frame.h"

#include "base/iconbar.h"
#include "base/menus.h"
#include "base/readout.h"

uint16_t DrawingSaved = 1;
uint32_t RepaintAllViewsCalls = 0;
uint32_t FinishToolActionCalls = 0;

namespace {

// Without a frame there are no views or tools: the calls are only counted.
void CountRepaint() { ++RepaintAllViewsCalls; }
void CountFinish() { ++FinishToolActionCalls; }

}  // namespace

FrameServiceTable FrameServices{CountRepaint,           CountFinish,          StandInFrameMenu,
                                StandInChangeFrameMenuItem, StandInIconBarCommand, StandInRefreshReadout};

void RepaintAllViews() { FrameServices.repaintAllViews(); }
void FinishToolAction() { FrameServices.finishToolAction(); }
HMENU FrameMenu() { return FrameServices.frameMenu(); }
BOOL ChangeFrameMenuItem(HMENU menu, UINT item, const char* text, UINT flags) {
  return FrameServices.changeMenuItem(menu, item, text, flags);
}
uint16_t IconBarCommand(uint16_t op, IconBarRequest* request) { return FrameServices.iconBarCommand(op, request); }
void RefreshReadout() { FrameServices.refreshReadout(); }
