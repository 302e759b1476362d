#include "app/frame/msgloop.h"

#include "app/frame/helppick.h"
#include "app/startup.h"
#include "effects/extrude.h"
#include "base/oleservices.h"
#include "base/dlghelp.h"
#include "base/toolevent.h"

namespace {

constexpr WPARAM kFirstPrintableChar = 32;

bool ControlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// Alt with the keypad keys 7, 9, 1, 3 and 5 (NumLock off) would reach the
// windows as system keys; the text tool takes them as character codes.
bool IsKeypadSystemKey(const MSG& msg) {
  if (msg.message != WM_SYSKEYDOWN && msg.message != WM_SYSKEYUP) return false;
  return msg.wParam == VK_CLEAR || (msg.wParam >= VK_PRIOR && msg.wParam <= VK_HOME);
}

bool OfferToDialogs(const LoopTargets& targets, MSG* msg) {
  for (HWND dialog : targets.modeless) {
    if (dialog && IsDialogMessage(dialog, msg)) return true;
  }
  return false;
}

MessageRoute Deliver(MSG* msg) {
  TranslateMessage(msg);
  DispatchMessage(msg);
  return MessageRoute::Dispatched;
}

}  // namespace

MessageRoute RouteMessage(const LoopTargets& targets, MSG* msg) {
  // Esc ends help-pick mode wherever the focus is (the MDI client of an
  // empty frame included).
  if (HelpPickMode && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    CancelHelpPickMode();
    return MessageRoute::Dropped;
  }
  if (OfferToDialogs(targets, msg)) return MessageRoute::ToDialog;
  if (msg->message == WM_CHAR && msg->wParam < kFirstPrintableChar) {
    // Tab, Enter and Backspace share their codes with Ctrl+I, Ctrl+M and
    // Ctrl+H: only with Ctrl held do they reach the accelerators.
    if (!ControlHeld()) return Deliver(msg);
    if (targets.accelerators && TranslateAccelerator(targets.frame, targets.accelerators, msg)) {
      return MessageRoute::Accelerated;
    }
  } else {
    if (targets.accelerators && TranslateAccelerator(targets.frame, targets.accelerators, msg)) {
      return MessageRoute::Accelerated;
    }
    if (targets.mdiClient && TranslateMDISysAccel(targets.mdiClient, msg)) return MessageRoute::Accelerated;
  }
  if (targets.currentTool == kToolText && IsKeypadSystemKey(*msg)) return MessageRoute::Dropped;
  return Deliver(msg);
}

int RunMessageLoop() {
  MSG msg{};
  while (GetMessage(&msg, HWND(), 0, 0)) {
    UnblockOleServer();
    LoopTargets targets{FrameWindow, MdiClientWindow, FrameAcceleratorTable,
                        {AllAttributesDialog, ExtrudeDialogWindow, QuickEffectsDialog}, CurrentToolId};
    RouteMessage(targets, &msg);
  }
  return static_cast<int>(msg.wParam);
}
