#include "exchange/aireader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/bytes.h"
#include "base/coord.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "exchange/drawstate.h"
#include "exchange/importsink.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/documentrecord.h"
#include "model/geometry.h"
#include "model/textservices.h"
#include "render/textfile.h"
#include "text/catalog.h"

namespace {

constexpr uint16_t kTextBuildFailed = 0x8201;
constexpr uint16_t kBufferLocked = 2;
constexpr uint16_t kOperandMismatch = 3;
constexpr int16_t kOperand = -1;

// What the file's first bytes say about what comes before the PostScript.
constexpr uint8_t kDosEpsMark[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr LONG kMacBinaryHeaderBytes = 128;
constexpr UINT kHeaderProbeBytes = 30;
constexpr int kLineEndProbeBytes = 50;
constexpr char kPostScriptMark[] = "%!PS-Adobe";
constexpr size_t kPostScriptMarkChars = sizeof kPostScriptMark - 1;
constexpr char kIllustratorProcSet[] = "Adobe_Illustrator";

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

// Atoms of imported paths carry this flag, as the other converters' do.
constexpr int16_t kImportedPointFlags = 0x80;

// The text block collects the lines of one Illustrator text block, each
// ending with a carriage return, behind which a terminating zero stays.
constexpr size_t kTextBlockBytes = 1392;
constexpr size_t kTextPieceChars = 252;
constexpr int16_t kStartTextSize = 192;
constexpr double kTenthsPerRadian = 572.9577951;
constexpr double kTwoPi = 6.283185307179586;

// Words of a LineStyleAtom or solid fill atom that an import sets itself.
using ColourAtom = uint16_t[kSolidFillWords];

// ---- Reading numbers -------------------------------------------------------------

// Reads operands the way "%f", "%d" and "%s" do, never past the text's end.
class OperandScanner {
 public:
  explicit OperandScanner(const char* text) : at_(text) {}
  bool Real(float* out) {
    char* end = nullptr;
    float v = std::strtof(at_, &end);
    if (end == at_) return false;
    at_ = end;
    *out = v;
    return true;
  }
  bool Int(int* out) {
    char* end = nullptr;
    long v = std::strtol(at_, &end, 10);
    if (end == at_) return false;
    at_ = end;
    *out = int(std::clamp(v, -32768L, 32767L));
    return true;
  }
  // A word of at most size - 1 characters; the rest of a longer one is passed over.
  bool Word(char* out, size_t size) {
    while (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n') ++at_;
    if (!*at_) return false;
    size_t n = 0;
    for (; *at_ && *at_ != ' ' && *at_ != '\t' && *at_ != '\r' && *at_ != '\n'; ++at_)
      if (n + 1 < size) out[n++] = *at_;
    out[n] = 0;
    return true;
  }
  int Reals(float* out, int count) {
    int n = 0;
    while (n < count && Real(out + n)) ++n;
    return n;
  }

 private:
  const char* at_;
};

// A real made a 16-bit value: truncated, held to the range, NaN as 0.
int16_t ClampToShort(double v) {
  if (!(v == v)) return 0;
  return int16_t(std::clamp(std::trunc(v), -32768.0, 32767.0));
}
// A real made a byte 0..255 after rounding, as the colour forms are.
uint8_t ColourByte(double v) { return uint8_t(std::clamp(std::trunc(v + 0.5), 0.0, 255.0)); }
uint8_t InkAmount(double v) { return uint8_t(std::clamp(std::trunc(v * 200 + 0.5), 0.0, 200.0)); }
// An ink of the file, from 0 to 1.
double Ink(float v) { return v == v ? std::clamp(double(v), 0.0, 1.0) : 0.0; }

// ---- The reader's state ------------------------------------------------------------

struct PointF {
  float x, y;
};

struct PathState {
  bool open = false;
  bool full = false;         // a segment was refused at the object's limit
  bool newContour = false;   // a move-to came while the path was open
  PointF current{}, subpathStart{}, lastEnd{};
  uint16_t startAtom = 0;    // word of the current contour's start atom in the buffer
};

struct AiTextState {
  int16_t size = kStartTextSize;
  int16_t leading = 0;
  int16_t tracking = 0;
  int16_t alignment = 0;
  float rotation = 0;
  int16_t angle = 0;
  Coord x = 0, y = 0;              // where the next placed text goes
  Coord originX = 0, originY = 0;  // the block's origin
  int32_t linesPlaced = 0;         // lines of the block placed so far
  float matrix[6] = {1, 0, 0, 1, 0, 0};
  float scaleX = 1, scaleY = 1;
  bool attributesSaved = false;
  uint16_t savedFillKind = 0, savedLineKind = 0;
  ColourAtom savedFill{}, savedLine{};
  char block[kTextBlockBytes] = {};
  size_t blockLength = 0;
};

struct AiReader {
  HFILE file = HFILE_ERROR;
  LONG fileSize = 0;
  LONG position = 0;  // bytes taken from the file so far
  Coord offsetX = 0, offsetY = 0;
  std::string operands;
  PathState path;
  AiTextState text;
};

// ---- Points --------------------------------------------------------------------------

// 16 drawing units a point, from the page's lower-left corner, moved by the
// offsets that centre the bounding box on the page; held to 16 bits.
Coord MapCoord(float v, Coord offset) {
  if (!(v == v)) return 0;
  double units = std::trunc(double(v) * kUnitsPerPoint) - offset - kPageBias;
  return ClampToShort(units);
}
CoordPoint MapPoint(const AiReader& r, PointF p) { return {MapCoord(p.x, r.offsetX), MapCoord(p.y, r.offsetY)}; }
uint32_t PackMapped(const AiReader& r, PointF p) {
  CoordPoint c = MapPoint(r, p);
  return PackPoint(c.x, c.y);
}

// ---- Colours -------------------------------------------------------------------------

// A solid colour atom of kind 10 whose display form is the one the file's
// inks give (each byte rounded), beside its colour value.
void SetCmykAtom(uint16_t* atom, float c, float m, float y, float k) {
  const double cyan = Ink(c), magenta = Ink(m), yellow = Ink(y), black = Ink(k);
  SetAtomHeader(atom, FK_COLOR, AT_FILL, kSolidFillWords);
  DisplayColor d{};
  d.red = ColourByte((1 - cyan) * 255);
  d.green = ColourByte((1 - magenta) * 255);
  d.blue = ColourByte((1 - yellow) * 255);
  d.black = ColourByte(black * 255);
  SetAtomDisplayColor(atom, kColorDisplayByte, d);
  ColorValue v{InkAmount(magenta), InkAmount(cyan), InkAmount(black), InkAmount(yellow), 200, 128};
  SetAtomColorValue(atom, kColorValueByte, v);
}

void SetAiFillCmyk(float c, float m, float y, float k) {
  CurrentAttributes.fillKind = FK_COLOR;
  SetCmykAtom(CurrentAttributes.startColour, c, m, y, k);
}
void SetAiStrokeCmyk(float c, float m, float y, float k) {
  CurrentAttributes.lineKind = FK_COLOR;
  SetCmykAtom(CurrentAttributes.lineColour, c, m, y, k);
}

// The atom constructors work the display form out of the colour value again,
// which its rounding to 0..200 can move by a step; the objects keep the
// display form the file's inks gave.
void KeepDisplayForms(uint16_t* from, const uint16_t* end) {
  const AttributeState& a = CurrentAttributes;
  while (from < end && AtomLength(from) > 0 && from + AtomLength(from) <= end) {
    const uint8_t type = AtomTypeByte(from), kind = AtomFlagByte(from);
    if (type == AT_LINE_STYLE && AtomLength(from) >= kLineStyleWords)
      SetAtomDisplayColor(from, kLineColorDisplayByte, AtomDisplayColor(a.lineColour, kColorDisplayByte));
    else if (type == AT_FILL && kind == FK_COLOR && AtomLength(from) == kSolidFillWords)
      SetAtomDisplayColor(from, kColorDisplayByte, AtomDisplayColor(a.startColour, kColorDisplayByte));
    from += AtomLength(from);
  }
}

// ---- Paths ---------------------------------------------------------------------------

// A path stops growing before the object would pass a list block; the
// first refused atom says so once, the object keeps what it has.
bool Room(PathState& p, uint16_t words) {
  const ImportObject& o = OpenImportObject;
  if (!o.buffer || p.full) return false;
  if (uint32_t(o.objectLength) + words <= kMaxAtomWords) return true;
  p.full = true;
  MessageBoxById(IDS_CAP_IMPORT, IDS_TOO_MANY_POINTS, nullptr, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void AppendStartAtom(AiReader& r, PointF at) {
  ImportObject& o = OpenImportObject;
  if (!Room(r.path, kPointWords)) return;
  r.path.startAtom = o.position;
  GrowImportObject(MakeMoveToAtom(o.buffer + o.position, PackMapped(r, at), kImportedPointFlags));
}

void SetStartType(const PathState& p, uint8_t type) {
  if (OpenImportObject.buffer && p.startAtom) SetAtomTypeByte(OpenImportObject.buffer + p.startAtom, type);
}

enum class Segment { kLine, kCurve };

void AiAddSegment(AiReader& r, Segment kind, PointF start, PointF c1, PointF c2, PointF end) {
  PathState& p = r.path;
  ImportObject& o = OpenImportObject;
  p.lastEnd = end;
  if (!p.open) {
    const PointF current = p.current;
    p = PathState{};
    p.current = current;
    p.open = true;
    p.lastEnd = end;
    p.subpathStart = start;
    SetDrawingSaved(0);
    // A buffer that cannot be locked (an error box said so) takes nothing.
    if (BeginImportObject() == 0) {
      KeepDisplayForms(o.lineStyle, o.buffer + o.position);
      AppendStartAtom(r, start);
    }
  } else if (p.newContour) {
    // A move-to leaves the contour before it open and starts another one in
    // the same path.
    SetStartType(p, AT_START_POINT);
    p.subpathStart = start;
    AppendStartAtom(r, start);
  }
  p.newContour = false;
  if (kind == Segment::kLine) {
    if (Room(p, kPointWords))
      GrowImportObject(MakeLineToAtom(o.buffer + o.position, PackMapped(r, end), kImportedPointFlags));
    return;
  }
  if (!Room(p, kCurveWords)) return;
  const CoordPoint s = MapPoint(r, start), a = MapPoint(r, c1), b = MapPoint(r, c2), e = MapPoint(r, end);
  GrowImportObject(MakeCurveToAtom(o.buffer + o.position, PackPoint(e.x, e.y), PackPoint(a.x, a.y),
                                   PackPoint(b.x, b.y), BezierLevel(s, a, b, e), kImportedPointFlags));
}

void AiCloseSubpath(AiReader& r) {
  PathState& p = r.path;
  if (p.lastEnd.x != p.subpathStart.x || p.lastEnd.y != p.subpathStart.y)
    AiAddSegment(r, Segment::kLine, p.lastEnd, {}, {}, p.subpathStart);
  SetStartType(p, AT_MOVE_TO);
}

void AiEndPath(AiReader& r) {
  r.path.open = false;
  EndImportObject();
}

// Codes N 0, n 1, S 2, s 3, F 4, f 5, B 6, b 7: bit 0 close, bit 1 stroke,
// bit 2 fill.
void AiPaintPath(AiReader& r, int code) {
  if (!r.path.open) return;
  // A move-to without a segment after it opened no contour.
  r.path.newContour = false;
  if (code & 1)
    AiCloseSubpath(r);
  else
    SetStartType(r.path, AT_START_POINT);
  const ImportObject& o = OpenImportObject;
  if (o.buffer) {
    SetAtomFlagByte(o.fill, uint8_t((code & 4) ? CurrentAttributes.fillKind : uint16_t(FK_NONE)));
    SetAtomFlagByte(o.lineStyle, uint8_t((code & 2) ? CurrentAttributes.lineKind : uint16_t(FK_NONE)));
  }
  AiEndPath(r);
}

// ---- Text ----------------------------------------------------------------------------

void SelectAiFont(AiReader& r, const char* name, float size, float leading, float tracking, int alignment) {
  AiTextState& t = r.text;
  t.size = ClampToShort(kUnitsPerPoint * size);
  t.leading = ClampToShort(kUnitsPerPoint * leading);
  t.tracking = ClampToShort(kUnitsPerPoint * tracking);
  t.alignment = int16_t(alignment);
  TextDrawingSettings spacing = TextSettings;
  spacing.words[0] = spacing.words[1] = spacing.words[2] = spacing.words[3] = 0;
  SetTextSettings(spacing);

  // The file names the re-encoded font, "/_" and the PostScript name.
  const char* psName = std::strlen(name) >= 2 ? name + 2 : "";
  FontCatalogEntry entry = CurrentFont;
  entry.id = kNoFontId;
  if (*psName) FindAtmFontByPostScriptName(psName, &entry);
  char section[kSettingNameChars], key[kSettingNameChars * 4];
  if (*psName && entry.id == kNoFontId) {
    key[0] = 0;
    LoadStringInto(IDS_SECTION_TRUETYPE_FONT_NAMES, section, sizeof section);
    FindProfileKeyByValue(section, kSettingsFile, "", key, sizeof key, psName);
    if (key[0]) FindTrueTypeFontByStyleName(key, &entry);
  }
  if (*psName && entry.id == kNoFontId) {
    key[0] = 0;
    LoadStringInto(IDS_SECTION_FONT_NAMES, section, sizeof section);
    FindProfileKeyByValue(section, kSettingsFile, "", key, sizeof key, psName);
    if (key[0]) FindSpeedoFontByFile(key, &entry);
  }
  if (entry.id == kNoFontId) {
    entry = CurrentFont;
    SetDefaultCatalogFont(&entry);
  }
  CurrentFont = entry;
  const char family = GetCatalogFontFamily(entry.technology, &entry);
  CurrentFontFamily = uint8_t(family == ' ' ? 0 : family);
}

int16_t ScaledSize(int16_t value, double s) {
  return int16_t(uint16_t(std::clamp(std::trunc(uint16_t(value) * s), 0.0, 65535.0)));
}

// Where the next text goes: one leading below the lines placed so far, down
// the block's turned lines.
void MoveTextPosition(AiTextState& t) {
  const double down = double(t.linesPlaced) * TextSettings.words[2];
  t.x = ClampToShort(t.originX + down * std::sin(double(t.rotation)));
  t.y = ClampToShort(t.originY - down * std::cos(double(t.rotation)));
}

void BeginAiText(AiReader& r, char op) {
  AiTextState& t = r.text;
  AttributeState& a = CurrentAttributes;
  t.savedFillKind = a.fillKind;
  t.savedLineKind = a.lineKind;
  std::copy(a.startColour, a.startColour + kSolidFillWords, t.savedFill);
  std::copy(a.lineColour, a.lineColour + kSolidFillWords, t.savedLine);
  t.attributesSaved = true;

  float m[6] = {1, 0, 0, 1, 0, 0};
  if (!r.operands.empty()) OperandScanner(r.operands.c_str() + 1).Reals(m, 6);
  std::copy(m, m + 6, t.matrix);
  const double sx = std::hypot(double(m[0]), double(m[1])), sy = std::hypot(double(m[2]), double(m[3]));
  double rotation = 0;
  if (sx > 0 && std::isfinite(sx)) {
    rotation = std::acos(std::clamp(m[0] / sx, -1.0, 1.0));
    if (m[1] / sx < 0) rotation = kTwoPi - rotation;
  }
  t.rotation = float(rotation);
  t.angle = ClampToShort(double(t.rotation) * kTenthsPerRadian);
  t.scaleX = float(sx);
  t.scaleY = float(sy);
  const double s = std::min(sx, sy);
  if (s > 0) {
    t.size = ScaledSize(t.size, s);
    t.leading = ScaledSize(t.leading, s);
    t.tracking = ScaledSize(t.tracking, s);
  }
  TextDrawingSettings spacing = TextSettings;
  spacing.words[2] = t.leading;
  spacing.words[0] = t.tracking;
  SetTextSettings(spacing);
  t.originX = t.x = MapCoord(m[4], r.offsetX);
  t.originY = t.y = MapCoord(m[5], r.offsetY);
  t.linesPlaced = 0;
  if (op == 'e' || op == 'o') a.lineKind = FK_NONE;
  if (op == 'o' || op == 'r') a.fillKind = FK_NONE;
}

uint16_t PlaceAiText(AiReader& r) {
  AiTextState& t = r.text;
  if (t.blockLength == 0) return 0;
  // The text is built where an open path lies in the buffer: the path is
  // finished first, as at the end of the body.
  if (r.path.open) AiEndPath(r);
  const int32_t lines = int32_t(std::count(t.block, t.block + t.blockLength, char(kCarriageReturn)));
  t.blockLength = 0;
  auto* buffer = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  if (!buffer) {
    t.block[0] = 0;
    return kBufferLocked;
  }
  SetDrawingSaved(0);
  uint16_t result = kTextBuildFailed;
  if (BuildImportedText(buffer, t.x, t.y, t.angle, uint8_t(t.alignment), t.size, t.block)) {
    uint16_t* object = buffer + 1;
    KeepDisplayForms(object + kInstHeaderWords + kTextLineHeaderWords, object + AtomLength(object));
    t.linesPlaced += lines;
    MoveTextPosition(t);
    InsertImportedObject();
    result = 0;
  }
  GlobalUnlock(AtomBuffer);
  t.block[0] = 0;
  return result;
}

// A piece that no longer fits behind the text collected places that text
// and begins the block afresh.
uint16_t AppendAiText(AiReader& r, const char* piece, size_t length) {
  AiTextState& t = r.text;
  uint16_t result = 0;
  if (kTextBlockBytes - t.blockLength <= length + 1) result = PlaceAiText(r);
  std::memcpy(t.block + t.blockLength, piece, length);
  t.blockLength += length;
  t.block[t.blockLength++] = char(kCarriageReturn);
  t.block[t.blockLength] = 0;
  return result;
}

uint16_t AddAiTextLine(AiReader& r) {
  const std::string& s = r.operands;
  const size_t open = s.find('('), close = s.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close <= open) return kOperandMismatch;
  size_t length = std::min(close - open - 1, kTextPieceChars);
  // A zero byte from an escape ends the text there.
  length = strnlen(s.c_str() + open + 1, length);
  return AppendAiText(r, s.c_str() + open + 1, length);
}

uint16_t EndAiText(AiReader& r) {
  AiTextState& t = r.text;
  uint16_t result = PlaceAiText(r);
  t.blockLength = 0;
  t.block[0] = 0;
  if (t.attributesSaved) {
    AttributeState& a = CurrentAttributes;
    a.fillKind = t.savedFillKind;
    a.lineKind = t.savedLineKind;
    std::copy(t.savedFill, t.savedFill + kSolidFillWords, a.startColour);
    std::copy(t.savedLine, t.savedLine + kSolidFillWords, a.lineColour);
    t.attributesSaved = false;
  }
  return result;
}

// ---- Operators ---------------------------------------------------------------------------

uint16_t ReadPoints(const AiReader& r, float* out, int count) {
  return OperandScanner(r.operands.c_str()).Reals(out, count) == count ? 0 : kOperandMismatch;
}

uint16_t AiSegmentOperator(AiReader& r, char op) {
  float v[6];
  PathState& p = r.path;
  const PointF from = p.current;
  switch (op) {
    case 'l':
      if (ReadPoints(r, v, 2)) return kOperandMismatch;
      p.current = {v[0], v[1]};
      AiAddSegment(r, Segment::kLine, from, {}, {}, p.current);
      return 0;
    case 'c':
      if (ReadPoints(r, v, 6)) return kOperandMismatch;
      p.current = {v[4], v[5]};
      AiAddSegment(r, Segment::kCurve, from, {v[0], v[1]}, {v[2], v[3]}, p.current);
      return 0;
    case 'v':
      if (ReadPoints(r, v, 4)) return kOperandMismatch;
      p.current = {v[2], v[3]};
      AiAddSegment(r, Segment::kCurve, from, from, {v[0], v[1]}, p.current);
      return 0;
    default:  // 'y'
      if (ReadPoints(r, v, 4)) return kOperandMismatch;
      p.current = {v[2], v[3]};
      AiAddSegment(r, Segment::kCurve, from, {v[0], v[1]}, p.current, p.current);
      return 0;
  }
}

uint16_t AiColourOperator(AiReader& r, char op) {
  float v[4];
  if (op == 'g' || op == 'G') {
    if (ReadPoints(r, v, 1)) return kOperandMismatch;
    v[3] = 1 - float(Ink(v[0]));
    v[0] = v[1] = v[2] = 0;
  } else if (ReadPoints(r, v, 4)) {
    return kOperandMismatch;
  }
  if (op == 'g' || op == 'k' || op == 'x')
    SetAiFillCmyk(v[0], v[1], v[2], v[3]);
  else
    SetAiStrokeCmyk(v[0], v[1], v[2], v[3]);
  return 0;
}

uint16_t AiFontOperator(AiReader& r) {
  OperandScanner in(r.operands.c_str());
  char name[kAiLineBytes];
  float size = 0, leading = 0, tracking = 0;
  int alignment = 0;
  if (!in.Word(name, sizeof name) || !in.Real(&size) || !in.Real(&leading) || !in.Real(&tracking) ||
      !in.Int(&alignment))
    return kOperandMismatch;
  SelectAiFont(r, name, size, leading, tracking, alignment);
  return 0;
}

int PaintCode(char op) {
  static const char kCodes[] = "NnSsFfBb";
  return int(std::strchr(kCodes, op) - kCodes);
}

uint16_t DispatchAiOperator(AiReader& r, char op) {
  float v;
  int n;
  switch (op) {
    case 'm': {
      float at[2];
      if (ReadPoints(r, at, 2)) return kOperandMismatch;
      r.path.current = {at[0], at[1]};
      if (r.path.open) r.path.newContour = true;
      return 0;
    }
    case 'l': case 'L': return AiSegmentOperator(r, 'l');
    case 'c': case 'C': return AiSegmentOperator(r, 'c');
    case 'v': case 'V': return AiSegmentOperator(r, 'v');
    case 'y': case 'Y': return AiSegmentOperator(r, 'y');
    case 'N': case 'n': case 'S': case 's': case 'F': case 'f': case 'B': case 'b':
      AiPaintPath(r, PaintCode(op));
      return 0;
    case 'g': case 'G': case 'k': case 'K': case 'x': case 'X':
      return AiColourOperator(r, op);
    case 'w':
      if (ReadPoints(r, &v, 1)) return kOperandMismatch;
      CurrentAttributes.lineWidth = uint16_t(std::clamp(std::trunc(v == v ? double(v) * kUnitsPerPoint : 0.0), 0.0, 32767.0));
      return 0;
    case 'j':
    case 'J':
      if (!OperandScanner(r.operands.c_str()).Int(&n)) return kOperandMismatch;
      (op == 'j' ? CurrentAttributes.join : CurrentAttributes.cap) = uint8_t(n == 1 || n == 2 ? n : 0);
      return 0;
    case 'z': return AiFontOperator(r);
    case 'a': case 'e': case 'o': case 'r':
      BeginAiText(r, op);
      return 0;
    case 't': return AddAiTextLine(r);
    case 'T': return EndAiText(r);
    default:  // i and M (whose operand is not checked), d, u, U, Z and the letters without a meaning
      return 0;
  }
}

int16_t DispatchAiToken(AiReader& r, const char* token) {
  if (IsAiOperand(token)) return kOperand;
  return int16_t(DispatchAiOperator(r, token[0]));
}

// ---- Lines ---------------------------------------------------------------------------

// The next line without its one or two line-end characters; null at the end
// of the file.
char* ReadAiLine(AiReader& r, char* line) {
  if (!ReadTextLine(line, kAiLineBytes, r.file)) return nullptr;
  size_t n = std::strlen(line);
  r.position += LONG(n);
  for (int i = 0; i < 2 && n > 0 && (line[n - 1] == char(kCarriageReturn) || line[n - 1] == char(kLineFeed)); ++i)
    line[--n] = 0;
  return line;
}

bool StartsWith(const char* line, const char* prefix) { return std::strncmp(line, prefix, std::strlen(prefix)) == 0; }

// The text from the 1-based character on, or "" for a shorter line.
const char* From(const char* line, size_t character) {
  return std::strlen(line) >= character - 1 ? line + character - 1 : "";
}

bool NamesIllustratorProcSet(const char* text) {
  char name[kAiLineBytes];
  return OperandScanner(text).Word(name, sizeof name) && StartsWith(name, kIllustratorProcSet);
}

uint16_t ReadIllustratorHeader(AiReader& r) {
  bool illustrator = false;
  char line[kAiLineBytes];
  while (ReadAiLine(r, line)) {
    if (!line[0] || StartsWith(line, "%%Title")) continue;
    if (StartsWith(line, "%%Bounding")) {
      float box[4];
      if (OperandScanner(From(line, 15)).Reals(box, 4) != 4) return kAiReadError;
      const double centreY = std::trunc((double(box[3]) + box[1]) * kUnitsPerPoint * 0.5);
      const double centreX = std::trunc((double(box[2]) + box[0]) * kUnitsPerPoint * 0.5);
      r.offsetY = ClampToShort(centreY - CurrentPrintSettings.pageHeight / 2);
      r.offsetX = ClampToShort(centreX - CurrentPrintSettings.pageWidth / 2);
    } else if (StartsWith(line, "%%IncludeResource")) {
      illustrator = illustrator || NamesIllustratorProcSet(From(line, 28));
    } else if (StartsWith(line, "%%DocumentProcSets") || StartsWith(line, "%%BeginProcSet")) {
      if (const char* colon = std::strchr(line, ':'))
        illustrator = illustrator || NamesIllustratorProcSet(colon + 1);
    } else if (StartsWith(line, "%%EndSetup") || StartsWith(line, "%%EndProlog") || StartsWith(line, "%%EOF")) {
      return illustrator ? kAiImported : kAiIncompatible;
    }
  }
  return kAiReadError;
}

void ReadBodyLine(AiReader& r, const char* line) {
  char token[kAiLineBytes];
  PsLineScan scan{line};
  while (NextPsToken(&scan, token, sizeof token)) {
    int16_t result = DispatchAiToken(r, token);
    if (result == kOperand) {
      if (!r.operands.empty()) r.operands += ' ';
      r.operands += token;
    } else if (result == 0) {
      r.operands.clear();
    } else {
      return;  // a failed operator abandons the rest of the line
    }
  }
}

uint16_t ReadIllustratorBody(AiReader& r) {
  SetAiFillCmyk(0, 0, 0, 1);
  SetAiStrokeCmyk(0, 0, 0, 1);
  r.path = PathState{};
  char line[kAiLineBytes];
  while (ReadAiLine(r, line)) {
    r.operands.clear();
    if (!line[0]) continue;
    if (line[0] == '%') {
      if (StartsWith(line, "%%Trailer")) break;
      continue;
    }
    ReadBodyLine(r, line);
    CheckUserAbort();
    ShowReadoutProgress(0, r.position, r.fileSize);
  }
  if (r.path.open) AiEndPath(r);
  return kAiImported;
}

// The character a backslash and a letter stand for in a string; 0 for none.
char NamedEscape(char letter) {
  switch (letter) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

// The drawing state saved for one import and put back on every way out.
struct KeptImportState {
  KeptImportState() { SaveDrawingState(); }
  ~KeptImportState() { RestoreDrawingState(); }
  KeptImportState(const KeptImportState&) = delete;
  KeptImportState& operator=(const KeptImportState&) = delete;
};

}  // namespace

// ---- Entry points --------------------------------------------------------------------

bool IsAiOperand(const char* token) {
  const uint8_t c = uint8_t(token[0]);
  if (c == 0 || (c >= '0' && c <= '9') || c == '(' || token[1] != 0) return true;
  return c <= 64 || c == 'D' || c == 'E' || c == 'P' || (c >= '[' && c <= '_') || (c >= '{' && c <= '}') ||
         c >= 127;
}

char* NextPsToken(PsLineScan* scan, char* token, size_t size) {
  const char* p = scan->position;
  if (!p || size == 0) return nullptr;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (separator(*p)) ++p;
  if (!*p) {
    scan->position = nullptr;
    return nullptr;
  }
  char* out = token;
  char* const last = token + size - 1;
  auto put = [&](char c) {
    if (out < last) *out++ = c;
  };
  auto endLine = [&] {
    scan->position = nullptr;
    *out = 0;
    return out;
  };
  if (*p == '(') {
    // Parentheses inside a string are balanced in PostScript and belong to it.
    int depth = 0;
    put(*p++);
    for (;;) {
      const char c = *p;
      if (!c) return endLine();
      if (c == '\\') {
        const char e = p[1];
        if (!e || e == '\r' || e == '\n') return endLine();
        p += 2;
        if (e == '(' || e == ')' || e == '\\') {
          put(e);
        } else if (const char named = NamedEscape(e)) {
          put(named);
        } else if (e >= '0' && e <= '7') {
          // At most three digits, as PostScript reads them: a digit after
          // an escaped character is a character of its own.
          unsigned value = unsigned(e - '0');
          for (int i = 1; i < 3 && *p >= '0' && *p <= '7'; ++i) value = value * 8 + unsigned(*p++ - '0');
          put(char(value & 0xFF));
        }
        continue;
      }
      put(c);
      ++p;
      if (c == '(') ++depth;
      if (c == ')' && depth-- == 0) break;
    }
  } else if (*p == '[') {
    for (;;) {
      const char c = *p;
      if (!c) return endLine();
      put(c);
      ++p;
      if (c == ']') break;
    }
  } else {
    while (*p && !separator(*p)) put(*p++);
  }
  scan->position = p;
  *out = 0;
  return out;
}

uint16_t CheckPostScriptHeader(HFILE file, LONG fileSize, LONG* start) {
  uint8_t head[kHeaderProbeBytes];
  SeekTextFile(file, 0);
  if (!ReadFileBlock(head, 1, kHeaderProbeBytes, file)) return kAiReadError;
  LONG at = 0;
  if (head[0] == 0) {
    at = kMacBinaryHeaderBytes;
  } else if (std::memcmp(head, kDosEpsMark, sizeof kDosEpsMark) == 0) {
    const uint32_t offset = Le32(head + 4);
    if (offset > uint32_t(fileSize)) return kAiReadError;
    at = LONG(offset);
  }
  TextReader.lineEndMode = 0;
  SeekTextFile(file, at);
  for (int i = 0; i < kLineEndProbeBytes; ++i) {
    const int c = ReadTextByte(file);
    if (c == kLineFeed) {
      TextReader.lineEndMode = 1;
      break;
    }
    if (c == kCarriageReturn) {
      if (ReadTextByte(file) == kLineFeed) TextReader.lineEndMode = 1;
      break;
    }
    if (c < 0) break;
  }
  SeekTextFile(file, at);
  char mark[kPostScriptMarkChars];
  if (!ReadFileBlock(mark, 1, kPostScriptMarkChars, file)) return kAiReadError;
  if (std::memcmp(mark, kPostScriptMark, kPostScriptMarkChars) != 0) return kAiIncompatible;
  SeekTextFile(file, at);
  *start = at;
  return kAiImported;
}

uint16_t ImportIllustratorFile(const char* path) {
  RegisterProgramStrings();
  AiReader r;
  uint16_t result = kAiImported;
  {
    KeptImportState kept;
    r.file = OpenTextFile(path, "r");
    if (r.file == HFILE_ERROR) {
      result = kAiIncompatible;
    } else {
      // The gauge runs over the file's bytes (one at least, so that it ends).
      r.fileSize = std::max<LONG>(_llseek(r.file, 0, 2), 1);
      ShowReadoutProgress(0, 0, r.fileSize);
      result = CheckPostScriptHeader(r.file, r.fileSize, &r.position);
      if (result == kAiImported) result = ReadIllustratorHeader(r);
      if (result == kAiImported) result = ReadIllustratorBody(r);
      CloseTextFile(r.file);
      ShowReadoutProgress(0, r.fileSize, r.fileSize);
    }
  }
  if (result == kAiReadError)
    MessageBoxById(IDS_CAP_IMPORT, IDS_ERROR_READING_FILE, nullptr, MB_OK | MB_ICONEXCLAMATION);
  else if (result == kAiIncompatible)
    MessageBoxById(IDS_CAP_IMPORT, IDS_INCOMPATIBLE_FILE, nullptr, MB_OK | MB_ICONEXCLAMATION);
  return result;
}
