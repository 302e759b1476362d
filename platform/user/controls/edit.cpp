// The "EDIT" class: a single-line field (and a multi-line one whose lines
// are separated by CR LF) with a text limit, a selection, typing, the
// cursor keys with Shift, Backspace and Delete, the clipboard commands,
// one level of undo and the EN_ notifications. EN_UPDATE comes before the
// changed text is shown, EN_CHANGE after.
//
// Positions are byte offsets in the text; the selection runs from the
// anchor to the caret, either way round.
#include "user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace user {
namespace {

// Implements a text field as a window procedure over the window's own text, with the rest of its
// state in a map keyed by window handle. EditProc hands each message to a handler; typing,
// deleting, cutting, pasting and EM_REPLACESEL all end in Replace, which applies the case styles
// and the limit, saves the undo text and notifies the parent. Handlers that move the caret update
// anchor and caret, then invalidate, and the screen changes when WM_PAINT reaches Paint. A
// notification can run parent code that destroys the window, so state must not be used after one
// without an IsWindow check.
constexpr int kDefaultLimit = 30000;
constexpr int kMargin = 2;

struct Edt {
  // Both stay within 0 to the text size. Equal values mean no selection; otherwise the caret is
  // the end that moves while the anchor holds still.
  int anchor = 0, caret = 0;
  int limit = kDefaultLimit;
  bool modified = false;
  bool focus = false;
  bool tracking = false;
  int scroll = 0;  // single line: the first character shown
  int firstLine = 0;
  HFONT font;
  char password = 0;
  // The whole text as it was before the last change, not a difference. It means something only
  // while canUndo is true.
  std::string undoText;
  bool canUndo = false;
};
// Keyed by handle value. An entry appears on first use through E and goes at WM_NCDESTROY, so a
// handle that is used again starts with default state. Adding entries for other edits leaves
// references into the map valid; erasing an entry ends those to it.
std::map<uint16_t, Edt> g_edits;

Edt& E(HWND h) { return g_edits[h.value]; }
// Like Multi and ReadOnly, needs a live window, since the result of W is used without a test.
// EditProc makes that test before it dispatches.
std::string& Text(HWND h) { return W(h)->text; }
bool Multi(HWND h) { return W(h)->style & ES_MULTILINE; }
bool ReadOnly(HWND h) { return W(h)->style & ES_READONLY; }
int SelStart(const Edt& e) { return std::min(e.anchor, e.caret); }
int SelEnd(const Edt& e) { return std::max(e.anchor, e.caret); }

// The mask has one character for each byte of the text, so offsets measured in the shown string
// are also offsets in the real text. A multi-line edit is drawn unmasked.
std::string Shown(HWND h) {
  const Edt& e = E(h);
  if (e.password && !Multi(h)) return std::string(Text(h).size(), e.password);
  return Text(h);
}

// The lines of a multi-line text: start offsets and lengths.
struct LineSpan {
  int start, len;
};
// Runs one step past the last character so that the final line is stored too. "ab\r\ncd" gives
// {0,2} and {4,2}: the CR and LF belong to no line. An empty text gives one line {0,0}, so the
// result is never empty, and PosFromPoint relies on that.
std::vector<LineSpan> Lines(const std::string& s) {
  std::vector<LineSpan> out;
  int start = 0;
  for (int i = 0; i <= static_cast<int>(s.size()); ++i) {
    if (i == static_cast<int>(s.size()) || s[static_cast<size_t>(i)] == '\n') {
      int end = i;
      if (end > start && s[static_cast<size_t>(end - 1)] == '\r') --end;
      out.push_back({start, end - start});
      start = i + 1;
    }
  }
  return out;
}

// At least 1, because PosFromPoint divides by it.
int LineHeight(HDC dc) {
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  return std::max<int>(1, tm.tmHeight);
}

// An empty or reversed range measures 0, so a caret to the left of the first shown character adds
// no width.
int Width(HDC dc, const std::string& s, int from, int to) {
  if (to <= from) return 0;
  SIZE sz{};
  GetTextExtentPoint(dc, s.c_str() + from, to - from, &sz);
  return sz.cx;
}

// The caller must give the DC back with ReleaseDC. The font has to be the one Paint selects, or
// measured positions would not match the drawn text.
HDC FontDc(HWND h) {
  HDC dc = GetDC(h);
  if (E(h).font) SelectObject(dc, E(h).font);
  return dc;
}

// Keeps the caret inside the shown part of a single line.
void ScrollToCaret(HWND h) {
  Edt& e = E(h);
  if (Multi(h)) return;
  if (!(W(h)->style & ES_AUTOHSCROLL)) {
    e.scroll = 0;
    return;
  }
  RECT r;
  GetClientRect(h, &r);
  // The loop below leaves one pixel for the caret bar. With a client width of 100, avail is 96 and
  // the text before the caret may take 95, so in left-aligned text the bar sits at x = 97, just
  // inside the right margin.
  int avail = std::max(1, static_cast<int>(r.right) - 2 * kMargin);
  HDC dc = FontDc(h);
  std::string s = Shown(h);
  // Going left jumps a little further than needed, so that some text before the caret can be seen:
  // with scroll 10 and caret 9, scroll becomes 5.
  if (e.caret < e.scroll) e.scroll = std::max(0, e.caret - 4);
  while (e.scroll < e.caret && Width(dc, s, e.scroll, e.caret) > avail - 1) ++e.scroll;
  ReleaseDC(h, dc);
}

void Paint(HWND h, HDC dc) {
  Edt& e = E(h);
  Wnd* w = W(h);
  if (e.font) SelectObject(dc, e.font);
  RECT r;
  GetClientRect(h, &r);
  HBRUSH bg = ControlColor(h, dc, CTLCOLOR_EDIT);
  FillRect(dc, &r, bg);
  std::string s = Shown(h);
  int lh = LineHeight(dc);
  // The colours are read only after ControlColor, because that call may set them in the DC.
  // drawRun changes them for each run, so the originals are kept here.
  COLORREF text = (w->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
  COLORREF back = GetBkColor(dc);
  bool showSel = e.focus || (w->style & ES_NOHIDESEL);
  int s0 = SelStart(e), s1 = SelEnd(e);
  // Clamping the selection to the drawn range makes runs outside it empty. For 0 to 10 with 3 to 6
  // selected the cuts are 0, 3, 6, 10; with drawing starting at 5 they are 5, 5, 6, 10 and the
  // first run is skipped. x is a copy that moves on by each run's width.
  auto drawRun = [&](int x, int y, int from, int to) {
    // Up to three runs: before, inside and after the selection.
    int cuts[4] = {from, std::clamp(s0, from, to), std::clamp(s1, from, to), to};
    for (int k = 0; k < 3; ++k) {
      int a = cuts[k], b = cuts[k + 1];
      if (b <= a) continue;
      bool sel = showSel && k == 1;
      SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
      SetBkColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHT) : back);
      SetBkMode(dc, sel ? OPAQUE : TRANSPARENT);
      TextOut(dc, x, y, s.c_str() + a, b - a);
      x += Width(dc, s, a, b);
    }
  };
  int caretX = -1, caretY = 0;
  if (!Multi(h)) {
    int y = std::max(0, (static_cast<int>(r.bottom) - lh) / 2);
    if (w->style & WS_BORDER) y = 1;
    int x = kMargin;
    int tw = Width(dc, s, e.scroll, static_cast<int>(s.size()));
    UINT align = w->style & 3;
    // Never starts left of the margin, so text that is too wide falls back to left alignment. At
    // width 100, text 30 wide starts at 68 when right-aligned and at 35 when centred.
    if (align == ES_RIGHT) x = std::max(kMargin, static_cast<int>(r.right) - kMargin - tw);
    else if (align == ES_CENTER) x = std::max(kMargin, (static_cast<int>(r.right) - tw) / 2);
    drawRun(x, y, e.scroll, static_cast<int>(s.size()));
    caretX = x + Width(dc, s, e.scroll, e.caret);
    caretY = y;
  } else {
    std::vector<LineSpan> lines = Lines(s);
    int y = 0;
    for (size_t i = static_cast<size_t>(std::max(0, e.firstLine)); i < lines.size() && y < r.bottom; ++i) {
      drawRun(kMargin, y, lines[i].start, lines[i].start + lines[i].len);
      if (e.caret >= lines[i].start && e.caret <= lines[i].start + lines[i].len) {
        caretX = kMargin + Width(dc, s, lines[i].start, e.caret);
        caretY = y;
      }
      y += lh;
    }
  }
  // The caret is a one-pixel bar made by inverting what is already drawn, so it must come after
  // the text. caretX is still -1 when the caret's line was not drawn.
  if (e.focus && caretX >= 0 && s0 == s1) {
    RECT c{caretX, caretY, caretX + 1, caretY + lh};
    InvertRect(dc, &c);
  }
  SetBkMode(dc, TRANSPARENT);
}

// Only marks the window for painting; the erase flag is FALSE because Paint fills the background
// itself.
void Redraw(HWND h) {
  if (ReallyVisible(h)) InvalidateRect(h, nullptr, FALSE);
}

// A single line keeps nothing after a line break.
void CutAtLineBreak(std::string& s) {
  size_t nl = s.find_first_of("\r\n");
  if (nl != std::string::npos) s.resize(nl);
}

// Replaces the selection; false when the limit leaves no room.
bool Replace(HWND h, const std::string& with, bool notify) {
  Edt& e = E(h);
  std::string& t = Text(h);
  int s0 = SelStart(e), s1 = SelEnd(e);
  std::string in = with;
  DWORD style = W(h)->style;
  for (char& c : in) {
    // The casts to unsigned char matter: toupper and tolower are undefined for negative char
    // values other than EOF.
    if (style & ES_UPPERCASE) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (style & ES_LOWERCASE) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  }
  if (!(style & ES_MULTILINE)) CutAtLineBreak(in);
  // The selected bytes are about to go, so they count as free. With limit 10, 8 bytes of text and
  // 3 selected, room is 10 - (8 - 3) = 5. OnSetText does not apply the limit, so room can be
  // negative: limit 5 with 8 bytes and no selection gives -3, which is treated as 0 below.
  int room = e.limit - (static_cast<int>(t.size()) - (s1 - s0));
  bool cut = false;
  if (static_cast<int>(in.size()) > room) {
    in.resize(static_cast<size_t>(std::max(0, room)));
    cut = true;
  }
  // Nothing to insert and nothing to remove: return before the undo text is overwritten, so that
  // the last real change can still be undone.
  if (in.empty() && s0 == s1) {
    if (cut && notify) NotifyParent(h, EN_MAXTEXT);
    return !cut;
  }
  e.undoText = t;
  e.canUndo = true;
  t.replace(static_cast<size_t>(s0), static_cast<size_t>(s1 - s0), in);
  e.anchor = e.caret = s0 + static_cast<int>(in.size());
  e.modified = true;
  ScrollToCaret(h);
  // The text and caret are already final here, so a parent that reads them in its handler sees the
  // new state. That handler may also destroy the window, hence the check before anything else
  // touches it.
  if (notify) NotifyParent(h, EN_UPDATE);
  if (!IsWindow(h)) return false;
  Redraw(h);
  if (notify) NotifyParent(h, EN_CHANGE);
  if (cut && notify && IsWindow(h)) NotifyParent(h, EN_MAXTEXT);
  return !cut;
}

// A negative or too large end means the end of the text. The two may come in reverse: start 5 and
// end 2 puts the anchor at 5 and the caret at 2.
void SetSel(HWND h, int start, int end) {
  Edt& e = E(h);
  int n = static_cast<int>(Text(h).size());
  // A start of -1 takes the selection away (the caret stays put).
  if (start < 0) {
    e.anchor = e.caret;
  } else {
    if (end < 0 || end > n) end = n;
    if (start > n) start = n;
    e.anchor = start;
    e.caret = end;
  }
  ScrollToCaret(h);
  Redraw(h);
}

int PosFromPoint(HWND h, int x, int y) {
  Edt& e = E(h);
  std::string s = Shown(h);
  HDC dc = FontDc(h);
  int from = e.scroll, to = static_cast<int>(s.size());
  if (Multi(h)) {
    std::vector<LineSpan> lines = Lines(s);
    int li = std::clamp(e.firstLine + y / LineHeight(dc), 0, static_cast<int>(lines.size()) - 1);
    from = lines[static_cast<size_t>(li)].start;
    to = from + lines[static_cast<size_t>(li)].len;
  }
  int pos = from;
  int px = kMargin;
  while (pos < to) {
    int cw = Width(dc, s, pos, pos + 1);
    // The middle of each character decides which side of it the position falls on. For a first
    // character 8 wide, drawn from 2, x = 5 gives the position before it and x = 6 the one after.
    if (px + cw / 2 > x) break;
    px += cw;
    ++pos;
  }
  ReleaseDC(h, dc);
  return pos;
}

bool IsWordChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void KeyDown(HWND h, WPARAM vk) {
  Edt& e = E(h);
  std::string& t = Text(h);
  int n = static_cast<int>(t.size());
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int to = e.caret;
  // The edit field of a combo box leaves the list keys to the combo.
  bool listKey = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_F4 ||
                 vk == VK_RETURN || vk == VK_ESCAPE;
  if (listKey && IsClass(W(h)->parent, "COMBOBOX")) {
    Send(W(h)->parent, WM_KEYDOWN, vk, 0);
    return;
  }
  switch (vk) {
    case VK_LEFT:
      // Without Shift, a selection collapses to its left end and the caret goes no further. With
      // Ctrl, the caret skips non-word characters and then the word: in "one two" it goes from 7
      // to 4, then to 0.
      if (!shift && e.anchor != e.caret) to = SelStart(e);
      else if (ctrl) {
        while (to > 0 && !IsWordChar(t[static_cast<size_t>(to - 1)])) --to;
        while (to > 0 && IsWordChar(t[static_cast<size_t>(to - 1)])) --to;
      } else if (to > 0) {
        --to;
        // CR LF counts as one step, so the caret does not stop between the two. In "ab\r\ncd" Left
        // goes from 4 to 2, and Right from 2 to 4.
        if (to > 0 && t[static_cast<size_t>(to)] == '\n' && t[static_cast<size_t>(to - 1)] == '\r') --to;
      }
      break;
    case VK_RIGHT:
      if (!shift && e.anchor != e.caret) to = SelEnd(e);
      else if (ctrl) {
        while (to < n && IsWordChar(t[static_cast<size_t>(to)])) ++to;
        while (to < n && !IsWordChar(t[static_cast<size_t>(to)])) ++to;
      } else if (to < n) {
        ++to;
        if (to < n && t[static_cast<size_t>(to - 1)] == '\r' && t[static_cast<size_t>(to)] == '\n') ++to;
      }
      break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n; break;
    case VK_DELETE:
      if (ReadOnly(h)) return;
      if (shift) {
        Send(h, WM_CUT, 0, 0);
        return;
      }
      if (e.anchor == e.caret) {
        if (e.caret >= n) return;
        // With no selection, the anchor is moved past the next character so that Replace has
        // something to delete. At a CR with a byte after it, it covers two bytes.
        e.anchor = e.caret + ((e.caret + 1 < n && t[static_cast<size_t>(e.caret)] == '\r') ? 2 : 1);
      }
      Replace(h, "", true);
      return;
    case VK_INSERT:
      if (ctrl) Send(h, WM_COPY, 0, 0);
      else if (shift) Send(h, WM_PASTE, 0, 0);
      return;
    default: return;
  }
  e.caret = to;
  // With Shift the anchor stays behind, which starts or extends the selection.
  if (!shift) e.anchor = to;
  ScrollToCaret(h);
  Redraw(h);
}

void Char(HWND h, int c) {
  Edt& e = E(h);
  if (ReadOnly(h)) return;
  if (c == 8) {
    if (e.anchor == e.caret) {
      if (e.caret == 0) return;
      std::string& t = Text(h);
      // Backspace selects what lies before the caret and lets Replace remove it; a CR LF pair goes
      // as a whole, so no lone CR is left behind.
      e.anchor = e.caret - ((e.caret >= 2 && t[static_cast<size_t>(e.caret - 1)] == '\n' &&
                             t[static_cast<size_t>(e.caret - 2)] == '\r')
                                ? 2
                                : 1);
    }
    Replace(h, "", true);
    return;
  }
  // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V is 22, X is 24 and
  // Z is 26.
  if (c == 3) return void(Send(h, WM_COPY, 0, 0));
  if (c == 22) return void(Send(h, WM_PASTE, 0, 0));
  if (c == 24) return void(Send(h, WM_CUT, 0, 0));
  if (c == 26) return void(Send(h, WM_UNDO, 0, 0));
  if (c == '\r' && Multi(h)) {
    Replace(h, "\r\n", true);
    return;
  }
  if (c < 32 && c != '\t') return;
  if (c == '\t' && !Multi(h)) return;
  if (!Replace(h, std::string(1, static_cast<char>(c)), true)) MessageBeep(0);
}

void CopySelection(HWND h) {
  Edt& e = E(h);
  // A masked field gives nothing to the clipboard, since the copy below would hold the real text.
  if (e.anchor == e.caret || e.password) return;
  std::string s = Text(h).substr(static_cast<size_t>(SelStart(e)), static_cast<size_t>(SelEnd(e) - SelStart(e)));
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(s.size() + 1));
  if (!g) return;
  char* p = static_cast<char*>(GlobalLock(g));
  std::memcpy(p, s.c_str(), s.size() + 1);
  GlobalUnlock(g);
  if (!OpenClipboard(h)) {
    // The block is still ours when the clipboard can't be opened. Once SetClipboardData has taken
    // it, it belongs to the clipboard and must not be freed here.
    GlobalFree(g);
    return;
  }
  EmptyClipboard();
  SetClipboardData(CF_TEXT, g);
  CloseClipboard();
}

void Paste(HWND h) {
  if (ReadOnly(h)) return;
  if (!OpenClipboard(h)) return;
  HANDLE g = GetClipboardData(CF_TEXT);
  std::string s;
  if (g) {
    const char* p = static_cast<const char*>(GlobalLock(HGLOBAL(g.value)));
    DWORD n = GlobalSize(HGLOBAL(g.value));
    // The block's size bounds the search for the terminator, as the data may come without one. The
    // text is copied because p is only good while the block is locked.
    if (p) s.assign(p, strnlen(p, n));
    GlobalUnlock(HGLOBAL(g.value));
  }
  // Closed before Replace, whose notifications run parent code that may want the clipboard itself.
  CloseClipboard();
  if (!s.empty()) Replace(h, s, true);
}

// A negative line asks for the line that holds the caret; a line past the last gives -1.
int LineIndex(HWND h, int line) {
  std::vector<LineSpan> lines = Lines(Text(h));
  if (line < 0) {
    int c = E(h).caret;
    for (const LineSpan& l : lines)
      if (c >= l.start && c <= l.start + l.len) return l.start;
    return 0;
  }
  return line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)].start : -1;
}

int LineFromChar(HWND h, int pos) {
  if (pos < 0) pos = SelStart(E(h));
  std::vector<LineSpan> lines = Lines(Text(h));
  for (size_t i = 0; i < lines.size(); ++i)
    if (pos <= lines[i].start + lines[i].len) return static_cast<int>(i);
  return static_cast<int>(lines.size()) - 1;
}

// ---- Messages -------------------------------------------------------------------------------
// One function per message; EditProc only dispatches.

int PosFromLParam(HWND h, LPARAM lParam) {
  // The coordinates are signed words, because a captured mouse can be left of or above the window:
  // 0xFFFB must become -5, not 65531.
  return PosFromPoint(h, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
}

LRESULT OnNcCreate(HWND h, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(h);
  LRESULT r = DefWindowProc(h, WM_NCCREATE, wParam, lParam);
  Edt& e = E(h);
  if (w->style & ES_PASSWORD) e.password = '*';
  if (!(w->style & ES_MULTILINE)) CutAtLineBreak(w->text);
  return r;
}

LRESULT OnGetDlgCode(HWND h, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(h);
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
  // A combo's edit wants what the combo wants (Enter and Esc while its
  // list is down).
  if (IsClass(w->parent, "COMBOBOX")) code |= Send(w->parent, WM_GETDLGCODE, wParam, lParam) & DLGC_WANTMESSAGE;
  return code;
}

LRESULT OnSetText(HWND h, LPARAM lParam) {
  Edt& e = E(h);
  const char* s = reinterpret_cast<const char*>(lParam);
  std::string v = s ? s : "";
  // The line-break rule of Replace has to be repeated here, as this path writes the text directly.
  if (!Multi(h)) CutAtLineBreak(v);
  Text(h) = v;
  e.anchor = e.caret = 0;
  e.scroll = e.firstLine = 0;
  e.modified = false;
  // The kept text belongs to the contents just replaced, so undo must not bring it back.
  e.canUndo = false;
  NotifyParent(h, EN_UPDATE);
  if (!IsWindow(h)) return TRUE;
  Redraw(h);
  NotifyParent(h, EN_CHANGE);
  return TRUE;
}

LRESULT OnSetFont(HWND h, WPARAM wParam, LPARAM lParam) {
  E(h).font = HFONT(static_cast<uint16_t>(wParam));
  if (LOWORD(lParam)) Redraw(h);
  return 0;
}

LRESULT OnSetFocus(HWND h) {
  E(h).focus = true;
  Redraw(h);
  NotifyParent(h, EN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND h) {
  Edt& e = E(h);
  e.focus = false;
  // Losing the focus ends a drag. The capture is released only if this window still has it, so
  // another window's capture is left alone.
  if (e.tracking && GetCapture() == h) ReleaseCapture();
  e.tracking = false;
  Redraw(h);
  NotifyParent(h, EN_KILLFOCUS);
  return 0;
}

LRESULT OnEnable(HWND h) {
  Redraw(h);
  return 0;
}

LRESULT OnLButtonDown(HWND h, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != h) SetFocus(h);
  // Setting the focus sends notifications, and the parent may destroy the window in them. The
  // state is therefore looked up only after this check.
  if (!IsWindow(h)) return 0;
  Edt& e = E(h);
  int pos = PosFromLParam(h, lParam);
  e.caret = pos;
  if (!(wParam & MK_SHIFT)) e.anchor = pos;
  e.tracking = true;
  // Capture keeps the mouse moves and the button release coming here even when the pointer leaves
  // the window.
  SetCapture(h);
  Redraw(h);
  return 0;
}

LRESULT OnMouseMove(HWND h, LPARAM lParam) {
  Edt& e = E(h);
  if (!e.tracking) return 0;
  e.caret = PosFromLParam(h, lParam);
  ScrollToCaret(h);
  Redraw(h);
  return 0;
}

LRESULT OnLButtonUp(HWND h) {
  Edt& e = E(h);
  if (e.tracking) {
    e.tracking = false;
    ReleaseCapture();
  }
  return 0;
}

// A double click selects the word under the pointer.
LRESULT OnLButtonDblClk(HWND h, LPARAM lParam) {
  Edt& e = E(h);
  const std::string& t = Text(h);
  int pos = PosFromLParam(h, lParam);
  // Grows both ways from the clicked position: in "foo bar", 5 selects 4 to 7. With no word
  // character on either side the selection is empty.
  int a = pos, b = pos;
  while (a > 0 && IsWordChar(t[static_cast<size_t>(a - 1)])) --a;
  while (b < static_cast<int>(t.size()) && IsWordChar(t[static_cast<size_t>(b)])) ++b;
  e.anchor = a;
  e.caret = b;
  Redraw(h);
  return 0;
}

LRESULT OnSysKeyDown(HWND h, WPARAM wParam, LPARAM lParam) {
  // Alt+Down and Alt+Up open and close a combo's list.
  HWND parent = W(h)->parent;
  if ((wParam == VK_DOWN || wParam == VK_UP) && IsClass(parent, "COMBOBOX"))
    return Send(parent, WM_SYSKEYDOWN, wParam, lParam);
  return DefWindowProc(h, WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT OnCut(HWND h) {
  CopySelection(h);
  if (!ReadOnly(h)) Replace(h, "", true);
  return 0;
}

LRESULT OnClear(HWND h) {
  if (!ReadOnly(h)) Replace(h, "", true);
  return 0;
}

// The one level of undo swaps the text with the one kept before the last
// change, so a second undo takes the first back.
LRESULT OnUndo(HWND h) {
  Edt& e = E(h);
  if (!e.canUndo) return FALSE;
  std::string& text = Text(h);
  std::string now = text;
  text = e.undoText;
  e.undoText = now;
  // The old offsets may lie beyond the end of the swapped text, so the caret goes to its end.
  e.anchor = e.caret = static_cast<int>(text.size());
  ScrollToCaret(h);
  NotifyParent(h, EN_UPDATE);
  Redraw(h);
  NotifyParent(h, EN_CHANGE);
  return TRUE;
}

LRESULT OnGetSel(HWND h) {
  Edt& e = E(h);
  // Start in the low word, end in the high word: a selection from 3 to 7 returns 0x00070003.
  return MAKELONG(SelStart(e), SelEnd(e));
}

LRESULT OnSetSel(HWND h, LPARAM lParam) {
  int start = static_cast<int16_t>(LOWORD(lParam));
  // An end of 0xFFFF becomes -1, which SetSel takes as the end of the text, so an lParam of
  // 0xFFFF0000 selects everything.
  int end = HIWORD(lParam) == 0xFFFF ? -1 : static_cast<int>(HIWORD(lParam));
  SetSel(h, start, end);
  return 0;
}

LRESULT OnReplaceSel(HWND h, LPARAM lParam) {
  const char* s = reinterpret_cast<const char*>(lParam);
  // There is no read-only test here, unlike typing and pasting, so a program can still change a
  // read-only field. Null text deletes the selection.
  Replace(h, s ? s : "", true);
  return 0;
}

LRESULT OnLimitText(HWND h, WPARAM wParam) {
  int n = static_cast<int>(static_cast<uint16_t>(wParam));
  // Zero asks for the largest limit, 65534 bytes. Text already longer than a new limit is not
  // shortened.
  E(h).limit = n ? n : 0xFFFE;
  return 0;
}

LRESULT OnSetModify(HWND h, WPARAM wParam) {
  E(h).modified = wParam != 0;
  return 0;
}

LRESULT OnSetPasswordChar(HWND h, WPARAM wParam) {
  E(h).password = static_cast<char>(wParam);
  Redraw(h);
  return 0;
}

LRESULT OnSetReadOnly(HWND h, WPARAM wParam) {
  Wnd* w = W(h);
  if (wParam) w->style |= ES_READONLY;
  else w->style &= ~ES_READONLY;
  return TRUE;
}

// The length leaves out the line break. The argument is a position, not a line number: 5 in
// "ab\r\ncd" gives 2, the length of "cd". A position past the end gives 0.
LRESULT OnLineLength(HWND h, WPARAM wParam) {
  std::vector<LineSpan> lines = Lines(Text(h));
  int pos = static_cast<int16_t>(wParam);
  if (pos < 0) pos = SelStart(E(h));
  for (const LineSpan& l : lines)
    if (pos <= l.start + l.len) return l.len;
  return 0;
}

// The first word of the buffer holds its size; the line is not
// terminated.
LRESULT OnGetLine(HWND h, WPARAM wParam, LPARAM lParam) {
  auto* buf = reinterpret_cast<char*>(lParam);
  if (!buf) return 0;
  WORD size;
  // The size must be read before the line overwrites it, so the buffer needs at least two bytes.
  // memcpy is used because the buffer may not be aligned for a WORD.
  std::memcpy(&size, buf, 2);
  const std::string& text = Text(h);
  std::vector<LineSpan> lines = Lines(text);
  size_t li = static_cast<size_t>(static_cast<uint16_t>(wParam));
  if (!Multi(h)) li = 0;
  if (li >= lines.size()) return 0;
  int n = std::min<int>(size, lines[li].len);
  std::memcpy(buf, text.data() + lines[li].start, static_cast<size_t>(n));
  return n;
}

// A single line answers with its first shown character instead of a line number.
LRESULT OnGetFirstVisibleLine(HWND h) { return Multi(h) ? E(h).firstLine : E(h).scroll; }

LRESULT OnGetRect(HWND h, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (r) {
    GetClientRect(h, r);
    InflateRect(r, -kMargin, 0);
  }
  return 0;
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!W(hwnd)) return 0;
  switch (msg) {
    case WM_NCCREATE: return OnNcCreate(hwnd, wParam, lParam);
    case WM_GETDLGCODE: return OnGetDlgCode(hwnd, wParam, lParam);
    case WM_PAINT: return PaintControl(hwnd, Paint);
    // Reports the background as erased, because Paint fills the client area; erasing here as well
    // would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: return OnSetText(hwnd, lParam);
    case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
    case WM_GETFONT: return E(hwnd).font.value;
    case WM_SETFOCUS: return OnSetFocus(hwnd);
    case WM_KILLFOCUS: return OnKillFocus(hwnd);
    case WM_ENABLE: return OnEnable(hwnd);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, lParam);
    case WM_LBUTTONUP: return OnLButtonUp(hwnd);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(hwnd, lParam);
    case WM_KEYDOWN: KeyDown(hwnd, wParam); return 0;
    case WM_SYSKEYDOWN: return OnSysKeyDown(hwnd, wParam, lParam);
    case WM_CHAR: Char(hwnd, static_cast<int>(wParam)); return 0;
    case WM_CUT: return OnCut(hwnd);
    case WM_COPY: CopySelection(hwnd); return 0;
    case WM_PASTE: Paste(hwnd); return 0;
    case WM_CLEAR: return OnClear(hwnd);
    case EM_UNDO:
    case WM_UNDO: return OnUndo(hwnd);
    case EM_CANUNDO: return E(hwnd).canUndo;
    case EM_EMPTYUNDOBUFFER: E(hwnd).canUndo = false; return 0;
    case EM_GETSEL: return OnGetSel(hwnd);
    case EM_SETSEL: return OnSetSel(hwnd, lParam);
    case EM_REPLACESEL: return OnReplaceSel(hwnd, lParam);
    case EM_LIMITTEXT: return OnLimitText(hwnd, wParam);
    case EM_GETMODIFY: return E(hwnd).modified;
    case EM_SETMODIFY: return OnSetModify(hwnd, wParam);
    case EM_SETPASSWORDCHAR: return OnSetPasswordChar(hwnd, wParam);
    case EM_SETREADONLY: return OnSetReadOnly(hwnd, wParam);
    case EM_GETLINECOUNT: return static_cast<LRESULT>(Lines(Text(hwnd)).size());
    case EM_LINEINDEX: return LineIndex(hwnd, static_cast<int16_t>(wParam));
    case EM_LINEFROMCHAR: return LineFromChar(hwnd, static_cast<int16_t>(wParam));
    case EM_LINELENGTH: return OnLineLength(hwnd, wParam);
    case EM_GETLINE: return OnGetLine(hwnd, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE: return OnGetFirstVisibleLine(hwnd);
    case EM_GETRECT: return OnGetRect(hwnd, lParam);
    // Drops the state last, then still lets DefWindowProc finish the message.
    case WM_NCDESTROY: g_edits.erase(hwnd.value); break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace user
