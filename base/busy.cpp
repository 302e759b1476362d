#include "base/busy.h"

#include "base/viewtable.h"

HCURSOR BusyCursors[kBusyCursorFrames];

namespace {

// The animation waits this long after the outermost entry, then steps at
// most once per step interval.
constexpr DWORD kFirstStepDelay = 500;
constexpr DWORD kStepInterval = 600;

struct BusyState {
  int32_t nesting;
  bool abortRequested;
  DWORD nextStep;        // GetTickCount at which the next frame may show
  int16_t frame;         // the frame shown next, 0 to 7
  HCURSOR savedCursor;   // what showed when the busy state began
};
BusyState busy{};

HCURSOR BusyCursor(int16_t frame) {
  HCURSOR c = BusyCursors[frame % kBusyCursorFrames];
  return c ? c : LoadCursor(HINSTANCE(), IDC_WAIT);
}

// The tick counter wraps; a deadline is reached once the difference is
// no longer negative.
bool Reached(DWORD deadline) { return static_cast<int32_t>(GetTickCount() - deadline) >= 0; }

bool StopKeyHeld() {
  for (int vk : {VK_ESCAPE, VK_F9}) {
    if (GetAsyncKeyState(vk) & 0x8000) return true;
  }
  return false;
}

bool StopKeyQueued() {
  MSG msg;
  if (!PeekMessage(&msg, HWND(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) return false;
  return msg.wParam == VK_ESCAPE || msg.wParam == VK_F9;
}

void StartBusy() {
  busy.abortRequested = false;
  busy.nextStep = GetTickCount() + kFirstStepDelay;
  busy.frame = 0;
}

}  // namespace

HCURSOR SetAppCursor(HCURSOR cursor) {
  return SetCursor(StartingUp ? LoadCursor(HINSTANCE(), IDC_WAIT) : cursor);
}

void BeginWaitCursor() {
  if (busy.nesting == 0) {
    StartBusy();
    busy.savedCursor = GetCursor();
  }
  ++busy.nesting;
}

void BeginWaitCursorFrame(int16_t frame) {
  if (busy.nesting == 0) {
    StartBusy();
    int16_t shown = static_cast<int16_t>((frame % kBusyCursorFrames + kBusyCursorFrames) % kBusyCursorFrames);
    busy.savedCursor = SetAppCursor(BusyCursor(shown));
    busy.frame = static_cast<int16_t>((shown + 1) % kBusyCursorFrames);
  }
  ++busy.nesting;
}

uint16_t EndWaitCursor() {
  if (busy.nesting > 0) --busy.nesting;
  if (busy.nesting > 0) return 1;
  if (busy.savedCursor) SetAppCursor(busy.savedCursor);
  busy.savedCursor = HCURSOR();
  busy.frame = 0;
  return 0;
}

// The cursor steps and the keys are looked at no more often than every
// step interval; a stop request already made is answered at every call.
uint16_t CheckUserAbort() {
  if (busy.nesting <= 0) return 0;
  if (Reached(busy.nextStep)) {
    busy.nextStep = GetTickCount() + kStepInterval;
    SetAppCursor(BusyCursor(busy.frame));
    busy.frame = static_cast<int16_t>((busy.frame + 1) % kBusyCursorFrames);
    if (StopKeyHeld() || StopKeyQueued()) busy.abortRequested = true;
  }
  return busy.abortRequested ? 1 : 0;
}

void SetUserAbort() { busy.abortRequested = true; }

void ClearUserAbort() { busy.abortRequested = false; }

uint16_t UserAbortRequested() { return busy.abortRequested ? 1 : 0; }

uint16_t IsBusy() { return busy.nesting > 0 ? 1 : 0; }
