// The drawing settings record: the page set-up, print options, units, grid,
// guides, rulers, tool and dialog defaults and text settings that a drawing
// carries (their globals: app/settings.h). It is part of the drawing file,
// stored word for word, so its 946-byte payload has one fixed little-endian
// layout, unaligned from offset 809 on, and is read and written byte by byte.
//
// In list 0 it is a settings record (type 20, 480 words, fourth word 0)
// holding one entry (type 4, 476 words, value 1) whose 473 words are the
// payload. The record is in list 0 only while a drawing is written or read.
//
// Entry points for the drawing file:
//   - saving (to a file or to memory): the writer writes MakeSettingsRecord()
//     as the last record of list 0 and applies the same payload afterwards
//     (ApplySettings), as if the record had been put into list 0 and taken
//     out again (InsertSettings, ExtractSettings) without touching the store;
//   - reading (from a file or from memory): ExtractSettings() once the lists
//     are loaded; it applies the drawing's settings and marks the record
//     deleted. A drawing without a settings record keeps the current ones.
// GatherSettings and ApplySettings copy between a payload and the globals;
// the rebuilding of older records calls them directly.
#pragma once

#include <cstdint>

constexpr uint16_t kDrawingSettingsWords = 473;
constexpr uint16_t kDrawingSettingsBytes = 946;
constexpr uint16_t kSettingsEntryWords = 476;   // entry header and payload
constexpr uint16_t kSettingsRecordWords = 480;  // record header, entry and payload

// Payload bytes that an older drawing's shorter record can set: a record of
// any size but the full one sets only fields that end at or before this.
constexpr uint16_t kOlderSettingsBytes = 378;

// Byte offsets of the payload's fields.
enum DrawingSettingsOffset : uint16_t {
  DS_PAGE_KIND = 0,
  DS_PAGE_WIDTH = 2,
  DS_PAGE_HEIGHT = 4,
  DS_ORIENTATION = 6,
  DS_MARGINS = 8,
  DS_SLIDE_BORDER = 16,
  DS_SLIDE_SIZE = 18,
  DS_RESERVED_22 = 22,
  DS_MEASUREMENT_SCALE = 26,
  DS_RESERVED_34 = 34,
  DS_TRACE = 36,
  DS_COPIES = 46,
  DS_PRINT_SCALE = 48,
  DS_HIDDEN_LAYERS = 56,
  DS_SELECTED_ONLY = 58,
  DS_NEGATIVE = 60,
  DS_MIRROR = 62,
  DS_PRINT_FILE_NAME = 64,
  DS_SEPARATIONS = 320,
  DS_RESERVED_322 = 322,
  DS_RESOLUTION = 328,
  DS_MARKS = 330,
  DS_BLEND = 338,
  DS_RECTANGULAR_COPY = 348,
  DS_LINEAR_COPY = 356,
  DS_CIRCULAR_COPY = 364,
  DS_ALIGN = 372,
  DS_ZEROS_378 = 378,  // 208 bytes written as zeros, never read
  DS_UNITS = 586,
  DS_GRID = 588,
  DS_DUPLICATE_OFFSET = 604,
  DS_SNAP_TO_GRID = 608,
  DS_SNAP_TO_POINTS = 610,
  DS_GUIDES_SHOWN = 612,
  DS_GUIDES_LOCKED = 614,
  DS_CONSTRAIN_ANGLE = 616,
  DS_NUDGE = 624,
  DS_RULER_ORIGIN = 626,
  DS_SECOND_ORIGIN = 630,
  DS_RECTANGLE_CORNER = 634,
  DS_POLYGON = 636,
  DS_RESERVED_666 = 666,
  DS_FLATTENING = 668,
  DS_LAST_POINT = 670,
  DS_LAST_POINT_LOCK = 674,
  DS_RESERVED_676 = 676,
  DS_CONSTRAINT_TABLE = 694,
  DS_TEXT_TOOL = 720,
  DS_FONT = 722,  // 87 bytes: id, face name 32, technology, file name 13, weight, style, style name 32, char set
  DS_TEXT_SIZE = 809,
  DS_ZEROS_811 = 811,
  DS_TEXT_BYTE = 813,  // the high byte is written as 0
  DS_TEXT_WORDS = 815,
  DS_QUICK_ZOOM = 825,
  DS_SCALE_WORDS = 829,
  DS_SCALE_FACTORS = 833,
  DS_SCALE_SHARED = 849,
  DS_ROTATE = 851,
  DS_SKEW = 861,
  DS_MIRROR_DIALOG = 873,
  DS_EXTRUDE = 883,
  DS_FREEHAND_DIALOG = 930,
  DS_TEXT_BYTE_938 = 938,
  DS_TEXT_WIDTH = 939,
  DS_TEXT_BYTE_941 = 941,
  DS_TEXT_BYTE_942 = 942,
  DS_ALIGN_WORD = 943,
  DS_ZERO_945 = 945,
};

// Copies every field from its global into the payload (946 bytes); the
// ranges that are written as zeros are left as they are. Returns 473.
uint16_t GatherSettings(uint16_t* payload);

// Copies the fields of a payload of the given number of words back into the
// globals. Only fields lying wholly inside those words are read; the first
// 378 bytes always, the rest only when the payload is the full 473 words
// (a record of another size comes from an older version). Custom pages also
// set the custom page size; the first Freehand dialog word becomes 0.
void ApplySettings(const uint16_t* payload, uint16_t words);

// Writes a settings record holding the current settings at dst (room for
// kSettingsRecordWords words, zeroed first); returns kSettingsRecordWords.
// The drawing file's writer streams it into list 0's data this way, so a
// save needs no room in the store for it.
uint16_t MakeSettingsRecord(uint16_t* dst);

// Appends a settings record holding the current settings to the end of list
// 0; 1 when it was appended, 0 when it could not be (the failure is shown).
uint16_t InsertSettings();

// Applies the first settings record of list 0 and marks that record deleted;
// 1 when one was found and applied, else 0 (the settings stay as they are).
uint16_t ExtractSettings();

// Sets every settings global to its start-up value (InitSettingsGlobals) and
// the constraint directions to those of the default constrain angle.
void InitDrawingSettings(bool metric);
