// The colour bar: its geometry against the cells it paints, scrolling and
// the held step button, clicks on a selected rectangle, and the pixels of
// each kind of cell on screens of 24 and 8 bits.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "../model/enginefixture.h"
#include "app/bars/colorbar.h"
#include "base/dlghelp.h"
#include "base/preferences.h"
#include "base/viewtable.h"
#include "color/currentfill.h"
#include "color/drawingpalette.h"
#include "model/atomedit.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "render/outputpalette.h"

namespace {

constexpr int kBarWidth = 560;

// Each test gets a colour bar in a visible parent window, over a freshly built default palette and
// default attributes. Clicks are sent straight to the bar, and their effect is read from the
// drawing, the palette or the pixels.
class ColorBarTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    InitAttributeDefaults();
    ClearPaletteList();
    PaletteRequest rq{};
    PaletteCommand(PO_BUILD_DEFAULT, &rq);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ColorBarTestParent";
    // GetClassInfo succeeds once an earlier test has registered the class, and a second
    // registration under the same name would fail.
    if (!GetClassInfo(HINSTANCE(), wc.lpszClassName, &wc)) RegisterClass(&wc);
    parent_ = CreateWindow("ColorBarTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kBarWidth + 40,
                           200, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(parent_);
    bar_ = CreateColorBar(parent_);
    ASSERT_TRUE(bar_);
    int16_t w, s;
    GetColorBarCellSize(&w, &s);
    MoveWindow(bar_, 0, 0, kBarWidth, s + 1, TRUE);
    ShowWindow(bar_, SW_SHOW);
    UpdateWindow(bar_);
    // Taken last, so that Beeps() counts only what the test itself causes.
    beeps_ = MessageBeepJournal().size();
  }
  void TearDown() override {
    DestroyColorBar();
    if (parent_) DestroyWindow(parent_);
    // The help mode is global, so a test that stops halfway must not leave it on for the next one.
    HelpPickMode = 0;
    InitAttributeDefaults();
    UserTestReset();
    EngineTest::TearDown();
  }
  ColorBarGeometry Geometry() const { return ColorBarGeometryOf(bar_); }
  // Takes a cell's position on the bar, not a palette entry; which entry it shows depends on the
  // scrolling. The centre rounds up: widths 15 and 16 both give left + 8.
  POINT CellCentre(int16_t cell) const {
    ColorBarGeometry g = Geometry();
    int left, width;
    ColorBarCellSpan(g, cell, &left, &width);
    return POINT{left + (width + 1) / 2, g.button / 2};
  }
  // The message goes directly to the window, so Shift and Ctrl are told by the key flags in
  // wParam.
  void Click(UINT message, int16_t cell, WPARAM keys = 0) {
    POINT p = CellCentre(cell);
    SendMessage(bar_, message, keys, MAKELPARAM(p.x, p.y));
  }
  COLORREF PixelAt(POINT p) {
    // Paints what is still invalid first, or the pixel could come from before the last change.
    UpdateWindow(bar_);
    HDC dc = GetDC(bar_);
    // On a palette screen the pixel is read through the program's palette.
    HPALETTE old = AppPalette.palette ? SelectPalette(dc, AppPalette.palette, FALSE) : HPALETTE();
    // The mask drops the top byte, so that the result compares equal to a plain RGB value.
    COLORREF c = GetPixel(dc, p.x, p.y) & 0xFFFFFF;
    if (old) SelectPalette(dc, old, FALSE);
    ReleaseDC(bar_, dc);
    return c;
  }
  // The outline runs through (0, 0), (100, 0) and (100, 50) and is then closed. It is filled and
  // has a line style, so both kinds of click find a colour to change.
  static void DrawRectangle() {
    ObjectWriter w;
    w.Path();
    w.Subpath({0, 100, 0, 50});
    w.Style(FK_COLOR);
    w.Fill(FK_COLOR);
    w.Move(0, 0);
    w.LineTo(100, 0);
    w.LineTo(100, 50);
    w.CloseAll();
    Buffer(w.words());
    ModifyRequest rq{};
    // Throughout these tests a Modify result below 0x4000 counts as success.
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
  }
  // The fill kind is stored twice, in the record and in the atom's header, and the two must agree.
  static ColorRecord Solid(ColorValue v) {
    ColorRecord r{};
    r.kind = FK_COLOR;
    SetAtomHeader(r.start, FK_COLOR, AT_FILL, kSolidFillWords);
    SetAtomColor(r.start, kColorDisplayByte, kColorValueByte, v);
    return r;
  }
  size_t Beeps() const { return MessageBeepJournal().size() - beeps_; }
  HWND parent_{};
  HWND bar_{};
  size_t beeps_ = 0;
};

// Every x of the cells maps to the cell whose rectangle is painted there
// (its borders are shared with the neighbours), for a table of widths.
TEST(ColorBarGeometryTest, EveryXHitsTheCellPaintedThere) {
  for (int width : {100, 157, 333, 640, 701, 1024, 1500}) {
    for (int16_t button : {int16_t(16), int16_t(22)}) {
      ColorBarGeometry g = LayOutColorBar(width, button);
      // The layout is given only a width and a button size, so the number of palette entries is
      // filled in by hand.
      g.count = kDefaultPaletteEntries;
      ASSERT_GE(g.cells, 1);
      ASSERT_LE(g.cells, kColorBarMaxCells);
      for (int16_t cell = 0; cell < g.cells; ++cell) {
        int left, w;
        ColorBarCellSpan(g, cell, &left, &w);
        ASSERT_GE(w, g.cellWidth);
        // The walk leaves out the left border and stops before the right one, because neighbouring
        // cells share them.
        for (int x = left + 1; x < left + w; ++x) {
          int16_t hit = -1;
          ASSERT_EQ(ColorBarHitAt(g, x, &hit), CBH_CELL) << width << " " << x;
          ASSERT_EQ(hit, cell) << width << " " << button << " x " << x;
        }
      }
      int16_t unused;
      EXPECT_EQ(ColorBarHitAt(g, 0, &unused), CBH_PAGE_LEFT);
      EXPECT_EQ(ColorBarHitAt(g, button, &unused), CBH_STEP_LEFT);
      // The right buttons start after two left buttons, the cells and the leftover pixels. With a
      // button of 16, x = 0 is page left and x = 16 is step left.
      int right = 2 * button + g.cells * g.cellWidth + g.leftover;
      EXPECT_EQ(ColorBarHitAt(g, right, &unused), CBH_STEP_RIGHT) << width;
      EXPECT_EQ(ColorBarHitAt(g, right + button, &unused), CBH_PAGE_RIGHT) << width;
    }
  }
}

TEST(ColorBarGeometryTest, PageRightStopsWhereTheLastEntryFillsTheLastCell) {
  ColorBarGeometry g = LayOutColorBar(640, 16);
  g.count = kDefaultPaletteEntries;
  // The fixed entries keep their cells, so only the remaining cells scroll. With 100 entries, 30
  // cells and 3 fixed ones this gives 73, and the 27 scrolled cells show 73 to 99.
  const int16_t lastFirst = int16_t(g.count - g.cells + kFixedPaletteEntries);
  int16_t first = g.first;
  // Fifty pages are meant to overshoot the end, while each one is checked neither to move back nor
  // to pass the last position.
  for (int i = 0; i < 50; ++i) {
    g.first = ColorBarScrolled(g, CBH_PAGE_RIGHT);
    ASSERT_LE(g.first, lastFirst);
    ASSERT_GE(g.first, first);
    first = g.first;
  }
  EXPECT_EQ(g.first, lastFirst);
  EXPECT_EQ(ColorBarEntryOfCell(g, int16_t(g.cells - 1)), g.count - 1);
  // Stepped fully right, page right does nothing more.
  g.first = int16_t(lastFirst - 1);
  g.first = ColorBarScrolled(g, CBH_STEP_RIGHT);
  EXPECT_EQ(ColorBarScrolled(g, CBH_STEP_RIGHT), g.first);
  EXPECT_EQ(ColorBarScrolled(g, CBH_PAGE_RIGHT), g.first);
  // Paging left stops at the first entry after the fixed ones, so no fixed entry shows a second
  // time in a scrolled cell.
  for (int i = 0; i < 50; ++i) g.first = ColorBarScrolled(g, CBH_PAGE_LEFT);
  EXPECT_EQ(g.first, kFixedPaletteEntries);
}

TEST_F(ColorBarTest, AHeldStepButtonRepeatsOnTheClock) {
  ColorBarGeometry g = Geometry();
  ASSERT_EQ(g.first, kFixedPaletteEntries);
  ASSERT_EQ(g.count, kDefaultPaletteEntries);
  // The middle of the step right button: where the right buttons start, plus half a button.
  int stepRight = 2 * g.button + g.cells * g.cellWidth + g.leftover + g.button / 2;
  POINT screen{stepRight, g.button / 2};
  ClientToScreen(bar_, &screen);
  UserTestMouseMove(screen.x, screen.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  // PeekMessage returns at once when the queue is empty, so the pump ends where GetMessage would
  // wait.
  auto pump = [] {
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
  };
  pump();
  // The press itself makes the first step; the five repeats that follow bring the total to six.
  EXPECT_EQ(Geometry().first, kFixedPaletteEntries + 1);
  for (int tick = 0; tick < 5; ++tick) {
    KernelTestAdvanceClock(kColorBarRepeatMs);
    pump();
  }
  EXPECT_EQ(Geometry().first, kFixedPaletteEntries + 6);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  pump();
  // One interval passes before the position is noted, and the five after it must then leave the
  // bar where it is.
  KernelTestAdvanceClock(kColorBarRepeatMs);
  pump();
  int16_t stopped = Geometry().first;
  KernelTestAdvanceClock(5 * kColorBarRepeatMs);
  pump();
  EXPECT_EQ(Geometry().first, stopped);
  EXPECT_EQ(GetWindowWord(bar_, CBW_REPEAT_X), 0);
}

TEST_F(ColorBarTest, ClicksOnASelectedRectangle) {
  ColorValue white;
  InitWhiteColor(&white);
  // The object has to be drawn with a white fill, because the Shift click further down looks for
  // it by the white entry.
  SetAtomColor(CurrentAttributes.startColour, kColorDisplayByte, kColorValueByte, white);
  DrawRectangle();
  SelectOnly(1, 0);
  // The lambdas look the object up again at each use, since an edit or Undo may replace its
  // record.
  auto object = [] { return Live(1)[0]; };
  auto fill = [&] { return FindFillAtom(object() + kInstHeaderWords, object() + AtomLength(object())); };
  auto line = [&] { return FindLineStyleAtom(object() + kInstHeaderWords, object() + AtomLength(object())); };
  ColorRecord entry{};
  ASSERT_TRUE(GetPaletteEntry(30, &entry));
  ColorValue want = AtomColorValue(entry.start, kColorValueByte);
  // Scrolled so that entry 30 sits in cell 3.
  SetWindowWord(bar_, CBW_FIRST, 30);
  Drawing before = Shown();
  Click(WM_LBUTTONDOWN, 3);
  // Only the first five bytes of the colour value are compared; what follows them does not count.
  // The left button changes the fill, the right button further down the line.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(fill()) + kColorValueByte, &want, 5), 0);
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(Shown(), before);
  SelectOnly(1, 0);
  Click(WM_RBUTTONDOWN, 3);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(line()) + kLineColorValueByte, &want, 5), 0);
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(Shown(), before);

  // A right click on a gradient beeps and changes nothing.
  CurrentAttributes.fillKind = FK_GRADIENT;
  // The gradient is captured while the current fill kind is set to it; only then do the defaults
  // come back. Stored as entry 31 it shows in cell 4, as cell 3 shows entry 30.
  ColorRecord gradient{};
  GetCurrentFill(&gradient);
  InitAttributeDefaults();
  ASSERT_TRUE(SetPaletteEntry(31, &gradient));
  SelectOnly(1, 0);
  Click(WM_RBUTTONDOWN, 4);
  // Exactly one beep since SetUp also means that the two successful clicks above made none.
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_EQ(Shown(), before);

  // Shift selects the objects of the clicked fill: the white rectangle by
  // entry 1, nothing by entry 30.
  SelectWhere([](int16_t, int, uint16_t*) { return false; });
  Click(WM_LBUTTONDOWN, 1, MK_SHIFT);
  EXPECT_TRUE(AtomFlagByte(object()) & AF_SELECTED);
  Click(WM_LBUTTONDOWN, 3, MK_SHIFT);
  EXPECT_FALSE(AtomFlagByte(object()) & AF_SELECTED);

  // Ctrl, Shift+Ctrl and double clicks leave the fixed entries alone.
  SelectOnly(1, 0);
  std::vector<ColorRecord> fixed(3);
  for (int16_t i = 0; i < 3; ++i) GetPaletteEntry(i, &fixed[size_t(i)]);
  CurrentAttributes.fillKind = FK_COLOR;
  // A current colour set apart for this check, so that a Ctrl click that did store it in a fixed
  // entry would show.
  SetAtomColor(CurrentAttributes.startColour, kColorDisplayByte, kColorValueByte, ColorValue{10, 20, 30, 40, 200, 128});
  for (int16_t cell = 0; cell < 3; ++cell) {
    Click(WM_LBUTTONDOWN, cell, MK_CONTROL);
    Click(WM_LBUTTONDOWN, cell, MK_CONTROL | MK_SHIFT);
    Click(WM_LBUTTONDBLCLK, cell);
    ColorRecord now{};
    GetPaletteEntry(cell, &now);
    // The whole record is compared. Both copies start zeroed, so bytes that GetPaletteEntry might
    // leave alone are equal too.
    EXPECT_EQ(std::memcmp(&now, &fixed[size_t(cell)], sizeof now), 0) << cell;
  }
  // Shift+Ctrl on a scrolled entry stores the selection's fill there.
  Click(WM_LBUTTONDOWN, 3, MK_CONTROL | MK_SHIFT);
  ColorRecord stored{};
  ASSERT_TRUE(GetPaletteEntry(30, &stored));
  // Entry 1 is white like the object's fill, so entry 30 must now hold the same colour value.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(stored.start) + kColorValueByte,
                        reinterpret_cast<const uint8_t*>(fixed[1].start) + kColorValueByte, 5),
            0);
}

TEST_F(ColorBarTest, HelpPickShowsTheBarsHelp) {
  HelpPickMode = 1;
  Drawing before = Shown();
  // With the mode on, the click must ask for help, end the mode and leave the drawing alone.
  Click(WM_LBUTTONDOWN, 5);
  EXPECT_EQ(HelpPickMode, 0);
  EXPECT_EQ(LastHelpRequest.context, kColorBarHelp);
  EXPECT_EQ(Shown(), before);
}

// The screen colour of a solid colour atom: its display form less black.
COLORREF ScreenOf(const uint16_t* solid) {
  DisplayColor d = AtomDisplayColor(solid, kColorDisplayByte);
  // Black is taken from each component and the result held at 0: 200 less 55 is 145, while 30 less
  // 55 would wrap to 231 as a BYTE without the limit.
  auto less = [&](int v) { return BYTE(std::max(0, v - d.black)); };
  return RGB(less(d.red), less(d.green), less(d.blue));
}

TEST_F(ColorBarTest, CellCentresShowTheirKind) {
  ColorRecord redEntry = Solid(ColorValue{200, 0, 0, 200, 200, 128});
  ColorRecord radial{};
  CurrentAttributes.fillKind = FK_RADIAL;
  SetAtomColor(CurrentAttributes.startColour, kColorDisplayByte, kColorValueByte, ColorValue{200, 0, 0, 200, 200, 128});
  SetAtomColor(CurrentAttributes.endColour, kColorDisplayByte, kColorValueByte, ColorValue{200, 200, 0, 0, 200, 128});
  GetCurrentFill(&radial);
  // The gradient takes both colours from the radial record, so only the kind and the gradient
  // words differ and the centre pixel shows how each kind is painted.
  ColorRecord gradient = radial;
  gradient.kind = FK_GRADIENT;
  CopyWords(gradient.gradient, CurrentAttributes.gradient, kGradientWords);
  ColorRecord none{};
  ASSERT_TRUE(GetPaletteEntry(0, &none));
  struct Case {
    const char* what;
    ColorRecord record;
    COLORREF centre;
  };
  const COLORREF red = ScreenOf(redEntry.start), blue = ScreenOf(radial.end);
  // The two ends must be full red and full blue on the screen, or the expected centres could be
  // too close to tell the kinds apart.
  ASSERT_EQ(GetRValue(red), 255);
  ASSERT_EQ(GetBValue(blue), 255);
  // The mean is taken per component in whole numbers: 255 and 0 give 127.
  const COLORREF mean = RGB((GetRValue(red) + GetRValue(blue)) / 2, (GetGValue(red) + GetGValue(blue)) / 2,
                            (GetBValue(red) + GetBValue(blue)) / 2);
  const Case cases[] = {
      {"solid", redEntry, red},
      {"radial: its end colour in the middle", radial, blue},
      {"gradient: the mean of both in the middle band", gradient, mean},
      {"none: white inside its dotted frame", none, RGB(255, 255, 255)},
  };
  // With the first scrolled entry at 40, case i is stored in entry 40 + i and read from cell 3 +
  // i.
  SetWindowWord(bar_, CBW_FIRST, 40);
  for (int16_t i = 0; i < int16_t(std::size(cases)); ++i) ASSERT_TRUE(SetPaletteEntry(int16_t(40 + i), &cases[i].record));
  InvalidateRect(bar_, nullptr, TRUE);
  for (int16_t i = 0; i < int16_t(std::size(cases)); ++i)
    EXPECT_EQ(PixelAt(CellCentre(int16_t(3 + i))), cases[i].centre) << cases[i].what;
  // The fixed cells: none, white, black.
  EXPECT_EQ(PixelAt(CellCentre(1)), RGB(255, 255, 255));
  ColorRecord black{};
  ASSERT_TRUE(GetPaletteEntry(2, &black));
  EXPECT_EQ(PixelAt(CellCentre(2)), ScreenOf(black.start));
}

// On a 256-colour screen without enhanced dither, the scrolled cells are
// painted through palette entries 10 to 43, one per cell.
TEST_F(ColorBarTest, ScrolledCellsUseTheBarsPaletteEntriesAt256Colours) {
  ASSERT_TRUE(GdiCreateScreen(1024, 768, 8));
  CountDisplayColors(8, 1);
  FramePreferences.dither = 0;
  ChooseOutputMode();
  CreateAppPalette();
  // The destructor brings back the 24-bit screen even when a failed ASSERT leaves the test early,
  // so later tests do not run on 8 bits.
  struct Restore {
    ~Restore() {
      GdiCreateScreen(1024, 768, 24);
      CountDisplayColors(24, 1);
      ChooseOutputMode();
    }
  } restore;
  ASSERT_TRUE(AppPalette.palette);
  // Two scroll positions put different colours in the same cells, so the bar must refill its
  // palette entries when it repaints.
  for (int16_t first : {int16_t(3), int16_t(50)}) {
    SetWindowWord(bar_, CBW_FIRST, first);
    InvalidateRect(bar_, nullptr, TRUE);
    UpdateWindow(bar_);
    ColorBarGeometry g = Geometry();
    for (int16_t cell = 3; cell < g.cells; ++cell) {
      ColorRecord r{};
      ASSERT_TRUE(GetPaletteEntry(ColorBarEntryOfCell(g, cell), &r));
      COLORREF colour = ScreenOf(r.start);
      if (colour == RGB(0, 0, 0) || colour == RGB(255, 255, 255)) continue;  // the stock brushes
      // Cell 3, the first scrolled one, uses the first of the bar's entries; cell 8 uses the one
      // five places on.
      const PALETTEENTRY& e = AppPalette.entries[kColorBarFirstIndex + cell - 3];
      EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), colour) << first << " " << cell;
      EXPECT_EQ(PixelAt(CellCentre(cell)), colour) << first << " " << cell;
    }
  }
}

}  // namespace
