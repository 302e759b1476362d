// Reads arbitrary bytes as an INI file: every section, key and value, then
// writes one key and checks that every other key still reads as before and
// the written one reads its new value. A violation aborts.
#include "fuzz_support.h"

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr char kFile[] = "FUZZ.INI";
constexpr char kMissing[] = "\x01missing";
constexpr char kNewValue[] = "written by the fuzzer";
constexpr char kNewKey[] = "KwzFuzzKey";

std::vector<std::string> Names(LPCSTR section, size_t room) {
  std::vector<char> buf(room);
  int n = GetPrivateProfileString(section, nullptr, "", buf.data(), static_cast<int>(room), kFile);
  std::vector<std::string> out;
  for (const char* p = buf.data(); p < buf.data() + n; p += std::strlen(p) + 1) out.push_back(p);
  return out;
}

std::string Value(const std::string& section, const std::string& key, size_t room) {
  std::vector<char> buf(room);
  int n = GetPrivateProfileString(section.c_str(), key.c_str(), kMissing, buf.data(), static_cast<int>(room), kFile);
  return std::string(buf.data(), static_cast<size_t>(n));
}

// Names compare as the profile calls compare them.
std::string Folded(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

using Values = std::map<std::pair<std::string, std::string>, std::string>;

Values ReadAll(size_t room) {
  Values all;
  for (const std::string& section : Names(nullptr, room))
    for (const std::string& key : Names(section.c_str(), room))
      all.emplace(std::make_pair(Folded(section), Folded(key)), Value(section, key, room));
  return all;
}

// A name the write takes as it is: one line, no surrounding blanks.
bool Plain(const std::string& name) {
  return !name.empty() && name.find_first_of("\r\n") == std::string::npos && name.front() != ' ' &&
         name.front() != '\t' && name.back() != ' ' && name.back() != '\t';
}

void Fail(const char* what, const std::string& section, const std::string& key) {
  std::fprintf(stderr, "INI check failed: %s [%s] %s\n", what, section.c_str(), key.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzsupport::kMaxInput) return 0;
  fuzzsupport::WriteInput(kFile, data, size);
  size_t room = size + 16;
  Values before = ReadAll(room);

  // The key to write: one the file has, picked by the input's size, or a
  // new key in a section it has, or a new section.
  std::vector<std::string> sections = Names(nullptr, room);
  std::string section = "KwzFuzzSection", key = kNewKey;
  if (!sections.empty()) {
    const std::string& s = sections[size % sections.size()];
    if (Plain(s)) {
      section = s;
      std::vector<std::string> keys = Names(s.c_str(), room);
      if (!keys.empty() && Plain(keys[size % keys.size()])) key = keys[size % keys.size()];
    }
  }
  if (!WritePrivateProfileString(section.c_str(), key.c_str(), kNewValue, kFile)) Fail("write refused", section, key);

  Values after = ReadAll(room + sizeof kNewValue + sizeof kNewKey + section.size() + 8);
  auto written = std::make_pair(Folded(section), Folded(key));
  for (const auto& [name, value] : before) {
    if (name == written) continue;
    auto it = after.find(name);
    if (it == after.end()) Fail("key lost", name.first, name.second);
    if (it->second != value) Fail("value changed", name.first, name.second);
  }
  if (Value(section, key, sizeof kNewValue + 1) != kNewValue) Fail("value not written", section, key);
  return 0;
}
