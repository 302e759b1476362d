// The text seam: captions, message boxes and DrawText draw text through a
// routine that the GDI's text output can replace. The built-in routine
// draws nothing and measures a fixed cell of the system font's size, so
// layouts come out right before any font exists.
#include "user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace user {
namespace {

constexpr int kCellWidth = 7;
constexpr int kCellHeight = 16;

int BuiltinDraw(HDC, int, int, const char*, int count) { return count * kCellWidth; }
SIZE BuiltinExtent(HDC, const char*, int count) { return SIZE{count * kCellWidth, kCellHeight}; }

UserTextRoutine g_draw = BuiltinDraw;
UserTextExtentRoutine g_extent = BuiltinExtent;

// The text without its "&" prefixes ("&&" is one ampersand).
std::string StripPrefixes(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (s[i] == '&' && i + 1 < n) ++i;
    out.push_back(s[i]);
  }
  return out;
}

}  // namespace

int DrawTextLine(HDC dc, int x, int y, const char* text, int count) { return g_draw(dc, x, y, text, count); }
SIZE TextExtent(HDC dc, const char* text, int count) { return g_extent(dc, text, count); }
int TextHeight() { return g_extent(HDC(), "X", 1).cy; }

}  // namespace user

using namespace user;

void UserSetTextRoutines(UserTextRoutine draw, UserTextExtentRoutine extent) {
  g_draw = draw ? draw : BuiltinDraw;
  g_extent = extent ? extent : BuiltinExtent;
}

int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  if (!text || !rect) return 0;
  int n = count < 0 ? static_cast<int>(std::strlen(text)) : count;
  // Break into lines: at line breaks, and with DT_WORDBREAK where a word
  // would pass the right edge.
  std::vector<std::string> lines;
  std::string all = (format & DT_NOPREFIX) ? std::string(text, static_cast<size_t>(n)) : StripPrefixes(text, n);
  if (format & DT_EXPANDTABS) {
    std::string t;
    for (char c : all) {
      if (c == '\t') t.append(8 - t.size() % 8, ' ');
      else t.push_back(c);
    }
    all = t;
  }
  int width = rect->right - rect->left;
  size_t i = 0;
  while (i <= all.size()) {
    size_t end = all.find_first_of("\r\n", i);
    if (format & DT_SINGLELINE) end = std::string::npos;
    std::string line = all.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (format & DT_SINGLELINE) {
      for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    }
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      while (TextExtent(dc, line.c_str(), static_cast<int>(line.size())).cx > width) {
        size_t cut = line.size();
        while (cut > 0 && TextExtent(dc, line.c_str(), static_cast<int>(cut)).cx > width) --cut;
        size_t space = line.rfind(' ', cut);
        size_t at = space != std::string::npos && space > 0 ? space : std::max<size_t>(cut, 1);
        lines.push_back(line.substr(0, at));
        line = line.substr(at < line.size() && line[at] == ' ' ? at + 1 : at);
      }
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    i = end + ((all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ? 2 : 1);
  }
  int lineHeight = TextExtent(dc, "X", 1).cy;
  int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int wmax = 0;
    for (const std::string& l : lines) wmax = std::max(wmax, TextExtent(dc, l.c_str(), static_cast<int>(l.size())).cx);
    rect->right = rect->left + wmax;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  int saved = SaveDC(dc);
  if (!(format & DT_NOCLIP)) IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  for (const std::string& l : lines) {
    int w = TextExtent(dc, l.c_str(), static_cast<int>(l.size())).cx;
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    DrawTextLine(dc, x, y, l.c_str(), static_cast<int>(l.size()));
    y += lineHeight;
  }
  RestoreDC(dc, saved);
  return height;
}

void DrawFocusRect(HDC dc, const RECT* r) {
  if (!r) return;
  // A dotted frame drawn by XOR, so that a second call removes it.
  int rop = SetROP2(dc, R2_NOT);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r->left, r->top, r->right, r->bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SetROP2(dc, rop);
}
