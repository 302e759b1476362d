// The Illustrator writer: the drawing, or only its selected objects, as an
// Adobe Illustrator 1.1 file. PostScript text with the Illustrator header
// comments, an encoding block for each font of the drawing's texts, and one
// operator per line: path objects become paths with CMYK fill and stroke
// colours, line width, cap and join; text objects become text blocks. Bitmap
// objects are not written, nor objects on hidden layers unless the drawing's
// print setting for hidden layers is on. Points are written in points from
// the page's lower-left corner.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <vector>

// The statuses of an export: the file layer's write failures, a file that
// could not be created.
constexpr uint16_t kAiWriteError = 0xF002;
constexpr uint16_t kAiCannotCreate = 0xF005;
constexpr uint16_t kAiShortWrite = 0xF007;

// Writes the file; selectedOnly is the Export command's "Selected objects
// only" choice. 0 when the whole file was written; otherwise the failure has
// been shown and no partial file is left behind: kAiCannotCreate,
// kAiWriteError or kAiShortWrite, or the object store's error (above 0x4000)
// that ended the walk.
uint16_t ExportIllustratorFile(const char* path, int16_t selectedOnly);

// The painting operator of a contour: b, B, f, F, s, S, n or N.
char AiPaintOperator(bool noFill, bool noStroke, bool open);

// The export's font table: one entry for each font (id, weight and style) of
// the texts on the layers the export reads, in the order met, with its
// PostScript name.
struct ExportFontEntry {
  uint16_t run[12];   // the first 12 words of the text run that introduced it
  char name[60];      // PostScript name, at most 59 characters
};
using ExportFontTable = std::vector<ExportFontEntry>;
// Fills the table from the text objects of every layer but the hidden ones
// (the current layer counts unless it is hidden and hidden layers are not
// exported); selection is not considered.
void CollectExportFonts(ExportFontTable* table);
// Gives each entry its PostScript name by the font's technology: the Type 1
// name, the "Font Names" setting of a Speedo file, the printer driver's
// substitute or the "TrueType Font Names" setting of a TrueType face; the
// settings' defaults and "Helvetica" otherwise.
void ResolveExportFontNames(ExportFontTable* table);
