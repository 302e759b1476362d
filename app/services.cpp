#include "app/services.h"

#include <cstdio>

#include "app/document.h"
#include "app/patternfill.h"
#include "app/viewhelpers.h"
#include "app/readout.h"
#include "app/rulers.h"
#include "app/startup.h"
#include "app/ownerdraw.h"
#include "app/textmenu.h"
#include "text/textattributes.h"
#include "base/readout.h"
#include "base/uihelp.h"

#include "effects/blend.h"
#include "effects/envelope.h"
#include "exchange/drawstate.h"
#include "render/device.h"
#include "render/print.h"
#include "render/renderer.h"
#include "text/fonts.h"
#include "tools/selecttools.h"
#include "tools/tools.h"
#include "tools/transformtools.h"

void InstallProgramServices() {
  InstallViewServices();
  InstallTextServices();
  InstallEnvelopeServices();
  InstallBlendServices();
  InstallExchangeServices();
  InstallToolServices();
  InstallReadoutServices();
  InstallRulerServices();
  InstallMeasureReadout();
  StartupServices.documentCommand = StartupDocumentCommand;
  InstallSelectToolHooks();
  InstallTransformToolHooks();
  PrintServices.drawingName = [](char* out, size_t size) { std::snprintf(out, size, "%s", DocumentPath().c_str()); };
  InstallFileRenditions();
  FrameHelperServices.patternTileCommand = PatternTileForView;
  InstallTextAttributeServices();
  FontMenuItemPainter = DrawFontMenuItem;
}

void InstallTransformToolHooks() {
  // A press beside the handles picks as the Selection tool does, and the
  // drag outlines are the pick tool's.
  TransformToolHooks.pickTool = PickTool;
  TransformToolHooks.toggleDragOutlines = ToggleDragOutlines;
  TransformToolHooks.readoutShown = ReadoutBarShown;
  TransformToolHooks.mouseMessageWaiting = MouseMessageWaiting;
}
