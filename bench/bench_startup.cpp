// Start-up of the program on the headless screen, from the call of its
// entry to the frame window's first paint; the shut-down that follows is
// not counted.
#include <benchmark/benchmark.h>
#include <win16/win16.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "base/dlghelp.h"
#include "base/res/strings.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point painted;
bool paintSeen;
bool closeRequested;

// The frame is shown and updated before the first drawing opens: that step
// is where its first paint has happened.
void StopAtFirstPaint(const char* step) {
  if (paintSeen || std::strcmp(step, "new drawing") != 0) return;
  RECT pending;
  if (FrameWindow && !GetUpdateRect(FrameWindow, &pending, FALSE)) {
    painted = Clock::now();
    paintSeen = true;
  }
}

void CloseWhenIdle() {
  if (closeRequested || !FrameWindow) return;
  closeRequested = true;
  PostMessage(FrameWindow, WM_CLOSE, 0, 0);
}

void BM_StartupToFirstPaint(benchmark::State& state) {
  std::string windir = "/tmp/kwz-bench-startup";
  std::string make = "mkdir -p " + windir;
  if (std::system(make.c_str()) != 0) state.SkipWithError("no Windows directory");
  setenv("KWZ_WINDIR", windir.c_str(), 1);
  DisplayOpen("headless:1024x768x24");
  KernelRegisterProgramModule("KWZ", nullptr, 0);
  StartupStepRecorder = StopAtFirstPaint;
  UserTestSetIdleHook(CloseWhenIdle);
  for (auto _ : state) {
    paintSeen = false;
    closeRequested = false;
    Clock::time_point start = Clock::now();
    AppMain(AppInstance, HINSTANCE(), "", SW_SHOWNORMAL);
    if (!paintSeen) {
      state.SkipWithError("the frame was never painted");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    UserTestReset();
  }
  UserTestSetIdleHook(nullptr);
  StartupStepRecorder = nullptr;
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
