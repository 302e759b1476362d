#include <gtest/gtest.h>

#include <vector>

#include "base/settings.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "render/views.h"
#include "tools/tools.h"

namespace {

struct Heard {
  int16_t tool;
  int16_t kind;
  MouseEvent event;
};
std::vector<Heard> heard;

void Recorder(int16_t kind, MouseEvent* event) { heard.push_back({CurrentToolId, kind, *event}); }

// A letter page, 8.5 x 11 inches: the pasteboard runs from -23040 to 5184 in
// x and to 8064 in y.
constexpr Coord kPageWidth = 9792;
constexpr Coord kPageHeight = 12672;
constexpr int16_t kHighX = 5184;
constexpr int16_t kHighY = 8064;

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetToolDispatcher();
    ResetCurrentTool();
    ResetViewTable();
    CurrentViewSlot = 0;
    ViewSlots[0].inUse = 1;
    ViewSlots[0].viewKind = kViewOutline;
    RulerDragActive = 0;
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = kPageWidth;
    print.pageHeight = kPageHeight;
    SetPrintSettings(print);
    for (int16_t t = 0; t < kToolCount; ++t) ReplaceToolHandler(t, Recorder);
    heard.clear();
  }
  void TearDown() override {
    ResetToolDispatcher();
    ResetCurrentTool();
    ResetViewTable();
    RulerDragActive = 0;
  }
  static void Send(int16_t kind, MouseEvent e) { DispatchToolEvent(kind, &e); }
};

TEST_F(Dispatch, PointsOffThePasteboardByTool) {
  struct Case {
    int16_t tool;
    int16_t kind;
    MouseEvent sent;
    bool reaches;
    int16_t x, y;  // as the tool hears them
  };
  const Case cases[] = {
      // Selection, Select Points and Zoom take every point as sent.
      {kToolSelection, TE_LEFT_DOWN, {0, -30000, 0, 0}, true, -30000, 0},
      {kToolSelectPoints, TE_MOVE, {0, 30000, -30000, 0}, true, 30000, -30000},
      {kToolZoom, TE_RIGHT_DOWN, {0, -30000, 30000, 0}, true, -30000, 30000},
      // Other tools: no press starts off the pasteboard...
      {kToolRectangle, TE_LEFT_DOWN, {0, -30000, 0, 0}, false, 0, 0},
      {kToolRotate, TE_RIGHT_DOWN, {0, 0, kHighY + 1, 0}, false, 0, 0},
      // ...the other point kinds are pulled onto it, each coordinate alone.
      {kToolRectangle, TE_MOVE, {0, -30000, 100, 0}, true, -23040, 100},
      {kToolPen, TE_LEFT_UP, {0, kHighX + 1, kHighY + 500, 0}, true, kHighX, kHighY},
      {kToolLine, TE_RIGHT_UP, {0, 32767, -32768, 0}, true, kHighX, -23040},
      {kToolOval, TE_LEFT_DOUBLE, {0, -23041, 0, 0}, true, -23040, 0},
      {kToolExtrude, TE_MOVE, {0, -30000, 0, 0}, true, -23040, 0},
      // The edges themselves are on the pasteboard.
      {kToolRectangle, TE_LEFT_DOWN, {0, -23040, kHighY, 0}, true, -23040, kHighY},
      // Kinds without a point are not clamped.
      {kToolRectangle, TE_NUDGE, {kNudgeLeft, -30000, -30000, 0}, true, -30000, -30000},
      {kToolRectangle, TE_OTHER_VIEW_CLICK, {0, -30000, 0, 0}, true, -30000, 0},
  };
  for (const Case& c : cases) {
    heard.clear();
    CurrentToolId = c.tool;
    Send(c.kind, c.sent);
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " kind " << c.kind);
    ASSERT_EQ(heard.size(), c.reaches ? 1u : 0u);
    if (!c.reaches) continue;
    EXPECT_EQ(heard[0].tool, c.tool);
    EXPECT_EQ(heard[0].kind, c.kind);
    EXPECT_EQ(heard[0].event.x, c.x);
    EXPECT_EQ(heard[0].event.y, c.y);
  }
}

TEST_F(Dispatch, PasteboardFollowsThePageSize) {
  CurrentToolId = kToolRectangle;
  PrintSettings print = CurrentPrintSettings;
  print.pageWidth = 32000;
  SetPrintSettings(print);
  Send(TE_MOVE, {0, 32767, 0, 0});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].event.x, 27392);
  // A negative page size from a damaged drawing leaves only the low edge.
  heard.clear();
  print = CurrentPrintSettings;
  print.pageWidth = -20000;
  SetPrintSettings(print);
  Send(TE_MOVE, {0, 100, 0, 0});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].event.x, kLowestPasteboardCoord);
}

TEST_F(Dispatch, KindsThatNoToolHears) {
  CurrentToolId = kToolPen;
  for (int16_t kind : {int16_t(0), int16_t(-1), int16_t(16), int16_t(17), int16_t(19), int16_t(22), int16_t(23),
                       int16_t(25), int16_t(100)})
    Send(kind, {0, 0, 0, 0});
  EXPECT_TRUE(heard.empty());
  for (int16_t kind : {TE_LEFT_DOWN, TE_CHARACTER, TE_FINISH, TE_OUTSIDE, TE_BEFORE_PAINT, TE_AFTER_PAINT, TE_NUDGE,
                       TE_SHIFT_NUDGE, TE_ALT_NUDGE, TE_CTRL_SPACE})
    Send(kind, {0, 0, 0, 0});
  EXPECT_EQ(heard.size(), 10u);
}

TEST_F(Dispatch, DisableAndEnable) {
  CurrentToolId = kToolPen;
  Send(TE_ENABLE, {});  // harmless while enabled
  EXPECT_EQ(ToolInputEnabled, 1);
  Send(TE_DISABLE, {});
  Send(TE_DISABLE, {});
  EXPECT_EQ(ToolInputEnabled, 0);
  Send(TE_LEFT_DOWN, {});
  Send(TE_FINISH, {});
  EXPECT_TRUE(heard.empty());
  Send(TE_ENABLE, {});  // one is enough after two disables
  Send(TE_LEFT_DOWN, {});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, TE_LEFT_DOWN);
}

TEST_F(Dispatch, ReleaseDuringRulerDragSetsTheLastPointOnly) {
  CurrentToolId = kToolPen;
  SetLastPointLock(0);
  RulerDragActive = 1;
  Send(TE_LEFT_UP, {0, 1234, -567, 0});
  Send(TE_LEFT_DOWN, {0, 0, 0, 0});
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(LastPoint.x, 1234);
  EXPECT_EQ(LastPoint.y, -567);
  // A release off the pasteboard records the point as sent, before clamping.
  RulerDragActive = 0;
  Send(TE_LEFT_UP, {0, -30000, 0, 0});
  EXPECT_EQ(LastPoint.x, -30000);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].event.x, -23040);
}

TEST_F(Dispatch, SymbolAndPatternWindows) {
  for (int16_t slot : {kSymbolSlot, kPatternSlot}) {
    CurrentViewSlot = slot;
    heard.clear();
    CurrentToolId = kToolRotate;
    for (int16_t kind = kFirstToolEventKind; kind <= kLastToolEventKind; ++kind) Send(kind, {0, 0, 0, slot});
    EXPECT_TRUE(heard.empty());
    for (int16_t tool : {kToolSelection, kToolZoom}) {
      heard.clear();
      CurrentToolId = tool;
      for (int16_t kind = kFirstToolEventKind; kind <= kLastToolEventKind; ++kind) Send(kind, {0, 0, 0, slot});
      // Every kind reaches them but the finish, the unused kinds and 18, 19.
      std::vector<int16_t> kinds;
      for (const Heard& h : heard) kinds.push_back(h.kind);
      EXPECT_EQ(kinds, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 20, 21, 24}));
    }
  }
}

TEST_F(Dispatch, NudgesAndKeysArriveAsSent) {
  CurrentToolId = kToolText;
  Send(TE_NUDGE, {kNudgeHome, kNudgeStepCtrl, 0, 0});  // Ctrl+Home
  Send(TE_CHARACTER, CharacterEvent('.'));
  Send(TE_CHARACTER, DeleteKeyEvent());
  Send(TE_MODIFIERS, {kKeyShiftBit | kKeyCtrlBit, 0, 0, 0});
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].kind, TE_NUDGE);
  EXPECT_EQ(heard[0].event.keys, kNudgeHome);
  EXPECT_EQ(heard[0].event.x, 17);
  // '.' and Delete share a code; only the fourth word tells them apart.
  EXPECT_EQ(heard[1].event.keys, heard[2].event.keys);
  EXPECT_EQ(heard[1].event.view, kCharacterTyped);
  EXPECT_EQ(heard[2].event.view, kKeyPressed);
  EXPECT_EQ(heard[3].event.keys, 12);
}

TEST_F(Dispatch, EachToolHasItsHandler) {
  ResetToolDispatcher();
  for (int16_t t = 0; t < kToolCount; ++t) EXPECT_NE(HandlerOfTool(t), nullptr) << t;
  EXPECT_EQ(HandlerOfTool(kToolScale), HandlerOfTool(kToolSelection));
  EXPECT_EQ(HandlerOfTool(kToolCount), nullptr);
  // A tool value without a handler drops the event.
  CurrentToolId = kToolCount;
  MouseEvent e{};
  DispatchToolEvent(TE_LEFT_DOWN, &e);
}

TEST(CurveEventName, NamesAndOtherCodes) {
  EXPECT_STREQ(CurveEventName(201), "PENINIT   ");
  EXPECT_STREQ(CurveEventName(203), "PENADDLINE");
  EXPECT_STREQ(CurveEventName(999), "PENADDLINE");  // the buffer as it was
  EXPECT_STREQ(CurveEventName(208), "PENADDARC ");
  EXPECT_STREQ(CurveEventName(200), "PENADDARC ");
}

}  // namespace

// A tool works in the view its event names, except for the kinds whose view
// word names the repainted or clicked window or a character's kind: those
// work in the current view, where the exclusive-or figures are.
TEST_F(Dispatch, ToolViewOfEachKind) {
  CurrentViewSlot = 2;
  const MouseEvent fromView5{0, 0, 0, 5};
  for (int16_t kind = kFirstToolEventKind; kind <= kLastToolEventKind; ++kind) {
    SCOPED_TRACE(kind);
    const bool namesOther = kind == TE_BEFORE_PAINT || kind == TE_AFTER_PAINT || kind == TE_CHARACTER ||
                            kind == TE_OTHER_VIEW_CLICK || kind == TE_OTHER_VIEW_DOUBLE || kind == TE_DISABLE ||
                            kind == TE_ENABLE;
    EXPECT_EQ(ToolView(kind, fromView5), namesOther ? 2 : 5);
  }
  CurrentViewSlot = 0;
}
