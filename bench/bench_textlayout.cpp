// Re-wrapping a frame block from its first character, and typing at the
// start of a paragraph: the text is words of Arial at 6 pt with the font
// engine's advances and kerning, the frame 4 inches wide. An object holds
// at most 16256 words, so a block holds about 2,000 characters; for 500 to
// 2,000 characters the re-wrap's time per character should stay flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/atoms.h"
#include "model/liststore.h"
#include "base/settings.h"
#include "text/fonts.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textobject.h"

namespace {

constexpr Coord kFrameWidth = 4608;

std::vector<uint16_t> FrameBlock(int characters, const FontCatalogEntry& font) {
  std::vector<uint16_t> w(kMaxAtomWords, 0);
  // The header, line atom and run take 33 words; each character 8.
  characters = std::min(characters, (kMaxAtomWords - 33) / kTextCharWords);
  uint16_t at = MakeTextInstHeader(w.data(), nullptr, 0);
  uint16_t* line = w.data() + at;
  at = uint16_t(at + MakeTextLineAtom(line, nullptr, 0, PackPoint(kFrameWidth, 0), 3000, PackPoint(0, 3000)));
  at = uint16_t(at + MakeTextRunAtom(w.data() + at, 96, 0, &font, 0, 0, 115, kAlignJustify, 1.0, 0, 0));
  const std::string words[] = {"layout ", "of ", "a ", "frame ", "block ", "wraps ", "greedily ", "by ", "words. "};
  for (int i = 0, k = 0; i < characters; ++k)
    for (char ch : words[k % 9])
      if (i++ < characters) at = uint16_t(at + MakeTextCharAtom(w.data() + at, AT_TEXT_CHAR, 0, 0, 0, uint8_t(ch)));
  SetAtomLength(line, uint16_t(at - kInstHeaderWords));
  SetAtomLength(w.data(), at);
  // Metrics once, as the editor stores them while typing.
  uint16_t* previous = nullptr;
  uint16_t* run = FindRunBefore(line, NextCharacter(line, nullptr, nullptr));
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c;) {
    uint16_t* next = NextCharacter(line, c, nullptr);
    CharMetrics m{};
    GetCharacterMetrics(previous, run, run, line, c, next, run, &m);
    SetAtomWord(c, kCharKerning, uint16_t(m.kerningPrevious));
    SetAtomWord(c, kCharAdvance, uint16_t(m.advance));
    previous = c;
    c = next;
  }
  return w;
}

void BM_RewrapFrameBlock(benchmark::State& state) {
  BuildFontCatalog();
  FontCatalogEntry arial{};
  FindFontByName("Arial", &arial);
  int characters = int(state.range(0));
  std::vector<uint16_t> w = FrameBlock(characters, arial);
  uint16_t* line = FirstTextLineAtom(w.data());
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  uint16_t* run = FindRunBefore(line, first);
  for (auto _ : state) {
    RewrapRequest rq{};
    rq.limit = kFrameWidth;
    rq.baseline = 3000;
    rq.wholeBlock = 1;
    benchmark::DoNotOptimize(RewrapFrom(line, first, run, &rq));
  }
  state.SetItemsProcessed(state.iterations() * characters);
  FreeFontCatalog();
}
BENCHMARK(BM_RewrapFrameBlock)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Typing 1,000 characters at the start of a paragraph of 250 to 1,000
// characters (the block then holds up to 2,000, about what an object takes).
// Each key re-wraps from the line above the caret to the block's end, so
// the time per key follows the characters after the caret.
void BM_TypeAtParagraphStart(benchmark::State& state) {
  BuildFontCatalog();
  FindFontByName("Arial", &CurrentFont);
  TextDrawingSettings text = TextSettings;
  text.size = 96;
  text.words[2] = 115;
  text.widthPercent = 100;
  SetTextSettings(text);
  const int paragraph = int(state.range(0));
  constexpr int kTyped = 1000;
  const std::string words = "typing at the start of a paragraph ";
  for (auto _ : state) {
    state.PauseTiming();
    TextEditState edit{};
    TextEditCommand(kEditStart, &edit, 0);
    edit.frame = {0, 3000, kFrameWidth, 2000};
    edit.origin = {0, 3000 - 96};
    TextEditCommand(kEditNewBlock, &edit, 0);
    for (int i = 0; i < paragraph; ++i) {
      edit.lastKey = uint8_t(words[size_t(i) % words.size()]);
      TextEditCommand(kEditInsert, &edit, 0);
    }
    MoveCaret(&edit, kCaretHome, 0, 1);
    state.ResumeTiming();
    for (int i = 0; i < kTyped; ++i) {
      edit.lastKey = uint8_t(words[size_t(i) % words.size()]);
      TextEditCommand(kEditInsert, &edit, 0);
    }
    state.PauseTiming();
    EndTextEditing(&edit);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kTyped);
  FreeFontCatalog();
}
BENCHMARK(BM_TypeAtParagraphStart)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
