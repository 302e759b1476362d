// Realized fonts: a LOGFONT matched to a face of the font table and sized
// for a DC, with the glyph images and advance widths text drawing uses.
// Shared by font.cpp (mapping, metrics, enumeration), text.cpp and
// glyph.cpp.
#pragma once

#include "fonts/catalog.h"
#include "gdi/gdi_internal.h"

#include <string>

namespace gdi {

// A glyph as the text painter needs it: one byte per pixel (0 or 1),
// top row first; left/top place the image relative to the pen position
// (top upwards, FreeType's sense).
struct GlyphImage {
  bool made = false;
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<uint8_t> px;
};

struct RealFont {
  fonts::FaceEntry* face = nullptr;
  FT_Face ft = nullptr;
  LOGFONT lf{};
  std::string faceName;  // what GetTextFace reports
  double ppemX = 16, ppemY = 16;  // device pixels per em
  int escapement = 0;             // tenths of a degree, normalized to 0..3599
  bool synthBold = false, synthItalic = false;
  // Device pixels.
  int ascent = 0, descent = 0, intLeading = 0, extLeading = 0, avgWidth = 0, maxWidth = 0;
  int underlinePos = 0, underlineThick = 1, strikePos = 0, strikeThick = 1;
  // Logical units per device pixel, for the metrics calls.
  double logPerDevX = 1, logPerDevY = 1;
};

bool RealizeFont(const Dc& dc, RealFont& out);  // false when the font table is empty
// Sets the FreeType size and an identity transform for metric queries.
bool PrepareMetrics(RealFont& f);
FT_UInt GlyphIndex(const RealFont& f, unsigned ch);
int AdvanceOf(RealFont& f, unsigned char ch);  // device pixels
const GlyphImage& GlyphOf(RealFont& f, unsigned char ch);
int ToLogX(const RealFont& f, int device);
int ToLogY(const RealFont& f, int device);
void FillTextMetrics(const RealFont& f, TEXTMETRIC& tm);

}  // namespace gdi
