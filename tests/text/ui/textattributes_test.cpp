// Changed text attributes written into runs: the fields of each group, run
// splitting and merging over the open block and over selected objects,
// paragraph groups and pending attributes with only a caret, the nearest
// style of a new face, the off-page roll-back, and undo.
#include "text/ui/textattributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "text/textedit.h"
#include "text/ui/texttool.h"
#include "texttool_fixture.h"

namespace {

using textfixture::TextBlock;

// The fields a run sets, for comparing runs field by field.
struct RunFields {
  // The scaled size includes the width scale: 384 at 80 % gives 307. Letter, word and line are
  // spacings. The style keeps italic in bit 0 and capitalization above it, so capitalization
  // setting 2 shows as 4.
  int16_t size, scaled;
  uint32_t font;
  uint16_t weight, style;
  int16_t letter, word, line;
  uint8_t alignment, justify;
  bool operator==(const RunFields&) const = default;
};
std::ostream& operator<<(std::ostream& o, const RunFields& r) {
  // GoogleTest prints a mismatch through this operator. The byte fields are cast to int because a
  // uint8_t would be written as a character.
  return o << "{size " << r.size << " scaled " << r.scaled << " font " << r.font << " weight " << r.weight
           << " style " << r.style << " spacing " << r.letter << "/" << r.word << "/" << r.line << " align "
           << int(r.alignment) << " justify " << int(r.justify) << "}";
}
RunFields FieldsOf(const uint16_t* run) {
  // Positional, so the order must follow the members of RunFields.
  return RunFields{AtomShort(run, kRunSize),        AtomShort(run, kRunScaled),
                   AtomLong(run, kRunFontId),       AtomWord(run, kRunWeight),
                   AtomWord(run, kRunStyle),        AtomShort(run, kRunLetterSpacing),
                   AtomShort(run, kRunWordSpacing), AtomShort(run, kRunLineSpacing),
                   AtomByte(run, kRunAlignmentByte), AtomByte(run, kRunJustifyLastByte)};
}
std::vector<RunFields> RunsOf(uint16_t* line) {
  std::vector<RunFields> out;
  // Null starts the walk and ends it. Runs are listed as stored, so two neighbours with equal
  // fields count as two, which is how the tests notice a missing merge.
  for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a))
    if (IsTextRun(a)) out.push_back(FieldsOf(a));
  return out;
}
// The run in force at every character.
std::vector<RunFields> RunPerCharacter(uint16_t* line) {
  // Carriage returns are characters here, so "first\rsecond\rthird" gives 18 entries. Asking for
  // the run before each character checks which text a run covers, which RunsOf cannot show.
  std::vector<RunFields> out;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr))
    out.push_back(FieldsOf(FindRunBefore(line, c)));
  return out;
}

class TextAttributes : public textfixture::TextToolTest {
 protected:
  // The base fixture goes first, as sans is read below. The settings give size 384, full width and
  // line spacing 460 with no letter or word spacing, so a test changes just what it is about. A
  // failed assert here keeps the test body from running.
  void SetUp() override {
    TextToolTest::SetUp();
    SetTextSettings(TextDrawingSettings{384, 0, {0, 0, 460, 0, 0}, 0, 100, 0, 0});
    FindNearestFontStyle(&sans, 700, false, &bold);
    ASSERT_EQ(bold.weight, 700);
  }
  // The caret after `from` characters, `count` of them selected after it.
  void SelectCharacters(int from, int count) {
    // Needs an open block. The caret goes to the start first so that characters are counted from
    // there; (4, 3) in "one two three" selects "two".
    Send(TE_NUDGE, kNudgeHome, kNudgeStepCtrl);
    for (int i = 0; i < from; ++i) Send(TE_NUDGE, kNudgeRight, kNudgeStepPlain);
    for (int i = 0; i < count; ++i) Send(TE_SHIFT_NUDGE, kNudgeRight, kNudgeStepPlain);
  }
  uint16_t* Block() { return OpenTextEditState()->block; }
  // The first text object of layer 1 (null when none), selected when asked.
  uint16_t* StoredText(bool select = false) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    uint16_t* found = nullptr;
    // LM_NEXT still runs once after a match, so the atom is kept in found rather than read from
    // the request afterwards.
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0 && !found; st = ListMgr(LM_NEXT, &rq))
      if (AtomTypeByte(rq.atom) == AT_INSTTEXT) found = rq.atom;
    // Selects by hand: the atom's flag and the count of selected objects must agree.
    if (found && select) {
      SetAtomFlagByte(found, uint8_t(AtomFlagByte(found) | AF_SELECTED));
      ObjectsSelected = 1;
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return found;
  }
  // Needs a finished text on the layer, and reads its first line.
  std::vector<RunFields> StoredRuns() { return RunsOf(FirstTextLineAtom(StoredText())); }
  std::vector<Coord> StoredX() {
    std::vector<Coord> out;
    uint16_t* line = FirstTextLineAtom(StoredText());
    for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr))
      out.push_back(AtomShort(c, kCharX));
    return out;
  }
  FontCatalogEntry bold{};
};

TEST_F(TextAttributes, EachGroupWritesItsRunFields) {
  FontCatalogEntry serif{};
  ASSERT_EQ(FindFontByName("Times New Roman", &serif), 0);
  // The values here differ from the run's own, so a field written without its mask bit shows up.
  TextDrawingSettings t{768, 2, {10, 20, 30, 40, 0}, kAlignRight, 150, 1, 0};
  struct Case {
    const char* name;
    uint16_t mask;
    bool autoUpdate;
    const FontCatalogEntry* font;
    int16_t fontSize;  // of the run before the change
    RunFields expected;
  };
  // The run before: size 384 at 80 % width, spacings 32/48/460, bold Arial.
  const uint32_t a = sans.id, s = serif.id;
  // The scaled size keeps the old ratio, 768 * 307 / 384 = 614. Auto-update scales the spacings by
  // the same factor of two, 32, 48 and 460 to 64, 96 and 920, except for a spacing whose own bit
  // is set. A width scale starts from the unchanged size: 384 * 150 / 100 = 576.
  const Case cases[] = {
      {"size keeps the width ratio", kTAttrSize, false, &sans, 384, {768, 614, a, 700, 0, 32, 48, 460, 0, 0}},
      {"size with auto-update", kTAttrSize, true, &sans, 384, {768, 614, a, 700, 0, 64, 96, 920, 0, 0}},
      {"auto-update leaves a spacing that is set",
       kTAttrSize | kTAttrWordSpacing, true, &sans, 384, {768, 614, a, 700, 0, 64, 20, 920, 0, 0}},
      {"font takes the nearest style", kTAttrFont, false, &serif, 384, {384, 307, s, 700, 0, 32, 48, 460, 0, 0}},
      {"font and style from the current font", kTAttrFont | kTAttrWeight, false, &serif, 384,
       {384, 307, s, 400, 0, 32, 48, 460, 0, 0}},
      {"style alone", kTAttrWeight, false, &serif, 384, {384, 307, a, 400, 0, 32, 48, 460, 0, 0}},
      {"capitalization", kTAttrCapitalization, false, &sans, 384, {384, 307, a, 700, 4, 32, 48, 460, 0, 0}},
      {"spacings", kTAttrLetterSpacing | kTAttrLineSpacing, false, &sans, 384,
       {384, 307, a, 700, 0, 10, 48, 30, 0, 0}},
      {"paragraph groups", kTAttrAlignment | kTAttrJustifyLast, false, &sans, 384,
       {384, 307, a, 700, 0, 32, 48, 460, kAlignRight, 1}},
      {"width scale", kTAttrWidthScale, false, &sans, 384, {384, 576, a, 700, 0, 32, 48, 460, 0, 0}},
      // 250 % of 1000 points does not fit 16 bits: the largest scaled size.
      {"width beyond 16 bits", kTAttrWidthScale, false, &sans, 16000, {16000, 32767, a, 700, 0, 32, 48, 460, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock block;
    // A fresh block for each case, with the scaled size at four fifths: 384 * 4 / 5 = 307 after
    // truncation.
    uint16_t* run = block.Run(bold, c.fontSize, kAlignLeft, 460, int16_t(c.fontSize * 4 / 5));
    SetAtomWord(run, kRunLetterSpacing, 32);
    SetAtomWord(run, kRunWordSpacing, 48);
    TextDrawingSettings settings = t;
    settings.byte3 = c.autoUpdate;
    // 16000 * 250 / 100 is 40000, more than an int16_t holds, so 32767 is expected.
    if (c.fontSize == 16000) settings.widthPercent = 250;
    ApplyAttributesToRun(run, c.mask, TextValues{*c.font, &settings});
    EXPECT_EQ(FieldsOf(run), c.expected);
  }
}

// One word in the middle of a one-run line made bold and regular again,
// each as one step of undo.
TEST_F(TextAttributes, AMiddleWordSplitsTheRunAndMergesBack) {
  Click(1000, 2000);
  Type("one two three");
  Send(TE_FINISH);
  ASSERT_EQ(StoredRuns().size(), 1u);
  // Copies of the values, so they stay valid while the atoms are edited.
  const std::vector<RunFields> plain = StoredRuns();
  const std::vector<Coord> plainX = StoredX();

  Click(1200, 2100);
  ASSERT_TRUE(TextBlockOpen());
  SelectCharacters(4, 3);
  // The weight is taken from CurrentFont; with the weight bit alone, its font is not.
  CurrentFont = bold;
  ApplyTextAttributes(kTAttrWeight);
  std::vector<RunFields> runs = RunsOf(Block());
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], plain[0]);
  EXPECT_EQ(runs[1].weight, 700);
  RunFields boldRun = plain[0];
  boldRun.weight = 700;
  EXPECT_EQ(runs[1], boldRun) << "only the weight differs";
  EXPECT_EQ(runs[2], plain[0]);
  Send(TE_FINISH);
  ASSERT_EQ(StoredRuns().size(), 3u);
  std::vector<Coord> boldX = StoredX();
  // Character 4 is the t of "two" and 8 the t of "three".
  EXPECT_EQ(boldX[4], plainX[4]) << "the word starts where it did";
  EXPECT_GT(boldX[8], plainX[8]) << "the wider bold word pushes the rest along";

  Click(1200, 2100);
  SelectCharacters(4, 3);
  CurrentFont = sans;
  ApplyTextAttributes(kTAttrWeight);
  // Three equal runs would fail here, so the comparison proves the merge.
  EXPECT_EQ(RunsOf(Block()), plain) << "the three runs merge into one";
  Send(TE_FINISH);
  EXPECT_EQ(StoredRuns(), plain);
  EXPECT_EQ(StoredX(), plainX);

  // Each TE_FINISH closed one undo step, and they are taken back newest first.
  Undo();
  EXPECT_EQ(StoredRuns().size(), 3u) << "undo takes back the regular word";
  Undo();
  EXPECT_EQ(StoredRuns(), plain) << "and then the bold one";
}

// Selected objects (no block open) change as a whole, one undo step each,
// a rotated block turned upright for the change and back.
TEST_F(TextAttributes, SelectedObjectsChangeAsOneStep) {
  TextDrawingSettings text = TextSettings;
  text.words[kTextLetterSpacingWord] = 32;
  text.words[kTextWordSpacingWord] = 48;
  text.widthPercent = 80;
  SetTextSettings(text);
  // From here a new size also scales the spacings.
  SetAutoUpdateSpacing(true);
  Click(1000, 2000);
  Type("one two");
  Send(TE_FINISH);
  const std::vector<RunFields> before = StoredRuns();
  ASSERT_EQ(before.size(), 1u);
  // Written straight into the line after the snapshot, with the object selected by the same call.
  // No block is open, so ApplyTextAttributes works on the selected object.
  SetAtomWord(FirstTextLineAtom(StoredText(true)), kLineSetting, 300);

  // Read again because the earlier copy was taken before auto-update was turned on.
  text = TextSettings;
  text.size = 768;
  SetTextSettings(text);
  ApplyTextAttributes(kTAttrSize);
  std::vector<RunFields> after = StoredRuns();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].size, 768);
  EXPECT_EQ(after[0].scaled, before[0].scaled * 2) << "the width scale stays";
  EXPECT_EQ(after[0].letter, 64);
  EXPECT_EQ(after[0].word, 96);
  EXPECT_EQ(after[0].line, before[0].line * 2);
  EXPECT_EQ(AtomShort(FirstTextLineAtom(StoredText()), kLineSetting), 300) << "turned back to its angle";
  Undo();
  EXPECT_EQ(StoredRuns(), before);
}

TEST_F(TextAttributes, ACaretAloneCentresItsParagraphAndLeavesTheRestPending) {
  Click(1000, 6000);
  Type("first\rsecond\rthird");
  Send(TE_NUDGE, kNudgeUp, kNudgeStepPlain);  // into "second"
  TextDrawingSettings text = TextSettings;
  text.byte1 = kAlignCentre;
  text.size = 768;
  SetTextSettings(text);
  // Alignment belongs to a paragraph and applies at once, while a size with nothing selected has
  // no characters to change and is held for the next one typed.
  ApplyTextAttributes(kTAttrAlignment | kTAttrSize);
  std::vector<RunFields> perChar = RunPerCharacter(Block());
  ASSERT_EQ(perChar.size(), 18u);
  for (size_t i = 0; i < perChar.size(); ++i) {
    bool second = i >= 6 && i <= 12;  // "second" and its CR
    EXPECT_EQ(perChar[i].alignment, second ? kAlignCentre : kAlignLeft) << i;
    EXPECT_EQ(perChar[i].size, 384) << "the size waits for typing " << i;
  }
  Type("X");
  perChar = RunPerCharacter(Block());
  ASSERT_EQ(perChar.size(), 19u);
  int bigger = 0;
  for (const RunFields& r : perChar) bigger += r.size == 768;
  EXPECT_EQ(bigger, 1) << "the typed character takes the pending size";
  Send(TE_FINISH);
}

TEST_F(TextAttributes, ABaselineShiftOffThePageIsUndone) {
  TextBlock block(1000, 2000, 9000, 1000);
  block.Run(sans, 384);
  std::vector<uint16_t*> chars = block.Text("abc");
  for (uint16_t* c : chars) SetAtomWord(c, kCharY, 1616);
  MarkBlockCharacters(block.object(), kCharSelected, 1);
  // The whole block, word for word, so that a roll-back leaving one trace would fail.
  const std::vector<uint16_t> before = block.Words();
  TextDrawingSettings text = TextSettings;
  text.words[kTextBaselineShiftWord] = 32000;
  SetTextSettings(text);
  // A result of 0 means the change was taken back and 1, further down, that it was kept.
  EXPECT_EQ(ApplyAttributesToBlock(kTAttrBaselineShift, block.line(), block.object(), kScopeSelected, nullptr), 0);
  EXPECT_EQ(block.Words(), before);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  // Searching backwards from position 0 tests for a prefix; what follows in the message is left
  // open.
  EXPECT_EQ(MessageBoxJournal()[0].text.rfind("This action would put character too far off page.", 0), 0u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Text");

  text = TextSettings;
  text.words[kTextBaselineShiftWord] = 64;
  SetTextSettings(text);
  EXPECT_EQ(ApplyAttributesToBlock(kTAttrBaselineShift, block.line(), block.object(), kScopeSelected, nullptr), 1);
  // The shift is stored on each character and not on the run, which is why RunFields has no such
  // field.
  for (uint16_t* c = NextCharacter(block.line(), nullptr, nullptr); c; c = NextCharacter(block.line(), c, nullptr))
    EXPECT_EQ(AtomShort(c, kCharShift), 64);
}

TEST_F(TextAttributes, ANewFaceTakesEachRunsNearestStyle) {
  FontCatalogEntry serif{};
  ASSERT_EQ(FindFontByName("Times New Roman", &serif), 0);
  FontCatalogEntry boldItalic{};
  FindNearestFontStyle(&sans, 700, true, &boldItalic);
  TextBlock block(1000, 2000, 9000, 1000);
  block.Run(sans, 384);
  block.Text("ab");
  block.Run(boldItalic, 384);
  block.Text("cd");
  block.Run(bold, 384);
  block.Text("ef");
  MarkBlockCharacters(block.object(), kCharSelected, 1);
  // CurrentFont is the regular serif, so the bold and italic expected below can come from the old
  // runs alone.
  CurrentFont = serif;
  ASSERT_EQ(ApplyAttributesToBlock(kTAttrFont, block.line(), block.object(), kScopeSelected, nullptr), 1);
  std::vector<RunFields> runs = RunsOf(block.line());
  // Sharing one font must not merge the runs, as their styles still differ.
  ASSERT_EQ(runs.size(), 3u);
  const std::pair<uint16_t, uint16_t> styles[] = {{400, 0}, {700, 1}, {700, 0}};
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].font, serif.id) << i;
    EXPECT_EQ(runs[i].weight, styles[i].first) << i;
    EXPECT_EQ(runs[i].style & 1, styles[i].second) << i;
  }
  for (uint16_t* c = NextCharacter(block.line(), nullptr, nullptr); c; c = NextCharacter(block.line(), c, nullptr))
    EXPECT_GT(AtomShort(c, kCharAdvance), 0) << "measured in the new face";
}

}  // namespace
