// The Illustrator and EPS reader: the headers it takes and refuses, the
// path, colour and text operators, the tokenizer, the mends (long paths, a
// second move-to, parentheses inside strings, a text block that overflows,
// escapes followed by digits) and files that must not harm it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aireader_fixture.h"
#include "exchange/importsink.h"
#include "model/colormodel.h"

namespace {

using namespace aitest;

// Three corners painted with f, which closes the contour: the imported object has a fourth point
// back at the start, M100,100 L200,100 L200,200 L100,100. Other tests append it as the path that
// must still be read after something odd.
const std::string kTriangle = "100 100 m\n200 100 l\n200 200 l\nf\n";

// The search goes on behind the inserted text, not at it. Turning \n into \r\n would otherwise
// find the line feed just put in and never end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Wraps PostScript in a 30-byte binary header: four mark bytes, six little-endian 32-bit values
// and two closing bytes, 4 + 24 + 2 = 30. The first value is the offset of the PostScript, 30
// since it follows at once, and the second is its length.
std::string DosEps(const std::string& postscript) {
  std::string h = "\xC5\xD0\xD3\xC6";
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) h += char(v >> (8 * i) & 0xFF);
  };
  le32(30);
  le32(uint32_t(postscript.size()));
  le32(0);
  le32(0);
  le32(0);
  le32(0);
  h += "\xFF\xFF";
  return h + postscript + std::string(64, '\x49');  // a preview after the PostScript
}

struct HeaderCase {
  const char* name;
  std::string bytes;
  uint16_t result;
  const char* message;  // null: none
};

TEST_F(AiReaderTest, HeadersTakenAndRefused) {
  const std::string plain = Ai(kTriangle);
  const std::string noProcSet = "%!PS-Adobe-2.0\n%%BoundingBox: 0 0 612 792\n%%EndProlog\n" + kTriangle;
  const char* incompatible = "Import: Incompatible file type.";
  const char* unreadable = "Import: Error reading file.";
  std::string farOffset = DosEps(plain);
  // Byte 7 is the highest byte of the little-endian offset in bytes 4 to 7, so the offset grows
  // from 30 to 0x7F00001E, far behind the end of the file.
  farOffset[7] = '\x7F';
  // Result 4 goes with a file not of the dialect, 3 with one that is too short or whose header
  // breaks off or has an unusable box. The two accepted files that have no box line at all are
  // expected to leave the triangle unmoved.
  const HeaderCase cases[] = {
      {"plain", plain, 0, nullptr},
      {"behind a MacBinary header", std::string(128, '\0') + plain, 0, nullptr},
      {"behind a DOS EPS header", DosEps(plain), 0, nullptr},
      {"carriage-return line ends", Replace(plain, "\n", "\r"), 0, nullptr},
      {"carriage return and line feed", Replace(plain, "\n", "\r\n"), 0, nullptr},
      {"the procedure set in %%IncludeResource",
       "%!PS-Adobe-3.0\n%%IncludeResource: procset Adobe_Illustrator_1.1 0 0\n%%EndSetup\n" + kTriangle, 0, nullptr},
      {"the procedure set in %%BeginProcSet",
       "%!PS-Adobe-3.0\n%%BeginProcSet: Adobe_Illustrator_1.1 0 0\n%%EOF\n" + kTriangle, 0, nullptr},
      {"no procedure set named", noProcSet, 4, incompatible},
      {"another procedure set", Replace(plain, "Adobe_Illustrator_1.1", "Adobe_packedarray"), 4, incompatible},
      {"not PostScript", "%!PS-Adobf-2.0\n" + plain.substr(15), 4, incompatible},
      {"shorter than 30 bytes", "%!PS-Adobe-2.0\n%%EndProlog\n", 3, unreadable},
      {"empty", "", 3, unreadable},
      {"the header not ended", "%!PS-Adobe-2.0\n%%DocumentProcSets: Adobe_Illustrator_1.1 0 0\n%%BoundingBox: 1 2 3 4\n",
       3, unreadable},
      {"a box to come at the end", Replace(plain, "0 0 612 792", "(atend)"), 3, unreadable},
      {"a box line cut short", Replace(plain, "%%BoundingBox: 0 0 612 792", "%%Bounding"), 3, unreadable},
      {"a DOS EPS offset past the end", farOffset, 3, unreadable},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one drawing that grows with each accepted file, so each is measured against
    // a snapshot taken just before its import.
    const Drawing before = Shown();
    MessageBoxJournalClear();
    EXPECT_EQ(ImportBytes(c.bytes), c.result);
    if (c.message) {
      EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
      EXPECT_EQ(Shown(), before);
    } else {
      // The streamed text is evaluated only when the check fails, so Messages()[0] is not reached
      // while the list is empty.
      EXPECT_TRUE(Messages().empty()) << Messages()[0];
      std::vector<uint16_t*> live = Live(1);
      ASSERT_EQ(live.size(), before.at(1).size() + 1);
      EXPECT_EQ(Contours(live.back()), "M100,100 L200,100 L200,200 L100,100");
    }
  }
  MessageBoxJournalClear();
  EXPECT_EQ(ImportIllustratorFile((::testing::TempDir() + "no-such-file.ai").c_str()), 4);
  EXPECT_EQ(Messages(), std::vector<std::string>{incompatible});
}

// The fixture's page is 612 by 792 points, so its centre is (306, 396). A box centred on (50, 50)
// moves the path by (256, 346), and 100,100 arrives at 356,446. A box at 1e30 shifts it far out of
// range, and the coordinates are held at the lowest 16-bit value: (-32768 + 13824) / 16 = -1184.
TEST_F(AiReaderTest, TheBoundingBoxCentreLandsOnThePageCentre) {
  const struct {
    const char* box;
    const char* contours;
  } cases[] = {
      {"0 0 612 792", "M100,100 L200,100 L200,200 L100,200 L100,100"},  // a Letter page's own box
      {"0 0 100 100", "M356,446 L456,446 L456,546 L356,546 L356,446"},  // (50, 50) goes to (306, 396)
      {"1e30 1e30 1e30 1e30", "M-1184,-1184 L-1184,-1184 L-1184,-1184 L-1184,-1184 L-1184,-1184"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    ASSERT_EQ(ImportBytes(Ai("100 100 m\n200 100 l\n200 200 l\n100 200 l\nb\n", c.box)), 0);
    EXPECT_EQ(Contours(Live(1).back()), c.contours);
  }
}

struct PathCase {
  const char* name;
  std::string body;
  std::vector<std::string> contours;  // one per object
  const char* fill;
  const char* line;
};

TEST_F(AiReaderTest, PathOperators) {
  const char* black = "10 255 255 255 255";
  const char* off = "0 255 255 255 255";
  const PathCase cases[] = {
      {"b on a path back at its start adds no segment", "100 100 m\n200 100 l\n200 200 l\n100 100 l\nb\n",
       {"M100,100 L200,100 L200,200 L100,100"}, black, black},
      {"s closes an open path", "100 100 m\n200 100 l\n200 200 l\ns\n", {"M100,100 L200,100 L200,200 L100,100"}, off,
       black},
      {"S leaves it open", "100 100 m\n200 100 l\n200 200 l\nS\n", {"m100,100 L200,100 L200,200"}, off, black},
      {"N paints nothing", "100 100 m 200 100 l N\n", {"m100,100 L200,100"}, off, off},
      {"B fills and strokes it open", "100 100 m 200 100 l 200 200 l B\n", {"m100,100 L200,100 L200,200"}, black,
       black},
      {"the curve operators", "100 100 m\n110 120 130 140 150 100 c\n160 120 170 100 v\n180 120 190 100 y\nF\n",
       {"m100,100 C110,120 130,140 150,100 C150,100 160,120 170,100 C180,120 190,100 190,100"}, black, off},
      {"upper-case corners as lower-case", "100 100 m\n200 100 L\n1 2 3 4 5 6 C\n7 8 9 10 V\n11 12 13 14 Y\nS\n",
       {"m100,100 L200,100 C1,2 3,4 5,6 C5,6 7,8 9,10 C11,12 13,14 13,14"}, off, black},
      {"a three-operand c drops only its line", "100 100 m\n200 100 l\n1 2 3 c 300 300 l\n150 150 l\nf\n",
       {"M100,100 L200,100 L150,150 L100,100"}, black, off},
      {"a second m starts another contour", "100 100 m\n200 100 l\n200 200 l\n300 300 m\n400 300 l\n400 400 l\nb\n",
       {"m100,100 L200,100 L200,200 M300,300 L400,300 L400,400 L300,300"}, black, black},
      {"each painted contour is an object", "1 1 m 2 1 l S\n5 5 m 6 5 l S\n", {"m1,1 L2,1", "m5,5 L6,5"}, off,
       black},
      // A path the file leaves unpainted is finished as it was begun.
      {"painting without a path, segments without a painter", "f\nS\n1 1 m 2 1 l\n", {"M1,1 L2,1"}, black, black},
      {"a line of more than 254 characters goes on as the next line",
       "100 100 m\n" + std::string(245, ' ') + "150 150 l 200 100 l\nS\n", {"m100,100 L150,150 L200,100"}, off,
       black},
      {"numbers out of range are held to the page's 16 bits", "1e30 -1e30 m\n1e30 1e30 l\nnan inf l\nS\n",
       {"m2911.94,-1184 L2911.94,2911.94 L864,2911.94"}, off, black},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Live(1).size();
    MessageBoxJournalClear();
    ASSERT_EQ(ImportBytes(Ai(c.body)), 0);
    EXPECT_TRUE(Messages().empty());
    std::vector<uint16_t*> live = Live(1);
    ASSERT_EQ(live.size(), before + c.contours.size());
    for (size_t i = 0; i < c.contours.size(); ++i) {
      const uint16_t* o = live[before + i];
      EXPECT_EQ(Contours(o), c.contours[i]);
      EXPECT_EQ(FillText(o), c.fill);
      EXPECT_EQ(LineText(o), c.line);
    }
  }
}

// Inks run from 0 to 1 in the file, to 255 in the display form and to 200 in the colour value, so
// 0.5 g gives 128 and 100. g counts light: 0.25 G is 0.75 black, 191. Widths are in sixteenths of
// a point, 2.5 w being 40. The cap lies in the low bits and the join two bits up: 1 | 2 << 2 is 9.
// After the malformed k, the good one on the same line is skipped too.
TEST_F(AiReaderTest, ColoursWidthCapAndJoin) {
  const struct {
    const char* name;
    const char* setting;
    const char* fill;
    const char* line;
    uint8_t black;  // the fill's colour value
    uint16_t width;
    uint8_t capJoin;
  } cases[] = {
      {"grey 0.5 is half black", "0.5 g 0.25 G", "10 255 128 255 255", "10 255 191 255 255", 100, 16, 0},
      {"CMYK fill and stroke", "0 1 1 0 k 1 0 1 0.2 K", "10 0 0 255 0", "10 0 51 0 255", 0, 16, 0},
      {"custom colours read as CMYK", "0 0 1 0 (Gold) 0 x 1 1 0 0 (Navy) 0 X", "10 0 0 255 255", "10 255 0 0 0", 0,
       16, 0},
      {"inks beyond 0 to 1 are held there", "5 -3 nan 2 k", "10 255 255 0 255", "10 255 255 255 255", 200, 16, 0},
      {"width, cap and join", "2.5 w 1 J 2 j", "10 255 255 255 255", "10 255 255 255 255", 200, 40, 1 | 2 << 2},
      {"other caps and joins are 0", "1e9 w 7 J -1 j", "10 255 255 255 255", "10 255 255 255 255", 200, 32767, 0},
      {"a malformed operand skips the line", "0.5 g 1 2 k 0 1 1 0 k", "10 255 128 255 255", "10 255 255 255 255",
       100, 16, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentAttributes.lineWidth = 16;
    ASSERT_EQ(ImportBytes(Ai(std::string(c.setting) + "\n100 100 m 200 100 l 200 200 l b\n")), 0);
    const uint16_t* o = Live(1).back();
    EXPECT_EQ(FillText(o), c.fill);
    EXPECT_EQ(LineText(o), c.line);
    EXPECT_EQ(AtomColorValue(ChildOfType(o, AT_FILL), kColorValueByte).black, c.black);
    const uint16_t* line = ChildOfType(o, AT_LINE_STYLE);
    EXPECT_EQ(AtomWord(line, kLineWidth), c.width);
    EXPECT_EQ(AtomByte(line, kLineCapJoinByte), c.capJoin);
  }
}

TEST_F(AiReaderTest, OneImportIsOneUndoStepAndPutsTheAttributesBack) {
  const AttributeState before = CurrentAttributes;
  ASSERT_EQ(ImportBytes(Ai("0 1 1 0 k 3 w\n" + kTriangle + kTriangle)), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(AtomShort(live[0], kInstGroupId), AtomShort(live[1], kInstGroupId));
  EXPECT_EQ(DrawingSaved, 0);
  EXPECT_EQ(CurrentAttributes.fillKind, before.fillKind);
  EXPECT_EQ(CurrentAttributes.lineWidth, before.lineWidth);
  ModifyRequest rq{};
  ASSERT_LT(Modify(MK_UNDO, &rq), 0x4000u);
  EXPECT_TRUE(Live(1).empty());
}

// A path stops before it would pass one list block: one warning, the
// object finished with what it had, and the next path is read as usual.
TEST_F(AiReaderTest, APathTooLongForOneObjectStopsAtTheLimit) {
  // 2000 curves are more than one object holds. The triangle behind S shows that the leftover c
  // lines start no object of their own.
  std::string body = "0 0 m\n";
  for (int i = 0; i < 2000; ++i) body += std::to_string(i % 500) + " 10 20 30 40 50 c\n";
  body += "S\n" + kTriangle;
  ASSERT_EQ(ImportBytes(Ai(body)), 0);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Import: This action would exceed the maximum\nnumber of points for a path."});
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  // The two bounds pin the stopping place: the object fits into one atom, yet one more curve would
  // not have fitted.
  EXPECT_LE(AtomLength(live[0]), kMaxAtomWords);
  EXPECT_GT(AtomLength(live[0]) + kCurveWords, kMaxAtomWords);
  EXPECT_EQ(Contours(live[1]), "M100,100 L200,100 L200,200 L100,100");
}

// ---- Text ------------------------------------------------------------------------------

TEST_F(AiReaderTest, TextBlocksBecomeTextObjects) {
  const std::string font = "/_Helvetica 12 14 0 0 z\n";
  // Each t ends a line, which reads back as a carriage return. An octal escape takes three digits
  // at most: 351 is 0xE9, and the 1 behind it is a character of its own.
  ASSERT_EQ(ImportBytes(Ai("0 1 1 0 k\n" + font + "[1 0 0 1 100 300]e\n(A\\(b\\)\\101)t\n(a(b)c)t\n(\\3511)t\nT\n")),
            0);
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 1u);
  const uint16_t* text = live[0];
  ASSERT_EQ(AtomTypeByte(text), AT_INSTTEXT);
  // Escaped and balanced parentheses, octal 101, and an escape followed by a digit.
  EXPECT_EQ(Characters(text), "A(b)A\ra(b)c\r\xE9" "1\r");
  const uint16_t* line = text + kInstHeaderWords;
  // 100 points are 1600 sixteenths from the page's corner, less the bias. The run's size and line
  // spacing use the same scale: 12 and 14 points are 192 and 224.
  EXPECT_EQ(AtomShort(line, kLineRefX), 1600 - kPageBias);
  EXPECT_EQ(AtomShort(line, kLineRefY), 4800 - kPageBias);
  EXPECT_EQ(AtomShort(line, kLineSetting), 0);
  const uint16_t* run = ChildOfType(text, AT_TEXT_RUN);
  EXPECT_EQ(AtomShort(run, kRunSize), 192);
  EXPECT_EQ(AtomShort(run, kRunLineSpacing), 224);
  EXPECT_EQ(FillText(text), "10 0 0 255 0");
  EXPECT_EQ(LineText(text), "0 255 255 255 255");  // e: no stroke
}

TEST_F(AiReaderTest, ATurnedAndScaledBlock) {
  // The matrix sends (1, 0) to (0, 2): a quarter turn, 900 in tenths of a degree, and a scale of
  // 2, which makes the 10-point size 10 * 16 * 2 = 320.
  ASSERT_EQ(ImportBytes(Ai("/_Helvetica 10 12 0 0 z\n[0 2 -2 0 100 300]a\n(Up)t\nT\n")), 0);
  const uint16_t* text = Live(1).back();
  EXPECT_EQ(AtomShort(text + kInstHeaderWords, kLineSetting), 900);
  EXPECT_EQ(AtomShort(ChildOfType(text, AT_TEXT_RUN), kRunSize), 320);
  EXPECT_EQ(Characters(text), "Up\r");
}

// The font operator's matrix operator turns fill and stroke off for the
// block; T without a string places nothing and puts them back.
TEST_F(AiReaderTest, TWithoutAStringPlacesNothingAndRestoresTheColours) {
  // The second T stands outside a block and must place nothing either. The triangle, filled with
  // the yellow set before the block, is the one object left.
  ASSERT_EQ(ImportBytes(Ai("0 0 1 0 k\n/_Helvetica 12 14 0 0 z\n[1 0 0 1 100 300]o\nT\n" + kTriangle + "T\n")), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(AtomTypeByte(live[0]), AT_INST);
  EXPECT_EQ(FillText(live[0]), "10 0 0 255 255");
}

// A block holds 1392 bytes: the piece that does not fit places the text so
// far, and begins the next object the lines placed below it.
TEST_F(AiReaderTest, AnOverflowingBlockGoesOnInASecondObject) {
  std::string body = "/_Helvetica 12 14 0 0 z\n[1 0 0 1 100 700]a\n";
  // Each string takes 251 bytes with its return. Five make 1255, and a sixth would make 1506 and
  // pass the 1392 a block holds, so the string of f's opens the second object.
  for (char c = 'a'; c < 'a' + 6; ++c) body += "(" + std::string(250, c) + ")t\n";
  ASSERT_EQ(ImportBytes(Ai(body + "T\n")), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  std::string first, second;
  for (char c = 'a'; c < 'a' + 5; ++c) first += std::string(250, c) + "\r";
  EXPECT_EQ(Characters(live[0]), first);
  EXPECT_EQ(Characters(live[1]), std::string(250, 'f') + "\r");
  const uint16_t* a = live[0] + kInstHeaderWords;
  const uint16_t* b = live[1] + kInstHeaderWords;
  EXPECT_EQ(AtomShort(b, kLineRefX), AtomShort(a, kLineRefX));
  // Five lines of 14 points, 224 units each, lie above it, and y grows upwards, so the second
  // object starts 1120 units lower.
  EXPECT_EQ(AtomShort(b, kLineRefY), AtomShort(a, kLineRefY) - 5 * 224);
}

TEST_F(AiReaderTest, BadTextOperandsOnlyLoseTheirLine) {
  // Of the strings before the first T, (A)t alone is well formed. The one after it has no matrix
  // operator of its own and still becomes a text object.
  ASSERT_EQ(ImportBytes(Ai("/_ 12 z\n/_Helvetica 12 14 0 0 z\n[1 0 0 1 100 300]a\nno string t\n(unterminated t\n"
                           "(A)t\n\\\nT\n(outside a block)t\nT\n")),
            0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(Characters(live[0]), "A\r");
  EXPECT_EQ(Characters(live[1]), "outside a block\r");
}

// ---- Tokens --------------------------------------------------------------------------

std::string Tokens(const char* line, size_t size = kAiLineBytes) {
  std::string out;
  PsLineScan scan{line};
  std::vector<char> token(size);
  while (char* end = NextPsToken(&scan, token.data(), size)) {
    EXPECT_EQ(*end, 0);
    out += (out.empty() ? "" : "|") + std::string(token.data());
  }
  EXPECT_EQ(NextPsToken(&scan, token.data(), size), nullptr);
  return out;
}

TEST(PsTokens, StringsArraysAndWords) {
  // A string keeps its outer parentheses, but its escapes are already resolved. \1011 is octal 101
  // and then a 1; an unknown escape such as \q loses both its characters. Strings and arrays cut
  // off by the line's end come back without a closing mark, and parentheses inside a word do not
  // split it.
  const struct {
    const char* line;
    const char* tokens;
  } cases[] = {
      {"1 2 m", "1|2|m"},
      {"\t x \r\n", "x"},
      {"", ""},
      {"[1 0 0 1 5 6]e", "[1 0 0 1 5 6]|e"},
      {"(a b)t", "(a b)|t"},
      {"(\\(x\\)\\\\)t", "((x)\\)|t"},
      {"(\\101\\1011\\0619)", "(AA119)"},
      {"(\\b\\f\\n\\r\\t)", "(\b\f\n\r\t)"},
      {"(a\\qb)", "(ab)"},
      {"(a(b)c) t", "(a(b)c)|t"},
      {"(a(b c", "(a(b c"},
      {"(ends with \\", "(ends with "},
      {"(cut \\\n1 2", "(cut "},
      {"[open array", "[open array"},
      {"word(x)", "word(x)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
  // Four bytes leave room for three characters and the terminator; the rest of abcdef is dropped,
  // not handed out as a second token.
  EXPECT_EQ(Tokens("abcdef gh", 4), "abc|gh");
}

TEST(PsTokens, OperandsAndOperators) {
  // Tx counts as an operand although T alone is an operator, and so do the single letters D, E and
  // P. Where char is signed, \xE9 is a negative value and must still be classed as an operand.
  const struct {
    const char* token;
    bool operand;
  } cases[] = {
      {"", true},     {"12", true},  {"(x)", true},  {"*u", true},    {"Tx", true},  {"D", true},   {"E", true},
      {"P", true},    {"[", true},   {"_", true},    {"{", true},     {"}", true},   {"@", true},   {"\x7F", true},
      {"\xE9", true}, {"m", false},  {"A", false},   {"T", false},    {"`", false},  {"~", false},  {"z", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAiOperand(c.token), c.operand) << c.token;
}

}  // namespace
