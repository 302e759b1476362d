/*
 * Places dialogs on the screen, remembers where modeless ones were closed, rolls them up to their
 * caption, and sends help requests to WinHelp. Both placement routes end in PlaceOnDesktop, which
 * has the last word on position. Saved positions live in a cache filled from the settings file on
 * first use and written back whole at each save. Roll-up sizes belong to the caller's RollUpState,
 * which InitRollUp must fill before ToggleRollUp uses it.
 */
#include "base/dlghelp.h"

#include <algorithm>
#include <cstdio>

#include "base/res/cursors.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"
#include "base/filename.h"

HWND FrameWindow;
HelpRequest LastHelpRequest{0, 0};
uint32_t HelpRequestCount = 0;
int16_t HelpPickMode = 0;

HCURSOR HelpPickCursor() {
  RegisterProgramCursors();
  HCURSOR cursor = LoadCursor(AppInstance, MAKEINTRESOURCE(IDC_HELP_PICK));
  // A null instance makes LoadCursor look among the system's own cursors, where IDC_ARROW is
  // found.
  return cursor ? cursor : LoadCursor(HINSTANCE(), IDC_ARROW);
}

namespace {

// The settings file and the key of the modeless dialogs' positions.
constexpr char kAppWindowSection[] = "AppWindow";
constexpr char kModelessPosKey[] = "ModelessPos";
constexpr char kModelessPosFormat[] = "%d %d %d %d %d %d %d %d";
// Room for eight numbers of up to 11 characters (-2147483648), seven spaces and the terminator: 88
// + 7 + 1 = 96.
constexpr int kModelessPosChars = 96;
// Characters of a caption measured for its rolled-up width.
constexpr int kCaptionChars = 128;

POINT g_modelessPos[kModelessSlots];
bool g_modelessPosRead = false;

RECT FrameOrDesktopRect() {
  RECT frame;
  // IsWindow covers a handle that is still set after its window was destroyed.
  if (FrameWindow && IsWindow(FrameWindow))
    GetWindowRect(FrameWindow, &frame);
  else
    GetWindowRect(GetDesktopWindow(), &frame);
  return frame;
}

// Moves the dialog's top-left to (x, y) kept on the desktop: the far edge
// first, so that a dialog larger than the desktop keeps its top-left corner
// on it. Neither its size nor its Z order change otherwise.
void PlaceOnDesktop(HWND dialog, int x, int y) {
  RECT d;
  GetWindowRect(dialog, &d);
  RECT desk;
  GetClientRect(GetDesktopWindow(), &desk);
  int w = d.right - d.left, h = d.bottom - d.top;
  // On an 800 wide desktop a 300 wide dialog asked for at x = 600 moves to 500. A 1000 wide one
  // gets -200 here, and the test against 0 below brings it back to 0.
  if (x > desk.right - w) x = desk.right - w;
  if (y > desk.bottom - h) y = desk.bottom - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(dialog, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOREDRAW);
}

// Half-way across and a third of the way down the frame.
POINT CentredOnFrame(HWND dialog) {
  RECT d;
  GetWindowRect(dialog, &d);
  RECT frame = FrameOrDesktopRect();
  int w = d.right - d.left, h = d.bottom - d.top;
  // With a frame from 100 to 900 and a dialog 300 wide, x is 100 + (800 - 300) / 2 = 350. A dialog
  // wider than the frame starts left of it.
  return POINT{frame.left + (frame.right - frame.left - w) / 2, frame.top + (frame.bottom - frame.top - h) / 3};
}

void ReadModelessPositions() {
  char text[kModelessPosChars] = "";
  GetPrivateProfileString(kAppWindowSection, kModelessPosKey, "0 0 0 0 0 0 0 0", text, sizeof text, kSettingsFile);
  // sscanf stops at the first thing that is not a number, so slots missing from a short or damaged
  // line keep these zeros and count as having no position.
  int v[2 * kModelessSlots] = {};
  std::sscanf(text, kModelessPosFormat, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
  for (int i = 0; i < kModelessSlots; ++i)
    g_modelessPos[i] = POINT{static_cast<int16_t>(v[2 * i]), static_cast<int16_t>(v[2 * i + 1])};
  g_modelessPosRead = true;
}

bool IsModelessSlot(int slot) { return slot >= 0 && slot < kModelessSlots; }

void SizeWindow(HWND window, int width, int height) {
  SetWindowPos(window, HWND(), 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
}

}  // namespace

void CenterDialog(HWND dialog) {
  POINT at = CentredOnFrame(dialog);
  PlaceOnDesktop(dialog, at.x, at.y);
}

void PlaceModelessDialog(HWND dialog, int slot) {
  // The stored position is still clamped below, so one saved on a larger screen comes back into
  // view. A slot out of range is centred.
  if (!g_modelessPosRead) ReadModelessPositions();
  POINT at = IsModelessSlot(slot) ? g_modelessPos[slot] : POINT{0, 0};
  if (at.x == 0 && at.y == 0) at = CentredOnFrame(dialog);
  PlaceOnDesktop(dialog, at.x, at.y);
}

void SaveModelessDialogPos(HWND dialog, int slot) {
  if (!IsModelessSlot(slot)) return;
  // The settings line holds all the slots, so they must be read before one is replaced; otherwise
  // this save would write zeros over the others.
  if (!g_modelessPosRead) ReadModelessPositions();
  RECT r;
  GetWindowRect(dialog, &r);
  g_modelessPos[slot] = POINT{r.left, r.top};
  const POINT* p = g_modelessPos;
  char text[kModelessPosChars];
  std::snprintf(text, sizeof text, kModelessPosFormat, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x,
                p[3].y);
  WritePrivateProfileString(kAppWindowSection, kModelessPosKey, text, kSettingsFile);
}

void ForgetModelessPositions() { g_modelessPosRead = false; }

void InitRollUp(HWND dialog, RollUpState* state) {
  state->rolledUp = 0;
  SetWindowLong(dialog, GWL_STYLE, GetWindowLong(dialog, GWL_STYLE) | WS_MINIMIZEBOX);
  MeasureRollUp(dialog, state);
}

// Call this only while the dialog is unrolled: the full size is taken from the window as it
// stands, and a rolled-up window would lose its size for good.
void MeasureRollUp(HWND dialog, RollUpState* state) {
  RECT r;
  GetWindowRect(dialog, &r);
  state->fullWidth = static_cast<int16_t>(r.right - r.left);
  state->fullHeight = static_cast<int16_t>(r.bottom - r.top);
  state->rolledWidth = state->fullWidth;
  state->rolledHeight = state->fullHeight;
  HDC dc = GetDC(dialog);
  if (!dc) return;
  char caption[kCaptionChars] = "";
  int n = GetWindowText(dialog, caption, sizeof caption);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // A 120 wide text with average character 7, box 18 and border 1 gives 120 + 7 + 36 + 1 = 164.
  // The full width is applied last, so it wins even over the smallest window width.
  int width = LOWORD(GetTextExtent(dc, caption, n)) + tm.tmAveCharWidth + 2 * GetSystemMetrics(SM_CXSIZE) +
              GetSystemMetrics(SM_CXBORDER);
  ReleaseDC(dialog, dc);
  width = std::max(width, GetSystemMetrics(SM_CXMINTRACK));
  state->rolledWidth = static_cast<int16_t>(std::min(width, static_cast<int>(state->fullWidth)));
  state->rolledHeight = static_cast<int16_t>(GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYBORDER) - 1);
}

// Swaps the caption box along with the size, so the box on offer is the one that undoes the
// current state. The flag changes before the resize, so code handling the size messages sees the
// new state.
void ToggleRollUp(HWND dialog, RollUpState* state) {
  LONG style = GetWindowLong(dialog, GWL_STYLE);
  if (state->rolledUp) {
    state->rolledUp = 0;
    SetWindowLong(dialog, GWL_STYLE, (style | WS_MINIMIZEBOX) & ~WS_MAXIMIZEBOX);
    SizeWindow(dialog, state->fullWidth, state->fullHeight);
  } else {
    state->rolledUp = 1;
    SetWindowLong(dialog, GWL_STYLE, (style | WS_MAXIMIZEBOX) & ~WS_MINIMIZEBOX);
    SizeWindow(dialog, state->rolledWidth, state->rolledHeight);
  }
}

int FirstCheckedButton(HWND dialog, int first, int last) {
  for (int id = first; id <= last; ++id)
    if (IsDlgButtonChecked(dialog, id)) return id;
  return last + 1;
}

namespace {

// The program's module and its help file are named in the string table;
// these are the names when the strings are not there.
constexpr UINT kProgramModuleString = 593;
constexpr UINT kHelpFileString = 620;
constexpr char kProgramModule[] = "KWZ";
constexpr char kHelpFile[] = "KWZ.HLP";
constexpr int kHelpFileChars = 13;  // an 8.3 name
constexpr int kModuleNameChars = 16;
constexpr char kEmptyKey[] = "";

// Returns 0 for an unknown kind, which is free to mean that because none of the WinHelp commands
// used here is 0.
UINT HelpCommand(int16_t kind) {
  switch (kind) {
    case kHelpContext: return HELP_CONTEXT;
    case kHelpQuit: return HELP_QUIT;
    case kHelpContents: return HELP_INDEX;
    case kHelpOnHelp: return HELP_HELPONHELP;
    case kHelpSearch: return HELP_PARTIALKEY;
  }
  return 0;
}

// The help file sits beside the program: the program module's directory
// and the help file's name.
void HelpFilePath(char* path, int size) {
  char module[kModuleNameChars];
  if (!LoadString(AppInstance, kProgramModuleString, module, sizeof module)) std::snprintf(module, sizeof module, "%s", kProgramModule);
  char name[kHelpFileChars];
  if (!LoadString(AppInstance, kHelpFileString, name, sizeof name)) std::snprintf(name, sizeof name, "%s", kHelpFile);
  char directory[kMaxHelpPath] = "";
  if (HINSTANCE program = GetModuleHandle(module)) GetModuleFileName(program, directory, sizeof directory);
  // The directory is a prefix of the buffer, so its length is where to end the string:
  // C:\APP\KWZ.EXE is cut at 7 to C:\APP\. If the module was not found, the result is the bare
  // help file name.
  directory[PathDirectory(directory).size()] = 0;
  // The path is cut at the buffer's end; WinHelp then reports it missing.
  int used = std::snprintf(path, size, "%s", directory);
  // snprintf returns the length it wanted, so a value of size or more means the directory was cut
  // and no name is added.
  if (used >= 0 && used < size) std::snprintf(path + used, size - used, "%s", name);
}

}  // namespace

void ShowHelp(int16_t kind, int16_t context) {
  const UINT command = HelpCommand(kind);
  // Leaving before the request is recorded keeps unknown kinds out of the count.
  if (!command) return;
  LastHelpRequest = HelpRequest{kind, context};
  ++HelpRequestCount;
  char path[kMaxHelpPath];
  HelpFilePath(path, sizeof path);
  LONG_PTR data = 0;
  if (kind == kHelpContext) data = context;
  if (kind == kHelpSearch) data = reinterpret_cast<LONG_PTR>(kEmptyKey);
  WinHelp(FrameWindow, path, command, data);
}

bool IsDialogHelpRequest(UINT message, WPARAM wParam) {
  return (message == WM_COMMAND && wParam == IDC_DIALOG_HELP) || (message == WM_KEYDOWN && wParam == VK_F1);
}

// A dialog procedure's return value only says whether it handled the message; the result itself
// travels in DWL_MSGRESULT. Call this last, since a message handled in between could overwrite it.
BOOL DialogAnswer(HWND dialog, LRESULT result) {
  SetWindowLong(dialog, DWL_MSGRESULT, LONG(result));
  return TRUE;
}

BOOL PostRollUpForCaptionPress(HWND dialog, UINT message, WPARAM hit) {
  const bool box = message == WM_NCLBUTTONDOWN && (hit == HTMINBUTTON || hit == HTMAXBUTTON);
  const bool caption = message == WM_NCLBUTTONDBLCLK && hit == HTCAPTION;
  if (!box && !caption) return FALSE;
  // Posting lets the mouse press finish before the style and size change. The TRUE answer then
  // keeps the default minimize, maximize or caption action from running.
  PostMessage(dialog, kRollUpToggleMessage, 0, 0);
  return DialogAnswer(dialog, 0);
}

BOOL AnswerClearWord(HWND dialog, LPARAM lParam) {
  if (lParam) *reinterpret_cast<uint16_t*>(lParam) = 0;
  return DialogAnswer(dialog, 1);
}
