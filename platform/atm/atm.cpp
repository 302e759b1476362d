// The built-in Type 1 manager: the platform renders Type 1 faces itself
// (through FreeType), and this module answers for them under the manager's
// name, so programs that look for it by module name find it running. Its
// font list, ATM.INI [Fonts], is written on first use from the Type 1
// faces of the font table: one key per style ("Face", "Face,BOLD",
// "Face,ITALIC", "Face,BOLDITALIC"), each naming the metrics file and the
// outline file, DOS-style, separated by a comma.
#include <win16/win16.h>

#include <filesystem>
#include <string>

#include "fonts/catalog.h"
#include "gdi/font.h"
#include "kernel/builtins.h"

namespace {

constexpr BYTE kMajorVersion = 2;
constexpr BYTE kMinorVersion = 5;
constexpr int kRegularWeight = 400;
const char kIniFile[] = "ATM.INI";
const char kFontsSection[] = "Fonts";

std::string DosPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string StyleKey(const fonts::FaceEntry& e) {
  bool bold = e.weight > kRegularWeight;
  std::string key = e.family;
  if (bold || e.italic) key += ",";
  if (bold) key += "BOLD";
  if (e.italic) key += "ITALIC";
  return key;
}

// The metrics file beside the outline file (".afm", else ".pfm"), else the
// outline file itself.
std::string MetricsPath(const std::string& outline) {
  for (const char* ext : {".afm", ".pfm"}) {
    std::filesystem::path p(outline);
    p.replace_extension(ext);
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p.string();
  }
  return outline;
}

void SeedFontList() {
  static bool seeded = false;
  if (seeded) return;
  seeded = true;
  char keys[4] = "";
  GetPrivateProfileString(kFontsSection, nullptr, "", keys, sizeof keys, kIniFile);
  if (keys[0]) return;
  for (const auto& e : fonts::Faces()) {
    if (e->removed || e->trueType) continue;
    std::string value = DosPath(MetricsPath(e->path)) + "," + DosPath(e->path);
    WritePrivateProfileString(kFontsSection, StyleKey(*e).c_str(), value.c_str(), kIniFile);
  }
}

BOOL ATMIsUp() {
  SeedFontList();
  return TRUE;
}

WORD ATMGetVersion() {
  SeedFontList();
  return MAKEWORD(kMajorVersion, kMinorVersion);
}

// The font selected into the context is the manager's when it maps to a
// Type 1 face.
BOOL ATMFontSelected(HDC h) {
  SeedFontList();
  gdi::Dc* dc = gdi::GetDcPtr(h);
  gdi::RealFont f;
  return dc && gdi::RealizeFont(*dc, f) && f.face && !f.face->trueType;
}

const KwzExport kExports[] = {
    {0, "ATMIsUp", KWZ_PROC(ATMIsUp)},
    {0, "ATMGetVersion", KWZ_PROC(ATMGetVersion)},
    {0, "ATMFontSelected", KWZ_PROC(ATMFontSelected)},
};

}  // namespace

kernel::BuiltinLibrary atm::Library() {
  return {"ATM", kExports, static_cast<UINT>(sizeof kExports / sizeof kExports[0]), nullptr, true};
}
