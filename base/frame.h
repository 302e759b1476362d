// The frame services that the lower folders call: the drawing-saved flag,
// the repaint of every view, the finish of the current tool's pending work,
// the frame's menu items, the command icon bar and the readout bar.
//
// The calls go through FrameServices, which the frame installs when it is
// created. Until then the defaults are stand-ins: the flag is kept, the two
// calls are counted so that callers can be checked for making them, and the
// menu and icon bar are the tables of base/menus.h and base/iconbar.h.
#pragma once

#include <win16/win16.h>

#include <cstdint>

struct IconBarRequest;

struct FrameServiceTable {
  void (*repaintAllViews)();
  void (*finishToolAction)();
  HMENU (*frameMenu)();
  BOOL (*changeMenuItem)(HMENU menu, UINT item, const char* text, UINT flags);
  uint16_t (*iconBarCommand)(uint16_t op, IconBarRequest* request);
  void (*refreshReadout)();
};

extern FrameServiceTable FrameServices;

// 1 while the drawing is unchanged since it was last saved.
extern uint16_t DrawingSaved;

// Invalidates and updates the colour bar, the readout bar and every open
// drawing view.
void RepaintAllViews();
// Makes the current tool commit its pending operation and erase its feedback.
void FinishToolAction();

// Calls made so far (reset by tests).
extern uint32_t RepaintAllViewsCalls;
extern uint32_t FinishToolActionCalls;
