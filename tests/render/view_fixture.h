// A view table with one open Outline view in slot 0, and a memory DC that
// tests bind as a window's DC to read what the view code drew.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/busy.h"
#include "base/preferences.h"
#include "render/hooks.h"
#include "render/renderer.h"
#include "render/views.h"

inline const HWND kViewWindow{0x120};
inline const HWND kOtherWindow{0x140};
inline const HWND kReadout{0x160};

inline void OpenView(short slot, HWND window, short kind, short zoom, short ox, short oy, short w, short h) {
  ViewSlot& v = ViewSlots[slot];
  v = ViewSlot{};
  v.inUse = 1;
  v.window = window;
  v.viewKind = kind;
  v.zoomIndex = zoom;
  v.originX = ox;
  v.originY = oy;
  v.client = WordRect{0, 0, w, h};
  v.drawing = v.client;
}

// Sets the test clock for a test that scrolls automatically. The automatic
// scrolling keeps the time of its next step from one call to the next, so
// each such test starts its clock well after every earlier test's steps.
inline void SetFreshTestClock() {
  static DWORD start = 0;
  start += 10000000;
  KernelTestSetClock(start);
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetViewTable();
    UseStandInViewWindows();
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    SetPrintSettings(print);
    ASSERT_EQ(InitViewMapping(0), 0);
    DrawingOpen = 1;
    StartingUp = 0;
    SensitivityChoice = 1;
    HandleSizeChoice = 1;
    UpdateHandleSizes();
    OpenView(0, kViewWindow, kViewOutline, 3, 0, 0, 800, 600);
    CurrentViewSlot = 0;
    ActiveViewWindow = kViewWindow;
    ClearUserAbort();
  }
  void TearDown() override {
    FreeViewPens();
    ResetViewWindowServices();
    SetActivePointMapper(nullptr);
  }
};

// A memory DC of w x h pixels filled with stripes of different colours, so
// that any exclusive-or drawing shows.
class MemorySurface {
 public:
  MemorySurface(int w, int h) : w_(w), h_(h) {
    HDC screen = GdiTestScreenDC();
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, w, h);
    old_ = SelectObject(dc_, bitmap_);
    const COLORREF colours[4] = {RGB(255, 255, 255), RGB(20, 200, 90), RGB(0, 0, 0), RGB(180, 40, 250)};
    for (int i = 0; i * 7 < w; ++i) {
      HBRUSH b = CreateSolidBrush(colours[i % 4]);
      RECT r{i * 7, 0, i * 7 + 7, h};
      FillRect(dc_, &r, b);
      DeleteObject(b);
    }
  }
  ~MemorySurface() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> p;
    p.reserve(static_cast<size_t>(w_ * h_));
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) p.push_back(GetPixel(dc_, x, y));
    return p;
  }
  // Pixels that differ from a snapshot, as (x, y) pairs.
  std::vector<POINT> Changed(const std::vector<COLORREF>& before) const {
    std::vector<POINT> out;
    std::vector<COLORREF> now = Pixels();
    for (int i = 0; i < w_ * h_; ++i)
      if (now[static_cast<size_t>(i)] != before[static_cast<size_t>(i)]) out.push_back(POINT{i % w_, i / w_});
    return out;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// One Outline view at 100 % in slot 0, active, over a striped memory DC of
// w x h pixels, its top-left corner at the page point (ox, oy), with the
// frame's pens and preferences as at start-up: what the builders and the
// tools draw their previews and feedback into.
class StripedDrawingView {
 public:
  void Open(int w, int h, short ox, short oy) {
    ResetViewTable();
    UseStandInViewWindows();
    ResetRenderHooks();
    ResetFramePreferences();
    PrintSettings print = CurrentPrintSettings;
    print.pageWidth = 9792;
    print.pageHeight = 12672;
    SetPrintSettings(print);
    ASSERT_EQ(InitViewMapping(0), 0);
    ASSERT_EQ(CreateFramePens(), 0);
    DrawingOpen = 1;
    StartingUp = 0;
    OpenView(0, kViewWindow, kViewOutline, 3, ox, oy, short(w), short(h));
    CurrentViewSlot = 0;
    ActiveViewWindow = kViewWindow;
    surface = new MemorySurface(w, h);
    BindWindowDC(kViewWindow, surface->dc());
  }
  void Close() {
    delete surface;
    surface = nullptr;
    DeleteFramePens();
    FreeRenderBlocks();
    FreeViewPens();
    ResetViewWindowServices();
    ResetRenderHooks();
    ResetViewTable();
    SetActivePointMapper(nullptr);
  }
  MemorySurface* surface = nullptr;
};
