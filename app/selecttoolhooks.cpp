#include "app/entrypoints.h"
#include "app/readout.h"
#include "app/services.h"
#include "tools/selecttools.h"

void InstallSelectToolHooks() {
  SelectToolHooks.showReadoutMessage = ShowReadoutMessage;
  SelectToolHooks.clipboardCommand = ClipboardCommand;
  SelectToolHooks.patternTileCommand = PatternTileCommand;
  SelectToolHooks.applyAttributesToSelection = ApplyAttributesToSelection;
}
