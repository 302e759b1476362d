// The transforms: point tables for every transform (quarter turns, clamps,
// skews and tapers, handle mirrors, axis reflections), the rules for
// bitmaps, text lines and line widths, and the engine's transform kinds with
// their undo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "base/settings.h"
#include "enginefixture.h"
#include "model/bounds.h"
#include "model/textservices.h"
#include "model/transform.h"
#include "objectwriter.h"

namespace {

struct Pt {
  Coord x, y;
};

// The point is taken by value, so the caller's case stays as written and can be compared or
// applied again. The result depends on whichever Setup function ran last, since the transform
// itself is shared state.
Pt Apply(Pt p) {
  TransformCoords(&p.x, &p.y);
  return p;
}

const double kPi = 3.14159265358979323846;

// The angle goes in as degrees beside its sine and cosine, while SetupRotateTenths takes tenths,
// so 90 here is 900 there.
void Rotate(Coord cx, Coord cy, double degrees) {
  double r = degrees * kPi / 180.0;
  SetupRotate(cx, cy, std::sin(r), std::cos(r), degrees);
}

// The reflection in the line through the centre at angle a: turned onto the
// horizontal, mirrored, turned back.
void Reflect(Coord cx, Coord cy, double degrees) {
  double r = degrees * kPi / 180.0;
  // The first cosine and sine pair is the turn by -r onto the horizontal, the second the turn back
  // by r. At 45 degrees the point (10, 0) turns to (7.07, -7.07), mirrors to (7.07, 7.07) and
  // turns back to (0, 10). Swapping the pairs would reflect in the line at the opposite angle.
  SetupReflect(cx, cy, std::cos(-r), std::sin(-r), std::cos(r), std::sin(r));
}

struct PointCase {
  const char* what;
  // A plain function pointer, so the lambdas of the table cannot capture and must carry their own
  // numbers.
  void (*setup)();
  Pt in, out;
};

// Skew amounts grow linearly from the fixed side. Mode 1 keeps the right side, so x 25 in a box
// 100 wide moves by 40 * 75 / 100 = 30, from y 10 to 40. Taper 8 runs from minus the amount at the
// left, through zero in the middle, to plus the amount at the right, and fades to nothing at the
// bottom; hence (50, 100) stays while the two top corners part.
TEST(PointTransform, Table) {
  // The wrong sines and cosines of the quarter turns are deliberate inputs: about (100, 200) the
  // offset (5, 0) must become (0, 5) exactly, even with a sine of 0.99. In the clamped rotation
  // the offset is 60000, so y stops at 32767. The scale clamp is symmetric and stops at -32767,
  // while a wrapped move does reach -32768.
  const PointCase cases[] = {
      // Quarter turns are exact, whatever the sine and cosine say.
      {"rotate 90", [] { SetupRotateTenths(100, 200, 0.99, 0.01, 900); }, {105, 200}, {100, 205}},
      {"rotate -270", [] { SetupRotateTenths(100, 200, 0.99, 0.01, -2700); }, {105, 203}, {97, 205}},
      {"rotate 180", [] { SetupRotateTenths(100, 200, 0.5, 0.5, 1800); }, {105, 203}, {95, 197}},
      {"rotate -180", [] { SetupRotateTenths(100, 200, 0.5, 0.5, -1800); }, {105, 203}, {95, 197}},
      {"rotate 270", [] { SetupRotateTenths(100, 200, 0.5, 0.5, 2700); }, {105, 203}, {103, 195}},
      {"rotate -90", [] { SetupRotateTenths(100, 200, 0.5, 0.5, -900); }, {105, 203}, {103, 195}},
      {"rotate 0", [] { SetupRotateTenths(100, 200, 0.5, 0.5, 0); }, {105, 203}, {105, 203}},
      {"rotate 45", [] { Rotate(0, 0, 45.0); }, {5, 0}, {4, 4}},
      {"rotate 3600 is not a quarter turn", [] { SetupRotateTenths(0, 0, 0.0, 1.0, 3600); }, {7, -3}, {7, -3}},
      // A quarter turn about a far centre clamps instead of wrapping.
      {"rotate clamps", [] { SetupRotateTenths(-30000, 0, 1.0, 0.0, 900); }, {30000, 0}, {-30000, 32767}},
      {"scale", [] { SetupScale(10, 10, 2.0, 3.0); }, {15, 20}, {20, 40}},
      {"scale rounds half away", [] { SetupScale(0, 0, 0.5, 0.5); }, {-3, 3}, {-2, 2}},
      {"scale mirrors", [] { SetupScale(10, 0, -1.0, 1.0); }, {15, 7}, {5, 7}},
      {"scale clamps", [] { SetupScale(0, 0, 2.0, -2.0); }, {20000, 20000}, {32767, -32767}},
      // A move wraps; the engine refuses moves that would.
      {"move", [] { SetupMove(-7, 9); }, {10, 10}, {3, 19}},
      {"move wraps", [] { SetupMove(1, 0); }, {32767, 0}, {-32768, 0}},
      {"skew 0 bottom fixed", [] { SetupSkew({0, 100, 0, 100}, 0, 50); }, {0, 100}, {50, 100}},
      {"skew 0 bottom stays", [] { SetupSkew({0, 100, 0, 100}, 0, 50); }, {30, 0}, {30, 0}},
      {"skew 1 right fixed", [] { SetupSkew({0, 100, 0, 100}, 1, 40); }, {25, 10}, {25, 40}},
      {"skew 2 top fixed", [] { SetupSkew({0, 100, 0, 100}, 2, 40); }, {0, 25}, {30, 25}},
      {"skew 3 left fixed", [] { SetupSkew({0, 100, 0, 100}, 3, -40); }, {75, 10}, {75, -20}},
      {"skew of a flat box", [] { SetupSkew({0, 100, 5, 5}, 0, 50); }, {30, 5}, {30, 5}},
      {"skew modes 4 to 7", [] { SetupSkew({0, 100, 0, 100}, 5, 50); }, {30, 60}, {30, 60}},
      {"taper 8 top-left", [] { SetupSkew({0, 100, 0, 100}, 8, 100); }, {0, 100}, {-100, 100}},
      {"taper 8 top-right", [] { SetupSkew({0, 100, 0, 100}, 8, 100); }, {100, 100}, {200, 100}},
      {"taper 8 bottom", [] { SetupSkew({0, 100, 0, 100}, 8, 100); }, {100, 0}, {100, 0}},
      {"taper 8 middle", [] { SetupSkew({0, 100, 0, 100}, 8, 100); }, {50, 100}, {50, 100}},
      {"taper 9", [] { SetupSkew({0, 100, 0, 100}, 9, 60); }, {0, 100}, {0, 160}},
      {"skew clamps", [] { SetupSkew({0, 100, 0, 100}, 0, 30000); }, {30000, 100}, {32767, 100}},
      {"reflect in the x axis", [] { Reflect(0, 10, 0.0); }, {5, 13}, {5, 7}},
      {"reflect in the diagonal", [] { Reflect(0, 0, 45.0); }, {10, 0}, {0, 10}},
  };
  for (const PointCase& c : cases) {
    // The setup replaces the transform left by the case before, so the order of the table does not
    // matter.
    c.setup();
    Pt got = Apply(c.in);
    EXPECT_EQ(got.x, c.out.x) << c.what;
    EXPECT_EQ(got.y, c.out.y) << c.what;
  }
}

TEST(PointTransform, HandleMirrorsAboutItsSideOrCorner) {
  const Box box{0, 100, 0, 50};
  // Handles run from the top left corner counter-clockwise, with corners at even numbers and sides
  // at odd ones. A side mirrors one coordinate and a corner both: handle 1 turns x 30 into -30
  // about x = 0, handle 6 gives 2 * 100 - 30 = 170 and 2 * 50 - 20 = 80.
  const Pt expected[8] = {{-30, 80}, {-30, 20}, {-30, -20}, {30, -20}, {170, -20}, {170, 20}, {170, 80}, {30, 80}};
  for (uint16_t h = 0; h < 8; ++h) {
    SetupMirror(box, h);
    Pt got = Apply({30, 20});
    EXPECT_EQ(got.x, expected[h].x) << h;
    EXPECT_EQ(got.y, expected[h].y) << h;
    // The undo box and handle reflect about the same lines again.
    Box back;
    uint16_t handle;
    // The undo pair is computed from the box and handle as they were before the mirror. It is then
    // applied to the mirrored point: with handle 5, 170 must come back as 200 - 170 = 30.
    MirrorUndoBox(box, h, &back, &handle);
    SetupMirror(back, handle);
    Pt again = Apply(got);
    EXPECT_EQ(again.x, 30) << h;
    EXPECT_EQ(again.y, 20) << h;
  }
}

TEST(PointTransform, ReflectionTwiceGivesThePointsBack) {
  Reflect(123, -45, 30.0);
  // At 30 degrees the first reflection already rounds to whole units and the second starts from
  // that rounded point, so a difference of one is allowed. The last point is the centre, which
  // lies on the line.
  for (Pt p : {Pt{0, 0}, Pt{1000, 777}, Pt{-3000, 4000}, Pt{123, -45}}) {
    Pt back = Apply(Apply(p));
    EXPECT_LE(std::abs(back.x - p.x), 1);
    EXPECT_LE(std::abs(back.y - p.y), 1);
  }
}

TEST(PointTransform, ScaleByZeroIsRefused) {
  // A valid scale goes first, so that the refusals below have known factors they could wrongly
  // overwrite.
  ASSERT_TRUE(SetupScale(0, 0, 2.0, 2.0));
  EXPECT_FALSE(SetupScale(0, 0, 0.0, 1.0));
  EXPECT_FALSE(SetupScale(0, 0, 1.0, 0.0));
  // NaN compares unequal to zero, so a plain test for zero would let it through.
  EXPECT_FALSE(SetupScale(0, 0, NAN, 1.0));
  // The earlier scale stays set up.
  EXPECT_EQ(CurrentTransform.sx, 2.0);
}

TEST(PointTransform, TaperHelpers) {
  // TaperAmount reads the mode and box of the last SetupSkew. In mode 8 it follows x: at 25 of 100
  // the amount 50 becomes (2 * 25 / 100 - 1) * 50 = -25.
  SetupSkew({0, 100, 0, 200}, 8, 50);
  EXPECT_EQ(TaperAmount(0, 0, 50), -50);
  EXPECT_EQ(TaperAmount(100, 0, 50), 50);
  EXPECT_EQ(TaperAmount(25, 0, 50), -25);
  SetupSkew({0, 100, 0, 200}, 9, 50);
  EXPECT_EQ(TaperAmount(0, 200, 50), 50);
  // A box without width cannot give a fraction across it. The whole amount comes back, where
  // interpolating by height would give about -46 at y 7.
  SetupSkew({0, 0, 0, 200}, 9, 50);
  EXPECT_EQ(TaperAmount(7, 7, 50), 50);

  const Coord p0[2] = {0, 0}, p1[2] = {30, 40}, near[2] = {3, 4};
  // The ratio compares the length of the given offset, here 100, with the distance between the
  // points, here 50.
  EXPECT_DOUBLE_EQ(DistanceRatio(p0, p1, 60, 80), 2.0);
  // The distance is only 5, and the answer is 1 rather than 20: so short a distance is not used as
  // a divisor.
  EXPECT_DOUBLE_EQ(DistanceRatio(p0, near, 60, 80), 1.0);
  Coord p[2] = {13, 7};
  ScalePointAbout(10, 10, 2.0, p);
  // The offsets from (10, 10) are 3 and -3; doubled they give 10 + 6 and 10 - 6.
  EXPECT_EQ(p[0], 16);
  EXPECT_EQ(p[1], 4);
}

// ---- Objects ---------------------------------------------------------------------

ObjectWriter PathWithWidth(int16_t width, bool bitmap = false) {
  ObjectWriter w;
  w.Path();
  int sub = w.Subpath({0, 100, 0, 50}, bitmap ? SF_BITMAP : 0);
  // The style must come directly after the subpath header, because Width and BitmapAtomOf find
  // their atoms by fixed offsets and do not search.
  int style = w.Style(FK_COLOR);
  SetAtomWord(w.at(style), kLineWidth, uint16_t(width));
  if (bitmap) {
    int b = w.Bitmap(0, 100, 0, 50);
    // Words 0 to 3 of the placement are the frame; words 6 and 7 are the width and height of the
    // image itself, which may be larger than the frame.
    SetAtomWord(w.at(b), kBitmapPlacement + 6, 100);
    SetAtomWord(w.at(b), kBitmapPlacement + 7, 50);
  } else {
    w.Move(0, 0);
    w.LineTo(100, 50);
  }
  w.CloseAll();
  (void)sub;
  return w;
}

// Valid only for objects laid out like those of PathWithWidth, with the style as the first atom in
// the subpath.
int16_t Width(ObjectWriter& w) { return AtomShort(w.at(kInstHeaderWords + kSubpathHeaderWords), kLineWidth); }

TEST(TransformObjectRules, LineWidthsStayWithinOneTo160) {
  // A width of 100 doubled would be 200 and is held at 160, and 1 * 0.25 is raised to 1. With flag
  // 0 the width is left alone. A mirroring factor counts by its size, so 40 * -2 gives 80.
  struct {
    int16_t width;
    double factor;
    uint16_t flag;
    int16_t expected;
  } cases[] = {
      {100, 2.0, 1, 160}, {1, 0.25, 1, 1}, {40, 1.5, 1, 60}, {40, 2.0, 0, 40}, {40, -2.0, 1, 80},
  };
  for (auto& c : cases) {
    ObjectWriter w = PathWithWidth(c.width);
    ASSERT_TRUE(SetupScale(0, 0, c.factor, 1.0));
    // Both areas start empty, so that what they hold afterwards comes from this object alone.
    Box before = kEmptyBox, after = kEmptyBox;
    TransformObject(TK_SCALE, w.object(), &before, &after, c.flag);
    EXPECT_EQ(Width(w), c.expected) << c.width << " x " << c.factor;
  }
}

TEST(TransformObjectRules, ChangedAreaAndRecomputedBox) {
  ObjectWriter w = PathWithWidth(20);
  // The quarter turn about the origin sends (100, 50) to (-50, 100), so the recomputed box is -50
  // to 0 by 0 to 100. Half the line width of 20 then adds 10 on each side of the changed area.
  SetupRotateTenths(0, 0, 1.0, 0.0, 900);
  Box before = kEmptyBox, after = kEmptyBox;
  TransformObject(TK_ROTATE, w.object(), &before, &after, 0);
  // The old box widened by half the width; the new one recomputed from
  // the turned points.
  EXPECT_EQ(before, (Box{-10, 110, -10, 60}));
  EXPECT_EQ(StoredBox(w.at(kInstHeaderWords), kSubpathBox), (Box{-50, 0, 0, 100}));
  EXPECT_EQ(after, (Box{-60, 10, -10, 110}));
}

// Counts past the header, one subpath header and one line style, so the bitmap must be the atom
// right after the style. It takes a bare object pointer so that live records can be read the same
// way as a writer's.
uint16_t* BitmapAtomOf(uint16_t* object) { return object + kInstHeaderWords + kSubpathHeaderWords + kLineStyleWords; }
uint16_t* BitmapAtom(ObjectWriter& w) { return BitmapAtomOf(w.object()); }

TEST(TransformObjectRules, BitmapsFollowOnlyMoveScaleAndHandleMirror) {
  // The frame starts as 0 to 100 by 0 to 50 in each case. Handle 1 mirrors about x = 0 and gives
  // -100 to 0; a rotation, skew or reflection must leave the frame where it was, even though a
  // path would change.
  struct {
    const char* what;
    int16_t kind;
    void (*setup)();
    Box frame;
  } cases[] = {
      {"move", TK_MOVE, [] { SetupMove(10, -5); }, {10, 110, -5, 45}},
      {"scale", TK_SCALE, [] { SetupScale(0, 0, 2.0, 2.0); }, {0, 200, 0, 100}},
      {"mirror", TK_MIRROR, [] { SetupMirror({0, 100, 0, 50}, 1); }, {-100, 0, 0, 50}},
      {"rotate", TK_ROTATE, [] { SetupRotateTenths(0, 0, 1.0, 0.0, 900); }, {0, 100, 0, 50}},
      {"skew", TK_SKEW, [] { SetupSkew({0, 100, 0, 50}, 0, 30); }, {0, 100, 0, 50}},
      {"reflect", TK_REFLECT, [] { Reflect(0, 0, 0.0); }, {0, 100, 0, 50}},
  };
  for (auto& c : cases) {
    ObjectWriter w = PathWithWidth(1, true);
    c.setup();
    Box before = kEmptyBox, after = kEmptyBox;
    TransformObject(c.kind, w.object(), &before, &after, 0);
    EXPECT_EQ(StoredBox(BitmapAtom(w), kBitmapPlacement), c.frame) << c.what;
  }
}

TEST(TransformObjectRules, BitmapFactorIsCappedAndUniformStaysUniform) {
  // Frame and image are both enlarged to 20000 by 1000, so that doubling would give 40000. The
  // width stops at 32670, a factor of 1.6335, and the height must use that same factor: 1633.5
  // rounds to 1634. Keeping 2 for the height would distort the image.
  ObjectWriter w = PathWithWidth(1, true);
  uint16_t* b = BitmapAtom(w);
  SetAtomWord(b, kBitmapPlacement + 1, 20000);
  SetAtomWord(b, kBitmapPlacement + 3, 1000);
  SetAtomWord(b, kBitmapPlacement + 6, 20000);
  SetAtomWord(b, kBitmapPlacement + 7, 1000);
  ASSERT_TRUE(SetupScale(0, 0, 2.0, 2.0));
  EXPECT_TRUE(ScaleCapsBitmap(w.object(), 2.0, 2.0));
  // 20000 * 1.5 is 30000, which still fits, so nothing is capped.
  EXPECT_FALSE(ScaleCapsBitmap(w.object(), 1.5, 1.5));
  Box before = kEmptyBox, after = kEmptyBox;
  TransformObject(TK_SCALE, w.object(), &before, &after, 0);
  EXPECT_EQ(AtomShort(b, kBitmapPlacement + 6), 32670);
  EXPECT_EQ(AtomShort(b, kBitmapPlacement + 7), 1634);  // 1000 * 32670 / 20000
  EXPECT_EQ(AtomShort(b, kBitmapPlacement + 1), 32670);
  // The factors are put back for the next object.
  EXPECT_EQ(CurrentTransform.sx, 2.0);
  EXPECT_EQ(CurrentTransform.sy, 2.0);
}

ObjectWriter TextObject(int16_t angle) {
  ObjectWriter w;
  w.Text();
  int line = w.Line({0, 300, 0, 100}, 5, 6);
  // The angle is held in tenths of a degree, so 900 is an upright line.
  SetAtomWord(w.at(line), kLineSetting, uint16_t(angle));
  // The line, its run and its character must stay in this order with nothing between them, since
  // Line, RunAtom and CharAtom add up the header sizes to find them.
  int run = w.Raw(0, AT_TEXT_RUN, kTextRunWords);
  SetAtomWord(w.at(run), kRunSize, 100);
  SetAtomWord(w.at(run), kRunLetterSpacing, 10);
  SetAtomWord(w.at(run), kRunWordSpacing, 20);
  SetAtomWord(w.at(run), kRunLineSpacing, 30);
  SetAtomWord(w.at(run), kRunScaled, 40);
  // A space is measured by its position, without a glyph.
  int c = w.Char(100, 50, ' ', 80);
  SetAtomWord(w.at(c), kCharKerning, 4);
  SetAtomWord(w.at(c), kCharShift, 6);
  w.CloseAll();
  return w;
}

// The transform's own rules without the text layout, which fits a block's
// frame and origin to its characters after a scale.
struct WithoutTextLayout {
  // The member initializer runs before the constructor body, so this holds the real layout
  // function by the time the body replaces it.
  void (*saved)(uint16_t*, uint16_t*) = TextServices.recalcTextBlock;
  WithoutTextLayout() { TextServices.recalcTextBlock = [](uint16_t*, uint16_t*) {}; }
  // Restoring in the destructor also covers a test left early by a failed ASSERT; otherwise later
  // tests would run without text layout.
  ~WithoutTextLayout() { TextServices.recalcTextBlock = saved; }
};

uint16_t* Line(ObjectWriter& w) { return w.at(kInstHeaderWords); }
uint16_t* RunAtom(ObjectWriter& w) { return w.at(kInstHeaderWords + kTextLineHeaderWords); }
uint16_t* CharAtom(ObjectWriter& w) { return w.at(kInstHeaderWords + kTextLineHeaderWords + kTextRunWords); }

TEST(TransformObjectRules, TextLineAngleWraps) {
  // 3500 + 200 passes 3600 and becomes 100, and 100 - 200 falls below zero and becomes 3500. A sum
  // of exactly 3600 is kept and not turned into 0.
  struct {
    int16_t start, turn, expected;
  } cases[] = {{3500, 200, 100}, {100, -200, 3500}, {0, 900, 900}, {2700, 900, 3600}};
  for (auto& c : cases) {
    ObjectWriter w = TextObject(c.start);
    // The sine and cosine describe no turn at all; the line's angle follows the tenths alone.
    SetupRotateTenths(0, 0, 0.0, 1.0, c.turn);
    Box before = kEmptyBox, after = kEmptyBox;
    TransformObject(TK_ROTATE, w.object(), &before, &after, 0);
    EXPECT_EQ(AtomShort(Line(w), kLineSetting), c.expected) << c.start << " + " << c.turn;
  }
}

TEST(TransformObjectRules, MirroringScaleLeavesTextLines) {
  WithoutTextLayout layout;
  ObjectWriter w = TextObject(0);
  // Copied before the scale, from the corners to the end of the line, so the comparison takes in
  // the run and the character as well. The words ahead of the corners are left out.
  std::vector<uint16_t> line(Line(w) + kLineCorners, Line(w) + AtomLength(Line(w)));
  ASSERT_TRUE(SetupScale(0, 0, -1.0, 1.0));
  Box before = kEmptyBox, after = kEmptyBox;
  TransformObject(TK_SCALE, w.object(), &before, &after, 0);
  EXPECT_EQ(std::vector<uint16_t>(Line(w) + kLineCorners, Line(w) + AtomLength(Line(w))), line);
}

TEST(TransformObjectRules, ScaleOfRunsAndCharactersByLineAngle) {
  // With factors 2 and 3, a level line has size 100 * 3, letter spacing 10 * 2 and line spacing 30
  // * 3. An upright one swaps the factors of the spacings and of the advance, 80 * 3 = 240.
  // Kerning is 4 * 2 at all three angles.
  struct {
    int16_t angle;
    int16_t size, letter, lineSpacing, kerning, shift, advance;
    Coord y;
  } cases[] = {
      // Along the line sx, across it sy.
      {0, 300, 20, 90, 8, 18, 160, 150},
      // Upright lines take sy both ways, their line spacing sx.
      {900, 300, 30, 60, 8, 18, 240, 150},
      // Slanted lines take sx both ways.
      {450, 200, 20, 60, 8, 12, 160, 100},
  };
  WithoutTextLayout layout;
  for (auto& c : cases) {
    ObjectWriter w = TextObject(c.angle);
    ASSERT_TRUE(SetupScale(0, 0, 2.0, 3.0));
    Box before = kEmptyBox, after = kEmptyBox;
    TransformObject(TK_SCALE, w.object(), &before, &after, 0);
    EXPECT_EQ(AtomShort(RunAtom(w), kRunSize), c.size) << c.angle;
    EXPECT_EQ(AtomShort(RunAtom(w), kRunLetterSpacing), c.letter) << c.angle;
    EXPECT_EQ(AtomShort(RunAtom(w), kRunLineSpacing), c.lineSpacing) << c.angle;
    EXPECT_EQ(AtomShort(CharAtom(w), kCharX), 200) << c.angle;
    EXPECT_EQ(AtomShort(CharAtom(w), kCharY), c.y) << c.angle;
    EXPECT_EQ(AtomShort(CharAtom(w), kCharKerning), c.kerning) << c.angle;
    EXPECT_EQ(AtomShort(CharAtom(w), kCharShift), c.shift) << c.angle;
    EXPECT_EQ(AtomShort(CharAtom(w), kCharAdvance), c.advance) << c.angle;
    EXPECT_EQ(AtomShort(Line(w), kLineRefX), 10) << c.angle;
    // The line's reference point scales by both factors at any of these angles, 5 * 2 and 6 * 3,
    // even on the slanted line, whose character y takes only sx.
    EXPECT_EQ(AtomShort(Line(w), kLineRefY), 18) << c.angle;
  }
}

TEST(TransformObjectRules, TaperKeepsHandleDirectionAndOwnLength) {
  // A curve whose first handle sits on its start: the handle moves with the
  // start; the end and its handle move with the end's taper amount.
  ObjectWriter w;
  w.Path();
  w.Subpath({0, 100, 0, 100});
  w.Style(FK_COLOR);
  w.Move(0, 100);
  int curve = w.Curve(0, 100, 100, 100, 100, 100);
  w.CloseAll();
  // The start lies at the top left and shifts by -100, the end at the top right and shifts by
  // +100. The first handle has no length, so it must land on the moved start at -100; the second
  // sits on the end and goes to 200 with it.
  SetupSkew({0, 100, 0, 100}, 8, 100);
  Box before = kEmptyBox, after = kEmptyBox;
  TransformObject(TK_SKEW, w.object(), &before, &after, 0);
  uint16_t* c = w.at(curve);
  EXPECT_EQ(AtomShort(c, kCurveEndX), 200);
  EXPECT_EQ(AtomShort(c, kCurveC1X), -100);
  EXPECT_EQ(AtomShort(c, kCurveC2X), 200);
  EXPECT_EQ(AtomShort(c, kCurveC1Y), 100);
}

// ---- The engine's kinds and their undo --------------------------------------------

class TransformEngineTest : public EngineTest {
 public:
  // A path with a curve, so that rotations touch control points too.
  static void DrawCurve(Coord x, Coord y, int16_t width = 20) {
    ObjectWriter w;
    w.Path();
    w.Subpath({x, Coord(x + 300), y, Coord(y + 200)});
    int style = w.Style(FK_COLOR);
    SetAtomWord(w.at(style), kLineWidth, uint16_t(width));
    w.Move(x, y);
    w.LineTo(Coord(x + 300), y);
    // The handles reach x + 330 and y + 230, beyond the end points, so a transform that moved only
    // the end points would show up in the comparisons.
    w.Curve(Coord(x + 330), Coord(y + 100), Coord(x + 100), Coord(y + 230), x, Coord(y + 200));
    w.CloseAll();
    // The object has to be in the buffer before MK_DRAW runs, which takes it from there into the
    // drawing.
    Buffer(w.words());
    ModifyRequest rq{};
    ASSERT_LE(Modify(MK_DRAW, &rq), 1);
  }
  // The request is a copy, so a table entry can be run repeatedly. A result of at most 1 does not
  // prove that anything changed: a refused move and a zero scale return it too, so tests also
  // compare the drawing or the undo text.
  static uint16_t Run(int16_t kind, ModifyRequest rq) { return Modify(kind, &rq); }
  static ModifyRequest Rotation(Coord cx, Coord cy, double degrees) {
    ModifyRequest rq{};
    rq.centreX = cx;
    rq.centreY = cy;
    double r = degrees * kPi / 180.0;
    rq.sine = std::sin(r);
    rq.cosine = std::cos(r);
    rq.angle = degrees;
    return rq;
  }
  static ModifyRequest Scaling(Coord cx, Coord cy, double sx, double sy, uint16_t widths = 0) {
    ModifyRequest rq{};
    rq.centreX = cx;
    rq.centreY = cy;
    rq.scaleX = sx;
    rq.scaleY = sy;
    rq.scaleLineWidths = widths;
    return rq;
  }
  static ModifyRequest Move(Coord dx, Coord dy, uint16_t copyMode = 0) {
    ModifyRequest rq{};
    // A move has no centre; its displacement travels in the centre fields.
    rq.centreX = dx;
    rq.centreY = dy;
    rq.copyMode = copyMode;
    return rq;
  }
  static void SelectAll() {
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
  }
  // Every point word of the live records of layer 1.
  static std::vector<int> Points() {
    std::vector<int> out;
    Drawing d = Shown();
    // All words after the header are read as signed numbers, so box and style words come along
    // with the coordinates.
    for (auto& r : d[1])
      for (size_t i = kInstHeaderWords; i < r.size(); ++i) out.push_back(int16_t(r[i]));
    return out;
  }
};

TEST_F(TransformEngineTest, QuarterTurnAndItsUndoAreExact) {
  DrawCurve(100, 100);
  DrawCurve(-500, 300);
  SelectAll();
  Drawing start = Shown();
  // The centre lies off both objects and has odd coordinates. A quarter turn only swaps and
  // negates whole offsets, so no rounding can creep in and the undo can be compared exactly.
  ASSERT_LE(Run(MK_ROTATE, Rotation(37, -11, 90.0)), 1);
  EXPECT_NE(Shown(), start);
  EXPECT_EQ(UndoText(), "&Undo rotate\tCtrl+Z");
  // Rotating in place keeps no old versions.
  EXPECT_EQ(Records(1).size(), 2u);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), start);
  ASSERT_LE(Modify(MK_REDO, nullptr), 1);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), start);
}

TEST_F(TransformEngineTest, OtherAnglesUndoWithinOneUnit) {
  DrawCurve(100, 100);
  SelectAll();
  std::vector<int> start = Points();
  ASSERT_LE(Run(MK_ROTATE, Rotation(0, 0, 45.0)), 1);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  std::vector<int> back = Points();
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(back.size(), start.size());
  for (size_t i = 0; i < start.size(); ++i) EXPECT_LE(std::abs(back[i] - start[i]), 1) << i;
}

TEST_F(TransformEngineTest, MoveMirrorAndReflectionUndoExactly) {
  struct {
    const char* what;
    int16_t kind;
    ModifyRequest rq;
  } cases[] = {
      {"move", MK_MOVE, Move(250, -40)},
      {"mirror", MK_MIRROR, [] {
         ModifyRequest rq{};
         // Handle 6 is the top right corner, so the curve's start at (100, 100) goes to (700,
         // 500).
         rq.mirrorHandle = 6;
         rq.mirrorBox[0] = 100, rq.mirrorBox[1] = 400, rq.mirrorBox[2] = 100, rq.mirrorBox[3] = 300;
         return rq;
       }()},
      {"reflect", MK_REFLECT, [] {
         ModifyRequest rq{};
         rq.centreX = 250, rq.centreY = 200;
         // Cosine 1 and sine 0 in both pairs mean a horizontal line, here y = 200, so a y of 100
         // becomes 300.
         rq.cosine1 = 1.0, rq.sine1 = 0.0, rq.cosine = 1.0, rq.sine = 0.0;
         return rq;
       }()},
  };
  for (auto& c : cases) {
    // Starts a new drawing for each case, so the record count of 1 below shows that the transform
    // kept no old version.
    TearDown();
    SetUp();
    DrawCurve(100, 100);
    SelectAll();
    Drawing start = Shown();
    ASSERT_LE(Run(c.kind, c.rq), 1) << c.what;
    EXPECT_NE(Shown(), start) << c.what;
    EXPECT_EQ(Records(1).size(), 1u) << c.what;
    ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
    EXPECT_EQ(Shown(), start) << c.what;
  }
}

// Inside a compound step, an object that was not selected when the step
// began and is then transformed in place keeps its version from before, so
// that undoing the compound brings it back instead of removing it.
TEST_F(TransformEngineTest, CompoundUndoRestoresObjectsTransformedInPlace) {
  struct {
    const char* what;
    int16_t kind;
    ModifyRequest rq;
    // The mirror runs once because a second one about the same corner would put B back, and the
    // drawing after the compound would equal the one before.
    int times;  // the version from before the compound stays one
  } cases[] = {
      {"move", MK_MOVE, Move(250, -40), 2},
      {"rotate", MK_ROTATE, Rotation(200, 200, 90), 2},
      {"scale", MK_SCALE, Scaling(200, 200, 2, 0.5), 2},
      {"mirror", MK_MIRROR, [] {
         ModifyRequest rq{};
         rq.mirrorHandle = 6;
         rq.mirrorBox[0] = 100, rq.mirrorBox[1] = 400, rq.mirrorBox[2] = 100, rq.mirrorBox[3] = 300;
         return rq;
       }(), 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    DrawCurve(100, 100);   // A
    DrawCurve(1000, 100);  // B
    const Drawing before = Shown();
    // A is selected when the compound begins and B only afterwards. This order makes B an object
    // the compound did not know at its start, which is the case under test.
    SelectOnly(1, 0);
    ASSERT_LE(Modify(MK_BEGIN_COMPOUND, nullptr), 1);
    SelectOnly(1, 1);
    for (int i = 0; i < c.times; ++i) ASSERT_LE(Run(c.kind, c.rq), 1);
    ASSERT_LE(Modify(MK_END_COMPOUND, nullptr), 1);
    const Drawing after = Shown();
    EXPECT_NE(after, before);
    ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
    EXPECT_EQ(Shown(), before);
    ASSERT_LE(Modify(MK_REDO, nullptr), 1);
    EXPECT_EQ(Shown(), after);
  }
}

// A link frame selected on its own is moved and scaled like any object.
TEST_F(TransformEngineTest, ALinkFrameSelectedAloneMovesAndScales) {
  PrintSettings print = CurrentPrintSettings;
  print.pageWidth = 9792;
  print.pageHeight = 12672;
  SetPrintSettings(print);
  std::vector<uint16_t> frame(kLinkFrameWords);
  Coord box[4] = {100, 300, 100, 200};
  MakeLinkFrameAtom(frame.data(), "frame", box, 0);
  Buffer(frame);
  ASSERT_LE(Modify(MK_LINK_FRAME, nullptr), 1);
  ASSERT_EQ(Live(LIST_LINK_FRAMES).size(), 1u);
  // The record is looked up anew on each call instead of keeping a pointer across engine steps.
  auto frameBox = [] { return StoredBox(Live(LIST_LINK_FRAMES)[0], kFrameBox); };
  auto selectFrame = [] {
    uint16_t* f = Live(LIST_LINK_FRAMES)[0];
    SetAtomFlagByte(f, uint8_t(AtomFlagByte(f) | AF_SELECTED));
  };
  selectFrame();
  ASSERT_LE(Run(MK_MOVE, Move(50, -20)), 1);
  EXPECT_EQ(frameBox(), (Box{150, 350, 80, 180}));
  EXPECT_EQ(UndoText(), "&Undo move\tCtrl+Z");
  selectFrame();
  // The fixed point (150, 80) is the moved frame's lower left corner, so only the far sides
  // travel: 150 + 2 * 200 = 550 and 80 + 2 * 100 = 280.
  ASSERT_LE(Run(MK_SCALE, Scaling(150, 80, 2, 2)), 1);
  EXPECT_EQ(frameBox(), (Box{150, 550, 80, 280}));
  // The first undo takes back the scale, the second the move.
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(frameBox(), (Box{100, 300, 100, 200}));
}

TEST_F(TransformEngineTest, ScaleUndoHalvesWidthsAgain) {
  DrawCurve(100, 100, 50);
  SelectAll();
  // The last argument asks for line widths to be scaled as well, so 50 becomes 100 and the undo
  // has to halve it.
  ASSERT_LE(Run(MK_SCALE, Scaling(0, 0, 2.0, 2.0, 1)), 1);
  EXPECT_EQ(AtomShort(Live(1)[0] + kInstHeaderWords + kSubpathHeaderWords, kLineWidth), 100);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(AtomShort(Live(1)[0] + kInstHeaderWords + kSubpathHeaderWords, kLineWidth), 50);
  EXPECT_EQ(AtomShort(Live(1)[0] + kInstHeaderWords, kSubpathBox), 100);
}

TEST_F(TransformEngineTest, ScaleByZeroChangesNothing) {
  DrawCurve(100, 100);
  SelectAll();
  Drawing start = Shown();
  // Kept to show that the refused scale adds no undo step, not merely that the drawing looks the
  // same.
  std::string undo = UndoText();
  EXPECT_LE(Run(MK_SCALE, Scaling(0, 0, 0.0, 1.0)), 1);
  EXPECT_EQ(Shown(), start);
  EXPECT_EQ(UndoText(), undo);
}

TEST_F(TransformEngineTest, SkewKeepsOneOldVersionAndUndoRestoresIt) {
  DrawCurve(100, 100);
  SelectAll();
  Drawing start = Shown();
  ModifyRequest rq{};
  rq.skewBox[0] = 100, rq.skewBox[1] = 400, rq.skewBox[2] = 100, rq.skewBox[3] = 300;
  rq.skewMode = 8;
  rq.skewAmount = 40;
  ASSERT_LE(Run(MK_SKEW, rq), 1);
  // The live object and its version from before the skew. In contrast to a quarter turn, the undo
  // brings this version back.
  ASSERT_EQ(Records(1).size(), 2u);
  EXPECT_TRUE(IsOldVersion(Records(1)[1]));
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), start);
}

TEST_F(TransformEngineTest, CappedBitmapScaleUndoRestoresItsSize) {
  // An image 9000 units wide shown through a frame 1000 wide.
  ObjectWriter w = PathWithWidth(1, true);
  uint16_t* b = BitmapAtom(w);
  SetAtomWord(b, kBitmapPlacement + 1, 1000);
  SetAtomWord(b, kBitmapPlacement + 6, 9000);
  Buffer(w.words());
  ModifyRequest draw{};
  ASSERT_LE(Modify(MK_DRAW, &draw), 1);
  Drawing start = Shown();
  auto imageWidth = [] { return AtomShort(BitmapAtomOf(Live(1)[0]), kBitmapPlacement + 6); };
  // 9000 * 4 is 36000, beyond the cap. Dividing the capped 32670 by 4 on undo would give about
  // 8168, so the old size can only come from a kept version.
  ASSERT_LE(Run(MK_SCALE, Scaling(0, 0, 4.0, 4.0)), 1);
  EXPECT_EQ(imageWidth(), 32670);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(imageWidth(), 9000);
  EXPECT_EQ(Shown(), start);
  ASSERT_LE(Modify(MK_REDO, nullptr), 1);
  EXPECT_EQ(imageWidth(), 32670);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), start);
  // A scale that caps nothing is still undone in place.
  SelectAll();
  // Counted here because versions from the capped scale may still be listed; only the difference
  // matters. Doubling 9000 gives 18000, which fits, so no version is added.
  size_t records = Records(1).size();
  ASSERT_LE(Run(MK_SCALE, Scaling(0, 0, 2.0, 2.0)), 1);
  EXPECT_EQ(Records(1).size(), records);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), start);
}

TEST_F(TransformEngineTest, MoveRefusedWhenAControlPointWouldLeaveThePasteboard) {
  // The curve's box stays well inside, but its handle lies far right.
  ObjectWriter w;
  w.Path();
  w.Subpath({0, 100, 0, 100});
  w.Style(FK_COLOR);
  w.Move(0, 0);
  w.Curve(5000, 50, 5000, 50, 100, 0);
  w.CloseAll();
  Buffer(w.words());
  ModifyRequest draw{};
  ASSERT_LE(Modify(MK_DRAW, &draw), 1);
  Drawing start = Shown();
  std::string undo = UndoText();
  MessageBoxJournalClear();
  // The box's right edge would only reach 300, but the handle would go from 5000 to 5200. The
  // limit therefore has to be tested against control points too.
  EXPECT_LE(Run(MK_MOVE, Move(200, 0)), 1);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "This action would put object too far off page.");
  EXPECT_EQ(Shown(), start);
  EXPECT_EQ(UndoText(), undo);
  // Moving left is fine.
  MessageBoxJournalClear();
  EXPECT_LE(Run(MK_MOVE, Move(-3000, 0)), 1);
  EXPECT_TRUE(MessageBoxJournal().empty());
  // The curve follows the style and the starting point, hence the extra point atom in the offset.
  EXPECT_EQ(AtomShort(Live(1)[0] + kInstHeaderWords + kSubpathHeaderWords + kLineStyleWords + kPointWords, kCurveC1X),
            2000);
}

TEST_F(TransformEngineTest, MoveEdgeOfThePasteboard) {
  DrawCurve(-22000, 0);
  SelectAll();
  MessageBoxJournalClear();
  // The box's left edge reaches -23040 exactly: accepted; one more: refused.
  EXPECT_LE(Run(MK_MOVE, Move(-1040, 0)), 1);
  EXPECT_TRUE(MessageBoxJournal().empty());
  SelectAll();
  EXPECT_LE(Run(MK_MOVE, Move(-1, 0)), 1);
  EXPECT_EQ(MessageBoxJournal().size(), 1u);
}

TEST_F(TransformEngineTest, CopyModeLeavesTheOriginalAndUndoRemovesTheCopy) {
  DrawCurve(100, 100);
  SelectAll();
  Drawing start = Shown();
  // The plain rotation is run first and undone, only to learn what the copy should look like.
  ASSERT_LE(Run(MK_ROTATE, Rotation(0, 0, 90.0)), 1);
  Drawing turned = Shown();
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  SelectAll();
  ASSERT_LE(Run(MK_ROTATE, [] {
    ModifyRequest rq = Rotation(0, 0, 90.0);
    rq.copyMode = 4;
    return rq;
  }()), 1);
  EXPECT_EQ(UndoText(), "&Undo edit\tCtrl+Z");
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_FALSE(AtomFlagByte(live[0]) & AF_SELECTED);
  EXPECT_TRUE(AtomFlagByte(live[1]) & AF_SELECTED);
  EXPECT_EQ(Shown()[1][0], start[1][0]);
  EXPECT_EQ(Shown()[1][1], turned[1][0]);
  // The scratch list may not exist yet; if it does, the copy must have released it.
  ListDescriptor* scratch = ListDescriptorOf(LIST_SCRATCH);
  EXPECT_TRUE(!scratch || !scratch->inUse);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), start);
}

TEST_F(TransformEngineTest, MoveKeepsTheDuplicateOffsetInStep) {
  DrawCurve(100, 100);
  Coord x = DuplicateOffset[0], y = DuplicateOffset[1];
  SelectAll();
  ASSERT_LE(Run(MK_MOVE, Move(10, 0)), 1);
  ASSERT_LE(Run(MK_MOVE, Move(0, 5)), 1);
  EXPECT_EQ(DuplicateOffset[0], x + 10);
  EXPECT_EQ(DuplicateOffset[1], y + 5);
  // Plain moves add to the offset, but a move that copies replaces it with its own displacement,
  // so the result is 7 and 8 whatever went before.
  ASSERT_LE(Run(MK_MOVE, Move(7, 8, 4)), 1);
  EXPECT_EQ(DuplicateOffset[0], 7);
  EXPECT_EQ(DuplicateOffset[1], 8);
}

TEST_F(TransformEngineTest, TextScaleSwapsVersionsAndTextMoveUndoes) {
  ObjectWriter w = TextObject(0);
  Buffer(w.words());
  ModifyRequest draw{};
  ASSERT_LE(Modify(MK_DRAW, &draw), 1);
  Drawing start = Shown();
  ASSERT_LE(Run(MK_SCALE, Scaling(0, 0, 2.0, 2.0)), 1);
  // Scaling text leaves the old version beside the new one, and undo swaps them; a move of text is
  // checked below by its coordinates.
  ASSERT_EQ(Records(1).size(), 2u);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), start);
  SelectAll();
  // A copy of the words, since a pointer into the live record would show the moved values
  // afterwards.
  std::vector<uint16_t> before(Live(1)[0], Live(1)[0] + AtomLength(Live(1)[0]));
  ASSERT_LE(Run(MK_MOVE, Move(30, 40)), 1);
  uint16_t* moved = Live(1)[0];
  EXPECT_EQ(AtomShort(moved + kInstHeaderWords + kTextLineHeaderWords + kTextRunWords, kCharX), 130);
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  uint16_t* back = Live(1)[0];
  EXPECT_EQ(AtomShort(back + kInstHeaderWords + kTextLineHeaderWords + kTextRunWords, kCharX), 100);
  EXPECT_EQ(AtomShort(back + kInstHeaderWords, kLineCorners), AtomShort(before.data() + kInstHeaderWords, kLineCorners));
  EXPECT_EQ(AtomShort(back + kInstHeaderWords, kLineRefY), 6);
}

TEST_F(TransformEngineTest, NothingSelectedNoStep) {
  DrawCurve(100, 100);
  // A freshly drawn object may be selected, so the selection is cleared explicitly before the
  // rotation.
  SelectWhere([](int16_t, int, uint16_t*) { return false; });
  std::string undo = UndoText();
  uint16_t undoCount = ModifyEngine.undoCount;
  EXPECT_LE(Run(MK_ROTATE, Rotation(0, 0, 90.0)), 1);
  // The count is compared as well as the text, because a second step of the same kind could leave
  // the text unchanged.
  EXPECT_EQ(ModifyEngine.undoCount, undoCount);
  EXPECT_EQ(UndoText(), undo);
}

}  // namespace
