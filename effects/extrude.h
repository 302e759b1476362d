// What the Extrude dialog and its on-screen tool (ToolId 17) share: the
// dialog's window, the messages it takes from the tool and the frame, and
// the live copy of the extrude settings that the dialog's fields and the
// tool's drags both write while the dialog is open. The drawing's own copy
// is ExtrudeSettings (base/settings.h), saved with the drawing; it changes
// only through Apply and through loading a drawing.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "base/settings.h"

// The modeless extrude dialog, 0 while it is closed.
extern HWND ExtrudeDialogWindow;

// Messages to the dialog.
// Refresh its fields from the live copy and lay itself out again.
constexpr UINT kExtrudeRefresh = WM_USER + 13;
// (It rolls up or down at kRollUpToggleMessage, base/dlghelp.h.)
// Sent when another tool becomes current: it drops its gizmo and rolls up.
constexpr UINT kExtrudeDropGizmo = WM_USER + 20;
// A selection may exist now (the gizmo's click handed to the pick tool, a
// marquee of the pick tool ended): Apply is enabled again.
constexpr UINT kExtrudeSelectionNotice = WM_USER + 21;
// The drawing changed under the dialog through Undo; answered as the
// selection notice. It has an id of its own so that each sender says what
// happened.
constexpr UINT kExtrudeUndoneNotice = WM_USER + 22;

// The dialog's events to the on-screen tool, sent as its event kind.
enum ExtrudeToolEvent : int16_t {
  kExtrudeRedraw = 900,
  kExtrudeParallelChosen = 901,
  kExtrudePerspectiveChosen = 902,
  kExtrudeShadingOn = 903,
  kExtrudeShadingOff = 904,
  kExtrudeEnd = 905,
};

// The live copy: the drawing copy's fields and the perspective scale of the
// back copy, which the tool computes from the depth and which never goes to
// the drawing copy.
struct ExtrudeLiveSettings {
  ExtrudeDrawingSettings values;
  double backScale;
};
extern ExtrudeLiveSettings LiveExtrude;

// Drawing copy to live copy and back, every field but backScale.
void LoadLiveExtrudeSettings();
void StoreLiveExtrudeSettings();

// The light handle's point on the circle of the given radius about the
// centre, at the settings' light angle (degrees, counter-clockwise, y up).
CoordPoint ExtrudeLightPoint(double lightAngle, CoordPoint centre, double radius);

// The centre and light radius the tool last computed from the selection
// box: the light point of the dialog's typed angle is placed on them.
struct ExtrudeLightCircle {
  CoordPoint centre;
  double radius;
};
extern ExtrudeLightCircle ExtrudeCircle;

// The perspective scale of the back copy for the vanishing point, the box
// centre and the depth: D / (D + depth) with D the larger distance of the
// vanishing point from the centre along an axis; 1 (the back box is the
// front box) when the denominator is 0.
double ExtrudeBackScale(CoordPoint vanish, CoordPoint centre, double depth);
// That distance D (wide, so far points do not wrap).
int32_t ExtrudeDominantDistance(CoordPoint vanish, CoordPoint centre);
