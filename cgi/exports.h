// The library's export table is made of blocks, one per family of entries;
// each family's file provides its block and exports.cpp lists them.
#pragma once

#include <win16/win16.h>

#include <vector>

namespace cgi {

struct ExportBlock {
  const KwzExport* rows;
  UINT count;
};

// Instances, packets, element functions, the device entry and error stack.
ExportBlock CoreExports();

// Every block in one table, as KwzModuleExports hands it to the loader.
const std::vector<KwzExport>& LibraryExports();

}  // namespace cgi
