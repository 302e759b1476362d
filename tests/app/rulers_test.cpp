// The rulers of a document window on the headless screen: ticks and labels
// read back by pixel columns, the drags they hand to the document window,
// and the Guidelines dialog.
#include "app/document/rulers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "app/frame/commands.h"
#include "app/document/docwindow.h"
#include "app/dialogs/guidedlg.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "tests/support/dialog_script.h"
#include "frame_fixture.h"
#include "model/guides.h"
#include "model/layers.h"
#include "render/renderer.h"
#include "render/views.h"

namespace {

class Rulers : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    UserTestReset();
    ResetFrameState();
    InitSettingsGlobals(false);
    frame_ = CreateTestFrame();
    ASSERT_TRUE(frame_);
    FramePreferences.rulers = 1;
    SendMessage(frame_, WM_COMMAND, CMD_NEW, 0);
    ASSERT_EQ(OpenViewCount, 1);
    slot_ = CurrentViewSlot;
    ASSERT_GE(slot_, 0);
    HorizontalGuides.count = VerticalGuides.count = 0;
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    CloseAllViews();
    FreeRenderBlocks();
    UserTestReset();
    ResetFrameState();
    FramePreferences.rulers = 0;
    HorizontalGuides.count = VerticalGuides.count = 0;
    InitSettingsGlobals(false);
    EngineTest::TearDown();
  }
  ViewSlot& View() { return ViewSlots[slot_]; }

  // Puts the ruler origin about `pixels` into the horizontal ruler and
  // repaints it at the zoom; gives the origin's ruler pixel.
  int ShowRuler(int16_t unit, int16_t zoomIndex, int pixels) {
    SetMeasurementUnits(unit);
    View().zoomIndex = zoomIndex;
    SetupViewTransform(slot_);
    short page[2];
    DeviceToPagePoint2(slot_, short(kRulerThickness + pixels), short(kRulerThickness + pixels), page);
    SetRulerOrigin(CoordPoint{page[0], page[1]});
    short device[2];
    PageToDevicePoint(slot_, RulerOrigin.x, RulerOrigin.y, device);
    InvalidateRect(View().rulerH, nullptr, FALSE);
    UpdateWindow(View().rulerH);
    return device[0] - kRulerThickness;
  }
  // Column by column of the horizontal ruler, the length of the run of
  // shadow pixels from the inner edge up; columns without one are left out.
  std::map<int, int> Ticks(int from, int to) {
    std::map<int, int> out;
    POINT o{0, 0};
    ClientToScreen(View().rulerH, &o);
    HDC screen = GetDC(HWND());
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    for (int x = from; x < to; ++x) {
      int n = 0;
      while (n <= 16 && GetPixel(screen, o.x + x, o.y + 16 - n) == shadow) ++n;
      if (n) out[x] = n;
    }
    ReleaseDC(HWND(), screen);
    return out;
  }
  int TextPixels(int from, int to) {
    POINT o{0, 0};
    ClientToScreen(View().rulerH, &o);
    HDC screen = GetDC(HWND());
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    int n = 0;
    for (int x = from; x < to; ++x)
      for (int y = 0; y < 16; ++y) n += GetPixel(screen, o.x + x, o.y + y) == text;
    ReleaseDC(HWND(), screen);
    return n;
  }
  // The columns the tables put ticks in, from the origin for `steps` steps.
  static std::map<int, int> Expected(int16_t unit, int16_t zoomIndex, int origin, int steps) {
    RulerStep step = RulerLabelStep(unit, zoomIndex);
    RulerTick ticks[kTickSlots];
    RulerTicks(unit, zoomIndex, ticks);
    std::map<int, int> out;
    for (int k = 0; k < steps; ++k) {
      int start = origin + int(std::lround(k * step.pixels));
      double value = k * step.value;
      for (const RulerTick& t : ticks)
        if (t.length) out[start + t.offset] = t.offset == 0 && value == std::trunc(value) ? 17 : t.length;
    }
    return out;
  }
  void Press(HWND w, int x, int y) { SendMessage(w, WM_LBUTTONDOWN, kKeyLButton, MAKELPARAM(x, y)); }
  void Move(HWND w, int x, int y) { SendMessage(w, WM_MOUSEMOVE, kKeyLButton, MAKELPARAM(x, y)); }
  void Release(HWND w, int x, int y) { SendMessage(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

  HWND frame_;
  int16_t slot_ = -1;
};

TEST_F(Rulers, ViewGetsThreeRulerWindows) {
  ASSERT_EQ(View().rulersShown, 1);
  EXPECT_EQ(GetRulerKind(View().rulerH), RK_HORIZONTAL);
  EXPECT_EQ(GetRulerKind(View().rulerV), RK_VERTICAL);
  EXPECT_EQ(GetRulerKind(View().rulerO), RK_ORIGIN);
  EXPECT_EQ(GetRulerKind(View().window), RK_NONE);
  RECT r;
  GetClientRect(View().rulerH, &r);
  EXPECT_EQ(r.bottom, kRulerThickness);
  RulerRequest rq{slot_, 0};
  EXPECT_EQ(ManageRulers(RO_PLACE, &rq), kRulerInset);
  ManageRulers(RO_DESTROY, &rq);
  EXPECT_EQ(View().rulersShown, 0);
  EXPECT_FALSE(View().rulerH);
  EXPECT_EQ(ManageRulers(RO_PLACE, &rq), 0);
}

// Ticks by pixel column: a label step every 72 pixels in inches at 100 %
// with eighth-inch ticks 3, 5, 3, 7, 3, 5, 3; at 200 % half-inch steps whose
// first tick is short (the value is not whole) and labelled ';'; picas and
// centimetres at the table's offsets.
TEST_F(Rulers, TicksFallOnTheTableColumns) {
  struct Case {
    const char* what;
    int16_t unit, zoom;
    int steps;
  } cases[] = {
      {"inches 100 %", MU_INCHES, 3, 3},
      {"inches 200 %", MU_INCHES, 5, 3},
      {"picas 100 %", MU_POINTS, 3, 3},
      {"centimetres 100 %", MU_CENTIMETRES, 3, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int origin = ShowRuler(c.unit, c.zoom, 40);
    ASSERT_GT(origin, 20);
    std::map<int, int> expected = Expected(c.unit, c.zoom, origin, c.steps);
    int last = expected.rbegin()->first + 1;
    EXPECT_EQ(Ticks(origin, last), expected);
  }
  int origin = ShowRuler(MU_INCHES, 3, 40);
  std::map<int, int> inch = Ticks(origin, origin + 72);
  std::vector<int> lengths;
  for (auto [x, n] : inch) lengths.push_back(n);
  EXPECT_EQ(lengths, (std::vector<int>{17, 3, 5, 3, 7, 3, 5, 3}));
  EXPECT_EQ(inch.begin()->first + 9, std::next(inch.begin())->first);

  // At 200 % the half-inch label is drawn before its tick.
  origin = ShowRuler(MU_INCHES, 5, 40);
  EXPECT_GT(TextPixels(origin + 72 - 10, origin + 72), 0);
}

TEST(RulerTables, LabelsAndSubdivisions) {
  struct Label {
    double value;
    const char* text;
  } labels[] = {{0, "0"}, {2, "2"}, {-3, "-3"}, {0.5, ";"}, {1.5, ";"}, {0.25, ":"}, {-0.75, "<"}, {12, "12"}};
  for (const Label& l : labels) {
    char text[16];
    RulerLabel(l.value, text, sizeof text);
    EXPECT_STREQ(text, l.text) << l.value;
  }
  // Every unit and zoom cuts its step evenly into ticks of 3 to 7.
  for (int16_t unit : {MU_INCHES, MU_POINTS, MU_CENTIMETRES}) {
    for (int16_t zoom = 0; zoom < kRulerZoomCount; ++zoom) {
      SCOPED_TRACE(testing::Message() << unit << " " << zoom);
      RulerStep step = RulerLabelStep(unit, zoom);
      RulerTick t[kTickSlots];
      RulerTicks(unit, zoom, t);
      EXPECT_EQ(t[0].offset, 0);
      EXPECT_EQ(t[0].length, 10);
      int n = 1;
      while (n < kTickSlots && t[n].length) ++n;
      ASSERT_GE(n, 2);
      for (int i = 1; i < n; ++i) {
        EXPECT_GE(t[i].length, 3);
        EXPECT_LE(t[i].length, 7);
        EXPECT_EQ(t[i].offset, int(std::lround(i * step.pixels / n)));
      }
    }
  }
  RulerTick cm[kTickSlots];
  RulerTicks(MU_CENTIMETRES, 3, cm);
  const int cmOffsets[] = {0, 6, 11, 17, 23};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cm[i].offset, cmOffsets[i]);
  RulerTick pica[kTickSlots];
  RulerTicks(MU_POINTS, 3, pica);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(pica[i].offset, 6 * i);
  EXPECT_EQ(pica[2].length, 7);
}

// A drag from a ruler becomes a guideline only past the drag distance; a
// click adds nothing; Projection and Symbol views start none; the origin
// box's drag moves the zero point.
TEST_F(Rulers, DragsPastTheDistanceGoToTheDocumentWindow) {
  HWND h = View().rulerH, doc = View().window;
  ASSERT_EQ(CurrentViewSlot, slot_);
  const int d = MovementThreshold;

  Press(h, 100, 8);
  Move(h, 100 + d - 1, 8);
  Release(h, 100 + d - 1, 8);
  EXPECT_NE(GetCapture(), doc);
  EXPECT_EQ(HorizontalGuides.count, 0);

  Press(h, 100, 8);
  Move(h, 100, 8 + d);
  EXPECT_EQ(GetCapture(), doc) << "the document window drags the guideline";
  Release(doc, 200, 200);
  EXPECT_EQ(HorizontalGuides.count, 1);
  EXPECT_EQ(VerticalGuides.count, 0);

  for (int16_t kind : {kViewProjection, kViewSymbol}) {
    View().viewKind = kind;
    Press(View().rulerV, 8, 100);
    Move(View().rulerV, 8 + d + 2, 100);
    EXPECT_NE(GetCapture(), doc) << kind;
    Release(View().rulerV, 8 + d + 2, 100);
  }
  EXPECT_EQ(VerticalGuides.count, 0);
  View().viewKind = kViewPreview;

  Press(View().rulerO, 8, 8);
  Move(View().rulerO, 8 + d, 8 + d);
  ASSERT_EQ(GetCapture(), doc);
  Release(doc, 150, 120);
  short page[2];
  DeviceToPagePoint2(slot_, 150, 120, page);
  EXPECT_EQ(RulerOrigin.x, page[0]);
  EXPECT_EQ(RulerOrigin.y, page[1]);
}

// ---- The Guidelines dialog ------------------------------------------------------------

using Step = DialogStep;
constexpr auto Type = TypeInto;
constexpr auto Click = Press;
Step Check(int id) {
  return [id](HWND dlg) {
    CheckDlgButton(dlg, id, 1);
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(0, BN_CLICKED));
  };
}

class Guidelines : public Rulers {
 protected:
  int Run(bool horizontal, std::vector<Step> steps) {
    int r = RunScripted(std::move(steps), [&] { return RunGuidelinesDialog(frame_, horizontal); });
    if (r == IDOK) ApplyGuidelinesDialog();
    return r;
  }
};

TEST_F(Guidelines, FortyInOneGoStopAtTwentyFive) {
  EXPECT_EQ(Run(true, {Type(IDC_GUIDE_LOCATION, "1"), Type(IDC_GUIDE_COUNT, "40"),
                       Type(IDC_GUIDE_SPACING, "0.1"), Click(IDOK)}),
            IDOK);
  EXPECT_EQ(HorizontalGuides.count, 25);
  EXPECT_EQ(VerticalGuides.count, 0);
  // One guideline: no count, spacing left alone; the vertical one.
  EXPECT_EQ(Run(false, {Click(IDC_GUIDE_VERTICAL), Type(IDC_GUIDE_LOCATION, "2"), Type(IDC_GUIDE_COUNT, ""),
                        Click(IDOK)}),
            IDOK);
  EXPECT_EQ(VerticalGuides.count, 1);
}

TEST_F(Guidelines, EraseBoxesDisableTheAddControlsAndRemoveTheirOrientation) {
  ASSERT_EQ(Run(true, {Type(IDC_GUIDE_LOCATION, "1"), Type(IDC_GUIDE_COUNT, "3"), Type(IDC_GUIDE_SPACING, "1"),
                       Click(IDOK)}),
            IDOK);
  ASSERT_EQ(Run(false, {Click(IDC_GUIDE_VERTICAL), Type(IDC_GUIDE_LOCATION, "1"), Type(IDC_GUIDE_COUNT, "2"),
                        Type(IDC_GUIDE_SPACING, "1"), Click(IDOK)}),
            IDOK);
  ASSERT_EQ(HorizontalGuides.count, 3);
  ASSERT_EQ(VerticalGuides.count, 2);
  std::vector<int> enabled;
  auto read = [&](HWND dlg) {
    for (int id : {IDC_GUIDE_HORIZONTAL, IDC_GUIDE_VERTICAL, IDC_GUIDE_LOCATION, IDC_GUIDE_COUNT, IDC_GUIDE_SPACING})
      enabled.push_back(IsWindowEnabled(GetDlgItem(dlg, id)) ? 1 : 0);
  };
  EXPECT_EQ(Run(true, {Check(IDC_GUIDE_ERASE_HORIZONTAL), read, Click(IDOK)}), IDOK);
  EXPECT_EQ(enabled, (std::vector<int>(5, 0)));
  EXPECT_EQ(HorizontalGuides.count, 0);
  EXPECT_EQ(VerticalGuides.count, 2);
}

// A location or spacing that is not a number, or a count with a sign, keeps
// the dialog open with the focus on the field.
TEST_F(Guidelines, BadFieldsKeepTheDialogOpen) {
  struct Case {
    const char* location;
    const char* count;
    const char* spacing;
    int refused;
  } cases[] = {
      {"abc", "1", "1", IDC_GUIDE_LOCATION},
      {"1", "+3", "1", IDC_GUIDE_COUNT},
      {"1", "-3", "1", IDC_GUIDE_COUNT},
      {"1", "3", "x", IDC_GUIDE_SPACING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location + std::string(" ") + c.count + " " + c.spacing);
    HWND focus{};
    bool open = false;
    EXPECT_EQ(Run(true, {Type(IDC_GUIDE_LOCATION, c.location), Type(IDC_GUIDE_COUNT, c.count),
                         Type(IDC_GUIDE_SPACING, c.spacing), Click(IDOK),
                         [&](HWND dlg) {
                           open = true;
                           focus = GetFocus() == GetDlgItem(dlg, c.refused) ? GetFocus() : HWND();
                         },
                         Click(IDCANCEL)}),
              IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_TRUE(focus);
    EXPECT_EQ(HorizontalGuides.count, 0);
  }
}

}  // namespace
