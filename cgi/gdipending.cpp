// Handlers and drawing procedures of the built-in device whose output is
// not part of the library yet: the device takes their elements in the
// states its table gives and draws nothing for them. Each moves to its own
// unit when that output comes.
#include "cgi/gdihandlers.h"

namespace cgi {

// Picture control, coordinate mapping and escapes.
void BeginPicture(const uint8_t*) {}
void BeginPictureBody(const uint8_t*) {}
void EndPicture(const uint8_t*) {}
void SetVdcExtent(const uint8_t*) {}
void SetDeviceViewport(const uint8_t*) {}
void SetDeviceViewportSpecMode(const uint8_t*) {}
void ResetPictureAttributes(const uint8_t*) {}
void DeviceEscape(const uint8_t*) {}

// Primitives.
void DrawPolymarkerElement(const uint8_t*) {}
void DrawArc3PointElement(const uint8_t*) {}
void DrawArc3PointCloseElement(const uint8_t*) {}
void DrawArcCentreElement(const uint8_t*) {}
void DrawArcCentreCloseElement(const uint8_t*) {}
void DrawEllipseElement(const uint8_t*) {}
void DrawEllipticalArcElement(const uint8_t*) {}
void DrawEllipticalArcCloseElement(const uint8_t*) {}
void DrawCellArrayElement(const uint8_t*) {}

// Figures and clipping.
void BeginFigureElement(const uint8_t*) {}
void EndFigureElement(const uint8_t*) {}
void NewRegionElement(const uint8_t*) {}
void SetClipRectangle(const uint8_t*) {}
void SetClipIndicator(const uint8_t*) {}

// Figures of the drawing procedures.
void CloseSubpath() {}
void BeginFigure() {}
void EndFigure() {}

}  // namespace cgi
