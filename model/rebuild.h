// Rebuilding a record into its current form, as compaction with the rebuild
// flag does after an older drawing was read.
#pragma once

#include <cstdint>

// Writes the current form of record at dst (its first atom's length word
// tells its size); 1 when dst holds it, 0 when the record is to be dropped.
uint16_t AtomRebuild(uint16_t* dst, const uint16_t* record);
