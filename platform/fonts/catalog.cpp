// The font table built from the installed font files through FreeType.
// Faces are read once at first use; a file FreeType refuses, or one with
// no scalable face, is skipped. The TrueType faces (and the Windows names
// mapped onto them) are listed in WIN.INI [Fonts] as "<face> <style>
// (TrueType)" so programs that look font files up there find them.
#include "fonts/catalog.h"

#include "fonts/facecache.h"

#include <win16/win16.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TYPE1_TABLES_H

namespace fonts {
namespace {

FT_Library g_lib = nullptr;
bool g_scanned = false;      // the directories are scanned, or being scanned
bool g_iniWritten = false;   // WIN.INI lists what the scan found
unsigned g_generation = 1;
std::vector<std::unique_ptr<FaceEntry>> g_faces;

// The first scan may run on a thread of its own while the display opens
// (StartFontScan). Until it is joined that thread alone touches the table
// and the FreeType library; every way into them joins it first.
struct ScanThread {
  std::thread thread;
  ~ScanThread() { Join(); }
  void Join() {
    if (thread.joinable()) thread.join();
  }
};
ScanThread g_scanThread;

// Windows face names and the installed families that stand in for them.
// The listed ones are metric-compatible faces (three TrueType, two of the
// standard Type 1 faces) and are enumerated under those names too; the
// rest only resolve.
const std::vector<Alias> kListed = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Helvetica", "Nimbus Sans"},
    {"Times", "Nimbus Roman"},
};
const Alias kResolveOnly[] = {
    {"MS Sans Serif", "Liberation Sans"}, {"Helv", "Liberation Sans"},   {"System", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},   {"MS Serif", "Liberation Serif"}, {"Tms Rmn", "Liberation Serif"},
    {"Courier", "Liberation Mono"},       {"Fixedsys", "Liberation Mono"}, {"Terminal", "Liberation Mono"},
    {"Symbol", "Standard Symbols PS"},
    {"Arial Narrow", "Nimbus Sans Narrow"}, {"Modern", "Liberation Mono"}, {"Roman", "Liberation Serif"},
};

bool ContainsNoCase(const std::string& s, const char* what) {
  std::string a = s, b = what;
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a.find(b) != std::string::npos;
}

uint8_t GuessFamilyClass(FT_Face f, const TT_OS2* os2, const std::string& family) {
  if (FT_IS_FIXED_WIDTH(f)) return 0x30;  // FF_MODERN
  if (os2 && os2->version != 0xFFFF) {
    switch (os2->sFamilyClass >> 8) {
      case 1: case 2: case 3: case 4: case 5: case 7: return 0x10;  // serifs: FF_ROMAN
      case 8: return 0x20;                                        // sans: FF_SWISS
      case 10: return 0x40;                                       // FF_SCRIPT
      case 12: return 0x50;                                       // FF_DECORATIVE
    }
  }
  for (const char* serif : {"Serif", "Roman", "Times", "C059", "P052", "Bookman", "Schoolbook", "Palladio"})
    if (ContainsNoCase(family, serif) && !ContainsNoCase(family, "Sans")) return 0x10;
  if (ContainsNoCase(family, "Z003") || ContainsNoCase(family, "Chancery")) return 0x40;
  if (ContainsNoCase(family, "Symbol") || ContainsNoCase(family, "D050000L") || ContainsNoCase(family, "Dingbat"))
    return 0x50;
  return 0x20;
}

std::string StyleName(bool bold, bool italic) {
  if (bold && italic) return "Bold Italic";
  if (bold) return "Bold";
  if (italic) return "Italic";
  return "Regular";
}

// A Type 1 face names its weight in its font information ("Light", "Demi",
// "Bold"); faces that name none keep the weight their style flags give.
int Type1Weight(FT_Face f, int fallback) {
  PS_FontInfoRec info{};
  if (FT_Get_PS_Font_Info(f, &info) != 0 || !info.weight) return fallback;
  const struct {
    const char* name;
    int weight;
  } kWeights[] = {{"Thin", 100},  {"ExtraLight", 200}, {"UltraLight", 200}, {"Light", 300}, {"Book", 400},
                  {"Regular", 400}, {"Roman", 400},    {"Normal", 400},     {"Medium", 500}, {"DemiBold", 600},
                  {"SemiBold", 600}, {"Demi", 600},    {"ExtraBold", 800},  {"UltraBold", 800}, {"Bold", 700},
                  {"Black", 900},  {"Heavy", 900}};
  for (const auto& w : kWeights)
    if (strcasecmp(info.weight, w.name) == 0) return w.weight;
  return fallback;
}

// A face whose claimed box or cell spans more ems than kMaxFaceEms is not
// a font to lay text with (real faces stay within a few).
bool AbsurdBox(FT_Face f) {
  long em = f->units_per_EM;
  return long(f->bbox.xMax) - f->bbox.xMin > kMaxFaceEms * em || long(f->bbox.yMax) - f->bbox.yMin > kMaxFaceEms * em;
}

// Reads the face's metrics into the entry; false for a face we cannot use.
bool Describe(FT_Face f, FaceEntry& e) {
  if (!FT_IS_SCALABLE(f) || !f->family_name || f->units_per_EM < kMinUnitsPerEm || AbsurdBox(f)) return false;
  const char* fmt = FT_Get_Font_Format(f);
  if (!fmt) return false;
  if (std::strcmp(fmt, "TrueType") == 0) e.trueType = true;
  else if (std::strcmp(fmt, "Type 1") == 0) e.trueType = false;
  else return false;  // CFF and the like have no Windows 3.1 counterpart
  e.family = f->family_name;
  e.unitsPerEm = f->units_per_EM;
  e.fixedPitch = FT_IS_FIXED_WIDTH(f);
  e.italic = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  bool bold = (f->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  e.weight = bold ? 700 : 400;
  if (!e.trueType) e.weight = Type1Weight(f, e.weight);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
  if (auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(f, FT_SFNT_HEAD))) e.revision = head->Font_Revision;
  if (os2 && os2->version != 0xFFFF) {
    if (os2->usWeightClass >= 100 && os2->usWeightClass <= 900) e.weight = os2->usWeightClass;
    e.winAscent = os2->usWinAscent;
    e.winDescent = os2->usWinDescent;
    e.avgWidth = os2->xAvgCharWidth;
    e.strikePos = os2->yStrikeoutPosition;
    e.strikeThickness = os2->yStrikeoutSize;
    if (os2->version >= 2) {
      e.xHeight = os2->sxHeight;
      e.capHeight = os2->sCapHeight;
    }
  }
  if (e.winAscent + e.winDescent <= 0) {
    // Type 1 faces: the bounding box gives the cell.
    e.winAscent = std::max<int>(f->ascender, f->bbox.yMax);
    e.winDescent = std::max<int>(-f->descender, -f->bbox.yMin);
    if (e.winAscent + e.winDescent <= 0) {
      e.winAscent = e.unitsPerEm * 9 / 10;
      e.winDescent = e.unitsPerEm / 5;
    }
  }
  if (e.winAscent + e.winDescent > kMaxFaceEms * e.unitsPerEm) return false;
  int hAsc = hhea ? hhea->Ascender : f->ascender, hDesc = hhea ? -hhea->Descender : -f->descender;
  int gap = hhea ? hhea->Line_Gap : 0;
  e.lineGap = std::max(0, hAsc + hDesc + gap - (e.winAscent + e.winDescent));
  e.maxWidth = f->max_advance_width;
  if (e.avgWidth <= 0) {
    // Without an OS/2 table: the width of 'x', as Windows measures the average.
    FT_UInt g = FT_Get_Char_Index(f, 'x');
    if (g && FT_Load_Glyph(f, g, FT_LOAD_NO_SCALE) == 0) e.avgWidth = static_cast<int>(f->glyph->metrics.horiAdvance);
    if (e.avgWidth <= 0) e.avgWidth = e.unitsPerEm / 2;
  }
  e.underlinePos = f->underline_position;
  e.underlineThickness = f->underline_thickness > 0 ? f->underline_thickness : e.unitsPerEm / 20;
  if (e.strikeThickness <= 0) e.strikeThickness = e.underlineThickness;
  if (e.strikePos <= 0) e.strikePos = e.winAscent * 3 / 10;
  if (e.xHeight <= 0) e.xHeight = e.winAscent / 2;
  if (e.capHeight <= 0) e.capHeight = e.winAscent * 7 / 10;
  e.familyClass = GuessFamilyClass(f, os2, e.family);
  // A symbol face keeps its glyphs in the private area, as Windows symbol
  // fonts do.
  e.symbol = false;
  for (int i = 0; i < f->num_charmaps; ++i)
    if (f->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) e.symbol = true;
  e.style = StyleName(e.weight > 550, e.italic);
  if (f->style_name && std::strcmp(f->style_name, "Roman") != 0 && std::strcmp(f->style_name, "Book") != 0 &&
      std::strcmp(f->style_name, "Medium") != 0 && std::strcmp(f->style_name, "Oblique") != 0 &&
      std::strcmp(f->style_name, "BoldOblique") != 0 && std::strcmp(f->style_name, "Bold Oblique") != 0)
    e.style = f->style_name;
  return true;
}

void SortFaces() {
  std::stable_sort(g_faces.begin(), g_faces.end(), [](const auto& a, const auto& b) {
    if (a->family != b->family) return a->family < b->family;
    if (a->italic != b->italic) return !a->italic;
    return a->weight < b->weight;
  });
}

// The metrics file a Type 1 face's kerning comes from: the .afm beside it.
std::string MetricsFileOf(const std::string& path) { return path.substr(0, path.find_last_of('.')) + ".afm"; }

bool HasMetricsFile(const FaceEntry& e) {
  std::error_code ec;
  return !e.trueType && std::filesystem::is_regular_file(MetricsFileOf(e.path), ec);
}

// Of two copies of one style, the later one replaces the first when it is
// a newer revision, or a Type 1 copy that has its metrics file where the
// first has none.
bool Better(const FaceEntry& later, const FaceEntry& first) {
  return later.revision > first.revision || (HasMetricsFile(later) && !HasMetricsFile(first));
}

bool SameStyle(const FaceEntry& a, const FaceEntry& b) {
  return !a.removed && !b.removed && a.family == b.family && a.weight == b.weight && a.italic == b.italic;
}

void WriteWinIniFonts() {
  char buf[8];
  auto list = [&](const std::string& face, const FaceEntry& e) {
    std::string key = face + (e.style == "Regular" ? "" : " " + e.style) + " (TrueType)";
    if (GetProfileString("Fonts", key.c_str(), "", buf, sizeof buf) > 0) return;
    std::string file = std::filesystem::path(e.path).filename().string();
    WriteProfileString("Fonts", key.c_str(), file.c_str());
  };
  for (const auto& e : g_faces) {
    if (e->removed || !e->trueType) continue;
    list(e->family, *e);
    for (const Alias& a : kListed)
      if (e->family == a.family) list(a.face, *e);
  }
}

FT_Library LibraryNow() {
  if (!g_lib && FT_Init_FreeType(&g_lib) != 0) g_lib = nullptr;
  return g_lib;
}

int AddFileNow(const std::string& path, const std::string& resource, FaceCache* cache);
int ScanDirectoryNow(const std::string& dir, FaceCache* cache);

long long NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Scans through the record of described files, and brings the record up
// to date afterwards.
int ScanWithCache(const std::vector<std::string>& dirs) {
  FaceCache cache;
  std::string record = FaceCachePath();
  cache.Load(record);
  int added = 0;
  for (const std::string& dir : dirs) added += ScanDirectoryNow(dir, &cache);
  cache.Save(record, NowNs());
  return added;
}

// KWZ_FONTPATH (directories separated by ':') replaces the system font
// directory, for tests and for installations elsewhere.
std::string FontDirectories() {
  const char* env = std::getenv("KWZ_FONTPATH");
  return env ? env : "/usr/share/fonts";
}

void ScanFontDirectories(const std::string& dirs) {
  if (!LibraryNow()) return;
  std::vector<std::string> each;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (end > start) each.push_back(dirs.substr(start, end - start));
    start = end + 1;
  }
  ScanWithCache(each);
}

void EnsureScanned() {
  g_scanThread.Join();
  if (!g_scanned) {
    g_scanned = true;
    ScanFontDirectories(FontDirectories());
  }
  // The profile is written here, on the program's own thread.
  if (!g_iniWritten) {
    g_iniWritten = true;
    if (g_lib) WriteWinIniFonts();
  }
}

}  // namespace

namespace {

FT_Face OpenFaceWith(FaceEntry& e, FT_Library lib);

// FreeType libraries of the threads that open Type 1 faces (a library is
// not for two threads at once); each stays for the faces it made.
std::vector<FT_Library> g_openerLibraries;
constexpr unsigned kMaxOpeners = 4;

// Opens the Type 1 faces on a few threads at once.
void OpenType1Faces() {
  std::vector<FaceEntry*> type1;
  for (const auto& e : g_faces)
    if (!e->trueType && !e->ft) type1.push_back(e.get());
  unsigned wanted = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxOpeners);
  std::vector<FT_Library> libraries{LibraryNow()};
  for (unsigned i = 1; i < wanted && type1.size() > libraries.size(); ++i) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) break;
    g_openerLibraries.push_back(lib);
    libraries.push_back(lib);
  }
  size_t stride = libraries.size();
  auto open = [&](size_t first) {
    for (size_t i = first; i < type1.size(); i += stride) OpenFaceWith(*type1[i], libraries[first]);
  };
  std::vector<std::thread> openers;
  for (size_t i = 1; i < stride; ++i) openers.emplace_back(open, i);
  open(0);
  for (std::thread& t : openers) t.join();
}

}  // namespace

// The scan on its own thread also opens the Type 1 faces: a program's font
// catalogue selects each of them at its start (to ask whether the type
// manager serves it), and opening one reads and parses its whole file.
void ScanAndOpenType1Faces(const std::string& dirs) {
  ScanFontDirectories(dirs);
  OpenType1Faces();
}

void StartFontScan() {
  if (g_scanned) return;
  g_scanned = true;
  g_scanThread.thread = std::thread(ScanAndOpenType1Faces, FontDirectories());
}

FT_Library Library() {
  g_scanThread.Join();
  return LibraryNow();
}

unsigned Generation() {
  g_scanThread.Join();
  return g_generation;
}

std::vector<std::unique_ptr<FaceEntry>>& Faces() {
  EnsureScanned();
  return g_faces;
}

namespace {

FileStamp StampFrom(const struct stat& st) {
  FileStamp s;
  if (!S_ISREG(st.st_mode)) return s;
  s.size = st.st_size;
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

// Font files larger than this are not fonts this table reads.
constexpr long long kMaxFontFileBytes = 64LL * 1024 * 1024;

// The whole of a regular file and its stamp; null when it cannot be read.
// The file is opened without blocking and checked before any read, so a
// FIFO or device under a font's name is refused, not waited on.
std::shared_ptr<std::vector<FT_Byte>> ReadFontFile(const std::string& path, FileStamp& stamp) {
  stamp = FileStamp{};
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  std::shared_ptr<std::vector<FT_Byte>> bytes;
  if (fstat(fd, &st) == 0) stamp = StampFrom(st);
  if (stamp.size > 0 && stamp.size <= kMaxFontFileBytes) {
    bytes = std::make_shared<std::vector<FT_Byte>>(static_cast<size_t>(stamp.size));
    size_t done = 0;
    while (done < bytes->size()) {
      ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done != bytes->size()) bytes = nullptr;
  }
  close(fd);
  return bytes;
}

FT_Face MemoryFace(FT_Library lib, const std::vector<FT_Byte>& bytes, long index) {
  FT_Face f = nullptr;
  if (FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &f) != 0) return nullptr;
  return f;
}

FT_Face OpenFaceWith(FaceEntry& e, FT_Library lib) {
  if (e.ft || e.removed) return e.ft;
  FileStamp stamp;
  auto bytes = ReadFontFile(e.path, stamp);
  if (!bytes) return nullptr;
  FT_Face f = MemoryFace(lib, *bytes, e.faceIndex);
  if (!f) return nullptr;
  if (!(stamp == e.file)) {
    // Another file under the entry's name: it opens in the entry's place
    // only as the same family and style.
    FaceEntry now = e;
    if (!Describe(f, now) || !SameStyle(now, e)) {
      FT_Done_Face(f);
      return nullptr;
    }
    now.file = stamp;
    e = now;
  }
  e.ft = f;
  e.bytes = bytes;
  if (!e.trueType) {
    // Type 1 metrics come with the font's AFM file when there is one.
    if (HasMetricsFile(e)) FT_Attach_File(e.ft, MetricsFileOf(e.path).c_str());
  }
  return e.ft;
}

}  // namespace

FT_Face OpenFace(FaceEntry& e) { return OpenFaceWith(e, LibraryNow()); }

int AddFile(const std::string& path, const std::string& resource) {
  g_scanThread.Join();
  return AddFileNow(path, resource, nullptr);
}

int ScanDirectory(const std::string& dir) {
  g_scanThread.Join();
  return LibraryNow() ? ScanWithCache({dir}) : 0;
}

namespace {

// The faces of one file as the table describes them; none when FreeType
// cannot read it or it has no usable outline face.
FileFaces DescribeFile(const std::string& path) {
  FileFaces faces;
  FT_Library lib = LibraryNow();
  if (!lib) return faces;
  FT_Long count = 1;
  for (FT_Long i = 0; i < count && i < kMaxFacesPerFile; ++i) {
    FT_Face f = nullptr;
    if (FT_New_Face(lib, path.c_str(), i, &f) != 0) break;
    count = f->num_faces;
    FaceEntry e;
    e.faceIndex = i;
    bool ok = Describe(f, e);
    FT_Done_Face(f);
    if (ok) faces.push_back(std::move(e));
  }
  return faces;
}

// Adds the described faces of the file at path to the table.
int AddDescribed(const std::string& path, const std::string& resource, const FileStamp& stamp,
                 const FileFaces& described) {
  int added = 0;
  for (const FaceEntry& d : described) {
    auto e = std::make_unique<FaceEntry>(d);
    e->file = stamp;
    e->path = path;
    e->resource = resource;
    // The same style found twice on the disk (two formats or two versions
    // of one font) is listed once, the better copy whichever directory the
    // scan met first; a font resource is always added, so removing it later
    // removes what it brought.
    FaceEntry* same = nullptr;
    for (const auto& o : g_faces)
      if (!same && resource.empty() && SameStyle(*o, *e)) same = o.get();
    if (same) {
      if (Better(*e, *same) && !same->ft && same->resource.empty()) *same = std::move(*e);
      continue;
    }
    // A font resource added again after its removal takes its old entry
    // back, so adding and removing one file over and over does not grow
    // the table. When the file has changed since, the entry describes the
    // new file and the old file's face is closed.
    FaceEntry* old = nullptr;
    for (const auto& o : g_faces)
      if (!old && o->removed && !resource.empty() && o->path == e->path && o->faceIndex == e->faceIndex &&
          strcasecmp(o->resource.c_str(), resource.c_str()) == 0)
        old = o.get();
    if (old) {
      if (!(old->file == e->file)) {
        if (old->ft) FT_Done_Face(old->ft);
        *old = std::move(*e);
      }
      old->removed = false;
      ++added;
      continue;
    }
    g_faces.push_back(std::move(e));
    ++added;
  }
  if (added) {
    SortFaces();
    ++g_generation;
  }
  return added;
}

// Described straight from the file (only its tables are read); the faces
// text is drawn with open from a copy of it (OpenFace). With a cache, a
// file it holds as it is now is not opened at all.
int AddFileNow(const std::string& path, const std::string& resource, FaceCache* cache) {
  if (!LibraryNow()) return 0;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  FileStamp stamp = StampFrom(st);
  if (stamp.size <= 0) return 0;
  FileKey key = KeyOf(st);
  const FileFaces* recorded = cache ? cache->Find(path, key) : nullptr;
  FileFaces described = recorded ? *recorded : DescribeFile(path);
  if (cache) cache->Note(path, key, described);
  return AddDescribed(path, resource, stamp, described);
}

int ScanDirectoryNow(const std::string& dir, FaceCache* cache) {
  std::error_code ec;
  std::vector<std::string> files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string ext = it->path().extension().string();
    if (strcasecmp(ext.c_str(), ".ttf") == 0 || strcasecmp(ext.c_str(), ".t1") == 0 ||
        strcasecmp(ext.c_str(), ".pfb") == 0)
      files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());  // the same table on every run
  int added = 0;
  for (const std::string& f : files) added += AddFileNow(f, "", cache);
  return added;
}

}  // namespace

int RemoveResource(const std::string& resource) {
  EnsureScanned();
  int removed = 0;
  for (auto& e : g_faces)
    if (!e->removed && !e->resource.empty() && strcasecmp(e->resource.c_str(), resource.c_str()) == 0) {
      e->removed = true;  // entries stay, so pointers into the table stay valid
      // The face and its copy of the file go: the file may change before
      // the resource is added again.
      if (e->ft) FT_Done_Face(e->ft);
      e->ft = nullptr;
      e->bytes.reset();
      ++removed;
    }
  if (removed) ++g_generation;
  return removed;
}

std::string ResolveFamily(const std::string& face) {
  auto& faces = Faces();
  auto has = [&](const std::string& fam) {
    for (const auto& e : faces)
      if (!e->removed && strcasecmp(e->family.c_str(), fam.c_str()) == 0) return e->family;
    return std::string();
  };
  if (face.empty()) return std::string();
  if (std::string f = has(face); !f.empty()) return f;
  for (const Alias& a : kListed)
    if (strcasecmp(a.face, face.c_str()) == 0) return has(a.family);
  for (const Alias& a : kResolveOnly)
    if (strcasecmp(a.face, face.c_str()) == 0) return has(a.family);
  return std::string();
}

const std::vector<Alias>& ListedAliases() { return kListed; }

}  // namespace fonts
