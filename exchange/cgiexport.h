// Export through the graphics interface library (cgi/). A stand-in
// (base/standins.h) until the program drives the library: it writes
// nothing and fails.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The library's export of the drawing (or its selection): 2 on success.
uint16_t CgiExport(const char* path, const char* fileType, const char* module, int16_t selectedOnly, HWND frame);
