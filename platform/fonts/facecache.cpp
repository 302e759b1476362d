// The record file of described font files. It is text: a heading line
// with the format's version and FreeType's, then for each file a line
//   F <size> <mtime ns> <ctime ns> <inode> <faces> <path>
// followed by one line per face with its index, its described numbers and
// its family and style names last, and a last line "end" (a record cut
// short is no record); the fields are separated by tabs. Names holding a
// tab or a line break are never recorded.
#include "fonts/facecache.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "kernel/paths.h"

namespace fonts {
namespace {

// Turns described faces into text and back, and keeps two maps: what Load read from the last
// record file, and what Note gathered since. Load must come first, because it empties both maps.
// Find answers from the loaded map alone, so a file just noted is not found there. Save merges the
// two, noted files taking precedence, and formats the result. Reading is all or nothing: one bad
// line makes Parse fail, and the loaded map is left empty.
constexpr char kFileName[] = "fonttable";
constexpr char kEnd[] = "end\n";
constexpr size_t kMaxRecordBytes = 16u << 20;   // far above any real table
constexpr long long kSettleNs = 2000000000LL;  // a file changed this recently is not recorded

// Parse compares this line whole, so a record written with another FreeType version is refused and
// its files are described afresh. The number before "freetype" has to change when the fields
// change meaning, or old lines would be read under the new layout.
std::string Heading() {
  return "kwz font table 1 freetype " + std::to_string(FREETYPE_MAJOR) + "." + std::to_string(FREETYPE_MINOR) + "." +
         std::to_string(FREETYPE_PATCH);
}

// Tabs and line breaks are the format's only separators and nothing escapes them, so a name
// holding one would shift the fields after it.
bool Recordable(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

// Keeps empty fields, so positions hold: "a", tab, tab, "b" gives three fields, and an empty line
// gives one empty field.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

bool Number(const std::string& s, long long lo, long long hi, long long* out) {
  // Twenty characters is the length of the longest value, -9223372036854775808. An empty string
  // must be caught here, since strtoll would return 0 for it without an error.
  if (s.empty() || s.size() > 20) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Checks the range before narrowing, so the bounds passed must fit the target type; on failure the
// target keeps its value.
template <class T>
bool NumberInto(const std::string& s, long long lo, long long hi, T* out) {
  long long v;
  if (!Number(s, lo, hi, &v)) return false;
  *out = static_cast<T>(v);
  return true;
}

// The 20 numbers FormatFace writes, then family and style.
constexpr int kFaceFields = 22;

void FormatFace(const FaceEntry& e, std::string* out) {
  // The order here is the order ParseFace reads by index, so the two change together. Widening to
  // long long makes flags print as 0 or 1 and familyClass as a number, 0x20 as "32".
  const long long numbers[] = {e.faceIndex,   e.trueType,        e.fixedPitch,         e.familyClass,
                               e.weight,      e.italic,          e.symbol,             e.unitsPerEm,
                               e.winAscent,   e.winDescent,      e.lineGap,            e.avgWidth,
                               e.maxWidth,    e.underlinePos,    e.underlineThickness, e.strikePos,
                               e.strikeThickness, e.xHeight,     e.capHeight,          e.revision};
  for (long long n : numbers) *out += std::to_string(n) + '\t';
  *out += e.family + '\t' + e.style + '\n';
}

// One face line; false unless every field reads and the face keeps the
// bounds the table sets when it describes a face itself (an em of at least
// 16 units, a cell above zero and within 32 ems, a positive average width).
bool ParseFace(const std::string& line, FaceEntry* e) {
  std::vector<std::string> f = Fields(line);
  if (f.size() != kFaceFields) return false;
  constexpr long long kInt = INT_MAX;
  bool ok = NumberInto(f[0], 0, kMaxFacesPerFile - 1, &e->faceIndex) && NumberInto(f[1], 0, 1, &e->trueType) &&
            NumberInto(f[2], 0, 1, &e->fixedPitch) && NumberInto(f[3], 0, 0xF0, &e->familyClass) &&
            NumberInto(f[4], 1, 1000, &e->weight) && NumberInto(f[5], 0, 1, &e->italic) &&
            NumberInto(f[6], 0, 1, &e->symbol) && NumberInto(f[7], kMinUnitsPerEm, 65535, &e->unitsPerEm) &&
            NumberInto(f[8], -kInt, kInt, &e->winAscent) && NumberInto(f[9], -kInt, kInt, &e->winDescent) &&
            NumberInto(f[10], 0, kInt, &e->lineGap) && NumberInto(f[11], 1, kInt, &e->avgWidth) &&
            NumberInto(f[12], -kInt, kInt, &e->maxWidth) && NumberInto(f[13], -kInt, kInt, &e->underlinePos) &&
            NumberInto(f[14], -kInt, kInt, &e->underlineThickness) && NumberInto(f[15], -kInt, kInt, &e->strikePos) &&
            NumberInto(f[16], -kInt, kInt, &e->strikeThickness) && NumberInto(f[17], -kInt, kInt, &e->xHeight) &&
            NumberInto(f[18], -kInt, kInt, &e->capHeight) && NumberInto(f[19], LONG_MIN, LONG_MAX, &e->revision);
  if (!ok || f[20].empty() || f[21].empty()) return false;
  // Summed as long long because two ints near INT_MAX would overflow. With 2048 units per em the
  // cell may reach 32 * 2048 = 65536 units.
  long long cell = static_cast<long long>(e->winAscent) + e->winDescent;
  if (cell <= 0 || cell > kMaxFaceEms * e->unitsPerEm) return false;
  e->family = f[20];
  e->style = f[21];
  return true;
}

std::string Format(const FaceCache::Records& records) {
  std::string out = Heading() + '\n';
  for (const auto& [path, r] : records) {
    out += "F\t" + std::to_string(r.key.size) + '\t' + std::to_string(r.key.mtimeNs) + '\t' +
           std::to_string(r.key.ctimeNs) + '\t' + std::to_string(r.key.inode) + '\t' + std::to_string(r.faces.size()) +
           '\t' + path + '\n';
    for (const FaceEntry& e : r.faces) FormatFace(e, &out);
  }
  return out + kEnd;
}

bool Parse(const std::string& text, FaceCache::Records* records) {
  const size_t endLength = sizeof kEnd - 1;
  // The size test comes first, as the subtraction would wrap round on a text shorter than the end
  // line.
  if (text.size() < endLength || text.compare(text.size() - endLength, endLength, kEnd) != 0) return false;
  std::istringstream in(text.substr(0, text.size() - endLength));
  std::string line;
  if (!std::getline(in, line) || line != Heading()) return false;
  // Filled apart from the caller's map, which is replaced only once every line has been read.
  FaceCache::Records out;
  while (std::getline(in, line)) {
    std::vector<std::string> f = Fields(line);
    FaceCache::Record r;
    size_t faces = 0;
    // A path listed twice is refused along with the other malformed lines, and so is a size below
    // 1.
    if (f.size() != 7 || f[0] != "F" || !NumberInto(f[1], 1, LLONG_MAX, &r.key.size) ||
        !Number(f[2], LLONG_MIN, LLONG_MAX, &r.key.mtimeNs) || !Number(f[3], LLONG_MIN, LLONG_MAX, &r.key.ctimeNs) ||
        !NumberInto(f[4], 0, LLONG_MAX, &r.key.inode) || !NumberInto(f[5], 0, kMaxFacesPerFile, &faces) ||
        f[6].empty() || out.count(f[6]))
      return false;
    // The count in the F line alone says where this file's faces stop; a missing face line fails
    // the whole parse.
    for (size_t i = 0; i < faces; ++i) {
      FaceEntry e;
      if (!std::getline(in, line) || !ParseFace(line, &e)) return false;
      r.faces.push_back(std::move(e));
    }
    out.emplace(f[6], std::move(r));
  }
  *records = std::move(out);
  return true;
}

// A file that has been deleted fails stat and so drops out of the next record.
bool StillAsRecorded(const std::string& path, const FileKey& key) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && KeyOf(st) == key;
}

}  // namespace

FileKey KeyOf(const struct stat& st) {
  FileKey k;
  // Anything but a regular file keeps the default key, with size -1.
  if (!S_ISREG(st.st_mode)) return k;
  k.size = st.st_size;
  // Widened before multiplying, so the product does not depend on the width of time_t. 5 s and 7
  // ns give 5000000007.
  k.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  k.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  k.inode = st.st_ino;
  return k;
}

void FaceCache::Load(const std::string& path) {
  loaded_.clear();
  noted_.clear();
  if (path.empty()) return;
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char chunk[65536];
  // Stops at most one chunk past the limit, so a huge file is never read whole. A file that does
  // not open leaves the text empty, which Parse refuses.
  while (in && text.size() <= kMaxRecordBytes) {
    in.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<size_t>(in.gcount()));
  }
  if (text.size() > kMaxRecordBytes || !Parse(text, &loaded_)) loaded_.clear();
}

// The pointer leads into the loaded map and holds only until the next Load.
const FileFaces* FaceCache::Find(const std::string& path, const FileKey& key) const {
  auto it = loaded_.find(path);
  return it != loaded_.end() && it->second.key == key ? &it->second.faces : nullptr;
}

void FaceCache::Note(const std::string& path, const FileKey& key, const FileFaces& faces) {
  noted_[path] = Record{key, faces};
}

bool FaceCache::Save(const std::string& path, long long nowNs) const {
  if (path.empty()) return false;
  Records out;
  bool changed = false;
  for (const auto& [file, r] : noted_) {
    // Both times must be more than two seconds old: with now at 10 s, a change at 7.9 s is settled
    // and one at 8 s is not.
    bool settled = r.key.mtimeNs < nowNs - kSettleNs && r.key.ctimeNs < nowNs - kSettleNs;
    bool names = Recordable(file);
    for (const FaceEntry& e : r.faces) names = names && Recordable(e.family) && Recordable(e.style);
    if (!names || r.faces.size() > static_cast<size_t>(kMaxFacesPerFile)) continue;  // never recorded
    auto was = loaded_.find(file);
    // Set even for an unsettled file, so its outdated record is dropped although no new one is
    // written yet.
    if (was == loaded_.end() || !(was->second.key == r.key)) changed = true;
    if (settled) out[file] = r;
  }
  // Files that have merely vanished do not cause a write; their records stay until some noted file
  // differs.
  if (!changed) return false;
  for (const auto& [file, r] : loaded_)
    if (!noted_.count(file) && StillAsRecorded(file, r.key)) out[file] = r;
  return kernel::WriteFileAtomically(path, Format(out));
}

// An empty result can go straight to Load and Save, which then touch no file.
std::string FaceCachePath() {
  std::string dir = kernel::HostCacheDirectory();
  return dir.empty() ? std::string() : dir + "/" + kFileName;
}

}  // namespace fonts
