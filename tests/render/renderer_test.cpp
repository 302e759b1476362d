#include "base/busy.h"
#include "render_fixture.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kCyan = RGB(0, 255, 255);

class RendererTest : public RenderTest {
 protected:
  // Stripes of four colours, so that any exclusive-or drawing shows.
  void Stripes() {
    const COLORREF colours[4] = {kWhite, RGB(20, 200, 90), kBlack, RGB(180, 40, 250)};
    for (int i = 0; i * 7 < kW; ++i) {
      HBRUSH b = CreateSolidBrush(colours[i % 4]);
      RECT r{i * 7, 0, i * 7 + 7, kH};
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
  }
  // The bounding box of the pixels of one colour, {-1...} when none.
  RECT BoxOf(COLORREF colour) const {
    RECT r{kW, kH, -1, -1};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (At(x, y) == colour) {
          r.left = std::min<int>(r.left, x);
          r.top = std::min<int>(r.top, y);
          r.right = std::max<int>(r.right, x);
          r.bottom = std::max<int>(r.bottom, y);
        }
    return r;
  }
};

// The line from (-12000, -12000) to (-9000, -12000): at 100 % row 125 from
// x = 150 up to (not including) 338; at 200 % row 250 from x = 300.
TEST_F(RendererTest, HorizontalPathAtTwoZooms) {
  Append(1, HorizontalLine(-12000, -9000, -12000));
  Paint();
  Keep("path100.bmp");
  RECT r = BoxOf(kRed);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.right, 337);
  EXPECT_EQ(r.top, 125);
  EXPECT_EQ(r.bottom, 125);
  EXPECT_EQ(Count(kRed), 188);

  Clear();
  ViewSlots[0].zoomIndex = 5;
  Paint();
  r = BoxOf(kRed);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.right, kW - 1);
  EXPECT_EQ(r.top, 250);
  EXPECT_EQ(r.bottom, 250);
}

// A selected object shows a filled square of side 2 (hs / 2) + 1 at its
// points, drawn in exclusive-or over the line.
TEST_F(RendererTest, SelectionHandleSquare) {
  Append(1, HorizontalLine(-12000, -9000, -12000, AF_BUILT | AF_SELECTED));
  Paint();
  Keep("selected.bmp");
  ASSERT_EQ(HandleHalfSize, 5);
  // Rectangle(x - 2, y - 2, x + 3, y + 3) with the null pen: the 4 x 4
  // pixels from (x - 2, y - 2), white inverted to black. The line itself is
  // drawn after the marks of its points.
  for (int y = 123; y <= 126; ++y)
    for (int x = 148; x <= 151; ++x) EXPECT_EQ(At(x, y), y == 125 && x >= 150 ? kRed : kBlack) << x << "," << y;
  EXPECT_EQ(At(147, 123), kWhite);
  EXPECT_EQ(At(152, 123), kWhite);
  EXPECT_EQ(At(148, 127), kWhite);
  EXPECT_EQ(At(148, 122), kWhite);
  // The end point's square at 338 (the line stops before it).
  EXPECT_EQ(At(338, 125), kBlack);
  EXPECT_EQ(At(339, 126), kBlack);
  EXPECT_EQ(At(340, 126), kWhite);
  EXPECT_EQ(Count(kBlack), 2 * (16 - 2));
  EXPECT_EQ(At(200, 124), kWhite);
  // In feedback the marks invert what lies under them: the line's pixels
  // turn cyan.
  Feedback(RM_MARKS, R2_NOTXORPEN, HorizontalLine(-12000, -9000, -12000, AF_BUILT | AF_SELECTED).Words(), 1);
  EXPECT_EQ(At(150, 125), kCyan);
  EXPECT_EQ(At(150, 124), kWhite);
  // Off: no marks.
  Clear();
  FramePreferences.selectionMarks = 0;
  Paint();
  EXPECT_EQ(Count(kBlack), 0);
}

// Marks, handles and feedback drawn twice in exclusive-or leave the view as
// it was.
TEST_F(RendererTest, ExclusiveOrTwiceLeavesTheViewUnchanged) {
  PathBuilder selected = HorizontalLine(-12000, -9000, -12000, AF_BUILT | AF_SELECTED);
  PathBuilder open(AF_BUILT | AF_OPEN);
  open.Subpath(-12000, -9000, -11000, -8000)
      .Start(-12000, -11000, 0x80 | PF_CORNER)
      .Curve(-9000, -9000, -12000, -8000, -10000, -8000, 0x80 | PF_CONTROL1_ACTIVE | PF_CONTROL2_ACTIVE)
      .Line(-9500, -11000, 0x80 | PF_SELECTED)
      .Line(-9600, -11500, 0x80 | PF_SELECTED | PF_CORNER);
  std::vector<uint16_t> records = selected.Words();
  std::vector<uint16_t> more = open.Words();
  records.insert(records.end(), more.begin(), more.end());
  for (short mode : {RM_MARKS, RM_RECORDS}) {
    Stripes();
    std::vector<COLORREF> before = Pixels();
    Feedback(mode, R2_NOTXORPEN, records, 2);
    EXPECT_NE(Pixels(), before) << mode;
    Feedback(mode, R2_NOTXORPEN, records, 2);
    EXPECT_EQ(Pixels(), before) << mode;
  }
}

TEST_F(RendererTest, HiddenLayerDrawsNothing) {
  CreateLayer(2);
  Append(1, HorizontalLine(-12000, -9000, -12000));
  Append(2, HorizontalLine(-12000, -9000, -12500, AF_BUILT, kBlue));
  SetLayer(2, 1, 0, 0);
  Paint();
  EXPECT_GT(Count(kRed), 0);
  EXPECT_EQ(Count(kBlue), 0);
  // The current layer is never skipped.
  ListCurrentLayer = 2;
  Paint();
  EXPECT_GT(Count(kBlue), 0);
}

// A layer drawn in its colour: every pen takes the layer colour, except on
// the current layer.
TEST_F(RendererTest, LayerColourOverridesObjectColours) {
  CreateLayer(2);
  Append(2, HorizontalLine(-12000, -9000, -12000));
  // Display form blue, black, red, green: green 255.
  SetLayer(2, 0, 1, 0xFF000000u);
  EXPECT_EQ(LayerDisplayColor(2), kGreen);
  Paint();
  EXPECT_EQ(Count(kRed), 0);
  EXPECT_EQ(Count(kGreen), 188);
  Clear();
  ListCurrentLayer = 2;
  Paint();
  EXPECT_EQ(Count(kRed), 188);
}

TEST_F(RendererTest, LightLinesAreGreyInOutline) {
  Append(1, HorizontalLine(-12000, -9000, -12000, AF_BUILT, kWhite));
  Clear(kBlack);
  Paint();
  EXPECT_EQ(Count(kGrey), 188);
}

// A stop request after the first object ends the walk; the clean-up leaves
// nothing behind and the next redraw draws everything.
TEST_F(RendererTest, AbortAfterFirstObjectLeavesStateClean) {
  Append(1, HorizontalLine(-12000, -9000, -12000));
  Append(1, HorizontalLine(-12000, -9000, -12500, AF_BUILT, kBlue));
  unsigned objects = GdiTestLiveObjects();
  static int pens;
  pens = 0;
  RenderServices.createPalettePen = [](int style, int width, COLORREF colour) {
    if (++pens == 1) SetUserAbort();
    return CreatePen(style, width, colour);
  };
  Paint();
  EXPECT_EQ(pens, 1);
  EXPECT_GT(Count(kRed), 0);
  EXPECT_EQ(Count(kBlue), 0);
  EXPECT_EQ(GdiTestLiveObjects(), objects);
  // Not busy any more, every cursor closed.
  BeginWaitCursor();
  EXPECT_EQ(EndWaitCursor(), 0);
  ListRequest rq{};
  rq.owner = ListDocumentId;
  EXPECT_EQ(ListMgr(LM_OPEN_CURSOR, &rq), 1);
  ListMgr(LM_CLOSE_CURSOR, &rq);

  ResetRenderHooks();
  Clear();
  Paint();
  EXPECT_EQ(Count(kRed), 188);
  EXPECT_EQ(Count(kBlue), 188);
  EXPECT_EQ(GdiTestLiveObjects(), objects);
}

TEST_F(RendererTest, EmptyRectangleAndPreviewFeedbackDrawNothing) {
  Append(1, HorizontalLine(-12000, -9000, -12000));
  unsigned objects = GdiTestLiveObjects();
  RenderRequest rq{};
  rq.rect[0] = rq.rect[2] = 20;
  rq.rect[1] = rq.rect[3] = 30;
  RenderView(RM_DOCUMENT, &rq);
  EXPECT_EQ(Count(kWhite), kW * kH);
  EXPECT_EQ(GdiTestLiveObjects(), objects);
  // In a Preview view mode 2 draws only with R2_COPYPEN.
  ViewSlots[0].viewKind = kViewPreview;
  PathBuilder p = HorizontalLine(-12000, -9000, -12000);
  Feedback(RM_RECORDS, R2_NOTXORPEN, p.Words(), 1);
  EXPECT_EQ(Count(kWhite), kW * kH);
  Feedback(RM_RECORDS, R2_COPYPEN, p.Words(), 1);
  EXPECT_GT(Count(kRed), 0);
}

TEST_F(RendererTest, ThumbnailKeepsTheViewsZoomAndOrigin) {
  Append(1, HorizontalLine(-12000, -9000, -12000));
  RenderRequest rq{};
  rq.dc = dc;
  rq.rect[2] = kW;
  rq.rect[3] = kH;
  RenderView(RM_THUMBNAIL, &rq);
  EXPECT_EQ(ViewSlots[0].zoomIndex, 3);
  EXPECT_EQ(ViewSlots[0].originX, -14400);
  EXPECT_EQ(ViewSlots[0].originY, -10000);
  // The least Preview form strokes the line: 3000 units at 12.5 % are 23 pixels.
  EXPECT_GT(Count(kRed), 15);
  EXPECT_LT(Count(kRed), 30);
}

// A segment between two points that both lack 0x80 is not drawn.
TEST_F(RendererTest, HiddenSegmentsBreakThePolyline) {
  PathBuilder p;
  p.Subpath(-12000, -9000, -12000, -12000).Start(-12000, -12000).Line(-11000, -12000, 0).Line(-10000, -12000, 0)
      .Line(-9000, -12000);
  Append(1, p);
  Paint();
  // (-12000 .. -11000) and (-10000 .. -9000) drawn, the middle not.
  EXPECT_EQ(At(160, 125), kRed);
  EXPECT_EQ(At(250, 125), kWhite);
  EXPECT_EQ(At(320, 125), kRed);
}

// A chain of curves longer than the point buffer is drawn in batches with
// no gap where one batch ends and the next begins.
TEST_F(RendererTest, LongCurveChainsAreDrawnInBatches) {
  PathBuilder p;
  const Coord base = -14000, y = -12000;
  p.Subpath(base, base + 4000, y, y).Start(base, y);
  for (int i = 0; i < 200; ++i) {
    Coord x0 = Coord(base + 20 * i);
    p.Curve(Coord(x0 + 20), y, Coord(x0 + 6), y, Coord(x0 + 13), y, 0x80, 1);
  }
  Append(1, p);
  // 1600 %: one pixel per unit; the batch boundary (after 127 curves of 33
  // points, x = base + 2540) falls inside the view.
  OpenView(0, kViewWindow, kViewOutline, 10, Coord(base + 2400), -11900, kW, kH);
  Paint();
  Keep("batches.bmp");
  int red = 0;
  for (int x = 0; x < kW; ++x) red += At(x, 100) == kRed;
  EXPECT_EQ(red, kW);
}

// Far points stay far: a line to a point beyond the 16-bit device range is
// drawn toward it, not wrapped round into the view.
TEST_F(RendererTest, FarPointsAreNotWrappedIntoView) {
  OpenView(0, kViewWindow, kViewOutline, 10, -30000, -11900, kW, kH);
  Append(1, HorizontalLine(-29900, 32000, -12000));
  Paint();
  EXPECT_EQ(At(50, 100), kWhite);
  EXPECT_EQ(At(100, 100), kRed);
  EXPECT_EQ(At(399, 100), kRed);
}

// A bitmap atom without a table entry shows its frame and its cross.
TEST_F(RendererTest, BitmapFrameAndCross) {
  std::vector<uint16_t> atom(kBitmapWords, 0);
  SetAtomHeader(atom.data(), 0x80, AT_BITMAP, kBitmapWords);
  // Placement x1, x2, y1, y2: device (100, 50) to (200, 150) at 100 %.
  const int16_t place[4] = {-12800, -11200, -10800, -12400};
  for (int i = 0; i < 4; ++i) atom[size_t(kBitmapPlacement + i)] = uint16_t(place[i]);
  PathBuilder p;
  p.Subpath(-12800, -11200, -12400, -10800).Raw(atom);
  Append(1, p);
  Paint();
  Keep("bitmap.bmp");
  EXPECT_EQ(At(100, 100), kRed);  // the frame's left side
  EXPECT_EQ(At(150, 50), kRed);   // its top
  // The diagonals of the box (100, 50) to (199, 149).
  EXPECT_EQ(At(125, 75), kRed);
  EXPECT_EQ(At(175, 74), kRed);
  EXPECT_EQ(At(150, 60), kWhite);
  EXPECT_EQ(At(199, 100), kRed);  // the frame's right side, one pixel in
  EXPECT_EQ(At(200, 100), kWhite);
}

TEST_F(RendererTest, HiddenWindowDrawsNothing) {
  Append(1, HorizontalLine(-12000, -9000, -12000));
  ViewWindows.windowShown = [](HWND) -> BOOL { return FALSE; };
  Paint();
  EXPECT_EQ(Count(kWhite), kW * kH);
}

TEST_F(RendererTest, DrawCirclePixels) {
  HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // Centre (200, 125), radius 1600 units = 100 pixels at 100 %.
  EXPECT_EQ(DrawCircle(dc, -11200, -12000, -11200, -10400), 1);
  Keep("circle.bmp");
  auto near = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (At(x + dx, y + dy) == kBlack) return true;
    return false;
  };
  EXPECT_TRUE(near(200, 25));
  EXPECT_TRUE(near(100, 125));
  EXPECT_TRUE(near(200, 225));
  EXPECT_TRUE(near(300, 125));
  EXPECT_TRUE(near(271, 54));  // 45 degrees
  EXPECT_FALSE(near(200, 125));
  EXPECT_FALSE(near(250, 125));
  std::vector<COLORREF> before = Pixels();
  EXPECT_EQ(DrawCircle(dc, -11200, -12000, -11200, -12000), 0);
  EXPECT_EQ(Pixels(), before);
  SelectObject(dc, pen);
}

}  // namespace
