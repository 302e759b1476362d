// The atom constructors: each writes one atom at a destination the caller
// provides (a list block, the atom buffer, a work block) and returns its
// length in words. Attribute atoms are built from the current attribute
// state; every ColorValue is written with its display form beside it.
#include "model/atoms.h"

#include <cstdio>
#include <ctime>

#include "model/bitmaps.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "model/textservices.h"

namespace {

// Gives the caller the address of the atom's length word, so the length can be raised as children
// are written behind the header. A null outLength means the caller does not want it. The address
// points into the atom itself and goes stale once the atom is moved or copied elsewhere.
void HandOutLength(uint16_t* atom, uint16_t** outLength) {
  if (outLength) *outLength = atom + 1;
}

// A copy of a solid colour atom whose display form is made anew from its
// value, so that the two never disagree in what is written.
uint16_t CopySolidColour(uint16_t* dst, const uint16_t* colour) {
  // The whole atom is copied first so that its header, with the kind in it, comes along; the next
  // two statements then overwrite only the length and the colour.
  CopyWords(dst, colour, kSolidFillWords);
  // The length is set from the constant and not trusted from the source, because WriteBlendFill
  // steps to the next atom by this same count.
  SetAtomLength(dst, kSolidFillWords);
  SetAtomColor(dst, kColorDisplayByte, kColorValueByte, AtomColorValue(colour, kColorValueByte));
  return kSolidFillWords;
}

// Takes only the colour value from the source atom. The header is written new with the given kind,
// so a colour atom stored under one kind can serve for another, unlike in CopySolidColour, which
// keeps the source's header.
uint16_t WriteSolid(uint16_t* dst, uint8_t kind, const uint16_t* colour) {
  SetAtomHeader(dst, kind, AT_FILL, kSolidFillWords);
  SetAtomColor(dst, kColorDisplayByte, kColorValueByte, AtomColorValue(colour, kColorValueByte));
  return kSolidFillWords;
}

// A parameter atom (gradient, radial or texture) followed by the start and
// end colour atoms.
uint16_t WriteBlendFill(uint16_t* dst, const uint16_t* params, uint16_t paramWords, const uint16_t* start,
                        const uint16_t* end) {
  CopyWords(dst, params, paramWords);
  // The length covers the parameter atom alone: the two colour atoms are neighbours behind it, not
  // children. The returned n, by contrast, counts all three, paramWords plus twice
  // kSolidFillWords, and is what the caller must advance by.
  SetAtomLength(dst, paramWords);
  uint16_t n = paramWords;
  n += CopySolidColour(dst + n, start);
  n += CopySolidColour(dst + n, end);
  return n;
}

// The current pattern fill, copied whole. A length that cannot be a pattern
// fill (shorter than its header and end-of-list atom, or past the tile
// buffer) writes nothing.
uint16_t CopyPatternFill(uint16_t* dst) {
  // This length comes from the stored pattern itself, so it is checked before it decides how much
  // is copied. On a refusal the returned 0 passes through MakeFillAtom and MakeFillAtomFrom
  // unchanged.
  uint16_t length = AtomLength(CurrentPatternFill);
  if (length < kPatternHeaderWords + 3 || length > kPatternTileWords) return 0;
  CopyWords(dst, CurrentPatternFill, length);
  return length;
}

// The line fields every line atom takes from the current line attributes.
void WriteLineFields(uint16_t* dst) {
  const AttributeState& s = CurrentAttributes;
  SetAtomColor(dst, kLineColorDisplayByte, kLineColorValueByte, AtomColorValue(s.lineColour, kColorValueByte));
  SetAtomWord(dst, kLineWidth, s.lineWidth);
  for (int i = 0; i < 8; ++i) SetAtomByte(dst, kLineDashByte + i, s.dash[i]);
  // Cap sits in bits 0 and 1, join in bits 2 and 3; the masks keep a larger value from spilling
  // into its neighbour. Cap 1 with join 2 gives 1 | 8 = 9.
  SetAtomByte(dst, kLineCapJoinByte, uint8_t((s.cap & 3) | (s.join & 3) << 2));
  SetAtomByte(dst, kLineStartEndByte, s.startEnd);
  SetAtomByte(dst, kLineEndEndByte, s.endEnd);
}

// Shared by the move, start and line atoms, which differ only in type. Only the low byte of flags
// is kept: 0x0102 is stored as 2.
uint16_t MakePointAtom(uint16_t* dst, uint8_t type, uint32_t point, int16_t flags) {
  SetAtomHeader(dst, uint8_t(flags), type, kPointWords);
  SetAtomWord(dst, kPointX, uint16_t(PointX(point)));
  SetAtomWord(dst, kPointY, uint16_t(PointY(point)));
  return kPointWords;
}

// The length written here counts the header alone. The object is complete only when the caller has
// added the lengths of the atoms it places behind, through the address handed out in outLength.
uint16_t MakeInstHeader(uint16_t* dst, uint16_t** outLength, uint8_t type, int16_t groupId) {
  SetAtomHeader(dst, AF_BUILT, type, kInstHeaderWords);
  SetAtomWord(dst, kInstUndoMask, 0);
  SetAtomWord(dst, kInstGroupId, uint16_t(groupId));
  HandOutLength(dst, outLength);
  return kInstHeaderWords;
}

}  // namespace

// ---- Colour fields ------------------------------------------------------------

ColorValue AtomColorValue(const uint16_t* a, int at) {
  // The position at counts bytes, not words. The members are filled in by position, so ColorValue
  // must declare them in the order SetAtomColorValue writes them (magenta, cyan, black, yellow,
  // tint, marker); otherwise a value read and written back would change.
  return ColorValue{AtomByte(a, at), AtomByte(a, at + 1), AtomByte(a, at + 2),
                    AtomByte(a, at + 3), AtomByte(a, at + 4), AtomByte(a, at + 5)};
}

void SetAtomColorValue(uint16_t* a, int at, const ColorValue& v) {
  SetAtomByte(a, at, v.magenta);
  SetAtomByte(a, at + 1, v.cyan);
  SetAtomByte(a, at + 2, v.black);
  SetAtomByte(a, at + 3, v.yellow);
  SetAtomByte(a, at + 4, v.tint);
  SetAtomByte(a, at + 5, v.marker);
}

// As with AtomColorValue, the members are filled by position and must match the byte order
// SetAtomDisplayColor writes: blue, black, red, green.
DisplayColor AtomDisplayColor(const uint16_t* a, int at) {
  return DisplayColor{AtomByte(a, at), AtomByte(a, at + 1), AtomByte(a, at + 2), AtomByte(a, at + 3)};
}

void SetAtomDisplayColor(uint16_t* a, int at, const DisplayColor& d) {
  SetAtomByte(a, at, d.blue);
  SetAtomByte(a, at + 1, d.black);
  SetAtomByte(a, at + 2, d.red);
  SetAtomByte(a, at + 3, d.green);
}

// Writes both forms of a colour in one step, the display form computed from the value. Changing a
// stored colour through SetAtomColorValue alone would leave the old display form beside the new
// value.
void SetAtomColor(uint16_t* a, int displayByte, int valueByte, const ColorValue& value) {
  DisplayColor display;
  CmykToRgbk(&value, &display);
  SetAtomColorValue(a, valueByte, value);
  SetAtomDisplayColor(a, displayByte, display);
}

// Fills the field completely: the text is cut to fieldBytes - 1 characters and the rest is zeroed,
// so it is terminated and no earlier buffer contents stay behind it. In a field of 4 bytes "abcde"
// becomes a, b, c, 0; a null text gives four zeros.
void SetAtomString(uint16_t* a, int at, int fieldBytes, const char* text) {
  int i = 0;
  if (text)
    for (; i < fieldBytes - 1 && text[i]; ++i) SetAtomByte(a, at + i, uint8_t(text[i]));
  for (; i < fieldBytes; ++i) SetAtomByte(a, at + i, 0);
}

// ---- Objects and containers ---------------------------------------------------

uint16_t MakePathInstHeader(uint16_t* dst, uint16_t** outLength, int16_t groupId) {
  return MakeInstHeader(dst, outLength, AT_INST, groupId);
}

uint16_t MakeTextInstHeader(uint16_t* dst, uint16_t** outLength, int16_t groupId) {
  return MakeInstHeader(dst, outLength, AT_INSTTEXT, groupId);
}

// The subpath flags get a word of their own, the one SetAtomFlags changes later; the flag byte in
// the header stays 0. The box is stored as given, with no check that the minimums lie below the
// maximums.
uint16_t MakeSubpathAtom(uint16_t* dst, uint16_t** outLength, int16_t subpathFlags, Coord xmin, Coord xmax,
                         Coord ymin, Coord ymax) {
  SetAtomHeader(dst, 0, AT_SUBPATH, kSubpathHeaderWords);
  SetAtomWord(dst, kSubpathFlags, uint16_t(subpathFlags));
  SetAtomWord(dst, kSubpathBox + kBoxXMin, uint16_t(xmin));
  SetAtomWord(dst, kSubpathBox + kBoxXMax, uint16_t(xmax));
  SetAtomWord(dst, kSubpathBox + kBoxYMin, uint16_t(ymin));
  SetAtomWord(dst, kSubpathBox + kBoxYMax, uint16_t(ymax));
  HandOutLength(dst, outLength);
  return kSubpathHeaderWords;
}

uint16_t MakeWarpMeshAtom(uint16_t* dst, const Coord* box, uint8_t mesh1, uint8_t mesh2, uint8_t mesh3,
                          uint8_t mesh4, uint8_t flags) {
  SetAtomHeader(dst, flags, AT_WARP_MESH, kMeshWords);
  for (int i = 0; i < 4; ++i) SetAtomWord(dst, kMeshBox + i, uint16_t(box[i]));
  SetAtomByte(dst, kMeshBytesByte, mesh1);
  SetAtomByte(dst, kMeshBytesByte + 1, mesh2);
  SetAtomByte(dst, kMeshBytesByte + 2, mesh3);
  SetAtomByte(dst, kMeshBytesByte + 3, mesh4);
  return kMeshWords;
}

uint16_t MakeMoveToAtom(uint16_t* dst, uint32_t point, int16_t flags) {
  return MakePointAtom(dst, AT_MOVE_TO, point, flags);
}

uint16_t MakeStartPointAtom(uint16_t* dst, uint32_t point, int16_t flags) {
  return MakePointAtom(dst, AT_START_POINT, point, flags);
}

uint16_t MakeLineToAtom(uint16_t* dst, uint32_t point, int16_t flags) {
  return MakePointAtom(dst, AT_LINE_TO, point, flags);
}

// Packs the coordinates and leaves the layout to MakeCurveToAtom, with flags 0.
uint16_t MakeCurveToAtomXY(uint16_t* dst, Coord endX, Coord endY, Coord c1x, Coord c1y, Coord c2x, Coord c2y,
                           int16_t level) {
  return MakeCurveToAtom(dst, PackPoint(endX, endY), PackPoint(c1x, c1y), PackPoint(c2x, c2y), level, 0);
}

// The end point comes before the two control points, both in the parameters and in the calls that
// fill the atom; swapping them compiles without complaint, since all three are packed points of
// the same type.
uint16_t MakeCurveToAtom(uint16_t* dst, uint32_t end, uint32_t control1, uint32_t control2, int16_t level,
                         int16_t flags) {
  SetAtomHeader(dst, uint8_t(flags), AT_CURVE_TO, kCurveWords);
  SetAtomWord(dst, kCurveEndX, uint16_t(PointX(end)));
  SetAtomWord(dst, kCurveEndY, uint16_t(PointY(end)));
  SetAtomWord(dst, kCurveC1X, uint16_t(PointX(control1)));
  SetAtomWord(dst, kCurveC1Y, uint16_t(PointY(control1)));
  SetAtomWord(dst, kCurveC2X, uint16_t(PointX(control2)));
  SetAtomWord(dst, kCurveC2Y, uint16_t(PointY(control2)));
  SetAtomWord(dst, kCurveLevel, uint16_t(level));
  return kCurveWords;
}

// ---- Line and fill attributes -------------------------------------------------

uint16_t MakeLineStyleAtom(uint16_t* dst, uint8_t kind) {
  if (kind == FK_TEXTURE) {
    // The effect code and its parameter bytes come from the current line
    // effect; the rest is filled from the line attributes below.
    CopyWords(dst, CurrentAttributes.lineEffect, kLineEffectWords);
    // The copy above brought the effect's own header with it, so the header must be written after
    // it.
    SetAtomHeader(dst, kind, AT_LINE_STYLE, kLineEffectWords);
  } else {
    SetAtomHeader(dst, kind, AT_LINE_STYLE, kLineStyleWords);
  }
  // Needed on both paths: the plain atom would otherwise keep whatever the destination held, and
  // the effect atom the byte copied from the line effect. WriteLineFields must likewise follow the
  // copy, or the effect's words would overwrite the current colour, width and dashes.
  SetAtomByte(dst, kLineSpareByte, 0);
  WriteLineFields(dst);
  // Read back from the header because the two kinds differ in length.
  return AtomLength(dst);
}

// Returns the words of the whole fill, which for gradient, radial and texture includes the two
// colour atoms behind the parameter atom. An unknown kind, FK_LINE_EFFECT among them, writes
// nothing and gives 0.
uint16_t MakeFillAtom(uint16_t* dst, int16_t fillKind) {
  const AttributeState& s = CurrentAttributes;
  switch (fillKind) {
    case FK_NONE:
    case FK_COLOR:
    case FK_NAMED_259:
    case FK_NAMED_258:
      return WriteSolid(dst, uint8_t(fillKind), s.startColour);
    case FK_PATTERN:
      return CopyPatternFill(dst);
    case FK_GRADIENT:
      return WriteBlendFill(dst, s.gradient, kGradientWords, s.startColour, s.endColour);
    case FK_RADIAL:
      return WriteBlendFill(dst, s.radial, kRadialWords, s.startColour, s.endColour);
    case FK_TEXTURE:
      return WriteBlendFill(dst, s.texture, kTextureWords, s.startColour, s.endColour);
    default:
      return 0;
  }
}

// The counterpart of MakeFillAtom for a palette entry: colours and blend parameters come from the
// record instead of the current attributes. The record must not be null.
uint16_t MakeFillAtomFrom(uint16_t* dst, const ColorRecord* r) {
  switch (r->kind) {
    case FK_NONE:
    case FK_COLOR:
    case FK_NAMED_259:
    case FK_NAMED_258:
      return WriteSolid(dst, uint8_t(r->kind), r->start);
    case FK_PATTERN:
      // A palette entry does not carry its own tile.
      return CopyPatternFill(dst);
    case FK_GRADIENT:
      return WriteBlendFill(dst, r->gradient, kGradientWords, r->start, r->end);
    case FK_RADIAL:
      return WriteBlendFill(dst, r->radial, kRadialWords, r->start, r->end);
    case FK_TEXTURE:
      return WriteBlendFill(dst, r->texture, kTextureWords, r->start, r->end);
    // The record supplies only its kind here. Line fields, effect code and parameter bytes come
    // from the current attributes, so the result changes with them even for the same entry.
    case FK_LINE_EFFECT: {
      const AttributeState& s = CurrentAttributes;
      SetAtomHeader(dst, FK_LINE_EFFECT, AT_FILL, kLineEffectWords);
      WriteLineFields(dst);
      SetAtomByte(dst, kLineSpareByte, 0);
      SetAtomWord(dst, kLineEffectCode, AtomWord(s.lineEffect, kLineEffectCode));
      for (int i = 0; i < 8; ++i)
        SetAtomByte(dst, kLineEffectParamsByte + i, AtomByte(s.lineEffect, kLineEffectParamsByte + i));
      return kLineEffectWords;
    }
    default:
      return 0;
  }
}

// Both value and key must hold at least six bytes, which are copied unchanged. The name is cut to
// fit its field, and a null name leaves it empty.
uint16_t MakeColorEntryAtom(uint16_t* dst, const uint8_t* value, const uint8_t* key, const char* name) {
  SetAtomHeader(dst, 0, AT_COLOR_ENTRY, kColorEntryWords);
  for (int i = 0; i < 6; ++i) {
    SetAtomByte(dst, kEntryColorByte + i, value[i]);
    SetAtomByte(dst, kEntryKeyByte + i, key[i]);
  }
  SetAtomString(dst, kEntryNameByte, kEntryNameBytes, name);
  return kColorEntryWords;
}

// ---- Text ---------------------------------------------------------------------

uint16_t MakeTextLineAtom(uint16_t* dst, uint16_t** outLength, Coord xmin, uint32_t xmaxYmin, Coord ymax,
                          uint32_t referencePoint) {
  // The right and lower box limits arrive packed in one argument, xmax as the point's x and ymin
  // as its y.
  Coord xmax = PointX(xmaxYmin), ymin = PointY(xmaxYmin);
  SetAtomHeader(dst, 0, AT_TEXT_LINE, kTextLineHeaderWords);
  SetAtomWord(dst, kLineBox + kBoxXMin, uint16_t(xmin));
  SetAtomWord(dst, kLineBox + kBoxXMax, uint16_t(xmax));
  SetAtomWord(dst, kLineBox + kBoxYMin, uint16_t(ymin));
  SetAtomWord(dst, kLineBox + kBoxYMax, uint16_t(ymax));
  // Four x, y pairs: first the two at ymax, then the two at ymin, each from xmin to xmax. A box
  // with x 0 to 100 and y 0 to 20 gives 0,20, 100,20, 0,0, 100,0.
  const Coord corners[8] = {xmin, ymax, xmax, ymax, xmin, ymin, xmax, ymin};
  for (int i = 0; i < 8; ++i) SetAtomWord(dst, kLineCorners + i, uint16_t(corners[i]));
  SetAtomWord(dst, kLineSetting, CurrentTextSetting);
  SetAtomWord(dst, kLineRefX, uint16_t(PointX(referencePoint)));
  SetAtomWord(dst, kLineRefY, uint16_t(PointY(referencePoint)));
  HandOutLength(dst, outLength);
  return kTextLineHeaderWords;
}

uint16_t MakeTextCharAtom(uint16_t* dst, int16_t type, Coord x, Coord y, int16_t advance, uint16_t character) {
  SetAtomHeader(dst, AF_BUILT, uint8_t(type), kTextCharWords);
  SetAtomWord(dst, kCharX, uint16_t(x));
  SetAtomWord(dst, kCharY, uint16_t(y));
  SetAtomWord(dst, kCharKerning, 0);
  SetAtomWord(dst, kCharShift, 0);
  SetAtomWord(dst, kCharAdvance, uint16_t(advance));
  // Only the low byte of the character is kept, so 0x0141 is stored as 0x41.
  SetAtomWord(dst, kCharCode, uint16_t(character & 0xFF));
  return kTextCharWords;
}

// The third parameter is unnamed and has no effect. The font must not be null: its id, weight and
// style are copied into the run, so later changes to the catalog entry do not reach atoms already
// made.
uint16_t MakeTextRunAtom(uint16_t* dst, int16_t size, int16_t, const FontCatalogEntry* font,
                         int16_t letterSpacing, int16_t wordSpacing, int16_t lineSpacing, uint8_t alignment,
                         double factor, int16_t styleAddition, uint8_t justifyLast) {
  SetAtomHeader(dst, 0, AT_TEXT_RUN, kTextRunWords);
  SetAtomWord(dst, kRunSize, uint16_t(size));
  SetAtomLong(dst, kRunFontId, font->id);
  SetAtomWord(dst, kRunWeight, font->weight);
  SetAtomWord(dst, kRunStyle, uint16_t(font->style + styleAddition));
  SetAtomWord(dst, kRunLetterSpacing, uint16_t(letterSpacing));
  SetAtomWord(dst, kRunWordSpacing, uint16_t(wordSpacing));
  SetAtomWord(dst, kRunLineSpacing, uint16_t(lineSpacing));
  // The cast drops the fraction instead of rounding: size 25 with factor 0.75 gives 18.75 and is
  // stored as 18. The unscaled size stays in its own word.
  SetAtomWord(dst, kRunScaled, uint16_t(static_cast<int>(size * factor)));
  SetAtomByte(dst, kRunAlignmentByte, alignment);
  SetAtomByte(dst, kRunJustifyLastByte, justifyLast);
  return kTextRunWords;
}

uint16_t MakeGlyphSubpathAtom(uint16_t* dst, uint16_t** outLength, int16_t value) {
  SetAtomHeader(dst, AF_BUILT, AT_GLYPH_SUBPATH, kGlyphHeaderWords);
  SetAtomWord(dst, kGlyphValue, uint16_t(value));
  HandOutLength(dst, outLength);
  return kGlyphHeaderWords;
}

// ---- Bitmaps, flags, document records -----------------------------------------

uint16_t MakeBitmapAtom(uint16_t* dst, const uint8_t* key, const int16_t* placement, HGLOBAL header, HGLOBAL bits,
                        int16_t finalWord) {
  SetAtomHeader(dst, AF_BUILT, AT_BITMAP, kBitmapWords);
  for (int i = 0; i < kBitmapKeyBytes; ++i) SetAtomByte(dst, kBitmapKeyByte + i, key[i]);
  for (int i = 0; i < 8; ++i) SetAtomWord(dst, kBitmapPlacement + i, uint16_t(placement[i]));
  SetAtomWord(dst, kBitmapRef, AddBitmapEntry(header, bits));
  // Word 18 is left as it is found.
  SetAtomWord(dst, kBitmapFinal, uint16_t(finalWord));
  return kBitmapWords;
}

// Sets the given bits when set is nonzero, clears them when it is 0, and leaves the others alone;
// returns the new word. Clearing 0x0004 in 0x0005 leaves 0x0001. It works on the word at
// kSubpathFlags, not on the header's flag byte, so the atom must have its flags there.
uint16_t SetAtomFlags(uint16_t* atom, int16_t set, uint16_t bits) {
  uint16_t word = AtomWord(atom, kSubpathFlags);
  word = set ? uint16_t(word | bits) : uint16_t(word & ~bits);
  SetAtomWord(atom, kSubpathFlags, word);
  return word;
}

uint16_t MakeSettingsHeader(uint16_t* dst, uint16_t** outLength) {
  SetAtomHeader(dst, 0, AT_SETTINGS, kSettingsHeaderWords);
  HandOutLength(dst, outLength);
  return kSettingsHeaderWords;
}

uint16_t MakePaletteHeader(uint16_t* dst, uint16_t** outLength) {
  SetAtomHeader(dst, 0, AT_PALETTE, kPaletteHeaderWords);
  HandOutLength(dst, outLength);
  return kPaletteHeaderWords;
}

// Kind and model share one argument, kind in the low word: 0x00020001 means kind 1, model 2.
// Besides the length address, outCount receives the address of the count word for the caller to
// fill in; either pointer may be null.
uint16_t MakeColorSetHeader(uint16_t* dst, const char* title, const char* note, uint32_t kindAndModel,
                            int16_t rowsPerPage, uint16_t** outCount, uint16_t** outLength) {
  SetAtomHeader(dst, 0, AT_COLOR_SET, kColorSetHeaderWords);
  SetAtomWord(dst, 2, 0);
  SetAtomWord(dst, 3, 0);
  SetAtomString(dst, kSetTitleByte, kSetTitleBytes, title);
  SetAtomString(dst, kSetNoteByte, kSetNoteBytes, note);
  SetAtomWord(dst, kSetKind, uint16_t(kindAndModel));
  SetAtomWord(dst, kSetModel, uint16_t(kindAndModel >> 16));
  SetAtomWord(dst, kSetRows, uint16_t(rowsPerPage));
  if (outCount) *outCount = dst + kSetCount;
  HandOutLength(dst, outLength);
  return kColorSetHeaderWords;
}

uint16_t MakeEntryHeader(uint16_t* dst, uint16_t** outLength, int16_t value) {
  SetAtomHeader(dst, 0, AT_ENTRY, kEntryHeaderWords);
  SetAtomWord(dst, kEntryValue, uint16_t(value));
  HandOutLength(dst, outLength);
  return kEntryHeaderWords;
}

// A bare header with no fields, two words long.
uint16_t MakeEndListAtom(uint16_t* dst) {
  SetAtomHeader(dst, 0, AT_END_LIST, 2);
  return 2;
}

uint16_t MakeLinkFrameAtom(uint16_t* dst, const char* name, const Coord* box, int32_t value) {
  SetAtomHeader(dst, AF_BUILT, AT_LINK_FRAME, kLinkFrameWords);
  // Everything behind the header is cleared first, so any word not filled below is 0 and not left
  // over from the buffer. This must come before the fields are written.
  for (int i = 2; i < kLinkFrameWords; ++i) SetAtomWord(dst, i, 0);
  for (int i = 0; i < 4; ++i) SetAtomWord(dst, kFrameBox + i, uint16_t(box[i]));
  SetAtomLong(dst, kFrameValue, uint32_t(value));

  // The creation time as "Www Mmm dd hh:mm:ss yyyy\n", in English whatever
  // the locale, so that every frame records when it was made.
  static const char kDays[] = "SunMonTueWedThuFriSat";
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // The result is copied at once because localtime hands back storage it may reuse. If it fails,
  // local stays all zero and the text reads as day 0 of January 1900 instead of reading through a
  // null pointer.
  if (const std::tm* t = std::localtime(&now)) local = *t;
  char text[kFrameTimeBytes + 8];
  // Each name is three letters cut from the packed table at three times its index: weekday 2
  // starts at offset 6, "Tue". The remainders keep the indices within the tables for nonnegative
  // values and the year within four digits.
  std::snprintf(text, sizeof text, "%.3s %.3s %2d %02d:%02d:%02d %04d\n", kDays + 3 * (local.tm_wday % 7),
                kMonths + 3 * (local.tm_mon % 12), local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                (local.tm_year + 1900) % 10000);
  // SetAtomString keeps at most kFrameTimeBytes - 1 characters and zero-fills the rest, so the
  // stored time is terminated whatever length the text has.
  SetAtomString(dst, kFrameTimeByte, kFrameTimeBytes, text);
  SetAtomString(dst, kFrameNameByte, kFrameNameBytes, name);
  return kLinkFrameWords;
}
