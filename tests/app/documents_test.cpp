// Drawings and their windows driven as a user would: the frame's commands,
// the document operations behind its dialogs, the windows' close boxes and
// scroll bars, on the headless screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../model/enginefixture.h"
#include "app/frame/commands.h"
#include "app/document/docwindow.h"
#include "app/document/document.h"
#include "app/frame/menustate.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/settings.h"
#include "drawing_helpers.h"
#include "exchange/linkframes.h"
#include "frame_fixture.h"
#include "model/shapebuild.h"
#include "render/renderer.h"
#include "render/views.h"
#include "tools/tools.h"

namespace {

// Joins the two parts with no separator, because gtest's TempDir() already ends in one.
std::string TempPath(const char* name) { return std::string(::testing::TempDir()) + name; }

// Each test starts on a fresh headless frame with one preview view, in slot 0, of a new drawing.
// The tests address that slot directly, so SetUp stops the test unless exactly one view is open.
class Documents : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    ResetFrameState();
    frame_ = CreateTestFrame();
    ASSERT_TRUE(frame_);
    // The settings are copied and handed back with only the page size changed, so the other print
    // settings keep their values.
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    SetPrintSettings(print);
    // Cleared before the drawing is made, so a message given while making it would also show up in
    // the tests that expect an empty journal.
    MessageBoxJournalClear();
    SendMessage(frame_, WM_COMMAND, CMD_NEW, 0);
    ASSERT_EQ(OpenViewCount, 1);
  }
  // Takes things down in the reverse of SetUp: the views close while their windows and the engine
  // still stand, and the base fixture goes last.
  void TearDown() override {
    CloseAllViews();
    FreeRenderBlocks();
    UserTestReset();
    ResetFrameState();
    EngineTest::TearDown();
  }
  static void Rectangle(Coord x) { DrawRectangleAt(x); }
  static Drawing Shown() { return ShownDrawing(); }
  // Returns the command's own status: 0 when it is done, above 0x4000 when a damaged file is
  // refused. The request lives only for the length of the call.
  static uint16_t Run(int16_t mode, const std::string& path) {
    DocRequest rq = RequestForFile(path, kViewPreview);
    return DocumentCommand(mode, &rq);
  }
  static std::string Title(int slot) {
    char text[64] = {};
    GetWindowText(ViewSlots[slot].window, text, sizeof text);
    return text;
  }
  HWND frame_;
};

TEST_F(Documents, SavedDrawingOpensWithTheSameObjectsAndItsName) {
  Rectangle(0);
  Rectangle(1000);
  Drawing drawn = Shown();
  std::string path = TempPath("round.kwz");
  ASSERT_EQ(Run(DM_SAVE, path), 0);
  EXPECT_EQ(DrawingSaved, 1);
  EXPECT_EQ(Title(0), "Preview - round.kwz");

  // The last view closes the saved drawing without a question.
  SendMessage(ViewSlots[0].window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(MessageBoxJournal().empty());
  EXPECT_EQ(OpenViewCount, 0);
  // With its last view closed the drawing is gone from the layers, so the match after DM_OPEN can
  // only come from the file.
  EXPECT_NE(Shown(), drawn);

  ASSERT_EQ(Run(DM_OPEN, path), 0);
  EXPECT_EQ(Shown(), drawn);
  EXPECT_EQ(Title(0), "Preview - round.kwz");
  // The file is held with writers denied while it is open.
  OFSTRUCT of;
  EXPECT_EQ(OpenFile(path.c_str(), &of, OF_WRITE | OF_SHARE_DENY_NONE), HFILE_ERROR);

  // Revert after an edit gives the saved drawing back.
  Rectangle(3000);
  // Shows that the edit did reach the layers; without this, a Revert that did nothing would pass
  // as well.
  EXPECT_NE(Shown(), drawn);
  EXPECT_EQ(RevertDocument(), 0);
  EXPECT_EQ(Shown(), drawn);
}

// A drawing opened for a client (embedded) shows or hides its link frame
// layer as the program shows link frames; the user's own opens leave it.
TEST_F(Documents, AnEmbeddedOpenShowsLinkFramesAsTheProgramDoes) {
  Rectangle(0);
  std::string path = TempPath("frames.kwz");
  ASSERT_EQ(Run(DM_SAVE, path), 0);
  struct Case {
    int16_t embedded;
    int16_t display;
    uint8_t hidden;
  } cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}};
  // Embedded with display off hides the layer, embedded with display on shows it. The last case
  // has display off too, yet the layer stays visible because the open is not embedded.
  for (const Case& c : cases) {
    // Both globals are set before the open, which is when the layer's hidden flag is decided.
    Frame.embedded = c.embedded;
    LinkFrameDisplay = c.display;
    ASSERT_EQ(Run(DM_OPEN_COPY, path), 0);
    EXPECT_EQ(ListDescriptorOf(LIST_LINK_FRAMES)->hidden, c.hidden) << c.embedded << c.display;
  }
  Frame.embedded = 0;
  LinkFrameDisplay = 0;
}

TEST_F(Documents, DamagedFileIsReportedAndTheOpenDrawingStays) {
  Rectangle(0);
  Drawing drawn = Shown();
  std::string path = TempPath("damaged.kwz");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("RIFF\x40\x00\x00\x00QWRWjunkjunk", f);
  std::fclose(f);
  EXPECT_GT(Run(DM_OPEN, path), 0x4000);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, LoadStringStatic(IDS_CAP_DRAWING_FILE));
  EXPECT_EQ(Shown(), drawn);
  // The rectangle drawn before the failed open still counts as an unsaved change.
  EXPECT_EQ(DrawingSaved, 0);
  EXPECT_EQ(OpenViewCount, 1);
}

// A list the reset cannot delete (a cursor still stands on it) is
// reported, and the new drawing still gets its list 0, a layer and a view.
TEST_F(Documents, ANewDrawingIsMadeEvenWhenAListCannotBeDeleted) {
  Rectangle(0);
  ListRequest held{};
  held.owner = ListDocumentId;
  held.firstList = held.lastList = LIST_NEW_DRAWING_LAYER;
  held.filter = LF_ALL;
  // The cursor returned goes back into the same request, so LM_FIRST can place it on a record.
  // That needs a record in the list, which the rectangle supplies; LS_OK confirms it.
  held.cursor = ListMgr(LM_OPEN_CURSOR, &held);
  ASSERT_NE(held.cursor, 0);
  ASSERT_EQ(ListMgr(LM_FIRST, &held), LS_OK);
  DocRequest rq{};
  rq.viewKind = kViewPreview;
  // The command still answers 0: the list that could not be deleted is reported only through the
  // message box.
  EXPECT_EQ(DocumentCommand(DM_NEW, &rq), 0);
  // Closed as soon as the command returns, so that the drawing below and the teardown do not meet
  // a list still held.
  ListMgr(LM_CLOSE_CURSOR, &held);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, LoadStringStatic(IDS_CAP_LAYER));
  EXPECT_TRUE(ListDescriptorOf(LIST_DOCUMENT)->inUse);
  EXPECT_TRUE(ListDescriptorOf(ListCurrentLayer)->inUse);
  EXPECT_EQ(OpenViewCount, 1);
  // The program goes on drawing.
  Rectangle(2000);
  EXPECT_FALSE(Shown().empty());
}

TEST_F(Documents, SixViewsAtMostAndTheirTitles) {
  // SetUp opened the first view, so counting from 1 adds five and makes six.
  for (int i = 1; i < 6; ++i) SendMessage(frame_, WM_COMMAND, CMD_NEW_PREVIEW, 0);
  EXPECT_EQ(OpenViewCount, 6);
  EXPECT_EQ(Title(0), "Preview - untitled");
  EXPECT_EQ(Title(1), "Preview - untitled:2");
  EXPECT_EQ(Title(2), "Preview - untitled:3");
  MessageBoxJournalClear();
  EXPECT_EQ(DocumentCommand(DM_NEW_OUTLINE, static_cast<DocRequest*>(nullptr)), 1);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_NE(MessageBoxJournal()[0].text.find("six windows"), std::string::npos);
  EXPECT_EQ(OpenViewCount, 6);
}

TEST_F(Documents, OnlyTheLastViewOfAChangedDrawingAsks) {
  std::string path = TempPath("asked.kwz");
  // Saving the still empty drawing ties it to a file, which the Yes answer further down writes to.
  ASSERT_EQ(Run(DM_SAVE, path), 0);
  Rectangle(0);
  ASSERT_EQ(DrawingSaved, 0);
  SendMessage(frame_, WM_COMMAND, CMD_NEW_OUTLINE, 0);
  ASSERT_EQ(OpenViewCount, 2);
  // Slot 0 still shows the drawing, so closing this second view loses nothing and asks nothing.
  SendMessage(ViewSlots[1].window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(MessageBoxJournal().empty());
  EXPECT_EQ(OpenViewCount, 1);

  // Cancel keeps the drawing and its window.
  MessageBoxScriptAnswers({IDCANCEL});
  SendMessage(ViewSlots[0].window, WM_CLOSE, 0, 0);
  EXPECT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(OpenViewCount, 1);
  EXPECT_FALSE(Shown().empty());
  // Yes saves and closes: the file holds the change.
  Drawing changed = Shown();
  MessageBoxScriptAnswers({IDYES});
  SendMessage(ViewSlots[0].window, WM_CLOSE, 0, 0);
  EXPECT_EQ(OpenViewCount, 0);
  ASSERT_EQ(Run(DM_OPEN, path), 0);
  EXPECT_EQ(Shown(), changed);
  // No closes without saving.
  Rectangle(2000);
  MessageBoxScriptAnswers({IDNO});
  SendMessage(ViewSlots[0].window, WM_CLOSE, 0, 0);
  EXPECT_EQ(OpenViewCount, 0);
  ASSERT_EQ(Run(DM_OPEN, path), 0);
  // The rectangle at 2000 was dropped with the No answer, so the file still holds what Yes saved.
  EXPECT_EQ(Shown(), changed);
}

// Reads the view's drawing area.
std::vector<COLORREF> Pixels(short slot) {
  const ViewSlot& v = ViewSlots[slot];
  HDC dc = GetDC(v.window);
  std::vector<COLORREF> out;
  // Takes every second pixel both ways, row by row: an area of 200 by 100 gives 100 * 50 = 5000
  // colours.
  for (int y = v.drawing.top; y < v.drawing.bottom; y += 2)
    for (int x = v.drawing.left; x < v.drawing.right; x += 2) out.push_back(GetPixel(dc, x, y));
  ReleaseDC(v.window, dc);
  return out;
}

TEST_F(Documents, ScrollingKeepsTheMappingAndRepaintsTheBandAsAFullRedraw) {
  Rectangle(0);
  Rectangle(-4000);
  HWND w = ViewSlots[0].window;
  // At 150 % the page and pasteboard overflow the window both ways.
  SetViewZoom(4, -8928, -7488, 0);
  UpdateWindow(w);
  struct Case {
    UINT message;
    int code;
    int thumb;
  };
  const Case cases[] = {{WM_VSCROLL, SB_LINEDOWN, 0},      {WM_HSCROLL, SB_LINEDOWN, 0},
                        {WM_VSCROLL, SB_PAGEUP, 0},        {WM_HSCROLL, SB_PAGEUP, 0},
                        {WM_HSCROLL, SB_THUMBPOSITION, 3000}, {WM_VSCROLL, SB_THUMBPOSITION, 7000}};
  for (const Case& c : cases) {
    // A reference, so after the scroll it reads the new origin; the old one has to be copied out
    // first.
    const ViewSlot& v = ViewSlots[0];
    short before[2];
    DeviceToPagePoint(0, 200, 200, before);
    int16_t ox = v.originX, oy = v.originY;
    // The scroll code travels in wParam and the thumb position in the low word of lParam; only the
    // SB_THUMBPOSITION cases use the position.
    SendMessage(w, c.message, static_cast<WPARAM>(c.code), MAKELPARAM(c.thumb, 0));
    UpdateWindow(w);
    // Each origin is turned into pixels before subtracting, since converting the difference could
    // round otherwise: at half scale, rounding down, 1 and 2 become 0 and 1, a step of 1, while a
    // length of 1 becomes 0. The y terms are swapped because page y grows upward and device y
    // downward.
    int dx = WorldToDeviceLength(0, ox) - WorldToDeviceLength(0, v.originX);
    int dy = WorldToDeviceLength(0, v.originY) - WorldToDeviceLength(0, oy);
    // A scroll that moved nothing would pass the checks below without testing them.
    EXPECT_TRUE(dx || dy) << c.message << " " << c.code;
    short after[2];
    DeviceToPagePoint(0, static_cast<short>(200 + dx), static_cast<short>(200 + dy), after);
    EXPECT_EQ(after[0], before[0]) << c.code;
    EXPECT_EQ(after[1], before[1]) << c.code;
    // Taken after the scroll has painted its band; the whole window is then invalidated and
    // redrawn, and both pictures must agree.
    std::vector<COLORREF> scrolled = Pixels(0);
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(scrolled, Pixels(0)) << c.code;
  }
  // Zoom keeps the point under it.
  CoordPoint p{0, -700};
  short at[2];
  PageToDevicePoint(0, p.x, p.y, at);
  ZoomInAt(p, 0);
  short page[2];
  DeviceToPagePoint(0, at[0], at[1], page);
  EXPECT_LE(std::abs(page[0] - p.x), 48);
  EXPECT_LE(std::abs(page[1] - p.y), 48);
}

TEST_F(Documents, FullScreenPreviewClosesOnAKeyAndTheViewIsCurrentAgain) {
  ASSERT_EQ(DocumentCommand(DM_FULL_SCREEN, static_cast<DocRequest*>(nullptr)), 0);
  EXPECT_EQ(CurrentViewSlot, kFullScreenPreviewSlot);
  // The handle is kept because the slot is given up when the window closes, and IsWindow needs the
  // old handle.
  HWND full = ViewSlots[kFullScreenPreviewSlot].window;
  SendMessage(full, WM_KEYDOWN, 'A', 0);
  EXPECT_FALSE(IsWindow(full));
  EXPECT_EQ(CurrentViewSlot, 0);
  EXPECT_FALSE(ViewSlots[kFullScreenPreviewSlot].inUse);
}

}  // namespace

namespace {

// GetMenuState answers all ones for an id the menu lacks, which reads as greyed here; a false
// result therefore also shows that the item exists.
bool Greyed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

TEST_F(Documents, ViewSystemMenusOfferCloseAndNextOnlyWithAnotherWindow) {
  HWND first = ViewSlots[0].window;
  HMENU system = GetSystemMenu(first, FALSE);
  // The greying is brought up to date when the menu is about to open, so this message must come
  // before each look at the items.
  SendMessage(first, WM_INITMENU, WPARAM(system.value), 0);
  EXPECT_TRUE(Greyed(system, SC_CLOSE)) << "the only drawing view";
  EXPECT_TRUE(Greyed(system, SC_NEXTWINDOW));

  SendMessage(frame_, WM_COMMAND, CMD_NEW_OUTLINE, 0);
  ASSERT_EQ(OpenViewCount, 2);
  SendMessage(first, WM_INITMENU, WPARAM(system.value), 0);
  EXPECT_FALSE(Greyed(system, SC_CLOSE));
  EXPECT_FALSE(Greyed(system, SC_NEXTWINDOW));

  // Maximised, the window's system menu opens from the frame's menu bar.
  HWND second = ViewSlots[1].window;
  // Goes to the view's parent, the MDI client, which puts the maximised child's system menu first
  // in the frame's menu bar.
  SendMessage(GetParent(second), WM_MDIMAXIMIZE, WPARAM(second.value), 0);
  HMENU fromBar = GetSubMenu(GetMenu(frame_), 0);
  ASSERT_EQ(fromBar, GetSystemMenu(second, FALSE));
  UpdatePopupMenu(fromBar);
  EXPECT_FALSE(Greyed(fromBar, SC_CLOSE));
  EXPECT_FALSE(Greyed(fromBar, SC_NEXTWINDOW));
  // Closes the view that is not maximised, leaving the second as the only one, so its two items
  // must grey again.
  SendMessage(first, WM_CLOSE, 0, 0);
  ASSERT_EQ(OpenViewCount, 1);
  UpdatePopupMenu(fromBar);
  EXPECT_TRUE(Greyed(fromBar, SC_CLOSE));
  EXPECT_TRUE(Greyed(fromBar, SC_NEXTWINDOW));
}

TEST_F(Documents, F1InAViewAsksForTheCurrentToolsHelp) {
  SetCurrentTool(kToolRectangle);
  // The request count is compared with its value before the key, so earlier requests do not
  // matter.
  uint32_t before = HelpRequestCount;
  SendMessage(ViewSlots[0].window, WM_KEYDOWN, VK_F1, 0);
  EXPECT_EQ(HelpRequestCount, before + 1);
  EXPECT_EQ(LastHelpRequest.kind, kHelpContext);
  EXPECT_EQ(LastHelpRequest.context, kToolHelpContextBase + kToolRectangle);
  // The current tool outlives the window, so the selection tool is put back for whatever runs
  // next.
  SetCurrentTool(kToolSelection);
}

}  // namespace
