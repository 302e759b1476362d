/*
 * Writes the settings payload at fixed byte offsets, low byte first, so neither struct padding nor
 * the host's byte order reaches the stored form. GatherSettings sets down its constants and calls
 * WriteFontRecord for the 87 bytes at 722. It also reads GuidesShown, GuidesLocked and
 * CurrentFont, which must be up to date before the call.
 */
#include "model/gathersettings.h"

#include <cstring>

#include "model/layers.h"
#include "text/fonts.h"

namespace {

void Put16(uint8_t* p, int at, int value) {
  p[at] = uint8_t(value);
  p[at + 1] = uint8_t(unsigned(value) >> 8);
}

void PutDouble(uint8_t* p, int at, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  for (int i = 0; i < 8; ++i) p[at + i] = uint8_t(bits >> (8 * i));
}

void PutWords(uint8_t* p, int at, std::initializer_list<int> values) {
  for (int v : values) {
    Put16(p, at, v);
    at += 2;
  }
}

}  // namespace

// The fields follow each other without gaps: 37 + 13 puts the weight at 50, and 54 + 32 puts the
// character set at 86.
void WriteFontRecord(uint8_t* at) {
  const FontCatalogEntry& f = CurrentFont;
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(f.id >> (8 * i));
  std::memcpy(at + 4, f.faceName, 32);
  at[36] = uint8_t(f.technology);
  std::memcpy(at + 37, f.fileName, 13);
  Put16(at, 50, f.weight);
  Put16(at, 52, f.style);
  std::memcpy(at + 54, f.styleName, 32);
  at[86] = f.charSet;
}

// A list's length has to agree with the offset after it, as six words at 604 reach 616. Bytes 378
// to 585, 811, 812 and 945 are not written and keep what the caller's buffer held.
uint16_t GatherSettings(uint8_t* p) {
  // Page: Letter, portrait, one-inch margins; the slide is the page.
  PutWords(p, 0, {0, 9792, 12672, 1, 1152, 1152, 1152, 1152, 0, 9792, 12672, 0, 0});
  PutDouble(p, 26, 1.0);
  PutWords(p, 34, {0, 5, 5, 5, 5, 8, 1});
  PutDouble(p, 48, 1.0);
  PutWords(p, 56, {0, 0, 0, 0});
  std::memset(p + 64, 0, 256);
  PutWords(p, 320, {0, 1, 0, 0, 300, 0, 0, 0, 0});
  PutWords(p, 338, {10, 1, 10, 0, 0, 5, 5, 1152, 1152, 5, 1, 1152, 1152, 10, 0, -13824, -13824, 0, 115, 119});
  Put16(p, 586, 0);
  PutDouble(p, 588, 144.0);
  PutDouble(p, 596, 144.0);
  PutWords(p, 604, {144, 144, 1, 0, GuidesShown, GuidesLocked});
  PutDouble(p, 616, 30.0);
  PutWords(p, 624, {72, -13824, -13824, -13824, -13824, 0, 0, 6, 104});
  PutDouble(p, 642, -0.866025403);
  PutDouble(p, 650, 0.5);
  PutDouble(p, 658, 0.577350269);
  PutWords(p, 666, {1152, 1, 9792 / 2 - 13824, 12672 / 2 - 13824, 0});
  std::memset(p + 676, 0, 18);
  // The 13 directions equal the start-up constraint table in model/geometry.cpp; the extra zero
  // word fills up to the font record at 722.
  PutWords(p, 694, {0, 2309, 5691, 8000, 10309, 13691, 16000, 18309, 21691, 24000, 26309, 29691, 32000, 0});
  WriteFontRecord(p + 722);
  Put16(p, 809, 384);
  p[813] = 0;
  p[814] = 0;
  PutWords(p, 815, {0, 0, 460, 0, 0, 7, 1, 0, 0});
  PutDouble(p, 833, 1.0);
  PutDouble(p, 841, 1.0);
  PutWords(p, 849, {0, 1});
  PutDouble(p, 853, 0.0);
  Put16(p, 861, 0);
  PutDouble(p, 863, 0.0);
  PutWords(p, 871, {1, 1});
  PutDouble(p, 875, 0.0);
  // The extrude and freehand groups have no start-up values of their own.
  std::memset(p + 883, 0, 55);
  p[938] = 0;
  Put16(p, 939, 100);
  p[941] = 0;
  p[942] = 1;
  Put16(p, 943, 0);
  return kSettingsPayloadWords;
}
