// The readout bar below the drawing views.
#pragma once

#include <cstdint>

#include "base/upcalls.h"

// Asks the readout bar to show the current attributes again (message 1037,
// WM_USER + 13, wParam 0); nothing when the bar does not exist.
void RefreshReadout();
// The stand-in (FrameServices' default): there is no bar to tell.
void StandInRefreshReadout();

// The message field that the tools write their readings into while they
// drag: mode 0 shows the text and holds the field, 1 shows it, 2 clears the
// field and frees it. The readout bar installs its own (which writes nothing
// while the bar is hidden); the stand-in keeps the last text and mode.
constexpr int16_t kToolReadoutBegin = 0;
constexpr int16_t kToolReadoutUpdate = 1;
constexpr int16_t kToolReadoutClear = 2;
void ShowToolReadoutText(const char* text, int16_t mode);
void StandInReadoutMessage(const char* text, int16_t mode);
// The readout bar's progress gauge for the long operations of every
// folder: level 0 to 3, done of total; (level, total, total) completes and
// clears that level. The readout bar installs its own; the stand-in shows
// nothing and answers 0.
uint32_t ShowReadoutProgress(int16_t level, int32_t done, int32_t total);
// Whether the frame's readout bar exists and is shown (ReadoutWindow).
bool ReadoutBarShown();
// What the stand-in was given last ("" and mode 2 at first).
const char* StandInReadoutText();
int16_t StandInReadoutMode();
