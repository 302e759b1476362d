/*
 * Shows how a filter's import or export is going, in a modeless dialog or as a wait cursor, and
 * carries errors and a cancel back. CREATEALDUSDIALOG allocates one movable record whose 16-bit
 * handle links everything: the caller passes it to GETSET_DIALOGSTATUS for each report, and the
 * dialog keeps it in its window data. Progress reports also pump the message queue, which is how a
 * click on Cancel reaches the record while the filter is working. DESTROYALDUSDIALOG must come
 * last, since it undoes the display, turns the record into a result code and frees it.
 */
#include "cgi/statusdialog.h"

#include "cgi/dialogres.h"
#include "cgi/library.h"
#include "cgi/setup.h"
#include "cgi/utility.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace cgi {

namespace {

constexpr int16_t kStatusOperationProgress = 0;
constexpr int16_t kStatusOperationError = 3;
constexpr int16_t kCancelledResult = 5355;

// Keeps the record locked for one scope, since the block is movable and its address holds only
// under a lock. Locks nest: a progress report holds one while the dialog procedure it dispatches
// to takes another on the same record. A zero handle or failed lock tests false and is not
// unlocked.
class RecordLock {
 public:
  explicit RecordLock(uint16_t handle) : handle_(HLOCAL(handle)) {
    if (handle_) record_ = static_cast<StatusRecord*>(LocalLock(handle_));
  }
  ~RecordLock() {
    if (record_) LocalUnlock(handle_);
  }
  StatusRecord* operator->() const { return record_; }
  explicit operator bool() const { return record_ != nullptr; }
  StatusRecord* get() const { return record_; }

 private:
  HLOCAL handle_;
  StatusRecord* record_ = nullptr;
};

// A missing entry counts as "ON" through the default; case is ignored, and other values turn the
// dialog off.
bool DisplayStatusOn() {
  char value[8] = {};
  std::string ini = LibraryIniPath();
  GetPrivateProfileString(kGdiSection, "Display Status", "ON", value, sizeof value, ini.c_str());
  return lstrcmpi(value, "ON") == 0;
}

// Climbs while the parent exists and is enabled, so disabling the result blocks the host's whole
// window chain. With no such parent it returns the window itself.
HWND TopEnabledAncestor(HWND w) {
  for (HWND parent = GetParent(w); parent && IsWindowEnabled(parent); parent = GetParent(w)) w = parent;
  return w;
}

std::string DoubledAmpersands(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

int TextWidth(HDC dc, const std::string& text) { return LOWORD(GetTextExtent(dc, text.c_str(), int(text.size()))); }

void ShowStatusDialog(StatusRecord* r, uint16_t handle, HWND window, const char* product, const char* file,
                      int16_t kind, uint16_t version, int16_t revision) {
  RegisterLibraryDialogs();
  // The record's handle travels as the creation parameter, so WM_INITDIALOG can store it. On
  // failure the owner has not been disabled yet, and the caller falls back to the wait cursor.
  r->dialog = CreateDialogParam(LibraryDialogInstance(), kStatusTemplate, window, ALDUSSTATUSDLGPROC, LPARAM(handle));
  if (!r->dialog) return;
  if (window) {
    r->disabledOwner = TopEnabledAncestor(window);
    EnableWindow(r->disabledOwner, FALSE);
  }
  char line[256];
  // Version word 0x0109 with revision 2 reads "Version 1.9.2".
  std::snprintf(line, sizeof line, "%s - Version %d.%d.%d", product, version >> 8, version & 0xFF, int(revision));
  SetDlgItemText(r->dialog, IDC_STATUS_VERSION, line);
  HWND field = GetDlgItem(r->dialog, IDC_STATUS_FILE);
  RECT area{};
  GetClientRect(field, &area);
  HDC dc = GetDC(field);
  // A fresh DC does not carry the control's font, so it is selected here; otherwise the path would
  // be shortened for the wrong text width.
  HGDIOBJ oldFont = SelectObject(dc, HGDIOBJ(HANDLE(uint16_t(SendMessage(field, WM_GETFONT, 0, 0)))));
  std::string text = StatusFileLine(dc, area.right - area.left, kind, file);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(field, dc);
  SetDlgItemText(r->dialog, IDC_STATUS_FILE, text.c_str());
  ShowWindow(r->dialog, SW_SHOW);
  UpdateWindow(r->dialog);
}

// The bar: the done part in blue with the percentage in white, the rest in
// white with it in blue; the text is split where the edge crosses it.
void DrawBar(HWND dialog, int16_t percent) {
  HWND bar = GetDlgItem(dialog, IDC_STATUS_BAR);
  if (!bar) return;
  RECT area{};
  GetClientRect(bar, &area);
  int p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  // In a bar 200 wide, 30 percent puts the edge at 60. Both draws below place the same text at the
  // same point, each clipped to its own side.
  int edge = area.left + (area.right - area.left) * p / 100;
  char text[8];
  std::snprintf(text, sizeof text, "%d%%", p);
  HDC dc = GetDC(bar);
  int width = TextWidth(dc, text);
  int height = HIWORD(GetTextExtent(dc, text, int(std::strlen(text))));
  int x = (area.left + area.right - width) / 2, y = (area.top + area.bottom - height) / 2;
  const COLORREF kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);
  RECT done{area.left, area.top, edge, area.bottom}, rest{edge, area.top, area.right, area.bottom};
  SetBkColor(dc, kBlue);
  SetTextColor(dc, kWhite);
  ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &done, text, UINT(std::strlen(text)), nullptr);
  SetBkColor(dc, kWhite);
  SetTextColor(dc, kBlue);
  ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &rest, text, UINT(std::strlen(text)), nullptr);
  ReleaseDC(bar, dc);
}

void ClearBar(HWND dialog) {
  HWND bar = GetDlgItem(dialog, IDC_STATUS_BAR);
  if (!bar) return;
  RECT area{};
  GetClientRect(bar, &area);
  HDC dc = GetDC(bar);
  FillRect(dc, &area, HBRUSH(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(bar, dc);
}

// Lets the dialog (and the host's windows) take their messages; the
// library's current set-up stays the same around each one.
void DispatchPending(HWND dialog) {
  MSG msg;
  while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessage has already removed WM_QUIT, so it is posted again for the host's own message
      // loop to end on.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    // A handler run below may make another set-up current, which would change it under the filter
    // in mid-work.
    FilterSetup* setup = CurrentSetup();
    if (!(dialog && IsWindow(dialog) && IsDialogMessage(dialog, &msg))) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    SetCurrentSetup(setup);
  }
}

int16_t Chain(const StatusRecord& r, uint16_t handle, int16_t operation, int16_t code, int16_t d, int16_t e,
              int16_t f, void* g) {
  return r.chained ? r.chained(handle, operation, code, d, e, f, g) : int16_t(0);
}

// Progress and range reports; false for a sub-operation that is none.
bool ProgressOperation(StatusRecord* r, int16_t code, int16_t d, int16_t e) {
  switch (code) {
    case 0:
      if (r->dialog) {
        int16_t percent = ProgressPercent(*r, d, e);
        // Redraws only on a rise of 2 or more: after 40, a 41 is skipped and 42 is drawn. Messages
        // are dispatched either way, so Cancel responds between redraws.
        if (percent - r->lastPercent >= 2) {
          r->lastPercent = percent;
          DrawBar(r->dialog, percent);
        }
        DispatchPending(r->dialog);
      }
      return true;
    case -4: r->rangeMode = 0; return true;
    case -3: r->rangeMode = 1; return true;
    case -2:
      r->subStart = d, r->subSpan = e, r->rangeSet = 1;
      return true;
    case -1:
      // Setting a range puts the mode back to 0, so code -3 has to come after it to take effect.
      r->rangeStart = d, r->rangeSpan = e, r->rangeMode = 0, r->rangeSet = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace

int16_t ProgressPercent(const StatusRecord& r, int16_t d, int16_t e) {
  int32_t percent = 0;
  if (d > 0) {
    // In mode 0, start 50, span 50, subStart 100 and d 40 give 20 + 50 = 70. With the initial
    // record (span 100, subStart 100) d comes out unchanged.
    if (r.rangeMode == 1)
      percent = int32_t(d) * r.rangeStart / 100 * r.subStart / 100;
    else
      percent = int32_t(d) * r.rangeSpan / 100 * r.subStart / 100 + int32_t(r.rangeStart) * r.subStart / 100;
  } else if (e > 0) {
    // Used only when d is not positive: subStart 80, subSpan 20 and e 50 give 10 + 80 = 90.
    percent = int32_t(r.subSpan) * e / 100 + r.subStart;
  }
  return int16_t(percent < -32768 ? -32768 : percent > 32767 ? 32767 : percent);
}

int16_t StatusResultCode(int16_t error, bool cancelled) {
  struct Row {
    int16_t result;
    std::initializer_list<int> codes;
  };
  static const Row kRows[] = {
      {5355, {61}},
      {5342, {-24, 517, 1038, 17665}},
      {5301, {-23}},
      {5318, {1, 2, 3, 4, 5, 6, 10, 11, 12}},
      {5310, {7, 13, 14, 15, 16, 17, 18, 19, 20, 26, 30, 31, 32, 37, 65, 1798, 1799}},
      {5312, {9, 63}},
      {5313, {23, 24, 62, 525, 771, 773, 774, 1033, 2562, 2563, 17666}},
      {5311, {27, 770, 1034, 1035, 1036}},
      {5314, {2049, 2050}},
  };
  // A recorded error outranks the cancel flag, which counts only when the error is 0. Codes absent
  // from the table, such as 8, give 5309.
  if (error == 0) return cancelled ? kCancelledResult : int16_t(0);
  int code = error == int16_t(17665) ? 17665 : error == int16_t(17666) ? 17666 : int(error);
  for (const Row& row : kRows)
    for (int c : row.codes)
      if (int16_t(c) == int16_t(code)) return row.result;
  return 5309;
}

std::string StatusFileLine(HDC dc, int width, int16_t kind, const char* path) {
  std::string prefix = kind == kStatusExporting ? "Exporting " : "Importing ";
  std::string name = path ? path : "";
  std::string shown = name;
  // Each step drops one more leading directory: "...\b\c.cdr", "...\c.cdr".
  for (size_t sep = name.find_first_of("\\/", 1); dc && TextWidth(dc, prefix + shown) > width && sep != std::string::npos;
       sep = name.find_first_of("\\/", sep + 1))
    shown = "..." + name.substr(sep);
  // Doubling comes after measuring, because the control displays "&&" as a single character.
  return DoubledAmpersands(prefix + shown);
}

uint16_t CREATEALDUSDIALOG(HWND window, const char* product, const char* file, int16_t kind, uint16_t version,
                           int16_t revision, CgiStatusProc chained) {
  HLOCAL handle = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizeof(StatusRecord));
  if (!handle) return 0;
  RecordLock r(uint16_t(handle.value));
  if (!r) {
    LocalFree(handle);
    return 0;
  }
  // With the zeroed fields, these values make a plain report of d mean d percent until the filter
  // sets ranges.
  r->rangeSpan = 100;
  r->subStart = 100;
  r->chained = chained;
  // Taken before the dialog appears, so that closing can give the focus back.
  r->refocus = GetFocus();
  // With a chained callback there is neither dialog nor cursor change here; reports are passed on
  // to that callback.
  if (!chained) {
    if (DisplayStatusOn() && product && *product)
      ShowStatusDialog(r.get(), uint16_t(handle.value), window, product, file, kind, version, revision);
    if (r->dialog)
      ClearBar(r->dialog);
    else
      r->savedCursor = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
  }
  return uint16_t(handle.value);
}

int16_t DESTROYALDUSDIALOG(uint16_t record) {
  int16_t result = 0;
  {
    RecordLock r(record);
    if (!r) return 0;
    if (r->dialog) {
      // The owner is enabled before the dialog goes; with it still disabled, Windows would
      // activate some other window instead.
      if (r->disabledOwner) EnableWindow(r->disabledOwner, TRUE);
      DestroyWindow(r->dialog);
      if (r->refocus && IsWindow(r->refocus)) SetFocus(r->refocus);
    } else if (r->savedCursor) {
      SetCursor(r->savedCursor);
    }
    result = StatusResultCode(r->error, r->cancelled != 0);
  }
  // Freed only after the scope above has released its lock.
  LocalFree(HLOCAL(record));
  return result;
}

int16_t GETSET_DIALOGSTATUS(uint16_t record, int16_t operation, int16_t code, int16_t d, int16_t e, int16_t f,
                            void* g) {
  RecordLock r(record);
  if (!r) return 0;
  if (operation == kStatusOperationProgress) {
    if (!ProgressOperation(r.get(), code, d, e)) return 0;
    // Read after the messages were dispatched, so a cancel made during this very report is
    // returned at once and the report is not chained. Otherwise the chained callback's answer is
    // returned, or 0 without one.
    if (code == 0 && r->cancelled) return r->cancelled;
    return Chain(*r.get(), record, operation, code, d, e, f, g);
  }
  if (operation == 1 || operation == 2) return Chain(*r.get(), record, operation, code, d, e, f, g);
  if (operation == kStatusOperationError) {
    // The first error is kept and later ones do not replace it. Setting the cancel flag too makes
    // the next progress report tell the filter to stop.
    if (r->error == 0) {
      r->error = code;
      r->cancelled = 1;
    }
    Chain(*r.get(), record, operation, code, d, e, f, g);
  }
  return 1;
}

BOOL ALDUSSTATUSDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    SetWindowLong(dialog, DWL_USER, LONG(lParam));
    CenterWindow(GetParent(dialog), dialog);
    return TRUE;
  }
  // Only sets the flag; the window stays until DESTROYALDUSDIALOG, and the filter learns of the
  // cancel from its next progress report.
  if ((msg == WM_COMMAND && wParam == IDCANCEL) || msg == WM_CLOSE) {
    RecordLock r(uint16_t(GetWindowLong(dialog, DWL_USER)));
    if (r) r->cancelled = 1;
    return TRUE;
  }
  return FALSE;
}

int32_t VKSGETFILTERVERSION() { return 0x01090001; }
int16_t WEP(int16_t) { return 1; }

}  // namespace cgi
