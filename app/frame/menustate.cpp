// Menu items and buttons enabled, greyed and checked by the program's
// state, and the recent drawings in the File menu.
#include "app/frame/menustate.h"

#include <cstdio>
#include <cstring>

#include "app/frame/commands.h"
#include "app/document/document.h"
#include "app/dialogs/textmenu.h"
#include "exchange/clipboard.h"
#include "exchange/oleserver.h"
#include "app/frame/framewindow.h"
#include "app/frame/frameinternal.h"
#include "app/bars/iconbar.h"
#include "app/res/filestrings.h"
#include "app/startup.h"
#include "effects/extrude.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/res/strings.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/settingstrings.h"
#include "base/settings.h"
#include "base/settingsaccess.h"
#include "base/toolevent.h"
#include "base/uihelp.h"
#include "base/viewtable.h"
#include "base/filename.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/select.h"
#include "model/upcalls.h"
#include "tools/tools.h"
#include "app/document/docwindow.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include <iterator>

namespace {

// The registration library and its entry that answers whether a class is
// in the registration database.
constexpr char kRegistrationLibrary[] = "ZMCREG.DLL";
constexpr WORD kOrdinalIsInRegisterDatabase = 6;
constexpr UINT kFirstLibraryHandle = 32;  // LoadLibrary answers errors below it

// Asks the registration library; a library that cannot be loaded, or
// lacks the entry, counts as the class not being registered.
BOOL ClassInRegistrationDatabase(const char* className) {
  // The error mode is switched only around the load, so a missing library raises no system message
  // box, and the caller's mode is back before anything else runs.
  UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HINSTANCE library = LoadLibrary(kRegistrationLibrary);
  SetErrorMode(oldMode);
  // Below 32 the result is an error code and not a handle, so there is nothing to free on this
  // path.
  if (static_cast<UINT>(library) < kFirstLibraryHandle) return FALSE;
  auto isRegistered = reinterpret_cast<int (*)(LPCSTR)>(
      GetProcAddress(library, MAKEINTRESOURCE(kOrdinalIsInRegisterDatabase)));
  // A missing entry leaves the pointer null, and the short-circuit keeps it from being called; any
  // nonzero answer is narrowed to TRUE.
  BOOL registered = isRegistered && isRegistered(className) ? TRUE : FALSE;
  FreeLibrary(library);
  return registered;
}

// The kMenu values are popup titles for FindSubMenu, which turns them into menu handles; they are
// not command ids and cannot be given to EnableMenuItem.
constexpr UINT kMenuFile = 283;
constexpr UINT kMenuHelp = 307;
constexpr UINT kMenuArrange = 280;
constexpr UINT kMenuMove = 281;
constexpr UINT kMenuEffects = 294;
constexpr UINT kMenuPathEffects = 295;
constexpr UINT kMenuWarp = 305;
constexpr UINT kMenuPerspective = 306;
constexpr UINT kMenuText = 285;
// UpdateRecentFiles leaves the menu alone when Exit stands before this position, which also covers
// the -1 of a popup without Exit.
constexpr int kExitMinPosition = 10;
// Counts the terminator, so FirstItemIs compares at most 31 characters of an item.
constexpr int kMenuTextChars = 32;
// Doubling the ampersands can at worst double a name's length, hence twice the name size and a
// little room.
constexpr int kRecentItemChars = kRecentFileChars * 2 + 8;
constexpr uint8_t kFullInk = 200;
constexpr const char kPresentationClass[] = "JYRPres20";

// The commands that need objects selected in a drawing view.
constexpr UINT kSelectionCommands[] = {262, 263, 268, 271, 126, 127, 131, 132, 135, 141, 142, 143, 144, 145, 140,
                                       171, 480, 481, 482, 483, 484, CMD_SHAPE_TO_PATH, CMD_SHAPE_BETWEEN_PATHS,
                                       CMD_FIT_ABOVE_PATH, CMD_FIT_BELOW_PATH, CMD_WARP_ADD, CMD_WARP_REMOVE,
                                       CMD_WARP_PERMANENT, CMD_COPY_WARP, CMD_PASTE_WARP, CMD_PERSPECTIVE_ADD,
                                       CMD_PERSPECTIVE_REMOVE, CMD_PERSPECTIVE_PERMANENT, CMD_COPY_PERSPECTIVE,
                                       CMD_PASTE_PERSPECTIVE};
// Popups of the Arrange and Effects menus enabled likewise.
constexpr UINT kSelectionPopups[][2] = {
    {kMenuArrange, kMenuMove}, {kMenuEffects, kMenuPathEffects}, {kMenuEffects, kMenuWarp},
    {kMenuEffects, kMenuPerspective}};
// Icon bar buttons that follow the selection.
constexpr uint16_t kSelectionButtons[] = {262, 263, 126, 127, 135, 128, 129, 136, 137};
constexpr uint16_t kButtonSave = 103;
constexpr uint16_t kButtonPaste = 264;

// The status bar setting the recent items were last built with. The initial -1 equals neither 0
// nor 1, so the first opening of the File menu rebuilds them.
int16_t g_builtWithStatusBar = -1;

// Null until the frame exists, so callers test the handle or what they find through it.
HMENU FrameMenu() { return Frame.frame ? GetMenu(Frame.frame) : HMENU(); }

// The argument is true to enable: Grey(true) gives MF_ENABLED and Grey(false) gives MF_GRAYED.
UINT Grey(bool enabled) { return MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED); }
UINT Check(bool checked) { return MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED); }

bool InSymbolOrPatternWindow() { return CurrentViewSlot == kSymbolSlot || CurrentViewSlot == kPatternSlot; }
// A selection made in the symbol or pattern window does not count, which keeps the drawing
// commands grey there.
bool ActiveSelection() { return ObjectsSelected && !InSymbolOrPatternWindow(); }
bool TextToolCurrent() { return CurrentToolId == kToolText; }
// These two commands need ClipboardAvailable besides a selection, so the loops over commands and
// buttons ask this first.
bool PutsOnClipboard(UINT command) { return command == CMD_CUT || command == CMD_COPY; }

// The position of the popup among the items of its parent; -1 when absent.
int PopupPosition(HMENU parent, HMENU popup) {
  int count = GetMenuItemCount(parent);
  for (int i = 0; i < count; ++i)
    if (GetSubMenu(parent, i) == popup) return i;
  return -1;
}

// A popup has no command id, so it can only be greyed by position. The position is looked up on
// each call because items may be inserted above it; if either menu is not found, nothing changes.
void EnablePopup(UINT parentTitle, UINT popupTitle, bool enabled) {
  HMENU parent = FindSubMenu(parentTitle, FrameMenu());
  HMENU popup = FindSubMenu(popupTitle, parent);
  int at = parent && popup ? PopupPosition(parent, popup) : -1;
  if (at >= 0) EnableMenuItem(parent, static_cast<UINT>(at), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

// Finds the button by its command, then writes the state only if it differs from the present one.
// UpdateIconBarButtons comes here very often, so the comparison spares the bar needless changes. A
// bar without the command is left alone.
void SetButtonState(uint16_t bar, uint16_t command, uint8_t state) {
  IconBarRequest rq{};
  rq.barId = bar;
  rq.command = command;
  if (IconBarCommand(IB_FIND_COMMAND, &rq)) return;
  IconBarRequest get{};
  get.barId = bar;
  get.button = rq.button;
  // A failed query does not end the call: the state is then set without a comparison.
  if (IconBarCommand(IB_GET_STATE, &get) == 0 && get.state == state) return;
  get.state = state;
  IconBarCommand(IB_SET_STATE, &get);
}

// One available format is enough; the program's private format is asked for last, after the four
// standard ones.
bool PasteableOnClipboard() {
  for (UINT format : {UINT(CF_DIB), UINT(CF_TEXT), UINT(CF_BITMAP), UINT(CF_METAFILEPICT)})
    if (IsClipboardFormatAvailable(format)) return true;
  return IsPrivateFormatOnClipboard() != FALSE;
}

bool WindowOpen(int16_t slot) { return ViewSlots[slot].inUse && ViewSlots[slot].window; }

// The symbol or pattern window is open, or more than one drawing view.
bool AnotherWindowToGoTo() { return WindowOpen(kSymbolSlot) || WindowOpen(kPatternSlot) || OpenViewCount > 1; }

// A maximised document window's system menu opens from the first item of
// the frame's menu bar.
bool IsMaximizedViewSystemMenu(HMENU popup) {
  HMENU bar = FrameMenu();
  // GetMenuState answers -1 for an item the popup lacks. Without that test an ordinary first
  // popup, present when no document window is maximised, would be taken for the system menu.
  return bar && GetSubMenu(bar, 0) == popup && GetMenuState(popup, SC_NEXTWINDOW, MF_BYCOMMAND) != UINT(-1);
}

// The popup recognised by the first characters of its first item.
bool FirstItemIs(HMENU popup, UINT stringId) {
  char text[kMenuTextChars], wanted[kMenuTextChars];
  if (!GetMenuString(popup, 0, text, sizeof text, MF_BYPOSITION)) return false;
  if (!LoadString(AppInstance, stringId, wanted, sizeof wanted)) return false;
  // Only the length of the wanted string is compared, so text that follows it in the item, such as
  // a shortcut, does not spoil the match.
  return std::strncmp(text, wanted, std::strlen(wanted)) == 0;
}

// Fill and line items: 10 is a solid colour, checked by its inks.
UINT SolidItem(const uint16_t* colour, UINT black, UINT mix, UINT white) {
  // Black alone at 200 gives the black item, no ink at all gives white, and anything between gives
  // the mix: black 100 is a mix, and so is black 200 with cyan 5.
  ColorValue c = AtomColorValue(colour, kColorValueByte);
  if (c.black == kFullInk && !c.cyan && !c.magenta && !c.yellow) return black;
  if (c.black || c.cyan || c.magenta || c.yellow) return mix;
  return white;
}

// Pairs an attribute value with the menu item that shows it; the width table keeps line widths in
// the kind field.
struct KindItem {
  uint16_t kind;
  UINT item;
};
// Kind 10 is missing here and in the line table because UpdateColorPopup sends it to SolidItem,
// which chooses among three items.
constexpr KindItem kFillItems[] = {{0, 400}, {8, 408}, {11, 405}, {12, 406}, {13, 407}, {15, 409}, {17, 404}};
constexpr KindItem kLineItems[] = {{0, 411}, {11, 416}, {15, 417}, {17, 415}};
constexpr KindItem kWidthItems[] = {{0, 430},  {4, 431},  {8, 432},   {12, 433}, {16, 434},
                                    {24, 435}, {32, 436}, {64, 437}, {128, 438}};

UINT ItemOfKind(const KindItem* table, size_t count, uint16_t kind, UINT otherwise) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].kind == kind) return table[i].item;
  return otherwise;
}

// Both ends are included. An id outside the range, such as 0, clears every check mark in it.
void CheckOneOf(HMENU popup, UINT first, UINT last, UINT checked) {
  for (UINT id = first; id <= last; ++id) CheckMenuItem(popup, id, Check(id == checked));
}

void UpdateColorPopup(HMENU popup) {
  const AttributeState& a = CurrentAttributes;
  EnableMenuItem(popup, CMD_ALL_ATTRIBUTES, Grey(!AllAttributesDialog));
  // Fill kind 12 checks item 406, while a kind the table lacks gives 0 and leaves 400 to 409
  // unchecked.
  UINT fill = a.fillKind == 10 ? SolidItem(a.startColour, 401, 403, 402)
                               : ItemOfKind(kFillItems, std::size(kFillItems), a.fillKind, 0);
  CheckOneOf(popup, 400, 409, fill);
  UINT line = a.lineKind == 10 ? SolidItem(a.lineColour, 412, 414, 413)
                               : ItemOfKind(kLineItems, std::size(kLineItems), a.lineKind, 0);
  CheckOneOf(popup, 411, 417, line);
  // A width without its own item falls to 439: width 16 checks 434, width 10 checks 439.
  CheckOneOf(popup, 430, 439, ItemOfKind(kWidthItems, std::size(kWidthItems), a.lineWidth, 439));
  // With the text tool these two commands follow the marked text. With other tools the states set
  // by UpdateEditMenus stay as they are.
  if (TextToolCurrent()) {
    bool marked = TextBlockHasSelection() != FALSE;
    EnableMenuItem(popup, CMD_MATCH_ATTRIBUTES, Grey(marked));
    EnableMenuItem(popup, CMD_APPLY_ATTRIBUTES, Grey(marked));
  }
}

// The clipboard can change without any change of selection, so the paste items are worked out when
// the popup opens. Later steps override earlier ones: first the general rule, then the text tool,
// then a running Paste Special.
void UpdateEditPopup(HMENU popup) {
  bool drawingView = !InSymbolOrPatternWindow();
  bool privateFormat = drawingView && IsPrivateFormatOnClipboard();
  bool pasteable = drawingView && PasteableOnClipboard();
  EnableMenuItem(popup, CMD_PASTE, Grey(pasteable));
  EnableMenuItem(popup, CMD_PASTE_ON_PATH, Grey(privateFormat && ActiveSelection()));
  EnableMenuItem(popup, CMD_PASTE_SPECIAL, Grey(pasteable));
  EnableMenuItem(popup, CMD_LINK_FRAME, Grey(ActiveSelection() && IsOleFileDocument()));
  // UpdateEditMenus judges Cut and Copy by selected objects; with the text tool the marked text
  // decides instead, and Clear is offered even without any.
  if (TextToolCurrent()) {
    bool marked = TextBlockHasSelection() != FALSE;
    EnableMenuItem(popup, CMD_CLEAR, Grey(true));
    EnableMenuItem(popup, CMD_CUT, Grey(marked && ClipboardAvailable()));
    EnableMenuItem(popup, CMD_COPY, Grey(marked && ClipboardAvailable()));
  }
  // Stands last so that it wins over every state set above while Paste Special is in progress.
  if (Frame.inPasteSpecial)
    for (UINT id : {UINT(CMD_CUT), UINT(CMD_COPY), UINT(CMD_PASTE), UINT(CMD_PASTE_ON_PATH), UINT(CMD_PASTE_SPECIAL)})
      EnableMenuItem(popup, id, Grey(false));
}

void UpdateOptionsPopup(HMENU popup) {
  bool snapping = SnapToGrid || SnapToPoints;
  // The new text is given the same command id, so the item can be found again at the next opening.
  ModifyMenu(popup, CMD_SNAP_TOGGLE, MF_BYCOMMAND | MF_STRING, CMD_SNAP_TOGGLE,
             LoadStringStatic(snapping ? IDS_SNAP_OFF_ITEM : IDS_SNAP_ON_ITEM));
  // This item is addressed by its place, so inserting another item above it would put the check
  // mark on the wrong one.
  constexpr UINT kSnapPopupPosition = 1;
  CheckMenuItem(popup, kSnapPopupPosition, MF_BYPOSITION | (snapping ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(popup, CMD_SNAP_TO_GRID, Check(SnapToGrid != 0));
  CheckMenuItem(popup, CMD_SNAP_TO_POINTS, Check(SnapToPoints != 0));
  EnableMenuItem(popup, CMD_RECALL_ORIGIN, Grey(Frame.originStored != 0));
  EnableMenuItem(popup, CMD_RECALL_LAST_POINT, Grey(Frame.lastPointStored != 0));
}

// The recent items' text: "&1  " with the digit raised, then the name (the
// full one when asked), its ampersands doubled.
void RecentItemText(int i, bool full, char* out, size_t size) {
  const char* name = RecentFiles.names[i];
  // A string_view need not end in a zero, so the name is copied before its characters are handed
  // on as a C string.
  std::string shown(full ? std::string_view(name) : PathFileName(name));
  char escaped[kRecentItemChars];
  EscapeAmpersands(escaped, sizeof escaped, shown.c_str());
  std::snprintf(out, size, "&%d  %s", i + 1, escaped);
}

// With the status bar off, two entries of the same file name show their
// full names.
bool SharesFileName(int i) {
  if (FramePreferences.statusBar) return false;
  for (int j = 0; j < RecentFiles.count; ++j)
    if (j != i && PathFileName(RecentFiles.names[i]) == PathFileName(RecentFiles.names[j])) return true;
  return false;
}

// Moves the name to slot 0 and shifts the entries before its old place down by one: A, B, C with C
// opened again becomes C, A, B. A name that is null, empty or too long for a slot is ignored, as
// is any name while the drawing is embedded.
void PutOnTop(const char* name) {
  if (!name || !*name || Frame.embedded || std::strlen(name) >= static_cast<size_t>(kRecentFileChars)) return;
  // The slot to be given up: the first free one, or the last of a full list, whose oldest name is
  // then lost. A name already listed gives up its own slot, so no duplicate arises.
  int at = RecentFiles.count < kRecentFileCount ? RecentFiles.count : kRecentFileCount - 1;
  for (int i = 0; i < RecentFiles.count; ++i)
    if (std::strcmp(RecentFiles.names[i], name) == 0) {
      at = i;
      break;
    }
  // True only for a new name in a list with room, the one case in which the list grows.
  if (at == RecentFiles.count) ++RecentFiles.count;
  // Runs from the far end towards 0, so each name is copied before its slot is overwritten.
  for (int i = at; i > 0; --i) std::memcpy(RecentFiles.names[i], RecentFiles.names[i - 1], kRecentFileChars);
  std::snprintf(RecentFiles.names[0], kRecentFileChars, "%s", name);
}

// The icon bar's question for its presentation buttons.
int16_t PresentationProgramRegistered() { return IsOleClassRegistered(kPresentationClass) ? 1 : 0; }

// Gives -1 when the command is absent, which UpdateRecentFiles uses to tell existing items from
// missing ones.
int PositionOfCommand(HMENU popup, UINT command) {
  int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i)
    if (GetMenuItemID(popup, i) == command) return i;
  return -1;
}

}  // namespace

BOOL (*IsOleClassRegistered)(const char* className) = ClassInRegistrationDatabase;

void UpdateEditMenus() {
  if (HelpPickMode) return;
  HMENU menu = FrameMenu();
  if (!menu) return;
  // Selected points are enough for the first four commands; those in kSelectionCommands need
  // selected objects in a drawing view. Clear is also kept for the text tool, whatever is
  // selected.
  bool any = ObjectsSelected || PointsSelected;
  for (UINT id : {UINT(CMD_CLEAR), UINT(CMD_LOCK), UINT(CMD_APPLY_ATTRIBUTES), UINT(CMD_MATCH_ATTRIBUTES)})
    EnableMenuItem(menu, id, Grey(any || (id == CMD_CLEAR && TextToolCurrent())));
  bool active = ActiveSelection();
  for (const auto& p : kSelectionPopups) EnablePopup(p[0], p[1], active);
  // By command, EnableMenuItem searches the nested popups too, so the menu bar's handle serves for
  // all of these items.
  for (UINT id : kSelectionCommands) EnableMenuItem(menu, id, Grey(active && (!PutsOnClipboard(id) || ClipboardAvailable())));
  EnableMenuItem(menu, CMD_EXTRUDE, Grey(!ExtrudeDialogWindow));
  EnableMenuItem(menu, CMD_CLOSE_VIEW, Grey(!InSymbolOrPatternWindow()));
  EnableMenuItem(menu, CMD_UNLOCK, Grey(!InSymbolOrPatternWindow()));
  EnableMenuItem(menu, CMD_SELECT_ALL, Grey(CurrentViewSlot != kPatternSlot));
  if (CommandIconBar)
    for (uint16_t b : kSelectionButtons) {
      // The buttons carry the same ids as the menu commands, so the clipboard test applies to both
      // and a button agrees with its menu item.
      bool enabled = active && (!PutsOnClipboard(b) || ClipboardAvailable());
      SetButtonState(CommandIconBar, b, enabled ? kIconNormal : kIconDisabled);
    }
}

void UpdateViewSystemMenu(HMENU systemMenu, bool drawingView) {
  if (!systemMenu) return;
  // The symbol and pattern windows can be closed at any time; a drawing view only while another
  // drawing view is open.
  EnableMenuItem(systemMenu, SC_CLOSE, Grey(!drawingView || OpenViewCount > 1));
  EnableMenuItem(systemMenu, SC_NEXTWINDOW, Grey(AnotherWindowToGoTo()));
}

// Only a handle arrives, so the popup is recognised by its content, and the first test that
// matches decides. The system menu is told by position and command, the next ones by their first
// item, and the Text menu's popups by comparing handles.
void UpdatePopupMenu(HMENU popup) {
  if (HelpPickMode || !popup) return;
  RegisterFileStrings();
  if (IsMaximizedViewSystemMenu(popup)) {
    // Closing it or going on is only offered with another window to go to.
    bool other = AnotherWindowToGoTo();
    EnableMenuItem(popup, SC_CLOSE, Grey(other));
    EnableMenuItem(popup, SC_NEXTWINDOW, Grey(other));
  } else if (FirstItemIs(popup, IDS_POPUP_FILE_FIRST)) {
    // Passing no name rebuilds the items without changing the list. It is needed when the status
    // bar was switched since the last build, because SharesFileName then gives another answer.
    if (g_builtWithStatusBar != FramePreferences.statusBar) UpdateRecentFiles(nullptr, Frame.frame);
    EnableMenuItem(popup, CMD_SAVE, Grey(!DrawingSaved));
  } else if (FirstItemIs(popup, IDS_POPUP_EDIT_FIRST)) {
    UpdateEditPopup(popup);
  } else if (FirstItemIs(popup, IDS_POPUP_COLOR_FIRST)) {
    UpdateColorPopup(popup);
  } else if (FirstItemIs(popup, IDS_POPUP_EFFECTS_FIRST)) {
    EnableMenuItem(popup, CMD_QUICK_EFFECTS, Grey(!QuickEffectsDialog));
    EnableMenuItem(popup, CMD_EXTRUDE, Grey(!ExtrudeDialogWindow));
  } else if (FirstItemIs(popup, IDS_POPUP_OPTIONS_FIRST)) {
    UpdateOptionsPopup(popup);
  } else {
    HMENU text = FindSubMenu(kMenuText, FrameMenu());
    // Only a popup found under the Text menu by one of these titles is passed on, with its title
    // telling which one it is; any other popup is left unchanged.
    for (UINT title : {286u, 287u, 289u})
      if (text && FindSubMenu(title, text) == popup) TextMenuCommand(1, static_cast<uint16_t>(title), popup);
  }
}

void UpdateIconBarButtons() {
  if (!CommandIconBar) return;
  SetButtonState(CommandIconBar, kButtonSave, DrawingSaved ? kIconDisabled : kIconNormal);
  bool paste = !InSymbolOrPatternWindow() && PasteableOnClipboard();
  SetButtonState(CommandIconBar, kButtonPaste, paste ? kIconNormal : kIconDisabled);
}

void UpdateToolboxForView(int16_t slot) {
  if (HelpPickMode || !ToolboxIconBar) return;
  bool window = IsSymbolOrPatternSlot(slot);
  // The tool is changed before the loop because the loop reads CurrentToolId to decide which
  // buttons stay enabled.
  if (window && CurrentToolId != kToolSelection && CurrentToolId != kToolZoom) SetCurrentTool(kToolSelection);
  for (uint16_t tool = 0; tool < kToolCount; ++tool) {
    // Tool ids double as the toolbox's command ids, running from 0 to kToolCount - 1.
    bool kept = tool == kToolSelection || tool == kToolZoom || tool == static_cast<uint16_t>(CurrentToolId);
    bool enabled = !window || kept;
    SetButtonState(ToolboxIconBar, tool, enabled ? kIconNormal : kIconDisabled);
  }
}

void UpdateRecentFiles(const char* newName, HWND frame) {
  if (HelpPickMode) return;
  // The list is updated before the menu is looked for, so a name is recorded even when there is no
  // frame or File menu to show it.
  PutOnTop(newName);
  HMENU file = frame ? FindSubMenu(kMenuFile, GetMenu(frame)) : HMENU();
  int exitAt = file ? PositionOfCommand(file, CMD_EXIT) : -1;
  if (exitAt < kExitMinPosition) return;
  // Noted only once the menu has been found; after a failed attempt the next opening of the File
  // menu tries again.
  g_builtWithStatusBar = FramePreferences.statusBar;
  // Exit being the last item means that no recent items were added yet. Once the separator follows
  // it the test fails, so only one separator is appended.
  if (exitAt == GetMenuItemCount(file) - 1 && RecentFiles.count > 0) AppendMenu(file, MF_SEPARATOR, 0, nullptr);
  for (int i = 0; i < kRecentFileCount; ++i) {
    UINT id = CMD_RECENT_FIRST + static_cast<UINT>(i);
    bool present = PositionOfCommand(file, id) >= 0;
    // Items beyond the end of the list are removed. Those present are rewritten in place and
    // missing ones appended, and as the list has no gaps the items stay in numeric order.
    if (i >= RecentFiles.count || !RecentFiles.names[i][0]) {
      if (present) DeleteMenu(file, id, MF_BYCOMMAND);
      continue;
    }
    char text[kRecentItemChars + 16];
    RecentItemText(i, SharesFileName(i), text, sizeof text);
    if (present)
      ModifyMenu(file, id, MF_BYCOMMAND | MF_STRING, id, text);
    else
      AppendMenu(file, MF_STRING, id, text);
  }
}

void AddSymbolLibraryMenuItem() {
  if (!IsOleClassRegistered(kPresentationClass)) return;
  RegisterFileStrings();
  HMENU file = FindSubMenu(kMenuFile, FrameMenu());
  // InsertMenu places the new item above Exit. Nothing checks for an earlier one, so a second call
  // would add the item twice.
  if (file) InsertMenu(file, CMD_EXIT, MF_BYCOMMAND | MF_STRING, CMD_SYMBOL_LIBRARY,
                       LoadStringStatic(IDS_SYMBOL_LIBRARY_ITEM));
}

void AddOnlineBooksMenuItem() {
  char directory[kPathSettingChars];
  ReadSetting(IDS_SECTION_UTILITIES, IDS_KEY_BOOKDIR, "none", directory, sizeof directory);
  // "none" is the default passed for a missing key, so a missing key and an empty value both leave
  // the menu without the item.
  if (!directory[0] || std::strcmp(directory, "none") == 0) return;
  RegisterFileStrings();
  HMENU help = FindSubMenu(kMenuHelp, FrameMenu());
  if (help) InsertMenu(help, CMD_HELP_GETTING_HELP, MF_BYCOMMAND | MF_STRING, CMD_ONLINE_BOOKS,
                       LoadStringStatic(IDS_ONLINE_BOOKS_ITEM));
}

// Until this has run, the selection manager and the icon bar do not reach the functions here
// through their hooks.
void InstallMenuStateServices() {
  SelectServices.updateEditMenus = UpdateEditMenus;
  BarHooks.presentationRegistered = PresentationProgramRegistered;
}
