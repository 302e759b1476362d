// Rebuilding a record into its current form, as compaction with the rebuild
// flag does after a drawing of file version 1 was read. Such drawings hold
// path objects (type 2), text objects (3), the settings record (4) and
// palette entries (5) in older layouts; they are converted with the atom
// constructors, after loading each old record's colours, line and fill
// values into the current attribute state. Records already in the current
// form are copied; every other record is dropped.
//
// The old records come from a file: every length inside them (the record's
// own, its fill record's, its children's and pattern tiles') is checked
// against the bytes that hold it, and the result never grows past the
// largest atom. A record whose lengths do not add up is refused with the
// file layer's read error, which the compaction passes on, so the load fails
// instead of storing a damaged record.
#pragma once

#include <cstdint>

// The status of a refused old record: the file layer's read error.
constexpr uint16_t kRebuildBadRecord = 0xF001;

// The bytes of the old settings payload that the conversion reads.
constexpr int kOldSettingsBytes = 863;

// Writes the current form of record at dst (room for 16256 words; its first
// atom's length word tells its size). 1 when dst holds it, 0 when the record
// is to be dropped, kRebuildBadRecord when its lengths do not add up.
uint16_t AtomRebuild(uint16_t* dst, const uint16_t* record);

// Maps an old settings payload (at least kOldSettingsBytes bytes) onto the
// 946-byte payload of the current settings record; the fields the old one
// lacks take the current settings. Returns 473, the payload's words.
uint16_t ConvertOldSettings(uint8_t* newPayload, const uint8_t* oldPayload);
