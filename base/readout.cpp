/*
 * Passes the tools' readings through a replaceable function pointer; the default keeps the last
 * text and mode in statics that two accessors read back.
 */
#include "base/readout.h"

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

void StandInReadoutMessage(const char* text, int16_t mode) {
  // A clear or a null text stores an empty string, and a text over 80 characters is cut to fit.
  std::snprintf(g_keptText, sizeof g_keptText, "%s", mode == kToolReadoutClear || !text ? "" : text);
  g_keptMode = mode;
}
bool ReadoutBarShown() { return ReadoutWindow && IsWindowVisible(ReadoutWindow); }

const char* StandInReadoutText() { return g_keptText; }
int16_t StandInReadoutMode() { return g_keptMode; }
