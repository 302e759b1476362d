// The font table of the settings file ZMGDSF_1.INI beside the program, which
// decides whether an export builds font descriptions for its text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/res/strings.h"
#include "exchange/cgiexport.h"
#include "text/catalog.h"

namespace {

constexpr const char kFontSettingsFile[] = "ZMGDSF_1.INI";
constexpr const char kFontSection[] = "CGI_GDI";
constexpr int kValueChars = 128;
constexpr size_t kFileNameColumns = 12;
constexpr size_t kDescriptionColumn = 16;
constexpr int kMostEntries = 999;

std::vector<SettingsFontEntry> g_table;

// The path is cut after its last separator, so C:\APP\PROG.EXE gives C:\APP\ZMGDSF_1.INI; a path
// without a separator leaves the bare file name.
std::string ProgramDirectoryIni() {
  char path[MAX_HOST_PATH] = "";
  GetModuleFileName(AppInstance, path, sizeof path);
  std::string dir = path;
  size_t cut = dir.find_last_of("\\/:");
  dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += '\\';
  return dir + kFontSettingsFile;
}

// The family byte of a description's first word.
uint8_t FamilyOfWord(const std::string& description) {
  // The word ends at the first colon or space, or is the whole text when there is neither, and is
  // compared without regard to case: "Swiss: x" gives FF_SWISS.
  std::string word = description.substr(0, description.find_first_of(": "));
  for (char& c : word) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (word == "ROMAN") return FF_ROMAN;
  if (word == "SWISS") return FF_SWISS;
  if (word == "MODERN") return FF_MODERN;
  if (word == "SCRIPT") return FF_SCRIPT;
  if (word == "DECORATIVE") return FF_DECORATIVE;
  return FF_DONTCARE;
}

}  // namespace

void BuildExportFontTable() {
  g_table.clear();
  const std::string ini = ProgramDirectoryIni();
  for (int n = 1; n <= kMostEntries; ++n) {
    char key[24], value[kValueChars];
    std::snprintf(key, sizeof key, "Font[%03d]", n);
    // The first missing or empty key ends the table, so the numbers must run without a gap: with
    // Font[001] and Font[003] alone, just the first is read.
    if (!GetPrivateProfileString(kFontSection, key, "", value, sizeof value, ini.c_str())) break;
    const std::string text = value;
    std::string file = text.substr(0, kFileNameColumns);
    while (!file.empty() && file.back() == ' ') file.pop_back();
    SettingsFontEntry e{};
    // A value of 16 characters or fewer has no description, and its family becomes FF_DONTCARE.
    e.description = text.size() > kDescriptionColumn ? text.substr(kDescriptionColumn) : std::string();
    // Zeroed first, so that whatever the lookup leaves unset is 0 in the entry.
    FontCatalogEntry font{};
    FindSpeedoFontByFile(file.c_str(), &font);
    e.id = font.id;
    e.weight = font.weight;
    e.style = font.style;
    e.family = FamilyOfWord(e.description);
    g_table.push_back(e);
  }
}

void ClearExportFontTable() { g_table.clear(); }
// Swapping with an empty vector also gives up the storage, which clear() keeps.
void FreeExportFontTable() { std::vector<SettingsFontEntry>().swap(g_table); }
const std::vector<SettingsFontEntry>& SettingsFontTable() { return g_table; }
