// Builds Speedo font files from the published layout for the tests and
// the fuzz seeds: a header with the description block, kerning pairs, a
// character directory and each character's outline records.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace speedofixture {

using Bytes = std::vector<uint8_t>;

struct Record {
  uint8_t op;  // 1 move, 2 line, 3 curve
  std::vector<int16_t> coords;
};

struct Char {
  int16_t setWidth = 0;
  std::vector<Record> records;
};

struct Font {
  std::string face = "Fixture Sans";
  std::string style = "Book";
  uint8_t flags = 0;        // bit 0 italic
  uint8_t weightClass = 0x50;
  uint8_t family = 2;
  uint16_t resolution = 2048;
  uint16_t first = 0, count = 64;
  std::map<uint16_t, Char> chars;  // by index; others are missing
  struct Pair {
    uint16_t a, b;
    int16_t adjust;
  };
  std::vector<Pair> pairs;
  int64_t leadingPartOverride = -1;  // else the header, pairs and directory
};

inline void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, uint16_t(v >> 16));
  Put16(b, at + 2, uint16_t(v));
}
inline void Append16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}

inline Bytes Build(const Font& f) {
  const size_t header = 338;
  Bytes b(header, 0);
  std::memcpy(b.data(), "D4.0\r\n\0\0", 8);
  Put16(b, 18, uint16_t(header));
  std::memcpy(b.data() + 24, f.face.c_str(), std::min<size_t>(f.face.size(), 70));
  Put16(b, 254, f.count);
  Put16(b, 256, f.first);
  Put16(b, 260, uint16_t(f.pairs.size()));
  b[263] = f.flags;
  b[265] = f.weightClass;
  b[278] = f.family;
  std::memcpy(b.data() + 298, f.face.c_str(), std::min<size_t>(f.face.size(), 16));
  std::memcpy(b.data() + 314, f.style.c_str(), std::min<size_t>(f.style.size(), 14));
  Put16(b, 328, f.resolution);
  Put32(b, 330, uint32_t(b.size()));
  for (const auto& p : f.pairs) {
    Append16(b, p.a);
    Append16(b, p.b);
    Append16(b, uint16_t(p.adjust));
  }
  size_t directory = b.size();
  Put32(b, 334, uint32_t(directory));
  b.resize(directory + 4u * (f.count + 1u), 0);
  uint32_t leading = uint32_t(b.size());
  size_t largest = 0;
  for (uint16_t i = 0; i <= f.count; ++i) {
    Put32(b, directory + 4u * i, uint32_t(b.size()));
    if (i == f.count) break;
    auto it = f.chars.find(uint16_t(f.first + i));
    if (it == f.chars.end()) continue;
    size_t start = b.size();
    Append16(b, uint16_t(it->second.setWidth));
    for (const Record& r : it->second.records) {
      b.push_back(r.op);
      for (int16_t c : r.coords) Append16(b, uint16_t(c));
    }
    b.push_back(0);
    largest = std::max(largest, b.size() - start);
  }
  Put32(b, 8, uint32_t(b.size()));
  Put32(b, 12, f.leadingPartOverride >= 0 ? uint32_t(f.leadingPartOverride) : leading);
  Put16(b, 16, uint16_t(largest));
  return b;
}

// The fixture the tests share: 'A' (index 33) of lines, 'O' (index 47)
// of curves, '_' (index 63) the stand-in, 'V' (index 54) and a kerning
// pair A V; 'B' (index 34) is missing.
inline Font Standard() {
  Font f;
  f.chars[33] = {1400, {{1, {0, 0}}, {2, {700, 1500}}, {2, {1400, 0}}, {2, {0, 0}}}};
  f.chars[47] = {1600,
                 {{1, {800, 0}},
                  {3, {1250, 0, 1600, 350, 1600, 800}},
                  {3, {1600, 1250, 1250, 1600, 800, 1600}},
                  {3, {350, 1600, 0, 1250, 0, 800}},
                  {3, {0, 350, 350, 0, 800, 0}}}};
  f.chars[54] = {1350, {{1, {0, 1500}}, {2, {675, 0}}, {2, {1350, 1500}}}};
  f.chars[63] = {1000, {{1, {0, -200}}, {2, {1000, -200}}, {2, {1000, -100}}, {2, {0, -100}}}};
  f.pairs = {{33, 54, -150}};
  return f;
}

}  // namespace speedofixture
