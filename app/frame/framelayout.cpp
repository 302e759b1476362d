#include "app/frame/framelayout.h"

#include <cstring>

#include "app/bars/colorbar.h"
#include "app/bars/iconbar.h"
#include "base/preferences.h"

namespace {

constexpr char kReadoutClass[] = "READOUT";
constexpr char kMdiClientClass[] = "MDICLIENT";
constexpr int kClassNameChars = 32;
// The four windows moved in one batch: toolbox, readout, colour bar, MDI client.
constexpr int kLaidOutWindows = 4;
// The readout bar is a menu bar's height plus its borders and padding.
constexpr int kReadoutExtraHeight = 6;
// Out of sight, for a hidden readout bar.
constexpr int kHiddenPos = -100;
constexpr int kHiddenSize = 30;
constexpr UINT kMoveOnly = SWP_NOZORDER | SWP_NOACTIVATE;

HWND ChildOfClass(HWND frame, const char* className) {
  char name[kClassNameChars];
  for (HWND w = GetWindow(frame, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (GetClassName(w, name, sizeof name) && lstrcmpi(name, className) == 0) return w;
  }
  return HWND();
}

struct FrameChildren {
  HWND readout;
  HWND colorBar;
  HWND mdiClient;
};

FrameChildren FindChildren(HWND frame) {
  return FrameChildren{ChildOfClass(frame, kReadoutClass), ChildOfClass(frame, kColorBarClass),
                       ChildOfClass(frame, kMdiClientClass)};
}

HDWP Place(HDWP batch, HWND window, int x, int y, int cx, int cy) {
  if (!batch || !window) return batch;
  return DeferWindowPos(batch, window, HWND(), x, y, cx, cy, kMoveOnly);
}

// The bars that float keep their place over everything; the ones inside
// the client area sit behind the bars.
void Restack(const FrameChildren& children) {
  constexpr UINT kRestackOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  if (children.colorBar) SetWindowPos(children.colorBar, HWND_BOTTOM, 0, 0, 0, 0, kRestackOnly);
  if (children.readout) SetWindowPos(children.readout, HWND_BOTTOM, 0, 0, 0, 0, kRestackOnly);
  for (uint16_t bar : {CommandIconBar, ToolboxIconBar}) {
    if (HWND w = IconBarWindow(bar)) SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, kRestackOnly);
  }
}

}  // namespace

void LayOutFrame(HWND frame) {
  if (!frame) return;
  RECT client;
  GetClientRect(frame, &client);
  const ButtonBarSpace bars = ButtonBarLayout();
  const int width = client.right - client.left - bars.toolboxWidth + 2;
  const int x = bars.toolboxWidth - 1;
  int y = bars.iconBarHeight - 1;
  const FrameChildren children = FindChildren(frame);

  HDWP batch = BeginDeferWindowPos(kLaidOutWindows);
  // The toolbox moves itself (its engine keeps its place); it does so
  // before the batch so that the batch's windows are laid over it.
  if (bars.toolboxWidth) PlaceAttachedToolbox(static_cast<int16_t>(y));

  const int menuHeight = GetSystemMetrics(SM_CYMENU);
  if (FramePreferences.displayBar) {
    batch = Place(batch, children.readout, x, y, width, menuHeight + kReadoutExtraHeight);
    if (children.readout) y += menuHeight + kReadoutExtraHeight - 1;
  } else {
    batch = Place(batch, children.readout, kHiddenPos, kHiddenPos, kHiddenSize, kHiddenSize);
  }
  if (children.colorBar) {
    int16_t cellWidth, cellHeight;
    GetColorBarCellSize(&cellWidth, &cellHeight);
    batch = Place(batch, children.colorBar, x, y, width, cellHeight + 1);
    y += cellHeight;
  }
  batch = Place(batch, children.mdiClient, x, y, width, client.bottom - y + 1);
  if (batch) EndDeferWindowPos(batch);
  Restack(children);
}
