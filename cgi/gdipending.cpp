// Handlers and drawing procedures of the built-in device whose output is
// not part of the library yet: the device takes their elements in the
// states its table gives and draws nothing for them. Each moves to its own
// unit when that output comes.
#include "cgi/gdihandlers.h"

namespace cgi {

// Fonts and text.
void SetFontList(const uint8_t*) {}
void InquireTextExtent(const uint8_t*) {}

}  // namespace cgi
