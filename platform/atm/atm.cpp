// The built-in Type 1 manager: the platform renders Type 1 faces itself
// (through FreeType), and this module answers for them under the manager's
// name, so programs that look for it by module name find it running. Its
// font list, ATM.INI [Fonts], is written on first use from the Type 1
// faces of the font table: one key per style ("Face", "Face,BOLD",
// "Face,ITALIC", "Face,BOLDITALIC"), each naming the metrics file and the
// outline file, DOS-style, separated by a comma. Outlines come from
// FreeType unhinted, in design units mapped by the caller's matrix.
#include <win16/win16.h>
#include <win16/atm.h>

#include <filesystem>
#include <string>

#include "fonts/catalog.h"
#include "gdi/font.h"
#include "kernel/builtins.h"

#include FT_OUTLINE_H

namespace {

constexpr BYTE kMajorVersion = 2;
constexpr BYTE kMinorVersion = 5;
constexpr int kRegularWeight = 400;
const char kIniFile[] = "ATM.INI";
constexpr int kValueChars = 512;  // a metrics and an outline path
const char kFontsSection[] = "Fonts";
const char kModuleName[] = "ATM";

WORD versionOverride = 0;  // a test's version, 0 for the module's own

std::string DosPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// The standard Type 1 faces whose metric-compatible stand-ins are
// installed: the list names them under the standard name too, as the
// TrueType list names Liberation Sans "Arial".
struct StandardFace {
  const char* name;
  const char* family;
};
constexpr StandardFace kStandardFaces[] = {{"Helvetica", "Nimbus Sans"}, {"Times", "Nimbus Roman"}};

std::string StyleKey(const fonts::FaceEntry& e, const std::string& family) {
  bool bold = e.weight > kRegularWeight;
  std::string key = family;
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
  if (!keys[0]) {
    for (const auto& e : fonts::Faces()) {
      if (e->removed || e->trueType) continue;
      std::string value = DosPath(MetricsPath(e->path)) + "," + DosPath(e->path);
      WritePrivateProfileString(kFontsSection, StyleKey(*e, e->family).c_str(), value.c_str(), kIniFile);
    }
  }
  // The standard names take their stand-in's files, in a list written
  // before they were listed too.
  for (const auto& e : fonts::Faces())
    for (const StandardFace& standard : kStandardFaces) {
      if (e->removed || e->family != standard.family) continue;
      char value[kValueChars] = "", present[kValueChars] = "";
      std::string key = StyleKey(*e, standard.name);
      GetPrivateProfileString(kFontsSection, key.c_str(), "", present, sizeof present, kIniFile);
      GetPrivateProfileString(kFontsSection, StyleKey(*e, e->family).c_str(), "", value, sizeof value, kIniFile);
      if (!present[0] && value[0]) WritePrivateProfileString(kFontsSection, key.c_str(), value, kIniFile);
    }
}

BOOL ATMIsUp() {
  SeedFontList();
  return TRUE;
}

WORD ATMGetVersion() {
  SeedFontList();
  return versionOverride ? versionOverride : MAKEWORD(kMajorVersion, kMinorVersion);
}

// The Type 1 face realized for the font selected into the context, or null.
bool SelectedType1Face(HDC h, gdi::RealFont* f) {
  gdi::Dc* dc = gdi::GetDcPtr(h);
  return dc && gdi::RealizeFont(*dc, *f) && f->face && !f->face->trueType && f->ft;
}

// The font selected into the context is the manager's when it maps to a
// Type 1 face.
BOOL ATMFontSelected(HDC h) {
  SeedFontList();
  gdi::RealFont f;
  return SelectedType1Face(h, &f);
}

// ---- Outlines ---------------------------------------------------------------------------

struct OutlineWalk {
  ATMFIXEDMATRIX m;
  long em;
  ATMMOVETOPROC moveTo;
  ATMLINETOPROC lineTo;
  ATMCURVETOPROC curveTo;
  ATMCLOSEPATHPROC closePath;
  void* data;
  bool open = false;    // a contour was started and not yet closed
  bool stopped = false;
  FT_Vector last{};     // design units
};

ATMFIXEDPOINT Map(const OutlineWalk& w, const FT_Vector* v) {
  int64_t x = v->x, y = v->y;
  return {LONG((int64_t(w.m.a) * x + int64_t(w.m.c) * y) / w.em), LONG((int64_t(w.m.b) * x + int64_t(w.m.d) * y) / w.em)};
}

// FreeType's callbacks answer nonzero to stop; the manager's answer 0.
int Stop(OutlineWalk* w) {
  w->stopped = true;
  return 1;
}

int CloseContour(OutlineWalk* w) {
  if (!w->open) return 0;
  w->open = false;
  return w->closePath(w->data) ? 0 : Stop(w);
}

int WalkMoveTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<OutlineWalk*>(user);
  if (CloseContour(w)) return 1;
  ATMFIXEDPOINT p = Map(*w, to);
  w->open = true;
  w->last = *to;
  return w->moveTo(&p, w->data) ? 0 : Stop(w);
}

int WalkLineTo(const FT_Vector* to, void* user) {
  auto* w = static_cast<OutlineWalk*>(user);
  if (to->x == w->last.x && to->y == w->last.y) return 0;  // the decomposer's closing line of no length
  ATMFIXEDPOINT p = Map(*w, to);
  w->last = *to;
  return w->lineTo(&p, w->data) ? 0 : Stop(w);
}

int WalkCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* w = static_cast<OutlineWalk*>(user);
  ATMFIXEDPOINT p1 = Map(*w, c1), p2 = Map(*w, c2), e = Map(*w, to);
  w->last = *to;
  return w->curveTo(&p1, &p2, &e, w->data) ? 0 : Stop(w);
}

// A quadratic arc as the cubic that traces it.
int WalkConicTo(const FT_Vector* q, const FT_Vector* to, void* user) {
  auto* w = static_cast<OutlineWalk*>(user);
  FT_Vector c1{w->last.x + 2 * (q->x - w->last.x) / 3, w->last.y + 2 * (q->y - w->last.y) / 3};
  FT_Vector c2{to->x + 2 * (q->x - to->x) / 3, to->y + 2 * (q->y - to->y) / 3};
  return WalkCubicTo(&c1, &c2, to, user);
}

int ATMGetOutline(HDC h, char character, const ATMFIXEDMATRIX* matrix, ATMMOVETOPROC moveTo, ATMLINETOPROC lineTo,
                  ATMCURVETOPROC curveTo, ATMCLOSEPATHPROC closePath, void* data) {
  gdi::RealFont f;
  if (!matrix || !moveTo || !lineTo || !curveTo || !closePath || !SelectedType1Face(h, &f) || f.face->unitsPerEm <= 0)
    return ATM_OUTLINE_NO_FONT;
  FT_UInt glyph = gdi::GlyphIndex(f, static_cast<unsigned char>(character));
  if (FT_Load_Glyph(f.ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      f.ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return ATM_OUTLINE_NO_GLYPH;
  OutlineWalk w{*matrix, f.face->unitsPerEm, moveTo, lineTo, curveTo, closePath, data};
  FT_Outline_Funcs funcs{};
  funcs.move_to = WalkMoveTo;
  funcs.line_to = WalkLineTo;
  funcs.conic_to = WalkConicTo;
  funcs.cubic_to = WalkCubicTo;
  FT_Outline_Decompose(&f.ft->glyph->outline, &funcs, &w);
  if (!w.stopped) CloseContour(&w);
  return w.stopped ? ATM_OUTLINE_STOPPED : ATM_OUTLINE_DONE;
}

// The manager's own widths are exact already: forcing them changes nothing.
BOOL ATMForceExactWidth() { return TRUE; }
BOOL ATMClearAllForce() { return TRUE; }

const KwzExport kExports[] = {
    {0, "ATMIsUp", KWZ_PROC(ATMIsUp)},
    {0, "ATMGetVersion", KWZ_PROC(ATMGetVersion)},
    {0, "ATMFontSelected", KWZ_PROC(ATMFontSelected)},
    {0, "ATMGetOutline", KWZ_PROC(ATMGetOutline)},
    {0, "ATMForceExactWidth", KWZ_PROC(ATMForceExactWidth)},
    {0, "ATMClearAllForce", KWZ_PROC(ATMClearAllForce)},
};

}  // namespace

void AtmTestSetLoaded(BOOL loaded) { KernelRegisterBuiltinModule(kModuleName, nullptr, 0, loaded); }

void AtmTestSetVersion(WORD version) { versionOverride = version; }

kernel::BuiltinLibrary atm::Library() {
  return {kModuleName, kExports, static_cast<UINT>(sizeof kExports / sizeof kExports[0]), nullptr, true};
}
