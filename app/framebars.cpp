// The icon bar and the toolbox that the frame creates: their buttons and the
// size of their cells, chosen by the screen height.
#include <win16/win16.h>

#include <iterator>

#include "app/commands.h"
#include "app/entrypoints.h"
#include "app/frame.h"

namespace {

struct CellSize {
  int16_t width;
  int16_t height;
};
// Indexed by size class less one, so a class outside 1 to 3 would read past the table.
constexpr CellSize kCells[] = {{30, 16}, {30, 22}, {37, 27}};  // size classes 1 to 3
// Both bounds are inclusive: a 350-line screen is still class 1 and a 480-line one class 2.
constexpr int kSmallScreen = 350;
constexpr int kMediumScreen = 480;

// The strips of a bar have consecutive ids: class 2 takes 3105 here and 3102 for the toolbox.
constexpr UINT kIconBarBitmap = 3104;  // + size class - 1
constexpr UINT kToolboxBitmap = 3101;
constexpr uint8_t kGroupGap = 8;
constexpr uint8_t kGreyed = 4;

constexpr uint16_t kPresentationCommand = 490;
constexpr int16_t kToolCount = 17;
constexpr int16_t kScaleTool = 11;
constexpr int16_t kMeasureTool = 16;

// The gap goes before these tools, whereas EndsIconGroup puts it after a command. A tool that
// CreateToolbox skips must not be listed, as its gap would be lost with it.
bool StartsToolGroup(int16_t tool) { return tool == 2 || tool == 10 || tool == 12 || tool == 15; }

// The command icon bar: each button with its image; the buttons after 106,
// 264 and 137 start a new group.
struct IconButton {
  uint16_t command;
  uint8_t image;
};
constexpr IconButton kIconButtons[] = {
    {CMD_OPEN, 1},  {CMD_SAVE, 3},        {CMD_PRINT, 4},       {CMD_UNDO, 5},         {CMD_REDO, 6},
    {CMD_CUT, 7},   {CMD_COPY, 8},        {CMD_PASTE, 9},       {CMD_GROUP, 10},       {CMD_UNGROUP, 11},
    {CMD_ALIGN, 12}, {CMD_TO_FRONT, 13},  {CMD_TO_BACK, 14},    {CMD_FORWARD_ONE, 15}, {CMD_BACKWARD_ONE, 16},
    {CMD_IMPORT, 18}, {CMD_SYMBOL_LIBRARY, 17}, {CMD_QUICK_EFFECTS, 0}, {kPresentationCommand, 2},
};

bool EndsIconGroup(uint16_t command) {
  return command == CMD_PRINT || command == CMD_PASTE || command == CMD_BACKWARD_ONE;
}

void CreateIconBar(int16_t sizeClass) {
  const CellSize& cell = kCells[sizeClass - 1];
  bool registered = PresentationProgramRegistered();
  BarButton buttons[std::size(kIconButtons)];
  int count = 0;
  // The first button gets a gap of nearly a whole cell, 28 for a cell 30 wide.
  uint8_t gap = static_cast<uint8_t>(cell.width - 2);
  for (const IconButton& b : kIconButtons) {
    if (b.command == kPresentationCommand && !registered) continue;
    // The symbol library button before it ends no group, so the gap is forced here.
    if (b.command == CMD_QUICK_EFFECTS) gap = kGroupGap;
    uint8_t state = b.command == CMD_SYMBOL_LIBRARY && !registered ? kGreyed : 0;
    buttons[count++] = BarButton{b.command, b.image, gap, state};
    // Carried over to the next pass: Print leaves a gap of 8 for Undo.
    gap = EndsIconGroup(b.command) ? kGroupGap : 0;
  }
  Frame.iconBar = CreateButtonBar(BAR_ICONS, kIconBarBitmap + static_cast<UINT>(sizeClass - 1), cell.width,
                                  cell.height, buttons, count);
}

void CreateToolbox(int16_t sizeClass) {
  const CellSize& cell = kCells[sizeClass - 1];
  BarButton buttons[kToolCount];
  int count = 0;
  for (int16_t tool = 0; tool < kToolCount; ++tool) {
    // After the skip of 11, tool 12 sits at index 11 but keeps image 12.
    if (tool == kScaleTool || tool == kMeasureTool) continue;
    uint8_t gap = StartsToolGroup(tool) ? kGroupGap : 0;
    buttons[count++] = BarButton{static_cast<uint16_t>(tool), static_cast<uint8_t>(tool), gap, 0};
  }
  Frame.toolbox = CreateButtonBar(BAR_TOOLBOX, kToolboxBitmap + static_cast<UINT>(sizeClass - 1), cell.width,
                                  cell.height, buttons, count);
}

}  // namespace

// A 768-line screen gives class 3, or 2 with small icons; class 1 has nothing smaller and stays.
int16_t ButtonBarSizeClass(int screenHeight, bool smallIcons) {
  int16_t sizeClass = screenHeight <= kSmallScreen ? 1 : screenHeight <= kMediumScreen ? 2 : 3;
  if (smallIcons && sizeClass > 1) --sizeClass;
  return sizeClass;
}

// Frame.smallIcons is read here, so it must hold its setting before the bars are made.
void CreateButtonBars(HWND) {
  int16_t sizeClass = ButtonBarSizeClass(GetSystemMetrics(SM_CYSCREEN), Frame.smallIcons != 0);
  CreateIconBar(sizeClass);
  CreateToolbox(sizeClass);
}
