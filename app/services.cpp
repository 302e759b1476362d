/*
 * Fills the function tables through which lower folders call up into the program, so that those
 * folders need not link against it by name. InstallProgramServices runs each owner's installer and
 * sets a few single entries itself. The quick-effect recipes get two small adapters, which give
 * the tool and bitmap routines the result their table expects. Until an entry is set, its caller
 * meets whatever default the table holds.
 */
#include "app/services.h"

#include <cstdio>

#include "app/document/document.h"
#include "app/dialogs/patternfilldlg.h"
#include "app/document/viewhelpers.h"
#include "app/bars/readoutbar.h"
#include "app/document/rulers.h"
#include "app/startup.h"
#include "app/dialogs/ownerdraw.h"
#include "app/dialogs/textmenu.h"
#include "app/dialogs/bitmapdlg.h"
#include "text/ui/textattributes.h"
#include "base/readoutcalls.h"
#include "base/uihelp.h"

#include "effects/blend.h"
#include "effects/copies.h"
#include "effects/envelope.h"
#include "effects/upcalls.h"
#include "color/attributeapply.h"
#include "exchange/drawstate.h"
#include "render/device.h"
#include "render/print.h"
#include "render/renderer.h"
#include "text/fonts.h"
#include "text/ui/installtextservices.h"
#include "tools/selecttools.h"
#include "tools/tools.h"
#include "tools/transformtools.h"

void InstallProgramServices() {
  InstallViewServices();
  InstallTextServices();
  InstallEnvelopeServices();
  InstallBlendServices();
  InstallCopyServices();
  InstallExchangeServices();
  InstallToolServices();
  InstallReadoutServices();
  InstallRulerServices();
  InstallMeasureReadout();
  StartupServices.documentCommand = StartupDocumentCommand;
  InstallSelectToolHooks();
  InstallTransformToolHooks();
  InstallFileRenditions();
  FrameHelperServices.patternTileCommand = PatternTileForView;
  InstallTextAttributeServices();
  FontMenuItemPainter = DrawFontMenuItem;
  InstallQuickRecipeServices();
  InstallOleServerHost();
}

namespace {

// Passes an event to a tool's handler without making that tool current. The id is tested before
// the handler is looked up; an id that is no tool, or a tool without a handler, answers 0x8000,
// and a delivered event answers 0.
uint16_t QuickToolEvent(int16_t tool, int16_t kind, MouseEvent* event) {
  ToolHandler handler = IsToolId(tool) ? HandlerOfTool(tool) : nullptr;
  if (!handler) return 0x8000;
  handler(kind, event);
  return 0;
}

// Adapts ApplyBitmapAttributes to a table entry that returns a status; it reports 0 whatever
// happens.
uint16_t QuickBitmapAttributes(uint16_t value) {
  ApplyBitmapAttributes(value);
  return 0;
}

}  // namespace

void InstallQuickRecipeServices() {
  QuickRecipeServices.applyAttributes = ApplyAttributeRequest;
  QuickRecipeServices.matchAttributes = MatchAttributes;
  QuickRecipeServices.toolEvent = QuickToolEvent;
  QuickRecipeServices.applyBitmapAttributes = QuickBitmapAttributes;
}

void InstallTransformToolHooks() {
  // The drag outlines are the pick tool's.
  TransformToolHooks.toggleDragOutlines = ToggleDragOutlines;
  TransformToolHooks.readoutShown = ReadoutBarShown;
}
