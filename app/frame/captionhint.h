// Caption hints: the program has no status bar, so one-line hints (string
// 7000 + n) are drawn over the title in the frame's caption, between the
// system-menu box and the minimize box, and the title comes back after
// 3000 ms or on demand.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Puts ShowFrameCaptionHint into FrameServices.showCaptionHint.
void InstallCaptionHintServices();

// Nothing while the program starts up, while the "Status bar" preference is
// off or before the frame exists. Otherwise a pending restore is cancelled,
// the hint is drawn on the frame, and with autoRestore (for any n but -3)
// timer 100 of the frame is set for 3000 ms; the frame answers it with
// ShowCaptionHint(-3, 0).
void ShowFrameCaptionHint(int16_t n, int16_t autoRestore);

// Draws hint n on the window's caption and returns the n in force: -1 a
// blank caption, -2 the hint after the one shown, -3 the title again (as
// does a hint whose string is missing); 114 to 123 "Opens the drawing: "
// with a recent file's name; 0 (the Selection tool) has its own hint in the
// pattern and symbol windows. A hint that is already shown is not drawn
// again, except the recent files'.
int16_t DrawCaptionHint(HWND window, int16_t n);

// The hint shown now (kHintRestoreTitle while the title shows).
int16_t CurrentCaptionHint();
// Forgets the hint shown (a new frame shows its title).
void ResetCaptionHint();

// The characters after "\ch" are drawn in the tool font, whose glyphs are
// mouse buttons and keys; the start-up hands it the font it chose.
void SetCaptionHintToolFont(const LOGFONT* font);

// The recent file of the File menu's item 114 + index ("" when none); the
// owner of the recent-file list installs it.
extern const char* (*CaptionHintRecentFile)(int16_t index);

constexpr UINT kCaptionRestoreTimer = 100;
constexpr UINT kCaptionRestoreMilliseconds = 3000;
