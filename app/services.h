// The services that lower folders call upward through tables, installed by
// their owners in one place.
#pragma once

// Installs every owner's routines into the tables the lower folders call
// through: the renderer's view services, the text, envelope and exchange
// services of the model. The program calls it first at start-up; every test
// program that links the program's library calls it before its tests.
void InstallProgramServices();

// The Selection tool's and pick tool's calls into the frame: the readout's
// message field, the clipboard, the pattern tile and the attribute apply.
void InstallSelectToolHooks();
// The readout behind the Rotate, Skew and Mirror tools.
void InstallTransformToolHooks();
// The readout bar behind the Measure tool (tools/zoomtools.h).
void InstallMeasureReadout();
// The quick-effect recipes' calls on the attribute apply, the drawing
// tools and the bitmap attributes (effects/upcalls.h).
void InstallQuickRecipeServices();
// The OLE server's services and the frame's routines it calls
// (app/frame/oleserverhost.cpp).
void InstallOleServerHost();
