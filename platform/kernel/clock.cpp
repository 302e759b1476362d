// The system clock and the version of the system.
#include <win16/kernel.h>

#include <chrono>

namespace {

bool g_testClock = false;
DWORD g_testTicks = 0;

DWORD HostTicks() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

}  // namespace

DWORD GetTickCount() { return g_testClock ? g_testTicks : HostTicks(); }
DWORD GetCurrentTime() { return GetTickCount(); }
DWORD GetVersion() { return MAKELONG(MAKEWORD(3, 10), 0x0500); }

void KernelTestSetClock(DWORD ticks) {
  g_testClock = true;
  g_testTicks = ticks;
}
void KernelTestAdvanceClock(DWORD milliseconds) {
  if (!g_testClock) KernelTestSetClock(HostTicks());
  g_testTicks += milliseconds;  // wraps at 32 bits, as the real count does
}
void KernelTestRealClock() { g_testClock = false; }
