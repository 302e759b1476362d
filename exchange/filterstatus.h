// The modeless status dialog of imports through filter libraries and
// exports through driver libraries: two text lines, a progress bar, the
// list of the filter's messages and a Cancel button. GETSET_DIALOGSTATUS is
// the status callback a filter (or the graphics interface library on the
// filter's behalf) calls to report progress and messages and to learn of a
// cancel.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <string>

// Template 2115 and its controls.
constexpr UINT kStatusDialogTemplate = 2115;
enum StatusDialogControl : int {
  IDC_FSTATUS_LINE1 = 61740,
  IDC_FSTATUS_LINE2 = 61741,
  IDC_FSTATUS_LABEL = 105,
  IDC_FSTATUS_BAR = 61746,
  IDC_FSTATUS_MESSAGES = 61744,
};
// The dialog's kinds: 0 and 1 show the first text line, 2 both.
constexpr int16_t kStatusKindBothLines = 2;

// The status dialog of the import or export running; 0 while none runs (a
// second import or export is then refused as busy).
HWND FilterStatusDialog();
// Marks an import or export through a library as running for its scope,
// also while its dialog could not be shown; FilterRunBusy tells whether one
// runs.
struct FilterRunScope {
  FilterRunScope();
  ~FilterRunScope();
  FilterRunScope(const FilterRunScope&) = delete;
  FilterRunScope& operator=(const FilterRunScope&) = delete;
};
bool FilterRunBusy();

HWND CreateStatusDialog(HWND owner, const char* title, int16_t kind, const char* line1, const char* line2);
void DestroyStatusDialog(HWND dialog);

// Status callback: type 0 progress (code 0 a report of p and q, -1 to -4
// the ranges), 1 a notice, 2 a warning, 3 and others an error. Answers 1
// when the filter is to stop (Cancel pressed, or an error reported).
int16_t GETSET_DIALOGSTATUS(uint16_t hostWord, int16_t type, int16_t code, int16_t p, int16_t q, int16_t unused,
                            void* args);
BOOL STATUSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The progress ranges: start A, span B, scale S, base span T and the mode M.
// They start as A 0, B 100, S 100, T 0, M 0 and are kept from one import to
// the next, as the filters set them.
struct StatusRanges {
  int16_t start, span, scale, baseSpan, mode;
};
StatusRanges CurrentStatusRanges();
void SetStatusRanges(const StatusRanges& ranges);
// The percentage of a progress report under the current ranges (not yet
// clamped to 0..100).
int32_t ProgressPercent(int16_t p, int16_t q);
// The percentage the bar shows (0 before the first report).
int16_t LastProgressDrawn();

// Per run of a filter: Cancel pressed, and an error reported (type 3 and
// above), which makes the import or export fail.
bool StatusCancelled();
bool StatusReportedError();

// The text the message list gets for a message of the type and code with
// its ten 32-bit arguments (no argument array: all 0).
std::string StatusMessageText(int16_t type, int16_t code, const int32_t* args);
