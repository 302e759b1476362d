// The Speedo table's records from the directories named by [Paths]
// "Font path" and "BtFontDir", read from the index file KWZFONT.IDX when it
// matches the directory, else described one file at a time and written back.
#pragma once

#include <cstdint>
#include <vector>

#include "text/catalog.h"

// True when either directory was processed (named and holding "*.SPD" files).
bool ReadSpeedoDirectories(std::vector<CatalogRecord>* table, uint16_t maximum);
// One directory; true when it holds "*.SPD" files.
bool ReadSpeedoDirectory(const char* path, std::vector<CatalogRecord>* table, uint16_t maximum);
