// The built-in device's element handlers, one per element it takes, and
// the dispatch that finds them. Every handler takes the address of the
// whole packet (opcode, length, payload) and checks the payload's length
// before it reads it; its result is ignored, faults go on the error stack.
#pragma once

#include "cgi/gdidevice.h"

#include <cstdint>

namespace cgi {

// ---- Dispatch --------------------------------------------------------------------
struct DispatchSlot {
  int16_t opcode;
  ElementHandler handler;
  uint16_t mask;
};
constexpr int kDispatchSlots = 111;
// The opcode-to-handler table, in search order; unused slots are zero.
const DispatchSlot* DispatchTable();

// The handler a packet from the device entry gets: the first slot of its
// opcode when the state shares a bit with the slot's mask, else the no-op.
// Popping the error stack is answered in every state with a bit of 0x017F.
ElementHandler FindElementHandler(uint16_t opcode);
// The handler an element function calls with its packet in place: no state
// test, and the bundle index and aspect source flag handlers as well.
ElementHandler DirectElementHandler(uint16_t opcode);
// What an element the device does not take in its state gets.
void NoopElementHandler(const uint8_t* packet);

// ---- Device life (gdiopen.cpp) ---------------------------------------------------
// The device's operations as the library installs them when it loads.
const BuiltinDeviceOps* GdiDeviceOps();
int16_t OpenGdiDevice(DeviceOpenBlock* block);
int16_t CloseGdiDevice();
// Close device (opcode 2): ends the job or the metafile and hands the
// results back; the device is then ready for another open device.
void FinishGdiOutput(const uint8_t* packet);
void HandleOpenDevice(const uint8_t* packet);    // 1
void HandleSetupMessage(const uint8_t* packet);  // 255

// ---- Inquiries (gdiinquiries.cpp) ------------------------------------------------
void InquireVdcExtent(const uint8_t* packet);            // 646
void InquireBackgroundColor(const uint8_t* packet);      // 647
void InquireDeviceViewport(const uint8_t* packet);       // 648
void InquireDisplaySurface(const uint8_t* packet);       // 2051
void InquireColorCapabilities(const uint8_t* packet);    // 4226
void InquireDeviceClass(const uint8_t* packet);          // 4227
void InquireDeviceSpecification(const uint8_t* packet);  // 4228

// ---- Picture control, coordinate mapping and escapes -----------------------------
void BeginPicture(const uint8_t* packet);               // 3
void BeginPictureBody(const uint8_t* packet);           // 4
void EndPicture(const uint8_t* packet);                 // 5
void SetVdcExtent(const uint8_t* packet);               // 518
void SetDeviceViewport(const uint8_t* packet);          // 520
void SetDeviceViewportSpecMode(const uint8_t* packet);  // 524
void ResetPictureAttributes(const uint8_t* packet);     // 776
void DeviceEscape(const uint8_t* packet);               // 1537

// ---- Fonts and text ----------------------------------------------------------------
void SetFontList(const uint8_t* packet);                // 269
void DrawTextElement(const uint8_t* packet);            // 1028
void DrawRestrictedTextElement(const uint8_t* packet);  // 1029
void AppendTextElement(const uint8_t* packet);          // 1030
void InquireTextExtent(const uint8_t* packet);          // 4225

// ---- Primitives ----------------------------------------------------------------------
void DrawPolylineElement(const uint8_t* packet);            // 1025
void DrawDisjointPolylineElement(const uint8_t* packet);    // 1026
void DrawPolymarkerElement(const uint8_t* packet);          // 1027
void DrawPolygonElement(const uint8_t* packet);             // 1031
void DrawPolygonSetElement(const uint8_t* packet);          // 1032
void DrawGdpElement(const uint8_t* packet);                 // 1034
void DrawRectangleElement(const uint8_t* packet);           // 1035
void DrawCircleElement(const uint8_t* packet);              // 1036
void DrawArc3PointElement(const uint8_t* packet);           // 1037
void DrawArc3PointCloseElement(const uint8_t* packet);      // 1038
void DrawArcCentreElement(const uint8_t* packet);           // 1039
void DrawArcCentreCloseElement(const uint8_t* packet);      // 1040
void DrawEllipseElement(const uint8_t* packet);             // 1041
void DrawEllipticalArcElement(const uint8_t* packet);       // 1042
void DrawEllipticalArcCloseElement(const uint8_t* packet);  // 1043
void DrawCellArrayElement(const uint8_t* packet);           // 1033
void DrawCellArrayDirect(const uint8_t* packet);            // 1033 on the direct road: cells may be a pointer
void SetDrawingMode(const uint8_t* packet);                 // 2310

// ---- Figures and clipping ------------------------------------------------------------
void BeginFigureElement(const uint8_t* packet);  // 780
void EndFigureElement(const uint8_t* packet);    // 781
void NewRegionElement(const uint8_t* packet);    // 782
void SetClipRectangle(const uint8_t* packet);    // 773
void SetClipIndicator(const uint8_t* packet);    // 774

// ---- Attributes ----------------------------------------------------------------------
void SetBackgroundColor(const uint8_t* packet);    // 519
void SetAuxiliaryColor(const uint8_t* packet);     // 771
void SetTransparency(const uint8_t* packet);       // 772
void SetAttribute(const uint8_t* packet);          // 1282 to 1311, 1313, 1407: one field each
void SetPatternTable(const uint8_t* packet);       // 1312
void SetColorTable(const uint8_t* packet);         // 1314
void SetBundleIndex(const uint8_t* packet);        // 1281, 1285, 1289, 1301, 1306 (direct road only)
void SetAspectSourceFlags(const uint8_t* packet);  // 1315 (direct road only)

// ---- The device's drawing procedures -------------------------------------------------
void DrawDisjointPolyline(int16_t n, CgiPoint16* points);
void DrawStyledPolyline(int16_t n, CgiPoint16* points);
void DrawFilledPolygon(int16_t n, CgiPoint16* points);
void DrawRectangleShape(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ResolveEdgeAttributes();
void ResolveFillAttributes();
void ResolveLineAttributes();
void CloseSubpath();
void BeginFigure();
void EndFigure();
// The region escapes' work on the figure buffer and the clip levels: empty
// the buffer (and the subpath count); pop one clip level; clip to the
// collected region (after filling it with the fill and edge attributes
// when fill is set) and empty the buffer.
void ResetFigureBuffer();
void PopClipLevel();
void ClipToCollectedRegion(bool fill);

// ---- Attribute state, pens and brushes (gdiattributes.cpp, gdibrushes.cpp) -------
// Copies the default tables into the blocks (begin picture, element 776).
void ResetAttributeBlocks();
// A fresh frame: type 1, width 1, colour 1, join 1, caps and line ends type
// 0 with factors 1.0, transparent, auxiliary colour 0, fill colour 1, no
// DC colours yet.
void ResetAttributeFrame(GdiAttributeFrame& frame);
GdiAttributeFrame& CurrentFrame();
// Translates an RGB triple in place by the set-up's colour translation
// (0 Normal, 1 Inverse, 2 Inverse Grays Only, 3 Gray Scale, 4 Inverse Gray Scale).
void TranslateColor(int16_t translation, uint8_t rgb[3]);
// The drawing table's colour of the index as a palette-relative colour.
COLORREF ColorIndexToRgb(int16_t index);
// The raster operation of drawing modes 0 to 15; 0 for any other mode.
int DrawingModeRop2(int16_t mode);
// The GDI hatch style a hatch brush of the index draws.
int HatchStyleOfIndex(int16_t index);
// True when the frame's hatch is drawn by a GDI hatch brush.
bool GdiDrawsHatch(int16_t hatchIndex);
void SelectLinePen();
// Selects the pen for a fill's edge; true when that call draws the edge.
bool SelectEdgePen(int16_t interiorStyle);
void SelectFillBrush();
void SetHatchBackground();
// Gives the DC the colour of the index as its background colour unless it
// has it already.
void SetDcBackgroundColor(int16_t index);
void SetPatternColors();
// Whether the device draws the frame's line itself (else it is emulated).
bool LineDrawnByDevice();
// Draws the frame's private hatch (fill mode 123) over a polygon or a
// polygon set (subpathCounts non-null) of device points.
void DrawPrivateHatch(int16_t n, const CgiPoint16* points, const uint16_t* subpathCounts, uint16_t subpaths);
// The round rectangle of the GDP, in VDC corners and radii.
void DrawRoundRectangle(CgiPoint16 corner1, CgiPoint16 corner2, int16_t rx, int16_t ry);

// ---- The pattern table (gdipatterns.cpp) ---------------------------------------------
// Appends a pattern of one bit per cell with its rows (one byte per row of
// 8 cells); false when out of memory.
bool AppendOneBitPattern(int16_t index, const uint8_t rows[8]);
// Puts a pattern block (header and rows) into the chain: an entry of the
// same index is replaced in place, else it is appended. False when out of
// memory.
bool StorePattern(const GdiPatternEntry& header, const uint8_t* rows, uint32_t rowBytes);
// The block of the pattern index (locked; unlock with GlobalUnlock on its
// handle), or the first entry when none has it (missing set true).
HGLOBAL FindPattern(int16_t index, bool* missing);
// Bytes of one row of a pattern: padded to 2 bytes for one bit per cell,
// to 4 bytes otherwise.
uint32_t PatternStride(int16_t width, int16_t precision);
void FreePatternTable();

}  // namespace cgi
