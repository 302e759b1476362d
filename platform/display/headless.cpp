// The headless display: the screen lives in memory and input comes from
// the test hooks. Waiting for input that cannot come (nothing queued and
// nothing due on a clock that moves) ends the wait unsuccessfully, so a
// program without a script quits instead of hanging.
#include <chrono>
#include <thread>

#include "user/user_internal.h"

namespace user {
namespace {

bool Open(int, int, int) { return true; }
void Close() {}
void Poll() {}
void Present() {}

bool Wait(long timeoutMs) {
  DWORD t0 = GetTickCount();
  uint32_t a0 = Activity();
  if (timeoutMs >= 0) {
    // A timer is due later: on the host clock time passes while we sleep;
    // the test clock only moves when the test moves it.
    long ms = timeoutMs < 1 ? 1 : timeoutMs > 20 ? 20 : timeoutMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (GetTickCount() != t0) return true;
  }
  if (void (*hook)() = IdleHook()) {
    hook();
    if (Activity() != a0 || GetTickCount() != t0) return true;
  }
  return false;
}

const DisplayOps kHeadless{"headless", Open, Close, Poll, Wait, Present, nullptr, nullptr};

}  // namespace

const DisplayOps* HeadlessDisplay() { return &kHeadless; }

}  // namespace user
