// The TrueType back-end: glyph outlines from GetGlyphOutline's native
// format, their quadratic splines raised to cubics, and advance widths and
// pair kerning from GDI. Fonts are created at an em of the face's design
// units, so GDI works in those and the scale to the engine's size is exact.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "base/busy.h"
#include "base/bytes.h"
#include "base/dlghelp.h"
#include "text/fontscope.h"
#include "text/backends.h"
#include "text/catalog.h"
#include "text/truetype.h"

namespace {

enum TrueTypeStatus : uint16_t {
  TT_NOT_USABLE = 2701,
  TT_NOT_FOR_SPEEDO = 2703,
  TT_METRICS_NOT_USABLE = 2704,
  TT_OUTLINES_NOT_USABLE = 2705,
  TT_METRICS_LOGFONT = 2706,
  TT_OUTLINE_LOGFONT = 2707,
  TT_METRICS_DC = 2708,
  TT_OUTLINE_DC = 2709,
  TT_METRICS_FONT = 2710,
  TT_OUTLINE_FONT = 2711,
  TT_METRICS_SELECT = 2712,
  TT_OUTLINE_SIZE = 2716,
  TT_OUTLINE_READ = 2717,
  TT_CAPS = 2721,
};

constexpr BYTE kOutlineOutPrecision = 4;
constexpr BYTE kProofQuality = 2;
constexpr BYTE kPitchAndFamily = 4;
constexpr double kFixedOne = 65536.0;

// What the metrics of one font need, asked of GDI once: its kerning pairs
// and each character's width (A + B + C) at an em of the design units. The
// key is what the font is made from; the back-end's probe and release
// forget them all.
struct FaceMetrics {
  FontCatalogEntry font{};
  uint16_t em = 0;
  std::vector<KERNINGPAIR> pairs;  // by first, then second character; equal pairs in GDI's order
  uint16_t pairsFrom[257]{};       // the pairs of first character c: [pairsFrom[c], pairsFrom[c + 1])
  uint64_t paired[256 * 256 / 64]{};  // bit first * 256 + second: the face has that pair
  int64_t width[256]{};
  bool haveWidth[256]{};
  // The widths scaled to the size last asked for: a layout asks the same
  // size for every character, and the division is most of a lookup.
  int16_t scaledSize = 0;
  int16_t scaledWidth[256]{};
  bool haveScaledWidth[256]{};
};
constexpr size_t kFacesKept = 8;

struct State {
  bool usable = false;
  std::vector<std::unique_ptr<FaceMetrics>> faces;  // the most recently used first
};
State state;

int16_t Round16(int32_t v) { return int16_t((v >> 16) + ((v >> 15) & 1)); }

int32_t ReadLong(const uint8_t* p) { return int32_t(Le32(p)); }

// The font of the request at an em of its design units.
HFONT MakeFont(const FontCatalogEntry& font) {
  LOGFONT lf = LogFontOfFace(font, int16_t(-int(GetTrueTypeEmSize(&font))));
  lf.lfOutPrecision = kOutlineOutPrecision;
  lf.lfQuality = kProofQuality;
  lf.lfPitchAndFamily = kPitchAndFamily;
  return CreateFontIndirect(&lf);
}

uint16_t OpenFont(FontScope* scope, const FontCatalogEntry& font, uint16_t dcError, uint16_t fontError,
                  uint16_t selectError) {
  scope->dc = GetDC(FrameWindow);
  if (!scope->dc) return dcError;
  scope->font = MakeFont(font);
  if (!scope->font) return fontError;
  scope->old = SelectObject(scope->dc, scope->font);
  return scope->old ? 0 : selectError;
}

struct Point16 {
  int32_t x, y;  // 16.16
};

Point16 ReadPoint(const uint8_t* p) { return {ReadLong(p), ReadLong(p + 4)}; }

// Two thirds of the way from a towards q, on 16.16 values.
int32_t TwoThirds(int32_t a, int32_t q) { return int32_t(a + (int64_t(q) - a) * 2 / 3); }

void QuadraticSegment(PathSink* sink, Point16* current, Point16 q, Point16 e) {
  Point16 p = *current;
  SinkCurveTo(sink, Round16(TwoThirds(p.x, q.x)), Round16(TwoThirds(p.y, q.y)), Round16(TwoThirds(e.x, q.x)),
              Round16(TwoThirds(e.y, q.y)), Round16(e.x), Round16(e.y));
  *current = e;
}

// One curve record: lines to each point, or a quadratic B-spline whose
// implied on-curve points are the midpoints of its controls.
void ConvertCurve(PathSink* sink, Point16* current, uint16_t type, const uint8_t* points, uint16_t n) {
  if (type == TT_PRIM_LINE) {
    for (uint16_t i = 0; i < n; ++i) {
      *current = ReadPoint(points + 8 * i);
      SinkLineTo(sink, Round16(current->x), Round16(current->y));
    }
    return;
  }
  for (int j = 0; j + 2 <= n; ++j) {
    Point16 q = ReadPoint(points + 8 * j), next = ReadPoint(points + 8 * (j + 1));
    Point16 e = j == n - 2 ? next
                           : Point16{int32_t((int64_t(q.x) + next.x) / 2), int32_t((int64_t(q.y) + next.y) / 2)};
    QuadraticSegment(sink, current, q, e);
  }
}

uint16_t ConvertPolygon(PathSink* sink, const uint8_t* p, uint32_t size) {
  Point16 start = ReadPoint(p + 8), current = start;
  SinkMoveTo(sink, Round16(start.x), Round16(start.y));
  for (uint32_t at = kPolygonHeaderBytes; at < size;) {
    if (size - at < kCurveHeaderBytes) return TT_BAD_OUTLINE;
    uint16_t type = Le16(p + at), n = Le16(p + at + 2);
    uint32_t bytes = kCurveHeaderBytes + 8u * n;
    if ((type != TT_PRIM_LINE && type != TT_PRIM_QSPLINE) || n == 0 || bytes > size - at) return TT_BAD_OUTLINE;
    ConvertCurve(sink, &current, type, p + at + kCurveHeaderBytes, n);
    at += bytes;
  }
  if (current.x != start.x || current.y != start.y) SinkLineTo(sink, Round16(start.x), Round16(start.y));
  return 0;
}

bool RasterizerReady() {
  RASTERIZER_STATUS caps{};
  return GetRasterizerCaps(&caps, sizeof caps) && (caps.wFlags & TT_AVAILABLE) && (caps.wFlags & TT_ENABLED);
}

uint16_t Probe() {
  RASTERIZER_STATUS caps{};
  state.faces.clear();
  if (!GetRasterizerCaps(&caps, sizeof caps)) {
    state.usable = false;
    return TT_CAPS;
  }
  state.usable = RasterizerReady();
  return state.usable ? 0 : TT_NOT_USABLE;
}

// One character's native outline into the sink.
uint16_t BuildCharacter(PathSink* sink, HDC dc, uint8_t ch, const MAT2& scale, std::vector<uint8_t>* buffer) {
  GLYPHMETRICS gm{};
  DWORD size = GetGlyphOutline(dc, ch, GGO_NATIVE, &gm, 0, nullptr, &scale);
  if (size == GDI_ERROR) return TT_OUTLINE_SIZE;
  SinkStartGlyph(sink, ch);
  if (size == 0) {
    SinkEmptyOutline(sink);
    return sink->overflow ? TT_OVERFLOW : 0;
  }
  buffer->assign(size, 0);
  if (GetGlyphOutline(dc, ch, GGO_NATIVE, &gm, size, buffer->data(), &scale) == GDI_ERROR) return TT_OUTLINE_READ;
  return ConvertNativeOutline(sink, buffer->data(), size);
}

uint16_t Outlines(OutlineRequest* rq) {
  if (!state.usable) return TT_OUTLINES_NOT_USABLE;
  FontScope scope;
  if (uint16_t st = OpenFont(&scope, rq->font, TT_OUTLINE_DC, TT_OUTLINE_FONT, TT_OUTLINE_FONT)) return st;
  PathSink sink;
  SinkBegin(&sink, rq->destination, rq->room);
  rq->done = 1;
  rq->nextIndex = 0;
  uint16_t em = GetTrueTypeEmSize(&rq->font);
  int32_t s = int32_t(double(rq->size) / em * kFixedOne + 0.5);
  MAT2 scale{};
  scale.eM11.value = scale.eM22.value = int16_t(s >> 16);
  scale.eM11.fract = scale.eM22.fract = WORD(s & 0xFFFF);
  std::vector<uint8_t> buffer;
  uint16_t status = 0;
  for (uint16_t i = 0; rq->text[i]; ++i) {
    CheckUserAbort();
    sink.overflow = false;
    status = BuildCharacter(&sink, scope.dc, uint8_t(rq->text[i]), scale, &buffer);
    if (status == 0) {
      SinkEndGlyph(&sink);
      continue;
    }
    // Overflow leaves the character for the next record; any other failure
    // drops it and goes on after it.
    SinkRollback(&sink);
    rq->done = 0;
    rq->nextIndex = status == TT_OVERFLOW ? i : uint16_t(i + 1);
    if (status == TT_OVERFLOW) status = 0;
    break;
  }
  rq->written = sink.committed;
  return status;
}

// strncmp's equality over the short face names, without the call: asked
// for every character measured.
bool SameFaceName(const char (&a)[32], const char (&b)[32]) {
  for (size_t i = 0; i < sizeof a; ++i) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  return true;
}

bool SameKey(const FaceMetrics& m, const FontCatalogEntry& font, uint16_t em) {
  return m.em == em && m.font.id == font.id && m.font.weight == font.weight && m.font.style == font.style &&
         m.font.charSet == font.charSet && SameFaceName(m.font.faceName, font.faceName);
}

void LoadKerningPairs(HDC dc, FaceMetrics* m) {
  int count = GetKerningPairs(dc, 0, nullptr);
  if (count > 0) {
    m->pairs.resize(size_t(count));
    int got = GetKerningPairs(dc, count, m->pairs.data());
    m->pairs.resize(size_t(std::clamp(got, 0, count)));
  }
  std::stable_sort(m->pairs.begin(), m->pairs.end(), [](const KERNINGPAIR& a, const KERNINGPAIR& b) {
    return a.wFirst != b.wFirst ? a.wFirst < b.wFirst : a.wSecond < b.wSecond;
  });
  for (const KERNINGPAIR& k : m->pairs)
    if (k.wFirst < 256 && k.wSecond < 256) {
      unsigned bit = unsigned(k.wFirst) * 256 + k.wSecond;
      m->paired[bit / 64] |= uint64_t(1) << (bit % 64);
    }
  size_t at = 0;
  for (unsigned c = 0; c <= 256; ++c) {
    while (at < m->pairs.size() && m->pairs[at].wFirst < c) ++at;
    m->pairsFrom[c] = uint16_t(std::min<size_t>(at, UINT16_MAX));
  }
}

// The first pair of the two characters in GDI's order, as TrueTypeKerning
// finds it.
int16_t PairKerning(const FaceMetrics& m, uint8_t first, uint8_t second) {
  // Most neighbours are no pair of the face: one bit says so.
  unsigned bit = unsigned(first) * 256 + second;
  if (!(m.paired[bit / 64] >> (bit % 64) & 1)) return 0;
  const KERNINGPAIR *from = m.pairs.data() + m.pairsFrom[first], *to = m.pairs.data() + m.pairsFrom[first + 1];
  const KERNINGPAIR* p =
      std::lower_bound(from, to, second, [](const KERNINGPAIR& k, unsigned s) { return k.wSecond < s; });
  return p != to && p->wSecond == second ? p->iKernAmount : 0;
}

// The font's entry, made (with its kerning pairs) on first use.
FaceMetrics* MetricsOf(const FontCatalogEntry& font, uint16_t em, FontScope* scope, uint16_t* status) {
  auto& faces = state.faces;
  for (size_t i = 0; i < faces.size(); ++i)
    if (SameKey(*faces[i], font, em)) {
      std::rotate(faces.begin(), faces.begin() + long(i), faces.begin() + long(i) + 1);
      return faces.front().get();
    }
  *status = OpenFont(scope, font, TT_METRICS_DC, TT_METRICS_FONT, TT_METRICS_SELECT);
  if (*status) return nullptr;
  auto m = std::make_unique<FaceMetrics>();
  m->font = font;
  m->em = em;
  LoadKerningPairs(scope->dc, m.get());
  if (faces.size() >= kFacesKept) faces.pop_back();
  faces.insert(faces.begin(), std::move(m));
  return faces.front().get();
}

// A character's width, asked of GDI the first time (the font is opened then).
uint16_t WidthOf(FaceMetrics* m, const FontCatalogEntry& font, FontScope* scope, uint8_t ch, int64_t* width) {
  if (!m->haveWidth[ch]) {
    if (!scope->dc)
      if (uint16_t st = OpenFont(scope, font, TT_METRICS_DC, TT_METRICS_FONT, TT_METRICS_SELECT)) return st;
    ABC abc{};
    GetCharABCWidths(scope->dc, ch, ch, &abc);
    m->width[ch] = int64_t(abc.abcA) + abc.abcB + abc.abcC;
    m->haveWidth[ch] = true;
  }
  *width = m->width[ch];
  return 0;
}

int16_t Scaled(int64_t units, int16_t size, uint16_t em) {
  int64_t v = units * size / em;
  return int16_t(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

// A character's width at the size, from the widths kept for that size.
uint16_t ScaledWidthOf(FaceMetrics* m, const FontCatalogEntry& font, FontScope* scope, uint8_t ch, int16_t size,
                       int16_t* out) {
  if (m->scaledSize != size) {
    std::fill(std::begin(m->haveScaledWidth), std::end(m->haveScaledWidth), false);
    m->scaledSize = size;
  }
  if (!m->haveScaledWidth[ch]) {
    int64_t width = 0;
    if (uint16_t st = WidthOf(m, font, scope, ch, &width)) return st;
    m->scaledWidth[ch] = Scaled(width, size, m->em);
    m->haveScaledWidth[ch] = true;
  }
  *out = m->scaledWidth[ch];
  return 0;
}

uint16_t Metrics(OutlineRequest* rq) {
  if (!state.usable) return TT_METRICS_NOT_USABLE;
  FontScope scope;
  uint16_t em = GetTrueTypeEmSize(&rq->font);
  uint16_t status = 0;
  FaceMetrics* m = MetricsOf(rq->font, em, &scope, &status);
  if (!m) return status;
  uint16_t i = 0;
  for (; rq->text[i]; ++i) {
    uint8_t ch = uint8_t(rq->text[i]);
    int k = i > 0 ? PairKerning(*m, uint8_t(rq->text[i - 1]), ch) : 0;
    if (ch == '\r' || ch == '\n') {
      rq->advances[i] = 0;
      if (i > 0) rq->kerning[i - 1] = 0;
      continue;
    }
    if (uint16_t st = ScaledWidthOf(m, rq->font, &scope, ch, rq->size, &rq->advances[i])) return st;
    if (i > 0) rq->kerning[i - 1] = k ? Scaled(k, rq->size, em) : int16_t(0);
  }
  if (i > 0) rq->kerning[i - 1] = 0;
  return 0;
}

}  // namespace

uint16_t ConvertNativeOutline(PathSink* sink, const uint8_t* buffer, uint32_t size) {
  if (sink->overflow) return TT_OVERFLOW;
  for (uint32_t at = 0; at < size;) {
    if (size - at < kPolygonHeaderBytes) return TT_BAD_OUTLINE;
    uint32_t cb = uint32_t(ReadLong(buffer + at));
    if (cb < kPolygonHeaderBytes || cb > size - at || uint32_t(ReadLong(buffer + at + 4)) != TT_POLYGON_TYPE)
      return TT_BAD_OUTLINE;
    if (uint16_t st = ConvertPolygon(sink, buffer + at, cb)) return st;
    at += cb;
  }
  return sink->overflow ? TT_OVERFLOW : 0;
}

int16_t TrueTypeKerning(const KERNINGPAIR* pairs, uint16_t count, uint16_t first, uint16_t second) {
  for (uint16_t i = 0; i < count; ++i)
    if (pairs[i].wFirst == first && pairs[i].wSecond == second) return pairs[i].iKernAmount;
  return 0;
}

uint16_t TrueTypeBackend(uint16_t op, OutlineRequest* rq) {
  switch (op) {
    case BE_PROBE: return Probe();
    case BE_RELEASE:
      state = State{};
      return 0;
    case BE_DESCRIBE: return state.usable ? 0 : TT_NOT_FOR_SPEEDO;
    case BE_OUTLINES: return Outlines(rq);
    case BE_METRICS: return Metrics(rq);
    default: return 0;
  }
}
