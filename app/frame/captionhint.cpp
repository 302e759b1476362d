/*
 * Draws one-line hints over a window's caption and puts the title back. ShowFrameCaptionHint
 * decides whether the frame may show a hint and runs the restore timer; DrawCaptionHint resolves
 * the number through MapHint, gets the words from HintText and paints them with PaintHint. The
 * number on show is kept in hint.shown, which stops repeated drawing and is the base for the
 * "next" request. The window's own text is not replaced by a hint, so restoring the title only has
 * to set that same text again.
 */
#include "app/frame/captionhint.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/viewtable.h"

// Null until an owner installs it; HintText then shows the prefix with no name.
const char* (*CaptionHintRecentFile)(int16_t index);

namespace {

constexpr int16_t kHintBlank = -1;
constexpr int16_t kHintNext = -2;
// A recent file's hint leaves no record of being shown, so the next one
// is drawn whatever it is.
constexpr int16_t kNoHintShown = INT16_MIN;
constexpr int16_t kFirstRecentFileHint = 114;
constexpr int16_t kLastRecentFileHint = 123;
constexpr int16_t kSelectionToolHint = 0;
constexpr int16_t kPatternWindowHint = IDS_HINT_PATTERN_WINDOW - IDS_HINT_BASE;
constexpr int16_t kSymbolWindowHint = IDS_HINT_SYMBOL_WINDOW - IDS_HINT_BASE;
constexpr int16_t kSymbolWindowSlot = 6;
constexpr int16_t kPatternWindowSlot = 7;
constexpr int kHintChars = 256;
constexpr int kRecentFileChars = 80;
constexpr int kTitleChars = 256;
constexpr char kToolEscape[] = "\\ch";
constexpr int kToolEscapeChars = 3;
constexpr char kHintFontFace[] = "System";

struct CaptionHintState {
  int16_t shown;
  LOGFONT toolFont;
  bool haveToolFont;
};
// Starts as if the title had just been restored, so a restore request before the first hint does
// nothing.
CaptionHintState hint{kHintRestoreTitle, LOGFONT{}, false};

int16_t MapHint(int16_t n) {
  // With hint 5 shown this gives 6. From the title (-3) it gives -2, and after a recent file's
  // hint INT16_MIN + 1; HintText refuses both, so DrawCaptionHint restores the title.
  if (n == kHintNext) return static_cast<int16_t>(hint.shown + 1);
  if (n == kSelectionToolHint && CurrentViewSlot == kPatternWindowSlot) return kPatternWindowHint;
  if (n == kSelectionToolHint && CurrentViewSlot == kSymbolWindowSlot) return kSymbolWindowHint;
  return n;
}

bool IsRecentFileHint(int16_t n) { return n >= kFirstRecentFileHint && n <= kLastRecentFileHint; }

// The hint's text; false when its string does not exist.
bool HintText(int16_t n, char* text, int size) {
  RegisterProgramStrings();
  text[0] = 0;
  // Empty text counts as success: PaintHint still fills the caption strip, which hides the title.
  if (n == kHintBlank) return true;
  if (n < 0) return false;
  if (IsRecentFileHint(n)) {
    char prefix[kHintChars];
    if (!LoadString(AppInstance, IDS_HINT_RECENT_FILE, prefix, sizeof prefix)) return false;
    // Hint 116 asks for index 2. A null name is shown as an empty one.
    const char* name = CaptionHintRecentFile ? CaptionHintRecentFile(int16_t(n - kFirstRecentFileHint)) : "";
    std::snprintf(text, size, "%s%.*s", prefix, kRecentFileChars, name ? name : "");
    return true;
  }
  return LoadString(AppInstance, IDS_HINT_BASE + static_cast<UINT>(n), text, size) > 0;
}

// Between the system-menu box and the minimize and maximize boxes.
RECT CaptionRect(HWND window) {
  // Only the width is taken from the screen rectangle; the result is relative to the window's top
  // left corner, as a window DC needs. With a width of 640, a frame of 4 and boxes of 18, left is
  // 4 + 1 + 18 = 23 and right is 640 - 4 - 1 - 36 - 1 = 598.
  RECT w;
  GetWindowRect(window, &w);
  const int frameX = GetSystemMetrics(SM_CXFRAME), box = GetSystemMetrics(SM_CXSIZE);
  RECT r;
  r.left = frameX + 1 + box;
  r.top = GetSystemMetrics(SM_CYFRAME);
  r.right = (w.right - w.left) - frameX - 1 - 2 * box - 1;
  r.bottom = r.top + GetSystemMetrics(SM_CYCAPTION) - 3;
  return r;
}

// The caller owns the font and must delete it; a null result makes DrawHintText use the stock
// font.
HFONT MakeHintFont() {
  LOGFONT f{};
  f.lfHeight = static_cast<int16_t>(GetSystemMetrics(SM_CYMENU));
  f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", kHintFontFace);
  return CreateFontIndirect(&f);
}

int TextWidth(HDC dc, const char* text, int count) {
  SIZE size{};
  GetTextExtentPoint(dc, text, count, &size);
  return size.cx;
}

int TextHeight(HDC dc) {
  SIZE size{};
  GetTextExtentPoint(dc, "M", 1, &size);
  return size.cy;
}

// The text runs in the hint font; each "\ch" and the character after it
// draw that character in the tool font.
void DrawHintText(HDC dc, const RECT& r, const char* text) {
  HFONT textFont = MakeHintFont();
  HFONT toolFont = hint.haveToolFont ? CreateFontIndirect(&hint.toolFont) : HFONT();
  HGDIOBJ old = SelectObject(dc, textFont ? HGDIOBJ(textFont) : GetStockObject(ANSI_VAR_FONT));
  int x = r.left + GetSystemMetrics(SM_CXSIZE) / 2;
  const int y = r.top + (r.bottom - r.top - TextHeight(dc)) / 2;
  for (const char* p = text; *p;) {
    const char* escape = std::strstr(p, kToolEscape);
    // "Press \chL now" draws a run of 6 characters, then "L" in the tool font, then " now" in the
    // hint font. An escape at the very end of the text draws nothing more.
    int run = escape ? static_cast<int>(escape - p) : static_cast<int>(std::strlen(p));
    TextOut(dc, x, y, p, run);
    x += TextWidth(dc, p, run);
    if (!escape) break;
    p = escape + kToolEscapeChars;
    if (!*p) break;
    if (toolFont) SelectObject(dc, toolFont);
    TextOut(dc, x, y, p, 1);
    x += TextWidth(dc, p, 1);
    SelectObject(dc, textFont ? HGDIOBJ(textFont) : GetStockObject(ANSI_VAR_FONT));
    ++p;
  }
  // The old font goes back first, because GDI fonts must not be deleted while selected into a DC.
  SelectObject(dc, old);
  if (textFont) DeleteObject(textFont);
  if (toolFont) DeleteObject(toolFont);
}

void PaintHint(HWND window, const char* text) {
  // A window DC covers the caption; a client DC would clip it away.
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  const bool active = GetActiveWindow() == window;
  RECT r = CaptionRect(window);
  HBRUSH fill = CreateSolidBrush(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  FillRect(dc, &r, fill);
  DeleteObject(fill);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  DrawHintText(dc, r, text);
  ReleaseDC(window, dc);
}

// Setting the title again makes the caption repaint with it.
void RestoreTitle(HWND window) {
  char title[kTitleChars];
  GetWindowText(window, title, sizeof title);
  SetWindowText(window, title);
}

}  // namespace

int16_t DrawCaptionHint(HWND window, int16_t n) {
  n = MapHint(n);
  // Compared after mapping, so the Selection tool's hint in the pattern window is matched by its
  // own number there.
  if (n == hint.shown) return n;
  char text[kHintChars];
  if (n != kHintRestoreTitle && !HintText(n, text, sizeof text)) n = kHintRestoreTitle;
  if (n == kHintRestoreTitle) {
    hint.shown = kHintRestoreTitle;
    RestoreTitle(window);
    return n;
  }
  PaintHint(window, text);
  hint.shown = IsRecentFileHint(n) ? kNoHintShown : n;
  return n;
}

void ShowFrameCaptionHint(int16_t n, int16_t autoRestore) {
  if (StartingUp || !FramePreferences.statusBar || !FrameWindow || !IsWindow(FrameWindow)) return;
  // A timer left from the previous hint would cut this one short. It is restarted even when the
  // hint is already on show, so a repeated hint gets its full time again.
  KillTimer(FrameWindow, kCaptionRestoreTimer);
  DrawCaptionHint(FrameWindow, n);
  // The number asked for is tested, not the one drawn: a hint with a missing string still starts
  // the timer, whose restore then finds the title already shown.
  if (n != kHintRestoreTitle && autoRestore)
    SetTimer(FrameWindow, kCaptionRestoreTimer, kCaptionRestoreMilliseconds, nullptr);
}

void InstallCaptionHintServices() { FrameServices.showCaptionHint = ShowFrameCaptionHint; }

int16_t CurrentCaptionHint() { return hint.shown; }
// Changes only the record and repaints nothing.
void ResetCaptionHint() { hint.shown = kHintRestoreTitle; }

// Copies the description, so the caller's LOGFONT need not outlive the call. Null makes later
// hints draw the escaped characters in the hint font.
void SetCaptionHintToolFont(const LOGFONT* font) {
  hint.haveToolFont = font != nullptr;
  if (font) hint.toolFont = *font;
}
