/*
 * Builds and frees the system and device font tables and records, for each name of a FONT LIST,
 * the entries nearest to it. LoadSystemFonts fills the system table from settings or built-in
 * rows; set-up entries or list names fill the device table. ChooseFontsForList finds the device
 * entry first and uses its description to find the system entry. Entries allocated here are global
 * memory blocks kept locked until freed, so their plain pointers stay usable.
 */
#include "cgi/fonttables.h"

#include "cgi/gdidevice.h"
#include "cgi/library.h"
#include "cgi/setup.h"

#include <cgipacket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace cgi {

namespace {

struct BuiltInFont {
  int16_t fontClass, weight, width, posture;
  const char* name;
  const char* file;
};

// These rows are copied without ParseFontEntry, so SWISS ROMAN keeps both words; the parser would
// take ROMAN as upright posture and leave SWISS.
const BuiltInFont kBuiltInFonts[] = {
    {5, 5, 5, 1, "SWISS ROMAN", "bx000003.spd"},          {5, 5, 5, 2, "SWISS", "bx000004.spd"},
    {5, 1, 5, 1, "SWISS", "bx000100.spd"},                {5, 1, 5, 2, "SWISS", "bx000101.spd"},
    {4, 5, 5, 1, "DUTCH ROMAN", "bx000011.spd"},          {4, 5, 5, 2, "DUTCH", "bx000012.spd"},
    {4, 7, 5, 1, "DUTCH", "bx000013.spd"},                {4, 7, 5, 2, "DUTCH", "bx000014.spd"},
    {4, 3, 5, 1, "GEOMETRICSLAB", "bx000483.spd"},        {4, 3, 5, 2, "GEOMETRICSLAB", "bx000484.spd"},
    {4, 5, 5, 1, "GEOMETRICSLAB MEDIUM", "bx000485.spd"}, {4, 5, 5, 2, "GEOMETRICSLAB MEDIUM", "bx000486.spd"},
};

void CopyCut(char* dest, size_t size, const std::string& text) {
  std::string cut = text.substr(0, size - 1);
  std::memcpy(dest, cut.c_str(), cut.size() + 1);
}

// GHND gives zeroed memory, so fields not set later read as 0 or empty. On failure the handle is
// cleared too, so FreeEntry can still be called on the slot.
template <typename T>
T* NewEntry(HGLOBAL* handle) {
  *handle = GlobalAlloc(GHND, sizeof(T));
  if (!*handle) return nullptr;
  T* entry = static_cast<T*>(GlobalLock(*handle));
  if (!entry) {
    GlobalFree(*handle);
    *handle = HGLOBAL();
  }
  return entry;
}

void FreeEntry(HGLOBAL* handle) {
  // Slots that point at set-up entries have no handle, so releasing the table leaves that memory
  // alone.
  if (!*handle) return;
  GlobalUnlock(*handle);
  GlobalFree(*handle);
  *handle = HGLOBAL();
}

// The tokens of a text split at any run of the separators, empty tokens
// dropped.
std::vector<std::string> Tokens(const std::string& text, const char* separators) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = text.find_first_not_of(separators, at)) != std::string::npos) {
    size_t end = text.find_first_of(separators, at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return out;
}

// A settings value: the file name, its closing quote, a comma, a space and
// the quoted font description (the reader dropped the outer pair of quotes).
void ReadSystemEntry(const std::string& value, SystemFontEntry* e) {
  std::string file;
  if (!value.empty() && value[0] != '"') {
    file = value.substr(0, value.find(','));
    // The text before the comma still ends in the file's closing quote, which is dropped here:
    // abc.spd", "SWISS:BOLD gives the file abc.spd.
    if (!file.empty()) file.pop_back();
  }
  CopyCut(e->file, sizeof e->file, file);
  std::vector<std::string> tokens = Tokens(value, ",\"");
  // The space between the two quoted parts is a token of its own, so the description is the third.
  // With fewer tokens an empty text is parsed, which gives the parser's defaults.
  std::string description = tokens.size() >= 3 ? tokens[2].substr(0, kFontNameChars) : "";
  ParseFontEntry(description.c_str(), &e->descriptor);
}

std::string SystemFontKey(int n) {
  char key[16];
  std::snprintf(key, sizeof key, "Font[%03d]", n);
  return key;
}

std::string GdiSetting(const char* key, const char* fallback) {
  char value[256] = {};
  std::string ini = LibraryIniPath();
  GetPrivateProfileString(kGdiSection, key, fallback, value, sizeof value, ini.c_str());
  return value;
}

bool IsDirectory(const std::string& path) {
  unsigned attrib = 0;
  return !path.empty() && _dos_getfileattr(path.c_str(), &attrib) == 0 && (attrib & _A_SUBDIR);
}

// One counted name of a FONT LIST payload at *at; false at its end or when
// the name runs past it.
bool NextListName(const uint8_t* payload, uint16_t length, uint32_t* at, std::string* name) {
  // The 32-bit offset cannot wrap when a name length of up to 65535 is added. On false, neither
  // the offset nor the name has changed.
  if (*at + 2 > length) return false;
  uint32_t n = payload[*at] | payload[*at + 1] << 8;
  if (*at + 2 + n > length) return false;
  name->assign(reinterpret_cast<const char*>(payload + *at + 2), n);
  *at += 2 + n;
  return true;
}

}  // namespace

int16_t LoadSystemFonts(GdiFontTables* t) {
  if (!t) return 1;
  FreeSystemFonts(t);
  if (GdiSetting(SystemFontKey(1).c_str(), "").empty()) {
    for (const BuiltInFont& f : kBuiltInFonts) {
      SystemFontEntry* e = NewEntry<SystemFontEntry>(&t->systemHandles[t->systemCount]);
      if (!e) return 1;
      e->descriptor = FontDescriptor{f.fontClass, f.weight, f.width, f.posture, {}};
      CopyCut(e->descriptor.name, sizeof e->descriptor.name, f.name);
      CopyCut(e->file, sizeof e->file, f.file);
      // The count rises only once the entry is filled, so after a failed allocation
      // FreeSystemFonts still finds exactly the entries that exist.
      t->system[t->systemCount++] = e;
    }
    return 0;
  }
  for (int n = 1; t->systemCount < kSystemFontEntries; ++n) {
    std::string value = GdiSetting(SystemFontKey(n).c_str(), "");
    // The first gap ends the list: with Font[001] and Font[003] but no Font[002], one entry is
    // loaded.
    if (value.empty()) break;
    SystemFontEntry* e = NewEntry<SystemFontEntry>(&t->systemHandles[t->systemCount]);
    if (!e) return 1;
    ReadSystemEntry(value, e);
    t->system[t->systemCount++] = e;
  }
  return 0;
}

int16_t FreeSystemFonts(GdiFontTables* t) {
  if (!t) return 0;
  int16_t freed = int16_t(t->systemCount);
  for (int i = 0; i < t->systemCount; ++i) {
    FreeEntry(&t->systemHandles[i]);
    t->system[i] = nullptr;
  }
  t->systemCount = 0;
  return freed;
}

int16_t AddDeviceFont(GdiFontTables* t, int16_t index, const char* description, const char* mappedName) {
  if (!t || index < 0 || index >= kDeviceFontEntries) return kFontAllocError;
  FreeEntry(&t->deviceHandles[index]);
  DeviceFontEntry* e = NewEntry<DeviceFontEntry>(&t->deviceHandles[index]);
  t->device[index] = e;
  if (!e) {
    _PUSH_ER(kFontAllocError);
    return kFontAllocError;
  }
  CopyCut(e->description, sizeof e->description, description ? description : "");
  CopyCut(e->mappedName, sizeof e->mappedName, mappedName ? mappedName : "");
  // The parser blanks a bracketed name in the text it reads: it reads a copy.
  char text[kFontSpecChars + 1];
  std::memcpy(text, e->description, sizeof text);
  ParseFontSpecification(text, &e->descriptor);
  // The list ends at the entry just written, even when a lower one is replaced: writing index 2 of
  // a list of 5 leaves a count of 3, while the slots above keep their blocks.
  t->deviceCount = uint16_t(index + 1);
  return 0;
}

void ReleaseDeviceFonts(GdiFontTables* t) {
  if (!t) return;
  // The loop visits all slots, not just deviceCount of them, because AddDeviceFont can leave
  // blocks above the count.
  for (int i = 0; i < kDeviceFontEntries; ++i) {
    FreeEntry(&t->deviceHandles[i]);
    t->device[i] = nullptr;
  }
  t->deviceCount = 0;
}

void UseSetupFonts(GdiFontTables* t, DeviceFontEntry* entries, uint16_t count) {
  if (!t || !entries) return;
  ReleaseDeviceFonts(t);
  if (count > kDeviceFontEntries) count = kDeviceFontEntries;
  // Only pointers are stored, so the caller's array must outlive its use here. The release above
  // has already cleared the handles.
  for (uint16_t i = 0; i < count; ++i) t->device[i] = &entries[i];
  t->deviceCount = count;
}

void ChooseFontsForList(GdiFontTables* t, const uint8_t* payload, uint16_t length) {
  if (!t) return;
  t->choiceCount = 0;
  std::vector<std::string> names;
  std::string name;
  uint32_t at = 0;
  while (names.size() < kDeviceFontEntries && NextListName(payload, length, &at, &name)) names.push_back(name);
  if (t->deviceCount == 0) {
    for (size_t i = 0; i < names.size(); ++i)
      if (AddDeviceFont(t, int16_t(i), names[i].c_str(), nullptr) != 0) break;
  }
  const FontDescriptor* system[kSystemFontEntries];
  for (int i = 0; i < t->systemCount; ++i) system[i] = t->system[i] ? &t->system[i]->descriptor : nullptr;
  for (const std::string& n : names) {
    int16_t device = NearestDeviceFont(*t, n.c_str());
    // If no device entry could be made, the count is 0 and so is device; this test then gives
    // null, and the name itself picks the system entry.
    const DeviceFontEntry* entry = device < t->deviceCount ? t->device[device] : nullptr;
    int16_t chosenSystem = _MAPSFONT(entry ? entry->description : n.c_str(), int16_t(t->systemCount), system);
    t->choices[t->choiceCount++] = FontChoice{chosenSystem, device};
  }
}

int16_t _CINITFONT(GdiDevice* device) { return device ? LoadSystemFonts(&device->fonts) : int16_t(1); }
int16_t _CTERMFONT(GdiDevice* device) { return device ? FreeSystemFonts(&device->fonts) : int16_t(0); }
int16_t _LOADFONT() { return 0; }
int16_t __VFSIZE(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) { return 0; }

int16_t _ALTFONTSAVAILABLE() {
  std::string value = GdiSetting("Alt Fonts Available", "FALSE");
  return lstrcmpi(value.c_str(), "FALSE") != 0 ? 1 : 0;
}

void _GETFONTPATH(char* out) {
  if (!out) return;
  std::string path = GdiSetting("Sorvenda Fonts", "");
  // A setting that is not a directory gives way to the directory of the library's own module,
  // without the last slash. The Windows directory serves only when the module or its file name
  // cannot be had.
  if (!IsDirectory(path)) {
    char module[512] = {};
    HINSTANCE self = OwnModule();
    if (self && GetModuleFileName(self, module, sizeof module) > 0) {
      path = module;
      size_t slash = path.find_last_of("/\\");
      path = slash == std::string::npos ? "" : path.substr(0, slash);
    } else {
      char windows[kFontPathChars + 1] = {};
      GetWindowsDirectory(windows, sizeof windows);
      path = windows;
    }
  }
  CopyCut(out, kFontPathChars + 1, path);
}

// The built-in device's FONT LIST handler.
void SetFontList(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  if (!d || !packet) return;
  ChooseFontsForList(&d->fonts, PacketPayload(packet), PacketLength(packet));
}

}  // namespace cgi
