// The Polygon tool driven by scripted mouse events through the dispatcher
// in one Outline view at 100 %, and its dialog run modally with a scripted
// user. What the tool builds is compared with what the shape builder gives
// for the outline expected.
#include <cmath>
#include <string>
#include <vector>

#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/units.h"
#include "model/shapebuild.h"
#include "tests/support/dialog_script.h"
#include "tests/tools/tool_fixture.h"
#include "tools/polygon.h"
#include "tools/tools.h"

namespace {

// Compares what the tool leaves in the drawing with what ShapeBuild gives for the same centre and
// pointer. PolygonToolSettings is global, so SetUp and TearDown both put back six sides and a zero
// corner radius.
class PolygonToolTest : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    SetPolygonSides(6);
    PolygonToolSettings.cornerRadius = 0;
    SetCurrentTool(kToolPolygon);
  }
  void TearDown() override {
    DrawingToolTest::TearDown();
    SetPolygonSides(6);
    PolygonToolSettings.cornerRadius = 0;
  }
  // The left button's bit is set for the press and both moves but not for the release. The move to
  // the midpoint makes the tool follow the pointer before it reaches its end.
  static void Drag(CoordPoint from, CoordPoint to, int16_t keys = 0) {
    Down(from, int16_t(keys | kLeft));
    Move(CoordPoint{Coord((from.x + to.x) / 2), Coord((from.y + to.y) / 2)}, int16_t(keys | kLeft));
    Move(to, int16_t(keys | kLeft));
    Up(to, keys);
  }
  static std::vector<CoordPoint> Outline(CoordPoint centre, CoordPoint pointer, int16_t keys = 0) {
    // One more than the sides, because the outline ends by repeating its first vertex: 7 points
    // for a hexagon.
    std::vector<CoordPoint> out(size_t(PolygonToolSettings.sides) + 1);
    PolygonOutline(centre, pointer, keys, out.data());
    return out;
  }
  Path Expected(CoordPoint centre, CoordPoint pointer, int16_t keys = 0) {
    // The builder is given the centre first and then the closed outline, 8 points for a hexagon.
    // The request holds a bare pointer into this vector, so it is set only after the last
    // push_back, which could move the storage.
    std::vector<uint32_t> packed{PackPoint(centre.x, centre.y)};
    for (CoordPoint p : Outline(centre, pointer, keys)) packed.push_back(PackPoint(p.x, p.y));
    ShapeRequest rq{};
    rq.shapeKind = SK_POLYGON;
    rq.points = packed.data();
    ShapeBuild(kShapeBuildEvent, &rq);
    return OnlyObject();
  }
};

TEST_F(PolygonToolTest, VerticesTurnClockwiseAboutTheCentre) {
  const std::vector<CoordPoint> hexagon = Outline({0, 0}, {1000, 0});
  // Each vertex lies 60 degrees on from the one before: 1000 * cos 60 = 500 and 1000 * sin 60 =
  // 866. Y grows upward, so going to negative y first is clockwise.
  const CoordPoint expected[] = {{1000, 0}, {500, -866}, {-500, -866}, {-1000, 0}, {-500, 866}, {500, 866}, {1000, 0}};
  ASSERT_EQ(hexagon.size(), std::size(expected));
  for (size_t i = 0; i < hexagon.size(); ++i) {
    EXPECT_EQ(hexagon[i].x, expected[i].x) << i;
    EXPECT_EQ(hexagon[i].y, expected[i].y) << i;
  }
  // With Ctrl the pointer is the middle of the side from the first vertex.
  const std::vector<CoordPoint> toSide = Outline({0, 0}, {1000, 0}, kKeyCtrlBit);
  // The last entry repeats the first vertex, so the one before it is the other end of the side
  // under test.
  const CoordPoint first = toSide.front(), last = toSide[toSide.size() - 2];
  EXPECT_NEAR((first.x + last.x) / 2.0, 1000, 1);
  EXPECT_NEAR((first.y + last.y) / 2.0, 0, 1);
  // The pointer's distance is here the distance to a side, so the vertices lie further out: 1000 /
  // cos 30 = 1154.7. Rounding to whole units accounts for the tolerance of 1.
  EXPECT_NEAR(std::hypot(first.x, first.y), 1000 / std::cos(3.14159265358979 / 6), 1);
}

TEST_F(PolygonToolTest, SideCountsKeepWithinThreeToAHundred) {
  const int cases[][2] = {{2, 3}, {3, 3}, {100, 100}, {101, 100}, {-4, 3}};
  for (const auto& c : cases) {
    SetPolygonSides(c[0]);
    EXPECT_EQ(PolygonToolSettings.sides, c[1]);
    // The cosine must follow the clamped count, not the one asked for: 2 is stored as 3 and gives
    // cos 120 = -0.5.
    EXPECT_DOUBLE_EQ(PolygonToolSettings.cosine, std::cos(6.28318530717959 / c[1]));
  }
}

TEST_F(PolygonToolTest, DragsBuildThePolygonAndUndoInOneStep) {
  struct Case {
    int16_t sides;
    int16_t keys;
  };
  const Case cases[] = {{6, 0}, {6, kKeyCtrlBit}, {20, 0}, {3, kKeyCtrlBit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sides << " sides, keys " << c.keys);
    SetPolygonSides(c.sides);
    Drag({500, 500}, {1300, 900}, c.keys);
    // The tool's polygon is taken out before Expected builds its own in the same drawing.
    Path built = TakeBuiltAndUndo();
    EXPECT_EQ(built, Expected({500, 500}, {1300, 900}, c.keys));
  }
  // Two clicks place the centre and then the vertex.
  Click({500, 500});
  Click({1300, 900});
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, Expected({500, 500}, {1300, 900}));

  // The release is 40 units off on each axis, 2.5 pixels at 16 units to a pixel. The straight
  // distance is about 57 units, over 3 pixels, so the limit applies to each axis separately.
  Drag({500, 500}, {540, 460});
  EXPECT_TRUE(Objects().empty()) << "a release within 3 pixels of the centre builds nothing";
}

TEST_F(PolygonToolTest, LargePolygonsShowTheirCircle) {
  // The centre in the middle of the view and a radius of 125 pixels: a
  // polygon's sides run inside the circle, by 4 pixels at 12 sides.
  const CoordPoint centre{1200, 1100}, pointer{3200, 1100};
  // Taken once for both rounds, which works because each round must restore these pixels when it
  // finishes.
  const std::vector<COLORREF> before = view_.surface->Pixels();
  for (int16_t sides : {int16_t(12), int16_t(20)}) {
    SetPolygonSides(sides);
    Down(centre, kLeft);
    Move({2200, 1100}, kLeft);
    Move(pointer, kLeft);
    int inside = 0, drawn = 0;
    for (POINT p : view_.surface->Changed(before)) {
      // Pixel (200, 150) is where the centre falls in the view.
      double r = std::hypot(p.x - 200.0, p.y - 150.0);
      if (r < 10) continue;  // the centre's cross
      ++drawn;
      // The middle of a side at 12 sides is 125 * cos 15 = 120.7 pixels out, below 123, while a
      // circle of 125 keeps 2 pixels to spare for rounding.
      if (r < 123) ++inside;
    }
    // Without this, a view with nothing drawn would pass the circle's check of no pixels inside.
    EXPECT_GT(drawn, 0);
    if (sides > kPolygonLargestOutlineShown) EXPECT_EQ(inside, 0) << "the circle through the pointer";
    else EXPECT_GT(inside, 0) << "the polygon itself";
    // The button is still down here, so this abandons the drag and no polygon may be built.
    Send(TE_FINISH, 0, 0, 0);
    EXPECT_TRUE(view_.surface->Changed(before).empty()) << "the feedback leaves no traces";
    EXPECT_TRUE(Objects().empty());
  }
}

TEST_F(PolygonToolTest, TheReadoutShowsTheRadius) {
  SetMeasurementUnits(MU_INCHES);
  Down({0, 0}, kLeft);
  Move({600, 400}, kLeft);
  // 1152 units make one inch. The earlier move was only about 721 units out, so 1.000 shows that
  // the readout follows the latest move.
  Move({1152, 0}, kLeft);
  const std::string shown = StandInReadoutText();
  EXPECT_EQ(shown.rfind("radius:", 0), 0u) << shown;
  EXPECT_NE(shown.find("1.000"), std::string::npos) << shown;
  Send(TE_FINISH, 0, 0, 0);
}

// ---- Polygon Tool dialog -----------------------------------------------------------------

class PolygonDialogTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    UserTestReset();
    SetMeasurementUnits(MU_INCHES);
    SetPolygonSides(6);
    PolygonToolSettings.cornerRadius = 0;
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    UserTestReset();
    SetPolygonSides(6);
    PolygonToolSettings.cornerRadius = 0;
    ViewTest::TearDown();
  }
  // The dialog is modal and returns only once closed, so the steps are handed over beforehand and
  // each list has to end with a press that closes it. The result is 1 after OK and 0 after Cancel.
  static int Run(std::vector<DialogStep> steps) {
    return RunScripted(std::move(steps), [] { return int(RunPolygonDialog(HWND())); });
  }
};

TEST_F(PolygonDialogTest, BadFieldsKeepTheDialogOpen) {
  struct Case {
    const char* sides;
    const char* radius;
  };
  // The side count refuses any sign, even a plus. The last case pairs a good count with a bad
  // radius: the count must stay 6, so neither field is stored unless both are good.
  const Case bad[] = {{"-5", "0"}, {"+5", "0"}, {"five", "0"}, {"5", "abc"}};
  for (const Case& c : bad) {
    SCOPED_TRACE(testing::Message() << c.sides << " / " << c.radius);
    bool open = false;
    // The step after OK records whether the window still exists; Cancel then ends the run.
    int r = Run({TypeInto(IDC_POLYGON_SIDES, c.sides), TypeInto(IDC_POLYGON_RADIUS, c.radius), Press(IDOK),
                 [&](HWND dlg) { open = IsWindow(dlg); }, Press(IDCANCEL)});
    EXPECT_TRUE(open);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(PolygonToolSettings.sides, 6);
  }
}

TEST_F(PolygonDialogTest, OkStoresTheClampedSidesAndTheRadiusMagnitude) {
  struct Case {
    const char* sides;
    const char* radius;
    int16_t storedSides;
    Coord storedRadius;
  };
  // A count out of range is clamped rather than refused, and a radius loses its sign: -0.5 inch
  // becomes 0.5 * 1152 = 576 units.
  const Case cases[] = {{"2", "-0.5", 3, 576}, {"101", "0.25", 100, 288}, {"8", "1", 8, 1152}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sides);
    std::string shownSides;
    // Runs before anything is typed, so it reads what the dialog itself filled in.
    int r = Run({[&](HWND dlg) {
                   char text[16];
                   GetDlgItemText(dlg, IDC_POLYGON_SIDES, text, sizeof text);
                   shownSides = text;
                 },
                 TypeInto(IDC_POLYGON_SIDES, c.sides), TypeInto(IDC_POLYGON_RADIUS, c.radius), Press(IDOK)});
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(shownSides.empty()) << "the dialog shows the current count";
    EXPECT_EQ(PolygonToolSettings.sides, c.storedSides);
    EXPECT_EQ(PolygonToolSettings.cornerRadius, c.storedRadius);
    // Half the turn between vertices, again from the stored count: 3 sides give tan 60, whereas
    // the 2 typed would give tan 90, which has no finite value.
    EXPECT_DOUBLE_EQ(PolygonToolSettings.halfTangent, std::tan(6.28318530717959 / c.storedSides / 2));
  }
}

}  // namespace
