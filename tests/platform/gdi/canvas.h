// A memory DC over a colour bitmap for pixel tests, with snapshots and
// pixel counts.
#pragma once

#include <gtest/gtest.h>
#include <win16/win16.h>

#include <functional>
#include <vector>

struct Canvas {
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
  int w, h;

  explicit Canvas(int width = 64, int height = 64, int bpp = 24) : w(width), h(height) {
    dc = CreateCompatibleDC(HDC());
    bm = CreateBitmap(w, h, 1, bpp, nullptr);
    old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  std::vector<BYTE> Snapshot() const {
    BITMAP info;
    GetObject(bm, sizeof info, &info);
    std::vector<BYTE> bytes(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight);
    GetBitmapBits(bm, static_cast<LONG>(bytes.size()), bytes.data());
    return bytes;
  }
  // Pixels (device coordinates) that are not white.
  int CountInk() const { return Count([](COLORREF c) { return c != RGB(255, 255, 255); }); }
  int Count(const std::function<bool(COLORREF)>& pred) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += pred(At(x, y));
    return n;
  }
  bool Ink(int x, int y) const { return At(x, y) != RGB(255, 255, 255); }
  // The bounding box of the ink, right and bottom exclusive.
  RECT InkBox() const {
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (Ink(x, y)) {
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
    return r;
  }
};

// Selects an object for the life of the scope, then restores and deletes it.
struct Selected {
  HDC dc;
  HGDIOBJ obj, old;
  Selected(HDC d, HGDIOBJ o) : dc(d), obj(o), old(SelectObject(d, o)) {}
  ~Selected() {
    SelectObject(dc, old);
    DeleteObject(obj);
  }
};
