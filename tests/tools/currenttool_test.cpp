/*
 * Checks what choosing a tool does to the rest of the program: the finish sent to the tool being
 * left, the toolbox latch, cursor, caption hint, window messages and form of the selection. The
 * fixture puts recorders in place of the tool handlers and the icon bar service, and a small
 * window procedure notes messages. SetCurrentTool then runs for real, and each test compares the
 * globals it sets or the lists the recorders filled. Those lists are shared, so tests clear them
 * just before the step they measure.
 */
#include <gtest/gtest.h>

#include <win16/win16.h>

#include <vector>

#include "base/atombuffer.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/preferences.h"
#include "base/res/cursors.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "effects/extrude.h"
#include "model/bounds.h"
#include "model/drawsettings.h"
#include "model/liststore.h"
#include "model/select.h"
#include "tools/tools.h"
#include "../model/objectwriter.h"

namespace {

// The tool is CurrentToolId at the moment the handler ran, not the tool the handler was installed
// for, so an entry also shows whether an event came before or after the switch.
struct Heard {
  int16_t tool;
  int16_t kind;
};
std::vector<Heard> heard;
std::vector<uint16_t> latched;      // command ids of toolbox latches
std::vector<UINT> windowMessages;   // what the recording window received

void Recorder(int16_t kind, MouseEvent*) { heard.push_back({CurrentToolId, kind}); }

uint16_t RecordLatch(uint16_t op, IconBarRequest* request) {
  if (op == IB_SELECT_COMMAND && request->barId == ToolboxIconBar) latched.push_back(request->command);
  return 0;
}

// Creating a window brings messages of its own, so only the two kinds the tests compare are kept.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE || message == kExtrudeDropGizmo) windowMessages.push_back(message);
  return DefWindowProc(window, message, wParam, lParam);
}

HWND RecordingWindow() {
  // The static initializer registers the class and creates the window once per process; later
  // calls return the same handle.
  static HWND window = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "TOOLTESTREC";
    RegisterClass(&wc);
    return CreateWindow("TOOLTESTREC", "", WS_OVERLAPPED, 0, 0, 100, 100, HWND(), HMENU(), HINSTANCE(), nullptr);
  }();
  return window;
}

class CurrentTool : public ::testing::Test {
 protected:
  // The service table is saved before InstallToolServices and the latch recorder touch it, so
  // TearDown can put it back whole. The handlers are replaced after ResetToolDispatcher, which
  // gives the tools their ordinary ones. The lists are cleared last so that nothing recorded
  // during set-up is counted.
  void SetUp() override {
    saved = FrameServices;
    InstallToolServices();
    FrameServices.iconBarCommand = RecordLatch;
    ResetToolDispatcher();
    ResetCurrentTool();
    ResetViewTable();
    CurrentViewSlot = 0;
    // Any nonzero id would do, as zero stands for having no toolbox; RecordLatch accepts only
    // requests for this bar.
    ToolboxIconBar = 2;
    FramePreferences.toolLock = 0;
    ObjectsSelected = PointsSelected = 0;
    for (int16_t t = 0; t < kToolCount; ++t) ReplaceToolHandler(t, Recorder);
    heard.clear();
    latched.clear();
    windowMessages.clear();
  }
  void TearDown() override {
    FrameServices = saved;
    ResetToolDispatcher();
    ResetCurrentTool();
    ResetViewTable();
    ToolboxIconBar = 0;
    ExtrudeDialogWindow = HWND();
    ResetFramePreferences();
  }
  FrameServiceTable saved{};
};

TEST_F(CurrentTool, SwitchingFinishesThePreviousTool) {
  SetCurrentTool(kToolPen);
  // The switch to the pen may itself send a finish to the tool before it, which must not be
  // counted below.
  heard.clear();
  SetCurrentTool(kToolRectangle);
  ASSERT_EQ(heard.size(), 1u);
  // Hearing the pen here shows that the finish goes out while CurrentToolId still names the old
  // tool.
  EXPECT_EQ(heard[0].tool, kToolPen);
  EXPECT_EQ(heard[0].kind, TE_FINISH);
  EXPECT_EQ(CurrentToolId, kToolRectangle);
  // The frame's FinishToolAction reaches the current tool the same way.
  heard.clear();
  FinishToolAction();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].tool, kToolRectangle);
  EXPECT_EQ(heard[0].kind, TE_FINISH);
}

TEST_F(CurrentTool, PerToolState) {
  struct Case {
    int16_t tool;
    int16_t drawingFlag;
    int16_t hint;
    int16_t hintRestores;
  };
  // Each row starts from the state the row before left, so the order also tests clearing: Text
  // must bring hintRestores from 1 back to 0 after Select Points, and Autotrace must drop the
  // drawing flag that Polygon set.
  const Case cases[] = {
      {kToolSelection, 0, 0, 1},  {kToolSelectPoints, 0, 1, 1}, {kToolText, 0, 2, 0},    {kToolFreehand, 0, 3, 0},
      {kToolPen, 1, 4, 0},        {kToolLine, 1, 5, 0},         {kToolArc, 1, 6, 0},     {kToolRectangle, 1, 7, 0},
      {kToolOval, 1, 8, 0},       {kToolPolygon, 1, 9, 0},      {kToolAutotrace, 0, 10, 0}, {kToolScale, 0, 11, 0},
      {kToolRotate, 0, 12, 0},    {kToolSkew, 0, 13, 0},        {kToolMirror, 0, 14, 0}, {kToolZoom, 0, 15, 1},
      {kToolMeasure, 0, 16, 0},   {kToolExtrude, 0, 17, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    latched.clear();
    SetCurrentTool(c.tool);
    EXPECT_EQ(CurrentToolId, c.tool);
    EXPECT_EQ(DrawingToolActive, c.drawingFlag);
    EXPECT_EQ(LastCaptionHint, c.hint);
    EXPECT_EQ(LastCaptionHintRestores, c.hintRestores);
    // Comparing the whole list demands exactly one latch per choice, with the tool number as its
    // command id.
    EXPECT_EQ(latched, std::vector<uint16_t>{uint16_t(c.tool)});
  }
}

TEST_F(CurrentTool, Cursors) {
  auto cursorOf = [](int16_t tool) {
    SetToolCursor(tool);
    return ToolCursor;
  };
  HCURSOR selection = cursorOf(kToolSelection);
  HCURSOR drawing = cursorOf(kToolPen);
  std::vector<HCURSOR> own = {selection, cursorOf(kToolSelectPoints), cursorOf(kToolText), cursorOf(kToolZoom),
                              cursorOf(kToolMeasure), drawing};
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_TRUE(own[i]);
    // Comparing only with earlier entries covers each pair once; all six cursors must differ.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(own[i], own[j]) << i << " " << j;
  }
  EXPECT_EQ(cursorOf(kToolExtrude), selection);
  // This relies on the tool numbers from Freehand to Mirror being consecutive, with only tools
  // that share the drawing cursor between them, apart from the arc.
  for (int16_t t = kToolFreehand; t <= kToolMirror; ++t) {
    if (t == kToolArc) continue;
    EXPECT_EQ(cursorOf(t), drawing) << t;
  }
  EXPECT_EQ(cursorOf(kToolArc), LoadToolCursor(IDC_ARC_MODE)) << "the arc tool's own, for its arc mode";
  SetToolCursor(kToolText);
  HCURSOR text = ToolCursor;
  SetToolCursor(kToolCount);  // no such tool: nothing changes
  EXPECT_EQ(ToolCursor, text);
  // The extrude gizmo is stored as itself and shows the selection cursor.
  SetCurrentTool(kToolExtrude);
  EXPECT_EQ(CurrentToolId, kToolExtrude);
  EXPECT_EQ(ToolCursor, selection);
}

TEST_F(CurrentTool, OnlySelectionAndZoomInSymbolAndPatternWindows) {
  for (int16_t slot : {kSymbolSlot, kPatternSlot}) {
    CurrentViewSlot = slot;
    ResetCurrentTool();
    latched.clear();
    SetCurrentTool(kToolPen);
    EXPECT_EQ(CurrentToolId, kToolSelection);
    // The refusal has to come before the toolbox is told, or the pen's button would be latched
    // while Selection stays current.
    EXPECT_TRUE(latched.empty());
    SetCurrentTool(kToolZoom);
    EXPECT_EQ(CurrentToolId, kToolZoom);
    SetCurrentTool(kToolSelection);
    EXPECT_EQ(CurrentToolId, kToolSelection);
  }
}

TEST_F(CurrentTool, OutOfRangeIsIgnored) {
  SetCurrentTool(kToolPen);
  heard.clear();
  SetCurrentTool(kToolCount);
  SetCurrentTool(-1);
  EXPECT_EQ(CurrentToolId, kToolPen);
  // An ignored number must not even finish the pen, which would end work in progress without a
  // change of tool.
  EXPECT_TRUE(heard.empty());
}

// The Pen tool finishes its object on a release and gives way; the finish it
// is sent then asks to give way again, which must not re-enter.
void RevertingPen(int16_t kind, MouseEvent*) {
  heard.push_back({CurrentToolId, kind});
  if (kind == TE_LEFT_UP || kind == TE_FINISH) RevertToSelectionTool();
}

TEST_F(CurrentTool, RevertToSelectionFollowsToolLock) {
  ReplaceToolHandler(kToolPen, RevertingPen);
  FramePreferences.toolLock = 1;
  SetCurrentTool(kToolPen);
  MouseEvent e{};
  DispatchToolEvent(TE_LEFT_UP, &e);
  EXPECT_EQ(CurrentToolId, kToolPen);

  FramePreferences.toolLock = 0;
  heard.clear();
  latched.clear();
  DispatchToolEvent(TE_LEFT_UP, &e);
  EXPECT_EQ(CurrentToolId, kToolSelection);
  EXPECT_EQ(latched, std::vector<uint16_t>{kToolSelection});
  // The release is the first entry. Its revert sends the pen a finish, the second entry, and that
  // handler asks to revert once more; a nested switch would add a third entry or a second latch.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].kind, TE_FINISH);
}

// The toolbox reports the latch it is told to make as a click; that report
// must not choose a tool again.
uint16_t ClickingToolbox(uint16_t op, IconBarRequest* request) {
  if (op == IB_SELECT_COMMAND) {
    latched.push_back(request->command);
    SetCurrentTool(kToolOval);
  }
  return 0;
}

TEST_F(CurrentTool, ToolboxReportDoesNotReenter) {
  FrameServices.iconBarCommand = ClickingToolbox;
  SetCurrentTool(kToolLine);
  EXPECT_EQ(CurrentToolId, kToolLine);
  // The nested request for Oval must be dropped without latching anything, so Line is the only
  // entry.
  EXPECT_EQ(latched, std::vector<uint16_t>{kToolLine});
  // Without a toolbox nothing is latched.
  ToolboxIconBar = 0;
  latched.clear();
  SetCurrentTool(kToolArc);
  EXPECT_TRUE(latched.empty());
}

TEST_F(CurrentTool, WindowsToldOfTheChange) {
  HWND window = RecordingWindow();
  ASSERT_TRUE(window);
  // One window plays both the active view and the dialog; the message tells which role was
  // addressed. No message loop runs here, so the messages must have arrived by the time
  // SetCurrentTool returns.
  ActiveViewWindow = window;
  ExtrudeDialogWindow = window;
  SetCurrentTool(kToolExtrude);  // the gizmo: the dialog keeps it; cursor refreshed as for Selection
  EXPECT_EQ(windowMessages, std::vector<UINT>{WM_MOUSEMOVE});
  windowMessages.clear();
  SetCurrentTool(kToolPen);  // the dialog drops its gizmo; the pen needs no refresh
  EXPECT_EQ(windowMessages, std::vector<UINT>{kExtrudeDropGizmo});
  windowMessages.clear();
  ExtrudeDialogWindow = HWND();
  SetCurrentTool(kToolRotate);
  EXPECT_EQ(windowMessages, std::vector<UINT>{WM_MOUSEMOVE});
  // TearDown clears the dialog's handle but not this one, so the test does it.
  ActiveViewWindow = HWND();
}

TEST_F(CurrentTool, SelectionFormFollowsTheTool) {
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  ASSERT_EQ(AllocAtomBuffer(), 0u);
  InitDrawingSettings(false);
  ViewSlots[0].inUse = 1;
  CurrentViewSlot = 0;
  DrawingOpen = 1;
  ListCurrentLayer = 1;
  rq.list = 1;
  ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0u);
  for (Coord x0 : {Coord(0), Coord(2000)}) {  // two closed squares
    ObjectWriter w;
    w.Path();
    w.Subpath();
    w.Style(FK_COLOR);
    w.Fill(FK_NONE);
    w.Move(x0, 0);
    w.LineTo(Coord(x0 + 1000), 0);
    w.LineTo(Coord(x0 + 1000), 1000);
    w.LineTo(x0, 0);
    w.CloseAll();
    // The bounds are computed before the words are copied out, so the stored object carries them.
    RecalcObjectBounds(w.object());
    std::vector<uint16_t> words = w.words();
    // The request points into the vector's storage, so the vector has to live until the append is
    // done.
    rq.data = words.data();
    rq.count = uint16_t(words.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0u);
  }
  SelectionQuery all{};
  SelectObjects(SK_SELECT_ALL, &all);
  // Two objects are selected, yet the value is 1: this is a flag, not a count.
  ASSERT_EQ(ObjectsSelected, 1);
  // The selection changes form both ways, and just one of the two flags is set after each switch.
  SetCurrentTool(kToolSelectPoints);
  EXPECT_EQ(PointsSelected, 1);
  EXPECT_EQ(ObjectsSelected, 0);
  SetCurrentTool(kToolSelection);
  EXPECT_EQ(ObjectsSelected, 1);
  EXPECT_EQ(PointsSelected, 0);
  SetCurrentTool(kToolPen);  // drawing tools leave the form alone
  EXPECT_EQ(ObjectsSelected, 1);
  // The fixture does not release the atom buffer or the lists, so the test that made them does.
  FreeAtomBuffer();
  ListMgr(LM_FREE_ALL, &rq);
}

TEST_F(CurrentTool, LastDrawingTool) {
  RememberDrawingTool(kToolOval);
  // Tools that do not draw and numbers outside the range on either side must all leave Oval
  // remembered.
  for (int16_t t : {kToolSelection, kToolSelectPoints, kToolZoom, int16_t(-1), kToolCount}) RememberDrawingTool(t);
  EXPECT_EQ(LastDrawingTool, kToolOval);
}

}  // namespace
