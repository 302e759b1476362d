// Owner-drawn items in memory DCs: dash samples by pixel from their bytes,
// caps, joins and arrowheads where their geometry puts them, the answers
// for focus changes and unknown data, a disabled path effect.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <vector>

#include "app/dialogs/ownerdraw.h"
#include "base/threedlook.h"
#include "model/linestyle.h"

namespace {

// Paints owner-drawn items into a 100 by 20 memory bitmap and reads the pixels back. A drawing
// test makes a Surface, builds a DRAWITEMSTRUCT with its Item method, passes that to
// DrawOwnerDrawItem and checks the answer, 1 for handled and 0 for refused, before it looks at
// pixels. Expected pixels come from the command's bytes, from fixed points of a shape or from
// counts of a colour. FontMenuItemPainter is global state that one test swaps out and puts back.
constexpr int kWidth = 100, kHeight = 20;

// The bitmap starts black, so a pixel that still reads RGB(0, 0, 0) was not painted; the focus
// test depends on that.
struct Surface {
  HDC screen, dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  Surface() {
    screen = GetDC(HWND());
    dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap, and
    // one compatible with it would lose the colours.
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
  }
  ~Surface() {
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(HWND(), screen);
  }
  // The mask drops the high byte, so the result compares directly with RGB() values and with the
  // masked system colours.
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
  DRAWITEMSTRUCT Item(UINT type, UINT id, DWORD data = 0, UINT action = ODA_DRAWENTIRE) const {
    DRAWITEMSTRUCT item{};
    item.CtlType = type;
    item.CtlID = id;
    item.itemID = id;
    item.itemData = data;
    item.itemAction = action;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, kWidth, kHeight};
    return item;
  }
};

TEST(OwnerDraw, DashSamplesFollowTheirBytesAtAPixelPerTwoQuarterPoints) {
  for (UINT code = SC_DASH_FIRST; code <= SC_DASH_LAST; ++code) {
    for (UINT type : {UINT(ODT_MENU), UINT(ODT_COMBOBOX)}) {
      Surface s;
      // The code goes in both as the ID and as the data, so the same call serves the menu item and
      // the combo box item.
      DRAWITEMSTRUCT item = s.Item(type, code, code);
      ASSERT_EQ(DrawOwnerDrawItem(&item), 1) << code;
      // The expected pixels walked from the command's bytes.
      const uint8_t* dash = DashPatternOfCommand(uint16_t(code));
      std::vector<bool> on(kWidth, false);
      if (dash[0] == 0) {
        // A first byte of 0 means a solid line, from x 4 up to and including 95.
        for (int x = 4; x < kWidth - 4; ++x) on[x] = true;
      } else {
        for (int x = 4, pair = 0;;) {
          // The pattern starts again after its fourth pair or at an empty dash, whichever comes
          // first.
          if (pair == 4 || dash[2 * pair] == 0) pair = 0;
          int length = dash[2 * pair] / 2, gap = dash[2 * pair + 1] / 2;
          // A dash that would pass x 96 is left out whole, not clipped. Bytes 32, 16 would give 16
          // on and 8 off: dashes start at 4, 28, 52 and 76, and the next, at 100, is dropped.
          if (x + length > kWidth - 4) break;
          for (int i = 0; i < length; ++i) on[x + i] = true;
          x += length + gap;
          ++pair;
        }
      }
      // This point lies left of the line's margin and above its row, so it shows the background of
      // either item type.
      const COLORREF back = s.At(1, 1);
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(s.At(x, kHeight / 2) != back, on[x]) << code << " type " << type << " x " << x;
    }
  }
}

TEST(OwnerDraw, SamplePixelsHalveTheBytesUpToTheFirstEmptyDash) {
  struct Case {
    uint8_t dash[8], pixels[8];
  } cases[] = {
      {{32, 16}, {16, 8}},
      {{8, 0, 8, 8}, {4, 0, 4, 4}},  // a gap of 0 does not end the pattern
      {{1, 1, 0, 9}, {1, 1}},        // a quarter point still shows; the empty dash ends it
      {{0, 9}, {}},
  };
  for (const Case& c : cases) {
    // Left uninitialised while all eight bytes are compared, so DashSamplePixels must also write
    // zeros after the pattern's end.
    uint8_t pixels[8];
    DashSamplePixels(c.dash, pixels);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), std::vector<uint8_t>(c.pixels, c.pixels + 8))
        << int(c.dash[0]) << "," << int(c.dash[1]) << "," << int(c.dash[2]);
  }
}

TEST(OwnerDraw, CapsJoinsAndArrowheadsFallWhereTheirShapesPutThem) {
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT) & 0xFFFFFF;
  // With a height of 20, mid is row 10 and barTop is row 5.
  const int mid = kHeight / 2, barTop = mid - kHeight / 4;
  struct Case {
    DWORD code;
    POINT inked, clear;
  } cases[] = {
      {SC_CAP_BUTT, {26, barTop}, {22, barTop}},    // the butt stops at the middle half
      {SC_CAP_SQUARE, {22, barTop}, {10, barTop}},  // the square runs on by half the bar
      {SC_CAP_ROUND, {22, mid + 2}, {21, barTop}},  // the round one's corner is cut
      {SC_JOIN_MITRE, {50, 4}, {50, 1}},
      {SC_JOIN_BEVEL, {50, 6}, {50, 3}},
      {SC_START_ARROW_FIRST, {14, mid - 2}, {14, 1}},  // an arrowhead at the left end
      {SC_END_ARROW_FIRST, {86, mid - 2}, {86, 1}},
  };
  for (const Case& c : cases) {
    Surface s;
    // For the combo box the shape's code travels as the item data; the control ID stays the same
    // for all the cases.
    DRAWITEMSTRUCT item = s.Item(ODT_COMBOBOX, 705, c.code);
    ASSERT_EQ(DrawOwnerDrawItem(&item), 1) << c.code;
    EXPECT_EQ(s.At(c.inked.x, c.inked.y), text) << c.code;
    EXPECT_NE(s.At(c.clear.x, c.clear.y), text) << c.code;
  }
}

TEST(OwnerDraw, FocusChangesAndUnknownItemsAreAnsweredWithoutPainting) {
  Surface s;
  DRAWITEMSTRUCT focus = s.Item(ODT_BUTTON, SB_FILL_SWATCH, 0, ODA_FOCUS);
  EXPECT_EQ(DrawOwnerDrawItem(&focus), 1);
  EXPECT_EQ(s.At(50, 10), RGB(0, 0, 0)) << "nothing painted";
  DRAWITEMSTRUCT unknownCombo = s.Item(ODT_COMBOBOX, 702, 99);
  EXPECT_EQ(DrawOwnerDrawItem(&unknownCombo), 0);
  DRAWITEMSTRUCT unknownButton = s.Item(ODT_BUTTON, 1);
  EXPECT_EQ(DrawOwnerDrawItem(&unknownButton), 0);
  DRAWITEMSTRUCT font = s.Item(ODT_MENU, 350);
  // The painter is shared by the whole program. The checks up to its restoration are EXPECTs,
  // which carry on after a failure, so it is put back either way.
  auto* painter = FontMenuItemPainter;
  FontMenuItemPainter = nullptr;
  EXPECT_EQ(DrawOwnerDrawItem(&font), 0) << "no font painter installed";
  FontMenuItemPainter = painter;
  EXPECT_EQ(s.At(50, 10), RGB(0, 0, 0));
  // The same swatch with the default action does paint, which shows that the black pixel above
  // came from the focus action and not from the swatch's colour.
  DRAWITEMSTRUCT swatch = s.Item(ODT_BUTTON, SB_FILL_SWATCH);
  EXPECT_EQ(DrawOwnerDrawItem(&swatch), 1);
  EXPECT_NE(s.At(50, 10), RGB(0, 0, 0));
}

TEST(OwnerDraw, ADisabledPathEffectIsGreyWithItsIcon) {
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT) & 0xFFFFFF;
  const COLORREF text = GetSysColor(COLOR_MENUTEXT) & 0xFFFFFF;
  for (UINT state : {UINT(0), UINT(ODS_GRAYED)}) {
    Surface s;
    DRAWITEMSTRUCT item = s.Item(ODT_MENU, PE_MELD);
    item.itemState = state;
    ASSERT_EQ(DrawOwnerDrawItem(&item), 1);
    int greyPixels = 0, textPixels = 0, iconPixels = 0;
    for (int y = 0; y < kHeight; ++y) {
      // Columns from 19 on are counted for the label and columns 2 to 15 for the icon, so the
      // icon's pixels cannot pass for text.
      for (int x = 19; x < kWidth; ++x) {
        greyPixels += s.At(x, y) == grey;
        textPixels += s.At(x, y) == text;
      }
      for (int x = 2; x < 16; ++x) iconPixels += s.At(x, y) == RGB(0, 0, 128);
    }
    EXPECT_GT(state ? greyPixels : textPixels, 0) << state;
    if (state) {
      EXPECT_EQ(textPixels, 0);
    }
    EXPECT_GT(iconPixels, 10) << "the icon shows in either state";
  }
}

}  // namespace
