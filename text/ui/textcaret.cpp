// What the editor draws over the active view: the caret, the selection
// highlight and the block's frame with its eight handles. The caret and
// the highlight are drawn in NOT-XOR mode, so drawing them again removes
// them; the frame is drawn plainly and erased by painting its area white.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/iconbarcalls.h"
#include "base/menuitems.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/viewservices.h"
#include "text/textedit.h"
#include "text/textlayout.h"
#include "text/textobject.h"

namespace {

constexpr COLORREF kCaretGrey = RGB(0x7F, 0x7F, 0x7F);
constexpr COLORREF kFrameGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kHandleGrey = RGB(0x40, 0x40, 0x40);
// Placements of the caret, in drawing units and fractions of the size.
constexpr int kCaretBeforeDivisor = 30, kCaretAfterDivisor = 10;
constexpr int16_t kFrameInset = 16, kCentredStartWidth = 20, kRightStartInset = 16;
// The highlight reaches 1/8 of the size below and 5/6 above the baseline,
// and one pixel left and three right and down beyond the characters.
constexpr int kHighlightBelowDivisor = 8, kHighlightAboveNumerator = 5, kHighlightAboveDenominator = 6;
constexpr int kHighlightLeftPixels = 1, kHighlightRightPixels = 3, kHighlightDownPixels = 3;

// What is on the screen now, so that hiding draws the same again.
struct CaretMark {
  bool shown = false;
  POINT from{}, to{};
};
CaretMark caretMark;
// In device pixels. XorSelectionHighlight adds to the list, and UpdateSelectionHighlight draws the
// whole list again to remove it.
std::vector<RECT> highlightRects;

// Limits the coordinates before narrowing them, since sums such as baseline plus size can pass
// 32767. Without the view service the result is 0, 0.
POINT DevicePoint(int16_t slot, int32_t x, int32_t y) {
  short out[2] = {0, 0};
  if (ViewServices.pageToDevicePoint)
    ViewServices.pageToDevicePoint(slot, Coord(std::clamp<int32_t>(x, -32767, 32767)),
                                   Coord(std::clamp<int32_t>(y, -32767, 32767)), out);
  return POINT{out[0], out[1]};
}

// Ties the device context to a scope so that the early returns below release it too.
struct XorDc {
  HDC dc = GetXorViewDC();
  ~XorDc() { ReleaseXorViewDC(dc); }
};

void XorLine(POINT a, POINT b) {
  XorDc x;
  if (!x.dc) return;
  HPEN pen = CreatePen(PS_SOLID, 1, kCaretGrey);
  HGDIOBJ old = SelectObject(x.dc, pen);
  MoveTo(x.dc, a.x, a.y);
  LineTo(x.dc, b.x, b.y);
  // The pen has to be out of the device context before it is deleted.
  SelectObject(x.dc, old);
  DeleteObject(pen);
}

// The rectangles have no outline, as a pen would invert the edges separately. Drawing the same
// list a second time takes the highlight off.
void XorRects(const std::vector<RECT>& rects) {
  if (rects.empty()) return;
  XorDc x;
  if (!x.dc) return;
  HGDIOBJ oldPen = SelectObject(x.dc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(x.dc, GetStockObject(LTGRAY_BRUSH));
  for (const RECT& r : rects) Rectangle(x.dc, r.left, r.top, r.right, r.bottom);
  SelectObject(x.dc, oldBrush);
  SelectObject(x.dc, oldPen);
}

std::vector<uint16_t*> Characters(uint16_t* line) {
  std::vector<uint16_t*> out;
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; c = NextCharacter(line, c, nullptr)) out.push_back(c);
  return out;
}

int16_t RunSize(const uint16_t* run) { return run ? AtomShort(run, kRunSize) : 0; }

void SetCommandButton(UINT command, bool enabled) {
  if (!CommandIconBar) return;
  IconBarRequest rq{};
  rq.barId = CommandIconBar;
  rq.command = uint16_t(command);
  if (IconBarCommand(IB_FIND_COMMAND, &rq) != 0) return;
  rq.state = enabled ? kIconNormal : kIconDisabled;
  IconBarCommand(IB_SET_STATE, &rq);
}

// A caret outside the view's drawing area: the view scrolls, keeping its
// zoom, so that the caret stands in the middle of it.
void ScrollCaretIntoView(int16_t slot, CoordPoint p, int16_t size) {
  if (!IsViewSlotIndex(slot) || !ViewSlots[slot].inUse || !ViewServices.setViewZoom) return;
  const WordRect& d = ViewSlots[slot].drawing;
  // The caret runs from the baseline up by one size, and both ends must be inside. Otherwise the
  // view is centred on its middle: y 100 with size 40 gives 120.
  POINT foot = DevicePoint(slot, p.x, p.y), head = DevicePoint(slot, p.x, int32_t(p.y) + size);
  auto inside = [&](POINT q) { return q.x >= d.left && q.x < d.right && q.y >= d.top && q.y < d.bottom; };
  if (inside(foot) && inside(head)) return;
  ViewServices.setViewZoom(ViewSlots[slot].zoomIndex, p.x, Coord(std::clamp<int32_t>(p.y + size / 2, -32767, 32767)),
                           slot);
}

}  // namespace

// Gives a null DC when the current slot has no view in use, and callers must test for it. A DC
// obtained here goes back through ReleaseXorViewDC.
HDC GetXorViewDC() {
  int16_t slot = CurrentViewSlot;
  if (!IsViewSlotIndex(slot) || !ViewSlots[slot].inUse || !ViewWindows.getDC) return HDC();
  HDC dc = ViewWindows.getDC(ViewSlots[slot].window);
  if (!dc) return dc;
  if (ViewServices.setupViewTransform) ViewServices.setupViewTransform(slot);
  // With this mode a second identical drawing restores the pixels, which hiding the caret and the
  // highlight relies on.
  SetROP2(dc, R2_NOTXORPEN);
  const WordRect& d = ViewSlots[slot].drawing;
  IntersectClipRect(dc, d.left, d.top, d.right, d.bottom);
  return dc;
}

// Looks up the window by CurrentViewSlot again, so the slot must not change between getting and
// releasing. A null DC is ignored.
void ReleaseXorViewDC(HDC dc) {
  int16_t slot = CurrentViewSlot;
  if (dc && IsViewSlotIndex(slot) && ViewWindows.releaseDC) ViewWindows.releaseDC(ViewSlots[slot].window, dc);
}

// Returns the foot of the caret and puts its height, the size of insertRun, in *size (0 without a
// run). The cases are tried in order: empty block, before the next character, after a CR, before
// the first character, after the caret's character. It can enlarge the frame, so it is more than a
// query.
CoordPoint CaretPlacement(TextEditState* s, int16_t* size) {
  uint16_t* line = s->block;
  std::vector<uint16_t*> chars = Characters(line);
  uint16_t* run = s->insertRun;
  *size = RunSize(run);
  uint8_t alignment = run ? AtomByte(run, kRunAlignmentByte) : uint8_t(kAlignLeft);
  // For left and justified text the start is the reference x plus the inset; only the other
  // alignments use the x from LineStartX.
  auto emptyLineStart = [&](int16_t width) {
    Coord x = LineStartX(line, alignment, width, nullptr);
    if (alignment == kAlignLeft || alignment == kAlignJustify) x = Coord(AtomShort(line, kLineRefX) + kFrameInset);
    return x;
  };
  if (chars.empty()) {
    Coord x = emptyLineStart(0);
    if (alignment == kAlignRight) x = Coord(x - kRightStartInset);
    return {x, AtomShort(line, kLineRefY)};
  }
  auto it = s->caret ? std::find(chars.begin(), chars.end(), s->caret) : chars.begin() - 1;
  uint16_t* next = it + 1 < chars.end() ? *(it + 1) : nullptr;
  // Standing before the next character, the caret takes that character's line, so at a line break
  // it goes to the start of the new line. With x 500 and size 60 it stands at 498. A space, or the
  // wrapped-end flag, leaves it to the cases below.
  if (next && CharCode(next) != kCharSpace && !(s->flags & kEditCaretAtWrappedEnd))
    return {Coord(AtomShort(next, kCharX) - *size / kCaretBeforeDivisor), LineKey(next)};
  if (s->caret && CharCode(s->caret) == kCharReturn) {
    // The new line has no character to take a baseline from, so it is worked out: a CR on 800 with
    // a line spacing of 50 gives 750.
    int16_t spacing = s->caretRun ? AtomShort(s->caretRun, kRunLineSpacing) : 0;
    int16_t width = alignment == kAlignCentre || alignment == kAlignRight ? kCentredStartWidth : 0;
    int32_t y = LineKey(s->caret) - spacing;
    Coord x = emptyLineStart(width);
    // Below the frame with nothing after it: the frame grows by a line, or
    // the caret stays on the CR's line.
    if (!next && y - *size / 2 < AtomShort(line, kP3Y) && GrowFrameVertically(s, spacing, 1))
      return {Coord(AtomShort(s->caret, kCharX)), LineKey(s->caret)};
    return {x, Coord(y)};
  }
  if (!s->caret) return {Coord(AtomShort(chars[0], kCharX) - *size / kCaretBeforeDivisor), LineKey(chars[0])};
  // An x of 500, an advance of 40 and size 60 give 546. The limit below holds the caret 16 units
  // inside the right edge, so with an edge at 550 it stands at 534.
  int32_t x = AtomShort(s->caret, kCharX) + AtomShort(s->caret, kCharAdvance) + *size / kCaretAfterDivisor;
  x = std::min<int32_t>(x, AtomShort(line, kP2X) - kFrameInset);
  return {Coord(x), LineKey(s->caret)};
}

void ShowCaret(int16_t mode, TextEditState* s) {
  if (!s->block) return;
  int16_t slot = CurrentViewSlot;
  if (mode == kCaretHide) {
    // Uses the stored points rather than a new placement, since the caret's character may have
    // moved since it was drawn.
    if (caretMark.shown) XorLine(caretMark.from, caretMark.to);
    caretMark.shown = false;
    return;
  }
  // Drawing a shown caret again would erase it.
  if (caretMark.shown) return;
  int16_t size = 0;
  CoordPoint p = CaretPlacement(s, &size);
  // Scrolling changes how page points map to the screen, so it has to come before the device
  // points are taken.
  if (mode == kCaretShowAndScroll) ScrollCaretIntoView(slot, p, size);
  caretMark.from = DevicePoint(slot, p.x, p.y);
  caretMark.to = DevicePoint(slot, p.x, int32_t(p.y) + size);
  XorLine(caretMark.from, caretMark.to);
  caretMark.shown = true;
}

// Draws one rectangle for each line touched between from and to, both included, and keeps it for
// later removal. The size passed in is the least height used; larger runs on a line raise it.
void XorSelectionHighlight(uint16_t* line, uint16_t* from, uint16_t* to, int16_t size, int16_t options) {
  (void)options;
  int16_t slot = CurrentViewSlot;
  std::vector<RECT> rects;
  int32_t xmin = INT32_MAX, xmax = INT32_MIN, ymin = INT32_MAX, ymax = INT32_MIN;
  int16_t largest = size;
  Coord key = 0;
  bool open = false;
  // Finishes the current line's rectangle. With a largest size of 48 it reaches 40 above the
  // highest baseline and 6 below the lowest, and it is cut at the frame's right edge.
  auto close = [&]() {
    if (!open) return;
    xmax = std::min<int32_t>(xmax, AtomShort(line, kP2X));
    POINT a = DevicePoint(slot, xmin, ymax + largest * kHighlightAboveNumerator / kHighlightAboveDenominator);
    POINT b = DevicePoint(slot, xmax, ymin - largest / kHighlightBelowDivisor);
    rects.push_back(RECT{std::min(a.x, b.x) - kHighlightLeftPixels, std::min(a.y, b.y),
                         std::max(a.x, b.x) + kHighlightRightPixels, std::max(a.y, b.y) + kHighlightDownPixels});
    open = false;
  };
  uint16_t* run = FindRunBefore(line, from);
  bool inside = false;
  for (uint16_t* a = NextChild(line, nullptr); a; a = NextChild(line, a)) {
    if (IsTextRun(a)) run = a;
    if (a == from) inside = true;
    if (!inside || !IsTextChar(a)) {
      if (a == to) break;
      continue;
    }
    // A different line key means the text has wrapped, so the rectangle for the line before is
    // finished first.
    if (open && LineKey(a) != key) close();
    if (!open) {
      open = true;
      key = LineKey(a);
      xmin = ymin = INT32_MAX;
      xmax = ymax = INT32_MIN;
      largest = std::max(size, RunSize(run));
    }
    largest = std::max(largest, RunSize(run));
    xmin = std::min<int32_t>(xmin, AtomShort(a, kCharX));
    xmax = std::max<int32_t>(xmax, AtomShort(a, kCharX) + AtomShort(a, kCharAdvance));
    ymin = std::min<int32_t>(ymin, AtomShort(a, kCharY));
    ymax = std::max<int32_t>(ymax, AtomShort(a, kCharY));
    if (a == to) break;
  }
  close();
  XorRects(rects);
  // Added rather than assigned, because one selection can take several calls.
  highlightRects.insert(highlightRects.end(), rects.begin(), rects.end());
}

void UpdateSelectionHighlight(int16_t mode, TextEditState* s, uint16_t* oldCaret) {
  (void)oldCaret;
  // Off first: the rectangles on the screen drawn again.
  XorRects(highlightRects);
  highlightRects.clear();
  uint16_t *first = nullptr, *last = nullptr;
  if (s->object) {
    FindFirstSelectedCharacter(s->object, &first);
    FindLastSelectedCharacter(s->object, &last);
  }
  bool any = first && last;
  if (any && mode == kHighlightShow) {
    // Each run of selected characters on a line gets its rectangle.
    std::vector<uint16_t*> chars = Characters(s->block);
    // Marks of 0 1 1 0 1 give two calls, for 1 to 2 and for 4 alone.
    for (size_t i = 0; i < chars.size();) {
      if (!(AtomFlagByte(chars[i]) & kCharSelected)) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j + 1 < chars.size() && (AtomFlagByte(chars[j + 1]) & kCharSelected)) ++j;
      XorSelectionHighlight(s->block, chars[i], chars[j], RunSize(s->insertRun), 0);
      i = j + 1;
    }
  }
  // The buttons follow the selection itself, so hiding the highlight does not disable them.
  SetCommandButton(CMD_CUT, any);
  SetCommandButton(CMD_COPY, any);
}

// Acts only while the frame is on the screen, when shownArea holds the place where it was drawn.
void InvalidateShownFrame(const TextEditState* s) {
  int16_t slot = CurrentViewSlot;
  if (s->frameState != 1 || !IsViewSlotIndex(slot) || !ViewSlots[slot].inUse) return;
  InvalidateRect(ViewSlots[slot].window, &s->shownArea, TRUE);
}

// Switches on frameState: 1 erases the frame and leaves 0, 2 erases and draws it anew, and 0 only
// draws. After drawing the state is 1, so a second call in a row takes the frame away.
void ShowTextFrame(TextEditState* s) {
  uint16_t* line = s->block;
  int16_t slot = CurrentViewSlot;
  if (!line || !IsViewSlotIndex(slot) || !ViewSlots[slot].inUse || !ViewWindows.getDC) return;
  HDC dc = ViewWindows.getDC(ViewSlots[slot].window);
  if (!dc) return;
  if (ViewServices.setupViewTransform) ViewServices.setupViewTransform(slot);
  const WordRect& d = ViewSlots[slot].drawing;
  IntersectClipRect(dc, d.left, d.top, d.right, d.bottom);
  // The editor's frame is refreshed from the line atom, with P1 and P4 as opposite corners.
  s->frame = {AtomShort(line, kP1X), AtomShort(line, kP1Y), AtomShort(line, kP4X), AtomShort(line, kP4Y)};
  POINT tl = DevicePoint(slot, s->frame.left, s->frame.top);
  POINT br = DevicePoint(slot, s->frame.right, s->frame.bottom);
  RECT r{std::min(tl.x, br.x), std::min(tl.y, br.y), std::max(tl.x, br.x), std::max(tl.y, br.y)};
  int h = HandleHalfSize;
  // Corners and edge centres, numbered from the top-left corner down the left.
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const POINT handles[8] = {{r.left - h, r.top - h},     {r.left - h, cy},        {r.left - h, r.bottom + h},
                            {cx, r.bottom + h},          {r.right + h, r.bottom + h}, {r.right + h, cy},
                            {r.right + h, r.top - h},    {cx, r.top - h}};
  std::copy(std::begin(handles), std::end(handles), s->handles);
  if (s->frameState == 1 || s->frameState == 2) {
    // Erasing where the frame was drawn, which its change of size or place
    // since may have left.
    FillRect(dc, &s->shownArea, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // The white fill also covers text in that area, so the window is asked to paint it again.
    InvalidateRect(ViewSlots[slot].window, &s->shownArea, TRUE);
  }
  if (s->frameState != 1) {
    HPEN dashed = CreatePen(PS_DOT, 1, kFrameGrey);
    HGDIOBJ oldPen = SelectObject(dc, dashed);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    // Rectangle leaves out its right and bottom edges, hence the extra pixel here and for the
    // handles.
    Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    HBRUSH grey = CreateSolidBrush(kHandleGrey);
    SelectObject(dc, grey);
    for (const POINT& p : handles) Rectangle(dc, p.x - h, p.y - h, p.x + h + 1, p.y + h + 1);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(grey);
    DeleteObject(dashed);
    // Covers the handles with a pixel to spare: with h 3 and left 100, a handle spans 94 to 100
    // and the area begins at 93. Erasing depends on this, not on the frame's current place.
    s->shownArea = RECT{r.left - 2 * h - 1, r.top - 2 * h - 1, r.right + 2 * h + 2, r.bottom + 2 * h + 2};
    s->frameState = 1;
  } else {
    s->frameState = 0;
  }
  ViewWindows.releaseDC(ViewSlots[slot].window, dc);
}
