/*
 * Runs the mode in which a click on a command asks for its help. Entering it enables the greyed
 * menu items and bar buttons, since disabled ones could not be picked, and records their earlier
 * states in two lists. RefreshCommandState ends the mode and puts those states back, and
 * CancelHelpPickMode also refreshes the cursor. The lists are emptied after each restore, so
 * ending the mode twice does no harm.
 */
#include "app/frame/helppick.h"

#include <vector>

#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/toolevent.h"
#include "model/modify.h"
#include "tools/tools.h"

namespace {

constexpr UINT kEnableStates = MF_GRAYED | MF_DISABLED;

// What help-pick mode changed, to be put back when it ends.
struct MenuItemState {
  HMENU menu;
  UINT position;
  UINT flags;  // MF_GRAYED, MF_DISABLED or both
};
struct ButtonState {
  uint16_t barId;
  uint8_t button;
  uint8_t state;
};
std::vector<MenuItemState> g_menuItems;
std::vector<ButtonState> g_buttons;

// Enables every item of the popup by position, and with nested > 0 the
// items of the popups below it.
void EnablePopupItems(HMENU popup, int nested) {
  int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    UINT position = static_cast<UINT>(i);
    UINT state = GetMenuState(popup, position, MF_BYPOSITION);
    // GetMenuState answers -1 for an item that does not exist, and that value has the tested bits
    // set too, so it is ruled out first.
    if (state != static_cast<UINT>(-1) && (state & kEnableStates)) {
      g_menuItems.push_back(MenuItemState{popup, position, static_cast<UINT>(state & kEnableStates)});
      EnableMenuItem(popup, position, MF_BYPOSITION | MF_ENABLED);
    }
    if (nested > 0)
      if (HMENU below = GetSubMenu(popup, i)) EnablePopupItems(below, nested - 1);
  }
}

void EnableFrameMenu() {
  HMENU bar = FrameWindow ? GetMenu(FrameWindow) : HMENU();
  if (!bar) return;
  int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i)
    if (HMENU popup = GetSubMenu(bar, i)) EnablePopupItems(popup, 1);
}

void RestoreMenuItems() {
  // A popup may have been destroyed since its items were recorded, hence the IsMenu test.
  for (const MenuItemState& item : g_menuItems)
    if (IsMenu(item.menu)) EnableMenuItem(item.menu, item.position, MF_BYPOSITION | item.flags);
  g_menuItems.clear();
}

void RestoreButtons() {
  for (const ButtonState& b : g_buttons) {
    IconBarRequest rq{};
    rq.barId = b.barId;
    rq.button = b.button;
    rq.state = b.state;
    IconBarCommand(IB_SET_STATE, &rq);
  }
  g_buttons.clear();
}

}  // namespace

void EnableAllBarButtons(uint16_t barId) {
  if (!barId) return;
  // Buttons count from 1 until the bar knows no further one. After 255 the uint8_t wraps to 0,
  // which ends the loop as well.
  for (uint8_t button = 1; button != 0; ++button) {
    IconBarRequest rq{};
    rq.barId = barId;
    rq.button = button;
    if (IconBarCommand(IB_COMMAND_OF, &rq) != 0) break;
    if (IconBarCommand(IB_GET_STATE, &rq) != 0 || rq.state == IBS_UP) continue;
    if (HelpPickMode) g_buttons.push_back(ButtonState{barId, button, rq.state});
    rq.state = IBS_UP;
    IconBarCommand(IB_SET_STATE, &rq);
  }
}

void EnterHelpPickMode() {
  if (HelpPickMode) return;
  // The flag goes up before the buttons are enabled, because EnableAllBarButtons records old
  // states only while it is set.
  HelpPickMode = 1;
  EnableFrameMenu();
  EnableAllBarButtons(ToolboxIconBar);
  EnableAllBarButtons(CommandIconBar);
  SetCursor(HelpPickCursor());
}

void RefreshCommandState() {
  HelpPickMode = 0;
  RestoreMenuItems();
  RestoreButtons();
  RefreshEditMenus();
  SetCurrentTool(CurrentToolId);
}

void CancelHelpPickMode() {
  RefreshCommandState();
  POINT p;
  GetCursorPos(&p);
  if (HWND under = WindowFromPoint(p))
    SendMessage(under, WM_SETCURSOR, WPARAM(under.value), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}
