// Storing attribute elements into a device record: the library's built-in
// device and the program's element-stream receiver keep their line,
// marker, text, fill and edge attributes the same way.
#pragma once

#include "cgi/gdidevice.h"

#include <cstdint>

namespace cgi {

// Stores one attribute element (1282 to 1311, 1313, 1407) into the record's
// current blocks, or its defaults while they are being replaced: only in
// the picture body (text attributes also while text is pending), with the
// stream's ranges and clamps; a payload too short for its field is ignored.
void StoreAttributeElement(GdiDevice& device, const uint8_t* packet);

}  // namespace cgi
