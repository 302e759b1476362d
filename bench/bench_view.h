// The view the rendering benchmarks redraw: slot 0, 1024 x 768 pixels at
// 100 %, bound to a memory DC of the screen's format.
#pragma once

#include <win16/win16.h>

#include "base/preferences.h"
#include "base/viewtable.h"
#include "render/renderer.h"

class BenchView {
 public:
  static constexpr int kW = 1024, kH = 768;

  // kind: kViewOutline or kViewPreview; (left, top) the page point at the
  // view's top-left pixel.
  BenchView(short kind, Coord left, Coord top) {
    ResetViewTable();
    UseStandInViewWindows();
    DrawingOpen = 1;
    HDC screen = GdiTestScreenDC();
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, kW, kH);
    old_ = SelectObject(dc_, bitmap_);
    ViewSlot& v = ViewSlots[0];
    v.inUse = 1;
    v.window = kWindow;
    v.viewKind = kind;
    v.zoomIndex = 3;
    v.originX = left;
    v.originY = top;
    v.client = v.drawing = WordRect{0, 0, kW, kH};
    CurrentViewSlot = 0;
    BindWindowDC(kWindow, dc_);
  }
  ~BenchView() {
    BindWindowDC(kWindow, HDC());
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    FreeRenderBlocks();
  }
  BenchView(const BenchView&) = delete;
  BenchView& operator=(const BenchView&) = delete;

  // White, then the whole view drawn.
  void Redraw() {
    PatBlt(dc_, 0, 0, kW, kH, WHITENESS);
    RenderRequest r{};
    r.viewSlot = 0;
    r.rect[2] = kW;
    r.rect[3] = kH;
    RenderView(RM_DOCUMENT, &r);
  }

  HDC dc() const { return dc_; }

 private:
  static constexpr HWND kWindow{0x200};
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};
