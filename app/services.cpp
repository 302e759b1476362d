#include "app/services.h"

#include "app/readout.h"
#include "base/viewtable.h"

#include "effects/envelope.h"
#include "exchange/drawstate.h"
#include "render/renderer.h"
#include "text/fonts.h"
#include "tools/tools.h"
#include "tools/transformtools.h"

void InstallProgramServices() {
  InstallViewServices();
  InstallTextServices();
  InstallEnvelopeServices();
  InstallExchangeServices();
  InstallToolServices();
  InstallReadoutServices();
  InstallTransformToolHooks();
}

void InstallTransformToolHooks() {
  TransformToolHooks.showReadoutMessage = ShowReadoutMessage;
  TransformToolHooks.readoutShown = []() -> bool { return ReadoutWindow && IsWindowVisible(ReadoutWindow); };
  TransformToolHooks.mouseMessageWaiting = []() -> bool {
    MSG msg;
    return PeekMessage(&msg, HWND(), WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) != 0;
  };
}
