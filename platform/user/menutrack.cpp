// Menu tracking: the modal loop over the menu bar and its popups.
#include "user/menu_internal.h"

namespace user {

void TrackWindowMenu(HWND, WPARAM, LPARAM) {}
bool MenuKey(HWND, UINT, WPARAM, LPARAM) { return false; }

}  // namespace user

using namespace user;

BOOL TrackPopupMenu(HMENU, UINT, int, int, int, HWND, const RECT*) { return FALSE; }
