// The Speedo back-end: finds and opens the font files of [Paths] "Font
// path" and "BtFontDir", loads a font's leading part into the Speedo
// scaler, describes a file for the catalogue, builds outlines through the
// scaler's outline callbacks, and measures advance widths and pair kerning.
// The scaler asks for character data through a callback that reads the
// open file.
#include <win16/win16.h>
#include <win16/speedo.h>

#include <cstring>
#include <string>

#include "base/msgbox.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"
#include "text/backends.h"

namespace {

// Both codes lie above 0x4000, the range that FontEngine keeps for errors.
constexpr uint16_t kNotFound = 0x8201;
constexpr uint16_t kFailed = 0x8202;
constexpr uint16_t kMissingIndex = 63;
constexpr uint16_t kFirstMappedCode = 127;
constexpr uint16_t kFirstCharacter = 32;
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kLeadingPartLimit = 65536;
constexpr int kReportedErrors = 12;
constexpr int kErrorLocationBase = 1900;
constexpr int kFixedShift = 16;
// Twelve characters of an 8.3 file name and the closing zero.
constexpr uint16_t kNameBytes = 13;

// Location codes: outlines and metrics where they differ.
struct LoadLocations {
  int header, leadingPart, leadingAlloc, charAlloc, specs;
};
constexpr LoadLocations kOutlineLocations{1953, 1956, 1955, 1955, 0};
constexpr LoadLocations kMetricsLocations{1960, 1962, 1961, 1963, 1964};
enum Location {
  kLocWorkArea = 1951,
  kLocLeadingSize = 1954,
  kLocCharacter = 1958,
  kLocDescribe = 1966,
  kLocSeek = 1967,
  kLocRequestSize = 1968,
  kLocShortRead = 1969,
};

// Description block, offsets within it.
constexpr int kDescFlags = 0, kDescWeight = 2, kDescFamily = 15, kDescFace = 35, kDescStyle = 51;
constexpr int kFaceChars = 16, kStyleChars = 14;
constexpr uint16_t kWeights[16] = {100, 100, 200, 200, 300, 400, 400, 500, 600, 600, 700, 800, 800, 900, 900, 900};

// The indexes of the codes from 127; 63 (the missing character) for those
// without one of their own.
constexpr uint16_t kHighIndexes[129] = {
    63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
    63, 63, 103, 7, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
    63, 0, 128, 98, 97, 278, 274, 277, 110, 135, 332, 538, 125, 309, 283, 333,
    142, 339, 286, 160, 161, 129, 325, 279, 102, 141, 159, 544, 126, 151, 153, 155,
    127, 259, 261, 257, 253, 255, 113, 114, 148, 249, 251, 247, 245, 239, 241, 237,
    235, 169, 196, 202, 200, 204, 208, 206, 284, 115, 212, 210, 214, 216, 224, 271,
    121, 260, 262, 258, 254, 256, 117, 118, 149, 250, 252, 248, 246, 240, 242, 238,
    236, 273, 195, 201, 199, 203, 207, 205, 285, 119, 211, 209, 213, 215, 223, 272,
    221};

// Kept between calls: one open file and at most one loaded font. The name is that of the open file
// and is empty when none is open, so comparing names is enough to decide whether the file can be
// used again.
struct State {
  HFILE file = HFILE_ERROR;
  char name[kNameBytes] = "";
  HGLOBAL fontBlock{}, charBlock{};
  BYTE* font = nullptr;
  BYTE* chars = nullptr;
  uint32_t fontSize = 0, charSize = 0;
  // Set by Metrics alone, to keep the font in memory for the next measurement of the same file;
  // Outlines unloads its font before it returns.
  bool loaded = false;
  // The outline being built.
  PathSink sink;
  uint16_t character = 0;
  bool pointAdded = false;
};
State state;

void Report(UINT message, int location) {
  ErrorBox(IDS_CAP_FONT, message, state.name, location, MB_ICONEXCLAMATION);
}

uint16_t Fail(UINT message, int location) {
  Report(message, location);
  return kFailed;
}

// Accepts an empty block and leaves the handle and pointer cleared, so a second call does nothing.
void FreeBlock(HGLOBAL* block, BYTE** data) {
  if (*block) {
    GlobalUnlock(*block);
    GlobalFree(*block);
  }
  *block = HGLOBAL();
  *data = nullptr;
}

// Frees the font's memory but leaves the file open, so the next request for the same name need not
// search the directories again.
void Unload() {
  FreeBlock(&state.fontBlock, &state.font);
  FreeBlock(&state.charBlock, &state.chars);
  state.fontSize = state.charSize = 0;
  state.loaded = false;
}

void CloseFile() {
  if (state.file != HFILE_ERROR) _lclose(state.file);
  state.file = HFILE_ERROR;
  state.name[0] = 0;
}

// A locked, zero-filled block, or false.
bool Allocate(DWORD bytes, HGLOBAL* block, BYTE** data) {
  *block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes ? bytes : 1);
  *data = *block ? static_cast<BYTE*>(GlobalLock(*block)) : nullptr;
  // A block that was allocated but could not be locked is freed below, so a false result leaves
  // the caller nothing to release.
  if (*data) return true;
  FreeBlock(block, data);
  return false;
}

// The request's file in the font directories, opened; 0 or kNotFound.
uint16_t OpenFontFile(const char* fileName) {
  // The name is cut to 12 characters before the comparison, just as the stored name was.
  char name[kNameBytes] = {};
  std::strncpy(name, fileName, kNameBytes - 1);
  if (state.file != HFILE_ERROR && std::strcmp(name, state.name) == 0) return 0;
  Unload();
  CloseFile();
  char fontPath[kPathSettingChars] = "";
  ReadPathSetting(IDS_KEY_FONT_PATH, fontPath);
  // Without a "Font path" setting the search ends here, even if the second directory is set.
  if (!fontPath[0] || !name[0]) return kNotFound;
  char btPath[kPathSettingChars] = "";
  ReadPathSetting(IDS_KEY_BTFONTDIR, btPath);
  for (const char* dir : {fontPath, btPath}) {
    if (!dir[0]) continue;
    std::string path(dir);
    if (path.back() != '\\') path += '\\';
    path += name;
    OFSTRUCT of{};
    // OF_EXIST only tests for the file and leaves no handle open; the handle that is kept comes
    // from _lopen below.
    if (OpenFile(path.c_str(), &of, OF_EXIST | OF_SHARE_DENY_NONE) == HFILE_ERROR) continue;
    state.file = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE);
    if (state.file == HFILE_ERROR) continue;
    // Recorded only once the file is open, so name and handle agree.
    std::memcpy(state.name, name, kNameBytes);
    return 0;
  }
  return kNotFound;
}

// True only if the seek lands on the offset and all the bytes arrive; a short read counts as a
// failure.
bool ReadAt(uint32_t offset, void* out, uint32_t bytes) {
  return _llseek(state.file, LONG(offset), 0) == LONG(offset) && _hread(state.file, out, LONG(bytes)) == LONG(bytes);
}

// The most significant byte comes first: 00 01 02 03 gives 0x00010203.
uint32_t Big32(const BYTE* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Reads the header and the leading part and makes the character buffer.
uint16_t LoadFile(const LoadLocations& at, bool metrics) {
  BYTE header[kHeaderBytes];
  if (!ReadAt(0, header, sizeof header)) return Fail(IDS_ERROR_READING_FILE, at.header);
  // Bytes 12 to 15 of the header hold the size of the leading part.
  uint32_t leading = Big32(header + 12);
  // An oversized leading part is reported for outlines, but while measuring it fails without a
  // message.
  if (leading >= kLeadingPartLimit) {
    if (!metrics) Report(IDS_ERROR_READING_FILE, kLocLeadingSize);
    return kFailed;
  }
  // Too short to hold the header's fields: the scaler refuses it too.
  if (leading < kHeaderBytes) return Fail(IDS_ERROR_READING_FILE, at.leadingPart);
  // Allocate overwrites the handles, so no font may still be loaded here or its blocks would be
  // lost. SpeedoBackend and OpenFontFile unload beforehand.
  if (!Allocate(leading, &state.fontBlock, &state.font)) return Fail(IDS_OUT_OF_MEMORY, at.leadingAlloc);
  state.fontSize = leading;
  // Read again from offset 0, so the block starts with the header and offsets in the file and in
  // the block agree.
  if (!ReadAt(0, state.font, leading)) {
    Unload();
    return Fail(IDS_ERROR_READING_FILE, at.leadingPart);
  }
  state.charSize = uint32_t(state.font[16] << 8 | state.font[17]);
  if (!Allocate(state.charSize, &state.charBlock, &state.chars)) {
    Unload();
    return Fail(IDS_OUT_OF_MEMORY, at.charAlloc);
  }
  return 0;
}

// ---- The scaler's callbacks -------------------------------------------------------------

const BYTE* LoadCharData(DWORD fileOffset, DWORD count, DWORD bufferOffset, DWORD* got, void*) {
  *got = 0;
  // Stays 0 while the seek, the range check and the read succeed; the first step to fail sets its
  // own code. The range check subtracts rather than adds, so it cannot wrap: with 1000 buffer
  // bytes and an offset of 900, a count of 100 passes and 101 fails.
  int location = 0;
  if (state.file == HFILE_ERROR || _llseek(state.file, LONG(fileOffset), 0) != LONG(fileOffset)) location = kLocSeek;
  else if (bufferOffset > state.charSize || count > state.charSize - bufferOffset) location = kLocRequestSize;
  else if (_hread(state.file, state.chars + bufferOffset, LONG(count)) != LONG(count)) location = kLocShortRead;
  if (location) {
    // Reported before the file is closed, because CloseFile clears the name that the message
    // shows. With the name gone, the next request has to open the file afresh.
    Report(IDS_ERROR_READING_FILE, location);
    CloseFile();
    return nullptr;
  }
  *got = count;
  // Points into the buffer that state owns, so it is valid only until Unload.
  return state.chars + bufferOffset;
}

// Numbers 0 to 11 appear as locations 1900 to 1911; others are dropped without a message.
void ReportError(int number, void*) {
  if (number >= 0 && number < kReportedErrors) Report(IDS_ERROR_READING_FILE, kErrorLocationBase + number);
}

// The shift rounds down, not towards zero: 1.5 (98304) gives 1 and -1.5 gives -2.
int16_t IntegerPart(LONG v) { return int16_t(v >> kFixedShift); }

// The drawing callbacks ignore the sink's results. A full destination shows up as the overflow
// flag, which Outlines tests once the scaler has returned from the character.
void OpenOutline(LONG, void*) {
  SinkStartGlyph(&state.sink, state.character);
  state.pointAdded = false;
}
void MoveTo(LONG x, LONG y, void*) {
  state.pointAdded = true;
  SinkMoveTo(&state.sink, IntegerPart(x), IntegerPart(y));
}
void LineTo(LONG x, LONG y, void*) { SinkLineTo(&state.sink, IntegerPart(x), IntegerPart(y)); }
void CurveTo(LONG x1, LONG y1, LONG x2, LONG y2, LONG x3, LONG y3, void*) {
  SinkCurveTo(&state.sink, IntegerPart(x1), IntegerPart(y1), IntegerPart(x2), IntegerPart(y2), IntegerPart(x3),
              IntegerPart(y3));
}
void CloseOutline(void*) {
  // An outline without a single MoveTo, as for a character that draws nothing, still gets a point
  // atom, so its glyph atom is not left bare.
  if (!state.pointAdded) SinkEmptyOutline(&state.sink);
  SinkEndGlyph(&state.sink);
}

// Hands the loaded font to the scaler at (size, 0, 0, size).
bool StartScaler(void* work, int16_t size) {
  // The font has to be loaded before the specifications are set. Only xx and yy are filled in; the
  // zeros elsewhere mean no slant and no offset.
  if (!SpeedoLoadFont(work, state.font, state.fontSize)) return false;
  SPEEDOSPECS specs{};
  specs.xx = specs.yy = LONG(size) << kFixedShift;
  specs.callbacks.loadCharData = LoadCharData;
  specs.callbacks.reportError = ReportError;
  specs.callbacks.openOutline = OpenOutline;
  specs.callbacks.moveTo = MoveTo;
  specs.callbacks.lineTo = LineTo;
  specs.callbacks.curveTo = CurveTo;
  specs.callbacks.closeOutline = CloseOutline;
  return SpeedoSetSpecs(work, &specs);
}

// Maps a character code to the scaler's index: 'A' (65) gives 33, a control code gives 63, and
// codes 127 to 255 use entries 0 to 128 of the table. An index that the font lacks also becomes
// 63.
uint16_t IndexOf(void* work, uint8_t code) {
  uint16_t index = code < kFirstCharacter    ? kMissingIndex
                   : code < kFirstMappedCode ? uint16_t(code - kFirstCharacter)
                                             : kHighIndexes[code - kFirstMappedCode];
  return SpeedoHasChar(work, index) ? index : kMissingIndex;
}

// ---- Operations --------------------------------------------------------------------------

uint16_t Outlines(void* work, OutlineRequest* rq) {
  if (uint16_t st = OpenFontFile(rq->font.fileName)) return st;
  if (uint16_t st = LoadFile(kOutlineLocations, false)) return st;
  uint16_t status = 0;
  // Assume that the whole text fits; only an overflow below changes these two.
  rq->done = 1;
  rq->nextIndex = 0;
  if (StartScaler(work, rq->size)) {
    for (uint16_t i = 0; rq->text[i]; ++i) {
      state.sink.overflow = false;
      state.character = uint8_t(rq->text[i]);
      if (!SpeedoMakeChar(work, IndexOf(work, uint8_t(rq->text[i])))) {
        // Removes the unfinished glyph; the characters before it stay committed and are counted in
        // written.
        SinkRollback(&state.sink);
        Report(IDS_ERROR_READING_CHARACTER, kLocCharacter);
        status = kFailed;
        break;
      }
      if (!state.sink.overflow) continue;
      // The character that did not fit is removed and its position handed back, so that the caller
      // can go on from there. If 'C' of "ABC" overflows, A and B stay, nextIndex is 2 and done is
      // 0. A retry with the same text and too little room for its first character would stop at 0
      // again.
      SinkRollback(&state.sink);
      rq->nextIndex = i;
      rq->done = 0;
      break;
    }
  }
  // Reached after a failure too. The scaler lets go of the font before its memory is freed.
  SpeedoReleaseFont(work);
  Unload();
  return status;
}

// Multiplies by a 16.16 fraction in 64 bits and clamps to the 16-bit range: size 1000 and fraction
// 32768 (one half) give 500.
int16_t Scaled(int16_t size, LONG fraction) {
  int64_t v = (int64_t(size) * fraction) >> kFixedShift;
  return int16_t(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v);
}

uint16_t Metrics(void* work, OutlineRequest* rq) {
  if (!rq->text || !rq->advances || !rq->kerning) return 0;
  // The open file is tested as well as the name, because LoadCharData may have closed it after a
  // read error while the font stayed loaded.
  bool reuse = state.loaded && state.file != HFILE_ERROR && std::strncmp(rq->font.fileName, state.name, kNameBytes) == 0;
  if (!reuse) {
    if (uint16_t st = OpenFontFile(rq->font.fileName)) return st;
    if (uint16_t st = LoadFile(kMetricsLocations, true)) return st;
    // Set only after LoadFile has succeeded, since a failed load leaves no usable font to keep.
    state.loaded = true;
  }
  if (!StartScaler(work, rq->size)) return Fail(IDS_ERROR_READING_FILE, kMetricsLocations.specs);
  uint16_t previous = 0, i = 0;
  for (; rq->text[i]; ++i) {
    uint8_t ch = uint8_t(rq->text[i]);
    uint16_t index = IndexOf(work, ch);
    // The kerning of a pair is stored with its left character, so it goes to i - 1, and the first
    // character has no pair to look up.
    LONG k = i > 0 ? SpeedoPairKern(work, previous, index) : 0;
    previous = index;
    // A line end takes no width, and the pair leading into it gets no kerning.
    if (ch == '\r' || ch == '\n') {
      rq->advances[i] = 0;
      if (i > 0) rq->kerning[i - 1] = 0;
      continue;
    }
    rq->advances[i] = Scaled(rq->size, SpeedoCharWidth(work, index));
    if (i > 0) rq->kerning[i - 1] = Scaled(rq->size, k);
  }
  // The last character has no right neighbour. The test also keeps an empty text from writing
  // before the array.
  if (i > 0) rq->kerning[i - 1] = 0;
  return 0;
}

// Reads the description block straight from the file, without loading the font or using the
// scaler.
uint16_t Describe(OutlineRequest* rq) {
  if (uint16_t st = OpenFontFile(rq->font.fileName)) return st;
  BYTE d[SPEEDO_DESCRIPTION_BYTES];
  if (!ReadAt(SPEEDO_DESCRIPTION_OFFSET, d, sizeof d)) return Fail(IDS_ERROR_READING_FILE, kLocDescribe);
  switch (d[kDescFamily]) {
    case 0: rq->familyClass = 0x00; break;
    case 1: rq->familyClass = 0x10; break;
    case 3: rq->familyClass = 0x30; break;
    case 4: rq->familyClass = 0x40; break;
    case 5: rq->familyClass = 0x50; break;
    default: rq->familyClass = 0x20; break;
  }
  // Adds the bit to the style passed in and never clears one, so the caller must set the style
  // beforehand.
  if (d[kDescFlags] & 1) rq->font.style |= kStyleItalic;
  // Dividing a byte by 16 gives 0 to 15, which stays within the table; 112 gives entry 7, weight
  // 500.
  rq->font.weight = kWeights[d[kDescWeight] / 16];
  // The fields are cleared first, so no part of an older, longer name is left behind the copied
  // characters.
  std::memset(rq->font.styleName, 0, sizeof rq->font.styleName);
  std::memcpy(rq->font.styleName, d + kDescStyle, kStyleChars);
  std::memset(rq->font.faceName, 0, sizeof rq->font.faceName);
  std::memcpy(rq->font.faceName, d + kDescFace, kFaceChars);
  rq->written = 1;
  return 0;
}

// The scaler's work area of one call, released at its end.
struct WorkArea {
  HGLOBAL block{};
  BYTE* data = nullptr;
  // On failure data stays null, which SpeedoBackend tests; the destructor copes with that.
  WorkArea() { Allocate(SPEEDO_WORK_BYTES, &block, &data); }
  ~WorkArea() { FreeBlock(&block, &data); }
};

}  // namespace

uint16_t SpeedoBackend(uint16_t op, OutlineRequest* rq) {
  if (op != BE_OUTLINES && op != BE_METRICS && op != BE_DESCRIBE && op != BE_RELEASE) return 0;
  // Done before anything can fail, so that the committed count read at the end belongs to this
  // request and not to the last one.
  if (op == BE_OUTLINES) SinkBegin(&state.sink, rq->destination, rq->room);
  WorkArea work;
  if (!work.data) {
    ErrorBox(IDS_CAP_FONT, IDS_OUT_OF_MEMORY, nullptr, kLocWorkArea, MB_ICONEXCLAMATION);
    if (op == BE_OUTLINES) rq->written = 0;
    return kFailed;
  }
  // A kept font survives only a further measurement of the same file. Any other operation frees it
  // here, including a release, which then closes the file below.
  if (state.loaded && !(op == BE_METRICS && std::strncmp(rq->font.fileName, state.name, kNameBytes) == 0)) Unload();
  uint16_t st = 0;
  switch (op) {
    case BE_OUTLINES: st = Outlines(work.data, rq); break;
    case BE_METRICS: st = Metrics(work.data, rq); break;
    case BE_DESCRIBE: st = Describe(rq); break;
    default: CloseFile(); break;
  }
  // Only whole glyphs are counted, also when the operation stopped with an error.
  if (op == BE_OUTLINES) rq->written = state.sink.committed;
  return st;
}
