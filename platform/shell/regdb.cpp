// The registration database file: reading it as far as it is sound, and
// writing it whole beside the old one before renaming it into place.
#include "shell/regdb.h"

#include "kernel/files.h"
#include "kernel/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace shell {

namespace {

constexpr char kHeader[] = "KWZREG 1";
constexpr char kFileName[] = "REG.DAT";

unsigned g_failWriteAt = 0;  // 0: off; else the write that fails, counting down
unsigned g_writes = 0;

bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%'; }

void AppendEscaped(std::string* out, const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (!NeedsEscape(c)) {
      out->push_back(ch);
      continue;
    }
    out->push_back('%');
    out->push_back(kHex[c >> 4]);
    out->push_back(kHex[c & 15]);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes an escaped field stands for; false when an escape is cut or
// bad, a byte that must be escaped stands bare, or it stands for a zero
// (or, in a name, for the path separator).
bool Unescape(const std::string& field, bool isName, std::string* out) {
  out->clear();
  for (size_t i = 0; i < field.size(); ++i) {
    auto c = static_cast<unsigned char>(field[i]);
    if (c != '%') {
      if (NeedsEscape(c)) return false;
      out->push_back(field[i]);
      continue;
    }
    if (i + 2 >= field.size()) return false;
    int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    char byte = static_cast<char>(hi * 16 + lo);
    if (byte == '\0' || (isName && byte == '\\')) return false;
    out->push_back(byte);
    i += 2;
  }
  return true;
}

// The key names of an escaped path; false when the path is not sound.
bool SplitPath(const std::string& path, std::vector<std::string>* names) {
  names->clear();
  if (path.empty()) return true;  // HKEY_CLASSES_ROOT itself
  size_t start = 0;
  for (;;) {
    size_t cut = path.find('\\', start);
    std::string name;
    if (!Unescape(path.substr(start, cut == std::string::npos ? std::string::npos : cut - start), true, &name))
      return false;
    if (name.empty() || name.size() > kMaxKeyName || names->size() == kMaxDepth) return false;
    names->push_back(std::move(name));
    if (cut == std::string::npos) return true;
    start = cut + 1;
  }
}

// The node of a path, made with empty values where the file names a key
// before its parent.
RegNode* MakePath(RegNode* root, const std::vector<std::string>& names) {
  RegNode* node = root;
  for (const std::string& name : names) {
    RegNode* child = FindChild(node, name);
    if (!child) {
      node->children.push_back(RegNode{name, {}, {}});
      child = &node->children.back();
    }
    node = child;
  }
  return node;
}

bool ParseLine(const std::string& line, RegNode* root) {
  size_t tab = line.find('\t');
  if (tab == std::string::npos) return false;
  std::vector<std::string> names;
  std::string value;
  if (!SplitPath(line.substr(0, tab), &names) || !Unescape(line.substr(tab + 1), false, &value) ||
      value.size() > kMaxValue)
    return false;
  MakePath(root, names)->value = std::move(value);
  return true;
}

void AppendNode(std::string* text, const RegNode& node, const std::string& path) {
  for (const RegNode& child : node.children) {
    std::string childPath = path;
    if (!childPath.empty()) childPath += '\\';
    AppendEscaped(&childPath, child.name);
    *text += childPath;
    *text += '\t';
    AppendEscaped(text, child.value);
    *text += '\n';
    AppendNode(text, child, childPath);
  }
}

std::string DatabasePath() { return kernel::HostPath(kernel::WindowsDirectory() + "/" + kFileName); }

// The file's bytes up to one past the size limit; the state says whether
// they could be read.
DbState ReadFileBytes(const std::string& path, std::string* data) {
  data->clear();
  int fd = kernel::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return errno == ENOENT ? DbState::kSound : DbState::kCantOpen;
  char chunk[65536];
  DbState state = DbState::kSound;
  while (data->size() <= kMaxFileBytes) {
    ssize_t n = kernel::ReadHost(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) state = DbState::kCantRead;
    if (n <= 0) break;
    data->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return state;
}

// The text in target's place; the test hook stops the write half-way, as a
// failing disk would.
bool WriteBeside(const std::string& target, const std::string& text, bool failMidway) {
  struct stat st;
  mode_t mode = 0644;
  if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  return kernel::ReplaceFileWithText(target, text, mode, failMidway);
}

}  // namespace

RegNode* FindChild(RegNode* node, const std::string& name) {
  for (RegNode& child : node->children)
    if (kernel::SameNameIgnoringCase(child.name, name)) return &child;
  return nullptr;
}

std::string FormatDatabase(const RegNode& root) {
  std::string text = std::string(kHeader) + "\n";
  if (!root.value.empty()) {
    text += '\t';
    AppendEscaped(&text, root.value);
    text += '\n';
  }
  AppendNode(&text, root, "");
  return text;
}

bool ParseDatabase(const std::string& text, RegNode* root) {
  *root = RegNode{};
  if (text.empty()) return true;
  size_t start = 0;
  bool header = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;  // a line cut off
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header) {
      if (line != kHeader) return false;
      header = false;
      continue;
    }
    if (line.empty()) continue;
    if (!ParseLine(line, root)) return false;
  }
  return !header;
}

Database LoadDatabase() {
  Database db;
  std::string text;
  db.state = ReadFileBytes(DatabasePath(), &text);
  bool tooLong = text.size() > kMaxFileBytes;
  if (tooLong) text.resize(kMaxFileBytes);
  bool sound = ParseDatabase(text, &db.root);
  if (db.state == DbState::kSound && (!sound || tooLong)) db.state = DbState::kDamaged;
  return db;
}

LONG SaveDatabase(const RegNode& root) {
  std::string text = FormatDatabase(root);
  // Never write a database this layer could not read back whole.
  if (text.size() > kMaxFileBytes) return ERROR_CANTWRITE;
  bool fail = g_failWriteAt != 0 && --g_failWriteAt == 0;
  std::string target = DatabasePath();
  char real[PATH_MAX];
  if (realpath(target.c_str(), real)) target = real;  // replace a link's file, not the link
  if (!WriteBeside(target, text, fail)) return ERROR_CANTWRITE;
  ++g_writes;
  return ERROR_SUCCESS;
}

}  // namespace shell

void ShellTestFailRegistryWrite(unsigned nth) { shell::g_failWriteAt = nth; }

unsigned ShellTestRegistryWrites() { return shell::g_writes; }
