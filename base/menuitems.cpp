/*
 * Keeps item texts and greyed states in one table by item id, which the change call fills and the
 * queries read.
 */
#include "base/menuitems.h"

#include <cstring>
#include <map>
#include <string>

int16_t FrameMenuPresent = 0;

namespace {

struct ItemState {
  std::string text;
  bool grayed = false;
};

// Built on first use, so that a call during static initialisation finds the table ready.
std::map<UINT, ItemState>& Items() {
  static std::map<UINT, ItemState> items;
  return items;
}

// The one menu handle the frame owns.
constexpr WORD kFrameMenuHandle = 0x0E01;

}  // namespace

HMENU StandInFrameMenu() { return FrameMenuPresent ? HMENU(kFrameMenuHandle) : HMENU(); }

BOOL StandInChangeFrameMenuItem(HMENU menu, UINT item, const char* text, UINT flags) {
  if (!menu || !text) return FALSE;
  ItemState& s = Items()[item];
  s.text = text;
  s.grayed = (flags & kMenuGrayed) != 0;
  return TRUE;
}

// The pointer leads into the stored string: it ends when that item's text changes or the table is
// cleared.
const char* FrameMenuItemText(UINT item) {
  auto it = Items().find(item);
  return it == Items().end() ? "" : it->second.text.c_str();
}

bool FrameMenuItemGrayed(UINT item) {
  auto it = Items().find(item);
  return it != Items().end() && it->second.grayed;
}

void ResetFrameMenu() { Items().clear(); }
