/*
 * Points the selection tools' hook table at the program's clipboard, pattern and attribute
 * routines.
 */
#include "app/entrypoints.h"
#include "app/patternfill.h"
#include "app/services.h"
#include "color/attributeapply.h"
#include "tools/selecttools.h"

void InstallSelectToolHooks() {
  SelectToolHooks.clipboardCommand = ClipboardCommand;
  SelectToolHooks.patternTileCommand = TakePickedPattern;
  SelectToolHooks.applyAttributesToSelection = ApplyAttributesToSelection;
}
