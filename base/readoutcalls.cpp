/*
 * Passes the tools' readings and the progress of long operations through two replaceable function
 * pointers, so that callers need not know whether a bar exists. The default for readings keeps the
 * last text and mode in statics for the accessors to read back.
 */
#include "base/readoutcalls.h"

#include <cstdio>

#include "base/viewtable.h"

namespace {

constexpr int kKeptReadoutChars = 80;
char g_keptText[kKeptReadoutChars + 1] = "";
int16_t g_keptMode = kToolReadoutClear;

}  // namespace

// Without a frame there is no readout bar to tell.
void StandInRefreshReadout() {}

void (*ReadoutMessageService)(const char* text, int16_t mode) = StandInReadoutMessage;

void ShowToolReadoutText(const char* text, int16_t mode) { ReadoutMessageService(text, mode); }

static uint32_t NoProgressGauge(int16_t, int32_t, int32_t) { return 0; }
// Called without a null check, so it must point to a function at all times.
uint32_t (*ReadoutProgressService)(int16_t level, int32_t done, int32_t total) = NoProgressGauge;
uint32_t ShowReadoutProgress(int16_t level, int32_t done, int32_t total) {
  return ReadoutProgressService(level, done, total);
}

void StandInReadoutMessage(const char* text, int16_t mode) {
  // The text is copied, so the caller's buffer may go away after the call.
  std::snprintf(g_keptText, sizeof g_keptText, "%s", mode == kToolReadoutClear || !text ? "" : text);
  g_keptMode = mode;
}
bool ReadoutBarShown() { return ReadoutWindow && IsWindowVisible(ReadoutWindow); }

const char* StandInReadoutText() { return g_keptText; }
int16_t StandInReadoutMode() { return g_keptMode; }
