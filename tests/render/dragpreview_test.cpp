// Drag previews: the dashed rectangle by its pixels, the working copy drawn
// and erased, and MoveSelectedPoints over small objects, each case a drag
// from an unchanged source block compared with the points it must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "../model/enginefixture.h"
#include "view_fixture.h"
#include "base/globalblock.h"
#include "base/toolevent.h"
#include "model/atoms.h"
#include "model/modify.h"
#include "render/dragpreview.h"

// Found by the test macros through the point type's own namespace.
inline bool operator==(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& os, CoordPoint p) { return os << "(" << p.x << ", " << p.y << ")"; }

namespace {

using Words = std::vector<uint16_t>;
using PixelSet = std::set<std::pair<int, int>>;

constexpr int kViewWidth = 400, kViewHeight = 300;

// Drops the order and any repeats of the changed pixels, so two drawings compare equal when they
// touch the same places.
PixelSet AsSet(const std::vector<POINT>& points) {
  PixelSet out;
  for (POINT p : points) out.insert({int(p.x), int(p.y)});
  return out;
}

// Runs MoveSelectedPoints without a mouse. StartDrag puts the same records into AtomBuffer and
// source_, Drag moves points from source_ into AtomBuffer, and Copied reads the result back.
// Offsets count from the unchanged source, so several Drag calls in a row do not add up.
class DragPreviewTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // 100 %: 16 units a pixel; the drag tolerance (4 pixels) is 64 units.
    view_.Open(kViewWidth, kViewHeight, -2000, 3500);
    CurrentViewSlot = 0;
    PointDragMode = PDM_POINTS;
    // Taken after the view is open and before anything is drawn. Changed(before_) then reports
    // just the preview's pixels.
    before_ = view_.surface->Pixels();
  }
  void TearDown() override {
    if (source_) GlobalFree(source_);
    PointDragMode = PDM_POINTS;
    // A test may have pointed this global at source_, which is freed above. Clearing it keeps the
    // next test from reading a dead handle, even if the test ended early.
    DragRecordBlock = HGLOBAL();
    view_.Close();
    EngineTest::TearDown();
  }

  // The records as a drag's start leaves them: in the atom buffer and in a
  // source block of the same layout.
  void StartDrag(const std::vector<Words>& records) {
    // Word 0 holds the index of the first free word and the records follow from word 1. Records of
    // 10 and 20 words start at 1 and 11, and word 0 becomes 31.
    GlobalLockRef lock(AtomBuffer);
    uint16_t* b = lock.As<uint16_t>();
    uint16_t at = 1;
    for (const Words& r : records) {
      std::copy(r.begin(), r.end(), b + at);
      at = uint16_t(at + r.size());
    }
    b[0] = at;
    // Allocated on the first call and reused by later ones in the same test. Old words past the
    // new end do no harm, since word 0 is copied along and marks the end.
    if (!source_) source_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kAtomBufferBytes);
    GlobalLockRef sourceLock(source_);
    std::copy(b, b + at, sourceLock.As<uint16_t>());
  }
  // The index-th record of the working copy.
  static Words Copied(int index = 0) {
    // Steps over earlier records by their AtomLength, so index must be less than the number of
    // records. The words are copied out while the lock is held, and the result stays valid after
    // later drags.
    GlobalLockRef lock(AtomBuffer);
    const uint16_t* b = lock.As<uint16_t>();
    uint16_t at = 1;
    for (int i = 0; i < index; ++i) at = uint16_t(at + AtomLength(b + at));
    return Words(b + at, b + at + AtomLength(b + at));
  }
  void Drag(Coord dx, Coord dy, CoordPoint click, int16_t keys = 0, int16_t frameDrag = FD_SLIDE_IMAGE) {
    MoveSelectedPoints(dx, dy, click.x, click.y, source_, keys, frameDrag);
  }

  StripedDrawingView view_;
  std::vector<COLORREF> before_;
  HGLOBAL source_{};
};

// Reads a point stored as two neighbouring words, x and then y, at xIndex within the atom that
// starts at offset atom.
CoordPoint At(const Words& r, int atom, int xIndex) { return CoordPoint{AtomShort(r.data() + atom, xIndex), AtomShort(r.data() + atom, xIndex + 1)}; }


// ---- Figures --------------------------------------------------------------------------------

TEST_F(DragPreviewTest, DashedRectanglesTurnTheirCornersAndEraseThemselves) {
  HDC dc = view_.surface->dc();
  // With this mode a second identical drawing restores the pixels, which is how a preview is
  // erased without saving the background.
  SetROP2(dc, R2_NOTXORPEN);
  DrawDashedRect(dc, 0, 0, 10, 20);
  PixelSet drawn = AsSet(view_.surface->Changed(before_));
  PixelSet topAndRight;
  // Keeps the top edge and the first 12 rows of the right edge. Dashes are 4 pixels on and 4 off:
  // pixels 0 to 3, then 8 to 11 along the outline. The last two of these are (10, 0) and (10, 1),
  // so the next dash starts at 16, which is (10, 6).
  for (const auto& p : drawn)
    if (p.second == 0 || (p.first == 10 && p.second < 12)) topAndRight.insert(p);
  // Dashes 0-3 and 8-9; the second one runs 2 pixels down the right edge,
  // whose own dashes begin 6 pixels below the top.
  const PixelSet expected{{0, 0}, {1, 0}, {2, 0},  {3, 0},  {8, 0},  {9, 0},
                          {10, 0}, {10, 1}, {10, 6}, {10, 7}, {10, 8}, {10, 9}};
  EXPECT_EQ(topAndRight, expected);

  DrawDashedRect(dc, 0, 0, 10, 20);
  EXPECT_TRUE(view_.surface->Changed(before_).empty()) << "drawn twice it is gone";
  // A drag may go in any direction, so the corners arrive in any order. The dashes must still
  // start at the same place, or erasing with exchanged corners would leave pixels behind.
  const short corners[][4] = {{10, 20, 0, 0}, {0, 20, 10, 0}, {10, 0, 0, 20}};
  for (const auto& c : corners) {
    DrawDashedRect(dc, c[0], c[1], c[2], c[3]);
    EXPECT_EQ(AsSet(view_.surface->Changed(before_)), drawn) << "any order of the corners";
    DrawDashedRect(dc, c[0], c[1], c[2], c[3]);
  }
}

TEST_F(DragPreviewTest, AFlatDashedBoxStaysVisible) {
  HDC dc = GetXorDCDotted();
  ASSERT_TRUE(dc);
  // Both corners have the same y, so the box has no height. Its 1600 units are 100 pixels at 16
  // units a pixel.
  EXPECT_EQ(DrawDashedBox(dc, PackPoint(0, 0), PackPoint(1600, 0)), 1);
  short p[2];
  PageToDevicePoint(0, 0, 0, p);
  std::set<int> rows;
  for (POINT c : view_.surface->Changed(before_)) rows.insert(int(c.y));
  EXPECT_EQ(*rows.begin(), p[1] - 1);
  EXPECT_EQ(*rows.rbegin(), p[1] + 1) << "widened a pixel on each side";
  // Erased with the corners exchanged, which has to hit the same widened rows.
  DrawDashedBox(dc, PackPoint(1600, 0), PackPoint(0, 0));
  EXPECT_TRUE(view_.surface->Changed(before_).empty());
  ReleaseXorDC(dc);
}

TEST_F(DragPreviewTest, TheWorkingCopyIsDrawnTwiceToErase) {
  StartDrag({PathWords(0, 0, 4)});
  DrawWorkBlockObjects(R2_NOTXORPEN);
  EXPECT_FALSE(view_.surface->Changed(before_).empty());
  DrawWorkBlockObjects(R2_NOTXORPEN);
  EXPECT_TRUE(view_.surface->Changed(before_).empty());

  GlobalLockRef lock(AtomBuffer);
  // The marker replaces the length in word 0. The records behind it are still intact, so this word
  // alone must stop the drawing.
  lock.As<uint16_t>()[0] = kSelectionTooLarge;
  lock.Release();
  DrawWorkBlockObjects(R2_NOTXORPEN);
  EXPECT_TRUE(view_.surface->Changed(before_).empty()) << "a copy too large is not drawn";
}

TEST_F(DragPreviewTest, MovesStopAtTheEdgesOfTheUsableArea) {
  struct Case {
    short x, y, dx, dy;
    int16_t leaves;
  };
  // The page of the view fixture: 9792 x 12672, so the far edges are 5184 and 8064.
  const Case cases[] = {
      {-23000, 0, -41, 0, 1}, {-23000, 0, -40, 0, 0}, {5000, 0, 184, 0, 0},
      {5000, 0, 185, 0, 1},   {0, 8000, 0, 65, 1},    {0, 32000, 0, 32000, 1},
  };
  // An edge itself still belongs to the area: 5000 + 184 = 5184 stays and 5185 leaves, just as
  // -23040 stays and -23041 leaves. In the last case 32000 + 32000 = 64000 would wrap to -1536 in
  // 16 bits, so the sum has to be formed in a wider type.
  for (const Case& c : cases)
    EXPECT_EQ(MoveLeavesPage(c.x, c.y, c.dx, c.dy), c.leaves) << c.x << "," << c.y << " by " << c.dx << "," << c.dy;
}

// ---- Paths ------------------------------------------------------------------------------------

// An open path: a start point and two curves, the first ending at a joint.
struct CurvePath {
  // With 0x80 the object moves as a whole. The cases that set 0x90 have it open for point editing,
  // where the marks on the atoms decide what moves.
  uint8_t objectFlags = 0x80;
  uint8_t startType = AT_START_POINT;
  uint8_t startFlags = 0x80, firstFlags = 0, secondFlags = 0;
  CoordPoint start{0, 0};
  CoordPoint c1{100, 200}, c2{300, 200}, joint{400, 0};
  CoordPoint d1{500, -200}, d2{700, -200}, end{800, 0};
  Words Build() const {
    ObjectWriter w;
    w.Path();
    w.Subpath({-100, 900, -300, 300});
    w.Style(FK_COLOR);
    // The closed-subpath test sets AT_MOVE_TO and puts the end on the start; the open paths begin
    // with a start point.
    int s = startType == AT_MOVE_TO ? w.Move(start.x, start.y) : w.Start(start.x, start.y);
    SetAtomFlagByte(w.at(s), startFlags);
    w.Curve(c1.x, c1.y, c2.x, c2.y, joint.x, joint.y, firstFlags);
    w.Curve(d1.x, d1.y, d2.x, d2.y, end.x, end.y, secondFlags);
    w.CloseAll();
    SetAtomFlagByte(w.object(), objectFlags);
    return w.words();
  }
};

// Offsets of the atoms in a CurvePath.
constexpr int kStartAtom = kInstHeaderWords + kSubpathHeaderWords + kLineStyleWords;
// These offsets follow the order in which Build writes the atoms. Adding or moving an atom there
// means changing them as well.
constexpr int kFirstCurve = kStartAtom + kPointWords;
constexpr int kSecondCurve = kFirstCurve + kCurveWords;

struct PathPoints {
  CoordPoint start, c1, c2, joint, d1, d2, end;
};
PathPoints PointsOf(const Words& r) {
  return PathPoints{At(r, kStartAtom, kPointX),     At(r, kFirstCurve, kCurveC1X),  At(r, kFirstCurve, kCurveC2X),
                    At(r, kFirstCurve, kCurveEndX), At(r, kSecondCurve, kCurveC1X), At(r, kSecondCurve, kCurveC2X),
                    At(r, kSecondCurve, kCurveEndX)};
}
// The words with the curves' cached levels left out: a drag that bends or
// turns a curve recomputes its level.
Words WithoutLevels(Words r) {
  // Both cached levels become 0 on either side of a comparison, so the points, flags and remaining
  // words still have to match exactly.
  r[kFirstCurve + kCurveLevel] = r[kSecondCurve + kCurveLevel] = 0;
  return r;
}
void ExpectPoints(const PathPoints& got, const PathPoints& want) {
  EXPECT_EQ(got.start, want.start) << "start";
  EXPECT_EQ(got.c1, want.c1) << "first curve's first control";
  EXPECT_EQ(got.c2, want.c2) << "first curve's second control";
  EXPECT_EQ(got.joint, want.joint) << "joint";
  EXPECT_EQ(got.d1, want.d1) << "second curve's first control";
  EXPECT_EQ(got.d2, want.d2) << "second curve's second control";
  EXPECT_EQ(got.end, want.end) << "end";
}

TEST_F(DragPreviewTest, PathDragsMoveWhatTheModeAndTheMarksSay) {
  const PathPoints original{{0, 0}, {100, 200}, {300, 200}, {400, 0}, {500, -200}, {700, -200}, {800, 0}};
  struct Case {
    const char* name;
    CurvePath path;
    int16_t mode;
    Coord dx, dy;
    CoordPoint click;
    int16_t keys;
    PathPoints expected;
  };
  CurvePath whole;
  CurvePath joint;  // the joint selected: its curve end and both handles at it move
  joint.objectFlags = 0x90;
  joint.firstFlags = PF_SELECTED;
  joint.secondFlags = PF_CONTROL1_ACTIVE;
  CurvePath handle;  // the joint's handles active, the joint smooth
  handle.objectFlags = 0x90;
  handle.firstFlags = PF_CONTROL2_ACTIVE;
  handle.secondFlags = PF_CONTROL1_ACTIVE;
  CurvePath corner = handle;
  corner.firstFlags |= PF_CORNER;
  // With both handles upright the middle of this curve is at (200, 150), the point where the
  // segment cases click.
  CurvePath bent;  // the first segment picked, its handles upright
  bent.objectFlags = 0x90;
  bent.firstFlags = PF_SEGMENT_SELECTED;
  bent.c1 = {0, 200};
  bent.c2 = {400, 200};
  const PathPoints bentPoints{{0, 0}, {0, 200}, {400, 200}, {400, 0}, {500, -200}, {700, -200}, {800, 0}};
  PathPoints wholeMoved = original;
  for (CoordPoint* p : {&wholeMoved.start, &wholeMoved.c1, &wholeMoved.c2, &wholeMoved.joint, &wholeMoved.d1,
                        &wholeMoved.d2, &wholeMoved.end})
    *p = CoordPoint{Coord(p->x + 30), Coord(p->y - 50)};
  PathPoints jointMoved = original;
  jointMoved.c2 = {330, 150};
  jointMoved.joint = {430, -50};
  jointMoved.d1 = {530, -250};
  // The dragged handle goes from (300, 200) to (300, 300). Relative to the joint at (400, 0) that
  // is h = (-100, 300).
  PathPoints handleMoved = original;
  handleMoved.c2 = {300, 300};
  // h = (-100, 300); the opposite handle keeps its length sqrt(50000).
  PathPoints turned = handleMoved;
  const double scale = std::sqrt(50000.0) / std::sqrt(100000.0);
  // The scale is about 0.707, so the other handle is (400 + 70, -212), opposite to h with its old
  // length. The fractions are cut towards zero, hence trunc and not rounding.
  turned.d1 = {Coord(400 + std::trunc(100 * scale)), Coord(std::trunc(-300 * scale))};
  PathPoints mirrored = handleMoved;
  // The mirror image takes the length of h as well: (400 + 100, 0 - 300).
  mirrored.d1 = {500, -300};
  PathPoints bentUp = bentPoints;
  // At the middle of a cubic curve the two controls together weigh 3/4. Lifting both by 200 raises
  // the middle by 150, which is exactly the drag, so the curve follows the pointer.
  bentUp.c1 = {0, 400};  // k = 4/3 x 150 x 200 / 200^2 = 1: each handle doubles
  bentUp.c2 = {400, 400};

  const Case cases[] = {
      {"an object moved whole moves every point", whole, PDM_POINTS, 30, -50, {0, 0}, 0, wholeMoved},
      {"a selected joint takes its handles along", joint, PDM_POINTS, 30, -50, {400, 0}, 0, jointMoved},
      {"a handle drag turns the smooth joint's other handle", handle, PDM_HANDLE, 0, 100, {300, 200}, 0, turned},
      {"with Ctrl the other handle is the mirror image", handle, PDM_HANDLE, 0, 100, {300, 200}, kKeyCtrlBit,
       mirrored},
      {"a corner joint keeps its other handle", corner, PDM_HANDLE, 0, 100, {300, 200}, 0, handleMoved},
      {"a handle drag away from every handle moves nothing", handle, PDM_HANDLE, 0, 100, {0, 0}, 0, original},
      {"a segment bent across its handles keeps them", bent, PDM_SEGMENT, 100, 0, {200, 150}, 0, bentPoints},
      {"a segment bent along its handles stretches them", bent, PDM_SEGMENT, 0, 150, {200, 150}, 0, bentUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDrag({c.path.Build()});
    PointDragMode = c.mode;
    Drag(c.dx, c.dy, c.click, c.keys);
    ExpectPoints(PointsOf(Copied()), c.expected);
    // A second drag on the same source. It must undo the first one's result, which shows that
    // moves start from the source block and not from the working copy.
    Drag(0, 0, c.click, c.keys);
    EXPECT_EQ(WithoutLevels(Copied()), WithoutLevels(c.path.Build())) << "a zero offset gives the source back";
  }
}

TEST_F(DragPreviewTest, HandlesTurnAcrossTheStartOfAClosedSubpath) {
  // A closed subpath of two curves from (0, 0) through (400, 0) back to (0, 0).
  CurvePath closed;
  closed.objectFlags = 0x90;
  closed.startType = AT_MOVE_TO;
  closed.end = {0, 0};
  closed.d2 = {100, -200};
  // The start point of a closed subpath is a joint too. Its two handles belong to different atoms,
  // the first control of the first curve and the second control of the last.
  closed.firstFlags = PF_CONTROL1_ACTIVE;
  closed.secondFlags = PF_CONTROL2_ACTIVE;
  PointDragMode = PDM_HANDLE;
  const double scale = std::sqrt(50000.0) / std::sqrt(100000.0);

  StartDrag({closed.Build()});
  // The length of h is sqrt(100000), the other handle's is sqrt(50000). Opposite to h and with its
  // own length it becomes (-70, -212) after truncation.
  Drag(0, 100, {100, 200});  // the first curve's first handle, h = (100, 300)
  PathPoints p = PointsOf(Copied());
  EXPECT_EQ(p.c1, (CoordPoint{100, 300}));
  EXPECT_EQ(p.d2, (CoordPoint{Coord(std::trunc(-100 * scale)), Coord(std::trunc(-300 * scale))}))
      << "the last curve's second handle turns opposite";

  // The records are set up afresh, so the second drag does not start from handles that are already
  // turned.
  StartDrag({closed.Build()});
  Drag(0, -100, {100, -200});  // the last curve's second handle, h = (100, -300)
  p = PointsOf(Copied());
  EXPECT_EQ(p.d2, (CoordPoint{100, -300}));
  EXPECT_EQ(p.c1, (CoordPoint{Coord(std::trunc(-100 * scale)), Coord(std::trunc(300 * scale))}))
      << "the first curve's first handle turns opposite";
}

TEST_F(DragPreviewTest, PointsThatWouldLeaveThePageStayAtTheirLastPlace) {
  ObjectWriter w;
  w.Path();
  w.Subpath({-23000, -22000, 0, 0});
  w.Start(-23000, 0);
  w.LineTo(-22000, 0);
  w.CloseAll();
  StartDrag({w.words()});
  constexpr int kFirst = kInstHeaderWords + kSubpathHeaderWords, kSecond = kFirst + kPointWords;
  Drag(-30, 0, {0, 0});
  // The first point would reach -23500, past the limit of -23040, so it is not written and keeps
  // -23030 from the drag before. The second goes to -22000 - 500 = -22500, because each point is
  // tested by itself.
  Drag(-500, 0, {0, 0});
  Words r = Copied();
  EXPECT_EQ(At(r, kFirst, kPointX), (CoordPoint{-23030, 0})) << "the last valid place";
  EXPECT_EQ(At(r, kSecond, kPointX), (CoordPoint{-22500, 0})) << "the other point still moves";
}

// ---- Bitmaps ---------------------------------------------------------------------------------

TEST_F(DragPreviewTest, BitmapFramesCropSlideOrMove) {
  struct Frame {
    // In the order in which the atom stores them from kBitmapPlacement on: left, right, bottom and
    // top of the frame, then the image's offset within it.
    int x0, x1, y0, y1, dx, dy;
  };
  struct Case {
    const char* name;
    uint8_t objectFlags, atomFlags;
    CoordPoint click;
    Coord dx, dy;
    Frame expected;
    // FD_SLIDE_IMAGE lets a drag begun inside the frame shift the image. FD_MOVE_FRAME moves the
    // frame with its image wherever the drag began.
    int16_t frameDrag = FD_SLIDE_IMAGE;
  };
  // For drags that must change nothing, such as a slide of 1200 in a frame 1000 wide, which is
  // refused as a whole and not cut to the limit.
  const Frame still{0, 1000, 0, 800, 0, 0};
  const Case cases[] = {
      {"a drag begun on the frame's edge moves it", 0x80, 0x80, {0, 400}, 100, 50, {100, 1100, 50, 850, 0, 0}},
      {"a whole-object move begun inside slides the image", 0x80, 0x80, {500, 400}, 100, 50,
       {0, 1000, 0, 800, 100, 50}},
      {"a drag carrying copies moves the frame with its image", 0x80, 0x80, {500, 400}, 100, 50,
       {100, 1100, 50, 850, 0, 0}, FD_MOVE_FRAME},
      {"a drag carrying copies moves the frame even from a shown handle", 0x80, 0xA0, {0, 800}, 100, 50,
       {100, 1100, 50, 850, 0, 0}, FD_MOVE_FRAME},
      {"a point drag begun inside slides the image", 0x90, 0xA0, {500, 400}, 100, 50, {0, 1000, 0, 800, 100, 50}},
      {"the image slides no further than the frame's size", 0x90, 0xA0, {500, 400}, 1200, 0, still},
      {"the top-left handle crops and keeps the image in place", 0x90, 0xA0, {10, 790}, 100, -100,
       {100, 1000, 0, 700, -100, 100}},
      {"the right middle handle moves the right edge", 0x90, 0xA0, {1000, 400}, -200, 30, {0, 800, 0, 800, 0, 0}},
      {"the bottom middle handle moves the bottom edge", 0x90, 0xA0, {500, 0}, 0, 100, {0, 1000, 100, 800, 0, 0}},
      {"an open object's unmarked bitmap stays", 0x90, 0x80, {0, 400}, 100, 50, still},
  };
  // The top-left case clicks at (10, 790), 10 units from the corner and within the tolerance of
  // 64. The left edge goes to 100 and the top to 700, while the offset changes by (-100, 100), so
  // the picture keeps its place on the page.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectWriter w;
    w.Path();
    w.Subpath({0, 1000, 0, 800}, SF_BITMAP);
    int b = w.Bitmap(0, 1000, 0, 800);
    SetAtomFlagByte(w.at(b), c.atomFlags);
    w.CloseAll();
    SetAtomFlagByte(w.object(), c.objectFlags);
    StartDrag({w.words()});
    Drag(c.dx, c.dy, c.click, 0, c.frameDrag);
    Words r = Copied();
    const uint16_t* a = r.data() + b;
    Frame got{AtomShort(a, kBitmapPlacement),     AtomShort(a, kBitmapPlacement + 1),
              AtomShort(a, kBitmapPlacement + 2), AtomShort(a, kBitmapPlacement + 3),
              AtomShort(a, kBitmapPlacement + 4), AtomShort(a, kBitmapPlacement + 5)};
    // Compared as vectors so that a failure prints the six numbers of both frames.
    EXPECT_EQ(std::vector<int>({got.x0, got.x1, got.y0, got.y1, got.dx, got.dy}),
              std::vector<int>({c.expected.x0, c.expected.x1, c.expected.y0, c.expected.y1, c.expected.dx,
                                c.expected.dy}));
  }
}

// ---- Texts, link frames, the marker -------------------------------------------------------------

TEST_F(DragPreviewTest, TextsAndLinkFramesMoveWhole) {
  ObjectWriter t;
  t.Text();
  t.Line({0, 300, 0, 100});
  int first = t.Char(0, 0, 'A');
  int second = t.Char(100, 0, 'B');
  t.CloseAll();
  Words frame(kLinkFrameWords);
  const Coord box[4] = {0, 500, 0, 400};
  MakeLinkFrameAtom(frame.data(), "frame", box, 0);
  // Two records of different kinds in one buffer, so the move also has to step from the text to
  // the link frame by its length.
  StartDrag({t.words(), frame});
  Drag(40, 60, {0, 0});
  Words text = Copied(0), moved = Copied(1);
  EXPECT_EQ(At(text, first, kCharX), (CoordPoint{40, 60}));
  EXPECT_EQ(At(text, second, kCharX), (CoordPoint{140, 60}));
  EXPECT_EQ(StoredBox(moved.data(), kFrameBox), (Box{40, 540, 60, 460}));

  PointDragMode = PDM_HANDLE;
  // The first character stays at 40, the place the previous drag gave it. It goes neither to 80
  // nor back to its source at 0.
  Drag(80, 0, {0, 0});
  EXPECT_EQ(At(Copied(0), first, kCharX), (CoordPoint{40, 60})) << "characters move only with the points";
}

TEST_F(DragPreviewTest, ACopyTooLargeOrNoSourceMovesNothing) {
  StartDrag({PathWords(0, 0)});
  const Words before = Copied();
  // Without a source block there is nothing to start from, and the working copy must stay as it
  // is.
  MoveSelectedPoints(100, 0, 0, 0, HGLOBAL(), 0);
  EXPECT_EQ(Copied(), before);
  GlobalLockRef lock(AtomBuffer);
  uint16_t* b = lock.As<uint16_t>();
  b[0] = kSelectionTooLarge;
  Drag(100, 0, {0, 0});
  // Word 0 is left out, as it holds the marker now. The lock is still held here, so b remains
  // valid across the drag.
  EXPECT_EQ(Words(b + 1, b + 1 + before.size()), before);
}

// ---- Handing the records to the engine --------------------------------------------------------

uint16_t CallPop(const uint16_t* old, ModifyRequest* rq) { return PopDragRecordCallback(old, rq); }

TEST_F(DragPreviewTest, PoppedRecordsReplaceTheSelectedObjectsInOrder) {
  ASSERT_EQ(Draw(0, 0), 0);
  ASSERT_EQ(Draw(0, 100), 0);
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  // Recorded after the selection, since this is the state that a single undo must bring back at
  // the end.
  const Drawing initial = Shown();
  // The two objects moved right by 7 and by 9, then a link frame the engine
  // does not visit, in drawing order: the block a Select Points drag ends with.
  Words a = PathWords(0, 0), b = PathWords(0, 100);
  MovePoints(a.data(), 7);
  MovePoints(b.data(), 9);
  Words frame(kLinkFrameWords);
  const Coord box[4] = {0, 10, 0, 10};
  MakeLinkFrameAtom(frame.data(), "f", box, 0);
  // The link frame stands between the two paths on purpose. The callback has to pass over it to
  // find the record for the second object, or that object would get the wrong words.
  StartDrag({a, frame, b});
  DragRecordBlock = source_;
  ModifyRequest rq{};
  rq.editCallback = CallPop;
  // Results from 0x4000 up are errors.
  ASSERT_LT(Modify(MK_EDIT, &rq), 0x4000);
  DragRecordBlock = HGLOBAL();
  {
    GlobalLockRef lock(source_);
    // Word 0 counts itself, so 1 is the length of a block without records. The frame that no
    // object took has gone as well.
    EXPECT_EQ(lock.As<uint16_t>()[0], 1u) << "one record for each object empties the block";
  }
  Drawing now = Shown();
  ASSERT_EQ(now[1].size(), 2u);
  Words wantA = a, wantB = b;
  for (Words* w : {&wantA, &wantB}) {
    // The replaced objects are expected with a zero flag byte and undo mask, so both are cleared
    // in the wanted words before comparing.
    SetAtomFlagByte(w->data(), 0);
    SetUndoMask(w->data(), 0);
  }
  EXPECT_EQ(now[1][0], wantA);
  EXPECT_EQ(now[1][1], wantB);
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(Shown(), initial) << "one undo step";
}

}  // namespace
