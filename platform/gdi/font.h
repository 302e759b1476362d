// Realized fonts: a LOGFONT matched to a face of the font table and sized
// for a DC, with the glyph images and advance widths text drawing uses.
// Shared by font.cpp (mapping, metrics, enumeration), text.cpp and
// glyph.cpp.
#pragma once

#include "fonts/catalog.h"
#include "gdi/gdi_internal.h"

#include <string>

namespace gdi {

// A glyph as the text painter needs it: the runs of set pixels of each
// row, top row first; left/top place the image relative to the pen
// position (top upwards, FreeType's sense).
struct GlyphRun {
  int x0, x1;  // x1 exclusive, from the image's left
};
struct GlyphImage {
  bool made = false;
  bool tooLarge = false;  // beyond kMaxGlyphPixels: drawn with RasterizeGlyph, clipped
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<GlyphRun> runs;
  std::vector<uint32_t> rowStart;  // h + 1 entries: the runs of row r are [rowStart[r], rowStart[r + 1])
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
// The glyph images and advances of a font at its size, angle and
// synthesis. Looking up another font's set may drop it: a caller keeps the
// set only while it works with the one font.
struct GlyphSet;
GlyphSet& GlyphSetOf(const RealFont& f);
int AdvanceOf(RealFont& f, GlyphSet& set, unsigned char ch);  // device pixels
const GlyphImage& GlyphOf(RealFont& f, GlyphSet& set, unsigned char ch);
int AdvanceOf(RealFont& f, unsigned char ch);
// Glyphs above this many pixels per em are not cached as images: they are
// rasterized straight into the visible rows (a glyph of a 30000-pixel em
// would be a gigabyte as an image).
constexpr double kMaxCachedPpem = 256;
// No glyph is kept as an image of more pixels than this (a 1,024-pixel
// square); a crafted outline far outside its em is drawn clipped instead.
constexpr long long kMaxGlyphPixels = 1LL << 20;
// Calls paint(y, x0, x1) for the rows of the glyph at the pen position
// (px, py) (device) that fall inside clip (device, right/bottom exclusive).
template <class Paint>
void RasterizeGlyph(RealFont& f, unsigned char ch, double px, double py, const RECT& clip, Paint paint);
bool LoadGlyphOutline(RealFont& f, unsigned char ch, double px, double py);  // into f.ft->glyph
void RenderLoadedOutline(RealFont& f, const RECT& clip, void (*span)(int y, int count, const FT_Span* spans, void* user),
                         void* user);
int ToLogX(const RealFont& f, int device);
int ToLogY(const RealFont& f, int device);
void FillTextMetrics(const RealFont& f, TEXTMETRIC& tm);

template <class Paint>
void RasterizeGlyph(RealFont& f, unsigned char ch, double px, double py, const RECT& clip, Paint paint) {
  if (clip.left >= clip.right || clip.top >= clip.bottom || !LoadGlyphOutline(f, ch, px, py)) return;
  // FreeType's rows run upwards: row y covers device row -y - 1. A pixel is
  // set when at least half of it is covered.
  auto span = [](int y, int count, const FT_Span* spans, void* user) {
    Paint& p = *static_cast<Paint*>(user);
    for (int i = 0; i < count; ++i)
      if (spans[i].coverage >= 128) p(-y - 1, spans[i].x, spans[i].x + spans[i].len);
  };
  RenderLoadedOutline(f, clip, span, &paint);
}

}  // namespace gdi
