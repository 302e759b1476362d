// The curve builder: scripted event sequences and the paths they hand to the
// engine, the backups of a segment and of a run, the exclusive-or preview in
// a view over a memory DC, the length bounds, and undo.
#include "model/curvebuild.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/preferences.h"
#include "enginefixture.h"
#include "model/bounds.h"
#include "model/currentattributes.h"
#include "model/documentrecord.h"
#include "render/hooks.h"
#include "render/renderer.h"
#include "tests/render/view_fixture.h"

namespace {

uint32_t P(Coord x, Coord y) { return PackPoint(x, y); }

class CurveBuildTest : public EngineTest {
 protected:
  static constexpr int kW = 400, kH = 300;
  void SetUp() override {
    EngineTest::SetUp();
    InitAttributeDefaults();
    CurrentAttributes.lineKind = FK_COLOR;
    CurrentAttributes.fillKind = FK_NONE;
    // Its top-left corner at (-2000, 3500).
    view_.Open(kW, kH, -2000, 3500);
    surface_ = view_.surface;
    CurveBuilder = CurveBuilderState{};
  }
  void TearDown() override {
    view_.Close();
    CurveBuilder = CurveBuilderState{};
    EngineTest::TearDown();
  }

  // Sends one event with up to four points (more for a run).
  uint16_t Send(uint16_t event, std::vector<uint32_t> points = {}, uint8_t flags = 0x80, int16_t arcCount = 0) {
    points.resize(std::max<size_t>(points.size(), 4), 0);
    request.pointFlags = flags;
    request.arcCount = arcCount;
    request.groupId = 0;
    pts = points;
    request.points = pts.data();
    return CurveBuild(event, &request);
  }
  // The path in the buffer: from its header to the next free word.
  static std::vector<uint16_t> InBuffer() {
    auto* b = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    std::vector<uint16_t> w(b + 1, b + CurveBuilder.nextWord);
    GlobalUnlock(AtomBuffer);
    return w;
  }
  // The one object of layer 1 as the store keeps it, flags and stamp cleared.
  std::vector<uint16_t> Built() {
    Drawing d = Shown();
    EXPECT_EQ(d[1].size(), 1u);
    return d[1].empty() ? std::vector<uint16_t>{} : d[1].back();
  }
  static std::vector<uint16_t> Expected(ObjectWriter& w) {
    w.CloseAll();
    std::vector<uint16_t> v = w.words();
    RecalcObjectBounds(v.data());
    SetAtomFlagByte(v.data(), 0);
    return v;
  }
  static void Begin(ObjectWriter& w, int16_t group = 0) {
    w.Path(group);
    w.Subpath();
    w.Style(FK_COLOR);
    w.Fill(FK_NONE);
  }

  CurveRequest request{};
  std::vector<uint32_t> pts;
  StripedDrawingView view_;
  MemorySurface* surface_ = nullptr;
};

TEST_F(CurveBuildTest, ScriptedPathWithBackups) {
  EXPECT_EQ(Send(PENINIT, {P(0, 0)}), 0u);  // no segment yet
  EXPECT_EQ(Send(PENADDLINE, {P(0, 0), 0, 0, P(1000, 0)}), 1u);
  EXPECT_EQ(Send(PENADDBEZ, {P(1000, 0), P(1500, 0), P(2000, 500), P(2000, 1000)}, 0x90), 1u);
  // A run of two curves, taken back whole.
  EXPECT_EQ(Send(PENADDARC, {P(2000, 1000), P(2000, 1500), P(1500, 2000), P(1000, 2000), P(500, 2000), P(0, 1500),
                             P(0, 1000)},
                 0x80, 2),
            1u);
  EXPECT_EQ(CurveBuilder.segmentCount, 4);
  EXPECT_EQ(Send(PENBACKUP), 1u);
  EXPECT_EQ(CurveBuilder.segmentCount, 2);
  EXPECT_EQ(pts[0], P(2000, 1000));
  // A stray line, taken back: the handle mirrors the curve's second control point.
  Send(PENADDLINE, {P(2000, 1000), 0, 0, P(3000, 3000)});
  EXPECT_EQ(Send(PENBACKUP), 1u);
  EXPECT_EQ(pts[0], P(2000, 1000));
  EXPECT_EQ(pts[1], P(2000, 1500));
  // Back home closes the outline.
  Send(PENADDLINE, {P(2000, 1000), 0, 0, P(0, 0)}, 0x84);
  EXPECT_EQ(DrawingSaved, 1);
  EXPECT_EQ(Send(PENEND), 0u);
  EXPECT_EQ(DrawingSaved, 0);

  ObjectWriter w;
  Begin(w);
  w.Move(0, 0);
  w.LineTo(1000, 0);
  w.Curve(1500, 0, 2000, 500, 2000, 1000, 0x90);
  w.Add(MakeLineToAtom(w.at(w.n), P(0, 0), 0x84));
  EXPECT_EQ(Built(), Expected(w));
  EXPECT_EQ(AtomFlagByte(Live(1)[0]), AF_BUILT | AF_SELECTED);
}

TEST_F(CurveBuildTest, PathNotBackAtItsStartStaysOpen) {
  Send(PENINIT, {P(-100, -100)}, 0x00);
  Send(PENADDLINE, {P(-100, -100), 0, 0, P(400, 300)}, 0x00);
  Send(FREEADDBEZ, {P(400, 300), P(500, 300), P(600, 400), P(600, 500)}, 0x00);
  Send(kCurveAddLineQuietly, {P(600, 500), 0, 0, P(-100, 0)}, 0x00);
  Send(PENEND);
  ObjectWriter w;
  Begin(w);
  w.Add(MakeStartPointAtom(w.at(w.n), P(-100, -100), 0x80));
  w.Add(MakeLineToAtom(w.at(w.n), P(400, 300), 0));
  w.Curve(500, 300, 600, 400, 600, 500, 0);
  w.Add(MakeLineToAtom(w.at(w.n), P(-100, 0), 0));
  EXPECT_EQ(Built(), Expected(w));
}

TEST_F(CurveBuildTest, GroupIdGoesIntoTheHeader) {
  CurveRequest rq{};
  uint32_t p[4] = {P(0, 0), 0, 0, P(10, 10)};
  rq.points = p;
  rq.pointFlags = 0x80;
  rq.groupId = 77;
  CurveBuild(PENINIT, &rq);
  CurveBuild(PENADDLINE, &rq);
  CurveBuild(PENEND, &rq);
  ASSERT_EQ(Live(1).size(), 1u);
  EXPECT_EQ(AtomShort(Live(1)[0], kInstGroupId), 77);
}

// Each backup leaves the path in the buffer exactly as it was before what
// it took back, and tells the tool where the path now ends.
TEST_F(CurveBuildTest, BackupsOfASegmentOrARun) {
  struct Case {
    const char* name;
    std::vector<uint32_t> kept;  // points 0 to 3 of a curve before the last segment (empty: none)
    uint16_t lastEvent;
    std::vector<uint32_t> last;
    int16_t arcCount;
    uint32_t point0, point1;     // point 1 not checked when 0
    uint8_t flags;
    uint16_t answer;
  } cases[] = {
      {"line after a curve", {P(0, 0), P(100, 0), P(200, 100), P(200, 200)}, PENADDLINE,
       {P(200, 200), 0, 0, P(900, 900)}, 0, P(200, 200), P(200, 300), 0x84, 1},
      {"line after the start", {}, PENADDLINE, {P(0, 0), 0, 0, P(900, 900)}, 0, P(0, 0), P(0, 0), 0x84, 0},
      {"single curve", {}, PENADDBEZ, {P(0, 0), P(10, 500), P(600, 700), P(900, 900)}, 0, P(0, 0), P(10, 500), 0x84, 0},
      {"run of one", {P(0, 0), P(100, 0), P(200, 100), P(200, 200)}, PENADDARC,
       {P(200, 200), P(300, 200), P(400, 300), P(400, 400)}, 1, P(200, 200), P(300, 200), 0x90, 1},
      {"run of four", {}, PENADDARC,
       {P(0, 0), P(100, 0), P(200, 100), P(200, 200), P(200, 300), P(100, 400), P(0, 400), P(-100, 400),
        P(-200, 300), P(-200, 200), P(-200, 100), P(-100, 0), P(-50, 0)},
       4, P(0, 0), 0, 0x84, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<COLORREF> before = surface_->Pixels();
    Send(PENINIT, {P(0, 0)});
    if (!c.kept.empty()) Send(PENADDBEZ, c.kept);
    std::vector<uint16_t> path = InBuffer();
    uint16_t segments = CurveBuilder.segmentCount;
    std::vector<COLORREF> drawn = surface_->Pixels();
    Send(c.lastEvent, c.last, 0x84, c.arcCount);
    EXPECT_FALSE(surface_->Changed(drawn).empty());
    EXPECT_EQ(Send(PENBACKUP, {}, 0x11), c.answer);
    EXPECT_EQ(InBuffer(), path);
    EXPECT_EQ(CurveBuilder.segmentCount, segments);
    EXPECT_EQ(pts[0], c.point0);
    if (c.point1) {
      EXPECT_EQ(pts[1], c.point1);
    }
    if (c.arcCount != 4) {
      EXPECT_EQ(request.pointFlags, c.flags);
    }
    // The preview of what was taken back is gone.
    EXPECT_TRUE(surface_->Changed(drawn).empty());
    // Erasing the kept curve leaves the view as it was.
    if (!c.kept.empty()) Send(PENBACKUP);
    EXPECT_TRUE(surface_->Changed(before).empty());
  }
}

TEST_F(CurveBuildTest, BackupOfTheStartAloneDoesNothing) {
  Send(PENINIT, {P(5, 5)});
  std::vector<uint16_t> path = InBuffer();
  EXPECT_EQ(Send(PENBACKUP, {P(1, 1), P(2, 2)}), 0u);
  EXPECT_EQ(InBuffer(), path);
  EXPECT_EQ(pts[0], P(1, 1));
}

TEST_F(CurveBuildTest, RunMarksAreClearedOnHandOver) {
  Send(PENINIT, {P(0, 0)});
  Send(PENADDARC, {P(0, 0), P(100, 0), P(200, 100), P(200, 200), P(200, 300), P(100, 400), P(0, 400), P(-100, 400),
                   P(-200, 300), P(-200, 200)},
       0x80, 3);
  std::vector<uint8_t> marks;
  {
    std::vector<uint16_t> b = InBuffer();
    for (int i = 0; i < 3; ++i) marks.push_back(AtomFlagByte(b.data() + b.size() - kCurveWords * size_t(3 - i)));
  }
  EXPECT_EQ(marks, (std::vector<uint8_t>{0x81, 0x80, 0x92}));
  Send(PENEND);
  ObjectWriter w;
  Begin(w);
  w.Add(MakeStartPointAtom(w.at(w.n), P(0, 0), 0x80));
  w.Curve(100, 0, 200, 100, 200, 200, 0x80);
  w.Curve(200, 300, 100, 400, 0, 400, 0x80);
  w.Curve(-100, 400, -200, 300, -200, 200, 0x90);
  EXPECT_EQ(Built(), Expected(w));
}

TEST_F(CurveBuildTest, LineBackToTheStartClosesThePath) {
  Send(PENINIT, {P(300, 300)});
  Send(PENADDLINE, {P(300, 300), 0, 0, P(300, 300)});
  Send(PENEND);
  ObjectWriter w;
  Begin(w);
  w.Move(300, 300);
  w.LineTo(300, 300);
  EXPECT_EQ(Built(), Expected(w));
}

TEST_F(CurveBuildTest, EndingWithoutSegmentsHandsNothingOver) {
  Send(PENINIT, {P(0, 0)});
  EXPECT_EQ(Send(PENEND), 0u);
  EXPECT_TRUE(Live(1).empty());
  EXPECT_EQ(DrawingSaved, 1);
  // The path has ended: further segments go nowhere until the next start.
  EXPECT_EQ(Send(PENADDLINE, {P(0, 0), 0, 0, P(10, 10)}), 0u);
  EXPECT_EQ(Send(PENEND), 0u);
  EXPECT_TRUE(Live(1).empty());
  // Other events only answer.
  for (uint16_t e : {0, 200, 212, 101}) EXPECT_EQ(Send(e), 0u);
}

TEST_F(CurveBuildTest, PreviewDrawnTwiceLeavesTheViewUnchanged) {
  std::vector<COLORREF> before = surface_->Pixels();
  Send(PENINIT, {P(-1000, -1000)});
  EXPECT_TRUE(surface_->Changed(before).empty());
  Send(FREEADDBEZ, {P(-1000, -1000), P(0, -1500), P(500, 500), P(1000, 1000)});
  Send(kCurveAddLineQuietly, {P(1000, 1000), 0, 0, P(2000, -500)});
  // The quiet events draw nothing.
  EXPECT_TRUE(surface_->Changed(before).empty());
  Send(PENDRAW);
  EXPECT_GT(surface_->Changed(before).size(), 100u);
  Send(PENDRAW);
  EXPECT_TRUE(surface_->Changed(before).empty());

  // Segment by segment and back again.
  Send(PENADDLINE, {P(2000, -500), 0, 0, P(3000, 1500)});
  Send(PENADDBEZ, {P(3000, 1500), P(3000, 2500), P(1000, 3000), P(-500, 2500)});
  Send(PENADDARC, {P(-500, 2500), P(-1500, 2000), P(-1500, 1000), P(-1700, 0), P(-1800, -500), P(-1900, -800),
                   P(-1000, -1000)},
       0x80, 2);
  EXPECT_FALSE(surface_->Changed(before).empty());
  for (int i = 0; i < 3; ++i) Send(PENBACKUP);
  EXPECT_TRUE(surface_->Changed(before).empty());
}

TEST_F(CurveBuildTest, PathAndSeriesEachUndoInOneStep) {
  Draw(5000, 5000);
  Drawing before = Shown();
  Send(PENINIT, {P(0, 0)});
  Send(PENADDLINE, {P(0, 0), 0, 0, P(100, 100)});
  Send(PENEND);
  Drawing one = Shown();
  ASSERT_EQ(one[1].size(), 2u);
  ModifyRequest rq{};
  Modify(MK_UNDO, &rq);
  EXPECT_EQ(Shown(), before);
  Modify(MK_REDO, &rq);
  EXPECT_EQ(Shown(), one);

  // A series: the first object starts the step, the further ones join it.
  for (int i = 0; i < 3; ++i) {
    Send(PENINIT, {P(Coord(200 * i), 0)});
    Send(PENADDLINE, {P(Coord(200 * i), 0), 0, 0, P(Coord(200 * i + 100), 100)});
    Send(i == 0 ? kCurveEndFirstOfSeries : kCurveEndNextOfSeries);
  }
  EXPECT_EQ(Shown()[1].size(), 5u);
  Modify(MK_UNDO, &rq);
  EXPECT_EQ(Shown(), one);
}

TEST_F(CurveBuildTest, LongPathsAreTracedThenBounded) {
  std::string trace = ::testing::TempDir() + "curvebuild_trace.txt";
  std::remove(trace.c_str());
  setenv("WOLPEX", trace.c_str(), 1);
  Send(PENINIT, {P(0, 0)});
  int answeredOne = 0, traced = 0;
  uint16_t previous = CurveBuilder.nextWord;
  for (int i = 0; i < 5000; ++i) {
    uint16_t answer = Send(kCurveAddLineQuietly, {0, 0, 0, P(Coord(i % 1000), Coord(i / 1000))});
    answeredOne += answer;
    if (CurveBuilder.nextWord > kCurveWordLimit && CurveBuilder.nextWord != previous) ++traced;
    previous = CurveBuilder.nextWord;
  }
  unsetenv("WOLPEX");
  // 1 while the path stays below the limit the tools keep to.
  uint16_t header = 1 + kInstHeaderWords + kSubpathHeaderWords + kLineStyleWords + kSolidFillWords + kPointWords;
  EXPECT_EQ(answeredOne, (kCurveWordLimit - 1 - header) / kPointWords);
  // Past it the builder traces each segment, and refuses only at one record.
  EXPECT_LE(CurveBuilder.nextWord, 1 + kMaxAtomWords);
  EXPECT_GT(CurveBuilder.nextWord, 1 + kMaxAtomWords - kPointWords);
  std::ifstream in(trace);
  int lines = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Maximum number of atoms for this curve ", 0) == 0) ++lines;
  EXPECT_EQ(lines, traced);
  EXPECT_GT(lines, 1000);
  uint16_t words = uint16_t(CurveBuilder.nextWord - 1);
  Send(PENEND);
  ASSERT_EQ(Live(1).size(), 1u);
  EXPECT_EQ(AtomLength(Live(1)[0]), words);
}

TEST_F(CurveBuildTest, NothingHappensWithoutTheAtomBuffer) {
  Send(PENINIT, {P(0, 0)});
  Send(PENADDLINE, {P(0, 0), 0, 0, P(100, 100)});
  HGLOBAL buffer = AtomBuffer;
  AtomBuffer = HGLOBAL{};
  EXPECT_EQ(Send(PENADDLINE, {P(100, 100), 0, 0, P(200, 100)}), 0u);
  EXPECT_EQ(Send(PENEND), 0u);
  AtomBuffer = buffer;
  EXPECT_EQ(CurveBuilder.segmentCount, 1);
  EXPECT_TRUE(Live(1).empty());
}

}  // namespace
