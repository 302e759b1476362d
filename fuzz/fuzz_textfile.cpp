// Arbitrary bytes as a text file read through the buffered reader: by lines
// (with either line-end mode and a buffer size the input picks), byte by
// byte, and in blocks after seeks into the middle.
#include "fuzz_support.h"

#include "render/textfile.h"

#include <vector>

namespace {

constexpr char kFile[] = "FUZZ.TXT";
constexpr int kMaxLine = 600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzsupport::kMaxInput) return 0;
  std::string path = fuzzsupport::WriteInput(kFile, data, size);
  uint8_t pick = size ? data[0] : 0;
  HFILE file = OpenTextFile(path.c_str(), "r");
  if (file == -1) return 0;

  TextReader.lineEndMode = pick & 1;
  std::vector<char> line(kMaxLine);
  int lineSize = 1 + (pick >> 1) % kMaxLine;
  while (ReadTextLine(line.data(), lineSize, file)) {
  }
  SeekTextFile(file, 0);
  while (ReadTextByte(file) >= 0) {
  }
  std::vector<uint8_t> block(size + kTextBufferBytes);
  UINT piece = 1 + (pick % 7) * 97;
  for (LONG at : {LONG(0), LONG(size / 3), LONG(size / 2), LONG(size) - 1, LONG(size) + 5}) {
    SeekTextFile(file, at);
    ReadTextByte(file);
    ReadFileBlock(block.data(), piece, 1, file);
    ReadFileBlock(block.data(), 3, static_cast<UINT>(block.size() / 3), file);
  }
  CloseTextFile(file);
  return 0;
}
