// Text beside cairo and FreeType, in one run each (see bench_pair.h):
//  - laying out 10,000 characters of Arial at 10 pt in five frame blocks
//    (the metrics of every character, then the greedy breaks and the
//    placement), against cairo's glyphs of the same text, FreeType's pair
//    kerning and the same greedy breaks; the metrics from each line
//    measured in stretches, or one request per character;
//  - redrawing those blocks in a Preview and an Outline view of 1024 x 768
//    at 100 % (device text), against cairo_show_glyphs of the same glyphs
//    at the same places;
//  - TextOut of 100 lines of 100 characters against cairo_show_glyphs of
//    the same lines.
// cairo draws without antialiasing, as the program's device text does.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <win16/win16.h>

#include <string>
#include <vector>

#include "bench_pair.h"
#include "bench_view.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "text/catalog.h"
#include "text/fonts.h"
#include "text/textlayout.h"
#include "text/textobject.h"

namespace {

// Runs the program's text code and a cairo and FreeType counterpart on the same strings, both
// inside each iteration through PairedRounds. MakeBlock builds a text object as raw atoms, LayOut
// stores the metrics in its characters and wraps it, and PeerLayOut does the matching work on
// cairo glyphs. For the redraw, ViewGlyphs takes the positions out of the laid-out atoms, so
// LayOut has to run before it. Fonts, blocks and glyph lists that a round only reads are prepared
// ahead of the timed loop.
constexpr const char* kSansFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// At 8 words a character and 33 words ahead of the first, 2000 characters take 16,033 words, which
// still fits one object.
constexpr int kBlocks = 5, kBlockCharacters = 2000;
constexpr int16_t kSize = 160;  // 10 pt
// The pitch leaves 150 units between frames. The fifth block ends at 4 * 3250 + 3100 = 16,100,
// which is pixel 1012.5 in the view, so all five fit its 1024 pixels.
constexpr Coord kFrameWidth = 3100, kBlockPitch = 3250, kTop = 12000;
constexpr int16_t kLineSpacing = 115;  // percent
// The views: 16 drawing units a pixel at 100 %.
constexpr Coord kViewLeft = -100, kViewTop = 12300;
constexpr int kUnitsPerPixel = 16;

// Stepping by 7 through 15 words uses each of them once in every 15, and starting at the block
// number makes the texts differ: block 0 opens with "Layout ", block 1 with "by ". The cut to
// exact length may split the last word.
std::string BlockText(int block) {
  const char* words[] = {"Layout ", "of ", "a ", "frame ", "block ", "wraps, ", "greedily ", "by ", "words; ",
                         "AVATAR ", "Toy ", "yawning ", "quickly. ", "WAVE ", "Type "};
  std::string s;
  for (int k = block; int(s.size()) < kBlockCharacters; ++k) s += words[(k * 7) % 15];
  s.resize(kBlockCharacters);
  return s;
}

// ---- Our side -------------------------------------------------------------------

struct Block {
  std::vector<uint16_t> words;
  // Looked up from the vector on each call rather than stored, because a kept pointer would refer
  // to the old buffer after a Block is copied.
  uint16_t* line() { return FirstTextLineAtom(words.data()); }
};

Block MakeBlock(int index, const FontCatalogEntry& font) {
  Block b;
  std::vector<uint16_t>& w = b.words;
  w.assign(kMaxAtomWords, 0);
  Coord left = Coord(index * kBlockPitch);
  uint16_t at = MakeTextInstHeader(w.data(), nullptr, 0);
  uint16_t* line = w.data() + at;
  at = uint16_t(at + MakeTextLineAtom(line, nullptr, left, PackPoint(Coord(left + kFrameWidth), 0), kTop,
                                      PackPoint(left, kTop)));
  at = uint16_t(at + MakeTextRunAtom(w.data() + at, kSize, 0, &font, 0, 0, kLineSpacing, kAlignLeft, 1.0, 0, 0));
  for (char ch : BlockText(index)) at = uint16_t(at + MakeTextCharAtom(w.data() + at, AT_TEXT_CHAR, 0, 0, 0, uint8_t(ch)));
  // The line atom spans everything behind the object header, and its length is known only once the
  // characters are written.
  SetAtomLength(line, uint16_t(at - kInstHeaderWords));
  SetAtomLength(w.data(), at);
  // Trimmed to the words in use, since the redraw later passes the vector's size as the length of
  // the object.
  w.resize(at);
  return b;
}

// The metrics of every character, then the block re-wrapped from its
// start. The metrics come from the line measured in stretches (as imported
// text is), or from one request per character (as the editor asks).
void LayOut(Block& b, bool oneByOne = false) {
  uint16_t* line = b.line();
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  uint16_t* firstRun = FindRunBefore(line, first);
  if (oneByOne) {
    uint16_t *previous = nullptr, *previousRun = nullptr, *run = firstRun;
    for (uint16_t* c = first; c;) {
      // Starts as the current run and is passed by address, so that NextCharacter can replace it
      // when another run applies to the next character.
      uint16_t* nextRun = run;
      uint16_t* next = NextCharacter(line, c, &nextRun);
      CharMetrics m{};
      GetCharacterMetrics(previous, previousRun, run, line, c, next, nextRun, &m);
      SetAtomWord(c, kCharKerning, uint16_t(m.kerningPrevious));
      SetAtomWord(c, kCharAdvance, uint16_t(m.advance));
      previous = c;
      previousRun = run;
      run = nextRun;
      c = next;
    }
  } else {
    // Static so that the vector's storage carries over from one block to the next instead of being
    // allocated in every timed call.
    static std::vector<MeasuredCharacter> measured;
    MeasureLineCharacters(line, &measured);
    for (const MeasuredCharacter& e : measured) {
      SetAtomWord(e.character, kCharKerning, uint16_t(e.metrics.kerningPrevious));
      SetAtomWord(e.character, kCharAdvance, uint16_t(e.metrics.advance));
    }
  }
  // Comes after both branches, so the block is wrapped with the kerning and advances just stored.
  RewrapRequest rq{};
  rq.limit = kFrameWidth;
  // The first baseline is 12000 - 160 = 11840, the same value PeerLayOut starts from.
  rq.baseline = kTop - kSize;
  rq.wholeBlock = 1;
  RewrapFrom(line, first, firstRun, &rq);
}

// Ties the font catalog to the scope of a benchmark. The catalog has to be built before Arial can
// be looked up in it, and it is freed when the function returns.
struct Fonts {
  FontCatalogEntry arial{};
  Fonts() {
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    FindFontByName("Arial", &arial);
  }
  ~Fonts() { FreeFontCatalog(); }
};

// ---- The peer ---------------------------------------------------------------------

struct CairoFont {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* cface = nullptr;
  explicit CairoFont() {
    FT_Init_FreeType(&lib);
    if (FT_New_Face(lib, kSansFile, 0, &face) == 0)
      cface = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  }
  ~CairoFont() {
    // Released in the reverse order of creation, as cairo's font face is built on the FreeType
    // face and that one on the library.
    if (cface) cairo_font_face_destroy(cface);
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  // A scaled font of the size in user units, antialiasing off.
  cairo_scaled_font_t* Scaled(double size) const {
    // The size goes into the font matrix and the other matrix stays identity, so glyph positions
    // come out in the caller's own units.
    cairo_matrix_t m, id;
    cairo_matrix_init_scale(&m, size, size);
    cairo_matrix_init_identity(&id);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_NONE);
    // Without metric hinting the advances keep their fractions instead of being rounded to whole
    // units.
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* sf = cairo_scaled_font_create(cface, &m, &id, o);
    cairo_font_options_destroy(o);
    return sf;
  }
};

// The peer's layout of one block: glyphs and advances from cairo, pair
// kerning from FreeType, greedy breaks at spaces within the frame width.
void PeerLayOut(cairo_scaled_font_t* sf, const std::string& text, std::vector<cairo_glyph_t>* placed) {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  // Laid out from the origin as one endless line. The code below indexes text and glyphs alike,
  // which relies on one glyph for each ASCII byte.
  cairo_scaled_font_text_to_glyphs(sf, 0, 0, text.data(), int(text.size()), &glyphs, &count, nullptr, nullptr,
                                   nullptr);
  // FreeType may use the face only between this lock and the unlock below, because cairo shares
  // it.
  FT_Face face = cairo_ft_scaled_font_lock_face(sf);
  placed->resize(size_t(count));
  std::vector<double> advance(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // An advance is the distance to the next glyph's origin, so the last glyph, which has none,
    // gets 0.
    double a = i + 1 < count ? glyphs[i + 1].x - glyphs[i].x : 0;
    if (i + 1 < count) {
      FT_Vector k{};
      FT_Get_Kerning(face, FT_UInt(glyphs[i].index), FT_UInt(glyphs[i + 1].index), FT_KERNING_UNSCALED, &k);
      // Unscaled kerning is in font units. With 2048 units to the em, a pair value of -152 becomes
      // -152 * 160 / 2048 = -11.875 drawing units.
      a += double(k.x) * kSize / face->units_per_EM;
    }
    advance[size_t(i)] = a;
  }
  cairo_ft_scaled_font_unlock_face(sf);
  // Lines are 160 * 115 / 100 = 184 units apart, and y falls from line to line because drawing
  // units grow upwards.
  double y = kTop - kSize, lineStep = kSize * kLineSpacing / 100.0;
  for (int start = 0; start < count;) {
    double width = 0;
    int end = start, lastSpace = -1;
    for (; end < count; ++end) {
      // A space never causes a break, even when it crosses the frame's edge. Another character
      // breaks the line only if a space lies behind the line's first position, so a word wider
      // than the frame runs over.
      if (text[size_t(end)] == ' ') lastSpace = end;
      else if (width + advance[size_t(end)] > kFrameWidth && lastSpace > start) break;
      width += advance[size_t(end)];
    }
    // After a break the next line begins behind the last space, and the part of the word already
    // measured is measured again there. If the text simply ran out, end stays at count and the
    // outer loop finishes.
    if (end < count) end = lastSpace + 1;
    double x = 0;
    for (int i = start; i < end; ++i) {
      (*placed)[size_t(i)] = cairo_glyph_t{glyphs[i].index, x, y};
      x += advance[size_t(i)];
    }
    y -= lineStep;
    start = end;
  }
  cairo_glyph_free(glyphs);
}

// ---- Layout -----------------------------------------------------------------------

// range(0): 1 for one request per character.
void BM_LayOut10000Characters(benchmark::State& state) {
  bool oneByOne = state.range(0) != 0;
  Fonts fonts;
  CairoFont cairo;
  // Scaled to 160, so that cairo's widths can be compared with kFrameWidth in drawing units.
  cairo_scaled_font_t* sf = cairo.Scaled(kSize);
  std::vector<Block> blocks;
  std::vector<std::string> texts;
  for (int i = 0; i < kBlocks; ++i) {
    blocks.push_back(MakeBlock(i, fonts.arial));
    texts.push_back(BlockText(i));
  }
  std::vector<cairo_glyph_t> placed;
  PairedRounds rounds;
  for (auto _ : state)
    rounds.Round(
        [&] {
          for (Block& b : blocks) LayOut(b, oneByOne);
        },
        [&] {
          for (const std::string& t : texts) PeerLayOut(sf, t, &placed);
        });
  rounds.Report(state);
  state.SetItemsProcessed(state.iterations() * kBlocks * kBlockCharacters);
  cairo_scaled_font_destroy(sf);
}
BENCHMARK(BM_LayOut10000Characters)->ArgName("oneByOne")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Redraw -----------------------------------------------------------------------

// The glyphs of the laid-out blocks at their view pixels.
std::vector<cairo_glyph_t> ViewGlyphs(std::vector<Block>& blocks, cairo_scaled_font_t* sf) {
  std::vector<cairo_glyph_t> out;
  for (Block& b : blocks) {
    uint16_t* line = b.line();
    for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) {
      char text[2] = {char(CharCode(c)), 0};
      // Spaces leave no ink and are dropped, so the item count of the redraw covers visible glyphs
      // only.
      if (text[0] == ' ') continue;
      cairo_glyph_t* g = nullptr;
      int n = 0;
      cairo_scaled_font_text_to_glyphs(sf, 0, 0, text, 1, &g, &n, nullptr, nullptr, nullptr);
      // Only the glyph's index is taken from cairo; the place comes from the atom. A character at
      // (0, 11840) lands at pixel ((0 + 100) / 16, (12300 - 11840) / 16) = (6.25, 28.75).
      if (n == 1)
        out.push_back(cairo_glyph_t{g[0].index, double(AtomShort(c, kCharX) - kViewLeft) / kUnitsPerPixel,
                                    double(kViewTop - AtomShort(c, kCharY)) / kUnitsPerPixel});
      cairo_glyph_free(g);
    }
  }
  return out;
}

struct CairoSurface {
  cairo_surface_t* s;
  cairo_t* cr;
  CairoSurface(int w, int h, cairo_scaled_font_t* sf) {
    s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_scaled_font(cr, sf);
  }
  ~CairoSurface() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  void Clear() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  void Show(const std::vector<cairo_glyph_t>& glyphs) {
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    // The flush completes pending drawing within the timed call, and PeerInk needs it before it
    // reads the pixels directly.
    cairo_surface_flush(s);
  }
};

// The dark pixels of each side's last picture: a view that drew much less
// than cairo did has not measured the text.
int OurInk(HDC dc) {
  // The low byte of a COLORREF is red; with black text on white, one channel is enough to tell ink
  // from paper.
  int n = 0;
  for (int y = 0; y < BenchView::kH; ++y)
    for (int x = 0; x < BenchView::kW; ++x) n += (GetPixel(dc, x, y) & 0xFF) < 128;
  return n;
}
int PeerInk(cairo_surface_t* s) {
  int n = 0;
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Rows are reached through the stride, as they may be padded, and each RGB24 pixel takes four
  // bytes.
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
    for (int x = 0; x < cairo_image_surface_get_width(s); ++x) n += data[y * stride + 4 * x] < 128;
  return n;
}

void RedrawBeside(benchmark::State& state, short kind) {
  Fonts fonts;
  StartEmptyDrawing(1);
  std::vector<Block> blocks;
  for (int i = 0; i < kBlocks; ++i) {
    blocks.push_back(MakeBlock(i, fonts.arial));
    // Layout and recalculation come before the append, so the store receives finished positions.
    // ViewGlyphs later reads the same words.
    LayOut(blocks.back());
    RecalcTextBlock(blocks.back().words.data(), blocks.back().line());
    RecalcTextCellBounds(blocks.back().words.data());
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = 1;
    rq.data = blocks.back().words.data();
    rq.count = uint16_t(blocks.back().words.size());
    ListMgr(LM_APPEND, &rq);
  }
  CairoFont cairo;
  // 160 units at 16 to the pixel give a 10-pixel font, with glyph positions in pixels as well.
  cairo_scaled_font_t* sf = cairo.Scaled(double(kSize) / kUnitsPerPixel);
  std::vector<cairo_glyph_t> glyphs = ViewGlyphs(blocks, sf);
  CairoSurface peer(BenchView::kW, BenchView::kH, sf);
  BenchView view(kind, kViewLeft, kViewTop);
  PairedRounds rounds;
  for (auto _ : state)
    rounds.Round([&] { view.Redraw(); },
                 [&] {
                   peer.Clear();
                   peer.Show(glyphs);
                 });
  rounds.Report(state);
  int ours = OurInk(view.dc()), theirs = PeerInk(peer.s);
  state.counters["ink_ratio"] = double(ours) / theirs;
  // Guards against a fast result that comes from missing text: with 5000 dark pixels on cairo's
  // side, 2499 on ours fail and 2500 pass.
  if (ours < theirs / 2) state.SkipWithError("the view drew too little text");
  state.SetItemsProcessed(state.iterations() * int64_t(glyphs.size()));
  cairo_scaled_font_destroy(sf);
  // Empties the store, so that the blocks do not remain in it for the next benchmark.
  ListRequest all{};
  ListMgr(LM_FREE_ALL, &all);
}

void BM_PreviewRedrawText(benchmark::State& state) { RedrawBeside(state, kViewPreview); }
void BM_OutlineRedrawText(benchmark::State& state) { RedrawBeside(state, kViewOutline); }
BENCHMARK(BM_PreviewRedrawText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineRedrawText)->Unit(benchmark::kMillisecond);

// ---- TextOut ----------------------------------------------------------------------

constexpr int kLines = 100, kLineCharacters = 100, kLinePitch = 15, kTextW = 1024, kTextH = 1536;

void BM_TextOut100Lines(benchmark::State& state) {
  std::string text;
  // A step of 7 through 94 printable characters reaches each of them before repeating. Lines of
  // 100 therefore start differently: the first with '!', the second with 'K'.
  for (int i = 0; i < kLines * kLineCharacters; ++i) text += char('!' + (i * 7) % 94);
  HDC dc = CreateCompatibleDC(HDC());
  HBITMAP bm = CreateBitmap(kTextW, kTextH, 1, 24, nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bm);
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  // Leaves the background of the characters unpainted, as cairo_show_glyphs does.
  SetBkMode(dc, TRANSPARENT);
  CairoFont cairo;
  cairo_scaled_font_t* sf = cairo.Scaled(12);
  std::vector<std::vector<cairo_glyph_t>> lines;
  for (int l = 0; l < kLines; ++l) {
    cairo_glyph_t* g = nullptr;
    int n = 0;
    // cairo places glyphs by their baseline but TextOut by the top of the cell, hence 16 here
    // against 4 there. The last baseline is 16 + 99 * 15 = 1501, inside the 1536 rows.
    cairo_scaled_font_text_to_glyphs(sf, 4, 16 + l * kLinePitch, text.data() + l * kLineCharacters, kLineCharacters,
                                     &g, &n, nullptr, nullptr, nullptr);
    // Copies the glyphs, since cairo's array is freed on the next line.
    lines.emplace_back(g, g + n);
    cairo_glyph_free(g);
  }
  CairoSurface peer(kTextW, kTextH, sf);
  PairedRounds rounds;
  for (auto _ : state)
    rounds.Round(
        [&] {
          // Clearing is part of the timed work on both sides, matching Clear in the other half.
          PatBlt(dc, 0, 0, kTextW, kTextH, WHITENESS);
          for (int l = 0; l < kLines; ++l)
            TextOut(dc, 4, 4 + l * kLinePitch, text.data() + l * kLineCharacters, kLineCharacters);
        },
        [&] {
          peer.Clear();
          for (const auto& g : lines) cairo_show_glyphs(peer.cr, g.data(), int(g.size()));
          cairo_surface_flush(peer.s);
        });
  rounds.Report(state);
  state.SetItemsProcessed(state.iterations() * kLines * kLineCharacters);
  cairo_scaled_font_destroy(sf);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteObject(bm);
  DeleteDC(dc);
}
BENCHMARK(BM_TextOut100Lines)->Unit(benchmark::kMillisecond);

}  // namespace
