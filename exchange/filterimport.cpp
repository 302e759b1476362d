#include "exchange/clipboard.h"
#include "exchange/importdevice.h"
#include "exchange/filterimport.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"
#include "exchange/filterstatus.h"
#include "exchange/importreceiver.h"
#include "exchange/res/statustexts.h"
#include "model/exchangeservices.h"

namespace {

constexpr const char kFiltersSection[] = "ZMC Filters";
constexpr const char kFiltersDirectoryKey[] = "DIR";
constexpr const char kDefaultModeKey[] = "~Default Mode";
constexpr int kDirectoryChars = 143;  // the part of the directory the INI path keeps
constexpr int kKeyListChars = 500;
constexpr int kModeValueChars = 80;
constexpr int kStatusLineChars = 40;
constexpr UINT kFirstLibraryHandle = 32;  // LoadLibrary answers errors below it
constexpr const char* kChartFilters[] = {"IM_JY2.3", "IM_JY3.3"};
constexpr const char kInterchangeFilter[] = "MOCGM.6";

// The blocks a filter receives: one of each in the program, zeroed before
// every import.
ImportRequest g_request;
cgi::CgiCallbackBlock g_callback;

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

// The loaded filter and what was made of it, released in the reverse order
// of their making on every way out.
struct LoadedFilter {
  HINSTANCE library{};
  FilterCreateSetupProc createSetup = nullptr;
  FilterDestroySetupProc destroySetup = nullptr;
  FilterImportFileProc importFile = nullptr;
  uint16_t setup = 0;
  bool setupMade = false;
  ~LoadedFilter() {
    if (setupMade && destroySetup) destroySetup(setup);
    if (library.value >= kFirstLibraryHandle) FreeLibrary(library);
  }
  bool Load(const char* path) {
    UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    library = LoadLibrary(path);
    SetErrorMode(oldMode);
    if (library.value < kFirstLibraryHandle) return false;
    createSetup = reinterpret_cast<FilterCreateSetupProc>(GetProcAddress(library, "CreateSetup"));
    FARPROC editSetup = GetProcAddress(library, "EditSetup");
    destroySetup = reinterpret_cast<FilterDestroySetupProc>(GetProcAddress(library, "DestroySetup"));
    importFile = reinterpret_cast<FilterImportFileProc>(GetProcAddress(library, "ImportFile"));
    return createSetup && editSetup && destroySetup && importFile;
  }
};

// The procedure instances handed to the filter, freed when the import ends.
struct CallbackInstances {
  FARPROC status = nullptr;
  FARPROC entry = nullptr;
  ~CallbackInstances() {
    if (status) FreeProcInstance(status);
    if (entry) FreeProcInstance(entry);
  }
};

// The status dialog for the length of the filter's call.
struct ShownStatus {
  HWND dialog{};
  explicit ShownStatus(HWND owner) {
    char title[kStatusLineChars + 1], line[kStatusLineChars + 1];
    RegisterStatusTexts();
    LoadString(AppInstance, IDS_STATUS_TITLE, title, sizeof title);
    LoadString(AppInstance, IDS_STATUS_IMPORTING, line, sizeof line);
    dialog = CreateStatusDialog(owner, title, kStatusKindBothLines, line, "");
  }
  ~ShownStatus() { DestroyStatusDialog(dialog); }
};

// The receiver's and the import device's modes for the import, put back
// when it ends: the colour table cleared, the chart pictures counted from
// the start, and the interchange placement for a paste of the interchange
// format (a drawing of this program when its private format is there too).
struct ImportDeviceModes {
  ImportDeviceModes(bool chartTiling, bool interchange) {
    SetImportChartTiling(chartTiling);
    ClearImportColorTable();
    ResetChartPictures();
    SetImportInterchange(interchange, interchange && IsPrivateFormatOnClipboard());
  }
  ~ImportDeviceModes() {
    // A filter that returned without terminating its instance leaves the
    // receiving device open; it is closed so the next import starts afresh.
    if (ImportDevice()) ImportDdEntry(cgi::DD_CLOSE, nullptr, 0);
    SetImportChartTiling(false);
    SetImportInterchange(false, false);
  }
};

}  // namespace

bool IsChartTilingFilter(const char* filter) {
  for (const char* name : kChartFilters)
    if (filter && std::strcmp(filter, name) == 0) return true;
  return false;
}

bool IsInterchangeImport(const char* filter, const char* file) {
  return filter && std::strcmp(filter, kInterchangeFilter) == 0 && (!file || !*file);
}

void GetFilterPaths(char* directory, char* fontPath) {
  char dir[kPathSettingChars];
  GetPrivateProfileString(kFiltersSection, kFiltersDirectoryKey, "", dir, sizeof dir, kSettingsFile);
  size_t n = std::strlen(dir);
  while (n && (dir[n - 1] == '\\' || dir[n - 1] == '/')) dir[--n] = 0;
  std::snprintf(directory, kFilterPathChars, "%s\\", dir);
  char font[kPathSettingChars];
  ReadSetting(IDS_SECTION_PATHS, IDS_KEY_FONT_PATH, "", font, sizeof font);
  std::snprintf(fontPath, kFilterPathChars, "%s", font);
}

void FilterFilePath(char* out, size_t size, const char* directory, const char* name) {
  std::string dir(directory, strnlen(directory, kDirectoryChars));
  if (!EndsWithSeparator(dir)) dir += '\\';
  std::snprintf(out, size, "%s%s", dir.c_str(), name);
}

void ReadFilterDefaultMode(const char* filter, const char* iniPath, char* mode) {
  mode[0] = 0;
  std::string section(filter, std::strcspn(filter, "."));
  std::vector<char> keys(kKeyListChars + 2, 0);
  GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), kKeyListChars, iniPath);
  char defaultMode[kModeValueChars + 1] = "";
  for (const char* key = keys.data(); *key; key += std::strlen(key) + 1) {
    char value[kModeValueChars + 1];
    GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, iniPath);
    if (std::strcmp(key, kDefaultModeKey) == 0) std::snprintf(defaultMode, sizeof defaultMode, "%s", value);
    if (std::strcmp(value, filter) == 0) {
      std::snprintf(mode, kFilterModeChars, "%s", key);
      return;
    }
  }
  std::snprintf(mode, kFilterModeChars, "%s", defaultMode);
}

uint16_t ImportWithFilter(const char* filter, const char* module, const char* file, HGLOBAL memory, HWND owner) {
  if (FilterRunBusy()) return kFilterBusy;
  if (!filter) filter = "";
  if (!module) module = "";
  if (!file) file = "";
  FilterRunScope running;
  g_request = ImportRequest{};
  g_callback = cgi::CgiCallbackBlock{};
  KeptDrawingState kept;
  ImportDeviceModes modes(IsChartTilingFilter(filter), IsInterchangeImport(filter, file));

  char directory[kFilterPathChars], fontPath[kFilterPathChars];
  GetFilterPaths(directory, fontPath);
  char iniPath[kFilterPathChars + 16], libraryPath[kFilterPathChars + 16];
  FilterFilePath(iniPath, sizeof iniPath, directory, (std::string(module) + ".INI").c_str());
  std::snprintf(libraryPath, sizeof libraryPath, "%s%s.DLL", directory, module);
  char mode[kFilterModeChars];
  ReadFilterDefaultMode(filter, iniPath, mode);

  LoadedFilter loaded;
  if (!loaded.Load(libraryPath)) return kFilterFailed;
  loaded.setup = loaded.createSetup(loaded.library, iniPath, mode, 0, 0);
  loaded.setupMade = true;

  ShownStatus status(owner);
  CallbackInstances instances;
  instances.status = MakeProcInstance(KWZ_PROC(GETSET_DIALOGSTATUS), AppInstance);
  instances.entry = MakeProcInstance(KWZ_PROC(ImportDdEntry), AppInstance);
  g_request.setup = loaded.setup;
  g_request.filterDirectory = directory;
  g_request.empty = "";
  g_request.fontPath = fontPath;
  g_request.callback = &g_callback;
  g_callback.hostWord = status.dialog.value;
  g_callback.status = reinterpret_cast<cgi::CgiStatusProc>(instances.status);
  g_callback.entry = reinterpret_cast<cgi::DdEntryProc>(instances.entry);
  g_callback.memory = file[0] ? 0 : memory.value;

  loaded.importFile(0, 0, "", "", file, &g_request);
  return StatusReportedError() ? kFilterFailed : kFilterImported;
}
