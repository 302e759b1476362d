#include "exchange/clipboard.h"
#include "app/dialogs/patternfilldlg.h"
#include "app/services.h"
#include "base/frameservices.h"
#include "color/attributeapply.h"
#include "tools/selecttools.h"
#include "app/document/filedialogs.h"
#include "text/ui/texttool.h"
#include "base/toolevent.h"

namespace {
// The frame installs its dialog's owner after the hooks: ask it each time.
HWND OpenAttributesDialogNow() { return OpenAttributesDialog(); }
}  // namespace

void InstallSelectToolHooks() {
  SelectToolHooks.clipboardCommand = ClipboardCommand;
  SelectToolHooks.patternTileCommand = TakePickedPattern;
  SelectToolHooks.applyAttributesToSelection = ApplyAttributesToSelection;
  SelectToolHooks.attributesDialog = OpenAttributesDialogNow;
}
