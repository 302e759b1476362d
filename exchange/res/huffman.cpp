// The fax run-length code tables (white and black terminating codes for
// runs 0 to 63, make-up codes for multiples of 64 up to 1728, the make-up
// codes up to 2560 both colours share, and the end-of-line code), turned
// into the two decoding trees of the "HUFFMAN" resource.
#include "exchange/res/huffman.h"

#include <iterator>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/res/strings.h"

namespace {

const char* const kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
};
// Runs 64, 128, ... 1728.
const char* const kWhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011",
};
const char* const kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111",
};
const char* const kBlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101",
};
// Runs 1792, 1856, ... 2560, the same for both colours.
const char* const kSharedMakeUp[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111",
};
// The end-of-line code starts a line, where the run is white; in the black
// tree its eight leading zeros begin no code.
const char* const kEndOfLine = "000000000001";

struct Code {
  std::string bits;
  int16_t value;
};

std::vector<Code> CodesOf(const char* const* terminating, const char* const* makeUp, bool endOfLine) {
  std::vector<Code> codes;
  for (int i = 0; i < 64; ++i) codes.push_back({terminating[i], int16_t(i)});
  for (int i = 0; i < 27; ++i) codes.push_back({makeUp[i], int16_t(64 * (i + 1))});
  for (int i = 0; i < 13; ++i) codes.push_back({kSharedMakeUp[i], int16_t(1792 + 64 * i)});
  if (endOfLine) codes.push_back({kEndOfLine, kHuffmanEndOfLine});
  return codes;
}

// The subtree of the codes beginning with `prefix`, in walk order: a node's
// 0 side follows it at once, its 1 side after the whole 0 side.
void AppendTree(const std::vector<Code>& codes, const std::string& prefix, std::vector<uint16_t>* words) {
  bool longer = false;
  for (const Code& c : codes) {
    if (c.bits == prefix) {
      words->push_back(0);
      words->push_back(uint16_t(c.value));
      return;
    }
    longer = longer || c.bits.compare(0, prefix.size(), prefix) == 0;
  }
  if (!longer) {
    words->push_back(0);
    words->push_back(uint16_t(kHuffmanInvalid));
    return;
  }
  size_t node = words->size();
  words->push_back(0);
  AppendTree(codes, prefix + '0', words);
  (*words)[node] = uint16_t(2 * (words->size() - node));
  AppendTree(codes, prefix + '1', words);
}

std::vector<uint8_t> BuildTrees() {
  std::vector<uint16_t> words;
  // The walk applies the first bit to the root, so the tree's own root is
  // the node of the empty prefix.
  AppendTree(CodesOf(kWhiteTerminating, kWhiteMakeUp, true), "", &words);
  AppendTree(CodesOf(kBlackTerminating, kBlackMakeUp, false), "", &words);
  std::vector<uint8_t> bytes(2 * words.size());
  for (size_t i = 0; i < words.size(); ++i) PutLe16(&bytes[2 * i], words[i]);
  return bytes;
}

}  // namespace

void RegisterRasterResources() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  static std::vector<uint8_t> trees = BuildTrees();
  ResourceEntry entries[] = {
      {RT_RCDATA, kHuffmanResourceName, trees.data(), DWORD(trees.size())},
  };
  KernelRegisterResources(AppInstance, entries, std::size(entries));
}
