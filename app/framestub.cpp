// A plain frame window for the start-up to create until the program's own
// frame exists: one class, an overlapped window captioned "KWZ", and a
// window procedure that ends the message loop when the window is destroyed.
#include "app/startup.h"

namespace {

constexpr char kFrameClass[] = "KWZ";

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

BOOL RegisterFrameClasses(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = kFrameClass;
  return RegisterClass(&wc) != 0;
}

HWND CreateFrameWindow(HINSTANCE instance, int showCommand) {
  HWND frame = CreateWindow(kFrameClass, "KWZ", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, HWND(), HMENU(), instance, nullptr);
  if (frame && showCommand != SW_HIDE) ShowWindow(frame, showCommand);
  return frame;
}

HACCEL FrameAccelerators() { return HACCEL(); }
