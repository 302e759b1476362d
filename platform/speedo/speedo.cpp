// The Speedo scaler: a decoder of the layout in <win16/speedo.h>. Every
// offset and count is checked against the bytes it may reach before it is
// read; a file that fails a check is refused with an error report, never
// read beyond.
#include <win16/speedo.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

const char kFormatMark[8] = {'D', '4', '.', '0', '\r', '\n', 0, 0};
constexpr uint32_t kLeadingPartOffset = 12, kCharBufferOffset = 16, kHeaderSizeOffset = 18;
constexpr uint32_t kCharCountOffset = 254, kFirstIndexOffset = 256, kPairCountOffset = 260;
constexpr uint32_t kResolutionOffset = 328, kPairsOffset = 330, kDirectoryOffset = 334;
constexpr uint32_t kPairBytes = 6, kDirectoryEntryBytes = 4;
constexpr uint32_t kLeadingPartLimit = 65536;
constexpr int kFixedShift = 16;

enum Op : uint8_t { OP_END = 0, OP_MOVE = 1, OP_LINE = 2, OP_CURVE = 3 };

// This state lives in the caller's work area and only borrows the font: font points at the
// caller's bytes, which must stay in place until SpeedoReleaseFont or the next load. The flags
// loaded and specified are independent, so specs can outlast the font they were first used with.
struct Scaler {
  uint32_t magic;
  const BYTE* font;
  uint32_t size;
  uint32_t charBuffer;
  uint16_t count, first, pairCount, resolution;
  uint32_t pairs, directory;
  bool loaded, specified;
  SPEEDOSPECS specs;
};
static_assert(sizeof(Scaler) <= SPEEDO_WORK_BYTES, "the scaler's state lives in the caller's work area");
constexpr uint32_t kMagic = 0x53504430;

// Numbers in the file are stored high byte first, so the bytes 01 48 read as 328. They are
// assembled byte by byte, which works at odd addresses and on a host of either byte order.
uint16_t U16(const BYTE* p) { return uint16_t(p[0] << 8 | p[1]); }
int16_t S16(const BYTE* p) { return int16_t(U16(p)); }
uint32_t U32(const BYTE* p) { return uint32_t(U16(p)) << 16 | U16(p + 2); }

// Null unless SpeedoLoadFont has marked this work area, so the other calls do nothing on one that
// was never loaded.
Scaler* StateOf(void* work) {
  auto* s = static_cast<Scaler*>(work);
  return s && s->magic == kMagic ? s : nullptr;
}

// Always answers false, so that a caller can report and return in one statement. Without specs
// there is no callback to tell, and the failure shows only in the return value.
bool Fail(Scaler* s, int number) {
  if (s->specified && s->specs.callbacks.reportError) s->specs.callbacks.reportError(number, s->specs.callbacks.user);
  return false;
}

// True when [offset, offset + bytes) lies within `size`.
bool Within(uint32_t offset, uint64_t bytes, uint32_t size) { return offset <= size && bytes <= size - offset; }

bool Loaded(Scaler* s) { return s && s->loaded; }

// The file offsets of an index's data; false outside the directory.
bool DataOf(const Scaler* s, UINT index, uint32_t* start, uint32_t* end) {
  // The first test keeps the unsigned subtraction from wrapping. With first 32 and count 100,
  // indexes 32 to 131 pass.
  if (index < s->first || index - s->first >= s->count) return false;
  // Each character ends where the next entry starts, so the directory holds count + 1 entries, and
  // the last character's end comes from the extra one. Both values are file offsets meant for
  // loadCharData; they are not used to index font.
  const BYTE* entry = s->font + s->directory + (index - s->first) * kDirectoryEntryBytes;
  *start = U32(entry);
  *end = U32(entry + kDirectoryEntryBytes);
  return true;
}

// Outline units to 16.16 under the matrix.
LONG MapX(const Scaler* s, int x, int y) {
  // The products are formed in 64 bits, and the division comes after the sum, so rounding happens
  // once, towards zero. With xx at 12.0 (786432), yx and xOffset 0 and a resolution of 1000, x =
  // 500 gives 393216, which is 6.0. A result beyond 32 bits is clamped, not wrapped.
  int64_t v = (int64_t(s->specs.xx) * x + int64_t(s->specs.yx) * y) / s->resolution + s->specs.xOffset;
  return LONG(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}
LONG MapY(const Scaler* s, int x, int y) {
  int64_t v = (int64_t(s->specs.xy) * x + int64_t(s->specs.yy) * y) / s->resolution + s->specs.yOffset;
  return LONG(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// A cursor over one character's data. Take either hands out n bytes and advances, or fails and
// leaves the cursor where it was.
struct Reader {
  const BYTE* p;
  uint32_t left;
  bool Take(uint32_t n, const BYTE** out) {
    if (n > left) return false;
    *out = p;
    p += n;
    left -= n;
    return true;
  }
};

// Walks the records, calling the outline callbacks; false on data that
// ends inside a record or holds an unknown op.
bool WalkOutline(const Scaler* s, Reader r) {
  const SPEEDOCALLBACKS& cb = s->specs.callbacks;
  void* u = cb.user;
  // True between a move and the end of its contour. Lines and curves need a current point, so one
  // that arrives before any move fails the walk.
  bool open = false;
  for (;;) {
    const BYTE* op;
    const BYTE* c;
    if (!r.Take(1, &op)) return false;
    switch (*op) {
      case OP_END:
        if (open && cb.closeContour) cb.closeContour(u);
        return true;
      case OP_MOVE:
        // The operands are taken before any callback runs, so a truncated move neither closes the
        // old contour nor starts a new one.
        if (!r.Take(4, &c)) return false;
        if (open && cb.closeContour) cb.closeContour(u);
        open = true;
        if (cb.startContour) cb.startContour(u);
        if (cb.moveTo) cb.moveTo(MapX(s, S16(c), S16(c + 2)), MapY(s, S16(c), S16(c + 2)), u);
        break;
      case OP_LINE:
        if (!open || !r.Take(4, &c)) return false;
        if (cb.lineTo) cb.lineTo(MapX(s, S16(c), S16(c + 2)), MapY(s, S16(c), S16(c + 2)), u);
        break;
      // Three points of four bytes each, passed on in file order.
      case OP_CURVE:
        if (!open || !r.Take(12, &c)) return false;
        if (cb.curveTo)
          cb.curveTo(MapX(s, S16(c), S16(c + 2)), MapY(s, S16(c), S16(c + 2)), MapX(s, S16(c + 4), S16(c + 6)),
                     MapY(s, S16(c + 4), S16(c + 6)), MapX(s, S16(c + 8), S16(c + 10)),
                     MapY(s, S16(c + 8), S16(c + 10)), u);
        break;
      default: return false;
    }
  }
}

// The character's data through the caller; null (reported) when it is not
// delivered whole.
const BYTE* FetchData(Scaler* s, uint32_t start, uint32_t bytes) {
  // The header states the largest character buffer, and a request above it is refused before the
  // caller is asked. This function reports nothing itself: SpeedoMakeChar turns the null into an
  // error report, while SpeedoCharWidth just answers 0.
  if (bytes > s->charBuffer || !s->specs.callbacks.loadCharData) return nullptr;
  DWORD got = 0;
  // The bytes remain the caller's, and they must stay valid while the outline callbacks run, since
  // WalkOutline reads them in place.
  const BYTE* data = s->specs.callbacks.loadCharData(start, bytes, 0, &got, s->specs.callbacks.user);
  return data && got == bytes ? data : nullptr;
}

}  // namespace

BOOL SpeedoLoadFont(void* work, const BYTE* font, DWORD size) {
  if (!work) return FALSE;
  auto* s = static_cast<Scaler*>(work);
  SPEEDOSPECS keep{};
  // Specs set earlier are saved before the state is cleared and put back afterwards, so a reload
  // keeps them and errors found below can reach their reportError.
  bool hadSpecs = StateOf(work) && s->specified;
  if (hadSpecs) keep = s->specs;
  new (s) Scaler{};
  s->magic = kMagic;
  if (hadSpecs) {
    s->specs = keep;
    s->specified = true;
  }
  // The size test must come first, because the comparisons after it read from the header.
  if (!font || size < SPEEDO_HEADER_BYTES || size >= kLeadingPartLimit || std::memcmp(font, kFormatMark, 8) != 0 ||
      U32(font + kLeadingPartOffset) > size || U16(font + kHeaderSizeOffset) < SPEEDO_HEADER_BYTES)
    return Fail(s, SPEEDO_ERR_FORMAT);
  s->font = font;
  s->size = size;
  s->charBuffer = U16(font + kCharBufferOffset);
  s->count = U16(font + kCharCountOffset);
  s->first = U16(font + kFirstIndexOffset);
  s->pairCount = U16(font + kPairCountOffset);
  s->resolution = U16(font + kResolutionOffset);
  s->pairs = U32(font + kPairsOffset);
  s->directory = U32(font + kDirectoryOffset);
  // Every scaling divides by the resolution, so zero is refused here once for all of them.
  if (s->resolution == 0) return Fail(s, SPEEDO_ERR_FORMAT);
  // The tables are checked whole, which lets DataOf and SpeedoPairKern index them without further
  // size tests. A count of 100 needs 101 directory entries, or 404 bytes.
  if (!Within(s->pairs, uint64_t(s->pairCount) * kPairBytes, size) ||
      !Within(s->directory, (uint64_t(s->count) + 1) * kDirectoryEntryBytes, size))
    return Fail(s, SPEEDO_ERR_LEADING_PART);
  s->loaded = true;
  return TRUE;
}

BOOL SpeedoSetSpecs(void* work, const SPEEDOSPECS* specs) {
  Scaler* s = StateOf(work);
  if (!s || !specs) return FALSE;
  // The specs are stored before the font is checked, so the new callbacks receive the report. They
  // stay stored when no font is loaded, and a later SpeedoLoadFont carries them over.
  s->specs = *specs;
  s->specified = true;
  if (!s->loaded) return Fail(s, SPEEDO_ERR_FORMAT);
  // A matrix that maps the em to nothing makes every outline a point.
  if (int64_t(specs->xx) * specs->yy - int64_t(specs->xy) * specs->yx == 0) {
    // The report has to precede clearing specified, as Fail stays silent without it.
    Fail(s, SPEEDO_ERR_MATRIX);
    s->specified = false;
    return FALSE;
  }
  return TRUE;
}

BOOL SpeedoHasChar(void* work, UINT index) {
  Scaler* s = StateOf(work);
  uint32_t start, end;
  // Equal offsets mark an index that has a directory entry but no character.
  return Loaded(s) && DataOf(s, index, &start, &end) && end > start;
}

BOOL SpeedoMakeChar(void* work, UINT index) {
  Scaler* s = StateOf(work);
  if (!Loaded(s)) return FALSE;
  if (!s->specified) return Fail(s, SPEEDO_ERR_NO_SPECS);
  uint32_t start, end;
  if (!DataOf(s, index, &start, &end) || end <= start) return Fail(s, SPEEDO_ERR_INDEX);
  uint32_t bytes = end - start;
  const BYTE* data = FetchData(s, start, bytes);
  if (!data) return Fail(s, SPEEDO_ERR_CHAR_DATA);
  // The data opens with a two-byte width; what is left after it are the outline records.
  Reader r{data, bytes};
  const BYTE* width;
  if (!r.Take(2, &width)) return Fail(s, SPEEDO_ERR_OUTLINE);
  const SPEEDOCALLBACKS& cb = s->specs.callbacks;
  // The width is a 16.16 fraction of the em and ignores the matrix: 500 units at a resolution of
  // 1000 give 32768, or 0.5.
  if (cb.openOutline) cb.openOutline(LONG((int64_t(S16(width)) << kFixedShift) / s->resolution), cb.user);
  bool ok = WalkOutline(s, r);
  // Called after a failed walk too, so it pairs with openOutline. Contours already delivered are
  // not taken back, so the caller must check the result.
  if (cb.closeOutline) cb.closeOutline(cb.user);
  return ok ? TRUE : Fail(s, SPEEDO_ERR_OUTLINE);
}

LONG SpeedoCharWidth(void* work, UINT index) {
  Scaler* s = StateOf(work);
  uint32_t start, end;
  if (!Loaded(s) || !s->specified || !DataOf(s, index, &start, &end) || end <= start || end - start < 2) return 0;
  // Only the width is fetched, not the outline.
  const BYTE* data = FetchData(s, start, 2);
  if (!data) return 0;
  return LONG((int64_t(S16(data)) << kFixedShift) / s->resolution);
}

LONG SpeedoPairKern(void* work, UINT first, UINT second) {
  Scaler* s = StateOf(work);
  if (!Loaded(s)) return 0;
  // A linear search in which the first matching pair wins, so the table need not be sorted. An
  // adjustment of -50 at a resolution of 1000 gives -3276; 0 also means that no pair was found.
  for (uint32_t i = 0; i < s->pairCount; ++i) {
    const BYTE* p = s->font + s->pairs + i * kPairBytes;
    if (U16(p) == first && U16(p + 2) == second) return LONG((int64_t(S16(p + 4)) << kFixedShift) / s->resolution);
  }
  return 0;
}

void SpeedoReleaseFont(void* work) {
  if (Scaler* s = StateOf(work)) {
    // The mark and the specs stay, so the same work area can load another font without setting
    // them again.
    s->loaded = false;
    s->font = nullptr;
  }
}
