// Export through the graphics interface library (cgi/): the drawing, its
// selected objects or the clipboard copy is written as pictures of graphics
// elements to an export driver library ("module.DLL" in the filter
// directory, or the library itself for its own metafile device), into a
// file or into a global memory block.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <string>
#include <vector>

// Results of CgiExport.
constexpr uint16_t kExportDone = 0;
constexpr uint16_t kExportFailed = 1;
constexpr uint16_t kExportBusy = 2;

// Writes through the driver module as the export type `filter` (the key of
// [Export Filters], such as "MOCGM.6"). An empty output name writes into
// memory: the block the driver made comes back through memory (0 unless
// done). The status dialog is owned by owner (none: top-most).
uint16_t CgiExport(const char* filter, const char* driverModule, const char* output, int16_t selectedOnly,
                   HGLOBAL* memory, HWND owner);

// The clipboard's interchange rendering: the whole clipboard copy written
// into memory through the driver; the block, or 0 with the export's result
// in status (2 when another import or export was running).
HGLOBAL RenderInterchangeThroughDriver(const char* filter, const char* driverModule, uint16_t* status);

// ---- The picture colour table ----------------------------------------------------------
struct ExportRgb {
  uint8_t r, g, b;
  bool operator==(const ExportRgb&) const = default;
};
constexpr int kExportColors = 255;
struct ExportColorTable {
  std::vector<ExportRgb> colors;
};
// The colour's index: an equal colour's, else appended while the table
// holds fewer than 255, else the nearest by the sum of squared differences
// (the first of equal distances).
int16_t AddColorToTable(const ExportRgb& color, ExportColorTable* table);
// A display form (blue, black, red, green packed from the low byte) as red,
// green and blue: each minus black, floored at 0.
ExportRgb RgbOfDisplayForm(uint32_t form);

// ---- Fonts -------------------------------------------------------------------------------
// The fonts the text objects use, each with its font description.
struct ExportFont {
  uint32_t id;
  uint16_t weight, style;
  std::string description;  // at most 63 characters
};
// "F%02x:[face] W%d" with the family byte's high nibble and the weight
// rounded up to a hundred (above 900: 400), " Italic" for style bit 0.
std::string FontSpecification(const char* faceName, uint16_t weight, uint16_t style, uint8_t familyByte);

// The font table of the settings file ZMGDSF_1.INI beside the program
// ([CGI_GDI] "Font[001]", ...: a Speedo file name in columns 0 to 11, the
// description from column 16). The export builds its descriptions only
// while it holds an entry.
struct SettingsFontEntry {
  uint32_t id;
  uint16_t weight, style;
  uint8_t family;
  std::string description;
};
void BuildExportFontTable();
void ClearExportFontTable();
void FreeExportFontTable();
const std::vector<SettingsFontEntry>& SettingsFontTable();
