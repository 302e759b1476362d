/*
 * Paints a palette strip and turns clicks on it into palette, selection and colour commands. Each
 * window keeps its layout, scroll position and owner in its window words: creation and size
 * changes store them, and painting and clicks read them back as one geometry record. A click's x
 * becomes a hit code, then a cell, then a palette entry, and the owner word and modifier keys
 * decide what is done with it. Painting walks the same cells in order and counts the scrolled
 * ones, because that count picks the palette index a cell's colour is put in.
 */
#include "app/bars/colorbar.h"

#include <algorithm>

#include "app/dialogs/coloredit.h"
#include "app/frame/helppick.h"
#include "app/bars/iconbar.h"
#include "app/res/colorbarbitmaps.h"
#include "base/busy.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/preferences.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "color/attributeapply.h"
#include "color/currentfill.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/select.h"
#include "render/outputpalette.h"
#include "render/renderstate.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "text/ui/texttool.h"
#include "base/coord.h"

namespace {

constexpr int16_t kTextTool = 2;
constexpr int16_t kHintColorBar = IDS_HINT_COLOR_BAR - IDS_HINT_BASE;
// Above this cell height of the button bars the large bitmaps are used.
constexpr int kLargeBarCell = 20;
constexpr int kMonochromeColours = 3;
constexpr int16_t kColorModePalette = 7;
constexpr int16_t kColorModeDither = 8;
constexpr int kDitherDisplayColours = 256;
constexpr int kZigzagStep = 2;
constexpr int kToothStep = 3;
constexpr int kFixedCells = kFixedPaletteEntries;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

int16_t Word(HWND bar, int offset) { return static_cast<int16_t>(GetWindowWord(bar, offset)); }
void SetWord(HWND bar, int offset, int value) { SetWindowWord(bar, offset, static_cast<WORD>(value)); }

bool LargeButtons() {
  BarCell cell = BarCellOfClass(BarSizeClass(GetSystemMetrics(SM_CYSCREEN), FramePreferences.smallIcons != 0));
  return cell.height > kLargeBarCell;
}

// Each button has four bitmaps: monochrome and colour, small and large.
UINT ButtonBitmapId(UINT first) {
  // The four ids must be consecutive: first is small monochrome, +1 small colour, +2 large
  // monochrome, +3 large colour. Two colours count as monochrome.
  return first + (LargeButtons() ? 2 : 0) + (DisplayColors < kMonochromeColours ? 0 : 1);
}

COLORREF ScreenColour(const uint16_t* solid) { return DisplayScreenColor(AtomDisplayColor(solid, kColorDisplayByte)); }

COLORREF MeanColour(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

void FillWith(HDC dc, RECT r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The cell's outline in black around a brush.
void OutlinedCell(HDC dc, const RECT& r, HBRUSH brush) {
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

RECT Inner(const RECT& r, int inset) { return RECT{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset}; }

// ---- Painting by kind --------------------------------------------------------------

struct CellPaint {
  HDC dc;
  bool dither;   // enhanced dither on a 256-colour display
  int scrolled;  // scrolled cells painted so far
};

// Fixed cells, black, white and displays without a palette need no palette index of their own.
// Stock brushes come back with *owned false, because they are shared and PaintSolid must not
// delete them.
HBRUSH SolidCellBrush(CellPaint& p, int16_t cell, COLORREF colour, bool* owned) {
  *owned = true;
  if (cell < kFixedCells) return CreateSolidBrush(colour);
  if (colour == kBlack || colour == kWhite) {
    *owned = false;
    return HBRUSH(GetStockObject(colour == kBlack ? BLACK_BRUSH : WHITE_BRUSH));
  }
  if (p.dither) return CreatePaletteBrush(colour);
  if (!AppPalette.palette) return CreateSolidBrush(colour);
  // The first scrolled cell has scrolled 1 and takes index 10, the next 11; the remainder keeps
  // the index within 10 to 43. Animating an index recolours pixels already on the screen with it,
  // so two visible cells must not share one.
  int index = kColorBarFirstIndex + (p.scrolled - 1) % kColorBarMaxCells;
  AnimatePaletteEntry(index, colour, PC_RESERVED);
  return CreateSolidBrush(PALETTEINDEX(index));
}

void PaintSolid(CellPaint& p, int16_t cell, const RECT& r, COLORREF colour) {
  bool owned;
  HBRUSH brush = SolidCellBrush(p, cell, colour, &owned);
  OutlinedCell(p.dc, r, brush);
  if (owned) DeleteObject(brush);
}

void PaintNone(HDC dc, const RECT& r) {
  OutlinedCell(dc, r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  HPEN dotted = CreatePen(PS_DOT, 1, kBlack);
  HGDIOBJ oldPen = SelectObject(dc, dotted);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  RECT d = Inner(r, 2);
  Rectangle(dc, d.left, d.top, d.right, d.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(dotted);
}

void PaintGradient(HDC dc, const RECT& r, const ColorRecord& rec) {
  OutlinedCell(dc, r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  COLORREF start = ScreenColour(rec.start), end = ScreenColour(rec.end);
  RECT in = Inner(r, 1);
  // The middle band takes the rounding: an inner height of 16 gives a third of 5 and bands of 5, 6
  // and 5.
  int third = (in.bottom - in.top) / 3;
  FillWith(dc, RECT{in.left, in.top, in.right, in.top + third}, start);
  FillWith(dc, RECT{in.left, in.top + third, in.right, in.bottom - third}, MeanColour(start, end));
  FillWith(dc, RECT{in.left, in.bottom - third, in.right, in.bottom}, end);
}

void PaintRadial(HDC dc, const RECT& r, const ColorRecord& rec) {
  COLORREF start = ScreenColour(rec.start), end = ScreenColour(rec.end);
  HBRUSH brush = CreateSolidBrush(start);
  OutlinedCell(dc, r, brush);
  DeleteObject(brush);
  int height = r.bottom - r.top;
  FillWith(dc, Inner(r, height / 6), MeanColour(start, end));
  FillWith(dc, Inner(r, height / 3), end);
}

void PaintPattern(HDC dc, const RECT& r, int16_t w, int16_t s) {
  OutlinedCell(dc, r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  FillWith(dc, RECT{r.left + 2, r.top + 2, r.left + w - 6, r.top + s - 6}, kBlack);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Ellipse(dc, r.left + 4, r.top + 4, r.left + w - 2, r.top + s - 2);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void PaintZigzag(HDC dc, const RECT& r, bool whole) {
  OutlinedCell(dc, r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  RECT clip = Inner(r, 2);
  // The state is saved after the pen is selected, so RestoreDC drops the clip and leaves the black
  // pen for the last line to swap out.
  SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  int mid = (r.top + r.bottom) / 2;
  if (whole) {
    // Slanted strokes over the whole cell: a textured fill.
    for (int x = clip.left - (clip.bottom - clip.top); x < clip.right; x += kZigzagStep) {
      // Strokes start one clip height left of the cell because each leans that far right on its
      // way up; starting at the left edge would leave the upper left corner bare.
      MoveTo(dc, x, clip.bottom);
      LineTo(dc, x + (clip.bottom - clip.top) / 2, mid);
      LineTo(dc, x + (clip.bottom - clip.top), clip.top);
    }
  } else {
    // One short zigzag along the middle: a textured line.
    MoveTo(dc, clip.left, mid);
    bool up = true;
    for (int x = clip.left + kToothStep; x < clip.right; x += kToothStep, up = !up) LineTo(dc, x, up ? mid - 2 : mid + 2);
  }
  RestoreDC(dc, -1);
  SelectObject(dc, oldPen);
}

void PaintCell(CellPaint& p, const ColorBarGeometry& g, int16_t cell, const RECT& r, const ColorRecord& rec) {
  if (cell >= kFixedCells) ++p.scrolled;
  switch (rec.kind) {
    case FK_NONE: PaintNone(p.dc, r); break;
    case FK_COLOR:
    case FK_NAMED_259:
    case FK_NAMED_258: PaintSolid(p, cell, r, ScreenColour(rec.start)); break;
    case FK_GRADIENT: PaintGradient(p.dc, r, rec); break;
    case FK_RADIAL: PaintRadial(p.dc, r, rec); break;
    case FK_PATTERN: PaintPattern(p.dc, r, g.cellWidth, g.button); break;
    case FK_TEXTURE: PaintZigzag(p.dc, r, true); break;
    case FK_LINE_EFFECT: PaintZigzag(p.dc, r, false); break;
    default: break;
  }
}

void PaintColorBarCells(HDC dc, const ColorBarGeometry& g) {
  CellPaint p{dc, FramePreferences.dither != 0 && DisplayColors == kDitherDisplayColours, 0};
  // Render.colorMode is shared state, so it is put back after the loop; the loop leaves only by
  // break or its end, so the restore is reached.
  short savedMode = Render.colorMode;
  Render.colorMode = p.dither ? kColorModeDither : kColorModePalette;
  for (int16_t cell = 0; cell < g.cells; ++cell) {
    int16_t entry = ColorBarEntryOfCell(g, cell);
    if (entry >= g.count) break;
    ColorRecord rec{};
    if (!GetPaletteEntry(entry, &rec)) {
      // An entry that cannot be read still uses up its count, so the cells after it keep the
      // palette indices they would have had.
      if (cell >= kFixedCells) ++p.scrolled;
      continue;
    }
    int left, width;
    ColorBarCellSpan(g, cell, &left, &width);
    // The extra pixel makes neighbours share a border: left 37 with width 19 paints pixels 37 to
    // 56, and the next cell starts at 56. A top of -1 puts the upper outline outside the client
    // area.
    PaintCell(p, g, cell, RECT{left, -1, left + width + 1, g.button}, rec);
  }
  Render.colorMode = savedMode;
}

void DrawButton(HDC dc, UINT firstId, int x) {
  HBITMAP bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(ButtonBitmapId(firstId)));
  if (!bitmap) return;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, x, -1, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

int CellsRight(const ColorBarGeometry& g) { return 2 * g.button + g.cells * g.cellWidth + g.leftover; }

void PaintBar(HWND bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bar, &ps);
  RECT client;
  GetClientRect(bar, &client);
  // The owner word holds MixColorsOpen as it was at creation. When the two differ, as for the
  // frame's bar while Mix Colors is open, the bar is drawn plain grey.
  if (Word(bar, CBW_OWNER) != MixColorsOpen) {
    FillRect(dc, &client, HBRUSH(GetStockObject(GRAY_BRUSH)));
    // Ending the paint here also validates the window; without it WM_PAINT would keep coming.
    EndPaint(bar, &ps);
    return;
  }
  ColorBarGeometry g = ColorBarGeometryOf(bar);
  bool palette = AppPalette.palette != HPALETTE();
  if (palette) SelectRealizePalette(dc);
  PaintColorBarCells(dc, g);
  if (palette) RestoreOldPalette(dc);
  RECT clip;
  GetClipBox(dc, &clip);
  if (clip.left < 2 * g.button) {
    DrawButton(dc, IDB_COLORBAR_PAGE_LEFT, -1);
    DrawButton(dc, IDB_COLORBAR_STEP_LEFT, g.button - 1);
  }
  int right = CellsRight(g);
  if (clip.right > right) {
    DrawButton(dc, IDB_COLORBAR_STEP_RIGHT, right);
    DrawButton(dc, IDB_COLORBAR_PAGE_RIGHT, right + g.button);
    RECT rest{right + 2 * g.button, client.top, client.right, client.bottom};
    if (rest.left < rest.right) FillRect(dc, &rest, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
  }
  EndPaint(bar, &ps);
}

void InvalidateCells(HWND bar) {
  ColorBarGeometry g = ColorBarGeometryOf(bar);
  RECT cells{2 * g.button - 1, 0, CellsRight(g) + 1, g.button + 1};
  InvalidateRect(bar, &cells, FALSE);
}

// ---- Geometry in the window words ---------------------------------------------------

void StoreGeometry(HWND bar) {
  RECT client;
  GetClientRect(bar, &client);
  int16_t w, s;
  GetColorBarCellSize(&w, &s);
  // The layout's first is not stored, so the scroll position outlives a resize; OnSize then
  // corrects it if need be.
  ColorBarGeometry g = LayOutColorBar(client.right - client.left, s);
  SetWord(bar, CBW_CELL_WIDTH, g.cellWidth);
  SetWord(bar, CBW_BUTTON_SIZE, g.button);
  SetWord(bar, CBW_CELLS, g.cells);
  SetWord(bar, CBW_LEFTOVER, g.leftover);
  SetWord(bar, CBW_SPREAD, g.spread);
}

void OnCreate(HWND bar) {
  StoreGeometry(bar);
  SetWord(bar, CBW_OWNER, MixColorsOpen);
  SetWord(bar, CBW_REPEAT_X, 0);
  SetWord(bar, CBW_REPEAT_Y, 0);
  SetWord(bar, CBW_FIRST, kFixedPaletteEntries);
  SetWord(bar, CBW_COUNT, PaletteColorCount);
  // Indices 10 to 43 are the bar's; the views' animated colours follow.
  if (!AppPalette.cubeLayout && AppPalette.lastAllocated > kPlainLastAllocated)
    AppPalette.lastAllocated = kPlainLastAllocated;
}

void OnSize(HWND bar) {
  StoreGeometry(bar);
  ColorBarGeometry g = ColorBarGeometryOf(bar);
  if (g.cells < g.count && g.first + g.cells > g.count)
    SetWord(bar, CBW_FIRST, std::max<int>(kFixedPaletteEntries, g.count - g.cells));
  InvalidateRect(bar, nullptr, TRUE);
}

// ---- Clicks ---------------------------------------------------------------------------

void ScrollButton(HWND bar, ColorBarHit hit, int x, int y) {
  ColorBarGeometry g = ColorBarGeometryOf(bar);
  int16_t first = ColorBarScrolled(g, hit);
  if (first != g.first) {
    SetWord(bar, CBW_FIRST, first);
    InvalidateCells(bar);
  }
  if (hit != CBH_STEP_LEFT && hit != CBH_STEP_RIGHT) return;
  UpdateWindow(bar);
  // Non-zero words mean a repeat is already running, as for the clicks OnTimer posts. An x on a
  // step button is at least one button width, so a held button cannot look idle.
  if (Word(bar, CBW_REPEAT_X) || Word(bar, CBW_REPEAT_Y)) return;
  SetWord(bar, CBW_REPEAT_X, x);
  SetWord(bar, CBW_REPEAT_Y, y);
  SetTimer(bar, kColorBarTimer, kColorBarRepeatMs, nullptr);
}

// The Mix Colors dialog's bar hands the colour to that dialog.
void PickForMixer(int16_t entry) {
  ColorRecord rec{};
  if (!GetPaletteEntry(entry, &rec)) return;
  // A refused kind only beeps: SelectByColorRecord, the shared record the colour travels in, stays
  // as it was.
  if (rec.kind == FK_PATTERN || rec.kind == FK_GRADIENT || rec.kind == FK_RADIAL) {
    MessageBeep(0);
    return;
  }
  SelectByColorRecord = rec;
  if (MixColorsDialog) SendMessage(MixColorsDialog, kAttributesRefreshMessage, 1, 0);
}

void StoreSelectionInto(HWND bar, int16_t entry, bool line) {
  MatchAttributes();
  PaletteRequest rq{};
  rq.index = entry;
  if (line)
    GetCurrentLine(&rq.record);
  else
    GetCurrentFill(&rq.record);
  PaletteCommand(PO_SET_ENTRY, &rq);
  TellAttributeViews();
  InvalidateCells(bar);
}

void SelectByColour(int16_t entry, bool line) {
  PaletteRequest rq{};
  rq.index = entry;
  if (!PaletteCommand(PO_GET_ENTRY, &rq)) return;
  SelectByColorRecord = rq.record;
  SelectionQuery q{};
  q.colourChoice = line ? 1 : 0;
  SelectObjects(SK_BY_COLOUR, &q);
}

void EditEntry(HWND bar, int16_t entry) {
  PaletteRequest rq{};
  rq.index = entry;
  if (!PaletteCommand(PO_GET_ENTRY, &rq)) return;
  SelectByColorRecord = rq.record;
  // The dialog edits the shared record, not the palette, so giving it up leaves the entry
  // unchanged; rq keeps its index for the store that follows.
  if (!EditFillColor(GetParent(bar), &SelectByColorRecord)) return;
  rq.record = SelectByColorRecord;
  PaletteCommand(PO_SET_ENTRY, &rq);
  InvalidateCells(bar);
}

void ApplyEntry(int16_t entry, bool line) {
  PaletteRequest rq{};
  rq.index = entry;
  rq.result = line ? PA_LINE : PA_FILL;
  PaletteCommand(PO_APPLY_ENTRY, &rq);
  TellAttributeViews();
}

void CellClicked(HWND bar, int16_t entry, WPARAM keys, bool right, bool doubleClick) {
  bool shift = keys & MK_SHIFT, ctrl = keys & MK_CONTROL;
  bool fixed = entry < kFixedPaletteEntries;
  // Shift with Ctrl is tested first, or the Shift branch would take it. The fixed entries can be
  // applied and searched for but not stored into or edited. Windows sends a button-down before a
  // double click, so with no keys held a double click applies the entry and then edits it.
  if (shift && ctrl) {
    if (!fixed) StoreSelectionInto(bar, entry, right);
  } else if (shift) {
    SelectByColour(entry, right);
  } else if (ctrl || doubleClick) {
    if (!fixed) EditEntry(bar, entry);
  } else {
    ApplyEntry(entry, right);
  }
}

void OnButton(HWND bar, WPARAM keys, LPARAM lParam, bool right, bool doubleClick) {
  if (HelpPickMode) {
    if (right) return;
    RefreshCommandState();
    ShowHelp(kHelpContext, kColorBarHelp);
    return;
  }
  if (CurrentToolId != kTextTool) FinishToolAction();
  int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  ColorBarGeometry g = ColorBarGeometryOf(bar);
  int16_t cell = 0;
  ColorBarHit hit = ColorBarHitAt(g, x, &cell);
  if (hit == CBH_NOTHING) return;
  if (hit != CBH_CELL) {
    if (!right) ScrollButton(bar, hit, x, y);
    return;
  }
  int16_t entry = ColorBarEntryOfCell(g, cell);
  // A palette shorter than the bar leaves cells with no entry behind them; a click there does
  // nothing.
  if (entry >= g.count) return;
  if (Word(bar, CBW_OWNER)) {
    if (!right) PickForMixer(entry);
    return;
  }
  CellClicked(bar, entry, keys, right, doubleClick);
}

void OnTimer(HWND bar) {
  // While the button is down the stored point is clicked again, which runs the same step. The
  // first tick after it is up stops the timer and zeroes the words, which lets ScrollButton start
  // a new repeat.
  if (GetKeyState(VK_LBUTTON) < 0) {
    PostMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON,
                MAKELPARAM(GetWindowWord(bar, CBW_REPEAT_X), GetWindowWord(bar, CBW_REPEAT_Y)));
    return;
  }
  KillTimer(bar, kColorBarTimer);
  SetWord(bar, CBW_REPEAT_X, 0);
  SetWord(bar, CBW_REPEAT_Y, 0);
}

LRESULT CLRBARWNDPROC(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(bar); return 0;
    case WM_SIZE: OnSize(bar); return 0;
    case WM_PAINT: PaintBar(bar); return 0;
    case WM_LBUTTONDOWN: OnButton(bar, wParam, lParam, false, false); return 0;
    case WM_RBUTTONDOWN: OnButton(bar, wParam, lParam, true, false); return 0;
    case WM_LBUTTONDBLCLK: OnButton(bar, wParam, lParam, false, true); return 0;
    case WM_RBUTTONDBLCLK: OnButton(bar, wParam, lParam, true, true); return 0;
    case WM_TIMER: OnTimer(bar); return 0;
    case WM_MOUSEMOVE: ShowCaptionHint(kHintColorBar, 1); return 0;
    case WM_SETCURSOR:
      // During a help pick the message goes on to DefWindowProc and the arrow is not set here;
      // returning 1 otherwise stops further cursor handling.
      if (HelpPickMode) break;
      SetAppCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
      return 1;
    case WM_DESTROY:
      KillTimer(bar, kColorBarTimer);
      // The Mix Colors bar uses this procedure too, and its end must not forget the frame's bar.
      if (bar == ColorBarWindow) ColorBarWindow = HWND();
      return 0;
  }
  return DefWindowProc(bar, message, wParam, lParam);
}

}  // namespace

ColorBarGeometry LayOutColorBar(int clientWidth, int16_t button) {
  ColorBarGeometry g{};
  g.button = button;
  // Width 640 with buttons of 19 leaves 564 for cells: 29 cells of 19 pixels use 551, and the
  // leftover 13 is spread over them with 29 as divisor.
  int avail = clientWidth - 4 * button;
  int n = std::clamp(avail / std::max<int>(button, 1), 1, int(kColorBarMaxCells));
  // A bar narrower than its buttons still has cells of one pixel, so that
  // nothing divides by a width of 0.
  int w = std::max(avail / n, 1);
  if (avail - n * w > w) {
    n = std::max(n - 1, 1);
    w = std::max(avail / n, 1);
  }
  g.cellWidth = int16_t(w);
  g.cells = int16_t(n);
  g.leftover = int16_t(avail > 0 ? avail % w : 0);
  g.spread = int16_t(n);
  g.first = kFixedPaletteEntries;
  return g;
}

ColorBarGeometry ColorBarGeometryOf(HWND bar) {
  ColorBarGeometry g{};
  // The cell width, cell count and spread are raised to 1 because window words start at zero and
  // ColorBarHitAt divides by two of them.
  g.cellWidth = std::max<int16_t>(Word(bar, CBW_CELL_WIDTH), 1);
  g.button = Word(bar, CBW_BUTTON_SIZE);
  g.first = Word(bar, CBW_FIRST);
  g.count = Word(bar, CBW_COUNT);
  g.cells = std::max<int16_t>(Word(bar, CBW_CELLS), 1);
  g.leftover = Word(bar, CBW_LEFTOVER);
  g.spread = std::max<int16_t>(Word(bar, CBW_SPREAD), 1);
  return g;
}

void ColorBarCellSpan(const ColorBarGeometry& g, int16_t cell, int* left, int* width) {
  // The leftover pixels go one by one to the cells at which their running
  // sum reaches the divisor.
  int x = 2 * g.button - 1, sum = 0;
  // With 13 over 29 and a start of 37, the sum runs 13, 26, 39: the third cell is 20 wide and
  // carries 10 on, so the cells start at 37, 56, 75 and 95. The loop ends only when k meets cell,
  // so cell must not be negative.
  for (int k = 0;; ++k) {
    sum += g.leftover;
    int w = g.cellWidth;
    if (sum >= g.spread) {
      ++w;
      sum -= g.spread;
    }
    if (k == cell) {
      *left = x;
      *width = w;
      return;
    }
    x += w;
  }
}

ColorBarHit ColorBarHitAt(const ColorBarGeometry& g, int x, int16_t* cell) {
  if (x < 0) return CBH_NOTHING;
  if (x < g.button) return CBH_PAGE_LEFT;
  if (x < 2 * g.button) return CBH_STEP_LEFT;
  int right = CellsRight(g);
  if (x < right) {
    // Takes off the leftover pixels given out before the point, then divides: with width 19,
    // leftover 13 and spread 29, an inside of 60 is 3 whole widths, 3 * 13 / 29 is 1, and 59 / 19
    // gives cell 3.
    int inside = x - 2 * g.button;
    *cell = int16_t((inside - (inside / g.cellWidth) * g.leftover / g.spread) / g.cellWidth);
    if (*cell >= g.cells) *cell = int16_t(g.cells - 1);
    return CBH_CELL;
  }
  if (x < right + g.button) return CBH_STEP_RIGHT;
  if (x < right + 2 * g.button) return CBH_PAGE_RIGHT;
  return CBH_NOTHING;
}

int16_t ColorBarEntryOfCell(const ColorBarGeometry& g, int16_t cell) {
  // With first 10, cell 3 shows entry 10 and cell 5 entry 12; unscrolled, cell and entry are
  // equal.
  return cell < kFixedCells ? cell : int16_t(cell + g.first - kFixedCells);
}

int16_t ColorBarScrolled(const ColorBarGeometry& g, ColorBarHit button) {
  const int first = g.first, n = g.cells, count = g.count;
  // first + n - 3 is one past the last entry shown. The right page is capped at count - n + 3:
  // with 50 entries and 34 cells that is 19, where the last cell, 33, shows entry 49.
  const bool lastShown = first + n - kFixedCells >= count;
  switch (button) {
    case CBH_PAGE_LEFT: return first == kFixedCells ? g.first : int16_t(std::max(kFixedCells, first - (n - 1)));
    case CBH_STEP_LEFT: return first <= kFixedCells ? g.first : int16_t(first - 1);
    case CBH_STEP_RIGHT: return lastShown ? g.first : int16_t(first + 1);
    case CBH_PAGE_RIGHT: return lastShown ? g.first : int16_t(std::min(first + n - 1, count - n + kFixedCells));
    default: return g.first;
  }
}

void GetColorBarCellSize(int16_t* width, int16_t* height) {
  RegisterColorBarBitmaps();
  HBITMAP bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(ButtonBitmapId(IDB_COLORBAR_STEP_LEFT)));
  BITMAP info{};
  if (!bitmap || !GetObject(bitmap, sizeof info, &info)) {
    if (bitmap) DeleteObject(bitmap);
    *width = *height = static_cast<int16_t>(GetSystemMetrics(SM_CYMENU));
    return;
  }
  *width = static_cast<int16_t>(info.bmWidth - 1);
  *height = static_cast<int16_t>(info.bmHeight - 1);
  DeleteObject(bitmap);
}

BOOL RegisterColorBarClass() {
  RegisterColorBarBitmaps();
  WNDCLASS wc{};
  // A class already registered counts as success, so the call can be repeated.
  if (GetClassInfo(AppInstance, kColorBarClass, &wc)) return TRUE;
  // Without CS_DBLCLKS the window would get no double-click messages; the extra bytes are where
  // the geometry words live.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = CLRBARWNDPROC;
  wc.cbWndExtra = kColorBarWordBytes;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.lpszClassName = kColorBarClass;
  return RegisterClass(&wc) != 0;
}

HWND CreateColorBar(HWND frame) {
  // Also gives up an earlier bar, so ColorBarWindow refers to one window; it stays null if the
  // frame or class is missing.
  DestroyColorBar();
  if (!frame || !RegisterColorBarClass()) return HWND();
  RECT client;
  GetClientRect(frame, &client);
  int x = ButtonBarLayout().toolboxWidth - 1;
  int16_t w, s;
  GetColorBarCellSize(&w, &s);
  HWND bar = CreateWindow(kColorBarClass, nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER, x, 0,
                          client.right - client.left - x + 1, s + 1, frame, HMENU(), AppInstance, nullptr);
  ColorBarWindow = bar;
  return bar;
}

void DestroyColorBar() {
  // The frame may have destroyed its child already, hence the IsWindow test; the handle is cleared
  // in any case.
  if (ColorBarWindow && IsWindow(ColorBarWindow)) DestroyWindow(ColorBarWindow);
  ColorBarWindow = HWND();
}
