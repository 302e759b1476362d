/*
 * Shows how far a filter has come and what it reports, and carries a press of Cancel back to it.
 * GETSET_DIALOGSTATUS sends a report by its type to the progress bar or the message list.
 * Percentages, warnings and errors also take the waiting window messages, since the program's own
 * loop does not run while the filter has control. CreateStatusDialog clears the flags and the
 * percentage, so it comes before the reports; DestroyStatusDialog leaves the flags readable. The
 * progress ranges are held apart from that state and outlive the dialog.
 */
#include "exchange/filterstatus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "exchange/res/statustexts.h"

namespace {

// Everything a run of one filter shows and is told.
struct StatusState {
  HWND dialog;
  FARPROC procInstance;
  bool cancelled;
  bool error;
  // The highest percentage drawn in this run; the bar does not go back.
  int16_t lastPercent;
};
StatusState g_status{};
StatusRanges g_ranges{0, 100, 100, 0, 0};

constexpr int kLineChars = 40;
constexpr int kMessageChars = 60;
constexpr int kFormatArguments = 10;
// Fallback messages when a code has no text of its own.
constexpr int16_t kFallbackNotice = 0x42;
constexpr int16_t kFallbackWarning = 0x43;
constexpr int16_t kFallbackError = 0x44;
constexpr int16_t kFallbackUnknown = 0x45;
constexpr COLORREF kBarBlue = RGB(0, 0, 255);

bool LoadText(UINT id, char* out, int size) {
  RegisterStatusTexts();
  return LoadString(AppInstance, id, out, size) > 0;
}

// printf-style formatting of a status text with the message's 32-bit
// arguments. Only integer and character conversions are formatted: a 32-bit
// argument cannot be an address here, so %s shows the number itself. A
// conversion that is cut off or of an unknown kind is copied as written.
std::string FormatStatus(const char* format, const int32_t* args) {
  std::string out;
  int next = 0;
  for (const char* c = format; *c;) {
    if (*c != '%') {
      out += *c++;
      continue;
    }
    const char* start = c++;
    if (*c == '%') {
      out += '%';
      ++c;
      continue;
    }
    while (*c && std::strchr("-+ #0", *c)) ++c;
    while (*c >= '0' && *c <= '9') ++c;
    if (*c == '.') {
      ++c;
      while (*c >= '0' && *c <= '9') ++c;
    }
    if (*c == 'l' || *c == 'h') ++c;
    const char kind = *c;
    // The test for the end of the text comes first because strchr also finds the terminating zero,
    // and the step past the kind would then leave the string.
    if (!kind || !std::strchr("dixXuc s", kind) || kind == ' ') {
      // Copies from the percent sign up to the unknown character, which the next round then adds
      // as plain text.
      out.append(start, size_t(c - start));
      continue;
    }
    ++c;
    std::string spec(start, size_t(c - start));
    // The value is passed as a plain int or unsigned, so a length letter must not stay in the
    // format: "%5ld" becomes "%5d".
    spec.erase(std::remove_if(spec.begin(), spec.end(), [](char ch) { return ch == 'l' || ch == 'h'; }),
               spec.end());
    // Conversions past the tenth argument, or without an argument array, print 0.
    int32_t value = next < kFormatArguments && args ? args[next] : 0;
    ++next;
    char piece[64];
    if (kind == 's') spec.back() = 'd';
    if (kind == 'c')
      std::snprintf(piece, sizeof piece, spec.c_str(), int(value & 0xFF));
    else if (kind == 'x' || kind == 'X' || kind == 'u')
      std::snprintf(piece, sizeof piece, spec.c_str(), unsigned(uint32_t(value)));
    else
      std::snprintf(piece, sizeof piece, spec.c_str(), int(value));
    out += piece;
  }
  return out;
}

int16_t FallbackOf(int16_t type) {
  switch (type) {
    case 1: return kFallbackNotice;
    case 2: return kFallbackWarning;
    case 3: return kFallbackError;
  }
  return kFallbackUnknown;
}

void AddMessage(int16_t type, int16_t code, const int32_t* args) {
  std::string text = StatusMessageText(type, code, args);
  if (g_status.cancelled || !g_status.dialog) return;
  HWND list = GetDlgItem(g_status.dialog, IDC_FSTATUS_MESSAGES);
  if (!list) return;
  // The answer is the row the text went to, negative on failure; selecting that row scrolls the
  // newest message into view.
  LRESULT at = SendMessage(list, LB_ADDSTRING, 0, LPARAM(text.c_str()));
  if (at >= 0) SendMessage(list, LB_SETCURSEL, WPARAM(at), 0);
}

// Takes every waiting message; 1 when Cancel had been pressed before.
int16_t PumpMessages() {
  if (g_status.cancelled) return 1;
  MSG msg;
  // A Cancel taken inside this loop ends it but still answers 0; the next call that pumps answers
  // 1. The window is tested each round because a dispatched message may destroy it.
  while (g_status.dialog && IsWindow(g_status.dialog) && !g_status.cancelled &&
         PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The program's own loop ends the run.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    if (!IsDialogMessage(g_status.dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return 0;
}

// The bar: a white box with a black border and the percentage in blue, then
// the done part in blue drawn not-xor, so that the text it covers inverts.
void PaintBar(HDC dc, const RECT& area, int16_t percent) {
  HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
  HGDIOBJ oldBrush = SelectObject(dc, white);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, area.left, area.top, area.right, area.bottom);
  char text[8];
  std::snprintf(text, sizeof text, "%d%%", int(percent));
  SetTextColor(dc, kBarBlue);
  SetBkMode(dc, TRANSPARENT);
  UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  int height = area.bottom - area.top;
  TextOut(dc, (area.left + area.right) / 2, area.top + height * 3 / 4, text, int(std::strlen(text)));
  SetTextAlign(dc, oldAlign);
  HBRUSH blue = CreateSolidBrush(kBarBlue);
  HPEN bluePen = CreatePen(PS_SOLID, 1, kBarBlue);
  SelectObject(dc, blue);
  SelectObject(dc, bluePen);
  // Not-xor with blue turns the white ground blue and the blue digits white, so the percentage
  // stays readable on both sides of the bar's edge.
  int oldRop = SetROP2(dc, R2_NOTXORPEN);
  int width = area.right - area.left;
  Rectangle(dc, area.left + 1, area.bottom - 1, width * percent / 100, area.top + 1);
  SetROP2(dc, oldRop);
  // The old brush and pen go back first, as GDI objects must not be deleted while selected into a
  // device context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(blue);
  DeleteObject(bluePen);
}

void DrawProgress(int16_t percent) {
  HWND bar = g_status.dialog ? GetDlgItem(g_status.dialog, IDC_FSTATUS_BAR) : HWND();
  if (!bar) return;
  RECT area{};
  GetClientRect(bar, &area);
  HDC screen = GetDC(bar);
  if (!screen) return;
  // The bar is composed in a memory bitmap and copied in one step to avoid flicker; when that
  // cannot be made, it is painted straight onto the control.
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, area.right, area.bottom) : HBITMAP();
  if (memory && bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    PaintBar(memory, area, percent);
    BitBlt(screen, 0, 0, area.right, area.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
  } else {
    PaintBar(screen, area, percent);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(bar, screen);
}

int16_t Progress(int16_t code, int16_t p, int16_t q) {
  switch (code) {
    case 0: {
      int32_t percent = ProgressPercent(p, q);
      percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
      // Redraws on a rise only: after 40, reports of 40 or 35 change nothing, though waiting
      // messages are still taken.
      if (percent > g_status.lastPercent) {
        g_status.lastPercent = int16_t(percent);
        DrawProgress(g_status.lastPercent);
      }
      return PumpMessages();
    }
    // The negative codes use p and q as settings, not as progress, and answer 0 without taking
    // messages. Setting start and span also returns to mode 0.
    case -1: g_ranges.start = p, g_ranges.span = q, g_ranges.mode = 0; return 0;
    case -2: g_ranges.scale = p, g_ranges.baseSpan = q; return 0;
    case -3: g_ranges.mode = 1; return 0;
    case -4: g_ranges.mode = 0; return 0;
  }
  return code;
}

}  // namespace

HWND FilterStatusDialog() { return g_status.dialog; }

namespace {
int g_runs = 0;
}  // namespace
FilterRunScope::FilterRunScope() { ++g_runs; }
FilterRunScope::~FilterRunScope() { --g_runs; }
// The count covers a run whose dialog could not be made. A caller has to ask before making its own
// FilterRunScope, as ImportWithFilter does, or it would find itself busy.
bool FilterRunBusy() { return g_runs > 0 || g_status.dialog; }
StatusRanges CurrentStatusRanges() { return g_ranges; }
void SetStatusRanges(const StatusRanges& ranges) { g_ranges = ranges; }
int16_t LastProgressDrawn() { return g_status.lastPercent; }
bool StatusCancelled() { return g_status.cancelled; }
bool StatusReportedError() { return g_status.error; }

// The products are formed in the order written, in double arithmetic; the
// product of scale and start is kept whole (a 16-bit cut of it gave wrong
// percentages for large ranges).
int32_t ProgressPercent(int16_t p, int16_t q) {
  // With the starting ranges p is the percentage itself. Start 50, span 50 and scale 100 turn p =
  // 40 into 20 + 50 = 70; in mode 1 the same p gives 20, its share of the part before the start.
  // With p at 0 or below, q counts on from the scale: scale 80, base span 20 and q = 50 give 90.
  // The fraction is cut off, and without a positive p or q the result is 0.
  const double c = 0.01;
  const double S = g_ranges.scale, A = g_ranges.start, B = g_ranges.span, T = g_ranges.baseSpan;
  double v = 0;
  if (p > 0 && g_ranges.mode == 1)
    v = ((S * c) * (A * c)) * p;
  else if (p > 0)
    v = ((S * c) * (B * c)) * p + double(int32_t(g_ranges.scale) * g_ranges.start) * c;
  else if (q > 0)
    v = (T * c) * q + S;
  return int32_t(v);
}

std::string StatusMessageText(int16_t type, int16_t code, const int32_t* args) {
  const int32_t none[kFormatArguments] = {};
  if (!args) args = none;
  const UINT id = UINT(uint16_t(code) | kStatusMessageBase);
  const UINT fallback = UINT(uint16_t(FallbackOf(type)) | kStatusMessageBase);
  char text[kMessageChars + 1];
  if (LoadText(id, text, sizeof text)) return FormatStatus(text, args);
  if (LoadText(fallback, text, sizeof text)) {
    // The fallback text receives the id of the text that was not found as its first argument and 0
    // for the others.
    const int32_t idArgument[kFormatArguments] = {int32_t(id)};
    return FormatStatus(text, idArgument);
  }
  char both[32];
  std::snprintf(both, sizeof both, "Code %04x : %04x", id, fallback);
  return both;
}

int16_t GETSET_DIALOGSTATUS(uint16_t, int16_t type, int16_t code, int16_t p, int16_t q, int16_t, void* args) {
  const auto* arguments = static_cast<const int32_t*>(args);
  switch (type) {
    case 0: return Progress(code, p, q);
    case 1: AddMessage(type, code, arguments); return 0;
    case 2: AddMessage(type, code, arguments); return PumpMessages();
  }
  // Errors, including unknown types, answer 1 whatever the pump says, and the flag makes
  // ImportWithFilter return kFilterFailed.
  AddMessage(type, code, arguments);
  PumpMessages();
  g_status.error = true;
  return 1;
}

BOOL STATUSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      g_status.cancelled = false;
      CenterDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDCANCEL) {
        // Only the flag is set; the window stays until DestroyStatusDialog, after the filter has
        // had the chance to stop.
        g_status.cancelled = true;
        return TRUE;
      }
      break;
  }
  return FALSE;
}

HWND CreateStatusDialog(HWND owner, const char* title, int16_t kind, const char* line1, const char* line2) {
  RegisterStatusTexts();
  RegisterProgramDialogs();
  g_status.cancelled = false;
  g_status.error = false;
  g_status.lastPercent = 0;
  // The instance must live as long as the window that calls through it, so it is freed at once
  // only if the dialog cannot be created.
  g_status.procInstance = MakeProcInstance(KWZ_PROC(STATUSDLGPROC), AppInstance);
  HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(kStatusDialogTemplate), owner,
                             reinterpret_cast<DLGPROC>(g_status.procInstance));
  if (!dialog) {
    FreeProcInstance(g_status.procInstance);
    g_status.procInstance = nullptr;
    return HWND();
  }
  if (!owner) SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowText(dialog, title ? title : "");
  SetDlgItemText(dialog, IDC_FSTATUS_LINE1, line1 ? line1 : "");
  if (kind == kStatusKindBothLines) SetDlgItemText(dialog, IDC_FSTATUS_LINE2, line2 ? line2 : "");
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);
  // Set last: until here reports find no dialog, and neither draw nor list anything.
  g_status.dialog = dialog;
  return dialog;
}

void DestroyStatusDialog(HWND dialog) {
  if (dialog && IsWindow(dialog)) DestroyWindow(dialog);
  // Freed after the window is destroyed, because destroying it still sends messages to the dialog
  // procedure. A null dialog is accepted.
  if (g_status.procInstance) FreeProcInstance(g_status.procInstance);
  g_status.procInstance = nullptr;
  g_status.dialog = HWND();
}
