// Fonts: font objects (CreateFont, the stock fonts), mapping a LOGFONT to
// the best face of the font table, the glyph cache, and the font queries
// (text face, metrics, widths, kerning, enumeration, font resources).
#include "gdi/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>
#include <tuple>

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

namespace gdi {
namespace {

// The struct starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
// stays terminated however long face is.
LOGFONT MakeLogFont(int height, int width, int weight, BYTE pitch, BYTE charset, const char* face) {
  LOGFONT lf{};
  lf.lfHeight = static_cast<int16_t>(height);
  lf.lfWidth = static_cast<int16_t>(width);
  lf.lfWeight = static_cast<int16_t>(weight);
  lf.lfCharSet = charset;
  lf.lfPitchAndFamily = pitch;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

// The stock fonts as Windows 3.1 describes them on a VGA display.
const LOGFONT& StockLogFont(int index) {
  // Function-local statics are built on the first call and live until exit, so the reference
  // returned stays valid. An index not listed in the switch gives the System font.
  static const LOGFONT kSystem = MakeLogFont(16, 7, FW_BOLD, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "System");
  static const LOGFONT kAnsiVar = MakeLogFont(12, 5, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "MS Sans Serif");
  static const LOGFONT kAnsiFixed = MakeLogFont(12, 9, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, "Courier");
  static const LOGFONT kOemFixed = MakeLogFont(12, 8, FW_NORMAL, FIXED_PITCH | FF_MODERN, OEM_CHARSET, "Terminal");
  static const LOGFONT kSystemFixed = MakeLogFont(15, 8, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, "Fixedsys");
  switch (index) {
    case ANSI_VAR_FONT: return kAnsiVar;
    case ANSI_FIXED_FONT: return kAnsiFixed;
    case OEM_FIXED_FONT: return kOemFixed;
    case SYSTEM_FIXED_FONT: return kSystemFixed;
  }
  return kSystem;
}

// Windows code page 1252 in 0x80..0x9F; the rest of the ANSI set is Latin-1.
const uint16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A metafile DC has no device: its text is measured in logical units.
double DevPerLogX(const Dc& dc) {
  if (dc.kind == DC_METAFILE) return 1.0;
  // The size of the scale without its sign, since an axis that runs backwards must not make text
  // sizes negative: extents of 96 to -1440 give 0.0667. A zero window extent falls back to 1.0
  // instead of dividing by zero.
  if (dc.st.mapMode == MM_TEXT || dc.st.wExt.x == 0) return 1.0;
  return std::fabs(double(dc.st.vExt.x) / dc.st.wExt.x);
}
double DevPerLogY(const Dc& dc) {
  if (dc.kind == DC_METAFILE) return 1.0;
  if (dc.st.mapMode == MM_TEXT || dc.st.wExt.y == 0) return 1.0;
  return std::fabs(double(dc.st.vExt.y) / dc.st.wExt.y);
}

// MatchFace picks by position: 0 for sans serif, 1 for roman, 2 for fixed pitch or modern.
const std::string kFallbackFamilies[3] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};

// Works in two stages: it settles on a family, then takes that family's closest style. reported
// must come in empty; it becomes the requested name if that name resolved, else the family of the
// face chosen. Returns null when no usable face fits.
fonts::FaceEntry* MatchFace(const LOGFONT& lf, std::string& reported) {
  auto& faces = fonts::Faces();
  char name[LF_FACESIZE + 1];
  // The face name in a LOGFONT may fill its field with no terminator, so it is copied to a buffer
  // one byte longer and ended there.
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  name[LF_FACESIZE] = 0;
  bool ttOnly = lf.lfOutPrecision == OUT_TT_ONLY_PRECIS;
  std::string family = fonts::ResolveFamily(name);
  if (!family.empty()) reported = name;
  if (family.empty()) {
    // No such face: the family and pitch decide, as the Windows mapper does.
    int pitch = lf.lfPitchAndFamily & 3, cls = lf.lfPitchAndFamily & 0xF0;
    const std::string& want = pitch == FIXED_PITCH || cls == FF_MODERN ? kFallbackFamilies[2]
                              : cls == FF_ROMAN                         ? kFallbackFamilies[1]
                                                                        : kFallbackFamilies[0];
    family = fonts::ResolveFamily(want);
    // If the standard substitute is not installed either, the first face of the wanted class gives
    // the family, and failing that the first usable face of any class. A class of 0 accepts every
    // face already in the first pass.
    if (family.empty())
      for (const auto& e : faces)
        if (!e->removed && (!ttOnly || e->trueType) && (cls == 0 || e->familyClass == cls)) {
          family = e->family;
          break;
        }
    if (family.empty())
      for (const auto& e : faces)
        if (!e->removed && (!ttOnly || e->trueType)) {
          family = e->family;
          break;
        }
  }
  int weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  fonts::FaceEntry* best = nullptr;
  int bestDist = 0;
  for (const auto& e : faces) {
    if (e->removed || e->family != family || (ttOnly && !e->trueType)) continue;
    // A slant mismatch costs more than the gap between ordinary weights. For a request of 700
    // italic, a 400 italic face scores 300 and an upright 700 face scores 10000, so the italic one
    // wins. On a tie the earlier face in the table stays.
    int dist = std::abs(e->weight - weight) + ((e->italic != (lf.lfItalic != 0)) ? 10000 : 0);
    if (!best || dist < bestDist) {
      best = e.get();
      bestDist = dist;
    }
  }
  if (best && reported.empty()) reported = best->family;
  return best;
}

// ---- The glyph cache ----------------------------------------------------------------
// One set of 256 glyph images and advances per face, size, angle and
// synthesis; text drawing goes through it so a string of repeated
// characters renders each shape once.
struct SizeKey {
  const fonts::FaceEntry* face;
  // Sizes in 64ths of a pixel. Whole numbers make the keys compare exactly, where two nearly equal
  // doubles would produce separate glyph sets.
  long x64, y64;
  int esc;
  bool bold, italic;
  // Each field that changes a glyph's shape must take part here; one left out would let two
  // different fonts share the same images.
  bool operator<(const SizeKey& o) const {
    return std::tie(face, x64, y64, esc, bold, italic) < std::tie(o.face, o.x64, o.y64, o.esc, o.bold, o.italic);
  }
};
// The unhinted A and B widths and the advance of a character, in device
// pixels (GetCharABCWidths).
struct AbcWidths {
  // The C width is not stored: GetCharABCWidths derives it as advance - a - b.
  int a, b, advance;
};

}  // namespace

// Slots are indexed by the character's byte and filled on first use. An advance or abc entry means
// something only once its have flag is set; a glyph image carries its own made flag.
struct GlyphSet {
  GlyphImage glyphs[256];
  int advance[256];
  bool haveAdvance[256]{};
  AbcWidths abc[256];
  bool haveAbc[256]{};
};

namespace {

std::map<SizeKey, GlyphSet> g_cache;
unsigned g_cacheGeneration = 0;

// Keys hold face pointers, so the cache is emptied when the font table's generation changes. It is
// also emptied when a call finds more than 64 sets. Either case destroys existing sets, so a
// GlyphSet reference must not be kept across a call that may land here for another font. Plain
// insertions leave references valid, as std::map guarantees.
GlyphSet& CacheFor(const RealFont& f) {
  if (g_cacheGeneration != fonts::Generation() || g_cache.size() > 64) {
    g_cache.clear();
    g_cacheGeneration = fonts::Generation();
  }
  SizeKey k{f.face, std::lround(f.ppemX * 64), std::lround(f.ppemY * 64), f.escapement, f.synthBold, f.synthItalic};
  return g_cache[k];
}

bool SetSize(RealFont& f) {
  if (!f.ft) return false;
  // At 72 dots per inch a point equals a pixel, so the pixel size in 64ths can be passed as the
  // character size. The floor of 1 keeps a tiny size from becoming 0, which FreeType treats as
  // "same as the other dimension".
  FT_F26Dot6 w = std::max<long>(1, std::lround(f.ppemX * 64)), h = std::max<long>(1, std::lround(f.ppemY * 64));
  return FT_Set_Char_Size(f.ft, w, h, 72, 72) == 0;
}

}  // namespace

const LOGFONT& FontLogFont(const GdiObject& o) { return o.stock ? StockLogFont(o.font.stockIndex) : o.font.lf; }

namespace {

// Matches the LOGFONT to a face and sizes it for the DC's scale.
bool MakeRealFont(const LOGFONT& lf, double sx, double sy, RealFont& f) {
  // The reset also empties faceName, which MatchFace needs in order to tell whether a name has
  // been reported.
  f = RealFont{};
  f.lf = lf;
  f.face = MatchFace(f.lf, f.faceName);
  if (!f.face) return false;
  f.ft = fonts::OpenFace(*f.face);
  if (!f.ft) return false;
  const fonts::FaceEntry& e = *f.face;
  f.logPerDevX = 1.0 / sx;
  f.logPerDevY = 1.0 / sy;
  double cell = e.winAscent + e.winDescent;
  double h = std::fabs(f.lf.lfHeight * sy);
  // A positive height is that of the whole cell, a negative one that of the em. With 2048 units
  // per em and a cell of 2400, height 16 gives 16 * 2048 / 2400 = 13.65 pixels per em, while -16
  // gives 16.
  if (f.lf.lfHeight > 0) f.ppemY = h * e.unitsPerEm / cell;
  else if (f.lf.lfHeight < 0) f.ppemY = h;
  else f.ppemY = 16.0 * e.unitsPerEm / cell;  // the default: a 16-pixel cell
  f.ppemY = std::clamp(f.ppemY, 1.0, 32767.0);
  f.ppemX = f.ppemY;
  // A requested width stretches the face sideways only: 8 pixels for an average width of 1024
  // units in an em of 2048 gives ppemX 16, whatever ppemY is. Width 0 keeps the natural
  // proportions.
  if (f.lf.lfWidth != 0 && e.avgWidth > 0)
    f.ppemX = std::clamp(std::fabs(f.lf.lfWidth * sx) * e.unitsPerEm / e.avgWidth, 1.0, 32767.0);
  // Brings the angle, in tenths of a degree, into 0..3599, since % keeps the sign: -900 becomes
  // 2700. Equal angles thus share one cache key.
  f.escapement = ((f.lf.lfEscapement % 3600) + 3600) % 3600;
  // Bold and italic are imitated only when they are asked for and the matched face lacks them, so
  // a real bold face is not thickened twice.
  f.synthBold = f.lf.lfWeight >= 600 && e.weight < 600;
  f.synthItalic = f.lf.lfItalic && !e.italic;
  double k = f.ppemY / e.unitsPerEm;
  f.ascent = static_cast<int>(std::lround(e.winAscent * k));
  f.descent = static_cast<int>(std::lround(e.winDescent * k));
  f.intLeading = std::max(0, f.ascent + f.descent - static_cast<int>(std::lround(f.ppemY)));
  f.extLeading = static_cast<int>(std::lround(e.lineGap * k));
  double kx = f.ppemX / e.unitsPerEm;
  f.avgWidth = static_cast<int>(std::lround(e.avgWidth * kx));
  f.maxWidth = static_cast<int>(std::lround(e.maxWidth * kx));
  f.underlinePos = static_cast<int>(std::lround(e.underlinePos * k));
  // At least one pixel, or the line would vanish at small sizes.
  f.underlineThick = std::max(1, static_cast<int>(std::lround(e.underlineThickness * k)));
  f.strikePos = static_cast<int>(std::lround(e.strikePos * k));
  f.strikeThick = std::max(1, static_cast<int>(std::lround(e.strikeThickness * k)));
  return true;
}

}  // namespace

// A font object keeps what it was realised as: matching a face scans the
// font table, so it is done again only when the table or the DC's scale
// has changed since.
bool RealizeFont(const Dc& dc, RealFont& f) {
  GdiObject* o = Obj(dc.st.font.value, OBJ_FONT);
  double sx = DevPerLogX(dc), sy = DevPerLogY(dc);
  fonts::Faces();  // the first scan changes the generation
  unsigned generation = fonts::Generation();
  // The stored result holds while the font table's generation and both scales are unchanged. Exact
  // comparison of the doubles is enough, because the same DC mapping produces the same values
  // again.
  if (o && o->font.realized && o->font.realizedGeneration == generation && o->font.realizedScaleX == sx &&
      o->font.realizedScaleY == sy) {
    f = *o->font.realized;
    return true;
  }
  // With no valid font object selected, the System stock font is realised, and nothing is stored
  // since there is no object to keep it in.
  if (!MakeRealFont(o ? FontLogFont(*o) : StockLogFont(SYSTEM_FONT), sx, sy, f)) return false;
  if (o) {
    // The object keeps its own constant copy, so a caller may change its RealFont without
    // affecting later calls.
    o->font.realized = std::make_shared<const RealFont>(f);
    o->font.realizedGeneration = generation;
    o->font.realizedScaleX = sx;
    o->font.realizedScaleY = sy;
  }
  return true;
}

// Must run before metrics are loaded: the size and the transform live in the FreeType face, and a
// rotation left over from drawing has to be cleared.
bool PrepareMetrics(RealFont& f) {
  if (!SetSize(f)) return false;
  FT_Set_Transform(f.ft, nullptr, nullptr);
  return true;
}

FT_UInt GlyphIndex(const RealFont& f, unsigned ch) {
  if (!f.ft) return 0;
  ch &= 0xFF;
  if (f.face->symbol) {
    // Symbol fonts commonly place their characters at 0xF000 plus the code, so 0x41 is looked up
    // as 0xF041 first and as plain 0x41 next. The first symbol charmap settles the answer, even if
    // that is 0; a face without one goes on to the Unicode lookup.
    for (int i = 0; i < f.ft->num_charmaps; ++i)
      if (f.ft->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) {
        FT_Set_Charmap(f.ft, f.ft->charmaps[i]);
        FT_UInt g = FT_Get_Char_Index(f.ft, 0xF000 + ch);
        if (!g) g = FT_Get_Char_Index(f.ft, ch);
        return g;
      }
  }
  FT_Select_Charmap(f.ft, FT_ENCODING_UNICODE);
  // Only 0x80..0x9F differ from Unicode: 0x93 becomes 0x201C, the opening double quote, while 0xE9
  // stays as it is.
  unsigned u = ch >= 0x80 && ch < 0xA0 ? kCp1252[ch - 0x80] : ch;
  FT_UInt g = FT_Get_Char_Index(f.ft, u);
  if (!g) {
    // A Type 1 symbol face keeps its own encoding: the code itself.
    for (int i = 0; i < f.ft->num_charmaps && !g; ++i)
      if (f.ft->charmaps[i]->encoding == FT_ENCODING_ADOBE_CUSTOM ||
          f.ft->charmaps[i]->encoding == FT_ENCODING_ADOBE_STANDARD) {
        FT_Set_Charmap(f.ft, f.ft->charmaps[i]);
        g = FT_Get_Char_Index(f.ft, ch);
      }
  }
  return g;
}

// Lets a caller fetch the set once for a string and hand it to AdvanceOf and GlyphOf, saving a map
// lookup per character.
GlyphSet& GlyphSetOf(const RealFont& f) { return CacheFor(f); }

int AdvanceOf(RealFont& f, unsigned char ch) { return AdvanceOf(f, GlyphSetOf(f), ch); }

// linearHoriAdvance is the unhinted advance in 16.16 fixed point, so 557056 is 8.5 pixels and
// rounds to 9. A glyph that cannot be loaded is stored with advance 0 and is not tried again.
int AdvanceOf(RealFont& f, GlyphSet& c, unsigned char ch) {
  if (c.haveAdvance[ch]) return c.advance[ch];
  int adv = 0;
  if (PrepareMetrics(f) && FT_Load_Glyph(f.ft, GlyphIndex(f, ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
    adv = static_cast<int>(std::lround(f.ft->glyph->linearHoriAdvance / 65536.0));
  c.advance[ch] = adv;
  c.haveAdvance[ch] = true;
  return adv;
}

const GlyphImage& GlyphOf(RealFont& f, GlyphSet& c, unsigned char ch) {
  GlyphImage& g = c.glyphs[ch];
  if (g.made) return g;
  // Set before any work, so a glyph that fails to load or render stays an empty image and the
  // failure is not repeated at each use.
  g.made = true;
  if (!SetSize(f)) return g;
  // Rotation by the escapement after the italic shear, in FreeType's
  // y-up space.
  double a = f.escapement * M_PI / 1800.0, ca = std::cos(a), sa = std::sin(a);
  double shear = f.synthItalic ? 0.2 : 0.0;
  FT_Matrix m;
  m.xx = static_cast<FT_Fixed>(std::lround(ca * 65536));
  // The matrix is the rotation multiplied by the shear, in 16.16 fixed point. At angle 0 with the
  // italic shear it is 1, 0.2 / 0, 1: a point moves right by a fifth of its height and keeps its
  // baseline.
  m.xy = static_cast<FT_Fixed>(std::lround((ca * shear - sa) * 65536));
  m.yx = static_cast<FT_Fixed>(std::lround(sa * 65536));
  m.yy = static_cast<FT_Fixed>(std::lround((sa * shear + ca) * 65536));
  FT_Set_Transform(f.ft, &m, nullptr);
  // Hinted for black and white, as the font means to be drawn at the size:
  // unhinted, a stroke thinner than a pixel (the bar of a small "f") can
  // fall between the pixel centres and vanish. Advances and outlines stay
  // unhinted.
  bool ok = FT_Load_Glyph(f.ft, GlyphIndex(f, ch), FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) == 0;
  FT_GlyphSlot slot = f.ft->glyph;
  if (ok && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // The strength is in 64ths of a pixel, one 24th of the em but at least a whole pixel: 48
    // pixels per em gives 128, or two pixels. A weaker value might not show in a black and white
    // image.
    if (f.synthBold) FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(64, std::lround(f.ppemY * 64 / 24)));
    // The image's size comes from the outline's box, which a crafted font
    // may put anywhere: one too large is not rendered here.
    FT_BBox box;
    // Measured after emboldening, so the added thickness counts. The two extra pixels per side
    // length allow for rounding outwards, and the 64-bit product cannot wrap for extreme boxes.
    // tooLarge stays set on the cached image for callers to see.
    FT_Outline_Get_CBox(&slot->outline, &box);
    long long w = (static_cast<long long>(box.xMax) - box.xMin) / 64 + 2;
    long long h = (static_cast<long long>(box.yMax) - box.yMin) / 64 + 2;
    g.tooLarge = w * h > kMaxGlyphPixels;
    ok = !g.tooLarge && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0;
  }
  // Runs on success and failure alike, before the early return, because the transform belongs to
  // the face and would otherwise rotate whatever is loaded from it next.
  FT_Set_Transform(f.ft, nullptr, nullptr);
  if (!ok || slot->format != FT_GLYPH_FORMAT_BITMAP) return g;
  const FT_Bitmap& bm = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.w = static_cast<int>(bm.width);
  g.h = static_cast<int>(bm.rows);
  // rowStart gets one entry more than there are rows, so row y owns the runs from rowStart[y] up
  // to but not including rowStart[y + 1]. A blank row simply has two equal entries.
  g.rowStart.assign(1, 0);
  for (int y = 0; y < g.h; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    auto set = [row](int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
    // Turns each stretch of set bits into a run whose end is left out: the row 01110011 becomes
    // the runs 1..4 and 6..8.
    for (int x = 0; x < g.w;) {
      if (!set(x)) {
        ++x;
        continue;
      }
      int x0 = x;
      while (x < g.w && set(x)) ++x;
      g.runs.push_back(GlyphRun{x0, x});
    }
    g.rowStart.push_back(static_cast<uint32_t>(g.runs.size()));
  }
  return g;
}

// The outline under the escapement's rotation (and the italic shear),
// moved to the pen position in FreeType's upward space.
bool LoadGlyphOutline(RealFont& f, unsigned char ch, double px, double py) {
  if (!SetSize(f)) return false;
  double a = f.escapement * M_PI / 1800.0, ca = std::cos(a), sa = std::sin(a);
  double shear = f.synthItalic ? 0.2 : 0.0;
  FT_Matrix m;
  m.xx = static_cast<FT_Fixed>(std::lround(ca * 65536));
  m.xy = static_cast<FT_Fixed>(std::lround((ca * shear - sa) * 65536));
  m.yx = static_cast<FT_Fixed>(std::lround(sa * 65536));
  m.yy = static_cast<FT_Fixed>(std::lround((sa * shear + ca) * 65536));
  // The pen position is in 64ths of a pixel. y changes sign because device rows grow downwards and
  // FreeType's axis upwards.
  FT_Vector delta{static_cast<FT_Pos>(std::lround(px * 64)), static_cast<FT_Pos>(std::lround(-py * 64))};
  FT_Set_Transform(f.ft, &m, &delta);
  // The result stays in the face's glyph slot for RenderLoadedOutline, so no other glyph of this
  // face may be loaded between the two calls. A glyph that is not an outline counts as a failure.
  bool ok = FT_Load_Glyph(f.ft, GlyphIndex(f, ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            f.ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
  FT_Set_Transform(f.ft, nullptr, nullptr);
  if (ok && f.synthBold)
    FT_Outline_Embolden(&f.ft->glyph->outline, std::max<FT_Pos>(64, std::lround(f.ppemY * 64 / 24)));
  return ok;
}

void RenderLoadedOutline(RealFont& f, const RECT& clip, void (*span)(int, int, const FT_Span*, void*), void* user) {
  FT_Raster_Params params{};
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = span;
  params.user = user;
  // The clip box is flipped into the upward space as well, which swaps top and bottom: rows 10 to
  // 50 become y from -50 to -10. The callback therefore receives upward y values and must negate
  // them to get device rows.
  params.clip_box = FT_BBox{clip.left, -clip.bottom, clip.right, -clip.top};
  FT_Outline_Render(fonts::Library(), &f.ft->glyph->outline, &params);
}

namespace {

// A character's widths from its unhinted outline, loaded once per size.
// Null when the face cannot be sized; a glyph that does not load has none.
const AbcWidths* AbcOf(RealFont& f, unsigned char ch) {
  GlyphSet& c = CacheFor(f);
  AbcWidths& w = c.abc[ch];
  if (c.haveAbc[ch]) return &w;
  // A sizing failure returns before the flag is set, so it is tried again next time, whereas a
  // glyph that does not load is remembered with zero widths.
  if (!PrepareMetrics(f)) return nullptr;
  w = AbcWidths{0, 0, 0};
  if (FT_Load_Glyph(f.ft, GlyphIndex(f, ch), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    const FT_Glyph_Metrics& gm = f.ft->glyph->metrics;
    w.advance = static_cast<int>(std::lround(f.ft->glyph->linearHoriAdvance / 65536.0));
    w.a = static_cast<int>(std::lround(gm.horiBearingX / 64.0));
    w.b = static_cast<int>(std::lround(gm.width / 64.0));
  }
  c.haveAbc[ch] = true;
  return &w;
}

}  // namespace

int ToLogX(const RealFont& f, int d) { return static_cast<int>(std::lround(d * f.logPerDevX)); }
int ToLogY(const RealFont& f, int d) { return static_cast<int>(std::lround(d * f.logPerDevY)); }

void FillTextMetrics(const RealFont& f, TEXTMETRIC& tm) {
  tm = TEXTMETRIC{};
  tm.tmAscent = ToLogY(f, f.ascent);
  tm.tmDescent = ToLogY(f, f.descent);
  // Added up from the rounded parts, not rounded from the total, so that height equals ascent plus
  // descent exactly.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = ToLogY(f, f.intLeading);
  tm.tmExternalLeading = ToLogY(f, f.extLeading);
  tm.tmAveCharWidth = ToLogX(f, f.avgWidth);
  tm.tmMaxCharWidth = ToLogX(f, f.maxWidth);
  tm.tmWeight = f.lf.lfWeight == 0 ? (f.face ? f.face->weight : FW_NORMAL) : f.lf.lfWeight;
  // Reports the face's weight where the request was not met: 300 asked of a 400 face gives 400.
  // 700 asked of a 400 face is made bold artificially and still reports 700, and a gap under 100
  // keeps the requested figure.
  if (f.face && !f.synthBold && f.lf.lfWeight != 0 && std::abs(f.face->weight - f.lf.lfWeight) >= 100)
    tm.tmWeight = f.face->weight;
  tm.tmItalic = f.lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = f.lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = f.lf.lfStrikeOut ? 1 : 0;
  tm.tmFirstChar = 30;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 31;
  tm.tmBreakChar = 32;
  BYTE pitch = 0;
  if (f.face) {
    // The low bit set means variable pitch, the historical sense of the name.
    if (!f.face->fixedPitch) pitch |= TMPF_FIXED_PITCH;
    pitch |= TMPF_VECTOR | (f.face->trueType ? TMPF_TRUETYPE : TMPF_DEVICE);
    pitch |= f.face->familyClass;
  }
  tm.tmPitchAndFamily = pitch;
  tm.tmCharSet = f.face && f.face->symbol ? SYMBOL_CHARSET : f.lf.lfCharSet;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
}

}  // namespace gdi

using namespace gdi;

namespace {

bool RealizeFor(HDC h, RealFont& f) {
  Dc* dc = GetDcPtr(h);
  return dc && RealizeFont(*dc, f);
}

int StyleWeight(const fonts::FaceEntry& e) { return e.weight; }

// The LOGFONT and metrics a face is enumerated with: a 16-pixel em in the
// device's units, as the face's "standard" size.
void DescribeForEnum(const fonts::FaceEntry& e, const char* faceName, ENUMLOGFONT& elf, NEWTEXTMETRIC& ntm) {
  elf = ENUMLOGFONT{};
  ntm = NEWTEXTMETRIC{};
  LOGFONT& lf = elf.elfLogFont;
  // An em of 16 pixels with a cell of 2400 units in an em of 2048 gives 18.75, so a height of 19.
  lf.lfHeight = static_cast<int16_t>(std::lround(16.0 * (e.winAscent + e.winDescent) / e.unitsPerEm));
  lf.lfWidth = static_cast<int16_t>(std::lround(16.0 * e.avgWidth / e.unitsPerEm));
  lf.lfWeight = static_cast<int16_t>(StyleWeight(e));
  lf.lfItalic = e.italic ? 1 : 0;
  lf.lfCharSet = e.symbol ? SYMBOL_CHARSET : ANSI_CHARSET;
  lf.lfOutPrecision = e.trueType ? OUT_STROKE_PRECIS : OUT_CHARACTER_PRECIS;
  lf.lfClipPrecision = CLIP_STROKE_PRECIS;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = static_cast<BYTE>((e.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | e.familyClass);
  std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  std::string full = std::string(faceName) + (e.style == "Regular" ? "" : " " + e.style);
  std::strncpy(elf.elfFullName, full.c_str(), LF_FULLFACESIZE - 1);
  std::strncpy(elf.elfStyle, e.style.c_str(), LF_FACESIZE - 1);
  // Filled in by hand so that FillTextMetrics can be used without opening the font file, which
  // keeps listing many faces cheap. FillTextMetrics reads none of the fields that need an open
  // face.
  RealFont f;
  f.face = const_cast<fonts::FaceEntry*>(&e);
  f.lf = lf;
  double k = 16.0 / e.unitsPerEm;
  f.ppemX = f.ppemY = 16;
  f.ascent = static_cast<int>(std::lround(e.winAscent * k));
  f.descent = static_cast<int>(std::lround(e.winDescent * k));
  f.intLeading = std::max(0, f.ascent + f.descent - 16);
  f.extLeading = static_cast<int>(std::lround(e.lineGap * k));
  f.avgWidth = lf.lfWidth;
  f.maxWidth = static_cast<int>(std::lround(e.maxWidth * k));
  TEXTMETRIC tm;
  FillTextMetrics(f, tm);
  // NEWTEXTMETRIC begins with the same fields as TEXTMETRIC, so the common part is copied as
  // bytes. The ntm fields that follow it are set afterwards.
  std::memcpy(&ntm, &tm, sizeof tm);
  ntm.ntmFlags = (e.italic ? NTM_ITALIC : 0) | (e.weight > 550 ? NTM_BOLD : 0) |
                 (!e.italic && e.weight <= 550 ? NTM_REGULAR : 0);
  ntm.ntmSizeEM = static_cast<UINT>(e.unitsPerEm);
  ntm.ntmCellHeight = static_cast<UINT>(e.winAscent + e.winDescent);
  ntm.ntmAvgWidth = static_cast<UINT>(e.avgWidth);
}

int FontType(const fonts::FaceEntry& e) { return e.trueType ? TRUETYPE_FONTTYPE : DEVICE_FONTTYPE; }

// The enumerated face names in order: every family of the table, then the
// standard names listed for families that are installed.
struct EnumFace {
  std::string name;
  std::string family;
};
// A family appears once however many styles it has. An alias is listed if at least one face of its
// family is still present, and the break stops it from being added again for each style.
std::vector<EnumFace> EnumFaces() {
  std::vector<EnumFace> out;
  for (const auto& e : fonts::Faces()) {
    if (e->removed) continue;
    bool seen = false;
    for (const EnumFace& f : out) seen = seen || f.family == e->family;
    if (!seen) out.push_back({e->family, e->family});
  }
  for (const fonts::Alias& a : fonts::ListedAliases())
    for (const auto& e : fonts::Faces())
      if (!e->removed && e->family == a.family) {
        out.push_back({a.face, a.family});
        break;
      }
  return out;
}

int Enumerate(LPCSTR face, FONTENUMPROC proc, void* data) {
  if (!proc) return 0;
  // The answer when nothing matches and the callback is never called; otherwise the callback's
  // last value is returned.
  int last = 1;
  ENUMLOGFONT elf;
  NEWTEXTMETRIC ntm;
  std::vector<EnumFace> faces = EnumFaces();
  for (const EnumFace& ef : faces) {
    // A null or empty name lets every face through. A given name is compared without regard to
    // case, and then each style of its family is reported, not just the first.
    if (face && *face && strcasecmp(face, ef.name.c_str()) != 0) continue;
    for (const auto& e : fonts::Faces()) {
      if (e->removed || e->family != ef.family) continue;
      DescribeForEnum(*e, ef.name.c_str(), elf, ntm);
      // EnumFontFamilies' callback reads the ENUMLOGFONT and NEWTEXTMETRIC
      // that begin with these; EnumFonts' reads only the first parts.
      last = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRIC*>(&ntm), FontType(*e), data);
      if (last == 0) return 0;
      if (!face || !*face) break;  // without a face name: one entry per face
    }
  }
  return last;
}

}  // namespace

// Stores the description only. No face is matched until RealizeFont meets the font in a DC, so an
// unknown face name does not make creation fail.
HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return HFONT();
  uint16_t h = NewObj(OBJ_FONT);
  if (!h) return HFONT();
  GdiObject* o = Obj(h, OBJ_FONT);
  o->font.lf = *lf;
  // The caller's name may lack a terminator, so the last byte is forced to zero.
  o->font.lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return HFONT(h);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                 LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = static_cast<int16_t>(height);
  lf.lfWidth = static_cast<int16_t>(width);
  lf.lfEscapement = static_cast<int16_t>(escapement);
  lf.lfOrientation = static_cast<int16_t>(orientation);
  lf.lfWeight = static_cast<int16_t>(weight);
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

int GetTextFace(HDC h, int size, LPSTR out) {
  RealFont f;
  if (!RealizeFor(h, f) || !out || size <= 0) return 0;
  // A long name is cut to leave room for the terminator, and the count returned leaves the
  // terminator out.
  int n = std::min<int>(size - 1, static_cast<int>(f.faceName.size()));
  std::memcpy(out, f.faceName.data(), static_cast<size_t>(n));
  out[n] = 0;
  return n;
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
  RealFont f;
  if (!tm || !RealizeFor(h, f)) return FALSE;
  FillTextMetrics(f, *tm);
  return TRUE;
}

DWORD GetOutlineTextMetrics(HDC h, UINT size, OUTLINETEXTMETRIC* otm) {
  RealFont f;
  if (!RealizeFor(h, f) || !f.face->trueType) return 0;
  const fonts::FaceEntry& e = *f.face;
  std::string full = e.family + (e.style == "Regular" ? "" : " " + e.style);
  std::string names[4] = {e.family, f.faceName, e.style, full};
  DWORD need = sizeof(OUTLINETEXTMETRIC);
  for (const std::string& n : names) need += static_cast<DWORD>(n.size() + 1);
  // A null buffer asks for the size needed, including the four names stored after the struct. The
  // caller allocates that much and calls again; a smaller buffer gets 0 and is left untouched.
  if (!otm) return need;
  if (size < need) return 0;
  OUTLINETEXTMETRIC& m = *otm;
  m = OUTLINETEXTMETRIC{};
  m.otmSize = static_cast<UINT>(need);
  FillTextMetrics(f, m.otmTextMetrics);
  double ky = f.ppemY / e.unitsPerEm, kx = f.ppemX / e.unitsPerEm;
  // Font units are rounded to device pixels first and then to logical units, in step with
  // FillTextMetrics, so both report the same ascent and descent.
  auto ly = [&](double v) { return ToLogY(f, static_cast<int>(std::lround(v * ky))); };
  auto lx = [&](double v) { return ToLogX(f, static_cast<int>(std::lround(v * kx))); };
  m.otmfsSelection = static_cast<UINT>((e.italic ? 1 : 0) | (e.weight > 550 ? 0x20 : 0));
  m.otmsCharSlopeRise = 1;
  m.otmsCharSlopeRun = 0;
  m.otmItalicAngle = 0;
  m.otmEMSquare = static_cast<UINT>(e.unitsPerEm);
  m.otmAscent = ly(e.winAscent);
  m.otmDescent = -ly(e.winDescent);
  m.otmLineGap = static_cast<UINT>(ly(e.lineGap));
  m.otmsCapEmHeight = static_cast<UINT>(ly(e.capHeight));
  m.otmsXHeight = static_cast<UINT>(ly(e.xHeight));
  if (f.ft) {
    m.otmrcFontBox = RECT{lx(f.ft->bbox.xMin), ly(f.ft->bbox.yMax), lx(f.ft->bbox.xMax), ly(f.ft->bbox.yMin)};
  }
  m.otmMacAscent = m.otmAscent;
  m.otmMacDescent = m.otmDescent;
  m.otmMacLineGap = m.otmLineGap;
  m.otmusMinimumPPEM = 9;
  m.otmptSubscriptSize = POINT{lx(e.unitsPerEm * 0.65), ly(e.unitsPerEm * 0.6)};
  m.otmptSubscriptOffset = POINT{0, ly(e.unitsPerEm * 0.14)};
  m.otmptSuperscriptSize = m.otmptSubscriptSize;
  m.otmptSuperscriptOffset = POINT{0, ly(e.unitsPerEm * 0.48)};
  m.otmsStrikeoutSize = static_cast<UINT>(ly(e.strikeThickness));
  m.otmsStrikeoutPosition = ly(e.strikePos);
  m.otmsUnderscoreSize = ly(e.underlineThickness);
  m.otmsUnderscorePosition = ly(e.underlinePos);
  char* base = reinterpret_cast<char*>(otm);
  uint32_t at = sizeof(OUTLINETEXTMETRIC);
  // The name fields hold byte offsets from the start of the struct, not pointers. Their order here
  // must match that of names, since both are walked with the same index.
  uint32_t* fields[4] = {&m.otmpFamilyName, &m.otmpFaceName, &m.otmpStyleName, &m.otmpFullName};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = at;
    std::memcpy(base + at, names[i].c_str(), names[i].size() + 1);
    at += static_cast<uint32_t>(names[i].size() + 1);
  }
  return need;
}

BOOL GetCharWidth(HDC h, UINT first, UINT last, int* widths) {
  RealFont f;
  // The limit of 255 keeps c inside the 256-slot glyph set, and first <= last keeps c - first from
  // wrapping. widths must have room for last - first + 1 values.
  if (!widths || first > last || last > 255 || !RealizeFor(h, f)) return FALSE;
  for (UINT c = first; c <= last; ++c) widths[c - first] = ToLogX(f, AdvanceOf(f, static_cast<unsigned char>(c)));
  return TRUE;
}

BOOL GetCharABCWidths(HDC h, UINT first, UINT last, ABC* abc) {
  RealFont f;
  // Windows gives ABC widths for TrueType fonts only.
  if (!abc || first > last || last > 255 || !RealizeFor(h, f) || !f.face->trueType) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    const AbcWidths* w = AbcOf(f, static_cast<unsigned char>(c));
    if (!w) return FALSE;
    // The C width is what the advance leaves over: advance 9, a 1 and b 7 give 1. It is negative
    // for a glyph that reaches past its advance.
    abc[c - first] = ABC{ToLogX(f, w->a), static_cast<UINT>(ToLogX(f, w->b)), ToLogX(f, w->advance - w->a - w->b)};
  }
  return TRUE;
}

int GetKerningPairs(HDC h, int count, KERNINGPAIR* out) {
  RealFont f;
  if (!RealizeFor(h, f) || !FT_HAS_KERNING(f.ft)) return 0;
  // Pairs over the ANSI characters, in design units scaled to the font.
  FT_UInt idx[256];
  // Looks the glyphs up once in advance, as the loops below try up to 224 * 224 pairs. Control
  // codes and characters without a glyph hold 0 and are skipped.
  for (unsigned c = 0; c < 256; ++c) idx[c] = c >= 32 ? GlyphIndex(f, c) : 0;
  double k = f.ppemX / f.face->unitsPerEm;
  int n = 0;
  for (unsigned a = 32; a < 256; ++a) {
    if (!idx[a]) continue;
    for (unsigned b = 32; b < 256; ++b) {
      if (!idx[b]) continue;
      FT_Vector v;
      if (FT_Get_Kerning(f.ft, idx[a], idx[b], FT_KERNING_UNSCALED, &v) != 0 || v.x == 0) continue;
      int amount = ToLogX(f, static_cast<int>(std::lround(v.x * k)));
      // A pair whose amount rounds to nothing is dropped, so the count depends on the font's size.
      // At 16 pixels and 2048 units per em, -100 units is -0.78 and is kept as -1, while -50 is
      // -0.39 and goes.
      if (amount == 0) continue;
      // With a null out the loops run to the end and give the total, and count is ignored;
      // otherwise they stop once count pairs are written.
      if (out) {
        if (n >= count) return n;
        out[n] = KERNINGPAIR{static_cast<WORD>(a), static_cast<WORD>(b), static_cast<int16_t>(amount)};
      }
      ++n;
    }
  }
  return n;
}

BOOL GetRasterizerCaps(RASTERIZER_STATUS* status, int size) {
  if (!status || size < static_cast<int>(sizeof(RASTERIZER_STATUS))) return FALSE;
  bool tt = false;
  for (const auto& e : fonts::Faces()) tt = tt || (!e->removed && e->trueType);
  status->nSize = sizeof(RASTERIZER_STATUS);
  status->wFlags = static_cast<int16_t>(tt ? TT_AVAILABLE | TT_ENABLED : 0);
  status->nLanguageID = 0;
  return TRUE;
}

int EnumFonts(HDC h, LPCSTR face, OLDFONTENUMPROC proc, void* data) {
  if (!GetDcPtr(h)) return 0;
  return Enumerate(face, proc, data);
}

int EnumFontFamilies(HDC h, LPCSTR family, FONTENUMPROC proc, void* data) {
  if (!GetDcPtr(h)) return 0;
  return Enumerate(family, proc, data);
}

int AddFontResource(LPCSTR file) {
  if (!file || !*file) return 0;
  // Builds the font table first, so the new file is added to a finished table and not ahead of the
  // initial scan.
  fonts::Faces();
  std::string path = file;
  // Only the path used to open the file gets forward slashes. The caller's own spelling is passed
  // along too, and RemoveFontResource later hands over the name as its caller wrote it.
  std::replace(path.begin(), path.end(), '\\', '/');
  return fonts::AddFile(path, file);
}

BOOL RemoveFontResource(LPCSTR file) { return file && fonts::RemoveResource(file) > 0; }

int GdiTestScanFontDirectory(LPCSTR dir) {
  fonts::Faces();
  return dir ? fonts::ScanDirectory(dir) : 0;
}

// Counts the table's slots, including faces marked as removed, which the lookups above skip.
unsigned GdiTestFontTableEntries() { return static_cast<unsigned>(fonts::Faces().size()); }
