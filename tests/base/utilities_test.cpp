// The small utilities: the CORDIC table, the event sounds, menus found by
// title, off-screen painting, box invalidation and the frame's repaint.
#include "base/utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "app/document/viewhelpers.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/uihelp.h"
#include "base/viewtable.h"
#include "model/currentattributes.h"
#include "model/invalidatebox.h"
#include "model/viewservices.h"

namespace {

// Exercises the small helpers one at a time, checking returned values, pixels read back, or the
// calls they make. To see those calls, a test puts recording functions into the global service
// tables and compares the logs played, invalidated and calls with the expected order. The logs and
// tables are shared by the whole program, so they are cleared or saved first and the tables are
// put back afterwards. The view tests also fill ViewSlots by hand with made-up window handles,
// which works because the recorders stand in for the real window calls.
TEST(Cordic, TableWordsAreComputedAtStartUp) {
  const uint16_t expected[kCordicWords] = {8192, 4836, 2555, 1297, 651, 326, 163, 81, 41, 20,
                                           10,   5,    3,    1,    9949, 16384, 8192, 32768, 49152};
  // Holds only while nothing earlier in the process has built the table without freeing it.
  EXPECT_EQ(CordicTable(), nullptr);
  InitCordicTable();
  ASSERT_NE(CordicTable(), nullptr);
  EXPECT_EQ(std::vector<uint16_t>(CordicTable(), CordicTable() + kCordicWords),
            std::vector<uint16_t>(expected, expected + kCordicWords));
  FreeCordicTable();
  EXPECT_EQ(CordicTable(), nullptr);
}

std::vector<std::string> played;
// Unexpected flags are added to the recorded name, so a wrong flag shows up as a wrong entry in
// the list.
BOOL RecordSound(const char* name, UINT flags) {
  played.push_back(std::string(name) + (flags == (kSoundAsync | kSoundNoDefault) ? "" : " (flags)"));
  return TRUE;
}

TEST(EventSounds, NumberedFilesUnlessSoundIsOff) {
  SoundServiceTable saved = SoundServices;
  SoundServices.playSound = RecordSound;
  played.clear();
  FramePreferences.sound = 1;
  PlayEventSound(0);
  PlayEventSound(3);
  PlayEventSound(19);
  FramePreferences.sound = 0;
  PlayEventSound(1);
  // Switched on again so that the last call below gets past the preference and reaches the
  // restored sound table.
  FramePreferences.sound = 1;
  // Event 0 plays nothing and event 1 came while sound was off. The number is padded to three
  // digits, so 3 becomes SOUND003.WAV.
  EXPECT_EQ(played, (std::vector<std::string>{"SOUND003.WAV", "SOUND019.WAV"}));
  SoundServices = saved;
  // Without a multimedia system a missing sound is silent.
  PlayEventSound(kSoundStartUp);
}

TEST(Menus, SubMenusAreFoundByTheirExactTitle) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenu(bar, MF_STRING, 1, "Layers");  // the caption of string 3008 is "Layer"
  // Once appended, the popup belongs to the bar, and DestroyMenu on the bar frees both.
  AppendMenu(bar, MF_POPUP, static_cast<UINT>(popup), "Layer");
  EXPECT_EQ(FindSubMenu(IDS_CAP_LAYER, bar), popup);
  EXPECT_EQ(FindSubMenu(IDS_CAP_FONT, bar), HMENU());
  EXPECT_EQ(FindSubMenu(IDS_CAP_LAYER, HMENU()), HMENU());
  DestroyMenu(bar);
}

TEST(DialogText, AmpersandsAreDoubledWithinTheBuffer) {
  char out[8];
  EscapeAmpersands(out, sizeof out, "R&D");
  EXPECT_STREQ(out, "R&&D");
  // Four ampersands would need eight characters plus the terminator. Three pairs fit, and the
  // seventh place stays unused because half a pair would be read as a shortcut mark.
  EscapeAmpersands(out, sizeof out, "&&&&");
  EXPECT_STREQ(out, "&&&&&&");  // a pair is never split
}

TEST(Offscreen, PaintingGoesToAMemoryDcAndIsCopiedBack) {
  HDC screen = GetDC(HWND());
  HDC target = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 30);
  HGDIOBJ old = SelectObject(target, bitmap);
  RECT all{0, 0, 40, 30};
  FillRect(target, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  SetPixel(target, 12, 11, RGB(0, 0, 255));

  RECT r{10, 10, 30, 25};
  // The rectangle is rewritten to start at 0, 0 with its size of 20 by 15 kept. The target's pixel
  // 12, 11 is therefore found at 2, 1 in the memory DC.
  HDC memory = OffscreenPaint(target, &r, TRUE);
  ASSERT_NE(memory, target);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.bottom, 15);
  EXPECT_EQ(GetPixel(memory, 2, 1), RGB(0, 0, 255));  // the screen content was copied in
  SetPixel(memory, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(target, 10, 10), RGB(255, 255, 255));  // not yet on the target
  // The closing call takes the memory DC, copies its content to the target and gives the rectangle
  // its old place back. Until then nothing painted is visible on the target.
  EXPECT_EQ(OffscreenPaint(memory, &r, FALSE), target);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 25);
  EXPECT_EQ(GetPixel(target, 10, 10), RGB(255, 0, 0));
  // Ending without a begin hands the DC back.
  EXPECT_EQ(OffscreenPaint(target, &r, FALSE), target);

  SelectObject(target, old);
  DeleteObject(bitmap);
  DeleteDC(target);
  ReleaseDC(HWND(), screen);
}

// ---- Views ------------------------------------------------------------------------------

std::vector<RECT> invalidated;
// One log for all recorders, so that the order between different kinds of calls can be checked.
std::vector<std::string> calls;

void RecordInvalidate(HWND, const RECT* r, BOOL erase) {
  // A null rectangle, which means the whole window, is logged as an empty one.
  invalidated.push_back(r ? *r : RECT{});
  calls.push_back(erase ? "invalidate erase" : "invalidate");
}
void RecordUpdate(HWND) { calls.push_back("update"); }
void RecordFeedback(int16_t kind) { calls.push_back("tool event " + std::to_string(kind)); }
// Page points are pixels here: the device point is the page point with y
// turned downwards.
void PagePixels(short, Coord x, Coord y, short out[2]) {
  out[0] = x;
  out[1] = static_cast<short>(-y);
}

class ViewHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetViewTable();
    // The reset comes before the recorders are installed; the other way round it would take them
    // out again.
    ResetViewWindowServices();
    ViewWindows.invalidateRect = RecordInvalidate;
    ViewWindows.updateWindow = RecordUpdate;
    savedViews_ = ViewServices;
    ViewServices.pageToDevicePoint = PagePixels;
    savedHelpers_ = FrameHelperServices;
    FrameHelperServices.toolFeedbackEvent = RecordFeedback;
    invalidated.clear();
    calls.clear();
    // Only slots 0 and 2 have both a window and a drawing area. Slots 3 and 6 are set up to be
    // skipped, so a box must produce exactly two invalidations.
    for (int slot : {0, 2}) {
      ViewSlots[slot].inUse = 1;
      ViewSlots[slot].window = HWND(0x4000 + slot);
      ViewSlots[slot].drawing = WordRect{0, 0, 100, 80};
    }
    ViewSlots[3].inUse = 1;  // no window
    ViewSlots[6].inUse = 1;  // the symbol window is not a drawing view
    ViewSlots[6].window = HWND(0x4006);
  }
  void TearDown() override {
    ViewServices = savedViews_;
    FrameHelperServices = savedHelpers_;
    ResetViewWindowServices();
    ResetViewTable();
    RepaintSuppressed = 0;
  }
  ViewServiceTable savedViews_;
  FrameHelperServiceTable savedHelpers_;
};

TEST_F(ViewHelpersTest, BoxesAreInvalidatedInEveryDrawingView) {
  // As signed 16-bit values the lower bounds are 32767 and the upper ones -32767. Such an inverted
  // box is empty and must stay so even with a margin of 3.
  Box empty{0x7FFF, Coord(0x8001), 0x7FFF, Coord(0x8001)};
  InvalidateBox(&empty, 3);
  EXPECT_TRUE(invalidated.empty());
  // The order is x from 10 to 20, then y from -40 to -30. Turned downwards, y runs from 30 to 40,
  // and the margin of 2 on each side gives 8, 28, 22, 42.
  Box box{10, 20, -40, -30};
  InvalidateBox(&box, 2);
  ASSERT_EQ(invalidated.size(), 2u);
  EXPECT_EQ(invalidated[0].left, 8);
  EXPECT_EQ(invalidated[0].top, 28);
  EXPECT_EQ(invalidated[0].right, 22);
  EXPECT_EQ(invalidated[0].bottom, 42);
  EXPECT_EQ(calls[0], "invalidate erase");
}

TEST_F(ViewHelpersTest, RepaintInvalidatesAndUpdatesTheCurrentViewAroundTheToolFeedback) {
  CurrentViewSlot = 2;
  RepaintFrameViews();
  // Tool events 13 and 14 must enclose the update, and both invalidations come before them.
  EXPECT_EQ(calls, (std::vector<std::string>{"invalidate erase", "invalidate erase", "tool event 13", "update",
                                             "tool event 14"}));
  calls.clear();
  RepaintSuppressed = 1;
  RepaintFrameViews();
  // Suppression also drops the tool events, so no unpaired 13 or 14 can be sent.
  EXPECT_TRUE(calls.empty());
}

// Zero means that the tile was made. Since it is granted for code 3 only, the test would also fail
// if another code were passed.
uint16_t TileMade(int16_t code, int16_t) { return code == 3 ? 0 : 1; }
uint16_t TileRefused(int16_t, int16_t) { return 1; }

TEST_F(ViewHelpersTest, APatternFromTheSelectionBecomesTheCurrentFill) {
  CurrentAttributes.fillKind = 10;
  FrameHelperServices.patternTileCommand = TileRefused;
  CreatePatternFromSelection();
  EXPECT_EQ(CurrentAttributes.fillKind, 10);
  FrameHelperServices.patternTileCommand = TileMade;
  // Even a successful tile command must leave the fill kind alone while slot 7 is current.
  CurrentViewSlot = 7;  // nothing in the pattern window
  CreatePatternFromSelection();
  EXPECT_EQ(CurrentAttributes.fillKind, 10);
  CurrentViewSlot = 0;
  CreatePatternFromSelection();
  EXPECT_EQ(CurrentAttributes.fillKind, 8);
}

TEST(SamplePreview, PaintsWhiteAndFreesThePreviewSlot) {
  UserTestReset();
  HWND control = CreateWindow("STATIC", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 120, 90, HWND(), HMENU(),
                              HINSTANCE(), nullptr);
  ASSERT_TRUE(control);
  HDC dc = GetDC(control);
  RECT all{0, 0, 200, 200};
  // Black ground, so that the white of the preview and its exact edges can be seen.
  FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  RECT sample{10, 10, 60, 40};
  DrawSamplePreview(control, &sample);
  // White covers columns 11 to 59 and rows 11 to 39: the left and top edges of the sample are left
  // out, and right and bottom are exclusive.
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0));  // the border row and column stay
  EXPECT_EQ(GetPixel(dc, 11, 11), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 59, 39), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 60, 40), RGB(0, 0, 0));
  // The preview borrows a shared slot and has to release it before it returns.
  EXPECT_EQ(ViewSlots[kTemporaryPreviewSlot].inUse, 0);
  ReleaseDC(control, dc);
  UserTestReset();
}

}  // namespace
