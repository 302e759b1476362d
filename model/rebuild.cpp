// Conversion of version-1 records. Old records are read through a view that
// knows how many words hold them: a field outside the view marks the
// conversion bad instead of reading on. The output is written through a
// writer that refuses to grow past the largest atom.
#include "model/rebuild.h"

#include <cstring>

#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/drawsettings.h"
#include "model/geometry.h"
#include "model/textservices.h"

namespace {

// Old record types.
enum : uint8_t { OLD_PATH = 2, OLD_TEXT = 3, OLD_SETTINGS = 4, OLD_PALETTE = 5 };
// Child types of the old text line atom.
enum : uint8_t { OLD_FONT = 16, OLD_CHAR = 18, OLD_CHAR_2 = 19, OLD_FILL = 20, OLD_LINE_COLOUR = 21, OLD_LINE_WIDTH = 22 };
constexpr uint8_t kOldSubpathHead = 6, kOldTextLineHead = 11;

// The old path head is 20 words; the fill record follows it.
constexpr uint16_t kOldPathHeadWords = 20;
// The smallest old fill records that hold the fields read for each kind:
// solid colour up to byte 7, gradient up to byte 53, radial up to byte 58,
// pattern the tile box and offsets up to byte 17 and a terminator.
constexpr uint16_t kOldSolidFillWords = 4, kOldGradientWords = 27, kOldRadialWords = 30, kOldPatternWords = 10;
constexpr uint16_t kOldTextLineWords = 13;
// Pattern tiles hold objects that may hold pattern fills again; a file
// cannot nest them deeper than this.
constexpr int kMaxPatternDepth = 8;
// The old settings payload starts at byte 14 of its record.
constexpr int kOldSettingsPayloadByte = 14;

constexpr float kBlackGeneration = 0.5f;

// A run of old words, count words long.
struct OldView {
  const uint16_t* words;
  uint32_t count;
  bool* bad;

  bool Has(uint32_t byteOffset, uint32_t bytes) const {
    if (byteOffset + bytes <= count * 2u) return true;
    *bad = true;
    return false;
  }
  uint8_t Byte(uint32_t at) const { return Has(at, 1) ? AtomByte(words, int(at)) : 0; }
  uint16_t Word(uint32_t at) const { return Has(at, 2) ? uint16_t(Byte(at) | Byte(at + 1) << 8) : 0; }
  int16_t Short(uint32_t at) const { return int16_t(Word(at)); }
  uint32_t Long(uint32_t at) const { return uint32_t(Word(at)) | uint32_t(Word(at + 2)) << 16; }
  // The words from wordOffset on, length words long (clipped and marked bad
  // when they run past this view).
  OldView Sub(uint32_t wordOffset, uint32_t length) const {
    if (wordOffset > count || length > count - wordOffset) {
      *bad = true;
      return OldView{words, 0, bad};
    }
    return OldView{words + wordOffset, length, bad};
  }
};

// The destination and how much of it is taken.
struct Output {
  uint16_t* dst;
  uint32_t used;
  bool* bad;

  // Room for the words about to be written; the result is a single atom in
  // a list block, so it never passes the largest atom.
  bool Room(uint32_t words) {
    if (used + words <= kMaxAtomWords) return true;
    *bad = true;
    return false;
  }
  uint16_t* At() { return dst + used; }
};

// An old display form becomes a ColorValue with black generation 0.5; the
// colour atom is written with its display form recomputed from the value.
void LoadColour(uint16_t* colourAtom, uint8_t kind, uint32_t display) {
  ColorValue value{};
  RgbkToCmyk(display, &value, kBlackGeneration);
  SetAtomHeader(colourAtom, kind, AT_FILL, kSolidFillWords);
  SetAtomColor(colourAtom, kColorDisplayByte, kColorValueByte, value);
}

// The line-style fields shared by the old path head and the old width child.
void LoadLineWidthAndBits(uint16_t width, uint8_t bits) {
  AttributeState& s = CurrentAttributes;
  s.lineWidth = width;
  s.cap = bits & 3;
  s.join = (bits >> 2) & 3;
  s.startEnd = (bits >> 4) & 1;
  s.endEnd = (bits >> 5) & 1;
}

void WriteLineStyle(Output& out, uint8_t kind) {
  if (!out.Room(kLineEffectWords)) return;
  out.used += MakeLineStyleAtom(out.At(), kind);
}

void MakeFill(Output& out, int16_t kind) {
  if (!out.Room(kRadialWords + 2 * kSolidFillWords)) return;
  out.used += MakeFillAtom(out.At(), kind);
}

uint16_t MinimumFillWords(uint8_t kind) {
  switch (kind) {
    case 6: return kOldGradientWords;
    case 7: return kOldRadialWords;
    case 8: return kOldPatternWords;
    default: return kOldSolidFillWords;
  }
}

// The old fill record at the start of a view whose length word says how
// much of the view it takes; bad when that does not fit or is too short for
// the fields its kind reads.
OldView FillRecord(const OldView& from, uint32_t wordOffset, uint8_t kind) {
  OldView head = from.Sub(wordOffset, 2);
  uint16_t length = head.Word(2);
  if (length < MinimumFillWords(kind)) *from.bad = true;
  return from.Sub(wordOffset, length);
}

// Radial centre offsets in percent of the box that holds the fill.
int16_t Percent(int16_t offset, int32_t extent) {
  if (extent < 1) extent = 1;
  return int16_t(100 * int32_t(offset) / extent);
}

void RebuildOldPath(Output& out, const OldView& old, int depth);

// Writes the tile objects of an old pattern record from byte 18 up to the
// record whose type byte is 0; bad when no such record ends them.
void RebuildPatternTiles(Output& out, const OldView& fill, int depth) {
  uint32_t at = 9;  // word of byte 18
  for (;;) {
    if (at >= fill.count) {
      *out.bad = true;  // no end marker inside the fill record
      return;
    }
    OldView rest = fill.Sub(at, fill.count - at);
    uint8_t type = rest.Byte(1);
    if (type == 0) return;
    uint16_t length = rest.Word(2);
    if (length < 2 || length > rest.count) {
      *out.bad = true;
      return;
    }
    OldView tile = rest.Sub(0, length);
    if (type == OLD_PATH) {
      RebuildOldPath(out, tile, depth + 1);
    } else if (out.Room(length)) {
      CopyWords(out.At(), tile.words, length);
      out.used += length;
    }
    if (*out.bad) return;
    at += length;
  }
}

// The fill atoms for an old fill kind; head is the old subpath or text line
// head whose box the radial centre is measured in.
void RebuildOldFill(Output& out, const OldView& head, const OldView& fill, uint8_t kind, uint32_t solid, int depth) {
  AttributeState& s = CurrentAttributes;
  switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: {
      uint8_t newKind = kind == 0 ? FK_NONE : FK_COLOR;
      s.fillKind = newKind;
      LoadColour(s.startColour, newKind, solid);
      MakeFill(out, newKind);
      return;
    }
    case 6: {
      s.fillKind = FK_GRADIENT;
      LoadColour(s.startColour, FK_COLOR, fill.Long(6));
      LoadColour(s.endColour, FK_COLOR, fill.Long(10));
      SetAtomWord(s.gradient, kGradColorCount, 2);
      SetAtomWord(s.gradient, kGradSteps, fill.Word(14));
      SetAtomWord(s.gradient, kGradStartBlend, fill.Word(16));
      SetAtomWord(s.gradient, kGradEndBlend, fill.Word(18));
      SetAtomWord(s.gradient, kGradAngle, fill.Word(52));
      SetAtomWord(s.gradient, kGradFlags, 0);
      MakeFill(out, FK_GRADIENT);
      return;
    }
    case 7: {
      s.fillKind = FK_RADIAL;
      LoadColour(s.startColour, FK_COLOR, fill.Long(6));
      LoadColour(s.endColour, FK_COLOR, fill.Long(10));
      SetAtomWord(s.radial, kRadColorCount, 2);
      SetAtomWord(s.radial, kRadSteps, fill.Word(14));
      SetAtomWord(s.radial, kRadStartBlend, fill.Word(16));
      SetAtomWord(s.radial, kRadEndBlend, fill.Word(18));
      SetAtomByte(s.radial, kRadShapeByte, fill.Byte(58));
      SetAtomWord(s.radial, kRadFlags, 0);
      int16_t cx = 0, cy = 0;
      int boxByte = head.Byte(1) == kOldSubpathHead ? 24 : head.Byte(1) == kOldTextLineHead ? 4 : -1;
      if (boxByte >= 0) {
        int32_t w = int32_t(head.Short(boxByte + 2)) - head.Short(boxByte);
        int32_t h = int32_t(head.Short(boxByte + 6)) - head.Short(boxByte + 4);
        cx = Percent(fill.Short(54), w);
        cy = Percent(fill.Short(56), h);
      }
      SetAtomWord(s.radial, kRadCentreX, uint16_t(cx));
      SetAtomWord(s.radial, kRadCentreY, uint16_t(cy));
      MakeFill(out, FK_RADIAL);
      return;
    }
    case 8: {
      if (depth > kMaxPatternDepth) {
        *out.bad = true;
        return;
      }
      if (!out.Room(kPatternHeaderWords)) return;
      uint16_t* atom = out.At();
      uint32_t start = out.used;
      SetAtomHeader(atom, FK_PATTERN, AT_FILL, 0);
      for (int b = 4; b < 18; ++b) SetAtomByte(atom, b, fill.Byte(uint32_t(b)));
      out.used += kPatternHeaderWords;
      RebuildPatternTiles(out, fill, depth);
      if (*out.bad || !out.Room(3)) return;
      out.used += MakeEndListAtom(out.At());
      SetAtomWord(out.At(), 0, 0);  // the spare word behind the end of the list
      out.used += 1;
      SetAtomLength(out.dst + start, uint16_t(out.used - start));
      s.fillKind = FK_PATTERN;
      return;
    }
    default:
      return;
  }
}

void RebuildOldPath(Output& out, const OldView& old, int depth) {
  if (old.count < kOldPathHeadWords) {
    *old.bad = true;  // shorter than its head
    return;
  }
  if (!out.Room(kInstHeaderWords + kSubpathHeaderWords)) return;
  uint32_t start = out.used;
  out.used += MakePathInstHeader(out.At(), nullptr, old.Short(6));
  uint32_t subpath = out.used;
  uint16_t flags = old.Word(14);
  out.used += MakeSubpathAtom(out.At(), nullptr, int16_t(flags), old.Short(32), old.Short(34), old.Short(36),
                              old.Short(38));

  uint8_t fillKind = uint8_t(old.Word(26));
  uint32_t fillWords = 0;
  OldView head = old.Sub(4, old.count - 4);  // the old subpath head from byte 8
  OldView fill{old.words, 0, old.bad};
  if (fillKind >= 6 && fillKind <= 8) {
    fill = FillRecord(old, kOldPathHeadWords, fillKind);
    fillWords = fill.count;
  }
  if (*old.bad) return;
  if (!(flags & SF_BITMAP)) {
    AttributeState& s = CurrentAttributes;
    uint8_t lineKind = old.Word(20) ? FK_COLOR : FK_NONE;
    s.lineKind = lineKind;
    LoadColour(s.lineColour, lineKind, old.Long(16));
    LoadLineWidthAndBits(old.Word(22), old.Byte(24));
    WriteLineStyle(out, lineKind);
    RebuildOldFill(out, head, fill, fillKind, old.Long(28), depth);
    if (*out.bad) return;
  }

  // The point atoms behind the head and fill are already in the current
  // form; they must be whole atoms that fill the rest of the record.
  OldView points = old.Sub(kOldPathHeadWords + fillWords, old.count - kOldPathHeadWords - fillWords);
  for (uint32_t at = 0; at < points.count;) {
    uint16_t length = points.count - at >= 2 ? AtomWord(points.words, int(at + 1)) : 0;
    if (length < 2 || length > points.count - at) {
      *old.bad = true;
      return;
    }
    at += length;
  }
  if (!out.Room(points.count)) return;
  CopyWords(out.At(), points.words, uint16_t(points.count));
  out.used += points.count;
  SetAtomLength(out.dst + subpath, uint16_t(out.used - subpath));
  SetAtomLength(out.dst + start, uint16_t(out.used - start));
}

// Fills in a font record from a font child: the catalogue font of the
// child's technology with its file name, else the default catalogue font.
void LoadOldFont(const OldView& child) {
  char fileName[10] = {};
  char technology[4] = {};
  for (int i = 0; i < 9; ++i) fileName[i] = char(child.Byte(8 + uint32_t(i)));
  for (int i = 0; i < 3; ++i) technology[i] = char(child.Byte(17 + uint32_t(i)));
  FontCatalogEntry entry{};
  entry.id = kNoFontId;
  if (std::strcmp(technology, "SPD") == 0)
    TextServices.findFontByFile('B', fileName, &entry);
  else if (std::strcmp(technology, "TTF") == 0)
    TextServices.findFontByFile('T', fileName, &entry);
  else if (std::strcmp(technology, "PFB") == 0)
    TextServices.findFontByFile('A', fileName, &entry);
  if (entry.id == kNoFontId) TextServices.setDefaultCatalogFont(&entry);
  CurrentFont = entry;
}

void RebuildOldText(Output& out, const OldView& old) {
  OldView lineHead = old.Sub(4, 2);
  OldView line = old.Sub(4, lineHead.Word(2));  // the old line atom from byte 8
  if (line.count < kOldTextLineWords) *old.bad = true;
  if (*old.bad || !out.Room(kInstHeaderWords + kTextLineHeaderWords)) return;

  uint32_t start = out.used;
  out.used += MakeTextInstHeader(out.At(), nullptr, old.Short(6));
  CurrentTextSetting = line.Word(14);
  uint32_t lineStart = out.used;
  out.used += MakeTextLineAtom(out.At(), nullptr, line.Short(4), PackPoint(line.Short(6), line.Short(8)),
                               line.Short(10), PackPoint(line.Short(22), line.Short(24)));
  uint8_t runByte = line.Byte(12);
  int16_t r3 = line.Short(16), r1 = line.Short(18), r2 = line.Short(20);

  AttributeState& s = CurrentAttributes;
  uint32_t at = 13;  // byte 34 of the record: the first child
  while (at < line.count && !*out.bad) {
    OldView rest = line.Sub(at, line.count - at);
    uint16_t length = rest.Word(2);
    if (length < 2 || length > rest.count) {
      *old.bad = true;
      return;
    }
    OldView child = rest.Sub(0, length);
    at += length;
    switch (child.Byte(1)) {
      case OLD_FONT:
        LoadOldFont(child);
        if (!*old.bad && out.Room(kTextRunWords))
          out.used += MakeTextRunAtom(out.At(), child.Short(4), 0, &CurrentFont, r1, r2, r3, runByte, 1.0, 0, 0);
        break;
      case OLD_CHAR:
      case OLD_CHAR_2: {
        Coord x = child.Short(4), y = child.Short(6);
        int16_t advance = child.Short(16);
        uint16_t code = child.Word(18);
        if (!*old.bad && out.Room(kTextCharWords)) out.used += MakeTextCharAtom(out.At(), AT_TEXT_CHAR, x, y, advance, code);
        break;
      }
      case OLD_FILL: {
        uint8_t kind = child.Byte(0);
        OldView fill = FillRecord(child, 0, kind);
        if (!*old.bad) RebuildOldFill(out, line, fill, kind, fill.Long(4), 0);
        break;
      }
      case OLD_LINE_COLOUR: {
        uint8_t lineKind = child.Byte(0) ? FK_COLOR : FK_NONE;
        s.lineKind = lineKind;
        LoadColour(s.lineColour, lineKind, child.Long(4));
        if (at < line.count) {
          OldView next = line.Sub(at, line.count - at);
          uint16_t nextLength = next.Word(2);
          if (next.Byte(1) == OLD_LINE_WIDTH && nextLength >= 2 && nextLength <= next.count) {
            OldView width = next.Sub(0, nextLength);
            LoadLineWidthAndBits(width.Word(4), width.Byte(7));
            at += nextLength;
          }
        }
        if (!*old.bad) WriteLineStyle(out, lineKind);
        break;
      }
      case OLD_LINE_WIDTH:
        LoadLineWidthAndBits(child.Word(4), child.Byte(7));
        if (!*old.bad) WriteLineStyle(out, uint8_t(s.lineKind));
        break;
      default:
        break;
    }
  }
  if (*old.bad || *out.bad) return;
  SetAtomLength(out.dst + lineStart, uint16_t(out.used - lineStart));
  SetAtomLength(out.dst + start, uint16_t(out.used - start));
}

void RebuildOldPalette(Output& out, const OldView& old) {
  OldView head = old.Sub(5, old.count - 5);  // the old head from byte 10
  uint8_t kind = old.Byte(16);
  OldView fill = FillRecord(old, 8, kind);
  if (*old.bad || !out.Room(kPaletteHeaderWords + kEntryHeaderWords)) return;
  uint32_t start = out.used;
  out.used += MakePaletteHeader(out.At(), nullptr);
  uint32_t entry = out.used;
  out.used += MakeEntryHeader(out.At(), nullptr, 3);
  RebuildOldFill(out, head, fill, kind, fill.Long(4), 0);
  if (*out.bad) return;
  SetAtomLength(out.dst + entry, uint16_t(out.used - entry));
  SetAtomLength(out.dst + start, uint16_t(out.used - start));
}

void RebuildOldSettings(Output& out, const OldView& old) {
  if (!old.Has(kOldSettingsPayloadByte, kOldSettingsBytes)) return;
  constexpr uint16_t kEntryWords = kEntryHeaderWords + kDrawingSettingsWords;
  constexpr uint16_t kRecordWords = kSettingsHeaderWords + kEntryWords;
  if (!out.Room(kRecordWords)) return;
  uint16_t* record = out.At();
  MakeSettingsHeader(record, nullptr);
  SetAtomWord(record, 3, 0);
  MakeEntryHeader(record + kSettingsHeaderWords, nullptr, 1);
  uint8_t oldPayload[kOldSettingsBytes];
  std::memcpy(oldPayload, reinterpret_cast<const uint8_t*>(old.words) + kOldSettingsPayloadByte, kOldSettingsBytes);
  uint8_t payload[kDrawingSettingsBytes] = {};
  ConvertOldSettings(payload, oldPayload);
  std::memcpy(record + kSettingsHeaderWords + kEntryHeaderWords, payload, kDrawingSettingsBytes);
  SetAtomLength(record, kRecordWords);
  SetAtomLength(record + kSettingsHeaderWords, kEntryWords);
  out.used += kRecordWords;
}

bool CopiedUnchanged(uint8_t type) {
  return type == 0 || type == 1 || (type >= AT_END_LIST && type <= AT_LINE_STYLE) || type == AT_HEAD_DOCUMENT ||
         type == AT_HEAD || type == AT_END;
}

}  // namespace

uint16_t AtomRebuild(uint16_t* dst, const uint16_t* record) {
  uint8_t type = AtomTypeByte(record);
  uint16_t length = AtomLength(record);
  if (length < 2 || length > kMaxAtomWords) return kRebuildBadRecord;
  if (CopiedUnchanged(type)) {
    CopyWords(dst, record, length);
    return 1;
  }
  bool bad = false;
  OldView old{record, length, &bad};
  Output out{dst, 0, &bad};
  // Each converter loads the old values into the current attributes; the
  // compaction saves and restores them around the whole list.
  switch (type) {
    case OLD_PATH: RebuildOldPath(out, old, 0); break;
    case OLD_TEXT: RebuildOldText(out, old); break;
    case OLD_SETTINGS: RebuildOldSettings(out, old); break;
    case OLD_PALETTE: RebuildOldPalette(out, old); break;
    default: return 0;
  }
  return bad ? kRebuildBadRecord : 1;
}

uint16_t ConvertOldSettings(uint8_t* p, const uint8_t* old) {
  // The current settings, reserved bytes as zeros, then the old values over them.
  uint16_t current[kDrawingSettingsWords] = {};
  GatherSettings(current);
  std::memcpy(p, current, kDrawingSettingsBytes);
  auto copy = [&](int to, int from, int last) { std::memcpy(p + to, old + from, size_t(last - from + 1)); };
  copy(0, 0, 15);
  p[16] = old[862] & 1;
  p[17] = 0;
  copy(22, 16, 49);
  copy(56, 52, 53);
  copy(58, 56, 57);
  copy(338, 58, 65);
  p[346] = p[347] = 0;
  copy(348, 66, 95);
  std::memset(p + 378, 0, 586 - 378);
  copy(586, 372, 419);
  copy(634, 426, 461);
  copy(670, 468, 471);
  copy(674, 480, 499);
  copy(694, 500, 527);
  // Bytes 722 on keep the current font record that GatherSettings wrote.
  copy(809, 612, 653);
  copy(851, 656, 665);
  copy(861, 668, 677);
  copy(871, 680, 691);

  // With the slide border shown, the slide is the smallest rectangle of the
  // slide's aspect that holds the page.
  if (p[16]) {
    auto word = [&](int at) { return int16_t(p[at] | p[at + 1] << 8); };
    double r = word(6) ? 0.666666 : 1.5;
    double w = word(2), h = word(4);
    Coord slideW, slideH;
    if (w / h <= r) {
      slideW = RoundToShort(h * r);
      slideH = Coord(h);
    } else {
      slideW = Coord(w);
      slideH = RoundToShort(w / r);
    }
    p[18] = uint8_t(slideW);
    p[19] = uint8_t(uint16_t(slideW) >> 8);
    p[20] = uint8_t(slideH);
    p[21] = uint8_t(uint16_t(slideH) >> 8);
  }
  return kDrawingSettingsWords;
}
