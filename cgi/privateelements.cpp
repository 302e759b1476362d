// The private generalized drawing primitives (GDP packets with negative
// ids) and private escapes (ESCAPE packets with negative ids): each builds
// its little-endian data record and sends it through _CGDP or _CESC.
#include "cgi/elements.h"

#include "cgi/elementsend.h"

#include <base/bytes.h>

#include <cstring>
#include <string>
#include <vector>

namespace cgi {

namespace {

// A data record written field by field. Records of every escape but the
// device font list fit the inline bytes, so sending them allocates nothing.
class Record {
 public:
  // Keeps only the low 16 bits, so signed and unsigned values pack alike: -1 becomes FF FF, and
  // 70000 (0x11170) becomes 70 11. Returns the record so that appends can be chained in wire
  // order.
  Record& Word(int32_t v) {
    uint8_t b[2];
    PutLe16(b, uint16_t(v));
    return Raw(b, 2);
  }
  Record& Long(int32_t v) {
    uint8_t b[4];
    PutLe32(b, uint32_t(v));
    return Raw(b, 4);
  }
  // Null bytes append zeros.
  Record& Raw(const void* p, size_t n) {
    // An empty big_ means that the inline array still holds the record. The test is inclusive, so
    // a record of exactly 192 bytes stays inline.
    if (big_.empty() && size_ + n <= sizeof small_) {
      if (p)
        std::memcpy(small_ + size_, p, n);
      else
        std::memset(small_ + size_, 0, n);
    } else {
      // The first append that does not fit carries the bytes written so far into the vector. That
      // append leaves it non-empty, so later ones go there too, even short ones, and the order of
      // the fields is kept.
      if (big_.empty()) big_.assign(small_, small_ + size_);
      const auto* b = static_cast<const uint8_t*>(p);
      if (b)
        big_.insert(big_.end(), b, b + n);
      else
        big_.insert(big_.end(), n, 0);
    }
    // Counts for both stores; while the bytes are inline it is also the next write offset.
    size_ += n;
    return *this;
  }
  // The pointer refers to the record's own storage, so it holds only until the next append or the
  // end of the record's life.
  const uint8_t* data() const { return big_.empty() ? small_ : big_.data(); }
  // Negative when the record is longer than a data record can tell.
  int16_t size() const { return size_ > 0x7FFF ? int16_t(-1) : int16_t(size_); }

 private:
  // Left uninitialized; only the first size_ bytes mean anything. The largest fixed record here,
  // the 160-byte effect definition, fits with room to spare.
  uint8_t small_[192];
  std::vector<uint8_t> big_;
  size_t size_ = 0;
};

// A record whose size does not fit a positive int16_t is dropped unsent, and the result is then 0.
int16_t Escape(HGLOBAL h, int16_t id, const Record& r) {
  if (r.size() < 0) return 0;
  return _CESC(h, id, r.size(), r.data());
}
// The temporary record lives until the full expression ends, so its bytes are still valid while
// Escape sends them.
int16_t EscapeWord(HGLOBAL h, int16_t id, int16_t v) { return Escape(h, id, Record().Word(v)); }
int16_t EscapeEmpty(HGLOBAL h, int16_t id) { return _CESC(h, id, 0, nullptr); }

// A null pointer yields 0 rather than a shorter record, so the fields after it keep their offsets.
int16_t PointedWord(const int16_t* p) { return p ? *p : 0; }
int16_t CellWordOf(const VdcCell* cells, int i) { return cells ? CellWord(cells[i]) : 0; }

// A word and a cell read from the caller's effect records at byte offsets.
int16_t RecordWord(const uint8_t* r, int offset) { return r ? int16_t(Le16(r + offset)) : 0; }
// Null stays null instead of becoming a small bogus address; Raw then appends zeros and the record
// keeps its length.
const uint8_t* RecordCell(const uint8_t* r, int offset) { return r ? r + offset : nullptr; }

// Appends 10 bytes. The source is read up to byte 15, and the bytes at 4, 8 and 12 that follow
// each of the inner words are skipped in pairs.
void AppendStrokeRecord(Record& out, const uint8_t* r) {
  for (int offset : {0, 2, 6, 10, 14}) out.Word(RecordWord(r, offset));
}
// Appends 44 bytes: five words, two 8-byte cells, a word and two more cells. The words are taken
// in the order listed, not in source order, and a non-null source must be readable through byte
// 61.
void AppendShapeRecord(Record& out, const uint8_t* r) {
  for (int offset : {12, 4, 0, 24, 26}) out.Word(RecordWord(r, offset));
  out.Raw(RecordCell(r, 28), 8).Raw(RecordCell(r, 36), 8);
  out.Word(RecordWord(r, 44));
  out.Raw(RecordCell(r, 46), 8).Raw(RecordCell(r, 54), 8);
}

}  // namespace

// ---- Private generalized drawing primitives ----
int16_t _C_POLYBEZIER(HGLOBAL h, int32_t n, const VdcPoint* points, int16_t kind) {
  Record r;
  r.Word(kind);
  return _CGDP(h, GDP_POLYBEZIER, n, points, r.size(), r.data());
}
int16_t _C_SHARPPOLYBEZIER(HGLOBAL h, int32_t n, const VdcPoint* points, int32_t kind, int16_t a, int16_t b,
                           int16_t c, int16_t d) {
  Record r;
  // The 32-bit kind is cut to its low word, giving a 10-byte record.
  r.Word(kind).Word(a).Word(b).Word(c).Word(d);
  return _CGDP(h, GDP_SHARPPOLYBEZIER, n, points, r.size(), r.data());
}
int16_t _C_POLYSPLINE(HGLOBAL h, int32_t n, const VdcPoint* points) {
  return _CGDP(h, GDP_POLYSPLINE, n, points, 0, nullptr);
}
int16_t _C_ROUNDRECT(HGLOBAL h, const VdcPoint* corners2, const VdcPoint* radii) {
  if (!corners2 || !radii) return 0;
  // The two corners and the radii come from separate pointers but travel as one point list, so
  // they are gathered into adjacent elements, radii last.
  const VdcPoint points[3] = {corners2[0], corners2[1], *radii};
  return _CGDP(h, GDP_ROUNDRECT, 3, points, 0, nullptr);
}
int16_t _C_BEGINCELLARRAY(HGLOBAL h, const VdcPoint* pqr, const int32_t* nxny, int32_t precision, int16_t a,
                          int16_t b, int32_t c, int16_t d) {
  Record r;
  // Seven words, 14 bytes. A missing nxny sends two zeros, and a missing pqr sends no points, but
  // the element still goes out with its full record.
  r.Word(nxny ? nxny[0] : 0).Word(nxny ? nxny[1] : 0).Word(precision).Word(a).Word(b).Word(c).Word(d);
  return _CGDP(h, GDP_BEGINCELLARRAY, pqr ? 3 : 0, pqr, r.size(), r.data());
}
int16_t _C_ENDCELLARRAY(HGLOBAL h) { return _CGDP(h, GDP_ENDCELLARRAY, 0, nullptr, 0, nullptr); }

// The file's name goes with its terminator and two zero bytes after it.
int16_t _C_INSERTFILE(HGLOBAL h, const VdcPoint* p2, int16_t value, const char* fileName) {
  size_t length = fileName ? std::strlen(fileName) : 0;
  // Two words in front, the name, its terminator and two zero bytes: 4 + length + 3. A
  // five-character name gives 12 bytes, with 5 in the length word.
  size_t bytes = length + 7;
  if (bytes > 0x7FFF) return 0;
  // GHND clears the block, which supplies the terminator and the two zero bytes after it; only the
  // name's own characters are copied below.
  HGLOBAL block = GlobalAlloc(GHND, DWORD(bytes));
  if (!block) return 0;
  auto* data = static_cast<uint8_t*>(GlobalLock(block));
  if (data) {
    PutLe16(data, uint16_t(value));
    PutLe16(data + 2, uint16_t(length));
    if (length) std::memcpy(data + 4, fileName, length);
    _CGDP(h, GDP_INSERTFILE, p2 ? 2 : 0, p2, int16_t(bytes), data);
    GlobalUnlock(block);
  }
  // Reached also when the lock failed, so the block is released on both paths.
  GlobalFree(block);
  return 0;
}

// ---- Private escapes ----
int16_t _C_SETUNDERLINEMODE(HGLOBAL h, int16_t mode, const int16_t* word) {
  return Escape(h, ESC_SETUNDERLINEMODE, Record().Word(mode).Word(PointedWord(word)));
}
int16_t _C_SETSCRIPTMODE(HGLOBAL h, int16_t v) { return EscapeWord(h, ESC_SETSCRIPTMODE, v); }
int16_t _C_SETSHADOWMODE(HGLOBAL h, int16_t mode, const int16_t* word, const VdcCell* offsets2) {
  // Four words, 8 bytes, whichever pointers are null; a non-null offsets2 must hold two cells.
  return Escape(h, ESC_SETSHADOWMODE,
                Record().Word(mode).Word(PointedWord(word)).Word(CellWordOf(offsets2, 0)).Word(CellWordOf(offsets2, 1)));
}
int16_t _C_INQORIGIN(HGLOBAL h, int32_t* xy) {
  // Cleared first, so that an inquiry that writes nothing reads as 0, 0.
  uint8_t reply[4] = {};
  _CGETESC(h, ESC_INQORIGIN, 0, nullptr, 4, reply);
  if (xy) {
    // Only the low words receive the answer.
    uint16_t x = Le16(reply), y = Le16(reply + 2);
    // The caller's high half is kept: 0x00010005 with an answer of 0x0020 becomes 0x00010020. The
    // caller must therefore set both values before the call.
    xy[0] = int32_t((uint32_t(xy[0]) & 0xFFFF0000u) | x);
    xy[1] = int32_t((uint32_t(xy[1]) & 0xFFFF0000u) | y);
  }
  return 0;
}
int16_t _C_SETMEDIASIZE(HGLOBAL h, const VdcCell* size2) {
  return Escape(h, ESC_SETMEDIASIZE, Record().Word(CellWordOf(size2, 0)).Word(CellWordOf(size2, 1)));
}
int16_t _C_SETCHARMODE(HGLOBAL h, int16_t a, int16_t b, const int16_t* c) {
  return Escape(h, ESC_SETCHARMODE, Record().Word(a).Word(b).Word(PointedWord(c)));
}
int16_t _C_SETRESMODE(HGLOBAL h, int16_t v) { return EscapeWord(h, ESC_SETRESMODE, v); }
int16_t _C_SETLINECAPTYPE(HGLOBAL h, int16_t v) { return EscapeWord(h, ESC_SETLINECAPTYPE, v); }
int16_t _C_SETLINEJOINTYPE(HGLOBAL h, int16_t v) { return EscapeWord(h, ESC_SETLINEJOINTYPE, v); }
int16_t _C_SETEDGEJOINTYPE(HGLOBAL h, int16_t v) { return EscapeWord(h, ESC_SETEDGEJOINTYPE, v); }
int16_t _C_SETMEDIATYPE(HGLOBAL h, int16_t v) { return EscapeWord(h, ESC_SETMEDIATYPE, v); }
int16_t _C_SETNUMCOPIES(HGLOBAL h, int16_t v) { return EscapeWord(h, ESC_SETNUMCOPIES, v); }
int16_t _C_SETORIENTATION(HGLOBAL h, int16_t v) { return EscapeWord(h, ESC_SETORIENTATION, v); }
int16_t _C_SETCOLRREVERSAL(HGLOBAL h, int16_t v) { return EscapeWord(h, ESC_SETCOLRREVERSAL, v); }

int16_t _C_SETDEVCOLRTABLE(HGLOBAL h, int32_t first, int16_t n, const uint8_t* rgb) {
  // A negative count or a missing table is treated as no entries; the record then holds just the
  // first index and is still sent.
  if (n < 0 || (n > 0 && !rgb)) n = 0;
  // Three bytes for each entry after the index word, so two entries make 8 bytes.
  DWORD bytes = DWORD(3 * n + 2);
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  if (!block) return 0;
  if (auto* data = static_cast<uint8_t*>(GlobalLock(block))) {
    PutLe16(data, uint16_t(first));
    if (n) std::memcpy(data + 2, rgb, size_t(3 * n));
    _CESC(h, ESC_SETDEVCOLRTABLE, int16_t(bytes), data);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return 0;
}

// Each entry as its length word and "A=B".
void _C_SETDEVFONTLIST(HGLOBAL h, int16_t n, const char* const* listA, const char* const* listB) {
  if (n <= 0 || !listA || !listB) return;
  Record r;
  for (int i = 0; i < n; ++i) {
    std::string a = listA[i] ? listA[i] : "", b = listB[i] ? listB[i] : "";
    // The length word counts both names and the equals sign but not itself: "AB" and "CDE" give 6,
    // then the six bytes AB=CDE. No terminators are sent, and a null name counts as empty.
    r.Word(int32_t(a.size() + b.size() + 1)).Raw(a.data(), a.size()).Raw("=", 1).Raw(b.data(), b.size());
    // Checked after each entry, so an oversized list stops growing early and nothing of it is
    // sent. A length word that had been cut to 16 bits cannot go out either, since such an entry
    // alone exceeds the limit.
    if (r.size() < 0) return;  // more than a data record holds
  }
  Escape(h, ESC_SETDEVFONTLIST, r);
}

int16_t _C_SETLINECAPATTR(HGLOBAL h, int16_t v1, int16_t v2, int16_t v3, int16_t v4, int16_t v5, int16_t v6,
                          int16_t v7, int16_t v8, int16_t v9, int16_t v10) {
  Record r;
  // Ten words in parameter order, 20 bytes.
  for (int16_t v : {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10}) r.Word(v);
  return Escape(h, ESC_SETLINECAPATTR, r);
}
int16_t _C_BEGINEFFECT(HGLOBAL h) { return EscapeEmpty(h, ESC_BEGINEFFECT); }
int16_t _C_ENDEFFECT(HGLOBAL h) { return EscapeEmpty(h, ESC_ENDEFFECT); }

// The 160-byte effect definition: the two values, the placement record R1,
// eight zero bytes, two more values, then a stroke and a shape record for
// each of the two sides.
int16_t _C_BEGINEFFECTDEF(HGLOBAL h, int32_t v1, int32_t v2, const uint8_t* r1, int32_t v3, int32_t v4,
                          const uint8_t* r2, const uint8_t* r3, const uint8_t* r4, const uint8_t* r5) {
  Record r;
  r.Word(v1).Word(v2);
  // This line and the next take 36 bytes from r1, skipping its bytes 18 to 23. A non-null r1 must
  // be readable through byte 41.
  r.Raw(RecordCell(r1, 0), 8).Raw(RecordCell(r1, 8), 8).Word(RecordWord(r1, 16));
  r.Raw(RecordCell(r1, 24), 8).Raw(RecordCell(r1, 32), 8).Word(RecordWord(r1, 40));
  r.Raw(nullptr, 8);
  r.Word(v3).Word(v4);
  // Each side adds 10 + 44 bytes after the 52 already written, which makes 160. A null source
  // record still fills its share with zeros, so the second side stays at its fixed offset.
  AppendStrokeRecord(r, r2);
  AppendShapeRecord(r, r3);
  AppendStrokeRecord(r, r4);
  AppendShapeRecord(r, r5);
  return Escape(h, ESC_BEGINEFFECTDEF, r);
}
int16_t _C_ENDEFFECTDEF(HGLOBAL h) { return EscapeEmpty(h, ESC_ENDEFFECTDEF); }
int16_t _C_SETLINEENDSTYLEATTR(HGLOBAL h, int16_t v1, int16_t v2, int16_t v3, int16_t v4, int16_t v5, int16_t v6,
                               int16_t v7, int16_t v8, int16_t v9, int16_t v10) {
  Record r;
  for (int16_t v : {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10}) r.Word(v);
  return Escape(h, ESC_SETLINEENDSTYLEATTR, r);
}
int16_t _C_BEGINEPSDATA(HGLOBAL h, const VdcCell* box4, int32_t value) {
  Record r;
  for (int i = 0; i < 4; ++i) r.Word(CellWordOf(box4, i));
  // Unlike the box words, this value keeps all 32 bits, so the record is 12 bytes long.
  r.Long(value);
  return Escape(h, ESC_BEGINEPSDATA, r);
}
int16_t _C_EPSDATA(HGLOBAL h, int16_t n, const void* bytes) {
  // The caller's bytes are passed on directly, without a Record; a null pointer forces the count
  // to 0.
  return _CESC(h, ESC_EPSDATA, bytes ? n : 0, bytes);
}
int16_t _C_ENDEPSDATA(HGLOBAL h) { return EscapeEmpty(h, ESC_ENDEPSDATA); }

int16_t _C_INQFUNCTIONSUPPORT(HGLOBAL h, int16_t a, int16_t b, int16_t* supported) {
  Record r;
  r.Word(a).Word(b);
  // Starts at zero, so an inquiry that leaves the reply untouched reports 0.
  uint8_t reply[2] = {};
  _CGETESC(h, ESC_INQFUNCTIONSUPPORT, r.size(), r.data(), 2, reply);
  int16_t flag = int16_t(Le16(reply));
  // The pointer is optional, as the same flag is also the return value.
  if (supported) *supported = flag;
  return flag;
}

}  // namespace cgi
