// The Options, Window and Help menus' commands and the system menu's
// utilities. The snap toggles keep a saved copy of both snaps so that F3
// brings back exactly the snaps that F4 turned off.
#include <win16/win16.h>

#include <cstring>

#include "app/dialogs/aboutdlg.h"
#include "app/document/docwindow.h"
#include "app/document/document.h"
#include "app/dialogs/prefsdlg.h"
#include "base/utilities.h"
#include "app/frame/framewindow.h"
#include "app/frame/framecommands.h"
#include "app/frame/frameinternal.h"
#include "app/dialogs/guidedlg.h"
#include "app/frame/helppick.h"
#include "app/dialogs/measuredlg.h"
#include "app/document/rulers.h"
#include "app/res/menuresources.h"
#include "base/dlghelp.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/trace.h"
#include "base/viewtable.h"
#include "render/views.h"
#include "tools/tools.h"
#include "tools/zoomtools.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

namespace {

constexpr int16_t kRulersUpdate = 3;
constexpr int16_t kSoundFullScreen = 13;
// This is the last slot index itself, so loops run with <= and an array over the slots needs
// kLastWindowSlot + 1 = 9 entries.
constexpr short kLastWindowSlot = 8;
constexpr int16_t kNotShownYet = 4000;  // a client left beyond this: created hidden

constexpr int kCommandLineSize = 144;
constexpr int kBookDirSize = 128;

// One Help menu item: CmdHelpTopic looks up id and passes kind and context straight to ShowHelp.
// The contents and search rows repeat their command id as the context.
struct HelpCommand {
  uint16_t id;
  int16_t kind;
  int16_t context;
};
constexpr HelpCommand kHelpCommands[] = {
    {CMD_HELP_HOW_TO, kHelpContext, 1262},        {CMD_HELP_GETTING_HELP, kHelpContext, 1260},
    {CMD_HELP_KEYBOARD, kHelpContext, 1261},      {CMD_HELP_CONTENTS, kHelpContents, CMD_HELP_CONTENTS},
    {CMD_HELP_SEARCH, kHelpSearch, CMD_HELP_SEARCH},
};

bool AnySnapOn() { return SnapToGrid || SnapToPoints; }

// Overwrites the saved pair, so callers check AnySnapOn() first. With both snaps already off it
// would save two zeros, and the snaps to bring back would be lost.
void SuspendSnaps() {
  Frame.savedSnap[0] = SnapToGrid;
  Frame.savedSnap[1] = SnapToPoints;
  SetSnapToGrid(0);
  SetSnapToPoints(0);
}

void RestoreSnaps() {
  SetSnapToGrid(Frame.savedSnap[0]);
  SetSnapToPoints(Frame.savedSnap[1]);
}

void InvalidateEveryView() {
  for (short slot = 0; slot < kViewSlotCount; ++slot) InvalidateDrawingArea(slot);
}

}  // namespace

short CurrentView() { return CurrentViewSlot; }

// Invalidates the drawing rectangle alone, not the whole window. The slot indexes ViewSlots before
// anything is tested, so callers that use CurrentView() must turn away a negative value first.
void InvalidateDrawingArea(short slot) {
  const ViewSlot& view = ViewSlots[slot];
  if (!view.inUse || !view.window) return;
  RECT area{view.drawing.left, view.drawing.top, view.drawing.right, view.drawing.bottom};
  InvalidateRect(view.window, &area, TRUE);
}

// With grid on and points off, the first call saves {1, 0} and clears both; the next finds no snap
// on and puts grid back alone.
void CmdSnapToggle(const CommandCall&) {
  if (AnySnapOn())
    SuspendSnaps();
  else
    RestoreSnaps();
}

// A snap switched on since the suspension wins: the saved pair is then not put back over it.
void CmdSnapRestore(const CommandCall&) {
  if (!AnySnapOn()) RestoreSnaps();
}

void CmdSnapSuspend(const CommandCall&) {
  if (AnySnapOn()) SuspendSnaps();
}

void CmdSnapToGrid(const CommandCall&) { SetSnapToGrid(!SnapToGrid); }
void CmdSnapToPoints(const CommandCall&) { SetSnapToPoints(!SnapToPoints); }

void CmdGuidelines(const CommandCall&) {
  if (RunGuidelinesDialog(FrameWindow, false) != IDOK) return;
  ApplyGuidelinesDialog();
  ManageRulers(kRulersUpdate);
}

void CmdMeasurements(const CommandCall& call) {
  RunMeasurementsDialog(call.frame);
  ManageRulers(kRulersUpdate);
}

void CmdPreferences(const CommandCall& call) {
  if (RunPreferencesDialog(call.frame) == IDOK) InvalidateEveryView();
}

void CmdDisplay(const CommandCall& call) {
  if (RunDisplayDialog(call.frame) == IDOK) InvalidateEveryView();
}

// GetLastPointAndOrigin fills in both a point and an origin, so the origin goes to a local copy
// and a stored origin is left alone. CmdStoreOrigin does the same the other way round.
void CmdStoreLastPoint(const CommandCall&) {
  short view = CurrentView();
  if (view < 0) return;
  CoordPoint origin = Frame.storedOrigin;
  GetLastPointAndOrigin(view, &Frame.storedLastPoint, &origin);
  Frame.lastPointStored = 1;
}

void CmdRecallLastPoint(const CommandCall&) {
  short view = CurrentView();
  if (view >= 0 && Frame.lastPointStored) SetLastPoint(view, Frame.storedLastPoint);
}

void CmdStoreOrigin(const CommandCall&) {
  short view = CurrentView();
  if (view < 0) return;
  CoordPoint last{};
  GetLastPointAndOrigin(view, &last, &Frame.storedOrigin);
  Frame.originStored = 1;
}

void CmdRecallOrigin(const CommandCall&) {
  short view = CurrentView();
  if (view < 0 || !Frame.originStored) return;
  if (ViewHasOrigin(view)) MoveRulerOrigin(Frame.storedOrigin);
  ManageRulers(kRulersUpdate);
}

void CmdNextWindow(const CommandCall&) { SendMessage(Frame.mdiClient, WM_MDINEXT, 0, 0); }

// Tiling and cascading change the windows' sizes, so the centre of each view in use is noted
// beforehand and put back afterwards. Redrawing of the MDI client is off while hidden windows are
// brought up.
void CmdArrangeWindows(const CommandCall& call) {
  CoordPoint centres[kLastWindowSlot + 1] = {};
  SendMessage(Frame.mdiClient, WM_SETREDRAW, FALSE, 0);
  for (short slot = 0; slot <= kLastWindowSlot; ++slot) {
    ViewSlot& view = ViewSlots[slot];
    if (!view.inUse) continue;
    CentreOfView(slot, &centres[slot]);
    if (view.client.left > kNotShownYet && view.window) ShowWindow(view.window, SW_SHOWNOACTIVATE);
  }
  SendMessage(Frame.mdiClient, WM_SETREDRAW, TRUE, 0);
  SendMessage(Frame.mdiClient, call.id == CMD_CASCADE ? WM_MDICASCADE : WM_MDITILE, 0, 0);
  for (short slot = 0; slot <= kLastWindowSlot; ++slot)
    if (ViewSlots[slot].inUse) CenterViewAt(centres[slot], slot);
}

void CmdCloseAllViews(const CommandCall&) { CloseAllViews(); }

void CmdNewView(const CommandCall& call) {
  short view = CurrentView();
  CoordPoint centre{};
  if (view >= 0) CentreOfView(view, &centre);
  if (DocumentCommand(call.id == CMD_NEW_OUTLINE ? DM_NEW_OUTLINE : DM_NEW_PREVIEW, nullptr) != 0) return;
  // CurrentView() is asked again because the command may have made the new view current; that view
  // then starts at the old one's centre.
  if (view >= 0 && CurrentView() >= 0) CenterViewAt(centre, CurrentView());
  CmdArrangeWindows(CommandCall{call.frame, CMD_TILE, 0});
}

void CmdPreviewOutline(const CommandCall&) {
  short slot = CurrentView();
  if (slot < 0) return;
  ViewSlot& view = ViewSlots[slot];
  if (view.viewKind != kViewOutline && view.viewKind != kViewPreview) return;
  MouseEvent event{0, 0, 0, slot};
  // The tool hides its feedback while the view still has the kind it was drawn in; views that are
  // neither outline nor preview were turned away above.
  DispatchToolEvent(TE_BEFORE_PAINT, &event);
  view.viewKind = view.viewKind == kViewOutline ? kViewPreview : kViewOutline;
  RetitleView(slot);
  InvalidateDrawingArea(slot);
  DispatchToolEvent(TE_AFTER_PAINT, &event);
}

void CmdFullScreen(const CommandCall&) {
  PlayEventSound(kSoundFullScreen);
  DocumentCommand(DM_FULL_SCREEN, nullptr);
}

void CmdHelpTopic(const CommandCall& call) {
  for (const HelpCommand& help : kHelpCommands)
    if (help.id == call.id) ShowHelp(help.kind, help.context);
}

void CmdAbout(const CommandCall& call) { RunAboutDialog(call.frame); }

void CmdHelpPick(const CommandCall&) { EnterHelpPickMode(); }

// BookDir holds a command line, run as it stands. A missing entry reads as "none"; that word in
// upper or lower case, or an empty entry, starts nothing.
void CmdOnlineBooks(const CommandCall&) {
  char command[kBookDirSize];
  GetPrivateProfileString("Utilities", "BookDir", "none", command, kBookDirSize, kSettingsFile);
  if (command[0] && lstrcmpi(command, "none") != 0) WinExec(command, SW_SHOWNORMAL);
}

void CmdLaunchUtility(const CommandCall& call) {
  char program[kCommandLineSize];
  UINT name = call.id == CMD_CONTROL_PANEL ? IDS_CONTROL_PANEL_PROGRAM : IDS_PRINT_MANAGER_PROGRAM;
  if (LoadString(AppInstance, name, program, kCommandLineSize) > 0) {
    UINT result = WinExec(program, SW_SHOWNORMAL);
    // WinExec reports failure by a small number instead of an instance handle, so values below
    // kExecSucceeded are traced. The user gets no message from here.
    if (result < kExecSucceeded)
      Trace("Failure code %ld launching Print Manager or Control Panel", static_cast<long>(result));
  }
  UpdateRecentFiles(nullptr, call.frame);
}
