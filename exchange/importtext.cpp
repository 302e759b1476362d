// Imported text: the pieces of a string that TEXT, RESTRICTED TEXT and
// APPEND TEXT deliver are collected as runs in the device's overflow
// buffer (the layout of the library's own text runs), and the final piece
// turns them into one text object through the import object sink. The
// FONT LIST element builds the device font list the text font indices
// name; a face found in the font catalogue gives the text its font, any
// other the default catalogue font.
//
// The string of an element is cut at the element's payload, names of the
// font list at the entry's 63 characters, and a font index with no record
// behind it takes the default font.
#include "exchange/importdevice.h"

#include <cgipacket.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "base/res/strings.h"
#include "cgi/fontspec.h"
#include "cgi/fonttables.h"
#include "exchange/importreceiver.h"
#include "exchange/importsink.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/currentattributes.h"
#include "model/textservices.h"
#include "text/catalog.h"

namespace {

using namespace cgi;

constexpr int kLocImportTextMemory = 9201;
// Drawing units of text size per VDC unit of character height.
constexpr double kHeightToSize = 1.6;
constexpr int16_t kAlignLeft = 1, kAlignCentre = 2, kAlignRight = 3;
constexpr int16_t kAlignContinuous = 6;
constexpr int16_t kPostureItalic = 2;

GdiDevice* Device() { return ImportDevice(); }

int16_t WordAt(const uint8_t* p, uint32_t at) { return int16_t(p[at] | p[at + 1] << 8); }

uint8_t* Overflow(GdiDevice* d) { return d->frame.overflow; }

int SourceOf(int16_t flag) { return flag >= 0 && flag <= kBundleLast ? flag : 0; }

TextRunHeader* RunAt(GdiDevice* d, uint32_t offset) {
  return reinterpret_cast<TextRunHeader*>(Overflow(d) + offset);
}

// ---- Emitting ------------------------------------------------------------------------
int16_t TextSize(const GdiDevice* d, const TextRunHeader& first) {
  double h = std::trunc(first.height * kHeightToSize * d->transform.current.m22);
  h = std::fabs(h);
  if (first.expansion != 0) h = std::trunc(first.expansion * h);
  return int16_t(std::fmax(-32768.0, std::fmin(32767.0, h)));
}

// Tenths of a degree counter-clockwise from the base vector.
int16_t TextAngle(const GdiDevice* d) {
  const double* o = d->attributes.text.orientation;
  double a = std::atan2(o[3], o[2]);
  if (a < 0) a += 2 * std::numbers::pi;
  return int16_t(int(std::trunc(a * (180.0 / std::numbers::pi) * 10)) % 3600);
}

uint8_t TextAlignment(int16_t horizontal) {
  if (horizontal == kAlignCentre) return 1;
  if (horizontal == kAlignRight) return 2;
  return 0;
}

// The device font list entry a text font index (from 1) names; null when
// no FONT LIST record stands behind it.
const DeviceFontEntry* FontOfIndex(const GdiDevice* d, int16_t index) {
  const GdiFontTables& t = d->fonts;
  if (index < 1 || index > t.choiceCount || index > kDeviceFontEntries) return nullptr;
  int16_t device = t.choices[index - 1].deviceIndex;
  if (device < 0 || device >= t.deviceCount || device >= kDeviceFontEntries) return nullptr;
  return t.device[device];
}

// The font the text is made in becomes the current font: the catalogue's
// nearest style of the entry's face, or the default catalogue font.
void SelectTextFont(const GdiDevice* d, int16_t index) {
  SetDefaultCatalogFont(&CurrentFont);
  const DeviceFontEntry* entry = FontOfIndex(d, index);
  if (!entry) return;
  FontCatalogEntry face{};
  if (FindFontByName(entry->descriptor.name, &face) != 0) return;
  FindNearestFontStyle(&face, uint16_t(entry->descriptor.weight * 100), entry->descriptor.posture == kPostureItalic,
                       &CurrentFont);
}

// The characters of every run, in order; empty when there are none.
std::string CollectedCharacters(GdiDevice* d) {
  std::string text;
  for (uint32_t at = 0;;) {
    const TextRunHeader* run = RunAt(d, at);
    text.append(reinterpret_cast<const char*>(Overflow(d) + run->characters), uint16_t(run->count));
    if (!run->next) break;
    at = run->next;
  }
  return text;
}

void EmitCollectedText() {
  GdiDevice* d = Device();
  if (!d || !Overflow(d) || d->textRuns.count == 0) return;
  const TextRunHeader first = *RunAt(d, 0);
  std::string characters = CollectedCharacters(d);
  if (characters.empty()) return;
  HGLOBAL block = GlobalAlloc(GHND, characters.size() + 2);
  char* text = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (!text) {
    if (block) GlobalFree(block);
    ErrorBox(IDS_CAP_IMPORT, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocImportTextMemory, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::memcpy(text, characters.data(), characters.size());
  int16_t h = TextSize(d, first);
  const GdiTextBlock& tb = d->attributes.text;
  CgiPoint16 at = d->textRuns.position;
  if (tb.alignVertical == kAlignContinuous) {
    double shift = std::fabs(std::trunc(tb.alignContinuous[1] * h));
    at.y = int16_t(std::fmax(-32768.0, std::fmin(32767.0, at.y + shift)));
  }
  SelectTextFont(d, first.font);
  AttributeSet saved;
  SaveAttributes(&saved);
  CurrentAttributes.lineKind = FK_NONE;
  CurrentAttributes.fillKind = FK_COLOR;
  SetImportColorAtom(CurrentAttributes.startColour, first.color);
  ImportVdcToDrawing(1, &at);
  OffsetChartPicture(1, &at);
  InsertImportedText(at.x, at.y, TextAngle(d), TextAlignment(tb.alignHorizontal), h, text);
  RestoreAttributes(&saved);
  GlobalUnlock(block);
  GlobalFree(block);
}

// ---- The text elements ---------------------------------------------------------------
// A piece's final flag, count and characters at the payload offset; the
// count is cut to what the element holds.
struct TextPiece {
  bool final = false;
  uint16_t count = 0;
  const char* characters = nullptr;
};

bool ReadPiece(const uint8_t* packet, uint32_t at, TextPiece* piece) {
  uint32_t length = PacketLength(packet);
  if (length < at + 2) return false;
  const uint8_t* p = PacketPayload(packet);
  piece->final = WordAt(p, at) != 0;
  uint32_t count = length >= at + 4 ? uint16_t(WordAt(p, at + 2)) : 0;
  uint32_t textAt = at + 4;
  if (textAt + count > length) count = length > textAt ? length - textAt : 0;
  piece->count = uint16_t(count);
  piece->characters = reinterpret_cast<const char*>(p + textAt);
  return true;
}

void TakePiece(const TextPiece& piece, const int16_t extent[2], CgiPoint16 point, bool appended) {
  GdiDevice* d = Device();
  if (!d) return;
  if (AppendTextPiece(extent, point, piece.final, piece.count, piece.characters) == 1) {
    EmitCollectedText();
    ResetTextPieces();
    if (appended) d->frame.state = kStateBody;
    return;
  }
  if (!appended) d->frame.state = kStateTextPending;
}

// TEXT: point, final flag, count, characters.
void TextElement(const uint8_t* packet) {
  TextPiece piece;
  if (!ReadPiece(packet, 4, &piece)) return;
  const uint8_t* p = PacketPayload(packet);
  const int16_t extent[2] = {0, 0};
  ResetTextPieces();
  TakePiece(piece, extent, {WordAt(p, 0), WordAt(p, 2)}, false);
}

// RESTRICTED TEXT: the extent, then as TEXT. The extent neither cuts nor
// scales the text.
void RestrictedTextElement(const uint8_t* packet) {
  TextPiece piece;
  if (!ReadPiece(packet, 8, &piece)) return;
  const uint8_t* p = PacketPayload(packet);
  const int16_t extent[2] = {WordAt(p, 0), WordAt(p, 2)};
  ResetTextPieces();
  TakePiece(piece, extent, {WordAt(p, 4), WordAt(p, 6)}, false);
}

// APPEND TEXT: final flag, count, characters, after the pieces collected.
void AppendTextElement(const uint8_t* packet) {
  TextPiece piece;
  if (!ReadPiece(packet, 0, &piece)) return;
  GdiDevice* d = Device();
  const int16_t extent[2] = {0, 0};
  TakePiece(piece, extent, d ? d->textRuns.position : CgiPoint16{0, 0}, true);
}

// ---- The font list -------------------------------------------------------------------
bool NextListName(const uint8_t* payload, uint32_t length, uint32_t* at, std::string* name) {
  if (*at + 2 > length) return false;
  uint32_t n = uint16_t(WordAt(payload, *at));
  if (*at + 2 + n > length) return false;
  name->assign(reinterpret_cast<const char*>(payload + *at + 2), n);
  *at += 2 + n;
  return true;
}

void CopyCut(char* dest, size_t size, const std::string& text) {
  std::string cut = text.substr(0, size - 1);
  std::memcpy(dest, cut.c_str(), cut.size() + 1);
}

void FreeDeviceEntry(GdiFontTables* t, int i) {
  if (t->deviceHandles[i]) {
    GlobalUnlock(t->deviceHandles[i]);
    GlobalFree(t->deviceHandles[i]);
    t->deviceHandles[i] = HGLOBAL();
  }
  t->device[i] = nullptr;
}

// A device font list entry of its own for the description; false when
// it cannot be allocated.
bool AddListFont(GdiFontTables* t, int i, const std::string& description) {
  FreeDeviceEntry(t, i);
  HGLOBAL handle = GlobalAlloc(GHND, sizeof(DeviceFontEntry));
  auto* e = handle ? static_cast<DeviceFontEntry*>(GlobalLock(handle)) : nullptr;
  if (!e) {
    if (handle) GlobalFree(handle);
    return false;
  }
  t->deviceHandles[i] = handle;
  t->device[i] = e;
  CopyCut(e->description, sizeof e->description, description);
  e->mappedName[0] = 0;
  // The parser blanks a bracketed name in the text it reads: it reads a copy.
  char text[kFontSpecChars + 1];
  std::memcpy(text, e->description, sizeof text);
  ParseFontSpecification(text, &e->descriptor);
  t->deviceCount = uint16_t(i + 1);
  return true;
}

void FontListElement(const uint8_t* packet) {
  GdiDevice* d = Device();
  if (!d) return;
  GdiFontTables& t = d->fonts;
  const uint8_t* payload = PacketPayload(packet);
  uint32_t length = PacketLength(packet);
  std::vector<std::string> names;
  std::string name;
  uint32_t at = 0;
  while (names.size() < size_t(kDeviceFontEntries) && NextListName(payload, length, &at, &name))
    names.push_back(name);
  t.choiceCount = 0;
  if (t.deviceCount == 0) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (!AddListFont(&t, int(i), names[i])) {
        PushImportError(kFontAllocError);
        return;
      }
    }
  }
  const FontDescriptor* system[kSystemFontEntries];
  int16_t systemCount = int16_t(std::min<int>(t.systemCount, kSystemFontEntries));
  for (int i = 0; i < systemCount; ++i) system[i] = t.system[i] ? &t.system[i]->descriptor : nullptr;
  for (const std::string& n : names) {
    int16_t device = NearestDeviceFont(t, n.c_str());
    const DeviceFontEntry* entry = device < t.deviceCount ? t.device[device] : nullptr;
    std::string description = entry ? std::string(entry->description) : n.substr(0, kFontSpecChars);
    int16_t chosen = _MAPSFONT(description.c_str(), systemCount, system);
    t.choices[t.choiceCount++] = FontChoice{chosen, device};
  }
}

}  // namespace

// ---- Collecting ------------------------------------------------------------------------
int16_t AppendTextPiece(const int16_t extent[2], CgiPoint16 point, bool final, uint16_t length, const char* string) {
  GdiDevice* d = Device();
  if (!d || !Overflow(d)) return 1;
  GdiTextRuns& runs = d->textRuns;
  uint32_t size = sizeof(TextRunHeader) + uint32_t(length) + 1;
  if (runs.used + size >= d->frame.overflowCapacity) return 1;
  if (runs.count == 0) {
    runs.position = point;
    runs.box[0] = extent ? extent[0] : 0;
    runs.box[1] = extent ? extent[1] : 0;
  }
  const GdiTextBlock& t = d->attributes.text;
  const ImportEscapeModes& m = CurrentImportEscapeModes();
  TextRunHeader h{};
  h.font = t.entries[SourceOf(t.sourceFont)].font;
  h.precision = t.entries[SourceOf(t.sourcePrecision)].precision;
  h.expansion = t.entries[SourceOf(t.sourceExpansion)].expansion;
  h.spacing = t.entries[SourceOf(t.sourceSpacing)].spacing;
  h.color = t.entries[SourceOf(t.sourceColor)].color;
  h.decoration = d->underlineMode;
  h.decorationColor = m.underlineColor;
  h.script = d->scriptMode;
  h.shadow = d->shadowMode;
  h.shadowColor = m.shadowColor;
  h.shadowX = m.shadowOffset[0];
  h.shadowY = m.shadowOffset[1];
  h.hollow = d->charMode;
  h.characterColorSwitch = m.charFlag;
  h.characterColor = m.charColor;
  h.height = t.height;
  h.count = int16_t(length);
  uint32_t at = runs.used;
  h.characters = at + sizeof h;
  std::memcpy(Overflow(d) + at, &h, sizeof h);
  if (length) std::memcpy(Overflow(d) + h.characters, string, length);
  Overflow(d)[h.characters + length] = 0;
  if (runs.count > 0) RunAt(d, runs.last)->next = at;
  runs.last = at;
  runs.used += size;
  ++runs.count;
  return final ? 1 : 0;
}

void ResetTextPieces() {
  GdiDevice* d = Device();
  if (!d) return;
  d->textRuns.used = 0;
  d->textRuns.last = 0;
  d->textRuns.count = 0;
}

void EmitImportedText() { EmitCollectedText(); }

ElementHandler ImportTextHandler(uint16_t opcode) {
  switch (opcode) {
    case OP_TEXT: return TextElement;
    case OP_RESTRTEXT: return RestrictedTextElement;
    case OP_APPENDTEXT: return AppendTextElement;
    case OP_FONTLIST: return FontListElement;
  }
  return nullptr;
}

void FreeImportListFonts() {
  GdiDevice* d = Device();
  if (!d) return;
  for (int i = 0; i < kDeviceFontEntries; ++i) FreeDeviceEntry(&d->fonts, i);
  d->fonts.deviceCount = 0;
  d->fonts.choiceCount = 0;
}
