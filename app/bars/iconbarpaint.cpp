// Painting of the bars: button cells composed off screen, glyphs drawn
// through their masks, and the floating frame with its caption and close box.
#include <win16/win16.h>

#include "app/bars/iconbar.h"
#include "app/bars/iconbarengine.h"

namespace {

// Raster operations beyond the named ones: D AND NOT S (blacks the glyph's
// background out through its mask), and "brush where the source is black,
// destination elsewhere" (paints a shape in one colour).
constexpr DWORD kRopDestAndNotSource = 0x00220326u;
constexpr DWORD kRopBrushWhereSourceBlack = 0x00B8074Au;
constexpr DWORD kRopPatternOr = 0x00FA0089u;
constexpr WORD kCheckerRows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// The drawing objects every bar shares, made on first use and freed when
// the system colours change.
struct SharedObjects {
  HPEN frame;
  HBRUSH highlight, face, shadow, checker;
  HBITMAP checkerBits;
  HBITMAP faceCache;  // the last face painted, for (state, width, height)
  int cacheState, cacheWidth, cacheHeight;
};
SharedObjects g_shared{};

COLORREF HighlightColour() {
  // Windows 3.0 has no button highlight colour: white stands in for it.
  DWORD v = GetVersion();
  bool windows30 = LOBYTE(LOWORD(v)) == 3 && HIBYTE(LOWORD(v)) == 0;
  return windows30 ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNHIGHLIGHT);
}

bool EnsureShared() {
  SharedObjects& s = g_shared;
  if (!s.frame) s.frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  if (!s.highlight) s.highlight = CreateSolidBrush(HighlightColour());
  if (!s.face) s.face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (!s.shadow) s.shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
  if (!s.checkerBits) s.checkerBits = CreateBitmap(8, 8, 1, 1, kCheckerRows);
  if (!s.checker && s.checkerBits) s.checker = CreatePatternBrush(s.checkerBits);
  return s.frame && s.highlight && s.face && s.shadow && s.checker;
}

template <class H>
void Delete(H& handle) {
  if (handle) DeleteObject(handle);
  handle = H();
}

// A memory DC with one bitmap selected, put back and freed at the end of
// the scope.
class MemoryDC {
 public:
  MemoryDC(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
    if (dc_ && bitmap) old_ = SelectObject(dc_, bitmap);
  }
  ~MemoryDC() {
    if (!dc_) return;
    if (old_) SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC dc() const { return dc_; }
  explicit operator bool() const { return dc_ && old_; }

 private:
  HDC dc_;
  HGDIOBJ old_{};
};

// Selects an object for the scope.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~Selected() {
    if (old_) SelectObject(dc_, old_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

void Fill(HDC dc, HBRUSH brush, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  Selected b(dc, brush);
  PatBlt(dc, x, y, w, h, PATCOPY);
}

// Where the glyph moves inside the cell for a state.
int GlyphShift(int state) {
  switch (state) {
    case IBS_PRESSED:
    case IBS_LATCHED: return 1;
    case IBS_PRESSED_LATCHED: return 2;
  }
  return 0;
}

// The face of a cell in a state, without its glyph.
void DrawFace(HDC dc, int state, int w, int h) {
  const SharedObjects& s = g_shared;
  {
    Selected pen(dc, s.frame);
    Selected brush(dc, s.face);
    Rectangle(dc, 0, 0, w, h);
  }
  switch (state) {
    case IBS_PRESSED:
      Fill(dc, s.shadow, 1, 1, w - 2, 1);
      Fill(dc, s.shadow, 1, 1, 1, h - 2);
      break;
    case IBS_PRESSED_LATCHED:
      Fill(dc, s.shadow, 1, 1, w - 2, 2);
      Fill(dc, s.shadow, 1, 1, 2, h - 2);
      break;
    case IBS_LATCHED: {
      // The checkerboard's set bits come out in the highlight colour and
      // its clear bits leave the face.
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, HighlightColour());
      Selected brush(dc, s.checker);
      PatBlt(dc, 1, 1, w - 2, h - 2, kRopPatternOr);
      Fill(dc, s.shadow, 1, 1, w - 2, 1);
      Fill(dc, s.shadow, 1, 1, 1, h - 2);
      break;
    }
    default:  // up and disabled
      Fill(dc, s.highlight, 1, 1, w - 2, 1);
      Fill(dc, s.highlight, 1, 1, 1, h - 2);
      Fill(dc, s.shadow, 1, h - 3, w - 2, 2);
      Fill(dc, s.shadow, w - 3, 1, 2, h - 2);
      break;
  }
}

// The cached face bitmap for (state, w, h), remade when any differs.
HBITMAP FaceBitmap(HDC like, int state, int w, int h) {
  SharedObjects& s = g_shared;
  if (s.faceCache && s.cacheState == state && s.cacheWidth == w && s.cacheHeight == h) return s.faceCache;
  Delete(s.faceCache);
  HBITMAP bm = CreateCompatibleBitmap(like, w, h);
  if (!bm) return bm;
  MemoryDC m(like, bm);
  if (!m) {
    DeleteObject(bm);
    return HBITMAP();
  }
  DrawFace(m.dc(), state, w, h);
  s.faceCache = bm;
  s.cacheState = state;
  s.cacheWidth = w;
  s.cacheHeight = h;
  return bm;
}

// Paints a shape image (black where set) in one brush's colour.
void PaintShape(HDC dc, HDC shape, int sx, int sy, int x, int y, int w, int h, HBRUSH brush) {
  Selected b(dc, brush);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, x, y, w, h, shape, sx, sy, kRopBrushWhereSourceBlack);
}

void DrawCaptionStrip(const IconBar& bar, HDC dc) {
  HBRUSH caption = CreateSolidBrush(GetSysColor(bar.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  if (!caption) return;
  FillRect(dc, &bar.caption, caption);
  DeleteObject(caption);
  Selected pen(dc, g_shared.frame);
  Selected hollow(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, bar.caption.left, bar.caption.top, bar.caption.right, bar.caption.bottom);
}

// A button-face box with a grey bar across its middle and a small white bar
// outlined in black on it.
void DrawCloseBox(const IconBar& bar, HDC dc) {
  const RECT& r = bar.closeBox;
  {
    Selected pen(dc, g_shared.frame);
    Selected face(dc, g_shared.face);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
  }
  int w = r.right - r.left, h = r.bottom - r.top;
  int midY = r.top + h / 2;
  Fill(dc, g_shared.shadow, r.left + 2, midY - 1, w - 4, 2);
  int barW = w / 2;
  int barX = r.left + (w - barW) / 2;
  Selected pen(dc, GetStockObject(BLACK_PEN));
  Selected white(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, barX, midY - 2, barX + barW, midY + 1);
}

}  // namespace

HBITMAP CutGlyphRow(HBITMAP strip, int row, int stripCellWidth, int stripCellHeight) {
  int iw = stripCellWidth - 1, ih = stripCellHeight - 1;
  if (!strip || iw <= 0 || ih <= 0 || row < 0) return HBITMAP();
  BITMAP info{};
  if (!GetObject(strip, sizeof info, &info)) return HBITMAP();
  if ((row + 1) * ih > info.bmHeight || 3 * iw > info.bmWidth) return HBITMAP();
  HDC screen = GetDC(HWND());
  HBITMAP own = CreateCompatibleBitmap(screen, 3 * iw, ih);
  bool copied = false;
  if (own) {
    MemoryDC from(screen, strip), to(screen, own);
    copied = from && to && BitBlt(to.dc(), 0, 0, 3 * iw, ih, from.dc(), 0, row * ih, SRCCOPY);
  }
  ReleaseDC(HWND(), screen);
  if (!copied && own) {
    DeleteObject(own);
    own = HBITMAP();
  }
  return own;
}

BOOL DrawButtonGlyph(HDC dc, HBITMAP strip, int row, int x, int y, int cellWidth, int cellHeight, int state) {
  int iw = cellWidth - 1, ih = cellHeight - 1;
  if (!dc || !strip || iw <= 0 || ih <= 0) return FALSE;
  if (!EnsureShared()) return FALSE;
  MemoryDC src(dc, strip);
  if (!src) return FALSE;
  int sy = row * ih;
  if (state == IBS_DISABLED) {
    PaintShape(dc, src.dc(), 2 * iw, sy, x + 1, y + 1, iw, ih, g_shared.shadow);
    PaintShape(dc, src.dc(), 2 * iw, sy, x, y, iw, ih, g_shared.highlight);
    return TRUE;
  }
  // The glyph with everything outside its mask turned black, so that ORing
  // it into the hole the mask cut leaves the rest of the cell as it was.
  HBITMAP cutBits = CreateCompatibleBitmap(dc, iw, ih);
  if (!cutBits) return FALSE;
  {
    MemoryDC cut(dc, cutBits);
    if (!cut) {
      DeleteObject(cutBits);
      return FALSE;
    }
    BitBlt(cut.dc(), 0, 0, iw, ih, src.dc(), 0, sy, SRCCOPY);
    BitBlt(cut.dc(), 0, 0, iw, ih, src.dc(), iw, sy, kRopDestAndNotSource);
    BitBlt(dc, x, y, iw, ih, src.dc(), iw, sy, SRCAND);
    BitBlt(dc, x, y, iw, ih, cut.dc(), 0, 0, SRCPAINT);
  }
  DeleteObject(cutBits);
  return TRUE;
}

void PaintButton(const IconBar& bar, const IconButton& button, HDC dc) {
  if (!EnsureShared()) return;  // without the shared objects the button stays unpainted
  RECT cell = ButtonCell(bar, button);
  int w = cell.right - cell.left, h = cell.bottom - cell.top;
  if (w <= 2 || h <= 2) return;
  HBITMAP face = FaceBitmap(dc, button.state, w, h);
  HBITMAP composed = face ? CreateCompatibleBitmap(dc, w, h) : HBITMAP();
  if (!composed) return;
  {
    MemoryDC work(dc, composed), from(dc, face);
    if (work && from) {
      BitBlt(work.dc(), 0, 0, w, h, from.dc(), 0, 0, SRCCOPY);
      int shift = GlyphShift(button.state);
      int gx = (w - (button.stripCellWidth - 1)) / 2 + shift;
      int gy = (h - (button.stripCellHeight - 1)) / 2 + shift;
      DrawButtonGlyph(work.dc(), button.glyph, 0, gx, gy, button.stripCellWidth, button.stripCellHeight, button.state);
      BitBlt(dc, cell.left, cell.top, w, h, work.dc(), 0, 0, SRCCOPY);
    }
  }
  DeleteObject(composed);
}

void PaintFloatingFrame(const IconBar& bar, HDC dc) {
  if (bar.mode != IBM_FLOATING || !EnsureShared()) return;
  HBRUSH band = CreateSolidBrush(GetSysColor(bar.active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
  if (band) {
    const RECT& o = bar.whole;
    const RECT& i = bar.inner;
    RECT strips[4] = {{o.left, o.top, o.right, i.top},
                      {o.left, i.bottom, o.right, o.bottom},
                      {o.left, i.top, i.left, i.bottom},
                      {i.right, i.top, o.right, i.bottom}};
    for (const RECT& r : strips) FillRect(dc, &r, band);
    DeleteObject(band);
  }
  {
    Selected pen(dc, g_shared.frame);
    Selected hollow(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, bar.whole.left, bar.whole.top, bar.whole.right, bar.whole.bottom);
    Rectangle(dc, bar.inner.left - 1, bar.inner.top - 1, bar.inner.right + 1, bar.inner.bottom + 1);
  }
  DrawCaptionStrip(bar, dc);
  DrawCloseBox(bar, dc);
}

void PaintWholeBar(const IconBar& bar, HDC dc) {
  PaintFloatingFrame(bar, dc);
  for (const IconButton& b : bar.buttons) PaintButton(bar, b, dc);
}

void FreeSharedDrawingObjects() {
  SharedObjects& s = g_shared;
  Delete(s.frame);
  Delete(s.highlight);
  Delete(s.face);
  Delete(s.shadow);
  Delete(s.checker);
  Delete(s.checkerBits);
  Delete(s.faceCache);
  s = SharedObjects{};
}
