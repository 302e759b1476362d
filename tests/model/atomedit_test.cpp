/*
 * Checks the routines that change an object, a block of nested, length-prefixed atoms, in place:
 * inserting, deleting and replacing atoms, copying attributes out of them, testing points and
 * moving objects. Objects are built with an ObjectWriter and addressed by word offsets, and the
 * tests compare the words, the container lengths and the returned flags with the state before the
 * call. Current attributes, trace output, message boxes and warp commands are shared state, so
 * tests reset or mark them before reading them. Point tests are also compared with an independent
 * crossing count written here.
 */
#include "model/atomedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "base/atombuffer.h"
#include "effects/envelope.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "model/linestyle.h"
#include "objectwriter.h"
#include "text/fonts.h"

namespace {

// Resets the global state that the tests read: replacement fills come from CurrentAttributes, and
// refusals are counted in the message box journal, so values left by an earlier test would change
// the results.
class AtomEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAttributeDefaults();
    MessageBoxJournalClear();
    WarpCommandJournalClear();
  }
  ObjectWriter w;
  // Tests take a Mark before a call and compare the text Since it, so output from earlier calls in
  // the same test does not matter.
  TraceFile trace;
};

// A square path (0..100) of one closed subpath with a line and a plain fill,
// followed by a second subpath; offsets of the interesting atoms.
struct TwoSubpaths {
  // Word offsets from the start of the object, not pointers. They describe the object as first
  // built; after an insertion of n words, offsets at or behind the insertion point are n too low.
  int first, style, fill, start, last, second, secondStart;
};
// Leaves the first subpath's end and the second's start at the same offset, which is the ambiguous
// place the insertion test needs. Only atoms used by some test have their offsets recorded.
TwoSubpaths BuildTwoSubpaths(ObjectWriter& w) {
  TwoSubpaths t;
  w.Path();
  t.first = w.Subpath({0, 100, 0, 100});
  t.style = w.Style(FK_COLOR);
  t.fill = w.Fill(FK_COLOR);
  t.start = w.Move(0, 0);
  w.LineTo(100, 0);
  w.LineTo(100, 100);
  t.last = w.LineTo(0, 100);
  // Closes only the subpath, so that the next one becomes its sibling inside the same object;
  // CloseAll at the end also completes the object.
  w.Close();
  t.second = w.Subpath({200, 300, 0, 50});
  w.Style(FK_COLOR);
  w.Fill(FK_COLOR);
  t.secondStart = w.Move(200, 0);
  w.LineTo(300, 50);
  w.CloseAll();
  return t;
}

// ---------------------------------------------------------------- InsertAtom

TEST_F(AtomEdit, InsertAtomAtChildBoundaries) {
  uint16_t lineTo[4];
  MakeLineToAtom(lineTo, PackPoint(7, 9), 0);
  struct Case {
    const char* name;
    int point;           // offset of the insertion point, or -1 for the first subpath's end
    int grownContainer;  // which container grows: 0 first, 1 second, -1 none
  };
  // The offsets in the table come from the undamaged object, so w.length() in it is a fixed number
  // even though the loop lets the object grow.
  TwoSubpaths t = BuildTwoSubpaths(w);
  const int firstEnd = t.second;
  const Case cases[] = {
      {"end of the first subpath, start of the second", firstEnd, 0},
      {"between two points", t.start + 4, 0},
      {"first child of the second subpath", t.second + kSubpathHeaderWords, 1},
      {"end of the last subpath (the object's end)", w.length(), 1},
      {"inside a point atom", t.start + 2, -1},
      {"the object's first atom", kInstHeaderWords, -1},
  };
  const std::vector<uint16_t> before = w.words();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case. Rewriting the old words also restores the length in the object's
    // header, so the four extra words left behind the end no longer belong to it.
    std::copy(before.begin(), before.end(), w.buf.begin());
    // Starts at a value that is neither result, so the checks below fail if a path through
    // InsertAtom forgets to set it.
    uint16_t done = 7;
    uint16_t got = InsertAtom(w.object(), w.at(c.point), lineTo, &done);
    if (c.grownContainer < 0) {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(done, 0);
      EXPECT_EQ(w.words(), before);
      continue;
    }
    EXPECT_EQ(got, 4);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w.length(), int(before.size()) + 4);
    // Exactly one of the two subpaths takes the four words. At the shared boundary the first one
    // grows, so the second begins at t.second + 4 with its length unchanged; inserting within the
    // second leaves its start alone and adds 4 to its length.
    int firstGrowth = c.grownContainer == 0 ? 4 : 0;
    EXPECT_EQ(AtomLength(w.at(t.first)), AtomLength(before.data() + t.first) + firstGrowth);
    const uint16_t* second = w.at(t.second + firstGrowth);
    EXPECT_EQ(AtomTypeByte(second), AT_SUBPATH);
    EXPECT_EQ(AtomLength(second), AtomLength(before.data() + t.second) + (4 - firstGrowth));
    // The new atom starts exactly at the requested offset, so its x of 7 must be readable there.
    EXPECT_EQ(AtomShort(w.at(c.point), kPointX), 7);
    EXPECT_TRUE(ObjectIsWellFormed(w.object()));
    // The words behind the new atom are the old ones, moved up.
    EXPECT_TRUE(std::equal(before.begin() + c.point, before.end(), w.buf.begin() + c.point + 4));
  }
}

// Text lines are containers like subpaths but with a header of their own size, so the first
// boundary for children lies elsewhere. Inserting behind the only character is an insertion at the
// line's end, and the line has to grow by one character atom.
TEST_F(AtomEdit, InsertAtomIntoATextLine) {
  w.Text();
  int line = w.Line({0, 100, 0, 20});
  w.Style(FK_COLOR);
  int ch = w.Char(0, 0, 'A');
  w.CloseAll();
  uint16_t atom[kTextCharWords];
  MakeTextCharAtom(atom, AT_TEXT_CHAR, 50, 0, 10, 'B');
  uint16_t done = 0;
  EXPECT_EQ(InsertAtom(w.object(), w.at(ch + kTextCharWords), atom, &done), kTextCharWords);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(AtomLength(w.at(line)), kTextLineHeaderWords + kLineStyleWords + 2 * kTextCharWords);
  // The header words of the line are not a boundary.
  EXPECT_EQ(InsertAtom(w.object(), w.at(line + 10), atom, &done), 0);
  EXPECT_EQ(done, 0);
}

TEST_F(AtomEdit, InsertAtomRefusals) {
  BuildTwoSubpaths(w);
  const std::vector<uint16_t> before = w.words();
  uint16_t done = 1;
  // A header whose length is 0: inserting it would add nothing, and a later walk could not step
  // past it.
  uint16_t empty[2] = {0, 0};
  EXPECT_EQ(InsertAtom(w.object(), w.at(w.length()), empty, &done), 0);
  EXPECT_EQ(done, 0);

  // A record that is not a path or text object.
  uint16_t lineTo[4];
  MakeLineToAtom(lineTo, PackPoint(1, 1), 0);
  // Changes only the type byte and leaves the lengths intact, so it is the type that causes the
  // refusal. Type 22 in the trace text is this one.
  SetAtomTypeByte(w.object(), AT_LINK_FRAME);
  size_t mark = trace.Mark();
  EXPECT_EQ(InsertAtom(w.object(), w.at(w.length()), lineTo, &done), 0);
  EXPECT_EQ(trace.Since(mark), "Geez, unknown INST type 22 for InsertAtom\r\n");
  mark = trace.Mark();
  EXPECT_EQ(DeleteAtom(w.object(), w.at(w.length() - 4), &done), 0);
  EXPECT_EQ(trace.Since(mark), "Geez, unknown INST type 22 for DeleteAtom\r\n");
  // The type goes back first because the comparison covers every word, including the one changed
  // by the test itself.
  SetAtomTypeByte(w.object(), AT_INST);
  EXPECT_EQ(w.words(), before);
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// An object of `words` words: one subpath of line-tos, padded with a curve
// when the count asks for it.
void BuildObjectOfWords(ObjectWriter& w, int words) {
  // Fills the object up to an exact size with a single subpath. Style and fill come first, so the
  // fill lies at a fixed offset that the fill replacement test computes from header sizes.
  w.Path();
  w.Subpath({0, 0, 0, 0});
  w.Style(FK_COLOR);
  w.Fill(FK_COLOR);
  w.Start(0, 0);
  // A line-to takes four words, so the loop below reaches the target exactly only from a distance
  // divisible by four. One curve, whose size is not such a multiple, corrects the remainder.
  if ((words - w.n) % 4 != 0) w.Curve(1, 1, 2, 2, 3, 3);
  while (w.n < words) w.LineTo(Coord(w.n % 1000), 5);
  w.CloseAll();
  // Catches a count that the padding could not hit. A fatal assertion returns only from this
  // helper, which must be void for it to compile.
  ASSERT_EQ(w.length(), words);
}

// Pins the limit from both sides: 16252 + 4 = 16256 words is accepted, while 16253 + 4 = 16257 is
// refused with a message and an unchanged object.
TEST_F(AtomEdit, InsertStopsAtTheBlockSize) {
  uint16_t lineTo[4];
  MakeLineToAtom(lineTo, PackPoint(1, 1), 0);
  for (int words : {16253, 16252}) {
    SCOPED_TRACE(words);
    ObjectWriter big;
    BuildObjectOfWords(big, words);
    MessageBoxJournalClear();
    uint16_t done = 0;
    uint16_t got = InsertAtom(big.object(), big.at(words), lineTo, &done);
    if (words == 16253) {
      EXPECT_EQ(got, 0);
      EXPECT_EQ(done, 0);
      EXPECT_EQ(big.length(), words);
      ASSERT_EQ(MessageBoxJournal().size(), 1u);
      EXPECT_EQ(MessageBoxJournal()[0].caption, "Edit point or segment");
      EXPECT_EQ(MessageBoxJournal()[0].text, "This action would exceed the maximum\nnumber of points for a path.");
      // Compares only the icon bits, leaving the button bits of the type out of the check.
      EXPECT_EQ(MessageBoxJournal()[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
      // The top-level insert refuses the same way.
      EXPECT_EQ(InsertTopAtom(big.object(), big.at(kInstHeaderWords), lineTo, &done), 0);
      EXPECT_EQ(done, 0);
      // The second refusal adds its own message box to the one counted above, since the journal is
      // not cleared between the two calls.
      EXPECT_EQ(MessageBoxJournal().size(), 2u);
    } else {
      EXPECT_EQ(got, 4);
      EXPECT_EQ(done, 1);
      EXPECT_EQ(big.length(), 16256);
      EXPECT_TRUE(MessageBoxJournal().empty());
    }
  }
}

// ---------------------------------------------------------------- DeleteAtom

TEST_F(AtomEdit, DeleteAtomClearsTheFollowingCurvesFirstControlFlag) {
  // Deleting the point at (50, 0) makes the curve start at (0, 0) instead, so its first control
  // flag has to go. The second control and the corner flag concern the unchanged end and must
  // survive.
  w.Path();
  int sub = w.Subpath({0, 100, 0, 100});
  w.Style(FK_COLOR);
  w.Start(0, 0);
  int point = w.LineTo(50, 0);
  int curve = w.Curve(60, 0, 90, 10, 100, 100, PF_CONTROL1_ACTIVE | PF_CONTROL2_ACTIVE | PF_CORNER);
  w.CloseAll();
  int length = w.length();
  uint16_t done = 0;
  EXPECT_EQ(DeleteAtom(w.object(), w.at(point), &done), 4);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(w.length(), length - 4);
  // The subpath is the object's only child, so its length must be the object's length less the
  // object header. A deletion that shortened just one of the two would break this.
  EXPECT_EQ(AtomLength(w.at(sub)), length - 4 - kInstHeaderWords);
  // The curve moved down by the four words of the deleted line-to.
  const uint16_t* moved = w.at(curve - 4);
  EXPECT_EQ(AtomTypeByte(moved), AT_CURVE_TO);
  EXPECT_EQ(AtomFlagByte(moved), PF_CONTROL2_ACTIVE | PF_CORNER);
  EXPECT_EQ(AtomShort(moved, kCurveEndX), 100);

  // The last child goes as well; the container's own start is no child.
  EXPECT_EQ(DeleteAtom(w.object(), w.at(curve - 4), &done), kCurveWords);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(DeleteAtom(w.object(), w.at(sub), &done), 0);
  EXPECT_EQ(done, 0);
  // The object's end is a valid place to insert, but there is no atom there to delete.
  EXPECT_EQ(DeleteAtom(w.object(), w.at(w.length()), &done), 0);
  EXPECT_TRUE(ObjectIsWellFormed(w.object()));
}

// --------------------------------------------------- InsertTopAtom, DeleteTopAtom

TEST_F(AtomEdit, TopAtomsGoInAndOutAtTopLevelBoundaries) {
  TwoSubpaths t = BuildTwoSubpaths(w);
  const std::vector<uint16_t> before = w.words();
  // Built without an enclosing object, so the envelope's own header is the first word and
  // e.object() can be passed directly as the atom to insert. Its length includes the mesh and the
  // point inside it.
  ObjectWriter e;
  e.Envelope(AT_WARP, {0, 100, 0, 100});
  e.Mesh({0, 100, 0, 100});
  e.Move(0, 100);
  e.CloseAll();
  const uint16_t* envelope = e.object();
  const uint16_t words = AtomLength(envelope);

  uint16_t done = 0;
  // The object's end and a point inside an atom are not boundaries.
  EXPECT_EQ(InsertTopAtom(w.object(), w.at(w.length()), envelope, &done), words);
  // InsertTopAtom returned the atom's size although it wrote nothing, unlike InsertAtom, which
  // returns 0. A caller has to look at done to know whether the object grew; a refusal for size
  // does return 0.
  EXPECT_EQ(done, 0);
  EXPECT_EQ(InsertTopAtom(w.object(), w.at(t.start), envelope, &done), words);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(w.words(), before);

  // In front of the first subpath, the usual place for an envelope in these tests; both subpaths
  // move up whole, and neither changes its length.
  EXPECT_EQ(InsertTopAtom(w.object(), w.at(kInstHeaderWords), envelope, &done), words);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(w.length(), int(before.size()) + words);
  EXPECT_EQ(AtomTypeByte(w.at(kInstHeaderWords)), AT_WARP);
  EXPECT_EQ(AtomTypeByte(w.at(kInstHeaderWords + words)), AT_SUBPATH);
  EXPECT_TRUE(ObjectIsWellFormed(w.object()));

  // One word into the envelope is no atom start, so nothing is removed.
  EXPECT_EQ(DeleteTopAtom(w.object(), w.at(kInstHeaderWords + 1), &done), 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(DeleteTopAtom(w.object(), w.at(kInstHeaderWords), &done), words);
  EXPECT_EQ(done, 1);
  // Insertion and deletion are exact inverses here, including the object's length.
  EXPECT_EQ(w.words(), before);
}

// ------------------------------------------------------------- bad objects

// Each way an object's lengths can fail to nest. The object is copied into a
// buffer of exactly its length, so that a read past it is caught.
TEST_F(AtomEdit, ObjectsWhoseLengthsDoNotNestAreRefused) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the damage functions capture nothing; each gets
    // the words and the offsets of the intact object.
    void (*damage)(std::vector<uint16_t>& words, const TwoSubpaths& t);
  };
  const Case cases[] = {
      {"subpath longer than the object",
       [](std::vector<uint16_t>& v, const TwoSubpaths& t) {
         SetAtomLength(v.data() + t.second, uint16_t(AtomLength(v.data() + t.second) + 4));
       }},
      {"a child of length 0", [](std::vector<uint16_t>& v, const TwoSubpaths& t) { SetAtomLength(v.data() + t.start, 0); }},
      {"a child running past its subpath",
       [](std::vector<uint16_t>& v, const TwoSubpaths& t) { SetAtomLength(v.data() + t.last, 12); }},
      {"children short of their subpath",
       [](std::vector<uint16_t>& v, const TwoSubpaths& t) {
         SetAtomLength(v.data() + t.first, uint16_t(AtomLength(v.data() + t.first) - 2));
       }},
      {"a point too short for its coordinates",
       [](std::vector<uint16_t>& v, const TwoSubpaths& t) {
         // Two 2-word atoms in place of one point.
         SetAtomLength(v.data() + t.last, 2);
         // The two short atoms fill the four words of the old point, so all lengths still add up.
         // Only a check of the least size for a type can find this damage.
         SetAtomHeader(v.data() + t.last + 2, 0, AT_LINE_TO, 2);
       }},
      {"an object length past the block",
       [](std::vector<uint16_t>& v, const TwoSubpaths&) { SetAtomLength(v.data(), 16300); }},
  };
  TwoSubpaths t = BuildTwoSubpaths(w);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> v = w.words();
    c.damage(v, t);
    // Taken after the damage, so the final comparison shows that the calls neither repaired nor
    // altered the object.
    const std::vector<uint16_t> damaged = v;
    uint16_t* o = v.data();
    EXPECT_FALSE(ObjectIsWellFormed(o));
    uint16_t lineTo[4];
    MakeLineToAtom(lineTo, PackPoint(1, 1), 0);
    uint16_t done = 1;
    // The case with a length of 16300 skips the insertions, as it is already beyond the size that
    // leaves room for four more words.
    if (AtomLength(o) <= kMaxAtomWords - 4) {
      EXPECT_EQ(InsertAtom(o, o + t.start + 4, lineTo, &done), 0);
      EXPECT_EQ(done, 0);
      // The return value is left unchecked because it can be the atom's size even when nothing was
      // inserted; done is the reliable answer. An actual insertion would also write past the
      // vector, which has no spare room.
      InsertTopAtom(o, o + t.second, lineTo, &done);
      EXPECT_EQ(done, 0);
    }
    EXPECT_EQ(DeleteAtom(o, o + t.secondStart, &done), 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(DeleteTopAtom(o, o + t.second, &done), 0);
    EXPECT_EQ(InstReplaceAtomFill(o, o + t.fill), 0);
    EXPECT_EQ(PointInsidePathFill(o, 50, 50), 0);
    EXPECT_EQ(RefersToBitmap(o), 0);
    // The accumulated box must stay empty, which shows that OffsetObject refused before it added
    // the box of even one intact subpath.
    Box acc = kEmptyBox;
    OffsetObject(o, PackPoint(10, 10), &acc);
    EXPECT_TRUE(BoxIsEmpty(acc));
    Box b;
    ObjectBounds(o, &b);
    EXPECT_EQ(b, kEmptyBox);
    ObjectBoundsWithLine(o, &b);
    EXPECT_EQ(b, kEmptyBox);
    RecalcObjectBounds(o);
    // One comparison after all the calls covers the whole list: none of them, including the ones
    // with no return value, may have written a word.
    EXPECT_EQ(v, damaged);
  }
}

TEST_F(AtomEdit, FindWalksStopAtTheGivenEnd) {
  TwoSubpaths t = BuildTwoSubpaths(w);
  std::vector<uint16_t> v = w.words();
  const uint16_t* o = v.data();
  const uint16_t* end = o + v.size();
  // The search starts at a top-level atom and looks among that container's children, so it returns
  // an atom inside the first subpath, not a top-level one.
  EXPECT_EQ(FindLineStyleAtom(o + kInstHeaderWords, end), o + t.style);
  EXPECT_EQ(FindFillAtom(o + kInstHeaderWords, end), o + t.fill);
  EXPECT_EQ(FindFillAtom(o + t.second, end), o + t.second + kSubpathHeaderWords + kLineStyleWords);
  // The end cuts the first subpath short: the walk gives up instead of reading on.
  EXPECT_EQ(FindFillAtom(o + kInstHeaderWords, o + t.style), nullptr);
  // A child of length 0 ends the search.
  SetAtomLength(v.data() + t.style, 0);
  // The fill lies directly behind the style atom, and with a style length of 0 there is no step
  // that would reach it. Returning null also shows that the walk does not loop there forever.
  EXPECT_EQ(FindFillAtom(o + kInstHeaderWords, end), nullptr);
}

// The object is an envelope, a subpath with neither style nor fill, and a subpath with both.
// Skipping the envelope is allowed, but an answer from the last subpath would give the first one
// attributes it does not have.
TEST_F(AtomEdit, FindPassesAnEnvelopeAndStopsAtAContainerWithout) {
  w.Path();
  w.Envelope(AT_PERSPECTIVE, {0, 10, 0, 10});
  w.Mesh({0, 10, 0, 10});
  w.Close();
  int first = w.Subpath({0, 10, 0, 10});
  w.Move(0, 0);
  w.Close();
  w.Subpath({0, 10, 0, 10});
  w.Style(FK_COLOR);
  w.Fill(FK_COLOR);
  w.CloseAll();
  const uint16_t* end = w.at(w.length());
  // The first subpath has neither: the search does not go on to the second.
  EXPECT_EQ(FindLineStyleAtom(w.at(kInstHeaderWords), end), nullptr);
  EXPECT_EQ(FindFillAtom(w.at(first), end), nullptr);
}

// ----------------------------------------------------- attributes from atoms

TEST_F(AtomEdit, LineAttributesFromAStyleAtom) {
  ObjectWriter a;
  int style = a.Style(FK_COLOR);
  uint16_t* s = a.at(style);
  SetAtomWord(s, kLineWidth, 40);
  // Cap and join share one byte: the cap is in the low two bits and the join above them. 1 | 2 <<
  // 2 is 9, which must come out as cap 1 and join 2.
  SetAtomByte(s, kLineCapJoinByte, 1 | 2 << 2);
  SetAtomByte(s, kLineStartEndByte, 3);
  SetAtomByte(s, kLineEndEndByte, 4);
  const uint8_t dash[8] = {16, 16, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) SetAtomByte(s, kLineDashByte + i, dash[i]);
  SetAtomByte(s, kLineColorDisplayByte + 2, 200);  // red
  SetLineAttributesFromAtom(s);
  // A reference to the global state, so the same name shows the new values after the second call
  // below.
  const AttributeState& c = CurrentAttributes;
  EXPECT_EQ(c.lineKind, FK_COLOR);
  EXPECT_EQ(c.lineWidth, 40);
  EXPECT_EQ(c.cap, 1);
  EXPECT_EQ(c.join, 2);
  EXPECT_EQ(c.startEnd, 3);
  EXPECT_EQ(c.endEnd, 4);
  EXPECT_EQ(std::memcmp(c.dash, dash, 8), 0);
  EXPECT_EQ(AtomByte(c.lineColour, kColorDisplayByte + 2), 200);
  // The dash 16, 16 followed by zeros also selects the matching menu command, so the menu follows
  // the atom and not the last choice made in it.
  EXPECT_EQ(CurrentLineStyleCommand, CMD_LINE_16_16);

  // A textured stroke: its effect is taken and the colour atom is plain.
  int textured = a.Style(FK_TEXTURE);
  uint16_t* t = a.at(textured);
  SetAtomWord(t, kLineEffectCode, LE_CONFETTI);
  // The last of the eight parameter bytes the test touches by index 0 to 7, to show that the copy
  // reaches that far.
  SetAtomByte(t, kLineEffectParamsByte + 7, 99);
  // A zero first dash byte means a solid line, which moves the command away from the one left by
  // the first half of the test.
  SetAtomByte(t, kLineDashByte, 0);
  SetLineAttributesFromAtom(t);
  EXPECT_EQ(c.lineKind, FK_TEXTURE);
  EXPECT_EQ(AtomFlagByte(c.lineColour), FK_COLOR);
  EXPECT_EQ(AtomWord(c.lineEffect, kLineEffectCode), LE_CONFETTI);
  EXPECT_EQ(AtomByte(c.lineEffect, kLineEffectParamsByte + 7), 99);
  EXPECT_EQ(CurrentLineStyleCommand, CMD_LINE_SOLID);
}

// Short initialisers leave the remaining dash bytes 0, and those zeros are part of the pattern. A
// first byte of 0 is solid whatever follows, as {0, 9, 9} shows; a known start with extra bytes,
// such as {16, 16, 4}, gives 427 like any other unlisted pattern.
TEST_F(AtomEdit, DashPatternsNameTheirMenuCommands) {
  struct Case {
    uint8_t dash[8];
    uint16_t command;
  } cases[] = {
      {{0, 9, 9}, 420},        {{32, 16}, 421},          {{16, 16}, 422},    {{8, 8}, 423},
      {{4, 4}, 424},           {{8, 32}, 425},           {{48, 8, 8, 8}, 426}, {{16, 16, 4}, 427},
      {{48, 8, 8, 8, 8}, 427}, {{2, 2}, 427},
  };
  // The first dash byte is printed as an int, because a uint8_t would appear as a character.
  for (const Case& c : cases) EXPECT_EQ(DashPatternToCommand(c.dash), c.command) << int(c.dash[0]);
}

TEST_F(AtomEdit, FillAttributesFromFillAtoms) {
  AttributeState& s = CurrentAttributes;
  // A gradient with its two colours.
  ObjectWriter a;
  // Fill writes the gradient's parameter atom with its two colour atoms behind it, so the colours
  // lie at kGradientWords and one solid fill further on.
  int g = a.Fill(FK_GRADIENT);
  SetAtomWord(a.at(g), kGradAngle, 450);
  SetAtomByte(a.at(g + kGradientWords), kColorDisplayByte, 11);
  SetAtomByte(a.at(g + kGradientWords + kSolidFillWords), kColorDisplayByte, 22);
  // The second argument is the end of the words that may be read; here it lies behind the last
  // colour, so both are in reach.
  SetFillAttributesFromAtom(a.at(g), a.at(a.n));
  EXPECT_EQ(s.fillKind, FK_GRADIENT);
  EXPECT_EQ(AtomWord(s.gradient, kGradAngle), 450);
  EXPECT_EQ(AtomByte(s.startColour, kColorDisplayByte), 11);
  EXPECT_EQ(AtomByte(s.endColour, kColorDisplayByte), 22);

  // A texture with one colour changes only the start colour.
  InitAttributeDefaults();
  ObjectWriter b;
  int tex = b.Raw(FK_TEXTURE, AT_FILL, kTextureWords);
  SetAtomWord(b.at(tex), kTexColorCount, 1);
  SetAtomWord(b.at(tex), kTexStyle, 5);
  int c1 = b.Raw(FK_COLOR, AT_FILL, kSolidFillWords);
  SetAtomByte(b.at(c1), kColorDisplayByte, 33);
  // A second colour is really there, with a different value, so the unchanged end colour proves
  // that the count in the texture atom decides and not the atoms that follow.
  int c2 = b.Raw(FK_COLOR, AT_FILL, kSolidFillWords);
  SetAtomByte(b.at(c2), kColorDisplayByte, 44);
  uint16_t endBefore[kSolidFillWords];
  std::memcpy(endBefore, s.endColour, sizeof endBefore);
  SetFillAttributesFromAtom(b.at(tex), b.at(b.n));
  EXPECT_EQ(s.fillKind, FK_TEXTURE);
  EXPECT_EQ(AtomWord(s.texture, kTexStyle), 5);
  EXPECT_EQ(AtomByte(s.startColour, kColorDisplayByte), 33);
  EXPECT_EQ(std::memcmp(s.endColour, endBefore, sizeof endBefore), 0);

  // A radial whose colours lie past the end: the parameters are taken, the
  // colours are not read.
  InitAttributeDefaults();
  // The vector holds the radial's parameter atom and nothing else, so a read of a colour behind it
  // would leave the allocation.
  std::vector<uint16_t> radial(kRadialWords);
  SetAtomHeader(radial.data(), FK_RADIAL, AT_FILL, kRadialWords);
  SetAtomWord(radial.data(), kRadSteps, 12);
  uint16_t startBefore[kSolidFillWords];
  std::memcpy(startBefore, s.startColour, sizeof startBefore);
  SetFillAttributesFromAtom(radial.data(), radial.data() + radial.size());
  EXPECT_EQ(s.fillKind, FK_RADIAL);
  EXPECT_EQ(AtomWord(s.radial, kRadSteps), 12);
  EXPECT_EQ(std::memcmp(s.startColour, startBefore, sizeof startBefore), 0);

  // A plain colour, a pattern, and nothing at all.
  ObjectWriter d;
  int named = d.Raw(FK_NAMED_258, AT_FILL, kSolidFillWords);
  SetAtomByte(d.at(named), kColorDisplayByte + 3, 77);
  SetFillAttributesFromAtom(d.at(named), d.at(d.n));
  EXPECT_EQ(s.fillKind, FK_NAMED_258);
  EXPECT_EQ(AtomByte(s.startColour, kColorDisplayByte + 3), 77);
  // A pattern carries its data in one atom of 14 words and needs no colour atoms; it goes to
  // CurrentPatternFill and not into the attribute state.
  int pattern = d.Raw(FK_PATTERN, AT_FILL, 14);
  SetAtomWord(d.at(pattern), kPatternBox, 1234);
  SetFillAttributesFromAtom(d.at(pattern), d.at(d.n));
  EXPECT_EQ(s.fillKind, FK_PATTERN);
  EXPECT_EQ(AtomLength(CurrentPatternFill), 14);
  EXPECT_EQ(AtomWord(CurrentPatternFill, kPatternBox), 1234);
  SetFillAttributesFromAtom(nullptr, nullptr);
  // A null atom changes nothing, so the kind set by the pattern above is still current.
  EXPECT_EQ(s.fillKind, FK_PATTERN);
}

// ---------------------------------------------------------- replacing fills

// The kinds of the type-20 atoms of a container, in order.
std::vector<int> FillKinds(const uint16_t* container) {
  // Walks the children of a path's subpath by their lengths. The container must be well formed,
  // since a child of length 0 would keep the loop in place.
  std::vector<int> kinds;
  for (int at = kSubpathHeaderWords; at < AtomLength(container); at += AtomLength(container + at))
    if (AtomTypeByte(container + at) == AT_FILL) kinds.push_back(AtomFlagByte(container + at));
  return kinds;
}

// Replacing has to remove the old parameter atom together with its colours and write the full set
// for the new kind. Gradient to plain colour therefore shrinks three atoms to one, and plain
// colour to gradient grows one to three.
TEST_F(AtomEdit, ReplacingAFillWithEveryKind) {
  struct Case {
    uint16_t from;
    uint16_t to;
    std::vector<int> kinds;
  } cases[] = {
      {FK_COLOR, FK_GRADIENT, {FK_GRADIENT, FK_COLOR, FK_COLOR}},
      {FK_GRADIENT, FK_COLOR, {FK_COLOR}},
      {FK_RADIAL, FK_TEXTURE, {FK_TEXTURE, FK_COLOR, FK_COLOR}},
      {FK_TEXTURE, FK_NONE, {FK_NONE}},
      {FK_NONE, FK_PATTERN, {FK_PATTERN}},
      {FK_PATTERN, FK_NAMED_259, {FK_NAMED_259}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    InitAttributeDefaults();
    ObjectWriter o;
    o.Path();
    int sub = o.Subpath({0, 100, 0, 100});
    o.Style(FK_COLOR);
    int fill = o.Fill(int16_t(c.from));
    o.Move(0, 0);
    o.LineTo(100, 100);
    o.CloseAll();
    // Set after the object is built, because the current kind selects the replacement and not the
    // fill already written; the other attributes stay at their defaults.
    CurrentAttributes.fillKind = c.to;
    EXPECT_EQ(InstReplaceAtomFill(o.object(), o.at(fill)), 1);
    EXPECT_EQ(FillKinds(o.at(sub)), c.kinds);
    EXPECT_TRUE(ObjectIsWellFormed(o.object()));
    // With a single subpath, this equality fails if the changes in size were added to only one of
    // the two lengths.
    EXPECT_EQ(AtomLength(o.object()), AtomLength(o.at(sub)) + kInstHeaderWords);
    // The points are still behind the fill.
    EXPECT_EQ(AtomTypeByte(o.at(o.length() - 4)), AT_LINE_TO);
  }
}

TEST_F(AtomEdit, ReplacementThatCannotBeWrittenKeepsTheOldFill) {
  TwoSubpaths t = BuildTwoSubpaths(w);
  const std::vector<uint16_t> before = w.words();
  // A current fill of a kind that has no atoms.
  CurrentAttributes.fillKind = 5;
  size_t mark = trace.Mark();
  EXPECT_EQ(InstReplaceAtomFill(w.object(), w.at(t.fill)), 0);
  EXPECT_EQ(trace.Since(mark), "Geez, INSTUTIL can't replace ATOMFILL of this type 5\r\n");
  EXPECT_EQ(w.words(), before);
  // A replacement that would outgrow the block.
  ObjectWriter big;
  // A gradient puts two colour atoms and its parameters where one colour atom was. The extra
  // colour alone makes 16253 + 7 = 16260 words, above the 16256 that the size test accepts.
  BuildObjectOfWords(big, 16253);
  const std::vector<uint16_t> bigBefore = big.words();
  CurrentAttributes.fillKind = FK_GRADIENT;
  // Style and fill are the first two children in the built object, so the fill starts right behind
  // the style atom.
  int fill = kInstHeaderWords + kSubpathHeaderWords + kLineStyleWords;
  EXPECT_EQ(InstReplaceAtomFill(big.object(), big.at(fill)), 0);
  EXPECT_EQ(big.words(), bigBefore);
  EXPECT_EQ(MessageBoxJournal().size(), 1u);
  // Not a fill atom of the object.
  mark = trace.Mark();
  EXPECT_EQ(InstReplaceAtomFill(w.object(), w.at(t.start)), 0);
  EXPECT_EQ(trace.Since(mark), "Couldn't delete ATOMFILL from routine in INSTUTIL\r\n");
  // Another kind without atoms, this time through the insertion routine called directly, which
  // reports the kind in the same words as the replacement does.
  CurrentAttributes.fillKind = 3;
  mark = trace.Mark();
  EXPECT_EQ(InstInsertAtomFill(w.object(), w.at(t.fill)), 0);
  EXPECT_EQ(trace.Since(mark), "Geez, INSTUTIL can't replace ATOMFILL of this type 3\r\n");
  EXPECT_EQ(w.words(), before);
}

TEST_F(AtomEdit, FillColoursGoInOrderAndComeOutUpToAKindZero) {
  AttributeState& s = CurrentAttributes;
  uint16_t* colours[4] = {s.startColour, s.endColour, s.thirdColour, s.fourthColour};
  // Gives the four colours the marks 1 to 4, so the order in which they are written can be read
  // back.
  for (int i = 0; i < 4; ++i) SetAtomByte(colours[i], kColorDisplayByte, uint8_t(i + 1));
  w.Path();
  int sub = w.Subpath({0, 0, 0, 0});
  int params = w.Raw(FK_GRADIENT, AT_FILL, kGradientWords);
  w.Move(0, 0);
  w.CloseAll();
  // Asks for six colours where the attributes hold four. The call succeeds and writes four, so the
  // container ends with five fill atoms, the parameters included.
  EXPECT_EQ(InstInsertFillColours(w.object(), w.at(params), 6), 1);
  std::vector<int> shown;
  // Seven words is the size of one colour atom, so this steps from colour to colour behind the
  // parameters.
  for (int i = 0; i < 4; ++i) shown.push_back(AtomByte(w.at(params + kGradientWords + 7 * i), kColorDisplayByte));
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(FillKinds(w.at(sub)).size(), 5u);

  // The third colour made kind 0: deletion stops in front of it.
  SetAtomFlagByte(w.at(params + kGradientWords + 14), FK_NONE);
  // Asked to delete four colours, it removes the parameters and the first two, then stops at the
  // third because its kind is 0. That one and the fourth stay, although neither was inserted as
  // part of another fill.
  EXPECT_EQ(InstDeleteFillAtoms(w.object(), w.at(params), 4), 1);
  EXPECT_EQ(FillKinds(w.at(sub)), (std::vector<int>{FK_NONE, FK_COLOR}));
  EXPECT_TRUE(ObjectIsWellFormed(w.object()));
}

// ------------------------------------------------------ FillAtomMatchesColor

ColorRecord RecordOfCurrentFill(uint16_t kind) {
  // Builds a palette entry from the same attributes the ObjectWriter's atoms are compared with, so
  // an unchanged entry matches and each case has to introduce its own difference. All parts are
  // filled in whatever the kind, so a case can also show that parts foreign to its kind are
  // ignored.
  const AttributeState& s = CurrentAttributes;
  ColorRecord r{};
  r.kind = kind;
  std::memcpy(r.start, s.startColour, sizeof r.start);
  std::memcpy(r.end, s.endColour, sizeof r.end);
  std::memcpy(r.gradient, s.gradient, sizeof r.gradient);
  std::memcpy(r.radial, s.radial, sizeof r.radial);
  std::memcpy(r.texture, s.texture, sizeof r.texture);
  std::memcpy(r.pattern, CurrentPatternFill, sizeof r.pattern);
  std::memcpy(r.texturedLine, s.lineEffect, sizeof r.texturedLine);
  return r;
}

// The cases separate what counts from what does not: display colours, angle, shape and effect
// parameters must agree, while the colour value byte, a gradient's start blend and a radial's
// centre may differ. Without a fill, the colours are not compared at all.
TEST_F(AtomEdit, FillMatchesThePaletteEntryItShows) {
  struct Case {
    const char* name;
    uint16_t atomKind;  // the fill written (16: a textured line style)
    uint16_t recordKind;
    void (*change)(ColorRecord& r);
    int match;
  } cases[] = {
      {"same colour", FK_COLOR, FK_COLOR, [](ColorRecord&) {}, 1},
      {"other colour", FK_COLOR, FK_COLOR, [](ColorRecord& r) { SetAtomByte(r.start, kColorDisplayByte + 1, 41); }, 0},
      {"colour value ignored", FK_COLOR, FK_COLOR, [](ColorRecord& r) { SetAtomByte(r.start, kColorValueByte, 9); }, 1},
      {"other kind", FK_COLOR, FK_NAMED_259, [](ColorRecord&) {}, 0},
      {"no fill", FK_NONE, FK_NONE, [](ColorRecord& r) { SetAtomByte(r.start, kColorDisplayByte, 1); }, 1},
      {"gradient start blend", FK_GRADIENT, FK_GRADIENT, [](ColorRecord& r) { SetAtomWord(r.gradient, kGradStartBlend, 7); }, 1},
      {"gradient angle", FK_GRADIENT, FK_GRADIENT, [](ColorRecord& r) { SetAtomWord(r.gradient, kGradAngle, 7); }, 0},
      {"gradient end colour", FK_GRADIENT, FK_GRADIENT, [](ColorRecord& r) { SetAtomByte(r.end, kColorDisplayByte, 5); }, 0},
      {"radial centre", FK_RADIAL, FK_RADIAL, [](ColorRecord& r) { SetAtomWord(r.radial, kRadCentreX, 50); }, 1},
      {"radial shape", FK_RADIAL, FK_RADIAL, [](ColorRecord& r) { SetAtomByte(r.radial, kRadShapeByte, 3); }, 0},
      {"texture parameter", FK_TEXTURE, FK_TEXTURE, [](ColorRecord& r) { SetAtomByte(r.texture, kTexParamsByte + 5, 1); }, 0},
      {"texture start colour", FK_TEXTURE, FK_TEXTURE, [](ColorRecord& r) { SetAtomByte(r.start, kColorDisplayByte, 9); }, 0},
      {"texture same", FK_TEXTURE, FK_TEXTURE, [](ColorRecord&) {}, 1},
      {"pattern tile box", FK_PATTERN, FK_PATTERN, [](ColorRecord& r) { SetAtomWord(r.pattern, kPatternBox, 3); }, 0},
      {"pattern same", FK_PATTERN, FK_PATTERN, [](ColorRecord&) {}, 1},
      {"line effect", FK_LINE_EFFECT, FK_LINE_EFFECT, [](ColorRecord&) {}, 1},
      {"line effect code", FK_LINE_EFFECT, FK_LINE_EFFECT, [](ColorRecord& r) { SetAtomWord(r.texturedLine, kLineEffectCode, 100); }, 0},
      {"kinds that never match", FK_COLOR, 5, [](ColorRecord&) {}, 0},
      {"kinds past 17", FK_COLOR, 18, [](ColorRecord&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectWriter a;
    // A line effect is held in a style atom and not in a fill, so that kind needs an atom of the
    // other type to compare with.
    int at = c.atomKind == FK_LINE_EFFECT ? a.Style(FK_TEXTURE) : a.Fill(int16_t(c.atomKind));
    ColorRecord r = RecordOfCurrentFill(c.recordKind);
    c.change(r);
    EXPECT_EQ(FillAtomMatchesColor(a.at(at), a.at(a.n), &r), c.match);
  }
  // A gradient cut off before its colours does not match and reads no further.
  std::vector<uint16_t> alone(CurrentAttributes.gradient, CurrentAttributes.gradient + kGradientWords);
  ColorRecord r = RecordOfCurrentFill(FK_GRADIENT);
  // The parameters agree with the entry, so only the missing colours can cause the 0; the exact
  // size of the vector makes a read beyond them detectable.
  EXPECT_EQ(FillAtomMatchesColor(alone.data(), alone.data() + alone.size(), &r), 0);
}

// ------------------------------------------------------- PointInsidePathFill

// A contour: its start type and its vertices.
struct Contour {
  // AT_START_POINT adds an edge from the last vertex back to the first; with AT_MOVE_TO only the
  // edges written out count.
  uint8_t startType;
  std::vector<CoordPoint> points;
};

// Rounds a quotient to the nearest whole number with halves away from zero, in integers
// throughout. 5 / 2 gives (10 + 2) / 4 = 3, and -5 / 2 gives -3, where a plain floor of the second
// would go the other way on the half.
int RoundHalfAway(int64_t num, int64_t den) {
  // Moves the sign into the numerator, since the formulas below need a positive divisor; downward
  // edges arrive with a negative one.
  if (den < 0) num = -num, den = -den;
  int64_t twice = 2 * num;
  // floor((2 num + den) / (2 den)) for halves upward, mirrored below zero.
  if (num >= 0) return int((twice + den) / (2 * den));
  return -int((-twice + den) / (2 * den));
}

// The plain even-odd count: a segment crosses when y lies in its half-open
// range [lower, upper) and the rounded crossing lies at or left of x.
int CountCrossings(CoordPoint a, CoordPoint b, int x, int y) {
  int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
  // Horizontal edges leave here, because for them lo equals hi and no y lies in the range; that
  // also keeps the division below from having a zero divisor. The half-open range makes a vertex
  // between two rising edges count once and not twice.
  if (y < lo || y >= hi || std::min(a.x, b.x) > x) return 0;
  // The crossing's x times the edge's height, in 64 bits so that products of coordinates do not
  // overflow. For (0, 0) to (50, 100) at y = 25 it is 1250, and 1250 / 100 rounds from 12.5 to 13:
  // a point at x = 13 counts the edge, one at 12 does not.
  int64_t num = int64_t{a.x} * (b.y - a.y) + int64_t{y - a.y} * (b.x - a.x);
  return RoundHalfAway(num, b.y - a.y) <= x ? 1 : 0;
}

int BruteForceInside(const std::vector<Contour>& contours, int x, int y) {
  int crossings = 0;
  for (const Contour& c : contours) {
    for (size_t i = 1; i < c.points.size(); ++i) crossings += CountCrossings(c.points[i - 1], c.points[i], x, y);
    if (c.startType == AT_START_POINT) crossings += CountCrossings(c.points.back(), c.points.front(), x, y);
  }
  // Crossings of all contours are added before the parity is taken, which is what turns an inner
  // contour into a hole.
  return crossings & 1;
}

// Puts all contours into one subpath, as PointInsidePathFill looks at the first subpath only. The
// stored box stays at zeros, so the tests also require that the answer does not depend on it.
void WritePolygonPath(ObjectWriter& o, const std::vector<Contour>& contours) {
  o.Path();
  o.Subpath({0, 0, 0, 0});
  o.Style(FK_COLOR);
  o.Fill(FK_COLOR);
  for (const Contour& c : contours) {
    if (c.startType == AT_START_POINT)
      o.Start(c.points[0].x, c.points[0].y);
    else
      o.Move(c.points[0].x, c.points[0].y);
    for (size_t i = 1; i < c.points.size(); ++i) o.LineTo(c.points[i].x, c.points[i].y);
  }
  o.CloseAll();
}

TEST_F(AtomEdit, InsideWorkedCases) {
  // An open triangle closes itself; a closed one that does not return to its
  // start lacks its third edge.
  for (uint8_t start : {AT_START_POINT, AT_MOVE_TO}) {
    ObjectWriter o;
    WritePolygonPath(o, {{start, {{0, 0}, {100, 0}, {50, 100}}}});
    // At y = 20 the right edge crosses at x = 90, beyond 50, so only the edge back to the start
    // can count: it crosses at x = 10. With it there is one crossing, without it none.
    EXPECT_EQ(PointInsidePathFill(o.object(), 50, 20), start == AT_START_POINT ? 1 : 0);
  }
  // One vertical edge: its lower end counts, its upper end does not.
  ObjectWriter edge;
  WritePolygonPath(edge, {{AT_MOVE_TO, {{0, 0}, {0, 100}}}});
  EXPECT_EQ(PointInsidePathFill(edge.object(), 50, 0), 1);
  EXPECT_EQ(PointInsidePathFill(edge.object(), 50, 100), 0);
  EXPECT_EQ(PointInsidePathFill(edge.object(), -1, 50), 0);
  // A square with a hole: left and bottom edges are inside, right and top are not.
  ObjectWriter holed;
  WritePolygonPath(holed, {{AT_START_POINT, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
                           {AT_START_POINT, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}}});
  // The answers follow from counting edges at or left of the point. At y = 50 they stand at x = 0,
  // 40, 60 and 100: x = 40 has two and is outside, x = 60 has three and is inside, x = 100 has
  // four and is outside.
  struct Probe {
    Coord x, y;
    int inside;
  } probes[] = {{10, 10, 1}, {50, 50, 0}, {0, 50, 1}, {100, 50, 0}, {50, 0, 1}, {50, 100, 0},
                {0, 0, 1},   {100, 100, 0}, {40, 50, 0}, {60, 50, 1}, {-5, 50, 0}, {150, 50, 0}};
  for (const Probe& p : probes) EXPECT_EQ(PointInsidePathFill(holed.object(), p.x, p.y), p.inside) << p.x << "," << p.y;
}

TEST_F(AtomEdit, InsideOnlyTheFirstSubpathAndOnlyWhenFilled) {
  w.Path();
  w.Subpath({0, 100, 0, 100});
  w.Style(FK_COLOR);
  int fill = w.Fill(FK_COLOR);
  w.Start(0, 0);
  w.LineTo(100, 0);
  w.LineTo(100, 100);
  w.Close();
  w.Subpath({200, 300, 0, 100});
  w.Fill(FK_COLOR);
  w.Start(200, 0);
  w.LineTo(300, 0);
  w.LineTo(300, 100);
  w.CloseAll();
  // The start point closes the triangle with the diagonal, which crosses y = 10 at x = 10; the
  // edge at x = 100 lies to the right of 90, leaving one crossing.
  EXPECT_EQ(PointInsidePathFill(w.object(), 90, 10), 1);
  EXPECT_EQ(PointInsidePathFill(w.object(), 290, 10), 0);
  SetAtomFlagByte(w.at(fill), FK_NONE);
  // The point at x = 290 lies in the second subpath, which is still filled. Its 0 shows that an
  // unfilled first subpath does not make the search go on.
  for (Coord x : {Coord(90), Coord(50), Coord(290)}) EXPECT_EQ(PointInsidePathFill(w.object(), x, 10), 0);

  ObjectWriter text;
  text.Text();
  text.Line({0, 10, 0, 10});
  text.CloseAll();
  size_t mark = trace.Mark();
  EXPECT_EQ(PointInsidePathFill(text.object(), 5, 5), 0);
  EXPECT_EQ(trace.Since(mark), "errant call to PointInsidePathFill() with INSTTEXT\r\n");
}

TEST_F(AtomEdit, InsideMatchesABruteForceCountOnRandomPolygons) {
  // A fixed seed, so a failure comes back on the next run with the same standard library, and the
  // round number in the message leads to the polygon.
  std::mt19937 rng(1234);
  auto coord = [&](int lo, int hi) { return Coord(std::uniform_int_distribution<int>(lo, hi)(rng)); };
  for (int round = 0; round < 300; ++round) {
    std::vector<Contour> contours;
    int contourCount = 1 + round % 3;
    // Small ranges make many shared heights, vertices on rays and points on edges.
    int span = round % 2 ? 12 : 3000;
    for (int c = 0; c < contourCount; ++c) {
      Contour k;
      k.startType = coord(0, 1) ? AT_START_POINT : AT_MOVE_TO;
      int n = coord(2, 9);
      for (int i = 0; i < n; ++i) k.points.push_back({coord(-span, span), coord(-span, span)});
      // About half of the move-to contours return to their start by an explicit vertex; the others
      // stay open and lack their last edge.
      if (k.startType == AT_MOVE_TO && coord(0, 1)) k.points.push_back(k.points.front());
      contours.push_back(k);
    }
    ObjectWriter o;
    WritePolygonPath(o, contours);
    std::vector<CoordPoint> probes;
    for (const Contour& k : contours)
      for (size_t i = 0; i < k.points.size(); ++i) {
        // The modulo also takes in the edge from the last vertex to the first, even for open
        // contours, where points along the missing edge are useful probes too.
        CoordPoint a = k.points[i], b = k.points[(i + 1) % k.points.size()];
        probes.push_back(a);
        // Whole-unit points along the edge.
        int g = std::gcd(std::abs(b.x - a.x), std::abs(b.y - a.y));
        // The greatest common divisor g is the number of whole-unit steps along the edge: for a
        // difference of (12, 8) it is 4, with inner points every (3, 2). At 1 there are none. Long
        // edges are sampled in steps of g / 4 to limit the number of probes.
        if (g > 1)
          for (int s = 1; s < g; s += std::max(1, g / 4))
            probes.push_back({Coord(a.x + (b.x - a.x) / g * s), Coord(a.y + (b.y - a.y) / g * s)});
      }
    // The range goes two units past the polygon's span, so some points fall just outside on each
    // side.
    for (int i = 0; i < 30; ++i) probes.push_back({coord(-span - 2, span + 2), coord(-span - 2, span + 2)});
    for (CoordPoint p : probes) {
      ASSERT_EQ(PointInsidePathFill(o.object(), p.x, p.y), BruteForceInside(contours, p.x, p.y))
          << "round " << round << " at " << p.x << "," << p.y;
    }
  }
}

// Both sides must use the same flattening for exact agreement near a curve, so the reference
// flattens with FlattenBezier at level 5. Any other level in PointInsidePathFill could differ by a
// unit close to the outline.
TEST_F(AtomEdit, InsideMatchesABruteForceCountOnRandomCurves) {
  std::mt19937 rng(99);
  auto coord = [&](int span) { return Coord(std::uniform_int_distribution<int>(-span, span)(rng)); };
  for (int round = 0; round < 150; ++round) {
    int span = round % 3 == 0 ? 40 : 4000;
    ObjectWriter o;
    o.Path();
    o.Subpath({0, 0, 0, 0});
    o.Fill(FK_COLOR);
    // The brute force sees each curve as its level-5 flattening.
    Contour flat{AT_START_POINT, {}};
    CoordPoint current{coord(span), coord(span)};
    o.Start(current.x, current.y);
    flat.points.push_back(current);
    int segments = 2 + round % 5;
    for (int s = 0; s < segments; ++s) {
      CoordPoint c1{coord(span), coord(span)}, c2{coord(span), coord(span)}, end{coord(span), coord(span)};
      // Curves and lines take turns, beginning with a curve, so both orders of joining them occur
      // and each has to start from the previous segment's end.
      if (s % 2) {
        o.LineTo(end.x, end.y);
        flat.points.push_back(end);
      } else {
        o.Curve(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
        // Level 5 halves the curve into 2^5 = 32 pieces, which have 33 points. The loop skips the
        // first, because the curve's start is already the last point in the list.
        CoordPoint pts[33];
        FlattenBezier(current, c1, c2, end, 5, pts);
        for (int i = 1; i < 33; ++i) flat.points.push_back(pts[i]);
      }
      current = end;
    }
    o.CloseAll();
    for (int i = 0; i < 60; ++i) {
      // The first 20 probes lie on vertices of the flattened outline, spread evenly over it, where
      // the rounding and the half-open ranges matter most; the other 40 are random.
      CoordPoint p = i < 20 ? flat.points[size_t(i) * flat.points.size() / 20] : CoordPoint{coord(span), coord(span)};
      ASSERT_EQ(PointInsidePathFill(o.object(), p.x, p.y), BruteForceInside({flat}, p.x, p.y))
          << "round " << round << " at " << p.x << "," << p.y;
    }
  }
}

TEST_F(AtomEdit, InsideMapsThroughTheEnvelopeAndPopsItOnEveryExit) {
  for (uint8_t envelope : {AT_WARP, AT_PERSPECTIVE}) {
    for (uint8_t fill : {FK_COLOR, FK_NONE}) {
      SCOPED_TRACE(testing::Message() << int(envelope) << " fill " << int(fill));
      ObjectWriter o;
      o.Path();
      o.Envelope(envelope, {0, 100, 0, 100});
      o.Mesh({0, 100, 0, 100});
      o.Move(0, 100);
      o.Close();
      o.Subpath({0, 100, 0, 100});
      o.Fill(fill);
      o.Start(0, 0);
      o.LineTo(100, 0);
      o.Curve(100, 30, 100, 60, 100, 100);
      o.LineTo(0, 100);
      o.CloseAll();
      // Cleared for each combination, so the counts below cover exactly the two calls that follow.
      WarpCommandJournalClear();
      // The least envelope leaves the points where they are; the answers are
      // those of the plain square.
      EXPECT_EQ(PointInsidePathFill(o.object(), 50, 50), fill == FK_COLOR ? 1 : 0);
      EXPECT_EQ(PointInsidePathFill(o.object(), 150, 50), 0);
      // Checked after both calls: an envelope left on the stack would go on mapping points of
      // later objects.
      EXPECT_EQ(WarpStackDepth(), 0);
      const std::vector<uint16_t>& j = WarpCommandJournal();
      ASSERT_GE(j.size(), 3u);
      EXPECT_EQ(j[0], envelope == AT_WARP ? WC_BUILD_WARP : WC_BUILD_PERSPECTIVE);
      EXPECT_EQ(j[1], WC_ACTIVATE);
      // One pop for each of the two calls, in the unfilled case too, where the function leaves
      // early but has already pushed the envelope.
      EXPECT_EQ(std::count(j.begin(), j.end(), uint16_t(WC_POP)), 2);
      // Points are mapped only when there is a fill to test; without one the answer is known
      // before any point is needed.
      EXPECT_EQ(std::count(j.begin(), j.end(), uint16_t(WC_MAP_POINTS)) > 0, fill == FK_COLOR);
    }
  }
}

// --------------------------------------------------------- object utilities

TEST_F(AtomEdit, RefersToBitmapLooksAtTheSubpathFlags) {
  // The flags go on the second subpath, so a search that stopped at the first would miss them.
  // SF_BITMAP without the colour reference is not enough for a 1.
  struct Case {
    uint8_t type;
    int16_t flags;
    uint16_t refers;
  } cases[] = {{AT_INST, SF_COLOR_REFERENCE | SF_BITMAP, 1}, {AT_INST, SF_BITMAP, 0}, {AT_INSTTEXT, SF_COLOR_REFERENCE, 0}};
  for (const Case& c : cases) {
    ObjectWriter o;
    o.Path();
    o.Subpath({0, 0, 0, 0});
    o.Close();
    o.Subpath({0, 0, 0, 0}, c.flags);
    o.CloseAll();
    // Set after the object has been completed, so the text case differs from a path in its type
    // byte and keeps the same lengths.
    SetAtomTypeByte(o.object(), c.type);
    EXPECT_EQ(RefersToBitmap(o.object()), c.refers);
  }
}

TEST_F(AtomEdit, OffsetMovesEveryPointOfAPath) {
  w.Path();
  int env = w.Envelope(AT_WARP, {0, 100, 0, 100});
  int mesh = w.Mesh({0, 100, 0, 100});
  w.Move(0, 100);
  w.Close();
  int sub = w.Subpath({0, 100, -20, 50});
  int style = w.Style(FK_COLOR);
  int start = w.Start(0, 0);
  int curve = w.Curve(10, 20, 30, 40, 50, 60);
  int bitmap = w.Bitmap(0, 100, -20, 50);
  w.CloseAll();
  const std::vector<uint16_t> before = w.words();
  // Overlaps the moved boxes only in part, so the result has to be a union: -5 and -100 come from
  // here, 107 from the moved boxes, and 97 from the envelope's box, 100 - 3.
  Box acc = {-5, 10, -100, -90};
  OffsetObject(w.object(), PackPoint(7, -3), &acc);
  EXPECT_EQ(StoredBox(w.at(env), kSubpathBox), (Box{7, 107, -3, 97}));
  EXPECT_EQ(StoredBox(w.at(mesh), kMeshBox), (Box{7, 107, -3, 97}));
  EXPECT_EQ(StoredBox(w.at(sub), kSubpathBox), (Box{7, 107, -23, 47}));
  EXPECT_EQ(acc, (Box{-5, 107, -100, 97}));
  EXPECT_EQ(AtomShort(w.at(start), kPointX), 7);
  EXPECT_EQ(AtomShort(w.at(start), kPointY), -3);
  // (10, 20), (30, 40) and (50, 60) moved by (7, -3).
  const int curveWords[6] = {57, 57, 17, 17, 37, 37};
  // The end point is stored before the two control points, so the moved words read 57, 57, then
  // 17, 17 and 37, 37.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(AtomShort(w.at(curve), kCurveEndX + i), curveWords[i]) << i;
  EXPECT_EQ(StoredBox(w.at(bitmap), kBitmapPlacement), (Box{7, 107, -23, 47}));
  // The line style and the bitmap's other words are not coordinates.
  EXPECT_TRUE(std::equal(before.begin() + style, before.begin() + style + kLineStyleWords, w.buf.begin() + style));
  // The word directly behind the four placement coordinates must keep its value, which would show
  // a loop running one word too far.
  EXPECT_EQ(AtomWord(w.at(bitmap), kBitmapPlacement + 4), before[size_t(bitmap + kBitmapPlacement + 4)]);
  // Moving back restores every word; 16-bit coordinates wrap as words do.
  OffsetObject(w.object(), PackPoint(-7, 3), nullptr);
  // The null in the call also shows that the accumulated box is optional.
  EXPECT_EQ(w.words(), before);
}

// A line holds positions in several places: its box, four corners, a reference point and the
// position of each character. All must move together, while the run between them holds no page
// coordinates and must stay word for word the same.
TEST_F(AtomEdit, OffsetMovesATextObjectButNotItsRuns) {
  w.Text();
  int line = w.Line({0, 200, 0, 40}, 5, 6);
  w.Style(FK_COLOR);
  int run = w.Add(MakeTextRunAtom(w.at(w.n), 240, 0, &CurrentFont, 1, 2, 3, 0, 1.0, 0, 0));
  int c1 = w.Char(0, 0, 'A');
  int c2 = w.Char(120, 0, 'B');
  w.CloseAll();
  const std::vector<uint16_t> before = w.words();
  Box acc = kEmptyBox;
  OffsetObject(w.object(), PackPoint(10, -5), &acc);
  EXPECT_EQ(StoredBox(w.at(line), kLineBox), (Box{10, 210, -5, 35}));
  // Started as the empty box, the union must equal the line's box alone; the zeros or extremes of
  // an empty box may not leak into it.
  EXPECT_EQ(acc, (Box{10, 210, -5, 35}));
  // Pairs of x and y: the line's 0 and 200 become 10 and 210, and its 40 and 0 become 35 and -5.
  const int corners[8] = {10, 35, 210, 35, 10, -5, 210, -5};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AtomShort(w.at(line), kLineCorners + i), corners[i]) << i;
  EXPECT_EQ(AtomShort(w.at(line), kLineRefX), 15);
  EXPECT_EQ(AtomShort(w.at(line), kLineRefY), 1);
  EXPECT_EQ(AtomShort(w.at(c1), kCharX), 10);
  EXPECT_EQ(AtomShort(w.at(c1), kCharY), -5);
  EXPECT_EQ(AtomShort(w.at(c2), kCharX), 130);
  EXPECT_TRUE(std::equal(before.begin() + run, before.begin() + run + kTextRunWords, w.buf.begin() + run));
  EXPECT_EQ(AtomWord(w.at(line), kLineSetting), before[size_t(line + kLineSetting)]);
}

TEST_F(AtomEdit, GroupIdsAndTheGroupingCallbacks) {
  // The grouping callbacks deliver their result in the shared atom buffer, so it has to exist
  // before they run.
  ASSERT_EQ(AllocAtomBuffer(), 0u);
  BuildTwoSubpaths(w);
  EXPECT_EQ(SetGroupId(w.object(), 1005), 1005);
  EXPECT_EQ(AtomShort(w.object(), kInstGroupId), 1005);
  uint16_t frame[kLinkFrameWords];
  Coord box[4] = {0, 1, 0, 1};
  MakeLinkFrameAtom(frame, "frame", box, 0);
  const std::vector<uint16_t> frameBefore(frame, frame + kLinkFrameWords);
  // A link frame has no group id in the place where an object keeps it. The 0 and the unchanged
  // words show that the type is checked before the write.
  EXPECT_EQ(SetGroupId(frame, 1005), 0);
  EXPECT_EQ(std::vector<uint16_t>(frame, frame + kLinkFrameWords), frameBefore);

  // The old version kept for undo carries the high bit of its type.
  SetAtomTypeByte(w.object(), AT_INST | 0x80);
  // Taken with the high bit set, so the check at the end shows that the callbacks changed their
  // copy and not this object.
  const std::vector<uint16_t> old = w.words();
  for (bool group : {true, false}) {
    CurrentGroupId = 1042;
    EXPECT_EQ(group ? GroupEditCallback(w.object(), nullptr) : UngroupEditCallback(w.object(), nullptr), 0);
    auto* buffer = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    ASSERT_NE(buffer, nullptr);
    // The first word of the buffer counts the words in use including itself, hence one more than
    // the object; the copied object begins at word 1.
    EXPECT_EQ(AtomWord(buffer, 0), old.size() + 1);
    // The high bit is gone in the copy, which becomes the new live version, while the source keeps
    // it.
    EXPECT_EQ(AtomTypeByte(buffer + 1), AT_INST);
    EXPECT_EQ(AtomShort(buffer + 1, kInstGroupId), group ? 1042 : 0);
    // Behind the object header the copy must be identical; only the type and the group id are
    // meant to differ.
    EXPECT_TRUE(std::equal(old.begin() + kInstHeaderWords, old.end(), buffer + 1 + kInstHeaderWords));
    GlobalUnlock(AtomBuffer);
  }
  EXPECT_EQ(w.words(), old);
  // The lock count is back to 0, so the callbacks released each lock they took on the buffer, as
  // the test does with its own.
  EXPECT_EQ(GlobalFlags(AtomBuffer) & GMEM_LOCKCOUNT, 0);
  FreeAtomBuffer();
}

}  // namespace
