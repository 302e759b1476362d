#include "exchange/importsink.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "model/modify.h"
#include "text/fonts.h"
#include "text/textlayout.h"
#include "text/textobject.h"

int16_t ImportGroupId = 0;
uint16_t ImportFirstObject = 0;
uint16_t ImportMergeFlag = 0;
uint16_t ImportBeginPending = 0;
uint16_t ImportNewContour = 0;
ImportObject OpenImportObject{};

namespace {

// Location codes of the sink's error boxes: which operation found the atom
// buffer locked away.
constexpr int kLocImportText = 9103;
constexpr int kLocImportBitmap = 9104;
constexpr int kLocImportPath = 9106;

constexpr uint8_t kBlankText = '_';

void ReportBufferLocked(int location) {
  ErrorBox(IDS_CAP_IMPORT, IDS_OUT_OF_MEMORY, nullptr, location, MB_OK | MB_ICONEXCLAMATION);
}

uint16_t* LockAtomBuffer() { return static_cast<uint16_t*>(GlobalLock(AtomBuffer)); }

// The font engine can build the outlines of the text in the current font at
// this height and angle.
bool FontServes(int16_t height, int16_t angle, const char* text) {
  FontRequest rq{};
  rq.font = CurrentFont;
  rq.word1 = height;
  rq.word2 = angle;
  rq.word3 = height;
  std::string copy(text);
  rq.text = copy.data();
  return FontEngine(FE_BUILD_OUTLINES, &rq) == 0;
}

// Appends characters to the text line while the object stays below the
// limit; the first one that does not fit drops the rest with a warning.
struct CharacterWriter {
  uint16_t* object;
  uint16_t length;  // words of the object so far
  bool visible = false;
  bool full = false;

  void Add(uint8_t code) {
    if (full) return;
    if (((length + kTextCharWords) & 0x7FFF) >= kImportObjectLimit) {
      full = true;
      MessageBoxById(IDS_CAP_IMPORT, IDS_TEXT_TOO_MANY_CHARACTERS, nullptr, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    uint16_t n = MakeTextCharAtom(object + length, AT_TEXT_CHAR, 0, 0, 0, code);
    length = uint16_t(length + n);
    if (code >= 32) visible = true;
  }
};

// A text or bitmap is built at the words of the buffer that an open path
// object (a figure still collecting contours) occupies: the open object's
// words are kept aside for the insertion and put back after it, so the
// figure goes on where it was.
class KeptOpenObject {
 public:
  KeptOpenObject() {
    const ImportObject& o = OpenImportObject;
    if (o.buffer) words_.assign(o.buffer, o.buffer + o.position);
  }
  ~KeptOpenObject() {
    if (OpenImportObject.buffer) std::copy(words_.begin(), words_.end(), OpenImportObject.buffer);
  }
  KeptOpenObject(const KeptOpenObject&) = delete;
  KeptOpenObject& operator=(const KeptOpenObject&) = delete;

 private:
  std::vector<uint16_t> words_;
};

}  // namespace

// ---- Path objects ------------------------------------------------------------------

// The first object of an import opens the undo step, the others join it.
uint16_t InsertImportedObject() {
  int16_t kind = ImportFirstObject ? MK_INSERT_FIRST : MK_INSERT_NEXT;
  ImportFirstObject = 0;
  ModifyRequest rq{};
  return Modify(kind, &rq);
}

uint16_t BeginImportObject() {
  ImportObject& o = OpenImportObject;
  if (!o.buffer) o.buffer = LockAtomBuffer();
  if (!o.buffer) {
    ReportBufferLocked(kLocImportPath);
    return 1;
  }
  o.position = 1;
  o.objectLength = o.subpathLength = 0;
  uint16_t n = MakePathInstHeader(o.buffer + o.position, &o.objectLengthWord, ImportGroupId);
  o.position = uint16_t(o.position + n);
  o.objectLength = uint16_t(o.objectLength + n);
  n = MakeSubpathAtom(o.buffer + o.position, &o.subpathLengthWord, 0, 0, 0, 0, 0);
  GrowImportObject(n);
  o.lineStyle = o.buffer + o.position;
  GrowImportObject(MakeLineStyleAtom(o.lineStyle, uint8_t(CurrentAttributes.lineKind)));
  o.fill = o.buffer + o.position;
  GrowImportObject(MakeFillAtom(o.fill, int16_t(CurrentAttributes.fillKind)));
  return 0;
}

void GrowImportObject(uint16_t words) {
  ImportObject& o = OpenImportObject;
  o.position = uint16_t(o.position + words);
  o.objectLength = uint16_t(o.objectLength + words);
  o.subpathLength = uint16_t(o.subpathLength + words);
}

namespace {

// A figure's line and fill are known only at its end, after its object was
// begun: line kinds 0, 10 and 11 take the current line style, every figure
// the current fill.
void TakeFigureAttributes(uint16_t* object) {
  ImportObject& o = OpenImportObject;
  uint16_t kind = CurrentAttributes.lineKind;
  if (kind == FK_NONE || kind == FK_COLOR || kind == FK_NAMED_259) {
    uint16_t style[kLineStyleWords + kLineEffectWords];
    MakeLineStyleAtom(style, uint8_t(kind));
    uint16_t done = 0;
    if (DeleteAtom(object, o.lineStyle, &done)) InsertAtom(object, o.lineStyle, style, &done);
    o.fill = o.lineStyle + AtomLength(o.lineStyle);
  }
  InstReplaceAtomFill(object, o.fill);
}

}  // namespace

uint16_t EndImportObject() {
  ImportObject& o = OpenImportObject;
  if (!o.buffer) return 0;
  uint16_t* object = o.buffer + 1;
  SetAtomWord(o.buffer, 0, o.position);
  SetAtomWord(o.objectLengthWord, 0, o.objectLength);
  SetAtomWord(o.subpathLengthWord, 0, o.subpathLength);
  if (ImportMergeFlag) TakeFigureAttributes(object);
  SetAtomWord(o.buffer, 0, uint16_t(AtomLength(object) + 1));
  RecalcObjectBounds(object);
  uint16_t result = InsertImportedObject();
  GlobalUnlock(AtomBuffer);
  o = ImportObject{};
  return result;
}

// ---- Text objects ------------------------------------------------------------------

uint16_t BuildImportedText(uint16_t* buffer, Coord x, Coord y, int16_t angle, uint8_t alignment, int16_t height,
                           const char* text) {
  if (!text) text = "";
  const char blank[2] = {char(kBlankText), 0};
  if (!FontServes(height, angle, text) || !FontServes(height, angle, blank)) {
    MessageBoxById(IDS_CAP_FONT, IDS_FILE_NOT_FOUND, nullptr, MB_OK);
    return 0;
  }
  uint16_t* object = buffer + 1;
  uint16_t n = MakeTextInstHeader(object, nullptr, ImportGroupId);
  uint16_t* line = object + n;
  const Box& e = kEmptyBox;
  uint16_t l = MakeTextLineAtom(line, nullptr, e.xmin, PackPoint(e.xmax, e.ymin), e.ymax, PackPoint(x, y));
  l = uint16_t(l + MakeLineStyleAtom(line + l, uint8_t(CurrentAttributes.lineKind)));
  l = uint16_t(l + MakeFillAtom(line + l, int16_t(CurrentAttributes.fillKind)));
  const TextDrawingSettings& t = TextSettings;
  l = uint16_t(l + MakeTextRunAtom(line + l, height, 0, &CurrentFont, t.words[0], t.words[1], t.words[2], alignment,
                                   1.0, int16_t(t.byteSetting * 2), t.byte2));
  CharacterWriter chars{object, uint16_t(n + l)};
  for (const char* c = text; *c; ++c) chars.Add(uint8_t(*c));
  // An empty or blank text stays visible and selectable.
  if (!chars.visible) chars.Add(kBlankText);
  SetAtomLength(line, uint16_t(chars.length - n));
  SetAtomLength(object, chars.length);
  SetAtomWord(buffer, 0, uint16_t(chars.length + 1));
  MeasureTextBlockWidth(CurrentViewSlot, line);
  if (angle != 0) RotateTextObject(object, x, y, angle / 10.0);
  SetAtomWord(line, kLineSetting, uint16_t(angle));
  RecalcObjectBounds(object);
  return 1;
}

uint16_t InsertImportedText(Coord x, Coord y, int16_t angle, uint8_t alignment, int16_t height, const char* text) {
  KeptOpenObject kept;
  uint16_t* buffer = LockAtomBuffer();
  if (!buffer) {
    ReportBufferLocked(kLocImportText);
    return 1;
  }
  uint16_t result = kImportTextNotBuilt;
  if (BuildImportedText(buffer, x, y, angle, alignment, height, text)) result = InsertImportedObject();
  GlobalUnlock(AtomBuffer);
  return result;
}

// ---- Bitmap objects ----------------------------------------------------------------

uint16_t InsertImportedBitmap(HGLOBAL header, HGLOBAL bits, Coord left, Coord top, Coord width, Coord height) {
  KeptOpenObject kept;
  uint16_t* buffer = LockAtomBuffer();
  if (!buffer) {
    ReportBufferLocked(kLocImportBitmap);
    return 1;
  }
  uint16_t* object = buffer + 1;
  uint16_t* objectLength = nullptr;
  uint16_t* subpathLength = nullptr;
  uint16_t n = MakePathInstHeader(object, &objectLength, ImportGroupId);
  const Coord right = Coord(left + width), bottom = Coord(top - height);
  uint16_t* subpath = object + n;
  uint16_t s = MakeSubpathAtom(subpath, &subpathLength, SF_BITMAP, left, right, bottom, top);
  uint8_t key[kBitmapKeyBytes] = {};
  std::memcpy(key, "noname", 6);
  const int16_t placement[8] = {left, right, bottom, top, 0, 0, width, height};
  uint16_t b = MakeBitmapAtom(subpath + s, key, placement, header, bits, 0);
  GrowAtomLength(subpathLength, b);
  GrowAtomLength(objectLength, uint16_t(s + b));
  SetAtomWord(buffer, 0, uint16_t(AtomLength(object) + 1));
  uint16_t result = InsertImportedObject();
  GlobalUnlock(AtomBuffer);
  return result;
}

void RoundPointPair(double x, double y, Coord* point) {
  point[0] = RoundToShort(x);
  point[1] = RoundToShort(y);
}
