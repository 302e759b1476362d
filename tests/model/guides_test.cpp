/*
 * Drives the guide commands and guide drawing through a set of replaced view services, with memory
 * bitmaps standing for the windows. A command changes the global guide lists and then reaches the
 * views through the hooks, which count calls, record invalidated rectangles or hand out a bitmap's
 * device context. The tests then read the lists, the counters, the message journal and single
 * pixels. Lists, hooks and fake views are all global, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "model/layers.h"

namespace {

// Ten fake view slots, each with a 120 x 120 memory DC, and a mapping of
// 300 drawing units per pixel from the pasteboard's corner.
struct FakeView {
  bool inUse = false;
  int16_t kind = 0;
  HDC dc{};
  HBITMAP bitmap{};
  // Kept in call order, which RemoveAllTakesTheLastFirst depends on.
  std::vector<RECT> invalidated;
  int pageFrames = 0;
};
// The hooks are lambdas without captures, so whatever they touch must live at namespace scope.
FakeView views[10];
int dcRequests = 0, dcReleases = 0, redraws = 0;
bool dcFails = false;

constexpr int kUnitsPerPixel = 300;
// Integer division drops the fraction: x = 0 gives 23040 / 300 = 76. The 120 columns reach x =
// 12959, so guides further right cannot be seen in the bitmap.
int DeviceX(Coord x) { return (x + 23040) / kUnitsPerPixel; }
// y grows upward on the page and downward on the device, so 8064 is row 0 and -6000 is row 46.
int DeviceY(Coord y) { return (8064 - y) / kUnitsPerPixel; }

void InstallFakeViews() {
  GuideViews.viewInUse = [](int16_t s) { return views[s].inUse; };
  GuideViews.viewKind = [](int16_t s) { return views[s].kind; };
  GuideViews.getViewDC = [](int16_t s) {
    // Counted before the failure check, so a refused request still shows up in the count.
    ++dcRequests;
    return dcFails ? HDC(0) : views[s].dc;
  };
  GuideViews.releaseViewDC = [](int16_t, HDC) { ++dcReleases; };
  GuideViews.pageToDevicePoint = [](Coord x, Coord y) { return POINT{DeviceX(x), DeviceY(y)}; };
  GuideViews.deviceToPageLength = [](int16_t, int16_t pixels) { return Coord(pixels * kUnitsPerPixel); };
  // Stores a copy of the rectangle, because the pointer need not outlive the call.
  GuideViews.invalidateViewRect = [](int16_t s, const RECT* r) { views[s].invalidated.push_back(*r); };
  GuideViews.drawPageFrame = [](int16_t s) { ++views[s].pageFrames; };
  GuideViews.redrawAllViews = [] { ++redraws; };
}

class Guides : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGuides();
    ResetGuideViewServices();
    // The fakes go in after the services are reset, so that they are what the test runs with.
    InstallFakeViews();
    dcRequests = dcReleases = redraws = 0;
    dcFails = false;
    MessageBoxJournalClear();
    HDC screen = GdiTestScreenDC();
    for (FakeView& v : views) {
      v = FakeView{};
      v.dc = CreateCompatibleDC(screen);
      v.bitmap = CreateCompatibleBitmap(screen, 120, 120);
      SelectObject(v.dc, v.bitmap);
      // A new bitmap's contents are undefined; a white start makes every blue pixel the work of
      // the code under test.
      PatBlt(v.dc, 0, 0, 120, 120, WHITENESS);
    }
  }
  void TearDown() override {
    for (FakeView& v : views) {
      // The context goes first, since a bitmap cannot be deleted while it is selected into one.
      DeleteDC(v.dc);
      DeleteObject(v.bitmap);
    }
    ResetGuideViewServices();
    ResetGuides();
  }
  static void Open(int16_t slot, int16_t kind) {
    views[slot].inUse = true;
    views[slot].kind = kind;
  }
  static int16_t Command(int16_t op, int16_t slot, int16_t orientation, Coord x, Coord y) {
    // Orientation 0 means a vertical guide placed by x, and 1 a horizontal guide placed by y; the
    // other coordinate is ignored.
    GuideRequest rq{slot, orientation, x, y};
    return GuideCommand(op, &rq);
  }
  // GetPixel returns an invalid colour outside the bitmap, so false can also mean a point off the
  // 120 x 120 area. Negative checks need coordinates known to be inside.
  static bool Blue(int16_t slot, int x, int y) { return GetPixel(views[slot].dc, x, y) == RGB(0, 0, 255); }
  static std::vector<Coord> Positions(const GuideList& list) {
    return std::vector<Coord>(list.positions, list.positions + list.count);
  }
};

TEST_F(Guides, AddUpToTheLimitOfEachList) {
  Open(0, 0);
  for (int i = 0; i < kMaxGuides; ++i) ASSERT_EQ(Command(GO_ADD, 0, 0, Coord(100 * i), 0), i);
  // A full list refuses with -1 either way; only the plain add also shows a message.
  EXPECT_EQ(Command(GO_ADD_SILENT, 0, 0, 9000, 0), -1);
  EXPECT_TRUE(MessageBoxJournal().empty());
  EXPECT_EQ(Command(GO_ADD, 0, 0, 9000, 0), -1);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Guide");
  EXPECT_NE(MessageBoxJournal()[0].text.find("This action would exceed the maximum number of guidelines."),
            std::string::npos);
  EXPECT_NE(MessageBoxJournal()[0].text.find("4301"), std::string::npos);
  EXPECT_EQ(VerticalGuides.count, kMaxGuides);

  // The horizontal list is separate and keyed by y; a position already
  // there is refused.
  EXPECT_EQ(Command(GO_ADD, 0, 1, 500, 700), 0);
  // Slot -1 names no view, and the silent add works without one: the refusal comes from the
  // duplicate 700, as the next add shows.
  EXPECT_EQ(Command(GO_ADD_SILENT, -1, 1, 0, 700), -1);
  EXPECT_EQ(Command(GO_ADD_SILENT, -1, 1, 0, 800), 1);
  EXPECT_EQ(Positions(HorizontalGuides), (std::vector<Coord>{700, 800}));

  // Removing one below the limit makes room again, at the end.
  EXPECT_EQ(Command(GO_REMOVE_NEAR, 0, 0, 0, 0), 0);
  EXPECT_EQ(VerticalGuides.count, kMaxGuides - 1);
  // The later guides moved down one place, so indexes held from before a removal are stale.
  EXPECT_EQ(VerticalGuides.positions[0], 100);
  // A new guide goes to the end whatever its position; the lists are not sorted.
  EXPECT_EQ(Command(GO_ADD, 0, 0, -5000, 0), kMaxGuides - 1);
  EXPECT_EQ(VerticalGuides.positions[kMaxGuides - 1], -5000);
}

TEST_F(Guides, OnlyOutlineProjection2DAndPreviewViewsChangeGuides) {
  struct Case {
    int16_t kind;
    bool acts;
  } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, true}, {6, false}, {7, true}};
  for (const Case& c : cases) {
    ResetGuides();
    Open(1, c.kind);
    EXPECT_EQ(Command(GO_ADD, 1, 0, 1000, 0), c.acts ? 0 : -1) << c.kind;
    EXPECT_EQ(VerticalGuides.count, c.acts ? 1 : 0) << c.kind;
    // The list is filled directly, so removal is tested even for the kinds where the add was
    // refused.
    VerticalGuides = GuideList{1, {1000}};
    Command(GO_REMOVE_NEAR, 1, 0, 1000, 0);
    EXPECT_EQ(VerticalGuides.count, c.acts ? 0 : 1) << c.kind;
  }
}

TEST_F(Guides, AddWhileHiddenShowsAndDrawsInEveryOpenView) {
  Open(0, 0);
  Open(2, 7);
  Open(3, 1);  // a Front view draws the projection lists, here empty
  Open(6, 6);  // the symbol window never shows guides
  VerticalGuides = GuideList{2, {0, 3000}};
  HorizontalGuides = GuideList{1, {-6000}};
  SetGuidesShown(0);
  // The result is the new guide's index, after the two already there.
  EXPECT_EQ(Command(GO_ADD, 0, 0, 1500, 0), 2);
  EXPECT_EQ(GuidesShown, 1);
  // The vertical guides at 0, 1500 and 3000 fall in columns 76, 81 and 86 and the horizontal one
  // in row 46, so no probe picks up a neighbouring line.
  for (int16_t slot : {0, 2}) {
    EXPECT_TRUE(Blue(slot, DeviceX(0), 50)) << slot;
    EXPECT_TRUE(Blue(slot, DeviceX(3000), 10)) << slot;
    EXPECT_TRUE(Blue(slot, 40, DeviceY(-6000))) << slot;
    EXPECT_FALSE(Blue(slot, DeviceX(1500), 50)) << "the new guide is left to the caller";
  }
  EXPECT_FALSE(Blue(3, DeviceX(0), 50));
  EXPECT_FALSE(Blue(6, DeviceX(0), 50));
  EXPECT_EQ(dcRequests, 3);  // views 0, 2 and 3
  EXPECT_EQ(dcReleases, dcRequests);
}

TEST_F(Guides, RemoveNearWithinTheMarkTolerance) {
  Open(0, 0);
  Open(4, 5);
  VerticalGuides = GuideList{3, {0, 2000, 5000}};
  // Three pixels of 300 units: 900 units either side.
  EXPECT_EQ(Command(GO_REMOVE_NEAR, 0, 0, 3000, 0), 3);  // nothing near: the count
  // 2900 is exactly 900 from 2000 and still hits, while 3000 is 1000 away and misses. A hit
  // returns the index the guide had; a miss returns the count.
  EXPECT_EQ(Command(GO_REMOVE_NEAR, 0, 0, 2900, 0), 1);
  EXPECT_EQ(Positions(VerticalGuides), (std::vector<Coord>{0, 5000}));
  // The removed line's one-pixel strip is invalidated in every open view.
  for (int16_t slot : {0, 4}) {
    ASSERT_EQ(views[slot].invalidated.size(), 1u);
    const RECT& r = views[slot].invalidated[0];
    EXPECT_EQ(r.left, DeviceX(2000));
    // A RECT excludes its right and bottom edges, so adding 1 makes the strip one pixel wide and
    // includes the last row.
    EXPECT_EQ(r.right, DeviceX(2000) + 1);
    EXPECT_EQ(r.top, DeviceY(8064));
    EXPECT_EQ(r.bottom, DeviceY(-23040) + 1);
  }
  GuidesLocked = 1;
  // A locked list also returns 0, the value for removing the first guide, so only the count tells
  // the two apart.
  EXPECT_EQ(Command(GO_REMOVE_NEAR, 0, 0, 0, 0), 0);
  EXPECT_EQ(VerticalGuides.count, 2);
}

TEST_F(Guides, RemoveAllTakesTheLastFirst) {
  Open(0, 0);
  HorizontalGuides = GuideList{3, {100, -200, 3000}};
  VerticalGuides = GuideList{1, {42}};
  EXPECT_EQ(Command(GO_REMOVE_ALL, -1, 1, 0, 0), 0);  // no view: nothing
  EXPECT_EQ(HorizontalGuides.count, 3);
  GuidesLocked = 1;
  // The lock blocks the command even with a valid view, and only the list of the given orientation
  // is ever emptied.
  Command(GO_REMOVE_ALL, 0, 1, 0, 0);
  EXPECT_EQ(HorizontalGuides.count, 3);
  GuidesLocked = 0;
  EXPECT_EQ(Command(GO_REMOVE_ALL, 0, 1, 0, 0), 0);
  EXPECT_EQ(HorizontalGuides.count, 0);
  EXPECT_EQ(VerticalGuides.count, 1);
  ASSERT_EQ(views[0].invalidated.size(), 3u);
  // The three positions fall in rows 16, 27 and 26, distinct enough to prove the order.
  EXPECT_EQ(views[0].invalidated[0].top, DeviceY(3000));
  EXPECT_EQ(views[0].invalidated[1].top, DeviceY(-200));
  EXPECT_EQ(views[0].invalidated[2].top, DeviceY(100));
}

TEST_F(Guides, ToggleErasesRedrawsAndDraws) {
  Open(0, 0);
  Open(5, 7);
  VerticalGuides = GuideList{1, {0}};
  DrawGuidesAllViews(1);
  ASSERT_TRUE(Blue(0, DeviceX(0), 60));
  EXPECT_EQ(Command(GO_TOGGLE, -1, 0, 0, 0), 0);
  EXPECT_EQ(GuidesShown, 0);
  EXPECT_FALSE(Blue(0, DeviceX(0), 60));
  // Hiding must paint the line back to white, not merely to some other colour.
  EXPECT_EQ(GetPixel(views[0].dc, DeviceX(0), 60), RGB(255, 255, 255));
  EXPECT_EQ(views[0].pageFrames, 1);
  EXPECT_EQ(views[5].pageFrames, 1);
  EXPECT_EQ(redraws, 1);
  // Hidden guides are not drawn.
  DrawGuidesAllViews(1);
  EXPECT_FALSE(Blue(5, DeviceX(0), 60));
  Command(GO_TOGGLE, -1, 0, 0, 0);
  EXPECT_EQ(GuidesShown, 1);
  // Showing the guides draws them at once, with no separate draw call.
  EXPECT_TRUE(Blue(5, DeviceX(0), 60));
}

TEST_F(Guides, ProjectionViewsDrawTheirOwnLists) {
  // The three lists are shared between the projection views: list 0 gives the vertical guides of
  // kinds 1 and 3, list 1 the horizontal guides of kinds 1 and 2, and list 2 the vertical ones of
  // kind 2 and the horizontal ones of kind 3.
  ProjectionGuides[0] = GuideList{1, {-10000}};
  ProjectionGuides[1] = GuideList{1, {-9000}};
  ProjectionGuides[2] = GuideList{1, {-8000}};
  VerticalGuides = GuideList{1, {0}};
  struct Case {
    int16_t kind;
    Coord vertical;    // x of the vertical guide drawn, 0 = the drawing's own
    Coord horizontal;  // y of the horizontal guide drawn
  } cases[] = {{1, -10000, -9000}, {2, -8000, -9000}, {3, -10000, -8000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The same slot serves all three kinds, so lines from the previous case must be wiped first.
    PatBlt(views[1].dc, 0, 0, 120, 120, WHITENESS);
    Open(1, c.kind);
    // With a null context, DrawGuides obtains one through the view hook.
    DrawGuides(1, 1, HDC(0));
    EXPECT_TRUE(Blue(1, DeviceX(c.vertical), 5));
    EXPECT_TRUE(Blue(1, 3, DeviceY(c.horizontal)));
    EXPECT_FALSE(Blue(1, DeviceX(0), 5));
  }
  // Symbol and pattern windows, an unused slot and a slot out of range draw nothing.
  for (int16_t slot : {6, 7, 8, -1, 10}) DrawGuides(slot, 1, HDC(0));
  // Slot 6 now has a kind that shows guides and a valid context, so it is the slot number alone
  // that keeps it blank.
  Open(6, 0);
  DrawGuides(6, 1, views[6].dc);
  EXPECT_FALSE(Blue(6, DeviceX(0), 5));
}

TEST_F(Guides, NoDeviceContextShowsTheResourceError) {
  Open(0, 0);
  Open(1, 0);
  VerticalGuides = GuideList{1, {0}};
  dcFails = true;
  DrawGuidesAllViews(1);
  EXPECT_EQ(dcRequests, 1);  // the loop stops at the first failure
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Drawing");
  EXPECT_NE(MessageBoxJournal()[0].text.find("Windows resource error."), std::string::npos);
  EXPECT_NE(MessageBoxJournal()[0].text.find("2402"), std::string::npos);
  // Drawing a single view reports a different number from the all-views loop, which tells the two
  // failures apart.
  DrawGuides(1, 1, HDC(0));
  ASSERT_EQ(MessageBoxJournal().size(), 2u);
  EXPECT_NE(MessageBoxJournal()[1].text.find("2403"), std::string::npos);
}

}  // namespace
