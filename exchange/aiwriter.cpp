#include "exchange/aiwriter.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/busy.h"
#include "base/coord.h"
#include "base/msgbox.h"
#include "base/res/encodingdata.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "base/status.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "model/select.h"
#include "render/textfile.h"
#include "text/catalog.h"

namespace {

// Location codes of the store errors the walks report.
constexpr int kFirstAtomLocation = 11301;
constexpr int kNextAtomLocation = 11302;
constexpr int kFontWalkLocation = 11304;

constexpr char kFallbackFont[] = "Helvetica";
// The two defaults of the settings file are read into 32 bytes, the names
// into the 60 of a table entry.
constexpr int kDefaultNameBytes = 32;
constexpr int kNameBytes = sizeof(ExportFontEntry::name);
constexpr int kRunWordsKept = sizeof(ExportFontEntry::run) / 2;
static_assert(kRunWordsKept == kTextRunWords);

// The lines are gathered and handed to the file in pieces of this size.
constexpr size_t kFlushBytes = 4096;

constexpr double kRadiansPerTenth = 0.1 * 0.01745329252;
constexpr uint16_t kCarriageReturn = 13;

// ---- Colours -----------------------------------------------------------------------------

// A colour atom's 4-byte display form (blue, black, red, green), packed
// with blue in the low byte as the layer descriptors keep it.
using DisplayForm = uint32_t;
constexpr DisplayForm PackForm(uint8_t blue, uint8_t black, uint8_t red, uint8_t green) {
  return DisplayForm(blue) | DisplayForm(black) << 8 | DisplayForm(red) << 16 | DisplayForm(green) << 24;
}
// All four inks full: what the text colours start as, so that the first text
// writes its colour lines.
constexpr DisplayForm kAllInks = PackForm(0, 255, 0, 0);
// A pattern fill is written as half black and no other ink.
constexpr DisplayForm kPatternGrey = PackForm(255, 127, 255, 255);

DisplayForm FormAt(const uint16_t* atom, int byteOffset) {
  return PackForm(AtomByte(atom, byteOffset), AtomByte(atom, byteOffset + 1), AtomByte(atom, byteOffset + 2),
                  AtomByte(atom, byteOffset + 3));
}

bool PlainKind(uint8_t kind) { return kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258; }

// The colour atoms that belong to a blended or textured fill's parameter
// atom and follow it.
int ColourAtomsOf(const uint16_t* fill) {
  uint8_t kind = AtomFlagByte(fill);
  if ((kind == FK_GRADIENT || kind == FK_RADIAL) && AtomLength(fill) > kGradColorCount)
    return AtomShort(fill, kGradColorCount);
  if (kind == FK_TEXTURE && AtomLength(fill) > kTexColorCount) return AtomShort(fill, kTexColorCount);
  return 0;
}

// ---- Output ------------------------------------------------------------------------------

// The file being written: the first failing write's status is kept and every
// later write is dropped, so the export ends with the first failure.
class AiOutput {
 public:
  explicit AiOutput(HFILE file) : file_(file) {}
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void Put(const char* text, size_t length) {
    if (status_) return;
    pending_.append(text, length);
    if (pending_.size() >= kFlushBytes) Flush();
  }
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    char line[256];
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(line, sizeof line, format, args);
    if (n >= 0 && size_t(n) < sizeof line) {
      Put(line, size_t(n));
    } else if (n >= 0) {
      // A long file name in the title line.
      std::string longLine(size_t(n) + 1, '\0');
      std::vsnprintf(longLine.data(), longLine.size(), format, again);
      Put(longLine.data(), size_t(n));
    }
    va_end(again);
    va_end(args);
  }
  void Line(UINT stringId) {
    Put(LoadStringStatic(stringId));
    Put("\r\n");
  }
  uint16_t Flush() {
    if (!status_ && !pending_.empty()) status_ = WriteString(pending_.c_str(), file_);
    pending_.clear();
    return status_;
  }
  uint16_t status() const { return status_; }

 private:
  HFILE file_;
  std::string pending_;
  uint16_t status_ = 0;
};

// A drawing coordinate in points from the page's lower-left corner. The sum
// is taken in 32 bits: a point beyond the 16-bit range of the biased value
// (far off the page) is written where it lies, not wrapped onto the page.
double PagePoints(Coord v) { return (int32_t(v) + kPageBias) / kUnitsPerPoint; }
double Points(uint16_t length) { return length / kUnitsPerPoint; }

void ColourLine(AiOutput& out, DisplayForm form, char op) {
  const uint8_t blue = uint8_t(form), black = uint8_t(form >> 8), red = uint8_t(form >> 16),
                green = uint8_t(form >> 24);
  out.Printf("%.3f %.3f %.3f %.3f %c\r\n", 1 - red / 255.0, 1 - green / 255.0, 1 - blue / 255.0, black / 255.0, op);
}
void PointLine(AiOutput& out, CoordPoint p, char op) {
  out.Printf("%.3f %.3f %c\r\n", PagePoints(p.x), PagePoints(p.y), op);
}
void CurveLine(AiOutput& out, CoordPoint c1, CoordPoint c2, CoordPoint end) {
  out.Printf("%.3f %.3f %.3f %.3f %.3f %.3f c\r\n", PagePoints(c1.x), PagePoints(c1.y), PagePoints(c2.x),
             PagePoints(c2.y), PagePoints(end.x), PagePoints(end.y));
}
void OperatorLine(AiOutput& out, char op) { out.Printf("%c\r\n", op); }

// ---- The export's state ------------------------------------------------------------------

struct LayerState {
  bool written = true;
  bool layerColour = false;  // every colour of the layer's objects is the layer's
  DisplayForm colour = 0;
};

struct ExportState {
  AiOutput& out;
  int16_t selectedOnly;
  const ExportFontTable& fonts;
  LayerState layer;
  // A path's fill of a kind without a colour of its own takes the one noted
  // before it.
  DisplayForm pathFill = kAllInks;
  // Text: the colours noted for the kinds without one of their own, and the
  // colours last written, remembered across the whole export.
  DisplayForm textFillNoted = kAllInks;
  DisplayForm textStrokeNoted = kAllInks;
  DisplayForm textFillWritten = kAllInks;
  DisplayForm textStrokeWritten = kAllInks;
};

DisplayForm LayerOr(const ExportState& s, DisplayForm own) { return s.layer.layerColour ? s.layer.colour : own; }

LayerState LayerOf(int16_t list) {
  ListDescriptor d{};
  ListRequest lr{};
  lr.list = list;
  lr.descriptor = &d;
  LayerState layer;
  if (ListMgr(LM_GET_DESCRIPTOR, &lr) != LS_OK) return layer;
  layer.written = !(d.hidden && !CurrentPrintSettings.hiddenLayers);
  layer.layerColour = list != ListCurrentLayer && d.drawInLayerColour;
  layer.colour = d.layerColour;
  return layer;
}

bool Chosen(const ExportState& s, const uint16_t* object) {
  return !s.selectedOnly || (AtomFlagByte(object) & AF_SELECTED);
}

// ---- Paths ---------------------------------------------------------------------------------

DisplayForm FillColourOf(const ExportState& s, const uint16_t* fill, const uint16_t* end) {
  const uint8_t kind = AtomFlagByte(fill);
  if (PlainKind(kind) && AtomLength(fill) >= kSolidFillWords) return FormAt(fill, kColorDisplayByte);
  if (kind == FK_PATTERN) return kPatternGrey;
  if (kind == FK_GRADIENT || kind == FK_RADIAL) {
    // The start colour is the colour atom right after the parameter atom.
    if (AtomLength(fill) < end - fill) {
      const uint16_t* start = fill + AtomLength(fill);
      if (end - start >= kSolidFillWords && AtomTypeByte(start) == AT_FILL && AtomLength(start) >= kSolidFillWords)
        return FormAt(start, kColorDisplayByte);
    }
  }
  return s.pathFill;
}

void WriteSubpath(ExportState& s, const uint16_t* sub) {
  AiOutput& out = s.out;
  const uint16_t* end = sub + AtomLength(sub);
  const uint16_t* fill = FindFillAtom(sub, end);
  const uint16_t* line = FindLineStyleAtom(sub, end);
  if (line && AtomLength(line) < kLineStyleWords) line = nullptr;
  bool noFill = !fill || AtomFlagByte(fill) == FK_NONE;
  bool noStroke = !line || AtomFlagByte(line) == FK_NONE;
  const uint16_t flags = AtomWord(sub, kSubpathFlags);
  if (flags & SF_FILL_OPTION) noFill = noStroke = true;
  if (flags & SF_BITMAP) {
    noFill = false;
    noStroke = true;
  }
  if (!noFill) {
    if (fill) s.pathFill = FillColourOf(s, fill, end);
    ColourLine(out, LayerOr(s, s.pathFill), 'k');
  }
  if (!noStroke) ColourLine(out, LayerOr(s, FormAt(line, kLineColorDisplayByte)), 'K');
  const uint8_t capJoin = line ? AtomByte(line, kLineCapJoinByte) : 0;
  out.Printf("%d J\r\n", capJoin & 3);
  out.Printf("%d j\r\n", (capJoin >> 2) & 3);
  out.Printf("%.3f w\r\n", Points(line ? AtomWord(line, kLineWidth) : 0));

  // Every contour is painted on its own: the closed form before each further
  // move-to, and at the end the form that tells whether the last contour came
  // back to its start. A subpath is written whole however many points it has.
  bool inContour = false;
  CoordPoint start{}, last{};
  for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
    const uint8_t type = AtomTypeByte(a);
    const uint16_t length = AtomLength(a);
    if ((type == AT_START_POINT || type == AT_MOVE_TO) && length >= kPointWords) {
      if (inContour) OperatorLine(out, AiPaintOperator(noFill, noStroke, false));
      start = last = AtomPoint(a);
      PointLine(out, start, 'm');
      inContour = true;
    } else if (!inContour) {
      // A segment before any start has no point to go from.
      continue;
    } else if (type == AT_LINE_TO && length >= kPointWords) {
      last = AtomPoint(a);
      PointLine(out, last, 'l');
    } else if (type == AT_CURVE_TO && length >= kCurveWords) {
      last = AtomPoint(a, kCurveEndX);
      CurveLine(out, AtomPoint(a, kCurveC1X), AtomPoint(a, kCurveC2X), last);
    }
  }
  if (inContour) OperatorLine(out, AiPaintOperator(noFill, noStroke, last.x != start.x || last.y != start.y));
}

void WritePathObject(ExportState& s, const uint16_t* object) {
  for (const uint16_t* c : ChildAtoms(object, kInstHeaderWords))
    if (AtomTypeByte(c) == AT_SUBPATH && AtomLength(c) >= kSubpathHeaderWords) WriteSubpath(s, c);
}

// ---- Text --------------------------------------------------------------------------------

// The font id of a run's words as copied out of the atom.
uint32_t RunFont(const uint16_t* run) { return uint32_t(run[kRunFontId]) | uint32_t(run[kRunFontId + 1]) << 16; }

const char* PostScriptNameOf(const ExportFontTable& fonts, const uint16_t* run) {
  for (const ExportFontEntry& e : fonts)
    if (RunFont(e.run) == RunFont(run) && e.run[kRunWeight] == run[kRunWeight] &&
        e.run[kRunStyle] == run[kRunStyle] && e.name[0])
      return e.name;
  return kFallbackFont;
}

struct TextState {
  uint16_t run[kRunWordsKept] = {};
  uint16_t lastRun[kRunWordsKept] = {};
  bool fontWritten = false;
  bool filled = false, stroked = false;
  DisplayForm fill = kAllInks, stroke = kAllInks;
  bool blockOpen = false, stringOpen = false;
};

bool SameFont(const uint16_t* a, const uint16_t* b) {
  return RunFont(a) == RunFont(b) && a[kRunWeight] == b[kRunWeight] &&
         a[kRunStyle] == b[kRunStyle] && a[kRunSize] == b[kRunSize];
}

void CloseString(AiOutput& out, TextState& t) {
  if (!t.stringOpen) return;
  out.Put(")t\r\n");
  t.stringOpen = false;
}
void EndBlock(AiOutput& out, TextState& t) {
  if (!t.blockOpen) return;
  CloseString(out, t);
  out.Put("T\r\n");
  t.blockOpen = false;
}

char BlockOperator(const TextState& t) { return t.filled ? (t.stroked ? 'a' : 'e') : (t.stroked ? 'r' : 'o'); }

void WriteCharacterCode(AiOutput& out, uint8_t code) {
  char text[8];
  if (code < 32 || code >= 127)
    std::snprintf(text, sizeof text, "\\%03o", code);
  else if (code == '(' || code == ')' || code == '\\')
    std::snprintf(text, sizeof text, "\\%c", code);
  else
    std::snprintf(text, sizeof text, "%c", code);
  out.Put(text);
}

void WriteCharacter(ExportState& s, TextState& t, int16_t angle, const uint16_t* c) {
  AiOutput& out = s.out;
  const bool newFont = !t.fontWritten || !SameFont(t.run, t.lastRun);
  const bool newStroke = t.stroked && t.stroke != s.textStrokeWritten;
  const bool newFill = t.filled && t.fill != s.textFillWritten;
  const bool anything = newFont || newStroke || newFill;
  if (anything) EndBlock(out, t);
  if (newStroke) {
    ColourLine(out, t.stroke, 'K');
    s.textStrokeWritten = t.stroke;
  }
  if (newFill) {
    ColourLine(out, t.fill, 'k');
    s.textFillWritten = t.fill;
  }
  if (newFont) {
    out.Printf("/_%s %.2f %.2f %.2f 0 z\r\n", PostScriptNameOf(s.fonts, t.run), Points(t.run[kRunSize]),
               Points(t.run[kRunLineSpacing]), Points(t.run[kRunLetterSpacing]));
    std::memcpy(t.lastRun, t.run, sizeof t.run);
    t.fontWritten = true;
  }
  if (anything) {
    const double r = angle * kRadiansPerTenth;
    const CoordPoint at = AtomPoint(c, kCharX);
    out.Printf("[%.3f %.3f %.3f %.3f %.3f %.3f]%c\r\n", std::cos(r), std::sin(r), -std::sin(r), std::cos(r),
               PagePoints(at.x), PagePoints(at.y), BlockOperator(t));
    t.blockOpen = true;
  }
  if (!t.stringOpen) {
    out.Put("(");
    t.stringOpen = true;
  }
  const uint8_t code = uint8_t(AtomWord(c, kCharCode));
  if (code == kCarriageReturn)
    CloseString(out, t);  // the next line is a new string of the same block
  else
    WriteCharacterCode(out, code);
}

// The line's fill or line style atom: whether the text is filled (stroked)
// from here on, and in which colour.
void TakeTextColour(const ExportState& s, const uint16_t* atom, bool* on, DisplayForm* colour, DisplayForm* noted,
                    bool isFill) {
  const uint8_t kind = AtomFlagByte(atom);
  const int byte = isFill ? kColorDisplayByte : kLineColorDisplayByte;
  const int words = isFill ? kSolidFillWords : kLineStyleWords;
  if (kind == FK_NONE || (isFill && (kind == FK_PATTERN || kind == FK_GRADIENT || kind == FK_RADIAL))) {
    *on = false;
  } else if (PlainKind(kind) && AtomLength(atom) >= words) {
    *on = true;
    *noted = LayerOr(s, FormAt(atom, byte));
    *colour = *noted;
  } else {
    *on = true;
    *colour = *noted;
  }
}

void WriteTextLine(ExportState& s, TextState& t, const uint16_t* line) {
  const int16_t angle = AtomShort(line, kLineSetting);
  int colourAtomsLeft = 0;
  for (const uint16_t* a : ChildAtoms(line, kTextLineHeaderWords)) {
    const uint8_t type = AtomTypeByte(a);
    if (type == AT_FILL && colourAtomsLeft > 0) {
      // A colour of the blended or textured fill before it.
      --colourAtomsLeft;
    } else if (type == AT_FILL) {
      TakeTextColour(s, a, &t.filled, &t.fill, &s.textFillNoted, true);
      colourAtomsLeft = ColourAtomsOf(a);
    } else if (type == AT_LINE_STYLE) {
      TakeTextColour(s, a, &t.stroked, &t.stroke, &s.textStrokeNoted, false);
    } else if (type == AT_TEXT_RUN && AtomLength(a) >= kTextRunWords) {
      for (int i = 0; i < kRunWordsKept; ++i) t.run[i] = AtomWord(a, i);
    } else if (type == AT_TEXT_CHAR && AtomLength(a) >= kTextCharWords) {
      WriteCharacter(s, t, angle, a);
    }
  }
}

void WriteTextObject(ExportState& s, const uint16_t* object) {
  TextState t;
  for (const uint16_t* line : ChildAtoms(object, kInstHeaderWords))
    if (AtomTypeByte(line) == AT_TEXT_LINE && AtomLength(line) >= kTextLineHeaderWords) WriteTextLine(s, t, line);
  EndBlock(s.out, t);
}

// ---- The walk ------------------------------------------------------------------------------

// A path object whose first part holds a bitmap is a bitmap object.
bool IsBitmapObject(const uint16_t* object) {
  if (AtomLength(object) < kInstHeaderWords + kSubpathFlags + 1) return false;
  const uint16_t* first = object + kInstHeaderWords;
  return AtomWord(first, kSubpathFlags) & SF_BITMAP;
}

void WriteAtom(ExportState& s, const uint16_t* atom) {
  const uint8_t type = AtomTypeByte(atom);
  if (type == AT_HEAD) {
    s.layer = LayerOf(AtomShort(atom, 2));
  } else if (!s.layer.written || !Chosen(s, atom)) {
    return;
  } else if (type == AT_INST && !IsBitmapObject(atom)) {
    WritePathObject(s, atom);
  } else if (type == AT_INSTTEXT && (AtomFlagByte(atom) & AF_BUILT)) {
    WriteTextObject(s, atom);
  }
}

// 0, or the store error that ended the walk (reported here).
uint16_t WriteObjects(ExportState& s) {
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = LIST_FIRST_LAYER;
  lr.lastList = LIST_LAST_LAYER;
  lr.filter = LF_ALL;
  int location = kFirstAtomLocation;
  uint16_t st = ListMgr(LM_FIRST, &lr);
  for (; st == LS_OK && !s.out.status(); st = ListMgr(ListNext, &lr)) {
    location = kNextAtomLocation;
    WriteAtom(s, lr.atom);
    CheckUserAbort();
  }
  if (!IsStatusError(st)) return 0;
  ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, location, MB_ICONSTOP, st);
  return st;
}

// ---- Header and set-up ---------------------------------------------------------------------

void WriteHeader(AiOutput& out, const char* path, int16_t selectedOnly) {
  out.Put("%!PS-Adobe-2.0\r\n");
  out.Line(IDS_AI_CREATOR);
  std::string title = LoadStringStatic(IDS_AI_TITLE);
  title += "\r\n";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  out.Printf(title.c_str(), path);
#pragma GCC diagnostic pop
  out.Line(IDS_AI_CREATION_DATE);
  out.Line(IDS_AI_PROC_SETS);
  out.Line(IDS_AI_DOCUMENT_FONTS);
  SelectionBounds bounds{};
  bounds.options = uint8_t((selectedOnly ? BO_SELECTED : BO_ALL) | BO_LINE_WIDTHS);
  SelectionQuery q{};
  q.data = &bounds;
  SelectObjects(SK_BOUNDS, &q);
  const int16_t* b = selectedOnly ? bounds.selected : bounds.all;
  out.Printf("%%%%BoundingBox:%.3f %.3f %.3f %.3f\r\n", PagePoints(b[kSelXMin]), PagePoints(b[kSelYMin]),
             PagePoints(b[kSelXMax]), PagePoints(b[kSelYMax]));
  out.Line(IDS_AI_END_COMMENTS);
  out.Line(IDS_AI_END_PROLOG);
  out.Line(IDS_AI_BEGIN_SETUP);
}

// RCDATA 800 loaded and locked for one export.
class EncodingResource {
 public:
  EncodingResource() {
    RegisterDataResources();
    HRSRC found = FindResource(AppInstance, MAKEINTRESOURCE(IDR_ENCODING_DIFFERENCES), RT_RCDATA);
    if (!found) return;
    size_ = SizeofResource(AppInstance, found);
    memory_ = LoadResource(AppInstance, found);
    if (memory_) text_ = static_cast<const char*>(LockResource(memory_));
  }
  ~EncodingResource() {
    if (text_) UnlockResource(memory_);
    if (memory_) FreeResource(memory_);
  }
  EncodingResource(const EncodingResource&) = delete;
  EncodingResource& operator=(const EncodingResource&) = delete;
  const char* text() const { return text_; }
  DWORD size() const { return size_; }

 private:
  HGLOBAL memory_ = HGLOBAL();
  const char* text_ = nullptr;
  DWORD size_ = 0;
};

// One encoding block for each font: the resource's differences inside the
// brackets, the re-encoded font named with an underscore before the name.
void WriteSetup(AiOutput& out, const ExportFontTable& fonts, const EncodingResource& encoding) {
  if (encoding.text()) {
    for (const ExportFontEntry& e : fonts) {
      out.Printf("%%%%BeginEncoding:_%s %s\r\n", e.name, e.name);
      out.Put("[");
      out.Put(encoding.text(), encoding.size());
      out.Put("]");
      out.Printf("/_%s /%s Z\r\n", e.name, e.name);
      out.Put("%%EndEncoding\r\n");
    }
  }
  out.Put("%%EndSetup\r\n");
  out.Put("0 g 0 G 0 J 0 j 1 w 4 M []0 d\r\n");
  out.Put("%%Note:\r\n");
}

// Writes the whole file under the busy cursor; the file is closed on return.
uint16_t WriteIllustratorFile(const char* path, int16_t selectedOnly) {
  EncodingResource encoding;
  WaitCursor busy;
  ExportFontTable fonts;
  CollectExportFonts(&fonts);
  ResolveExportFontNames(&fonts);
  HFILE file = OpenTextFile(path, "w");
  if (file == HFILE_ERROR) return kAiCannotCreate;
  AiOutput out(file);
  WriteHeader(out, path, selectedOnly);
  WriteSetup(out, fonts, encoding);
  ExportState s{out, selectedOnly, fonts, {}};
  const uint16_t walk = WriteObjects(s);
  out.Put("%%Trailer\r\n");
  uint16_t status = out.Flush();
  CloseTextFile(file);
  return status ? status : walk;
}

void DeleteFile(const char* path) {
  OFSTRUCT of{};
  OpenFile(path, &of, OF_DELETE);
}

// ---- Fonts -----------------------------------------------------------------------------------

bool InTable(const ExportFontTable& table, const uint16_t* run) {
  for (const ExportFontEntry& e : table)
    if (RunFont(e.run) == RunFont(run) && e.run[kRunWeight] == run[kRunWeight] &&
        e.run[kRunStyle] == run[kRunStyle])
      return true;
  return false;
}

void AddObjectFonts(ExportFontTable* table, const uint16_t* object) {
  for (const uint16_t* line : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(line) != AT_TEXT_LINE || AtomLength(line) < kTextLineHeaderWords) continue;
    for (const uint16_t* a : ChildAtoms(line, kTextLineHeaderWords)) {
      if (AtomTypeByte(a) != AT_TEXT_RUN || AtomLength(a) < kTextRunWords) continue;
      ExportFontEntry e{};
      for (int i = 0; i < kRunWordsKept; ++i) e.run[i] = AtomWord(a, i);
      if (!InTable(*table, e.run)) table->push_back(e);
    }
  }
}

void CopyName(char* out, const char* name) { std::snprintf(out, kNameBytes, "%s", name); }

void ResolveName(ExportFontEntry* e, const char* speedoDefault, const char* trueTypeDefault) {
  FontCatalogEntry found{}, font{};
  FindFontById(RunFont(e->run), &found);
  FindNearestFontStyle(&found, e->run[kRunWeight], (e->run[kRunStyle] & kStyleItalic) != 0, &font);
  e->name[0] = 0;
  if (font.technology == kType1Letter) {
    GetAtmPostScriptName(&font, e->name, kNameBytes);
  } else if (font.technology == kSpeedoLetter) {
    char section[kSettingNameChars];
    LoadStringInto(IDS_SECTION_FONT_NAMES, section, sizeof section);
    GetPrivateProfileString(section, font.fileName, speedoDefault, e->name, kNameBytes, kSettingsFile);
  } else if (font.technology == kTrueTypeLetter) {
    // The PostScript driver's substitution table first; "0" there is no name.
    GetProfileString("PSCRIPT", font.faceName, "", e->name, kNameBytes);
    if (std::strcmp(e->name, "0") == 0) e->name[0] = 0;
    if (!e->name[0]) {
      char section[kSettingNameChars];
      LoadStringInto(IDS_SECTION_TRUETYPE_FONT_NAMES, section, sizeof section);
      std::string key = std::string(font.faceName) + " " + font.styleName;
      GetPrivateProfileString(section, key.c_str(), trueTypeDefault, e->name, kNameBytes, kSettingsFile);
    }
  }
  if (!e->name[0]) CopyName(e->name, speedoDefault);
}

}  // namespace

char AiPaintOperator(bool noFill, bool noStroke, bool open) {
  static const char kOperators[] = "bBfFsSnN";
  return kOperators[(noFill ? 4 : 0) | (noStroke ? 2 : 0) | (open ? 1 : 0)];
}

void CollectExportFonts(ExportFontTable* table) {
  table->clear();
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = LIST_FIRST_LAYER;
  lr.lastList = LIST_LAST_LAYER;
  // The walk passes over hidden layers but the current one, which counts
  // only when hidden layers are exported.
  lr.filter = LF_SKIP_HIDDEN;
  bool counts = true;
  UINT caption = IDS_TITLE_EXPORT;
  uint16_t st = ListMgr(LM_FIRST, &lr);
  for (; st == LS_OK; st = ListMgr(ListNext, &lr)) {
    caption = IDS_CAP_MEMORY_MANAGER;
    const uint16_t* atom = lr.atom;
    const uint8_t type = AtomTypeByte(atom);
    if (type == AT_HEAD)
      counts = LayerOf(AtomShort(atom, 2)).written;
    else if (counts && type == AT_INSTTEXT)
      AddObjectFonts(table, atom);
  }
  if (IsStatusError(st)) ReportFileStatus(caption, nullptr, kFontWalkLocation, MB_ICONSTOP, st);
}

void ResolveExportFontNames(ExportFontTable* table) {
  char speedoDefault[kDefaultNameBytes], trueTypeDefault[kDefaultNameBytes];
  ReadSetting(IDS_SECTION_FONT_NAMES, IDS_KEY_DEFAULT, kFallbackFont, speedoDefault, sizeof speedoDefault);
  ReadSetting(IDS_SECTION_TRUETYPE_FONT_NAMES, IDS_KEY_DEFAULT, kFallbackFont, trueTypeDefault,
              sizeof trueTypeDefault);
  for (ExportFontEntry& e : *table) ResolveName(&e, speedoDefault, trueTypeDefault);
}

uint16_t ExportIllustratorFile(const char* path, int16_t selectedOnly) {
  RegisterProgramStrings();
  const uint16_t status = WriteIllustratorFile(path, selectedOnly);
  if (!status) return 0;
  // A file that was not written whole is not left behind.
  if (status != kAiCannotCreate) DeleteFile(path);
  UINT message = status == kAiCannotCreate ? IDS_ERROR_CREATING_FILE
                 : status == kAiShortWrite ? IDS_DISK_FULL
                 : status == kAiWriteError ? IDS_ERROR_WRITING_FILE
                                           : 0;  // a store error, reported by the walk
  if (message) MessageBoxById(IDS_TITLE_EXPORT, message, nullptr, MB_OK | MB_ICONSTOP);
  return status;
}
