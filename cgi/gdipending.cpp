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

// Fonts and text.
void SetFontList(const uint8_t*) {}
void InquireTextExtent(const uint8_t*) {}

// Primitives.
void DrawCellArrayElement(const uint8_t*) {}

}  // namespace cgi
