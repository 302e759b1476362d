/*
 * Tests operations on whole text objects: walking characters, runs and lines, editing atoms in
 * place, computing cell and ink boxes, rotating, and saving and reloading. An object is a flat
 * array of words whose header and line atom carry lengths that must stay in step with their
 * contents, so the editing tests compare lengths before and after. The plain tests give positions
 * and sizes by hand; those that lay text out with real fonts store metrics first, then re-wrap,
 * and after that recalculate boxes or the frame. The edit buffer test also covers the saved copy
 * that brings back a block with its caret and anchor.
 */
#include "text/textobject.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "base/res/strings.h"
#include "model/atomedit.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "model/drawfile.h"
#include "model/transform.h"
#include "text/textedit.h"
#include "textfixture.h"

namespace {

using textfixture::AnyFont;
using textfixture::TextBlock;

// Glyph records in the outline cache.
int CachedRecords() {
  // The cursor must be opened before LM_FIRST and closed after the loop. A nonzero status ends the
  // walk, so an empty cache gives 0.
  ListRequest rq{};
  rq.firstList = rq.lastList = LIST_GLYPH_CACHE;
  rq.filter = LF_ALL;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  int n = 0;
  for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq))
    if (AtomTypeByte(rq.atom) == AT_GLYPH_ENTRY) ++n;
  ListMgr(LM_CLOSE_CURSOR, &rq);
  return n;
}

TEST(TextWalkers, SelectionAndNeighbours) {
  TextBlock b;
  uint16_t* run = b.Run(AnyFont(), 384);
  auto chars = b.Text("abcde");
  for (int i : {1, 3}) SetAtomFlagByte(chars[size_t(i)], uint8_t(AtomFlagByte(chars[size_t(i)]) | kCharSelected));
  EXPECT_EQ(CountSelectedCharacters(b.object()), 2);
  uint16_t* found = nullptr;
  FindFirstSelectedCharacter(b.object(), &found);
  EXPECT_EQ(found, chars[1]);
  FindLastSelectedCharacter(b.object(), &found);
  EXPECT_EQ(found, chars[3]);
  uint16_t *previous = nullptr, *next = nullptr;
  FindNeighbourCharacters(b.object(), chars[2], &previous, &next);
  EXPECT_EQ(previous, chars[1]);
  EXPECT_EQ(next, chars[3]);
  FirstCharacterOfBlock(b.object(), &found);
  EXPECT_EQ(found, chars[0]);
  EXPECT_EQ(FindRunBefore(b.line(), chars[4]), run);
  uint16_t* passed = nullptr;
  EXPECT_EQ(NextCharacter(b.line(), nullptr, &passed), chars[0]);
  EXPECT_EQ(passed, run);
  MarkBlockCharacters(b.object(), kCharSelected, 0);
  EXPECT_EQ(CountSelectedCharacters(b.object()), 0);
}

TEST(TextWalkers, EmptyObject) {
  TextBlock b;
  b.Run(AnyFont(), 384);
  EXPECT_EQ(CountSelectedCharacters(b.object()), 0);
  // found starts as a valid pointer, so the null below proves that the function writes its result
  // even when nothing is selected. last is set up the same way.
  uint16_t* found = b.object();
  FindFirstSelectedCharacter(b.object(), &found);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(NextCharacter(b.line(), nullptr, nullptr), nullptr);
  FirstCharacterOfBlock(b.object(), &found);
  EXPECT_EQ(found, LineAtomEnd(b.line())) << "the line atom's end stands for no character";
  uint16_t* last = b.object();
  EXPECT_EQ(IsSingleLineBlock(b.line(), &last), 1);
  EXPECT_EQ(last, nullptr);
  EXPECT_EQ(RecalcTextCellBounds(b.object()), 0);
  Box box = AtomBox(b.line(), kLineBox);
  EXPECT_EQ(std::vector<int>({box.xmin, box.xmax, box.ymin, box.ymax}), std::vector<int>({0, 0, 0, 0}));
}

// A character's line is told by its y less its shift: 548 - 48 = 500 keeps the raised 2 with its
// neighbours, where comparing y alone would split the line.
TEST(TextWalkers, LinesAreToldApartByTheirKey) {
  TextBlock b;
  b.Run(AnyFont(), 384);
  auto chars = b.Text("ab2cd");
  for (uint16_t* c : chars) SetAtomWord(c, kCharY, 500);
  // A superscript: raised by its shift, on the same line.
  SetAtomWord(chars[2], kCharY, 548);
  SetAtomWord(chars[2], kCharShift, 48);
  uint16_t* last = nullptr;
  EXPECT_EQ(IsSingleLineBlock(b.line(), &last), 1);
  EXPECT_EQ(last, chars[4]);
  for (int i : {3, 4}) SetAtomWord(chars[size_t(i)], kCharY, 40);
  // The new run stands after d, and the 600 expected below shows that it counts for the line of c
  // and d. The first line stops short of it and keeps 384.
  uint16_t* run = b.Run(AnyFont(), 600, kAlignLeft, 700);
  b.Text("e");
  uint16_t* start = nullptr;
  uint16_t* passed = nullptr;
  NextLineStart(b.line(), chars[0], &start, &passed);
  EXPECT_EQ(start, chars[3]);
  EXPECT_EQ(IsSingleLineBlock(b.line(), &last), 0);
  EXPECT_EQ(last, chars[2]);
  EXPECT_EQ(MaxRunSizeOfLine(b.line(), chars[0], nullptr, 384, 1), 384);
  EXPECT_EQ(MaxRunSizeOfLine(b.line(), chars[3], nullptr, 384, 1), 600);
  // With run as the end the search stops before it and the given 100 stands; with a null end it
  // takes in that run's leading of 700. The first run's 460 lies before chars[0] and plays no
  // part.
  EXPECT_EQ(MaxLineSpacingFrom(b.line(), chars[0], run, 100), 100);
  EXPECT_EQ(MaxLineSpacingFrom(b.line(), chars[0], nullptr, 100), 700);
  EXPECT_EQ(LastRunBefore(b.line(), chars[0], nullptr, nullptr), run);
}

TEST(TextWalkers, CommonLineAngle) {
  TextBlock b;
  b.Run(AnyFont(), 384);
  b.Text("ab");
  EXPECT_EQ(GetCommonLineAngle(b.object()), 0);
  Box before = kEmptyBox, after = kEmptyBox;
  // SetupRotate has to come first, since TransformObject receives the kind of transform but no
  // angle. The common angle is in tenths of a degree: 90.0 reads back as 900.
  SetupRotate(0, 0, 1.0, 0.0, 90.0);
  TransformObject(TK_ROTATE, b.object(), &before, &after, 0);
  EXPECT_EQ(GetCommonLineAngle(b.object()), 900);
  // A second line atom at another angle.
  std::vector<uint16_t> w = b.Words();
  std::vector<uint16_t> two(w.begin(), w.begin() + kInstHeaderWords);
  std::vector<uint16_t> line(w.begin() + kInstHeaderWords, w.end());
  // The first copy goes in at 900 before the template changes to 450 for the second. The header
  // still holds the length of a one-line object, so it is set again afterwards.
  two.insert(two.end(), line.begin(), line.end());
  SetAtomWord(line.data(), kLineSetting, 450);
  two.insert(two.end(), line.begin(), line.end());
  SetAtomLength(two.data(), uint16_t(two.size()));
  EXPECT_EQ(GetCommonLineAngle(two.data()), kMixedLineAngles);
  std::vector<uint16_t> none(w.begin(), w.begin() + kInstHeaderWords);
  SetAtomLength(none.data(), kInstHeaderWords);
  EXPECT_EQ(GetCommonLineAngle(none.data()), kNoLineAngle);
}

// The children of the line as letters: F fill, G gradient with its colour
// atoms, L line style, R run, c character, ? anything else.
std::string Shape(uint16_t* line) {
  std::string s;
  for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a)) {
    uint8_t type = AtomTypeByte(a);
    if (type == AT_FILL && AtomFlagByte(a) == FK_GRADIENT) {
      s += 'G';
      // Colour atoms follow their gradient as siblings, so a moves past them or each would show as
      // '?'. The NextChild test ends the loop if the count exceeds what follows.
      for (int i = 0, n = AtomShort(a, kGradColorCount); i < n && NextChild(line, a); ++i) a = NextChild(line, a);
    } else {
      s += type == AT_FILL ? 'F' : type == AT_LINE_STYLE ? 'L' : type == AT_TEXT_RUN ? 'R' : type == AT_TEXT_CHAR ? 'c' : '?';
    }
  }
  return s;
}

// The block starts with "LF" from its constructor. A style atom goes when another of its kind
// replaces it before a character, or when no character follows: "FFc" makes LFFFc and leaves LFc,
// "cF" makes LFcF and leaves LFc. Line styles and fills are judged apart, so "LLc" ends as FLc
// with the first fill kept. A gradient goes together with its colour atoms.
TEST(TextObjects, RemoveUnusedStyleAtomsTable) {
  struct Case {
    const char* children;  // after the block's first line style and fill
    const char* kept;
  } cases[] = {
      {"Rc", "LFRc"},
      // A run between a fill and its character keeps the fill.
      {"FRc", "LFRc"},
      {"FFc", "LFc"},
      {"GFc", "LFc"},
      {"FGc", "LGc"},
      {"cF", "LFc"},
      {"cGc", "LFcGc"},
      {"LLc", "FLc"},
      {"cFcLc", "LFcFcLc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    TextBlock b;
    for (const char* p = c.children; *p; ++p) {
      uint16_t atom[64] = {};
      switch (*p) {
        case 'R': b.Run(AnyFont(), 384); break;
        case 'c': b.Text("x"); break;
        case 'L': MakeLineStyleAtom(atom, FK_NONE); b.Atom(atom); break;
        case 'F': MakeFillAtom(atom, FK_COLOR); b.Atom(atom); break;
        case 'G': {
          // MakeFillAtom writes the gradient and its colour atoms one after another and returns
          // their total length. They are cut apart by their own lengths and appended singly; the
          // count of 2 is what Shape reads to skip the colours.
          uint16_t words = MakeFillAtom(atom, FK_GRADIENT);
          SetAtomWord(atom, kGradColorCount, 2);
          for (uint16_t at = 0; at < words; at = uint16_t(at + AtomLength(atom + at))) b.Atom(atom + at);
          break;
        }
      }
    }
    std::string before = Shape(b.line());
    RemoveUnusedStyleAtoms(b.object());
    EXPECT_EQ(Shape(b.line()), c.kept) << "from " << before;
    EXPECT_TRUE(ObjectIsWellFormed(b.object()));
  }
}

// The first two fills are replaced before any character, yet they stay: without a character the
// cleanup removes nothing, so a block with no text keeps its styles.
TEST(TextObjects, RemoveUnusedStyleAtomsLeavesEmptyBlocks) {
  TextBlock b;
  uint16_t atom[16];
  MakeFillAtom(atom, FK_COLOR);
  b.Atom(atom);
  b.Run(AnyFont(), 384);
  RemoveUnusedStyleAtoms(b.object());
  EXPECT_EQ(Shape(b.line()), "LFFR");
}

TEST(TextObjects, PurgeDeletedAtomsShrinksContainerAndObject) {
  TextBlock b;
  b.Run(AnyFont(), 384);
  auto chars = b.Text("abc");
  uint16_t length = AtomLength(b.object());
  // Marking changes just the type byte; the purge then closes the gaps and shortens line and
  // object. The pointers in chars no longer match their letters after that, so b is found by
  // walking from the start.
  SetAtomTypeByte(chars[0], kDeletedChildType);
  SetAtomTypeByte(chars[2], kDeletedChildType);
  PurgeDeletedAtoms(b.object());
  EXPECT_EQ(AtomLength(b.object()), length - 2 * kTextCharWords);
  EXPECT_EQ(Shape(b.line()), "LFRc");
  EXPECT_EQ(CharCode(NextCharacter(b.line(), nullptr, nullptr)), 'b');
}

// The text spans 1000 to 1200 and the box goes 100 further on both sides. Its top is the size
// above the highest baseline, 500 + 384 = 884, its bottom half the size below the lowest, 40 - 192
// = -152.
TEST(TextObjects, CellBoundsFromPositionsAndSizes) {
  TextBlock b;
  b.Run(AnyFont(), 384);
  auto chars = b.Text("ab", 100);
  SetAtomWord(chars[0], kCharX, 1000);
  SetAtomWord(chars[0], kCharY, 500);
  SetAtomWord(chars[1], kCharX, 1100);
  SetAtomWord(chars[1], kCharY, 40);
  EXPECT_EQ(RecalcTextCellBounds(b.object()), 2);
  Box box = AtomBox(b.line(), kLineBox);
  EXPECT_EQ(std::vector<int>({box.xmin, box.xmax, box.ymin, box.ymax}),
            std::vector<int>({900, 1300, 40 - 192, 500 + 384}));
}

TEST(TextObjects, InsertionsPastTheLimitShowTheirMessageAndChangeNothing) {
  // An object of 16246 words: no room for a character, a run or a line style.
  TextBlock full;
  full.Run(AnyFont(), 384);
  full.Text(std::string(2024, 'x'));
  // The refusals below depend on this length; with a shorter object the insertions could succeed
  // and no message would appear.
  ASSERT_EQ(AtomLength(full.object()), 16246);
  enum Kind { kChar, kRun, kLineStyle };
  struct Case {
    Kind kind;
    UINT message;
    uint16_t words;
  } cases[] = {{kChar, IDS_TEXT_TOO_MANY_CHARACTERS, kTextCharWords},
               {kRun, IDS_TEXT_TOO_COMPLEX_FONTS, kTextRunWords},
               {kLineStyle, IDS_TEXT_TOO_COMPLEX_COLORS, kLineStyleWords}};
  auto insert = [](Kind kind, TextBlock& b, uint16_t* at) {
    // 7 is neither result, so each insert function has to write done itself: 1 for inserted, 0 for
    // refused.
    uint16_t done = 7;
    if (kind == kChar) InsertCharAtom(b.object(), b.line(), at, &done, 'q');
    TextRunValues v{};
    v.size = 200;
    v.widthFactor = 0.5;
    if (kind == kRun) InsertRunAtom(b.object(), at, &done, v);
    if (kind == kLineStyle) InsertLineStyleAtom(b.object(), at, &done);
    return done;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    MessageBoxJournalClear();
    std::vector<uint16_t> before = full.Words();
    EXPECT_EQ(insert(c.kind, full, LineAtomEnd(full.line())), 0);
    EXPECT_EQ(full.Words(), before);
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(MessageBoxJournal()[0].caption, "Text");
    EXPECT_EQ(MessageBoxJournal()[0].text.rfind(LoadStringStatic(c.message), 0), 0u) << MessageBoxJournal()[0].text;
    // A small block takes the atom.
    MessageBoxJournalClear();
    TextBlock small;
    small.Run(AnyFont(), 384);
    auto chars = small.Text("ab");
    uint16_t length = AtomLength(small.object());
    // The new atom takes the place of b, which moves up by the atom's length, so chars[1] now
    // points at the inserted atom. Line and object grow by the same number of words.
    EXPECT_EQ(insert(c.kind, small, chars[1]), 1);
    EXPECT_EQ(AtomLength(small.object()), length + c.words);
    EXPECT_EQ(AtomLength(small.line()), length + c.words - kInstHeaderWords);
    EXPECT_TRUE(MessageBoxJournal().empty());
    EXPECT_EQ(AtomTypeByte(chars[1]), c.kind == kChar ? AT_TEXT_CHAR : c.kind == kRun ? AT_TEXT_RUN : AT_LINE_STYLE);
    if (c.kind == kRun) {
      EXPECT_EQ(AtomShort(chars[1], kRunScaled), 100);
    }
    // A position outside every container takes nothing.
    EXPECT_EQ(insert(c.kind, small, small.object() + 1), 0);
  }
}

// ---- With the font engine -----------------------------------------------------------------

class TextBounds : public textfixture::FontTest {
 protected:
  // FreeType's exact box of the glyph, scaled to the size, at (x, y).
  Box GlyphBox(char ch, int size, int x, int y) {
    FT_Load_Glyph(face, FT_Get_Char_Index(face, uint8_t(ch)), FT_LOAD_NO_SCALE);
    FT_BBox bb;
    // This measures the curves themselves, so control points off the outline do not widen the box.
    // Offsets are rounded before the position is added: 1000 units of an em of 2048 at size 768
    // make 375.
    FT_Outline_Get_BBox(&face->glyph->outline, &bb);
    auto s = [&](FT_Pos v) { return int(std::lround(double(v) * size / face->units_per_EM)); };
    return {Coord(x + s(bb.xMin)), Coord(x + s(bb.xMax)), Coord(y + s(bb.yMin)), Coord(y + s(bb.yMax))};
  }
};

TEST_F(TextBounds, InkBoxIsTheUnionOfTheGlyphBoxes) {
  TextBlock b(0, 3000, 5000, 0);
  b.Run(sans, 768);
  auto chars = b.Text("Ag j");
  // Order matters: Text made the characters with advance 0, so the re-wrap has widths to work with
  // only after the metrics are stored.
  textfixture::StoreMetrics(b.line());
  ASSERT_EQ(textfixture::RewrapBlock(b.line(), 5000, 2000), 0);
  EXPECT_EQ(RecalcTextInkBounds(b.object()), 4);
  Box expected = kEmptyBox;
  for (uint16_t* c : chars) {
    // The space counts among the 4 characters returned but has no outline; its empty box would add
    // a point on the baseline to the union.
    if (CharCode(c) == ' ') continue;
    Box g = GlyphBox(char(CharCode(c)), 768, AtomShort(c, kCharX), AtomShort(c, kCharY));
    UnionBox(&expected, &g);
  }
  Box box = AtomBox(b.line(), kLineBox);
  constexpr int kTolerance = 3;  // outlines are built at 4096 units and scaled
  EXPECT_NEAR(box.xmin, expected.xmin, kTolerance);
  EXPECT_NEAR(box.xmax, expected.xmax, kTolerance);
  EXPECT_NEAR(box.ymin, expected.ymin, kTolerance);
  EXPECT_NEAR(box.ymax, expected.ymax, kTolerance);
  // Behind an envelope the line gives no box of its own.
  std::vector<uint16_t> w = b.Words();
  uint16_t envelope[kSubpathHeaderWords + 2 * kPointWords];
  MakeSubpathAtom(envelope, nullptr, 0, 0, 0, 0, 0);
  SetAtomTypeByte(envelope, AT_WARP);
  MakeStartPointAtom(envelope + kSubpathHeaderWords, PackPoint(-10, -20), 0);
  MakeLineToAtom(envelope + kSubpathHeaderWords + kPointWords, PackPoint(30, 40), 0);
  SetAtomLength(envelope, kSubpathHeaderWords + 2 * kPointWords);
  // The envelope goes between header and line atom, so the line now starts AtomLength(envelope)
  // words later and the object's length has to follow.
  w.insert(w.begin() + kInstHeaderWords, envelope, envelope + AtomLength(envelope));
  SetAtomLength(w.data(), uint16_t(w.size()));
  EXPECT_EQ(RecalcTextInkBounds(w.data()), 4);
  Box empty = AtomBox(w.data() + kInstHeaderWords + AtomLength(envelope), kLineBox);
  EXPECT_EQ(empty.xmin, kEmptySelectionBox.xmin);
  Box env = AtomBox(w.data() + kInstHeaderWords, kSubpathBox);
  EXPECT_EQ(std::vector<int>({env.xmin, env.xmax, env.ymin, env.ymax}), std::vector<int>({-10, 30, -20, 40}));
  // Cell bounds treat the line differently from ink bounds: they copy the envelope's box into it
  // instead of leaving it empty.
  EXPECT_EQ(RecalcTextCellBounds(w.data()), 4);
  Box copied = AtomBox(w.data() + kInstHeaderWords + AtomLength(envelope), kLineBox);
  EXPECT_EQ(std::vector<int>({copied.xmin, copied.xmax, copied.ymin, copied.ymax}), std::vector<int>({-10, 30, -20, 40}));
}

TEST_F(TextBounds, RotatingAQuarterTurnAndBackRestoresPositions) {
  TextBlock b(100, 3000, 4000, 1000);
  b.Run(sans, 384);
  auto chars = b.Text("Turn me\rround");
  textfixture::StoreMetrics(b.line());
  ASSERT_EQ(textfixture::RewrapBlock(b.line(), 3900, 2600), 0);
  std::vector<uint16_t> before = b.Words();
  RotateTextObject(b.object(), 1234, 567, 90.0);
  // A quarter turn takes a point's height above the centre to the left: with y = 2600 the new x is
  // 1234 - (2600 - 567) = -799. before is a copy, so the character is found there by its offset.
  EXPECT_EQ(AtomShort(chars[0], kCharX), 1234 - (AtomShort(before.data() + (chars[0] - b.object()), kCharY) - 567));
  RotateTextObject(b.object(), 1234, 567, -90.0);
  std::vector<uint16_t> after = b.Words();
  for (uint16_t* c : chars) {
    size_t at = size_t(c - b.object());
    EXPECT_NEAR(AtomShort(after.data() + at, kCharX), AtomShort(before.data() + at, kCharX), 1);
    EXPECT_NEAR(AtomShort(after.data() + at, kCharY), AtomShort(before.data() + at, kCharY), 1);
  }
  for (int i = kLineCorners; i < kLineCorners + 8; ++i)
    EXPECT_NEAR(AtomShort(after.data() + kInstHeaderWords, i), AtomShort(before.data() + kInstHeaderWords, i), 1);
  EXPECT_EQ(AtomShort(b.line(), kLineSetting), 0) << "the angle word is the transform's to keep";
}

TEST_F(TextBounds, CachingOutlinesOfAnEmptyBlockSendsNothing) {
  TextBlock empty;
  empty.Run(sans, 384);
  // The fixture resets the cache before each test, so the 0 records below show that this call
  // added none. A block without characters still returns success.
  EXPECT_EQ(CacheTextOutlines(empty.object()), 0);
  EXPECT_EQ(CachedRecords(), 0);
  TextBlock b;
  b.Run(sans, 384);
  b.Text("Cache me");
  EXPECT_EQ(CacheTextOutlines(b.object()), 0);
  EXPECT_GT(CachedRecords(), 0);
}

TEST_F(TextBounds, RecalcTextBlockFitsTheFrameToTheText) {
  TextBlock b(0, 3000, 4000, 1000);
  b.Run(sans, 384);
  auto chars = b.Text("Frame\rfit");
  textfixture::StoreMetrics(b.line());
  ASSERT_EQ(textfixture::RewrapBlock(b.line(), 4000, 2500), 0);
  RecalcTextBlock(b.object(), b.line());
  EXPECT_EQ(AtomShort(b.line(), kLineRefY), 2500);
  EXPECT_EQ(AtomShort(b.line(), kP1Y), 2500 + 384);
  EXPECT_EQ(AtomShort(b.line(), kP2X), WidestLine(b.line()));
  EXPECT_LT(AtomShort(b.line(), kP3Y), 2500 - 460) << "the bottom is the ink of the last line";
  EXPECT_GT(AtomShort(b.line(), kP3Y), 2500 - 460 - 384);
  // A rotated block is measured upright and turned back.
  std::vector<uint16_t> upright = b.Words();
  Box box = AtomBox(b.line(), kLineBox);
  Coord cx = Coord((box.xmin + box.xmax) / 2), cy = Coord((box.ymin + box.ymax) / 2);
  RotateTextObject(b.object(), cx, cy, 30.0);
  // RotateTextObject leaves the angle word alone, and RecalcTextBlock needs it to measure the
  // block upright, so it is set by hand: 300 for 30.0 degrees.
  SetAtomWord(b.line(), kLineSetting, 300);
  RecalcTextBlock(b.object(), b.line());
  RotateTextObject(b.object(), cx, cy, -30.0);
  EXPECT_NEAR(AtomShort(b.line(), kP2X), AtomShort(upright.data() + kInstHeaderWords, kP2X), 2);
  EXPECT_NEAR(AtomShort(b.line(), kP3Y), AtomShort(upright.data() + kInstHeaderWords, kP3Y), 2);
}

class TextRoundTrip : public textfixture::FontTest {};

TEST_F(TextRoundTrip, SavedLoadedAndLaidOutAgainIsByteIdentical) {
  // Metrics, the re-wrap in the frame the block was made with, the frame
  // fitted and the ink.
  constexpr Coord kLeft = -2000, kTop = 3000, kRight = 1500, kBottom = 1000;
  auto layOut = [&](uint16_t* object) {
    uint16_t* line = FirstTextLineAtom(object);
    // The corners run top left, top right, bottom left, bottom right. Fitting overwrites them, so
    // they and the reference point are put back each time; otherwise the second layout would start
    // from the fitted frame.
    const Coord frame[] = {kLeft, kTop, kRight, kTop, kLeft, kBottom, kRight, kBottom};
    for (int i = 0; i < 8; ++i) SetAtomWord(line, kLineCorners + i, uint16_t(frame[i]));
    SetAtomWord(line, kLineRefX, uint16_t(kLeft));
    SetAtomWord(line, kLineRefY, uint16_t(kTop));
    textfixture::StoreMetrics(line);
    EXPECT_EQ(textfixture::RewrapBlock(line, kRight - kLeft, kTop), 0);
    RecalcTextBlock(object, line);
    RecalcTextInkBounds(object);
  };
  TextBlock b(kLeft, kTop, kRight, kBottom);
  b.Run(sans, 384, kAlignJustify);
  b.Text("A drawing keeps its text ");
  FontCatalogEntry serif{};
  ASSERT_EQ(FindFontByName("Times New Roman", &serif), 0);
  b.Run(serif, 300, kAlignCentre, 380, 240);
  b.Text("as it was laid out.\rAnd a second paragraph.");
  layOut(b.object());
  std::vector<uint16_t> laidOut = b.Words();

  ListRequest add{};
  add.owner = ListDocumentId;
  add.list = 1;
  add.data = laidOut.data();
  add.count = uint16_t(laidOut.size());
  ASSERT_EQ(ListMgr(LM_APPEND, &add), 0);
  ListRequest save{};
  save.owner = ListDocumentId;
  save.firstList = 0;
  save.lastList = LIST_DOCUMENT_END;
  save.filter = DF_DOCUMENT;
  save.flags = DW_ALL_OBJECTS;
  ASSERT_EQ(ListMgr(LM_SAVE_MEMORY, &save), 0);
  // The lists are emptied and set up anew, so the object found later comes from the saved memory
  // and not from the one appended above. The memory handle is still needed for the load and is
  // freed after it.
  ListRequest reset{};
  ListMgr(LM_FREE_ALL, &reset);
  ListMgr(LM_INIT, &reset);
  ListRequest load{};
  load.owner = ListDocumentId;
  load.memory = save.memory;
  ASSERT_EQ(ListMgr(LM_READ_MEMORY, &load), 0);
  GlobalFree(save.memory);

  std::vector<uint16_t> loaded;
  ListRequest walk{};
  walk.owner = ListDocumentId;
  walk.firstList = LIST_FIRST_LAYER;
  walk.lastList = LIST_LAST_LAYER;
  walk.filter = LF_ALL;
  walk.cursor = ListMgr(LM_OPEN_CURSOR, &walk);
  for (uint16_t st = ListMgr(LM_FIRST, &walk); st == 0; st = ListMgr(LM_NEXT, &walk))
    if (AtomTypeByte(walk.atom) == AT_INSTTEXT) loaded.assign(walk.atom, walk.atom + AtomLength(walk.atom));
  ListMgr(LM_CLOSE_CURSOR, &walk);
  // The test has to stop here on a mismatch: if no text object came back, loaded is empty and
  // layOut would have no valid object to work on.
  ASSERT_EQ(loaded.size(), laidOut.size());
  layOut(loaded.data());
  EXPECT_EQ(loaded, laidOut);
}

}  // namespace

namespace {

TEST(TextEditBuffer, RemovingARangeKeepsTheCountAndTheSafetyCopyRestores) {
  std::vector<uint16_t> buffer(kEditBufferBytes / 2, 0);
  TextBlock b;
  b.Run(AnyFont(), 384);
  b.Text("abcd", 100);
  std::vector<uint16_t> w = b.Words();
  // The object starts at the second word; the first holds the count of words in use, itself
  // included.
  std::copy(w.begin(), w.end(), buffer.begin() + 1);
  TextEditState state{};
  state.buffer = buffer.data();
  state.object = buffer.data() + 1;
  state.block = FirstTextLineAtom(state.object);
  uint16_t* a = NextCharacter(state.block, nullptr, nullptr);
  uint16_t* c = NextCharacter(state.block, NextCharacter(state.block, a, nullptr), nullptr);
  // The range is half open: b goes and c stays. a lies before it, so its pointer is still good,
  // and buffer[0] follows as the object's new length + 1.
  RemoveAtomRange(&state, NextCharacter(state.block, a, nullptr), c);
  EXPECT_EQ(AtomLength(state.object), w.size() - kTextCharWords);
  EXPECT_EQ(buffer[0], AtomLength(state.object) + 1);
  EXPECT_EQ(CharCode(NextCharacter(state.block, a, nullptr)), 'c');

  state.caret = a;
  state.anchor = NextCharacter(state.block, a, nullptr);
  HGLOBAL copy{};
  ASSERT_EQ(SaveBlockCopy(&state, &copy), 0);
  EXPECT_EQ(AtomFlagByte(a) & kCharCaretMark, 0) << "the marks are the copy's only";
  std::vector<uint16_t> saved(state.object, state.object + AtomLength(state.object));
  // The damage is done after the save: the characters move far down and caret and anchor are
  // cleared, so the restore must bring back words and pointers alike. The copy carries marks for
  // the two characters, and none may be left in the restored block.
  for (uint16_t* ch = a; ch; ch = NextCharacter(state.block, ch, nullptr)) SetAtomWord(ch, kCharY, uint16_t(-30000));
  state.caret = state.anchor = nullptr;
  MessageBoxJournalClear();
  RestoreBlockCopy(&state, copy);
  EXPECT_EQ(std::vector<uint16_t>(state.object, state.object + AtomLength(state.object)), saved);
  EXPECT_EQ(state.caret, a);
  EXPECT_EQ(state.anchor, NextCharacter(state.block, a, nullptr));
  EXPECT_EQ(AtomFlagByte(a) & (kCharCaretMark | kCharAnchorMark), 0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text.rfind(LoadStringStatic(IDS_TEXT_TOO_FAR_OFF_PAGE), 0), 0u);
}

TEST_F(TextRoundTrip, RecalcAllTextBlocksFitsEveryVisibleBlock) {
  TextBlock b(0, 3000, 4000, 0);
  b.Run(sans, 384);
  auto chars = b.Text("Fit me");
  textfixture::StoreMetrics(b.line());
  ASSERT_EQ(textfixture::RewrapBlock(b.line(), 4000, 2500), 0);
  std::vector<uint16_t> w = b.Words();
  // List 1 was created by the fixture, so only list 2 is made here. Both get the same words, and
  // hiding the second before the recalculation is what sets them apart.
  for (int16_t list : {1, 2}) {
    ListRequest rq2{};
    rq2.list = list;
    if (list == 2) {
      ASSERT_EQ(ListMgr(LM_CREATE, &rq2), 0);
    }
    rq2.owner = ListDocumentId;
    rq2.data = w.data();
    rq2.count = uint16_t(w.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq2), 0);
  }
  ListDescriptorOf(2)->hidden = 1;
  RecalcAllTextBlocks();
  std::vector<Coord> right;
  ListRequest walk{};
  walk.owner = ListDocumentId;
  // The lists are walked in order, so right[0] belongs to list 1 and right[1] to list 2; the walk
  // reaches the hidden list as well.
  walk.firstList = 1;
  walk.lastList = 2;
  walk.filter = LF_ALL;
  walk.cursor = ListMgr(LM_OPEN_CURSOR, &walk);
  for (uint16_t st = ListMgr(LM_FIRST, &walk); st == 0; st = ListMgr(LM_NEXT, &walk))
    if (AtomTypeByte(walk.atom) == AT_INSTTEXT) right.push_back(AtomShort(walk.atom + kInstHeaderWords, kP2X));
  ListMgr(LM_CLOSE_CURSOR, &walk);
  ASSERT_EQ(right.size(), 2u);
  EXPECT_EQ(right[0], WidestLine(b.line())) << "the visible block is fitted";
  EXPECT_EQ(right[1], 4000) << "the hidden layer is left alone";
}

}  // namespace
