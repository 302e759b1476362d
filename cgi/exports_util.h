// The export rows of the utility, stream and transform entries, by name
// (they have no ordinals). The library's export table takes them in with
// UtilityExportRows.
#pragma once

#include <win16/win16.h>

// The rows and their number.
const KwzExport* UtilityExportRows(UINT* count);
