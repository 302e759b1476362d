/*
 * Section, key and value names arrive as string-table ids, are loaded into short buffers and go to
 * the private-profile calls with the settings file's name. Writes first probe whether the file can
 * be opened exclusively and are dropped while it cannot; reads go ahead regardless. The path and
 * frame-placement routines build on these accessors and turn the text into usable values. The
 * reverse lookup works on a file the caller names. Nothing is cached between calls.
 */
#include "base/settingsaccess.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "base/msgbox.h"
#include "base/res/settingstrings.h"

namespace {

constexpr int kLookupValueChars = 80;
constexpr int kKeyListBytes = 8192;
constexpr int kPlacementChars = 64;

struct SettingName {
  char section[kSettingNameChars];
  char key[kSettingNameChars];
};

SettingName NamesOf(UINT sectionId, UINT keyId) {
  SettingName n;
  LoadStringInto(sectionId, n.section, sizeof n.section);
  LoadStringInto(keyId, n.key, sizeof n.key);
  return n;
}

// Truncates to size - 1 characters and always terminates: a size of 8 keeps at most 7 characters.
// Null text becomes an empty string.
void CopyBounded(char* out, int size, const char* text) {
  if (!out || size <= 0) return;
  std::snprintf(out, static_cast<size_t>(size), "%s", text ? text : "");
}

}  // namespace

int ReadSetting(UINT sectionId, UINT keyId, const char* defaultText, char* buffer, int size) {
  SettingName n = NamesOf(sectionId, keyId);
  return GetPrivateProfileString(n.section, n.key, defaultText ? defaultText : "", buffer, size, kSettingsFile);
}

// A null value passes through to WritePrivateProfileString, which then removes the key.
BOOL WriteSetting(UINT sectionId, UINT keyId, const char* value) {
  if (IsIniFileBusy()) return TRUE;
  SettingName n = NamesOf(sectionId, keyId);
  return WritePrivateProfileString(n.section, n.key, value, kSettingsFile);
}

BOOL WriteSettingId(UINT sectionId, UINT keyId, UINT valueId) {
  char value[kSettingNameChars];
  LoadStringInto(valueId, value, sizeof value);
  return WriteSetting(sectionId, keyId, value);
}

void ReadPathSetting(UINT keyId, char* output) {
  char value[kPathSettingChars];
  ReadSetting(IDS_SECTION_PATHS, keyId, "", value, sizeof value);
  if (HasWildcard(value)) {
    // With the error code current_path does not throw; a failure leaves the setting empty.
    std::error_code error;
    std::string here = std::filesystem::current_path(error).string();
    CopyBounded(value, sizeof value, error ? "" : here.c_str());
  }
  CopyBounded(output, kPathSettingChars, value);
}

uint16_t HasWildcard(const char* text) {
  return text && std::strpbrk(text, "*?") ? 1 : 0;
}

uint16_t IsIniFileBusy() {
  char directory[OFS_MAXPATHNAME];
  UINT length = GetWindowsDirectory(directory, sizeof directory);
  if (length == 0 || length >= sizeof directory) return 0;
  std::string path = directory;
  // "C:\WINDOWS" needs a separator, a root such as "C:\" already ends in one. The length test
  // above keeps back() off an empty string.
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  path += kSettingsFile;
  find_t found;
  // Existence is tested first because opening a missing file fails too and would be taken for a
  // busy one.
  if (_dos_findfirst(path.c_str(), _A_NORMAL, &found) != 0) return 0;
  OFSTRUCT of;
  HFILE file = OpenFile(path.c_str(), &of, OF_READ | OF_SHARE_EXCLUSIVE);
  if (file == HFILE_ERROR) return 1;
  _lclose(file);
  return 0;
}

void FindProfileKeyByValue(const char* section, const char* fileName, const char* defaultKey, char* output,
                           int outputSize, const char* value) {
  if (!output || outputSize <= 0) return;
  if (!value || !*value) return;
  CopyBounded(output, outputSize, defaultKey);
  auto keys = std::make_unique<char[]>(kKeyListBytes);
  // A null key asks for the section's key names, each zero-terminated, with an empty string at the
  // end. For "A" and "BC" the loop visits offsets 0 and 2 and stops at 5.
  int used = GetPrivateProfileString(section, nullptr, "", keys.get(), kKeyListBytes, fileName);
  for (const char* key = keys.get(); key < keys.get() + used && *key; key += std::strlen(key) + 1) {
    char found[kLookupValueChars + 1];
    GetPrivateProfileString(section, key, "", found, sizeof found, fileName);
    if (std::strcmp(found, value) == 0) {
      CopyBounded(output, outputSize, key);
      return;
    }
  }
}

void LoadFramePlacement(FramePlacement* placement) {
  *placement = FramePlacement{};
  char text[kPlacementChars];
  if (ReadSetting(IDS_SECTION_APPWINDOW, IDS_KEY_WINDOWPOS, "", text, sizeof text) > 0) {
    int left = 0, top = 0, right = 0, bottom = 0;
    // All four numbers must parse, so "10 20 300" leaves the rectangle at zero. The assignment
    // also clears the flags, which is why they are read afterwards.
    if (std::sscanf(text, "%d %d %d %d", &left, &top, &right, &bottom) == 4) {
      *placement = FramePlacement{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom), 0};
    }
  }
  if (ReadSetting(IDS_SECTION_APPWINDOW, IDS_KEY_WINDOWFLAGS, "", text, sizeof text) > 0) {
    long flags = 0;
    if (std::sscanf(text, "%ld", &flags) == 1) placement->flags = static_cast<uint32_t>(flags);
  }
}

uint16_t GetFramePlacement(HWND window, FramePlacement* placement) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(window, &wp)) return 1;
  // This is the restored rectangle even while the window is maximised, so both states can be kept.
  const RECT& r = wp.rcNormalPosition;
  *placement = FramePlacement{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom),
                              wp.showCmd == SW_SHOWMAXIMIZED ? kPlacementMaximised : 0};
  return 0;
}

// Writes the form LoadFramePlacement parses: a maximised frame at 10, 20, 650, 500 becomes "10 20
// 650 500" and "1".
void SaveFramePlacement(const FramePlacement* placement) {
  if (IsIniFileBusy()) return;
  char text[kPlacementChars];
  std::snprintf(text, sizeof text, "%d %d %d %d", placement->left, placement->top, placement->right,
                placement->bottom);
  WriteSetting(IDS_SECTION_APPWINDOW, IDS_KEY_WINDOWPOS, text);
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(placement->flags));
  WriteSetting(IDS_SECTION_APPWINDOW, IDS_KEY_WINDOWFLAGS, text);
}
