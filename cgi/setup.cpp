// The set-up record of this library and of the filters that share its
// layout: creating it from a profile file, its values, and the escape that
// reads and sets them one by one.
#include "cgi/setup.h"

#include "cgi/library.h"
#include "cgi/setupdialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace cgi {

namespace {

// Null until RunSetupDialog stores a set-up. The dialog procedures get no set-up as an argument
// and take it from here.
FilterSetup* g_current = nullptr;

// Cuts the text to size - 1 characters and copies its terminator, so a 144-byte field takes at
// most 143 characters. The size must be at least 1, since 0 - 1 wraps round and would cut nothing.
void CopyCut(char* dest, size_t size, const std::string& text) {
  std::string cut = text.substr(0, size - 1);
  std::memcpy(dest, cut.c_str(), cut.size() + 1);
}

bool FileExists(const std::string& path) {
  unsigned attrib = 0;
  return !path.empty() && _dos_getfileattr(path.c_str(), &attrib) == 0 && !(attrib & _A_SUBDIR);
}

// Keeps the closing separator so that a name can be appended directly: "C:/A/B.INI" gives "C:/A/"
// and "C:B.INI" gives "C:".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LibraryDirectory() {
  char path[512] = {};
  HINSTANCE self = OwnModule();
  if (!self || GetModuleFileName(self, path, sizeof path) <= 0) return "";
  return DirectoryOf(path);
}

std::string WindowsDirectoryFile(const std::string& name) {
  char dir[kSetupTextChars + 1] = {};
  GetWindowsDirectory(dir, sizeof dir);
  return std::string(dir) + "/" + name;
}

// The profile file: the given path, the file of that name beside the
// library, or in the Windows directory; empty when none exists.
std::string LocateProfile(const char* given) {
  // With no path given, only the name of the library's settings file is searched for, and the test
  // of the path as it stands is skipped. A given path that does not exist loses its directory
  // before the two later places are tried.
  std::string name = given && *given ? given : NameOf(LibraryIniPath());
  if (given && *given && FileExists(name)) return name;
  std::string library = LibraryDirectory();
  if (!library.empty() && FileExists(library + NameOf(name))) return library + NameOf(name);
  std::string windows = WindowsDirectoryFile(NameOf(name));
  return FileExists(windows) ? windows : "";
}

int ProfileInt(const FilterSetup* s, const char* key, int fallback, int low, int high) {
  if (!s->profileFile[0]) return fallback;
  // The number is narrowed to 16 signed bits first, so 65535 counts as -1. One outside low to high
  // gives the fallback, not the nearest limit: a Color Mode of 110 becomes 103, not 107.
  int v = int(int16_t(GetPrivateProfileInt(ProfileSection(s), key, fallback, s->profileFile)));
  return v >= low && v <= high ? v : fallback;
}

// Copied with memcpy because the caller's pointer need not be aligned for a 16-bit read.
int16_t WordValue(const void* value) {
  int16_t v;
  std::memcpy(&v, value, sizeof v);
  return v;
}

// Maps a value of the escape to a control id: the first value maps to the
// first id; -1 when the value is outside the range.
int16_t MapRange(int16_t value, int16_t first, int16_t last, int16_t firstId) {
  // Line mode 121, in the range 120 to 121 with first id 119, gives 119 + 1 = 120, which is
  // kLineEmulated.
  return value >= first && value <= last ? int16_t(firstId + (value - first)) : int16_t(-1);
}

// A -1 from MapRange leaves both the field and the profile file as they were. The write flag
// decides only whether the file is updated too; what is stored in either place is the control id,
// not the escape's value.
int16_t SetMode(FilterSetup* s, int16_t* field, int16_t id, const char* key, int16_t write) {
  if (id < 0) return -1;
  *field = id;
  if (write) WriteProfileNumber(s, key, id);
  return 1;
}

// Fills out with a version word, a count word and then the entries, the layout of a Windows
// LOGPALETTE. No buffer size reaches this function, so out must have room for 4 bytes plus 4 for
// each entry, which is 1028 for 256 entries.
int16_t CopyPalette(const FilterSetup* s, void* out) {
  if (!s->paletteCount || !out) return 0;
  uint16_t count = s->paletteCount > kPaletteEntries ? uint16_t(kPaletteEntries) : s->paletteCount;
  auto* bytes = static_cast<uint8_t*>(out);
  uint16_t version = 0x300;
  std::memcpy(bytes, &version, 2);
  std::memcpy(bytes + 2, &count, 2);
  std::memcpy(bytes + 4, s->palette, size_t(count) * sizeof(PALETTEENTRY));
  return int16_t(count);
}

int16_t Escape(FilterSetup* s, int16_t type, int16_t size, const void* value, void* out, int16_t write) {
  bool wordGiven = size == 2 && value;
  switch (type) {
    case kEscapeColorMode:
      if (!wordGiven) return -1;
      return SetMode(s, &s->colorMode, MapRange(WordValue(value), 101, 105, kColorNormal), "Color Mode", write);
    case kEscapeTextMode:
      if (!wordGiven) return -1;
      return SetMode(s, &s->textMode, MapRange(WordValue(value), 110, 111, kTextDevice), "Text Mode", write);
    case kEscapeRetainBackground:
      if (!wordGiven) return -1;
      // Only the low byte counts, so 0x0100 reads as off.
      s->retainBackground = (WordValue(value) & 0xFF) != 0 ? 1 : 0;
      return 1;
    case kEscapeWasCancelled:
      if (size != 2 || !out) return -1;
      {
        // Gives 1 only after Cancel; a dialog that is still running or was closed with OK gives 0.
        int16_t cancelled = s->dialogResult == kDialogCancel ? 1 : 0;
        std::memcpy(out, &cancelled, 2);
      }
      return 1;
    case kEscapeLineMode:
      if (!wordGiven) return -1;
      return SetMode(s, &s->lineMode, MapRange(WordValue(value), 120, 121, kLineDevice), "Line Mode", write);
    case kEscapeFillMode:
      if (!wordGiven) return -1;
      return SetMode(s, &s->fillMode, MapRange(WordValue(value), 130, 131, kFillDevice), "Fill Mode", write);
    case kEscapePalette:
      return CopyPalette(s, out);
    case kEscapeSetHostData:
      // The value is a pointer stored at the address given, so size must be that of a pointer on
      // this platform. It is kept as it is and not followed here.
      if (size != int16_t(sizeof(void*)) || !value) return -1;
      std::memcpy(&s->hostData, value, sizeof(void*));
      return 1;
    case kEscapeGetHostData:
      if (size != int16_t(sizeof(void*)) || !out) return -1;
      std::memcpy(out, &s->hostData, sizeof(void*));
      return 1;
    case kEscapeDisplayStatus:
      if (!wordGiven) return -1;
      // The status goes to the library's own section whichever profile is named, and whatever
      // write says. With no profile file the result is still 1.
      if (s->profileFile[0])
        WritePrivateProfileString(kGdiSection, "Display Status", (WordValue(value) & 0xFF) ? "ON" : "OFF",
                                  s->profileFile);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

const char* ProfileSection(const FilterSetup* s) { return s->profileName[0] ? s->profileName : kGdiSection; }

void WriteProfileValue(const FilterSetup* s, const char* key, const char* value) {
  if (s && s->profileFile[0]) WritePrivateProfileString(ProfileSection(s), key, value, s->profileFile);
}

void WriteProfileNumber(const FilterSetup* s, const char* key, int value) {
  WriteProfileValue(s, key, std::to_string(value).c_str());
}

void WriteProfileFonts(const FilterSetup* s) {
  // Slot 0 is written as Font[001]. The second test keeps a count above 32 from reading past the
  // array.
  for (int i = 0; i < s->fontCount && i < kSetupFontEntries; ++i) {
    char key[16], value[2 * kSetupTextChars];
    std::snprintf(key, sizeof key, "Font[%03d]", i + 1);
    std::snprintf(value, sizeof value, "\"%s\", \"%s\"", s->fonts[i].mappedName, s->fonts[i].description);
    WriteProfileValue(s, key, value);
  }
}

void LoadProfileValues(FilterSetup* s) {
  // ProfileInt finds its section through profileName, so the name is set before the first read.
  // This replaces the name the set-up had: a caller that wants another section must set it after
  // this call, as AcceptNewProfile does.
  CopyCut(s->profileName, sizeof s->profileName, kGdiSection);
  CopyCut(s->deviceSpec, sizeof s->deviceSpec, std::string(kGdiSection) + ".3");
  s->textMode = kTextDevice;
  s->fillMode = kFillDevice;
  s->colorMode = int16_t(ProfileInt(s, "Color Mode", kColorNormal, kColorNormal, kColorInverseGrayScale));
  // A set rasterFlag turns the background off whatever the file says; otherwise a missing key
  // gives 1.
  s->retainBackground = s->rasterFlag ? int16_t(0) : int16_t(ProfileInt(s, "Background Rect", 1, 0, 1));
  s->lineMode = int16_t(ProfileInt(s, "Line Mode", kLineDevice, kLineDevice, kLineEmulated));
}

FilterSetup* CurrentSetup() { return g_current; }
void SetCurrentSetup(FilterSetup* s) { g_current = s; }

HGLOBAL CREATESETUP(HINSTANCE, const char* profileFile, const char* profileName, int16_t, int16_t) {
  // GHND gives a movable, zero-filled block, so strings start empty and counts and pointers start
  // at 0. Because the block can move, a pointer into it holds only between GlobalLock and
  // GlobalUnlock.
  HGLOBAL h = GlobalAlloc(GHND, sizeof(FilterSetup));
  if (!h) return HGLOBAL();
  auto* s = static_cast<FilterSetup*>(GlobalLock(h));
  if (!s) {
    GlobalFree(h);
    return HGLOBAL();
  }
  // Must come before LoadProfileValues, which reads from this file. An empty name is allowed and
  // leads to the defaults.
  CopyCut(s->profileFile, sizeof s->profileFile, LocateProfile(profileFile));
  std::string name = profileName ? profileName : "";
  if (name.empty() && s->profileFile[0]) {
    char mode[kSetupTextChars] = {};
    GetPrivateProfileString(kGdiSection, "~Mode", "", mode, sizeof mode, s->profileFile);
    name = mode;
  }
  CopyCut(s->profileName, sizeof s->profileName, name);
  LoadProfileValues(s);
  GlobalUnlock(h);
  return h;
}

int16_t DESTROYSETUP(HGLOBAL setup) {
  if (setup) GlobalFree(setup);
  return 0;
}

int16_t ESCAPESETUP(HGLOBAL setup, int16_t type, int16_t size, const void* value, void* out, int16_t write) {
  if (!setup) return -1;
  auto* s = static_cast<FilterSetup*>(GlobalLock(setup));
  if (!s) return -1;
  // Refused types and values come back as a result as well, so the unlock below runs for them too.
  int16_t result = Escape(s, type, size, value, out, write);
  GlobalUnlock(setup);
  return result;
}

HGLOBAL CreateDefaultSetup() { return CREATESETUP(OwnModule(), nullptr, nullptr, 0, 0); }

void DestroySetup(HGLOBAL setup) { DESTROYSETUP(setup); }

}  // namespace cgi
