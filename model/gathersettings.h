// GatherSettings: the current drawing settings as the 946-byte payload of the
// settings record. The owners of most settings (page set-up, print, the tool
// and transform dialogs, units and grid, text) are not built yet, so this is
// the least form: every field holds its start-up value, except the guide
// settings and the current font record, whose owners exist.
#pragma once

#include <cstdint>

constexpr int kSettingsPayloadBytes = 946;
constexpr uint16_t kSettingsPayloadWords = 473;

// Writes the payload (946 bytes); returns 473. The reserved ranges written
// as zeros are not touched.
uint16_t GatherSettings(uint8_t* payload);

// The current font record as it is stored in the payload at byte 722: id,
// face name (32), technology, file name (13), weight, style, style name
// (32), character set; 87 bytes.
constexpr int kFontRecordBytes = 87;
void WriteFontRecord(uint8_t* at);
