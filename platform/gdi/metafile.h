// What the metafile recorder and player share: metafile bytes as global
// memory blocks and files.
#pragma once

#include "gdi/gdi_internal.h"

#include <vector>

namespace gdi {

// A moveable global block holding exactly these bytes (0 on failure).
HGLOBAL MetaBlockFromBytes(const std::vector<uint8_t>& bytes);
// Whole files through the KERNEL file calls (host paths, '\' or '/').
bool WriteFileBytes(LPCSTR path, const uint8_t* data, size_t n);
bool ReadFileBytes(LPCSTR path, std::vector<uint8_t>& out);

}  // namespace gdi
