// Atoms: the variable-length records of 16-bit words that every drawing is
// made of. They lie one after another in the object store's lists, in the
// shared atom buffer, in files and on the clipboard, so their words are
// little-endian and always read and written through the accessors below,
// never through a struct laid over the buffer.
//
// Every atom starts with a flags byte (or a FillKind), a type byte and a
// length word counting the whole atom, header included; the next atom starts
// that many words on. A container's length covers its children.
#pragma once

#include <cstdint>
#include <cstring>

#include <win16/win16.h>

#include "base/bytes.h"
#include "base/coord.h"

struct ColorValue;
struct DisplayColor;
struct ColorRecord;
struct FontCatalogEntry;

// The largest atom: one list block of atoms.
constexpr uint16_t kMaxAtomWords = 16256;

// ---- Word and byte accessors ------------------------------------------------
inline uint16_t AtomWord(const uint16_t* a, int index) {
  uint8_t b[2];
  std::memcpy(b, a + index, 2);
  return Le16(b);
}
inline void SetAtomWord(uint16_t* a, int index, uint16_t value) {
  uint8_t b[2];
  PutLe16(b, value);
  std::memcpy(a + index, b, 2);
}
inline int16_t AtomShort(const uint16_t* a, int index) { return static_cast<int16_t>(AtomWord(a, index)); }
inline uint8_t AtomByte(const uint16_t* a, int byteOffset) {
  return reinterpret_cast<const uint8_t*>(a)[byteOffset];
}
inline void SetAtomByte(uint16_t* a, int byteOffset, uint8_t value) {
  reinterpret_cast<uint8_t*>(a)[byteOffset] = value;
}
// A 32-bit field: low word first.
inline uint32_t AtomLong(const uint16_t* a, int index) {
  return uint32_t(AtomWord(a, index)) | uint32_t(AtomWord(a, index + 1)) << 16;
}
inline void SetAtomLong(uint16_t* a, int index, uint32_t value) {
  SetAtomWord(a, index, uint16_t(value));
  SetAtomWord(a, index + 1, uint16_t(value >> 16));
}

// Header fields.
inline uint8_t AtomFlagByte(const uint16_t* a) { return AtomByte(a, 0); }
inline void SetAtomFlagByte(uint16_t* a, uint8_t flags) { SetAtomByte(a, 0, flags); }
inline uint8_t AtomTypeByte(const uint16_t* a) { return AtomByte(a, 1); }
inline void SetAtomTypeByte(uint16_t* a, uint8_t type) { SetAtomByte(a, 1, type); }
inline uint16_t AtomLength(const uint16_t* a) { return AtomWord(a, 1); }
inline void SetAtomLength(uint16_t* a, uint16_t length) { SetAtomWord(a, 1, length); }
inline void SetAtomHeader(uint16_t* a, uint8_t flags, uint8_t type, uint16_t length) {
  SetAtomFlagByte(a, flags);
  SetAtomTypeByte(a, type);
  SetAtomLength(a, length);
}
// Adds words to a length word handed out by a container constructor.
inline void GrowAtomLength(uint16_t* lengthWord, uint16_t words) {
  SetAtomWord(lengthWord, 0, uint16_t(AtomWord(lengthWord, 0) + words));
}
// The atoms laid one after another from `first` up to `end`, for a range
// for: the walk ends at `end`, and at an atom shorter than two words or one
// reaching past `end` (nothing after it can be trusted). Word is uint16_t,
// or const uint16_t for a walk that only reads.
template <typename Word>
class AtomRun {
 public:
  class Iterator {
   public:
    Iterator(Word* at, const uint16_t* end) : at_(Whole(at, end) ? at : nullptr), end_(end) {}
    Word* operator*() const { return at_; }
    Iterator& operator++() {
      Word* next = at_ + AtomLength(at_);
      at_ = Whole(next, end_) ? next : nullptr;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    static bool Whole(const uint16_t* at, const uint16_t* end) {
      if (!at || end - at < 2) return false;
      const uint16_t length = AtomLength(at);
      return length >= 2 && length <= end - at;
    }
    Word* at_;
    const uint16_t* end_;
  };
  AtomRun(Word* first, const uint16_t* end) : first_(first), end_(end) {}
  Iterator begin() const { return Iterator(first_, end_); }
  Iterator end() const { return Iterator(nullptr, end_); }

 private:
  Word* first_;
  const uint16_t* end_;
};
// The atoms from `first` up to `end`.
template <typename Word>
AtomRun<Word> AtomsBetween(Word* first, const uint16_t* end) {
  return AtomRun<Word>(first, end);
}
// The children of an atom: what follows its header of `headerWords` words,
// up to the atom's own length.
template <typename Word>
AtomRun<Word> ChildAtoms(Word* atom, int headerWords) {
  return AtomRun<Word>(atom + headerWords, atom + AtomLength(atom));
}

// Calls visit(child, length) for each child of an atom, in order, while
// visit answers true: the bounded walk of ChildAtoms.
template <typename Word, typename Visit>
void EachChildAtom(Word* atom, int headerWords, Visit visit) {
  for (Word* child : ChildAtoms(atom, headerWords))
    if (!visit(child, AtomLength(child))) return;
}

// An old version kept for undo has bit 7 of its type byte set.
inline bool IsOldVersion(const uint16_t* a) { return static_cast<int8_t>(AtomTypeByte(a)) < 0; }

// A packed point: x in the low word, y in the high word.
inline uint32_t PackPoint(Coord x, Coord y) { return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16; }
inline Coord PointX(uint32_t p) { return static_cast<Coord>(uint16_t(p)); }
inline Coord PointY(uint32_t p) { return static_cast<Coord>(uint16_t(p >> 16)); }

// ---- Atom types ---------------------------------------------------------------
enum AtomType : uint8_t {
  AT_START_POINT = 3,       // start of an open subpath
  AT_MOVE_TO = 4,           // start of a closed subpath
  AT_ENTRY = 4,             // entry wrapper in palette, colour set and settings records
  AT_LINE_TO = 5,
  AT_CURVE_TO = 6,
  AT_SUBPATH = 7,
  AT_TEXT_LINE = 10,
  AT_OLD_RECORD = 11,       // older file format, converted on load
  AT_GLYPH_SUBPATH = 13,
  AT_WARP = 14,
  AT_PERSPECTIVE = 15,
  AT_END_LIST = 16,         // closes the objects inside a pattern fill
  AT_TEXT_PERSPECTIVE = 17, // perspective of a text object being edited
  AT_INST = 18,             // path object
  AT_INSTTEXT = 19,         // text object
  AT_FILL = 20,             // ATOMFILL and fill parameter atoms; settings record at the top of list 0
  AT_SETTINGS = 20,
  AT_LINE_STYLE = 21,       // LineStyleAtom; palette record at the top of list 0
  AT_PALETTE = 21,
  AT_LINK_FRAME = 22,
  AT_COLOR_SET = 23,
  AT_GLYPH_ENTRY = 24,
  AT_BITMAP = 32,
  AT_TEXT_RUN = 33,
  AT_TEXT_CHAR = 34,
  AT_WARP_MESH = 37,
  AT_COLOR_ENTRY = 39,
  AT_HEAD_DOCUMENT = 96,    // head atom of list 0
  AT_HEAD = 97,             // head atom of every other list
  AT_HEAD_OLD = 98,         // head atom accepted from older files
  AT_END = 99,              // end atom of a list
  AT_DELETED = 127,         // dropped by the next compaction
};

// Flags byte of objects, envelopes, characters, bitmaps and link frames.
enum AtomFlagBits : uint8_t {
  AF_LOCKED = 0x01,     // cannot be selected; left out when only the selection is saved
  AF_MARK_02 = 0x02,    // selection manager marks
  AF_MARK_04 = 0x04,
  AF_OPEN = 0x10,       // open for point editing
  AF_SELECTED = 0x20,
  AF_SELECTION = AF_SELECTED | AF_OPEN,  // selected whole or for point editing
  AF_MARK_40 = 0x40,
  AF_BUILT = 0x80,      // set on every object when it is built
};

// Flags byte of point atoms (types 3 to 6 and the bitmap atom).
enum PointFlagBits : uint8_t {
  PF_SEGMENT_SELECTED = 0x01,  // the curve belongs to a selected segment
  PF_CONTROL2_ACTIVE = 0x02,
  PF_CONTROL1_ACTIVE = 0x04,
  PF_CORNER = 0x10,
  PF_SELECTED = 0x20,
};

// Kind byte of ATOMFILL, of the fill parameter atoms and of LineStyleAtom.
enum FillKind : uint8_t {
  FK_NONE = 0,
  FK_PATTERN = 8,
  FK_COLOR = 10,
  FK_NAMED_259 = 11,   // named colour of the set in list 259
  FK_GRADIENT = 12,
  FK_RADIAL = 13,
  FK_TEXTURE = 15,     // on a line: textured stroke
  FK_LINE_EFFECT = 16, // line effect held as a fill (palette entries)
  FK_NAMED_258 = 17,   // named colour of the set in list 258
};

// ---- Record layouts (word indexes unless named ...Byte) ----------------------
// INST (18) and INSTTEXT (19): the top-level objects.
constexpr int kInstUndoMask = 2, kInstGroupId = 3, kInstHeaderWords = 4;
// SubpathAtom (7); the envelopes 14, 15 and 17 share this header.
constexpr int kSubpathFlags = 2, kSubpathBox = 3, kSubpathHeaderWords = 7;
enum SubpathFlagBits : uint16_t {
  SF_FILL_OPTION = 0x01,
  SF_BITMAP = 0x20,          // the subpath holds a bitmap
  SF_COLOR_REFERENCE = 0x40, // its bitmap gives the colours of the objects after it
};
// PathPointAtom (3, 4, 5).
constexpr int kPointX = 2, kPointY = 3, kPointWords = 4;
// The point an atom holds at its x word and the word after (a point
// atom's own point by default).
inline CoordPoint AtomPoint(const uint16_t* a, int xIndex = kPointX) {
  return CoordPoint{AtomShort(a, xIndex), AtomShort(a, xIndex + 1)};
}
// CurveToAtom (6).
constexpr int kCurveEndX = 2, kCurveEndY = 3, kCurveC1X = 4, kCurveC1Y = 5, kCurveC2X = 6, kCurveC2Y = 7, kCurveLevel = 8, kCurveWords = 9;
// Bitmap atom (32): key bytes 4..17, placement words, table reference.
constexpr int kBitmapKeyByte = 4, kBitmapKeyBytes = 14, kBitmapPlacement = 9, kBitmapRef = 17, kBitmapSpare = 18, kBitmapFinal = 19, kBitmapWords = 20;
// Warp mesh atom (37): the envelope box, then four mesh bytes.
constexpr int kMeshBox = 2, kMeshBytesByte = 12, kMeshWords = 8;
// TextLineAtom (10).
constexpr int kLineBox = 2, kLineCorners = 6, kLineSetting = 14, kLineRefX = 15, kLineRefY = 16, kTextLineHeaderWords = 17;
// TextRunAtom (33).
constexpr int kRunSize = 2, kRunFontId = 3, kRunWeight = 5, kRunStyle = 6, kRunLetterSpacing = 7, kRunWordSpacing = 8, kRunLineSpacing = 9, kRunScaled = 10, kRunAlignmentByte = 22, kRunJustifyLastByte = 23, kTextRunWords = 12;
// TextCharAtom (34).
constexpr int kCharX = 2, kCharY = 3, kCharKerning = 4, kCharShift = 5, kCharAdvance = 6, kCharCode = 7, kTextCharWords = 8;
// Glyph subpath (13): five words left to the font engine, then its value.
constexpr int kGlyphValue = 7, kGlyphHeaderWords = 8;
// LinkFrame (22).
constexpr int kFrameUndoMask = 2, kFrameBox = 4, kFrameValue = 8, kFrameTimeByte = 20, kFrameTimeBytes = 39, kFrameNameByte = 59, kFrameNameBytes = 40, kLinkFrameWords = 50;
// Settings (20) and palette (21) record headers, entry wrapper (4).
constexpr int kSettingsHeaderWords = 4, kPaletteHeaderWords = 5, kEntryValue = 2, kEntryHeaderWords = 3;
// Named colour set header (23) and named colour entry (39).
constexpr int kSetTitleByte = 8, kSetTitleBytes = 32, kSetNoteByte = 40, kSetNoteBytes = 24, kSetKind = 32, kSetModel = 33, kSetRows = 34, kSetCount = 35, kColorSetHeaderWords = 36;
constexpr int kEntryColorByte = 4, kEntryKeyByte = 10, kEntryNameByte = 16, kEntryNameBytes = 24, kColorEntryWords = 20;
// ATOMFILL solid colour atom (20): display form, then the ColorValue.
constexpr int kColorDisplayByte = 4, kColorValueByte = 8, kSolidFillWords = 7;
// GradientParams (kind 12).
constexpr int kGradColorCount = 2, kGradSteps = 3, kGradStartBlend = 4, kGradEndBlend = 5, kGradAngle = 6, kGradFlags = 7, kGradientWords = 8;
// RadialParams (kind 13).
constexpr int kRadColorCount = 2, kRadSteps = 3, kRadStartBlend = 4, kRadEndBlend = 5, kRadCentreX = 6, kRadCentreY = 7, kRadShapeByte = 16, kRadSpareByte = 17, kRadFlags = 9, kRadialWords = 10;
// TextureParams (kind 15).
constexpr int kTexStyle = 2, kTexColorCount = 3, kTexFlags = 4, kTexParamsByte = 10, kTextureWords = 9;
enum : uint16_t { FILL_BLEND_HUE = 0x01, TEXTURE_ALIGN = 0x02 };
// Pattern fill atom (kind 8): the tile box, offsets, alignment, then the
// tile's objects from word 9, an end-of-list atom and one spare word.
constexpr int kPatternBox = 2, kPatternOffsetX = 6, kPatternOffsetY = 7, kPatternAlign = 8, kPatternObjects = 9, kPatternHeaderWords = 9;
// LineStyleAtom (21) and its 19-word textured form LineEffectAtom.
constexpr int kLineColorDisplayByte = 4, kLineColorValueByte = 8, kLineWidth = 7, kLineDashByte = 16, kLineCapJoinByte = 24, kLineStartEndByte = 25, kLineEndEndByte = 26, kLineSpareByte = 27, kLineStyleWords = 14, kLineEffectCode = 14, kLineEffectParamsByte = 30, kLineEffectWords = 19;
// Line effect codes of a textured stroke.
enum LineEffectCode : uint16_t {
  LE_SPRAY = 100, LE_CONFETTI = 101, LE_CHIPS = 102, LE_SPATTER = 103, LE_SCRATCH_FIRST = 104,
  LE_SCRATCH_LAST = 107, LE_SCRATCHES = 108, LE_OIL_PAINT = 110, LE_NEON = 250
};

// Colour fields inside atoms.
ColorValue AtomColorValue(const uint16_t* a, int byteOffset);
void SetAtomColorValue(uint16_t* a, int byteOffset, const ColorValue& value);
DisplayColor AtomDisplayColor(const uint16_t* a, int byteOffset);
void SetAtomDisplayColor(uint16_t* a, int byteOffset, const DisplayColor& display);
// Writes the value at valueByte and its display form (CmykToRgbk) at displayByte.
void SetAtomColor(uint16_t* a, int displayByte, int valueByte, const ColorValue& value);

// Copies a zero-terminated string into a fixed field of bytes, always
// terminated inside the field; the rest of the field is zeroed.
void SetAtomString(uint16_t* a, int byteOffset, int fieldBytes, const char* text);

// ---- Constructors -------------------------------------------------------------
// Each writes one atom at dst and returns the words written; container
// constructors hand back the address of their length word (outLength may be
// null) so that the caller can grow it as it appends children.
uint16_t MakePathInstHeader(uint16_t* dst, uint16_t** outLength, int16_t groupId);
uint16_t MakeTextInstHeader(uint16_t* dst, uint16_t** outLength, int16_t groupId);
uint16_t MakeSubpathAtom(uint16_t* dst, uint16_t** outLength, int16_t subpathFlags, Coord xmin, Coord xmax,
                         Coord ymin, Coord ymax);
uint16_t MakeWarpMeshAtom(uint16_t* dst, const Coord* box, uint8_t mesh1, uint8_t mesh2, uint8_t mesh3,
                          uint8_t mesh4, uint8_t flags);
uint16_t MakeMoveToAtom(uint16_t* dst, uint32_t point, int16_t flags);
uint16_t MakeStartPointAtom(uint16_t* dst, uint32_t point, int16_t flags);
uint16_t MakeLineToAtom(uint16_t* dst, uint32_t point, int16_t flags);
uint16_t MakeCurveToAtomXY(uint16_t* dst, Coord endX, Coord endY, Coord c1x, Coord c1y, Coord c2x, Coord c2y,
                           int16_t level);
uint16_t MakeCurveToAtom(uint16_t* dst, uint32_t end, uint32_t control1, uint32_t control2, int16_t level,
                         int16_t flags);
uint16_t MakeLineStyleAtom(uint16_t* dst, uint8_t kind);
uint16_t MakeFillAtom(uint16_t* dst, int16_t fillKind);
uint16_t MakeFillAtomFrom(uint16_t* dst, const ColorRecord* record);
uint16_t MakeColorEntryAtom(uint16_t* dst, const uint8_t* value, const uint8_t* key, const char* name);
uint16_t MakeTextLineAtom(uint16_t* dst, uint16_t** outLength, Coord xmin, uint32_t xmaxYmin, Coord ymax,
                          uint32_t referencePoint);
uint16_t MakeTextCharAtom(uint16_t* dst, int16_t type, Coord x, Coord y, int16_t advance, uint16_t character);
uint16_t MakeTextRunAtom(uint16_t* dst, int16_t size, int16_t unused, const FontCatalogEntry* font,
                         int16_t letterSpacing, int16_t wordSpacing, int16_t lineSpacing, uint8_t alignment,
                         double factor, int16_t styleAddition, uint8_t justifyLast);
uint16_t MakeBitmapAtom(uint16_t* dst, const uint8_t* key, const int16_t* placement, HGLOBAL header, HGLOBAL bits,
                        int16_t finalWord);
uint16_t SetAtomFlags(uint16_t* atom, int16_t set, uint16_t bits);
uint16_t MakeSettingsHeader(uint16_t* dst, uint16_t** outLength);
uint16_t MakePaletteHeader(uint16_t* dst, uint16_t** outLength);
uint16_t MakeColorSetHeader(uint16_t* dst, const char* title, const char* note, uint32_t kindAndModel,
                            int16_t rowsPerPage, uint16_t** outCount, uint16_t** outLength);
uint16_t MakeEntryHeader(uint16_t* dst, uint16_t** outLength, int16_t value);
uint16_t MakeEndListAtom(uint16_t* dst);
uint16_t MakeLinkFrameAtom(uint16_t* dst, const char* name, const Coord* box, int32_t value);
uint16_t MakeGlyphSubpathAtom(uint16_t* dst, uint16_t** outLength, int16_t value);
