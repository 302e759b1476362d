// The drawing tools as a user meets them on the headless screen: drags that
// end wherever the button is released, captures that are given back, and
// the settings and dialogs the tools follow.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/dialogs/aligndlg.h"
#include "app/frame/framewindow.h"
#include "base/frameservices.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "model/atoms.h"
#include "model/currentattributes.h"
#include "render/bitmapobjects.h"
#include "render/views.h"
#include "session_fixture.h"
#include "tools/tools.h"

namespace {

using namespace session;

// Where a drag begun in the first view is released.
enum class Release { kInTheView, kOverTheToolbox, kInTheOtherView, kOutsideTheFrame };
// Whose drag it is.
enum class Dragger { kRectangleTool, kRotateHandle, kSelectionMove };

struct DragCase {
  Dragger dragger;
  Release release;
  const char* name;
};

// The frame is made smaller than the screen, so that a point lies outside
// it, and a second view is opened beside the first (Window > New preview,
// then Tile).
constexpr int kScreenMarginX = 80, kScreenMarginY = 60;

POINT OutsideTheFrame() {
  return POINT{GetSystemMetrics(SM_CXSCREEN) - kScreenMarginX / 2, GetSystemMetrics(SM_CYSCREEN) - kScreenMarginY / 2};
}

void ShrinkTheFrame() {
  ShowWindow(FrameWindow, SW_RESTORE);
  SetWindowPos(FrameWindow, HWND(), 0, 0, GetSystemMetrics(SM_CXSCREEN) - kScreenMarginX,
               GetSystemMetrics(SM_CYSCREEN) - kScreenMarginY, SWP_NOZORDER);
}

void OpenASecondView() {
  UserTestKey(VK_MENU, TRUE);
  PressKey('W');
  UserTestKey(VK_MENU, FALSE);
  PressKey('P');
}

void TileTheViews() {
  UserTestKey(VK_SHIFT, TRUE);
  PressKey(VK_F4);
  UserTestKey(VK_SHIFT, FALSE);
}

int16_t OtherViewSlot() {
  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot)
    if (ViewSlots[slot].inUse && slot != CurrentViewSlot) return slot;
  return -1;
}

// The rectangle every case starts from, drawn in the current view between
// these two offsets from the middle of its drawing area; it stays selected.
constexpr POINT kRectFrom{-30, -25}, kRectTo{30, 25};

void DrawTheRectangle() {
  ClickAt(ToolButtonPoint(kToolRectangle));
  DragBetween(PointFromViewMiddle(kRectFrom.x, kRectFrom.y), PointFromViewMiddle(kRectTo.x, kRectTo.y));
}

// The press that starts the case's drag, and the tool it needs.
POINT PressPointOf(Dragger d) {
  switch (d) {
    case Dragger::kRectangleTool: return PointFromViewMiddle(kRectTo.x + 20, kRectFrom.y);
    case Dragger::kRotateHandle: {
      // The top handle lies above the middle of the box's top side, by the
      // handle's half size (3 pixels at the default handle size).
      return PointFromViewMiddle((kRectFrom.x + kRectTo.x) / 2, kRectFrom.y - 3);
    }
    case Dragger::kSelectionMove: return PointFromViewMiddle((kRectFrom.x + kRectTo.x) / 2, (kRectFrom.y + kRectTo.y) / 2);
  }
  return POINT{};
}

int16_t ToolOf(Dragger d) {
  switch (d) {
    case Dragger::kRectangleTool: return kToolRectangle;
    case Dragger::kRotateHandle: return kToolRotate;
    case Dragger::kSelectionMove: return kToolSelection;
  }
  return kToolSelection;
}

POINT ReleasePointOf(Release r) {
  switch (r) {
    case Release::kInTheView: return PointFromViewMiddle(kRectTo.x + 60, kRectTo.y + 40);
    case Release::kOverTheToolbox: return ToolButtonPoint(kToolText);
    case Release::kInTheOtherView: return ViewPoint(OtherViewSlot(), 40, 40);
    case Release::kOutsideTheFrame: return OutsideTheFrame();
  }
  return POINT{};
}

DragCase g_case;
Seen g_before, g_after, g_afterClick;
// Beside the rectangle: a click there neither ends a drag nor changes it.
constexpr POINT kEmptySpot{kRectFrom.x - 30, kRectTo.y + 30};
bool g_releasedOverAnotherWindow = false;
bool g_mouseFreeAfter = false;
int16_t g_toolAfterClick = -1;

// A drag from the first view released elsewhere draws, moves and turns
// nothing, gives the mouse back, and the next click (on a toolbox button)
// does what it should: in the view it ends no drag, on the toolbox it
// chooses the tool. Released in the view, the same drag draws, moves or
// turns.
const DragCase kDragCases[] = {
    {Dragger::kRectangleTool, Release::kInTheView, "RectangleInTheView"},
    {Dragger::kRotateHandle, Release::kInTheView, "RotateInTheView"},
    {Dragger::kSelectionMove, Release::kInTheView, "MoveInTheView"},
    {Dragger::kRectangleTool, Release::kOverTheToolbox, "RectangleOverTheToolbox"},
    {Dragger::kRectangleTool, Release::kInTheOtherView, "RectangleInTheOtherView"},
    {Dragger::kRectangleTool, Release::kOutsideTheFrame, "RectangleOutsideTheFrame"},
    {Dragger::kRotateHandle, Release::kOverTheToolbox, "RotateOverTheToolbox"},
    {Dragger::kRotateHandle, Release::kInTheOtherView, "RotateInTheOtherView"},
    {Dragger::kRotateHandle, Release::kOutsideTheFrame, "RotateOutsideTheFrame"},
    {Dragger::kSelectionMove, Release::kOverTheToolbox, "MoveOverTheToolbox"},
    {Dragger::kSelectionMove, Release::kInTheOtherView, "MoveInTheOtherView"},
    {Dragger::kSelectionMove, Release::kOutsideTheFrame, "MoveOutsideTheFrame"},
};
void RunDragCase(const DragCase& c) {
  WriteSettingsFile("");
  g_case = c;
  g_before = g_after = g_afterClick = Seen{};
  g_toolAfterClick = -1;
  EXPECT_EQ(Session::Run("", [](int step) {
              switch (step) {
                case 0:
                  ShrinkTheFrame();
                  OpenASecondView();
                  break;
                case 1: TileTheViews(); break;
                case 2: DrawTheRectangle(); break;
                case 3: ClickAt(ToolButtonPoint(ToolOf(g_case.dragger))); break;
                case 4: {
                  g_before = Look();
                  POINT from = PressPointOf(g_case.dragger);
                  POINT into{from.x + 25, from.y + 20};  // past the move threshold, in the view
                  POINT to = ReleasePointOf(g_case.release);
                  g_releasedOverAnotherWindow = WindowFromPoint(to) != ActiveViewWindow;
                  KernelTestAdvanceClock(2000);
                  UserTestMouseMove(from.x, from.y);
                  UserTestMouseButton(VK_LBUTTON, TRUE);
                  KernelTestAdvanceClock(500);
                  UserTestMouseMove(into.x, into.y);
                  UserTestMouseMove(to.x, to.y);
                  UserTestMouseButton(VK_LBUTTON, FALSE);
                  break;
                }
                case 5:
                  g_after = Look();
                  g_mouseFreeAfter = !GetCapture();
                  ClickAt(PointFromViewMiddle(kEmptySpot.x, kEmptySpot.y));
                  break;
                case 6:
                  g_afterClick = Look();
                  ClickAt(ToolButtonPoint(kToolOval));
                  break;
                case 7:
                  g_toolAfterClick = CurrentToolId;
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  const bool elsewhere = g_case.release != Release::kInTheView;
  EXPECT_EQ(g_releasedOverAnotherWindow, elsewhere);
  ASSERT_EQ(g_before.objects.size(), 1u) << "the rectangle was drawn";
  if (!elsewhere) {
    EXPECT_NE(g_after.objects, g_before.objects);
    return;
  }
  EXPECT_EQ(g_after.objects, g_before.objects);
  // The rubber band is gone (the transform tools' handles come and go
  // with their events, so only the drawing tool's screen is compared).
  if (g_case.dragger == Dragger::kRectangleTool) {
    EXPECT_TRUE(g_after.pixels == g_before.pixels);
  }
  EXPECT_TRUE(g_mouseFreeAfter);
  EXPECT_EQ(g_afterClick.objects, g_before.objects) << "a click in the view does not end the drag";
  EXPECT_EQ(g_toolAfterClick, kToolOval);
}

TEST_F(Session, DragsReleasedElsewhereDoNothingAndTheNextClickWorks) {
  for (const DragCase& c : kDragCases) {
    SCOPED_TRACE(c.name);
    RunDragCase(c);
  }
}

POINT RectangleMiddle() { return PointFromViewMiddle((kRectFrom.x + kRectTo.x) / 2, (kRectFrom.y + kRectTo.y) / 2); }

int16_t g_tool = -1;

// A right click with Select Points gives the mouse back: the toolbox hears
// the next click.
TEST_F(Session, ARightClickWithSelectPointsLeavesTheToolboxWorking) {
  WriteSettingsFile("");
  g_tool = -1;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: DrawTheRectangle(); break;  // left unsaved at the end
                case 1:
                  ClickAt(ToolButtonPoint(kToolSelectPoints));
                  RightClickAt(RectangleMiddle());
                  break;
                case 2: ClickAt(ToolButtonPoint(kToolOval)); break;
                case 3:
                  g_tool = CurrentToolId;
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_EQ(g_tool, kToolOval);
}

// A right click on the selection edits its fill; a right drag leaves it
// and moves a copy.
bool g_dialogOpened = false;
TEST_F(Session, ARightClickOnTheSelectionEditsItsFillAndARightDragCopiesIt) {
  WriteSettingsFile("");
  g_dialogOpened = false;
  g_before = g_after = g_afterClick = Seen{};
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: DrawTheRectangle(); break;  // left unsaved at the end
                case 1:
                  g_before = Look();
                  RightClickAt(RectangleMiddle());
                  break;
                case 2: {
                  HWND active = GetActiveWindow();
                  g_dialogOpened = active && active != FrameWindow && GetParent(active) == FrameWindow;
                  PressKey(VK_ESCAPE);
                  break;
                }
                case 3: {
                  g_afterClick = Look();
                  POINT from = RectangleMiddle();
                  DragBetween(from, POINT{from.x + 60, from.y + 40}, VK_RBUTTON);
                  break;
                }
                case 4:
                  g_after = Look();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_TRUE(g_dialogOpened);
  ASSERT_EQ(g_before.objects.size(), 1u);
  EXPECT_EQ(g_afterClick.objects, g_before.objects);
  ASSERT_EQ(g_after.objects.size(), 1u);
  const std::vector<std::vector<uint16_t>>& layer = g_after.objects.begin()->second;
  ASSERT_EQ(layer.size(), 2u);
  EXPECT_EQ(layer[0], g_before.objects.begin()->second[0]);
  EXPECT_NE(layer[1], layer[0]);
}

// The line width of a path's first subpath.
int LineWidthOf(const std::vector<uint16_t>& object) {
  const uint16_t* subpath = object.data() + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end && AtomLength(a); a += AtomLength(a))
    if (AtomTypeByte(a) == AT_LINE_STYLE) return AtomShort(a, kLineWidth);
  return -1;
}

// Dragging the bottom-right handle to double the rectangle's size scales
// its line width only while the Scale dialog's "Scale line width" is on.
bool g_scaleWidths = false;
void RunHandleScaling(bool scaleWidths) {
  WriteSettingsFile("");
  g_scaleWidths = scaleWidths;
  g_before = g_after = Seen{};
  EXPECT_EQ(Session::Run("", [](int step) {
              switch (step) {
                case 0: DrawTheRectangle(); break;  // left unsaved at the end
                case 1: {
                  TransformDialogs.scaleShared = g_scaleWidths ? 1 : 0;
                  g_before = Look();
                  // The handle lies outside the corner by its half size.
                  POINT handle = PointFromViewMiddle(kRectTo.x + 3, kRectTo.y + 3);
                  DragBetween(handle, POINT{handle.x + (kRectTo.x - kRectFrom.x), handle.y + (kRectTo.y - kRectFrom.y)});
                  break;
                }
                case 2:
                  g_after = Look();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  TransformDialogs.scaleShared = 0;
  ASSERT_EQ(g_before.objects.size(), 1u);
  ASSERT_EQ(g_after.objects.size(), 1u);
  const std::vector<uint16_t>& was = g_before.objects.begin()->second[0];
  const std::vector<uint16_t>& now = g_after.objects.begin()->second[0];
  ASSERT_NE(now, was) << "the rectangle was scaled";
  const int width = LineWidthOf(was);
  ASSERT_GT(width, 0);
  if (scaleWidths) {
    EXPECT_GT(LineWidthOf(now), width);
  } else {
    EXPECT_EQ(LineWidthOf(now), width);
  }
}
TEST_F(Session, HandleScalingFollowsScaleLineWidth) {
  for (bool scaleWidths : {false, true}) {
    SCOPED_TRACE(scaleWidths ? "line widths scaled" : "line widths kept");
    RunHandleScaling(scaleWidths);
  }
}

// With the Line and Fill Attributes dialog open, a double click on an
// object takes its attributes into the dialog and the current attributes.
uint16_t g_drawnWidth = 0, g_widthAfter = 0;
TEST_F(Session, ADoubleClickWithTheAttributesDialogOpenTakesTheObjectsAttributes) {
  WriteSettingsFile("");
  g_drawnWidth = g_widthAfter = 0;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: DrawTheRectangle(); break;  // left unsaved at the end
                case 1:
                  g_drawnWidth = CurrentAttributes.lineWidth;
                  CurrentAttributes.lineWidth = uint16_t(g_drawnWidth + 20);
                  UserTestKey(VK_CONTROL, TRUE);
                  PressKey('E');
                  UserTestKey(VK_CONTROL, FALSE);
                  break;
                case 2: DoubleClickAt(RectangleMiddle()); break;
                case 3:
                  g_widthAfter = CurrentAttributes.lineWidth;
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  EXPECT_NE(g_drawnWidth, 0);
  EXPECT_EQ(g_widthAfter, g_drawnWidth);
}

// With the Zoom tool a click in the view that is not the current one
// centres the current view on the point, at its zoom, and then makes the
// clicked view current; the clicked view is not zoomed. A click on a
// view's caption still makes it current.
struct ZoomLook {
  int16_t current = -1, other = -1;
  int16_t currentZoom = -1, otherZoom = -1;
  int16_t currentOriginX = 0, currentOriginY = 0;
};
ZoomLook g_zoomBefore, g_zoomAfter;
int16_t g_currentAfter = -1, g_currentAfterCaption = -1;

ZoomLook LookAtTheViews(int16_t current, int16_t other) {
  ZoomLook z;
  z.current = current;
  z.other = other;
  z.currentZoom = ViewSlots[current].zoomIndex;
  z.otherZoom = ViewSlots[other].zoomIndex;
  z.currentOriginX = ViewSlots[current].originX;
  z.currentOriginY = ViewSlots[current].originY;
  return z;
}

TEST_F(Session, AZoomClickInTheOtherViewCentresTheCurrentOne) {
  WriteSettingsFile("");
  g_zoomBefore = g_zoomAfter = ZoomLook{};
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: OpenASecondView(); break;
                case 1: TileTheViews(); break;
                case 2: ClickAt(ToolButtonPoint(kToolZoom)); break;
                case 3:
                  g_zoomBefore = LookAtTheViews(CurrentViewSlot, OtherViewSlot());
                  ClickAt(ViewPoint(g_zoomBefore.other, 20, 20));
                  break;
                case 4: {
                  g_currentAfter = CurrentViewSlot;
                  g_zoomAfter = LookAtTheViews(g_zoomBefore.current, g_zoomBefore.other);
                  // A click on the first view's caption makes it current again.
                  RECT r;
                  GetWindowRect(ViewSlots[g_zoomBefore.current].window, &r);
                  ClickAt(POINT{(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 1});
                  break;
                }
                case 5:
                  g_currentAfterCaption = CurrentViewSlot;
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  ASSERT_GE(g_zoomBefore.other, 0);
  EXPECT_EQ(g_currentAfter, g_zoomBefore.other);
  EXPECT_EQ(g_currentAfterCaption, g_zoomBefore.current);
  EXPECT_EQ(g_zoomAfter.otherZoom, g_zoomBefore.otherZoom);
  EXPECT_EQ(g_zoomAfter.currentZoom, g_zoomBefore.currentZoom);
  EXPECT_TRUE(g_zoomAfter.currentOriginX != g_zoomBefore.currentOriginX ||
              g_zoomAfter.currentOriginY != g_zoomBefore.currentOriginY)
      << "origin " << g_zoomBefore.currentOriginX << "," << g_zoomBefore.currentOriginY << " zoom "
      << g_zoomBefore.currentZoom << " other zoom " << g_zoomBefore.otherZoom;
}

// The Align dialog's preview shows its three sample shapes as it opens,
// and again where a message box (the help's, with no help file) covered
// it.
std::vector<COLORREF> ShapeEdges(HWND preview) {
  std::vector<COLORREF> edges;
  if (!preview) return edges;
  RECT c;
  GetClientRect(preview, &c);
  const AlignPreviewShapes shapes = LayAlignPreview(c);
  HDC dc = GetDC(preview);
  // First the paper the shapes lie on, between the frame and the margin.
  edges.push_back(GetPixel(dc, c.left + 5, c.top + 5));
  for (const RECT& r : shapes.shape) edges.push_back(GetPixel(dc, r.left, (r.top + r.bottom) / 2));
  ReleaseDC(preview, dc);
  return edges;
}

std::vector<COLORREF> g_edgesAtOpening, g_edgesUncovered;
HWND g_alignDialog;
bool g_boxCoveredThePreview = false;

TEST_F(Session, TheAlignPreviewShowsItsShapesAtOpeningAndAfterAMessageBox) {
  WriteSettingsFile("");
  g_edgesAtOpening.clear();
  g_edgesUncovered.clear();
  g_boxCoveredThePreview = false;
  EXPECT_EQ(Run("", [](int step) {
              switch (step) {
                case 0: DrawTheRectangle(); break;  // left unsaved at the end
                case 1:
                  UserTestKey(VK_CONTROL, TRUE);
                  PressKey('I');
                  UserTestKey(VK_CONTROL, FALSE);
                  break;
                case 2: {
                  g_alignDialog = GetActiveWindow();
                  g_edgesAtOpening = ShapeEdges(GetDlgItem(g_alignDialog, IDC_ALIGN_PREVIEW));
                  PressKey(VK_F1);
                  break;
                }
                case 3: {
                  HWND box = GetActiveWindow();
                  RECT boxRect, previewRect, both;
                  GetWindowRect(box, &boxRect);
                  GetWindowRect(GetDlgItem(g_alignDialog, IDC_ALIGN_PREVIEW), &previewRect);
                  g_boxCoveredThePreview = box != g_alignDialog && IntersectRect(&both, &boxRect, &previewRect);
                  PressKey(VK_RETURN);
                  break;
                }
                case 4:
                  g_edgesUncovered = ShapeEdges(GetDlgItem(g_alignDialog, IDC_ALIGN_PREVIEW));
                  PressKey(VK_ESCAPE);
                  break;
                case 5: ExitWithoutSaving(); break;
                default: break;
              }
            }),
            0);
  ASSERT_EQ(g_edgesAtOpening.size(), 4u) << "the Align dialog opened";
  EXPECT_EQ(g_edgesAtOpening[0], RGB(255, 255, 255));
  for (size_t i = 1; i < g_edgesAtOpening.size(); ++i) EXPECT_NE(g_edgesAtOpening[i], g_edgesAtOpening[0]);
  ASSERT_TRUE(g_boxCoveredThePreview);
  EXPECT_EQ(g_edgesUncovered, g_edgesAtOpening);
}

// A drawing tool that starts an object tells the open Line and Fill
// Attributes dialog which tool it is (WM_COMMAND 1035, lParam the tool).
WNDPROC g_dialogProc = nullptr;
std::vector<LPARAM> g_toldTools;
LRESULT RecordToolStarts(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && wParam == kToolStartsObjectCommand) g_toldTools.push_back(lParam);
  return CallWindowProc(g_dialogProc, dialog, message, wParam, lParam);
}

int16_t g_startingTool = -1;
void RunToolStart(int16_t tool) {
  WriteSettingsFile("");
  g_startingTool = tool;
  g_toldTools.clear();
  g_dialogProc = nullptr;
  EXPECT_EQ(Session::Run("", [](int step) {
              switch (step) {
                case 0:
                  UserTestKey(VK_CONTROL, TRUE);
                  PressKey('E');
                  UserTestKey(VK_CONTROL, FALSE);
                  break;
                case 1:
                  if (HWND dialog = OpenAttributesDialog())
                    g_dialogProc = WNDPROC(SetWindowLongPtr(dialog, GWL_WNDPROC, LONG_PTR(RecordToolStarts)));
                  ClickAt(ToolButtonPoint(g_startingTool));
                  ClickAt(PointFromViewMiddle(kRectFrom.x, kRectFrom.y));
                  break;
                case 2:
                  PressKey(VK_ESCAPE);
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  ASSERT_TRUE(g_dialogProc) << "the attributes dialog opened";
  EXPECT_EQ(g_toldTools, std::vector<LPARAM>{tool});
}

TEST_F(Session, DrawingToolsTellTheOpenAttributesDialogTheyStartAnObject) {
  for (int16_t tool : {kToolPen, kToolRectangle, kToolFreehand}) {
    SCOPED_TRACE(tool);
    RunToolStart(tool);
  }
}

// ---- A drag inside a bitmap's frame ---------------------------------------------------

// A 24-bit picture of 160 by 120 pixels at 75 pixels per inch, in stripes.
void WriteStripedBmp(const std::string& path) {
  constexpr int kWidth = 160, kHeight = 120, kRow = kWidth * 3, kBits = kRow * kHeight;
  constexpr int kPelsPerMetre = 2953;
  std::vector<uint8_t> file;
  auto word = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(uint8_t(v >> (8 * i)));
  };
  word('B' | 'M' << 8, 2);
  word(14 + 40 + kBits, 4);
  word(0, 4);
  word(14 + 40, 4);
  word(40, 4);
  word(kWidth, 4);
  word(kHeight, 4);
  word(1, 2);
  word(24, 2);
  word(0, 4);
  word(kBits, 4);
  word(kPelsPerMetre, 4);
  word(kPelsPerMetre, 4);
  word(0, 4);
  word(0, 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool dark = (x / 20 + y / 20) % 2;
      word(dark ? 0x203060u : 0xF0E0C0u, 3);
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

// Where a drag on the imported picture begins, and with which button.
enum class FrameDrag { kInside, kInsideQuickly, kOnTheEdge, kCopyFromInside, kInsideWithAShape };

struct FrameDragCase {
  FrameDrag drag;
  const char* name;
};

// The crop frame (x0, x1, y0, y1) and the image offset (dx, dy) of the
// first bitmap object.
struct Placement {
  int x0, x1, y0, y1, dx, dy;
  bool operator==(const Placement&) const = default;
};
constexpr int kPictureBitmapAtom = kInstHeaderWords + kSubpathHeaderWords;
Placement PlacementOf(const std::vector<uint16_t>& object) {
  const uint16_t* a = object.data() + kPictureBitmapAtom;
  if (object.size() < size_t(kPictureBitmapAtom + kBitmapWords) || AtomTypeByte(a) != AT_BITMAP) return Placement{};
  auto w = [&](int i) { return int(AtomShort(a, kBitmapPlacement + i)); };
  return Placement{w(0), w(1), w(2), w(3), w(4), w(5)};
}

// The drawing point under a screen point of the active view.
CoordPoint PageAt(POINT screen) {
  ScreenToClient(ActiveViewWindow, &screen);
  short page[2];
  DeviceToPagePoint2(CurrentViewSlot, short(screen.x), short(screen.y), page);
  return CoordPoint{page[0], page[1]};
}

// The screen point of a drawing point in the active view.
POINT ScreenAt(int x, int y) {
  short device[2];
  PageToDevicePoint(CurrentViewSlot, Coord(x), Coord(y), device);
  POINT p{device[0], device[1]};
  ClientToScreen(ActiveViewWindow, &p);
  return p;
}

// The first point of a path's first subpath.
CoordPoint FirstPointOf(const std::vector<uint16_t>& object) {
  const uint16_t* subpath = object.data() + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end && AtomLength(a); a += AtomLength(a))
    if (AtomTypeByte(a) == AT_START_POINT || AtomTypeByte(a) == AT_MOVE_TO)
      return CoordPoint{AtomShort(a, kPointX), AtomShort(a, kPointX + 1)};
  return CoordPoint{};
}

// A rectangle drawn right of the picture, then the picture added to the
// selection with a Shift click on its middle.
void DrawAShapeBesideThePicture() {
  const Placement p = PlacementOf(Look().objects.begin()->second[0]);
  const POINT corner = ScreenAt(p.x1, p.y1);
  ClickAt(ToolButtonPoint(kToolRectangle));
  DragBetween(POINT{corner.x + 20, corner.y}, POINT{corner.x + 60, corner.y + 30});
}
void AddThePictureToTheSelection() {
  const Placement p = PlacementOf(Look().objects.begin()->second[0]);
  ClickAt(ToolButtonPoint(kToolSelection));
  UserTestKey(VK_SHIFT, TRUE);
  ClickAt(ScreenAt(p.x0 / 2 + p.x1 / 2, p.y0 / 2 + p.y1 / 2));
  UserTestKey(VK_SHIFT, FALSE);
}

FrameDragCase g_frameCase;
Seen g_undone;
std::string g_picturePath;
CoordPoint g_dragOffset;
constexpr POINT kFrameDragBy{14, 10};

void DragOnThePicture() {
  const Placement p = PlacementOf(g_before.objects.begin()->second[0]);
  POINT from = ScreenAt(p.x0 / 2 + p.x1 / 2, p.y0 / 2 + p.y1 / 2);
  if (g_frameCase.drag == FrameDrag::kOnTheEdge) from.x = ScreenAt(p.x0, p.y0).x + 1;
  const POINT to{from.x + kFrameDragBy.x, from.y + kFrameDragBy.y};
  const CoordPoint a = PageAt(from), b = PageAt(to);
  g_dragOffset = CoordPoint{Coord(b.x - a.x), Coord(b.y - a.y)};
  if (g_frameCase.drag == FrameDrag::kInsideQuickly) {
    KernelTestAdvanceClock(2000);
    UserTestMouseMove(from.x, from.y);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    UserTestMouseMove(to.x, to.y);
    UserTestMouseButton(VK_LBUTTON, FALSE);
    return;
  }
  DragBetween(from, to, g_frameCase.drag == FrameDrag::kCopyFromInside ? VK_RBUTTON : VK_LBUTTON);
}

// With the Selection tool, a drag begun inside a picture's frame slides
// the image within the frame, which stays (quick or not); begun on the
// frame's edge it moves the picture; with the right button it carries a
// copy away, frame and image together, and leaves the picture. One undo
// puts everything back.
void RunFrameDrag(const FrameDragCase& c) {
  WriteSettingsFile("");
  g_frameCase = c;
  g_picturePath = std::string(::testing::TempDir()) + "kwz_frame_drag.bmp";
  WriteStripedBmp(g_picturePath);
  g_before = g_after = g_undone = Seen{};
  const int16_t snapToPoints = SnapToPoints, snapToGrid = SnapToGrid;
  EXPECT_EQ(Session::Run("", [](int step) {
              switch (step) {
                case 0:
                  // The drag's offset is the pointer's: nothing snaps to
                  // the picture's corners or middle.
                  SetSnapToPoints(0);
                  SetSnapToGrid(0);
                  ImportBitmapFile(g_picturePath.c_str());
                  ClickAt(ToolButtonPoint(kToolSelection));
                  break;
                case 1:
                  if (g_frameCase.drag == FrameDrag::kInsideWithAShape) DrawAShapeBesideThePicture();
                  else UserTestMouseMove(0, 0);
                  break;
                case 2:
                  if (g_frameCase.drag == FrameDrag::kInsideWithAShape) AddThePictureToTheSelection();
                  else UserTestMouseMove(0, 0);
                  break;
                case 3:
                  g_before = Look();
                  if (g_before.objects.size() == 1) DragOnThePicture();
                  else UserTestMouseMove(0, 0);
                  break;
                case 4:
                  g_after = Look();
                  PressWith(VK_CONTROL, 'Z');
                  break;
                case 5:
                  g_undone = Look();
                  ExitWithoutSaving();
                  break;
                default: break;
              }
            }),
            0);
  SetSnapToPoints(snapToPoints);
  SetSnapToGrid(snapToGrid);
  std::remove(g_picturePath.c_str());
  ASSERT_EQ(g_before.objects.size(), 1u);
  const Placement was = PlacementOf(g_before.objects.begin()->second[0]);
  ASSERT_LT(was.x0, was.x1) << "the picture was placed";
  ASSERT_NE(g_dragOffset.x, 0);
  ASSERT_NE(g_dragOffset.y, 0);
  ASSERT_EQ(g_after.objects.size(), 1u);
  const std::vector<std::vector<uint16_t>>& layer = g_after.objects.begin()->second;
  const int dx = g_dragOffset.x, dy = g_dragOffset.y;
  const Placement moved{was.x0 + dx, was.x1 + dx, was.y0 + dy, was.y1 + dy, was.dx, was.dy};
  switch (c.drag) {
    case FrameDrag::kInside:
    case FrameDrag::kInsideQuickly: {
      ASSERT_EQ(layer.size(), 1u);
      const Placement slid{was.x0, was.x1, was.y0, was.y1, was.dx + dx, was.dy + dy};
      EXPECT_EQ(PlacementOf(layer[0]), slid);
      break;
    }
    case FrameDrag::kOnTheEdge:
      ASSERT_EQ(layer.size(), 1u);
      EXPECT_EQ(PlacementOf(layer[0]), moved);
      break;
    case FrameDrag::kCopyFromInside:
      ASSERT_EQ(layer.size(), 2u);
      EXPECT_EQ(layer[0], g_before.objects.begin()->second[0]);
      EXPECT_EQ(PlacementOf(layer[1]), moved);
      break;
    case FrameDrag::kInsideWithAShape: {
      // The picture slides its image; the rectangle moves with the drag.
      ASSERT_EQ(layer.size(), 2u);
      const Placement slid{was.x0, was.x1, was.y0, was.y1, was.dx + dx, was.dy + dy};
      EXPECT_EQ(PlacementOf(layer[0]), slid);
      const CoordPoint shape = FirstPointOf(g_before.objects.begin()->second[1]);
      const CoordPoint now = FirstPointOf(layer[1]);
      EXPECT_EQ(now.x, shape.x + dx);
      EXPECT_EQ(now.y, shape.y + dy);
      break;
    }
  }
  EXPECT_EQ(g_undone.objects, g_before.objects);
}

TEST_F(Session, ADragInsideAPicturesFrameSlidesTheImageAndOnTheEdgeMovesIt) {
  const FrameDragCase cases[] = {
      {FrameDrag::kInside, "Inside"},
      {FrameDrag::kInsideQuickly, "InsideQuickly"},
      {FrameDrag::kOnTheEdge, "OnTheEdge"},
      {FrameDrag::kCopyFromInside, "CopyFromInside"},
      {FrameDrag::kInsideWithAShape, "InsideWithAShape"},
  };
  for (const FrameDragCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunFrameDrag(c);
  }
}

}  // namespace
