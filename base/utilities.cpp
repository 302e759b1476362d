/*
 * Plays event sounds through the replaceable SoundServices entry and supplies a table of CORDIC
 * angles. InitCordicTable builds the table in a locked global block, which FreeCordicTable
 * releases. CordicWords falls back to a static copy computed on first need, so it works without
 * that block, while CordicTable then gives null.
 */
#include "base/utilities.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "base/preferences.h"
#include "base/filename.h"

int16_t PenSupport = 0;

namespace {

BOOL FindSoundFile(const char* fileName, UINT) { return FileExists(fileName) ? TRUE : FALSE; }

constexpr double kTurn = 65536.0;
constexpr double kPi = 3.14159265358979323846;
constexpr uint16_t kQuadrantWords[] = {16384, 8192, 32768, 49152};

HGLOBAL cordicBlock;
uint16_t* cordicWords;

uint16_t RoundWord(double x) { return static_cast<uint16_t>(std::floor(x + 0.5)); }

// Entry i is atan(2^-i) with 65536 as a full turn: 8192 (45 degrees) for i = 0, 4836 for i = 1.
// Each step stretches a vector by sqrt(1 + 4^-i), so the gain word holds the inverse of the whole
// stretch, with 16384 as 1.0.
void FillCordicTable(uint16_t* words) {
  double product = 1.0;
  for (int i = 0; i < kCordicSteps; ++i) {
    double step = std::ldexp(1.0, -i);
    words[i] = RoundWord(std::atan(step) * kTurn / (2.0 * kPi));
    product *= 1.0 + step * step;
  }
  words[kCordicGainWord] = RoundWord(16384.0 / std::sqrt(product));
  for (int i = 0; i < 4; ++i) words[kCordicGainWord + 1 + i] = kQuadrantWords[i];
}

}  // namespace

SoundServiceTable SoundServices{FindSoundFile};

void PlayEventSound(uint16_t sound) {
  if (!FramePreferences.sound || sound == 0) return;
  char name[16];
  // Sound 7 gives SOUND007.WAV; even 65535 fits the buffer.
  std::snprintf(name, sizeof name, "SOUND%03u.WAV", static_cast<unsigned>(sound));
  SoundServices.playSound(name, kSoundAsync | kSoundNoDefault);
}

// A recognition context exists only with the pen extensions, which this
// host does not have: PenSupport stays 0 and there is nothing to set up.
void SetupPenEdit(HWND, int16_t) {}

void InitCordicTable() {
  if (cordicBlock) return;
  cordicBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kCordicWords * sizeof(uint16_t));
  if (!cordicBlock) return;
  cordicWords = static_cast<uint16_t*>(GlobalLock(cordicBlock));
  if (!cordicWords) {
    GlobalFree(cordicBlock);
    cordicBlock = HGLOBAL();
    return;
  }
  FillCordicTable(cordicWords);
}

void FreeCordicTable() {
  if (!cordicBlock) return;
  if (cordicWords) GlobalUnlock(cordicBlock);
  GlobalFree(cordicBlock);
  cordicBlock = HGLOBAL();
  cordicWords = nullptr;
}

const uint16_t* CordicTable() { return cordicWords; }

const uint16_t* CordicWords() {
  if (cordicWords) return cordicWords;
  static const std::array<uint16_t, kCordicWords> constants = [] {
    std::array<uint16_t, kCordicWords> words{};
    FillCordicTable(words.data());
    return words;
  }();
  return constants.data();
}
