// The readout bar on the headless screen: the position of a scripted point
// in the current unit relative to the ruler origin, nothing while the bar is
// hidden or the position suppressed, the message field, the progress gauge
// through its levels, and the layout words the zoom field is found with.
#include "app/bars/readoutbar.h"

#include <gtest/gtest.h>

#include "base/frameservices.h"
#include "base/readoutcalls.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"

namespace {

class ReadoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSettingsGlobals(false);
    ResetViewTable();
    ViewSlots[0].inUse = 1;
    ViewSlots[0].viewKind = kViewOutline;
    CurrentViewSlot = 0;
    SetRulerOrigin(CoordPoint{0, 0});
    KernelTestSetClock(500000);
    frame_ = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 300, HWND(), HMENU(), HINSTANCE(),
                          nullptr);
    bar_ = CreateReadoutBar(frame_);
    ASSERT_TRUE(bar_);
    MoveWindow(bar_, 0, 0, 1000, GetSystemMetrics(SM_CYMENU) + 6, TRUE);
    ShowWindow(bar_, SW_SHOW);
  }
  void TearDown() override {
    DestroyReadout();
    DestroyWindow(frame_);
    ReadoutPositionSuppressed = 0;
    KernelTestRealClock();
    InitSettingsGlobals(false);
  }
  HWND frame_, bar_;
};

TEST_F(ReadoutTest, ShowsTheScriptedPointInTheCurrentUnit) {
  EXPECT_EQ(ReadoutWindow, bar_);
  struct Case {
    int16_t unit;
    CoordPoint origin;
    Coord x, y;
    const char* textX;
    const char* textY;
  };
  const Case cases[] = {
      {MU_INCHES, {0, 0}, 1152, 576, "  1.000", "  0.500"},
      {MU_INCHES, {1152, 1152}, 0, -1152, " -1.000", " -2.000"},
      {MU_POINTS, {0, 0}, 160, -8, "   10.0", "   -0.5"},
      {MU_CENTIMETRES, {0, 0}, 4535, 454, " 10.00", "  1.00"},
  };
  for (const Case& c : cases) {
    SetMeasurementUnits(c.unit);
    SetRulerOrigin(c.origin);
    ReadoutShowPoint(c.x, c.y);
    EXPECT_STREQ(ReadoutShown().x, c.textX) << c.x;
    EXPECT_STREQ(ReadoutShown().y, c.textY) << c.y;
  }
  // The last point again, now in another unit.
  SetMeasurementUnits(MU_POINTS);
  ShowReadoutPosition(CoordPoint{0, 0}, 1);
  EXPECT_STREQ(ReadoutShown().x, "  283.4");
}

TEST_F(ReadoutTest, PositionWaitsWhileHiddenOrSuppressed) {
  SetMeasurementUnits(MU_INCHES);
  ReadoutShowPoint(1152, 1152);
  ShowWindow(bar_, SW_HIDE);
  ReadoutShowPoint(2304, 2304);
  EXPECT_STREQ(ReadoutShown().x, "  1.000");
  ShowWindow(bar_, SW_SHOW);
  ReadoutPositionSuppressed = 1;
  ReadoutShowPoint(2304, 2304);
  EXPECT_STREQ(ReadoutShown().x, "  1.000");
  ReadoutPositionSuppressed = 0;
  ReadoutShowPoint(2304, 2304);
  EXPECT_STREQ(ReadoutShown().x, "  2.000");
}

TEST_F(ReadoutTest, MessageFieldModes) {
  ShowReadoutMessage("Move: distance 1.5 in.", kReadoutShowInUse);
  EXPECT_STREQ(ReadoutShown().message, "Move: distance 1.5 in.");
  EXPECT_EQ(ReadoutMessageInUse(), 1);
  ShowReadoutMessage("A text longer than the field keeps, cut at thirty-five", kReadoutShow);
  EXPECT_EQ(std::string(ReadoutShown().message), std::string("A text longer than the field keeps, cut").substr(0, 35));
  EXPECT_EQ(ReadoutMessageInUse(), 1);
  ShowReadoutMessage(nullptr, kReadoutClear);
  EXPECT_STREQ(ReadoutShown().message, "");
  EXPECT_EQ(ReadoutMessageInUse(), 0);
}

TEST_F(ReadoutTest, ProgressGaugeThroughItsLevels) {
  ShowReadoutMessage("busy", kReadoutShow);
  EXPECT_EQ(ReadoutProgress(0, 0, 4), 0u);
  const ReadoutShownState& s = ReadoutShown();
  ASSERT_TRUE(s.gaugeActive);
  EXPECT_STREQ(s.message, "");  // the gauge takes the field
  const int left = s.gauge.left, width = s.gauge.right - s.gauge.left;
  ASSERT_GT(width, 40);
  EXPECT_EQ(s.gaugeFilledTo, left);
  ReadoutProgress(0, 1, 4);
  EXPECT_EQ(s.gaugeFilledTo, left + width / 4);
  // A fine outer level lets the next one report: half of the second quarter.
  ReadoutProgress(1, 0, 2);
  ReadoutProgress(1, 1, 2);
  EXPECT_EQ(s.gaugeFilledTo, left + width * 3 / 8);
  // Level 2 under it is fine too; level 3 under a coarse level 2 is ignored.
  ReadoutProgress(2, 0, 1000000);
  ReadoutProgress(3, 0, 10);
  int before = s.gaugeFilledTo;
  ReadoutProgress(3, 5, 10);
  EXPECT_EQ(s.gaugeFilledTo, before);
  // Done beyond the total is clamped: the outer level fills to the end.
  ReadoutProgress(0, 3, 4);
  EXPECT_EQ(s.gaugeFilledTo, left + width * 3 / 4);
  KernelTestAdvanceClock(1234);
  EXPECT_EQ(ReadoutProgress(0, 9, 4), 1234u);
  EXPECT_FALSE(s.gaugeActive);

  // After a long operation the end reports 0.
  ReadoutProgress(0, 0, 1);
  KernelTestAdvanceClock(15001);
  EXPECT_EQ(ReadoutProgress(0, 1, 1), 0u);
  // Levels that do not exist, and a level before its outer one, are ignored.
  EXPECT_EQ(ReadoutProgress(4, 0, 1), 0u);
  EXPECT_EQ(ReadoutProgress(-1, 0, 1), 0u);
  ReadoutProgress(2, 0, 1);
  EXPECT_FALSE(s.gaugeActive);
}

TEST_F(ReadoutTest, CoarseOuterLevelIgnoresTheInnerOne) {
  const ReadoutShownState& s = ReadoutShown();
  ReadoutProgress(0, 0, 100000);  // many units per pixel
  ReadoutProgress(1, 0, 10);
  ReadoutProgress(1, 9, 10);
  EXPECT_EQ(s.gaugeFilledTo, s.gauge.left);
  ReadoutProgress(0, 100000, 100000);
}

TEST_F(ReadoutTest, LayoutWordsPlaceTheZoomFieldAfterTheMessage) {
  auto w = [&](int offset) { return static_cast<int>(GetWindowWord(bar_, offset)); };
  const int a = GetSystemMetrics(SM_CYMENU);
  EXPECT_EQ(w(RW_SWATCH_AREA), a % 2 == 0 ? 3 * a - 1 : 3 * a);
  EXPECT_EQ(w(RW_MESSAGE_WIDTH), 36 * w(RW_CHAR_WIDTH));
  EXPECT_GT(w(RW_GAP), 0);
  // The zoom field of the view code starts right of the "Zoom" label, which
  // follows the message box and a gap.
  int zoomLeft = 4 * (w(RW_GAP) + w(RW_CHAR_WIDTH)) + w(RW_SWATCH_AREA) + w(RW_X_WIDTH) + w(RW_Y_WIDTH) +
                 w(RW_MESSAGE_WIDTH) + w(RW_X_LABEL) + w(RW_Y_LABEL) + w(RW_ZOOM_LABEL);
  EXPECT_LT(zoomLeft + w(RW_ZOOM_WIDTH), 1000);
  EXPECT_EQ(ViewWindows.readoutWord(RW_GAP), w(RW_GAP));
  RECT swatch;
  GetWindowRect(GetDlgItem(bar_, kFillSwatchId), &swatch);
  POINT at{swatch.left, swatch.top};
  ScreenToClient(bar_, &at);
  EXPECT_EQ(at.x, w(RW_GAP));
  EXPECT_EQ(at.y, 2);
  EXPECT_EQ(swatch.right - swatch.left, 3 * a / 2);
}

TEST_F(ReadoutTest, SwatchesRepaintOnRefreshAndHintOnMouseMove) {
  FrameServices.refreshReadout();
  RefreshReadout();
  UpdateWindow(bar_);
  HWND swatch = GetDlgItem(bar_, kLineSwatchId);
  SendMessage(swatch, WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(LastCaptionHint, 501);
  EXPECT_EQ(LastCaptionHintRestores, 1);
  SendMessage(bar_, WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(LastCaptionHint, kHintRestoreTitle);
}

}  // namespace
