// The import device: what the program's element-stream receiver
// (exchange/importreceiver.h) makes of the elements an import filter draws.
// Primitives become path objects through the shape converters and the
// import object sink; figures collect several primitives into one compound
// path; cell arrays become bitmap objects; the pictures of the chart
// filters are tiled over the page. The attribute, picture-descriptor and
// control elements are kept in the receiver's device record the way the
// graphics interface library's device keeps them, and become the current
// line and fill when a primitive begins an object.
//
// Points reach the output routines in drawing units, mapped from VDC by
// the device record's transform, which begin picture and begin picture
// body set up.
#pragma once

#include "cgi/gdidevice.h"

#include <cstdint>

// ---- Installation ------------------------------------------------------------------
// Installs the import device's handlers into the receiver. The program does
// it at start-up, with the exchange services.
void InstallImportDevice();

// ---- The import colour table --------------------------------------------------------
// 256 entries of red, green, blue and 0. Every colour index of the stream is
// taken modulo 256 and looked up here when an object is built. The filter
// import clears it before each import.
constexpr int kImportColors = 256;
extern uint8_t ImportColorTable[kImportColors * 4];
void ClearImportColorTable();

// ---- Output routines (the device record's procedures) -------------------------------
// Points in drawing units; a failing converter pushes error 300.
void ImportPolylineOut(int16_t n, CgiPoint16* points);
// Each pair of points (0-1, 2-3, ...) as a two-point polyline; an odd count
// draws nothing.
void ImportDisjointOut(int16_t n, CgiPoint16* points);
// Fewer than 3 points draw nothing; inside a figure the polygon is a closed
// contour of its own.
void ImportPolygonOut(int16_t n, CgiPoint16* points);
// Corners sharing an x or a y value give an open two-point path.
void ImportRectangleOut(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Inside a figure: closes the contour in progress back to its start point
// when points were output since it was last closed, so that the next shape
// starts a contour of its own.
void CloseFigureContour();

// ---- Chart-picture tiling ------------------------------------------------------------
// While the receiver tiles chart pictures (SetImportChartTiling), every
// picture is one cell of a grid of 4 columns and 5 rows of 2448 units from
// the top left of the page; the 21st to 40th pictures fill a second grid to
// the right of the first.
constexpr int16_t kChartCellSide = 2448;
// Adds the current tile offset to the points (nothing without tiling).
void OffsetChartPicture(int16_t n, CgiPoint16* points);
// The next picture's cell, and a group of its own.
void NextChartPicture();
// The tiling state at the start of an import (before its first picture).
void ResetChartPictures();
struct ChartTile {
  int16_t picture;  // -1 before the first picture
  int16_t x, y;     // the offset of the current cell
  int16_t row, column;
};
ChartTile CurrentChartTile();

// ---- Attributes (importattributes.cpp) --------------------------------------------
// The device's resolve procedures: make the fill, the line or the edge the
// stream selects the current drawing attributes.
void SetImportFill();
void ResolveImportLine();
void ResolveImportEdge();
// The attributes a marker is drawn with: a filled shape in the marker
// colour without an edge, or a thin solid line in the marker colour.
void ApplyImportMarkerAttributes(bool filled, int16_t color);

// The handlers of the attribute, picture-descriptor, control, escape and
// inquiry elements; null for an opcode they do not take.
cgi::ElementHandler ImportAttributeHandler(uint16_t opcode);
// Begin picture and begin picture body: the picture geometry and mapping.
void BeginImportPicture(const uint8_t* packet);
void BeginImportPictureBody(const uint8_t* packet);
// Resets the attribute blocks to the picture defaults (element 776).
void ResetImportAttributes(const uint8_t* packet);
// Set by the clipboard for a paste through the import device: the picture
// keeps its own size from the page corner, centred vertically, instead of
// being fitted to the page; pictures that did not come from this program's
// drawings are scaled by 0.768.
void SetImportInterchange(bool interchange, bool drawingFormatOnClipboard);

// The mode fields of the escapes that no imported object uses: kept as the
// stream sets them (the underline, script, shadow and character modes
// themselves are fields of the device record).
using ImportEscapeModes = cgi::GdiEscapeModes;
const ImportEscapeModes& CurrentImportEscapeModes();

// ---- Imported text (importtext.cpp) ------------------------------------------------
// Stores a piece of text as a run after those pending, with the current text
// attributes; the first piece also gives the text its point (VDC). 1 when
// the text must be made now (the piece is final, or it does not fit the
// overflow buffer and was dropped), else 0.
int16_t AppendTextPiece(const int16_t extent[2], CgiPoint16 point, bool final, uint16_t length, const char* string);
// Forgets the pending runs.
void ResetTextPieces();
// Makes one text object of the pending runs: the characters of every run,
// the point, size, font and colour of the first, the angle and alignment of
// the current text attributes. Nothing without characters.
void EmitImportedText();
// TEXT, RESTRICTED TEXT, APPEND TEXT and FONT LIST; null for other opcodes.
cgi::ElementHandler ImportTextHandler(uint16_t opcode);
// Frees the device font list entries the FONT LIST made (device close).
void FreeImportListFonts();

// ---- Cell arrays (importcellarray.cpp) ----------------------------------------------
// Begin cell array (GDP -5): the three corners and the descriptor record
// (columns, rows, colour precision); a band (element 1033); end cell array
// (GDP -6) inserts the bitmap.
void BeginImportCellArray(const CgiPoint16* pqr, const uint8_t* data, uint16_t bytes);
void ImportCellArrayBand(const uint8_t* packet);
void EndImportCellArray();
// Frees a cell array that was begun and never ended (device close).
void DropImportCellArray();

// ---- Curves (importcurves.cpp) ------------------------------------------------------
// The GDP element (1034) and the arc and ellipse elements (1037 to 1043).
void ImportGdpElement(const uint8_t* packet);
void ImportConicElement(const uint8_t* packet);

// ---- Shared by the units of the import device --------------------------------------
// A colour atom from a colour index of the import colour table.
void SetImportColorAtom(uint16_t* atom, int16_t index);
// Whether a figure is open (state bit 0x20).
bool ImportFigureOpen();
// Maps n VDC points in place to drawing units.
void ImportVdcToDrawing(int16_t n, CgiPoint16* points);
// Inside a figure: adds the points to the figure's count.
void CountFigurePoints(int16_t n);
// Closes the contour before a closed shape inside a figure; counts it.
void BeginClosedFigureShape(int16_t n);
// A closed shape written by ShapeToPath (the code, its points in drawing
// units), with the figure handling of a polygon; 300 pushed on failure.
void ImportClosedShape(uint16_t code, int16_t n, CgiPoint16* points);
// The most points a tessellated curve may have (from the packet buffer).
int ImportMostCurvePoints();
