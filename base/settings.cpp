/*
 * Keeps the drawing settings in one private record and publishes its fields as references.
 * Read-only references go with setter functions, while the writable ones are assigned directly;
 * both reach the same storage, so a change shows at once through each name. A static object fills
 * in the inch defaults before main, and InitSettingsGlobals can be called again to put the
 * defaults back for either unit system. Definition order matters: the record comes first, then the
 * references, then the object that writes through them.
 */
#include "base/settings.h"

#include <cmath>
#include <cstring>

namespace {
// The one record; everyone else reaches it through the names below.
DrawingSettings TheSettings;
}  // namespace

// The result is the live record and not a snapshot, so a caller that needs the old values after a
// setter runs must copy them first.
const DrawingSettings& CurrentDrawingSettings() { return TheSettings; }

const PrintSettings& CurrentPrintSettings = TheSettings.print;

// A const reference here bars writing through that name only; the value still changes when its
// setter runs, so readers should not treat it as fixed.
const int16_t& MeasurementUnits = TheSettings.measurementUnits;
const double& MeasurementScale = TheSettings.measurementScale;
const double (&GridSpacing)[2] = TheSettings.gridSpacing;
const int16_t& SnapToGrid = TheSettings.snapToGrid;
const int16_t& SnapToPoints = TheSettings.snapToPoints;
double& ConstrainAngle = TheSettings.constrainAngle;
Coord& NudgeDistance = TheSettings.nudgeDistance;
const CoordPoint& RulerOrigin = TheSettings.rulerOrigin;
const CoordPoint& SecondOrigin = TheSettings.secondOrigin;
const CoordPoint& LastPoint = TheSettings.lastPoint;
const int16_t& LastPointLock = TheSettings.lastPointLock;
int16_t& CurveFlatteningLevel = TheSettings.curveFlatteningLevel;
int16_t (&QuickZoom)[2] = TheSettings.quickZoom;

const int16_t& GuidesShown = TheSettings.guidesShown;
int16_t& GuidesLocked = TheSettings.guidesLocked;
const Coord (&DuplicateOffset)[2] = TheSettings.duplicateOffset;

int16_t& FreehandTracePoints = TheSettings.freehandTracePoints;
int16_t& FreehandTraceCorners = TheSettings.freehandTraceCorners;
const int16_t& TracePoints = TheSettings.tracePoints;
const int16_t& TraceCorners = TheSettings.traceCorners;
int16_t& TraceFilter = TheSettings.traceFilter;
int16_t (&FreehandDialog)[4] = TheSettings.freehandDialog;
const Coord& RectangleCornerRadius = TheSettings.rectangleCornerRadius;
PolygonSettings& PolygonToolSettings = TheSettings.polygonTool;

int16_t (&BlendSettings)[5] = TheSettings.blend;
const int16_t (&RectangularCopySettings)[4] = TheSettings.rectangularCopy;
int16_t (&LinearCopySettings)[4] = TheSettings.linearCopy;
int16_t (&CircularCopySettings)[4] = TheSettings.circularCopy;
int16_t (&AlignDialog)[3] = TheSettings.alignDialog;
int16_t& AlignDialogWord = TheSettings.alignDialogWord;
TransformDialogSettings& TransformDialogs = TheSettings.transformDialogs;
ExtrudeDrawingSettings& ExtrudeSettings = TheSettings.extrude;

const TextDrawingSettings& TextSettings = TheSettings.text;
ReservedDrawingSettings& ReservedSettings = TheSettings.reserved;

void SetPrintSettings(const PrintSettings& settings) { TheSettings.print = settings; }

void SetMeasurementUnits(int16_t unit) { TheSettings.measurementUnits = unit; }

// Masking keeps the index inside the two-element array: 0 and 1 select their own entry, and 2
// would select entry 0 again.
void SetGridSpacing(int axis, double spacing) { TheSettings.gridSpacing[axis & 1] = spacing; }

void SetRulerOrigin(CoordPoint origin) { TheSettings.rulerOrigin = origin; }

void StoreLastPoint(CoordPoint point) { TheSettings.lastPoint = point; }

void SetMeasurementScale(double scale) { TheSettings.measurementScale = scale; }

void SetSnapToGrid(int16_t on) { TheSettings.snapToGrid = on; }

void SetSnapToPoints(int16_t on) { TheSettings.snapToPoints = on; }

void SetSecondOrigin(CoordPoint point) { TheSettings.secondOrigin = point; }

void SetLastPointLock(int16_t locked) { TheSettings.lastPointLock = locked; }

void SetGuidesShown(int16_t shown) { TheSettings.guidesShown = shown; }

void SetDuplicateOffset(Coord x, Coord y) {
  TheSettings.duplicateOffset[0] = x;
  TheSettings.duplicateOffset[1] = y;
}

void SetTracePoints(int16_t points) { TheSettings.tracePoints = points; }

void SetTraceCorners(int16_t corners) { TheSettings.traceCorners = corners; }

void SetRectangleCornerRadius(Coord radius) { TheSettings.rectangleCornerRadius = radius; }

void SetRectangularCopySettings(const int16_t (&values)[4]) {
  // The parameter is a reference to an array of four, so sizeof gives all 8 bytes. Declared as a
  // plain pointer it would give the pointer's size instead.
  std::memcpy(TheSettings.rectangularCopy, values, sizeof values);
}

void SetTextSettings(const TextDrawingSettings& settings) { TheSettings.text = settings; }

namespace {

constexpr Coord kInch = Coord(kUnitsPerInch);

// Runs during static initialization, after the record and references above. Static initializers in
// other source files have no fixed order relative to this one and may still see the settings
// without their defaults.
struct DefaultsAtStartUp {
  DefaultsAtStartUp() { InitSettingsGlobals(false); }
} defaultsAtStartUp;

}  // namespace

// The metric flag changes the units, grid, nudge distance and duplicate offset; page size and
// margins stay in inches. A call overwrites settings already changed, so saved values must be
// applied after it.
void InitSettingsGlobals(bool metric) {
  PrintSettings p{};
  p.pageKind = PK_LETTER;
  p.pageWidth = p.customWidth = 9792;  // 8.5 x 11 inches
  p.pageHeight = p.customHeight = 12672;
  p.orientation = 1;
  for (Coord& m : p.margins) m = kInch;
  p.copies = 1;
  p.scale = 1.0;
  p.resolution = 300;
  SetPrintSettings(p);

  SetMeasurementUnits(metric ? MU_CENTIMETRES : MU_INCHES);
  SetMeasurementScale(1.0);
  // An eighth of an inch, or half a centimetre.
  SetGridSpacing(0, metric ? 226.7716535 : 144.0);
  // With 1152 units to the inch (9792 / 8.5), an eighth is 144 and half a centimetre is 1152 /
  // 5.08, about 226.77.
  SetGridSpacing(1, metric ? 226.7716535 : 144.0);
  SetSnapToGrid(1);
  SetSnapToPoints(0);
  ConstrainAngle = 30.0;
  NudgeDistance = metric ? 45 : 72;
  SetRulerOrigin(CoordPoint{Coord(-kPageBias), Coord(-kPageBias)});
  // Reads back the origin stored just above, so the two calls must stay in this order.
  SetSecondOrigin(RulerOrigin);
  // Starts at the middle of the page: half of 9792 by 12672 is 4896 by 6336, then shifted by the
  // same bias as the ruler origin.
  StoreLastPoint(CoordPoint{Coord(p.pageWidth / 2 - kPageBias), Coord(p.pageHeight / 2 - kPageBias)});
  SetLastPointLock(0);
  CurveFlatteningLevel = 1;
  QuickZoom[0] = 7;  // 400 %
  QuickZoom[1] = 1;  // 50 %

  SetGuidesShown(1);
  GuidesLocked = 0;
  SetDuplicateOffset(metric ? 453 : 144, metric ? -453 : 144);

  FreehandTracePoints = FreehandTraceCorners = 5;
  SetTracePoints(5);
  SetTraceCorners(5);
  TraceFilter = 8;
  std::memset(FreehandDialog, 0, sizeof FreehandDialog);
  SetRectangleCornerRadius(0);
  const double theta = 6.28318530717959 / 6;
  // The 6 here and the divisor of theta must agree, since the stored sine, cosine and half-angle
  // tangent belong to a 60 degree step: about -0.866, 0.5 and 0.577.
  PolygonToolSettings = PolygonSettings{0, 6, 104, -std::sin(theta), std::cos(theta), std::tan(theta / 2)};

  const int16_t blend[5] = {10, 1, 10, 0, 0};
  std::memcpy(BlendSettings, blend, sizeof blend);
  SetRectangularCopySettings({5, 5, kInch, kInch});
  const int16_t linear[4] = {5, 1, kInch, kInch};
  std::memcpy(LinearCopySettings, linear, sizeof linear);
  const int16_t circular[4] = {10, 0, -kPageBias, -kPageBias};
  std::memcpy(CircularCopySettings, circular, sizeof circular);
  const int16_t align[3] = {0, 115, 119};  // no horizontal and no vertical alignment
  std::memcpy(AlignDialog, align, sizeof align);
  AlignDialogWord = 0;
  // Values are matched to members by position, here and in the next statement, so reordering the
  // struct's members means reordering these lists.
  TransformDialogs = TransformDialogSettings{{0, 0}, {1.0, 1.0}, 0, 1, 0.0, 0, 0.0, 1, 1, 0.0};
  ExtrudeSettings = ExtrudeDrawingSettings{-5184, -2272, kInch, 45.0, kInch, 0, 0, 0, 45.0, -5584, -2600, 0};

  SetTextSettings(TextDrawingSettings{384, 0, {0, 0, 460, 0, 0}, 0, 100, 0, 1});

  // Clears the whole group first; the two nonzero defaults must follow or they would be wiped.
  ReservedSettings = ReservedDrawingSettings{};
  ReservedSettings.afterSeparations[0] = 1;
  ReservedSettings.afterPolygon = kInch;
}
