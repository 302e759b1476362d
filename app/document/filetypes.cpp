// The file types the dialogs offer, the filter list of their type combo and
// the small path helpers the file commands share.
#include <win16/win16.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/document/filedialogs.h"
#include "app/res/filestrings.h"
#include "base/filename.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"

namespace {

// A built-in type: its description and extension (with the dot).
struct BuiltInType {
  // A string id, so the text is loaded each time an entry is added.
  UINT description;
  const char* extension;
};
// Import numbering; Export uses types 0 to 6 of it.
constexpr BuiltInType kBuiltInTypes[] = {
    {IDS_TYPE_ILLUSTRATOR, ".AI"}, {IDS_TYPE_EPS, ".EPS"},      {IDS_TYPE_METAFILE, ".WMF"},
    {IDS_TYPE_BMP, ".BMP"},        {IDS_TYPE_TIFF, ".TIF"},     {IDS_TYPE_PCX, ".PCX"},
    {IDS_TYPE_GIF, ".GIF"},        {IDS_TYPE_MACPAINT, ".MAC"}, {IDS_TYPE_DRAWING, ".KWZ"},
};
// Equal to kFirstImportFilter, so the type numbers of the section's keys follow the table without
// a gap or an overlap.
constexpr int16_t kBuiltInImportTypes = 9;
constexpr int16_t kBuiltInExportTypes = 7;
// The Export list leaves EPS out: it has no entry of its own.
constexpr int16_t kExportListed[] = {0, 2, 3, 4, 5, 6};

constexpr int kFilterBlockBytes = 1024;
constexpr int kFilterGrowBytes = 256;
constexpr int kFilterSlackBytes = 20;
constexpr int kKeyListBytes = 4096;
constexpr int kValueBytes = 128;
constexpr int kExtensionChars = 3;
constexpr int kModuleBytes = 16;

// DOS errors of OpenFile that mean "no such library": the key is skipped.
bool MissingLibrary(UINT error) {
  return error == DOSERR_FILE_NOT_FOUND || error == DOSERR_ACCESS_DENIED || error == DOSERR_SHARING_VIOLATION;
}

// A section other than kImportSection is treated as the export section, so its first key becomes
// type 7, while the first import key becomes type 9.
int16_t FirstFilterType(UINT section) { return section == kImportSection ? kFirstImportFilter : kFirstExportFilter; }

// The keys of a filter section in the file's order, each ended by a NUL and
// the list by a second; empty while another program holds the file.
void ReadFilterKeys(UINT section, char* keys, int size) {
  // Two NULs form a valid empty list, so a walk that stops at an empty key ends at once if nothing
  // is read.
  keys[0] = keys[1] = 0;
  // The null key name asks for the names of all keys in the section instead of one value.
  GetPrivateProfileString(LoadStringStatic(section), nullptr, "", keys, size, kSettingsFile);
}

// An absent key gives an empty value, and a longer text is cut to 127 characters.
void ReadFilterValue(UINT section, const char* key, char* value) {
  char name[kSettingNameChars];
  LoadString(AppInstance, section, name, sizeof name);
  GetPrivateProfileString(name, key, "", value, kValueBytes, kSettingsFile);
}

// The extension at the start of a filter value: its first three characters
// with blanks dropped.
void FilterExtension(const char* value, char* out) {
  // The loop counts characters looked at, not characters kept: "AI  Text" yields "AI", because the
  // third character is a blank and the scan stops there.
  int n = 0;
  for (int i = 0; i < kExtensionChars && value[i]; ++i)
    if (value[i] != ' ') out[n++] = value[i];
  out[n] = 0;
}

// The module name: the value's last blank-separated word.
void FilterModule(const char* value, char* out, size_t size) {
  // Scans back from the end, first over trailing blanks and then to the blank before the last
  // word: "TXT Plain text ZTEXT" gives "ZTEXT". An empty or blank value gives an empty module,
  // which AddFilterKeys skips.
  size_t end = std::strlen(value);
  while (end && value[end - 1] == ' ') --end;
  size_t start = end;
  while (start && value[start - 1] != ' ') --start;
  std::snprintf(out, size, "%.*s", static_cast<int>(end - start), value + start);
}

// The filter directory: [ZMC Filters] "DIR" with exactly one separator.
void FilterDirectory(char* out, size_t size) {
  char dir[kPathSettingChars];
  ReadSetting(IDS_SECTION_ZMC_FILTERS, IDS_KEY_FILTER_DIR, "", dir, sizeof dir);
  // Strips all trailing separators before one is added, so "C:\FILT" and "C:\FILT\" both become
  // "C:\FILT\" and a module name can be appended directly.
  size_t n = std::strlen(dir);
  while (n && (dir[n - 1] == '\\' || dir[n - 1] == '/')) dir[--n] = 0;
  std::snprintf(out, size, "%s\\", dir);
}

// The filter list under construction in its growing global block.
struct FilterList {
  // May be replaced when the list grows, so the caller's handle has to be taken from here after
  // the last entry.
  HGLOBAL block;
  char* text;
  // Offset of the list's final NUL, which is where the next entry starts.
  int used;
  int size;
};

// Makes room for more bytes plus the slack, growing in steps of 256. With 900 of 1024 bytes used
// and 200 wanted, 124 free bytes are less than 220, so the block becomes 1280 bytes.
bool Reserve(FilterList* list, int more) {
  if (list->size - list->used >= more + kFilterSlackBytes) return true;
  // The block must be unlocked to be free to move, so text is invalid from here until it is locked
  // again below.
  GlobalUnlock(list->block);
  int size = list->size;
  while (size - list->used < more + kFilterSlackBytes) size += kFilterGrowBytes;
  HGLOBAL grown = GlobalReAlloc(list->block, static_cast<DWORD>(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (grown) {
    list->block = grown;
    list->size = size;
  }
  // Locks the old block again when growing failed, so the entries already in the list stay usable
  // and just the new one is dropped.
  list->text = static_cast<char*>(GlobalLock(list->block));
  return grown && list->text;
}

// Adds the text and its type together, or neither, which keeps item i of the combo matched to
// types[i]. A full map or a lack of memory drops the entry silently.
void AddEntry(FilterList* list, FileTypeMap* map, int16_t type, const char* description, const char* pattern) {
  if (map->count >= kMaxFileTypeEntries) return;
  // Counts the NUL after each of the two strings; the list's final NUL falls into the slack that
  // Reserve keeps free.
  int length = static_cast<int>(std::strlen(description) + std::strlen(pattern)) + 2;
  if (!Reserve(list, length)) return;
  list->used += MakeFileFilter(list->text + list->used, description, pattern);
  map->types[map->count++] = type;
}

void AddBuiltIn(FilterList* list, FileTypeMap* map, int16_t type) {
  char description[kValueBytes];
  LoadString(AppInstance, kBuiltInTypes[type].description, description, sizeof description);
  char pattern[8];
  std::snprintf(pattern, sizeof pattern, "*%s", kBuiltInTypes[type].extension);
  AddEntry(list, map, type, description, pattern);
}

// Each key whose library exists, typed by its own position in the section.
void AddFilterKeys(FilterList* list, FileTypeMap* map, UINT section) {
  // Leaves the list with the built-in types alone while the settings file is in use.
  if (IsIniFileBusy()) return;
  static char keys[kKeyListBytes];
  ReadFilterKeys(section, keys, sizeof keys);
  char directory[kPathSettingChars + 2];
  FilterDirectory(directory, sizeof directory);
  int16_t type = FirstFilterType(section);
  // The type advances with the key even when the body skips it. If the second import key has no
  // library, the third is still type 11 (9 + 2), the number GetFilterEntry finds it under.
  for (const char* key = keys; *key; key += std::strlen(key) + 1, ++type) {
    char value[kValueBytes], extension[kExtensionChars + 1], module[kModuleBytes];
    ReadFilterValue(section, key, value);
    FilterModule(value, module, sizeof module);
    char library[kPathSettingChars + kModuleBytes + 8];
    std::snprintf(library, sizeof library, "%s%s.DLL", directory, module);
    OFSTRUCT of{};
    // OF_EXIST tests for the file without leaving it open. The module is checked first, so no file
    // is looked for under an empty name.
    if (!module[0] || OpenFile(library, &of, OF_EXIST) == HFILE_ERROR) {
      if (!module[0] || MissingLibrary(of.nErrCode)) continue;
      // An error of another kind ends the scan; the entries added so far stay in the list.
      break;
    }
    FilterExtension(value, extension);
    char pattern[8];
    std::snprintf(pattern, sizeof pattern, "*.%s", extension);
    AddEntry(list, map, type, key, pattern);
  }
}

}  // namespace

// Built-in types come from the table, the others from the first characters of their key's value.
// An unknown type, negative ones included, leaves out empty.
void GetFileTypeExtension(int16_t type, UINT section, char* out) {
  int16_t first = FirstFilterType(section);
  out[0] = 0;
  if (type >= 0 && type < first) {
    // Five bytes hold the dot, three characters and the NUL.
    std::snprintf(out, 5, "%s", kBuiltInTypes[type].extension);
    return;
  }
  char fileType[kValueBytes], module[kModuleBytes];
  GetFilterEntry(type, section, fileType, module);
  if (!fileType[0]) return;
  char value[kValueBytes], extension[kExtensionChars + 1];
  ReadFilterValue(section, fileType, value);
  FilterExtension(value, extension);
  std::snprintf(out, 5, ".%s", extension);
}

// Counts keys from the section's first type without testing for libraries, so the numbers agree
// with those AddFilterKeys gives.
void GetFilterEntry(int16_t type, UINT section, char* fileType, char* module) {
  fileType[0] = module[0] = 0;
  static char keys[kKeyListBytes];
  ReadFilterKeys(section, keys, sizeof keys);
  int16_t at = FirstFilterType(section);
  for (const char* key = keys; *key; key += std::strlen(key) + 1, ++at) {
    if (at != type) continue;
    std::snprintf(fileType, kValueBytes, "%.127s", key);
    char value[kValueBytes];
    ReadFilterValue(section, key, value);
    FilterModule(value, module, kModuleBytes);
    return;
  }
}

// For "GIF" and "*.GIF" the result is 3 + 5 + 2 = 10, while 11 bytes are written. The next pair
// written at offset 10 replaces the final NUL, which is how the list is chained.
int MakeFileFilter(char* out, const char* description, const char* pattern) {
  size_t d = std::strlen(description), p = std::strlen(pattern);
  std::memcpy(out, description, d + 1);
  std::memcpy(out + d + 1, pattern, p + 1);
  out[d + p + 2] = 0;
  return static_cast<int>(d + p + 2);
}

int AppendFilterPair(UINT descriptionId, UINT extensionId, char* out) {
  char description[kValueBytes], extension[8], pattern[10];
  LoadString(AppInstance, descriptionId, description, sizeof description);
  LoadString(AppInstance, extensionId, extension, sizeof extension);
  std::snprintf(pattern, sizeof pattern, "*%s", extension);
  return MakeFileFilter(out, description, pattern);
}

// The built-in types come first, then the section's filters. In the export list item 1 is type 2,
// so a combo index has to go through the map. The caller unlocks and frees the block.
LPSTR BuildFileTypeFilters(int16_t direction, HGLOBAL* handle, FileTypeMap* map) {
  *map = FileTypeMap{};
  FilterList list{GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFilterBlockBytes), nullptr, 0, kFilterBlockBytes};
  *handle = list.block;
  if (!list.block || !(list.text = static_cast<char*>(GlobalLock(list.block)))) return nullptr;
  if (direction == kImportList) {
    for (int16_t type = 0; type < kBuiltInImportTypes; ++type) AddBuiltIn(&list, map, type);
  } else {
    for (int16_t type : kExportListed) AddBuiltIn(&list, map, type);
  }
  AddFilterKeys(&list, map, direction == kImportList ? kImportSection : kExportSection);
  *handle = list.block;
  return list.text;
}

// ---- Path helpers ----------------------------------------------------------------------

void SplitPathName(char* directory, char* name, const char* path) {
  size_t cut = PathDirectory(path).size();
  std::memcpy(directory, path, cut);
  directory[cut] = 0;
  std::strcpy(name, path + cut);
}

void AddDefaultExtension(char* name, size_t size, const char* extension) {
  std::string with = WithDefaultExtension(name, extension);
  // A result that does not fit leaves the name as it was rather than cutting it.
  if (with.size() < size) std::memcpy(name, with.c_str(), with.size() + 1);
}

void ChangeToWindowsDir(char* buffer) {
  constexpr UINT kBufferBytes = 128;
  UINT n = GetWindowsDirectory(buffer, kBufferBytes - 1);
  // Zero means failure, and a length of 127 or more means the buffer was too small. The current
  // directory is then left alone and the buffer emptied.
  if (n == 0 || n >= kBufferBytes - 1) {
    buffer[0] = 0;
    return;
  }
  std::error_code ec;
  // The error code form keeps a failed change from throwing; the buffer is filled in either way.
  std::filesystem::current_path(buffer, ec);
  // At most 126 characters are present here, so the separator and the NUL still fit the 128 bytes.
  if (buffer[n - 1] != '/' && buffer[n - 1] != '\\') std::strcat(buffer, "/");
}
