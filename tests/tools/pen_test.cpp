// The Pen tool driven by scripted mouse events through the tool dispatcher,
// in one Outline view at 100 % over a striped memory DC: the paths it hands
// to the editing engine, its feedback drawn and erased, and undo.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/preferences.h"
#include "model/bounds.h"
#include "model/curvebuild.h"
#include "model/currentattributes.h"
#include "render/hooks.h"
#include "render/renderer.h"
#include "tests/model/enginefixture.h"
#include "tests/render/view_fixture.h"
#include "tools/tools.h"

namespace {

constexpr int16_t kLeft = kKeyLeftBit;
constexpr int16_t kCtrl = kKeyLeftBit | kKeyCtrlBit;
constexpr int16_t kShiftCtrl = kKeyLeftBit | kKeyCtrlBit | kKeyShiftBit;
constexpr double kHandle = 0.39052429175127;

CoordPoint Pt(double x, double y) { return CoordPoint{Coord(std::lround(x)), Coord(std::lround(y))}; }

// The point at distance d from a toward b.
CoordPoint Toward(CoordPoint a, CoordPoint b, double d) {
  double dx = b.x - a.x, dy = b.y - a.y, n = std::hypot(dx, dy);
  return Pt(a.x + dx * d / n, a.y + dy * d / n);
}
CoordPoint Opposite(CoordPoint centre, CoordPoint p) { return CoordPoint{Coord(2 * centre.x - p.x), Coord(2 * centre.y - p.y)}; }
// The control behind p on the tangent through p at the given direction.
CoordPoint Behind(CoordPoint p, double degrees, double d) {
  double r = degrees * M_PI / 180;
  return Opposite(p, Pt(p.x + d * std::cos(r), p.y + d * std::sin(r)));
}
double Chord(CoordPoint a, CoordPoint b) { return kHandle * std::hypot(double(b.x - a.x), double(b.y - a.y)); }

class PenTest : public EngineTest {
 protected:
  static constexpr int kW = 400, kH = 300;
  void SetUp() override {
    EngineTest::SetUp();
    InitAttributeDefaults();
    CurrentAttributes.lineKind = FK_COLOR;
    CurrentAttributes.fillKind = FK_NONE;
    // The view's top-left corner is at (-2000, 3500); 16 units to a pixel,
    // so the point tolerance is 48 units and the drag threshold 96.
    view_.Open(kW, kH, -2000, 3500);
    surface_ = view_.surface;
    CurrentViewSlot = 0;
    CurveBuilder = CurveBuilderState{};
    ResetToolDispatcher();
    ResetCurrentTool();
    FramePreferences.toolLock = 1;
    SetCurrentTool(kToolPen);
  }
  void TearDown() override {
    FramePreferences.toolLock = 0;  // the next suites expect the default
    Send(TE_FINISH, 0, 0, 0);
    ResetToolDispatcher();
    ResetCurrentTool();
    view_.Close();
    CurveBuilder = CurveBuilderState{};
    EngineTest::TearDown();
  }

  static void Send(int16_t kind, int16_t keys, Coord x, Coord y) {
    MouseEvent e{keys, x, y, 0};
    DispatchToolEvent(kind, &e);
  }
  static void Down(CoordPoint p, int16_t keys = kLeft) { Send(TE_LEFT_DOWN, keys, p.x, p.y); }
  static void Move(CoordPoint p, int16_t keys = kLeft) { Send(TE_MOVE, keys, p.x, p.y); }
  static void Up(CoordPoint p, int16_t keys = 0) { Send(TE_LEFT_UP, keys, p.x, p.y); }
  static void Click(CoordPoint p, int16_t keys = kLeft) {
    Down(p, keys);
    Up(p, int16_t(keys & ~kKeyLeftBit));
  }
  static void Drag(CoordPoint from, CoordPoint to, int16_t keys = kLeft) {
    Down(from, keys);
    Move(Pt((from.x + to.x) / 2.0, (from.y + to.y) / 2.0), keys);
    Move(to, keys);
    Up(to, int16_t(keys & ~kKeyLeftBit));
  }
  static void DoubleClick(CoordPoint p) {
    Click(p);
    Send(TE_LEFT_DOUBLE, kLeft, p.x, p.y);
    Up(p);
  }
  static void StepBack() { Send(TE_RIGHT_DOWN, kKeyRightBit, 0, 0); }
  static void Finish() { Send(TE_FINISH, 0, 0, 0); }

  // The one object of layer 1 as the store keeps it, flags cleared.
  std::vector<uint16_t> Built() {
    Drawing d = Shown();
    EXPECT_EQ(d[1].size(), 1u);
    return d[1].empty() ? std::vector<uint16_t>{} : d[1].back();
  }

  // The path expected: a start point (a move-to when closed), then the
  // segments.
  struct Expect {
    ObjectWriter w;
    Expect(CoordPoint s, bool closed, uint8_t startFlags = 0x80) {
      w.Path();
      w.Subpath();
      w.Style(FK_COLOR);
      w.Fill(FK_NONE);
      if (closed)
        w.Add(MakeMoveToAtom(w.at(w.n), PackPoint(s.x, s.y), startFlags));
      else
        w.Add(MakeStartPointAtom(w.at(w.n), PackPoint(s.x, s.y), startFlags));
      last = s;
    }
    Expect& Line(CoordPoint p) {
      w.Add(MakeLineToAtom(w.at(w.n), PackPoint(p.x, p.y), 0x90));
      last = p;
      return *this;
    }
    Expect& Curve(CoordPoint c1, CoordPoint c2, CoordPoint p, uint8_t flags) {
      w.Add(MakeCurveToAtom(w.at(w.n), PackPoint(p.x, p.y), PackPoint(c1.x, c1.y), PackPoint(c2.x, c2.y),
                            BezierLevel(last, c1, c2, p), flags));
      last = p;
      return *this;
    }
    std::vector<uint16_t> Words() {
      w.CloseAll();
      std::vector<uint16_t> v = w.words();
      RecalcObjectBounds(v.data());
      SetAtomFlagByte(v.data(), 0);
      return v;
    }
    CoordPoint last;
  };

  StripedDrawingView view_;
  MemorySurface* surface_ = nullptr;
};

const CoordPoint S{0, 0};

TEST_F(PenTest, CtrlClicksDrawLinesAndClosingOnTheStartEndsThePath) {
  FramePreferences.toolLock = 0;
  Click(S);
  Click({1000, 0}, kCtrl);
  Click({1000, 1000}, kCtrl);
  EXPECT_EQ(Shown()[1].size(), 0u);  // nothing recorded while drawing
  // Within three pixels of the start point: snapped onto it, which closes
  // the path and ends the tool's work.
  Click({30, -40}, kCtrl);
  EXPECT_EQ(Built(), Expect(S, true).Line({1000, 0}).Line({1000, 1000}).Line(S).Words());
  EXPECT_EQ(CurrentToolId, kToolSelection);
}

TEST_F(PenTest, DraggedAndClickedPointsGiveSmoothCurvesAndFinishingMakesACorner) {
  Click(S);
  // A drag at P1 after a corner start: the incoming control lies opposite
  // the pointer, the outgoing one at the start is its mirror image.
  CoordPoint p1{1000, 0};
  Drag(p1, {1000, 500});
  double d1 = Chord(S, p1);
  CoordPoint c2a = Pt(1000, -d1), c1a = Pt(0, -d1);
  // A click at P2 and one at P3: P2 is committed smooth along the tangent
  // between its neighbours, its outgoing handle rescaled to the new chord.
  CoordPoint p2{2000, 0}, p3{3000, 1000};
  Click(p2);
  Click(p3);
  double d2 = Chord(p1, p2);
  CoordPoint c1b = Toward(p1, {1000, 500}, d2);
  CoordPoint c2b = Behind(p2, 0.5 * (45.0 + 0.0), d2);
  // Finishing commits the pending P3 as a corner, its handle mirrored.
  Finish();
  double d3 = Chord(p2, p3);
  CoordPoint c1c = Toward(p2, Opposite(p2, c2b), d3);
  // c1c mirrored in the perpendicular bisector of p2 p3 (the line x + y = 3000).
  CoordPoint c2c{Coord(3000 - c1c.y), Coord(3000 - c1c.x)};
  EXPECT_EQ(Built(), Expect(S, false)
                         .Curve(c1a, c2a, p1, 0x80)
                         .Curve(c1b, c2b, p2, 0x80)
                         .Curve(c1c, c2c, p3, 0x90)
                         .Words());
}

TEST_F(PenTest, ClickingRoundToTheStartClosesSmoothly) {
  CoordPoint p1{1000, 0}, p2{1000, 1000};
  Click(S);
  Click(p1);
  Click(p2);
  Click({-20, 30});  // snapped onto S
  // P1: smooth along the tangent toward P2; the first curve's start handle
  // is the mirror of its end handle (the start was a corner click).
  double d1 = Chord(S, p1);
  CoordPoint c2a = Behind(p1, 0.5 * (90.0 + 0.0), d1);
  CoordPoint c1a{Coord(1000 - c2a.x), c2a.y};  // mirrored in x = 500
  // P2: its incoming handle along the tangent toward S, the outgoing one
  // from P1 rescaled to the chord P1 P2.
  double d2 = Chord(p1, p2);
  CoordPoint c1b = Toward(p1, Opposite(p1, c2a), d2);
  // The mean of the directions in (90) and out (225) stays within a right
  // angle of P1 -> S (180).
  CoordPoint c2b = Behind(p2, 0.5 * (225.0 + 90.0), d2);
  // The closing curve leaves P2 smooth and arrives at S opposite the first
  // handle, both handles scaled to the closing chord.
  double d3 = Chord(p2, S);
  CoordPoint c1c = Toward(p2, Opposite(p2, c2b), d3);
  CoordPoint c2c = Toward(S, Opposite(S, c1a), d3);
  EXPECT_EQ(Built(), Expect(S, true)
                         .Curve(c1a, c2a, p1, 0x80)
                         .Curve(c1b, c2b, p2, 0x80)
                         .Curve(c1c, c2c, S, 0x80)
                         .Words());
}

TEST_F(PenTest, ADoubleClickedStartStaysACornerWhenClosing) {
  CoordPoint p1{1000, 0}, p2{1000, 1000};
  DoubleClick(S);
  Click(p1, kCtrl);
  Click(p2, kCtrl);
  Click(S);
  // After the Ctrl-click P2 is smooth along the line; the closing curve
  // from it ends in a corner at S.
  double d = Chord(p2, S);
  CoordPoint c1 = Toward(p2, Opposite(p2, p1), d);
  CoordPoint f = Toward(S, Opposite(S, p1), d);
  EXPECT_EQ(Built(), Expect(S, true, 0x90).Line(p1).Line(p2).Curve(c1, f, S, 0x90).Words());
}

TEST_F(PenTest, ADoubleClickMakesACornerAndItsDragAOneSidedHandle) {
  CoordPoint p1{1000, 0}, q{1000, 600}, p2{2000, 0}, r{2000, -500};
  Click(S);
  // The double click commits the segment to P1 at once, ending in a
  // corner; the drag that follows sets the handle out of P1 alone.
  Click(p1);
  Send(TE_LEFT_DOUBLE, kLeft, p1.x, p1.y);
  Move(q);
  Up(q);
  Drag(p2, r);
  Finish();
  double d1 = Chord(S, p1), d2 = Chord(p1, p2);
  EXPECT_EQ(Built(), Expect(S, false)
                         .Curve(Pt(d1, 0), Pt(1000 - d1, 0), p1, 0x90)
                         .Curve(Toward(p1, q, d2), Toward(p2, Opposite(p2, r), d2), p2, 0x90)
                         .Words());
}

TEST_F(PenTest, StepBackTakesTheLastSegmentAndPastTheFirstAbandons) {
  Click(S);
  Click({1000, 0}, kCtrl);
  Click({1000, 1000}, kCtrl);
  StepBack();  // the path ends at (1000, 0) again, a corner
  Click({0, 1000}, kCtrl);
  Finish();
  EXPECT_EQ(Built(), Expect(S, false).Line({1000, 0}).Line({0, 1000}).Words());

  // Back past the first segment the tool stays at the start with nothing
  // built; one more step abandons the path.
  Drawing before = Shown();
  Click({-1000, -1000});
  Click({-500, -1000}, kCtrl);
  StepBack();
  EXPECT_EQ(CurveBuilder.segmentCount, 0);
  StepBack();
  EXPECT_EQ(Shown(), before);
  // The tool starts afresh at the next click.
  Click({2000, 2000});
  Click({2500, 2000}, kCtrl);
  Finish();
  EXPECT_EQ(Shown()[1].size(), 2u);
}

TEST_F(PenTest, ShiftConstrainsTheSegmentDirection) {
  Click(S);
  // Seven degrees off the horizontal: constrained onto it about P0.
  Click({1000, 120}, kShiftCtrl);
  Click({1000, 1000}, kCtrl);
  Finish();
  EXPECT_EQ(Built(), Expect(S, false).Line({1000, 0}).Line({1000, 1000}).Words());
}

TEST_F(PenTest, ShortDragsAreClicksAndPressesThatDoNotCount) {
  Click(S);
  // A drag of 80 units (5 pixels) is a click.
  Drag({1000, 0}, {1080, 0}, kCtrl);
  // A press off the pasteboard is dropped and its release places nothing.
  Send(TE_LEFT_DOWN, kCtrl, -30000, 0);
  Send(TE_LEFT_UP, kKeyCtrlBit, -30000, 0);
  // A Ctrl drag makes one line, however far the drag goes on.
  Drag({1000, 1000}, {1800, 1900}, kCtrl);
  // A second press on the last point ends the path.
  Click({1010, 990});
  EXPECT_EQ(Built(), Expect(S, false).Line({1000, 0}).Line({1000, 1000}).Words());
}

TEST_F(PenTest, FeedbackHidesForARepaintAndLeavesNoTrace) {
  // The view's last-point marker is no feedback of the tool's: it is taken
  // away before every comparison.
  const std::vector<COLORREF> blank = surface_->Pixels();
  auto hiddenLeavesBlank = [&](const char* when) {
    DrawPointMarker(-1);
    std::vector<COLORREF> shown = surface_->Pixels();
    Send(TE_BEFORE_PAINT, 0, 0, 0);
    EXPECT_TRUE(surface_->Changed(blank).empty()) << when;
    Send(TE_AFTER_PAINT, 0, 0, 0);
    EXPECT_TRUE(surface_->Changed(shown).empty()) << when;
    return shown != blank;
  };
  // The two-sided handle arrow of the start point being dragged.
  Down(S);
  Move({300, 600});
  EXPECT_TRUE(hiddenLeavesBlank("dragging the start handle"));
  Up({300, 600});
  EXPECT_TRUE(hiddenLeavesBlank("handle arrow and cross"));
  // A segment being shaped: its grey curve and the arrow at P1.
  Down({1500, 0});
  Move({1500, 400});
  Move({1700, 800});
  if (const char* dir = std::getenv("KWZ_RENDER_BMP")) GdiWriteBmp(surface_->dc(), (std::string(dir) + "/pen_shaping.bmp").c_str());
  EXPECT_TRUE(hiddenLeavesBlank("shaping a curve"));
  // Dragged past the right edge: the view scrolls one step with the
  // feedback taken off before and drawn again after, where it now belongs.
  SetFreshTestClock();
  UpdateScrollBars(0);
  Coord originX = ViewSlots[0].originX;
  Send(TE_OUTSIDE, kSideRight, 0, 0);
  EXPECT_GT(ViewSlots[0].originX, originX);
  EXPECT_TRUE(hiddenLeavesBlank("after scrolling"));
  Up({1700, 800});
  Click({2500, -500});
  EXPECT_TRUE(hiddenLeavesBlank("a committed curve and a placed point"));
  // Stepping back to the start removes the segment's drawing too.
  StepBack();
  StepBack();
  DrawPointMarker(-1);
  Send(TE_BEFORE_PAINT, 0, 0, 0);
  EXPECT_TRUE(surface_->Changed(blank).empty());
  Send(TE_AFTER_PAINT, 0, 0, 0);
  StepBack();
  DrawPointMarker(-1);
  EXPECT_TRUE(surface_->Changed(blank).empty());
  EXPECT_EQ(Shown()[1].size(), 0u);
}

TEST_F(PenTest, UndoRemovesThePathInOneStep) {
  Draw(5000, 5000);
  Drawing before = Shown();
  Click(S);
  Drag({1000, 0}, {1000, 500});
  Click({2000, 0}, kCtrl);
  Click({2000, 1000});
  Finish();
  Drawing drawn = Shown();
  ASSERT_EQ(drawn[1].size(), 2u);
  ModifyRequest rq{};
  Modify(MK_UNDO, &rq);
  EXPECT_EQ(Shown(), before);
  Modify(MK_REDO, &rq);
  EXPECT_EQ(Shown(), drawn);
}

}  // namespace
