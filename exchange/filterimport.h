// Import through a filter library. A stand-in (base/standins.h) until the
// filter libraries are driven: it reads nothing and fails.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// A filter library's import: 2 on success.
uint16_t ImportWithFilter(const char* path, const char* fileType, const char* module, HWND frame);
