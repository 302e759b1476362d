// The decoding trees of the modified Huffman run-length codes of fax images
// (compression 2 of TIFF), built at registration from the code tables as
// the RCDATA resource "HUFFMAN" of the program's module.
//
// Layout: 16-bit little-endian words, the white tree from byte 0, the black
// tree from byte kHuffmanBlackTree. A non-zero word is a node: a 0 bit moves
// to the next word, a 1 bit moves forward by the word's value in bytes. A
// zero word is a leaf, and the word after it is its value: a run length (0
// to 63 ending a run, 64 to 2560 adding to it), kHuffmanEndOfLine, or
// kHuffmanInvalid for a bit string that begins no code. A walk starts by
// applying the first bit to the first word of its tree.
#pragma once

#include <win16/win16.h>

#include <cstdint>

constexpr const char* kHuffmanResourceName = "HUFFMAN";
constexpr uint32_t kHuffmanBlackTree = 652;
constexpr uint32_t kHuffmanResourceBytes = 1280;
constexpr int16_t kHuffmanEndOfLine = -1;
constexpr int16_t kHuffmanInvalid = -2;

// Registers the trees under AppInstance once.
void RegisterRasterResources();
