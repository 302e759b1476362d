/*
 * Paints the owner-drawn items of menus, combo boxes and buttons as small samples, and turns dash
 * patterns into the pixel lengths that the dash samples draw. DrawOwnerDrawItem picks a painter by
 * control type, and that painter picks the sample by a number: the item id in a menu, the item
 * data in a combo box, the control id of a button. The result 1 or 0 tells the caller whether the
 * item was handled. Menu and combo samples take their colours from the selection state and fill
 * the rectangle first, while buttons read CurrentAttributes at paint time, so a changed attribute
 * shows only at the next paint.
 */
#include "app/dialogs/ownerdraw.h"

#include <cstring>

#include "app/res/effecticons.h"
#include "app/dialogs/swatches.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "model/currentattributes.h"
#include "model/linestyle.h"
#include "render/strokes.h"

int (*FontMenuItemPainter)(const DRAWITEMSTRUCT* item) = nullptr;

namespace {

constexpr UINT kFontMenuFirst = 350, kFontMenuLast = 361;
// Item 481 takes string 290 and item 484 string 293; drawing and measuring share this offset, so
// both work on the same label.
constexpr UINT kPathEffectLabelOffset = 191;  // item - 191 is its label's string
constexpr int kEffectLabelLeft = 19;
constexpr int kEffectIconLeft = 2, kEffectIconTop = 1;
constexpr int kOtherTextLeft = 4;
constexpr int16_t kFramedFillSteps = 5;
constexpr int16_t kPaletteFillSample = 245, kPaletteLineSample = 244;
constexpr int16_t kPaletteStartColour = 240, kPaletteEndColour = 241;
constexpr int16_t kNoPaletteEntry = -1;
// Both offsets bring a sample code to an arrowhead style from 1 to 9: start code 23 and end code
// 33 both give style 4.
constexpr int kArrowStartOffset = 19, kArrowEndOffset = 29;
constexpr int kRoundJoinPoints = 9;

struct ItemColours {
  COLORREF back, text;
};

// The back and text arguments are system colour indexes such as COLOR_MENU, not colours; a
// selected item ignores them and takes the highlight pair.
ItemColours ColoursOf(const DRAWITEMSTRUCT* item, int back, int text) {
  if (item->itemState & ODS_SELECTED) return {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
  return {GetSysColor(back), GetSysColor(text)};
}

void FillItem(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A pen and brush of one colour selected for the length of one sample.
struct SolidTools {
  HDC dc;
  HPEN pen;
  HBRUSH brush;
  HGDIOBJ oldPen, oldBrush;
  // The members are initialised in declaration order, so the pen and brush exist before the body
  // selects them and keeps what the DC held.
  SolidTools(HDC d, COLORREF colour)
      : dc(d), pen(CreatePen(PS_SOLID, 1, colour)), brush(CreateSolidBrush(colour)) {
    oldPen = SelectObject(dc, pen);
    oldBrush = SelectObject(dc, brush);
  }
  // The old objects go back first, because GDI must not be asked to delete a pen or brush that is
  // still selected in a DC.
  ~SolidTools() {
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  // A copy would restore and delete the same handles a second time.
  SolidTools(const SolidTools&) = delete;
  SolidTools& operator=(const SolidTools&) = delete;
};

// Shared by the combo box and the menu, which both pass codes from 420 to 426. The buffer is
// filled even when there is no pattern, since DashSamplePixels then writes zeros.
void DrawDashCode(HDC dc, const RECT& r, UINT code) {
  uint8_t pixels[kDashPatternBytes];
  DashSamplePixels(DashPatternOfCommand(uint16_t(code)), pixels);
  DrawDashSample(dc, r.left, r.top, r.right, r.bottom, pixels);
}

void DrawCentredText(HDC dc, const RECT& r, UINT stringId, COLORREF text, bool left) {
  RECT box = r;
  if (left) box.left += kOtherTextLeft;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  const char* label = LoadStringStatic(stringId);
  // DT_VCENTER takes effect only together with DT_SINGLELINE.
  DrawText(dc, label, -1, &box, (left ? DT_LEFT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE);
}

// A chevron of two strokes meeting at the top centre; the tip pointed,
// rounded or cut.
void DrawJoin(HDC dc, const RECT& r, UINT code, COLORREF colour) {
  const int h = r.bottom - r.top, w = r.right - r.left;
  const int cx = (r.left + r.right) / 2, top = r.top + h / 6, bottom = r.bottom - h / 6;
  // Never below 2, so the half thickness used for the cut and rounded tips is at least 1. A height
  // of 16 gives 4, a height of 7 gives 2.
  const int t = h / 4 > 1 ? h / 4 : 2;  // the strokes' thickness
  const int half = w / 4;
  SolidTools tools(dc, colour);
  POINT outer[kRoundJoinPoints + 4];
  int n = 0;
  outer[n++] = {cx - half, bottom};
  if (code == SC_JOIN_MITRE) {
    outer[n++] = {cx, top};
  } else if (code == SC_JOIN_BEVEL) {
    outer[n++] = {cx - t / 2, top + t / 2};
    outer[n++] = {cx + t / 2, top + t / 2};
  } else {
    // A rounded tip a seventh of the height deep, in nine points.
    const int depth = h / 7 > 1 ? h / 7 : 1;
    for (int i = 0; i < kRoundJoinPoints; ++i) {
      // Runs from minus to plus half the thickness; the drop below is a parabola, 0 at the centre
      // and the full depth at both ends. With thickness 4 and depth 2, dx goes from -2 to 2 and dy
      // is 2 at those ends.
      int dx = (i - kRoundJoinPoints / 2) * t / (kRoundJoinPoints - 1);
      int dy = depth * (dx * dx) / ((t / 2) * (t / 2) > 0 ? (t / 2) * (t / 2) : 1);
      outer[n++] = {cx + dx, top + dy};
    }
  }
  outer[n++] = {cx + half, bottom};
  outer[n++] = {cx + half - t, bottom};
  outer[n++] = {cx, top + 2 * t};
  outer[n++] = {cx - half + t, bottom};
  Polygon(dc, outer, n);
}

// A thick bar over the middle half with a thin centre line through it.
void DrawCap(HDC dc, const RECT& r, UINT code, const ItemColours& c) {
  const int w = r.right - r.left, mid = (r.top + r.bottom) / 2;
  const int barHalf = (r.bottom - r.top) / 4 > 1 ? (r.bottom - r.top) / 4 : 1;
  const int x0 = r.left + w / 4, x1 = r.right - w / 4;
  {
    SolidTools tools(dc, c.text);
    if (code == SC_CAP_ROUND)
      RoundRect(dc, x0 - barHalf, mid - barHalf, x1 + barHalf, mid + barHalf, 2 * barHalf, 2 * barHalf);
    else if (code == SC_CAP_SQUARE)
      Rectangle(dc, x0 - barHalf, mid - barHalf, x1 + barHalf, mid + barHalf);
    else
      Rectangle(dc, x0, mid - barHalf, x1, mid + barHalf);
  }
  // Drawn in the background colour so that it stands out from the bar whether or not the item is
  // selected; the second pass one row higher makes it two pixels thick.
  SolidTools line(dc, c.back);
  MoveTo(dc, x0, mid);
  LineTo(dc, x1, mid);
  MoveTo(dc, x0, mid - 1);
  LineTo(dc, x1, mid - 1);
}

void DrawArrowSample(HDC dc, const RECT& r, UINT code, COLORREF colour) {
  // One comparison is enough, as the caller has already limited the code to the start or the end
  // range.
  const bool start = code <= SC_START_ARROW_LAST;
  const short style = short(code - (start ? kArrowStartOffset : kArrowEndOffset));
  const int mid = (r.top + r.bottom) / 2, margin = (r.bottom - r.top) / 2;
  const int left = r.left + margin, right = r.right - margin;
  SolidTools tools(dc, colour);
  MoveTo(dc, left, mid);
  LineTo(dc, right, mid);
  const int32_t size = (r.bottom - r.top) / 4 > 1 ? (r.bottom - r.top) / 4 : 1;
  // A start arrowhead gets the line's two points in reverse order, right before left, so the same
  // call serves both ends.
  if (start)
    DrawLineEnd(dc, Coord(right), Coord(mid), Coord(left), Coord(mid), size, 1.0, style, kLineEndDevice);
  else
    DrawLineEnd(dc, Coord(left), Coord(mid), Coord(right), Coord(mid), size, 1.0, style, kLineEndDevice);
}

int DrawComboItem(const DRAWITEMSTRUCT* item) {
  const UINT code = UINT(item->itemData);
  HDC dc = item->hDC;
  const RECT& r = item->rcItem;
  ItemColours c = ColoursOf(item, COLOR_WINDOW, COLOR_WINDOWTEXT);
  // Called only inside a recognised branch, so a code that returns 0 leaves the item's rectangle
  // unpainted.
  auto background = [&] { FillItem(dc, r, c.back); };
  if (code == SC_NONE_TEXT || code == SC_NO_CHANGE_TEXT || code == SC_OTHER_TEXT) {
    background();
    UINT id = code == SC_NONE_TEXT ? IDS_SAMPLE_NONE : code == SC_NO_CHANGE_TEXT ? IDS_SAMPLE_NO_CHANGE : IDS_SAMPLE_OTHER;
    DrawCentredText(dc, r, id, c.text, code == SC_OTHER_TEXT);
  } else if (code >= SC_JOIN_MITRE && code <= SC_JOIN_BEVEL) {
    background();
    DrawJoin(dc, r, code, c.text);
  } else if (code >= SC_CAP_BUTT && code <= SC_CAP_SQUARE) {
    background();
    DrawCap(dc, r, code, c);
  } else if ((code >= SC_START_ARROW_FIRST && code <= SC_START_ARROW_LAST) ||
             (code >= SC_END_ARROW_FIRST && code <= SC_END_ARROW_LAST)) {
    background();
    DrawArrowSample(dc, r, code, c.text);
  } else if (code >= SC_DASH_FIRST && code <= SC_DASH_LAST) {
    background();
    DrawDashCode(dc, r, code);
  } else {
    return 0;
  }
  return 1;
}

void DrawPathEffectItem(const DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  const RECT& r = item->rcItem;
  ItemColours c = ColoursOf(item, COLOR_MENU, COLOR_MENUTEXT);
  // A disabled item that is also selected keeps the highlight text colour instead of grey.
  if ((item->itemState & (ODS_DISABLED | ODS_GRAYED)) && !(item->itemState & ODS_SELECTED))
    c.text = GetSysColor(COLOR_GRAYTEXT);
  FillItem(dc, r, c.back);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, c.text);
  const char* label = LoadStringStatic(item->itemID - kPathEffectLabelOffset);
  ExtTextOut(dc, r.left + kEffectLabelLeft, r.top, 0, nullptr, label, UINT(std::strlen(label)), nullptr);
  RegisterPathEffectIcons();
  // Icons follow the items in order: item 481 loads bitmap 3161, item 484 bitmap 3164.
  HBITMAP icon = LoadBitmap(AppInstance, MAKEINTRESOURCE(IDB_PATH_EFFECT_FIRST + item->itemID - PE_MELD));
  // The label is already drawn, so an item whose icon fails to load still shows its text.
  if (!icon) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, icon);
  BitBlt(dc, r.left + kEffectIconLeft, r.top + kEffectIconTop, kPathEffectIconSide, kPathEffectIconSide, memory, 0,
         0, SRCCOPY);
  // The bitmap has to leave the memory DC before either of them is deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(icon);
}

int DrawMenuItem(const DRAWITEMSTRUCT* item) {
  const UINT id = item->itemID;
  if (id >= kFontMenuFirst && id <= kFontMenuLast) return FontMenuItemPainter ? FontMenuItemPainter(item) : 0;
  if (id >= SC_DASH_FIRST && id <= SC_DASH_LAST) {
    ItemColours c = ColoursOf(item, COLOR_MENU, COLOR_MENUTEXT);
    FillItem(item->hDC, item->rcItem, c.back);
    DrawDashCode(item->hDC, item->rcItem, id);
    return 1;
  }
  if (id >= PE_MELD && id <= PE_PUNCH) {
    DrawPathEffectItem(item);
    return 1;
  }
  return 0;
}

void Swatch(const DRAWITEMSTRUCT* item, const uint16_t* atom, int16_t paletteIndex) {
  ColorValue colour = AtomColorValue(atom, kColorValueByte);
  DrawColorSwatch(item, &colour, 1, paletteIndex);
}

int DrawButtonItem(const DRAWITEMSTRUCT* item) {
  const AttributeState& s = CurrentAttributes;
  // False when the action is only a focus change; the cases below then return 1 without drawing.
  const bool paint = item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT);
  const int16_t fillKind = int16_t(s.fillKind), lineKind = int16_t(s.lineKind);
  switch (item->CtlID) {
    case SB_GRADIENT_SAMPLE:
    case SB_RADIAL_SAMPLE:
    case SB_PATTERN_SAMPLE:
    case SB_TEXTURE_SAMPLE: {
      // Indexed by the control id less 140, so the order must follow the button ids: button 142
      // gives index 2, the pattern kind.
      static constexpr int16_t kKinds[] = {FK_GRADIENT, FK_RADIAL, FK_PATTERN, FK_TEXTURE};
      if (paint) DrawFillSample(item, kKinds[item->CtlID - SB_GRADIENT_SAMPLE], 0, kNoPaletteEntry, FALSE);
      return 1;
    }
    case SB_FILL_FRAMED:
      if (paint) DrawFillSample(item, fillKind, kFramedFillSteps, kPaletteFillSample, TRUE);
      return 1;
    case SB_FILL_SWATCH:
      if (paint) DrawFillSample(item, fillKind, 0, kNoPaletteEntry, FALSE);
      return 1;
    case SB_LINE_FRAMED:
      if (paint) DrawLineSample(item, lineKind, kPaletteLineSample, TRUE);
      return 1;
    case SB_LINE_SWATCH:
      if (paint) DrawLineSample(item, lineKind, kNoPaletteEntry, FALSE);
      return 1;
    case SB_START_COLOUR:
      if (paint) Swatch(item, s.startColour, kPaletteStartColour);
      return 1;
    case SB_END_COLOUR:
      if (paint) Swatch(item, s.endColour, kPaletteEndColour);
      return 1;
    case SB_LINE_COLOUR:
      if (paint) Swatch(item, s.lineColour, kPaletteLineSample);
      return 1;
    case SB_TEXTURED_LINE:
      if (paint) DrawLineSample(item, FK_TEXTURE, kNoPaletteEntry, FALSE);
      return 1;
  }
  return 0;
}

}  // namespace

void DashSamplePixels(const uint8_t* dash, uint8_t* pixels) {
  // Clearing first means that an absent pattern, or one that ends early, leaves zeros in the
  // remaining places.
  for (int i = 0; i < kDashPatternBytes; ++i) pixels[i] = 0;
  if (!dash) return;
  for (int i = 0; i < kDashPatternBytes; ++i) {
    // A dash of 0 ends the pattern; a gap of 0 is no gap.
    const bool isDash = i % 2 == 0;
    // Even places are dashes and odd ones gaps, so only a zero dash stops the loop. The bytes 8,
    // 0, 1, 6, 0 become 4, 0, 1, 3 and then zeros.
    if (isDash && dash[i] == 0) break;
    // A length of one quarter point still shows as a pixel.
    pixels[i] = dash[i] == 0 ? 0 : uint8_t(dash[i] / 2 > 0 ? dash[i] / 2 : 1);
  }
}

int DrawOwnerDrawItem(const DRAWITEMSTRUCT* item) {
  // Without an item or a DC nothing can be painted, and the caller is told that the item was not
  // handled.
  if (!item || !item->hDC) return 0;
  switch (item->CtlType) {
    case ODT_MENU: return DrawMenuItem(item);
    case ODT_COMBOBOX: return DrawComboItem(item);
    case ODT_BUTTON: return DrawButtonItem(item);
  }
  return 0;
}

// Measures with the font the window's DC holds on arrival, selecting none of its own. The width
// adds the same left offset at which DrawPathEffectItem starts the label, so the two must change
// together.
void MeasurePathEffectItem(MEASUREITEMSTRUCT* item, HWND window) {
  HDC dc = GetDC(window);
  const char* label = LoadStringStatic(item->itemID - kPathEffectLabelOffset);
  SIZE extent{};
  GetTextExtentPoint(dc, label, int(std::strlen(label)), &extent);
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  ReleaseDC(window, dc);
  item->itemWidth = UINT(extent.cx + kEffectLabelLeft);
  item->itemHeight = UINT(metrics.tmHeight);
}
