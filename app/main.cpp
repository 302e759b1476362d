// The program's entry: hands over to the application's start-up.
#include <win16/win16.h>

#include "app/services.h"
#include "app/version.h"

int main() {
  HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE, 16);
  if (!probe) return 1;
  GlobalFree(probe);
  InstallProgramServices();
  // Until the application frame exists the program brings up the display
  // (the desktop of the screen) and runs the message loop until it is
  // asked to quit: on the sdl display, by closing the host window.
  DisplayOpen(nullptr);
  MSG msg;
  while (GetMessage(&msg, HWND(), 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  DisplayClose();
  return static_cast<int>(msg.wParam);
}
