// The frame's menu MELK_MENU and accelerator table MelkAccel, registered as
// RT_MENU and RT_ACCELERATOR resources of the program's module.
#pragma once

#include <win16/win16.h>

// Registers both resources under the program's module.
void RegisterFrameMenuResources(HINSTANCE module);
// Registers the frame's strings (menu titles, captions and messages of its
// commands) with the program's other strings.
void RegisterFrameStrings(HINSTANCE module);

// String ids of the menu titles and of the system-menu items the frame adds.
enum MenuStringId : UINT {
  IDS_MENU_WINDOW = 282,
  IDS_CONTROL_PANEL = 580,
  IDS_CONTROL_PANEL_PROGRAM = 581,
  IDS_PRINT_MANAGER = 582,
  IDS_PRINT_MANAGER_PROGRAM = 583,
};
