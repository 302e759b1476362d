#include "base/dlghelp.h"

HWND FrameWindow;
HelpRequest LastHelpRequest{0, 0};
uint32_t HelpRequestCount = 0;

void CenterDialog(HWND dialog) {
  RECT d;
  GetWindowRect(dialog, &d);
  RECT frame;
  if (FrameWindow && IsWindow(FrameWindow))
    GetWindowRect(FrameWindow, &frame);
  else
    GetWindowRect(GetDesktopWindow(), &frame);
  RECT desk;
  GetClientRect(GetDesktopWindow(), &desk);
  int w = d.right - d.left, h = d.bottom - d.top;
  int x = frame.left + (frame.right - frame.left - w) / 2;
  int y = frame.top + (frame.bottom - frame.top - h) / 3;
  // Clamped to the desktop: the far edge first, so that a dialog larger
  // than the desktop keeps its top-left corner on it.
  if (x > desk.right - w) x = desk.right - w;
  if (y > desk.bottom - h) y = desk.bottom - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(dialog, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOREDRAW);
}

int FirstCheckedButton(HWND dialog, int first, int last) {
  for (int id = first; id <= last; ++id)
    if (IsDlgButtonChecked(dialog, id)) return id;
  return last + 1;
}

void ShowHelp(int16_t kind, int16_t context) {
  if (kind != kHelpContext && kind != kHelpQuit && kind != kHelpContents && kind != kHelpOnHelp && kind != kHelpSearch)
    return;
  LastHelpRequest = HelpRequest{kind, context};
  ++HelpRequestCount;
}
