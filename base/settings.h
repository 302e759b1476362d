// The drawing's settings: page set-up and print options, measurement units
// and grid, guides, rulers and the last point, tool and dialog defaults,
// effect settings and text settings. They are one record, DrawingSettings
// (at the end), that lives for the whole run and is part of the document
// (model/documentrecord.h); saving a drawing gathers it into the file's
// settings record and reading one puts its values back
// (model/drawsettings.h). Each field is reached under its usual name, a
// reference declared in its group below.
//
// Each group belongs to the subsystem named beside it, which gives its words
// their meaning; they are kept here, in the order and width in which the
// drawing's settings record stores them, so that there is one place for the
// start-up values.
#pragma once

#include <cstdint>

#include "base/coord.h"

// ---- Page set-up and printing ------------------------------------------------------

enum PageKind : int16_t {
  PK_LETTER = 0, PK_LEGAL = 1, PK_A3 = 2, PK_A4 = 3, PK_A5 = 4, PK_B5 = 5, PK_CUSTOM = 6,
};

enum PageMargin { PM_TOP = 0, PM_BOTTOM = 1, PM_LEFT = 2, PM_RIGHT = 3 };

enum PrinterMark { MARK_CROP = 0, MARK_REGISTRATION = 1, MARK_COLOUR_BARS = 2, MARK_PLATE_LABEL = 3 };

// The print options of the drawing and the page they print on. All but the
// print-to-file flag travel with the drawing.
struct PrintSettings {
  int16_t pageKind;         // PageKind
  Coord pageWidth;
  Coord pageHeight;
  int16_t orientation;      // 1 portrait, 0 landscape
  Coord margins[4];         // PageMargin order
  Coord customWidth;        // the size Page Setup offers for Custom
  Coord customHeight;
  int16_t slideBorder;      // 0/1
  Coord slideWidth;         // computed by the page set-up
  Coord slideHeight;
  int16_t copies;           // 1 to 1000
  double scale;             // 1.0 = 100 %
  int16_t hiddenLayers;     // print (and export) hidden layers too
  int16_t selectedOnly;     // print and export the selected objects only
  int16_t negative;
  int16_t mirror;
  int16_t printToFile;      // not kept in the drawing
  char fileName[256];       // print-to-file name, zero-terminated
  int16_t separations;
  int16_t resolution;       // PostScript dots per inch
  int16_t marks[4];         // PrinterMark order, 0/1 each
};
extern const PrintSettings& CurrentPrintSettings;
// The one writer of the print options, the whole record at once: Page Setup,
// the Print dialog, the default page read at start-up, the slide size the
// film recorder's output works out, the start-up values, a drawing read.
void SetPrintSettings(const PrintSettings& settings);

// ---- Measurement, grid, rulers and reference points (views) ---------------------

enum MeasurementUnit : int16_t { MU_INCHES = 0, MU_POINTS = 1, MU_CENTIMETRES = 2 };

extern const int16_t& MeasurementUnits;   // MeasurementUnit
extern const double& MeasurementScale;    // factor on the drawing units per unit
extern const double (&GridSpacing)[2];    // horizontal, vertical; drawing units, 0 = no grid on that axis
// The one writer of the units: the Measurements dialog, the start-up
// values, a drawing read.
void SetMeasurementUnits(int16_t unit);
// The one writer of the grid, one axis at a time (0 horizontal, 1 vertical):
// the Measurements dialog, the start-up values, a drawing read.
void SetGridSpacing(int axis, double spacing);
// The one writer of the scale: the Measurements dialog (and its Cancel),
// the start-up values, a drawing read.
void SetMeasurementScale(double scale);
extern const int16_t& SnapToGrid;         // also to the guides while they are shown
extern const int16_t& SnapToPoints;       // to points of objects
// The one writers of the two snap switches: the Snap commands, the frame
// and the Measure tool while they hold snapping their own way, the start-up
// values, a drawing read.
void SetSnapToGrid(int16_t on);
void SetSnapToPoints(int16_t on);
extern double& ConstrainAngle;      // degrees; its directions are the geometry's constraint table
extern Coord& NudgeDistance;        // arrow-key move distance
// The rulers' zero point.
extern const CoordPoint& RulerOrigin;
// The one writer of the rulers' zero: a new page, the start-up values, a
// drawing read, the Measure tool and the user moving it (through
// MoveRulerOrigin, which heeds the Measure tool).
void SetRulerOrigin(CoordPoint origin);
extern const CoordPoint& SecondOrigin;    // the point saved beside the ruler origin
// The one writer of the second point: the start-up values, a drawing read.
void SetSecondOrigin(CoordPoint point);
extern const CoordPoint& LastPoint;
// The one store of the last point, whatever the lock: the selection's
// clicks, the page set-up's start-up value, a drawing read, and
// SetLastPoint (render/views.h), which heeds the lock and draws the marker.
void StoreLastPoint(CoordPoint point);
extern const int16_t& LastPointLock;      // nonzero: the last point does not change
// The one writer of the lock: the start-up values, a drawing read.
void SetLastPointLock(int16_t locked);
extern int16_t& CurveFlatteningLevel;  // added to each curve's own level when drawing
extern int16_t (&QuickZoom)[2];       // "Up" and "Down" zoom indices of the zoom tool

// ---- Guides, duplicate offset ----------------------------------------------------

extern const int16_t& GuidesShown;
// The one writer of the guides' display: the guide commands, the
// Preferences display page (and its Cancel), the start-up values, a drawing
// read.
void SetGuidesShown(int16_t shown);
extern int16_t& GuidesLocked;
extern const Coord (&DuplicateOffset)[2];   // x, y: the offset Duplicate applies
// The one writer of the offset: the selection and the grid commands that
// set it, the transforms that leave their copies, the quick effects that
// duplicate by their own steps, the start-up values, a drawing read.
void SetDuplicateOffset(Coord x, Coord y);

// ---- Tools --------------------------------------------------------------------------

// Freehand and autotrace: the freehand tool's two, the curve-fitting
// tolerances shared with the autotrace dialog, the autotrace filter.
extern int16_t& FreehandTracePoints;
extern int16_t& FreehandTraceCorners;
extern const int16_t& TracePoints;
extern const int16_t& TraceCorners;
extern int16_t& TraceFilter;
// The one writers of the curve-fitting tolerances: the Autotrace dialog,
// an import (which traces with its own and puts the user's back), the
// start-up values, a drawing read.
void SetTracePoints(int16_t points);
void SetTraceCorners(int16_t corners);
extern int16_t (&FreehandDialog)[4];  // the first word is not kept across a load

extern const Coord& RectangleCornerRadius;
// The one writer of the radius: the Rectangle tool, the quick effects, an
// import's round rectangles (and its putting the user's back), the start-up
// values, a drawing read.
void SetRectangleCornerRadius(Coord radius);

struct PolygonSettings {
  Coord cornerRadius;
  int16_t sides;
  int16_t spare;
  double sine;         // -sin(2 pi / sides)
  double cosine;       // cos(2 pi / sides)
  double halfTangent;  // tan(pi / sides)
};
extern PolygonSettings& PolygonToolSettings;

// ---- Copies, alignment, transform dialogs and effects -----------------------------

extern int16_t (&BlendSettings)[5];            // steps, start and end colour blend, blend line, by hue
extern const int16_t (&RectangularCopySettings)[4];  // rows, columns, row spacing (y), column spacing (x)
extern int16_t (&LinearCopySettings)[4];       // copies, mode, x spacing, y spacing
extern int16_t (&CircularCopySettings)[4];     // count, centre mode, centre x, centre y
extern int16_t (&AlignDialog)[3];              // the last two: checked radio buttons of the two groups
extern int16_t& AlignDialogWord;             // the Align dialog's fourth word
// The one writer of the rectangular copy settings: its dialog, a quick
// effect that copies in a grid, the start-up values, a drawing read.
void SetRectangularCopySettings(const int16_t (&values)[4]);

struct TransformDialogSettings {
  int16_t scaleWords[2];
  double scaleFactors[2];  // horizontal, vertical
  int16_t scaleShared;     // shared with the selection tool
  int16_t rotateWord;
  double rotateAngle;
  int16_t skewWord;
  double skewAngle;
  int16_t skewWord2;
  int16_t mirrorWord;
  double mirrorValue;
};
extern TransformDialogSettings& TransformDialogs;

// The drawing's copy of the extrude settings, in the record's order: what
// Apply in the Extrude dialog last used. Lengths and points in drawing
// units, angles in degrees.
struct ExtrudeDrawingSettings {
  int16_t vanishX, vanishY;  // the vanishing point, absolute
  double perspectiveDepth;
  double angle;              // direction of a parallel extrusion
  double parallelDepth;
  uint8_t projection;        // 1 parallel, 0 perspective
  int16_t shaded;            // 0 or 1
  int16_t removeHidden;      // 0 or 1
  double lightAngle;
  int16_t lightX, lightY;    // the light handle
  int16_t reserved;          // kept as read
};
extern ExtrudeDrawingSettings& ExtrudeSettings;

// ---- Text -----------------------------------------------------------------------------

// The text settings that travel with the drawing besides the current font
// and text setting word (text/fonts.h), in the record's order.
struct TextDrawingSettings {
  int16_t size;         // nominal size of new text, 384 = 24 pt
  uint8_t byteSetting;  // kept in one byte
  int16_t words[5];     // the third is the line spacing, 460
  uint8_t byte1;
  int16_t widthPercent; // 100
  uint8_t byte2;
  uint8_t byte3;
};
extern const TextDrawingSettings& TextSettings;
// The one writer of the text settings, the whole record at once: the text
// menu and dialogs, the text attributes, an import (which reads with its own
// and puts the user's back), the start-up values, a drawing read.
void SetTextSettings(const TextDrawingSettings& settings);

// ---- Reserved words ---------------------------------------------------------------

// Words of the settings record that no part of the program reads; they are
// kept so that a drawing written again holds what it was read with.
struct ReservedDrawingSettings {
  uint8_t afterSlide[4];
  uint8_t afterScale[2];
  int16_t afterSeparations[3];
  int16_t afterPolygon;
  uint8_t afterLastPoint[18];
};
extern ReservedDrawingSettings& ReservedSettings;

// ---- The record ------------------------------------------------------------------

// Every setting above, each in the field its usual name refers to.
struct DrawingSettings {
  PrintSettings print;          // CurrentPrintSettings
  int16_t measurementUnits;     // MeasurementUnits
  double measurementScale;      // MeasurementScale
  double gridSpacing[2];        // GridSpacing
  int16_t snapToGrid;           // SnapToGrid
  int16_t snapToPoints;         // SnapToPoints
  double constrainAngle;        // ConstrainAngle
  Coord nudgeDistance;          // NudgeDistance
  CoordPoint rulerOrigin;       // RulerOrigin
  CoordPoint secondOrigin;      // SecondOrigin
  CoordPoint lastPoint;         // LastPoint
  int16_t lastPointLock;        // LastPointLock
  int16_t curveFlatteningLevel; // CurveFlatteningLevel
  int16_t quickZoom[2];         // QuickZoom
  int16_t guidesShown;          // GuidesShown
  int16_t guidesLocked;         // GuidesLocked
  Coord duplicateOffset[2];     // DuplicateOffset
  int16_t freehandTracePoints;  // FreehandTracePoints
  int16_t freehandTraceCorners; // FreehandTraceCorners
  int16_t tracePoints;          // TracePoints
  int16_t traceCorners;         // TraceCorners
  int16_t traceFilter;          // TraceFilter
  int16_t freehandDialog[4];    // FreehandDialog
  Coord rectangleCornerRadius;  // RectangleCornerRadius
  PolygonSettings polygonTool;  // PolygonToolSettings
  int16_t blend[5];             // BlendSettings
  int16_t rectangularCopy[4];   // RectangularCopySettings
  int16_t linearCopy[4];        // LinearCopySettings
  int16_t circularCopy[4];      // CircularCopySettings
  int16_t alignDialog[3];       // AlignDialog
  int16_t alignDialogWord;      // AlignDialogWord
  TransformDialogSettings transformDialogs;  // TransformDialogs
  ExtrudeDrawingSettings extrude;            // ExtrudeSettings
  TextDrawingSettings text;                  // TextSettings
  ReservedDrawingSettings reserved;          // ReservedSettings
};

// The record, read-only; its fields change under their usual names.
const DrawingSettings& CurrentDrawingSettings();

// ---- Start-up --------------------------------------------------------------------

// Sets every setting above to its start-up value (InitDrawingSettings in
// model/drawsettings.h also sets the constraint directions to match). Metric
// (WIN.INI [intl] "iMeasure" is "0") starts in centimetres with a 0.5 cm grid,
// a 453-unit duplicate offset (down and to the right) and a 45-unit nudge.
void InitSettingsGlobals(bool metric);
