// Records and entry points shared by USER's units: the window and class
// tables, the queue's input side, painting, the non-client area, scroll
// bars, cursors and the text seam.
#pragma once

#include <win16/gdi.h>
#include <win16/kernel.h>
#include <win16/user.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"

namespace user {

using gdi::Region;

// ---- Classes ------------------------------------------------------------------------
struct Cls {
  std::string name;  // as registered; looked up case-insensitively
  WNDCLASS wc{};
  std::string menuName;  // when lpszMenuName is a string
  ATOM atom = 0;
  std::vector<uint8_t> extra;
  HDC classDc;  // CS_CLASSDC
  bool system = false;
};

// ---- Windows ------------------------------------------------------------------------
struct ScrollBar {
  int min = 0;
  int max = 0;
  int pos = 0;
  UINT disabled = 0;  // ESB_* arrows
};

struct Wnd {
  HWND self;
  Cls* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent;  // the desktop for top-level windows
  HWND owner;   // popups and overlapped windows
  HINSTANCE inst;
  WORD id = 0;  // child windows: the control id
  HMENU menu;   // top-level windows
  std::string text;
  RECT rcWindow{};  // screen coordinates
  RECT rcClient{};  // screen coordinates
  std::vector<HWND> children;  // z-order, top first
  // The update region in window coordinates (0, 0 is the window's top
  // left), so it moves with the window.
  Region update;
  bool erase = false;     // WM_ERASEBKGND owed at the next BeginPaint
  bool ncDirty = false;   // WM_NCPAINT owed
  bool internalPaint = false;
  bool redrawOff = false;  // WM_SETREDRAW FALSE
  bool destroying = false;
  bool ncActive = false;  // the caption shows the active colours (WM_NCACTIVATE)
  std::vector<uint8_t> extra;
  HDC ownDc;
  ScrollBar hscroll, vscroll, ctl;
  // Placement kept while minimised or maximised (parent client coordinates).
  RECT normal{};
  bool normalSet = false;
  bool restoreToMax = false;
  POINT iconPos{-1, -1};
  HWND lastPopup;
};

Wnd* W(HWND hwnd);  // nullptr for a dead handle
HWND Desktop();
bool IsTopLevel(const Wnd* w);  // a child of the desktop
Wnd* TopLevelOf(HWND hwnd);
bool ReallyVisible(HWND hwnd);  // it and its ancestors visible, redraw on
RECT ClientRectOf(const Wnd* w);  // client coordinates
POINT ParentClientOrigin(const Wnd* w);
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void RemoveFromParent(Wnd* w);
void InsertInParent(Wnd* w, HWND after);
void OffsetTree(Wnd* w, int dx, int dy);  // moves a window and its children on the screen
bool SetWindowPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
// Every window, its children after it, top of the z-order first.
void ForEachWindow(HWND root, const std::function<void(HWND)>& fn);
void ResetWindows();  // destroys everything but the desktop
void ScreenResized();

Cls* FindClass(LPCSTR name, HINSTANCE inst);
void RegisterSystemClasses();

// ---- Visible regions and painting ------------------------------------------------------
// The screen area a window's DC may touch (screen coordinates).
Region VisibleRegion(HWND hwnd, bool client, bool clipChildren);
// Adds a screen region to the update regions of every window showing there.
void ExposeScreen(const Region& screen, HWND except = HWND());
// Adds a region (window coordinates) to a window's update region, with
// child windows included as RedrawWindow decides.
void InvalidateWindow(HWND hwnd, const Region& windowRgn, UINT rdwFlags);
HWND FindPaintWindow(HWND filter);
void ForgetDcs(Wnd* w);
void CopyScreen(const Region& dst, int dx, int dy);  // dst <- dst offset by (-dx, -dy)
HDC WindowDc(HWND hwnd, bool client, const Region* limit);
void SetupDc(HDC dc, HWND hwnd, bool client, const Region* limit);

// ---- Queue and input -----------------------------------------------------------------------
struct RawEvent {
  enum Kind : uint8_t { MOVE, BUTTON, KEY } kind;
  int x = 0, y = 0;
  int vk = 0;
  bool down = false;
  DWORD time = 0;
};
void PushRaw(const RawEvent& e);
bool NextInputMessage(HWND filter, UINT first, UINT last, MSG* out, bool remove);
bool InputPending();
void ForgetInputWindow(HWND hwnd);
void ResetInput();
void ResetQueue();
uint32_t Activity();  // grows whenever something is queued
void NoteActivity();
POINT CursorPos();
void SetKeyDown(int vk, bool down);  // the message-time key state
bool AltPressedAlone();  // at message time: Alt is or was down with no other key or button since
void ActivateWindow(HWND hwnd, int how);  // WA_ACTIVE / WA_CLICKACTIVE
bool InModalLoop();
// Gets the next message for an internal modal loop (tracking, message
// boxes); false when the loop must end: a quit was posted (it stays
// posted) or the headless display ran dry.
bool ModalGetMessage(MSG* msg);

// ---- Timers -----------------------------------------------------------------------------
bool NextTimerMessage(HWND filter, MSG* out, bool remove);
long MsUntilNextTimer();  // -1 when no timer runs
void KillWindowTimers(HWND hwnd);
void ResetTimers();

// ---- Non-client area --------------------------------------------------------------------
struct NcLayout {
  int border = 0;          // frame thickness on each side
  bool caption = false;
  RECT captionRect{};      // window coordinates; caption band without the frame
  RECT sysBox{}, minBox{}, maxBox{};
  RECT hbar{}, vbar{}, grow{};
  bool hasH = false, hasV = false;
  RECT menuBar{};  // window coordinates; the bar's rows and the line under them
  int clientTop = 0;
};
NcLayout Layout(const Wnd* w);
// With `menuOwner` the window's menu bar is left out of the client too.
RECT DefaultClientFromWindow(DWORD style, DWORD exStyle, const RECT& window, HWND menuOwner = HWND());
// The caption's box pictures: 0 minimise, 1 maximise, 2 restore, 3 the
// system-menu box.
void DrawNcBox(HDC dc, const RECT& r, int kind);
int NcHitTest(HWND hwnd, POINT screen);
void NcPaint(HWND hwnd, HRGN clip, bool active);
void TrackMoveSize(HWND hwnd, UINT sc, POINT start);
bool TrackCaptionButton(HWND hwnd, int hit);
bool IsActiveFrame(HWND hwnd);
void MinimizedPosition(HWND hwnd, POINT* pt);
LRESULT DefSysCommand(HWND hwnd, WPARAM sc, LPARAM lParam);
LRESULT DefNcButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam);
void GetMinMaxInfo(HWND hwnd, MINMAXINFO* mmi);

// ---- Menus ---------------------------------------------------------------------------
// The height of a top-level window's menu bar laid out in the window
// coordinates given (its rows and the line under them), 0 without a bar.
int MenuBarHeight(const Wnd* w, int left, int top, int width);
void PaintMenuBar(HDC windowDc, HWND hwnd, const RECT& bar);
// SC_MOUSEMENU and SC_KEYMENU: the menu loop on the window's bar.
void TrackWindowMenu(HWND hwnd, WPARAM sc, LPARAM lParam);
// DefWindowProc's part of the keyboard interface: Alt alone, F10 and
// Alt+letter open the menu (TRUE when the key was taken).
bool MenuKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void MenusWindowDestroyed(HWND hwnd);  // its bar and system menu go with it
void ResetMenus();
HMENU ClassMenu(const Cls* cls, HINSTANCE instance);  // the class's menu resource, loaded
HBITMAP SystemBitmap(int id);  // OBM_ pictures, 0 for others

// ---- Scroll bars --------------------------------------------------------------------------
// A button face in a black frame: raised (highlight top and left, shadow
// bottom and right), or pushed in (shadow top and left only). The arrows
// and thumb of scroll bars and the arrows of the spin control.
void DrawRaisedBox(HDC dc, RECT r, bool pressed);
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollBar& sb, int pressedPart);
void TrackScrollBar(HWND hwnd, int bar, POINT screen);
LRESULT ScrollBarControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Cursors, icons ------------------------------------------------------------------------
struct CursorImage {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  // Per pixel: 0 black, 1 white, 2 transparent, 3 inverted (the AND/XOR
  // mask pairs of the Windows formats).
  std::vector<uint8_t> px;
  // Icons: colour of each pixel where the AND mask is 0, as 0x00RRGGBB.
  std::vector<uint32_t> rgb;
  bool isIcon = false;
};
const CursorImage* CursorImageOf(HCURSOR cursor);
const CursorImage* IconImageOf(HICON icon);
// Drops the cursors and icons loaded from the module's resources.
void ForgetModuleImages(HINSTANCE module);
HCURSOR CurrentCursor();
int CursorShowCount();
void DrawIconImage(HDC dc, int x, int y, const CursorImage& img);

// ---- Clipboard ----------------------------------------------------------------------------
// An owner going away renders what it promised; an open clipboard closes.
void ClipboardWindowDestroying(HWND hwnd);
void ResetClipboard();

// The host's clipboard, where a display reaches it (sdl; tests lend a
// stand-in): texts in UTF-8 with LF line ends; getText is FALSE when the
// host holds no text.
struct HostClipboard {
  void (*setText)(const char* text);
  BOOL (*getText)(std::string* text);
};
void SetHostClipboard(const HostClipboard* host);  // null: none
bool HostClipboardPresent();
// Gives the host a copy of CF_TEXT (ANSI, CR LF).
void HostClipboardPut(const std::string& ansi);
// True with the host's text as CF_TEXT when it changed since we last put or
// took it.
bool HostClipboardTake(std::string* ansi);
std::string HostTextFromAnsi(const std::string& ansi);
std::string AnsiFromHostText(const std::string& utf8);
// The display saw the host clipboard change: new text is taken in at once.
void HostClipboardChanged();

// ---- Hooks ------------------------------------------------------------------------------
// The WH_GETMESSAGE hooks on a message being removed from the queue.
void CallGetMessageHooks(MSG* msg);
void ResetHooks();

// ---- Reading resource bytes --------------------------------------------------------------
// A little-endian cursor over resource bytes that stops at their end: a
// read past it gives 0 (or an empty string) and clears `ok`.
struct ByteCursor {
  const uint8_t* p;
  size_t left;
  bool ok = true;

  uint8_t Byte() {
    if (left < 1) {
      ok = false;
      return 0;
    }
    --left;
    return *p++;
  }
  WORD Word() {
    uint8_t lo = Byte();
    uint8_t hi = Byte();
    return static_cast<WORD>(lo | hi << 8);
  }
  DWORD Dword() {
    WORD lo = Word();
    WORD hi = Word();
    return static_cast<DWORD>(lo) | static_cast<DWORD>(hi) << 16;
  }
  std::string String() {
    std::string s;
    for (;;) {
      uint8_t c = Byte();
      if (!ok || c == 0) return s;
      s.push_back(static_cast<char>(c));
    }
  }
  // Passes over `n` bytes; false (and not ok) when fewer are left.
  bool Skip(size_t n) {
    if (n > left) {
      ok = false;
      return false;
    }
    p += n;
    left -= n;
    return true;
  }
  // A name field: 0xFF and a WORD is an ordinal ("#n"), else a string.
  std::string Name(bool* present) {
    if (left >= 1 && *p == 0xFF) {
      Byte();
      WORD id = Word();
      *present = true;
      std::string ordinal = "#";
      ordinal.append(std::to_string(id));
      return ordinal;
    }
    std::string s = String();
    *present = !s.empty();
    return s;
  }
};

// ---- Dialog templates -----------------------------------------------------------------
// A parsed DLGTEMPLATE (the byte layout is described in user.h). Names
// given as ordinals read "#123"; a class byte reads as its class name.
struct DialogItem {
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  WORD id = 0;
  DWORD style = 0;
  std::string cls;
  std::string text;
  std::vector<uint8_t> extra;  // creation data, passed as lpCreateParams
};
struct DialogTemplate {
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string menu, cls, caption;
  bool hasMenu = false;
  int pointSize = 0;
  std::string face;
  std::vector<DialogItem> items;
};
// A template handed over without a size (CreateDialogIndirect,
// LoadMenuIndirect) is read as far as it says it goes, up to 64 KB, but no
// further than the end of the global block it lies in.
constexpr DWORD kUnsizedTemplateBytes = 0xFFFF;
DWORD TemplateBytesAvailable(const void* data);
// False when the bytes end before the template does.
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out);

// ---- Dialogs and controls ---------------------------------------------------------------
void RegisterControlClasses();  // BUTTON, EDIT, STATIC, LISTBOX, COMBOBOX and the dialog class
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A list box inside a combo box speaks for the combo: owner-drawn items
// and notifications go to `owner` as ODT_COMBOBOX items of control `id`
// with `item` as the control.
void ListBoxSpeakFor(HWND list, HWND owner, WORD id, HWND item);
// The item of a list box at a height of its client area, counted from the
// top index down; -1 for none.
int ListBoxItemAt(HWND list, int y);
// Adds the entries of the directory that `filePattern` names (a path ending in a
// DOS wildcard pattern, or a directory) to a list or combo box through
// `addMsg` (LB_ADDSTRING or CB_ADDSTRING): files by name, directories as
// "[name]", as the DDL_ attributes choose. Returns the index of the last
// item added, -1 when there is none or the directory cannot be read, -2
// when the list is full.
LRESULT ListDirectory(HWND target, UINT addMsg, UINT attrs, const char* filePattern);
// What a click on the button does (the dialog manager's mnemonics and the
// Space key): toggles automatic check boxes and radio buttons and sends
// BN_CLICKED to the parent.
void ClickButton(HWND button);
// The control kind's base style bits (the low nibble of a button's style).
bool IsClass(HWND hwnd, const char* name);
// WM_COMMAND to the parent: the control id, MAKELPARAM(control, code).
void NotifyParent(HWND control, WORD code);
// The parent's WM_CTLCOLOR answer for a control (the DC gets its colours).
HBRUSH ControlColor(HWND control, HDC dc, int type);
// A fresh DC on the control with its font selected.
HDC ControlDc(HWND control, HFONT font);
// The character height of a font (the system font when null) on the
// control's DC, at least 1.
int FontHeight(HWND control, HFONT font);
// WM_PAINT for a control: `paint` draws on the BeginPaint DC; returns 0.
LRESULT PaintControl(HWND control, void (*paint)(HWND, HDC));
// Draws text with the dialog manager's '&' convention (the letter after it
// underlined) in the rectangle, as DrawText does.
void DrawLabel(HDC dc, const std::string& text, RECT* r, UINT format, bool grayed);
// The letter after a single '&' ("&&" stands for '&'), upper-cased, or 0.
int MnemonicOf(const std::string& text);
// Moves the focus the way the dialog manager does: an edit control gets
// its text selected, a push button becomes the default one.
void DialogSetFocus(HWND dialog, HWND control);

// ---- MDI ----------------------------------------------------------------------------------
void RegisterMdiClass();  // "MDICLIENT"
// A mouse button going down in `target`: the MDI child it lies in becomes
// the active one.
void MdiButtonDown(HWND target);

// ---- Metrics, colours, text ------------------------------------------------------------------
HBRUSH SysColorBrush(int index);
// DefWindowProc's WM_CTLCOLOR brush for a control of the CTLCOLOR_ type.
HBRUSH DefaultCtlColorBrush(int type);

// ---- The display ----------------------------------------------------------------------------
// A backend shows the screen and feeds the host's input into the queue.
struct DisplayOps {
  const char* name;
  bool (*open)(int width, int height, int bpp);
  void (*close)();
  void (*poll)();                 // moves host events into the queue
  bool (*wait)(long timeoutMs);   // false: nothing can ever arrive
  void (*present)();              // shows what the screen holds
  void (*cursorChanged)();
  void (*beep)();                 // sounds MessageBeep on the host; may be null
};
const DisplayOps* HeadlessDisplay();
const DisplayOps* SdlDisplay();  // nullptr when built without SDL
// The screen size that fits the host's display (at most width x height);
// false when the host cannot tell.
bool SdlFittingSize(int* width, int* height);
void EnsureDisplay();
void DisplayPoll();
bool DisplayWait(long timeoutMs);
void DisplayPresent();
void DisplayCursorChanged();
void DisplayBeep();
void (*IdleHook())();

}  // namespace user
