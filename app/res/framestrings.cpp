// The frame's strings: the menu titles it looks popups up by, the system
// menu's utilities, and the captions and messages of its commands.
#include "app/res/menuresources.h"

#include <iterator>

namespace {

// The menu titles equal their popup lines in menuresources.cpp character for character, ampersand
// included; change both together, since popups are looked up by them. 287 is the Text menu's
// "St&yle", not the Color menu's "Line st&yle". Rows with a bare number have no name in
// menuresources.h, so the number itself must stay in step with the code that loads it.
const StringResource kFrameStrings[] = {
    {280, "&Arrange"},
    {281, "&Move"},
    {IDS_MENU_WINDOW, "&Window"},
    {283, "&File"},
    {285, "&Text"},
    {286, "&Font"},
    {287, "St&yle"},
    {289, "&Size"},
    {294, "Effect&s"},
    {295, "P&ath effects"},
    {305, "&Warp"},
    {306, "&Perspective"},
    {307, "&Help"},
    {IDS_CONTROL_PANEL, "Control Panel..."},
    {IDS_CONTROL_PANEL_PROGRAM, "CONTROL.EXE"},
    {IDS_PRINT_MANAGER, "Print Manager..."},
    {IDS_PRINT_MANAGER_PROGRAM, "PRINTMAN.EXE"},
    {3012, "Symbol Library"},
    {3028, "Clipboard"},
    {3031, "Clipboard file"},
    {3049, "File Open while editing embedded drawing"},
    {4032, "The Symbol Library Manager wasn't found."},
    {4038, "The drawing is no longer on the clipboard."},
    {4062, "Can't blend text or bitmaps."},
    {4067, "Select two paths to blend."},
    {4068, "More than two paths are selected.\nSelect the two paths to blend and try again."},
    {4079, "Keep clipboard contents?"},
    {4093, "Close the embedded drawing and open another? "},
};

}  // namespace

// Keeps no flag, so each call hands the table over again; calling it once is left to the caller.
void RegisterFrameStrings(HINSTANCE module) {
  KernelRegisterStringTable(module, kFrameStrings, std::size(kFrameStrings));
}
