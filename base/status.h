// The status words the object store, the file layer and the editing
// engine return: 0 is success, results up to 0x4000 are successes that tell
// something (a walk at its end, nothing to do), everything above is an error.
#pragma once

#include <cstdint>

inline constexpr uint16_t kStatusErrorAbove = 0x4000;

// Takes any status width: the file layer's 32-bit results are errors in the
// same range, and their negative values are none.
constexpr bool IsStatusError(int32_t status) { return status > kStatusErrorAbove; }
