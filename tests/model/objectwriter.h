// Builds path and text objects for the model tests: containers are opened
// and closed like brackets, and closing one sets its length to what was
// written inside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "base/coord.h"
#include "model/atoms.h"

struct ObjectWriter {
  // Room for the largest object and what an insert adds behind it.
  std::vector<uint16_t> buf = std::vector<uint16_t>(kMaxAtomWords + 512, 0xEEEE);
  int n = 0;
  std::vector<int> open;

  uint16_t* at(int i) { return buf.data() + i; }
  uint16_t* object() { return buf.data(); }
  int length() { return AtomLength(buf.data()); }
  // The object's words, exactly as long as its length word says.
  std::vector<uint16_t> words() { return std::vector<uint16_t>(buf.begin(), buf.begin() + length()); }

  int Begin(int words) {
    open.push_back(n);
    n += words;
    return open.back();
  }
  int Path(int16_t group = 0) {
    MakePathInstHeader(at(n), nullptr, group);
    return Begin(kInstHeaderWords);
  }
  int Text() {
    MakeTextInstHeader(at(n), nullptr, 0);
    return Begin(kInstHeaderWords);
  }
  int Subpath(Box b = {0, 0, 0, 0}, int16_t flags = 0) {
    MakeSubpathAtom(at(n), nullptr, flags, b.xmin, b.xmax, b.ymin, b.ymax);
    return Begin(kSubpathHeaderWords);
  }
  int Envelope(uint8_t type, Box b) {
    MakeSubpathAtom(at(n), nullptr, 0, b.xmin, b.xmax, b.ymin, b.ymax);
    SetAtomFlagByte(at(n), 0x80);
    SetAtomTypeByte(at(n), type);
    return Begin(kSubpathHeaderWords);
  }
  // A text line with its box; the corner points are those of the box.
  int Line(Box b, Coord refX = 0, Coord refY = 0) {
    MakeTextLineAtom(at(n), nullptr, b.xmin, PackPoint(b.xmax, b.ymin), b.ymax, PackPoint(refX, refY));
    return Begin(kTextLineHeaderWords);
  }
  void Close() {
    int start = open.back();
    open.pop_back();
    SetAtomLength(at(start), uint16_t(n - start));
  }
  void CloseAll() {
    while (!open.empty()) Close();
  }

  int Add(uint16_t words) {
    int start = n;
    n += words;
    return start;
  }
  int Start(Coord x, Coord y) { return Add(MakeStartPointAtom(at(n), PackPoint(x, y), 0x80)); }
  int Move(Coord x, Coord y) { return Add(MakeMoveToAtom(at(n), PackPoint(x, y), 0x80)); }
  int LineTo(Coord x, Coord y) { return Add(MakeLineToAtom(at(n), PackPoint(x, y), 0x80)); }
  int Curve(Coord c1x, Coord c1y, Coord c2x, Coord c2y, Coord x, Coord y, uint8_t flags = 0) {
    return Add(MakeCurveToAtom(at(n), PackPoint(x, y), PackPoint(c1x, c1y), PackPoint(c2x, c2y), 0, flags));
  }
  int Style(uint8_t kind) { return Add(MakeLineStyleAtom(at(n), kind)); }
  int Fill(int16_t kind) { return Add(MakeFillAtom(at(n), kind)); }
  int Mesh(Box b) {
    Coord box[4] = {b.xmin, b.xmax, b.ymin, b.ymax};
    return Add(MakeWarpMeshAtom(at(n), box, 2, 2, 8, 8, 0));
  }
  int Char(Coord x, Coord y, uint16_t code, int16_t advance = 100) {
    return Add(MakeTextCharAtom(at(n), AT_TEXT_CHAR, x, y, advance, code));
  }
  // A bitmap atom placed at the rectangle (x1, x2, y1, y2); no table entry.
  int Bitmap(Coord x1, Coord x2, Coord y1, Coord y2) {
    uint16_t* a = at(n);
    for (int i = 0; i < kBitmapWords; ++i) SetAtomWord(a, i, 0);
    SetAtomHeader(a, 0x80, AT_BITMAP, kBitmapWords);
    SetAtomWord(a, kBitmapPlacement, uint16_t(x1));
    SetAtomWord(a, kBitmapPlacement + 1, uint16_t(x2));
    SetAtomWord(a, kBitmapPlacement + 2, uint16_t(y1));
    SetAtomWord(a, kBitmapPlacement + 3, uint16_t(y2));
    return Add(kBitmapWords);
  }
  // Any atom of a type and length, its payload zero.
  int Raw(uint8_t flags, uint8_t type, uint16_t words) {
    uint16_t* a = at(n);
    for (int i = 0; i < words; ++i) SetAtomWord(a, i, 0);
    SetAtomHeader(a, flags, type, words);
    return Add(words);
  }
};

inline Box StoredBox(const uint16_t* a, int index) {
  return Box{AtomShort(a, index), AtomShort(a, index + 1), AtomShort(a, index + 2), AtomShort(a, index + 3)};
}

inline bool operator==(const Box& a, const Box& b) {
  return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
}

inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.xmin << ", " << b.xmax << ", " << b.ymin << ", " << b.ymax << ")";
}

// The debug trace of the test program goes to a file; TraceSince gives what
// was written to it after a mark.
class TraceFile {
 public:
  TraceFile() {
    path_ = std::string(std::getenv("KWZ_WINDIR") ? std::getenv("KWZ_WINDIR") : "/tmp") + "/wolpex.txt";
    setenv("WOLPEX", path_.c_str(), 1);
    std::remove(path_.c_str());
  }
  size_t Mark() const { return Read().size(); }
  std::string Since(size_t mark) const {
    std::string all = Read();
    return mark <= all.size() ? all.substr(mark) : all;
  }

 private:
  std::string Read() const {
    std::string text;
    if (std::FILE* f = std::fopen(path_.c_str(), "rb")) {
      char chunk[512];
      size_t got;
      while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
      std::fclose(f);
    }
    return text;
  }
  std::string path_;
};
