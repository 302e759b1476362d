// Strokes of one subpath or glyph outline: thin lines as GDI polylines, wide
// or dashed lines as filled polygons with their own caps, joins and dash
// pattern, and the line-end decorations of open subpaths. One algorithm, two
// twins: StrokePathOnScreen draws into a view through the view's integer
// mapping and the renderer's pen and brush caches; StrokePathAtoms draws into
// a printer, bitmap or metafile DC at a floating scale. A negative width only
// flattens the subpath into the caller's point buffer.
//
// Also here: the line style set-up for imported pictures (standard line
// types, imported line-end markers, the line and edge attribute bundles) and
// the mark shapes placed round printed pages.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// Point buffers the stroke routines fill: the screen's second point buffer
// and the device renderer's buffer.
constexpr int kScreenStrokePoints = 4096;
constexpr int kDeviceStrokePoints = 8192;

// The argument block of both stroke routines.
struct StrokeRequest {
  HDC hdc;
  const uint16_t* container;   // SubpathAtom or glyph container; its length ends the children
  POINT* points;               // device point buffer (kScreenStrokePoints or kDeviceStrokePoints)
  const uint16_t* firstChild;  // the first child to walk
  COLORREF colour;
  int16_t width;               // drawing units; negative = flatten only
  const uint16_t* line;        // LineStyleAtom or LineEffectAtom: dash, capJoin, startEnd, endEnd
  int16_t offsetX;             // added to every coordinate
  int16_t offsetY;
  double scale;                // device units per drawing unit (StrokePathAtoms only)
  uint16_t envelopeFlag;       // nonzero: every point goes through the active envelope
};

// Strokes into the view being rendered (uses and restores the renderer's
// caches). In flatten-only mode returns the index of the last point written
// (-1 for none), subpaths separated by the point (-1, -1).
short StrokePathOnScreen(HDC hdc, const uint16_t* container, POINT* points, const uint16_t* firstChild,
                         COLORREF colour, int16_t width, const uint16_t* line, int16_t offsetX,
                         int16_t offsetY, uint16_t envelopeFlag);
// The device twin; a null line returns 0 at once. Deletes every GDI object it
// made before it returns.
short StrokePathAtoms(const StrokeRequest* request);

// The device renderer's state that the device twin reads: the layer colour
// (replacing the stroke colour while on) and its cached brush, selected
// again at the end of a stroke when it has one.
struct DeviceStrokeState {
  short layerColorOn;
  COLORREF layerColor;
  HBRUSH cachedBrush;
};
extern DeviceStrokeState DeviceStroke;

// ------------------------------------------------------------ line ends

// The decorations of an open line's ends (the start and end bytes of a line
// style): 1 notched arrowhead, 2 triangle, 3 dot, 4 square, 5 tail,
// 6 reversed triangle, 7 arrowhead against a bar, 8 and 9 arrowheads whose
// right or left inner half is white. 0 and other codes draw nothing.
enum LineEndStyle : short {
  kLineEndNone = 0,
  kLineEndNotched = 1,
  kLineEndTriangle = 2,
  kLineEndDot = 3,
  kLineEndSquare = 4,
  kLineEndTail = 5,
  kLineEndReversed = 6,
  kLineEndBarred = 7,
  kLineEndOpenRight = 8,
  kLineEndOpenLeft = 9,
};
// Output of a decoration: the view's integer mapping, a device at a scale,
// or PostScript path operators in drawing units.
enum LineEndMode : short { kLineEndScreen = 0, kLineEndDevice = 1, kLineEndPostScript = 2 };

// Draws the decoration at end point (x2, y2) of a line whose neighbouring
// point (x1, y1) gives the direction; size is the line width (0 counts as
// 4). Fills with the DC's brush and outlines with its pen (PostScript: the
// current colour). The open arrowheads leave the white brush or colour
// selected; the caller selects its own again.
void DrawLineEnd(HDC dc, Coord x1, Coord y1, Coord x2, Coord y2, int32_t size, double scale, short style,
                 short mode);

// The outline points of a decoration in drawing units, before any mapping:
// up to two polygons (the second is the bar of code 7 or the white inner
// triangle of codes 8 and 9), each with its closing point. The dot gives its
// box's two corners as polygon 0. Returns the number of polygons.
struct LineEndShape {
  CoordPoint points[2][7];
  short count[2];
  bool dot;
};
short LineEndOutline(Coord x1, Coord y1, Coord x2, Coord y2, int32_t size, short style, LineEndShape* shape);

// ------------------------------------------------------ textured strokes

// A line of kind 15 carries a LineEffectAtom: Neon (250) glows from the line
// colour to a white core, Oil Paint (110) strokes the path several times,
// shifted at random, and the dab effects (100 to 108) scatter dabs along it.
// Other codes are stroked plainly. Each path seeds the random generator
// from its box, so it redraws the same wherever it is drawn.
//
// The device entry: points scaled by the request's scale, the clip of
// EffectDeviceTarget.
void DrawPathWithEffect(const StrokeRequest* request);
// The screen entry, in the view being rendered; 1 when the user stopped the
// drawing, else 0. The "Blend on screen" preference thins the work.
short DrawPathWithEffectScreen(HDC dc, const uint16_t* container, POINT* points, const uint16_t* firstChild,
                               COLORREF colour, int16_t width, const uint16_t* line, int16_t offsetX,
                               int16_t offsetY, uint16_t envelopeFlag);
// The PostScript entry: whole strokes as PostScript paths, dabs drawn into
// the DC at the scale (the PostScript driver turns them into its own).
void DrawPathWithEffectPostScript(HDC dc, const uint16_t* container, POINT* points, const uint16_t* firstChild,
                                  uint32_t display, int16_t width, const uint16_t* line, double scale,
                                  int16_t offsetX, int16_t offsetY, uint16_t envelopeFlag);

// What the device renderer tells the textured strokes of its output: the
// visible rectangle in device pixels, which dabs outside it skip, and
// whether a reference bitmap gives the colours (PostScript output sets the
// same flag).
struct EffectTargetState {
  RECT deviceClip;
  short referenceLocked;
  // The target's logical y grows upward (printers, bitmap and metafile
  // renditions, PostScript pages): the diagonal scratches are mirrored so
  // that they slant on the page as on the screen.
  short logicalYUp;
};
extern EffectTargetState EffectDeviceTarget;
// The whole device range, and no reference bitmap.
constexpr EffectTargetState kAnyEffectTarget{RECT{-32767, -32767, 32767, 32767}, 0, 0};

// Sets what the textured strokes are told about the output for the life
// of one rendition, and puts back what was there.
class EffectTargetScope {
 public:
  explicit EffectTargetScope(const EffectTargetState& state) : saved_(EffectDeviceTarget) {
    EffectDeviceTarget = state;
  }
  ~EffectTargetScope() { EffectDeviceTarget = saved_; }
  EffectTargetScope(const EffectTargetScope&) = delete;
  EffectTargetScope& operator=(const EffectTargetScope&) = delete;

 private:
  EffectTargetState saved_;
};

// ------------------------------------------------------ import line styles

// Imported pictures set the line fields of the current attribute state
// (CurrentAttributes) from their line and edge bundles.

// The import device's attribute state: the bundle tables and selectors of
// its line and edge attribute blocks, the import scale and colour table.
struct ImportBundleEntry {
  int16_t lineType;
  int16_t width;
  int16_t colorIndex;
};
struct ImportLineBlock {
  const ImportBundleEntry* bundles;
  int16_t bundleCount;
  int16_t typeSelector, widthSelector, colorSelector;
  int16_t capCode, joinCode, startMarker, endMarker;
};
struct ImportEdgeBlock {
  const ImportBundleEntry* bundles;
  int16_t bundleCount;
  int16_t visible, joinCode;
  int16_t typeSelector, widthSelector, colorSelector;
};
struct ImportAttributeState {
  double scale;               // drawing units per imported unit
  const uint8_t* colorTable;  // 4 bytes per colour index: red, green, blue, unused
  int16_t colorCount;
};

// Writes the dash bytes of a standard line type, then a terminating 0.
void SetDashFromLineType(short lineType);
// The LineEndStyle code for an imported line-end marker kind.
uint8_t MarkerToLineEnd(short markerKind);
void ApplyImportLineBundle(const ImportLineBlock* block, const ImportAttributeState* state);
void ApplyImportEdgeBundle(const ImportEdgeBlock* block, const ImportAttributeState* state);

// ------------------------------------------------------- printed marks

// In the device's logical coordinates, with the pen and brush the caller
// selected (the wedge selects its own).
void DrawRegistrationMark(HDC hdc, short x, short y, short size);
void DrawPlateLabel(HDC hdc, short x, short y);
void DrawGreyWedge(HDC hdc, short x, short y, short size);
