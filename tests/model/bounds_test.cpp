#include "model/bounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "effects/envelope.h"
#include "model/atomedit.h"
#include "model/currentattributes.h"
#include "objectwriter.h"
#include "text/fonts.h"
#include "text/textobject.h"

namespace {

class Bounds : public ::testing::Test {
 protected:
  void SetUp() override {
    InitAttributeDefaults();
    WarpCommandJournalClear();
  }
  ObjectWriter w;
};

TEST_F(Bounds, UnionAndTheTwoEmptyBoxes) {
  Box b = kEmptyBox;
  Box real{-5, 10, 20, 30};
  UnionBox(&b, &real);
  EXPECT_EQ(b, real);
  Box other{-40, -30, 25, 90};
  UnionBox(&b, &other);
  EXPECT_EQ(b, (Box{-40, 10, 20, 90}));
  // The selection's empty box is empty as well and leaves a real box alone.
  UnionBox(&b, &kEmptySelectionBox);
  EXPECT_EQ(b, (Box{-40, 10, 20, 90}));
  EXPECT_TRUE(BoxIsEmpty(kEmptyBox));
  EXPECT_TRUE(BoxIsEmpty(kEmptySelectionBox));
  EXPECT_EQ(kEmptyBox, (Box{Coord(0x7FFF), Coord(0x8001), Coord(0x7FFF), Coord(0x8001)}));
  EXPECT_EQ(kEmptySelectionBox, (Box{Coord(0x7F9E), Coord(0x8062), Coord(0x7F9E), Coord(0x8062)}));
}

TEST_F(Bounds, ObjectBoundsOfEveryRecordKind) {
  // A path of two subpaths: the union of their stored boxes.
  ObjectWriter path;
  path.Path();
  path.Subpath({0, 100, 0, 50});
  path.Close();
  path.Subpath({-20, 10, 40, 80});
  path.CloseAll();
  // A path with an envelope: the envelope's box stands for the subpaths.
  ObjectWriter warped;
  warped.Path();
  warped.Envelope(AT_PERSPECTIVE, {-1, 1, -1, 1});
  warped.Mesh({-1, 1, -1, 1});
  warped.Close();
  warped.Subpath({0, 100, 0, 50});
  warped.CloseAll();
  // A text object of two lines.
  ObjectWriter text;
  text.Text();
  text.Line({0, 200, 0, 40});
  text.Close();
  text.Line({10, 150, -60, -20});
  text.CloseAll();
  // A link frame, a settings record and a deleted record.
  std::vector<uint16_t> frame(kLinkFrameWords);
  Coord frameBox[4] = {3, 4, 5, 6};
  MakeLinkFrameAtom(frame.data(), "frame", frameBox, 0);
  std::vector<uint16_t> settings(8, 0);
  SetAtomHeader(settings.data(), 0, AT_SETTINGS, 8);
  std::vector<uint16_t> deleted(8, 0);
  SetAtomHeader(deleted.data(), 0, AT_DELETED, 8);
  // An empty path.
  ObjectWriter empty;
  empty.Path();
  empty.CloseAll();

  struct Case {
    const char* name;
    const uint16_t* record;
    Box expected;
  } cases[] = {
      {"path", path.object(), {-20, 100, 0, 80}},
      {"enveloped path", warped.object(), {-1, 1, -1, 1}},
      {"text", text.object(), {0, 200, -60, 40}},
      {"link frame", frame.data(), {3, 4, 5, 6}},
      {"settings record", settings.data(), kEmptyBox},
      {"deleted record", deleted.data(), kEmptyBox},
      {"empty path", empty.object(), kEmptyBox},
  };
  for (const Case& c : cases) {
    Box b{1, 2, 3, 4};
    ObjectBounds(c.record, &b);
    EXPECT_EQ(b, c.expected) << c.name;
  }
}

// One subpath of box (0, 100, 0, 50) with a line of the given kind, width and ends.
void BuildLinedPath(ObjectWriter& o, uint8_t kind, uint16_t width, uint8_t startEnd, uint8_t endEnd, bool style = true) {
  o.Path();
  o.Subpath({0, 100, 0, 50});
  if (style) {
    int s = o.Style(kind);
    SetAtomWord(o.at(s), kLineWidth, width);
    SetAtomByte(o.at(s), kLineStartEndByte, startEnd);
    SetAtomByte(o.at(s), kLineEndEndByte, endEnd);
  }
  o.Fill(FK_COLOR);
  o.Move(0, 0);
  o.CloseAll();
}

TEST_F(Bounds, LineWidthAndLineEndsWidenTheBox) {
  struct Case {
    const char* name;
    uint8_t kind;
    uint16_t width;
    uint8_t startEnd, endEnd;
    bool style;
    Box expected;
  } cases[] = {
      {"one point", FK_COLOR, 16, 0, 0, true, {-8, 108, -8, 58}},
      {"arrowhead at the start", FK_COLOR, 16, 3, 0, true, {-80, 180, -80, 130}},
      {"arrowhead at the end", FK_COLOR, 16, 0, 7, true, {-80, 180, -80, 130}},
      {"odd width", FK_COLOR, 15, 0, 0, true, {-7, 107, -7, 57}},
      {"no line", FK_NONE, 16, 3, 3, true, {0, 100, 0, 50}},
      {"no style atom", FK_COLOR, 16, 0, 0, false, {0, 100, 0, 50}},
      {"textured line", FK_TEXTURE, 40, 0, 0, true, {-20, 120, -20, 70}},
      // A margin past the coordinate range stops at its edge.
      {"huge arrowed line", FK_COLOR, 30000, 1, 1, true, {-32767, 32767, -32767, 32767}},
  };
  for (const Case& c : cases) {
    ObjectWriter o;
    BuildLinedPath(o, c.kind, c.width, c.startEnd, c.endEnd, c.style);
    Box b;
    ObjectBoundsWithLine(o.object(), &b);
    EXPECT_EQ(b, c.expected) << c.name;
  }
}

TEST_F(Bounds, LineWidthOfEnvelopesAndTextLines) {
  // The envelope takes the line of the subpath behind it, arrowheads included.
  w.Path();
  w.Envelope(AT_WARP, {0, 100, 0, 100});
  w.Mesh({0, 100, 0, 100});
  w.Close();
  w.Subpath({10, 20, 10, 20});
  int s = w.Style(FK_COLOR);
  SetAtomByte(w.at(s), kLineEndEndByte, 2);
  w.CloseAll();
  Box b;
  ObjectBoundsWithLine(w.object(), &b);
  EXPECT_EQ(b, (Box{-80, 180, -80, 180}));

  // A text line grows by half its width (line ends do not count) and takes in
  // its corner points, which a rotated line holds outside its box.
  ObjectWriter t;
  t.Text();
  int line = t.Line({0, 200, 0, 40});
  int style = t.Style(FK_COLOR);
  SetAtomWord(t.at(style), kLineWidth, 10);
  SetAtomByte(t.at(style), kLineStartEndByte, 5);
  SetAtomWord(t.at(line), kLineCorners, uint16_t(-30));
  SetAtomWord(t.at(line), kLineCorners + 7, uint16_t(-50));
  t.CloseAll();
  ObjectBoundsWithLine(t.object(), &b);
  EXPECT_EQ(b, (Box{-30, 205, -50, 45}));
  ObjectBounds(t.object(), &b);
  EXPECT_EQ(b, (Box{0, 200, 0, 40}));
}

// ------------------------------------------------------- RecalcSubpathBounds

TEST_F(Bounds, CurveLevelsFollowTheCurvesSize) {
  struct Case {
    int width;
    uint8_t flags;
    int level;
  } cases[] = {{7000, 0, 3}, {6401, 0, 3}, {6400, 0, 2}, {1601, 0, 2}, {1600, 0, 1},
               {401, 0, 1},  {400, 0, 0},  {0, 0, 0},    {7000, PF_CONTROL1_ACTIVE, 3}, {400, PF_CONTROL2_ACTIVE, 0}};
  for (const Case& c : cases) {
    ObjectWriter o;
    int sub = o.Subpath();
    o.Move(0, 0);
    int curve = o.Curve(Coord(c.width / 3), 0, Coord(2 * c.width / 3), 0, Coord(c.width), 0, c.flags);
    SetAtomWord(o.at(curve), kCurveLevel, 9);
    o.CloseAll();
    RecalcSubpathBounds(o.at(sub));
    EXPECT_EQ(AtomWord(o.at(curve), kCurveLevel), c.level) << c.width;
    EXPECT_EQ(StoredBox(o.at(sub), kSubpathBox), (Box{0, Coord(c.width), 0, 0})) << c.width;
  }
}

TEST_F(Bounds, SubpathBoxesFromEveryChildKind) {
  // A curve bulging far beyond its end points: exact extent, or the control
  // box while a control point is active.
  for (uint8_t flags : {uint8_t(0), uint8_t(PF_CONTROL1_ACTIVE), uint8_t(PF_CONTROL2_ACTIVE)}) {
    ObjectWriter o;
    int sub = o.Subpath();
    o.Style(FK_COLOR);
    o.Fill(FK_COLOR);
    o.Start(0, 0);
    o.Curve(0, 800, 400, 800, 400, 0, flags);
    o.LineTo(500, -10);
    o.CloseAll();
    RecalcSubpathBounds(o.at(sub));
    // The exact top of this curve is three quarters of its control height.
    Box expected = flags ? Box{0, 500, -10, 800} : Box{0, 500, -10, 600};
    EXPECT_EQ(StoredBox(o.at(sub), kSubpathBox), expected) << int(flags);
  }
  // A bitmap replaces what the points gathered before it; points after it
  // add to the image.
  ObjectWriter bm;
  int sub = bm.Subpath({0, 0, 0, 0}, SF_BITMAP);
  bm.Move(5000, 5000);
  bm.Bitmap(100, 0, 100, 0);
  bm.CloseAll();
  RecalcSubpathBounds(bm.at(sub));
  EXPECT_EQ(StoredBox(bm.at(sub), kSubpathBox), (Box{0, 100, 0, 100}));
  // An empty subpath keeps the empty box; a warp mesh's box is not a point.
  ObjectWriter empty;
  int e = empty.Subpath({1, 2, 3, 4});
  empty.Style(FK_COLOR);
  empty.Mesh({-900, 900, -900, 900});
  empty.CloseAll();
  RecalcSubpathBounds(empty.at(e));
  EXPECT_EQ(StoredBox(empty.at(e), kSubpathBox), kEmptyBox);
}

TEST_F(Bounds, RecalcLeavesAMalformedSubpathAlone) {
  int sub = w.Subpath({1, 2, 3, 4});
  int point = w.Move(50, 50);
  w.CloseAll();
  SetAtomLength(w.at(point), 9);  // runs past the subpath
  RecalcSubpathBounds(w.at(sub));
  EXPECT_EQ(StoredBox(w.at(sub), kSubpathBox), (Box{1, 2, 3, 4}));
}

// ------------------------------------------------------- RecalcObjectBounds

TEST_F(Bounds, RecalcObjectBoundsOfAPath) {
  w.Path();
  int a = w.Subpath({0, 0, 0, 0});
  w.Move(-10, 5);
  w.LineTo(30, 40);
  w.Close();
  int b = w.Subpath({0, 0, 0, 0});
  w.Move(100, 100);
  w.Curve(100, 300, 200, 300, 200, 100);
  w.CloseAll();
  RecalcObjectBounds(w.object());
  EXPECT_EQ(StoredBox(w.at(a), kSubpathBox), (Box{-10, 30, 5, 40}));
  EXPECT_EQ(StoredBox(w.at(b), kSubpathBox), (Box{100, 200, 100, 250}));
  Box box;
  ObjectBounds(w.object(), &box);
  EXPECT_EQ(box, (Box{-10, 200, 5, 250}));
  EXPECT_TRUE(WarpCommandJournal().empty());
}

TEST_F(Bounds, RecalcObjectBoundsBehindAnEnvelope) {
  for (uint8_t type : {AT_WARP, AT_PERSPECTIVE}) {
    WarpCommandJournalClear();
    ObjectWriter o;
    o.Path();
    int env = o.Envelope(type, {0, 0, 0, 0});
    o.Mesh({0, 100, 0, 100});
    o.Move(0, 100);
    o.Curve(40, 100, 80, 100, 120, 100);
    o.Curve(120, 60, 120, 30, 120, -10);
    o.Close();
    int sub = o.Subpath({0, 0, 0, 0});
    o.Move(10, 10);
    o.LineTo(20, 20);
    o.CloseAll();
    RecalcObjectBounds(o.object());
    EXPECT_EQ(StoredBox(o.at(env), kSubpathBox), (Box{0, 120, -10, 100}));
    EXPECT_EQ(StoredBox(o.at(sub), kSubpathBox), (Box{0, 120, -10, 100}));
    EXPECT_EQ(WarpCommandJournal(),
              (std::vector<uint16_t>{uint16_t(type == AT_WARP ? WC_BUILD_WARP : WC_BUILD_PERSPECTIVE),
                                     WC_ACTIVATE, WC_POP}));
    EXPECT_EQ(WarpStackDepth(), 0);
  }
}

// Text boxes come from the font service: spaces, carriage returns and line
// feeds by their positions, other characters by their outlines (the least
// font engine has none, so they add nothing).
TEST_F(Bounds, RecalcObjectBoundsOfText) {
  w.Text();
  int first = w.Line({0, 0, 0, 0});
  w.Style(FK_COLOR);
  w.Add(MakeTextRunAtom(w.at(w.n), 240, 0, &CurrentFont, 0, 0, 0, 0, 1.0, 0, 0));
  w.Char(0, 0, 'A');
  w.Char(100, 5, ' ');
  w.Char(300, -20, '\r');
  w.Char(400, 0, 'B');
  w.Close();
  int second = w.Line({1, 2, 3, 4});
  w.Char(0, -300, 'C');
  w.CloseAll();
  RecalcObjectBounds(w.object());
  EXPECT_EQ(StoredBox(w.at(first), kLineBox), (Box{100, 300, -20, 5}));
  EXPECT_EQ(StoredBox(w.at(second), kLineBox), kEmptySelectionBox);
  EXPECT_EQ(RecalcTextInkBounds(w.object()), 5);
  Box box;
  ObjectBounds(w.object(), &box);
  EXPECT_EQ(box, (Box{100, 300, -20, 5}));

  // Behind an envelope the lines are left empty and the envelope's box is made anew.
  ObjectWriter t;
  t.Text();
  int env = t.Envelope(AT_WARP, {0, 0, 0, 0});
  t.Mesh({0, 10, 0, 10});
  t.Move(0, 10);
  t.Curve(3, 10, 6, 10, 10, 10);
  t.Close();
  int line = t.Line({1, 2, 3, 4});
  t.Char(50, 50, ' ');
  t.CloseAll();
  RecalcObjectBounds(t.object());
  EXPECT_EQ(StoredBox(t.at(env), kSubpathBox), (Box{0, 10, 10, 10}));
  EXPECT_EQ(StoredBox(t.at(line), kLineBox), kEmptySelectionBox);
  ObjectBounds(t.object(), &box);
  EXPECT_EQ(box, (Box{0, 10, 10, 10}));
}

}  // namespace
